// What finding costs: a term looked for over a grid filled to its last row,
// and in every document of a folder of 1000 documents of 10 KB. A plain
// program printing a table (build/bench/find_bench), run by scripts/find-cost,
// which also counts its instructions.
//
//   find_bench [--grid-only]
//
// The text is the GPL version 3 that every Debian system has in
// /usr/share/common-licenses (the base-files package), its lines repeated
// until the grid's last free row; the term is one the text never holds, so
// every find reads the whole text, the longest a find can take.
#include "app/editor.h"
#include "document/document_files.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

const char *const SOURCE_TEXT = "/usr/share/common-licenses/GPL-3";

std::string source_text()
{
    std::ifstream in(SOURCE_TEXT);
    std::stringstream all;
    all << in.rdbuf();
    if (all.str().empty()) {
        fprintf(stderr, "find_bench: cannot read %s\n", SOURCE_TEXT);
        exit(1);
    }
    return all.str();
}

// The source's lines over and over, each cut to a row, up to the grid's last free row.
std::string full_grid_text(const std::string &source)
{
    std::string text;
    std::istringstream lines(source);
    std::string line;
    for (int32_t rows = 0; rows < GRID_ROWS - 1;) {
        if (!std::getline(lines, line)) {
            lines.clear();
            lines.seekg(0);
            continue;
        }
        text += line.substr(0, ROW_WIDTH - 1) + "\n";
        rows++;
    }
    return text;
}

double seconds_since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char **argv)
{
    const bool grid_only = argc > 1 && strcmp(argv[1], "--grid-only") == 0;
    const std::string source = source_text();

    /* ---------- a full grid ---------- */
    const std::string grid_text = full_grid_text(source);
    lay_out_file(grid_text.data(), static_cast<int32_t>(grid_text.size()));
    const int32_t length = text_length();
    const char *const absent = "quillet";   // not in the GPL
    int32_t found = 0;
    const int runs = grid_only ? 1 : 200;
    const auto grid_start = std::chrono::steady_clock::now();
    for (int i = 0; i < runs; i++)
        found += find_in_grid(absent, 0);
    const double grid_ms = seconds_since(grid_start) * 1000 / runs;
    printf("| a full grid (%ld rows, %ld bytes), a term it does not hold | %.3f ms a find |\n",
           static_cast<long>(GRID_ROWS - 1), static_cast<long>(length), grid_ms);
    if (grid_only)
        return found == -1 ? 0 : 1;

    /* ---------- every document of a folder ---------- */
    char folder[] = "/tmp/find-bench-XXXXXX";
    if (!mkdtemp(folder) || chdir(folder) != 0)
        return 1;
    const int documents = 1000, size = 10 * 1024;
    long bytes = 0;
    for (int d = 0; d < documents; d++) {
        std::string text = source.substr(static_cast<size_t>(d * 97) % (source.size() - size), size);
        // One document in ten holds the term, near its end.
        if (d % 10 == 0)
            text.replace(text.size() - 200, 7, absent);
        char name[32];
        snprintf(name, sizeof name, "doc%04d.txt", d);
        std::ofstream(name) << text;
        bytes += static_cast<long>(text.size());
    }
    memcpy(editor_state.find.sought, absent, strlen(absent) + 1);
    editor_state.find.narrowed = 1;
    const auto list_start = std::chrono::steady_clock::now();
    open_document_list();
    const double list_ms = seconds_since(list_start) * 1000;
    int listed = 0;
    for (const char *at = editor_state.text_grid; (at = strstr(at, "[doc")) != NULL; at++)
        listed++;
    printf("| %d documents of %d bytes, the list narrowed to the %d that hold the term | %.1f ms, %ld bytes read |\n",
           documents, size, listed, list_ms, bytes);
    if (system((std::string("rm -rf ") + folder).c_str()) != 0)
        return 1;
    return 0;
}
