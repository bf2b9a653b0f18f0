// call_log: an LD_PRELOAD library that writes down, one line per call, the
// file-system calls that change what a power cut could leave on storage, so
// that crash_explorer can replay them. Loaded into any program:
//
//   QUILLET_CALL_LOG=calls.log LD_PRELOAD=libcall_log.so program ...
//
// Every line is the call's name, its result and what the explorer needs to
// replay it: paths made absolute (the folder resolved, the last name kept as
// given, as the kernel does for rename and unlink) and written in hex, the
// inode an fd stands for, and the bytes a write wrote. A call that failed is
// written down too, with result -1, and replays as nothing.
//
// QUILLET_CALL_REFUSE=<folder> makes that folder take no new file and lose
// none: creating, renaming, linking or removing a name in it fails with
// EACCES, and access() asked for write permission on it says EACCES too, as
// for anyone but root in a folder without write permission. Tests run as
// root, whom chmod refuses nothing, and chattr does not work on every file
// system.
//
// Faults of the run, to show what the explorer catches or how the editor
// takes a failure:
// - QUILLET_CALL_FSYNC_FAILS=K: the K-th fsync or fdatasync of the run (from
//   1) is not made and fails with EIO, as a disk that cannot write says.
// - QUILLET_CALL_FSYNC_HIDDEN=K: the same, but the caller is told it worked:
//   a program that does not look at what fsync says.
// - QUILLET_CALL_UNFLUSHED=<folder>: an fsync of that folder is not made, and
//   not written down, but said to work: a program that forgets to flush it.
//
// quillet_call_log_report(kind, bytes, size), found by a program with
// dlsym, writes a line "report KIND HEX" among the calls: what the program
// told its user at that moment (the driver: "Saved" with the text saved).
//
// What it does not see: calls glibc makes inside itself (stdio's writes,
// opendir's open), writev and mmap. The explorer checks that the log explains
// every file the program left, so a missed call shows as an error rather than
// as a crash state that never was.
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

int log_fd = -2;         // -2: not opened yet, -1: no log wanted
bool inside = false;     // a call made while writing a record is not recorded

