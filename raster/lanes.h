// The vector lanes: code that takes four or eight steps of a loop at once in the processor's
// 256-bit (AVX2) or 512-bit (AVX-512) registers, beside the scalar code whose values it gives
// to the bit. This header is the whole layer that code stands on:
//   - the instruction sets of each width (VORK_TARGET_AVX2, VORK_TARGET_AVX512) and whether
//     the processor has them;
//   - lane_width(), the widest lanes in use, and lanes_limit(), the one switch that narrows
//     them (tests compare every width with the scalar path); lanes_permute_bytes(), whether
//     the eight lanes in use may also permute bytes across a vector (AVX-512 VBMI);
//   - Lanes4 and Lanes8, one set of operations over either width, for code written once over
//     the width: a template over it, always inlined into a function built with the width's
//     target, reaching the instructions only through these operations;
//   - exact floored division in double lanes (an estimate through a reciprocal, put right by
//     its exact remainder), which both widths divide with.
// The lanes are used by:
//   raster/tmap_spans.h        the textured runs' texel addresses, eight pixels at a time;
//   render/tmap.cpp            the polygon set-up, an edge's first terms, the eight-row edge
//                              walk and the span batches;
//   render/tmap_setup_lanes.h  the span set-up, written once over the width;
//   render/transform.cpp       the draw-list sort's ranks and, through
//   render/transform_lanes.h,  the vertex transform, written once over the width;
//   k3d/k3draster.cpp          the 3D library's textured spans: texels gathered or permuted
//                              out of the texture's bytes, and the run boundaries' divisions.
//   game/gfx/hudfont.cpp       the text drawer: a row of up to 64 columns of ink in one
//                              masked byte store.
#pragma once
#include <algorithm>

#if defined(__x86_64__)
#include <immintrin.h>

#include <cstdint>

#include "raster/reciprocal.h"

#define VORK_TARGET_AVX2 __attribute__((target("avx2,fma,bmi2")))
// Code that must not fuse a product with a sum, as its scalar twin does not.
#define VORK_TARGET_AVX2_NO_FMA __attribute__((target("avx2")))
#define VORK_TARGET_AVX512 __attribute__((target("avx512f,avx512dq,avx512vl,avx512bw,avx2,fma,bmi2")))
#define VORK_TARGET_AVX512_VBMI \
  __attribute__((target("avx512f,avx512dq,avx512vl,avx512bw,avx512vbmi,avx2,fma,bmi2")))
#endif

namespace lanes_detail {

// 8 with AVX-512 (F, DQ, VL and BW), 4 with AVX2, FMA and BMI2, else 1.
inline int processor_width() {
#if defined(__x86_64__)
  static const int width = [] {
    if (!__builtin_cpu_supports("avx2") || !__builtin_cpu_supports("fma") || !__builtin_cpu_supports("bmi2")) return 1;
    const bool wide = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") &&
                      __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512bw");
    return wide ? 8 : 4;
  }();
  return width;
#else
  return 1;
#endif
}

inline int& limit() {
  static int lanes = 8;
  return lanes;
}

}  // namespace lanes_detail

// The widest lanes in use: 8, 4 or 1 (none), as the processor has them and lanes_limit allows.
inline int lane_width() { return std::min(lanes_detail::processor_width(), lanes_detail::limit()); }

// True where the eight lanes are in use and the processor permutes bytes across them.
inline bool lanes_permute_bytes() {
#if defined(__x86_64__)
  static const bool vbmi = __builtin_cpu_supports("avx512vbmi");
  return vbmi && lane_width() == 8;
#else
  return false;
#endif
}

// Lets the lane code use at most `lanes` (1, 4 or 8) from now on; the width then in use is
// returned. The widest by default.
inline int lanes_limit(int lanes) {
  lanes_detail::limit() = lanes >= 8 ? 8 : lanes >= 4 ? 4 : 1;
  return lane_width();
}

