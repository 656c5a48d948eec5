// Transit sequences of the player's craft: short scenes seen from an outside camera, each
// ending with its phase's final action. Also the orbit of the player's craft and the proximity
// check that announces planets and jump points, starts planetfall and passes gates.
#include "world/transit.h"

#include <cstdio>

#include "ai/ai.h"
#include "cockpit/cockpit.h"
#include "gfx/palette.h"
#include "render/scene.h"
#include "shell/keys.h"
#include "shell/language.h"
#include "shell/mainloop.h"
#include "ship/playership.h"
#include "sound/dhsound.h"
#include "terrain/terrain.h"
#include "world/combat.h"
#include "world/craft.h"
#include "world/docking.h"
#include "world/dynamic.h"
#include "world/objects.h"
#include "world/playercraft.h"
#include "world/regionchange.h"
#include "world/regions.h"

// A phase runs on three things set together: this number, a g_transit_timer above 0 and a non-null
// g_view_object. Without the view object the next transit_sequence_update ends the phase at once;
// with a timer of 0 the countdown never ends it.
int g_transit_phase = 0;
int32_t g_transit_timer = 0;
Vec3 g_transit_points[2];
int g_camera_step = 0;
const NavItem* g_close_warned = nullptr;

namespace {

// With less than this left of the launch the camera holds still where it stands; with less
// than this left of a craft's loss it starts to circle.
constexpr int32_t kLaunchStillMs = 5000;
// A loss runs kTransitLossMs, 8000 ms, so the camera starts to circle 2000 ms in.
constexpr int32_t kLossCircleMs = 6000;
constexpr int32_t kThrottleCapitalShip = 10;
constexpr int32_t kThrottleCraft = 100;
constexpr uint8_t kControlAutopilot = 0x01;
constexpr uint8_t kControlBoth = 0x03;
constexpr int kExternalPresetSide = 3;
constexpr int kExternalPresetLoss = 7;
constexpr int kExternalModeLocked = 1;
// The approach starts this far from the planet's centre and flies across it toward a point
// this far out; the climb starts at the planet's radius.
constexpr int32_t kTransitApproachDistance = 5500000;
constexpr int32_t kApproachAcross = 5242880;
constexpr int32_t kPlanetRadius = 4194304;
constexpr int32_t kTransitSpeed = 500000;
// Outside the planet's enter range (4500000) and close range (5000000) but inside its near range
// (10000000). The leave distance below lies beyond all three.
constexpr int32_t kOrbitRadius = 6000000;
constexpr int32_t kOrbitLeaveDistance = 15000000;
constexpr int32_t kOrbitSpeed = 400;
constexpr int32_t kUnitZ = kFixedOne30;
constexpr int kBlackHoleDamage = 100;
constexpr int32_t kBlackHoleQuietMs = 3000;
constexpr int kBlackHoleVoiceMs = 2000;
constexpr int kPlanetfallVoiceMs = 4000;
constexpr int kOrbitVoiceMs = 10000;
constexpr int32_t kWormholeReach = 20000000;
constexpr int32_t kWormholePullStep = 50000;
constexpr int kWarningMs = 1000;
constexpr int kNavigatorSpeaker = 0;
constexpr int kTactical = 4;
constexpr int kHelm = 2;
constexpr int kPlanetaryLocation = 5;
constexpr int kOrbitCrafts = 5;  // the capital ship and the interceptors

constexpr int16_t kNavBlackHole = 7;
constexpr int16_t kNavNone = 0;
constexpr int16_t kNavIgnored = 11;
constexpr int16_t kNavFluxField = 5;
constexpr int16_t kNavWormhole = 6;
constexpr int16_t kNavMoon = 2;

int cockpit_view_of(const CraftRecord* craft) {
  if (object_is_capital_ship(craft)) return kViewBridge;
  if (object_is_shuttle(craft)) return kViewShuttle;
  if (object_is_atv(craft)) return kViewAtv;
  return kViewCockpit;
}

bool planetary(int16_t type) { return type >= kNavPlanetFirst && type <= kNavPlanetLast; }
bool jump_point(int16_t type) { return type >= kNavJumpFirst && type <= kNavJumpLast; }

uint32_t distance(const Vec3& a, const Vec3& b) {
  const Vec3 d = vec_sub(a, b);
  return vec_length(d.x, d.y, d.z);
}

Vec3 unit(const Vec3& v) { return vec_normalize(v); }
// The direction may have any length, as it is normalised first; the result lies `length` world
// units from `from`.
Vec3 along(const Vec3& from, const Vec3& direction, int32_t length) {
  return vec_add(from, vec_scale_fixed(unit(direction), length));
}

// Position and the translation column of the placement matrix must change together: the proximity
// check reads the craft from `position` but nav objects from column 3 of their placement. The
// indexing relies on x, y and z lying one after another in Vec3.
void place(DynamicObject* o, const Vec3& at) {
  o->position = at;
  for (int i = 0; i < 3; ++i) o->placement.m[i][3] = (&at.x)[i];
}

// The outside camera on the craft as a planet transit starts, 1/divisor of the way along the
// flight, lifted and set aside by the craft's size.
void transit_camera(CraftRecord* craft, const Vec3& from, const Vec3& to, int32_t divisor) {
  // The approach passes 256 and so starts the camera close to the craft's start; the climb passes
  // 10, a tenth of the way along. A way of 2560000 on one axis gives 10000 and 256000 there,
  // before the offsets of four radii in z and two in x.
  const Vec3 way = vec_sub(to, from);
  Vec3 d{way.x / divisor, way.y / divisor, way.z / divisor};
  d.z = wrap_sub32(d.z, wrap_mul32(4, craft->radius));
  d.x = wrap_sub32(d.x, wrap_mul32(2, craft->radius));
  g_camera_position = vec_add(from, d);
  g_external_camera = 1;
  g_external_view = kExternalStatic;
  g_view_object = craft;
}

// The craft flies the transit from `from` toward `to` on its own.
void transit_flight(CraftRecord* craft, const Vec3& from, const Vec3& to, int phase) {
  // Overwrites launch_speed, which is not saved: the end of the phase sets it again from the class
  // record, through player_enter_planet after an approach and directly after a climb.
  // transit_scene is likewise cleared in transit_phase_end.
  craft->speed = craft->launch_speed = kTransitSpeed;
  craft->velocity = vec_scale_fixed(unit(vec_sub(to, from)), kTransitSpeed);
  craft->transit_scene = 1;
  craft->transit_point = to;
  object_set_target(craft, nullptr);
  craft->radar_contact = -1;
  craft->action = kActionWayfollow;
  g_transit_phase = phase;
  g_transit_timer = kTransitPlanetMs;
}

void say(int person, const char* text, int ms) { transit_message(person, text, nullptr, ms); }

int32_t near_range(int16_t type) { return planetary(type) ? kPlanetNearRange : kItemNearRange; }
int32_t close_range(int16_t type) { return planetary(type) ? kPlanetCloseRange : kItemCloseRange; }
int32_t enter_range(int16_t type) { return planetary(type) ? kPlanetEnterRange : kItemEnterRange; }

// A jump point within its enter range is passed when the craft flies to it unarmed: as its
// target, or on autopilot with its plan's next waypoint at hand.
void jump_point_reached(CraftRecord* craft, NavItem* item) {
  // Either the item is the craft's target, or the autopilot must be on and the waypoint after the
  // plan's current progress must lie within kItemEnterRange of the craft. In both cases
  // fly_to_target must be set and the craft unarmed, or nothing happens.
  if (item->static_object != craft->target) {
    if (!(craft->control_mode & kControlAutopilot)) return;
    WaypointPlan* plan = object_waypoint_plan(craft);
    if (!plan) return;
    if (!vec_within(waypoint_position(plan, craft, plan->progress + 1), craft->position, kItemEnterRange)) return;
  }
  if (craft->fly_to_target && !craft->armed) region_transit(craft, item, nullptr);
}

// Whether the craft's course, flown on straight, takes it within the range of the point: a
// craft coming in to a planet's approach.
bool course_within(const CraftRecord* craft, const Vec3& at, int32_t range) {
  const Vec3 to = vec_sub(at, craft->position);
  const Vec3& v = craft->velocity;
  // The dot product is positive only when the craft moves toward the point. A craft at rest gives
  // 0 and is refused here, so speed2 is never 0 below. Doubles are used because products of world
  // coordinates exceed 32 bits.
  const double along = double(v.x) * to.x + double(v.y) * to.y + double(v.z) * to.z;
  if (along <= 0) return false;
  const double speed2 = double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z;
  // The nearest distance squared is d2 - along² / speed2; multiplying through by speed2 avoids the
  // division. With velocity (1,0,0) and the point at (3,4,0), along is 3, d2 is 25 and speed2 is
  // 1: 25 - 9 = 16, so the course passes 4 away and a range of 5 accepts it.
  const double d2 = double(to.x) * to.x + double(to.y) * to.y + double(to.z) * to.z;
  // The nearest the course comes, squared, against the range squared, both times speed2.
  return d2 * speed2 - along * along < double(range) * range * speed2;
}

void close_to(CraftRecord* craft, NavItem* item, const Vec3& at, uint32_t d) {
  // The pull is set before the quiet-time check, so it follows the distance on each call, warning
  // or not; transit_proximity_update zeroes it first. The caller's band of 100000 up to 200000
  // gives 398 at the near end, (20000000 - 100000) / 50000, and 396 at the far end.
  if (item->type == kNavWormhole && d > 0)
    g_wormhole_pull = (kWormholeReach - static_cast<int32_t>(d)) / kWormholePullStep;
  if (g_proximity_quiet_ms != 0) return;
  if (planetary(item->type)) {
    // With an orbit request under way nothing is said, but the quiet time below is still started.
    if (craft->orbit_request == 0) {
      if (object_is_capital_ship(craft) && (craft->control_mode & kControlAutopilot) &&
          craft->hud_target == item->static_object) {
        orbit_command();
        // A refused orbit is not asked for again every frame.
        if (craft->orbit_request != 0) return;
      } else if (course_within(craft, at, enter_range(item->type))) {
        // Said to a craft whose course takes it into the approach, not to one that lies here,
        // passes by or turns away: the player takes it as the sign that the approach is near.
        say(kNavigatorSpeaker, translate("TRANSIT_CLOSE_TO_PLANET"), kWarningMs);
      } else {
        // Leaves without starting the quiet time, so the warning can come as soon as the craft
        // turns toward the planet.
        return;
      }
    }
    g_proximity_quiet_ms = kProximityQuietMs;
    return;
  }
  // A craft that stays close (passes that turn short of the gate, a flight along it) hears it once.
  if (item == g_close_warned) return;
  switch (item->type) {
    case kNavJumpFirst: say(kNavigatorSpeaker, translate("TRANSIT_CLOSE_TO_JUMPGATE"), kWarningMs); break;
    case kNavFluxField: say(kNavigatorSpeaker, translate("TRANSIT_CLOSE_TO_FLUXFIELD"), kWarningMs); break;
    case kNavWormhole: say(kNavigatorSpeaker, translate("TRANSIT_CLOSE_TO_WORMHOLE"), kWarningMs); break;
    // Other types return before the item is remembered, so they neither replace g_close_warned nor
    // start a quiet time.
    default: return;
  }
  g_close_warned = item;
  g_proximity_quiet_ms = kProximityQuietMs;
}

void near_to(CraftRecord* craft, NavItem* item) {
  // The word the group loader clears marks an item already announced.
  if (g_proximity_quiet_ms != 0 || item->group_word) return;
  // The item is marked even when nothing is said, as for a planet met during an orbit request.
  // During a quiet time the function returns before this, so the item can still be announced later
  // if the craft stays near.
  item->group_word = 1;
  if (planetary(item->type)) {
    if (craft->orbit_request == 0) {
      char text[160];
      std::snprintf(text, sizeof text, "%s %s",
                    item->type == kNavMoon ? translate("TRANSIT_NEAR_TO_MOON") : translate("TRANSIT_NEAR_TO_PLANET"),
                    item->name1 ? item->name1 : "");
      transit_message(kNavigatorSpeaker, text, nullptr, kWarningMs);
    }
  } else {
    switch (item->type) {
      case kNavJumpFirst: say(kTactical, translate("TRANSIT_NEAR_TO_JUMPGATE"), kWarningMs); break;
      case kNavFluxField: say(kTactical, translate("TRANSIT_NEAR_TO_FLUXFIELD"), kWarningMs); break;
      case kNavWormhole: say(kTactical, translate("TRANSIT_NEAR_TO_WORMHOLE"), kWarningMs); break;
      default: return;
    }
  }
  g_proximity_quiet_ms = kProximityQuietMs;
}

}  // namespace

