// The ship screens' entry for the program: installs them as the game shell's front end.
#pragma once

// Enters the screens at a start screen and returns the next screen in g_active_screen.
void run_frontend_screens(int screen);
// Makes run_frontend reach the screens.
void screens_install();
