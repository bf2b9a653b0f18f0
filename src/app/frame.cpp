// The frame loop and the whole screen, redrawn from editor_state every frame.
#include "app/editor.h"
#include "platform/platform.h"

#include <cstdio>
#include <cstring>

/* ---------- the frame loop ---------- */

void frame_loop()
{
    startup();
    uint32_t buttons = 0;
    for (;;)
        run_frame(buttons);
}

void run_frame(uint32_t &buttons)
{
    read_button_word(buttons);
    editor_state.frame_count++;
    if (editor_state.notice.frames > 0)
        editor_state.notice.frames--;

    // A step of the last frame may have left the cursor beyond the text.
    int32_t length = text_length();
    if (static_cast<uint32_t>(editor_state.cursor) > static_cast<uint32_t>(length))
        editor_state.cursor = length;

    // The view follows the cursor one row per frame, never more.
    if (editor_state.cursor - editor_state.view_top >= VIEW_BYTES)
        editor_state.view_top += ROW_WIDTH;
    if (editor_state.cursor < editor_state.view_top)
        editor_state.view_top -= ROW_WIDTH;

    if (platform_poll_event() == EVENT_QUIT)
        quit_editor();

    handle_buttons(buttons);
    if (editor_state.cursor_mode == 0) {
        token recognised = next_token(buttons);
        dispatch_token(recognised.text);
    }
    if (editor_state.cursor_mode == 1)
        cursor_mode_step(buttons);
    update_suggestions();
    keep_recovery_file();

    draw_changes();
    present_frame();
}

// A quit request (the window closed, or the SIGTERM of a shutdown) is no
// choice of the user's to drop the edits: the document is left as it is, but
// the edits go into the recovery file, and the next start brings them back.
void quit_editor()
{
    write_state_file();
    write_recovery_file();
    release_document();
    end_editor(1);
}

// Only what this frame painted goes to the display; a frame that painted
// nothing shows nothing new.
void present_frame()
{
    platform_frame_wait(FRAME_DELAY_MS, sample_stick);
    if (editor_state.paint.dirty_count == 0)
        return;
    platform_show(editor_state.paint.dirty, editor_state.paint.dirty_count);
}

// The window is found and told apart by the document it shows, its name as
// the title bar shows it; window systems take titles in UTF-8.
void show_window_title()
{
    char name[NAME_SIZE], title[3 * NAME_SIZE + 16];
    shown_name(editor_state.doc_name, name);
    const int32_t used = snprintf(title, sizeof title, "Quillet - ");
    const int32_t length = latin9_to_utf8(name, static_cast<int32_t>(strlen(name)), title + used,
                                          static_cast<int32_t>(sizeof title) - used - 1);
    title[used + (length < 0 ? 0 : length)] = '\0';
    platform_set_title(title);
}

/* ---------- notices ---------- */

// One line right of the mode line says what the editor did or could not do.
// A passing notice ("Saved", a stroke not understood) stays about two
// seconds, and the newest one wins; a lasting state (a save that failed)
// stands there whenever no passing notice does, until the state ends.
void show_notice(const char *text, uint32_t colour)
{
    snprintf(editor_state.notice.text, sizeof editor_state.notice.text, "%s", text);
    editor_state.notice.colour = colour;
    editor_state.notice.frames = NOTICE_FRAMES;
}

void clear_notice()
{
    editor_state.notice.text[0] = '\0';
    editor_state.notice.frames = 0;
}

