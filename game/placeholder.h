// A plain stand-in screen for parts of the game that are not built yet: a framed panel, its
// title on the console, and a wait for any key. Returns the key code.
#pragma once

int placeholder_screen(const char* title, int colour);
