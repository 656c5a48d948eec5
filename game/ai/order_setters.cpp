// The order setters: the one way the AI, the scripts, the world and the menus give an object
// the orders SAD, STRIKE, ESCORT, HOLD and DOCK; the order predicates; leaving a region.
#include <cstdint>

#include "ai/ai.h"
#include "host/crt.h"
#include "world/alliance.h"
#include "world/dynamic.h"
#include "world/objects.h"
#include "world/regions.h"

namespace {

// How high an object climbs off a surface before it leaves the planet for its carrier.
constexpr int32_t kLeavePlanetHeight = 4500000;
constexpr int64_t kMsPerMinute = 60000;

}  // namespace

void object_order_sad(DynamicObject* o, int route_destination) {
  o->order = kOrderSad;
  if (route_destination >= 0) o->route_destination = static_cast<int16_t>(route_destination);
}

void object_order_strike(DynamicObject* o, SpaceObject* target) {
  if (target == o) return;
  object_set_target(o, target);
  o->goal = target;
  if (!target) return;
  o->action = kActionPursue;
  o->order = kOrderStrike;
  object_mark_hostile(o, target);
}

void object_order_escort(DynamicObject* o, DynamicObject* leader) {
  if (leader == o) return;
  if (leader) {
    o->order = kOrderEscort;
    o->action = kActionPursue;
    object_set_target(o, leader);
    o->former_leader = o->leader = leader;
    o->goal = leader;
    return;
  }
  // Released: only the links that still point at the old leader go.
  DynamicObject* old = o->leader;
  if (o->goal == old) o->goal = nullptr;
  if (o->target == old) object_set_target(o, nullptr);
  if (o->former_leader == old) o->former_leader = nullptr;
  o->leader = nullptr;
}

void object_order_hold(DynamicObject* o) {
  object_set_target(o, nullptr);
  o->route_destination = -1;
  o->action = kActionHalt;
  o->order = kOrderHold;
  o->maneuver = kManeuverNone;
}

void object_order_dock(DynamicObject* o, DynamicObject* carrier, int minutes, int parameter) {
  if (!carrier || carrier == o) return;
  object_set_target(o, carrier);
  o->goal = carrier;
  o->home_base = carrier;
  if (o->object_class) o->launch_speed = o->object_class->launch_speed;
  // A positive stay is minutes; 0 (vanish on docking) and -1 (stay for good) keep their meaning.
  const int64_t stay = minutes > 0 ? int64_t{minutes} * kMsPerMinute : minutes;
  o->dock_stay_ms = static_cast<int32_t>(stay > INT32_MAX ? INT32_MAX : stay);
  o->order = kOrderReturnToBase;
  if (object_in_surface_region(o) && !object_in_surface_region(carrier)) {
    o->ai_target_point = Vec3{o->position.x, o->position.y, kLeavePlanetHeight};
    o->action = kActionLeavePlanet;
  } else {
    o->action = kActionCollide;
  }
  if (parameter != 0) o->order_param = parameter;
}

bool object_order_is_patrol(int order) {
  return order == kOrderPatrol || order == kOrderLay || order == kOrderSweep || order == kOrderSar;
}

bool object_order_is_search(int order) { return order >= kOrderSad && order <= kOrderSar; }

void object_leave_region(DynamicObject* o) {
  if (!class_is_mobile(object_class_type(o)) || o->maneuver == kManeuverFixedOrbit) return;
  RegionRecord* region = o->region;
  if (object_in_surface_region(o) && o->surface_object) {
    o->order = kOrderSad;
    o->action = kActionHalt;
    return;
  }
  auto planetary = [](const NavItem& item) { return item.type >= kNavPlanetFirst && item.type <= kNavPlanetLast; };
  int count = 0;
  if (region && region->nav_items)
    for (int i = 0; i < region->nav_count; ++i) count += planetary(region->nav_items[i]) ? 1 : 0;
  if (count == 0) {
    object_flee(o, kOrderLeave);
    return;
  }
  int k = crt_rand() % count;
  for (int i = 0; i < region->nav_count; ++i) {
    if (!planetary(region->nav_items[i]) || k-- > 0) continue;
    SpaceObject* body = region->nav_items[i].static_object;
    object_set_target(o, body);
    o->goal = body;
    break;
  }
  o->order = kOrderLeave;
  o->action = kActionCollide;
  o->maneuver = kManeuverFollow;
}