void transit_sequence_update() {
  // 1
  if (!g_view_object) {
    transit_phase_end();
    return;
  }
  // 2
  const int16_t ms = static_cast<int16_t>(g_frame_ms);
  switch (g_transit_phase) {
    case kTransitLaunch:
      if (g_transit_timer < kLaunchStillMs) {
        g_camera_yaw = g_camera_pitch = g_camera_roll = 0;
        g_external_view = kExternalStatic;
      }
      break;
    case kTransitCraftLost:
      if (g_transit_timer < kLossCircleMs) {
        // The turn scales with frame time: a 20 ms frame takes 60 off the yaw and 20 off the
        // pitch.
        g_camera_yaw -= 3 * ms;
        g_camera_pitch -= ms;
      }
      g_camera_distance += g_camera_step;
      break;
    case kTransitCapitalShipLost:
      g_camera_yaw -= 3 * ms;
      g_camera_pitch -= ms;
      break;
    default:
      break;
  }
  // 3
  if (g_transit_timer > 0) {
    g_transit_timer -= g_frame_ms;
    if (g_transit_timer <= 0) transit_phase_end();
  }
}

void transit_phase_end() {
  // 1
  g_transit_timer = 0;
  // The two losses return early and keep the external view. The other phases do their own final
  // action first, then share the return to the cockpit. The phase number stays set during that
  // action and is cleared after it.
  if (!g_transit_phase) return;
  g_close_warned = nullptr;
  const int phase = g_transit_phase;
  CraftRecord* craft = g_current_craft;
  CraftRecord& capital = g_craft[kCraftCapitalShip];
  // 3, 4
  if (phase == kTransitCraftLost) {
    g_transit_phase = 0;
    // A craft whose pilot bailed out keeps that status; any other is set to aboard.
    if (craft && craft->status != kCraftStatusBailedOut) craft->status = kCraftStatusAboard;
    // Aboard is also the status the capital ship's own loss phase leaves on it, so after that loss
    // the player is not switched to it.
    if (capital.status != kCraftStatusAboard)
      player_switch_craft(kCraftCapitalShip);
    else
      commlink_flush();
    return;
  }
  if (phase == kTransitCapitalShipLost) {
    g_transit_phase = 0;
    capital.status = kCraftStatusAboard;
    commlink_flush();
    return;
  }
  // 2
  if (craft) switch (phase) {
      case kTransitApproach:
        player_enter_planet();
        craft->transit_scene = 0;
        break;
      case kTransitClimb:
        // The climb ends exactly on the point it was aimed at, however far the timed flight got.
        // planet_approach_start puts that point 5500000 from the centre, beyond the enter range of
        // 4500000, so the next proximity check does not start a new approach.
        place(craft, craft->approach_point);
        craft->control_mode &= static_cast<uint8_t>(~kControlBoth);
        if (craft->class_record) craft->launch_speed = craft->class_record->max_speed;
        craft->transit_scene = 0;
        break;
      case kTransitLaunch:
        // In the arena the controls are reset and the throttle is left as it was.
        if (g_player_ship && g_player_ship->assignment == kAssignmentArena)
          craft->control_mode = 0;
        else
          craft->throttle = object_is_capital_ship(craft) ? kThrottleCapitalShip : kThrottleCraft;
        break;
      default:
        break;
    }
  // 5
  g_transit_phase = 0;
  g_external_camera = 0;
  g_view_object = nullptr;
  g_external_view = kExternalLocked;
  // The camera and view globals above are restored even without a craft; the rest needs one.
  if (!craft) return;
  object_set_target(craft, nullptr);
  craft->fly_to_target = 0;  // the flight to it ends with it
  craft->hud_target = nullptr;
  craft->target_lock = 0;
  g_view_state = cockpit_view_of(craft);
  g_radar_count = -1;
  g_daylight_level = -1;
  cycle_target(0);
}

