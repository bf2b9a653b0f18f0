// The button commands and cursor mode, one frame at a time through the double.
#include "support/child_process.h"
#include "support/editor_fixture.h"
#include "support/file_system.h"

#include <SDL.h>
#include <climits>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

class buttons_test : public editor_test {
protected:
    void SetUp() override
    {
        editor_test::SetUp();
        start();
        cwd_before = working_folder();
    }

    // The button pressed for one frame and released in the next.
    void press(uint32_t word)
    {
        frame(word);
        frame(0);
    }

    // The document open now, as the editor would save it.
    void open_with(const char *name, const std::string &content, int32_t cursor)
    {
        if (name != editor_state.doc_name)
            snprintf(editor_state.doc_name, NAME_SIZE, "%s", name);
        lay_out(content);
        editor_state.cursor = grid_offset(cursor);
    }

    static std::string working_folder()
    {
        char here[PATH_MAX];
        return getcwd(here, sizeof here) ? here : "";
    }

    std::string cwd_before;
};

} // namespace

TEST_F(buttons_test, each_command_acts_on_its_own_bits)
{
    struct row {
        const char *what;
        uint32_t word;
        int mode_after;        // from cursor mode
        int saves;
        size_t launcher_starts;
    } rows[] = {
        {"nothing", 0, 1, 0, 0},
        {"mode", BTN_MODE, 0, 0, 0},
        {"save", BTN_SAVE, 1, 1, 0},
        {"quit A alone", BTN_QUIT_A, 1, 0, 0},
        {"quit B alone", BTN_QUIT_B, 1, 0, 0},
        {"quit pair", BTN_QUIT_A | BTN_QUIT_B, 1, 0, 1},
        {"ignored bits", 0xFFF80000u | 0x0003E000u, 1, 0, 0},
        {"mode and save", BTN_MODE | BTN_SAVE, 0, 1, 0},
        {"save and quit pair", BTN_SAVE | BTN_QUIT_A | BTN_QUIT_B, 1, 1, 1},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        frame(0);   // every button let go: the next word is a new press
        reset_platform_double();
        editor_state.cursor_mode = 1;
        note_edit();   // something to save
        frame(r.word, {0});
        EXPECT_EQ(editor_state.cursor_mode, r.mode_after);
        EXPECT_EQ(platform_double.sync_runs, r.saves);
        EXPECT_EQ(platform_double.launcher_starts.size(), r.launcher_starts);
    }
}

TEST_F(buttons_test, the_mode_flips_once_per_press_however_long_it_is_held)
{
    frame(BTN_MODE, {BTN_MODE, BTN_MODE, BTN_MODE | STICK_UP, 0});
    EXPECT_EQ(editor_state.cursor_mode, 0);
    EXPECT_EQ(platform_double.keyboard_reads, 5);
    EXPECT_EQ(platform_double.frame_waits, 1); // no frame was drawn during the wait
    frame(BTN_MODE, {0});
    EXPECT_EQ(editor_state.cursor_mode, 1);
}

TEST_F(buttons_test, the_save_after_a_mode_switch_waits_for_the_release_and_still_saves)
{
    // The save button is let go during the wait; the frame's own word still holds it.
    note_edit();
    frame(BTN_MODE | BTN_SAVE, {BTN_MODE | BTN_SAVE, BTN_MODE, 0});
    EXPECT_EQ(editor_state.cursor_mode, 0);
    EXPECT_EQ(platform_double.calls, std::vector<std::string>{"sync"});
}

// A held save button saves once, like an accept: every frame would rewrite
// the file and run the sync program again. Each new press saves.
TEST_F(buttons_test, a_held_save_button_saves_once_per_press)
{
    for (int press = 0; press < 2; press++) {
        insert_text(0, "x");
        for (int i = 0; i < 5; i++)
            frame(BTN_SAVE);
        EXPECT_EQ(platform_double.sync_runs, press + 1);
        EXPECT_EQ(editor_state.save.unsaved, 0);
        frame(0);
    }
    EXPECT_EQ(read_file("menu.txt"), "xx");
}

