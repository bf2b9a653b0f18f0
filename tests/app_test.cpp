// Start-up, the frame loop and the screen it draws.
#include "support/editor_fixture.h"
#include "support/stroke_script.h"

#include <SDL.h>
#include <cstdlib>
#include <climits>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>
#include <fcntl.h>
#include <unistd.h>
#include <sys/stat.h>

using app_test = editor_test;

namespace {

// The cursor cell of row r, column c: its four corners cyan, the pixels
// diagonally outside them not (the text drawn inside may cover the rest).
bool cell_drawn_at(int r, int c)
{
    int x1 = 8 * c, y1 = 16 * r + 16, x2 = x1 + 8, y2 = y1 + 16;
    uint32_t cyan = as_screen(COLOUR_CYAN);
    return pixel(x1, y1) == cyan && pixel(x2, y1) == cyan && pixel(x1, y2) == cyan &&
           pixel(x2, y2) == cyan && pixel(x2 + 1, y2 + 1) != cyan &&
           (x1 == 0 || pixel(x1 - 1, y1) != cyan);
}

} // namespace

/* ---------- start-up ---------- */

TEST(app_state_test, the_record_starts_in_cursor_mode_with_all_else_zero)
{
    // What the editor's own static record holds at process start, before
    // anything (tests included) resets it.
    static editor_state_t at_start;
    EXPECT_EQ(at_start.cursor_mode, 1);
    EXPECT_EQ(at_start.cursor, 0);
    EXPECT_EQ(at_start.char_table_read, 0);
    EXPECT_EQ(at_start.gpio_fd, -1);  // no button device: a desktop until one is opened
    EXPECT_EQ(at_start.text_grid[0], 0);
    EXPECT_EQ(at_start.stroke[0], 0);
}

TEST_F(app_test, startup_prints_its_lines_in_order_with_and_without_a_first_document)
{
    EXPECT_EQ(start(), "sdl_init\nsurface\nconfig loaded\nfinding menu.txt\nfile loaded\n"
                       "no edgechar.cfg in " + folder_.path() +
                       ": strokes will write nothing until there is one\n");
    EXPECT_EQ(editor_state.gpio_fd, -1);
    EXPECT_STREQ(editor_state.doc_name, "menu.txt");
    EXPECT_STREQ(editor_state.prev_doc_name, "menu.txt");
    EXPECT_EQ(editor_state.cursor_mode, 1);
    SDL_Quit();

    reset_editor_state();
    write_file("menu.txt", "hello\n");
    write_file("edgechar.cfg", "a=134\n");
    EXPECT_EQ(start(), "sdl_init\nsurface\nconfig loaded\nfinding menu.txt\nfound menu.txt\n"
                       "loading menu.txt\nloaded\nfile loaded\n");
    EXPECT_EQ(editor_state.char_table_count, 1);
    EXPECT_EQ(grid_content(), "hello\n");
    EXPECT_EQ(editor_state.cursor, 0);
    EXPECT_EQ(editor_state.view_top, 0);
}

// Strokes write nothing without a table; the editor starts all the same and
// says so, on standard output after its usual lines and on the screen for as
// long as it lasts, below a failed save, which matters more.
TEST_F(app_test, without_a_character_table_the_editor_starts_and_says_strokes_write_nothing)
{
    struct row {
        const char *what;
        const char *table;    // nullptr: no file
        const char *line;     // the line after "file loaded" around the folder, or "" for none
        int notice_cells;     // of red text right of the mode line
    } rows[] = {
        {"no file", nullptr, "no edgechar.cfg in @: strokes will write nothing until there is one\n", 15},
        {"no strokes in it", "\n\nnothing here\n", "edgechar.cfg in @ holds no strokes: strokes will write nothing\n", 16},
        {"a table", "a=134\n", "", 0},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        reset_editor_state();
        remove("edgechar.cfg");
        if (r.table)
            write_file("edgechar.cfg", r.table);
        std::string out = start();
        std::string line = r.line;
        if (size_t at = line.find('@'); at != std::string::npos)
            line.replace(at, 1, folder_.path());
        EXPECT_EQ(out, std::string("sdl_init\nsurface\nconfig loaded\nfinding menu.txt\nfile loaded\n") + line);
        frame();
        int cells = 0; // up to the last one with any red in it
        for (int cell = 0; cell < NOTICE_CHARS; cell++)
            if (box_has(NOTICE_X + 8 * cell, NOTICE_Y, NOTICE_X + 8 * cell + 7, NOTICE_Y + 7, COLOUR_RED))
                cells = cell + 1;
        EXPECT_EQ(cells, r.notice_cells);
        editor_state.save.failed = 1;
        frame();
        EXPECT_TRUE(box_has(NOTICE_X, NOTICE_Y, NOTICE_X + 8 * 11 - 1, NOTICE_Y + 7, COLOUR_RED));
        EXPECT_TRUE(box_is(NOTICE_X + 8 * 11, NOTICE_Y, 271, NOTICE_Y + 7, COLOUR_WHITE)); // "Save failed" alone
        SDL_Quit();
    }
}

