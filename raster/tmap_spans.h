// The texture mapper's inner loops: one span (or one run of a span) of 8-bit pixels written
// through 64-level colour remap tables. Each loop is a pure function of the destination, the
// tables and the steps it is given; the polygon set-up and the edge walk live with the
// renderer's mapper (render/tmap.h), which picks one loop per polygon.
#pragma once
#include <cstdint>

// A table of 64 rows of 256 colours: row L, column c is colour c at level L.
using LevelTable = const uint8_t (*)[256];
// 64 x 64 row pointers: entry [i][j] points to a row of a LevelTable.
using LevelRows = const uint8_t* const (*)[64];

// A level walking linearly along a span in fixed point with `shift` fraction bits: each pixel
// adds `step`, and one more unit whenever the remainders `rem` add up to `den`, so that the
// last pixel lands exactly on the value the walk was aimed at.
struct SpanLevel {
  int32_t value = 0;
  int32_t step = 0;
  int64_t rem = 0;
  int64_t den = 1;
  int64_t acc = 0;
  int shift = 0;

  int index() const { return value >> shift; }
  void next() {
    value += step;
    acc += rem;
    if (acc >= den) {
      acc -= den;
      ++value;
    }
  }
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

// Untextured spans of n pixels.
void span_fill(uint8_t* dst, int n, uint8_t value);
void span_shade(uint8_t* dst, int n, LevelTable table, SpanLevel& shade, uint8_t colour);
void span_fog(uint8_t* dst, int n, LevelRows rows, SpanLevel& fog, int level, uint8_t colour);
void span_shade_fog(uint8_t* dst, int n, LevelRows rows, SpanLevel& fog, SpanLevel& shade, uint8_t colour);
void span_glow(uint8_t* dst, int n, uint8_t s, LevelTable brightness, const uint8_t* colour_level);

// Textured runs of n pixels; the levels go on stepping across transparent texels.
void run_texture(uint8_t* dst, int n, const TexelRun& t, const uint8_t* row);
void run_texture_shade(uint8_t* dst, int n, const TexelRun& t, LevelTable table, SpanLevel& shade);
void run_texture_fog(uint8_t* dst, int n, const TexelRun& t, LevelRows rows, SpanLevel& fog, int level);
void run_texture_shade_fog(uint8_t* dst, int n, const TexelRun& t, LevelRows rows, SpanLevel& fog,
                           SpanLevel& shade);
// Cloud texels are brightness levels applied to the pixel behind.
void run_cloud(uint8_t* dst, int n, const TexelRun& t, LevelTable brightness);
// The glow blend of row[texel] over the pixel behind.
void run_texture_glow(uint8_t* dst, int n, const TexelRun& t, const uint8_t* row, LevelTable brightness,
                      const uint8_t* colour_level);
