# A quit request from the window system ends the editor at once, in the middle
# of a stroke, without saving what was typed; the recovery file keeps it.
press mode
type "lost"
corners 13
quit
rest 5
