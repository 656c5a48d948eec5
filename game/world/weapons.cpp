// Weapon use: guns, missile tubes and turrets of armed objects, and the capital ship's beam.
#include "world/weapons.h"

#include <algorithm>

#include "ai/ai.h"
#include "render/animate.h"
#include "render/transform.h"
#include "shell/mainloop.h"
#include "sound/dhsound.h"
#include "world/alliance.h"
#include "world/collision.h"
#include "world/combat.h"
#include "world/craft.h"
#include "world/launchers.h"
#include "world/objects.h"
#include "world/rates.h"
#include "world/region_lists.h"
#include "world/update.h"

// Decides once per frame what an armed object shoots at, and turns that into object_launch calls
// for guns, tubes and turrets. object_fire_weapons handles the object's own target and hands
// missiles to object_missile_attack, while object_tubes_engage and object_turrets_fire search the
// proximity list for targets of their own. The two missile paths share each tube's reload_ms and
// lock_counter, and both launch through launch_missile, which also pauses the guns.
// random_weapon_fire stands apart: it launches nothing, but traces a line through the region and
// damages the nearest object touched.
int32_t g_beam_cooldown = 0;
int64_t g_beam_damage_rest = 0;

namespace {

constexpr uint16_t kClassFlagGunsIndirect = 0x0008;  // the guns skip the direct rule
constexpr uint16_t kClassFlagSeesCloaked = 0x4000;
constexpr int kHullMissileThreshold = 80;            // below it a ship uses its missiles anyway
constexpr int32_t kAngleBehind = 2048;               // vec_angle_measure: straight behind
constexpr int32_t kAngleRight = 1024;
constexpr int32_t kTurretConeCosine = 0x10000000;   // a quarter in 2.30
constexpr int32_t kBeamLength = 0x1fffffff;
constexpr int32_t kBeamRadius = 64;
constexpr int32_t kBeamStartShift = 1000;            // model units the drawn beam starts aside
constexpr int kModelShift = 5;

// Type 0 gives null just as a negative or too large type does, so both missile paths skip a
// magazine entry of type 0.
const ClassRecord* class_of_type(int type) {
  return type > 0 && type < g_class_record_count ? &g_class_records[type] : nullptr;
}

// The side flags of the class an object is made of; 0 for static objects.
unsigned side_flags(const SpaceObject* o) {
  // A static object has no side flags, so on a surface no ground or air missile suits it.
  if (!(o->flags & (kObjectFlagProjectile | kObjectFlagDynamic))) return 0;
  return o->object_type < g_class_record_count ? g_class_names[o->object_type].type_flags : 0;
}

bool alive(const SpaceObject* o) { return o && o->state == kObjectAlive; }

bool fires_nothing(const DynamicObject* o) {
  return (o->weapon_hold & 1) || o->anomaly || o->state != kObjectAlive || o->derelict;
}

int gun_count(const DynamicObject* o) { return o->object_class ? o->object_class->gun_count : 0; }
// Gives 0 without a class or a tube array, so loops bounded by it can index tubes without a check
// of their own.
int tube_count(const DynamicObject* o) { return o->object_class && o->tubes ? o->object_class->tube_count : 0; }

// The AI launch excludes the two limits, the tube engagement includes them: with a bracket of 500
// to 4000, a distance of 500 suits only the latter.
bool in_range_bracket(const ClassRecord* m, int32_t d, bool inclusive) {
  if (inclusive) return m->missile_min_range <= d && d <= m->missile_max_range;
  return m->missile_min_range < d && d < m->missile_max_range;
}

// Every gun fires at the target; shots at the player's craft warn it.
void fire_guns(DynamicObject* o, SpaceObject* target) {
  // The caller must have checked gun_timer and range, as neither is looked at here. The warning
  // counts shots, not volleys: three guns that all launch add 3 to warn_shots.
  const int guns = gun_count(o);
  for (int i = 0; i < guns; ++i) {
    SpaceObject* shot = object_launch(o->region, kLaunchGunfire, i, target, o, 0, nullptr);
    if (!shot) continue;
    if (target == g_current_craft) ++g_current_craft->warn_shots;
    play_preloaded_sound(g_sfx_gun, shot);
  }
}

// A missile of magazine entry m leaves tube t.
void launch_missile(DynamicObject* o, int t, MagazineEntry& m, SpaceObject* target) {
  object_launch(o->region, kLaunchMissile, t, target, o, m.missile_type, nullptr);
  // This pause also stops the guns in the frame of the launch, because object_fire_weapons reads
  // gun_timer after its missile attack.
  o->gun_timer = kMissileGunPauseMs;
  o->tubes[t].reload_ms = o->object_class->tube_reload_ms;
  --m.missiles_left;
  if (CraftRecord* craft = craft_record_of(o)) craft_sync_launchers(craft);
  // The other tubes lose half their lock progress, so a counter of 900 drops to 450 and the tubes
  // do not all fire at once. The launching tube starts again from 0.
  for (int k = 0; k < tube_count(o); ++k)
    if (k != t) o->tubes[k].lock_counter /= 2;
  o->tubes[t].lock_counter = 0;
}

bool owner_has_missile_at(const DynamicObject* o, const SpaceObject* target) {
  // Anything in the region's object list with this owner and target counts, whatever its class.
  for (const DynamicObject* d = o->region ? o->region->objects : nullptr; d; d = next_dynamic(d))
    if (d->owner == o && d->target == target) return true;
  return false;
}

int magazine_total(const DynamicObject* o) {
  int sum = 0;
  for (int i = 0; o->magazines && i < o->magazine_count; ++i) sum += o->magazines[i].missiles_left;
  return sum;
}

// When type_engagement gives 0 for the pair of types, missiles are always wanted. Otherwise the
// stock must exceed missile_total: with a total of 10, magazines of 6 and 5 say yes, and 6 and 4
// say no.
bool wishes_missiles(const DynamicObject* o, const DynamicObject* target) {
  if (!type_engagement(object_class_type(o), object_class_type(target))) return true;
  return magazine_total(o) > o->missile_total;
}

}  // namespace

