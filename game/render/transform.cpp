// The mesh and terrain transforms, the draw-list sort and matrix concatenation. Products are
// formed in 64 bits (128 where a 64-bit product could overflow on extreme data) and no sum
// wraps; values stored into the 32-bit vertex and item fields saturate.
#include "render/transform.h"

#include <bit>
#include <cstddef>
#include <cstdarg>
#include <cstdio>
#include <vector>

#include "gfx/gfx_links.h"
#include "i32/console.h"
#include "raster/reciprocal.h"
#include "raster/lanes.h"
#include "render/clipper.h"
#include "world/mesh.h"

namespace {

constexpr Vec3 kLightFromViewer = {0, 0, -kFixedOne30};
constexpr int32_t kShadeMask = 0x3FFFFF;
constexpr int32_t kShadeHalf = 0x200000;
constexpr int kSizeCullRadii = 192;
constexpr int kFarTerrainSizeCullRadii = 24;

int64_t abs64(int64_t v) { return v < 0 ? -v : v; }

// The high 32 bits of a 64-bit product, and the high 16 bits of a 32-bit value or product.
int64_t hi32(int64_t p) { return p >> 32; }
int64_t hi16(int64_t v) { return v >> 16; }

// v x 2^shift, a negative shift flooring: a scale fixed for a whole mesh, made as two shifts
// (one of them by 0) without a test for each value.
struct Pow2 {
  int left, right;
  explicit Pow2(int shift) : left(shift > 0 ? shift : 0), right(shift < 0 ? -shift : 0) {}
  int64_t operator()(int64_t v) const { return (v << left) >> right; }
};

// The same scale known when compiled: face centres of object meshes and of the terrain are
// scaled by 1/8, and a constant shift spares the two variable ones on every axis of every face.
template <int Shift>
struct FixedPow2 {
  int64_t operator()(int64_t v) const {
    if constexpr (Shift >= 0)
      return v << Shift;
    else
      return v >> -Shift;
  }
};

// Whether a x b / c (truncated) - r >= z, for a >= 0; a zero c counts as an endless
// quotient. With b >= 0 and c > 0 the test needs no division: floor(q) >= z + r is
// q >= z + r.
bool scaled_reaches(int64_t a, int32_t b, int32_t c, int64_t r, int64_t z) {
  if (c > 0 && b >= 0) {
    // Below 2^32 and 2^31 in size both products fit 64 bits: the usual case.
    const int64_t zr = z + r;
    if ((a >> 32) == 0 && zr == static_cast<int32_t>(zr)) [[likely]]
      return a * b >= zr * c;
    return static_cast<__int128>(a) * b >= static_cast<__int128>(zr) * c;
  }
  if (c == 0) return true;
  return static_cast<int64_t>(static_cast<__int128>(a) * b / c) - r >= z;
}

// ---- models that cannot be drawn ----

std::vector<const void*> g_reported;

__attribute__((format(printf, 3, 4))) void report_once(const void* model, const char* name, const char* format,
                                                       ...) {
  for (const void* m : g_reported)
    if (m == model) return;
  FILE* log = gfx_debug_log(2);
  if (!log) return;
  g_reported.push_back(model);
  char what[160];
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(what, sizeof what, format, ap);
  va_end(ap);
  i_fprintf(log, "Model %s: %s, not drawn\n", name && *name ? name : "?", what);
}

void cull_all(RenderItem* const* face_lists) {
  for (RenderItem* const* list = face_lists; *list; ++list)
    for (RenderItem* item = *list; item; item = item->next) item->flags &= ~kFaceVisible;
}

// The face's vertices that the transform marks exist: a list the clippers take, and no
// index at or past the mesh's vertex count. A fault is logged once per model.
[[gnu::always_inline]] inline bool face_indices_fit(const MeshFace& f, int marked, int points, const void* model, const char* name) {
  if (f.count > kFaceIndicesMax || f.count < marked) {
    report_once(model, name, "a face of %d indices", f.count);
    return false;
  }
  for (int i = 0; i < f.count; ++i) {
    const int index = static_cast<uint16_t>(f.indices[i]);
    if (index >= points) {
      report_once(model, name, "a face with vertex %d of %d", index, points);
      return false;
    }
  }
  return true;
}

[[gnu::always_inline]] inline void mark_vertices(const MeshFace& f, int marked, ScreenVertex* vertices) {
  const uint8_t bits = (f.flags & kFaceShaded) ? kVertexUsed | kVertexShaded : kVertexUsed;
  for (int i = 0; i < marked; ++i) vertices[static_cast<uint16_t>(f.indices[i])].state |= bits;
}

// The same, listing each vertex the first time it is marked: the transform then works through
// the list rather than testing every vertex of the mesh, a test that would follow no pattern.
int g_marked[kScreenVertexCount + 1];  // one spare: a vertex marked again is written past the last

[[gnu::always_inline]] inline void mark_vertices(const MeshFace& f, int marked, ScreenVertex* vertices, int* listed) {
  const uint8_t bits = (f.flags & kFaceShaded) ? kVertexUsed | kVertexShaded : kVertexUsed;
  for (int i = 0; i < marked; ++i) {
    const int index = static_cast<uint16_t>(f.indices[i]);
    ScreenVertex& v = vertices[index];
    g_marked[*listed] = index;
    *listed += v.state == 0;
    v.state |= bits;
  }
}

// ---- the bounding-sphere cull shared by both transforms ----

// Camera-space coordinate `row` of a face centre: the high halves of the rotation's products,
// scaled by 2^shift, plus the translation.
// The camera widened once, so that each product reads its factor as it is.
struct WideMatrix {
  int64_t m[3][4];
  explicit WideMatrix(const Matrix34& a) {
    for (int i = 0; i < 3; ++i)
      for (int k = 0; k < 4; ++k) m[i][k] = a.m[i][k];
  }
};

template <class Scale>
int64_t centre_axis(const WideMatrix& m, int row, const Vec3& c, Scale scale) {
  const int64_t sum = hi32(m.m[row][0] * c.x) + hi32(m.m[row][1] * c.y) + hi32(m.m[row][2] * c.z);
  return scale(sum) + m.m[row][3];
}

template <class Scale>
struct ViewCull {
  const WideMatrix& camera;
  Scale centre_scale;
  uint32_t limit;
  int32_t half_width, half_height;
};

// Writes the item's camera-space centre axis by axis (z, y, x) and culls it on its sphere of
// radius r: behind the eye, beyond the distance limit, too small for its distance (by the
// caller's rule) or outside a side of the view. True when it may be seen; c then holds the
// centre.
template <class Scale, class TooSmall>
bool sphere_in_view(RenderItem& item, int64_t r, const ViewCull<Scale>& v, TooSmall too_small, int64_t c[3]) {
  const int64_t z = centre_axis(v.camera, 2, item.position, v.centre_scale);
  item.view_position.z = saturate32(z);
  if (z + r < 0 || abs64(z) > v.limit || too_small(abs64(z))) return false;
  const int64_t y = centre_axis(v.camera, 1, item.position, v.centre_scale);
  item.view_position.y = saturate32(y);
  if (abs64(y) > v.limit || scaled_reaches(abs64(y), v.half_width, v.half_height, r, z)) return false;
  const int64_t x = centre_axis(v.camera, 0, item.position, v.centre_scale);
  item.view_position.x = saturate32(x);
  if (abs64(x) > v.limit || abs64(x) - r >= z) return false;
  c[0] = x;
  c[1] = y;
  c[2] = z;
  return true;
}

// The facing test: false when the face looks away and is not double-sided; a double-sided
// face seen from behind gets its normal turned and kFaceReversed.
[[gnu::always_inline]] inline bool faces_viewer(MeshFace& f, int64_t normal[3], const int64_t c[3]) {
  int64_t p0, p1, p2, dot;
  bool negative;
  if (!__builtin_mul_overflow(normal[0], c[0], &p0) && !__builtin_mul_overflow(normal[1], c[1], &p1) &&
      !__builtin_mul_overflow(normal[2], c[2], &p2) && !__builtin_add_overflow(p0, p1, &dot) &&
      !__builtin_add_overflow(dot, p2, &dot))
    negative = dot < 0;
  else  // only for extreme normals or centres
    negative = static_cast<__int128>(normal[0]) * c[0] + static_cast<__int128>(normal[1]) * c[1] +
                   static_cast<__int128>(normal[2]) * c[2] <
               0;
  if (!negative) return true;
  if (!(f.flags & kFaceDoubleSided)) return false;
  for (int k = 0; k < 3; ++k) normal[k] = -normal[k];
  f.flags |= kFaceReversed;
  return true;
}

// A flat shade level 0..63 from a dot product whose unit is 2^(shift + 5).
int16_t flat_shade(int64_t dot, int shift) { return static_cast<int16_t>(63 - (((dot >> shift) + 32) & 62)); }

// y_clip and the outcode of a transformed vertex; rh: the reciprocal of half_height.
[[gnu::always_inline]] inline void finish_vertex(ScreenVertex& out, int64_t x, int64_t y, int64_t z, int32_t half_width,
                                                 int32_t half_height, const Reciprocal& rh) {
  out.x = saturate32(x);
  out.y = saturate32(y);
  out.z = saturate32(z);
  const int64_t p = int64_t{out.y} * half_width;
  int64_t q, r;
  if (half_height > 0 && p == static_cast<int32_t>(p)) {
    // The usual case: a 32-bit quotient, truncated.
    if (floor_divide<0>(p, rh, &q, &r)) [[likely]]
      out.y_clip = static_cast<int32_t>(q + (r != 0 && p < 0 ? 1 : 0));
    else
      out.y_clip = static_cast<int32_t>(p) / half_height;
  } else {
    out.y_clip = half_height ? saturate32(p / half_height) : p < 0 ? INT32_MIN : INT32_MAX;
  }
  out.outcode = screen_outcode(out.x, out.y_clip, out.z);
  out.shade2 = 0;
}

// Camera-space coordinate `row` of a model point shifted to p: the high halves of the
// rotation's products plus the translation.
template <class Wide>
int64_t point_axis(const Matrix34& m, int row, const int64_t p[3]) {
  return static_cast<int64_t>((static_cast<Wide>(m.m[row][0]) * p[0]) >> 32) +
         static_cast<int64_t>((static_cast<Wide>(m.m[row][1]) * p[1]) >> 32) +
         static_cast<int64_t>((static_cast<Wide>(m.m[row][2]) * p[2]) >> 32) + m.m[row][3];
}

// Step 4 of transform_faces: what every marked vertex needs.
struct PointTransform {
  const MeshPoint* points;
  ScreenVertex* vertices;
  const Matrix34& camera;
  int32_t half_width, half_height;
  Reciprocal rh;
  Pow2 scale;
  int64_t light[3];
  int64_t view[3];

