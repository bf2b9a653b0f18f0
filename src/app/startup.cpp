// Start-up: the state record, and the steps that bring the editor up.
#include "app/editor.h"
#include "platform/platform.h"

#include <cstdarg>
#include <cstdio>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

editor_state_t editor_state;

/* ---------- the state record ---------- */

void reset_editor_state()
{
    // What the record holds outside itself goes first: the word list's text
    // and the button device.
    free(editor_state.words.loaded.text);
    if (editor_state.gpio_fd >= 0)
        close(editor_state.gpio_fd);
    // The record is megabytes: clear it in place, never through a temporary
    // on the stack, then give it the values that do not start at zero.
    memset(static_cast<void *>(&editor_state), 0, sizeof editor_state);
    editor_state.cursor_mode = 1;
    editor_state.gpio_fd = -1;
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

// The console is where the button device is; anywhere else is a desktop.
bool on_console()
{
    return editor_state.gpio_fd >= 0;
}

// On the console every way out goes back to its menu, as the quit pair does:
// a process that just ends there leaves the screen dead until the batteries
// come out. Only where the menu does not start does the editor end, with its
// status. A desktop has no menu to go back to.
void end_editor(int status)
{
    platform_close_display();
    if (on_console())
        platform_start_launcher(LAUNCHER_DIR, LAUNCHER_PATH, LAUNCHER_ARG, true);
    platform_exit(status);
}

// The frame loop cannot run without a screen, so a display that will not open
// ends the editor with a status of its own (1 is the quit request's).
__attribute__((noreturn)) static void fail_display(const char *what)
{
    fprintf(stderr, "quillet: %s: %s\n", what, platform_display_error());
    end_editor(2);
}

// Without a character table the editor still starts, for reading and moving
// about; whoever started it where there is none is told why strokes do
// nothing, after the start-up lines, which stay as they always were.
static void say_when_strokes_write_nothing()
{
    if (editor_state.char_table_count > 0)
        return;
    char here[512];
    if (!getcwd(here, sizeof here))
        snprintf(here, sizeof here, "this folder");
    if (!editor_state.char_table_read)
        progress("no %s in %s: strokes will write nothing until there is one\n", CHAR_TABLE_FILE, here);
    else
        progress("%s in %s holds no strokes: strokes will write nothing\n", CHAR_TABLE_FILE, here);
}

void startup()
{
    // Under a limit on file sizes (ulimit -f) a write past it would end the
    // editor with SIGXFSZ in the middle of a save, taking the edits with it;
    // ignored, the write fails with EFBIG and the save says so.
    signal(SIGXFSZ, SIG_IGN);
    editor_state.gpio_fd = platform_open_button_device();
    memcpy(editor_state.doc_name, FIRST_DOCUMENT, strlen(FIRST_DOCUMENT) + 1);
    memcpy(editor_state.prev_doc_name, FIRST_DOCUMENT, strlen(FIRST_DOCUMENT) + 1);

    bool console = on_console();
    bool started = platform_start_display(console);
    progress("sdl_init\n");
    if (!started)
        fail_display("cannot open the display");
    if (!platform_open_screen(SCREEN_WIDTH, SCREEN_HEIGHT, console))
        fail_display("cannot set the 320x240 16-bit video mode");
    progress("surface\n");

    load_char_table();
    load_word_list();
    progress("config loaded\n");

    open_first_document();
    progress("file loaded\n");
    say_when_strokes_write_nothing();
}

// The launcher did not start after the display was handed back: the editor
// goes on, so it takes the display again and paints it whole.
void reopen_display()
{
    editor_state.paint.screen_shown = 0;
    bool started = platform_start_display(on_console());
    if (!started || !platform_open_screen(SCREEN_WIDTH, SCREEN_HEIGHT, on_console())) {
        write_recovery_file();
        fail_display("cannot set the 320x240 16-bit video mode again");
    }
}

/* ---------- the command line ---------- */

const char *const USAGE =
    "usage: quillet [--scale N] [folder]\n"
    "       quillet --version\n"
    "  folder     where the documents and edgechar.cfg are (default: here)\n"
    "  --scale N  show each screen pixel as an NxN block on a desktop, 1 to 8\n"
    "             (default: $QUILLET_SCALE, else 2; 1 is the exact 320x240)\n";

// A whole factor from 1 to MAX_WINDOW_SCALE, or 0.
static int scale_from(const char *text)
{
    if (!text || text[0] < '1' || text[0] > '9' || text[1] != '\0')
        return 0;
    int scale = text[0] - '0';
    return scale <= MAX_WINDOW_SCALE ? scale : 0;
}

static command_line refused(command_line line, const char *what, const char *text)
{
    snprintf(line.error, sizeof line.error, "%s '%s'", what, text);
    return line;
}

command_line read_command_line(int argc, char **argv, const char *scale_variable)
{
    command_line line;
    memset(&line, 0, sizeof line);
    line.window_scale = DEFAULT_WINDOW_SCALE;
    if (scale_variable && scale_variable[0]) {
        line.window_scale = scale_from(scale_variable);
        if (!line.window_scale)
            return refused(line, "QUILLET_SCALE must be a whole number from 1 to 8, not", scale_variable);
    }
    bool options_end = false;
    for (int i = 1; i < argc; i++) {
        const char *arg = argv[i];
        if (!options_end && arg[0] == '-' && arg[1] != '\0') {
            if (strcmp(arg, "--") == 0) {
                options_end = true;
            } else if (strcmp(arg, "-h") == 0 || strcmp(arg, "--help") == 0) {
                line.show_usage = true;
            } else if (strcmp(arg, "--version") == 0) {
                line.show_version = true;
            } else if (strcmp(arg, "--scale") == 0 || strcmp(arg, "-s") == 0 ||
                       strncmp(arg, "--scale=", 8) == 0) {
                const char *value = arg[1] == '-' && arg[7] == '=' ? arg + 8 : (i + 1 < argc ? argv[++i] : "");
                line.window_scale = scale_from(value);
                if (!line.window_scale)
                    return refused(line, "the scale must be a whole number from 1 to 8, not", value);
            } else {
                return refused(line, "unknown option", arg);
            }
        } else if (!line.folder) {
            line.folder = arg;
        } else {
            return refused(line, "only one folder, but also", arg);
        }
    }
    return line;
}
