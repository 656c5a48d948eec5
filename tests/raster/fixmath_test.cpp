/*
 * Checks the fixed-point math routines against independently computed answers: exact integer
 * roots, double-precision trigonometry, and results worked out by hand at the limits of 32 bits.
 * The fixture calls fill_sine_table before each test, and several tests then index g_sine_table
 * directly to predict sines and cosines bit for bit. Many expectations are exact on purpose, so
 * rounding direction, saturation and wraparound are part of the tested behaviour. Tolerances
 * appear where table steps or accumulated rounding make the last bits uncertain. Angles use
 * 0x10000 units per turn, except in vec_angle_measure, where a quarter turn is 1024.
 */
#include "raster/fixmath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>

#include "sine_fixture.h"

namespace {

class FixMath : public ::testing::Test {
 protected:
  // Runs before every test body, so no lookup happens ahead of the fill. A test written with plain
  // TEST would not get this call.
  void SetUp() override { fill_sine_table(); }
};

// Floor of the square root, used as the reference. The floating-point root is only a first guess,
// which may be rounded up or down, and the two loops then step it to the exact integer. The
// squares need 128 bits: for x near 2^64, r + 1 can be 2^32, whose square no longer fits in
// uint64_t.
uint64_t exact_isqrt(uint64_t x) {
  uint64_t r = static_cast<uint64_t>(std::sqrt(static_cast<long double>(x)));
  while (static_cast<unsigned __int128>(r) * r > x) --r;
  while (static_cast<unsigned __int128>(r + 1) * (r + 1) <= x) ++r;
  return r;
}

TEST_F(FixMath, MulDivTable) {
  struct Row {
    int32_t a, b, c, expected;
  };
  // The negative limit is 0x80000001, that is -0x7FFFFFFF, so INT32_MIN appears only as a true
  // quotient: -2^30 * 4 / 2 is exactly -2^31, while -2^30 * 8 / 2 = -2^32 saturates one above it.
  // Division truncates toward zero: -7 * 3 / 2 = -10.5 gives -10, not -11.
  const Row rows[] = {
      {0x40000000, 4, 2, 0x7FFFFFFF},
      {-0x40000000, 8, 2, static_cast<int32_t>(0x80000001)},
      {0x40000000, 4, -2, static_cast<int32_t>(0x80000001)},
      {-0x40000000, 4, 2, INT32_MIN},  // the quotient just fits
      {7, 3, 2, 10},
      {-7, 3, 2, -10},
      {-7, -3, -2, -10},
      {100, 50, 0, 0x7FFFFFFF},  // a divisor of 0 saturates by the signs
      {-100, 50, 0, static_cast<int32_t>(0x80000001)},
      {0, 50, 0, 0x7FFFFFFF},
      {12345, 678, 1, 12345 * 678},  // a divisor of 1 gives the product
      {12345, 678, -1, -12345 * 678},
      {0, 0, 1, 0},
      {0x10000, 0x10000, 1, 0x7FFFFFFF},  // the product beyond 32 bits still saturates
      {INT32_MIN, INT32_MIN, 3, 0x7FFFFFFF},
      {INT32_MIN, INT32_MIN, -5, static_cast<int32_t>(0x80000001)},
      {INT32_MIN, 1, -1, 0x7FFFFFFF},  // 2^31 does not fit
      {INT32_MIN, -1, -1, INT32_MIN},
  };
  for (const Row& r : rows)
    EXPECT_EQ(fixed_muldiv(r.a, r.b, r.c), r.expected) << r.a << " * " << r.b << " / " << r.c;
}

TEST_F(FixMath, EdgeCaseTable) {
  EXPECT_EQ(fixed_sqrt(0), 0u);
  EXPECT_EQ(fixed_sqrt(1), 1u);
  EXPECT_EQ(fixed_sqrt(3), 1u);
  EXPECT_EQ(fixed_sqrt(4), 2u);
  EXPECT_EQ(fixed_sqrt(99), 9u);
  EXPECT_EQ(fixed_sqrt(0xFFFFFFFFu), 0xFFFFu);
  // 0xFFFF squared is 0xFFFE0001, one more than this input, so the root must drop to 0xFFFE.
  EXPECT_EQ(fixed_sqrt(0xFFFE0000u), 0xFFFEu);
  EXPECT_EQ(fixed_sqrt64(uint64_t{1} << 32), 65536u);

  // Starts non-zero so that the checks prove a zero-length input writes zeros rather than leaving
  // the output alone.
  Vec3 v{1, 2, 3};
  vec_normalize_to(&v, 0, 0, 0);
  EXPECT_EQ(v.x, 0);
  EXPECT_EQ(v.y, 0);
  EXPECT_EQ(v.z, 0);
  vec_normalize_to(&v, 1000, 0, 0);
  // A divisor of 500, half the length, would give exactly 2^30. The expected 502 leaves the result
  // about 0.4 percent short of unit length, and the test fixes that value. The product needs 64
  // bits, as 1000 * 2^29 is far beyond int32_t.
  EXPECT_EQ(v.x, static_cast<int32_t>(int64_t{1000} * (1 << 29) / 502));
  EXPECT_EQ(v.y, 0);

  int32_t c, s;
  // The return value is the angle reduced to one turn, which is why 0x14000 below also returns
  // 0x4000. Table entries are 32 angle units apart, so a quarter turn is entry 0x4000 / 32 = 512.
  // With 31 fraction bits the entries come back unshifted.
  EXPECT_EQ(fixed_cos_sin(&c, &s, 0x4000, 31), 0x4000);
  EXPECT_EQ(c, g_sine_table[0]);
  EXPECT_EQ(s, g_sine_table[512]);
  EXPECT_EQ(fixed_cos_sin(&c, &s, 0x14000, 31), 0x4000);
  EXPECT_EQ(c, g_sine_table[0]);
  EXPECT_EQ(s, g_sine_table[512]);

  // The arc cosine of 0 is one unit short of the quarter turn 0x4000, although the arc sine of 0
  // is exactly 0.
  EXPECT_EQ(fixed_acos(0), 0x3FFF);
  EXPECT_EQ(fixed_asin(0), 0);

  Matrix34 m;
  // An axis of length 100 is almost nothing in 2.30, and the result must be the identity whatever
  // the angle. The 77 has to be replaced too: on this path the fourth column is written, unlike
  // with a usable axis.
  m.m[0][3] = 77;
  for (int32_t angle : {0, 0x1234, 0x8000}) {
    matrix_from_axis_angle(&m, 100, 0, 0, angle);
    Matrix34 id;
    matrix_identity(&id);
    for (int r = 0; r < 3; ++r)
      for (int k = 0; k < 4; ++k) EXPECT_EQ(m.m[r][k], id.m[r][k]);
  }

  // Starts non-zero to show that coincident points also reset the side output.
  int32_t side = 5;
  EXPECT_EQ(vec_angle_measure(&side, 1000, 2000, 3000, 1000, 2000, 3000, 1, 1, 1), 0);
  EXPECT_EQ(side, 0);

  // The radius is inclusive: the 3-4-5 distance is within 5 but not within 4.
  EXPECT_EQ(vec_within(Vec3{0, 0, 0}, Vec3{3, 4, 0}, 5), 1);
  EXPECT_EQ(vec_within(Vec3{0, 0, 0}, Vec3{3, 4, 0}, 4), 0);
  EXPECT_EQ(vec_within(Vec3{-(1 << 30), 0, 0}, Vec3{1 << 30, 0, 0}, INT32_MAX), 0);  // |difference| 2^31
  EXPECT_EQ(vec_within(Vec3{5, 5, 5}, Vec3{5, 5, 5}, 0), 1);
}

TEST_F(FixMath, SqrtMatchesExactIntegerRoot) {
  std::mt19937_64 rng(1234);
  for (int i = 0; i < 200000; ++i) {
    // The random shift spreads the values over all bit lengths; unshifted ones would nearly all
    // lie close to the top of the range.
    uint32_t x = static_cast<uint32_t>(rng()) >> (rng() % 32);
    ASSERT_EQ(fixed_sqrt(x), exact_isqrt(x)) << x;
  }
  for (uint64_t k = 1; k <= 0xFFFF; k += 97) {
    // The root changes exactly at a square, so its neighbours catch an error of one: for k = 98,
    // 9603 gives 97, while 9604 and 9605 give 98.
    for (uint64_t x : {k * k - 1, k * k, k * k + 1}) ASSERT_EQ(fixed_sqrt32(static_cast<uint32_t>(x)), exact_isqrt(x)) << x;
  }
  // Exactness is demanded only below this bound, which lies just under 0xFFFF0000 squared. Larger
  // random values have the bound subtracted, which brings them below 2^49 and keeps them in the
  // test.
  const uint64_t kExactBelow = 0xFFFE000000000000ull;
  for (int i = 0; i < 200000; ++i) {
    uint64_t x = rng() >> (rng() % 64);
    if (x >= kExactBelow) x -= kExactBelow;
    ASSERT_EQ(fixed_sqrt64(x), exact_isqrt(x)) << x;
  }
  // 0xFFFEFFFF is the largest root whose square lies below the exact bound, and its square plus
  // one is still below it.
  for (uint64_t r : {uint64_t{65536}, uint64_t{0x12345678}, uint64_t{0xFFFEFFFF}}) {
    for (uint64_t x : {r * r - 1, r * r, r * r + 1}) ASSERT_EQ(fixed_sqrt64(x), exact_isqrt(x)) << x;
  }
  // Above the exact range nothing traps and the answer stays a 32-bit root.
  EXPECT_GE(fixed_sqrt64(~uint64_t{0}), 0xFFFF0000u);
}

TEST_F(FixMath, VecLengthAndDot) {
  EXPECT_EQ(vec_length(3, 4, 12), 13u);
  // The sum of squares, 3 * 2^62, exceeds the signed 64-bit range but fits an unsigned one, so the
  // length must be accumulated as unsigned.
  EXPECT_EQ(vec_length(INT32_MIN, INT32_MIN, INT32_MIN), exact_isqrt(3 * (uint64_t{1} << 62)));
  EXPECT_EQ(vec_dot(1000, 2000, 3000, 4, 5, 6), 32000);
  EXPECT_EQ(vec_dot(-65536, 0, 0, 32768, 0, 0), INT32_MIN);  // fits exactly
  // Beyond 32 bits the sign is kept and the size is near the limit.
  EXPECT_EQ(vec_dot(0x10000, 0, 0, 0x10000, 0, 0), 0x7FFFFFFF - 1);
  EXPECT_EQ(vec_dot(0x10000, 0, 0, 0x8000, 0, 0), 0x7FFFFFFF);  // high word 0, low word 2^31
  EXPECT_EQ(vec_dot(-0x10000, 0, 0, 0x10000, 0, 0), INT32_MIN);
  // The overflow cases follow the high word h of the 64-bit sum: positive sums give 0x7FFFFFFF - h
  // and negative ones INT32_MIN + (-h - 1). Here -2^33 has h = -2, hence INT32_MIN + 1. A larger
  // overflow therefore gives a smaller magnitude, so two overflowed results cannot be ranked by
  // size.
  EXPECT_EQ(vec_dot(-0x20000, 0, 0, 0x10000, 0, 0), INT32_MIN + 1);
  // The 64-bit sum 3 x 2^62 wraps to -2^62 without trapping: high word -2^30, so the result
  // is -0x80000000 + (2^30 - 1).
  EXPECT_EQ(vec_dot(INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN), -0x40000001);
  EXPECT_EQ(vec_dot_negative(Vec3{1, 0, 0}, Vec3{-1, 0, 0}), 1);
  EXPECT_EQ(vec_dot_fixed(kFixedOne30, 0, 0, kFixedOne30, 0, 0), kFixedOne30 - 3);
  Vec3 x{kFixedOne30, 0, 0}, y{0, kFixedOne30, 0};
  Vec3 z = vec_cross(x, y);
  EXPECT_NEAR(z.z, kFixedOne30, 4);
  EXPECT_EQ(z.x, 0);
  EXPECT_EQ(z.y, 0);
}

TEST_F(FixMath, MulShiftsAndWrapping) {
  // Multiplying by kFixedOne30 is not an identity: 1000 comes back as 999, while exactly -2^30
  // gives a clean -1000.
  EXPECT_EQ(fixed_mul30(kFixedOne30, 1000), 999);
  EXPECT_EQ(fixed_mul30(-(1 << 30), 1000), -1000);
  EXPECT_EQ(fixed_mul16(0x20000, 0x30000), 0x60000);
  EXPECT_EQ(fixed_shl_div(3, 2, 16), 0x18000);
  EXPECT_EQ(fixed_shl_div(-3, 2, 16), -0x18000);
  EXPECT_EQ(fixed_shl_div(5, 0, 8), 0x7FFFFFFF);  // never traps
  // The shifted dividend is -2^62, whose low 32 bits are zero. Unlike fixed_muldiv, an oversized
  // quotient is cut off here, not saturated; only the zero divisor above yields the limit.
  EXPECT_EQ(fixed_shl_div(INT32_MIN, 1, 31), 0);  // low 32 bits of a quotient that does not fit
  // Vector addition and negation wrap modulo 2^32 at both ends instead of saturating, so negating
  // INT32_MIN gives INT32_MIN again.
  Vec3 a{INT32_MAX, 0, INT32_MIN};
  Vec3 sum = vec_add(a, Vec3{1, 0, -1});
  EXPECT_EQ(sum.x, INT32_MIN);
  EXPECT_EQ(sum.z, INT32_MAX);
  EXPECT_EQ(vec_negate(a).z, INT32_MIN);
  EXPECT_EQ(vec_scale(Vec3{3, -4, 5}, 7).y, -28);
}

TEST_F(FixMath, CosSinQuadrants) {
  struct Row {
    int32_t angle;
    double degrees;
  };
  // The last two rows check angles outside one turn: -0x4000 is the same direction as 0xC000, and
  // 0x1FFFF is one unit short of two full turns.
  const Row rows[] = {{0, 0}, {0x2000, 45}, {0x4000, 90}, {0x6000, 135}, {0x8000, 180},
                      {0xA000, 225}, {0xC000, 270}, {0xE000, 315}, {-0x4000, 270}, {0x1FFFF, 360}};
  for (const Row& r : rows) {
    int32_t c, s;
    fixed_cos_sin(&c, &s, r.angle, 30);
    double rad = r.degrees * M_PI / 180;
    EXPECT_NEAR(c, std::cos(rad) * (1 << 30), 5e6) << r.angle;  // one table step
    EXPECT_NEAR(s, std::sin(rad) * (1 << 30), 5e6) << r.angle;
  }
  int32_t c, s;
  fixed_cos_sin(&c, &s, 0x8000, 31);
  EXPECT_EQ(c, -g_sine_table[512]);
  EXPECT_EQ(s, g_sine_table[0]);
  fixed_cos_sin(&c, &s, 0x4020, 16);  // scaled to 2^16
  // 0x4020 is one table step past the quarter turn, so the cosine uses entry 1 and the sine entry
  // 512 - 1. The minus sign goes on after the shift; shifting the negated entry would round down
  // and could differ by one.
  EXPECT_EQ(c, -(g_sine_table[1] >> 15));
  EXPECT_EQ(s, g_sine_table[511] >> 15);
}

TEST_F(FixMath, InverseSineAndCosine) {
  for (int32_t angle = 0; angle <= 0x3FE0; angle += 0x20) {
    int32_t x = g_sine_table[angle / 32];
    // A table value lies on the segment boundary: the angle comes back to one step.
    EXPECT_NEAR(fixed_asin(x), angle, 32) << angle;
    EXPECT_NEAR(fixed_asin(-x), -angle, 32) << angle;
    // The arc cosine is the quarter turn minus the arc sine, except that an arc sine of 0 yields
    // 0x3FFF instead of 0x4000.
    EXPECT_EQ(fixed_acos(x), fixed_asin(x) == 0 ? 0x3FFF : 0x4000 - fixed_asin(x)) << angle;
  }
  int32_t half = 1 << 30;  // sin 30 degrees
  EXPECT_NEAR(fixed_asin(half), 0x10000 / 12, 2);
  EXPECT_NEAR(fixed_acos(half), 0x10000 / 6, 2);
  EXPECT_EQ(fixed_acos(-half), fixed_acos(half));  // the sign of a cosine is not used
  EXPECT_NEAR(fixed_asin(INT32_MIN), -0x4000, 32);  // the extreme negative does not overflow
}

// A quarter turn of the identity by each axis, by the rotation formulas: c = 0, s = 2^31 - 1,
// so 2 hi(2^30 s) = 2^30 - 2 lands in the turned columns with the formula's sign.
TEST_F(FixMath, QuarterTurnOfEachAxis) {
  // 2^30 * (2^31 - 1) = 2^61 - 2^30, whose high word is 2^29 - 1; doubled, that is k. The table
  // wants exactly -k, so the sign must be applied after the high word is taken: the high word of
  // the negated product is -2^29, which would double to -2^30.
  constexpr int32_t one = kFixedOne30, k = (1 << 30) - 2;
  struct Row {
    void (*rotate)(Matrix34*, int32_t);
    int32_t want[3][3];
  } rows[] = {
      {matrix_rotate_x, {{one, 0, 0}, {0, 0, k}, {0, -k, 0}}},
      {matrix_rotate_y, {{0, 0, -k}, {0, one, 0}, {k, 0, 0}}},
      {matrix_rotate_z, {{0, k, 0}, {-k, 0, 0}, {0, 0, one}}},
  };
  for (size_t n = 0; n < 3; ++n) {
    Matrix34 m;
    matrix_identity(&m);
    // A marker in the fourth column, which the axis rotations must leave untouched.
    m.m[2][3] = 42;
    rows[n].rotate(&m, 0x4000);
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) EXPECT_EQ(m.m[r][c], rows[n].want[r][c]) << "axis " << n << " [" << r << "][" << c << "]";
    EXPECT_EQ(m.m[2][3], 42);
  }
}

