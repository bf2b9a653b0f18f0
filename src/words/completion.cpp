// Word completion: up to three words that finish the word being written, and
// the buttons that accept them.
//
// The words come from the word list and from the open document, whose words
// are gathered once when it opens and then one by one as words are finished,
// so no frame ever reads the whole grid. The suggestions are worked out once
// a frame into editor_state, and the frame draws them from there.
#include "app/editor.h"
#include "words/candidates.h"

#include <cstring>

namespace {

/* ---------- words in the text ---------- */

bool is_word_char(char c) { return is_letter(c) || c == '\''; }

// A digit next to letters makes them part of something that is not a word
// ("mp3", "x86"); so do the bytes 0x80-0x9F, which Latin-9 leaves to control
// codes and a file of some other 8-bit encoding uses for its own letters.
bool joins_word(char c)
{
    const unsigned char byte = static_cast<unsigned char>(c);
    return (c >= '0' && c <= '9') || (byte >= 0x80 && byte < 0xA0);
}

} // namespace

// The letters right before `at` (apostrophes inside them too), when `at` ends
// them: the cursor in the middle of a word is not writing it.
int32_t word_before(int32_t at, char *word)
{
    const char *grid = editor_state.text_grid;
    if (at <= 0 || at > GRID_SIZE)
        return 0;
    if (at < GRID_SIZE && (is_word_char(grid[at]) || joins_word(grid[at])))
        return 0;
    int32_t start = at;
    while (start > 0 && at - start < WORD_SIZE && is_word_char(grid[start - 1]))
        start--;
    if (at - start >= WORD_SIZE || (start > 0 && joins_word(grid[start - 1])))
        return 0;
    // An apostrophe in front is a quotation mark.
    while (start < at && grid[start] == '\'')
        start++;
    const int32_t length = at - start;
    memcpy(word, grid + start, static_cast<size_t>(length));
    word[length] = '\0';
    return length;
}

/* ---------- the document's words ---------- */

namespace {

// FNV-1a: short words spread well over a power-of-two table.
uint32_t word_hash(const char *word)
{
    uint32_t hash = 2166136261u;
    for (; *word; word++)
        hash = (hash ^ static_cast<uint8_t>(*word)) * 16777619u;
    return hash;
}

// The word as the table keeps it, in small letters; an apostrophe at its end
// closes a quotation. Its length.
size_t document_word_key(const char *word, char (&key)[WORD_SIZE])
{
    size_t length = strnlen(word, WORD_SIZE - 1);
    while (length > 0 && word[length - 1] == '\'')
        length--;
    for (size_t i = 0; i < length; i++)
        key[i] = lower_case(word[i]);
    key[length] = '\0';
    return length;
}

// The table's entry for the key, or null.
doc_word *document_word(const char *key, uint32_t &slot)
{
    slot = word_hash(key) % DOC_WORD_SLOTS;
    for (; editor_state.words.doc_word_slots[slot] != 0; slot = (slot + 1) % DOC_WORD_SLOTS) {
        doc_word &entry = editor_state.words.doc_words[editor_state.words.doc_word_slots[slot] - 1];
        if (strcmp(entry.text, key) == 0)
            return &entry;
    }
    return NULL;
}

} // namespace

// A word of one letter completes nothing worth a press. A full table takes
// no new words; the ones it holds still count.
void add_document_word(const char *word)
{
    char key[WORD_SIZE];
    const size_t length = document_word_key(word, key);
    if (length == 0)
        return;
    editor_state.words.doc_word_total++;
    if (length < 2)
        return;

    uint32_t slot;
    if (doc_word *entry = document_word(key, slot)) {
        entry->count++;
        return;
    }
    if (editor_state.words.doc_word_count >= MAX_DOC_WORDS)
        return;
    doc_word &entry = editor_state.words.doc_words[editor_state.words.doc_word_count++];
    memcpy(entry.text, key, length + 1);
    entry.count = 1;
    editor_state.words.doc_word_slots[slot] = static_cast<int16_t>(editor_state.words.doc_word_count);
}

// Undoes one add_document_word. The entry stays in the table with no count,
// and is offered no more until the word is finished again.
void forget_document_word(const char *word)
{
    char key[WORD_SIZE];
    if (document_word_key(word, key) == 0)
        return;
    if (editor_state.words.doc_word_total > 0)
        editor_state.words.doc_word_total--;
    uint32_t slot;
    doc_word *entry = document_word(key, slot);
    if (entry && entry->count > 0)
        entry->count--;
}

// The whole text once, when a document opens.
void gather_document_words()
{
    memset(editor_state.words.doc_word_slots, 0, sizeof editor_state.words.doc_word_slots);
    editor_state.words.doc_word_count = 0;
    editor_state.words.doc_word_total = 0;
    const char *grid = editor_state.text_grid;
    const int32_t length = text_length();
    char word[WORD_SIZE];
    for (int32_t at = 1; at <= length; at++)
        if (is_word_char(grid[at - 1]) && !is_word_char(grid[at]) && word_before(at, word) > 0)
            add_document_word(word);
}

