// Writing with the shipped character table as a thumb does it: corners seen
// between frames, rests measured in time, capitals of every letter form,
// strokes not understood, and what the screen says while a stroke is open.
#include "support/editor_fixture.h"
#include "support/stroke_script.h"

#include <SDL.h>
#include <deque>
#include <vector>
#include <fcntl.h>
#include <unistd.h>
#include <string>

namespace {

const size_t READS_PER_FRAME = FRAME_DELAY_MS / STICK_SAMPLE_MS;

class writing_test : public editor_test {
protected:
    void SetUp() override
    {
        editor_test::SetUp();
        write_file(CHAR_TABLE_FILE, read_file(QUILLET_SOURCE_DIR "/data/edgechar.cfg"));
        start();
        editor_state.cursor_mode = 0;
        platform_double.sample_source = [this](uint32_t &word) {
            word = samples_.empty() ? 0 : samples_.front();
            if (!samples_.empty())
                samples_.pop_front();
            return true;
        };
    }

    // Reads 2 ms apart, READS_PER_FRAME to a frame: the frame's own read,
    // then those of its wait. A position is a corner digit, 'u' 'l' 'd' 'r'
    // for the straight directions, or '.' at rest; spaces are for the eye.
    void reads(const std::string &script)
    {
        std::vector<uint32_t> all;
        for (char c : script)
            if (c != ' ')
                all.push_back(bit_of(c));
        for (size_t at = 0; at < all.size(); at += READS_PER_FRAME) {
            for (size_t k = at + 1; k < at + READS_PER_FRAME; k++)
                samples_.push_back(k < all.size() ? all[k] : 0);
            frame(all[at]);
        }
    }

    // The same in positions 10 ms apart, five to a frame: each holds from
    // just after the one before it up to its own time, so the reads of a
    // frame's last 8 ms see the next frame's first position.
    void frames(const std::string &script)
    {
        std::string fine;
        for (char c : script)
            if (c != ' ')
                fine += fine.empty() ? std::string(1, c) : std::string(READS_PER_FRAME / 5, c);
        reads(fine);
    }

    // The script, then a rest that ends whatever stroke is still open.
    std::string typed(const std::string &script)
    {
        frames(script);
        frames("..... ..... ..... ..... ..... .....");
        return grid_content();
    }

    // A corner key held for some frames, then let go for some: keys are
    // seen at each frame's read.
    void press(char key, int frames_down, int frames_up)
    {
        for (int i = 0; i < frames_down; i++)
            frame(bit_of(key));
        for (int i = 0; i < frames_up; i++)
            frame(0);
    }

