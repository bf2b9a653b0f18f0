// Whole sessions through the real frame loop: the scripts under tests/sessions
// run in a fresh folder holding the shipped data files, and their documents and
// screenshots are checked. Also the script tool's own reading and timing.
#include "support/child_process.h"
#include "support/editor_fixture.h"
#include "support/file_system.h"
#include "session_script.h"

#include <stb_image.h>

#include <fcntl.h>
#include <filesystem>
#include <memory>

namespace {

/* ---------- screenshots ---------- */

constexpr uint32_t RGB_WHITE = 0xFFFFFF;
constexpr uint32_t RGB_BLACK = 0x000000;
constexpr uint32_t RGB_CYAN = 0x00FFFF;
constexpr uint32_t RGB_RED = 0xFF0000;
constexpr uint32_t RGB_BLUE = 0x0000FF;

struct screenshot {
    int w = 0, h = 0;
    std::vector<uint8_t> rgb;
    uint32_t at(int x, int y) const
    {
        const uint8_t *p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
        return static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[2];
    }
};

screenshot load_png(const std::string &name)
{
    screenshot shot;
    int channels = 0;
    std::unique_ptr<uint8_t, void (*)(void *)> data(stbi_load(name.c_str(), &shot.w, &shot.h, &channels, 3),
                                                    stbi_image_free);
    if (!data) {
        ADD_FAILURE() << "no screenshot " << name;
        return shot;
    }
    shot.rgb.assign(data.get(), data.get() + static_cast<size_t>(shot.w) * shot.h * 3);
    return shot;
}

// How many 8-pixel character cells, counted from x = 0, a text in this colour
// reaches in the 8 pixel rows from y: the cell of its rightmost pixel, plus one.
// Stops short of the stroke pad, whose outline shares the bottom lines.
int cells_reached(const screenshot &shot, int y, uint32_t colour, int x_end = 320)
{
    int rightmost = -1;
    for (int yy = y; yy < y + 8; yy++)
        for (int x = 0; x < x_end; x++)
            if (shot.at(x, yy) == colour && x > rightmost)
                rightmost = x;
    return rightmost < 0 ? 0 : rightmost / 8 + 1;
}

// Characters shown in text row i (trailing spaces are invisible).
int row_length(const screenshot &shot, int i)
{
    return cells_reached(shot, 19 + 16 * i, RGB_BLACK);
}

std::vector<int> row_lengths(const screenshot &shot, int rows)
{
    std::vector<int> lengths;
    for (int i = 0; i < rows; i++)
        lengths.push_back(row_length(shot, i));
    return lengths;
}

int title_cells(const screenshot &shot) { return cells_reached(shot, 0, RGB_WHITE); }
int mode_line_cells(const screenshot &shot) { return cells_reached(shot, 196, RGB_BLACK, 272); }
int indicator_cells(const screenshot &shot) { return cells_reached(shot, 208, RGB_BLACK, 272); }

// The cursor cell's row and column, or {-1, -1} when none is drawn. A cell's
// top-left pixel lies above its row's text, so no glyph covers it.
std::pair<int, int> cursor_cell(const screenshot &shot)
{
    for (int r = 0; r < VISIBLE_ROWS; r++)
        for (int c = 0; c < ROW_WIDTH; c++)
            if (shot.at(8 * c, 16 * r + 16) == RGB_CYAN)
                return {r, c};
    return {-1, -1};
}

// A screenshot's text rows (as many as `rows` lists) and its cursor cell.
struct expected_screen {
    const char *shot;
    std::vector<int> rows;
    std::pair<int, int> cursor;
};

template <size_t N>
void expect_screens(const expected_screen (&screens)[N])
{
    for (const expected_screen &e : screens) {
        screenshot shot = load_png(e.shot);
        EXPECT_EQ(row_lengths(shot, static_cast<int>(e.rows.size())), e.rows) << e.shot;
        EXPECT_EQ(cursor_cell(shot), e.cursor) << e.shot;
    }
}

constexpr std::pair<int, int> NO_CURSOR{-1, -1};
constexpr int EDGEWRITE_MODE_CELLS = 15;  // "Edgewrite Mode" from x = 8
constexpr int CURSOR_MODE_CELLS = 12;     // "Cursor Mode" from x = 8

std::string shipped(const std::string &name)
{
    return read_file(std::string(QUILLET_SOURCE_DIR) + "/data/" + name);
}

/* ---------- the fixture ---------- */

class session_test : public editor_test {
protected:
    void SetUp() override
    {
        editor_test::SetUp();
        // Copied byte by byte: a copy of the modes too fails on a FAT card.
        for (const auto &entry : std::filesystem::directory_iterator(std::string(QUILLET_SOURCE_DIR) + "/data"))
            write_file(entry.path().filename(), read_file(entry.path()));
    }

