// Spawning: single objects and wings at random places, the random directions and offsets that
// place them, and the standing orders a new object takes from its caste.
#include "world/spawn.h"

#include <strings.h>

#include <algorithm>
#include <memory>
#include <cstring>

#include "ai/ai.h"
#include "host/crt.h"
#include "shell/out_of_memory.h"
#include "world/alliance.h"
#include "world/dynamic.h"
#include "world/objects.h"
#include "world/orders.h"
#include "world/regions.h"
#include "world/world.h"

// Fills a table of random directions and a range of random classes at start-up, then makes objects
// and wings from them. iam_init must run before random_direction, random_offset or
// random_craft_class give useful results. spawn_group builds on spawn_object: it makes the leader
// first, gives it a target or its caste's orders, then places each further craft from the leader's
// placement and copies race, caste and cloak from it. Every draw comes from crt_rand, so the
// number and order of draws decide all later results.
Vec3 g_random_directions[kRandomDirections];
int g_random_class_first = 0;
int g_random_class_last = 0;

namespace {

constexpr int16_t kRandomClassType = 22;
constexpr const char* kRandomClassModel = "ZODIAC.3DC";
constexpr const char* kNeverRandomModel = "ICBODY.3DC";
constexpr int kRandomClassLevelMax = 11;
constexpr int32_t kThinkLeaderMs = 1000;
constexpr int32_t kThinkPerPlaceMs = 1000;
constexpr int32_t kSweepTimerMs = 7500;
constexpr int kSweepForCargo = 4;
constexpr int16_t kCloakClassFirst = 23;
constexpr int16_t kCloakClassLast = 24;
constexpr int kCloakAggressionAbove = 3;
constexpr int8_t kCloakLevelFull = 127;
constexpr int32_t kNearItemFrom = 10, kNearItemTo = 50, kNearItemSteps = 100;

// rand() with the sign of a second draw: + when it is odd.
int32_t signed_draw() {
  const int32_t magnitude = crt_rand();
  return crt_rand() & 1 ? magnitude : -magnitude;
}

// Index 0 is skipped because 0 stands for no class. The first match is kept for the start of the
// range, while the end is overwritten by each later match, so the last one wins. The ICBODY
// comparison ignores case; the ZODIAC one does not.
void find_random_classes() {
  g_random_class_first = 0;
  g_random_class_last = 0;
  if (!g_class_names || !g_class_records) return;
  for (int i = 1; i < g_class_record_count; ++i) {
    const char* model = g_class_names[i].model_file;
    if (!model || strcasecmp(model, kNeverRandomModel) == 0) continue;
    if (g_class_records[i].type == kRandomClassType && g_random_class_first == 0) g_random_class_first = i;
    if (std::strcmp(model, kRandomClassModel) == 0) g_random_class_last = i;
  }
}

int32_t class_launch_speed(const DynamicObject* o) { return o->object_class ? o->object_class->launch_speed : 0; }

}  // namespace

// A triple with a zero component is drawn again whole, which also keeps a zero vector away from
// vec_normalize. The class tables must be loaded by now, otherwise the range stays 0 and
// random_craft_class returns 0.
void iam_init() {
  for (Vec3& d : g_random_directions) {
    Vec3 v;
    do {
      v.x = signed_draw();
      v.y = signed_draw();
      v.z = signed_draw();
    } while (v.x == 0 || v.y == 0 || v.z == 0);
    d = vec_normalize(v);
  }
  find_random_classes();
}

Vec3 random_direction() { return g_random_directions[crt_rand() & (kRandomDirections - 1)]; }

Vec3 random_offset(int32_t start, int32_t end, int steps) {
  steps = std::max(steps, 1);
  // The subtraction is done in 64 bits so that distant limits cannot overflow. The division
  // truncates: 1000 to 5000 in 100 steps gives a step of 40 and a longest length of 1000 + 99 x 40
  // = 4960.
  const int32_t step = static_cast<int32_t>((int64_t{end} - start) / steps);
  const int32_t k = crt_rand() % steps;
  return vec_scale_fixed(random_direction(), wrap_add32(start, wrap_mul32(step, k)));
}

Vec3 random_point_near_location(RegionRecord* region) {
  if (!region || region->nav_count <= 0 || !region->nav_items) return Vec3{};
  const NavItem& item = region->nav_items[crt_rand() % region->nav_count];
  // An item whose object is not loaded stands at its own position, with no distance around it.
  const SpaceObject* at = item.static_object;
  const int32_t r = at ? at->radius : 0;
  const Vec3 base = at ? at->position : item.position;
  return vec_add(base, random_offset(wrap_mul32(r, kNearItemFrom), wrap_mul32(r, kNearItemTo), kNearItemSteps));
}

int random_craft_class(int level) {
  // Drawn before the range is checked, so a call uses up one random number even when it returns 0.
  const int32_t r = crt_rand();
  level = std::clamp(level, 0, kRandomClassLevelMax);
  const int first = g_random_class_first, last = g_random_class_last;
  if (first <= 0 || last < first) return 0;
  // The widest level would reach one class below the range: the draw stays within it.
  const int range = last + 1 - first;
  // With classes 10 to 33 the range is 24: level 0 gives 24 / 12 + 1 = 3 and draws from 31 to 33,
  // level 6 gives 5 and draws from 29 to 33, and level 11 gives 25, cut to 24, the whole range.
  const int n = std::min(range / (12 - level) + 1, range);
  return last - r % n;
}

