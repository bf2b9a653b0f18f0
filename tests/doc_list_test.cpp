// The list of documents: what it lists and in which order, that it opens any
// of them, and that it is never edited or saved.
#include "support/editor_fixture.h"

#include <sys/stat.h>
#include <sys/time.h>
#include <utime.h>

namespace {

class doc_list_test : public editor_test {
protected:
    void SetUp() override
    {
        editor_test::SetUp();
        start();
    }

    // Files whose change times are `age` seconds apart, oldest first.
    static void write_aged(const std::string &name, const std::string &content, int age)
    {
        write_file(name, content);
        struct utimbuf times;
        times.actime = times.modtime = 1700000000 - age;
        ASSERT_EQ(utime(name.c_str(), &times), 0);
    }

    static std::vector<std::string> listed_lines()
    {
        std::vector<std::string> lines;
        std::string content = grid_content();
        size_t from = content.find("\n\n") + 2;
        while (from < content.size()) {
            size_t to = content.find('\n', from);
            lines.push_back(content.substr(from, to - from));
            from = to + 1;
        }
        return lines;
    }

    static std::string listed_at(int32_t line)
    {
        std::string content = grid_content();
        size_t from = content.find("\n\n") + 2;
        for (int32_t i = 0; i < line; i++)
            from = content.find('\n', from) + 1;
        editor_state.cursor = grid_offset(static_cast<int32_t>(from));
        char name[NAME_SIZE];
        return listed_document_at_cursor(name) ? name : "";
    }
};

} // namespace

// Every .txt file, newest first, with its size; not the editor's hidden
// files, nor folders, nor other files.
TEST_F(doc_list_test, every_txt_file_is_listed_newest_first_with_its_size)
{
    remove("menu.txt");
    write_aged("old.txt", std::string(5000, 'o'), 300);
    write_aged("Notes Of Mine.TXT", "n", 100);
    write_aged("a-name-longer-than-any-link.txt", std::string(20000, 'x'), 200);
    write_aged("new.txt", "", 0);
    write_aged(".new.txt.recovery", "r", 0);
    write_aged(".hidden.txt", "h", 0);
    write_aged("picture.png", "p", 0);
    ASSERT_EQ(mkdir("folder.txt", 0700), 0);
    open_document_list();
    EXPECT_EQ(listed_lines(), (std::vector<std::string>{
                                  "[new.txt]          0 bytes",
                                  "[Notes Of Mine.TXT] 1 byte",
                                  "[a-name-longer-than-any-link.txt] 19 KB",
                                  "[old.txt]          4.8 KB",
                              }));
    EXPECT_EQ(grid_content().find("[name]"), grid_content().find("like [name]") + 5);
    EXPECT_EQ(listed_at(1), "Notes Of Mine.TXT");
    editor_state.cursor = 0;   // the heading names no file
    char name[NAME_SIZE];
    EXPECT_FALSE(listed_document_at_cursor(name));
}

// A file no link can spell opens from the list by its own name, and saves
// and links work there as anywhere; going back returns to the list, the
// cursor on the document just left.
TEST_F(doc_list_test, a_file_no_link_can_spell_opens_from_the_list_and_saves)
{
    write_aged("Meeting Notes 2026.txt", "agenda\n[menu]\n", 10);
    write_aged("menu.txt", "menu\n", 20);
    open_document_list();
    char name[NAME_SIZE];
    listed_at(1);
    ASSERT_TRUE(listed_document_at_cursor(name));
    EXPECT_STREQ(name, "menu.txt");
    listed_at(0);
    frame(BTN_LINK);
    frame(0);
    ASSERT_STREQ(editor_state.doc_name, "Meeting Notes 2026.txt");
    EXPECT_EQ(grid_content(), "agenda\n[menu]\n");
    EXPECT_EQ(editor_state.read_only, 0);
    dispatch_token("x");
    save_document();
    EXPECT_EQ(read_file("Meeting Notes 2026.txt"), "xagenda\n[menu]\n");

    editor_state.cursor = ROW_WIDTH + 1;   // on [menu]
    frame(BTN_LINK);
    frame(0);
    ASSERT_STREQ(editor_state.doc_name, "menu.txt");
    editor_state.cursor = 0;
    frame(BTN_LINK);   // back
    frame(0);
    ASSERT_STREQ(editor_state.doc_name, "Meeting Notes 2026.txt");
    editor_state.cursor = 0;
    frame(BTN_LINK);   // back to the list, on the document left
    frame(0);
    ASSERT_STREQ(editor_state.doc_name, DOCUMENT_LIST_NAME);
    ASSERT_TRUE(listed_document_at_cursor(name));
    EXPECT_STREQ(name, "Meeting Notes 2026.txt");
}

// The list opens right above its newest document: the press that opened
// it, held on, follows nothing from there.
TEST_F(doc_list_test, a_held_link_button_stays_in_the_list_it_opened)
{
    write_aged("other.txt", "x", 0);
    for (int i = 0; i < 4; i++)
        frame(BTN_LINK);
    frame(0);
    EXPECT_STREQ(editor_state.doc_name, DOCUMENT_LIST_NAME);
    frame(STICK_DOWN);
    frame(0);
    frame(BTN_LINK);
    frame(0);
    EXPECT_STREQ(editor_state.doc_name, "other.txt");   // the menu, never written, is no file
}

// Nothing typed goes in, nothing is undone, the save button writes nothing,
// and the title bar says so right of the title, where the unsaved mark goes.
TEST_F(doc_list_test, the_list_is_read_only_and_never_saved)
{
    open_document_list();
    const std::string shown = grid_content();
    editor_state.cursor_mode = 0;
    editor_state.cursor = 0;
    dispatch_token("x");
    dispatch_token("#linebreak");
    editor_state.cursor = 3;
    dispatch_token("#backspace");
    EXPECT_EQ(grid_content(), shown);
    EXPECT_STREQ(editor_state.notice, "List is read-only");
    EXPECT_EQ(editor_state.save.unsaved, 0);
    frame(BTN_UNDO);
    EXPECT_STREQ(editor_state.notice, "Nothing to undo");
    frame(BTN_SAVE);
    frame(0);
    EXPECT_FALSE(file_exists(DOCUMENT_LIST_NAME));
    EXPECT_FALSE(file_exists(std::string(".") + DOCUMENT_LIST_NAME + ".recovery"));

    // "Read-only", nine characters from x 248, white on the blue title bar
    // to the screen's edge, where the unsaved mark stands elsewhere.
    draw_screen();
    EXPECT_TRUE(box_is(UNSAVED_MARK_X, 0, UNSAVED_MARK_X + 7, 15, COLOUR_BLUE));
    EXPECT_TRUE(box_has(UNSAVED_MARK_X + 8, 0, 319, 7, COLOUR_WHITE));
    EXPECT_TRUE(box_has(312, 0, 319, 7, COLOUR_WHITE));   // its "y"
    EXPECT_TRUE(box_is(UNSAVED_MARK_X, 8, 319, 15, COLOUR_BLUE));
    EXPECT_EQ(editor_state.suggestion_count, 0);
}
