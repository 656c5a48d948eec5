// The texture mapper's inner loops: one span (or one run of a span) of 8-bit pixels written
// through 64-level colour remap tables. Each loop is a pure function of the destination, the
// tables and the steps it is given; the polygon set-up and the edge walk live with the
// renderer's mapper (render/tmap.h), which picks one loop per polygon. The loops are inline
// so that each compiles into the mapper's span code with its steps held in registers (a
// pixel store may alias any memory the steps were read from).
#pragma once
#include <cstdint>
#include <cstring>
#include <utility>

// A table of 64 rows of 256 colours: row L, column c is colour c at level L.
using LevelTable = const uint8_t (*)[256];
// 64 x 64 row pointers: entry [i][j] points to a row of a LevelTable.
using LevelRows = const uint8_t* const (*)[64];

// A level walking linearly along a span in fixed point with `shift` fraction bits: pixel i of
// an n-pixel span takes first + floor(i x D / (n - 1)), D = last - first, so that the last pixel
// lands exactly on the value the walk was aimed at. The walk holds 2^31 x the value: it starts
// at 2^31 x first and adds step = floor(D x 2^31 / (n - 1)) + 1 a pixel. That step exceeds the
// exact one by at most 1, so pixel i is ahead by at most i / 2^31 of a unit, less than
// 1 / (n - 1) in spans of up to kSpanLevelPixels pixels; and i x D / (n - 1) falls short of
// the next whole unit by at least 1 / (n - 1). The whole part is that of the exact walk.
constexpr int kSpanLevelFraction = 31;
constexpr int kSpanLevelPixels = 1 << 15;
struct SpanLevel {
  int64_t at = 0;
  int64_t step = 0;
  int shift = 0;

  int index() const { return static_cast<int>(at >> (kSpanLevelFraction + shift)); }
  // No pixel's index differs from the first one's: the mapper sets a walk so when both ends of
  // its span share their index, as every value between does.
  bool constant() const { return step == 0; }
  void next() { at += step; }
};

// A texture walked in 16.16 steps: texel (u, v) is pixels[((v << shift) + u) AND mask], so a u
// beyond the width runs on into the next row and the whole buffer wraps at its end.
struct TexelRun {
  const uint8_t* pixels = nullptr;
  uint32_t mask = 0;
  int shift = 0;
  int32_t u = 0, v = 0;    // 16.16 at the first pixel
  int32_t du = 0, dv = 0;  // 16.16 per pixel
  bool opaque = false;     // texel 0 is drawn too; otherwise it leaves the pixel
};

// The level rows of the brightness table: an index past the last row reads the last.
inline const uint8_t* brightness_row(LevelTable brightness, int level) {
  return brightness[level < 63 ? level : 63];
}

// The glow blend of colour s over a pixel, by the brightness levels of both: a brighter s
// lights the pixel at its own level, a dark one (level below 32) darkens what lies behind.
inline uint8_t glow_pixel(uint8_t s, uint8_t pixel, LevelTable brightness, const uint8_t* colour_level) {
  const int ls = colour_level[s];
  if (ls > colour_level[pixel]) return brightness_row(brightness, ls)[s];
  if (ls >= 32) return pixel;
  return brightness[32 - ls][pixel];
}

namespace tmap_spans_detail {

// Walks n texels from (u, v) and hands each to write(pixel, texel); a transparent run skips
// texel 0 but still calls step() so that levels keep pace. The coordinates step with
// wrap-around, and the address is formed in unsigned arithmetic so that any u and v
// give a texel inside the mask.
template <bool Opaque, class Write, class Step>
[[gnu::always_inline]] inline void walk_texels(uint8_t* dst, int n, const TexelRun& t, Write write, Step step) {
  const uint8_t* pixels = t.pixels;
  const uint32_t mask = t.mask;
  const int shift = t.shift;
  uint32_t u = static_cast<uint32_t>(t.u), v = static_cast<uint32_t>(t.v);
  const uint32_t du = static_cast<uint32_t>(t.du), dv = static_cast<uint32_t>(t.dv);
  for (uint8_t* const end = dst + n; dst < end; ++dst) {
    const uint32_t row = static_cast<uint32_t>(static_cast<int32_t>(v) >> 16) << shift;
    const uint32_t col = static_cast<uint32_t>(static_cast<int32_t>(u) >> 16);
    const uint8_t texel = pixels[(row + col) & mask];
    if (Opaque || texel != 0) write(*dst, texel);
    step();
    u += du;
    v += dv;
  }
}

template <class Write, class Step>
[[gnu::always_inline]] inline void texels(uint8_t* dst, int n, const TexelRun& t, Write write, Step step) {
  if (t.opaque)
    walk_texels<true>(dst, n, t, write, step);
  else
    walk_texels<false>(dst, n, t, write, step);
}

struct NoStep {
  void operator()() const {}
};

}  // namespace tmap_spans_detail

