# The stick moves the cursor in cursor mode; in stroke mode the cursor
# commands of the character table do.
write-file menu.txt "first line\nsecond\nthird line here\n"
press down 2
press right 5
hold up 1
screenshot stick.png
press mode
command cursorup
command cursorright 2
screenshot commands.png
type "X"
# Down from column 8 onto the shorter line lands on its end.
command cursordown
type "!"
screenshot typed.png
press save
expect-file menu.txt "first lXine\nsecond!\nthird line here\n"
