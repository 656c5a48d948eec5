// What the frame buffer and the palette call in other parts of the program: the display,
// the graphics mode, the debug log, the world and the settings. Each is one small function
// so that it can be wired to the real service in one place.
#pragma once
#include <cstdint>
#include <cstdio>

struct Palette;

// The debug log when it is open and its level is at least min_level, else null.
FILE* gfx_debug_log(int min_level);

// Switches the graphics mode (25 graphics, 3 text).
void gfx_set_mode(int mode);

// Sets count palette entries of the display from start on (6-bit triples).
void gfx_set_dacs(int start, int count, const uint8_t* rgb);

// Puts one finished frame on the display: lock the back buffer, copy, unlock, swap.
// Returns 0 when the back buffer could not be locked (the frame is skipped).
int gfx_present_frame(const uint8_t* pixels, int width, int height);
// The same for the frame's see-through runs only (gl_copy_see_through into the back buffer).
int gfx_present_see_through();

// The program's out-of-memory exit.
[[noreturn]] void gfx_out_of_memory(const char* source, int line);

// Forgets which view's cockpit art is shown, so that the next cockpit draw paints it again.
void gfx_forget_cockpit_art();

// Settings word 22, External Planet Rendering: 0 shaded, 1 texture mapped.
int gfx_planet_rendering_setting();

// The planet whose daylight applies now: the game clock in minutes and the planet's day length
// in minutes. 0 when there is no craft or region, the region has no planet with an atmosphere,
// or a remote region is shown without the tactical map asking for daylight.
int gfx_daylight_planet(long long* game_minutes, int* day_length);

// The current climate's palette from the terrain engine into g_terrain_palette (the 768
// bytes of its file); 0 when no climate is current.
int terrain_load_palette();
extern uint8_t g_terrain_palette[768];

// Forgets which planet and cloud textures are loaded.
void planet_textures_invalidate();
