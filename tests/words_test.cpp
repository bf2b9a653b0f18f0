// Word completion: the suggestions for the word at the cursor, accepting them
// with the buttons, and the band that shows them.
#include "support/editor_fixture.h"

#include <cstring>
#include <string>
#include <vector>

class words_test : public editor_test {
protected:
    // "think" accepted in stroke mode behind the "th" of a menu that begins "I th".
    void accept_think_after_i_th(const char *menu)
    {
        write_file("menu.txt", menu);
        write_file("words.txt", "think\n");
        start();
        editor_state.cursor = 4;
        editor_state.cursor_mode = 0;
        frame();
        frame(BTN_ACCEPT_1);
    }
};
using namespace std::string_literals;

namespace {

std::string suggestions()
{
    std::string all;
    for (int i = 0; i < editor_state.words.suggestion_count; i++)
        all += (i ? "|" : "") + std::string(editor_state.words.suggestions[i]);
    return all;
}

// The document as opening it leaves it, its words gathered, with the cursor
// where '^' stands (at the end without one).
void open_document(std::string text)
{
    const size_t mark = text.find('^');
    if (mark != std::string::npos)
        text.erase(mark, 1);
    lay_out(text);
    gather_document_words();
    editor_state.cursor = mark == std::string::npos ? grid_offset(static_cast<int32_t>(text.size()))
                                                    : grid_offset(static_cast<int32_t>(mark));
}

constexpr const char *TH_WORDS = "the\nthey\nthere\nthen\nthink\n";

} // namespace

/* ---------- what is suggested ---------- */

TEST_F(words_test, suggestions_follow_the_word_at_the_cursor_the_list_and_the_document)
{
    const std::string NO_LIST = "(none)";
    struct row {
        std::string list;      // words.txt, or NO_LIST for none at all
        const char *document;  // '^' marks the cursor, else it is at the end
        const char *expected;
    } rows[] = {
        {TH_WORDS, "th", "the|they|there"},
        {TH_WORDS, "Th", "The|They|There"},                 // the capital stays
        {TH_WORDS, "THE", "THEY|THERE|THEN"},               // so do capitals throughout
        {TH_WORDS, "tHe", "tHey|tHere|tHen"},               // what was typed is never changed
        {TH_WORDS, "the", "they|there|then"},               // a whole word is finished by longer ones only
        {TH_WORDS, "thin", "think"},
        {TH_WORDS, "thx", ""},
        {TH_WORDS, "the th", "the|they|there"},
        {TH_WORDS, "the ", ""},                             // no word being written
        {TH_WORDS, "th.", ""},
        {TH_WORDS, "", ""},
        {TH_WORDS, "^th", ""},
        {TH_WORDS, "th^en", ""},                            // inside a word
        {TH_WORDS, "th^.", "the|they|there"},
        {TH_WORDS, "3th", ""},                              // part of something else
        {TH_WORDS, "th^3", ""},
        {TH_WORDS, "\u0085th", ""},                        // a letter of some other 8-bit encoding
        {TH_WORDS, "©th", "the|they|there"},                // a sign is no part of a word
        {TH_WORDS, "'th", "the|they|there"},                // a quotation mark before the word
        {TH_WORDS, "x\nth", "the|they|there"},
        {TH_WORDS, "                                      th", "the|they|there"}, // fills its row
        {"don't\ndone\ndog\n", "don", "don't|done"},
        {"don't\ndone\ndog\n", "Don'", "Don't"},
        {"don't\ndone\ndog\n", "do", "don't|done|dog"},
        {"they\nthey\nthem\nthen\n", "th", "they|them|then"}, // a word listed twice shows once
        {"", "th", ""},
        {NO_LIST, "th", ""},
        // Lines that are no word are skipped, the others still count.
        {"th ere\n\x01\x02\nthe-n\n\nTHOSE\r\nthirty\n" "thaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\n'the\nthe'y\n",
         "th", "those|thirty|the'y"},
        {"\x7f" "ELF\x01\x01\n\0\0\0\x02\0eel\n"s, "e", ""},
        // The document's own words, counted, beside the list's.
        {NO_LIST, "Gandalf said gandalf. Galadriel ga", "gandalf|galadriel"},
        {NO_LIST, "Gandalf said gandalf. Galadriel Ga", "Gandalf|Galadriel"},
        {"the\nthey\n", "thorin thorin thorin th", "the|they|thorin"},
        {"they\n", "they they th", "they"},
        {"a\nab\n", "a", "ab"},
        // Accented words are the document's, with capitals of their own.
        {NO_LIST, "déjà dé", "déjà"},
        {NO_LIST, "déjà DÉ", "DÉJÀ"},
        {NO_LIST, "école É", "École"},
        {NO_LIST, "Müller mü", "müller"},
        {NO_LIST, "naïve NA", "NAÏVE"},
        {NO_LIST, "straße STRA", "STRAßE"},                // ß has no capital, and ends no shouting
        {NO_LIST, "aujourd'hui Ç ça auj", "aujourd'hui"},
        {NO_LIST, "ça Ç", "Ça"},
        // The list's English words beside them; an accented letter in a
        // prefix's first two finds none of the list's groups.
        {TH_WORDS, "thés th", "the|they|there"},
        {TH_WORDS, "thés thé", "thés"},
        {TH_WORDS, "é", ""},
        {TH_WORDS, "té", ""},
        {TH_WORDS, "Œ", ""},
        {"cafe\n", "café ca", "cafe|café"},
    };
    for (const row &r : rows) {
        SCOPED_TRACE("list " + r.list + ", document " + r.document);
        reset_editor_state();
        remove("words.txt");
        if (r.list != NO_LIST)
            write_file("words.txt", r.list);
        load_word_list();
        open_document(latin9(r.document));
        update_suggestions();
        EXPECT_EQ(suggestions(), latin9(r.expected));
    }
}

