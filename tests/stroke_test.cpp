// Stroke input: the recognizer, token dispatch, the stroke pad and the shift
// indicators.
#include "support/editor_fixture.h"
#include "support/stroke_script.h"

#include <SDL.h>
#include <cstring>

using stroke_test = editor_test;

/* ---------- the recognizer ---------- */

namespace {

// One table for every recognizer case; each stroke names what it tests.
constexpr const char *recognizer_table =
    "one=1\n"
    "abc=123\n"
    "l=214\n"
    "twelve=12\n"
    "both=1212\n"
    "comma=145\n"
    "capital=146\n"
    "first=34\n"
    "second=34\n"
    "-1=43\n";

// A frames script has one word for each frame: digits are corners held, u, l, d and r straight
// directions, s a button off the stick, and a dot is rest. The expected tokens line up with it
// word by word. stroke_after holds the corners still collected when the script runs out.
struct recognizer_case {
    const char *name;
    const char *frames;
    const char *tokens;      // per frame, '-' for NO_TOKEN
    const char *stroke_after;
    int punct_before, extended_before;
    int punct_after, extended_after;
};

// How long a stroke waits depends on the table. 12 is an entry but also the start of 123 and 1212,
// so it ends only on the fourth resting frame; 123 has nothing longer and ends on the first. A
// shift adds its digit for the lookup: 1 4 is found as 145 under the punctuation shift and as 146
// under the extended one. A match uses the shift up, a refusal leaves it set.
const recognizer_case recognizer_cases[] = {
    {"a held diagonal is one corner", "1 1 1 1 1 . . . .", "- - - - - - - - one", "", 0, 0, 0, 0},
    {"through a straight direction back to the same corner", "1 l 1 . . . .", "- - - - - - one", "", 0, 0, 0, 0},
    {"a stroke a longer entry goes on from ends on the fourth resting frame", "1 2 . . . .", "- - - - - twelve", "", 0, 0, 0, 0},
    {"three resting frames keep it open", "1 2 . . .", "- - - - -", "12", 0, 0, 0, 0},
    {"a stroke nothing goes on from ends at the first resting frame", "1 2 3 . . . .", "- - - abc - - -", "", 0, 0, 0, 0},
    {"movement after three rests continues the stroke", "2 1 . . . 4 . . . .", "- - - - - - l - - -", "", 0, 0, 0, 0},
    {"straight directions keep the stroke open", "1 u u l l d d r r u . . . .", "- - - - - - - - - - - - - one", "", 0, 0, 0, 0},
    {"a button that is no stick bit is rest", "1 s s s s", "- - - - one", "", 0, 0, 0, 0},
    {"two diagonals in one frame, in corner order", "12 . . . .", "- - - - twelve", "", 0, 0, 0, 0},
    {"the same pair again adds both again", "12 12 . . . .", "- - both - - -", "", 0, 0, 0, 0},
    {"each diagonal is checked against the one just added", "2 12", "- -", "212", 0, 0, 0, 0},
    {"a diagonal equal to the last corner is skipped", "1 12 . . . .", "- - - - - twelve", "", 0, 0, 0, 0},
    {"all four at once", "4321", "-", "1234", 0, 0, 0, 0},
    {"rest with no stroke keeps the shifts", ". . . . . . .", "- - - - - - -", "", 1, 0, 1, 0},
    {"the punctuation shift adds 5", "1 4 . . . .", "- - comma - - -", "", 1, 0, 0, 0},
    {"the extended shift adds 6", "1 4 . . . .", "- - capital - - -", "", 0, 1, 0, 0},
    {"a stroke refused leaves the shift for the next try", "2 . . . .", "- - - - -", "", 1, 0, 1, 0},
    {"without its shift a set's stroke matches nothing", "1 4 . . . .", "- - - - - -", "", 0, 0, 0, 0},
    {"an unmatched stroke is dropped", "4 2 . . . .", "- - - - - -", "", 0, 0, 0, 0},
    {"the earlier of two equal entries wins", "3 4 . . . .", "- - first - - -", "", 0, 0, 0, 0},
    {"an entry typing -1 is no token", "4 3 . . . .", "- - - - - -", "", 0, 0, 0, 0},
};

} // namespace

