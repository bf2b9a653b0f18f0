// Links: which bracketed names the cursor follows, the file names they give,
// and what becomes of the document being left.
#include "support/child_process.h"
#include "support/editor_fixture.h"
#include "support/file_system.h"

#include <SDL.h>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <strings.h>
#include <sys/resource.h>
#include <sys/stat.h>

using link_test = editor_test;

namespace {

struct link_case {
    const char *label;
    std::string text;     // laid out as the loader would
    int32_t cursor;       // grid offset
    const char *opens;    // the document opened, or nullptr: no link
};

std::string follow_printing()
{
    ::testing::internal::CaptureStdout();
    follow_link();
    return ::testing::internal::GetCapturedStdout();
}

void open_menu(const std::string &text, int32_t cursor)
{
    snprintf(editor_state.doc_name, NAME_SIZE, "menu.txt");
    snprintf(editor_state.prev_doc_name, NAME_SIZE, "menu.txt");
    note_document_file();
    lay_out(text);
    note_edit();   // written in the editor: a text its file does not hold
    editor_state.cursor = cursor;
}

// A followed link saves the document being left and opens the target; no
// link changes nothing at all, not even the file on disk.
void check_link(const link_case &c)
{
    SCOPED_TRACE(std::string(c.label) + ": " + c.text);
    reset_platform_double();
    remove("menu.txt");
    open_menu(c.text, c.cursor);
    std::string content = grid_content();

    std::string out = follow_printing();

    if (c.opens) {
        EXPECT_STREQ(editor_state.doc_name, c.opens);
        EXPECT_STREQ(editor_state.prev_doc_name, "menu.txt");
        EXPECT_EQ(read_file("menu.txt"), utf8_of(content));   // a new document is UTF-8
        EXPECT_EQ(platform_double.sync_runs, 1);
        EXPECT_EQ(out, std::string("finding ") + c.opens + "\n");
        EXPECT_EQ(text_length(), 0);
        // A new document opens at the top, its cursor cell in view.
        EXPECT_EQ(editor_state.cursor, 0);
        EXPECT_EQ(editor_state.view_top, 0);
    } else {
        EXPECT_STREQ(editor_state.doc_name, "menu.txt");
        EXPECT_EQ(grid_content(), content);
        EXPECT_EQ(editor_state.cursor, c.cursor);
        EXPECT_FALSE(file_exists("menu.txt"));
        EXPECT_EQ(platform_double.sync_runs, 0);
        EXPECT_EQ(out, "");
    }
    remove(editor_state.doc_name);
}

} // namespace

/* ---------- where the cursor stands ---------- */

TEST_F(link_test, the_cursor_follows_the_link_it_stands_on)
{
    const std::string wrapped = std::string(39, 'x') + "[notes] y";   // '[' ends row 0
    const link_case cases[] = {
        {"on the name", "see [notes] now", 6, "notes.txt"},
        {"on the '['", "see [notes] now", 4, "notes.txt"},
        {"on the ']'", "see [notes] now", 10, "notes.txt"},
        {"before the link", "see [notes] now", 0, nullptr},
        {"after the link", "see [notes] now", 12, nullptr},
        {"just after a ']', between two links", "[a] [b]", 3, "a.txt"},
        {"two places after the ']'", "[a]  [b]", 4, nullptr},
        {"on a ']' with another before", "[a] b]", 5, "a.txt"},
        {"the inner of two '['", "[[a]", 1, "a.txt"},
        {"the outer of two '['", "[[a]", 0, nullptr},
        {"a link on the next line", "[a]\n[b]", 41, "b.txt"},
        {"the name wraps into the next row", wrapped, 41, "notes.txt"},
        {"the '[' at a row's end", wrapped, 39, "notes.txt"},
        {"just after the ']' at the text end", "[notes]", 7, "notes.txt"},
        {"just after the ']', on the line break", "[a]\nb", 3, "a.txt"},
        {"just after the ']' of a row's last column", std::string(36, 'x') + "[ab]c", 40, "ab.txt"},
        {"just after an empty link", "[]x", 2, nullptr},
        {"no ']' at all", "[notes", 2, nullptr},
        {"no text", "", 0, nullptr},
    };
    for (const link_case &c : cases)
        check_link(c);
}