    session_result run_text(const std::string &text)
    {
        session_script script;
        std::string error;
        EXPECT_TRUE(parse_session_script(text, "test.qs", script, error)) << error;
        return run_captured(script);
    }

    session_result run_story(const std::string &name)
    {
        session_script script;
        std::string error;
        EXPECT_TRUE(load_session_script(std::string(QUILLET_SOURCE_DIR) + "/tests/sessions/" + name + ".qs",
                                        script, error))
            << error;
        return run_captured(script);
    }

    session_result run_captured(const session_script &script)
    {
        ::testing::internal::CaptureStdout();
        session_result result = run_session(script);
        out_ = ::testing::internal::GetCapturedStdout();
        return result;
    }

    std::string out_;  // the editor's progress lines
};

void expect_ran_out(const session_result &result)
{
    EXPECT_EQ(result.error, "");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.ending, "the script ran out");
}

} // namespace

/* ---------- user stories ---------- */

TEST_F(session_test, a_sentence_with_capitals_and_punctuation_is_written_and_saved)
{
    expect_ran_out(run_story("sentence"));
    EXPECT_EQ(read_file("menu.txt"), "Hello, World! Is it 9 o'clock?N.");

    screenshot typed = load_png("typed.png");
    EXPECT_EQ(row_lengths(typed, 3), (std::vector<int>{30, 0, 0}));
    EXPECT_EQ(cursor_cell(typed), std::pair(0, 30));
    EXPECT_EQ(mode_line_cells(typed), EDGEWRITE_MODE_CELLS);
    EXPECT_EQ(indicator_cells(typed), 0);
    EXPECT_EQ(indicator_cells(load_png("extended.png")), 8);      // "Extended"
    EXPECT_EQ(indicator_cells(load_png("punctuation.png")), 11);  // "Punctuation"
}

// Accents after their letters, a sign and a ligature of their own: one cell
// each on screen, and in the file the same text in UTF-8, byte for byte.
TEST_F(session_test, a_sentence_with_accents_is_written_and_saved_as_utf8)
{
    expect_ran_out(run_story("accents"));
    EXPECT_EQ(read_file("menu.txt"), "\xC3\x87""a a d\xC3\xA9j\xC3\xA0 \xC3\xA9t\xC3\xA9 dit, se\xC3\xB1or "
                                     "M\xC3\xBCller: 5 \xE2\x82\xAC \xC5\x93uvre");
    const expected_screen frames[] = {{"accents.png", {40, 2, 0}, {1, 2}}};
    expect_screens(frames);
}

TEST_F(session_test, words_are_finished_by_the_accept_buttons_from_the_shipped_list)
{
    expect_ran_out(run_story("completion"));
    EXPECT_EQ(read_file("menu.txt"), "The question break.");
}

// A button pressed right after a stroke, before the rest that would end it,
// acts after the stroke, as the writer drew them. A stroke still being drawn
// when the mode or the document changes is never typed somewhere else later.
// 2134 is "h"; menu.txt begins as `start` (a last line without its line end
// stays so), the cursor on its first character.
TEST_F(session_test, a_command_pressed_right_after_a_stroke_acts_after_it)
{
    struct row {
        const char *what;
        const char *start;
        const char *steps;
        const char *menu;      // at the end
        bool to_x;             // the link to x.txt is followed: an empty document, never written
    } rows[] = {
        {"an accept", "", "type \"t\"\ncorners 2134\npress accept-1\n", "the ", false},
        {"a save", "", "type \"t\"\ncorners 2134\npress save\nexpect-file menu.txt \"th\"\n", "th", false},
        {"the mode button", "hello", "corners 2134\npress mode\npress right 3\npress mode\n", "hhello", false},
        {"the mode button, the stick still in the corner", "hello",
         "corners 2134\nhold down-right+mode 1\nrest 8\npress right 3\npress mode\n", "hello", false},
        {"the link button", "[x]", "corners 2134\npress link\n", "h[x]", true},
        {"the link button, the stick still in the corner", "[x]", "corners 2134\nhold down-right+link 1\n", "[x]", true},
        // The corner still held begins no stroke in the document opened.
        {"the link button, the stick moving on from the corner", "[x]", "corners 21\nhold down-left+link 1\ncorners 34\n",
         "[x]", true},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        remove("x.txt");
        expect_ran_out(run_text("write-file menu.txt \"" + std::string(r.start) + "\"\npress mode\n" + r.steps +
                                "rest 8\npress save\n"));
        EXPECT_EQ(read_file("menu.txt"), r.menu);
        EXPECT_FALSE(file_exists("x.txt"));
        if (r.to_x) {
            EXPECT_STREQ(editor_state.doc_name, "x.txt");
        }
    }
}

