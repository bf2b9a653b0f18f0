# The editor is killed with its edits in the recovery copy; another program
# then adds a line to the file. The next start brings the edits back
# ("Recovered"), but "Changed on disk" stands: one press of save does not
# write over the added line, a press two seconds later is a first press
# again, and only a second press right after it writes.
write-file menu.txt "hello\n"
press mode
type "mine "
rest 40
write-file menu.txt "hello\ntheirs\n"
restart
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
