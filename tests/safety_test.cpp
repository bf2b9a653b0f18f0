// What must never happen to a document: a file overwritten that the editor
// did not read, a file rewritten that had no edit, a file torn without a
// recovery copy, a recovery copy lost in silence or taken from a file that
// is not the editor's own.
//
// The editor's file calls (open, write, pwrite, fsync, rename, ftruncate,
// unlink) go through the fault points below (the test is
// linked with --wrap): a call can fail with an error of its own choosing, or
// end the process right there, as a kill would, leaving the files as the
// calls so far made them (a test runs those in a child process).
#include "document/document_files.h"
#include "support/child_process.h"
#include "support/editor_fixture.h"

#include <SDL.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

/* ---------- the fault points ---------- */

namespace {

// One file call the editor made: its name ("create" for an open that may
// make the file), and the kind of file it was on.
struct file_call {
    std::string call, kind;
};

struct fault_plan {
    bool armed = false;
    std::function<bool(const file_call &, const std::string &path)> matches;
    int skip = 0;       // matching calls that go through first
    int times = 1;      // then this many fail
    int error = EIO;
    bool dies = false;  // the first failing call ends the process instead, status KILLED
    bool half_first = false;  // a write that fails first writes half its bytes
};

fault_plan plan;
bool recording = false;
std::vector<int> created_modes;   // the permission bits asked for by every create in the watched folders
std::vector<file_call> calls_seen;
std::string watched_folder, watched_state;  // only calls on files here count

// The kind of file a path names, the same in every run of an operation
// (temporaries have a name of their own each time).
std::string kind_of(const std::string &path)
{
    std::string base = path.substr(path.rfind('/') + 1);
    struct stat st;
    if (base.size() > 4 && base.compare(base.size() - 4, 4, ".tmp") == 0)
        return base.find(".recovery.") != std::string::npos ? "recovery temporary" : "save temporary";
    if (base.size() > 9 && base.compare(base.size() - 9, 9, ".recovery") == 0)
        return "recovery";
    if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return "folder";
    return "document";
}

std::string path_of(int fd)
{
    char link[64], target[PATH_MAX];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    ssize_t n = readlink(link, target, sizeof target - 1);
    return n > 0 ? std::string(target, static_cast<size_t>(n)) : "";
}

std::string absolute(const char *path)
{
    if (path[0] == '/')
        return path;
    char here[PATH_MAX];
    return std::string(getcwd(here, sizeof here) ? here : "") + "/" + path;
}

const int KILLED = 70;   // the exit status of a process a fault point ended

// Whether this call fails; a call that dies ends the process.
bool fails(const char *call, const std::string &path)
{
    const std::string within = path + "/";   // a folder is within itself
    bool watched = (!watched_folder.empty() && within.rfind(watched_folder, 0) == 0) ||
                   (!watched_state.empty() && within.rfind(watched_state, 0) == 0);
    if (!watched)
        return false;
    file_call seen{call, kind_of(path)};
    if (recording)
        calls_seen.push_back(seen);
    if (!plan.armed || plan.times <= 0 || !plan.matches(seen, path))
        return false;
    if (plan.skip > 0) {
        plan.skip--;
        return false;
    }
    plan.times--;
    if (plan.dies)
        _exit(KILLED);
    errno = plan.error;
    return true;
}

} // namespace

extern "C" {
int __real_open(const char *path, int flags, ...);
ssize_t __real_write(int fd, const void *bytes, size_t size);
int __real_fsync(int fd);
int __real_rename(const char *from, const char *to);
int __real_ftruncate(int fd, off_t length);
ssize_t __real_pwrite(int fd, const void *bytes, size_t size, off_t at);
int __real_unlink(const char *path);
// A 32-bit build with 64-bit file offsets (the ARM one) calls these instead.
int __real_open64(const char *path, int flags, ...);
int __real_ftruncate64(int fd, off64_t length);
ssize_t __real_pwrite64(int fd, const void *bytes, size_t size, off64_t at);

static int opened(int (*real)(const char *, int, ...), const char *path, int flags, va_list args)
{
    int mode = (flags & O_CREAT) ? va_arg(args, int) : 0;
    const std::string where = absolute(path) + "/";
    if ((flags & O_CREAT) && ((!watched_folder.empty() && where.rfind(watched_folder, 0) == 0) ||
                              (!watched_state.empty() && where.rfind(watched_state, 0) == 0)))
        created_modes.push_back(mode);
    if (fails(flags & O_CREAT ? "create" : "open", absolute(path)))
        return -1;
    return real(path, flags, mode);
}

int __wrap_open(const char *path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    int fd = opened(__real_open, path, flags, args);
    va_end(args);
    return fd;
}

int __wrap_open64(const char *path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    int fd = opened(__real_open64, path, flags, args);
    va_end(args);
    return fd;
}

ssize_t __wrap_write(int fd, const void *bytes, size_t size)
{
    if (fd > 2 && fails("write", path_of(fd))) {
        if (plan.half_first && size > 1) {
            plan.half_first = false;
            plan.times++;
            return __real_write(fd, bytes, size / 2);
        }
        return -1;
    }
    return __real_write(fd, bytes, size);
}

// The zeros that reserve an in-place rewrite's room.
ssize_t __wrap_pwrite(int fd, const void *bytes, size_t size, off_t at)
{
    return fails("pwrite", path_of(fd)) ? -1 : __real_pwrite(fd, bytes, size, at);
}

ssize_t __wrap_pwrite64(int fd, const void *bytes, size_t size, off64_t at)
{
    return fails("pwrite", path_of(fd)) ? -1 : __real_pwrite64(fd, bytes, size, at);
}

int __wrap_fsync(int fd)
{
    return fails("fsync", path_of(fd)) ? -1 : __real_fsync(fd);
}

int __wrap_rename(const char *from, const char *to)
{
    return fails("rename", absolute(from)) ? -1 : __real_rename(from, to);
}

int __wrap_ftruncate(int fd, off_t length)
{
    return fails("ftruncate", path_of(fd)) ? -1 : __real_ftruncate(fd, length);
}

int __wrap_ftruncate64(int fd, off64_t length)
{
    return fails("ftruncate", path_of(fd)) ? -1 : __real_ftruncate64(fd, length);
}

int __wrap_unlink(const char *path)
{
    return fails("unlink", absolute(path)) ? -1 : __real_unlink(path);
}
}

/* ---------- the fixture ---------- */

