// Quillet: the one state record, its constants, and every routine of the editor.
//
// All state lives in `editor_state`, one static record for the whole run. The
// routines are plain functions over it, grouped by subsystem: the application
// shell (src/app), the text document (src/document) and stroke input
// (src/stroke). What the editor needs from the machine is in
// src/platform/platform.h.
#pragma once

#include <cstdint>

struct SDL_Surface;

/* ---------- sizes ---------- */

constexpr int GRID_SIZE = 500000;      // bytes of text_grid and of scratch
constexpr int ROW_WIDTH = 40;          // bytes per grid row, characters per screen line
constexpr int GRID_ROWS = GRID_SIZE / ROW_WIDTH;
constexpr int VISIBLE_ROWS = 10;       // grid rows shown at once
constexpr int VIEW_BYTES = VISIBLE_ROWS * ROW_WIDTH;
constexpr int NAME_SIZE = 15;          // doc_name, prev_doc_name, terminator included
constexpr int STROKE_SIZE = 256;       // stroke, terminator included
constexpr int FRAME_DELAY_MS = 50;
constexpr int MAX_DOC_BYTES = 32768;   // the largest document file that loads
constexpr int MAX_CHAR_ENTRIES = 255;  // entries of the character table
constexpr int MAX_LINE_LENGTH = 254;   // characters of one character table line
constexpr int IDLE_LIMIT = 3;          // a stroke ends on the frame after this many resting ones
constexpr int TOKEN_SIZE = 255;        // a token of at most 254 characters and its terminator
constexpr int LINK_NAME_MAX = 8;       // characters of a link's name
constexpr int LINK_EXT_LENGTH = 3;     // characters of a link's extension

constexpr const char *NO_TOKEN = "-1";
constexpr const char *FIRST_DOCUMENT = "menu.txt";
constexpr const char *CHAR_TABLE_FILE = "edgechar.cfg";
constexpr const char *BUTTON_DEVICE = "/dev/GPIO";
constexpr const char *LAUNCHER_DIR = "/usr/gp2x/";
constexpr const char *LAUNCHER_PATH = "/usr/gp2x/gp2xmenu";
constexpr const char *LAUNCHER_ARG = "gp2xmenu";
constexpr const char *SYNC_PATH = "/usr/bin/sync";
constexpr const char *SYNC_ARG = "sync";

/* ---------- the button word ---------- */

constexpr uint32_t STICK_UP = 0x00000001;
constexpr uint32_t STICK_UP_LEFT = 0x00000002;
constexpr uint32_t STICK_LEFT = 0x00000004;
constexpr uint32_t STICK_DOWN_LEFT = 0x00000008;
constexpr uint32_t STICK_DOWN = 0x00000010;
constexpr uint32_t STICK_DOWN_RIGHT = 0x00000020;
constexpr uint32_t STICK_RIGHT = 0x00000040;
constexpr uint32_t STICK_UP_RIGHT = 0x00000080;
constexpr uint32_t STICK_MASK = 0x000000FF;
constexpr uint32_t BTN_SAVE = 0x00000100;
constexpr uint32_t BTN_MODE = 0x00000200;
constexpr uint32_t BTN_QUIT_A = 0x00000400;
constexpr uint32_t BTN_QUIT_B = 0x00000800;
constexpr uint32_t BTN_LINK = 0x00001000;
constexpr uint32_t BTN_LINK_ALT = 0x00040000;

/* ---------- cursor moves ---------- */

constexpr int MOVE_DOWN = 1;
constexpr int MOVE_LEFT = 2;
constexpr int MOVE_UP = 3;
constexpr int MOVE_RIGHT = 4;

/* ---------- screen colours, SDL_gfx 0xRRGGBBAA ---------- */

constexpr uint32_t COLOUR_WHITE = 0xFFFFFFFF;
constexpr uint32_t COLOUR_BLUE = 0x0000FFFF;
constexpr uint32_t COLOUR_CYAN = 0x00FFFFFF;
constexpr uint32_t COLOUR_BLACK = 0x000000FF;
constexpr uint32_t COLOUR_RED = 0xFF0000FF;

/* ---------- what the editor adds to the screen ---------- */

// The fixed elements keep their pixels; everything added lives where they
// leave the screen empty (the README has the picture of it).
constexpr int UNSAVED_MARK_X = 240;    // title bar right of the title, y 0-15, up to x 319
constexpr int SUGGESTION_Y = 182;      // the band under the text rows, y 177-195
constexpr int NOTICE_X = 136;          // right of the mode line, y 196-203, up to x 271
constexpr int NOTICE_Y = 196;
constexpr int PREVIEW_X = 136;         // right of the indicator, y 208-215, up to x 271
constexpr int PREVIEW_Y = 208;
constexpr int NOTICE_CHARS = 17;       // of the font's 8 pixels, x 136-271
constexpr int32_t NOTICE_FRAMES = 40;  // a passing notice stays about two seconds

/* ---------- the window, the way back, the held stick ---------- */

