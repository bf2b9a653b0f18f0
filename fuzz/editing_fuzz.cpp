// Any sequence of edits, as strokes and the stick make them: characters and
// longer tokens typed at the cursor, line breaks, backspaces, the four moves,
// undo and redo, each also worked out on a model of plain lines (undo and
// redo give back the model each step left on its either side). After every step
// the rows that step can have touched must hold the model's lines: the
// cursor's line and the lines on either side of it, which an edit changes,
// splits or joins, and the last line, which ends the rows that moved as a
// whole; behind the text end the rows it left or has yet to reach must be
// zero, and the cursor must be the model's. At the input's end the whole
// grid must pass the layout check and hold the model's content.
#include "fuzz_support.h"
#include "line_model.h"

#include "app/editor.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Where the last input left its text; the grid is zero behind it.
int32_t used_bytes = GRID_SIZE;

// The grid is cleared only as far as the last input used it: clearing all
// of it would cost more than the checks of a whole short input.
void start_input()
{
    memset(editor_state.text_grid, 0, static_cast<size_t>(used_bytes));
    editor_state.cursor = 0;
    editor_state.view_top = 0;
    forget_undo_history();
}

// One step as the model sees it: at content index `at`, `removed` gave way
// to `inserted` ("\n" a line break), and where the cursor stood on either
// side. Undo and redo are worked out on the model from these alone, never
// from the grid.
struct model_step {
    int32_t at = 0;
    std::string removed, inserted;
    size_t line_before = 0, line_after = 0;
    int32_t column_before = 0, column_after = 0;
};

void place_cursor(line_model &m, int32_t index)
{
    m.line = 0;
    while (index > static_cast<int32_t>(m.lines[m.line].size()) && !m.is_last(m.line)) {
        index -= static_cast<int32_t>(m.lines[m.line].size()) + 1;
        m.line++;
    }
    m.column = index;
}

// Characters of one line go in one erase; a line break is one backspace.
void replace(line_model &m, int32_t at, const std::string &gone, const std::string &put)
{
    place_cursor(m, at + static_cast<int32_t>(gone.size()));
    if (gone == "\n") {
        m.backspace();
    } else {
        m.column -= static_cast<int32_t>(gone.size());
        m.lines[m.line].erase(static_cast<size_t>(m.column), gone.size());
    }
    if (put == "\n")
        m.line_break();
    else if (!put.empty())
        m.insert(put);
}

struct model_history {
    std::vector<model_step> undoable, redoable;

    // An edit that became a step drops what could be redone; the history's
    // oldest steps give way as its bounds say, and the model's with them.
    void after_edit(model_step step, const line_model &m, int32_t position_before)
    {
        if (editor_state.undo.given_up + editor_state.undo.done == position_before + 1) {
            step.line_after = m.line;
            step.column_after = m.column;
            redoable.clear();
            undoable.push_back(step);
        }
        const size_t kept = static_cast<size_t>(editor_state.undo.done);
        if (undoable.size() > kept)
            undoable.erase(undoable.begin(), undoable.begin() + static_cast<long>(undoable.size() - kept));
        check();
    }

    // Moves a step from one side to the other, working it on the model.
    static void take(std::vector<model_step> &from, std::vector<model_step> &to, line_model &m, bool backwards)
    {
        if (from.empty())
            return;
        const model_step &step = from.back();
        if (backwards) {
            replace(m, step.at, step.inserted, step.removed);
            m.line = step.line_before;
            m.column = step.column_before;
        } else {
            replace(m, step.at, step.removed, step.inserted);
            m.line = step.line_after;
            m.column = step.column_after;
        }
        to.push_back(step);
        from.pop_back();
    }

    void check() const
    {
        if (undoable.size() != static_cast<size_t>(editor_state.undo.done) ||
            redoable.size() != static_cast<size_t>(editor_state.undo.count - editor_state.undo.done))
            fuzz_fault("the history holds %d steps, %d of them done; the model %zu done and %zu to redo",
                       editor_state.undo.count, editor_state.undo.done, undoable.size(), redoable.size());
    }
};

int32_t position()
{
    return editor_state.undo.given_up + editor_state.undo.done;
}

// The frame loop's pull-back at the start of every frame.
void start_frame(int32_t text_end)
{
    if (editor_state.cursor > text_end)
        editor_state.cursor = text_end;
}

void require_window(const char *step, const line_model &m, int32_t end_before, int32_t end)
{
    const size_t from = m.line > 0 ? m.line - 1 : 0;
    const size_t to = std::min(m.line + 2, m.lines.size());
    require_lines(step, m, from, to);
    // The rows below moved as a whole, if at all: where they end, the last
    // line's last rows and the zeros behind them, shows that they all did.
    const size_t last = m.lines.size() - 1;
    if (last >= to)
        require_line_rows(step, m, last,
                          (end - static_cast<int32_t>(m.lines[last].size())) / ROW_WIDTH, 2);
    require_zeros(step, end, std::max(end, end_before) + ROW_WIDTH);
    require_cursor(step, m);
}

