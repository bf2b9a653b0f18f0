// Quillet: the one state record, its constants, and every routine of the editor.
//
// The editor's state lives in `editor_state`, one static record for the
// whole run, its working buffers included. The routines
// are plain functions over it, grouped by subsystem: the application shell
// (src/app), the text document (src/document), stroke input (src/stroke) and
// word completion (src/words). What the editor needs from the machine is in
// src/platform/platform.h.
#pragma once

#include <stdint.h>
#include <sys/types.h>
#include <time.h>

#include "platform/platform.h"

/* ---------- sizes ---------- */

static const int GRID_SIZE = 500000;      // bytes of text_grid
static const int ROW_WIDTH = 40;          // bytes per grid row, characters per screen line
static const int GRID_ROWS = GRID_SIZE / ROW_WIDTH;
static const int VISIBLE_ROWS = 10;       // grid rows shown at once
static const int VIEW_BYTES = VISIBLE_ROWS * ROW_WIDTH;
// A link's name makes at most 12 characters, but the list of documents opens
// any file of the folder, whatever its name's length (a file system's limit
// is 255 bytes).
static const int NAME_SIZE = 256;         // doc_name, prev_doc_name, terminator included
static const int TITLE_NAME_CHARS = 14;   // of the name the title bar shows, right of "Quillet 0.3 - "
static const int STROKE_SIZE = 256;       // stroke, terminator included
static const int FRAME_DELAY_MS = 50;
static const int32_t TEXT_LIMIT = (GRID_ROWS - 1) * ROW_WIDTH;  // the last row's start, which no text enters
// Anything the grid can hold and save loads again: the text stops short of
// the grid's last row, and in UTF-8 a character takes at most 3 bytes (the
// euro sign), a line break at most 2 (CR LF), with a byte order mark before
// them all. A file of more bytes could not fit the grid whatever it holds.
static const char *const UTF8_BOM = "\xEF\xBB\xBF";
static const int UTF8_BOM_SIZE = 3;
static const int MAX_DOC_BYTES = UTF8_BOM_SIZE + 3 * (TEXT_LIMIT - 1);   // the largest document file that loads
// Room for every letter's forms, the accents and signs of the Western
// European languages, and a writer's own additions: 512 bytes an entry.
static const int MAX_CHAR_ENTRIES = 512;  // entries of the character table
static const int MAX_LINE_LENGTH = 254;   // characters of one character table line
static const int IDLE_LIMIT = 3;          // resting frames the rest starts from (STROKE_REST_MS), before it learns
static const int TOKEN_SIZE = 255;        // a token of at most 254 characters and its terminator
static const int LINK_NAME_MAX = 8;       // characters of a link's name
static const int LINK_EXT_LENGTH = 3;     // characters of a link's extension

// The title bar and --version say it; CMakeLists.txt's project() names it too.
static const char *const QUILLET_VERSION = "0.3";
static const char *const NO_TOKEN = "-1";
static const char *const FIRST_DOCUMENT = "menu.txt";
static const char *const CHAR_TABLE_FILE = "edgechar.cfg";
static const char *const LAUNCHER_DIR = "/usr/gp2x/";
static const char *const LAUNCHER_PATH = "/usr/gp2x/gp2xmenu";
static const char *const LAUNCHER_ARG = "gp2xmenu";
static const char *const SYNC_PATH = "/usr/bin/sync";
static const char *const SYNC_ARG = "sync";

/* ---------- the button word ---------- */

static const uint32_t STICK_UP = 0x00000001;
static const uint32_t STICK_UP_LEFT = 0x00000002;
static const uint32_t STICK_LEFT = 0x00000004;
static const uint32_t STICK_DOWN_LEFT = 0x00000008;
static const uint32_t STICK_DOWN = 0x00000010;
static const uint32_t STICK_DOWN_RIGHT = 0x00000020;
static const uint32_t STICK_RIGHT = 0x00000040;
static const uint32_t STICK_UP_RIGHT = 0x00000080;
static const uint32_t STICK_MASK = 0x000000FF;
static const uint32_t BTN_SAVE = 0x00000100;
static const uint32_t BTN_MODE = 0x00000200;
static const uint32_t BTN_QUIT_A = 0x00000400;
static const uint32_t BTN_QUIT_B = 0x00000800;
static const uint32_t BTN_LINK = 0x00001000;
static const uint32_t BTN_LINK_ALT = 0x00040000;
static const uint32_t BTN_ACCEPT_1 = 0x00002000;  // accept the first suggested word
static const uint32_t BTN_ACCEPT_2 = 0x00004000;  // the second
static const uint32_t BTN_ACCEPT_3 = 0x00008000;  // the third
static const uint32_t ACCEPT_MASK = BTN_ACCEPT_1 | BTN_ACCEPT_2 | BTN_ACCEPT_3;
static const uint32_t BTN_UNDO = 0x00010000;      // take back the last edit
static const uint32_t BTN_REDO = 0x00020000;      // do again what undo took back

/* ---------- cursor moves ---------- */

