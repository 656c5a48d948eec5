// Interim mission scripts, waypoint plans, arrival and ground actions until they are in.
//
// Mission scripts: no mission file is read, so there are no scenario steps or zones, no
// speaker named, no scenario to sequence (no step is loaded, none is current unless a test
// makes one), no region to check. The events of
// hits, destruction, docking, region changes, patrol points and arrivals run no handlers: they
// only tell the hook (the first hostile hit still clears the script events byte), and so does
// the set-up of a scripted object; the starter freighter docking also takes its escort in with
// it. No object is present before its arrival and no script has start orders. The user
// events, the scripts' signals, the RST detect handlers and the rearming and readying of
// resupply only tell the hook.
// A region's mission objects are a fixed set that lets a game start and gives the docking
// something to dock at: the headquarters base at its navigation item in EARTHZ (where a new
// game starts beside it), the station CENTAURI at its item in CENTAURIZ and a second base, the
// XC1 OUTPOST, that the nearest friendly base may be found across the jumps. EARTHZ has
// traffic a new game opens with: two hostile fighters on search and destroy wait beyond the
// start point; a fighter on patrol waits at the jump gate on the start point's side of the
// headquarters, flies out at them and then home to dock; a freighter comes in from the side to
// dock with the headquarters, a fighter escorting it in formation. Nothing steers round a base,
// so no straight flight among them crosses the headquarters, and all lie within the range the
// speed control flies at its near-goal speeds.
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
void mission_zones_load() {}

const char* g_external_speaker_name = nullptr;

