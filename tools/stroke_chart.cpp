// stroke_chart: draws a character table as a PNG chart of its strokes.
//
//   stroke_chart data/edgechar.cfg docs/stroke-chart.png
//
// The table is read by the editor's own loader and every stroke is traced by
// the editor's own pad, so the chart shows exactly what a user sees while
// writing. One cell per entry, grouped into letters, digits, punctuation,
// capitals, and space with the commands.
#include "app/editor.h"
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

constexpr int SCALE = 2;                 // the pad is drawn at twice its size on screen
constexpr int PAD_LEFT = 273;            // the pad with its start frame, 7 pixels beyond the outline
constexpr int PAD_TOP = 193;
constexpr int PAD_SPAN = 47;
constexpr int CELL_WIDTH = 100;
constexpr int CELL_HEIGHT = 138;
constexpr int COLUMNS = 12;
constexpr int MARGIN = 16;
constexpr int HEADING_HEIGHT = 28;
constexpr int CHART_WIDTH = 2 * MARGIN + COLUMNS * CELL_WIDTH;
constexpr uint32_t COLOUR_GREY = 0x808080FF;

struct group {
    const char *title;
    std::vector<int> entries;   // indices into the table
};

std::vector<group> group_entries()
{
    static std::string punctuation_title, capitals_title;
    punctuation_title = "Punctuation: first #punctuation (" + plain_stroke_of("#punctuation") +
                        "), then the stroke; its digits end in 5";
    capitals_title = "Capitals: first #extended (" + plain_stroke_of("#extended") +
                     "), then the letter; its digits end in 6";
    std::vector<group> groups = {
        {"Letters", {}},
        {"Digits", {}},
        {punctuation_title.c_str(), {}},
        {capitals_title.c_str(), {}},
        {"Space and commands", {}},
    };
    for (int32_t i = 0; i < editor_state.char_table_count; i++) {
        const char_entry &e = editor_state.char_table[i];
        const char *text = e.output_text;
        bool single = text[1] == '\0';
        int which = 4;   // the space, any other text, and every command, shifted or not
        if (!is_command(e)) {
            if (has_suffix(e, '5'))
                which = 2;
            else if (has_suffix(e, '6'))
                which = 3;
            else if (single && text[0] >= 'a' && text[0] <= 'z')
                which = 0;
            else if (single && text[0] >= '0' && text[0] <= '9')
                which = 1;
        }
        groups[which].entries.push_back(i);
    }
    return groups;
}

int chart_height(const std::vector<group> &groups)
{
    int height = MARGIN + 40;
    for (const group &g : groups)
        if (!g.entries.empty())
            height += HEADING_HEIGHT + (static_cast<int>(g.entries.size()) + COLUMNS - 1) / COLUMNS * CELL_HEIGHT;
    return height + MARGIN;
}

/* ---------- drawing ---------- */

SDL_Surface *new_surface(int width, int height)
{
    return SDL_CreateRGBSurface(SDL_SWSURFACE, width, height, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0);
}

// Nearest-neighbour copy, each source pixel a SCALE by SCALE block.
void blit_scaled(SDL_Surface *from, int x, int y, int width, int height, SDL_Surface *to, int to_x, int to_y)
{
    for (int row = 0; row < height * SCALE; row++)
        for (int col = 0; col < width * SCALE; col++) {
            int tx = to_x + col, ty = to_y + row;
            if (tx < 0 || ty < 0 || tx >= to->w || ty >= to->h)
                continue;
            const auto *src = static_cast<const Uint32 *>(from->pixels);
            auto *dst = static_cast<Uint32 *>(to->pixels);
            dst[ty * (to->pitch / 4) + tx] =
                src[(y + row / SCALE) * (from->pitch / 4) + x + col / SCALE];
        }
}

std::string label_of(const char *text)
{
    if (strcmp(text, " ") == 0)
        return "space";
    // The '#' of a command would leave its longest words no gap to the next cell.
    if (text[0] == '#' && text[1] != '\0')
        return text + 1;
    return text;
}

