// The grid's worst edits, on a grid full to within a few rows: each moves
// every following row by one. Beside each, a plain memmove of the same bytes,
// so that the ratio of the two reads off what the edit costs over the bare move.
// Undoing each of them is measured the same way: it must cost no more.
//
// Every iteration puts the grid back with the opposite edit while the timer
// is paused, and the memmoves do the same with the opposite move, so both
// sides run on the same bytes, equally warm in the cache.
#include "app/editor.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

constexpr int32_t FULL_ROWS = GRID_ROWS - 5;
constexpr int32_t FULL_LENGTH = FULL_ROWS * ROW_WIDTH;

// One line per row: the first `first_line` characters long, the others `line`.
void fill_grid(int32_t first_line, int32_t line)
{
    reset_editor_state();
    for (int32_t row = 0; row < FULL_ROWS; row++) {
        char *start = editor_state.text_grid + row * ROW_WIDTH;
        const int32_t length = row == 0 ? first_line : line;
        memset(start, 'a' + row % 26, length);
        start[length] = '\n';
        memset(start + length + 1, ' ', ROW_WIDTH - length - 1);
    }
}

/* ---------- the edits ---------- */

void line_break_at_offset_0(benchmark::State &state)
{
    fill_grid(20, 20);
    for (auto _ : state) {
        editor_state.cursor = 0;
        insert_line_break();
        state.PauseTiming();
        editor_state.cursor = ROW_WIDTH;
        backspace();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * (FULL_LENGTH - ROW_WIDTH));
}

// The row's '\n' stands in column 39: one more character pushes it into a
// row of its own, and everything below down by one row.
void insert_pushing_a_newline_down(benchmark::State &state)
{
    fill_grid(39, 20);
    for (auto _ : state) {
        insert_text(0, "x");
        state.PauseTiming();
        editor_state.cursor = 1;
        backspace();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * (FULL_LENGTH - ROW_WIDTH));
}

// Two short lines join into one row, and everything below moves up one row.
void backspace_joining_row_1(benchmark::State &state)
{
    fill_grid(10, 10);
    for (auto _ : state) {
        editor_state.cursor = ROW_WIDTH;
        backspace();
        state.PauseTiming();
        editor_state.cursor = 10;
        insert_line_break();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * (FULL_LENGTH - 2 * ROW_WIDTH));
}

/* ---------- undoing them ---------- */

// The edit made once as the editor makes it, one step of the history; then
// each iteration undoes it, and redoes it with the timer paused. The file is
// taken to hold other text, so no undo lands on the saved one (which would
// also remove the recovery file).
void undo_of(benchmark::State &state, int32_t first_line, int32_t line, int32_t cursor, const char *token,
             int32_t moved)
{
    fill_grid(first_line, line);
    forget_undo_history();   // as a document opening has it
    editor_state.save.unsaved = 1;
    editor_state.cursor = cursor;
    dispatch_token(token);
    if (editor_state.undo.done != 1)
        state.SkipWithError("the edit made no step");
    for (auto _ : state) {
        undo();
        state.PauseTiming();
        redo();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * moved);
}

void undo_line_break_at_offset_0(benchmark::State &state)
{
    undo_of(state, 20, 20, 0, "#linebreak", FULL_LENGTH - ROW_WIDTH);
}

void undo_insert_pushing_a_newline_down(benchmark::State &state)
{
    undo_of(state, 39, 20, 0, "x", FULL_LENGTH - ROW_WIDTH);
}

void undo_backspace_joining_row_1(benchmark::State &state)
{
    undo_of(state, 10, 10, ROW_WIDTH, "#backspace", FULL_LENGTH - 2 * ROW_WIDTH);
}

/* ---------- the bare moves ---------- */

void memmove_rows_1_on_down(benchmark::State &state)
{
    fill_grid(20, 20);
    char *grid = editor_state.text_grid;
    for (auto _ : state) {
        memmove(grid + 2 * ROW_WIDTH, grid + ROW_WIDTH, FULL_LENGTH - ROW_WIDTH);
        benchmark::ClobberMemory();
        state.PauseTiming();
        memmove(grid + ROW_WIDTH, grid + 2 * ROW_WIDTH, FULL_LENGTH - ROW_WIDTH);
        benchmark::ClobberMemory();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * (FULL_LENGTH - ROW_WIDTH));
}

void memmove_rows_2_on_up(benchmark::State &state)
{
    fill_grid(10, 10);
    char *grid = editor_state.text_grid;
    for (auto _ : state) {
        memmove(grid + ROW_WIDTH, grid + 2 * ROW_WIDTH, FULL_LENGTH - 2 * ROW_WIDTH);
        benchmark::ClobberMemory();
        state.PauseTiming();
        memmove(grid + 2 * ROW_WIDTH, grid + ROW_WIDTH, FULL_LENGTH - 2 * ROW_WIDTH);
        benchmark::ClobberMemory();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * (FULL_LENGTH - 2 * ROW_WIDTH));
}

} // namespace

BENCHMARK(line_break_at_offset_0);
BENCHMARK(memmove_rows_1_on_down);
BENCHMARK(insert_pushing_a_newline_down);
BENCHMARK(memmove_rows_1_on_down);
BENCHMARK(backspace_joining_row_1);
BENCHMARK(memmove_rows_2_on_up);
BENCHMARK(undo_line_break_at_offset_0);
BENCHMARK(memmove_rows_2_on_up);
BENCHMARK(undo_insert_pushing_a_newline_down);
BENCHMARK(memmove_rows_2_on_up);
BENCHMARK(undo_backspace_joining_row_1);
BENCHMARK(memmove_rows_1_on_down);