    std::deque<uint32_t> samples_;
};

// After a stroke's last corner in a frame's own read, the four frames that
// make up the rest which ends it.
const std::string REST = " ..... ..... ..... ..... ";

struct sequence_case {
    const char *name;
    const char *frames;
    const char *text;
    const char *writer = "";   // a stroke of this writer's, written BRIEF_SAMPLES times first
};

// An l (214) with its corners held 50 ms, and one with them held 10 ms.
const char *const UNHURRIED = "22222 ll111 11dd4 4444. ..... ..... ..... ..... .....";
const char *const HURRIED = "2l1d4 ..... ..... ..... .....";

// Each frame is five positions of 10 ms; "11344" is a frame that reads 1
// and then sees 1, 3, 4, 4 while it waits.
const sequence_case sequence_cases[] = {
    {"a corner held only between two frames", "11344 44...", "a"},
    {"the last corner, released before the next frame", "33322 22221 .....", "f"},
    {"an edge brushed along its straight direction", "22ll1 11dd4 4....", "l"},
    {"a dip through the centre shorter than the rest", "11ll2 2.... ....4 4rr33", "n"},
    {"two strokes with 200 ms of rest between them", "22211 1.... ..... ..... ..... .2221 1....", "ii"},
    {"a rest cut short is split again into its two strokes", "22211 1.... ..... ..... 33322 24441 11...", "is"},
    {"a held straight direction never ends a stroke", "22uuu uuuuu uuuuu uuuuu uuuuu uuu33 33444", "t"},
    {"the shift stroke, then a letter form the table lists no capital of",
     "11333 3.... ..... ..... ..... ..... 11222 2..44 4....", "A"},
    {"a stroke refused leaves the shift for the next try",
     "11333 3.... ..... ..... ..... ..... 44444 ..... ..... ..... ..... 11333 44444", "A"},
    {"a thumb that slid into the next corner and back is forgiven", "22u33 r44r3 3r444 4....", "t"},
    {"two readings of a slip: refused", "22211 13311 14411 1....", ""},
    {"a slide into 4 after the 1 of an i, and back, is no b for a writer whose turns are slower",
     "22222 ll111 11dd4 4dd11 1....", "i", UNHURRIED},
    {"that writer's b, its 4 held as long as its other corners", "22222 ll111 11dd4 4444d d1111 1....", "b",
     UNHURRIED},
    {"a b as quick as every turn of a writer whose corners are all short", "2l1d4 d1...", "b", HURRIED},
    {"that writer's b, its 4 brief to reach but held too long for a slide", "22222 ll111 11444 41111 1....", "b",
     UNHURRIED},
    {"that writer's b, its 4 held briefly but at the end of long edges", "22222 ll111 11ddd ddddd 4dddd ddddd 11111",
     "b", UNHURRIED},
};

} // namespace

TEST_F(writing_test, frame_and_sample_sequences_type_what_the_thumb_wrote)
{
    for (const sequence_case &c : sequence_cases) {
        reset_editor_state();
        start();
        editor_state.cursor_mode = 0;
        samples_.clear();
        for (int i = 0; c.writer[0] && i < BRIEF_SAMPLES; i++)
            frames(c.writer);
        std::string before = grid_content();
        EXPECT_EQ(typed(c.frames), before + c.text) << c.name;
    }
}

// What the document holds right after these reads, with no rest added: a
// stroke nothing goes on from is typed in the frame after the stick is
// back, one some longer entry goes on from waits for the rest.
TEST_F(writing_test, a_whole_stroke_ends_at_the_first_read_at_the_centre)
{
    struct {
        const char *name;
        std::string reads;
        const char *text;
    } cases[] = {
        {"x (2413), which no entry goes on from", "22222 22222 44444 44444 11111 11111 33333 33333 .", "x"},
        {"t (234), which 2341 goes on from, 50 ms later", "22222 22222 33333 33333 44444 44444 ..... ..... ..... ..... .", ""},
        {"t after 200 ms", "22222 22222 33333 33333 44444 44444" + std::string(110, '.'), "t"},
        {"a (134) with its 3 held for a single read", "11111 11111 3 44444 44444" + std::string(120, '.'), "a"},
    };
    for (const auto &c : cases) {
        reset_editor_state();
        start();
        editor_state.cursor_mode = 0;
        samples_.clear();
        reads(c.reads);
        frame(0);
        EXPECT_EQ(grid_content(), c.text) << c.name;
    }
}

// The rest learns from the writer: strokes 100 ms apart, with no rest at
// the centre inside them, bring it down to its shortest, so an i then ends
// within 150 ms; a stroke that matches nothing yet keeps the start's rest,
// for a writer who slows down in the middle of it.
TEST_F(writing_test, the_rest_follows_the_writer_and_never_cuts_a_stroke_short)
{
    frames("22211 1.... ..... ..... ..... .....");
    ASSERT_EQ(grid_content(), "i");
    EXPECT_EQ(editor_state.learnt.stick_rest.rest_ms, STROKE_REST_MS) << "no pause seen yet";
    for (int i = 0; i < 10; i++)
        frames("22444 11133 3....  .....");   // x, which ends at once, then 100 ms
    EXPECT_EQ(editor_state.learnt.stick_rest.rest_ms, STROKE_REST_MIN_MS);
    frames("..... ..... ..... 22211 1.... ..... ..... .");
    EXPECT_EQ(grid_content(), "ixxxxxxxxxxi") << "an i ended by the shorter rest";
    frames("22244 4.... ..... ..... .3334 44... ..... ..... ..... .....");
    EXPECT_EQ(grid_content(), "ixxxxxxxxxxiy") << "2434 with 150 ms at the centre after 24, which matches nothing";
}