namespace {

// A mission object spawned and moved to the tail of the region's list, so that the list keeps
// the mission file's order (the traffic of the starter region depends on it).
DynamicObject* mission_spawn(RegionRecord* region, int type, const Vec3& at, const Vec3& facing) {
  DynamicObject* o = spawn_object(region, type, at, facing);
  if (!o->next) return o;
  region->objects = static_cast<DynamicObject*>(o->next);
  RenderItem* tail = region->objects;
  while (tail->next) tail = tail->next;
  tail->next = o;
  o->next = nullptr;
  return o;
}

struct MissionObject {
  const char* region;
  const char* item;        // the navigation item it stands at
  const char* class_name;
  const char* name;        // the name its mission gives it, null none
  int16_t mission_id;
};

// Headquarters and the stations side with the player's forces.
constexpr uint8_t kFriendlyRace = 1;

constexpr MissionObject kMissionObjects[] = {
    {"EARTHZ", "ASTCOMHQ", "ASTCOMHQ", nullptr, 1},
    {"CENTAURIZ", "CENTAURI", "STATION", "CENTAURI", 2},
    {"XC1Z", "XC1 OUTPOST", "BASE", "XC1 OUTPOST", 3},
};

const NavItem* item_named(const RegionRecord* region, const char* name) {
  for (int i = 0; i < region->nav_count; ++i)
    if (region->nav_items[i].name1 && strcasecmp(region->nav_items[i].name1, name) == 0) return &region->nav_items[i];
  return nullptr;
}

// A region's traffic is placed in the frame of a navigation item: `out` its direction from
// the region's centre, `across` square to it in the plane. A new game starts 1,000,000 units
// out from its starting object and as far across, so that places given in the frame keep
// theirs to the start point wherever the item lies.
struct ItemFrame {
  Vec3 at, out, across;
  Vec3 point(int32_t o, int32_t c) const {
    return vec_add(at, vec_add(vec_scale_fixed(out, o), vec_scale_fixed(across, c)));
  }
};
ItemFrame item_frame(const NavItem* item) {
  const Vec3 out = vec_normalize(item->position);
  return ItemFrame{item->position, out, vec_normalize(vec_cross(Vec3{0, 0, 0x3fffffff}, out))};
}

// The hostile fighters of EARTHZ: beyond the point where a new game starts, further out, near
// enough that they come into torpedo range and strike the capital ship within half a minute.
constexpr const char* kHostileRegion = "EARTHZ";
constexpr const char* kHostileItem = "ASTCOMHQ";
constexpr const char* kHostileClass = "SCORPION";
constexpr int32_t kStartOffset = 1000000;
constexpr int32_t kHostileBeyond = 200000;
constexpr int32_t kHostileSpacing = 120000;
constexpr int kHostileFighters = 2;
constexpr uint8_t kHostileRace = 10;  // always an enemy of the player's race 1

void hostile_fighters_load(RegionRecord* region) {
  const NavItem* item = item_named(region, kHostileItem);
  const ClassDefinition* cls = class_find_by_name(kHostileClass);
  if (!item || !cls || cls->concrete_index <= 0) return;
  const ItemFrame f = item_frame(item);
  const Vec3 start = f.point(kStartOffset, kStartOffset);
  for (int n = 0; n < kHostileFighters; ++n) {
    const int32_t side = n == 0 ? kHostileSpacing : -kHostileSpacing;
    const Vec3 p = f.point(kStartOffset + kHostileBeyond, kStartOffset + side);
    DynamicObject* o = mission_spawn(region, cls->concrete_index, p, start);
    o->race = kHostileRace;
    o->order = kOrderSad;
    o->action = kActionPursue;
  }
}

// The AI craft of a region, placed in the frame of the navigation item they start at (out,
// across) and facing it; an escort starts in its formation place beside the craft before it.
// The patrol starts just beyond its gate toward the start point and arrives there at once:
// it waits until its next decision sends it at the hostiles, and flies home to dock when its
// patrol is done. The freighter starts some 280,000 units from headquarters, off to the side
// of the start point's line: it docks about half a minute into the game.
enum class CraftRole { kPatrol, kFreighter, kEscort };
struct MissionCraft {
  const char* region;
  const char* item;
  int32_t out, across;
  const char* class_name;
  uint8_t race;
  CraftRole role;
  int16_t mission_id;
};
constexpr Vec3 kEscortFormation{-3000, 3000, 0};
constexpr MissionCraft kMissionCraft[] = {
    {"EARTHZ", "GATE-MARS", 6000, 6000, "NIGHTWING", kFriendlyRace, CraftRole::kPatrol, 11},
    {"EARTHZ", "ASTCOMHQ", -200000, 200000, "LACE", kFriendlyRace, CraftRole::kFreighter, 14},
    {"EARTHZ", "ASTCOMHQ", 0, 0, "NIGHTWING", kFriendlyRace, CraftRole::kEscort, 15},
};
// The patrol's points, in the order it flies them.
constexpr const char* kPatrolPoints[] = {"GATE-MARS"};

DynamicObject* mission_object(RegionRecord* region, int mission_id) {
  for (DynamicObject* o = region->objects; o; o = static_cast<DynamicObject*>(o->next))
    if (o->mission_id == mission_id) return o;
  return nullptr;
}

void patrol_setup(RegionRecord* region, DynamicObject* o) {
  o->order = kOrderPatrol;
  o->action = kActionHalt;
  int n = 0;
  SpaceObject* points[std::size(kPatrolPoints)] = {};
  for (const char* name : kPatrolPoints)
    if (const NavItem* item = item_named(region, name); item && item->static_object) points[n++] = item->static_object;
  if (n == 0) return;
  o->patrol_route = new SpaceObject*[static_cast<size_t>(n)];
  std::copy(points, points + n, o->patrol_route);
  o->patrol_route_count = static_cast<int16_t>(n);
  o->patrol_route_index = 0;
}

void mission_craft_load(RegionRecord* region, const char* locale) {
  DynamicObject* base = mission_object(region, 1);
  DynamicObject* freighter = nullptr;
  for (const MissionCraft& m : kMissionCraft) {
    if (strcasecmp(locale, m.region) != 0) continue;
    const NavItem* item = item_named(region, m.item);
    const ClassDefinition* cls = class_find_by_name(m.class_name);
    if (!item || !cls || cls->concrete_index <= 0) continue;
    Vec3 at = item_frame(item).point(m.out, m.across);
    if (m.role == CraftRole::kEscort && freighter)
      at = vec_add(freighter->position, vec_rotate(kEscortFormation, freighter->placement));
    DynamicObject* o = mission_spawn(region, cls->concrete_index, at, item->position);
    object_set_ids(o, m.mission_id, 0);
    o->race = m.race;
    o->maneuver = kManeuverFollow;
    switch (m.role) {
      case CraftRole::kPatrol:
        patrol_setup(region, o);
        break;
      case CraftRole::kFreighter:
        freighter = o;
        if (base) object_order_dock(o, base, 0, 0);
        o->dock_stay_ms = 0;  // it unloads inside and is gone
        break;
      case CraftRole::kEscort:
        if (!freighter) break;
        object_order_escort(o, freighter);
        o->action = kActionEscort;
        o->formation_offset = kEscortFormation;
        break;
    }
  }
}

// A freighter of a region's mission craft.
bool mission_freighter(const DynamicObject* o) {
  const char* locale = o->region ? region_name(o->region) : nullptr;
  if (!locale) return false;
  for (const MissionCraft& m : kMissionCraft)
    if (m.role == CraftRole::kFreighter && o->mission_id == m.mission_id && strcasecmp(locale, m.region) == 0)
      return true;
  return false;
}

}  // namespace