// Held, the mode button's wait sleeps between its reads, and a quit request
// (a shutdown's signal) ends it at once with the edits in the recovery copy.
TEST_F(buttons_test, the_mode_release_wait_sleeps_between_reads_and_ends_at_a_quit_request)
{
    int reads = 0;
    platform_double.word_source = [&](uint32_t &word) {
        word = BTN_MODE;
        if (++reads == 50)
            platform_double.events.push_back(EVENT_QUIT);
        return true;
    };
    insert_text(0, "typed");
    uint32_t buttons = 0;
    int status = -1;
    try {
        run_frame(buttons);
    } catch (const platform_exit_request &request) {
        status = request.status;
    }
    EXPECT_EQ(status, 1);
    EXPECT_EQ(reads, 50);   // the first read is the frame's own
    EXPECT_EQ(platform_double.sleeps, 48);   // one between each two reads of the wait
    EXPECT_EQ(platform_double.clock_ms, 48u * MODE_RELEASE_SLEEP_MS);
    EXPECT_EQ(copy_text(".menu.txt.recovery"), "typed");
}

TEST_F(buttons_test, the_release_wait_ends_when_the_device_stops_answering)
{
    // The keyboard source fails at once: the wait's own word stays 0.
    frame(BTN_MODE);
    EXPECT_EQ(editor_state.cursor_mode, 0);

    frame(0);

    // A device that answers twice with the mode button and then falls
    // silent: every later frame keeps the last word, mode bit and all, and
    // yet the press flips the mode once, until a word without it arrives.
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_NONBLOCK), 0);
    editor_state.gpio_fd = ends[0];
    uint32_t words[2] = {BTN_MODE, BTN_MODE};
    ASSERT_EQ(write(ends[1], words, sizeof words), static_cast<ssize_t>(sizeof words));
    uint32_t buttons = 0;
    for (int i = 0; i < 5; i++) {
        run_frame(buttons);
        EXPECT_EQ(buttons, BTN_MODE);
        EXPECT_EQ(editor_state.cursor_mode, 1) << "frame " << i;
    }
    uint32_t released = 0, pressed = BTN_MODE;
    ASSERT_EQ(write(ends[1], &released, sizeof released), static_cast<ssize_t>(sizeof released));
    run_frame(buttons);
    ASSERT_EQ(write(ends[1], &pressed, sizeof pressed), static_cast<ssize_t>(sizeof pressed));
    run_frame(buttons);
    EXPECT_EQ(editor_state.cursor_mode, 0);
    close(ends[0]);
    close(ends[1]);
    editor_state.gpio_fd = -1;
}

TEST_F(buttons_test, a_launcher_that_does_not_start_leaves_the_working_folder_as_it_was)
{
    platform_double.launcher_folder = "/";   // a folder every machine has, unlike the launcher's
    frame(BTN_QUIT_A | BTN_QUIT_B);
    ASSERT_EQ(platform_double.launcher_starts.size(), 1u);
    EXPECT_EQ(platform_double.launcher_starts[0], "/usr/gp2x/gp2xmenu gp2xmenu /");
    EXPECT_EQ(working_folder(), cwd_before);
    // Held on, the attempt is made again in every frame.
    frame(BTN_QUIT_A | BTN_QUIT_B);
    EXPECT_EQ(platform_double.launcher_starts.size(), 2u);
    EXPECT_EQ(working_folder(), cwd_before);
}

TEST_F(buttons_test, with_no_launcher_on_the_machine_the_quit_pair_ends_the_editor_unsaved)
{
    platform_double.launcher_present = false;
    int status = -1;
    try {
        frame(BTN_QUIT_A | BTN_QUIT_B);
    } catch (const platform_exit_request &request) {
        status = request.status;
    }
    EXPECT_EQ(status, 0);
    EXPECT_EQ(platform_double.sync_runs, 0);
}

TEST_F(buttons_test, the_stick_moves_the_cursor_in_cursor_mode_only)
{
    lay_out("abcdef\nghijkl\nmnopqr\n");
    struct row {
        const char *what;
        uint32_t word;
        int32_t from, to;
    } rows[] = {
        {"right", STICK_RIGHT, 0, 1},
        {"left", STICK_LEFT, 3, 2},
        {"down", STICK_DOWN, 2, 42},
        {"up", STICK_UP, 42, 2},
        {"up then right", STICK_UP | STICK_RIGHT, 42, 3},
        {"down then left", STICK_DOWN | STICK_LEFT, 2, 41},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        editor_state.cursor = r.from;
        frame(r.word);
        EXPECT_EQ(editor_state.cursor, r.to);
    }
    editor_state.cursor_mode = 0;
    editor_state.cursor = 0;
    frame(STICK_RIGHT);
    EXPECT_EQ(editor_state.cursor, 0);
}