template <typename F> F real(const char *name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

// The raw system call, so the log's own writes never come back through here.
void put(const char *bytes, size_t size)
{
    while (size > 0) {
        long n = syscall(SYS_write, log_fd, bytes, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        bytes += n;
        size -= static_cast<size_t>(n);
    }
}

bool logging()
{
    if (log_fd == -2) {
        const char *name = getenv("QUILLET_CALL_LOG");
        log_fd = -1;
        if (name && *name)
            log_fd = static_cast<int>(syscall(SYS_open, name, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644));
    }
    return log_fd >= 0 && !inside;
}

// One record, built whole and written with one call so that it is never
// split by another record.
struct record {
    char *text = nullptr;
    size_t size = 0, room = 0;
    explicit record(const char *call) { add("%s", call); }
    ~record()
    {
        add("\n");
        put(text, size);
        free(text);
    }
    void grow(size_t more)
    {
        if (size + more + 1 <= room)
            return;
        room = (size + more + 1) * 2;
        text = static_cast<char *>(realloc(text, room));
    }
    void add(const char *format, ...) __attribute__((format(printf, 2, 3)))
    {
        va_list args;
        va_start(args, format);
        char line[256];
        int n = vsnprintf(line, sizeof line, format, args);
        va_end(args);
        grow(static_cast<size_t>(n));
        memcpy(text + size, line, static_cast<size_t>(n));
        size += static_cast<size_t>(n);
    }
    void hex(const void *bytes, size_t count)
    {
        static const char digits[] = "0123456789abcdef";
        grow(2 * count + 2);
        text[size++] = ' ';
        if (count == 0)
            text[size++] = '-';   // an empty field is still a field
        const unsigned char *b = static_cast<const unsigned char *>(bytes);
        for (size_t i = 0; i < count; i++) {
            text[size++] = digits[b[i] >> 4];
            text[size++] = digits[b[i] & 15];
        }
    }
    void path(const char *p) { hex(p, strlen(p)); }
};

// Where an fd leads, as /proc says; empty when it does not say.
void fd_path(int fd, char *out, size_t size)
{
    char link[64];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    ssize_t n = readlink(link, out, size - 1);
    out[n > 0 ? n : 0] = '\0';
}

// `path` made absolute against `dirfd` (AT_FDCWD: the working folder), its
// folder resolved through symbolic links and its last name kept as given.
void absolute(int dirfd, const char *path, char *out, size_t size)
{
    char joined[PATH_MAX * 2];
    if (path[0] == '/') {
        snprintf(joined, sizeof joined, "%s", path);
    } else {
        char base[PATH_MAX] = "";
        if (dirfd == AT_FDCWD) {
            if (!getcwd(base, sizeof base))
                base[0] = '\0';
        } else {
            fd_path(dirfd, base, sizeof base);
        }
        snprintf(joined, sizeof joined, "%s/%s", base, path);
    }
    // Trailing slashes name the same entry.
    size_t length = strlen(joined);
    while (length > 1 && joined[length - 1] == '/')
        joined[--length] = '\0';
    char *slash = strrchr(joined, '/');
    const char *name = slash + 1;
    char folder[PATH_MAX];
    if (slash == joined) {
        snprintf(folder, sizeof folder, "/");
    } else {
        *slash = '\0';
        if (!realpath(joined, folder))
            snprintf(folder, sizeof folder, "%s", joined);
    }
    if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0 || name[0] == '\0') {
        char whole[PATH_MAX * 2];
        snprintf(whole, sizeof whole, "%s/%s", folder, name);
        if (!realpath(whole, out))
            snprintf(out, size, "%s", whole);
        return;
    }
    snprintf(out, size, "%s%s%s", folder, strcmp(folder, "/") == 0 ? "" : "/", name);
}

bool exists(const char *abs)
{
    struct stat st;
    return lstat(abs, &st) == 0;
}

// The inode an fd stands for, and whether it is a folder: what a write or an
// fsync acts on, whatever name it was opened by.
void add_inode(record &r, int fd)
{
    struct stat st;
    if (fstat(fd, &st) != 0) {
        r.add(" 0 0 0");
        return;
    }
    r.add(" %llu %llu %d", static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino),
          S_ISDIR(st.st_mode) ? 1 : S_ISREG(st.st_mode) ? 0 : 2);
}

bool refused_folder(const char *abs)
{
    const char *refuse = getenv("QUILLET_CALL_REFUSE");
    if (!refuse || !*refuse)
        return false;
    char folder[PATH_MAX];
    if (!realpath(refuse, folder))
        return false;
    const char *slash = strrchr(abs, '/');
    size_t length = static_cast<size_t>(slash - abs);
    return length == strlen(folder) && strncmp(abs, folder, length) == 0;
}

// An fd's place before a write: where the bytes land, or -1 for what is no
// regular file (a terminal, a pipe), whose writes are not recorded.
long long write_offset(int fd)
{
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    int flags = fcntl(fd, F_GETFL);
    if (flags >= 0 && (flags & O_APPEND))
        return static_cast<long long>(st.st_size);
    return static_cast<long long>(lseek(fd, 0, SEEK_CUR));
}

struct saved_errno {
    int value = errno;
    ~saved_errno() { errno = value; }
};

/* ---------- opening ---------- */

int opened(int dirfd, const char *path, int flags, mode_t mode,
           int (*open_it)(int, const char *, int, mode_t))
{
    if (!logging())
        return open_it(dirfd, path, flags, mode);
    inside = true;
    char abs[PATH_MAX * 2];
    absolute(dirfd, path, abs, sizeof abs);
    bool was_there = exists(abs);
    int fd;
    if ((flags & O_CREAT) && !was_there && refused_folder(abs)) {
        fd = -1;
        errno = EACCES;
    } else {
        inside = false;
        fd = open_it(dirfd, path, flags, mode);
        inside = true;
    }
    {
        saved_errno keep;
        // Only what can change storage: a file created or cut to nothing.
        // Opens that only read or write are seen by their writes.
        bool created = fd >= 0 && !was_there;
        if (flags & (O_CREAT | O_TRUNC)) {
            record r("open");
            r.add(" %d %d %d", fd >= 0 ? 0 : -1, created ? 1 : 0, (flags & O_TRUNC) && fd >= 0 ? 1 : 0);
            if (fd >= 0)
                add_inode(r, fd);
            else
                r.add(" 0 0 0");
            r.path(abs);
        }
    }
    inside = false;
    return fd;
}

