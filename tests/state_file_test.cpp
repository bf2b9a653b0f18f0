// Where the writer left off: the state file a quit or a change of document
// writes, and the start that opens from it.
#include "support/editor_fixture.h"

#include <SDL.h>
#include <string>
#include <sys/stat.h>

using state_file_test = editor_test;

namespace {

const std::string STATE = ".quillet-state";

std::string lines_of(int count)
{
    std::string text;
    for (int i = 0; i < count; i++)
        text += "line " + std::to_string(i) + "\n";
    return text;
}

// A folder the editor writes in: its character table, a menu and a document.
void editor_folder()
{
    write_file(CHAR_TABLE_FILE, read_file(std::string(QUILLET_SOURCE_DIR) + "/data/" + CHAR_TABLE_FILE));
    write_file("menu.txt", "see [notes]\n");
    write_file("notes.txt", lines_of(30));
}

// The next start, as after the editor ended.
void restart()
{
    SDL_Quit();
    reset_editor_state();
    reset_platform_double();
    ::testing::internal::CaptureStdout();
    startup();
    ::testing::internal::GetCapturedStdout();
}

// A frame whose document changes, without the loader's lines.
void quiet_frame(uint32_t word = 0)
{
    ::testing::internal::CaptureStdout();
    frame(word);
    ::testing::internal::GetCapturedStdout();
}

long inode_of(const std::string &name)
{
    struct stat st;
    return stat(name.c_str(), &st) == 0 ? static_cast<long>(st.st_ino) : -1;
}

} // namespace

// Either way of ending the editor remembers the document, its cursor and
// view, and the way back; the next start opens there, and going back works
// from it as if the editor had never stopped.
TEST_F(state_file_test, the_next_start_opens_where_the_writer_left_off)
{
    editor_folder();
    struct ending {
        const char *label;
        uint32_t word;
        int status;
    } endings[] = {
        {"a quit request", 0, 1},
        {"the quit pair", BTN_QUIT_A | BTN_QUIT_B, 0},
    };
    for (const ending &e : endings) {
        SCOPED_TRACE(e.label);
        remove(STATE.c_str());
        restart();
        ASSERT_STREQ(editor_state.doc_name, "menu.txt");
        editor_state.cursor = 6;                       // on [notes]
        quiet_frame(BTN_LINK);
        frame();
        ASSERT_STREQ(editor_state.doc_name, "notes.txt");
        EXPECT_EQ(read_file(STATE), "quillet-state 1\ndocument notes.txt 0 0\nback menu.txt 6 0\n");
        editor_state.cursor = 25 * ROW_WIDTH + 3;
        for (int f = 0; f < 20; f++)                   // the view follows a row a frame
            frame();
        const int32_t view_top = editor_state.view_top;
        ASSERT_EQ(view_top, 16 * ROW_WIDTH);

        platform_double.launcher_present = false;
        if (!e.word)
            platform_double.events = {EVENT_QUIT};
        ASSERT_EQ(exit_status_of_frame(e.word), e.status);
        EXPECT_EQ(read_file(STATE), "quillet-state 1\ndocument notes.txt 1003 640\nback menu.txt 6 0\n");

        restart();
        EXPECT_STREQ(editor_state.doc_name, "notes.txt");
        EXPECT_EQ(editor_state.cursor, 25 * ROW_WIDTH + 3);
        EXPECT_EQ(editor_state.view_top, view_top);
        EXPECT_EQ(editor_state.save.unsaved, 0);
        quiet_frame(BTN_LINK);                         // off a link: back
        EXPECT_STREQ(editor_state.doc_name, "menu.txt");
        EXPECT_EQ(editor_state.cursor, 6);
        EXPECT_EQ(read_file(STATE), "quillet-state 1\ndocument menu.txt 6 0\n");
    }
}

