# A kill inside an in-place rewrite left notes.txt torn: the start of the new
# text, then the zeros the rewrite had reserved. Its recovery copy holds the
# whole text. Opening it shows that text and says the file may be torn; an
# edit undone leaves the file as much in need of its save as before; one save
# puts the whole text back and the copy goes.
write-file notes.txt "Back to the [menu]\nDear diary, t\x00\x00\x00\x00\x00\x00\x00"
write-file .notes.txt.recovery "Back to the [menu]\nDear diary, today I wrote.\n"
rest 1
# [notes] starts the menu's ninth line.
press down 8
press link
screenshot recovered.png
rest 40
screenshot torn.png
press mode
type "x"
press undo
rest 40
screenshot undone.png
press save
expect-file notes.txt "Back to the [menu]\nDear diary, today I wrote.\n"
expect-no-file .notes.txt.recovery
screenshot repaired.png