// What was learnt outlasts the editor, in the state file its quit writes
// (the window's window of strokes, a few more than it holds), and a line of
// it that cannot be read teaches nothing.
TEST_F(writing_test, the_learnt_rest_is_kept_for_the_next_start)
{
    for (int i = 0; i < REST_WINDOW + 5; i++)
        frames("22444 11133 3....  .....");
    ASSERT_EQ(editor_state.learnt.stick_rest.rest_ms, STROKE_REST_MIN_MS);
    platform_double.events.push_back(EVENT_QUIT);
    EXPECT_EQ(exit_status_of_frame(0), 1);
    reset_editor_state();
    start();
    EXPECT_EQ(editor_state.learnt.stick_rest.rest_ms, STROKE_REST_MIN_MS);
    EXPECT_EQ(editor_state.learnt.stick_rest.count, REST_WINDOW);
    EXPECT_GT(editor_state.learnt.stick_rest.samples[0].away, 0) << "the corners' line, beside the rest's";

    // Corners of other strokes than the rest's teach nothing of them.
    for (const char *line : {"corners 50 90", "corners 50 90 50 90 50 90", "corners 50 x"}) {
        write_file(".quillet-state", std::string("quillet-state 1\ndocument menu.txt 0 0\nrest 40 250 40 250\n") +
                                         line + "\n");
        reset_editor_state();
        start();
        EXPECT_EQ(editor_state.learnt.stick_rest.count, 2) << line;
        EXPECT_EQ(editor_state.learnt.stick_rest.samples[0].hold, 0) << line;
    }

    for (const char *line : {"rest 40 nonsense", "rest 40", "rest 40 70000", "rest -5 100"}) {
        write_file(".quillet-state", std::string("quillet-state 1\ndocument menu.txt 0 0\n") + line + "\n");
        reset_editor_state();
        start();
        EXPECT_EQ(editor_state.learnt.stick_rest.rest_ms, 0u) << line;
        EXPECT_EQ(editor_state.learnt.stick_rest.count, 0) << line;
    }

    // A start with no state file learns nothing from one an earlier start read.
    write_file(".quillet-state", "quillet-state 1\ndocument menu.txt 0 0\nrest 40 250 40 250\n");
    reset_editor_state();
    start();
    ASSERT_EQ(editor_state.learnt.stick_rest.count, 2);
    remove(".quillet-state");
    reset_editor_state();
    start();
    EXPECT_EQ(editor_state.learnt.stick_rest.count, 0);
}

// The rest keeps REST_MARGIN_MS above the longest rest inside a stroke,
// even where the pauses between strokes would set it lower, and never waits
// longer than STROKE_REST_MAX_MS, however long the pauses.
TEST_F(writing_test, the_learnt_rest_keeps_its_margin_and_its_ceiling)
{
    struct {
        const char *name, *rest, *frames, *text;
    } cases[] = {
        {"an n (1243) resting 160 ms after 12 when the rest inside was 150 and the pauses 160", "rest 150 160",
         "11122 2.... ..... .......4 43333 3.... ..... ..... ..... .....", "n"},
        {"a t (234) that some entry goes on from, after 310 ms of rest when the pauses were 590 ms", "rest 100 590",
         "22222 33333 44444 ..... ..... ..... ..... ..... ..... .", "t"},
    };
    for (const auto &c : cases) {
        write_file(".quillet-state", std::string("quillet-state 1\ndocument menu.txt 0 0\n") + c.rest + "\n");
        reset_editor_state();
        start();
        editor_state.cursor_mode = 0;
        samples_.clear();
        frames(c.frames);
        EXPECT_EQ(grid_content(), c.text) << c.name;
    }
}

