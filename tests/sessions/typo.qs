# A stray letter at the end of a line, found from the start of the next one:
# backspace joins the two lines, deletes the letter, and a line break splits
# them again.
write-file menu.txt ""
press mode
type "dogz\ncat"
command cursorleft 3
screenshot before.png
command backspace
screenshot joined.png
command backspace
command linebreak
screenshot fixed.png
press save
expect-file menu.txt "dog\ncat"
