// stroke_chart: draws a character table as a PNG chart of its strokes.
//
//   stroke_chart data/edgechar.cfg docs/stroke-chart.png
//   stroke_chart --compact data/edgechar.cfg docs/stroke-chart-compact.png
//
// The table is read by the editor's own loader and every stroke is traced by
// the editor's own pad, so the chart shows exactly what a user sees while
// writing. One cell per entry, grouped into letters, digits, punctuation,
// capitals, accents, and space with the commands. The compact chart, small
// enough for a screen to show whole, has one cell per letter, digit and
// command: its shortest stroke, the pad at its size on screen.
#include "app/editor.h"
#include "platform/sdl_screen.h"
#include "surface_png.h"
#include "table_file.h"

#include <SDL.h>
#include <SDL_gfxPrimitives.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

/* ---------- layout ---------- */

constexpr int PAD_LEFT = 273;            // the pad with its start frame, 7 pixels beyond the outline
constexpr int PAD_TOP = 193;
constexpr int PAD_SPAN = 47;
constexpr int CELL_WIDTH = 100;
constexpr int MARGIN = 16;
constexpr int HEADING_HEIGHT = 28;
constexpr int LINE_HEIGHT = 12;
constexpr uint32_t COLOUR_GREY = 0x808080FF;

struct chart_style {
    int pad_scale;      // the pad at this multiple of its size on screen
    int cell_height;
    int columns;
};
constexpr chart_style FULL = {2, 138, 12};
constexpr chart_style COMPACT = {1, 92, 10};

int chart_width(const chart_style &style)
{
    return 2 * MARGIN + style.columns * CELL_WIDTH;
}

struct group {
    const char *title;
    std::vector<int> entries;   // indices into the table
};

std::vector<group> group_entries()
{
    static std::string punctuation_title, capitals_title, accents_title;
    punctuation_title = "Punctuation: first #punctuation (" + plain_stroke_of("#punctuation") +
                        "), then the stroke; its digits end in 5";
    capitals_title = "Capitals: first #extended (" + plain_stroke_of("#extended") +
                     "), then the letter; its digits end in 6";
    accents_title = "Accents, after the letter: first #extended (" + plain_stroke_of("#extended") +
                    "), then the accent; its digits end in 6";
    std::vector<group> groups = {
        {"Letters", {}},
        {"Digits", {}},
        {punctuation_title.c_str(), {}},
        {capitals_title.c_str(), {}},
        {accents_title.c_str(), {}},
        {"Space and commands", {}},
    };
    for (int32_t i = 0; i < editor_state.char_table_count; i++) {
        const char_entry &e = editor_state.char_table[i];
        const char *text = e.output_text;
        bool single = text[1] == '\0';
        int which = 5;   // the space, any other text, and every other command, shifted or not
        if (accent_of_command(text) >= 0) {
            which = 4;
        } else if (!is_command(e)) {
            if (has_suffix(e, '5'))
                which = 2;
            else if (has_suffix(e, '6'))
                which = 3;
            else if (single && is_letter(text[0]))
                which = 0;
            else if (single && text[0] >= '0' && text[0] <= '9')
                which = 1;
        }
        groups[which].entries.push_back(i);
    }
    return groups;
}

// Letters, digits, and space with the commands, each by its shortest stroke
// of the plain set (the first of the table's among strokes as short), and
// the accents by theirs after the extended shift.
std::vector<group> shortest_entries()
{
    static std::string accents_title;
    accents_title = "Accents, after the letter and #extended (" + plain_stroke_of("#extended") + ")";
    std::vector<group> groups = {
        {"Letters", {}}, {"Digits", {}}, {"Space and commands", {}}, {accents_title.c_str(), {}}};
    for (int32_t i = 0; i < editor_state.char_table_count; i++) {
        const char_entry &e = editor_state.char_table[i];
        const char *text = e.output_text;
        bool accent = accent_of_command(text) >= 0;
        if ((has_suffix(e, '5') || has_suffix(e, '6')) && !accent)
            continue;
        bool single = text[1] == '\0';
        int which;
        if (accent)
            which = 3;
        else if (is_command(e) || strcmp(text, " ") == 0)
            which = 2;
        else if (single && is_letter(text[0]))
            which = 0;
        else if (single && text[0] >= '0' && text[0] <= '9')
            which = 1;
        else
            continue;
        std::vector<int> &entries = groups[which].entries;
        bool placed = false;
        for (int &kept : entries) {
            const char_entry &k = editor_state.char_table[kept];
            if (strcmp(k.output_text, text) != 0)
                continue;
            if (strlen(e.corner_sequence) < strlen(k.corner_sequence))
                kept = i;
            placed = true;
        }
        if (!placed)
            entries.push_back(i);
    }
    return groups;
}

