// The recovery file: unsaved edits kept beside their document, so that a
// power cut (two AA cells running flat mid-sentence) loses at most the last
// couple of seconds of typing.
//
// ".name.recovery" sits in the document's folder; no document can have that
// name, since a link's name never begins with '.'. It is written atomically
// and flushed, like a save, once the oldest edit not in it is
// RECOVERY_DELAY_FRAMES old, so storage sees at most one write per delay
// while the user types. A save removes it; so does the quit pair, which
// leaves without saving on purpose. Opening a document whose recovery file
// is there shows the recovered text, unsaved, and leaves the file itself
// alone until the user saves.
#include "app/editor.h"
#include "document/document_files.h"

#include <cstdio>
#include <cstring>
#include <fcntl.h>

namespace {

void recovery_name(char *name, size_t size)
{
    snprintf(name, size, ".%s.recovery", editor_state.doc_name);
}

} // namespace

/* ---------- keeping it ---------- */

void note_edit()
{
    editor_state.unsaved = 1;
    if (!editor_state.recovery_pending) {
        editor_state.recovery_pending = 1;
        editor_state.recovery_since = editor_state.frame_count;
    }
}

// Nothing new since the last copy; and a document whose file was refused
// has no text of its own to recover.
static bool recovery_due()
{
    return editor_state.unsaved && editor_state.recovery_pending && !editor_state.save_locked;
}

// The document's content, gathered already, as its recovery file.
static void write_recovery_content(const char *content, int32_t size)
{
    editor_state.recovery_pending = 0;
    char name[NAME_SIZE + 16];
    recovery_name(name, sizeof name);
    // Edits undone, back to the file's own text: nothing is unsaved any more.
    if (content_hash(content, size) == editor_state.file_hash) {
        editor_state.unsaved = 0;
        unlink(name);
        return;
    }
    // A recovery file that cannot be written is tried again after the next
    // edit; the document's own saves say what is wrong with its folder.
    replace_file(name, content, size, NULL);
}

void write_recovery_file()
{
    if (!recovery_due())
        return;
    int32_t size = gather_content();
    write_recovery_content(editor_state.scratch, size);
}

void bring_recovery_file_up_to_date(const char *content, int32_t size)
{
    if (recovery_due())
        write_recovery_content(content, size);
}

void keep_recovery_file()
{
    if (editor_state.recovery_pending &&
        editor_state.frame_count - editor_state.recovery_since >= RECOVERY_DELAY_FRAMES)
        write_recovery_file();
}

void remove_recovery_file()
{
    char name[NAME_SIZE + 16];
    recovery_name(name, sizeof name);
    unlink(name);
}

/* ---------- taking it back ---------- */

// The end of what differs between the two texts, in the second: its length
// less the tail the two share, a tail that does not reach into the head
// they share.
static int32_t end_of_difference(const char *was, int32_t was_size, const char *is, int32_t is_size)
{
    int32_t head = 0;
    while (head < was_size && head < is_size && was[head] == is[head])
        head++;
    int32_t tail = 0;
    while (tail < was_size - head && tail < is_size - head && was[was_size - 1 - tail] == is[is_size - 1 - tail])
        tail++;
    return is_size - tail;
}

// The grid offset of the content's byte `index`: a line's bytes stand one
// after the other, and the next line begins on the row after its '\n'.
static int32_t grid_offset_of(int32_t index)
{
    const char *grid = editor_state.text_grid;
    const int32_t end = text_length();
    int32_t offset = 0;
    for (int32_t seen = 0; seen < index && offset < end; seen++)
        offset = grid[offset] == '\n' ? (offset / ROW_WIDTH + 1) * ROW_WIDTH : offset + 1;
    return offset < end ? offset : end;
}

int32_t take_recovery_file(int32_t file_size)
{
    char name[NAME_SIZE + 16];
    recovery_name(name, sizeof name);
    file_descriptor file(open_file(name, O_RDONLY | O_NONBLOCK));
    if (file.fd < 0)
        return -1;
    // One that cannot be taken back is left where it is, for the user to find.
    int32_t size = 0;
    if (read_document_file(file.fd, file_bytes, size, NULL) != NULL)
        return -1;
    const int32_t edited_to = end_of_difference(editor_state.scratch, file_size, file_bytes, size);
    lay_out_file(file_bytes, size);
    int32_t laid_out = gather_content();
    // The recovery file holds the grid now: nothing is due for it.
    editor_state.recovery_pending = 0;
    // A save that was cut off after the document was written, before its
    // recovery file was removed: the file holds the text already.
    editor_state.unsaved = content_hash(editor_state.scratch, laid_out) != editor_state.file_hash;
    if (!editor_state.unsaved) {
        unlink(name);
        return -1;
    }
    show_notice("Recovered", COLOUR_BLACK);
    return grid_offset_of(edited_to);
}