TEST_F(buttons_test, either_link_button_or_both_follow_the_link_once)
{
    for (uint32_t word : {BTN_LINK, BTN_LINK_ALT, BTN_LINK | BTN_LINK_ALT}) {
        SCOPED_TRACE(word);
        frame();   // each a press of its own
        reset_platform_double();
        lay_out("[b]\n");
        note_edit();
        strcpy(editor_state.doc_name, "a.txt");
        note_document_file();
        editor_state.cursor = 1;
        frame(word);
        EXPECT_STREQ(editor_state.doc_name, "b.txt");
        EXPECT_STREQ(editor_state.prev_doc_name, "a.txt");
        EXPECT_EQ(platform_double.sync_runs, 1); // the document left was saved once
    }
}

// A folder the user may enter but not read: the editor must still find its
// way back when the launcher does not start.
TEST_F(buttons_test, a_launcher_that_does_not_start_returns_even_to_an_unreadable_folder)
{
    SKIP_UNLESS_ANOTHER_USER_CAN_BE_HAD();   // its owner could list it
    SKIP_WITHOUT(folder_feature::permissions);
    chmod(".", 0711);
    ASSERT_EQ(mkdir("inside", 0711), 0);   // others may enter it, not list it
    platform_double.launcher_folder = "/";   // a folder every machine has, unlike the launcher's
    child_report seen = run_in_child(child_identity::another_user, [] {
        if (chdir("inside") != 0)
            return;
        leave_to_launcher();
        printf("%s\n", working_folder().c_str());
    });
    ASSERT_TRUE(seen.ran);
    EXPECT_EQ(seen.output, cwd_before + "/inside\n");
}

/* ---------- the way back ---------- */

// Where no link is under the cursor, a new press of the link button goes back
// to the document the last link was followed from, saving the one it leaves,
// with the cursor and the view where they were when the link was taken.
TEST_F(buttons_test, the_link_button_goes_back_where_no_link_is_under_the_cursor)
{
    std::string menu;
    for (int i = 0; i < 14; i++)
        menu += "line\n";
    menu += "see [notes] here\n";
    write_file("menu.txt", menu);
    open_with("menu.txt", menu, static_cast<int32_t>(menu.size()) - 10); // on "notes"
    int32_t link_cursor = editor_state.cursor;
    editor_state.view_top = 8 * ROW_WIDTH;

    press(BTN_LINK);
    ASSERT_STREQ(editor_state.doc_name, "notes.txt");
    insert_text(0, "new");
    editor_state.cursor = 3;

    frame(BTN_LINK_ALT); // either link button
    EXPECT_STREQ(editor_state.doc_name, "menu.txt");
    EXPECT_EQ(read_file("notes.txt"), "new");
    EXPECT_EQ(grid_content(), menu);
    EXPECT_EQ(editor_state.cursor, link_cursor);
    EXPECT_EQ(editor_state.view_top, 8 * ROW_WIDTH);
    EXPECT_STREQ(editor_state.prev_doc_name, "notes.txt");
    frame(0);

    // Nothing is left to go back to: a press where there is no link opens
    // the list of documents, and going back from there returns.
    editor_state.cursor = 0;
    press(BTN_LINK);
    EXPECT_STREQ(editor_state.doc_name, DOCUMENT_LIST_NAME);
    EXPECT_EQ(read_file("menu.txt"), menu);
    press(BTN_LINK);
    EXPECT_STREQ(editor_state.doc_name, "menu.txt");
    EXPECT_EQ(editor_state.cursor, 0);
}

TEST_F(buttons_test, a_held_link_button_never_goes_back_and_a_failed_save_stays)
{
    open_with("menu.txt", "[notes]", 1);
    // Held on: the link is followed, and the new document's empty place is no
    // reason to turn back while the button is still down.
    frame(BTN_LINK);
    frame(BTN_LINK);
    frame(BTN_LINK);
    EXPECT_STREQ(editor_state.doc_name, "notes.txt");
    frame(0);

    // Going back saves first, just as a link does; where the save fails the
    // editor stays, and goes once the document can be saved.
    insert_text(0, "keep me");
    ASSERT_EQ(mkdir("notes.txt", 0700), 0);
    press(BTN_LINK);
    EXPECT_STREQ(editor_state.doc_name, "notes.txt");
    EXPECT_EQ(editor_state.save.failed, 1);
    EXPECT_EQ(grid_content(), "keep me");
    ASSERT_EQ(rmdir("notes.txt"), 0);
    press(BTN_LINK);
    EXPECT_STREQ(editor_state.doc_name, "menu.txt");
    EXPECT_EQ(read_file("notes.txt"), "keep me");
}

