// The recovery file: unsaved edits kept beside their document, so that a
// power cut (two AA cells running flat mid-sentence) loses at most the last
// couple of seconds of typing.
//
// ".name.recovery" sits in the document's folder (a name too long for that
// has its stem cut, name_stem); no document can have that name, since none
// begins with '.' (is_document_name). Where that folder takes
// no new file, the copy goes to a fallback folder instead: on a desktop the
// user's state folder ($XDG_STATE_HOME, or ~/.local/state) under quillet/; on
// the console, quillet-recovery/ beside the folder the editor's program is
// in (a folder inside that one could not be made when it takes no new
// file). There it is named by the document's whole path, so that two
// folders' documents never meet. It is written atomically and flushed, like
// a save, once the oldest edit not in it is RECOVERY_DELAY_FRAMES old, so
// storage sees at most one write per delay while the user types; when no
// place takes it, the screen says "Not backed up" until one does. A save
// removes it; so does the quit pair, which leaves without saving on purpose,
// unless the document's file may be torn. Opening a document whose recovery
// file is there shows the recovered text, unsaved, and leaves the file
// itself alone until the user saves. A recovery file that is not plainly
// the editor's own (a symbolic link, another user's, too big, unreadable)
// is never read and never removed.
#include "app/editor.h"
#include "document/document_files.h"

#include <cerrno>
#include <csignal>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace {

const char RECOVERY_SUFFIX[] = ".recovery";

// A folder made is only there after a power cut once the folder it is in
// has been flushed too: the copy written into it would go with it. One that
// is there already is flushed into its folder all the same: it may be the
// one an earlier write made, whose flush failed.
bool make_folder(const char *path)
{
    if (mkdir(path, 0700) != 0 && errno != EEXIST)
        return false;
    char parent[PATH_MAX];
    const char *name = NULL;
    split_path(path, parent, sizeof parent, &name);
    file_descriptor folder(open_file(parent, O_RDONLY | O_DIRECTORY));
    return folder.fd >= 0 && (fsync(folder.fd) == 0 || errno == EINVAL);
}

// Where the fallback folder is; false when there is none. `make` makes it
// (and the state folder above it) when it is missing.
bool fallback_place(char *folder, size_t size, bool make)
{
    char base[PATH_MAX];
    // The console, where the button device is open: the folder above the
    // program's own.
    if (on_console()) {
        ssize_t n = readlink("/proc/self/exe", base, sizeof base - 1);
        if (n <= 0)
            return false;
        base[n] = '\0';
        for (int up = 0; up < 2; up++) {
            char *slash = strrchr(base, '/');
            if (!slash)
                return false;
            *slash = '\0';
        }
        if (snprintf(folder, size, "%s/quillet-recovery", base) >= static_cast<int>(size))
            return false;
        return !make || make_folder(folder);
    }
    const char *state = getenv(STATE_HOME_VARIABLE);
    if (state && state[0] == '/') {
        snprintf(base, sizeof base, "%s", state);
    } else {
        const char *home = getenv("HOME");
        if (!home || home[0] != '/')
            return false;
        snprintf(base, sizeof base, "%s/.local/state", home);
        if (make) {
            char local[PATH_MAX];
            snprintf(local, sizeof local, "%s/.local", home);
            if (!make_folder(local))
                return false;
        }
    }
    if (snprintf(folder, size, "%s/quillet", base) >= static_cast<int>(size))
        return false;
    // Each folder on the way counts only once it is in its own folder on
    // storage: a copy beneath one that is not would go with it.
    if (make)
        return make_folder(base) && make_folder(folder);
    return true;
}

