// What the editor needs from the machine, and nothing more.
//
// The editor itself never knows whether it runs on the console, on a desktop
// or under a test: platform_sdl.cpp implements these calls for the console and
// the desktop, tests/double/platform_double.cpp implements them for tests and scripted
// sessions, which feed the input and observe the waits, the launcher, the sync
// program and the end of the process.
#pragma once

#include <stdint.h>

// The button word when there is no button device (a desktop: the keyboard).
// Returns false when no word could be had; the word then keeps its value.
bool platform_keyboard_word(uint32_t &word);

// A window-system event as the editor sees it: a quit request (the window
// closed, a signal to end) or anything else, which it drops unexamined.
enum platform_event { EVENT_NONE, EVENT_QUIT, EVENT_OTHER };

// Takes one pending window-system event; EVENT_NONE when there was none.
platform_event platform_poll_event();

// The pause at the end of every frame, up to the frame's end on a fixed
// schedule, with `sample` called at the reads of the stick between frames.
// Every platform waits through wait_out_frame (src/app/frame_wait.cpp), on
// the clock, the sleep and the watch below; the double looks at each frame.
void platform_frame_wait(int milliseconds, void (*sample)());

// Sleeps at least this long, giving the processor up: the frame wait at
// rest, a wait for a button's release between its reads. The console's
// kernel ends a sleep only on its timer's tick, 10 ms apart, so a short
// sleep there lasts up to a tick longer, or two.
void platform_sleep(int milliseconds);

// Stays awake reading the clock until it shows `until_ms`: a wait finer
// than the kernel's ticks, at the cost of the processor.
void platform_watch_clock(uint32_t until_ms);

// Whether a quit request (the window closed, a signal to end) is pending,
// without taking it or any other event.
bool platform_quit_requested();

// Milliseconds on a clock that never goes back, to the millisecond between
// the kernel's ticks; only differences count.
uint32_t platform_clock_ms();

// The stick words seen since the last call where there is no button device
// to read between frames: on a desktop, the word of every diagonal key press,
// in the order pressed. Fills at most `room` words; returns how many.
int platform_stick_samples(uint32_t *words, int room);

// Whether those words come from keys (a desktop): a key let go is no thumb
// back at the centre on its way to the next corner, but a hand between two
// keys, and it waits longer before a stroke ends.
bool platform_stick_is_keys();

// Ends the process with this exit status.
__attribute__((noreturn)) void platform_exit(int status);

// Moves to the launcher's folder, then replaces the process with the
// console's launcher. Returns only when that failed, still in the launcher's
// folder if the move worked; a machine with no launcher at all ends the
// editor with status 0.
void platform_start_launcher(const char *folder, const char *path, const char *arg0);

// Runs the system's sync program as a child and waits for it to end.
void platform_run_sync(const char *path, const char *arg0);

// Opens the console's button device for non-blocking reads; -1 where there
// is none (a desktop, or a test, which never opens the real device).
int platform_open_button_device();

/* ---------- the display ---------- */

struct SDL_Surface;
struct SDL_Rect;

// Starts SDL's video. Only the console starts its sound too, as the editor
// always has there: nothing plays a sound, and a desktop without a sound card
// would fill standard error with the sound library's complaints.
void platform_start_sdl(bool console);

// The whole factor a desktop window enlarges the screen by (1: exact size),
// chosen before the display opens. The console's display is always exact.
void platform_set_window_scale(int scale);

// The editor's screen, `width` by `height` at 16 bits per pixel, or null when
// the display will not open. On the console it is the display itself; in a
// scaled window it is a surface of its own that platform_show enlarges, so
// the screen the editor draws and tests read is the same at every scale.
SDL_Surface *platform_open_display(int width, int height, bool console);

// Shows these rectangles of the drawn screen, every pixel as a square block
// of the window scale.
void platform_show(SDL_Surface *screen, SDL_Rect *rects, int count);

// The window's title, as a taskbar or a window search sees it.
void platform_set_title(const char *title);