// The lines above the groups: how to write, and which key is which corner.
std::vector<std::string> chart_header(bool compact)
{
    std::string shifts = "Punctuation: first #punctuation (" + plain_stroke_of("#punctuation") +
                         "), then its stroke. Capitals: first #extended (" + plain_stroke_of("#extended") +
                         "), then the letter.";
    if (compact)
        return {"Quillet strokes, the shortest of each: start in the blue frame, move corner to corner, rest.",
                "Corners: 1 bottom-left End, 2 top-left Home, 3 top-right PageUp, 4 bottom-right PageDown;",
                "keypad 1 7 9 3 too; on the console, the stick's diagonals.", shifts};
    return {"Quillet strokes: start in the blue frame, move corner to corner, end at the red square, rest.",
            "Corners: 1 bottom-left (End, keypad 1), 2 top-left (Home, keypad 7), 3 top-right (PageUp, keypad 9),",
            "4 bottom-right (PageDown, keypad 3); on the console, the stick's diagonals."};
}

int groups_top(const std::vector<std::string> &header)
{
    return MARGIN + static_cast<int>(header.size()) * LINE_HEIGHT + 16;
}

int chart_height(const std::vector<group> &groups, const std::vector<std::string> &header, const chart_style &style)
{
    int height = groups_top(header);
    for (const group &g : groups)
        if (!g.entries.empty())
            height += HEADING_HEIGHT +
                      (static_cast<int>(g.entries.size()) + style.columns - 1) / style.columns * style.cell_height;
    return height + MARGIN;
}

/* ---------- drawing ---------- */

SDL_Surface *new_surface(int width, int height)
{
    return SDL_CreateRGBSurface(SDL_SWSURFACE, width, height, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0);
}

// Nearest-neighbour copy, each source pixel a scale by scale block.
void blit_scaled(SDL_Surface *from, int x, int y, int width, int height, int scale, SDL_Surface *to, int to_x,
                 int to_y)
{
    for (int row = 0; row < height * scale; row++)
        for (int col = 0; col < width * scale; col++) {
            int tx = to_x + col, ty = to_y + row;
            if (tx < 0 || ty < 0 || tx >= to->w || ty >= to->h)
                continue;
            const auto *src = static_cast<const Uint32 *>(from->pixels);
            auto *dst = static_cast<Uint32 *>(to->pixels);
            dst[ty * (to->pitch / 4) + tx] =
                src[(y + row / scale) * (from->pitch / 4) + x + col / scale];
        }
}

// A command by the name the editor's preview gives it.
std::string label_of(const char *text)
{
    if (strcmp(text, " ") == 0)
        return "space";
    if (text[0] == '#' && text[1] != '\0')
        return command_name(text);
    return text;
}

void draw_cell(SDL_Surface *chart, SDL_Surface *scratch, const char_entry &e, int x, int y,
               const chart_style &style)
{
    // The label: one character large, a word at the font's own size.
    std::string label = label_of(e.output_text);
    boxColor(scratch, 0, 0, 319, 239, COLOUR_WHITE);
    if (label.size() == 1) {
        paint_text_onto(scratch, 0, 0, label.c_str(), COLOUR_BLACK);
        blit_scaled(scratch, 0, 0, 8, 8, 2, chart, x + CELL_WIDTH / 2 - 8, y + 2);
    } else {
        // A name of two words that would reach the next cell's takes two lines.
        std::vector<std::string> lines = {label};
        size_t space = label.rfind(' ');
        if (label.size() > 10 && space != std::string::npos)
            lines = {label.substr(0, space), label.substr(space + 1)};
        for (size_t i = 0; i < lines.size(); i++)
            paint_text_onto(chart, static_cast<Sint16>(x + (CELL_WIDTH - 8 * static_cast<int>(lines[i].size())) / 2),
                            static_cast<Sint16>(y + 6 - 5 * (static_cast<int>(lines.size()) - 1) + 10 * static_cast<int>(i)),
                            lines[i].c_str(), COLOUR_BLACK);
    }

    // The trace: the corners only, as the pad shows them while writing.
    size_t corners = strspn(e.corner_sequence, "1234");
    memcpy(editor_state.stroke, e.corner_sequence, corners);
    editor_state.stroke[corners] = '\0';
    boxColor(scratch, 0, 0, 319, 239, COLOUR_WHITE);
    start_paint();
    draw_stroke_pad();
    for (int k = 0; k < editor_state.paint.frame.count; k++)
        paint_command_onto(scratch, editor_state.paint.frame.commands[k]);
    int pad_x = x + (CELL_WIDTH - PAD_SPAN * style.pad_scale) / 2;
    int pad_y = y + 22;
    blit_scaled(scratch, PAD_LEFT, PAD_TOP, PAD_SPAN, PAD_SPAN, style.pad_scale, chart, pad_x, pad_y);

    std::string digits = e.corner_sequence;
    paint_text_onto(chart, static_cast<Sint16>(x + (CELL_WIDTH - 8 * static_cast<int>(digits.size())) / 2),
                    static_cast<Sint16>(y + 22 + PAD_SPAN * style.pad_scale + 6), digits.c_str(), COLOUR_GREY);
}

