// The region renderer over a planet surface at visibility 60: the terrain engine on the data
// set's EARTHP, the camera level at 20,000 units and moving one cell along map x each frame,
// so that every frame rebuilds the mesh about the new cell and realises its area, now and then
// reloading the window. The engine places no objects: the realise pass walks the faces and
// paints their textures and colours but makes no game objects (the benchmark has no world to
// make them in). Its reference is BM_MemsetFrame, a memset of one frame.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "gfx/framebuffer.h"
#include "i32/mfs.h"
#include "reference.h"
#include "render/clipper.h"
#include "render/region_draw.h"
#include "render/scene.h"
#include "render/tmap.h"
#include "scene.h"
#include "terrain/terrain.h"
#include "world/dynamic.h"
#include "world/groups.h"
#include "world/mesh.h"
#include "world/objects.h"
#include "world/regions.h"
#include "zve/zve.h"
#include "zve/zvemap.h"

namespace {

constexpr int32_t kCellWorld = 25000;
constexpr int32_t kAltitude = 20000;

// The engine started as start-up starts it, on the data set's library and maps; false when the
// data set is not there.
bool start_engine() {
  namespace fs = std::filesystem;
  const std::string data = std::string(VORK_BINARY_DIR) + "/data";
  MfsSetLimits(256, 0);
  g_zve_engine_library = MfsOpenLibrary(0, (data + "/ZVE.RES").c_str());
  if (!g_zve_engine_library) return false;
  std::error_code ec;
  const fs::path old = fs::current_path(ec);
  std::string dir = (fs::temp_directory_path(ec) / "terrain_bench_XXXXXX").string();
  if (!mkdtemp(dir.data())) return false;
  fs::current_path(dir, ec);
  if (std::FILE* ini = std::fopen("KESTRAVO.INI", "w")) {
    std::fputs("cdrom=x\nhome=x\nzvefiles=ZVE.RES\n", ini);
    std::fclose(ini);
  }
  terrain_init();
  fs::current_path(old, ec);
  fs::remove_all(dir, ec);
  g_zve_primary_path = g_zve_alternate_path = data + ":\\";
  g_zve_place_objects = 0;
  return true;
}

// World to camera for a camera at `eye` looking along world y, level.
Matrix34 camera_at(const Vec3& eye) {
  Matrix34 place;
  matrix_from_direction(&place, Vec3{0, kFixedOne30, 0});
  return view_matrix(place, eye);
}

void BM_TerrainFrame(benchmark::State& state) {
  if (!start_engine()) {
    state.SkipWithError("no data set");
    return;
  }
  BenchScene& s = bench_scene();
  gl_open();
  bench_renderer_start(40);
  g_view_window = s.view;
  RegionRecord region{};
  region.locale_name = "EARTHP";
  region.surface_kind = 1;
  Mesh* group = mesh_new();
  region.group = group;
  g_planetary_visibility = 60;
  int64_t cells = 0;
  Vec3 eye{36000, 36000, kAltitude};
  auto frame = [&] {
    // Back to the start before the window's tiles run out of the planet.
    eye.y = 36000 + static_cast<int32_t>(cells++ % 400) * kCellWorld;
    g_view_offset = g_eye_point = eye;
    const Matrix34 view = camera_at(eye);
    region_draw_frame_start();
    draw_region(&region, group, 0, view, view, kTmapGouraud | kTmapTextured, 0);
  };
  frame();
  for (auto _ : state) {
    frame();
    benchmark::DoNotOptimize(g_frame_buffer);
    benchmark::ClobberMemory();
  }
  state.counters["faces"] = static_cast<double>(terrain_mesh_face_count());
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  terrain_close();
  zveRemoveAllObjects();
  zveResetGlobals();
  terrain_reset_globals();
  mesh_free(group);
  MfsCloseAll();
  bench_renderer_start(40);
  gl_close();
}
BENCHMARK(BM_TerrainFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK_BESIDE(BM_TerrainFrame, BM_MemsetFrame);

}  // namespace
