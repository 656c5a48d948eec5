// The actions on and near a planet's surface and through the transporter: take-off and
// landing, persons walking and backing off, a shuttle's team put down one by one, the pilots
// of a landed escape pod, levelling out, and the transporter's fades.
#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "ai/ai.h"
#include "cockpit/cockpit.h"
#include "host/crt.h"
#include "ship/crew.h"
#include "ship/playership.h"
#include "ship/shipnode.h"
#include "terrain/terrain.h"
#include "world/combat.h"
#include "world/craft.h"
#include "world/dynamic.h"
#include "world/names.h"
#include "world/objects.h"
#include "world/orders.h"
#include "world/probes.h"
#include "world/rates.h"
#include "world/regionchange.h"
#include "world/regions.h"
#include "world/spawn.h"
#include "world/update.h"

namespace {

constexpr int32_t kClimbZ = 0x3ffffff;  // 1/16 of the unit: the take-off's climb
constexpr int32_t kTakeOffVelocity = 180000;
constexpr int32_t kTakeOffSpeed = 150000;
constexpr uint32_t kSideShortest = kFixedOne30 / 64;

constexpr int32_t kLandingSpeed = 75000;
constexpr int kLandingBrakeKeep = 19, kLandingBrakeKeepOf = 20;  // of the velocity each 100 ms
constexpr int32_t kLandingFall = -9216;
constexpr int kLandingFallDivisor = 25;
constexpr int32_t kTouchDownHeight = 1800;
constexpr int32_t kTouchDownBase = 5000;
constexpr int32_t kTouchDownRange = 70000;
constexpr int kApproachEaseDivisor = 700;
constexpr int kDustPuffs = 4;
constexpr int kDustSteps = 8;
constexpr uint8_t kCraftDustThisFrame = 0x02;

constexpr int32_t kWalkAheadMax = 400000;
constexpr int32_t kWalkBackMin = -100000;
constexpr int32_t kWalkGainPerMs = 400;
constexpr int32_t kWalkBackPerMs = 800;
constexpr int16_t kWalkTurn = 200;
constexpr int32_t kReverseThinkMs = 2500;

constexpr int32_t kTeamDeployMs = 500;
constexpr int16_t kShuttleCompartmentOffset = 46;
constexpr int32_t kLevelledOut = 100;
constexpr int8_t kFadedOut = 127;

constexpr int32_t kPodLifeMs = 120000;
constexpr int kPodNoticeMs = 1000;
constexpr int kPodPilots = 2;
constexpr int16_t kPilotSlotLast = kFirstPilot + kPilots - 1;

bool can_land(const DynamicObject* o) { return o->object_class && (o->object_class->flags & kClassFlagSpins); }

// The walking velocity: the forward axis x radius x walk speed / 1000.
void walk_velocity(DynamicObject* o) {
  o->velocity = vec_scale_fixed(matrix_column(o->placement, 0), fixed_muldiv(o->radius, o->ground_motion, 1000));
}

void walk_back(DynamicObject* o, int ms, int16_t turn) {
  o->speed = 0;
  o->ground_motion = static_cast<int32_t>(std::max<int64_t>(int64_t{o->ground_motion} - int64_t{kWalkBackPerMs} * ms, kWalkBackMin));
  walk_velocity(o);
  if (turn) matrix_rotate_z(&o->placement, turn);
}

// Turns the nose onto d (a unit vector), the wings as level as they were. A craft that stands
// nose down on a slope takes off along its climb: the motion step, which runs before the
// steering, thrusts along the nose and swings the velocity toward it, and along a lowered nose
// that takes the climb away and sets the craft down again at once.
void nose_onto(DynamicObject* o, const Vec3& d) {
  Vec3 side = vec_cross(matrix_column(o->placement, 2), d);
  // An up axis along d (a craft on its tail) gives no side: the world's up gives one.
  if (vec_length(side.x, side.y, side.z) < kSideShortest) side = vec_cross(g_world_up, d);
  side = vec_normalize(side);
  const Vec3 up = vec_normalize(vec_cross(d, side));
  matrix_set_column(&o->placement, 0, d.x, d.y, d.z);
  matrix_set_column(&o->placement, 1, side.x, side.y, side.z);
  matrix_set_column(&o->placement, 2, up.x, up.y, up.z);
}

// Dust thrown up under a craft about to touch down, h below it.
void landing_dust(DynamicObject* o, int64_t h) {
  const Vec3 at = g_ai_position;
  for (int k = 0; k < kDustPuffs; ++k) {
    const Vec3 off = random_offset(o->radius, o->radius * 2, kDustSteps);
    Projectile* puff = contrail_spawn(o);
    if (!puff) continue;
    const Vec3 place{at.x + off.x, at.y + off.y, static_cast<int32_t>(at.z - h)};
    object_place_facing(puff, place, vec_add(at, vec_scale(off, 2)));
    matrix_orthonormalize(&puff->placement);
  }
}

// The crew member who may sit in the person object.
CrewMember* pilot_of_post(int16_t post) {
  for (int16_t slot = kFirstPilot; slot <= kPilotSlotLast; ++slot)
    if (CrewMember* c = g_player_ship->Person(slot); c && c->Post() == post) return c;
  return nullptr;
}

void set_down(CrewMember* c, const RegionRecord* region) {
  c->SetAwayLocation(static_cast<int16_t>(surface_region_nav_id(region)));
  c->SetPost(kPostAway);
}

}  // namespace

