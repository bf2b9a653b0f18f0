# The README's start screen: the shipped menu, just started.
rest 1
screenshot docs/start-screen.png
