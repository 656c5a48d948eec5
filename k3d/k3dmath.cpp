// Vector and matrix maths of the 3D object library: both families and the frame transforms.
#include "k3d/k3dmath.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "raster/fixmath.h"

// Computes products, lengths, normals, rotations and frame transforms for 16.16 and float vectors.
// Fixed-point products go through k3dFixedMul and their sums wrap at 32 bits, while quotients
// saturate. Exact normalising serves the cross products, which in turn serve the polygon normals
// and the two frame orthonormalisers. The tables are the only shared state: k3dRotateFixed fills
// them when the flag is down, and the float rotation does without them. The point transforms work
// each result out in a local before storing it and carry w through unchanged.
int32_t g_k3d_cos[kK3dTrigEntries];
int32_t g_k3d_sin[kK3dTrigEntries];
int32_t g_k3d_acos[kK3dAcosEntries];
bool g_k3d_trig_built = false;

namespace {

constexpr double kDegToRad = 0.017453292519943295;
constexpr int32_t kFullTurnFixed = 360 << 16;
constexpr int32_t kTenFixed = 10 << 16;

int32_t mul(int32_t a, int32_t b) { return k3dFixedMul(a, b); }

// The sum of three 16.16 products; the sum wraps at 32 bits as the products' words do.
int32_t dot3(int32_t a0, int32_t b0, int32_t a1, int32_t b1, int32_t a2, int32_t b2) {
  return wrap_add32(wrap_add32(mul(a0, b0), mul(a1, b1)), mul(a2, b2));
}

// A frame's rotation, floats: row c is (right.c, up.c, forward.c).
struct FloatAxes {
  float m[3][3];
  explicit FloatAxes(const K3dFrame& f) {
    const K3dFixedPoint* cols[3] = {&f.right, &f.up, &f.forward};
    for (int j = 0; j < 3; ++j) {
      m[0][j] = static_cast<float>(cols[j]->x / 65536.0);
      m[1][j] = static_cast<float>(cols[j]->y / 65536.0);
      m[2][j] = static_cast<float>(cols[j]->z / 65536.0);
    }
  }
  // Only w survives from keep; x, y and z come in separately so that a caller can shift the point
  // first.
  K3dPoint apply(float x, float y, float z, const K3dPoint& keep) const {
    K3dPoint r = keep;
    r.x = m[0][0] * x + m[0][1] * y + m[0][2] * z;
    r.y = m[1][0] * x + m[1][1] * y + m[1][2] * z;
    r.z = m[2][0] * x + m[2][1] * y + m[2][2] * z;
    return r;
  }
};

// The division is done in double, so the only rounding is the last one, to the 24 significant bits
// of a float.
float fixed_to_float(int32_t v) { return static_cast<float>(v / 65536.0); }

K3dPoint float_position(const K3dFixedVec3& p) {
  return {fixed_to_float(p.x), fixed_to_float(p.y), fixed_to_float(p.z), 0};
}

// Each product is cut to 16.16 before the sum, so a result can differ from the float twin in its
// last bits.
K3dFixedPoint rotate_fixed_by(const K3dFrame& f, const K3dFixedPoint& p) {
  K3dFixedPoint r = p;
  r.x = dot3(p.x, f.right.x, p.y, f.up.x, p.z, f.forward.x);
  r.y = dot3(p.x, f.right.y, p.y, f.up.y, p.z, f.forward.y);
  r.z = dot3(p.x, f.right.z, p.y, f.up.z, p.z, f.forward.z);
  return r;
}

K3dFixedPoint add_position(K3dFixedPoint p, const K3dFixedVec3& pos) {
  p.x = wrap_add32(p.x, pos.x);
  p.y = wrap_add32(p.y, pos.y);
  p.z = wrap_add32(p.z, pos.z);
  return p;
}

// Against the viewer's right copy, view up and view forward.
K3dFixedPoint view_fixed_by(const K3dFrame& f, const K3dFixedPoint& d) {
  K3dFixedPoint r = d;
  r.x = k3dDotFixed(d, f.right_copy);
  r.y = k3dDotFixed(d, f.view_up);
  r.z = k3dDotFixed(d, f.view_forward);
  return r;
}

// The coordinates arrive by value and the result is a local, so the caller may write it back over
// the source point.
K3dPoint view_float_by(const K3dFrame& f, float x, float y, float z, const K3dPoint& keep) {
  K3dPoint r = keep;
  const K3dFixedPoint* rows[3] = {&f.right_copy, &f.view_up, &f.view_forward};
  float* out[3] = {&r.x, &r.y, &r.z};
  for (int i = 0; i < 3; ++i)
    *out[i] = x * fixed_to_float(rows[i]->x) + y * fixed_to_float(rows[i]->y) +
              z * fixed_to_float(rows[i]->z);
  return r;
}

}  // namespace