void craft_loss_camera_start() {
  set_external_view(kExternalPresetSide, kExternalModeLocked);
  // Halves the distance; the step below is a sixteenth of what remains, so the order matters. From
  // 8000 the camera comes in to 4000 and then draws back 250 a frame.
  g_camera_distance -= g_camera_distance >> 1;
  g_transit_phase = kTransitCraftLost;
  g_transit_timer = kTransitLossMs;
  g_camera_step = g_camera_distance >> 4;
}

void capital_ship_loss_start() {
  CraftRecord& capital = g_craft[kCraftCapitalShip];
  // A second call during the sequence does nothing, so the timer is not started again.
  if (capital.status == kCraftStatusDestroyed) return;
  player_switch_craft(kCraftCapitalShip);
  set_external_view(kExternalPresetLoss, kExternalModeLocked);
  capital.status = kCraftStatusDestroyed;
  g_transit_phase = kTransitCapitalShipLost;
  g_transit_timer = kTransitLossMs;
}

void planet_approach_start(const Vec3& p) {
  CraftRecord* craft = g_current_craft;
  if (!craft) return;
  // 1, 2
  const Vec3 s = along(p, vec_sub(craft->position, p), kTransitApproachDistance);
  craft->approach_point = s;
  craft->destination_point = p;
  // The cross product with the z axis gives a level direction at right angles to the line to the
  // planet. With the centre at the origin and the start at (5500000,0,0), the flight heads for
  // (0,-5242880,0).
  const Vec3 w = vec_cross(Vec3{0, 0, kUnitZ}, unit(vec_sub(p, s)));
  const Vec3 t = along(p, w, kApproachAcross);
  g_transit_points[0] = s;
  g_transit_points[1] = t;
  // 3
  transit_camera(craft, s, t, 256);
  // 4, 5
  object_place_facing(craft, s, t);
  transit_flight(craft, s, t, kTransitApproach);
  if (!object_is_shuttle(craft)) craft->armed = 1;
  craft->control_mode |= kControlAutopilot;
  g_view_state = kViewExternal;
}

