// Scan conversion into the span tables, and the span fillers.
#include "k3d/k3draster.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "i32/bytes.h"
#include "i32/video.h"
#include "k3d/k3dfile.h"
#include "k3d/k3dmath.h"
#include "k3d/k3dpalette.h"
#include "k3d/k3dtexture.h"
#include "raster/lanes.h"
#include "raster/tmap_spans.h"

int32_t g_k3d_render_flags = 0;
int32_t g_k3d_no_draw = 0;
K3dSpanTables g_k3d_spans;

namespace {

// ---- scan conversion ------------------------------------------------------------------------

using Field = int32_t K3dScanVertex::*;
using Column = int32_t (K3dSpanSide::*)[kK3dSpanRows];
struct Carried {
  Field vertex;
  Column table;
  unsigned needs;
};
constexpr Carried kCarried[] = {
    {&K3dScanVertex::x, &K3dSpanSide::x, 0},
    {&K3dScanVertex::u, &K3dSpanSide::u, kK3dScanTexture},
    {&K3dScanVertex::v, &K3dSpanSide::v, kK3dScanTexture},
    {&K3dScanVertex::u_over_z, &K3dSpanSide::u_over_z, kK3dScanTexture},
    {&K3dScanVertex::v_over_z, &K3dSpanSide::v_over_z, kK3dScanTexture},
    {&K3dScanVertex::inv_z, &K3dSpanSide::inv_z, kK3dScanTexture},
    {&K3dScanVertex::fog, &K3dSpanSide::fog, kK3dScanFog},
    {&K3dScanVertex::light, &K3dSpanSide::light, kK3dScanLight},
};

// Walks one side from its start vertex down to the bottom vertex, a segment at a time.
void walk_side(K3dSpanSide& side, const K3dScanVertex* v, int n, int start, int dir, int bottom,
               bool pointed, unsigned values) {
  int p = start;
  bool first = true;
  while (p != bottom) {
    const int q = (p + dir + n) % n;
    const int32_t rows = v[q].y - v[p].y;
    if (rows > 0) {
      const int skip = pointed && first ? 1 : 0;
      if (v[p].y < 0 || int64_t{v[p].y} + rows + skip > kK3dSpanRows - 1)
        k3dFatalError("k3dPolyScan(): bounds check failed");
      const int row = v[p].y + skip;
      for (const Carried& c : kCarried)
        if ((c.needs & values) == c.needs)
          k3dEdgeStep(v[p].*c.vertex, v[q].*c.vertex, rows, skip, (side.*c.table) + row);
    }
    first = false;
    p = q;
  }
}

// ---- surface access -------------------------------------------------------------------------

// The back buffer, locked for writing while the object lives. Only an 8-bit surface is drawn.
struct Surface {
  v_SurfaceDesc desc{};
  bool locked = false;
  bool drawable = false;
  Surface() {
    desc.flags = VFLG_BACKBUFFER | VFLG_WRITEACCESS;
    locked = v_SurfaceLock(&desc) != 0;
    drawable = locked && desc.pixels && desc.bytes_per_pixel == 1 && desc.width > 0 && desc.height > 0 &&
               desc.stride >= desc.width;
  }
  ~Surface() {
    if (locked) v_ReleaseSurfaceLock(&desc);
  }
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;
};

// Each table row that lies on the surface, with its pixel row and ends.
template <class Row>
void for_each_row(const Surface& s, Row row) {
  const K3dSpanTables& t = g_k3d_spans;
  const int first = std::max(t.first_row, 0);
  const int last = std::min(t.first_row + t.row_count - 1, s.desc.height - 1);
  for (int y = first; y <= last; ++y)
    row(s.desc.pixels + static_cast<size_t>(y) * size_t(s.desc.stride), y, t.side[0].x[y], t.side[1].x[y]);
}

// The part of n pixels from x that lies in 0 .. width - 1: how many to skip at the start, and
// how many are left after it (0 or less: none).
struct Cut {
  int skip, count;
};
Cut cut(int64_t x, int64_t n, int width) {
  const int64_t skip = x < 0 ? std::min<int64_t>(-x, n) : 0;
  const int64_t end = std::min<int64_t>(x + n, width);
  return {static_cast<int>(skip), static_cast<int>(std::max<int64_t>(end - (x + skip), 0))};
}

// The identity column of the fog table with the level added: what an unfogged texel becomes.
struct LevelRow {
  uint8_t colour[256];
  explicit LevelRow(int32_t level) {
    for (int t = 0; t < 256; ++t) colour[t] = g_k3d_fog_table[(t + level) & 255][0];
  }
};

int fog_index(int64_t fog) { return static_cast<int>(std::clamp<int64_t>(fog >> 16, 0, kK3dFogLevels - 1)); }

uint8_t texel_at(const uint8_t* pixels, uint32_t mask, int shift, uint32_t u, uint32_t v) {
  const uint32_t row = static_cast<uint32_t>(static_cast<int32_t>(v) >> 16) << shift;
  const uint32_t col = static_cast<uint32_t>(static_cast<int32_t>(u) >> 16);
  return pixels[(row + col) & mask];
}

// Texels of one unfogged run through the level row, with the widest lanes the processor has.
void texture_run(uint8_t* dst, int n, const TexelRun& t, const uint8_t* row) {
  if (n <= 0) return;
#if defined(__x86_64__)
  if (lane_width() == 8) return run_texture_wide(dst, n, t, row);
  if (lane_width() == 4) return run_texture_lanes(dst, n, t, row);
#endif
  run_texture(dst, n, t, row);
}

// Pixels [from, from + n) of a span starting at x, walking u and v from (u, v) at pixel from.
void texture_cut_run(uint8_t* line, int64_t x, int width, TexelRun t, int n, const uint8_t* row) {
  const Cut c = cut(x, n, width);
  if (c.count <= 0) return;
  t.u = static_cast<int32_t>(static_cast<uint32_t>(t.u) + static_cast<uint32_t>(t.du) * uint32_t(c.skip));
  t.v = static_cast<int32_t>(static_cast<uint32_t>(t.v) + static_cast<uint32_t>(t.dv) * uint32_t(c.skip));
  texture_run(line + x + c.skip, c.count, t, row);
}

// Integers below 2^53 in size divide exactly enough in double: a quotient that is not whole
// lies at least 1 / |d| from the nearest whole number, and the rounded one lies nearer than
// that to it (|n| 2^-53 / |d|), so truncating it truncates the exact quotient.
int64_t quotient(int64_t n, int64_t d) {
  return static_cast<int64_t>(static_cast<double>(n) / static_cast<double>(d));
}

// k3dFixedDiv(a, b) for the perspective terms of a run boundary, a x 65536 (below 2^47)
// divided in double.
[[gnu::always_inline]] inline int32_t divide(int64_t a64, int64_t b64) {
  const int32_t a = k3dSaturate32(a64), b = k3dSaturate32(b64);
  if (b == 0) return k3dFixedDiv(a, b);
  const int64_t q = quotient(int64_t{a} * 65536, b);
  if (q > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (q < std::numeric_limits<int32_t>::min()) return -std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(q);
}

// A span's perspective terms at pixel k: left + k x step.
struct Perspective {
  int64_t iz, uz, vz, diz, duz, dvz;
  int32_t u_at(int64_t k) const { return divide(uz + k * duz, iz + k * diz); }
  int32_t v_at(int64_t k) const { return divide(vz + k * dvz, iz + k * diz); }
};

// u, v and the level (when Smooth) or fog (when Fogged) of each pixel, stepped per pixel.
struct Walk {
  uint32_t u = 0, v = 0, du = 0, dv = 0;
  int64_t light = 0, dlight = 0;
  int64_t fog = 0, dfog = 0;
  void skip(int k) {
    u += du * uint32_t(k);
    v += dv * uint32_t(k);
    light += dlight * k;
    fog += dfog * k;
  }
};

// n pixels from x under the walk, each the fog table's colour of its texel plus the level
// (the light's whole part, Smooth) at its fog (Fogged).
template <bool Smooth, bool Fogged>
void walk_pixels(uint8_t* line, int64_t x, int width, Walk w, int n, const uint8_t* pixels, uint32_t mask,
                 int shift, int32_t level) {
  const Cut c = cut(x, n, width);
  if (c.count <= 0) return;
  w.skip(c.skip);
  uint8_t* dst = line + x + c.skip;
  for (int i = 0; i < c.count; ++i) {
    const int lv = Smooth ? static_cast<int>(w.light >> 16) : level;
    const int f = Fogged ? fog_index(w.fog) : 0;
    dst[i] = g_k3d_fog_table[(texel_at(pixels, mask, shift, w.u, w.v) + lv) & 255][f];
    w.skip(1);
  }
}

// The perspective-correct walk of every span: runs of 32 pixels, the last one the remainder
// with the right end; u and v exact at every run boundary and linear within the run. Spans of
// one pixel are left out. Each run is handed to draw(line, x, walk, n).
template <class Draw>
void perspective_spans(const Surface& s, bool affine, Draw draw) {
  const K3dSpanSide& l = g_k3d_spans.side[0];
  const K3dSpanSide& r = g_k3d_spans.side[1];
  for_each_row(s, [&](uint8_t* line, int y, int32_t xl, int32_t xr) {
    if (xr <= xl) return;
    const int64_t span = int64_t{xr} - xl;
    if (xl >= s.desc.width || xr < 0) return;
    Walk w;
    if (affine) {
      const int64_t u0 = int64_t{l.u[y]} * 65536, v0 = int64_t{l.v[y]} * 65536;
      w.u = static_cast<uint32_t>(u0);
      w.v = static_cast<uint32_t>(v0);
      w.du = static_cast<uint32_t>(k3dSaturate32((int64_t{r.u[y]} * 65536 - u0) / span));
      w.dv = static_cast<uint32_t>(k3dSaturate32((int64_t{r.v[y]} * 65536 - v0) / span));
      w.light = l.light[y];
      w.dlight = (int64_t{r.light[y]} - l.light[y]) / span;
      w.fog = l.fog[y];
      w.dfog = (int64_t{r.fog[y]} - l.fog[y]) / span;
      draw(line, int64_t{xl}, w, static_cast<int>(span + 1));
      return;
    }
    const Perspective p{l.inv_z[y], l.u_over_z[y], l.v_over_z[y], (int64_t{r.inv_z[y]} - l.inv_z[y]) / span,
                        (int64_t{r.u_over_z[y]} - l.u_over_z[y]) / span,
                        (int64_t{r.v_over_z[y]} - l.v_over_z[y]) / span};
    const int64_t dlight = (int64_t{r.light[y]} - l.light[y]) / span;
    const int64_t dfog = (int64_t{r.fog[y]} - l.fog[y]) / span;
    // Runs that end left of the surface are stepped over; drawing stops at its right edge.
    int64_t k = 0;
    if (xl < 0) k = std::min<int64_t>((-int64_t{xl}) / 32 * 32, (span - 1) / 32 * 32);
    int32_t u0 = p.u_at(k), v0 = p.v_at(k);
    while (k <= span && xl + k < s.desc.width) {
      const bool last = k + 32 >= span;
      const int64_t length = last ? span - k : 32;
      const int32_t u1 = p.u_at(k + length), v1 = p.v_at(k + length);
      w.u = static_cast<uint32_t>(u0);
      w.v = static_cast<uint32_t>(v0);
      w.du = static_cast<uint32_t>(k3dSaturate32((int64_t{u1} - u0) / length));
      w.dv = static_cast<uint32_t>(k3dSaturate32((int64_t{v1} - v0) / length));
      w.light = l.light[y] + k * dlight;
      w.dlight = dlight;
      w.fog = l.fog[y] + k * dfog;
      w.dfog = dfog;
      draw(line, xl + k, w, static_cast<int>(last ? length + 1 : length));
      if (last) break;
      k += 32;
      u0 = u1;
      v0 = v1;
    }
  });
}

#if defined(__x86_64__)
// Texels plus the level of n pixels, sixteen lanes at a time (AVX-512): each texel is gathered
// as the 32-bit word at its index rounded down to a multiple of 4, which lies inside a texture
// of a multiple of 4 texels, and shifted down to its byte. The lane arithmetic is written on
// vector types: this compiler's shift intrinsics read an undefined operand.
using Lanes16 = int32_t __attribute__((vector_size(64)));
using Lanes16u = uint32_t __attribute__((vector_size(64)));

VORK_TARGET_AVX512 void gather_run(uint8_t* dst, int n, const uint8_t* pixels, uint32_t mask, int shift, const Walk& w,
                                   int32_t level) {
  const Lanes16u lane = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  Lanes16u u = w.u + lane * w.du, v = w.v + lane * w.dv;
  const uint32_t du16 = w.du << 4, dv16 = w.dv << 4;
  for (int i = 0; i < n; i += 16) {
    const __mmask16 keep = n - i >= 16 ? __mmask16(0xFFFF) : __mmask16((1u << (n - i)) - 1);
    const Lanes16u row = Lanes16u(Lanes16(v) >> 16) << shift;
    const Lanes16u at = (row + Lanes16u(Lanes16(u) >> 16)) & mask;
    const __m512i words =
        _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), keep, __m512i(at & ~3u), pixels, 1);
    const Lanes16u texels = (Lanes16u(words) >> ((at & 3u) << 3)) + uint32_t(level);
    _mm512_mask_cvtepi32_storeu_epi8(dst + i, keep, __m512i(texels));
    u += du16;
    v += dv16;
  }
}

