#include "raster/reciprocal.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "raster/lanes.h"

namespace {

struct Exact {
  __int128 quotient, remainder;
};

Exact exact(int64_t num, int shift, int64_t den) {
  const __int128 n = __int128{num} * (__int128{1} << shift);
  __int128 q = n / den;
  if (n % den != 0 && ((n < 0) != (den < 0))) --q;
  return {q, n - q * den};
}

// The division by the reciprocal against 128-bit integer division: the same quotient and
// remainder whenever it answers, and an answer whenever the quotient lies well inside 31 bits
// and the divisor has a reciprocal.
template <int Shift>
void expect_exact(int64_t num, int64_t den) {
  int64_t q = 12345, r = 12345;
  const bool answered = floor_divide<Shift>(num, reciprocal(den), &q, &r);
  const bool has_reciprocal = den >= 1 && den < (int64_t{1} << 31);
  if (!has_reciprocal) {
    EXPECT_FALSE(answered) << num << " / " << den;
    return;
  }
  const Exact e = exact(num, Shift, den);
  const __int128 inside = __int128{2147483000} - 2;
  if (e.quotient > -inside && e.quotient < inside) {
    EXPECT_TRUE(answered) << num << " << " << Shift << " / " << den;
  }
  if (!answered) {
    EXPECT_EQ(q, 12345);
    return;
  }
  EXPECT_EQ(q, e.quotient) << num << " << " << Shift << " / " << den;
  EXPECT_EQ(r, e.remainder) << num << " << " << Shift << " / " << den;
}

TEST(Reciprocal, EdgeCases) {
  struct Row {
    int64_t num, den;
  };
  const int64_t big_den = (int64_t{1} << 31) - 1;
  const Row rows[] = {
      {0, 1},           {1, 1},           {-1, 1},           {7, 2},          {-7, 2},
      {-8, 2},          {2147482999, 1},  {-2147482999, 1},  {2147483000, 1}, {INT32_MAX, 1},
      {INT64_MAX, 3},   {INT64_MIN, 3},   {5, 0},            {5, -3},         {-5, -3},
      {5, int64_t{1} << 31}, {5, int64_t{1} << 40}, {1, big_den}, {-1, big_den}, {big_den * 1000, big_den},
      {big_den * 1000 - 1, big_den}, {big_den * 1000 + 1, big_den}, {-big_den * 1000, big_den},
      {-big_den * 1000 + 1, big_den}, {-big_den * 1000 - 1, big_den},
  };
  for (const Row& r : rows) {
    expect_exact<0>(r.num, r.den);
    expect_exact<16>(r.num, r.den);
    expect_exact<24>(r.num, r.den);
  }
}

// Dividends on and beside multiples of the divisor, where a rounded estimate falls either side
// of the integer.
TEST(Reciprocal, BesideExactQuotients) {
  std::mt19937_64 rng(31);
  for (int i = 0; i < 200000; ++i) {
    const int64_t den = 1 + int64_t(rng() % ((uint64_t{1} << (1 + rng() % 31)) - 1));
    const int64_t q = int64_t(rng() % 4294960000) - 2147480000;
    const int64_t num = q * den + int64_t(rng() % 3) - 1;
    expect_exact<0>(num, den);
    if (HasFailure()) return;
  }
}

// Random dividends and divisors of every size, each magnitude equally likely.
TEST(Reciprocal, RandomQuotients) {
  std::mt19937_64 rng(1500);
  auto any = [&rng](int bits) {
    const int b = int(rng() % uint64_t(bits));
    const int64_t v = int64_t(rng() >> (63 - b));
    return rng() % 2 ? -v : v;
  };
  for (int i = 0; i < 300000; ++i) {
    const int64_t num = any(63), den = rng() % 16 ? 1 + (any(32) & 0xFFFFFFFF) : any(40);
    expect_exact<0>(num, den);
    expect_exact<16>(num >> 16, den);
    expect_exact<24>(num >> 24, den);
    if (HasFailure()) return;
  }
}

#if defined(__x86_64__)
// Four divisions in the lanes: the quotients, and in bit i whether lane i answered.
template <int Shift>
VORK_TARGET_AVX2 int divide_lanes(const int64_t* num, const int64_t* den, int64_t* quotient) {
  using namespace lanes4;
  const __m256i n = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(num));
  const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(den));
  const __m256d dd = to_double(d);
  __m256d ok = _mm256_and_pd(_mm256_and_pd(fits51(n), fits51(d)), divisor_ok(dd));
  const __m256d x = _mm256_mul_pd(to_double(n), _mm256_set1_pd(double(int64_t{1} << Shift)));
  const __m256d q = floor_quotient(x, _mm256_div_pd(_mm256_set1_pd(1), dd), dd, &ok);
  double lanes[4];
  _mm256_storeu_pd(lanes, q);
  const int answered = _mm256_movemask_pd(ok);
  // The other lanes may hold anything, infinities and NaNs too.
  for (int i = 0; i < 4; ++i) quotient[i] = answered & (1 << i) ? int64_t(lanes[i]) : 0;
  return answered;
}

