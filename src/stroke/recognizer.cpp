// The stroke recognizer: stick positions to corner digits to tokens.
//
// The four diagonals are the corners of the square. A stroke is the string of
// corners visited, each written once per visit. A stroke that no longer entry
// of the table goes on from ends as soon as the stick is back at the centre;
// any other ends when the stick has rested there for the writer's rest,
// learnt from the writer's own strokes (stroke/learning.cpp). It is then
// looked up in the table, and a stroke that matches nothing is read again as
// a thumb slip would have made it before it is refused.
//
// The stick is read at every frame and, between frames, by the frame wait;
// all those reads meet in one queue, oldest first, so a corner held for less
// than a frame is still written in its place, and the rest that ends a
// stroke is measured on the reads' clock rather than counted in frames.
#include "app/editor.h"
#include "platform/platform.h"
#include "stroke/learning.h"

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
    return editor_state.notice.frames > 0 && editor_state.notice.text[0] == '?' && editor_state.notice.text[1] == ' ';
}

// Several diagonals in one read are taken in this fixed order, each against
// the stroke as the one before it left it. Each corner keeps when it came
// and when it was last held, for reading a slip again.
static void record_corner_at(uint32_t buttons, uint32_t at_ms)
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
    for (size_t i = 0; i < sizeof corners / sizeof corners[0]; i++) {
        if (!(buttons & corners[i].bit))
            continue;
        size_t length = strlen(editor_state.stroke);
        if (last_corner() == corners[i].digit) {
            editor_state.recognizer.visits[length - 1].went_ms = at_ms;
            continue;
        }
        if (length == 0 && unmatched_notice_up())
            clear_notice();
        append_to_stroke(corners[i].digit);
        if (strlen(editor_state.stroke) == length)
            continue;
        corner_visit &visit = editor_state.recognizer.visits[length];
        visit.came_ms = at_ms;
        visit.went_ms = at_ms;
        visit.centre_after_ms = 0;
    }
}

