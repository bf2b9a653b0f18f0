// The desktop keyboard as the console's button word.
#pragma once

#include <stddef.h>
#include <stdint.h>

// The button word for a key state array as SDL_GetKeyState gives it. With
// `press_stamps` (when each key last went down, larger is later), two
// diagonals held at once are the one pressed last alone.
uint32_t keyboard_word(const uint8_t *keys, int count, const uint32_t *press_stamps = NULL);