/* ---------- the file name ---------- */

TEST_F(link_test, a_link_names_a_file_of_eight_characters_and_an_extension)
{
    const link_case cases[] = {
        {"plain", "[notes]", 1, "notes.txt"},
        {"capitals", "[Notes.TXT]", 1, "notes.txt"},
        {"cut at eight", "[chapter12]", 1, "chapter1.txt"},
        {"long name, extension", "[verylongname.doc]", 1, "verylong.doc"},
        {"ends at a space", "[my notes]", 1, "my.txt"},
        {"space, then extension", "[my notes.doc]", 1, "my.doc"},
        {"two-letter extension", "[notes.md]", 1, "notes.md"},
        {"two-letter extension, text after", "[notes.md] and more", 1, "notes.md"},
        {"one-letter extension", "[x.c]", 1, "x.c"},
        {"extension ends at a space", "[a.b c]", 1, "a.b"},
        {"extension ends at the line end", "[ab.c\nd]", 41, "ab.c"},
        {"long extension cut at three", "[a.text]", 1, "a.tex"},
        {"empty extension", "[notes.]", 1, "notes.txt"},
        {"marks a FAT card takes", "[a+b=c,d]", 1, "a+b=c,d.txt"},
        {"empty", "[]", 0, nullptr},
        {"empty, on the ']'", "[]", 1, nullptr},
        {"leading space", "[ notes]", 2, nullptr},
    };
    for (const link_case &c : cases)
        check_link(c);
}

// Every document lives in the working folder: a link can name no other.
TEST_F(link_test, a_link_never_leaves_the_working_folder)
{
    const link_case cases[] = {
        {"parent folder", "[../up]", 1, nullptr},
        {"hidden file", "[.profile]", 1, nullptr},
        {"only an extension", "[.txt]", 1, nullptr},
        {"slash in the name", "[a/b]", 1, nullptr},
        {"absolute path", "[/etc/pw]", 1, nullptr},
        {"backslash in the name", "[a\\b]", 1, nullptr},
        {"slash in the extension", "[a.t/x]", 1, nullptr},
        {"backslash in the extension", "[a.\\x]", 1, nullptr},
        {"tab in the name", "[a\tb]", 1, nullptr},
        {"escape in the name", "[a\x1b" "b]", 1, nullptr},
        {"DEL in the name", "[a\x7f]", 1, nullptr},
        {"control byte in the extension", "[a.x\x01]", 1, nullptr},
        {"a line break in the name", "[ab\ncd]", 42, nullptr},
    };
    for (const link_case &c : cases)
        check_link(c);
}

/* ---------- the document being left ---------- */

TEST_F(link_test, a_followed_link_opens_the_file_that_is_there)
{
    write_file("notes.txt", "first\r\nsecond\r\n");
    open_menu("go [Notes] now\n", 5);
    std::string out = follow_printing();
    EXPECT_EQ(out, "finding notes.txt\nfound notes.txt\nloading notes.txt\nloaded\n");
    EXPECT_STREQ(editor_state.doc_name, "notes.txt");
    EXPECT_EQ(grid_content(), "first\nsecond\n");
    EXPECT_EQ(read_file("menu.txt"), "go [Notes] now\n");
}

TEST_F(link_test, a_link_to_the_open_document_saves_and_reloads_it)
{
    open_menu("edited [menu]", 9);
    follow_printing();
    EXPECT_STREQ(editor_state.doc_name, "menu.txt");
    EXPECT_EQ(grid_content(), "edited [menu]");
    EXPECT_EQ(read_file("menu.txt"), "edited [menu]");
    EXPECT_EQ(editor_state.cursor, 0);
}

TEST_F(link_test, a_target_that_is_refused_leaves_the_saved_document_open)
{
    write_file("big.txt", std::string(MAX_DOC_BYTES + 1, 'b'));
    open_menu("[big] text", 2);
    follow_printing();
    EXPECT_STREQ(editor_state.doc_name, "menu.txt");
    EXPECT_STREQ(editor_state.prev_doc_name, "menu.txt");
    EXPECT_EQ(grid_content(), "[big] text");
    EXPECT_EQ(editor_state.cursor, 2);
    EXPECT_EQ(read_file("menu.txt"), "[big] text");
    EXPECT_EQ(read_file("big.txt").size(), static_cast<size_t>(MAX_DOC_BYTES + 1));
}

