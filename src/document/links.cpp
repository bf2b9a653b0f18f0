// Links between documents: a name in square brackets at the cursor.
//
// The link is sought in the text as a whole, not row by row, so a name that
// wraps into the next row is found like any other; a line break and the fill
// behind it end a name as a space does.
#include "app/editor.h"
#include "document/document_files.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <sys/stat.h>
#include <sys/vfs.h>

/* ---------- finding the link ---------- */

// The offset of the link's '[' when the cursor stands on a link, else -1:
// on its '[', on its ']', or between the two with no other bracket between
// the cursor and either of them. A cursor on a ']' needs only a '[' before it.
static int32_t link_start(const char *text, int32_t length, int32_t c)
{
    int32_t right = -1;
    for (int32_t i = c; i < length; i++)
        if (text[i] == ']') {
            right = i;
            break;
        }
    if (right < 0)
        return -1;
    for (int32_t i = c + 1; i < right; i++)
        if (text[i] == '[')
            return -1;

    int32_t left = -1, closing = -1;
    for (int32_t i = c < length ? c : length - 1; i >= 0 && (left < 0 || closing < 0); i--) {
        if (text[i] == '[' && left < 0)
            left = i;
        if (text[i] == ']' && closing < 0)
            closing = i;
    }
    if (left < 0)
        return -1;
    if (closing >= 0 && closing != c && closing > left)
        return -1;
    return left;
}

/* ---------- names beyond ASCII on disk ---------- */

// A link's name is the grid's Latin-9, and the file it names is made in
// UTF-8, which every file system of today keeps as it is, and PCs read. FAT
// is the exception, and the console's cards are FAT: it keeps long names in
// UTF-16, into which the vfat driver turns a name's bytes by the character
// set the card was mounted with. Mounted for iso8859-1 (Linux's usual
// default), the two bytes of "é" would become two letters, "Ã©", on every PC
// that reads the card. So on FAT, known by statfs or by the mount's type in
// the mount table, a name beyond ASCII is made only when the mount's options
// say UTF-8 ("utf8", "utf8=1", "iocharset=utf8"); where they do not (an
// older kernel may list no character set at all, and FUSE's FAT drivers
// list none) the link is refused, "Name not allowed": the name a PC would
// read is not known. A file of such a name is still reached from the list of
// documents, by the name a PC gave it.

// "\040" in a mount table's field is a space, and so on for tab, newline
// and the backslash.
static void unescape_field(char *field)
{
    char *out = field;
    for (const char *in = field; *in; out++) {
        if (in[0] == '\\' && in[1] >= '0' && in[1] <= '3' && in[2] >= '0' && in[2] <= '7' && in[3] >= '0' &&
            in[3] <= '7') {
            *out = static_cast<char>((in[1] - '0') * 64 + (in[2] - '0') * 8 + (in[3] - '0'));
            in += 4;
        } else {
            *out = *in++;
        }
    }
    *out = '\0';
}

static bool is_fat_type(const char *type)
{
    return strcmp(type, "vfat") == 0 || strcmp(type, "msdos") == 0 || strcmp(type, "fat") == 0 ||
           strcmp(type, "umsdos") == 0 || strcmp(type, "fuse.fusefat") == 0;
}

static bool says_utf8(const char *options)
{
    static const char *const UTF8_OPTIONS[] = {"utf8", "utf8=1", "utf8=yes", "utf8=true", "iocharset=utf8",
                                               "iocharset=utf-8"};
    const size_t length = strlen(options);
    for (size_t at = 0; at < length;) {
        const size_t size = strcspn(options + at, ",");
        for (size_t i = 0; i < sizeof UTF8_OPTIONS / sizeof UTF8_OPTIONS[0]; i++)
            if (strlen(UTF8_OPTIONS[i]) == size && strncasecmp(options + at, UTF8_OPTIONS[i], size) == 0)
                return true;
        at += size + 1;
    }
    return false;
}

// Whether the working folder takes a name in UTF-8 as it is. Its mount is
// the table's last line whose mount point is on the folder's device (a later
// mount hides an earlier one). In doubt, no.
static bool folder_takes_utf8_names()
{
    struct stat here;
    struct statfs fs;
    if (stat(".", &here) != 0 || statfs(".", &fs) != 0)
        return false;
    bool fat = fs.f_type == MSDOS_SUPER_MAGIC, utf8 = false;
    FILE *table = fopen(editor_state.mount_table ? editor_state.mount_table : "/proc/mounts", "r");
    if (!table)
        return !fat;
    char *line = NULL;
    size_t capacity = 0;
    while (getline(&line, &capacity, table) >= 0) {
        // "device mount-point type options dump pass", one space apart.
        char *rest = line;
        strsep(&rest, " ");
        char *point = strsep(&rest, " "), *type = strsep(&rest, " "), *options = strsep(&rest, " \n");
        struct stat on;
        if (!options)
            continue;
        unescape_field(point);
        if (stat(point, &on) != 0 || on.st_dev != here.st_dev)
            continue;
        fat = fs.f_type == MSDOS_SUPER_MAGIC || is_fat_type(type);
        utf8 = says_utf8(options);
    }
    free(line);
    fclose(table);
    return !fat || utf8;
}

