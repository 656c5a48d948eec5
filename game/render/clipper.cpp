// The two clippers, the fog of a vertex and the preparation of hand-built vertices.
#include "render/clipper.h"

#include <cstdint>
#include <functional>
#include <utility>

#include "gfx/framebuffer.h"
#include "raster/fixmath.h"
#include "raster/muldiv_double.h"
#include "world/mesh.h"

ScreenVertex g_screen_vertices[kScreenVertexCount];
ViewWindow g_view_window = {kScreenHeight / 2, kScreenWidth / 2, kScreenWidth / 2, kScreenHeight / 2};

namespace {
ScreenVertex* g_list_a_entries[kClipListEntries];
ScreenVertex* g_list_b_entries[kClipListEntries];
}  // namespace

ScreenVertex** const g_clip_list_a = g_list_a_entries;
ScreenVertex** const g_clip_list_b = g_list_b_entries;
int32_t g_clip_count = 0;
ScreenVertex g_tmap_plane_vertices[3];

int32_t g_fog_enable = 1;
int32_t g_fog_override = 0;
int32_t g_fog_start = kFogStartInitial;
int32_t g_fog_end = kFogEndInitial;

namespace {

constexpr int32_t kFogFull = 0x3FFFFF;       // 63.99
constexpr int32_t kFogRampStart = 0x200000;  // 32.0 at the start distance
constexpr int32_t kFogRampSpan = 0x1F0000;   // to 63.0 at the end distance
constexpr int32_t kShadeNeutral = 0x200000;  // 32.0

int64_t abs64(int64_t v) { return v < 0 ? -v : v; }

// from + (to - from) x num / den, truncated. The crossing lies between the two ends, so the
// result fits however far apart they are; a zero denominator (which consistent outcodes never
// give) leaves the field at `from`.
int32_t lerp(int32_t from, int32_t to, int64_t num, int64_t den) {
  if (den == 0) return from;
  const int64_t d = int64_t{to} - from;
  int64_t q;
  if (num == static_cast<int32_t>(num))
    q = d * num / den;  // |d| < 2^32 and |num| <= 2^31: the product fits
  else
    q = static_cast<int64_t>(static_cast<__int128>(d) * num / den);
  return static_cast<int32_t>(from + q);
}

// A face the clippers may read: a count within the lists, and every index before the first
// spare record, which itself lies inside the array.
bool face_fits(const MeshFace& face, int count, int first_free, int vertex_end) {
  if (count > kFaceIndicesMax || first_free < 0 || first_free > vertex_end) return false;
  for (int i = 0; i < count; ++i)
    if (static_cast<uint16_t>(face.indices[i]) >= first_free) return false;
  return true;
}

ScreenVertex* vertex_at(ScreenVertex* vertices, const MeshFace& face, int i) {
  return &vertices[static_cast<uint16_t>(face.indices[i])];
}

// The new vertices of one clip_polygon call.
struct PolygonCut {
  ScreenVertex* spare;
  ScreenVertex* spare_end;
  bool textured;
  bool shaded;
};

// The crossing from `from` toward `to` in the next spare record, appended to the output; null
// when the spare records are used up.
ScreenVertex* clip_intersect(PolygonCut& cut, int64_t num, int64_t den, const ScreenVertex& from,
                             const ScreenVertex& to, ScreenVertex** out, int* written) {
  if (cut.spare >= cut.spare_end) return nullptr;
  ScreenVertex* v = cut.spare++;
  out[(*written)++] = v;
  v->state = 0;
  if (cut.textured) {
    v->u = lerp(from.u, to.u, num, den);
    v->v = lerp(from.v, to.v, num, den);
  }
  if (cut.shaded) {
    v->shade = lerp(from.shade, to.shade, num, den);
    v->shade2 = static_cast<uint16_t>(lerp(from.shade2, to.shade2, num, den));
  }
  v->x = lerp(from.x, to.x, num, den);
  v->y_clip = lerp(from.y_clip, to.y_clip, num, den);
  v->y = fixed_muldiv(v->y_clip, g_view_window.half_height, g_view_window.half_width);
  return v;
}

// Near plane: keeps z >= 8. False when the spare records run out.
bool near_pass(PolygonCut& cut, ScreenVertex** in, int n, ScreenVertex** out, int* written) {
  in[n] = in[0];
  *written = 0;
  for (int i = 0; i < n; ++i) {
    ScreenVertex* a = in[i];
    ScreenVertex* b = in[i + 1];
    const bool a_behind = a->z < kNearPlane, b_behind = b->z < kNearPlane;
    if (a_behind && b_behind) continue;
    if (a_behind) {
      ScreenVertex* v = clip_intersect(cut, kNearPlane - int64_t{a->z}, int64_t{b->z} - a->z, *a, *b, out, written);
      if (!v) return false;
      v->z = kNearPlane;
      out[(*written)++] = b;
    } else if (b_behind) {
      ScreenVertex* v = clip_intersect(cut, kNearPlane - int64_t{b->z}, int64_t{a->z} - b->z, *b, *a, out, written);
      if (!v) return false;
      v->z = kNearPlane;
    } else {
      out[(*written)++] = b;
    }
  }
  return true;
}

// 1 beyond the positive plane (c > z), 2 beyond the negative one (c < -z); `inclusive`
// counts a point on a plane as beyond it.
template <bool inclusive>
int side_class(const ScreenVertex& v, int32_t ScreenVertex::*coord) {
  const int64_t c = v.*coord, z = v.z;
  if constexpr (inclusive) return (z <= c ? 1 : 0) | (-z >= c ? 2 : 0);
  return (z < c ? 1 : 0) | (z < -c ? 2 : 0);
}

// The cut from an outside end p toward the other end q, on the plane p lies beyond.
void crossing_terms(const ScreenVertex& p, const ScreenVertex& q, int32_t ScreenVertex::*coord, int64_t* num,
                    int64_t* den) {
  if (p.*coord > 0) {
    *num = int64_t{p.z} - p.*coord;
    *den = *num - (int64_t{q.z} - q.*coord);
  } else {
    *num = int64_t{p.z} + p.*coord;
    *den = *num - (int64_t{q.z} + q.*coord);
  }
}

// The top and bottom planes (coord y_clip) or the left and right planes (coord x).
bool side_pass(PolygonCut& cut, int32_t ScreenVertex::*coord, ScreenVertex** in, int n, ScreenVertex** out,
               int* written) {
  in[n] = in[0];
  *written = 0;
  for (int i = 0; i < n; ++i) {
    ScreenVertex* a = in[i];
    ScreenVertex* b = in[i + 1];
    const int ca = side_class<false>(*a, coord), cb = side_class<false>(*b, coord);
    if (ca & cb) continue;
    if (!ca && !cb) {
      out[(*written)++] = b;
      continue;
    }
    int64_t num, den;
    if (ca) {
      crossing_terms(*a, *b, coord, &num, &den);
      ScreenVertex* v = clip_intersect(cut, num, den, *a, *b, out, written);
      if (!v) return false;
      v->z = saturate32(abs64(v->*coord));
      if (!cb) out[(*written)++] = b;
    }
    if (cb) {
      crossing_terms(*b, *a, coord, &num, &den);
      ScreenVertex* v = clip_intersect(cut, num, den, *b, *a, out, written);
      if (!v) return false;
      v->z = saturate32(abs64(v->*coord));
    }
  }
  return true;
}

int16_t clamp_screen(int64_t v, int64_t high) {
  if (v > high) v = high;
  if (v < 0) v = 0;
  return static_cast<int16_t>(v);
}

}  // namespace