static void draw_notice()
{
    if (editor_state.find.prompt_open) {
        draw_find_prompt();
        return;
    }
    if (editor_state.notice.frames > 0) {
        paint_text(NOTICE_X, NOTICE_Y, editor_state.notice.text, editor_state.notice.colour);
        return;
    }
    // The lasting states, those that put text at risk first: a file that
    // may be torn, a save refused over another program's change, a locked
    // document (all its saves fail, and the lock is the reason), edits kept
    // nowhere but here. The first that stands is shown.
    const save_status &save = editor_state.save;
    const struct {
        bool stands;
        const char *text;
    } lasting[] = {
        {save.torn != 0, "File may be torn"},
        {save.conflict != 0, "Changed on disk"},
        {save.locked != 0, "File locked"},
        {editor_state.recovery.failed && save.unsaved, "Not backed up"},
        {save.failed != 0, "Save failed"},
        {!editor_state.char_table_read, "No edgechar.cfg"},
        {editor_state.char_table_count == 0, "No strokes known"},
    };
    for (size_t i = 0; i < sizeof lasting / sizeof lasting[0]; i++)
        if (lasting[i].stands) {
            paint_text(NOTICE_X, NOTICE_Y, lasting[i].text, COLOUR_RED);
            return;
        }
}

/* ---------- word suggestions ---------- */

// Each slot shows the digit of its button, then the word. A word too long
// for its slot shows its end behind a '~': the writer has typed its start
// already, and the end is what tells two long words apart.
static void draw_suggestions()
{
    for (int i = 0; i < editor_state.words.suggestion_count; i++) {
        const int x = SUGGESTION_X + i * SUGGESTION_WIDTH;
        const char digit[2] = {static_cast<char>('1' + i), '\0'};
        paint_text(x, SUGGESTION_Y, digit, COLOUR_BLUE);
        const char *word = editor_state.words.suggestions[i];
        const size_t length = strlen(word);
        char shown[SUGGESTION_CHARS + 1];
        if (length > static_cast<size_t>(SUGGESTION_CHARS))
            snprintf(shown, sizeof shown, "~%s", word + length - (SUGGESTION_CHARS - 1));
        else
            snprintf(shown, sizeof shown, "%s", word);
        paint_text(x + 12, SUGGESTION_Y, shown, COLOUR_BLACK);
    }
}

/* ---------- the unsaved mark ---------- */

// Right of the title, which ends by x 231: the grid holds edits its file
// does not; or the page is the list of documents, which is never edited.
static void draw_unsaved_mark()
{
    if (editor_state.read_only || editor_state.other_writer)
        paint_text(UNSAVED_MARK_X + 8, 0, "Read-only", COLOUR_WHITE);
    else if (editor_state.save.unsaved)
        paint_text(UNSAVED_MARK_X + 8, 0, "Unsaved", COLOUR_WHITE);
}

/* ---------- drawing ---------- */

// Row i of the view as the screen shows it: any leading '\n' skipped, then up
// to the row's '\n'. The fill behind a line break is layout, never drawn.
static void draw_text_row(int i)
{
    int32_t start = editor_state.view_top + i * ROW_WIDTH;
    if (start < 0 || start >= GRID_SIZE)
        return;
    const char *row = editor_state.text_grid + start;
    int n = 0;
    while (n < ROW_WIDTH && row[n] != '\0')
        n++;
    int from = 0;
    while (from < n && row[from] == '\n')
        from++;
    int to = from;
    while (to < n && row[to] != '\n')
        to++;
    if (to == from)
        return;
    char line[ROW_WIDTH + 1];
    for (int k = from; k < to; k++)
        line[k - from] = row[k];
    line[to - from] = '\0';
    paint_text(0, 19 + 16 * i, line, COLOUR_BLACK);
}

/* ---------- the mark and the selection ---------- */

