# Two lines copied from the menu, pasted into another document behind a
# link, and pasted again back in the menu: what was copied stays across the
# link and the way back.
write-file menu.txt "Shopping list:\nmilk\neggs\n[notes]\n"
write-file notes.txt "Notes\n"
press down 1
press mode
command mark
press mode
press down 2
screenshot selected.png
press mode
command copy
screenshot copied.png
press link
command cursordown
command paste
screenshot pasted.png
press save
expect-file notes.txt "Notes\nmilk\neggs\n"
# No link under the cursor: back to the menu, where [notes] was left.
press link
command paste
press save
expect-file menu.txt "Shopping list:\nmilk\neggs\nmilk\neggs\n[notes]\n"
