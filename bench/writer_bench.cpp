// writer_bench: simulated writers type prose through the real editor, and
// the bench prints how much of it came out right.
//
//   writer_bench data/edgechar.cfg characters prose-file...
//
// The prose is UTF-8, read into the grid's Latin-9: a character outside it
// is dropped, one the table cannot write is skipped, and both are counted
// under the table. Each writer turns the prose into strokes of the
// character table (its first form of a character, now and then its second;
// an accented letter without an entry of its own as its letter, then the
// accent's command), and the strokes into
// stick positions in time: corners held, edges brushed along their straight
// direction, the centre crossed on a diagonal, a rest between letters, and
// now and then a last corner let go early, a thumb sliding on into the next
// corner and back, a rest cut short or stretched to a pause to think, all
// with jitter from a fixed seed.
// Key writers press the desktop's corner keys instead: a key held, a gap to
// the next, some keys rolled (the next pressed before the last is let go).
// The editor runs its real frame loop on the platform double: start-up, the
// recognizer, dispatch, the grid and the drawing. The double's clock is
// simulated: a frame's own read at the start of its 50 ms, and, where the
// editor reads the stick during the frame wait, one read at every slice of
// it, at the double's clock. Printed per writer and text: the character
// error rate (edit distance between what was meant and what the document
// holds, over the length meant); over all the texts, the strokes per
// character and the characters per minute.
//
// The bench uses nothing but the double's word source and frame-wait hook
// (and its sample source and key switch where the double has them), so
// scripts/writer-bench builds this very file against an older editor too,
// for a before and after.
#include "app/editor.h"
#include "platform_double.h"
#include "quietly.h"
#include "stick_moves.h"

#include <SDL.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

/* ---------- writers ---------- */

struct range {
    int low, high;   // milliseconds, both included
};

enum class hand { stick, keys };

struct writer {
    const char *name;
    hand with;
    range corner;    // a corner held (a key: held down)
    range edge;      // from corner to corner: along an edge, or through the centre (a key: the gap to the next)
    range between;   // at rest between two strokes
    double early;    // chance that a stroke's last corner is let go early
    double slip;     // chance that a stroke slides on into a neighbouring corner and back (a key: is rolled)
    double short_rest;  // chance that the rest after a stroke is cut short
    range between_end;  // where the rest between strokes ends up by the end of the text; {0, 0}: as it began
    double pause = 0;   // chance that the rest after a stroke is a pause to think, long enough for the editor to rest
};

constexpr range AVERAGE_CORNER = {45, 110}, AVERAGE_EDGE = {30, 80}, AVERAGE_BETWEEN = {240, 380};

const writer WRITERS[] = {
    {"careful", hand::stick, {90, 160}, {70, 130}, {400, 600}, 0.00, 0, 0, {0, 0}},
    {"steady", hand::stick, {40, 100}, {30, 80}, {250, 400}, 0.02, 0, 0, {0, 0}},
    {"brisk", hand::stick, {15, 60}, {15, 60}, {215, 300}, 0.05, 0, 0, {0, 0}},
    {"rapid", hand::stick, {8, 30}, {8, 40}, {200, 240}, 0.05, 0, 0, {0, 0}},
    {"slowing", hand::stick, AVERAGE_CORNER, AVERAGE_EDGE, {390, 410}, 0.02, 0, 0, {210, 230}},
    {"overshooting", hand::stick, AVERAGE_CORNER, AVERAGE_EDGE, AVERAGE_BETWEEN, 0.02, 0.03, 0, {0, 0}},
    {"short rests", hand::stick, AVERAGE_CORNER, AVERAGE_EDGE, AVERAGE_BETWEEN, 0.02, 0, 0.10, {0, 0}},
    {"pausing", hand::stick, AVERAGE_CORNER, AVERAGE_EDGE, AVERAGE_BETWEEN, 0.02, 0, 0, {0, 0}, 0.10},
    {"rapid, pausing", hand::stick, {8, 30}, {8, 40}, {200, 240}, 0.05, 0, 0, {0, 0}, 0.10},
    {"keys", hand::keys, {60, 150}, {100, 400}, {800, 1400}, 0, 0.2, 0, {0, 0}},
    {"keys, quick", hand::keys, {60, 150}, {100, 250}, {650, 900}, 0, 0.3, 0, {0, 0}},
    // A newcomer who looks for each key, and longer between letters.
    {"keys, newcomer", hand::keys, {80, 200}, {500, 1000}, {1500, 2500}, 0, 0, 0, {0, 0}},
};

