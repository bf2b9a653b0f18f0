// The entry rate a flawless writer reaches, with and without word completion.
//
// The writer knows the shipped character table by heart and uses the
// shortest stroke for every character, counted in frames as the editor's
// own recognizer takes it: the stick reaches each corner at a frame's own
// read and leaves it at once, along the edge to the next corner or through
// the centre, and after the last corner rests at the centre until the token
// comes. So a stroke that no longer entry goes on from costs its corners and
// one frame, any other its corners and the writer's rest, learnt first from
// the same writer. A capital or a mark of the shifted sets costs the
// shift's stroke first. An accept costs two frames (press and release).
// With completion the writer looks at the suggestions after every letter
// and accepts the intended word as soon as it shows. The suggestions come
// from the word list and the document's own words, or from either alone, to
// show what each brings.
//
// Everything goes through the editor's own routines (next_token with the
// frame wait's reads, dispatch_token, the suggestions, accepting), on a
// document that starts empty, and the text in the grid must come out
// exactly as the prose was: the count is of what really happened. Words per
// minute are five characters at 20 frames a second.
//
// Usage: entry_rate [prose files...]   (default: three licence texts of the system)
#include "app/editor.h"
#include "support/grid_model.h"
#include "platform_double.h"
#include "stick_moves.h"
#include "platform/platform.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int ACCEPT_FRAMES = 2;
constexpr double FRAMES_PER_MINUTE = 60.0 * 1000.0 / FRAME_DELAY_MS;

/* ---------- the cost of each stroke ---------- */

uint32_t stick_in_wait;   // what the frame wait's reads see

// One frame of the recognizer: its own read, then the reads of its wait.
bool recognizer_frame(uint32_t word, uint32_t in_wait)
{
    token t = next_token(word);
    stick_in_wait = in_wait;
    platform_frame_wait(FRAME_DELAY_MS, sample_stick);
    return strcmp(t.text, NO_TOKEN) != 0;
}

// Writes the stroke, then `rests` frames at the centre, then a frame at a
// corner that begins the next stroke; true when the stroke still came out
// whole, as the text of this entry, and alone.
bool written_with_rest(const std::string &corners, char suffix, const std::string &text, int rests)
{
    // A try that fails teaches the rest what the writer never does.
    const rest_ring learnt = editor_state.learnt.stick_rest;
    drop_open_stroke();
    recognizer_frame(0, 0);
    editor_state.punct_shift = suffix == '5';
    editor_state.extended_shift = suffix == '6';
    std::string first;
    auto take = [&](uint32_t word, uint32_t in_wait) {
        token t = next_token(word);
        stick_in_wait = in_wait;
        platform_frame_wait(FRAME_DELAY_MS, sample_stick);
        if (first.empty() && strcmp(t.text, NO_TOKEN) != 0)
            first = t.text;
    };
    for (size_t k = 0; k < corners.size(); k++)
        take(corner_bit(corners[k]), k + 1 < corners.size() ? between_corners(corners[k], corners[k + 1]) : 0);
    for (int i = 0; i < rests; i++)
        take(0, 0);
    const char next = corners.back() == '1' ? '3' : '1';
    take(corner_bit(next), 0);
    for (int i = 0; i < 20 && first.empty(); i++)
        take(0, 0);
    bool alone = strlen(editor_state.stroke) <= 1;
    drop_open_stroke();
    editor_state.learnt.stick_rest = learnt;
    editor_state.punct_shift = editor_state.extended_shift = 0;
    return first == text && alone;
}

// Frames a stroke costs the writer: one for each corner, and the fewest
// frames at the centre after it that still let it end before the next
// stroke's first corner; -1 when it never gives this text (an earlier
// entry of the same corners wins).
int stroke_frames(const std::string &corners, char suffix, const std::string &text)
{
    for (int rests = 0; rests < 8; rests++)
        if (written_with_rest(corners, suffix, text, rests))
            return static_cast<int>(corners.size()) + rests;
    return -1;
}

// The writer's rest as the editor learns it from this writer: strokes
// written the same way, with pauses that shorten as the rest does.
void learn_the_writer(const std::vector<std::string> &strokes)
{
    platform_double.sample_source = [](uint32_t &word) {
        word = stick_in_wait;
        return true;
    };
    editor_state.cursor_mode = 0;
    for (int i = 0; i < 3 * REST_WINDOW; i++) {
        const std::string &corners = strokes[static_cast<size_t>(i) % strokes.size()];
        for (size_t k = 0; k < corners.size(); k++)
            recognizer_frame(corner_bit(corners[k]),
                             k + 1 < corners.size() ? between_corners(corners[k], corners[k + 1]) : 0);
        const uint32_t rest = editor_state.learnt.stick_rest.rest_ms ? editor_state.learnt.stick_rest.rest_ms : STROKE_REST_MS;
        for (uint32_t waited = 0; waited <= rest; waited += FRAME_DELAY_MS)
            recognizer_frame(0, 0);
    }
    drop_open_stroke();
}

