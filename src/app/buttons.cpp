// The button word, the button commands, and the stick moving the cursor.
#include "app/editor.h"
#include "platform/platform.h"

#include <fcntl.h>
#include <unistd.h>

/* ---------- the button word ---------- */

bool try_read_button_word(uint32_t &word)
{
    if (editor_state.gpio_fd < 0)
        return platform_keyboard_word(word);
    uint32_t fresh;
    // Half a word is garbage input: only a whole 4-byte read replaces the word.
    if (read(editor_state.gpio_fd, &fresh, sizeof fresh) != static_cast<ssize_t>(sizeof fresh))
        return false;
    word = fresh;
    return true;
}

void read_button_word(uint32_t &word)
{
    try_read_button_word(word);
}

/* ---------- the stick between frames ---------- */

// Where there is no device (a desktop), the platform keeps the stick as each
// key press left it, and these words come first.
void queue_stick_presses()
{
    uint32_t words[8];
    int n;
    while ((n = platform_stick_samples(words, 8)) > 0)
        for (int i = 0; i < n; i++)
            if (editor_state.cursor_mode == 0)
                queue_stick_sample(words[i], platform_clock_ms());
}

// The console's device holds levels only: a corner held for less than a
// frame would fall between two frame reads, so the frame wait reads it too.
// The buttons' commands still come from the frame's own word alone. In
// cursor mode the stick moves the cursor once per frame and is not sampled.
void sample_stick()
{
    if (editor_state.gpio_fd < 0) {
        queue_stick_presses();
        return;
    }
    uint32_t word;
    if (editor_state.cursor_mode == 0 && try_read_button_word(word))
        queue_stick_sample(word, platform_clock_ms());
}

/* ---------- button commands ---------- */

// One press flips the mode once, however long it is held. The wait sleeps
// between reads, so a held button costs the machine nothing, and a quit
// request (a shutdown's signal) ends it at once, the edits kept in the
// recovery copy. A device that stops answering ends the wait too, or the
// editor would freeze for good; the press then counts as still held (the
// frame keeps the last word read, mode bit and all) until a word without the
// mode button arrives.
static void wait_for_mode_release()
{
    uint32_t held = 0;
    editor_state.held.mode = 1;
    for (;;) {
        if (!try_read_button_word(held))
            return;
        if (!(held & BTN_MODE))
            break;
        if (platform_quit_requested())
            quit_editor();
        platform_sleep(MODE_RELEASE_SLEEP_MS);
    }
    editor_state.held.mode = 0;
}

void handle_buttons(uint32_t buttons)
{
    const uint32_t held = editor_state.held.last_buttons;   // down in the last frame too
    editor_state.held.last_buttons = buttons;
    const uint32_t command_bits = BTN_SAVE | BTN_MODE | BTN_LINK | BTN_LINK_ALT | ACCEPT_MASK;
    if (buttons & ~held & command_bits)
        end_stroke_before_command(buttons);
    if (!(buttons & BTN_MODE))
        editor_state.held.mode = 0;
    // The mode button ends an open find prompt instead of switching: the
    // writer is still writing, in the prompt.
    if ((buttons & BTN_MODE) && !editor_state.held.mode) {
        if (editor_state.find.prompt_open) {
            end_find_prompt();
        } else {
            editor_state.cursor_mode = 1 - editor_state.cursor_mode;
            editor_state.held.stick_frames = 0;
        }
        drop_open_stroke();
        wait_for_mode_release();
    }
    // Once a press: a held button would rewrite the file and run the sync
    // program in every frame, wearing the card and stalling the frames.
    if ((buttons & BTN_SAVE) && !(held & BTN_SAVE))
        save_document();
    if ((buttons & BTN_QUIT_A) && (buttons & BTN_QUIT_B))
        leave_to_launcher();
    // A press does one thing, however long it is held: it follows the link
    // at the cursor or, where there is none, goes back. Acting again while
    // held, going back would land on the link it came by and follow it
    // again, and a link would lead on through the new document's first link.
    const uint32_t link_bits = BTN_LINK | BTN_LINK_ALT;
    if ((buttons & link_bits) && !(held & link_bits)) {
        if (editor_state.find.prompt_open)
            find_in_every_document();
        else if (!follow_link())
            go_back();
    }
    accept_buttons(buttons & ~held);
    undo_buttons(buttons);
}

/* ---------- undo and redo ---------- */

// A press acts once; held, it acts again after the stick's delay, then in
// every frame. A stroke being drawn is dropped first: it was begun on the
// text as it stood.
void undo_buttons(uint32_t buttons)
{
    const uint32_t bits = buttons & (BTN_UNDO | BTN_REDO);
    if (bits == 0 || bits != editor_state.undo.held)
        editor_state.undo.held_frames = 0;
    editor_state.undo.held = bits;
    if (bits == 0 || !repeat_due(++editor_state.undo.held_frames))
        return;
    drop_open_stroke();
    if (bits & BTN_UNDO)
        undo();
    else
        redo();
}