  // One vertex. Wide: the product type, 128 bits once a shifted coordinate no longer fits
  // 32 bits.
  template <class Wide>
  void one(int i) const {
    ScreenVertex& v = vertices[i];
    const MeshPoint& point = points[i];
    const int64_t p[3] = {scale(point.x), scale(point.y), scale(point.z)};
    finish_vertex(v, point_axis<Wide>(camera, 0, p), point_axis<Wide>(camera, 1, p), point_axis<Wide>(camera, 2, p),
                  half_width, half_height, rh);
    const int64_t n[3] = {int64_t{point.normal[0]} * 256, int64_t{point.normal[1]} * 256,
                          int64_t{point.normal[2]} * 256};
    if (v.state & kVertexShaded) {
      const int64_t d = hi16(n[0] * light[0]) + hi16(n[1] * light[1]) + hi16(n[2] * light[2]);
      v.shade = static_cast<int32_t>(kShadeMask - (((d << 10) + kShadeHalf) & kShadeMask));
    }
    // The specular term is summed in 16 bits.
    const int16_t specular = static_cast<int16_t>(hi16(n[0] * view[0]) + hi16(n[1] * view[1]) + hi16(n[2] * view[2]));
    const int brightness = specular * 4 > 0xFFFF ? 0xFFFF : specular * 4;
    v.shade2 = static_cast<uint16_t>(specular >= 0 ? brightness : v.shade2);
  }
};

template <class Wide>
void transform_points(const PointTransform& t, int listed) {
  for (int k = 0; k < listed; ++k) t.one<Wide>(g_marked[k]);
}

#if defined(__x86_64__)
// One vertex's results from the lanes: x, y, z and y_clip as four int32s, and a word with
// shade2 and the outcode (bits 24-31) in its low half and the shade in its high one.
inline void put_lane(ScreenVertex& v, __m128i xyzc, uint64_t word) {
  static_assert(offsetof(ScreenVertex, y) == 4 && offsetof(ScreenVertex, z) == 8 && offsetof(ScreenVertex, y_clip) == 12);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(&v.x), xyzc);
  v.shade2 = static_cast<uint16_t>(word);
  v.outcode = static_cast<uint8_t>(word >> 24);
  if (v.state & kVertexShaded) v.shade = static_cast<int32_t>(word >> 32);
}