// Untextured spans of n pixels.
inline void span_fill(uint8_t* dst, int n, uint8_t value) { std::memset(dst, value, static_cast<size_t>(n)); }

[[gnu::always_inline]] inline void span_shade(uint8_t* dst, int n, LevelTable table, SpanLevel& shade, uint8_t colour) {
  SpanLevel s = shade;
  for (int i = 0; i < n; ++i) {
    dst[i] = table[s.index()][colour];
    s.next();
  }
  shade = s;
}

[[gnu::always_inline]] inline void span_fog(uint8_t* dst, int n, LevelRows rows, SpanLevel& fog, int level, uint8_t colour) {
  SpanLevel f = fog;
  for (int i = 0; i < n; ++i) {
    dst[i] = rows[f.index()][level][colour];
    f.next();
  }
  fog = f;
}

[[gnu::always_inline]] inline void span_shade_fog(uint8_t* dst, int n, LevelRows rows, SpanLevel& fog, SpanLevel& shade, uint8_t colour) {
  SpanLevel f = fog, s = shade;
  for (int i = 0; i < n; ++i) {
    dst[i] = rows[f.index()][s.index()][colour];
    f.next();
    s.next();
  }
  fog = f;
  shade = s;
}

inline void span_glow(uint8_t* dst, int n, uint8_t s, LevelTable brightness, const uint8_t* colour_level) {
  for (int i = 0; i < n; ++i) dst[i] = glow_pixel(s, dst[i], brightness, colour_level);
}

// Textured runs of n pixels; the levels go on stepping across transparent texels.
[[gnu::always_inline]] inline void run_texture(uint8_t* dst, int n, const TexelRun& t, const uint8_t* row) {
  tmap_spans_detail::texels(dst, n, t, [row](uint8_t& p, uint8_t texel) { p = row[texel]; },
                            tmap_spans_detail::NoStep{});
}

[[gnu::always_inline]] inline void run_texture_shade(uint8_t* dst, int n, const TexelRun& t, LevelTable table, SpanLevel& shade) {
  SpanLevel s = shade;
  tmap_spans_detail::texels(
      dst, n, t, [table, &s](uint8_t& p, uint8_t texel) { p = table[s.index()][texel]; }, [&s] { s.next(); });
  shade = s;
}

[[gnu::always_inline]] inline void run_texture_fog(uint8_t* dst, int n, const TexelRun& t, LevelRows rows, SpanLevel& fog, int level) {
  SpanLevel f = fog;
  tmap_spans_detail::texels(
      dst, n, t, [rows, &f, level](uint8_t& p, uint8_t texel) { p = rows[f.index()][level][texel]; },
      [&f] { f.next(); });
  fog = f;
}

[[gnu::always_inline]] inline void run_texture_shade_fog(uint8_t* dst, int n, const TexelRun& t, LevelRows rows, SpanLevel& fog,
                                  SpanLevel& shade) {
  SpanLevel f = fog, s = shade;
  tmap_spans_detail::texels(
      dst, n, t, [rows, &f, &s](uint8_t& p, uint8_t texel) { p = rows[f.index()][s.index()][texel]; },
      [&f, &s] {
        f.next();
        s.next();
      });
  fog = f;
  shade = s;
}

// Cloud texels are brightness levels applied to the pixel behind.
inline void run_cloud(uint8_t* dst, int n, const TexelRun& t, LevelTable brightness) {
  tmap_spans_detail::texels(
      dst, n, t, [brightness](uint8_t& p, uint8_t texel) { p = brightness_row(brightness, texel)[p]; },
      tmap_spans_detail::NoStep{});
}

