// The ship screens' entry for the program: installs them as the game shell's front end.
#pragma once

// Makes the shell's run_frontend reach the screens' dispatcher.
void screens_install();