// The same eight lanes at a time, four of them repeating lanes 0-3 in reverse order so that
// both halves of the vector are checked: the quotients of lanes 0-3 and whether they answered,
// false where the halves disagree.
template <int Shift>
VORK_TARGET_AVX512 int divide_lanes512(const int64_t* num, const int64_t* den, int64_t* quotient) {
  using namespace lanes8;
  const __m512i order = _mm512_setr_epi64(0, 1, 2, 3, 3, 2, 1, 0);
  const __m512i n = _mm512_permutexvar_epi64(order, _mm512_castsi256_si512(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(num))));
  const __m512i d = _mm512_permutexvar_epi64(order, _mm512_castsi256_si512(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(den))));
  const __m512d dd = to_double(d);
  __mmask8 ok = fits51(n) & fits51(d) & divisor_ok(dd);
  const __m512d x = _mm512_mul_pd(to_double(n), _mm512_set1_pd(double(int64_t{1} << Shift)));
  const __m512d q = floor_quotient(x, _mm512_div_pd(_mm512_set1_pd(1), dd), dd, &ok);
  double lanes[8];
  _mm512_storeu_pd(lanes, q);
  int answered = 0;
  for (int i = 0; i < 4; ++i) {
    const bool low = ok & (1 << i), high = ok & (1 << (7 - i));
    if (low != high || (low && lanes[i] != lanes[7 - i])) return -1;
    if (low) answered |= 1 << i;
    quotient[i] = low ? int64_t(lanes[i]) : 0;
  }
  return answered;
}

// The inverse of a modulo an odd m.
int64_t inverse_mod(int64_t a, int64_t m) {
  int64_t r0 = m, r1 = a % m, t0 = 0, t1 = 1;
  while (r1 != 0) {
    const int64_t k = r0 / r1;
    r0 -= k * r1;
    std::swap(r0, r1);
    t0 -= k * t1;
    std::swap(t0, t1);
  }
  return (t0 % m + m) % m;
}