void draw_cell(SDL_Surface *chart, SDL_Surface *scratch, const char_entry &e, int x, int y)
{
    // The label: one character large, a word at the font's own size.
    std::string label = label_of(e.output_text);
    boxColor(scratch, 0, 0, 319, 239, COLOUR_WHITE);
    if (label.size() == 1) {
        stringColor(scratch, 0, 0, label.c_str(), COLOUR_BLACK);
        blit_scaled(scratch, 0, 0, 8, 8, chart, x + CELL_WIDTH / 2 - 8, y + 2);
    } else {
        stringColor(chart, static_cast<Sint16>(x + (CELL_WIDTH - 8 * static_cast<int>(label.size())) / 2),
                    static_cast<Sint16>(y + 6), label.c_str(), COLOUR_BLACK);
    }

    // The trace: the corners only, as the pad shows them while writing.
    size_t corners = strspn(e.corner_sequence, "1234");
    memcpy(editor_state.stroke, e.corner_sequence, corners);
    editor_state.stroke[corners] = '\0';
    boxColor(scratch, 0, 0, 319, 239, COLOUR_WHITE);
    start_paint();
    draw_stroke_pad();
    paint_onto(scratch, editor_state.frame_paint);
    int pad_x = x + (CELL_WIDTH - PAD_SPAN * SCALE) / 2;
    int pad_y = y + 22;
    blit_scaled(scratch, PAD_LEFT, PAD_TOP, PAD_SPAN, PAD_SPAN, chart, pad_x, pad_y);

    std::string digits = e.corner_sequence;
    stringColor(chart, static_cast<Sint16>(x + (CELL_WIDTH - 8 * static_cast<int>(digits.size())) / 2),
                static_cast<Sint16>(y + 22 + PAD_SPAN * SCALE + 6), digits.c_str(), COLOUR_GREY);
}

void draw_chart(SDL_Surface *chart, SDL_Surface *scratch, const std::vector<group> &groups)
{
    boxColor(chart, 0, 0, static_cast<Sint16>(chart->w - 1), static_cast<Sint16>(chart->h - 1), COLOUR_WHITE);
    stringColor(chart, MARGIN, MARGIN,
                "Quillet strokes: start in the blue frame, move corner to corner, end at the red square, rest.",
                COLOUR_BLACK);
    stringColor(chart, MARGIN, MARGIN + 12,
                "Corner digits: 1 bottom-left (stick down-left), 2 top-left, 3 top-right, 4 bottom-right.",
                COLOUR_BLACK);
    int y = MARGIN + 40;
    for (const group &g : groups) {
        if (g.entries.empty())
            continue;
        boxColor(chart, MARGIN, static_cast<Sint16>(y + 4), static_cast<Sint16>(CHART_WIDTH - MARGIN - 1),
                 static_cast<Sint16>(y + 20), COLOUR_BLUE);
        stringColor(chart, MARGIN + 8, static_cast<Sint16>(y + 8), g.title, COLOUR_WHITE);
        y += HEADING_HEIGHT;
        for (size_t k = 0; k < g.entries.size(); k++) {
            int col = static_cast<int>(k) % COLUMNS;
            int row = static_cast<int>(k) / COLUMNS;
            draw_cell(chart, scratch, editor_state.char_table[g.entries[k]], MARGIN + col * CELL_WIDTH,
                      y + row * CELL_HEIGHT);
        }
        y += (static_cast<int>(g.entries.size()) + COLUMNS - 1) / COLUMNS * CELL_HEIGHT;
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: stroke_chart <edgechar.cfg> <chart.png>\n");
        return 2;
    }
    if (!load_table_from(argv[1])) {
        fprintf(stderr, "stroke_chart: cannot read %s\n", argv[1]);
        return 1;
    }
    if (editor_state.char_table_count == 0) {
        fprintf(stderr, "stroke_chart: %s holds no entries\n", argv[1]);
        return 1;
    }
    std::vector<group> groups = group_entries();
    SDL_Surface *chart = new_surface(CHART_WIDTH, chart_height(groups));
    SDL_Surface *scratch = new_surface(320, 240);
    if (!chart || !scratch) {
        fprintf(stderr, "stroke_chart: %s\n", SDL_GetError());
        return 1;
    }
    draw_chart(chart, scratch, groups);
    bool written = write_surface_png(chart, argv[2]);
    SDL_FreeSurface(scratch);
    SDL_FreeSurface(chart);
    if (!written) {
        fprintf(stderr, "stroke_chart: cannot write %s\n", argv[2]);
        return 1;
    }
    printf("%d strokes charted in %s\n", editor_state.char_table_count, argv[2]);
    return 0;
}
