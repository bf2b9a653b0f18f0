# A word written, a wrong suggestion accepted, a line break: undo takes them
# back one step at a time, redo makes them again, and a new edit after an
# undo drops what could have been redone.
write-file menu.txt ""
press mode
type "The qu"
press accept-2
command linebreak
screenshot written.png
press undo
screenshot undone-break.png
press undo
screenshot undone-accept.png
press redo
screenshot redone-accept.png
type "x"
press redo
screenshot nothing-to-redo.png
press save
expect-file menu.txt "The question x"
