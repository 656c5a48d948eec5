// Interim home of the screen numbers shared by the game shell and the ship screens, which
// a new ship's set-up writes. The game shell's own definitions replace them.
#pragma once
#include <cstdint>

extern int16_t g_active_screen;  // the screen the next pass of the main loop shows
extern int16_t g_return_screen;  // the screen to return to, kept in the player record