// Brisk x's 100 ms apart bring the rest down to its shortest. An n (1243)
// that rests 160 ms after 12, itself an entry, is then cut; cut so twice,
// that rest is learnt as one inside a stroke, not as a pause, so the rest
// comes back above it and the n's after it come out whole, at the next
// start too.
TEST_F(writing_test, a_rest_too_short_for_the_writer_comes_back_by_itself)
{
    for (int i = 0; i < 10; i++)
        frames("22444 11133 3....  .....");
    ASSERT_EQ(editor_state.learnt.stick_rest.rest_ms, STROKE_REST_MIN_MS);
    const std::string n = "11122 2.... ..... .......4 43333 3.... ..... ..... ..... .....";
    for (int i = 0; i < 60; i++)
        frames(n);
    std::string text = grid_content().substr(10);
    EXPECT_EQ(text.substr(text.size() - 58), std::string(58, 'n')) << text;
    EXPECT_GT(editor_state.learnt.stick_rest.rest_ms, 160u);

    platform_double.events.push_back(EVENT_QUIT);
    EXPECT_EQ(exit_status_of_frame(0), 1);
    reset_editor_state();
    start();
    editor_state.cursor_mode = 0;
    samples_.clear();
    std::string before = grid_content();
    frames(n);
    EXPECT_EQ(grid_content(), before + "n") << "after a restart";
}

// A state file whose learnt lines no writer's strokes could have made
// teaches nothing, and quick turns slower than any thumb's read no corner
// away: a careful b stays a b, and the alphabet comes out as written.
TEST_F(writing_test, learnt_lines_no_writer_could_have_made_teach_nothing)
{
    std::string absurd_pairs;
    for (int i = 0; i < REST_WINDOW; i++)
        absurd_pairs += " 60000 60000";
    std::string plausible_rest;
    for (int i = 0; i < REST_WINDOW; i++)
        plausible_rest += " 40 400";
    struct {
        const char *name;
        std::string lines;
        int taught;
    } cases[] = {
        {"rest and corners all a minute long", "rest" + absurd_pairs + "\ncorners" + absurd_pairs, 0},
        {"corners held a minute, with rests a writer makes", "rest" + plausible_rest + "\ncorners" + absurd_pairs,
         REST_WINDOW},
        {"a rest inside a stroke as long as the longest that ends one", "rest 300 400", 0},
        {"a time away from a corner shorter than the hold between", "rest 40 400\ncorners 90 50", 0},
        {"a time away with no hold", "rest 40 400\ncorners 0 50", 0},
        {"keys resting inside a stroke as long as the keys' longest rest", "keys 1500 2000", 0},
    };
    const std::string careful_b = "22222 22222 ll111 11111 11dd4 44444 4444d d1111 11111 .....";
    for (const auto &c : cases) {
        write_file(".quillet-state", "quillet-state 1\ndocument menu.txt 0 0\n" + c.lines + "\n");
        reset_editor_state();
        start();
        editor_state.cursor_mode = 0;
        samples_.clear();
        EXPECT_EQ(editor_state.learnt.stick_rest.count + editor_state.learnt.key_rest.count, c.taught) << c.name;
        EXPECT_EQ(typed(careful_b), "b") << c.name;
    }
}

// On a desktop the corners are keys, seen at each frame's read: between two
// keys of a stroke the hand rests a while, so a released key ends the stroke
// only after KEY_REST_MS, or at once when a command key is pressed. The
// stick itself keeps its own rest.
TEST_F(writing_test, corner_keys_wait_for_the_hand_between_them)
{
    platform_double.sample_source = nullptr;
    for (bool keys : {false, true}) {
        reset_editor_state();
        start();
        editor_state.cursor_mode = 0;
        platform_double.stick_is_keys = keys;
        press('2', 2, 6);   // 300 ms between the two keys of an i
        press('1', 2, 8);
        EXPECT_EQ(grid_content(), "") << "keys: " << keys;
        EXPECT_STREQ(editor_state.stroke, keys ? "21" : "") << "the stick's rest cut it in two";
    }
    press('.', 0, 4);   // 600 ms after the 1 was let go
    EXPECT_EQ(grid_content(), "i");
    press('2', 2, 1);
    press('1', 2, 1);
    frame(BTN_ACCEPT_1);
    EXPECT_EQ(grid_content(), "ii") << "an accept key ends it at once";
}

