// The word list: words.txt, one word a line, most frequent first.
//
// A word's rank is its line among the words read. For a prefix the likeliest
// words are wanted, so the words are grouped by their first two characters,
// each group in rank order: the first matches in a group are its best, and a
// lookup reads one group (or the 28 groups of one first letter) no further
// than its third match. Grouping is a counting sort, so loading compares no
// strings at all.
#include "app/editor.h"
#include "words/candidates.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

namespace {

// The second character of a word: none (a word of one letter), a letter, or
// an apostrophe.
int pair_code(char c)
{
    if (c == '\0')
        return 0;
    if (c == '\'')
        return PAIR_CODES - 1;
    return 1 + (c - 'a');
}

// The list's words are of English letters (clean_word), and the groups are
// counted for those only: a prefix that begins otherwise, with an accented
// letter say, finds none of them and has no group.
bool is_list_letter(char c) { return c >= 'a' && c <= 'z'; }

bool has_pair_group(const char *word)
{
    return is_list_letter(word[0]) && (word[1] == '\0' || word[1] == '\'' || is_list_letter(word[1]));
}

int pair_group(const char *word)
{
    return (word[0] - 'a') * PAIR_CODES + pair_code(word[1]);
}

// A line of the file as a word: English letters and apostrophes, a letter
// first, at most WORD_SIZE - 1 of them. Capitals are taken in lower case, and
// a CR of a CR LF file is dropped; any other line is no word and is skipped.
bool clean_word(char *line, size_t length)
{
    if (length > 0 && line[length - 1] == '\n')
        line[--length] = '\0';
    if (length > 0 && line[length - 1] == '\r')
        line[--length] = '\0';
    if (length == 0 || length >= static_cast<size_t>(WORD_SIZE))
        return false;
    for (size_t i = 0; i < length; i++) {
        char &c = line[i];
        c = lower_case(c);
        if (!(is_list_letter(c) || (c == '\'' && i > 0)))
            return false;
    }
    return true;
}

} // namespace

/* ---------- loading ---------- */

void load_word_list()
{
    // Loaded into the same storage each time; the text of the last load is
    // the one thing a new load frees.
    word_list &loaded = editor_state.words.loaded;
    editor_state.words.list = NULL;
    free(loaded.text);
    loaded.text = NULL;
    loaded.count = 0;
    editor_state.words.loaded_bytes = 0;

    FILE *file = fopen(WORD_LIST_FILE, "r");
    if (!file)
        return;
    // The words never take more room than the lines that hold them.
    struct stat st;
    if (fstat(fileno(file), &st) == 0 && st.st_size > 0 && st.st_size < INT32_MAX)
        loaded.text = static_cast<char *>(malloc(static_cast<size_t>(st.st_size) + 1));
    if (!loaded.text) {
        fclose(file);
        return;
    }
    const int32_t room = static_cast<int32_t>(st.st_size) + 1;
    int32_t used = 0;
    char *raw = NULL;
    size_t capacity = 0;
    ssize_t length;
    while (loaded.count < MAX_LIST_WORDS && (length = getline(&raw, &capacity, file)) >= 0) {
        if (memchr(raw, '\0', static_cast<size_t>(length)) || !clean_word(raw, static_cast<size_t>(length)))
            continue;
        const int32_t size = static_cast<int32_t>(strlen(raw)) + 1;
        if (used + size > room)
            break;   // the file grew while it was read
        loaded.start[loaded.count++] = used;
        memcpy(loaded.text + used, raw, static_cast<size_t>(size));
        used += size;
    }
    free(raw);
    fclose(file);
    const int32_t count = loaded.count;
    if (count == 0)
        return;
    editor_state.words.loaded_bytes = room;

    int32_t sizes[PAIR_GROUPS];
    memset(sizes, 0, sizeof sizes);
    for (int32_t rank = 0; rank < count; rank++)
        sizes[pair_group(loaded.text + loaded.start[rank])]++;
    loaded.pair_start[0] = 0;
    for (int g = 0; g < PAIR_GROUPS; g++)
        loaded.pair_start[g + 1] = loaded.pair_start[g] + sizes[g];
    int32_t next[PAIR_GROUPS];
    memcpy(next, loaded.pair_start, sizeof next);
    for (int32_t rank = 0; rank < count; rank++)
        loaded.by_pair[next[pair_group(loaded.text + loaded.start[rank])]++] = rank;
    editor_state.words.list = &loaded;
}

long word_list_bytes()
{
    if (!editor_state.words.list)
        return 0;
    // The rank tables are touched only as far as the words read.
    const word_list &list = *editor_state.words.list;
    return static_cast<long>(sizeof list.pair_start + 2 * list.count * sizeof(int32_t)) + editor_state.words.loaded_bytes;
}

/* ---------- lookup ---------- */

void offer_list_words(candidates &found, const char *prefix)
{
    const word_list *list = editor_state.words.list;
    if (!list || !has_pair_group(prefix))
        return;
    const size_t length = strlen(prefix);
    int first = pair_group(prefix), last = first;
    if (length == 1)
        last = first + PAIR_CODES - 1;
    for (int g = first; g <= last; g++) {
        int matches = 0;
        for (int32_t i = list->pair_start[g]; i < list->pair_start[g + 1] && matches < SUGGESTION_COUNT; i++) {
            const int32_t rank = list->by_pair[i];
            const char *word = list->text + list->start[rank];
            if (strncmp(word, prefix, length) == 0 && word[length] != '\0' && offer(found, rank, word))
                matches++;
        }
    }
}