// A desktop never starts SDL's sound, and its window is titled with the
// document it shows, from the first frame on and after each link.
TEST_F(app_test, a_desktop_start_opens_no_sound_and_titles_the_window)
{
    write_file("menu.txt", "[notes]\n");
    start();
    EXPECT_FALSE(platform_double.sound_started);
    EXPECT_EQ(platform_double.window_title, "Quillet - menu.txt");
    ASSERT_NE(sdl_screen, nullptr);
    EXPECT_EQ(sdl_screen->w, 320);
    EXPECT_EQ(sdl_screen->h, 240);
    EXPECT_EQ(sdl_screen->format->BitsPerPixel, 16);
    frame();
    EXPECT_EQ(platform_double.shows, 1);
    editor_state.cursor = 1;
    frame(BTN_LINK);
    EXPECT_STREQ(editor_state.doc_name, "notes.txt");
    EXPECT_EQ(platform_double.window_title, "Quillet - notes.txt");
}

TEST_F(app_test, a_display_that_will_not_open_ends_with_status_2)
{
    setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
    ::testing::internal::CaptureStdout();
    int status = -1;
    try {
        startup();
    } catch (const platform_exit_request &request) {
        status = request.status;
    }
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, 2);
}

/* ---------- two starts in one process ---------- */

namespace {

// Everything in the working folder and the state home goes, folders and
// hidden files too, and the folder holds what a first start found again.
void lay_out_first_folder(const std::string &state_home)
{
    for (const std::string &folder : {std::string("."), state_home})
        for (const auto &entry : std::filesystem::directory_iterator(folder))
            std::filesystem::remove_all(entry.path());
    write_file("menu.txt", "[notes]\nhello\n");
    write_file("edgechar.cfg", read_file(QUILLET_SOURCE_DIR "/data/edgechar.cfg"));
    write_file("words.txt", "and\nany\nanimal\nanswer\n");
    write_file("buttons", "");   // a button device that never answers: each frame keeps its word
}

void press(uint32_t word)
{
    uint32_t buttons = word;
    run_frame(buttons);
    platform_double.clock_ms += FRAME_DELAY_MS;
}

void write_corners(const char *corners)
{
    for (const char *c = corners; *c; c++)
        press(bit_of(*c));
    for (int rest = 0; rest < 8; rest++)
        press(0);
}

// What a start gives: the screen and the record. The file's identity and
// the word list's block are the only parts that two starts on the same
// files may tell apart: a rewritten file has its own inode and times, and
// the allocator picks the block.
struct start_seen {
    std::vector<uint32_t> screen;
    std::vector<unsigned char> record;
};

start_seen seen_now(const editor_state_t *first)
{
    static editor_state_t record;
    memcpy(static_cast<void *>(&record), &editor_state, sizeof record);
    if (first) {
        record.file_seen = first->file_seen;
        record.words.loaded.text = first->words.loaded.text;
    }
    start_seen seen;
    seen.screen = box_pixels(0, 0, SCREEN_WIDTH - 1, SCREEN_HEIGHT - 1);
    const unsigned char *bytes = reinterpret_cast<const unsigned char *>(&record);
    seen.record.assign(bytes, bytes + sizeof record);
    return seen;
}

// The first byte where two records differ, for the failure message.
size_t first_difference(const std::vector<unsigned char> &a, const std::vector<unsigned char> &b)
{
    size_t at = 0;
    while (at < a.size() && a[at] == b[at])
        at++;
    return at;
}

} // namespace