void player_enter_planet() {
  CraftRecord* craft = g_current_craft;
  if (!craft) return;
  terrain_invalidate();
  // transit_proximity_update stores planet_nav_item before it starts the approach, which itself
  // gets only the centre point. Without an item the body is null.
  SpaceObject* body = craft->planet_nav_item ? craft->planet_nav_item->static_object : nullptr;
  object_enter_planet(craft, body, 0, object_waypoint_plan(craft));
  craft->control_mode &= static_cast<uint8_t>(~kControlBoth);
  if (craft->class_record) craft->launch_speed = craft->class_record->launch_speed;
  craft->ai_timer_276 = -1;
  queue_voice("DHV6.WAV", kPlanetfallVoiceMs);
}

void transit_leave_planet() {
  CraftRecord* craft = g_current_craft;
  // A surface region with no parent has no space to climb to, so the craft stays there.
  if (!craft || !craft->region || !craft->region->parent) return;
  // 1
  const Vec3 p = craft->destination_point;
  const Vec3 s = craft->approach_point;
  // The climb starts 4194304 from the centre on the line to the old approach point, which leaves
  // 1305696 to fly.
  const Vec3 q = along(p, vec_sub(s, p), kPlanetRadius);
  g_transit_points[0] = q;
  g_transit_points[1] = s;
  // 2
  terrain_invalidate();
  // Kept because craft->region is overwritten before object_change_region, which needs both
  // regions.
  RegionRecord* surface = craft->region;
  RegionRecord* space = region_load(surface->parent, 1, 1);
  craft->region = space;
  object_change_region(craft, q, s, surface, space);
  // 3
  transit_camera(craft, q, s, 10);
  craft->control_mode |= kControlAutopilot;
  g_view_state = kViewExternal;
  // 4
  transit_flight(craft, q, s, kTransitClimb);
}

