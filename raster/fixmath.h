// Fixed-point and vector maths of the world: Vec3 and Matrix34, 64-bit-product
// multiplication and division, integer square roots, dot and cross products, rotations,
// sine and cosine from the quarter-wave table, and inverse sine and cosine.
// Every routine is pure integer arithmetic with a defined result for every input (no trap,
// no signed overflow); the simulation never uses floating point.
#pragma once
#include <cstdint>

// 2.30 fixed point: 1.0 is 2^30 - 1 (unit vectors and rotation matrices).
constexpr int32_t kFixedOne30 = 0x3FFFFFFF;
// 1.31 fixed point: 1.0 is 2^31, saturated (the sine table's scale).
constexpr int32_t kFixedOne31 = 0x7FFFFFFF;
// 16-bit angles: 0x10000 is a full turn.
constexpr int32_t kAngleQuarter = 0x4000;
constexpr int32_t kAngleFullTurn = 0x10000;

// The quarter-wave sine table: entry i = sin(i/512 of a quarter turn) in 1.31.
constexpr int kSineTableEntries = 513;
constexpr int kSineTableBytes = kSineTableEntries * 4;
extern int32_t g_sine_table[kSineTableEntries];

struct Vec3 {
  int32_t x = 0;
  int32_t y = 0;
  int32_t z = 0;
};

// Rows of 4: columns 0-2 are the orientation in 2.30 (column j is axis j in world
// coordinates), column 3 the position in world units.
struct Matrix34 {
  int32_t m[3][4] = {};
};

struct DVec3 {
  double x = 0, y = 0, z = 0;
};

// ---- core routines ----
int32_t fixed_mul30(int32_t a, int32_t b);
int32_t fixed_mul16(int32_t a, int32_t b);
// (a * 2^n) / b, truncated; n below 32. A quotient beyond 32 bits keeps its low 32 bits,
// and b = 0 saturates towards the sign of a.
int32_t fixed_shl_div(int32_t a, int32_t b, int n);
// a * b / c with a 64-bit product; saturates to +-0x7FFFFFFF when the quotient does not fit
// (c = 0 included).
int32_t fixed_muldiv(int32_t a, int32_t b, int32_t c);
uint32_t fixed_sqrt32(uint32_t x);
uint32_t fixed_sqrt(uint32_t x);
uint32_t fixed_sqrt64(uint64_t x);
uint32_t vec_length(int32_t x, int32_t y, int32_t z);
int32_t vec_dot(int32_t ax, int32_t ay, int32_t az, int32_t bx, int32_t by, int32_t bz);
int32_t vec_dot_fixed(int32_t ax, int32_t ay, int32_t az, int32_t bx, int32_t by, int32_t bz);
void vec_cross_to(Vec3* out, const Vec3& a, const Vec3& b);
void vec_scale_fixed_to(Vec3* out, int32_t x, int32_t y, int32_t z, int32_t s);
void vec_normalize_to(Vec3* out, int32_t x, int32_t y, int32_t z);
void matrix_set_column(Matrix34* m, int j, int32_t a, int32_t b, int32_t c);
void matrix_column_to(Vec3* out, const Matrix34& m, int j);
void vec_rotate_to(Vec3* out, int32_t x, int32_t y, int32_t z, const Matrix34& m);
void vec_unrotate_to(Vec3* out, int32_t x, int32_t y, int32_t z, const Matrix34& m);
// Coarse rotation from the high 16 bits of matrix and vector (the horizon line).
void vec_rotate_short_to(Vec3* out, int32_t x, int32_t y, int32_t z, const Matrix34& m);
void matrix_rotate_x(Matrix34* m, int32_t angle);
void matrix_rotate_y(Matrix34* m, int32_t angle);
void matrix_rotate_z(Matrix34* m, int32_t angle);
// The orientation of a rotation about a 2.30 unit axis; the position column is kept.
void matrix_from_axis_angle(Matrix34* m, int32_t ax, int32_t ay, int32_t az, int32_t angle);
// Cosine and sine of a 16-bit angle scaled to 2^n; returns the angle's low 16 bits.
int32_t fixed_cos_sin(int32_t* cos_out, int32_t* sin_out, int32_t angle, int n);
int32_t fixed_asin(int32_t x);
int32_t fixed_acos(int32_t x);
// 0 same direction, 1024 a right angle, 2048 opposite; side is +-1024 by the reference.
int32_t vec_angle_measure(int32_t* side, int32_t ax, int32_t ay, int32_t az, int32_t bx,
                          int32_t by, int32_t bz, int32_t rx, int32_t ry, int32_t rz);