namespace {

const std::string RECOVERY = ".menu.txt.recovery";

std::set<std::string> entries_of(const std::string &folder)
{
    std::set<std::string> names;
    if (DIR *dir = opendir(folder.c_str())) {
        while (dirent *entry = readdir(dir))
            if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0)
                names.insert(entry->d_name);
        closedir(dir);
    }
    return names;
}

// What stands at a path, as much as a test needs to see it unchanged.
std::string snapshot(const std::string &name)
{
    struct stat st;
    if (lstat(name.c_str(), &st) != 0)
        return "<nothing>";
    char kind[64];
    snprintf(kind, sizeof kind, "<mode %o uid %u ino %lu size %ld>", st.st_mode, st.st_uid,
             static_cast<unsigned long>(st.st_ino), static_cast<long>(st.st_size));
    if (S_ISLNK(st.st_mode) || S_ISDIR(st.st_mode) || S_ISFIFO(st.st_mode) || st.st_size > 4096)
        return kind;
    return kind + read_file(name);
}

class safety_test : public editor_test {
protected:
    void SetUp() override
    {
        editor_test::SetUp();
        plan = fault_plan();
        recording = false;
        calls_seen.clear();
        watched_folder = folder_.path() + "/";
        watched_state = state_.path() + "/";
    }

    void TearDown() override
    {
        plan = fault_plan();
        watched_folder.clear();
        watched_state.clear();
        editor_test::TearDown();
    }

    // Frames with nothing held; what they print is swallowed.
    void frames(int count, uint32_t word = 0)
    {
        for (int i = 0; i < count; i++) {
            ::testing::internal::CaptureStdout();
            frame(word);
            ::testing::internal::GetCapturedStdout();
        }
    }

    // A press of a button, let go in the next frame.
    void press(uint32_t word)
    {
        frames(1, word);
        frames(1);
    }

    // The editor as the next start finds it: a fresh state, the same folders.
    void restart(bool with_faults = false)
    {
        plan.armed = with_faults;
        SDL_Quit();
        reset_editor_state();
        reset_platform_double();
        start();
    }

    // Everything in the working folder and the state folder gone.
    void empty_folders()
    {
        for (const std::string &folder : {folder_.path(), state_.path()})
            for (const std::string &name : entries_of(folder))
                std::filesystem::remove_all(folder + "/" + name);
    }

    std::string fallback_folder() const { return state_.path() + "/quillet"; }

    // The document's folder takes no new file from now on.
    void refuse_new_files()
    {
        plan = fault_plan();
        plan.armed = true;
        plan.times = 1 << 30;
        plan.error = EACCES;
        const std::string folder = watched_folder;
        plan.matches = [folder](const file_call &c, const std::string &path) {
            return c.call == "create" && path.rfind(folder, 0) == 0;
        };
    }

    // The recovery copy in the fallback folder, whatever its name.
    std::string fallback_copy() const
    {
        std::set<std::string> names = entries_of(fallback_folder());
        for (auto name = names.begin(); name != names.end();)
            name = is_claim(*name) ? names.erase(name) : std::next(name);
        return names.size() == 1 ? copy_text(fallback_folder() + "/" + *names.begin()) : "";
    }

    bool notice_line_is(const char *text, uint32_t colour)
    {
        // Drawn whole: the text's own pixels in its colour, nothing after it.
        const int end = NOTICE_X + static_cast<int>(strlen(text)) * 8;
        return box_has(NOTICE_X, NOTICE_Y, end - 1, NOTICE_Y + 7, colour) &&
               box_is(end, NOTICE_Y, 271, NOTICE_Y + 7, COLOUR_WHITE);
    }
};

} // namespace

/* ---------- 1. what the editor did not read ---------- */

// Another program changes the file while it is open: the save does not
// overwrite it, says "Changed on disk" in red, and keeps the editor's text in
// the recovery copy; leaving by a link is refused; a second press within two
// seconds writes anyway, and one after them is refused again.
TEST_F(safety_test, an_outside_change_is_never_overwritten_unseen)
{
    struct {
        const char *what;
        const char *file;   // menu.txt at the start, or null: a new document
        std::function<void()> change;
    } changes[] = {
        {"a line appended", "see [b]\n", [] {
             FILE *f = fopen("menu.txt", "a");
             fputs("a line another program added\n", f);
             fclose(f);
         }},
        {"replaced by another editor's save", "see [b]\n", [] {
             write_file("other.tmp", "SEE [B]\n");   // the same size
             rename("other.tmp", "menu.txt");
         }},
        {"rewritten in place, same size, its times put back", "see [b]\n", [] {
             struct stat st;
             stat("menu.txt", &st);
             FILE *f = fopen("menu.txt", "r+");
             fputs("SEE", f);
             fclose(f);
             struct timespec times[2] = {st.st_atim, st.st_mtim};
             utimensat(AT_FDCWD, "menu.txt", times, 0);
         }},
        {"removed", "see [b]\n", [] { unlink("menu.txt"); }},
        {"made where there was none", nullptr, [] { write_file("menu.txt", "theirs\n"); }},
    };
    for (auto &c : changes) {
        SCOPED_TRACE(c.what);
        empty_folders();
        if (c.file)
            write_file("menu.txt", c.file);
        restart();
        insert_text(0, "mine [b] ");
        editor_state.cursor = 6;   // on the link
        c.change();
        const std::string theirs = snapshot("menu.txt");

        press(BTN_SAVE);
        EXPECT_EQ(snapshot("menu.txt"), theirs);
        EXPECT_EQ(editor_state.save.conflict, 1);
        EXPECT_EQ(editor_state.save.unsaved, 1);
        EXPECT_TRUE(notice_line_is("Changed on disk", COLOUR_RED));
        const std::string mine = "mine [b] " + std::string(c.file ? c.file : "");
        EXPECT_EQ(copy_text(RECOVERY), mine);
        press(BTN_LINK);
        EXPECT_STREQ(editor_state.doc_name, "menu.txt");
        EXPECT_EQ(snapshot("menu.txt"), theirs);

        // Pressed again within two seconds of the refusal: written.
        press(BTN_SAVE);
        EXPECT_EQ(read_file("menu.txt"), mine);
        EXPECT_EQ(editor_state.save.conflict, 0);
        EXPECT_FALSE(file_exists(RECOVERY));
    }

    // A press after the two seconds is a first press again.
    empty_folders();
    write_file("menu.txt", "text\n");
    restart();
    insert_text(0, "x");
    write_file("menu.txt", "changed\n");
    press(BTN_SAVE);
    frames(CONFLICT_FRAMES);
    press(BTN_SAVE);
    EXPECT_EQ(read_file("menu.txt"), "changed\n");
    EXPECT_EQ(editor_state.save.conflict, 1);
}

