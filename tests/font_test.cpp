// The editor's font: SDL_gfx's own glyphs where the screen was ASCII, the
// console font's for the rest of Latin-9, a box for control bytes, and the
// committed table what scripts/make-font writes from its sources today.
#include "support/editor_fixture.h"

#include <SDL_gfxPrimitives.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

const std::string SOURCE = QUILLET_SOURCE_DIR;

class font_test : public editor_test {};

// A screen-like surface (16 bits, the display's own format) of `width` by 8.
SDL_Surface *text_surface(int width)
{
    const SDL_PixelFormat *f = sdl_screen->format;
    SDL_Surface *s = SDL_CreateRGBSurface(SDL_SWSURFACE, width, 8, 16, f->Rmask, f->Gmask, f->Bmask, 0);
    boxColor(s, 0, 0, static_cast<Sint16>(width - 1), 7, COLOUR_WHITE);
    return s;
}

std::vector<uint16_t> pixels_of_surface(const SDL_Surface *s)
{
    std::vector<uint16_t> out;
    for (int y = 0; y < s->h; y++)
        for (int x = 0; x < s->w; x++)
            out.push_back(static_cast<const Uint16 *>(s->pixels)[y * (s->pitch / 2) + x]);
    return out;
}

// The glyph painted in the cell from (x, y), one string of eight a row,
// '#' where it is black.
std::vector<std::string> glyph_at(int x, int y)
{
    std::vector<std::string> rows(8, std::string(8, '.'));
    for (int r = 0; r < 8; r++)
        for (int c = 0; c < 8; c++)
            if (pixel(x + c, y + r) == as_screen(COLOUR_BLACK))
                rows[r][c] = '#';
    return rows;
}

} // namespace

// Every byte below 0x7F, ASCII's letters and signs and the control bytes'
// symbols alike, is painted to the pixel as SDL_gfx's built-in font paints it,
// so no screen of ASCII text changes by a pixel.
TEST_F(font_test, bytes_below_0x7f_draw_exactly_as_sdl_gfx_built_in_font)
{
    start();
    std::string text;
    for (int c = 0x01; c < 0x7F; c++)
        text += static_cast<char>(c);
    const int width = 8 * static_cast<int>(text.size());

    SDL_Surface *built_in = text_surface(width);
    gfxPrimitivesSetFont(NULL, 8, 8);
    stringColor(built_in, 0, 0, text.c_str(), COLOUR_BLACK);
    use_screen_font();
    SDL_Surface *ours = text_surface(width);
    paint_text_onto(ours, 0, 0, text.c_str(), COLOUR_BLACK);

    std::vector<uint16_t> want = pixels_of_surface(built_in), got = pixels_of_surface(ours);
    for (size_t i = 0; i < text.size(); i++)
        for (int y = 0; y < 8; y++)
            for (int x = 0; x < 8; x++) {
                size_t at = static_cast<size_t>(y * width) + 8 * i + static_cast<size_t>(x);
                ASSERT_EQ(got[at], want[at]) << "byte 0x" << std::hex << static_cast<int>(text[i])
                                             << std::dec << ", pixel (" << x << ", " << y << ")";
            }
    SDL_FreeSurface(built_in);
    SDL_FreeSurface(ours);
}

// A Latin-9 line on the editor's screen, through the frame as it paints
// every text row: each character its own glyph of the console font, bytes
// from 0x80 read as the unsigned bytes they are (x86's char is signed), and
// a C1 control byte, which is no character to show, a box.
TEST_F(font_test, a_latin9_line_paints_the_console_font_glyphs_and_a_box_for_a_c1_byte)
{
    start();
    char line[64];
    uint32_t outside = 0;
    const char *utf8 = "Ça déjà € œ";
    int32_t length = utf8_to_latin9(utf8, static_cast<int32_t>(strlen(utf8)), line, outside);
    ASSERT_EQ(length, 11);
    line[length++] = '\x85';
    lay_out(std::string(line, static_cast<size_t>(length)) + "\n");
    editor_state.cursor = 40;   // the cursor's cell on the next row, off the glyphs
    frame();

    typedef std::vector<std::string> glyph;
    struct cell {
        int column;
        glyph rows;
    } cells[] = {
        {0, {".#####..", "##...##.", "##......", "##......", "##...##.", ".#####..", "...##...", "..##...."}},  // Ç
        {4, {"....##..", "...##...", ".#####..", "##...##.", "#######.", "##......", ".#####..", "........"}},  // é
        {6, {"..##....", "...##...", ".####...", "....##..", ".#####..", "##..##..", ".###.##.", "........"}},  // à
        {8, {"..###...", ".##..#..", "####....", ".##.....", "####....", ".##..#..", "..###...", "........"}},  // €
        {10, {"........", "........", "........", ".##.###.", "##.##...", "##.####.", "##.##...", ".##.###."}}, // œ
        {11, {"#######.", "#.....#.", "#.....#.", "#.....#.", "#.....#.", "#.....#.", "#######.", "........"}}, // 0x85
    };
    for (const cell &c : cells)
        EXPECT_EQ(glyph_at(8 * c.column, 19), c.rows) << "column " << c.column;
    // And the plain letters between them are SDL_gfx's as ever.
    EXPECT_EQ(glyph_at(8, 19), (glyph{"........", "........", ".####...", "....##..", ".#####..", "##..##..",
                                      ".###.##.", "........"}));   // a
}

// The table is generated, never edited: what scripts/make-font writes now
// from the packages' files is what the repository holds.
TEST_F(font_test, the_committed_font_is_what_make_font_writes)
{
    if (access("/usr/share/consolefonts/Lat15-VGA8.psf.gz", R_OK) != 0 ||
        access("/usr/include/SDL/SDL_gfxPrimitives_font.h", R_OK) != 0 || system("command -v python3 >/dev/null") != 0)
        GTEST_SKIP() << "scripts/make-font's sources are not installed here (console-setup-linux's "
                        "Lat15-VGA8, libsdl-gfx1.2-dev's font, python3); scripts/make-font installs them";
    const std::string written = folder_.path() + "/screen_font.inc";
    int status = system((SOURCE + "/scripts/make-font " + written).c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(read_file(written) == read_file(SOURCE + "/src/platform/screen_font.inc"))
        << "src/platform/screen_font.inc is not what scripts/make-font writes now: run it";
}
