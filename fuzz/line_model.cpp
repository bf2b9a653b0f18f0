#include "line_model.h"

#include "app/editor.h"
#include "fuzz_support.h"

#include <algorithm>
#include <cstring>

/* ---------- the model ---------- */

line_model line_model::of(std::string_view content, int32_t index)
{
    line_model m;
    m.lines.clear();
    size_t from = 0;
    for (;;) {
        size_t to = content.find('\n', from);
        m.lines.emplace_back(content.substr(from, to == std::string_view::npos ? to : to - from));
        if (to == std::string_view::npos)
            break;
        from = to + 1;
    }
    for (m.line = 0; index > static_cast<int32_t>(m.lines[m.line].size()) && !m.is_last(m.line);
         m.line++)
        index -= static_cast<int32_t>(m.lines[m.line].size()) + 1;
    m.column = std::min(index, static_cast<int32_t>(m.lines[m.line].size()));
    return m;
}

std::string line_model::content() const
{
    std::string out;
    for (size_t i = 0; i < lines.size(); i++)
        out += is_last(i) ? lines[i] : lines[i] + '\n';
    return out;
}

int32_t line_model::content_index() const
{
    int32_t index = column;
    for (size_t i = 0; i < line; i++)
        index += static_cast<int32_t>(lines[i].size()) + 1;
    return index;
}

int32_t line_model::rows(size_t i) const
{
    return static_cast<int32_t>(lines[i].size()) / ROW_WIDTH + 1;
}

int32_t line_model::first_row(size_t i) const
{
    int32_t row = 0;
    for (size_t k = 0; k < i; k++)
        row += rows(k);
    return row;
}

int32_t line_model::text_end() const
{
    return first_row(lines.size() - 1) * ROW_WIDTH + static_cast<int32_t>(lines.back().size());
}

int32_t line_model::cursor_offset() const
{
    return first_row(line) * ROW_WIDTH + column;
}

/* ---------- edits ---------- */

void line_model::insert(std::string_view text)
{
    lines[line].insert(static_cast<size_t>(column), text);
    column += static_cast<int32_t>(text.size());
}

void line_model::line_break()
{
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(line) + 1,
                 lines[line].substr(static_cast<size_t>(column)));
    lines[line].resize(static_cast<size_t>(column));
    line++;
    column = 0;
}

void line_model::backspace()
{
    if (column > 0) {
        lines[line].erase(static_cast<size_t>(column) - 1, 1);
        column--;
    } else if (line > 0) {
        column = static_cast<int32_t>(lines[line - 1].size());
        lines[line - 1] += lines[line];
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(line));
        line--;
    }
}

void line_model::move(int direction)
{
    const auto length = [&](size_t i) { return static_cast<int32_t>(lines[i].size()); };
    switch (direction) {
    case MOVE_LEFT:
        if (column > 0)
            column--;
        else if (line > 0)
            column = length(--line);
        break;
    case MOVE_RIGHT:
        if (column < length(line))
            column++;
        else if (!is_last(line))
            line++, column = 0;
        break;
    case MOVE_UP:
        // A vertical move keeps the column and lands on a shorter row's end.
        if (column >= ROW_WIDTH)
            column -= ROW_WIDTH;
        else if (line > 0) {
            line--;
            column = std::min((rows(line) - 1) * ROW_WIDTH + column, length(line));
        }
        break;
    case MOVE_DOWN: {
        const int32_t row = first_row(line) + column / ROW_WIDTH;
        if ((row + 1) * ROW_WIDTH > text_end())
            break;
        if (column / ROW_WIDTH + 1 < rows(line))
            column = std::min(column + ROW_WIDTH, length(line));
        else {
            column %= ROW_WIDTH;
            line++;
            column = std::min(column, length(line));
        }
        break;
    }
    default:
        break;
    }
}

/* ---------- checks against the grid ---------- */

