// What the world uses of the terrain glue: the surface objects that game objects stand for.
#pragma once
#include "raster/fixmath.h"

struct PlacedInstance;

// The world position of a surface object.
Vec3 placed_instance_position(const PlacedInstance* instance);
