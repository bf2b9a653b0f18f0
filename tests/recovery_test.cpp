// The recovery file: edits kept beside their document until they are saved,
// and brought back when the document is opened again.
#include "support/child_process.h"
#include "support/editor_fixture.h"

#include <SDL.h>

#include <filesystem>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

namespace {

const std::string RECOVERY = ".menu.txt.recovery";

class recovery_test : public editor_test {
protected:
    void SetUp() override
    {
        editor_test::SetUp();
        write_file("menu.txt", "hello\n");
        start();
    }

    // Frames with nothing held; a save's progress line is swallowed.
    void frames(int count, uint32_t word = 0)
    {
        for (int i = 0; i < count; i++) {
            ::testing::internal::CaptureStdout();
            frame(word);
            ::testing::internal::GetCapturedStdout();
        }
    }

    // The editor as the next start finds it: a fresh state, the same folder.
    void restart()
    {
        SDL_Quit();
        reset_editor_state();
        reset_platform_double();
        start();
    }

    // A press of a button, let go in the next frame.
    void press(uint32_t word)
    {
        frames(1, word);
        frames(1);
    }

    // Everything in the working folder and the state folder gone.
    void empty_folders()
    {
        for (const std::string &folder : {folder_.path(), state_.path()})
            for (const auto &entry : std::filesystem::directory_iterator(folder))
                std::filesystem::remove_all(entry.path());
    }
};

} // namespace

TEST_F(recovery_test, edits_reach_the_recovery_file_after_the_delay_and_a_save_removes_it)
{
    insert_text(0, "x");
    frames(RECOVERY_DELAY_FRAMES - 1);
    EXPECT_FALSE(file_exists(RECOVERY));
    frames(1);
    EXPECT_EQ(copy_text(RECOVERY), "xhello\n");
    EXPECT_EQ(read_file("menu.txt"), "hello\n");

    // Typing on: one write per delay, never one per edit.
    for (int i = 0; i < RECOVERY_DELAY_FRAMES - 1; i++) {
        insert_text(1, "y");
        frames(1);
    }
    EXPECT_EQ(copy_text(RECOVERY), "xhello\n");
    frames(1);
    EXPECT_EQ(copy_text(RECOVERY), "x" + std::string(RECOVERY_DELAY_FRAMES - 1, 'y') + "hello\n");

    frames(1, BTN_SAVE);
    EXPECT_FALSE(file_exists(RECOVERY));
    EXPECT_EQ(editor_state.save.unsaved, 0);
    frames(2 * RECOVERY_DELAY_FRAMES);
    EXPECT_FALSE(file_exists(RECOVERY));
}

TEST_F(recovery_test, edits_that_undo_themselves_leave_nothing_unsaved)
{
    insert_text(0, "x");
    frames(RECOVERY_DELAY_FRAMES);
    ASSERT_TRUE(file_exists(RECOVERY));
    editor_state.cursor = 1;
    backspace();
    EXPECT_EQ(editor_state.save.unsaved, 1);
    frames(RECOVERY_DELAY_FRAMES);
    EXPECT_EQ(editor_state.save.unsaved, 0);
    EXPECT_FALSE(file_exists(RECOVERY));
}

// The recovered text opens with the cursor where its edits end, which is
// where the writing stopped, and the view already on it.
TEST_F(recovery_test, the_recovered_text_opens_where_the_writing_stopped)
{
    std::string long_text, long_edited;
    for (int i = 0; i < 100; i++) {
        long_text += "line\n";
        long_edited += i == 80 ? "lime!\n" : "line\n";
    }
    struct row {
        const char *what;
        std::string file, recovered;
        int32_t cursor;
    } rows[] = {
        {"written at the start", "hello\n", "lost? hello\n", 6},
        {"a line added at the end", "hello\n", "hello\nworld", ROW_WIDTH + 5},
        {"a word changed far down", long_text, long_edited, 80 * ROW_WIDTH + 5},
        {"a letter taken out", "hello\n", "helo\n", 3},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        write_file("menu.txt", r.file);
        write_file(RECOVERY, r.recovered);
        restart();
        ASSERT_STREQ(editor_state.notice.text, "Recovered");
        EXPECT_EQ(editor_state.cursor, r.cursor);
        EXPECT_GE(editor_state.cursor, editor_state.view_top);
        EXPECT_LT(editor_state.cursor, editor_state.view_top + VIEW_BYTES);
        EXPECT_EQ(editor_state.view_top % ROW_WIDTH, 0);
    }
}