DynamicObject* spawn_object(RegionRecord* region, int object_type, const Vec3& position, const Vec3& facing_point) {
  // Held until it is in the region's list: a class the world refuses ends the program from
  // inside the initialiser, and a hooked exit must not leave the object behind.
  std::unique_ptr<DynamicObject> held(new (std::nothrow) DynamicObject);
  if (!held) out_of_memory("iam", __LINE__);
  dynamic_init(held.get(), region, object_type, nullptr);
  DynamicObject* o = held.release();
  region_add_object(region, o, kRegionHead);
  o->speed = class_launch_speed(o);
  object_order_hold(o);
  object_place_facing(o, position, facing_point);
  return o;
}

void object_spawn_cloak(DynamicObject* o) {
  const int type = object_class_type(o);
  if (type < kCloakClassFirst || type > kCloakClassLast) return;
  // The caste must already be set, which is why spawn_group calls this after filling in the
  // leader. The chance is then one in five for caste 0 and one in three for the others.
  if (caste_default_aggression(o->caste) <= kCloakAggressionAbove) return;
  const int32_t odds = o->caste == 0 ? 5 : 3;
  if (crt_rand() % odds != 0) return;
  o->cloak_flags |= kCloakDevice | kCloakOn;
  o->cloak_level = kCloakLevelFull;
}

void object_order_patrol(DynamicObject* o, int destination) {
  // A negative destination keeps the route destination the object already has; the caste orders
  // pass -1 for this.
  if (destination >= 0) o->route_destination = static_cast<int16_t>(destination);
  o->order = kOrderPatrol;
}

void object_order_sweep(DynamicObject* o, int destination, int16_t parameter) {
  o->patrol_timer = kSweepTimerMs;
  o->goal = nullptr;
  if (destination >= 0) o->route_destination = static_cast<int16_t>(destination);
  o->order_param = parameter;
  o->order = kOrderSweep;
}

// The result tells spawn_group whether a member now follows orders of its own.
int object_caste_orders(DynamicObject* o) {
  switch (o->caste) {
    case 1:
      if (crt_rand() & 1)
        object_flee(o, kOrderLeave);
      else
        object_leave_region(o);
      return 1;
    case 2: object_leave_region(o); return 1;
    case 3:
    case 9:
    case 12:
    case 17: object_return_to_base(o); return 1;
    case 11: object_tow_disabled_to_base(o); return 1;
    case 13:
    case 15: object_order_sweep(o, -1, kSweepForCargo); return 1;
    case 16:
    case 18: object_order_patrol(o, -1); return 1;
    default: return 0;
  }
}

DynamicObject* spawn_group(RegionRecord* region, int race, int caste, int count, const Vec3& position,
                           const Vec3& facing_point, int object_type, SpaceObject* target, DynamicObject* owner,
                           int escort, int cloak) {
  if (count <= 0) return nullptr;
  // A target that is not a dynamic object counts as none, so the leader then takes the branch
  // without a target.
  if (target && !object_is_dynamic(target)) target = nullptr;

  DynamicObject* leader = spawn_object(region, object_type, position, facing_point);
  if (owner) leader->owner = owner;
  leader->race = static_cast<uint8_t>(race);
  leader->caste = static_cast<uint8_t>(caste);
  if (target) {
    leader->goal = target;
    object_set_target(leader, target);
    leader->order = kOrderStrike;
    object_mark_hostile(leader, target);
  } else {
    // This order remains when the group has an owner or the caste has no standing order.
    leader->order = kOrderSad;
    if (!owner) object_caste_orders(leader);
  }
  leader->leader = nullptr;
  // Written after the orders, so the leader starts at launch speed whatever the order calls did to
  // it.
  leader->speed = class_launch_speed(leader);
  leader->think_ms = kThinkLeaderMs;
  leader->maneuver = kManeuverFollow;
  if (cloak) object_spawn_cloak(leader);

  // Behind the leader, alternately on either side and a little below, each pair further out.
  for (int m = count - 1; m >= 1; --m) {
    // For a count of 4 and a radius of 100, m runs 3, 2, 1 with d = 600, 600, 300. The sideways
    // offsets are +600, -600, +300 and the drops 300, 300, 150.
    const int32_t d = fixed_muldiv(leader->radius, 3 * (m / 2 + 1), 1);
    const Vec3 local{-d, m % 2 ? d : -d, -(d >> 1)};
    const Vec3 at = vec_add(leader->position, vec_rotate(local, leader->placement));
    DynamicObject* member =
        spawn_object(region, object_type, at, vec_add(at, matrix_column(leader->placement, 0)));
    member->cloak_flags = leader->cloak_flags;
    member->cloak_level = leader->cloak_level;
    if (owner) member->owner = owner;
    member->race = leader->race;
    member->caste = leader->caste;
    const int place = count - m;
    // Think times are staggered by place: the leader has 1000 ms, the first member made 2000, the
    // next 3000.
    member->think_ms = fixed_muldiv(kThinkPerPlaceMs, place + 1, 1);
    member->speed = class_launch_speed(member);
    member->maneuver = kManeuverFollow;
    // A member that got a standing order skips the escort, goal and target below. The others keep
    // the hold order from spawn_object unless escort is set.
    if (!owner && object_caste_orders(member)) continue;
    if (escort) object_order_escort(member, leader);
    member->goal = leader->goal;
    object_set_target(member, leader->target);
  }
  return leader;
}
