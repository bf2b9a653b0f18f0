// The stroke recognizer: stick positions to corner digits to tokens.
//
// The four diagonals are the corners of the square. A stroke is the string of
// corners visited, each written once per visit; it ends when the stick has
// rested for more than IDLE_LIMIT frames, and is then looked up in the table.
#include "app/editor.h"
#include "platform/platform.h"

#include <SDL.h>
#include <cstring>

/* ---------- the stroke buffer ---------- */

// A full stroke takes nothing more: no table entry is that long, so it is
// dropped unmatched when it ends, and nothing is written past its buffer.
static void append_to_stroke(char digit)
{
    size_t length = strlen(editor_state.stroke);
    if (length >= static_cast<size_t>(STROKE_SIZE - 1))
        return;
    editor_state.stroke[length] = digit;
    editor_state.stroke[length + 1] = '\0';
}

static char last_corner()
{
    size_t length = strlen(editor_state.stroke);
    return length ? editor_state.stroke[length - 1] : '\0';
}

// Several diagonals in one frame are taken in this fixed order, each against
// the stroke as the one before it left it.
void record_corner(uint32_t buttons)
{
    static constexpr struct {
        uint32_t bit;
        char digit;
    } corners[] = {
        {STICK_DOWN_LEFT, '1'},
        {STICK_UP_LEFT, '2'},
        {STICK_UP_RIGHT, '3'},
        {STICK_DOWN_RIGHT, '4'},
    };
    for (const auto &corner : corners)
        if ((buttons & corner.bit) && last_corner() != corner.digit)
            append_to_stroke(corner.digit);
}

/* ---------- the end of a stroke ---------- */

// The first entry with exactly this corner sequence wins.
static void look_up_stroke(token &result)
{
    if (strlen(editor_state.stroke) >= static_cast<size_t>(STROKE_SIZE - 1))
        return;
    for (int32_t i = 0; i < editor_state.char_table_count; i++) {
        const char_entry &entry = editor_state.char_table[i];
        if (strcmp(entry.corner_sequence, editor_state.stroke) == 0) {
            size_t length = strnlen(entry.output_text, TOKEN_SIZE - 1);
            memcpy(result.text, entry.output_text, length);
            result.text[length] = '\0';
            return;
        }
    }
}

token next_token(uint32_t buttons)
{
    token result;
    strcpy(result.text, NO_TOKEN);

    int type;
    while (platform_poll_event(type))
        if (type == SDL_QUIT)
            quit_editor();

    // Straight directions add no corner but keep the stroke open.
    if (buttons & STICK_MASK) {
        editor_state.idle_frames = 0;
        record_corner(buttons);
        return result;
    }
    if (++editor_state.idle_frames <= IDLE_LIMIT)
        return result;
    editor_state.idle_frames = 0;
    if (editor_state.stroke[0] == '\0')
        return result;

    // A shift applies to this one stroke, whether or not it then matches.
    if (editor_state.punct_shift == 1) {
        append_to_stroke('5');
        editor_state.punct_shift = 0;
    }
    if (editor_state.extended_shift == 1) {
        append_to_stroke('6');
        editor_state.extended_shift = 0;
    }
    look_up_stroke(result);
    editor_state.stroke[0] = '\0';
    return result;
}
