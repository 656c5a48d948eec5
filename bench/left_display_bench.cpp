// The left display's target page on the bridge's lower right screen: the live picture of a
// scanned target of 512 faces (a shaded sphere of 16 rings) with its name and readouts, beside
// a memset of the frame.
#include <benchmark/benchmark.h>

#include "cockpit/cockpit.h"
#include "cockpit/left_display.h"
#include "gfx/framebuffer.h"
#include "reference.h"
#include "render/clipper.h"
#include "shell/mainloop.h"
#include "tools/models_data.h"
#include "world/craft.h"
#include "world/groups.h"
#include "world/objects.h"
#include "world/regions.h"
#include "world/update.h"

namespace {

constexpr int kTargetRings = 16;  // 2 x 16 cap triangles and 14 x 32 quads: 512 faces

struct TargetScene {
  RegionRecord region{};
  ClassName names[1] = {};
  ClassRecord classes[1] = {};
  CraftRecord craft;
  DynamicObject target;
  MeshPtr model;
  ClassName* saved_names = g_class_names;
  int saved_count = g_class_record_count;
  CraftRecord* saved_craft = g_current_craft;

  TargetScene() {
    region_record_clear(&region);
    region.locale_name = "BENCH";
    g_class_names = names;
    g_class_record_count = 1;
    ModelSpec spec;
    spec.name = "TARGET";
    spec.shape = ModelShape::kSphere;
    spec.sides = kTargetRings;
    spec.size[0] = spec.size[1] = spec.size[2] = 400;
    spec.colour = 40;
    spec.shaded = true;
    spec.distance_limit = 0x1FFFFFFF;
    model.reset(model_build(spec));
    craft.flags = target.flags = kObjectFlagBase | kObjectFlagDynamic;
    craft.state = target.state = kObjectAlive;
    craft.region = target.region = &region;
    craft.craft_slot = kCraftCapitalShip;
    craft.kind_capital_ship = 1;
    craft.class_record = craft.object_class = target.class_record = target.object_class = &classes[0];
    craft.placement.m[0][0] = craft.placement.m[1][1] = craft.placement.m[2][2] = kFixedOne30;
    target.placement = craft.placement;
    target.position = Vec3{0, 60000, 0};
    target.placement.m[1][3] = target.position.y;
    target.model = model.get();
    target.radius = 800;  // the eye stands one radius before the centre: outside the hull
    target.scan_progress = kScanComplete;
    craft.hud_target = &target;
    g_current_craft = &craft;
    g_view_state = kViewBridge;
    g_player_missile = nullptr;
    gl_open();
  }
  ~TargetScene() {
    gl_close();
    craft.hud_target = nullptr;
    g_current_craft = saved_craft;
    g_class_names = saved_names;
    g_class_record_count = saved_count;
    g_view_state = 0;
  }
};

void BM_LeftTargetPage(benchmark::State& state) {
  TargetScene scene;
  // Whatever the shade tables make of the faces here, they change the cleared page.
  constexpr int kBackground = 37;
  gl_clear(kBackground);
  left_mfd_target_page(444, 635, 328, 475, 0);
  int drawn = 0;
  for (int y = 328; y <= 475; ++y)
    for (int x = 444; x <= 635; ++x) drawn += g_screen_rows[y][x] != kBackground;
  state.counters["pixels"] = drawn;
  if (drawn < 5000) {
    state.SkipWithError("the target's picture is not drawn");
    return;
  }
  for (auto _ : state) {
    left_mfd_target_page(444, 635, 328, 475, 0);
    benchmark::DoNotOptimize(g_frame_buffer);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_LeftTargetPage)->Unit(benchmark::kMicrosecond);
BENCHMARK_BESIDE(BM_LeftTargetPage, BM_MemsetFrame);

}  // namespace
