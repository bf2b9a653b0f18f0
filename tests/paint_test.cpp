// Painting only what changed must give, in every frame, the very pixels of
// painting the whole frame: every scripted session runs both ways and each
// frame's screen is compared. And a frame that changed nothing paints nothing.
#include "support/editor_fixture.h"
#include "session_script.h"

#include <SDL.h>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

/* ---------- a session's frames ---------- */

// The screen's pixels, hashed (FNV-1a): a thousand frames of 150 kB each
// would not be kept whole.
uint64_t screen_hash()
{
    SDL_Surface *screen = sdl_screen;
    uint64_t hash = 1469598103934665603ull;
    for (int y = 0; y < screen->h; y++) {
        const auto *row = static_cast<const uint8_t *>(screen->pixels) + static_cast<size_t>(y) * screen->pitch;
        for (int x = 0; x < screen->w * screen->format->BytesPerPixel; x++)
            hash = (hash ^ row[x]) * 1099511628211ull;
    }
    return hash;
}

struct session_frames {
    session_result result;
    std::vector<uint64_t> hashes;
};

session_frames run_in_fresh_folder(const session_script &script, bool full_redraw)
{
    for (const fs::directory_entry &entry : fs::directory_iterator("."))
        fs::remove_all(entry.path());
    for (const fs::directory_entry &entry : fs::directory_iterator(QUILLET_SOURCE_DIR "/data"))
        fs::copy(entry.path(), entry.path().filename());
    session_frames frames;
    session_watch watch;
    watch.full_redraw = full_redraw;
    watch.after_frame = [&frames] { frames.hashes.push_back(screen_hash()); };
    ::testing::internal::CaptureStdout();
    frames.result = run_session(script, fs::current_path().string(), watch);
    ::testing::internal::GetCapturedStdout();
    return frames;
}

std::vector<std::string> every_session()
{
    std::vector<std::string> scripts;
    for (const char *folder : {QUILLET_SOURCE_DIR "/tests/sessions", QUILLET_SOURCE_DIR "/docs/sessions"})
        for (const fs::directory_entry &entry : fs::directory_iterator(folder))
            if (entry.path().extension() == ".qs")
                scripts.push_back(entry.path().string());
    std::sort(scripts.begin(), scripts.end());
    return scripts;
}

} // namespace

using paint_test = editor_test;

TEST_F(paint_test, every_frame_of_every_session_is_what_a_full_redraw_gives)
{
    std::vector<std::string> scripts = every_session();
    ASSERT_GE(scripts.size(), 8u);
    for (const std::string &path : scripts) {
        session_script script;
        std::string error;
        ASSERT_TRUE(load_session_script(path, script, error)) << error;
        session_frames whole = run_in_fresh_folder(script, true);
        session_frames changes = run_in_fresh_folder(script, false);
        EXPECT_EQ(whole.result.status, changes.result.status) << path;
        ASSERT_EQ(whole.hashes.size(), changes.hashes.size()) << path;
        ASSERT_GT(whole.hashes.size(), 0u) << path;
        for (size_t i = 0; i < whole.hashes.size(); i++)
            ASSERT_EQ(whole.hashes[i], changes.hashes[i]) << path << ": frame " << i + 1;
    }
}

// What each kind of frame paints: nothing when nothing changed, and no more
// than the rows and the pad that did.
TEST_F(paint_test, a_frame_paints_only_the_rectangles_that_changed)
{
    start();
    lay_out("first line\nsecond line\n");
    frame();
    ASSERT_EQ(editor_state.paint.dirty_count, 1);   // the first frame: all of it
    EXPECT_EQ(editor_state.paint.dirty[0].w, 320);
    EXPECT_EQ(editor_state.paint.dirty[0].h, 240);

    frame();
    EXPECT_EQ(editor_state.paint.dirty_count, 0);   // resting: nothing painted, nothing shown

    frame(STICK_RIGHT);   // the cursor cell moves one place along row 0
    ASSERT_EQ(editor_state.paint.dirty_count, 1);
    EXPECT_EQ(editor_state.paint.dirty[0].x, 0);
    EXPECT_EQ(editor_state.paint.dirty[0].y, 16);
    EXPECT_EQ(editor_state.paint.dirty[0].w, 17);
    EXPECT_EQ(editor_state.paint.dirty[0].h, 17);

    frame(BTN_MODE);      // the mode line alone
    ASSERT_EQ(editor_state.paint.dirty_count, 1);
    EXPECT_EQ(editor_state.paint.dirty[0].y, 196);
    EXPECT_EQ(editor_state.paint.dirty[0].h, 8);

    // A corner on the pad: the rest marker goes, the trace's marks come, and
    // the live preview says what the stroke would give.
    frame(STICK_UP_RIGHT);
    ASSERT_GE(editor_state.paint.dirty_count, 2);
    for (int i = 0; i < editor_state.paint.dirty_count; i++) {
        const screen_rect &r = editor_state.paint.dirty[i];
        bool on_pad = r.x >= 272 && r.y >= 192;
        bool preview = r.x >= PREVIEW_X && r.y == PREVIEW_Y && r.h == 8;
        EXPECT_TRUE(on_pad || preview) << r.x << "," << r.y << " " << r.w << "x" << r.h;
    }
}