TEST_F(session_test, backspace_across_a_line_join_fixes_a_typo)
{
    expect_ran_out(run_story("typo"));
    EXPECT_EQ(read_file("menu.txt"), "dog\ncat");

    const expected_screen frames[] = {
        {"before.png", {4, 3, 0}, {1, 0}},
        {"joined.png", {7, 0, 0}, {0, 4}},
        {"fixed.png", {3, 3, 0}, {1, 0}},
    };
    expect_screens(frames);
}

TEST_F(session_test, lines_break_and_join)
{
    expect_ran_out(run_story("lines"));
    EXPECT_EQ(read_file("menu.txt"), "abcdef\n\nxyz\n");

    const expected_screen frames[] = {
        {"broken.png", {3, 3, 3, 0}, {1, 0}},
        {"joined.png", {6, 3, 0, 0}, {0, 3}},
        {"empty-line.png", {6, 0, 3, 0}, {1, 0}},
    };
    expect_screens(frames);
}

TEST_F(session_test, the_stick_and_the_cursor_commands_move_the_cursor)
{
    expect_ran_out(run_story("moving"));
    EXPECT_EQ(read_file("menu.txt"), "first lXine\nsecond!\nthird line here\n");

    screenshot stick = load_png("stick.png");
    EXPECT_EQ(cursor_cell(stick), std::pair(1, 5));
    EXPECT_EQ(mode_line_cells(stick), CURSOR_MODE_CELLS);
    EXPECT_EQ(cursor_cell(load_png("commands.png")), std::pair(0, 7));
    screenshot typed = load_png("typed.png");
    EXPECT_EQ(cursor_cell(typed), std::pair(1, 7));
    EXPECT_EQ(row_lengths(typed, 4), (std::vector<int>{11, 7, 15, 0}));
}

TEST_F(session_test, a_link_leads_to_a_new_document_and_another_leads_back)
{
    expect_ran_out(run_story("links"));
    EXPECT_EQ(read_file("notes.txt"), "Back to the [menu]");
    EXPECT_EQ(read_file("menu.txt"), shipped("menu.txt"));
    EXPECT_NE(out_.find("finding notes.txt\n"), std::string::npos) << out_;
    EXPECT_STREQ(editor_state.doc_name, "menu.txt");
    EXPECT_STREQ(editor_state.prev_doc_name, "notes.txt");

    // "Quillet 0.3 - " and the name, from x = 8.
    screenshot menu = load_png("menu.png");
    screenshot notes = load_png("notes.png");
    screenshot back = load_png("back.png");
    EXPECT_EQ(title_cells(menu), 1 + 14 + 8);
    EXPECT_EQ(title_cells(notes), 1 + 14 + 9);
    EXPECT_EQ(row_lengths(notes, 10), std::vector<int>(10, 0));
    EXPECT_EQ(cursor_cell(notes), std::pair(0, 0));
    EXPECT_EQ(title_cells(back), 1 + 14 + 8);
    EXPECT_EQ(row_lengths(back, 10), row_lengths(menu, 10));
    EXPECT_EQ(row_length(back, 8), 18);  // "[notes] your notes"
    EXPECT_EQ(cursor_cell(back), std::pair(0, 0));
}

TEST_F(session_test, a_link_just_written_is_followed_and_the_link_button_goes_back)
{
    expect_ran_out(run_story("going_back"));
    EXPECT_EQ(read_file("notes.txt"), "Hi [todo]");   // saved on the way on, its last line as typed
    EXPECT_FALSE(file_exists("todo.txt"));            // looked at, never written
    EXPECT_EQ(read_file("menu.txt"), shipped("menu.txt"));
    EXPECT_STREQ(editor_state.doc_name, DOCUMENT_LIST_NAME);
    // Right above the newest document: a press still held finds none to follow.
    char listed[NAME_SIZE];
    EXPECT_FALSE(listed_document_at_cursor(listed));
    EXPECT_EQ(editor_state.cursor, 5 * ROW_WIDTH);

    // "Quillet 0.3 - " and the name, from x = 8.
    const struct {
        const char *shot;
        int title_cells;
        std::pair<int, int> cursor;
    } screens[] = {
        {"notes.png", 1 + 14 + 9, {0, 0}},
        {"todo.png", 1 + 14 + 8, {0, 0}},
        {"back-in-notes.png", 1 + 14 + 9, {0, 9}},
        {"back-in-menu.png", 1 + 14 + 8, {8, 0}},   // on [notes], where the link was taken
    };
    for (const auto &e : screens) {
        screenshot shot = load_png(e.shot);
        EXPECT_EQ(title_cells(shot), e.title_cells) << e.shot;
        EXPECT_EQ(cursor_cell(shot), e.cursor) << e.shot;
    }
    EXPECT_EQ(row_length(load_png("back-in-notes.png"), 0), 9);
    // "Documents", and "Read-only" right of it, up to the screen's edge.
    EXPECT_EQ(title_cells(load_png("list.png")), SCREEN_WIDTH / 8);
}

