// Interim links of the frame buffer and the palette until the debug log, the settings, the
// cockpit and the world exist: no log, default settings, no planet.
#include <cstdlib>

#include "gfx_links.h"

FILE* gfx_debug_log(int) { return nullptr; }

void gfx_out_of_memory(const char* source, int line) {
  char message[128];
  std::snprintf(message, sizeof message, "Memory allocation failed at %s, line %d", source, line);
  std::fprintf(stderr, "%s\n", message);
  std::exit(10);
}

void gfx_forget_cockpit_art() {}

int gfx_planet_rendering_setting() { return 1; }

int gfx_daylight_planet(long long*, int*) { return 0; }

int gfx_climate_palette(Palette*) { return 0; }

void planet_textures_invalidate() {}
