/*
 * Gives a fuzz target a scratch folder as its current directory, small file helpers and a way to
 * stop. The target calls enter_fuzz_folder once at start-up; the helpers take names relative to
 * the folder it moves into. Failed checks and failed writes end in fuzz_fault, which prints one
 * line to stderr and aborts.
 */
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
    // Leaves the folder before deleting it. FTW_DEPTH hands over a folder's contents before the
    // folder itself, since remove() fails on one that isn't empty; FTW_PHYS keeps the walk from
    // following symbolic links out of it.
    if (!folder_path.empty() && chdir("/") == 0)
        nftw(folder_path.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);
}

void enter_fuzz_folder(const char *target)
{
    // scripts/fuzz names a folder of its own, which it removes even when a
    // finding aborts the target before it can clean up.
    struct stat st;
    const char *base = getenv("QUILLET_FUZZ_TMPDIR");
    // A variable set to an empty string counts as unset.
    if (!base || !*base)
        base = stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode) ? "/dev/shm" : "/tmp";
    std::string pattern = std::string(base) + "/quillet-fuzz-" + target + "-XXXXXX";
    // mkdtemp overwrites the X's in place, so it needs a writable, terminated copy.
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

/* ---------- files ---------- */

void write_bytes(const char *name, const uint8_t *data, size_t size)
{
    FILE *f = fopen(name, "wb");
    // fclose is checked too, because buffered bytes may only reach the file there. Empty input
    // passes: 0 bytes written equals size 0.
    if (!f || fwrite(data, 1, size, f) != size || fclose(f) != 0)
        fuzz_fault("cannot write %s", name);
}

// A file that cannot be opened gives an empty string, just as an empty file does.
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
    // readdir promises no order; sorting lets callers compare the result with a fixed string.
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
