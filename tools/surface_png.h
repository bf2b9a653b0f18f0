// An SDL surface written out as a PNG picture.
#pragma once

struct SDL_Surface;

// False when the surface has a pixel size other than 2 or 4 bytes, or the
// file cannot be written.
bool write_surface_png(SDL_Surface *surface, const char *path);
