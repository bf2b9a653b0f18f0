# Breaking a line in the middle and at its end, and joining it back.
write-file menu.txt "abcdef\nxyz\n"
press right 3
press mode
command linebreak
screenshot broken.png
press save
expect-file menu.txt "abc\ndef\nxyz\n"
command backspace
screenshot joined.png
press save
expect-file menu.txt "abcdef\nxyz\n"
# On the line's end: a new empty line below it.
command cursorright 3
command linebreak
screenshot empty-line.png
press save
expect-file menu.txt "abcdef\n\nxyz\n"