#if defined(__x86_64__)
// Exact floored division four quotients at a time, in the double lanes of a 256-bit vector:
// each estimated through a reciprocal and put right by its exact remainder, which a fused
// multiply-add gives exactly because it is small.
namespace lanes4 {

// Integers below 2^51 in size, exactly, through the bits of 2^52 + 2^51.
VORK_TARGET_AVX2 inline __m256d to_double(__m256i x) {
  const __m256i magic = _mm256_set1_epi64x(0x4338000000000000);
  return _mm256_sub_pd(_mm256_castsi256_pd(_mm256_add_epi64(x, magic)), _mm256_set1_pd(0x1.8p52));
}

// All ones where the integer lies below 2^51 in size: to_double holds it, and sums and shifts
// of it by 2^16 or so stay exact.
VORK_TARGET_AVX2 inline __m256d fits51(__m256i x) {
  const __m256i low = _mm256_cmpgt_epi64(x, _mm256_set1_epi64x(-(int64_t{1} << 51) - 1));
  return _mm256_castsi256_pd(_mm256_and_si256(low, _mm256_cmpgt_epi64(_mm256_set1_epi64x(int64_t{1} << 51), x)));
}

// All ones where a divisor has a reciprocal: 1 .. 2^31 - 1.
VORK_TARGET_AVX2 inline __m256d divisor_ok(__m256d den) {
  return _mm256_and_pd(_mm256_cmp_pd(den, _mm256_set1_pd(0), _CMP_GT_OQ),
                       _mm256_cmp_pd(den, _mm256_set1_pd(2147483648.0), _CMP_LT_OQ));
}

// floor(x / den) for integers x that double holds exactly (one below 2^52 times a power of two)
// and den with a reciprocal, inv = 1 / den. ok is cleared in the lanes whose quotient may lie
// beyond +-kReciprocalQuotientLimit. Elsewhere x inv lies within 2^-22 of the quotient; the
// estimate is taken 2^-19 below it, in the same rounding (off by 2^-22 more at most), so that
// it lies below the quotient and within one of it. The remainder x - q den then lies in
// 0 .. 2 den - 1: the fused multiply-add forms it exactly, and one test puts q right.
VORK_TARGET_AVX2 inline __m256d floor_quotient(__m256d x, __m256d inv, __m256d den, __m256d* ok) {
  const __m256d estimate = _mm256_fmsub_pd(x, inv, _mm256_set1_pd(0x1p-19));
  const __m256d size = _mm256_andnot_pd(_mm256_set1_pd(-0.0), estimate);
  *ok = _mm256_and_pd(*ok, _mm256_cmp_pd(size, _mm256_set1_pd(kReciprocalQuotientLimit), _CMP_LT_OQ));
  const __m256d q = _mm256_floor_pd(estimate);
  const __m256d rem = _mm256_fnmadd_pd(q, den, x);
  return _mm256_add_pd(q, _mm256_and_pd(_mm256_cmp_pd(rem, den, _CMP_GE_OQ), _mm256_set1_pd(1)));
}

// floor(x / den) and floor(y / den), with one range test for both.
VORK_TARGET_AVX2 inline __m256d floor_quotients(__m256d x, __m256d y, __m256d inv, __m256d den, __m256d* ok,
                                                __m256d* y_quotient) {
  const __m256d bias = _mm256_set1_pd(0x1p-19), sign = _mm256_set1_pd(-0.0);
  const __m256d ex = _mm256_fmsub_pd(x, inv, bias), ey = _mm256_fmsub_pd(y, inv, bias);
  const __m256d size = _mm256_max_pd(_mm256_andnot_pd(sign, ex), _mm256_andnot_pd(sign, ey));
  *ok = _mm256_and_pd(*ok, _mm256_cmp_pd(size, _mm256_set1_pd(kReciprocalQuotientLimit), _CMP_LT_OQ));
  const __m256d one = _mm256_set1_pd(1);
  auto finish = [&](__m256d e, __m256d n) VORK_TARGET_AVX2 {
    const __m256d q = _mm256_floor_pd(e);
    return _mm256_add_pd(q, _mm256_and_pd(_mm256_cmp_pd(_mm256_fnmadd_pd(q, den, n), den, _CMP_GE_OQ), one));
  };
  *y_quotient = finish(ey, y);
  return finish(ex, x);
}

// floor(x / d) for an integer x and a count d from 1 to 2^15 with |x / d| < 2^32, through
// inv = 1 / d rounded: floor(x inv + 2^-17), the sum rounded once. The product and the sum
// are off from x / d by less than 2^32 x 2^-52 = 2^-20 together; the nudge lifts a whole
// quotient clear of that, and a fraction, at least 1 / d short of the next whole number,
// stays below it. No remainder to put right: for the many divisions by a span's pixel counts.
VORK_TARGET_AVX2 inline __m256d floor_by_count(__m256d x, __m256d inv) {
  return _mm256_floor_pd(_mm256_fmadd_pd(x, inv, _mm256_set1_pd(0x1p-17)));
}

// Four double lanes as one of two widths that code written once over both takes (Lanes8
// below): such code is a template over the width, always inlined into a function built with
// the width's target, and reaches the instructions only through these operations.
struct Lanes4 {
  static constexpr int kWidth = 4;
  using Double = __m256d;
  using Mask = __m256d;  // all ones in the lanes where true
  using Int64 = __m256i;
  using Int32 = __m128i;

