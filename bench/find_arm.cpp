// One find over a full grid, for counting its ARM instructions in qemu-arm
// (scripts/find-cost): find.cpp and the Latin-9 case it compares letters
// by (characters.cpp), built for ARMv4T as the card's code is, with the few
// other routines it calls stood in for. `find_arm N` lays the GPL
// version 3 out over the grid's rows and looks N times for a term it does
// not hold; the count of N = 1 less that of N = 0 is one find.
#include "app/editor.h"
#include <cstring>
#include <cstdlib>
#include <cstdio>
editor_state_t editor_state;
int32_t text_length() { return static_cast<int32_t>(strnlen(editor_state.text_grid, GRID_SIZE)); }
void show_notice(const char *, uint32_t) {}
void view_on_cursor() {}
void open_found_list() {}
void paint_text(int, int, const char *, uint32_t) {}
int accent_of_command(const char *) { return -1; }
int main(int argc, char **argv)
{
    const int finds = argc > 1 ? atoi(argv[1]) : 0;
    // The GPL's lines over and over, each cut to a row, as find_bench lays them out.
    char *grid = editor_state.text_grid;
    FILE *in = fopen(argc > 2 ? argv[2] : "/usr/share/common-licenses/GPL-3", "r");
    if (!in)
        return 2;
    char line[512];
    for (int32_t row = 0; row < GRID_ROWS - 1;) {
        if (!fgets(line, sizeof line, in)) {
            rewind(in);
            continue;
        }
        size_t n = strcspn(line, "\n");
        if (n > ROW_WIDTH - 1)
            n = ROW_WIDTH - 1;
        memcpy(grid + row * ROW_WIDTH, line, n);
        grid[row * ROW_WIDTH + n] = '\n';
        memset(grid + row * ROW_WIDTH + n + 1, ' ', ROW_WIDTH - n - 1);
        row++;
    }
    fclose(in);
    int32_t found = 0;
    for (int i = 0; i < finds; i++)
        found += find_in_grid("quillet", 0);
    return found == -finds ? 0 : 1;
}