void record_corner(uint32_t buttons)
{
    record_corner_at(buttons, platform_clock_ms());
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

// A letter of one character that has a capital (ß has none in Latin-9).
static bool types_a_small_letter(const char *text)
{
    return text[0] != '\0' && text[1] == '\0' && is_small_letter(text[0]);
}

// What these corners give in this set: the entry's text, or, in the extended
// set, the capital of a letter the base set gives, so every form of every
// letter has its capital without the table listing each twice. Null: nothing.
static const char *output_for(const char *corners, char suffix, char (&capital)[2])
{
    if (const char_entry *entry = entry_for(corners, suffix))
        return entry->output_text;
    const char_entry *base = suffix == '6' ? entry_for(corners, 0) : NULL;
    if (base && types_a_small_letter(base->output_text)) {
        capital[0] = upper_case(base->output_text[0]);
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
        bool capital = suffix == '6' && ends_in_set(after, 0) && types_a_small_letter(entry.output_text);
        if (ends_in_set(after, suffix) || capital)
            return true;
    }
    return false;
}

// Whether these corners give an entry of this set that no other entry of
// it goes on from: nothing the writer adds could make another.
static bool is_whole(const char *corners, char suffix)
{
    char capital[2];
    return output_for(corners, suffix, capital) != NULL && !begins_an_entry(corners, suffix);
}

// The set the stroke after this token is looked up in.
static char suffix_after(const char *output)
{
    if (strcmp(output, "#punctuation") == 0)
        return '5';
    if (strcmp(output, "#extended") == 0)
        return '6';
    return 0;
}

// How long the stick must rest before this stroke ends.
static uint32_t rest_for_stroke()
{
    char capital[2], suffix = pending_suffix();
    return stroke_rest(output_for(editor_state.stroke, suffix, capital) != NULL,
                       begins_an_entry(editor_state.stroke, suffix));
}

/* ---------- a slip read again ---------- */

static uint32_t held_ms(size_t i)
{
    return editor_state.recognizer.visits[i].went_ms - editor_state.recognizer.visits[i].came_ms;
}

// Whether corner i lies between two visits to one corner with no rest at
// the centre around it, as a slide along an edge and back does.
static bool between_visits(size_t i)
{
    const char *stroke = editor_state.stroke;
    return i > 0 && stroke[i + 1] != '\0' && stroke[i - 1] == stroke[i + 1] &&
           editor_state.recognizer.visits[i - 1].centre_after_ms == 0 && editor_state.recognizer.visits[i].centre_after_ms == 0;
}

static void without_corner(size_t i, char (&reading)[STROKE_SIZE])
{
    memcpy(reading, editor_state.stroke, i);
    strcpy(reading + i, editor_state.stroke + i + 2);
}

// A stroke that matches can still hold a slide: a corner brief for this
// writer, both held and away from the corner it came back to, whose reading
// without it gives another entry. Such a corner is far likelier a thumb
// carried on than a turn this writer made: its deliberate turns are
// seldom so quick, which a writer whose corners are all short keeps
// clear of by their own measure. The briefest such corner is read away.
static bool brief_slide_reading(char suffix, const char *output, char (&slid)[STROKE_SIZE])
{
    size_t length = strlen(editor_state.stroke);
    size_t at = 0;
    uint32_t briefest = 0;
    for (size_t i = 1; i + 1 < length; i++) {
        uint32_t held = held_ms(i);
        if (!between_visits(i) || (at != 0 && held >= briefest))
            continue;
        char reading[STROKE_SIZE], capital[2];
        without_corner(i, reading);
        const char *other = output_for(reading, suffix, capital);
        if (!other || strcmp(other, output) == 0)
            continue;
        at = i;
        briefest = held;
        strcpy(slid, reading);
    }
    if (at == 0)
        return false;
    uint32_t quick_hold = quick_turn(true), quick_away = quick_turn(false);
    uint32_t away = editor_state.recognizer.visits[at + 1].came_ms - editor_state.recognizer.visits[at - 1].went_ms;
    return quick_hold && quick_away && briefest * 100 < BRIEF_HOLD_PERCENT * quick_hold &&
           away * 100 < BRIEF_AWAY_PERCENT * quick_away;
}

// The stroke as it would read without one brief corner that the thumb slid
// into and came back from: each such reading that gives an entry, told
// apart by its corners. Returns how many there are; the first is kept.
static int slip_readings(char suffix, char (&first)[STROKE_SIZE])
{
    const char *stroke = editor_state.stroke;
    size_t length = strlen(stroke);
    int found = 0;
    for (size_t i = 1; i + 1 < length; i++) {
        // A slide along an edge and back, not a rest at the centre between two strokes.
        if (!between_visits(i) || held_ms(i) >= SLIP_MS)
            continue;
        char reading[STROKE_SIZE];
        without_corner(i, reading);
        char capital[2];
        if (!output_for(reading, suffix, capital) || (found > 0 && strcmp(reading, first) == 0))
            continue;
        if (found == 0)
            strcpy(first, reading);
        found++;
    }
    return found;
}

// Where the stroke splits in two at its longest rest at the centre, when
// both halves are entries, each in its own set: the corners of the first
// half, or 0.
static size_t split_reading(char suffix)
{
    size_t length = strlen(editor_state.stroke);
    size_t at = 0;
    uint32_t longest = 0;
    for (size_t i = 0; i + 1 < length; i++)
        if (editor_state.recognizer.visits[i].centre_after_ms > longest) {
            longest = editor_state.recognizer.visits[i].centre_after_ms;
            at = i + 1;
        }
    if (at == 0)
        return 0;
    char first[STROKE_SIZE], capital[2];
    memcpy(first, editor_state.stroke, at);
    first[at] = '\0';
    const char *output = output_for(first, suffix, capital);
    if (!output || !output_for(editor_state.stroke + at, suffix_after(output), capital))
        return 0;
    return at;
}

/* ---------- the end of a stroke ---------- */

static void take_output(token &result, const char *output, uint32_t at_ms)
{
    size_t length = strnlen(output, TOKEN_SIZE - 1);
    memcpy(result.text, output, length);
    result.text[length] = '\0';
    editor_state.recognizer.token_ms = at_ms;
}

// What an ended stroke gives: its text (null: nothing), how many of its
// corners that takes (those behind stay as the next stroke), and whether
// the writer's rest and turns learn from it.
struct stroke_reading {
    const char *output;
    size_t corners;
    bool teaches;
    char capital[2];
};

// A stroke that matches is read without a brief slide. One that matches
// nothing is read again, as if the thumb had not slid into a corner, and as
// two strokes run together by a rest cut short; a reading is taken only
// when exactly one of them gives an entry. Readings that guessed teach
// nothing; the first half of a split is as the writer wrote it.
static stroke_reading read_stroke(char suffix)
{
    stroke_reading reading;
    reading.output = NULL;
    reading.corners = strlen(editor_state.stroke);
    reading.teaches = false;
    if (reading.corners >= static_cast<size_t>(STROKE_SIZE - 1))
        return reading;
    const char *output = output_for(editor_state.stroke, suffix, reading.capital);
    if (output) {
        char slid[STROKE_SIZE];
        if (brief_slide_reading(suffix, output, slid)) {
            reading.output = output_for(slid, suffix, reading.capital);
        } else {
            reading.output = output;
            reading.teaches = true;
        }
        return reading;
    }
    char slip[STROKE_SIZE];
    int slips = slip_readings(suffix, slip);
    size_t split = split_reading(suffix);
    if (slips + (split ? 1 : 0) != 1)
        return reading;
    if (slips)
        reading.output = output_for(slip, suffix, reading.capital);
    else {
        char first[STROKE_SIZE];
        memcpy(first, editor_state.stroke, split);
        first[split] = '\0';
        reading.output = output_for(first, suffix, reading.capital);
        reading.corners = split;
        reading.teaches = true;
    }
    return reading;
}

// The stroke typed before with the open stroke's first `length` corners
// behind it, in `joined`, when that gives an entry of the set it was read
// in; empty when not.
static void joined_with_last(size_t length, char (&joined)[STROKE_SIZE])
{
    size_t before = strlen(editor_state.learnt.ended_corners);
    joined[0] = '\0';
    if (before == 0 || before + length >= static_cast<size_t>(STROKE_SIZE - 1))
        return;
    char capital[2];
    memcpy(joined, editor_state.learnt.ended_corners, before);
    memcpy(joined + before, editor_state.stroke, length);
    joined[before + length] = '\0';
    if (!output_for(joined, static_cast<char>(editor_state.learnt.ended_suffix), capital))
        joined[0] = '\0';
}

// The first `length` corners of the open stroke, typed in this set, when a
// longer entry goes on from them; 0: none to remember.
static void remember_ended(size_t length, char suffix)
{
    char corners[STROKE_SIZE];
    memcpy(corners, editor_state.stroke, length);
    corners[length] = '\0';
    if (length > 0 && begins_an_entry(corners, suffix))
        strcpy(editor_state.learnt.ended_corners, corners);
    else
        editor_state.learnt.ended_corners[0] = '\0';
    editor_state.learnt.ended_suffix = suffix;
}

// The one way a stroke ends. A shift applies to this one stroke; a stroke
// refused says so, with its corners, and leaves the shift for the writer's
// next try. A token is stamped with the read that ended its stroke, which
// may lie a frame before the frame that hands it on. The second half of a
// split stays as a stroke that needs nothing more, for the next frame, in
// the set the first leaves; the rest cut short before it was its pause.
static void end_stroke(token &result, uint32_t at_ms)
{
    char suffix = pending_suffix();
    stroke_reading reading = read_stroke(suffix);
    uint32_t pause = editor_state.recognizer.pause_ms;
    editor_state.recognizer.pause_ms = 0;
    editor_state.recognizer.pause_open = 1;
    editor_state.recognizer.stroke_whole = 0;
    size_t length = strlen(editor_state.stroke);
    if (!reading.output) {
        // Corners past the notice's width end in a '~', so the cut shows.
        char notice[NOTICE_CHARS + 1];
        const int room = NOTICE_CHARS - 2;
        if (length > static_cast<size_t>(room))
            snprintf(notice, sizeof notice, "? %.*s~", room - 1, editor_state.stroke);
        else
            snprintf(notice, sizeof notice, "? %.*s", room, editor_state.stroke);
        show_notice(notice, COLOUR_RED);
        editor_state.stroke[0] = '\0';
        editor_state.learnt.ended_corners[0] = '\0';
        return;
    }
    take_output(result, reading.output, at_ms);
    editor_state.punct_shift = 0;
    editor_state.extended_shift = 0;
    if (reading.teaches) {
        char joined[STROKE_SIZE];
        joined_with_last(reading.corners, joined);
        learn_stroke(reading.corners, pause, joined);
    }
    remember_ended(reading.teaches ? reading.corners : 0, suffix);
    if (reading.corners >= length) {
        editor_state.stroke[0] = '\0';
        return;
    }
    size_t left = length - reading.corners;
    editor_state.recognizer.pause_ms = editor_state.recognizer.visits[reading.corners - 1].centre_after_ms;
    memmove(editor_state.stroke, editor_state.stroke + reading.corners, left + 1);
    memmove(editor_state.recognizer.visits, editor_state.recognizer.visits + reading.corners, left * sizeof(corner_visit));
    editor_state.recognizer.stroke_whole = 1;
}

/* ---------- the reads of the stick ---------- */

// A queue that is full (the recognizer has not looked for many frames) keeps
// what it has: those reads are the older ones, and they came first.
void queue_stick_sample(uint32_t word, uint32_t at_ms)
{
    if (editor_state.recognizer.stick_queue_count >= STICK_QUEUE_SIZE)
        return;
    stick_sample &sample = editor_state.recognizer.stick_queue[editor_state.recognizer.stick_queue_count++];
    sample.word = word;
    sample.at_ms = at_ms;
}

// A moving read after resting ones ends a rest at the centre: inside the
// stroke it is kept after its last corner, before the first it is the
// pause the stroke began after.
static void take_moving_read(const stick_sample &read)
{
    if (editor_state.recognizer.stick_resting) {
        uint32_t rest = read.at_ms - editor_state.recognizer.stick_moved_ms;
        size_t length = strlen(editor_state.stroke);
        if (length == 0) {
            if (editor_state.recognizer.pause_open && rest > editor_state.recognizer.pause_ms)
                editor_state.recognizer.pause_ms = rest;
        } else if (rest > editor_state.recognizer.visits[length - 1].centre_after_ms) {
            editor_state.recognizer.visits[length - 1].centre_after_ms = rest;
        }
    }
    editor_state.recognizer.stick_resting = 0;
    editor_state.recognizer.stick_moved_ms = read.at_ms;
    record_corner_at(read.word, read.at_ms);
    if (editor_state.stroke[0] != '\0')
        editor_state.recognizer.pause_open = 0;
}

// Takes the queued reads in order until one ends a stroke: a resting read
// while the stroke is whole, or one that comes the stroke's rest after the
// last moving read. A moving read never ends a stroke, since the resting
// reads before it would have done so, but the reads behind a token stay
// queued for the next frame: one token per frame, and a corner after the
// rest begins the next stroke.
static void take_queued_reads(token &result)
{
    if (editor_state.recognizer.stroke_whole && editor_state.stroke[0] != '\0') {
        end_stroke(result, platform_clock_ms());
        return;
    }
    int taken = 0;
    int whole = -1;   // not yet looked at since the stroke last changed
    uint32_t rest = 0;
    while (taken < editor_state.recognizer.stick_queue_count) {
        const stick_sample &read = editor_state.recognizer.stick_queue[taken++];
        if (editor_state.recognizer.stick_to_centre) {
            editor_state.recognizer.stick_to_centre = (read.word & STICK_MASK) != 0;
            continue;
        }
        if (read.word & STICK_MASK) {
            take_moving_read(read);
            whole = -1;
            continue;
        }
        editor_state.recognizer.stick_resting = 1;
        if (editor_state.stroke[0] == '\0')
            continue;
        if (whole < 0) {
            whole = is_whole(editor_state.stroke, pending_suffix());
            rest = rest_for_stroke();
        }
        if (whole || read.at_ms - editor_state.recognizer.stick_moved_ms >= rest) {
            end_stroke(result, read.at_ms);
            break;
        }
    }
    editor_state.recognizer.stick_queue_count -= taken;
    memmove(editor_state.recognizer.stick_queue, editor_state.recognizer.stick_queue + taken,
            static_cast<size_t>(editor_state.recognizer.stick_queue_count) * sizeof(stick_sample));
}

token next_token(uint32_t buttons)
{
    token result;
    strcpy(result.text, NO_TOKEN);

    platform_event event;
    while ((event = platform_poll_event()) != EVENT_NONE)
        if (event == EVENT_QUIT)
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
    editor_state.learnt.ended_corners[0] = '\0';
    editor_state.recognizer.stroke_whole = 0;
    editor_state.recognizer.pause_ms = 0;
    editor_state.recognizer.pause_open = 0;
    editor_state.recognizer.stick_queue_count = 0;
    editor_state.recognizer.stick_to_centre = 1;
}

/* ---------- live recognition ---------- */

// A stroke that will end as soon as the stick is back at the centre says so
// in blue: the writer need not wait for the rest.
void stroke_preview(char *text, int size, uint32_t &colour)
{
    text[0] = '\0';
    colour = COLOUR_BLACK;
    if (editor_state.stroke[0] == '\0' || size < 1)
        return;
    char suffix = pending_suffix();
    char capital[2];
    const char *output = output_for(editor_state.stroke, suffix, capital);
    bool goes_on = begins_an_entry(editor_state.stroke, suffix);
    if (output && !goes_on)
        colour = COLOUR_BLUE;
    if (output && output[0] == '#' && output[1] != '\0')
        snprintf(text, static_cast<size_t>(size), "%s", command_name(output));
    else if (output && strcmp(output, NO_TOKEN) == 0)
        snprintf(text, static_cast<size_t>(size), "nothing");
    else if (output)
        snprintf(text, static_cast<size_t>(size), "\"%s\"", output);
    else if (goes_on)
        snprintf(text, static_cast<size_t>(size), "...");
    else {
        snprintf(text, static_cast<size_t>(size), "no match");
        colour = COLOUR_RED;
    }
}
