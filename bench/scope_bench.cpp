// The radar scope and the right display's radar page over a region of 250 ships, half of them
// navigation objects, with one of the ships designated: each beside a memset of the frame.
#include <benchmark/benchmark.h>

#include "cockpit/cockpit.h"
#include "cockpit/layouts.h"
#include "cockpit/scope.h"
#include "gfx/framebuffer.h"
#include "reference.h"
#include "render/clipper.h"
#include "shell/mainloop.h"
#include "world/craft.h"
#include "world/objects.h"
#include "world/regions.h"

namespace {

constexpr int kScopeObjects = 250;

// Fixture that points the radar, class and view globals at its own members while it lives. The
// current craft, class tables and region are addresses inside it, so it must stay where it was
// built until the destructor has put the old pointers back.
struct ScopeRegion {
  RegionRecord region{};
  ClassName names[2] = {};
  ClassRecord classes[2] = {};
  CraftRecord craft;
  Matrix34 view;
  // These initialisers run before the constructor body, so they hold the globals as they were
  // before it overwrites them.
  ClassName* saved_names = g_class_names;
  int saved_count = g_class_record_count;
  CraftRecord* saved_craft = g_current_craft;
  ViewWindow saved_window = g_view_window;

  ScopeRegion() {
    region_record_clear(&region);
    region.locale_name = "BENCH";
    // The two classes differ only in the 0x2 bit; objects alternate between them by i % 2, 125 of
    // each.
    names[0].type_flags = kRadarFilterSpace | kRadarFilterCraft;
    names[1].type_flags = kRadarFilterSpace | kRadarFilterCraft | 0x2;
    g_class_names = names;
    g_class_record_count = 2;
    craft.radar_filter = kRadarFilterTypes | kRadarFilterSpace;
    craft.radar_mode = kRadarModeSpace;
    craft.radar_range = 14;
    craft.drive_engaged = 1;
    craft.nav_display_on = 1;
    craft.region = &region;
    craft.placement.m[0][0] = craft.placement.m[1][1] = craft.placement.m[2][2] = 0x3fffffff;
    g_current_craft = &craft;
    // Looking along +x: view x is world -y, y is z, z is x.
    view.m[0][1] = -0x3fffffff;
    view.m[1][2] = 0x3fffffff;
    view.m[2][0] = 0x3fffffff;
    for (int i = 0; i < kScopeObjects; ++i) {
      auto* o = new DynamicObject;
      o->flags = kObjectFlagBase | kObjectFlagDynamic;
      o->state = kObjectAlive;
      o->class_record = o->object_class = &classes[i % 2];
      o->object_type = static_cast<uint16_t>(i % 2);
      o->region = &region;
      o->radius = 20;
      o->scan_progress = 0x7fffffff;
      // A grid of 25 along x and 10 along y, with z cycling through seven heights. For i = 40: x =
      // 40000 + 15 * 9000 - 100000 = 75000, y = 9000 - 45000 = -36000, z = 5 * 4000 - 12000 =
      // 8000. The view axes turn that into 36000 across, 8000 up and 75000 ahead.
      o->position = Vec3{40000 + (i % 25) * 9000 - 100000, (i / 25) * 9000 - 45000, (i % 7) * 4000 - 12000};
      region_add_object(&region, o, nullptr);
      if (i == 40) craft.hud_target = o;
    }
    radar_contacts_alloc();
    gl_open();
    g_view_window = ViewWindow{150, 320, 320, 150};
    g_view_rect[0] = 0, g_view_rect[1] = 639, g_view_rect[2] = 0, g_view_rect[3] = 300;
  }
  ~ScopeRegion() {
    gl_close();
    radar_contacts_free();
    g_radar_count = -1;
    g_radar_region = nullptr;
    // Dropped before the region is unloaded, so the craft keeps no pointer to one of its ships.
    craft.hud_target = nullptr;
    region_unload(&region);
    g_class_names = saved_names;
    g_class_record_count = saved_count;
    g_current_craft = saved_craft;
    g_view_window = saved_window;
  }
};

void BM_RadarScope250(benchmark::State& state) {
  ScopeRegion bench;
  // Built once outside the timed loop, which leaves this call's cost out of the result.
  radar_build_contacts(&bench.region);
  for (auto _ : state) {
    clip_reset();
    draw_radar_scope(220, 419, 326, 477, bench.view);
    benchmark::ClobberMemory();
  }
  // Read while the fixture lives, since its destructor sets the count to -1.
  state.counters["listed"] = g_radar_count;
}
BENCHMARK(BM_RadarScope250)->Unit(benchmark::kMicrosecond);
BENCHMARK_BESIDE(BM_RadarScope250, BM_MemsetFrame);

void BM_RightRadarPage250(benchmark::State& state) {
  ScopeRegion bench;
  // The fixture has already allocated the contact list that this fills.
  radar_build_contacts(&bench.region);
  for (auto _ : state) {
    clip_reset();
    draw_right_display(2, 197, 326, 477, bench.view);
    benchmark::ClobberMemory();
  }
  state.counters["listed"] = g_radar_count;
}
BENCHMARK(BM_RightRadarPage250)->Unit(benchmark::kMicrosecond);
BENCHMARK_BESIDE(BM_RightRadarPage250, BM_MemsetFrame);

}  // namespace