static const int MOVE_DOWN = 1;
static const int MOVE_LEFT = 2;
static const int MOVE_UP = 3;
static const int MOVE_RIGHT = 4;

/* ---------- screen colours, 0xRRGGBBAA as SDL_gfx takes them ---------- */

static const uint32_t COLOUR_WHITE = 0xFFFFFFFF;
static const uint32_t COLOUR_BLUE = 0x0000FFFF;
static const uint32_t COLOUR_CYAN = 0x00FFFFFF;
static const uint32_t COLOUR_BLACK = 0x000000FF;
static const uint32_t COLOUR_RED = 0xFF0000FF;

/* ---------- what the editor adds to the screen ---------- */

// The fixed elements keep their pixels; everything added lives where they
// leave the screen empty (the README has the picture of it).
static const int UNSAVED_MARK_X = 240;    // title bar right of the title, y 0-15, up to x 319
static const int SUGGESTION_Y = 182;      // the band under the text rows, y 177-195
static const int SUGGESTION_X = 4;        // the first of three slots side by side
static const int SUGGESTION_WIDTH = 104;  // a slot: its button's digit, then the word
static const int SUGGESTION_CHARS = 11;   // of a word shown in a slot
static const int NOTICE_X = 128;          // right of the mode line (which ends by x 119), y 196-203, up to x 271
static const int NOTICE_Y = 196;
static const int PREVIEW_X = 128;         // right of the indicator, y 208-215, up to x 271, under the notice
static const int PREVIEW_Y = 208;
static const int NOTICE_CHARS = 18;       // of the font's 8 pixels, x 128-271
static const int32_t NOTICE_FRAMES = 40;  // a passing notice stays about two seconds

// One passing notice at a time, the newest (show_notice).
struct passing_notice {
    char text[NOTICE_CHARS + 1];
    uint32_t colour;
    int32_t frames;               // frames it still stays; 0: none, a lasting state shows instead
};

/* ---------- the paint list ---------- */

// A frame is first written down as the platform's paint commands
// (src/platform/platform.h); the commands that differ from the frame on
// screen tell which rectangles to paint again. Room for a trace of the
// longest stroke, a line a corner, beside the rest of the frame.
static const int MAX_PAINT_COMMANDS = STROKE_SIZE + 64;
static const int MAX_DIRTY_RECTS = 8;

struct paint_list {
    int32_t count;
    paint_command commands[MAX_PAINT_COMMANDS];
};
// Calls of two frames compared one by one for what changed; between longer
// runs every call is taken as changed.
static const int MOST_COMPARED_CALLS = 64;

// What painting knows of the screen.
struct paint_state {
    paint_list frame;             // the frame being drawn
    paint_list shown;             // the frame on screen
    int32_t screen_shown;         // `shown` is what the screen holds
    int32_t shown_view_top;       // the view_top of the frame on screen
    int32_t redraw_all;           // paint every frame whole, as a check of painting only changes
    int32_t overflowed;           // `frame` had no room for a call: the frame is painted whole
    screen_rect dirty[MAX_DIRTY_RECTS]; // what this frame painted, for present_frame to show
    int32_t dirty_count;
    paint_list moved_shown;       // a scroll's workspace: `shown` moved with the rows
    paint_list now_kept;          // and `frame` where the moved rows are
    int16_t common_calls[MOST_COMPARED_CALLS + 1][MOST_COMPARED_CALLS + 1]; // the comparison's workspace
};
// A command's text holds a whole row of the grid and its terminator.
typedef char paint_text_holds_a_row[PAINT_TEXT_SIZE > ROW_WIDTH ? 1 : -1];

/* ---------- the stick between frames ---------- */

// The stick is read between frames too, every 2 ms, so a corner held for a
// few milliseconds is still seen.
static const int STICK_SAMPLE_MS = 2;
static const int STICK_QUEUE_SIZE = 128;  // samples not yet seen by the recognizer: two frames and more
// A kernel whose timer ticks 100 times a second (the console's Linux 2.4)
// ends a sleep only on a tick, up to 10 ms late or a tick later still, so
// while the stick is written with the wait stays awake and reads it on the
// clock; only at rest does it sleep. The stick is written with while a stroke
// is open and for this long after it was last seen away from the centre:
// longer than even a careful writer's pause between two strokes.
static const uint32_t WATCH_AFTER_MOVE_MS = 1000;
// A sleep that ends further than this from the time asked ended on a tick.
static const uint32_t SLEEP_SLACK_MS = 1;

struct stick_sample {
    uint32_t word;   // the button word of that read
    uint32_t at_ms;  // on the platform's clock
};

/* ---------- the rest that ends a stroke ---------- */

