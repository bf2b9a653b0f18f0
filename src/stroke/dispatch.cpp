// Token dispatch: a recognised token typed into the document or carried out.
#include "app/editor.h"

#include <cstdio>
#include <cstring>

namespace {

/* ---------- the command words ---------- */

void shift_to_punctuation() { editor_state.punct_shift = 1; }
void shift_to_extended() { editor_state.extended_shift = 1; }
void cursor_left() { move_cursor(MOVE_LEFT); }
void cursor_right() { move_cursor(MOVE_RIGHT); }
void cursor_up() { move_cursor(MOVE_UP); }
void cursor_down() { move_cursor(MOVE_DOWN); }

/* ---------- accents ---------- */

// The character before the cursor: -1 when there is none, or it is a line
// break, which no accent goes on.
int32_t character_before_cursor()
{
    const int32_t cursor = editor_state.cursor;
    const char *grid = editor_state.text_grid;
    if (cursor <= 0 || cursor > text_length())
        return -1;
    if (cursor % ROW_WIDTH == 0 && memchr(grid + cursor - ROW_WIDTH, '\n', ROW_WIDTH) != NULL)
        return -1;
    return cursor - 1;
}

// A writer says the accent after the letter, as they would aloud: the
// letter before the cursor takes it, in place of any it had, as one edit
// that undo takes back whole. A letter that has no such form stays as it is,
// and the notice says why nothing changed.
void put_accent(int accent, const char *name)
{
    const int32_t at = character_before_cursor();
    const char letter = at < 0 ? '\0' : editor_state.text_grid[at];
    const char accented = at < 0 ? '\0' : with_accent(letter, accent);
    if (accented == '\0') {
        char notice[NOTICE_CHARS + 1];
        if (is_letter(letter))
            snprintf(notice, sizeof notice, "No %s on %c", name, letter);
        else
            snprintf(notice, sizeof notice, "No %s here", name);
        show_notice(notice, COLOUR_BLACK);
        return;
    }
    if (accented == letter)
        return;
    const char removed[2] = {letter, '\0'};
    const char inserted[2] = {accented, '\0'};
    replace_as_one_step(at, removed, 1, inserted);
}

/* ---------- the table of commands ---------- */

// Each command word, the name the preview and the help give it, and what it
// does: a routine, or for an accent command the accent it puts on.
const int NOT_AN_ACCENT = -1;
const struct {
    const char *word;
    const char *name;
    void (*carry_out)();
    int accent;
} commands[] = {
    {"#backspace", "backspace", backspace, NOT_AN_ACCENT},
    {"#linebreak", "line break", insert_line_break, NOT_AN_ACCENT},
    {"#punctuation", "punctuation", shift_to_punctuation, NOT_AN_ACCENT},
    {"#extended", "extended", shift_to_extended, NOT_AN_ACCENT},
    {"#cursorleft", "cursor left", cursor_left, NOT_AN_ACCENT},
    {"#cursorright", "cursor right", cursor_right, NOT_AN_ACCENT},
    {"#cursorup", "cursor up", cursor_up, NOT_AN_ACCENT},
    {"#cursordown", "cursor down", cursor_down, NOT_AN_ACCENT},
    {"#find", "find", open_find_prompt, NOT_AN_ACCENT},
    {"#findnext", "find next", find_next, NOT_AN_ACCENT},
    {"#mark", "mark", set_mark, NOT_AN_ACCENT},
    {"#copy", "copy", copy_selection, NOT_AN_ACCENT},
    {"#cut", "cut", cut_selection, NOT_AN_ACCENT},
    {"#paste", "paste", paste_clip, NOT_AN_ACCENT},
    {"#acute", "acute", NULL, ACCENT_ACUTE},
    {"#grave", "grave", NULL, ACCENT_GRAVE},
    {"#circumflex", "circumflex", NULL, ACCENT_CIRCUMFLEX},
    {"#diaeresis", "diaeresis", NULL, ACCENT_DIAERESIS},
    {"#tilde", "tilde", NULL, ACCENT_TILDE},
    {"#cedilla", "cedilla", NULL, ACCENT_CEDILLA},
    {"#ring", "ring", NULL, ACCENT_RING},
    {"#caron", "caron", NULL, ACCENT_CARON},
};

} // namespace

/* ---------- dispatch ---------- */

// "nothing" for a word that names no command, which dispatch drops.
const char *command_name(const char *word)
{
    for (size_t i = 0; i < sizeof commands / sizeof commands[0]; i++)
        if (strcmp(word, commands[i].word) == 0)
            return commands[i].name;
    return "nothing";
}

int accent_of_command(const char *word)
{
    for (size_t i = 0; i < sizeof commands / sizeof commands[0]; i++)
        if (strcmp(word, commands[i].word) == 0)
            return commands[i].accent;
    return NOT_AN_ACCENT;
}

const char *command_of_accent(int accent)
{
    for (size_t i = 0; i < sizeof commands / sizeof commands[0]; i++)
        if (commands[i].accent == accent && accent != NOT_AN_ACCENT)
            return commands[i].word;
    return NULL;
}

// A word after '#' that names no command is dropped rather than typed: it is
// most likely a command misspelt in the table, and typing it would litter the
// document. A lone '#' is just the character.
static void carry_out_token(const char *token_text)
{
    if (strcmp(token_text, NO_TOKEN) == 0)
        return;
    if (find_prompt_takes(token_text))
        return;
    if (before_typing(token_text))
        return;
    if (token_text[0] == '#' && token_text[1] != '\0') {
        for (size_t i = 0; i < sizeof commands / sizeof commands[0]; i++)
            if (strcmp(token_text, commands[i].word) == 0) {
                if (commands[i].carry_out)
                    commands[i].carry_out();
                else
                    put_accent(commands[i].accent, commands[i].name);
                return;
            }
        return;
    }
    // The cursor moves on only past text that really went in.
    if (insert_text(editor_state.cursor, token_text))
        editor_state.cursor += static_cast<int32_t>(strlen(token_text));
}

// Whatever one token changes is one step to undo.
void dispatch_token(const char *token_text)
{
    open_undo_step();
    carry_out_token(token_text);
    close_undo_step();
}
