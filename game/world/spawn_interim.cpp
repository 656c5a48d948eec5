// Interim spawning until it is in: the start-up tables hold the random directions (the craft
// classes that random wings draw from are not looked up), a random offset is a table
// direction at a random length, and a single spawn is an initialised object holding still,
// linked at the head of the region's list at the given place and facing. A random point is a
// navigation item's position; a group is not spawned but shown to a hook, which may make it.
#include "ai/ai.h"
#include "host/crt.h"
#include "world/dynamic.h"
#include "world/objects.h"
#include "world/regions.h"
#include "world/spawn.h"
#include "world/world.h"

Vec3 g_random_directions[kRandomDirections];

namespace {
// rand() with the sign of a second draw: + when it is odd.
int32_t signed_draw() {
  const int32_t magnitude = crt_rand();
  return crt_rand() & 1 ? magnitude : -magnitude;
}
}  // namespace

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
}

Vec3 random_direction() { return g_random_directions[crt_rand() & (kRandomDirections - 1)]; }

Vec3 random_offset(int32_t start, int32_t end, int steps) {
  const int32_t step = static_cast<int32_t>((int64_t{end} - start) / steps);
  const int32_t k = crt_rand() % steps;
  return vec_scale_fixed(random_direction(), wrap_add32(start, wrap_mul32(step, k)));
}

DynamicObject* spawn_object(RegionRecord* region, int object_type, const Vec3& position, const Vec3& facing_point) {
  DynamicObject* o = dynamic_init(new DynamicObject, region, object_type, nullptr);
  region_add_object(region, o, nullptr);
  o->speed = o->class_record ? o->class_record->launch_speed : 0;
  object_order_hold(o);
  object_place_facing(o, position, facing_point);
  return o;
}

Vec3 random_point_near_location(RegionRecord* region) {
  if (!region || region->nav_count <= 0) return Vec3{};
  return region->nav_items[crt_rand() % region->nav_count].position;
}

namespace {
SpawnGroupHook g_spawn_group_hook = nullptr;
}  // namespace

void spawn_group_set_hook(SpawnGroupHook hook) { g_spawn_group_hook = hook; }

DynamicObject* spawn_group(RegionRecord* region, int race, int caste, int count, const Vec3& position,
                           const Vec3& facing_point, int object_type, SpaceObject* target, DynamicObject* owner,
                           int escort, int cloak) {
  if (!g_spawn_group_hook) return nullptr;
  return g_spawn_group_hook(SpawnGroupCall{region, race, caste, count, position, facing_point, object_type, target,
                                           owner, escort, cloak});
}
