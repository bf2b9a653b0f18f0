#include "fuzz_support.h"

#include "app/editor.h"
#include "document/grid_check.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

/* ---------- the working folder ---------- */

static std::string folder_path;

static int remove_entry(const char *path, const struct stat *, int, struct FTW *)
{
    return remove(path);
}

static void remove_fuzz_folder()
{
    if (!folder_path.empty() && chdir("/") == 0)
        nftw(folder_path.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);
}

void enter_fuzz_folder(const char *target)
{
    // scripts/fuzz names a folder of its own, which it removes even when a
    // finding aborts the target before it can clean up.
    struct stat st;
    const char *base = getenv("QUILLET_FUZZ_TMPDIR");
    if (!base || !*base)
        base = stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode) ? "/dev/shm" : "/tmp";
    std::string pattern = std::string(base) + "/quillet-fuzz-" + target + "-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!mkdtemp(name.data()) || chdir(name.data()) != 0) {
        perror("quillet fuzz folder");
        abort();
    }
    folder_path = name.data();
    atexit(remove_fuzz_folder);
    // The loader's progress lines would drown libFuzzer's own.
    if (!freopen("/dev/null", "w", stdout))
        abort();
}

const std::string &fuzz_folder()
{
    return folder_path;
}

/* ---------- faults ---------- */

void fuzz_fault(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    fputs("quillet fuzz fault: ", stderr);
    vfprintf(stderr, format, args);
    fputc('\n', stderr);
    va_end(args);
    abort();
}

void require_grid_layout(const char *step)
{
    if (const char *fault = check_grid_layout())
        fuzz_fault("after %s: %s", step, fault);
}

/* ---------- content and offsets ---------- */

// Bytes of row `start` that belong to the content: up to its '\n', or to the
// text's end.
static int32_t row_content(int32_t start, int32_t length)
{
    int32_t n = std::min(ROW_WIDTH, length - start);
    if (n <= 0)
        return 0;
    const char *row = editor_state.text_grid + start;
    const void *newline = memchr(row, '\n', static_cast<size_t>(n));
    return newline ? static_cast<int32_t>(static_cast<const char *>(newline) - row) + 1 : n;
}

std::string grid_content()
{
    std::string out;
    int32_t length = text_length();
    for (int32_t start = 0; start <= length; start += ROW_WIDTH)
        out.append(editor_state.text_grid + start, static_cast<size_t>(row_content(start, length)));
    return out;
}

int32_t content_index(int32_t offset)
{
    int32_t length = text_length();
    int32_t index = 0;
    for (int32_t start = 0; start + ROW_WIDTH <= offset; start += ROW_WIDTH)
        index += row_content(start, length);
    return index + offset % ROW_WIDTH;
}

int32_t grid_offset(int32_t index)
{
    int32_t length = text_length();
    for (int32_t start = 0;; start += ROW_WIDTH) {
        int32_t n = row_content(start, length);
        if (index < n || start + n >= length)
            return start + std::min(index, n);
        index -= n;
    }
}

void lay_out_lines(std::string_view content, bool end_last)
{
    memset(editor_state.text_grid, 0, GRID_SIZE);
    int32_t at = 0;
    size_t from = 0;
    while (from < content.size()) {
        size_t to = content.find('\n', from);
        bool last = to == std::string_view::npos;
        if (last)
            to = content.size();
        memcpy(editor_state.text_grid + at, content.data() + from, to - from);
        at += static_cast<int32_t>(to - from);
        if (!last || end_last) {
            editor_state.text_grid[at++] = '\n';
            while (at % ROW_WIDTH != 0)
                editor_state.text_grid[at++] = ' ';
        }
        from = to + 1;
    }
    editor_state.cursor = 0;
    editor_state.view_top = 0;
}

/* ---------- files ---------- */

void write_bytes(const char *name, const uint8_t *data, size_t size)
{
    FILE *f = fopen(name, "wb");
    if (!f || fwrite(data, 1, size, f) != size || fclose(f) != 0)
        fuzz_fault("cannot write %s", name);
}

std::string read_bytes(const char *name)
{
    std::string out;
    if (FILE *f = fopen(name, "rb")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, f)) > 0)
            out.append(buffer, n);
        fclose(f);
    }
    return out;
}

std::string folder_names(const char *folder)
{
    std::vector<std::string> names;
    if (DIR *dir = opendir(folder)) {
        while (dirent *entry = readdir(dir))
            if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0)
                names.push_back(entry->d_name);
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    std::string out;
    for (const std::string &name : names)
        out += (out.empty() ? "" : " ") + name;
    return out;
}

void empty_folder()
{
    if (DIR *dir = opendir(".")) {
        while (dirent *entry = readdir(dir))
            if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0)
                unlink(entry->d_name);
        closedir(dir);
    }
}
