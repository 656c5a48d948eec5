#include "raster/lanes.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The one switch narrows the lanes every lane path uses, never past the processor's widest:
// each test that compares a width with the scalar path relies on it.
TEST(Lanes, TheLimitNarrowsTheWidthInUse) {
  const int widest = lanes_limit(8);
#if defined(__x86_64__)
  const bool four = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma") && __builtin_cpu_supports("bmi2");
  const bool eight = four && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") &&
                     __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512bw");
  EXPECT_EQ(widest, eight ? 8 : four ? 4 : 1);
#else
  EXPECT_EQ(widest, 1);
#endif
  const struct {
    int asked, in_use;
  } rows[] = {{1, 1}, {0, 1}, {3, 1}, {4, std::min(4, widest)}, {7, std::min(4, widest)}, {8, widest}, {16, widest}};
  for (const auto& row : rows) {
    EXPECT_EQ(lanes_limit(row.asked), row.in_use) << row.asked;
    EXPECT_EQ(lane_width(), row.in_use) << row.asked;
  }
  lanes_limit(8);
}

}  // namespace