TEST_F(FixMath, AxisRotationsTurnTheColumns) {
  Matrix34 m;
  matrix_identity(&m);
  m.m[0][3] = 5;
  matrix_rotate_z(&m, 0x4000);  // a quarter turn: [r][0] = -[r][1], [r][1] = [r][0]
  EXPECT_NEAR(m.m[0][0], 0, 2);
  EXPECT_NEAR(m.m[0][1], kFixedOne30, 2);
  EXPECT_NEAR(m.m[1][0], -kFixedOne30, 2);
  EXPECT_NEAR(m.m[1][1], 0, 2);
  EXPECT_EQ(m.m[2][2], kFixedOne30);
  EXPECT_EQ(m.m[0][3], 5);

  Matrix34 a, b;
  matrix_identity(&a);
  matrix_rotate_x(&a, 0x1000);
  // Angles on table entries: between entries sine and cosine come from neighbouring rows.
  matrix_rotate_y(&a, 0x2340);
  matrix_rotate_z(&a, -0x760);
  b = a;
  // The rows stay unit length and rotate/unrotate undo each other.
  for (int r = 0; r < 3; ++r) EXPECT_NEAR(vec_length(a.m[r][0], a.m[r][1], a.m[r][2]), kFixedOne30, 16);
  Vec3 v{123456, -654321, 111111};
  Vec3 back = vec_unrotate(vec_rotate(v, a), a);
  EXPECT_NEAR(back.x, v.x, 64);  // the table's rounding leaves the rows a little off unit
  EXPECT_NEAR(back.y, v.y, 64);
  EXPECT_NEAR(back.z, v.z, 64);
  // The coarse rotation keeps 16 bits of each input: for a far point it is within a few 2^18.
  Vec3 far{123456789, -654321987, 111111111};
  Vec3 coarse;
  vec_rotate_short_to(&coarse, far.x, far.y, far.z, b);
  Vec3 fine = vec_rotate(far, b);
  EXPECT_NEAR(coarse.x, fine.x, 4 << 18);
  EXPECT_NEAR(coarse.y, fine.y, 4 << 18);
  EXPECT_NEAR(coarse.z, fine.z, 4 << 18);
  // Coarse results move in steps of 2^18, so their low 18 bits are zero; the tolerance above is
  // four such steps.
  EXPECT_EQ(coarse.x % (1 << 18), 0);
}

