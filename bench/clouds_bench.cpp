// The cloud layer filling the window (a camera pitched up under it: plain rows) beside
// shade_window over the same window, one table look-up per pixel.
#include <benchmark/benchmark.h>

#include <cmath>

#include "gfx/framebuffer.h"
#include "gfx/palette.h"
#include "reference.h"
#include "render/bitmap.h"
#include "render/clipper.h"
#include "render/clouds.h"
#include "render/region_draw.h"
#include "render/scene.h"

namespace {

struct CloudScene {
  Matrix34 view;
  Bitmap* texture;

  CloudScene() {
    texture = bitmap_create(256, 128, "bench clouds", 0);
    for (int y = 0; y < 128; ++y)
      for (int x = 0; x < 256; ++x) texture->rows[y][x] = uint8_t(32 + (x * 7 + y * 3) % 16);
    // Level right along world y, forward pitched 60 degrees up from world x.
    const double p = 60 * 3.14159265358979 / 180;
    const double rows[3][3] = {{0, 1, 0}, {-std::sin(p), 0, std::cos(p)}, {std::cos(p), 0, std::sin(p)}};
    for (int i = 0; i < 3; ++i)
      for (int k = 0; k < 3; ++k) view.m[i][k] = int32_t(std::lround(rows[i][k] * kFixedOne30));
  }
  // What the sweep reads, set at every benchmark's start: another benchmark may have closed
  // the frame buffer or changed the view since.
  void start() {
    gl_open();
    clip_reset();
    g_view_window = ViewWindow{240, 320, 320, 240};
    g_eye_point = Vec3{};
  }
};

CloudScene& scene() {
  static CloudScene s;
  s.start();
  return s;
}

void BM_CloudPlaneFullWindow(benchmark::State& state) {
  CloudScene& s = scene();
  g_current_texture = s.texture;
  for (auto _ : state) {
    cloud_plane_draw(s.view);
    benchmark::ClobberMemory();
  }
  g_current_texture = nullptr;
}
BENCHMARK(BM_CloudPlaneFullWindow);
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