constexpr double SECOND_FORM = 0.3;   // chance that a writer's form of a character is its second
constexpr range EARLY_LAST_CORNER = {5, 15};   // at times shorter than one read of the stick every 10 ms
constexpr range SLIPPED_CORNER = {20, 60};      // the corner a thumb slid into, before it came back
constexpr range SHORT_REST = {120, 195};
constexpr range PAUSE = {1200, 3000};             // longer than the editor stays awake after the stick moved
constexpr range ROLLED = {10, 50};               // a key pressed this long before the last one is let go

/* ---------- characters ---------- */

// An editor from before the grid held Latin-9 has none of its routines: the
// bench then reads printable ASCII alone and types no accent, as it did.
#if __has_include("document/latin9_table.inc")
// The character at `at`: its Latin-9 byte, or -1 (its code point in `code`)
// for a character outside Latin-9 or a byte that begins no UTF-8 character.
int next_character(const std::string &bytes, size_t &at, uint32_t &code)
{
    // The shortest run of bytes that the grid's own decoding takes is the
    // character.
    for (size_t length = 1; length <= 4 && at + length <= bytes.size(); length++) {
        char latin9 = 0;
        uint32_t outside = 0;
        int32_t got = utf8_to_latin9(bytes.data() + at, static_cast<int32_t>(length), &latin9, outside);
        if (got == -1)
            continue;
        at += length;
        code = got == 1 ? unicode_of(latin9) : outside;
        return got == 1 ? static_cast<unsigned char>(latin9) : -1;
    }
    code = static_cast<unsigned char>(bytes[at++]);
    return -1;
}

// The small letter of a capital; 0 for any other character.
char small_letter_of(char c)
{
    return is_letter(c) && lower_case(c) != c ? lower_case(c) : 0;
}

// The letter under an accented letter and the accent's command; NULL for a
// character without an accent.
const char *accent_command_of(char c, char &letter)
{
    int accent = is_letter(c) ? accent_of(c) : -1;
    if (accent < 0)
        return nullptr;
    letter = with_accent(c, -1);
    return command_of_accent(accent);
}

std::string as_utf8(const std::string &latin9)
{
    std::string out(3 * latin9.size(), '\0');
    out.resize(static_cast<size_t>(latin9_to_utf8(latin9.data(), static_cast<int32_t>(latin9.size()), out.data(),
                                                  static_cast<int32_t>(out.size()))));
    return out;
}
#else
int next_character(const std::string &bytes, size_t &at, uint32_t &code)
{
    code = static_cast<unsigned char>(bytes[at++]);
    return code < 0x80 ? static_cast<int>(code) : -1;
}

char small_letter_of(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : 0;
}

const char *accent_command_of(char, char &)
{
    return nullptr;
}

std::string as_utf8(const std::string &latin9)
{
    return latin9;
}
#endif

/* ---------- the table as a writer knows it ---------- */

// The corners of every entry typing exactly `text` in the set of `suffix`
// (0: the base set), in the table's order.
std::vector<std::string> forms_of(const std::string &text, char suffix)
{
    std::vector<std::string> forms;
    for (int32_t i = 0; i < editor_state.char_table_count; i++) {
        const char_entry &e = editor_state.char_table[i];
        std::string corners = e.corner_sequence;
        bool in_set = suffix ? !corners.empty() && corners.back() == suffix
                             : corners.find_first_not_of("1234") == std::string::npos;
        if (!in_set || text != e.output_text)
            continue;
        if (suffix)
            corners.pop_back();
        forms.push_back(corners);
    }
    return forms;
}

// The strokes that write one character: its own entry, after the shift
// into that entry's set; a capital is the shift, then the writer's form of
// the small letter, the way the alphabet teaches it; an accented letter
// with no entry of its own is its letter, then the accent's command. None:
// the table cannot write it.
struct character_plan {
    std::vector<std::string> strokes;
};

