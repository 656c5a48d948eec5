// Fixed-point and vector maths. Products are formed in 64 bits; every narrowing is a
// defined wrap to 32 bits through unsigned arithmetic, so no input traps or overflows.
#include "fixmath.h"

// Carries the integer maths of the world, from scalar products, quotients and roots up to vector
// and matrix rotations. Lengths go through the 64-bit root, normalising goes through the length,
// and the axis rotations share one column step fed by the sine lookup. The sine table is the only
// shared state and is only read here, so it must be filled before a sine, cosine, inverse or
// rotation call. Results go out through pointers or return values.
int32_t g_sine_table[kSineTableEntries];

namespace {

using fixmath_detail::hi;
using fixmath_detail::low32;
using fixmath_detail::shl32;

inline int32_t sine_entry(int i, int shift) { return g_sine_table[i] >> shift; }

inline int32_t neg32(int32_t v) { return wrap_sub32(0, v); }

// x must not be 0, for which __builtin_clz is undefined; the root below returns early for small x.
int highest_bit(uint32_t x) { return 31 - __builtin_clz(x); }

// k = the largest index 0..511 whose entry is below v, found by halving as the table is
// read by the inverse functions.
int sine_search(uint32_t v) {
  // The steps add up to 511 at most, so entry 512 is never read. The comparison is made in 64 bits
  // because v can be 0x80000000, which int32 cannot hold.
  int k = 0;
  for (int step = 256; step >= 1; step >>= 1) {
    if (static_cast<int64_t>(g_sine_table[k + step]) < static_cast<int64_t>(v)) k += step;
  }
  return k;
}

}  // namespace

// The shift rounds towards minus infinity, and 1.0 is 2^30 - 1, so 1.0 x 1.0 gives 0x3FFFFFFE:
// repeated products shrink slightly.
int32_t fixed_mul30(int32_t a, int32_t b) { return low32((static_cast<int64_t>(a) * b) >> 30); }

int32_t fixed_mul16(int32_t a, int32_t b) { return low32((static_cast<int64_t>(a) * b) >> 16); }

int32_t fixed_shl_div(int32_t a, int32_t b, int n) {
  if (b == 0) return a < 0 ? static_cast<int32_t>(0x80000001) : 0x7FFFFFFF;
  // A multiplication scales a negative a without shifting it. The dividend stays within 2^62 in
  // size, so even a division by -1 cannot overflow.
  int64_t dividend = static_cast<int64_t>(a) * (int64_t{1} << (n & 31));
  return low32(dividend / b);
}

int32_t fixed_muldiv(int32_t a, int32_t b, int32_t c) {
  int64_t p = static_cast<int64_t>(a) * b;
  bool same_sign = (p < 0) == (c < 0);
  if (c == 1 || c == -1) {
    // The fit test below never passes for a divisor of 1, which would saturate every
    // product; take the product itself when it fits.
    int64_t q = c == 1 ? p : -p;
    if (q >= INT32_MIN && q <= INT32_MAX) return static_cast<int32_t>(q);
  } else {
    int64_t h = p >> 32;
    // h is the product's high half. For 100000 x 100000 / 1000, h is 2 and t is 5, below 1000, so
    // the division runs and gives 10000000. t is odd, hence never 0, so c = 0 fails the test and
    // is never divided by.
    int64_t t = 2 * h + 1;
    int64_t t_abs = t < 0 ? -t : t;
    int64_t c_abs = c < 0 ? -static_cast<int64_t>(c) : c;
    if (t_abs < c_abs) return low32(p / c);
  }
  return same_sign ? 0x7FFFFFFF : static_cast<int32_t>(0x80000001);
}

