// card_session: a scripted session replayed on the console's own build of the
// editor, as its compiler, C library and SDL make it.
//
//   card_session TRACE OUT DEVICE        run in the session's working folder
//
// `quillet_session --replay` writes a desktop run down: every button word the
// editor read, with the frame waits made before it and the sleeps since the
// last (the mode button's release wait), and the steps carried out at the
// frames' ends. This runner is the editor's library with a
// platform of its own. The words go into DEVICE, a FIFO standing for the
// console's button device, just before the editor's own reads of the device
// take them; time passes as the desktop run's did, frame by frame, so every
// stroke is timed alike; and it dumps into OUT what the desktop run dumped
// (each screenshot's pixels, each checked file, the working folder at the
// end), for the two to be compared byte for byte.
//
// C++98, like the editor: the console's compiler builds it.
#include "app/editor.h"
#include "platform/platform.h"
#include "platform/sdl_screen.h"

#include <SDL.h>
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <utime.h>
#include <vector>

/* ---------- the trace ---------- */

// One line of the trace (see tools/session_script.cpp, where it is written).
struct trace_item {
    char kind;           // w, f, a, q, s, c, e
    int waits;           // frame waits before it
    int sleeps;          // w: sleeps since the last frame wait
    uint32_t word;       // w
    long number;         // f: length of text; a: seconds
    std::string name;    // f, a, c
    std::string text;    // f
};

static std::vector<trace_item> trace;
static size_t next_item;
static const char *out_folder;
static const char *device_path;

static int frame_waits;
static int sleeps;              // since the last frame wait
static bool in_frame_wait;
static uint32_t clock_ms;
static std::vector<platform_event> events;
static int feed_fd = -1;
static int observations;

__attribute__((noreturn)) static void give_up(const char *what)
{
    fprintf(stderr, "card_session: %s\n", what);
    exit(3);
}

static void load_trace(const char *path)
{
    FILE *in = fopen(path, "rb");
    if (!in)
        give_up("cannot read the trace");
    char line[4096];
    while (fgets(line, sizeof line, in)) {
        trace_item item;
        item.sleeps = 0;
        item.word = 0;
        item.number = 0;
        int used = 0;
        if (sscanf(line, "%c %d%n", &item.kind, &item.waits, &used) < 2)
            give_up("a trace line of no known kind");
        const char *rest = line + used;
        int more = 0;
        unsigned word = 0;
        switch (item.kind) {
        case 'w':
            if (sscanf(rest, "%d %x", &item.sleeps, &word) != 2)
                give_up("a bad word line");
            item.word = word;
            break;
        case 'f':
        case 'a':
            if (sscanf(rest, " %ld %n", &item.number, &more) < 1)
                give_up("a bad file line");
            rest += more;
            break;
        case 'c':
            while (*rest == ' ')
                rest++;
            break;
        default:
            break;
        }
        if (item.kind == 'f' || item.kind == 'a' || item.kind == 'c') {
            item.name = rest;
            while (!item.name.empty() && item.name[item.name.size() - 1] == '\n')
                item.name.erase(item.name.size() - 1);
        }
        if (item.kind == 'f') {
            item.text.resize(static_cast<size_t>(item.number));
            if (item.number > 0 && fread(&item.text[0], 1, item.text.size(), in) != item.text.size())
                give_up("a file's text is cut short");
            fgetc(in);   // its closing newline
        }
        trace.push_back(item);
    }
    fclose(in);
}

/* ---------- what the run shows ---------- */

static std::string out_path(const std::string &name)
{
    return std::string(out_folder) + "/" + name;
}

static void write_bytes(const std::string &path, const void *bytes, size_t size)
{
    FILE *out = fopen(path.c_str(), "wb");
    if (!out || (size > 0 && fwrite(bytes, 1, size, out) != size) || fclose(out) != 0)
        give_up("cannot write what the run showed");
}

