# A document of 26 lines, line n holding n letters, so that the length of the
# top row tells which line the view starts at.
write-file menu.txt "a\nbb\nccc\ndddd\neeeee\nffffff\nggggggg\nhhhhhhhh\niiiiiiiii\njjjjjjjjjj\nkkkkkkkkkkk\nllllllllllll\nmmmmmmmmmmmmm\nnnnnnnnnnnnnnn\nooooooooooooooo\npppppppppppppppp\nqqqqqqqqqqqqqqqqq\nrrrrrrrrrrrrrrrrrr\nsssssssssssssssssss\ntttttttttttttttttttt\nuuuuuuuuuuuuuuuuuuuuu\nvvvvvvvvvvvvvvvvvvvvvv\nwwwwwwwwwwwwwwwwwwwwwww\nxxxxxxxxxxxxxxxxxxxxxxxx\nyyyyyyyyyyyyyyyyyyyyyyyyy\nzzzzzzzzzzzzzzzzzzzzzzzzzz\n"
# Down to the last visible row, a tap a row: nothing scrolls yet.
press down 9
screenshot down-9.png
# The next frame moves the cursor below the view, which follows a row behind.
hold down 1
screenshot down-10.png
rest 1
screenshot rest-1.png
rest 1
screenshot rest-2.png
# Back up to the top: the view follows one row per frame again.
press up 9
hold up 1
screenshot up-10.png
rest 1
screenshot up-rest-1.png
rest 1
screenshot up-rest-2.png