// Byte 0 and byte 2 of each of 32 words held by two vectors, as byte permutes pick them.
struct WordBytes {
  alignas(64) uint8_t at[2][64];
};
constexpr WordBytes kWordBytes = [] {
  WordBytes b{};
  for (int o = 0; o < 2; ++o)
    for (int j = 0; j < 32; ++j) b.at[o][j] = uint8_t((j < 16 ? 4 * j : 64 + 4 * (j - 16)) + 2 * o);
  return b;
}();

constexpr uint64_t first_bytes(int n) { return n >= 64 ? ~uint64_t{0} : n <= 0 ? 0 : (uint64_t{1} << n) - 1; }

// Texels plus the level of n pixels walking from (u, v), 32 at a time, for a texture whose
// mask is all ones. Where a chunk's coordinates do not wrap and its texel addresses lie within
// 128 bytes that run to the end of the texture at most, those bytes are loaded as two vectors
// and the texels permuted out of them; other chunks are gathered.
[[gnu::always_inline]] VORK_TARGET_AVX512_VBMI inline void texel_chunks(uint8_t* dst, int n, const uint8_t* pixels, uint32_t mask, int shift,
                                         uint32_t u, uint32_t v, uint32_t du, uint32_t dv, int32_t level) {
  const Lanes16u lane = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  const Lanes16u lane_du = lane * du, lane_dv = lane * dv;
  const __m512i pick0 = _mm512_load_si512(kWordBytes.at[0]), pick2 = _mm512_load_si512(kWordBytes.at[1]);
  for (int p = 0; p < n; p += 32) {
    const int m = std::min(32, n - p);
    const uint32_t up = u + du * uint32_t(p), vp = v + dv * uint32_t(p);
    const int64_t u_end = int64_t{int32_t(up)} + int64_t{int32_t(du)} * (m - 1);
    const int64_t v_end = int64_t{int32_t(vp)} + int64_t{int32_t(dv)} * (m - 1);
    if (u_end == int32_t(u_end) && v_end == int32_t(v_end)) {
      const int32_t c0 = int32_t(up) >> 16, c1 = int32_t(u_end) >> 16;
      const int32_t r0 = int32_t(vp) >> 16, r1 = int32_t(v_end) >> 16;
      const int32_t c_min = std::min(c0, c1), r_min = std::min(r0, r1);
      const int64_t lo = (int64_t{r_min} << shift) + c_min;
      const int64_t size = (int64_t{std::max(r0, r1) - r_min} << shift) + (std::max(c0, c1) - c_min);
      const uint32_t start = uint32_t(lo) & mask;
      if (size < 128 && start + uint64_t(size) <= mask) {
        const int length = int(size) + 1;
        const __m512i low = _mm512_maskz_loadu_epi8(first_bytes(length), pixels + start);
        const __m512i high =
            length > 64 ? _mm512_maskz_loadu_epi8(first_bytes(length - 64), pixels + start + 64) : _mm512_setzero_si512();
        __m512i index;
        if (r0 == r1) {
          // One texture row: each texel's offset is byte 2 of its u less the first column's.
          const Lanes16u d0 = (up - (uint32_t(c_min) << 16)) + lane_du, d1 = d0 + (du << 4);
          index = _mm512_permutex2var_epi8(__m512i(d0), pick2, __m512i(d1));
        } else {
          const Lanes16u u0 = up + lane_du, v0 = vp + lane_dv, u1 = u0 + (du << 4), v1 = v0 + (dv << 4);
          const Lanes16u a0 = (Lanes16u(Lanes16(v0) >> 16) << shift) + Lanes16u(Lanes16(u0) >> 16) - uint32_t(lo);
          const Lanes16u a1 = (Lanes16u(Lanes16(v1) >> 16) << shift) + Lanes16u(Lanes16(u1) >> 16) - uint32_t(lo);
          index = _mm512_permutex2var_epi8(__m512i(a0), pick0, __m512i(a1));
        }
        __m512i texels = _mm512_permutex2var_epi8(low, index, high);
        if (level) texels = _mm512_add_epi8(texels, _mm512_set1_epi8(static_cast<char>(level)));
        _mm512_mask_storeu_epi8(dst + p, first_bytes(m), texels);
        continue;
      }
    }
    Walk w;
    w.u = up;
    w.v = vp;
    w.du = du;
    w.dv = dv;
    gather_run(dst + p, m, pixels, mask, shift, w, level);
  }
}

