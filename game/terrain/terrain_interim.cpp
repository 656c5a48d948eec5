// Interim terrain glue until the terrain engine is in: no surface objects exist, so none has
// a position to give and none points at a departing object; no map is loaded, so the ground
// lies at height 0.
#include "terrain/terrain.h"

Vec3 placed_instance_position(const PlacedInstance*) { return Vec3{}; }
void surface_object_detached(const SpaceObject*) {}
int32_t ground_height(int32_t, int32_t, int32_t) { return 0; }
