// Document files: loading, saving, and the failures that must never cost a byte.
#include "support/child_process.h"
#include "support/editor_fixture.h"
#include "support/file_system.h"

#include <SDL.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <functional>
#include <iterator>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>
#include <vector>

using document_test = editor_test;

namespace {

void set_names(const char *doc, const char *prev)
{
    snprintf(editor_state.doc_name, NAME_SIZE, "%s", doc);
    snprintf(editor_state.prev_doc_name, NAME_SIZE, "%s", prev);
}

std::string load_printing(const char *name)
{
    snprintf(editor_state.doc_name, NAME_SIZE, "%s", name);
    ::testing::internal::CaptureStdout();
    load_document();
    return ::testing::internal::GetCapturedStdout();
}

// A save of the grid as the test laid it out, taken as typed over the file
// that stands there now (read by the editor, so no change on disk).
std::string save_printing()
{
    note_document_file();
    note_edit();
    ::testing::internal::CaptureStdout();
    save_document();
    return ::testing::internal::GetCapturedStdout();
}

// Every entry of the working folder but editors' claims: a temporary left
// behind shows here.
std::vector<std::string> folder_listing()
{
    std::vector<std::string> names;
    if (DIR *dir = opendir(".")) {
        while (dirent *entry = readdir(dir))
            if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0 && !is_claim(entry->d_name))
                names.push_back(entry->d_name);
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// What stands at a path: a regular file's bytes, or the kind of thing it is.
std::string snapshot(const std::string &name)
{
    struct stat st;
    if (lstat(name.c_str(), &st) != 0)
        return "<nothing>";
    if (S_ISDIR(st.st_mode))
        return "<folder>";
    if (S_ISFIFO(st.st_mode))
        return "<fifo>";
    return read_file(name);
}

// The layout every loaded grid must keep: a '\n' is followed by spaces to its
// row's end, and nothing but zeros follows the text.
void expect_layout_invariants()
{
    const char *grid = editor_state.text_grid;
    int32_t length = text_length();
    for (int32_t i = 0; i < length; i++) {
        if (grid[i] != '\n')
            continue;
        for (int32_t j = i + 1; j % ROW_WIDTH != 0; j++)
            ASSERT_EQ(grid[j], ' ') << "fill of the row at " << i;
    }
    for (int32_t i = length; i < GRID_SIZE; i++)
        ASSERT_EQ(grid[i], '\0') << "behind the text at " << i;
}

std::string lines_of(int count, const std::string &line)
{
    std::string all;
    for (int i = 0; i < count; i++)
        all += line + "\n";
    return all;
}

} // namespace

/* ---------- names ---------- */

TEST_F(document_test, lowercase_name_folds_latin9_capitals)
{
    struct { const char *given, *expected; } cases[] = {
        {"Notes.TXT", "notes.txt"},
        {"ABCXYZ", "abcxyz"},
        {"a1-_@[`{z", "a1-_@[`{z"},          // neighbours of 'A'..'Z' stay
        {"\xC4\xD6X\xE9", "\xE4\xF6x\xE9"},  // ÄÖXé: Latin-9's capitals too
        {"\xBE\xBC\xA6", "\xFF\xBD\xA8"},      // Ÿ Œ Š, apart from their small letters in the set
        {"\xDF\xA4\xD7", "\xDF\xA4\xD7"},      // ß, €, ×: no capitals of their own
        {"", ""},
    };
    for (auto &c : cases) {
        char name[NAME_SIZE];
        snprintf(name, sizeof name, "%s", c.given);
        lowercase_name(name);
        EXPECT_STREQ(name, c.expected) << c.given;
    }
}

/* ---------- loading and saving ---------- */

// Every file the grid holds exactly comes back byte for byte once an edit
// has been made and taken back: CR LF line ends stay CR LF, a last line
// without LF stays so. One it cannot hold exactly opens locked, the reason
// said, and is never saved over.
TEST_F(document_test, files_come_back_byte_for_byte_after_a_load_and_a_save)
{
    const std::string a39(39, 'a'), a40(40, 'b'), a41(41, 'c'), a80(80, 'd'), a45(45, 'e');
    struct {
        const char *label;
        std::string file;
        int32_t length;       // the loaded text's length: the rows the layout took
        const char *locked;   // the reason, or null
    } cases[] = {
        {"empty", "", 0, nullptr},
        {"one line", "hello\n", 40, nullptr},
        {"no final LF", "x", 1, nullptr},
        {"two lines, no final LF", "ab\ncd", 42, nullptr},
        {"CRLF", "ab\r\ncd\r\n", 80, nullptr},
        {"CRLF, no final line end", "ab\r\ncd", 42, nullptr},
        {"CRLF blank lines", "\r\n\r\nz\r\n", 120, nullptr},
        {"39 characters", a39 + "\n", 40, nullptr},
        {"40 characters", a40 + "\n", 80, nullptr},
        {"40 characters, no final LF", a40, 40, nullptr},
        {"41 characters", a41 + "\n", 80, nullptr},
        {"45 characters, CRLF", a45 + "\r\n", 80, nullptr},
        {"80 characters", a80 + "\n", 120, nullptr},
        {"blank lines", "a\n\nb\n", 120, nullptr},
        {"only blank lines", "\n\n\n", 120, nullptr},
        {"trailing spaces", "ab  \n  \n", 80, nullptr},
        {"bytes from 0x80", "\x80\xff caf\xe9\n", 40, nullptr},
        {"control bytes", "\t\x01\x1b[0m\n", 40, nullptr},
        {"NUL bytes", std::string("a\0b\0\n", 5), 40, "NUL byte in file"},
        {"a NUL at the end", std::string("ab\n\0", 4), 40, "NUL byte in file"},
        {"lone CR", "a\rb\n", 40, "Lone CR in file"},
        {"CR at the very end", "ab\r", 2, "Lone CR in file"},
        {"mixed line ends", "a\r\nb\n", 80, "Mixed line ends"},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.label);
        write_file("doc.txt", c.file);
        reset_editor_state();
        set_names("doc.txt", "menu.txt");
        editor_state.cursor = 7;
        editor_state.view_top = 40;
        load_printing("doc.txt");
        EXPECT_EQ(text_length(), c.length);
        EXPECT_EQ(editor_state.cursor, 0);
        EXPECT_EQ(editor_state.view_top, 0);
        expect_layout_invariants();
        EXPECT_EQ(editor_state.save.locked, c.locked ? 1 : 0);
        EXPECT_STREQ(editor_state.notice.text, c.locked ? c.locked : "");

        // An edit taken back, then saved: the very bytes.
        insert_text(0, "x");
        editor_state.cursor = 1;
        backspace();
        ::testing::internal::CaptureStdout();
        save_document();
        EXPECT_EQ(read_file("doc.txt"), c.file);
        // And an edit kept: the same line ends around it.
        insert_text(0, "x");
        save_document();
        ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(read_file("doc.txt"), c.locked ? c.file : "x" + c.file);
        EXPECT_EQ(editor_state.save.failed, c.locked ? 1 : 0);
    }
}