// The second press writes only the file that was loaded: a name that has
// become a link since (to a file outside, or to nothing yet) or another kind
// of file is refused, never written through, and the change still stands.
TEST_F(safety_test, the_second_press_never_writes_through_what_took_the_files_place)
{
    const std::string outside = state_.path() + "/outside.txt";
    struct {
        const char *what;
        std::function<void()> replace;
        const char *notice;
    } cases[] = {
        {"a link to a file outside", [&] { write_file(outside, "outside\n"); unlink("menu.txt");
                                            symlink(outside.c_str(), "menu.txt"); }, "Not written: link"},
        {"a link to nothing yet", [&] { unlink("menu.txt"); symlink(outside.c_str(), "menu.txt"); },
         "Not written: link"},
        {"a folder", [] { unlink("menu.txt"); mkdir("menu.txt", 0755); }, "Not a plain file"},
        {"a FIFO", [] { unlink("menu.txt"); mkfifo("menu.txt", 0644); }, "Not a plain file"},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.what);
        empty_folders();
        unlink(outside.c_str());
        write_file("menu.txt", "text\n");
        restart();
        insert_text(0, "mine ");
        // Changed on disk first, so the next press is the one that insists.
        write_file("menu.txt", "theirs\n");
        press(BTN_SAVE);
        ASSERT_EQ(editor_state.save.conflict, 1);
        c.replace();
        const std::string theirs = snapshot("menu.txt"), beyond = snapshot(outside);
        press(BTN_SAVE);
        EXPECT_STREQ(editor_state.notice.text, c.notice);
        EXPECT_EQ(snapshot("menu.txt"), theirs);
        EXPECT_EQ(snapshot(outside), beyond);
        EXPECT_EQ(copy_text(RECOVERY), "mine text\n");
        frames(NOTICE_FRAMES);
        EXPECT_TRUE(notice_line_is("Changed on disk", COLOUR_RED) || notice_line_is("Save failed", COLOUR_RED));
        EXPECT_EQ(editor_state.save.unsaved, 1);
    }
}

// A save that works but cannot remove the recovery copy (its folder stopped
// taking changes): the copy, older than the save, is marked void where it
// stands and never comes back over the saved text.
TEST_F(safety_test, a_copy_older_than_a_later_save_never_comes_back)
{
    write_file("menu.txt", "text\n");
    restart();
    insert_text(0, "first ");
    frames(RECOVERY_DELAY_FRAMES);
    ASSERT_EQ(copy_text(RECOVERY), "first text\n");
    insert_text(0, "then ");
    plan.armed = true;
    plan.matches = [](const file_call &c, const std::string &) { return c.call == "unlink" && c.kind == "recovery"; };
    plan.times = 100;
    plan.error = EACCES;
    press(BTN_SAVE);
    EXPECT_EQ(read_file("menu.txt"), "then first text\n");
    EXPECT_STREQ(editor_state.notice.text, "Saved");
    EXPECT_TRUE(file_exists(RECOVERY));

    restart();
    EXPECT_EQ(grid_content(), "then first text\n");
    EXPECT_EQ(editor_state.save.unsaved, 0);
    EXPECT_STRNE(editor_state.notice.text, "Recovered");
    EXPECT_FALSE(file_exists(RECOVERY));
}

/* ---------- 2. a document without edits ---------- */

// Opened, saved, left by a link and gone back to, quit: never written, not
// even a byte, whatever its bytes; a new document looked at is never made.
TEST_F(safety_test, a_document_without_edits_is_never_written)
{
    const std::string files[] = {
        "[b] CRLF lines\r\nand a last one without\r\n",
        "[b] no final LF",
        std::string("[b] a NUL \0 byte\n", 17),
        "[b] a lone CR\r in a line\n",
    };
    for (const std::string &file : files) {
        SCOPED_TRACE(file);
        empty_folders();
        mkdir("elsewhere", 0755);
        write_file("elsewhere/real.txt", file);
        symlink("elsewhere/real.txt", "menu.txt");   // the link leads outside
        const std::string before = snapshot("elsewhere/real.txt"), link_before = snapshot("menu.txt");
        restart();
        editor_state.cursor = 1;
        press(BTN_SAVE);
        press(BTN_LINK);            // to b.txt, which is not there
        ASSERT_STREQ(editor_state.doc_name, "b.txt");
        press(BTN_SAVE);
        press(BTN_LINK);            // no link there: back
        ASSERT_STREQ(editor_state.doc_name, "menu.txt");
        press(BTN_SAVE);
        platform_double.events.push_back(EVENT_QUIT);
        EXPECT_EQ(exit_status_of_frame(0), 1);
        EXPECT_EQ(platform_double.sync_runs, 0);
        EXPECT_EQ(snapshot("elsewhere/real.txt"), before);
        EXPECT_EQ(snapshot("menu.txt"), link_before);
        EXPECT_EQ(entries_of("."), (std::set<std::string>{"elsewhere", "menu.txt"}));
    }

    // Started where none of its files are, without a character table: the
    // folder stays as it was.
    empty_folders();
    restart();
    press(BTN_SAVE);
    press(BTN_LINK);
    platform_double.events.push_back(EVENT_QUIT);
    EXPECT_EQ(exit_status_of_frame(0), 1);
    EXPECT_TRUE(entries_of(".").empty());
    EXPECT_TRUE(entries_of(state_.path()).empty());
}

/* ---------- 3, 4, 5, 8, 11. kills and failures at every file call ---------- */

namespace {

const std::string OLD_TEXT = "the old text of the document, as it was read\nsecond line\n";
const std::string LONGER = "new: " + OLD_TEXT + "and a line more\n";
const std::string SHORTER = "new, short\n";

struct operation {
    const char *what;
    bool hard_link;             // the document has a second name: rewritten in place
    const std::string *new_text;
    bool copy_first;            // the recovery copy is written before the save
    bool save;                  // else only the recovery copy is written
};

const operation OPERATIONS[] = {
    {"a save by rename", false, &LONGER, false, true},
    {"a save by rename after a recovery copy", false, &SHORTER, true, true},
    {"an in-place rewrite that grows the file", true, &LONGER, false, true},
    {"an in-place rewrite that shrinks the file", true, &SHORTER, false, true},
    {"a recovery write", false, &LONGER, false, false},
};

} // namespace

