// Document files: loading a file into the grid and saving the grid back.
//
// A document must never lose a byte. A file is loaded whole or not at all, so
// the grid never holds part of a file that a later save would cut short; and a
// save goes to a temporary file beside the document that replaces it only once
// it is safely on storage, so a failed write or a power cut mid-save leaves the
// old file as it was. A save keeps every name the file has: through a symbolic
// link it writes the file the link leads to, and a file with other hard links,
// or in a folder where no temporary can be made, is rewritten in place.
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

char file_bytes[MAX_DOC_BYTES];

namespace {

// Loading needs one row per ROW_WIDTH characters of a line plus the row that
// holds its line break, and the text must leave a zero byte inside the grid.
static const int32_t MAX_LOADED_ROWS = TEXT_LIMIT / ROW_WIDTH;

// Symbolic links followed from a document's name before the save gives up.
static const int MAX_LINK_DEPTH = 40;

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

// The C locale's lower case only: bytes from 0x80 up are letters of no known
// encoding and stay as they are.
void lowercase_name(char *name)
{
    for (; *name; name++)
        if (*name >= 'A' && *name <= 'Z')
            *name = static_cast<char>(*name - 'A' + 'a');
}

// Splits a path into its folder ("." when it has none) and its last name.
static void split_path(const char *path, char *folder, size_t folder_size, const char **base)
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

// A save that was cut off by a power loss or a kill leaves its temporary
// behind. Once the process that wrote it is gone, it is only litter: the
// file itself is either the old text or the new one, whole.
static void remove_stale_temporaries(const char *folder_path, const char *base)
{
    DIR *folder = opendir(folder_path);
    if (!folder)
        return;
    // The folder's descriptor goes to no program the editor starts.
    fcntl(dirfd(folder), F_SETFD, FD_CLOEXEC);
    char prefix[PATH_MAX];
    snprintf(prefix, sizeof prefix, ".%s.", base);
    size_t prefix_length = strlen(prefix);
    while (dirent *entry = readdir(folder)) {
        const char *name = entry->d_name;
        if (strncmp(name, prefix, prefix_length) != 0)
            continue;
        long pid = 0;
        unsigned count = 0;
        int used = 0;
        // Only the exact shape create_temporary gives: ".name.pid.count.tmp".
        if (sscanf(name + prefix_length, "%ld.%u.tmp%n", &pid, &count, &used) != 2 || used == 0 ||
            name[prefix_length + static_cast<size_t>(used)] != '\0' || pid <= 0)
            continue;
        bool writer_gone = pid == static_cast<long>(getpid()) ||
                           (kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH);
        if (!writer_gone)
            continue;
        char path[PATH_MAX];
        if (snprintf(path, sizeof path, "%s/%s", folder_path, name) < static_cast<int>(sizeof path))
            unlink(path);
    }
    closedir(folder);
}

// A name beside the file that no document can have: a link's name never
// begins with '.'.
static bool create_temporary(const char *folder, const char *base, char *name, size_t size, int &fd)
{
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 100; attempt++) {
        snprintf(name, size, "%s/.%s.%ld.%u.tmp", folder, base, static_cast<long>(getpid()), counter++);
        fd = open_file(name, O_WRONLY | O_CREAT | O_EXCL, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd >= 0;
    }
    return false;
}

/* ---------- loading ---------- */

// Another document is now open: what was said about the last one's saves no
// longer applies.
static void forget_save_state()
{
    editor_state.save_failed = 0;
    editor_state.save_locked = 0;
}

// The file is not loaded: the document that was open stays open under its own
// name, and the notice says why. When the refused file carries that very name
// and the grid does not hold its text (the first document at start-up), the
// grid must never be saved over it. A link to the open document that was just
// saved is refused with the grid holding the file: nothing is locked then.
static void refuse_document(const char *reason)
{
    bool grid_holds_file = editor_state.document_open && !editor_state.unsaved;
    if (strcmp(editor_state.doc_name, editor_state.prev_doc_name) == 0 && !grid_holds_file)
        editor_state.save_locked = 1;
    memcpy(editor_state.doc_name, editor_state.prev_doc_name, NAME_SIZE);
    show_notice(reason, COLOUR_RED);
}

static int32_t rows_needed(const char *bytes, int32_t size)
{
    int32_t rows = 0, line = 0;
    for (int32_t i = 0; i < size; i++) {
        char c = bytes[i];
        if (c == '\n') {
            rows += line / ROW_WIDTH + 1;
            line = 0;
        } else if (c != '\r' && c != '\0') {
            line++;
        }
    }
    // A last line without LF is ended like every other one.
    if (size > 0 && bytes[size - 1] != '\n')
        rows += line / ROW_WIDTH + 1;
    return rows;
}

// Reads up to `size` bytes; a file that shrank since its size was taken
// gives what it still holds. False on a read error.
static bool read_whole(int fd, char *into, int32_t size, int32_t &got)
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
    if (rows_needed(into, size) > MAX_LOADED_ROWS)
        return "Too big to open";
    return NULL;
}

