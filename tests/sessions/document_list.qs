# With nothing to go back to, the link button where no link is opens the
# list of documents, the cursor on the document left. A file no link can
# spell (capitals on a file system that tells them apart) opens from it,
# and going back returns to the list. The test makes Old-Notes.TXT the
# newest file, so it is listed first, right above the menu.
rest 1
press link
screenshot list.png
press up
press link
screenshot old-notes.png
press mode
type "Hi "
press save
expect-file Old-Notes.TXT "Hi written on a PC\n"
press link
screenshot back-to-list.png
expect-no-file Documents
