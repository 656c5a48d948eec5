// Interim arrival, waypoint tasks and ground actions until they are in.
//
// No speaker is named. Every waypoint task lets the craft move on. Arriving docks an RTB/SUPPLY/DOCK object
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

const char* g_external_speaker_name = nullptr;

void object_take_off(DynamicObject*) {}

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

