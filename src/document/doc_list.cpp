// The list of documents: every .txt file of the working folder as a [name]
// line, the most recently changed first, each with its size.
//
// It is the editor's own page, made afresh whenever it opens and never saved.
// A file copied onto the card from elsewhere is reached from here though no
// document links to it, whatever its name: the link button opens the file of
// the line at the cursor by the name the folder gives it, which no link need
// be able to spell.
#include "app/editor.h"
#include "document/document_files.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

struct listed_document {
    char name[NAME_SIZE];
    time_t changed;
    off_t size;
};

// Read once per opening of the list, then sorted; no state of the editor's.
listed_document found[MAX_LISTED_DOCUMENTS];

// No line of it begins with '[', so none is taken for a document's line.
static const char *const LIST_HEADING =
    "Documents here, newest first. The link\n"
    "button opens the one at the cursor. For\n"
    "a new one, write its name in brackets,\n"
    "like [name], in any document and press\n"
    "the link button on it. Never saved.\n"
    "\n";

/* ---------- what is listed ---------- */

bool ends_in_txt(const char *name, size_t length)
{
    return length > 4 && strcasecmp(name + length - 4, ".txt") == 0;
}

// Hidden names are the editor's own (recovery files, temporaries); a name
// with control characters could not be shown on its line.
bool is_listed(const char *name)
{
    const size_t length = strlen(name);
    if (name[0] == '.' || length >= static_cast<size_t>(NAME_SIZE) || !ends_in_txt(name, length))
        return false;
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(name); *p; p++)
        if (*p < 0x20 || *p == 0x7f)
            return false;
    return true;
}

bool newer(const listed_document &a, const listed_document &b)
{
    if (a.changed != b.changed)
        return a.changed > b.changed;
    return strcmp(a.name, b.name) < 0;
}

int32_t find_documents()
{
    int32_t count = 0;
    DIR *folder = opendir(".");
    if (!folder)
        return 0;
    fcntl(dirfd(folder), F_SETFD, FD_CLOEXEC);
    while (dirent *entry = readdir(folder)) {
        struct stat st;
        if (count == MAX_LISTED_DOCUMENTS || !is_listed(entry->d_name) || stat(entry->d_name, &st) != 0 ||
            !S_ISREG(st.st_mode))
            continue;
        listed_document &d = found[count++];
        memcpy(d.name, entry->d_name, strlen(entry->d_name) + 1);
        d.changed = st.st_mtime;
        d.size = st.st_size;
    }
    closedir(folder);
    std::sort(found, found + count, newer);
    return count;
}

// "1 byte", "312 bytes", "4.5 KB", "38 KB".
void describe_size(off_t size, char *text, size_t room)
{
    if (size == 1)
        snprintf(text, room, "1 byte");
    else if (size < 1000)
        snprintf(text, room, "%ld bytes", static_cast<long>(size));
    else if (size < 10 * 1024)
        snprintf(text, room, "%ld.%ld KB", static_cast<long>(size / 1024), static_cast<long>(size % 1024 * 10 / 1024));
    else
        snprintf(text, room, "%ld KB", static_cast<long>(size / 1024));
}

/* ---------- the lines ---------- */

// A name of up to a link's length lines its size up with the others.
static const int NAME_COLUMN = NAME_SIZE < 16 ? NAME_SIZE : 16;

int32_t list_text(int32_t count, char *text, int32_t room)
{
    int32_t used = snprintf(text, static_cast<size_t>(room), "%s", LIST_HEADING);
    for (int32_t i = 0; i < count && used < room; i++) {
        char size[32];
        describe_size(found[i].size, size, sizeof size);
        used += snprintf(text + used, static_cast<size_t>(room - used), "[%s]%*s %s\n", found[i].name,
                         std::max(0, NAME_COLUMN - static_cast<int>(strlen(found[i].name))), "", size);
    }
    return std::min(used, room - 1);
}

// The line of the cursor, from its start up to its '\n' or the text end.
void cursor_line(char *line, int32_t room)
{
    const int32_t cursor = editor_state.cursor;
    cursor_to_line_start();
    const int32_t start = editor_state.cursor;
    cursor_to_line_end();
    const int32_t end = editor_state.cursor;
    editor_state.cursor = cursor;
    // A line's bytes stand one after the other in its rows.
    const int32_t length = std::min(end - start, room - 1);
    memcpy(line, editor_state.text_grid + start, static_cast<size_t>(length));
    line[length] = '\0';
}

// The grid offset where line `n` of the text begins.
int32_t line_offset(int32_t n)
{
    const char *grid = editor_state.text_grid;
    int32_t at = 0;
    for (int32_t i = 0; i < n; i++) {
        at += static_cast<int32_t>(strcspn(grid + at, "\n"));
        if (grid[at] != '\n')
            break;
        at = (at / ROW_WIDTH + 1) * ROW_WIDTH;
    }
    return at;
}

} // namespace

static int32_t heading_lines()
{
    return static_cast<int32_t>(std::count(LIST_HEADING, LIST_HEADING + strlen(LIST_HEADING), '\n'));
}

// The list opens with the cursor on the blank line right above the newest
// document, one tap from it: a link button still held from the press that
// opened the list then finds no document under the cursor to follow.
void open_document_list()
{
    const int32_t count = find_documents();
    const int32_t size = list_text(count, file_bytes, MAX_DOC_BYTES);
    lay_out_file(file_bytes, size);
    snprintf(editor_state.doc_name, NAME_SIZE, "%s", DOCUMENT_LIST_NAME);
    forget_undo_history();
    release_document();
    editor_state.read_only = 1;
    editor_state.unsaved = 0;
    editor_state.recovery_pending = 0;
    forget_save_state();
    editor_state.document_open = 1;
    editor_state.suggestion_count = 0;
    editor_state.cursor = line_offset(heading_lines() - 1);
    view_on_cursor();
    show_window_title();
}

// Back in the list from a document: the cursor on that document's line, so
// the list shows where the writer was.
void cursor_to_listed_document(const char *file_name)
{
    const char *grid = editor_state.text_grid;
    char name[NAME_SIZE];
    for (int32_t at = line_offset(heading_lines()); grid[at] != '\0';) {
        editor_state.cursor = at;
        if (listed_document_at_cursor(name) && strcmp(name, file_name) == 0) {
            view_on_cursor();
            return;
        }
        at += static_cast<int32_t>(strcspn(grid + at, "\n"));
        if (grid[at] == '\n')
            at = (at / ROW_WIDTH + 1) * ROW_WIDTH;
    }
    editor_state.cursor = line_offset(heading_lines() - 1);
    view_on_cursor();
}

// The name between the line's '[' and its last ']': the size behind it
// holds no bracket, and the name may hold any.
bool listed_document_at_cursor(char *file_name)
{
    char line[NAME_SIZE + 64];
    cursor_line(line, sizeof line);
    char *closing = strrchr(line, ']');
    if (line[0] != '[' || closing == NULL || closing == line + 1)
        return false;
    *closing = '\0';
    const size_t length = strlen(line + 1);
    if (length >= static_cast<size_t>(NAME_SIZE))
        return false;
    memcpy(file_name, line + 1, length + 1);
    return true;
}