int32_t object_distance(const SpaceObject* a, const SpaceObject* b) {
  if (!a || !b) return kFarDistance;
  const Vec3 d = vec_sub(object_world_position(a), object_world_position(b));
  // The sum is done in 64 bits and saturated at the end. Overlapping objects give a negative
  // result: centres 100 apart with radii 60 and 70 make -30.
  const int64_t between = vec_length(d.x, d.y, d.z);
  return saturate32(between - a->radius - b->radius);
}

int missile_suits_flags(const RegionRecord* region, int missile_type, unsigned target_flags) {
  if (missile_type < 0 || missile_type >= g_class_record_count) return 0;
  const unsigned m = g_class_names[missile_type].type_flags;
  // No region counts as space. There a missile needs the space flag and must not have the ground
  // flag, and the target's flags play no part.
  if (!region || region->surface_kind == 0) return !(m & kSideGround) && (m & kSideSpace) ? 1 : 0;
  // The ground flag is judged before the air flag, so a missile with both is refused against a
  // target that is only in the air. One with the space flag alone is refused on any surface.
  if (m & kSideGround) return (target_flags & kSideGround) ? 1 : 0;
  if (m & kSideAir) return (target_flags & kSideAir) ? 1 : 0;
  return 0;
}

int missile_suits_target(int missile_type, const SpaceObject* target) {
  return target ? missile_suits_flags(target->region, missile_type, side_flags(target)) : 0;
}

bool object_sees_cloaked(const DynamicObject* o) {
  const ClassRecord* c = o->object_class;
  return c && (c->flags & kClassFlagSeesCloaked) && c->type != kClassTypeStation;
}

