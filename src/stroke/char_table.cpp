// The character table: which stroke types which text or command.
#include "app/editor.h"

void load_char_table() {}   // TODO stroke
