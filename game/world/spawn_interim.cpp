// Interim single spawn until spawning is in: an initialised object holding still, linked at
// the head of the region's list at the given place and facing.
#include "ai/ai.h"
#include "world/dynamic.h"
#include "world/objects.h"
#include "world/regions.h"
#include "world/spawn.h"

DynamicObject* spawn_object(RegionRecord* region, int object_type, const Vec3& position, const Vec3& facing_point) {
  DynamicObject* o = dynamic_init(new DynamicObject, region, object_type, nullptr);
  region_add_object(region, o, nullptr);
  o->speed = o->class_record ? o->class_record->launch_speed : 0;
  object_order_hold(o);
  object_place_facing(o, position, facing_point);
  return o;
}
