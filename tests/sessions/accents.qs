# Writing French, Spanish and German into an empty menu: each accent after its
# letter (the extended shift, then the accent's stroke), the euro sign after
# the punctuation shift, the ligature œ by its own stroke. Saved, the file is
# the text in UTF-8, byte for byte.
write-file menu.txt ""
press mode
type "Ça a déjà été dit, señor Müller: 5 € œuvre"
screenshot accents.png
press save
expect-file menu.txt "Ça a déjà été dit, señor Müller: 5 € œuvre"