bool object_cloak_forbids_fire(const DynamicObject* o) {
  return o->cloak_flags != 0 && !(o->cloak_flags & kCloakDevice);
}

// Reads g_ai_steer_point for the angle and g_ai_nav_point for the distance, so both must hold this
// object's values before the call.
void object_fire_weapons(DynamicObject* o) {
  if (object_cloak_forbids_fire(o) || fires_nothing(o)) return;
  SpaceObject* target = o->target;
  if (!alive(target) || !object_is_hostile(o, target)) return;
  const ClassRecord* cls = o->object_class;
  if (!cls) return;

  // Stays false for a static target, which therefore draws missiles only once the hull is below
  // kHullMissileThreshold.
  bool wish = false;
  if (object_is_dynamic(target)) {
    auto* t = static_cast<DynamicObject*>(target);
    if (t->cloak_level > kCloakLevelVisibleMax && !object_sees_cloaked(o)) {
      // Lost from sight: the object forgets it, but this frame's decision still aims at it.
      o->goal = nullptr;
      object_set_target(o, nullptr);
    }
    wish = wishes_missiles(o, t);
  }
  // Counts being aimed at, so it rises even when no shot follows in this frame.
  if (target == g_current_craft) ++g_current_craft->warn_aimed;

  const Vec3 forward = matrix_column(o->placement, 0);
  const Vec3 to_steer = vec_normalize(vec_sub(g_ai_steer_point, o->position));
  const Vec3 side_axis = matrix_column(o->placement, 1);
  int32_t side = 0;
  const int32_t angle = vec_angle_measure(&side, forward.x, forward.y, forward.z, to_steer.x, to_steer.y,
                                          to_steer.z, side_axis.x, side_axis.y, side_axis.z);
  const Vec3 to_goal = vec_sub(g_ai_nav_point, o->position);
  // The gap runs to the navigation point rather than to the target's position, though the target's
  // radius is still taken off.
  const int64_t distance64 = int64_t{vec_length(to_goal.x, to_goal.y, to_goal.z)} - o->radius - target->radius;
  const int32_t distance = saturate32(distance64);
  // Uncloaked-only cloak flags were turned away at the top, so a true value here means the object
  // has a cloaking device as well.
  const bool cloaked = (o->cloak_flags & kCloakOn) != 0;

  if (angle < kAngleBehind && !cloaked) {
    if (cls->tube_count > 0 && (wish || o->hull < kHullMissileThreshold))
      object_missile_attack(o, target, distance);
    // The direct rule: within weapon range the guns fire at any angle short of straight behind. It
    // returns even when out of range, so the cone rule below is left to classes with the indirect
    // flag and to cloaked objects.
    if (o->gun_timer == 0 && !(cls->flags & kClassFlagGunsIndirect) && gun_count(o) > 0) {
      if (distance < cls->weapon_range) fire_guns(o, target);
      return;
    }
  }

  // A target straight behind or an active cloak throws away all lock progress, so locking begins
  // anew afterwards.
  if (angle >= kAngleBehind || cloaked)
    for (int k = 0; k < tube_count(o); ++k) o->tubes[k].lock_counter = 0;
  if (o->gun_timer != 0 || gun_count(o) == 0) return;
  const int32_t range = cloaked ? cls->weapon_range / 2 : cls->weapon_range;
  const int64_t radii = int64_t{o->radius} + target->radius;
  // The gap must exceed the sum of the radii: with radii 100 and 50, a gap of 150 holds fire and
  // 151 passes. A gap above zero also keeps the division below valid.
  if (distance >= range || distance <= radii || distance <= 0) return;
  // The aim cone narrows with distance, in whole steps of the angle measure.
  if (angle >= int64_t{kAngleRight} * target->radius / distance) return;
  const CraftRecord* craft = craft_record_of(o);
  if (craft && !craft->armed) return;
  object_cloak_update(o);
  fire_guns(o, target);
}

