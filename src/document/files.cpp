// Document files: loading a file into the grid and saving the grid back.
//
// A document must never lose a byte. A file is loaded whole or not at all, so
// the grid never holds part of a file that a later save would cut short; and a
// save goes to a temporary file beside the document that replaces it only once
// it is safely on storage, so a failed write or a power cut mid-save leaves the
// old file as it was.
#include "app/editor.h"
#include "platform/platform.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Closes the descriptor it holds when it goes out of scope.
struct file_descriptor {
    int fd = -1;
    explicit file_descriptor(int opened) : fd(opened) {}
    ~file_descriptor()
    {
        if (fd >= 0)
            close(fd);
    }
    file_descriptor(const file_descriptor &) = delete;
    file_descriptor &operator=(const file_descriptor &) = delete;
    // Closes now, for callers that must know whether the close worked.
    int close_now()
    {
        int result = close(fd);
        fd = -1;
        return result;
    }
};

// The bytes of the file being loaded. It is read whole before the grid is
// touched, so that a file refused halfway leaves the open document intact.
char file_bytes[MAX_DOC_BYTES];

// Loading needs one row per ROW_WIDTH characters of a line plus the row that
// holds its line break, and the text must leave a zero byte inside the grid.
constexpr int32_t MAX_LOADED_ROWS = GRID_ROWS - 1;

} // namespace

/* ---------- names ---------- */

// The C locale's lower case only: bytes from 0x80 up are letters of no known
// encoding and stay as they are.
void lowercase_name(char *name)
{
    for (; *name; name++)
        if (*name >= 'A' && *name <= 'Z')
            *name = static_cast<char>(*name - 'A' + 'a');
}

/* ---------- temporaries ---------- */

// A save that was cut off by a power loss or a kill leaves its temporary
// behind. Once the process that wrote it is gone, it is only litter: the
// document itself is either the old text or the new one, whole.
static void remove_stale_temporaries()
{
    std::unique_ptr<DIR, int (*)(DIR *)> folder(opendir("."), closedir);
    if (!folder)
        return;
    char prefix[NAME_SIZE + 2];
    snprintf(prefix, sizeof prefix, ".%s.", editor_state.doc_name);
    size_t prefix_length = strlen(prefix);
    while (dirent *entry = readdir(folder.get())) {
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
        if (writer_gone)
            unlink(name);
    }
}

/* ---------- loading ---------- */

// The file is not loaded: the document that was open stays open under its own
// name. When the refused file carries that very name (the first document at
// start-up) the grid does not hold that file's text, so it must never be saved
// over it.
static void refuse_document()
{
    if (strcmp(editor_state.doc_name, editor_state.prev_doc_name) == 0)
        editor_state.save_locked = 1;
    memcpy(editor_state.doc_name, editor_state.prev_doc_name, NAME_SIZE);
}

// Another document is now open: what was said about the last one's saves no
// longer applies.
static void forget_save_state()
{
    editor_state.save_failed = 0;
    editor_state.save_locked = 0;
}

