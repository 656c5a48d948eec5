// The lead point of aimed fire.
#include <cmath>
#include <cstdint>
#include <limits>

#include "world/collision.h"

namespace {

constexpr int64_t kMsPerVelocityUnit = 32000;  // a velocity moves this many ms per world unit

int32_t saturated(int64_t v) {
  if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

}  // namespace

int intercept_point(Vec3* point, int32_t* time_ms, const Vec3& target_position, const Vec3& target_velocity,
                    const Vec3& shooter_position, int32_t speed) {
  const double vx = target_velocity.x, vy = target_velocity.y, vz = target_velocity.z;
  const double d = static_cast<double>(speed) * speed - (vx * vx + vy * vy + vz * vz);
  if (d <= 0) return 0;
  const int32_t s = saturated(static_cast<int64_t>(std::sqrt(d)));
  if (s <= 0) return 0;
  const Vec3 to_target = vec_sub(target_position, shooter_position);
  const int32_t dist = saturated(vec_length(to_target.x, to_target.y, to_target.z));
  *time_ms = saturated(kMsPerVelocityUnit * dist / s);
  *point = vec_add(target_position, Vec3{fixed_muldiv(target_velocity.x, dist, s),
                                         fixed_muldiv(target_velocity.y, dist, s),
                                         fixed_muldiv(target_velocity.z, dist, s)});
  return 1;
}
