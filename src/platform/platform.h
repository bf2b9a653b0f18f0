// What the editor needs from the machine, and nothing more.
//
// The editor itself never knows whether it runs on the console, on a desktop
// or under a test, nor that SDL exists: the button word comes in as a word,
// events as platform_event, and the screen goes out as a list of paint
// commands. platform_sdl.cpp implements these calls for the console and the
// desktop, tests/double/platform_double.cpp implements them for tests and
// scripted sessions, which feed the input and observe the waits, the
// launcher, the sync program and the end of the process; both paint with
// sdl_screen.cpp.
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

// Moves to the launcher's folder, flushes the card, then replaces the process
// with the console's launcher. Returns only when that failed, still in the
// launcher's folder if the move worked. On a desktop (`console` false) with no
// launcher at the path, it ends the editor with status 0 instead: there the
// quit pair just ends it. The console always tries the launcher.
void platform_start_launcher(const char *folder, const char *path, const char *arg0, bool console);

// Runs the system's sync program as a child and waits for it to end.
void platform_run_sync(const char *path, const char *arg0);

// Opens the console's button device for non-blocking reads; -1 where there
// is none (a desktop, or a test, which never opens the real device).
int platform_open_button_device();

/* ---------- the display ---------- */

// The editor writes each frame down as a list of paint commands, and the
// platform paints them: nothing of the editor knows how a pixel is set.
// Coordinates are screen pixels from the top-left corner; a colour is
// 0xRRGGBBAA, all of them opaque.
enum paint_kind {
    PAINT_BOX,        // filled, from (x1, y1) to (x2, y2), both corners included
    PAINT_OUTLINE,    // the same rectangle's one-pixel edge
    PAINT_LINE,       // from (x1, y1) to (x2, y2), both ends included
    PAINT_TEXT        // text's glyphs in the 8 by 8 font, from (x1, y1); the cells' other pixels stay
};

static const int PAINT_TEXT_SIZE = 48;    // a text row of 40 characters, the title, a notice

struct paint_command {
    uint8_t kind;                     // a paint_kind, in one byte
    int16_t x1, y1, x2, y2;           // corners, both included; a text's x2 and y2 are unused
    uint32_t colour;
    char text[PAINT_TEXT_SIZE];       // zero-padded, so two commands compare as bytes
};

// A rectangle of the screen: w by h pixels from (x, y).
struct screen_rect {
    int16_t x, y, w, h;
};

// Starts the window system's video; false when there is none. Only the
// console starts its sound too, as the editor always has there: nothing
// plays a sound, and a desktop without a sound card would fill standard
// error with the sound library's complaints.
bool platform_start_display(bool console);

// The whole factor a desktop window enlarges the screen by (1: exact size),
// chosen before the display opens. The console's display is always exact.
void platform_set_window_scale(int scale);

// Opens the editor's screen, `width` by `height` at 16 bits per pixel; false
// when the display will not open. A scaled window enlarges it as it is
// shown, so the screen painted (and read back by tests) is the same at
// every scale.
bool platform_open_screen(int width, int height, bool console);

// Why the display would not start or open, for the editor's last words.
const char *platform_display_error();

// Hands the display back to the system: the launcher cannot draw on a
// display still held, and the editor's end leaves it so too.
void platform_close_display();

// Paints one command onto the screen, inside the clip rectangle.
void platform_paint(const paint_command &command);

// Where painting may touch from now on; null: the whole screen.
void platform_clip(const screen_rect *rect);

// Moves whole rows of pixels: each row y from `top` to `bottom` takes the
// pixels row y - dy holds, in the order that never overwrites a row still
// to be read. False, with nothing moved, when the screen cannot be written.
bool platform_move_rows(int top, int bottom, int dy);

// Shows these rectangles of the painted screen, every pixel as a square
// block of the window scale.
void platform_show(const screen_rect *rects, int count);

// The window's title, as a taskbar or a window search sees it.
void platform_set_title(const char *title);