TEST_F(session_test, the_diagonals_jump_in_cursor_mode)
{
    expect_ran_out(run_story("jumps"));
    // Line n holds n letters: the top row's length is the first line shown.
    const struct {
        const char *shot;
        int first_line;
        std::pair<int, int> cursor;
    } frames[] = {
        {"end.png", 1, {2, 3}},       {"home.png", 1, {2, 0}},  {"page-down.png", 11, {2, 0}},
        {"page-up.png", 1, {2, 0}},   {"held.png", 21, {2, 0}},
    };
    for (const auto &f : frames) {
        screenshot shot = load_png(f.shot);
        EXPECT_EQ(row_length(shot, 0), f.first_line) << f.shot;
        EXPECT_EQ(cursor_cell(shot), f.cursor) << f.shot;
    }
}

TEST_F(session_test, undo_and_redo_take_steps_back_and_make_them_again)
{
    expect_ran_out(run_story("undo"));
    EXPECT_EQ(read_file("menu.txt"), "The question x");
    const expected_screen screens[] = {
        // A row's length ends at its last glyph: the space is not seen.
        {"written.png", {12, 0}, {1, 0}},
        {"undone-break.png", {12, 0}, {0, 13}},
        {"undone-accept.png", {6, 0}, {0, 6}},
        {"redone-accept.png", {12, 0}, {0, 13}},
        {"nothing-to-redo.png", {14, 0}, {0, 14}},
    };
    expect_screens(screens);
}

TEST_F(session_test, the_list_of_documents_opens_a_file_no_link_can_spell)
{
    expect_ran_out(run_story("document_list"));
    EXPECT_EQ(read_file("Old-Notes.TXT"), "Hi written on a PC\n");
    EXPECT_STREQ(editor_state.doc_name, DOCUMENT_LIST_NAME);
    char listed[NAME_SIZE];
    ASSERT_TRUE(listed_document_at_cursor(listed));
    EXPECT_STREQ(listed, "Old-Notes.TXT");

    // The heading's five lines and a blank one, then a line a document.
    screenshot list = load_png("list.png");
    EXPECT_EQ(title_cells(list), SCREEN_WIDTH / 8);   // "Read-only" to the screen's edge
    EXPECT_EQ(cursor_cell(list), std::pair(5, 0));     // right above the newest document
    EXPECT_EQ(row_length(list, 7), static_cast<int>(std::string("[Old-Notes.TXT]    16 bytes").size()));
    screenshot old = load_png("old-notes.png");
    EXPECT_EQ(title_cells(old), 1 + 14 + 13);
    EXPECT_EQ(row_length(old, 0), 15);
    EXPECT_EQ(title_cells(load_png("back-to-list.png")), SCREEN_WIDTH / 8);
}

TEST_F(session_test, the_view_follows_the_cursor_one_row_per_frame)
{
    expect_ran_out(run_story("scrolling"));

    // Line n holds n letters, so the top row's length is the first line shown.
    struct {
        const char *shot;
        int first_line;
        std::pair<int, int> cursor;
    } frames[] = {
        {"down-9.png", 1, {9, 0}},   {"down-10.png", 1, NO_CURSOR},  {"rest-1.png", 2, {9, 0}},
        {"rest-2.png", 2, {9, 0}},   {"up-10.png", 2, NO_CURSOR},    {"up-rest-1.png", 1, {0, 0}},
        {"up-rest-2.png", 1, {0, 0}},
    };
    for (const auto &f : frames) {
        screenshot shot = load_png(f.shot);
        EXPECT_EQ(row_length(shot, 0), f.first_line) << f.shot;
        EXPECT_EQ(row_length(shot, 9), f.first_line + 9) << f.shot;
        EXPECT_EQ(cursor_cell(shot), f.cursor) << f.shot;
    }
}

// Line n reads "line n" and n % 15 times "xy", so a row's length tells
// which line it shows.
int speeding_line_length(int n)
{
    return static_cast<int>(("line " + std::to_string(n)).size()) + (n % 15 ? 1 + 2 * (n % 15) : 0);
}

std::vector<int> speeding_rows(int first_line, int count)
{
    std::vector<int> lengths;
    for (int n = first_line; n < first_line + count; n++)
        lengths.push_back(speeding_line_length(n));
    return lengths;
}

