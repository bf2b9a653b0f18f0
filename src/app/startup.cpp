// Start-up: the state record, and the steps that bring the editor up.
#include "app/editor.h"
#include "platform/platform.h"

#include <SDL.h>
#include <cstdarg>
#include <cstdio>
#include <cstring>

editor_state_t editor_state;

/* ---------- the state record ---------- */

void reset_editor_state()
{
    // The record is a megabyte: clear it in place, never through a temporary
    // on the stack, then give it the one value that does not start at zero.
    memset(static_cast<void *>(&editor_state), 0, sizeof editor_state);
    editor_state.cursor_mode = 1;
}

void progress(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    vprintf(format, args);
    va_end(args);
    // Flushed now: the launcher may replace the process before a buffer would be.
    fflush(stdout);
}

/* ---------- start-up ---------- */

// The frame loop cannot run without a screen, so a display that will not open
// ends the editor with a status of its own (1 is the quit request's).
[[noreturn]] static void fail_display(const char *what)
{
    fprintf(stderr, "quillet: %s: %s\n", what, SDL_GetError());
    platform_exit(2);
}

void startup()
{
    editor_state.gpio_fd = platform_open_button_device();
    memcpy(editor_state.doc_name, FIRST_DOCUMENT, strlen(FIRST_DOCUMENT) + 1);
    memcpy(editor_state.prev_doc_name, FIRST_DOCUMENT, strlen(FIRST_DOCUMENT) + 1);

    SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO);
    progress("sdl_init\n");
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        fail_display("cannot open the display");
    editor_state.screen = SDL_SetVideoMode(320, 240, 16, 0);
    if (!editor_state.screen)
        fail_display("cannot set the 320x240 16-bit video mode");
    SDL_ShowCursor(0);
    progress("surface\n");

    load_char_table();
    load_word_list();
    progress("config loaded\n");

    load_document();
    editor_state.cursor = 0;
    editor_state.view_top = 0;
    progress("file loaded\n");
}