std::vector<character_plan> plan_characters(std::mt19937 &random)
{
    std::vector<character_plan> plans(256);
    std::bernoulli_distribution second(SECOND_FORM);
    auto pick = [&](const std::vector<std::string> &forms, std::mt19937 &r) {
        return forms.size() > 1 && second(r) ? forms[1] : forms[0];
    };
    std::vector<std::string> punctuation = forms_of("#punctuation", 0), extended = forms_of("#extended", 0);
    auto entry_strokes = [&](const std::string &text, std::mt19937 &r) -> std::vector<std::string> {
        if (std::vector<std::string> own = forms_of(text, 0); !own.empty())
            return {pick(own, r)};
        if (std::vector<std::string> marks = forms_of(text, '5'); !marks.empty() && !punctuation.empty())
            return {punctuation[0], pick(marks, r)};
        if (std::vector<std::string> more = forms_of(text, '6'); !more.empty() && !extended.empty())
            return {extended[0], pick(more, r)};
        return {};
    };
    // Printable ASCII draws its forms as it always has, so English prose
    // is typed as before; the rest of Latin-9 from a generator of its own.
    std::mt19937 latin9_random(20261221);
    for (int c = 32; c < 256; c = c == 126 ? 0xA0 : c + 1) {
        std::mt19937 &r = c < 127 ? random : latin9_random;
        std::string text(1, static_cast<char>(c));
        char small = small_letter_of(static_cast<char>(c)), letter = 0;
        std::vector<std::string> small_forms = small ? forms_of(std::string(1, small), 0) : std::vector<std::string>();
        const char *accent = accent_command_of(static_cast<char>(c), letter);
        if (small && !extended.empty() && !small_forms.empty()) {
            plans[c].strokes = {extended[0], pick(small_forms, r)};
        } else if (std::vector<std::string> own = entry_strokes(text, r); !own.empty()) {
            plans[c].strokes = own;
        } else if (accent && !plans[static_cast<unsigned char>(letter)].strokes.empty()) {
            std::vector<std::string> mark = entry_strokes(accent, r);
            if (!mark.empty()) {
                plans[c].strokes = plans[static_cast<unsigned char>(letter)].strokes;
                plans[c].strokes.insert(plans[c].strokes.end(), mark.begin(), mark.end());
            }
        }
    }
    return plans;
}

/* ---------- strokes as stick positions in time ---------- */

struct segment {
    uint32_t until_ms;   // the position holds up to here
    uint32_t word;
};

struct timeline {
    std::vector<segment> segments;
    uint32_t end_ms = 0;

    void hold(uint32_t word, int ms)
    {
        end_ms += static_cast<uint32_t>(ms);
        segments.push_back({end_ms, word});
    }

    uint32_t word_at(uint32_t t) const
    {
        auto at = std::upper_bound(segments.begin(), segments.end(), t,
                                   [](uint32_t v, const segment &s) { return v < s.until_ms; });
        return at == segments.end() ? 0 : at->word;
    }
};

// A corner key down from `down` until `up`.
struct key_press {
    uint32_t down, up, word;
};

struct writing {
    timeline stick;
    std::vector<key_press> keys;   // in the order pressed
    uint32_t end_ms = 0;
    size_t strokes = 0;
};

char neighbour_of(char corner, bool clockwise)
{
    static const char ring[] = "2341";   // top-left, top-right, bottom-right, bottom-left
    const char *at = strchr(ring, corner);
    return ring[((at - ring) + (clockwise ? 1 : 3)) % 4];
}

