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

int32_t rate_decay_loss(int32_t v, int keep_num, int keep_den, int32_t ms, int64_t* rest) {
  if (v == 0 || ms <= 0 || keep_num <= 0 || keep_num >= keep_den) return 0;
  // The loss of |v| in units of 1 / (keep_den x 2^20): exact for a step, the nearest such unit of
  // the share lost over any other frame; cut toward zero, with v's sign.
  constexpr int64_t kFraction = int64_t{1} << 20;
  const int64_t magnitude = std::abs(int64_t{v});
  const int64_t denominator = int64_t{keep_den} * kFraction;
  int64_t numerator;
  if (ms == kRateStepMs) {
    numerator = magnitude * (keep_den - keep_num) * kFraction;
  } else {
    const double left = std::pow(static_cast<double>(keep_num) / keep_den, static_cast<double>(ms) / kRateStepMs);
    numerator = std::llround(static_cast<double>(magnitude) * (1.0 - left) * static_cast<double>(denominator));
  }
  // The rest is kept with v's sign: one of a value whose sign changed since reads below 0 and
  // starts again from none.
  int64_t carried = v < 0 ? -*rest : *rest;
  const int64_t loss = std::min<int64_t>(rate_carry(numerator, denominator, &carried), magnitude);
  *rest = v < 0 ? -carried : carried;
  return static_cast<int32_t>(v < 0 ? -loss : loss);
}