int vec_within(const Vec3& a, const Vec3& b, int32_t d);

// ---- by-value helpers ----
inline Vec3 vec_zero() { return Vec3{}; }
inline Vec3 vec_set(Vec3& v, int32_t x, int32_t y, int32_t z) {
  v = Vec3{x, y, z};
  return v;
}
// Component arithmetic wraps around at 32 bits.
inline int32_t wrap_add32(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
inline int32_t wrap_sub32(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
inline int32_t wrap_mul32(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}
inline Vec3 vec_add(const Vec3& a, const Vec3& b) {
  return {wrap_add32(a.x, b.x), wrap_add32(a.y, b.y), wrap_add32(a.z, b.z)};
}
inline Vec3 vec_sub(const Vec3& a, const Vec3& b) {
  return {wrap_sub32(a.x, b.x), wrap_sub32(a.y, b.y), wrap_sub32(a.z, b.z)};
}
inline Vec3 vec_negate(const Vec3& a) { return {wrap_sub32(0, a.x), wrap_sub32(0, a.y), wrap_sub32(0, a.z)}; }
inline Vec3 vec_scale(const Vec3& a, int32_t k) {
  return {wrap_mul32(a.x, k), wrap_mul32(a.y, k), wrap_mul32(a.z, k)};
}
inline Vec3 vec_scale_fixed(const Vec3& a, int32_t s) {
  return {fixed_mul30(a.x, s), fixed_mul30(a.y, s), fixed_mul30(a.z, s)};
}
inline int vec_dot_negative(const Vec3& a, const Vec3& b) {
  return vec_dot(a.x, a.y, a.z, b.x, b.y, b.z) < 0 ? 1 : 0;
}
inline Vec3 vec_normalize(const Vec3& a) {
  Vec3 r;
  vec_normalize_to(&r, a.x, a.y, a.z);
  return r;
}
inline Vec3 vec_cross(const Vec3& a, const Vec3& b) {
  Vec3 r;
  vec_cross_to(&r, a, b);
  return r;
}
// v clamped to the int32 range: for 64-bit sums and products whose result must fit. Nearly
// every value fits: one comparison finds it so.
inline int32_t saturate32(int64_t v) {
  const int32_t low = static_cast<int32_t>(v);
  if (low == v) [[likely]]
    return low;
  return v < 0 ? INT32_MIN : INT32_MAX;
}
// The narrowings the routines share, here so that the inline ones use the same.
namespace fixmath_detail {
// The low 32 bits of a 64-bit value, as a signed number.
inline int32_t low32(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }
// hi(a x b): the high 32 bits of the signed 64-bit product (rounded towards minus infinity).
inline int32_t hi(int32_t a, int32_t b) { return static_cast<int32_t>((static_cast<int64_t>(a) * b) >> 32); }
// x << n within 32 bits, wrapping.
inline int32_t shl32(int64_t x, int n) { return low32(static_cast<int64_t>(static_cast<uint64_t>(x) << n)); }
}  // namespace fixmath_detail
// Row i of the rotation of (x, y, z) by m. Inline: the maps turn hundreds of points a frame.
inline int32_t vec_rotate_row(const Matrix34& m, int i, int32_t x, int32_t y, int32_t z) {
  using fixmath_detail::hi;
  return fixmath_detail::shl32(int64_t{hi(m.m[i][0], x)} + hi(m.m[i][1], y) + hi(m.m[i][2], z), 2);
}
inline Vec3 vec_rotate(const Vec3& v, const Matrix34& m) {
  return Vec3{vec_rotate_row(m, 0, v.x, v.y, v.z), vec_rotate_row(m, 1, v.x, v.y, v.z),
              vec_rotate_row(m, 2, v.x, v.y, v.z)};
}
inline Vec3 vec_unrotate(const Vec3& v, const Matrix34& m) {
  Vec3 r;
  vec_unrotate_to(&r, v.x, v.y, v.z, m);
  return r;
}
inline Vec3 matrix_column(const Matrix34& m, int j) {
  Vec3 r;
  matrix_column_to(&r, m, j);
  return r;
}
void matrix_identity(Matrix34* m);
inline void dvec_clear(DVec3* v) { *v = DVec3{}; }
