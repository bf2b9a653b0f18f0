// Token dispatch: a recognised token typed into the document or carried out.
#include "app/editor.h"

#include <cstring>

namespace {

/* ---------- the command words ---------- */

void shift_to_punctuation() { editor_state.punct_shift = 1; }
void shift_to_extended() { editor_state.extended_shift = 1; }
void cursor_left() { move_cursor(MOVE_LEFT); }
void cursor_right() { move_cursor(MOVE_RIGHT); }
void cursor_up() { move_cursor(MOVE_UP); }
void cursor_down() { move_cursor(MOVE_DOWN); }

// Each command word, the name the preview and the help give it, and what it does.
const struct {
    const char *word;
    const char *name;
    void (*carry_out)();
} commands[] = {
    {"#backspace", "backspace", backspace},
    {"#linebreak", "line break", insert_line_break},
    {"#punctuation", "punctuation", shift_to_punctuation},
    {"#extended", "extended", shift_to_extended},
    {"#cursorleft", "cursor left", cursor_left},
    {"#cursorright", "cursor right", cursor_right},
    {"#cursorup", "cursor up", cursor_up},
    {"#cursordown", "cursor down", cursor_down},
    {"#find", "find", open_find_prompt},
    {"#findnext", "find next", find_next},
    {"#mark", "mark", set_mark},
    {"#copy", "copy", copy_selection},
    {"#cut", "cut", cut_selection},
    {"#paste", "paste", paste_clip},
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
                commands[i].carry_out();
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
