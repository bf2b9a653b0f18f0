// tap_bench: what taps and holds of the stick do in cursor mode, through the
// editor's own frames.
//
// A tap held for d ms is seen by every frame whose read of the buttons falls
// within it; frames read every FRAME_DELAY_MS, at a phase against the tap
// that is anyone's guess, so each length is tried at 1000 random phases.
// "Before" is what a stick that moves one place a frame gives (the reads
// that saw the tap); "now" is what the editor does with the same reads.
// Then how long a held stick takes to cross a full grid.
//
//   build/bench/tap_bench
#include "app/editor.h"
#include "platform_double.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <cstring>
#include <random>

namespace {

// One line a row: a move down is one row, and one place.
void fill_grid()
{
    memset(editor_state.text_grid, 0, GRID_SIZE);
    editor_state.cursor = 0;
    editor_state.view_top = 0;
    for (int32_t row = 0; row < GRID_ROWS - 1; row++) {
        char *start = editor_state.text_grid + row * ROW_WIDTH;
        start[0] = 'x';
        start[1] = '\n';
        memset(start + 2, ' ', ROW_WIDTH - 2);
    }
}

// Frames the editor runs with these words, one a frame.
void run_frames(uint32_t word, int count)
{
    for (int i = 0; i < count; i++) {
        platform_double.words.push_back(word);
        uint32_t buttons = 0;
        run_frame(buttons);
    }
}

// The reads of a tap of `length` ms that starts `phase` ms before a read.
int reads_within(int length, int phase)
{
    int reads = 0;
    for (int at = phase; at < length; at += FRAME_DELAY_MS)
        reads++;
    return reads;
}

} // namespace

int main()
{
    // The editor started as ever, headless, in an empty folder of its own.
    char folder[] = "/tmp/tap_bench.XXXXXX";
    if (!mkdtemp(folder) || chdir(folder) != 0)
        return 1;
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    reset_platform_double();
    startup();
    std::mt19937 random(20);
    printf("| tap held | frames that see it | places before | places now | taps moving one place now |\n");
    printf("|---|---|---|---|---|\n");
    const int lengths[] = {60, 80, 100, 120, 150, 200, 250, 300, 350, 400};
    for (size_t l = 0; l < sizeof lengths / sizeof lengths[0]; l++) {
        const int length = lengths[l];
        int fewest = 1 << 30, most = 0, one = 0;
        long before = 0, now = 0;
        const int trials = 1000;
        fill_grid();
        editor_state.cursor = ROW_WIDTH * 100;
        for (int t = 0; t < trials; t++) {
            const int reads = reads_within(length, static_cast<int>(random() % FRAME_DELAY_MS));
            const int32_t from = editor_state.cursor / ROW_WIDTH;
            run_frames(STICK_DOWN, reads);
            run_frames(0, 2);
            const int32_t moved = editor_state.cursor / ROW_WIDTH - from;
            fewest = reads < fewest ? reads : fewest;
            most = reads > most ? reads : most;
            before += reads;
            now += moved;
            one += moved == 1;
            if (editor_state.cursor > ROW_WIDTH * (GRID_ROWS - 200))
                editor_state.cursor = ROW_WIDTH * 100;
        }
        printf("| %d ms | %d to %d | %.2f | %.2f | %.1f%% |\n", length, fewest, most,
               static_cast<double>(before) / trials, static_cast<double>(now) / trials, 100.0 * one / trials);
    }

    fill_grid();
    int frames = 0;
    while (editor_state.cursor / ROW_WIDTH < GRID_ROWS - 1 && frames < 1000) {
        run_frames(STICK_DOWN, 1);
        frames++;
    }
    printf("\nA held stick crosses the full grid (%d rows) in %d frames, %.2f s at %d ms a frame.\n",
           GRID_ROWS - 1, frames, frames * FRAME_DELAY_MS / 1000.0, FRAME_DELAY_MS);
    rmdir(folder);
    return 0;
}
