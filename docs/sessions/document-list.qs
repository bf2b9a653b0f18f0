# The README's picture of the list of documents: a few documents written,
# then the link button where there is no link and nothing to go back to.
write-file notes.txt "Shopping list\n- milk\n"
write-file Trip-To-Lisbon.TXT "Day one: the tram up to the castle.\n"
write-file todo.txt "call Ann\n"
rest 1
press link
screenshot docs/document-list.png
