// Interim AI orders until the AI pilots are in: the hold order sets its codes, a dock order
// sends the object straight at its partner, which becomes its dock target (no time limit or
// supplies kept, no leaving a planet first), and the waypoint plans are kept (a loaded game
// fills them), reset and forget objects; a craft or a mapped ground team flies its plan, which
// moves on waypoint by waypoint and starts again at a REPEAT task. A damaged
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
  if (!partner || partner == object) return;
  object->order = kOrderReturnToBase;
  object->action = kActionCollide;
  object_set_target(object, partner);
  object->goal = partner;
  object->home_base = partner;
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
WaypointPlan* object_waypoint_plan(DynamicObject* o) {
  WaypointPlan* plan = nullptr;
  if (o->craft_slot >= 0) {
    if (o->craft_slot < kWaypointPlans && g_plans[o->craft_slot].kind[0] != kWaypointNone) plan = &g_plans[o->craft_slot];
  } else if (o->roster_slot >= 0 && o->roster_slot < kTeamPlanSlots && g_team_plan_map[o->roster_slot] < kWaypointPlans) {
    plan = &g_plans[g_team_plan_map[o->roster_slot]];
  }
  if (plan && plan->current < -1) plan->current = -1;
  return plan;
}

int waypoint_advance(WaypointPlan* plan) {
  const int n = plan->current + 1;
  if (n >= 0 && n < kWaypoints && plan->action[n] == kWaypointTaskRepeat) {
    plan->current = -1;
    return 1;
  }
  if (n < 0 || n >= kWaypoints || plan->kind[n] == kWaypointNone) return 0;
  if (n + 1 >= kWaypoints || plan->kind[n + 1] == kWaypointNone) return 0;
  plan->current = static_cast<int8_t>(n);
  return 1;
}

Vec3 waypoint_position(WaypointPlan* plan, const DynamicObject* o, int n) {
  Vec3 p{0, 0, o->position.z};
  if (n < 0 || n >= kWaypoints) return p;
  if (plan->kind[n] == kWaypointPosition) {
    p.x = plan->position[n].x;
    p.y = plan->position[n].y;
  } else if (plan->kind[n] == kWaypointObject && plan->object[n]) {
    const Vec3 at = object_world_position(plan->object[n]);
    p.x = at.x;
    p.y = at.y;
  }
  return p;
}

RegionRecord* waypoint_region(const WaypointPlan* plan, int n) {
  if (n < 0 || n >= kWaypoints) return nullptr;
  if (plan->kind[n] == kWaypointObject && plan->object[n]) return plan->object[n]->region;
  return plan->region[n];
}
RegionRecord* waypoint_next_region(const WaypointPlan*) { return nullptr; }
