// The text grid: the document in rows of ROW_WIDTH bytes, and its four edits.
//
// For a given content there is exactly one layout: a line fills whole rows
// from column 0, its '\n' is followed by spaces to the end of that row, and
// only zeros follow the text. Every edit here is therefore worked out on the
// one line it touches: the line's bytes slide along within their rows, and
// the line may need one row more or less (or many more, for a long insert).
// The rows below such a line move by whole rows unchanged, which is one
// memmove of the rest of the text, however long that rest is.
#include "app/editor.h"

#include <cstring>

namespace {

/* ---------- positions in the layout ---------- */

inline int32_t row_start(int32_t offset) { return offset / ROW_WIDTH * ROW_WIDTH; }
inline int32_t next_row_start(int32_t offset) { return row_start(offset) + ROW_WIDTH; }

// The '\n' that ends the line holding `offset`, or the terminator when that
// is the last line and it has none. Lines are contiguous bytes from their
// first row to their '\n', so this is a plain scan.
int32_t line_end(int32_t offset)
{
    return offset + static_cast<int32_t>(strcspn(editor_state.text_grid + offset, "\n"));
}

// The text end, from an offset at or before it. Every byte of the text is
// non-zero and every byte behind it is zero, so one probe tells on which side
// of the end it lies, and halving finds the end in 19 probes: a whole-row
// move then costs the move alone, not a scan of the same bytes before it.
// The last byte of the grid is zero (is_edit_point checks it).
int32_t text_end_from(int32_t from)
{
    const char *grid = editor_state.text_grid;
    int32_t low = from;
    int32_t high = GRID_SIZE - 1;
    while (low < high) {
        const int32_t middle = low + (high - low) / 2;
        if (grid[middle] == 0)
            high = middle;
        else
            low = middle + 1;
    }
    return low;
}

// Where an edit may happen: on a character, a '\n' or the text end, never in
// a fill or beyond the text. A grid without a zero in its last byte has no
// room behind its text at all, and the scans above rely on that zero.
bool is_edit_point(int32_t offset)
{
    const char *grid = editor_state.text_grid;
    if (offset < 0 || offset >= GRID_SIZE || grid[GRID_SIZE - 1] != 0)
        return false;
    if (offset > 0 && grid[offset] == 0 && grid[offset - 1] == 0)
        return false;
    return memchr(grid + row_start(offset), '\n', offset % ROW_WIDTH) == NULL;
}

// The one text with a '\n' that may be inserted: a '\n' and the spaces up to
// the end of its row, which is a line break.
bool is_line_break_text(int32_t offset, const char *text, int32_t length)
{
    return text[0] == '\n' && length == ROW_WIDTH - offset % ROW_WIDTH &&
           strspn(text + 1, " ") == static_cast<size_t>(length - 1);
}

} // namespace

/* ---------- length ---------- */

int32_t text_length()
{
    return static_cast<int32_t>(strnlen(editor_state.text_grid, GRID_SIZE));
}

/* ---------- insertion ---------- */

// Whether a text may end at `end`. Only one that ends in a line break may
// reach the last row's start: a last line without one gains an LF on
// loading, and the row for it.
static bool text_fits(int32_t end, bool ends_in_break)
{
    return end <= TEXT_LIMIT - (ends_in_break ? 0 : 1);
}

// The text would pass the grid's capacity: nothing is written, and the user
// is told why the letter did not go in.
static bool grid_is_full()
{
    show_notice("Document is full", COLOUR_RED);
    return false;
}

// The list of documents is the editor's own page, never edited; a document
// open in another editor is that one's to edit.
static bool is_read_only()
{
    if (editor_state.read_only)
        show_notice("List is read-only", COLOUR_BLACK);
    else if (editor_state.other_writer)
        show_notice("In another editor", COLOUR_RED);
    return editor_state.read_only != 0 || editor_state.other_writer != 0;
}

