// Services of the platform layer and the player-ship library that start-up calls, each one
// small function so that it is wired to the real service in one place.
#pragma once
#include <cstdint>

// The start-up video flag (1 in the full-screen build).
void link_set_video_flag(int flag);
// Sets a video mode (25 graphics, 3 text).
void link_setmode(int mode);
// Sets count palette entries from start on (6-bit triples).
void link_setdacs(int start, int count, const uint8_t* rgb);
// Makes a 768-byte 6-bit palette the display's.
void link_realize_palette(const uint8_t* rgb);
// The pointer in client coordinates and the buttons (1 left, 2 right); pumps.
void link_mousepos(int* x, int* y, int* buttons);
// The last left-button press (client position) and the count of presses so far; no pump.
unsigned link_mouse_press(int* x, int* y);
// Reads KESTRAVO.INI's home and CD-ROM entries; non-zero on a failure it reports.
int link_read_ini_file();
void link_free_ini_settings();
// A career log that cannot be written is told in the window until a key, once a run.
void link_tell_career_log_failures();
// The library whose databases and scenario descriptions the ship code reads.
void link_set_idx_library(int library);
void link_free_databases();
// Installs the game's front-end fatal exit in the player-ship library.
void link_set_frontend_fatal_hook(void (*fn)(const char* message));