TEST_F(session_test, a_held_stick_speeds_up_with_the_cursor_cell_kept_on_screen)
{
    expect_ran_out(run_story("speeding"));
    std::vector<int> written = speeding_rows(19, 7);
    written.insert(written.end(), {0, 0, 3 + speeding_line_length(26)});
    const expected_screen screens[] = {
        // The stick moves once, waits, then one row a frame up to half a
        // second, the view a row behind; at speed the cursor keeps its row.
        {"speeding-down.png", speeding_rows(9, 10), {5, 0}},
        {"speeding-rest.png", speeding_rows(31, 10), {5, 0}},
        {"speeding-up.png", speeding_rows(17, 10), {0, 0}},
        {"speeding-written.png", written, {9, 3}},
    };
    expect_screens(screens);
    EXPECT_EQ(read_file("menu.txt").find("end"), std::string::npos);   // nothing saved
}

// The notice line's cells, counted from x = 0, in a colour: 16 cells of
// margin, then the notice's characters.
int notice_cells(const screenshot &shot, uint32_t colour)
{
    return cells_reached(shot, NOTICE_Y, colour, 272);
}

constexpr int NOTICE_CELL = NOTICE_X / 8;
constexpr int UNSAVED_MARK_END = (UNSAVED_MARK_X + 8) / 8 + 7;  // "Unsaved", right of the title

TEST_F(session_test, a_torn_file_is_shown_whole_and_repaired_by_one_save)
{
    session_result result = run_story("torn_repair");
    expect_ran_out(result);
    screenshot recovered = load_png("recovered.png"), torn = load_png("torn.png"), undone = load_png("undone.png"),
               repaired = load_png("repaired.png");
    EXPECT_EQ(notice_cells(recovered, RGB_BLACK), NOTICE_CELL + 9);   // "Recovered"
    EXPECT_EQ(title_cells(recovered), UNSAVED_MARK_END);
    // "File may be torn" in red stands, whatever the undo did, and so does
    // the unsaved mark.
    for (const screenshot *shot : {&torn, &undone}) {
        uint32_t colour = RGB_WHITE;
        for (int x = NOTICE_X; x < 272 && colour == RGB_WHITE; x++)
            for (int y = NOTICE_Y; y < NOTICE_Y + 8 && colour == RGB_WHITE; y++)
                colour = shot->at(x, y);
        EXPECT_GE(colour >> 16, 0xF0u);
        EXPECT_EQ(colour & 0xFFFF, 0u);
        EXPECT_EQ(notice_cells(*shot, colour), NOTICE_CELL + 16);
        EXPECT_EQ(title_cells(*shot), UNSAVED_MARK_END);
    }
    EXPECT_EQ(notice_cells(torn, RGB_BLACK), CURSOR_MODE_CELLS);   // the mode line alone
    EXPECT_EQ(notice_cells(undone, RGB_BLACK), EDGEWRITE_MODE_CELLS);
    EXPECT_EQ(notice_cells(repaired, RGB_BLACK), NOTICE_CELL + 5);   // "Saved"
    EXPECT_LT(title_cells(repaired), UNSAVED_MARK_END);
}

TEST_F(session_test, the_quit_pair_leaves_for_the_launcher_without_saving)
{
    session_result result = run_story("quit_pair");
    EXPECT_EQ(result.error, "");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.ending, "the editor left for the launcher");
    ASSERT_EQ(platform_double.launcher_starts.size(), 1u);
    EXPECT_EQ(platform_double.launcher_starts[0].rfind("/usr/gp2x/gp2xmenu gp2xmenu ", 0), 0u);
    EXPECT_EQ(read_file("menu.txt"), shipped("menu.txt"));

    // One button of the pair alone: the editor went on writing.
    screenshot one = load_png("one-button.png");
    EXPECT_EQ(mode_line_cells(one), EDGEWRITE_MODE_CELLS);
    EXPECT_EQ(row_length(one, 0), 4 + 34);  // "lost" before the menu's first line
}

TEST_F(session_test, a_quit_request_ends_the_editor_mid_stroke_without_saving_but_keeps_the_edits)
{
    session_result result = run_story("quit_request");
    EXPECT_EQ(result.error, "");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.ending, "a quit request ended the editor");
    EXPECT_EQ(read_file("menu.txt"), shipped("menu.txt"));
    EXPECT_STREQ(editor_state.stroke, "13");
    EXPECT_EQ(grid_content().rfind("lostQuillet", 0), 0u);
    // The document is not written, but what was typed is kept for the next start.
    EXPECT_EQ(copy_text(".menu.txt.recovery"), grid_content());
}

/* ---------- the script tool ---------- */