// The same marked vertices four or eight at a time: see render/transform_lanes.h.
namespace vertex4 {
#define VORK_LANES_TARGET VORK_TARGET_AVX2
#include "render/transform_lanes.h"
#undef VORK_LANES_TARGET
}  // namespace vertex4

// GCC 12's 512-bit intrinsics start from an undefined vector that draws false
// uninitialised-value warnings.
#if !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
namespace vertex8 {
#define VORK_LANES_TARGET VORK_TARGET_AVX512
#include "render/transform_lanes.h"
#undef VORK_LANES_TARGET
}  // namespace vertex8
#if !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#endif

// Steps 1-3 of transform_faces: culls, shades and marks the faces; gives the count of listed
// vertices.
template <class Scale>
int cull_faces(RenderItem* const* face_lists, const Mesh& mesh, ScreenVertex* vertices, const ViewCull<Scale>& cull,
               const int64_t (&rotation_in)[3][3], const int64_t (&light_in)[3]) {
  const int points = static_cast<uint16_t>(mesh.point_count);
  int64_t rotation[3][3], light_high[3];
  for (int i = 0; i < 3; ++i) {
    light_high[i] = light_in[i];
    for (int k = 0; k < 3; ++k) rotation[i][k] = rotation_in[i][k];
  }
  int listed = 0;
  for (RenderItem* const* list = face_lists; *list; ++list) {
    for (RenderItem* item = *list; item; item = item->next) {
      if (!(item->flags & kFaceVisible)) continue;
      item->flags &= ~kFaceVisible;
      const uint32_t flags = item->flags;
      const int64_t r = cull.centre_scale(int64_t{item->radius} << 5);
      const bool size_exempt =
          (flags & kFaceNoSizeCull) || (flags & (kObjectFlagBase | kItemProjectile)) == (kObjectFlagBase | kItemProjectile);
      auto too_small = [&](int64_t depth) { return !size_exempt && depth > kSizeCullRadii * r; };
      int64_t c[3];
      if (!sphere_in_view(*item, r, cull, too_small, c)) continue;
      if (flags & kItemNotTransformed) {
        item->flags |= kFaceVisible;
        continue;
      }
      MeshFace& f = static_cast<MeshFace&>(*item);
      const int marked = (flags & kFaceClosed) ? f.count - 1 : f.count;
      if (!face_indices_fit(f, marked, points, &mesh, mesh.name)) continue;
      int64_t normal[3];
      for (int i = 0; i < 3; ++i)
        normal[i] = rotation[i][0] * f.normal[0] + rotation[i][1] * f.normal[1] + rotation[i][2] * f.normal[2];
      if (!faces_viewer(f, normal, c)) continue;
      if (!(flags & kFaceNoFlatShade))
        f.shade = flat_shade(hi16(hi16(normal[0]) * light_high[0]) + hi16(hi16(normal[1]) * light_high[1]) +
                                 hi16(hi16(normal[2]) * light_high[2]),
                             6);
      f.flags |= kFaceVisible;
      mark_vertices(f, marked, vertices, &listed);
    }
  }
  return listed;
}

}  // namespace

