# The manual's writing picture: from the menu to a notes document, a few lines
# written, and the next letter, an n (1243), on the pad before the stick rests.
press down 8
press link
press mode
type "Shopping list\n- milk\n- bread, eggs\n- call Ann at 5pm?\n\nNotes for the "
corners 1243
screenshot docs/writing.png