// Whatever the file says, the start opens a document the folder has, with
// the cursor in its text: a file it cannot use is as good as none.
TEST_F(state_file_test, a_start_opens_menu_txt_unless_the_state_names_a_document_still_there)
{
    const std::string too_long = "quillet-state 1\ndocument " + std::string(NAME_SIZE - 4, 'n') + ".txt 0 0\n";
    struct start_case {
        const char *label;
        const char *state;             // nullptr: no state file
        const char *opens;
        int32_t cursor;
        int32_t view_top;
        int32_t trail;
    } cases[] = {
        {"no state file", nullptr, "menu.txt", 0, 0, 0},
        {"a document and the way back", "quillet-state 1\ndocument notes.txt 43 40\nback menu.txt 6 0\n",
         "notes.txt", 43, 40, 1},
        {"a document that is gone", "quillet-state 1\ndocument gone.txt 3 0\nback menu.txt 6 0\n",
         "menu.txt", 0, 0, 0},
        {"another version", "quillet-state 2\ndocument notes.txt 43 40\n", "menu.txt", 0, 0, 0},
        {"no version", "document notes.txt 43 40\n", "menu.txt", 0, 0, 0},
        {"an empty file", "", "menu.txt", 0, 0, 0},
        {"keys it does not know, lines it cannot read",
         "quillet-state 1\nrest 600\n\ndocument notes.txt 43 40 9\ndocument notes.txt 41\n"
         "document notes.txt 43 40\nback ../x.txt 1 0\nback menu.txt -6 0\nback menu.txt 6 0\n",
         "notes.txt", 43, 40, 1},
        {"a place past the text's end", "quillet-state 1\ndocument notes.txt 99999 99960\n",
         "notes.txt", 30 * ROW_WIDTH, 30 * ROW_WIDTH, 0},
        {"a view the cursor is not in", "quillet-state 1\ndocument notes.txt 1003 0\n",
         "notes.txt", 1003, 16 * ROW_WIDTH, 0},
        {"a hidden name", "quillet-state 1\ndocument .quillet-state 0 0\n", "menu.txt", 0, 0, 0},
        {"a name in another folder", "quillet-state 1\ndocument ../notes.txt 0 0\n", "menu.txt", 0, 0, 0},
        {"a name longer than any file's", too_long.c_str(), "menu.txt", 0, 0, 0},
        {"a folder in the document's place", "quillet-state 1\ndocument folder.txt 0 0\nback menu.txt 6 0\n",
         "menu.txt", 0, 0, 0},
        {"a place in the fill behind a line's end", "quillet-state 1\ndocument notes.txt 1030 1000\n",
         "notes.txt", 1007, 1000, 0},
        {"the list of documents", "quillet-state 1\ndocument Documents 0 0\nback menu.txt 6 0\n",
         DOCUMENT_LIST_NAME, 0, 0, 1},
        {"the list as earlier editors wrote it", "quillet-state 1\ndocument documents 0 0\n",
         DOCUMENT_LIST_NAME, 0, 0, 0},
    };
    editor_folder();
    ASSERT_EQ(mkdir("folder.txt", 0700), 0);
    for (const start_case &c : cases) {
        SCOPED_TRACE(c.label);
        remove(STATE.c_str());
        if (c.state)
            write_file(STATE, c.state);
        restart();
        EXPECT_STREQ(editor_state.doc_name, c.opens);
        EXPECT_STREQ(editor_state.notice.text, "");
        EXPECT_EQ(editor_state.read_only, strcmp(c.opens, DOCUMENT_LIST_NAME) == 0);
        EXPECT_STREQ(editor_state.prev_doc_name, c.opens);
        EXPECT_EQ(editor_state.cursor, c.cursor);
        EXPECT_EQ(editor_state.view_top, c.view_top);
        EXPECT_EQ(editor_state.back_trail_count, c.trail);
        EXPECT_EQ(editor_state.save.locked, 0);
    }
}

