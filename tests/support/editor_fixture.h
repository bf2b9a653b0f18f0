// A fresh editor for each test: the state record reset, the platform double
// reset, a temporary working folder, and SDL on its dummy video driver.
#pragma once

#include "app/editor.h"
#include "platform_double.h"
#include "support/grid_model.h"

#include <gtest/gtest.h>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

// A temporary folder that the test works in; removed with everything in it.
class temp_folder {
public:
    temp_folder();
    ~temp_folder();
    temp_folder(const temp_folder &) = delete;
    temp_folder &operator=(const temp_folder &) = delete;
    const std::string &path() const { return path_; }
private:
    std::string path_;
    std::string previous_;
};

void write_file(const std::string &name, std::string_view content);
std::string read_file(const std::string &name);
bool file_exists(const std::string &name);

// Text as the grid holds it (Latin-9), from UTF-8 as the tests write it.
std::string latin9(std::string_view utf8);

// What loading would have noted of the open document's file as it stands
// now (or that there is none), for a test that lays the grid out itself: a
// save then sees no change on disk that the editor never read.
void note_document_file();

// The claim an editor holds on a document while it has it open, beside it:
// ".name.editor" (in the fallback folder, the escaped path and ".editor"). A
// test that drops the editor as a kill would leaves it, stale, until the
// document is opened again; it holds no text.
std::string claim_of(const std::string &document);
bool is_claim(const std::string &name);
// A claim as a running process `pid` would write it (its start time from
// /proc), or with another start time when `started_later`.
std::string claim_by(long pid, bool started_later = false);

// The text a recovery copy keeps, behind the head that says what it extends
// (the whole file for a copy without one, an older editor's).
std::string copy_text(const std::string &name);

// The screen's pixel as stored, and an SDL_gfx colour (0xRRGGBBAA) as the
// screen stores it, so that the two can be compared.
uint32_t pixel(int x, int y);
uint32_t as_screen(uint32_t colour);

// Whether any pixel of the box (both corners included) has this colour, and
// whether all of them have.
bool box_has(int x1, int y1, int x2, int y2, uint32_t colour);
bool box_is(int x1, int y1, int x2, int y2, uint32_t colour);
// How many pixels of the box have this colour.
int pixels_of(int x1, int y1, int x2, int y2, uint32_t colour);
// The box's pixels, row by row, to compare two boxes or one box over time.
std::vector<uint32_t> box_pixels(int x1, int y1, int x2, int y2);

// One frame of the real loop with this word, which the double hands out;
// `then` are the words the reads during the frame (the mode button's
// release wait) are handed, in order.
void frame(uint32_t word = 0, std::initializer_list<uint32_t> then = {});

// The same frame; the exit status if it ended the editor, else -1.
int exit_status_of_frame(uint32_t word);

// A temporary folder as $XDG_STATE_HOME, where recovery copies fall back to,
// so that no test writes into the real home. Any user may write in it, as
// the unprivileged children of some tests do.
class state_home {
public:
    state_home();
    ~state_home();
    state_home(const state_home &) = delete;
    state_home &operator=(const state_home &) = delete;
    const std::string &path() const { return path_; }
private:
    std::string path_;
};

class editor_test : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // startup() with the test's folder as working folder; its output is returned.
    std::string start();
    temp_folder folder_;
    state_home state_;
};
