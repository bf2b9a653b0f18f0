// The list of documents: every .txt file of the working folder as a [name]
// line, the most recently changed first, each with its size; the newest
// MAX_LISTED_DOCUMENTS of them in a folder that holds more.
//
// It is the editor's own page, made afresh whenever it opens and never saved.
// A file copied onto the card from elsewhere is reached from here though no
// document links to it, whatever its name: the link button opens the file of
// the line at the cursor by the name the folder gives it, which no link need
// be able to spell. Names are shown in the grid's Latin-9, decoded from the
// UTF-8 a folder nowadays holds, with a '?' for what cannot be shown (a name
// in some other encoding, a character outside the set); the line's file is
// therefore told by the line it stands on, never read back from the text.
#include "app/editor.h"
#include "document/document_files.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// No line of it begins with '[', so none is taken for a document's line.
const char *const LIST_HEADING =
    "Documents here, newest first. The link\n"
    "button opens the one at the cursor. For\n"
    "a new one, write its name in brackets,\n"
    "like [name], in any document and press\n"
    "the link button on it. Never saved.\n"
    "\n";

// The files the editor reads for itself rather than as documents: the word
// list, and the help page that scripts/help-page makes from the character
// table, reached from menu.txt's [help]. (The character table is no .txt.)
// menu.txt is the writer's own start page, and is listed. A card's folder
// may give them in capitals.
const char *const EDITOR_FILES[] = {WORD_LIST_FILE, "help.txt"};

// The narrowed list's heading: as many lines as the whole list's, so the
// cursor opens on the same line above the first document. Its first line,
// which holds the term, is list_text's format: the console's compiler
// checks only a literal one.
const char *const FOUND_HEADING_REST =
    "newest first, each with its first line\n"
    "that does. The link button opens the\n"
    "one at the cursor on that line; going\n"
    "back comes back here. Never saved.\n"
    "\n";

/* ---------- what is listed ---------- */

bool ends_in_txt(const char *name, size_t length)
{
    return length > 4 && strcasecmp(name + length - 4, ".txt") == 0;
}

// Any name the editor may open as a document (hidden names are its own:
// recovery files, temporaries), but the editor's own files.
bool is_listed(const char *name)
{
    if (!is_document_name(name) || !ends_in_txt(name, strlen(name)))
        return false;
    for (size_t i = 0; i < sizeof EDITOR_FILES / sizeof EDITOR_FILES[0]; i++)
        if (strcasecmp(name, EDITOR_FILES[i]) == 0)
            return false;
    return true;
}

bool newer(const listed_document &a, const listed_document &b)
{
    if (a.changed != b.changed)
        return a.changed > b.changed;
    return strcmp(a.name, b.name) < 0;
}

// Which of two the list keeps when it cannot keep both: the start page,
// then the newer.
bool kept_before(const listed_document &a, const listed_document &b)
{
    const bool a_first = strcmp(a.name, FIRST_DOCUMENT) == 0, b_first = strcmp(b.name, FIRST_DOCUMENT) == 0;
    if (a_first != b_first)
        return a_first;
    return newer(a, b);
}

