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

// One command drawn with SDL_gfx onto any surface (a tool's too), clipped
// to the surface's clip rectangle.
void paint_command_onto(SDL_Surface *surface, const paint_command &command);

// The screen's rectangles as SDL takes them, into `out`, which has room for
// `count`; returns `count`.
int as_sdl_rects(const screen_rect *rects, int count, SDL_Rect *out);
