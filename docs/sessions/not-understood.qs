# The README's picture of a stroke not understood: a few words, the shift to
# capitals, then a stroke that matches nothing. The notice shows its corners
# in red, and the spent shift is gone from the indicator line.
press down 8
press link
press mode
type "Notes for the "
command extended
stroke 2121
screenshot docs/not-understood.png
