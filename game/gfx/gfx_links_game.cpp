// The frame buffer's and the palette's links to the game shell: the debug log and the
// out-of-memory exit, and the settings.
#include <cstdlib>

#include "gfx_links.h"
#include "shell/out_of_memory.h"
#include "shell/startup.h"
#include "ship/setupcfg.h"

FILE* gfx_debug_log(int min_level) { return debug_log(min_level); }

void gfx_out_of_memory(const char* source, int line) {
  out_of_memory(source ? source : "?", line);
  std::exit(10);
}

// Settings word 22, External Planet Rendering.
int gfx_planet_rendering_setting() { return g_settings[22]; }
