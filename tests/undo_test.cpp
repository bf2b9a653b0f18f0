// Undo and redo: random edits taken back to the start and made again, the
// history's bounds, the unsaved mark, the notices, the held buttons.
#include "document/grid_check.h"
#include "support/editor_fixture.h"

#include <random>
#include <string>
#include <vector>

namespace {

class undo_test : public editor_test {
protected:
    void SetUp() override
    {
        editor_test::SetUp();
        write_file("words.txt", "the\nthere\nthey\nquite\nquick\nbreak\nbread\nabout\n");
        start();
    }
};

// What the editor shows of a document: its content, and the cursor as a
// content index.
struct seen {
    std::string content;
    int32_t cursor;
    int32_t view_top;
    bool operator==(const seen &o) const
    {
        return content == o.content && cursor == o.cursor && view_top == o.view_top;
    }
};

std::ostream &operator<<(std::ostream &out, const seen &s)
{
    return out << '"' << s.content << "\" cursor " << s.cursor << " view " << s.view_top;
}

seen now()
{
    return {grid_content(), content_index(editor_state.cursor), editor_state.view_top};
}

// One action of a writer, as the frame would carry it out: a token, or an
// accept of what the suggestions offer for the word at the cursor.
void act(std::mt19937 &random)
{
    static const char *const tokens[] = {
        "t", "h", "e", "q", "u", " ", ".", ",", "#backspace", "#backspace", "#linebreak",
        "#cursorleft", "#cursorright", "#cursorup", "#cursordown", "a long token of some forty-two characters",
    };
    const unsigned pick = random() % (sizeof tokens / sizeof tokens[0] + 2);
    if (pick >= sizeof tokens / sizeof tokens[0]) {
        update_suggestions();
        accept_suggestion(static_cast<int>(random() % 3));
    } else {
        dispatch_token(tokens[pick]);
    }
}

// What the frame does before its commands: the view a row towards the cursor.
void follow_cursor()
{
    if (editor_state.cursor - editor_state.view_top >= VIEW_BYTES)
        editor_state.view_top += ROW_WIDTH;
    if (editor_state.cursor < editor_state.view_top)
        editor_state.view_top -= ROW_WIDTH;
}

} // namespace

// Each step remembers the text, the cursor and the view on both its sides;
// undo must give back the one before, redo the one after, all the way.
TEST_F(undo_test, random_edits_are_undone_to_the_start_and_redone_to_the_end)
{
    for (unsigned seed = 1; seed <= 60; seed++) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        lay_out(seed % 2 ? "the first line\nand a second one, long enough to wrap into the row below\n" : "");
        forget_undo_history();
        std::vector<seen> before, after;
        for (int i = 0; i < 150; i++) {
            follow_cursor();
            const seen was = now();
            const int32_t done = editor_state.undo.done;
            act(random);
            if (editor_state.undo.done == done + 1) {
                before.push_back(was);
                after.push_back(now());
            } else {
                ASSERT_EQ(editor_state.undo.done, done);
                ASSERT_EQ(grid_content(), was.content) << "an edit with no step, action " << i;
            }
        }
        ASSERT_EQ(editor_state.undo.count, static_cast<int32_t>(before.size()));
        for (size_t k = before.size(); k-- > 0;) {
            undo();
            ASSERT_EQ(now(), before[k]) << "undo of step " << k;
            ASSERT_EQ(check_grid_layout(), nullptr);
        }
        undo();
        ASSERT_EQ(editor_state.undo.done, 0);
        for (size_t k = 0; k < after.size(); k++) {
            redo();
            ASSERT_EQ(now(), after[k]) << "redo of step " << k;
            ASSERT_EQ(check_grid_layout(), nullptr);
        }
    }
}

// The oldest steps give way: to the 4096th step when letters are typed, to
// 64 KB of characters when long tokens are.
TEST_F(undo_test, the_history_keeps_at_most_4096_steps_and_64_kb_of_characters)
{
    struct row {
        const char *what;
        std::string token;
        int typed;
        int32_t kept;
    } rows[] = {
        {"letters", "x", UNDO_STEPS + 100, UNDO_STEPS},
        {"tokens of 254 characters", std::string(254, 'y'), 300, UNDO_TEXT_SIZE / 254},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        lay_out("");
        forget_undo_history();
        std::vector<std::string> contents{""};   // after each token
        for (int i = 0; i < r.typed; i++) {
            dispatch_token(r.token.c_str());
            contents.push_back(grid_content());
        }
        EXPECT_EQ(editor_state.undo.done, r.kept);
        while (editor_state.undo.done > 0)
            undo();
        // As far back as the history reaches: the text before the oldest step kept.
        EXPECT_EQ(grid_content(), contents[static_cast<size_t>(r.typed - r.kept)]);
        redo();
        EXPECT_EQ(editor_state.undo.done, 1);
    }
}

