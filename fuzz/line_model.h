// The document as the grid's edits must leave it, worked out on plain lines:
// the content split at its '\n's, the cursor as a line and a column. From it
// follow the exact bytes of any line's rows, so a fuzz target can check the
// few rows an edit touched instead of the whole grid after every step.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct line_model {
    std::vector<std::string> lines{std::string()};  // the last one has no '\n'
    size_t line = 0;      // the cursor's line
    int32_t column = 0;   // its place in that line; its length is the '\n' or the text end

    // Lines from `content`, the cursor at content index `index`.
    static line_model of(std::string_view content, int32_t index = 0);
    std::string content() const;
    int32_t content_index() const;

    bool is_last(size_t i) const { return i + 1 == lines.size(); }
    // Rows that line `i` takes from its first one, the row of its '\n' or of
    // the text end included.
    int32_t rows(size_t i) const;
    // The row that line `i` starts in.
    int32_t first_row(size_t i) const;
    int32_t text_end() const;
    int32_t cursor_offset() const;

    // The edits as the content sees them.
    void insert(std::string_view text);
    void line_break();
    void backspace();
    // One move_cursor step, the pull-back onto a shorter row's '\n' or text
    // end included. A move down is refused unless the row below starts
    // within the text (at its end at most), as the grid does.
    void move(int direction);
};

// Stops unless the rows from `row` on hold line `i` of `m` laid out: its
// characters from column 0, then its '\n' and spaces to the end of that row,
// or, for the last line, zeros to the end of the row that holds the text end.
// With `last_rows`, only that many of the line's last rows are looked at.
void require_line_rows(const char *step, const line_model &m, size_t i, int32_t row,
                       int32_t last_rows = 0);
// Stops unless lines `from` up to (not including) `to` of `m` stand laid out
// in their rows.
void require_lines(const char *step, const line_model &m, size_t from, size_t to);
// Stops unless the whole text of `m` stands laid out, zeros follow it up to
// `zeros_to`, and the cursor is `m`'s: the layout and content checks in one.
void require_laid_out(const char *step, const line_model &m, int32_t zeros_to);
// Stops unless every byte of the grid from `from` up to `to` is zero.
void require_zeros(const char *step, int32_t from, int32_t to);
// Stops unless the grid's cursor is where the model's is.
void require_cursor(const char *step, const line_model &m);
