# The manual's picture of the list of documents: a few documents written,
# then the link button where there is no link and nothing to go back to.
# Each file is given its age, so the list's order (newest first) is the same
# whenever the picture is made; the menu, copied in just now, is the newest.
write-file notes.txt "Shopping list\n- milk\n"
write-file Trip-To-Lisbon.TXT "Day one: the tram up to the castle.\n"
write-file todo.txt "call Ann\n"
age todo.txt 60
age notes.txt 3600
age Trip-To-Lisbon.TXT 86400
age help.txt 900000
age words.txt 900001
rest 1
press link
screenshot docs/document-list.png
