// Exact integer division by a divisor that serves several quotients: each quotient is
// estimated from the divisor's reciprocal in double and then put right by its exact
// remainder, so that one floating-point division stands for several integer ones. The
// results are those of integer division, bit for bit; where the estimate cannot be trusted
// the functions say so and the caller divides.
#pragma once
#include <cmath>
#include <cstdint>
#include <limits>

// Divisors from 1 to 2^31 - 1 have a reciprocal; any other has a NaN, which no estimate trusts.
struct Reciprocal {
  int64_t den = 1;
  double inv = 1;
};

constexpr Reciprocal reciprocal(int64_t den) {
  if (den > 0 && den < (int64_t{1} << 31)) return {den, 1.0 / static_cast<double>(den)};
  return {den, std::numeric_limits<double>::quiet_NaN()};
}

// Estimates below this size are trusted. num, 1 / den and their product are each rounded to
// 53 bits, so an estimate is within a relative 2^-51 of the quotient: below 2^31 that is less
// than 2^-20, and the floored estimate lies within one of the floored quotient. The
// dividend num x 2^shift is then below 2^31 x den < 2^62, so the products and remainders fit
// 64 bits.
constexpr double kReciprocalQuotientLimit = 2147483000.0;

// floor(num x 2^Shift / r.den) and the remainder num x 2^Shift - quotient x den (0..den-1).
// False, with nothing written, when the quotient is not certain to lie within
// +-kReciprocalQuotientLimit or the divisor has no reciprocal.
template <int Shift>
[[gnu::always_inline]] inline bool floor_divide(int64_t num, const Reciprocal& r, int64_t* quotient,
                                                int64_t* remainder) {
  static_assert(Shift >= 0 && Shift <= 31);
  const double estimate = static_cast<double>(num) * (r.inv * static_cast<double>(int64_t{1} << Shift));
  if (!(std::fabs(estimate) < kReciprocalQuotientLimit)) return false;
  // Floored through a positive bias, so that a negative estimate is not rounded up: the
  // estimate then lies within one of the quotient, and the corrections below are rare.
  constexpr double kBias = 2147483648.0;
  int64_t q = static_cast<int64_t>(estimate + kBias) - static_cast<int64_t>(kBias);
  int64_t rem = num * (int64_t{1} << Shift) - q * r.den;
  // One unsigned test for both sides: a negative remainder compares above any divisor.
  if (static_cast<uint64_t>(rem) >= static_cast<uint64_t>(r.den)) [[unlikely]] {
    while (rem < 0) {
      --q;
      rem += r.den;
    }
    while (rem >= r.den) {
      ++q;
      rem -= r.den;
    }
  }
  *quotient = q;
  *remainder = rem;
  return true;
}

// Exact floored division by a divisor of 1 to 2^31 through a multiplier, for dividends below
// 2^62 in size: for 0 <= a < 2^62, l = ceil(log2 d) and m = ceil(2^(62 + l) / d), which lies
// below 2^63, floor(a / d) = floor(a x m / 2^(62 + l)); a negative x is folded onto ~x >= 0 by
// floor(x / d) = ~floor(~x / d). Nothing to put right and no branch.
struct SmallDivisor {
  uint64_t multiplier = uint64_t{1} << 62;
  int shift = 62;
};

constexpr SmallDivisor small_divisor(int64_t den) {
  int l = 0;
  while ((int64_t{1} << l) < den) ++l;
  const unsigned __int128 power = static_cast<unsigned __int128>(1) << (62 + l);
  const auto d = static_cast<unsigned __int128>(den);
  return {static_cast<uint64_t>((power + d - 1) / d), 62 + l};
}

// floor(x / d) for |x| < 2^62, d made by small_divisor.
[[gnu::always_inline]] inline int64_t floor_divide_small(int64_t x, const SmallDivisor& d) {
  const int64_t sign = x >> 63;
  const uint64_t a = static_cast<uint64_t>(x ^ sign);
  const auto q = static_cast<int64_t>((static_cast<unsigned __int128>(a) * d.multiplier) >> d.shift);
  return q ^ sign;
}
