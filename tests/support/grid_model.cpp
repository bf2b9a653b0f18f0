#include "support/grid_model.h"
#include "app/editor.h"

#include <algorithm>
#include <cstring>

// Bytes of row `start` that belong to the content: up to its '\n', or to the
// text's end.
static int32_t row_content(int32_t start, int32_t length)
{
    int32_t n = std::min(ROW_WIDTH, length - start);
    if (n <= 0)
        return 0;
    const char *row = editor_state.text_grid + start;
    const void *newline = memchr(row, '\n', static_cast<size_t>(n));
    return newline ? static_cast<int32_t>(static_cast<const char *>(newline) - row) + 1 : n;
}

std::string grid_content()
{
    std::string out;
    int32_t length = text_length();
    for (int32_t start = 0; start <= length; start += ROW_WIDTH)
        out.append(editor_state.text_grid + start, static_cast<size_t>(row_content(start, length)));
    return out;
}

void lay_out(std::string_view content, bool end_last)
{
    memset(editor_state.text_grid, 0, GRID_SIZE);
    int32_t at = 0;
    size_t from = 0;
    while (from < content.size()) {
        size_t to = content.find('\n', from);
        bool last = to == std::string_view::npos;
        if (last)
            to = content.size();
        memcpy(editor_state.text_grid + at, content.data() + from, to - from);
        at += static_cast<int32_t>(to - from);
        if (!last || end_last) {
            editor_state.text_grid[at++] = '\n';
            while (at % ROW_WIDTH != 0)
                editor_state.text_grid[at++] = ' ';
        }
        from = to + 1;
    }
    editor_state.cursor = 0;
    editor_state.view_top = 0;
}

int32_t content_index(int32_t offset)
{
    int32_t length = text_length();
    int32_t index = 0;
    for (int32_t start = 0; start + ROW_WIDTH <= offset; start += ROW_WIDTH)
        index += row_content(start, length);
    return index + offset % ROW_WIDTH;
}

int32_t grid_offset(int32_t index)
{
    int32_t length = text_length();
    for (int32_t start = 0;; start += ROW_WIDTH) {
        int32_t n = row_content(start, length);
        if (index < n || start + n >= length)
            return start + std::min(index, n);
        index -= n;
    }
}
