// Interim services the action level calls until their own areas are in. The manoeuvres turn
// nothing, the brake slows an object not moving forward, and the turn limit is the plain
// clamp. Arriving docks an RTB/SUPPLY/DOCK object with a dynamic object it reached and passes
// the next navigation object with a region transit, nothing else; no object goes down to a
// planet; every waypoint task lets the plan move on; the ground and transporter actions do
// nothing; a script has no start orders to move on to.
#include "ai/ai.h"
#include "world/dynamic.h"
#include "world/names.h"
#include "world/regionchange.h"
#include "world/update.h"

int32_t turn_clamp(int32_t* measure, int32_t side, int32_t rate, int32_t factor) {
  const int64_t limit = int64_t{factor} * rate;
  if (limit < *measure) *measure = static_cast<int32_t>(limit);
  return side < 0 ? -*measure : *measure;
}

void ai_maneuver_substeps(DynamicObject*, int) {}

void object_velocity_damp(DynamicObject* o, int ms) {
  const Vec3 f = matrix_column(o->placement, 0);
  if (vec_dot(o->velocity.x, o->velocity.y, o->velocity.z, f.x, f.y, f.z) > 0) return;
  Vec3& v = o->velocity;
  v = Vec3{v.x - fixed_muldiv(v.x, ms, 750), v.y - fixed_muldiv(v.y, ms, 750), v.z - fixed_muldiv(v.z, ms, 750)};
}

void object_arrive(DynamicObject* o, SpaceObject* reached) {
  if (!reached || reached->state != kObjectAlive) return;
  if (reached == o->nav_object) {
    if (NavItem* item = object_location(reached)) region_transit(o, item, nullptr);
    o->nav_object = nullptr;
    object_next_nav_object(o);
    return;
  }
  if (o->order == kOrderReturnToBase && object_is_dynamic(reached))
    object_dock_with(o, static_cast<DynamicObject*>(reached));
}

int object_enter_planet(DynamicObject*, SpaceObject*, int32_t, WaypointPlan*) { return 0; }
int waypoint_task_run(DynamicObject*, WaypointPlan*) { return 1; }
void script_next_start_order(DynamicObject*) {}

void action_deploy_team(DynamicObject*, int) {}
void action_level_out(DynamicObject*, int) {}
void action_beam_up(DynamicObject*, int) {}
void action_beam_down(DynamicObject*, int) {}
void action_land(DynamicObject*, int) {}
void action_walk_ahead(DynamicObject*, int) {}
void action_walk_pause(DynamicObject*, int) {}
void action_walk_turn_left(DynamicObject*, int) {}
void action_walk_turn_right(DynamicObject*, int) {}
void action_walk_rev_back(DynamicObject*, int) {}
void action_walk_rev_left(DynamicObject*, int) {}
void action_walk_rev_right(DynamicObject*, int) {}
void action_landing_ops(DynamicObject*, int) {}
