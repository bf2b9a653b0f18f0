// A character table read from any path, for the tools.
#include "table_file.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <unistd.h>

/* ---------- entries ---------- */

bool has_suffix(const char_entry &e, char suffix)
{
    size_t n = strlen(e.corner_sequence);
    return n > 0 && e.corner_sequence[n - 1] == suffix;
}

bool is_command(const char_entry &e)
{
    return e.output_text[0] == '#' && e.output_text[1] != '\0';
}

std::string plain_stroke_of(const char *word)
{
    for (int32_t i = 0; i < editor_state.char_table_count; i++) {
        const char_entry &e = editor_state.char_table[i];
        if (strcmp(e.output_text, word) == 0 && !has_suffix(e, '5') && !has_suffix(e, '6'))
            return e.corner_sequence;
    }
    return "?";
}

/* ---------- reading the table ---------- */

// The loader reads "edgechar.cfg" from the working folder, so the table is
// copied under that name into a folder of its own and read from there.
bool load_table_from(const char *path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream content;
    content << in.rdbuf();

    char here[PATH_MAX];
    if (!getcwd(here, sizeof here))
        return false;
    char folder[] = "/tmp/quillet-table-XXXXXX";
    if (!mkdtemp(folder))
        return false;
    std::string copy = std::string(folder) + "/" + CHAR_TABLE_FILE;
    {
        std::ofstream out(copy, std::ios::binary);
        out << content.str();
    }
    bool moved = chdir(folder) == 0;
    if (moved)
        load_char_table();
    bool back = chdir(here) == 0;
    remove(copy.c_str());
    rmdir(folder);
    return moved && back;
}

