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
#include "raster/reciprocal_lanes.h"
#include "render/clipper.h"
#include "world/mesh.h"

namespace {

constexpr Vec3 kLightFromViewer = {0, 0, -kFixedOne30};
constexpr int32_t kShadeMask = 0x3FFFFF;
constexpr int32_t kShadeHalf = 0x200000;
constexpr int kSizeCullRadii = 192;
constexpr int kFarTerrainSizeCullRadii = 24;

int64_t abs64(int64_t v) { return v < 0 ? -v : v; }

// Nearly every value fits: one comparison finds it so.
int32_t saturate32(int64_t v) {
  const int32_t low = static_cast<int32_t>(v);
  if (low == v) [[likely]]
    return low;
  return v < 0 ? INT32_MIN : INT32_MAX;
}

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

bool g_lanes_allowed = true;
bool g_lanes512_allowed = true;

#if defined(__x86_64__)
// The same four marked vertices at a time, one in each 64-bit lane, for shifts up to 16 (every
// shifted coordinate fits 32 bits, so _mm256_mul_epi32 forms each product exactly) and a
// positive half height. A group with a coordinate beyond 32 bits or a y_clip quotient the
// reciprocal cannot vouch for goes through the scalar path whole.

// Eight bytes of each of the four records from `offset`, a record in each lane.
VORK_TARGET_AVX2 inline __m256i point_bytes(const MeshPoint* points, const int* index, int offset) {
  const auto* base = reinterpret_cast<const uint8_t*>(points);
  __m128i at[4];
  for (int j = 0; j < 4; ++j)
    at[j] = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(base + size_t{static_cast<unsigned>(index[j])} * sizeof(MeshPoint) + offset));
  return _mm256_set_m128i(_mm_unpacklo_epi64(at[2], at[3]), _mm_unpacklo_epi64(at[0], at[1]));
}

// The high 32 bits of each 64-bit lane plus 2^31: with the sign bit turned over, a logical
// shift floors as the arithmetic one AVX2 lacks.
VORK_TARGET_AVX2 inline __m256i high_biased(__m256i p) {
  return _mm256_srli_epi64(_mm256_xor_si256(p, _mm256_set1_epi64x(INT64_MIN)), 32);
}

// point_axis in the lanes; row[3] holds the translation less the three biases.
VORK_TARGET_AVX2 inline __m256i axis_lanes(const __m256i row[4], __m256i x, __m256i y, __m256i z) {
  const __m256i s = _mm256_add_epi64(high_biased(_mm256_mul_epi32(row[0], x)), high_biased(_mm256_mul_epi32(row[1], y)));
  return _mm256_add_epi64(_mm256_add_epi64(s, high_biased(_mm256_mul_epi32(row[2], z))), row[3]);
}

// The high 16 bits of n x 256 x f for |n x f| < 2^31: (n x f) >> 8 in the low 32 bits.
VORK_TARGET_AVX2 inline __m256i dot_lanes(const __m256i n[3], const __m256i f[3]) {
  __m256i sum = _mm256_srai_epi32(_mm256_mul_epi32(n[0], f[0]), 8);
  sum = _mm256_add_epi32(sum, _mm256_srai_epi32(_mm256_mul_epi32(n[1], f[1]), 8));
  return _mm256_add_epi32(sum, _mm256_srai_epi32(_mm256_mul_epi32(n[2], f[2]), 8));
}

// b in the lanes a comparison set.
VORK_TARGET_AVX2 inline __m256i lane_bit(__m256i set, int64_t b) { return _mm256_and_si256(set, _mm256_set1_epi64x(b)); }

// One vertex's results from the lanes: x, y, z and y_clip as four int32s, and a word with
// shade2 and the outcode (bits 24-31) in its low half and the shade in its high one.
inline void put_lane(ScreenVertex& v, __m128i xyzc, uint64_t word) {
  static_assert(offsetof(ScreenVertex, y) == 4 && offsetof(ScreenVertex, z) == 8 && offsetof(ScreenVertex, y_clip) == 12);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(&v.x), xyzc);
  v.shade2 = static_cast<uint16_t>(word);
  v.outcode = static_cast<uint8_t>(word >> 24);
  if (v.state & kVertexShaded) v.shade = static_cast<int32_t>(word >> 32);
}

