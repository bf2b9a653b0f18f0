// The text grid's four edits: small grids with known answers, grids filled to
// capacity, the layout checker itself, and a long random run against a plain
// string model of the document.
#include "app/editor.h"
#include "document/grid_check.h"
#include "support/editor_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

/* ---------- helpers ---------- */

class grid_test : public ::testing::Test {
protected:
    // Runs once per test, not once per table row, so most of the loops below reset the state again
    // themselves before each case.
    void SetUp() override { reset_editor_state(); }
};

// The column is not checked: at(r + 1, 0) serves as the end of row r, and in rows of 40, at(1, 2)
// is 42.
constexpr int32_t at(int32_t row, int32_t col) { return row * ROW_WIDTH + col; }

// Distinct characters, so that a byte in the wrong place shows.
std::string letters(int n, int from = 0)
{
    // 62 characters, the closing NUL left out by the - 1 below, so characters are distinct only
    // within a run of 62. `from` lets a second piece go on where the first stopped: letters(5) +
    // "x" + letters(35, 5) is letters(40) with an x put in at 5.
    static const char cycle[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string s;
    for (int i = 0; i < n; i++)
        s += cycle[(from + i) % (sizeof cycle - 1)];
    return s;
}

// Two characters of content per line, but a whole row of the grid each, which fills the grid with
// little text.
std::string lines_of_x(int count)
{
    std::string s;
    for (int i = 0; i < count; i++)
        s += "x\n";
    return s;
}

// Rows around `offset`, '\n' shown as '$', fill and zeros as '.' and '_'.
std::string rows_around(int32_t offset)
{
    std::ostringstream out;
    const int32_t row = offset / ROW_WIDTH;
    // Clamped at both ends, so that an offset in the first or last row does not read outside the
    // grid.
    for (int32_t r = std::max(0, row - 1); r <= std::min(GRID_ROWS - 1, row + 1); r++) {
        out << "\n  row " << r << ": ";
        for (int32_t i = at(r, 0); i < at(r + 1, 0); i++) {
            const char c = editor_state.text_grid[i];
            // A space of the text and a space of a fill both show as '.'; the column and the '$'
            // before it tell them apart.
            out << (c == '\n' ? '$' : c == ' ' ? '.' : c == 0 ? '_' : c);
        }
    }
    return out.str();
}

// The grid holds exactly the layout of `content`, byte for byte to the end.
::testing::AssertionResult laid_out_as(const std::string &content)
{
    char *grid = editor_state.text_grid;
    // The expected bytes are laid out in the same global grid as the actual ones, so the actual
    // ones are copied away first and put back below, together with the cursor. The caller can then
    // go on checking what its edit left behind.
    const std::vector<char> actual(grid, grid + GRID_SIZE);
    const int32_t cursor = editor_state.cursor;
    // The comparison needs this to write the grid to its end: a byte left alone would be the same
    // in both copies and hide a difference.
    lay_out(content);
    const std::vector<char> expected(grid, grid + GRID_SIZE);
    memcpy(grid, actual.data(), GRID_SIZE);
    editor_state.cursor = cursor;
    // Compares all GRID_SIZE bytes, so stray bytes behind the text count as a difference too.
    const auto diff = std::mismatch(actual.begin(), actual.end(), expected.begin());
    if (diff.first == actual.end())
        return ::testing::AssertionSuccess();
    const auto offset = static_cast<int32_t>(diff.first - actual.begin());
    // Row and column are written before the switch to hex. The casts through unsigned char keep a
    // byte of 0x80 or more from being printed as a negative int.
    return ::testing::AssertionFailure()
           << "byte " << offset << " (row " << offset / ROW_WIDTH << ", column " << offset % ROW_WIDTH
           << ") is 0x" << std::hex << int(static_cast<unsigned char>(*diff.first)) << ", expected 0x"
           << int(static_cast<unsigned char>(*diff.second)) << std::dec << rows_around(offset);
}

// The grid offset of a content position in the layout of `content`: each
// '\n' rounds up to the next row start.
int32_t offset_of(const std::string &content, size_t position)
{
    // For "ab\ncdef" and position 5, the '\n' at 2 gives offset 3, rounded up to 40, and the two
    // characters behind it give 42, which is row 1, column 2.
    int32_t offset = 0;
    size_t i = 0;
    while (i < position) {
        // The search stops short of `position`, so a position on a '\n' gets the place of that
        // '\n' itself, not the start of the next row.
        const void *newline = memchr(content.data() + i, '\n', position - i);
        if (newline == nullptr)
            return offset + static_cast<int32_t>(position - i);
        const auto line_end = static_cast<size_t>(static_cast<const char *>(newline) - content.data());
        offset += static_cast<int32_t>(line_end - i) + 1;
        // An offset already on a row start stays: a '\n' in column 39 gives 40 and costs no extra
        // row. Behind 40 characters the '\n' stands alone in row 1, and its 41 is rounded up to
        // 80.
        offset = (offset + ROW_WIDTH - 1) / ROW_WIDTH * ROW_WIDTH;
        i = line_end + 1;
    }
    return offset;
}

// Counted in grid bytes with the fills, up to the text end: "ab\n" gives 40, not 3.
int32_t laid_out_length(const std::string &content) { return offset_of(content, content.size()); }

// The content position that lies at grid offset `offset` (not in a fill).
size_t position_at(const std::string &content, int32_t offset)
{
    // The inverse of offset_of, found by walking the content. For "abc\nz" and offset 40, the '\n'
    // takes o from 3 to 40 and the walk stops at position 4. An offset inside the fill would give
    // 4 as well, which is why it must not lie there.
    size_t position = 0;
    for (int32_t o = 0; position < content.size() && o < offset; position++) {
        o++;
        if (content[position] == '\n')
            o = (o + ROW_WIDTH - 1) / ROW_WIDTH * ROW_WIDTH;
    }
    return position;
}

/* ---------- insert_text ---------- */

struct insert_case {
    const char *name;
    std::string before;
    // A grid offset, while `before` and `after` are plain content without fills.
    int32_t offset;
    std::string text;
    std::string after;
};

TEST_F(grid_test, insert_text_is_a_plain_insertion_relaid_into_rows)
{
    // The lengths are chosen around column 39. "abc" and 36 more characters make 39, so the '\n'
    // still fits into the row; with 37 more they make 40, and the '\n' goes to column 0 of the
    // next row. The line-break text at column 2 is a '\n' and 37 spaces, 38 bytes that reach
    // exactly to the next row start, and the content gains only the '\n'.
    const insert_case cases[] = {
        {"one character into the empty grid", "", 0, "a", "a"},
        {"a long text at the text end in column 0", "ab\n", at(1, 0), letters(50), "ab\n" + letters(50)},
        {"the fill absorbs a character", "abc\nnext\n", 1, "x", "axbc\nnext\n"},
        {"a '\\n' pushed out of column 39 takes a row of its own", letters(39) + "\nnext\nlast", 5, "x",
         letters(5) + "x" + letters(34, 5) + "\nnext\nlast"},
        {"a wrapped row pushes its last character on", letters(40) + "yz\nq\n", 5, "x",
         letters(5) + "x" + letters(35, 5) + "yz\nq\n"},
        {"a token that fills the row up to column 39", "abc\nz", 3, letters(36, 3), "abc" + letters(36, 3) + "\nz"},
        {"a token one longer puts the '\\n' alone in column 0", "abc\nz", 3, letters(37, 3),
         "abc" + letters(37, 3) + "\nz"},
        {"a token longer than the rest of its row, inside a line", "abcdef\nnext\n", 3, std::string(100, 'T'),
         "abc" + std::string(100, 'T') + "def\nnext\n"},
        {"a 254-character token into a wrapped line", letters(60) + "\nz", 35, std::string(254, 'T'),
         letters(35) + std::string(254, 'T') + letters(25, 35) + "\nz"},
        {"at the text end behind a wrapped row", letters(40), at(1, 0), "xy", letters(40) + "xy"},
        {"inside a last line without '\\n'", "ab\ncdef", at(1, 2), "XY", "ab\ncdXYef"},
        {"on the empty last line", "ab\n", at(1, 0), "c", "ab\nc"},
        {"at the start of a line between lines", "ab\ncd\nef\n", at(1, 0), "x", "ab\nxcd\nef\n"},
        {"in front of a '\\n' alone in column 0", letters(40) + "\nz", at(1, 0), "x", letters(40) + "x\nz"},
        {"spaces are content like any character", "a\nb\n", 1, "   ", "a   \nb\n"},
        {"the line-break text for its column", "abcd\nz", 2, "\n" + std::string(37, ' '), "ab\ncd\nz"},
        {"the empty text", "abc\n", 1, "", "abc\n"},
    };
    for (const insert_case &c : cases) {
        SCOPED_TRACE(c.name);
        reset_editor_state();
        lay_out(c.before);
        editor_state.cursor = c.offset;
        // Read before the edit, which moves it. At the text end this is the zero byte.
        const char following = editor_state.text_grid[c.offset];

        ASSERT_TRUE(insert_text(c.offset, c.text.c_str()));
        EXPECT_TRUE(laid_out_as(c.after));
        EXPECT_EQ(editor_state.cursor, c.offset) << "insert_text leaves the cursor to its caller";
        if (c.text.find('\n') == std::string::npos) {
            // The caller moves the cursor on by the text's length: it must land
            // right behind the text, on what followed it.
            const auto n = static_cast<int32_t>(c.text.size());
            // Rows of a wrapped line follow each other without a gap, so even a token that runs
            // over several rows can be read back as one piece.
            EXPECT_EQ(std::string(editor_state.text_grid + c.offset, n), c.text);
            // Holds also when the follower changes rows: with 37 characters put in at offset 3,
            // the '\n' is found at 40.
            EXPECT_EQ(editor_state.text_grid[c.offset + n], following);
        }
    }
}

struct refusal_case {
    const char *name;
    std::string before;
    int32_t offset;
    // A plain pointer and not a std::string, so that nullptr can be a case of its own.
    const char *text;
};

TEST_F(grid_test, insert_text_refuses_places_and_texts_that_would_break_the_layout)
{
    // The break for column 0 is 40 bytes long, while the case uses it in column 1, where 39 bytes
    // reach the next row start. It is a named variable because the case keeps only a pointer into
    // it.
    const std::string line_break_of_column_0 = "\n" + std::string(39, ' ');
    // In "abc\nz" the '\n' lies at 3 and the fill runs from 4 to 39, so offsets 4 and 10 test its
    // first byte and its middle. "abc" ends at 3, which makes 5 a place behind the text.
    const refusal_case cases[] = {
        {"an offset inside a fill", "abc\nz", 10, "x"},
        {"an offset on the first fill space", "abc\nz", 4, "x"},
        {"an offset beyond the text end", "abc", 5, "x"},
        {"a negative offset", "abc", -1, "x"},
        {"an offset beyond the grid", "abc", GRID_SIZE, "x"},
        {"a text with a '\\n' inside", "xyz", 1, "a\nb"},
        {"a line-break text of another column's length", "xyz", 1, line_break_of_column_0.c_str()},
        {"no text at all", "xyz", 1, nullptr},
    };
    for (const refusal_case &c : cases) {
        SCOPED_TRACE(c.name);
        reset_editor_state();
        lay_out(c.before);
        // Offset 1 lies inside each of these texts, so the cursor is valid whatever offset the
        // case asks for, and a refusal has to leave it there.
        editor_state.cursor = 1;
        EXPECT_FALSE(insert_text(c.offset, c.text));
        EXPECT_TRUE(laid_out_as(c.before));
        EXPECT_EQ(editor_state.cursor, 1);
    }
}

/* ---------- insert_line_break ---------- */

struct edit_case {
    const char *name;
    std::string before;
    // Grid offsets, here and in cursor_after: the edits take their place from the cursor and leave
    // it at the new one.
    int32_t cursor;
    std::string after;
    int32_t cursor_after;
};

// Each case laid out afresh, edited at its cursor, and compared whole.
template <size_t N>
void check_edits(const edit_case (&cases)[N], void (*edit)())
{
    // The edit has no argument and no result, so the cursor is set after lay_out and just before
    // the call, and success is judged from the grid and the cursor alone.
    for (const edit_case &c : cases) {
        SCOPED_TRACE(c.name);
        reset_editor_state();
        lay_out(c.before);
        editor_state.cursor = c.cursor;
        edit();
        EXPECT_TRUE(laid_out_as(c.after));
        EXPECT_EQ(editor_state.cursor, c.cursor_after);
    }
}

TEST_F(grid_test, insert_line_break_splits_the_line_and_moves_to_the_next_row)
{
    // Where the break lands decides the rows. In column 0 of a wrapped row, the 40 characters
    // above stay full and the new '\n' stands alone in row 1, so the cursor goes on to row 2. With
    // the cursor on a '\n' in column 39, the new one takes that column and the old one moves to
    // column 0 of row 1.
    const edit_case cases[] = {
        {"column 0 of a line", "abc\ndef\n", 0, "\nabc\ndef\n", at(1, 0)},
        {"inside a line", "abcd\nz", 2, "ab\ncd\nz", at(1, 0)},
        {"on the line's '\\n'", "abc\ndef", 3, "abc\n\ndef", at(1, 0)},
        {"at the text end in column 3", "abc", 3, "abc\n", at(1, 0)},
        {"column 20 of a wrapped row whose line ends 10 further", letters(50) + "\nz", 20,
         letters(20) + "\n" + letters(30, 20) + "\nz", at(1, 0)},
        {"column 0 of a wrapped row", letters(50) + "\nz", at(1, 0), letters(40) + "\n" + letters(10, 40) + "\nz",
         at(2, 0)},
        {"inside a last line without '\\n'", "ab\ncdef", at(1, 2), "ab\ncd\nef", at(2, 0)},
        {"at the text end behind a wrapped row", letters(40), at(1, 0), letters(40) + "\n", at(2, 0)},
        {"on the empty last line", "ab\n", at(1, 0), "ab\n\n", at(2, 0)},
        {"column 39 of a line of 40 characters", letters(40) + "\nz", 39, letters(39) + "\n" + letters(1, 39) + "\nz",
         at(1, 0)},
        {"on a '\\n' in column 39", letters(39) + "\nz\n", 39, letters(39) + "\n\nz\n", at(1, 0)},
    };
    check_edits(cases, insert_line_break);
}

/* ---------- backspace ---------- */

TEST_F(grid_test, backspace_deletes_the_one_character_before_the_cursor)
{
    // The cursor ends where the deleted character was. Below a line of 40 characters that is the
    // '\n' alone in row 1, so "xy" comes up to row 1 and the cursor stays in column 0 there. A
    // line of 80 has its '\n' alone in a third row; with one character less, the '\n' fits into
    // column 39 of the second row and the third goes away.
    const edit_case cases[] = {
        {"inside a line", "abcd\nz", 2, "acd\nz", 1},
        {"at the start of a line: joins it to the one above", "abc\nxyz\nend\n", at(1, 0), "abcxyz\nend\n", 3},
        {"below an empty line", "ab\n\ncd\n", at(2, 0), "ab\ncd\n", at(1, 0)},
        {"below a line of exactly 40 characters", letters(40) + "\nxy\nend", at(2, 0), letters(40) + "xy\nend",
         at(1, 0)},
        {"on a '\\n' alone in column 0", letters(40) + "\nnext", at(1, 0), letters(39) + "\nnext", 39},
        {"at the start of a wrapped row", letters(45) + "\nz", at(1, 0), letters(39) + letters(5, 40) + "\nz", 39},
        {"on the empty last line", "ab\n", at(1, 0), "ab", 2},
        {"at the end of a last line without '\\n'", "ab\ncd", at(1, 2), "ab\nc", at(1, 1)},
        {"at offset 0", "abc\n", 0, "abc\n", 0},
        {"a join that runs into the next row", letters(30) + "\n" + letters(15, 30) + "\nz", at(1, 0),
         letters(45) + "\nz", 30},
        {"a join below a '\\n' in column 39", letters(39) + "\nxy\nz", at(1, 0), letters(39) + "xy\nz", 39},
        {"a join of a last line without '\\n'", "ab\ncd", at(1, 0), "abcd", 2},
        {"inside a long wrapped line", letters(85) + "\nz", 10, letters(9) + letters(75, 10) + "\nz", 9},
        {"a wrapped line that gives up its '\\n' row", letters(80) + "\nz\n", 5, letters(4) + letters(75, 5) + "\nz\n",
         4},
        {"a space in front of the cursor is content", "a  b\n", 3, "a b\n", 2},
    };
    check_edits(cases, backspace);
}

/* ---------- move_cursor ---------- */

struct move_case {
    const char *name;
    std::string text;
    int32_t cursor;
    int direction;
    int32_t cursor_after;
};

TEST_F(grid_test, move_cursor_steps_and_pulls_back_onto_the_row)
{
    // Column 30 of row 0 lies in the fill behind "abc", so a move up from there is pulled back to
    // the '\n' at 3. The text end counts as a place to stand: behind 40 characters it lies in
    // column 0 of row 1, so down from column 10 goes there, while 39 characters end in column 39
    // and right stays put.
    const move_case cases[] = {
        {"left at offset 0", "abc", 0, MOVE_LEFT, 0},
        {"up in row 0", "abc\ndef", 2, MOVE_UP, 2},
        {"left from a line start onto the '\\n' above", "abc\ndef", at(1, 0), MOVE_LEFT, 3},
        {"left from a wrapped row start", letters(45), at(1, 0), MOVE_LEFT, 39},
        {"right on a '\\n'", "abc\ndef", 3, MOVE_RIGHT, at(1, 0)},
        {"right onto a '\\n'", "abc\ndef", 2, MOVE_RIGHT, 3},
        {"right at the text end", "abc", 3, MOVE_RIGHT, 3},
        {"right at a text end in column 39", letters(39), 39, MOVE_RIGHT, 39},
        {"right on the empty last line", "abc\n", at(1, 0), MOVE_RIGHT, at(1, 0)},
        {"right across a wrapped row end", letters(45), 39, MOVE_RIGHT, at(1, 0)},
        {"up from column 30 onto a shorter line's '\\n'", "abc\n" + letters(35), at(1, 30), MOVE_UP, 3},
        {"up keeps the column", letters(50), at(1, 5), MOVE_UP, 5},
        {"down from column 30 onto the end of a short last line", letters(35) + "\nabcde", 30, MOVE_DOWN, at(1, 5)},
        {"down in the last row is refused", "abc\ndef", at(1, 1), MOVE_DOWN, at(1, 1)},
        {"down onto the empty last line", "abc\n", 2, MOVE_DOWN, at(1, 0)},
        {"down onto the text end behind a wrapped row", letters(40), 10, MOVE_DOWN, at(1, 0)},
        {"down in the empty grid is refused", "", 0, MOVE_DOWN, 0},
        {"down on the empty last line is refused", "abc\n", at(1, 0), MOVE_DOWN, at(1, 0)},
        {"down into a wrapped row", "ab\n" + letters(50), 1, MOVE_DOWN, at(1, 1)},
        {"down onto an empty line", "abc\n\nxyz", 2, MOVE_DOWN, at(1, 0)},
        {"down from a '\\n' onto a longer line", "ab\nwxyz", 2, MOVE_DOWN, at(1, 2)},
        {"an unknown direction only pulls back", "abc", 1, 0, 1},
    };
    for (const move_case &c : cases) {
        SCOPED_TRACE(c.name);
        reset_editor_state();
        lay_out(c.text);
        editor_state.cursor = c.cursor;
        move_cursor(c.direction);
        EXPECT_EQ(editor_state.cursor, c.cursor_after);
        EXPECT_TRUE(laid_out_as(c.text)) << "a move never touches the text";
    }
}

/* ---------- a grid filled to capacity ---------- */

enum class edit { insert, line_break, backspace };

struct capacity_case {
    const char *name;
    std::string before;
    edit what;
    int32_t cursor;
    std::string text; // inserted at the cursor
    // Whether the edit must be carried out. Only insert_text reports this itself; the line break
    // and the backspace are judged by what they leave in the grid.
    bool done;
};

// 12499 rows of "x\n" leave the text end in column 0 of the last row: 40
// bytes are left, and the last of them must stay zero.
TEST_F(grid_test, an_edit_that_would_leave_no_zero_behind_the_text_changes_nothing)
{
    const std::string full = lines_of_x(GRID_ROWS - 1);
    // The lines take every row but the last two, "ab" stands without '\n' in the last but one, and
    // the last row is free.
    const std::string nearly = lines_of_x(GRID_ROWS - 2) + "ab";
    // The 39 letters take columns 0 to 38 of the last row, and column 39 keeps the one zero byte.
    const std::string brim = full + letters(39);
    const int32_t end = at(GRID_ROWS - 1, 0);
    // In a row of "x\n", 38 more characters put the '\n' into column 39 and need no new row; 39
    // more would push it into the next one, and there is none to spare. The join on the brimming
    // grid removes the first '\n' and so gives a row back.
    const capacity_case cases[] = {
        {"a line break that needs a new row", full, edit::line_break, 0, "", false},
        {"a line break on the empty last line", full, edit::line_break, end, "", false},
        {"a line break at the end of a short last line", nearly, edit::line_break, at(GRID_ROWS - 2, 2), "", true},
        {"a character that fits into a fill", full, edit::insert, 0, "y", true},
        {"a text that takes the fill up to column 39", full, edit::insert, 1, letters(38), true},
        {"a text that pushes a '\\n' into a new row", full, edit::insert, 0, letters(39), false},
        // The last row stays free: a last line saved without LF gains one, and
        // its row, when it is loaded again.
        {"a character on the free last row", full, edit::insert, end, "z", false},
        {"a short last line up to column 38", nearly, edit::insert, at(GRID_ROWS - 2, 2), letters(37), true},
        {"a short last line up to column 39", nearly, edit::insert, at(GRID_ROWS - 2, 2), letters(38), false},
        {"one character on a grid full to its last byte but one", brim, edit::insert, end + 39, "z", false},
        {"a character into a fill of that grid", brim, edit::insert, 1, "z", true},
        {"a join on that grid", brim, edit::backspace, at(1, 0), "", true},
    };
    for (const capacity_case &c : cases) {
        SCOPED_TRACE(c.name);
        reset_editor_state();
        lay_out(c.before);
        editor_state.cursor = c.cursor;
        // The start is checked before the edit, cursor included, so that a fault found afterwards
        // comes from the edit.
        ASSERT_EQ(check_grid_layout(), nullptr);
        std::string expected = c.before;
        // The case gives a grid offset, but the expected content is edited as a string, so the
        // place is translated in the content as it was before.
        const size_t position = position_at(c.before, c.cursor);
        if (c.what == edit::insert) {
            EXPECT_EQ(insert_text(c.cursor, c.text.c_str()), c.done);
            expected.insert(position, c.text);
        } else if (c.what == edit::line_break) {
            insert_line_break();
            expected.insert(position, "\n");
        } else {
            backspace();
            // Needs a cursor behind the first character. The one backspace case stands at row 1,
            // column 0, which is position 2, and so takes out the '\n' at position 1.
            expected.erase(position - 1, 1);
        }
        if (c.done) {
            EXPECT_TRUE(laid_out_as(expected));
            EXPECT_EQ(check_grid_layout(), nullptr);
        } else {
            EXPECT_TRUE(laid_out_as(c.before));
            EXPECT_EQ(editor_state.cursor, c.cursor);
        }
    }
}

/* ---------- the checker ---------- */

struct fault_case {
    const char *name;
    // The grid offset that is overwritten; -1 leaves the text as it is, and the cursor is then the
    // only fault.
    int32_t at;
    char byte;
    int32_t cursor;
};

TEST_F(grid_test, the_checker_finds_each_kind_of_broken_layout)
{
    // "abc\n" + fill, then a wrapped line of 45 characters and a '\n'.
    const std::string good = "abc\n" + letters(45) + "\n";
    // This is 120: "abc\n" takes row 0, the 45 letters run from 40 to 84, the '\n' lies at 85 and
    // its fill reaches to 119. The case at row 2, column 39 thus puts its zero on the last byte of
    // that fill.
    const int32_t good_end = laid_out_length(good);
    const fault_case cases[] = {
        {"a second '\\n' in a fill", 20, '\n', 0},
        {"a character in a fill", 39, 'q', 0},
        {"a NUL inside the text", 1, 0, 0},
        {"a byte behind the terminator", good_end + 7, 'q', 0},
        {"a '\\n' in a wrapped row", at(1, 10), '\n', 0},
        {"the text ends inside a fill", at(2, 39), 0, 0},
        {"the cursor in a fill", -1, 0, 10},
        {"the cursor beyond the text end", -1, 0, good_end + 1},
        {"a negative cursor", -1, 0, -1},
    };
    // The undamaged layout has to pass first; otherwise the failures expected below would say
    // nothing about the planted faults.
    lay_out(good);
    EXPECT_EQ(check_grid_layout(), nullptr);
    for (const fault_case &c : cases) {
        SCOPED_TRACE(c.name);
        lay_out(good);
        if (c.at >= 0)
            editor_state.text_grid[c.at] = c.byte;
        editor_state.cursor = c.cursor;
        EXPECT_NE(check_grid_layout(), nullptr);
    }
    // With no terminator to stop at, the checker has to end its search at the size of the grid.
    memset(editor_state.text_grid, 'a', GRID_SIZE);
    editor_state.cursor = 0;
    EXPECT_NE(check_grid_layout(), nullptr) << "a grid without a zero byte";
}

/* ---------- random edits against a string model ---------- */

// The document as the user sees it: its content, and the cursor as a
// position in the content. Rows are the content cut into screen lines.
struct model {
    std::string content;
    // Between 0 and content.size(), the latter being the text end. It is not a grid offset;
    // offset_of turns it into one for the comparison.
    size_t cursor = 0;
};

struct screen_row {
    size_t first;   // content position of the row's first character
    size_t count;   // characters on it, its '\n' not counted
};

std::vector<screen_row> screen_rows(const std::string &content)
{
    std::vector<screen_row> rows;
    size_t first = 0;
    for (;;) {
        const size_t newline = content.find('\n', first);
        const size_t line_end = newline == std::string::npos ? content.size() : newline;
        // Full rows are cut off while at least 40 characters remain, so a line of exactly 40
        // leaves an empty row behind it, where its '\n' or the text end stands.
        for (; line_end - first >= static_cast<size_t>(ROW_WIDTH); first += ROW_WIDTH)
            rows.push_back({first, static_cast<size_t>(ROW_WIDTH)});
        rows.push_back({first, line_end - first}); // the text end has a row, empty or not
        if (newline == std::string::npos)
            return rows;
        // Behind a final '\n' this is content.size(), and one more round adds the empty last line:
        // "ab\n" gives the rows {0, 2} and {3, 0}.
        first = newline + 1;
    }
}

// Up and down keep the column where the target row reaches it, else land on
// that row's end; there is no row above the first nor below the last.
size_t vertical_move(const model &m, int direction)
{
    const std::vector<screen_row> rows = screen_rows(m.content);
    size_t r = 0;
    // Takes the last row that starts at or before the cursor, so a cursor on the seam of a wrapped
    // line belongs to the lower row, in column 0.
    while (r + 1 < rows.size() && rows[r + 1].first <= m.cursor)
        r++;
    const size_t col = m.cursor - rows[r].first;
    if (direction == MOVE_UP && r == 0)
        return m.cursor;
    if (direction == MOVE_DOWN && r + 1 == rows.size())
        return m.cursor;
    const screen_row &target = rows[direction == MOVE_UP ? r - 1 : r + 1];
    // `count` is also the column of the row's '\n' or of the text end. On a full wrapped row it is
    // 40, but the column is at most 39, so the result does not slip on to the row after it.
    return target.first + std::min(col, target.count);
}

struct random_run {
    uint32_t seed;
    int steps;
    int start_rows;      // rows of random lines laid out before the run
    int growth_percent;  // share of the steps that are long inserts and line breaks
};

std::string random_text(std::mt19937 &random, size_t length)
{
    // Has no '\n', so the texts stay within what insert_text takes, but it has spaces, which must
    // not be confused with a fill.
    static const char chars[] = "abcdefghij  XYZ#[].-1";
    std::string s;
    for (size_t i = 0; i < length; i++)
        s += chars[random() % (sizeof chars - 1)];
    return s;
}

std::string random_lines(std::mt19937 &random, int rows)
{
    std::string s;
    // Each line ends in '\n' and takes at most 99 characters, three rows, so the result stays
    // within `rows`. With 0 rows the bound is negative and the document starts empty.
    while (laid_out_length(s) < (rows - 2) * ROW_WIDTH)
        s += random_text(random, random() % 100) + "\n";
    return s;
}

void run_against_model(const random_run &run)
{
    // A fixed seed makes a failing step come back when the test is run again.
    std::mt19937 random(run.seed);
    model m;
    m.content = random_lines(random, run.start_rows);
    lay_out(m.content);
    ASSERT_LT(laid_out_length(m.content), GRID_SIZE);
    int refused = 0;
    std::vector<char> before(GRID_SIZE);

    for (int step = 0; step < run.steps; step++) {
        // The edit is made on a copy, and `m` keeps the old content until it is known that the new
        // one fits.
        model next = m;
        enum { typing, long_insert, line_break, erase, move } kind;
        const uint32_t roll = random() % 100;
        const uint32_t growth = static_cast<uint32_t>(run.growth_percent);
        // With a growth of 40, rolls 0 to 39 grow the text, the odd ones by a long insert and the
        // even ones by a line break. The other 60 are shared out in thirds to typing, erasing and
        // moving.
        if (roll < growth)
            kind = roll % 2 ? long_insert : line_break;
        else
            kind = roll % 3 == 0 ? typing : roll % 3 == 1 ? erase : move;

        if (kind == long_insert || (kind == typing && random() % 4 == 0)) {
            // Put the cursor somewhere else first, as a user would.
            next.cursor = m.cursor = random() % (m.content.size() + 1);
            // Both models and the editor have to jump together, or the comparison at the end of
            // the step would fail even after a refusal.
            editor_state.cursor = offset_of(m.content, m.cursor);
        }
        // A long insert has 30 to 259 characters, or up to 3029 about one time in eight; typing
        // has one to three.
        const size_t length = kind == long_insert ? 30 + random() % (random() % 8 ? 230 : 3000)
                                                  : 1 + random() % 3;
        const std::string text = random_text(random, length);
        const int direction = 1 + static_cast<int>(random() % 4);

        switch (kind) {
        case typing:
        case long_insert:
            next.content.insert(next.cursor, text);
            next.cursor += text.size();
            break;
        case line_break:
            next.content.insert(next.cursor, "\n");
            next.cursor++;
            break;
        case erase:
            // The cursor steps back first, then the character it now stands on goes. At position 0
            // nothing happens, as in backspace.
            if (next.cursor > 0)
                next.content.erase(--next.cursor, 1);
            break;
        case move:
            if (direction == MOVE_LEFT && next.cursor > 0)
                next.cursor--;
            else if (direction == MOVE_RIGHT && next.cursor < next.content.size())
                next.cursor++;
            else if (direction == MOVE_UP || direction == MOVE_DOWN)
                next.cursor = vertical_move(m, direction);
            break;
        }
        const bool fits = laid_out_length(next.content) < GRID_SIZE;
        // The grid is copied only when a refusal is expected, to show below that it changed no
        // byte.
        if (!fits)
            memcpy(before.data(), editor_state.text_grid, GRID_SIZE);
        const int32_t cursor_before = editor_state.cursor;

        switch (kind) {
        case typing:
        case long_insert:
            ASSERT_EQ(insert_text(editor_state.cursor, text.c_str()), fits) << "step " << step;
            // insert_text leaves the cursor alone. Without a '\n' in the text, its length is also
            // the distance in the grid, even across wrapped rows.
            if (fits)
                editor_state.cursor += static_cast<int32_t>(text.size());
            break;
        case line_break: insert_line_break(); break;
        case erase: backspace(); break;
        case move: move_cursor(direction); break;
        }

        if (fits) {
            m = next;
        } else {
            refused++;
            ASSERT_EQ(memcmp(before.data(), editor_state.text_grid, GRID_SIZE), 0) << "step " << step;
            ASSERT_EQ(editor_state.cursor, cursor_before) << "step " << step;
        }
        const char *fault = check_grid_layout();
        // The message is put together only when the check fails, so `fault` is not null where it
        // is written out.
        ASSERT_EQ(fault, nullptr) << "step " << step << ": " << fault << rows_around(editor_state.cursor);
        ASSERT_EQ(grid_content(), m.content) << "step " << step;
        ASSERT_EQ(editor_state.cursor, offset_of(m.content, m.cursor))
            << "step " << step << ", kind " << kind << ", direction " << direction << rows_around(editor_state.cursor);
    }
    // Only the runs that start almost full have to meet a refusal; the small ones may end without
    // one.
    if (run.start_rows > GRID_ROWS / 2) {
        EXPECT_GT(refused, 0) << "a run on a full grid must reach its capacity";
    }
}

TEST_F(grid_test, random_edits_match_a_string_model)
{
    const random_run runs[] = {
        {1, 4000, 0, 10},
        {2, 3000, 0, 30},
        {3, 3000, 40, 20},
        {4, 600, GRID_ROWS - 20, 40},
        {5, 600, GRID_ROWS - 3, 40},
    };
    for (const random_run &run : runs) {
        SCOPED_TRACE("seed " + std::to_string(run.seed));
        reset_editor_state();
        run_against_model(run);
        // A fatal assertion in run_against_model returns from that function only, so the loop has
        // to ask before it goes on with the next seed.
        if (HasFatalFailure())
            return;
    }
}

} // namespace

