// Polygon set-up in floating point, the shared edge walk, and the subdivided and exact spans.
#include "render/tmap.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "gfx/framebuffer.h"
#include "gfx/palette.h"
#include "raster/fixmath.h"
#include "raster/muldiv_double.h"
#include "raster/reciprocal.h"
#include "raster/lanes.h"
#include "raster/tmap_spans.h"
#include "render/bitmap.h"
#include "render/clipper.h"

TmapGradients g_tmap_gradients = {};
int g_perspective_mode = 1;

namespace {

constexpr int32_t kSaturated = 0x7FFFFFFF;
constexpr int kPlainLevelShift = 8;     // untextured modes hold levels as 8.8
constexpr int kTexturedLevelShift = 24; // textured modes as 8.24
constexpr int kLevelMax = 63;
constexpr int kSpanBatch = 64;  // spans set up together

// Span modes beyond flags & 7.
constexpr int kModeCloud = 8;
constexpr int kModeGlow = 9;
constexpr int kModeTexturedGlow = 10;

int32_t saturate_symmetric32(int64_t v) { return v > kSaturated ? kSaturated : v < -kSaturated ? -kSaturated : int32_t(v); }

// floor(num x 2^shift / den), saturated to 32 bits.
int32_t shifted_quotient(int64_t num, int shift, int64_t den) {
  int32_t q;
  int64_t r;
  const int64_t limit = int64_t{1} << (62 - shift);
  if (num > -limit && num < limit) {
    floor_divmod(num * (int64_t{1} << shift), den, &q, &r);
    return q;
  }
  // Far beyond any polygon's values: worked out wide, then saturated.
  if (den == 0) return num >= 0 ? kSaturated : -kSaturated;
  const __int128 n = __int128{num} * (__int128{1} << shift), d = den;
  __int128 quot = n / d;
  if (n % d != 0 && ((n < 0) != (d < 0))) --quot;
  return quot > kSaturated ? kSaturated : quot < -kSaturated ? -kSaturated : int32_t(quot);
}

// The same through a reciprocal of den, which the quotients at one pixel share.
template <int Shift>
[[gnu::always_inline]] inline int32_t shifted_quotient(int64_t num, const Reciprocal& den) {
  int64_t q, r;
  if (floor_divide<Shift>(num, den, &q, &r)) [[likely]]
    return int32_t(q);
  return shifted_quotient(num, Shift, den.den);
}

// The divisors of the span steps: pixel counts, mostly short.
constexpr int kTabledDivisors = 1024;
struct SmallDivisors {
  SmallDivisor of[kTabledDivisors];
  constexpr SmallDivisors() {
    for (int d = 1; d < kTabledDivisors; ++d) of[d] = small_divisor(d);
  }
};
constexpr SmallDivisors kSmallDivisors;

[[gnu::noinline]] SmallDivisor wide_pixel_count_divisor(int n) { return small_divisor(n); }

// n from 1 on.
[[gnu::always_inline]] inline SmallDivisor pixel_count_divisor(int n) {
  if (n < kTabledDivisors) [[likely]]
    return kSmallDivisors.of[n];
  return wide_pixel_count_divisor(n);
}

// A level in fixed point with Shift fraction bits, divided out of num / w and clamped to 0..63.0.
template <int Shift>
[[gnu::always_inline]] inline int32_t level_fixed(int64_t num, const Reciprocal& w) {
  const int32_t q = shifted_quotient<Shift>(num, w);
  constexpr int32_t high = kLevelMax << Shift;
  return q < 0 ? 0 : q > high ? high : q;
}

int clamp_level(int64_t level) { return level < 0 ? 0 : level > kLevelMax ? kLevelMax : int(level); }

// The rows the pixel coordinate y covers: ceil(sy / 16) for a 12.4 position.
int ceil_row(int32_t sy) { return (sy + 15) >> 4; }

// Span modes and the terms each reads.
constexpr bool uses_shade(int mode) { return mode == 1 || mode == 3 || mode == 5 || mode == 7; }
constexpr bool uses_fog(int mode) { return mode == 2 || mode == 3 || mode == 6 || mode == 7; }
constexpr bool is_textured(int mode) { return mode >= 4 && mode != kModeGlow; }
constexpr int level_shift(int mode) { return is_textured(mode) ? kTexturedLevelShift : kPlainLevelShift; }

constexpr int kUseW = 1, kUseUv = 2, kUseShade = 4, kUseFog = 8;
constexpr int kUseAll = kUseW | kUseUv | kUseShade | kUseFog;
constexpr int terms_used(int mode) {
  if (mode == 0 || mode == kModeGlow) return 0;
  return kUseW | (is_textured(mode) ? kUseUv : 0) | (uses_shade(mode) ? kUseShade : 0) | (uses_fog(mode) ? kUseFog : 0);
}

// The perspective-divided terms that walk along the edges and the spans. Not cleared on
// construction: the edge walk's are started before any is read.
struct Terms {
  int64_t w, uw, vw, shade, fog;
};

// One edge of a chain, from its upper vertex toward its lower one.
struct Edge {
  int rows = 0;        // rows left on this edge
  int32_t x = 0;       // the first pixel at or right of the crossing on the current row
  int32_t step = 0;    // floor(dx / dy): whole pixels per row
  int64_t err = 0;     // the crossing's remainder over den
  int64_t err_add = 0; // 16 x (dx mod dy)
  int64_t den = 1;     // 16 dy
};

// The terms at a left edge's x on the current row, and their steps down one row without and
// with a carry of x: d/dx x step + d/dy, and d/dx more.
struct EdgeTerms {
  Terms at;
  Terms step[2];  // without and with a carry, chosen by index: a branch would follow the slope
};

Terms vertex_terms(const ScreenVertex& v) { return {v.w, v.uw, v.vw, v.shade_w, v.fog_w}; }

// Starts the edge from a to b at row y; false when it covers no row.
[[gnu::always_inline]] inline bool edge_start(Edge& e, const ScreenVertex& a, const ScreenVertex& b, int y) {
  e.rows = ceil_row(b.sy) - y;
  if (e.rows <= 0) return false;
  const int64_t dx = int64_t{b.sx} - a.sx, dy = int64_t{b.sy} - a.sy;
  e.den = 16 * dy;
  // Floored, by divisors above 0 (the edge covers a row); 12.4 positions and rows within their
  // reach keep both quotients within 32 bits. Integer divisions, side by side: the walk waits
  // on them.
  const int64_t crossing = (a.sx + 16) * dy - 1 + (16 * int64_t{y} - a.sy) * dx;
  int64_t x = crossing / e.den, err = crossing % e.den;
  int32_t step = int32_t(dx) / int32_t(dy), r = int32_t(dx) % int32_t(dy);
  x -= err < 0;
  err += e.den & -int64_t{err < 0};
  step -= r < 0;
  r += int32_t(dy) & -int32_t{r < 0};
  e.x = int32_t(x);
  e.err = err;
  e.step = step;
  e.err_add = 16 * int64_t{r};
  return true;
}

// The terms Use names at the started edge's first pixel: its upper vertex a moved by whole
// pixels.
// Whole pixels from the vertex a to the started edge's first covered pixel on row y
// (arithmetic shifts: floored).
struct PixelOffset {
  int64_t x, y;
};
[[gnu::always_inline]] inline PixelOffset edge_offset(const Edge& e, const ScreenVertex& a, int y) {
  return {(16 * int64_t{e.x} - a.sx) >> 4, (16 * int64_t{y} - a.sy) >> 4};
}

// One term at that pixel, and its steps down a row without and with a carry.
[[gnu::always_inline]] inline void edge_term_start(EdgeTerms& t, int64_t Terms::*term, int64_t value, int32_t dx,
                                                   int32_t dy, const Edge& e, PixelOffset p) {
  t.at.*term = value + dx * p.x + dy * p.y;
  t.step[0].*term = int64_t{dx} * e.step + dy;
  t.step[1].*term = t.step[0].*term + dx;
}

template <int Use>
void edge_terms_start(EdgeTerms& t, const Edge& e, const ScreenVertex& a, int y) {
  const TmapGradients& g = g_tmap_gradients;
  const PixelOffset p = edge_offset(e, a, y);
  const Terms v = vertex_terms(a);
  auto start = [&](int64_t Terms::*term, int64_t value, int32_t dx, int32_t dy) {
    edge_term_start(t, term, value, dx, dy, e, p);
  };
  if (Use & kUseW) start(&Terms::w, v.w, g.w_dx, g.w_dy);
  if (Use & kUseUv) {
    start(&Terms::uw, v.uw, g.uw_dx, g.uw_dy);
    start(&Terms::vw, v.vw, g.vw_dx, g.vw_dy);
  }
  if (Use & kUseShade) start(&Terms::shade, v.shade, g.shade_dx, g.shade_dy);
  if (Use & kUseFog) start(&Terms::fog, v.fog, g.fog_dx, g.fog_dy);
}

#if defined(__x86_64__)
// The same for processors with AVX2: w, uw, vw and shade side by side in 64-bit lanes, whose
// products of a gradient and a whole number of pixels are exact while the pixel counts fit 32
// bits (they lie within the buffer's reach of the vertex); other counts take the scalar form.
template <int Use>
VORK_TARGET_AVX2 inline void edge_terms_start_lanes(EdgeTerms& t, const Edge& e, const ScreenVertex& a, int y) {
  const PixelOffset p = edge_offset(e, a, y);
  const int64_t px = p.x, py = p.y;
  if (px != int32_t(px) || py != int32_t(py)) [[unlikely]]
    return edge_terms_start<Use>(t, e, a, y);
  static_assert(offsetof(TmapGradients, shade_dy) == offsetof(TmapGradients, w_dx) + 28);
  static_assert(offsetof(ScreenVertex, shade_w) == offsetof(ScreenVertex, w) + 12);
  // (d/dx, d/dy) of each term as one 64-bit lane: d/dx in its low half.
  const __m256i g = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(&g_tmap_gradients.w_dx));
  const __m256i dy = _mm256_srli_epi64(g, 32);
  const __m256i v = _mm256_cvtepi32_epi64(_mm_loadu_si128(reinterpret_cast<const __m128i*>(&a.w)));
  const __m256i one = _mm256_set1_epi64x(1);
  // vpmuldq: the low 32 bits of each lane as signed numbers, their product in 64.
  const __m256i at = _mm256_add_epi64(v, _mm256_add_epi64(_mm256_mul_epi32(g, _mm256_set1_epi64x(px)),
                                                          _mm256_mul_epi32(dy, _mm256_set1_epi64x(py))));
  const __m256i row = _mm256_add_epi64(_mm256_mul_epi32(g, _mm256_set1_epi64x(e.step)), _mm256_mul_epi32(dy, one));
  const __m256i carry = _mm256_add_epi64(row, _mm256_mul_epi32(g, one));
  static_assert(offsetof(Terms, shade) == offsetof(Terms, w) + 24);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(&t.at.w), at);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(&t.step[0].w), row);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(&t.step[1].w), carry);
  if (Use & kUseFog) edge_term_start(t, &Terms::fog, a.fog_w, g_tmap_gradients.fog_dx, g_tmap_gradients.fog_dy, e, p);
}
#endif