// A grid with `spare` + 1 rows left. The lines within reach of a short
// input's cursor are one row each and end in column 39, so that one more
// character pushes their '\n' into a row of its own. Below them, one last
// line without '\n' wraps through every other row: the rows an edit moves
// as a whole are the same bytes to the grid either way, and the model then
// holds a few dozen lines instead of twelve thousand.
constexpr size_t REACHED_LINES = 32;

struct full_grid {
    line_model model;
    std::vector<char> grid;
};

const full_grid &full_grid_of(int32_t spare)
{
    static full_grid grids[4];
    full_grid &full = grids[spare];
    if (full.grid.empty()) {
        auto &lines = full.model.lines;
        lines.assign(REACHED_LINES, std::string(ROW_WIDTH - 1, 'g'));
        const auto wrapped_rows = static_cast<size_t>(GRID_ROWS - 1 - spare) - REACHED_LINES;
        lines.emplace_back(wrapped_rows * ROW_WIDTH, 'g');
        lay_out(full.model.content(), false);
        full.grid.assign(editor_state.text_grid, editor_state.text_grid + GRID_SIZE);
    }
    return full;
}

char typed(uint8_t byte)
{
    return byte == '\0' || byte == '\n' ? 'x' : static_cast<char>(byte);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    enter_fuzz_folder("editing");
    reset_editor_state();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    start_input();
    line_model m;
    size_t at = 0;
    // One input in sixty-four starts on a grid with at most four rows to
    // spare, so that edits run into its end and must be refused whole. Each
    // step there moves up to half a megabyte, so such inputs are kept short.
    if (size > 0 && data[0] >= 0xFC) {
        size = std::min(size, static_cast<size_t>(24));
        const full_grid &full = full_grid_of(data[at++] & 0x03);
        m = full.model;
        memcpy(editor_state.text_grid, full.grid.data(), GRID_SIZE);
    }
    int32_t end = m.text_end();
    model_history history;
    while (at < size) {
        uint8_t op = data[at++];
        start_frame(end);
        const char *step = "?";
        // Only an edit can make a step: what it would be, seen on the model.
        const bool edit = op % 10 < 6;
        model_step made;
        made.at = m.content_index();
        made.line_before = m.line;
        made.column_before = m.column;
        const int32_t position_before = position();
        open_undo_step();
        switch (op % 10) {
        case 0:
        case 1:
        case 2: {   // one character
            char text[2] = {typed(static_cast<uint8_t>(op >> 3 | 0x40)), '\0'};
            if (at < size)
                text[0] = typed(data[at++]);
            step = "insert_text of one character";
            if (insert_text(editor_state.cursor, text)) {
                editor_state.cursor += 1;
                m.insert(text);
            }
            made.inserted = text;
            break;
        }
        case 3: {   // a token of up to TOKEN_SIZE - 1 characters
            size_t length = at < size ? data[at++] % TOKEN_SIZE : 0;
            length = std::min(length, size - at);
            std::string text;
            for (size_t i = 0; i < length; i++)
                text += typed(data[at++]);
            step = "insert_text of a token";
            if (insert_text(editor_state.cursor, text.c_str())) {
                editor_state.cursor += static_cast<int32_t>(text.size());
                m.insert(text);
            }
            made.inserted = text;
            break;
        }
        case 4: {
            // It says nothing when it is refused at the grid's end; the
            // cursor then stays where it was.
            step = "insert_line_break";
            const int32_t cursor = editor_state.cursor;
            insert_line_break();
            if (editor_state.cursor != cursor)
                m.line_break();
            made.inserted = "\n";
            break;
        }
        case 5:
            step = "backspace";
            if (made.at > 0) {
                made.at--;
                made.removed = m.column > 0 ? std::string(1, m.lines[m.line][m.column - 1]) : "\n";
            }
            backspace();
            m.backspace();
            break;
        case 6: {   // left or right
            const int direction = op & 8 ? MOVE_LEFT : MOVE_RIGHT;
            step = direction == MOVE_LEFT ? "move_cursor left" : "move_cursor right";
            move_cursor(direction);
            m.move(direction);
            break;
        }
        case 7: {   // up or down
            const int direction = op & 8 ? MOVE_UP : MOVE_DOWN;
            step = direction == MOVE_UP ? "move_cursor up" : "move_cursor down";
            move_cursor(direction);
            m.move(direction);
            break;
        }
        case 8:
            step = "undo";
            close_undo_step();
            undo();
            model_history::take(history.undoable, history.redoable, m, true);
            open_undo_step();
            break;
        case 9:
            step = "redo";
            close_undo_step();
            redo();
            model_history::take(history.redoable, history.undoable, m, false);
            open_undo_step();
            break;
        }
        close_undo_step();
        if (edit)
            history.after_edit(made, m, position_before);
        else
            history.check();
        const int32_t end_before = end;
        end = m.text_end();
        require_window(step, m, end_before, end);
    }
    // Every row of the text holds exactly the model's bytes, fills included,
    // and every byte behind it up to the grid's end is zero.
    require_laid_out("the input's last step", m, GRID_SIZE);
    used_bytes = end;
    return 0;
}