// A stroke that some longer entry goes on from ends after a rest at the
// centre; the rest learns the writer from the last REST_WINDOW strokes,
// between the longest rest inside a stroke and the shortest between two.
static const uint32_t STROKE_REST_MS = (IDLE_LIMIT + 1) * FRAME_DELAY_MS;  // the start, as four frames
static const uint32_t STROKE_REST_MIN_MS = 120;
static const uint32_t STROKE_REST_MAX_MS = 300;
static const uint32_t REST_MARGIN_MS = 20;      // kept above the longest rest inside a stroke
static const int REST_WINDOW = 50;
// Corner keys on a desktop: between two keys of a stroke the writer's hand
// is plainly at rest for a while, so a released key waits longer, and longer
// still for a newcomer who looks for each key. Keys are seen at a frame's
// read, so the margin is a frame.
static const uint32_t KEY_REST_MS = 600;
static const uint32_t KEY_REST_MAX_MS = 1500;
static const uint32_t KEY_MARGIN_MS = FRAME_DELAY_MS;
// A corner held this briefly, between two visits to one corner, is taken
// for a thumb that slid on and came back when nothing else matches.
static const uint32_t SLIP_MS = 70;
// A stroke that matches is still read without a corner the thumb slid into
// and came back from when that corner was brief for this writer: held under
// BRIEF_HOLD_PERCENT of the writer's quick holds, and the thumb away from the
// corner it came back to under BRIEF_AWAY_PERCENT of its quick turns. Quick:
// the BRIEF_RANK_PERCENT shortest of the last strokes' shortest, from at
// least BRIEF_SAMPLES strokes.
static const uint32_t BRIEF_HOLD_PERCENT = 70;
static const uint32_t BRIEF_AWAY_PERCENT = 80;
static const int BRIEF_RANK_PERCENT = 15;
static const int BRIEF_SAMPLES = 20;
// A stroke cut by a rest shorter than the start's, into two entries that
// joined are one, is taken for one stroke when it is cut the same way again
// within this many strokes.
static const int32_t CUT_AGAIN_STROKES = 4;
// A writer whose quick turns are slower than these is turning nothing
// quickly: no corner of theirs is read away as a slide.
static const uint32_t QUICK_HOLD_MAX_MS = 300;
static const uint32_t QUICK_AWAY_MAX_MS = 600;

// One visit of the stroke to a corner: when it came and was last held, and
// the longest rest at the centre after it, before the next corner.
struct corner_visit {
    uint32_t came_ms;
    uint32_t went_ms;
    uint32_t centre_after_ms;
};

struct rest_sample {
    uint16_t crossing;  // the longest rest at the centre inside a stroke, ms
    uint16_t pause;     // the rest at the centre before it, ms; 0: none seen
    uint16_t hold;      // the shortest hold of a corner left for the next, ms; 0: none
    uint16_t away;      // the shortest time away from a corner, ms, out to the next and back again; 0: none
};

// The writer's last REST_WINDOW strokes, and the rest they give.
struct rest_ring {
    rest_sample samples[REST_WINDOW];  // the oldest at `next` once full
    int32_t count;
    int32_t next;
    uint32_t rest_ms;                  // 0: nothing learnt, the start's rest
};

/* ---------- word completion ---------- */

static const char *const WORD_LIST_FILE = "words.txt";
static const int WORD_SIZE = 32;          // a word of at most 31 characters and its terminator
static const int SUGGESTION_COUNT = 3;
static const int MAX_LIST_WORDS = 65536;  // lines of the word list beyond these are not read
static const int MAX_DOC_WORDS = 3072;    // distinct words of the document that are kept
static const int DOC_WORD_SLOTS = 4096;   // their hash table, never more than three quarters full
// The hash table holds 16-bit indices and always has free slots.
typedef char doc_word_slots_fit[MAX_DOC_WORDS <= INT16_MAX && 4 * MAX_DOC_WORDS <= 3 * DOC_WORD_SLOTS ? 1 : -1];

// The loaded list (src/words/word_list.cpp), its words grouped by their
// first two characters: a letter, then none, a letter or an apostrophe.
static const int PAIR_CODES = 28;
static const int PAIR_GROUPS = 26 * PAIR_CODES;

struct word_list {
    char *text;                       // the words in rank order, each NUL-terminated; no larger than the file
    int32_t count;                    // words read
    int32_t start[MAX_LIST_WORDS];    // rank -> offset of the word in text
    int32_t by_pair[MAX_LIST_WORDS];  // ranks grouped by first two characters, each group in rank order
    int32_t pair_start[PAIR_GROUPS + 1];
};

struct doc_word {
    char text[WORD_SIZE];              // lower case
    int32_t count;                     // times the document holds it
};

struct word_completion {
    const word_list *list;        // the word list, null when there is none
    word_list loaded;             // what load_word_list read; its text is the record's to free
    long loaded_bytes;            // of that text
    doc_word doc_words[MAX_DOC_WORDS]; // the words of the open document, as they came
    int32_t doc_word_count;
    int16_t doc_word_slots[DOC_WORD_SLOTS]; // hash table of doc_words: index + 1, 0 for a free slot
    int32_t doc_word_total;       // words gathered, repeats included
    char suggestions[SUGGESTION_COUNT][WORD_SIZE]; // whole words as accepting would leave them
    int32_t suggestion_count;
    int32_t accept_end;           // the cursor right behind the space an accept typed or stepped over; 0: none
    int32_t accept_stepped;       // that space was there before the accept
};

