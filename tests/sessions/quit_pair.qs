# One quit button alone does nothing; both together leave for the launcher,
# and what was typed is not saved.
press mode
type "lost"
hold quit-a 3
hold quit-b 3
screenshot one-button.png
hold quit-a+quit-b 1
rest 5