TEST_F(words_test, words_finished_while_writing_join_the_documents_words)
{
    start();
    for (const char *token : {"z", "y", "x", " ", "q", "u", "u", "x", ".", "w", "o", "o", "#linebreak", "z"})
        dispatch_token(token);
    update_suggestions();
    EXPECT_EQ(suggestions(), "zyx");
    for (const char *token : {" ", "q"})
        dispatch_token(token);
    update_suggestions();
    EXPECT_EQ(suggestions(), "quux");
    for (const char *token : {" ", "w"})
        dispatch_token(token);
    update_suggestions();
    EXPECT_EQ(suggestions(), "woo");

    // A typo taken back to its start, the space that finished it first, is
    // no word of the document.
    for (const char *token : {"#backspace", "z", "y", "x", "x", "y", " "})
        dispatch_token(token);
    for (int i = 0; i < 6; i++)
        dispatch_token("#backspace");
    dispatch_token("z");
    update_suggestions();
    EXPECT_EQ(suggestions(), "zyx");
    // The same through a line break, which leaves its row filled behind it.
    for (const char *token : {"#backspace", "z", "q", "x", "w", "#linebreak"})
        dispatch_token(token);
    for (int i = 0; i < 5; i++)
        dispatch_token("#backspace");
    for (const char *token : {"z", "q"})
        dispatch_token(token);
    update_suggestions();
    EXPECT_EQ(suggestions(), "");

    // Another document brings its own words, and only those.
    write_file("other.txt", "zebra z");
    snprintf(editor_state.doc_name, NAME_SIZE, "other.txt");
    load_document();
    editor_state.cursor = 7;   // behind the last "z"
    update_suggestions();
    EXPECT_EQ(suggestions(), "zebra");
}

// A mark deleted behind a word that a space still finishes leaves the word
// counted: it is in the text.
TEST_F(words_test, a_word_still_finished_after_a_deletion_keeps_its_count)
{
    write_file("menu.txt", "zqxw, end\n");
    start();
    editor_state.cursor = 5;   // behind the comma
    dispatch_token("#backspace");
    ASSERT_EQ(grid_content(), "zqxw end\n");
    editor_state.cursor = 8;   // behind "end"
    for (const char *token : {" ", "z", "q"})
        dispatch_token(token);
    update_suggestions();
    EXPECT_EQ(suggestions(), "zqxw");
}

/* ---------- accepting ---------- */

