// A plain stand-in screen for parts of the game that are not built yet: a framed panel with
// its title, and a wait for any key. Returns the key code.
#pragma once

// each_poll, when given, runs between the key polls (the flight stand-in keeps its sound going).
int placeholder_screen(const char* title, int colour, void (*each_poll)() = nullptr);