int open_at(int dirfd, const char *path, int flags, mode_t mode)
{
    static auto next = real<int (*)(int, const char *, int, ...)>("openat");
    return next(dirfd, path, flags, mode);
}

int open_at64(int dirfd, const char *path, int flags, mode_t mode)
{
    static auto next = real<int (*)(int, const char *, int, ...)>("openat64");
    return next(dirfd, path, flags, mode);
}

mode_t mode_argument(int flags, va_list args)
{
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? static_cast<mode_t>(va_arg(args, int)) : 0;
}

/* ---------- names ---------- */

// A call on names: refused in the refused folder, recorded with its paths.
template <typename Call>
int on_names(const char *call, int dir1, const char *path1, int dir2, const char *path2, bool creates, Call do_it)
{
    if (!logging())
        return do_it();
    inside = true;
    char abs1[PATH_MAX * 2] = "", abs2[PATH_MAX * 2] = "";
    absolute(dir1, path1, abs1, sizeof abs1);
    if (path2)
        absolute(dir2, path2, abs2, sizeof abs2);
    // A name in a folder that refuses changes, where the call would otherwise
    // get as far as the folder's permission.
    bool refuse;
    if (path2)   // a rename or a link: a name made in one folder, maybe taken from another
        refuse = refused_folder(abs1) || refused_folder(abs2);
    else if (creates)
        refuse = refused_folder(abs1) && !exists(abs1);
    else
        refuse = refused_folder(abs1) && exists(abs1);
    int result;
    if (refuse) {
        result = -1;
        errno = EACCES;
    } else {
        inside = false;
        result = do_it();
        inside = true;
    }
    {
        saved_errno keep;
        record r(call);
        r.add(" %d", result == 0 ? 0 : -1);
        r.path(abs1);
        if (path2)
            r.path(abs2);
    }
    inside = false;
    return result;
}

/* ---------- data ---------- */

ssize_t wrote(int fd, const void *bytes, long long offset, ssize_t result)
{
    if (offset < 0 || fd == log_fd)
        return result;
    saved_errno keep;
    inside = true;
    {
        record r("write");
        add_inode(r, fd);
        r.add(" %lld %lld", offset, static_cast<long long>(result));
        r.hex(bytes, result > 0 ? static_cast<size_t>(result) : 0);
    }
    inside = false;
    return result;
}

int on_fd(const char *call, int fd, int result, long long a = 0, long long b = 0)
{
    saved_errno keep;
    inside = true;
    {
        record r(call);
        r.add(" %d", result == 0 ? 0 : -1);
        add_inode(r, fd);
        char where[PATH_MAX] = "";
        fd_path(fd, where, sizeof where);
        r.add(" %lld %lld", a, b);
        r.path(where);
    }
    inside = false;
    return result;
}

} // namespace

