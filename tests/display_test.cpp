// The real platform's display on SDL's dummy driver: the screen the editor
// draws stays the exact 320x240 one, and a scaled window shows each of its
// pixels as a square block.
#include "app/editor.h"
#include "platform/platform.h"
#include "platform/sdl_screen.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <cstdlib>
#include <string>

namespace {

class display_test : public testing::Test {
protected:
    void SetUp() override
    {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    void TearDown() override
    {
        platform_set_window_scale(1);
        SDL_Quit();
    }
};

Uint16 &pixel_of(SDL_Surface *surface, int x, int y)
{
    return reinterpret_cast<Uint16 *>(static_cast<Uint8 *>(surface->pixels) + y * surface->pitch)[x];
}

// Distinct neighbours everywhere, so that a block shifted by one shows.
Uint16 pattern(int x, int y)
{
    return static_cast<Uint16>(x * 7 + y * 331);
}

} // namespace

TEST_F(display_test, each_scale_shows_the_exact_screen_as_square_blocks)
{
    for (int scale : {1, 2, 3}) {
        SCOPED_TRACE(scale);
        platform_set_window_scale(scale);
        ASSERT_TRUE(platform_start_display(false));
        ASSERT_TRUE(platform_open_screen(SCREEN_WIDTH, SCREEN_HEIGHT, false));
        SDL_Surface *screen = sdl_screen;
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->w, SCREEN_WIDTH);
        EXPECT_EQ(screen->h, SCREEN_HEIGHT);
        EXPECT_EQ(screen->format->BitsPerPixel, 16);
        SDL_Surface *window = SDL_GetVideoSurface();
        ASSERT_EQ(window->w, SCREEN_WIDTH * scale);
        ASSERT_EQ(window->h, SCREEN_HEIGHT * scale);
        EXPECT_EQ(screen == window, scale == 1);

        for (int y = 0; y < SCREEN_HEIGHT; y++)
            for (int x = 0; x < SCREEN_WIDTH; x++)
                pixel_of(screen, x, y) = pattern(x, y);
        screen_rect whole = {0, 0, SCREEN_WIDTH, SCREEN_HEIGHT};
        platform_show(&whole, 1);
        int wrong = 0;
        for (int y = 0; y < window->h; y++)
            for (int x = 0; x < window->w; x++)
                wrong += pixel_of(window, x, y) != pattern(x / scale, y / scale);
        EXPECT_EQ(wrong, 0);

        // A frame shows only what it painted: the rest of the window stays.
        screen_rect part = {10, 5, 20, 10};
        for (int y = part.y; y < part.y + part.h; y++)
            for (int x = part.x; x < part.x + part.w; x++)
                pixel_of(screen, x, y) = static_cast<Uint16>(~pattern(x, y));
        pixel_of(screen, 0, 0) = static_cast<Uint16>(~pattern(0, 0)); // painted, not shown
        platform_show(&part, 1);
        for (int y = 0; y < window->h; y++)
            for (int x = 0; x < window->w; x++) {
                int sx = x / scale, sy = y / scale;
                bool inside = sx >= part.x && sx < part.x + part.w && sy >= part.y && sy < part.y + part.h;
                Uint16 expected = inside || scale == 1 ? pixel_of(screen, sx, sy) : pattern(sx, sy);
                wrong += pixel_of(window, x, y) != expected;
            }
        EXPECT_EQ(wrong, 0);
        SDL_Quit();
    }
}

TEST_F(display_test, the_console_is_always_exact_and_only_it_starts_sound)
{
    platform_set_window_scale(3);
    ASSERT_TRUE(platform_start_display(true));
    EXPECT_NE(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    ASSERT_TRUE(platform_open_screen(SCREEN_WIDTH, SCREEN_HEIGHT, true));
    EXPECT_EQ(sdl_screen, SDL_GetVideoSurface());
    EXPECT_EQ(sdl_screen->w, SCREEN_WIDTH);
    platform_close_display();

    EXPECT_TRUE(platform_start_display(false));
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    EXPECT_NE(SDL_WasInit(SDL_INIT_VIDEO), 0u);
}

TEST_F(display_test, the_window_carries_the_title_it_was_given)
{
    ASSERT_TRUE(platform_start_display(false));
    ASSERT_TRUE(platform_open_screen(SCREEN_WIDTH, SCREEN_HEIGHT, false));
    for (const char *title : {"Quillet - menu.txt", "Quillet - notes.txt", "Quillet - menu.txt"}) {
        platform_set_title(title);
        char *name = nullptr, *icon = nullptr;
        SDL_WM_GetCaption(&name, &icon);
        ASSERT_NE(name, nullptr);
        EXPECT_STREQ(name, title);
        EXPECT_STREQ(icon, "quillet");
    }
}

// With no display and no driver named, a desktop says it has none rather
// than taking over the terminal with SDL's text-mode stand-ins; a driver the
// user names is still the one used. (A machine whose framebuffer this user
// may open would show the editor there: none of the test machines has one.)
TEST_F(display_test, a_desktop_without_a_display_refuses_rather_than_drawing_in_the_terminal)
{
    unsetenv("SDL_VIDEODRIVER");
    const char *display = getenv("DISPLAY");
    std::string kept = display ? display : "";
    setenv("DISPLAY", ":65000", 1);   // a display no server answers
    EXPECT_FALSE(platform_start_display(false));
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    EXPECT_EQ(getenv("SDL_VIDEODRIVER"), nullptr);
    SDL_Quit();
    if (display)
        setenv("DISPLAY", kept.c_str(), 1);
    else
        unsetenv("DISPLAY");

    setenv("SDL_VIDEODRIVER", "dummy", 1);
    EXPECT_TRUE(platform_start_display(false));
    EXPECT_NE(SDL_WasInit(SDL_INIT_VIDEO), 0u);
}
