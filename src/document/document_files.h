// What loading, saving and the recovery file share inside src/document.
#pragma once

#include "app/editor.h"

#include <cstddef>
#include <stdint.h>
#include <sys/stat.h>
#include <unistd.h>

// Closes the descriptor it holds when it goes out of scope.
struct file_descriptor {
    int fd;
    explicit file_descriptor(int opened) : fd(opened) {}
    ~file_descriptor()
    {
        if (fd >= 0)
            close(fd);
    }
    // Closes now, for callers that must know whether the close worked.
    int close_now()
    {
        int result = close(fd);
        fd = -1;
        return result;
    }

private:
    // One owner closes it: never copied.
    file_descriptor(const file_descriptor &);
    file_descriptor &operator=(const file_descriptor &);
};

// The file system type statfs gives a FAT folder (linux/magic.h).
static const long MSDOS_SUPER_MAGIC = 0x4d44;

// Whether the grid has the rows for these bytes, every line in rows of its
// own; `utf8`: they are valid UTF-8 not yet turned into the grid's characters.
bool fits_grid(const char *bytes, int32_t size, bool utf8);

// How a file's bytes write their characters: UTF-8 (with a byte order mark
// or not), or 8-bit bytes that are no UTF-8; `crlf` is left as it is.
// UTF-8 holding a character the grid has none for gets its code point in
// `outside` (0: none).
void tell_encoding(const char *bytes, int32_t size, file_encoding &encoding, uint32_t &outside);

// A file's bytes turned into the grid's characters in place, as `encoding`
// says (tell_encoding); the text's length. A character outside the set
// becomes '?', for a text that is shown but never saved.
int32_t decode_file_text(char *bytes, int32_t size, const file_encoding &encoding);

// The bytes a character of the grid takes in the document's file
// (editor_state.encoding), its line end included.
int32_t file_bytes_of(char c);

// The document's content as its file holds it, gathered in scratch, line
// ends as the file had them; its length, or -1 when it would be larger than
// a file that loads (CR LF line ends can make it so).
int32_t gather_content();

// Why the grid cannot hold these bytes exactly (a NUL byte, a lone CR, mixed
// line ends), or null; crlf is set when every line ends in CR LF.
const char *line_end_fault(const char *bytes, int32_t size, int32_t &crlf);

// The file's identity now, from its status and its bytes.
void note_file_identity(file_identity &seen, const struct stat &st, const char *bytes, int32_t size);

// Reads up to `size` bytes; false on a read error.
bool read_whole(int fd, char *into, int32_t size, int32_t &got);

// A 64-bit FNV-1a hash of content, to tell one text from another cheaply;
// content_hash_on goes on from the hash of what came before.
uint64_t content_hash(const char *bytes, int32_t size);
uint64_t content_hash_on(uint64_t hash, const char *bytes, int32_t size);

// Reads the open regular file whole into `into` (MAX_DOC_BYTES bytes) when
// it fits the grid, saying "loading" with the name `loading` unless that is
// null. Null when it did, else the notice that says why not.
const char *read_document_file(int fd, char *into, int32_t &size, const char *loading);

// Lays out bytes read from a file into the grid, every line in rows of its own.
bool lay_out_file(const char *bytes, int32_t size);

enum replace_result {
    REPLACE_FAILED,       // errno says why; the old file is untouched
    REPLACE_DONE,
    REPLACE_NOT_FLUSHED   // the file holds the new bytes, but the folder's flush failed
};

// Writes bytes to a temporary beside `path` and renames it over `path` once
// it is flushed, then flushes the folder: the file is the old bytes or the
// new, whole, at any moment. A head (a string, or null) goes before the
// bytes. The new file keeps old_file's permissions and owner when given,
// else it gets `new_mode` (less the umask). The temporary is the user's
// alone until it takes the old file's permissions, so no one opens it on
// the way who could not read the file.
replace_result replace_file(const char *path, const char *head, const char *bytes, int32_t size,
                            const struct stat *old_file, int new_mode);

// The editor's own files (recovery copies, the state file) hold a document's
// text or names: readable by the user alone, whatever the document allows.
static const int PRIVATE_FILE_MODE = 0600;
static const int NEW_DOCUMENT_MODE = 0666;

// A file system's longest name, in bytes.
static const size_t FILE_NAME_MAX = 255;
// The most a temporary adds to its stem: ".pid.count.hash.tmp", each number
// at its widest.
static const size_t TEMPORARY_SUFFIX = sizeof(".4294967295.4294967295.0123456789abcdef.tmp") - 1;
// The stem of a name derived from a document's file `name` (its temporaries,
// its recovery copy): "." + stem + `suffix` more bytes make a name of at
// most FILE_NAME_MAX, however long the document's own. A name that leaves
// room is its own stem, so the copies of every document a file system took
// before keep their names; a longer one is cut, and the hash of the whole
// name keeps two such names apart. `stem` has NAME_SIZE bytes.
void name_stem(const char *name, size_t suffix, char *stem);

// Splits a path into its folder ("." when it has none, "/" for the root) and
// its last name.
void split_path(const char *path, char *folder, size_t folder_size, const char **base);

// A temporary of replace_file for the file named `base`: ".stem.pid.count.hash.tmp"
// with base's stem (name_stem), the hash (content_hash) of the bytes it was
// made to hold, so that one cut off halfway is told from one written whole.
// False for any other name.
bool temporary_of(const char *name, const char *base, long &pid, uint64_t &hash);

// Removes the temporaries of `base` in `folder` whose writer is gone.
void remove_stale_temporaries(const char *folder_path, const char *base);

// Calls `visit` with the path and the hash of every temporary of `base` in
// the folder whose writer is gone. With `claimed`, the document is this
// editor's by its claim, so no other editor writes these temporaries: every
// one is a leftover, whatever process now has the id in its name.
typedef void (*leftover_visit)(const char *path, uint64_t hash, void *context);
void for_each_leftover(const char *folder_path, const char *base, leftover_visit visit, void *context,
                       bool claimed);

// The places where a document's recovery copy and its writer's claim are
// kept: beside it, or in the fallback folder where its folder takes no new
// file.
enum { BESIDE = 0, FALLBACK = 1, PLACES = 2 };

// The path of the open document's file with this suffix (".recovery", ".editor")
// in a place; `make` makes the fallback folder when it is missing.
bool place_path(int place, const char *suffix, char *path, size_t size, bool make);

// The recovery file made to hold this content, the document's as
// gather_content gave it, when edits are due for it. True when a recovery
// copy of it is on storage (or none is needed: no edits).
bool bring_recovery_file_up_to_date(const char *content, int32_t size);

// The recovery copy of this content written now, whether due or not; its
// head says the file may be torn when an in-place rewrite is about to begin
// (`may_tear`) or the file may be torn already. True when it is on storage.
bool keep_recovery_copy(const char *content, int32_t size, bool may_tear);

// Opening a document whose file's content is in scratch (`size` bytes): a
// recovery file beside it replaces the grid's text with the edits it holds,
// marked unsaved and announced. The grid offset where those edits end, where
// the writing stopped; -1 when nothing was recovered.
int32_t take_recovery_file(int32_t size);

// The grid's text is found to be the one its file holds (edits undone):
// the save status says so, and, unless the file may be torn and still needs
// the text written, no recovery copy is needed any more.
void back_to_file_text();

// The view as a document opens: on its cursor, a few rows above it.
void view_on_cursor();