/* ---------- suggestions ---------- */

namespace {

// Zipf's law puts a word of rank r at about 1 / (r * ZIPF_SUM) of all words,
// ZIPF_SUM being ln of the list's size plus Euler's constant (about 11 for
// tens of thousands of words). A document word's rank is estimated the same
// way from its share of the document, as if the document had PRIOR_WORDS
// words more, so that the first words of a new document do not yet outrank
// the language's commonest.
const int64_t ZIPF_SUM = 11;
const int64_t PRIOR_WORDS = 1000;

// The document's three commonest words for the prefix are all it can offer:
// a word less common than they are ranks behind them too. Picking them by
// their counts leaves a division for just those three, which the console's
// processor does in software.
bool ahead(const doc_word &a, const doc_word *b)
{
    return a.count > b->count || (a.count == b->count && strcmp(a.text, b->text) < 0);
}

void offer_document_words(candidates &found, const char *prefix)
{
    const size_t length = strlen(prefix);
    const doc_word *top[SUGGESTION_COUNT];
    int count = 0;
    for (int32_t i = 0; i < editor_state.words.doc_word_count; i++) {
        const doc_word &entry = editor_state.words.doc_words[i];
        if (entry.count == 0 || entry.text[0] != prefix[0] || strncmp(entry.text, prefix, length) != 0 ||
            entry.text[length] == '\0')
            continue;
        int at = count;
        while (at > 0 && ahead(entry, top[at - 1]))
            at--;
        if (at >= SUGGESTION_COUNT)
            continue;
        if (count < SUGGESTION_COUNT)
            count++;
        for (int k = count - 1; k > at; k--)
            top[k] = top[k - 1];
        top[at] = &entry;
    }
    const int64_t words = editor_state.words.doc_word_total + PRIOR_WORDS;
    for (int i = 0; i < count; i++)
        offer(found, words / (ZIPF_SUM * top[i]->count), top[i]->text);
}

} // namespace

static bool better(int64_t r, const char *w, const candidate &c)
{
    return r < c.rank || (r == c.rank && strcmp(w, c.word) < 0);
}

bool offer(candidates &found, int64_t rank, const char *word)
{
    // Worse than the last of a full set: neither new among them nor a
    // better rank for one of them.
    if (found.count == SUGGESTION_COUNT && rank > found.best[SUGGESTION_COUNT - 1].rank)
        return true;
    for (int i = 0; i < found.count; i++)
        if (strcmp(found.best[i].word, word) == 0) {
            if (rank >= found.best[i].rank)
                return false;
            // Out, then back in at its better place.
            for (int k = i; k + 1 < found.count; k++)
                found.best[k] = found.best[k + 1];
            found.count--;
            offer(found, rank, word);
            return false;
        }
    int at = found.count;
    while (at > 0 && better(rank, word, found.best[at - 1]))
        at--;
    if (at >= SUGGESTION_COUNT)
        return true;
    if (found.count < SUGGESTION_COUNT)
        found.count++;
    for (int k = found.count - 1; k > at; k--)
        found.best[k] = found.best[k - 1];
    found.best[at].rank = rank;
    found.best[at].word = word;
    return true;
}

// The word as typed so far stays as it is, capitals and all; the rest comes
// from the suggestion, in capitals too when the word is being written in
// capitals.
void find_suggestions(const char *prefix)
{
    editor_state.words.suggestion_count = 0;
    const size_t length = strlen(prefix);
    if (length == 0 || length >= static_cast<size_t>(WORD_SIZE) || !is_letter(prefix[0]))
        return;
    char key[WORD_SIZE];
    bool shouting = length > 1;
    for (size_t i = 0; i <= length; i++) {
        key[i] = lower_case(prefix[i]);
        // A sharp s has no capital: it is no sign that a word in capitals has ended.
        if (is_small_letter(prefix[i]))
            shouting = false;
    }

    candidates found;
    offer_list_words(found, key);
    offer_document_words(found, key);
    for (int i = 0; i < found.count; i++) {
        char *shown = editor_state.words.suggestions[i];
        const char *word = found.best[i].word;
        memcpy(shown, prefix, length);
        size_t k = length;
        for (; word[k] != '\0'; k++)
            shown[k] = shouting ? upper_case(word[k]) : word[k];
        shown[k] = '\0';
    }
    editor_state.words.suggestion_count = found.count;
}

void update_suggestions()
{
    if (editor_state.words.accept_end != editor_state.cursor)
        editor_state.words.accept_end = 0;
    char prefix[WORD_SIZE];
    if (editor_state.read_only || editor_state.other_writer || word_before(editor_state.cursor, prefix) == 0) {
        editor_state.words.suggestion_count = 0;
        return;
    }
    find_suggestions(prefix);
}