/* ---------- the file name ---------- */

// A link makes the name of the file it creates, so beyond the rule for every
// document's name (is_document_name: no folder, so nothing outside the
// working one) the name must be one a FAT card can hold: the console's
// documents live on one, which PCs share. FAT takes none of " * : < > ? \ |
// in a name, and drops a name's trailing dots, so that "a.b." would open
// "a.b" there. The rule is the same on every machine, so that documents
// written on a desktop still link up once copied to a card. The name is
// Latin-9 here: its control codes 0x80-0x9F are no letters of any name, and
// its other characters beyond ASCII go to disk in UTF-8 where the folder
// takes that (folder_takes_utf8_names).
static bool name_allowed(const char *file_name)
{
    if (!is_document_name(file_name) || strpbrk(file_name, "\\\"*:<>?|"))
        return false;
    if (file_name[strlen(file_name) - 1] == '.')
        return false;
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(file_name); *p; p++)
        if (*p >= 0x80 && *p < 0xA0)
            return false;
    return !has_high_bytes(file_name, static_cast<int32_t>(strlen(file_name))) || folder_takes_utf8_names();
}

// Copies at most `limit` characters of the text from `from`, ending before the
// first of the bytes in `stops` (or at the text's end).
static void take_part(const char *text, int32_t length, int32_t from, int limit,
                      const char *stops, char *part)
{
    int n = 0;
    while (n < limit && from + n < length && !strchr(stops, text[from + n]))
        n++;
    memcpy(part, text + from, static_cast<size_t>(n));
    part[n] = '\0';
}

// Builds "name.ext" from the link whose '[' stands at `left`: the name ends
// at a ']', a space or a '.', after LINK_NAME_MAX characters at most. False
// when nothing is left of the name (as in [], [ notes] or [.txt]).
static bool link_file_name(const char *text, int32_t length, int32_t left, char *file_name)
{
    char name[LINK_NAME_MAX + 1];
    char extension[LINK_EXT_LENGTH + 1] = "txt";

    // The extension follows the first '.' of the link. A short one ends at
    // the ']', so that [notes.md] names notes.md; a line end or a space ends
    // it too.
    for (int32_t i = left + 1; i < length && text[i] != ']'; i++)
        if (text[i] == '.') {
            char given[LINK_EXT_LENGTH + 1];
            take_part(text, length, i + 1, LINK_EXT_LENGTH, "] \n", given);
            if (given[0] != '\0')
                memcpy(extension, given, sizeof given);
            break;
        }

    take_part(text, length, left + 1, LINK_NAME_MAX, "] .", name);
    if (name[0] == '\0')
        return false;
    // The name a link makes is in lower case, so that [Notes] and [notes]
    // are one file on every disk, not only on a card ([Été] and [été] too);
    // a file of another case is opened from the list of documents by its own
    // name.
    snprintf(file_name, NAME_SIZE, "%s.%s", name, extension);
    lowercase_name(file_name);
    return true;
}

/* ---------- following it ---------- */

// The link the cursor stands on; failing that, the one whose ']' is just
// before it, where the cursor is the moment a link has been written.
static int32_t link_at_cursor(const char *text, int32_t length)
{
    int32_t c = editor_state.cursor;
    int32_t left = link_start(text, length, c);
    if (left < 0 && c > 0 && c <= length && text[c - 1] == ']')
        left = link_start(text, length, c - 1);
    return left;
}

// The document being left is saved first; if that fails, the editor stays
// on it, or its unsaved text would be lost. With no edits to lose it moves on
// all the same: a card that is full or a file the user made read-only must
// not shut the user in a document they only read. A document whose file was
// refused at start-up is never saved, so it is simply left, and the user is
// told when edits went with it.
static bool leave_document(bool &edits_dropped)
{
    edits_dropped = editor_state.save.locked && editor_state.save.unsaved;
    return editor_state.save.locked || try_save_document() || !editor_state.save.unsaved;
}

// A notice of the document left (its "Saved") would read as one of the
// document arriving; only what opening it says stands.
static void open_document(const char *file_name, bool edits_dropped)
{
    clear_notice();
    drop_open_stroke();
    memcpy(editor_state.prev_doc_name, editor_state.doc_name, NAME_SIZE);
    // The name may be a literal shorter than doc_name (the list's own).
    snprintf(editor_state.doc_name, NAME_SIZE, "%s", file_name);
    load_document();
    if (edits_dropped)
        show_notice("Edits not saved", COLOUR_RED);
}