// ---- tables ----

void k3dBuildTrigTables() {
  // Adding 0.1 repeatedly carries a small rounding error along. Computing i * 0.1 instead could
  // change the last bit of some entries, and with it the rotations.
  double a = 0.0;  // degrees, accumulated as the tables were always made
  for (int i = 0; i < kK3dTrigEntries; ++i) {
    g_k3d_cos[i] = static_cast<int32_t>(std::cos(a * kDegToRad) * 65536.0);
    g_k3d_sin[i] = static_cast<int32_t>(std::sin(a * kDegToRad) * 65536.0);
    a += 0.1;
  }
  // These entries are radians, unlike the degree angles used elsewhere: entry 0 is pi / 2 * 65536
  // = 102943 after truncation. The table stops at 0.999, so an argument of 1.0 has no entry.
  double c = 0.0;
  for (int i = 0; i < kK3dAcosEntries; ++i) {
    g_k3d_acos[i] = static_cast<int32_t>(std::acos(c) * 65536.0);
    c += 0.001;
  }
  g_k3d_trig_built = true;
}

// Lowering the flag matters as much as the zeros: with it still up, k3dRotateFixed would use the
// empty tables instead of building them again.
void k3dClearTrigTables() {
  std::memset(g_k3d_cos, 0, sizeof g_k3d_cos);
  std::memset(g_k3d_sin, 0, sizeof g_k3d_sin);
  std::memset(g_k3d_acos, 0, sizeof g_k3d_acos);
  g_k3d_trig_built = false;
}

// ---- fixed point ----

int32_t k3dFixedMul(int32_t a, int32_t b) { return fixed_mul16(a, b); }

// The 64-bit numerator keeps all the bits of a: 1.0 / 2.0 is 65536 * 65536 / 131072 = 32768. Only
// quotients outside the int32 range are replaced.
int32_t k3dFixedDiv(int32_t a, int32_t b) {
  if (b == 0) return fixed_shl_div(a, b, 16);
  const int64_t q = static_cast<int64_t>(a) * 65536 / b;
  if (q > INT32_MAX) return INT32_MAX;
  if (q < INT32_MIN) return -INT32_MAX;
  return static_cast<int32_t>(q);
}

int32_t k3dDotFixed(const K3dFixedPoint& a, const K3dFixedPoint& b) {
  return dot3(a.x, b.x, a.y, b.y, a.z, b.z);
}

// For (3, 4, 0) this gives 4 + 3 / 2 = 5.5, where the length is 5. The magnitudes are 64-bit
// because INT32_MIN has no positive int32 counterpart, and the sum is capped for the same width.
int32_t k3dLengthEstimateFixed(const K3dFixedPoint& v) {
  int64_t c[3] = {std::llabs(v.x), std::llabs(v.y), std::llabs(v.z)};
  std::sort(c, c + 3);
  const int64_t e = c[2] + ((c[0] + c[1]) >> 1);
  return static_cast<int32_t>(std::min<int64_t>(e, INT32_MAX));
}

// The estimate is at least the true length, so the result tends to be short: (3, 4, 0) is scaled
// by 1 / 5.5 to about (0.545, 0.727, 0), of length 0.91. Use the exact version where unit length
// matters.
void k3dNormalizeFixed(K3dFixedPoint& v) {
  const int32_t e = k3dLengthEstimateFixed(v);
  // The limit is in raw words, 5 / 65536 of a unit. It keeps a zero estimate out of the division
  // and near-zero vectors from being scaled up enormously.
  if (e >= -5 && e <= 5) return;
  const int32_t k = k3dFixedDiv(kK3dOne, e);
  v.x = mul(v.x, k);
  v.y = mul(v.y, k);
  v.z = mul(v.z, k);
}

// Works in double, so even a vector of a few raw units gets a full direction. Truncation toward
// zero keeps each component within -65536..65536.
void k3dNormalizeFixedExact(K3dFixedPoint& v) {
  const double x = v.x / 65536.0, y = v.y / 65536.0, z = v.z / 65536.0;
  const double len = std::sqrt(x * x + y * y + z * z);
  if (len == 0) return;
  v.x = static_cast<int32_t>(x / len * 65536.0);
  v.y = static_cast<int32_t>(y / len * 65536.0);
  v.z = static_cast<int32_t>(z / len * 65536.0);
}

