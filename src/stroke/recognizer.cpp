// The stroke recognizer: stick positions to corner digits to tokens.
#include "app/editor.h"
#include "platform/platform.h"

#include <SDL.h>
#include <cstring>

token next_token(uint32_t)   // TODO stroke
{
    token result;
    strcpy(result.text, NO_TOKEN);
    int type;
    while (platform_poll_event(type))
        if (type == SDL_QUIT)
            quit_editor();
    return result;
}

void record_corner(uint32_t) {}   // TODO stroke
