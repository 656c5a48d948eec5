#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "render/ramps.h"

namespace {

constexpr int kUnwritten = -99;

std::vector<int> ints(int a, int b, int n) {
  std::vector<int> t(size_t(n) + 3, kUnwritten);
  interpolate_ints(t.data(), a, b, n);
  while (!t.empty() && t.back() == kUnwritten) t.pop_back();
  return t;
}

std::vector<int> bytes(int a, int b, int n) {
  std::vector<uint8_t> t(size_t(n) + 3, 0xEE);
  interpolate_bytes(t.data(), a, b, n);
  std::vector<int> out(t.begin(), t.end());
  while (!out.empty() && out.back() == 0xEE) out.pop_back();
  return out;
}

struct Row {
  int a, b, n;
  std::vector<int> expect;
};

TEST(Ramps, IntRampsByTheRule) {
  const Row rows[] = {
      {7, 9, 1, {7}},
      {7, 9, 2, {7, 9}},
      {4, 4, 3, {4, 4, 4, 4}},                    // d = 0: n + 1 copies
      {2, 6, 4, {2, 3, 4, 5, 6}},                 // d = n
      {0, 3, 7, {0, 0, 1, 1, 2, 2, 3, 3}},        // d < n: nearest integers
      {3, 0, 7, {3, 3, 2, 2, 1, 1, 0, 0}},
      {0, 10, 11, {0, 1, 2, 3, 4, 5, 5, 6, 7, 8, 9, 10}},  // 50 / 11 = 4.5 rounds up
      {0, 5, 3, {0, 1, 4, 5}},                    // n < d < 2n: walked from both ends
      {5, 0, 3, {5, 4, 1, 0}},
      {0, 7, 4, {0, 1, 3, 6, 7}},
      {45, 63, 11, {45, 46, 48, 50, 51, 53, 55, 57, 58, 60, 62, 63}},
      {0, 640, 4, {0, 160, 320, 480}},            // d >= 2n: n samples, b not written
      {0, 12, 5, {0, 2, 4, 7, 10}},
      {12, 0, 5, {12, 10, 8, 5, 2}},
  };
  for (const Row& r : rows) EXPECT_EQ(ints(r.a, r.b, r.n), r.expect) << r.a << ".." << r.b << " n " << r.n;
}

TEST(Ramps, ByteRampsByTheRule) {
  const Row rows[] = {
      {7, 9, 1, {7}},
      {7, 9, 2, {7, 9}},
      {16, 16, 5, {16, 16, 16, 16, 16}},
      {10, 15, 5, {10, 11, 12, 13, 14}},        // d = n: one step per byte, b not reached
      {0, 10, 4, {0, 2, 5, 7}},                 // d >= 2n: the samples of the int ramp
      {16, 23, 8, {16, 17, 18, 19, 20, 21, 22, 23}},
      {224, 239, 32, {224, 224, 225, 225, 226, 226, 227, 227, 228, 228, 229, 229, 230, 230, 231, 231,
                      232, 232, 233, 233, 234, 234, 235, 235, 236, 236, 237, 237, 238, 238, 239, 239}},
      {0, 6, 4, {0, 1, 5, 6}},                  // n < d < 2n: walked from both ends
  };
  for (const Row& r : rows) EXPECT_EQ(bytes(r.a, r.b, r.n), r.expect) << r.a << ".." << r.b << " n " << r.n;
}

// Over many ramps: the nearest-integer line is within half a step of the exact value, the
// two-ended walk starts and ends with a step of 1 and never steps back, and the samples stay
// inside a..b. A truncating or one-ended ramp fails these.
TEST(Ramps, EveryRampKeepsItsCaseRule) {
  for (int n = 3; n <= 40; ++n)
    for (int d = 1; d < 3 * n; ++d)
      for (int sign : {1, -1}) {
        const int a = 100, b = a + sign * d;
        const std::vector<int> t = ints(a, b, n);
        SCOPED_TRACE(testing::Message() << "n " << n << " d " << d << " sign " << sign);
        if (d >= 2 * n) {
          ASSERT_EQ(t.size(), size_t(n));
          for (int v : t) ASSERT_LE(std::abs(v - a), d);
          continue;
        }
        ASSERT_EQ(t.size(), size_t(n) + 1);
        ASSERT_EQ(t.front(), a);
        ASSERT_EQ(t.back(), b);
        for (int i = 0; i < n; ++i) ASSERT_GE(sign * (t[size_t(i) + 1] - t[size_t(i)]), 0) << i;
        if (d <= n) {
          for (int i = 0; i <= n; ++i) {
            const long twice_error = std::labs(2L * n * sign * (t[size_t(i)] - a) - 2L * i * d);
            ASSERT_LE(twice_error, n) << i;
          }
        } else {
          ASSERT_EQ(sign * (t[1] - t[0]), 1);
          ASSERT_EQ(sign * (t[size_t(n)] - t[size_t(n) - 1]), 1);
        }
        // Read from the other end, the ramp is the same (without a middle value to choose).
        if (n % 2 == 1) {
          std::vector<int> back = ints(b, a, n);
          std::reverse(back.begin(), back.end());
          ASSERT_EQ(back, t);
        }
      }
}

}  // namespace