// The glow blend of row[texel] over the pixel behind.
inline void run_texture_glow(uint8_t* dst, int n, const TexelRun& t, const uint8_t* row, LevelTable brightness,
                             const uint8_t* colour_level) {
  tmap_spans_detail::texels(
      dst, n, t,
      [row, brightness, colour_level](uint8_t& p, uint8_t texel) {
        p = glow_pixel(row[texel], p, brightness, colour_level);
      },
      tmap_spans_detail::NoStep{});
}

#if defined(__x86_64__)
#include "raster/lanes.h"

// The textured runs of the plain and shaded modes with their addresses formed eight pixels at
// a time in vector registers (AVX2, where lane_width() is 4 or more); the look-ups stay
// scalar. Pixel for pixel the same as run_texture and run_texture_shade: the coordinates wrap
// in 32-bit lanes as they do one by one, and a level walk never leaves 0 .. 63 << 55 + a
// fraction, where its 64-bit lanes shift as the scalar index does.
namespace tmap_spans_detail {

// A level walk's table-row offsets (level x 256), eight pixels at a time: at + i x step with
// its whole level above bit `level_bit`.
struct LevelLanes {
  __m256i lo, hi, step8;  // pixels 0-3 and 4-7, each 64 bits wide
  __m128i level_shift;

  [[gnu::always_inline]] VORK_TARGET_AVX2 inline LevelLanes(int64_t at, int64_t step, int level_bit) {
    // Multiples of a step that lanes past the run's end may take beyond 64 bits: they wrap, in
    // unsigned arithmetic as in the lanes, and the lanes drawn hold what the walk would.
    const uint64_t s = uint64_t(step), s2 = s + s;
    const auto as_lane = [](uint64_t x) { return int64_t(x); };
    lo = _mm256_add_epi64(_mm256_set1_epi64x(at), _mm256_setr_epi64x(0, as_lane(s), as_lane(s2), as_lane(s2 + s)));
    hi = _mm256_add_epi64(lo, _mm256_set1_epi64x(as_lane(s2 + s2)));
    step8 = _mm256_set1_epi64x(as_lane(4 * s2));
    level_shift = _mm_cvtsi32_si128(level_bit);
  }

  // The next eight pixels' row offsets, and on to the eight after them. Lanes past a run's end
  // may walk beyond level 63: their rows are kept to the table's, which leaves the lanes drawn
  // as they are.
  [[gnu::always_inline]] VORK_TARGET_AVX2 inline void next(uint32_t* row_at) {
    const __m256i order = _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7);
    const __m256i levels = _mm256_or_si256(_mm256_srl_epi64(lo, level_shift),
                                           _mm256_slli_epi64(_mm256_srl_epi64(hi, level_shift), 32));
    _mm256_store_si256(reinterpret_cast<__m256i*>(row_at),
                       _mm256_and_si256(_mm256_slli_epi32(_mm256_permutevar8x32_epi32(levels, order), 8),
                                        _mm256_set1_epi32(63 << 8)));
    lo = _mm256_add_epi64(lo, step8);
    hi = _mm256_add_epi64(hi, step8);
  }
};

// The same in one register of eight 64-bit lanes (AVX-512), whose multiply forms the lanes'
// multiples of the step as the unsigned arithmetic above does.
struct LevelLanes8 {
  // Shifted as a vector of its own: this compiler's shift intrinsics read an undefined operand.
  using Lanes = uint64_t __attribute__((vector_size(64)));
  __m512i at8, step8;
  int level_shift;

  [[gnu::always_inline]] VORK_TARGET_AVX512 inline LevelLanes8(int64_t at, int64_t step, int level_bit) {
    at8 = _mm512_add_epi64(_mm512_set1_epi64(at),
                           _mm512_mullo_epi64(_mm512_set1_epi64(step), _mm512_setr_epi64(0, 1, 2, 3, 4, 5, 6, 7)));
    step8 = _mm512_set1_epi64(int64_t(uint64_t(step) << 3));
    level_shift = level_bit;
  }

  [[gnu::always_inline]] VORK_TARGET_AVX512 inline void next(uint32_t* row_at) {
    const __m256i levels = _mm512_maskz_cvtepi64_epi32(0xFF, __m512i(Lanes(at8) >> level_shift));
    _mm256_store_si256(reinterpret_cast<__m256i*>(row_at),
                       _mm256_and_si256(_mm256_slli_epi32(levels, 8), _mm256_set1_epi32(63 << 8)));
    at8 = _mm512_add_epi64(at8, step8);
  }
};