uint32_t fixed_sqrt32(uint32_t x) {
  if (x == 0) return 0;
  if (x < 4) return 1;
  if ((x >> 16) == 0xFFFF) return 0xFFFF;
  // The start is a power of two not above the root, or 0xFFFF for the top range. Each round moves
  // g halfway towards x / g. For x = 10: g = 2, q = 5; g = 4, q = 2; g = 3, q = 3, and 3 is
  // returned.
  uint32_t g = x >= 0x80000000u ? 0xFFFFu : 1u << (highest_bit(x) / 2);
  for (int guard = 0; guard < 64; ++guard) {
    uint32_t q = x / g;
    if (q == g) return g;
    if (q == g - 1) return g - 1;
    if (q > g)
      g += (q - g + 1) / 2;
    else
      g -= (g - q) / 2;
  }
  return g;
}

uint32_t fixed_sqrt(uint32_t x) { return fixed_sqrt32(x); }

uint32_t fixed_sqrt64(uint64_t x) {
  if (x < (uint64_t{1} << 32)) return fixed_sqrt32(static_cast<uint32_t>(x));
  // The root of the high half, scaled by 2^16, starts close below the result and is at least
  // 65536, so the division is never by 0. For 2^34 the high half is 4 and g = 131072 is already
  // exact.
  uint64_t g = static_cast<uint64_t>(fixed_sqrt32(static_cast<uint32_t>(x >> 32))) * 65536;
  for (int guard = 0; guard < 64; ++guard) {
    uint64_t q = x / g;
    if (q == g) break;
    if (q == g - 1) {
      g = g - 1;
      break;
    }
    if (q > g)
      g += (q - g + 1) / 2;
    else
      g -= (g - q) / 2;
  }
  return static_cast<uint32_t>(g);
}

uint32_t vec_length(int32_t x, int32_t y, int32_t z) {
  // Each square is at most 2^62, so three of them fit in unsigned 64 bits. The length can exceed
  // INT32_MAX, hence the unsigned result.
  uint64_t sum = static_cast<uint64_t>(static_cast<int64_t>(x) * x) +
                 static_cast<uint64_t>(static_cast<int64_t>(y) * y) +
                 static_cast<uint64_t>(static_cast<int64_t>(z) * z);
  return fixed_sqrt64(sum);
}

int32_t vec_dot(int32_t ax, int32_t ay, int32_t az, int32_t bx, int32_t by, int32_t bz) {
  // The sum of three 64-bit products wraps at 64 bits, as the add-with-carry chain does.
  uint64_t sum = static_cast<uint64_t>(static_cast<int64_t>(ax) * bx) +
                 static_cast<uint64_t>(static_cast<int64_t>(ay) * by) +
                 static_cast<uint64_t>(static_cast<int64_t>(az) * bz);
  int32_t low = static_cast<int32_t>(static_cast<uint32_t>(sum));
  int32_t high = static_cast<int32_t>(static_cast<uint32_t>(sum >> 32));
  // A sum that fits 32 bits is returned as it is. Otherwise only its sign is dependable: a high
  // half of 1 gives 0x7FFFFFFE, one of -2 gives INT32_MIN + 1, so larger sums move back towards 0
  // without crossing it.
  if (high == (low < 0 ? -1 : 0)) return low;
  if (high >= 0) return 0x7FFFFFFF - high;
  return INT32_MIN + (-(high + 1));
}

int32_t vec_dot_fixed(int32_t ax, int32_t ay, int32_t az, int32_t bx, int32_t by, int32_t bz) {
  // Two 2.30 factors leave 28 fraction bits in the high half; the shift by 2 restores 2.30. The
  // two lowest bits of the result are therefore 0.
  return shl32(int64_t{hi(ax, bx)} + hi(ay, by) + hi(az, bz), 2);
}

void vec_cross_to(Vec3* out, const Vec3& a, const Vec3& b) {
  // Built in a local so that out may be a or b.
  Vec3 r;
  r.x = shl32(int64_t{hi(a.y, b.z)} - hi(a.z, b.y), 2);
  r.y = shl32(int64_t{hi(a.z, b.x)} - hi(a.x, b.z), 2);
  r.z = shl32(int64_t{hi(a.x, b.y)} - hi(a.y, b.x), 2);
  *out = r;
}

