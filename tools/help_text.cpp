#include "help_text.h"
#include "table_file.h"

#include <cstring>
#include <sstream>
#include <vector>

namespace {

/* ---------- which part of the page an entry belongs to ---------- */

enum class part { letters, digits, commands, punctuation, capitals, accents };

part part_of(const char_entry &e)
{
    if (has_suffix(e, '5'))
        return part::punctuation;
    if (has_suffix(e, '6'))
        return accent_of_command(e.output_text) >= 0 ? part::accents : part::capitals;
    const char *text = e.output_text;
    if (text[1] == '\0' && is_letter(text[0]))
        return part::letters;
    if (text[1] == '\0' && text[0] >= '0' && text[0] <= '9')
        return part::digits;
    return part::commands;
}

// As the live preview names it, so the page and the screen say the same;
// in the grid's Latin-9, one byte a column, until the page is written.
std::string label_of(const char *text)
{
    if (strcmp(text, " ") == 0)
        return "space";
    if (text[0] == '#' && text[1] != '\0') {
        std::string name = command_name(text);
        return name == "nothing" ? text + 1 : name;
    }
    return text;
}

// The page is a UTF-8 file, as the editor writes new documents.
std::string utf8_of(const std::string &latin9)
{
    std::string utf8(latin9.size() * 3, '\0');
    int32_t length = latin9_to_utf8(latin9.data(), static_cast<int32_t>(latin9.size()), &utf8[0],
                                    static_cast<int32_t>(utf8.size()));
    utf8.resize(length < 0 ? 0 : static_cast<size_t>(length));
    return utf8;
}

// The corners a thumb makes: the set's suffix is the shift stroke before.
std::string corners_of(const char_entry &e)
{
    return std::string(e.corner_sequence, strspn(e.corner_sequence, "1234"));
}

/* ---------- one part ---------- */

struct output_line {
    std::string label;
    std::vector<std::string> corners;
};

// One line per output, its corners in the table's order, wrapped under the
// first corner when they run past the page's width.
std::string list_part(part which)
{
    std::vector<output_line> lines;
    for (int32_t i = 0; i < editor_state.char_table_count; i++) {
        const char_entry &e = editor_state.char_table[i];
        if (part_of(e) != which)
            continue;
        std::string label = label_of(e.output_text);
        output_line *line = nullptr;
        for (output_line &l : lines)
            if (l.label == label)
                line = &l;
        if (!line) {
            lines.push_back({label, {}});
            line = &lines.back();
        }
        line->corners.push_back(corners_of(e));
    }
    size_t width = 1;
    for (const output_line &l : lines)
        width = std::max(width, l.label.size());

    std::string out;
    for (const output_line &l : lines) {
        std::string row = " " + l.label + std::string(width - l.label.size(), ' ');
        bool first = true;
        for (const std::string &c : l.corners) {
            if (!first && row.size() + 1 + c.size() > static_cast<size_t>(HELP_WIDTH)) {
                out += row + "\n";
                row = std::string(width + 1, ' ');
            }
            row += " " + c;
            first = false;
        }
        out += row + "\n";
    }
    return utf8_of(out);
}

std::string heading_of(part which)
{
    switch (which) {
    case part::letters: return "LETTERS";
    case part::digits: return "DIGITS";
    case part::commands: return "SPACE AND COMMANDS";
    case part::punctuation: return "PUNCTUATION, AFTER " + plain_stroke_of("#punctuation");
    case part::capitals: return "CAPITALS, AFTER " + plain_stroke_of("#extended");
    case part::accents: return "ACCENTS, AFTER " + plain_stroke_of("#extended");
    }
    return "";
}

void replace_all(std::string &text, const std::string &from, const std::string &to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

} // namespace

/* ---------- the page ---------- */

std::string make_help_page(const std::string &template_text)
{
    static constexpr struct {
        const char *marker;
        part which;
    } parts[] = {
        {"@LETTERS@", part::letters},         {"@DIGITS@", part::digits},
        {"@COMMANDS@", part::commands},       {"@PUNCTUATION@", part::punctuation},
        {"@CAPITALS@", part::capitals},       {"@ACCENTS@", part::accents},
    };
    std::istringstream in(template_text);
    std::string page, line;
    while (std::getline(in, line)) {
        bool replaced = false;
        for (const auto &p : parts)
            if (line == p.marker) {
                page += heading_of(p.which) + "\n" + list_part(p.which);
                replaced = true;
            }
        if (!replaced)
            page += line + "\n";
    }
    replace_all(page, "@EXTENDED_STROKE@", plain_stroke_of("#extended"));
    return page;
}