int screen_vertices_from(const ScreenVertex* vertices) {
  const std::less<const ScreenVertex*> before;
  if (before(vertices, g_screen_vertices) || !before(vertices, g_screen_vertices + kScreenVertexCount)) return 0;
  return static_cast<int>(g_screen_vertices + kScreenVertexCount - vertices);
}

uint8_t screen_outcode(int32_t x, int32_t y_clip, int32_t z) {
  const int64_t minus_z = -int64_t{z};
  uint8_t code = 0;
  if (z < kNearPlane) code |= kOutNear;
  if (z < x) code |= kOutRight;
  if (z < y_clip) code |= kOutTop;
  if (minus_z > y_clip) code |= kOutBottom;
  if (minus_z > x) code |= kOutLeft;
  return code;
}

void vertex_fog(ScreenVertex* v) {
  int64_t fog;
  if (g_fog_override > 0) {
    fog = g_fog_override < 64 ? int64_t{64 - g_fog_override} << 16 : kFogFull;
  } else {
    // Distance: the largest of |x|, |y| and z plus half the other two.
    const int64_t ax = abs64(v->x), ay = abs64(v->y), z = v->z;
    int64_t d;
    if (ax >= ay && ax >= z)
      d = ax + ((ay + z) >> 1);
    else if (ay >= z)
      d = ay + ((ax + z) >> 1);
    else
      d = z + ((ax + ay) >> 1);
    if (d <= g_fog_start)
      fog = 0;
    else if (d >= g_fog_end)
      fog = kFogFull;
    else
      fog = kFogRampStart + (d - g_fog_start) * kFogRampSpan / (int64_t{g_fog_end} - g_fog_start);
  }
  if (fog < 0) fog = 0;
  if (fog > kFogFull) fog = kFogFull + 1;
  v->fog = static_cast<int32_t>(fog);
}

