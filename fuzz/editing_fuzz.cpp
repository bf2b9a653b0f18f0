// Any sequence of edits, as strokes and the stick make them: characters and
// longer tokens typed at the cursor, line breaks, backspaces and the four
// moves. After every step the grid must pass its layout check, and its
// content must be what the same edits make of a plain string.
#include "fuzz_support.h"

#include "app/editor.h"

#include <algorithm>
#include <string>

namespace {

struct model {
    std::string content;
    int32_t cursor = 0;   // index into content
};

// The frame loop's pull-back at the start of every frame.
void start_frame()
{
    if (editor_state.cursor > text_length())
        editor_state.cursor = text_length();
}

void require_model(const model &m, const char *step)
{
    require_grid_layout(step);
    if (grid_content() != m.content)
        fuzz_fault("after %s: the content is %zu bytes, the model's %zu", step,
                   grid_content().size(), m.content.size());
    int32_t at = content_index(editor_state.cursor);
    if (at != m.cursor)
        fuzz_fault("after %s: the cursor is at content index %d, the model's at %d", step, at,
                   m.cursor);
}

char typed(uint8_t byte)
{
    return byte == '\0' || byte == '\n' ? 'x' : static_cast<char>(byte);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    enter_fuzz_folder("editing");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    reset_editor_state();
    model m;
    size_t at = 0;
    // One input in sixty-four starts on a grid with at most four rows to
    // spare, so that edits run into its end and must be refused whole. Each
    // step then checks half a megabyte, so such inputs are kept short.
    if (size > 0 && data[0] >= 0xFC) {
        size = std::min(size, static_cast<size_t>(24));
        const std::string row(ROW_WIDTH - 1, 'g');
        for (int32_t rows = GRID_ROWS - 1 - (data[at++] & 0x03); rows > 0; rows--)
            m.content += row + '\n';
        lay_out(m.content, false);
        require_model(m, "filling the grid");
    }
    while (at < size) {
        uint8_t op = data[at++];
        start_frame();
        const char *step = "?";
        switch (op % 8) {
        case 0:
        case 1:
        case 2: {   // one character
            char text[2] = {typed(static_cast<uint8_t>(op >> 3 | 0x40)), '\0'};
            if (at < size)
                text[0] = typed(data[at++]);
            step = "insert_text of one character";
            if (insert_text(editor_state.cursor, text)) {
                editor_state.cursor += 1;
                m.content.insert(static_cast<size_t>(m.cursor), text);
                m.cursor += 1;
            }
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
                m.content.insert(static_cast<size_t>(m.cursor), text);
                m.cursor += static_cast<int32_t>(text.size());
            }
            break;
        }
        case 4: {
            // It says nothing when it is refused at the grid's end; the
            // content then keeps its length.
            step = "insert_line_break";
            size_t before = grid_content().size();
            insert_line_break();
            if (grid_content().size() != before) {
                m.content.insert(static_cast<size_t>(m.cursor), 1, '\n');
                m.cursor += 1;
            }
            break;
        }
        case 5:
            step = "backspace";
            backspace();
            if (m.cursor > 0) {
                m.content.erase(static_cast<size_t>(m.cursor - 1), 1);
                m.cursor -= 1;
            }
            break;
        case 6: {   // left or right: one character of the content
            bool left = op & 8;
            step = left ? "move_cursor left" : "move_cursor right";
            move_cursor(left ? MOVE_LEFT : MOVE_RIGHT);
            if (left)
                m.cursor = std::max(0, m.cursor - 1);
            else
                m.cursor = std::min(static_cast<int32_t>(m.content.size()), m.cursor + 1);
            break;
        }
        case 7: {   // up or down: the column is the grid's business
            bool up = op & 8;
            step = up ? "move_cursor up" : "move_cursor down";
            move_cursor(up ? MOVE_UP : MOVE_DOWN);
            if (editor_state.cursor > text_length())
                fuzz_fault("after %s: cursor %d beyond the text of length %d", step,
                           editor_state.cursor, text_length());
            m.cursor = content_index(editor_state.cursor);
            break;
        }
        }
        require_model(m, step);
    }
    return 0;
}