static std::string observation_path(const char *kind)
{
    char name[32];
    snprintf(name, sizeof name, "%03d.%s", ++observations, kind);
    return out_path(name);
}

static bool read_whole_file(const char *name, std::string &bytes)
{
    FILE *in = fopen(name, "rb");
    if (!in)
        return false;
    char block[4096];
    size_t n;
    bytes.clear();
    while ((n = fread(block, 1, sizeof block, in)) > 0)
        bytes.append(block, n);
    fclose(in);
    return true;
}

// The screen's pixels, row after row without the surface's padding.
static void dump_screen()
{
    const SDL_Surface *screen = sdl_screen;
    if (!screen)
        give_up("a screenshot before any frame was drawn");
    std::string pixels;
    for (int y = 0; y < screen->h; y++)
        pixels.append(static_cast<const char *>(screen->pixels) + y * screen->pitch,
                      static_cast<size_t>(screen->w) * screen->format->BytesPerPixel);
    write_bytes(observation_path("screen"), pixels.data(), pixels.size());
}

static void dump_file(const char *name)
{
    std::string bytes;
    if (!read_whole_file(name, bytes))
        write_bytes(observation_path("absent"), "", 0);
    else
        write_bytes(observation_path("file"), bytes.data(), bytes.size());
}

// The working folder's regular files, and the end of the run. Words the
// desktop run read and this one did not, or steps never reached, mean the
// two runs went apart.
__attribute__((noreturn)) static void finish(int status)
{
    mkdir(out_path("end").c_str(), 0755);
    DIR *folder = opendir(".");
    struct dirent *entry;
    while (folder && (entry = readdir(folder)) != NULL) {
        struct stat st;
        std::string bytes;
        if (stat(entry->d_name, &st) == 0 && S_ISREG(st.st_mode) && read_whole_file(entry->d_name, bytes))
            write_bytes(out_path(std::string("end/") + entry->d_name), bytes.data(), bytes.size());
    }
    if (folder)
        closedir(folder);
    int unread = 0;
    if (feed_fd >= 0 && ioctl(feed_fd, FIONREAD, &unread) == 0 && unread > 0)
        give_up("the editor read fewer words than on the desktop");
    if (next_item < trace.size() && trace[next_item].kind != 'e')
        give_up("the editor ended before the desktop run did");
    exit(status);
}

/* ---------- the steps, at their frames ---------- */

static void feed_word(uint32_t word)
{
    if (write(feed_fd, &word, sizeof word) != static_cast<ssize_t>(sizeof word))
        give_up("cannot write a word into the button device");
}

static void carry_out(const trace_item &item)
{
    switch (item.kind) {
    case 'w':
        feed_word(item.word);
        break;
    case 'f':
        write_bytes(item.name, item.text.data(), item.text.size());
        break;
    case 'a': {
        struct utimbuf times;
        times.actime = times.modtime = time(NULL) - item.number;
        if (utime(item.name.c_str(), &times) != 0)
            give_up("age: no such file");
        break;
    }
    case 'q':
        events.push_back(EVENT_QUIT);
        break;
    case 's':
        dump_screen();
        break;
    case 'c':
        dump_file(item.name.c_str());
        break;
    case 'e':
        finish(0);
    default:
        give_up("a trace line of no known kind");
    }
}

// Everything due now: the steps at the end of this frame wait, and the words
// the reads until the next wait or sleep take. The device must be empty by
// then, or the editor read fewer words than on the desktop.
static void carry_out_due()
{
    int unread = 0;
    if (feed_fd >= 0 && ioctl(feed_fd, FIONREAD, &unread) == 0 && unread > 0)
        give_up("the editor read fewer words than on the desktop");
    while (next_item < trace.size()) {
        const trace_item &item = trace[next_item];
        if (item.waits != frame_waits || (item.kind == 'w' && (item.sleeps != sleeps || feed_fd < 0)))
            break;
        next_item++;
        carry_out(item);
    }
}

