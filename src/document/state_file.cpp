// Where the writer left off: the open document, its cursor and the way back,
// kept in a small file in the working folder so that the next start opens
// there.
//
// STATE_FILE (".quillet-state") can be no document's name, since a link's
// name never begins with '.'. It holds a few lines of text, the first naming
// the format's version:
//
//   quillet-state 1
//   document notes.txt 412 360     the open document, its cursor and view
//   back menu.txt 97 0             the way back, the oldest step first
//   rest 40 230 38 210 ...         what the recognizer learnt of the writer
//   corners 52 140 0 0 ...         (stroke/learning.cpp reads and writes them)
//
// A line whose key this editor does not know is skipped, so a file a later
// editor wrote still opens; a setting more is a key more, read in
// take_state_line and written in write_state_file. A file of another version,
// or one that cannot be read, is as good as none: the editor opens menu.txt.
//
// It is written whole with the atomic replace of the saves, when a document
// is left and when the editor quits, never in between: the cursor moving
// costs storage nothing.
#include "app/editor.h"
#include "document/document_files.h"
#include "stroke/learning.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

static const char *const STATE_FILE = ".quillet-state";
static const char *const STATE_HEADER = "quillet-state 1";
// The longest file: 3 lines, 16 steps of ~40 bytes, and the rest's line of
// REST_WINDOW pairs of two numbers up to 5 digits, and the corners' line of as
// many.
static const int STATE_SIZE = 2048 + REST_WINDOW * 24;

// What the file said, before it is found to still fit the folder.
struct left_off {
    back_step open;                        // the document, its cursor and view
    back_step trail[BACK_TRAIL_SIZE];
    int32_t trail_count;
    learnt_lines learnt;                   // what the recognizer learnt
};

// A name a link could have given: no folder, nothing hidden, no space or
// control character, and room in doc_name.
bool document_name(const char *text, char *name)
{
    size_t length = strlen(text);
    if (length == 0 || length >= static_cast<size_t>(NAME_SIZE) || text[0] == '.')
        return false;
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(text); *p; p++)
        if (*p == '/' || *p == '\\' || *p <= ' ' || *p == 0x7f)
            return false;
    memcpy(name, text, length + 1);
    lowercase_name(name);
    return true;
}

bool place_number(const char *text, int32_t &number)
{
    char *end = NULL;
    errno = 0;
    long value = strtol(text, &end, 10);
    if (end == text || *end != '\0' || errno != 0 || value < 0 || value > GRID_SIZE)
        return false;
    number = static_cast<int32_t>(value);
    return true;
}

// "name cursor view", as a document line and every step of the way back hold it.
bool read_step(const char *value, back_step &step)
{
    char name[64], cursor[16], view[16];
    char rest;
    if (sscanf(value, "%63s %15s %15s %c", name, cursor, view, &rest) != 3)
        return false;
    return document_name(name, step.doc_name) && place_number(cursor, step.cursor) &&
           place_number(view, step.view_top);
}

void take_state_line(const char *key, const char *value, left_off &state)
{
    if (strcmp(key, "document") == 0) {
        back_step step;
        if (read_step(value, step))
            state.open = step;
    } else if (strcmp(key, "back") == 0 && state.trail_count < BACK_TRAIL_SIZE) {
        if (read_step(value, state.trail[state.trail_count]))
            state.trail_count++;
    } else {
        read_learnt_line(key, value, state.learnt);
    }
}

// False when there is no state file to go by.
bool read_state_file(left_off &state)
{
    static char text[STATE_SIZE + 1];
    // A file that is not there, or not read, leaves nothing of an earlier one.
    memset(&state, 0, sizeof state);
    file_descriptor file(open_file(STATE_FILE, O_RDONLY | O_NONBLOCK));
    struct stat st;
    if (file.fd < 0 || fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > STATE_SIZE)
        return false;
    ssize_t got = read(file.fd, text, STATE_SIZE);
    if (got <= 0)
        return false;
    text[got] = '\0';

    bool versioned = false;
    for (char *line = text, *next; line; line = next) {
        next = strchr(line, '\n');
        if (next)
            *next++ = '\0';
        if (*line == '\0')
            continue;
        if (!versioned) {
            if (strcmp(line, STATE_HEADER) != 0)
                return false;
            versioned = true;
        } else {
            char *value = strchr(line, ' ');
            if (value)
                *value++ = '\0';
            take_state_line(line, value ? value : "", state);
        }
    }
    return state.open.doc_name[0] != '\0';
}