class file_call_test : public safety_test {
protected:
    // The document as read, the text typed over it, and the operation up to
    // its end or to the call that fails or dies.
    void run(const operation &op)
    {
        const fault_plan armed = plan;
        empty_folders();
        write_file("menu.txt", OLD_TEXT);
        if (op.hard_link)
            link("menu.txt", "other.txt");
        restart();
        plan = armed;   // for the operation alone, not the start before it
        calls_seen.clear();
        lay_out(*op.new_text);
        note_edit();
        if (op.copy_first || !op.save)
            frames(RECOVERY_DELAY_FRAMES);
        if (op.save)
            press(BTN_SAVE);
    }

    // Every call the operation makes, in order, none failing.
    std::vector<file_call> calls_of(const operation &op)
    {
        run(op);   // once, so that every later run starts the same
        recording = true;
        calls_seen.clear();
        run(op);
        recording = false;
        std::vector<file_call> made;
        // Only the operation's own: the calls of the start before it go.
        for (const file_call &c : calls_seen)
            made.push_back(c);
        return made;
    }

    void arm(const std::vector<file_call> &calls, size_t k, int times, int error, bool dies)
    {
        plan = fault_plan();
        plan.armed = true;
        const file_call target = calls[k];
        plan.matches = [target](const file_call &c, const std::string &) {
            return c.call == target.call && c.kind == target.kind;
        };
        for (size_t i = 0; i < k; i++)
            plan.skip += calls[i].call == target.call && calls[i].kind == target.kind;
        plan.times = times;
        plan.error = error;
        plan.dies = dies;
    }

    // What the next start shows is the old text or the new one, through the
    // document or its recovery copy, and nothing is left behind but those.
    void expect_restart_shows_old_or_new(const operation &op, const std::string &where)
    {
        const std::string on_disk = read_file("menu.txt");
        restart();
        const std::string shown = grid_content();
        ASSERT_TRUE(shown == OLD_TEXT || shown == *op.new_text) << where << ": shows " << shown;
        if (on_disk != OLD_TEXT && on_disk != *op.new_text) {
            EXPECT_EQ(shown, *op.new_text) << where << ": a torn file without its recovery copy";
            // The copy says the file may be torn, so the restart knows it too,
            // and the quit pair keeps the only whole text.
            EXPECT_EQ(editor_state.save.torn, 1) << where << ": a torn file taken for a whole one";
        }
        if (shown != on_disk) {
            EXPECT_EQ(editor_state.save.unsaved, 1) << where;
        }
        std::set<std::string> allowed = {"menu.txt", RECOVERY, claim_of("menu.txt")};
        if (op.hard_link)
            allowed.insert("other.txt");
        for (const std::string &name : entries_of("."))
            EXPECT_EQ(allowed.count(name), 1u) << where << ": " << name << " left behind";
        for (const std::string &name : entries_of(fallback_folder()))
            EXPECT_EQ(name.find(".tmp"), std::string::npos) << where << ": " << name << " left behind";
    }
};

// A kill before any one call of a save, an in-place rewrite or a recovery
// write (the editor runs in a child process that the fault point ends): the
// next start shows the old text or the new one, never a torn one.
TEST_F(file_call_test, a_kill_at_any_file_call_leaves_the_old_text_or_the_new)
{
    int kills = 0;
    for (const operation &op : OPERATIONS) {
        SCOPED_TRACE(op.what);
        const std::vector<file_call> calls = calls_of(op);
        ASSERT_GT(calls.size(), 3u);
        for (size_t k = 0; k < calls.size(); k++) {
            const std::string where = "killed before " + calls[k].call + " of the " + calls[k].kind +
                                      " (call " + std::to_string(k) + ")";
            fflush(stdout);
            pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                arm(calls, k, 1, 0, true);
                run(op);
                _exit(0);
            }
            int status = 0;
            waitpid(child, &status, 0);
            ASSERT_TRUE(WIFEXITED(status)) << where;
            EXPECT_EQ(WEXITSTATUS(status), KILLED) << where << ": the call was never made";
            kills += WEXITSTATUS(status) == KILLED;
            expect_restart_shows_old_or_new(op, where);
        }
    }
    EXPECT_GT(kills, 20);
    printf("%d kills, one before each file call of the operations\n", kills);
}

// A call that fails (once, or from then on, as storage that dies) never
// leaves a torn file without its recovery copy: a failed in-place write puts
// the old text back, and where even that fails the copy stays whatever the
// user does, the quit pair included, and the screen says why. A folder flush
// that fails after the rename says the file holds the text, unflushed, and
// keeps the recovery copy, which may be all storage holds of it.
TEST_F(file_call_test, a_failing_file_call_never_tears_a_file_without_its_recovery_copy)
{
    int failures = 0, torn_files = 0, in_place_failures = 0;
    for (const operation &op : OPERATIONS) {
        SCOPED_TRACE(op.what);
        const std::vector<file_call> calls = calls_of(op);
        for (size_t k = 0; k < calls.size(); k++)
            for (int times : {1, 1000, -1})   // -1: a write that puts half its bytes down first
                for (int error : {EIO, ENOSPC}) {
                    if (times < 0 && calls[k].call != "write")
                        continue;
                    const std::string where = calls[k].call + " of the " + calls[k].kind + " fails (call " +
                                              std::to_string(k) + ", " + strerror(error) +
                                              (times > 1 ? ", from then on)" : times < 0 ? ", after half its bytes)" : ")");
                    arm(calls, k, times < 0 ? 1 : times, error, false);
                    plan.half_first = times < 0;
                    run(op);
                    const std::string on_disk = read_file("menu.txt");
                    const bool torn = on_disk != OLD_TEXT && on_disk != *op.new_text;
                    failures++;
                    torn_files += torn;
                    in_place_failures += op.hard_link && on_disk == OLD_TEXT && editor_state.save.failed;
                    // Where the old text could not be flushed back, the editor cannot
                    // know it is whole, and takes it as torn.
                    if (torn) {
                        EXPECT_EQ(editor_state.save.torn, 1) << where;
                    }
                    if (on_disk != *op.new_text && editor_state.save.unsaved) {
                        // The edits are kept somewhere, or the screen says they are not.
                        bool kept = copy_text(RECOVERY) == *op.new_text || fallback_copy() == *op.new_text;
                        EXPECT_TRUE(kept || editor_state.recovery.failed) << where;
                        EXPECT_TRUE(!torn || kept) << where;
                    }
                    // The flush of the folder after the save's own rename.
                    std::string renamed;
                    for (size_t i = 0; i < k; i++)
                        if (calls[i].call == "rename")
                            renamed = calls[i].kind;
                    if (calls[k].call == "fsync" && calls[k].kind == "folder" && renamed == "save temporary" &&
                        times == 1) {
                        EXPECT_EQ(on_disk, *op.new_text) << where;
                        EXPECT_STREQ(editor_state.notice.text, "Saved, not flushed") << where;
                        EXPECT_EQ(editor_state.save.failed, 0) << where;
                        // The rename may yet be lost: the copy on storage stays.
                        if (op.copy_first) {
                            EXPECT_EQ(copy_text(RECOVERY), *op.new_text) << where;
                        }
                    }
                    // The quit pair: whatever it drops, never the only whole text.
                    plan.armed = false;
                    platform_double.launcher_present = false;
                    ::testing::internal::CaptureStdout();
                    EXPECT_EQ(exit_status_of_frame(BTN_QUIT_A | BTN_QUIT_B), 0) << where;
                    ::testing::internal::GetCapturedStdout();
                    if (torn) {
                        EXPECT_EQ(copy_text(RECOVERY), *op.new_text) << where;
                    }
                    expect_restart_shows_old_or_new(op, where);
                }
    }
    printf("%d failing calls: %d in-place rewrites failed and left the old text, %d left a file torn "
           "with its recovery copy kept\n", failures, in_place_failures, torn_files);
    EXPECT_GT(torn_files, 0);
    EXPECT_GT(in_place_failures, 0);
}

