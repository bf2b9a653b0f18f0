// Start-up, the frame loop, the screen, the button word and the button commands.
#include "support/editor_fixture.h"
#include "platform/platform.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

using app_test = editor_test;

TEST_F(app_test, startup_prints_its_progress_lines_in_order)
{
    std::string out = start();
    EXPECT_EQ(out.rfind("sdl_init\nsurface\nconfig loaded\n", 0), 0u) << out;
    EXPECT_EQ(out.substr(out.size() - 12), "file loaded\n") << out;
    EXPECT_EQ(editor_state.gpio_fd, -1);
    EXPECT_STREQ(editor_state.doc_name, "menu.txt");
    EXPECT_STREQ(editor_state.prev_doc_name, "menu.txt");
    EXPECT_EQ(editor_state.cursor_mode, 1);
    EXPECT_NE(editor_state.screen, nullptr);
}