// Each row: the high halves of the three 64-bit products summed, times 4 wrapped to 32 bits.
TEST_F(FixMath, RotationIsTheSumOfHighProductsWrapped) {
  auto reference = [](const Matrix34& m, const Vec3& v, int i) {
    // Each product loses its low half before the addition, and that order matters: two products of
    // 2^31 give 0 + 0 this way, but 1 if added first.
    const int64_t sum = ((int64_t{m.m[i][0]} * v.x) >> 32) + ((int64_t{m.m[i][1]} * v.y) >> 32) +
                        ((int64_t{m.m[i][2]} * v.z) >> 32);
    // Goes through unsigned types so that the wrap is well defined. One product of INT32_MIN by
    // INT32_MIN has high half 2^30, and times 4 that is 2^32, which wraps to 0.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(sum) * 4));
  };
  Matrix34 turned;
  matrix_identity(&turned);
  matrix_rotate_y(&turned, 0x2340);
  matrix_rotate_z(&turned, -0x760);
  // Not a rotation at all: its alternating extremes push the sums past 32 bits, so the wrapping
  // itself is compared.
  Matrix34 extreme;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) extreme.m[i][j] = (i + j) % 2 ? INT32_MIN : INT32_MAX;
  const Vec3 points[] = {{0, 0, 0},           {1, -1, 3},          {-5, -7, -9},
                         {123456789, -654321987, 111111111},
                         {INT32_MAX, INT32_MAX, INT32_MAX}, {INT32_MIN, INT32_MIN, INT32_MIN},
                         {INT32_MIN, INT32_MAX, -1}};
  for (const Matrix34* m : {&turned, &extreme})
    for (const Vec3& v : points) {
      const Vec3 r = vec_rotate(v, *m);
      Vec3 to;
      vec_rotate_to(&to, v.x, v.y, v.z, *m);
      EXPECT_EQ(r.x, reference(*m, v, 0)) << v.x << " " << v.y << " " << v.z;
      EXPECT_EQ(r.y, reference(*m, v, 1)) << v.x << " " << v.y << " " << v.z;
      EXPECT_EQ(r.z, reference(*m, v, 2)) << v.x << " " << v.y << " " << v.z;
      EXPECT_EQ(to.x, r.x);
      EXPECT_EQ(to.y, r.y);
      EXPECT_EQ(to.z, r.z);
    }
}