void object_missile_attack(DynamicObject* o, SpaceObject* target, int32_t distance) {
  if (object_cloak_forbids_fire(o) || (o->object_flags & kObjectEmd) || !target) return;
  const unsigned flags = side_flags(target);
  for (int t = 0; t < tube_count(o); ++t) {
    TubeEntry& tube = o->tubes[t];
    // reload_ms is tested again for each entry because a launch sets it, which keeps one tube from
    // emptying several magazines in a single call.
    for (int i = 0; tube.reload_ms == 0 && o->magazines && i < o->magazine_count; ++i) {
      MagazineEntry& m = o->magazines[i];
      const ClassRecord* missile = class_of_type(m.missile_type);
      if (m.missiles_left <= 0 || !missile || !missile_suits_flags(o->region, m.missile_type, flags) ||
          !in_range_bracket(missile, distance, false))
        continue;
      // Zero means no lock has begun, so 1 starts it. With tube_aim_ms at 2000, a counter of 2000
      // still waits and 2001 launches. Waiting moves on to the next entry, whose aim time may be
      // shorter.
      if (tube.lock_counter == 0) tube.lock_counter = 1;
      if (tube.lock_counter <= missile->tube_aim_ms) continue;
      // One missile at a time per target: this ends the attack for the remaining tubes too, but
      // the lock of this tube is kept.
      if (owner_has_missile_at(o, target)) return;
      launch_missile(o, t, m, target);
    }
  }
}

void object_tubes_engage(DynamicObject* o) {
  if (fires_nothing(o)) return;
  for (int t = 0; t < tube_count(o); ++t) {
    if (o->tubes[t].reload_ms != 0) continue;
    if (o->tubes[t].locked_target) {
      tube_engage(o, t, o->tubes[t].locked_target, kTubeFire);
      continue;
    }
    // The search ends as soon as tube_engage has stored a locked target. A tube locked here can
    // fire at the next call at the earliest.
    for (int k = 0; o->proximity && k < o->proximity_length && !o->tubes[t].locked_target; ++k) {
      DynamicObject* c = o->proximity[k];
      if (!c || !c->object_class) continue;
      const ClassRecord* cc = c->object_class;
      if ((cc->flags & kClassFlagSeesCloaked) || cc->type == kClassTypeStation || cc->type == kClassTypeProbe ||
          cc->type == kClassTypeEscapePod)
        continue;
      // Stricter than aimed fire, which tolerates a cloak level up to kCloakLevelVisibleMax: here
      // any level, or just owning a cloaking device, rules the neighbour out.
      if (c->cloak_level != 0 || (c->cloak_flags & kCloakDevice) || !object_is_hostile(o, c)) continue;
      if (c == g_current_craft) ++g_current_craft->warn_aimed;
      tube_engage(o, t, c, kTubeLock);
    }
  }
}

// Each successful or waiting case returns from inside the loop. Reaching the end means the target
// is gone or derelict, or no stocked missile suits it at this distance, and then the tube lets go
// of its lock.
void tube_engage(DynamicObject* o, int t, SpaceObject* target, int mode) {
  if (t < 0 || t >= tube_count(o)) return;
  TubeEntry& tube = o->tubes[t];
  if (alive(target) && !target->derelict) {
    const int32_t distance = object_distance(o, target);
    for (int i = 0; o->magazines && i < o->magazine_count; ++i) {
      MagazineEntry& m = o->magazines[i];
      const ClassRecord* missile = class_of_type(m.missile_type);
      if (m.missiles_left <= 0 || !missile || !missile_suits_target(m.missile_type, target) ||
          !in_range_bracket(missile, distance, true))
        continue;
      // Taking a target needs a missile that could be used right now, but spends nothing. The
      // counter is cleared so that progress towards another target does not carry over.
      if (mode == kTubeLock) {
        tube.locked_target = target;
        tube.lock_counter = 0;
        return;
      }
      if (tube.lock_counter == 0) tube.lock_counter = 1;
      if (target == g_current_craft) ++g_current_craft->warn_locks;
      // A launch needs the counter above the lock time, as the AI launch does.
      if (tube.lock_counter <= missile->tube_aim_ms) return;
      launch_missile(o, t, m, target);
      return;  // the lock stays on its target for the next reload
    }
  }
  tube.lock_counter = 0;
  tube.locked_target = nullptr;
}