writing write_prose(const std::string &prose, const writer &w, const std::vector<character_plan> &plans,
                    std::mt19937 &random)
{
    auto ms = [&](range r) { return std::uniform_int_distribution<int>(r.low, r.high)(random); };
    std::bernoulli_distribution early(w.early), slip(w.slip), short_rest(w.short_rest), pause(w.pause), coin(0.5);
    writing out;
    timeline &t = out.stick;
    uint32_t key_time = 500;
    t.hold(0, 500);
    for (size_t index = 0; index < prose.size(); index++) {
        unsigned char c = static_cast<unsigned char>(prose[index]);
        // A writer whose rests change within the text changes them evenly.
        range between = w.between;
        if (w.between_end.high) {
            double progress = prose.size() > 1 ? static_cast<double>(index) / static_cast<double>(prose.size() - 1) : 0;
            between.low = static_cast<int>(w.between.low + progress * (w.between_end.low - w.between.low));
            between.high = static_cast<int>(w.between.high + progress * (w.between_end.high - w.between.high));
        }
        out.strokes += plans[c].strokes.size();
        for (const std::string &stroke : plans[c].strokes) {
            if (w.with == hand::keys) {
                for (size_t k = 0; k < stroke.size(); k++) {
                    uint32_t down = key_time, up = down + static_cast<uint32_t>(ms(w.corner));
                    out.keys.push_back({down, up, corner_bit(stroke[k])});
                    bool rolled = k + 1 < stroke.size() && slip(random);
                    key_time = rolled ? up - static_cast<uint32_t>(ms(ROLLED)) : up + static_cast<uint32_t>(ms(w.edge));
                }
                key_time = out.keys.back().up + static_cast<uint32_t>(ms(between));
                continue;
            }
            int slip_at = slip(random) ? std::uniform_int_distribution<int>(0, static_cast<int>(stroke.size()) - 1)(random) : -1;
            for (size_t k = 0; k < stroke.size(); k++) {
                if (k > 0)
                    t.hold(between_corners(stroke[k - 1], stroke[k]), ms(w.edge));
                bool last = k + 1 == stroke.size();
                t.hold(corner_bit(stroke[k]), last && k > 0 && early(random) ? ms(EARLY_LAST_CORNER) : ms(w.corner));
                if (static_cast<int>(k) == slip_at) {
                    char next = neighbour_of(stroke[k], coin(random));
                    t.hold(between_corners(stroke[k], next), ms(w.edge) / 2);
                    t.hold(corner_bit(next), ms(SLIPPED_CORNER));
                    t.hold(between_corners(next, stroke[k]), ms(w.edge) / 2);
                    t.hold(corner_bit(stroke[k]), ms(w.corner) / 2);
                }
            }
            // Only a writer who pauses draws for it, so every other writer's
            // jitter stays as it was.
            if (w.pause > 0 && pause(random))
                t.hold(0, ms(PAUSE));
            else
                t.hold(0, short_rest(random) ? ms(SHORT_REST) : ms(between));
        }
    }
    t.hold(0, 1000);
    out.end_ms = w.with == hand::keys ? key_time + 1000 : t.end_ms;
    return out;
}

/* ---------- the editor, driven by the writing ---------- */

struct simulation {
    const writing *by = nullptr;
    uint32_t last_frame_read_ms = 0;
    uint32_t last_sample_ms = 0;
};
simulation sim;

// What the waits spent, where the double keeps it: time awake on the clock
// and asleep, the sleeps, as WRITER_BENCH_WAITS prints them.
struct wait_figures {
    double wall_ms = 0, watched_ms = 0, slept_ms = 0, sleeps = 0, frames = 0, reads = 0;
};
wait_figures waits;

// The stick: every read sees its level at the double's clock.
bool read_stick(uint32_t &word)
{
    word = sim.by->stick.word_at(platform_double.clock_ms);
    return true;
}

bool read_stick_between_frames(uint32_t &word)
{
    waits.reads++;
    return read_stick(word);
}

// The keys as a desktop has them: of the corner keys down (or pressed since
// the last read, however briefly), the one pressed last.
uint32_t latest_key(uint32_t since, uint32_t now, bool held_too)
{
    uint32_t word = 0, latest = 0;
    for (const key_press &key : sim.by->keys) {
        if (key.down > now)
            break;
        bool pressed = key.down > since, held = key.up > now;
        if ((pressed || (held_too && held)) && key.down >= latest) {
            word = key.word;
            latest = key.down;
        }
    }
    return word;
}

bool read_keys(uint32_t &word)
{
    uint32_t now = platform_double.clock_ms;
    word = latest_key(sim.last_frame_read_ms, now, true);
    sim.last_frame_read_ms = now;
    return true;
}

// Between frames a desktop hands on the stick as each key press left it.
bool key_presses(uint32_t &word)
{
    waits.reads++;
    uint32_t now = platform_double.clock_ms;
    word = latest_key(sim.last_sample_ms, now, false);
    sim.last_sample_ms = now;
    return word != 0;
}

