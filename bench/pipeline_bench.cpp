// The geometry of one frame of the benchmark scene: the region's objects culled and sorted,
// then every visible model transformed, its faces sorted, clipped and projected; beside a
// plain 64-bit 3x4 transform of every vertex of the same models. A counting allocator checks
// that a frame allocates nothing.
#include <benchmark/benchmark.h>

#include "allocations.h"
#include "reference.h"
#include "render/clipper.h"
#include "render/transform.h"
#include "scene.h"
#include "world/mesh.h"

namespace {

struct FrameCounts {
  int objects = 0, faces = 0, polygons = 0, corners = 0;
};

RenderItem* g_bench_draw_list[kScreenVertexCount];

FrameCounts scene_geometry(BenchScene& s) {
  FrameCounts counts;
  const Vec3 view_vector = bench_view_vector();
  const int32_t hw = s.view.half_width, hh = s.view.half_height;
  RenderItem** draw = g_bench_draw_list;

  // The region: its objects culled on their spheres and sorted back to front.
  for (SpaceObject& o : s.objects) o.flags |= kFaceVisible;
  RenderItem* region_lists[] = {&s.objects.front(), nullptr};
  transform_faces(region_lists, *s.root, g_screen_vertices, s.camera, s.camera, hw, hh, 0, s.root->vertex_shift + 2,
                  view_vector);
  int n = 0;
  for (SpaceObject& o : s.objects)
    if (o.flags & kFaceVisible) draw[n++] = &o;
  sort_draw_list(draw, n);
  counts.objects = n;

  // Each object: its faces marked, transformed, sorted behind the region's list, clipped.
  for (int i = 0; i < counts.objects; ++i) {
    const SpaceObject& o = *static_cast<SpaceObject*>(draw[i]);
    const Mesh& model = *o.model;
    Matrix34 m;
    matrix_concat(&m, s.camera, o.placement);
    for (RenderItem* f = model.elements; f; f = f->next) f->flags = (f->flags | kFaceVisible) & ~kFaceReversed;
    RenderItem* lists[] = {model.elements, nullptr};
    transform_faces(lists, model, g_screen_vertices, m, m, hw, hh, 5, model.vertex_shift - 3, view_vector);
    const int first = n;
    int end = first;
    for (RenderItem* f = model.elements; f; f = f->next)
      if ((f->flags & kFaceVisible) && !(f->flags & kFaceSubObject)) draw[end++] = f;
    if (end - first > 1) sort_draw_list(draw + first, end - first);
    for (int k = first; k < end; ++k) {
      ScreenVertex** polygon =
          clip_polygon(*static_cast<MeshFace*>(draw[k]), g_screen_vertices, model.point_count + 5, 0);
      if (!polygon) continue;
      ++counts.polygons;
      counts.corners += g_clip_count;
    }
    counts.faces += end - first;
  }
  return counts;
}

void BM_SceneGeometry(benchmark::State& state) {
  BenchScene& s = bench_scene();
  g_view_window = s.view;
  FrameCounts counts;
  const long allocations = bench_allocations();
  for (auto _ : state) {
    counts = scene_geometry(s);
    benchmark::DoNotOptimize(counts);
    benchmark::ClobberMemory();
  }
  const long per_frame = (bench_allocations() - allocations) / static_cast<long>(state.iterations());
  if (per_frame != 0) state.SkipWithError("a frame allocates");
  state.counters["objects"] = counts.objects;
  state.counters["faces"] = counts.faces;
  state.counters["polygons"] = counts.polygons;
  state.counters["corners"] = counts.corners;
  state.counters["coverage"] = s.coverage;
  state.counters["allocs/frame"] = static_cast<double>(per_frame);
}
BENCHMARK(BM_SceneGeometry)->Unit(benchmark::kMicrosecond);
BENCHMARK_BESIDE(BM_SceneGeometry, BM_PlainTransform3x4);

// Every vertex of every model through its model-to-camera matrix in 64-bit products.
void BM_PlainTransform3x4(benchmark::State& state) {
  BenchScene& s = bench_scene();
  static int32_t out[kScreenVertexCount][3];
  long vertices = 0;
  for (auto _ : state) {
    vertices = 0;
    for (const SpaceObject& o : s.objects) {
      const Mesh& model = *o.model;
      Matrix34 m;
      matrix_concat(&m, s.camera, o.placement);
      const int shift = model.vertex_shift;
      for (int i = 0; i < model.point_count; ++i) {
        const MeshPoint& p = model.points[i];
        const int64_t x = int64_t{p.x} << shift, y = int64_t{p.y} << shift, z = int64_t{p.z} << shift;
        for (int r = 0; r < 3; ++r)
          out[i][r] = static_cast<int32_t>(((m.m[r][0] * x + m.m[r][1] * y + m.m[r][2] * z) >> 35) + m.m[r][3]);
      }
      vertices += model.point_count;
      benchmark::DoNotOptimize(out);
    }
    benchmark::ClobberMemory();
  }
  state.counters["vertices"] = static_cast<double>(vertices);
}
BENCHMARK(BM_PlainTransform3x4)->Unit(benchmark::kMicrosecond);

}  // namespace