/* ---------- the cost of each character ---------- */

// Frames of the cheapest way to get each token: its own stroke, or a shift's
// stroke and then the shifted one.
std::map<std::string, int> token_costs()
{
    std::map<std::string, int> own, shifted_5, shifted_6;
    auto keep = [](std::map<std::string, int> &costs, const std::string &text, int frames) {
        auto found = costs.find(text);
        if (found == costs.end() || frames < found->second)
            costs[text] = frames;
    };
    for (int i = 0; i < editor_state.char_table_count; i++) {
        const char_entry &entry = editor_state.char_table[i];
        std::string corners = entry.corner_sequence;
        char suffix = 0;
        if (!corners.empty() && (corners.back() == '5' || corners.back() == '6')) {
            suffix = corners.back();
            corners.pop_back();
        }
        if (corners.empty() || corners.find_first_not_of("1234") != std::string::npos)
            continue;
        const int frames = stroke_frames(corners, suffix, entry.output_text);
        if (frames < 0)
            continue;
        keep(suffix == 0 ? own : suffix == '5' ? shifted_5 : shifted_6, entry.output_text, frames);
    }
    std::map<std::string, int> costs = own;
    for (auto [shifted, shift] : {std::pair{&shifted_5, "#punctuation"}, std::pair{&shifted_6, "#extended"}}) {
        if (!own.count(shift))
            continue;
        for (const auto &[text, frames] : *shifted)
            keep(costs, text, own[shift] + frames);
    }
    return costs;
}

/* ---------- the prose ---------- */

// Paragraphs as one line each (the editor wraps them itself), single spaces,
// and only what the table can type.
std::string normalise(const std::string &raw, const std::map<std::string, int> &costs, int &dropped)
{
    std::string text, line;
    std::istringstream in(raw);
    std::string paragraph;
    auto close_paragraph = [&] {
        if (!paragraph.empty())
            text += paragraph + "\n";
        paragraph.clear();
    };
    while (std::getline(in, line)) {
        std::string words;
        for (char c : line) {
            if (c == '\t' || c == '\r')
                c = ' ';
            if (c != ' ' && !costs.count(std::string(1, c))) {
                dropped++;
                continue;
            }
            if (c == ' ' && (words.empty() || words.back() == ' '))
                continue;
            words += c;
        }
        while (!words.empty() && words.back() == ' ')
            words.pop_back();
        if (words.empty())
            close_paragraph();
        else
            paragraph += (paragraph.empty() ? "" : " ") + words;
    }
    close_paragraph();
    return text;
}

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The word that starts at `at`: letters, with apostrophes between them.
size_t word_length(const std::string &text, size_t at)
{
    size_t end = at;
    while (end < text.size() &&
           (is_letter(text[end]) || (text[end] == '\'' && end + 1 < text.size() && is_letter(text[end + 1]))))
        end++;
    return end - at;
}

/* ---------- writing it ---------- */

struct tally {
    long frames = 0;
    long words = 0;
    long accepted = 0;
    bool faithful = false;
};

enum class words_from { none, list, document, both };

void forget_document_words()
{
    memset(editor_state.words.doc_word_slots, 0, sizeof editor_state.words.doc_word_slots);
    editor_state.words.doc_word_count = 0;
}