// How the steps meet the frames: every read of the buttons takes one word, so
// the mode button's release wait takes words without drawing a frame.
// Another editor holds menu.txt with edits in its recovery copy. This one
// shows the file read-only, and what it types, saves or leaves by the quit
// pair touches neither the file nor the other's edits; once the other is
// killed, the next start brings those back.
TEST_F(session_test, a_second_editor_shows_the_document_read_only_and_leaves_the_first_ones_edits)
{
    write_file("menu.txt", "shared\n");
    live_child first([] { edit_into_recovery_copy("menu.txt", "first "); });
    ASSERT_TRUE(first.ready());
    const std::string copy = read_file(".menu.txt.recovery");
    session_result result = run_story("with_others/two_editors");
    EXPECT_EQ(result.error, "");
    EXPECT_EQ(result.ending, "the editor left for the launcher");
    EXPECT_EQ(read_file("menu.txt"), "shared\n");
    EXPECT_EQ(read_file(".menu.txt.recovery"), copy);
    screenshot shot = load_png("other-editor.png");
    EXPECT_EQ(title_cells(shot), UNSAVED_MARK_X / 8 + 1 + 9);               // "Read-only"
    EXPECT_EQ(cells_reached(shot, NOTICE_Y, RGB_RED, 272), NOTICE_X / 8 + 17);  // "In another editor"

    first.kill_now();
    expect_ran_out(run_text("rest 1\n"));
    EXPECT_EQ(grid_content(), "first shared\n");
    EXPECT_STREQ(editor_state.notice.text, "Recovered");
}

// Restarts after another program changed the file, once after a kill (the
// first session ends, writing nothing more) and once after a refused save
// and a quit request: the edits come back, and "Changed on disk" stands, so
// one press never writes over the other's text.
TEST_F(session_test, a_restart_after_an_outside_change_brings_the_edits_back_but_one_press_never_overwrites)
{
    // On the FAT image (no permissions tells it) fusefat stops answering in
    // this story; recovery_test holds the same restarts there.
    if (!folder_has(folder_feature::permissions))
        GTEST_SKIP() << "fusefat stops answering in this story on the FAT image; recovery_test covers these restarts there";
    for (const char *before : {"with_others/killed_with_edits", "with_others/refused_then_quit"}) {
        SCOPED_TRACE(before);
        // Each pair from a folder without the last one's document, copy and
        // claim: fusefat hangs on a rename after a file that a rename put in
        // place is cut.
        for (const char *left : {"menu.txt", ".menu.txt.recovery", ".menu.txt.editor"})
            unlink(left);
        session_result ended = run_story(before);
        EXPECT_EQ(ended.error, "");
        expect_ran_out(run_story("with_others/after_outside_change"));
        EXPECT_EQ(cells_reached(load_png("recovered.png"), NOTICE_Y, RGB_BLACK, 272), NOTICE_X / 8 + 9);  // "Recovered"
        EXPECT_EQ(cells_reached(load_png("refused.png"), NOTICE_Y, RGB_RED, 272), NOTICE_X / 8 + 15);  // "Changed on disk"
    }
}

TEST_F(session_test, steps_take_one_word_per_read_of_the_buttons)
{
    struct {
        const char *steps;
        int frames;
        int cursor_mode;
        const char *content;
        const char *stroke;
    } cases[] = {
        {"rest 3", 3, 1, "", ""},
        {"press save", 2, 1, "", ""},
        {"press mode", 1, 0, "", ""},
        {"hold mode 5\nrest 1", 1, 0, "", ""},
        {"press mode 2", 2, 1, "", ""},
        {"press mode\nstroke 134", 1 + 3 + 4, 0, "a", ""},
        {"press mode\ncorners 134", 1 + 3, 0, "", "134"},
        {"press mode\ncorners 13\nrest 3", 1 + 2 + 3, 0, "", "13"},
        {"press mode\ntype \"A\"", 1 + (2 + 4) + (3 + 4), 0, "A", ""},
        {"press mode\ntype \"a b\"\ncommand backspace 2", 1 + 7 + 6 + 8 + 2 * 6, 0, "a", ""},
        {"press mode\ntype \"a\\nb\"", 1 + 7 + 6 + 8, 0, "a\nb", ""},
        // In cursor mode the stick moves the cursor and writes nothing.
        {"stroke 134", 3 + 4, 1, "", ""},
        {"hold 0x0200 1\nrest 1", 1, 0, "", ""},
    };
    for (const auto &c : cases) {
        session_result result = run_text(std::string("write-file menu.txt \"\"\n") + c.steps);
        expect_ran_out(result);
        EXPECT_EQ(result.frames, c.frames) << c.steps;
        EXPECT_EQ(editor_state.cursor_mode, c.cursor_mode) << c.steps;
        EXPECT_EQ(grid_content(), c.content) << c.steps;
        EXPECT_STREQ(editor_state.stroke, c.stroke) << c.steps;
    }
}

