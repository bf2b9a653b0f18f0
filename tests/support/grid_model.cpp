/*
 * Converts between the grid, whose rows are padded after a '\n', and the plain content without
 * that fill, and between Latin-9 and UTF-8. row_content() decides how much of a row counts, and
 * grid_content(), content_index() and grid_offset() all rest on it, so they agree on where the
 * fill lies. The two conversions share one table of the bytes that differ from Latin-1.
 */
#include "support/grid_model.h"
#include "app/editor.h"

#include <algorithm>
#include <cstring>

// Bytes of row `start` that belong to the content: up to its '\n', or to the
// text's end.
static int32_t row_content(int32_t start, int32_t length)
{
    int32_t n = std::min(ROW_WIDTH, length - start);
    if (n <= 0)
        return 0;
    const char *row = editor_state.text_grid + start;
    const void *newline = memchr(row, '\n', static_cast<size_t>(n));
    // The '\n' counts as content and the fill behind it does not: a row holding "ab\n" gives 3.
    return newline ? static_cast<int32_t>(static_cast<const char *>(newline) - row) + 1 : n;
}

std::string grid_content()
{
    std::string out;
    int32_t length = text_length();
    for (int32_t start = 0; start <= length; start += ROW_WIDTH)
        out.append(editor_state.text_grid + start, static_cast<size_t>(row_content(start, length)));
    return out;
}

void lay_out(std::string_view content, bool end_last)
{
    memset(editor_state.text_grid, 0, GRID_SIZE);
    int32_t at = 0;
    size_t from = 0;
    while (from < content.size()) {
        size_t to = content.find('\n', from);
        bool last = to == std::string_view::npos;
        if (last)
            to = content.size();
        memcpy(editor_state.text_grid + at, content.data() + from, to - from);
        at += static_cast<int32_t>(to - from);
        if (!last || end_last) {
            editor_state.text_grid[at++] = '\n';
            // A line that fills its last row exactly has its '\n' at the start of the next row,
            // which is then filled to its end.
            while (at % ROW_WIDTH != 0)
                editor_state.text_grid[at++] = ' ';
        }
        from = to + 1;
    }
    editor_state.cursor = 0;
    editor_state.view_top = 0;
}

// Adds up the content of the rows above, then the column. For "ab\ncd", offset ROW_WIDTH + 1 gives
// 3 + 1 = 4, the 'd'.
int32_t content_index(int32_t offset)
{
    int32_t length = text_length();
    int32_t index = 0;
    for (int32_t start = 0; start + ROW_WIDTH <= offset; start += ROW_WIDTH)
        index += row_content(start, length);
    return index + offset % ROW_WIDTH;
}

int32_t grid_offset(int32_t index)
{
    int32_t length = text_length();
    for (int32_t start = 0;; start += ROW_WIDTH) {
        int32_t n = row_content(start, length);
        // An index just behind a '\n' belongs to the next row's start, hence the strict
        // comparison; in the last row, an index past the end is held to the end.
        if (index < n || start + n >= length)
            return start + std::min(index, n);
        index -= n;
    }
}

namespace {

// Where Latin-9 parts from Latin-1: every other byte is its own code point.
const struct {
    unsigned char byte;
    char32_t code;
} LATIN9_CHANGES[] = {
    {0xA4, 0x20AC}, {0xA6, 0x0160}, {0xA8, 0x0161}, {0xB4, 0x017D},
    {0xB8, 0x017E}, {0xBC, 0x0152}, {0xBD, 0x0153}, {0xBE, 0x0178},
};

char32_t code_of(unsigned char byte)
{
    for (auto change : LATIN9_CHANGES)
        if (change.byte == byte)
            return change.code;
    return byte;
}

int byte_of_code(char32_t code)
{
    for (auto change : LATIN9_CHANGES) {
        if (change.code == code)
            return change.byte;
        // This code point's byte was given to another character: 0xA4 as a code has no Latin-9
        // byte, while 0x20AC has 0xA4.
        if (change.byte == code)
            return -1;
    }
    return code < 0x100 ? static_cast<int>(code) : -1;
}

} // namespace

// Three bytes are enough, as the highest code in the table is 0x20AC: byte 0xA4 becomes E2 82 AC.
std::string utf8_of(std::string_view latin9)
{
    std::string out;
    for (char c : latin9) {
        char32_t code = code_of(static_cast<unsigned char>(c));
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return out;
}

utf8_reading read_utf8(std::string_view utf8)
{
    utf8_reading reading{false, false, ""};
    for (size_t at = 0; at < utf8.size();) {
        const unsigned char first = static_cast<unsigned char>(utf8[at]);
        // The lead byte's high bits give the length; 0 marks a continuation byte or a lead byte of
        // no valid form.
        size_t length = first < 0x80 ? 1 : (first >> 5) == 6 ? 2 : (first >> 4) == 14 ? 3 : (first >> 3) == 30 ? 4 : 0;
        if (length == 0 || at + length > utf8.size())
            return reading;
        char32_t code = length == 1 ? first : first & (0x7F >> length);
        for (size_t i = 1; i < length; i++) {
            const unsigned char next = static_cast<unsigned char>(utf8[at + i]);
            if ((next & 0xC0) != 0x80)
                return reading;
            code = code << 6 | (next & 0x3F);
        }
        // The least code each length may carry, indexed by length, so that overlong forms such as
        // C0 80 are refused, along with surrogates and codes above 0x10FFFF.
        const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return reading;
        const int byte = byte_of_code(code);
        reading.outside = reading.outside || byte < 0;
        reading.latin9 += byte < 0 ? '?' : static_cast<char>(byte);
        at += length;
    }
    reading.valid = true;
    return reading;
}
