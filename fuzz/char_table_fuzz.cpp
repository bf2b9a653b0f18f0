// Any bytes as the character table file. The loaded table must be exactly
// the entries that the file's lines make, each string terminated inside its
// record, and never more than MAX_CHAR_ENTRIES of them.
#include "fuzz_support.h"

#include "app/editor.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

struct expected_entry {
    std::string output_text, corner_sequence;
};

// A line's text in the grid's Latin-9: UTF-8 turned into it, any other
// bytes as they are; false for UTF-8 with a character outside it.
bool latin9_text(std::string &text)
{
    std::string into(text.size(), '\0');
    uint32_t outside = 0;
    int32_t length = utf8_to_latin9(text.data(), static_cast<int32_t>(text.size()), &into[0], outside);
    if (length == -2)
        return false;
    if (length >= 0)
        text = into.substr(0, static_cast<size_t>(length));
    return true;
}

// The file as the editor reads it: one string that ends at the first NUL,
// a byte order mark before it dropped, lines at '\n', empty lines no
// entries. Of the first MAX_CHAR_ENTRIES non-empty lines, one that is too
// long, has no corners or a text Latin-9 cannot hold makes no entry.
std::vector<expected_entry> entries_of(const std::string &file)
{
    std::string text = file.substr(0, file.find('\0'));
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        text.erase(0, 3);
    std::vector<expected_entry> entries;
    int lines = 0;
    size_t from = 0;
    while (from < text.size() && lines < MAX_CHAR_ENTRIES) {
        size_t to = text.find('\n', from);
        if (to == std::string::npos)
            to = text.size();
        std::string line = text.substr(from, to - from);
        from = to + 1;
        if (line.empty())
            continue;
        lines++;
        if (line.size() > static_cast<size_t>(MAX_LINE_LENGTH))
            continue;
        expected_entry entry;
        if (line[0] == '=') {
            entry.output_text = "=";
            entry.corner_sequence = line.size() > 2 ? line.substr(2) : "";
        } else {
            size_t separator = line.find('=');
            if (separator == std::string::npos)
                continue;
            entry.output_text = line.substr(0, separator);
            entry.corner_sequence = line.substr(separator + 1);
        }
        if (!entry.corner_sequence.empty() && latin9_text(entry.output_text))
            entries.push_back(entry);
    }
    return entries;
}

template <size_t N>
std::string terminated(const char (&field)[N], int index, const char *what)
{
    const void *end = memchr(field, '\0', N);
    if (!end)
        fuzz_fault("entry %d: %s has no terminator inside its record", index, what);
    return std::string(field, static_cast<const char *>(end));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    enter_fuzz_folder("char_table");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    reset_editor_state();
    write_bytes(CHAR_TABLE_FILE, data, size);
    load_char_table();

    std::vector<expected_entry> expected =
        entries_of(std::string(reinterpret_cast<const char *>(data), size));
    int32_t count = editor_state.char_table_count;
    if (count < 0 || count > MAX_CHAR_ENTRIES)
        fuzz_fault("char_table_count %d", count);
    if (static_cast<size_t>(count) != expected.size())
        fuzz_fault("%d entries loaded, the file makes %zu", count, expected.size());
    for (int32_t i = 0; i < count; i++) {
        const char_entry &entry = editor_state.char_table[i];
        std::string text = terminated(entry.output_text, i, "output_text");
        std::string corners = terminated(entry.corner_sequence, i, "corner_sequence");
        if (text.empty())
            fuzz_fault("entry %d: empty output_text", i);
        if (text != expected[i].output_text || corners != expected[i].corner_sequence)
            fuzz_fault("entry %d is \"%s\"=\"%s\", the line makes \"%s\"=\"%s\"", i, text.c_str(),
                       corners.c_str(), expected[i].output_text.c_str(),
                       expected[i].corner_sequence.c_str());
    }
    return 0;
}
