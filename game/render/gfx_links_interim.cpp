// Interim links of the frame buffer and the palette until the cockpit and the world exist:
// no cockpit art, no planet.
#include "gfx/gfx_links.h"

void gfx_forget_cockpit_art() {}

int gfx_daylight_planet(long long*, int*) { return 0; }

int gfx_climate_palette(Palette*) { return 0; }

void planet_textures_invalidate() {}