/* ---------- the recovery file ---------- */

// Edits are copied to a recovery file beside the document once the oldest of
// them is this many frames old: at most about two seconds of typing is lost
// to a power cut, and storage sees at most one write every two seconds.
static const int32_t RECOVERY_DELAY_FRAMES = 40;
// A save refused because the file changed on disk is forced by a second press
// within this many frames (two seconds).
static const int32_t CONFLICT_FRAMES = 40;
static const int MODE_RELEASE_SLEEP_MS = 10;   // between reads while the mode button is held
static const char *const STATE_HOME_VARIABLE = "XDG_STATE_HOME";

// The recovery copies of the open document's edits.
struct recovery_state {
    int32_t pending;              // edits not yet in the recovery file
    int32_t since;                // frame of the oldest of them
    int32_t failed;               // the last recovery write failed: "Not backed up"
    const char *fallback_refusal; // why the recovery copies' fallback folder is not used, or null
    int32_t refused;              // places (1 beside, 2 fallback) whose recovery file was not trusted: left alone
};

static const int CLAIM_PATH_SIZE = 4096;       // a path, as PATH_MAX allows
static const int RECOVERY_HEAD_SIZE = 256;     // a recovery copy's head, before the text it keeps

// What the document's file was when the editor last read or wrote it, to
// see another program's change before a save would overwrite it. The bytes
// decide: the times are kept for the recovery copy's record of its base.
struct file_identity {
    int32_t present;              // there was a file at all
    uint64_t device, inode;
    int64_t size;
    int64_t mtime_s, ctime_s;     // whole seconds: the console's kernel keeps no finer times
    uint64_t hash;                // of its bytes
};

/* ---------- the document file's encoding ---------- */

// How the document's file writes the grid's characters, so that a save
// writes them the same way and unedited text comes back byte for byte. All
// zero is a new document's: UTF-8, LF line ends, no byte order mark. A file
// of ASCII only is UTF-8 too, and stays byte for byte what it was.
struct file_encoding {
    int32_t eight_bit;            // bytes from 0x80 that are no UTF-8: the file's bytes are the grid's own
    int32_t byte_order_mark;      // UTF-8 that begins with the byte order mark, kept before the text
    int32_t crlf;                 // the lines end in CR LF, and are saved so
};

/* ---------- the save status ---------- */

// Whether the document's file holds the grid's text, and what stands in the
// way of a save. change_save_status alone changes it, so that no path (undo
// back to the saved text, a recovery check that finds the file's text) can
// end one state while another still stands.
struct save_status {
    int32_t unsaved;              // the file does not hold the grid's text: edits, or a file that may be torn
    int32_t torn;                 // an in-place rewrite failed and the old text could not be put back
    int32_t conflict;             // the file changed on disk since it was read: "Changed on disk"
    int32_t conflict_frame;       // when that save was refused, for the second press that forces it
    int32_t failed;               // the last save failed: the screen says so until it no longer matters
    int32_t locked;               // the open document's file was refused: never overwrite it
    uint64_t file_hash;           // of the content the document's file holds, to see edits undone
};

enum save_event {
    SAVE_OPENED,                  // a document opened; its file holds the text hashed `file_hash`
    SAVE_EDITED,                  // the grid's text changed
    SAVE_BACK_TO_FILE,            // the grid's text is again the one the file was read or written with
    SAVE_WRITTEN,                 // the file now holds the grid's text, hashed `file_hash`
    SAVE_FAILED,
    SAVE_REFUSED,                 // not written over another program's change
    SAVE_TORN,
    SAVE_LOCKED,
    SAVE_OVER_CHANGE              // recovered edits of a text the file no longer holds: as refused, a first press next
};

/* ---------- the window, the way back, the held stick ---------- */

static const int SCREEN_WIDTH = 320;      // the screen the editor draws, 16 bits per pixel
static const int SCREEN_HEIGHT = 240;
static const int DEFAULT_WINDOW_SCALE = 2;// a desktop window shows each screen pixel as a 2x2 block
static const int MAX_WINDOW_SCALE = 8;
static const char *const WINDOW_SCALE_VARIABLE = "QUILLET_SCALE";
static const int BACK_TRAIL_SIZE = 16;    // documents the link button can go back through
// A held input acts on its first frame, then waits, as keyboards do, so a tap
// of up to about 300 ms acts once; after that it acts every frame.
static const int32_t REPEAT_DELAY_FRAMES = 6;
static const int32_t HOLD_DELAY_FRAMES = 10;   // a held stick moves one place a frame up to half a second,
static const int32_t HOLD_DOUBLING_FRAMES = 5; // then twice as far every quarter second,
static const int32_t HOLD_MAX_STEP = 1024;     // up to this many places a frame

/* ---------- undo and redo ---------- */

static const int UNDO_STEPS = 4096;       // steps the history keeps, the oldest given up first
static const int UNDO_TEXT_SIZE = 65536;  // bytes of their characters, the same way
// What a cut or copy takes; a step that cuts or pastes it holds it whole,
// and the history's ring holds several such steps.
static const int CLIP_SIZE = 16384;
static const int UNDO_PENDING_SIZE = CLIP_SIZE;  // of each side of the step being recorded