// Near 1, (s + 1) / 2 approximates the square root of the squared length s, which saves taking a
// root. A length of 1.1 gives s = 1.21 and a divisor of 1.105, so the new length is about 0.995.
// Far from unit length the approximation fails.
void k3dRenormalizeFixed(K3dFixedPoint& v) {
  const int32_t s = k3dDotFixed(v, v);
  const int32_t k = k3dFixedDiv(kK3dOne, wrap_add32(mul(0x8000, s), 0x8000));
  v.x = mul(v.x, k);
  v.y = mul(v.y, k);
  v.z = mul(v.z, k);
}

// The components go to locals first because result may be one of the operands. Parallel operands
// give zero, which the normalising leaves alone; w is not written.
void k3dCrossFixed(const K3dFixedPoint& a, const K3dFixedPoint& b, K3dFixedPoint& result) {
  const int32_t x = wrap_sub32(mul(a.y, b.z), mul(a.z, b.y));
  const int32_t y = wrap_sub32(mul(a.z, b.x), mul(a.x, b.z));
  const int32_t z = wrap_sub32(mul(a.x, b.y), mul(a.y, b.x));
  result.x = x;
  result.y = y;
  result.z = z;
  k3dNormalizeFixedExact(result);
}

// The indices are used unchecked, so they must lie within points. With p at the origin, q at x = 1
// and r at y = 1 the normal is +z: it points to the side from which the vertices run
// anticlockwise. Collinear vertices also give zero.
void k3dPolygonNormalFixed(const K3dPolygon& poly, const K3dFixedPoint* points,
                           K3dFixedPoint& result) {
  if (poly.vertex_count < 3) {
    result.x = result.y = result.z = 0;
    return;
  }
  const K3dFixedPoint& p = points[poly.index[0]];
  const K3dFixedPoint& q = points[poly.index[1]];
  const K3dFixedPoint& r = points[poly.index[2]];
  const K3dFixedPoint a{wrap_sub32(q.x, p.x), wrap_sub32(q.y, p.y), wrap_sub32(q.z, p.z), 0};
  const K3dFixedPoint b{wrap_sub32(r.x, p.x), wrap_sub32(r.y, p.y), wrap_sub32(r.z, p.z), 0};
  k3dCrossFixed(a, b, result);
}

int k3dVectorsEqual(const K3dFixedPoint& a, const K3dFixedPoint& b) {
  return a.x == b.x && a.y == b.y && a.z == b.z ? 1 : 0;
}

// Builds the axis-angle matrix from the table sine and cosine. The axis must have unit length, or
// v is scaled and skewed as well as turned.
void k3dRotateFixed(const K3dFixedPoint& axis, K3dFixedPoint& v, int32_t angle) {
  if (!g_k3d_trig_built) k3dBuildTrigTables();
  // The tables hold one turn: a whole turn or more is taken off before a negative angle is
  // brought into range.
  angle %= kFullTurnFixed;
  if (angle < 0) angle += kFullTurnFixed;
  // The angle is rounded down to a tenth of a degree. For -90 it is now 270, and 270 * 10 gives
  // entry 2700; the largest possible angle gives 3599, the last entry. A turn of 0.09 picks entry
  // 0 and does nothing, while -0.05 becomes 359.95 and turns by -0.1.
  const int index = mul(angle, kTenFixed) >> 16;
  const int32_t cs = g_k3d_cos[index];
  const int32_t sn = g_k3d_sin[index];
  const int32_t r = kK3dOne - cs;
  const int32_t a = axis.x, b = axis.y, c = axis.z;
  const int32_t ra = mul(r, a), rb = mul(r, b), rc = mul(r, c);
  const int32_t m[3][3] = {
      {wrap_add32(cs, mul(ra, a)), wrap_sub32(mul(ra, b), mul(sn, c)),
       wrap_add32(mul(ra, c), mul(sn, b))},
      {wrap_add32(mul(ra, b), mul(sn, c)), wrap_add32(cs, mul(rb, b)),
       wrap_sub32(mul(rb, c), mul(sn, a))},
      {wrap_sub32(mul(ra, c), mul(sn, b)), wrap_add32(mul(rb, c), mul(sn, a)),
       wrap_add32(cs, mul(rc, c))},
  };
  // All three rows need the old components, so they are saved before v is overwritten.
  const int32_t x = v.x, y = v.y, z = v.z;
  v.x = dot3(m[0][0], x, m[0][1], y, m[0][2], z);
  v.y = dot3(m[1][0], x, m[1][1], y, m[1][2], z);
  v.z = dot3(m[2][0], x, m[2][1], y, m[2][2], z);
}