// No room for a second copy of the file: the save's temporary fails, and with
// the recovery copy on disk the file is rewritten in place.
TEST_F(file_call_test, no_room_for_a_second_copy_rewrites_the_file_in_place)
{
    // A folder whose names are shorter than the temporary's is no place for
    // one either.
    struct refusal {
        const char *call;
        int error;
    } refusals[] = {{"create", ENOSPC}, {"write", ENOSPC}, {"create", ENAMETOOLONG}};
    for (const refusal &r : refusals) {
        const char *call = r.call;
        SCOPED_TRACE(std::string(call) + " " + strerror(r.error));
        empty_folders();
        write_file("menu.txt", OLD_TEXT);
        restart();
        struct stat before;
        stat("menu.txt", &before);
        lay_out(LONGER);
        note_edit();
        plan = fault_plan();
        plan.armed = true;
        plan.times = 1000;
        plan.error = r.error;
        const std::string what = call;
        plan.matches = [what](const file_call &c, const std::string &) {
            return c.call == what && c.kind == "save temporary";
        };
        press(BTN_SAVE);
        EXPECT_EQ(editor_state.save.failed, 0);
        EXPECT_EQ(read_file("menu.txt"), LONGER);
        struct stat after;
        stat("menu.txt", &after);
        EXPECT_EQ(after.st_ino, before.st_ino);   // the same file, rewritten
        EXPECT_FALSE(file_exists(RECOVERY));
        // Leaving by a link works again.
        EXPECT_STREQ(editor_state.notice.text, "Saved");
    }
}

/* ---------- private text ---------- */

// A document only its owner may read stays so: its recovery copy, the
// temporaries of its saves and copies, and the state file are the user's
// alone from the moment they are made, whatever the document allows.
TEST_F(safety_test, the_editors_own_files_are_never_readable_by_others)
{
    for (mode_t mode : {0600, 0640, 0644}) {
        SCOPED_TRACE(mode);
        empty_folders();
        write_file("menu.txt", "private\n");
        write_file("edgechar.cfg", "a 14\n");   // a folder the editor works in keeps its state
        chmod("menu.txt", mode);
        restart();
        created_modes.clear();
        insert_text(0, "x");
        frames(RECOVERY_DELAY_FRAMES + 1);
        struct stat st;
        ASSERT_EQ(stat(RECOVERY.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 077, 0u);
        press(BTN_SAVE);
        ASSERT_EQ(stat("menu.txt", &st), 0);
        EXPECT_EQ(st.st_mode & 07777, mode);
        editor_state.cursor = 3;   // a place to remember
        write_state_file();
        ASSERT_EQ(stat(".quillet-state", &st), 0);
        EXPECT_EQ(st.st_mode & 077, 0u);
        EXPECT_EQ(created_modes.size(), 3u);   // the copy's temporary, the save's, the state file's
        for (int made : created_modes)
            EXPECT_EQ(made & 077, 0) << std::oct << made;
    }
}

// Where the document's folder takes no new file, the copy goes to the
// fallback folder only when that is a real folder of the user's that no one
// else may write into; otherwise the notice line says why, then "Not backed
// up", and nothing is written where the folder leads.
TEST_F(safety_test, the_fallback_folder_is_used_only_when_it_is_the_users_own)
{
    const std::string elsewhere = state_.path() + "/elsewhere";
    struct {
        const char *what;
        std::function<bool()> make;   // false: cannot be made here
        const char *reason;
    } cases[] = {
        {"a link to a folder", [&] { return mkdir(elsewhere.c_str(), 0700) == 0 &&
                                            symlink(elsewhere.c_str(), fallback_folder().c_str()) == 0; },
         "Backup dir a link"},
        {"a file", [&] { write_file(fallback_folder(), ""); return true; }, "Backup dir no dir"},
        {"writable by others", [&] { return mkdir(fallback_folder().c_str(), 0700) == 0 &&
                                            chmod(fallback_folder().c_str(), 0777) == 0; },
         "Backup dir shared"},
        {"another user's", [&] { return mkdir(fallback_folder().c_str(), 0700) == 0 &&
                                        chown(fallback_folder().c_str(), 65534, 65534) == 0; },
         "Backup dir not own"},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.what);
        empty_folders();
        write_file("menu.txt", "text\n");
        if (!c.make()) {
            // Only a privileged test may give a folder to another user.
            EXPECT_NE(geteuid(), 0u);
            continue;
        }
        restart();
        refuse_new_files();
        insert_text(0, "typed ");
        frames(RECOVERY_DELAY_FRAMES + 1);
        EXPECT_EQ(editor_state.recovery.failed, 1);
        EXPECT_STREQ(editor_state.notice.text, c.reason);
        frames(NOTICE_FRAMES);
        EXPECT_TRUE(notice_line_is("Not backed up", COLOUR_RED));
        EXPECT_TRUE(entries_of(elsewhere).empty());
        struct stat st;
        if (lstat(fallback_folder().c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            EXPECT_TRUE(entries_of(fallback_folder()).empty());
        }
        plan.armed = false;
    }
}

/* ---------- a look-up that fails ---------- */

// An error while looking for the recovery copies at opening finds no file:
// it refuses neither place, and the edits are backed up as ever.
TEST_F(safety_test, a_failed_look_up_for_a_recovery_copy_refuses_no_place)
{
    for (int error : {EIO, ENOSPC, EDQUOT, ENOTDIR, ENAMETOOLONG}) {
        SCOPED_TRACE(strerror(error));
        empty_folders();
        write_file("menu.txt", "text\n");
        plan = fault_plan();
        plan.times = 1000;
        plan.error = error;
        plan.matches = [](const file_call &c, const std::string &) { return c.call == "open" && c.kind == "recovery"; };
        restart(true);
        plan.armed = false;
        EXPECT_EQ(editor_state.recovery.refused, 0);
        EXPECT_STRNE(editor_state.notice.text, "Recovery ignored");
        insert_text(0, "x");
        frames(RECOVERY_DELAY_FRAMES + 1);
        EXPECT_EQ(editor_state.recovery.failed, 0);
        EXPECT_EQ(copy_text(RECOVERY), "xtext\n");
    }
}

/* ---------- what undoing the edits leaves standing ---------- */

// Undone back to the text the file was read with: the edits are gone, but a
// refusal over another program's change still stands until a save settles
// it (Save never says "No edits to save" then), and a failed save, whose
// file still holds that text, no longer matters.
TEST_F(safety_test, undoing_the_edits_ends_a_failure_but_never_a_change_on_disk)
{
    struct {
        const char *what;
        std::function<void()> cause;   // before the press whose save does not go through
        const char *notice;
        bool stands;                   // after the undo
    } cases[] = {
        {"a change on disk", [] { write_file("menu.txt", "changed\n"); }, "Changed on disk", true},
        {"a failed save", [] {
             plan.armed = true;
             plan.times = 1;
             plan.matches = [](const file_call &c, const std::string &) { return c.kind == "save temporary"; };
         }, "Save failed", false},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.what);
        empty_folders();
        write_file("menu.txt", "text\n");
        restart();
        editor_state.cursor_mode = 0;
        dispatch_token("x");
        c.cause();
        press(BTN_SAVE);
        const std::string on_disk = read_file("menu.txt");
        undo();
        frames(CONFLICT_FRAMES + 1);
        EXPECT_EQ(editor_state.save.unsaved, 0);
        EXPECT_EQ(notice_line_is(c.notice, COLOUR_RED), c.stands);
        press(BTN_SAVE);
        if (c.stands) {
            // The first press after the undo refuses again; the second
            // writes the grid's text over the other program's.
            EXPECT_STRNE(editor_state.notice.text, "No edits to save");
            EXPECT_TRUE(notice_line_is(c.notice, COLOUR_RED));
            EXPECT_EQ(read_file("menu.txt"), on_disk);
            press(BTN_SAVE);
            EXPECT_EQ(editor_state.save.conflict, 0);
        } else {
            EXPECT_STREQ(editor_state.notice.text, "No edits to save");
        }
        EXPECT_EQ(read_file("menu.txt"), "text\n");
        EXPECT_FALSE(file_exists(RECOVERY));
    }
}

