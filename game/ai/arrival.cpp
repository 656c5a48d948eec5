// What an order means once its object gets there: arriving at what it flew to, dropping into a
// planet's surface region, and the task written on a reached waypoint.
#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "ai/ai.h"
#include "cockpit/cockpit.h"
#include "gfx/gfx_links.h"
#include "host/crt.h"
#include "i32/console.h"
#include "menus/menus.h"
#include "render/scene.h"
#include "shell/commandkeys.h"
#include "shell/language.h"
#include "shell/mainloop.h"
#include "ship/playership.h"
#include "world/combat.h"
#include "world/craft.h"
#include "world/dynamic.h"
#include "world/names.h"
#include "world/objects.h"
#include "world/orders.h"
#include "world/probes.h"
#include "world/regionchange.h"
#include "world/region_lists.h"
#include "world/regions.h"
#include "world/surfaceops.h"
#include "world/update.h"
#include "world/world.h"

namespace {

// An order_param of this value makes object_arrive load the target's cargo during a sweep and
// leave the sweep order standing.
constexpr int kSweepCollectsCargo = 4;
// 900000 ms is a stay of 15 minutes.
constexpr int32_t kCaptureDockStayMs = 900000;
constexpr int kLeaveFlash = 1;
// The TOW order's handling at its destination.
constexpr int kTowRelease = 1;
constexpr int kTowKeep = 2;
constexpr int kTowStay = 3;

// The limit itself is already too far: object_enter_planet refuses a range of 4500000 and accepts
// 4499999.
constexpr int32_t kPlanetEntryRange = 4500000;
constexpr Vec3 kDefaultAim{0, 0, 21888};
constexpr int32_t kEntryOffset = 31500;
constexpr int kEntrySpread = 9000;
constexpr int32_t kPlanetEntryHeight = 18000;
// 1800 below kPlanetEntryHeight, so the craft comes in with its nose slightly down.
constexpr int32_t kAimHeight = 16200;
constexpr int32_t kPlanetEntrySpeed = 250000;
// Room kept at the entry point around an object already over the surface, besides both radii.
constexpr int64_t kEntryClearance = kEntrySpread / 2;
// Bounds the search in a crowded region: after the eighth step the entry point is used as it
// stands.
constexpr int kEntryClearingSteps = 8;
// A point this far along the forward axis keeps the facing across a region change.
constexpr int kFacingShift = 16;

constexpr int kPromptMs = 1000;
constexpr int kTeamDeployFirstMs = 500;
constexpr int kTaskWait = 202;
constexpr int kTaskDropCargo = 212;
constexpr int kTaskDeployTeam = 213;
constexpr int kTaskDeployDrone = 214;
constexpr int kTaskDeployAtv = 215;
constexpr int kTaskGetDroneFirst = 218;
constexpr int kTaskGetDroneLast = 221;
constexpr int kTaskGetAtvFirst = 222;
constexpr int kTaskGetAtvLast = 225;
constexpr int kTaskHaltSilent = 237;

bool arrival_alive(const SpaceObject* s) { return s && s->state == kObjectAlive; }

// A cargo pod counts even with an empty hold, so reaching one still goes through
// object_load_cargo, which removes the emptied pod.
bool carries_cargo(const SpaceObject* s) {
  if (!s || !object_is_dynamic(s)) return false;
  const auto* d = static_cast<const DynamicObject*>(s);
  return d->cargo_count != 0 || object_class_type(d) == kClassTypeCargoPod;
}

DynamicObject* as_dynamic(SpaceObject* s) {
  return s && object_is_dynamic(s) ? static_cast<DynamicObject*>(s) : nullptr;
}

void back_to_plan(DynamicObject* o) {
  object_set_target(o, nullptr);
  o->order = kOrderNone;
  o->maneuver = kManeuverFollow;
  o->action = kActionWayfollow;
}

// Through the gate: the next navigation object, else the target.
void arrive_jump(DynamicObject* o, int order) {
  SpaceObject* gate = o->nav_object ? o->nav_object : o->target;
  if (!gate || object_at_planetary_location(gate)) return;
  NavItem* item = object_location(gate);
  if (!item) return;
  // The transit forgets links into the region left: whether the gate was the target is asked
  // first.
  const bool gate_targeted = o->target == gate;
  region_transit(o, item, nullptr);
  // arrive_dock can pass another order in, such as a return to base. The halt is for a jump whose
  // target was the gate itself; in the other cases action and target are left as the transit left
  // them.
  if (order == kOrderJump && gate_targeted) {
    o->action = kActionHalt;
    object_set_target(o, nullptr);
  }
  o->nav_object = nullptr;
  object_next_nav_object(o);
}

// What can't be docked with, being no dynamic object, is taken as a gate. The order is handed on
// because arrive_jump halts the craft for kOrderJump alone.
void arrive_dock(DynamicObject* o, SpaceObject* reached, int order) {
  if (DynamicObject* d = as_dynamic(reached))
    object_dock_with(o, d);
  else
    arrive_jump(o, order);
}

void arrive_capture(DynamicObject* o, SpaceObject* reached, int order) {
  DynamicObject* d = as_dynamic(reached);
  // A capture needs the reached object to be both goal and home base, to be disabled and to have
  // no condition freeze running. If one of these fails, the arrival is an ordinary docking.
  if (!d || reached != o->goal || reached != o->home_base || !(d->disabled & kObjectDisabled) ||
      d->condition_freeze_ms != 0) {
    arrive_dock(o, reached, order);
    return;
  }
  object_capture(d, o);
  o->dock_stay_ms = kCaptureDockStayMs;
  object_dock_with(o, d);
  object_return_to_base(o);
}

// Without a target the order stays as it is. With one, the craft loads what the target carries and
// goes back to its waypoints, unless a full hold has just sent it home.
void arrive_recover(DynamicObject* o) {
  if (!o->target) return;
  if (carries_cargo(o->target)) {
    object_load_cargo(o, o->target);
    // A full hold sent it home: that order stands.
    if (object_is_own_craft(o) && o->order == kOrderReturnToBase) return;
  }
  back_to_plan(o);
}

// Into the route's destination region at a random jump point of it, or out of the game.
void arrive_leave(DynamicObject* o) {
  if (g_current_craft && g_current_craft->region == g_view_region) screen_flash(kLeaveFlash);
  // The report names o->region, so it has to come before the region change below.
  object_report_left(o);
  const int16_t destination = o->route_destination;
  // An index outside g_regions means the craft leaves the game: it vanishes if it has a target and
  // flees otherwise.
  if (destination < 0 || destination >= g_region_count) {
    if (o->target)
      object_vanish(o);
    else
      object_flee(o, o->order);
    return;
  }
  // Position plus a short step along the forward axis serves as the point to look at. A forward
  // component of 65536 becomes a step of 1.
  const Vec3 forward = matrix_column(o->placement, 0);
  const Vec3 ahead{forward.x >> kFacingShift, forward.y >> kFacingShift, forward.z >> kFacingShift};
  object_change_region(o, o->position, vec_add(o->position, ahead), o->region, &g_regions[destination]);
  if (SpaceObject* jump = object_random_nav_object(o, 1, 0)) {
    const Vec3 at = object_world_position(jump);
    object_set_position(o, at.x, at.y, at.z);
    // g_ai_position has to follow when the position is set here, just as after a planet entry.
    g_ai_position = at;
  }
  // -1 fails the range test above, so a later leave order without a new destination takes the
  // craft out of the game rather than back to this region.
  o->route_destination = -1;
  if (o->script_start_order)
    script_next_start_order(o);
  else
    o->action = kActionTargetSearch;
}

// Serves both ends of a tow. Reaching something other than tow_next is the pick-up: once the towed
// object names o as its tug, the craft goes back to its waypoints. Reaching tow_next is the
// delivery, where the handling decides what becomes of the load and the tug.
void arrive_tow(DynamicObject* o, SpaceObject* reached) {
  // The handling sits in the low 16 bits: an order_param of 0x00020001 gives 1, kTowRelease.
  const int handling = o->order_param & 0xffff;
  if (reached != o->tow_next) {
    const DynamicObject* towed = as_dynamic(o->tow);
    // The link is not made yet. Order and target stay untouched, so the arrival can be handled
    // again.
    if (towed && towed->towed_by != o) return;
    if (towed) {
      if (CraftRecord* craft = craft_record_of(o)) craft_shields_down(craft);
    }
    back_to_plan(o);
    return;
  }
  DynamicObject* destination = as_dynamic(reached);
  if (object_is_towing(o)) {
    auto* towed = static_cast<DynamicObject*>(o->tow);
    if (handling != kTowKeep) {
      // A refused docking returns before a field is changed: the tow link, tow_next and
      // order_param survive for another try.
      if (handling != kTowRelease && destination && !dock_towing_check(o, destination)) return;
      // Both ends of the link are cleared together, and before the load docks. The local pointer
      // keeps hold of the load once o->tow is null.
      o->tow = nullptr;
      towed->towed_by = nullptr;
      if (handling != kTowRelease && destination) object_dock_with(towed, destination);
    }
  }
  switch (handling) {
    case kTowRelease:
      object_order_hold(o);
      break;
    // The link was left in place above, so the tug docks with its load still attached.
    case kTowKeep:
      if (destination) object_dock_with(o, destination);
      break;
    case kTowStay:
      object_set_target(o, reached);
      if (destination) {
        o->former_leader = destination;
        o->leader = destination;
      }
      break;
    // Other values, 0 among them, send the tug home after its load has been docked.
    default:
      object_return_to_base(o);
      break;
  }
  o->tow_next = nullptr;
  o->order_param = 0;
}

// The sum is made in 64 bits and cut to the low 32, so a coordinate past the end wraps round:
// 2147483647 plus 1 gives -2147483648.
int32_t wrap_add(int32_t a, int64_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a + b)); }

