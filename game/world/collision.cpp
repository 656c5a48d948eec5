// Collisions: swept spheres, polygon hits, bounces and impacts, the lead point of aimed fire
// and the debug cargo field. Floating point only in the face test, the bounce masses and the
// lead point; everything else is fixed point.
#include "world/collision.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>

#include "ai/ai.h"
#include "cockpit/cockpit.h"
#include "gfx/gfx_links.h"
#include "host/crt.h"
#include "i32/console.h"
#include "render/animate.h"
#include "ship/setupcfg.h"
#include "sound/dhsound.h"
#include "terrain/terrain.h"
#include "world/combat.h"
#include "world/craft.h"
#include "world/mesh.h"
#include "world/names.h"
#include "world/objects.h"
#include "world/region_lists.h"
#include "world/regions.h"
#include "world/spawn.h"

// Set by swept_sphere_test, refined by hit_face_test, and read by the bounce, the tumble and the
// impacts. It must be used before the next pair is tested. A sphere contact that the face test
// then rejects has changed it too.
Vec3 g_last_hit_point;
HitFace g_hit_mark;
// Null or the address of g_hit_mark. A face test clears it when it starts looking at polygons and
// sets it again on a hit.
HitFace* g_pending_hit_mark = nullptr;

namespace {

constexpr int kSettingShipCollisions = 32;
constexpr int32_t kPlacedObstacle = 0x20;  // a ground object others steer around
constexpr int64_t kMsPerVelocityUnit = 32000;  // a velocity moves this many ms per world unit
// Added to the radii when one side is a docking station and the other a dynamic object, so the
// contact comes well before the hulls meet.
constexpr int32_t kDockingAllowance = 50000;
constexpr int32_t kCollidedMs = 2000;
// Higher than normal sums of squares near the object, so the first obstacle found can replace it.
constexpr int32_t kBestReset = 0x3fffffff;
// On the scale where 0x40000000 is one, this is 0.9375 and the minimum below is 0.25. Both are
// compared with the cosine between the heading and the obstacle.
constexpr int32_t kThresholdBase = 0x3c000000;
constexpr int32_t kThresholdMin = 0x10000000;
constexpr int32_t kFaceTestMinRadius = 2500;
constexpr uint32_t kFaceSkipFlags = 0x80000160;
constexpr double kModelUnits = 32.0;  // model units per world unit
constexpr int32_t kTumbleMaxRadius = 3125;
constexpr int32_t kSpinLimit = 0x40000;
constexpr double kRestitution = 0.75;
constexpr double kSlowBump = 10000.0;
constexpr int32_t kLifeMark = -2;     // a shot that stays where it struck
constexpr int32_t kLifeExpired = -1;
// The hit mark's face.
constexpr uint32_t kMarkFlags = 0x1000040c;
constexpr int32_t kMarkLifetimeMs = 1500;
constexpr int16_t kMarkShade = 32;
constexpr int kFaceColourDebug = 7;
constexpr int kFaceColourStruck = 4;
// The debug cargo field.
constexpr int kCargoFieldObjects = 14;
constexpr int kCargoTypes = 13;
constexpr int32_t kCargoNear = 0x1ffff;   // the pods lie this far out and up to twice as far
constexpr int32_t kCargoFar = 0x3ffff;
constexpr int32_t kCargoFacingNear = 0x1fffff;
constexpr int32_t kCargoFacingFar = 0x3fffff;
constexpr int kCargoSteps = 256;

// The obstacle search of the current object of the sweep.
int32_t g_best_alignment = kBestReset;
// Holds the squared distance plus the squared radii, not a plain distance.
int32_t g_best_distance = kBestReset;
DynamicObject* g_obstacle = nullptr;

CollisionSweepHook g_sweep_hook = nullptr;

int32_t saturated(int64_t v) {
  if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

int64_t saturated64(__int128 v) {
  if (v > std::numeric_limits<int64_t>::max()) return std::numeric_limits<int64_t>::max();
  if (v < std::numeric_limits<int64_t>::min()) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(v);
}

// Each product can reach 2^62, so three of them can exceed the int64 range. The sum is formed in
// 128 bits and then clamped.
int64_t dot64(const Vec3& a, const Vec3& b) {
  return saturated64(__int128{a.x} * b.x + __int128{a.y} * b.y + __int128{a.z} * b.z);
}

// A unit vector along v. The fixed-point normalise loses up to four units of the length it
// divides by, so a short vector is widened first.
Vec3 unit(Vec3 v) {
  // The absolute value is taken in 64 bits, so the lowest int32 has one too.
  int64_t big = std::max({std::llabs(v.x), std::llabs(v.y), std::llabs(v.z)});
  // A zero vector has no direction and is returned as zero. Without this exit the doubling below
  // would not end.
  if (big == 0) return Vec3{};
  // Doubling stops with the largest component from 0x20000000 up to below 0x40000000, so it cannot
  // overflow. A component of 3 is doubled 28 times, to 0x30000000.
  while (big < 0x20000000) {
    v = Vec3{v.x * 2, v.y * 2, v.z * 2};
    big *= 2;
  }
  return vec_normalize(v);
}

bool is_guided(const Projectile* p) { return p->class_record && (p->class_record->flags & kClassFlagGuided); }
int class_type(const Projectile* p) { return p->class_record ? p->class_record->type : 0; }
bool is_walking(const DynamicObject* o) {
  return o->action == kActionWalkAhead || (o->action >= kActionWalkBackFirst && o->action <= kActionWalkBackLast);
}
bool surface_blocks(const SpaceObject* o) {
  return o->surface_object && (o->surface_object->flags & kPlacedObstacle);
}

// Decides for one object, whatever it might meet. collision_sweep stores the answer as a flag, so
// the pair loops don't repeat these tests.
bool may_collide(const DynamicObject* o) {
  if (o->out_of_play_ms != 0 || o->state == kObjectDocked) return false;
  if (o->action == kActionBeamUp || o->action == kActionBeamDown) return false;
  // An anomaly takes part in collisions only while something tows it.
  if (o->anomaly && !o->towed_by) return false;
  if (o->class_record && (o->class_record->flags & kClassFlagInert)) return false;
  if (o->order == kOrderTargetLock) return false;
  if (o->state != kObjectAlive && is_guided(o)) return false;
  return true;
}

// A wreck's blast spares what it leaves: a cargo pod, and the escape pod its crew ejected in,
// which keeps the wreck as its last contact while the wreck is in play.
bool spared_by_blast(const DynamicObject* a, const Projectile* p) {
  if (!(p->flags & kObjectFlagFalls)) return false;
  if (class_type(a) == kClassTypeCargoPod) return true;
  const CraftRecord* craft = craft_record_of(a);
  return craft && craft->status == kCraftStatusBailedOut && p->owner && p->owner == a->touched;
}

// Pairs that never meet: each other's last contact, a rammer and its target, a weapon and its
// launcher, a tower and its tow, two obstacles of the ground.
bool pair_excluded(const DynamicObject* a, const DynamicObject* b) {
  if (a->touched == b || b->touched == a) return true;
  const bool ag = is_guided(a), bg = is_guided(b);
  // The guided check leaves a weapon free to strike its own target, whatever its action is. The
  // tests below repeat each rule with the roles swapped, as either object can come first.
  if (!ag && a->target == b && a->action == kActionCollide) return true;
  if (ag && a->owner == b) return true;
  if (!bg && b->target == a && b->action == kActionCollide) return true;
  if (bg && b->owner == a) return true;
  if (a->tow == b && b->towed_by == a) return true;
  if (b->tow == a && a->towed_by == b) return true;
  return surface_blocks(a) && surface_blocks(b);
}

// Steers A around the obstacle the pair loop found.
void avoid_obstacle(DynamicObject* a, const DynamicObject* t) {
  Vec3 rel = vec_sub(t->position, a->position);
  const Vec3 forward = matrix_column(a->placement, 0);
  // The sign of z tells on which side of the heading the obstacle lies, and up is flipped to
  // match. Facing +x with the obstacle at (10, 1), side points to -y, so A passes on the side it
  // already leans to.
  const Vec3 c = vec_cross(forward, rel);
  const Vec3 up{0, 0, c.z < 0 ? -kFixedOne30 : kFixedOne30};
  // Keeps the offset with its height, because rel is flattened next to get a sideways direction in
  // the ground plane.
  const Vec3 ahead = rel;
  rel.z = 0;
  const Vec3 side = unit(vec_cross(rel, up));
  Vec3 point = vec_add(t->position, vec_scale_fixed(side, t->radius));
  // The point lies one obstacle radius to the side of its centre, at A's own height, so the detour
  // does not ask for a climb or a dive.
  point.z = a->position.z;
  a->maneuver_point = point;
  const int32_t da = vec_dot_fixed(forward.x, forward.y, forward.z, ahead.x, ahead.y, ahead.z);
  const Vec3 to_point = unit(vec_sub(point, a->position));
  const int32_t db = vec_dot_fixed(to_point.x, to_point.y, to_point.z, ahead.x, ahead.y, ahead.z);
  // The maneuver starts only if the present heading points more directly at the obstacle than the
  // way to the detour point does. Otherwise A is already clear enough and just the point is
  // stored.
  if (da > db) a->maneuver = kManeuverAvoidCollision;
}

// The ground search of swept_sphere_test: B straight ahead of A and closer than the best.
void obstacle_search(DynamicObject* a, DynamicObject* b, int32_t r) {
  Vec3 rel = vec_sub(b->position, a->position);
  rel.z = 0;
  const Vec3 dir = unit(rel);
  const Vec3 forward = matrix_column(a->placement, 0);
  const int32_t f = vec_dot_fixed(forward.x, forward.y, forward.z, dir.x, dir.y, dir.z);
  // Drops what lies behind or exactly abeam. An obstacle straight above or below has a zero
  // direction, so it leaves here too, before the division by d2.
  if (f <= 0) return;
  const int32_t r2 = wrap_mul32(r, r);
  const int32_t d2 = wrap_add32(wrap_mul32(rel.x, rel.x), wrap_mul32(rel.y, rel.y));
  // The closer the obstacle, the wider the cone that counts as ahead. At a distance of 2r the
  // cosine must exceed 0.9375 - 0.25 / 4 = 0.875, and at a distance of r 0.6875.
  int32_t threshold = wrap_sub32(kThresholdBase, fixed_muldiv(r2, kThresholdMin, d2));
  if (threshold < kThresholdMin) threshold = kThresholdMin;
  const int32_t sum = wrap_add32(r2, d2);
  if (f > threshold && sum <= g_best_distance) {
    g_obstacle = b;
    g_best_alignment = f;
    g_best_distance = sum;
  }
}

int64_t cross_component(int32_t a1, int32_t b2, int32_t a2, int32_t b1) {
  return int64_t{a1} * b2 - int64_t{a2} * b1;
}

// A unit vector along normal x v (both integer vectors), scaled to the length.
Vec3 mark_axis(const Vec3& n, const Vec3& v, int32_t length) {
  int64_t c[3] = {cross_component(n.y, v.z, n.z, v.y), cross_component(n.z, v.x, n.x, v.z),
                  cross_component(n.x, v.y, n.y, v.x)};
  auto too_big = [&] {
    for (int64_t x : c)
      if (x > 0x3fffffff || x < -0x3fffffff) return true;
    return false;
  };
  // Halving the three components together keeps the direction and brings them into the range of
  // int32 before the cast.
  while (too_big())
    for (int64_t& x : c) x /= 2;
  const Vec3 dir = unit(Vec3{static_cast<int32_t>(c[0]), static_cast<int32_t>(c[1]), static_cast<int32_t>(c[2])});
  return vec_scale_fixed(dir, length);
}

// There is one mark in the program, so a new hit overwrites the previous one. Its position and
// axes are in the target's own space, which lets it follow the target as it moves and turns.
void fill_hit_mark(const Projectile* target, const MeshFace& face, const Vec3& hit, int forced) {
  HitFace& m = g_hit_mark;
  m = HitFace{};
  m.flags = kMarkFlags;
  const Vec3 local = vec_unrotate(vec_sub(hit, target->position), target->placement);
  // World units become model units, 32 to one.
  m.position = Vec3{wrap_mul32(local.x, 32), wrap_mul32(local.y, 32), wrap_mul32(local.z, 32)};
  m.radius = target->radius / 8;
  const int anim = forced ? kAnimHit : kAnimShield;
  m.colour = static_cast<int16_t>(anim);
  m.shade = kMarkShade;
  m.count = kHitMarkIndices;
  const int points = target->model ? target->model->point_count : 0;
  // The first points of the model fill the index list; a model with too few repeats point 0. The
  // list then closes with its first index and ends with -1.
  for (int i = 0; i < kHitMarkIndices - 1; ++i) m.own_indices[i] = static_cast<int16_t>(i < points ? i : 0);
  m.own_indices[kHitMarkIndices - 1] = m.own_indices[0];
  m.own_indices[kHitMarkIndices] = -1;
  m.indices = m.own_indices;
  m.texture = -1;
  // Texture coordinates name the last pixel, not the size: a frame 64 wide runs from 0 to 63.
  const int w = g_anim_table[anim].frame_width - 1, h = g_anim_table[anim].frame_height - 1;
  m.own_uv[0] = TexCoord{0, 0};
  m.own_uv[1] = TexCoord{static_cast<int16_t>(w), 0};
  m.own_uv[2] = TexCoord{static_cast<int16_t>(w), static_cast<int16_t>(h)};
  m.own_uv[3] = TexCoord{0, static_cast<int16_t>(h)};
  m.uv = m.own_uv;
  for (int k = 0; k < 3; ++k) m.normal[k] = face.normal[k];
  m.lifetime_ms = kMarkLifetimeMs;
  const Vec3 n{face.normal[0], face.normal[1], face.normal[2]};
  m.axis_u = mark_axis(n, m.position, m.radius);
  // Crossing the normal with the first axis gives a second one at right angles to both, so the
  // mark lies flat on the struck face.
  m.axis_v = mark_axis(n, m.axis_u, m.radius);
  g_pending_hit_mark = &m;
}

// Only faces whose index list is all there and names points of the model.
bool face_usable(const MeshFace& f, const Mesh& model) {
  // With the first point repeated at the end, as in the hit mark's own list, a triangle has four
  // entries. Three or fewer enclose no area.
  if (f.count <= 3 || (f.flags & kFaceSkipFlags) || !f.indices) return false;
  for (int i = 0; i < f.count; ++i)
    if (f.indices[i] < 0 || f.indices[i] >= model.point_count) return false;
  return true;
}

struct DPoint {
  double x, y, z;
};
DPoint dsub(const DPoint& a, const DPoint& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double ddot(const DPoint& a, const DPoint& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
DPoint dcross(const DPoint& a, const DPoint& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
DPoint vertex(const Mesh& model, int i) {
  const MeshPoint& p = model.points[i];
  // The shift scales the stored coordinates up: 5 with a shift of 3 becomes 40. It is clamped to
  // 0-30 before use.
  const int shift = model.vertex_shift < 0 ? 0 : (model.vertex_shift > 30 ? 30 : model.vertex_shift);
  return {std::ldexp(p.x, shift), std::ldexp(p.y, shift), std::ldexp(p.z, shift)};
}

int32_t to_int(double v) {
  // NaN becomes 0 and large values are clamped, because casting either to an int is undefined in
  // C++.
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

// A frame whose first axis is the unit vector.
Matrix34 frame_along(const Vec3& axis) {
  // The helper must not be nearly parallel to the axis, or the cross product would vanish. The Y
  // axis serves when the axis leans more than half towards X, the X axis otherwise.
  const Vec3 helper = (axis.x > 0x20000000 || axis.x < -0x20000000) ? Vec3{0, kFixedOne30, 0} : Vec3{kFixedOne30, 0, 0};
  const Vec3 second = unit(vec_cross(axis, helper));
  const Vec3 third = vec_cross(axis, second);
  Matrix34 m;
  matrix_set_column(&m, 0, axis.x, axis.y, axis.z);
  matrix_set_column(&m, 1, second.x, second.y, second.z);
  matrix_set_column(&m, 2, third.x, third.y, third.z);
  return m;
}

// The bounce of two ships along the contact normal.
void bounce(DynamicObject* a, DynamicObject* b) {
  // The normal runs from the contact to A's centre. If the two almost coincide there is no usable
  // direction, so random ones are drawn until one is longer than 9.
  Vec3 n = vec_sub(a->position, g_last_hit_point);
  while (vec_length(n.x, n.y, n.z) <= 9) n = Vec3{crt_rand() / 8, crt_rand() / 8, crt_rand() / 8};
  const double ra = a->radius, rb = b->radius;
  const bool surface = object_in_surface_region(a);
  // Mass comes from the radius: its square on a surface, its cube in space. Twice the radius
  // weighs 4 times as much on the ground and 8 times in space.
  const double ma = surface ? ra * ra : ra * ra * ra;
  const double mb = surface ? rb * rb : rb * rb * rb;
  const double total = ma + mb;
  if (!(total > 0)) return;  // massless objects: nothing to share
  const Matrix34 frame = frame_along(unit(n));
  // In this frame x runs along the contact normal. Just x changes in the bounce; y and z, the
  // sliding part, are kept.
  Vec3 va = vec_unrotate(a->velocity, frame), vb = vec_unrotate(b->velocity, frame);
  double ua = va.x, ub = vb.x;
  if (std::fabs(ua - ub) < kSlowBump) {
    const double s = std::trunc(total / 8192.0);
    ua = s;
    ub = -s;
  }
  // c is the speed of the common centre of mass, which the bounce leaves alone. The relative speed
  // is reversed and cut to three quarters: equal masses meeting at -100000 and 100000 part at
  // 75000 and -75000.
  const double c = (ua * ma + ub * mb) / total;
  const double w = -kRestitution * (ua - ub) / total;
  va.x = to_int(c + mb * w);
  vb.x = to_int(c - ma * w);
  a->velocity = vec_rotate(va, frame);
  b->velocity = vec_rotate(vb, frame);
}

// Looks from a to b only, so a caller that wants the relation either way asks twice.
bool related(const DynamicObject* a, const DynamicObject* b) {
  return a->owner == b || a->tow == b || a->former_leader == b || a->leader == b;
}

// ceil(d / (10 r)); an object without a size takes none.
int bump_damage(int64_t d, int32_t radius) {
  if (radius <= 0) return 0;
  // Adding r10 - 1 rounds up, so any positive speed costs at least one point. With d = 25001 and a
  // radius of 500, 30000 / 5000 gives 6.
  const int64_t r10 = int64_t{radius} * 10;
  return saturated((d + r10 - 1) / r10);
}

int first_cargo_class() {
  for (int i = 0; i < g_class_record_count; ++i)
    if (g_class_names[i].model_file && strcasecmp(g_class_names[i].model_file, "CARGO.3DC") == 0) return i;
  return -1;
}

}  // namespace

void collision_sweep_set_hook(CollisionSweepHook hook) { g_sweep_hook = hook; }

bool object_is_dock_station(const SpaceObject* object) {
  // The flags are tested before the cast, because a plain space object has no class record to
  // read.
  if (!object || !(object->flags & (kObjectFlagProjectile | kObjectFlagDynamic))) return false;
  const ClassRecord* c = static_cast<const Projectile*>(object)->class_record;
  return c && c->type == kClassTypeStation && c->pod_count == 0;
}

// Treats the frame as relative motion between two spheres: coarse distance checks, then the
// closest approach, then the polygons if asked for. Returns 1 on contact, with g_last_hit_point
// set. As a side effect it may record b as the obstacle that a should avoid.
int swept_sphere_test(DynamicObject* a, Projectile* b, int face_test) {
  int64_t r = int64_t{a->radius} + b->radius;
  bool docking = false;
  if ((object_is_dock_station(a) && object_is_dynamic(b)) || (object_is_dock_station(b) && object_is_dynamic(a))) {
    r += kDockingAllowance;
    docking = true;
  }
  // In this test previous_position is where the sweep ends and frame_start_position where it
  // begins.
  const Vec3& a_end = a->previous_position;
  const Vec3& b_end = b->previous_position;
  // The wide limit of 4r exists for the obstacle search, which must see things before they touch.
  // Pairs from there down to 2r cannot get past the second check.
  if (!vec_within(a_end, b_end, saturated(4 * r))) return 0;
  const int32_t r32 = saturated(r);
  if (object_in_surface_region(a) && object_is_dynamic(b) && !is_guided(a) && surface_blocks(b) &&
      int64_t{a->position.z} - b->position.z < r)
    obstacle_search(a, static_cast<DynamicObject*>(b), r32);
  if (!vec_within(a_end, b_end, saturated(2 * r))) return 0;
  // Two dynamic objects must come closer than the sum of their radii: 900 becomes 600. The coarse
  // checks above used the full sum.
  if (object_is_dynamic(b)) r = 2 * r / 3;

  // Closest approach of the two during the frame.
  Vec3 d0 = vec_sub(a->frame_start_position, b->frame_start_position);
  // m is the change of the offset between the two over the frame. When both moved alike it is zero
  // and the starting offset is tested as it stands.
  Vec3 m = vec_sub(vec_sub(a_end, b_end), d0);
  if (m.x != 0 || m.y != 0 || m.z != 0) {
    // t is positive while the two are closing; otherwise the start of the frame was the closest
    // moment and d0 stays.
    const int64_t t = saturated64(-__int128{dot64(m, d0)});
    if (t > 0) {
      const int64_t mm = dot64(m, m);
      // t / mm is the fraction of the frame at the closest approach; from 1 up, the end of the
      // frame counts. With d0 = (-100, 30, 0) and m = (400, 0, 0) it is 40000 / 160000, a quarter,
      // which leaves the offset (0, 30, 0).
      if (t < mm) {
        m = Vec3{static_cast<int32_t>(__int128{m.x} * t / mm), static_cast<int32_t>(__int128{m.y} * t / mm),
                 static_cast<int32_t>(__int128{m.z} * t / mm)};
      }
      d0 = vec_add(d0, m);
    }
  }
  if (!vec_within(d0, Vec3{}, saturated(r))) return 0;

  // Where they met, unless the polygons of a large target say better.
  g_last_hit_point = vec_sub(a->frame_start_position, d0);
  // Without a face test the point just stored stands. It is B's centre at the closest approach,
  // seen with A held at its starting place.
  if (docking || !face_test) return 1;
  // The larger of two dynamic objects has its polygons tested, and A when they are equal. Against
  // a plain projectile the target is A, whatever the sizes.
  if (object_is_dynamic(b)) {
    if (b->radius > a->radius) return hit_face_test(b, a, b->frame_start_position, 0);
    return hit_face_test(a, b, a->frame_start_position, 0);
  }
  return hit_face_test(a, b, a->frame_start_position, 0);
}

int hit_face_test(Projectile* target, Projectile* mover, const Vec3& target_position, int forced) {
  // Polygons matter only on a target that is large in itself and next to the mover. A mover of
  // radius 700 needs a target of at least 2800; below that the sphere contact counts as the hit.
  if (!forced && (int64_t{target->radius} < 4 * int64_t{mover->radius} || target->radius < kFaceTestMinRadius))
    return 1;
  g_pending_hit_mark = nullptr;
  const Mesh* model = target->model;
  if (!model || !model->points) return 0;

  // The path is turned into the target's own axes, so the model's points and normals can be used
  // without rotating them.
  Vec3 s = vec_unrotate(vec_sub(mover->frame_start_position, target_position), target->placement);
  Vec3 e = vec_unrotate(vec_sub(mover->previous_position, target_position), target->placement);
  // Lengthens the path by the mover's radius at both ends, since it is the hull and not the centre
  // that touches a face.
  const Vec3 stretch = vec_scale_fixed(unit(vec_sub(e, s)), mover->radius);
  s = vec_sub(s, stretch);
  e = vec_add(e, stretch);
  const DPoint start{s.x * kModelUnits, s.y * kModelUnits, s.z * kModelUnits};
  const DPoint end{e.x * kModelUnits, e.y * kModelUnits, e.z * kModelUnits};
  const DPoint path = dsub(end, start);

  MeshFace* best = nullptr;
  // Starting at 1 limits hits to the path itself. Each hit lowers it, so the face met first along
  // the path remains.
  double best_t = 1.0;
  DPoint best_x{};
  for (RenderItem* item = model->elements; item; item = item->next) {
    if (item->flags & kObjectFlagBase) continue;
    MeshFace& f = *static_cast<MeshFace*>(item);
    if (!face_usable(f, *model)) continue;
    const DPoint n{double(f.normal[0]), double(f.normal[1]), double(f.normal[2])};
    if (!(ddot(n, dsub(start, end)) < 1)) continue;  // a back face
    const double denominator = ddot(n, path);
    if (denominator == 0) continue;  // parallel to the path
    // t is the fraction of the path at which it crosses the plane of the face; any point of the
    // face would do to place the plane.
    const double t = ddot(n, dsub(vertex(*model, f.indices[0]), start)) / denominator;
    if (!(t >= 0 && t <= best_t)) continue;
    const DPoint x{start.x + t * path.x, start.y + t * path.y, start.z + t * path.z};
    bool inside = true;
    for (int i = 1; i < f.count && inside; ++i) {
      const DPoint v0 = vertex(*model, f.indices[i - 1]);
      // The crossing point is inside when it lies on the same side of each edge in turn. This
      // holds for convex faces.
      inside = ddot(n, dcross(dsub(vertex(*model, f.indices[i]), v0), dsub(x, v0))) >= 0;
    }
    if (!inside) continue;
    best = &f;
    best_t = t;
    best_x = x;
  }
  // A miss here overrules the sphere contact, so a small craft can fly through the gaps of a large
  // model.
  if (!best) return 0;

  const Vec3 local{to_int(best_x.x / kModelUnits), to_int(best_x.y / kModelUnits), to_int(best_x.z / kModelUnits)};
  const Vec3& origin = object_is_dynamic(target) ? target->position : target->previous_position;
  g_last_hit_point = vec_add(vec_rotate(local, target->placement), origin);
  if (gfx_debug_log(0)) {
    for (RenderItem* item = model->elements; item; item = item->next)
      if (!(item->flags & kFaceSkipFlags)) static_cast<MeshFace*>(item)->colour = kFaceColourDebug;
    if (!(best->flags & kObjectFlagBase)) best->colour = kFaceColourStruck;
  }
  fill_hit_mark(target, *best, g_last_hit_point, forced);
  return 1;
}

void object_tumble(DynamicObject* o, int32_t other_radius, const Vec3& relative_velocity) {
  // Objects have no tumble-blocking byte: size and class decide alone.
  if (o->radius > kTumbleMaxRadius) return;
  if (!o->class_record || !(o->class_record->flags & kClassFlagSpins)) return;
  // The spin axis is the cross product of the direction to the hit and the direction of the
  // motion. A blow straight through the centre gives zero and no spin; a grazing one gives the
  // most.
  const Vec3 a = unit(vec_sub(g_last_hit_point, o->position));
  const Vec3 b = unit(relative_velocity);
  const Vec3 axis = vec_cross(a, b);
  // A cross product of full length, 0x40000000, shifts down to 0x40000, which equals the limit. A
  // striker of half the object's radius then gives a rate of 0x20000.
  int32_t rate = fixed_muldiv(static_cast<int32_t>(vec_length(axis.x, axis.y, axis.z) >> 12), other_radius, o->radius);
  if (rate > kSpinLimit) rate = kSpinLimit;
  if (rate < -kSpinLimit) rate = -kSpinLimit;
  o->spin_rate = rate;
  o->spin_axis = unit(axis);
  if ((o->maneuver >= 2 && o->maneuver <= 6) || o->maneuver == 8) o->maneuver = kManeuverFollow;
}

// The one-sided part of a collision, used for what a weapon or a shot strikes. Setting touched
// makes pair_excluded skip the same pair from then on, while it stands.
void object_knock(DynamicObject* o, Projectile* other) {
  o->touched = other;
  o->immunity_ms = kCollidedMs;
  if (o->shield == 0) {
    object_tumble(o, other->radius, vec_sub(o->velocity, other->velocity));
  } else if (o == g_current_craft) {
    play_preloaded_sound(g_sfx_shield_hit, o);
  }
}

void ship_ship_collision(DynamicObject* a, DynamicObject* b) {
  // Both sides are marked, so the sweep passes over this pair when it comes up again with the
  // roles swapped.
  a->touched = b;
  a->immunity_ms = kCollidedMs;
  b->touched = a;
  b->immunity_ms = kCollidedMs;
  // The bounce comes first, so the tumble and the damage below work with the velocities after it.
  bounce(a, b);
  if (a->shield == 0) object_tumble(a, b->radius, vec_sub(a->velocity, b->velocity));
  if (b->shield == 0) object_tumble(b, a->radius, vec_sub(b->velocity, a->velocity));
  object_cloak_disturb(a);
  object_cloak_disturb(b);
  const Vec3 rel = vec_sub(a->velocity, b->velocity);
  const int64_t d = vec_length(rel.x, rel.y, rel.z);
  // Ships bound by ownership, towing or leadership, and wingmen of one leader, bounce without
  // hurting each other.
  if (d != 0 && !related(a, b) && !related(b, a) && !(a->leader && a->leader == b->leader)) {
    // The same speed hurts the smaller ship more: with d = 60000, a radius of 1000 takes 6 points
    // and one of 300 takes 20.
    if (a->radius > 0) object_hit(a, bump_damage(d, a->radius), b, "ship/ship", 1);
    if (b->radius > 0) object_hit(b, bump_damage(d, b->radius), a, "ship/ship", 1);
  }
  if (b == g_current_craft)
    play_sound("CLUNK.WAV", nullptr, b, kVolumeFromDistance);
  else if (a == g_current_craft)
    play_sound("CLUNK.WAV", nullptr, a, kVolumeFromDistance);
  if (FILE* log = gfx_debug_log(0)) {
    const ObjectNameCopy na(a), nb(b);
    const char* where = a->region && a->region->locale_name ? a->region->locale_name : "";
    i_fprintf(log, "%s:%s and %s collided (dmg:%d)\n", where, na.text, nb.text, saturated(d));
  }
}

void weapon_impact(DynamicObject* w, DynamicObject* target) {
  if (g_tracked_object == w) g_tracked_object = nullptr;
  // The fourth column of the placement holds the position as well. Both are set so that whatever
  // follows happens at the point of impact.
  for (int i = 0; i < 3; ++i) w->placement.m[i][3] = (&g_last_hit_point.x)[i];
  // Runs before the weapon is removed, as its damage and owner are read from it. A null target, as
  // when two weapons meet, means that nothing is hit.
  if (target) object_hit(target, w->damage, w->owner, "weapon", 0);
  w->velocity = Vec3{};
  w->speed = 0;
  w->position = g_last_hit_point;
  // A weapon type with a shockwave or fragments is destroyed, so that it can go off; the others
  // just disappear.
  if (blast_shockwave_kind(class_type(w)) != 0 || blast_fragment_factor(class_type(w)) != 0)
    object_destroy(w, nullptr, 1);
  else
    object_vanish(w);
}

void projectile_impact(DynamicObject* a, Projectile* p) {
  p->life_ms = kLifeMark;
  // The shot stays as a mark on the ground and on unshielded hulls. In space a shield has no
  // surface to hold one, so the shot expires.
  if (!object_in_surface_region(p) && object_is_dynamic(a) && a->shield != 0) p->life_ms = kLifeExpired;
  object_hit(a, p->damage, p->owner, "fragment", 0);
  for (int i = 0; i < 3; ++i) p->placement.m[i][3] = (&g_last_hit_point.x)[i];
  p->position = g_last_hit_point;
}

// Flags what can collide, then takes each object A against the dynamic objects and after that
// against the projectiles. A pair of objects comes up twice, once from each side, which the
// obstacle search needs because it looks ahead of A alone.
void collision_sweep(RegionRecord* region, DynamicObject* objects, Projectile* projectiles) {
  if (g_sweep_hook) g_sweep_hook(region, objects, projectiles);
  for (DynamicObject* o = objects; o; o = next_dynamic(o)) {
    // The flags are settled in a pass of their own, because the pair loop reads them for B as well
    // as for A.
    o->object_flags = static_cast<uint8_t>(o->object_flags & ~kObjectCollidable);
    if (may_collide(o)) o->object_flags |= kObjectCollidable;
  }
  const bool ships_collide = g_settings[kSettingShipCollisions] != 0;
  for (DynamicObject* a = objects; a; a = next_dynamic(a)) {
    if (!(a->object_flags & kObjectCollidable)) continue;
    // A pausing or turning walker starts no tests of its own, but others can still run into it as
    // B.
    if (a->action >= kActionWalkPause && a->action <= kActionWalkTurnRight) continue;
    g_best_alignment = g_best_distance = kBestReset;
    g_obstacle = nullptr;
    // An avoidance lasts for one sweep. It is lifted here and set again below if an obstacle is
    // still ahead.
    if (a->maneuver == kManeuverAvoidCollision) a->maneuver = kManeuverFollow;

    for (DynamicObject* b = objects; b; b = next_dynamic(b)) {
      if (b == a || !(b->object_flags & kObjectCollidable)) continue;
      const bool ag = is_guided(a), bg = is_guided(b);
      if (!ships_collide && !ag && !bg) continue;
      if (pair_excluded(a, b)) continue;
      // 0 is two ships, 1 a guided A, 2 a guided B and 3 two weapons. Polygons are tested for two
      // ships only.
      const int kind = (ag ? 1 : 0) + (bg ? 2 : 0);
      if (!swept_sphere_test(a, b, kind == 0)) continue;
      switch (kind) {
        case 0: {
          // Walkers turn back instead of bouncing. One walker in the pair is enough to leave out
          // the bounce and the damage.
          bool walked = false;
          if (is_walking(a)) {
            object_walk_reverse(a);
            walked = true;
          }
          if (is_walking(b)) {
            object_walk_reverse(b);
            walked = true;
          }
          if (!walked) ship_ship_collision(a, b);
          break;
        }
        case 1:
          // The knock must come before the impact: it takes the tumble from the weapon's velocity,
          // which weapon_impact sets to zero.
          object_knock(b, a);
          weapon_impact(a, b);
          break;
        case 2:
          object_knock(a, b);
          weapon_impact(b, a);
          break;
        default:
          // Weapons of one type from the same owner pass through each other, so a salvo does not
          // destroy itself.
          if (a->owner == b->owner && class_type(a) == class_type(b)) break;
          weapon_impact(a, nullptr);
          weapon_impact(b, nullptr);
          break;
      }
    }

    // Waits for the end of the pair loop, when the nearest obstacle is known.
    if (g_obstacle) avoid_obstacle(a, g_obstacle);

    for (Projectile* p = projectiles; p; p = next_projectile(p)) {
      // Shots without damage are passed over, and a shot does not hit the object that fired it.
      if (p->damage == 0 || p->owner == a) continue;
      if (p->class_record && (p->class_record->flags & kClassFlagInert)) continue;
      if (spared_by_blast(a, p)) continue;
      if (!swept_sphere_test(a, p, is_guided(a) ? 0 : 1)) continue;
      if (is_walking(a))
        object_walk_reverse(a);
      else if (is_guided(a))
        weapon_impact(a, nullptr);
      else
        object_knock(a, p);
      // Follows in all three cases, so a walker or a guided weapon takes the shot's damage too.
      projectile_impact(a, p);
    }
  }
}

void cargo_field_spawn() {
  const int cargo = first_cargo_class();
  CraftRecord* craft = g_current_craft;
  if (cargo < 0 || !craft || !craft->region) return;
  for (int i = 0; i < kCargoFieldObjects; ++i) {
    // The position and the point to face are drawn separately, the second from farther out, so the
    // pods are scattered and turned at random.
    const Vec3 at = vec_add(craft->position, random_offset(kCargoNear, kCargoFar, kCargoSteps));
    const Vec3 facing = vec_add(craft->position, random_offset(kCargoFacingNear, kCargoFacingFar, kCargoSteps));
    DynamicObject* pod = spawn_object(craft->region, cargo, at, facing);
    pod->scan_progress = kScanComplete;
    pod->race = 1;
  }
}

void cargo_field_remove() {
  const int cargo = first_cargo_class();
  CraftRecord* craft = g_current_craft;
  if (cargo < 0 || !craft || !craft->region) return;
  // Selects by a range of object types, so other pods of these types in the region go too, whoever
  // placed them.
  for (DynamicObject* o = craft->region->objects; o; o = next_dynamic(o))
    if (o->object_type >= cargo && o->object_type < cargo + kCargoTypes) object_vanish(o);
}

// Finds where to aim so that a shot and a moving target arrive together. The time is the distance
// divided by sqrt(speed^2 - v^2), which is exact when the target crosses the line of fire at a
// right angle. On a 0 result the outputs are left untouched.
int intercept_point(Vec3* point, int32_t* time_ms, const Vec3& target_position, const Vec3& target_velocity,
                    const Vec3& shooter_position, int32_t speed) {
  const double vx = target_velocity.x, vy = target_velocity.y, vz = target_velocity.z;
  const double d = static_cast<double>(speed) * speed - (vx * vx + vy * vy + vz * vz);
  // A target as fast as the shot, or faster, has no solution by this formula.
  if (d <= 0) return 0;
  const int32_t s = saturated(static_cast<int64_t>(std::sqrt(d)));
  if (s <= 0) return 0;
  const Vec3 to_target = vec_sub(target_position, shooter_position);
  // With speed 500, a target at 300 and a distance of 800, s is 400. The lead is 300 * 800 / 400 =
  // 600 units and the time 32000 * 800 / 400 = 64000 ms.
  const int32_t dist = saturated(vec_length(to_target.x, to_target.y, to_target.z));
  *time_ms = saturated(kMsPerVelocityUnit * dist / s);
  *point = vec_add(target_position, Vec3{fixed_muldiv(target_velocity.x, dist, s),
                                         fixed_muldiv(target_velocity.y, dist, s),
                                         fixed_muldiv(target_velocity.z, dist, s)});
  return 1;
}