  VORK_TARGET_AVX2 static Mask all() { return _mm256_castsi256_pd(_mm256_set1_epi64x(-1)); }
  VORK_TARGET_AVX2 static Mask both(Mask a, Mask b) { return _mm256_and_pd(a, b); }
  VORK_TARGET_AVX2 static unsigned bits(Mask m) { return unsigned(_mm256_movemask_pd(m)); }

  VORK_TARGET_AVX2 static Double set(double x) { return _mm256_set1_pd(x); }
  VORK_TARGET_AVX2 static Double add(Double a, Double b) { return _mm256_add_pd(a, b); }
  VORK_TARGET_AVX2 static Double sub(Double a, Double b) { return _mm256_sub_pd(a, b); }
  VORK_TARGET_AVX2 static Double mul(Double a, Double b) { return _mm256_mul_pd(a, b); }
  VORK_TARGET_AVX2 static Double div(Double a, Double b) { return _mm256_div_pd(a, b); }
  // a b + c and c - a b, each rounded once.
  VORK_TARGET_AVX2 static Double fmadd(Double a, Double b, Double c) { return _mm256_fmadd_pd(a, b, c); }
  VORK_TARGET_AVX2 static Double fnmadd(Double a, Double b, Double c) { return _mm256_fnmadd_pd(a, b, c); }
  VORK_TARGET_AVX2 static Double floor(Double x) { return _mm256_floor_pd(x); }
  VORK_TARGET_AVX2 static Double min(Double a, Double b) { return _mm256_min_pd(a, b); }
  VORK_TARGET_AVX2 static Double max(Double a, Double b) { return _mm256_max_pd(a, b); }
  VORK_TARGET_AVX2 static Mask equal(Double a, Double b) { return _mm256_cmp_pd(a, b, _CMP_EQ_OQ); }
  // b in the lanes of m, a elsewhere.
  VORK_TARGET_AVX2 static Double blend(Mask m, Double a, Double b) { return _mm256_blendv_pd(a, b, m); }

  VORK_TARGET_AVX2 static Double load_int32(const int32_t* p) {
    return _mm256_cvtepi32_pd(_mm_load_si128(reinterpret_cast<const __m128i*>(p)));
  }
  VORK_TARGET_AVX2 static Int64 load_int64(const int64_t* p) {
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(p));
  }
  VORK_TARGET_AVX2 static void store(int32_t* p, Int32 x) { _mm_store_si128(reinterpret_cast<__m128i*>(p), x); }
  VORK_TARGET_AVX2 static void store(int64_t* p, Int64 x) { _mm256_store_si256(reinterpret_cast<__m256i*>(p), x); }

