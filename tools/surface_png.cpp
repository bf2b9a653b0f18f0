/*
 * Unpacks a 16- or 32-bit surface into tightly packed RGB bytes, then has stb_image_write encode
 * them.
 */
#include "surface_png.h"

#include <SDL.h>
#include <stb_image_write.h>
#include <vector>

bool write_surface_png(SDL_Surface *surface, const char *path)
{
    int bytes = surface->format->BytesPerPixel;
    if (bytes != 2 && bytes != 4)
        return false;
    std::vector<unsigned char> rgb(static_cast<size_t>(surface->w) * surface->h * 3);
    if (SDL_MUSTLOCK(surface))
        SDL_LockSurface(surface);
    for (int y = 0; y < surface->h; y++) {
        // Pitch is in bytes and may include padding after the last pixel, so width cannot replace
        // it here.
        const Uint8 *row = static_cast<const Uint8 *>(surface->pixels) + y * surface->pitch;
        for (int x = 0; x < surface->w; x++) {
            Uint32 pixel = bytes == 2 ? reinterpret_cast<const Uint16 *>(row)[x]
                                      : reinterpret_cast<const Uint32 *>(row)[x];
            // At width 320, pixel x=2, y=1 starts at byte (320 + 2) * 3 = 966.
            unsigned char *out = &rgb[(static_cast<size_t>(y) * surface->w + x) * 3];
            SDL_GetRGB(pixel, surface->format, &out[0], &out[1], &out[2]);
        }
    }
    if (SDL_MUSTLOCK(surface))
        SDL_UnlockSurface(surface);
    return stbi_write_png(path, surface->w, surface->h, 3, rgb.data(), surface->w * 3) != 0;
}
