// The platform for tests and scripted sessions.
#include "platform_double.h"
#include "platform/platform.h"
#include "platform/sdl_screen.h"
#include "app/editor.h"

#include <SDL.h>
#include <algorithm>
#include <climits>
#include <fcntl.h>
#include <unistd.h>

// Answers the platform calls from one shared global record, so a test can script the input and
// inspect the outcome. Input reads take from its queues or callbacks, sleeps and clock watching
// advance its simulated clock_ms, and launches, syncs and exits are logged in the order they
// happen. The display calls still go to SDL. A test resets the record first, then fills in its
// script, then runs the editor.
platform_double_t platform_double;

// Tests loop over this table, so a kernel added to the enum needs a row here and a larger size in
// both declarations to be covered.
const double_clock DOUBLE_CLOCKS[4] = {
    {"desktop", platform_double_t::kernel::desktop},
    {"console, select", platform_double_t::kernel::console_select},
    {"console, nanosleep", platform_double_t::kernel::console_nanosleep},
    {"console, select from the last tick", platform_double_t::kernel::console_select_from_tick},
};

void reset_platform_double()
{
    // Assigning a fresh value also drops the callbacks, which may capture a finished test's
    // locals, and puts the clock back to 0.
    platform_double = platform_double_t{};
}

bool platform_keyboard_word(uint32_t &word)
{
    platform_double.keyboard_reads++;
    // A source takes precedence and leaves the queue untouched.
    if (platform_double.word_source)
        return platform_double.word_source(word);
    if (platform_double.words.empty())
        return false;
    word = platform_double.words.front();
    platform_double.words.pop_front();
    return true;
}

platform_event platform_poll_event()
{
    if (platform_double.events.empty())
        return EVENT_NONE;
    platform_event event = platform_double.events.front();
    platform_double.events.pop_front();
    return event;
}

// The sample source stands for a device read inside the wait, asked once per
// read, and never between frames' waits.
static bool in_sample_slice;
static void (*editor_sample)();

static void sample_in_slice()
{
    // Opens the gate for one read: platform_stick_samples closes it when it asks the source, and
    // the line after the call closes it if the sample read nothing.
    in_sample_slice = true;
    editor_sample();
    in_sample_slice = false;
}

// The editor's own wait, on the double's clock.
void platform_frame_wait(int milliseconds, void (*sample)())
{
    platform_double.frame_waits++;
    editor_sample = sample;
    wait_out_frame(milliseconds, sample ? sample_in_slice : nullptr);
    // Runs once the wait is over, so the hook sees the clock already moved.
    if (platform_double.on_frame_wait)
        platform_double.on_frame_wait();
}

// No real time passes: the clock jumps to where the sleep ends.
void platform_sleep(int milliseconds)
{
    const uint32_t tick = 10;
    platform_double_t &d = platform_double;
    d.sleeps++;
    const uint32_t asked = static_cast<uint32_t>(milliseconds);
    uint32_t end = d.clock_ms + asked;
    // Rounds up to a tick: at 18 ms, a sleep of 10 would end at 28 and ends at 30 instead, or at
    // 40 with nanosleep's extra tick.
    if (d.sleeps_end != platform_double_t::kernel::desktop)
        end = (end + tick - 1) / tick * tick;
    if (d.sleeps_end == platform_double_t::kernel::console_nanosleep)
        end += tick;
    // Replaces the rounding above, counting from the last tick: at 18 ms, a sleep of 10 gives 10 +
    // 10 = 20, only 2 ms later.
    if (d.sleeps_end == platform_double_t::kernel::console_select_from_tick)
        end = d.clock_ms / tick * tick + (asked + tick - 1) / tick * tick;
    d.slept_ms += end - d.clock_ms;
    d.clock_ms = end;
}

void platform_watch_clock(uint32_t until_ms)
{
    // The signed difference keeps the comparison right when the 32-bit clock wraps; a time already
    // reached costs nothing.
    if (static_cast<int32_t>(until_ms - platform_double.clock_ms) <= 0)
        return;
    platform_double.watched_ms += until_ms - platform_double.clock_ms;
    platform_double.clock_ms = until_ms;
}

