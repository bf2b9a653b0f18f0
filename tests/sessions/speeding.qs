# A long document crossed with the stick held: after half a second the
# cursor speeds up and the view moves with it, so the cursor cell keeps its
# place on the screen while the text runs past.
write-file menu.txt "line 1 xy\nline 2 xyxy\nline 3 xyxyxy\nline 4 xyxyxyxy\nline 5 xyxyxyxyxy\nline 6 xyxyxyxyxyxy\nline 7 xyxyxyxyxyxyxy\nline 8 xyxyxyxyxyxyxyxy\nline 9 xyxyxyxyxyxyxyxyxy\nline 10 xyxyxyxyxyxyxyxyxyxy\nline 11 xyxyxyxyxyxyxyxyxyxyxy\nline 12 xyxyxyxyxyxyxyxyxyxyxyxy\nline 13 xyxyxyxyxyxyxyxyxyxyxyxyxy\nline 14 xyxyxyxyxyxyxyxyxyxyxyxyxyxy\nline 15 \nline 16 xy\nline 17 xyxy\nline 18 xyxyxy\nline 19 xyxyxyxy\nline 20 xyxyxyxyxy\nline 21 xyxyxyxyxyxy\nline 22 xyxyxyxyxyxyxy\nline 23 xyxyxyxyxyxyxyxy\nline 24 xyxyxyxyxyxyxyxyxy\nline 25 xyxyxyxyxyxyxyxyxyxy\nline 26 xyxyxyxyxyxyxyxyxyxyxy\nline 27 xyxyxyxyxyxyxyxyxyxyxyxy\nline 28 xyxyxyxyxyxyxyxyxyxyxyxyxy\nline 29 xyxyxyxyxyxyxyxyxyxyxyxyxyxy\nline 30 \nline 31 xy\nline 32 xyxy\nline 33 xyxyxy\nline 34 xyxyxyxy\nline 35 xyxyxyxyxy\nline 36 xyxyxyxyxyxy\nline 37 xyxyxyxyxyxyxy\nline 38 xyxyxyxyxyxyxyxy\nline 39 xyxyxyxyxyxyxyxyxy\nline 40 xyxyxyxyxyxyxyxyxyxy\nline 41 xyxyxyxyxyxyxyxyxyxyxy\nline 42 xyxyxyxyxyxyxyxyxyxyxyxy\nline 43 xyxyxyxyxyxyxyxyxyxyxyxyxy\nline 44 xyxyxyxyxyxyxyxyxyxyxyxyxyxy\nline 45 \nline 46 xy\nline 47 xyxy\nline 48 xyxyxy\nline 49 xyxyxyxy\nline 50 xyxyxyxyxy\nline 51 xyxyxyxyxyxy\nline 52 xyxyxyxyxyxyxy\nline 53 xyxyxyxyxyxyxyxy\nline 54 xyxyxyxyxyxyxyxyxy\nline 55 xyxyxyxyxyxyxyxyxyxy\nline 56 xyxyxyxyxyxyxyxyxyxyxy\nline 57 xyxyxyxyxyxyxyxyxyxyxyxy\nline 58 xyxyxyxyxyxyxyxyxyxyxyxyxy\nline 59 xyxyxyxyxyxyxyxyxyxyxyxyxyxy\nline 60 \nline 61 xy\nline 62 xyxy\nline 63 xyxyxy\nline 64 xyxyxyxy\nline 65 xyxyxyxyxy\nline 66 xyxyxyxyxyxy\nline 67 xyxyxyxyxyxyxy\nline 68 xyxyxyxyxyxyxyxy\nline 69 xyxyxyxyxyxyxyxyxy\nline 70 xyxyxyxyxyxyxyxyxyxy\nline 71 xyxyxyxyxyxyxyxyxyxyxy\nline 72 xyxyxyxyxyxyxyxyxyxyxyxy\nline 73 xyxyxyxyxyxyxyxyxyxyxyxyxy\nline 74 xyxyxyxyxyxyxyxyxyxyxyxyxyxy\nline 75 \nline 76 xy\nline 77 xyxy\nline 78 xyxyxy\nline 79 xyxyxyxy\nline 80 xyxyxyxyxy\nline 81 xyxyxyxyxyxy\nline 82 xyxyxyxyxyxyxy\nline 83 xyxyxyxyxyxyxyxy\nline 84 xyxyxyxyxyxyxyxyxy\nline 85 xyxyxyxyxyxyxyxyxyxy\nline 86 xyxyxyxyxyxyxyxyxyxyxy\nline 87 xyxyxyxyxyxyxyxyxyxyxyxy\nline 88 xyxyxyxyxyxyxyxyxyxyxyxyxy\nline 89 xyxyxyxyxyxyxyxyxyxyxyxyxyxy\nline 90 \nline 91 xy\nline 92 xyxy\nline 93 xyxyxy\nline 94 xyxyxyxy\nline 95 xyxyxyxyxy\nline 96 xyxyxyxyxyxy\nline 97 xyxyxyxyxyxyxy\nline 98 xyxyxyxyxyxyxyxy\nline 99 xyxyxyxyxyxyxyxyxy\nline 100 xyxyxyxyxyxyxyxyxyxy\nline 101 xyxyxyxyxyxyxyxyxyxyxy\nline 102 xyxyxyxyxyxyxyxyxyxyxyxy\nline 103 xyxyxyxyxyxyxyxyxyxyxyxyxy\nline 104 xyxyxyxyxyxyxyxyxyxyxyxyxyxy\nline 105 \nline 106 xy\nline 107 xyxy\nline 108 xyxyxy\nline 109 xyxyxyxy\nline 110 xyxyxyxyxy\nline 111 xyxyxyxyxyxy\nline 112 xyxyxyxyxyxyxy\nline 113 xyxyxyxyxyxyxyxy\nline 114 xyxyxyxyxyxyxyxyxy\nline 115 xyxyxyxyxyxyxyxyxyxy\nline 116 xyxyxyxyxyxyxyxyxyxyxy\nline 117 xyxyxyxyxyxyxyxyxyxyxyxy\nline 118 xyxyxyxyxyxyxyxyxyxyxyxyxy\nline 119 xyxyxyxyxyxyxyxyxyxyxyxyxyxy\nline 120 \n"
hold down 14
screenshot speeding-down.png
hold down 6
rest 1
screenshot speeding-rest.png
hold up 16
screenshot speeding-up.png
# Writing at the bottom row: each line break scrolls the view by a row.
rest 1
press down 9
rest 1
press mode
stroke 31
stroke 31
type "end"
screenshot speeding-written.png
