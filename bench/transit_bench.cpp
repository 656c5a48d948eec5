// The proximity check of the player's craft over a region of 64 jump points, none of them near,
// beside a plain loop that measures the same distances.
#include <benchmark/benchmark.h>

#include <vector>

#include "reference.h"
#include "world/craft.h"
#include "world/objects.h"
#include "world/regions.h"
#include "world/transit.h"

namespace {

constexpr int kItems = 64;

// The region points into items and each item into statics, so both vectors get their full size at
// once and must not grow afterwards.
struct BenchItems {
  RegionRecord region{};
  std::vector<NavItem> items = std::vector<NavItem>(kItems);
  std::vector<SpaceObject> statics = std::vector<SpaceObject>(kItems);

  BenchItems() {
    region_record_clear(&region);
    region.locale_name = "BENCH";
    for (int i = 0; i < kItems; ++i) {
      NavItem& item = items[i];
      item = NavItem{};
      item.type = kNavJumpFirst;
      item.static_object = &statics[i];
      // Items run outwards in a line: item 0 at (1000000, -500000, 0), item 63 at (3331000,
      // -1665500, 63000). The nearest is item 0, about 1118000 from the craft.
      const int32_t far = 1000000 + 37000 * i;
      statics[i].placement.m[0][3] = far;
      statics[i].placement.m[1][3] = -far / 2;
      statics[i].placement.m[2][3] = i * 1000;
    }
    region.nav_count = kItems;
    region.nav_items = items.data();
    CraftRecord* craft = &g_craft[kCraftCapitalShip];
    craft->region = &region;
    craft->position = Vec3{1000, 2000, 3000};
    g_current_craft = craft;
  }
  // The craft is global and outlives this struct, so its pointer to the region is cleared before
  // the region goes. g_current_craft must still be set here, as it is dereferenced first.
  ~BenchItems() {
    g_current_craft->region = nullptr;
    g_current_craft = nullptr;
  }
};

void BM_ProximityUpdate(benchmark::State& state) {
  BenchItems bench;
  for (auto _ : state) {
    // The craft stays where the constructor put it, so each pass measures the same distances.
    transit_proximity_update();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kItems);
}
BENCHMARK(BM_ProximityUpdate);
BENCHMARK_BESIDE(BM_ProximityUpdate, BM_ProximityPlain);

// The reference: the distance from the craft to each item, the nearest kept.
void BM_ProximityPlain(benchmark::State& state) {
  BenchItems bench;
  const Vec3 c = g_current_craft->position;
  for (auto _ : state) {
    // Starts at the largest unsigned value, so the first item's length replaces it.
    uint32_t nearest = ~0u;
    for (const NavItem& item : bench.items) {
      const Vec3 d = vec_sub(c, matrix_column(item.static_object->placement, 3));
      const uint32_t length = vec_length(d.x, d.y, d.z);
      if (length < nearest) nearest = length;
    }
    benchmark::DoNotOptimize(nearest);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kItems);
}
BENCHMARK(BM_ProximityPlain);

}  // namespace
