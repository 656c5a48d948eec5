// The cockpit's per-frame costs: the interceptor's window copy, the frame's pixels under its
// art's windows copied to a surface (beside a memcpy of the frame), a rebuild of the radar
// contact list over a region of 1000 objects, three in four of another domain, and the
// interceptor's forward display with its centre instruments, and a busy interceptor frame:
// its whole cockpit over 250 contacts, a locked target, both displays and a message, then the
// window copy (all beside a memset of the frame).
#include <benchmark/benchmark.h>

#include <vector>

#include "cockpit/cockpit.h"
#include "cockpit/instruments.h"
#include "cockpit/layouts.h"
#include "cockpit_art.h"
#include "gfx/framebuffer.h"
#include "reference.h"
#include "render/bitmap.h"
#include "render/clipper.h"
#include "render/scene.h"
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

void bench_no_sound(const char*, int) {}

// The forward seat of an interceptor in space, climbing 12 degrees with 30 degrees of roll at
// speed, its velocity box shown: the ladder with its rungs and labels, the flight path marker
// and gun sight, the heading and speed tapes, the weapon block, the velocity box, the jump
// dots and the empty comms window, drawn over the last frame.
void BM_InterceptorCentreHud(benchmark::State& state) {
  gl_open();
  gl_clear(0);
  ClassRecord cls{};
  cls.jump_time_ms = 1000;
  CraftRecord craft;
  craft.flags = kObjectFlagBase | kObjectFlagDynamic;
  craft.state = kObjectAlive;
  craft.craft_slot = kInterceptorFirst;
  craft.class_record = craft.object_class = &cls;
  craft.placement = Matrix34{};
  craft.placement.m[0][0] = craft.placement.m[1][1] = craft.placement.m[2][2] = kFixedOne30;
  craft.velocity = Vec3{30000, 2000, 6000};
  craft.hud_style_775 = 3;
  craft.velocity_box = 1;
  craft.pitch_input = 300, craft.roll_input = -200, craft.throttle_input = 600;
  craft.jump_timer = 400;
  craft.view_shorts[0] = -182 * 12;                     // pitch
  craft.view_shorts[2] = 8000;                          // heading
  craft.view_ints[2] = 929887697, craft.view_ints[3] = 536870912;  // roll: cos, sin of 30 degrees
  CraftRecord* const saved_craft = g_current_craft;
  const ViewWindow saved_window = g_view_window;
  g_current_craft = &craft;
  g_view_window = ViewWindow{240, 320, 320, 240};
  g_boresight_y = 240;
  g_view_state = kViewCockpit;
  instruments_reset();
  instruments_set_sound_hook(bench_no_sound);
  const Matrix34 camera{};
  for (auto _ : state) {
    draw_interceptor_cockpit(camera);
    benchmark::DoNotOptimize(g_frame_buffer);
    benchmark::ClobberMemory();
  }
  instruments_set_sound_hook(nullptr);
  instruments_reset();
  g_view_state = 0;
  g_boresight_y = 0;
  g_view_window = saved_window;
  g_current_craft = saved_craft;
  gl_close();
}
BENCHMARK(BM_InterceptorCentreHud)->Unit(benchmark::kMicrosecond);
BENCHMARK_BESIDE(BM_InterceptorCentreHud, BM_MemsetFrame);

void BM_BusyInterceptorFrame(benchmark::State& state) {
  RadarRegion bench;
  gl_open();
  gl_clear(0);
  Bitmap* art = bench_cockpit_art("intfwdn.pcx");
  if (!art) {
    state.SkipWithError("no interceptor art in data/cockpits");
    gl_close();
    return;
  }
  gl_build_see_through_spans(art);
  std::vector<uint8_t> surface(size_t(kScreenWidth) * kScreenHeight);
  CraftRecord& craft = bench.craft;
  craft.flags = kObjectFlagBase | kObjectFlagDynamic;
  craft.state = kObjectAlive;
  craft.craft_slot = kInterceptorFirst;
  craft.kind_interceptor = 1;
  craft.hud_style_775 = 3;
  craft.placement.m[0][0] = craft.placement.m[1][1] = craft.placement.m[2][2] = kFixedOne30;
  craft.drive_engaged = 1;
  craft.armed = 1;
  craft.target_lock = 1;
  craft.hud_target = bench.region.objects;
  craft.small_craft_display = 1;
  craft.radar_display_on = craft.nav_display_on = craft.left_display_on = 1;
  craft.left_page = 1;
  craft.warn_shots = craft.warn_aimed = craft.warn_locks = 1;
  craft.shield = craft.shield_max = 1000;
  craft.armour = craft.armour_max = 500;
  craft.energy_pool = 20000;
  craft.weapon_energy = 15000;
  g_view_state = kViewCockpit;
  instruments_reset();
  instruments_set_sound_hook(bench_no_sound);
  commlink_init();
  commlink_post(0, "INTERCEPTORS, ENGAGE THE RAIDERS BEFORE THEY REACH THE FREIGHTER", nullptr, 1 << 30, 15, 0);
  radar_build_contacts(&bench.region);
  const Matrix34 camera = craft.placement;
  for (auto _ : state) {
    draw_cockpit(&bench.region, camera, 1);
    gl_copy_see_through(surface.data(), kScreenWidth, kScreenWidth, kScreenHeight);
    benchmark::DoNotOptimize(surface.data());
    benchmark::ClobberMemory();
  }
  state.counters["contacts"] = g_radar_count;
  commlink_flush();
  instruments_set_sound_hook(nullptr);
  instruments_reset();
  g_view_state = 0;
  gl_free_see_through_spans();
  bitmap_free(art);
  gl_close();
}
BENCHMARK(BM_BusyInterceptorFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK_BESIDE(BM_BusyInterceptorFrame, BM_MemsetFrame);

}  // namespace