void transit_return_to_space() { transit_leave_planet(); }

void orbit_command() {
  CraftRecord* craft = g_current_craft;
  if (!craft) return;
  const Vec3 c = craft->position;
  SpaceObject* target = craft->hud_target;
  // orbit_request runs 0 none, 1 flying in, 2 on the orbit, 3 leaving. Only 0 starts an orbit; a
  // command in any other state, even while still flying in, sends the craft out.
  if (craft->orbit_request == 0) {
    if (!dock_range_check() || dock_target_kind(target) != kPlanetaryLocation) return;
    const Vec3 t = object_world_position(target);
    // The craft is made its own target; the planet is held in ai_reference instead.
    object_set_target(craft, craft);
    craft->ai_reference = target;
    craft->maneuver_value = kOrbitRadius;
    craft->orbit_request = 1;
    craft->maneuver = kManeuverFollow;
    craft->control_mode |= kControlAutopilot;
    craft->speed = kOrbitSpeed;
    craft->maneuver_point = along(t, vec_cross(Vec3{0, 0, kUnitZ}, unit(vec_sub(t, c))), kOrbitRadius);
    return;
  }
  SpaceObject* centre = craft->ai_reference ? craft->ai_reference : target;
  if (!centre) return;
  // The centre must be worked out before ai_reference is overwritten below. The leave point lies
  // on the line from it through the craft, 15000000 out.
  const Vec3 o = object_world_position(centre);
  object_set_target(craft, craft);
  craft->ai_reference = target;
  craft->orbit_request = 3;
  craft->maneuver = kManeuverFollow;
  craft->maneuver_point = along(o, vec_sub(c, o), kOrbitLeaveDistance);
}

