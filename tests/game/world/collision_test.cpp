/*
 * Checks the aiming solution for a moving target. The table runs intercept_point against worked
 * leads and against shots that can never catch up, comparing the result, the aim point and the
 * flight time. The second test takes speeds near the 32-bit limit, where the squares only fit in
 * 64 bits.
 */
#include "world/collision.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct LeadCase {
  const char* what;
  Vec3 target, velocity, shooter;
  int32_t speed;
  int result;
  Vec3 point;
  int32_t time_ms;
};

TEST(InterceptPoint, TheLeadPointAndTheFlightTime) {
  // Marker values for the failing cases: with result 0, the point must still hold these and the
  // time must still hold 99, so the outputs are written on success only.
  const Vec3 untouched{-1, -2, -3};
  const LeadCase cases[] = {
      // At rest: the target itself; 32000 x 64000 / 3200000 = 640 ms.
      {"at rest", {64000, 0, 0}, {}, {}, 3200000, 1, {64000, 0, 0}, 640},
      // s = sqrt(5^2 - 3^2) x 10^5 = 400000, d = 40000: point + v x d / s = + 30000.
      {"crossing", {0, 40000, 0}, {300000, 0, 0}, {}, 500000, 1, {30000, 40000, 0}, 3200},
      // From a shooter elsewhere, the distance between them counts.
      {"shooter away from the origin", {1040000, -5000, 7}, {0, 0, -300000}, {1000000, -5000, 7}, 500000, 1,
       {1040000, -5000, 7 - 30000}, 3200},
      {"as fast as the shot", {0, 40000, 0}, {0, 500000, 0}, {}, 500000, 0, untouched, 99},
      {"faster than the shot", {0, 40000, 0}, {-400000, 400000, 0}, {}, 500000, 0, untouched, 99},
      {"a shot that does not move", {0, 40000, 0}, {}, {}, 0, 0, untouched, 99},
  };
  for (const LeadCase& c : cases) {
    Vec3 point = untouched;
    int32_t time_ms = 99;
    EXPECT_EQ(intercept_point(&point, &time_ms, c.target, c.velocity, c.shooter, c.speed), c.result) << c.what;
    EXPECT_EQ(point.x, c.point.x) << c.what;
    EXPECT_EQ(point.y, c.point.y) << c.what;
    EXPECT_EQ(point.z, c.point.z) << c.what;
    EXPECT_EQ(time_ms, c.time_ms) << c.what;
  }
}

TEST(InterceptPoint, TheSquaresAreFormedWithoutOverflow) {
  // Both squares are far beyond 32 and close to 63 bits.
  Vec3 point;
  int32_t time_ms = 0;
  ASSERT_EQ(intercept_point(&point, &time_ms, Vec3{0, 1000000, 0}, Vec3{0x7fff0000, 0, 0}, Vec3{}, 0x7fffffff), 1);
  // The difference of squares gives s = 16776959 after flooring, so the expected time is 32000 x
  // 1000000 / 16776959 = 1907 ms once truncated.
  const double s = std::floor(std::sqrt(2147483647.0 * 2147483647.0 - 2147418112.0 * 2147418112.0));
  EXPECT_EQ(time_ms, int32_t(32000.0 * 1000000 / s));
  EXPECT_GT(point.x, 1000000) << "the lead is far ahead of a target that is almost as fast as the shot";
}

}  // namespace
