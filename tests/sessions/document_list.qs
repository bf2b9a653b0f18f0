# With nothing to go back to, the link button where no link is opens the
# list of documents, the cursor right above the newest document. A file no
# link can spell (capitals, on a file system that tells them apart) opens
# from it, and going back returns to the list, the cursor on that file. The
# menu, copied in just now, is the newest; the file from a PC comes next.
write-file Old-Notes.TXT "written on a PC\n"
age Old-Notes.TXT 60
age help.txt 86400
age words.txt 86401
rest 1
press link
screenshot list.png
press down 2
press link
screenshot old-notes.png
press mode
type "Hi "
press save
expect-file Old-Notes.TXT "Hi written on a PC\n"
press link
screenshot back-to-list.png
expect-no-file Documents
