// Interim order helpers until they are in: a return to base sends a mobile object to a live
// owner with the order RTB (no nearest base is looked for, no planet is left, people do not
// wait for their team, and own craft keep their target).
#include "ai/ai.h"
#include "world/dynamic.h"
#include "world/objects.h"
#include "world/orders.h"

void object_return_to_base(DynamicObject* o) {
  if (!class_is_mobile(o->object_class ? o->object_class->type : 0) || o->surface_object) return;
  DynamicObject* owner = o->owner;
  if (!owner || owner->state != kObjectAlive) return;
  o->leader = nullptr;
  o->order = kOrderReturnToBase;
  o->home_base = o->goal = owner;
  object_set_target(o, owner);
  o->action = kActionCollide;
}
