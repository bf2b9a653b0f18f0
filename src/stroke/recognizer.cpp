// The stroke recognizer: stick positions to corner digits to tokens.
//
// The four diagonals are the corners of the square. A stroke is the string of
// corners visited, each written once per visit; it ends when the stick has
// rested for STROKE_REST_MS, and is then looked up in the table.
//
// The stick is read at every frame and, between frames, by the frame wait;
// all those reads meet in one queue, oldest first, so a corner held for less
// than a frame is still written in its place, and the rest that ends a
// stroke is measured on the reads' clock rather than counted in frames.
#include "app/editor.h"
#include "platform/platform.h"

#include <SDL.h>
#include <cstdio>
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

// The notice of a stroke not understood says so only until the next stroke.
static bool unmatched_notice_up()
{
    return editor_state.notice_frames > 0 && editor_state.notice[0] == '?' && editor_state.notice[1] == ' ';
}

// Several diagonals in one read are taken in this fixed order, each against
// the stroke as the one before it left it.
void record_corner(uint32_t buttons)
{
    struct corner_bit {
        uint32_t bit;
        char digit;
    };
    static const corner_bit corners[] = {
        {STICK_DOWN_LEFT, '1'},
        {STICK_UP_LEFT, '2'},
        {STICK_UP_RIGHT, '3'},
        {STICK_DOWN_RIGHT, '4'},
    };
    for (size_t i = 0; i < sizeof corners / sizeof corners[0]; i++)
        if ((buttons & corners[i].bit) && last_corner() != corners[i].digit) {
            if (editor_state.stroke[0] == '\0' && unmatched_notice_up())
                clear_notice();
            append_to_stroke(corners[i].digit);
        }
}

/* ---------- the table ---------- */

// The suffix of the set the next stroke is looked up in, or 0.
static char pending_suffix()
{
    if (editor_state.punct_shift == 1)
        return '5';
    if (editor_state.extended_shift == 1)
        return '6';
    return 0;
}

// Whether what follows an entry's corners is the suffix of that set and
// nothing more (suffix 0: the base set, nothing at all).
static bool ends_in_set(const char *after_corners, char suffix)
{
    return after_corners[0] == suffix && (suffix == 0 || after_corners[1] == '\0');
}

// The first entry with exactly these corners in this set.
static const char_entry *entry_for(const char *corners, char suffix)
{
    size_t length = strlen(corners);
    for (int32_t i = 0; i < editor_state.char_table_count; i++) {
        const char *sequence = editor_state.char_table[i].corner_sequence;
        if (strncmp(sequence, corners, length) == 0 && ends_in_set(sequence + length, suffix))
            return &editor_state.char_table[i];
    }
    return NULL;
}

static bool is_small_letter(const char *text)
{
    return text[0] >= 'a' && text[0] <= 'z' && text[1] == '\0';
}

// What these corners give in this set: the entry's text, or, in the extended
// set, the capital of a letter the base set gives, so every form of every
// letter has its capital without the table listing each twice. Null: nothing.
static const char *output_for(const char *corners, char suffix, char (&capital)[2])
{
    if (const char_entry *entry = entry_for(corners, suffix))
        return entry->output_text;
    const char_entry *base = suffix == '6' ? entry_for(corners, 0) : NULL;
    if (base && is_small_letter(base->output_text)) {
        capital[0] = static_cast<char>(base->output_text[0] - 'a' + 'A');
        capital[1] = '\0';
        return capital;
    }
    return NULL;
}

// Whether some entry of this set, or a capital, goes on from these corners.
static bool begins_an_entry(const char *corners, char suffix)
{
    size_t length = strlen(corners);
    for (int32_t i = 0; i < editor_state.char_table_count; i++) {
        const char_entry &entry = editor_state.char_table[i];
        const char *sequence = entry.corner_sequence;
        if (strncmp(sequence, corners, length) != 0)
            continue;
        size_t rest = strspn(sequence + length, "1234");
        if (rest == 0)
            continue;
        const char *after = sequence + length + rest;
        bool capital = suffix == '6' && ends_in_set(after, 0) && is_small_letter(entry.output_text);
        if (ends_in_set(after, suffix) || capital)
            return true;
    }
    return false;
}

/* ---------- the end of a stroke ---------- */