// Why the fallback folder, which holds copies of documents from anywhere,
// is not to be used, or null: it must be plainly the user's own, a real
// folder (a link would lead the text wherever it points) that no one else
// may write into (to put a copy of theirs, or a link, in a copy's place).
// FAT keeps no owners or permission bits: everything on it is one user's.
// A folder not there (yet) has nothing to check.
const char *unsafe_folder(const char *path)
{
    struct stat st;
    if (lstat(path, &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? NULL : "Backup dir unread";
    if (S_ISLNK(st.st_mode))
        return "Backup dir a link";
    if (!S_ISDIR(st.st_mode))
        return "Backup dir no dir";
    struct statfs fs;
    if (statfs(path, &fs) == 0 && fs.f_type == MSDOS_SUPER_MAGIC)
        return NULL;
    if (st.st_uid != geteuid())
        return "Backup dir not own";
    if (st.st_mode & (S_IWGRP | S_IWOTH))
        return "Backup dir shared";
    return NULL;
}

// The folder recovery copies fall back to, made when `make` says so; false
// when there is none, or none to trust.
bool fallback_folder(char *folder, size_t size, bool make)
{
    editor_state.recovery.fallback_refusal = NULL;
    if (!fallback_place(folder, size, make))
        return false;
    editor_state.recovery.fallback_refusal = unsafe_folder(folder);
    return editor_state.recovery.fallback_refusal == NULL;
}

} // namespace

// In the fallback folder the file is named by the document's absolute path,
// escaped into one name ('/' as %2F), or its hash where that would be too
// long a name.
bool place_path(int place, const char *suffix, char *path, size_t size, bool make)
{
    if (place == BESIDE) {
        char stem[NAME_SIZE];
        name_stem(editor_state.doc_name, strlen(suffix), stem);
        return snprintf(path, size, ".%s%s", stem, suffix) < static_cast<int>(size);
    }
    char folder[PATH_MAX], here[PATH_MAX], whole[PATH_MAX + NAME_SIZE];
    if (!fallback_folder(folder, sizeof folder, make) || !getcwd(here, sizeof here))
        return false;
    snprintf(whole, sizeof whole, "%s/%s", here, editor_state.doc_name);
    char name[256];
    size_t out = 0;
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(whole); *p && out < 200; p++) {
        bool plain = (*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z') || (*p >= '0' && *p <= '9') ||
                     *p == '.' || *p == '-' || *p == '_';
        out += static_cast<size_t>(plain ? snprintf(name + out, sizeof name - out, "%c", *p)
                                         : snprintf(name + out, sizeof name - out, "%%%02X", *p));
    }
    if (out >= 200)
        snprintf(name, sizeof name, "%016llx",
                 static_cast<unsigned long long>(content_hash(whole, static_cast<int32_t>(strlen(whole)))));
    return snprintf(path, size, "%s/%s%s", folder, name, suffix) < static_cast<int>(size);
}

namespace {

// The recovery file's path in a place.
bool recovery_path(int place, char *path, size_t size, bool make = false)
{
    return place_path(place, RECOVERY_SUFFIX, path, size, make);
}

// A look-up that failed (EIO, ENOSPC, ENOTDIR, a name too long) found no
// file: the place is not refused for it, only a file that is there and not
// trusted is.
bool nothing_at(const char *path)
{
    struct stat st;
    return lstat(path, &st) != 0;
}

bool refused_at(int place)
{
    return (editor_state.recovery.refused & (1 << place)) != 0;
}

} // namespace

/* ---------- the copy's head ---------- */

// A copy begins with a head that says what its text extends, so that the
// next opening offers it only over that text:
//
//   quillet-recovery 1 live      "void" once a save made it stale
//   base 1 <size> <hash> <device> <inode> <mtime> <ctime>
//                                the document's file it was made from
//                                (base 0: there was none)
//   torn 0                       1: the file may be torn (an in-place
//                                rewrite of it began)
//   encoding utf-8               or 8-bit: how the text writes its
//                                characters, as the document's file does
//   text <size> <hash>           the text that follows, told whole
//   (an empty line, then the text)
//
// A line whose key this editor does not know is skipped. A copy without a
// head is an older editor's, its bytes all text. A copy that does not say
// its encoding is told by its bytes, like a file; one whose UTF-8 holds a
// character the grid has none for (no copy this editor writes) is taken as
// 8-bit bytes, which come back as they were.
namespace {

const char COPY_MAGIC[] = "quillet-recovery 1 ";
const int32_t COPY_MAGIC_LENGTH = sizeof COPY_MAGIC - 1;

struct copy_record {
    int32_t headed;               // it says what it extends
    int32_t stale;                // voided by a save it could not be removed after
    file_identity base;
    int32_t torn;
    int32_t encoding_told;        // it says how its text writes its characters
    int32_t eight_bit;            // and says 8-bit
    file_encoding encoding;       // how it does, once read_trusted has looked
    int32_t text_at, text_size;   // the text, within the bytes read
};

const char *const ENCODING_NAMES[2] = {"utf-8", "8-bit"};

void make_head(char *head, const char *text, int32_t size, bool may_tear)
{
    const file_identity &base = editor_state.file_seen;
    snprintf(head, RECOVERY_HEAD_SIZE,
             "%slive\nbase %d %lld %016llx %llu %llu %lld %lld\ntorn %d\nencoding %s\ntext %ld %016llx\n\n",
             COPY_MAGIC, base.present ? 1 : 0, static_cast<long long>(base.size),
             static_cast<unsigned long long>(base.hash), static_cast<unsigned long long>(base.device),
             static_cast<unsigned long long>(base.inode), static_cast<long long>(base.mtime_s),
             static_cast<long long>(base.ctime_s), editor_state.save.torn || may_tear ? 1 : 0,
             ENCODING_NAMES[editor_state.encoding.eight_bit ? 1 : 0], static_cast<long>(size), static_cast<unsigned long long>(content_hash(text, size)));
}

// False for a head that does not hold together (its text cut or changed):
// no copy the editor wrote, since each is replaced whole.
bool read_head(const char *bytes, int32_t size, copy_record &copy)
{
    memset(&copy, 0, sizeof copy);
    copy.text_size = size;
    if (size < COPY_MAGIC_LENGTH || memcmp(bytes, COPY_MAGIC, COPY_MAGIC_LENGTH) != 0)
        return true;
    copy.headed = 1;
    bool text_told = false;
    long text_size = -1;
    unsigned long long text_hash = 0;
    int32_t at = COPY_MAGIC_LENGTH;
    for (int line_number = 0;; line_number++) {
        char line[RECOVERY_HEAD_SIZE];
        int32_t length = 0;
        while (at + length < size && bytes[at + length] != '\n' && length < RECOVERY_HEAD_SIZE - 1)
            length++;
        if (at + length >= size || bytes[at + length] != '\n')
            return false;
        memcpy(line, bytes + at, static_cast<size_t>(length));
        line[length] = '\0';
        at += length + 1;
        if (length == 0)
            break;
        int present = 0, torn = 0;
        char encoding[8] = "";
        long long base_size = 0, mtime = 0, ctime = 0;
        unsigned long long hash = 0, device = 0, inode = 0;
        if (line_number == 0) {
            if (strcmp(line, "live") != 0 && strcmp(line, "void") != 0)
                return false;
            copy.stale = strcmp(line, "void") == 0;
        } else if (sscanf(line, "base %d %lld %llx %llu %llu %lld %lld", &present, &base_size, &hash, &device,
                          &inode, &mtime, &ctime) == 7) {
            copy.base.present = present != 0;
            copy.base.size = base_size;
            copy.base.hash = hash;
            copy.base.device = device;
            copy.base.inode = inode;
            copy.base.mtime_s = mtime;
            copy.base.ctime_s = ctime;
        } else if (sscanf(line, "torn %d", &torn) == 1) {
            copy.torn = torn != 0;
        } else if (sscanf(line, "encoding %7s", encoding) == 1) {
            if (strcmp(encoding, ENCODING_NAMES[0]) != 0 && strcmp(encoding, ENCODING_NAMES[1]) != 0)
                return false;
            copy.encoding_told = 1;
            copy.eight_bit = strcmp(encoding, ENCODING_NAMES[1]) == 0;
        } else if (sscanf(line, "text %ld %llx", &text_size, &text_hash) == 2) {
            text_told = true;
        }
    }
    copy.text_at = at;
    copy.text_size = size - at;
    return text_told && text_size == copy.text_size &&
           content_hash(bytes + at, copy.text_size) == static_cast<uint64_t>(text_hash);
}

// A copy that could not be removed (its folder takes no change any more)
// must still never come back over the save that made it stale: its head is
// marked void where it stands, four bytes in its first block.
void void_copy(const char *path)
{
    file_descriptor file(open_file(path, O_RDWR | O_NOFOLLOW | O_NONBLOCK));
    char magic[COPY_MAGIC_LENGTH + 4];
    int32_t got = 0;
    if (file.fd < 0 || !read_whole(file.fd, magic, sizeof magic, got) || got != sizeof magic ||
        memcmp(magic, COPY_MAGIC, COPY_MAGIC_LENGTH) != 0)
        return;
    if (lseek(file.fd, COPY_MAGIC_LENGTH, SEEK_SET) == COPY_MAGIC_LENGTH && write(file.fd, "void", 4) == 4 &&
        fsync(file.fd) == 0)
        progress("stale recovery copy of %s marked void\n", editor_state.doc_name);
}

} // namespace

/* ---------- keeping it ---------- */

void note_edit()
{
    change_save_status(SAVE_EDITED);
    drop_mark();
    if (!editor_state.recovery.pending) {
        editor_state.recovery.pending = 1;
        editor_state.recovery.since = editor_state.frame_count;
    }
}

// Nothing new since the last copy; and a document whose file was refused
// has no text of its own to recover. A copy that could not be written is due
// again after another delay.
static bool recovery_due()
{
    return editor_state.save.unsaved && (editor_state.recovery.pending || editor_state.recovery.failed) &&
           !editor_state.save.locked && !editor_state.other_writer;
}

static void remove_copy_at(int place)
{
    char path[PATH_MAX];
    if (!refused_at(place) && recovery_path(place, path, sizeof path) && unlink(path) != 0 && errno != ENOENT)
        void_copy(path);
}

// The document's content, gathered already, as its recovery file: beside the
// document where that folder takes it, else in the fallback folder. The copy
// in the other place, now older, goes.
static bool write_recovery_content(const char *content, int32_t size, bool may_tear)
{
    editor_state.recovery.pending = 0;
    // Edits undone, back to the file's own text: nothing to keep, unless the
    // file may be torn, when this text is the whole one to keep until a save.
    if (size >= 0 && content_hash(content, size) == editor_state.save.file_hash) {
        back_to_file_text();
        if (!editor_state.save.unsaved)
            return true;
    }
    char head[RECOVERY_HEAD_SIZE];
    if (size >= 0)
        make_head(head, content, size, may_tear);
    for (int place = 0; size >= 0 && place < PLACES; place++) {
        char path[PATH_MAX];
        if (refused_at(place) || !recovery_path(place, path, sizeof path, true))
            continue;
        if (replace_file(path, head, content, size, NULL, PRIVATE_FILE_MODE) == REPLACE_DONE) {
            if (editor_state.recovery.failed)
                progress("recovery copy of %s written\n", editor_state.doc_name);
            editor_state.recovery.failed = 0;
            remove_copy_at(1 - place);
            return true;
        }
    }
    // Said once: the reason the fallback folder was passed over, if it was,
    // then "Not backed up" stands.
    if (!editor_state.recovery.failed) {
        const char *refusal = editor_state.recovery.fallback_refusal;
        progress("recovery copy of %s not written%s%s\n", editor_state.doc_name, refusal ? ": " : "",
                 refusal ? refusal : "");
        if (refusal)
            show_notice(refusal, COLOUR_RED);
    }
    editor_state.recovery.failed = 1;
    editor_state.recovery.since = editor_state.frame_count;
    return false;
}

void write_recovery_file()
{
    if (!recovery_due())
        return;
    int32_t size = gather_content();
    write_recovery_content(editor_state.scratch, size, false);
}

bool bring_recovery_file_up_to_date(const char *content, int32_t size)
{
    if (recovery_due())
        return write_recovery_content(content, size, false);
    return !editor_state.recovery.failed;
}

bool keep_recovery_copy(const char *content, int32_t size, bool may_tear)
{
    editor_state.recovery.pending = 1;
    return recovery_due() && write_recovery_content(content, size, may_tear);
}

void keep_recovery_file()
{
    if ((editor_state.recovery.pending || editor_state.recovery.failed) &&
        editor_state.frame_count - editor_state.recovery.since >= RECOVERY_DELAY_FRAMES)
        write_recovery_file();
}

void back_to_file_text()
{
    change_save_status(SAVE_BACK_TO_FILE);
    if (editor_state.save.unsaved)
        return;
    editor_state.recovery.pending = 0;
    editor_state.recovery.failed = 0;
    remove_recovery_file();
}

// A file that may be torn keeps its recovery copy, whoever asks: it may be
// the only whole text left. The copies of a document open in another editor
// are that editor's.
void remove_recovery_file()
{
    if (editor_state.other_writer)
        return;
    if (editor_state.save.torn) {
        progress("recovery copy of %s kept: its file may be torn\n", editor_state.doc_name);
        return;
    }
    for (int place = 0; place < PLACES; place++)
        remove_copy_at(place);
}

/* ---------- taking it back ---------- */

// A file to take text from only when it is plainly the editor's own: a
// regular file of this user, reached without a symbolic link, with a head
// that holds together and a text the grid holds exactly. Its bytes go to
// editor_state.file_bytes (`size` of them, the head's included). ENOENT when there is none.
static bool read_trusted(const char *path, int32_t &size, time_t &modified, copy_record &copy, int &error)
{
    file_descriptor file(open_file(path, O_RDONLY | O_NONBLOCK | O_NOFOLLOW));
    struct stat st;
    if (file.fd < 0 || fstat(file.fd, &st) != 0) {
        error = errno;
        return false;
    }
    int32_t crlf = 0;
    error = EPERM;
    if (!S_ISREG(st.st_mode) || st.st_uid != geteuid() || st.st_size > MAX_DOC_BYTES + RECOVERY_HEAD_SIZE)
        return false;
    if (!read_whole(file.fd, editor_state.file_bytes, static_cast<int32_t>(st.st_size), size)) {
        error = errno;
        return false;
    }
    if (!read_head(editor_state.file_bytes, size, copy) || copy.text_size > MAX_DOC_BYTES)
        return false;
    const char *text = editor_state.file_bytes + copy.text_at;
    uint32_t outside = 0;
    tell_encoding(text, copy.text_size, copy.encoding, outside);
    // UTF-8 said is UTF-8 the grid holds whole; 8-bit said is bytes, whatever they look like.
    if (copy.encoding_told && !copy.eight_bit && (copy.encoding.eight_bit || outside))
        return false;
    if ((copy.encoding_told && copy.eight_bit) || outside) {
        copy.encoding.eight_bit = 1;
        copy.encoding.byte_order_mark = 0;
    }
    if (!fits_grid(text, copy.text_size, !copy.encoding.eight_bit) ||
        line_end_fault(text, copy.text_size, crlf) != NULL)
        return false;
    modified = st.st_mtime;
    return true;
}

// Whether the copy's text extends the document's file as it is now (noted
// in file_seen as it was read): a headed copy says what it was made from. An
// older editor's copy says nothing; it is taken to extend the file only
// when the file has not changed since the copy was written (or there is
// none), which is all its times can tell.
static bool extends_file_now(const copy_record &copy, time_t copy_written)
{
    const file_identity &now = editor_state.file_seen;
    if (!now.present)
        return copy.headed ? !copy.base.present : true;
    if (copy.headed)
        return copy.base.present && copy.base.size == now.size && copy.base.hash == now.hash;
    return now.mtime_s <= static_cast<int64_t>(copy_written);
}

// Temporaries left by kills: a save's beside the document, a recovery
// write's beside each recovery file. One written whole (its bytes match the
// hash in its name) that is newer than the recovery file it was meant to
// replace takes that file's place; every other one of a writer that is gone
// is removed.
static void take_leftover(const char *path, uint64_t hash, void *recovery_file)
{
    const char *recovery = static_cast<const char *>(recovery_file);
    int32_t size = 0, ignored_size = 0;
    time_t made = 0, kept = 0;
    copy_record copy;
    int error = 0;
    bool whole = read_trusted(path, size, made, copy, error) && content_hash(editor_state.file_bytes, size) == hash;
    bool newer = whole && (!read_trusted(recovery, ignored_size, kept, copy, error) || made >= kept);
    if (!newer || rename(path, recovery) != 0)
        unlink(path);
}

static void take_leftover_temporaries()
{
    char recovery[PLACES][PATH_MAX];
    bool known[PLACES];
    for (int place = 0; place < PLACES; place++)
        known[place] = recovery_path(place, recovery[place], sizeof recovery[place]) && !refused_at(place);
    const char *targets[PLACES + 1] = {editor_state.doc_name, recovery[BESIDE], recovery[FALLBACK]};
    // Where each target's whole leftover goes: a save's goes beside too.
    const int goes_to[PLACES + 1] = {BESIDE, BESIDE, FALLBACK};
    for (int t = 0; t < PLACES + 1; t++) {
        const int place = goes_to[t];
        if (!known[place])
            continue;
        char folder[PATH_MAX];
        const char *base = NULL;
        split_path(targets[t], folder, sizeof folder, &base);
        for_each_leftover(folder, base, take_leftover, recovery[place], editor_state.claim_path[0] != '\0');
    }
}

// The end of what differs between the two texts, in the second: its length
// less the tail the two share, a tail that does not reach into the head
// they share.
static int32_t end_of_difference(const char *was, int32_t was_size, const char *is, int32_t is_size)
{
    int32_t head = 0;
    while (head < was_size && head < is_size && was[head] == is[head])
        head++;
    int32_t tail = 0;
    while (tail < was_size - head && tail < is_size - head && was[was_size - 1 - tail] == is[is_size - 1 - tail])
        tail++;
    return is_size - tail;
}

// The grid offset of the content's byte `index`: a line's characters stand
// one after the other, and the next line begins on the row after its '\n'.
// A CR of a CR LF line end stands for no place of its own, nor do the
// further bytes of a character in UTF-8, nor a byte order mark.
static int32_t grid_offset_of(int32_t index)
{
    const char *grid = editor_state.text_grid;
    const int32_t end = text_length();
    int32_t offset = 0;
    const file_encoding &encoding = editor_state.encoding;
    int32_t seen = !encoding.eight_bit && encoding.byte_order_mark ? UTF8_BOM_SIZE : 0;
    while (seen < index && offset < end) {
        seen += file_bytes_of(grid[offset]);
        offset = grid[offset] == '\n' ? (offset / ROW_WIDTH + 1) * ROW_WIDTH : offset + 1;
    }
    return offset < end ? offset : end;
}

int32_t take_recovery_file(int32_t file_size)
{
    editor_state.recovery.refused = 0;
    editor_state.recovery.failed = 0;
    // The document's content is in scratch; the candidates are read into
    // editor_state.file_bytes one after the other, so the chosen one is read last.
    take_leftover_temporaries();
    int chosen = -1;
    time_t newest = 0;
    copy_record copy;
    for (int place = 0; place < PLACES; place++) {
        char path[PATH_MAX];
        int32_t size = 0;
        time_t modified = 0;
        int error = 0;
        if (!recovery_path(place, path, sizeof path))
            continue;
        if (read_trusted(path, size, modified, copy, error)) {
            // Older than a later save: never offered, and gone where it can go now.
            if (copy.stale)
                unlink(path);
            else if (chosen < 0 || modified > newest) {
                chosen = place;
                newest = modified;
            }
        } else if (error != ENOENT && !nothing_at(path)) {
            // Left where it is, never read again and never removed.
            editor_state.recovery.refused |= 1 << place;
            progress("recovery file of %s ignored: %s\n", editor_state.doc_name,
                     error == EPERM ? "not a plain text of this user's" : strerror(error));
            show_notice("Recovery ignored", COLOUR_RED);
        }
    }
    if (chosen < 0)
        return -1;
    char path[PATH_MAX];
    int32_t size = 0;
    time_t modified = 0;
    int error = 0;
    if (!recovery_path(chosen, path, sizeof path) || !read_trusted(path, size, modified, copy, error))
        return -1;
    char *text = editor_state.file_bytes + copy.text_at;
    const int32_t text_size = copy.text_size;
    const int32_t edited_to = end_of_difference(editor_state.scratch, file_size, text, text_size);
    int32_t crlf = 0;
    line_end_fault(text, text_size, crlf);
    // The document goes on in the copy's encoding: a file of ASCII that
    // gained an accent is UTF-8 now, an 8-bit one stays 8-bit.
    const int32_t crlf_before = editor_state.encoding.crlf;
    editor_state.encoding = copy.encoding;
    editor_state.encoding.crlf = memchr(text, '\n', static_cast<size_t>(text_size)) ? crlf : crlf_before;
    lay_out_file(text, decode_file_text(text, text_size, editor_state.encoding));
    int32_t laid_out = gather_content();
    // The recovery file holds the grid now: nothing is due for it.
    editor_state.recovery.pending = 0;
    // A save that was cut off after the document was written, before its
    // recovery file was removed: the file holds the text already.
    change_save_status(content_hash(editor_state.scratch, laid_out) == editor_state.save.file_hash
                           ? SAVE_BACK_TO_FILE
                           : SAVE_EDITED);
    if (!editor_state.save.unsaved) {
        unlink(path);
        return -1;
    }
    // Killed inside an in-place rewrite: the file may be torn, and its mark
    // stands again. Otherwise a text made from another than the file holds
    // now comes back with "Changed on disk" standing: the save is measured
    // against what the copy was made from, so one press never writes over
    // the newer file.
    if (copy.torn) {
        change_save_status(SAVE_TORN);
    } else if (!extends_file_now(copy, modified)) {
        progress("recovered %s over a changed file\n", editor_state.doc_name);
        if (copy.headed) {
            editor_state.file_seen = copy.base;
        } else {
            // What an older editor's copy was made from is not known: no
            // file matches it.
            editor_state.file_seen.present = 1;
            editor_state.file_seen.size = -1;
        }
        change_save_status(SAVE_OVER_CHANGE);
    }
    show_notice("Recovered", COLOUR_BLACK);
    return grid_offset_of(edited_to);
}
