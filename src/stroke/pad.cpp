// The stroke pad: the square in the screen's corner that traces the stroke.
#include "app/editor.h"

#include <SDL.h>

namespace {

struct point {
    Sint16 x, y;
};

// The corner a digit names; digits other than '1' to '4' never stand in a
// stroke that is drawn, and fall on the bottom-left corner.
point corner_of(char digit)
{
    switch (digit) {
    case '2': return {280, 200};
    case '3': return {312, 200};
    case '4': return {312, 232};
    default: return {280, 232};
    }
}

void draw_marker(point p)
{
    paint_box(p.x - 4, p.y - 4, p.x + 4, p.y + 4, COLOUR_RED);
}

} // namespace

void draw_stroke_pad()
{
    paint_outline(280, 200, 312, 232, COLOUR_BLACK);
    const char *stroke = editor_state.stroke;
    if (stroke[0] == '\0') {
        draw_marker({296, 216});
        return;
    }
    point pen = corner_of(stroke[0]);
    for (const char *digit = stroke + 1; *digit; digit++) {
        point next = corner_of(*digit);
        paint_line(pen.x, pen.y, next.x, next.y, COLOUR_RED);
        pen = next;
    }
    draw_marker(pen);
}
