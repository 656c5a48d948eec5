// The motion steps: coasting, the thrust of guided weapons, the AI's speed control with the
// start of a hyperspace jump, contrail puffs and the ageing of hit faces.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <new>

#include "ai/ai.h"
#include "cockpit/cockpit.h"
#include "gfx/gfx_links.h"
#include "i32/console.h"
#include "render/renderer.h"
#include "shell/language.h"
#include "shell/mainloop.h"
#include "shell/out_of_memory.h"
#include "terrain/terrain.h"
#include "world/classdb.h"
#include "world/craft.h"
#include "world/names.h"
#include "world/objects.h"
#include "world/regions.h"
#include "world/transit.h"
#include "world/update.h"

namespace {

constexpr const char* kMotionModule = "dynamic";
constexpr int64_t kMsPerVelocityUnit = 32000;  // velocity x ms / this = world units moved
constexpr int64_t kMsPerSecond = 1000;
constexpr int64_t kGravity = 36000;            // velocity units per second, downward
constexpr int32_t kThrustDivisor = 0x320000;
constexpr int32_t kSpeedDivisor = 0x8000;
// The speed control's distances.
constexpr int32_t kSpeedLeftAlone = 125;
constexpr int64_t kRangeRadiusMax = 2000000;
constexpr int64_t kJumpRangeFactor = 50;
constexpr int64_t kJumpRangeBase = 10000000;
constexpr int16_t kJumpClassTypeMin = 20;
constexpr int32_t kJumpRetryMs = 1000;
constexpr int kJumpDriveConditionMin = 15;
constexpr int32_t kNearDistance = 2250000;
constexpr int kShiftNear = 7;
constexpr int kShiftSurface = 6;
constexpr int kShiftSpace = 3;
constexpr int64_t kSqrtBase = 5000;
// A contrail puff.
constexpr const char* kContrailClass = "CONTRAIL";
constexpr int32_t kContrailLifeMs = 1000;
constexpr int32_t kContrailAimBehind = 0x100000;


int32_t step(int32_t velocity, int ms) { return static_cast<int32_t>(int64_t{velocity} * ms / kMsPerVelocityUnit); }

void move_scratch(const Vec3& velocity, int ms) {
  g_ai_position = vec_add(g_ai_position, Vec3{step(velocity.x, ms), step(velocity.y, ms), step(velocity.z, ms)});
}

int32_t saturated(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

void spin(Projectile* o, int ms) {
  const Vec3& a = o->spin_axis;
  Matrix34 r;
  matrix_from_axis_angle(&r, a.x, a.y, a.z, saturated(int64_t{o->spin_rate} * ms / kMsPerSecond));
  for (int j = 0; j < 3; ++j) {
    const Vec3 axis = vec_unrotate(matrix_column(o->placement, j), r);
    matrix_set_column(&o->placement, j, axis.x, axis.y, axis.z);
  }
  matrix_orthonormalize(&o->placement);
}

void turn_steps(Projectile* o) {
  const ClassRecord* cls = o->class_record;
  if (!cls) return;
  if (cls->turn_step[0]) matrix_rotate_x(&o->placement, cls->turn_step[0]);
  if (cls->turn_step[1]) matrix_rotate_y(&o->placement, cls->turn_step[1]);
  if (cls->turn_step[2]) matrix_rotate_z(&o->placement, cls->turn_step[2]);
}

// The class type of CONTRAIL, looked up once per loaded class table.
int contrail_type() {
  static const ClassDefinition* table = nullptr;
  static int type = 0;
  if (table != g_class_defs) {
    type = class_find_by_name(kContrailClass)->concrete_index;
    table = g_class_defs;
  }
  return type;
}

// The first interceptor whose HUD or AI target is the object.
int interceptor_targeting(const DynamicObject* o) {
  for (int slot = kInterceptorFirst; slot <= kInterceptorLast; ++slot)
    if (g_craft[slot].hud_target == o || g_craft[slot].target == o) return slot;
  return -1;
}

// A jump toward a far goal is tried; true when the object entered hyperspace.
bool try_jump(DynamicObject* o) {
  const int watcher = interceptor_targeting(o);
  if (watcher >= 0) pilot_radio_message(watcher, translate("PILOT_TARGET_JUMPING"));
  if (!hyperjump_check(o)) {
    o->jump_timer = wrap_add32(o->jump_timer, kJumpRetryMs);
    return false;
  }
  // The window stays open for the class's jump time, shortened with a damaged drive. (The
  // hyperdrive value only says whether there is a drive: as a time it would close the window
  // after a tenth of a second, before the ship has crossed.)
  const int64_t condition = std::max(object_drive_condition(o), kJumpDriveConditionMin);
  o->anomaly = anomaly_new(o, saturated(int64_t{o->object_class->jump_time_ms} * condition / 100));
  pilot_radio_message(o->craft_slot, translate("PILOT_JUMPING"));
  o->jump_timer = 0;
  if (FILE* log = gfx_debug_log(0)) i_fprintf(log, "%s entered hyperspace\n", object_name(o));
  return true;
}

bool speed_control_acts(uint8_t maneuver) { return maneuver == 0 || maneuver == 1 || maneuver == 6 || maneuver == 9; }

}  // namespace

void object_free_motion(Projectile* o, int ms) {
  if (o->flags & kObjectFlagPuff) return;
  if ((o->flags & kObjectFlagFalls) && object_in_surface_region(o))
    o->velocity.z = wrap_sub32(o->velocity.z, static_cast<int32_t>(kGravity * ms / kMsPerSecond));
  if (o->class_record && (o->class_record->flags & kClassFlagInert)) return;
  if (o->spin_rate != 0)
    spin(o, ms);
  else
    turn_steps(o);  // once a frame, whatever its length
  move_scratch(o->velocity, ms);
  if (o->flags & kObjectFlagContrail) contrail_spawn(o);
  o->previous_position = g_ai_position;
  object_set_position(o, g_ai_position.x, g_ai_position.y, g_ai_position.z);
}

void missile_move(DynamicObject* o, int ms) {
  if (o->blast_timer != 0) {
    o->blast_timer = o->blast_timer < 3 ? 0 : static_cast<uint8_t>(o->blast_timer - 2);
    return;
  }
  move_scratch(o->velocity, ms);
  if (object_in_surface_region(o) &&
      int64_t{g_ai_position.z} < int64_t{ground_height(g_ai_position.x, g_ai_position.y,
                                                           g_ai_position.z)} + o->radius) {
    o->life_ms = -2;  // it hit the ground
    return;
  }
  if (o->life_ms > 0) contrail_spawn(o);
  const ClassRecord* cls = o->object_class;
  if (cls) {
    // The product wraps at 32 bits as the step has always done it.
    const int32_t product = wrap_mul32(ms, wrap_sub32(cls->max_speed, o->speed));
    o->speed = fixed_muldiv(product, cls->acceleration, kThrustDivisor);
    o->velocity = vec_add(o->velocity, vec_rotate(Vec3{o->speed, 0, 0}, o->placement));
  }
  object_set_position(o, g_ai_position.x, g_ai_position.y, g_ai_position.z);
}

void object_hyperjump(DynamicObject* o, SpaceObject* goal, int ms) {
  const ClassRecord* cls = o->object_class;
  if (g_transit_phase != 0 || !cls || cls->acceleration == 0 || !speed_control_acts(o->maneuver)) return;
  const int32_t distance = o->steer_distance;
  if (goal && distance != 0) {
    if (distance < kSpeedLeftAlone) return;
    const int64_t r = std::min(int64_t{o->radius} * 5 + int64_t{goal->radius} * 2, kRangeRadiusMax);
    if (!o->derelict && distance > r * kJumpRangeFactor + kJumpRangeBase && !object_in_surface_region(o) &&
        o->jump_timer == 0 && cls->hyperdrive_power != 0 && cls->type >= kJumpClassTypeMin && try_jump(o))
      return;
    const Vec3 to_steer = vec_sub(g_ai_steer_point, o->position);
    const Vec3 forward = matrix_column(o->placement, 0);
    if (vec_dot_negative(forward, to_steer)) return;
  }
  const int shift = distance < kNearDistance ? kShiftNear : object_in_surface_region(o) ? kShiftSurface : kShiftSpace;
  const int64_t root = fixed_sqrt(static_cast<uint32_t>(std::max(distance, 0)));
  int64_t target = (int64_t{cls->max_speed >> shift} + 1) * (root + kSqrtBase) * object_drive_condition(o) / 100;
  if (goal && object_is_dynamic(goal)) {
    const Vec3& v = static_cast<const DynamicObject*>(goal)->velocity;
    const Vec3 f = matrix_column(o->placement, 0);
    target += vec_dot_fixed(v.x, v.y, v.z, f.x, f.y, f.z);
  }
  target = std::max<int64_t>(target, 0);
  // The speed the motion step left is the velocity's size: one flying backward has it as its way
  // back along the nose, and is braked. Taken as a way forward, it would ask for thrust backward
  // that grows with the speed it makes, without end.
  const int64_t speed =
      vec_dot_negative(o->velocity, matrix_column(o->placement, 0)) ? -int64_t{o->speed} : int64_t{o->speed};
  const int32_t change = fixed_muldiv(saturated(target - speed), cls->acceleration, kSpeedDivisor);
  o->speed = fixed_muldiv(change, ms, static_cast<int32_t>(kMsPerSecond));
  g_ai_zero_speed = 0;
}

Projectile* contrail_spawn(SpaceObject* o) {
  RegionRecord* region = o->region;
  if (!region) return nullptr;
  auto* puff = new (std::nothrow) Projectile;
  if (!puff) out_of_memory(kMotionModule, __LINE__);
  projectile_init(puff, region, contrail_type(), nullptr);
  puff->life_ms = kContrailLifeMs;
  puff->state = 0;
  puff->damage = 0;
  puff->velocity = Vec3{};
  puff->spin_rate = 0;
  puff->spin_axis = Vec3{0, 0, 1};
  puff->flags |= kObjectFlagPuff | kObjectFlagAlwaysDrawn;
  // r world units behind the centre is the radius >> 5 of model units.
  const Vec3 mount{-o->radius, 0, 0};
  const Vec3 aim{wrap_sub32(-o->radius, kContrailAimBehind), 0, 0};
  object_mount_place(o, puff, mount, aim);
  if (region_add_projectile(region, puff)) return puff;
  delete puff;
  return nullptr;
}

void object_hit_faces_age(DynamicObject* o) {
  HitFace* previous = nullptr;
  HitFace* face = o->hit_faces;
  while (face) {
    auto* const next = static_cast<HitFace*>(face->next);
    face->lifetime_ms = wrap_sub32(face->lifetime_ms, g_frame_ms);
    if (face->lifetime_ms > 0) {
      previous = face;
    } else {
      if (previous)
        previous->next = next;
      else
        o->hit_faces = next;
      delete face;
    }
    face = next;
  }
}