// The lanes against 128-bit integer division where a rounded estimate falls either side of the
// quotient: dividends on and beside multiples of the divisor, and dividends one short of a
// multiple at the sizes where the estimate is least precise.
template <int Shift>
void expect_lanes_exact(std::mt19937_64& rng, int (*divide)(const int64_t*, const int64_t*, int64_t*)) {
  int64_t num[4], den[4], q[4];
  for (int i = 0; i < 4; ++i) {
    den[i] = 1 + int64_t(rng() % ((uint64_t{1} << (1 + rng() % 31)) - 1));
    const int64_t whole = int64_t(rng() % (uint64_t{1} << (32 - Shift))) - (int64_t{1} << (31 - Shift));
    if (rng() % 2 || den[i] % 2 == 0) {
      num[i] = whole * den[i] + int64_t(rng() % 3) - 1;
    } else {
      // num x 2^Shift = -1 modulo den: the remainder is den - 1.
      const int64_t base = (den[i] - inverse_mod((int64_t{1} << Shift) % den[i], den[i])) % den[i];
      num[i] = base + (whole >> 1) * den[i];
    }
  }
  // Sometimes a lane out of range: beyond 2^51, or a divisor without a reciprocal.
  if (rng() % 8 == 0) num[rng() % 4] = int64_t(rng() >> 1);
  if (rng() % 8 == 0) den[rng() % 4] = int64_t(rng() % 3) - 1;
  const int answered = divide(num, den, q);
  ASSERT_GE(answered, 0) << "the halves of the vector disagree";
  for (int i = 0; i < 4; ++i) {
    const bool usable = den[i] >= 1 && den[i] < (int64_t{1} << 31) && num[i] > -(int64_t{1} << 51) &&
                        num[i] < (int64_t{1} << 51);
    if (!usable) {
      EXPECT_FALSE(answered & (1 << i)) << num[i] << " / " << den[i];
      continue;
    }
    const Exact e = exact(num[i], Shift, den[i]);
    const __int128 inside = __int128{2147483000} - 2;
    if (e.quotient > -inside && e.quotient < inside) {
      EXPECT_TRUE(answered & (1 << i)) << num[i] << " << " << Shift << " / " << den[i];
    }
    if (answered & (1 << i)) {
      EXPECT_EQ(q[i], e.quotient) << num[i] << " << " << Shift << " / " << den[i];
    }
  }
}

TEST(ReciprocalLanes, BesideExactQuotients) {
  if (lane_width() < 4) GTEST_SKIP() << "no AVX2 and FMA";
  std::mt19937_64 rng(4);
  for (int i = 0; i < 100000; ++i) {
    expect_lanes_exact<0>(rng, divide_lanes<0>);
    expect_lanes_exact<16>(rng, divide_lanes<16>);
    expect_lanes_exact<24>(rng, divide_lanes<24>);
    if (HasFailure()) return;
  }
}

TEST(ReciprocalLanes, EightLanesBesideExactQuotients) {
  if (lane_width() < 8) GTEST_SKIP() << "no AVX-512";
  std::mt19937_64 rng(5);
  for (int i = 0; i < 100000; ++i) {
    expect_lanes_exact<0>(rng, divide_lanes512<0>);
    expect_lanes_exact<16>(rng, divide_lanes512<16>);
    expect_lanes_exact<24>(rng, divide_lanes512<24>);
    if (HasFailure()) return;
  }
}

// The pair of quotients over one divisor, each dividend divided as both of the pair: the
// quotients of lanes 0-3, whether they answered, and -1 where the two disagree.
template <int Shift>
VORK_TARGET_AVX2 int divide_pair_lanes(const int64_t* num, const int64_t* den, int64_t* quotient) {
  using namespace lanes4;
  const __m256i n = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(num));
  const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(den));
  const __m256d dd = to_double(d);
  __m256d ok = _mm256_and_pd(_mm256_and_pd(fits51(n), fits51(d)), divisor_ok(dd)), qy;
  const __m256d x = _mm256_mul_pd(to_double(n), _mm256_set1_pd(double(int64_t{1} << Shift)));
  const __m256d qx = floor_quotients(x, x, _mm256_div_pd(_mm256_set1_pd(1), dd), dd, &ok, &qy);
  double lx[4], ly[4];
  _mm256_storeu_pd(lx, qx);
  _mm256_storeu_pd(ly, qy);
  const int answered = _mm256_movemask_pd(ok);
  for (int i = 0; i < 4; ++i) {
    if ((answered & (1 << i)) && lx[i] != ly[i]) return -1;
    quotient[i] = answered & (1 << i) ? int64_t(lx[i]) : 0;
  }
  return answered;
}