// A document that never reached its file is not gone while its recovered
// edits are there: the start opens it with them, where they end.
TEST_F(state_file_test, a_document_never_saved_opens_from_its_recovery_file)
{
    editor_folder();
    write_file(STATE, "quillet-state 1\ndocument todo.txt 0 0\nback menu.txt 6 0\n");
    write_file(".todo.txt.recovery", "typed before the power cut\n");
    restart();
    EXPECT_STREQ(editor_state.doc_name, "todo.txt");
    EXPECT_EQ(editor_state.save.unsaved, 1);
    EXPECT_EQ(grid_content(), "typed before the power cut\n");
    EXPECT_EQ(editor_state.back_trail_count, 1);
}

// Looking writes nothing: a start that goes nowhere leaves no file, a folder
// without a character table is only looked at, and a state already on disk
// is not written again.
TEST_F(state_file_test, the_state_is_written_only_where_and_when_it_says_something_new)
{
    editor_folder();
    restart();
    platform_double.events = {EVENT_QUIT};
    ASSERT_EQ(exit_status_of_frame(0), 1);
    EXPECT_FALSE(file_exists(STATE));

    restart();
    editor_state.cursor = 6;
    quiet_frame(BTN_LINK);
    ASSERT_STREQ(editor_state.doc_name, "notes.txt");
    const long written = inode_of(STATE);
    ASSERT_GE(written, 0);
    platform_double.events = {EVENT_QUIT};
    ASSERT_EQ(exit_status_of_frame(0), 1);
    EXPECT_EQ(inode_of(STATE), written);

    remove(STATE.c_str());
    remove(CHAR_TABLE_FILE);
    restart();
    editor_state.cursor = 6;
    quiet_frame(BTN_LINK);
    ASSERT_STREQ(editor_state.doc_name, "notes.txt");
    platform_double.events = {EVENT_QUIT};
    ASSERT_EQ(exit_status_of_frame(0), 1);
    EXPECT_FALSE(file_exists(STATE));
}

// Names come back from the file as the folder spells them: capitals,
// spaces, a '%', bytes of any encoding, the file system's longest, and the list's own name, as the
// open document and as steps of the way back; going back after the start
// reaches each of them, the list as the list.
TEST_F(state_file_test, names_come_back_as_the_folder_spells_them)
{
    editor_folder();
    const std::vector<std::string> names = {"Notes.TXT", "My notes.txt", "100% sure.txt",
                                            "caf\xc3\xa9.txt", "caf\xe9.txt",   // UTF-8, and 8-bit
                                            std::string(NAME_SIZE - 5, 'l') + ".txt", DOCUMENT_LIST_NAME};
    for (const std::string &name : names)
        if (name != DOCUMENT_LIST_NAME)
            write_file(name, "text of " + name + "\n");
    for (const std::string &open : names) {
        SCOPED_TRACE(open.substr(0, 20));
        remove(STATE.c_str());
        restart();
        std::vector<std::string> trail;
        for (const std::string &name : names)
            if (name != open) {
                back_step &step = editor_state.back_trail[editor_state.back_trail_count++];
                snprintf(step.doc_name, NAME_SIZE, "%s", name.c_str());
                step.cursor = 2;
                step.view_top = 0;
                trail.push_back(name);
            }
        snprintf(editor_state.doc_name, NAME_SIZE, "%s", open.c_str());
        ::testing::internal::CaptureStdout();
        load_document();
        ::testing::internal::GetCapturedStdout();
        editor_state.cursor = 3;
        write_state_file();

        restart();
        EXPECT_EQ(editor_state.doc_name, open);
        EXPECT_EQ(editor_state.cursor, 3);
        ASSERT_EQ(editor_state.back_trail_count, static_cast<int32_t>(trail.size()));
        for (size_t i = 0; i < trail.size(); i++)
            EXPECT_EQ(editor_state.back_trail[i].doc_name, trail[i]);
        ::testing::internal::CaptureStdout();
        go_back();
        ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(editor_state.doc_name, trail.back());
        EXPECT_EQ(editor_state.read_only, trail.back() == DOCUMENT_LIST_NAME);
    }
}