// Each file keeps its encoding: UTF-8 is shown as its characters and
// written back as UTF-8, bytes that are no UTF-8 are an 8-bit file's own
// characters and stay the bytes they were, and UTF-8 that holds a character
// the grid has none for opens locked, shown with '?', never written. Loaded
// and saved unedited, every file comes back byte for byte; an edit (an é
// typed at the text's start) is written in the file's own encoding.
TEST_F(document_test, each_file_keeps_its_encoding_byte_for_byte)
{
    const std::string BOM = "\xEF\xBB\xBF";
    struct {
        const char *label;
        std::string file;
        std::string grid;      // the content the grid shows, Latin-9
        int32_t eight_bit;
        const char *locked;    // the notice, or null
        std::string edited;    // the file after the edit; locked: unchanged
    } cases[] = {
        {"ASCII", "plain\n", "plain\n", 0, nullptr, "\xC3\xA9plain\n"},
        {"UTF-8 accents", "caf\xC3\xA9 na\xC3\xAFve\n", "caf\xE9 na\xEFve\n", 0, nullptr,
         "\xC3\xA9" "caf\xC3\xA9 na\xC3\xAFve\n"},
        {"UTF-8 of Latin-9's own", "5 \xE2\x82\xAC \xC5\x93uvre \xC5\xA0\n", "5 \xA4 \xBDuvre \xA6\n", 0, nullptr,
         "\xC3\xA9" "5 \xE2\x82\xAC \xC5\x93uvre \xC5\xA0\n"},
        {"UTF-8 C1 control", "a\xC2\x85" "b", "a\x85" "b", 0, nullptr, "\xC3\xA9" "a\xC2\x85" "b"},
        {"CR LF with accents", "\xC3\x87" "a\r\nd\xC3\xA9j\xC3\xA0\r\n", "\xC7" "a\nd\xE9j\xE0\n", 0, nullptr,
         "\xC3\xA9\xC3\x87" "a\r\nd\xC3\xA9j\xC3\xA0\r\n"},
        {"byte order mark", BOM + "caf\xC3\xA9\n", "caf\xE9\n", 0, nullptr,
         BOM + "\xC3\xA9" "caf\xC3\xA9\n"},
        {"byte order mark, ASCII", BOM + "abc", "abc", 0, nullptr, BOM + "\xC3\xA9" "abc"},
        {"byte order mark alone", BOM, "", 0, nullptr, BOM + "\xC3\xA9"},
        {"Latin-1", "caf\xE9\n", "caf\xE9\n", 1, nullptr, "\xE9" "caf\xE9\n"},
        {"Windows-1252", "\x93quoted\x94\r\n", "\x93quoted\x94\n", 1, nullptr, "\xE9\x93quoted\x94\r\n"},
        {"UTF-8 cut off", "caf\xC3\xA9 \xC3", "caf\xC3\xA9 \xC3", 1, nullptr, "\xE9" "caf\xC3\xA9 \xC3"},
        {"overlong UTF-8", "\xC0\xAF\n", "\xC0\xAF\n", 1, nullptr, "\xE9\xC0\xAF\n"},
        {"a surrogate", "\xED\xA0\x80", "\xED\xA0\x80", 1, nullptr, "\xE9\xED\xA0\x80"},
        {"byte order mark, then no UTF-8", BOM + "\xE9", BOM + "\xE9", 1, nullptr, "\xE9" + BOM + "\xE9"},
        {"outside, then no UTF-8", "\xF0\x9F\x98\x80\xFF", "\xF0\x9F\x98\x80\xFF", 1, nullptr,
         "\xE9\xF0\x9F\x98\x80\xFF"},
        {"an emoji", "smile \xF0\x9F\x98\x80\n", "smile ?\n", 0, "U+1F600 not Latin9", ""},
        {"accents, then outside", BOM + "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xEE\x82\xAC!", "\xE9t\xE9 \xA4 ?!", 0,
         "U+E0AC not Latin-9", ""},
        {"decomposed", "e\xCC\x81t\xC3\xA9\n", "e?t\xE9\n", 0, "Decomposed U+0301", ""},
        {"Latin-1's sign, not Latin-9's", "\xC2\xA4\n", "?\n", 0, "U+00A4 not Latin-9", ""},
        {"curly quotes", "\xE2\x80\x9Chi\xE2\x80\x9D", "?hi?", 0, "U+201C not Latin-9", ""},
        {"plane 16", "\xF4\x8F\xBF\xBF", "?", 0, "U+10FFFF no Latin9", ""},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.label);
        write_file("doc.txt", c.file);
        reset_editor_state();
        set_names("doc.txt", "menu.txt");
        std::string out = load_printing("doc.txt");
        EXPECT_TRUE(grid_content() == c.grid);
        EXPECT_EQ(editor_state.encoding.eight_bit, c.eight_bit);
        EXPECT_EQ(editor_state.save.locked, c.locked ? 1 : 0);
        EXPECT_STREQ(editor_state.notice.text, c.locked ? c.locked : "");
        ASSERT_LE(strlen(editor_state.notice.text), static_cast<size_t>(NOTICE_CHARS));
        if (c.locked) {
            EXPECT_NE(out.find(std::string("locked doc.txt: ") + c.locked + "\n"), std::string::npos) << out;
        }

        // An edit taken back is seen to be the file's text again (its
        // bytes' hash, as gathered in the file's encoding), then saved: the
        // very bytes.
        insert_text(0, "x");
        editor_state.cursor = 1;
        backspace();
        ::testing::internal::CaptureStdout();
        write_recovery_file();
        EXPECT_EQ(editor_state.save.unsaved, c.locked ? 1 : 0);
        save_document();
        EXPECT_TRUE(read_file("doc.txt") == c.file);
        insert_text(0, "\xE9");
        save_document();
        ::testing::internal::GetCapturedStdout();
        EXPECT_TRUE(read_file("doc.txt") == (c.locked ? c.file : c.edited));
        EXPECT_EQ(editor_state.save.failed, c.locked ? 1 : 0);
        if (c.locked)
            continue;
        // And what was written opens again as the text that was saved.
        const std::string saved = grid_content();
        reset_editor_state();
        set_names("doc.txt", "menu.txt");
        load_printing("doc.txt");
        EXPECT_TRUE(grid_content() == saved);
    }
}