TEST_F(words_test, each_button_accepts_its_word_once_per_press_in_both_modes)
{
    struct row {
        uint32_t button;
        const char *expected;      // after the first press
        const char *pressed_again; // after the next word's first letter and a second press
    } rows[] = {
        {BTN_ACCEPT_1, "Thus ", "Thus thus "},
        {BTN_ACCEPT_2, "Thumb ", "Thumb thumb "},
        {BTN_ACCEPT_3, "Thunder ", "Thunder thunder "},
        {BTN_ACCEPT_3 | BTN_ACCEPT_2, "Thumb ", "Thumb thumb "},  // of two pressed at once, the first
    };
    for (int mode : {1, 0})
        for (const row &r : rows) {
            SCOPED_TRACE(std::string(r.expected) + (mode ? " in cursor mode" : " in stroke mode"));
            reset_editor_state();
            reset_platform_double();
            write_file("menu.txt", "Thu");
            write_file("words.txt", "thus\nthumb\nthunder\nthud\n");
            start();
            editor_state.cursor_mode = mode;
            editor_state.cursor = 3;
            frame();
            EXPECT_EQ(editor_state.words.suggestion_count, 3);
            frame(r.button);
            EXPECT_EQ(grid_content(), std::string(r.expected));   // the last line keeps no LF of its own
            EXPECT_EQ(editor_state.cursor, static_cast<int32_t>(strlen(r.expected)));
            EXPECT_EQ(editor_state.words.suggestion_count, 0);
            frame(r.button);
            // Still held while the next word begins: a held button accepts once.
            dispatch_token("t");
            frame(r.button);
            EXPECT_EQ(editor_state.words.suggestion_count, 3);
            EXPECT_EQ(grid_content(), r.expected + "t"s);
            frame();
            frame(r.button);
            EXPECT_EQ(grid_content(), std::string(r.pressed_again));
        }
}

TEST_F(words_test, an_accept_that_does_not_fit_into_the_grid_types_nothing)
{
    start();
    write_file("words.txt", "they\nthe\n");
    load_word_list();
    // Full rows up to the last one text may fill, whose line ends three bytes
    // before that row's end: "e " still fits, "ey " does not.
    for (int32_t row = 0; row < TEXT_LIMIT / ROW_WIDTH - 1; row++) {
        char *start_of_row = editor_state.text_grid + row * ROW_WIDTH;
        memset(start_of_row, 'a', ROW_WIDTH - 1);
        start_of_row[ROW_WIDTH - 1] = '\n';
    }
    char *last = editor_state.text_grid + TEXT_LIMIT - ROW_WIDTH;
    memset(last, 'a', ROW_WIDTH - 6);
    memcpy(last + ROW_WIDTH - 6, " th", 3);
    editor_state.cursor = TEXT_LIMIT - 2 - 1;
    editor_state.view_top = editor_state.cursor / ROW_WIDTH * ROW_WIDTH;
    ASSERT_EQ(text_length(), editor_state.cursor);

    frame();
    ASSERT_EQ(suggestions(), "they|the");
    frame(BTN_ACCEPT_1);
    EXPECT_EQ(text_length(), TEXT_LIMIT - 3);
    EXPECT_EQ(editor_state.cursor, TEXT_LIMIT - 3);
    EXPECT_EQ(suggestions(), "they|the");
    frame(BTN_ACCEPT_2);
    EXPECT_EQ(std::string(editor_state.text_grid + TEXT_LIMIT - 6), " the ");
    EXPECT_EQ(editor_state.cursor, TEXT_LIMIT - 1);
}

TEST_F(words_test, a_closing_mark_right_after_an_accepted_word_takes_its_space)
{
    struct row {
        std::vector<const char *> tokens;  // typed after the accept
        const char *expected;
    } rows[] = {
        {{"."}, "I think."},
        {{","}, "I think,"},
        {{"?"}, "I think?"},
        {{")"}, "I think)"},
        {{"#punctuation", "!"}, "I think!"},      // a shift in between keeps it so
        {{"("}, "I think ("},                     // a mark that opens something does not
        {{"-"}, "I think -"},
        {{"x"}, "I think x"},
        {{" "}, "I think  "},
        {{".", "."}, "I think.."},                // only the first takes it
        {{"#backspace", "."}, "I think."},
        {{"#cursorleft", "#cursorright", "."}, "I think ."},  // moved away: the space is the user's now
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.expected);
        reset_editor_state();
        reset_platform_double();
        accept_think_after_i_th("I th");
        ASSERT_EQ(grid_content(), "I think ");
        for (const char *token : r.tokens) {
            dispatch_token(token);
            frame();
        }
        EXPECT_EQ(grid_content(), std::string(r.expected));
    }
}

