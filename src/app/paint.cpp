// The paint list: a frame written down as the platform's paint commands
// before any is painted.
//
// The screen is a function of editor_state, so two frames whose lists are the
// same bytes give the same pixels, and a frame whose list differs from the one
// on screen only needs painting where the differing calls touch. There the
// whole list is painted again, in order, clipped to that rectangle, which is
// exactly what a full redraw gives inside it. Most frames of a reader who rests
// the stick paint nothing at all, and a typed letter paints one row and the pad.
#include "app/editor.h"
#include "platform/platform.h"

#include <cstring>

namespace {

/* ---------- recording ---------- */

paint_command *next_command(paint_kind kind, int x1, int y1, int x2, int y2, uint32_t colour)
{
    paint_list &list = editor_state.paint.frame;
    // The list holds every call a frame can make (the longest stroke's trace
    // included); should one ever not fit, the frame is painted whole from
    // what fits and the next one is painted whole again.
    if (list.count == MAX_PAINT_COMMANDS) {
        editor_state.paint.overflowed = 1;
        return NULL;
    }
    paint_command &command = list.commands[list.count++];
    memset(&command, 0, sizeof command);
    command.kind = kind;
    command.x1 = static_cast<int16_t>(x1);
    command.y1 = static_cast<int16_t>(y1);
    command.x2 = static_cast<int16_t>(x2);
    command.y2 = static_cast<int16_t>(y2);
    command.colour = colour;
    return &command;
}

/* ---------- rectangles ---------- */

struct box {
    int x1, y1, x2, y2;   // both corners included; empty when x1 > x2 or y1 > y2
};

box make_box(int x1, int y1, int x2, int y2)
{
    box b;
    b.x1 = x1;
    b.y1 = y1;
    b.x2 = x2;
    b.y2 = y2;
    return b;
}

bool is_empty(const box &b) { return b.x1 > b.x2 || b.y1 > b.y2; }

bool overlap(const box &a, const box &b)
{
    return a.x1 <= b.x2 && b.x1 <= a.x2 && a.y1 <= b.y2 && b.y1 <= a.y2;
}

bool contains(const box &outer, const box &inner)
{
    return outer.x1 <= inner.x1 && inner.x2 <= outer.x2 && outer.y1 <= inner.y1 && inner.y2 <= outer.y2;
}

box intersection(const box &a, const box &b)
{
    return make_box(a.x1 > b.x1 ? a.x1 : b.x1, a.y1 > b.y1 ? a.y1 : b.y1, a.x2 < b.x2 ? a.x2 : b.x2,
                    a.y2 < b.y2 ? a.y2 : b.y2);
}

box joined(const box &a, const box &b)
{
    return make_box(a.x1 < b.x1 ? a.x1 : b.x1, a.y1 < b.y1 ? a.y1 : b.y1, a.x2 > b.x2 ? a.x2 : b.x2,
                    a.y2 > b.y2 ? a.y2 : b.y2);
}

int area(const box &b) { return (b.x2 - b.x1 + 1) * (b.y2 - b.y1 + 1); }

// The pixels a call can touch, within the screen. Boxes and lines include
// both end points; a text is 8 by 8 pixels a character.
box extent(const paint_command &c)
{
    box b;
    if (c.kind == PAINT_TEXT) {
        int length = static_cast<int>(strnlen(c.text, PAINT_TEXT_SIZE));
        b = make_box(c.x1, c.y1, c.x1 + 8 * length - 1, c.y1 + 7);
    } else {
        b = make_box(c.x1 < c.x2 ? c.x1 : c.x2, c.y1 < c.y2 ? c.y1 : c.y2, c.x1 > c.x2 ? c.x1 : c.x2,
                     c.y1 > c.y2 ? c.y1 : c.y2);
    }
    if (b.x1 < 0) b.x1 = 0;
    if (b.y1 < 0) b.y1 = 0;
    if (b.x2 > SCREEN_WIDTH - 1) b.x2 = SCREEN_WIDTH - 1;
    if (b.y2 > SCREEN_HEIGHT - 1) b.y2 = SCREEN_HEIGHT - 1;
    return b;
}

// The rectangles to paint again. Overlapping ones are joined, so no pixel is
// painted twice; when there are too many, the pair that grows least is joined.
struct dirty_set {
    box boxes[MAX_DIRTY_RECTS];
    int count;