  // x rounded to double: exact below 2^53 in size, and in order, so that no value is rounded
  // across a bound it lies beyond. Where the lanes cannot round (here: from 2^51), ok is
  // cleared in the lanes they would get wrong.
  VORK_TARGET_AVX2 static Double to_double_rounded(Int64 x, Mask* ok) {
    *ok = both(*ok, lanes4::fits51(x));
    return lanes4::to_double(x);
  }
  VORK_TARGET_AVX2 static Mask divisor_ok(Double den) { return lanes4::divisor_ok(den); }
  VORK_TARGET_AVX2 static Double floor_quotient(Double x, Double inv, Double den, Mask* ok) {
    return lanes4::floor_quotient(x, inv, den, ok);
  }
  VORK_TARGET_AVX2 static Double floor_quotients(Double x, Double y, Double inv, Double den, Mask* ok,
                                                 Double* y_quotient) {
    return lanes4::floor_quotients(x, y, inv, den, ok, y_quotient);
  }
  VORK_TARGET_AVX2 static Double floor_by_count(Double x, Double inv) { return lanes4::floor_by_count(x, inv); }
  // Whole values within int32, truncated.
  VORK_TARGET_AVX2 static Int32 to_int32(Double x) { return _mm256_cvttpd_epi32(x); }
  // Whole values within int32, truncated, in 64-bit lanes.
  VORK_TARGET_AVX2 static Int64 to_int64(Double x) { return _mm256_cvtepi32_epi64(_mm256_cvttpd_epi32(x)); }
  VORK_TARGET_AVX2 static Int64 shift_left(Int64 x, int n) { return _mm256_slli_epi64(x, n); }
  VORK_TARGET_AVX2 static Int64 add(Int64 a, Int64 b) { return _mm256_add_epi64(a, b); }
  // The lanes where a >> Shift and b >> Shift differ, for a and b from 0.
  template <int Shift>
  VORK_TARGET_AVX2 static Mask differ_above(Int64 a, Int64 b) {
    const __m256i high = _mm256_and_si256(_mm256_xor_si256(a, b), _mm256_set1_epi64x(-(int64_t{1} << Shift)));
    const __m256i same = _mm256_cmpeq_epi64(high, _mm256_setzero_si256());
    return _mm256_castsi256_pd(_mm256_xor_si256(same, _mm256_set1_epi64x(-1)));
  }
  // x + 1 in the lanes of m, 0 elsewhere.
  VORK_TARGET_AVX2 static Int64 one_more_or_zero(Mask m, Int64 x) {
    return _mm256_and_si256(_mm256_add_epi64(x, _mm256_set1_epi64x(1)), _mm256_castpd_si256(m));
  }

  // The first n lanes.
  VORK_TARGET_AVX2 static Mask first(int n) {
    return _mm256_castsi256_pd(_mm256_cmpgt_epi64(_mm256_set1_epi64x(n), _mm256_setr_epi64x(0, 1, 2, 3)));
  }
  template <int Predicate>
  VORK_TARGET_AVX2 static Mask compare(Double a, Double b) { return _mm256_cmp_pd(a, b, Predicate); }