/* ---------- the platform ---------- */

bool platform_keyboard_word(uint32_t &)
{
    return false;   // the console has the button device, no keyboard
}

platform_event platform_poll_event()
{
    if (events.empty())
        return EVENT_NONE;
    platform_event event = events[0];
    events.erase(events.begin());
    return event;
}

// As the desktop run's platform: no real time passes, the clock jumps to
// where each sleep or watch ends. The words and steps due after a frame wait
// are put in place once it is over, never at a sleep inside it, whose reads
// of the stick would take them.
void platform_frame_wait(int milliseconds, void (*sample)())
{
    frame_waits++;
    in_frame_wait = true;
    wait_out_frame(milliseconds, sample);
    in_frame_wait = false;
    sleeps = 0;
    carry_out_due();
}

void platform_sleep(int milliseconds)
{
    clock_ms += static_cast<uint32_t>(milliseconds);
    if (in_frame_wait)
        return;
    sleeps++;
    carry_out_due();
}

void platform_watch_clock(uint32_t until_ms)
{
    if (static_cast<int32_t>(until_ms - clock_ms) > 0)
        clock_ms = until_ms;
}

bool platform_quit_requested()
{
    for (size_t i = 0; i < events.size(); i++)
        if (events[i] == EVENT_QUIT)
            return true;
    return false;
}

uint32_t platform_clock_ms()
{
    return clock_ms;
}

int platform_stick_samples(uint32_t *, int)
{
    return 0;
}

bool platform_stick_is_keys()
{
    return false;
}

void platform_exit(int status)
{
    finish(status);
}

// The desktop run has no launcher; here the console's menu would replace
// the process: either way the run ends.
void platform_start_launcher(const char *, const char *, const char *, bool)
{
    finish(0);
}

void platform_run_sync(const char *, const char *)
{
}

int platform_open_button_device()
{
    int fd = open(device_path, O_RDWR | O_NONBLOCK);
    if (fd < 0)
        give_up("cannot open the button device");
    feed_fd = open(device_path, O_WRONLY | O_NONBLOCK);
    if (feed_fd < 0)
        give_up("cannot feed the button device");
    carry_out_due();
    return fd;
}

// SDL's dummy video driver, painted by the console's own painter
// (sdl_screen.cpp), as the desktop run's double does.
bool platform_start_display(bool)
{
    return SDL_Init(SDL_INIT_VIDEO) == 0;
}

void platform_set_window_scale(int)
{
}

bool platform_open_screen(int width, int height, bool)
{
    sdl_screen = SDL_SetVideoMode(width, height, 16, SDL_SWSURFACE);
    if (sdl_screen)
        SDL_ShowCursor(0);
    return sdl_screen != NULL;
}

const char *platform_display_error()
{
    return SDL_GetError();
}

void platform_close_display()
{
    SDL_Quit();
    sdl_screen = NULL;
}

void platform_show(const screen_rect *rects, int count)
{
    SDL_Rect shown[MAX_DIRTY_RECTS];
    if (count > MAX_DIRTY_RECTS)
        count = MAX_DIRTY_RECTS;
    SDL_UpdateRects(sdl_screen, as_sdl_rects(rects, count, shown), shown);
}

void platform_set_title(const char *)
{
}

/* ---------- the run ---------- */

int main(int argc, char **argv)
{
    if (argc != 4) {
        fprintf(stderr, "usage: card_session TRACE OUT DEVICE   (in the session's working folder)\n");
        return 3;
    }
    out_folder = argv[2];
    device_path = argv[3];
    load_trace(argv[1]);
    mkdir(out_folder, 0755);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // The steps before start-up prepare the folder.
    while (next_item < trace.size() && trace[next_item].waits == 0 && trace[next_item].kind != 'w')
        carry_out(trace[next_item++]);
    frame_loop();
}