template <int Shift>
VORK_TARGET_AVX512 int divide_pair_lanes512(const int64_t* num, const int64_t* den, int64_t* quotient) {
  using namespace lanes8;
  const __m512i n = _mm512_castsi256_si512(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(num)));
  const __m512i d = _mm512_castsi256_si512(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(den)));
  const __m512d dd = to_double(d);
  __mmask8 ok = fits51(n) & fits51(d) & divisor_ok(dd) & 0x0F;
  __m512d qy;
  const __m512d x = _mm512_mul_pd(to_double(n), _mm512_set1_pd(double(int64_t{1} << Shift)));
  const __m512d qx = floor_quotients(x, x, _mm512_div_pd(_mm512_set1_pd(1), dd), dd, &ok, &qy);
  double lx[8], ly[8];
  _mm512_storeu_pd(lx, qx);
  _mm512_storeu_pd(ly, qy);
  for (int i = 0; i < 4; ++i) {
    if ((ok & (1 << i)) && lx[i] != ly[i]) return -1;
    quotient[i] = ok & (1 << i) ? int64_t(lx[i]) : 0;
  }
  return ok;
}

TEST(ReciprocalLanes, PairsBesideExactQuotients) {
  if (lane_width() < 4) GTEST_SKIP() << "no AVX2 and FMA";
  const bool wide = lane_width() == 8;
  std::mt19937_64 rng(6);
  for (int i = 0; i < 50000; ++i) {
    expect_lanes_exact<0>(rng, divide_pair_lanes<0>);
    expect_lanes_exact<16>(rng, divide_pair_lanes<16>);
    expect_lanes_exact<24>(rng, divide_pair_lanes<24>);
    if (wide) {
      expect_lanes_exact<0>(rng, divide_pair_lanes512<0>);
      expect_lanes_exact<16>(rng, divide_pair_lanes512<16>);
      expect_lanes_exact<24>(rng, divide_pair_lanes512<24>);
    }
    if (HasFailure()) return;
  }
}

// Two dividends over one divisor with one range test: both quotients exact where it answers,
// and an answer wherever both lie well inside the range; the dividends at the sizes and on the
// multiples where the estimates are least sure.
VORK_TARGET_AVX2 unsigned quotients_lanes(const double* x, const double* y, const double* d, double* qx, double* qy) {
  const __m256d den = _mm256_loadu_pd(d);
  __m256d ok = lanes4::divisor_ok(den), y_quotient;
  const __m256d inv = _mm256_div_pd(_mm256_set1_pd(1), den);
  _mm256_storeu_pd(qx, lanes4::floor_quotients(_mm256_loadu_pd(x), _mm256_loadu_pd(y), inv, den, &ok,
                                                         &y_quotient));
  _mm256_storeu_pd(qy, y_quotient);
  const unsigned bits = unsigned(_mm256_movemask_pd(ok));
  _mm256_storeu_pd(qx + 4, _mm256_setzero_pd());  // the eight-lane form's upper half
  _mm256_storeu_pd(qy + 4, _mm256_setzero_pd());
  return bits | (bits << 4);
}

VORK_TARGET_AVX512 unsigned quotients_lanes512(const double* x, const double* y, const double* d, double* qx,
                                               double* qy) {
  const __m512d den = _mm512_loadu_pd(d);
  __mmask8 ok = lanes8::divisor_ok(den);
  __m512d y_quotient;
  const __m512d inv = _mm512_div_pd(_mm512_set1_pd(1), den);
  _mm512_storeu_pd(qx, lanes8::floor_quotients(_mm512_loadu_pd(x), _mm512_loadu_pd(y), inv, den, &ok,
                                                            &y_quotient));
  _mm512_storeu_pd(qy, y_quotient);
  return ok;
}

