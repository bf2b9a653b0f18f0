// The desktop keyboard as the console's button word.
#pragma once

#include <cstdint>

// The button word for a key state array as SDL_GetKeyState gives it.
uint32_t keyboard_word(const uint8_t *keys, int count);
