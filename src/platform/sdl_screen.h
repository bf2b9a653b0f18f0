// The screen as the SDL platforms paint it: the console and the desktop
// (platform_sdl.cpp) and the tests' double alike, so a test's pixels are the
// console's. Tests and tools read the pixels from here; the editor's own
// code never includes this.
#pragma once

#include "platform/platform.h"

#include <SDL.h>

// The surface the paint commands land on, set by the platform that opens
// the display; null while there is none.
extern SDL_Surface *sdl_screen;

// Text in the editor's font, a glyph for each byte of Latin-9, with only the
// glyphs' pixels painted, as every text of the screen is drawn: the font is
// set on the first text painted.
void paint_text_onto(SDL_Surface *surface, int16_t x, int16_t y, const char *text, uint32_t colour);

// Makes the editor's font SDL_gfx's font again, for a test or a tool that
// has drawn in another one.
void use_screen_font();

// One command drawn with SDL_gfx onto any surface (a tool's too), clipped
// to the surface's clip rectangle.
void paint_command_onto(SDL_Surface *surface, const paint_command &command);

// The screen's rectangles as SDL takes them, into `out`, which has room for
// `count`; returns `count`.
int as_sdl_rects(const screen_rect *rects, int count, SDL_Rect *out);