const Vec3* g_light_direction = &kLightFromViewer;
TerrainMesh g_terrain_mesh;

void transform_faults_reset() { g_reported.clear(); }

void transform_faces(RenderItem* const* face_lists, const Mesh& mesh, ScreenVertex* vertices,
                     const Matrix34& camera, const Matrix34& orientation, int32_t half_width,
                     int32_t half_height, int scale_shift, int vertex_shift, Vec3 view_vector) {
  transform_faces(face_lists, mesh, vertices, camera, orientation, half_width, half_height, scale_shift,
                  vertex_shift, view_vector, screen_vertices_from(vertices));
}

void transform_faces(RenderItem* const* face_lists, const Mesh& mesh, ScreenVertex* vertices,
                     const Matrix34& camera_in, const Matrix34& orientation, int32_t half_width,
                     int32_t half_height, int scale_shift, int vertex_shift, Vec3 view_vector, int vertex_end) {
  const int points = static_cast<uint16_t>(mesh.point_count);
  if (points > vertex_end) {
    report_once(&mesh, mesh.name, "%d vertices beyond the %d records left", points, vertex_end);
    cull_all(face_lists);
    return;
  }
  for (int i = 0; i < points; ++i) vertices[i].state = 0;

  // The light in model space, from the high halves of the light and the orientation's columns.
  const Vec3& l = *g_light_direction;
  const int64_t light_high[3] = {hi16(l.x), hi16(l.y), hi16(l.z)};
  int64_t light[3];
  for (int j = 0; j < 3; ++j)
    light[j] = hi16(light_high[0] * hi16(orientation.m[0][j])) + hi16(light_high[1] * hi16(orientation.m[1][j])) +
               hi16(light_high[2] * hi16(orientation.m[2][j]));

  // Local copies: the face records written below cannot alias them.
  const Matrix34 camera = camera_in;
  const WideMatrix wide(camera);
  int64_t rotation[3][3];
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) rotation[i][k] = hi16(orientation.m[i][k]);
  const auto limit = static_cast<uint32_t>(mesh.distance_limit);
  const int listed =
      scale_shift == 5
          ? cull_faces(face_lists, mesh, vertices, ViewCull<FixedPow2<-3>>{wide, {}, limit, half_width, half_height},
                       rotation, light_high)
          : cull_faces(face_lists, mesh, vertices,
                       ViewCull<Pow2>{wide, Pow2(2 - scale_shift), limit, half_width, half_height}, rotation,
                       light_high);

  // Shifts beyond a coordinate's width are taken as the widest.
  const int shift = vertex_shift < -31 ? -31 : vertex_shift > 31 ? 31 : vertex_shift;
  const PointTransform t{mesh.points,
                         vertices,
                         camera,
                         half_width,
                         half_height,
                         reciprocal(half_height),
                         Pow2(shift),
                         {light[0], light[1], light[2]},
                         {hi16(view_vector.x), hi16(view_vector.y), hi16(view_vector.z)}};
  if (shift > 16)
    transform_points<__int128>(t, listed);
