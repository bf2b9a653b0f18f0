// The console and the desktop: SDL for events and the frame wait, the
// keyboard standing in for the button device, exec and spawn for programs.
#include "platform/platform.h"
#include "platform/keyboard.h"
#include "platform/sdl_screen.h"
#include "app/editor.h"

#include <SDL.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/select.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

/* ---------- the keyboard ---------- */

// Keys pressed since the last keyboard read. A tap shorter than a frame is
// down and up again before the next read looks at the key state, so every
// key press taken off the queue, wherever that happens, is kept for it.
static uint8_t pressed_since_read[SDLK_LAST];

// When each key last went down, counted in presses, so that of two diagonal
// keys down at once the later one wins, as a thumb rolling from corner to
// corner means it; and which keys are down as the events tell it.
static uint32_t press_stamps[SDLK_LAST];
static uint32_t presses;
static uint8_t down_by_events[SDLK_LAST];

// The stick as each key press left it, oldest first: two diagonals tapped
// between two reads reach the recognizer in the order they were pressed.
static uint32_t stick_presses[32];
static int stick_press_count;

// The quit pair is a chord: its two keys go down one after the other, and a
// read may fall between them. A key of it down at one read counts in the
// next as well, even when it has been let go by then.
static uint32_t quit_keys_down_at_read;

static void note_key_event(const SDL_Event &event)
{
    if (event.type != SDL_KEYDOWN && event.type != SDL_KEYUP)
        return;
    SDLKey key = event.key.keysym.sym;
    if (key >= SDLK_LAST)
        return;
    if (event.type == SDL_KEYUP) {
        down_by_events[key] = 0;
        return;
    }
    pressed_since_read[key] = 1;
    press_stamps[key] = ++presses;
    down_by_events[key] = 1;
    uint32_t stick = keyboard_word(down_by_events, SDLK_LAST, press_stamps) & STICK_MASK;
    if (stick && stick_press_count < static_cast<int>(sizeof stick_presses / sizeof stick_presses[0]))
        stick_presses[stick_press_count++] = stick;
}

// Key and mouse events are read as state, never as events: take them off the
// queue so it never fills up and a quit request always finds room.
static void take_key_events()
{
    SDL_PumpEvents();
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_ALLEVENTS & ~SDL_QUITMASK) > 0)
        note_key_event(event);
}

bool platform_keyboard_word(uint32_t &word)
{
    // The key state refreshes only when events are pumped; the mode button's
    // release wait reads without the frame's event poll, so pump here.
    take_key_events();
    int count = 0;
    const Uint8 *state = SDL_GetKeyState(&count);
    uint8_t keys[SDLK_LAST];
    for (int key = 0; key < SDLK_LAST; key++)
        keys[key] = (key < count && state[key]) || pressed_since_read[key];
    memset(pressed_since_read, 0, sizeof pressed_since_read);
    word = keyboard_word(keys, SDLK_LAST, press_stamps) | quit_keys_down_at_read;
    quit_keys_down_at_read = keyboard_word(down_by_events, SDLK_LAST, NULL) & (BTN_QUIT_A | BTN_QUIT_B);
    return true;
}

int platform_stick_samples(uint32_t *words, int room)
{
    take_key_events();
    int n = stick_press_count < room ? stick_press_count : room;
    for (int i = 0; i < n; i++)
        words[i] = stick_presses[i];
    for (int i = n; i < stick_press_count; i++)
        stick_presses[i - n] = stick_presses[i];
    stick_press_count -= n;
    return n;
}

bool platform_stick_is_keys()
{
    return true;
}

// A shutdown sends SIGTERM, a closed terminal SIGHUP, the terminal's keys
// SIGINT and SIGQUIT: each is taken as the window system's quit request,
// which the next poll reports, so the frame loop ends the editor its own way,
// with the recovery copy written.
static volatile sig_atomic_t quit_signalled = 0;

static void note_quit_signal(int)
{
    quit_signalled = 1;
}

// Set after SDL_Init, which puts in handlers of its own.
static void take_quit_signal()
{
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = note_quit_signal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, NULL);
    sigaction(SIGHUP, &action, NULL);
    sigaction(SIGINT, &action, NULL);
    sigaction(SIGQUIT, &action, NULL);
}