// Down one row: the x step, one pixel more when the remainder carries; true on a carry.
// Without a branch, which would follow the edge's slope and be mispredicted.
[[gnu::always_inline]] inline bool edge_next(Edge& e) {
  // Both sums formed at once and one chosen: the remainder waits on one addition a row.
  const int64_t sum = e.err + e.err_add, carried = sum - e.den;
  const bool carry = carried >= 0;
  e.err = carry ? carried : sum;
  e.x += e.step + int32_t{carry};
  return carry;
}

template <int Use>
[[gnu::always_inline]] inline void edge_terms_next(EdgeTerms& t, bool carry) {
  const Terms& step = t.step[int{carry}];
  if (Use & kUseW) t.at.w += step.w;
  if (Use & kUseUv) {
    t.at.uw += step.uw;
    t.at.vw += step.vw;
  }
  if (Use & kUseShade) t.at.shade += step.shade;
  if (Use & kUseFog) t.at.fog += step.fog;
}

#if defined(__x86_64__)
// The walk of eight rows at a time, for processors with AVX-512: each row's crossings and terms
// in closed form from the segment's first row, as the row-by-row walk adds them up. Over k
// rows an edge carries c = floor((err + k err_add) / den) times: x moves by k step + c, and the
// terms by k step[0] + c (step[1] - step[0]).
namespace wide_walk {

// Rows a segment may have for its carries to come out exact.
constexpr int kRows = 4096;

// An edge over eight rows k at a time. Its carries are floor(k A + B), A = err_add / den and
// B = err / den + 2^-30 in double: err and err_add lie below den <= 2^20 and k below 2^12, so
// the quotient lies below 2^13 and the sum within 2^-37 of it, plus 2^-30: above the quotient,
// yet below the next whole number, which lies at least 1 / den >= 2^-20 above it. Exact, and
// the sum is never negative, so truncation floors it. x is x0 + k step + carries, in int32
// lanes: k step lies below 2^28 in size.
struct EdgeLanes {
  __m512d a, b;
  __m256i x, step8;  // x0 + k step for the rows at hand, and 8 step
  VORK_TARGET_AVX512 EdgeLanes(const Edge& e, double inv)
      : a(_mm512_set1_pd(double(e.err_add) * inv)),
        b(_mm512_set1_pd(double(e.err) * inv + 0x1p-30)),
        x(_mm256_add_epi32(_mm256_set1_epi32(e.x),
                           _mm256_mullo_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7), _mm256_set1_epi32(e.step)))),
        step8(_mm256_set1_epi32(8 * e.step)) {}
  VORK_TARGET_AVX512 __m256i carries(__m512d k) const { return lanes8::to_int32(_mm512_fmadd_pd(k, a, b)); }
  VORK_TARGET_AVX512 void next() { x = _mm256_add_epi32(x, step8); }
};

// The edge moved on by k rows at once (inv: 1 / den); its carries over them are returned.
[[gnu::always_inline]] inline int64_t advance(Edge& e, double inv, int64_t k) {
  const int64_t num = e.err + k * e.err_add;
  int64_t c = int64_t(double(num) * inv);  // num >= 0: truncation floors; within one
  int64_t rem = num - c * e.den;
  const bool low = rem < 0;
  c -= low;
  rem += e.den & -int64_t{low};
  const bool high = rem >= e.den;
  c += high;
  rem -= e.den & -int64_t{high};
  e.x += int32_t(k * e.step + c);
  e.err = rem;
  return c;
}

// Rows y .. stop - 1 (all inside the buffer's height, at most kRows) into the queue; the edges
// (inv: 1 / den of each) and the terms are moved on to row stop.
template <int Use, class Queue>
VORK_TARGET_AVX512 inline void rows(Edge& l, Edge& r, const double (&inv)[2], EdgeTerms& t, int y, int stop,
                                    uint8_t* const* row_at, int width, Queue& q) {
  const int m = stop - y;
  EdgeLanes left(l, inv[0]), right(r, inv[1]);
  __m512d k = _mm512_setr_pd(0, 1, 2, 3, 4, 5, 6, 7);
  __m512i ki = _mm512_setr_epi64(0, 1, 2, 3, 4, 5, 6, 7);
  auto term_lanes = [&](int64_t Terms::*term, __m512i k, __m512i c) VORK_TARGET_AVX512 {
    const int64_t s0 = t.step[0].*term, dx = t.step[1].*term - s0;
    return _mm512_add_epi64(_mm512_set1_epi64(t.at.*term),
                            _mm512_add_epi64(_mm512_mullo_epi64(k, _mm512_set1_epi64(s0)),
                                             _mm512_mullo_epi64(c, _mm512_set1_epi64(dx))));
  };
  for (int k0 = 0; k0 < m; k0 += 8) {
    if (q.queued > kSpanBatch - 8) q.draw();
    const __m256i cl = left.carries(k);
    const __m256i xl = _mm256_add_epi32(left.x, cl), xr = _mm256_add_epi32(right.x, right.carries(k));
    // 0 <= x_l < x_r <= width in two unsigned compares, on the rows of the segment (bzhi reads
    // the low byte of its count only).
    const __mmask8 inside = _mm256_cmplt_epu32_mask(xl, xr) &
                            _mm256_cmple_epu32_mask(xr, _mm256_set1_epi32(width)) &
                            __mmask8(_bzhi_u32(0xFF, unsigned(m - k0 < 8 ? m - k0 : 8)));
    auto& b = q.b;
    const int at = q.queued;
    const __m512i dst = _mm512_add_epi64(_mm512_maskz_loadu_epi64(inside, row_at + y + k0),
                                         _mm512_maskz_cvtepi32_epi64(0xFF, xl));
    _mm512_storeu_si512(b.dst + at, _mm512_maskz_compress_epi64(inside, dst));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(b.n + at),
                        _mm256_maskz_compress_epi32(inside, _mm256_sub_epi32(xr, xl)));
    if constexpr (Use != 0) {
      const __m512i ci = _mm512_maskz_cvtepi32_epi64(0xFF, cl);
      auto put = [&](int64_t Terms::*term, int64_t* column) VORK_TARGET_AVX512 {
        _mm512_storeu_si512(column + at, _mm512_maskz_compress_epi64(inside, term_lanes(term, ki, ci)));
      };
      if (Use & kUseW) put(&Terms::w, b.w);
      if (Use & kUseUv) {
        put(&Terms::uw, b.uw);
        put(&Terms::vw, b.vw);
      }
      if (Use & kUseShade) put(&Terms::shade, b.shade);
      if (Use & kUseFog) put(&Terms::fog, b.fog);
    }
    q.queued = at + __builtin_popcount(inside);
    left.next();
    right.next();
    k = _mm512_add_pd(k, _mm512_set1_pd(8));
    ki = _mm512_add_epi64(ki, _mm512_set1_epi64(8));
  }
  const int64_t c = advance(l, inv[0], m);
  advance(r, inv[1], m);
  if constexpr (Use != 0) {
    // In unsigned arithmetic, as the lanes wrap: the sum is what the rows add up to.
    auto move = [&](int64_t Terms::*term) {
      const uint64_t s0 = uint64_t(t.step[0].*term), dx = uint64_t(t.step[1].*term) - s0;
      t.at.*term = int64_t(uint64_t(t.at.*term) + uint64_t(m) * s0 + uint64_t(c) * dx);
    };
    if (Use & kUseW) move(&Terms::w);
    if (Use & kUseUv) {
      move(&Terms::uw);
      move(&Terms::vw);
    }
    if (Use & kUseShade) move(&Terms::shade);
    if (Use & kUseFog) move(&Terms::fog);
  }
}

}  // namespace wide_walk
#endif