constexpr int SCREEN_WIDTH = 320;      // the screen the editor draws, 16 bits per pixel
constexpr int SCREEN_HEIGHT = 240;
constexpr int DEFAULT_WINDOW_SCALE = 2;// a desktop window shows each screen pixel as a 2x2 block
constexpr int MAX_WINDOW_SCALE = 8;
constexpr const char *WINDOW_SCALE_VARIABLE = "QUILLET_SCALE";
constexpr int BACK_TRAIL_SIZE = 16;    // documents the link button can go back through
constexpr int32_t HOLD_DELAY_FRAMES = 10;   // a held stick moves one place a frame for half a second,
constexpr int32_t HOLD_DOUBLING_FRAMES = 5; // then twice as far every quarter second,
constexpr int32_t HOLD_MAX_STEP = 1024;     // up to this many places a frame

/* ---------- the state record ---------- */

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
static_assert(sizeof(char_entry) == 512, "a character table entry is a 512-byte record");

struct editor_state_t {
    int32_t cursor_mode = 1;      // 1: the stick moves the cursor, 0: the stick writes strokes
    int32_t cursor;               // byte offset of the cursor in text_grid
    int32_t view_top;             // byte offset of the first visible row, a multiple of ROW_WIDTH
    char text_grid[GRID_SIZE];    // the document, in rows of ROW_WIDTH bytes
    char scratch[GRID_SIZE];      // working buffer for loading, saving and link parsing
    char doc_name[NAME_SIZE];     // the open document's file name
    char prev_doc_name[NAME_SIZE];// the document shown before it, to fall back to
    char stroke[STROKE_SIZE];     // corner digits of the stroke being written
    int32_t idle_frames;          // consecutive stroke-mode frames with the stick at rest
    int32_t punct_shift;          // the next stroke is looked up in the punctuation set
    int32_t extended_shift;       // the next stroke is looked up in the extended set
    char_entry *char_table;       // null until the character table is loaded
    int32_t char_table_count;
    SDL_Surface *screen;          // the 320x240x16 display surface, owned by SDL
    int32_t gpio_fd;              // the button device, or -1
    int32_t save_failed;          // the last save failed: the screen says so until one succeeds
    int32_t save_locked;          // the open document's file was refused at start-up: never overwrite it
    char notice[NOTICE_CHARS + 1];// a passing notice, drawn right of the mode line
    uint32_t notice_colour;
    int32_t notice_frames;        // frames it still stays; 0: none, a lasting state shows instead
    back_step back_trail[BACK_TRAIL_SIZE]; // the documents links were followed from, latest last
    int32_t back_trail_count;
    int32_t link_held;            // the link button was down in the last frame: no new press
    uint32_t stick_held;          // cursor mode: the straight stick bits of the last frame
    int32_t stick_held_frames;    // frames in a row they have been held, this one included
};

extern editor_state_t editor_state;

/* ---------- application shell (src/app) ---------- */

void reset_editor_state();                 // every field back to its value at process start
void progress(const char *format, ...)     // a progress line on standard output, flushed at once
    __attribute__((format(printf, 1, 2)));
void startup();
[[noreturn]] void frame_loop();
void run_frame(uint32_t &buttons);         // one frame, steps 1 to 9
void draw_screen();
void present_frame();
void read_button_word(uint32_t &word);
bool try_read_button_word(uint32_t &word); // false when the read failed and the word was kept
void handle_buttons(uint32_t buttons);
void cursor_mode_step(uint32_t buttons);
void leave_to_launcher();
[[noreturn]] void quit_editor();           // a quit request: SDL_Quit, then exit status 1, nothing saved
void show_notice(const char *text, uint32_t colour);  // a passing notice, newest wins
void clear_notice();
void show_window_title();                  // "Quillet - <doc_name>" on the window
int32_t cursor_step(int32_t held_frames);  // places a held stick moves in its nth frame

// The editor's command line: quillet [--scale N] [folder].
struct command_line {
    const char *folder;       // the folder to work in; null: where the editor was started
    int window_scale;
    bool show_usage;          // -h or --help
    char error[96];           // empty unless the line cannot be used
};
extern const char *const USAGE;
command_line read_command_line(int argc, char **argv, const char *scale_variable);

/* ---------- text document (src/document) ---------- */

int32_t text_length();                     // bytes before the terminator
bool insert_text(int32_t offset, const char *text);  // false: refused, the grid would overflow
void insert_line_break();
void backspace();
void move_cursor(int direction);
void load_document();
void save_document();
bool try_save_document();                  // save_document, telling whether the file now holds the text
void lowercase_name(char *name);
bool follow_link();                        // false: the cursor is on no link
void go_back();                            // to the document the last link was followed from

/* ---------- stroke input (src/stroke) ---------- */

struct token {
    char text[TOKEN_SIZE];
};

void load_char_table();
token next_token(uint32_t buttons);
void record_corner(uint32_t buttons);
void dispatch_token(const char *token_text);
void draw_stroke_pad(SDL_Surface *screen);
