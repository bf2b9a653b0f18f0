// The character table: the loader's reading of "edgechar.cfg", and the
// alphabet that ships in data/edgechar.cfg.
#include "support/editor_fixture.h"
#include "support/stroke_script.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <tuple>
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
    {"UTF-8 texts are typed in the grid's Latin-9",
     "\xC3\xA9=1\n\xE2\x82\xAC=2\n\xC5\x93uvre=3\n", "\xE9|1\n\xA4|2\n\xBDuvre|3\n"},
    {"a text that is no UTF-8 is the grid's own bytes, as older tables hold them",
     "\xE9=1\n\xA4=2\na\xE9\xBD=3\n\xC3\xA9\xE9=4\n", "\xE9|1\n\xA4|2\na\xE9\xBD|3\n\xC3\xA9\xE9|4\n"},
    {"a text with a character Latin-9 lacks makes no entry, its neighbours kept",
     "a=1\n\xC5\x82=2\nx\xE2\x80\x94=3\ne\xCC\x81=4\nb=5\n", "a|1\nb|5\n"},
    {"a byte order mark before the first line is not part of its text",
     "\xEF\xBB\xBF\xC3\xA9=1\nb=2\n", "\xE9|1\nb|2\n"},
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
// one that makes no entry. A table of 255 lines, the most older editors
// read, loads whole.
TEST_F(char_table_test, only_the_first_max_char_entries_non_empty_lines_are_read)
{
    std::string file;
    for (int i = 0; i < MAX_CHAR_ENTRIES + 45; i++)
        file += "t" + std::to_string(i) + "=1" + std::to_string(i) + "\n\n";
    load_table(file);
    ASSERT_EQ(editor_state.char_table_count, MAX_CHAR_ENTRIES);
    const int last = MAX_CHAR_ENTRIES - 1;
    EXPECT_EQ(editor_state.char_table[last].output_text, "t" + std::to_string(last));

    load_table("nocorners\n" + file);
    ASSERT_EQ(editor_state.char_table_count, MAX_CHAR_ENTRIES - 1);
    EXPECT_EQ(editor_state.char_table[last - 1].output_text, "t" + std::to_string(last - 1));

    std::string old_limit;
    for (int i = 0; i < 255; i++)
        old_limit += "t" + std::to_string(i) + "=1\n";
    load_table(old_limit);
    EXPECT_EQ(editor_state.char_table_count, 255);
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

/* ---------- the accents and signs of the Western European languages ---------- */

namespace {

// Every output the table gained for them, in UTF-8 as the file holds them;
// the small letters among them have their capitals in the extended set.
const char *const added_outputs[] = {
    "ß", "æ", "œ", "ø", "ð", "þ",
    "¿", "¡", "«", "»", "€", "£", "°", "§",
    "#acute", "#grave", "#circumflex", "#diaeresis", "#tilde", "#cedilla", "#ring", "#caron",
};

bool is_added(const char *output)
{
    for (const char *added : added_outputs)
        if (latin9(added) == output)
            return true;
    return false;
}

// A stroke and the shift it is written under.
struct set_stroke {
    std::string corners;
    int shift;  // 0, 5 or 6
    bool operator<(const set_stroke &o) const { return std::tie(shift, corners) < std::tie(o.shift, o.corners); }
};

// What the writer sees with these corners drawn under that shift: the
// preview, blue when the stroke ends at once, back at the centre.
bool ends_at_once(const set_stroke &s)
{
    editor_state.punct_shift = s.shift == 5;
    editor_state.extended_shift = s.shift == 6;
    snprintf(editor_state.stroke, sizeof editor_state.stroke, "%s", s.corners.c_str());
    char text[64];
    uint32_t colour;
    stroke_preview(text, sizeof text, colour);
    editor_state.stroke[0] = '\0';
    editor_state.punct_shift = editor_state.extended_shift = 0;
    return colour == COLOUR_BLUE;
}

// Every stroke of the loaded table in its set, and, for each small letter,
// its corners under the extended shift, which give the capital.
std::set<set_stroke> strokes_of_table()
{
    std::set<set_stroke> strokes;
    for (int32_t i = 0; i < editor_state.char_table_count; i++) {
        const char_entry &e = editor_state.char_table[i];
        std::string corners = e.corner_sequence;
        size_t digits = corners.find_first_not_of("1234");
        int shift = digits == std::string::npos ? 0 : corners[digits] - '0';
        strokes.insert({corners.substr(0, digits), shift});
        const char c = e.output_text[0];
        if (shift == 0 && e.output_text[1] == '\0' && is_small_letter(c))
            strokes.insert({corners, 6});
    }
    return strokes;
}

} // namespace

// What ended at once before the accents and signs came still does: none of
// them goes on from a stroke that no other entry of its set goes on from,
// capitals included. The table before them is the shipped one without them.
TEST_F(shipped_table_test, every_stroke_that_ended_at_once_before_the_accents_still_does)
{
    std::string before;
    std::istringstream in(shipped);
    for (std::string line; std::getline(in, line);)
        if (!is_added(latin9(line.substr(0, line.find('=', 1))).c_str()))
            before += line + "\n";
    load_table(before);
    ASSERT_EQ(editor_state.char_table_count + static_cast<int32_t>(std::size(added_outputs)),
              static_cast<int32_t>(std::count(shipped.begin(), shipped.end(), '\n')))
        << "one form for each added output";
    std::vector<set_stroke> whole;
    for (const set_stroke &s : strokes_of_table())
        if (ends_at_once(s))
            whole.push_back(s);
    ASSERT_GT(whole.size(), 100u);

    load_table(shipped);
    for (const set_stroke &s : whole)
        EXPECT_TRUE(ends_at_once(s)) << s.corners << " under shift " << s.shift << " now waits";
}

// In the extended set a capital and an entry of the set's own never share
// corners, unless the entry is that very capital.
TEST_F(shipped_table_test, no_entry_of_the_extended_set_hides_a_capital)
{
    std::map<std::string, char> capitals;
    for (int32_t i = 0; i < editor_state.char_table_count; i++) {
        const char_entry &e = editor_state.char_table[i];
        const char c = e.output_text[0];
        if (strpbrk(e.corner_sequence, "56") == nullptr && e.output_text[1] == '\0' && is_small_letter(c))
            capitals.emplace(e.corner_sequence, upper_case(c));
    }
    for (int32_t i = 0; i < editor_state.char_table_count; i++) {
        const char_entry &e = editor_state.char_table[i];
        std::string corners = e.corner_sequence;
        if (corners.empty() || corners.back() != '6')
            continue;
        auto capital = capitals.find(corners.substr(0, corners.size() - 1));
        if (capital != capitals.end()) {
            EXPECT_EQ(e.output_text, std::string(1, capital->second)) << corners;
        }
    }
}

// Each is written as a writer writes it: its set's shift stroke, then its
// form; a small letter's form after the extended stroke is its capital, and
// an accent command's stroke after a letter accents it.
TEST_F(shipped_table_test, every_accent_and_sign_is_written_by_its_form)
{
    for (const char *added : added_outputs) {
        const std::string output = latin9(added);
        int found = 0;
        for (int32_t i = 0; i < editor_state.char_table_count; i++) {
            const char_entry &e = editor_state.char_table[i];
            if (output != e.output_text)
                continue;
            found++;
            std::string corners = e.corner_sequence;
            char suffix = corners.back();
            if (suffix == '5' || suffix == '6') {
                dispatch_token(write_stroke(stroke_for(suffix == '5' ? "#punctuation" : "#extended")).c_str());
                corners.pop_back();
            }
            EXPECT_EQ(write_stroke(corners), output) << added << " by " << e.corner_sequence;
            const char c = output[0];
            if (output.size() == 1 && is_small_letter(c)) {
                dispatch_token(write_stroke(stroke_for("#extended")).c_str());
                EXPECT_EQ(write_stroke(corners), std::string(1, upper_case(c))) << added << "'s capital";
            }
            if (output[0] == '#') {
                EXPECT_STRNE(command_name(output.c_str()), "nothing") << added;
            }
        }
        EXPECT_GE(found, 1) << added << " has no form";
    }
}
