// The target search of 200 objects of one region, each once: the proximity list refreshed
// from every other object of the region and its hostiles counted; beside a plain loop over
// the same 200 x 200 squared distances.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "ai/ai.h"
#include "raster/fixmath.h"
#include "reference.h"
#include "world/dynamic.h"
#include "world/objects.h"
#include "world/regions.h"

namespace {

constexpr int kTargetObjects = 200;
// Each object has room for 10 of the 199 others, so a list can never hold the whole region.
constexpr int kListLength = 10;

// The constructor allocates the objects and their lists with new, and nothing here deletes them:
// the vector only borrows the pointers and the destructor leaves the region's contents to
// region_unload.
struct SearchRegion {
  RegionRecord region{};
  ClassRecord fighter{};
  std::vector<DynamicObject*> objects;

  SearchRegion() {
    region_record_clear(&region);
    region.locale_name = "BENCH";
    fighter.type = 22;
    for (int i = 0; i < kTargetObjects; ++i) {
      auto* o = new DynamicObject;
      o->flags = kObjectFlagBase | kObjectFlagDynamic;
      o->state = kObjectAlive;
      o->class_record = o->object_class = &fighter;
      o->region = &region;
      o->race = static_cast<uint8_t>(1 + i % 2);
      // Ten rows of 20, 9000 apart, skewed a little more with each object, on seven heights:
      // object 45 is at 5 * 9000 + 1665 = 46665, 2 * 9000 - 2385 = 15615, 3 * 4000 = 12000.
      o->position = Vec3{(i % 20) * 9000 + i * 37, (i / 20) * 9000 - i * 53, (i % 7) * 4000};
      o->proximity_length = kListLength;
      // The empty parentheses zero the slots, so every list starts with null pointers.
      o->proximity = new DynamicObject*[kListLength]();
      region_add_object(&region, o, nullptr);
      objects.push_back(o);
    }
  }
  ~SearchRegion() { region_unload(&region); }
};

void BM_TargetSearch(benchmark::State& state) {
  SearchRegion bench;
  for (auto _ : state) {
    // Nothing resets the lists between passes, so a later pass starts from what the earlier ones
    // left.
    for (DynamicObject* o : bench.objects) object_search_targets(o);
    benchmark::DoNotOptimize(bench.objects.front()->proximity[0]);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kTargetObjects);
}
BENCHMARK(BM_TargetSearch)->Unit(benchmark::kMicrosecond);
BENCHMARK_BESIDE(BM_TargetSearch, BM_TargetSearchPlainDistances);

// The reference: every object's squared distance to every object, nothing else.
void BM_TargetSearchPlainDistances(benchmark::State& state) {
  SearchRegion bench;
  for (auto _ : state) {
    uint64_t sum = 0;
    for (const DynamicObject* o : bench.objects)
      for (const DynamicObject* x : bench.objects) {
        // Widened before subtracting so the difference cannot overflow; the squares need 64 bits
        // too, as x differs by up to 178363, whose square is about 31.8 billion.
        const uint64_t dx = static_cast<uint64_t>(std::llabs(int64_t{x->position.x} - o->position.x));
        const uint64_t dy = static_cast<uint64_t>(std::llabs(int64_t{x->position.y} - o->position.y));
        const uint64_t dz = static_cast<uint64_t>(std::llabs(int64_t{x->position.z} - o->position.z));
        sum += dx * dx + dy * dy + dz * dz;
      }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kTargetObjects);
}
BENCHMARK(BM_TargetSearchPlainDistances)->Unit(benchmark::kMicrosecond);

}  // namespace
