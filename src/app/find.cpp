// Finding text: the prompt in the notice line, and the search of the grid.
//
// "#find" turns the notice line into a prompt; the strokes write the term
// there instead of into the document, "#backspace" takes its last character
// back, and "#linebreak" or the mode button ends it and finds it. The cursor
// goes to the next place after it that holds the term, letters in either
// case, going on from the top past the text's end. "#findnext" looks for the
// same term again.
#include "app/editor.h"
#include "document/document_files.h"

#include <cstdio>
#include <cstring>

/* ---------- matching ---------- */

// Whether the term's letters after its first stand at `at` on, in either
// case: Latin-9's, so "É" finds "é". Never inlined into the scan that calls
// it, whose every byte would otherwise pay for the registers its calls of
// lower_case take.
__attribute__((noinline)) static bool same_letters(const char *text, const char *term, int32_t at, int32_t length)
{
    for (int32_t i = 1; i < length; i++)
        if (lower_case(text[at + i]) != lower_case(term[i]))
            return false;
    return true;
}

// A term that begins with a space would otherwise be found in the fill
// behind a line's '\n', which is layout and no part of the text.
static bool in_fill(const char *grid, int32_t at)
{
    const int32_t column = at % ROW_WIDTH;
    return memchr(grid + at - column, '\n', static_cast<size_t>(column)) != NULL;
}

// The first place from `from` on, before `to`, where the whole term stands
// by the time the text ends at `end`. A line's characters stand one after the
// other in its rows, and the term holds no '\n', so no match crosses a line
// end. The first letter is tested as it is, in both cases, before anything
// more: that is the whole cost at nearly every byte of the text. In the grid
// a match may not begin in a fill; a file has none.
static int32_t find_between(const char *text, const char *term, int32_t from, int32_t to, int32_t end, bool grid)
{
    const int32_t length = static_cast<int32_t>(strlen(term));
    if (to > end - length + 1)
        to = end - length + 1;
    const char first_lower = lower_case(term[0]), first_upper = upper_case(term[0]);
    for (int32_t at = from; at < to; at++) {
        const char c = text[at];
        if ((c == first_lower || c == first_upper) && same_letters(text, term, at, length) &&
            !(grid && in_fill(text, at)))
            return at;
    }
    return -1;
}

int32_t find_in_bytes(const char *bytes, int32_t size, const char *term)
{
    if (term[0] == '\0')
        return -1;
    return find_between(bytes, term, 0, size, size, false);
}

int32_t find_in_grid(const char *term, int32_t from)
{
    if (term[0] == '\0')
        return -1;
    const int32_t end = text_length();
    const char *grid = editor_state.text_grid;
    const int32_t after = find_between(grid, term, from + 1, end, end, true);
    if (after >= 0)
        return after;
    return find_between(grid, term, 0, from + 1, end, true);
}

/* ---------- finding ---------- */

// The view follows the cursor at once: one row a frame, a find far down
// the text would take seconds to show it.
void find_next()
{
    find_state &find = editor_state.find;
    if (find.sought[0] == '\0') {
        open_find_prompt();
        return;
    }
    const int32_t at = find_in_grid(find.sought, editor_state.cursor);
    if (at < 0) {
        show_notice("Not found", COLOUR_BLACK);
        return;
    }
    editor_state.cursor = at;
    const int32_t shown = editor_state.cursor - editor_state.view_top;
    if (shown < 0 || shown >= VIEW_BYTES)
        view_on_cursor();
}

// The link button while the prompt is open: the list of documents, only
// those that hold the term, each with its first line that does.
void find_in_every_document()
{
    find_state &find = editor_state.find;
    find.prompt_open = 0;
    if (find.term[0] != '\0')
        memcpy(find.sought, find.term, sizeof find.sought);
    if (find.sought[0] == '\0')
        return;
    find.narrowed = 1;
    open_found_list();
}

/* ---------- the prompt ---------- */

void open_find_prompt()
{
    editor_state.find.prompt_open = 1;
    editor_state.find.term[0] = '\0';
}

// An empty prompt finds the last term again, as Enter alone does in most
// editors' find.
void end_find_prompt()
{
    find_state &find = editor_state.find;
    find.prompt_open = 0;
    if (find.term[0] != '\0')
        memcpy(find.sought, find.term, sizeof find.sought);
    find_next();
}

// The shifts still act, so capitals and punctuation can be looked for, and
// so do the accents; every other command is dropped while the prompt is open. Text that would
// overflow the term is dropped whole.
bool find_prompt_takes(const char *token_text)
{
    find_state &find = editor_state.find;
    if (!find.prompt_open || strcmp(token_text, NO_TOKEN) == 0)
        return false;
    const size_t length = strlen(find.term);
    if (strcmp(token_text, "#backspace") == 0) {
        if (length > 0)
            find.term[length - 1] = '\0';
        return true;
    }
    if (strcmp(token_text, "#linebreak") == 0) {
        end_find_prompt();
        return true;
    }
    if (strcmp(token_text, "#punctuation") == 0 || strcmp(token_text, "#extended") == 0)
        return false;
    // An accent goes on the term's last letter, as in the text, so that an
    // accented letter is looked for as it is written; one that has no such
    // form stays as it is (the prompt holds the notice line).
    const int accent = accent_of_command(token_text);
    if (accent >= 0) {
        const char accented = length > 0 ? with_accent(find.term[length - 1], accent) : '\0';
        if (accented != '\0')
            find.term[length - 1] = accented;
        return true;
    }
    if (token_text[0] == '#' && token_text[1] != '\0')
        return true;
    if (length + strlen(token_text) < sizeof find.term)
        memcpy(find.term + length, token_text, strlen(token_text) + 1);
    return true;
}

// "Find:", the term's end as far as the line holds it, and a '_' where the
// next character goes.
void draw_find_prompt()
{
    const char *term = editor_state.find.term;
    const int room = NOTICE_CHARS - static_cast<int>(strlen(FIND_PROMPT)) - 1;
    const int length = static_cast<int>(strlen(term));
    char line[NOTICE_CHARS + 1];
    snprintf(line, sizeof line, "%s%.*s_", FIND_PROMPT, room, term + (length > room ? length - room : 0));
    paint_text(NOTICE_X, NOTICE_Y, line, COLOUR_BLACK);
}
