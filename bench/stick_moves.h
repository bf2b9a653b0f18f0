// The stick's moves between corners, as the simulated writers of the
// benchmarks make them.
#pragma once

#include "app/editor.h"

inline uint32_t corner_bit(char digit)
{
    switch (digit) {
    case '1': return STICK_DOWN_LEFT;
    case '2': return STICK_UP_LEFT;
    case '3': return STICK_UP_RIGHT;
    default: return STICK_DOWN_RIGHT;
    }
}

// The straight direction between two neighbouring corners; 0 (the centre)
// between opposite ones.
inline uint32_t between_corners(char from, char to)
{
    auto pair = [&](char a, char b) { return (from == a && to == b) || (from == b && to == a); };
    if (pair('1', '2'))
        return STICK_LEFT;
    if (pair('2', '3'))
        return STICK_UP;
    if (pair('3', '4'))
        return STICK_RIGHT;
    if (pair('4', '1'))
        return STICK_DOWN;
    return 0;
}
