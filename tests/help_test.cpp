// The shipped help page against the shipped character table.
#include "support/editor_fixture.h"
#include "support/stroke_script.h"
#include "help_text.h"

#include <map>
#include <set>
#include <sstream>
#include <vector>

using help_test = editor_test;

namespace {

// The page's lists, read back as a user reads them: under each heading, a
// line " label corners..." and lines that carry more corners on.
using listing = std::map<std::string, std::map<std::string, std::set<std::string>>>;

bool all_digits(const std::string &word)
{
    return !word.empty() && word.find_first_not_of("0123456789") == std::string::npos;
}

listing read_listing(const std::string &page)
{
    static const std::vector<std::string> headings = {"LETTERS", "DIGITS", "SPACE AND COMMANDS", "PUNCTUATION",
                                                      "CAPITALS"};
    listing found;
    std::istringstream in(page);
    std::string line, heading, label;
    while (std::getline(in, line)) {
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
        bool more = line.size() > 1 && line[1] == ' ';
        if (!more) {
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

std::string label_of(const char *text)
{
    if (std::string(text) == " ")
        return "space";
    return text[0] == '#' && text[1] ? command_name(text) : text;
}

std::string heading_of(const char_entry &e)
{
    std::string corners = e.corner_sequence, text = e.output_text;
    if (corners.back() == '5')
        return "PUNCTUATION";
    if (corners.back() == '6')
        return "CAPITALS";
    if (text.size() == 1 && text[0] >= 'a' && text[0] <= 'z')
        return "LETTERS";
    if (text.size() == 1 && text[0] >= '0' && text[0] <= '9')
        return "DIGITS";
    return "SPACE AND COMMANDS";
}

} // namespace

TEST_F(help_test, every_stroke_of_the_table_is_on_the_page_with_its_corners)
{
    load_table(read_file(QUILLET_SOURCE_DIR "/data/edgechar.cfg"));
    ASSERT_GT(editor_state.char_table_count, 200);
    listing found = read_listing(read_file(QUILLET_SOURCE_DIR "/data/help.txt"));
    for (int32_t i = 0; i < editor_state.char_table_count; i++) {
        const char_entry &e = editor_state.char_table[i];
        std::string corners = e.corner_sequence;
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
    while (std::getline(in, line))
        EXPECT_LE(line.size(), static_cast<size_t>(HELP_WIDTH)) << line;
    EXPECT_LE(page.size(), static_cast<size_t>(MAX_DOC_BYTES));
}