// Does nothing without an open log. The format must take one string and then three unsigned
// values, in that order.
void log_position(const DynamicObject* o, const char* format, const Vec3& p) {
  if (FILE* log = gfx_debug_log(0)) 
    i_fprintf(log, format, object_name(o), static_cast<unsigned>(p.x), static_cast<unsigned>(p.y),
              static_cast<unsigned>(p.z));
}

// The first live object of the surface region within reach of a craft of radius r at p.
const DynamicObject* entry_blocker(RegionRecord* surface, const Vec3& p, int64_t r) {
  for (const DynamicObject* x = surface->objects; x; x = next_dynamic(x)) {
    if (x->state != kObjectAlive) continue;
    // 64 bits are needed for the squares: a difference of 50000 already squares to 2500000000,
    // past the 32-bit range.
    const int64_t dx = int64_t{p.x} - x->position.x, dy = int64_t{p.y} - x->position.y, dz = int64_t{p.z} - x->position.z;
    // Radii of 500 and 700 give 500 + 700 + 4500 = 5700. A distance of exactly 5700 counts as
    // clear.
    const int64_t c = r + x->radius + kEntryClearance;
    if (dx * dx + dy * dy + dz * dz < c * c) return x;
  }
  return nullptr;
}

// Craft that come down with neither target nor waypoint aim at one point, and their entry points
// lie within one spread of each other; one that came down earlier may wait there still. The
// entry point steps across its line to the aim point, to the side it lies on from the first such
// object, past each of them in turn, so the craft comes in beside them rather than into them.
Vec3 entry_clear_of_objects(RegionRecord* surface, Vec3 entry, const Vec3& aim, int64_t radius) {
  const int64_t ax = int64_t{aim.x} - entry.x, ay = int64_t{aim.y} - entry.y;
  // The line is measured in x and y alone, so the steps are level and the entry height stays. The
  // minimum of 1 keeps the divisions below valid when entry and aim share the same x and y.
  const int64_t len = std::max<int64_t>(fixed_sqrt64(static_cast<uint64_t>(ax * ax + ay * ay)), 1);
  int side = 0;
  for (int step = 0; step < kEntryClearingSteps; ++step) {
    const DynamicObject* x = entry_blocker(surface, entry, radius);
    if (!x) break;
    const int64_t ex = int64_t{entry.x} - x->position.x, ey = int64_t{entry.y} - x->position.y,
                  ez = int64_t{entry.z} - x->position.z;
    // The part of e along the line's normal (-ay, ax) / len, and the move along the normal that
    // leaves the object the clearance away.
    const int64_t across = (ay * -ex + ax * ey) / len;
    // Fixed at the first blocker and kept, so that two neighbours can't push the point back and
    // forth between them. Zero counts as the positive side.
    if (side == 0) side = across >= 0 ? 1 : -1;
    const int64_t c = radius + x->radius + kEntryClearance;
    // The squared distance less across squared is the offset that a sideways move can't change;
    // what is left of c squared is the sideways distance needed. With the line along +x, e = (0,
    // 1000, 0) and c = 5700, across is 1000 and room 5700 squared. Then out is 5701 and t 4701,
    // which moves entry.y by 4701 to 5701 from the object. The extra 1 covers the rounding of the
    // root.
    const int64_t room = across * across - (ex * ex + ey * ey + ez * ez) + c * c;
    const int64_t out = int64_t{fixed_sqrt64(static_cast<uint64_t>(std::max<int64_t>(room, 0)))} + 1;
    const int64_t t = side * out - across;
    entry.x = wrap_add(entry.x, -ay * t / len);
    entry.y = wrap_add(entry.y, ax * t / len);
  }
  return entry;
}

}  // namespace

