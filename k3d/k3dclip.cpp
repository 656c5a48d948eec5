// The near clip in view space, the projection and the viewport clip in 16.16 screen space.
#include "k3d/k3dclip.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "i32/console.h"
#include "k3d/k3dfile.h"
#include "k3d/k3dmath.h"

K3dWorkPolygon g_k3d_work[2];
int32_t g_k3d_clip_rejected = 0;

namespace {

int32_t g_new_points = 0;  // vertices made for the polygon being clipped
int32_t g_new_coords = 0;  // texture coordinates made for it
bool g_overflow_logged = false;

bool textured(const K3dPolygon& p) { return (p.flags & kK3dPolyTextured) != 0; }

// to + (from - to) x t, t in 16.16 (k3dFixedMul's rounding, without its 32-bit difference).
int32_t lerp16(int32_t to, int32_t from, int32_t t) {
  return k3dSaturate32(int64_t{to} + ((int64_t{from} - to) * t >> 16));
}

// a x 65536 / b truncated, for a numerator wider than 32 bits; k3dFixedDiv's saturation.
int32_t fixed_div_wide(int64_t a, int32_t b) {
  if (b == 0) return a < 0 ? -std::numeric_limits<int32_t>::max() : std::numeric_limits<int32_t>::max();
  const __int128 q = static_cast<__int128>(a) * 65536 / b;
  if (q > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (q < std::numeric_limits<int32_t>::min()) return -std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(q);
}

// A polygon that outgrows the working polygon or the slack is dropped.
void overflow(K3dPolygon& p) {
  if (!g_overflow_logged) {
    i_fprintf(g_k3d_log, "k3dClip: a polygon outgrows the clipping space and is not drawn\n");
    g_overflow_logged = true;
  }
  p.vertex_count = 0;
}

// The next index in the slack after the owner's points or texture coordinates; -1 when full.
int32_t new_point(const K3dObject& o) {
  return g_new_points < kK3dClipSlack ? o.point_count + g_new_points++ : -1;
}
int32_t new_coord(const K3dObject& o) {
  return g_new_coords < kK3dClipSlack ? o.texture_coord_count + g_new_coords++ : -1;
}

// Output lists of one clipping step, bounded by the working polygon.
struct Emit {
  int32_t* index;
  int32_t* texture_index;
  int count = 0;
  bool full = false;
  void add(int32_t i, int32_t t) {
    if (count >= kK3dWorkVertices) {
      full = true;
      return;
    }
    index[count] = i;
    texture_index[count] = t;
    ++count;
  }
};

void copy_lists(const K3dPolygon& from, K3dWorkPolygon& to) {
  const int n = from.vertex_count;
  std::memcpy(to.index, from.index, sizeof(int32_t) * size_t(n));
  if (textured(from)) std::memcpy(to.texture_index, from.texture_index, sizeof(int32_t) * size_t(n));
  to.poly.vertex_count = n;
}

// The near plane crossing of the edge a -> b: a new view point with its light, fog, specular
// term and (textured) texture coordinates. False when the slack is used up.
bool near_crossing(K3dObject& o, const K3dPolygon& p, int ia, int ib, Emit& out) {
  const int32_t a = p.index[ia], b = p.index[ib];
  const int32_t n = new_point(o);
  if (n < 0) return false;
  const K3dPoint& pa = o.view_points[a];
  const K3dPoint& pb = o.view_points[b];
  float t = (kK3dNearZ - pa.z) / (pb.z - pa.z);
  if (!(t >= 0.0f)) t = 0.0f;  // a corrupt z (not a number) gives some point of the edge
  if (t > 1.0f) t = 1.0f;
  K3dPoint& q = o.view_points[n];
  q.x = pa.x + t * (pb.x - pa.x);
  q.y = pa.y + t * (pb.y - pa.y);
  q.z = kK3dNearZ;
  q.w = 0;
  const int32_t t16 = static_cast<int32_t>(t * 65536.0f);
  o.light[n] = lerp16(o.light[a], o.light[b], t16);
  o.fog[n] = lerp16(o.fog[a], o.fog[b], t16);
  o.specular[n] = o.specular[a] + t * (o.specular[b] - o.specular[a]);
  int32_t coord = 0;
  if (textured(p)) {
    coord = new_coord(o);
    if (coord < 0) return false;
    const K3dTexCoord& ta = o.texture_coords[p.texture_index[ia]];
    const K3dTexCoord& tb = o.texture_coords[p.texture_index[ib]];
    K3dTexCoord& tc = o.texture_coords[coord];
    tc = K3dTexCoord{};
    tc.u = lerp16(ta.u, tb.u, t16);
    tc.v = lerp16(ta.v, tb.v, t16);
  }
  out.add(n, coord);
  return true;
}

// One Sutherland-Hodgman pass against a boundary of the viewport, in place.
enum class Side { Right, Top, Left, Bottom };

int32_t along(const K3dScreenPoint& s, Side side) {
  return side == Side::Right || side == Side::Left ? s.x : s.y;
}

bool inside(int32_t c, Side side, int32_t boundary) {
  return side == Side::Right || side == Side::Bottom ? c <= boundary : c >= boundary;
}

// The boundary crossing of the edge prev -> cur, worked out from cur.
bool screen_crossing(K3dObject& o, bool tex, int32_t prev, int32_t prev_coord, int32_t cur,
                     int32_t cur_coord, Side side, int32_t boundary, Emit& out) {
  const int32_t n = new_point(o);
  if (n < 0) return false;
  const K3dScreenPoint& sp = o.screen_points[prev];
  const K3dScreenPoint& sc = o.screen_points[cur];
  const int64_t c_cur = along(sc, side), c_prev = along(sp, side);
  // Shifted by 16 both, the quotient is that of the plain differences; 64 bits hold them.
  const int32_t t = static_cast<int32_t>((boundary - c_cur) * 65536 / (c_prev - c_cur));
  const bool x_axis = side == Side::Right || side == Side::Left;
  const int64_t o_cur = x_axis ? sc.y : sc.x, o_prev = x_axis ? sp.y : sp.x;
  const int32_t other = k3dSaturate32(o_cur + ((o_prev - o_cur) * t >> 16));
  K3dScreenPoint& s = o.screen_points[n];
  s = K3dScreenPoint{};
  s.x = x_axis ? boundary : other;
  s.y = x_axis ? other : boundary;
  o.fog[n] = lerp16(o.fog[cur], o.fog[prev], t);
  o.light[n] = lerp16(o.light[cur], o.light[prev], t);
  o.specular[n] = o.specular[cur] + static_cast<float>(t) / 65536.0f * (o.specular[prev] - o.specular[cur]);
  int32_t coord = 0;
  if (tex) {
    coord = new_coord(o);
    if (coord < 0) return false;
    const K3dTexCoord& tp = o.texture_coords[prev_coord];
    const K3dTexCoord& tc = o.texture_coords[cur_coord];
    K3dTexCoord& r = o.texture_coords[coord];
    r.inv_z = lerp16(tc.inv_z, tp.inv_z, t);
    r.u_over_z = lerp16(tc.u_over_z, tp.u_over_z, t);
    r.v_over_z = lerp16(tc.v_over_z, tp.v_over_z, t);
    // u and v again from the perspective terms, so the texture stays right across the cut.
    r.u = k3dFixedDiv(r.u_over_z, r.inv_z) >> 16;
    r.v = k3dFixedDiv(r.v_over_z, r.inv_z) >> 16;
  }
  out.add(n, coord);
  return true;
}

void clip_pass(K3dWorkPolygon& w, Side side, int32_t boundary) {
  K3dPolygon& p = w.poly;
  const int n = p.vertex_count;
  if (n <= 0 || !p.owner) return;
  K3dObject& o = *p.owner;
  const bool tex = textured(p);
  int32_t index[kK3dWorkVertices], coords[kK3dWorkVertices];
  std::memcpy(index, w.index, sizeof(int32_t) * size_t(n));
  std::memcpy(coords, w.texture_index, sizeof(int32_t) * size_t(n));
  Emit out{w.index, w.texture_index};
  int prev = n - 1;
  bool prev_in = inside(along(o.screen_points[index[prev]], side), side, boundary);
  for (int cur = 0; cur < n; ++cur) {
    const bool cur_in = inside(along(o.screen_points[index[cur]], side), side, boundary);
    if (prev_in != cur_in &&
        !screen_crossing(o, tex, index[prev], coords[prev], index[cur], coords[cur], side, boundary, out))
      return overflow(p);
    if (cur_in) out.add(index[cur], coords[cur]);
    prev = cur;
    prev_in = cur_in;
  }
  if (out.full) return overflow(p);
  p.vertex_count = out.count;
}

int outcode(const K3dScreenPoint& s, const K3dViewport& v) {
  int code = 1;
  if (s.x < v.x_min) code = 3;
  if (s.x > v.x_max) code += 4;
  if (s.y < v.y_min) code += 8;
  if (s.y > v.y_max) code += 0x10;
  return code;
}

// Screen coordinates far beyond any viewport are held where the 64-bit clip arithmetic and
// the span tables' bounds check still see them as such.
int32_t to_screen(double v) {
  constexpr double kFar = 1 << 30;
  if (!(v > -kFar)) return -(1 << 30);
  if (!(v < kFar)) return 1 << 30;
  return static_cast<int32_t>(v);
}

}  // namespace

void k3dClipNear(K3dPolygon& poly, K3dWorkPolygon& work) {
  poly.flags &= ~kK3dPolyNearClipped;
  g_new_points = 0;
  g_new_coords = 0;
  K3dPolygon& out = work.poly;
  out.owner = poly.owner;
  out.vertex_count = 0;
  const int n = poly.vertex_count;
  if (n <= 0 || !poly.owner) {
    out.flags = poly.flags;
    return;
  }
  K3dObject& o = *poly.owner;
  bool all_in = true;
  for (int i = 0; i < n; ++i) all_in &= o.view_points[poly.index[i]].z >= kK3dNearZ;
  if (all_in) {
    out.flags = poly.flags;
    if (n > kK3dWorkVertices) return overflow(out);
    copy_lists(poly, work);
    return;
  }
  Emit emit{work.index, work.texture_index};
  int prev = n - 1;
  for (int cur = 0; cur < n; ++cur) {
    const bool prev_in = o.view_points[poly.index[prev]].z >= kK3dNearZ;
    const bool cur_in = o.view_points[poly.index[cur]].z >= kK3dNearZ;
    if (prev_in != cur_in && !near_crossing(o, poly, prev, cur, emit)) {
      emit.full = true;
      break;
    }
    if (cur_in) emit.add(poly.index[cur], textured(poly) ? poly.texture_index[cur] : 0);
    prev = cur;
  }
  poly.flags |= kK3dPolyNearClipped;
  out.flags = poly.flags;
  if (emit.full) return overflow(out);
  out.vertex_count = emit.count;
}

void k3dProject(K3dWorkPolygon& work, const K3dViewport& viewport, int32_t shift) {
  K3dPolygon& p = work.poly;
  if (!p.owner) return;
  K3dObject& o = *p.owner;
  const double scale = std::ldexp(1.0, shift);
  const bool tex = textured(p);
  for (int i = 0; i < p.vertex_count; ++i) {
    const K3dPoint& v = o.view_points[p.index[i]];
    if (!(v.z >= 0)) {
      char message[64];
      std::snprintf(message, sizeof message, "z out of bounds: %.3f", double(v.z));
      k3dFatalError(message);
    }
    K3dScreenPoint& s = o.screen_points[p.index[i]];
    s.x = to_screen(double(v.x) / v.z * scale + viewport.centre_x);
    s.y = to_screen(double(v.y) / v.z * scale + viewport.centre_y);
    if (!tex) continue;
    const double z = std::min(double(v.z) * 65536.0, double(std::numeric_limits<int32_t>::max()));
    const int32_t z16 = static_cast<int32_t>(z);
    K3dTexCoord& tc = o.texture_coords[p.texture_index[i]];
    tc.inv_z = k3dFixedDiv(0x10000, z16);
    tc.u_over_z = fixed_div_wide(int64_t{tc.u} * 65536, z16);
    tc.v_over_z = fixed_div_wide(int64_t{tc.v} * 65536, z16);
  }
}

void k3dClipScreen(K3dWorkPolygon& work, K3dWorkPolygon& result, const K3dViewport& viewport) {
  const K3dPolygon& p = work.poly;
  K3dPolygon& r = result.poly;
  r.owner = p.owner;
  r.flags = p.flags;
  r.vertex_count = 0;
  const int n = p.vertex_count;
  if (n <= 0 || !p.owner) return;
  const K3dScreenPoint* s = p.owner->screen_points;
  const int first = outcode(s[p.index[0]], viewport);
  bool all_in = true, all_same = true;
  for (int i = 0; i < n; ++i) {
    const int code = outcode(s[p.index[i]], viewport);
    all_in &= code == 1;
    all_same &= code == first;
  }
  if (!all_in && all_same) {
    ++g_k3d_clip_rejected;
    return;
  }
  std::memcpy(result.index, work.index, sizeof(int32_t) * size_t(n));
  std::memcpy(result.texture_index, work.texture_index, sizeof(int32_t) * size_t(n));
  r.vertex_count = n;
  if (all_in) return;
  k3dClipRight(result, viewport);
  k3dClipTop(result, viewport);
  k3dClipLeft(result, viewport);
  k3dClipBottom(result, viewport);
}

void k3dClipRight(K3dWorkPolygon& work, const K3dViewport& v) { clip_pass(work, Side::Right, v.x_max); }
void k3dClipTop(K3dWorkPolygon& work, const K3dViewport& v) { clip_pass(work, Side::Top, v.y_min); }
void k3dClipLeft(K3dWorkPolygon& work, const K3dViewport& v) { clip_pass(work, Side::Left, v.x_min); }
void k3dClipBottom(K3dWorkPolygon& work, const K3dViewport& v) { clip_pass(work, Side::Bottom, v.y_max); }

void k3dResetClip() {
  for (K3dWorkPolygon& w : g_k3d_work) {
    w.poly = K3dPolygon{};
    w.poly.index = w.index;
    w.poly.texture_index = w.texture_index;
  }
  g_k3d_clip_rejected = 0;
  g_new_points = 0;
  g_new_coords = 0;
  g_overflow_logged = false;
}