// The trail goes back link by link; a link to the open document, or one whose
// file is refused, is no step; the oldest step gives way when it is full.
TEST_F(buttons_test, going_back_retraces_the_links_one_by_one)
{
    open_with("menu.txt", "[menu] [a]", 1);
    press(BTN_LINK);                       // to itself
    EXPECT_EQ(editor_state.back_trail_count, 0);
    write_file("big.txt", std::string(MAX_DOC_BYTES + 1, 'x'));
    open_with("menu.txt", "[big] [a]", 1);
    press(BTN_LINK);                       // refused: the menu stays open
    EXPECT_STREQ(editor_state.doc_name, "menu.txt");
    EXPECT_EQ(editor_state.back_trail_count, 0);

    // d0 -> d1 -> ... -> d20, one more than the trail holds.
    open_with("d0.txt", "[d1]", 1);
    for (int i = 1; i <= 20; i++) {
        press(BTN_LINK);
        ASSERT_EQ(editor_state.doc_name, "d" + std::to_string(i) + ".txt");
        open_with(editor_state.doc_name, "x [d" + std::to_string(i + 1) + "]", 3);
    }
    editor_state.cursor = 0;
    std::vector<std::string> visited;
    for (int i = 0; i < BACK_TRAIL_SIZE + 2; i++) {
        press(BTN_LINK);
        visited.push_back(editor_state.doc_name);
        editor_state.cursor = 0;
    }
    std::vector<std::string> expected;
    for (int i = 19; i >= 20 - BACK_TRAIL_SIZE; i--)
        expected.push_back("d" + std::to_string(i) + ".txt");
    // The oldest steps are gone: the list of documents opens instead, and
    // going back from it returns.
    expected.push_back(DOCUMENT_LIST_NAME);
    expected.push_back("d4.txt");
    EXPECT_EQ(visited, expected);
}

/* ---------- the held stick ---------- */

TEST(cursor_step_test, a_held_stick_moves_once_waits_then_moves_every_frame_and_doubles_every_quarter_second)
{
    const std::pair<int32_t, int32_t> steps[] = {
        {1, 1}, {2, 0}, {6, 0}, {7, 1}, {10, 1}, {11, 2}, {15, 2}, {16, 4}, {20, 4}, {21, 8},
        {55, 512}, {56, 1024}, {100000, 1024},
    };
    for (auto [held, step] : steps)
        EXPECT_EQ(cursor_step(held), step) << held;
}

// A full grid of one-character lines: every row is a line, so the cursor's
// row counts the moves. Taps move one row each; a held stick crosses all of
// it in under four seconds of frames, with the cursor on the screen in every
// frame once it speeds up.
TEST_F(buttons_test, a_held_stick_speeds_up_and_the_view_keeps_the_cursor_on_screen)
{
    std::string lines;
    for (int i = 0; i < GRID_ROWS - 1; i++)
        lines += "x\n";
    lay_out(lines);
    const int32_t last_row = GRID_ROWS - 1;

    for (int i = 0; i < 3; i++)
        press(STICK_DOWN);
    EXPECT_EQ(editor_state.cursor, 3 * ROW_WIDTH);

    int frames = 0;
    int32_t row = editor_state.cursor / ROW_WIDTH;
    while (row < last_row && frames < 200) {
        frame(STICK_DOWN);
        frames++;
        int32_t now = editor_state.cursor / ROW_WIDTH;
        ASSERT_EQ(now - row, cursor_step(frames) < last_row - row ? cursor_step(frames) : last_row - row)
            << frames;
        row = now;
        if (frames > HOLD_DELAY_FRAMES) {
            int32_t screen_row = row - editor_state.view_top / ROW_WIDTH;
            ASSERT_TRUE(screen_row >= 0 && screen_row < VISIBLE_ROWS) << frames;
        }
    }
    EXPECT_EQ(row, last_row);
    EXPECT_LE(frames, 4 * 1000 / FRAME_DELAY_MS);

    // Another direction, a mode switch or a rest starts slow again.
    frame(STICK_UP);
    EXPECT_EQ(editor_state.cursor / ROW_WIDTH, last_row - 1);
    for (int i = 0; i < 30; i++)
        frame(STICK_UP);
    frame(BTN_MODE | STICK_UP, {0});
    int32_t before = editor_state.cursor / ROW_WIDTH;
    frame(BTN_MODE | STICK_UP, {0});
    EXPECT_EQ(editor_state.cursor / ROW_WIDTH, before - 1);
    frame(0);
    frame(STICK_RIGHT);
    EXPECT_EQ(editor_state.cursor % ROW_WIDTH, 1);
}

