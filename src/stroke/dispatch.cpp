// Token dispatch: a recognised token typed into the document or carried out.
#include "app/editor.h"

void dispatch_token(const char *) {}   // TODO stroke
