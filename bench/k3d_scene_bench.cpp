// The 3D library's scene pass over the terrain engine's own terrain object: the starter planet
// around its base tile, built at visibility 60 (17 x 17 points, 512 triangles) and seen from a
// still camera, textured. Beside it the fillers alone drawing the same spans (the span tables
// and filler of every polygon the pass drew, captured once), and a memset of the frame.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "i32/mfs.h"
#include "i32/video.h"
#include "i32/winmain.h"
#include "k3d/k3dmfs.h"
#include "k3d/k3dobject.h"
#include "k3d/k3dpalette.h"
#include "k3d/k3draster.h"
#include "k3d/k3dscene.h"
#include "reference.h"
#include "windowed_mode.h"
#include "zve/zve.h"
#include "zve/zvecfg.h"
#include "zve/zveengine.h"
#include "zve/zveplanet.h"

namespace {

constexpr K3dViewport kSceneScreen{0, 639, 0, 479, 320, 240};

// One polygon as the pass left it for its filler: its rows of the span tables and the filler.
struct CapturedSpans {
  int32_t first_row, row_count;
  std::vector<int32_t> rows;  // both sides' eight values per row
  K3dFill fill;
};
std::vector<CapturedSpans>* g_capture = nullptr;

int32_t* side_array(K3dSpanSide& s, int k) {
  int32_t* arrays[8] = {s.x, s.u, s.v, s.u_over_z, s.v_over_z, s.inv_z, s.fog, s.light};
  return arrays[k];
}

void capture(K3dWorkPolygon& work, int fogged) {
  CapturedSpans c;
  if (!k3dPolyScanSpans(work, fogged, &c.fill)) return;
  K3dSpanTables& t = g_k3d_spans;
  c.first_row = t.first_row;
  c.row_count = t.row_count;
  for (K3dSpanSide& side : t.side)
    for (int k = 0; k < 8; ++k)
      c.rows.insert(c.rows.end(), side_array(side, k) + t.first_row, side_array(side, k) + t.first_row + t.row_count);
  k3dPolyFill(c.fill);
  g_capture->push_back(std::move(c));
}

void replay(const CapturedSpans& c) {
  K3dSpanTables& t = g_k3d_spans;
  t.first_row = c.first_row;
  t.row_count = c.row_count;
  const int32_t* from = c.rows.data();
  for (K3dSpanSide& side : t.side)
    for (int k = 0; k < 8; ++k) {
      std::memcpy(side_array(side, k) + c.first_row, from, sizeof(int32_t) * size_t(c.row_count));
      from += c.row_count;
    }
  k3dPolyFill(c.fill);
}

// Built by each benchmark that draws it: another one may have reset the libraries or closed the
// engine's file since.
struct TerrainScene {
  TerrainView view{};
  K3dObject* terrain = nullptr;
  std::vector<CapturedSpans> spans;
  int drawn = 0;

  TerrainScene() {
    bench_windowed_mode();
    zveResetGlobals();
    k3dResetGlobals();
    MfsSetLimits(256, 0);
    const std::string data = std::string(VORK_BINARY_DIR) + "/data";
    g_zve_engine_library = MfsOpenLibrary(0, (data + "/ZVE.RES").c_str());
    if (!g_zve_engine_library) return;
    zveReadConfig();
    g_zve_primary_path = g_zve_alternate_path = data + ":\\";
    k3dSetMfsHandles(g_zve_engine_library, 0);
    const ZvePhysicalPlanet* p = zveFindPhysicalPlanet("earthp");
    if (!p) return;
    const int64_t half = int64_t(p->size) * kZveTileUnits / 2, offset = 36000 * 32 / 100;
    view.fine_position = {int32_t(half + offset), int32_t(half - offset), 18000 * 32 / 100};
    zveEnterPhysicalPlanet("earthp", &view);
    k3dBuildFogTable();
    k3dBuildShadeBands();
    g_k3d_view_tilt = 0;
    g_k3d_far = 100;
    g_k3d_projection_shift = 8;
    g_k3d_render_flags = kK3dRenderTextures;
    // Level over the window's middle, looking along +y (the library's view y runs down the
    // screen, so its up axis points at the ground).
    view.position = {kZveViewCentre, kZveViewCentre, 20 << 16};
    view.right = {kK3dOne, 0, 0, 0};
    view.up = {0, 0, -kK3dOne, 0};
    k3dUpdateFrame3D(view);
    terrain = k3dAllocObject("terrain", kK3dWorldSupplied);
    k3dRegisterInstance(terrain);
    g_k3d_viewer_instance = terrain;
    g_zve_visibility = 60;
    zveUpdateFrame(&view, terrain, 0);  // the forced first build
    zveUpdateFrame(&view, terrain, 0);  // then at visibility 60
    clear_back();
    g_capture = &spans;
    g_k3d_scene_draw = capture;
    PolyScan(view, kSceneScreen);
    g_k3d_scene_draw = nullptr;
    g_capture = nullptr;
    drawn = g_k3d_draw_count;
    ground = lower_rows_drawn();
  }
  int ground = 0;

  // The libraries and the engine's file closed again, so that the next benchmark starts clean.
  ~TerrainScene() {
    zveResetGlobals();
    k3dResetGlobals();
    MfsCloseAll();
  }
  TerrainScene(const TerrainScene&) = delete;
  TerrainScene& operator=(const TerrainScene&) = delete;

  static void clear_back() {
    v_SurfaceDesc d{};
    d.flags = VFLG_BACKBUFFER | VFLG_WRITEACCESS;
    if (!v_SurfaceLock(&d)) return;
    std::memset(d.pixels, 0, size_t(d.stride) * size_t(d.height));
    v_ReleaseSurfaceLock(&d);
  }
  // Pixels drawn in the frame's lower rows, where the ground lies.
  static int lower_rows_drawn() {
    v_SurfaceDesc d{};
    d.flags = VFLG_BACKBUFFER | VFLG_READACCESS;
    if (!v_SurfaceLock(&d)) return 0;
    int n = 0;
    for (int y = 300; y < d.height; ++y)
      for (int x = 0; x < d.width; ++x) n += d.pixels[size_t(y) * size_t(d.stride) + size_t(x)] != 0;
    v_ReleaseSurfaceLock(&d);
    return n;
  }
};

void BM_K3dTerrainScene(benchmark::State& state) {
  TerrainScene s;
  if (!s.terrain || s.spans.empty()) {
    state.SkipWithError("no starter terrain data");
    return;
  }
  // The scene is ground below the horizon: most of the frame's lower rows.
  if (s.ground < 640 * 150) {
    state.SkipWithError("the pass drew no ground in the frame's lower rows");
    return;
  }
  for (auto _ : state) {
    PolyScan(s.view, kSceneScreen);
    benchmark::ClobberMemory();
  }
  state.counters["polygons"] = s.drawn;
  state.counters["spans"] = double(s.spans.size());
}
BENCHMARK(BM_K3dTerrainScene);
BENCHMARK_BESIDE(BM_K3dTerrainScene, BM_K3dTerrainFillers);
[[maybe_unused]] const int kTerrainSceneAgainstMemset = bench_beside("BM_K3dTerrainScene", "BM_MemsetFrame");

void BM_K3dTerrainFillers(benchmark::State& state) {
  TerrainScene s;
  if (s.spans.empty()) {
    state.SkipWithError("no starter terrain data");
    return;
  }
  for (auto _ : state) {
    for (const CapturedSpans& c : s.spans) replay(c);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_K3dTerrainFillers);

}  // namespace