// Its unsaved text would be lost if the editor moved on.
TEST_F(link_test, a_document_that_cannot_be_saved_is_not_left)
{
    struct {
        const char *label;
        std::function<void()> set_up, in_child;
    } cases[] = {
        {"a folder in its place", [] { mkdir("menu.txt", 0755); }, [] {}},
        {"the write is cut short", [] { write_file("menu.txt", "old\n"); },
         [] {
             signal(SIGXFSZ, SIG_IGN);
             rlimit small = {48, 48};   // room for the notice, not for the text
             setrlimit(RLIMIT_FSIZE, &small);
         }},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.label);
        c.set_up();
        std::string text = "a long line of text to go [notes] and on past the limit that the write is held to";
        open_menu(text, 28);
        editor_state.save.unsaved = 1;   // written here, in no file yet
        child_report seen = run_in_child(child_identity::same, [&] {
            c.in_child();
            follow_link();
        });
        ASSERT_TRUE(seen.ran);
        EXPECT_EQ(seen.doc_name, "menu.txt");
        EXPECT_EQ(seen.content, text);
        EXPECT_EQ(seen.save_failed, 1);
        EXPECT_EQ(seen.output.rfind("save failed menu.txt", 0), 0u) << seen.output;
        EXPECT_EQ(seen.output.find("finding"), std::string::npos) << seen.output;
        EXPECT_FALSE(file_exists("notes.txt"));
        remove("menu.txt");
    }
}

// A document with no edits has nothing to lose: a save that fails does not
// keep the user in it. Here a plain user reads in a folder they cannot
// write: the menu's save fails, and so does the creation of the new
// document on the way back.
TEST_F(link_test, a_document_without_edits_is_left_even_when_its_save_fails)
{
    SKIP_WITHOUT(folder_feature::permissions);
    write_file("menu.txt", "[notes]\n");
    start();
    chmod(".", 0555);
    child_report seen = run_in_child(child_identity::unprivileged, [] {
        editor_state.cursor = 1;
        frame(BTN_LINK);
        if (strcmp(editor_state.doc_name, "notes.txt") != 0)
            return;
        frame();
        frame(BTN_LINK);   // off a link: back
    });
    chmod(".", 0700);
    ASSERT_TRUE(seen.ran);
    EXPECT_EQ(seen.doc_name, "menu.txt");
    EXPECT_EQ(seen.save_failed, 0);
    EXPECT_EQ(read_file("menu.txt"), "[notes]\n");
    EXPECT_FALSE(file_exists("notes.txt"));
}

// Brackets that hold no file name are a link that goes nowhere: the press
// neither saves nor goes back.
TEST_F(link_test, brackets_without_a_file_name_go_nowhere)
{
    write_file("menu.txt", "[notes]\n");
    write_file("notes.txt", "[] [ x] [a/b]\n");
    start();
    editor_state.cursor = 1;
    frame(BTN_LINK);
    ASSERT_STREQ(editor_state.doc_name, "notes.txt");
    const int saves = platform_double.sync_runs;
    for (int32_t cursor : {0, 4, 9}) {
        editor_state.cursor = cursor;
        frame();
        frame(BTN_LINK);
        EXPECT_STREQ(editor_state.doc_name, "notes.txt") << cursor;
    }
    EXPECT_EQ(platform_double.sync_runs, saves);
    EXPECT_EQ(editor_state.back_trail_count, 1);   // the way back is still there
}

