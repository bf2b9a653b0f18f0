// writer_bench: simulated writers type English prose through the real
// editor, and the bench prints how much of it came out right.
//
//   writer_bench data/edgechar.cfg /usr/share/common-licenses/GPL-3 [characters]
//
// Each writer turns the prose into strokes of the character table (its
// first form of a character, now and then its second), and the strokes into
// stick positions in time: corners held, edges brushed along their straight
// direction, the centre crossed on a diagonal, a rest between letters, and
// now and then a last corner let go early, all with jitter from a fixed
// seed. The editor runs its real frame loop on the platform double: start-up,
// the recognizer, dispatch, the grid and the drawing. The double's clock is
// simulated: a frame's own read at the start of its 50 ms, and, where the
// editor reads the stick during the frame wait, one read every 10 ms after
// it. Printed per writer: the character error rate (edit distance between
// what was meant and what the document holds, over the length meant) and
// the characters per minute.
//
// The bench uses nothing but the double's word source and frame-wait hook
// (and its sample source where the double has one), so scripts/writer-bench
// builds this very file against an older editor too, for a before and after.
#include "app/editor.h"
#include "platform_double.h"

#include <SDL.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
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

struct writer {
    const char *name;
    range corner;    // a corner held
    range edge;      // from corner to corner: along an edge, or through the centre
    range between;   // at rest between two strokes
    double early;    // chance that a stroke's last corner is let go early
    double second_form;  // chance that the writer's form of a character is its second
};

const writer WRITERS[] = {
    {"careful", {90, 160}, {70, 130}, {400, 600}, 0.00, 0.3},
    {"steady", {40, 100}, {30, 80}, {250, 400}, 0.02, 0.3},
    {"brisk", {15, 60}, {15, 60}, {215, 300}, 0.05, 0.3},
};

constexpr range EARLY_LAST_CORNER = {5, 15};   // at times shorter than one read of the stick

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

// The strokes that write one character: its own, or a shift stroke and the
// character in that set. A capital is the shift, then the writer's form of
// the small letter, the way the alphabet teaches it.
struct character_plan {
    std::vector<std::string> strokes;
};

std::vector<character_plan> plan_characters(const writer &w, std::mt19937 &random)
{
    std::vector<character_plan> plans(128);
    std::bernoulli_distribution second(w.second_form);
    auto pick = [&](const std::vector<std::string> &forms) {
        return forms.size() > 1 && second(random) ? forms[1] : forms[0];
    };
    std::vector<std::string> punctuation = forms_of("#punctuation", 0), extended = forms_of("#extended", 0);
    for (int c = 32; c < 127; c++) {
        std::string text(1, static_cast<char>(c));
        std::vector<std::string> own = forms_of(text, 0);
        if (c >= 'A' && c <= 'Z' && !extended.empty()) {
            std::vector<std::string> small = forms_of(std::string(1, static_cast<char>(c - 'A' + 'a')), 0);
            if (!small.empty())
                plans[c].strokes = {extended[0], pick(small)};
        } else if (!own.empty()) {
            plans[c].strokes = {pick(own)};
        } else if (std::vector<std::string> marks = forms_of(text, '5'); !marks.empty() && !punctuation.empty()) {
            plans[c].strokes = {punctuation[0], pick(marks)};
        }
    }
    return plans;
}

/* ---------- strokes as stick positions in time ---------- */

struct segment {
    uint32_t until_ms;   // the position holds up to here
    uint32_t word;
};

uint32_t corner_bit(char digit)
{
    switch (digit) {
    case '1': return STICK_DOWN_LEFT;
    case '2': return STICK_UP_LEFT;
    case '3': return STICK_UP_RIGHT;
    default: return STICK_DOWN_RIGHT;
    }
}

// The straight direction between two neighbouring corners; 0 (the centre)
// between opposite ones.
uint32_t between_corners(char from, char to)
{
    auto pair = [&](char a, char b) { return (from == a && to == b) || (from == b && to == a); };
    if (pair('1', '2'))
        return STICK_LEFT;
    if (pair('2', '3'))
        return STICK_UP;
    if (pair('3', '4'))
        return STICK_RIGHT;
    if (pair('4', '1'))
        return STICK_DOWN;
    return 0;
}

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

timeline write_prose(const std::string &prose, const writer &w, std::mt19937 &random)
{
    std::vector<character_plan> plans = plan_characters(w, random);
    auto ms = [&](range r) { return std::uniform_int_distribution<int>(r.low, r.high)(random); };
    std::bernoulli_distribution early(w.early);
    timeline t;
    t.hold(0, 500);
    for (unsigned char c : prose)
        for (const std::string &stroke : plans[c < 128 ? c : 0].strokes) {
            for (size_t k = 0; k < stroke.size(); k++) {
                if (k > 0)
                    t.hold(between_corners(stroke[k - 1], stroke[k]), ms(w.edge));
                bool last = k + 1 == stroke.size();
                t.hold(corner_bit(stroke[k]), last && k > 0 && early(random) ? ms(EARLY_LAST_CORNER) : ms(w.corner));
            }
            t.hold(0, ms(w.between));
        }
    t.hold(0, 1000);
    return t;
}