// One step as the document's content sees it: at grid offset `at`,
// `removed_length` characters gave way to `inserted_length` others. A line
// break is the one character '\n'. The characters, removed then inserted,
// stand in the history's text from `text_start` on (modulo its size).
struct undo_step {
    int32_t at;
    int32_t removed_length;
    int32_t inserted_length;
    uint32_t text_start;
    int32_t cursor_before, view_before;
    int32_t cursor_after, view_after;
};

// The history of the open document, a ring of steps.
struct undo_history {
    undo_step steps[UNDO_STEPS];
    int32_t first;                // the oldest step
    int32_t count;                // steps held
    int32_t done;                 // of them, those the text holds; the others can be redone
    int32_t given_up;             // steps dropped from the front, so a position keeps its number
    int32_t saved;                // the position (given_up + done) whose text the file holds; -1: none
    char text[UNDO_TEXT_SIZE];    // the steps' characters, a ring
    uint32_t text_end;            // characters ever written to it
    int32_t depth;                // an edit's step is open: dispatch_token, accept_suggestion
    int32_t applying;             // the grid's edits are undo's or redo's own, not recorded
    int32_t broken;               // the open step took a shape no step can hold
    undo_step open;               // the step being recorded, its characters below
    char removed[UNDO_PENDING_SIZE];
    char inserted[UNDO_PENDING_SIZE];
    char replayed[2][UNDO_PENDING_SIZE]; // a step's two sides as undo or redo reads them back
    uint32_t held;                // the undo and redo bits of the last frame
    int32_t held_frames;
};

/* ---------- the list of documents ---------- */

// The editor's own page: no link can name it, since a link's file name always has a '.'.
static const char *const DOCUMENT_LIST_NAME = "Documents";
static const int MAX_LISTED_DOCUMENTS = 1024;

struct listed_document {
    char name[NAME_SIZE];   // as the folder spells it, byte for byte
    int32_t line;           // the list's line that names it; -1: a narrowed list leaves it out
    time_t changed;
    off_t size;
};

/* ---------- the state file ---------- */

// The longest file: the header, the document and BACK_TRAIL_SIZE steps, each
// a key, a name of which every byte may take three, and two numbers of up
// to 6 digits; and the learnt lines (rest, corners, keys) of REST_WINDOW
// pairs of two numbers up to 5 digits.
static const int STEP_LINE_SIZE = 8 + 3 * (NAME_SIZE - 1) + 2 * 8;
static const int STATE_SIZE = 64 + (BACK_TRAIL_SIZE + 1) * STEP_LINE_SIZE + REST_WINDOW * 36;

/* ---------- marking, copying and pasting ---------- */

// The mark and the text taken; the selection is the text between the mark
// and the cursor. What was taken stays for the whole run, across documents.
struct clip_state {
    int32_t marked;               // a mark is set
    int32_t mark;                 // its grid offset
    char text[CLIP_SIZE];         // what #copy or #cut took, line breaks as '\n'
    int32_t length;
};

/* ---------- finding text ---------- */

// A term of up to FIND_TERM_SIZE - 1 characters; the notice line shows
// "Find:" and as much of its end as fits.
static const int FIND_TERM_SIZE = 64;
static const char *const FIND_PROMPT = "Find:";

struct find_state {
    int32_t prompt_open;          // strokes write the term in the notice line, not the document
    char term[FIND_TERM_SIZE];    // what the open prompt holds
    char sought[FIND_TERM_SIZE];  // the term last looked for, which #findnext looks for again
    int32_t narrowed;             // the list of documents shows only those that hold `sought`
};

/* ---------- the state record ---------- */

// Buttons held from one frame to the next: a held button is no new press.
struct button_hold {
    uint32_t last_buttons;        // the button word of the last frame
    int32_t mode;                 // this press of the mode button has flipped the mode already
    uint32_t stick;               // cursor mode: the stick bits of the last frame
    int32_t stick_frames;         // frames in a row they have been held, this one included
};

// What the recognizer knows of the open stroke (its corner digits are
// editor_state.stroke) and of the stick between frames.
struct recognizer_state {
    uint32_t stick_moved_ms;      // when the stick was last seen away from rest
    int32_t stick_resting;        // the last read taken was at the centre
    corner_visit visits[STROKE_SIZE];  // the times of each corner of the stroke, one a digit
    uint32_t pause_ms;            // the longest rest at the centre before the open stroke's first corner
    int32_t pause_open;           // a stroke has ended and the next has no corner yet: a rest now is a pause
    int32_t stroke_whole;         // the stroke needs no more corners: the next look ends it (a split's second half)
    stick_sample stick_queue[STICK_QUEUE_SIZE]; // reads since the recognizer last looked, oldest first
    int32_t stick_queue_count;
    int32_t stick_to_centre;      // a stroke was dropped: the stick counts again once it has been at rest
    uint32_t token_ms;            // when the stroke of the last token ended, on the platform's clock
};