bool platform_quit_requested()
{
    if (quit_signalled)
        return true;
    SDL_PumpEvents();
    SDL_Event event;
    return SDL_PeepEvents(&event, 1, SDL_PEEKEVENT, SDL_QUITMASK) > 0;
}

platform_event platform_poll_event()
{
    if (quit_signalled)
        return EVENT_QUIT;
    SDL_Event event;
    if (!SDL_PollEvent(&event))
        return EVENT_NONE;
    note_key_event(event);
    return event.type == SDL_QUIT ? EVENT_QUIT : EVENT_OTHER;
}

/* ---------- time ---------- */

void platform_frame_wait(int milliseconds, void (*sample)())
{
    wait_out_frame(milliseconds, sample);
}

// select(), not SDL_Delay, whose sleep differs between SDL's versions (1.2.9
// selects, later ones nanosleep, a tick longer on the console).
void platform_sleep(int milliseconds)
{
    struct timeval wait;
    wait.tv_sec = milliseconds / 1000;
    wait.tv_usec = (milliseconds % 1000) * 1000;
    select(0, NULL, NULL, NULL, &wait);
}

void platform_watch_clock(uint32_t until_ms)
{
    while (static_cast<int32_t>(platform_clock_ms() - until_ms) < 0) {
    }
}

// gettimeofday: the console's kernel has no monotonic clock, but its time of
// day counts microseconds between ticks. A time of day set back is made up
// for, the clock going on from where it was, so no difference comes out
// negative.
uint32_t platform_clock_ms()
{
    static bool started;
    static uint32_t last_ms, set_back_ms;
    struct timeval now;
    gettimeofday(&now, NULL);
    uint32_t ms = static_cast<uint32_t>(now.tv_sec) * 1000u + static_cast<uint32_t>(now.tv_usec) / 1000u + set_back_ms;
    if (started && static_cast<int32_t>(ms - last_ms) < 0) {
        set_back_ms += last_ms - ms;
        ms = last_ms;
    }
    started = true;
    last_ms = ms;
    return ms;
}

/* ---------- programs and the end ---------- */

void platform_exit(int status)
{
    exit(status);
}

void platform_start_launcher(const char *folder, const char *path, const char *arg0, bool console)
{
    __attribute__((unused)) int moved = chdir(folder);
    // A desktop has no console launcher: the quit pair just ends the editor.
    if (!console && access(path, X_OK) != 0)
        exit(0);
    // The firmware's own sync program may be missing, and the launcher may
    // power the console off: what the editor wrote goes to the card now.
    sync();
    execl(path, arg0, static_cast<char *>(NULL));
}

void platform_run_sync(const char *path, const char *arg0)
{
    char *argv[] = {const_cast<char *>(arg0), NULL};
    pid_t child;
    // Without the program, the call it makes is made here.
    if (access(path, X_OK) != 0 || posix_spawn(&child, path, NULL, NULL, argv, environ) != 0) {
        sync();
        return;
    }
    while (waitpid(child, NULL, 0) < 0 && errno == EINTR) {
    }
}

int platform_open_button_device()
{
    return open_file("/dev/GPIO", O_RDWR | O_NONBLOCK);
}

/* ---------- the display ---------- */

static int window_scale = 1;
static const int MAX_SHOWN_RECTS = 16;     // more than a frame ever paints
// What SDL shows: the screen itself at scale 1, else the enlarged window.
static SDL_Surface *window_surface;
// The screen painted in a scaled window (sdl_screen then). Like the
// display, it is the platform's, kept for the whole run; only opening the
// display again (as tests do) replaces it.
static SDL_Surface *scaled_screen;

// Left to itself, SDL on a desktop with no display falls back to drawing the
// screen as coloured letters in the terminal (libcaca, aalib), which takes
// over the terminal and cannot be quit from there. So unless the user names a
// driver, a desktop tries only the drivers that show a real screen, and with
// none of them the editor says it has no display.
static void start_desktop_video()
{
    if (getenv("SDL_VIDEODRIVER")) {
        SDL_InitSubSystem(SDL_INIT_VIDEO);
        return;
    }
    static const char *const drivers[] = {"x11", "fbcon", "directfb"};
    for (size_t i = 0; i < sizeof drivers / sizeof drivers[0]; i++) {
        setenv("SDL_VIDEODRIVER", drivers[i], 1);
        bool started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
        unsetenv("SDL_VIDEODRIVER");
        if (started)
            return;
    }
    SDL_SetError("no X display (DISPLAY is not set or does not answer) and no framebuffer");
}