  // Integer lanes of 64 bits, each also read as two halves of 32 (the low one first).
  VORK_TARGET_AVX2 static Int64 set64(int64_t x) { return _mm256_set1_epi64x(x); }
  VORK_TARGET_AVX2 static Int64 set32(int32_t x) { return _mm256_set1_epi32(x); }
  VORK_TARGET_AVX2 static Int64 sub(Int64 a, Int64 b) { return _mm256_sub_epi64(a, b); }
  VORK_TARGET_AVX2 static Int64 add32(Int64 a, Int64 b) { return _mm256_add_epi32(a, b); }
  VORK_TARGET_AVX2 static Int64 sub32(Int64 a, Int64 b) { return _mm256_sub_epi32(a, b); }
  VORK_TARGET_AVX2 static Int64 bit_and(Int64 a, Int64 b) { return _mm256_and_si256(a, b); }
  VORK_TARGET_AVX2 static Int64 bit_or(Int64 a, Int64 b) { return _mm256_or_si256(a, b); }
  VORK_TARGET_AVX2 static Int64 min32(Int64 a, Int64 b) { return _mm256_min_epi32(a, b); }
  VORK_TARGET_AVX2 static Int64 max32(Int64 a, Int64 b) { return _mm256_max_epi32(a, b); }
  // The low halves as signed numbers, their product in 64 bits.
  VORK_TARGET_AVX2 static Int64 mul_low32(Int64 a, Int64 b) { return _mm256_mul_epi32(a, b); }
  template <int N>
  VORK_TARGET_AVX2 static Int64 shift_left32(Int64 x) { return _mm256_slli_epi32(x, N); }
  template <int N>
  VORK_TARGET_AVX2 static Int64 shift_right32(Int64 x) { return _mm256_srai_epi32(x, N); }
  VORK_TARGET_AVX2 static Int64 shift_left32(Int64 x, __m128i n) { return _mm256_sll_epi32(x, n); }
  VORK_TARGET_AVX2 static Int64 shift_right32(Int64 x, __m128i n) { return _mm256_sra_epi32(x, n); }
  template <int N>
  VORK_TARGET_AVX2 static Int64 shift_left64(Int64 x) { return _mm256_slli_epi64(x, N); }
  template <int N>
  VORK_TARGET_AVX2 static Int64 shift_right_logical64(Int64 x) { return _mm256_srli_epi64(x, N); }
  // x >> 32 (arithmetic) plus kHigh32Bias: without a 64-bit arithmetic shift, the sign bit
  // turned over lets the logical one floor alike, 2^31 too high.
  static constexpr int64_t kHigh32Bias = int64_t{1} << 31;
  VORK_TARGET_AVX2 static Int64 high32(Int64 x) {
    return _mm256_srli_epi64(_mm256_xor_si256(x, _mm256_set1_epi64x(INT64_MIN)), 32);
  }
  // The low halves of a and the high halves of b.
  VORK_TARGET_AVX2 static Int64 low_high(Int64 a, Int64 b) { return _mm256_blend_epi32(a, b, 0xAA); }
  VORK_TARGET_AVX2 static Int64 unpack_low64(Int64 a, Int64 b) { return _mm256_unpacklo_epi64(a, b); }
  VORK_TARGET_AVX2 static Int64 unpack_high64(Int64 a, Int64 b) { return _mm256_unpackhi_epi64(a, b); }
  VORK_TARGET_AVX2 static void store_bytes(void* p, Int64 x) { _mm256_storeu_si256(static_cast<__m256i*>(p), x); }
  // a > b, signed.
  VORK_TARGET_AVX2 static Mask greater(Int64 a, Int64 b) { return _mm256_castsi256_pd(_mm256_cmpgt_epi64(a, b)); }
  // bits in the lanes of m, 0 elsewhere.
  VORK_TARGET_AVX2 static Int64 select(Mask m, int64_t bits) {
    return _mm256_and_si256(_mm256_castpd_si256(m), _mm256_set1_epi64x(bits));
  }
  // The lanes where x, y and z all lie within int32.
  VORK_TARGET_AVX2 static Mask fit32(Int64 x, Int64 y, Int64 z) {
    const __m256i bias = _mm256_set1_epi64x(int64_t{1} << 31);
    const __m256i any = _mm256_or_si256(_mm256_or_si256(_mm256_add_epi64(x, bias), _mm256_add_epi64(y, bias)),
                                        _mm256_add_epi64(z, bias));
    const __m256i high = _mm256_and_si256(any, _mm256_set1_epi64x(~int64_t{0xFFFFFFFF}));
    return _mm256_castsi256_pd(_mm256_cmpeq_epi64(high, _mm256_setzero_si256()));
  }
  // The low halves, exactly.
  VORK_TARGET_AVX2 static Double low32_to_double(Int64 x) {
    const __m256i low = _mm256_permutevar8x32_epi32(x, _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6));
    return _mm256_cvtepi32_pd(_mm256_castsi256_si128(low));
  }
  // Eight bytes from `offset` in each of the first `lanes` records of `size` bytes that index
  // names, from record 0 in the others.
  VORK_TARGET_AVX2 static Int64 gather(const void* records, const int* index, int lanes, int size, int offset) {
    const auto* base = static_cast<const uint8_t*>(records) + offset;
    __m128i at[4];
    for (int j = 0; j < 4; ++j) {
      const size_t record = j < lanes ? size_t{static_cast<unsigned>(index[j])} : 0;
      at[j] = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(base + record * size_t(size)));
    }
    return _mm256_set_m128i(_mm_unpacklo_epi64(at[2], at[3]), _mm_unpacklo_epi64(at[0], at[1]));
  }
};

}  // namespace lanes4

