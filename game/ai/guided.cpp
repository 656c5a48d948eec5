// The flight of a guided weapon that holds its lock: thrust along the nose, lead pursuit in
// slices, the target's EMD and jink answer, the warning of the player's craft, and the
// orbit-to-surface strike (the entry into the planet under the spectator camera, the fall, the
// blasts and, for the heaviest kind, the wipe of the surface region).
#include <algorithm>
#include <cstdint>
#include <limits>

#include "ai/ai.h"
#include "cockpit/cockpit.h"
#include "gfx/gfx_links.h"
#include "host/crt.h"
#include "i32/console.h"
#include "menus/menus.h"
#include "render/scene.h"
#include "shell/mainloop.h"
#include "sound/dhsound.h"
#include "terrain/terrain.h"
#include "world/combat.h"
#include "world/craft.h"
#include "world/names.h"
#include "world/objects.h"
#include "world/regions.h"
#include "world/orders.h"
#include "world/update.h"

int32_t g_closest_threat_range = kThreatRangeNone;
Vec3 g_closest_threat_position;

namespace {

constexpr int64_t kGuidedMsPerVelocityUnit = 32000;  // velocity x ms / this = world units moved
constexpr int32_t kNoseRate = 107374;          // a right angle turns about 10000 angle units
constexpr int32_t kNoseMaximum = 0x4000;
constexpr int32_t kVelocityFollowsAbove = 500;
constexpr int32_t kThrustAngleMax = 750;       // beyond this the slice gives no thrust
constexpr int32_t kQuarterTurn = 0x4000;       // per second, while the aim lies behind
constexpr int32_t kEntryRange = 4500000;
constexpr int32_t kEntryHeight = 450000;       // above twice the blast radius
constexpr int32_t kEntrySpeed = 10000;
constexpr int kCameraDistance = 1350;
constexpr uint32_t kFullVolume = 0x7fff7fff;
constexpr int32_t kFinalHeight = 450;          // below it the weapon is spent
constexpr int32_t kBlastCooldownMs = 100;
constexpr int kWipeKind = 10;                  // the kind that wipes a surface region
constexpr int kContrailless = 4;
constexpr int kWarnFirstGroupLast = 4;         // kinds 1-4 and 5-9
constexpr int kWarnSecondGroupLast = 9;
constexpr int16_t kRegionFlagWiped = 0x20;
constexpr int kRubbleItem = 334;               // what the wiped region's marker holds
constexpr const char* kRubbleModel = "RANDOMC.3DC";
// The target's EMD answer: a closing time below 2 s, a weapon flown more than 5 s.
constexpr int32_t kEmdClosingMs = 2000;
constexpr int32_t kEmdFlownMs = 5000;
constexpr int kEmdOneIn = 10;
constexpr uint8_t kControlModeAi = 0x02;

int32_t saturate(int64_t v) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

int32_t guided_length(const Vec3& v) { return saturate(vec_length(v.x, v.y, v.z)); }

// The unit direction from a to b, the difference taken in 64 bits and halved until it fits, so
// that far points give their true direction rather than a wrapped one.
Vec3 direction(const Vec3& from, int64_t x, int64_t y, int64_t z) {
  x -= from.x;
  y -= from.y;
  z -= from.z;
  constexpr int64_t kFits = 0x3fffffff;
  while (std::max({x < 0 ? -x : x, y < 0 ? -y : y, z < 0 ? -z : z}) > kFits) {
    x /= 2;
    y /= 2;
    z /= 2;
  }
  return vec_normalize(Vec3{static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(z)});
}

// The lead point T + U x (|U| x t) >> 30 per axis, formed wide and saturated: at a closing time
// that saturates, the product no longer fits 32 bits.
Vec3 lead_point(const Vec3& t, const Vec3& u, int32_t closing_ms) {
  const __int128 k = static_cast<__int128>(vec_length(u.x, u.y, u.z)) * closing_ms;
  auto axis = [&](int32_t base, int32_t speed) {
    const __int128 lead = (static_cast<__int128>(speed) * k) >> 30;
    const __int128 limit = std::numeric_limits<int32_t>::max();
    return saturate(static_cast<int64_t>(std::clamp<__int128>(base + lead, -limit - 1, limit)));
  };
  return Vec3{axis(t.x, u.x), axis(t.y, u.y), axis(t.z, u.z)};
}

// Squared distance from p to q below r x r (r > 0), exactly.
bool nearer_than(const Vec3& p, const Vec3& q, int64_t r) {
  const __int128 dx = int64_t{p.x} - q.x, dy = int64_t{p.y} - q.y, dz = int64_t{p.z} - q.z;
  return dx * dx + dy * dy + dz * dz < static_cast<__int128>(r) * r;
}

int weapon_kind(const DynamicObject* w) { return w->object_class ? w->object_class->weapon_kind : 0; }
int32_t blast_radius(const DynamicObject* w) { return w->object_class ? w->object_class->blast_radius : 0; }
const char* model_file(const DynamicObject* w) {
  return g_class_names && w->object_type < g_class_record_count ? g_class_names[w->object_type].model_file : nullptr;
}
DynamicObject* capital_ship() { return &g_craft[kCraftCapitalShip]; }

DynamicObject* launched(SpaceObject* made) {
  return made && object_is_dynamic(made) ? static_cast<DynamicObject*>(made) : nullptr;
}

// The move of this frame into g_ai_position, the velocity first taking the thrust.
void thrust_and_move(DynamicObject* w, int f) {
  w->velocity = vec_add(w->velocity, vec_scale_fixed(matrix_column(w->placement, 0), w->speed));
  const Vec3& v = w->velocity;
  auto step = [f](int32_t c) { return static_cast<int32_t>(int64_t{c} * f / kGuidedMsPerVelocityUnit); };
  g_ai_position = vec_add(g_ai_position, Vec3{step(v.x), step(v.y), step(v.z)});
}

// The weapon comes into its strike region high above the strike point, nose down, under the
// spectator camera. The walk of the region it leaves ends at it.
void enter_planet(DynamicObject* w) {
  RegionRecord* strike = w->nav_region;
  const int32_t r = blast_radius(w);
  object_set_target(w, nullptr);
  w->order = kOrderTargetLock;
  if (!strike->loaded) region_load(strike, 1, 1);
  region_remove_object(w->region, w, 0);
  region_add_object(strike, w, nullptr);
  const Vec3& p = w->ai_target_point;
  const int32_t height = saturate(2 * int64_t{r} + kEntryHeight);
  w->speed = 0;
  w->velocity = Vec3{kEntrySpeed, 0, 0};
  matrix_identity(&w->placement);
  matrix_rotate_y(&w->placement, -kQuarterTurn);
  object_set_position(w, p.x, p.y, height);
  g_ai_position = w->position;
  if (g_view_state == kViewTacticalMap) tacops_leave();
  g_external_camera = 1;
  g_view_state = kViewExternal;
  g_camera_yaw = g_camera_roll = g_camera_pitch = 0;
  g_spectator_point = p;
  g_external_view = kExternalSpectator;
  g_view_object = nullptr;
  g_spectator_region = strike;
  g_camera_distance = kCameraDistance;
  g_entry_camera_region = strike;
  g_entry_camera_target = saturate(2 * int64_t{r});
  g_entry_camera_state = 1;
  if (weapon_kind(w) == kWipeKind) g_planet_strike_pending = 1;
  play_sound("tweet.wav", nullptr, nullptr, kFullVolume);
}

bool planet_entry_due(DynamicObject* w) {
  if (w->order != kOrderEnterAtmosphere || !w->nav_region) return false;
  SpaceObject* nav = object_next_nav_object(w);
  if (!nav || !object_at_planetary_location(nav)) return false;
  return nearer_than(w->position, object_nav_position(w), kEntryRange);
}

// Every other live object of the region strictly nearer than r to the point dies, credited to
// the capital ship.
void destroy_within(DynamicObject* w, const Vec3& point, int64_t r) {
  if (r <= 0) return;
  for (DynamicObject* o = w->region->objects; o; o = static_cast<DynamicObject*>(o->next))
    if (o != w && nearer_than(o->position, point, r)) object_destroy(o, capital_ship(), 0);
}

// The heaviest kind leaves nothing of the region: AI objects vanish (ground teams and own
// craft die), the surface objects go with their records, and a marker stands at the ground
// point. The region update's own purge frees what was marked.
void wipe_region(DynamicObject* w, const Vec3& ground) {
  RegionRecord* region = w->region;
  for (DynamicObject* o = region->objects; o; o = static_cast<DynamicObject*>(o->next)) {
    if (o == w) continue;
    if (o->craft_slot < 0 && o->roster_slot < 0)
      object_vanish(o);
    else
      object_destroy(o, nullptr, 0);
  }
  for (PlacedInstance* p = region->placed_instances; p; p = p->next) {
    for (DynamicObject* o = region->objects; o; o = static_cast<DynamicObject*>(o->next)) {
      if (o != p->object) continue;
      o->surface_object = nullptr;
      object_vanish(o);
    }
  }
  // No object of the region may keep a record freed here.
  for (DynamicObject* o = region->objects; o; o = static_cast<DynamicObject*>(o->next)) o->surface_object = nullptr;
  surface_objects_clear();
  while (PlacedInstance* p = region->placed_instances) {
    region->placed_instances = p->next;
    delete p;
  }
  DynamicObject* marker = launched(object_launch(region, kLaunchNamedBehind, 0, nullptr, w, 0, kRubbleModel));
  if (!marker) return;
  object_place_facing(marker, ground, vec_add(ground, Vec3{0, 0, kFinalHeight}));
  matrix_orthonormalize(&marker->placement);
  marker->velocity = Vec3{};
  marker->speed = 0;
  marker->disabled = 1;
  cargo_tally_clear();
  cargo_tally_add_item(kRubbleItem, 1);
  cargo_tally_to_hold(marker);
  marker->home_base = capital_ship();
}

// The fall of an orbit-to-surface weapon over its strike point; true when it is spent (the
// step ends).
bool fall_and_impact(DynamicObject* w) {
  const int32_t g = ground_height(w->position.x, w->position.y, w->position.z);
  const int64_t a = int64_t{w->position.z} - g;
  const int64_t r = blast_radius(w);
  g_spectator_point.z = g;
  if (!g_terrain_loaded || a >= 2 * r) return false;
  if (g_entry_camera_state == 1) g_entry_camera_state = 2;
  if (w->gun_timer != 0) w->gun_timer = std::max(0, w->gun_timer - g_frame_ms);
  if (a >= r) return false;
  const bool wipes = weapon_kind(w) == kWipeKind;
  if (!(w->object_flags & kObjectBelowMark)) {
    w->object_flags |= kObjectBelowMark;
    screen_flash(1);
    play_sound("BAT7.WAV", nullptr, nullptr, kFullVolume);
    if (wipes) {
      w->region->flags = static_cast<int16_t>(w->region->flags | kRegionFlagWiped);
      terrain_invalidate();
    }
  }
  const Vec3 ground{w->ai_target_point.x, w->ai_target_point.y, g};
  if (w->gun_timer == 0) {
    DynamicObject* blast =
        r > 0 ? launched(object_launch(w->region, kLaunchNamedBehind, 0, nullptr, w, 0, model_file(w))) : nullptr;
    if (blast) {
      play_sound("BAT7.WAV", nullptr, nullptr, kFullVolume);
      object_order_hold(blast);
      blast->velocity = Vec3{};
      matrix_rotate_y(&blast->placement, kQuarterTurn);
      blast->speed = 0;
      object_destroy(blast, nullptr, 0);
      blast->blast_size = static_cast<int32_t>(r);
      if (g_entry_camera_state == 2) g_entry_camera_state = 3;
    }
    w->gun_timer = kBlastCooldownMs;
    destroy_within(w, ground, r - a);
  }
  if (a >= kFinalHeight) return false;
  destroy_within(w, ground, r);
  if (wipes) wipe_region(w, ground);
  object_vanish(w);
  w->velocity = Vec3{};
  w->speed = 0;
  return true;
}

// The player's craft learns that the weapon homes on it.
void report_threat(DynamicObject* w, int32_t steer_distance) {
  CraftRecord* craft = g_current_craft;
  if (!craft || w->target != craft) return;
  if (w->region == craft->region && steer_distance < g_closest_threat_range) {
    g_closest_threat_range = steer_distance;
    g_closest_threat_position = w->position;
  }
  if (craft->warn_shots < UINT8_MAX) ++craft->warn_shots;
  const int kind = weapon_kind(w);
  if (kind >= 1 && kind <= kWarnFirstGroupLast) craft->incoming_1128 = 1;
  if (kind > kWarnFirstGroupLast && kind <= kWarnSecondGroupLast) craft->incoming_1129 = 1;
}

// The target switches its EMD on and jinks when the weapon closes in.
void emd_reaction(DynamicObject* w, DynamicObject* target, int32_t closing_ms) {
  const ClassRecord* cls = w->object_class;
  if (!object_can_enable_emd(target) || closing_ms >= kEmdClosingMs || !cls ||
      int64_t{w->life_ms} >= int64_t{cls->lifetime_ms} - kEmdFlownMs || w->immunity_ms != 0 ||
      (target->object_flags & kObjectEmd) || target->shield == 0 || crt_rand() % kEmdOneIn != 0)
    return;
  if (object_is_own_craft(target)) {
    const auto* craft = static_cast<const CraftRecord*>(target);
    if (craft == g_current_craft && !(craft->control_mode & kControlModeAi)) return;
  }
  target->object_flags |= kObjectEmd;
  object_start_jink(target);
  if (FILE* log = gfx_debug_log(2)) i_fprintf(log, "%s EMD enabled\n", object_name(target));
}

// Where the weapon heads this frame: the lead point on a moving target, else the steering point.
Vec3 aim_direction(DynamicObject* w) {
  SpaceObject* t = w->target;
  if (!t || !object_is_dynamic(t)) return direction(g_ai_position, g_ai_steer_point.x, g_ai_steer_point.y, g_ai_steer_point.z);
  auto* target = static_cast<DynamicObject*>(t);
  const Vec3& p = w->position;
  const Vec3& u = target->velocity;
  const int32_t range = guided_length(vec_sub(g_ai_steer_point, p));
  const int32_t closing = guided_length(vec_sub(w->velocity, u));
  const int32_t closing_ms = fixed_muldiv(1000, range, closing);
  const Vec3 aim = lead_point(g_ai_steer_point, u, closing_ms);
  const Vec3 dir = direction(p, aim.x, aim.y, aim.z);
  emd_reaction(w, target, closing_ms);
  return dir;
}

// One slice: thrust only with the nose on the aim; an aim behind turns the weapon over.
void steer_slice(DynamicObject* w, const Vec3& dir, int s) {
  if (vec_dot_negative(matrix_column(w->placement, 0), dir)) {
    w->speed = 0;
    matrix_rotate_y(&w->placement, static_cast<int16_t>(kQuarterTurn * s / 1000));
    return;
  }
  const int32_t angle =
      object_rotate_toward(w, 1, dir, matrix_column(w->placement, 0), kNoseRate, kNoseMaximum, 0, nullptr);
  w->speed = angle <= kThrustAngleMax ? saturate(int64_t{w->launch_speed} * s / 2) : 0;
  w->maneuver = kManeuverFollow;
}

}  // namespace