// A name that a FAT card cannot hold, where the console keeps its documents,
// is refused on every machine: the press says so and changes nothing, the
// edits stay unsaved in the document, and the way back is still there.
TEST_F(link_test, a_link_to_a_name_no_card_can_hold_says_so_and_loses_nothing)
{
    const char *refused[] = {
        "[a:b]", "[a*b]", "[why?]", "[a<b]", "[a>b]", "[a|b]", "[say\"hi]", "[a\\b]", "[a/b]",
        "[a.b.]",    // FAT drops a trailing dot: a.b. would open a.b
        "[a..]", "[a.x:]", "[a.x?]",
        "[a\x85z]",  // a control code of Latin-9, which an 8-bit file may hold
    };
    std::string notes;
    for (const char *link : refused)
        notes += std::string(link) + "\n";
    write_file("menu.txt", "[notes]\n");
    write_file("notes.txt", notes);
    start();
    editor_state.cursor = 1;
    frame(BTN_LINK);
    ASSERT_STREQ(editor_state.doc_name, "notes.txt");
    insert_text(text_length(), "typed here");
    editor_state.save.unsaved = 1;
    const std::string content = grid_content();
    const int saves = platform_double.sync_runs;

    for (size_t i = 0; i < std::size(refused); i++) {
        SCOPED_TRACE(refused[i]);
        editor_state.cursor = static_cast<int32_t>(i) * ROW_WIDTH + 1;
        frame();
        ::testing::internal::CaptureStdout();
        frame(BTN_LINK);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
        EXPECT_STREQ(editor_state.notice.text, "Name not allowed");
        EXPECT_EQ(editor_state.notice.colour, COLOUR_RED);
        EXPECT_STREQ(editor_state.doc_name, "notes.txt");
        EXPECT_EQ(grid_content(), content);
        EXPECT_EQ(editor_state.cursor, static_cast<int32_t>(i) * ROW_WIDTH + 1);
        EXPECT_EQ(editor_state.save.unsaved, 1);
        EXPECT_EQ(platform_double.sync_runs, saves);
        EXPECT_EQ(editor_state.back_trail_count, 1);
    }
    EXPECT_EQ(read_file("notes.txt"), notes);

    // Off a link the press goes back, saving the edits on the way.
    editor_state.cursor = text_length();
    frame();
    frame(BTN_LINK);
    EXPECT_STREQ(editor_state.doc_name, "menu.txt");
    EXPECT_EQ(read_file("notes.txt"), content);
}

// A name with accents is lower-cased in Latin-9 and made in UTF-8 where the
// folder keeps UTF-8 names as they are: on every file system but FAT, and on
// FAT where the mount says it is mounted for UTF-8. Where FAT's character
// set is not said, the link is refused: the name a PC would read is not
// known. Names of ASCII go everywhere.
TEST_F(link_test, a_link_with_accents_makes_a_utf8_name_where_the_folder_keeps_one)
{
    const std::string here = folder_.path();
    mkdir("my card", 0700);
    const std::string spaced = here + "/my\\040card";   // as the kernel lists a space
    const struct {
        const char *label;
        std::vector<std::string> mounts;   // the folder's lines of the mount table, the first mount first
        bool accents;
        const char *in = ".";              // the working folder
    } cases[] = {
        {"another file system", {"/dev/sda1 " + here + " ext4 rw,relatime 0 0"}, true},
        {"FAT mounted with utf8", {"/dev/mmcblk0p1 " + here + " vfat rw,utf8 0 0"}, true},
        {"FAT mounted for UTF-8",
         {"/dev/sdb1 " + here + " vfat rw,nosuid,fmask=0022,codepage=437,iocharset=utf8,shortname=mixed 0 0"}, true},
        {"FAT, another character set", {"/dev/sdb1 " + here + " vfat rw,codepage=437,iocharset=iso8859-1 0 0"}, false},
        {"FAT, utf8 off", {"/dev/sdb1 " + here + " vfat rw,utf8=0 0 0"}, false},
        {"FAT, no character set said", {"/dev/mmcsd/disc0/part1 " + here + " vfat rw 0 0"}, false},
        {"old DOS FAT", {"/dev/fd0 " + here + " msdos rw 0 0"}, false},
        {"FAT under FUSE", {"card.img " + here + " fuse.fusefat rw,nosuid,nodev,user_id=0,group_id=0 0 0"}, false},
        {"a later mount hides an earlier", {"/dev/sdb1 " + here + " vfat rw 0 0", "/dev/sdc1 " + here + " ext4 rw 0 0"},
         true},
        {"and the other way", {"/dev/sdc1 " + here + " ext4 rw 0 0", "/dev/sdb1 " + here + " vfat rw 0 0"}, false},
        {"a mount point with a space", {"/dev/sdb1 " + spaced + " vfat rw 0 0"}, false, "my card"},
    };
    const std::string table = here + "/mounts";
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        std::string lines = "proc /proc proc rw,nosuid 0 0\n";
        for (const std::string &line : c.mounts)
            lines += line + "\n";
        write_file(table, lines);
        ASSERT_EQ(chdir(c.in), 0);
        editor_state.mount_table = table.c_str();
        const link_case links[] = {
            {"accents", latin9("[Été] [Müller.TXT]"), 1, c.accents ? "\xc3\xa9t\xc3\xa9.txt" : nullptr},
            {"accents and capitals", latin9("[Été] [Müller.TXT]"), 7, c.accents ? "m\xc3\xbcller.txt" : nullptr},
            {"ASCII", "[Notes]", 1, "notes.txt"},
        };
        for (const link_case &l : links) {
            check_link(l);
            EXPECT_STREQ(editor_state.notice.text, l.opens ? "" : "Name not allowed") << l.label;
        }
        ASSERT_EQ(chdir(here.c_str()), 0);
    }
}

