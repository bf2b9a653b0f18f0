// Undo and redo: the history of the open document's edits.
//
// A step is what one token or one accept changed, seen on the content: at one
// place some characters gave way to others (a letter typed, a word's rest and
// its space, a line break, a backspace, a mark in the place of a space). So a
// step is taken back with one edit of the grid, and made again with one,
// never more than the edit itself cost. Letters are steps of their own, not
// joined into words: a stroke costs a writer a second or more, and an undo
// that took back a whole word for one wrong letter would cost the word's
// other letters again. A held undo button repeats, which takes a word back
// nearly as fast.
//
// The steps are a ring of UNDO_STEPS records, and their characters a ring of
// UNDO_TEXT_SIZE bytes; when either is full, the oldest steps are given up.
#include "app/editor.h"
#include "document/document_files.h"

#include <cstdio>
#include <cstring>

namespace {

/* ---------- the ring ---------- */

undo_step &step_at(int32_t index)
{
    return editor_state.undo.steps[(editor_state.undo.first + index) % UNDO_STEPS];
}

int32_t position()
{
    return editor_state.undo.given_up + editor_state.undo.done;
}

// The file holds the text of this very position; the history learns it
// lazily, from the unsaved mark, before it moves.
void note_saved_position()
{
    if (!editor_state.save.unsaved)
        editor_state.undo.saved = position();
}

uint32_t text_used()
{
    if (editor_state.undo.count == 0)
        return 0;
    return editor_state.undo.text_end - step_at(0).text_start;
}

void give_up_oldest()
{
    editor_state.undo.first = (editor_state.undo.first + 1) % UNDO_STEPS;
    editor_state.undo.count--;
    editor_state.undo.done--;
    editor_state.undo.given_up++;
}

// A new edit after an undo: what could be redone is gone, and with it the
// saved text if it lay there.
void drop_redo_steps()
{
    if (editor_state.undo.count == editor_state.undo.done)
        return;
    editor_state.undo.count = editor_state.undo.done;
    editor_state.undo.text_end = step_at(editor_state.undo.done).text_start;
    if (editor_state.undo.saved > position())
        editor_state.undo.saved = -1;
}

void write_text(const char *text, int32_t length)
{
    for (int32_t i = 0; i < length; i++)
        editor_state.undo.text[(editor_state.undo.text_end + i) % UNDO_TEXT_SIZE] = text[i];
    editor_state.undo.text_end += static_cast<uint32_t>(length);
}

void read_text(uint32_t from, int32_t length, char *into)
{
    for (int32_t i = 0; i < length; i++)
        into[i] = editor_state.undo.text[(from + i) % UNDO_TEXT_SIZE];
    into[length] = '\0';
}

void push_step(const undo_step &recorded)
{
    drop_redo_steps();
    const uint32_t length = static_cast<uint32_t>(recorded.removed_length + recorded.inserted_length);
    while (editor_state.undo.count > 0 &&
           (editor_state.undo.count == UNDO_STEPS || text_used() + length > static_cast<uint32_t>(UNDO_TEXT_SIZE)))
        give_up_oldest();
    undo_step &step = step_at(editor_state.undo.count);
    step = recorded;
    step.text_start = editor_state.undo.text_end;
    write_text(editor_state.undo.removed, recorded.removed_length);
    write_text(editor_state.undo.inserted, recorded.inserted_length);
    editor_state.undo.count++;
    editor_state.undo.done++;
}

/* ---------- recording ---------- */

bool open_step_is_empty()
{
    return editor_state.undo.open.at < 0;
}

// An edit with no step open (the loader laying out a file, a test's own
// edit) leaves the history behind the text: it is given up whole rather than
// replayed onto a text it no longer fits.
bool recording()
{
    if (editor_state.undo.applying)
        return false;
    if (editor_state.undo.depth == 0) {
        forget_undo_history();
        return false;
    }
    return !editor_state.undo.broken;
}

bool holds_line_break(const char *text, int32_t length)
{
    return memchr(text, '\n', static_cast<size_t>(length)) != NULL;
}

} // namespace

void forget_undo_history()
{
    editor_state.undo.first = 0;
    editor_state.undo.count = 0;
    editor_state.undo.done = 0;
    editor_state.undo.given_up = 0;
    editor_state.undo.saved = -1;
    editor_state.undo.text_end = 0;
    editor_state.undo.broken = 0;
    editor_state.undo.open.at = -1;
}

void open_undo_step()
{
    if (editor_state.undo.depth++ > 0)
        return;
    note_saved_position();
    undo_step &step = editor_state.undo.open;
    step.at = -1;
    step.removed_length = 0;
    step.inserted_length = 0;
    step.cursor_before = editor_state.cursor;
    step.view_before = editor_state.view_top;
    editor_state.undo.broken = 0;
}

// The characters a step inserts stand one after the other in the grid as
// long as none is a line break; only then can more be put in among them.
void record_insertion(int32_t offset, const char *text, int32_t length)
{
    if (!recording())
        return;
    undo_step &step = editor_state.undo.open;
    if (text[0] == '\n')
        length = 1;   // a line break and its fill
    if (open_step_is_empty())
        step.at = offset;
    const int32_t into = offset - step.at;
    if (into < 0 || into > step.inserted_length || step.inserted_length + length >= UNDO_PENDING_SIZE ||
        (step.inserted_length > 0 && (holds_line_break(text, length) ||
                                      holds_line_break(editor_state.undo.inserted, step.inserted_length)))) {
        editor_state.undo.broken = 1;
        return;
    }
    char *inserted = editor_state.undo.inserted;
    memmove(inserted + into + length, inserted + into, static_cast<size_t>(step.inserted_length - into));
    memcpy(inserted + into, text, static_cast<size_t>(length));
    step.inserted_length += length;
}