void vec_scale_fixed_to(Vec3* out, int32_t x, int32_t y, int32_t z, int32_t s) {
  *out = Vec3{fixed_mul30(x, s), fixed_mul30(y, s), fixed_mul30(z, s)};
}

void vec_normalize_to(Vec3* out, int32_t x, int32_t y, int32_t z) {
  uint32_t len = vec_length(x, y, z);
  if (len == 0) {
    *out = Vec3{};
    return;
  }
  // Halving both scale and length gives about x 2^30 / (len + 4). The added 4 keeps d at 2 or more
  // and every component below 2^30 in size, at the cost of short inputs: (3, 4, 0) has d = 4 and y
  // = 0.5, not 0.8.
  int64_t d = (static_cast<int64_t>(len) + 4) >> 1;
  *out = Vec3{low32(static_cast<int64_t>(x) * (int64_t{1} << 29) / d),
              low32(static_cast<int64_t>(y) * (int64_t{1} << 29) / d),
              low32(static_cast<int64_t>(z) * (int64_t{1} << 29) / d)};
}

void matrix_set_column(Matrix34* m, int j, int32_t a, int32_t b, int32_t c) {
  m->m[0][j] = a;
  m->m[1][j] = b;
  m->m[2][j] = c;
}

void matrix_column_to(Vec3* out, const Matrix34& m, int j) { *out = Vec3{m.m[0][j], m.m[1][j], m.m[2][j]}; }

// Clears the position column too.
void matrix_identity(Matrix34* m) {
  *m = Matrix34{};
  m->m[0][0] = m->m[1][1] = m->m[2][2] = kFixedOne30;
}

void vec_rotate_to(Vec3* out, int32_t x, int32_t y, int32_t z, const Matrix34& m) { *out = vec_rotate(Vec3{x, y, z}, m); }

// Takes the columns where vec_rotate takes the rows: the transpose, which undoes the rotation only
// while the axes stay orthonormal.
void vec_unrotate_to(Vec3* out, int32_t x, int32_t y, int32_t z, const Matrix34& m) {
  int32_t r[3];
  for (int c = 0; c < 3; ++c)
    r[c] = shl32(int64_t{hi(m.m[0][c], x)} + hi(m.m[1][c], y) + hi(m.m[2][c], z), 2);
  *out = Vec3{r[0], r[1], r[2]};
}

void vec_rotate_short_to(Vec3* out, int32_t x, int32_t y, int32_t z, const Matrix34& m) {
  auto top = [](int32_t v) { return static_cast<int32_t>(static_cast<int16_t>(static_cast<uint32_t>(v) >> 16)); };
  // Components from 0 to 65535 have a zero top half and vanish. The shift by 18 below makes up for
  // the 48 bits dropped here, less the matrix's 30.
  auto hi16 = [&](int32_t a, int32_t b) { return (top(a) * top(b)) >> 16; };
  int32_t r[3];
  for (int i = 0; i < 3; ++i) {
    int32_t sum = hi16(m.m[i][0], x) + hi16(m.m[i][1], y) + hi16(m.m[i][2], z);
    r[i] = shl32(sum, 18);
  }
  *out = Vec3{r[0], r[1], r[2]};
}

int32_t fixed_cos_sin(int32_t* cos_out, int32_t* sin_out, int32_t angle, int n) {
  int32_t a = static_cast<int32_t>(static_cast<uint32_t>(angle) & 0xFFFF);
  // n = 31 keeps the table's 1.31 scale, n = 16 makes 1.0 about 65536; the clamps keep the shift
  // valid for any other n.
  int s = 31 - n;
  if (s < 0) s = 0;
  if (s > 31) s = 31;
  int32_t c, si;
  // Each quarter mirrors the angle into the table in steps of 32. Angle 0x6000 takes the second:
  // cosine -entry 256, sine entry 256. 0x4000 belongs to the first, reading entries 0 and 512.
  if (a <= 0x4000) {
    c = sine_entry((0x4000 - a) / 32, s);
    si = sine_entry(a / 32, s);
  } else if (a < 0x8000) {
    c = neg32(sine_entry((a - 0x4000) / 32, s));
    si = sine_entry((0x8000 - a) / 32, s);
  } else if (a < 0xC000) {
    c = neg32(sine_entry((0xC000 - a) / 32, s));
    si = neg32(sine_entry((a - 0x8000) / 32, s));
  } else {
    c = sine_entry((a - 0xC000) / 32, s);
    si = neg32(sine_entry((0x10000 - a) / 32, s));
  }
  *cos_out = c;
  *sin_out = si;
  return a;
}

