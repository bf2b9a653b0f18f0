# Part of a story across a restart (session_test runs it, then
# after_outside_change.qs in the same folder): the editor has edits in its
# recovery copy when the session ends, as a kill would end it, writing
# nothing more; another program then adds a line to the file.
write-file menu.txt "hello\n"
press mode
type "mine "
rest 40
write-file menu.txt "hello\ntheirs\n"
