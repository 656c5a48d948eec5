// The 3D library's software rasteriser beside plain loops of the same output: a perspective-
// textured quad filling the 640 x 480 screen (clip, projection, scan conversion and filler)
// against an affine texture loop over its spans (its bound) and memset of a frame; the
// perspective filler alone against the same affine loop; and the flat filler against memset of
// the same rows.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "i32/video.h"
#include "i32/winmain.h"
#include "k3d/k3dclip.h"
#include "k3d/k3dobject.h"
#include "k3d/k3dpalette.h"
#include "k3d/k3draster.h"
#include "reference.h"
#include "scene.h"
#include "windowed_mode.h"

namespace {

constexpr K3dViewport kScreen{0, 639, 0, 479, 320, 240};
constexpr int kShift = 8;

// The library with a 64 x 64 texture of noise, set up anew by each benchmark (another one may
// have reset the library or the video mode since), and the quad in view space: its far edge at
// depth 3 above the screen, its near edge at depth 1 below it, wider than the screen at both,
// the texture repeated four times across.
struct Quad {
  std::vector<uint8_t> texels = std::vector<uint8_t>(64 * 64);
  K3dObject* object = nullptr;

  Quad() {
    bench_windowed_mode();
    k3dResetGlobals();
    k3dBuildFogTable();
    uint32_t seed = 5;
    for (uint8_t& t : texels) {
      seed = seed * 1664525u + 1013904223u;
      t = uint8_t(1 + (seed >> 24) % 255);
    }
    object = k3dAllocObject("QUAD", kK3dPlaceOnce);
    object->point_count = 4;
    object->polygon_count = 1;
    k3dInitializeObject3D(object);
    const K3dPoint corners[4] = {{-8, -6, 3, 0}, {8, -6, 3, 0}, {4, 3, 1, 0}, {-4, 3, 1, 0}};
    const int32_t uv[4][2] = {{0, 0}, {256, 0}, {256, 64}, {0, 64}};
    K3dPolygon* p = object->polygons[0];
    p->vertex_count = 4;
    k3dInitializePoly3D(p);
    p->flags = kK3dPolyFace | kK3dPolyTextured;
    p->texture_pixels = texels.data();
    p->texture_width_shift = 6;
    p->texture_width = p->texture_height = 64;
    p->texture_mask = 4095;
    p->colour = 40;
    for (int i = 0; i < 4; ++i) {
      object->view_points[i] = corners[i];
      p->index[i] = i;
      p->texture_index[i] = i;
      object->texture_coords[i].u = uv[i][0];
      object->texture_coords[i].v = uv[i][1];
    }
    k3dRegisterObjects(object);
    g_k3d_render_flags = kK3dRenderTextures;
  }

  // Clip, project and draw, as a scene pass does for one polygon.
  void draw() {
    K3dPolygon& p = *object->polygons[0];
    k3dClipNear(p, g_k3d_work[0]);
    k3dProject(g_k3d_work[0], kScreen, kShift);
    k3dClipScreen(g_k3d_work[0], g_k3d_work[1], kScreen);
    K3dPolygon& w = g_k3d_work[1].poly;
    w.texture_pixels = p.texture_pixels;
    w.texture_width_shift = p.texture_width_shift;
    w.texture_mask = p.texture_mask;
    w.colour = p.colour;
    k3dPolyScan(g_k3d_work[1], 0);
  }
};

// The back buffer's pixel rows.
struct Back {
  uint8_t* pixels = nullptr;
  int stride = 0, width = 0, height = 0;
  Back() {
    v_SurfaceDesc d{};
    d.flags = VFLG_BACKBUFFER | VFLG_WRITEACCESS;
    if (v_SurfaceLock(&d)) {
      pixels = d.pixels;
      stride = d.stride;
      width = d.width;
      height = d.height;
      v_ReleaseSurfaceLock(&d);
    }
  }
  // The hash of its picture, each pixel folded in as the frame hashes of the other benchmarks.
  uint32_t hash() const {
    uint32_t h = 2166136261u;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) h = (h ^ pixels[size_t(y) * size_t(stride) + size_t(x)]) * 16777619u;
    return h;
  }
};

int64_t span_pixels() {
  int64_t n = 0;
  const K3dSpanTables& t = g_k3d_spans;
  for (int y = t.first_row; y < t.first_row + t.row_count; ++y) n += t.side[1].x[y] - t.side[0].x[y] + 1;
  return n;
}

