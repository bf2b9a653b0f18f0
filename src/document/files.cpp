// Document files: loading a file into the grid and saving the grid back.
//
// A document must never lose a byte. A file is loaded whole or not at all, so
// the grid never holds part of a file that a later save would cut short; a
// file the grid cannot hold byte for byte (a NUL, a lone CR, mixed line ends)
// is shown but locked, never saved over. A document without edits is never
// written, and a save never replaces a file that changed since the editor
// read it, unless the user presses save again to say so. A save goes to a
// temporary file beside the document that replaces it only once it is safely
// on storage, so a failed write or a power cut mid-save leaves the old file
// as it was. A save keeps every name the file has: through a symbolic link it
// writes the file the link leads to, and a file with other hard links, or in
// a folder where no temporary can be made or that has no room for a second
// copy, is rewritten in place, with the recovery copy on storage first.
#include "app/editor.h"
#include "document/document_files.h"
#include "platform/platform.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Loading needs one row per ROW_WIDTH characters of a line plus the row that
// holds its line break, and the text must leave a zero byte inside the grid.
const int32_t MAX_LOADED_ROWS = TEXT_LIMIT / ROW_WIDTH;

// Symbolic links followed from a document's name before the save gives up.
const int MAX_LINK_DEPTH = 40;

} // namespace

/* ---------- opening ---------- */

// No descriptor of the editor's may reach the launcher or the sync program.
// The console's kernel has no O_CLOEXEC (it would ignore the flag without a
// word), so the flag is set on its own, right after the open.
int open_file(const char *path, int flags, int mode)
{
    int fd = open(path, flags, mode);
    if (fd >= 0)
        fcntl(fd, F_SETFD, FD_CLOEXEC);
    return fd;
}

/* ---------- names ---------- */

// A name as the grid holds it, in Latin-9: É becomes é as E becomes e.
void lowercase_name(char *name)
{
    for (; *name; name++)
        *name = lower_case(*name);
}

// One rule for every way a name reaches the editor (a link, a line of the
// list, the state file): a file of the working folder, in its own case as
// the folder gives it. Nothing hidden, since those names are the editor's
// own (temporaries, recovery copies, the state file); no folder, nothing a
// line of text cannot show, and room in doc_name. Links ask more of the
// names they make (name_allowed), since those go onto a FAT card.
bool is_document_name(const char *name)
{
    size_t length = strlen(name);
    if (length == 0 || length >= static_cast<size_t>(NAME_SIZE) || name[0] == '.')
        return false;
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(name); *p; p++)
        if (*p == '/' || *p < 0x20 || *p == 0x7f)
            return false;
    return true;
}

void name_stem(const char *name, size_t suffix, char *stem)
{
    const size_t length = strlen(name);
    if (1 + length + suffix <= FILE_NAME_MAX) {
        memcpy(stem, name, length + 1);
        return;
    }
    // '~' and 16 hexadecimal digits. A cut inside a character of several
    // bytes would leave a name a card mounted for UTF-8 refuses.
    size_t keep = FILE_NAME_MAX - 1 - suffix - 17;
    while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xc0) == 0x80)
        keep--;
    snprintf(stem, NAME_SIZE, "%.*s~%016llx", static_cast<int>(keep), name,
             static_cast<unsigned long long>(content_hash(name, static_cast<int32_t>(length))));
}

void split_path(const char *path, char *folder, size_t folder_size, const char **base)
{
    const char *slash = strrchr(path, '/');
    if (!slash) {
        snprintf(folder, folder_size, ".");
        *base = path;
        return;
    }
    int length = slash == path ? 1 : static_cast<int>(slash - path);
    snprintf(folder, folder_size, "%.*s", length, path);
    *base = slash + 1;
}

/* ---------- temporaries ---------- */

bool temporary_of(const char *name, const char *base, long &pid, uint64_t &hash)
{
    char stem[NAME_SIZE];
    name_stem(base, TEMPORARY_SUFFIX, stem);
    size_t base_length = strlen(stem);
    if (name[0] != '.' || strncmp(name + 1, stem, base_length) != 0 || name[1 + base_length] != '.')
        return false;
    const char *rest = name + base_length + 2;
    unsigned count = 0;
    unsigned long long read_hash = 0;
    int used = 0;
    if (sscanf(rest, "%ld.%u.%16llx.tmp%n", &pid, &count, &read_hash, &used) != 3 || used == 0 ||
        rest[used] != '\0' || pid <= 0)
        return false;
    hash = read_hash;
    return true;
}

// The process that wrote a temporary is gone (or is this one): its file is
// no write in progress.
static bool writer_gone(long pid)
{
    return pid == static_cast<long>(getpid()) || (kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH);
}