// What the recognizer learnt of the writer: the rests that end a stroke, and
// the last stroke that a rest may have cut short.
struct learnt_rest {
    rest_ring stick_rest;         // what the stick's rest learnt from the writer's strokes
    rest_ring key_rest;           // and the corner keys' rest, from strokes written on keys
    // The corners of the last stroke typed when a longer entry goes on from
    // them, and the set they were read in: a rest after them, cut short of
    // the start's, may have been inside one stroke.
    char ended_corners[STROKE_SIZE];
    int32_t ended_suffix;
    char cut_joined[STROKE_SIZE];   // the entry last cut so, as corners
    int32_t cut_strokes_ago;        // strokes learnt since, up to CUT_AGAIN_STROKES
};

// A document a link was followed from, and where its cursor and view stood.
struct back_step {
    char doc_name[NAME_SIZE];
    int32_t cursor;
    int32_t view_top;
};

struct char_entry {
    char output_text[255];      // text to type, or a command word beginning with '#'
    char corner_sequence[257];  // corner digits, then '5' or '6' for the shifted sets
};
typedef char char_entry_is_512_bytes[sizeof(char_entry) == 512 ? 1 : -1];

// Every piece of the editor's state, and its working buffers, are here and
// nowhere else: no routine keeps a static of its own, so that
// reset_editor_state gives the record of a process that has just started.
struct editor_state_t {
    // The one record is static, so everything else starts at zero.
    editor_state_t() : cursor_mode(1), gpio_fd(-1) {}

    int32_t cursor_mode;          // 1: the stick moves the cursor, 0: the stick writes strokes
    int32_t cursor;               // byte offset of the cursor in text_grid
    int32_t view_top;             // byte offset of the first visible row, a multiple of ROW_WIDTH
    char text_grid[GRID_SIZE];    // the document, in rows of ROW_WIDTH bytes
    char scratch[MAX_DOC_BYTES];  // working buffer for loading, saving and link parsing
    // A file being loaded (a document or its recovery file), read whole
    // before the grid is touched, so that one refused halfway leaves the open
    // document intact.
    char file_bytes[MAX_DOC_BYTES + RECOVERY_HEAD_SIZE];   // a recovery copy's head besides
    char doc_name[NAME_SIZE];     // the open document's file name
    char prev_doc_name[NAME_SIZE];// the document shown before it, to fall back to
    char stroke[STROKE_SIZE];     // corner digits of the stroke being written
    recognizer_state recognizer;  // the open stroke's corners in time, and the stick's reads
    learnt_rest learnt;           // what the recognizer learnt of the writer's pace
    uint32_t frame_started_ms;    // when the running frame began: frames keep a fixed 50 ms schedule
    uint32_t tick_sleeps;         // the wait's last 8 sleeps, a bit each, set when it ended on a tick
    int32_t punct_shift;          // the next stroke is looked up in the punctuation set
    int32_t extended_shift;       // the next stroke is looked up in the extended set
    char_entry char_table[MAX_CHAR_ENTRIES];
    int32_t char_table_count;
    int32_t char_table_read;      // the table's file was read (it may hold no strokes all the same)
    int32_t gpio_fd;              // the button device; -1: none, a desktop
    save_status save;             // what the document's file holds, and what stands against a save
    file_encoding encoding;       // how the document's file writes its characters and line ends
    recovery_state recovery;      // the recovery copies: what is due, what failed, what is not trusted
    file_identity file_seen;      // the document's file as last read or written
    int32_t name_was_link;        // the document's name was a symbolic link then
    passing_notice notice;        // drawn right of the mode line
    paint_state paint;            // the frame being drawn and the one on screen
    word_completion words;        // the word list, the document's words and the suggestions

    // What keeps typed text from being lost, and tells the user about it.
    int32_t document_open;        // a document has been opened (or begun) into the grid
    int32_t frame_count;          // frames run: the recovery file's clock
    back_step back_trail[BACK_TRAIL_SIZE]; // the documents links were followed from, latest last
    int32_t back_trail_count;
    button_hold held;             // what the last frames held down

    undo_history undo;            // the open document's history, for undo and redo
    int32_t read_only;            // the open page is the list of documents: no edit, no save
    // One writer per document: the claim file this editor holds, or empty.
    char claim_path[CLAIM_PATH_SIZE];
    int32_t other_writer;         // another editor holds the document: shown, never edited, saved or backed up

    listed_document listed[MAX_LISTED_DOCUMENTS]; // the list's files, while it is made and shown
    int32_t listed_count;

    find_state find;              // the find prompt and the term last looked for
    clip_state clip;              // the mark, and the text copy and cut took for paste

    // Working buffers of files and folders.
    char state_text[STATE_SIZE + 1];     // the state file as read or written
    char old_state_text[STATE_SIZE + 1]; // as it was, so that the same state is not written twice
    char here_path[4096];                // the working folder while the launcher runs, when no descriptor holds it
    const char *mount_table;             // the mounts as the kernel lists them; NULL: /proc/mounts
    uint32_t temporaries_made;           // by this process: a part of each temporary's name
};

