// The desktop keyboard standing in for the console's stick and buttons.
#include "platform/keyboard.h"
#include "app/editor.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <initializer_list>
#include <vector>

namespace {

uint32_t word_for(std::initializer_list<SDLKey> held)
{
    std::vector<uint8_t> keys(SDLK_LAST, 0);
    for (SDLKey k : held)
        keys[k] = 1;
    return keyboard_word(keys.data(), static_cast<int>(keys.size()));
}

} // namespace

TEST(keyboard_test, keys_give_the_bits_the_console_would)
{
    struct row {
        std::initializer_list<SDLKey> keys;
        uint32_t word;
    } rows[] = {
        {{}, 0},
        {{SDLK_UP}, STICK_UP},
        {{SDLK_DOWN}, STICK_DOWN},
        {{SDLK_LEFT}, STICK_LEFT},
        {{SDLK_RIGHT}, STICK_RIGHT},
        // Two arrows are that diagonal's own bit, never the two straight ones.
        {{SDLK_UP, SDLK_LEFT}, STICK_UP_LEFT},
        {{SDLK_UP, SDLK_RIGHT}, STICK_UP_RIGHT},
        {{SDLK_DOWN, SDLK_LEFT}, STICK_DOWN_LEFT},
        {{SDLK_DOWN, SDLK_RIGHT}, STICK_DOWN_RIGHT},
        {{SDLK_KP7}, STICK_UP_LEFT},
        {{SDLK_KP8}, STICK_UP},
        {{SDLK_KP9}, STICK_UP_RIGHT},
        {{SDLK_KP4}, STICK_LEFT},
        {{SDLK_KP5}, 0},
        {{SDLK_KP6}, STICK_RIGHT},
        {{SDLK_KP1}, STICK_DOWN_LEFT},
        {{SDLK_KP2}, STICK_DOWN},
        {{SDLK_KP3}, STICK_DOWN_RIGHT},
        {{SDLK_HOME}, STICK_UP_LEFT},
        {{SDLK_PAGEUP}, STICK_UP_RIGHT},
        {{SDLK_END}, STICK_DOWN_LEFT},
        {{SDLK_PAGEDOWN}, STICK_DOWN_RIGHT},
        {{SDLK_SPACE}, BTN_MODE},
        {{SDLK_TAB}, BTN_MODE},
        {{SDLK_s}, BTN_SAVE},
        {{SDLK_RETURN}, BTN_LINK},
        {{SDLK_KP_ENTER}, BTN_LINK_ALT},
        {{SDLK_ESCAPE}, BTN_QUIT_A | BTN_QUIT_B},
        {{SDLK_s, SDLK_KP3}, BTN_SAVE | STICK_DOWN_RIGHT},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(testing::Message() << "expected " << std::hex << r.word);
        EXPECT_EQ(word_for(r.keys), r.word);
    }
}

TEST(keyboard_test, a_short_key_array_reads_as_released)
{
    uint8_t keys[4] = {1, 1, 1, 1};
    EXPECT_EQ(keyboard_word(keys, 4), 0u);
}
