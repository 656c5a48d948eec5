// Interim terrain glue until the terrain engine is in: no surface objects exist, so none has
// a position to give.
#include "terrain/terrain.h"

Vec3 placed_instance_position(const PlacedInstance*) { return Vec3{}; }
