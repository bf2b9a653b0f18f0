// Any sequence of button words, read by whole frames: the stick's eight
// directions in any combination and the mode button, on a small document,
// with the shipped character table and a few entries of odd kinds. The
// words go in where the keyboard's are read, so the recognizer and the
// dispatch are driven as the user drives them, however they work inside.
// After every frame the grid must be laid out as its content says, and the
// content may only have changed as one entry of the table says: by one of
// the texts typed at the cursor, one backspace, one line break, or not at
// all, the cursor then standing still or having made one move. In cursor
// mode the content does not change and the cursor may be anywhere in it; the
// frame that switches into it may first end the open stroke.
//
// One byte is one word: '1' to '4' hold that corner's diagonal, '.' holds
// nothing, 'm' the mode button; any other byte is itself the stick's bits.
// The first byte picks the document the input starts on.
#include "fuzz_support.h"
#include "line_model.h"

#include "app/editor.h"
#include "platform_double.h"

#include <SDL.h>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

namespace {

// Entries the shipped table has no kind of: a text longer than a row, texts
// that look like NO_TOKEN or a command and are none, a shift from within
// its own set. Their strokes go back and forth, which no letter does, and
// are short enough for the fuzzer to find.
constexpr const char *ODD_ENTRIES =
    "a token that runs past the end of any row it starts in=1212\n"
    "-10=1313\n"
    "-1=2424\n"
    "#Backspace=3131\n"
    "#punctuation=12125\n"
    "#extended=13136\n";

// Empty, short lines, a line of 39 characters (any insertion pushes its
// '\n' into a row of its own) and one of 40 (its '\n' already is there).
constexpr const char *STARTING_DOCUMENTS[] = {
    "",
    "ab\ncd\n",
    "its line break stands in column 39 here\nxyz",
    "a line that fills its row up to the end,\n\nlast",
};

// Frames of rest after the input, so that a stroke it leaves open ends.
constexpr int CLOSING_FRAMES = 8;

SDL_Surface *screen;
// The table, loaded once: reset_editor_state forgets the pointer, not the entries.
char_entry table_entries[MAX_CHAR_ENTRIES];
int32_t table_count;
std::set<std::string> typed_texts;   // what an entry can type
std::set<int> accents;               // what the table's accent commands put on
bool can_backspace, can_break_lines;

uint32_t word_of(uint8_t byte)
{
    switch (byte) {
    case '1': return STICK_DOWN_LEFT;
    case '2': return STICK_UP_LEFT;
    case '3': return STICK_UP_RIGHT;
    case '4': return STICK_DOWN_RIGHT;
    case '.': return 0;
    case 'm': return BTN_MODE;
    default: return byte;
    }
}

void learn_table()
{
    for (int32_t i = 0; i < editor_state.char_table_count; i++) {
        const std::string text = editor_state.char_table[i].output_text;
        if (text == "#backspace")
            can_backspace = true;
        else if (text == "#linebreak")
            can_break_lines = true;
        else if (accent_of_command(text.c_str()) >= 0)
            accents.insert(accent_of_command(text.c_str()));
        else if (text != NO_TOKEN && (text[0] != '#' || text.size() == 1))
            typed_texts.insert(text);
        // After the extended shift a small letter's form types its capital.
        if (text.size() == 1 && is_small_letter(text[0]))
            typed_texts.insert(std::string(1, upper_case(text[0])));
    }
}

struct document {
    std::string content;
    int32_t index;   // of the cursor in the content
};

document seen()
{
    return {grid_content(), content_index(editor_state.cursor)};
}

// One move of the cursor, or none, over the same content.
bool moved_once(const document &before, int32_t index)
{
    if (index == before.index)
        return true;
    const line_model at_start = line_model::of(before.content, before.index);
    for (int direction : {MOVE_DOWN, MOVE_LEFT, MOVE_UP, MOVE_RIGHT}) {
        line_model m = at_start;
        m.move(direction);
        if (m.content_index() == index)
            return true;
    }
    return false;
}

// What changed between `before` and `after`, if one entry explains it.
const char *unexplained(const document &before, const document &after, bool began_in_cursor_mode)
{
    const std::string &was = before.content, &is = after.content;
    const auto k = static_cast<size_t>(before.index);
    if (is == was) {
        if (editor_state.cursor_mode == 1 || moved_once(before, after.index))
            return nullptr;
        return "the cursor moved by more than one move";
    }
    if (editor_state.cursor_mode == 1 && began_in_cursor_mode)
        return "the content changed in cursor mode";
    if (is.size() + 1 == was.size()) {
        if (can_backspace && k > 0 && after.index + 1 == before.index &&
            is.compare(0, k - 1, was, 0, k - 1) == 0 && is.compare(k - 1, is.npos, was, k) == 0)
            return nullptr;
        return "one character went, but not as a backspace at the cursor";
    }
    if (is.size() > was.size()) {
        const size_t n = is.size() - was.size();
        if (is.compare(0, k, was, 0, k) != 0 || is.compare(k + n, is.npos, was, k) != 0)
            return "text came in, but not at the cursor";
        const std::string text = is.substr(k, n);
        if (after.index != before.index + static_cast<int32_t>(n))
            return "text came in, but the cursor did not move past it";
        if (text == "\n" ? can_break_lines : typed_texts.count(text) > 0)
            return nullptr;
        return "text came in that no entry types";
    }
    // An accent command puts its accent on the character before the cursor.
    if (is.size() == was.size() && after.index == before.index && k > 0 &&
        is.compare(0, k - 1, was, 0, k - 1) == 0 && is.compare(k, is.npos, was, k) == 0)
        for (int accent : accents)
            if (with_accent(was[k - 1], accent) == is[k - 1])
                return nullptr;
    return "the content changed as no entry changes it";
}

// The whole layout of a small document: each of its lines in its rows, and
// zeros behind it as far as the text reached before.
void require_document(const char *step, const document &now, int32_t end_before)
{
    const line_model m = line_model::of(now.content, now.index);
    require_laid_out(step, m, std::max(m.text_end(), end_before) + ROW_WIDTH);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    enter_fuzz_folder("stroke");
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    reset_editor_state();
    SDL_Init(SDL_INIT_VIDEO);
    screen = SDL_SetVideoMode(320, 240, 16, 0);
    if (!screen)
        fuzz_fault("no screen: %s", SDL_GetError());
    const std::string shipped = read_bytes(QUILLET_DATA_DIR "/edgechar.cfg");
    if (shipped.empty())
        fuzz_fault("cannot read " QUILLET_DATA_DIR "/edgechar.cfg");
    const std::string table = shipped + (shipped.back() == '\n' ? "" : "\n") + ODD_ENTRIES;
    write_bytes(CHAR_TABLE_FILE, reinterpret_cast<const uint8_t *>(table.data()), table.size());
    load_char_table();
    memcpy(table_entries, editor_state.char_table, sizeof table_entries);
    table_count = editor_state.char_table_count;
    learn_table();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    reset_editor_state();
    sdl_screen = screen;
    editor_state.gpio_fd = -1;
    memcpy(editor_state.doc_name, "fuzz.txt", sizeof "fuzz.txt");
    memcpy(editor_state.char_table, table_entries, sizeof table_entries);
    editor_state.char_table_read = 1;
    editor_state.char_table_count = table_count;
    reset_platform_double();
    size_t next = 0;
    platform_double.word_source = [&](uint32_t &word) {
        word = next < size ? word_of(data[next++]) : 0;
        return true;
    };
    // The stick's reads between frames come from the same stream.
    platform_double.sample_source = platform_double.word_source;

    const char *start = size > 0 ? STARTING_DOCUMENTS[data[next++] % 4] : "";
    lay_out(start, false);
    editor_state.cursor_mode = 0;
    document before = seen();
    uint32_t buttons = 0;
    // Every frame reads at least one word; the bound on frames only guards
    // against one that would not.
    int closing = 0;
    for (size_t frame = 0; closing < CLOSING_FRAMES && frame < size + CLOSING_FRAMES; frame++) {
        const int32_t end_before = text_length();
        const bool began_in_cursor_mode = editor_state.cursor_mode == 1;
        run_frame(buttons);
        const document now = seen();
        require_document("a frame", now, end_before);
        if (const char *fault = unexplained(before, now, began_in_cursor_mode))
            fuzz_fault("frame %zu (word 0x%x): %s; the content went from %zu to %zu bytes, the "
                       "cursor from %d to %d",
                       frame, buttons, fault, before.content.size(), now.content.size(),
                       before.index, now.index);
        before = now;
        closing += next >= size;
    }
    require_grid_layout("the input's last frame");
    return 0;
}