// An in-place rewrite torn halfway, the old text not put back: undoing back
// to the text the file was read with still leaves that text to be written.
// It stays unsaved, leaving is refused, the quit pair keeps the copy, and
// the next save rewrites the file whole.
TEST_F(safety_test, a_torn_file_still_needs_its_save_after_the_edits_are_undone)
{
    write_file("menu.txt", OLD_TEXT + "see [b]\n");
    link("menu.txt", "other.txt");   // a second name: rewritten in place
    restart();
    editor_state.cursor_mode = 0;
    dispatch_token("x");
    plan.armed = true;
    plan.times = 1000;
    plan.half_first = true;
    plan.matches = [](const file_call &c, const std::string &) { return c.call == "write" && c.kind == "document"; };
    press(BTN_SAVE);
    ASSERT_EQ(editor_state.save.torn, 1);
    const std::string torn = read_file("menu.txt");
    ASSERT_NE(torn, OLD_TEXT + "see [b]\n");
    plan.armed = false;

    undo();
    frames(RECOVERY_DELAY_FRAMES + 1);
    EXPECT_EQ(grid_content(), OLD_TEXT + "see [b]\n");
    EXPECT_EQ(editor_state.save.unsaved, 1);
    EXPECT_TRUE(notice_line_is("File may be torn", COLOUR_RED));
    EXPECT_EQ(copy_text(RECOVERY), OLD_TEXT + "see [b]\n");

    // Leaving by the link is refused while the save cannot be made.
    plan.armed = true;
    plan.times = 1000;
    plan.half_first = false;
    editor_state.cursor = static_cast<int32_t>(OLD_TEXT.size() / ROW_WIDTH + 2) * ROW_WIDTH + 5;
    press(BTN_LINK);
    EXPECT_STREQ(editor_state.doc_name, "menu.txt");
    plan.armed = false;

    // The quit pair: the copy, the only whole text, stays; the next start
    // shows it over a file that holds what no save of the editor's wrote
    // (the zero of the length it reserved), and takes that file for torn too.
    for (int start = 0; start < 2; start++) {
        SCOPED_TRACE(start == 0 ? "the quit pair" : "the quit pair after a restart");
        if (start > 0) {
            restart();
            EXPECT_EQ(grid_content(), OLD_TEXT + "see [b]\n");
            EXPECT_EQ(editor_state.save.torn, 1);
        }
        platform_double.launcher_present = false;
        ::testing::internal::CaptureStdout();
        const int status = exit_status_of_frame(BTN_QUIT_A | BTN_QUIT_B);
        ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(status, 0);
        EXPECT_EQ(copy_text(RECOVERY), OLD_TEXT + "see [b]\n");
    }
    restart();

    press(BTN_SAVE);
    EXPECT_EQ(read_file("menu.txt"), OLD_TEXT + "see [b]\n");
    EXPECT_EQ(read_file("other.txt"), OLD_TEXT + "see [b]\n");
    EXPECT_EQ(editor_state.save.torn, 0);
    EXPECT_EQ(editor_state.save.unsaved, 0);
    EXPECT_FALSE(file_exists(RECOVERY));
}

/* ---------- 3. a folder that takes no new file ---------- */

