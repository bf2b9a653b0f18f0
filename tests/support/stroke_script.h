// Strokes written as short scripts of stick positions, one item per frame.
//
// An item is a run of characters whose bits are held together in that frame:
// '1' to '4' the diagonals of those corners, 'u' 'l' 'd' 'r' the straight
// directions, 's' the save button (no stick bit), '.' nothing held.
// "1 l 1 . . . ." holds down-left, left, down-left, then rests four frames.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The bits of one character of a script; 0 for '.' and any other.
uint32_t bit_of(char c);
std::vector<uint32_t> frames_of(std::string_view script);

// Calls next_token once per frame of the script, each frame FRAME_DELAY_MS
// on the platform's clock. Each frame's token, or '-'
// for NO_TOKEN, joined by single spaces.
std::string run_next_token(std::string_view script);

// Writes one stroke of these corners, one frame each, then rests until it
// ends; returns the token of the frame that ended it (a whole stroke ends
// on the first frame of rest, any other on the last).
std::string write_stroke(std::string_view corners);

// Writes "edgechar.cfg" into the working folder and loads it.
void load_table(std::string_view content);
