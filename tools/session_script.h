// Scripted sessions: the real editor, start-up and frame loop, driven by a
// script of held inputs, strokes and typed text instead of a person, headless.
//
// A script is read whole and checked before anything runs, so a mistake in it
// is reported with its line before the editor starts. docs/sessions.md is the
// user's guide to the steps.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

/* ---------- exit statuses of the tool's own ---------- */

// The editor's statuses pass through unchanged: 0 when it left for the
// launcher or the script ran out, 1 after a quit request, 2 without a display.
constexpr int SESSION_SCRIPT_ERROR = 3;   // the script is bad, or a step cannot be carried out
constexpr int SESSION_EXPECT_FAILED = 4;  // an expect step found something else

/* ---------- a parsed script ---------- */

enum class step_kind {
    hold,           // word held for count reads
    press,          // word held for one read, released for the next; count times
    stroke,         // corners written one read each, then the rest that ends the stroke
    corners,        // corners written one read each; the stroke stays open
    type,           // text typed through the character table's strokes
    command,        // the stroke of the table's "#name" entry, count times
    screenshot,     // the screen as a PNG file
    write_file,     // a document file written
    expect_file,    // a document file must hold exactly text
    expect_no_file, // a document file must not exist
    age,            // a file's change time set count seconds before now
    quit,           // a quit request for the next frame to find
};

struct session_step {
    step_kind kind = step_kind::quit;
    int line = 0;       // of the script, from 1
    uint32_t word = 0;  // hold, press
    int count = 1;      // hold: reads; press, command: repeats
    std::string text;   // corner digits, typed text, command word, or file content
    std::string name;   // file of screenshot, write-file and the expect steps
};

struct session_script {
    std::string path;   // as errors name it
    std::vector<session_step> steps;
};

// Parses a script; on a bad line returns false and sets error to
// "path:line: what is wrong".
bool parse_session_script(std::string_view source, const std::string &path, session_script &script,
                          std::string &error);
bool load_session_script(const std::string &file, session_script &script, std::string &error);

/* ---------- running one ---------- */

struct session_result {
    int status = 0;
    std::string ending;   // how the session ended, for a closing line
    std::string error;    // the failing step's message, with its line
    int frames = 0;       // frames drawn
};

// What a caller may watch or change of a run besides the script.
struct session_watch {
    bool full_redraw = false;            // paint every frame whole instead of what changed
    std::function<void()> after_frame;   // at the end of every frame, once it is drawn
    // When set (an absolute path): the run is written down there for the
    // card's session runner (tools/card_session), which replays it on the
    // console's build. `trace` holds every word read, with the frame waits
    // before it and the sleeps since the last, and the steps carried out at
    // each frame's end;
    // `expected/` what the run showed: each screenshot's pixels and each
    // checked file, numbered in order, and the working folder's files at the
    // end (`expected/end/`). The runner writes the same of its own run.
    std::string replay_folder;
};

// A run watched at the end of every frame.
inline session_watch after_each_frame(std::function<void()> after_frame)
{
    session_watch watch;
    watch.after_frame = std::move(after_frame);
    return watch;
}

// Runs the editor in the working folder: the steps before the first input run
// first, then start-up and the frame loop, until the editor ends or the script
// runs out. Relative screenshot names are taken from screenshot_folder when
// it is not empty. Leaves SDL shut down and the editor's state as it ended.
session_result run_session(const session_script &script, const std::string &screenshot_folder = "",
                           const session_watch &watch = {});
