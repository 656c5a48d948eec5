// Interim mission scripts until they are in: no mission file is read, so there are no mission
// texts to free, no scenario steps or zones, no scripts to set up, nothing detected, no
// scenario to sequence (no step is loaded, none is current), no region to check; a dynamic
// object's script id is its own id. The events of hits, destruction, docking, region changes
// and patrol points run no handlers: they only tell the hook (the first hostile hit still clears
// the script events byte). A region's mission objects are a fixed set that lets a game start and gives the
// docking something to dock at: the headquarters base at its navigation item in EARTHZ (where
// a new game starts beside it), the station CENTAURI at its item in CENTAURIZ and a second base,
// the XC1 OUTPOST, that the nearest friendly base may be found across the jumps. EARTHZ also
// holds a little traffic for the AI to fly: a fighter patrolling three navigation points, two
// hostile fighters hunting the capital ship, and a freighter docking with the headquarters
// while a fighter escorts it in formation.
#include <algorithm>
#include <cstring>
#include <iterator>
#include <strings.h>

#include "ai/ai.h"
#include "shell/mainloop.h"
#include "world/classdb.h"
#include "world/craft.h"
#include "world/dynamic.h"
#include "world/objects.h"
#include "world/playercraft.h"
#include "world/regions.h"
#include "world/spawn.h"

void mission_texts_free() {}
void acm_load() {}
void acm_free() {}
void mission_zones_load() {}

SpaceObject* g_detected_object = nullptr;

namespace {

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

// The AI craft of a region, placed from the navigation item they start at.
enum class CraftRole { kPatrol, kHunter, kFreighter, kEscort };
struct MissionCraft {
  const char* region;
  const char* item;
  Vec3 offset;
  const char* class_name;
  uint8_t race;
  CraftRole role;
  int16_t mission_id;
};
constexpr uint8_t kHostileRace = 10;  // at war with the player's side
constexpr Vec3 kEscortFormation{-3000, 3000, 0};
constexpr MissionCraft kMissionCraft[] = {
    {"EARTHZ", "ASTCOMHQ", {60000, -40000, 0}, "NIGHTWING", kFriendlyRace, CraftRole::kPatrol, 11},
    {"EARTHZ", "ASTCOMHQ", {-150000, 250000, 30000}, "SCORPION", kHostileRace, CraftRole::kHunter, 12},
    {"EARTHZ", "ASTCOMHQ", {-150000, 280000, -30000}, "SCORPION", kHostileRace, CraftRole::kHunter, 13},
    {"EARTHZ", "ASTCOMHQ", {250000, 150000, 0}, "LACE", kFriendlyRace, CraftRole::kFreighter, 14},
    {"EARTHZ", "ASTCOMHQ", {247000, 153000, 0}, "NIGHTWING", kFriendlyRace, CraftRole::kEscort, 15},
};
// The patrol's points, in the order it flies them.
constexpr const char* kPatrolPoints[] = {"GATE-MARS", "EARTH", "ASTCOMHQ"};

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
    const Vec3 at = vec_add(item->position, m.offset);
    DynamicObject* o = spawn_object(region, cls->concrete_index, at, item->position);
    object_set_ids(o, m.mission_id, 0);
    o->race = m.race;
    o->maneuver = kManeuverFollow;
    switch (m.role) {
      case CraftRole::kPatrol:
        patrol_setup(region, o);
        break;
      case CraftRole::kHunter:
        o->order = kOrderSad;
        o->action = kActionTargetSearch;
        if (g_craft[kCraftCapitalShip].region == region) {
          object_set_target(o, &g_craft[kCraftCapitalShip]);
          o->goal = &g_craft[kCraftCapitalShip];
          o->action = kActionPursue;
        }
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
    DynamicObject* o = spawn_object(region, cls->concrete_index, at, Vec3{at.x + 1000, at.y, at.z});
    object_set_ids(o, m.mission_id, 0);
    o->race = kFriendlyRace;
    if (m.name) o->script_text[kScriptDisplayName] = string_duplicate(m.name, "mission", __LINE__);
  }
  mission_craft_load(region, locale);
}

void script_object_setup(RegionRecord*, DynamicObject*) {}

void acm_update() {}
int g_acm_state = 0;
uint8_t g_acm_skip_allowed = 0;
int32_t g_acm_deadline = 0;
int acm_step_count() { return 0; }
int acm_step_index() { return -1; }
bool acm_set_step(int index) { return index == -1; }
void script_check_region_clear() {}

int script_object_id(RegionRecord*, const SpaceObject* object) {
  if (!object || !object_is_dynamic(object)) return -1;
  return object_id(static_cast<const DynamicObject*>(object));
}

namespace {
ScriptEventHook g_event_hook = nullptr;

void tell(int event, DynamicObject* object, SpaceObject* other, int old_value, int new_value) {
  if (g_event_hook) g_event_hook(event, object, other, old_value, new_value);
}
}  // namespace

void script_event_set_hook(ScriptEventHook hook) { g_event_hook = hook; }
void script_event_tell(int event, DynamicObject* object, int value) { tell(event, object, nullptr, value, 0); }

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
void script_on_docked(DynamicObject* object, int dock_key) { tell(kScriptEventDocked, object, nullptr, dock_key, 0); }
void script_on_region_entered(DynamicObject* object, int region_index) {
  tell(kScriptEventRegionEntered, object, nullptr, region_index, 0);
}
void script_on_waypoint_reached(DynamicObject* object, int script_id) {
  tell(kScriptEventWaypointReached, object, nullptr, script_id, 0);
}