// Walks the polygon from its top vertex down both chains (the left one forward through the
// list, the right one backward) and hands every span inside the frame buffer to
// span(row, left x, pixel count, terms at the left x). Left ends take the ceiling of the
// crossing, right ends are exclusive, and the first row is ceil(top / 16): polygons that
// share an edge neither overlap nor leave a gap.
// The left edge carries the terms Use names, and only those are valid.
template <int Use, bool Lanes = false, bool Wide = false, class Span>
[[gnu::always_inline]] inline void scan_edges(ScreenVertex** list, int top, int bottom, int count,
                                              uint8_t* const* rows, Span&& span) {
  if (!list || !rows || count < 1 || top < 0 || top >= count || bottom < 0 || bottom >= count) return;
  // The level walks hold for spans of up to kSpanLevelPixels: buffers are narrower.
  const int width = g_screen_width < kSpanLevelPixels ? g_screen_width : kSpanLevelPixels;
  const int height = g_screen_height;
  int y = ceil_row(list[top]->sy);
  Edge left, right;
  EdgeTerms terms;
  [[maybe_unused]] double inv[2];  // 1 / den of both edges, for the walk of eight rows at a time
  int li = top, ri = top;
  for (;;) {
    while (left.rows <= 0) {
      if (li == bottom) return;
      const int next = li + 1 == count ? 0 : li + 1;
      if (edge_start(left, *list[li], *list[next], y) && Use) {
#if defined(__x86_64__)
        if constexpr (Lanes) {
          edge_terms_start_lanes<Use>(terms, left, *list[li], y);
        } else
#endif
          edge_terms_start<Use>(terms, left, *list[li], y);
      }
      if constexpr (Wide) inv[0] = 1.0 / double(left.den);
      li = next;
    }
    while (right.rows <= 0) {
      if (ri == bottom) return;
      const int next = ri == 0 ? count - 1 : ri - 1;
      edge_start(right, *list[ri], *list[next], y);
      if constexpr (Wide) inv[1] = 1.0 / double(right.den);
      ri = next;
    }
    // The rows down to the nearer edge end, on copies the compiler can hold in registers.
    const int n = left.rows < right.rows ? left.rows : right.rows;
    Edge l = left, r = right;
    auto next_row = [&]() __attribute__((always_inline)) {
      const bool carry = edge_next(l);
      edge_next(r);
      if (Use) edge_terms_next<Use>(terms, carry);
    };
    const int end = y + n;
    // Rows above the buffer are walked without a span; at its bottom the walk ends, as no
    // row below it is drawn.
    for (; y < end && y < 0; ++y) next_row();
#if defined(__x86_64__)
    if constexpr (Wide) {
      const int stop = end < height ? end : height;
      if (y < stop && stop - y <= wide_walk::kRows) {
        wide_walk::rows<Use>(l, r, inv, terms, y, stop, rows, width, span);
        y = stop;
      }
    }
#endif
    // Any rows left, one at a time.
    for (const int stop = end < height ? end : height; y < stop;) {
      // 0 <= l.x < r.x <= width in two unsigned compares: a negative end compares above any width.
      auto inside = [&]() __attribute__((always_inline)) {
        return uint32_t(l.x) < uint32_t(r.x) && uint32_t(r.x) <= uint32_t(width);
      };
      if constexpr (requires { span.queued; }) {
        // A queue of spans takes at most the rows it has room for and is emptied between
        // them, so the row loop makes no call; its count is held here, in a register.
        int queued = span.queued;
        const int chunk = stop - y < kSpanBatch - queued ? stop : y + kSpanBatch - queued;
        for (; y < chunk; ++y) {
          if (inside()) span.put(queued++, rows[y] + l.x, r.x - l.x, terms.at);
          next_row();
        }
        span.queued = queued;
        span.make_room();
      } else {
        for (; y < stop; ++y) {
          if (inside()) span(rows[y] + l.x, r.x - l.x, terms.at);
          next_row();
        }
      }
    }
    if (y < end) return;
    left = l;
    right = r;
    left.rows -= n;
    right.rows -= n;
  }
}

// What every span of one polygon shares.
struct Polygon {
  int mode = 0;
  LevelTable table = nullptr;  // the chosen shade table
  LevelRows level_rows = nullptr;
  uint8_t colour = 0;
  int level = 0;
  const uint8_t* glow_row = nullptr;  // table B row(level), the glow modes' colour source
  TexelRun texels;                     // texture, mask, shift and opacity
};

Polygon polygon_for(const Bitmap* texture, int flags, int colour, int level, bool exact) {
  Polygon p;
  const bool textured = (flags & kTmapTextured) && texture && texture->height > 0 && texture->rows && texture->rows[0];
  p.mode = flags & 7;
  if (flags & kTmapGlow) p.mode = textured ? kModeTexturedGlow : kModeGlow;
  if (textured && (texture->flags & kBitmapCloud)) p.mode = kModeCloud;
  if (!textured && (p.mode & kTmapTextured)) p.mode &= ~kTmapTextured;
  const bool table_a = exact || (flags & kTmapTableA);
  p.table = table_a ? g_shade_table_a : g_shade_table_b;
  p.level_rows = table_a ? g_level_rows_a : g_level_rows_b;
  p.colour = uint8_t(colour);
  p.level = clamp_level(level);
  p.glow_row = g_shade_table_b[p.level];
  if (textured) {
    p.texels.pixels = texture->rows[0];
    p.texels.mask = uint32_t(texture->size_mask);
    p.texels.shift = texture->row_shift & 31;
    p.texels.opaque = !exact && (flags & kTmapOpaque);
  }
  return p;
}

// The walk of a level over an n-pixel span from its exactly divided first pixel to its
// exactly divided last one (for one pixel, the same one). When both ends have one index, so
// has every pixel between them, and the walk stands still. No branch depends on the span:
// each would be mispredicted often.
template <int Shift>
[[gnu::always_inline]] inline SpanLevel span_level(int64_t first_num, const Reciprocal& first_w, int64_t last_num,
                                                   const Reciprocal& last_w, int n) {
  SpanLevel s;
  s.shift = Shift;
  const int32_t first = level_fixed<Shift>(first_num, first_w);
  const int32_t last = level_fixed<Shift>(last_num, last_w);
  s.at = int64_t{first} << kSpanLevelFraction;
  // Both ends lie in 0..63 << Shift: D x 2^31 stays below 2^61 in size.
  const int64_t step = floor_divide_small((int64_t{last} - first) * (int64_t{1} << kSpanLevelFraction),
                                          pixel_count_divisor(n > 1 ? n - 1 : 1)) +
                       1;
  s.step = step & -int64_t{(last >> Shift) != (first >> Shift)};
  return s;
}

// A run's 16.16 step from the coordinate at its start to the one after its end.
[[gnu::always_inline]] inline int32_t run_step(int32_t from, int32_t to, int len) {
  const int64_t d = int64_t{to} - from;
  if (len == kTmapRunLength) return int32_t(d >> 5);  // floored, as the division is
  // d lies below 2^33 in size; a quotient beyond 32 bits saturates, as floor_divmod's does.
  const int64_t q = floor_divide_small(d, pixel_count_divisor(len));
  return int32_t(q > kSaturated ? kSaturated : q < -kSaturated ? -kSaturated : q);
}
static_assert(kTmapRunLength == 1 << 5);

