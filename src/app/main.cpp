// Quillet: a stroke-input text editor for an eight-way stick and a few buttons.
#include "app/editor.h"

int main()
{
    frame_loop();
}
