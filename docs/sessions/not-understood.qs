# The manual's picture of a stroke not understood: a few words, the shift to
# capitals, then a stroke that matches nothing, read again or not. The notice
# shows its corners in red, and the shift stays on the indicator line for the
# next try.
press down 8
press link
press mode
type "Notes for the "
command extended
stroke 4242
screenshot docs/not-understood.png
