// The vector-addressed textured runs against the one-pixel-at-a-time loops they stand for: every
// run length up to two runs, coordinates and steps that wrap, every row shift, masks that are
// and are not a power of two less one, opaque and transparent texels, standing and moving
// levels.
#include "raster/tmap_spans.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#if defined(__x86_64__)
namespace {

struct Tables {
  uint8_t shade[64][256];
  std::vector<uint8_t> pixels;
};

TEST(TexelLanes, MatchTheScalarRuns) {
  if (!reciprocal_lanes_available()) GTEST_SKIP() << "no AVX2";
  std::mt19937_64 rng(4);
  static Tables t;
  for (int l = 0; l < 64; ++l)
    for (int c = 0; c < 256; ++c) t.shade[l][c] = uint8_t(rng());
  t.pixels.resize(1 << 20);
  for (uint8_t& p : t.pixels) p = rng() % 4 ? uint8_t(rng()) : 0;  // transparent texels too
  const uint32_t masks[] = {0xFFFF, 0xFFF, 0x3F, 0, 0x5A5A, 0x8001, 0xFFFFF, 0x80F0F};
  // Coordinates near the wrap and anywhere; steps small, large and negative.
  const int32_t coords[] = {0, -1, 0x7FFFFFFF, int32_t(0x80000000), 0x12345, -0x7FFF0000};
  for (int trial = 0; trial < 4000; ++trial) {
    TexelRun run;
    run.pixels = t.pixels.data();
    run.mask = masks[trial % std::size(masks)];
    run.shift = int(rng() % 32);
    run.opaque = trial % 2;
    run.u = trial % 3 ? int32_t(rng()) : coords[rng() % std::size(coords)];
    run.v = trial % 5 ? int32_t(rng()) : coords[rng() % std::size(coords)];
    run.du = int32_t(rng()) >> (rng() % 32);
    run.dv = int32_t(rng()) >> (rng() % 32);
    const int n = 1 + trial % 64;
    // A level walk as the mapper sets it: from 0 .. 63 in 8.24 toward another, or standing.
    SpanLevel shade;
    shade.shift = 24;
    const int64_t first = int64_t(rng() % (uint64_t{63} << 24)), last = int64_t(rng() % (uint64_t{63} << 24));
    shade.at = first << kSpanLevelFraction;
    shade.step = trial % 7 ? ((last - first) << kSpanLevelFraction) / (n > 1 ? n - 1 : 1) : 0;
    std::vector<uint8_t> want(80), got(80);
    for (size_t i = 0; i < want.size(); ++i) want[i] = got[i] = uint8_t(rng());
    SCOPED_TRACE(testing::Message() << "trial " << trial << " n " << n << " mask " << run.mask);
    SpanLevel a = shade, b = shade;
    run_texture_shade(want.data() + 8, n, run, t.shade, a);
    run_texture_shade_lanes(got.data() + 8, n, run, t.shade, b);
    ASSERT_EQ(got, want);
    EXPECT_EQ(b.at, a.at);
    run_texture(want.data() + 8, n, run, t.shade[trial % 64]);
    run_texture_lanes(got.data() + 8, n, run, t.shade[trial % 64]);
    ASSERT_EQ(got, want);
  }
}

}  // namespace
#endif