TEST_F(FixMath, AxisAngleIsTheRotationOfItsFormula) {
  // R = cos I + (1 - cos) a a^T + sin [a]x, in 2.30.
  struct Row {
    double ax, ay, az;
    int32_t angle;
  };
  const Row rows[] = {{0, 0, 1, 0x4000}, {1, 0, 0, 0x8000}, {0, 1, 0, 0x2000},
                      {0.6, 0.0, 0.8, 0x5555}, {-0.48, 0.6, 0.64, 0xC123}, {0.0, 0.0, -1.0, 0x7FFF}};
  for (const Row& r : rows) {
    Matrix34 m;
    m.m[1][3] = 99;
    int32_t a[3] = {static_cast<int32_t>(r.ax * kFixedOne30), static_cast<int32_t>(r.ay * kFixedOne30),
                    static_cast<int32_t>(r.az * kFixedOne30)};
    matrix_from_axis_angle(&m, a[0], a[1], a[2], r.angle);
    double th = r.angle * 2 * M_PI / 65536, c = std::cos(th), s = std::sin(th);
    double u[3] = {r.ax, r.ay, r.az};
    // The sign here is opposite to the single-axis functions. For axis z and a quarter turn this
    // formula puts -1 at [0][1], whereas matrix_rotate_z puts +k there, so the two cannot be
    // swapped without negating the angle.
    double cross[3][3] = {{0, -u[2], u[1]}, {u[2], 0, -u[0]}, {-u[1], u[0], 0}};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        double want = (i == j ? c : 0) + (1 - c) * u[i] * u[j] + s * cross[i][j];
        EXPECT_NEAR(m.m[i][j] / double(kFixedOne30), want, 0.01) << r.angle << " [" << i << "][" << j << "]";
      }
    EXPECT_EQ(m.m[1][3], 99);
  }
}

TEST_F(FixMath, AngleMeasure) {
  int32_t side;
  const int32_t one = kFixedOne30;
  // The return value is the unsigned angle, while side carries the same size with a sign set by
  // the last vector: reversing that vector below flips side to -1024 and leaves the return value
  // alone.
  EXPECT_NEAR(vec_angle_measure(&side, one, 0, 0, 0, one, 0, 0, 0, one), 1024, 2);
  EXPECT_EQ(side, 1024);
  EXPECT_NEAR(vec_angle_measure(&side, one, 0, 0, 0, one, 0, 0, 0, -one), 1024, 2);
  EXPECT_EQ(side, -1024);
  Vec3 n = vec_normalize(Vec3{-1000, 10, 0});
  EXPECT_NEAR(vec_angle_measure(&side, one, 0, 0, n.x, n.y, n.z, 0, 0, one), 2048 - 10, 2);
}

}  // namespace