// Where a run of a textured span ends: the terms there and the coordinates divided out of
// them, where the next run starts.
struct RunEnd {
  int64_t w, uw, vw;
  int32_t u, v;
};

// The terms' steps over a run of len pixels.
[[gnu::always_inline]] inline void run_terms(RunEnd& end, int len) {
  const TmapGradients& g = g_tmap_gradients;
  if (len == kTmapRunLength) {
    end.w += g.w_run;
    end.uw += g.uw_run;
    end.vw += g.vw_run;
  } else {
    end.w += int64_t{g.w_dx} * len;
    end.uw += int64_t{g.uw_dx} * len;
    end.vw += int64_t{g.vw_dx} * len;
  }
}

// The coordinates at a run's end, whose terms are stepped and w's reciprocal at hand; the
// steps of a run of len pixels from (u, v) to there go into du and dv.
[[gnu::always_inline]] inline void run_end(RunEnd& end, const Reciprocal& w, int32_t u, int32_t v, int len,
                                           int32_t* du, int32_t* dv) {
  end.u = shifted_quotient<16>(end.uw, w);
  end.v = shifted_quotient<16>(end.vw, w);
  *du = run_step(u, end.u, len);
  *dv = run_step(v, end.v, len);
}

// A polygon's spans are queued in batches and set up over the whole batch before any is drawn,
// so that the divisions of many spans overlap instead of each waiting on the one before. Each
// span's set-up is its levels at both ends and the texture coordinates of its first run. The
// batch is held as columns, so that a set-up can take four spans at once in vector registers.
struct SpanBatch {
  // Queued by the edge walk.
  uint8_t* dst[kSpanBatch];
  alignas(64) int32_t n[kSpanBatch];
  alignas(64) int64_t w[kSpanBatch];  // the terms at the first pixel
  alignas(64) int64_t uw[kSpanBatch];
  alignas(64) int64_t vw[kSpanBatch];
  alignas(64) int64_t shade[kSpanBatch];
  alignas(64) int64_t fog[kSpanBatch];
  // Set up: the first run's coordinates and steps, where the second starts, the level walks.
  alignas(64) int32_t u[kSpanBatch];
  alignas(64) int32_t v[kSpanBatch];
  alignas(64) int32_t du[kSpanBatch];
  alignas(64) int32_t dv[kSpanBatch];
  alignas(64) int32_t end_u[kSpanBatch];
  alignas(64) int32_t end_v[kSpanBatch];
  alignas(64) int64_t shade_at[kSpanBatch];
  alignas(64) int64_t shade_step[kSpanBatch];
  alignas(64) int64_t fog_at[kSpanBatch];
  alignas(64) int64_t fog_step[kSpanBatch];
  // The AVX-512 textured runs' first eight pixels, pixel k of span i at [k][i]: their texels'
  // offsets and their level rows' (level x 256).
  alignas(64) uint32_t first_texel[8][kSpanBatch];
  alignas(64) uint32_t first_row[8][kSpanBatch];
  // The scalar set-up's scratch: the reciprocals of w at the first pixel, at the last one and
  // after the first run, and the terms there.
  Reciprocal w_first[kSpanBatch], w_last[kSpanBatch], w_end[kSpanBatch];
  RunEnd end[kSpanBatch];
};
SpanBatch g_span_batch;  // one polygon's batch: the mapper is not re-entrant

constexpr int run_length(int n) { return n < kTmapRunLength ? n : kTmapRunLength; }

// The scalar set-up of span i, the rule every other set-up must match, in two steps: its
// divisions, into the batch's scratch, then the quotients. Over a batch, every span's divisions
// go first, so that they overlap instead of each quotient waiting on its own.
template <int Mode>
[[gnu::always_inline]] inline void span_divide(SpanBatch& b, int i) {
  const TmapGradients& g = g_tmap_gradients;
  const int n = b.n[i];
  // A one-pixel span is set up as the others (its last pixel its first, its run one pixel
  // long): the steps it does not take cost less than a branch mispredicted.
  b.w_first[i] = reciprocal(b.w[i]);
  if constexpr (uses_shade(Mode) || uses_fog(Mode)) b.w_last[i] = reciprocal(b.w[i] + int64_t{g.w_dx} * (n - 1));
  if constexpr (is_textured(Mode)) {
    RunEnd& end = b.end[i];
    end = RunEnd{b.w[i], b.uw[i], b.vw[i], 0, 0};
    run_terms(end, run_length(n));
    b.w_end[i] = reciprocal(end.w);
  }
}

template <int Mode>
[[gnu::always_inline]] inline void span_setup(SpanBatch& b, int i) {
  const TmapGradients& g = g_tmap_gradients;
  constexpr int shift = level_shift(Mode);
  const Terms at{b.w[i], b.uw[i], b.vw[i], b.shade[i], b.fog[i]};
  const int n = b.n[i];
  if constexpr (uses_shade(Mode)) {
    const SpanLevel s =
        span_level<shift>(at.shade, b.w_first[i], at.shade + int64_t{g.shade_dx} * (n - 1), b.w_last[i], n);
    b.shade_at[i] = s.at;
    b.shade_step[i] = s.step;
  }
  if constexpr (uses_fog(Mode)) {
    const SpanLevel f =
        span_level<shift>(at.fog, b.w_first[i], at.fog + int64_t{g.fog_dx} * (n - 1), b.w_last[i], n);
    b.fog_at[i] = f.at;
    b.fog_step[i] = f.step;
  }
  if constexpr (is_textured(Mode)) {
    RunEnd& end = b.end[i];
    const int32_t u = shifted_quotient<16>(at.uw, b.w_first[i]), v = shifted_quotient<16>(at.vw, b.w_first[i]);
    run_end(end, b.w_end[i], u, v, run_length(n), &b.du[i], &b.dv[i]);
    b.u[i] = u;
    b.v[i] = v;
    b.end_u[i] = end.u;
    b.end_v[i] = end.v;
  }
}

template <int Mode>
[[gnu::noinline]] void span_setup_alone(SpanBatch& b, int i) {
  span_divide<Mode>(b, i);
  span_setup<Mode>(b, i);
}

#if defined(__x86_64__)
#define VORK_SETUP_VECTOR 1
// Four or eight spans at a time in double-precision lanes; a span whose terms or quotients
// leave the range where the lanes divide exactly is set up alone. The set-up is written once
// over the width: see render/tmap_setup_lanes.h.
namespace by4 {
#define VORK_LANES_TARGET VORK_TARGET_AVX2
#include "render/tmap_setup_lanes.h"
#undef VORK_LANES_TARGET
template <int Mode>
VORK_TARGET_AVX2 void setup_batch(SpanBatch& b, int queued) {
  setup_lanes<Lanes4, Mode>(b, queued);
}
}  // namespace by4

namespace by8 {
#define VORK_LANES_TARGET VORK_TARGET_AVX512
#include "render/tmap_setup_lanes.h"
#undef VORK_LANES_TARGET
template <int Mode>
[[gnu::noinline]] VORK_TARGET_AVX512 void setup_batch(SpanBatch& b, int queued) {
  setup_lanes<Lanes8, Mode>(b, queued);
}
}  // namespace by8
#endif

#if VORK_SETUP_VECTOR
namespace by8 {

// The texel and level-row offsets of the queued spans' first eight pixels, sixteen spans at a
// time (eight for the 64-bit level walks), as the runs' own lanes would form them: a span's
// lanes set up on their own would wait on their set-up's loads and on the stores they read
// back. Lanes past the queue compute from stale columns and are never read.
template <int Mode>
VORK_TARGET_AVX512 inline void first_pixels(const Polygon& p, SpanBatch& b, int queued) {
  using I32 = int32_t __attribute__((vector_size(64)));
  using U32 = uint32_t __attribute__((vector_size(64)));
  const U32 mask = U32{} + p.texels.mask;
  const int shift = p.texels.shift;
  for (int i = 0; i < queued; i += 16) {
    I32 u, v, du, dv;
    std::memcpy(&u, b.u + i, sizeof u);
    std::memcpy(&v, b.v + i, sizeof v);
    std::memcpy(&du, b.du + i, sizeof du);
    std::memcpy(&dv, b.dv + i, sizeof dv);
    for (int k = 0; k < 8; ++k) {
      const U32 texel = ((U32(v >> 16) << shift) + U32(u >> 16)) & mask;
      std::memcpy(&b.first_texel[k][i], &texel, sizeof texel);
      // Wrapping as the runs' coordinates do.
      u = I32(U32(u) + U32(du));
      v = I32(U32(v) + U32(dv));
    }
  }
  if constexpr (Mode == 5) {
    using U64 = uint64_t __attribute__((vector_size(64)));
    using Row = uint32_t __attribute__((vector_size(32)));
    constexpr int bit = kSpanLevelFraction + level_shift(Mode);
    for (int i = 0; i < queued; i += 8) {
      U64 at, step;
      std::memcpy(&at, b.shade_at + i, sizeof at);
      std::memcpy(&step, b.shade_step + i, sizeof step);
      for (int k = 0; k < 8; ++k) {
        const Row row = (__builtin_convertvector(at >> bit, Row) << 8) & (63 << 8);
        std::memcpy(&b.first_row[k][i], &row, sizeof row);
        at += step;
      }
    }
  }
}

// The first eight pixels of span i (the first `n`, up to 8) from those offsets.
template <int Mode, bool Opaque>
VORK_TARGET_AVX512 inline void first_eight(const SpanBatch& b, int i, uint8_t* dst, int n, const uint8_t* pixels,
                                    const uint8_t* table) {
  // n >= 1: the edge walk queues no empty span.
  tmap_spans_detail::store_eight<Opaque>(
      dst, n < 8 ? n : 8, pixels, table, [&](int k) { return b.first_texel[k][i]; },
      [&](int k) { return Mode == 5 ? b.first_row[k][i] : 0u; });
}

}  // namespace by8
#endif

