// Interim terrain engine until it is in: no planets to enter, nothing to start or free.
#include "terrain.h"

void terrain_init() {}
void terrain_close() {}
void terrain_free() {}
void set_visibility_range() {}