TEST_F(document_test, a_crlf_file_lays_each_line_into_a_row_of_its_own)
{
    write_file("doc.txt", "ab\r\ncd");
    load_printing("doc.txt");
    EXPECT_EQ(std::string(editor_state.text_grid, 80),
              "ab\n" + std::string(37, ' ') + "cd" + std::string(38, '\0'));
    EXPECT_EQ(editor_state.encoding.crlf, 1);
}

TEST_F(document_test, saving_writes_each_line_and_never_the_fill)
{
    const std::string a40(40, 'a');
    const char *cases[] = {
        "", "abc", "a\n", "x\n\n\ny", "ab  \n", "\n",
        // A text that ends at a row's end: the row below, where the
        // terminator stands, adds nothing.
        "0123456789012345678901234567890123456789",
        "0123456789012345678901234567890123456789\n",
        "01234567890123456789012345678901234567890123456789 wrapped, no LF",
    };
    set_names("menu.txt", "menu.txt");
    for (const char *content : cases) {
        lay_out(content);
        save_printing();
        EXPECT_EQ(read_file("menu.txt"), content);
    }
    EXPECT_EQ(platform_double.sync_runs, static_cast<int>(std::size(cases)));
    EXPECT_EQ(editor_state.save.failed, 0);
}

TEST_F(document_test, a_save_replaces_the_file_whole_and_keeps_its_permissions)
{
    write_file("menu.txt", std::string(500, 'z'));
    chmod("menu.txt", 0640);
    set_names("menu.txt", "menu.txt");
    lay_out("short\n");
    std::string out = save_printing();
    EXPECT_EQ(read_file("menu.txt"), "short\n");
    struct stat st;
    ASSERT_EQ(stat("menu.txt", &st), 0);
    if (folder_has(folder_feature::permissions)) {
        EXPECT_EQ(st.st_mode & 07777, 0640u);
    }
    EXPECT_EQ(folder_listing(), std::vector<std::string>{"menu.txt"});
    EXPECT_EQ(out, "");   // a save that works says nothing
    EXPECT_EQ(platform_double.calls, std::vector<std::string>{"sync"});
}

TEST_F(document_test, loading_reports_its_progress)
{
    write_file("empty.txt", "");
    write_file("some.txt", "x\ny\n");
    write_file("huge.txt", std::string(MAX_DOC_BYTES + 1, 'h'));
    struct { const char *name, *expected; } cases[] = {
        {"missing.txt", "finding missing.txt\n"},
        {"empty.txt", "finding empty.txt\nfound empty.txt\n"},
        {"some.txt", "finding some.txt\nfound some.txt\nloading some.txt\nloaded\n"},
        {"huge.txt", "finding huge.txt\nfound huge.txt\n"},
    };
    for (auto &c : cases) {
        set_names("x", "menu.txt");
        EXPECT_EQ(load_printing(c.name), c.expected) << c.name;
    }
}

TEST_F(document_test, the_largest_file_loads_whole)
{
    // Every row full, and CRs (which loading drops) up to the byte limit.
    std::string lines = lines_of(GRID_ROWS - 1, std::string(ROW_WIDTH - 1, 'q'));
    std::string file = std::string(static_cast<size_t>(MAX_DOC_BYTES) - lines.size(), '\r') + lines;
    ASSERT_EQ(file.size(), static_cast<size_t>(MAX_DOC_BYTES));
    write_file("big.txt", file);
    load_printing("big.txt");
    EXPECT_STREQ(editor_state.doc_name, "big.txt");
    EXPECT_TRUE(grid_content() == lines);
}

