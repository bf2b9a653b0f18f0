// help_page: writes the editor's help page from a character table.
//
//   help_page data/edgechar.cfg tools/help-template.txt data/help.txt
//
// scripts/help-page runs it for the shipped files; a test checks that the
// shipped page is what it makes.
#include "help_text.h"
#include "table_file.h"

#include <cstdio>
#include <fstream>
#include <sstream>

int main(int argc, char **argv)
{
    if (argc != 4) {
        fprintf(stderr, "usage: help_page <edgechar.cfg> <template> <help.txt>\n");
        return 2;
    }
    if (!load_table_from(argv[1]) || editor_state.char_table_count == 0) {
        fprintf(stderr, "help_page: no entries in %s\n", argv[1]);
        return 1;
    }
    std::ifstream in(argv[2], std::ios::binary);
    if (!in) {
        fprintf(stderr, "help_page: cannot read %s\n", argv[2]);
        return 1;
    }
    std::ostringstream template_text;
    template_text << in.rdbuf();
    std::string page = make_help_page(template_text.str());
    std::ofstream out(argv[3], std::ios::binary | std::ios::trunc);
    out << page;
    if (!out) {
        fprintf(stderr, "help_page: cannot write %s\n", argv[3]);
        return 1;
    }
    printf("%d strokes listed in %s\n", editor_state.char_table_count, argv[3]);
    return 0;
}