void mission_objects_load(RegionRecord* region) {
  const char* locale = region_name(region);
  if (!locale) return;
  for (const MissionObject& m : kMissionObjects) {
    if (strcasecmp(locale, m.region) != 0) continue;
    const NavItem* item = item_named(region, m.item);
    const ClassDefinition* cls = class_find_by_name(m.class_name);
    if (!item || !cls || cls->concrete_index <= 0) continue;
    const Vec3 at = item->position;
    DynamicObject* o = mission_spawn(region, cls->concrete_index, at, Vec3{at.x + 1000, at.y, at.z});
    object_set_ids(o, m.mission_id, 0);
    o->race = kFriendlyRace;
    if (m.name) o->script_text[kScriptDisplayName] = string_duplicate(m.name, "mission", __LINE__);
  }
  if (strcasecmp(locale, kHostileRegion) == 0) hostile_fighters_load(region);
  mission_craft_load(region, locale);
}


void acm_update() {}
int g_acm_state = 0;
uint8_t g_acm_skip_enabled = 0;
int32_t g_acm_deadline = 0;
int acm_step_count() { return 0; }
int acm_step_index() { return -1; }
bool acm_set_step(int index) { return index == -1; }
int g_acm_interim_step_id = -1;
int acm_current_step_id() { return g_acm_interim_step_id; }
void script_check_region_clear() {}


namespace {
ScriptEventHook g_event_hook = nullptr;

void tell(int event, DynamicObject* object, SpaceObject* other, int old_value, int new_value) {
  if (g_event_hook) g_event_hook(event, object, other, old_value, new_value);
}
}  // namespace

void script_event_set_hook(ScriptEventHook hook) { g_event_hook = hook; }
void script_event_tell(int event, DynamicObject* object, int value) { tell(event, object, nullptr, value, 0); }

void script_object_setup(RegionRecord*, DynamicObject* object) { tell(kScriptEventSetUp, object, nullptr, 0, 0); }

void script_on_under_attack(DynamicObject* object) {
  object->script_events = 0;
  tell(kScriptEventUnderAttack, object, nullptr, 0, 0);
}
void script_on_condition_drop(DynamicObject* object, int old_value, int new_value) {
  tell(kScriptEventConditionDrop, object, nullptr, old_value, new_value);
}
void script_on_disabled(DynamicObject* object) { tell(kScriptEventDisabled, object, nullptr, 0, 0); }
void script_on_destroyed(DynamicObject* object, SpaceObject* killer) {
  tell(kScriptEventDestroyed, object, killer, 0, 0);
}
void script_on_removed(DynamicObject* object) { tell(kScriptEventRemoved, object, nullptr, 0, 0); }
// The starter freighter docks with its escort: when it docks, the craft escorting it are
// ordered in after it (without a leader they would fly on at the place it docked, beside the
// base).
void script_on_docked(DynamicObject* object, int dock_key) {
  tell(kScriptEventDocked, object, nullptr, dock_key, 0);
  if (!mission_freighter(object)) return;
  DynamicObject* partner = nullptr;
  for (DynamicObject* o = object->region->objects; o; o = static_cast<DynamicObject*>(o->next))
    if (o != object && object_id(o) == dock_key) partner = o;
  if (!partner) return;
  for (DynamicObject* o = object->region->objects; o; o = static_cast<DynamicObject*>(o->next)) {
    if (o == object || o->leader != object || o->order != kOrderEscort || o->state != kObjectAlive) continue;
    object_order_dock(o, partner, 0, 0);
    o->dock_stay_ms = object->dock_stay_ms;
  }
}
void script_on_region_entered(DynamicObject* object, int region_index) {
  tell(kScriptEventRegionEntered, object, nullptr, region_index, 0);
}
void script_on_waypoint_reached(DynamicObject* object, int script_id) {
  tell(kScriptEventWaypointReached, object, nullptr, script_id, 0);
}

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

void script_signal(int key) { script_event_tell(kScriptEventSignal, nullptr, key); }
void script_signal_user_event(int number) { script_event_tell(kScriptEventUserSignal, nullptr, number); }
void script_rst_enable(DynamicObject* object, int value) { script_event_tell(kScriptEventRstEnable, object, value); }
void script_on_detection(DynamicObject* object) { script_event_tell(kScriptEventDetection, object, 0); }

bool script_object_present(DynamicObject*) { return false; }
void script_on_arrival(DynamicObject* object) { script_event_tell(kScriptEventArrival, object, 0); }
void script_on_arrival_seen(DynamicObject* object) { script_event_tell(kScriptEventArrivalSeen, object, 0); }
void script_next_start_order(DynamicObject*) {}
