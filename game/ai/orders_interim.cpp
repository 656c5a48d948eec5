// Interim AI orders until the AI pilots are in: the hold order sets its codes, a dock order
// sends the object straight at its partner (no time limit or supplies kept, no leaving a
// planet first), and there are
// no waypoint plans to reset, follow or step through, or to forget an object in (no away team
// has one). A damaged craft does not break off, nothing flees or takes off, a flight's lead is
// not passed on, and no cargo is loaded into a craft.
#include "ai/ai.h"
#include "world/dynamic.h"

std::array<uint8_t, kTeamPlanSlots> g_team_plan_map = [] {
  std::array<uint8_t, kTeamPlanSlots> none{};
  none.fill(kNoTeamPlan);
  return none;
}();

void object_order_hold(DynamicObject* object) {
  object->order = kOrderHold;
  object->action = kActionHalt;
  object->maneuver = kManeuverNone;
  object_set_target(object, nullptr);
  object->route_destination = -1;
}

void object_order_dock(DynamicObject* object, DynamicObject* partner, int, int) {
  object->order = kOrderReturnToBase;
  object->action = kActionCollide;
  object_set_target(object, partner);
  object->goal = partner;
}

void waypoint_plan_reset(int) {}
void waypoint_plans_reset() { g_team_plan_map.fill(kNoTeamPlan); }
void waypoints_forget_object(const SpaceObject*) {}

void object_break_off(DynamicObject*) {}
void object_flee(DynamicObject*, int) {}
void flight_pass_lead(DynamicObject*) {}
void object_take_off(DynamicObject*) {}
void object_load_cargo(DynamicObject*, SpaceObject*) {}
WaypointPlan* object_waypoint_plan(DynamicObject*) { return nullptr; }
int waypoint_advance(WaypointPlan*) { return 0; }