// CR LF line ends take no cell, but a save writes their CRs: a file of them
// typed on until the grid is nearly full is still saved, backed up and
// loaded again.
TEST_F(document_test, a_grid_of_crlf_lines_typed_on_is_saved_backed_up_and_loaded_again)
{
    const std::string line = std::string(ROW_WIDTH - 1, 'c') + "\r\n";
    std::string file;
    while (file.size() + line.size() <= static_cast<size_t>(GRID_SIZE))
        file += line;   // what any version of the editor loads
    write_file("crlf.txt", file);
    set_names("crlf.txt", "menu.txt");
    load_printing("crlf.txt");
    ASSERT_STREQ(editor_state.doc_name, "crlf.txt");
    ASSERT_EQ(editor_state.save.locked, 0);
    editor_state.cursor = text_length();
    const int typed_lines = 200;
    for (int i = 0; i < typed_lines; i++) {
        ASSERT_TRUE(insert_text(editor_state.cursor, std::string(ROW_WIDTH - 1, 'd').c_str()));
        editor_state.cursor += ROW_WIDTH - 1;
        insert_line_break();
    }
    const std::string expected = file + lines_of(typed_lines, std::string(ROW_WIDTH - 1, 'd') + "\r");
    ::testing::internal::CaptureStdout();
    write_recovery_file();
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(editor_state.recovery.failed, 0);
    EXPECT_TRUE(copy_text(".crlf.txt.recovery") == expected);
    save_printing();
    EXPECT_EQ(editor_state.save.failed, 0);
    EXPECT_TRUE(read_file("crlf.txt") == expected);
    set_names("menu.txt", "menu.txt");
    load_printing("menu.txt");
    set_names("crlf.txt", "menu.txt");
    load_printing("crlf.txt");
    EXPECT_STREQ(editor_state.doc_name, "crlf.txt");
    EXPECT_EQ(editor_state.save.locked, 0);
    EXPECT_EQ(text_length(), (file.size() / line.size() + typed_lines) * ROW_WIDTH);
}

TEST_F(document_test, a_file_that_fills_every_row_but_the_last_loads)
{
    std::string file = lines_of(GRID_ROWS - 1, "");
    write_file("rows.txt", file);
    set_names("rows.txt", "menu.txt");
    load_printing("rows.txt");
    EXPECT_STREQ(editor_state.doc_name, "rows.txt");
    EXPECT_EQ(text_length(), (GRID_ROWS - 1) * ROW_WIDTH);
    EXPECT_EQ(editor_state.save.locked, 0);
    save_printing();
    EXPECT_EQ(read_file("rows.txt"), file);
}

TEST_F(document_test, a_missing_file_opens_an_empty_document_that_the_first_save_creates)
{
    lay_out("the old text\n");
    editor_state.save.failed = 1;
    set_names("menu.txt", "menu.txt");
    load_printing("new.txt");
    EXPECT_STREQ(editor_state.doc_name, "new.txt");
    EXPECT_EQ(text_length(), 0);
    EXPECT_EQ(editor_state.save.failed, 0);   // another document is open now
    EXPECT_FALSE(file_exists("new.txt"));
    lay_out("fresh\n");
    save_printing();
    EXPECT_EQ(read_file("new.txt"), "fresh\n");
}

/* ---------- refusals ---------- */

// Each way a file can be there and yet not be loaded. The open document
// stays open under its own name, and saving it leaves the refused file alone.
struct refusal {
    const char *label;
    std::function<void(const char *)> make;
    folder_feature needs = folder_feature::any;
};

static const refusal REFUSALS[] = {
    {"too large", [](const char *n) { write_file(n, std::string(MAX_DOC_BYTES + 1, 'x')); }},
    {"a folder", [](const char *n) { mkdir(n, 0755); }},
    {"a FIFO", [](const char *n) { mkfifo(n, 0644); }, folder_feature::fifos},
    {"more lines than rows", [](const char *n) { write_file(n, lines_of(GRID_ROWS, "")); }},
    {"short lines past the rows", [](const char *n) { write_file(n, lines_of(GRID_ROWS, "a")); }},
};

TEST_F(document_test, a_file_that_cannot_be_loaded_keeps_the_open_document)
{
    for (const refusal &r : REFUSALS) {
        if (lacks(r.needs, r.label))
            continue;
        SCOPED_TRACE(r.label);
        r.make("target.txt");
        std::string before = snapshot("target.txt");
        lay_out("the open text\n");
        editor_state.cursor = 5;
        editor_state.save.failed = 1;
        set_names("target.txt", "open.txt");

        load_printing("target.txt");

        EXPECT_STREQ(editor_state.doc_name, "open.txt");
        EXPECT_EQ(grid_content(), "the open text\n");
        EXPECT_EQ(editor_state.cursor, 5);
        EXPECT_EQ(editor_state.save.failed, 1);   // still the same document
        EXPECT_EQ(editor_state.save.locked, 0);
        save_printing();
        EXPECT_EQ(read_file("open.txt"), "the open text\n");
        EXPECT_EQ(snapshot("target.txt"), before);
        remove("target.txt");
        remove("open.txt");
    }
}

