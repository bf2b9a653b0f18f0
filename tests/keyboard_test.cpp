// The desktop keyboard standing in for the console's stick and buttons.
#include "platform/keyboard.h"
#include "platform/platform.h"
#include "app/editor.h"

#include <csignal>
#include <SDL.h>
#include <gtest/gtest.h>
#include <cstdlib>
#include <initializer_list>
#include <utility>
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
        // Undo and redo, with Ctrl as every desktop editor has them, or without.
        {{SDLK_z}, BTN_UNDO},
        {{SDLK_y}, BTN_REDO},
        {{SDLK_LCTRL, SDLK_z}, BTN_UNDO},
        {{SDLK_RCTRL, SDLK_y}, BTN_REDO},
        // Leaving unsaved takes a chord: neither key alone makes the pair.
        {{SDLK_ESCAPE}, BTN_QUIT_A},
        {{SDLK_q}, BTN_QUIT_B},
        {{SDLK_ESCAPE, SDLK_q}, BTN_QUIT_A | BTN_QUIT_B},
        {{SDLK_s, SDLK_KP3}, BTN_SAVE | STICK_DOWN_RIGHT},
        // The main row's 1 2 3 accept the suggested words; the keypad's are the stick.
        {{SDLK_1}, BTN_ACCEPT_1},
        {{SDLK_2}, BTN_ACCEPT_2},
        {{SDLK_3}, BTN_ACCEPT_3},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(testing::Message() << "expected " << std::hex << r.word);
        EXPECT_EQ(word_for(r.keys), r.word);
    }
}

// A thumb rolling from one corner key to the next has both down for a
// moment: only the one pressed last counts, arrows pairs included.
TEST(keyboard_test, of_two_diagonals_down_at_once_the_later_press_counts)
{
    struct row {
        std::initializer_list<std::pair<SDLKey, uint32_t>> keys;   // key and when it went down
        uint32_t word;
    } rows[] = {
        {{{SDLK_KP1, 1}, {SDLK_KP3, 2}}, STICK_DOWN_RIGHT},
        {{{SDLK_KP1, 2}, {SDLK_KP3, 1}}, STICK_DOWN_LEFT},
        {{{SDLK_HOME, 5}, {SDLK_PAGEUP, 6}, {SDLK_END, 4}}, STICK_UP_RIGHT},
        {{{SDLK_DOWN, 1}, {SDLK_LEFT, 2}, {SDLK_KP9, 3}}, STICK_UP_RIGHT},
        {{{SDLK_DOWN, 1}, {SDLK_KP9, 2}, {SDLK_LEFT, 3}}, STICK_DOWN_LEFT},
        {{{SDLK_KP7, 1}, {SDLK_KP6, 2}, {SDLK_s, 3}}, STICK_UP_LEFT | STICK_RIGHT | BTN_SAVE},
    };
    for (const row &r : rows) {
        std::vector<uint8_t> keys(SDLK_LAST, 0);
        std::vector<uint32_t> stamps(SDLK_LAST, 0);
        for (auto [key, stamp] : r.keys) {
            keys[key] = 1;
            stamps[key] = stamp;
        }
        SCOPED_TRACE(testing::Message() << "expected " << std::hex << r.word);
        EXPECT_EQ(keyboard_word(keys.data(), SDLK_LAST, stamps.data()), r.word);
    }
}

TEST(keyboard_test, a_short_key_array_reads_as_released)
{
    uint8_t keys[4] = {1, 1, 1, 1};
    EXPECT_EQ(keyboard_word(keys, 4), 0u);
}

/* ---------- the keyboard read on SDL's queue ---------- */

namespace {

class keyboard_queue_test : public testing::Test {
protected:
    void SetUp() override
    {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0);
        ASSERT_NE(SDL_SetVideoMode(320, 240, 16, 0), nullptr);
        uint32_t flushed;
        platform_keyboard_word(flushed);
    }
    void TearDown() override { SDL_Quit(); }