int32_t fixed_asin(int32_t x) {
  uint32_t v = x < 0 ? 0u - static_cast<uint32_t>(x) : static_cast<uint32_t>(x);
  int k = sine_search(v);
  // Magnitudes up to entry 1 give 0, and the return keeps k - 1 from indexing below the table.
  if (k == 0) return 0;
  uint32_t d = static_cast<uint32_t>(g_sine_table[k]) - static_cast<uint32_t>(g_sine_table[k - 1]);
  uint32_t r = v - static_cast<uint32_t>(g_sine_table[k - 1]);
  uint32_t angle = static_cast<uint32_t>(k - 1) * 32;
  // v lies above entry k, so r exceeds d: the slope between entries k - 1 and k is carried on past
  // k.
  if (r != 0 && d != 0) angle += static_cast<uint32_t>(static_cast<uint64_t>(r) * 32 / d);
  return x < 0 ? static_cast<int32_t>(0u - angle) : static_cast<int32_t>(angle);
}

int32_t fixed_acos(int32_t x) {
  uint32_t v = x < 0 ? 0u - static_cast<uint32_t>(x) : static_cast<uint32_t>(x);
  int k = sine_search(v);
  if (k == 0) return 0x3FFF;
  // The angle of entry k - 1 counted down from a quarter turn, 0x4000 for entry 0; the
  // interpolated part is then subtracted.
  int32_t base = (512 - (k - 1)) * 32;
  int32_t d = wrap_sub32(g_sine_table[k], g_sine_table[k - 1]);
  int32_t r = wrap_sub32(static_cast<int32_t>(v), g_sine_table[k - 1]);
  if (r == 0 || d == 0) return base;
  return low32(base - static_cast<int64_t>(r) * 32 / d);
}

namespace {

// The common step of the three axis rotations: for each row, the pair of columns (p, q)
// becomes (2 (hi(p c) - hi(q s)), 2 (hi(p s) + hi(q c))).
void rotate_pair(Matrix34* m, int p, int q, int32_t angle) {
  int32_t c, s;
  fixed_cos_sin(&c, &s, angle, 31);
  for (int r = 0; r < 3; ++r) {
    // Both old values are needed for both results, so they are read before either is written. 2.30
    // x 1.31 leaves 29 fraction bits in the high half, hence the shift by 1.
    int32_t mp = m->m[r][p], mq = m->m[r][q];
    m->m[r][p] = shl32(int64_t{hi(mp, c)} - hi(mq, s), 1);
    m->m[r][q] = shl32(int64_t{hi(mp, s)} + hi(mq, c), 1);
  }
}

}  // namespace

void matrix_rotate_x(Matrix34* m, int32_t angle) { rotate_pair(m, 1, 2, angle); }

void matrix_rotate_y(Matrix34* m, int32_t angle) {
  // [r][0] = 2 (hi([r][0] c) + hi([r][2] s)); [r][2] = 2 (hi([r][2] c) - hi([r][0] s)):
  // the common step with the pair taken as (2, 0).
  rotate_pair(m, 2, 0, angle);
}

void matrix_rotate_z(Matrix34* m, int32_t angle) { rotate_pair(m, 0, 1, angle); }