// The selected characters inverted, white on black, a line's break as one
// cell and its fill not at all; a blue bar at the mark's left edge; the
// cursor's cell drawn again on top where the selection covers it. None of it
// is drawn without a mark, so the frame is otherwise what it always was.
static void draw_selection()
{
    if (!editor_state.clip.marked)
        return;
    int32_t from = 0, to = 0;
    selection(from, to);
    const char *grid = editor_state.text_grid;
    for (int i = 0; i < VISIBLE_ROWS; i++) {
        const int32_t start = editor_state.view_top + i * ROW_WIDTH;
        if (start < 0 || start >= GRID_SIZE)
            continue;
        int first = -1, end = 0;
        char shown[ROW_WIDTH + 1];
        for (int c = 0; c < ROW_WIDTH && grid[start + c] != '\0'; c++) {
            const int32_t at = start + c;
            if (at >= from && at < to) {
                if (first < 0)
                    first = c;
                shown[c - first] = grid[at] == '\n' ? ' ' : grid[at];
                end = c + 1;
            }
            if (grid[at] == '\n')
                break;
        }
        if (first < 0)
            continue;
        shown[end - first] = '\0';
        paint_box(8 * first, 16 * i + 16, 8 * end - 1, 16 * i + 31, COLOUR_BLACK);
        paint_text(8 * first, 19 + 16 * i, shown, COLOUR_WHITE);
    }
    const int32_t mark = editor_state.clip.mark;
    const int mark_row = mark / ROW_WIDTH - editor_state.view_top / ROW_WIDTH;
    if (mark_row >= 0 && mark_row < VISIBLE_ROWS)
        paint_box(8 * (mark % ROW_WIDTH), 16 * mark_row + 16, 8 * (mark % ROW_WIDTH) + 1, 16 * mark_row + 31,
                  COLOUR_BLUE);
    const int32_t cursor = editor_state.cursor;
    const int r = cursor / ROW_WIDTH - editor_state.view_top / ROW_WIDTH;
    if (cursor >= from && cursor < to && r >= 0 && r < VISIBLE_ROWS) {
        const int c = cursor % ROW_WIDTH;
        paint_box(8 * c, 16 * r + 16, 8 * c + 8, 16 * r + 32, COLOUR_CYAN);
        const char under[2] = {grid[cursor] == '\n' ? ' ' : grid[cursor], '\0'};
        paint_text(8 * c, 19 + 16 * r, under, COLOUR_BLACK);
    }
}

// The frame as a list of calls, in the order they paint over each other.
static void record_screen()
{
    start_paint();
    paint_box(0, 0, 320, 240, COLOUR_WHITE);
    paint_box(0, 0, 320, 16, COLOUR_BLUE);

    // A name longer than a link's (a file opened from the list) shows its
    // start and a '~', so the title still ends before the mark.
    char title[64], name[NAME_SIZE];
    shown_name(editor_state.doc_name, name);
    if (strlen(name) > static_cast<size_t>(TITLE_NAME_CHARS))
        snprintf(title, sizeof title, "Quillet %s - %.*s~", QUILLET_VERSION, TITLE_NAME_CHARS - 1, name);
    else
        snprintf(title, sizeof title, "Quillet %s - %s", QUILLET_VERSION, name);
    paint_text(8, 0, title, COLOUR_WHITE);
    draw_unsaved_mark();

    int r = editor_state.cursor / ROW_WIDTH - editor_state.view_top / ROW_WIDTH;
    int c = editor_state.cursor % ROW_WIDTH;
    if (r >= 0 && r < VISIBLE_ROWS)
        paint_box(8 * c, 16 * r + 16, 8 * c + 8, 16 * r + 32, COLOUR_CYAN);

    for (int i = 0; i < VISIBLE_ROWS; i++)
        draw_text_row(i);
    draw_selection();

    draw_stroke_pad();
    draw_suggestions();

    paint_text(8, 196, editor_state.cursor_mode == 0 ? "Edgewrite Mode" : "Cursor Mode", COLOUR_BLACK);
    draw_notice();
    if (editor_state.punct_shift)
        paint_text(0, 208, "Punctuation", COLOUR_BLACK);
    if (editor_state.extended_shift)
        paint_text(0, 208, "Extended", COLOUR_BLACK);
    draw_stroke_preview();
}

void draw_screen()
{
    record_screen();
    editor_state.paint.screen_shown = 0;
    paint_changes();
}

void draw_changes()
{
    record_screen();
    paint_changes();
}