/* ---------- the editor, driven by the timeline ---------- */

struct simulation {
    const timeline *line = nullptr;
    uint32_t frame_start_ms = 0;
    int reads_in_frame = 0;
};
simulation sim;

bool read_stick(uint32_t &word)
{
    word = sim.line->word_at(sim.frame_start_ms + static_cast<uint32_t>(10 * sim.reads_in_frame++));
    return true;
}

void end_of_frame()
{
    sim.frame_start_ms += FRAME_DELAY_MS;
    sim.reads_in_frame = 0;
}

// Where the double can hand out the stick between frames, it does so from
// the same timeline; an editor without that reads only at frames.
template <class D>
auto read_between_frames(D &d, int) -> decltype(d.sample_source = read_stick, void())
{
    d.sample_source = read_stick;
}
template <class D>
void read_between_frames(D &, long)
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

// Start-up's progress lines would mix with the table.
void quietly(void (*step)())
{
    fflush(stdout);
    int saved = dup(1), nothing = open("/dev/null", O_WRONLY);
    dup2(nothing, 1);
    step();
    fflush(stdout);
    dup2(saved, 1);
    close(nothing);
    close(saved);
}

std::string typed_by(const writer &w, const std::string &prose, const std::string &table, double &minutes)
{
    reset_editor_state();
    reset_platform_double();
    std::ofstream(CHAR_TABLE_FILE) << table;
    std::ofstream(FIRST_DOCUMENT) << "";
    quietly(startup);
    editor_state.cursor_mode = 0;

    // The writer knows the table the editor has just loaded.
    std::mt19937 random(20261220);
    timeline line = write_prose(prose, w, random);
    sim = simulation{&line, 0, 0};
    platform_double.word_source = read_stick;
    platform_double.on_frame_wait = end_of_frame;
    read_between_frames(platform_double, 0);
    uint32_t buttons = 0;
    while (sim.frame_start_ms < line.end_ms)
        run_frame(buttons);
    minutes = line.end_ms / 60000.0;
    std::string typed = document_text();
    SDL_Quit();
    return typed;
}

/* ---------- the prose ---------- */

// Printable ASCII with every run of white space one space, as one long line.
std::string prose_from(const std::string &path, size_t characters)
{
    std::ifstream in(path, std::ios::binary);
    std::string prose;
    char c;
    while (prose.size() < characters && in.get(c)) {
        bool space = c == ' ' || c == '\n' || c == '\t' || c == '\r' || c == '\f';
        if (space) {
            if (!prose.empty() && prose.back() != ' ')
                prose += ' ';
        } else if (c > ' ' && c < 127) {
            prose += c;
        }
    }
    while (!prose.empty() && prose.back() == ' ')
        prose.pop_back();
    return prose;
}

std::string whole_file(const char *path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: writer_bench <edgechar.cfg> <prose file> [characters]\n");
        return 2;
    }
    std::string table = whole_file(argv[1]);
    std::string prose = prose_from(argv[2], argc > 3 ? static_cast<size_t>(atol(argv[3])) : 2000);
    if (table.empty() || prose.empty()) {
        fprintf(stderr, "writer_bench: cannot read the table or the prose\n");
        return 1;
    }
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);

    printf("| writer | corner held | edge or centre | between strokes | early release | characters | error rate | "
           "characters/min |\n");
    printf("|---|---|---|---|---|---|---|---|\n");
    for (const writer &w : WRITERS) {
        // Each writer in a folder of its own: nothing one leaves behind (a
        // recovery file of its unsaved text, say) may reach the next.
        char folder[] = "/tmp/writer-bench-XXXXXX";
        if (!mkdtemp(folder) || chdir(folder) != 0)
            return 1;
        double minutes = 0;
        std::string typed = typed_by(w, prose, table, minutes);
        if (chdir("/") != 0)
            return 1;
        std::filesystem::remove_all(folder);
        double errors = static_cast<double>(edit_distance(prose, typed)) / static_cast<double>(prose.size());
        printf("| %s | %d-%d ms | %d-%d ms | %d-%d ms | %.0f%% | %zu | %.2f%% | %.0f |\n", w.name, w.corner.low,
               w.corner.high, w.edge.low, w.edge.high, w.between.low, w.between.high, 100 * w.early, prose.size(),
               100 * errors, static_cast<double>(prose.size()) / minutes);
        fflush(stdout);
        if (getenv("WRITER_BENCH_SHOW"))
            fprintf(stderr, "%s:\n%s\n\n", w.name, typed.c_str());
    }
    return 0;
}
