// wait_bench: what the frame wait asks of the machine, a second at a time,
// on the clock of a desktop and on the console kernel's (its sleeps ending
// on 10 ms ticks, as select() or as nanosleep ends them there).
//
//   wait_bench data/edgechar.cfg [seconds [scene clock]]
//
// 20 seconds of each scene by default; a scene and a clock by their numbers
// (from 0, in the order printed) run that one alone, for a count of its
// instructions (scripts/stick-read-cost).
//
// Each scene runs the real frame loop on the platform double, on a screen
// full of text, after two seconds to settle: at rest in stroke mode, at
// rest in cursor mode (with a stand-in button device, as the console has
// one), and writing (the stick going round the corners, 30 ms a corner and
// 30 ms at rest between them, so a stroke is always open). Printed per
// scene and clock: the share of time the wait stays awake on the clock and
// asleep, the sleeps (each a wake-up of the process), device reads and
// clock reads (on the console each a system call, gettimeofday) a second,
// the frames a second. scripts/stick-read-cost turns these into the
// processor's share.
#include "app/editor.h"
#include "platform_double.h"
#include "quietly.h"

#include <SDL.h>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace {

using kernel = platform_double_t::kernel;

struct scene {
    const char *name;
    int cursor_mode;
    bool writing;
};
const scene SCENES[] = {
    {"at rest, stroke mode", 0, false},
    {"at rest, cursor mode", 1, false},
    {"writing", 0, true},
};

using clock_kind = double_clock;

bool writing;
long device_reads;

uint32_t stick_now()
{
    static const uint32_t round[] = {STICK_DOWN_LEFT, 0, STICK_UP_LEFT, 0, STICK_UP_RIGHT, 0, STICK_DOWN_RIGHT, 0};
    return writing ? round[(platform_double.clock_ms / 30) % 8] : 0;
}

bool read_stick(uint32_t &word)
{
    device_reads++;
    word = stick_now();
    return true;
}

void run_scene(const scene &s, const clock_kind &c, int seconds, const std::string &table)
{
    char folder[] = "/tmp/wait-bench-XXXXXX";
    if (!mkdtemp(folder) || chdir(folder) != 0)
        exit(1);
    reset_editor_state();
    reset_platform_double();
    std::ofstream(CHAR_TABLE_FILE) << table;
    // A screen full of text, as a writer leaves it.
    std::ofstream document(FIRST_DOCUMENT);
    for (int row = 0; row < 2 * VISIBLE_ROWS; row++)
        document << "The quick brown fox jumps over the dog.\n";
    document.close();
    quietly(startup);
    editor_state.cursor_mode = s.cursor_mode;
    writing = s.writing;
    platform_double.sleeps_end = c.sleeps_end;
    platform_double.word_source = read_stick;
    platform_double.sample_source = read_stick;
    if (s.cursor_mode == 1) {
        // The console reads its device, which in cursor mode the wait
        // leaves alone: one word of no buttons, then nothing to read.
        std::ofstream("device") << std::string(4, '\0');
        editor_state.gpio_fd = open("device", O_RDONLY | O_NONBLOCK);
    }
    uint32_t buttons = 0;
    while (platform_double.clock_ms < 2000)
        run_frame(buttons);
    const platform_double_t settled = platform_double;
    const long reads_settled = device_reads;
    const uint32_t end = platform_double.clock_ms + static_cast<uint32_t>(seconds) * 1000;
    while (platform_double.clock_ms < end)
        run_frame(buttons);
    const double wall = platform_double.clock_ms - settled.clock_ms;
    const double per_second = 1000.0 / wall;
    // With the device, each frame reads it once, and the double sees no read.
    long reads = device_reads - reads_settled;
    if (editor_state.gpio_fd >= 0)
        reads = platform_double.frame_waits - settled.frame_waits;
    printf("| %s | %s | %.1f%% | %.1f%% | %.1f | %.1f | %.1f | %.2f |\n", s.name, c.name,
           100 * (platform_double.watched_ms - settled.watched_ms) / wall,
           100 * (platform_double.slept_ms - settled.slept_ms) / wall,
           (platform_double.sleeps - settled.sleeps) * per_second, reads * per_second,
           (platform_double.clock_reads - settled.clock_reads) * per_second,
           (platform_double.frame_waits - settled.frame_waits) * per_second);
    fflush(stdout);
    if (editor_state.gpio_fd >= 0)
        close(editor_state.gpio_fd);
    editor_state.gpio_fd = -1;
    SDL_Quit();
    if (chdir("/") != 0)
        exit(1);
    std::filesystem::remove_all(folder);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: wait_bench <edgechar.cfg> [seconds]\n");
        return 2;
    }
    const int seconds = argc > 2 ? atoi(argv[2]) : 20;
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::ifstream in(argv[1]);
    std::string table((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (table.empty()) {
        fprintf(stderr, "wait_bench: cannot read the table\n");
        return 1;
    }
    const int only_scene = argc > 4 ? atoi(argv[3]) : -1, only_clock = argc > 4 ? atoi(argv[4]) : -1;
    printf("| scene | clock | time awake on the clock | time asleep | sleeps a second | device reads a second | clock reads a second | frames a second |\n");
    printf("|---|---|---|---|---|---|---|---|\n");
    for (int i = 0; i < static_cast<int>(sizeof SCENES / sizeof SCENES[0]); i++)
        for (int k = 0; k < static_cast<int>(sizeof DOUBLE_CLOCKS / sizeof DOUBLE_CLOCKS[0]); k++)
            if (only_scene < 0 || (i == only_scene && k == only_clock))
                run_scene(SCENES[i], DOUBLE_CLOCKS[k], seconds, table);
    return 0;
}