int turret_target_check(const DynamicObject* o, const SpaceObject* candidate, int n) {
  const ClassRecord* cls = o->object_class;
  if (!cls || n < 0 || n >= cls->turret_count || !cls->turrets) return 0;
  if (!candidate || !object_is_dynamic(candidate) || candidate->state != kObjectAlive || candidate->derelict) return 0;
  const auto* c = static_cast<const DynamicObject*>(candidate);
  // Hostility is asked from the candidate's side, the reverse of the order used for guns and
  // tubes.
  if (c->cloak_level > kCloakLevelVisibleMax || !object_is_hostile(c, o)) return 0;
  // Targets are held out to twice the weapon range, while object_turrets_fire shoots only within
  // it: at a range of 3000, tracking ends at 6000.
  if (int64_t{object_distance(o, c)} >= 2 * int64_t{cls->weapon_range}) return 0;
  const MountEntry& mount = cls->turrets[n];
  // Both mount points are in model units, so their difference gives the barrel's direction, which
  // the placement turns into world axes.
  const Vec3 aim = vec_normalize(vec_rotate(vec_sub(mount.aim, mount.position), o->placement));
  const Vec3 to = vec_normalize(vec_sub(object_world_position(c), object_mount_point(o, mount.position)));
  // A turret engages only targets nearly abeam of its aim: a cosine between 0 and a quarter
  // (75.5 to 90 degrees off the aim).
  const int32_t cosine = vec_dot_fixed(aim.x, aim.y, aim.z, to.x, to.y, to.z);
  return cosine > 0 && cosine < kTurretConeCosine ? 1 : 0;
}

void object_turrets_fire(DynamicObject* o) {
  if (object_cloak_forbids_fire(o) || fires_nothing(o) || !o->turrets || !o->object_class) return;
  const ClassRecord* cls = o->object_class;
  for (int n = 0; n < cls->turret_count; ++n) {
    TurretEntry& turret = o->turrets[n];
    if (turret.fire_timer != 0 || turret.retarget_ms != 0) continue;
    // The target is checked anew in each call. If it fails, the search below runs at once, but a
    // target found there is first shot at in a later call.
    if (turret.target && turret_target_check(o, turret.target, n)) {
      if (turret.target == g_current_craft) ++g_current_craft->warn_aimed;
      if (object_distance(o, turret.target) < cls->weapon_range)
        object_launch(o->region, kLaunchTurretAimed, n, turret.target, o, 0, nullptr);
      continue;
    }
    turret.target = nullptr;
    for (int k = 0; o->proximity && k < o->proximity_length && !turret.target; ++k)
      if (turret_target_check(o, o->proximity[k], n)) turret.target = o->proximity[k];
    if (!turret.target) turret.retarget_ms = kTurretRetargetMs;
  }
}

