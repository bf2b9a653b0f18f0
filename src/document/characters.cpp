// Characters: the grid holds ISO-8859-15 (Latin-9), one byte a character.
//
// One byte, one cell: the grid's rows, its cursor and every offset stay in
// bytes, and only what crosses into the world outside (a UTF-8 file, a
// file's name, a line of the character table) is turned into or out of
// UTF-8, here. Latin-9 holds every letter of the Western European
// languages, and the euro sign.
#include "app/editor.h"

#include <cstring>

#include "document/latin9_table.inc"

/* ---------- one character ---------- */

static unsigned char byte_of(char c)
{
    return static_cast<unsigned char>(c);
}

uint32_t unicode_of(char c)
{
    return LATIN9_CODE_POINT[byte_of(c)];
}

// Only a handful of code points above U+00FF are in the set: they are looked
// for rather than indexed.
int latin9_of(uint32_t code_point)
{
    if (code_point < 0x100 && LATIN9_CODE_POINT[code_point] == code_point)
        return static_cast<int>(code_point);
    for (int b = 0xA0; b < 0x100; b++)
        if (LATIN9_CODE_POINT[b] == code_point)
            return b;
    return -1;
}

bool is_letter(char c)
{
    return LATIN9_LETTER[byte_of(c)] != 0;
}

bool is_small_letter(char c)
{
    return is_letter(c) && upper_case(c) != c;
}

char upper_case(char c)
{
    return static_cast<char>(LATIN9_UPPER[byte_of(c)]);
}

char lower_case(char c)
{
    return static_cast<char>(LATIN9_LOWER[byte_of(c)]);
}

// The letter under any accent it has, then that letter with the new one: a
// writer who picked the wrong accent writes the right one after it.
char with_accent(char letter, int accent)
{
    const unsigned char base = LATIN9_BASE[byte_of(letter)];
    if (!is_letter(letter))
        return '\0';
    for (int b = 0; b < 0x100; b++)
        if (LATIN9_BASE[b] == base && LATIN9_ACCENT[b] == accent)
            return static_cast<char>(b);
    return '\0';
}

int accent_of(char c)
{
    return LATIN9_ACCENT[byte_of(c)];
}

/* ---------- UTF-8 ---------- */

// An editor's mark before a UTF-8 text that it is one: no character of it.
bool has_byte_order_mark(const char *bytes, int32_t size)
{
    return size >= UTF8_BOM_SIZE && memcmp(bytes, UTF8_BOM, UTF8_BOM_SIZE) == 0;
}

bool has_high_bytes(const char *bytes, int32_t size)
{
    for (int32_t i = 0; i < size; i++)
        if (byte_of(bytes[i]) >= 0x80)
            return true;
    return false;
}

// The code point of the well-formed UTF-8 sequence at `at`, and its length
// in `length`; 0 for a sequence that is not one: cut off, a byte that
// cannot start or continue one, an overlong form, a surrogate or a code
// point past U+10FFFF. (A text that holds U+0000 is refused before this,
// with every other NUL.)
static uint32_t next_code_point(const char *bytes, int32_t size, int32_t at, int32_t &length)
{
    const unsigned char first = byte_of(bytes[at]);
    uint32_t code = 0, least = 0;
    if (first < 0x80) {
        length = 1;
        return first;
    }
    if (first >= 0xC2 && first <= 0xDF) {
        length = 2;
        code = first & 0x1F;
        least = 0x80;
    } else if (first >= 0xE0 && first <= 0xEF) {
        length = 3;
        code = first & 0x0F;
        least = 0x800;
    } else if (first >= 0xF0 && first <= 0xF4) {
        length = 4;
        code = first & 0x07;
        least = 0x10000;
    } else {
        return 0;
    }
    if (at + length > size)
        return 0;
    for (int32_t i = 1; i < length; i++) {
        const unsigned char next = byte_of(bytes[at + i]);
        if ((next & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (next & 0x3F);
    }
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return code;
}

// Turns UTF-8 into Latin-9; `into` may be `bytes` itself, since no
// character grows, or NULL to learn only what the bytes are, which leaves
// them whole for a use as 8-bit text if they are no UTF-8. The text's
// length; -1 when the bytes are not UTF-8; -2 when they are but hold a character outside Latin-9 (its code point in
// `outside`), a combining accent among them: text in its decomposed form.
int32_t utf8_to_latin9(const char *bytes, int32_t size, char *into, uint32_t &outside)
{
    int32_t out = 0;
    int32_t found_outside = 0;
    for (int32_t at = 0; at < size;) {
        int32_t length = 0;
        const uint32_t code = next_code_point(bytes, size, at, length);
        if (code == 0 && byte_of(bytes[at]) != 0)
            return -1;
        const int latin9 = latin9_of(code);
        if (latin9 < 0 && !found_outside) {
            outside = code;
            found_outside = 1;
        }
        // Keep going, for a later byte that shows it is no UTF-8 at all.
        if (!found_outside && into)
            into[out] = static_cast<char>(latin9);
        if (!found_outside)
            out++;
        at += length;
    }
    return found_outside ? -2 : out;
}

// UTF-8 to be shown in the grid's font whatever it holds: each character
// Latin-9 holds as itself, and a '?' for each one it does not hold and each
// byte that begins no character (a name in some 8-bit encoding). A file's
// name shows no control code either; a document's text keeps them, its line
// ends among them, and its NULs, which laying it out drops. `into` may be
// `bytes`. The length.
int32_t utf8_to_shown(const char *bytes, int32_t size, char *into, bool keep_controls)
{
    int32_t out = 0;
    for (int32_t at = 0; at < size;) {
        int32_t length = 1;
        const uint32_t code = next_code_point(bytes, size, at, length);
        const bool begins_none = code == 0 && bytes[at] != '\0';
        int shown = begins_none ? -1 : latin9_of(code);
        if (begins_none)
            length = 1;
        if (!keep_controls && (shown < 0x20 || (shown >= 0x7F && shown < 0xA0)))
            shown = '?';
        into[out++] = static_cast<char>(shown < 0 ? '?' : shown);
        at += length;
    }
    return out;
}

// The bytes a character takes in UTF-8.
int32_t utf8_size(char c)
{
    const uint32_t code = unicode_of(c);
    return code < 0x80 ? 1 : code < 0x800 ? 2 : 3;
}

// Latin-9 into UTF-8: its length, or -1 when it takes more than `room`.
int32_t latin9_to_utf8(const char *text, int32_t length, char *into, int32_t room)
{
    int32_t out = 0;
    for (int32_t i = 0; i < length; i++) {
        const uint32_t code = unicode_of(text[i]);
        const int32_t size = utf8_size(text[i]);
        if (out + size > room)
            return -1;
        if (size == 1) {
            into[out++] = static_cast<char>(code);
        } else if (size == 2) {
            into[out++] = static_cast<char>(0xC0 | (code >> 6));
            into[out++] = static_cast<char>(0x80 | (code & 0x3F));
        } else {
            into[out++] = static_cast<char>(0xE0 | (code >> 12));
            into[out++] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            into[out++] = static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return out;
}
