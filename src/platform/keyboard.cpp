// The desktop keyboard as the console's button word.
#include "platform/keyboard.h"
#include "app/editor.h"

#include <SDL.h>

namespace {

struct key_bits {
    SDLKey key;
    uint32_t bits;
};

// Keys that stand for one input each. The keypad and the block of Home, End
// and the page keys are laid out like the stick, so they give all eight
// positions, the diagonals as their own bits.
constexpr key_bits KEY_MAP[] = {
    {SDLK_KP8, STICK_UP},           {SDLK_KP2, STICK_DOWN},
    {SDLK_KP4, STICK_LEFT},         {SDLK_KP6, STICK_RIGHT},
    {SDLK_KP7, STICK_UP_LEFT},      {SDLK_KP9, STICK_UP_RIGHT},
    {SDLK_KP1, STICK_DOWN_LEFT},    {SDLK_KP3, STICK_DOWN_RIGHT},
    {SDLK_HOME, STICK_UP_LEFT},     {SDLK_PAGEUP, STICK_UP_RIGHT},
    {SDLK_END, STICK_DOWN_LEFT},    {SDLK_PAGEDOWN, STICK_DOWN_RIGHT},
    {SDLK_SPACE, BTN_MODE},         {SDLK_TAB, BTN_MODE},
    {SDLK_s, BTN_SAVE},
    {SDLK_RETURN, BTN_LINK},        {SDLK_KP_ENTER, BTN_LINK_ALT},
    // The quit pair leaves without saving, so it takes a deliberate chord of
    // two keys, Escape and Q, never one key pressed by reflex.
    {SDLK_ESCAPE, BTN_QUIT_A},      {SDLK_q, BTN_QUIT_B},
};

bool held(const uint8_t *keys, int count, SDLKey key)
{
    return key < count && keys[key] != 0;
}

} // namespace

uint32_t keyboard_word(const uint8_t *keys, int count)
{
    uint32_t word = 0;
    for (const key_bits &k : KEY_MAP)
        if (held(keys, count, k.key))
            word |= k.bits;

    // Two arrows held together are that diagonal alone, as the stick reports
    // it: a diagonal read as two straight bits would move the cursor twice in
    // cursor mode and write no corner in stroke mode.
    bool up = held(keys, count, SDLK_UP), down = held(keys, count, SDLK_DOWN);
    bool left = held(keys, count, SDLK_LEFT), right = held(keys, count, SDLK_RIGHT);
    if (up && left)
        word |= STICK_UP_LEFT;
    if (up && right)
        word |= STICK_UP_RIGHT;
    if (down && left)
        word |= STICK_DOWN_LEFT;
    if (down && right)
        word |= STICK_DOWN_RIGHT;
    bool sideways = left || right, upright = up || down;
    if (up && !sideways)
        word |= STICK_UP;
    if (down && !sideways)
        word |= STICK_DOWN;
    if (left && !upright)
        word |= STICK_LEFT;
    if (right && !upright)
        word |= STICK_RIGHT;
    return word;
}