extern "C" {

int open(const char *path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    mode_t mode = mode_argument(flags, args);
    va_end(args);
    return opened(AT_FDCWD, path, flags, mode, open_at);
}

int open64(const char *path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    mode_t mode = mode_argument(flags, args);
    va_end(args);
    return opened(AT_FDCWD, path, flags, mode, open_at64);
}

int __open_2(const char *path, int flags)
{
    return opened(AT_FDCWD, path, flags, 0, open_at);
}

int __open64_2(const char *path, int flags)
{
    return opened(AT_FDCWD, path, flags, 0, open_at64);
}

int openat(int dirfd, const char *path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    mode_t mode = mode_argument(flags, args);
    va_end(args);
    return opened(dirfd, path, flags, mode, open_at);
}

int openat64(int dirfd, const char *path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    mode_t mode = mode_argument(flags, args);
    va_end(args);
    return opened(dirfd, path, flags, mode, open_at64);
}

int __openat_2(int dirfd, const char *path, int flags)
{
    return opened(dirfd, path, flags, 0, open_at);
}

int creat(const char *path, mode_t mode)
{
    return opened(AT_FDCWD, path, O_WRONLY | O_CREAT | O_TRUNC, mode, open_at);
}

int creat64(const char *path, mode_t mode)
{
    return opened(AT_FDCWD, path, O_WRONLY | O_CREAT | O_TRUNC, mode, open_at64);
}

ssize_t write(int fd, const void *bytes, size_t count)
{
    static auto next = real<ssize_t (*)(int, const void *, size_t)>("write");
    if (!logging())
        return next(fd, bytes, count);
    long long offset = write_offset(fd);
    return wrote(fd, bytes, offset, next(fd, bytes, count));
}

ssize_t pwrite(int fd, const void *bytes, size_t count, off_t at)
{
    static auto next = real<ssize_t (*)(int, const void *, size_t, off_t)>("pwrite");
    if (!logging())
        return next(fd, bytes, count, at);
    long long offset = write_offset(fd) < 0 ? -1 : static_cast<long long>(at);
    return wrote(fd, bytes, offset, next(fd, bytes, count, at));
}

ssize_t pwrite64(int fd, const void *bytes, size_t count, off64_t at)
{
    static auto next = real<ssize_t (*)(int, const void *, size_t, off64_t)>("pwrite64");
    if (!logging())
        return next(fd, bytes, count, at);
    long long offset = write_offset(fd) < 0 ? -1 : static_cast<long long>(at);
    return wrote(fd, bytes, offset, next(fd, bytes, count, at));
}

// The fsync the run asks to go wrong: -1 when none, else whether the caller
// is told it failed.
int fsync_fault(int fd, bool &told)
{
    static int count = 0;
    count++;
    const char *fails = getenv("QUILLET_CALL_FSYNC_FAILS");
    const char *hidden = getenv("QUILLET_CALL_FSYNC_HIDDEN");
    if (fails && atoi(fails) == count) {
        told = true;
        return 1;
    }
    if (hidden && atoi(hidden) == count) {
        told = false;
        return 1;
    }
    const char *unflushed = getenv("QUILLET_CALL_UNFLUSHED");
    char where[PATH_MAX] = "", folder[PATH_MAX];
    fd_path(fd, where, sizeof where);
    struct stat st;
    if (unflushed && *unflushed && fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && realpath(unflushed, folder) &&
        strcmp(where, folder) == 0)
        return 0;
    return -1;
}

int flushed(int fd, int (*next)(int))
{
    if (!logging())
        return next(fd);
    bool told = false;
    switch (fsync_fault(fd, told)) {
    case 0:   // forgotten: nothing made, nothing written down
        return 0;
    case 1:
        on_fd("fsync", fd, -1);
        if (!told)
            return 0;
        errno = EIO;
        return -1;
    }
    return on_fd("fsync", fd, next(fd));
}

int fsync(int fd)
{
    static auto next = real<int (*)(int)>("fsync");
    return flushed(fd, next);
}

int fdatasync(int fd)
{
    static auto next = real<int (*)(int)>("fdatasync");
    return flushed(fd, next);
}

// What the program told its user, among the calls that led to it.
void quillet_call_log_report(const char *kind, const char *bytes, size_t size)
{
    if (!logging())
        return;
    saved_errno keep;
    inside = true;
    {
        record r("report");
        r.add(" %s", kind);
        r.hex(bytes, size);
    }
    inside = false;
}

int syncfs(int fd)
{
    static auto next = real<int (*)(int)>("syncfs");
    int result = next(fd);
    return logging() ? on_fd("sync", fd, result) : result;
}

void sync()
{
    static auto next = real<void (*)()>("sync");
    next();
    if (logging())
        on_fd("sync", -1, 0);
}

int ftruncate(int fd, off_t length)
{
    static auto next = real<int (*)(int, off_t)>("ftruncate");
    int result = next(fd, length);
    return logging() ? on_fd("truncate", fd, result, length) : result;
}

int ftruncate64(int fd, off64_t length)
{
    static auto next = real<int (*)(int, off64_t)>("ftruncate64");
    int result = next(fd, length);
    return logging() ? on_fd("truncate", fd, result, length) : result;
}

int truncate(const char *path, off_t length)
{
    static auto next = real<int (*)(const char *, off_t)>("truncate");
    if (!logging())
        return next(path, length);
    // The path's inode, as an fd would give it.
    int fd = open_at(AT_FDCWD, path, O_RDONLY | O_NONBLOCK, 0);
    int result = next(path, length);
    if (fd >= 0) {
        on_fd("truncate", fd, result, length);
        close(fd);
    }
    return result;
}

// posix_fallocate returns its error rather than setting errno.
int posix_fallocate(int fd, off_t offset, off_t length)
{
    static auto next = real<int (*)(int, off_t, off_t)>("posix_fallocate");
    int result = next(fd, offset, length);
    return logging() ? (on_fd("fallocate", fd, result, offset, length), result) : result;
}

int posix_fallocate64(int fd, off64_t offset, off64_t length)
{
    static auto next = real<int (*)(int, off64_t, off64_t)>("posix_fallocate64");
    int result = next(fd, offset, length);
    return logging() ? (on_fd("fallocate", fd, result, offset, length), result) : result;
}

// Only the plain reservation, which extends the file; any other mode
// (punching holes, keeping the size) is recorded as a failure the explorer
// refuses to replay.
static int logged_fallocate(int fd, int mode, off64_t offset, off64_t length, int result)
{
    if (!logging())
        return result;
    if (mode != 0 && result == 0)
        return on_fd("fallocate-mode", fd, result, mode, 0);
    return on_fd("fallocate", fd, result, offset, length);
}

int fallocate(int fd, int mode, off_t offset, off_t length)
{
    static auto next = real<int (*)(int, int, off_t, off_t)>("fallocate");
    return logged_fallocate(fd, mode, offset, length, next(fd, mode, offset, length));
}

int fallocate64(int fd, int mode, off64_t offset, off64_t length)
{
    static auto next = real<int (*)(int, int, off64_t, off64_t)>("fallocate64");
    return logged_fallocate(fd, mode, offset, length, next(fd, mode, offset, length));
}

int close(int fd)
{
    static auto next = real<int (*)(int)>("close");
    // The log's own fd stays open under a program that closes every fd.
    if (fd >= 0 && fd == log_fd)
        return 0;
    if (!logging())
        return next(fd);
    struct stat st;
    bool file = fstat(fd, &st) == 0 && (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode));
    if (!file)
        return next(fd);
    // Recorded before the fd is gone, so its inode can still be named.
    saved_errno keep;
    on_fd("close", fd, 0);
    keep.value = errno;
    int result = next(fd);
    keep.value = errno;
    return result;
}