// A newcomer looking for each key pauses longer between the keys of one
// letter than the corner keys' first rest: the rest learns that pace from
// the letters, up to KEY_REST_MAX_MS, as the stick's learns a thumb's.
TEST_F(writing_test, the_corner_keys_rest_learns_a_newcomers_pace)
{
    platform_double.sample_source = nullptr;
    platform_double.stick_is_keys = true;
    // a (134), 700 ms between its keys and 2 s after it: the first one or
    // two are cut at the first rest, the rest are whole.
    for (int i = 0; i < 5; i++) {
        press('1', 3, 14);
        press('3', 3, 14);
        press('4', 3, 40);
    }
    std::string text = grid_content();
    ASSERT_GE(text.size(), 3u);
    EXPECT_EQ(text.substr(text.size() - 3), "aaa") << text;
    EXPECT_GT(editor_state.learnt.key_rest.rest_ms, 750u);
    EXPECT_EQ(editor_state.learnt.stick_rest.count, 0) << "keys teach the stick nothing";

    press('1', 3, 24);   // 1.2 s between the keys
    press('3', 3, 24);
    press('4', 3, 40);
    EXPECT_EQ(grid_content(), text + "a");
    press('2', 3, 10);
    press('1', 3, 31);   // an i, which longer letters go on from, after 1.55 s
    EXPECT_EQ(grid_content(), text + "ai") << "the keys' longest rest";
}

// Reads left over behind a token wait for the next frame: a corner after
// the rest that ended one stroke begins the next, never joins it.
TEST_F(writing_test, a_stroke_ends_at_most_once_per_frame)
{
    uint32_t t = platform_double.clock_ms;
    for (int i = 0; i < 3; i++, t += 500) {
        queue_stick_sample(STICK_UP_LEFT, t);
        queue_stick_sample(STICK_DOWN_LEFT, t + 10);
        queue_stick_sample(0, t + 260);
    }
    platform_double.clock_ms = t;
    EXPECT_EQ(run_next_token(". . . ."), "i i i -");
    EXPECT_EQ(editor_state.recognizer.token_ms, t - 500 + 260) << "the time of the read that ended it";
}

// The console's path: a device that answers every read with the stick's
// level, here a pipe holding one word per read, frame reads and the wait's
// reads alike, in order.
TEST_F(writing_test, the_button_device_is_read_between_frames_too)
{
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    fcntl(ends[0], F_SETFL, O_NONBLOCK);
    editor_state.gpio_fd = ends[0];
    platform_double.sample_source = nullptr;
    std::string script = "11344 44..." + REST + "33322 22221" + REST + ".....";
    for (char c : script)
        if (c != ' ') {
            uint32_t word = bit_of(c);
            ASSERT_EQ(write(ends[1], &word, sizeof word), static_cast<ssize_t>(sizeof word));
        }
    for (size_t frame = 0; frame < script.size() / 5 + 1; frame++) {
        uint32_t buttons = 0;
        run_frame(buttons);
    }
    EXPECT_EQ(grid_content(), "af");
    EXPECT_EQ(platform_double.keyboard_reads, 0);
    close(ends[0]);
    close(ends[1]);
    editor_state.gpio_fd = -1;
}

/* ---------- capitals ---------- */

