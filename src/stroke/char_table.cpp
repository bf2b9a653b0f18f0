// The character table: which stroke types which text or command.
//
// "edgechar.cfg" holds one entry per non-empty line, "text=corners". A line
// that starts with '=' types '=' itself: its second character is a separator
// that is never looked at, and the corners follow it. Nothing is trimmed, so a
// CR of a CR LF file stays in the corners and that entry never matches.
//
// The texts are UTF-8, kept in the grid's Latin-9. A text that is no UTF-8 at
// all is taken as the grid's own bytes, as tables were written before; one
// with a character Latin-9 lacks could never be typed, and makes no entry.
#include "app/editor.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

/* ---------- reading the file ---------- */

// The whole file as one string, cut at its first NUL, for the caller to
// free; null when it cannot be opened, measured or held in memory.
char *read_whole_file(const char *name)
{
    FILE *file = fopen(name, "r");
    if (!file)
        return NULL;
    char *buffer = NULL;
    long size = fseek(file, 0, SEEK_END) == 0 ? ftell(file) : -1;
    if (size >= 0 && fseek(file, 0, SEEK_SET) == 0)
        buffer = static_cast<char *>(malloc(static_cast<size_t>(size) + 1));
    if (buffer) {
        size_t got = fread(buffer, 1, static_cast<size_t>(size), file);
        buffer[got] = '\0';
    }
    fclose(file);
    return buffer;
}

/* ---------- one line, one entry ---------- */

// Fills the entry from a line of `length` characters (no '\n', at most
// MAX_LINE_LENGTH). False for a line with no corners at all, which could
// never be written and so makes no entry.
bool parse_line(const char *line, size_t length, char_entry &entry)
{
    const char *corners;
    if (line[0] == '=') {
        entry.output_text[0] = '=';
        entry.output_text[1] = '\0';
        corners = length > 2 ? line + 2 : line + length;
    } else {
        const char *separator = static_cast<const char *>(memchr(line, '=', length));
        if (!separator)
            return false;
        size_t text_length = static_cast<size_t>(separator - line);
        memcpy(entry.output_text, line, text_length);
        entry.output_text[text_length] = '\0';
        corners = separator + 1;
    }
    // Into a copy: a text found to be no UTF-8 halfway stays as it was.
    char text[sizeof entry.output_text];
    uint32_t outside = 0;
    const int32_t text_size = static_cast<int32_t>(strlen(entry.output_text));
    const int32_t latin9 = utf8_to_latin9(entry.output_text, text_size, text, outside);
    if (latin9 == -2)
        return false;
    if (latin9 >= 0) {
        memcpy(entry.output_text, text, static_cast<size_t>(latin9));
        entry.output_text[latin9] = '\0';
    }
    size_t corners_length = static_cast<size_t>(line + length - corners);
    if (corners_length == 0)
        return false;
    memcpy(entry.corner_sequence, corners, corners_length);
    entry.corner_sequence[corners_length] = '\0';
    return true;
}

// The longest line leaves room for its terminator in both halves of an entry.
typedef char line_fits_entry[static_cast<size_t>(MAX_LINE_LENGTH) < sizeof(((char_entry *)0)->output_text) &&
                             static_cast<size_t>(MAX_LINE_LENGTH) < sizeof(((char_entry *)0)->corner_sequence)
                             ? 1 : -1];

} // namespace

/* ---------- loading ---------- */

// Lines past the MAX_CHAR_ENTRIES-th non-empty one are ignored, and an
// over-long line is skipped whole: cutting it would make an entry the file
// never had. A byte order mark that an editor put before the first line is
// not part of its text.
void load_char_table()
{
    char_entry *table = editor_state.char_table;
    memset(table, 0, sizeof editor_state.char_table);
    editor_state.char_table_count = 0;
    editor_state.char_table_read = 0;

    char *text = read_whole_file(CHAR_TABLE_FILE);
    if (!text)
        return;
    editor_state.char_table_read = 1;

    int32_t count = 0;
    int lines = 0;
    const char *at = text;
    if (has_byte_order_mark(at, static_cast<int32_t>(strlen(at))))
        at += UTF8_BOM_SIZE;
    while (*at && lines < MAX_CHAR_ENTRIES) {
        size_t length = strcspn(at, "\n");
        if (length > 0) {
            lines++;
            char_entry entry;
            memset(&entry, 0, sizeof entry);
            if (length <= static_cast<size_t>(MAX_LINE_LENGTH) && parse_line(at, length, entry))
                table[count++] = entry;
        }
        at += length;
        if (*at == '\n')
            at++;
    }
    editor_state.char_table_count = count;
    free(text);
}