void craft_orbit_reached(DynamicObject* o) {
  const int slot = craft_index_of(o);
  if (slot < 0 || slot >= kOrbitCrafts) return;
  CraftRecord* craft = &g_craft[slot];
  const bool player = craft == g_current_craft;
  // Moves a request from 1 to 2, where ai_reference stays as the centre of the orbit; any other
  // state ends at 0 and drops the reference. Objects outside the first five craft slots are
  // ignored, and only the player's craft gets the messages.
  if (craft->orbit_request == 1) {
    craft->orbit_request = 2;
    if (player) {
      transit_message(kHelm, translate("DHV81LFO"), "DHV81LFO.WAV", 1000);
      queue_voice("DHV26.WAV", kOrbitVoiceMs);
    }
    craft->maneuver = kManeuverFixedOrbit;
    return;
  }
  craft->orbit_request = 0;
  if (player) transit_message(kHelm, translate("DHV81MFO"), "DHV81MFO.WAV", 500);
  craft->maneuver = kManeuverFollow;
  craft->ai_reference = nullptr;
}

void transit_proximity_update() {
  CraftRecord* craft = g_current_craft;
  // 1
  if (!craft || craft->anomaly || !craft->region) return;
  g_wormhole_pull = 0;
  const Vec3 c = craft->position;
  const uint32_t from_origin = vec_length(c.x, c.y, c.z);
  // 2
  if (craft->region->surface_kind != 0) {
    if (c.z > kSurfaceCeiling || from_origin > kRegionEdge) transit_leave_planet();
    return;
  }
  // 3
  if (from_origin > kRegionEdge) {
    region_transit(craft, nullptr, nullptr);
    return;
  }
  // 4
  RegionRecord* region = craft->region;
  NavItem* item = nullptr;
  Vec3 at{};
  uint32_t d = 0;
  // The first item in list order within its near range is taken, even if a later one is nearer.
  for (int i = 0; i < region->nav_count; ++i) {
    NavItem* n = &region->nav_items[i];
    if (!n->static_object) continue;
    if (n->type == kNavBlackHole) {
      // No distance is checked: the hit falls on each call that reaches this item, while the voice
      // waits for the quiet time.
      object_hit(craft, kBlackHoleDamage, nullptr, "blackhole", 1);
      if (g_proximity_quiet_ms == 0) {
        queue_voice("DHV7.WAV", kBlackHoleVoiceMs);
        g_proximity_quiet_ms = kBlackHoleQuietMs;
      }
      return;
    }
    if (n->type == kNavNone || n->type == kNavIgnored) continue;
    const Vec3 p = matrix_column(n->static_object->placement, 3);
    const uint32_t dn = distance(c, p);
    if (dn < static_cast<uint32_t>(near_range(n->type))) {
      item = n;
      at = p;
      d = dn;
      break;
    }
  }
  // Forgetting the item here lets the next approach warn again: a jump gate warned of at 190000 is
  // forgotten at 200000 or more, or when another item is taken.
  if (!item || item != g_close_warned || d >= static_cast<uint32_t>(close_range(item->type))) g_close_warned = nullptr;
  // 5
  if (!item || (at.x == 0 && at.y == 0 && at.z == 0)) return;
  if (planetary(item->type)) craft->planet_nav_item = item;
  // 6
  if (d < static_cast<uint32_t>(enter_range(item->type))) {
    if (planetary(item->type)) {
      if (craft->orbit_request == 0) planet_approach_start(at);
    } else if (jump_point(item->type)) {
      jump_point_reached(craft, item);
    }
    return;
  }
  // 7
  if (d < static_cast<uint32_t>(close_range(item->type))) {
    close_to(craft, item, at, d);
    return;
  }
  // 8
  near_to(craft, item);
}