// The texel offsets of a run's pixels, eight at a time, and the row offsets of its level walk
// when Shaded.
template <bool Shaded>
struct TexelAddresses {
  __m256i u, v, du8, dv8, mask;
  __m128i row_shift;
  LevelLanes levels;

  [[gnu::always_inline]] VORK_TARGET_AVX2 inline TexelAddresses(const TexelRun& t, int64_t at, int64_t step,
                                                                 int level_bit)
      : levels(at, step, level_bit) {
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    u = _mm256_add_epi32(_mm256_set1_epi32(t.u), _mm256_mullo_epi32(lane, _mm256_set1_epi32(t.du)));
    v = _mm256_add_epi32(_mm256_set1_epi32(t.v), _mm256_mullo_epi32(lane, _mm256_set1_epi32(t.dv)));
    du8 = _mm256_slli_epi32(_mm256_set1_epi32(t.du), 3);
    dv8 = _mm256_slli_epi32(_mm256_set1_epi32(t.dv), 3);
    mask = _mm256_set1_epi32(static_cast<int>(t.mask));
    row_shift = _mm_cvtsi32_si128(t.shift);
  }

  // The next eight pixels' offsets into texel_at and row_at, and on to the eight after them.
  [[gnu::always_inline]] VORK_TARGET_AVX2 inline void next(uint32_t* texel_at, uint32_t* row_at) {
    const __m256i row = _mm256_sll_epi32(_mm256_srai_epi32(v, 16), row_shift);
    _mm256_store_si256(reinterpret_cast<__m256i*>(texel_at),
                       _mm256_and_si256(_mm256_add_epi32(row, _mm256_srai_epi32(u, 16)), mask));
    u = _mm256_add_epi32(u, du8);
    v = _mm256_add_epi32(v, dv8);
    if constexpr (Shaded) levels.next(row_at);
  }
};

template <bool Opaque, bool Shaded>
VORK_TARGET_AVX2 inline void texel_lanes(uint8_t* dst, int n, const TexelRun& t, const uint8_t* table, int64_t at,
                                         int64_t step, int level_bit) {
  TexelAddresses<Shaded> lanes(t, at, step, level_bit);
  const uint8_t* pixels = t.pixels;
  alignas(32) uint32_t texel_at[8], row_at[8];
  for (int done = 0; done < n; done += 8) {
    lanes.next(texel_at, row_at);
    // Read back from memory, one load a pixel: cheaper than taking each lane out of its register.
    asm("" : : "r"(texel_at), "r"(row_at) : "memory");
    const int count = n - done < 8 ? n - done : 8;
    uint8_t* out = dst + done;
    for (int i = 0; i < count; ++i) {
      const uint8_t texel = pixels[texel_at[i]];
      if (Opaque || texel != 0) out[i] = table[(Shaded ? row_at[i] : 0) + texel];
    }
  }
}

// Eight pixels from dst, of which the first `left` (1 .. 8) are drawn: pixel k takes
// table[row_at(k) + texel], texel = pixels[texel_at(k)], and all eight are looked up and
// written by one masked store, whose masked-off bytes are neither written nor touched (AVX-512
// BW). Each colour goes straight from the table into its lane: shifting the bytes together in
// general registers would take more of the integer units than the look-ups leave.
template <bool Opaque, class TexelAt, class RowAt>
[[gnu::always_inline]] VORK_TARGET_AVX512 inline void store_eight(uint8_t* dst, int left, const uint8_t* pixels,
                                                                   const uint8_t* table, TexelAt texel_at,
                                                                   RowAt row_at) {
  __m128i colours = _mm_setzero_si128(), texels = _mm_setzero_si128();
  [&]<int... K>(std::integer_sequence<int, K...>) VORK_TARGET_AVX512 __attribute__((always_inline)) {
    const auto lane = [&]<int L>() VORK_TARGET_AVX512 __attribute__((always_inline)) {
      const uint8_t texel = pixels[texel_at(L)];
      colours = _mm_insert_epi8(colours, table[row_at(L) + texel], L);
      if constexpr (!Opaque) texels = _mm_insert_epi8(texels, texel, L);
    };
    (lane.template operator()<K>(), ...);
  }(std::make_integer_sequence<int, 8>{});
  __mmask16 keep = static_cast<__mmask16>(_bzhi_u32(0xFF, static_cast<unsigned>(left)));
  if constexpr (!Opaque) keep &= _mm_test_epi8_mask(texels, _mm_set1_epi8(-1));
  _mm_mask_storeu_epi8(dst, keep, colours);
}