// Tests start the editor many times in one process, and a start that
// found what the one before left (a learnt rest, the list's files, a failed
// save, a button device still open) has hidden faults before. The second
// start here, on the same files, is the first again: the same screen, the
// same record, and the same again after the same few frames.
TEST_F(app_test, a_second_start_in_one_process_is_the_same_as_the_first)
{
    static editor_state_t at_process_start;
    static editor_state_t first_start, first_stroke;
    std::vector<start_seen> runs[2];
    for (int run = 0; run < 2; run++) {
        SCOPED_TRACE(run == 0 ? "the first start" : "the second start");
        reset_editor_state();
        reset_platform_double();
        EXPECT_EQ(memcmp(&editor_state, &at_process_start, sizeof editor_state), 0)
            << "the reset record differs from the record at process start";
        EXPECT_FALSE(on_console());
        lay_out_first_folder(state_.path());
        platform_double.button_device = "buttons";
        start();
        ASSERT_TRUE(on_console());
        press(0);
        runs[run].push_back(seen_now(run ? &first_start : nullptr));
        if (run == 0)
            memcpy(static_cast<void *>(&first_start), &editor_state, sizeof first_start);
        // The link to notes, then "a" written there, its suggestions shown.
        press(BTN_LINK);
        press(0);
        press(BTN_MODE);
        press(0);
        write_corners("134");
        EXPECT_STREQ(editor_state.doc_name, "notes.txt");
        EXPECT_EQ(grid_content(), "a");
        runs[run].push_back(seen_now(run ? &first_stroke : nullptr));
        if (run == 0)
            memcpy(static_cast<void *>(&first_stroke), &editor_state, sizeof first_stroke);
        if (run == 1)
            break;

        // What the first run leaves behind: strokes the rest learns from,
        // a saved document, the list of documents, a word accepted, and a
        // save that failed.
        for (int i = 0; i < 6; i++)
            write_corners("134");
        press(BTN_SAVE);
        press(0);
        EXPECT_EQ(read_file("notes.txt"), "aaaaaaa");
        press(BTN_LINK);   // back to menu.txt, onto its link
        press(0);
        press(BTN_MODE);
        press(STICK_DOWN); // off it: from there, with no way back, the list
        press(0);
        press(BTN_LINK);
        press(0);
        EXPECT_STREQ(editor_state.doc_name, DOCUMENT_LIST_NAME);
        press(BTN_LINK);   // the document at the list's cursor
        press(0);
        press(BTN_MODE);
        write_corners("134");
        press(BTN_ACCEPT_1);
        press(0);
        ASSERT_EQ(rename(editor_state.doc_name, "moved"), 0);
        ASSERT_EQ(mkdir(editor_state.doc_name, 0755), 0);
        for (int i = 0; i < 3; i++) {
            press(BTN_SAVE);
            press(0);
        }
        EXPECT_EQ(editor_state.save.failed, 1);
        EXPECT_GT(editor_state.temporaries_made, 0u);
        EXPECT_NE(editor_state.listed[0].name[0], '\0');
        SDL_Quit();
    }
    ASSERT_EQ(runs[1].size(), runs[0].size());
    for (size_t i = 0; i < runs[0].size(); i++) {
        SCOPED_TRACE(i == 0 ? "after the start" : "after a stroke");
        EXPECT_TRUE(runs[1][i].screen == runs[0][i].screen);
        EXPECT_TRUE(runs[1][i].record == runs[0][i].record)
            << "first differing byte of the record: " << first_difference(runs[0][i].record, runs[1][i].record);
    }
}

/* ---------- the screen ---------- */

TEST_F(app_test, the_first_frame_of_an_empty_document_is_drawn_as_laid_out)
{
    write_file("edgechar.cfg", "a=134\n");
    start();
    frame(STICK_RIGHT);
    EXPECT_EQ(editor_state.cursor, 0);
    EXPECT_TRUE(box_is(0, 16, 8, 32, COLOUR_CYAN));     // the cursor cell, both corners included
    EXPECT_TRUE(box_is(9, 17, 319, 18, COLOUR_WHITE));   // nothing right of it
    EXPECT_TRUE(box_is(0, 33, 270, 190, COLOUR_WHITE));  // no text rows
    EXPECT_TRUE(box_is(232, 0, 319, 16, COLOUR_BLUE));   // title bar behind the title's end
    EXPECT_TRUE(box_is(0, 0, 7, 15, COLOUR_BLUE));
    EXPECT_TRUE(box_has(8, 0, 231, 7, COLOUR_WHITE));    // "Quillet 0.3 - menu.txt"
    EXPECT_TRUE(box_is(9, 16, 319, 16, COLOUR_BLUE));    // the bar's bottom line, beside the cell
    EXPECT_TRUE(box_has(8, 196, 8 + 8 * 11 - 1, 203, COLOUR_BLACK)); // "Cursor Mode"
    EXPECT_TRUE(box_is(8 + 8 * 11, 196, 270, 203, COLOUR_WHITE));
    EXPECT_TRUE(box_is(292, 212, 300, 220, COLOUR_RED)); // the pad's rest marker
    EXPECT_TRUE(box_is(0, 208, 270, 215, COLOUR_WHITE)); // no shift indicator
}