TEST_F(document_test, a_file_the_user_may_not_read_is_refused_not_replaced)
{
    SKIP_WITHOUT(folder_feature::permissions);
    write_file("secret.txt", "private\n");
    chmod("secret.txt", 0);
    chmod(".", 0777);
    lay_out("the open text\n");
    note_edit();
    set_names("secret.txt", "open.txt");
    child_report seen = run_in_child(child_identity::unprivileged, [] {
        load_document();
        save_document();
    });
    ASSERT_TRUE(seen.ran);
    EXPECT_EQ(seen.doc_name, "open.txt");
    EXPECT_EQ(seen.content, "the open text\n");
    EXPECT_EQ(seen.output, "finding secret.txt\n");
    chmod("secret.txt", 0600); // read back by the test's own user, who need not be root
    EXPECT_EQ(read_file("secret.txt"), "private\n");
    EXPECT_EQ(read_file("open.txt"), "the open text\n");
}

// At start-up there is no document to fall back on: the editor shows an empty
// one under the refused name, and never saves over that file.
TEST_F(document_test, a_refused_first_document_is_never_saved_over)
{
    for (const refusal &r : REFUSALS) {
        if (lacks(r.needs, r.label))
            continue;
        SCOPED_TRACE(r.label);
        reset_editor_state();
        reset_platform_double();
        r.make("menu.txt");
        std::string before = snapshot("menu.txt");
        start();
        EXPECT_STREQ(editor_state.doc_name, "menu.txt");
        EXPECT_EQ(text_length(), 0);
        EXPECT_EQ(editor_state.save.locked, 1);

        lay_out("[notes] typed over it\n");
        std::string out = save_printing();
        EXPECT_EQ(out.rfind("save failed menu.txt", 0), 0u) << out;
        EXPECT_EQ(editor_state.save.failed, 1);
        EXPECT_EQ(platform_double.sync_runs, 0);
        EXPECT_EQ(snapshot("menu.txt"), before);
        EXPECT_EQ(folder_listing(), std::vector<std::string>{"menu.txt"});

        // A link goes on without saving, and the next document is free again.
        ::testing::internal::CaptureStdout();
        follow_link();
        ::testing::internal::GetCapturedStdout();
        EXPECT_STREQ(editor_state.doc_name, "notes.txt");
        EXPECT_EQ(editor_state.save.locked, 0);
        EXPECT_EQ(editor_state.save.failed, 0);
        EXPECT_EQ(snapshot("menu.txt"), before);
        SDL_Quit();
        remove("menu.txt");
    }
}

/* ---------- failed saves ---------- */

// Each failure is made to happen for real; none may change a byte of the
// file on disk or leave a temporary behind, and the user is told.
namespace {

struct failed_save {
    const char *label;
    bool old_file;                // a document is there before the save
    child_identity who;
    std::function<void()> set_up, in_child, tear_down;
    folder_feature needs = folder_feature::any;
};

const failed_save FAILED_SAVES[] = {
    {"the write is cut short", true, child_identity::same, [] {},
     [] {
         signal(SIGXFSZ, SIG_IGN);
         rlimit small = {64, 64};
         setrlimit(RLIMIT_FSIZE, &small);
     },
     [] {}},
    // The file stays writable by the one who made it, who would rewrite it
    // in place (as a writable file in such a folder is saved): only another
    // user finds neither the folder nor the file open to them.
    {"a read-only folder", true, child_identity::another_user, [] { chmod(".", 0555); }, [] {},
     [] { chmod(".", 0700); }, folder_feature::permissions},
    {"a read-only folder, a new file", false, child_identity::unprivileged,
     [] { chmod(".", 0555); }, [] {}, [] { chmod(".", 0700); }, folder_feature::permissions},
    {"a read-only file", true, child_identity::unprivileged,
     [] { chmod(".", 0777); chmod("doc.txt", 0444); }, [] {}, [] { chmod(".", 0700); },
     folder_feature::permissions},
    {"a folder in the document's place", false, child_identity::same,
     [] { mkdir("doc.txt", 0755); }, [] {}, [] { rmdir("doc.txt"); }},
    {"a FIFO in the document's place", false, child_identity::same,
     [] { mkfifo("doc.txt", 0644); }, [] {}, [] {}, folder_feature::fifos},
};

void check_failed_save(const failed_save &c)
{
    if (lacks(c.needs, c.label))
        return;
    SCOPED_TRACE(c.label);
    if (c.old_file)
        write_file("doc.txt", "the old content\n");
    c.set_up();
    std::string before = snapshot("doc.txt");
    std::vector<std::string> listing = folder_listing();
    lay_out(lines_of(10, "a new line that is longer than the limit"));
    set_names("doc.txt", "doc.txt");
    note_document_file();
    note_edit();

    child_report seen = run_in_child(c.who, [&] {
        c.in_child();
        save_document();
    });

    ASSERT_TRUE(seen.ran);
    EXPECT_EQ(seen.save_failed, 1);
    EXPECT_EQ(seen.output.rfind("save failed doc.txt", 0), 0u) << seen.output;
    EXPECT_EQ(seen.sync_runs, 0);
    EXPECT_EQ(snapshot("doc.txt"), before);
    // Nothing new but the recovery copy of the edits, where the folder takes it.
    std::vector<std::string> now = folder_listing();
    if (std::count(now.begin(), now.end(), ".doc.txt.recovery")) {
        EXPECT_EQ(copy_text(".doc.txt.recovery"), lines_of(10, "a new line that is longer than the limit"));
        now.erase(std::find(now.begin(), now.end(), ".doc.txt.recovery"));
    }
    EXPECT_EQ(now, listing);
    c.tear_down();
    remove("doc.txt");
    remove(".doc.txt.recovery");
}

} // namespace

