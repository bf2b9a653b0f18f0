# Part of a story across a restart (session_test runs it, then
# after_outside_change.qs in the same folder): another program changes the
# file, save is refused ("Changed on disk"), and a shutdown's quit request
# ends the editor, its edits kept in the recovery copy.
write-file menu.txt "hello\n"
press mode
type "mine "
write-file menu.txt "hello\ntheirs\n"
press save
expect-file menu.txt "hello\ntheirs\n"
quit