TEST_F(app_test, text_rows_show_each_line_without_its_fill)
{
    start();
    // Row 0: 40 characters that wrap; row 1: the rest of that line; row 2: an
    // empty line; row 3: a short line.
    lay_out(std::string(40, 'W') + "x\n\nab\n");
    frame();
    EXPECT_TRUE(box_has(312, 19, 319, 26, COLOUR_BLACK)); // a full row reaches x = 319
    EXPECT_TRUE(box_has(0, 35, 7, 42, COLOUR_BLACK));     // "x"
    EXPECT_TRUE(box_is(8, 35, 319, 42, COLOUR_WHITE));    // its '\n' and fill are not drawn
    EXPECT_TRUE(box_is(0, 51, 319, 58, COLOUR_WHITE));    // the empty line draws nothing
    EXPECT_TRUE(box_has(0, 67, 15, 74, COLOUR_BLACK));    // "ab"
    EXPECT_TRUE(box_is(16, 67, 319, 74, COLOUR_WHITE));
}

TEST_F(app_test, the_shift_indicators_and_the_save_notice_show_while_set)
{
    start();
    editor_state.punct_shift = 1;
    draw_screen();
    EXPECT_TRUE(box_has(0, 208, 8 * 11 - 1, 215, COLOUR_BLACK));
    editor_state.punct_shift = 0;
    editor_state.extended_shift = 1;
    editor_state.save.failed = 1;
    draw_screen();
    EXPECT_TRUE(box_has(0, 208, 8 * 8 - 1, 215, COLOUR_BLACK));
    EXPECT_TRUE(box_is(8 * 8, 208, 8 * 11, 215, COLOUR_WHITE)); // "Extended" is shorter
    EXPECT_TRUE(box_has(NOTICE_X, NOTICE_Y, NOTICE_X + 8 * 11 - 1, NOTICE_Y + 7, COLOUR_RED));
}

// A passing notice covers a lasting state for its forty frames, then the
// lasting state shows again; the newest passing notice replaces the last.
TEST_F(app_test, a_passing_notice_stays_forty_frames_over_a_lasting_state)
{
    write_file("edgechar.cfg", "a=134\n");
    start();
    editor_state.save.failed = 1;
    show_notice("Saved", COLOUR_BLUE);
    show_notice("? 1243", COLOUR_BLACK);
    // Shown between frames, as a frame's own step would have done in the last one.
    for (int i = 1; i < NOTICE_FRAMES; i++) {
        frame();
        ASSERT_TRUE(box_has(NOTICE_X, NOTICE_Y, NOTICE_X + 8 * 6 - 1, NOTICE_Y + 7, COLOUR_BLACK)) << i;
        ASSERT_FALSE(box_has(NOTICE_X, NOTICE_Y, 271, NOTICE_Y + 7, COLOUR_RED)) << i;
        ASSERT_FALSE(box_has(NOTICE_X, NOTICE_Y, 271, NOTICE_Y + 7, COLOUR_BLUE)) << i;
    }
    frame();
    EXPECT_TRUE(box_has(NOTICE_X, NOTICE_Y, NOTICE_X + 8 * 11 - 1, NOTICE_Y + 7, COLOUR_RED));
    EXPECT_FALSE(box_has(NOTICE_X, NOTICE_Y, 271, NOTICE_Y + 7, COLOUR_BLACK));
    editor_state.save.failed = 0;
    frame();
    EXPECT_TRUE(box_is(NOTICE_X, NOTICE_Y, 271, NOTICE_Y + 7, COLOUR_WHITE));
}

/* ---------- scrolling and the cursor pull-back ---------- */

