// One writer per document. Two editors on one document would share its
// recovery copy: each would replace or remove the other's unsaved edits. So
// the editor that opens a document claims it, with a small file where its
// recovery copy lives (".name.editor" beside it, or in the fallback folder)
// that holds the editor's process id and the time that process started. An
// editor that finds the claim of another live editor opens the document
// read-only: it says "In another editor" (as much of "Open in another
// editor" as the notice line holds), and never edits, saves, or
// writes, takes or removes a recovery copy, all of which are the other's. A
// claim whose editor is gone (killed, a power cut) is stale: the next editor
// to open the document takes it over, and with it the recovery copy left.
//
// The claim is made by an exclusive create, which every file system the
// editor meets keeps (FAT through fusefat has no dependable flock), and
// needs none of the calls the console's kernel lacks. It is never flushed: a
// power cut that could lose it ends its editor too. A process id alone could
// belong to another program after a restart of the machine; with its start
// time it is that very process.
#include "app/editor.h"
#include "document/document_files.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

static const char *const CLAIM_SUFFIX = ".editor";
static const int CLAIM_SIZE = 64;
// A claim is written right after it is made; one still empty after this
// long was cut off by a power loss, or by a kill in between.
static const useconds_t CLAIM_WRITE_WAIT_US = 50000;

enum claim_holder { CLAIM_NONE, CLAIM_OURS, CLAIM_GONE, CLAIM_LIVE };
enum claim_result { CLAIMED, HELD, NO_ROOM };

// When the process started, in the kernel's ticks since boot (field 22 of
// its /proc stat line, after the name in parentheses, which may hold
// anything); 0 when that cannot be read.
unsigned long long start_time_of(long pid)
{
    char path[64];
    snprintf(path, sizeof path, "/proc/%ld/stat", pid);
    file_descriptor file(open_file(path, O_RDONLY));
    char text[1024];
    int32_t got = 0;
    if (file.fd < 0 || !read_whole(file.fd, text, sizeof text - 1, got))
        return 0;
    text[got] = '\0';
    const char *p = strrchr(text, ')');
    for (int field = 3; p && field <= 22; field++)
        p = strchr(p + 1, ' ');
    return p ? strtoull(p + 1, NULL, 10) : 0;
}

void claim_text(char *text, size_t size)
{
    const long pid = static_cast<long>(getpid());
    snprintf(text, size, "quillet-editor %ld %llu\n", pid, start_time_of(pid));
}

// Who holds the claim at `path`; its bytes go to `text`, so that a takeover
// can tell it moved that very claim. Only a regular file is an editor's
// claim; anything else there is left alone, and holds the document.
claim_holder holder_of(const char *path, char *text)
{
    for (int look = 0; look < 2; look++) {
        struct stat st;
        if (lstat(path, &st) != 0)
            return CLAIM_NONE;   // none, or none that could be made there either
        if (!S_ISREG(st.st_mode))
            return CLAIM_LIVE;
        file_descriptor file(open_file(path, O_RDONLY | O_NONBLOCK | O_NOFOLLOW));
        int32_t got = 0;
        if (file.fd < 0 && errno == ENOENT)
            return CLAIM_NONE;
        if (file.fd < 0 || !read_whole(file.fd, text, CLAIM_SIZE - 1, got))
            return CLAIM_LIVE;
        text[got] = '\0';
        long pid = 0;
        unsigned long long started = 0;
        if (sscanf(text, "quillet-editor %ld %llu", &pid, &started) == 2 && pid > 0) {
            if (pid == static_cast<long>(getpid()))
                return CLAIM_OURS;
            // The start time first: a process that ends between a look at
            // it and a read of its start would otherwise count as alive.
            const unsigned long long now = start_time_of(pid);
            if (now != 0)
                return started != 0 && now != started ? CLAIM_GONE : CLAIM_LIVE;
            // None to read: the process is gone, or there is no /proc.
            return kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH ? CLAIM_GONE : CLAIM_LIVE;
        }
        if (look == 0)
            usleep(CLAIM_WRITE_WAIT_US);
    }
    return CLAIM_GONE;
}

