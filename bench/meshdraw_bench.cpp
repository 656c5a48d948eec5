// The region renderer and the object renderer over the benchmark scene: its 200 textured and
// shaded objects, their dishes turning, and eight ships with shield grids, drawn through
// draw_region without presenting. Its reference is BM_MemsetFrame, a memset of one frame; a
// frame may not allocate.
#include <benchmark/benchmark.h>

#include <vector>

#include "allocations.h"
#include "gfx/framebuffer.h"
#include "reference.h"
#include "render/backdrop.h"
#include "render/bitmap.h"
#include "render/clipper.h"
#include "render/meshdraw.h"
#include "render/region_draw.h"
#include "render/scene.h"
#include "render/tmap.h"
#include "scene.h"
#include "shell/mainloop.h"
#include "tools/models_data.h"
#include "world/dynamic.h"
#include "world/objects.h"

namespace {

constexpr int kShielded = 8;
// The hash of the first three frames' pictures.
constexpr uint32_t kFramesHash = 1085885628;

struct DressedRegion {
  RegionRecord region{};
  Mesh* group = nullptr;
  std::vector<DynamicObject*> ships;
  MeshPtr shield;
  Bitmap* shock = nullptr;
};

DressedRegion& dressed_region() {
  static DressedRegion* r = [] {
    BenchScene& s = bench_scene();
    auto* d = new DressedRegion;
    d->group = mesh_new();
    d->group->distance_limit = 0x1FFFFFFF;
    d->group->elements = &s.objects.front();
    d->region.group = d->group;
    d->region.locale_name = "BENCHSPACE";
    // The shield grid: a sphere textured with a shockwave frame.
    ModelSpec spec;
    spec.name = "SHOCKWAVE";
    spec.shape = ModelShape::kSphere;
    spec.sides = 6;
    spec.size[0] = spec.size[1] = spec.size[2] = 1 << 15;
    spec.texture = "SHOCK0.G8";
    spec.distance_limit = 0x1FFFFFFF;
    d->shield.reset(model_build(spec));
    d->shock = bitmap_create(64, 64, "SHOCK0.G8", 0);
    for (int v = 0; v < 64; ++v)
      for (int u = 0; u < 64; ++u) d->shock->rows[v][u] = static_cast<uint8_t>((u ^ v) & 8 ? 0 : 100 + (u + v) % 20);
    // Eight of the scene's models again as ships at the front of the scene, shields glowing.
    for (int i = 0; i < kShielded; ++i) {
      const SpaceObject& like = s.objects[static_cast<size_t>(i * 7)];
      auto* ship = new DynamicObject;
      static_cast<SpaceObject&>(*ship) = like;
      ship->next = nullptr;
      ship->flags = kObjectFlagBase | kObjectFlagDynamic;
      ship->blast_timer = static_cast<uint8_t>(40 + 10 * i);
      ship->blast_size = 0x1ffff;
      ship->blast_kind = 0;
      ship->blast_matrix = like.placement;
      if (!d->ships.empty()) d->ships.back()->next = ship;
      d->ships.push_back(ship);
    }
    d->region.objects = d->ships.front();
    return d;
  }();
  return *r;
}

// No sun: the region pass lights from along the view.
const Vec3 kNoSun{};

void BM_RegionFrameTexturedShaded(benchmark::State& state) {
  BenchScene& s = bench_scene();
  DressedRegion& r = dressed_region();
  gl_open();
  bench_renderer_start(40);
  g_view_window = s.view;
  g_sun_direction = &kNoSun;
  g_camera_matrix = s.camera;  // as the scene frame leaves it: the shield grids turn by it
  g_shield_mesh = r.shield.get();
  g_shockwave_frames[0] = r.shock;
  const int flags = kTmapGouraud | kTmapTextured;
  auto frame = [&] {
    region_draw_frame_start();
    draw_region(&r.region, r.group, 0, s.camera, s.camera, flags, 0);
  };
  // The damage grid's first look-up too.
  if (!bench_frames_match(state, bench_first_frames_hash(frame), kFramesHash)) return;
  const long allocations = bench_allocations();
  for (auto _ : state) {
    frame();
    benchmark::DoNotOptimize(g_frame_buffer);
    benchmark::ClobberMemory();
  }
  const long per_frame = (bench_allocations() - allocations) / static_cast<long>(state.iterations());
  if (per_frame != 0) state.SkipWithError("a frame allocates");
  long objects = 0, grids = 0;
  for (const SpaceObject& o : s.objects) objects += (o.flags & kFaceVisible) != 0;
  for (const DynamicObject* ship : r.ships) grids += (ship->flags & kFaceVisible) != 0;
  state.counters["objects"] = static_cast<double>(objects + grids);
  state.counters["shield grids"] = static_cast<double>(grids);
  state.counters["allocs/frame"] = static_cast<double>(per_frame);
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  bench_renderer_start(40);
  gl_close();
}
BENCHMARK(BM_RegionFrameTexturedShaded)->Unit(benchmark::kMicrosecond);
BENCHMARK_BESIDE(BM_RegionFrameTexturedShaded, BM_MemsetFrame);

}  // namespace
