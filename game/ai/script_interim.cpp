// Interim mission scripts, waypoint plans, arrival and ground actions until they are in.
//
// Scenario steps: none is loaded, none is current unless a test makes one, and no speaker is
// named.
//
// Waypoint plans are kept (a loaded game fills them), reset and forget objects; a craft or a
// mapped ground team flies its plan, which moves on waypoint by waypoint and starts again at a
// REPEAT task, every waypoint task letting it move on. Arriving docks an RTB/SUPPLY/DOCK object
// with a dynamic object it reached and passes the next navigation object with a region transit,
// nothing else; planetfall near a planet puts the object into its surface region at one fixed
// entry point. Nothing takes off, the ground and transporter
// actions do nothing, and a walker that runs into something keeps walking.
#include <algorithm>
#include <cstring>
#include <iterator>
#include <strings.h>

#include "ai/ai.h"
#include "world/events.h"
#include "shell/mainloop.h"
#include "world/classdb.h"
#include "world/craft.h"
#include "world/names.h"
#include "world/regionchange.h"
#include "world/update.h"
#include "world/dynamic.h"
#include "world/objects.h"
#include "world/playercraft.h"
#include "world/regions.h"
#include "world/spawn.h"

void acm_load() {}
void acm_free() {}

const char* g_external_speaker_name = nullptr;

void acm_update() {}
int g_acm_state = 0;
uint8_t g_acm_skip_enabled = 0;
int32_t g_acm_deadline = 0;
int acm_step_count() { return 0; }
int acm_step_index() { return -1; }
bool acm_set_step(int index) { return index == -1; }
int g_acm_interim_step_id = -1;
int acm_current_step_id() { return g_acm_interim_step_id; }


std::array<uint8_t, kTeamPlanSlots> g_team_plan_map = [] {
  std::array<uint8_t, kTeamPlanSlots> none{};
  none.fill(kNoTeamPlan);
  return none;
}();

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

void object_take_off(DynamicObject*) {}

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
  if (!plan) return 0;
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

RegionRecord* waypoint_next_region(const WaypointPlan* plan) { return waypoint_region(plan, plan->current + 1); }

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

int object_enter_planet(DynamicObject* o, SpaceObject* body, int32_t range, WaypointPlan*) {
  constexpr int32_t kEnterRange = 4500000;
  constexpr int32_t kEntryOffset = 31500;
  constexpr int32_t kEntryHeight = 18000;
  constexpr int32_t kAimHeight = 16200;
  if (!body || body->region != o->region || range >= kEnterRange) return 0;
  RegionRecord* surface = object_location_region(body);
  if (!surface) return 0;
  object_change_region(o, Vec3{kEntryOffset, kEntryOffset, kEntryHeight}, Vec3{0, 0, kAimHeight}, o->region, surface);
  return 1;
}

int waypoint_task_run(DynamicObject*, WaypointPlan*) { return 1; }

// A task is named by the waypoint page's own text of it.
const char* waypoint_action_name(int code) { return waypoint_action_text(code); }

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

void object_walk_reverse(DynamicObject*) {}