    dirty_set() : count(0) {}

    void add(box b)
    {
        if (is_empty(b))
            return;
        for (;;) {
            int hit = -1;
            for (int i = 0; i < count && hit < 0; i++)
                if (overlap(boxes[i], b))
                    hit = i;
            if (hit < 0)
                break;
            b = joined(b, boxes[hit]);
            boxes[hit] = boxes[--count];
        }
        if (count == MAX_DIRTY_RECTS) {
            int best = 0, best_growth = -1;
            for (int i = 0; i < count; i++) {
                int growth = area(joined(boxes[i], b)) - area(boxes[i]);
                if (best_growth < 0 || growth < best_growth) {
                    best = i;
                    best_growth = growth;
                }
            }
            b = joined(b, boxes[best]);
            boxes[best] = boxes[--count];
            add(b);
            return;
        }
        boxes[count++] = b;
    }
};

/* ---------- which calls changed ---------- */

bool same(const paint_command &a, const paint_command &b) { return memcmp(&a, &b, sizeof a) == 0; }

// The calls of either list that the other lacks, as the rectangles they touch.
// Calls kept by both, in the same order, paint the same pixels outside those
// rectangles; a longest common subsequence finds the most of them. Frames
// differ little, so the equal start and end are taken off first and the table
// is only built for the few calls between.
void mark_changed_calls(const paint_list &old_list, const paint_list &new_list, dirty_set &dirty)
{
    const paint_command *a = old_list.commands, *b = new_list.commands;
    int n = old_list.count, m = new_list.count;
    int head = 0;
    while (head < n && head < m && same(a[head], b[head]))
        head++;
    int tail = 0;
    while (tail < n - head && tail < m - head && same(a[n - 1 - tail], b[m - 1 - tail]))
        tail++;
    a += head;
    b += head;
    n -= head + tail;
    m -= head + tail;

    // A long stroke's trace redrawn from another corner is a lot of calls;
    // past the table's size, every call between is taken as changed.
    if (n > MOST_COMPARED_CALLS || m > MOST_COMPARED_CALLS) {
        for (int k = 0; k < n; k++)
            dirty.add(extent(a[k]));
        for (int k = 0; k < m; k++)
            dirty.add(extent(b[k]));
        return;
    }
    int16_t (*common)[MOST_COMPARED_CALLS + 1] = editor_state.paint.common_calls;
    for (int i = n; i >= 0; i--)
        for (int j = m; j >= 0; j--) {
            if (i == n || j == m)
                common[i][j] = 0;
            else if (same(a[i], b[j]))
                common[i][j] = static_cast<int16_t>(common[i + 1][j + 1] + 1);
            else
                common[i][j] = common[i + 1][j] > common[i][j + 1] ? common[i + 1][j] : common[i][j + 1];
        }
    int i = 0, j = 0;
    while (i < n || j < m) {
        if (i < n && j < m && same(a[i], b[j])) {
            i++;
            j++;
        } else if (j == m || (i < n && common[i + 1][j] >= common[i][j + 1])) {
            dirty.add(extent(a[i++]));
        } else {
            dirty.add(extent(b[j++]));
        }
    }
}

// A slanted line cut by a clip rectangle is drawn from the cut's end points,
// which need not lie on the pixels of the whole line: a rectangle that cuts
// one is widened to take it whole.
void take_lines_whole(const paint_list &list, dirty_set &dirty)
{
    for (bool widened = true; widened;) {
        widened = false;
        for (int k = 0; k < list.count && !widened; k++) {
            const paint_command &c = list.commands[k];
            if (c.kind != PAINT_LINE || c.x1 == c.x2 || c.y1 == c.y2)
                continue;
            box line = extent(c);
            for (int d = 0; d < dirty.count && !widened; d++)
                if (overlap(dirty.boxes[d], line) && !contains(dirty.boxes[d], line)) {
                    box grown = joined(dirty.boxes[d], line);
                    dirty.boxes[d] = dirty.boxes[--dirty.count];
                    dirty.add(grown);
                    widened = true;
                }
        }
    }
}

/* ---------- painting ---------- */

screen_rect as_rect(const box &b)
{
    screen_rect r;
    r.x = static_cast<int16_t>(b.x1);
    r.y = static_cast<int16_t>(b.y1);
    r.w = static_cast<int16_t>(b.x2 - b.x1 + 1);
    r.h = static_cast<int16_t>(b.y2 - b.y1 + 1);
    return r;
}

void note_dirty(const box &b)
{
    editor_state.paint.dirty[editor_state.paint.dirty_count++] = as_rect(b);
}

/* ---------- scrolling ---------- */

// The text rows' band, inside the cursor cells' outer lines (the top one
// lies on the title bar's last line, the bottom one under the text). Every
// row's text lies wholly inside it, and only text and boxes touch it.
const box TEXT_AREA = {0, 17, SCREEN_WIDTH - 1, 175};
const int ROW_PIXELS = 16;

// The part of a call that paints inside `area`: a box is cut to the area, a
// call inside it is kept, a call outside it is dropped (false). A call that
// crosses the area's edge and cannot be cut so makes `whole` false: the
// area's pixels cannot be told from the list then.
bool cut_to(const paint_command &c, const box &area, paint_command &out, bool &whole)
{
    out = c;
    box b = extent(c);
    if (!overlap(b, area))
        return false;
    if (contains(area, b))
        return true;
    if (c.kind != PAINT_BOX) {
        whole = false;
        return false;
    }
    box cut = intersection(b, area);
    out.x1 = static_cast<int16_t>(cut.x1);
    out.y1 = static_cast<int16_t>(cut.y1);
    out.x2 = static_cast<int16_t>(cut.x2);
    out.y2 = static_cast<int16_t>(cut.y2);
    return true;
}

// What a call leaves in `kept` once the pixels of `area` are moved down by
// `dy`: its part inside the area, moved, and cut to the part of the area
// that the move filled.
bool moved_within(const paint_command &c, const box &area, int dy, const box &kept, paint_command &out,
                  bool &whole)
{
    paint_command part;
    if (!cut_to(c, area, part, whole))
        return false;
    part.y1 = static_cast<int16_t>(part.y1 + dy);
    part.y2 = static_cast<int16_t>(part.y2 + dy);
    return cut_to(part, kept, out, whole);
}

bool restrict_list(const paint_list &from, const box &area, int dy, const box &kept, paint_list &to)
{
    bool whole = true;
    to.count = 0;
    for (int k = 0; k < from.count && whole; k++)
        if (moved_within(from.commands[k], area, dy, kept, to.commands[to.count], whole))
            to.count++;
    return whole;
}

void add_cut(dirty_set &dirty, const box &b, const box &area)
{
    box cut = intersection(b, area);
    dirty.add(cut);
}

// The view moved by whole rows: the text band's pixels are moved along with
// it, which costs a copy instead of painting every glyph again, and only
// what then still differs is painted. Inside the band the screen is now the
// shown frame moved, outside it the shown frame itself, so each part is
// compared with its own list. False, with nothing moved, when the band's
// pixels cannot be told from the lists.
bool scroll_text_rows(int rows, const paint_list &now, dirty_set &dirty)
{
    paint_list &moved_shown = editor_state.paint.moved_shown, &now_kept = editor_state.paint.now_kept;
    const int dy = -rows * ROW_PIXELS;
    const int top = TEXT_AREA.y1, bottom = TEXT_AREA.y2;
    // What the move fills from the shown frame, and the rows it brings in.
    const box kept = dy < 0 ? make_box(TEXT_AREA.x1, top, TEXT_AREA.x2, bottom + dy)
                            : make_box(TEXT_AREA.x1, top + dy, TEXT_AREA.x2, bottom);
    const box brought = dy < 0 ? make_box(TEXT_AREA.x1, bottom + dy + 1, TEXT_AREA.x2, bottom)
                               : make_box(TEXT_AREA.x1, top, TEXT_AREA.x2, top + dy - 1);
    if (!restrict_list(editor_state.paint.shown, TEXT_AREA, dy, kept, moved_shown) ||
        !restrict_list(now, kept, 0, kept, now_kept))
        return false;

    if (!platform_move_rows(kept.y1, kept.y2, dy))
        return false;

    dirty.add(brought);
    dirty_set inside, outside;
    mark_changed_calls(moved_shown, now_kept, inside);
    for (int d = 0; d < inside.count; d++)
        add_cut(dirty, inside.boxes[d], kept);
    mark_changed_calls(editor_state.paint.shown, now, outside);
    for (int d = 0; d < outside.count; d++) {
        add_cut(dirty, outside.boxes[d], make_box(0, 0, SCREEN_WIDTH - 1, top - 1));
        add_cut(dirty, outside.boxes[d], make_box(0, bottom + 1, SCREEN_WIDTH - 1, SCREEN_HEIGHT - 1));
    }
    return true;
}

// Only the calls in use: the whole list is some twenty kilobytes.
void keep_as_shown(const paint_list &list)
{
    editor_state.paint.shown.count = list.count;
    memcpy(editor_state.paint.shown.commands, list.commands, static_cast<size_t>(list.count) * sizeof list.commands[0]);
}

} // namespace

