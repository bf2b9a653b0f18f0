// Any bytes as a document file, loaded and saved again. A file that loads
// must lie in the grid's layout and come back byte for byte, except that CR
// and NUL bytes are gone and a last line without LF has gained one. A file
// that is refused leaves the open document as it was, and its own bytes on
// disk untouched.
#include "fuzz_support.h"

#include "app/editor.h"

#include <cstring>
#include <string>

namespace {

constexpr const char *DOCUMENT = "doc.txt";
constexpr const char *OPEN_BEFORE = "open.txt";
const std::string OPEN_TEXT = "the document that was open\n";

std::string round_trip(const std::string &file)
{
    std::string out;
    for (char c : file)
        if (c != '\r' && c != '\0')
            out += c;
    if (!file.empty() && file.back() != '\n')
        out += '\n';
    return out;
}

// Rows the grid needs for the file: every line from a row start, the row of
// its '\n' included.
long rows_needed(const std::string &saved)
{
    long rows = 0, line = 0;
    for (char c : saved) {
        if (c == '\n') {
            rows += line / ROW_WIDTH + 1;
            line = 0;
        } else {
            line++;
        }
    }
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

    const std::string expected = round_trip(file);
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

    save_document();
    if (editor_state.save_failed)
        fuzz_fault("the save failed");
    if (read_bytes(DOCUMENT) != expected)
        fuzz_fault("saved %zu bytes, the round trip gives %zu", read_bytes(DOCUMENT).size(),
                   expected.size());
    if (folder_names() != DOCUMENT)
        fuzz_fault("the folder holds \"%s\" after the save", folder_names().c_str());
    return 0;
}
