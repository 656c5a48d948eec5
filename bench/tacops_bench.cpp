// A frame of the tactical map without the region's objects: the camera, the grid grown out,
// 250 contacts entered into the display list and the 23 waypoint plans of eight waypoints
// each, beside a memset of one frame. The first frames' picture is checked by its hash, so a
// faster map draws the same one.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "ai/ai.h"
#include "cockpit/cockpit.h"
#include "gfx/framebuffer.h"
#include "menus/menus.h"
#include "menus/tacops.h"
#include "reference.h"
#include "scene.h"
#include "render/scene.h"
#include "world/objects.h"
#include "world/regions.h"
#include "world/world.h"

namespace {

constexpr uint32_t kMapFramesHash = 330292377;

void BM_TacopsMapFrame(benchmark::State& state) {
  gl_open();
  std::vector<int32_t> sines(g_sine_table, g_sine_table + kSineTableEntries);
  for (int i = 0; i < kSineTableEntries; ++i) {
    const double v = std::llround(std::sin(i * (M_PI / 2) / 512) * 2147483648.0);
    g_sine_table[i] = v > 2147483647.0 ? 2147483647 : static_cast<int32_t>(v);
  }
  radar_contacts_alloc();
  RegionRecord region{};
  g_view_region = &region;
  std::vector<SpaceObject> objects(kRadarContacts);
  g_radar_count = kRadarContacts;
  for (int i = 0; i < kRadarContacts; ++i) {
    SpaceObject& o = objects[i];
    o.placement.m[0][3] = (i % 25 - 12) * 4000000;
    o.placement.m[1][3] = (i / 25 - 5) * 4000000;
    o.radius = 1000;
    g_radar_contacts[i] = RadarContact{&o, nullptr, static_cast<uint16_t>(40 + i % 50), object_world_position(&o)};
  }
  WaypointPlan* plans = waypoint_plans_get();
  for (int p = 0; p < kWaypointPlans; ++p)
    for (int k = 0; k < kWaypoints; ++k) {
      plans[p].kind[k] = kWaypointPosition;
      plans[p].action[k] = kWaypointTaskProceed;
      plans[p].region[k] = &region;
      plans[p].position[k] = Vec3{(k - 4) * 5000000, (p - 11) * 3000000, 0};
    }
  tacops_reset();
  tacops_full_view();
  g_tacops_scale = 80000000;
  g_tacops_flags = 0x7e;  // designators for the selected and marked only; no objects pass
  g_tacops_elapsed_ms = 1000;  // the grid grown out
  auto frame = [] {
    tacops_build_camera();
    g_tacops_item_count = 0;
    if (g_tacops_flags & kTacopsGrid) tacops_draw_grid();
    tacops_draw_contacts(0);
    if (g_tacops_flags & kTacopsWaypoints) tacops_draw_waypoints();
  };
  gl_clear(0);  // the frames draw over what the buffer holds: an earlier benchmark's picture
  const uint32_t hash = bench_first_frames_hash(frame);
  // Every contact and every waypoint lands on the map.
  if (g_tacops_item_count != kRadarContacts + kWaypointPlans * kWaypoints)
    state.SkipWithError("not every contact and waypoint is on the map");
  else if (bench_frames_match(state, hash, kMapFramesHash))
    for (auto _ : state) {
      frame();
      benchmark::DoNotOptimize(g_frame_buffer);
      benchmark::ClobberMemory();
    }
  state.counters["items"] = g_tacops_item_count;
  waypoint_plans_reset();
  tacops_reset();
  g_view_region = nullptr;
  g_radar_count = -1;
  radar_contacts_free();
  std::copy(sines.begin(), sines.end(), g_sine_table);
}
BENCHMARK(BM_TacopsMapFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK_BESIDE(BM_TacopsMapFrame, BM_MemsetFrame);

}  // namespace