// The pixels of span i, set up. run: the polygon's texture, its coordinates free for the span.
// Lanes: the textured runs take their addresses eight at a time; Wide: and write them by
// masked stores (AVX-512).
template <int Mode, bool Lanes, bool Wide>
[[gnu::always_inline]] inline void span_draw(const Polygon& p, const SpanBatch& b, int i, TexelRun& run) {
  uint8_t* dst = b.dst[i];
  int n = b.n[i];
  // The walks' shift as a constant, for the pixel loops.
  SpanLevel shade, fog;
  shade.shift = fog.shift = level_shift(Mode);
  if constexpr (uses_shade(Mode)) {
    shade.at = b.shade_at[i];
    shade.step = b.shade_step[i];
  }
  if constexpr (uses_fog(Mode)) {
    fog.at = b.fog_at[i];
    fog.step = b.fog_step[i];
  }
  switch (Mode) {
    case 1:
#if VORK_SETUP_VECTOR
      if constexpr (Wide) {
        span_shade_wide(dst, n, p.table, shade, p.colour);
        return;
      }
#endif
      if (shade.constant())
        span_fill(dst, n, p.table[shade.index()][p.colour]);
      else
        span_shade(dst, n, p.table, shade, p.colour);
      return;
    case 2:
      if (fog.constant())
        span_fill(dst, n, p.level_rows[fog.index()][p.level][p.colour]);
      else
        span_fog(dst, n, p.level_rows, fog, p.level, p.colour);
      return;
    case 3:
      if (fog.constant() && shade.constant())
        span_fill(dst, n, p.level_rows[fog.index()][shade.index()][p.colour]);
      else
        span_shade_fog(dst, n, p.level_rows, fog, shade, p.colour);
      return;
    case kModeGlow:
      span_glow(dst, n, p.glow_row[p.colour], g_brightness_table, g_colour_level);
      return;
    default:
      break;
  }
  run.u = b.u[i];
  run.v = b.v[i];
  run.du = b.du[i];
  run.dv = b.dv[i];
  auto draw_run = [&](int len) __attribute__((always_inline)) {
    switch (Mode) {
      case 4:
#if VORK_SETUP_VECTOR
        if constexpr (Wide) {
          run_texture_wide(dst, len, run, p.table[p.level]);
          break;
        }
        if constexpr (Lanes) {
          run_texture_lanes(dst, len, run, p.table[p.level]);
          break;
        }
#endif
        run_texture(dst, len, run, p.table[p.level]);
        break;
      // A level that stands still walks as well: a branch on it would often be mispredicted.
      case 5:
#if VORK_SETUP_VECTOR
        if constexpr (Wide) {
          run_texture_shade_wide(dst, len, run, p.table, shade);
          break;
        }
        if constexpr (Lanes) {
          run_texture_shade_lanes(dst, len, run, p.table, shade);
          break;
        }
#endif
        run_texture_shade(dst, len, run, p.table, shade);
        break;
      case 6:
        run_texture_fog(dst, len, run, p.level_rows, fog, p.level);
        break;
      case 7:
        run_texture_shade_fog(dst, len, run, p.level_rows, fog, shade);
        break;
      case kModeCloud:
        run_cloud(dst, len, run, g_brightness_table);
        break;
      default:
        run_texture_glow(dst, len, run, p.glow_row, g_brightness_table, g_colour_level);
        break;
    }
  };
  int len = run_length(n);
#if VORK_SETUP_VECTOR
  if constexpr (Wide && (Mode == 4 || Mode == 5)) {
    // Its first eight pixels from the batch's offsets, the rest of its run after them.
    const uint8_t* table = Mode == 5 ? p.table[0] : p.table[p.level];
    if (run.opaque)
      by8::first_eight<Mode, true>(b, i, dst, n, run.pixels, table);
    else
      by8::first_eight<Mode, false>(b, i, dst, n, run.pixels, table);
    if (len <= 8) return;
    run.u = int32_t(uint32_t(run.u) + (uint32_t(run.du) << 3));
    run.v = int32_t(uint32_t(run.v) + (uint32_t(run.dv) << 3));
    shade.at = int64_t(uint64_t(shade.at) + (uint64_t(shade.step) << 3));
    uint8_t* const start = dst;
    dst += 8;
    draw_run(len - 8);
    dst = start;
  } else
#endif
  {
    draw_run(len);
  }
  if (n <= kTmapRunLength) return;
  // Few spans have a second run: where it starts is worked out again here, the next ones
  // divided out.
  RunEnd end{b.w[i], b.uw[i], b.vw[i], b.end_u[i], b.end_v[i]};
  run_terms(end, kTmapRunLength);
  for (;;) {
    n -= len;
    dst += len;
    run.u = end.u;
    run.v = end.v;
    len = run_length(n);
    if (n > 1) {
      run_terms(end, len);
      run_end(end, reciprocal(end.w), run.u, run.v, len, &run.du, &run.dv);
    }
    draw_run(len);
    if (n <= kTmapRunLength) return;
  }
}

// Sets the queued spans up and draws them. Apart from the edge walk, whose registers it would
// otherwise take: it runs once in kSpanBatch spans.
template <int Mode, bool Lanes, bool Wide>
[[gnu::always_inline]] inline void draw_batch(const Polygon& p, SpanBatch& b, int queued) {
  if constexpr (terms_used(Mode) != 0) {
#if VORK_SETUP_VECTOR
    if constexpr (Wide) {
      by8::setup_batch<Mode>(b, queued);
    } else if constexpr (Lanes) {
      by4::setup_batch<Mode>(b, queued);
    } else
#endif
    {
      for (int i = 0; i < queued; ++i) span_divide<Mode>(b, i);
      for (int i = 0; i < queued; ++i) span_setup<Mode>(b, i);
    }
  }
  // The polygon's texture, copied here rather than before the edge walk: the polygon's fields
  // were stored one by one just before it, and a wider load across them would stall.
  TexelRun run = p.texels;
#if VORK_SETUP_VECTOR
  if constexpr (Wide && (Mode == 4 || Mode == 5)) by8::first_pixels<Mode>(p, b, queued);
#endif
  for (int i = 0; i < queued; ++i) span_draw<Mode, Lanes, Wide>(p, b, i, run);
}

template <int Mode>
[[gnu::noinline]] void draw_batch_plain(const Polygon& p, SpanBatch& b, int queued) {
  draw_batch<Mode, false, false>(p, b, queued);
}

#if VORK_SETUP_VECTOR
template <int Mode>
[[gnu::noinline]] VORK_TARGET_AVX2 void draw_batch_lanes(const Polygon& p, SpanBatch& b, int queued) {
  draw_batch<Mode, true, false>(p, b, queued);
}

template <int Mode>
[[gnu::noinline]] VORK_TARGET_AVX512 void draw_batch_wide(const Polygon& p, SpanBatch& b, int queued) {
  draw_batch<Mode, true, true>(p, b, queued);
}
#endif

// The edge walk's sink of one polygon's spans: each is queued in the batch, which is set up
// and drawn whenever it fills and once the walk ends.
template <int Mode, bool Lanes, bool Wide>
struct SpanQueue {
  const Polygon& p;
  SpanBatch& b;
  int queued = 0;