void screen_vertex_prepare(ScreenVertex* v) {
  v->y_clip = fixed_muldiv(v->y, g_view_window.half_width, g_view_window.half_height);
  v->outcode = screen_outcode(v->x, v->y_clip, v->z);
  v->state = kVertexUsed;
  v->shade = kShadeNeutral;
  v->fog = 0;
}

ScreenVertex** clip_polygon(const MeshFace& face, ScreenVertex* vertices, int first_free, int fog_wanted) {
  return clip_polygon(face, vertices, first_free, fog_wanted, screen_vertices_from(vertices));
}

ScreenVertex** clip_polygon(const MeshFace& face, ScreenVertex* vertices, int first_free, int fog_wanted,
                            int vertex_end) {
  const bool fog = (fog_wanted && g_fog_enable) || g_fog_override != 0;
  const int indices = face.count;
  if (indices <= 1) return nullptr;
  if (indices > kFaceIndicesMax || first_free < 0 || first_free > vertex_end) return nullptr;
  int count = indices;
  if (face.flags & kFaceClosed) --count;

  // Every index must lie before the spare records; a closed face's last index, which repeats
  // the first, is only checked. The list is filled backwards for a reversed face.
  const uint16_t* index = reinterpret_cast<const uint16_t*>(face.indices);
  if (index[indices - 1] >= first_free) return nullptr;
  const bool reversed = face.flags & kFaceReversed;
  ScreenVertex** list = g_clip_list_a;
  ScreenVertex** other = g_clip_list_b;
  unsigned any = 0, all = 31;
  const int from = reversed ? count - 1 : 0, step = reversed ? -1 : 1;
  for (int i = 0; i < count; ++i) {
    if (index[i] >= first_free) return nullptr;
    ScreenVertex* v = &vertices[index[i]];
    list[from + step * i] = v;
    any |= v->outcode;
    all &= v->outcode;
  }
  list[count] = list[0];
  if (all) return nullptr;

  // The texture mapper's plane: the face's first three vertices in drawing order (a
  // two-index face repeats its last).
  for (int k = 0; k < 3; ++k) {
    const int position = reversed ? 2 - k : k;
    ScreenVertex& copy = g_tmap_plane_vertices[k];
    copy = vertices[index[position < indices ? position : indices - 1]];
    if (fog)
      vertex_fog(&copy);
    else
      copy.fog = 0;
  }

  if (any) {
    PolygonCut cut{vertices + first_free, vertices + (vertex_end > 0 ? vertex_end : 0),
                   (face.flags & kFaceTextured) != 0, (face.flags & kFaceShaded) != 0};
    int written = 0;
    if (any & kOutNear) {
      if (!near_pass(cut, list, count, other, &written)) return nullptr;
      count = written;
      std::swap(list, other);
    }
    if (any & (kOutBottom | kOutTop)) {
      if (!side_pass(cut, &ScreenVertex::y_clip, list, count, other, &written)) return nullptr;
      count = written;
      std::swap(list, other);
    }
    if (any & (kOutLeft | kOutRight)) {
      if (!side_pass(cut, &ScreenVertex::x, list, count, other, &written)) return nullptr;
      count = written;
      std::swap(list, other);
    }
  }

  g_clip_count = count;
  const ViewWindow& w = g_view_window;
  const int32_t focal = static_cast<int32_t>(int64_t{w.half_width} * 16);
  const int64_t x_high = (int64_t{w.centre_x} + w.half_width - 1) * 16;
  const int64_t y_high = (int64_t{w.centre_y} + w.half_height - 1) * 16;
  for (int i = 0; i < count; ++i) {
    ScreenVertex* v = list[i];
    v->fog = 0;
    if (fog) vertex_fog(v);
    if (v->state & kVertexProjected) continue;
    const MuldivDivisor z = muldiv_divisor(v->z < 1 ? 1 : v->z);
    v->sx = clamp_screen(int64_t{w.centre_x} * 16 + muldiv_double(v->x, focal, z), x_high);
    v->sy = clamp_screen(int64_t{w.centre_y} * 16 - muldiv_double(v->y, focal, z), y_high);
    v->state |= kVertexProjected;
  }
  return list;
}

