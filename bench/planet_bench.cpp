// The planet beside plain work of the same output: a frame's planet whose picture is re-used
// (planet_draw and its square) and one whose picture is drawn again, each against
// tmap_polygon filling the square alone; and the shading of the planet texture's 524,288
// light levels (what planet_shade_build computes before it writes the cache file) against a
// plain loop of one product per texel.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "gfx/framebuffer.h"
#include "gfx/gfx_links.h"
#include "gfx/palette.h"
#include "reference.h"
#include "render/backdrop.h"
#include "render/bitmap.h"
#include "render/clipper.h"
#include "render/planet.h"
#include "render/region_draw.h"
#include "render/renderer.h"
#include "render/scene.h"
#include "render/tmap.h"
#include "ship/setupcfg.h"
#include "world/mesh.h"
#include "world/objects.h"

namespace {

constexpr int32_t kAway = 25000000;

// The planet with its ring, its surface of many colours, seen from the origin along z.
struct PlanetScene {
  SpaceObject planet;
  Matrix34 view;

  // What the frames read, set again at every benchmark's start: another benchmark may have
  // closed the frame buffer, turned the sines or changed the view and the clip since.
  void start() {
    gl_open();
    clip_reset();
    clipper_reset();
    init_gmap();
    tmap_reset();
    for (int i = 0; i < kSineTableEntries; ++i)
      g_sine_table[i] = int32_t(std::min(2147483647.0, std::round(std::sin(i * (M_PI / 2) / 512) * 2147483648.0)));
    g_settings[kSettingPlanetTextures] = 1;
    g_settings[kSettingPlanetShading] = 0;
    planet_init(kPlanetRadius);
    for (int y = 0; y < kPlanetTextureHeight; ++y)
      for (int x = 0; x < kPlanetTextureWidth; ++x) g_planet_texture->rows[y][x] = uint8_t(100 + (x / 8 + y / 8) % 50);
    planet = SpaceObject{};
    planet.position = Vec3{0, 0, kAway};
    matrix_identity(&planet.placement);
    matrix_set_column(&planet.placement, 3, 0, 0, kAway);
    planet.view_position = planet.position;
    matrix_identity(&view);
    g_view_offset = Vec3{};
    planet_picture_forget();
  }
  // One frame's planet, as the region pass draws it.
  void draw() {
    planet_sphere_draw(g_planet_mesh, 0, view, kTmapTextured | kTmapGouraud, g_screen_vertices, &planet, 1);
    planet_impostor_draw(&planet, nullptr, g_screen_vertices, view, g_planet_picture);
  }
};

PlanetScene& scene() {
  static PlanetScene s;
  s.start();
  return s;
}

// The planet's square drawn by tmap_polygon alone, with the picture as it is.
void BM_TmapPlanetSquare(benchmark::State& state) {
  PlanetScene& s = scene();
  s.draw();
  const int32_t half = int32_t(int64_t{kPlanetRadius >> 5} * 36 / 32);
  const Vec3 corners[4] = {{-half, -half, kAway}, {half, -half, kAway}, {half, half, kAway}, {-half, half, kAway}};
  for (auto _ : state) {
    draw_textured_quad(nullptr, s.view, g_planet_picture, corners);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_TmapPlanetSquare);

void BM_PlanetPictureReused(benchmark::State& state) {
  PlanetScene& s = scene();
  s.draw();
  for (auto _ : state) {
    s.draw();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PlanetPictureReused);
BENCHMARK_BESIDE(BM_PlanetPictureReused, BM_TmapPlanetSquare);

void BM_PlanetPictureRedrawn(benchmark::State& state) {
  PlanetScene& s = scene();
  for (auto _ : state) {
    planet_picture_forget();
    s.draw();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PlanetPictureRedrawn);
BENCHMARK_BESIDE(BM_PlanetPictureRedrawn, BM_TmapPlanetSquare);

void BM_PlanetShadeCompute(benchmark::State& state) {
  std::vector<uint8_t> levels(size_t(kPlanetTextureWidth) * kPlanetTextureHeight);
  scene();
  const Vec3 sun = vec_normalize(Vec3{-300000000, 700000000, 400000000});
  for (auto _ : state) {
    planet_shade_compute(sun, levels.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(levels.size()));
}
BENCHMARK(BM_PlanetShadeCompute);
BENCHMARK_BESIDE(BM_PlanetShadeCompute, BM_PlainTexelLoop524288);

// A plain loop over the texels with the least a per-texel product with the sun takes: one
// product of its row's and its column's value, whose sign picks one of two levels.
void BM_PlainTexelLoop524288(benchmark::State& state) {
  std::vector<uint8_t> levels(size_t(kPlanetTextureWidth) * kPlanetTextureHeight);
  std::vector<int32_t> column(kPlanetTextureWidth), row_value(kPlanetTextureHeight);
  for (int l = 0; l < kPlanetTextureWidth; ++l) column[size_t(l)] = (l - 512) * 2000003;
  for (int m = 0; m < kPlanetTextureHeight; ++m) row_value[size_t(m)] = (m - 256) * 4000037;
  int64_t bias = 0;
  for (auto _ : state) {
    ++bias;
    for (int m = 0; m < kPlanetTextureHeight; ++m) {
      uint8_t* row = levels.data() + size_t(m) * kPlanetTextureWidth;
      const int64_t c = row_value[size_t(m)];
      for (int l = 0; l < kPlanetTextureWidth; ++l) row[l] = c * column[size_t(l)] >= bias ? 32 : 2;
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(levels.size()));
}
BENCHMARK(BM_PlainTexelLoop524288);

}  // namespace