TEST(ReciprocalLanes, TwoQuotientsOverOneDivisor) {
  if (lane_width() < 4) GTEST_SKIP() << "no AVX2 and FMA";
  using Divide = unsigned (*)(const double*, const double*, const double*, double*, double*);
  std::vector<std::pair<int, Divide>> ways = {{4, quotients_lanes}};
  if (lane_width() == 8) ways.push_back({8, quotients_lanes512});
  std::mt19937_64 rng(19);
  const int64_t inside = 2147483000 - 2;
  // A quotient of any size up to a little beyond the range, on or beside a multiple; the
  // dividend below 2^53 in size, which double holds.
  auto dividend = [&](int64_t den, int den_bits) {
    const int bits = 1 + int(rng() % uint64_t(den_bits > 20 ? 52 - den_bits : 32));
    const int64_t q = int64_t(rng() % (uint64_t{1} << bits)) - (int64_t{1} << (bits - 1)) * int64_t(rng() % 2);
    return q * den + int64_t(rng() % 3) - 1 + (rng() % 4 == 0 ? den - 1 : 0);
  };
  for (int round = 0; round < 200000; ++round) {
    double x[8], y[8], d[8], qx[8], qy[8];
    int64_t xi[8], yi[8], di[8];
    for (int i = 0; i < 8; ++i) {
      const int den_bits = 1 + int(rng() % 31);
      di[i] = 1 + int64_t(rng() % ((uint64_t{1} << den_bits) - 1));
      xi[i] = dividend(di[i], den_bits);
      yi[i] = dividend(di[i], den_bits);
      x[i] = double(xi[i]), y[i] = double(yi[i]), d[i] = double(di[i]);
    }
    for (const auto& [width, divide] : ways) {
      const unsigned ok = divide(x, y, d, qx, qy);
      for (int i = 0; i < width; ++i) {
        const Exact ex = exact(xi[i], 0, di[i]), ey = exact(yi[i], 0, di[i]);
        const bool both_inside = ex.quotient > -inside && ex.quotient < inside && ey.quotient > -inside &&
                                 ey.quotient < inside;
        const bool one_beyond = ex.quotient < -2147483648 || ex.quotient >= 2147483648 ||
                                ey.quotient < -2147483648 || ey.quotient >= 2147483648;
        if (both_inside) {
          ASSERT_TRUE(ok & (1u << i)) << xi[i] << ", " << yi[i] << " / " << di[i];
        }
        if (one_beyond) {
          ASSERT_FALSE(ok & (1u << i)) << xi[i] << ", " << yi[i] << " / " << di[i];
        }
        if (ok & (1u << i)) {
          ASSERT_EQ(int64_t(qx[i]), ex.quotient) << width << " lanes: " << xi[i] << " / " << di[i];
          ASSERT_EQ(int64_t(qy[i]), ey.quotient) << width << " lanes: " << yi[i] << " / " << di[i];
        }
      }
    }
  }
}

// Division by a pixel count through its reciprocal, four and eight lanes at a time: the
// quotients of the dividends in x / d (d = 1 .. 2^15, |x / d| < 2^32), into q.
VORK_TARGET_AVX2 void by_count_lanes(const int64_t* x, const int64_t* d, int64_t* q, int n) {
  for (int i = 0; i < n; i += 4) {
    double xs[4], ds[4], out[4];
    for (int k = 0; k < 4; ++k) xs[k] = double(x[i + k]), ds[k] = double(d[i + k]);
    const __m256d inv = _mm256_div_pd(_mm256_set1_pd(1), _mm256_loadu_pd(ds));
    _mm256_storeu_pd(out, lanes4::floor_by_count(_mm256_loadu_pd(xs), inv));
    for (int k = 0; k < 4; ++k) q[i + k] = int64_t(out[k]);
  }
}