// The same eight quotients at a time, in the lanes of a 512-bit vector with a mask bit a lane.
namespace lanes8 {

// Whole-vector operations through their zero-masked forms with every lane kept: the same
// instructions, without the undefined source that draws false warnings from some compilers.
constexpr __mmask8 kAll = 0xFF;
VORK_TARGET_AVX512 inline __m512d floor(__m512d x) {
  return _mm512_maskz_roundscale_pd(kAll, x, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
}
VORK_TARGET_AVX512 inline __m512d min(__m512d a, __m512d b) { return _mm512_maskz_min_pd(kAll, a, b); }
VORK_TARGET_AVX512 inline __m512d max(__m512d a, __m512d b) { return _mm512_maskz_max_pd(kAll, a, b); }
// Exact int32 values in double lanes and back.
VORK_TARGET_AVX512 inline __m512d from_int32(__m256i x) { return _mm512_maskz_cvtepi32_pd(kAll, x); }
VORK_TARGET_AVX512 inline __m256i to_int32(__m512d x) { return _mm512_maskz_cvttpd_epi32(kAll, x); }

// Integers below 2^51 in size: exact in double.
VORK_TARGET_AVX512 inline __m512d to_double(__m512i x) { return _mm512_cvtepi64_pd(x); }

VORK_TARGET_AVX512 inline __mmask8 fits51(__m512i x) {
  return _mm512_cmpgt_epi64_mask(x, _mm512_set1_epi64(-(int64_t{1} << 51) - 1)) &
         _mm512_cmpgt_epi64_mask(_mm512_set1_epi64(int64_t{1} << 51), x);
}

VORK_TARGET_AVX512 inline __mmask8 divisor_ok(__m512d den) {
  return _mm512_cmp_pd_mask(den, _mm512_setzero_pd(), _CMP_GT_OQ) &
         _mm512_cmp_pd_mask(den, _mm512_set1_pd(2147483648.0), _CMP_LT_OQ);
}

// lanes4::floor_quotient in eight lanes, with the same estimate and the same step.
VORK_TARGET_AVX512 inline __m512d floor_quotient(__m512d x, __m512d inv, __m512d den, __mmask8* ok) {
  const __m512d estimate = _mm512_fmsub_pd(x, inv, _mm512_set1_pd(0x1p-19));
  *ok &= _mm512_cmp_pd_mask(_mm512_abs_pd(estimate), _mm512_set1_pd(kReciprocalQuotientLimit), _CMP_LT_OQ);
  const __m512d q = floor(estimate);
  const __m512d rem = _mm512_fnmadd_pd(q, den, x);
  return _mm512_mask_add_pd(q, _mm512_cmp_pd_mask(rem, den, _CMP_GE_OQ), q, _mm512_set1_pd(1));
}

// lanes4::floor_quotients in eight lanes: the larger size of the two estimates in one
// instruction.
VORK_TARGET_AVX512 inline __m512d floor_quotients(__m512d x, __m512d y, __m512d inv, __m512d den, __mmask8* ok,
                                                  __m512d* y_quotient) {
  const __m512d bias = _mm512_set1_pd(0x1p-19);
  const __m512d ex = _mm512_fmsub_pd(x, inv, bias), ey = _mm512_fmsub_pd(y, inv, bias);
  // vrangepd 0b1011: the one larger in size, its sign cleared.
  const __m512d size = _mm512_maskz_range_pd(kAll, ex, ey, 0b1011);
  *ok &= _mm512_cmp_pd_mask(size, _mm512_set1_pd(kReciprocalQuotientLimit), _CMP_LT_OQ);
  const __m512d one = _mm512_set1_pd(1);
  auto finish = [&](__m512d e, __m512d n) VORK_TARGET_AVX512 {
    const __m512d q = floor(e);
    return _mm512_mask_add_pd(q, _mm512_cmp_pd_mask(_mm512_fnmadd_pd(q, den, n), den, _CMP_GE_OQ), q, one);
  };
  *y_quotient = finish(ey, y);
  return finish(ex, x);
}

// lanes4::floor_by_count in eight lanes.
VORK_TARGET_AVX512 inline __m512d floor_by_count(__m512d x, __m512d inv) {
  return floor(_mm512_fmadd_pd(x, inv, _mm512_set1_pd(0x1p-17)));
}

// Lanes4's operations on eight lanes.
struct Lanes8 {
  static constexpr int kWidth = 8;
  using Double = __m512d;
  using Mask = __mmask8;
  using Int64 = __m512i;
  using Int32 = __m256i;

  static constexpr Mask all() { return kAll; }
  static constexpr Mask both(Mask a, Mask b) { return Mask(a & b); }
  static constexpr unsigned bits(Mask m) { return m; }

  VORK_TARGET_AVX512 static Double set(double x) { return _mm512_set1_pd(x); }
  VORK_TARGET_AVX512 static Double add(Double a, Double b) { return _mm512_add_pd(a, b); }
  VORK_TARGET_AVX512 static Double sub(Double a, Double b) { return _mm512_sub_pd(a, b); }
  VORK_TARGET_AVX512 static Double mul(Double a, Double b) { return _mm512_mul_pd(a, b); }
  VORK_TARGET_AVX512 static Double div(Double a, Double b) { return _mm512_div_pd(a, b); }
  VORK_TARGET_AVX512 static Double fmadd(Double a, Double b, Double c) { return _mm512_fmadd_pd(a, b, c); }
  VORK_TARGET_AVX512 static Double fnmadd(Double a, Double b, Double c) { return _mm512_fnmadd_pd(a, b, c); }
  VORK_TARGET_AVX512 static Double floor(Double x) { return lanes8::floor(x); }
  VORK_TARGET_AVX512 static Double min(Double a, Double b) { return lanes8::min(a, b); }
  VORK_TARGET_AVX512 static Double max(Double a, Double b) { return lanes8::max(a, b); }
  VORK_TARGET_AVX512 static Mask equal(Double a, Double b) { return _mm512_cmp_pd_mask(a, b, _CMP_EQ_OQ); }
  VORK_TARGET_AVX512 static Double blend(Mask m, Double a, Double b) { return _mm512_mask_blend_pd(m, a, b); }

  VORK_TARGET_AVX512 static Double load_int32(const int32_t* p) {
    return from_int32(_mm256_load_si256(reinterpret_cast<const __m256i*>(p)));
  }
  VORK_TARGET_AVX512 static Int64 load_int64(const int64_t* p) { return _mm512_load_si512(p); }
  VORK_TARGET_AVX512 static void store(int32_t* p, Int32 x) { _mm256_store_si256(reinterpret_cast<__m256i*>(p), x); }
  VORK_TARGET_AVX512 static void store(int64_t* p, Int64 x) { _mm512_store_si512(p, x); }

  // Rounds every lane: ok is left as it is.
  VORK_TARGET_AVX512 static Double to_double_rounded(Int64 x, Mask*) { return _mm512_cvtepi64_pd(x); }
  VORK_TARGET_AVX512 static Mask divisor_ok(Double den) { return lanes8::divisor_ok(den); }
  VORK_TARGET_AVX512 static Double floor_quotient(Double x, Double inv, Double den, Mask* ok) {
    return lanes8::floor_quotient(x, inv, den, ok);
  }
  VORK_TARGET_AVX512 static Double floor_quotients(Double x, Double y, Double inv, Double den, Mask* ok,
                                                   Double* y_quotient) {
    return lanes8::floor_quotients(x, y, inv, den, ok, y_quotient);
  }
  VORK_TARGET_AVX512 static Double floor_by_count(Double x, Double inv) {
    return lanes8::floor_by_count(x, inv);
  }
  VORK_TARGET_AVX512 static Int32 to_int32(Double x) { return lanes8::to_int32(x); }
  VORK_TARGET_AVX512 static Int64 to_int64(Double x) { return _mm512_maskz_cvttpd_epi64(kAll, x); }
  VORK_TARGET_AVX512 static Int64 shift_left(Int64 x, int n) { return _mm512_maskz_slli_epi64(kAll, x, unsigned(n)); }
  VORK_TARGET_AVX512 static Int64 add(Int64 a, Int64 b) { return _mm512_add_epi64(a, b); }
  template <int Shift>
  VORK_TARGET_AVX512 static Mask differ_above(Int64 a, Int64 b) {
    return _mm512_test_epi64_mask(_mm512_xor_si512(a, b), _mm512_set1_epi64(-(int64_t{1} << Shift)));
  }
  VORK_TARGET_AVX512 static Int64 one_more_or_zero(Mask m, Int64 x) {
    return _mm512_maskz_add_epi64(m, x, _mm512_set1_epi64(1));
  }

  static constexpr Mask first(int n) { return Mask((1u << n) - 1); }
  template <int Predicate>
  VORK_TARGET_AVX512 static Mask compare(Double a, Double b) { return _mm512_cmp_pd_mask(a, b, Predicate); }

  VORK_TARGET_AVX512 static Int64 set64(int64_t x) { return _mm512_set1_epi64(x); }
  VORK_TARGET_AVX512 static Int64 set32(int32_t x) { return _mm512_set1_epi32(x); }
  VORK_TARGET_AVX512 static Int64 sub(Int64 a, Int64 b) { return _mm512_sub_epi64(a, b); }
  VORK_TARGET_AVX512 static Int64 add32(Int64 a, Int64 b) { return _mm512_add_epi32(a, b); }
  VORK_TARGET_AVX512 static Int64 sub32(Int64 a, Int64 b) { return _mm512_sub_epi32(a, b); }
  VORK_TARGET_AVX512 static Int64 bit_and(Int64 a, Int64 b) { return _mm512_and_si512(a, b); }
  VORK_TARGET_AVX512 static Int64 bit_or(Int64 a, Int64 b) { return _mm512_or_si512(a, b); }
  VORK_TARGET_AVX512 static Int64 min32(Int64 a, Int64 b) { return _mm512_min_epi32(a, b); }
  VORK_TARGET_AVX512 static Int64 max32(Int64 a, Int64 b) { return _mm512_max_epi32(a, b); }
  VORK_TARGET_AVX512 static Int64 mul_low32(Int64 a, Int64 b) { return _mm512_mul_epi32(a, b); }
  template <int N>
  VORK_TARGET_AVX512 static Int64 shift_left32(Int64 x) { return _mm512_slli_epi32(x, N); }
  template <int N>
  VORK_TARGET_AVX512 static Int64 shift_right32(Int64 x) { return _mm512_srai_epi32(x, N); }
  VORK_TARGET_AVX512 static Int64 shift_left32(Int64 x, __m128i n) { return _mm512_sll_epi32(x, n); }
  VORK_TARGET_AVX512 static Int64 shift_right32(Int64 x, __m128i n) { return _mm512_sra_epi32(x, n); }
  template <int N>
  VORK_TARGET_AVX512 static Int64 shift_left64(Int64 x) { return _mm512_slli_epi64(x, N); }
  template <int N>
  VORK_TARGET_AVX512 static Int64 shift_right_logical64(Int64 x) { return _mm512_srli_epi64(x, N); }
  static constexpr int64_t kHigh32Bias = 0;
  VORK_TARGET_AVX512 static Int64 high32(Int64 x) { return _mm512_srai_epi64(x, 32); }
  VORK_TARGET_AVX512 static Int64 low_high(Int64 a, Int64 b) { return _mm512_mask_blend_epi32(0xAAAA, a, b); }
  VORK_TARGET_AVX512 static Int64 unpack_low64(Int64 a, Int64 b) { return _mm512_unpacklo_epi64(a, b); }
  VORK_TARGET_AVX512 static Int64 unpack_high64(Int64 a, Int64 b) { return _mm512_unpackhi_epi64(a, b); }
  VORK_TARGET_AVX512 static void store_bytes(void* p, Int64 x) { _mm512_storeu_si512(p, x); }
  VORK_TARGET_AVX512 static Mask greater(Int64 a, Int64 b) { return _mm512_cmpgt_epi64_mask(a, b); }
  VORK_TARGET_AVX512 static Int64 select(Mask m, int64_t bits) { return _mm512_maskz_set1_epi64(m, bits); }
  VORK_TARGET_AVX512 static Mask fit32(Int64 x, Int64 y, Int64 z) {
    const __m512i bias = _mm512_set1_epi64(int64_t{1} << 31), span = _mm512_set1_epi64(int64_t{1} << 32);
    return _mm512_cmplt_epu64_mask(_mm512_add_epi64(x, bias), span) &
           _mm512_cmplt_epu64_mask(_mm512_add_epi64(y, bias), span) &
           _mm512_cmplt_epu64_mask(_mm512_add_epi64(z, bias), span);
  }
  VORK_TARGET_AVX512 static Double low32_to_double(Int64 x) { return from_int32(_mm512_cvtepi64_epi32(x)); }
  VORK_TARGET_AVX512 static Int64 gather(const void* records, const int* index, int lanes, int size, int offset) {
    const __m256i at = _mm256_mullo_epi32(_mm256_maskz_loadu_epi32(first(lanes), index), _mm256_set1_epi32(size));
    return _mm512_i32gather_epi64(at, static_cast<const uint8_t*>(records) + offset, 1);
  }
};

}  // namespace lanes8

using lanes4::Lanes4;
using lanes8::Lanes8;
#endif
