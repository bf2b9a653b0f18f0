// The console and the desktop: SDL for events and the frame wait, the
// keyboard standing in for the button device, exec and spawn for programs.
#include "platform/platform.h"
#include "platform/keyboard.h"

#include <SDL.h>
#include <bitset>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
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

// A shutdown sends SIGTERM: it is taken as the window system's quit request,
// which the next poll reports, so the frame loop ends the editor its own way.
static volatile sig_atomic_t quit_signalled = 0;

static void note_quit_signal(int)
{
    quit_signalled = 1;
}

bool platform_poll_event(int &type)
{
    static bool handler_set = false;
    if (!handler_set) {
        // Set after SDL_Init, which puts in handlers of its own.
        struct sigaction action = {};
        action.sa_handler = note_quit_signal;
        sigemptyset(&action.sa_mask);
        sigaction(SIGTERM, &action, nullptr);
        handler_set = true;
    }
    if (quit_signalled) {
        type = SDL_QUIT;
        return true;
    }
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

void platform_start_launcher(const char *folder, const char *path, const char *arg0)
{
    [[maybe_unused]] int moved = chdir(folder);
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

int platform_open_button_device()
{
    return open("/dev/GPIO", O_RDWR | O_NONBLOCK | O_CLOEXEC);
}