// Where the double can hand out the stick between frames, it does so from
// the same writing; an editor without that reads only at frames.
template <class D>
auto read_between_frames(D &d, bool (*source)(uint32_t &), int) -> decltype(d.sample_source = source, void())
{
    d.sample_source = source;
}
template <class D>
void read_between_frames(D &, bool (*)(uint32_t &), long)
{
}

// Where the double's sleeps can end on the console kernel's ticks, they do
// when WRITER_BENCH_CLOCK says so: "select" (the first tick at or after the
// time asked), "nanosleep" (a tick later) or "select-from-tick" (the time
// asked in whole ticks from the last one); otherwise as asked.
template <class D>
auto sleep_on_clock(D &d, const char *clock, int) -> decltype(d.sleeps_end = D::kernel::desktop, void())
{
    if (clock && strcmp(clock, "select") == 0)
        d.sleeps_end = D::kernel::console_select;
    else if (clock && strcmp(clock, "nanosleep") == 0)
        d.sleeps_end = D::kernel::console_nanosleep;
    else if (clock && strcmp(clock, "select-from-tick") == 0)
        d.sleeps_end = D::kernel::console_select_from_tick;
}
template <class D>
void sleep_on_clock(D &, const char *, long)
{
}

template <class D>
auto add_waits(const D &d, int) -> decltype(d.watched_ms, void())
{
    waits.watched_ms += d.watched_ms;
    waits.slept_ms += d.slept_ms;
    waits.sleeps += d.sleeps;
}
template <class D>
void add_waits(const D &, long)
{
}

// Where the double can say that the samples come from keys, it does.
template <class D>
auto samples_are_keys(D &d, int) -> decltype(d.stick_is_keys = true, void())
{
    d.stick_is_keys = true;
}
template <class D>
void samples_are_keys(D &, long)
{
}

// The document as a file would hold it: each row up to its line break.
std::string document_text()
{
    std::string text;
    const char *grid = editor_state.text_grid;
    for (int32_t at = 0; at < GRID_SIZE && grid[at]; at++) {
        text += grid[at];
        if (grid[at] == '\n')
            at = (at / ROW_WIDTH + 1) * ROW_WIDTH - 1;
    }
    return text;
}

size_t edit_distance(const std::string &a, const std::string &b)
{
    std::vector<size_t> row(b.size() + 1), next(b.size() + 1);
    for (size_t j = 0; j <= b.size(); j++)
        row[j] = j;
    for (size_t i = 1; i <= a.size(); i++) {
        next[0] = i;
        for (size_t j = 1; j <= b.size(); j++)
            next[j] = std::min({row[j] + 1, next[j - 1] + 1, row[j - 1] + (a[i - 1] != b[j - 1])});
        std::swap(row, next);
    }
    return row[b.size()];
}

// What one writer made of one text.
struct run {
    std::string meant;                          // the prose but what the table cannot write
    std::string typed;                          // what the document holds
    std::map<unsigned char, size_t> skipped;    // what the table cannot write, and how often
    std::map<unsigned char, std::vector<std::string>> beyond_ascii;  // the strokes of what it can
    size_t strokes = 0;
    double minutes = 0;
};

run typed_by(const writer &w, const std::string &prose, const std::string &table)
{
    reset_editor_state();
    reset_platform_double();
    std::ofstream(CHAR_TABLE_FILE) << table;
    std::ofstream(FIRST_DOCUMENT) << "";
    quietly(startup);
    editor_state.cursor_mode = 0;

    // The writer knows the table the editor has just loaded.
    std::mt19937 random(20261220);
    std::vector<character_plan> plans = plan_characters(random);
    run out;
    for (char c : prose) {
        if (plans[static_cast<unsigned char>(c)].strokes.empty())
            out.skipped[static_cast<unsigned char>(c)]++;
        else
            out.meant += c;
        if (static_cast<unsigned char>(c) >= 0xA0)
            out.beyond_ascii[static_cast<unsigned char>(c)] = plans[static_cast<unsigned char>(c)].strokes;
    }
    writing by = write_prose(out.meant, w, plans, random);
    sim = simulation{&by, 0, 0};
    sleep_on_clock(platform_double, getenv("WRITER_BENCH_CLOCK"), 0);
    if (w.with == hand::keys) {
        platform_double.word_source = read_keys;
        read_between_frames(platform_double, key_presses, 0);
        samples_are_keys(platform_double, 0);
    } else {
        platform_double.word_source = read_stick;
        read_between_frames(platform_double, read_stick_between_frames, 0);
    }
    uint32_t buttons = 0;
    const uint32_t started_ms = platform_double.clock_ms;
    int frames = 0;
    while (platform_double.clock_ms < by.end_ms) {
        run_frame(buttons);
        frames++;
    }
    waits.wall_ms += platform_double.clock_ms - started_ms;
    waits.frames += frames;
    add_waits(platform_double, 0);
    out.minutes = by.end_ms / 60000.0;
    out.strokes = by.strokes;
    out.typed = document_text();
    SDL_Quit();
    return out;
}