// The rest of the line, from `offset` through its '\n', slides `length`
// places on, into as many more rows as it needs; a last line without '\n'
// simply grows. A line break fits the same shape: its text fills the row, so
// the rest of the line lands at the next row start with its old '\n' and a
// new fill. Anything that would leave no zero byte behind the text is refused
// before a byte is written, as is an offset where no edit may happen and a
// '\n' that is not a whole line break.
bool insert_text(int32_t offset, const char *text)
{
    if (text == NULL || !is_edit_point(offset) || is_read_only())
        return false;
    const size_t text_size = strnlen(text, GRID_SIZE);
    if (text_size >= static_cast<size_t>(GRID_SIZE))
        return false;
    const int32_t length = static_cast<int32_t>(text_size);
    if (length == 0)
        return true;
    if (memchr(text, '\n', text_size) != NULL && !is_line_break_text(offset, text, length))
        return false;

    char *grid = editor_state.text_grid;
    const int32_t end = line_end(offset);
    if (grid[end] == 0) {
        // The last line has no '\n': the text simply grows, zeros are behind
        // it, and it may end in the line break typed at its end.
        if (!text_fits(end + length, offset == end && text[0] == '\n'))
            return grid_is_full();
        memmove(grid + offset + length, grid + offset, end - offset);
        memcpy(grid + offset, text, text_size);
        record_insertion(offset, text, length);
        note_edit();
        return true;
    }

    const int32_t newline = end + length;
    const int32_t more_rows = newline / ROW_WIDTH - end / ROW_WIDTH;
    if (more_rows > 0) {
        const int32_t below = next_row_start(end);
        const int32_t text_end = text_end_from(below);
        // A text that ends without a line break gains one on loading, so it
        // needs the row it would take.
        const int32_t last_row = row_start(text_end - 1);
        const bool ends_in_break = memchr(grid + last_row, '\n', text_end - last_row) != NULL;
        if (!text_fits(text_end + more_rows * ROW_WIDTH, ends_in_break))
            return grid_is_full();
        memmove(grid + below + more_rows * ROW_WIDTH, grid + below, text_end - below);
    }
    memmove(grid + offset + length, grid + offset, end + 1 - offset);
    memcpy(grid + offset, text, text_size);
    memset(grid + newline + 1, ' ', next_row_start(newline) - newline - 1);
    record_insertion(offset, text, length);
    note_edit();
    return true;
}

void insert_line_break()
{
    const int32_t cursor = editor_state.cursor;
    if (cursor < 0 || cursor >= GRID_SIZE)
        return;
    char line_break[ROW_WIDTH + 1] = {};
    const int32_t length = ROW_WIDTH - cursor % ROW_WIDTH;
    line_break[0] = '\n';
    memset(line_break + 1, ' ', length - 1);
    if (insert_text(cursor, line_break))
        editor_state.cursor = next_row_start(cursor);
}

/* ---------- deletion ---------- */

// Takes out the grid's bytes from `from` up to `to`: characters of one line,
// or a '\n' with the fill behind it (`to` the next row's start), which joins
// the next line to it. The rest of the line slides back, and when it needs
// fewer rows, the rows below move up by as many, in one move.
static void remove_bytes(int32_t from, int32_t to)
{
    char *grid = editor_state.text_grid;
    const int32_t gone = to - from;
    const int32_t end = line_end(to);
    if (grid[end] == 0) {
        memmove(grid + from, grid + to, end - to);
        memset(grid + end - gone, 0, gone);
        return;
    }
    memmove(grid + from, grid + to, end + 1 - to);
    const int32_t newline = end - gone;
    const int32_t fewer_rows = end / ROW_WIDTH - newline / ROW_WIDTH;
    if (fewer_rows > 0) {
        const int32_t below = next_row_start(end);
        const int32_t text_end = text_end_from(below);
        memmove(grid + below - fewer_rows * ROW_WIDTH, grid + below, text_end - below);
        memset(grid + text_end - fewer_rows * ROW_WIDTH, 0, fewer_rows * ROW_WIDTH);
    }
    memset(grid + newline + 1, ' ', next_row_start(newline) - newline - 1);
}

// Deletes the one character before the cursor as the content sees it. After
// a wrapped row that is the row's last byte; at the start of a line it is the
// '\n' of the line above, and its fill goes with it, so the line joins the
// one above. Either way fewer than ROW_WIDTH bytes go, so the line loses at
// most one row, and the rows below then move up by one.
void backspace()
{
    const int32_t cursor = editor_state.cursor;
    if (cursor <= 0 || !is_edit_point(cursor) || is_read_only())
        return;
    char *grid = editor_state.text_grid;
    int32_t from = cursor - 1;
    if (cursor % ROW_WIDTH == 0) {
        const void *newline_above = memchr(grid + cursor - ROW_WIDTH, '\n', ROW_WIDTH);
        if (newline_above != NULL)
            from = static_cast<int32_t>(static_cast<const char *>(newline_above) - grid);
    }
    record_deletion(from, grid[from]);
    remove_bytes(from, cursor);
    editor_state.cursor = from;
    note_edit();
}

/* ---------- the edits of undo and redo ---------- */

// The grid offset `characters` characters of the content on from `offset`
// (a line break counts as one, its fill with it); -1 when the text ends first.
int32_t offset_after(int32_t offset, int32_t characters)
{
    const char *grid = editor_state.text_grid;
    int32_t at = offset;
    while (characters > 0) {
        if (at < 0 || at >= GRID_SIZE || grid[at] == 0)
            return -1;
        if (grid[at] == '\n') {
            at = next_row_start(at);
            characters--;
            continue;
        }
        int32_t run = line_end(at) - at;
        if (run > characters)
            run = characters;
        at += run;
        characters -= run;
    }
    return at;
}

// Many lines out: each line's part goes in one remove_bytes, each line break
// in another, which moves the rest of the text up a row.
static void remove_content(int32_t offset, int32_t length)
{
    const char *grid = editor_state.text_grid;
    while (length > 0) {
        if (grid[offset] == '\n') {
            remove_bytes(offset, next_row_start(offset));
            length--;
            continue;
        }
        int32_t run = line_end(offset) - offset;
        if (run > length)
            run = length;
        remove_bytes(offset, offset + run);
        length -= run;
    }
}