TEST_F(session_test, a_bad_script_is_refused_with_its_line)
{
    struct {
        const char *line;
        const char *says;
    } cases[] = {
        {"hold up", "usage: hold <inputs> <frames>"},
        {"rest 0", "the number of frames must be a whole number from 1"},
        {"rest 3x", "the number of frames must be a whole number"},
        {"hold sideways 2", "unknown input \"sideways\""},
        {"hold up++right 2", "unknown input \"\""},
        {"hold 0xZZ 1", "no 32-bit hex word"},
        {"stroke 1145", "corner 1 twice in a row"},
        {"stroke 145", "the suffix 5 is not a corner: write the #punctuation stroke first"},
        {"corners 17", "'7' is no corner digit"},
        {"type hello", "the text must be in double quotes"},
        {"type \"abc", "a string is not closed"},
        {"type \"a\\q\"", "unknown escape \\q"},
        {"type \"\"", "type needs some text"},
        {"expect-file \"menu.txt\" \"x\"", "a file name is written without quotes"},
        {"screenshot", "usage: screenshot <file.png>"},
        {"quit now", "usage: quit"},
        {"jump 3", "unknown step \"jump\""},
    };
    for (const auto &c : cases) {
        session_script script;
        std::string error;
        // The comment's quotes are its own prose, never read as words.
        EXPECT_FALSE(parse_session_script(std::string("# a \"comment\", unclosed \"\n\n") + c.line + "\nrest 1\n",
                                          "bad.qs", script, error))
            << c.line;
        EXPECT_EQ(error.rfind("bad.qs:3: ", 0), 0u) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.line << " gave: " << error;
    }
}

TEST_F(session_test, a_step_that_cannot_be_carried_out_stops_the_session_at_its_line)
{
    struct {
        const char *steps;
        int status;
        const char *says;
    } cases[] = {
        {"screenshot early.png", SESSION_SCRIPT_ERROR, "test.qs:1: screenshot: no frame has been drawn yet"},
        {"press mode\ntype \"\\x01\"", SESSION_SCRIPT_ERROR, "test.qs:2: type: no stroke of the character table types \\x01"},
        {"press mode\ntype \"\xC5\x82\"", SESSION_SCRIPT_ERROR, "test.qs:2: type: U+0142 is not in the grid's Latin-9"},
        {"press mode\ntype \"\xC2\xA9\"", SESSION_SCRIPT_ERROR, "test.qs:2: type: no stroke of the character table types \\xA9"},
        {"rest 1\nexpect-file menu.txt \"nope\"", SESSION_EXPECT_FAILED, "test.qs:2: expect-file: menu.txt holds \"Quillet:"},
        {"expect-file missing.txt \"\"", SESSION_EXPECT_FAILED, "test.qs:1: expect-file: there is no file missing.txt"},
        {"expect-no-file menu.txt", SESSION_EXPECT_FAILED, "test.qs:1: expect-no-file: menu.txt exists"},
    };
    for (const auto &c : cases) {
        session_result result = run_text(c.steps);
        EXPECT_EQ(result.status, c.status) << c.steps;
        EXPECT_EQ(result.error.rfind(c.says, 0), 0u) << c.steps << " gave: " << result.error;
    }
}

TEST_F(session_test, type_needs_the_character_table)
{
    std::filesystem::remove(CHAR_TABLE_FILE);
    session_result result = run_text("press mode\ntype \"a\"");
    EXPECT_EQ(result.status, SESSION_SCRIPT_ERROR);
    EXPECT_NE(result.error.find("(the table is empty or missing)"), std::string::npos) << result.error;
}

// An editor that stops taking the script's inputs (as one reading a real
// button device would) is stopped after a bounded number of frames.
TEST_F(session_test, a_session_whose_editor_reads_no_input_is_stopped)
{
    write_file("silent", "");
    session_script script;
    std::string error;
    ASSERT_TRUE(parse_session_script("rest 5\n", "silent.qs", script, error)) << error;
    ::testing::internal::CaptureStdout();
    session_result result = run_session(script, "", after_each_frame([] {
        if (editor_state.gpio_fd < 0)
            editor_state.gpio_fd = open("silent", O_RDONLY | O_NONBLOCK);
    }));
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(result.status, SESSION_SCRIPT_ERROR);
    EXPECT_NE(result.error.find("the editor read no input for 100 frames"), std::string::npos) << result.error;
    EXPECT_EQ(result.frames, 101);
}