/* ---------- the prose ---------- */

std::string whole_file(const char *path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

// The prose in Latin-9, with every run of white space one space, as one
// long line; what is not a printable character of Latin-9 is dropped, and
// counted in `dropped` by its code point (a byte that begins no UTF-8
// character by the byte).
std::string prose_from(const char *path, size_t characters, std::map<uint32_t, size_t> &dropped)
{
    const std::string bytes = whole_file(path);
    std::string prose;
    for (size_t at = 0; prose.size() < characters && at < bytes.size();) {
        uint32_t code = 0;
        int c = next_character(bytes, at, code);
        bool space = c == ' ' || c == '\n' || c == '\t' || c == '\r' || c == '\f';
        if (space) {
            if (!prose.empty() && prose.back() != ' ')
                prose += ' ';
        } else if ((c > ' ' && c < 127) || c >= 0xA0) {
            prose += static_cast<char>(c);
        } else if (c < 0 || c >= 127) {
            dropped[code]++;
        }
    }
    while (!prose.empty() && prose.back() == ' ')
        prose.pop_back();
    return prose;
}

std::string range_text(range r)
{
    return std::to_string(r.low) + "-" + std::to_string(r.high) + " ms";
}

std::string slips_text(const writer &w)
{
    std::string text;
    auto add = [&](double chance, const std::string &what) {
        if (chance > 0)
            text += (text.empty() ? "" : ", ") + std::to_string(static_cast<int>(100 * chance + 0.5)) + "% " + what;
    };
    if (w.with == hand::keys) {
        add(w.slip, "keys rolled " + range_text(ROLLED));
    } else {
        add(w.early, "last corner let go early");
        add(w.slip, "slid on into the next corner " + range_text(SLIPPED_CORNER) + " and back");
        add(w.short_rest, "rests cut to " + range_text(SHORT_REST));
        add(w.pause, "rests stretched to " + range_text(PAUSE));
    }
    return text.empty() ? "none" : text;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 4) {
        fprintf(stderr, "usage: writer_bench <edgechar.cfg> <characters> <prose file>...\n");
        return 2;
    }
    std::string table = whole_file(argv[1]);
    size_t characters = static_cast<size_t>(atol(argv[2]));
    std::vector<std::string> names, proses;
    std::vector<std::map<uint32_t, size_t>> dropped(static_cast<size_t>(argc - 3));
    std::vector<std::map<unsigned char, size_t>> skipped(dropped.size());
    std::vector<std::map<unsigned char, std::vector<std::string>>> beyond_ascii(dropped.size());
    for (int i = 3; i < argc; i++) {
        const char *slash = strrchr(argv[i], '/');
        names.push_back(slash ? slash + 1 : argv[i]);
        proses.push_back(prose_from(argv[i], characters, dropped[static_cast<size_t>(i - 3)]));
        if (proses.back().empty()) {
            fprintf(stderr, "writer_bench: no prose in %s\n", argv[i]);
            return 1;
        }
    }
    if (table.empty()) {
        fprintf(stderr, "writer_bench: cannot read the table\n");
        return 1;
    }
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const char *only = getenv("WRITER_BENCH_ONLY");   // one writer by name

    printf("| writer | corner held | edge or centre | between strokes | slips |");
    for (const std::string &name : names)
        printf(" %s |", name.c_str());
    printf(" strokes/character | characters/min |\n|---|---|---|---|---|");
    for (size_t i = 0; i < names.size(); i++)
        printf("---|");
    printf("---|---|\n");
    std::vector<std::pair<const char *, wait_figures>> spent;
    for (const writer &w : WRITERS) {
        if (only && strcmp(only, w.name) != 0)
            continue;
        waits = wait_figures{};
        std::string between = range_text(w.between);
        if (w.between_end.high)
            between += " to " + range_text(w.between_end);
        printf("| %s | %s | %s | %s | %s |", w.name, range_text(w.corner).c_str(),
               ((w.with == hand::keys ? "gap " : "") + range_text(w.edge)).c_str(), between.c_str(),
               slips_text(w).c_str());
        double rate = 0, strokes = 0, meant = 0;
        for (size_t i = 0; i < proses.size(); i++) {
            // Each run in a folder of its own: nothing one leaves behind (a
            // recovery file of its unsaved text, what the rest learnt) may
            // reach the next.
            char folder[] = "/tmp/writer-bench-XXXXXX";
            if (!mkdtemp(folder) || chdir(folder) != 0)
                return 1;
            run r = typed_by(w, proses[i], table);
            if (chdir("/") != 0)
                return 1;
            std::filesystem::remove_all(folder);
            double length = static_cast<double>(r.meant.size());
            double errors = static_cast<double>(edit_distance(r.meant, r.typed)) / length;
            printf(" %.2f%% |", 100 * errors);
            fflush(stdout);
            rate += length / r.minutes / static_cast<double>(proses.size());
            strokes += static_cast<double>(r.strokes);
            meant += length;
            skipped[i] = r.skipped;
            beyond_ascii[i] = r.beyond_ascii;
            if (getenv("WRITER_BENCH_SHOW"))
                fprintf(stderr, "%s, %s:\n%s\n\n", w.name, names[i].c_str(), as_utf8(r.typed).c_str());
        }
        printf(" %.2f | %.0f |\n", strokes / meant, rate);
        fflush(stdout);
        spent.emplace_back(w.name, waits);
    }
    // What no writer typed: the same for each, who all know the one table.
    printf("\n");
    for (size_t i = 0; i < names.size(); i++) {
        std::string line;
        size_t left_out = 0;
        for (const auto &[c, count] : skipped[i])
            left_out += count;
        printf("%s: %zu characters typed\n", names[i].c_str(), proses[i].size() - left_out);
        for (const auto &[code, count] : dropped[i]) {
            char one[32];
            snprintf(one, sizeof one, "%sU+%04X %zux", line.empty() ? "" : ", ", code, count);
            line += one;
        }
        if (!line.empty())
            printf("%s: outside Latin-9, dropped: %s\n", names[i].c_str(), line.c_str());
        line.clear();
        for (const auto &[c, count] : skipped[i])
            line += (line.empty() ? "" : ", ") + as_utf8(std::string(1, static_cast<char>(c))) + " " +
                    std::to_string(count) + "x";
        if (!line.empty())
            printf("%s: not in the table, skipped: %s\n", names[i].c_str(), line.c_str());
        // WRITER_BENCH_PLANS=1: how the writers write what is not ASCII.
        for (const auto &[c, strokes] : beyond_ascii[i]) {
            if (!getenv("WRITER_BENCH_PLANS"))
                break;
            line = names[i] + ": " + as_utf8(std::string(1, static_cast<char>(c))) + " as";
            for (const std::string &stroke : strokes)
                line += " " + stroke;
            printf("%s\n", line.c_str());
        }
    }
    if (getenv("WRITER_BENCH_WAITS")) {
        // The frame waits over all the texts; the frames' own time is none.
        printf("\n| writer | time awake on the clock | time asleep | sleeps a second | reads between frames a second | frames a second |\n");
        printf("|---|---|---|---|---|---|\n");
        for (const auto &[name, f] : spent) {
            double seconds = f.wall_ms / 1000;
            printf("| %s | %.1f%% | %.1f%% | %.1f | %.1f | %.2f |\n", name, 100 * f.watched_ms / f.wall_ms,
                   100 * f.slept_ms / f.wall_ms, f.sleeps / seconds, f.reads / seconds, f.frames / seconds);
        }
    }
    return 0;
}
