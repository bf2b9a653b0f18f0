# A document of 26 lines, line n holding n letters, so that the length of the
# top row tells which line the view starts at.
write-file menu.txt "a\nbb\nccc\ndddd\neeeee\nffffff\nggggggg\nhhhhhhhh\niiiiiiiii\njjjjjjjjjj\nkkkkkkkkkkk\nllllllllllll\nmmmmmmmmmmmmm\nnnnnnnnnnnnnnn\nooooooooooooooo\npppppppppppppppp\nqqqqqqqqqqqqqqqqq\nrrrrrrrrrrrrrrrrrr\nsssssssssssssssssss\ntttttttttttttttttttt\nuuuuuuuuuuuuuuuuuuuuu\nvvvvvvvvvvvvvvvvvvvvvv\nwwwwwwwwwwwwwwwwwwwwwww\nxxxxxxxxxxxxxxxxxxxxxxxx\nyyyyyyyyyyyyyyyyyyyyyyyyy\nzzzzzzzzzzzzzzzzzzzzzzzzzz\n"
# Down to the last visible row: nothing scrolls yet.
hold down 9
screenshot down-9.png
# Each further frame moves the cursor a row and the view follows a row behind.
hold down 1
screenshot down-10.png
hold down 1
screenshot down-11.png
hold down 1
screenshot down-12.png
rest 1
screenshot rest-1.png
rest 1
screenshot rest-2.png
# Back up to the top: the view follows one row per frame again.
hold up 12
screenshot up-12.png
rest 1
screenshot up-rest-1.png
rest 1
screenshot up-rest-2.png