// After the extended shift, every form of every letter types its capital,
// whether or not the table lists that form twice.
TEST_F(writing_test, every_form_of_every_letter_has_its_capital)
{
    int forms = 0;
    for (int32_t i = 0; i < editor_state.char_table_count; i++) {
        const char_entry entry = editor_state.char_table[i];
        const char *text = entry.output_text;
        if (text[1] != '\0' || text[0] < 'a' || text[0] > 'z')
            continue;
        dispatch_token(write_stroke("13").c_str());
        ASSERT_EQ(editor_state.extended_shift, 1);
        EXPECT_EQ(write_stroke(entry.corner_sequence), std::string(1, static_cast<char>(text[0] - 'a' + 'A')))
            << entry.corner_sequence;
        EXPECT_EQ(editor_state.extended_shift, 0);
        forms++;
    }
    EXPECT_GT(forms, 100);
}

TEST_F(writing_test, an_entry_of_the_extended_set_comes_before_the_capital)
{
    load_table("a=14\nb=12\nZ=146\n#extended=3\n#linebreak=126\nq=2\n7=4\n");
    struct {
        const char *corners, *text;
    } cases[] = {{"14", "Z"}, {"12", "#linebreak"}, {"2", "Q"}, {"4", "-1"}};
    for (auto c : cases) {
        editor_state.extended_shift = 1;
        EXPECT_EQ(write_stroke(c.corners), c.text) << c.corners;
    }
}

/* ---------- a stroke not understood ---------- */

TEST_F(writing_test, a_stroke_that_matches_nothing_says_so_until_the_next_stroke)
{
    frames("11333 3...." + REST);
    ASSERT_EQ(editor_state.extended_shift, 1);
    frames("22211 11111 11222 22222 21111 1...." + REST);   // no corner brief enough for a slip
    EXPECT_STREQ(editor_state.notice.text, "? 2121");
    EXPECT_GT(editor_state.notice.frames, 0);
    EXPECT_EQ(editor_state.extended_shift, 1) << "the shift stays for the next try";
    EXPECT_EQ(grid_content(), "");

    frames(".....");
    EXPECT_GT(editor_state.notice.frames, 0) << "it stays while the stick rests";
    frames("4....");
    EXPECT_EQ(editor_state.notice.frames, 0) << "the next stroke takes it away";

    frames("..... ..... ..... ..... ..... 23232 32323");
    frames(std::string(NOTICE_FRAMES * 6, '.'));
    EXPECT_EQ(editor_state.notice.frames, 0) << "and so do two seconds";
}

/* ---------- live recognition ---------- */

TEST_F(writing_test, the_preview_says_what_the_open_stroke_would_give)
{
    struct {
        const char *stroke;
        int punct, extended;
        const char *text;
        uint32_t colour;
    } cases[] = {
        {"", 0, 0, "", COLOUR_BLACK},
        {"1", 0, 0, "...", COLOUR_BLACK},
        {"13", 0, 0, "extended", COLOUR_BLACK},
        {"134", 0, 0, "\"a\"", COLOUR_BLACK},
        {"1241", 0, 0, "\"a\"", COLOUR_BLUE},   // no longer stroke begins with it: it ends at once
        {"2413", 0, 1, "\"X\"", COLOUR_BLUE},
        {"14", 0, 0, "\" \"", COLOUR_BLACK},
        {"32", 0, 0, "backspace", COLOUR_BLACK},
        {"31", 0, 0, "line break", COLOUR_BLACK},
        {"4", 0, 0, "...", COLOUR_BLACK},
        {"4243", 0, 0, "no match", COLOUR_RED},
        {"4141", 0, 0, "mark", COLOUR_BLUE},
        {"242", 0, 0, "find", COLOUR_BLUE},
        {"124", 0, 1, "\"A\"", COLOUR_BLACK},
        {"1341", 1, 0, "no match", COLOUR_RED},
        {"4", 1, 0, "\".\"", COLOUR_BLACK},
        {"32", 1, 0, "backspace", COLOUR_BLACK},
        {"3214", 1, 0, "\"(\"", COLOUR_BLACK},
        {"2", 1, 0, "...", COLOUR_BLACK},
        {"4141", 1, 0, "no match", COLOUR_RED},
    };
    for (const auto &c : cases) {
        strcpy(editor_state.stroke, c.stroke);
        editor_state.punct_shift = c.punct;
        editor_state.extended_shift = c.extended;
        char text[NOTICE_CHARS + 1];
        uint32_t colour;
        stroke_preview(text, sizeof text, colour);
        EXPECT_STREQ(text, c.text) << c.stroke;
        EXPECT_EQ(colour, c.colour) << c.stroke;
    }
}