TEST_F(recovery_test, the_next_start_shows_the_recovered_text_unsaved_and_leaves_the_file_alone)
{
    insert_text(0, "lost? ");
    frames(RECOVERY_DELAY_FRAMES);
    restart();
    EXPECT_EQ(grid_content(), "lost? hello\n");
    EXPECT_EQ(editor_state.save.unsaved, 1);
    EXPECT_STREQ(editor_state.notice.text, "Recovered");
    EXPECT_EQ(read_file("menu.txt"), "hello\n");
    EXPECT_EQ(editor_state.cursor, 6);   // where the writing stopped
    // It stays until the user saves.
    frames(2 * RECOVERY_DELAY_FRAMES);
    EXPECT_EQ(copy_text(RECOVERY), "lost? hello\n");
    frames(1, BTN_SAVE);
    EXPECT_EQ(read_file("menu.txt"), "lost? hello\n");
    EXPECT_FALSE(file_exists(RECOVERY));

    // A save cut off between the document and its recovery file: the text is
    // in the document already, and nothing is marked.
    write_file(RECOVERY, "lost? hello\n");
    restart();
    EXPECT_EQ(editor_state.save.unsaved, 0);
    EXPECT_STREQ(editor_state.notice.text, "");
    EXPECT_FALSE(file_exists(RECOVERY));
}

TEST_F(recovery_test, a_new_document_that_was_never_saved_comes_back_too)
{
    write_file(".notes.txt.recovery", "typed in notes\n");
    lay_out("[notes]\n");
    ::testing::internal::CaptureStdout();
    follow_link();
    ::testing::internal::GetCapturedStdout();
    EXPECT_STREQ(editor_state.doc_name, "notes.txt");
    EXPECT_EQ(grid_content(), "typed in notes\n");
    EXPECT_EQ(editor_state.save.unsaved, 1);
    EXPECT_FALSE(file_exists("notes.txt"));
}

// The window closed, or a shutdown's SIGTERM: the document is not written,
// but the edits are, at once, into the recovery file. The quit pair leaves
// without saving on purpose, so it takes the recovery file with it.
TEST_F(recovery_test, a_quit_request_keeps_the_edits_and_the_quit_pair_drops_them)
{
    insert_text(0, "x");
    frames(1);
    platform_double.events.push_back(EVENT_QUIT);
    EXPECT_EQ(exit_status_of_frame(0), 1);
    EXPECT_EQ(read_file("menu.txt"), "hello\n");
    EXPECT_EQ(copy_text(RECOVERY), "xhello\n");

    restart();
    EXPECT_EQ(grid_content(), "xhello\n");
    platform_double.launcher_present = false;
    EXPECT_EQ(exit_status_of_frame(BTN_QUIT_A | BTN_QUIT_B), 0);
    EXPECT_FALSE(file_exists(RECOVERY));
    EXPECT_EQ(read_file("menu.txt"), "hello\n");
}