TEST_F(stroke_test, recognizer_turns_stick_frames_into_tokens)
{
    // The cases share this table and one editor state, so the stroke, the rest timing and both
    // shifts are set by hand before each run.
    load_table(recognizer_table);
    for (const recognizer_case &c : recognizer_cases) {
        editor_state.stroke[0] = '\0';
        // Without this, resting time from the case before could count towards the end of this
        // one's stroke.
        editor_state.recognizer.stick_moved_ms = platform_double.clock_ms;
        editor_state.learnt.stick_rest.count = 0;   // each case from the start's rest
        editor_state.learnt.stick_rest.rest_ms = 0;
        editor_state.punct_shift = c.punct_before;
        editor_state.extended_shift = c.extended_before;
        EXPECT_EQ(run_next_token(c.frames), c.tokens) << c.name;
        EXPECT_STREQ(editor_state.stroke, c.stroke_after) << c.name;
        EXPECT_EQ(editor_state.punct_shift, c.punct_after) << c.name;
        EXPECT_EQ(editor_state.extended_shift, c.extended_after) << c.name;
    }
}

// The fields behind the buffer would be the first to show an overrun.
TEST_F(stroke_test, a_full_stroke_takes_no_more_and_matches_nothing)
{
    load_table("x=12\n");
    // The corners alternate, so no frame repeats the last one and each offers another digit: 1 for
    // down-left, 2 for up-left.
    for (int i = 0; i < 400; i++) {
        next_token(i % 2 ? STICK_UP_LEFT : STICK_DOWN_LEFT);
        platform_double.clock_ms += FRAME_DELAY_MS;
    }
    ASSERT_EQ(strlen(editor_state.stroke), static_cast<size_t>(STROKE_SIZE - 1));
    EXPECT_EQ(editor_state.punct_shift, 0);

    // The shift's 5 would have to follow a stroke that already fills the buffer. The stroke is
    // still refused and cleared, and the shift stays set.
    editor_state.punct_shift = 1;
    EXPECT_EQ(run_next_token(". . . ."), "- - - -");
    EXPECT_STREQ(editor_state.stroke, "");
    EXPECT_STREQ(editor_state.notice.text, "? 121212121212121~");   // cut, and showing it
    EXPECT_EQ(editor_state.punct_shift, 1) << "left for the next try";
    // A shift left on would turn 12 into 125, which this table lacks. Without it, the match shows
    // that strokes are taken again.
    editor_state.punct_shift = 0;
    EXPECT_EQ(write_stroke("12"), "x");
}

TEST_F(stroke_test, recognizer_ends_the_editor_on_a_quit_request)
{
    load_table("one=1\n");
    for (const char *frames : {"1 2", ""}) {
        run_next_token(frames);
        // The quit request waits behind two other events, so one next_token call has to read past
        // them to reach it.
        platform_double.events = {EVENT_OTHER, EVENT_OTHER, EVENT_QUIT};
        // The exit arrives as an exception carrying the status, so the test can check it and go
        // on; a normal return is the failure.
        try {
            next_token(0);
            ADD_FAILURE() << "no exit during \"" << frames << "\"";
        } catch (const platform_exit_request &exit) {
            EXPECT_EQ(exit.status, 1);
        }
    }
    // Every other event is taken and dropped.
    platform_double.events = {EVENT_OTHER, EVENT_OTHER, EVENT_OTHER};
    next_token(0);
    EXPECT_TRUE(platform_double.events.empty());
}

/* ---------- dispatch ---------- */

