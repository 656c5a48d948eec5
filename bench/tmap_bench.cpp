// Polygon filling beside plain loops writing the same pixels: a flat 256x256 quad against
// memset of its rows, and the same quad textured from a 64x64 texture (mode 4) against a
// loop sending a source through one colour row (dst[i] = row[src[i]]). Also the textured,
// Gouraud-shaded and fogged mode 7 on a tilted quad, and 1,000 small perspective-textured
// triangles.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "gfx/framebuffer.h"
#include "gfx/palette.h"
#include "reference.h"
#include "render/bitmap.h"
#include "render/clipper.h"
#include "render/tmap.h"

namespace {

constexpr int kSide = 256;
constexpr int kLeft = 192, kTop = 112;  // the quad's top left pixel

// A polygon ready for tmap_polygon, re-armed before every call (the mapper writes into its
// vertices and its list).
struct BenchPolygon {
  std::vector<ScreenVertex> vertices;
  ScreenVertex plane[3];
  std::vector<ScreenVertex*> list;

  explicit BenchPolygon(std::vector<ScreenVertex> vs) : vertices(std::move(vs)) {
    for (int k = 0; k < 3; ++k) plane[k] = vertices[size_t(k)];
    list.resize(vertices.size() + 1);
    for (size_t i = 0; i < vertices.size(); ++i) list[i] = &vertices[i];
  }
  void draw(const Bitmap* texture, int flags, int colour) {
    std::copy(plane, plane + 3, g_tmap_plane_vertices);
    tmap_polygon(list.data(), int(vertices.size()), texture, g_screen_rows, kTmapLevelNeutral, flags, colour, 0);
  }
};

// The camera-space point of depth z that projects onto pixel (X, Y) of the default view.
ScreenVertex vertex_at(double X, double Y, int32_t z, double u, double v, double shade = 32, double fog = 0) {
  const ViewWindow& w = g_view_window;
  ScreenVertex s;
  s.z = z;
  s.x = int32_t((X - w.centre_x) * z / w.half_width);
  s.y = int32_t((w.centre_y - Y) * z / w.half_width);
  s.sx = int16_t(w.centre_x * 16 + int64_t{s.x} * 16 * w.half_width / z);
  s.sy = int16_t(w.centre_y * 16 - int64_t{s.y} * 16 * w.half_width / z);
  s.u = int32_t(u * 65536), s.v = int32_t(v * 65536);
  s.shade = int32_t(shade * 65536), s.fog = int32_t(fog * 65536);
  return s;
}

// The square of kSide pixels at depth 320, its texture coordinates over 64 texels.
BenchPolygon square(double shade0 = 32, double shade1 = 32, double fog0 = 0, double fog1 = 0) {
  const double x0 = kLeft, y0 = kTop, x1 = kLeft + kSide, y1 = kTop + kSide;
  return BenchPolygon({vertex_at(x0, y0, 320, 0, 0, shade0, fog0), vertex_at(x0, y1, 320, 0, 64, shade0, fog1),
                       vertex_at(x1, y1, 320, 64, 64, shade1, fog1), vertex_at(x1, y0, 320, 64, 0, shade1, fog0)});
}

Bitmap* bench_texture() {
  static Bitmap* texture = [] {
    Bitmap* b = bitmap_create(64, 64, "bench", kBitmapOpaque);
    std::mt19937 rng(5);
    for (int i = 0; i < 64 * 64; ++i) b->rows[0][i] = uint8_t(1 + rng() % 255);
    return b;
  }();
  return texture;
}

void open_frame() {
  gl_open();
  clipper_reset();
  init_gmap();
  tmap_reset();
}

// The pixels one call of draw writes into a cleared frame: shows the figures compare equal work.
template <class Draw>
double pixels_drawn(Draw draw) {
  gl_clear(0);
  draw();
  int64_t n = 0;
  for (int y = 0; y < g_screen_height; ++y)
    for (int x = 0; x < g_screen_width; ++x) n += g_screen_rows[y][x] != 0;
  return double(n);
}

void BM_TmapFlatQuad256(benchmark::State& state) {
  open_frame();
  BenchPolygon quad = square();
  state.counters["pixels"] = pixels_drawn([&quad] { quad.draw(nullptr, 0, 5); });
  for (auto _ : state) {
    quad.draw(nullptr, 0, 5);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kSide * kSide);
}
BENCHMARK(BM_TmapFlatQuad256);
BENCHMARK_BESIDE(BM_TmapFlatQuad256, BM_MemsetRows256);

void BM_MemsetRows256(benchmark::State& state) {
  open_frame();
  int c = 0;
  for (auto _ : state) {
    ++c;
    for (int y = kTop; y < kTop + kSide; ++y) std::memset(g_screen_rows[y] + kLeft, c, kSide);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kSide * kSide);
}
BENCHMARK(BM_MemsetRows256);

void BM_TmapTexturedQuad256(benchmark::State& state) {
  open_frame();
  BenchPolygon quad = square();
  state.counters["pixels"] = pixels_drawn([&quad] { quad.draw(bench_texture(), kTmapTextured, 0); });
  for (auto _ : state) {
    quad.draw(bench_texture(), kTmapTextured, 0);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kSide * kSide);
}
BENCHMARK(BM_TmapTexturedQuad256);
BENCHMARK_BESIDE(BM_TmapTexturedQuad256, BM_RowLookupLoop256);

void BM_RowLookupLoop256(benchmark::State& state) {
  open_frame();
  std::vector<uint8_t> source(size_t(kSide) * kSide);
  std::mt19937 rng(6);
  for (uint8_t& s : source) s = uint8_t(rng());
  const uint8_t* row = g_shade_table_b[32];
  for (auto _ : state) {
    for (int y = 0; y < kSide; ++y) {
      uint8_t* dst = g_screen_rows[kTop + y] + kLeft;
      const uint8_t* src = &source[size_t(y) * kSide];
      for (int i = 0; i < kSide; ++i) dst[i] = row[src[i]];
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kSide * kSide);
}
BENCHMARK(BM_RowLookupLoop256);

// Mode 7 on the quad turned away to twice the depth on its right, shade and fog varying.
void BM_TmapMode7TiltedQuad(benchmark::State& state) {
  open_frame();
  const double x0 = kLeft, y0 = kTop, x1 = kLeft + kSide, y1 = kTop + kSide;
  const double cy = g_view_window.centre_y, cx = g_view_window.centre_x;
  // The right side at depth 640 sits half as far from the centre.
  const double rx = cx + (x1 - cx) / 2, ry0 = cy + (y0 - cy) / 2, ry1 = cy + (y1 - cy) / 2;
  BenchPolygon quad({vertex_at(x0, y0, 320, 0, 0, 10, 40), vertex_at(x0, y1, 320, 0, 64, 10, 40),
                     vertex_at(rx, ry1, 640, 64, 64, 50, 5), vertex_at(rx, ry0, 640, 64, 0, 50, 5)});
  state.counters["pixels"] =
      pixels_drawn([&quad] { quad.draw(bench_texture(), kTmapTextured | kTmapGouraud | kTmapFog, 0); });
  for (auto _ : state) {
    quad.draw(bench_texture(), kTmapTextured | kTmapGouraud | kTmapFog, 0);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_TmapMode7TiltedQuad);

// 1,000 triangles of 6 to 20 pixels a side, each tilted in depth, spread over the view.
void BM_TmapSmallTriangles1000(benchmark::State& state) {
  open_frame();
  std::mt19937 rng(8);
  auto between = [&rng](double lo, double hi) { return lo + (hi - lo) * double(rng() % 10000) / 10000; };
  std::vector<BenchPolygon> triangles;
  while (triangles.size() < 1000) {
    const double X = between(20, 600), Y = between(20, 440), a = between(6, 20), b = between(6, 20);
    const int32_t z0 = int32_t(between(300, 2000)), z1 = int32_t(z0 * between(0.8, 1.25));
    triangles.emplace_back(std::vector<ScreenVertex>{vertex_at(X, Y, z0, 0, 0), vertex_at(X, Y + b, z1, 0, 16),
                                                     vertex_at(X + a, Y + b, z0, 16, 16)});
  }
  auto draw_all = [&triangles] {
    for (BenchPolygon& t : triangles) t.draw(bench_texture(), kTmapTextured, 0);
  };
  // Triangles overlap, so this counts the pixels covered at least once.
  state.counters["pixels"] = pixels_drawn(draw_all);
  for (auto _ : state) {
    draw_all();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * 1000);
}
BENCHMARK(BM_TmapSmallTriangles1000);

}  // namespace