/* ---------- the calls a frame is drawn with ---------- */

void start_paint()
{
    editor_state.paint.frame.count = 0;
    editor_state.paint.overflowed = 0;
}

void paint_box(int x1, int y1, int x2, int y2, uint32_t colour)
{
    next_command(PAINT_BOX, x1, y1, x2, y2, colour);
}

void paint_outline(int x1, int y1, int x2, int y2, uint32_t colour)
{
    next_command(PAINT_OUTLINE, x1, y1, x2, y2, colour);
}

void paint_line(int x1, int y1, int x2, int y2, uint32_t colour)
{
    next_command(PAINT_LINE, x1, y1, x2, y2, colour);
}

// A text longer than a command holds is cut: nothing the screen shows is
// longer than a row of the grid.
void paint_text(int x, int y, const char *text, uint32_t colour)
{
    paint_command *command = next_command(PAINT_TEXT, x, y, x, y, colour);
    if (command)
        strncpy(command->text, text, PAINT_TEXT_SIZE - 1);
}

/* ---------- painting what changed ---------- */

// Whether this frame's view is the shown one moved by a few whole rows, and
// by how many (the text then moves up by that many rows on screen).
static int rows_scrolled()
{
    if (!editor_state.paint.screen_shown)
        return 0;
    int rows = (editor_state.view_top - editor_state.paint.shown_view_top) / ROW_WIDTH;
    return rows > -VISIBLE_ROWS && rows < VISIBLE_ROWS ? rows : 0;
}