namespace {

// Cursors count grid cells in rows of 40, not characters. There is no extended_before because each
// case starts from a reset state with that shift off.
struct dispatch_case {
    const char *name;
    const char *content;
    int32_t cursor;
    int punct_before;
    const char *token_text;
    const char *content_after;
    int32_t cursor_after;
    int punct_after, extended_after;
};

// Breaking abcd at 2 puts cd at the start of the second row, so the cursor goes from 2 to 40
// though the text grows by one character. Tokens are compared whole: -1 does nothing while -10 is
// typed, and a misspelt command such as #Backspace neither runs nor goes in as text.
const dispatch_case dispatch_cases[] = {
    {"no token", "abc", 1, 0, "-1", "abc", 1, 0, 0},
    {"no token keeps a shift", "abc", 1, 1, "-1", "abc", 1, 1, 0},
    {"one character", "", 0, 0, "a", "a", 1, 0, 0},
    {"a lone # is a character", "ab", 1, 0, "#", "a#b", 2, 0, 0},
    {"several characters at once", "xy", 2, 0, "abcd", "xyabcd", 6, 0, 0},
    {"several characters inside a line", "xy", 1, 0, "ab", "xaby", 3, 0, 0},
    {"text that only starts like no token", "", 0, 0, "-10", "-10", 3, 0, 0},
    {"a command in other case", "abc", 3, 0, "#Backspace", "abc", 3, 0, 0},
    {"a command with a trailing space", "abc", 3, 0, "#backspace ", "abc", 3, 0, 0},
    {"an unknown command", "abc", 3, 0, "#delete", "abc", 3, 0, 0},
    {"backspace", "abc", 3, 0, "#backspace", "ab", 2, 0, 0},
    {"line break", "abcd", 2, 0, "#linebreak", "ab\ncd", 40, 0, 0},
    {"punctuation shift", "abc", 1, 0, "#punctuation", "abc", 1, 1, 0},
    {"a shift is set, never toggled off", "abc", 1, 1, "#punctuation", "abc", 1, 1, 0},
    {"extended shift", "abc", 1, 0, "#extended", "abc", 1, 0, 1},
    {"cursor left", "abc", 2, 0, "#cursorleft", "abc", 1, 0, 0},
    {"cursor right", "abc", 2, 0, "#cursorright", "abc", 3, 0, 0},
    {"cursor up", "abc\ndef", 41, 0, "#cursorup", "abc\ndef", 1, 0, 0},
    {"cursor down", "abc\ndef", 1, 0, "#cursordown", "abc\ndef", 41, 0, 0},
};

} // namespace

TEST_F(stroke_test, dispatch_types_text_and_carries_out_commands)
{
    for (const dispatch_case &c : dispatch_cases) {
        reset_editor_state();
        lay_out(c.content);
        editor_state.cursor = c.cursor;
        editor_state.punct_shift = c.punct_before;
        dispatch_token(c.token_text);
        EXPECT_EQ(grid_content(), c.content_after) << c.name;
        EXPECT_EQ(editor_state.cursor, c.cursor_after) << c.name;
        EXPECT_EQ(editor_state.punct_shift, c.punct_after) << c.name;
        EXPECT_EQ(editor_state.extended_shift, c.extended_after) << c.name;
    }
}

/* ---------- accents ---------- */

namespace {

// The grid's text is Latin-9: \xE9 é, \xE8 è, \xC9 É, \xE7 ç, \xF1 ñ,
// \xE5 å, \xA8 š, \xB4 Ž, \xFF ÿ, \xBE Ÿ, \xEE î.
struct accent_case {
    const char *content;
    // This is also the cursor expected afterwards, since the accent replaces a character in place.
    int32_t cursor;
    const char *command;
    const char *content_after;
    const char *notice;  // empty: none
};

// A letter that has an accent can take another: \xE9 with grave becomes \xE8. The notice names a
// letter that has no such form, as q, and says "here" when no letter stands before the cursor. In
// the last case cell 40 starts the second row, so the cell before it is fill at the end of the
// first row, not the e.
const accent_case accent_cases[] = {
    {"e", 1, "#acute", "\xE9", ""},
    {"E", 1, "#acute", "\xC9", ""},
    {"\xE9", 1, "#grave", "\xE8", ""},
    {"cafe x", 4, "#acute", "caf\xE9 x", ""},
    {"c", 1, "#cedilla", "\xE7", ""},
    {"n", 1, "#tilde", "\xF1", ""},
    {"a", 1, "#ring", "\xE5", ""},
    {"s", 1, "#caron", "\xA8", ""},
    {"Z", 1, "#caron", "\xB4", ""},
    {"y", 1, "#diaeresis", "\xFF", ""},
    {"Y", 1, "#diaeresis", "\xBE", ""},
    {"i", 1, "#circumflex", "\xEE", ""},
    {"\xE9", 1, "#acute", "\xE9", ""},
    {"q", 1, "#acute", "q", "No acute on q"},
    {"ab", 2, "#circumflex", "ab", "No circumflex on b"},
    {"e ", 2, "#acute", "e ", "No acute here"},
    {"e.", 2, "#diaeresis", "e.", "No diaeresis here"},
    {"e", 0, "#acute", "e", "No acute here"},
    {"e\nx", 40, "#grave", "e\nx", "No grave here"},
};

} // namespace

