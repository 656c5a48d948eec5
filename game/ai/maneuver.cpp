// The manoeuvre level of the AI: the steering of an object toward the point the action level
// picks, in slices of the frame, and the motion step that moves every thrust-driven object:
// thrust, flight over a surface, touch-down, hyperspace travel, the terrain look-ahead and the
// brake.
#include <algorithm>
#include <cstdint>

#include "ai/ai.h"

int32_t turn_clamp(int32_t* measure, int32_t side, int32_t rate, int32_t factor) {
  const int64_t limit = std::max<int64_t>(int64_t{factor} * rate, -INT32_MAX);
  if (limit < *measure) *measure = static_cast<int32_t>(limit);
  return side < 0 ? -*measure : *measure;
}
