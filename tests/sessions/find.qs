# Finding a word: the find stroke opens the prompt in the notice line, the
# strokes write the term there, a line break finds it. Find next goes on to
# the next place, in capitals too, with the view following it far down and
# back to the top past the end; a term that is nowhere leaves the cursor.
write-file menu.txt "the quick brown fox\nline 1\nline 2\nline 3\nline 4\nline 5\nline 6\nline 7\nline 8\nline 9\nline 10\nline 11\nline 12\nline 13\nline 14\nline 15\nline 16\nline 17\nline 18\nline 19\nline 20\nline 21\nline 22\nline 23\na FOX again\nend\n"
press mode
command find
type "fx"
command backspace
type "ox"
screenshot prompt.png
command linebreak
screenshot found.png
command findnext
screenshot found-again.png
command findnext
screenshot from-the-top.png
command find
type "zebra"
press mode
screenshot not-found.png
# The mode button ended the prompt: a second press switches the mode.
rest 40
press mode
screenshot cursor-mode.png
