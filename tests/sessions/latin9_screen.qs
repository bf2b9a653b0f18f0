# A document of Latin-9 text in an 8-bit file: each character one cell, drawn
# in its own glyph, and a C1 control byte a box; the cursor walks over them.
write-file menu.txt "\xC7a d\xE9j\xE0 \xA4 \xBD\x85 \xC0\xC9\xCE\xD5\xDC \xDF\xE6\xF8\xFF \xA6\xA8\xB4\xB8\xBC\xBD\xBE\n"
rest 1
screenshot latin9.png
press right 12
screenshot latin9-cursor.png
expect-file menu.txt "\xC7a d\xE9j\xE0 \xA4 \xBD\x85 \xC0\xC9\xCE\xD5\xDC \xDF\xE6\xF8\xFF \xA6\xA8\xB4\xB8\xBC\xBD\xBE\n"
