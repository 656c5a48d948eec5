// One frame of a region of 100 coasting, turning ships on the collision benchmark's grid and
// 400 shots in flight between them, nothing touching: every object's update (motion and turn),
// the shots' moves and life, the collision sweep (most of the time; collision_bench times it
// alone) and the purge, which finds nothing to free. Beside a plain loop that moves the same
// positions by velocity x ms / 32000 and nothing else.
#include <benchmark/benchmark.h>

#include <vector>

#include "busy_region.h"
#include "raster/fixmath.h"
#include "reference.h"
#include "tools/sintab_data.h"
#include "world/dynamic.h"
#include "world/mesh.h"
#include "world/objects.h"
#include "world/regions.h"
#include "world/update.h"

namespace {

constexpr int kObjects = 100;
constexpr int kShots = 400;
constexpr int kFrameMs = 10;
constexpr int32_t kLongLife = 0x7fff0000;  // no shot runs out while the benchmark runs

struct BenchFrame {
  RegionRecord region{};
  ClassRecord turning{};
  ClassRecord shot{};
  Mesh* group = nullptr;

  BenchFrame() {
    sintab_compute(g_sine_table);
    region_record_clear(&region);
    region.locale_name = "BENCH";
    group = mesh_new();
    region.group = group;
    turning.turn_step[2] = 100;
    for (int i = 0; i < kObjects; ++i) {
      auto* o = new DynamicObject;
      o->flags = kObjectFlagBase | kObjectFlagDynamic;
      o->state = kObjectAlive;
      o->class_record = o->object_class = &turning;
      o->radius = kBusyShipRadius;
      matrix_identity(&o->placement);
      o->position = o->frame_start_position = o->previous_position = busy_ship_point(i);
      o->velocity = Vec3{32000 + i, -16000, 100 * i};
      region_add_object(&region, o, nullptr);
    }
    for (int i = 0; i < kShots; ++i) {
      auto* p = new Projectile;
      p->flags = kObjectFlagBase | kObjectFlagProjectile;
      p->state = kObjectAlive;
      p->class_record = &shot;
      p->radius = kBusyShotRadius;
      p->life_ms = kLongLife;
      p->position = p->frame_start_position = p->previous_position = busy_shot_point(i);
      p->velocity = Vec3{2400000, i * 1000, -i * 500};
      region_add_projectile(&region, p);
    }
  }
  ~BenchFrame() {
    g_active_regions = nullptr;
    region_unload(&region);
    mesh_free(group);
  }
};

void BM_RegionFrame(benchmark::State& state) {
  BenchFrame bench;
  g_active_regions = &bench.region;
  for (auto _ : state) {
    region_update_objects(kFrameMs, &bench.region);
    benchmark::DoNotOptimize(bench.region.projectiles->position);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * (kObjects + kShots));
}
BENCHMARK(BM_RegionFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK_BESIDE(BM_RegionFrame, BM_RegionFramePlainMoves);

// The reference: the same positions moved, no rules, no rotation, no purge.
void BM_RegionFramePlainMoves(benchmark::State& state) {
  BenchFrame bench;
  auto move = [](Projectile* p) {
    p->position.x = wrap_add32(p->position.x, static_cast<int32_t>(int64_t{p->velocity.x} * kFrameMs / 32000));
    p->position.y = wrap_add32(p->position.y, static_cast<int32_t>(int64_t{p->velocity.y} * kFrameMs / 32000));
    p->position.z = wrap_add32(p->position.z, static_cast<int32_t>(int64_t{p->velocity.z} * kFrameMs / 32000));
  };
  for (auto _ : state) {
    for (RenderItem* i = bench.region.projectiles; i; i = i->next) move(static_cast<Projectile*>(i));
    for (RenderItem* i = bench.region.objects; i; i = i->next) move(static_cast<Projectile*>(i));
    benchmark::DoNotOptimize(bench.region.projectiles->position);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * (kObjects + kShots));
}
BENCHMARK(BM_RegionFramePlainMoves)->Unit(benchmark::kMicrosecond);

}  // namespace
