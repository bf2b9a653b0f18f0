# The next start after killed_with_edits.qs or refused_then_quit.qs: the
# edits come back ("Recovered"), but "Changed on disk" stands, since the copy
# says it was made from the file before the other program's line. One press
# of save does not write over that line, a press two seconds later is a
# first press again, and only a second press right after it writes.
rest 1
screenshot recovered.png
press save
expect-file menu.txt "hello\ntheirs\n"
screenshot refused.png
rest 45
press save
expect-file menu.txt "hello\ntheirs\n"
press save
expect-file menu.txt "mine hello\n"