  // Span i of the batch.
  [[gnu::always_inline]] void put(int i, uint8_t* dst, int n, const Terms& at) {
    b.dst[i] = dst;
    b.n[i] = n;
    constexpr int use = terms_used(Mode);
    if (use & kUseW) b.w[i] = at.w;
    if (use & kUseUv) {
      b.uw[i] = at.uw;
      b.vw[i] = at.vw;
    }
    if (use & kUseShade) b.shade[i] = at.shade;
    if (use & kUseFog) b.fog[i] = at.fog;
  }
  [[gnu::always_inline]] void draw() {
#if VORK_SETUP_VECTOR
    if constexpr (Wide) {
      draw_batch_wide<Mode>(p, b, queued);
      queued = 0;
      return;
    }
    if constexpr (Lanes) {
      draw_batch_lanes<Mode>(p, b, queued);
      queued = 0;
      return;
    }
#endif
    draw_batch_plain<Mode>(p, b, queued);
    queued = 0;
  }
  [[gnu::always_inline]] void make_room() {
    if (queued == kSpanBatch) draw();
  }
};

// One polygon's spans in one mode; Lanes: set up four at a time in vector registers; Wide:
// eight, with the rows walked eight at a time too (AVX-512).
template <int Mode, bool Lanes, bool Wide = false>
[[gnu::always_inline]] inline void scan_polygon(const Polygon& p, ScreenVertex** list, int top, int bottom, int count,
                                                uint8_t* const* rows) {
  SpanQueue<Mode, Lanes, Wide> queue{p, g_span_batch};
  scan_edges<terms_used(Mode), Lanes, Wide>(list, top, bottom, count, rows, queue);
  if (queue.queued) queue.draw();
}

#if VORK_SETUP_VECTOR
// The whole walk built for the processors with the vector set-up, whose shifts and moves serve
// the edge walk and the pixel loops as well.
template <int Mode>
VORK_TARGET_AVX2 void scan_mode_lanes(const Polygon& p, ScreenVertex** list, int top, int bottom, int count,
                               uint8_t* const* rows) {
  scan_polygon<Mode, true>(p, list, top, bottom, count, rows);
}

template <int Mode>
VORK_TARGET_AVX512 void scan_mode_wide(const Polygon& p, ScreenVertex** list, int top, int bottom, int count,
                                uint8_t* const* rows) {
  scan_polygon<Mode, true, true>(p, list, top, bottom, count, rows);
}
#endif

template <int Mode>
void scan_mode(const Polygon& p, ScreenVertex** list, int top, int bottom, int count, uint8_t* const* rows) {
#if VORK_SETUP_VECTOR
  if (lane_width() == 8) return scan_mode_wide<Mode>(p, list, top, bottom, count, rows);
  if (lane_width() == 4) return scan_mode_lanes<Mode>(p, list, top, bottom, count, rows);
#endif
  scan_polygon<Mode, false>(p, list, top, bottom, count, rows);
}

// tmap_scan_exact's span: every term divided out at every pixel.
void exact_span(const Polygon& p, uint8_t* dst, int n, const Terms& at) {
  const TmapGradients& g = g_tmap_gradients;
  const TexelRun& t = p.texels;
  for (int k = 0; k < n; ++k) {
    const int64_t w = at.w + int64_t{g.w_dx} * k;
    const int shade = clamp_level(shifted_quotient(at.shade + int64_t{g.shade_dx} * k, 0, w));
    const int fog = clamp_level(shifted_quotient(at.fog + int64_t{g.fog_dx} * k, 0, w));
    uint8_t& pixel = dst[k];
    switch (p.mode) {
      case 0:
        pixel = p.table[p.level][p.colour];
        continue;
      case 1:
        pixel = p.table[shade][p.colour];
        continue;
      case 2:
        pixel = p.level_rows[fog][p.level][p.colour];
        continue;
      case 3:
        pixel = p.level_rows[fog][shade][p.colour];
        continue;
      case kModeGlow:
        pixel = glow_pixel(p.glow_row[p.colour], pixel, g_brightness_table, g_colour_level);
        continue;
      default:
        break;
    }
    int32_t u = shifted_quotient(at.uw + int64_t{g.uw_dx} * k, 0, w);
    int32_t v = shifted_quotient(at.vw + int64_t{g.vw_dx} * k, 0, w);
    if (p.mode == 4) {
      u = u < 0 ? 0 : u > 255 ? 255 : u;
      v = v < 0 ? 0 : v > 255 ? 255 : v;
    }
    const uint8_t texel = t.pixels[((uint32_t(v) << t.shift) + uint32_t(u)) & t.mask];
    if (texel == 0) continue;
    switch (p.mode) {
      case 4:
        pixel = p.table[p.level][texel];
        break;
      case 5:
        pixel = p.table[shade][texel];
        break;
      case 6:
        pixel = p.level_rows[fog][p.level][texel];
        break;
      case 7:
        pixel = p.level_rows[fog][shade][texel];
        break;
      case kModeCloud:
        pixel = brightness_row(g_brightness_table, texel)[pixel];
        break;
      default:
        pixel = glow_pixel(p.glow_row[texel], pixel, g_brightness_table, g_colour_level);
        break;
    }
  }
}

// The terms of one vertex: w = zmax / z and the attributes times it.
struct VertexAttributes {
  int32_t z, u, v, shade, fog;
};

[[gnu::always_inline]] inline void write_terms(ScreenVertex* out, const VertexAttributes& a, int32_t zmax, int flags) {
  const MuldivDivisor z = muldiv_divisor(a.z);
  out->w = muldiv_double(zmax, 0x10000, z);
  if (flags & kTmapTextured) {
    out->uw = muldiv_double(zmax, a.u, z);
    out->vw = muldiv_double(zmax, a.v, z);
  }
  if (flags & kTmapFog) out->fog_w = muldiv_double(zmax, a.fog, z);
  out->shade_w = muldiv_double(zmax, a.shade, z);
}

// Two doubles side by side: d/dx in lane 0, d/dy in lane 1. Each lane takes the products and
// sums of the one-at-a-time form in the same order, so the values are the same to the bit.
using GradientPair = double __attribute__((vector_size(16)));
using GradientLanes = int32_t __attribute__((vector_size(8)));

// trunc(v) of both lanes as int32; beyond the range it saturates, and a NaN is 0.
GradientLanes saturate_trunc(GradientPair v) {
  const GradientPair zero = {0, 0}, low = {-double(kSaturated), -double(kSaturated)},
                     high = {double(kSaturated), double(kSaturated)};
  v = v == v ? v : zero;
#if defined(__SSE2__)
  // One instruction each: with no NaN left, max and min are the clamps below.
  v = _mm_min_pd(_mm_max_pd(v, low), high);
#else
  v = v < low ? low : v;
  v = v > high ? high : v;
#endif
  return __builtin_convertvector(v, GradientLanes);
}

// d/dx and d/dy of a term with the values a0, a1, a2 at the three plane vertices.
struct PlaneSolver {
  GradientPair fc, da, eb;  // (F, C), (D, A), (E, B): d/dy in lane 0, d/dx in lane 1
  double K;
  void gradients(double a0, double a1, double a2, int32_t* dx, int32_t* dy) const {
    const GradientLanes g = saturate_trunc((a0 * fc + a1 * da + a2 * eb) * K);
    *dx = g[1];
    *dy = g[0];
  }
};

// How far to shift texture coordinates (16.16) so that none is negative: whole wraps of size
// texels.
int64_t coordinate_offset(int64_t minimum, int size) {
  if (minimum >= 0) return 0;
  const int64_t wrap = int64_t{size} * 0x10000;
  return (-minimum / wrap + 1) * wrap;
}

// The polygon tmap_polygon sets up: its closed list and the extremes found in it.
struct PolygonOutline {
  ScreenVertex** list;
  int count, top, bottom;
  int32_t zmax;

  // The scans read the terms of the vertices that start left edges: from the top one forward
  // through the list to the one before the bottom one.
  template <typename Write>
  [[gnu::always_inline]] void left_chain(Write write) const {
    for (int i = top; i != bottom; i = i + 1 == count ? 0 : i + 1) write(list[i]);
  }
};