// A stale claim is moved aside before it goes: of two editors taking it
// over at once only one moves it, and one that moved a fresh claim instead
// (made meanwhile by a third) puts that back.
bool take_over(const char *path, const char *seen)
{
    char aside[PATH_MAX + 32];
    if (snprintf(aside, sizeof aside, "%s.%ld.gone", path, static_cast<long>(getpid())) >=
        static_cast<int>(sizeof aside))
        return false;
    if (rename(path, aside) != 0)
        return errno == ENOENT;
    char moved[CLAIM_SIZE];
    if (holder_of(aside, moved) != CLAIM_GONE || strcmp(moved, seen) != 0) {
        rename(aside, path);
        return false;
    }
    unlink(aside);
    return true;
}

claim_result make_claim(const char *path)
{
    for (int attempt = 0; attempt < 3; attempt++) {
        file_descriptor file(open_file(path, O_WRONLY | O_CREAT | O_EXCL, 0644));
        if (file.fd >= 0) {
            char text[CLAIM_SIZE];
            claim_text(text, sizeof text);
            const ssize_t length = static_cast<ssize_t>(strlen(text));
            if (write(file.fd, text, static_cast<size_t>(length)) == length && file.close_now() == 0)
                return CLAIMED;
            unlink(path);
            return NO_ROOM;
        }
        if (errno != EEXIST)
            return NO_ROOM;
        char seen[CLAIM_SIZE];
        const claim_holder holder = holder_of(path, seen);
        if (holder == CLAIM_OURS)
            return CLAIMED;
        if (holder == CLAIM_LIVE)
            return HELD;
        if (holder == CLAIM_GONE)
            take_over(path, seen);
    }
    return HELD;
}

void held_elsewhere()
{
    editor_state.other_writer = 1;
    progress("%s is open in another editor: read-only\n", editor_state.doc_name);
    show_notice("In another editor", COLOUR_RED);
}

} // namespace

// The claim goes where the recovery copy would: beside the document, else
// in the fallback folder. An editor finds another's claim in either place.
// Where neither takes one, the editor writes as one alone (no copy of its
// can be kept there either).
void claim_document()
{
    char paths[PLACES][CLAIM_PATH_SIZE];
    bool known[PLACES];
    for (int place = 0; place < PLACES; place++) {
        known[place] = place_path(place, CLAIM_SUFFIX, paths[place], sizeof paths[place], false);
        if (known[place] && strcmp(paths[place], editor_state.claim_path) == 0)
            return;   // this document again: the claim is held already
    }
    release_document();
    for (int place = 0; place < PLACES; place++) {
        char seen[CLAIM_SIZE];
        if (known[place] && holder_of(paths[place], seen) == CLAIM_LIVE) {
            held_elsewhere();
            return;
        }
    }
    for (int place = 0; place < PLACES; place++) {
        if (place == FALLBACK)
            known[place] = place_path(place, CLAIM_SUFFIX, paths[place], sizeof paths[place], true);
        if (!known[place])
            continue;
        const claim_result result = make_claim(paths[place]);
        if (result == CLAIMED) {
            // Zeros behind the name: the record holds nothing of the stack.
            memset(editor_state.claim_path, 0, sizeof editor_state.claim_path);
            memcpy(editor_state.claim_path, paths[place], strlen(paths[place]) + 1);
            return;
        }
        if (result == HELD) {
            held_elsewhere();
            return;
        }
    }
}

void release_document()
{
    editor_state.other_writer = 0;
    if (!editor_state.claim_path[0])
        return;
    char seen[CLAIM_SIZE];
    if (holder_of(editor_state.claim_path, seen) == CLAIM_OURS)
        unlink(editor_state.claim_path);
    memset(editor_state.claim_path, 0, sizeof editor_state.claim_path);
}
