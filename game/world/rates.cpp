#include "world/rates.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

int64_t rate_carry(__int128 numerator, int64_t denominator, int64_t* rest) {
  if (denominator <= 0) return 0;
  if (*rest < 0 || *rest >= denominator) *rest = 0;
  __int128 q = numerator / denominator;
  int64_t r = static_cast<int64_t>(numerator % denominator);
  if (r < 0) {
    --q;
    r += denominator;
  }
  r += *rest;
  if (r >= denominator) {
    ++q;
    r -= denominator;
  }
  *rest = r;
  return static_cast<int64_t>(std::clamp<__int128>(q, INT64_MIN, INT64_MAX));
}

int64_t rate_frame(int64_t per_ms_num, int64_t per_ms_den, int64_t units_per_step, int32_t ms, int64_t* rest) {
  return rate_carry((per_ms_num * kRateStepMs + units_per_step * per_ms_den) * std::max(ms, 0), per_ms_den * kRateStepMs,
                    rest);
}

int rate_steps(int32_t ms, int32_t* leftover_ms) {
  const int64_t time = std::clamp<int64_t>(int64_t{*leftover_ms}, 0, kRateStepMs - 1) + std::max(ms, 0);
  *leftover_ms = static_cast<int32_t>(time % kRateStepMs);
  return static_cast<int>(time / kRateStepMs);
}

int32_t rate_decay_loss(int32_t v, int keep_num, int keep_den, int32_t ms) {
  if (v == 0 || ms <= 0 || keep_num <= 0 || keep_num >= keep_den) return 0;
  // The share lost over ms; at a whole number of steps the power is exact, and the quotient of
  // the step's own integers decides the rounding there.
  if (ms == kRateStepMs) return static_cast<int32_t>(int64_t{v} * (keep_den - keep_num) / keep_den);
  // Elsewhere to the nearest: cut toward zero, a run of short frames would gather the cuts.
  const double left = std::pow(static_cast<double>(keep_num) / keep_den, static_cast<double>(ms) / kRateStepMs);
  return static_cast<int32_t>(std::llround(static_cast<double>(v) * (1.0 - left)));
}