// Appends a line to the file's text; the text is cut short rather than overrun.
void state_line(char *text, int &used, const char *format, ...) __attribute__((format(printf, 3, 4)));
void state_line(char *text, int &used, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    int n = vsnprintf(text + used, static_cast<size_t>(STATE_SIZE - used), format, args);
    va_end(args);
    if (n > 0)
        used = used + n < STATE_SIZE ? used + n : STATE_SIZE - 1;
}

// The state a start with no file begins in: nothing to remember.
bool at_the_start()
{
    return strcmp(editor_state.doc_name, FIRST_DOCUMENT) == 0 && editor_state.cursor == 0 &&
           editor_state.view_top == 0 && editor_state.back_trail_count == 0;
}

} // namespace

/* ---------- writing it ---------- */

// A folder without a character table is one the editor only looks at: it
// leaves no file there. Nor does a start that went nowhere, and the same
// state is not written twice.
void write_state_file()
{
    if (!editor_state.char_table || !editor_state.document_open)
        return;
    static char text[STATE_SIZE];
    int used = 0;
    state_line(text, used, "%s\n", STATE_HEADER);
    state_line(text, used, "document %s %ld %ld\n", editor_state.doc_name,
               static_cast<long>(editor_state.cursor), static_cast<long>(editor_state.view_top));
    for (int i = 0; i < editor_state.back_trail_count; i++) {
        const back_step &step = editor_state.back_trail[i];
        state_line(text, used, "back %s %ld %ld\n", step.doc_name, static_cast<long>(step.cursor),
                   static_cast<long>(step.view_top));
    }
    write_learnt_lines(text, STATE_SIZE, used);

    static char old_text[STATE_SIZE + 1];
    file_descriptor old_file(open_file(STATE_FILE, O_RDONLY | O_NONBLOCK));
    ssize_t old_size = old_file.fd < 0 ? -1 : read(old_file.fd, old_text, STATE_SIZE + 1);
    if (old_size < 0 && at_the_start())
        return;
    if (old_size == used && memcmp(old_text, text, static_cast<size_t>(used)) == 0)
        return;
    // One that cannot be written costs the next start its place, nothing more.
    replace_file(STATE_FILE, text, used, NULL);
}

/* ---------- opening where the writer left off ---------- */

// The first document: the one open when the editor last left off, with its
// cursor, view and the way back, or menu.txt when there is no state or that
// document is gone (no file, and no recovered text either).
void open_first_document()
{
    static left_off state;
    bool remembered = read_state_file(state);
    take_learnt_lines(state.learnt);
    if (remembered) {
        memcpy(editor_state.doc_name, state.open.doc_name, NAME_SIZE);
        memcpy(editor_state.prev_doc_name, state.open.doc_name, NAME_SIZE);
    }
    struct stat st;
    bool file_there = stat(editor_state.doc_name, &st) == 0;
    load_document();
    if (!remembered)
        return;
    if (!file_there && !editor_state.unsaved) {
        if (strcmp(editor_state.doc_name, FIRST_DOCUMENT) != 0) {
            memcpy(editor_state.doc_name, FIRST_DOCUMENT, strlen(FIRST_DOCUMENT) + 1);
            memcpy(editor_state.prev_doc_name, FIRST_DOCUMENT, strlen(FIRST_DOCUMENT) + 1);
            load_document();
        }
        return;
    }
    memcpy(editor_state.back_trail, state.trail, sizeof state.trail);
    editor_state.back_trail_count = state.trail_count;
    // Recovered edits open where they end, which is newer than any cursor
    // the file remembers.
    if (!editor_state.unsaved && strcmp(editor_state.doc_name, state.open.doc_name) == 0)
        place_cursor(state.open.cursor, state.open.view_top);
}