int fchmod(int fd, mode_t mode)
{
    static auto next = real<int (*)(int, mode_t)>("fchmod");
    int result = next(fd, mode);
    return logging() ? on_fd("fchmod", fd, result, mode) : result;
}

int fchown(int fd, uid_t owner, gid_t group)
{
    static auto next = real<int (*)(int, uid_t, gid_t)>("fchown");
    int result = next(fd, owner, group);
    return logging() ? on_fd("fchown", fd, result, owner, group) : result;
}

int rename(const char *from, const char *to)
{
    static auto next = real<int (*)(const char *, const char *)>("rename");
    return on_names("rename", AT_FDCWD, from, AT_FDCWD, to, true, [&] { return next(from, to); });
}

int renameat(int from_dir, const char *from, int to_dir, const char *to)
{
    static auto next = real<int (*)(int, const char *, int, const char *)>("renameat");
    return on_names("rename", from_dir, from, to_dir, to, true, [&] { return next(from_dir, from, to_dir, to); });
}

int renameat2(int from_dir, const char *from, int to_dir, const char *to, unsigned flags)
{
    static auto next = real<int (*)(int, const char *, int, const char *, unsigned)>("renameat2");
    // An exchange is no rename: recorded under a name the explorer refuses.
    return on_names(flags & 2 /* RENAME_EXCHANGE */ ? "exchange" : "rename", from_dir, from, to_dir, to, true,
                    [&] { return next(from_dir, from, to_dir, to, flags); });
}