    static void push_key(Uint8 type, SDLKey key)
    {
        SDL_Event event{};
        event.type = type;
        event.key.keysym.sym = key;
        SDL_PushEvent(&event);
    }

    // A key that went down and up again before the next read: the queue has
    // its events, the key state already says released.
    static void tap(SDLKey key)
    {
        push_key(SDL_KEYDOWN, key);
        push_key(SDL_KEYUP, key);
    }

    static void push_quit()
    {
        SDL_Event event{};
        event.type = SDL_QUIT;
        SDL_PushEvent(&event);
    }
};

} // namespace

TEST_F(keyboard_queue_test, a_tap_between_two_reads_counts_once)
{
    tap(SDLK_SPACE);
    uint32_t word = 0;
    ASSERT_TRUE(platform_keyboard_word(word));
    EXPECT_EQ(word, BTN_MODE);
    ASSERT_TRUE(platform_keyboard_word(word));
    EXPECT_EQ(word, 0u);
}

// The two keys of the quit chord go down one after the other; a read that
// falls between them must not split the chord.
TEST_F(keyboard_queue_test, the_quit_chord_is_seen_when_a_read_falls_between_its_keys)
{
    uint32_t word = 0;
    push_key(SDL_KEYDOWN, SDLK_ESCAPE);
    platform_keyboard_word(word);
    EXPECT_EQ(word, BTN_QUIT_A);
    push_key(SDL_KEYDOWN, SDLK_q);
    push_key(SDL_KEYUP, SDLK_q);
    push_key(SDL_KEYUP, SDLK_ESCAPE);
    platform_keyboard_word(word);
    EXPECT_EQ(word, BTN_QUIT_A | BTN_QUIT_B);
    platform_keyboard_word(word);
    EXPECT_EQ(word, 0u) << "seen once";
}

TEST_F(keyboard_queue_test, a_tap_taken_by_the_event_poll_still_reaches_the_next_read)
{
    tap(SDLK_END);
    EXPECT_EQ(platform_poll_event(), EVENT_OTHER);
    uint32_t word = 0;
    platform_keyboard_word(word);
    EXPECT_EQ(word, STICK_DOWN_LEFT);
}

// Taps between two reads reach the recognizer in the order pressed; the
// read's own word holds the later one alone.
TEST_F(keyboard_queue_test, diagonals_tapped_between_reads_keep_their_order)
{
    uint32_t taken[8];
    while (platform_stick_samples(taken, 8) > 0) {
    }
    tap(SDLK_PAGEDOWN);
    tap(SDLK_END);
    tap(SDLK_PAGEUP);
    ASSERT_EQ(platform_stick_samples(taken, 2), 2);
    EXPECT_EQ(taken[0], STICK_DOWN_RIGHT);
    EXPECT_EQ(taken[1], STICK_DOWN_LEFT);
    ASSERT_EQ(platform_stick_samples(taken, 8), 1);
    EXPECT_EQ(taken[0], STICK_UP_RIGHT);
    EXPECT_EQ(platform_stick_samples(taken, 8), 0);
    uint32_t word = 0;
    platform_keyboard_word(word);
    EXPECT_EQ(word, STICK_UP_RIGHT);
}

TEST_F(keyboard_queue_test, a_quit_request_outlives_a_flood_of_key_events)
{
    push_quit();
    for (int i = 0; i < 200; i++) {
        tap(SDLK_LEFT);
        uint32_t word;
        platform_keyboard_word(word);
    }
    EXPECT_EQ(platform_poll_event(), EVENT_QUIT);
}

// The SIGTERM of a shutdown is the window system's quit request: the next
// poll reports it, and the frame loop ends the editor its own way.
TEST_F(keyboard_queue_test, a_terminate_signal_is_polled_as_a_quit_request)
{
    while (platform_poll_event() != EVENT_NONE) {
    }
    ASSERT_EQ(raise(SIGTERM), 0);
    EXPECT_EQ(platform_poll_event(), EVENT_QUIT);
}
