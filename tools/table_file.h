// A character table read from any path by the editor's own loader, and the
// few questions the tools ask of its entries.
#pragma once

#include "app/editor.h"

#include <string>

// Loads the table at `path` into editor_state; false when it cannot be read.
bool load_table_from(const char *path);

bool has_suffix(const char_entry &e, char suffix);
bool is_command(const char_entry &e);

// The plain stroke of a command, for the headings that say how to shift.
std::string plain_stroke_of(const char *word);
