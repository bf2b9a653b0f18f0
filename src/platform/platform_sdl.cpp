// The console and the desktop: SDL for events and the frame wait, the
// keyboard standing in for the button device, exec and spawn for programs.
#include "platform/platform.h"
#include "platform/keyboard.h"

#include <SDL.h>
#include <bitset>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

// Keys pressed since the last keyboard read. A tap shorter than a frame is
// down and up again before the next read looks at the key state, so every
// key press taken off the queue, wherever that happens, is kept for it.
static std::bitset<SDLK_LAST> pressed_since_read;

static void note_key_press(const SDL_Event &event)
{
    if (event.type == SDL_KEYDOWN && event.key.keysym.sym < SDLK_LAST)
        pressed_since_read.set(event.key.keysym.sym);
}

bool platform_keyboard_word(uint32_t &word)
{
    // The key state refreshes only when events are pumped; the mode button's
    // release wait reads without the frame's event poll, so pump here.
    SDL_PumpEvents();
    // Key and mouse events are read as state, never as events: take them off
    // the queue so it never fills up and a quit request always finds room.
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_ALLEVENTS & ~SDL_QUITMASK) > 0)
        note_key_press(event);
    int count = 0;
    const Uint8 *state = SDL_GetKeyState(&count);
    uint8_t keys[SDLK_LAST] = {};
    for (int key = 0; key < SDLK_LAST; key++)
        keys[key] = (key < count && state[key]) || pressed_since_read.test(static_cast<size_t>(key));
    pressed_since_read.reset();
    word = keyboard_word(keys, SDLK_LAST);
    return true;
}

bool platform_poll_event(int &type)
{
    SDL_Event event;
    if (!SDL_PollEvent(&event))
        return false;
    note_key_press(event);
    type = event.type;
    return true;
}

void platform_frame_wait(int milliseconds)
{
    SDL_Delay(static_cast<Uint32>(milliseconds));
}

void platform_exit(int status)
{
    exit(status);
}

void platform_start_launcher(const char *path, const char *arg0)
{
    // A desktop has no console launcher: the quit pair just ends the editor.
    if (access(path, X_OK) != 0) {
        SDL_Quit();
        exit(0);
    }
    execl(path, arg0, static_cast<char *>(nullptr));
}

void platform_run_sync(const char *path, const char *arg0)
{
    char *argv[] = {const_cast<char *>(arg0), nullptr};
    pid_t child;
    if (posix_spawn(&child, path, nullptr, nullptr, argv, environ) != 0)
        return;
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
}

/* ---------- the display ---------- */

static int window_scale = 1;
// What SDL shows: the screen itself at scale 1, else the enlarged window.
static SDL_Surface *window_surface;
// The screen the editor draws on in a scaled window. Like the display, it
// is the platform's, kept for the whole run; only opening the display again
// (as tests do) replaces it.
static SDL_Surface *scaled_screen;

void platform_start_sdl(bool console)
{
    SDL_Init(SDL_INIT_VIDEO | (console ? SDL_INIT_AUDIO : 0));
}

void platform_set_window_scale(int scale)
{
    window_scale = scale;
}

SDL_Surface *platform_open_display(int width, int height, bool console)
{
    int scale = console || window_scale < 1 ? 1 : window_scale;
    window_surface = SDL_SetVideoMode(width * scale, height * scale, 16, 0);
    if (!window_surface)
        return nullptr;
    SDL_ShowCursor(0);
    if (scaled_screen)
        SDL_FreeSurface(scaled_screen);
    scaled_screen = nullptr;
    if (scale == 1)
        return window_surface;
    const SDL_PixelFormat *format = window_surface->format;
    scaled_screen = SDL_CreateRGBSurface(SDL_SWSURFACE, width, height, 16, format->Rmask, format->Gmask,
                                         format->Bmask, 0);
    return scaled_screen;
}

// Each screen row is widened once into the window's first row of its block,
// which is then copied down the block's other rows.
static void enlarge(const SDL_Surface *screen, SDL_Surface *window)
{
    const int scale = window->w / screen->w;
    for (int y = 0; y < screen->h; y++) {
        const Uint16 *from = reinterpret_cast<const Uint16 *>(static_cast<const Uint8 *>(screen->pixels) +
                                                              y * screen->pitch);
        Uint8 *block = static_cast<Uint8 *>(window->pixels) + y * scale * window->pitch;
        Uint16 *to = reinterpret_cast<Uint16 *>(block);
        for (int x = 0; x < screen->w; x++)
            for (int k = 0; k < scale; k++)
                *to++ = from[x];
        for (int k = 1; k < scale; k++)
            memcpy(block + k * window->pitch, block, static_cast<size_t>(window->w) * 2);
    }
}

void platform_show(SDL_Surface *screen)
{
    if (screen != window_surface && window_surface) {
        if (SDL_MUSTLOCK(window_surface) && SDL_LockSurface(window_surface) != 0)
            return;
        enlarge(screen, window_surface);
        if (SDL_MUSTLOCK(window_surface))
            SDL_UnlockSurface(window_surface);
    }
    SDL_Flip(window_surface ? window_surface : screen);
}

void platform_set_title(const char *title)
{
    // Every frame asks; only a change goes to the window system.
    static char shown[128];
    if (strncmp(shown, title, sizeof shown - 1) == 0)
        return;
    snprintf(shown, sizeof shown, "%s", title);
    SDL_WM_SetCaption(shown, "quillet");
}