// A deletion in an empty step is what the step removes; one among the
// characters the step has inserted takes that character out again.
void record_deletion(int32_t offset, char gone)
{
    if (!recording())
        return;
    undo_step &step = editor_state.undo.open;
    if (open_step_is_empty()) {
        step.at = offset;
        editor_state.undo.removed[0] = gone;
        step.removed_length = 1;
        return;
    }
    const int32_t from = offset - step.at;
    if (gone == '\n' || from < 0 || from >= step.inserted_length ||
        holds_line_break(editor_state.undo.inserted, step.inserted_length)) {
        editor_state.undo.broken = 1;
        return;
    }
    char *inserted = editor_state.undo.inserted;
    memmove(inserted + from, inserted + from + 1, static_cast<size_t>(step.inserted_length - from - 1));
    step.inserted_length--;
}

static void record_replacement(int32_t at, const char *removed, int32_t removed_length, const char *inserted,
                               int32_t inserted_length)
{
    if (!recording())
        return;
    undo_step &step = editor_state.undo.open;
    if (!open_step_is_empty() || removed_length >= UNDO_PENDING_SIZE || inserted_length >= UNDO_PENDING_SIZE) {
        editor_state.undo.broken = 1;
        return;
    }
    step.at = at;
    memcpy(editor_state.undo.removed, removed, static_cast<size_t>(removed_length));
    memcpy(editor_state.undo.inserted, inserted, static_cast<size_t>(inserted_length));
    step.removed_length = removed_length;
    step.inserted_length = inserted_length;
}

// A cut or a paste edits many lines at once, and an accent changes a
// character in place, which the grid's edits cannot record piece by piece: the
// replacement is made unrecorded and given to the step whole.
bool replace_as_one_step(int32_t at, const char *removed, int32_t removed_length, const char *inserted)
{
    editor_state.undo.applying = 1;
    const bool done = replace_text(at, removed_length, inserted);
    editor_state.undo.applying = 0;
    if (done)
        record_replacement(at, removed, removed_length, inserted, static_cast<int32_t>(strlen(inserted)));
    return done;
}

void close_undo_step()
{
    if (editor_state.undo.depth == 0 || --editor_state.undo.depth > 0)
        return;
    undo_step &step = editor_state.undo.open;
    if (editor_state.undo.broken) {
        forget_undo_history();
        return;
    }
    const bool changed = step.removed_length != step.inserted_length ||
                         memcmp(editor_state.undo.removed, editor_state.undo.inserted,
                                static_cast<size_t>(step.removed_length)) != 0;
    if (open_step_is_empty() || !changed) {
        step.at = -1;
        return;
    }
    step.cursor_after = editor_state.cursor;
    step.view_after = editor_state.view_top;
    push_step(step);
    step.at = -1;
}

/* ---------- taking steps back and again ---------- */

namespace {

// "Undone" or "Redone", and the step by what it typed, or by what it
// deleted: the notice line holds 17 characters.
void announce(const char *done, const undo_step &step, const char *removed, const char *inserted)
{
    char notice[64];
    const char *text = inserted;
    const char *what = "";
    if (step.inserted_length == 0) {
        text = removed;
        what = "del ";
    }
    if (strcmp(text, "\n") == 0) {
        snprintf(notice, sizeof notice, "%s %s%s", done, what, what[0] ? "break" : "line break");
    } else {
        const int room = NOTICE_CHARS - static_cast<int>(strlen(done) + strlen(what)) - 3;
        const int length = static_cast<int>(strlen(text));
        if (length > room)
            snprintf(notice, sizeof notice, "%s %s\"~%.*s\"", done, what, room - 1, text + length - (room - 1));
        else
            snprintf(notice, sizeof notice, "%s %s\"%.*s\"", done, what, room, text);
    }
    // A cut's or a paste's lines show on the one line of the notice.
    for (char *c = notice; *c; c++)
        if (*c == '\n')
            *c = ' ';
    show_notice(notice, COLOUR_BLACK);
}

// The step's `from` characters give way to its `to` ones; the unsaved mark
// then says whether this is the text the file holds, and the recovery file
// follows the text, as after any edit.
void apply(const undo_step &step, bool backwards)
{
    char *removed = editor_state.undo.replayed[0], *inserted = editor_state.undo.replayed[1];
    read_text(step.text_start, step.removed_length, removed);
    read_text(step.text_start + static_cast<uint32_t>(step.removed_length), step.inserted_length, inserted);
    note_saved_position();
    editor_state.undo.applying = 1;
    const bool done = backwards ? replace_text(step.at, step.inserted_length, removed)
                                : replace_text(step.at, step.removed_length, inserted);
    editor_state.undo.applying = 0;
    if (!done) {
        // Never expected: the text is the very one the step left. Replaying
        // the rest onto another text would spoil it.
        forget_undo_history();
        return;
    }
    editor_state.undo.done += backwards ? -1 : 1;
    editor_state.cursor = backwards ? step.cursor_before : step.cursor_after;
    editor_state.view_top = backwards ? step.view_before : step.view_after;
    if (position() == editor_state.undo.saved)
        back_to_file_text();
    announce(backwards ? "Undone" : "Redone", step, removed, inserted);
}

} // namespace

void undo()
{
    if (editor_state.undo.done == 0) {
        show_notice("Nothing to undo", COLOUR_BLACK);
        return;
    }
    apply(step_at(editor_state.undo.done - 1), true);
}

void redo()
{
    if (editor_state.undo.done == editor_state.undo.count) {
        show_notice("Nothing to redo", COLOUR_BLACK);
        return;
    }
    apply(step_at(editor_state.undo.done), false);
}
