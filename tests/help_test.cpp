// The shipped help page against the shipped character table.
#include "support/editor_fixture.h"
#include "support/stroke_script.h"
#include "help_text.h"

#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <vector>

using help_test = editor_test;

namespace {

// The page's lists, read back as a user reads them: under each heading, a
// line " label corners..." and lines that carry more corners on.
using listing = std::map<std::string, std::map<std::string, std::set<std::string>>>;

// The empty word is ruled out by name, since a search for a character that is not a digit finds
// none in it either.
bool all_digits(const std::string &word)
{
    return !word.empty() && word.find_first_not_of("0123456789") == std::string::npos;
}

listing read_listing(const std::string &page)
{
    static const std::vector<std::string> headings = {"LETTERS", "DIGITS", "SPACE AND COMMANDS", "PUNCTUATION",
                                                      "CAPITALS", "ACCENTS"};
    listing found;
    std::istringstream in(page);
    std::string line, heading, label;
    while (std::getline(in, line)) {
        // An empty line or one without a leading space ends the list before it. Unless it begins
        // with a known heading, the indented lines after it are skipped.
        if (line.empty() || line[0] != ' ') {
            heading.clear();
            for (const std::string &h : headings)
                if (line.rfind(h, 0) == 0)
                    heading = h;
            continue;
        }
        if (heading.empty())
            continue;
        std::istringstream words(line);
        std::string word;
        // A second space marks a line that carries on, and `label` still holds the name from the
        // line before.
        bool more = line.size() > 1 && line[1] == ' ';
        if (!more) {
            // The first word is the label unseen, so that a digit can be one. Further words join
            // it up to the first all-digit word, which is left in `word` for the loop below to
            // take in first.
            words >> label;
            while (words >> word && !all_digits(word))
                label += " " + word;
        } else {
            words >> word;
        }
        do
            if (all_digits(word))
                found[heading][label].insert(word);
        while (words >> word);
    }
    return found;
}

// The page is UTF-8; the table's texts are the grid's Latin-9.
std::string label_of(const char *text)
{
    if (std::string(text) == " ")
        return "space";
    // A lone '#' is a character of its own; only with something behind it does it name a command.
    if (text[0] == '#' && text[1])
        return command_name(text);
    // A Latin-9 character takes at most three bytes in UTF-8, as the euro sign does.
    char utf8[3 * TOKEN_SIZE];
    int32_t length = latin9_to_utf8(text, static_cast<int32_t>(strlen(text)), utf8, sizeof utf8);
    return std::string(utf8, length < 0 ? 0 : length);
}

std::string heading_of(const char_entry &e)
{
    std::string corners = e.corner_sequence, text = e.output_text;
    // The last corner is looked at before the text, so a letter or digit whose sequence ends in 5
    // still counts as punctuation. The sequence must not be empty.
    if (corners.back() == '5')
        return "PUNCTUATION";
    if (corners.back() == '6')
        return accent_of_command(text.c_str()) >= 0 ? "ACCENTS" : "CAPITALS";
    if (text.size() == 1 && is_letter(text[0]))
        return "LETTERS";
    if (text.size() == 1 && text[0] >= '0' && text[0] <= '9')
        return "DIGITS";
    return "SPACE AND COMMANDS";
}

} // namespace

TEST_F(help_test, every_stroke_of_the_table_is_on_the_page_with_its_corners)
{
    load_table(read_file(QUILLET_SOURCE_DIR "/data/edgechar.cfg"));
    // Without this, a table that failed to load would let the loop below pass without checking a
    // thing.
    ASSERT_GT(editor_state.char_table_count, 200);
    listing found = read_listing(read_file(QUILLET_SOURCE_DIR "/data/help.txt"));
    for (int32_t i = 0; i < editor_state.char_table_count; i++) {
        const char_entry &e = editor_state.char_table[i];
        std::string corners = e.corner_sequence;
        // The page leaves out a final 5 or 6, since the heading stands for it: a sequence 125 is
        // looked up as 12 under PUNCTUATION. Only the copy is cut, and heading_of still sees the
        // whole sequence.
        if (corners.back() == '5' || corners.back() == '6')
            corners.pop_back();
        EXPECT_EQ(found[heading_of(e)][label_of(e.output_text)].count(corners), 1u)
            << e.output_text << " = " << e.corner_sequence;
    }
}

// Made by the tool from the table, the page cannot drift from it; and it
// fits the screen's rows.
TEST_F(help_test, the_shipped_page_is_what_the_tool_makes_of_the_table)
{
    load_table(read_file(QUILLET_SOURCE_DIR "/data/edgechar.cfg"));
    std::string page = read_file(QUILLET_SOURCE_DIR "/data/help.txt");
    EXPECT_EQ(page, make_help_page(read_file(QUILLET_SOURCE_DIR "/tools/help-template.txt")))
        << "run scripts/help-page";
    std::istringstream in(page);
    std::string line;
    while (std::getline(in, line)) {
        size_t characters = 0;
        for (char c : line)
            characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        EXPECT_LE(characters, static_cast<size_t>(HELP_WIDTH)) << line;
    }
    EXPECT_LE(page.size(), static_cast<size_t>(MAX_DOC_BYTES));
}
