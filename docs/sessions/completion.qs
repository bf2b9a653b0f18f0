# The manual's completion picture: a word begun, and the three words that
# would finish it in the band under the text, each after its button's digit.
write-file menu.txt ""
press mode
type "Dear Ann,\nThe qu"
screenshot docs/completion.png