// The documents to list, in editor_state.listed, newest first; `more` is how
// many more the folder holds. Past MAX_LISTED_DOCUMENTS, `listed` is a heap whose top
// is the one the list would drop first, so every file read is weighed
// against all the others whatever order the folder gives them in.
int32_t find_documents(int32_t &more)
{
    int32_t count = 0;
    more = 0;
    editor_state.listed_count = 0;
    DIR *folder = opendir(".");
    if (!folder)
        return 0;
    fcntl(dirfd(folder), F_SETFD, FD_CLOEXEC);
    while (dirent *entry = readdir(folder)) {
        struct stat st;
        if (!is_listed(entry->d_name) || stat(entry->d_name, &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        listed_document d;
        memcpy(d.name, entry->d_name, strlen(entry->d_name) + 1);
        d.line = -1;
        d.changed = st.st_mtime;
        d.size = st.st_size;
        if (count == MAX_LISTED_DOCUMENTS) {
            more++;
            if (!kept_before(d, editor_state.listed[0]))
                continue;
            std::pop_heap(editor_state.listed, editor_state.listed + count, kept_before);
            count--;
        }
        editor_state.listed[count++] = d;
        std::push_heap(editor_state.listed, editor_state.listed + count, kept_before);
    }
    closedir(folder);
    std::sort(editor_state.listed, editor_state.listed + count, newer);
    editor_state.listed_count = count;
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
const int NAME_COLUMN = NAME_SIZE < 16 ? NAME_SIZE : 16;

// The first line of the file that holds the sought term, up to a row of it
// and with two spaces before it, so that no line of it is a document's;
// false when the file does not hold the term (or cannot be read). The file
// is read whole into the scratch buffer, as a document being loaded is.
bool first_found_line(const char *name, char *line)
{
    struct stat st;
    const int fd = open_file(name, O_RDONLY);
    if (fd < 0)
        return false;
    int32_t size = 0;
    const bool read = fstat(fd, &st) == 0 && st.st_size <= MAX_DOC_BYTES &&
                      read_whole(fd, editor_state.scratch, static_cast<int32_t>(st.st_size), size);
    close(fd);
    if (!read)
        return false;
    // Looked for in the text its document shows, decoded as loading does.
    file_encoding encoding;
    uint32_t outside = 0;
    tell_encoding(editor_state.scratch, size, encoding, outside);
    size = decode_file_text(editor_state.scratch, size, encoding);
    const char *bytes = editor_state.scratch;
    const int32_t at = find_in_bytes(bytes, size, editor_state.find.sought);
    if (at < 0)
        return false;
    int32_t start = at;
    while (start > 0 && bytes[start - 1] != '\n')
        start--;
    int32_t n = 0;
    while (n < ROW_WIDTH - 2 && start + n < size && bytes[start + n] != '\n' && bytes[start + n] != '\r')
        n++;
    snprintf(line, ROW_WIDTH + 1, "  %.*s", static_cast<int>(n), bytes + start);
    return true;
}

// The files left out are said where they would have stood, at the end.
int32_t list_text(int32_t count, int32_t more, char *text, int32_t room)
{
    const bool narrowed = editor_state.find.narrowed != 0;
    int32_t used = narrowed ? snprintf(text, static_cast<size_t>(room), "Documents that hold \"%.*s\",\n%s",
                                       ROW_WIDTH - 23, editor_state.find.sought, FOUND_HEADING_REST)
                            : snprintf(text, static_cast<size_t>(room), "%s", LIST_HEADING);
    // No name holds a line break (is_document_name), so each entry is one
    // line, or two with its found line.
    int32_t line = static_cast<int32_t>(std::count(text, text + std::min(used, room - 1), '\n'));
    for (int32_t i = 0; i < count && used < room; i++) {
        listed_document &d = editor_state.listed[i];
        char found[ROW_WIDTH + 1];
        if (narrowed && !first_found_line(d.name, found))
            continue;
        char size[32], name[NAME_SIZE];
        describe_size(d.size, size, sizeof size);
        shown_name(d.name, name);
        used += snprintf(text + used, static_cast<size_t>(room - used), "[%s]%*s %s\n", name,
                         std::max(0, NAME_COLUMN - static_cast<int>(strlen(name))), "", size);
        d.line = line++;
        if (narrowed && used < room) {
            used += snprintf(text + used, static_cast<size_t>(room - used), "%s\n", found);
            line++;
        }
    }
    if (more > 0 && used < room)
        used += snprintf(text + used, static_cast<size_t>(room - used), "%ld older %s not listed.\n",
                         static_cast<long>(more), more == 1 ? "file is" : "files are");
    return std::min(used, room - 1);
}

// Where the line after the one that holds grid offset `at` begins; -1 when
// that line is the text's last.
int32_t next_line(int32_t at)
{
    const char *grid = editor_state.text_grid;
    at += static_cast<int32_t>(strcspn(grid + at, "\n"));
    return grid[at] == '\n' ? (at / ROW_WIDTH + 1) * ROW_WIDTH : -1;
}

// The line of the text that holds grid offset `at`.
int32_t line_of(int32_t at)
{
    int32_t line = 0;
    for (int32_t start = next_line(0); start >= 0 && start <= at; start = next_line(start))
        line++;
    return line;
}

// The grid offset where line `n` of the text begins.
int32_t line_offset(int32_t n)
{
    int32_t at = 0;
    for (int32_t i = 0; i < n && next_line(at) >= 0; i++)
        at = next_line(at);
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
    int32_t more = 0;
    const int32_t count = find_documents(more);
    const int32_t size = list_text(count, more, editor_state.file_bytes, MAX_DOC_BYTES);
    lay_out_file(editor_state.file_bytes, size);
    snprintf(editor_state.doc_name, NAME_SIZE, "%s", DOCUMENT_LIST_NAME);
    forget_undo_history();
    release_document();
    drop_mark();
    editor_state.read_only = 1;
    change_save_status(SAVE_OPENED, content_hash(editor_state.file_bytes, size));
    editor_state.recovery.pending = 0;
    editor_state.document_open = 1;
    editor_state.words.suggestion_count = 0;
    editor_state.cursor = line_offset(heading_lines() - 1);
    view_on_cursor();
    show_window_title();
}

// Back in the list from a document: the cursor on that document's line, so
// the list shows where the writer was.
void cursor_to_listed_document(const char *file_name)
{
    int32_t line = heading_lines() - 1;
    for (int32_t i = 0; i < editor_state.listed_count; i++)
        if (editor_state.listed[i].line >= 0 && strcmp(editor_state.listed[i].name, file_name) == 0)
            line = editor_state.listed[i].line;
    editor_state.cursor = line_offset(line);
    view_on_cursor();
}

bool listed_document_at_cursor(char *file_name)
{
    if (!editor_state.read_only)
        return false;
    const int32_t line = line_of(editor_state.cursor);
    for (int32_t i = 0; i < editor_state.listed_count; i++)
        if (editor_state.listed[i].line == line) {
            memcpy(file_name, editor_state.listed[i].name, NAME_SIZE);
            return true;
        }
    return false;
}

void shown_name(const char *name, char *shown)
{
    const int32_t length = utf8_to_shown(name, static_cast<int32_t>(strnlen(name, NAME_SIZE - 1)), shown, false);
    shown[length] = '\0';
}