/* ---------- the jumps ---------- */

// The diagonals in cursor mode: Home and End go to the line's start and end,
// through its wrapped rows; the page keys move a screen of rows, the view
// with the cursor. The long line takes rows 1 to 3; the text ends on row 41.
TEST_F(buttons_test, the_diagonals_jump_to_the_line_ends_and_by_a_screen)
{
    std::string text = "short\n" + std::string(90, 'w') + "\n";
    for (int i = 3; i < 40; i++)
        text += "line " + std::to_string(i) + "\n";
    struct row {
        const char *what;
        uint32_t word;
        int32_t cursor, view_top;          // before
        int32_t cursor_after, view_after;
    } rows[] = {
        {"home in a wrapped row", STICK_UP_LEFT, 2 * ROW_WIDTH + 5, 0, ROW_WIDTH, 0},
        {"end from the line's first row", STICK_DOWN_LEFT, ROW_WIDTH + 3, 0, 3 * ROW_WIDTH + 10, 0},
        {"home on the first line", STICK_UP_LEFT, 4, 0, 0, 0},
        {"end of a short line", STICK_DOWN_LEFT, 0, 0, 5, 0},
        {"page down", STICK_DOWN_RIGHT, 5 * ROW_WIDTH + 2, 2 * ROW_WIDTH, 15 * ROW_WIDTH + 2, 12 * ROW_WIDTH},
        {"page up", STICK_UP_RIGHT, 15 * ROW_WIDTH + 2, 12 * ROW_WIDTH, 5 * ROW_WIDTH + 2, 2 * ROW_WIDTH},
        {"page up near the top", STICK_UP_RIGHT, 3 * ROW_WIDTH + 1, 0, 1, 0},
        {"page down to the text end", STICK_DOWN_RIGHT, 35 * ROW_WIDTH, 30 * ROW_WIDTH, 41 * ROW_WIDTH, 36 * ROW_WIDTH},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        lay_out(text);
        editor_state.cursor = r.cursor;
        editor_state.view_top = r.view_top;
        frame(r.word);
        EXPECT_EQ(editor_state.cursor, r.cursor_after);
        EXPECT_EQ(editor_state.view_top, r.view_after);
        frame(0);
    }

    // Held, a page key repeats as the stick does: once, then after the wait
    // in every frame, by one screen each time.
    lay_out(text);
    std::vector<int32_t> rows_by_frame;
    for (int f = 1; f <= 8; f++) {
        frame(STICK_DOWN_RIGHT);
        rows_by_frame.push_back(editor_state.cursor / ROW_WIDTH);
    }
    EXPECT_EQ(rows_by_frame, (std::vector<int32_t>{10, 10, 10, 10, 10, 10, 20, 30}));
}

// A tap of a human hand lasts 60 to 200 ms: whatever frames it falls into,
// the cursor moves one place. Longer, it goes on after the wait.
TEST_F(buttons_test, a_tap_moves_one_place_and_a_hold_repeats_after_the_wait)
{
    lay_out(std::string(39, 'x') + "\n" + std::string(39, 'x') + "\n");
    for (int frames_held = 1; frames_held <= 10; frames_held++) {
        SCOPED_TRACE(frames_held);
        editor_state.cursor = 0;
        for (int f = 0; f < frames_held; f++)
            frame(STICK_RIGHT);
        frame(0);
        const int32_t expected = frames_held <= REPEAT_DELAY_FRAMES ? 1 : 1 + frames_held - REPEAT_DELAY_FRAMES;
        EXPECT_EQ(editor_state.cursor, expected);
    }
}
