// The character table: the loader's reading of "edgechar.cfg", and the
// alphabet that ships in data/edgechar.cfg.
#include "support/editor_fixture.h"
#include "support/stroke_script.h"

#include <cstring>
#include <map>
#include <set>
#include <sstream>

using char_table_test = editor_test;

namespace {

// The loaded table as "text|corners" lines, so that a failure shows all of it.
std::string loaded_entries()
{
    std::string out;
    for (int32_t i = 0; i < editor_state.char_table_count; i++)
        out += std::string(editor_state.char_table[i].output_text) + "|" +
               editor_state.char_table[i].corner_sequence + "\n";
    return out;
}

/* ---------- the file format ---------- */

struct table_case {
    const char *name;
    std::string file;
    std::string entries;
};

const table_case table_cases[] = {
    {"plain entries and the '=' forms",
     "a=1432\n.=1235\n==41\n=x41\n =14\n#backspace=43\nab=14=2\n",
     "a|1432\n.|1235\n=|41\n=|41\n |14\n#backspace|43\nab|14=2\n"},
    {"blank lines and no final line break",
     "\n\na=12\n\n\n\nb=34", "a|12\nb|34\n"},
    {"CR LF ends stay in the corners; a lone CR line has none",
     "a=12\r\n\r\nb=34\r\n", "a|12\r\nb|34\r\n"},
    {"a NUL ends the table", std::string("a=12\nb=3\0c=4\n", 13), "a|12\nb|3\n"},
    {"lines with no corners make no entry",
     "==\n=\nx=\nnoequals\n=x\nk=1\n", "k|1\n"},
    {"several characters are typed at once, '=' after the first stays in the corners",
     "abc=1\n-1=2\n==3=4\n", "abc|1\n-1|2\n=|3=4\n"},
    {"a line of 254 characters is an entry",
     "a=" + std::string(252, '1') + "\n", "a|" + std::string(252, '1') + "\n"},
    {"a longer line is skipped whole, its neighbours kept",
     "a=1\nb=" + std::string(253, '2') + "\nc=3\n", "a|1\nc|3\n"},
    {"an empty file", "", ""},
    {"line breaks only", "\n\n\n", ""},
};

} // namespace

TEST_F(char_table_test, lines_make_these_entries)
{
    for (const table_case &c : table_cases) {
        load_table(c.file);
        EXPECT_EQ(loaded_entries(), c.entries) << c.name;
        EXPECT_EQ(editor_state.char_table_read, 1) << c.name;
    }
}

TEST_F(char_table_test, no_file_means_no_table)
{
    load_char_table();
    EXPECT_EQ(editor_state.char_table_read, 0);
    EXPECT_EQ(editor_state.char_table_count, 0);
    EXPECT_EQ(write_stroke("12"), NO_TOKEN);
}

// Blank lines do not count towards the limit; every non-empty line does, even
// one that makes no entry.
TEST_F(char_table_test, only_the_first_255_non_empty_lines_are_read)
{
    std::string file;
    for (int i = 0; i < 300; i++)
        file += "t" + std::to_string(i) + "=1" + std::to_string(i) + "\n\n";
    load_table(file);
    ASSERT_EQ(editor_state.char_table_count, MAX_CHAR_ENTRIES);
    EXPECT_STREQ(editor_state.char_table[254].output_text, "t254");

    load_table("nocorners\n" + file);
    ASSERT_EQ(editor_state.char_table_count, MAX_CHAR_ENTRIES - 1);
    EXPECT_STREQ(editor_state.char_table[253].output_text, "t253");
}

TEST_F(char_table_test, startup_loads_the_table_from_the_working_folder)
{
    write_file(CHAR_TABLE_FILE, "x=14\n");
    std::string out = start();
    EXPECT_NE(out.find("surface\nconfig loaded\n"), std::string::npos) << out;
    EXPECT_EQ(loaded_entries(), "x|14\n");
}

/* ---------- the shipped alphabet ---------- */

