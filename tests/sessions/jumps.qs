# In cursor mode the diagonals jump: up-left (Home) to the line's start,
# down-left (End) to its end, up-right and down-right (PageUp, PageDown) a
# screen of rows, the view with the cursor. Line n holds n letters, so the
# top row's length tells which line the view starts at.
write-file menu.txt "a\nbb\nccc\ndddd\neeeee\nffffff\nggggggg\nhhhhhhhh\niiiiiiiii\njjjjjjjjjj\nkkkkkkkkkkk\nllllllllllll\nmmmmmmmmmmmmm\nnnnnnnnnnnnnnn\nooooooooooooooo\npppppppppppppppp\nqqqqqqqqqqqqqqqqq\nrrrrrrrrrrrrrrrrrr\nsssssssssssssssssss\ntttttttttttttttttttt\nuuuuuuuuuuuuuuuuuuuuu\nvvvvvvvvvvvvvvvvvvvvvv\nwwwwwwwwwwwwwwwwwwwwwww\nxxxxxxxxxxxxxxxxxxxxxxxx\nyyyyyyyyyyyyyyyyyyyyyyyyy\nzzzzzzzzzzzzzzzzzzzzzzzzzz\n"
press down 2
press down-left
screenshot end.png
press up-left
screenshot home.png
press down-right
screenshot page-down.png
press up-right
screenshot page-up.png
# Held, a jump acts once, waits, then acts again every frame.
hold down-right 7
screenshot held.png
