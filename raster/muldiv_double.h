// fixed_muldiv through one floating-point division, for divisors that serve several products
// (a vertex's depth divides all its perspective terms and both screen coordinates).
//
// Why it is exact: the product of two int32 is an integer; below 2^53 in size it is a double
// without rounding. For such a p and a divisor d >= 1 the rounded quotient fl(p / d) is off by
// less than |p / d| x 2^-53 < 1 / d, while a quotient that is not whole lies at least 1 / d
// from every integer: fl(p / d) stays between the same two integers, and truncating it gives
// trunc(p / d). Below (d - 2) x 2^31 the product also passes fixed_muldiv's own test of a
// quotient that fits, so that truncated quotient is what fixed_muldiv gives. Anything else
// goes to fixed_muldiv itself.
#pragma once
#include <cmath>
#include <cstdint>

#include "raster/fixmath.h"

struct MuldivDivisor {
  double den = 1;
  double bound = 0;  // products below this in size take the fast path
  int32_t c = 1;
};

inline MuldivDivisor muldiv_divisor(int32_t c) {
  constexpr double kExactProducts = 9007199254740992.0;  // 2^53
  double bound = 0;  // a divisor below 3 takes the slow path throughout
  if (c > 2) {
    bound = static_cast<double>(c - 2) * 2147483648.0;
    if (bound > kExactProducts) bound = kExactProducts;
  }
  return {static_cast<double>(c), bound, c};
}

// fixed_muldiv(a, b, d.c), bit for bit.
[[gnu::always_inline]] inline int32_t muldiv_double(int32_t a, int32_t b, const MuldivDivisor& d) {
  // Rounding is monotonic: a product of 2^53 or more never rounds below a bound of 2^53 or less.
  const double p = static_cast<double>(a) * static_cast<double>(b);
  if (std::fabs(p) < d.bound) [[likely]]
    return static_cast<int32_t>(p / d.den);
  return fixed_muldiv(a, b, d.c);
}
