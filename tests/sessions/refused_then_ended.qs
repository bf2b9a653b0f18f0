# Save is refused because another program changed the file ("Changed on
# disk"), and the editor then gets a shutdown's quit request: the edits go
# into the recovery copy. The next start brings them back with "Changed on
# disk" still standing, so one press never writes over the other program's
# text; the second does.
write-file menu.txt "hello\n"
press mode
type "mine "
write-file menu.txt "hello\ntheirs\n"
press save
expect-file menu.txt "hello\ntheirs\n"
quit
restart
rest 1
press save
expect-file menu.txt "hello\ntheirs\n"
press save
expect-file menu.txt "mine hello\n"
