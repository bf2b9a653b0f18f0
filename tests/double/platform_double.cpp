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

platform_double_t platform_double;

void reset_platform_double()
{
    platform_double = platform_double_t{};
}

bool platform_keyboard_word(uint32_t &word)
{
    platform_double.keyboard_reads++;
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
// slice, and never between frames' waits.
static bool in_sample_slice;

// The wait takes no real time: the clock jumps by each slice instead.
void platform_frame_wait(int milliseconds, void (*sample)())
{
    platform_double.frame_waits++;
    int waited = 0;
    for (; waited + STICK_SAMPLE_MS < milliseconds; waited += STICK_SAMPLE_MS) {
        platform_double.clock_ms += STICK_SAMPLE_MS;
        in_sample_slice = true;
        if (sample)
            sample();
        in_sample_slice = false;
    }
    platform_double.clock_ms += static_cast<uint32_t>(milliseconds - waited);
    if (platform_double.on_frame_wait)
        platform_double.on_frame_wait();
}

void platform_sleep(int milliseconds)
{
    platform_double.sleeps++;
    platform_double.clock_ms += static_cast<uint32_t>(milliseconds);
}

// A quit request waits among the pending events, as SDL's queue holds it.
bool platform_quit_requested()
{
    for (size_t i = 0; i < platform_double.events.size(); i++)
        if (platform_double.events[i] == EVENT_QUIT)
            return true;
    return false;
}

uint32_t platform_clock_ms()
{
    return platform_double.clock_ms;
}

int platform_stick_samples(uint32_t *words, int room)
{
    if (!platform_double.sample_source || !in_sample_slice || room < 1)
        return 0;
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
    throw platform_exit_request{status};
}

void platform_start_launcher(const char *folder, const char *path, const char *arg0)
{
    __attribute__((unused)) int moved = chdir(platform_double.launcher_folder.empty() ? folder
                                                                          : platform_double.launcher_folder.c_str());
    char here[PATH_MAX] = "?";
    if (!getcwd(here, sizeof here))
        here[0] = '\0';
    platform_double.launcher_starts.push_back(std::string(path) + " " + arg0 + " " + here);
    platform_double.calls.push_back("launcher");
    if (!platform_double.launcher_present)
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
    SDL_Quit();
    sdl_screen = nullptr;
}

void platform_show(const screen_rect *rects, int count)
{
    platform_double.shows++;
    SDL_Rect shown[MAX_DIRTY_RECTS];
    SDL_UpdateRects(sdl_screen, as_sdl_rects(rects, std::min(count, MAX_DIRTY_RECTS), shown), shown);
}

void platform_set_title(const char *title)
{
    platform_double.window_title = title;
}