#if defined(__x86_64__)
  else if (half_height > 0 && lane_width() == 8)
    vertex8::transform_points_lanes<Lanes8>(t, listed);
  else if (half_height > 0 && lane_width() == 4)
    vertex4::transform_points_lanes<Lanes4>(t, listed);
#endif
  else
    transform_points<int64_t>(t, listed);
}

void transform_terrain(const TerrainMesh& mesh, ScreenVertex* vertices, const Matrix34& camera,
                       const Matrix34& orientation, int32_t half_width, int32_t half_height) {
  transform_terrain(mesh, vertices, camera, orientation, half_width, half_height, screen_vertices_from(vertices));
}

void transform_terrain(const TerrainMesh& mesh, ScreenVertex* vertices, const Matrix34& camera,
                       const Matrix34& orientation, int32_t half_width, int32_t half_height, int vertex_end) {
  constexpr int kTriangle = 3;
  const int points = mesh.vertex_count;
  RenderItem* faces[] = {mesh.faces, nullptr};
  if (points > vertex_end) {
    report_once(&mesh, "terrain", "%d vertices beyond the %d records left", points, vertex_end);
    if (mesh.faces) cull_all(faces);
    return;
  }
  for (int i = 0; i < points; ++i) vertices[i].state = 0;

  const Vec3& l = *g_light_direction;
  const int64_t light_camera[3] = {l.x, l.y, l.z};
  int64_t light[3];
  for (int j = 0; j < 3; ++j)
    light[j] = hi32(l.x * int64_t{orientation.m[0][j]}) + hi32(l.y * int64_t{orientation.m[1][j]}) +
               hi32(l.z * int64_t{orientation.m[2][j]});

  const WideMatrix wide(camera);
  const ViewCull<FixedPow2<-3>> cull{wide, {}, static_cast<uint32_t>(mesh.distance_limit), half_width, half_height};
  for (MeshFace* f = mesh.faces; f; f = static_cast<MeshFace*>(f->next)) {
    if (!(f->flags & kFaceVisible)) continue;
    f->flags &= ~kFaceVisible;
    const uint32_t flags = f->flags;
    const int64_t r = int64_t{f->radius} * 2 + 1;
    auto too_small = [&](int64_t depth) {
      if (flags & kFaceNoSizeCull) return false;
      if (flags & kItemFarTerrain) depth >>= 3;
      return depth > ((flags & kObjectFlagBase) ? kFarTerrainSizeCullRadii : kSizeCullRadii) * r;
    };
    int64_t c[3];
    if (!sphere_in_view(*f, r, cull, too_small, c)) continue;
    if (flags & kTerrainNotTransformed) {
      f->flags |= kFaceVisible;
      continue;
    }
    if (!face_indices_fit(*f, kTriangle, points, &mesh, "terrain")) continue;
    if (!(flags & kFaceLine)) {
      int64_t normal[3];
      for (int i = 0; i < 3; ++i)
        normal[i] = hi32(int64_t{orientation.m[i][0]} * f->normal[0]) + hi32(int64_t{orientation.m[i][1]} * f->normal[1]) +
                    hi32(int64_t{orientation.m[i][2]} * f->normal[2]);
      if (!faces_viewer(*f, normal, c)) continue;
      f->shade = flat_shade(hi32(normal[0] * light_camera[0]) + hi32(normal[1] * light_camera[1]) +
                                hi32(normal[2] * light_camera[2]),
                            8);
    }
    f->flags |= kFaceVisible;
    mark_vertices(*f, kTriangle, vertices);
  }

  const Reciprocal rh = reciprocal(half_height);
  for (int i = 0; i < points; ++i) {
    ScreenVertex& v = vertices[i];
    if (!(v.state & kVertexUsed)) continue;
    const TerrainVertex& t = mesh.vertices[i];
    const int64_t p[3] = {t.x, t.y, t.z};
    int64_t axis[3];
    for (int row = 0; row < 3; ++row)
      axis[row] = ((hi32(camera.m[row][0] * p[0]) + hi32(camera.m[row][1] * p[1]) + hi32(camera.m[row][2] * p[2]))
                   << 2) +
                  camera.m[row][3];
    finish_vertex(v, axis[0], axis[1], axis[2], half_width, half_height, rh);
    if (v.state & kVertexShaded) {
      int64_t d = 0;
      for (int k = 0; k < 3; ++k) d += hi32(int64_t{static_cast<int32_t>(t.normal[k]) << 24} * light[k]);
      // Normals of unit 127 against a light of unit 2^28: d >> 6 stays within one turn of the
      // shade, so that a vertex lit squarely is brightest and one facing away darkest.
      v.shade = static_cast<int32_t>((kShadeMask - ((d >> 6) + kShadeHalf)) & kShadeMask);
    }
  }
}

