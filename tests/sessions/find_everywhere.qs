# The term looked for in every document: the link button while the prompt is
# open lists only the documents that hold it, each with its first line that
# does; opening one puts the cursor on that place, and going back comes back
# to the narrowed list.
write-file menu.txt "Start here\n"
write-file notes.txt "Buy milk\nCall Ann about the fox\n"
write-file plans.txt "Nothing here\n"
write-file old.txt "The FOX ran\n"
age menu.txt 300
age notes.txt 200
age plans.txt 100
age old.txt 400
press mode
command find
type "fox"
press link
screenshot found-list.png
command cursordown
press link
screenshot opened.png
press link
screenshot back-in-list.png