TEST_F(app_test, the_view_follows_the_cursor_one_row_per_frame)
{
    start();
    std::string lines;
    for (int i = 0; i < 12; i++)
        lines += "line\n";
    lay_out(lines);

    editor_state.cursor = 400;
    frame();
    EXPECT_EQ(editor_state.view_top, 40);
    EXPECT_TRUE(cell_drawn_at(9, 0)); // the cursor's row drawn as row 9

    editor_state.cursor = 0;
    editor_state.view_top = 80;
    frame();
    EXPECT_EQ(editor_state.view_top, 40);
    EXPECT_FALSE(box_has(0, 16, 319, 180, COLOUR_CYAN)); // the cursor's row is still above the view
    frame();
    EXPECT_EQ(editor_state.view_top, 0);
    EXPECT_TRUE(cell_drawn_at(0, 0));
}

TEST_F(app_test, a_cursor_beyond_the_text_is_pulled_back_to_its_end)
{
    start();
    lay_out("abc");
    editor_state.cursor = 300;
    frame();
    EXPECT_EQ(editor_state.cursor, 3);
}

/* ---------- the quit request ---------- */

TEST_F(app_test, a_quit_request_ends_with_status_1_in_either_mode_before_any_command)
{
    for (int mode : {1, 0}) {
        SCOPED_TRACE(mode);
        reset_editor_state();
        reset_platform_double();
        start();
        editor_state.cursor_mode = mode;
        platform_double.events = {EVENT_QUIT};
        EXPECT_EQ(exit_status_of_frame(BTN_SAVE | BTN_MODE), 1);
        EXPECT_EQ(platform_double.sync_runs, 0);
        EXPECT_EQ(editor_state.cursor_mode, mode);
        EXPECT_EQ(platform_double.calls.back(), "exit 1");
    }
}

TEST_F(app_test, a_quit_request_behind_another_event_waits_a_frame_in_cursor_mode_only)
{
    start();
    platform_double.events = {EVENT_OTHER, EVENT_QUIT};
    EXPECT_EQ(exit_status_of_frame(0), -1); // one event per frame in cursor mode
    EXPECT_EQ(exit_status_of_frame(0), 1);

    reset_platform_double();
    editor_state.cursor_mode = 0;
    platform_double.events = {EVENT_OTHER, EVENT_QUIT};
    EXPECT_EQ(exit_status_of_frame(0), 1); // the recognizer empties the queue
}

// On the console every end goes back to its menu as the quit pair does, the
// display handed back first; the editor ends only where the menu does not
// start (the double's launcher never starts). A desktop ends as it always has.
TEST_F(app_test, every_end_on_the_console_starts_the_menu_first)
{
    const uint32_t quit_pair = BTN_QUIT_A | BTN_QUIT_B;
    struct row {
        const char *what;
        bool console;
        bool display_fails;
        bool quit_request;
        bool launcher_present;
        int status;                            // -1: the editor goes on
        std::vector<std::string> calls;
    } rows[] = {
        {"console, quit request", true, false, true, true, 1, {"launcher", "exit 1"}},
        {"desktop, quit request", false, false, true, true, 1, {"exit 1"}},
        {"console, no display", true, true, false, true, 2, {"launcher", "exit 2"}},
        {"desktop, no display", false, true, false, true, 2, {"exit 2"}},
        {"console, quit pair, no launcher", true, false, false, false, -1, {"launcher"}},
        {"desktop, quit pair, no launcher", false, false, false, false, 0, {"launcher", "exit 0"}},
    };
    char before[PATH_MAX], after[PATH_MAX];
    ASSERT_NE(getcwd(before, sizeof before), nullptr);
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        ASSERT_EQ(chdir(before), 0);   // where the last row's launcher left it
        reset_editor_state();
        reset_platform_double();
        platform_double.launcher_present = r.launcher_present;
        platform_double.launcher_folder = "/";   // every machine has it
        if (r.console) {
            write_file("buttons", std::string(reinterpret_cast<const char *>(&quit_pair), sizeof quit_pair));
            platform_double.button_device = "buttons";
        }
        setenv("SDL_VIDEODRIVER", r.display_fails ? "no-such-driver" : "dummy", 1);
        int status = -1;
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        try {
            startup();
            editor_state.cursor_mode = 1;
            lay_out("edits");
            note_edit();
            if (r.quit_request)
                platform_double.events = {EVENT_QUIT};
            frame(quit_pair);
        } catch (const platform_exit_request &request) {
            status = request.status;
        }
        ::testing::internal::GetCapturedStderr();
        ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(status, r.status);
        EXPECT_EQ(platform_double.calls, r.calls);
        EXPECT_EQ(platform_double.launches_with_display_held, 0);
        if (r.status < 0) {
            EXPECT_TRUE(SDL_WasInit(SDL_INIT_VIDEO)) << "the display is taken back";
            ASSERT_NE(getcwd(after, sizeof after), nullptr);
            EXPECT_STREQ(after, before) << "back in the document's folder";
        }
        if (editor_state.gpio_fd >= 0)
            close(editor_state.gpio_fd);
        editor_state.gpio_fd = -1;
        SDL_Quit();
    }
    EXPECT_EQ(chdir(before), 0);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
}