// The same where the processor has AVX-512 BW, eight pixels a store. A loop ending on the
// span's length would be mispredicted on most spans, which are short.
template <bool Opaque, bool Shaded>
VORK_TARGET_AVX512 inline void texel_lanes_wide(uint8_t* dst, int n, const TexelRun& t, const uint8_t* table,
                                                int64_t at, int64_t step, int level_bit) {
  TexelAddresses<false> lanes(t, 0, 0, 0);
  LevelLanes8 levels(at, step, level_bit);
  const uint8_t* pixels = t.pixels;
  alignas(32) uint32_t texel_at[8], row_at[8];
  for (int done = 0; done < n; done += 8) {
    lanes.next(texel_at, row_at);
    if constexpr (Shaded) levels.next(row_at);
    asm("" : : "r"(texel_at), "r"(row_at) : "memory");
    store_eight<Opaque>(
        dst + done, n - done < 8 ? n - done : 8, pixels, table, [&](int k) { return texel_at[k]; },
        [&](int k) { return Shaded ? row_at[k] : 0u; });
  }
}

}  // namespace tmap_spans_detail

VORK_TARGET_AVX2 inline void run_texture_lanes(uint8_t* dst, int n, const TexelRun& t, const uint8_t* row) {
  if (t.opaque)
    tmap_spans_detail::texel_lanes<true, false>(dst, n, t, row, 0, 0, 0);
  else
    tmap_spans_detail::texel_lanes<false, false>(dst, n, t, row, 0, 0, 0);
}

VORK_TARGET_AVX2 inline void run_texture_shade_lanes(uint8_t* dst, int n, const TexelRun& t, LevelTable table,
                                                     SpanLevel& shade) {
  const int bit = kSpanLevelFraction + shade.shift;
  if (t.opaque)
    tmap_spans_detail::texel_lanes<true, true>(dst, n, t, table[0], shade.at, shade.step, bit);
  else
    tmap_spans_detail::texel_lanes<false, true>(dst, n, t, table[0], shade.at, shade.step, bit);
  shade.at += shade.step * n;
}

// span_shade where lane_width() is 8, standing or walking level alike: eight pixels looked up
// and written by one masked store at a time.
VORK_TARGET_AVX512 inline void span_shade_wide(uint8_t* dst, int n, LevelTable table, SpanLevel& shade,
                                               uint8_t colour) {
  tmap_spans_detail::LevelLanes8 levels(shade.at, shade.step, kSpanLevelFraction + shade.shift);
  alignas(32) uint32_t row_at[8];
  for (int done = 0; done < n; done += 8) {
    levels.next(row_at);
    asm("" : : "r"(row_at) : "memory");
    // One colour at every pixel: its "texel" is the colour itself, at offset 0.
    tmap_spans_detail::store_eight<true>(
        dst + done, n - done < 8 ? n - done : 8, &colour, table[0], [](int) { return 0u; },
        [&](int k) { return row_at[k]; });
  }
  shade.at += shade.step * n;
}

// The same where lane_width() is 8.
VORK_TARGET_AVX512 inline void run_texture_wide(uint8_t* dst, int n, const TexelRun& t, const uint8_t* row) {
  if (t.opaque)
    tmap_spans_detail::texel_lanes_wide<true, false>(dst, n, t, row, 0, 0, 0);
  else
    tmap_spans_detail::texel_lanes_wide<false, false>(dst, n, t, row, 0, 0, 0);
}

VORK_TARGET_AVX512 inline void run_texture_shade_wide(uint8_t* dst, int n, const TexelRun& t, LevelTable table,
                                                      SpanLevel& shade) {
  const int bit = kSpanLevelFraction + shade.shift;
  if (t.opaque)
    tmap_spans_detail::texel_lanes_wide<true, true>(dst, n, t, table[0], shade.at, shade.step, bit);
  else
    tmap_spans_detail::texel_lanes_wide<false, true>(dst, n, t, table[0], shade.at, shade.step, bit);
  shade.at += shade.step * n;
}
#endif