void object_take_off(DynamicObject* o) {
  if (!object_in_surface_region(o) || !o->landed || !can_land(o)) return;
  Vec3 d = matrix_column(o->placement, 0);
  d.z = 0;
  d = vec_normalize(d);
  d.z += kClimbZ;
  d = vec_normalize(d);
  o->velocity = vec_scale_fixed(d, kTakeOffVelocity);
  nose_onto(o, d);
  o->maneuver = kManeuverFollow;
  g_ai_zero_speed = 0;
  o->speed = kTakeOffSpeed;
}

void action_land(DynamicObject* o, int ms) {
  if (!object_in_surface_region(o)) return;
  o->maneuver = kManeuverNone;
  Vec3& v = o->velocity;
  if (o->landed) {
    v = Vec3{v.x / 2, v.y / 2, v.z / 2};
    return;
  }
  const int64_t s = vec_length(v.x, v.y, v.z);
  if (s > kLandingSpeed) {
    // A share of each 100 ms, as the brake of an object not moving forward.
    v = Vec3{v.x - rate_decay_loss(v.x, kLandingBrakeKeep, kLandingBrakeKeepOf, ms, &o->landing_brake_rest[0]),
             v.y - rate_decay_loss(v.y, kLandingBrakeKeep, kLandingBrakeKeepOf, ms, &o->landing_brake_rest[1]),
             v.z - rate_decay_loss(v.z, kLandingBrakeKeep, kLandingBrakeKeepOf, ms, &o->landing_brake_rest[2])};
    object_settle_on(o, g_world_up, ms);
    return;
  }
  v.z = static_cast<int32_t>(v.z + int64_t{kLandingFall} * ms / kLandingFallDivisor);
  const ClassRecord* cls = o->object_class;
  const int32_t clearance = cls && cls->ai_close_distance != 0 ? cls->ai_close_distance / 32 : o->radius;
  const Vec3 at = g_ai_position;
  const int64_t h = int64_t{at.z} - ground_height(at.x, at.y, at.z) - clearance;
  int64_t target;
  if (h < kTouchDownHeight) {
    // Below h = -128 this turns negative and the descent reverses; kept as the rule gives it.
    target = kTouchDownBase + h * kTouchDownRange / kTouchDownHeight;
    object_settle_on(o, g_ground_normal, ms);
    if (CraftRecord* craft = craft_record_of(o)) craft->forward_thrust |= kCraftDustThisFrame;
    landing_dust(o, h);
  } else {
    target = kLandingSpeed + (s - kLandingSpeed) * ms / kApproachEaseDivisor;
  }
  v = vec_scale_fixed(vec_normalize(v), saturate32(target));
  g_ai_zero_speed = 1;
}

void action_walk_ahead(DynamicObject* o, int ms) {
  o->speed = 0;
  o->ground_motion = static_cast<int32_t>(std::min<int64_t>(int64_t{o->ground_motion} + int64_t{kWalkGainPerMs} * ms, kWalkAheadMax));
  walk_velocity(o);
}

void action_walk_pause(DynamicObject* o, int ms) {
  o->speed = 0;
  int32_t& w = o->ground_motion;
  if (w < 0)
    w = static_cast<int32_t>(std::min<int64_t>(int64_t{w} + int64_t{kWalkBackPerMs} * ms, 0));
  else if (w > 0)
    w = static_cast<int32_t>(std::max<int64_t>(int64_t{w} - int64_t{kWalkGainPerMs} * ms, 0));
  if (w == 0) {
    o->velocity = Vec3{};
    return;
  }
  // The direction stays: a person backing off slows down backwards.
  const int32_t length = fixed_muldiv(o->radius, w < 0 ? -w : w, 1000);
  o->velocity = vec_scale_fixed(vec_normalize(o->velocity), length);
}

void action_walk_turn_left(DynamicObject* o, int) { matrix_rotate_z(&o->placement, kWalkTurn); }
void action_walk_turn_right(DynamicObject* o, int) { matrix_rotate_z(&o->placement, -kWalkTurn); }
void action_walk_rev_back(DynamicObject* o, int ms) { walk_back(o, ms, 0); }
void action_walk_rev_left(DynamicObject* o, int ms) { walk_back(o, ms, kWalkTurn); }
void action_walk_rev_right(DynamicObject* o, int ms) { walk_back(o, ms, -kWalkTurn); }