// Two editors on one document: the first to open it writes it. The second
// shows it read-only ("In another editor") and never writes, replaces,
// takes or removes the first one's recovery copy, whatever it does; so when
// the first is killed, the next start brings its edits back.
TEST_F(recovery_test, a_second_editor_never_touches_the_first_ones_edits)
{
    struct {
        const char *what;
        std::function<void(live_child &first)> second;   // while the first has edits in its recovery copy
    } cases[] = {
        {"the second types, the first is killed, the second saves", [this](live_child &first) {
             insert_text(0, "second ");
             first.kill_now();
             frames(RECOVERY_DELAY_FRAMES);
             press(BTN_SAVE);
             EXPECT_STREQ(editor_state.notice.text, "In another editor");
         }},
        {"the second, without edits, leaves by the quit pair", [](live_child &) {
             platform_double.launcher_present = false;
             EXPECT_EQ(exit_status_of_frame(BTN_QUIT_A | BTN_QUIT_B), 0);
         }},
        {"the second types and saves", [this](live_child &) {
             insert_text(0, "second ");
             press(BTN_SAVE);
             frames(RECOVERY_DELAY_FRAMES);
         }},
        {"the second types and gets a quit request", [](live_child &) {
             insert_text(0, "second ");
             platform_double.events.push_back(EVENT_QUIT);
             EXPECT_EQ(exit_status_of_frame(0), 1);
         }},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.what);
        empty_folders();
        write_file("menu.txt", "shared\n");
        live_child first([] { edit_into_recovery_copy("menu.txt", "first "); });
        ASSERT_TRUE(first.ready());
        const std::string copy = read_file(RECOVERY);
        ASSERT_TRUE(file_exists(RECOVERY));

        restart();
        EXPECT_EQ(editor_state.other_writer, 1);
        EXPECT_STREQ(editor_state.notice.text, "In another editor");
        EXPECT_EQ(grid_content(), "shared\n");   // the file, not the other's copy
        c.second(first);
        EXPECT_EQ(grid_content(), "shared\n");
        first.kill_now();
        EXPECT_EQ(read_file("menu.txt"), "shared\n");
        EXPECT_EQ(read_file(RECOVERY), copy);

        // Opened again, now that the first is gone: its edits.
        restart();
        EXPECT_EQ(editor_state.other_writer, 0);
        EXPECT_EQ(grid_content(), "first shared\n");
        EXPECT_EQ(editor_state.save.unsaved, 1);
        EXPECT_STREQ(editor_state.notice.text, "Recovered");
    }
}

// Whose a claim is: a process that is gone, or a process id that another
// program has now (the machine was restarted), holds nothing; a claim cut
// off before it was written is as good as none. The claim goes when the
// editor leaves the document, however it leaves.
TEST_F(recovery_test, a_claim_holds_while_its_editor_lives_and_goes_with_it)
{
    pid_t dead = fork();
    if (dead == 0)
        _exit(0);
    waitpid(dead, nullptr, 0);

    struct {
        const char *what;
        std::string claim;
        bool held;
    } claims[] = {
        {"its editor is gone", "quillet-editor " + std::to_string(dead) + " 12345\n", false},
        {"its process id is another program's", claim_by(1, true), false},
        {"its editor still runs", claim_by(1), true},
        {"cut off before it was written", "", false},
        {"cut off halfway", "quillet-edi", false},
    };
    for (auto &c : claims) {
        SCOPED_TRACE(c.what);
        empty_folders();
        write_file("menu.txt", "text\n");
        write_file(RECOVERY, "typed text\n");
        write_file(claim_of("menu.txt"), c.claim);
        restart();
        EXPECT_EQ(editor_state.other_writer, c.held ? 1 : 0);
        EXPECT_EQ(grid_content(), c.held ? "text\n" : "typed text\n");
        const std::string mine = "quillet-editor " + std::to_string(getpid()) + " ";
        EXPECT_EQ(read_file(claim_of("menu.txt")).rfind(mine, 0) == 0, !c.held);
    }

    // Left by a link, by the quit pair, by a quit request: no claim stays.
    struct {
        const char *what;
        std::function<void()> leave;
    } leavings[] = {
        {"a link", [this] {
             lay_out("[b]\n");
             press(BTN_LINK);
             ASSERT_STREQ(editor_state.doc_name, "b.txt");
             EXPECT_TRUE(file_exists(claim_of("b.txt")));
         }},
        {"the quit pair", [] {
             platform_double.launcher_present = false;
             EXPECT_EQ(exit_status_of_frame(BTN_QUIT_A | BTN_QUIT_B), 0);
         }},
        {"a quit request", [] {
             platform_double.events.push_back(EVENT_QUIT);
             EXPECT_EQ(exit_status_of_frame(0), 1);
         }},
    };
    for (auto &l : leavings) {
        SCOPED_TRACE(l.what);
        empty_folders();
        write_file("menu.txt", "text\n");
        restart();
        ASSERT_TRUE(file_exists(claim_of("menu.txt")));
        l.leave();
        EXPECT_FALSE(file_exists(claim_of("menu.txt")));
    }
}