/* ---------- finding ---------- */

struct find_case {
    const char *what;
    std::string text;
    std::string term;
    // Grid offsets, here and in `found`. A match at `from` itself comes last, after the search has
    // gone round from the top; -1 puts offset 0 among the places after it, and as a result it
    // means no match.
    int32_t from;
    int32_t found;
};

TEST_F(grid_test, find_in_grid_finds_the_content_after_a_place_in_either_case_going_on_from_the_top)
{
    // The N stands in column 38, so "Ne" ends row 0 and "edle" starts row 1.
    const std::string wrapped = letters(38) + "Needle\n";   // the term runs on into the next row
    // Offsets count Latin-9 bytes, one to a character: in the text with CAFÉ the C is at 11, while
    // in UTF-8 the two accented letters before it would move it to 13.
    const find_case cases[] = {
        {"after the place", "a needle, a needle", "needle", 0, 2},
        {"the next one", "a needle, a needle", "needle", 2, 12},
        {"from the top past the end", "a needle, a needle", "needle", 12, 2},
        {"at the place alone", "one needle", "needle", 4, 4},
        {"in capitals", "NeEdLe", "nEeDlE", -1, 0},
        {"across a wrapped row", wrapped, "needle", 0, 38},
        {"on a later line", "x\ny\nfind me", "me", 0, at(2, 5)},
        {"nowhere", "a needle", "pin", 0, -1},
        {"longer than the text", "pin", "pins", 0, -1},
        // A line break's fill is layout: a space is found in the text only.
        {"no space in a fill", "ab\ncd", " ", 0, -1},
        {"a space of the text", "ab\nc d", " c", 0, -1},
        {"a space of the text", "ab\nc d", " d", 0, at(1, 1)},
        {"no line end in a term", "ab\ncd", "bc", 0, -1},
        {"an empty term", "abc", "", 0, -1},
        // Latin-9's letters have their cases too.
        {"accented, in either case", latin9("À bientôt, CAFÉ"), latin9("café"), 0, 11},
        {"an accented capital first", latin9("un été"), latin9("ÉTÉ"), 0, 3},
        {"Ÿ, apart from ÿ in the set", latin9("L'HAŸ"), latin9("haÿ"), 0, 2},
        {"Œ", latin9("des Œufs"), latin9("œu"), 0, 4},
        {"no letter for its accented one", latin9("cafe"), latin9("café"), 0, -1},
        {"nor the other way", latin9("café"), "cafe", 0, -1},
    };
    for (const find_case &c : cases) {
        lay_out(c.text);
        EXPECT_EQ(find_in_grid(c.term.c_str(), c.from), c.found) << c.what;
    }
}

