# Writing a sentence with capitals and punctuation into an empty menu, then saving it.
write-file menu.txt ""
press mode
type "Hello, World! Is it 9 o'clock?"
screenshot typed.png
# A shift stays in force for the next stroke and shows at the bottom left:
# the plain stroke of n then types N, and the lone corner 4 a full stop.
command extended
screenshot extended.png
stroke 1243
command punctuation
screenshot punctuation.png
stroke 4
press save
expect-file menu.txt "Hello, World! Is it 9 o'clock?N."
