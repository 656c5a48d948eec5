// One whole flight frame of the benchmark scene: its 200 objects as a region of space seen
// through the scene frame's camera (draw_all: camera, stars and sky, region renderer,
// cockpit), presenting switched off. Its reference is BM_MemsetFrame, a memset of one frame.
#include <benchmark/benchmark.h>

#include "gfx/framebuffer.h"
#include "gfx/palette.h"
#include "host/crt.h"
#include "reference.h"
#include "render/region_draw.h"
#include "render/renderer.h"
#include "render/renderstate.h"
#include "render/scene.h"
#include "shell/mainloop.h"
#include "scene.h"
#include "ship/setupcfg.h"
#include "world/mesh.h"
#include "world/objects.h"
#include "world/world.h"

namespace {

// The hash of the first three frames' pictures.
constexpr uint32_t kFramesHash = 3512927741;

int no_present(const uint8_t*, int, int) { return 1; }
void no_dacs(int, int, const uint8_t*) {}

struct SceneRegion {
  RegionRecord region{};
  Mesh* group = nullptr;
  SpaceObject eye;  // the camera's object: at the origin, its nose along the scene's depth
};

SceneRegion& scene_region() {
  static SceneRegion* r = [] {
    BenchScene& s = bench_scene();
    auto* sr = new SceneRegion;
    sr->group = mesh_new();
    sr->group->distance_limit = 0x1FFFFFFF;
    sr->group->elements = &s.objects.front();
    sr->region.group = sr->group;
    sr->region.locale_name = "BENCHSPACE";
    // The scene's camera space is the world's: the nose (column 0) along z, the lateral axis
    // along x and the up axis along y, so that draw_all's view transform is the identity.
    Matrix34& m = sr->eye.placement;
    m = Matrix34{};
    m.m[2][0] = m.m[0][1] = m.m[1][2] = kFixedOne30;
    sr->eye.flags = kObjectFlagBase;
    sr->eye.state = kObjectAlive;
    sr->eye.region = &sr->region;
    return sr;
  }();
  return *r;
}

void BM_SceneFrame(benchmark::State& state) {
  SceneRegion& r = scene_region();
  gl_open();
  gl_set_present_hook(no_present);
  palette_set_dacs_hook(no_dacs);
  bench_renderer_start(kFrameMsStart);
  // The sky of a new game: its stars, and the sun lighting the models.
  crt_srand(61);
  horizon_slots_clear();
  horizon_init();
  g_palette_region = &r.region;  // no palette file to load
  g_settings[19] = 3;  // space detail: Gouraud and textures, as a new player has it
  g_view_region = &r.region;
  g_external_camera = 1;
  g_external_view = kExternalLocked;
  g_view_object = &r.eye;
  auto frame = [] { draw_all(); };
  if (!bench_frames_match(state, bench_first_frames_hash(frame), kFramesHash)) return;
  long items = 0;
  for (auto _ : state) {
    draw_all();
    benchmark::DoNotOptimize(g_frame_buffer);
    benchmark::ClobberMemory();
  }
  for (const SpaceObject& o : bench_scene().objects) items += (o.flags & kFaceVisible) != 0;
  state.counters["objects"] = static_cast<double>(items);
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  bench_renderer_start(kFrameMsStart);
  g_view_region = nullptr;
  gl_set_present_hook(nullptr);
  palette_set_dacs_hook(nullptr);
}
BENCHMARK(BM_SceneFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK_BESIDE(BM_SceneFrame, BM_MemsetFrame);

}  // namespace