/* ---------- accepting ---------- */

namespace {

// Marks that belong to the word before them, as phone keyboards have it.
const char *const ATTACHING_MARKS = ".,;:!?)]}";

} // namespace

// Only the buttons pressed in this frame: one press accepts once, however
// long it is held. Of several pressed in the same frame the first counts.
void accept_buttons(uint32_t pressed)
{
    if (pressed & BTN_ACCEPT_1)
        accept_suggestion(0);
    else if (pressed & BTN_ACCEPT_2)
        accept_suggestion(1);
    else if (pressed & BTN_ACCEPT_3)
        accept_suggestion(2);
}

// The rest of the word and a space go in as one token, so the grid's limits
// apply as to any: when it does not fit, nothing is typed. The suggestions
// are worked out again first, since a command of this same frame may have
// moved the cursor or opened another document.
static void accept_in_step(int slot)
{
    update_suggestions();
    if (slot < 0 || slot >= editor_state.words.suggestion_count)
        return;
    char prefix[WORD_SIZE];
    const int32_t typed = word_before(editor_state.cursor, prefix);
    const char *word = editor_state.words.suggestions[slot];
    char rest[WORD_SIZE + 1];
    const size_t length = strlen(word) - static_cast<size_t>(typed);
    // Inside the text, a space that already follows the word is stepped
    // over, never doubled. A mark that belongs to the word, as in "break|.",
    // gets no space before it.
    const char next = editor_state.text_grid[editor_state.cursor];
    const bool space_follows = next == ' ';
    const bool mark_follows = next != '\0' && strchr(ATTACHING_MARKS, next) != NULL;
    memcpy(rest, word + typed, length);
    rest[length] = space_follows || mark_follows ? '\0' : ' ';
    rest[length + 1] = '\0';

    const int32_t before = editor_state.cursor;
    dispatch_token(rest);
    if (editor_state.cursor == before)
        return;
    add_document_word(word);
    if (space_follows)
        move_cursor(MOVE_RIGHT);
    editor_state.words.accept_end = mark_follows ? 0 : editor_state.cursor;
    editor_state.words.accept_stepped = space_follows;
}

// The rest of the word, its space, and the step over a space that was there
// are one step to undo.
void accept_suggestion(int slot)
{
    open_undo_step();
    accept_in_step(slot);
    close_undo_step();
}

/* ---------- typing next to a word ---------- */

namespace {

// Deleting the mark or space that finished a word un-finishes it when the
// word then runs into the next one or ends the text: a typo taken back to its
// start is no word of the document. Followed by another space or mark, it is
// still a finished word of the text, and still counts.
void before_deleting()
{
    const char *grid = editor_state.text_grid;
    const int32_t at = editor_state.cursor;
    if (at < 2)
        return;
    // At a row's start the character that goes may be the line break of the
    // row above, behind which that row is filled with spaces.
    int32_t gone = at - 1;
    if (at % ROW_WIDTH == 0)
        if (const void *line_break = memchr(grid + at - ROW_WIDTH, '\n', ROW_WIDTH))
            gone = static_cast<int32_t>(static_cast<const char *>(line_break) - grid);
    char word[WORD_SIZE];
    const char next = grid[at];
    if (!is_word_char(grid[gone]) && (next == '\0' || is_word_char(next)) && word_before(gone, word) > 0)
        forget_document_word(word);
}

} // namespace

// Called with every token before it is carried out. A word is finished when
// something other than a letter is typed right behind it, or a line break;
// it joins the document's words then. A mark typed right after an accepted
// word takes the place of the space the accept typed; a space that was there
// already is the user's, and the mark goes in before it, the cursor staying
// behind it ("quite| yy", then ".", gives "quite. |yy"). True when the token
// has been dealt with here.
bool before_typing(const char *token_text)
{
    const bool command = token_text[0] == '#' && token_text[1] != '\0';
    const bool ends_word = command ? strcmp(token_text, "#linebreak") == 0 : !is_word_char(token_text[0]);
    char word[WORD_SIZE];
    if (ends_word && word_before(editor_state.cursor, word) > 0)
        add_document_word(word);
    if (strcmp(token_text, "#backspace") == 0)
        before_deleting();

    const int32_t cursor = editor_state.cursor;
    if (!command && token_text[0] != '\0' && token_text[1] == '\0' && strchr(ATTACHING_MARKS, token_text[0]) &&
        editor_state.words.accept_end == cursor && cursor > 0 && editor_state.text_grid[cursor - 1] == ' ') {
        editor_state.words.accept_end = 0;
        if (!editor_state.words.accept_stepped) {
            backspace();
            return false;
        }
        if (insert_text(cursor - 1, token_text))
            editor_state.cursor++;
        return true;
    }
    return false;
}
