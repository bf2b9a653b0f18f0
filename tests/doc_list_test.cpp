// The list of documents: what it lists and in which order, that it opens any
// of them, and that it is never edited or saved.
#include "support/editor_fixture.h"

#include <algorithm>

#include <cstring>
#include <dirent.h>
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
// files nor the files it reads for itself (the word list, the help page),
// nor folders, nor other files.
TEST_F(doc_list_test, every_txt_file_is_listed_newest_first_with_its_size)
{
    remove("menu.txt");
    write_aged("words.txt", "the\n", 0);
    write_aged("Help.txt", "help\n", 0);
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

// A folder of more files than the list holds lists the newest and the
// start page, whatever order the folder gives them in, and says how many
// more there are where they would have stood.
TEST_F(doc_list_test, a_folder_of_more_files_than_the_list_holds_lists_the_newest)
{
    const int extra = 7;
    write_aged("menu.txt", "", MAX_LISTED_DOCUMENTS + extra + 1);
    for (int i = 0; i < MAX_LISTED_DOCUMENTS + extra; i++) {
        char name[32];
        snprintf(name, sizeof name, "f%04d.txt", (i * 7919) % (MAX_LISTED_DOCUMENTS + extra));
        write_aged(name, "", (i * 7919) % (MAX_LISTED_DOCUMENTS + extra));
    }
    open_document_list();
    const std::vector<std::string> lines = listed_lines();
    ASSERT_EQ(lines.size(), static_cast<size_t>(MAX_LISTED_DOCUMENTS + 1));
    for (int i = 0; i < MAX_LISTED_DOCUMENTS - 1; i++) {
        char line[32];
        snprintf(line, sizeof line, "[f%04d.txt]", i);
        ASSERT_EQ(lines[static_cast<size_t>(i)].substr(0, 11), line);
    }
    EXPECT_EQ(lines[MAX_LISTED_DOCUMENTS - 1].substr(0, 10), "[menu.txt]");
    EXPECT_EQ(lines.back(), std::to_string(extra + 1) + " older files are not listed.");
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
    EXPECT_STREQ(editor_state.notice.text, "List is read-only");
    EXPECT_EQ(editor_state.save.unsaved, 0);
    frame(BTN_UNDO);
    EXPECT_STREQ(editor_state.notice.text, "Nothing to undo");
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
    EXPECT_EQ(editor_state.words.suggestion_count, 0);
}

// What the folder lists is a file the editor works on fully, however long
// its name: the file system's longest (255 bytes) opens without a word,
// saves, keeps its edits in a recovery copy that comes back at the next
// opening, and is left by a link. The names the editor makes beside it stay
// within 255 bytes, and two long names that share their start keep their
// copies apart.
TEST_F(doc_list_test, a_listed_file_of_any_name_length_saves_and_keeps_a_recovery_copy)
{
    auto hidden_names = [] {
        std::vector<std::string> names;
        DIR *folder = opendir(".");
        while (dirent *entry = readdir(folder))
            if (entry->d_name[0] == '.' && strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0)
                names.push_back(entry->d_name);
        closedir(folder);
        return names;
    };
    for (size_t length : {20, 211, 212, 223, 246, 247, 255}) {
        SCOPED_TRACE(length);
        ::testing::internal::CaptureStdout();
        const std::string name = std::string(length - 5, 'n') + "X.txt";
        const std::string twin = std::string(length - 5, 'n') + "Y.txt";
        write_aged(name, "text\n", 10);
        write_aged(twin, "twin\n", 20);
        write_aged("menu.txt", "[menu]\n", 30);
        open_document_list();
        ASSERT_EQ(listed_at(0), name);
        frame(BTN_LINK);
        frame(0);
        ASSERT_EQ(editor_state.doc_name, name);
        EXPECT_STREQ(editor_state.notice.text, "");

        dispatch_token("x");
        write_recovery_file();
        EXPECT_EQ(editor_state.recovery.failed, 0);
        for (const std::string &hidden : hidden_names())
            EXPECT_LE(hidden.size(), 255u) << hidden;
        load_document();   // opened again: the edits come back
        EXPECT_STREQ(editor_state.notice.text, "Recovered");
        EXPECT_EQ(grid_content(), "xtext\n");

        // The twin's copy is its own: opening it recovers nothing.
        snprintf(editor_state.doc_name, NAME_SIZE, "%s", twin.c_str());
        load_document();
        EXPECT_EQ(grid_content(), "twin\n");
        dispatch_token("y");
        write_recovery_file();
        snprintf(editor_state.doc_name, NAME_SIZE, "%s", name.c_str());
        load_document();
        EXPECT_EQ(grid_content(), "xtext\n");
        EXPECT_EQ(editor_state.save.unsaved, 1);

        // Leaving by a link saves it, and its copy goes.
        insert_text(0, "[menu]");
        editor_state.cursor = 1;
        frame(BTN_LINK);
        frame(0);
        EXPECT_STREQ(editor_state.doc_name, "menu.txt");
        EXPECT_EQ(read_file(name), "[menu]xtext\n");
        snprintf(editor_state.doc_name, NAME_SIZE, "%s", twin.c_str());
        load_document();
        EXPECT_EQ(grid_content(), "ytwin\n");
        save_document();
        EXPECT_EQ(read_file(twin), "ytwin\n");
        std::vector<std::string> left = hidden_names();
        left.erase(std::remove_if(left.begin(), left.end(), is_claim), left.end());
        EXPECT_EQ(left, std::vector<std::string>{}) << "no copy or temporary left";
        remove(name.c_str());
        remove(twin.c_str());
        ::testing::internal::GetCapturedStdout();
    }
}

namespace {

// A list line as the grid holds it: the shown name in brackets, the size
// lined up behind it.
std::string list_line(const std::string &shown, const std::string &size)
{
    return "[" + shown + "]" + std::string(shown.size() < 16 ? 16 - shown.size() : 0, ' ') + " " + size;
}

// The text the frame paints in the title bar.
std::string title_bar_text()
{
    draw_screen();
    const paint_list &painted = editor_state.paint.frame;
    for (int32_t i = 0; i < painted.count; i++)
        if (painted.commands[i].kind == PAINT_TEXT && painted.commands[i].x1 == 8 && painted.commands[i].y1 == 0)
            return painted.commands[i].text;
    return "";
}

} // namespace

// Names are shown in the grid's characters, decoded from UTF-8, with a '?'
// for what cannot be shown (a Latin-1 name, characters outside the set);
// every line still opens its own file, by the bytes of its name, and the
// title bar and the window's title show it as the list did.
TEST_F(doc_list_test, names_show_decoded_and_open_by_their_own_bytes)
{
    const struct {
        std::string name;     // as the folder spells it
        std::string shown;    // in UTF-8, as the test writes it
    } files[] = {
        {"caf\xc3\xa9.txt", "café.txt"},
        {"caf\xe9.txt", "caf?.txt"},                         // Latin-1
        {"caf\xe8.txt", "caf?.txt"},                         // shown alike, a file of its own
        {"\xe6\x97\xa5\xe6\x9c\xac.txt", "??.txt"},
        {"M\xc3\xbcller \xe2\x82\xac.txt", "Müller €.txt"},
        {"Ein sehr langer Name f\xc3\xbcr \xc3\x84rger.txt", "Ein sehr langer Name für Ärger.txt"},
    };
    remove("menu.txt");
    int age = 0;
    std::vector<std::string> expected;
    for (const auto &f : files) {
        write_aged(f.name, "text of " + std::to_string(age) + "\n", age * 10);
        expected.push_back(list_line(latin9(f.shown), "10 bytes"));
        age++;
    }
    open_document_list();
    EXPECT_EQ(listed_lines(), expected);
    for (int32_t i = 0; i < age; i++) {
        const std::string &name = files[i].name;
        SCOPED_TRACE(files[i].shown);
        open_document_list();
        ASSERT_EQ(listed_at(i), name);
        frame(BTN_LINK);
        frame(0);
        ASSERT_EQ(editor_state.doc_name, name);
        EXPECT_EQ(grid_content(), "text of " + std::to_string(i) + "\n");
        const std::string shown = latin9(files[i].shown);
        const std::string title = shown.size() > static_cast<size_t>(TITLE_NAME_CHARS)
                                      ? shown.substr(0, TITLE_NAME_CHARS - 1) + "~"
                                      : shown;
        EXPECT_EQ(title_bar_text(), "Quillet " + std::string(QUILLET_VERSION) + " - " + title);
        EXPECT_EQ(platform_double.window_title, "Quillet - " + files[i].shown);
        // Back in the list, on its line.
        frame(BTN_LINK);
        frame(0);
        ASSERT_STREQ(editor_state.doc_name, DOCUMENT_LIST_NAME);
        char at_cursor[NAME_SIZE];
        ASSERT_TRUE(listed_document_at_cursor(at_cursor));
        EXPECT_EQ(at_cursor, name);
    }
    // The blank line after the last and the text's end name none.
    editor_state.cursor = text_length();
    char none[NAME_SIZE];
    EXPECT_FALSE(listed_document_at_cursor(none));
}

// Looking in every document finds letters in either case as a document
// shows them: a UTF-8 file's characters decoded (its byte order mark not
// among them, those outside the set as '?'), an 8-bit file's bytes the
// grid's own; the line shown is the document's too.
TEST_F(doc_list_test, find_in_every_document_finds_accented_letters_as_the_documents_show_them)
{
    remove("menu.txt");
    write_aged("utf8.txt", "first line\nUn CAF\xc3\x89 noir\n", 0);
    write_aged("latin9.txt", "caf\xe9 au lait\n", 10);   // no UTF-8: the grid's bytes
    write_aged("plain.txt", "un cafe sans accent\n", 20);
    write_aged("other.txt", "caf\xc3\xa9 \xe2\x80\x9cin quotes\xe2\x80\x9d\n", 30);   // locked: '?' for the quotes
    write_aged("bom.txt", "\xef\xbb\xbf" "caf\xc3\xa9 first\n", 40);
    snprintf(editor_state.find.sought, sizeof editor_state.find.sought, "%s", latin9("Café").c_str());
    editor_state.find.narrowed = 1;
    open_document_list();
    EXPECT_EQ(listed_lines(), (std::vector<std::string>{
                                  list_line("utf8.txt", "25 bytes"),
                                  latin9("  Un CAFÉ noir"),
                                  list_line("latin9.txt", "13 bytes"),
                                  latin9("  café au lait"),
                                  list_line("other.txt", "22 bytes"),
                                  latin9("  café ?in quotes?"),
                                  list_line("bom.txt", "15 bytes"),
                                  latin9("  café first"),
                              }));
}
