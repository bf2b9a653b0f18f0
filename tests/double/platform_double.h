// The platform as tests and scripted sessions drive it: scripted input in,
// recorded waits, programs and exits out.
#pragma once

#include "platform/platform.h"
#include "platform/sdl_screen.h"   // the screen tests read, sdl_screen

#include <stdint.h>
#include <deque>
#include <functional>
#include <string>
#include <vector>

struct platform_double_t {
    // Words handed out by the keyboard read, one per read. When none is left
    // the read fails and the caller keeps its word.
    std::deque<uint32_t> words;
    // When set, asked for the next word instead of the queue.
    std::function<bool(uint32_t &)> word_source;
    std::deque<platform_event> events;     // pending events, taken one per poll
    int keyboard_reads = 0;
    int frame_waits = 0;
    int sleeps = 0;                        // platform_sleep calls, which move the clock too
    // When a sleep ends: as asked (a desktop), or on the console's kernel,
    // whose timer ticks every 10 ms of this clock, at the first tick at or
    // after the time asked (select) or at the tick after that (nanosleep);
    // or as Linux 2.4's select() counts it, the time asked in whole ticks
    // from the last tick, so that it may end up to a tick before the time.
    enum class kernel { desktop, console_select, console_nanosleep, console_select_from_tick };
    kernel sleeps_end = kernel::desktop;
    uint32_t slept_ms = 0;                 // time spent in sleeps
    uint32_t watched_ms = 0;               // time spent awake, watching the clock
    long clock_reads = 0;                  // platform_clock_ms calls, each a system call on the console
    std::function<void()> on_frame_wait;   // called at every frame's end
    // The stick between frames: when set, asked once at every sample of the
    // frame wait, as a button device would be read there.
    std::function<bool(uint32_t &)> sample_source;
    // The samples are a desktop's key presses rather than a stick's levels.
    bool stick_is_keys = false;
    uint32_t clock_ms = 0;                 // the platform's clock: only the waits move it
    // false: no launcher at its path. On a desktop the quit pair then ends
    // the editor with status 0; on the console the attempt fails and returns.
    bool launcher_present = true;
    std::vector<std::string> launcher_starts; // "path arg0 working-folder" of each attempt
    int launches_with_display_held = 0;    // attempts made before SDL was shut down
    std::string launcher_folder;           // where the launcher is started, when not its own folder
    int sync_runs = 0;
    std::vector<std::string> calls;        // "sync", "launcher", "exit N", in order
    // The button device start-up opens: none unless a test names a stand-in
    // (a file or a FIFO of its own). The console's real path is never opened.
    std::string button_device;
    int button_device_opens = 0;
    // The display, as start-up and the frames asked for it.
    bool sound_started = false;
    int window_scale = 0;                  // 0: never chosen
    std::string window_title;
    int shows = 0;
};

extern platform_double_t platform_double;

// Every kernel the double's sleeps can end on, by the name the tests and the
// benches report it under.
struct double_clock {
    const char *name;
    platform_double_t::kernel sleeps_end;
};
extern const double_clock DOUBLE_CLOCKS[4];

// Thrown where the real platform would end the process.
struct platform_exit_request {
    int status;
};

void reset_platform_double();