void matrix_from_axis_angle(Matrix34* m, int32_t ax, int32_t ay, int32_t az, int32_t angle) {
  auto small = [](int32_t v) { return v >= -512 && v <= 512; };
  // An axis this close to zero has no usable direction; 512 is about half a millionth of 1.0.
  if (small(ax) && small(ay) && small(az)) {
    matrix_identity(m);
    return;
  }
  int32_t c, s;
  fixed_cos_sin(&c, &s, angle, 31);
  // 1 - cos in 1.31 reaches 2.0 for a half turn, so it is kept in 64 bits.
  int64_t k = int64_t{0x7FFFFFFF} - c;
  const int32_t a[3] = {ax, ay, az};
  for (int i = 0; i < 3; ++i) {
    // The symmetric part is computed once per pair and mirrored. It assigns the cells, so the
    // cosine and sine terms below must come after it.
    for (int j = i; j < 3; ++j) {
      int64_t q = shl32(hi(a[i], a[j]), 2);  // the 2.30 product
      // 2.30 x 1.31 >> 31 keeps the 2.30 scale of the diagonal's cos term.
      m->m[i][j] = low32((q * k) >> 31);
      m->m[j][i] = m->m[i][j];
    }
  }
  for (int i = 0; i < 3; ++i) m->m[i][i] = wrap_add32(m->m[i][i], c >> 1);
  int32_t w[3];
  for (int i = 0; i < 3; ++i) w[i] = low32((static_cast<int64_t>(s) * a[i]) >> 31);
  // The antisymmetric sine part. For the z axis and a quarter turn, column 0 becomes about (0, 1,
  // 0).
  m->m[1][2] = wrap_sub32(m->m[1][2], w[0]);
  m->m[2][1] = wrap_add32(m->m[2][1], w[0]);
  m->m[2][0] = wrap_sub32(m->m[2][0], w[1]);
  m->m[0][2] = wrap_add32(m->m[0][2], w[1]);
  m->m[0][1] = wrap_sub32(m->m[0][1], w[2]);
  m->m[1][0] = wrap_add32(m->m[1][0], w[2]);
}

int32_t vec_angle_measure(int32_t* side, int32_t ax, int32_t ay, int32_t az, int32_t bx,
                          int32_t by, int32_t bz, int32_t rx, int32_t ry, int32_t rz) {
  *side = 0;
  Vec3 n;
  vec_cross_to(&n, Vec3{ax, ay, az}, Vec3{bx, by, bz});
  uint32_t len = vec_length(n.x, n.y, n.z);
  if (len == 0) return 0;
  int32_t dot = shl32(int64_t{hi(ax, bx)} + hi(ay, by) + hi(az, bz), 1);
  int32_t ref = low32(int64_t{hi(n.x, rx)} + hi(n.y, ry) + hi(n.z, rz));
  *side = ref >= 0 ? 1024 : -1024;
  // For 2.30 unit vectors len is the sine, so this is not linear in the angle: 30 degrees gives
  // about 512, and 150 degrees, with its negative dot, about 1536.
  int32_t result = static_cast<int32_t>(len >> 20);
  if (dot < 0) result = 2048 - result;
  return result;
}

int vec_within(const Vec3& a, const Vec3& b, int32_t d) {
  uint32_t limit = static_cast<uint32_t>(d);
  uint32_t diff[3] = {static_cast<uint32_t>(a.x) - static_cast<uint32_t>(b.x),
                      static_cast<uint32_t>(a.y) - static_cast<uint32_t>(b.y),
                      static_cast<uint32_t>(a.z) - static_cast<uint32_t>(b.z)};
  uint64_t sum = 0;
  for (uint32_t& v : diff) {
    if (static_cast<int32_t>(v) < 0) v = 0u - v;  // |difference|, 0x80000000 for the extreme
    // Rejects far points early and, for d from 0 up, keeps the sum within 64 bits. A distance of
    // exactly d counts as within: (3, 4, 0) passes for 5 and fails for 4.
    if (v > limit) return 0;
    sum += static_cast<uint64_t>(v) * v;
  }
  return sum <= static_cast<uint64_t>(limit) * limit ? 1 : 0;
}