// A cut in-place rewrite of a shorter text leaves it followed by the zeros
// of the old length, and the grid shows the file without them: the copy of
// the text is no copy of what the file holds. It is offered, the file taken
// as torn, and it stays through the quit pair until a save mends the file.
TEST_F(recovery_test, a_copy_equal_to_a_file_but_for_its_nul_bytes_stays_until_a_save)
{
    write_file("menu.txt", std::string("hi\n") + std::string(5, '\0'));
    write_file(RECOVERY, "hi\n");
    restart();
    EXPECT_EQ(grid_content(), "hi\n");
    EXPECT_EQ(editor_state.save.unsaved, 1);
    EXPECT_EQ(editor_state.save.locked, 0);
    platform_double.launcher_present = false;
    EXPECT_EQ(exit_status_of_frame(BTN_QUIT_A | BTN_QUIT_B), 0);
    EXPECT_EQ(copy_text(RECOVERY), "hi\n");

    restart();
    frames(1, BTN_SAVE);
    EXPECT_EQ(read_file("menu.txt"), "hi\n");
    EXPECT_FALSE(file_exists(RECOVERY));
}

// A copy knows the file text it extends. When another program changed the
// file after the copy was made (the editor then killed, or refused with
// "Changed on disk" and then ended), the restart brings the edits back with
// "Changed on disk" standing: one press never writes over the newer file,
// the second does.
TEST_F(recovery_test, a_copy_over_a_changed_file_keeps_changed_on_disk_standing)
{
    // Another program adds a line (written whole: fusefat takes no O_APPEND).
    auto append = [] { write_file("menu.txt", "hello\ntheirs\n"); };
    struct {
        const char *what;
        std::function<void()> before_restart;
    } cases[] = {
        {"killed, then another program appends", [&] {
             insert_text(0, "mine ");
             frames(RECOVERY_DELAY_FRAMES);
             append();
         }},
        {"refused as changed on disk, then a quit request", [&] {
             insert_text(0, "mine ");
             append();
             press(BTN_SAVE);
             ASSERT_EQ(editor_state.save.conflict, 1);
             platform_double.events.push_back(EVENT_QUIT);
             EXPECT_EQ(exit_status_of_frame(0), 1);
         }},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.what);
        empty_folders();
        write_file("menu.txt", "hello\n");
        restart();
        c.before_restart();
        const std::string theirs = read_file("menu.txt");
        ASSERT_EQ(theirs, "hello\ntheirs\n");

        restart();
        EXPECT_EQ(grid_content(), "mine hello\n");
        EXPECT_STREQ(editor_state.notice.text, "Recovered");
        EXPECT_EQ(editor_state.save.conflict, 1);
        press(BTN_SAVE);
        EXPECT_EQ(read_file("menu.txt"), theirs);
        EXPECT_EQ(editor_state.save.conflict, 1);
        press(BTN_SAVE);
        EXPECT_EQ(read_file("menu.txt"), "mine hello\n");
    }

    // An older editor's copy says nothing of what it extends: over a file
    // changed since it was written, "Changed on disk" stands; over one that
    // was not, it is offered as any copy.
    for (bool changed : {true, false}) {
        SCOPED_TRACE(changed ? "an older copy, the file changed since" : "an older copy, the file as it was");
        empty_folders();
        write_file("menu.txt", "hello\n");
        write_file(RECOVERY, "older copy hello\n");
        struct utimbuf copy_time = {1000000000, 1000000000}, file_time = {1000000100, 1000000100};
        utime(RECOVERY.c_str(), &copy_time);
        if (changed)
            utime("menu.txt", &file_time);
        else
            utime("menu.txt", &copy_time);
        restart();
        EXPECT_EQ(grid_content(), "older copy hello\n");
        EXPECT_EQ(editor_state.save.conflict, changed ? 1 : 0);
        press(BTN_SAVE);
        EXPECT_EQ(read_file("menu.txt"), changed ? "hello\n" : "older copy hello\n");
    }
}

