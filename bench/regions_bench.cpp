// The purge of 100 spent projectiles from a region of 200 armed objects, beside a plain loop
// that unlinks and frees the same projectiles without asking anyone. The purge detaches them
// in one walk of the objects' holders that can name a projectile (targets, goals, turrets,
// tubes...; a proximity list, attacker list or fighter entry holds ships only), every holder
// set so that no search ends early.
#include <benchmark/benchmark.h>

#include <vector>

#include "reference.h"
#include "world/dynamic.h"
#include "world/mesh.h"
#include "world/objects.h"
#include "world/regions.h"

namespace {

constexpr int kArmed = 200;
constexpr int kShots = 100;
constexpr int kTurrets = 4;
constexpr int kTubes = 2;
constexpr int kFighters = 4;

struct BenchRegion {
  RegionRecord region{};
  ClassRecord armed{};
  Mesh* group = nullptr;

  BenchRegion() {
    region_record_clear(&region);
    region.locale_name = "BENCH";
    group = mesh_new();
    region.group = group;
    armed.turret_count = kTurrets;
    armed.tube_count = kTubes;
    std::vector<DynamicObject*> all;
    for (int i = 0; i < kArmed; ++i) {
      auto* o = new DynamicObject;
      o->flags = kObjectFlagBase | kObjectFlagDynamic;
      o->state = kObjectAlive;
      o->object_class = &armed;
      o->proximity_length = kProximityMax;
      o->proximity = new DynamicObject*[kProximityMax]();
      o->turrets = new TurretEntry[kTurrets]();
      o->tubes = new TubeEntry[kTubes]();
      o->fighter_total = kFighters;
      o->fighters = new FighterEntry[kFighters]();
      region_add_object(&region, o, nullptr);
      all.push_back(o);
    }
    // Everyone watches, aims at and remembers someone else, so no search ends early.
    for (int i = 0; i < kArmed; ++i) {
      DynamicObject* o = all[i];
      for (int k = 0; k < kProximityMax; ++k) o->proximity[k] = all[(i + k + 1) % kArmed];
      o->target = all[(i + 7) % kArmed];
      for (int k = 0; k < kTurrets; ++k) o->turrets[k].target = all[(i + k + 3) % kArmed];
      for (int k = 0; k < kTubes; ++k) o->tubes[k].locked_target = all[(i + k + 5) % kArmed];
      o->attackers = new AttackerNode{nullptr, all[(i + 11) % kArmed]};
    }
  }
  ~BenchRegion() {
    g_active_regions = nullptr;
    region_unload(&region);
    mesh_free(group);
  }

  void add_spent_shots() {
    for (int i = 0; i < kShots; ++i) {
      auto* p = new Projectile;
      p->flags = kObjectFlagBase | kObjectFlagProjectile;
      p->state = kObjectAlive;
      p->life_ms = -1;
      p->owner = region.objects;
      region_add_projectile(&region, p);
    }
  }
};

void BM_PurgeProjectiles(benchmark::State& state) {
  BenchRegion bench;
  g_active_regions = &bench.region;
  for (auto _ : state) {
    state.PauseTiming();
    bench.add_spent_shots();
    state.ResumeTiming();
    region_purge(&bench.region, 1);
    benchmark::DoNotOptimize(bench.region.projectiles);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kShots);
}
BENCHMARK(BM_PurgeProjectiles)->Unit(benchmark::kMicrosecond);
BENCHMARK_BESIDE(BM_PurgeProjectiles, BM_FreeProjectilesPlain);

// The reference: the same projectiles unlinked and freed, nobody told.
void BM_FreeProjectilesPlain(benchmark::State& state) {
  BenchRegion bench;
  for (auto _ : state) {
    state.PauseTiming();
    bench.add_spent_shots();
    state.ResumeTiming();
    while (Projectile* p = bench.region.projectiles) {
      bench.region.projectiles = static_cast<Projectile*>(p->next);
      delete p;
    }
    benchmark::DoNotOptimize(bench.region.projectiles);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kShots);
}
BENCHMARK(BM_FreeProjectilesPlain)->Unit(benchmark::kMicrosecond);

}  // namespace