bool platform_start_display(bool console)
{
    if (console) {
        SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO);
    } else {
        SDL_Init(0);
        start_desktop_video();
    }
    take_quit_signal();
    return SDL_WasInit(SDL_INIT_VIDEO) != 0;
}

const char *platform_display_error()
{
    return SDL_GetError();
}

void platform_close_display()
{
    SDL_Quit();
    sdl_screen = NULL;
    window_surface = NULL;
}

void platform_set_window_scale(int scale)
{
    window_scale = scale;
}

bool platform_open_screen(int width, int height, bool console)
{
    int scale = console || window_scale < 1 ? 1 : window_scale;
    sdl_screen = NULL;
    window_surface = SDL_SetVideoMode(width * scale, height * scale, 16, 0);
    if (!window_surface)
        return false;
    SDL_ShowCursor(0);
    if (scaled_screen)
        SDL_FreeSurface(scaled_screen);
    scaled_screen = NULL;
    if (scale == 1) {
        sdl_screen = window_surface;
        return true;
    }
    const SDL_PixelFormat *format = window_surface->format;
    scaled_screen = SDL_CreateRGBSurface(SDL_SWSURFACE, width, height, 16, format->Rmask, format->Gmask,
                                         format->Bmask, 0);
    sdl_screen = scaled_screen;
    return sdl_screen != NULL;
}

// Each row of the rectangle is widened once into the first window row of its
// block, which is then copied down the block's other rows.
static void enlarge(const SDL_Surface *screen, SDL_Surface *window, int scale, const SDL_Rect &r)
{
    for (int y = r.y; y < r.y + r.h; y++) {
        const Uint16 *from = reinterpret_cast<const Uint16 *>(static_cast<const Uint8 *>(screen->pixels) +
                                                              y * screen->pitch);
        Uint8 *block = static_cast<Uint8 *>(window->pixels) + y * scale * window->pitch + r.x * scale * 2;
        Uint16 *to = reinterpret_cast<Uint16 *>(block);
        for (int x = r.x; x < r.x + r.w; x++)
            for (int k = 0; k < scale; k++)
                *to++ = from[x];
        for (int k = 1; k < scale; k++)
            memcpy(block + k * window->pitch, block, static_cast<size_t>(r.w * scale) * 2);
    }
}

void platform_show(const screen_rect *rects, int count)
{
    SDL_Surface *screen = sdl_screen;
    if (!screen)
        return;
    SDL_Rect painted[MAX_SHOWN_RECTS];
    count = as_sdl_rects(rects, count < MAX_SHOWN_RECTS ? count : MAX_SHOWN_RECTS, painted);
    if (screen == window_surface || !window_surface) {
        SDL_UpdateRects(screen, count, painted);
        return;
    }
    const int scale = window_surface->w / screen->w;
    if (SDL_MUSTLOCK(window_surface) && SDL_LockSurface(window_surface) != 0)
        return;
    SDL_Rect shown[MAX_SHOWN_RECTS];
    int n = 0;
    for (int i = 0; i < count; i++) {
        // Clipped to the screen, as SDL_UpdateRects would have it.
        SDL_Rect r = painted[i];
        int x2 = r.x + r.w < screen->w ? r.x + r.w : screen->w;
        int y2 = r.y + r.h < screen->h ? r.y + r.h : screen->h;
        if (r.x < 0 || r.y < 0 || x2 <= r.x || y2 <= r.y)
            continue;
        r.w = static_cast<Uint16>(x2 - r.x);
        r.h = static_cast<Uint16>(y2 - r.y);
        enlarge(screen, window_surface, scale, r);
        SDL_Rect &out = shown[n++];
        out.x = static_cast<Sint16>(r.x * scale);
        out.y = static_cast<Sint16>(r.y * scale);
        out.w = static_cast<Uint16>(r.w * scale);
        out.h = static_cast<Uint16>(r.h * scale);
    }
    if (SDL_MUSTLOCK(window_surface))
        SDL_UnlockSurface(window_surface);
    SDL_UpdateRects(window_surface, n, shown);
}

void platform_set_title(const char *title)
{
    SDL_WM_SetCaption(title, "quillet");
}
