// Links between documents: a name in square brackets at the cursor.
#include "app/editor.h"

void follow_link() {}   // TODO links