// Every line begins a row of its own; CR and NUL bytes are dropped. False if
// the grid took less than the whole file, which rows_needed rules out.
bool lay_out_file(const char *bytes, int32_t size)
{
    memset(editor_state.text_grid, 0, GRID_SIZE);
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
        int32_t before = editor_state.cursor;
        insert_line_break();
        if (editor_state.cursor == before)
            return false;
        at++;   // the LF, or the end of the file
    }
    editor_state.scratch[0] = '\0';
    return true;
}

// The grid now holds the document's file (or the empty text of one that is
// not there yet): it opens at the top, with its cursor cell in view, and
// any recovery file left by a power cut brings back the edits. Those open
// where the writing stopped, the view already there, rather than at the top
// of a long text the user would have to cross again.
static void open_document()
{
    forget_save_state();
    int32_t size = gather_content();
    editor_state.file_hash = content_hash(editor_state.scratch, size);
    editor_state.unsaved = 0;
    editor_state.recovery_pending = 0;
    editor_state.document_open = 1;
    const int32_t edited_to = take_recovery_file(size);
    editor_state.cursor = edited_to < 0 ? 0 : edited_to;
    const int32_t row = editor_state.cursor / ROW_WIDTH * ROW_WIDTH;
    editor_state.view_top = row < VIEW_BYTES ? 0 : row - (VISIBLE_ROWS / 2) * ROW_WIDTH;
}

static void read_document()
{
    memset(editor_state.scratch, 0, GRID_SIZE);
    lowercase_name(editor_state.doc_name);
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
        open_document();
        return;
    }
    progress("found %s\n", editor_state.doc_name);
    remove_stale_temporaries(".", editor_state.doc_name);

    int32_t size = 0;
    if (const char *refused = read_document_file(file.fd, file_bytes, size, editor_state.doc_name)) {
        refuse_document(refused);
        return;
    }
    bool whole = lay_out_file(file_bytes, size);
    if (size > 0)
        progress("loaded\n");
    open_document();
    // The old document is gone by now; the least harm is to show what came
    // in and never let it be saved over the file that did not fit.
    if (!whole)
        editor_state.save_locked = 1;
}

// Whatever came of it, the grid now shows one document (the new one, or the
// old one when the new one was refused): its words and the window's title
// are taken from it once, here, rather than watched for in every frame.
void load_document()
{
    read_document();
    gather_document_words();
    show_window_title();
}

/* ---------- saving ---------- */

int32_t gather_content()
{
    memset(editor_state.scratch, 0, GRID_SIZE);
    int32_t length = text_length();
    int32_t out = 0;
    // Each row up to and including its '\n', never the fill behind it; a row
    // without one is written whole.
    for (int32_t start = 0; start <= length; start += ROW_WIDTH) {
        int32_t end = start + ROW_WIDTH < length ? start + ROW_WIDTH : length;
        for (int32_t i = start; i < end; i++) {
            editor_state.scratch[out++] = editor_state.text_grid[i];
            if (editor_state.text_grid[i] == '\n')
                break;
        }
    }
    return out;
}

