/*
 * Turns short scripts into the input words of successive frames and feeds them to next_token(),
 * moving the double's clock on by FRAME_DELAY_MS after each call. No whole frame is run: the
 * tokens are returned as text and not typed into the document.
 */
#include "support/stroke_script.h"
#include "app/editor.h"
#include "support/editor_fixture.h"

#include <cstring>

uint32_t bit_of(char c)
{
    switch (c) {
    case '1': return STICK_DOWN_LEFT;
    case '2': return STICK_UP_LEFT;
    case '3': return STICK_UP_RIGHT;
    case '4': return STICK_DOWN_RIGHT;
    case 'u': return STICK_UP;
    case 'l': return STICK_LEFT;
    case 'd': return STICK_DOWN;
    case 'r': return STICK_RIGHT;
    case 's': return BTN_SAVE;
    default: return 0;
    }
}

std::vector<uint32_t> frames_of(std::string_view script)
{
    std::vector<uint32_t> frames;
    size_t at = 0;
    while (at < script.size()) {
        if (script[at] == ' ') {
            at++;
            continue;
        }
        // Characters up to the next space are joined into one word, so "1l ." gives two frames:
        // both bits together, then 0. Extra spaces add no frame.
        uint32_t word = 0;
        while (at < script.size() && script[at] != ' ')
            word |= bit_of(script[at++]);
        frames.push_back(word);
    }
    return frames;
}

std::string run_next_token(std::string_view script)
{
    std::string out;
    for (uint32_t word : frames_of(script)) {
        token t = next_token(word);
        platform_double.clock_ms += FRAME_DELAY_MS;
        if (!out.empty())
            out += ' ';
        out += strcmp(t.text, NO_TOKEN) == 0 ? "-" : t.text;
    }
    return out;
}

std::string write_stroke(std::string_view corners)
{
    for (char c : corners) {
        next_token(bit_of(c));
        platform_double.clock_ms += FRAME_DELAY_MS;
    }
    std::string text = NO_TOKEN;
    // Rests IDLE_LIMIT + 1 frames even when the token comes early, so the next stroke starts after
    // a full rest; the first token seen is kept.
    for (int rest = 0; rest <= IDLE_LIMIT; rest++) {
        token t = next_token(0);
        platform_double.clock_ms += FRAME_DELAY_MS;
        if (text == NO_TOKEN)
            text = t.text;
    }
    return text;
}

void load_table(std::string_view content)
{
    write_file(CHAR_TABLE_FILE, content);
    load_char_table();
}
