// Marking, copying, cutting and pasting.
//
// "#mark" sets a mark at the cursor; the text between it and the cursor is
// the selection, drawn inverted. "#copy" and "#cut" take it, "#paste" puts
// what was taken at the cursor. What was taken stays while the editor runs,
// across links and going back, so text moves from one document to another.
// A cut and a paste are each one undo step; the mark goes with any edit, as
// the text it was set in has changed under it.
#include "app/editor.h"

#include <cstdio>
#include <cstring>

/* ---------- the mark ---------- */

void drop_mark()
{
    editor_state.clip.marked = 0;
}

void set_mark()
{
    clip_state &clip = editor_state.clip;
    if (clip.marked) {
        drop_mark();
        show_notice("Mark dropped", COLOUR_BLACK);
        return;
    }
    clip.marked = 1;
    clip.mark = editor_state.cursor;
    show_notice("Mark set", COLOUR_BLACK);
}

// The cursor may stand on either side of the mark.
bool selection(int32_t &from, int32_t &to)
{
    const clip_state &clip = editor_state.clip;
    if (!clip.marked)
        return false;
    from = clip.mark < editor_state.cursor ? clip.mark : editor_state.cursor;
    to = clip.mark < editor_state.cursor ? editor_state.cursor : clip.mark;
    return from < to;
}

/* ---------- taking it ---------- */

// The selection's content into the clip: each row up to its '\n', the fill
// behind it left out. How many characters that is, or -1 when there is
// nothing to take or too much (the clip then keeps what it held).
static int32_t take_selection()
{
    int32_t from, to;
    if (!selection(from, to)) {
        show_notice("Nothing marked", COLOUR_BLACK);
        return -1;
    }
    const char *grid = editor_state.text_grid;
    int32_t length = 0;
    for (int32_t at = from; at < to; at = grid[at] == '\n' ? (at / ROW_WIDTH + 1) * ROW_WIDTH : at + 1)
        length++;
    if (length >= CLIP_SIZE) {
        show_notice("Too much to take", COLOUR_RED);
        return -1;
    }
    clip_state &clip = editor_state.clip;
    length = 0;
    for (int32_t at = from; at < to; at = grid[at] == '\n' ? (at / ROW_WIDTH + 1) * ROW_WIDTH : at + 1)
        clip.text[length++] = grid[at];
    clip.text[length] = '\0';
    clip.length = length;
    return length;
}

static void say_taken(const char *done, int32_t length)
{
    char notice[48];
    snprintf(notice, sizeof notice, "%s %ld char%s", done, static_cast<long>(length), length == 1 ? "" : "s");
    show_notice(notice, COLOUR_BLACK);
}

void copy_selection()
{
    const int32_t length = take_selection();
    if (length < 0)
        return;
    drop_mark();
    say_taken("Copied", length);
}

// The list of documents is never edited: a cut there is a copy, and says so.
void cut_selection()
{
    if (editor_state.read_only) {
        if (take_selection() >= 0) {
            drop_mark();
            show_notice("Copied: read-only", COLOUR_BLACK);
        }
        return;
    }
    int32_t from, to;
    if (!selection(from, to) || take_selection() < 0)
        return;
    const clip_state &clip = editor_state.clip;
    if (!replace_as_one_step(from, clip.text, clip.length, ""))
        return;
    drop_mark();
    editor_state.cursor = from;
    say_taken("Cut", clip.length);
}

/* ---------- putting it back ---------- */

// The room is checked before anything goes in: every line break may take a
// row of its own, and a paste refused halfway would be half an undo step.
static bool room_for_clip()
{
    const clip_state &clip = editor_state.clip;
    int32_t breaks = 0;
    for (int32_t i = 0; i < clip.length; i++)
        breaks += clip.text[i] == '\n';
    if (text_length() + clip.length + (breaks + 1) * ROW_WIDTH < TEXT_LIMIT)
        return true;
    show_notice("Document is full", COLOUR_RED);
    return false;
}

void paste_clip()
{
    const clip_state &clip = editor_state.clip;
    if (clip.length == 0) {
        show_notice("Nothing to paste", COLOUR_BLACK);
        return;
    }
    if (!editor_state.read_only && !room_for_clip())
        return;
    const int32_t at = editor_state.cursor;
    if (!replace_as_one_step(at, "", 0, clip.text))
        return;
    editor_state.cursor = offset_after(at, clip.length);
}