// Remembers the document a link leaves, for the way back; the oldest step
// makes room when the trail is full.
static void remember_step(const back_step &step)
{
    if (editor_state.back_trail_count == BACK_TRAIL_SIZE) {
        memmove(editor_state.back_trail, editor_state.back_trail + 1,
                sizeof(back_step) * (BACK_TRAIL_SIZE - 1));
        editor_state.back_trail_count--;
    }
    editor_state.back_trail[editor_state.back_trail_count++] = step;
}

// The document being left is remembered for the way back, unless the
// editor stayed where it was (a refused file, a link to the document itself).
static void go_to_document(const char *file_name)
{
    bool edits_dropped;
    if (!leave_document(edits_dropped))
        return;
    back_step step;
    memcpy(step.doc_name, editor_state.doc_name, NAME_SIZE);
    step.cursor = editor_state.cursor;
    step.view_top = editor_state.view_top;
    open_document(file_name, edits_dropped);
    if (strcmp(editor_state.doc_name, step.doc_name) != 0)
        remember_step(step);
    write_state_file();
}

// In the list of documents, a line names its file whatever the file's name;
// elsewhere the link at the cursor does.
bool follow_link()
{
    char file_name[NAME_SIZE] = {};
    if (editor_state.read_only) {
        if (!listed_document_at_cursor(file_name))
            return false;
        go_to_document(file_name);
        // From the narrowed list, onto the term the document was listed for.
        const int32_t found = find_in_grid(editor_state.find.sought, -1);
        if (editor_state.find.narrowed && !editor_state.read_only && found >= 0) {
            editor_state.cursor = found;
            view_on_cursor();
        }
        return true;
    }
    const char *text = editor_state.text_grid;
    int32_t length = text_length();
    int32_t left = link_at_cursor(text, length);
    if (left < 0)
        return false;
    // Brackets that hold no file name ([], [ x]) are a link that goes
    // nowhere: the press does nothing, and is not taken as a way back. One
    // whose name no file may have ([a/b], [a:b]) goes nowhere either, and
    // says why: the document stays as it is, its edits unsaved.
    char name[NAME_SIZE];
    if (!link_file_name(text, length, left, name))
        return true;
    const int32_t size = static_cast<int32_t>(strlen(name));
    const int32_t on_disk = name_allowed(name) ? latin9_to_utf8(name, size, file_name, NAME_SIZE - 1) : -1;
    if (on_disk < 0) {
        show_notice("Name not allowed", COLOUR_RED);
        return true;
    }
    file_name[on_disk] = '\0';
    go_to_document(file_name);
    return true;
}

void open_found_list()
{
    go_to_document(DOCUMENT_LIST_NAME);
}

// Back to the document the last link was followed from, saving first just as
// following a link does, with the cursor where it was when the link was taken.
// With nothing to go back to, the list of documents opens: every document is
// within reach, a link to it or not.
void go_back()
{
    // Back from the narrowed list: the next list is the whole one again.
    if (editor_state.read_only)
        editor_state.find.narrowed = 0;
    if (editor_state.back_trail_count == 0) {
        go_to_document(DOCUMENT_LIST_NAME);
        return;
    }
    bool edits_dropped;
    if (!leave_document(edits_dropped))
        return;
    back_step step = editor_state.back_trail[--editor_state.back_trail_count];
    open_document(step.doc_name, edits_dropped);
    // The list is made afresh, and its lines may have changed places since:
    // its cursor goes onto the document just left.
    if (strcmp(editor_state.doc_name, step.doc_name) == 0 && editor_state.read_only)
        cursor_to_listed_document(editor_state.prev_doc_name);
    else if (strcmp(editor_state.doc_name, step.doc_name) == 0)
        place_cursor(step.cursor, step.view_top);
    write_state_file();
}

// The file may have changed since the place was taken: the cursor is kept in
// its text (the frame loop would pull it back too, but the view with it only
// a row a frame), on a place where typing works: one in the fill behind a
// line's '\n' goes back onto that '\n', the nearest place of its line. The
// view keeps the cursor on the screen.
void place_cursor(int32_t cursor, int32_t view_top)
{
    int32_t length = text_length();
    editor_state.cursor = cursor < length ? cursor : length;
    const char *cells = editor_state.text_grid + editor_state.cursor / ROW_WIDTH * ROW_WIDTH;
    if (const char *line_end = static_cast<const char *>(memchr(cells, '\n', editor_state.cursor % ROW_WIDTH)))
        editor_state.cursor = static_cast<int32_t>(line_end - editor_state.text_grid);
    const int32_t row = editor_state.cursor - editor_state.cursor % ROW_WIDTH;
    int32_t top = view_top - view_top % ROW_WIDTH;
    if (top > row)
        top = row;
    if (top < row - VIEW_BYTES + ROW_WIDTH)
        top = row - VIEW_BYTES + ROW_WIDTH;
    editor_state.view_top = top > 0 ? top : 0;
}
