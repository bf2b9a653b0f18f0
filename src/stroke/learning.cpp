// What the recognizer learns from the writer: the rest at the centre that
// ends a stroke, and how quick the writer's deliberate turns are, which
// tells a corner the thumb only slid into. Both come from the writer's last
// REST_WINDOW strokes, one sample a stroke, and the state file keeps them
// for the next start on its lines 'rest' and 'corners'.
#include "stroke/learning.h"
#include "platform/platform.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

/* ---------- the writer's rest ---------- */

bool stick_is_keys()
{
    return editor_state.gpio_fd < 0 && platform_stick_is_keys();
}

// The rest sits between the longest rest at the centre inside the writer's
// strokes and the shortest between them. When the two overlap, a cut stroke
// is lost for good while two joined ones can still be split again, so the
// rest keeps above the strokes' own rests.
static uint32_t rest_from_samples(const rest_ring &ring)
{
    if (ring.count == 0)
        return STROKE_REST_MS;
    uint32_t crossing = 0, pause = STROKE_REST_MAX_MS * 2;
    for (int i = 0; i < ring.count; i++) {
        const rest_sample &sample = ring.samples[i];
        if (sample.crossing > crossing)
            crossing = sample.crossing;
        if (sample.pause > 0 && sample.pause < pause)
            pause = sample.pause;
    }
    // Strokes written with no rest between them tell nothing of the pauses.
    uint32_t rest = pause > STROKE_REST_MAX_MS * 2 - 1 ? STROKE_REST_MS : (crossing + pause) / 2;
    if (rest < crossing + REST_MARGIN_MS)
        rest = crossing + REST_MARGIN_MS;
    if (rest < STROKE_REST_MIN_MS)
        rest = STROKE_REST_MIN_MS;
    if (rest > STROKE_REST_MAX_MS)
        rest = STROKE_REST_MAX_MS;
    return rest;
}

// A stroke that matches nothing yet is still on its way, and a writer who
// slows down keeps the longer rest for it.
uint32_t stroke_rest(bool matches)
{
    if (stick_is_keys())
        return KEY_REST_MS;
    uint32_t learnt = editor_state.stick_rest.rest_ms ? editor_state.stick_rest.rest_ms : STROKE_REST_MS;
    if (learnt < STROKE_REST_MS && !matches)
        return STROKE_REST_MS;
    return learnt;
}

/* ---------- what a stroke teaches ---------- */

static uint16_t as_sample(uint32_t ms)
{
    return static_cast<uint16_t>(ms < 60000 ? ms : 60000);
}

// The longest rest at the centre between two of the first `length` corners.
static uint32_t longest_crossing(size_t length)
{
    uint32_t longest = 0;
    for (size_t i = 0; i + 1 < length; i++)
        if (editor_state.visits[i].centre_after_ms > longest)
            longest = editor_state.visits[i].centre_after_ms;
    return longest;
}

// The shortest hold of a corner the stroke left for another (its last may
// have been let go early), and the shortest time away from a corner out to
// the next and back, among the first `length` corners; 0: none.
static void shortest_turns(size_t length, uint32_t &hold, uint32_t &away)
{
    const corner_visit *visits = editor_state.visits;
    hold = 0;
    away = 0;
    for (size_t i = 0; i + 1 < length; i++) {
        uint32_t held = visits[i].went_ms - visits[i].came_ms;
        if (hold == 0 || held < hold)
            hold = held ? held : 1;
        if (i == 0)
            continue;
        uint32_t gone = visits[i + 1].came_ms - visits[i - 1].went_ms;
        if (away == 0 || gone < away)
            away = gone ? gone : 1;
    }
}

// Keys have a rest of their own, and teach the stick's nothing.
void learn_stroke(size_t length, uint32_t pause)
{
    if (stick_is_keys())
        return;
    rest_ring &ring = editor_state.stick_rest;
    rest_sample &sample = ring.samples[ring.next];
    sample.crossing = as_sample(longest_crossing(length));
    sample.pause = as_sample(pause);
    uint32_t hold, away;
    shortest_turns(length, hold, away);
    sample.hold = as_sample(hold);
    sample.away = as_sample(away);
    ring.next = (ring.next + 1) % REST_WINDOW;
    if (ring.count < REST_WINDOW)
        ring.count++;
    ring.rest_ms = rest_from_samples(ring);
}