TEST_F(session_test, find_goes_to_the_term_then_on_past_the_end_and_says_when_it_is_nowhere)
{
    expect_ran_out(run_story("find"));
    // The term's place, and the cursor cell on the screen with it.
    const expected_screen screens[] = {
        {"prompt.png", {19}, {0, 0}},
        {"found.png", {19}, {0, 16}},
        {"found-again.png", {7}, {5, 2}},            // "line 19" on top, line 24 in the sixth row
        {"from-the-top.png", {19}, {0, 16}},
        {"not-found.png", {19}, {0, 16}},
    };
    expect_screens(screens);
    EXPECT_EQ(notice_cells(load_png("prompt.png"), RGB_BLACK), NOTICE_CELL + 9);      // "Find:fox_"
    EXPECT_EQ(notice_cells(load_png("found.png"), RGB_BLACK), EDGEWRITE_MODE_CELLS);  // the prompt is gone
    EXPECT_EQ(notice_cells(load_png("not-found.png"), RGB_BLACK), NOTICE_CELL + 9);   // "Not found"
    EXPECT_EQ(mode_line_cells(load_png("cursor-mode.png")), CURSOR_MODE_CELLS);
    EXPECT_STREQ(editor_state.find.sought, "zebra");
    EXPECT_EQ(read_file("menu.txt").rfind("the quick brown fox\n", 0), 0u);   // nothing typed into it
}

TEST_F(session_test, lines_copied_in_one_document_are_pasted_into_another_and_again_after_going_back)
{
    expect_ran_out(run_story("copy_paste"));
    // "milk" and "eggs" with their line breaks inverted: white glyphs on
    // black cells, the cursor's cell below them cyan.
    screenshot selected = load_png("selected.png");
    EXPECT_EQ(cursor_cell(selected), std::pair(3, 0));
    for (int row : {1, 2}) {
        EXPECT_EQ(selected.at(3, 16 * row + 18), RGB_BLACK) << row;
        EXPECT_EQ(selected.at(8 * 5 - 1, 16 * row + 18), RGB_BLACK) << row;   // the line break's cell
        EXPECT_EQ(selected.at(8 * 6, 16 * row + 18), RGB_WHITE) << row;   // the fill is not selected
    }
    EXPECT_EQ(selected.at(3, 16 * 0 + 18), RGB_WHITE);   // the line above the mark
    EXPECT_EQ(selected.at(0, 16 * 1 + 18), RGB_BLUE);    // the mark's bar
    EXPECT_EQ(notice_cells(load_png("copied.png"), RGB_BLACK), NOTICE_CELL + 15);   // "Copied 10 chars"
    // The copy dropped the mark: nothing inverted any more.
    EXPECT_EQ(load_png("copied.png").at(3, 16 + 18), RGB_WHITE);
    EXPECT_EQ(cursor_cell(load_png("pasted.png")), std::pair(3, 0));
}

TEST_F(session_test, a_cut_is_one_undo_step_and_on_the_read_only_list_a_copy)
{
    expect_ran_out(run_story("cut_undo"));
    const expected_screen screens[] = {
        {"marked.png", {3, 4, 5}, {2, 0}},           // "two" and its break inverted
        {"cut.png", {3, 5, 0}, {1, 0}},
        {"undone.png", {3, 3, 5}, {2, 0}},           // the mark went with the cut
    };
    expect_screens(screens);
    EXPECT_EQ(read_file("menu.txt"), "one\ntwo\nthree\n");
    EXPECT_EQ(notice_cells(load_png("list-cut.png"), RGB_BLACK), NOTICE_CELL + 17);   // "Copied: read-only"
    EXPECT_STREQ(editor_state.doc_name, DOCUMENT_LIST_NAME);
    EXPECT_EQ(editor_state.clip.length, 1);   // the blank line above the newest document: its break
}

TEST_F(session_test, find_in_every_document_lists_those_holding_the_term_and_opens_one_on_it)
{
    expect_ran_out(run_story("find_everywhere"));
    // The heading's six lines, then notes.txt and old.txt, newest first, each
    // with its first line holding the term; menu.txt and plans.txt do not.
    screenshot list = load_png("found-list.png");
    EXPECT_EQ(row_length(list, 6), static_cast<int>(std::string("[notes.txt]        32 bytes").size()));
    EXPECT_EQ(row_length(list, 7), static_cast<int>(std::string("  Call Ann about the fox").size()));
    EXPECT_EQ(row_length(list, 8), static_cast<int>(std::string("[old.txt]          12 bytes").size()));
    EXPECT_EQ(row_length(list, 9), static_cast<int>(std::string("  The FOX ran").size()));
    EXPECT_EQ(cursor_cell(list), std::pair(5, 0));
    // notes.txt opened on the term's place, on its second line.
    EXPECT_EQ(cursor_cell(load_png("opened.png")), std::pair(1, 19));
    // Back in the list narrowed as it was, on the document just left.
    screenshot back = load_png("back-in-list.png");
    EXPECT_EQ(row_length(back, 8), row_length(list, 8));
    EXPECT_EQ(cursor_cell(back), std::pair(6, 0));
    EXPECT_STREQ(editor_state.doc_name, DOCUMENT_LIST_NAME);
    EXPECT_EQ(editor_state.find.narrowed, 1);
}
