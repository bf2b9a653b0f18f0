# Needs another editor (session_test starts one before this session) that
# has menu.txt open, with edits of its own in its recovery copy. This one
# shows the file read-only ("Read-only" in the title, "In another editor" on
# the notice line); what it types, saves or leaves by the quit pair touches
# neither the file nor the other's edits.
rest 1
screenshot other-editor.png
press mode
type "mine"
press save
expect-file menu.txt "shared\n"
hold quit-a+quit-b 1
