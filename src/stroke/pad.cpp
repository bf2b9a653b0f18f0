// The stroke pad: the square in the screen's corner that traces the stroke.
#include "app/editor.h"

namespace {

struct point {
    int16_t x, y;
};

// The corner a digit names; digits other than '1' to '4' never stand in a
// stroke that is drawn, and fall on the bottom-left corner.
point make_point(int x, int y)
{
    point p;
    p.x = static_cast<int16_t>(x);
    p.y = static_cast<int16_t>(y);
    return p;
}

point corner_of(char digit)
{
    switch (digit) {
    case '2': return make_point(280, 200);
    case '3': return make_point(312, 200);
    case '4': return make_point(312, 232);
    default: return make_point(280, 232);
    }
}

void draw_marker(point p)
{
    paint_box(p.x - 4, p.y - 4, p.x + 4, p.y + 4, COLOUR_RED);
}

// Where the stroke began, as the chart shows it: a frame in the title bar's
// blue round the first corner, wider than the end marker so that a stroke
// ending where it began shows both, and drawn first so that the outline,
// the trace and the end marker keep every pixel they have without it.
const uint32_t COLOUR_START = COLOUR_BLUE;
const int16_t START_FRAME_REACH = 7;

} // namespace

void draw_stroke_pad()
{
    const char *stroke = editor_state.stroke;
    if (stroke[0] != '\0') {
        point start = corner_of(stroke[0]);
        paint_outline(start.x - START_FRAME_REACH, start.y - START_FRAME_REACH, start.x + START_FRAME_REACH,
                      start.y + START_FRAME_REACH, COLOUR_START);
    }
    paint_outline(280, 200, 312, 232, COLOUR_BLACK);
    if (stroke[0] == '\0') {
        draw_marker(make_point(296, 216));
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

/* ---------- live recognition ---------- */

// Right of the indicator line: what the open stroke would give if it ended
// now, so a missed corner shows before it types the wrong thing.
void draw_stroke_preview()
{
    char text[NOTICE_CHARS + 1];
    uint32_t colour;
    stroke_preview(text, sizeof text, colour);
    if (text[0] != '\0')
        paint_text(PREVIEW_X, PREVIEW_Y, text, colour);
}