// The terms of the left edges' vertices and the gradients, from the plane vertices, one term
// at a time; flags and shade are simplified where the gradients allow. Textured, uoff and voff
// lift every u and v of the polygon and its plane to 0 or above, so only the upper end can
// saturate; untextured, u and v go unread.
void set_up_terms(const PolygonOutline& o, int64_t uoff, int64_t voff, int* flags_io, int32_t* shade_io) {
  int flags = *flags_io;
  int32_t shade = *shade_io;
  const ScreenVertex* plane = g_tmap_plane_vertices;
  const bool textured = flags & kTmapTextured, gouraud = flags & kTmapGouraud;
  const int32_t zmax = o.zmax;
  auto attributes = [&](const ScreenVertex& v) {
    const int64_t u = v.u + uoff, w = v.v + voff;
    return VertexAttributes{v.z, int32_t(u < kSaturated ? u : kSaturated), int32_t(w < kSaturated ? w : kSaturated),
                            gouraud ? v.shade : shade, v.fog};
  };
  TmapGradients& g = g_tmap_gradients;
  g = TmapGradients{};

  // The cofactors A = y0 z2 - y2 z0, B = y1 z0 - y0 z1, C = y2 z1 - y1 z2 and D, E, F (the
  // same with x for y), two at a time: (x, y) pairs times the depths.
  auto xy = [](const ScreenVertex& p) { return GradientPair{double(p.x), double(p.y)}; };
  const GradientPair xy0 = xy(plane[0]), xy1 = xy(plane[1]), xy2 = xy(plane[2]);
  const double z0 = plane[0].z, z1 = plane[1].z, z2 = plane[2].z;
  PlaneSolver s;
  s.da = xy0 * z2 - xy2 * z0;
  s.eb = xy1 * z0 - xy0 * z1;
  s.fc = xy2 * z1 - xy1 * z2;
  const double det = xy0[0] * s.fc[1] + xy1[0] * s.da[1] + xy2[0] * s.eb[1];  // x0 C + x1 A + x2 B
  s.K = double(zmax) / (det * g_view_window.half_width);

  if (det == 0 || !std::isfinite(s.K)) {
    // The plane vertices and the eye lie in one plane: no gradients exist. The polygon takes
    // plane vertex 0's attributes throughout.
    const VertexAttributes a = attributes(plane[0]);
    o.left_chain([&](ScreenVertex* v) { write_terms(v, a, zmax, flags); });
  } else {
    o.left_chain([&](ScreenVertex* v) { write_terms(v, attributes(*v), zmax, flags); });
    const VertexAttributes a0 = attributes(plane[0]), a1 = attributes(plane[1]), a2 = attributes(plane[2]);
    s.gradients(0x10000, 0x10000, 0x10000, &g.w_dx, &g.w_dy);
    if (textured) {
      s.gradients(a0.u, a1.u, a2.u, &g.uw_dx, &g.uw_dy);
      s.gradients(a0.v, a1.v, a2.v, &g.vw_dx, &g.vw_dy);
    }
    if (flags & kTmapFog) s.gradients(a0.fog, a1.fog, a2.fog, &g.fog_dx, &g.fog_dy);
    if (gouraud) s.gradients(a0.shade, a1.shade, a2.shade, &g.shade_dx, &g.shade_dy);
  }

  if ((flags & kTmapFog) && plane[0].fog == 0 && g.fog_dx == 0 && g.fog_dy == 0) flags &= ~kTmapFog;
  if (gouraud && g.shade_dx == 0 && g.shade_dy == 0) {
    flags &= ~kTmapGouraud;
    shade = plane[0].shade;
  }
  if (textured) {
    g.w_run = saturate_symmetric32(int64_t{g.w_dx} * kTmapRunLength);
    g.uw_run = saturate_symmetric32(int64_t{g.uw_dx} * kTmapRunLength);
    g.vw_run = saturate_symmetric32(int64_t{g.vw_dx} * kTmapRunLength);
  }
  *flags_io = flags;
  *shade_io = shade;
}

#if VORK_SETUP_VECTOR
// The same set-up with the terms w, uw, vw and shade_w side by side in the four double lanes
// of a 256-bit vector: each lane takes the products and sums of the one-at-a-time form in the
// same order, so every value is the same to the bit. AVX2 without FMA: no product may fuse
// with a sum here.
#define VORK_SETUP_LANES VORK_TARGET_AVX2_NO_FMA

namespace setup_lanes {

using Lanes = double __attribute__((vector_size(32)));
using Quads = int32_t __attribute__((vector_size(16)));
static_assert(offsetof(ScreenVertex, uw) == offsetof(ScreenVertex, w) + 4 &&
              offsetof(ScreenVertex, vw) == offsetof(ScreenVertex, w) + 8 &&
              offsetof(ScreenVertex, shade_w) == offsetof(ScreenVertex, w) + 12);
static_assert(offsetof(TmapGradients, vw_dx) == offsetof(TmapGradients, w_dx) + 16 &&
              offsetof(TmapGradients, shade_dy) == offsetof(TmapGradients, w_dx) + 28);

// A vertex's values in the lanes of its terms: 1.0 (0x10000), u and v lifted by the offsets and
// capped at 0x7FFFFFFF (0 untextured), and the level.
template <bool Textured>
[[gnu::always_inline]] VORK_SETUP_LANES inline Lanes vertex_lanes(const ScreenVertex& v, int32_t level,
                                                                 const Lanes& offset) {
  if constexpr (Textured) {
    const Lanes a = __builtin_convertvector((Quads{0x10000, v.u, v.v, level}), Lanes) + offset;
    return _mm256_min_pd(a, _mm256_set1_pd(kSaturated));
  }
  return __builtin_convertvector((Quads{0x10000, 0, 0, level}), Lanes);
}

// A vertex's x, y and z (and y_clip) in the lanes.
[[gnu::always_inline]] VORK_SETUP_LANES inline Lanes position(const ScreenVertex& v) {
  Quads q;
  std::memcpy(&q, &v.x, sizeof q);
  return __builtin_convertvector(q, Lanes);
}

// fixed_muldiv(zmax, a, z) of every lane into w, uw, vw and shade_w, and of the fog into fog_w.
[[gnu::always_inline]] VORK_SETUP_LANES inline void write_terms(ScreenVertex* out, const Lanes& a, int32_t z,
                                                               int32_t fog, int32_t zmax, bool fogged) {
  const MuldivDivisor d = muldiv_divisor(z);
  const Lanes p = a * double(zmax);
  const __m256d size = _mm256_andnot_pd(_mm256_set1_pd(-0.0), p);
  if (_mm256_movemask_pd(_mm256_cmp_pd(size, _mm256_set1_pd(d.bound), _CMP_LT_OQ)) == 0xF) [[likely]] {
    const Quads q = __builtin_convertvector(p / d.den, Quads);
    std::memcpy(&out->w, &q, sizeof q);
  } else {
    out->w = muldiv_double(zmax, int32_t(a[0]), d);
    out->uw = muldiv_double(zmax, int32_t(a[1]), d);
    out->vw = muldiv_double(zmax, int32_t(a[2]), d);
    out->shade_w = muldiv_double(zmax, int32_t(a[3]), d);
  }
  if (fogged) out->fog_w = muldiv_double(zmax, fog, d);
}

// trunc(v) of each lane as int32; beyond the range it saturates, and a NaN is 0.
[[gnu::always_inline]] VORK_SETUP_LANES inline Quads saturate_trunc(Lanes v) {
  v = _mm256_and_pd(v, _mm256_cmp_pd(v, v, _CMP_ORD_Q));
  v = _mm256_min_pd(_mm256_max_pd(v, _mm256_set1_pd(-double(kSaturated))), _mm256_set1_pd(kSaturated));
  return __builtin_convertvector(v, Quads);
}

// d/dx = trunc((a0 C + a1 A + a2 B) K) and d/dy = trunc((a0 F + a1 D + a2 E) K) of four terms,
// their values at the plane vertices in p0, p1 and p2.
struct Solver {
  double A, B, C, D, E, F, K;
  [[gnu::always_inline]] VORK_SETUP_LANES inline void gradients(const Lanes& p0, const Lanes& p1, const Lanes& p2,
                                                              Quads* dx, Quads* dy) const {
    *dx = saturate_trunc((p0 * C + p1 * A + p2 * B) * K);
    *dy = saturate_trunc((p0 * F + p1 * D + p2 * E) * K);
  }
};

}  // namespace setup_lanes