TEST_F(document_test, a_failed_save_leaves_the_old_file_as_it_was)
{
    for (const failed_save &c : FAILED_SAVES)
        if (c.who != child_identity::another_user)
            check_failed_save(c);
}

TEST_F(document_test, a_failed_save_of_another_users_file_leaves_it_as_it_was)
{
    SKIP_UNLESS_ANOTHER_USER_CAN_BE_HAD();
    for (const failed_save &c : FAILED_SAVES)
        if (c.who == child_identity::another_user)
            check_failed_save(c);
}

// Another program's change of the same size in place, long after the editor
// read the file: the times tell nothing (through fusefat they do not move on
// a write, and a program may put them back), so the save reads the bytes and
// refuses to write over them.
TEST_F(document_test, a_change_in_place_of_the_same_size_is_seen_whatever_the_times_say)
{
    write_file("menu.txt", "the text as it was read\n");
    struct utimbuf long_ago = {1000000000, 1000000000};
    ASSERT_EQ(utime("menu.txt", &long_ago), 0);
    struct stat before;
    ASSERT_EQ(stat("menu.txt", &before), 0);
    load_printing("menu.txt");
    insert_text(0, "mine: ");

    FILE *other = fopen("menu.txt", "r+");
    ASSERT_NE(other, nullptr);
    fputs("THE TEXT", other);
    fclose(other);
    utime("menu.txt", &long_ago);
    const std::string theirs = read_file("menu.txt");
    ASSERT_EQ(theirs, "THE TEXT as it was read\n");

    ::testing::internal::CaptureStdout();
    save_document();
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(read_file("menu.txt"), theirs);
    EXPECT_EQ(editor_state.save.conflict, 1);
}

// Past a limit on file sizes (ulimit -f) a write would end the editor with
// SIGXFSZ in the middle of the save; the save fails instead.
TEST_F(document_test, a_limit_on_file_sizes_fails_the_save_and_the_editor_goes_on)
{
    write_file("menu.txt", "the old content\n");
    start();
    lay_out(lines_of(10, "a new line that is longer than the limit"));
    editor_state.save.unsaved = 1;
    child_report seen = run_in_child(child_identity::same, [] {
        rlimit small = {64, 64};
        setrlimit(RLIMIT_FSIZE, &small);
        frame(BTN_SAVE);
    });
    ASSERT_TRUE(seen.ran);
    EXPECT_EQ(seen.save_failed, 1);
    EXPECT_EQ(read_file("menu.txt"), "the old content\n");
}

TEST_F(document_test, the_failure_notice_lasts_until_a_save_works_or_another_document_opens)
{
    set_names("doc.txt", "menu.txt");
    lay_out("text\n");
    mkdir("doc.txt", 0755);
    save_printing();
    EXPECT_EQ(editor_state.save.failed, 1);
    save_printing();
    EXPECT_EQ(editor_state.save.failed, 1);
    rmdir("doc.txt");
    save_printing();
    EXPECT_EQ(editor_state.save.failed, 0);
    EXPECT_EQ(read_file("doc.txt"), "text\n");

    mkdir("doc.txt", 0755);
    remove("doc.txt");
    editor_state.save.failed = 1;
    load_printing("other.txt");
    EXPECT_EQ(editor_state.save.failed, 0);
}

// A save killed halfway leaves its temporary; the next open or save of that
// document clears it, and nothing else.
TEST_F(document_test, temporaries_of_a_save_that_died_are_cleared_and_nothing_else)
{
    pid_t dead = fork();
    if (dead == 0)
        _exit(0);
    waitpid(dead, nullptr, 0);
    const std::string gone = std::to_string(dead);
    struct { std::string name; bool stays; } entries[] = {
        {".doc.txt." + gone + ".3.0123456789abcdef.tmp", false},
        {".doc.txt." + std::to_string(getpid()) + ".0.0123456789abcdef.tmp", false},
        // Its writer (process 1) is still running: a save leaves it; an opening
        // that claims the document knows no other editor writes it, whatever
        // process has the id now.
        {".doc.txt.1.7.0123456789abcdef.tmp", true},
        {".other.txt." + gone + ".3.0123456789abcdef.tmp", true},     // another document's
        {".doc.txt." + gone + ".3.0123456789abcdef.tmp.keep", true},
        {".doc.txt." + gone + ".3.tmp", true},       // not of this editor's making
        {".doc.txt.tmp", true},
        {"doc.txt.bak", true},
    };
    for (const char *step : {"load", "save"}) {
        SCOPED_TRACE(step);
        write_file("doc.txt", "text\n");
        for (auto &e : entries)
            write_file(e.name, "left over");
        set_names("doc.txt", "menu.txt");
        if (std::string(step) == "load")
            load_printing("doc.txt");
        else
            save_printing();
        for (auto &e : entries) {
            const bool claimed_away = std::string(step) == "load" && e.name.rfind(".doc.txt.1.", 0) == 0;
            EXPECT_EQ(file_exists(e.name), e.stays && !claimed_away) << e.name;
            remove(e.name.c_str());
        }
    }
}

/* ---------- the shipped documents ---------- */

static std::string shipped(const char *name)
{
    return read_file(std::string(QUILLET_SOURCE_DIR) + "/data/" + name);
}

TEST_F(document_test, the_shipped_documents_load_and_save_unchanged)
{
    for (const char *name : {"menu.txt", "help.txt"}) {
        std::string file = shipped(name);
        ASSERT_FALSE(file.empty()) << name;
        write_file(name, file);
        load_printing(name);
        save_printing();
        EXPECT_EQ(read_file(name), file) << name;
    }
}

