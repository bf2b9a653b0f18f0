// Where the writer left off: the open document, its cursor and the way back,
// kept in a small file in the working folder so that the next start opens
// there.
//
// STATE_FILE (".quillet-state") can be no document's name, since none begins
// with '.' (is_document_name). It holds a few lines of text, the first naming
// the format's version:
//
//   quillet-state 1
//   document My%20notes.txt 412 360  the open document, its cursor and view,
//                                  the name as the folder spells it, a space
//                                  and a '%' as %20 and %25
//   back menu.txt 97 0             the way back, the oldest step first
//   rest 40 230 38 210 ...         what the recognizer learnt of the writer
//   corners 52 140 0 0 ...         (stroke/learning.cpp reads and writes
//   keys 300 1400 ...              these lines)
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

#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

const char *const STATE_FILE = ".quillet-state";
const char *const STATE_HEADER = "quillet-state 1";

// What the file said, before it is found to still fit the folder.
struct left_off {
    back_step open;                        // the document, its cursor and view
    back_step trail[BACK_TRAIL_SIZE];
    int32_t trail_count;
    learnt_lines learnt;                   // what the recognizer learnt
};

// A name goes into the file as the folder spells it, case and all, with
// each space, '%' and control byte as %XX, so that it stays one word of
// its line. A '%' not followed by two hexadecimal digits is itself, as in
// the names of files written before names were so escaped.
void write_name(const char *name, char *text)
{
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(name); *p; p++)
        text += *p <= ' ' || *p == '%' || *p == 0x7f ? sprintf(text, "%%%02X", *p) : sprintf(text, "%c", *p);
}

// The name a word of the file spells, when it is one the editor may open
// (is_document_name: the list's own name is one too). Earlier editors wrote
// the list's name in lower case, which no file of the folder can have: no
// link makes a name without an extension, and the list shows only .txt.
bool read_name(const char *word, size_t length, char *name)
{
    size_t out = 0, i = 0;
    for (; i < length && out + 1 < static_cast<size_t>(NAME_SIZE); i++, out++) {
        if (word[i] == '%' && i + 2 < length && isxdigit(static_cast<unsigned char>(word[i + 1])) &&
            isxdigit(static_cast<unsigned char>(word[i + 2]))) {
            const char hex[3] = {word[i + 1], word[i + 2], '\0'};
            name[out] = static_cast<char>(strtol(hex, NULL, 16));
            i += 2;
        } else {
            name[out] = word[i];
        }
        if (name[out] == '\0')
            return false;
    }
    name[out] = '\0';
    if (strcasecmp(name, DOCUMENT_LIST_NAME) == 0)
        memcpy(name, DOCUMENT_LIST_NAME, strlen(DOCUMENT_LIST_NAME) + 1);
    return i == length && is_document_name(name);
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
    const char *words[3];
    size_t lengths[3];
    const char *at = value;
    for (int i = 0; i < 3; i++) {
        words[i] = at;
        lengths[i] = strcspn(at, " ");
        if (lengths[i] == 0 || (i < 2 && at[lengths[i]] != ' ') || (i == 2 && at[lengths[i]] != '\0'))
            return false;
        at += lengths[i] + (i < 2);
    }
    char cursor[16], view[16];
    if (lengths[1] >= sizeof cursor || lengths[2] >= sizeof view)
        return false;
    snprintf(cursor, sizeof cursor, "%.*s", static_cast<int>(lengths[1]), words[1]);
    snprintf(view, sizeof view, "%.*s", static_cast<int>(lengths[2]), words[2]);
    return read_name(words[0], lengths[0], step.doc_name) && place_number(cursor, step.cursor) &&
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
    char *text = editor_state.state_text;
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
    if (!editor_state.char_table_read || !editor_state.document_open)
        return;
    char *text = editor_state.state_text;
    int used = 0;
    state_line(text, used, "%s\n", STATE_HEADER);
    char name[3 * NAME_SIZE];
    write_name(editor_state.doc_name, name);
    state_line(text, used, "document %s %ld %ld\n", name, static_cast<long>(editor_state.cursor),
               static_cast<long>(editor_state.view_top));
    for (int i = 0; i < editor_state.back_trail_count; i++) {
        const back_step &step = editor_state.back_trail[i];
        write_name(step.doc_name, name);
        state_line(text, used, "back %s %ld %ld\n", name, static_cast<long>(step.cursor),
                   static_cast<long>(step.view_top));
    }
    write_learnt_lines(text, STATE_SIZE, used);

    char *old_text = editor_state.old_state_text;
    file_descriptor old_file(open_file(STATE_FILE, O_RDONLY | O_NONBLOCK));
    ssize_t old_size = old_file.fd < 0 ? -1 : read(old_file.fd, old_text, STATE_SIZE + 1);
    if (old_size < 0 && at_the_start())
        return;
    if (old_size == used && memcmp(old_text, text, static_cast<size_t>(used)) == 0)
        return;
    // One that cannot be written costs the next start its place, nothing more.
    replace_file(STATE_FILE, NULL, text, used, NULL, PRIVATE_FILE_MODE);
}

/* ---------- opening where the writer left off ---------- */

// What the state names is no document now: something other than a file
// (a folder, a device) has its name.
static bool taken_by_other_than_a_file(const char *name)
{
    struct stat st;
    return strcmp(name, DOCUMENT_LIST_NAME) != 0 && stat(name, &st) == 0 && !S_ISREG(st.st_mode);
}

// The first document: the one open when the editor last left off, with its
// cursor, view and the way back, or menu.txt when there is no state or that
// document is gone (no file, and no recovered text either) or is no
// document any more.
void open_first_document()
{
    left_off state;
    bool remembered = read_state_file(state) && !taken_by_other_than_a_file(state.open.doc_name);
    take_learnt_lines(state.learnt);
    if (remembered) {
        memcpy(editor_state.doc_name, state.open.doc_name, NAME_SIZE);
        memcpy(editor_state.prev_doc_name, state.open.doc_name, NAME_SIZE);
    }
    struct stat st;
    bool file_there =
        stat(editor_state.doc_name, &st) == 0 || strcmp(editor_state.doc_name, DOCUMENT_LIST_NAME) == 0;
    load_document();
    if (!remembered)
        return;
    if (!file_there && !editor_state.save.unsaved) {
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
    if (!editor_state.save.unsaved && strcmp(editor_state.doc_name, state.open.doc_name) == 0)
        place_cursor(state.open.cursor, state.open.view_top);
}
