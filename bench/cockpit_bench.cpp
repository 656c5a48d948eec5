// The cockpit's per-frame costs: the interceptor's window copy, the frame's pixels under its
// art's windows copied to a surface (beside a memcpy of the frame), and a rebuild of the radar
// contact list over a region of 1000 objects, three in four of another domain (beside a
// memset of the frame).
#include <benchmark/benchmark.h>

#include <vector>

#include "cockpit/cockpit.h"
#include "cockpit_art.h"
#include "gfx/framebuffer.h"
#include "reference.h"
#include "render/bitmap.h"
#include "world/craft.h"
#include "world/objects.h"
#include "world/regions.h"

namespace {

void BM_InterceptorWindowCopy(benchmark::State& state) {
  gl_open();
  Bitmap* art = bench_cockpit_art("intfwdn.pcx");
  if (!art) {
    state.SkipWithError("no interceptor art in data/cockpits");
    gl_close();
    return;
  }
  gl_build_see_through_spans(art);
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x) g_screen_rows[y][x] = uint8_t(x + 3 * y);
  std::vector<uint8_t> surface(size_t(kScreenWidth) * kScreenHeight);
  for (auto _ : state) {
    gl_copy_see_through(surface.data(), kScreenWidth, kScreenWidth, kScreenHeight);
    benchmark::DoNotOptimize(surface.data());
    benchmark::ClobberMemory();
  }
  state.counters["runs"] = g_see_through_count;
  gl_free_see_through_spans();
  bitmap_free(art);
  gl_close();
}
BENCHMARK(BM_InterceptorWindowCopy);
BENCHMARK_BESIDE(BM_InterceptorWindowCopy, BM_MemcpyFrame);

constexpr int kRadarObjects = 1000;

struct RadarRegion {
  RegionRecord region{};
  ClassName names[2] = {};
  ClassRecord classes[2] = {};
  CraftRecord craft;
  ClassName* saved_names = g_class_names;
  int saved_count = g_class_record_count;
  CraftRecord* saved_craft = g_current_craft;

  RadarRegion() {
    region_record_clear(&region);
    region.locale_name = "BENCH";
    names[0].type_flags = kRadarFilterSpace | kRadarFilterCraft;
    names[1].type_flags = kRadarFilterGround | kRadarFilterCraft;
    classes[1].type = 1;
    g_class_names = names;
    g_class_record_count = 2;
    craft.radar_filter = kRadarFilterTypes | kRadarFilterSpace;
    craft.radar_mode = kRadarModeSpace;
    craft.region = &region;
    g_current_craft = &craft;
    for (int i = 0; i < kRadarObjects; ++i) {
      auto* o = new DynamicObject;
      o->flags = kObjectFlagBase | kObjectFlagDynamic;
      o->state = kObjectAlive;
      o->class_record = o->object_class = &classes[i % 4 == 0 ? 0 : 1];
      o->object_type = i % 4 == 0 ? 0 : 1;
      o->region = &region;
      o->position = Vec3{(i % 20) * 9000, (i / 20) * 9000, (i % 7) * 4000};
      region_add_object(&region, o, nullptr);
    }
    radar_contacts_alloc();
  }
  ~RadarRegion() {
    radar_contacts_free();
    g_radar_count = -1;
    g_radar_region = nullptr;
    region_unload(&region);
    g_class_names = saved_names;
    g_class_record_count = saved_count;
    g_current_craft = saved_craft;
  }
};

void BM_RadarRebuild1000(benchmark::State& state) {
  RadarRegion bench;
  for (auto _ : state) {
    g_radar_count = -1;
    radar_build_contacts(&bench.region);
    benchmark::DoNotOptimize(g_radar_contacts[0].object);
  }
  state.counters["listed"] = g_radar_count;
}
BENCHMARK(BM_RadarRebuild1000)->Unit(benchmark::kMicrosecond);
BENCHMARK_BESIDE(BM_RadarRebuild1000, BM_MemsetFrame);

}  // namespace
