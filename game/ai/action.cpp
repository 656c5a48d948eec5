// The action level of the AI: every frame, for every object an AI pilot drives, where it steers
// (g_ai_steer_point and the range), whether it has arrived and which action comes next; then
// the speed control and the manoeuvres take over. It also flies the jinks of combat craft.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "ai/ai.h"
#include "ai/maneuver.h"
#include "cockpit/cockpit.h"
#include "host/crt.h"
#include "menus/menus.h"
#include "shell/language.h"
#include "ship/playership.h"
#include "terrain/terrain.h"
#include "world/craft.h"
#include "world/dynamic.h"
#include "world/names.h"
#include "world/objects.h"
#include "world/orders.h"
#include "world/regionchange.h"
#include "world/regions.h"
#include "world/transit.h"
#include "world/update.h"
#include "world/weapons.h"

namespace {

constexpr int32_t kArrivalMargin = 3125;
// The jink timer must exceed this value; at exactly 100 the object does not jink.
constexpr int32_t kJinkMinMs = 100;
constexpr int32_t kJinkTurnRate = 8192;
constexpr int32_t kTurnFactor = 32;
constexpr int32_t kBreakResumeMargin = 781;
constexpr int32_t kBreakFlierClearance = 1350;
constexpr int32_t kLiftOffSpeed = 150000;
// Closer to the orbit point than this, orbit_steer moves the point on, so the object does not come
// to rest on it.
constexpr int32_t kOrbitAdvanceRange = 1000000;
constexpr int32_t kOrbitRadius = 8000000;
constexpr Vec3 kOrbitViewPoint{0, 0, 500000000};
constexpr int32_t kPlanFlightBrakeSpeed = 100000;
// Read by action_target_search, not by action_escort: how far an idle follower may stray from its
// formation place before it flies back.
constexpr int32_t kEscortSlack = 5000000;
constexpr Vec3 kClimbStep{270000, 0, 540000};
constexpr int32_t kSpaceHeight = 450000;
// Added to the relative speed in lead_point, so the divisor stays above zero when pursuer and
// target fly at the same velocity.
constexpr int64_t kLeadClosingBase = 5000000;
constexpr int64_t kLeadTimeScale = 1000000;

// The class values the actions read.
int32_t arrival_radius(const DynamicObject* o) { return o->object_class ? o->object_class->ai_engage_distance : 0; }
// An object without a class reads as zero in all of these, so with no engage distance it can never
// count as having arrived at a waypoint.
int32_t gun_range(const DynamicObject* o) { return o->object_class ? o->object_class->weapon_range : 0; }
int32_t turn_limit(const DynamicObject* o) { return o->object_class ? o->object_class->turn_limit[1] : 0; }
// The spin flag of the class doubles as the mark of a flier that can land and lift off.
bool lands(const DynamicObject* o) { return o->object_class && (o->object_class->flags & kClassFlagSpins); }

// The length of a difference of two 32-bit vectors: each component takes 33 bits, so the
// squares are summed in 128 bits and the sum saturated before the root.
int64_t length_of(int64_t dx, int64_t dy, int64_t dz) {
  using u128 = unsigned __int128;
  auto square = [](int64_t d) { return static_cast<u128>(d < 0 ? -d : d) * static_cast<u128>(d < 0 ? -d : d); };
  const u128 sum = square(dx) + square(dy) + square(dz);
  return fixed_sqrt64(sum > UINT64_MAX ? UINT64_MAX : static_cast<uint64_t>(sum));
}

// Saturated to 32 bits: a range too large for them reads as INT32_MAX, which still compares as far
// away.
int32_t distance(const Vec3& a, const Vec3& b) {
  return saturate32(length_of(int64_t{a.x} - b.x, int64_t{a.y} - b.y, int64_t{a.z} - b.z));
}

// Steer to p: the steering point and the range to it from where the object is this frame.
void steer_to(DynamicObject* o, const Vec3& p) {
  // g_ai_position already holds this frame's jink, so the range is measured from the displaced
  // position. Call this again whenever the steering point moves, or steer_distance goes stale.
  g_ai_steer_point = p;
  o->steer_distance = distance(p, g_ai_position);
}

// The speed control toward the object (none: toward the steering point alone), then the
// manoeuvres.
void drive(DynamicObject* o, SpaceObject* toward, int ms) {
  object_hyperjump(o, toward, ms);
  ai_maneuver_substeps(o, ms);
}

// Halves the velocity on each call, whatever the frame time. The division truncates towards zero,
// so a component runs 5, 2, 1, 0 and the object does come to rest.
void stop(DynamicObject* o) {
  o->steer_distance = 0;
  o->velocity = Vec3{o->velocity.x / 2, o->velocity.y / 2, o->velocity.z / 2};
}

// object_next_nav_object can hand back the object itself when there is nothing else to fly to;
// that counts as no destination, just like null.
bool has_nav(DynamicObject* o, SpaceObject* nav) { return nav && nav != o; }

void waypoint_reached(DynamicObject* o, SpaceObject* point) {
  if (point) script_on_waypoint_reached(o, script_object_id(point->region, point));
}

// The offset is in the leader's own axes, so the place swings round as the leader turns. The base
// is separate because an escort may hang on another object's position while keeping the leader's
// orientation.
Vec3 formation_point(const DynamicObject* leader, const Vec3& base, const Vec3& offset) {
  return vec_add(base, vec_rotate(offset, leader->placement));
}

Vec3 frame_start_of(const SpaceObject* s) {
  return object_is_dynamic(s) ? static_cast<const DynamicObject*>(s)->frame_start_position : object_world_position(s);
}

// Tests the player's transit alone, yet ai_action_step uses it to suspend the jinks of every
// object it steps.
bool player_jump_sequence() { return g_current_craft && g_transit_phase != 0; }

// Arrival distance A: radius + 3125, and with a target the radius of the next navigation
// object (asking for it refreshes it; a team member sent out of its region has none).
int32_t arrival_distance(DynamicObject* o) {
  // Summed in 64 bits and then saturated. With a radius of 500 and a navigation object of radius
  // 1000 this gives 500 + 3125 + 1000 = 4625; the actions compare ranges against multiples of it:
  // 2 to start a break, 3 for a fly-to, 8 to end a break.
  int64_t a = int64_t{o->radius} + kArrivalMargin;
  if (o->target)
    if (const SpaceObject* nav = object_next_nav_object(o)) a += nav->radius;
  return saturate32(a);
}

// Under these orders ai_action_step puts the object back into the collide action each frame, so
// another action set meanwhile lasts no longer than the order, leaving a planet excepted.
bool order_forces_collide(int order) {
  switch (order) {
    case kOrderReturnToBase: case kOrderRecover: case kOrderJump: case kOrderGetDrone: case kOrderGetTeam:
    case kOrderGetAtv: case kOrderLeave: case kOrderTow:
      return true;
    default:
      return false;
  }
}

// ---- the jink ----

struct Jink {
  int8_t dx, dz;   // displacement along axis 0 and axis 2, in units of the speed
  int8_t axis;     // turn about axis 0 or 1; -1 none
  // Direction of the turn, handed to object_turn_rate; without effect where the axis is -1.
  int8_t sign;
};
// Indexed by jink_steps. Rows 1 to 4 slide and turn together, rows 5 to 8 repeat the same slides
// without the turn, and row 9 turns on the spot.
constexpr Jink kJinks[10] = {
    {0, 0, -1, 0},   // 0 none
    {-1, 0, 0, -1},  // 1
    {1, 0, 0, 1},    // 2
    {0, 1, 1, 1},    // 3
    {0, -1, 1, -1},  // 4
    {-1, 0, -1, 0},  // 5
    {1, 0, -1, 0},   // 6
    {0, 1, -1, 0},   // 7
    {0, -1, -1, 0},  // 8
    {0, 0, 0, 1},    // 9
};

void jink_turn(DynamicObject* o, int axis, int sign, int ms) {
  int32_t rate = kJinkTurnRate;
  const int32_t r = object_turn_rate(&rate, sign, turn_limit(o), kTurnFactor);
  // A rate of 100 over 50 ms gives 100 * 182 * 50 / 2000 = 455.
  int32_t a = static_cast<int16_t>(int64_t{r} * 182 * ms / 2000);
  // Drive condition scales the turn: at 100 the 455 passes whole (125/125), at 0 a fifth of it is
  // left, 91.
  a = static_cast<int16_t>(fixed_muldiv(a, object_drive_condition(o) + 25, 125));
  int16_t& turn = object_turn(o);
  // The turn is kept in the object and moves a quarter of the way to the wanted value per call:
  // towards 400 it goes 0, 100, 175, 231. Integer division stops it once the difference is under
  // 4.
  turn = static_cast<int16_t>(turn + (a - turn) / 4);
  if (axis == 0)
    matrix_rotate_x(&o->placement, turn);
  else
    matrix_rotate_y(&o->placement, turn);
}

void jink_step(DynamicObject* o, int ms) {
  const int code = o->jink_steps;
  // Keeps the table index in range; any other code leaves the object on its course.
  if (code < 1 || code > 9) return;
  const Jink& j = kJinks[code];
  if (j.dx != 0 || j.dz != 0) {
    const int32_t s = saturate32(vec_length(o->velocity.x, o->velocity.y, o->velocity.z));
    // The slide is as fast as the object flies, along its own axes, so an object at rest turns but
    // does not slide. It uses the placement before this frame's turn.
    const Vec3 d = vec_rotate(Vec3{j.dx * s, 0, j.dz * s}, o->placement);
    g_ai_position = vec_add(g_ai_position, object_travel(o, d, ms));
  }
  if (j.axis >= 0) jink_turn(o, j.axis, j.sign, ms);
}

bool pilotless_interceptor(const DynamicObject* o) {
  // The slot is turned into a pilot index below, which holds only for interceptors, so this test
  // has to come first.
  if (!object_is_interceptor(o) || !g_player_ship) return false;
  return g_player_ship->InterceptorPilot(static_cast<int16_t>(o->craft_slot - kInterceptorFirst)) == kNoPerson;
}

// The target of an object without a route: a goal and then a leader in another region that
// routes may reach; the next navigation object follows the target.
void route_bookkeeping(DynamicObject* o) {
  const int16_t destination = o->route_destination;
  if (destination == -1) {
    auto elsewhere = [o](SpaceObject* s) { return s && s->region != o->region && object_region_open(s); };
    if (!o->nav_object) {
      // The leader is tried after the goal, so when both lie in other open regions the leader ends
      // up as the target.
      if (elsewhere(o->goal)) object_set_target(o, o->goal);
      if (elsewhere(o->leader)) object_set_target(o, o->leader);
    }
    if (o->target && object_region_open(o->target)) {
      // Once the target shares the region the intermediate navigation object must go: while one is
      // set, ai_action_step forces the collide action.
      if (o->target->region == o->region)
        o->nav_object = nullptr;
      else if (!o->nav_object)
        object_next_nav_object(o);
    }
  } else if (o->region && destination == o->region->index) {
    // The destination region is reached, so the route ends here; from the next frame the target
    // decides the navigation object again.
    o->route_destination = -1;
  } else if (!o->nav_object) {
    // Called for its effect of refreshing the navigation object; the result is not needed.
    object_next_nav_object(o);
  }
}

// A break point over a surface keeps off the ground; a landed flier lifts off for it.
void break_point_over_ground(DynamicObject* o) {
  if (!object_in_surface_region(o)) return;
  Vec3& p = o->ai_aim_point;
  const int32_t ground = ground_height(p.x, p.y, p.z);
  // What cannot fly has its point laid on the ground itself. A flier's point is only raised, never
  // lowered: over ground at 2000 it lies at 3350 or higher.
  if (!lands(o)) {
    p.z = ground;
    return;
  }
  p.z = std::max(p.z, saturate32(int64_t{ground} + kBreakFlierClearance));
  if (o->landed) {
    g_ai_zero_speed = 0;
    o->speed = kLiftOffSpeed;
  }
}

// The plan's next waypoint lies in a surface region: the body through which it is entered.
void target_plan_body(DynamicObject* o, WaypointPlan* plan) {
  // An existing target is kept. Each link from waypoint to region to body may be absent, and then
  // the object stays without a target.
  if (o->target || !plan) return;
  const RegionRecord* r = waypoint_region(plan, plan->progress + 1);
  if (r && r->planetary_item && r->planetary_item->static_object) object_set_target(o, r->planetary_item->static_object);
}

// ---- the actions ----

void action_break(DynamicObject* o, int32_t a, int ms) {
  object_velocity_damp(o, ms);
  SpaceObject* nav = object_next_nav_object(o);
  if (!has_nav(o, nav)) {
    o->action = kActionPursue;
    return;
  }
  break_point_over_ground(o);
  g_ai_nav_point = object_nav_position(o);
  // Far enough from the navigation point to turn back in: with an arrival distance of 4625 that is
  // beyond 37000. The new action takes effect next frame, and this frame runs no manoeuvres.
  if (distance(g_ai_nav_point, g_ai_position) > int64_t{a} * 8) {
    steer_to(o, o->ai_aim_point);
    o->action = kActionPursue;
    return;
  }
  steer_to(o, o->ai_aim_point);
  // The break lasts until the aim point is within the radius plus 781; then the object turns back
  // to pursue.
  if (o->steer_distance >= int64_t{o->radius} + kBreakResumeMargin) {
    drive(o, nullptr, ms);
    return;
  }
  o->action = kActionPursue;
}

void action_collide(DynamicObject* o, int32_t a, int ms) {
  object_velocity_damp(o, ms);
  SpaceObject* nav = object_next_nav_object(o);
  if (!has_nav(o, nav)) {
    // An object with neither a craft slot nor a roster slot looks for a target by itself. The
    // others resume their waypoint plan if they have one, and otherwise stay in this action and
    // brake.
    if (o->craft_slot < 0 && o->roster_slot < 0) {
      o->action = kActionTargetSearch;
      if (o->order == kOrderTow) object_return_to_base(o);
    } else if (object_waypoint_plan(o)) {
      o->action = kActionWayfollow;
    }
    stop(o);
    return;
  }
  object_take_off(o);
  g_ai_nav_point = object_nav_position(o);
  Vec3 steer = g_ai_nav_point;
  if (o->order == kOrderCapture) {
    if (o->goal && object_is_dynamic(o->goal)) {
      const auto* goal = static_cast<const DynamicObject*>(o->goal);
      // The exact opposite of the capture test in action_pursue: a goal that is not disabled, or
      // whose freeze still runs, is pursued, and one disabled with no freeze left is closed in on.
      // Change both together, or the object may flip between the two actions.
      if (!(goal->disabled & kObjectDisabled) || goal->condition_freeze_ms != 0) {
        o->home_base = nullptr;
        o->action = kActionPursue;
      }
    }
  } else if (o->order == kOrderTow && o->tow && object_is_dynamic(o->tow) && !object_is_towing(o)) {
    const SpaceObject* towed = o->tow;
    const Vec3 forward = matrix_column(towed->placement, 0), side = matrix_column(towed->placement, 1);
    // Until the tow is on, the tug aims beside the towed object: one radius along its axis 0 and
    // half a radius along its axis 1.
    steer = vec_add(steer, vec_add(vec_scale_fixed(forward, towed->radius), vec_scale_fixed(side, towed->radius / 2)));
  }
  steer_to(o, steer);
  if (object_at_planetary_location(nav)) {
    // A true result means the entry has taken over the object, so it is not driven any further
    // this frame.
    if (!object_enter_planet(o, nav, o->steer_distance, nullptr)) drive(o, nav, ms);
    return;
  }
  const bool patrols = o->order == kOrderPatrol || o->order == kOrderLay || o->order == kOrderSar;
  // Patrolling, laying and rescue orders do not end at a point, so they arrive only while a route
  // is under way.
  if ((!patrols || o->route_destination != -1) && o->steer_distance < a) {
    // Read before the script call and compared after it, since scripts may redirect the object. If
    // the navigation object is unchanged the arrival is there, otherwise at the target.
    SpaceObject* had = o->nav_object;
    waypoint_reached(o, nav);
    object_arrive(o, had && o->nav_object == had ? had : o->target);
    return;
  }
  drive(o, nav, ms);
}

// The orbit point runs ahead of the object on the circle round the navigation object; an
// object with nothing else to fly to circles the body it orbits.
void orbit_steer(DynamicObject* o) {
  steer_to(o, o->maneuver_point);
  if (o->steer_distance >= kOrbitAdvanceRange) return;
  // With 400000 left to go, the point is pushed 400000 further along the object's axis 0 and then
  // drawn back to 8000000 from the centre, so it creeps round the circle ahead of the object.
  const Vec3 ahead = vec_add(o->maneuver_point, vec_scale_fixed(matrix_column(o->placement, 0), o->steer_distance));
  const SpaceObject* nav = object_next_nav_object(o);
  const Vec3 centre = nav == o && o->ai_reference ? object_world_position(o->ai_reference) : object_nav_position(o);
  o->maneuver_point = vec_add(centre, vec_scale_fixed(vec_normalize(vec_sub(ahead, centre)), kOrbitRadius));
  steer_to(o, o->maneuver_point);
}

void action_enter_orbit(DynamicObject* o, int ms) {
  // A target halts the approach, while action_orbit halts without one; the target must therefore
  // be set by the time that action runs.
  if (o->target) {
    o->action = kActionHalt;
    return;
  }
  object_velocity_damp(o, ms);
  orbit_steer(o);
  if (o->steer_distance < arrival_radius(o)) {
    g_tacops_centre = kOrbitViewPoint;
    // Set before the drive below, which runs in the arrival frame too.
    g_ai_zero_speed = 0;
    o->speed = kLiftOffSpeed;
    o->action = kActionOrbit;
    craft_orbit_reached(o);
    waypoint_reached(o, o->ai_reference);
  }
  drive(o, nullptr, ms);
}

void action_orbit(DynamicObject* o, int ms) {
  if (!o->target) {
    o->action = kActionHalt;
    return;
  }
  orbit_steer(o);
  drive(o, nullptr, ms);
}

void action_escort(DynamicObject* o, int ms) {
  DynamicObject* leader = o->leader;
  if (!leader) {
    o->action = kActionTargetSearch;
    return;
  }
  if (!o->target) object_set_target(o, leader);
  SpaceObject* reference = o->former_leader;
  // While the former leader shares the region with both, it is the target and so the base of the
  // formation; the offset still turns with the present leader, and the speed control follows that
  // leader as well.
  if (reference && reference->region == o->region && leader->region == o->region) object_set_target(o, reference);
  steer_to(o, formation_point(leader, frame_start_of(o->target), o->formation_offset));
  drive(o, leader, ms);
}

// The end of the plan: a craft docks with the capital ship, a ground team holds.
void plan_finished(DynamicObject* o) {
  if (o->roster_slot < 0) {
    object_order_dock(o, &g_craft[kCraftCapitalShip], 0, 0);
    pilot_radio_message(o->craft_slot, translate("PILOT_RTB1"));
  } else {
    o->flags ^= kObjectFlagGoalDropped;
    object_order_hold(o);
  }
}

void action_wayfollow(DynamicObject* o, int ms) {
  object_velocity_damp(o, ms);
  object_take_off(o);
  o->steer_distance = 0;
  WaypointPlan* plan = object_waypoint_plan(o);
  if (!plan) {
    // Without a plan the craft brakes by halves down to 100000: from 300000 to 150000 to 75000,
    // and no further.
    if (vec_length(o->velocity.x, o->velocity.y, o->velocity.z) > kPlanFlightBrakeSpeed) {
      o->velocity = Vec3{o->velocity.x / 2, o->velocity.y / 2, o->velocity.z / 2};
      o->speed = 0;
    }
    // Objects with a craft or roster slot stay in this action and pick up a plan as soon as they
    // are given one.
    if (o->craft_slot < 0 && o->roster_slot < 0) o->action = kActionTargetSearch;
    drive(o, nullptr, ms);
    return;
  }
  if (o->order == kOrderEnterAtmosphere) {
    target_plan_body(o, plan);
    steer_to(o, object_nav_position(o));
    if (o->target && object_at_planetary_location(o->target) &&
        object_enter_planet(o, o->target, o->steer_distance, plan))
      return;
    drive(o, nullptr, ms);
    return;
  }
  // At most one pass over the plan per frame: a repeating plan whose every waypoint lies
  // within reach would never end the frame.
  for (int pass = 0; pass < kWaypoints; ++pass) {
    steer_to(o, waypoint_position(plan, o, plan->progress + 1));
    // The task runs only within the engage distance, and the plan moves on only when the task
    // reports itself done. Waypoints finished in the same frame are passed one after another.
    if (o->steer_distance >= arrival_radius(o) || !waypoint_task_run(o, plan)) break;
    if (!waypoint_advance(plan)) {
      plan_finished(o);
      break;
    }
  }
  drive(o, nullptr, ms);
}

// Where the pursuer aims: the target's position led by its velocity over the time the
// closing takes. The lead is formed in 64 bits and the point saturated, so a distant target
// cannot wrap it.
Vec3 lead_point(const DynamicObject* o, const DynamicObject* target, const Vec3& at) {
  const Vec3& v = target->velocity;
  // This is the length of the velocity difference, not the rate of approach, so a target drawing
  // away counts the same as one coming on.
  const int64_t closing =
      length_of(int64_t{o->velocity.x} - v.x, int64_t{o->velocity.y} - v.y, int64_t{o->velocity.z} - v.z);
  // At a range of 10000000 and a relative speed of 5000000, t is 1000 * 10000000 / 10000000 =
  // 1000. A target velocity of 100000 along one axis then leads the aim by 1000 * 1000000 * 100000
  // / 2^30, or 93132.
  const int64_t t = int64_t{1000} * distance(at, g_ai_position) / (closing + kLeadClosingBase);
  const __int128 factor = static_cast<__int128>(t) * kLeadTimeScale;
  auto lead = [&](int32_t base, int32_t component) {
    // 128 bits are needed: at the greatest range with no relative speed t is 429496, and times the
    // scale and a full 32-bit component the product passes 64 bits.
    const __int128 offset = (factor * component) >> 30;
    return saturate32(static_cast<int64_t>(std::clamp<__int128>(base + offset, INT32_MIN, INT32_MAX)));
  };
  return Vec3{lead(at.x, v.x), lead(at.y, v.y), lead(at.z, v.z)};
}

void action_pursue(DynamicObject* o, int32_t a, int ms) {
  object_velocity_damp(o, ms);
  object_take_off(o);
  SpaceObject* nav = object_next_nav_object(o);
  g_ai_nav_point = object_nav_position(o);
  steer_to(o, g_ai_nav_point);
  switch (o->order) {
    case kOrderCapture:
      if (o->goal && object_is_dynamic(o->goal)) {
        const auto* goal = static_cast<const DynamicObject*>(o->goal);
        if ((goal->disabled & kObjectDisabled) && goal->condition_freeze_ms == 0) {
          o->home_base = o->goal;
          o->action = kActionCollide;
        }
      }
      break;
    case kOrderFlyTo:
      // Either limit is enough: a thirty-second of the engage distance, or three arrival distances
      // (13875 for 4625). The next order is started here, so the rest of the pursuit is skipped.
      if (o->steer_distance < arrival_radius(o) / 32 || o->steer_distance < int64_t{a} * 3) {
        waypoint_reached(o, nav);
        script_next_start_order(o);
        if (has_nav(o, nav)) drive(o, nav, ms);
        return;
      }
      break;
    case kOrderEnterAtmosphere: {
      WaypointPlan* plan = object_waypoint_plan(o);
      target_plan_body(o, plan);
      // With no body to enter, the object falls through to the test below and goes to its plan or
      // a target search.
      if (!o->target) break;
      if (!object_enter_planet(o, o->target, o->steer_distance, plan)) drive(o, nav, ms);
      return;
    }
    default:
      break;
  }
  if (!o->target) {
    o->action = object_waypoint_plan(o) ? kActionWayfollow : kActionTargetSearch;
    return;
  }
  const bool guided = o->object_class && (o->object_class->flags & kClassFlagGuided);
  // Guided classes are exempt and fly on into the target; so are planetary locations, which are
  // meant to be reached. Others turn away inside twice the arrival distance.
  if (!guided && !object_at_planetary_location(o->target) && o->steer_distance < int64_t{a} * 2) {
    // The break distance is 4 to 7 arrival distances, for example 18500 to 32375 with 4625.
    const int32_t d = saturate32(int64_t{crt_rand() % 4 + 4} * a);
    int32_t c, s;
    fixed_cos_sin(&c, &s, crt_rand(), 30);
    // As far sideways as forward, so the point lies 45 degrees off axis 0, about 1.41 times d from
    // the navigation point, on a side picked at random.
    o->ai_aim_point = vec_add(g_ai_nav_point, vec_rotate(Vec3{d, fixed_mul30(d, c), fixed_mul30(d, s)}, o->placement));
    break_point_over_ground(o);
    waypoint_reached(o, nav);
    o->action = kActionBreak;
    steer_to(o, o->ai_aim_point);
    drive(o, nav, ms);
    return;
  }
  bool speed_control = true;
  if (has_nav(o, nav) && object_is_dynamic(nav)) {
    // Judged on the range to the target itself, so it has to precede the steer to the lead point,
    // which overwrites steer_distance. Inside half the gun range the speed is left as it is.
    speed_control = o->steer_distance > gun_range(o) / 2;
    steer_to(o, lead_point(o, static_cast<const DynamicObject*>(nav), g_ai_nav_point));
  }
  if (speed_control) object_hyperjump(o, nav, ms);
  ai_maneuver_substeps(o, ms);
  // Firing happens only on this path; frames that break off, arrive or lose the target return
  // earlier.
  object_fire_weapons(o);
}

void action_target_search(DynamicObject* o, int ms) {
  object_velocity_damp(o, ms);
  if (!o->target && (o->craft_slot >= 0 || o->roster_slot >= 0) && object_waypoint_plan(o)) {
    o->action = kActionWayfollow;
    return;
  }
  // Steering to its own position at range zero is the neutral state for an object that finds
  // nothing to do below.
  g_ai_steer_point = o->frame_start_position;
  o->steer_distance = 0;
  if (o->target) {
    o->action = kActionPursue;
    return;
  }
  DynamicObject* leader = o->leader;
  if (!leader) return;
  const Vec3 point = formation_point(leader, leader->position, o->formation_offset);
  // With radii of 500 and 1500 the follower starts back beyond 5002000 from its place; nearer than
  // that it brakes where it is.
  if (distance(point, g_ai_position) > int64_t{o->radius} + kEscortSlack + leader->radius) {
    steer_to(o, point);
    drive(o, leader, ms);
  } else {
    stop(o);
  }
}

void action_leave_planet(DynamicObject* o, int ms) {
  object_velocity_damp(o, ms);
  // The point is set anew from the current position each frame, so it is never reached: the climb
  // goes on, two up for each one along x, until the height test below.
  steer_to(o, vec_add(g_ai_position, kClimbStep));
  object_take_off(o);
  RegionRecord* surface = o->region;
  if (g_ai_position.z >= kSpaceHeight && surface && surface->parent) {
    o->action = kActionTargetSearch;
    const CraftRecord* craft = object_is_own_craft(o) ? craft_record_of(o) : nullptr;
    // Own craft come out at the approach point of their craft record, other objects at their
    // manoeuvre point.
    const Vec3 at = craft ? craft->approach_point : o->maneuver_point;
    object_change_region(o, at, vec_scale(at, 2), surface, surface->parent);
  }
  drive(o, nullptr, ms);
}

void action_halt(DynamicObject* o, int ms) {
  stop(o);
  // A fixed orbit is kept up by the manoeuvres, so they go on even while the object is halted.
  if (o->maneuver == kManeuverFixedOrbit) ai_maneuver_substeps(o, ms);
}

// Acts on the action chosen for this frame, which may differ from o->action; the handlers write
// o->action to choose the next one.
void dispatch(DynamicObject* o, int w, int32_t a, int ms) {
  switch (w) {
    case kActionDrift: case kActionWait: case kActionTakeoff: break;
    case kActionBreak: action_break(o, a, ms); break;
    case kActionCollide: action_collide(o, a, ms); break;
    case kActionEnterOrbit: action_enter_orbit(o, ms); break;
    case kActionOrbit: action_orbit(o, ms); break;
    case kActionEscort: action_escort(o, ms); break;
    case kActionWayfollow: action_wayfollow(o, ms); break;
    case kActionPursue: action_pursue(o, a, ms); break;
    case kActionTargetSearch: action_target_search(o, ms); break;
    case kActionLeavePlanet: action_leave_planet(o, ms); break;
    case kActionDeployTeam: action_deploy_team(o, ms); break;
    case kActionLevelOut: action_level_out(o, ms); break;
    case kActionBeamUp: action_beam_up(o, ms); break;
    case kActionBeamDown: action_beam_down(o, ms); break;
    case kActionHalt: action_halt(o, ms); break;
    case kActionLand: action_land(o, ms); break;
    case kActionWalkAhead: action_walk_ahead(o, ms); break;
    case kActionWalkPause: action_walk_pause(o, ms); break;
    case kActionWalkTurnLeft: action_walk_turn_left(o, ms); break;
    case kActionWalkTurnRight: action_walk_turn_right(o, ms); break;
    case kActionWalkRevBack: action_walk_rev_back(o, ms); break;
    case kActionWalkRevLeft: action_walk_rev_left(o, ms); break;
    case kActionWalkRevRight: action_walk_rev_right(o, ms); break;
    case kActionLandingOps: action_landing_ops(o, ms); break;
    default: break;  // no action above LANDING OPS
  }
}

}  // namespace

