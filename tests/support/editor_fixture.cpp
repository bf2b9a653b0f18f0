#include "support/editor_fixture.h"
#include "document/document_files.h"

#include <SDL.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <climits>
#include <ftw.h>

temp_folder::temp_folder()
{
    char here[PATH_MAX];
    previous_ = getcwd(here, sizeof here) ? here : "/";
    // QUILLET_TEST_DIR puts the folders elsewhere: scripts/fat-test points
    // it at a FAT32 card image, to run the same tests on the console's kind
    // of storage.
    const char *under = getenv("QUILLET_TEST_DIR");
    std::string pattern = std::string(under && *under ? under : "/tmp") + "/quillet-test-XXXXXX";
    const char *made = mkdtemp(pattern.data());
    if (!made) {
        fprintf(stderr, "cannot make a test folder in %s: %s\n", pattern.c_str(), strerror(errno));
        abort();
    }
    path_ = made;
    if (chdir(path_.c_str()) != 0)
        abort();
}

// A symbolic link is removed as it is: chmod would follow it and change
// whatever it leads to, outside the test's folder.
static int remove_entry(const char *path, const struct stat *, int type, struct FTW *)
{
    if (type != FTW_SL && type != FTW_SLN)
        chmod(path, 0700);
    return remove(path);
}

temp_folder::~temp_folder()
{
    if (chdir(previous_.c_str()) != 0) {
        // The test's folder is removed all the same.
    }
    chmod(path_.c_str(), 0700);
    nftw(path_.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);
}

state_home::state_home()
{
    char pattern[] = "/tmp/quillet-state-XXXXXX";
    const char *made = mkdtemp(pattern);
    if (!made || chmod(made, 0777) != 0)
        abort();
    path_ = made;
    setenv("XDG_STATE_HOME", made, 1);
}

state_home::~state_home()
{
    nftw(path_.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);
    unsetenv("XDG_STATE_HOME");
}

void note_document_file()
{
    struct stat st;
    memset(&editor_state.file_seen, 0, sizeof editor_state.file_seen);
    if (stat(editor_state.doc_name, &st) != 0 || !S_ISREG(st.st_mode))
        return;
    std::string bytes = read_file(editor_state.doc_name);
    note_file_identity(editor_state.file_seen, st, bytes.data(), static_cast<int32_t>(bytes.size()));
}

// Cut to length through its name before it is opened: fusefat, on which the
// FAT trials run, leaves the old tail of a file that a rename put in place
// when it is cut through its descriptor (O_TRUNC, ftruncate), and then hangs
// on the next rename over it. The stream's own calls are the C++ library's,
// so they pass no fault point of the safety tests, which wrap open and write.
void write_file(const std::string &name, std::string_view content)
{
    if (truncate(name.c_str(), 0) != 0) {
        // No file yet, or one the stream below fails on too.
    }
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

std::string latin9(std::string_view utf8)
{
    std::string text(utf8.size(), '\0');
    uint32_t outside = 0;
    const int32_t length = utf8_to_latin9(utf8.data(), static_cast<int32_t>(utf8.size()), &text[0], outside);
    EXPECT_GE(length, 0) << "not Latin-9 in UTF-8: " << utf8;
    text.resize(length < 0 ? 0 : static_cast<size_t>(length));
    return text;
}

std::string read_file(const std::string &name)
{
    std::ifstream in(name, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

std::string claim_of(const std::string &document)
{
    return "." + document + ".editor";
}

std::string claim_by(long pid, bool started_later)
{
    std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
    size_t at = stat.rfind(')');
    for (int field = 3; field <= 22 && at != std::string::npos; field++)
        at = stat.find(' ', at + 1);
    const std::string started = at == std::string::npos ? "0" : stat.substr(at + 1, stat.find(' ', at + 1) - at - 1);
    return "quillet-editor " + std::to_string(pid) + " " + started + (started_later ? "7" : "") + "\n";
}

bool is_claim(const std::string &name)
{
    const std::string kind = ".editor";
    return name.size() > kind.size() && name.compare(name.size() - kind.size(), kind.size(), kind) == 0;
}

std::string copy_text(const std::string &name)
{
    const std::string copy = read_file(name);
    const size_t text = copy.find("\n\n");
    return copy.rfind("quillet-recovery ", 0) == 0 && text != std::string::npos ? copy.substr(text + 2) : copy;
}

bool file_exists(const std::string &name)
{
    struct stat st;
    return lstat(name.c_str(), &st) == 0;
}

uint32_t pixel(int x, int y)
{
    SDL_Surface *s = sdl_screen;
    return static_cast<const Uint16 *>(s->pixels)[y * (s->pitch / 2) + x];
}

uint32_t as_screen(uint32_t colour)
{
    return SDL_MapRGB(sdl_screen->format, static_cast<Uint8>(colour >> 24),
                      static_cast<Uint8>(colour >> 16), static_cast<Uint8>(colour >> 8));
}

bool box_has(int x1, int y1, int x2, int y2, uint32_t colour)
{
    for (int y = y1; y <= y2; y++)
        for (int x = x1; x <= x2; x++)
            if (pixel(x, y) == as_screen(colour))
                return true;
    return false;
}

int pixels_of(int x1, int y1, int x2, int y2, uint32_t colour)
{
    int n = 0;
    for (int y = y1; y <= y2; y++)
        for (int x = x1; x <= x2; x++)
            n += pixel(x, y) == as_screen(colour);
    return n;
}

std::vector<uint32_t> box_pixels(int x1, int y1, int x2, int y2)
{
    std::vector<uint32_t> pixels;
    for (int y = y1; y <= y2; y++)
        for (int x = x1; x <= x2; x++)
            pixels.push_back(pixel(x, y));
    return pixels;
}

bool box_is(int x1, int y1, int x2, int y2, uint32_t colour)
{
    for (int y = y1; y <= y2; y++)
        for (int x = x1; x <= x2; x++)
            if (pixel(x, y) != as_screen(colour))
                return false;
    return true;
}

void editor_test::SetUp()
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    reset_editor_state();
    reset_platform_double();
}

// Through the platform, which forgets the screen with it: a screen left
// behind would be the next test's, freed.
void editor_test::TearDown()
{
    platform_close_display();
}

std::string editor_test::start()
{
    ::testing::internal::CaptureStdout();
    startup();
    return ::testing::internal::GetCapturedStdout();
}

void frame(uint32_t word, std::initializer_list<uint32_t> then)
{
    platform_double.words.push_back(word);
    platform_double.words.insert(platform_double.words.end(), then);
    uint32_t buttons = 0;
    run_frame(buttons);
}

int exit_status_of_frame(uint32_t word)
{
    try {
        frame(word);
    } catch (const platform_exit_request &request) {
        return request.status;
    }
    return -1;
}
