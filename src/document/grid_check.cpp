// The layout check: what every edit of the text grid must leave behind.
#include "document/grid_check.h"

#include "app/editor.h"

#include <cstdio>
#include <cstring>

namespace {

// The checker runs after every step of long randomized runs over a full
// grid, so the byte scans go through memcmp against constant blocks.
const int32_t ZERO_BLOCK = 4096;
const char zero_block[ZERO_BLOCK] = {0};
const char fill_row[] = "                                        ";
typedef char fill_row_is_one_row[sizeof fill_row == ROW_WIDTH + 1 ? 1 : -1];

int32_t first_non_zero(const char *grid, int32_t from)
{
    for (int32_t block = from; block < GRID_SIZE; block += ZERO_BLOCK) {
        const int32_t size = block + ZERO_BLOCK <= GRID_SIZE ? ZERO_BLOCK : GRID_SIZE - block;
        if (memcmp(grid + block, zero_block, size) == 0)
            continue;
        for (int32_t i = block; i < block + size; i++)
            if (grid[i] != 0)
                return i;
    }
    return GRID_SIZE;
}

} // namespace

const char *check_grid_layout()
{
    static char fault[128];
    const char *grid = editor_state.text_grid;
    const int32_t length = text_length();
    if (length == GRID_SIZE)
        return "no zero byte behind the text";

    // A NUL inside the text shows up here too: the text seems to end at it,
    // and what really follows it is not zero.
    const int32_t stray = first_non_zero(grid, length);
    if (stray < GRID_SIZE) {
        snprintf(fault, sizeof fault, "byte %d behind the text end %d is not zero", stray, length);
        return fault;
    }

    // A row with a '\n' has only fill behind it, up to its end and within
    // the text. That also rules out a second '\n' in a row, and a line that
    // starts anywhere but at a row start.
    for (int32_t start = 0; start < length; start += ROW_WIDTH) {
        const char *row = grid + start;
        const void *newline = memchr(row, '\n', ROW_WIDTH);
        if (newline == NULL)
            continue;
        const int32_t fill = static_cast<int32_t>(static_cast<const char *>(newline) - row) + 1;
        if (memcmp(row + fill, fill_row, ROW_WIDTH - fill) == 0)
            continue;
        for (int32_t col = fill; col < ROW_WIDTH; col++)
            if (row[col] != ' ') {
                snprintf(fault, sizeof fault, "row %d, column %d: 0x%02x in the fill behind the '\\n'",
                         start / ROW_WIDTH, col, static_cast<unsigned char>(row[col]));
                return fault;
            }
    }

    const int32_t cursor = editor_state.cursor;
    if (cursor < 0 || cursor > length) {
        snprintf(fault, sizeof fault, "cursor %d outside the text of length %d", cursor, length);
        return fault;
    }
    if (memchr(grid + cursor / ROW_WIDTH * ROW_WIDTH, '\n', cursor % ROW_WIDTH) != NULL) {
        snprintf(fault, sizeof fault, "cursor %d in the fill of row %d", cursor, cursor / ROW_WIDTH);
        return fault;
    }
    return NULL;
}
