// The entry rate a flawless writer reaches, with and without word completion.
//
// The writer knows the shipped character table by heart and uses the
// shortest stroke for every character: one frame per corner, then the four
// resting frames that end a stroke; a capital or a mark of the shifted sets
// costs the shift's stroke first. An accept costs two frames (press and
// release). With completion the writer looks at the suggestions after every
// letter and accepts the intended word as soon as it shows. The suggestions
// come from the word list and the document's own words, or from either
// alone, to show what each brings.
//
// Everything goes through the editor's own routines (dispatch_token, the
// suggestions, accepting), on a document that starts empty, and the text in
// the grid must come out exactly as the prose was: the count is of what
// really happened. Words per minute are five characters at 20 frames a
// second.
//
// Usage: entry_rate [prose files...]   (default: three licence texts of the system)
#include "app/editor.h"
#include "support/grid_model.h"
#include "platform_double.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int REST_FRAMES = IDLE_LIMIT + 1;
constexpr int ACCEPT_FRAMES = 2;
constexpr double FRAMES_PER_MINUTE = 60.0 * 1000.0 / FRAME_DELAY_MS;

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
        const int frames = static_cast<int>(corners.size()) + REST_FRAMES;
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
    memset(editor_state.doc_word_slots, 0, sizeof editor_state.doc_word_slots);
    editor_state.doc_word_count = 0;
}

tally write(const std::string &text, const std::map<std::string, int> &costs, words_from source)
{
    reset_editor_state();
    load_char_table();
    load_word_list();
    if (source == words_from::document)
        editor_state.words = nullptr;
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
                for (int slot = 0; slot < editor_state.suggestion_count && !accepted; slot++)
                    if (word == editor_state.suggestions[slot]) {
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
    // The shipped character table and word list, read as the editor reads them.
    if (chdir(QUILLET_SOURCE_DIR "/data") != 0) {
        perror(QUILLET_SOURCE_DIR "/data");
        return 1;
    }
    reset_editor_state();
    load_char_table();
    const std::map<std::string, int> costs = token_costs();
    for (const char *needed : {" ", "#linebreak", "#backspace"})
        if (!costs.count(needed)) {
            fprintf(stderr, "entry_rate: the character table has no stroke for \"%s\"\n", needed);
            return 1;
        }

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
    if (!all_faithful) {
        fprintf(stderr, "entry_rate: the document written differs from the prose\n");
        return 1;
    }
    return 0;
}
