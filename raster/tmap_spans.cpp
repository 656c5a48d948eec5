// The mapper's span and run loops: only adds and table look-ups per pixel.
#include "tmap_spans.h"

#include <cstring>

namespace {

// Walks n texels from (u, v) and hands each to write(pixel, texel); a transparent run skips
// texel 0 but still calls step() so that levels keep pace. The coordinates step with
// wrap-around, and the address is formed in unsigned arithmetic so that any u and v
// give a texel inside the mask.
template <bool Opaque, class Write, class Step>
inline void walk_texels(uint8_t* dst, int n, const TexelRun& t, Write write, Step step) {
  const uint8_t* pixels = t.pixels;
  const uint32_t mask = t.mask;
  const int shift = t.shift;
  uint32_t u = static_cast<uint32_t>(t.u), v = static_cast<uint32_t>(t.v);
  const uint32_t du = static_cast<uint32_t>(t.du), dv = static_cast<uint32_t>(t.dv);
  for (int i = 0; i < n; ++i) {
    // The signed shift floors the coordinate and the unsigned one lets high bits drop off. With
    // shift 6 and mask 4095, v = -0.5 gives row -1, which becomes 0xFFFFFFC0 and masks to 4032,
    // the start of the last row of 64.
    const uint32_t row = static_cast<uint32_t>(static_cast<int32_t>(v) >> 16) << shift;
    const uint32_t col = static_cast<uint32_t>(static_cast<int32_t>(u) >> 16);
    const uint8_t texel = pixels[(row + col) & mask];
    // Opaque is a compile-time constant, so an opaque run pays for no test of the texel.
    if (Opaque || texel != 0) write(dst[i], texel);
    step();
    u += du;
    v += dv;
  }
}

template <class Write, class Step>
inline void texels(uint8_t* dst, int n, const TexelRun& t, Write write, Step step) {
  // Decided once per run, which keeps the choice out of the pixel loop.
  if (t.opaque)
    walk_texels<true>(dst, n, t, write, step);
  else
    walk_texels<false>(dst, n, t, write, step);
}

// The step for runs whose table row stays the same from end to end.
struct NoStep {
  void operator()() const {}
};

}  // namespace

// n must not be negative: the cast would make it a huge count, where the loops below would simply
// draw nothing.
void span_fill(uint8_t* dst, int n, uint8_t value) { std::memset(dst, value, static_cast<size_t>(n)); }

// The level is read before it steps, so the first pixel takes the walk's current level. The walk
// is left n steps on, ready for a call that continues the span.
void span_shade(uint8_t* dst, int n, LevelTable table, SpanLevel& shade, uint8_t colour) {
  for (int i = 0; i < n; ++i) {
    dst[i] = table[shade.index()][colour];
    shade.next();
  }
}

void span_fog(uint8_t* dst, int n, LevelRows rows, SpanLevel& fog, int level, uint8_t colour) {
  for (int i = 0; i < n; ++i) {
    dst[i] = rows[fog.index()][level][colour];
    fog.next();
  }
}

// The fog level picks the group of 64 row pointers and the shade level the row within it; swapping
// the two indices would read another table row.
void span_shade_fog(uint8_t* dst, int n, LevelRows rows, SpanLevel& fog, SpanLevel& shade, uint8_t colour) {
  for (int i = 0; i < n; ++i) {
    dst[i] = rows[fog.index()][shade.index()][colour];
    fog.next();
    shade.next();
  }
}

// Each pixel is blended with what dst already holds, so whatever lies behind must be drawn first.
// With s at level 10 over a pixel at level 20, the pixel is remapped through brightness row 32 -
// 10 = 22.
void span_glow(uint8_t* dst, int n, uint8_t s, LevelTable brightness, const uint8_t* colour_level) {
  for (int i = 0; i < n; ++i) dst[i] = glow_pixel(s, dst[i], brightness, colour_level);
}

void run_texture(uint8_t* dst, int n, const TexelRun& t, const uint8_t* row) {
  texels(dst, n, t, [row](uint8_t& p, uint8_t texel) { p = row[texel]; }, NoStep{});
}

// Both lambdas hold the caller's walk by reference: one reads the level, the other moves it. A
// copy in either would leave every pixel at the starting level.
void run_texture_shade(uint8_t* dst, int n, const TexelRun& t, LevelTable table, SpanLevel& shade) {
  texels(
      dst, n, t, [table, &shade](uint8_t& p, uint8_t texel) { p = table[shade.index()][texel]; },
      [&shade] { shade.next(); });
}

void run_texture_fog(uint8_t* dst, int n, const TexelRun& t, LevelRows rows, SpanLevel& fog, int level) {
  texels(
      dst, n, t, [rows, &fog, level](uint8_t& p, uint8_t texel) { p = rows[fog.index()][level][texel]; },
      [&fog] { fog.next(); });
}

void run_texture_shade_fog(uint8_t* dst, int n, const TexelRun& t, LevelRows rows, SpanLevel& fog,
                           SpanLevel& shade) {
  texels(
      dst, n, t,
      [rows, &fog, &shade](uint8_t& p, uint8_t texel) { p = rows[fog.index()][shade.index()][texel]; },
      [&fog, &shade] {
        fog.next();
        shade.next();
      });
}

// Here the texel picks the row and the pixel behind picks the column, the reverse of the other
// runs.
void run_cloud(uint8_t* dst, int n, const TexelRun& t, LevelTable brightness) {
  texels(dst, n, t, [brightness](uint8_t& p, uint8_t texel) { p = brightness_row(brightness, texel)[p]; },
         NoStep{});
}

void run_texture_glow(uint8_t* dst, int n, const TexelRun& t, const uint8_t* row, LevelTable brightness,
                      const uint8_t* colour_level) {
  texels(
      dst, n, t,
      [row, brightness, colour_level](uint8_t& p, uint8_t texel) {
        // Transparency was settled on the raw texel, so a nonzero texel that row maps to colour 0
        // is still blended.
        p = glow_pixel(row[texel], p, brightness, colour_level);
      },
      NoStep{});
}