/* ---------- the button word ---------- */

TEST_F(app_test, the_button_word_is_read_whole_from_the_device_or_kept)
{
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_NONBLOCK), 0);
    editor_state.gpio_fd = ends[0];

    uint32_t word = 0x1234;
    read_button_word(word); // nothing to read: kept
    EXPECT_EQ(word, 0x1234u);

    const unsigned char bytes[4] = {0x40, 0x02, 0x00, 0x00}; // native order on a little-endian machine
    ASSERT_EQ(write(ends[1], bytes, 4), 4);
    read_button_word(word);
    uint32_t expected;
    memcpy(&expected, bytes, 4);
    EXPECT_EQ(word, expected);

    ASSERT_EQ(write(ends[1], bytes, 2), 2); // half a word: garbage, kept
    read_button_word(word);
    EXPECT_EQ(word, expected);

    close(ends[0]);
    close(ends[1]);
    editor_state.gpio_fd = -1;
}

// Start-up opens whatever button device the platform names, and the test
// platform names none unless a test gives it a stand-in: the console's own
// device path is never opened here, whatever this machine has there.
TEST_F(app_test, start_up_reads_the_button_device_the_platform_opens)
{
    start();
    EXPECT_EQ(platform_double.button_device_opens, 1);
    EXPECT_EQ(editor_state.gpio_fd, -1);
    SDL_Quit();

    // A readable stand-in that holds the mode button's word, then a rest.
    const uint32_t words[2] = {BTN_MODE, 0};
    write_file("buttons", std::string(reinterpret_cast<const char *>(words), sizeof words));
    reset_editor_state();
    reset_platform_double();
    platform_double.button_device = "buttons";
    start();
    ASSERT_GE(editor_state.gpio_fd, 0);
    uint32_t buttons = 0;
    run_frame(buttons);
    EXPECT_EQ(editor_state.cursor_mode, 0);
    EXPECT_EQ(platform_double.keyboard_reads, 0);
    close(editor_state.gpio_fd);
    editor_state.gpio_fd = -1;
}

/* ---------- the unsaved mark and the notices ---------- */

// The mark stands right of the title in the title bar, white on blue, and
// touches nothing else; the notices stand right of the mode line.
TEST_F(app_test, the_unsaved_mark_and_the_notices_are_drawn_in_their_own_areas)
{
    write_file("menu.txt", "hello\n");
    start();
    frame();
    EXPECT_TRUE(box_is(UNSAVED_MARK_X, 0, 319, 15, COLOUR_BLUE));
    EXPECT_EQ(editor_state.save.unsaved, 0);

    insert_text(0, "x");
    frame();
    EXPECT_EQ(editor_state.save.unsaved, 1);
    EXPECT_TRUE(box_is(232, 0, UNSAVED_MARK_X - 1, 15, COLOUR_BLUE));
    // "Unsaved", seven characters from x = 248.
    EXPECT_TRUE(box_has(UNSAVED_MARK_X + 8, 0, UNSAVED_MARK_X + 8 + 7 * 8 - 1, 7, COLOUR_WHITE));
    EXPECT_TRUE(box_is(UNSAVED_MARK_X + 8 + 7 * 8, 0, 319, 15, COLOUR_BLUE));
    EXPECT_TRUE(box_is(UNSAVED_MARK_X, 8, 319, 15, COLOUR_BLUE));

    ::testing::internal::CaptureStdout();
    frame(BTN_SAVE);
    ::testing::internal::GetCapturedStdout();
    EXPECT_TRUE(box_is(UNSAVED_MARK_X, 0, 319, 15, COLOUR_BLUE));
    // "Saved", five characters, black on white.
    EXPECT_TRUE(box_has(NOTICE_X, NOTICE_Y, NOTICE_X + 5 * 8 - 1, NOTICE_Y + 7, COLOUR_BLACK));
    EXPECT_TRUE(box_is(NOTICE_X + 5 * 8, NOTICE_Y, 271, NOTICE_Y + 7, COLOUR_WHITE));

    // A locked document says so while no passing notice is up.
    clear_notice();
    editor_state.save.locked = 1;
    frame();
    EXPECT_TRUE(box_has(NOTICE_X, NOTICE_Y, NOTICE_X + 11 * 8 - 1, NOTICE_Y + 7, COLOUR_RED)); // "File locked"
    EXPECT_TRUE(box_is(NOTICE_X + 11 * 8, NOTICE_Y, 271, NOTICE_Y + 7, COLOUR_WHITE));
    // Its saves all fail, and the lock, their reason, is what stays said.
    auto notice_line = [] { return box_pixels(NOTICE_X, NOTICE_Y, NOTICE_X + 11 * 8 - 1, NOTICE_Y + 7); };
    const std::vector<uint32_t> locked = notice_line();
    insert_text(0, "y");
    ::testing::internal::CaptureStdout();
    frame(BTN_SAVE);
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(editor_state.save.failed, 1);
    EXPECT_EQ(notice_line(), locked);
}

