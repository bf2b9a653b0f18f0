// What the recognizer learns from the writer: the rest at the centre that
// ends a stroke, and how quick the writer's deliberate turns are, which
// tells a corner the thumb only slid into. Both come from the writer's last
// REST_WINDOW strokes, one sample a stroke; a desktop's corner keys learn a
// rest of their own the same way. The state file keeps them for the next
// start on its lines 'rest', 'corners' and 'keys'. What is learnt stays
// within what a writer can do, and follows the writer back when it has
// gone wrong.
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

// Where a hand's rest starts, how far it may learn, and how far it keeps
// above the strokes' own rests. `below_pauses`: a rest inside a stroke as
// long as the shortest pause between two is two strokes run together,
// and teaches nothing: keys wait long for a stroke on its way, and a rest
// lifted to such a pause would run every letter after it together.
struct rest_bounds {
    uint32_t start_ms, min_ms, max_ms, margin_ms;
    bool below_pauses;
};
static const rest_bounds STICK_BOUNDS = {STROKE_REST_MS, STROKE_REST_MIN_MS, STROKE_REST_MAX_MS, REST_MARGIN_MS,
                                         false};
static const rest_bounds KEY_BOUNDS = {KEY_REST_MS, KEY_REST_MS, KEY_REST_MAX_MS, KEY_MARGIN_MS, true};

// Keys have a rest of their own, and teach the stick's nothing.
static rest_ring &hand_ring()
{
    return stick_is_keys() ? editor_state.learnt.key_rest : editor_state.learnt.stick_rest;
}

static const rest_bounds &hand_bounds()
{
    return stick_is_keys() ? KEY_BOUNDS : STICK_BOUNDS;
}

// The rest sits between the longest rest at the centre inside the writer's
// strokes and the shortest between them. When the two overlap, a cut stroke
// is lost for good while two joined ones can still be split again, so the
// rest keeps above the strokes' own rests.
static uint32_t rest_from_samples(const rest_ring &ring, const rest_bounds &bounds)
{
    if (ring.count == 0)
        return bounds.start_ms;
    uint32_t crossing = 0, pause = bounds.max_ms * 2;
    for (int i = 0; i < ring.count; i++)
        if (ring.samples[i].pause > 0 && ring.samples[i].pause < pause)
            pause = ring.samples[i].pause;
    for (int i = 0; i < ring.count; i++)
        if (ring.samples[i].crossing > crossing && (!bounds.below_pauses || ring.samples[i].crossing < pause))
            crossing = ring.samples[i].crossing;
    // Strokes written with no rest between them tell nothing of the pauses.
    uint32_t rest = pause > bounds.max_ms * 2 - 1 ? bounds.start_ms : (crossing + pause) / 2;
    if (rest < crossing + bounds.margin_ms)
        rest = crossing + bounds.margin_ms;
    if (rest < bounds.min_ms)
        rest = bounds.min_ms;
    if (rest > bounds.max_ms)
        rest = bounds.max_ms;
    return rest;
}

// A stroke that matches nothing yet is still on its way: a writer who slows
// down keeps the start's rest for it, and one who looks for the next key
// has the keys' longest while some entry goes on from the keys so far. Keys
// that begin no entry wait no longer than the learnt rest, or a stroke
// gone wrong would take in every letter after it while the pauses between
// them are shorter than that longest rest.
uint32_t stroke_rest(bool matches, bool goes_on)
{
    const rest_bounds &bounds = hand_bounds();
    uint32_t learnt = hand_ring().rest_ms ? hand_ring().rest_ms : bounds.start_ms;
    if (!matches && goes_on && stick_is_keys())
        return bounds.max_ms;
    if (!matches && learnt < bounds.start_ms)
        return bounds.start_ms;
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
        if (editor_state.recognizer.visits[i].centre_after_ms > longest)
            longest = editor_state.recognizer.visits[i].centre_after_ms;
    return longest;
}