void ai_wayfollow(DynamicObject* o, int frame_ms) { action_wayfollow(o, frame_ms); }

int32_t object_turn_rate(int32_t* rate, int32_t sign, int32_t limit, int32_t factor) {
  return turn_clamp(rate, sign, limit, factor);
}

void ai_action_step(DynamicObject* o, int frame_ms) {
  // Taken before the route bookkeeping, so it rests on the target and navigation object left by
  // the previous frame.
  const int32_t a = arrival_distance(o);
  // This changes the stored action, whereas the overrides of w below hold for one frame and leave
  // the stored one to resume.
  if (order_forces_collide(o->order) && o->action != kActionLeavePlanet) o->action = kActionCollide;
  int w = o->action;
  // Must run before the dispatch, as the actions measure their ranges from the position it shifts.
  if (!player_jump_sequence() && o->jink_timer > kJinkMinMs) jink_step(o, frame_ms);
  if (object_in_surface_region(o) && pilotless_interceptor(o)) w = kActionDrift;
  route_bookkeeping(o);
  if (o->nav_object) w = kActionCollide;
  // The later overrides win: a pilotless interceptor on a surface drifts, with a navigation object
  // it collides instead, and with the halt switch set and no route it halts. An object on a route
  // ignores the switch.
  if ((o->halt_switch & 1) && o->route_destination == -1) w = kActionHalt;
  // Halt and land keep an empty manoeuvre; any other action needs one, and following is the
  // default.
  if (o->maneuver == kManeuverNone && w != kActionHalt && w != kActionLand) o->maneuver = kManeuverFollow;
  dispatch(o, w, a, frame_ms);
}