TEST_F(document_test, the_menu_fits_the_first_screen_and_links_onwards)
{
    write_file("menu.txt", shipped("menu.txt"));
    start();
    EXPECT_LE(text_length(), VIEW_BYTES);   // every line in one row, all of them on screen
    std::string menu = grid_content();
    for (const char *link : {"[help]", "[notes]", "[todo]"})
        EXPECT_NE(menu.find(link), std::string::npos) << link;
}

// The help page teaches strokes: every stroke it names must be one that the
// character table really gives for that character or command.
TEST_F(document_test, the_help_page_names_the_strokes_of_the_character_table)
{
    std::string table = "\n" + shipped("edgechar.cfg") + "\n";
    auto has_entry = [&](const std::string &output, const std::string &stroke) {
        return table.find("\n" + output + "=" + stroke + "\n") != std::string::npos;
    };
    auto is_stroke = [](const std::string &word) {
        return !word.empty() && word.find_first_not_of("1234") == std::string::npos;
    };
    struct { const char *label, *output; } commands[] = {
        {"space", " "}, {"backspace", "#backspace"}, {"line break", "#linebreak"},
        {"cursor left", "#cursorleft"}, {"cursor right", "#cursorright"},
        {"cursor up", "#cursorup"}, {"cursor down", "#cursordown"},
        {"punctuation", "#punctuation"}, {"extended", "#extended"},
    };

    std::istringstream lines(shipped("help.txt"));
    std::string line, section;
    int checked = 0;
    while (std::getline(lines, line)) {
        if (!line.empty() && line[0] != ' ') {
            section = line;
            continue;
        }
        std::vector<std::string> words;
        std::istringstream split(line);
        for (std::string w; split >> w;)
            words.push_back(w);
        if (section == "SPACE AND COMMANDS") {
            // " backspace    32" or " space        23 14"
            for (auto &c : commands) {
                if (line.rfind(std::string(" ") + c.label + " ", 0) != 0)
                    continue;
                for (std::string w : words) {
                    w.erase(std::remove_if(w.begin(), w.end(), [](char ch) { return ch == '(' || ch == ')' || ch == ','; }), w.end());
                    if (is_stroke(w)) {
                        EXPECT_TRUE(has_entry(c.output, w)) << line;
                        checked++;
                    }
                }
            }
            continue;
        }
        // " a 134    b 2141": a character, then its stroke.
        std::string suffix = section.rfind("PUNCTUATION", 0) == 0 ? "5" : "";
        if (section != "LETTERS" && section != "DIGITS" && suffix.empty())
            continue;
        for (size_t i = 0; i + 1 < words.size(); i++)
            if (words[i].size() == 1 && is_stroke(words[i + 1])) {
                EXPECT_TRUE(has_entry(words[i], words[i + 1] + suffix)) << line;
                checked++;
                i++;
            }
    }
    EXPECT_GE(checked, 26 + 10 + 11 + 16);
}

/* ---------- saves that keep every name ---------- */

TEST_F(document_test, a_save_writes_through_symbolic_links_and_keeps_hard_links)
{
    struct {
        const char *label;
        std::function<void()> make;
        const char *other_name;   // another name of the file, which must see the new text
        folder_feature needs;
    } cases[] = {
        {"a link into a folder", [] { mkdir("sub", 0755); write_file("sub/real.txt", "old\n");
                                      symlink("sub/real.txt", "doc.txt"); }, "sub/real.txt",
         folder_feature::symbolic_links},
        {"a link to a link", [] { write_file("real.txt", "old\n"); symlink("real.txt", "middle.txt");
                                  symlink("middle.txt", "doc.txt"); }, "real.txt", folder_feature::symbolic_links},
        {"a link that leads nowhere yet", [] { mkdir("sub", 0755); symlink("sub/new.txt", "doc.txt"); },
         "sub/new.txt", folder_feature::symbolic_links},
        {"a second hard link", [] { write_file("doc.txt", "old\n"); link("doc.txt", "other.txt"); },
         "other.txt", folder_feature::hard_links},
    };
    for (auto &c : cases) {
        if (lacks(c.needs, c.label))
            continue;
        SCOPED_TRACE(c.label);
        temp_folder here;
        c.make();
        struct stat doc_before;
        lstat("doc.txt", &doc_before);
        set_names("doc.txt", "menu.txt");
        lay_out("new text\n");
        save_printing();
        EXPECT_EQ(editor_state.save.failed, 0);
        EXPECT_EQ(read_file("doc.txt"), "new text\n");
        EXPECT_EQ(read_file(c.other_name), "new text\n");
        struct stat doc_after, other;
        lstat("doc.txt", &doc_after);
        stat(c.other_name, &other);
        EXPECT_EQ(S_ISLNK(doc_after.st_mode), S_ISLNK(doc_before.st_mode));
        if (!S_ISLNK(doc_after.st_mode)) {
            EXPECT_EQ(doc_after.st_ino, other.st_ino);   // still one file under both names
        }
    }
}

TEST_F(document_test, a_writable_file_in_a_folder_that_takes_no_new_file_is_saved_in_place)
{
    SKIP_WITHOUT(folder_feature::permissions);
    write_file("doc.txt", "the old content, longer than the new one\n");
    chmod("doc.txt", 0666);
    chmod(".", 0555);
    set_names("doc.txt", "doc.txt");
    note_document_file();
    lay_out("new\n");
    note_edit();
    child_report seen = run_in_child(child_identity::unprivileged, [] { save_document(); });
    chmod(".", 0700);
    ASSERT_TRUE(seen.ran);
    EXPECT_EQ(seen.save_failed, 0) << seen.output;
    EXPECT_EQ(seen.sync_runs, 1);
    EXPECT_EQ(read_file("doc.txt"), "new\n");
    EXPECT_EQ(folder_listing(), std::vector<std::string>{"doc.txt"});
}