void draw_chart(SDL_Surface *chart, SDL_Surface *scratch, const std::vector<group> &groups,
                const std::vector<std::string> &header, const chart_style &style)
{
    boxColor(chart, 0, 0, static_cast<Sint16>(chart->w - 1), static_cast<Sint16>(chart->h - 1), COLOUR_WHITE);
    for (size_t i = 0; i < header.size(); i++)
        paint_text_onto(chart, MARGIN, static_cast<Sint16>(MARGIN + LINE_HEIGHT * static_cast<int>(i)),
                        header[i].c_str(), COLOUR_BLACK);
    int y = groups_top(header);
    for (const group &g : groups) {
        if (g.entries.empty())
            continue;
        boxColor(chart, MARGIN, static_cast<Sint16>(y + 4), static_cast<Sint16>(chart_width(style) - MARGIN - 1),
                 static_cast<Sint16>(y + 20), COLOUR_BLUE);
        paint_text_onto(chart, MARGIN + 8, static_cast<Sint16>(y + 8), g.title, COLOUR_WHITE);
        y += HEADING_HEIGHT;
        for (size_t k = 0; k < g.entries.size(); k++) {
            int col = static_cast<int>(k) % style.columns;
            int row = static_cast<int>(k) / style.columns;
            draw_cell(chart, scratch, editor_state.char_table[g.entries[k]], MARGIN + col * CELL_WIDTH,
                      y + row * style.cell_height, style);
        }
        y += (static_cast<int>(g.entries.size()) + style.columns - 1) / style.columns * style.cell_height;
    }
}

} // namespace

int main(int argc, char **argv)
{
    bool compact = argc == 4 && strcmp(argv[1], "--compact") == 0;
    if (argc != 3 && !compact) {
        fprintf(stderr, "usage: stroke_chart [--compact] <edgechar.cfg> <chart.png>\n");
        return 2;
    }
    const char *table = argv[argc - 2], *picture = argv[argc - 1];
    if (!load_table_from(table)) {
        fprintf(stderr, "stroke_chart: cannot read %s\n", table);
        return 1;
    }
    if (editor_state.char_table_count == 0) {
        fprintf(stderr, "stroke_chart: %s holds no entries\n", table);
        return 1;
    }
    const chart_style &style = compact ? COMPACT : FULL;
    std::vector<group> groups = compact ? shortest_entries() : group_entries();
    std::vector<std::string> header = chart_header(compact);
    SDL_Surface *chart = new_surface(chart_width(style), chart_height(groups, header, style));
    SDL_Surface *scratch = new_surface(320, 240);
    if (!chart || !scratch) {
        fprintf(stderr, "stroke_chart: %s\n", SDL_GetError());
        return 1;
    }
    draw_chart(chart, scratch, groups, header, style);
    bool written = write_surface_png(chart, picture);
    SDL_FreeSurface(scratch);
    SDL_FreeSurface(chart);
    if (!written) {
        fprintf(stderr, "stroke_chart: cannot write %s\n", picture);
        return 1;
    }
    int charted = 0;
    for (const group &g : groups)
        charted += static_cast<int>(g.entries.size());
    printf("%d strokes charted in %s\n", charted, picture);
    return 0;
}
