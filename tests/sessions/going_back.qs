# A link followed the moment it is written, then back with the link button
# pressed where there is no link, one document at a time.
press down 8
press link
screenshot notes.png
press mode
type "Hi [todo]"
# The cursor stands just after the ']'.
press link
screenshot todo.png
expect-file notes.txt "Hi [todo]"
# An empty document: no link anywhere, so the button goes back, and the
# cursor is where it was, just after the ']'. Nothing was written in it, so
# no file was made for it.
press link
screenshot back-in-notes.png
expect-no-file todo.txt
press mode
press left 7
press link
screenshot back-in-menu.png
# The cursor is back on [notes]. Off it, with nothing left to go back to,
# the press opens the list of documents, the cursor right above the newest.
# The files' ages give the list its order (the menu, copied in just now,
# comes first), whatever second the session runs in.
press up 8
age notes.txt 30
age help.txt 86400
age words.txt 86401
press link
screenshot list.png