TEST_F(safety_test, a_folder_that_takes_no_new_file_keeps_its_recovery_copy_in_the_state_folder)
{
    write_file("menu.txt", "text\n");
    start();
    refuse_new_files();
    const std::string folder = watched_folder;
    insert_text(0, "typed ");
    frames(RECOVERY_DELAY_FRAMES + 12);   // 2.6 seconds after the typing
    EXPECT_FALSE(file_exists(RECOVERY));
    EXPECT_EQ(editor_state.recovery.failed, 0);
    std::set<std::string> names = entries_of(fallback_folder());
    ASSERT_EQ(names.size(), 1u);
    // Named by the document's whole path, so another folder's menu.txt never meets it.
    std::string escaped;
    for (char ch : folder_.path() + "/menu.txt")
        escaped += ch == '/' ? std::string("%2F") : std::string(1, ch);
    EXPECT_EQ(*names.begin(), escaped + ".recovery");
    EXPECT_EQ(fallback_copy(), "typed text\n");

    // Killed now: the next start looks there too.
    restart();
    EXPECT_EQ(grid_content(), "typed text\n");
    EXPECT_STREQ(editor_state.notice.text, "Recovered");
    EXPECT_EQ(read_file("menu.txt"), "text\n");

    // A save, in place since no temporary can be made, removes the copy.
    plan.armed = true;
    press(BTN_SAVE);
    EXPECT_EQ(read_file("menu.txt"), "typed text\n");
    EXPECT_TRUE(entries_of(fallback_folder()).empty());
}

/* ---------- 6. a recovery copy that cannot be kept ---------- */

TEST_F(safety_test, a_recovery_copy_that_cannot_be_kept_says_not_backed_up_until_one_is)
{
    struct {
        const char *what;
        const char *call;
        int error;
        bool half_first;
    } faults[] = {
        {"an I/O error", "write", EIO, false},
        {"a full card", "write", ENOSPC, false},
        {"a quota", "create", EDQUOT, false},
        {"a short write, then a full card", "write", ENOSPC, true},
        {"a limit on file sizes", "write", EFBIG, false},
        {"no inodes left", "create", ENOSPC, false},
        {"a flush that fails", "fsync", EIO, false},
        {"a rename that fails", "rename", EIO, false},
    };
    for (auto &f : faults) {
        SCOPED_TRACE(f.what);
        empty_folders();
        write_file("menu.txt", "text\n");
        restart();
        plan = fault_plan();
        plan.armed = true;
        plan.times = 1 << 30;
        plan.error = f.error;
        plan.half_first = f.half_first;
        const std::string call = f.call;
        plan.matches = [call](const file_call &c, const std::string &) {
            return c.call == call && c.kind == "recovery temporary";
        };
        insert_text(0, "typed ");
        frames(RECOVERY_DELAY_FRAMES);
        EXPECT_EQ(editor_state.recovery.failed, 1);
        EXPECT_TRUE(notice_line_is("Not backed up", COLOUR_RED));
        // It stays while the writes fail, and goes with the first that works.
        frames(RECOVERY_DELAY_FRAMES);
        EXPECT_TRUE(notice_line_is("Not backed up", COLOUR_RED));
        plan.armed = false;
        frames(RECOVERY_DELAY_FRAMES);
        EXPECT_EQ(editor_state.recovery.failed, 0);
        EXPECT_EQ(copy_text(RECOVERY), "typed text\n");
        EXPECT_FALSE(notice_line_is("Not backed up", COLOUR_RED));
    }

    // A folder in the recovery file's place, and no state folder to fall back to.
    empty_folders();
    write_file("menu.txt", "text\n");
    mkdir(RECOVERY.c_str(), 0755);
    write_file(state_.path() + "/file", "");
    setenv("XDG_STATE_HOME", (state_.path() + "/file").c_str(), 1);
    restart();
    insert_text(0, "typed ");
    frames(RECOVERY_DELAY_FRAMES);
    EXPECT_TRUE(notice_line_is("Not backed up", COLOUR_RED));
    setenv("XDG_STATE_HOME", state_.path().c_str(), 1);
}

/* ---------- 7, 9. hostile recovery files ---------- */

// A recovery file that is not plainly the editor's own is never read and
// never removed, and a notice says it was ignored; the edits' copies go to
// the fallback folder meanwhile.
TEST_F(safety_test, a_recovery_file_that_is_not_the_editors_own_is_left_alone_and_said)
{
    // Outside the document's folder, in one of this run's own: a fixed name
    // beside it in /tmp would be shared with every other run of the suite on
    // the machine, which removes and rewrites it under this one.
    const std::string secret = state_.path() + "/secret-of-another";
    struct {
        const char *what;
        std::function<void()> make;
        bool needs_another_user = false;   // a file only root can give to another user
    } hostile[] = {
        {"a link to a secret", [&] {
             write_file(secret, "root:x:0:0\n");
             symlink(secret.c_str(), RECOVERY.c_str());
         }},
        {"a dangling link", [] { symlink("/nowhere/at/all", RECOVERY.c_str()); }},
        {"a folder", [] { mkdir(RECOVERY.c_str(), 0755); }},
        {"a FIFO", [] { mkfifo(RECOVERY.c_str(), 0644); }},
        {"larger than the grid holds", [] { write_file(RECOVERY, std::string(10 * 1000 * 1000, 'x')); }},
        {"another user's", [] {
             write_file(RECOVERY, "planted text\n");
             ASSERT_EQ(chown(RECOVERY.c_str(), 65534, 65534), 0);
         }, true},
        {"a NUL byte", [] { write_file(RECOVERY, std::string("planted\0\n", 9)); }},
        {"a lone CR", [] { write_file(RECOVERY, "planted\rtext\n"); }},
        {"unreadable", [] {
             write_file(RECOVERY, "planted text\n");
             plan = fault_plan();
             plan.armed = true;
             plan.times = 1 << 30;
             plan.matches = [](const file_call &c, const std::string &path) {
                 return c.call == "open" && path == watched_folder + RECOVERY;
             };
         }},
    };
    bool skipped = false;
    for (auto &h : hostile) {
        SCOPED_TRACE(h.what);
        if (h.needs_another_user && !another_user_can_be_had()) {
            skipped = true;
            continue;
        }
        empty_folders();
        remove(secret.c_str());
        write_file("menu.txt", "the file's text\n");
        plan = fault_plan();
        h.make();
        const std::string before = snapshot(RECOVERY);
        ::testing::internal::CaptureStdout();
        plan.armed = plan.matches != nullptr;
        SDL_Quit();
        reset_editor_state();
        reset_platform_double();
        startup();
        std::string out = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(grid_content(), "the file's text\n");
        EXPECT_EQ(editor_state.save.unsaved, 0);
        EXPECT_STREQ(editor_state.notice.text, "Recovery ignored");
        EXPECT_NE(out.find("recovery file of menu.txt ignored"), std::string::npos) << out;
        plan.armed = false;

        // Edits are kept elsewhere, saved, dropped: the file stays as it was.
        insert_text(0, "mine ");
        frames(RECOVERY_DELAY_FRAMES);
        EXPECT_EQ(fallback_copy(), "mine the file's text\n");
        EXPECT_EQ(snapshot(RECOVERY), before);
        press(BTN_SAVE);
        EXPECT_EQ(read_file("menu.txt"), "mine the file's text\n");
        EXPECT_EQ(snapshot(RECOVERY), before);
        insert_text(0, "more ");
        frames(RECOVERY_DELAY_FRAMES);
        platform_double.launcher_present = false;
        EXPECT_EQ(exit_status_of_frame(BTN_QUIT_A | BTN_QUIT_B), 0);
        EXPECT_EQ(snapshot(RECOVERY), before);
        EXPECT_TRUE(entries_of(fallback_folder()).empty());
        if (std::string(h.what) == "a link to a secret") {
            EXPECT_EQ(read_file(secret), "root:x:0:0\n");
        }
    }
    remove(secret.c_str());
    if (skipped)
        GTEST_SKIP() << "another user's recovery file needs the privilege to become another user (run as root), "
                        "which this user has not; every other case ran";
}