// The prompt takes accents as the text does, on its last letter.
TEST_F(grid_test, the_find_prompt_puts_an_accent_on_its_last_letter)
{
    const struct {
        std::vector<const char *> tokens;
        std::string term;   // in UTF-8
    } cases[] = {
        {{"e", "#acute"}, "é"},
        {{"E", "#acute"}, "É"},
        {{"e", "#acute", "#grave"}, "è"},                // the right accent after a wrong one
        {{"caf", "e", "#acute", "s"}, "cafés"},
        {{"x", "#acute"}, "x"},                          // no such form: as it was
        {{"#acute"}, ""},
        {{"n", "#tilde", "#backspace"}, ""},
        {{"S", "#caron"}, "Š"},
    };
    for (const auto &c : cases) {
        reset_editor_state();
        lay_out("some text");
        // Opened before the first token, so that the tokens go into the term; the last check shows
        // that none reached the text.
        open_find_prompt();
        for (const char *token : c.tokens)
            dispatch_token(token);
        // The term is held in the grid's Latin-9, so the UTF-8 of the case is converted first.
        EXPECT_EQ(editor_state.find.term, latin9(c.term)) << c.term;
        EXPECT_EQ(grid_content(), "some text");
    }
}

/* ---------- replacing across lines ---------- */