// A copy holds the document's content as its file would, in the file's own
// encoding, and comes back in it: a file of ASCII that gained an accent is
// UTF-8 from then on, an 8-bit one stays bytes even where they would read as
// UTF-8. An older editor's copy, which says nothing of its encoding, is
// told by its bytes, and UTF-8 of characters the grid has none for comes
// back as the bytes it was.
TEST_F(recovery_test, edits_are_kept_and_taken_back_in_the_documents_encoding)
{
    const std::string BOM = "\xEF\xBB\xBF";
    struct {
        const char *label;
        std::string file;
        std::string typed;       // at the start, Latin-9; empty: `copy` is written as an older editor's
        std::string copy;        // the copy's text: what a save then writes
        std::string grid;        // what the next start shows
        int32_t eight_bit;
    } cases[] = {
        {"ASCII gains an accent", "hello\n", "\xE9", "\xC3\xA9hello\n", "\xE9hello\n", 0},
        {"UTF-8", "caf\xC3\xA9\n", "\xA4 ", "\xE2\x82\xAC caf\xC3\xA9\n", "\xA4 caf\xE9\n", 0},
        {"8-bit", "caf\xE9\n", "\xA4 ", "\xA4 caf\xE9\n", "\xA4 caf\xE9\n", 1},
        {"8-bit that reads as UTF-8", "\xA9\n", "\xC3", "\xC3\xA9\n", "\xC3\xA9\n", 1},
        {"byte order mark, CR LF", BOM + "d\xC3\xA9j\xC3\xA0\r\nvu\r\n", "\xC7", BOM + "\xC3\x87" "d\xC3\xA9j\xC3\xA0\r\nvu\r\n",
         "\xC7" "d\xE9j\xE0\nvu\n", 0},
        {"an older editor's UTF-8", "caf\xC3\xA9\n", "", "caf\xC3\xA9 cr\xC3\xA8me\n", "caf\xE9 cr\xE8me\n", 0},
        {"an older editor's, outside the set", "hello\n", "", "\xF0\x9F\x98\x80 hello\n", "\xF0\x9F\x98\x80 hello\n", 1},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.label);
        empty_folders();
        write_file("menu.txt", c.file);
        if (c.typed.empty())
            write_file(RECOVERY, c.copy);
        restart();
        if (!c.typed.empty()) {
            ASSERT_EQ(editor_state.save.unsaved, 0);
            insert_text(0, c.typed.c_str());
            frames(RECOVERY_DELAY_FRAMES);
            EXPECT_TRUE(copy_text(RECOVERY) == c.copy);
            restart();
        }
        EXPECT_TRUE(grid_content() == c.grid);
        EXPECT_EQ(editor_state.encoding.eight_bit, c.eight_bit);
        EXPECT_EQ(editor_state.save.unsaved, 1);
        EXPECT_STREQ(editor_state.notice.text, "Recovered");
        EXPECT_TRUE(read_file("menu.txt") == c.file);
        if (!c.typed.empty()) {
            EXPECT_EQ(editor_state.cursor, static_cast<int32_t>(c.typed.size()));   // where the writing stopped
        }
        frames(1, BTN_SAVE);
        EXPECT_TRUE(read_file("menu.txt") == c.copy);
        EXPECT_FALSE(file_exists(RECOVERY));
    }
}

// A file that came to hold a character outside Latin-9 after a copy of its
// edits was made: the copy comes back to be read, but the file stays locked,
// since a save would lose what the grid cannot hold.
TEST_F(recovery_test, a_copy_over_a_file_now_outside_latin9_never_writes_it)
{
    write_file("menu.txt", "caf\xC3\xA9\n");
    restart();
    insert_text(0, "un ");
    frames(RECOVERY_DELAY_FRAMES);
    const std::string changed = "caf\xC3\xA9 \xE2\x98\x95\n";   // another program adds a cup of coffee
    write_file("menu.txt", changed);
    restart();
    EXPECT_TRUE(grid_content() == "un caf\xE9\n");
    EXPECT_EQ(editor_state.save.locked, 1);
    EXPECT_STREQ(editor_state.notice.text, "U+2615 not Latin-9");
    frames(1, BTN_SAVE);
    frames(1, BTN_SAVE);   // not even a second press
    EXPECT_TRUE(read_file("menu.txt") == changed);
    EXPECT_TRUE(copy_text(RECOVERY) == "un caf\xC3\xA9\n");
}
