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