extern editor_state_t editor_state;

/* ---------- application shell (src/app) ---------- */

void reset_editor_state();                 // every field back to its value at process start
void progress(const char *format, ...)     // a progress line on standard output, flushed at once
    __attribute__((format(printf, 1, 2)));
void startup();
void reopen_display();                     // after the launcher did not start: the display back
bool on_console();                         // the button device is open: the console, not a desktop
__attribute__((noreturn)) void end_editor(int status);  // the display handed back, the console's menu, else this exit status
__attribute__((noreturn)) void frame_loop();
void run_frame(uint32_t &buttons);         // one frame, steps 1 to 9
void draw_screen();                        // the whole frame, painted whole
void draw_changes();                       // the whole frame, painting only what changed on screen
void present_frame();
// The frame wait as every platform does it (src/app/frame_wait.cpp): up to
// the frame's end on the schedule, calling `sample` at the reads between.
void wait_out_frame(int milliseconds, void (*sample)());
void start_paint();                        // an empty paint.frame
void paint_box(int x1, int y1, int x2, int y2, uint32_t colour);
void paint_outline(int x1, int y1, int x2, int y2, uint32_t colour);
void paint_line(int x1, int y1, int x2, int y2, uint32_t colour);
void paint_text(int x, int y, const char *text, uint32_t colour);
void paint_changes();                      // paint.frame onto the screen where it differs from paint.shown
void read_button_word(uint32_t &word);
bool try_read_button_word(uint32_t &word); // false when the read failed and the word was kept
void handle_buttons(uint32_t buttons);
void cursor_mode_step(uint32_t buttons);
void leave_to_launcher();
__attribute__((noreturn)) void quit_editor();           // a quit request: nothing saved, then end_editor(1)
void show_notice(const char *text, uint32_t colour);  // a passing notice, newest wins
void clear_notice();
void show_window_title();                  // "Quillet - <doc_name>" on the window
int32_t cursor_step(int32_t held_frames);  // places a held stick moves in its nth frame
bool repeat_due(int32_t held_frames);      // a held button acts in its nth frame
void undo_buttons(uint32_t buttons);

// The editor's command line: quillet [--scale N] [folder].
struct command_line {
    const char *folder;       // the folder to work in; null: where the editor was started
    int window_scale;
    bool show_usage;          // -h or --help
    bool show_version;        // --version
    char error[96];           // empty unless the line cannot be used
};
extern const char *const USAGE;
command_line read_command_line(int argc, char **argv, const char *scale_variable);

/* ---------- text document (src/document) ---------- */

int open_file(const char *path, int flags, int mode = 0);  // open(2), closed on exec

int32_t text_length();                     // bytes before the terminator
bool insert_text(int32_t offset, const char *text);  // false: refused, the grid would overflow
void insert_line_break();
void backspace();
// One edit that undo and redo make: the `length` characters at `offset`
// (a line break counts as one) give way to `text`. False: refused.
bool replace_text(int32_t offset, int32_t length, const char *text);
int32_t offset_after(int32_t offset, int32_t characters);  // of the content from `offset` on; -1: past the text
// The `removed_length` characters at `at` (`removed`) give way to `inserted`,
// as the open step's whole edit. False: refused.
bool replace_as_one_step(int32_t at, const char *removed, int32_t removed_length, const char *inserted);
void move_cursor(int direction);
void cursor_to_line_start();
void cursor_to_line_end();
void load_document();
void save_document();
bool try_save_document();                  // save_document, telling whether the file now holds the text
void change_save_status(save_event event, uint64_t file_hash = 0);
void note_edit();                          // the grid's text changed: unsaved, and due for recovery
void keep_recovery_file();                 // once a frame: writes the recovery file when it is due
void write_recovery_file();                // now, if edits are not in it yet
void remove_recovery_file();               // the copies this editor wrote, unless the file may be torn
void claim_document();                     // the open document is this editor's to write, or other_writer
void release_document();                   // the claim given up: the document is left
void lowercase_name(char *name);
bool is_document_name(const char *name);   // a file of the working folder the editor may open
bool follow_link();                        // false: the cursor is on no link
void go_back();
void open_found_list();                    // the list narrowed to the documents holding the sought term                            // to the document the last link was followed from, or the list
void place_cursor(int32_t cursor, int32_t view_top);  // both kept in the text, the cursor in view
void open_first_document();                // where the writer left off, else menu.txt
void write_state_file();                   // where the writer is, for the next start

void open_undo_step();                     // an edit begins: what it changes is one step
void close_undo_step();
void record_insertion(int32_t offset, const char *text, int32_t length);  // from the grid's edits
void record_deletion(int32_t offset, char gone);
void forget_undo_history();                // a document opens
void undo();
void redo();

void open_document_list();                 // the list of documents into the grid
bool listed_document_at_cursor(char *file_name); // the file of the list's line at the cursor
void cursor_to_listed_document(const char *file_name);
// A file's name as the grid's font shows it: UTF-8 decoded, '?' for what
// Latin-9 cannot show. `shown` holds NAME_SIZE bytes.
void shown_name(const char *name, char *shown);