namespace {

// The new vertices of one clip_edges call.
struct EdgeCut {
  ScreenVertex* spare;
  ScreenVertex* spare_end;
};

// A new vertex from p toward q, geometry only: x and y_clip moved by num / den of the way.
// Null when the spare records are used up or the denominator is zero.
ScreenVertex* edge_crossing(EdgeCut& cut, const ScreenVertex& p, const ScreenVertex& q, int64_t num, int64_t den) {
  if (den == 0 || cut.spare >= cut.spare_end) return nullptr;
  ScreenVertex* v = cut.spare++;
  v->x = lerp(p.x, q.x, num, den);
  v->y_clip = lerp(p.y_clip, q.y_clip, num, den);
  v->state = 0;
  v->outcode = 0;
  return v;
}

// One pass over the (start, end) pairs from entry 1 of `in`; kept pairs go from entry 1 of
// `out`. coord: null for the near plane, else the coordinate of the side planes. False when
// no edge is kept or the call gives up.
bool edge_pass(EdgeCut& cut, int32_t ScreenVertex::*coord, ScreenVertex** in, int edges, ScreenVertex** out,
               int* kept) {
  *kept = 0;
  for (int e = 0; e < edges; ++e) {
    ScreenVertex* a = in[1 + 2 * e];
    ScreenVertex* b = in[2 + 2 * e];
    ScreenVertex* a2 = a;
    ScreenVertex* b2 = b;
    if (!coord) {
      const bool a_behind = a->z < kNearPlane, b_behind = b->z < kNearPlane;
      if (a_behind && b_behind) continue;
      if (a_behind) {
        if (!(a2 = edge_crossing(cut, *a, *b, kNearPlane - int64_t{a->z}, int64_t{b->z} - a->z))) return false;
        a2->z = kNearPlane;
      }
      if (b_behind) {
        if (!(b2 = edge_crossing(cut, *b, *a, kNearPlane - int64_t{b->z}, int64_t{a->z} - b->z))) return false;
        b2->z = kNearPlane;
      }
    } else {
      const int ca = side_class<true>(*a, coord), cb = side_class<true>(*b, coord);
      if (ca & cb) continue;
      int64_t num, den;
      if (ca) {
        crossing_terms(*a, *b, coord, &num, &den);
        if (!(a2 = edge_crossing(cut, *a, *b, num, den))) return false;
        a2->z = saturate32(abs64(a2->*coord));
      }
      if (cb) {
        crossing_terms(*b, *a, coord, &num, &den);
        if (!(b2 = edge_crossing(cut, *b, *a, num, den))) return false;
        b2->z = saturate32(abs64(b2->*coord));
      }
    }
    out[1 + 2 * *kept] = a2;
    out[2 + 2 * *kept] = b2;
    ++*kept;
  }
  return *kept > 0;
}

}  // namespace