void for_each_leftover(const char *folder_path, const char *base, leftover_visit visit, void *context,
                       bool claimed)
{
    DIR *folder = opendir(folder_path);
    if (!folder)
        return;
    // The folder's descriptor goes to no program the editor starts.
    fcntl(dirfd(folder), F_SETFD, FD_CLOEXEC);
    while (dirent *entry = readdir(folder)) {
        long pid = 0;
        uint64_t hash = 0;
        if (!temporary_of(entry->d_name, base, pid, hash) || !(claimed || writer_gone(pid)))
            continue;
        char path[PATH_MAX];
        if (snprintf(path, sizeof path, "%s/%s", folder_path, entry->d_name) < static_cast<int>(sizeof path))
            visit(path, hash, context);
    }
    closedir(folder);
}

static void remove_leftover(const char *path, uint64_t, void *)
{
    unlink(path);
}

// A save that was cut off by a power loss or a kill leaves its temporary
// behind. Once the process that wrote it is gone, it is only litter: the
// file itself is either the old text or the new one, whole. (Opening a
// document looks at them first, and offers one written whole as recovery.)
void remove_stale_temporaries(const char *folder_path, const char *base)
{
    for_each_leftover(folder_path, base, remove_leftover, NULL, false);
}

// A name beside the file that no document can have: none begins with '.'
// (is_document_name). The hash in it tells, after a kill, whether it was
// written whole.
static bool create_temporary(const char *folder, const char *base, uint64_t hash, char *name, size_t size,
                             int mode, int &fd)
{
    char stem[NAME_SIZE];
    name_stem(base, TEMPORARY_SUFFIX, stem);
    for (int attempt = 0; attempt < 100; attempt++) {
        int made = snprintf(name, size, "%s/.%s.%ld.%u.%016llx.tmp", folder, stem, static_cast<long>(getpid()),
                            editor_state.temporaries_made++, static_cast<unsigned long long>(hash));
        if (made < 0 || static_cast<size_t>(made) >= size) {
            errno = ENAMETOOLONG;
            return false;
        }
        fd = open_file(name, O_WRONLY | O_CREAT | O_EXCL, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd >= 0;
    }
    return false;
}

/* ---------- loading ---------- */

// The view as a document opens: on its cursor, a few rows above it.
void view_on_cursor()
{
    const int32_t row = editor_state.cursor / ROW_WIDTH * ROW_WIDTH;
    editor_state.view_top = row < VIEW_BYTES ? 0 : row - (VISIBLE_ROWS / 2) * ROW_WIDTH;
}

/* ---------- the save status ---------- */

// The one place the save status changes. Each state ends only by what
// settles it: a file that may be torn by a save that rewrites it, a refusal
// over another program's change by a save (the second press) or another
// document, a failed save by one that works or by the text going back to
// what the file still holds. Edits undone therefore end the edits, never a
// torn file, whose text is still to be written, nor a conflict, whose file
// still holds another program's text.
void change_save_status(save_event event, uint64_t file_hash)
{
    save_status &s = editor_state.save;
    switch (event) {
    case SAVE_OPENED:
    case SAVE_WRITTEN:
        // What was said of the last document's saves, or of this one's
        // before the save, no longer applies.
        s.unsaved = s.torn = s.conflict = s.failed = 0;
        if (event == SAVE_OPENED)
            s.locked = 0;
        s.file_hash = file_hash;
        break;
    case SAVE_EDITED:
        s.unsaved = 1;
        break;
    case SAVE_BACK_TO_FILE:
        s.unsaved = s.torn;
        if (!s.torn)
            s.failed = 0;
        break;
    case SAVE_FAILED:
        s.failed = 1;
        break;
    case SAVE_REFUSED:
        s.conflict = 1;
        s.conflict_frame = editor_state.frame_count;
        break;
    case SAVE_TORN:
        s.torn = 1;
        s.unsaved = 1;
        break;
    case SAVE_LOCKED:
        s.locked = 1;
        break;
    case SAVE_OVER_CHANGE:
        s.conflict = 1;
        s.conflict_frame = editor_state.frame_count - CONFLICT_FRAMES - 1;
        break;
    }
}

// The file is not loaded: the document that was open stays open under its own
// name, and the notice says why. When the refused file carries that very name
// and the grid does not hold its text (the first document at start-up), the
// grid must never be saved over it. A link to the open document that was just
// saved is refused with the grid holding the file: nothing is locked then.
static void refuse_document(const char *reason)
{
    bool grid_holds_file = editor_state.document_open && !editor_state.save.unsaved;
    if (strcmp(editor_state.doc_name, editor_state.prev_doc_name) == 0 && !grid_holds_file)
        change_save_status(SAVE_LOCKED);
    memcpy(editor_state.doc_name, editor_state.prev_doc_name, NAME_SIZE);
    show_notice(reason, COLOUR_RED);
}

static int32_t name_is_link()
{
    struct stat st;
    return lstat(editor_state.doc_name, &st) == 0 && S_ISLNK(st.st_mode);
}

// In UTF-8 a character's bytes after its first (0x80-0xBF) take no cell of
// their own, and neither does a byte order mark.
static int32_t rows_needed(const char *bytes, int32_t size, bool utf8)
{
    int32_t rows = 0, line = 0;
    const int32_t start = utf8 && has_byte_order_mark(bytes, size) ? UTF8_BOM_SIZE : 0;
    for (int32_t i = start; i < size; i++) {
        char c = bytes[i];
        if (c == '\n') {
            rows += line / ROW_WIDTH + 1;
            line = 0;
        } else if (c != '\r' && c != '\0' && !(utf8 && (static_cast<unsigned char>(c) & 0xC0) == 0x80)) {
            line++;
        }
    }
    // A last line without LF is ended like every other one.
    if (size > 0 && bytes[size - 1] != '\n')
        rows += line / ROW_WIDTH + 1;
    return rows;
}

// A file that shrank since its size was taken gives what it still holds.
bool read_whole(int fd, char *into, int32_t size, int32_t &got)
{
    got = 0;
    while (got < size) {
        ssize_t n = read(fd, into + got, static_cast<size_t>(size - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        got += static_cast<int32_t>(n);
    }
    return true;
}

const char *read_document_file(int fd, char *into, int32_t &size, const char *loading)
{
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return "Not a plain file";
    if (st.st_size > MAX_DOC_BYTES)
        return "Too big to open";
    if (loading && st.st_size > 0)
        progress("loading %s\n", loading);
    if (!read_whole(fd, into, static_cast<int32_t>(st.st_size), size))
        return "Cannot read file";
    return NULL;
}

bool fits_grid(const char *bytes, int32_t size, bool utf8)
{
    return rows_needed(bytes, size, utf8) <= MAX_LOADED_ROWS;
}

/* ---------- encodings ---------- */

// Bytes from 0x80 that are no UTF-8 are an older 8-bit file's (Latin-1,
// Latin-9, Windows-1252): each is one of the grid's characters as it is,
// and is written back as it was. A file with none is UTF-8 as much as
// anything, and a character typed into it makes it UTF-8.
void tell_encoding(const char *bytes, int32_t size, file_encoding &encoding, uint32_t &outside)
{
    encoding.eight_bit = 0;
    encoding.byte_order_mark = has_byte_order_mark(bytes, size);
    outside = 0;
    if (!has_high_bytes(bytes, size))
        return;
    const int32_t skip = encoding.byte_order_mark ? UTF8_BOM_SIZE : 0;
    if (utf8_to_latin9(bytes + skip, size - skip, NULL, outside) == -1) {
        encoding.eight_bit = 1;
        encoding.byte_order_mark = 0;
        outside = 0;
    }
}

int32_t decode_file_text(char *bytes, int32_t size, const file_encoding &encoding)
{
    if (encoding.eight_bit)
        return size;
    const int32_t skip = encoding.byte_order_mark ? UTF8_BOM_SIZE : 0;
    uint32_t outside = 0;
    // Turned in place only when every character has its byte: a turn that
    // meets one outside the set has spoilt the bytes up to it.
    if (utf8_to_latin9(bytes + skip, size - skip, NULL, outside) >= 0)
        return utf8_to_latin9(bytes + skip, size - skip, bytes, outside);
    // Shown, never saved: each character outside the set as a '?'.
    return utf8_to_shown(bytes + skip, size - skip, bytes, true);
}

// The bytes a character takes in the document's file, line end included.
int32_t file_bytes_of(char c)
{
    const file_encoding &encoding = editor_state.encoding;
    return (encoding.eight_bit ? 1 : utf8_size(c)) + (c == '\n' && encoding.crlf ? 1 : 0);
}

// Why UTF-8 holding a character outside the set is locked, short enough
// for the notice line. A combining accent is text in its decomposed form.
static void outside_reason(uint32_t code_point, char *reason, size_t size)
{
    if (code_point >= 0x300 && code_point <= 0x36F)
        snprintf(reason, size, "Decomposed U+%04X", static_cast<unsigned>(code_point));
    else if (code_point <= 0xFFFF)
        snprintf(reason, size, "U+%04X not Latin-9", static_cast<unsigned>(code_point));
    else if (code_point <= 0xFFFFF)
        snprintf(reason, size, "U+%X not Latin9", static_cast<unsigned>(code_point));
    else
        snprintf(reason, size, "U+%X no Latin9", static_cast<unsigned>(code_point));
}

const char *line_end_fault(const char *bytes, int32_t size, int32_t &crlf)
{
    int32_t lf = 0, crlf_ends = 0;
    for (int32_t i = 0; i < size; i++) {
        if (bytes[i] == '\0')
            return "NUL byte in file";
        if (bytes[i] == '\r' && (i + 1 == size || bytes[i + 1] != '\n'))
            return "Lone CR in file";
        if (bytes[i] == '\n') {
            lf++;
            if (i > 0 && bytes[i - 1] == '\r')
                crlf_ends++;
        }
    }
    if (crlf_ends != 0 && crlf_ends != lf)
        return "Mixed line ends";
    crlf = lf > 0 && crlf_ends == lf;
    return NULL;
}

void note_file_identity(file_identity &seen, const struct stat &st, const char *bytes, int32_t size)
{
    seen.present = 1;
    seen.device = static_cast<uint64_t>(st.st_dev);
    seen.inode = static_cast<uint64_t>(st.st_ino);
    seen.size = static_cast<int64_t>(st.st_size);
    seen.mtime_s = static_cast<int64_t>(st.st_mtime);
    seen.ctime_s = static_cast<int64_t>(st.st_ctime);
    seen.hash = content_hash(bytes, size);
}

// Every line begins a row of its own; CR and NUL bytes are dropped. A last
// line without LF stays without one, so it is saved as it was. False if the
// grid took less than the whole file, which rows_needed rules out.
bool lay_out_file(const char *bytes, int32_t size)
{
    memset(editor_state.text_grid, 0, GRID_SIZE);
    editor_state.read_only = 0;   // a file's text from here on, not the list's
    editor_state.cursor = 0;
    int32_t at = 0;
    while (at < size) {
        int32_t length = 0;
        while (at < size && bytes[at] != '\n') {
            if (bytes[at] != '\r' && bytes[at] != '\0')
                editor_state.scratch[length++] = bytes[at];
            at++;
        }
        editor_state.scratch[length] = '\0';
        if (!insert_text(editor_state.cursor, editor_state.scratch))
            return false;
        editor_state.cursor += length;
        if (at == size)
            break;
        int32_t before = editor_state.cursor;
        insert_line_break();
        if (editor_state.cursor == before)
            return false;
        at++;   // the LF
    }
    editor_state.scratch[0] = '\0';
    return true;
}

// The grid now holds the document's file (or the empty text of one that is
// not there yet): it opens at the top, with its cursor cell in view, and
// any recovery file left by a power cut brings back the edits. Those open
// where the writing stopped, the view already there, rather than at the top
// of a long text the user would have to cross again. A file the grid cannot
// hold exactly is locked, unless a recovery copy of the editor's own brings
// back a text to save over it (an in-place rewrite cut off leaves such a
// file behind).
// `file_hash` is the hash of the file's bytes as they are: a recovery copy
// equal to the grid's view of a file with NUL bytes in it is no text that
// file holds.
// A file that holds a character outside the set (`recovery_mends` false)
// stays locked whatever a recovery copy brings: its text is not all in the
// grid, and a save would lose the characters the grid has none for.
static void open_document(const char *lock_reason, bool recovery_mends, uint64_t file_hash)
{
    claim_document();
    int32_t size = gather_content();
    change_save_status(SAVE_OPENED, file_hash);
    editor_state.recovery.pending = 0;
    editor_state.document_open = 1;
    editor_state.read_only = 0;
    forget_undo_history();
    drop_mark();
    // Another editor's recovery copy is its own: not taken, not touched.
    const int32_t edited_to = editor_state.other_writer ? -1 : take_recovery_file(size < 0 ? 0 : size);
    editor_state.cursor = edited_to < 0 ? 0 : edited_to;
    view_on_cursor();
    // A recovery copy over a file that holds what no save of the editor's
    // writes (the zeros an in-place rewrite cut off reserved): the copy is
    // the whole text, and the file is to be taken as torn until a save.
    const bool mended = recovery_mends && edited_to >= 0;
    if (lock_reason && mended)
        change_save_status(SAVE_TORN);
    if (lock_reason && !mended) {
        change_save_status(SAVE_LOCKED);
        progress("locked %s: %s\n", editor_state.doc_name, lock_reason);
        show_notice(lock_reason, COLOUR_RED);
    }
}

static void read_document()
{
    memset(editor_state.scratch, 0, GRID_SIZE);
    progress("finding %s\n", editor_state.doc_name);

    // Non-blocking, so that a FIFO in the document's place is refused rather
    // than waited on for ever.
    file_descriptor file(open_file(editor_state.doc_name, O_RDONLY | O_NONBLOCK));
    if (file.fd < 0) {
        // Only a file that is not there starts a new document. One that is
        // there but cannot be read would be overwritten, unseen, by the first
        // save.
        if (errno != ENOENT) {
            refuse_document("Cannot read file");
            return;
        }
        memset(editor_state.text_grid, 0, GRID_SIZE);
        memset(&editor_state.file_seen, 0, sizeof editor_state.file_seen);
        editor_state.name_was_link = name_is_link();
        memset(&editor_state.encoding, 0, sizeof editor_state.encoding);
        open_document(NULL, true, content_hash("", 0));
        return;
    }
    progress("found %s\n", editor_state.doc_name);

    int32_t size = 0;
    if (const char *refused = read_document_file(file.fd, editor_state.file_bytes, size, editor_state.doc_name)) {
        refuse_document(refused);
        return;
    }
    struct stat st;
    if (fstat(file.fd, &st) != 0) {
        refuse_document("Cannot read file");
        return;
    }
    // What the file is, told from its bytes before they are turned into
    // the grid's characters in place.
    char *bytes = editor_state.file_bytes;
    file_encoding encoding = file_encoding();
    uint32_t outside = 0;
    const char *fault = line_end_fault(bytes, size, encoding.crlf);
    tell_encoding(bytes, size, encoding, outside);
    file_identity seen;
    note_file_identity(seen, st, bytes, size);
    const int32_t length = decode_file_text(bytes, size, encoding);
    if (!fits_grid(bytes, length, false)) {
        refuse_document("Too big to open");
        return;
    }
    editor_state.file_seen = seen;
    editor_state.name_was_link = name_is_link();
    editor_state.encoding = encoding;
    bool whole = lay_out_file(bytes, length);
    if (size > 0)
        progress("loaded\n");
    char reason[32];   // what the notice line shows of it, NOTICE_CHARS at most
    if (outside)
        outside_reason(outside, reason, sizeof reason);
    // The old document is gone by now; the least harm is to show what came
    // in and never let it be saved over the file that did not fit.
    if (!whole)
        open_document("Too big to open", true, seen.hash);
    else if (fault || !outside)
        open_document(fault, true, seen.hash);
    else
        open_document(reason, false, seen.hash);
}

// Whatever came of it, the grid now shows one document (the new one, or the
// old one when the new one was refused): its words and the window's title
// are taken from it once, here, rather than watched for in every frame.
void load_document()
{
    if (strcmp(editor_state.doc_name, DOCUMENT_LIST_NAME) == 0) {
        open_document_list();
        return;
    }
    read_document();
    gather_document_words();
    show_window_title();
}

/* ---------- saving ---------- */

int32_t gather_content()
{
    // Only the `out` bytes gathered are ever read: the rest of scratch,
    // three times the grid for UTF-8, is not cleared on every save and
    // recovery write.
    char *into = editor_state.scratch;
    const file_encoding &encoding = editor_state.encoding;
    int32_t length = text_length();
    int32_t out = 0;
    if (!encoding.eight_bit && encoding.byte_order_mark) {
        memcpy(into, UTF8_BOM, UTF8_BOM_SIZE);
        out = UTF8_BOM_SIZE;
    }
    // Each row up to and including its '\n', never the fill behind it; a row
    // without one is written whole. A file of CR LF lines gets its CRs back,
    // a UTF-8 file its characters' bytes.
    for (int32_t start = 0; start <= length; start += ROW_WIDTH) {
        int32_t end = start + ROW_WIDTH < length ? start + ROW_WIDTH : length;
        for (int32_t i = start; i < end; i++) {
            const char c = editor_state.text_grid[i];
            // No character takes more than four bytes with its CR.
            if (out + 4 > MAX_DOC_BYTES && out + file_bytes_of(c) > MAX_DOC_BYTES)
                return -1;
            if (c == '\n' && encoding.crlf)
                into[out++] = '\r';
            if (encoding.eight_bit || static_cast<unsigned char>(c) < 0x80)
                into[out++] = c;
            else
                out += latin9_to_utf8(&c, 1, into + out, MAX_DOC_BYTES - out);
            if (c == '\n')
                break;
        }
    }
    return out;
}

uint64_t content_hash(const char *bytes, int32_t size)
{
    return content_hash_on(14695981039346656037ull, bytes, size);
}

uint64_t content_hash_on(uint64_t hash, const char *bytes, int32_t size)
{
    for (int32_t i = 0; i < size; i++)
        hash = (hash ^ static_cast<unsigned char>(bytes[i])) * 1099511628211ull;
    return hash;
}

// All of the bytes, where the file's offset stands, or from `at` without
// moving it.
static bool write_all(int fd, const char *bytes, int32_t size, off_t at = -1)
{
    int32_t done = 0;
    while (done < size) {
        const size_t left = static_cast<size_t>(size - done);
        ssize_t n = at < 0 ? write(fd, bytes + done, left) : pwrite(fd, bytes + done, left, at + done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0)
            errno = EIO;   // a write that takes nothing and says nothing
        if (n <= 0)
            return false;
        done += static_cast<int32_t>(n);
    }
    return true;
}

// The rename itself lives in the folder, and is only durable once the folder
// is flushed. Some file systems cannot flush a folder (EINVAL); their renames
// are durable as they are.
static bool flush_folder(const char *path)
{
    file_descriptor folder(open_file(path, O_RDONLY | O_DIRECTORY));
    return folder.fd >= 0 && (fsync(folder.fd) == 0 || errno == EINVAL);
}

replace_result replace_file(const char *path, const char *head, const char *bytes, int32_t size,
                            const struct stat *old_file, int new_mode)
{
    const int32_t head_size = head ? static_cast<int32_t>(strlen(head)) : 0;
    char folder[PATH_MAX];
    const char *base = NULL;
    split_path(path, folder, sizeof folder, &base);
    remove_stale_temporaries(folder, base);

    char temporary[PATH_MAX + NAME_SIZE + TEMPORARY_SUFFIX + 2];
    int fd = -1;
    const int mode = old_file ? PRIVATE_FILE_MODE : new_mode;
    const uint64_t hash = content_hash_on(content_hash(head, head_size), bytes, size);
    if (!create_temporary(folder, base, hash, temporary, sizeof temporary, mode, fd))
        return REPLACE_FAILED;
    file_descriptor file(fd);
    if (old_file) {
        // The new file takes the old one's place, so it takes its owner,
        // where allowed, and then its permissions: the group that may read
        // it is the old file's before the bits let any group read.
        __attribute__((unused)) int owned = fchown(file.fd, old_file->st_uid, old_file->st_gid);
        __attribute__((unused)) int moded = fchmod(file.fd, old_file->st_mode & 07777);
    }

    // The old file stays in place until the new one is whole on storage.
    bool written = write_all(file.fd, head, head_size) && write_all(file.fd, bytes, size) && fsync(file.fd) == 0;
    int error = errno;
    if (file.close_now() != 0 && written) {
        written = false;
        error = errno;
    }
    if (!written || rename(temporary, path) != 0) {
        if (written)
            error = errno;
        unlink(temporary);
        errno = error;
        return REPLACE_FAILED;
    }
    return flush_folder(folder) ? REPLACE_DONE : REPLACE_NOT_FLUSHED;
}

static bool write_at_start(int fd, const char *bytes, int32_t size, off_t length)
{
    return lseek(fd, 0, SEEK_SET) == 0 && write_all(fd, bytes, size) &&
           (size >= length || ftruncate(fd, size) == 0) && fsync(fd) == 0;
}

// Zeros written from the old end up to the new length, in blocks, and the
// length checked after: a full storage fails here and not in the middle of
// the text. posix_fallocate would do it in one call, but the console's C
// library may be a glibc 2.3.5, whose emulation of it loops forever on some
// lengths and leaves the file short on others.
static bool reserve_past_end(int fd, int32_t old_size, int32_t size)
{
    static const char zeros[4096] = {0};
    for (int32_t at = old_size; at < size; at += static_cast<int32_t>(sizeof zeros)) {
        int32_t block = size - at < static_cast<int32_t>(sizeof zeros) ? size - at : static_cast<int32_t>(sizeof zeros);
        if (!write_all(fd, zeros, block, at))
            return false;
    }
    struct stat st;
    if (fstat(fd, &st) != 0)
        return false;
    if (st.st_size != size) {
        errno = EIO;
        return false;
    }
    return true;
}

// A failed rewrite changed the file itself: what it holds now is noted as
// the editor's own doing, so that the save that repairs it is not refused as
// if another program had changed it.
static void note_file_as_left(int fd)
{
    struct stat st;
    int32_t size = 0;
    if (fstat(fd, &st) == 0 && st.st_size <= MAX_DOC_BYTES && lseek(fd, 0, SEEK_SET) == 0 &&
        read_whole(fd, editor_state.file_bytes, static_cast<int32_t>(st.st_size), size))
        note_file_identity(editor_state.file_seen, st, editor_state.file_bytes, size);
}

// The file's own inode is rewritten: every hard link keeps seeing it, and no
// temporary is needed. It is not atomic, so the recovery copy of the new
// text is on storage before the first byte is written, and stays until a
// save succeeds. Space is reserved only past the old length, where its zeros
// overwrite nothing, and before any old byte is overwritten, so a full
// storage stops the save while the old text is still whole. A write that
// fails halfway puts the old text back; when even that fails, the file may
// be torn, and the recovery copy is kept whatever the user does.
static bool rewrite_file_in_place(const char *path, const char *bytes, int32_t size)
{
    file_descriptor file(open_file(path, O_RDWR));
    struct stat st;
    if (file.fd < 0 || fstat(file.fd, &st) != 0)
        return false;
    int32_t old_size = 0;
    if (st.st_size > MAX_DOC_BYTES) {
        errno = EFBIG;
        return false;
    }
    if (!read_whole(file.fd, editor_state.file_bytes, static_cast<int32_t>(st.st_size), old_size))
        return false;
    if (size > old_size && !reserve_past_end(file.fd, old_size, size)) {
        int error = errno;
        __attribute__((unused)) int back = ftruncate(file.fd, old_size);
        note_file_as_left(file.fd);
        errno = error;
        return false;
    }
    const off_t length = size > old_size ? size : old_size;
    if (!write_at_start(file.fd, bytes, size, length)) {
        int error = errno;
        if (!write_at_start(file.fd, editor_state.file_bytes, old_size, length))
            change_save_status(SAVE_TORN);
        note_file_as_left(file.fd);
        errno = error;
        return false;
    }
    return file.close_now() == 0;
}

// Until the rewrite is done the file may be torn, and the recovery copy on
// storage says so before the first byte is written: a restart after a kill
// in the middle knows it. A rewrite that fails but leaves the file whole
// (untouched, or the old text put back) has the copy say so again.
static bool rewrite_in_place(const char *path, const char *bytes, int32_t size)
{
    if (!keep_recovery_copy(bytes, size, true)) {
        errno = EIO;
        return false;
    }
    const bool rewritten = rewrite_file_in_place(path, bytes, size);
    if (!rewritten && !editor_state.save.torn) {
        const int error = errno;
        keep_recovery_copy(bytes, size, false);
        errno = error;
    }
    return rewritten;
}

// The file a save writes: the document's own name, or the file that name's
// symbolic links lead to, so that the links stay links. A link that leads
// nowhere yet names the file the first save creates.
static bool resolve_links(const char *name, char *path, size_t size)
{
    snprintf(path, size, "%s", name);
    for (int depth = 0; depth < MAX_LINK_DEPTH; depth++) {
        struct stat st;
        if (lstat(path, &st) != 0 || !S_ISLNK(st.st_mode))
            return true;
        char target[PATH_MAX];
        ssize_t n = readlink(path, target, sizeof target - 1);
        if (n < 0)
            return false;
        target[n] = '\0';
        char folder[PATH_MAX];
        const char *base = NULL;
        split_path(path, folder, sizeof folder, &base);
        char next[PATH_MAX];
        int made = target[0] == '/' || strcmp(folder, ".") == 0
                       ? snprintf(next, sizeof next, "%s", target)
                       : snprintf(next, sizeof next, "%s/%s", folder, target);
        if (made < 0 || static_cast<size_t>(made) >= size) {
            errno = ENAMETOOLONG;
            return false;
        }
        memcpy(path, next, static_cast<size_t>(made) + 1);
    }
    errno = ELOOP;
    return false;
}

// Said once, not once a frame while link is held against it. The lasting
// "Save failed" takes the notice line at once: an earlier "Saved" left
// standing would say the opposite.
// The edits are then kept in the recovery copy at once, not a delay later.
static bool save_failed_because(const char *reason)
{
    if (!editor_state.save.failed)
        progress("save failed %s: %s\n", editor_state.doc_name, reason);
    change_save_status(SAVE_FAILED);
    clear_notice();
    write_recovery_file();
    return false;
}

// A save refused for what now stands in the file's place: said on the
// notice line, then the lasting state stands.
static bool refused_because(const char *reason, const char *notice)
{
    save_failed_because(reason);
    show_notice(notice, COLOUR_RED);
    return false;
}

// Whether the file at `path` (its status `now`, or null where there is none)
// is still what the editor last read or wrote. Its times cannot tell: FAT
// keeps them to two seconds, and through fusefat they do not move on a
// write at all, so another program's change of the same size in place would
// pass. A file of the same size is read, and its bytes decide.
static bool unchanged_on_disk(const char *path, const struct stat *now)
{
    const file_identity &seen = editor_state.file_seen;
    if (!now || !seen.present)
        return !now && !seen.present;
    const bool same = seen.device == static_cast<uint64_t>(now->st_dev) &&
                      seen.inode == static_cast<uint64_t>(now->st_ino) && seen.size == now->st_size &&
                      seen.mtime_s == now->st_mtime && seen.ctime_s == now->st_ctime;
    if (seen.size != now->st_size || now->st_size > MAX_DOC_BYTES)
        return false;
    // A file the user may write but not read has only its status to go by.
    file_descriptor file(open_file(path, O_RDONLY | O_NONBLOCK));
    int32_t size = 0;
    if (file.fd < 0 || !read_whole(file.fd, editor_state.file_bytes, static_cast<int32_t>(now->st_size), size))
        return same;
    return content_hash(editor_state.file_bytes, size) == seen.hash;
}

// The text in the grid is on the file now: what the file is gets noted for
// the next save, and its recovery copies go.
static void saved(const char *path, int32_t size, bool flushed)
{
    platform_run_sync(SYNC_PATH, SYNC_ARG);
    struct stat st;
    if (stat(path, &st) == 0)
        note_file_identity(editor_state.file_seen, st, editor_state.scratch, size);
    editor_state.name_was_link = name_is_link();
    change_save_status(SAVE_WRITTEN, content_hash(editor_state.scratch, size));
    editor_state.recovery.pending = 0;
    // The rename is done, so the file holds the new text; only its place in
    // the folder may not be on storage yet. Until it is, the recovery copy
    // may be the only text on storage newer than the old file: it stays
    // (the next start finds it equal to the file and removes it).
    if (flushed) {
        remove_recovery_file();
        show_notice("Saved", COLOUR_BLACK);
    } else {
        show_notice("Saved, not flushed", COLOUR_RED);
    }
}

// Nothing to write: the file holds the grid's text, and no other program's
// change stands against it (a press then is about that change, edits or not).
static bool nothing_to_save()
{
    return !editor_state.save.unsaved && !editor_state.save.conflict;
}

// Writes the grid to its file; true when the file now holds the document. A
// document without edits is not written at all: its file holds it already.
static bool save_to_file(bool over_changes)
{
    if (nothing_to_save())
        return true;
    if (editor_state.save.locked)
        return save_failed_because("the file was not loaded");
    // The second press writes over another program's change, but only to
    // the file that was loaded: a name that has become a link since would
    // lead the text wherever the link points.
    if (over_changes && name_is_link() && !editor_state.name_was_link)
        return refused_because("the name is now a symbolic link", "Not written: link");

    char path[PATH_MAX];
    if (!resolve_links(editor_state.doc_name, path, sizeof path))
        return save_failed_because(strerror(errno));

    // Only a regular file is replaced: a folder or a device in the document's
    // place is not ours to swap away. A file the user made read-only stays so.
    struct stat old_file;
    bool exists = stat(path, &old_file) == 0;
    if (!exists && errno != ENOENT)
        return save_failed_because(strerror(errno));
    if (exists && !S_ISREG(old_file.st_mode))
        return refused_because("not a regular file", "Not a plain file");
    if (exists && access(path, W_OK) != 0)
        return save_failed_because(strerror(errno));

    int32_t size = gather_content();
    if (size < 0)
        return save_failed_because("too large for a file");

    // Another program (or another editor) changed the file since it was
    // read: its text is not replaced unseen. The editor's own is kept in the
    // recovery copy, and a second press says to write it all the same.
    if (!over_changes && !unchanged_on_disk(path, exists ? &old_file : NULL)) {
        if (!editor_state.save.conflict)
            progress("not saved %s: changed on disk\n", editor_state.doc_name);
        change_save_status(SAVE_REFUSED);
        bring_recovery_file_up_to_date(editor_state.scratch, size);
        clear_notice();
        return false;
    }

    replace_result result = REPLACE_FAILED;
    if (exists && old_file.st_nlink > 1) {
        result = rewrite_in_place(path, editor_state.scratch, size) ? REPLACE_DONE : REPLACE_FAILED;
    } else {
        result = replace_file(path, NULL, editor_state.scratch, size, exists ? &old_file : NULL, NEW_DOCUMENT_MODE);
        // A writable file in a folder that takes no new file, or with no room
        // for a second copy, or whose names are shorter than the temporary's:
        // safe in place, with the recovery copy there.
        int error = errno;
        if (result == REPLACE_FAILED && exists &&
            (error == EACCES || error == EPERM || error == EROFS || error == ENOSPC || error == EDQUOT ||
             error == ENAMETOOLONG))
            result = rewrite_in_place(path, editor_state.scratch, size) ? REPLACE_DONE : REPLACE_FAILED;
    }
    if (result == REPLACE_FAILED)
        return save_failed_because(strerror(errno));
    saved(path, size, result == REPLACE_DONE);
    return true;
}

bool try_save_document()
{
    return save_to_file(false);
}

// The save button. A press within two seconds of a save refused because the
// file changed on disk writes over that change, as the user then means to.
void save_document()
{
    if (editor_state.other_writer) {
        show_notice("In another editor", COLOUR_RED);
        return;
    }
    if (nothing_to_save()) {
        show_notice("No edits to save", COLOUR_BLACK);
        return;
    }
    bool insist = editor_state.save.conflict &&
                  editor_state.frame_count - editor_state.save.conflict_frame <= CONFLICT_FRAMES;
    save_to_file(insist);
}
