# A line cut out is one undo step: undo puts it back whole, redo takes it out
# again. On the list of documents, which is never edited, a cut copies.
write-file menu.txt "one\ntwo\nthree\n"
press down 1
press mode
command mark
command cursordown
screenshot marked.png
command cut
screenshot cut.png
press undo
screenshot undone.png
press redo
press undo
press save
expect-file menu.txt "one\ntwo\nthree\n"
# No link and nothing to go back to: the list of documents.
press link
command mark
command cursordown
command cut
screenshot list-cut.png