ScreenVertex** clip_edges(const MeshFace& face, ScreenVertex* vertices, int first_free) {
  return clip_edges(face, vertices, first_free, screen_vertices_from(vertices));
}

ScreenVertex** clip_edges(const MeshFace& face, ScreenVertex* vertices, int first_free, int vertex_end) {
  const int count = static_cast<uint16_t>(face.count);
  if (count <= 1) return nullptr;
  if (!face_fits(face, count, first_free, vertex_end)) return nullptr;

  ScreenVertex** list = g_clip_list_a;
  ScreenVertex** other = g_clip_list_b;
  unsigned any = 0, all = 31;
  for (int i = 0; i < count; ++i) {
    ScreenVertex* v = vertex_at(vertices, face, i);
    list[2 * i] = list[2 * i + 1] = v;
    any |= v->outcode;
    all &= v->outcode;
  }
  if (all) return nullptr;
  int edges = count - 1;

  if (any) {
    EdgeCut cut{vertices + first_free, vertices + vertex_end};
    any |= any >> 1;  // 4: top or bottom; 1: left or right
    int kept = 0;
    if (any & kOutNear) {
      if (!edge_pass(cut, nullptr, list, edges, other, &kept)) return nullptr;
      edges = kept;
      std::swap(list, other);
    }
    if (any & kOutBottom) {
      if (!edge_pass(cut, &ScreenVertex::y_clip, list, edges, other, &kept)) return nullptr;
      edges = kept;
      std::swap(list, other);
    }
    if (any & kOutLeft) {
      if (!edge_pass(cut, &ScreenVertex::x, list, edges, other, &kept)) return nullptr;
      edges = kept;
      std::swap(list, other);
    }
  }

  g_clip_count = edges;
  const ViewWindow& w = g_view_window;
  const int64_t x_high = int64_t{g_screen_width} * 16 - 1, y_high = int64_t{g_screen_height} * 16 - 1;
  const int64_t focal_x = int64_t{w.half_width} * 16, focal_y = int64_t{w.half_height} * 16;
  for (int i = 1; i <= 2 * edges; ++i) {
    ScreenVertex* v = list[i];
    if (v->state & kVertexProjected) continue;
    const int64_t z = v->z ? v->z : 1;
    v->sx = clamp_screen(v->x * focal_x / z + int64_t{w.centre_x} * 16, x_high);
    v->sy = clamp_screen(int64_t{w.centre_y} * 16 - v->y_clip * focal_y / z, y_high);
    v->state |= kVertexProjected;
  }
  return list + 1;
}

void clipper_reset() {
  g_view_window = ViewWindow{kScreenHeight / 2, kScreenWidth / 2, kScreenWidth / 2, kScreenHeight / 2};
  g_fog_enable = 1;
  g_fog_override = 0;
  g_fog_start = kFogStartInitial;
  g_fog_end = kFogEndInitial;
  g_clip_count = 0;
  for (ScreenVertex& v : g_tmap_plane_vertices) v = ScreenVertex{};
}