// With the kernel's own mount table: a link with accents either makes its
// name, which the folder then keeps byte for byte, or says why not; it never
// makes a name the folder turns into another or refuses at the save (as
// fusefat does, under scripts/fat-test).
TEST_F(link_test, a_link_with_accents_never_makes_a_name_the_folder_cannot_keep)
{
    open_menu(latin9("[Été]"), 1);
    follow_printing();
    if (strcmp(editor_state.doc_name, "menu.txt") == 0) {
        EXPECT_STREQ(editor_state.notice.text, "Name not allowed");
        return;
    }
    ASSERT_STREQ(editor_state.doc_name, "\xc3\xa9t\xc3\xa9.txt");
    insert_text(0, "x");
    editor_state.save.unsaved = 1;
    ASSERT_TRUE(try_save_document());
    bool listed = false;
    if (DIR *dir = opendir(".")) {
        while (dirent *entry = readdir(dir))
            listed = listed || strcmp(entry->d_name, "\xc3\xa9t\xc3\xa9.txt") == 0;
        closedir(dir);
    }
    EXPECT_TRUE(listed);
    EXPECT_EQ(read_file("\xc3\xa9t\xc3\xa9.txt"), "x");
}

// On a FAT card names that differ only in case are one name: a link in any
// case opens the file a PC wrote in capitals, and a save replaces that file
// instead of standing beside it.
TEST_F(link_test, on_a_card_a_link_in_any_case_opens_and_saves_the_one_file)
{
    if (folder_has(folder_feature::case_sensitive_names))
        GTEST_SKIP() << "names that differ only in case are two files here; scripts/fat-test runs this on FAT";
    write_file("NOTES.TXT", "from a PC\n");
    open_menu("[Notes] [NOTES.txt]\n", 1);
    follow_printing();
    EXPECT_STREQ(editor_state.doc_name, "notes.txt");
    EXPECT_EQ(grid_content(), "from a PC\n");
    insert_text(0, "new ");
    editor_state.save.unsaved = 1;
    EXPECT_TRUE(try_save_document());

    std::vector<std::string> others;
    if (DIR *dir = opendir(".")) {
        while (dirent *entry = readdir(dir))
            if (entry->d_name[0] != '.' && strcmp(entry->d_name, "menu.txt") != 0)
                others.push_back(entry->d_name);
        closedir(dir);
    }
    ASSERT_EQ(others.size(), 1u);
    EXPECT_EQ(strcasecmp(others[0].c_str(), "notes.txt"), 0) << others[0];
    EXPECT_EQ(read_file("NOTES.TXT"), "new from a PC\n");

    go_back();
    ASSERT_STREQ(editor_state.doc_name, "menu.txt");
    editor_state.cursor = 9;
    follow_printing();
    EXPECT_STREQ(editor_state.doc_name, "notes.txt");
    EXPECT_EQ(grid_content(), "new from a PC\n");
}