static void open_at_top()
{
    forget_save_state();
    editor_state.cursor = 0;
    editor_state.view_top = 0;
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

// Every line begins a row of its own; CR and NUL bytes are dropped. False if
// the grid took less than the whole file, which rows_needed rules out.
static bool lay_out_file(const char *bytes, int32_t size)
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

void load_document()
{
    memset(editor_state.scratch, 0, GRID_SIZE);
    lowercase_name(editor_state.doc_name);
    progress("finding %s\n", editor_state.doc_name);

    // Non-blocking, so that a FIFO in the document's place is refused rather
    // than waited on for ever.
    file_descriptor file(open(editor_state.doc_name, O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (file.fd < 0) {
        // Only a file that is not there starts a new document. One that is
        // there but cannot be read would be overwritten, unseen, by the first
        // save.
        if (errno != ENOENT) {
            refuse_document();
            return;
        }
        // The cursor and the view stay where they were: the frame loop
        // brings them back into the empty text.
        memset(editor_state.text_grid, 0, GRID_SIZE);
        forget_save_state();
        return;
    }
    progress("found %s\n", editor_state.doc_name);
    remove_stale_temporaries();

    struct stat st;
    if (fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > MAX_DOC_BYTES) {
        refuse_document();
        return;
    }
    int32_t size = static_cast<int32_t>(st.st_size);
    if (size == 0) {
        memset(editor_state.text_grid, 0, GRID_SIZE);
        open_at_top();
        return;
    }

    progress("loading %s\n", editor_state.doc_name);
    int32_t got = 0;
    if (!read_whole(file.fd, file_bytes, size, got) || rows_needed(file_bytes, got) > MAX_LOADED_ROWS) {
        refuse_document();
        return;
    }
    bool whole = lay_out_file(file_bytes, got);
    progress("loaded\n");
    open_at_top();
    // The old document is gone by now; the least harm is to show what came
    // in and never let it be saved over the file that did not fit.
    if (!whole)
        editor_state.save_locked = 1;
}

/* ---------- saving ---------- */

// The document's content as a file holds it: each row up to and including
// its '\n', never the fill behind it; a row without one is written whole.
static int32_t gather_content()
{
    memset(editor_state.scratch, 0, GRID_SIZE);
    int32_t length = text_length();
    int32_t out = 0;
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

// A name in the document's own folder that no document can have: a link's
// name never begins with '.'.
static bool create_temporary(char *name, size_t size, int &fd)
{
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 100; attempt++) {
        snprintf(name, size, ".%s.%ld.%u.tmp", editor_state.doc_name, static_cast<long>(getpid()),
                 counter++);
        fd = open(name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd >= 0;
    }
    return false;
}

static bool save_failed_because(const char *reason)
{
    editor_state.save_failed = 1;
    progress("save failed %s: %s\n", editor_state.doc_name, reason);
    return false;
}

// Writes the grid to its file; true when the file now holds the document.
bool try_save_document()
{
    if (editor_state.save_locked)
        return save_failed_because("the file was not loaded");

    // Only a regular file is replaced: a folder or a device in the document's
    // place is not ours to swap away. A file the user made read-only stays so.
    struct stat old_file;
    bool exists = stat(editor_state.doc_name, &old_file) == 0;
    if (!exists && errno != ENOENT)
        return save_failed_because(strerror(errno));
    if (exists && !S_ISREG(old_file.st_mode))
        return save_failed_because("not a regular file");
    if (exists && access(editor_state.doc_name, W_OK) != 0)
        return save_failed_because(strerror(errno));

    remove_stale_temporaries();
    int32_t size = gather_content();

    char temporary[NAME_SIZE + 40];
    int fd = -1;
    if (!create_temporary(temporary, sizeof temporary, fd))
        return save_failed_because(strerror(errno));
    file_descriptor file(fd);
    if (exists) {
        // The new file takes the old one's place, so it takes its permissions
        // and, where allowed, its owner too.
        [[maybe_unused]] int moded = fchmod(file.fd, old_file.st_mode & 07777);
        [[maybe_unused]] int owned = fchown(file.fd, old_file.st_uid, old_file.st_gid);
    }

    // The old file stays in place until the new one is whole on storage.
    bool written = write_all(file.fd, editor_state.scratch, size) && fsync(file.fd) == 0;
    int error = errno;
    if (file.close_now() != 0 && written) {
        written = false;
        error = errno;
    }
    if (!written || rename(temporary, editor_state.doc_name) != 0) {
        if (written)
            error = errno;
        unlink(temporary);
        return save_failed_because(strerror(error));
    }

    // The rename itself lives in the folder, and is only durable once the
    // folder is flushed. Some file systems cannot flush a folder (EINVAL);
    // their renames are durable as they are.
    file_descriptor folder(open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.fd < 0 || (fsync(folder.fd) != 0 && errno != EINVAL))
        return save_failed_because(strerror(errno));

    platform_run_sync(SYNC_PATH, SYNC_ARG);
    editor_state.save_failed = 0;
    return true;
}

void save_document()
{
    try_save_document();
}
