// Interim terrain glue until it is in: start-up turns object placement on and starts the
// engine; there are no planets to enter and nothing to free.
#include "terrain.h"

#include "zve/zve.h"

void terrain_init() {
  g_zve_place_objects = 1;
  zveInitialize("KESTRAVO.INI");
}
void terrain_close() {}
void terrain_free() {}
void set_visibility_range() {}
