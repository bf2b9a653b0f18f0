# The manual's recovery picture: the editor starts where a power cut left a
# recovery file beside the menu, and shows its text, unsaved, with the notice.
write-file menu.txt "Quillet\n\nSee [notes] for the list.\n"
write-file .menu.txt.recovery "Quillet\n\nSee [notes] for the list.\nTyped just before the batteries died"
rest 2
screenshot docs/recovered.png
