// What the recognizer learns from the writer's own strokes, and what the
// state file keeps of it between starts.
#pragma once

#include "app/editor.h"

#include <cstddef>
#include <stdint.h>

bool stick_is_keys();                      // a desktop's corner keys, not a stick
// The open stroke's first `length` corners were typed, after a rest of
// `pause` ms at the centre before them (0: none seen): the writer's rest and
// quick turns learn from them. `joined`: the corners of the stroke typed
// before with these behind them, when they give an entry; else empty.
void learn_stroke(size_t length, uint32_t pause, const char *joined);
// How long the stick must rest before a stroke ends that some longer entry
// goes on from; `matches`: the stroke already gives an entry; `goes_on`:
// some entry goes on from it.
uint32_t stroke_rest(bool matches, bool goes_on);
// The BRIEF_RANK_PERCENT shortest of the writer's last strokes' shortest
// holds (`hold`) or times away: how quick its deliberate turns are; 0 while
// too few strokes have shown one.
uint32_t quick_turn(bool hold);

// The learnt lines of a state file as read, before they are taken.
struct learnt_lines {
    rest_sample rest[REST_WINDOW];         // the 'rest' line's pairs, then the 'corners' line's
    int32_t rest_count;
    uint16_t corners[REST_WINDOW][2];
    int32_t corner_count;
    rest_sample keys[REST_WINDOW];         // the 'keys' line's pairs
    int32_t key_count;
};

// False when the key is none of the learning's.
bool read_learnt_line(const char *key, const char *value, learnt_lines &lines);
void take_learnt_lines(learnt_lines &lines); // what a start read; all zero: nothing
void write_learnt_lines(char *text, int size, int &used);