void paint_changes()
{
    const paint_list &now = editor_state.paint.frame;
    editor_state.paint.dirty_count = 0;

    dirty_set dirty;
    bool scrolled = false;
    if (!editor_state.paint.screen_shown || editor_state.paint.redraw_all || editor_state.paint.overflowed)
        dirty.add(make_box(0, 0, SCREEN_WIDTH - 1, SCREEN_HEIGHT - 1));
    else if (rows_scrolled() != 0 && scroll_text_rows(rows_scrolled(), now, dirty))
        scrolled = true;
    else
        mark_changed_calls(editor_state.paint.shown, now, dirty);
    take_lines_whole(now, dirty);

    for (int d = 0; d < dirty.count; d++) {
        const box &b = dirty.boxes[d];
        const screen_rect clip = as_rect(b);
        platform_clip(&clip);
        for (int k = 0; k < now.count; k++)
            if (overlap(extent(now.commands[k]), b))
                platform_paint(now.commands[k]);
    }
    platform_clip(NULL);

    // What changed on screen: what was painted, and the text moved whole.
    if (scrolled)
        dirty.add(TEXT_AREA);
    for (int d = 0; d < dirty.count; d++)
        note_dirty(dirty.boxes[d]);

    // An overflowed list is not the whole frame, so it cannot stand for the
    // screen: the next frame is painted whole again.
    keep_as_shown(now);
    editor_state.paint.screen_shown = !editor_state.paint.overflowed;
    editor_state.paint.shown_view_top = editor_state.view_top;
}
