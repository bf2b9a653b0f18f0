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
const key_bits KEY_MAP[] = {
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
    {SDLK_1, BTN_ACCEPT_1},         {SDLK_2, BTN_ACCEPT_2},
    {SDLK_3, BTN_ACCEPT_3},
    // Ctrl+Z and Ctrl+Y hold Z and Y too, as every desktop editor has them.
    {SDLK_z, BTN_UNDO},             {SDLK_y, BTN_REDO},
};

bool held(const uint8_t *keys, int count, SDLKey key)
{
    return key < count && keys[key] != 0;
}

const uint32_t DIAGONALS = STICK_UP_LEFT | STICK_UP_RIGHT | STICK_DOWN_LEFT | STICK_DOWN_RIGHT;

// The diagonal that two arrows held together stand for.
struct arrow_pair {
    SDLKey a, b;
    uint32_t bit;
};
const arrow_pair ARROW_PAIRS[] = {
    {SDLK_UP, SDLK_LEFT, STICK_UP_LEFT},
    {SDLK_UP, SDLK_RIGHT, STICK_UP_RIGHT},
    {SDLK_DOWN, SDLK_LEFT, STICK_DOWN_LEFT},
    {SDLK_DOWN, SDLK_RIGHT, STICK_DOWN_RIGHT},
};

// A thumb rolling from one corner key to the next holds both for a moment;
// it means the new corner, and the word the stick itself never gives (two
// diagonals) would write both corners in a fixed order. A diagonal made of
// two arrows went down with the later of the two.
struct latest_press {
    uint32_t bit, stamp;
};

void consider(latest_press &latest, uint32_t bit, uint32_t stamp)
{
    if (!latest.bit || stamp > latest.stamp) {
        latest.bit = bit;
        latest.stamp = stamp;
    }
}

uint32_t latest_diagonal(const uint8_t *keys, int count, const uint32_t *press_stamps)
{
    latest_press latest = {0, 0};
    for (size_t i = 0; i < sizeof KEY_MAP / sizeof KEY_MAP[0]; i++)
        if ((KEY_MAP[i].bits & DIAGONALS) && held(keys, count, KEY_MAP[i].key))
            consider(latest, KEY_MAP[i].bits, press_stamps[KEY_MAP[i].key]);
    for (size_t i = 0; i < sizeof ARROW_PAIRS / sizeof ARROW_PAIRS[0]; i++) {
        const arrow_pair &pair = ARROW_PAIRS[i];
        if (held(keys, count, pair.a) && held(keys, count, pair.b))
            consider(latest, pair.bit, press_stamps[pair.a] > press_stamps[pair.b] ? press_stamps[pair.a]
                                                                                   : press_stamps[pair.b]);
    }
    return latest.bit;
}

} // namespace

uint32_t keyboard_word(const uint8_t *keys, int count, const uint32_t *press_stamps)
{
    uint32_t word = 0;
    for (size_t i = 0; i < sizeof KEY_MAP / sizeof KEY_MAP[0]; i++)
        if (held(keys, count, KEY_MAP[i].key))
            word |= KEY_MAP[i].bits;

    // Two arrows held together are that diagonal alone, as the stick reports
    // it: a diagonal read as two straight bits would move the cursor twice in
    // cursor mode and write no corner in stroke mode.
    bool up = held(keys, count, SDLK_UP), down = held(keys, count, SDLK_DOWN);
    bool left = held(keys, count, SDLK_LEFT), right = held(keys, count, SDLK_RIGHT);
    for (size_t i = 0; i < sizeof ARROW_PAIRS / sizeof ARROW_PAIRS[0]; i++)
        if (held(keys, count, ARROW_PAIRS[i].a) && held(keys, count, ARROW_PAIRS[i].b))
            word |= ARROW_PAIRS[i].bit;
    bool sideways = left || right, upright = up || down;
    if (up && !sideways)
        word |= STICK_UP;
    if (down && !sideways)
        word |= STICK_DOWN;
    if (left && !upright)
        word |= STICK_LEFT;
    if (right && !upright)
        word |= STICK_RIGHT;
    if (press_stamps && (word & DIAGONALS))
        word = (word & ~DIAGONALS) | latest_diagonal(keys, count, press_stamps);
    return word;
}