// Many lines in, a row's worth of a line or one line break at a time: the
// pieces insert_text takes.
static bool insert_content(int32_t offset, const char *text, int32_t size)
{
    int32_t at = offset;
    for (int32_t i = 0; i < size;) {
        char piece[ROW_WIDTH + 1] = {};
        int32_t n = 0;
        if (text[i] == '\n') {
            piece[0] = '\n';
            memset(piece + 1, ' ', ROW_WIDTH - at % ROW_WIDTH - 1);
            n = 1;
        } else {
            while (n < ROW_WIDTH && i + n < size && text[i + n] != '\n')
                n++;
            memcpy(piece, text + i, static_cast<size_t>(n));
        }
        if (!insert_text(at, piece))
            return false;
        at = text[i] == '\n' ? next_row_start(at) : at + n;
        i += n;
    }
    return true;
}

// The characters of a step stand within one line, or are one line break, so
// deleting them is one remove_bytes, and putting others in one insert_text:
// each moves the rest of the text once at most. Where both are the same
// number of characters of one line (a mark in the place of a space), the
// layout stays as it is, and the new ones simply overwrite the old. A cut's
// or a paste's step spans lines: it goes out and in line by line.
bool replace_text(int32_t offset, int32_t length, const char *text)
{
    if (text == NULL || !is_edit_point(offset) || length < 0 || is_read_only())
        return false;
    char *grid = editor_state.text_grid;
    const int32_t text_size = static_cast<int32_t>(strnlen(text, UNDO_PENDING_SIZE));
    const bool removes_break = length == 1 && grid[offset] == '\n';
    const bool one_line = removes_break || length <= line_end(offset) - offset;
    const bool no_break_in_text = text_size == 1 || memchr(text, '\n', static_cast<size_t>(text_size)) == NULL;
    if (!one_line || !no_break_in_text) {
        if (offset_after(offset, length) < 0)
            return false;
        if (length > 0) {
            remove_content(offset, length);
            note_edit();
        }
        return insert_content(offset, text, text_size);
    }
    if (length > 0 && length == text_size && !removes_break && memchr(text, '\n', text_size) == NULL) {
        memcpy(grid + offset, text, static_cast<size_t>(length));
        note_edit();
        return true;
    }
    if (length > 0) {
        remove_bytes(offset, removes_break ? next_row_start(offset) : offset + length);
        note_edit();
    }
    if (text_size == 0)
        return true;
    if (strcmp(text, "\n") != 0)
        return insert_text(offset, text);
    char line_break[ROW_WIDTH + 1] = {};
    line_break[0] = '\n';
    memset(line_break + 1, ' ', ROW_WIDTH - offset % ROW_WIDTH - 1);
    return insert_text(offset, line_break);
}

/* ---------- cursor movement ---------- */

void move_cursor(int direction)
{
    const char *grid = editor_state.text_grid;
    int32_t cursor = editor_state.cursor;
    if (cursor < 0 || cursor >= GRID_SIZE)
        return; // the frame loop brings it back into the text first

    switch (direction) {
    case MOVE_DOWN: {
        // Only onto a row that holds text or the text end: the row above it
        // is then full to its last byte, and the pull-back below keeps the
        // cursor within the text.
        const int32_t below = next_row_start(cursor);
        if (below < GRID_SIZE && grid[below - 1] != 0)
            cursor += ROW_WIDTH;
        break;
    }
    case MOVE_LEFT:
        if (cursor > 0)
            cursor--;
        break;
    case MOVE_UP:
        if (cursor >= ROW_WIDTH)
            cursor -= ROW_WIDTH;
        break;
    case MOVE_RIGHT:
        if (grid[cursor] == '\n')
            cursor = next_row_start(cursor);
        else if (grid[cursor] != 0)
            cursor++;
        else
            cursor = text_length();
        break;
    default:
        break;
    }

    // Pull back onto the row's '\n' or the text end where the move passed it.
    const char *row = grid + row_start(cursor);
    int32_t stop = 0;
    while (stop < ROW_WIDTH && row[stop] != '\n' && row[stop] != 0)
        stop++;
    if (row_start(cursor) + stop < cursor)
        cursor = row_start(cursor) + stop;
    editor_state.cursor = cursor;
}

// The start of the cursor's line: up through the wrapped rows above it.
void cursor_to_line_start()
{
    const char *grid = editor_state.text_grid;
    int32_t row = row_start(editor_state.cursor);
    if (editor_state.cursor < 0 || editor_state.cursor >= GRID_SIZE)
        return;
    while (row > 0 && memchr(grid + row - ROW_WIDTH, '\n', ROW_WIDTH) == NULL)
        row -= ROW_WIDTH;
    editor_state.cursor = row;
}

// Its end: the line's '\n', or the text end on the last line.
void cursor_to_line_end()
{
    if (editor_state.cursor < 0 || editor_state.cursor >= GRID_SIZE)
        return;
    editor_state.cursor = line_end(editor_state.cursor);
}
