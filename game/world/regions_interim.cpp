// Interim region services until the regions and object lists are in.
#include "world/objects.h"
#include "world/regions.h"
#include "world/spaceobject.h"

bool object_region_open(const SpaceObject* object) { return object->region && object->region->closed == 0; }
