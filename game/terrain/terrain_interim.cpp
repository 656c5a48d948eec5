// Interim terrain glue until the terrain engine is in: no surface objects exist, so none has
// a position to give and none points at a departing object.
#include "terrain/terrain.h"

Vec3 placed_instance_position(const PlacedInstance*) { return Vec3{}; }
void surface_object_detached(const SpaceObject*) {}