namespace {

struct form_row {
    const char *text;
    const char *forms;  // corner sequences, most common first, space separated
};

// The letter-like forms of the EdgeWrite chart that users learn from.
const form_row letters_and_digits[] = {
    {"a", "134 1341 124 1241 321434"},
    {"b", "2141 21341 21241 14121 134121 12141 123241 123141 2123241 2123141 232141"},
    {"c", "3214 4123"},
    {"d", "3414 34214 34314 421434 41434 12341 212341"},
    {"e", "23214 2324 13214 41231 32314 32414 324 314"},
    {"f", "321"},
    {"g", "32341 3231 323414 321414 3214341 32143414 324341 3243414 314341 3143414 312341 3123414"},
    {"h", "2134 21234 2124"},
    {"i", "21"},
    {"j", "341"},
    {"k", "21314 2131 21214 21414 21324"},
    {"l", "214"},
    {"m", "12434 212434 12134 212134 13434 213434 12124 212124 123434 2123434 121234 2121234"},
    {"n", "1243 1234 21243 12343 1343"},
    {"o", "32143 34123"},
    {"p", "2321 1231 21231 23121"},
    {"q", "32343 34323 4324 34324 32434 3214323 3214324 214323 214324 234123 234124 123414 143214"},
    {"r", "123 2123 12324 212324 12314 212314"},
    {"s", "3241"},
    {"t", "234"},
    {"u", "2143"},
    {"v", "213 243"},
    {"w", "21343 24343 214343 212143"},
    {"x", "2431 3124 2413"},
    {"y", "2434 24341 214341"},
    {"z", "2314"},
    {"0", "321431 341231"},
    {"1", "34"},
    {"2", "23414 1314 23124 234214"},
    {"3", "2341 23241 23141 232341 234141"},
    {"4", "21434 31434 3143 4134"},
    {"5", "32141 4241 32431 321341"},
    {"6", "3141"},
    {"7", "231 2343"},
    {"8", "32413 31423 323141 232414"},
    {"9", "3234"},
    {" ", "23 14"},
};

// The punctuation set, each form without the suffix that the shift adds.
const form_row punctuation[] = {
    {".", "4"}, {",", "1"}, {"\"", "12"}, {"'", "43"}, {"/", "31 13"}, {"\\", "24 42"},
    {"?", "234"}, {"!", "21"}, {"|", "212"}, {":", "34"}, {";", "341"}, {"(", "3214"},
    {")", "2341"}, {"[", "4123"}, {"]", "1432"}, {"<", "314"}, {">", "241"}, {"{", "3124"},
    {"}", "2431"}, {"&", "32413 31423 41324 42314"},
    {"@", "32143 34123 321432 341231 314321 3143214"}, {"#", "2134 3131"}, {"$", "3241"},
    {"%", "231 2314"}, {"^", "134 124"}, {"*", "3142 2413"}, {"-", "23"}, {"_", "14"},
    {"+", "2123 21232"}, {"=", "2323"}, {"~", "1243"}, {"`", "242"},
};

const char *const command_words[] = {
    "#backspace", "#linebreak", "#punctuation", "#extended",
    "#cursorleft", "#cursorright", "#cursorup", "#cursordown",
};

std::vector<std::string> forms_of(const form_row &row)
{
    std::vector<std::string> forms;
    std::istringstream in(row.forms);
    for (std::string form; in >> form;)
        forms.push_back(form);
    return forms;
}

// The first plain stroke the table gives for an output text.
std::string stroke_for(const char *text)
{
    for (int32_t i = 0; i < editor_state.char_table_count; i++) {
        const char_entry &e = editor_state.char_table[i];
        if (strcmp(e.output_text, text) == 0 && strcspn(e.corner_sequence, "56") == strlen(e.corner_sequence))
            return e.corner_sequence;
    }
    return "";
}

class shipped_table_test : public editor_test {
protected:
    void SetUp() override
    {
        editor_test::SetUp();
        shipped = read_file(std::string(QUILLET_SOURCE_DIR) + "/data/edgechar.cfg");
        ASSERT_FALSE(shipped.empty());
        load_table(shipped);
    }
    std::string shipped;
};

} // namespace

