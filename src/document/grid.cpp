// The text grid: the document in rows of ROW_WIDTH bytes, and its four edits.
#include "app/editor.h"

#include <cstring>

int32_t text_length()
{
    return static_cast<int32_t>(strnlen(editor_state.text_grid, GRID_SIZE));
}

bool insert_text(int32_t, const char *) { return false; } // TODO grid
void insert_line_break() {}                                // TODO grid
void backspace() {}                                        // TODO grid
void move_cursor(int) {}                                   // TODO grid