// A shift applies to this one stroke, whether or not it then matches; a
// stroke that matches nothing says so, with its corners. A token is stamped
// with the read that ended its stroke, which may lie a frame before the
// frame that hands it on.
static void end_stroke(token &result, uint32_t at_ms)
{
    char suffix = pending_suffix();
    editor_state.punct_shift = 0;
    editor_state.extended_shift = 0;
    char capital[2];
    const char *output = strlen(editor_state.stroke) < static_cast<size_t>(STROKE_SIZE - 1)
                             ? output_for(editor_state.stroke, suffix, capital)
                             : NULL;
    if (output) {
        size_t length = strnlen(output, TOKEN_SIZE - 1);
        memcpy(result.text, output, length);
        result.text[length] = '\0';
        editor_state.token_ms = at_ms;
    } else {
        // Corners past the notice's width end in a '~', so the cut shows.
        char notice[NOTICE_CHARS + 1];
        const int room = NOTICE_CHARS - 2;
        if (strlen(editor_state.stroke) > static_cast<size_t>(room))
            snprintf(notice, sizeof notice, "? %.*s~", room - 1, editor_state.stroke);
        else
            snprintf(notice, sizeof notice, "? %s", editor_state.stroke);
        show_notice(notice, COLOUR_RED);
    }
    editor_state.stroke[0] = '\0';
}

/* ---------- the reads of the stick ---------- */

// A queue that is full (the recognizer has not looked for many frames) keeps
// what it has: those reads are the older ones, and they came first.
void queue_stick_sample(uint32_t word, uint32_t at_ms)
{
    if (editor_state.stick_queue_count >= STICK_QUEUE_SIZE)
        return;
    stick_sample &sample = editor_state.stick_queue[editor_state.stick_queue_count++];
    sample.word = word;
    sample.at_ms = at_ms;
}

// Takes the queued reads in order until one ends a stroke: a resting read
// that comes STROKE_REST_MS after the last moving one. A moving read never
// ends a stroke, since the resting reads before it would have done so, but
// the reads behind a token stay queued for the next frame: one token per
// frame, and a corner after the rest begins the next stroke.
static void take_queued_reads(token &result)
{
    int taken = 0;
    while (taken < editor_state.stick_queue_count) {
        const stick_sample &read = editor_state.stick_queue[taken++];
        if (editor_state.stick_to_centre) {
            editor_state.stick_to_centre = (read.word & STICK_MASK) != 0;
            continue;
        }
        if (read.word & STICK_MASK) {
            editor_state.stick_moved_ms = read.at_ms;
            record_corner(read.word);
        } else if (editor_state.stroke[0] != '\0' &&
                   read.at_ms - editor_state.stick_moved_ms >= STROKE_REST_MS) {
            end_stroke(result, read.at_ms);
            break;
        }
    }
    editor_state.stick_queue_count -= taken;
    memmove(editor_state.stick_queue, editor_state.stick_queue + taken,
            static_cast<size_t>(editor_state.stick_queue_count) * sizeof(stick_sample));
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
    if (editor_state.gpio_fd < 0)
        queue_stick_presses();
    queue_stick_sample(buttons, platform_clock_ms());
    take_queued_reads(result);
    return result;
}

/* ---------- a stroke cut short by a command ---------- */

// A writer who presses a button right after drawing a letter means the
// letter first: its preview already shows it, and the rest that would end
// it is still to come. So a command pressed then ends the stroke at once,
// as the rest would, before it acts. While the stick is still off the
// centre the stroke is still being drawn, and stays open.
void end_stroke_before_command(uint32_t buttons)
{
    if (editor_state.cursor_mode != 0 || (buttons & STICK_MASK))
        return;
    token result;
    strcpy(result.text, NO_TOKEN);
    // The reads since the last frame came before the press.
    if (editor_state.gpio_fd < 0)
        queue_stick_presses();
    take_queued_reads(result);
    if (strcmp(result.text, NO_TOKEN) == 0 && editor_state.stroke[0] != '\0')
        end_stroke(result, platform_clock_ms());
    dispatch_token(result.text);
}

// A stroke left open when the mode flips or another document opens would
// otherwise be typed later, at another place or into another document. The
// stick still held from it begins nothing either, until it has come back to
// the centre.
void drop_open_stroke()
{
    editor_state.stroke[0] = '\0';
    editor_state.stick_queue_count = 0;
    editor_state.stick_to_centre = 1;
}

/* ---------- live recognition ---------- */

void stroke_preview(char *text, int size, uint32_t &colour)
{
    text[0] = '\0';
    colour = COLOUR_BLACK;
    if (editor_state.stroke[0] == '\0' || size < 1)
        return;
    char suffix = pending_suffix();
    char capital[2];
    const char *output = output_for(editor_state.stroke, suffix, capital);
    if (output && output[0] == '#' && output[1] != '\0')
        snprintf(text, static_cast<size_t>(size), "%s", command_name(output));
    else if (output && strcmp(output, NO_TOKEN) == 0)
        snprintf(text, static_cast<size_t>(size), "nothing");
    else if (output)
        snprintf(text, static_cast<size_t>(size), "\"%s\"", output);
    else if (begins_an_entry(editor_state.stroke, suffix))
        snprintf(text, static_cast<size_t>(size), "...");
    else {
        snprintf(text, static_cast<size_t>(size), "no match");
        colour = COLOUR_RED;
    }
}
