// The recovery file: edits kept beside their document until they are saved,
// and brought back when the document is opened again.
#include "support/editor_fixture.h"

#include <SDL.h>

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

};

} // namespace

TEST_F(recovery_test, edits_reach_the_recovery_file_after_the_delay_and_a_save_removes_it)
{
    insert_text(0, "x");
    frames(RECOVERY_DELAY_FRAMES - 1);
    EXPECT_FALSE(file_exists(RECOVERY));
    frames(1);
    EXPECT_EQ(read_file(RECOVERY), "xhello\n");
    EXPECT_EQ(read_file("menu.txt"), "hello\n");

    // Typing on: one write per delay, never one per edit.
    for (int i = 0; i < RECOVERY_DELAY_FRAMES - 1; i++) {
        insert_text(1, "y");
        frames(1);
    }
    EXPECT_EQ(read_file(RECOVERY), "xhello\n");
    frames(1);
    EXPECT_EQ(read_file(RECOVERY), "x" + std::string(RECOVERY_DELAY_FRAMES - 1, 'y') + "hello\n");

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
    EXPECT_EQ(read_file(RECOVERY), "lost? hello\n");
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
    EXPECT_EQ(read_file(RECOVERY), "xhello\n");

    restart();
    EXPECT_EQ(grid_content(), "xhello\n");
    platform_double.launcher_present = false;
    EXPECT_EQ(exit_status_of_frame(BTN_QUIT_A | BTN_QUIT_B), 0);
    EXPECT_FALSE(file_exists(RECOVERY));
    EXPECT_EQ(read_file("menu.txt"), "hello\n");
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
    EXPECT_EQ(read_file(RECOVERY), "hi\n");

    restart();
    frames(1, BTN_SAVE);
    EXPECT_EQ(read_file("menu.txt"), "hi\n");
    EXPECT_FALSE(file_exists(RECOVERY));
}
