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

// The bytes of a file being loaded (a document or its recovery file). It is
// read whole before the grid is touched, so that a file refused halfway
// leaves the open document intact.
extern char file_bytes[MAX_DOC_BYTES];

// The document's content as a file holds it, gathered in scratch; its length.
int32_t gather_content();

// A 64-bit FNV-1a hash of content, to tell one text from another cheaply.
uint64_t content_hash(const char *bytes, int32_t size);

// Reads the open regular file whole into `into` (MAX_DOC_BYTES bytes) when
// it fits the grid, saying "loading" with the name `loading` unless that is
// null. Null when it did, else the notice that says why not.
const char *read_document_file(int fd, char *into, int32_t &size, const char *loading);

// Lays out bytes read from a file into the grid, every line in rows of its own.
bool lay_out_file(const char *bytes, int32_t size);

// Writes bytes to a temporary beside `path` and renames it over `path` once
// it is flushed, then flushes the folder: the file is the old bytes or the
// new, whole, at any moment. The new file keeps old_file's permissions and
// owner when given. False, with errno set, when it did not happen; the old
// file is untouched then.
bool replace_file(const char *path, const char *bytes, int32_t size, const struct stat *old_file);

// The recovery file made to hold this content, the document's as
// gather_content gave it, when edits are due for it.
void bring_recovery_file_up_to_date(const char *content, int32_t size);

// Opening a document whose file's content is in scratch (`size` bytes): a
// recovery file beside it replaces the grid's text with the edits it holds,
// marked unsaved and announced. The grid offset where those edits end, where
// the writing stopped; -1 when nothing was recovered.
int32_t take_recovery_file(int32_t size);