/* ---------- the screen ---------- */


// The preview and the notice each keep to their own line right of the
// fixed elements, which keep every pixel: the mode line, the indicator, the
// pad's outline and trace.
TEST_F(writing_test, preview_notice_and_start_frame_are_drawn_in_their_own_places)
{
    const int preview_right = PREVIEW_X + 8 * NOTICE_CHARS - 1, notice_right = NOTICE_X + 8 * NOTICE_CHARS - 1;
    frames("11333 3...." + REST + "11");
    ASSERT_STREQ(editor_state.stroke, "1");
    EXPECT_GT(pixels_of(PREVIEW_X, PREVIEW_Y, preview_right, PREVIEW_Y + 7, COLOUR_BLACK), 0) << "\"...\"";
    EXPECT_EQ(pixels_of(PREVIEW_X + 8 * 3, PREVIEW_Y, preview_right, PREVIEW_Y + 7, COLOUR_BLACK), 0);
    EXPECT_GT(pixels_of(0, 208, 63, 215, COLOUR_BLACK), 0) << "the indicator stays";
    EXPECT_EQ(pixel(273, 232), as_screen(COLOUR_BLUE)) << "the start frame round the first corner";
    EXPECT_EQ(pixel(287, 225), as_screen(COLOUR_BLUE));
    EXPECT_EQ(pixel(280, 232), as_screen(COLOUR_RED)) << "the end marker over it";
    EXPECT_EQ(pixel(287, 232), as_screen(COLOUR_BLACK)) << "the outline over it";

    frames("222.. 44444");
    ASSERT_STREQ(editor_state.stroke, "124");
    EXPECT_GT(pixels_of(PREVIEW_X + 8, PREVIEW_Y, PREVIEW_X + 8 * 2 - 1, PREVIEW_Y + 7, COLOUR_BLACK), 0) << "\"A\"";
    EXPECT_EQ(pixels_of(PREVIEW_X + 8 * 3, PREVIEW_Y, preview_right, PREVIEW_Y + 7, COLOUR_BLACK), 0);

    frames("11111 44444");
    ASSERT_STREQ(editor_state.stroke, "12414");
    EXPECT_GT(pixels_of(PREVIEW_X, PREVIEW_Y, PREVIEW_X + 8 * 8 - 1, PREVIEW_Y + 7, COLOUR_RED), 0) << "no match";

    frames(REST + ".....");   // the last corner was seen between frames, 50 ms later
    ASSERT_STREQ(editor_state.notice.text, "? 12414");
    EXPECT_EQ(pixels_of(PREVIEW_X, PREVIEW_Y, preview_right, PREVIEW_Y + 7, COLOUR_BLACK), 0) << "no stroke, no preview";
    EXPECT_GT(pixels_of(NOTICE_X, NOTICE_Y, NOTICE_X + 8 * 7 - 1, NOTICE_Y + 7, COLOUR_RED), 0);
    EXPECT_EQ(pixels_of(NOTICE_X + 8 * 7, NOTICE_Y, notice_right, NOTICE_Y + 7, COLOUR_RED), 0);
    EXPECT_GT(pixels_of(8, 196, 8 + 8 * 14 - 1, 203, COLOUR_BLACK), 0) << "the mode line stays";
    EXPECT_GT(pixels_of(0, 208, 95, 215, COLOUR_BLACK), 0) << "the shift stays for the next try";
    EXPECT_EQ(pixel(273, 232), as_screen(COLOUR_WHITE)) << "no start frame without a stroke";
}