/* ---------- the command line ---------- */

TEST(command_line_test, a_folder_and_a_window_scale_from_the_line_or_the_environment)
{
    struct row {
        std::vector<const char *> args;  // after the program's name
        const char *variable;            // QUILLET_SCALE, or nullptr when unset
        const char *folder;              // nullptr: none given
        int scale;
        bool usage;
        const char *error;               // "" for none
        bool version = false;
    } rows[] = {
        {{}, nullptr, nullptr, 2, false, ""},
        {{"docs"}, nullptr, "docs", 2, false, ""},
        {{"--scale", "3", "docs"}, nullptr, "docs", 3, false, ""},
        {{"docs", "-s", "1"}, nullptr, "docs", 1, false, ""},
        {{"--scale=4"}, nullptr, nullptr, 4, false, ""},
        {{}, "1", nullptr, 1, false, ""},
        {{}, "", nullptr, 2, false, ""},
        {{"--scale", "3"}, "1", nullptr, 3, false, ""},           // the line wins
        {{"--", "-odd name"}, nullptr, "-odd name", 2, false, ""},
        {{"-"}, nullptr, "-", 2, false, ""},
        {{"--help"}, nullptr, nullptr, 2, true, ""},
        {{"a", "-h"}, nullptr, "a", 2, true, ""},
        {{"--version"}, nullptr, nullptr, 2, false, "", true},
        {{"--scale"}, nullptr, nullptr, 0, false, "the scale must be a whole number from 1 to 8, not ''"},
        {{"--scale", "0"}, nullptr, nullptr, 0, false, "the scale must be a whole number from 1 to 8, not '0'"},
        {{"--scale=9"}, nullptr, nullptr, 0, false, "the scale must be a whole number from 1 to 8, not '9'"},
        {{"-s", "2.5"}, nullptr, nullptr, 0, false, "the scale must be a whole number from 1 to 8, not '2.5'"},
        {{}, "big", nullptr, 0, false, "QUILLET_SCALE must be a whole number from 1 to 8, not 'big'"},
        {{"--scael", "2"}, nullptr, nullptr, 2, false, "unknown option '--scael'"},
        {{"a", "b"}, nullptr, "a", 2, false, "only one folder, but also 'b'"},
    };
    for (const row &r : rows) {
        std::vector<char *> argv{const_cast<char *>("quillet")};
        std::string shown;
        for (const char *arg : r.args) {
            argv.push_back(const_cast<char *>(arg));
            shown += std::string(" ") + arg;
        }
        SCOPED_TRACE(shown + (r.variable ? std::string(" with QUILLET_SCALE=") + r.variable : ""));
        command_line line = read_command_line(static_cast<int>(argv.size()), argv.data(), r.variable);
        EXPECT_STREQ(line.error, r.error);
        if (r.error[0])
            continue;
        EXPECT_STREQ(line.folder ? line.folder : "(none)", r.folder ? r.folder : "(none)");
        EXPECT_EQ(line.window_scale, r.scale);
        EXPECT_EQ(line.show_usage, r.usage);
        EXPECT_EQ(line.show_version, r.version);
    }
}