void random_weapon_fire(CraftRecord* craft, const Matrix34& aim) {
  // Cleared first so that the flag tells of a hit in this frame only.
  craft->object_flags &= static_cast<uint8_t>(~kObjectBeamHits);
  g_beam_cooldown = std::max(0, g_beam_cooldown - g_frame_ms);
  const ClassRecord* cls = craft->object_class;
  if (!cls) return;

  Matrix34 beam;
  // The aim is relative to the craft, so it is combined with the placement. Column 0 of the result
  // is the beam's world direction.
  matrix_concat(&beam, craft->placement, aim);
  const Vec3 origin{cls->eye.x >> kModelShift, cls->eye.y >> kModelShift, cls->eye.z >> kModelShift};
  craft->beam_start = vec_add(vec_rotate(origin, craft->placement), craft->position);
  craft->beam_end = vec_add(craft->beam_start, vec_scale_fixed(matrix_column(beam, 0), kBeamLength));

  // The beam is posed as a shot that travels its whole length in one frame, which lets
  // hit_face_test serve for it.
  Projectile probe;
  probe.radius = kBeamRadius;
  probe.frame_start_position = craft->beam_start;
  probe.position = probe.previous_position = craft->beam_end;

  // The nearest object along the beam that it touches: its centre lies within the object's
  // radius and the beam's of the line, and the polygons of a large object agree.
  DynamicObject* chosen = nullptr;
  // Starts above kBeamLength, so the first object touched is accepted whatever its place along the
  // beam.
  int64_t best = kFarDistance;
  Vec3 hit_point;
  for (DynamicObject* d = craft->region ? craft->region->objects : nullptr; d; d = next_dynamic(d)) {
    if (d == craft || d->state != kObjectAlive) continue;
    // In the beam's frame x runs along the line and y and z across it, which turns the touch test
    // into simple comparisons.
    const Vec3 local = vec_unrotate(vec_sub(d->frame_start_position, craft->beam_start), beam);
    const int64_t key = local.x;
    if (key > best) continue;
    const int64_t reach = int64_t{d->radius} + kBeamRadius;
    if (key < -reach || key > kBeamLength + reach) continue;
    // Squares are compared in 64 bits, with no root needed. For a radius of 100 the reach is 164,
    // or 26896 squared: offsets 100 and 120 give 24400 and pass, 100 and 140 give 29600 and fail.
    if (int64_t{local.y} * local.y + int64_t{local.z} * local.z > reach * reach) continue;
    // Sets the point on the axis level with the object's centre before the face test. A centre
    // behind the start is clamped to the start.
    g_last_hit_point = vec_add(craft->beam_start, vec_scale_fixed(matrix_column(beam, 0), static_cast<int32_t>(
                                                                                          std::max<int64_t>(key, 0))));
    if (!hit_face_test(d, &probe, d->frame_start_position, 0)) continue;
    chosen = d;
    best = key;
    // Kept aside because the next candidate overwrites the global, even if that candidate is then
    // rejected.
    hit_point = g_last_hit_point;
  }

  if (chosen) {
    g_last_hit_point = hit_point;
    if (g_beam_cooldown == 0) {
      hit_face_test(chosen, &probe, chosen->frame_start_position, 1);
      // With a shield up, the pending mark only takes the shield colour. Without one, the object
      // keeps the mark, and the pending pointer is dropped.
      if (chosen->shield != 0 && chosen->shield_max != 0) {
        if (g_pending_hit_mark) g_pending_hit_mark->colour = kAnimShield;
      } else {
        object_keep_hit_mark(chosen);
        chosen->shield_glow = 15;
        g_pending_hit_mark = nullptr;
      }
      g_beam_cooldown = kBeamMarkMs;
    } else {
      // Between marks the hit leaves no mark: the test's pending mark is dropped.
      g_pending_hit_mark = nullptr;
    }
    // The beam ends at the hit instead of running on to its full length.
    craft->beam_end = g_last_hit_point;
    craft->object_flags |= kObjectBeamHits;
    // Half a unit a ms and one more each 100 ms, whatever the frame time.
    object_hit(chosen, static_cast<int>(rate_frame(1, 2, 1, g_frame_ms, &g_beam_damage_rest)), craft, "pad", 0);
  }

  // Only the drawn start moves aside, after the hit test has used the true eye point. The shift to
  // world units rounds down, so an eye coordinate of 0 becomes -32.
  const Vec3 drawn{(cls->eye.x - kBeamStartShift) >> kModelShift, origin.y,
                   (cls->eye.z - kBeamStartShift) >> kModelShift};
  craft->beam_start = vec_add(vec_rotate(drawn, craft->placement), craft->position);
  craft->object_flags |= kObjectBeamShown;
}
