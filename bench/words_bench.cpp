// Word completion's costs: loading the shipped list at start-up, its memory,
// gathering a document's words when it opens, and the suggestions for the
// worst prefix of the whole list with the document's word table full. The
// suggestions are worked out once a frame, so that last figure is what
// completion adds to a frame at most.
#include "app/editor.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

// The shipped list, read from where the editor would find it.
void use_shipped_list()
{
    reset_editor_state();
    if (chdir(QUILLET_SOURCE_DIR "/data") != 0)
        perror(QUILLET_SOURCE_DIR "/data");
    load_word_list();
}

/* ---------- start-up ---------- */

void load_the_word_list(benchmark::State &state)
{
    for (auto _ : state)
        use_shipped_list();
    state.counters["list_bytes"] = static_cast<double>(word_list_bytes());
    state.counters["document_words_bytes"] =
        static_cast<double>(sizeof editor_state.words.doc_words + sizeof editor_state.words.doc_word_slots);
}

// A document of prose, the GPL version 3 (35 KB), laid into the grid whole.
void gather_a_full_document(benchmark::State &state)
{
    use_shipped_list();
    std::ifstream in("/usr/share/common-licenses/GPL-3");
    std::ostringstream all;
    all << in.rdbuf();
    const std::string text = all.str();
    std::string line;
    for (char c : text) {
        if (c != '\n') {
            line += c;
            continue;
        }
        insert_text(editor_state.cursor, line.c_str());
        editor_state.cursor += static_cast<int32_t>(line.size());
        insert_line_break();
        line.clear();
    }
    for (auto _ : state)
        gather_document_words();
    state.counters["words"] = editor_state.words.doc_word_total;
    state.counters["distinct"] = editor_state.words.doc_word_count;
}

/* ---------- a frame's suggestions ---------- */

// A lookup reads the group of words sharing the prefix's first two
// characters up to its third match. The slowest prefix is therefore one of
// three characters that matches fewer than three words of the largest group:
// the whole group is read for it.
std::string find_worst_prefix()
{
    std::ifstream in(WORD_LIST_FILE);
    std::map<std::string, int> group_sizes, matches;
    for (std::string word; std::getline(in, word);) {
        group_sizes[word.substr(0, 2)]++;
        if (word.size() > 3)
            matches[word.substr(0, 3)]++;
    }
    std::string largest;
    for (const auto &[group, size] : group_sizes)
        if (largest.empty() || size > group_sizes[largest])
            largest = group;
    for (char c = 'a'; c <= 'z'; c++) {
        const std::string prefix = largest + c;
        if (matches[prefix] < SUGGESTION_COUNT)
            return prefix;
    }
    return largest + "'";
}

const std::string &worst_prefix()
{
    static const std::string worst = find_worst_prefix();
    return worst;
}

// Every slot the document's table may use holds a word that begins with the
// prefix, so each one is compared and offered.
void fill_document_words(const std::string &prefix)
{
    for (int i = 0; editor_state.words.doc_word_count < MAX_DOC_WORDS; i++) {
        std::string word = prefix;
        for (int n = i; word.size() < prefix.size() + 3 || n > 0; n /= 26)
            word += static_cast<char>('a' + n % 26);
        for (int k = 0; k <= i % 5; k++)
            add_document_word(word.c_str());
    }
}

void suggestions_for_the_worst_prefix(benchmark::State &state)
{
    use_shipped_list();
    const std::string &worst = worst_prefix();
    fill_document_words(worst);
    for (auto _ : state) {
        find_suggestions(worst.c_str());
        benchmark::DoNotOptimize(editor_state.words.suggestions);
    }
    state.SetLabel("prefix \"" + worst + "\", " + std::to_string(editor_state.words.doc_word_count) + " document words");
}

void suggestions_for_the_worst_prefix_list_alone(benchmark::State &state)
{
    use_shipped_list();
    const std::string &worst = worst_prefix();
    for (auto _ : state) {
        find_suggestions(worst.c_str());
        benchmark::DoNotOptimize(editor_state.words.suggestions);
    }
    state.SetLabel("prefix \"" + worst + "\"");
}

} // namespace

BENCHMARK(load_the_word_list)->Unit(benchmark::kMillisecond);
BENCHMARK(gather_a_full_document)->Unit(benchmark::kMillisecond);
BENCHMARK(suggestions_for_the_worst_prefix_list_alone)->Unit(benchmark::kMicrosecond);
BENCHMARK(suggestions_for_the_worst_prefix)->Unit(benchmark::kMicrosecond);
