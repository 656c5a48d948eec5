#include "raster/muldiv_double.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "raster/fixmath.h"

namespace {

void expect_as_fixed_muldiv(int32_t a, int32_t b, int32_t c) {
  EXPECT_EQ(muldiv_double(a, b, muldiv_divisor(c)), fixed_muldiv(a, b, c)) << a << " x " << b << " / " << c;
}

// Both sides of each limit of the fast path: divisors of 1 to 3, products near 2^53 and near
// the (c - 2) x 2^31 bound, and quotients a hair below a whole number, which a double division
// of a larger product rounds up.
TEST(MuldivDouble, AgreesWithFixedMuldivAtTheLimits) {
  struct Case {
    int32_t a, b, c;
  };
  const int32_t c23 = 1 << 23;
  const Case cases[] = {
      {7, 9, 1},          {-7, 9, 1},           {INT32_MAX, 2, 1},     {65536, 40000, 1},   {7, 9, 2},
      {-7, 9, 2},         {1 << 30, 2, 2},      {7, 9, 3},             {-8, 1, 3},          {INT32_MIN, 1, 3},
      {INT32_MIN, -1, 3}, {INT32_MAX, 1, 3},    {INT32_MAX, 2, 3},     {INT32_MIN, INT32_MIN, 3},
      {0, 5, 0},          {5, 5, 0},            {5, 5, -3},            {-5, 5, -3},         {INT32_MIN, 1, -1},
      // (c - 2) x 2^31 and around it.
      {1 << 30, 2, 3},    {(1 << 30) - 1, 2, 3}, {1 << 30, 4, 4},      {-(1 << 30), 4, 4},  {(1 << 30) + 1, 4, 4},
      {1 << 30, 6, 5},    {(1 << 30) - 1, 6, 5}, {-(1 << 30), 6, 5},   {INT32_MAX, INT32_MAX, INT32_MAX},
      // Around 2^53, a quotient of c - 1 / c.
      {94906264, 94906266, 94906265}, {94906265, 94906267, 94906266}, {94906266, 94906268, 94906267},
      {-94906266, 94906268, 94906267},
      // Products near 2^54 with a quotient of 255 c + 254 - 1 / c.
      {255 * c23 - 1, c23 + 1, c23},   {-(255 * c23 - 1), c23 + 1, c23}, {255 * c23 - 1, -(c23 + 1), c23},
      {127 * c23 - 1, c23 + 1, c23},   {63 * c23 - 1, c23 + 1, c23},     {255 * c23 - 1, c23 + 1, c23 - 1},
      // Quotients a hair below and above a whole number well inside the fast path.
      {1023, 1025, 1024}, {-1023, 1025, 1024}, {1025, 1025, 1024}, {8191, 8193, 8192}, {65535, 65537, 65536},
  };
  for (const Case& k : cases) expect_as_fixed_muldiv(k.a, k.b, k.c);
}

TEST(MuldivDouble, AgreesWithFixedMuldivOnRandomOperands) {
  std::mt19937_64 rng(20261214);
  auto value = [&rng](int max_bits) {
    const int bits = static_cast<int>(rng() % static_cast<uint64_t>(max_bits + 1));
    const int64_t v = bits == 0 ? 0 : static_cast<int64_t>(rng() >> (64 - bits));
    const int64_t s = (rng() & 1) ? -v : v;
    return static_cast<int32_t>(s < INT32_MIN ? INT32_MIN : s > INT32_MAX ? INT32_MAX : s);
  };
  for (int i = 0; i < 200000; ++i) {
    const int32_t a = value(32), b = value(32);
    int32_t c = value(32);
    if (i % 4 == 0 && c < 0 && c != INT32_MIN) c = -c;  // more of the depths the renderer divides by
    expect_as_fixed_muldiv(a, b, c);
  }
}

}  // namespace