// ---- float ----

float k3dDot(const K3dPoint& a, const K3dPoint& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Leaves out.w as it was, so the caller must set it if it is needed.
void k3dFixedToFloat(const K3dFixedPoint& in, K3dPoint& out) {
  out.x = fixed_to_float(in.x);
  out.y = fixed_to_float(in.y);
  out.z = fixed_to_float(in.z);
}

float k3dLengthEstimate(const K3dPoint& v) {
  float c[3] = {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
  std::sort(c, c + 3);
  return c[2] + (c[0] + c[1]) / 2.0f;
}

// Shares the shortfall of the fixed twin, but only an estimate of exactly zero is skipped, with no
// near-zero band.
void k3dNormalizeEstimate(K3dPoint& v) {
  const float e = k3dLengthEstimate(v);
  if (e == 0) return;
  v.x /= e;
  v.y /= e;
  v.z /= e;
}

void k3dNormalize(K3dPoint& v) {
  const float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  if (len == 0) return;
  v.x /= len;
  v.y /= len;
  v.z /= len;
}

// Locals again allow result to be an operand, and parallel operands leave a zero vector rather
// than a division by zero.
void k3dCross(const K3dPoint& a, const K3dPoint& b, K3dPoint& result) {
  const float x = a.y * b.z - a.z * b.y;
  const float y = a.z * b.x - a.x * b.z;
  const float z = a.x * b.y - a.y * b.x;
  result.x = x;
  result.y = y;
  result.z = z;
  k3dNormalize(result);
}

void k3dPolygonNormal(const K3dPolygon& poly, const K3dPoint* points, K3dPoint& result) {
  if (poly.vertex_count < 3) {
    result.x = result.y = result.z = 0;
    return;
  }
  const K3dPoint& p = points[poly.index[0]];
  const K3dPoint& q = points[poly.index[1]];
  const K3dPoint& r = points[poly.index[2]];
  k3dCross({q.x - p.x, q.y - p.y, q.z - p.z, 0}, {r.x - p.x, r.y - p.y, r.z - p.z, 0}, result);
}

// Calls the library sine and cosine, so the angle is not rounded to tenths as in k3dRotateFixed.
// Those functions accept more than one turn, hence no reduction; the axis must still have unit
// length.
void k3dRotate(const K3dPoint& axis, K3dPoint& v, float angle) {
  if (angle < 0) angle += 360.0f;
  const double rad = angle * kDegToRad;
  const float cs = static_cast<float>(std::cos(rad));
  const float sn = static_cast<float>(std::sin(rad));
  const float r = 1.0f - cs;
  const float a = axis.x, b = axis.y, c = axis.z;
  const float x = v.x, y = v.y, z = v.z;
  v.x = (cs + r * a * a) * x + (r * a * b - sn * c) * y + (r * a * c + sn * b) * z;
  v.y = (r * a * b + sn * c) * x + (cs + r * b * b) * y + (r * b * c - sn * a) * z;
  v.z = (r * a * c - sn * b) * x + (r * b * c + sn * a) * y + (cs + r * c * c) * z;
}

// ---- transforms ----

void k3dTransformToWorld(const K3dPoint* in, K3dPoint* out, int n, const K3dFrame& f) {
  const FloatAxes r(f);
  const K3dPoint pos = float_position(f.position);
  for (int i = 0; i < n; ++i) {
    K3dPoint p = r.apply(in[i].x, in[i].y, in[i].z, in[i]);
    out[i] = {p.x + pos.x, p.y + pos.y, p.z + pos.z, in[i].w};
  }
}

void k3dTransformToWorldFixed(const K3dFixedPoint* in, K3dFixedPoint* out, int n,
                              const K3dFrame& f) {
  for (int i = 0; i < n; ++i) out[i] = add_position(rotate_fixed_by(f, in[i]), f.position);
}

// Only the position of own is used; its axes play no part. With an unturned parent at x = 3 and
// own at x = 5, a point at 1 is shifted by 2 to 3, and adding the parent's 3 puts it at 6.
void k3dTransformSubToWorld(const K3dPoint* in, K3dPoint* out, int n, const K3dFrame& own,
                            const K3dFrame& parent) {
  const FloatAxes r(parent);
  const K3dPoint pos = float_position(parent.position);
  // The difference is taken in 64 bits because two int32 positions can lie further apart than
  // int32 holds. The fixed version below wraps instead.
  const float dx = static_cast<float>((int64_t{own.position.x} - parent.position.x) / 65536.0);
  const float dy = static_cast<float>((int64_t{own.position.y} - parent.position.y) / 65536.0);
  const float dz = static_cast<float>((int64_t{own.position.z} - parent.position.z) / 65536.0);
  for (int i = 0; i < n; ++i) {
    K3dPoint p = r.apply(in[i].x + dx, in[i].y + dy, in[i].z + dz, in[i]);
    out[i] = {p.x + pos.x, p.y + pos.y, p.z + pos.z, in[i].w};
  }
}

void k3dTransformSubToWorldFixed(const K3dFixedPoint* in, K3dFixedPoint* out, int n,
                                 const K3dFrame& own, const K3dFrame& parent) {
  const K3dFixedVec3 d{wrap_sub32(own.position.x, parent.position.x),
                       wrap_sub32(own.position.y, parent.position.y),
                       wrap_sub32(own.position.z, parent.position.z)};
  for (int i = 0; i < n; ++i) {
    const K3dFixedPoint p = add_position(in[i], d);
    out[i] = add_position(rotate_fixed_by(parent, p), parent.position);
  }
}

// Leaving out the position keeps directions such as normals independent of where the frame stands.
void k3dRotateToWorld(const K3dPoint* in, K3dPoint* out, int n, const K3dFrame& f) {
  const FloatAxes r(f);
  for (int i = 0; i < n; ++i) out[i] = r.apply(in[i].x, in[i].y, in[i].z, in[i]);
}

void k3dRotateToWorldFixed(const K3dFixedPoint* in, K3dFixedPoint* out, int n,
                           const K3dFrame& f) {
  for (int i = 0; i < n; ++i) out[i] = rotate_fixed_by(f, in[i]);
}

// Both operands are already floats when subtracted, so far from the origin fine detail is lost
// that the fixed version keeps.
void k3dTransformPointsToView(const K3dPoint* in, K3dPoint* out, int n, const K3dFrame& viewer) {
  const K3dPoint pos = float_position(viewer.position);
  for (int i = 0; i < n; ++i)
    out[i] = view_float_by(viewer, in[i].x - pos.x, in[i].y - pos.y, in[i].z - pos.z, in[i]);
}

void k3dTransformToViewFixed(const K3dFixedPoint* in, K3dFixedPoint* out, int n,
                             const K3dFrame& viewer) {
  const K3dFixedVec3& pos = viewer.position;
  for (int i = 0; i < n; ++i) {
    const K3dFixedPoint d{wrap_sub32(in[i].x, pos.x), wrap_sub32(in[i].y, pos.y),
                          wrap_sub32(in[i].z, pos.z), in[i].w};
    out[i] = view_fixed_by(viewer, d);
  }
}

// Takes directions, or points already relative to the viewer, since the viewer's position is not
// subtracted.
void k3dRotateToView(const K3dPoint* in, K3dPoint* out, int n, const K3dFrame& viewer) {
  for (int i = 0; i < n; ++i) out[i] = view_float_by(viewer, in[i].x, in[i].y, in[i].z, in[i]);
}

void k3dRotateToViewFixed(const K3dFixedPoint* in, K3dFixedPoint* out, int n,
                          const K3dFrame& viewer) {
  for (int i = 0; i < n; ++i) out[i] = view_fixed_by(viewer, in[i]);
}

// The incoming forward is ignored and up keeps its direction; right gives way. From right (1, 0,
// 0) and up (0.6, 0.8, 0), forward becomes (0, 0, 1) and right (0.8, -0.6, 0). Forward must come
// first, as the new right is built from it. Right and up must not be parallel, or forward and
// right end up zero.
void k3dOrthonormalizeFrame(K3dFrame& f) {
  k3dNormalizeFixedExact(f.right);
  k3dNormalizeFixedExact(f.up);
  k3dCrossFixed(f.right, f.up, f.forward);
  k3dCrossFixed(f.up, f.forward, f.right);
}

// With right +x and up +y, forward comes out as -z, and -z x +y gives +x back for right.
void k3dOrthonormalizeFrameLeft(K3dFrame& f) {
  k3dNormalizeFixedExact(f.right);
  k3dNormalizeFixedExact(f.up);
  k3dCrossFixed(f.up, f.right, f.forward);
  k3dCrossFixed(f.forward, f.up, f.right);
}
