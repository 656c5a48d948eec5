// Interim services of the manoeuvre level that the action level calls until it is in: the brake
// slows an object not moving forward, and the turn limit is the plain clamp.
#include "ai/ai.h"
#include "world/dynamic.h"

int32_t turn_clamp(int32_t* measure, int32_t side, int32_t rate, int32_t factor) {
  const int64_t limit = int64_t{factor} * rate;
  if (limit < *measure) *measure = static_cast<int32_t>(limit);
  return side < 0 ? -*measure : *measure;
}

void object_velocity_damp(DynamicObject* o, int ms) {
  const Vec3 f = matrix_column(o->placement, 0);
  if (vec_dot(o->velocity.x, o->velocity.y, o->velocity.z, f.x, f.y, f.z) > 0) return;
  Vec3& v = o->velocity;
  v = Vec3{v.x - fixed_muldiv(v.x, ms, 750), v.y - fixed_muldiv(v.y, ms, 750), v.z - fixed_muldiv(v.z, ms, 750)};
}

