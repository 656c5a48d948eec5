// The ground height that flight, AI and weapons ask for many times a frame, beside a plain read
// of the same four height bytes of the window: both over one track of points crossing cells.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "reference.h"
#include "terrain/terrain.h"
#include "zve/zvemap.h"
#include "zve/zveplanet.h"

namespace {

constexpr int kPoints = 1024;

// World points over cells 100..160 of a window of rolling heights; the window at the world's
// corner, the planet's half width 0.
std::vector<Vec3> track() {
  for (int y = 0; y < kZveMapSide; ++y)
    for (int x = 0; x < kZveMapSide; ++x) g_zve_window.height.at(x, y) = static_cast<uint8_t>(16 + (x * 3 + y * 5) % 37);
  g_zve_window_origin_x = g_zve_window_origin_y = 0;
  g_terrain_half_size = 0;
  g_terrain_loaded = 1;
  std::vector<Vec3> points;
  for (int k = 0; k < kPoints; ++k) {
    const int64_t gx = 800000 + int64_t{k} * 397, gy = 800000 + int64_t{k} * 211;
    points.push_back(Vec3{static_cast<int32_t>(-gy * 100 / 32), static_cast<int32_t>(gx * 100 / 32), 9000});
  }
  return points;
}

void BM_GroundHeight(benchmark::State& state) {
  const std::vector<Vec3> points = track();
  for (auto _ : state) {
    int64_t sum = 0;
    for (const Vec3& p : points) sum += ground_height(p.x, p.y, p.z);
    benchmark::DoNotOptimize(sum);
  }
  terrain_reset_globals();
}
BENCHMARK(BM_GroundHeight);
BENCHMARK_BESIDE(BM_GroundHeight, BM_FourHeightBytesRead);

// The four corner bytes of each point's cell, found by the same conversion to map units.
void BM_FourHeightBytesRead(benchmark::State& state) {
  const std::vector<Vec3> points = track();
  for (auto _ : state) {
    int64_t sum = 0;
    for (const Vec3& p : points) {
      const int64_t mx = int64_t{p.y} * 32 / 100 * 65536 / 1000, my = -int64_t{p.x} * 32 / 100 * 65536 / 1000;
      const int cx = static_cast<int>(mx >> kZveCellShift), cy = static_cast<int>(my >> kZveCellShift);
      sum += g_zve_window.height.at(cx, cy) + g_zve_window.height.at(cx + 1, cy) + g_zve_window.height.at(cx, cy + 1) +
             g_zve_window.height.at(cx + 1, cy + 1);
    }
    benchmark::DoNotOptimize(sum);
  }
  terrain_reset_globals();
}
BENCHMARK(BM_FourHeightBytesRead);

}  // namespace