int link(const char *from, const char *to)
{
    static auto next = real<int (*)(const char *, const char *)>("link");
    return on_names("link", AT_FDCWD, from, AT_FDCWD, to, true, [&] { return next(from, to); });
}

int linkat(int from_dir, const char *from, int to_dir, const char *to, int flags)
{
    static auto next = real<int (*)(int, const char *, int, const char *, int)>("linkat");
    return on_names("link", from_dir, from, to_dir, to, true,
                    [&] { return next(from_dir, from, to_dir, to, flags); });
}

int symlink(const char *target, const char *path)
{
    static auto next = real<int (*)(const char *, const char *)>("symlink");
    if (!logging())
        return next(target, path);
    // The target is text, not a path to resolve: it goes first, as given.
    return on_names("symlink", AT_FDCWD, path, AT_FDCWD, nullptr, true, [&] {
        int result = next(target, path);
        if (result == 0) {
            saved_errno keep;
            record r("symlink-target");
            r.path(target);
        }
        return result;
    });
}

int unlink(const char *path)
{
    static auto next = real<int (*)(const char *)>("unlink");
    return on_names("unlink", AT_FDCWD, path, AT_FDCWD, nullptr, false, [&] { return next(path); });
}

int unlinkat(int dirfd, const char *path, int flags)
{
    static auto next = real<int (*)(int, const char *, int)>("unlinkat");
    return on_names(flags & AT_REMOVEDIR ? "rmdir" : "unlink", dirfd, path, AT_FDCWD, nullptr, false,
                    [&] { return next(dirfd, path, flags); });
}

int remove(const char *path)
{
    static auto next = real<int (*)(const char *)>("remove");
    struct stat st;
    bool folder = lstat(path, &st) == 0 && S_ISDIR(st.st_mode);
    return on_names(folder ? "rmdir" : "unlink", AT_FDCWD, path, AT_FDCWD, nullptr, false,
                    [&] { return next(path); });
}

int rmdir(const char *path)
{
    static auto next = real<int (*)(const char *)>("rmdir");
    return on_names("rmdir", AT_FDCWD, path, AT_FDCWD, nullptr, false, [&] { return next(path); });
}

int mkdir(const char *path, mode_t mode)
{
    static auto next = real<int (*)(const char *, mode_t)>("mkdir");
    return on_names("mkdir", AT_FDCWD, path, AT_FDCWD, nullptr, true, [&] { return next(path, mode); });
}

int mkdirat(int dirfd, const char *path, mode_t mode)
{
    static auto next = real<int (*)(int, const char *, mode_t)>("mkdirat");
    return on_names("mkdir", dirfd, path, AT_FDCWD, nullptr, true, [&] { return next(dirfd, path, mode); });
}

// A folder that takes no new file says so when asked, as it would to anyone
// but root.
static int refused_access(int dirfd, const char *path, int mode)
{
    if (!(mode & W_OK) || !getenv("QUILLET_CALL_REFUSE"))
        return 1;
    char abs[PATH_MAX * 2], folder[PATH_MAX];
    absolute(dirfd, path, abs, sizeof abs);
    if (!realpath(abs, folder) || !realpath(getenv("QUILLET_CALL_REFUSE"), abs) || strcmp(folder, abs) != 0)
        return 1;
    errno = EACCES;
    return -1;
}

int access(const char *path, int mode)
{
    static auto next = real<int (*)(const char *, int)>("access");
    return refused_access(AT_FDCWD, path, mode) < 0 ? -1 : next(path, mode);
}

int euidaccess(const char *path, int mode)
{
    static auto next = real<int (*)(const char *, int)>("euidaccess");
    return refused_access(AT_FDCWD, path, mode) < 0 ? -1 : next(path, mode);
}

int eaccess(const char *path, int mode)
{
    static auto next = real<int (*)(const char *, int)>("eaccess");
    return refused_access(AT_FDCWD, path, mode) < 0 ? -1 : next(path, mode);
}

int faccessat(int dirfd, const char *path, int mode, int flags)
{
    static auto next = real<int (*)(int, const char *, int, int)>("faccessat");
    return refused_access(dirfd, path, mode) < 0 ? -1 : next(dirfd, path, mode, flags);
}

} // extern "C"
