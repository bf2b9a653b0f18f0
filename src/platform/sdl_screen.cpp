// The paint commands drawn with SDL_gfx, and the screen's rows moved for a
// scroll: the part of the display that every SDL platform shares.
#include "platform/sdl_screen.h"

#include <SDL_gfxPrimitives.h>
#include <cstring>

SDL_Surface *sdl_screen;

/* ---------- the font ---------- */

#include "platform/screen_font.inc"

// SDL_gfx keeps one font for the whole process, and a change throws away
// every glyph it has drawn so far: so it is set once, before the first text.
static bool screen_font_set;

void use_screen_font()
{
    gfxPrimitivesSetFont(SCREEN_FONT, 8, 8);
    screen_font_set = true;
}

void paint_text_onto(SDL_Surface *surface, int16_t x, int16_t y, const char *text, uint32_t colour)
{
    if (!screen_font_set)
        use_screen_font();
    stringColor(surface, x, y, text, colour);
}

/* ---------- paint commands ---------- */

void paint_command_onto(SDL_Surface *surface, const paint_command &c)
{
    switch (c.kind) {
    case PAINT_BOX: boxColor(surface, c.x1, c.y1, c.x2, c.y2, c.colour); break;
    case PAINT_OUTLINE: rectangleColor(surface, c.x1, c.y1, c.x2, c.y2, c.colour); break;
    case PAINT_LINE: lineColor(surface, c.x1, c.y1, c.x2, c.y2, c.colour); break;
    case PAINT_TEXT: paint_text_onto(surface, c.x1, c.y1, c.text, c.colour); break;
    }
}

void platform_paint(const paint_command &command)
{
    paint_command_onto(sdl_screen, command);
}

int as_sdl_rects(const screen_rect *rects, int count, SDL_Rect *out)
{
    for (int i = 0; i < count; i++) {
        out[i].x = rects[i].x;
        out[i].y = rects[i].y;
        out[i].w = static_cast<Uint16>(rects[i].w);
        out[i].h = static_cast<Uint16>(rects[i].h);
    }
    return count;
}

void platform_clip(const screen_rect *rect)
{
    if (!rect) {
        SDL_SetClipRect(sdl_screen, NULL);
        return;
    }
    SDL_Rect clip;
    as_sdl_rects(rect, 1, &clip);
    SDL_SetClipRect(sdl_screen, &clip);
}

bool platform_move_rows(int top, int bottom, int dy)
{
    SDL_Surface *screen = sdl_screen;
    if (SDL_MUSTLOCK(screen) && SDL_LockSurface(screen) != 0)
        return false;
    const size_t width = static_cast<size_t>(screen->w * screen->format->BytesPerPixel);
    Uint8 *pixels = static_cast<Uint8 *>(screen->pixels);
    if (dy < 0)
        for (int y = top; y <= bottom; y++)
            memcpy(pixels + y * screen->pitch, pixels + (y - dy) * screen->pitch, width);
    else
        for (int y = bottom; y >= top; y--)
            memcpy(pixels + y * screen->pitch, pixels + (y - dy) * screen->pitch, width);
    if (SDL_MUSTLOCK(screen))
        SDL_UnlockSurface(screen);
    return true;
}