// The launcher runs from its own folder. If it does not start, the editor goes
// on where it was: left in the launcher's folder, every later save would write
// the user's documents there. The folder is held by a descriptor where it can
// be read, and by its path where it cannot (a folder one may enter but not
// list); the descriptor is closed on exec, so the launcher never inherits it.
//
// The quit pair is the explicit way to leave without saving: the edits'
// recovery copy goes too, or the next start would bring them back; but not
// while the file may be torn ("File may be torn" says so), when that copy
// is the only whole text.
void leave_to_launcher()
{
    write_state_file();
    remove_recovery_file();
    int here = open_file(".", O_RDONLY | O_DIRECTORY);
    char *here_path = editor_state.here_path;
    if (here < 0 && !getcwd(here_path, sizeof editor_state.here_path))
        here_path[0] = '\0';
    // Every program of the console hands the display back before the launcher
    // takes it; the launcher cannot draw on a display still held.
    // The launcher keeps the editor's process id: a claim left would stand
    // for as long as it runs.
    release_document();
    platform_close_display();
    platform_start_launcher(LAUNCHER_DIR, LAUNCHER_PATH, LAUNCHER_ARG, on_console());
    reopen_display();
    if (here >= 0) {
        __attribute__((unused)) int back = fchdir(here);
        close(here);
    } else if (here_path[0]) {
        __attribute__((unused)) int back = chdir(here_path);
    }
    if (!editor_state.read_only)
        claim_document();
    // Still here: the edits are still unsaved, and due for recovery again.
    if (editor_state.save.unsaved && !editor_state.recovery.pending) {
        editor_state.recovery.pending = 1;
        editor_state.recovery.since = editor_state.frame_count;
    }
}

/* ---------- cursor mode ---------- */

bool repeat_due(int32_t held_frames)
{
    return held_frames == 1 || held_frames > REPEAT_DELAY_FRAMES;
}

// A tap moves one place: a held stick moves once, then waits about 300 ms
// before it repeats, as keyboards do. Then it moves one place a frame for
// fine control up to half a second, and after that the step doubles every
// quarter second, so a long document is crossed in a few seconds.
int32_t cursor_step(int32_t held_frames)
{
    if (!repeat_due(held_frames))
        return 0;
    int32_t step = 1;
    for (int32_t f = HOLD_DELAY_FRAMES; f < held_frames && step < HOLD_MAX_STEP; f += HOLD_DOUBLING_FRAMES)
        step *= 2;
    return step;
}

static void move_cursor_by(int direction, int32_t places)
{
    for (int32_t i = 0; i < places; i++) {
        int32_t before = editor_state.cursor;
        move_cursor(direction);
        if (editor_state.cursor == before)
            return;
    }
}

// The diagonals jump: up-left (Home) to the line's start, down-left (End) to
// its end, up-right and down-right (PageUp, PageDown) a screen of rows, the
// view with them. Held, they repeat as the stick does, without speeding up.
void cursor_mode_step(uint32_t buttons)
{
    uint32_t held = buttons & STICK_MASK;
    if (held == 0 || held != editor_state.held.stick)
        editor_state.held.stick_frames = 0;
    editor_state.held.stick = held;
    if (held == 0)
        return;
    editor_state.held.stick_frames++;
    int32_t places = cursor_step(editor_state.held.stick_frames);
    if (places == 0)
        return;

    int32_t row_before = editor_state.cursor / ROW_WIDTH;
    if (buttons & STICK_UP)
        move_cursor_by(MOVE_UP, places);
    if (buttons & STICK_DOWN)
        move_cursor_by(MOVE_DOWN, places);
    if (buttons & STICK_LEFT)
        move_cursor_by(MOVE_LEFT, places);
    if (buttons & STICK_RIGHT)
        move_cursor_by(MOVE_RIGHT, places);
    if (buttons & STICK_UP_LEFT)
        cursor_to_line_start();
    if (buttons & STICK_DOWN_LEFT)
        cursor_to_line_end();
    const bool paging = (buttons & (STICK_UP_RIGHT | STICK_DOWN_RIGHT)) != 0;
    if (buttons & STICK_UP_RIGHT)
        move_cursor_by(MOVE_UP, VISIBLE_ROWS);
    if (buttons & STICK_DOWN_RIGHT)
        move_cursor_by(MOVE_DOWN, VISIBLE_ROWS);

    // At speed, and by pages, the view moves with the cursor, which keeps its
    // place on the screen; following it one row a frame, the view would fall
    // behind.
    if (places > 1 || paging) {
        editor_state.view_top += (editor_state.cursor / ROW_WIDTH - row_before) * ROW_WIDTH;
        if (editor_state.view_top < 0)
            editor_state.view_top = 0;
    }
}