namespace {

// What the sort compares of an item, beside the item: the near and far ends of its depth
// range (depth -+ radius) and an order key, its class above its depth reversed, the class 2 for
// objects, 1 for effect faces and 0 for other faces. Kept together, so that the comparisons
// read neither the items nor their flags.
struct SortKey {
  int64_t near, far;
  int64_t order;  // class x 2^33 + 2^31 - depth: greater for a higher class, then a nearer item
  RenderItem* item;
};

SortKey sort_key(RenderItem* item) {
  const int64_t kind = (item->flags & kObjectFlagBase) ? 2 : (item->flags & kFaceEffect) ? 1 : 0;
  const int64_t z = item->view_position.z, r = item->radius;
  return {z - r, z + r, (kind << 33) + (int64_t{1} << 31) - z, item};
}

// Item a (earlier in the list) must be drawn after item b: unless a lies wholly behind b, when
// it lies wholly in front, or else when its class is higher, or the same and its depth no
// greater. (a.z > b.z + a.r + b.r is a.near > b.far; a.z <= b.z - a.r - b.r is
// a.far <= b.near.) Worked out whole, without branches on the way: the outcomes follow no
// pattern.
bool must_follow(const SortKey& a, const SortKey& b) {
  return (a.near <= b.far) & ((a.far <= b.near) | (a.order >= b.order));
}

// An order key (below 2^35) above the place of its item in the list: one word that compares
// by the key and names the item.
struct OrderWord {
  uint64_t word;
};
constexpr int kPlaceBits = 12;
constexpr uint64_t kPlaceMask = (uint64_t{1} << kPlaceBits) - 1;

SortKey sort_key_of(RenderItem* item) { return sort_key(item); }
const SortKey& sort_key_of(const SortKey& key) { return key; }

constexpr int kSortKeys = 4096;
static_assert(kSortKeys <= 1 << kPlaceBits);
SortKey g_sort_keys[kSortKeys];
OrderWord g_order_words[kSortKeys];

// The Shell sort, each insertion holding its moving item aside: the item that moves ahead by a
// gap is always the one compared next, so shifting the others past it makes the very
// comparisons and the very order of the swaps it stands for.
template <class Item>
void shell_sort(Item* items, int n) {
  const int passes = std::bit_width(static_cast<unsigned>(n)) - 1;
  int gap = n / 2;
  for (int pass = 0; pass < passes; ++pass, gap /= 2)
    for (int i = 0; i < n - gap; ++i) {
      const Item moving = items[i + gap];
      const auto key = sort_key_of(moving);
      int j = i;
      for (; j >= 0 && must_follow(sort_key_of(items[j]), key); j -= gap) items[j + gap] = items[j];
      if (j != i) items[j + gap] = moving;
    }
}

// The same Shell sort on words, its first two steps of every insertion worked out without a
// branch: most items move by no more than one gap, so whether they move follows no pattern,
// while a move of two gaps or more is rare. The comparisons, their outcomes and the moves are
// those of the loop above.
void shell_sort(OrderWord* items, int n) {
  uint64_t* w = &items[0].word;
  const int passes = std::bit_width(static_cast<unsigned>(n)) - 1;
  int gap = n / 2;
  for (int pass = 0; pass < passes; ++pass, gap /= 2)
    for (int i = 0; i < n - gap; ++i) {
      const uint64_t moving = w[i + gap];
      const uint64_t key = moving >> kPlaceBits;
      const uint64_t a0 = w[i];
      const bool c0 = a0 >> kPlaceBits >= key;
      const int i1 = i - gap;
      const uint64_t a1 = w[i1 >= 0 ? i1 : i];
      const bool c1 = c0 & (i1 >= 0) & (a1 >> kPlaceBits >= key);
      w[i + gap] = c0 ? a0 : moving;
      if (!c1) {
        w[i] = c0 ? moving : a0;
        continue;
      }
      w[i] = a1;
      int j = i1 - gap;
      for (; j >= 0 && w[j] >> kPlaceBits >= key; j -= gap) w[j + gap] = w[j];
      w[j + gap] = moving;
    }
}

// A short list of keys all unlike: each item goes where the count of smaller keys puts it,
// counted without a branch on any outcome. False when two keys are alike (two items would
// share a place), the items left as they were.
constexpr int kRankedMax = 32;
alignas(32) int64_t g_ranked_orders[kRankedMax + 3];
RenderItem* g_ranked[kRankedMax];

bool place_ranked(RenderItem** items, int n, uint64_t taken) {
  if (taken != (uint64_t{1} << n) - 1) return false;
  for (int i = 0; i < n; ++i) items[i] = g_ranked[i];
  return true;
}

bool rank_by_order_scalar(RenderItem** items, int n) {
  uint64_t taken = 0;
  for (int i = 0; i < n; ++i) {
    const int64_t order = g_sort_keys[i].order;
    int smaller = 0;
    for (int j = 0; j < n; ++j) smaller += g_sort_keys[j].order < order;
    g_ranked[smaller] = g_sort_keys[i].item;
    taken |= uint64_t{1} << smaller;
  }
  return place_ranked(items, n, taken);
}

#if defined(__x86_64__)
// Four keys to a lane group, the last group padded with a key above every real one.
VORK_TARGET_AVX2 bool rank_by_order_lanes(RenderItem** items, int n) {
  const int groups = (n + 3) / 4;
  for (int i = 0; i < n; ++i) g_ranked_orders[i] = g_sort_keys[i].order;
  for (int i = n; i < 4 * groups; ++i) g_ranked_orders[i] = INT64_MAX;
  __m256i orders[kRankedMax / 4];
  for (int g = 0; g < groups; ++g)
    orders[g] = _mm256_load_si256(reinterpret_cast<const __m256i*>(g_ranked_orders + 4 * g));
  uint64_t taken = 0;
  for (int i = 0; i < n; ++i) {
    const __m256i order = _mm256_set1_epi64x(g_ranked_orders[i]);
    int smaller = 0;
    for (int g = 0; g < groups; ++g)
      smaller += std::popcount(
          static_cast<unsigned>(_mm256_movemask_pd(_mm256_castsi256_pd(_mm256_cmpgt_epi64(order, orders[g])))));
    g_ranked[smaller] = g_sort_keys[i].item;
    taken |= uint64_t{1} << smaller;
  }
  return place_ranked(items, n, taken);
}
#endif

bool rank_by_order(RenderItem** items, int n) {
#if defined(__x86_64__)
  if (lane_width() >= 4) return rank_by_order_lanes(items, n);
#endif
  return rank_by_order_scalar(items, n);
}

// Two kinds of list make every comparison of the sort one of order keys alone, an earlier
// item following exactly when its key is no smaller:
// - items of one class, none with a negative radius: the earlier item must follow exactly
//   when its depth is no greater (then the ranges meet; a greater depth lies wholly in front
//   only with a negative radius), which is its key being no smaller;
// - lists whose depth ranges all overlap, each pair of them (the farthest near end lies
//   nearer than the nearest far end).
// With no two keys alike that is a strict order, and the sort's last pass (a gap of 1) leaves
// the one list ascending by key, which ranking gives at once. Otherwise the Shell sort runs
// on one word an item.
void sort_by_order(RenderItem** items, int n) {
  if (n <= kRankedMax && rank_by_order(items, n)) return;
  for (int i = 0; i < n; ++i)
    g_order_words[i] = {static_cast<uint64_t>(g_sort_keys[i].order) << kPlaceBits | static_cast<uint64_t>(i)};
  shell_sort(g_order_words, n);
  for (int i = 0; i < n; ++i) items[i] = g_sort_keys[g_order_words[i].word & kPlaceMask].item;
}

}  // namespace