/* ---------- what is saved opens again ---------- */

TEST_F(document_test, whatever_the_grid_holds_and_saves_opens_again_whole)
{
    const std::string euro = "\xA4";
    struct {
        const char *label;
        std::string start;
        bool until_full;   // else one letter
        const char *typed;
        file_encoding encoding;
        bool largest;      // the file saved is the largest there is
    } cases[] = {
        {"32768 bytes and a letter", lines_of(32768 / 64, std::string(63, 'w')), false, "z", {}, false},
        {"a grid typed full", lines_of(GRID_ROWS - 2, std::string(ROW_WIDTH - 1, 'f')), true, "z", {}, false},
        // Three bytes a character in UTF-8, and the byte order mark.
        {"a grid of euro signs in one line", "", true, euro.c_str(), {0, 1, 0}, true},
        {"a grid of euro signs in CR LF lines", lines_of(GRID_ROWS - 2, std::string(ROW_WIDTH - 1, euro[0])), true,
         euro.c_str(), {0, 0, 1}, false},
        {"a grid of 8-bit bytes", "", true, "\xE9", {1, 0, 0}, false},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.label);
        clear_notice();
        lay_out(c.start);
        editor_state.encoding = c.encoding;
        editor_state.cursor = text_length();
        while (insert_text(editor_state.cursor, c.typed) && c.until_full)
            editor_state.cursor++;
        EXPECT_STREQ(editor_state.notice.text, c.until_full ? "Document is full" : "");
        std::string typed = grid_content();
        set_names("doc.txt", "doc.txt");
        save_printing();
        EXPECT_EQ(editor_state.save.failed, 0);
        std::string file = c.encoding.eight_bit ? typed : utf8_of(typed);
        if (c.encoding.crlf)
            for (size_t at = file.find('\n'); at != std::string::npos; at = file.find('\n', at + 2))
                file.insert(at, "\r");
        if (c.encoding.byte_order_mark)
            file = "\xEF\xBB\xBF" + file;
        ASSERT_TRUE(read_file("doc.txt") == file);
        if (c.largest) {
            EXPECT_EQ(file.size(), static_cast<size_t>(MAX_DOC_BYTES));
        }

        reset_editor_state();
        set_names("doc.txt", "doc.txt");
        load_printing("doc.txt");
        EXPECT_EQ(editor_state.save.locked, 0);
        EXPECT_TRUE(grid_content() == typed) << "the document did not come back whole";
        remove("doc.txt");
    }
}

TEST_F(document_test, a_failed_save_is_reported_once_however_long_it_is_held)
{
    mkdir("doc.txt", 0755);
    set_names("doc.txt", "doc.txt");
    lay_out("text\n");
    std::string out;
    for (int frame = 0; frame < 20; frame++)
        out += save_printing();
    EXPECT_EQ(out, "save failed doc.txt: not a regular file\n");
    rmdir("doc.txt");
    save_printing();
    mkdir("other.txt", 0755);
    set_names("other.txt", "other.txt");
    EXPECT_NE(save_printing(), "");   // a new failure is said again
}

// What the user is told, in the one notice line.
TEST_F(document_test, saves_and_refusals_say_what_happened)
{
    struct {
        const char *label;
        std::function<void()> act;
        const char *notice;
    } cases[] = {
        {"a save", [] { set_names("doc.txt", "doc.txt"); save_printing(); }, "Saved"},
        {"a file too big", [] { write_file("big.txt", std::string(MAX_DOC_BYTES + 1, 'b'));
                                set_names("big.txt", "doc.txt"); load_printing("big.txt"); }, "Too big to open"},
        {"more lines than rows", [] { write_file("rows.txt", lines_of(GRID_ROWS, ""));
                                      set_names("rows.txt", "doc.txt"); load_printing("rows.txt"); }, "Too big to open"},
        {"a folder", [] { mkdir("dir.txt", 0755); set_names("dir.txt", "doc.txt"); load_printing("dir.txt"); },
         "Not a plain file"},
        {"a letter past the grid", [] { lay_out(lines_of(GRID_ROWS - 1, ""));
                                        insert_text(text_length(), "x"); }, "Document is full"},
        // The refusal takes the line at once, not behind an earlier "Saved",
        // and the lasting "Save failed" stands after it.
        {"a save that fails after one that worked", [] { set_names("doc.txt", "doc.txt"); save_printing();
                                                         mkdir("doc.txt.d", 0755); set_names("doc.txt.d", "doc.txt");
                                                         save_printing(); }, "Not a plain file"},
        // The "Saved" of the document left is not the new document's.
        {"a link followed", [] { set_names("doc.txt", "doc.txt"); lay_out("[new]\n"); editor_state.cursor = 1;
                                 ::testing::internal::CaptureStdout(); follow_link();
                                 ::testing::internal::GetCapturedStdout(); }, ""},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.label);
        temp_folder here;
        clear_notice();
        lay_out("text\n");
        c.act();
        EXPECT_STREQ(editor_state.notice.text, c.notice);
        EXPECT_EQ(editor_state.notice.frames, c.notice[0] ? NOTICE_FRAMES : 0);
    }
}
