// The ship screens' entry for the program: installs them as the game shell's front end.
#pragma once

// Makes the shell's run_frontend reach the screens' dispatcher, and the game's shutdown their
// release.
void screens_install();
// Frees what the screens hold and puts their state back as a new run has it; when a screen was
// left in the middle (a program ending there, or a play stopped there) the game's display
// comes back too.
void screens_release();
