// Interim AI orders until the AI pilots are in: the hold order sets its codes, and there are
// no waypoint plans to reset or to forget an object in.
#include "ai/ai.h"
#include "world/dynamic.h"

void object_order_hold(DynamicObject* object) {
  object->order = kOrderHold;
  object->action = kActionHalt;
  object->maneuver = kManeuverNone;
  object_set_target(object, nullptr);
  object->route_destination = -1;
}

void waypoint_plan_reset(int) {}
void waypoints_forget_object(const SpaceObject*) {}
