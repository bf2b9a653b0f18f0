// The few best words for one prefix, gathered from the word list and the
// document's words, best first.
#pragma once

#include "app/editor.h"

#include <stdint.h>

struct candidate {
    int64_t rank;          // lower is likelier: a word's place in the list, or an estimate of it
    const char *word;      // lower case, in storage that outlives the lookup
};

struct candidates {
    candidate best[SUGGESTION_COUNT];
    int count;

    candidates() : count(0) {}
};

// Keeps the word if it is among the best so far; a word offered twice keeps
// its better rank. True when the word was not offered before.
bool offer(candidates &found, int64_t rank, const char *word);

// Offers the likeliest list words that begin with `prefix` (lower case, at
// least one letter) and are longer than it.
void offer_list_words(candidates &found, const char *prefix);
