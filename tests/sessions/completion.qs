# Finishing words with the accept buttons and the shipped word list: each
# accept types the rest of the word and a space, a held button accepts once,
# and a full stop takes the place of the space after an accepted word.
write-file menu.txt ""
press mode
type "Th"
press accept-1
type "qu"
hold accept-2 5
type "br"
press accept-3
type "."
press save
expect-file menu.txt "The question break."