// A press does one thing, however long it is held (a hand holds a key 60 to
// 150 ms, one to three frames, and a thumb may rest on it longer): it
// follows one link, into a document that begins with another, or goes back
// once, landing on the link it came by without following it again.
TEST_F(link_test, a_press_of_the_link_button_does_one_thing_however_long_it_is_held)
{
    write_file("menu.txt", "[notes]\n");
    write_file("notes.txt", "[todo] next\n");
    for (int held : {1, 2, 3, 6, 20}) {
        SCOPED_TRACE(std::to_string(held) + " frames held");
        reset_editor_state();
        reset_platform_double();
        start();
        editor_state.cursor = 1;
        ::testing::internal::CaptureStdout();
        for (int f = 0; f < held; f++)
            frame(BTN_LINK);
        frame();
        EXPECT_STREQ(editor_state.doc_name, "notes.txt");
        EXPECT_EQ(editor_state.back_trail_count, 1);

        editor_state.cursor = 8;   // on "next", off the link
        for (int f = 0; f < held; f++)
            frame(f % 2 ? BTN_LINK | BTN_LINK_ALT : BTN_LINK);
        frame();
        ::testing::internal::GetCapturedStdout();
        EXPECT_STREQ(editor_state.doc_name, "menu.txt");
        EXPECT_EQ(editor_state.cursor, 1);
        EXPECT_EQ(editor_state.back_trail_count, 0);
        EXPECT_FALSE(file_exists("todo.txt"));
        SDL_Quit();
    }
}

/* ---------- links to the open document ---------- */

// Over the old load limit: the link saves and opens it again, and no lock
// follows, so every later save still works.
TEST_F(link_test, a_link_to_a_large_open_document_never_locks_it)
{
    std::string text = "[menu]\n";
    while (text.size() <= 40000)
        text += "a line of text that fills the document up\n";
    open_menu(text, 1);
    follow_printing();
    EXPECT_STREQ(editor_state.doc_name, "menu.txt");
    EXPECT_EQ(editor_state.save.locked, 0);
    EXPECT_EQ(editor_state.cursor, 0);
    EXPECT_EQ(read_file("menu.txt"), text);
    insert_text(0, "more ");
    EXPECT_TRUE(try_save_document());
    EXPECT_EQ(read_file("menu.txt"), "more " + text);
}

TEST_F(link_test, leaving_a_locked_document_with_edits_says_they_were_not_saved)
{
    mkdir("menu.txt", 0755);   // a first document that cannot be loaded
    snprintf(editor_state.doc_name, NAME_SIZE, "menu.txt");
    snprintf(editor_state.prev_doc_name, NAME_SIZE, "menu.txt");
    ::testing::internal::CaptureStdout();
    load_document();
    ::testing::internal::GetCapturedStdout();
    ASSERT_EQ(editor_state.save.locked, 1);
    EXPECT_STREQ(editor_state.notice.text, "Not a plain file");
    insert_text(0, "[notes]");
    editor_state.cursor = 1;
    follow_printing();
    EXPECT_STREQ(editor_state.doc_name, "notes.txt");
    EXPECT_STREQ(editor_state.notice.text, "Edits not saved");
}

// The file just saved is refused when it is opened again (the user may write
// it but not read it): the grid holds exactly what was saved, so nothing is
// locked, and later saves still go through.
TEST_F(link_test, a_link_to_the_open_document_whose_reload_is_refused_does_not_lock_it)
{
    SKIP_WITHOUT(folder_feature::permissions);
    chmod(".", 0777);
    write_file("menu.txt", "old\n");
    chmod("menu.txt", 0222);
    open_menu("[menu] and more\n", 1);
    editor_state.document_open = 1;
    child_report seen = run_in_child(child_identity::unprivileged, [] {
        follow_link();
        insert_text(0, "x");
        try_save_document();
    });
    ASSERT_TRUE(seen.ran);
    EXPECT_EQ(seen.doc_name, "menu.txt");
    EXPECT_EQ(seen.save_locked, 0);
    EXPECT_EQ(seen.save_failed, 0);
    EXPECT_EQ(seen.sync_runs, 2);
    chmod("menu.txt", 0644);
    EXPECT_EQ(read_file("menu.txt"), "x[menu] and more\n");
}