// Undoing past a save brings the unsaved mark back, returning to the saved
// text clears it, and the recovery file follows the text; a new edit after
// an undo drops the steps that could have been redone.
TEST_F(undo_test, the_unsaved_mark_follows_the_text_the_file_holds)
{
    editor_state.cursor_mode = 0;
    dispatch_token("a");
    dispatch_token("b");
    save_document();
    ASSERT_EQ(editor_state.save.unsaved, 0);
    dispatch_token("c");
    write_recovery_file();
    ASSERT_TRUE(file_exists(".menu.txt.recovery"));

    struct row {
        void (*action)();
        const char *text;
        int unsaved;
    } rows[] = {
        {undo, "ab", 0}, {undo, "a", 1}, {redo, "ab", 0}, {redo, "abc", 1}, {undo, "ab", 0},
    };
    for (const row &r : rows) {
        r.action();
        EXPECT_EQ(grid_content(), r.text);
        EXPECT_EQ(editor_state.save.unsaved, r.unsaved) << r.text;
        if (!r.unsaved) {
            EXPECT_FALSE(file_exists(".menu.txt.recovery")) << r.text;
        }
    }
    undo();
    dispatch_token("x");   // "ax": the saved "ab" can no longer be reached
    EXPECT_EQ(editor_state.undo.count, editor_state.undo.done);
    redo();
    EXPECT_EQ(grid_content(), "ax");
    undo();
    EXPECT_EQ(grid_content(), "a");
    EXPECT_EQ(editor_state.save.unsaved, 1);
    EXPECT_EQ(read_file("menu.txt"), "ab");
}

TEST_F(undo_test, the_notice_names_the_step_undone_or_redone)
{
    struct row {
        const char *start;     // the document, the cursor at its end
        const char *token;
        const char *undone, *redone;
    } rows[] = {
        {"", "a", "Undone \"a\"", "Redone \"a\""},
        {"ab", "#linebreak", "Undone line break", "Redone line break"},
        {"ab", "#backspace", "Undone del \"b\"", "Redone del \"b\""},
        {"ab\n", "#backspace", "Undone del break", "Redone del break"},
        {"", "possibilities", "Undone \"~bilities\"", "Redone \"~bilities\""},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.token);
        lay_out(r.start);
        editor_state.cursor = text_length();
        forget_undo_history();
        dispatch_token(r.token);
        undo();
        EXPECT_STREQ(editor_state.notice.text, r.undone);
        redo();
        EXPECT_STREQ(editor_state.notice.text, r.redone);
    }
    forget_undo_history();
    undo();
    EXPECT_STREQ(editor_state.notice.text, "Nothing to undo");
    redo();
    EXPECT_STREQ(editor_state.notice.text, "Nothing to redo");
}

// An accept is one step, the step over a space that was there with it; a
// mark typed next, in the place of the accept's space, is one more.
TEST_F(undo_test, an_accept_and_the_mark_that_takes_its_space_are_a_step_each)
{
    lay_out("qu");
    editor_state.cursor = 2;
    forget_undo_history();
    update_suggestions();
    accept_suggestion(0);
    ASSERT_EQ(grid_content(), "quite ");
    dispatch_token(".");
    ASSERT_EQ(grid_content(), "quite.");
    EXPECT_EQ(editor_state.undo.done, 2);
    undo();
    EXPECT_EQ(grid_content(), "quite ");
    EXPECT_EQ(editor_state.cursor, 6);
    undo();
    EXPECT_EQ(grid_content(), "qu");
    EXPECT_EQ(editor_state.cursor, 2);

    lay_out("qu next");
    editor_state.cursor = 2;
    forget_undo_history();
    update_suggestions();
    accept_suggestion(0);
    ASSERT_EQ(grid_content(), "quite next");
    ASSERT_EQ(editor_state.cursor, 6);   // over the space that was there
    undo();
    EXPECT_EQ(grid_content(), "qu next");
    EXPECT_EQ(editor_state.cursor, 2);
}

// Through whole frames: a press acts once; held, the button acts again after
// the stick's wait, then in every frame. A stroke being drawn is dropped.
TEST_F(undo_test, a_held_button_repeats_after_the_sticks_wait_and_drops_an_open_stroke)
{
    editor_state.cursor_mode = 0;
    for (int i = 0; i < 20; i++)
        dispatch_token("x");
    std::vector<int> undone_by_frame;
    for (int f = 1; f <= 9; f++) {
        frame(BTN_UNDO);
        undone_by_frame.push_back(20 - text_length());
    }
    EXPECT_EQ(undone_by_frame, (std::vector<int>{1, 1, 1, 1, 1, 1, 2, 3, 4}));
    frame(0);
    frame(BTN_REDO);
    frame(BTN_REDO);
    EXPECT_EQ(text_length(), 17);
    frame(0);

    frame(STICK_DOWN_LEFT);
    frame(STICK_UP_LEFT);
    ASSERT_STRNE(editor_state.stroke, "");
    frame(BTN_UNDO);
    EXPECT_STREQ(editor_state.stroke, "");
    EXPECT_EQ(text_length(), 16);
    for (int i = 0; i < 6; i++)
        frame(0);
    EXPECT_EQ(text_length(), 16);   // the stroke typed nothing later
}

// The history is the open document's: it survives a save, and ends when
// another document opens.
TEST_F(undo_test, the_history_ends_when_the_document_is_left)
{
    dispatch_token("[b]");
    save_document();
    EXPECT_EQ(editor_state.undo.done, 1);
    editor_state.cursor = 1;
    follow_link();
    ASSERT_STREQ(editor_state.doc_name, "b.txt");
    undo();
    EXPECT_STREQ(editor_state.notice.text, "Nothing to undo");
    go_back();
    undo();
    EXPECT_STREQ(editor_state.notice.text, "Nothing to undo");
    EXPECT_EQ(grid_content(), "[b]");
}