VORK_TARGET_AVX2 void transform_points_lanes(const PointTransform& t, int listed) {
  __m256i rows[3][4];
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) rows[r][c] = _mm256_set1_epi64x(t.camera.m[r][c]);
    rows[r][3] = _mm256_set1_epi64x(int64_t{t.camera.m[r][3]} - 3 * (int64_t{1} << 31));
  }
  // The light's terms lie within 3 x 2^14 and the view's within 2^15, the normals within 2^7.
  __m256i light[3], view[3];
  for (int c = 0; c < 3; ++c) {
    light[c] = _mm256_set1_epi64x(t.light[c]);
    view[c] = _mm256_set1_epi64x(t.view[c]);
  }
  const __m128i left = _mm_cvtsi32_si128(t.scale.left), right = _mm_cvtsi32_si128(t.scale.right);
  const __m256d width = _mm256_set1_pd(t.half_width), den = _mm256_set1_pd(t.half_height);
  const __m256d inv = _mm256_set1_pd(t.rh.inv);
  const __m256i bias = _mm256_set1_epi64x(int64_t{1} << 31), high = _mm256_set1_epi64x(~int64_t{0xFFFFFFFF});
  const __m256i pack = _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6);
  int k = 0;
  for (; k + 4 <= listed; k += 4) {
    const int* index = g_marked + k;
    const __m256i a = point_bytes(t.points, index, 0);  // x, y, z, normals 0 and 1
    const __m256i b = point_bytes(t.points, index, 4);  // z, the three normals, render bytes
    const __m256i xz = _mm256_srai_epi32(_mm256_slli_epi32(a, 16), 16);
    __m256i p[3] = {xz, _mm256_srai_epi32(a, 16), _mm256_srli_epi64(xz, 32)};
    for (__m256i& c : p) c = _mm256_sra_epi32(_mm256_sll_epi32(c, left), right);
    const __m256i x = axis_lanes(rows[0], p[0], p[1], p[2]);
    const __m256i y = axis_lanes(rows[1], p[0], p[1], p[2]);
    const __m256i z = axis_lanes(rows[2], p[0], p[1], p[2]);
    const __m256i biased =
        _mm256_or_si256(_mm256_or_si256(_mm256_add_epi64(x, bias), _mm256_add_epi64(y, bias)), _mm256_add_epi64(z, bias));
    // y x half_width, exact in double while it fits 32 bits, as the scalar path requires.
    const __m256d py =
        _mm256_mul_pd(_mm256_cvtepi32_pd(_mm256_castsi256_si128(_mm256_permutevar8x32_epi32(y, pack))), width);
    __m256d ok = _mm256_and_pd(_mm256_cmp_pd(py, _mm256_set1_pd(-2147483648.0), _CMP_GE_OQ),
                               _mm256_cmp_pd(py, _mm256_set1_pd(2147483647.0), _CMP_LE_OQ));
    const __m256d q = reciprocal_lanes::floor_quotient(py, inv, den, &ok);
    if (!_mm256_testz_si256(biased, high) || _mm256_movemask_pd(ok) != 0xF) [[unlikely]] {
      for (int j = 0; j < 4; ++j) t.one<int64_t>(index[j]);
      continue;
    }
    // Truncated: a negative quotient with a remainder moves up by one.
    const __m256d inexact = _mm256_cmp_pd(_mm256_fnmadd_pd(q, den, py), _mm256_setzero_pd(), _CMP_NEQ_OQ);
    const __m256d up = _mm256_and_pd(_mm256_and_pd(inexact, _mm256_cmp_pd(py, _mm256_setzero_pd(), _CMP_LT_OQ)),
                                     _mm256_set1_pd(1));
    const __m256i clip = _mm256_cvtepi32_epi64(_mm256_cvttpd_epi32(_mm256_add_pd(q, up)));

    const __m256i minus_z = _mm256_sub_epi64(_mm256_setzero_si256(), z);
    __m256i code = lane_bit(_mm256_cmpgt_epi64(_mm256_set1_epi64x(kNearPlane), z), kOutNear);
    code = _mm256_or_si256(code, lane_bit(_mm256_cmpgt_epi64(x, z), kOutRight));
    code = _mm256_or_si256(code, lane_bit(_mm256_cmpgt_epi64(clip, z), kOutTop));
    code = _mm256_or_si256(code, lane_bit(_mm256_cmpgt_epi64(minus_z, clip), kOutBottom));
    code = _mm256_or_si256(code, lane_bit(_mm256_cmpgt_epi64(minus_z, x), kOutLeft));

    const __m256i n[3] = {_mm256_srai_epi32(_mm256_slli_epi32(b, 8), 24), _mm256_srai_epi32(b, 24),
                          _mm256_srai_epi32(_mm256_slli_epi32(_mm256_srli_epi64(b, 32), 24), 24)};
    const __m256i d = dot_lanes(n, light);
    const __m256i mask = _mm256_set1_epi32(kShadeMask);
    const __m256i shade = _mm256_sub_epi32(
        mask, _mm256_and_si256(_mm256_add_epi32(_mm256_slli_epi32(d, 10), _mm256_set1_epi32(kShadeHalf)), mask));
    const __m256i specular = _mm256_srai_epi32(_mm256_slli_epi32(dot_lanes(n, view), 16), 16);
    const __m256i shade2 = _mm256_max_epi32(
        _mm256_min_epi32(_mm256_slli_epi32(specular, 2), _mm256_set1_epi32(0xFFFF)), _mm256_setzero_si256());
    // Per lane the word put_lane takes.
    alignas(32) uint64_t words[4];
    _mm256_store_si256(reinterpret_cast<__m256i*>(words),
                       _mm256_blend_epi32(_mm256_or_si256(shade2, _mm256_slli_epi32(code, 24)),
                                          _mm256_slli_epi64(shade, 32), 0xAA));
    const __m256i xy = _mm256_blend_epi32(x, _mm256_slli_epi64(y, 32), 0xAA);
    const __m256i zc = _mm256_blend_epi32(z, _mm256_slli_epi64(clip, 32), 0xAA);
    const __m256i even = _mm256_unpacklo_epi64(xy, zc), odd = _mm256_unpackhi_epi64(xy, zc);
    const __m128i xyzc[4] = {_mm256_castsi256_si128(even), _mm256_castsi256_si128(odd),
                             _mm256_extracti128_si256(even, 1), _mm256_extracti128_si256(odd, 1)};
    for (int j = 0; j < 4; ++j) put_lane(t.vertices[index[j]], xyzc[j], words[j]);
  }
  for (; k < listed; ++k) t.one<int64_t>(g_marked[k]);
}