// The letter before the cursor takes the accent, as one step that undo
// takes back and redo makes again; the cursor stays where it was.
TEST_F(stroke_test, an_accent_command_puts_its_accent_on_the_letter_before_the_cursor)
{
    for (const accent_case &c : accent_cases) {
        reset_editor_state();
        lay_out(c.content);
        editor_state.cursor = c.cursor;
        const std::string what = std::string(c.content) + " " + c.command;
        dispatch_token(c.command);
        EXPECT_EQ(grid_content(), c.content_after) << what;
        EXPECT_EQ(editor_state.cursor, c.cursor) << what;
        EXPECT_STREQ(editor_state.notice.text, c.notice) << what;
        EXPECT_LE(strlen(editor_state.notice.text), static_cast<size_t>(NOTICE_CHARS)) << what;
        EXPECT_STRNE(command_name(c.command), "nothing") << what;
        // Cases that change nothing end here: with no step recorded, the undo and redo below would
        // have nothing to act on.
        if (strcmp(c.content, c.content_after) == 0) {
            EXPECT_EQ(editor_state.undo.count, 0) << what << ": no step for no change";
            continue;
        }
        undo();
        EXPECT_EQ(grid_content(), c.content) << what;
        redo();
        EXPECT_EQ(grid_content(), c.content_after) << what;
    }
}

// A full grid refuses the text; the cursor must not run ahead of it.
TEST_F(stroke_test, dispatch_keeps_the_cursor_when_the_text_does_not_go_in)
{
    // GRID_SIZE - 1 characters already count as full, so neither letter goes in.
    lay_out(std::string(GRID_SIZE - 1, 'x'));
    editor_state.cursor = GRID_SIZE - 1;
    dispatch_token("ab");
    EXPECT_EQ(editor_state.cursor, GRID_SIZE - 1);
    EXPECT_EQ(text_length(), GRID_SIZE - 1);
}

// A "#punctuation" entry of the punctuation set itself keeps the set in force.
TEST_F(stroke_test, a_shift_written_under_its_own_shift_stays_in_force)
{
    // Under the shift the second 12 is looked up as 125. The match uses the shift up and the
    // dispatch sets it again, so it stays in force only because the two happen in that order. The
    // last stroke, 4, is found as 45 and clears the shift, as its token is not a shift command.
    load_table("#punctuation=12\n#punctuation=125\n.=45\n");
    dispatch_token(write_stroke("12").c_str());
    dispatch_token(write_stroke("12").c_str());
    EXPECT_EQ(editor_state.punct_shift, 1);
    EXPECT_EQ(write_stroke("4"), ".");
    EXPECT_EQ(editor_state.punct_shift, 0);
}

/* ---------- the stroke pad ---------- */

namespace {

struct point {
    int x, y;
};

// The pad is a square from 280,200 to 312,232 with its middle at 296,216. Corner 1 is bottom left,
// 2 top left, 3 top right and 4 bottom right. Red is the trace with a square mark reaching 4
// pixels each way from the last corner; with no stroke the mark sits in the middle. White points
// lie beside these and catch a trace or mark that is too wide or misplaced.
struct pad_case {
    const char *stroke;
    std::vector<point> red;
    std::vector<point> black;
    std::vector<point> white;
};

// The outline's corners and edge middles are black unless a trace covers them.
const pad_case pad_cases[] = {
    {"",
     {{292, 212}, {300, 220}, {296, 216}, {292, 220}},
     {{280, 200}, {312, 200}, {280, 232}, {312, 232}, {296, 200}, {296, 232}, {280, 216}, {312, 216}},
     {{291, 216}, {301, 216}, {296, 211}, {296, 221}, {281, 201}}},
    {"3",
     {{308, 196}, {316, 204}, {312, 200}, {316, 196}},
     {{280, 200}, {300, 200}, {312, 216}, {280, 232}, {312, 232}},
     {{296, 216}, {307, 195}, {317, 200}, {288, 224}, {304, 208}}},
    {"13",
     {{280, 232}, {288, 224}, {296, 216}, {304, 208}, {308, 196}, {316, 204}},
     {{296, 232}, {280, 216}, {280, 200}, {312, 232}},
     {{293, 213}, {300, 220}, {279, 232}, {284, 236}}},
    {"24",
     {{280, 200}, {296, 216}, {308, 228}, {316, 236}},
     {{312, 200}, {280, 232}, {296, 200}},
     {{300, 212}, {284, 212}, {276, 196}}},
    {"121",
     {{280, 200}, {280, 210}, {280, 224}, {276, 228}, {284, 236}},
     {{296, 200}, {296, 232}, {312, 216}},
     {{296, 216}, {276, 200}, {285, 205}}},
};

} // namespace