tally write(const std::string &text, const std::map<std::string, int> &costs, words_from source)
{
    reset_editor_state();
    // No button device: the frame wait's reads come from the writer's hand
    // (the double's sample source), never from a descriptor 0 left by the reset.
    editor_state.gpio_fd = -1;
    load_char_table();
    load_word_list();
    if (source == words_from::document)
        editor_state.words.list = nullptr;
    snprintf(editor_state.doc_name, NAME_SIZE, "prose.txt");
    tally t;
    auto type = [&](const std::string &token) {
        t.frames += costs.at(token);
        dispatch_token(token.c_str());
    };
    const std::string closing = ".,;:!?)]}";

    size_t at = 0;
    while (at < text.size()) {
        const size_t length = is_letter(text[at]) && (at == 0 || !is_letter(text[at - 1])) ? word_length(text, at) : 0;
        if (length == 0) {
            type(text[at] == '\n' ? "#linebreak" : std::string(1, text[at]));
            at++;
            continue;
        }
        t.words++;
        const std::string word = text.substr(at, length);
        const char next = at + length < text.size() ? text[at + length] : '\n';
        size_t typed = 0;
        bool accepted = false;
        while (typed < length) {
            if (source != words_from::none && typed > 0) {
                if (source == words_from::list)
                    forget_document_words();
                update_suggestions();
                for (int slot = 0; slot < editor_state.words.suggestion_count && !accepted; slot++)
                    if (word == editor_state.words.suggestions[slot]) {
                        t.frames += ACCEPT_FRAMES;
                        accept_suggestion(slot);
                        accepted = true;
                    }
                if (accepted)
                    break;
            }
            type(std::string(1, word[typed++]));
        }
        at += length;
        if (accepted) {
            t.accepted++;
            // The space the accept typed is right before a space or a closing
            // mark; before anything else it must go again.
            if (next == ' ')
                at++;
            else if (closing.find(next) == std::string::npos)
                type("#backspace");
        }
    }
    t.faithful = grid_content() == text;
    return t;
}

std::string read_whole(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<std::string> files(argv + 1, argv + argc);
    if (files.empty())
        files = {"/usr/share/common-licenses/GPL-3", "/usr/share/common-licenses/Apache-2.0",
                 "/usr/share/common-licenses/MPL-2.0"};
    for (std::string &file : files)
        if (file[0] != '/') {
            char here[4096];
            file = std::string(getcwd(here, sizeof here) ? here : ".") + "/" + file;
        }
    // The shipped character table and word list, read as the editor reads
    // them, from a folder of their own: what the rest learns is written
    // there, never into the sources.
    char folder[] = "/tmp/entry-rate-XXXXXX";
    if (!mkdtemp(folder) || chdir(folder) != 0) {
        perror(folder);
        return 1;
    }
    for (const char *name : {CHAR_TABLE_FILE, WORD_LIST_FILE})
        std::filesystem::copy_file(std::string(QUILLET_SOURCE_DIR "/data/") + name, name);
    reset_editor_state();
    // No button device: the frame wait's reads come from the writer's hand
    // (the double's sample source), never from a descriptor 0 left by the reset.
    editor_state.gpio_fd = -1;
    load_char_table();
    learn_the_writer({"14", "2413", "21", "234", "3241", "1243"});
    const uint32_t rest = editor_state.learnt.stick_rest.rest_ms;
    const std::map<std::string, int> costs = token_costs();
    for (const char *needed : {" ", "#linebreak", "#backspace"})
        if (!costs.count(needed)) {
            fprintf(stderr, "entry_rate: the character table has no stroke for \"%s\"\n", needed);
            return 1;
        }

    printf("The writer's rest, learnt: %u ms\n\n", static_cast<unsigned>(rest));
    printf("| text | characters | words | completion | frames per character | words a minute | words finished by an accept |\n");
    printf("|---|---|---|---|---|---|---|\n");
    bool all_faithful = true;
    for (const std::string &file : files) {
        int dropped = 0;
        const std::string text = normalise(read_whole(file), costs, dropped);
        if (text.empty()) {
            fprintf(stderr, "entry_rate: %s holds no text\n", file.c_str());
            return 1;
        }
        const char *name = strrchr(file.c_str(), '/') + 1;
        constexpr struct {
            words_from source;
            const char *name;
        } ways[] = {{words_from::none, "none"},
                    {words_from::both, "list and document"},
                    {words_from::list, "list alone"},
                    {words_from::document, "document alone"}};
        for (const auto &way : ways) {
            const tally t = write(text, costs, way.source);
            all_faithful = all_faithful && t.faithful;
            const double per_character = static_cast<double>(t.frames) / static_cast<double>(text.size());
            printf("| %s | %zu | %ld | %s | %.2f | %.1f | %.1f%% |\n", name, text.size(), t.words,
                   way.name, per_character, FRAMES_PER_MINUTE / (5.0 * per_character),
                   100.0 * static_cast<double>(t.accepted) / static_cast<double>(t.words));
        }
        if (dropped)
            printf("(%s: %d characters the table cannot type were left out)\n", name, dropped);
    }
    std::filesystem::remove_all(folder);
    if (!all_faithful) {
        fprintf(stderr, "entry_rate: the document written differs from the prose\n");
        return 1;
    }
    return 0;
}