template <bool Textured>
[[gnu::noinline]] VORK_SETUP_LANES void set_up_terms_lanes(const PolygonOutline& o, int64_t uoff, int64_t voff,
                                                          int* flags_io, int32_t* shade_io) {
  using namespace setup_lanes;
  int flags = *flags_io;
  int32_t shade = *shade_io;
  const ScreenVertex* plane = g_tmap_plane_vertices;
  const bool gouraud = flags & kTmapGouraud, fogged = flags & kTmapFog;
  const int32_t zmax = o.zmax;
  const Lanes offset = {0, double(uoff), double(voff), 0};
  TmapGradients& g = g_tmap_gradients;

  // The cofactors (D, A) = (x0, y0) z2 - (x2, y2) z0, (E, B) and (F, C) likewise, from each
  // plane vertex's x, y and z in the lanes.
  Solver s;
  const Lanes p0 = position(plane[0]), p1 = position(plane[1]), p2 = position(plane[2]);
  const double z0 = p0[2], z1 = p1[2], z2 = p2[2];
  const Lanes da = p0 * z2 - p2 * z0, eb = p1 * z0 - p0 * z1, fc = p2 * z1 - p1 * z2;
  s.D = da[0], s.A = da[1], s.E = eb[0], s.B = eb[1], s.F = fc[0], s.C = fc[1];
  const double det = p0[0] * s.C + p1[0] * s.A + p2[0] * s.B;
  s.K = double(zmax) / (det * g_view_window.half_width);

  if (det == 0 || !std::isfinite(s.K)) {
    g = TmapGradients{};
    const Lanes a = vertex_lanes<Textured>(plane[0], gouraud ? plane[0].shade : shade, offset);
    // (Loops of their own: a lambda would not take this function's target.)
    for (int i = o.top; i != o.bottom; i = i + 1 == o.count ? 0 : i + 1)
      write_terms(o.list[i], a, plane[0].z, plane[0].fog, zmax, fogged);
  } else {
    for (int i = o.top; i != o.bottom; i = i + 1 == o.count ? 0 : i + 1) {
      ScreenVertex* v = o.list[i];
      write_terms(v, vertex_lanes<Textured>(*v, gouraud ? v->shade : shade, offset), v->z, v->fog, zmax, fogged);
    }
    // The shade has gradients only when Gouraud.
    const Lanes p0 = vertex_lanes<Textured>(plane[0], gouraud ? plane[0].shade : 0, offset);
    const Lanes p1 = vertex_lanes<Textured>(plane[1], gouraud ? plane[1].shade : 0, offset);
    const Lanes p2 = vertex_lanes<Textured>(plane[2], gouraud ? plane[2].shade : 0, offset);
    Quads dx, dy;
    s.gradients(p0, p1, p2, &dx, &dy);
    const __m128i low = _mm_unpacklo_epi32(__m128i(dx), __m128i(dy)), high = _mm_unpackhi_epi32(__m128i(dx), __m128i(dy));
    std::memcpy(&g.w_dx, &low, sizeof low);
    std::memcpy(&g.vw_dx, &high, sizeof high);
    g.fog_dx = g.fog_dy = 0;
    if (fogged) {
      s.gradients(Lanes{double(plane[0].fog), 0, 0, 0}, Lanes{double(plane[1].fog), 0, 0, 0},
                  Lanes{double(plane[2].fog), 0, 0, 0}, &dx, &dy);
      g.fog_dx = dx[0];
      g.fog_dy = dy[0];
    }
  }

  if (fogged && plane[0].fog == 0 && g.fog_dx == 0 && g.fog_dy == 0) flags &= ~kTmapFog;
  if (gouraud && g.shade_dx == 0 && g.shade_dy == 0) {
    flags &= ~kTmapGouraud;
    shade = plane[0].shade;
  }
  g.w_run = g.uw_run = g.vw_run = 0;
  if constexpr (Textured) {
    g.w_run = saturate_symmetric32(int64_t{g.w_dx} * kTmapRunLength);
    g.uw_run = saturate_symmetric32(int64_t{g.uw_dx} * kTmapRunLength);
    g.vw_run = saturate_symmetric32(int64_t{g.vw_dx} * kTmapRunLength);
  }
  *flags_io = flags;
  *shade_io = shade;
}
#endif

}  // namespace

void floor_divmod(int64_t num, int64_t den, int32_t* quotient, int64_t* remainder) {
  if (den == 0 || (den == -1 && num == INT64_MIN)) {
    *quotient = num >= 0 || den == -1 ? kSaturated : -kSaturated;
    *remainder = 0;
    return;
  }
  int64_t q = num / den, r = num % den;
  if (r != 0 && ((r < 0) != (den < 0))) {
    --q;
    r += den;
  }
  if (q > kSaturated || q < -kSaturated) {
    *quotient = q > 0 ? kSaturated : -kSaturated;
    *remainder = 0;
    return;
  }
  *quotient = int32_t(q);
  *remainder = r;
}

void tmap_scan(ScreenVertex** list, int top, int bottom, int count, const Bitmap* texture, uint8_t* const* rows,
               int flags, int colour, int level) {
  const Polygon p = polygon_for(texture, flags, colour, level, false);
  if (p.mode == 0) {
    const uint8_t value = p.table[p.level][p.colour];
    scan_edges<0>(list, top, bottom, count, rows, [value](uint8_t* dst, int n, const Terms&) { span_fill(dst, n, value); });
    return;
  }
  switch (p.mode) {
    case 1: scan_mode<1>(p, list, top, bottom, count, rows); return;
    case 2: scan_mode<2>(p, list, top, bottom, count, rows); return;
    case 3: scan_mode<3>(p, list, top, bottom, count, rows); return;
    case 4: scan_mode<4>(p, list, top, bottom, count, rows); return;
    case 5: scan_mode<5>(p, list, top, bottom, count, rows); return;
    case 6: scan_mode<6>(p, list, top, bottom, count, rows); return;
    case 7: scan_mode<7>(p, list, top, bottom, count, rows); return;
    case kModeCloud: scan_mode<kModeCloud>(p, list, top, bottom, count, rows); return;
    case kModeGlow: scan_mode<kModeGlow>(p, list, top, bottom, count, rows); return;
    default: scan_mode<kModeTexturedGlow>(p, list, top, bottom, count, rows); return;
  }
}

void tmap_scan_exact(ScreenVertex** list, int top, int bottom, int count, const Bitmap* texture,
                     uint8_t* const* rows, int flags, int colour, int level) {
  const Polygon p = polygon_for(texture, flags, colour, level, true);
  scan_edges<kUseAll>(list, top, bottom, count, rows,
                      [&p](uint8_t* dst, int n, const Terms& at) { exact_span(p, dst, n, at); });
}

void tmap_polygon(ScreenVertex** list, int count, const Bitmap* texture, uint8_t* const* rows, int32_t shade,
                  int flags, int colour, int glow) {
  if (!list || count <= 0 || !rows) return;
  flags |= kTmapOpaque;
  const bool textured = flags & kTmapTextured;
  if (textured) {
    if (!texture || texture->width < 1 || texture->height < 1 || !texture->rows || !texture->rows[0]) return;
    if (!(texture->flags & kBitmapOpaque)) flags &= ~kTmapOpaque;
  }
  list[count] = list[0];

  // The extremes by selection rather than branches, which would follow no pattern.
  int top = 0, bottom = 0;
  int top_sy = list[0]->sy, bottom_sy = top_sy;
  int32_t zmax = list[0]->z;
  int64_t umin = list[0]->u, vmin = list[0]->v;
  for (int i = 1; i < count; ++i) {
    const ScreenVertex& v = *list[i];
    const bool above = v.sy < top_sy, below = v.sy > bottom_sy;
    top = above ? i : top;
    top_sy = above ? v.sy : top_sy;
    bottom = below ? i : bottom;
    bottom_sy = below ? v.sy : bottom_sy;
    zmax = v.z > zmax ? v.z : zmax;
    umin = v.u < umin ? v.u : umin;
    vmin = v.v < vmin ? v.v : vmin;
  }
  // A polygon between two rows' sample points covers no pixel: nothing to set up.
  if (ceil_row(bottom_sy) <= ceil_row(top_sy)) return;
  const ScreenVertex* plane = g_tmap_plane_vertices;
  int64_t uoff = 0, voff = 0;
  if (textured) {
    for (int k = 0; k < 3; ++k) {
      if (plane[k].u < umin) umin = plane[k].u;
      if (plane[k].v < vmin) vmin = plane[k].v;
    }
    uoff = coordinate_offset(umin, texture->width);
    voff = coordinate_offset(vmin, texture->height);
  }

  if (flags & (kTmapGouraud | kTmapFog | kTmapTextured)) {
    const PolygonOutline outline{list, count, top, bottom, zmax};
#if VORK_SETUP_VECTOR
    if (lane_width() >= 4) {
      if (textured)
        set_up_terms_lanes<true>(outline, uoff, voff, &flags, &shade);
      else
        set_up_terms_lanes<false>(outline, uoff, voff, &flags, &shade);
    } else
#endif
      set_up_terms(outline, uoff, voff, &flags, &shade);
  }

  if (flags & kTmapGlow) shade = saturate_symmetric32(int64_t{glow} * 0x1FFF);
  const int level = clamp_level(shade >> 16);
  if (g_perspective_mode == 2)
    tmap_scan_exact(list, top, bottom, count, texture, rows, flags, colour, level);
  else
    tmap_scan(list, top, bottom, count, texture, rows, flags, colour, level);
}

void tmap_reset() {
  g_tmap_gradients = TmapGradients{};
  g_perspective_mode = 1;
}