uint64_t content_hash(const char *bytes, int32_t size)
{
    uint64_t hash = 14695981039346656037ull;
    for (int32_t i = 0; i < size; i++)
        hash = (hash ^ static_cast<unsigned char>(bytes[i])) * 1099511628211ull;
    return hash;
}

static bool write_all(int fd, const char *bytes, int32_t size)
{
    int32_t done = 0;
    while (done < size) {
        ssize_t n = write(fd, bytes + done, static_cast<size_t>(size - done));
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

bool replace_file(const char *path, const char *bytes, int32_t size, const struct stat *old_file)
{
    char folder[PATH_MAX];
    const char *base = NULL;
    split_path(path, folder, sizeof folder, &base);
    remove_stale_temporaries(folder, base);

    char temporary[PATH_MAX + 40];
    int fd = -1;
    if (!create_temporary(folder, base, temporary, sizeof temporary, fd))
        return false;
    file_descriptor file(fd);
    if (old_file) {
        // The new file takes the old one's place, so it takes its permissions
        // and, where allowed, its owner too.
        __attribute__((unused)) int moded = fchmod(file.fd, old_file->st_mode & 07777);
        __attribute__((unused)) int owned = fchown(file.fd, old_file->st_uid, old_file->st_gid);
    }

    // The old file stays in place until the new one is whole on storage.
    bool written = write_all(file.fd, bytes, size) && fsync(file.fd) == 0;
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
        return false;
    }
    return flush_folder(folder);
}

// The file's own inode is rewritten: every hard link keeps seeing it, and no
// temporary is needed. Not atomic, so the recovery file is brought up to date
// first, and the space is taken before the first old byte is overwritten, so
// a full storage stops the save while the old text is still whole.
static bool rewrite_in_place(const char *path, const char *bytes, int32_t size)
{
    bring_recovery_file_up_to_date(bytes, size);
    file_descriptor file(open_file(path, O_WRONLY));
    if (file.fd < 0)
        return false;
    int reserved = posix_fallocate(file.fd, 0, size > 0 ? size : 1);
    if (reserved != 0 && reserved != EOPNOTSUPP && reserved != EINVAL) {
        errno = reserved;
        return false;
    }
    bool written = write_all(file.fd, bytes, size) && ftruncate(file.fd, size) == 0 && fsync(file.fd) == 0;
    int error = errno;
    if (file.close_now() != 0 && written)
        return false;
    errno = error;
    return written;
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

// Said once, not once a frame while save or link is held against it.
// The lasting "Save failed" takes the notice line at once: an earlier
// "Saved" left standing would say the opposite.
static bool save_failed_because(const char *reason)
{
    if (!editor_state.save_failed)
        progress("save failed %s: %s\n", editor_state.doc_name, reason);
    editor_state.save_failed = 1;
    clear_notice();
    return false;
}

// Writes the grid to its file; true when the file now holds the document.
bool try_save_document()
{
    if (editor_state.save_locked)
        return save_failed_because("the file was not loaded");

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
        return save_failed_because("not a regular file");
    if (exists && access(path, W_OK) != 0)
        return save_failed_because(strerror(errno));

    int32_t size = gather_content();
    bool saved;
    if (exists && old_file.st_nlink > 1) {
        saved = rewrite_in_place(path, editor_state.scratch, size);
    } else {
        saved = replace_file(path, editor_state.scratch, size, exists ? &old_file : NULL);
        // A writable file in a folder that takes no new file.
        if (!saved && exists && (errno == EACCES || errno == EPERM || errno == EROFS))
            saved = rewrite_in_place(path, editor_state.scratch, size);
    }
    if (!saved)
        return save_failed_because(strerror(errno));

    platform_run_sync(SYNC_PATH, SYNC_ARG);
    editor_state.save_failed = 0;
    editor_state.file_hash = content_hash(editor_state.scratch, size);
    editor_state.unsaved = 0;
    editor_state.recovery_pending = 0;
    remove_recovery_file();
    show_notice("Saved", COLOUR_BLACK);
    return true;
}

void save_document()
{
    try_save_document();
}
