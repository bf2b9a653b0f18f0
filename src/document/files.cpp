// Document files: loading a file into the grid and saving the grid back.
#include "app/editor.h"

#include <cstring>

void lowercase_name(char *) {}   // TODO files
void load_document() { memset(editor_state.text_grid, 0, GRID_SIZE); }   // TODO files
void save_document() {}          // TODO files