void guided_weapon_step(DynamicObject* w, int f) {
  if (w->blast_timer != 0) {
    w->blast_timer = w->blast_timer < 3 ? 0 : static_cast<uint8_t>(w->blast_timer - 2);
    return;
  }
  if (w == g_view_object && g_camera_yaw > 0) g_camera_yaw = static_cast<int16_t>(g_camera_yaw - f * 5);
  thrust_and_move(w, f);
  if (object_in_surface_region(w) && w->order != kOrderTargetLock &&
      int64_t{ground_height(g_ai_position.x, g_ai_position.y, g_ai_position.z)} + w->radius > g_ai_position.z) {
    w->life_ms = -2;  // it hit the ground: the next update expires it
    return;
  }
  if (w->state != kObjectAlive) {
    w->speed = 0;
    object_commit_position(w);
    return;
  }
  if (w->life_ms > 0 && weapon_kind(w) != kContrailless) contrail_spawn(w);
  if (planet_entry_due(w)) enter_planet(w);
  w->speed = guided_length(w->velocity);
  if (w->speed > kVelocityFollowsAbove)
    object_rotate_toward(w, 1, matrix_column(w->placement, 0), vec_normalize(w->velocity), kNoseRate, kNoseMaximum,
                         0, &w->velocity);
  if (!w->target && w->order != kOrderTargetLock) {
    w->speed = 0;
    object_commit_position(w);
    return;
  }
  if (w->order == kOrderTargetLock) {
    g_ai_nav_point = w->ai_target_point;
    if (fall_and_impact(w)) return;
  } else {
    g_ai_nav_point = object_nav_position(w);
  }
  g_ai_steer_point = g_ai_nav_point;
  const int32_t steer_distance = guided_length(vec_sub(g_ai_steer_point, g_ai_position));
  report_threat(w, steer_distance);
  int n = f < 76 ? f / 30 : f / 75;
  int s = f;
  if (n > 0)
    s = f / n;
  else
    n = 1;
  const Vec3 dir = aim_direction(w);
  for (int i = 0; i < n; ++i) steer_slice(w, dir, s);
  object_commit_position(w);
}