TEST_F(shipped_table_test, every_line_is_a_well_formed_entry_within_the_limits)
{
    int lines = 0;
    std::istringstream in(shipped);
    for (std::string line; std::getline(in, line);) {
        ASSERT_FALSE(line.empty()) << "blank line after line " << lines;
        EXPECT_LE(line.size(), static_cast<size_t>(MAX_LINE_LENGTH)) << line;
        lines++;
    }
    EXPECT_LE(lines, MAX_CHAR_ENTRIES);
    EXPECT_EQ(editor_state.char_table_count, lines);

    std::map<std::string, std::string> seen;
    for (int32_t i = 0; i < editor_state.char_table_count; i++) {
        const char_entry &e = editor_state.char_table[i];
        std::string corners = e.corner_sequence;
        // Corner digits, each different from the one before, then at most one suffix.
        size_t digits = corners.find_first_not_of("1234");
        EXPECT_TRUE(digits == std::string::npos ||
                    (digits == corners.size() - 1 && (corners.back() == '5' || corners.back() == '6')))
            << e.output_text << "=" << corners;
        for (size_t k = 1; k < corners.size(); k++)
            EXPECT_NE(corners[k], corners[k - 1]) << e.output_text << "=" << corners;
        EXPECT_STRNE(e.output_text, NO_TOKEN);
        auto [where, fresh] = seen.emplace(corners, e.output_text);
        EXPECT_TRUE(fresh) << corners << " is both " << where->second << " and " << e.output_text;
    }
}

TEST_F(shipped_table_test, every_letter_digit_and_space_is_written_by_each_of_its_forms)
{
    for (const form_row &row : letters_and_digits)
        for (const std::string &form : forms_of(row))
            EXPECT_EQ(write_stroke(form), row.text) << "stroke " << form;
}

TEST_F(shipped_table_test, every_command_has_a_plain_stroke)
{
    for (const char *word : command_words) {
        std::string corners = stroke_for(word);
        ASSERT_FALSE(corners.empty()) << word;
        EXPECT_EQ(write_stroke(corners), word);
    }
}

// The way a user writes them: the shift's own stroke, dispatched, then the form.
TEST_F(shipped_table_test, punctuation_is_written_after_the_punctuation_stroke)
{
    std::string shift = stroke_for("#punctuation");
    for (const form_row &row : punctuation)
        for (const std::string &form : forms_of(row)) {
            dispatch_token(write_stroke(shift).c_str());
            ASSERT_EQ(editor_state.punct_shift, 1);
            EXPECT_EQ(write_stroke(form), row.text) << "stroke " << form;
            EXPECT_EQ(editor_state.punct_shift, 0);
        }
}

TEST_F(shipped_table_test, every_capital_is_written_after_the_extended_stroke)
{
    std::string shift = stroke_for("#extended");
    for (const form_row &row : letters_and_digits) {
        if (row.text[0] < 'a' || row.text[0] > 'z')
            continue;
        std::string capital(1, static_cast<char>(row.text[0] - 'a' + 'A'));
        dispatch_token(write_stroke(shift).c_str());
        ASSERT_EQ(editor_state.extended_shift, 1);
        EXPECT_EQ(write_stroke(forms_of(row)[0]), capital);
        EXPECT_EQ(editor_state.extended_shift, 0);
    }
}

// Deleting must not need the shift to be spent on a throwaway stroke first.
TEST_F(shipped_table_test, backspace_stays_reachable_under_either_shift)
{
    std::string backspace_stroke = stroke_for("#backspace");
    editor_state.punct_shift = 1;
    EXPECT_EQ(write_stroke(backspace_stroke), "#backspace");
    editor_state.extended_shift = 1;
    EXPECT_EQ(write_stroke(backspace_stroke), "#backspace");
}
