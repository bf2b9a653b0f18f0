// Any text and any cursor, then the link button. Whatever the text, the
// document that ends up open must be a plain file of the working folder:
// nothing is created or named outside it, and only regular files inside.
#include "fuzz_support.h"

#include "app/editor.h"

#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char *INSIDE = "inside";

bool plain_name(const char *name)
{
    size_t length = strnlen(name, NAME_SIZE);
    if (length == 0 || length >= static_cast<size_t>(NAME_SIZE))
        return false;
    if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0)
        return false;
    // And one a FAT card can hold, where the console keeps its documents.
    for (size_t i = 0; i < length; i++)
        if (name[i] == '/' || static_cast<unsigned char>(name[i]) < 0x20 || strchr("\"*:<>?\\|", name[i]))
            return false;
    return name[length - 1] != '.';
}

void require_only_files_inside()
{
    // The working folder is a folder of its own: a step out of it would show
    // up beside it.
    std::string beside = folder_names("..");
    if (beside != INSIDE)
        fuzz_fault("the folder around the working folder holds \"%s\"", beside.c_str());
    std::string names = folder_names();
    size_t from = 0;
    while (from < names.size()) {
        size_t to = names.find(' ', from);
        if (to == std::string::npos)
            to = names.size();
        std::string name = names.substr(from, to - from);
        struct stat st;
        if (lstat(name.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            fuzz_fault("\"%s\" in the working folder is not a regular file", name.c_str());
        from = to + 1;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    enter_fuzz_folder("link");
    if (mkdir(INSIDE, 0700) != 0 || chdir(INSIDE) != 0)
        fuzz_fault("cannot make the working folder");
    return 0;
}

// The first two bytes choose the cursor, the rest is the document's content.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    empty_folder();
    reset_editor_state();
    std::string content;
    for (size_t i = 2; i < size; i++)
        if (data[i] != '\0' && data[i] != '\r')
            content += static_cast<char>(data[i]);
    lay_out(content, false);
    require_grid_layout("laying out");
    int32_t index = (data[0] | data[1] << 8) % static_cast<int32_t>(content.size() + 1);
    editor_state.cursor = grid_offset(index);
    strcpy(editor_state.doc_name, FIRST_DOCUMENT);
    strcpy(editor_state.prev_doc_name, FIRST_DOCUMENT);

    follow_link();

    if (!plain_name(editor_state.doc_name))
        fuzz_fault("the open document is \"%.*s\"", NAME_SIZE, editor_state.doc_name);
    if (!plain_name(editor_state.prev_doc_name))
        fuzz_fault("the document left is \"%.*s\"", NAME_SIZE, editor_state.prev_doc_name);
    // The grid's Latin-9 goes to disk in UTF-8: a name a link makes is
    // UTF-8 of Latin-9's characters, no control code among them.
    uint32_t outside = 0;
    char shown[NAME_SIZE];
    const int32_t length = static_cast<int32_t>(strnlen(editor_state.doc_name, NAME_SIZE));
    const int32_t decoded = utf8_to_latin9(editor_state.doc_name, length, shown, outside);
    if (decoded < 0)
        fuzz_fault("the open document's name \"%.*s\" is no UTF-8 of Latin-9", NAME_SIZE, editor_state.doc_name);
    for (int32_t i = 0; i < decoded; i++)
        if (static_cast<unsigned char>(shown[i]) >= 0x80 && static_cast<unsigned char>(shown[i]) < 0xA0)
            fuzz_fault("the open document's name \"%.*s\" holds a control code", NAME_SIZE, editor_state.doc_name);
    require_only_files_inside();
    // A new document leaves the cursor where it was, for the next frame to
    // pull back into the empty text.
    if (editor_state.cursor > text_length())
        editor_state.cursor = text_length();
    require_grid_layout("following the link");
    return 0;
}