void object_report_left(DynamicObject* o) {
  RegionRecord* region = o->region;
  std::snprintf(g_text_buffer, kTextBufferSize, "%s %s %s", object_name(o), translate("DYN_TAC_LEFT"),
                name_without_z(region ? region->locale_name : nullptr));
  probe_report(kReportLeft, region);
}

void object_arrive(DynamicObject* o, SpaceObject* reached) {
  if (!arrival_alive(reached)) return;
  // Reaching the navigation object counts as a jump whatever the order says, so a craft on its way
  // home or on a tow passes the gate with its order field unchanged here.
  const int order = reached == o->nav_object ? kOrderJump : o->order;
  if (order == kOrderSweep && o->order_param == kSweepCollectsCargo) {
    if (carries_cargo(o->target)) object_load_cargo(o, o->target);
    return;
  }
  switch (order) {
    case kOrderReturnToBase: arrive_dock(o, reached, order); break;
    case kOrderCapture: arrive_capture(o, reached, order); break;
    case kOrderJump: arrive_jump(o, order); break;
    case kOrderRecover: arrive_recover(o); break;
    case kOrderLeave: arrive_leave(o); break;
    case kOrderTow: arrive_tow(o, reached); break;
    default: break;
  }
}

// Returns 1 when the object has been dealt with, by going down to the surface or by vanishing
// under a leave order, and 0 when it stays in its region.
int object_enter_planet(DynamicObject* o, SpaceObject* body, int32_t range, WaypointPlan* plan) {
  if (!body || body->region != o->region || range >= kPlanetEntryRange) return 0;
  if (o->order == kOrderLeave) {
    object_vanish(o);
    return 1;
  }
  RegionRecord* surface = object_location_region(body);
  if (!surface) return 0;
  Vec3 aim = kDefaultAim;
  if (o->target) aim = object_world_position(o->target);
  // Comes after the target so that a plan wins over it; the aim is then the waypoint after the
  // current progress.
  if (plan) aim = waypoint_position(plan, o, plan->progress + 1);
  Vec3 entry;
  // The remainder runs from 0 to 8999, so the entry point lies 31500 to 40499 from the aim in both
  // x and y.
  entry.x = wrap_add(aim.x, int64_t{kEntryOffset} + crt_rand() % kEntrySpread);
  entry.y = wrap_add(aim.y, int64_t{kEntryOffset} + crt_rand() % kEntrySpread);
  entry.z = kPlanetEntryHeight;
  // Must run before the region change: once listed in the surface region, the craft would find
  // itself as a blocker.
  entry = entry_clear_of_objects(surface, entry, aim, o->radius);
  aim.z = kAimHeight;
  if (CraftRecord* craft = craft_record_of(o)) craft_set_approach_point(craft, object_world_position(body));
  log_position(o, "%s entered planet at:%08x,%08x,%08x\n", entry);
  object_change_region(o, entry, aim, o->region, surface);
  log_position(o, "%s on planet at:%08x,%08x,%08x\n", entry);
  if (o->order == kOrderEnterAtmosphere) o->order = kOrderSad;
  g_ai_position = o->position;
  // Heading and velocity are both taken from the line between entry and aim, so the craft moves
  // the way it faces.
  matrix_from_direction(&o->placement, vec_sub(aim, entry));
  o->velocity = vec_scale_fixed(matrix_column(o->placement, 0), kPlanetEntrySpeed);
  o->speed = 0;
  o->height_offset_on = 0;
  g_ai_zero_speed = 0;
  if (object_is_interceptor(o)) pilot_radio_message(o->craft_slot, translate("PILOT_PLANETFALL"));
  return 1;
}