TEST_F(stroke_test, pad_traces_the_stroke_through_its_corners)
{
    // One start serves all strokes, so each drawing must also wipe out the trace before it: the
    // corner at 280,232 is red for 13 and black again for 24.
    start();
    for (const pad_case &c : pad_cases) {
        // The stroke goes straight into the state the pad is drawn from, so the recognizer and its
        // timing play no part.
        strcpy(editor_state.stroke, c.stroke);
        draw_screen();
        for (point p : c.red)
            EXPECT_EQ(pixel(p.x, p.y), as_screen(COLOUR_RED)) << '"' << c.stroke << "\" " << p.x << "," << p.y;
        for (point p : c.black)
            EXPECT_EQ(pixel(p.x, p.y), as_screen(COLOUR_BLACK)) << '"' << c.stroke << "\" " << p.x << "," << p.y;
        for (point p : c.white)
            EXPECT_EQ(pixel(p.x, p.y), as_screen(COLOUR_WHITE)) << '"' << c.stroke << "\" " << p.x << "," << p.y;
    }
}

/* ---------- through the frame loop ---------- */

namespace {

int black_pixels(int x1, int y1, int x2, int y2)
{
    return pixels_of(x1, y1, x2, y2, COLOUR_BLACK);
}

// Which indicator the screen shows: "Punctuation" is 11 cells wide,
// "Extended" 8, so only the first reaches into cells 8 to 10.
const char *indicator_on_screen()
{
    if (black_pixels(0, 208, 87, 215) == 0)
        return "none";
    // At 8 pixels a cell, cells 8 to 10 are pixels 64 to 87; the shorter word ends at 63.
    return black_pixels(64, 208, 87, 215) ? "Punctuation" : "Extended";
}

} // namespace

TEST_F(stroke_test, frames_show_the_trace_and_the_shift_until_the_stroke_it_applies_to)
{
    // 123 goes on from 12, so the shift's stroke waits for the rest.
    write_file(CHAR_TABLE_FILE, "#punctuation=12\n#extended=13\nx=14\n!=145\nX=146\nz=123\n");
    start();
    editor_state.cursor_mode = 0;
    uint32_t buttons = 0;
    auto frames = [&](const char *script) {
        // Each word is queued right before its frame runs, which keeps script and frames in step.
        for (uint32_t word : frames_of(script)) {
            platform_double.words.push_back(word);
            run_frame(buttons);
        }
    };
    const uint32_t trace = as_screen(COLOUR_RED);

    // 12 runs from the bottom left corner to the top left one, through the middle of the left edge
    // and clear of the pad's middle.
    frames("1 2");
    EXPECT_EQ(pixel(280, 216), trace) << "the left edge traced while writing";
    EXPECT_NE(pixel(296, 216), trace);
    frames(". . .");
    EXPECT_EQ(pixel(280, 216), trace) << "still open after three resting frames";
    EXPECT_STREQ(indicator_on_screen(), "none");
    // The fourth resting frame ends 12, and its token sets the shift before the screen is drawn,
    // so the same frame shows the mark back in the middle and the indicator.
    frames(".");
    EXPECT_NE(pixel(280, 216), trace) << "the trace goes in the frame the stroke ends";
    EXPECT_EQ(pixel(296, 216), trace);
    EXPECT_STREQ(indicator_on_screen(), "Punctuation");

    // With the shift's 5 this is 145, which types the exclamation mark and uses the shift up.
    frames("1 4 . . . .");
    EXPECT_STREQ(indicator_on_screen(), "none");
    frames("1 3 . . . .");
    EXPECT_STREQ(indicator_on_screen(), "Extended");
    // The extended shift covers one stroke: the first 1 4 is found as 146 and types X, the second
    // as 14 and types x.
    frames("1 4 . . . . 1 4 . . . .");
    EXPECT_STREQ(indicator_on_screen(), "none");
    EXPECT_EQ(grid_content(), "!Xx");
    EXPECT_EQ(editor_state.cursor, 3);
}