// Inside the text a space may follow the word already: the accept steps
// over it instead of typing a second one, and a mark typed next goes where
// the cursor is, since that space is the writer's own.
TEST_F(words_test, an_accept_before_a_space_steps_over_it_and_before_a_mark_types_none)
{
    accept_think_after_i_th("I th cat");
    EXPECT_EQ(grid_content(), "I think cat");
    EXPECT_EQ(editor_state.cursor, 8);   // on the c
    // The space was the writer's: a mark goes in before it, the cursor stays behind it.
    dispatch_token(",");
    frame();
    EXPECT_EQ(grid_content(), "I think, cat");
    EXPECT_EQ(editor_state.cursor, 9);   // on the c still

    reset_editor_state();
    accept_think_after_i_th("I th.");
    EXPECT_EQ(grid_content(), "I think.");
    EXPECT_EQ(editor_state.cursor, 7);   // on the mark
}

/* ---------- the band ---------- */

TEST_F(words_test, the_band_shows_each_word_after_its_buttons_digit_and_is_empty_without_one)
{
    write_file("menu.txt", "b");
    write_file("words.txt", "be\nbecause\nbureaucratically\n");
    start();
    editor_state.cursor = 1;
    frame();
    ASSERT_EQ(suggestions(), "be|because|bureaucratically");
    for (int i = 0; i < 3; i++) {
        const int x = SUGGESTION_X + i * SUGGESTION_WIDTH;
        EXPECT_TRUE(box_has(x, SUGGESTION_Y, x + 7, SUGGESTION_Y + 7, COLOUR_BLUE)) << i;
        EXPECT_FALSE(box_has(x, SUGGESTION_Y, x + 7, SUGGESTION_Y + 7, COLOUR_BLACK)) << i;
        EXPECT_TRUE(box_has(x + 12, SUGGESTION_Y, x + 19, SUGGESTION_Y + 7, COLOUR_BLACK)) << i;
    }
    // "be" takes two cells; the longest word is cut to its slot.
    EXPECT_TRUE(box_is(SUGGESTION_X + 12 + 16, SUGGESTION_Y, SUGGESTION_X + SUGGESTION_WIDTH - 1, SUGGESTION_Y + 7,
                       COLOUR_WHITE));
    const int third = SUGGESTION_X + 2 * SUGGESTION_WIDTH + 12;
    EXPECT_TRUE(box_has(third + 8 * (SUGGESTION_CHARS - 1), SUGGESTION_Y, third + 8 * SUGGESTION_CHARS - 1,
                        SUGGESTION_Y + 7, COLOUR_BLACK));
    EXPECT_TRUE(box_is(third + 8 * SUGGESTION_CHARS, SUGGESTION_Y, 319, SUGGESTION_Y + 7, COLOUR_WHITE));
    // Nothing above or below the line of text, within the band.
    EXPECT_TRUE(box_is(0, 177, 319, SUGGESTION_Y - 1, COLOUR_WHITE));
    EXPECT_TRUE(box_is(0, SUGGESTION_Y + 8, 319, 195, COLOUR_WHITE));

    frame(BTN_ACCEPT_1);
    EXPECT_EQ(suggestions(), "");
    EXPECT_TRUE(box_is(0, 177, 319, 195, COLOUR_WHITE));

    // Two long words that differ only at their ends still look different.
    write_file("words.txt", "responsibility\nresponsibilities\n");
    load_word_list();
    lay_out("responsibilit");
    editor_state.cursor = 13;
    frame();
    ASSERT_EQ(suggestions(), "responsibility|responsibilities");
    auto slot = [](int i) {
        const int x = SUGGESTION_X + i * SUGGESTION_WIDTH + 12;
        return box_pixels(x, SUGGESTION_Y, x + 8 * SUGGESTION_CHARS - 1, SUGGESTION_Y + 7);
    };
    EXPECT_NE(slot(0), slot(1));
}