struct replace_case {
    const char *name;
    std::string before;
    int32_t offset;
    int32_t length;   // characters of the content, a line break one
    std::string text;
    std::string after;
};

// What a cut and a paste do, and undo and redo of them: lines out and in,
// wrapped lines and line breaks among them, each the plain edit of the
// content and laid out as that content always is.
TEST_F(grid_test, replace_text_takes_out_and_puts_in_many_lines_at_once)
{
    const std::string long_line = letters(95);
    // The lengths count content, not grid bytes: "two\n" is 4, though it takes up a row of 40.
    // From offset 1 of "one\ntwo", 5 characters are "ne\ntw", and the two o's left over meet in
    // one line.
    const replace_case cases[] = {
        {"a whole line out", "one\ntwo\nthree\n", at(1, 0), 4, "", "one\nthree\n"},
        {"from inside a line into the next", "one\ntwo\nthree\n", at(0, 1), 5, "", "oo\nthree\n"},
        {"lines in", "one\nthree\n", at(1, 0), 0, "two\nand\n", "one\ntwo\nand\nthree\n"},
        {"lines in mid-line", "onethree", at(0, 3), 0, "\ntwo\n", "one\ntwo\nthree"},
        {"a wrapped line out", "a\n" + long_line + "\nb", at(1, 0), 96, "", "a\nb"},
        {"a wrapped line in", "a\nb", at(1, 0), 0, long_line + "\n", "a\n" + long_line + "\nb"},
        {"out and in at once", "one\ntwo\nthree\n", at(0, 0), 8, "x\ny\nz", "x\ny\nzthree\n"},
        {"to the text end", "one\ntwo", at(0, 2), 5, "", "on"},
        {"at the text end", "one", at(0, 3), 0, "\n\n", "one\n\n"},
    };
    for (const replace_case &c : cases) {
        SCOPED_TRACE(c.name);
        reset_editor_state();
        lay_out(c.before);
        EXPECT_TRUE(replace_text(c.offset, c.length, c.text.c_str()));
        EXPECT_TRUE(laid_out_as(c.after)) << rows_around(c.offset);
    }
    // Past the text's end nothing is taken.
    reset_editor_state();
    lay_out("one\ntwo");
    EXPECT_FALSE(replace_text(at(0, 0), 9, ""));
    EXPECT_TRUE(laid_out_as("one\ntwo"));
    // Steps over n, e, the '\n' and t, and stands on the w. The text has 7 characters, so 8 from
    // the start run past its end and give -1.
    EXPECT_EQ(offset_after(at(0, 1), 4), at(1, 1));
    EXPECT_EQ(offset_after(at(0, 0), 8), -1);
}