/* ---------- 8. leftovers of kills ---------- */

// Temporaries of earlier saves and recovery writes go when the document
// opens; one written whole that is newer than the recovery file is offered
// as the recovery instead. One whose writer still runs is not touched.
TEST_F(safety_test, leftover_temporaries_go_and_a_whole_newer_one_is_offered)
{
    pid_t dead = fork();
    if (dead == 0)
        _exit(0);
    waitpid(dead, nullptr, 0);
    auto temporary = [&](const std::string &of, const std::string &text, bool whole, pid_t pid) {
        char hash[17];
        snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(content_hash(
                                                   text.data(), static_cast<int32_t>(text.size()))));
        std::string name = "." + of + "." + std::to_string(pid) + ".4." + hash + ".tmp";
        write_file(name, whole ? text : text.substr(0, text.size() / 2));
        return name;
    };
    auto age = [](const std::string &name, int seconds) {
        struct timespec times[2];
        clock_gettime(CLOCK_REALTIME, &times[0]);
        times[0].tv_sec -= seconds;
        times[1] = times[0];
        utimensat(AT_FDCWD, name.c_str(), times, 0);
    };
    struct {
        const char *what;
        std::function<void()> make;
        std::string shown;
        std::set<std::string> left;   // beside menu.txt after opening
    } cases[] = {
        {"a whole recovery temporary, no recovery file",
         [&] { temporary(RECOVERY, "typed text\n", true, dead); }, "typed text\n", {RECOVERY}},
        {"a whole recovery temporary, newer than the recovery file",
         [&] { write_file(RECOVERY, "older text\n"); age(RECOVERY, 60);
               temporary(RECOVERY, "newer text\n", true, dead); }, "newer text\n", {RECOVERY}},
        {"a whole recovery temporary, older than the recovery file",
         [&] { write_file(RECOVERY, "newer text\n");
               age(temporary(RECOVERY, "older text\n", true, dead), 60); }, "newer text\n", {RECOVERY}},
        {"a recovery temporary cut off halfway",
         [&] { temporary(RECOVERY, "a text cut off halfway\n", false, dead); }, "text\n", {}},
        {"a save's whole temporary",
         [&] { temporary("menu.txt", "saved text\n", true, dead); }, "saved text\n", {RECOVERY}},
        {"a save's temporary cut off", [&] { temporary("menu.txt", "saved text\n", false, dead); }, "text\n", {}},
        {"a temporary of this very process, earlier",
         [&] { temporary(RECOVERY, "typed text\n", true, getpid()); }, "typed text\n", {RECOVERY}},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.what);
        empty_folders();
        write_file("menu.txt", "text\n");
        c.make();
        restart();
        EXPECT_EQ(grid_content(), c.shown);
        std::set<std::string> left = c.left;
        left.insert("menu.txt");
        left.insert(claim_of("menu.txt"));
        EXPECT_EQ(entries_of("."), left);
        EXPECT_EQ(read_file("menu.txt"), "text\n");
    }

    // A writer that still runs (process 1, which holds the document's claim)
    // keeps its temporaries.
    empty_folders();
    write_file("menu.txt", "text\n");
    write_file(claim_of("menu.txt"), claim_by(1));
    const std::string running = temporary(RECOVERY, "its text\n", true, 1);
    restart();
    EXPECT_EQ(grid_content(), "text\n");
    EXPECT_TRUE(file_exists(running));

    // Whatever process has the id in a temporary's name, once this editor
    // holds the claim no other editor writes the document's temporaries: a
    // whole one is a leftover, taken.
    empty_folders();
    write_file("menu.txt", "text\n");
    temporary(RECOVERY, "typed text\n", true, 1);
    restart();
    EXPECT_EQ(grid_content(), "typed text\n");
}

/* ---------- 10, 11. signals ---------- */

// SIGHUP, SIGQUIT and SIGINT end the editor as SIGTERM does: as a quit
// request, status 1, the recovery copy written and kept.
TEST_F(safety_test, hangup_quit_and_interrupt_end_the_editor_as_a_shutdown_does)
{
    const std::string editor = std::string(QUILLET_BINARY_DIR) + "/quillet";
    for (int sig : {SIGTERM, SIGHUP, SIGQUIT, SIGINT}) {
        SCOPED_TRACE(strsignal(sig));
        empty_folders();
        write_file("menu.txt", "text\n");
        write_file(RECOVERY, "recovered text\n");
        int ends[2];
        ASSERT_EQ(pipe(ends), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            dup2(ends[1], STDOUT_FILENO);
            close(ends[0]);
            execl(editor.c_str(), "quillet", static_cast<char *>(nullptr));
            _exit(127);
        }
        close(ends[1]);
        // Once the document is loaded the handlers are in place.
        std::string out;
        char buffer[256];
        ssize_t n;
        while (out.find("file loaded") == std::string::npos && (n = read(ends[0], buffer, sizeof buffer)) > 0)
            out.append(buffer, static_cast<size_t>(n));
        if (out.empty()) {
            int status = 0;
            waitpid(child, &status, 0);
            close(ends[0]);
            if (WIFEXITED(status) && WEXITSTATUS(status) == 127)
                GTEST_SKIP() << editor << " does not run on this machine";
        }
        ASSERT_NE(out.find("file loaded"), std::string::npos) << out;
        kill(child, sig);
        int status = 0;
        waitpid(child, &status, 0);
        close(ends[0]);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "status " << status;
        EXPECT_EQ(copy_text(RECOVERY), "recovered text\n");
        EXPECT_EQ(read_file("menu.txt"), "text\n");
    }
}