uint32_t quick_turn(bool hold)
{
    const rest_ring &ring = editor_state.stick_rest;
    uint16_t sorted[REST_WINDOW];
    int count = 0;
    for (int i = 0; i < ring.count; i++) {
        uint16_t value = hold ? ring.samples[i].hold : ring.samples[i].away;
        if (value == 0)
            continue;
        int at = count++;
        for (; at > 0 && sorted[at - 1] > value; at--)
            sorted[at] = sorted[at - 1];
        sorted[at] = value;
    }
    return count < BRIEF_SAMPLES ? 0 : sorted[count * BRIEF_RANK_PERCENT / 100];
}

/* ---------- the state file's lines ---------- */

// Pairs of numbers of milliseconds, as many as fit the window: how many, or
// -1 for a line with anything else in it, which teaches nothing.
static int32_t read_pairs(const char *value, uint16_t (&pairs)[REST_WINDOW][2])
{
    int32_t count = 0;
    const char *at = value;
    for (;;) {
        char *end = NULL;
        long first = strtol(at, &end, 10);
        if (end == at)
            break;
        at = end;
        long second = strtol(at, &end, 10);
        if (end == at || first < 0 || second < 0 || first > 60000 || second > 60000 || count >= REST_WINDOW)
            return -1;
        at = end;
        pairs[count][0] = static_cast<uint16_t>(first);
        pairs[count][1] = static_cast<uint16_t>(second);
        count++;
    }
    while (*at == ' ')
        at++;
    return *at == '\0' ? count : -1;
}

//   rest 40 230 38 210 ...    the rest inside each stroke and the pause before it
//   corners 52 140 0 0 ...    each one's shortest hold of a corner and time away
// in ms, the oldest stroke first.
bool read_learnt_line(const char *key, const char *value, learnt_lines &lines)
{
    if (strcmp(key, "rest") == 0) {
        uint16_t pairs[REST_WINDOW][2];
        int32_t count = read_pairs(value, pairs);
        for (int32_t i = 0; i < count; i++) {
            lines.rest[i].crossing = pairs[i][0];
            lines.rest[i].pause = pairs[i][1];
        }
        if (count >= 0)
            lines.rest_count = count;
        return true;
    }
    if (strcmp(key, "corners") == 0) {
        int32_t count = read_pairs(value, lines.corners);
        lines.corner_count = count > 0 ? count : 0;
        return true;
    }
    return false;
}

// Corners that are not of the same strokes tell nothing of them.
void take_learnt_lines(learnt_lines &lines)
{
    if (lines.corner_count == lines.rest_count)
        for (int32_t i = 0; i < lines.rest_count; i++) {
            lines.rest[i].hold = lines.corners[i][0];
            lines.rest[i].away = lines.corners[i][1];
        }
    if (lines.rest_count <= 0 || lines.rest_count > REST_WINDOW)
        return;
    rest_ring &ring = editor_state.stick_rest;
    memcpy(ring.samples, lines.rest, static_cast<size_t>(lines.rest_count) * sizeof(rest_sample));
    ring.count = lines.rest_count;
    ring.next = lines.rest_count % REST_WINDOW;
    ring.rest_ms = rest_from_samples(ring);
}

// Appends to the file's text; the text is cut short rather than overrun.
static void add_text(char *text, int size, int &used, const char *piece)
{
    int n = snprintf(text + used, static_cast<size_t>(size - used), "%s", piece);
    if (n > 0)
        used = used + n < size ? used + n : size - 1;
}

void write_learnt_lines(char *text, int size, int &used)
{
    const rest_ring &ring = editor_state.stick_rest;
    if (ring.count <= 0)
        return;
    const int32_t oldest = ring.count < REST_WINDOW ? 0 : ring.next;
    for (int line = 0; line < 2; line++) {
        add_text(text, size, used, line == 0 ? "rest" : "corners");
        for (int32_t i = 0; i < ring.count; i++) {
            const rest_sample &sample = ring.samples[(oldest + i) % REST_WINDOW];
            char pair[16];
            snprintf(pair, sizeof pair, " %u %u", static_cast<unsigned>(line == 0 ? sample.crossing : sample.hold),
                     static_cast<unsigned>(line == 0 ? sample.pause : sample.away));
            add_text(text, size, used, pair);
        }
        add_text(text, size, used, "\n");
    }
}