// The shortest hold of a corner the stroke left for another (its last may
// have been let go early), and the shortest time away from a corner out to
// the next and back, among the first `length` corners; 0: none.
static void shortest_turns(size_t length, uint32_t &hold, uint32_t &away)
{
    const corner_visit *visits = editor_state.recognizer.visits;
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

// A rest the start's would not have cut, after a stroke that the next one
// would have gone on as an entry, may have been a rest inside one stroke as
// well as a pause between two. Once is chance: a writer with short pauses
// meets it now and then. The same entry cut so again within a few strokes
// is a writer who meant it, and whose rest, learnt from such pauses, would
// otherwise cut it every time: the rest is then kept as the last stroke's
// rest inside, which lifts the rest above it, and learnt as no pause.
static bool cut_again(uint32_t pause, const char *joined)
{
    rest_ring &ring = hand_ring();
    if (editor_state.learnt.cut_strokes_ago < CUT_AGAIN_STROKES)
        editor_state.learnt.cut_strokes_ago++;
    if (joined[0] == '\0' || pause == 0 || pause >= hand_bounds().start_ms || ring.count == 0)
        return false;
    bool again = editor_state.learnt.cut_strokes_ago < CUT_AGAIN_STROKES && strcmp(joined, editor_state.learnt.cut_joined) == 0;
    snprintf(editor_state.learnt.cut_joined, sizeof editor_state.learnt.cut_joined, "%s", joined);
    editor_state.learnt.cut_strokes_ago = 0;
    return again;
}

void learn_stroke(size_t length, uint32_t pause, const char *joined)
{
    rest_ring &ring = hand_ring();
    if (cut_again(pause, joined)) {
        rest_sample &before = ring.samples[(ring.next + REST_WINDOW - 1) % REST_WINDOW];
        if (pause > before.crossing)
            before.crossing = as_sample(pause);
        pause = 0;
    }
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
    ring.rest_ms = rest_from_samples(ring, hand_bounds());
}

uint32_t quick_turn(bool hold)
{
    const rest_ring &ring = editor_state.learnt.stick_rest;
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
    if (count < BRIEF_SAMPLES)
        return 0;
    uint32_t quick = sorted[count * BRIEF_RANK_PERCENT / 100];
    return quick > (hold ? QUICK_HOLD_MAX_MS : QUICK_AWAY_MAX_MS) ? 0 : quick;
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
//   keys 300 1400 ...         the rest inside and before strokes on keys
// in ms, the oldest stroke first.
bool read_learnt_line(const char *key, const char *value, learnt_lines &lines)
{
    uint16_t pairs[REST_WINDOW][2];
    bool keys = strcmp(key, "keys") == 0;
    if (strcmp(key, "rest") == 0 || keys) {
        int32_t count = read_pairs(value, pairs);
        rest_sample *samples = keys ? lines.keys : lines.rest;
        for (int32_t i = 0; i < count; i++) {
            samples[i].crossing = pairs[i][0];
            samples[i].pause = pairs[i][1];
        }
        if (count >= 0)
            (keys ? lines.key_count : lines.rest_count) = count;
        return true;
    }
    if (strcmp(key, "corners") == 0) {
        int32_t count = read_pairs(value, lines.corners);
        lines.corner_count = count > 0 ? count : 0;
        return true;
    }
    return false;
}

// Whether the recognizer could have learnt these from a writer: every rest
// inside a stroke shorter than the longest rest that would have ended it,
// and no time away from a corner shorter than the hold of the corner
// between. A file that says otherwise was not written by a writer's
// strokes, and teaches nothing.
static bool could_be_learnt(const rest_sample *samples, int32_t count, uint32_t longest_rest)
{
    for (int32_t i = 0; i < count; i++) {
        const rest_sample &sample = samples[i];
        if (sample.crossing >= longest_rest || (sample.away != 0 && sample.away < sample.hold) ||
            (sample.hold == 0 && sample.away != 0))
            return false;
    }
    return true;
}

static void take_samples(rest_ring &ring, const rest_bounds &bounds, const rest_sample *samples, int32_t count)
{
    if (count <= 0 || count > REST_WINDOW || !could_be_learnt(samples, count, bounds.max_ms))
        return;
    memcpy(ring.samples, samples, static_cast<size_t>(count) * sizeof(rest_sample));
    ring.count = count;
    ring.next = count % REST_WINDOW;
    ring.rest_ms = rest_from_samples(ring, bounds);
}

// Corners that are not of the same strokes tell nothing of them.
void take_learnt_lines(learnt_lines &lines)
{
    if (lines.corner_count == lines.rest_count)
        for (int32_t i = 0; i < lines.rest_count; i++) {
            lines.rest[i].hold = lines.corners[i][0];
            lines.rest[i].away = lines.corners[i][1];
        }
    take_samples(editor_state.learnt.stick_rest, STICK_BOUNDS, lines.rest, lines.rest_count);
    take_samples(editor_state.learnt.key_rest, KEY_BOUNDS, lines.keys, lines.key_count);
}

// Appends to the file's text; the text is cut short rather than overrun.
static void add_text(char *text, int size, int &used, const char *piece)
{
    int n = snprintf(text + used, static_cast<size_t>(size - used), "%s", piece);
    if (n > 0)
        used = used + n < size ? used + n : size - 1;
}

// A line of pairs, one a stroke, the oldest first: the rest inside and the
// pause before (`turns` false) or the shortest hold and time away.
static void add_pairs(char *text, int size, int &used, const char *key, const rest_ring &ring, bool turns)
{
    if (ring.count <= 0)
        return;
    const int32_t oldest = ring.count < REST_WINDOW ? 0 : ring.next;
    add_text(text, size, used, key);
    for (int32_t i = 0; i < ring.count; i++) {
        const rest_sample &sample = ring.samples[(oldest + i) % REST_WINDOW];
        char pair[16];
        snprintf(pair, sizeof pair, " %u %u", static_cast<unsigned>(turns ? sample.hold : sample.crossing),
                 static_cast<unsigned>(turns ? sample.away : sample.pause));
        add_text(text, size, used, pair);
    }
    add_text(text, size, used, "\n");
}

void write_learnt_lines(char *text, int size, int &used)
{
    add_pairs(text, size, used, "rest", editor_state.learnt.stick_rest, false);
    add_pairs(text, size, used, "corners", editor_state.learnt.stick_rest, true);
    add_pairs(text, size, used, "keys", editor_state.learnt.key_rest, false);
}
