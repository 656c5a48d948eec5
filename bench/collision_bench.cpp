// One collision sweep of a busy region: 100 ships on a grid and 300 shots in flight between
// them, nothing touching (the common frame), beside a plain loop that only compares the same
// pairs' end positions at twice their radii.
#include <benchmark/benchmark.h>

#include "busy_region.h"
#include "raster/fixmath.h"
#include "reference.h"
#include "ship/setupcfg.h"
#include "tools/sintab_data.h"
#include "world/collision.h"
#include "world/dynamic.h"
#include "world/mesh.h"
#include "world/objects.h"
#include "world/regions.h"

namespace {

constexpr int kObjects = 100;
constexpr int kShots = 300;
// An index into g_settings, not a number of collisions.
constexpr int kShipCollisions = 32;

// Each benchmark builds its own region, outside the timed loop. The constructor also writes shared
// state, the sine table and one setting.
struct BenchRegion {
  RegionRecord region{};
  ClassRecord ship{};
  ClassRecord shot{};
  Mesh* group = nullptr;

  BenchRegion() {
    sintab_compute(g_sine_table);
    g_settings[kShipCollisions] = 1;
    region_record_clear(&region);
    region.locale_name = "BENCH";
    group = mesh_new();
    region.group = group;
    ship.type = 22;
    shot.damage = 40;
    for (int i = 0; i < kObjects; ++i) {
      auto* o = new DynamicObject;
      o->flags = kObjectFlagBase | kObjectFlagDynamic;
      o->state = kObjectAlive;
      o->radius = kBusyShipRadius;
      o->class_record = o->object_class = &ship;
      matrix_identity(&o->placement);
      const Vec3 at = busy_ship_point(i);
      // All three positions are equal, so a ship covers no distance in the frame although its
      // velocity is not zero.
      o->position = o->frame_start_position = o->previous_position = at;
      o->velocity = Vec3{32000, 0, 0};
      region_add_object(&region, o, nullptr);
    }
    for (int i = 0; i < kShots; ++i) {
      auto* p = new Projectile;
      p->flags = kObjectFlagBase | kObjectFlagProjectile;
      p->state = kObjectAlive;
      p->radius = kBusyShotRadius;
      p->damage = 40;
      p->class_record = &shot;
      p->life_ms = 5000;
      // Moving 2500 along x.
      const Vec3 at = busy_shot_point(i);
      p->frame_start_position = at;
      // Shot 0 goes from (10000, 10000, 0) to (12500, 10000, 0). Its closest ship centres, at x
      // 20000 and y 0 or 20000, are then 12,500 away, against radii that add up to 520. With 300
      // shots only the layers at z 0, 3000 and 6000 are filled.
      p->position = p->previous_position = vec_add(at, Vec3{2500, 0, 0});
      region_add_projectile(&region, p);
    }
  }
  // The mesh goes last because the region still points to it while it is unloaded.
  ~BenchRegion() {
    g_active_regions = nullptr;
    region_unload(&region);
    mesh_free(group);
  }
};

void BM_CollisionSweep(benchmark::State& state) {
  BenchRegion bench;
  for (auto _ : state) {
    // The loop moves nothing itself between passes, so the work does not depend on the number of
    // iterations.
    collision_sweep(&bench.region, bench.region.objects, bench.region.projectiles);
    benchmark::DoNotOptimize(g_last_hit_point);
  }
  // Each ship is paired with the 99 others and 300 shots, which gives 39,900 pairs a pass. A pair
  // of ships counts twice, once from either side, as in the plain loop.
  state.SetItemsProcessed(int64_t(state.iterations()) * kObjects * (kObjects - 1 + kShots));
}
BENCHMARK(BM_CollisionSweep)->Unit(benchmark::kMicrosecond);
BENCHMARK_BESIDE(BM_CollisionSweep, BM_CollisionPlainPairs);

// The reference: every pair's end positions compared once, no rules.
void BM_CollisionPlainPairs(benchmark::State& state) {
  BenchRegion bench;
  for (auto _ : state) {
    // The limits below are twice the summed radii: 2 * (500 + 500) = 2000 for two ships and 2 *
    // (500 + 20) = 1040 for a ship and a shot. Change them together with the radii in
    // busy_region.h.
    int near = 0;
    for (RenderItem* a = bench.region.objects; a; a = a->next) {
      const auto* pa = static_cast<Projectile*>(a);
      for (RenderItem* b = bench.region.objects; b; b = b->next)
        if (a != b) near += vec_within(pa->previous_position, static_cast<Projectile*>(b)->previous_position, 2000);
      for (RenderItem* p = bench.region.projectiles; p; p = p->next)
        near += vec_within(pa->previous_position, static_cast<Projectile*>(p)->previous_position, 1040);
    }
    benchmark::DoNotOptimize(near);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kObjects * (kObjects - 1 + kShots));
}
BENCHMARK(BM_CollisionPlainPairs)->Unit(benchmark::kMicrosecond);

}  // namespace