// A quit request waits among the pending events, as SDL's queue holds it.
bool platform_quit_requested()
{
    // Only looks: the quit event stays queued for platform_poll_event to hand out in its turn.
    for (size_t i = 0; i < platform_double.events.size(); i++)
        if (platform_double.events[i] == EVENT_QUIT)
            return true;
    return false;
}

uint32_t platform_clock_ms()
{
    platform_double.clock_reads++;
    return platform_double.clock_ms;
}

int platform_stick_samples(uint32_t *words, int room)
{
    if (!platform_double.sample_source || !in_sample_slice || room < 1)
        return 0;
    // Closed before asking, so a second read in the same sample gets 0 words, even if the source
    // had none to give.
    in_sample_slice = false;
    return platform_double.sample_source(words[0]) ? 1 : 0;
}

bool platform_stick_is_keys()
{
    return platform_double.stick_is_keys;
}

void platform_exit(int status)
{
    platform_double.calls.push_back("exit " + std::to_string(status));
    // Thrown after the exit is logged; callers rely on control not coming back from here.
    throw platform_exit_request{status};
}

void platform_start_launcher(const char *folder, const char *path, const char *arg0, bool console)
{
    // This moves the whole process, so relative paths used afterwards resolve in the new folder.
    __attribute__((unused)) int moved = chdir(platform_double.launcher_folder.empty() ? folder
                                                                          : platform_double.launcher_folder.c_str());
    char here[PATH_MAX] = "?";
    if (!getcwd(here, sizeof here))
        here[0] = '\0';
    platform_double.launcher_starts.push_back(std::string(path) + " " + arg0 + " " + here);
    platform_double.calls.push_back("launcher");
    // SDL_WasInit returns a bit mask; the comparison makes each such launch add exactly 1.
    platform_double.launches_with_display_held += SDL_WasInit(SDL_INIT_VIDEO) != 0;
    if (!platform_double.launcher_present && !console)
        platform_exit(0);
}

void platform_run_sync(const char *, const char *)
{
    platform_double.sync_runs++;
    platform_double.calls.push_back("sync");
}

int platform_open_button_device()
{
    platform_double.button_device_opens++;
    if (platform_double.button_device.empty())
        return -1;
    // Opening a FIFO for both reading and writing succeeds on Linux without a peer at the other
    // end.
    return open(platform_double.button_device.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
}

/* ---------- the display ---------- */

// SDL's own dummy driver gives the screen and the painting is the real
// platform's (sdl_screen.cpp), so tests read the console's very pixels; the
// screen is always the exact one, whatever scale was chosen.
bool platform_start_display(bool console)
{
    platform_double.sound_started = console;
    return SDL_Init(SDL_INIT_VIDEO) == 0;
}

void platform_set_window_scale(int scale)
{
    platform_double.window_scale = scale;
}

bool platform_open_screen(int width, int height, bool)
{
    sdl_screen = SDL_SetVideoMode(width, height, 16, 0);
    if (sdl_screen)
        SDL_ShowCursor(0);
    return sdl_screen != nullptr;
}

const char *platform_display_error()
{
    return SDL_GetError();
}

void platform_close_display()
{
    // SDL_Quit frees the screen surface, so the pointer is cleared rather than left dangling.
    SDL_Quit();
    sdl_screen = nullptr;
}

void platform_show(const screen_rect *rects, int count)
{
    platform_double.shows++;
    SDL_Rect shown[MAX_DIRTY_RECTS];
    // The count is capped to what the local array holds; rectangles past MAX_DIRTY_RECTS are not
    // shown.
    SDL_UpdateRects(sdl_screen, as_sdl_rects(rects, std::min(count, MAX_DIRTY_RECTS), shown), shown);
}

void platform_set_title(const char *title)
{
    platform_double.window_title = title;
}