namespace {

// The byte that offset `at` of the line's rows must hold.
char expected_byte(const line_model &m, size_t i, int32_t at)
{
    const std::string &text = m.lines[i];
    const auto length = static_cast<int32_t>(text.size());
    if (at < length)
        return text[static_cast<size_t>(at)];
    if (m.is_last(i))
        return '\0';
    return at == length ? '\n' : ' ';
}

} // namespace

void require_line_rows(const char *step, const line_model &m, size_t i, int32_t row,
                       int32_t last_rows)
{
    static constexpr char fill[ROW_WIDTH + 1] = "\n                                       ";
    static constexpr char zeros[ROW_WIDTH] = {};
    const char *grid = editor_state.text_grid;
    const int32_t start = row * ROW_WIDTH;
    const int32_t size = m.rows(i) * ROW_WIDTH;
    if (start + size > GRID_SIZE)
        fuzz_fault("after %s: line %zu would end behind the grid (row %d)", step, i, row);
    // Whole blocks first; only a mismatch is looked at byte by byte.
    const std::string &text = m.lines[i];
    const auto length = static_cast<int32_t>(text.size());
    // A line's '\n' (or the text end) lies in its last row, so every row looked
    // at holds characters up to it and the fill behind.
    const int32_t from = last_rows > 0 ? std::max(0, size - last_rows * ROW_WIDTH) : 0;
    if (memcmp(grid + start + from, text.data() + from, static_cast<size_t>(length - from)) == 0 &&
        memcmp(grid + start + length, m.is_last(i) ? zeros : fill,
               static_cast<size_t>(size - length)) == 0)
        return;
    for (int32_t at = from; at < size; at++)
        if (grid[start + at] != expected_byte(m, i, at))
            fuzz_fault("after %s: row %d, column %d holds 0x%02x where line %zu has 0x%02x", step,
                       row + at / ROW_WIDTH, at % ROW_WIDTH,
                       static_cast<unsigned char>(grid[start + at]), i,
                       static_cast<unsigned char>(expected_byte(m, i, at)));
}

// The first byte from `from` up to `to` that is not zero, or `to`. Scanning
// behind the text is most of a check of the whole grid, so it goes eight
// bytes at a time, without the sanitizers' checks of every load and sum: the
// range lies inside the grid.
__attribute__((no_sanitize("address", "undefined"))) static int32_t first_non_zero(int32_t from, int32_t to)
{
    const char *grid = editor_state.text_grid;
    constexpr int32_t BLOCK = 256;
    int32_t at = from;
    while (at < to && (at % BLOCK != 0 || to - at < BLOCK)) {
        if (grid[at] != 0)
            return at;
        at++;
    }
    for (; to - at >= BLOCK; at += BLOCK) {
        uint64_t any = 0;
        for (int32_t word = 0; word < BLOCK; word += 8) {
            uint64_t bytes;
            memcpy(&bytes, grid + at + word, sizeof bytes);
            any |= bytes;
        }
        if (any != 0)
            break;
    }
    for (; at < to; at++)
        if (grid[at] != 0)
            return at;
    return to;
}

void require_lines(const char *step, const line_model &m, size_t from, size_t to)
{
    int32_t row = m.first_row(from);
    for (size_t i = from; i < to; i++) {
        require_line_rows(step, m, i, row);
        row += m.rows(i);
    }
}

void require_laid_out(const char *step, const line_model &m, int32_t zeros_to)
{
    require_lines(step, m, 0, m.lines.size());
    require_zeros(step, m.text_end(), zeros_to);
    require_cursor(step, m);
}

void require_zeros(const char *step, int32_t from, int32_t to)
{
    to = std::min(to, static_cast<int32_t>(GRID_SIZE));
    const int32_t at = first_non_zero(from, to);
    if (at < to)
        fuzz_fault("after %s: byte %d behind the text end %d is 0x%02x", step, at, from,
                   static_cast<unsigned char>(editor_state.text_grid[at]));
}

void require_cursor(const char *step, const line_model &m)
{
    if (editor_state.cursor != m.cursor_offset())
        fuzz_fault("after %s: the cursor is at offset %d, the model's at %d (line %zu, column %d)",
                   step, editor_state.cursor, m.cursor_offset(), m.line, m.column);
}