// The pixels of the spans left at 0 (no texel is) by the drawing.
int64_t span_pixels_undrawn(const Back& back) {
  int64_t n = 0;
  const K3dSpanTables& t = g_k3d_spans;
  for (int y = t.first_row; y < t.first_row + t.row_count; ++y)
    for (int x = t.side[0].x[y]; x <= t.side[1].x[y]; ++x) n += back.pixels[size_t(y) * size_t(back.stride) + size_t(x)] == 0;
  return n;
}

// The quad drawn once over a cleared back buffer must fill every pixel of its spans and give
// the picture it is known to give before its drawing is timed.
void BM_K3dPerspectiveQuadScreen(benchmark::State& state) {
  Quad q;
  const Back back;
  if (!back.pixels) {
    state.SkipWithError("no back buffer");
    return;
  }
  for (int y = 0; y < back.height; ++y) std::memset(back.pixels + size_t(y) * size_t(back.stride), 0, size_t(back.width));
  q.draw();
  if (span_pixels() == 0 || span_pixels_undrawn(back) != 0) {
    state.SkipWithError(("of the quad's " + std::to_string(span_pixels()) + " span pixels " +
                         std::to_string(span_pixels_undrawn(back)) + " are not drawn")
                            .c_str());
    return;
  }
  if (!bench_frames_match(state, back.hash(), 3321642779u)) return;
  for (auto _ : state) {
    q.draw();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * span_pixels());
}
BENCHMARK(BM_K3dPerspectiveQuadScreen);
// Held to the affine loop over the same spans; the memset of the frame is a figure beside it.
BENCHMARK_BESIDE(BM_K3dPerspectiveQuadScreen, BM_K3dAffineSpansLoop, 1.5);
BENCHMARK_BESIDE(BM_K3dPerspectiveQuadScreen, BM_MemsetFrame);

void BM_K3dFillTextured(benchmark::State& state) {
  Quad q;
  q.draw();  // the quad's spans
  for (auto _ : state) {
    k3dFillTextured(q.texels.data(), 0, 6, 4095);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * span_pixels());
}
BENCHMARK(BM_K3dFillTextured);
BENCHMARK_BESIDE(BM_K3dFillTextured, BM_K3dAffineSpansLoop);

// u and v stepped linearly from each span's left end to its right end, one texel a pixel.
void BM_K3dAffineSpansLoop(benchmark::State& state) {
  Quad q;
  q.draw();
  const Back back;
  const K3dSpanTables& t = g_k3d_spans;
  const uint8_t* tex = q.texels.data();
  for (auto _ : state) {
    for (int y = t.first_row; y < t.first_row + t.row_count; ++y) {
      const int xl = t.side[0].x[y], xr = t.side[1].x[y];
      if (xr <= xl) continue;
      const int n = xr - xl + 1;
      uint32_t u = uint32_t(t.side[0].u[y]) << 16, v = uint32_t(t.side[0].v[y]) << 16;
      const uint32_t du = uint32_t((int64_t(t.side[1].u[y] - t.side[0].u[y]) << 16) / n);
      const uint32_t dv = uint32_t((int64_t(t.side[1].v[y] - t.side[0].v[y]) << 16) / n);
      uint8_t* dst = back.pixels + size_t(y) * size_t(back.stride) + xl;
      for (int i = 0; i < n; ++i, u += du, v += dv) dst[i] = tex[(((v >> 16) << 6) + (u >> 16)) & 4095];
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * span_pixels());
}
BENCHMARK(BM_K3dAffineSpansLoop);

void BM_K3dFillFlat(benchmark::State& state) {
  Quad q;
  q.draw();
  int c = 0;
  for (auto _ : state) {
    k3dFillFlat(++c & 255);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * span_pixels());
}
BENCHMARK(BM_K3dFillFlat);
BENCHMARK_BESIDE(BM_K3dFillFlat, BM_K3dMemsetRows);

void BM_K3dMemsetRows(benchmark::State& state) {
  Quad q;
  q.draw();
  const Back back;
  const K3dSpanTables& t = g_k3d_spans;
  int c = 0;
  for (auto _ : state) {
    ++c;
    for (int y = t.first_row; y < t.first_row + t.row_count; ++y) {
      const int xl = t.side[0].x[y], xr = t.side[1].x[y];
      if (xr >= xl) std::memset(back.pixels + size_t(y) * size_t(back.stride) + xl, c, size_t(xr - xl + 1));
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * span_pixels());
}
BENCHMARK(BM_K3dMemsetRows);

}  // namespace
