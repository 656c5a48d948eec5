// Interim AI orders until the AI pilots are in: the hold order sets its codes, a dock order
// sends the object straight at its partner (no time limit or supplies kept, no leaving a
// planet first), and the waypoint plans are kept (a loaded game fills them), reset and forget
// objects, but no object follows one or steps through it (no away team has one). A damaged
// craft does not break off, nothing flees or takes off, a flight's lead is not passed on, and
// no cargo is loaded into a craft.
#include "ai/ai.h"
#include "world/dynamic.h"
#include "world/regions.h"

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

namespace {
WaypointPlan g_plans[kWaypointPlans];
}  // namespace

WaypointPlan* waypoint_plans_data() { return g_plans; }

void waypoint_plan_reset(int n) {
  if (n < 0 || n >= kWaypointPlans) return;
  g_plans[n] = WaypointPlan{};
}

void waypoint_plans_reset() {
  for (int n = 0; n < kWaypointPlans; ++n) waypoint_plan_reset(n);
  g_team_plan_map.fill(kNoTeamPlan);
}

void waypoints_forget_object(const SpaceObject* object) {
  for (WaypointPlan& plan : g_plans)
    for (int k = 0; k < kWaypoints; ++k) {
      if (plan.kind[k] != kWaypointObject || plan.object[k] != object) continue;
      plan.position[k] = object_world_position(object);
      plan.object[k] = nullptr;
      plan.kind[k] = kWaypointPosition;
    }
}

void object_break_off(DynamicObject*) {}
void object_flee(DynamicObject*, int) {}
void flight_pass_lead(DynamicObject*) {}
void object_take_off(DynamicObject*) {}
void object_load_cargo(DynamicObject*, SpaceObject*) {}
WaypointPlan* object_waypoint_plan(DynamicObject*) { return nullptr; }
int waypoint_advance(WaypointPlan*) { return 0; }