// Returns 1 when the task needs no more calls and 0 while the craft has to stay with it.
int waypoint_task_run(DynamicObject* o, WaypointPlan* plan) {
  const int task = waypoint_next_action(plan);
  CraftRecord* craft = craft_record_of(o);
  switch (task) {
    case kTaskWait:
      // Keeps the prompt from repeating with each call. Posted in minute 10, it sets 11; the test
      // fails in minutes 10 and 11 and passes again in 12.
      if (plan->reminder_minute < g_game_minutes) {
        plan->reminder_minute = g_game_minutes + 1;
        char label[16] = "";
        // The label comes from the plan's index, so plan must point into the array that
        // waypoint_plans_get returns.
        tacops_craft_label(static_cast<int>(plan - waypoint_plans_get()), label, sizeof label);
        char text[kTextBufferSize];
        std::snprintf(text, sizeof text, "%s %s", label, translate("DYN_TAC_ORDERS?"));
        commlink_post(kPersonGeneral, text, nullptr, kPromptMs, kColourMessage, 0);
      }
      return 0;
    case kTaskDropCargo:
      object_shuttle_drop_cargo(o);
      return 1;
    case kTaskDeployTeam:
      if (g_player_ship && object_is_shuttle(o)) {
        const auto shuttle = static_cast<int16_t>(o->craft_slot - kShuttleFirst);
        for (int16_t k = 0; k < kShuttleCrewPlaces; ++k) {
          // One occupied place is enough to start the deployment, which goes on under its own
          // action and timer. A shuttle with no crew falls through and finishes the task at once.
          if (g_player_ship->FindShuttleCrew(shuttle, k) == kNoPerson) continue;
          o->gun_timer = kTeamDeployFirstMs;
          o->action = kActionDeployTeam;
          return 0;
        }
      }
      return 1;
    case kTaskDeployDrone:
      drone_deploy(craft);
      return 1;
    case kTaskDeployAtv:
      atv_space_deploy(craft);
      return 1;
    case kTaskHaltSilent:
      o->steer_distance = 0;
      // Halved at each call. Integer division rounds toward zero, so the craft comes to a full
      // stop: 7, 3, 1, 0.
      o->velocity = Vec3{o->velocity.x / 2, o->velocity.y / 2, o->velocity.z / 2};
      return 0;
    default:
      // The code carries the index: 218 retrieves drone 0 and 221 drone 3, and 222 to 225 do the
      // same for the vehicles. Codes not handled here count as done.
      if (task >= kTaskGetDroneFirst && task <= kTaskGetDroneLast) drone_retrieve(craft, task - kTaskGetDroneFirst);
      if (task >= kTaskGetAtvFirst && task <= kTaskGetAtvLast) atv_retrieve(craft, task - kTaskGetAtvFirst);
      return 1;
  }
}
