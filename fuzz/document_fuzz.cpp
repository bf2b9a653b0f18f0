// Any bytes as a document file, loaded and saved again after an edit taken
// back. A file that loads must lie in the grid's layout. UTF-8 (after a byte
// order mark, if any) is shown as its Latin-9 characters, other bytes from
// 0x80 as they are. One the grid holds exactly (no NUL byte, no lone CR, one
// kind of line end, no character outside Latin-9) comes back byte for byte;
// any other is shown without its CR and NUL bytes, locked, and never saved
// over. A file that is refused leaves the open document as it was, and its
// own bytes on disk untouched.
#include "fuzz_support.h"

#include "app/editor.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

namespace {

constexpr const char *DOCUMENT = "doc.txt";
constexpr const char *OPEN_BEFORE = "open.txt";
const std::string OPEN_TEXT = "the document that was open\n";

// What the grid shows of the file.
std::string shown(const std::string &file)
{
    std::string out;
    for (char c : file)
        if (c != '\r' && c != '\0')
            out += c;
    return out;
}

// No NUL, no CR but right before an LF, and CR LF at every line end or none.
bool held_exactly(const std::string &file)
{
    size_t lf = 0, crlf = 0;
    for (size_t i = 0; i < file.size(); i++) {
        if (file[i] == '\0' || (file[i] == '\r' && (i + 1 == file.size() || file[i + 1] != '\n')))
            return false;
        if (file[i] == '\n') {
            lf++;
            crlf += i > 0 && file[i - 1] == '\r';
        }
    }
    return crlf == 0 || crlf == lf;
}

// Rows the grid needs for the text: every line from a row start, the row of
// its '\n' included, and the rows of a last line without one.
long rows_needed(const std::string &text)
{
    long rows = 0, line = 0;
    for (char c : text) {
        if (c == '\n') {
            rows += line / ROW_WIDTH + 1;
            line = 0;
        } else {
            line++;
        }
    }
    if (!text.empty() && text.back() != '\n')
        rows += line / ROW_WIDTH + 1;
    return rows;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    enter_fuzz_folder("document");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    empty_folder();
    reset_editor_state();
    const std::string file(reinterpret_cast<const char *>(data), size);
    write_bytes(DOCUMENT, data, size);

    // Another document is open, as when the file is reached through a link.
    strcpy(editor_state.prev_doc_name, OPEN_BEFORE);
    strcpy(editor_state.doc_name, DOCUMENT);
    lay_out(OPEN_TEXT, true);
    editor_state.cursor = 3;
    load_document();

    // The characters the file stands for, by a model of UTF-8 of the fuzz
    // target's own.
    const std::string bom = "\xEF\xBB\xBF";
    const bool marked = file.compare(0, bom.size(), bom) == 0;
    const utf8_reading utf8 = read_utf8(std::string_view(file).substr(marked ? bom.size() : 0));
    const bool high = std::any_of(file.begin(), file.end(), [](char c) { return (c & 0x80) != 0; });
    const bool decoded = high && utf8.valid;
    const std::string expected = shown(decoded ? utf8.latin9 : file);
    // The grid's last row must stay free for the zero behind the text.
    bool fits = size <= static_cast<size_t>(MAX_DOC_BYTES) && rows_needed(expected) < GRID_ROWS;
    if (!fits) {
        if (strcmp(editor_state.doc_name, OPEN_BEFORE) != 0)
            fuzz_fault("a refused file left \"%s\" open", editor_state.doc_name);
        if (grid_content() != OPEN_TEXT || editor_state.cursor != 3)
            fuzz_fault("a refused file changed the open document");
        if (read_bytes(DOCUMENT) != file)
            fuzz_fault("a refused file was changed on disk");
        return 0;
    }

    if (strcmp(editor_state.doc_name, DOCUMENT) != 0)
        fuzz_fault("a file of %zu bytes was refused", size);
    require_grid_layout("loading");
    if (editor_state.cursor != 0 || editor_state.view_top != 0)
        fuzz_fault("cursor %d, view_top %d after loading", editor_state.cursor, editor_state.view_top);
    if (grid_content() != expected)
        fuzz_fault("the grid holds %zu bytes of content, the file %zu", grid_content().size(),
                   expected.size());

    if (editor_state.encoding.eight_bit != (high && !utf8.valid) ||
        editor_state.encoding.byte_order_mark != (decoded && marked))
        fuzz_fault("read as %s%s", editor_state.encoding.eight_bit ? "8-bit" : "UTF-8",
                   editor_state.encoding.byte_order_mark ? " with a byte order mark" : "");
    const bool exact = held_exactly(file) && !(decoded && utf8.outside);
    if (editor_state.save.locked != !exact)
        fuzz_fault("a file held %s was %slocked", exact ? "exactly" : "inexactly", exact ? "" : "not ");
    // A grid full to its limit takes no letter; the edit is then only noted.
    if (insert_text(0, "x")) {
        editor_state.cursor = 1;
        backspace();
    }
    note_edit();
    save_document();
    if (editor_state.save.failed != !exact)
        fuzz_fault("the save %s", exact ? "failed" : "went over a locked file");
    if (read_bytes(DOCUMENT) != file)
        fuzz_fault("saved %zu bytes, the file had %zu", read_bytes(DOCUMENT).size(), file.size());
    // The document, and this editor's claim on it: no temporary left.
    if (folder_names() != std::string(".") + DOCUMENT + ".editor " + DOCUMENT)
        fuzz_fault("the folder holds \"%s\" after the save", folder_names().c_str());
    return 0;
}
