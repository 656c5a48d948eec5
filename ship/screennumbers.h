// The screen numbers shared by the game shell, the ship screens and the player record.
#pragma once
#include <cstdint>

extern int16_t g_active_screen;  // the screen the next pass of the main loop shows; 20 flight
extern int16_t g_return_screen;  // the screen to return to, kept in the player record
// Text the flight code leaves for the next screen (a station name, or a commlink code).
constexpr int kScreenArgumentChars = 64;
extern char g_screen_argument[kScreenArgumentChars];