void object_walk_reverse(DynamicObject* o) {
  if (o->action >= kActionWalkAhead && o->action <= kActionWalkTurnRight) {
    o->ground_motion = 0;
    o->action = static_cast<uint8_t>(kActionWalkRevBack + crt_rand() % 3);
    o->think_ms = kReverseThinkMs;
  } else if (o->action >= kActionWalkBackFirst && o->action <= kActionWalkBackLast) {
    o->ground_motion = 0;
    o->action = kActionWalkPause;
  }
}

void action_deploy_team(DynamicObject* o, int ms) {
  if (o->gun_timer > 0) return;
  PlayerShip* p = g_player_ship;
  if (p && object_is_shuttle(o)) {
    const auto shuttle = static_cast<int16_t>(o->craft_slot - kShuttleFirst);
    const auto compartment = static_cast<int16_t>(o->craft_slot + kShuttleCompartmentOffset);
    for (int16_t k = 0; k < kShuttleCrewPlaces; ++k) {
      const int16_t slot = p->FindShuttleCrew(shuttle, k);
      CrewMember* c = slot == kNoPerson ? nullptr : p->Person(slot);
      if (!c || c->CompartmentId() != compartment) continue;
      const char* model = "PERSONA.3DC";
      if (slot >= kFirstMarine && slot < kFirstMarine + kMarines) model = (crt_rand() & 1) ? "MARINEA.3DC" : "MARINEB.3DC";
      o->gun_timer = kTeamDeployMs;
      SpaceObject* made = object_launch(o->region, kLaunchNamedBehind, 0, nullptr, o, 0, model);
      if (!made) continue;
      auto* person = static_cast<DynamicObject*>(made);
      person->craft_slot = kOtherCraftFirst;
      object_set_ids(person, person->mission_id, person_dynamic_id(slot));
      person->roster_slot = slot;
      person->action = kActionLevelOut;
      set_down(c, o->region);
      return;
    }
  }
  o->action = kActionWayfollow;
  ai_wayfollow(o, ms);
}

void action_level_out(DynamicObject* o, int) {
  if (object_level_out(o) < kLevelledOut) o->action = kActionWayfollow;
}

void action_beam_up(DynamicObject* o, int) {
  if (o->cloak_level != kFadedOut) return;
  object_report_left(o);
  object_vanish(o);
}

void action_beam_down(DynamicObject* o, int) {
  if (o->cloak_level != 0) return;
  o->action = o->order == kOrderHold || o->order == kOrderBailOut ? kActionHalt : kActionWayfollow;
}

void action_landing_ops(DynamicObject* o, int) {
  if (o->order == kOrderBailOut) {
    RegionRecord* region = o->region;
    o->life_ms = kPodLifeMs;
    char text[kTextBufferSize];
    std::snprintf(text, sizeof text, "%s escape pod landed on %s", object_name(o),
                  region && region->locale_name ? region->locale_name : "");
    static const char* const kVoices[2] = {"BEEP1.WAV", nullptr};
    commlink_post(kPersonGeneral, text, kVoices, kPodNoticeMs, kColourMessage, 0);
    PlayerShip* p = g_player_ship;
    const auto post = static_cast<int16_t>(kPostEvacuationPod + o->craft_slot - kInterceptorFirst);
    for (int k = 0; p && k < kPodPilots; ++k) {
      CrewMember* pilot = pilot_of_post(post);
      if (!pilot) continue;
      const int16_t slot = pilot->PersonId();
      SpaceObject* made = object_launch(region, k == 0 ? kLaunchNamedAhead : kLaunchNamedBehind, 0, nullptr, o, 0,
                                        person_model_name(slot));
      if (!made) {
        pilot->Die();
        continue;
      }
      auto* person = static_cast<DynamicObject*>(made);
      person->craft_slot = o->craft_slot;
      person->roster_slot = slot;
      person->action = kActionHalt;
      person->order = kOrderNone;
      person->velocity = Vec3{};
      person->speed = 0;
      object_set_ids(person, person->mission_id, person_dynamic_id(slot));
      person->disabled = kObjectDisabled;
      person->flags |= kObjectFlagGoalDropped;
      set_down(pilot, region);
      pilot->SetDeployParam(0);
      // A ship whose compartment list is shorter has no place for people on the ground.
      if (p->node_list)
        if (ShipNode* ground = p->node_list->ItemAt(kCompartmentPlanet)) ground->AddPerson(pilot);
    }
    o->order = kOrderNone;
  }
  o->action = kActionDrift;
}