VORK_TARGET_AVX512 void by_count_lanes512(const int64_t* x, const int64_t* d, int64_t* q, int n) {
  for (int i = 0; i < n; i += 8) {
    double xs[8], ds[8], out[8];
    for (int k = 0; k < 8; ++k) xs[k] = double(x[i + k]), ds[k] = double(d[i + k]);
    const __m512d inv = _mm512_div_pd(_mm512_set1_pd(1), _mm512_loadu_pd(ds));
    _mm512_storeu_pd(out, lanes8::floor_by_count(_mm512_loadu_pd(xs), inv));
    for (int k = 0; k < 8; ++k) q[i + k] = int64_t(out[k]);
  }
}

// Every count, with dividends on, just after and just before multiples of it, near 0 and at
// both ends of the range, where the rounded reciprocal falls either side of 1 / d.
TEST(ReciprocalLanes, DivisionByACountIsFloored) {
  if (lane_width() < 4) GTEST_SKIP() << "no AVX2 and FMA";
  const int64_t top = (int64_t{1} << 32) - 1;  // quotients stay within +-top
  std::vector<int64_t> xs, ds;
  for (int64_t d = 1; d <= (int64_t{1} << 15); ++d)
    for (int64_t k : {int64_t{0}, int64_t{1}, int64_t{-1}, int64_t{7}, int64_t{-8}, top / 3, top - 1, -top})
      for (int64_t r : {int64_t{0}, int64_t{1}, d - 1}) {
        xs.push_back(k * d + r);
        ds.push_back(d);
      }
  while (xs.size() % 8) xs.push_back(0), ds.push_back(1);
  auto floored = [](int64_t x, int64_t d) { return x / d - (x % d != 0 && x < 0); };
  std::vector<int64_t> q(xs.size());
  using Divide = void (*)(const int64_t*, const int64_t*, int64_t*, int);
  std::vector<std::pair<const char*, Divide>> ways = {{"four lanes", by_count_lanes}};
  if (lane_width() == 8) ways.push_back({"eight lanes", by_count_lanes512});
  for (const auto& [name, divide] : ways) {
    divide(xs.data(), ds.data(), q.data(), int(xs.size()));
    for (size_t i = 0; i < xs.size(); ++i) {
      ASSERT_EQ(q[i], floored(xs[i], ds[i])) << name << ": " << xs[i] << " / " << ds[i];
    }
  }
}
#endif

}  // namespace

// The multiplier division against 128-bit floored division: dividends at the ends of its range,
// on and beside multiples of the divisor, and at random sizes, for divisors from 1 to 2^31.
TEST(SmallDivisor, FlooredAsIntegerDivision) {
  auto floored = [](int64_t num, int64_t den) {
    int64_t q = num / den;
    if (num % den != 0 && num < 0) --q;
    return q;
  };
  const int64_t limit = (int64_t{1} << 62) - 1;
  std::mt19937_64 rng(62);
  std::vector<int64_t> dens;
  for (int64_t d = 1; d <= 1100; ++d) dens.push_back(d);
  for (int b = 11; b <= 31; ++b)
    for (int64_t d : {(int64_t{1} << b) - 1, int64_t{1} << b, (int64_t{1} << b) + 1}) dens.push_back(d);
  for (int i = 0; i < 2000; ++i) dens.push_back(1 + int64_t(rng() % (uint64_t{1} << 31)));
  for (const int64_t den : dens) {
    if (den > (int64_t{1} << 31)) continue;
    const SmallDivisor d = small_divisor(den);
    std::vector<int64_t> nums = {0, 1, -1, den, -den, den - 1, 1 - den, den + 1, -den - 1, limit, -limit,
                                 limit - limit % den, -(limit - limit % den), limit / den * den - 1};
    for (int i = 0; i < 40; ++i) {
      const int64_t q = int64_t(rng() >> (2 + rng() % 62)) / den;
      const int64_t near = q * den + int64_t(rng() % 3) - 1;
      nums.push_back(near);
      nums.push_back(-near);
    }
    for (const int64_t num : nums) {
      if (num > limit || num < -limit) continue;
      ASSERT_EQ(floor_divide_small(num, d), floored(num, den)) << num << " / " << den;
    }
  }
}