void sort_draw_list(RenderItem** items, int n) {
  if (n <= 0) return;
  if (n > kSortKeys) {
    shell_sort(items, n);
    return;
  }
  int64_t nearest_far = INT64_MAX, farthest_near = INT64_MIN, lowest_order = INT64_MAX, highest_order = INT64_MIN;
  int32_t radii = 0;
  for (int i = 0; i < n; ++i) {
    const SortKey& k = g_sort_keys[i] = sort_key(items[i]);
    nearest_far = k.far < nearest_far ? k.far : nearest_far;
    farthest_near = k.near > farthest_near ? k.near : farthest_near;
    lowest_order = k.order < lowest_order ? k.order : lowest_order;
    highest_order = k.order > highest_order ? k.order : highest_order;
    radii |= items[i]->radius;
  }
  // One class: every key within one class's span of 2^33.
  const bool one_class = lowest_order >> 33 == highest_order >> 33 && radii >= 0;
  if (one_class || farthest_near < nearest_far) {
    sort_by_order(items, n);
    return;
  }
  shell_sort(g_sort_keys, n);
  for (int i = 0; i < n; ++i) items[i] = g_sort_keys[i].item;
}

void matrix_concat(Matrix34* out, const Matrix34& a, const Matrix34& b) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) {
      // Bits 30..61 of the sum, plus a's translation in the last column. The products are exact
      // in 64 bits, and the low 64 bits of their sum, which hold those bits, come out the same
      // when the sum wraps.
      const uint64_t sum = static_cast<uint64_t>(int64_t{a.m[r][0]} * b.m[0][c]) +
                           static_cast<uint64_t>(int64_t{a.m[r][1]} * b.m[1][c]) +
                           static_cast<uint64_t>(int64_t{a.m[r][2]} * b.m[2][c]);
      const uint32_t rotated = static_cast<uint32_t>(sum >> 30);
      out->m[r][c] = static_cast<int32_t>(c == 3 ? rotated + static_cast<uint32_t>(a.m[r][3]) : rotated);
    }
}