VORK_TARGET_AVX512_VBMI void texels_wide(uint8_t* dst, int n, const uint8_t* pixels, uint32_t mask, int shift,
                                         uint32_t u, uint32_t v, uint32_t du, uint32_t dv, int32_t level) {
  texel_chunks(dst, n, pixels, mask, shift, u, v, du, dv, level);
}

// u and v at eight run boundaries of a span, min(k + 32 j, span), as Perspective::u_at and
// v_at give them: the saturated terms divided in double lanes (exact, as quotient explains)
// and saturated as k3dFixedDiv saturates. Lanes whose 1/z is 0 are divided one by one. Also
// the steps of the seven runs between them as runs of 32 pixels step: (end - start) / 32,
// truncated.
VORK_TARGET_AVX512 void boundaries_wide(const Perspective& p, int64_t k, int64_t span, int32_t* bu, int32_t* bv,
                                        int32_t* su, int32_t* sv) {
  const __m512d at = lanes8::min(_mm512_add_pd(_mm512_set1_pd(double(k)), _mm512_setr_pd(0, 32, 64, 96, 128, 160, 192, 224)),
                                 _mm512_set1_pd(double(span)));
  // base + at x step, exact below 2^53, saturated to int32.
  auto term = [&](int64_t base, int64_t step) VORK_TARGET_AVX512 {
    const __m512d x = _mm512_fmadd_pd(at, _mm512_set1_pd(double(step)), _mm512_set1_pd(double(base)));
    return lanes8::min(lanes8::max(x, _mm512_set1_pd(-2147483648.0)), _mm512_set1_pd(2147483647.0));
  };
  const __m512d den = term(p.iz, p.diz);
  const __mmask8 zero = _mm512_cmp_pd_mask(den, _mm512_setzero_pd(), _CMP_EQ_OQ);
  auto divide8 = [&](__m512d a) VORK_TARGET_AVX512 {
    __m512d q = _mm512_maskz_roundscale_pd(lanes8::kAll, _mm512_div_pd(_mm512_mul_pd(a, _mm512_set1_pd(65536.0)), den),
                                           _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
    q = lanes8::min(q, _mm512_set1_pd(2147483647.0));
    q = _mm512_mask_blend_pd(_mm512_cmp_pd_mask(q, _mm512_set1_pd(-2147483648.0), _CMP_LT_OQ), q,
                             _mm512_set1_pd(-2147483647.0));
    return lanes8::to_int32(q);
  };
  _mm256_store_si256(reinterpret_cast<__m256i*>(bu), divide8(term(p.uz, p.duz)));
  _mm256_store_si256(reinterpret_cast<__m256i*>(bv), divide8(term(p.vz, p.dvz)));
  for (unsigned z = zero; z; z &= z - 1) {
    const int j = __builtin_ctz(z);
    const int64_t kj = std::min(k + 32 * j, span);
    bu[j] = p.u_at(kj);
    bv[j] = p.v_at(kj);
  }
  // Differences of int32 values, and their 32nds, are exact in double.
  auto steps = [](const int32_t* b, int32_t* out) VORK_TARGET_AVX512 {
    const __m512d at = lanes8::from_int32(_mm256_load_si256(reinterpret_cast<const __m256i*>(b)));
    const __m512d next = _mm512_maskz_permutexvar_pd(lanes8::kAll, _mm512_setr_epi64(1, 2, 3, 4, 5, 6, 7, 7), at);
    const __m512d step = _mm512_maskz_roundscale_pd(lanes8::kAll, _mm512_mul_pd(_mm512_sub_pd(next, at), _mm512_set1_pd(1.0 / 32)),
                                                    _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
    _mm256_store_si256(reinterpret_cast<__m256i*>(out), lanes8::to_int32(step));
  };
  steps(bu, su);
  steps(bv, sv);
}

// The perspective walk of perspective_spans over every span, for a texture whose mask is all
// ones, with the boundaries eight at a time and the runs' texels permuted or gathered.
VORK_TARGET_AVX512_VBMI void perspective_rows_wide(const Surface& s, const uint8_t* pixels, uint32_t mask, int shift,
                                                   int32_t level) {
  const K3dSpanTables& t = g_k3d_spans;
  const K3dSpanSide& l = t.side[0];
  const K3dSpanSide& r = t.side[1];
  const int width = s.desc.width;
  const int first = std::max(t.first_row, 0);
  const int last = std::min(t.first_row + t.row_count - 1, s.desc.height - 1);
  alignas(32) int32_t bu[8], bv[8], su[8], sv[8];
  for (int y = first; y <= last; ++y) {
    const int32_t xl = l.x[y], xr = r.x[y];
    if (xr <= xl || xl >= width || xr < 0) continue;
    uint8_t* line = s.desc.pixels + static_cast<size_t>(y) * size_t(s.desc.stride);
    const int64_t span = int64_t{xr} - xl;
    const Perspective p{l.inv_z[y],
                        l.u_over_z[y],
                        l.v_over_z[y],
                        quotient(int64_t{r.inv_z[y]} - l.inv_z[y], span),
                        quotient(int64_t{r.u_over_z[y]} - l.u_over_z[y], span),
                        quotient(int64_t{r.v_over_z[y]} - l.v_over_z[y], span)};
    int64_t k = 0;
    if (xl < 0) k = std::min<int64_t>((-int64_t{xl}) / 32 * 32, (span - 1) / 32 * 32);
    // Run j of a block starts at boundary j and ends at boundary j + 1.
    for (int j = 7; k <= span && xl + k < width; ++j, k += 32) {
      if (j == 7) {
        boundaries_wide(p, k, span, bu, bv, su, sv);
        j = 0;
      }
      const bool last_run = k + 32 >= span;
      uint32_t u = uint32_t(bu[j]), v = uint32_t(bv[j]), du = uint32_t(su[j]), dv = uint32_t(sv[j]);
      int64_t n = 32;
      if (last_run) {
        const int64_t length = span - k;
        du = uint32_t(k3dSaturate32(quotient(int64_t{bu[j + 1]} - bu[j], length)));
        dv = uint32_t(k3dSaturate32(quotient(int64_t{bv[j + 1]} - bv[j], length)));
        n = length + 1;
      }
      const int64_t x = xl + k;
      if (x >= 0 && x + n <= width) {
        texel_chunks(line + x, int(n), pixels, mask, shift, u, v, du, dv, level);
      } else {
        const Cut c = cut(x, n, width);
        if (c.count > 0)
          texel_chunks(line + x + c.skip, c.count, pixels, mask, shift, u + du * uint32_t(c.skip),
                       v + dv * uint32_t(c.skip), du, dv, level);
      }
      if (last_run) break;
    }
  }
}
#endif

// True when the fog table's column 0 is the identity it is built as: an unfogged texel is
// then its value plus the level.
bool identity_column() {
  for (int c = 0; c < 256; ++c)
    if (g_k3d_fog_table[c][0] != c) return false;
  return true;
}

void fill_textured(const uint8_t* pixels, int32_t level, int32_t shift, int32_t mask, bool affine) {
  Surface s;
  if (!s.drawable || !pixels) return;
  const LevelRow row(level);
#if defined(__x86_64__)
  if (lane_width() == 8 && (uint32_t(mask) & 3) == 3 && identity_column()) {
    const bool all_ones = (uint32_t(mask) & (uint32_t(mask) + 1)) == 0;
    if (all_ones && lanes_permute_bytes()) {
      if (!affine) return perspective_rows_wide(s, pixels, uint32_t(mask), shift, level);
      perspective_spans(s, affine, [&](uint8_t* line, int64_t x, const Walk& w, int n) {
        const Cut c = cut(x, n, s.desc.width);
        if (c.count > 0)
          texels_wide(line + x + c.skip, c.count, pixels, uint32_t(mask), shift, w.u + w.du * uint32_t(c.skip),
                      w.v + w.dv * uint32_t(c.skip), w.du, w.dv, level);
      });
      return;
    }
    perspective_spans(s, affine, [&](uint8_t* line, int64_t x, Walk w, int n) {
      const Cut c = cut(x, n, s.desc.width);
      if (c.count <= 0) return;
      w.skip(c.skip);
      gather_run(line + x + c.skip, c.count, pixels, uint32_t(mask), shift, w, level);
    });
    return;
  }
#endif
  perspective_spans(s, affine, [&](uint8_t* line, int64_t x, const Walk& w, int n) {
    TexelRun t;
    t.pixels = pixels;
    t.mask = static_cast<uint32_t>(mask);
    t.shift = shift;
    t.u = static_cast<int32_t>(w.u);
    t.v = static_cast<int32_t>(w.v);
    t.du = static_cast<int32_t>(w.du);
    t.dv = static_cast<int32_t>(w.dv);
    t.opaque = true;
    texture_cut_run(line, x, s.desc.width, t, n, row.colour);
  });
}

// The colour of a flat polygon: its band's base plus the light over the band.
int32_t shaded_colour(int32_t colour, int64_t light16) {
  const K3dShadeBand& band = g_k3d_shade_bands[colour & 255];
  return static_cast<int32_t>(band.base + ((light16 << std::clamp(band.shift, 0, 16)) >> 16));
}

}  // namespace

void k3dEdgeStep(int32_t a, int32_t b, int32_t n, int skip_first, int32_t* dest) {
  if (n <= 0) return;
  // value k = a + k q + ceil(k r / n), with b - a = q n + r and 0 <= r < n; e holds the
  // rounding's excess c n - k r in 0 .. n - 1.
  const int64_t d = int64_t{b} - a;
  int64_t q = d / n, r = d % n;
  if (r < 0) {
    --q;
    r += n;
  }
  int64_t value = a, e = 0;
  for (int32_t k = 0; k < n; ++k) {
    if (k > 0) {
      value += q;
      e -= r;
      if (e < 0) {
        ++value;
        e += n;
      }
    }
    if (k >= (skip_first ? 1 : 0)) *dest++ = static_cast<int32_t>(value);
  }
}

bool k3dScanConvert(const K3dScanVertex* v, int n, unsigned values) {
  K3dSpanTables& t = g_k3d_spans;
  t.row_count = 0;
  if (n < 3) return false;
  int top = 0, bottom = 0;
  for (int i = 1; i < n; ++i) {
    if (v[i].y < v[top].y) top = i;
    if (v[i].y > v[bottom].y) bottom = i;
  }
  const int32_t top_y = v[top].y;
  if (top_y == v[bottom].y) return false;
  auto next = [n](int i) { return i + 1 == n ? 0 : i + 1; };
  auto prev = [n](int i) { return i == 0 ? n - 1 : i - 1; };
  int w = top, e = top;
  while (v[prev(w)].y == top_y) w = prev(w);
  while (v[next(e)].y == top_y) e = next(e);

  bool pointed = false;
  bool left_forward;  // the left edge starts at e going forward, else at w going backward
  if (v[w].x < v[e].x) {
    left_forward = false;
  } else if (v[e].x < v[w].x) {
    left_forward = true;
  } else {
    pointed = true;
    const int64_t dx1 = int64_t{v[next(e)].x} - v[w].x, dy1 = int64_t{v[next(e)].y} - v[w].y;
    const int64_t dx2 = int64_t{v[prev(w)].x} - v[w].x, dy2 = int64_t{v[prev(w)].y} - v[w].y;
    left_forward = dx1 * dy2 - dx2 * dy1 < 0;
  }
  const int first = top_y + (pointed ? 1 : 0);
  const int last = v[bottom].y - 1;
  if (last < first) return false;
  walk_side(t.side[0], v, n, left_forward ? e : w, left_forward ? 1 : -1, bottom, pointed, values);
  walk_side(t.side[1], v, n, left_forward ? w : e, left_forward ? -1 : 1, bottom, pointed, values);
  t.first_row = first;
  t.row_count = last - first + 1;
  return true;
}

bool k3dPolyScanSpans(const K3dWorkPolygon& work, int fogged, K3dFill* fill) {
  const K3dPolygon& p = work.poly;
  const int n = p.vertex_count;
  if (n < 3 || !p.owner) return false;
  const K3dObject& o = *p.owner;
  const int32_t flags = g_k3d_render_flags;
  const bool textured = (flags & kK3dRenderTextures) && (p.flags & kK3dPolyTextured) && p.texture_pixels;
  const bool smooth = (flags & kK3dRenderSmooth) != 0;
  unsigned values = 0;
  if (textured) values |= kK3dScanTexture;
  if (fogged) values |= kK3dScanFog;
  if (smooth) values |= kK3dScanLight;
  K3dScanVertex vs[kK3dWorkVertices];
  for (int i = 0; i < n; ++i) {
    K3dScanVertex& sv = vs[i];
    const int32_t point = p.index[i];
    sv.x = o.screen_points[point].x;
    sv.y = o.screen_points[point].y;
    if (textured) {
      const K3dTexCoord& tc = o.texture_coords[p.texture_index[i]];
      sv.u = tc.u;
      sv.v = tc.v;
      sv.u_over_z = tc.u_over_z;
      sv.v_over_z = tc.v_over_z;
      sv.inv_z = tc.inv_z;
    }
    if (fogged) sv.fog = o.fog[point];
    if (smooth) sv.light = k3dSaturate32(int64_t{o.light[point]} << (textured ? 4 : 5));
  }
  if (!k3dScanConvert(vs, n, values)) return false;
  *fill = K3dFill{};
  fill->pixels = p.texture_pixels;
  fill->width_shift = p.texture_width_shift;
  fill->mask = p.texture_mask;
  fill->fogged = fogged;
  if (flags == kK3dRenderSmooth) {
    fill->kind = K3dFill::kSmooth;
    fill->colour = p.colour;
  } else if (textured) {
    fill->kind = smooth ? K3dFill::kTexturedSmooth : fogged ? K3dFill::kTexturedFogged : K3dFill::kTextured;
  } else {
    fill->kind = K3dFill::kFlat;
    fill->colour = shaded_colour(p.colour, p.light);
  }
  return true;
}

void k3dPolyFill(const K3dFill& f) {
  // A textured polygon's texels are drawn at level 0 rather than by its light (every polygon
  // here carries the textured flag, 0x20).
  const int32_t level = 0;
  switch (f.kind) {
    case K3dFill::kSmooth: k3dFillSmooth(f.colour); break;
    case K3dFill::kTexturedSmooth: k3dFillTexturedSmooth(f.pixels, f.width_shift, f.mask, f.fogged); break;
    case K3dFill::kTexturedFogged: DrawSegsTexturedFH(f.pixels, level, f.width_shift, f.mask); break;
    case K3dFill::kTextured: k3dFillTextured(f.pixels, level, f.width_shift, f.mask); break;
    case K3dFill::kFlat: k3dFillFlat(f.colour); break;
  }
}

int k3dPolyScan(K3dWorkPolygon& work, int fogged) {
  K3dFill fill;
  if (k3dPolyScanSpans(work, fogged, &fill) && !g_k3d_no_draw) k3dPolyFill(fill);
  return 1;
}

void k3dFillFlat(int32_t colour) {
  Surface s;
  if (!s.drawable) return;
  for_each_row(s, [&](uint8_t* line, int, int32_t xl, int32_t xr) {
    const Cut c = cut(xl, int64_t{xr} - xl + 1, s.desc.width);
    if (c.count > 0) span_fill(line + xl + c.skip, c.count, static_cast<uint8_t>(colour));
  });
}

void DrawSegsTexturedFH(const uint8_t* pixels, int32_t level, int32_t shift, int32_t mask) {
  Surface s;
  if (!s.locked) k3dFatalError("DrawSegsTexturedFH(): surface lock failed");
  if (!s.drawable || !pixels) return;
  const K3dSpanSide& l = g_k3d_spans.side[0];
  const K3dSpanSide& r = g_k3d_spans.side[1];
  for_each_row(s, [&](uint8_t* line, int y, int32_t xl, int32_t xr) {
    if (xr < xl) return;
    const int64_t count = int64_t{xr} - xl + 1;
    Walk step;
    step.du = static_cast<uint32_t>(k3dSaturate32((int64_t{r.u[y]} - l.u[y]) * 65536 / count));
    step.dv = static_cast<uint32_t>(k3dSaturate32((int64_t{r.v[y]} - l.v[y]) * 65536 / count));
    step.dfog = (int64_t{r.fog[y]} - l.fog[y]) / count;
    // Drawn from both ends at once: the left half steps from the left values, the right half
    // back from the right values (which the middle pixel of an odd span ends with).
    const int64_t half = count / 2;
    Walk left = step;
    left.u = static_cast<uint32_t>(l.u[y]) << 16;
    left.v = static_cast<uint32_t>(l.v[y]) << 16;
    left.fog = l.fog[y];
    Walk right = step;
    const uint32_t back = static_cast<uint32_t>(count - 1 - half);
    right.u = (static_cast<uint32_t>(r.u[y]) << 16) - step.du * back;
    right.v = (static_cast<uint32_t>(r.v[y]) << 16) - step.dv * back;
    right.fog = r.fog[y] - step.dfog * int64_t(back);
    walk_pixels<false, true>(line, xl, s.desc.width, left, static_cast<int>(half), pixels, uint32_t(mask), shift,
                             level);
    walk_pixels<false, true>(line, xl + half, s.desc.width, right, static_cast<int>(count - half), pixels,
                             uint32_t(mask), shift, level);
  });
}

void k3dFillTextured(const uint8_t* pixels, int32_t level, int32_t shift, int32_t mask) {
  fill_textured(pixels, level, shift, mask, false);
}

void k3dFillTexturedAffine(const uint8_t* pixels, int32_t level, int32_t shift, int32_t mask) {
  fill_textured(pixels, level, shift, mask, true);
}

void k3dFillSmooth(int32_t colour) {
  Surface s;
  if (!s.drawable) return;
  const K3dShadeBand& band = g_k3d_shade_bands[colour & 255];
  const int64_t top = std::max(band.length - 1, 0);
  const K3dSpanSide& l = g_k3d_spans.side[0];
  const K3dSpanSide& r = g_k3d_spans.side[1];
  for_each_row(s, [&](uint8_t* line, int y, int32_t xl, int32_t xr) {
    if (xr < xl) return;
    const int64_t count = int64_t{xr} - xl + 1;
    const int64_t dlight = (int64_t{r.light[y]} - l.light[y]) / count;
    const Cut c = cut(xl, count, s.desc.width);
    int64_t light = l.light[y] + dlight * c.skip;
    uint8_t* dst = line + xl + c.skip;
    // The rows hold the light shifted left by 5: 32 x the light in 16.16.
    for (int i = 0; i < c.count; ++i, light += dlight) {
      const int64_t offset = std::clamp<int64_t>(((light >> 5) << std::clamp(band.shift, 0, 16)) >> 16, 0, top);
      dst[i] = static_cast<uint8_t>(band.base + offset);
    }
  });
}

void k3dFillTexturedSmooth(const uint8_t* pixels, int32_t shift, int32_t mask, int fogged) {
  Surface s;
  if (!s.drawable || !pixels) return;
  perspective_spans(s, false, [&](uint8_t* line, int64_t x, const Walk& w, int n) {
    if (fogged)
      walk_pixels<true, true>(line, x, s.desc.width, w, n, pixels, uint32_t(mask), shift, 0);
    else
      walk_pixels<true, false>(line, x, s.desc.width, w, n, pixels, uint32_t(mask), shift, 0);
  });
}

namespace {

// Each record of a span list that fits the row: x offset, length, and the bytes.
template <class Put>
void each_span(const uint8_t* list, int list_bytes, int width, Put put) {
  ByteReader in(list, list && list_bytes > 0 ? size_t(list_bytes) : 0);
  const uint32_t count = in.u32();
  for (uint32_t i = 0; i < count && in.ok(); ++i) {
    const int32_t x = in.i32();
    const uint32_t length = in.u32();
    if (!in.ok() || length > in.remaining()) return;
    const uint8_t* bytes = list + in.pos();
    in.skip(length);
    const Cut c = cut(x, length, width);
    if (c.count > 0) put(x + c.skip, bytes + c.skip, c.count);
  }
}

}  // namespace

void k3dBlitSpans(const uint8_t* list, int list_bytes, uint8_t* dest, int y, int stride, int width) {
  uint8_t* row = dest + static_cast<ptrdiff_t>(y) * stride;
  each_span(list, list_bytes, width,
            [&](int x, const uint8_t* bytes, int n) { std::memcpy(row + x, bytes, size_t(n)); });
}

void k3dBlitSpans16(const uint8_t* list, int list_bytes, uint8_t* dest, int y, int stride, int width) {
  uint8_t* row = dest + static_cast<ptrdiff_t>(y) * stride;
  each_span(list, list_bytes, width, [&](int x, const uint8_t* bytes, int n) {
    for (int i = 0; i < n; ++i) {
      const uint16_t word = g_k3d_rgb565[bytes[i]];
      row[2 * (x + i)] = static_cast<uint8_t>(word);
      row[2 * (x + i) + 1] = static_cast<uint8_t>(word >> 8);
    }
  });
}

void k3dResetRaster() {
  g_k3d_render_flags = 0;
  g_k3d_no_draw = 0;
  g_k3d_spans.first_row = 0;
  g_k3d_spans.row_count = 0;
}
