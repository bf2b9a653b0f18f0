// The grid seen as the content a saved file holds, for tests and fuzz
// targets alike: laid out from a string without the editor's own edits, and
// read back the way saving reads it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The grid's content as a saved file holds it: each row up to its '\n', or to
// the text's end.
std::string grid_content();

// Lays `content` (with no NUL bytes) into the grid as the loader does: each
// line from a row start, wrapped every ROW_WIDTH characters, its '\n'
// followed by the fill; a last line without '\n' stays so unless `end_last`.
// The cursor and the view end at 0.
void lay_out(std::string_view content, bool end_last = false);

// Where the grid offset `offset` (not inside a fill) lies in that content.
int32_t content_index(int32_t offset);
// The grid offset of content index `index`, at most the content's length.
int32_t grid_offset(int32_t index);

// Latin-9 and UTF-8 as a model of their own, written from the two charts
// rather than with the editor's routines, so that the editor's are checked:
// the UTF-8 of a grid's content, and what UTF-8 bytes stand for.
std::string utf8_of(std::string_view latin9);
struct utf8_reading {
    bool valid;           // the bytes are UTF-8
    bool outside;         // and hold a character Latin-9 has not
    std::string latin9;   // their characters, '?' for one outside
};
utf8_reading read_utf8(std::string_view utf8);
