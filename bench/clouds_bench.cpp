// The cloud layer filling the window, seen from a camera pitched up under it, in each of its
// sweeps: plain rows (the camera level), a shallow staircase of rows (rolled 20 degrees either
// way) and a steep one of columns (rolled 70 degrees either way); beside shade_window over the
// same window, one table look-up per pixel. The first frames' picture of each is checked by
// its hash.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

#include "gfx/framebuffer.h"
#include "gfx/palette.h"
#include "reference.h"
#include "render/bitmap.h"
#include "render/clipper.h"
#include "render/clouds.h"
#include "render/region_draw.h"
#include "render/scene.h"
#include "scene.h"

namespace {

struct CloudScene {
  Bitmap* texture;

  CloudScene() {
    texture = bitmap_create(256, 128, "bench clouds", 0);
    for (int y = 0; y < 128; ++y)
      for (int x = 0; x < 256; ++x) texture->rows[y][x] = uint8_t(32 + (x * 7 + y * 3) % 16);
  }
  // What the sweep reads, set at every benchmark's start: another benchmark may have closed
  // the frame buffer or changed the view since.
  void start() {
    gl_open();
    clip_reset();
    clouds_reset();
    g_view_window = ViewWindow{240, 320, 320, 240};
    g_eye_point = Vec3{};
    gl_clear(0);
  }
};

CloudScene& scene() {
  static CloudScene s;
  s.start();
  return s;
}

// Forward pitched 60 degrees up from world x, rolled by roll degrees about it; level, right is
// along world y.
Matrix34 pitched_up(double roll) {
  const double p = 60 * M_PI / 180, r = roll * M_PI / 180;
  const double right[3] = {0, 1, 0}, up[3] = {-std::sin(p), 0, std::cos(p)}, forward[3] = {std::cos(p), 0, std::sin(p)};
  Matrix34 view{};
  for (int k = 0; k < 3; ++k) {
    view.m[0][k] = int32_t(std::lround((std::cos(r) * right[k] + std::sin(r) * up[k]) * kFixedOne30));
    view.m[1][k] = int32_t(std::lround((std::cos(r) * up[k] - std::sin(r) * right[k]) * kFixedOne30));
    view.m[2][k] = int32_t(std::lround(forward[k] * kFixedOne30));
  }
  return view;
}

struct Sweep {
  double roll;
  int steep, rising;  // the sweep the roll must give (rising: its staircase climbs, or no steps)
  uint32_t hash;      // of the first frames' picture
};

void BM_CloudPlaneFullWindow(benchmark::State& state, Sweep want) {
  CloudScene& s = scene();
  const Matrix34 view = pitched_up(want.roll);
  CloudSweep sweep;
  if (!cloud_sweep_choose(view, &sweep) || sweep.steep != want.steep || sweep.s != want.rising ||
      (want.roll == 0) != (sweep.d == 0)) {
    state.SkipWithError("the camera does not give the sweep the case is named for");
    return;
  }
  g_current_texture = s.texture;
  auto frame = [&] { cloud_plane_draw(view); };
  if (bench_frames_match(state, bench_first_frames_hash(frame), want.hash))
    for (auto _ : state) {
      cloud_plane_draw(view);
      benchmark::ClobberMemory();
    }
  state.counters["steps"] = sweep.d;
  g_current_texture = nullptr;
}
BENCHMARK_CAPTURE(BM_CloudPlaneFullWindow, rows, Sweep{0, 0, 1, 2316636109u});
BENCHMARK_CAPTURE(BM_CloudPlaneFullWindow, shallow_rising, Sweep{20, 0, 1, 1893043949u});
BENCHMARK_CAPTURE(BM_CloudPlaneFullWindow, shallow_falling, Sweep{-20, 0, 0, 1121020389u});
BENCHMARK_CAPTURE(BM_CloudPlaneFullWindow, steep_rising, Sweep{70, 1, 1, 1693765877u});
BENCHMARK_CAPTURE(BM_CloudPlaneFullWindow, steep_falling, Sweep{-70, 1, 0, 2464717385u});
BENCHMARK_BESIDE(BM_CloudPlaneFullWindow, BM_ShadeWindow);

void BM_ShadeWindow(benchmark::State& state) {
  scene();
  for (auto _ : state) {
    gl_shade_window(40);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ShadeWindow);

}  // namespace
