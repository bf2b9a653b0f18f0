# From the menu to a document that does not exist yet, writing in it, saving,
# and back to the menu by a link in it.
expect-no-file notes.txt
rest 1
screenshot menu.png
# [notes] starts the menu's ninth line.
press down 8
press link
screenshot notes.png
press mode
type "Back to the [menu]"
press save
expect-file notes.txt "Back to the [menu]"
command cursorleft
press link
screenshot back.png