/* ---------- characters (src/document/characters.cpp) ---------- */

// The grid's text is ISO-8859-15 (Latin-9): one byte, one character, one
// cell. Files, names and the character table may be UTF-8; they are turned
// into Latin-9 on the way in and back on the way out.
enum accent {
    ACCENT_ACUTE, ACCENT_GRAVE, ACCENT_CIRCUMFLEX, ACCENT_DIAERESIS, ACCENT_TILDE, ACCENT_CEDILLA, ACCENT_RING,
    ACCENT_CARON, ACCENT_COUNT
};
uint32_t unicode_of(char c);               // the character's code point
int latin9_of(uint32_t code_point);        // the byte of a code point; -1: not in Latin-9
bool is_letter(char c);                    // a letter, accented or not, of either case
bool is_small_letter(char c);              // a letter that has a capital (ß has none in Latin-9)
char upper_case(char c);                   // the capital; the character itself when it has none
char lower_case(char c);
char with_accent(char letter, int accent); // the letter under that accent; '\0': none
int accent_of(char c);                     // the accent a letter carries; -1: none
bool has_high_bytes(const char *bytes, int32_t size);  // any byte from 0x80
bool has_byte_order_mark(const char *bytes, int32_t size);  // UTF8_BOM first
// UTF-8 into Latin-9, `into` may be `bytes` (or NULL: the result only): the
// length; -1 not UTF-8; -2 a character outside Latin-9, its code point in `outside`.
int32_t utf8_to_latin9(const char *bytes, int32_t size, char *into, uint32_t &outside);
// The same to show: '?' for what cannot be shown, control codes too unless
// `keep_controls` (a document's text); `into` may be `bytes`. The length.
int32_t utf8_to_shown(const char *bytes, int32_t size, char *into, bool keep_controls);
int32_t utf8_size(char c);                 // bytes the character takes in UTF-8
int32_t latin9_to_utf8(const char *text, int32_t length, char *into, int32_t room);  // -1: no room

/* ---------- stroke input (src/stroke) ---------- */

struct token {
    char text[TOKEN_SIZE];
};

void load_char_table();
token next_token(uint32_t buttons);
void record_corner(uint32_t buttons);
void queue_stick_sample(uint32_t word, uint32_t at_ms);  // a read between frames, for the next next_token
void end_stroke_before_command(uint32_t buttons); // a command just pressed acts after the stroke drawn
void drop_open_stroke();                   // the mode or the document changed under it
void sample_stick();                       // reads the stick once during the frame wait
void queue_stick_presses();                // the platform's stick words of a desktop's key presses
// What the open stroke would give if it ended now: the text it types in
// quotes, a command by its name, "..." while it only begins some entry, or
// "no match"; empty when no stroke is open. Its colour goes in `colour`.
void stroke_preview(char *text, int size, uint32_t &colour);
void draw_stroke_preview();                // into paint.frame
const char *command_name(const char *word);  // "#linebreak" -> "line break"
int accent_of_command(const char *word);   // "#acute" -> ACCENT_ACUTE; -1: no accent's command
const char *command_of_accent(int accent); // ACCENT_ACUTE -> "#acute"; NULL: none
void dispatch_token(const char *token_text);
void draw_stroke_pad();                    // into paint.frame

/* ---------- marking, copying and pasting (src/document/clip.cpp) ---------- */

void set_mark();                           // at the cursor; a second one drops it
void drop_mark();                          // the text changed, or another document opened
bool selection(int32_t &from, int32_t &to);// the selected grid offsets; false: none
void copy_selection();
void cut_selection();
void paste_clip();

/* ---------- finding text (src/app/find.cpp) ---------- */

// Where `term` next stands in the grid's text after `from`, letters in
// either case, the search going on from the top past the end; -1: nowhere.
int32_t find_in_grid(const char *term, int32_t from);
void open_find_prompt();
bool find_prompt_takes(const char *token_text);  // true: the open prompt took the token
void end_find_prompt();                    // the term is complete: find it
void find_next();
void find_in_every_document();             // the open prompt's term, in the list of documents
// Where the term first stands in `size` bytes of a file, letters in either case; -1: nowhere.
int32_t find_in_bytes(const char *bytes, int32_t size, const char *term);
void draw_find_prompt();                   // into frame_paint, in the notice line

/* ---------- word completion (src/words) ---------- */

void load_word_list();
long word_list_bytes();                    // memory the loaded list takes
int32_t word_before(int32_t at, char *word); // the word ending at `at`, its length; 0: none
void gather_document_words();
void add_document_word(const char *word);
void forget_document_word(const char *word);  // undoes one add_document_word
void find_suggestions(const char *prefix);
void update_suggestions();                 // every frame, before drawing
void accept_buttons(uint32_t pressed);    // the buttons down now and not in the last frame
void accept_suggestion(int slot);
bool before_typing(const char *token_text);  // true: it has typed the token itself
