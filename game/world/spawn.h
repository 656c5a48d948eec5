// Spawning objects into a region.
#pragma once
#include "raster/fixmath.h"

struct DynamicObject;
struct RegionRecord;

// A new object of the type at the head of the region's object list, holding still at the
// position and facing the point; never null.
DynamicObject* spawn_object(RegionRecord* region, int object_type, const Vec3& position, const Vec3& facing_point);
