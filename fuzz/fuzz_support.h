// What every fuzz target shares: a working folder of its own, a quiet
// standard output, a loud stop on a broken promise, and the document's
// content as saving sees it (support/grid_model.h).
#pragma once

#include "support/grid_model.h"

#include <cstdint>
#include <string>

// Makes a fresh working folder and moves into it; removed at exit. It lies in
// $QUILLET_FUZZ_TMPDIR when that is set, else on a memory file system where
// there is one, since saves flush to storage.
void enter_fuzz_folder(const char *target);
// The path of the folder that enter_fuzz_folder made.
const std::string &fuzz_folder();

// Reports the broken promise and aborts, so that libFuzzer keeps the input.
[[noreturn]] void fuzz_fault(const char *format, ...) __attribute__((format(printf, 1, 2)));

// Stops on any fault that the grid's layout check finds; `step` says where.
void require_grid_layout(const char *step);

void write_bytes(const char *name, const uint8_t *data, size_t size);
std::string read_bytes(const char *name);
// The names in the current folder, "." and ".." left out, sorted.
std::string folder_names(const char *folder = ".");
// Removes every entry of the current folder.
void empty_folder();