// The same eight vertices at a time where the processor has AVX-512, under the same terms, the
// last group masked. GCC 12's 512-bit intrinsics start from an undefined
// vector that draws false uninitialised-value warnings.
#if !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
VORK_TARGET_AVX512 inline __m512i axis_lanes512(const __m512i row[4], __m512i x, __m512i y, __m512i z) {
  const __m512i s = _mm512_add_epi64(_mm512_srai_epi64(_mm512_mul_epi32(row[0], x), 32),
                                     _mm512_srai_epi64(_mm512_mul_epi32(row[1], y), 32));
  return _mm512_add_epi64(_mm512_add_epi64(s, _mm512_srai_epi64(_mm512_mul_epi32(row[2], z), 32)), row[3]);
}

VORK_TARGET_AVX512 inline __m512i dot_lanes512(const __m512i n[3], const __m512i f[3]) {
  __m512i sum = _mm512_srai_epi32(_mm512_mul_epi32(n[0], f[0]), 8);
  sum = _mm512_add_epi32(sum, _mm512_srai_epi32(_mm512_mul_epi32(n[1], f[1]), 8));
  return _mm512_add_epi32(sum, _mm512_srai_epi32(_mm512_mul_epi32(n[2], f[2]), 8));
}

VORK_TARGET_AVX512 void transform_points_lanes512(const PointTransform& t, int listed) {
  __m512i rows[3][4];
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) rows[r][c] = _mm512_set1_epi64(t.camera.m[r][c]);
  __m512i light[3], view[3];
  for (int c = 0; c < 3; ++c) {
    light[c] = _mm512_set1_epi64(t.light[c]);
    view[c] = _mm512_set1_epi64(t.view[c]);
  }
  const __m128i left = _mm_cvtsi32_si128(t.scale.left), right = _mm_cvtsi32_si128(t.scale.right);
  const __m512d width = _mm512_set1_pd(t.half_width), den = _mm512_set1_pd(t.half_height);
  const __m512d inv = _mm512_set1_pd(t.rh.inv);
  const __m512i bias = _mm512_set1_epi64(int64_t{1} << 31), span = _mm512_set1_epi64(int64_t{1} << 32);
  const auto* base = reinterpret_cast<const uint8_t*>(t.points);
  static_assert(sizeof(MeshPoint) == 12);
  for (int k = 0; k < listed; k += 8) {
    // A last group of fewer lanes reads vertex 0 in the others and writes nothing of them.
    const int lanes = listed - k < 8 ? listed - k : 8;
    const auto live = static_cast<__mmask8>((1u << lanes) - 1);
    const int* index = g_marked + k;
    const __m256i at = _mm256_mullo_epi32(_mm256_maskz_loadu_epi32(live, index), _mm256_set1_epi32(12));
    const __m512i a = _mm512_i32gather_epi64(at, base, 1);      // x, y, z, normals 0 and 1
    const __m512i b = _mm512_i32gather_epi64(at, base + 4, 1);  // z, the three normals, render bytes
    const __m512i xz = _mm512_srai_epi32(_mm512_slli_epi32(a, 16), 16);
    __m512i p[3] = {xz, _mm512_srai_epi32(a, 16), _mm512_srli_epi64(xz, 32)};
    for (__m512i& c : p) c = _mm512_sra_epi32(_mm512_sll_epi32(c, left), right);
    const __m512i x = axis_lanes512(rows[0], p[0], p[1], p[2]);
    const __m512i y = axis_lanes512(rows[1], p[0], p[1], p[2]);
    const __m512i z = axis_lanes512(rows[2], p[0], p[1], p[2]);
    // Every coordinate within 32 bits.
    const __mmask8 fits = _mm512_cmplt_epu64_mask(_mm512_add_epi64(x, bias), span) &
                          _mm512_cmplt_epu64_mask(_mm512_add_epi64(y, bias), span) &
                          _mm512_cmplt_epu64_mask(_mm512_add_epi64(z, bias), span);
    const __m512d py = _mm512_mul_pd(reciprocal_lanes512::from_int32(_mm512_cvtepi64_epi32(y)), width);
    __mmask8 ok = _mm512_cmp_pd_mask(py, _mm512_set1_pd(-2147483648.0), _CMP_GE_OQ) &
                  _mm512_cmp_pd_mask(py, _mm512_set1_pd(2147483647.0), _CMP_LE_OQ);
    __m512d q = reciprocal_lanes512::floor_quotient(py, inv, den, &ok);
    if ((fits & ok & live) != live) [[unlikely]] {
      for (int j = 0; j < lanes; ++j) t.one<int64_t>(index[j]);
      continue;
    }
    // Truncated: a negative quotient with a remainder moves up by one.
    const __mmask8 up = _mm512_cmp_pd_mask(_mm512_fnmadd_pd(q, den, py), _mm512_setzero_pd(), _CMP_NEQ_OQ) &
                        _mm512_cmp_pd_mask(py, _mm512_setzero_pd(), _CMP_LT_OQ);
    q = _mm512_mask_add_pd(q, up, q, _mm512_set1_pd(1));
    const __m512i clip = _mm512_cvtepi32_epi64(reciprocal_lanes512::to_int32(q));

    const __m512i minus_z = _mm512_sub_epi64(_mm512_setzero_si512(), z);
    __m512i code = _mm512_maskz_set1_epi64(_mm512_cmplt_epi64_mask(z, _mm512_set1_epi64(kNearPlane)), kOutNear);
    code = _mm512_or_si512(code, _mm512_maskz_set1_epi64(_mm512_cmpgt_epi64_mask(x, z), kOutRight));
    code = _mm512_or_si512(code, _mm512_maskz_set1_epi64(_mm512_cmpgt_epi64_mask(clip, z), kOutTop));
    code = _mm512_or_si512(code, _mm512_maskz_set1_epi64(_mm512_cmpgt_epi64_mask(minus_z, clip), kOutBottom));
    code = _mm512_or_si512(code, _mm512_maskz_set1_epi64(_mm512_cmpgt_epi64_mask(minus_z, x), kOutLeft));

    const __m512i n[3] = {_mm512_srai_epi32(_mm512_slli_epi32(b, 8), 24), _mm512_srai_epi32(b, 24),
                          _mm512_srai_epi32(_mm512_slli_epi32(_mm512_srli_epi64(b, 32), 24), 24)};
    const __m512i d = dot_lanes512(n, light);
    const __m512i mask = _mm512_set1_epi32(kShadeMask);
    const __m512i shade = _mm512_sub_epi32(
        mask, _mm512_and_si512(_mm512_add_epi32(_mm512_slli_epi32(d, 10), _mm512_set1_epi32(kShadeHalf)), mask));
    const __m512i specular = _mm512_srai_epi32(_mm512_slli_epi32(dot_lanes512(n, view), 16), 16);
    const __m512i shade2 = _mm512_max_epi32(
        _mm512_min_epi32(_mm512_slli_epi32(specular, 2), _mm512_set1_epi32(0xFFFF)), _mm512_setzero_si512());
    // Per lane the word put_lane takes.
    alignas(64) uint64_t words[8];
    _mm512_store_si512(words, _mm512_mask_blend_epi32(0xAAAA, _mm512_or_si512(shade2, _mm512_slli_epi32(code, 24)),
                                                      _mm512_slli_epi64(shade, 32)));
    const __m512i xy = _mm512_mask_blend_epi32(0xAAAA, x, _mm512_slli_epi64(y, 32));
    const __m512i zc = _mm512_mask_blend_epi32(0xAAAA, z, _mm512_slli_epi64(clip, 32));
    alignas(64) __m128i xyzc[8];
    _mm512_store_si512(xyzc, _mm512_unpacklo_epi64(xy, zc));      // lanes 0, 2, 4, 6
    _mm512_store_si512(xyzc + 4, _mm512_unpackhi_epi64(xy, zc));  // lanes 1, 3, 5, 7
    for (int j = 0; j < lanes; ++j) put_lane(t.vertices[index[j]], xyzc[(j & 1) * 4 + j / 2], words[j]);
  }
}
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

void transform_lanes_allow(bool allow) { g_lanes_allowed = allow; }

void transform_lanes512_allow(bool allow) { g_lanes512_allowed = allow; }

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
  else if (half_height > 0 && g_lanes_allowed && g_lanes512_allowed && reciprocal_lanes512_available())
    transform_points_lanes512(t, listed);
  else if (half_height > 0 && g_lanes_allowed && reciprocal_lanes_available())
    transform_points_lanes(t, listed);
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
      v.shade = static_cast<int32_t>((kShadeMask - ((d >> 5) + kShadeHalf)) & kShadeMask);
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
  if (g_lanes_allowed && reciprocal_lanes_available()) return rank_by_order_lanes(items, n);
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
