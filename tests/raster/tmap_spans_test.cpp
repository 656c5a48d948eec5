// The vector-addressed textured runs against the one-pixel-at-a-time loops they stand for: every
// run length up to two runs, the bytes around them untouched, coordinates and steps that wrap,
// every row shift, masks that are and are not a power of two less one, opaque and transparent
// texels, standing and moving levels.
#include "raster/tmap_spans.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "raster/lanes.h"

#if defined(__x86_64__)
namespace {

struct Tables {
  uint8_t shade[64][256];
  std::vector<uint8_t> pixels;
};

// The vector runs under test: AVX2's addresses with one store a pixel, and AVX-512's with one
// masked store per eight pixels.
struct VectorRuns {
  const char* name;
  bool (*available)();
  void (*shade)(uint8_t*, int, const TexelRun&, LevelTable, SpanLevel&);
  void (*plain)(uint8_t*, int, const TexelRun&, const uint8_t*);
};
const VectorRuns kVectorRuns[] = {
    {"avx2", [] { return lane_width() >= 4; }, run_texture_shade_lanes, run_texture_lanes},
    {"avx512", [] { return lane_width() == 8; }, run_texture_shade_wide, run_texture_wide},
};

Tables& tables() {
  static Tables t;
  if (t.pixels.empty()) {
    std::mt19937_64 rng(4);
    for (int l = 0; l < 64; ++l)
      for (int c = 0; c < 256; ++c) t.shade[l][c] = uint8_t(rng());
    t.pixels.resize(1 << 20);
    for (uint8_t& p : t.pixels) p = rng() % 4 ? uint8_t(rng()) : 0;  // transparent texels too
  }
  return t;
}

TEST(TexelLanes, MatchTheScalarRuns) {
  const Tables& t = tables();
  for (const VectorRuns& runs : kVectorRuns) {
    if (!runs.available()) continue;
    SCOPED_TRACE(runs.name);
    std::mt19937_64 rng(4);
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
      // The bytes around the run stay as they are: the vector runs look up lanes past its end.
      std::vector<uint8_t> want(80), got(80);
      for (size_t i = 0; i < want.size(); ++i) want[i] = got[i] = uint8_t(rng());
      SCOPED_TRACE(testing::Message() << "trial " << trial << " n " << n << " mask " << run.mask);
      SpanLevel a = shade, b = shade;
      run_texture_shade(want.data() + 8, n, run, t.shade, a);
      runs.shade(got.data() + 8, n, run, t.shade, b);
      ASSERT_EQ(got, want);
      EXPECT_EQ(b.at, a.at);
      run_texture(want.data() + 8, n, run, t.shade[trial % 64]);
      runs.plain(got.data() + 8, n, run, t.shade[trial % 64]);
      ASSERT_EQ(got, want);
    }
  }
}

// A run that ends where the memory does: the lanes past its end are never touched.
TEST(TexelLanes, RunsEndingAtTheLastAccessibleByte) {
  const Tables& t = tables();
  const size_t page = size_t(sysconf(_SC_PAGESIZE));
  void* map = mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(map, MAP_FAILED);
  uint8_t* const end = static_cast<uint8_t*>(map) + page;
  ASSERT_EQ(mprotect(end, page, PROT_NONE), 0);
  TexelRun run;
  run.pixels = t.pixels.data();
  run.mask = 0xFFFF;
  run.shift = 8;
  run.du = 0x18000;
  run.dv = 0x4000;
  for (const VectorRuns& runs : kVectorRuns) {
    if (!runs.available()) continue;
    for (int opaque = 0; opaque < 2; ++opaque) {
      run.opaque = opaque;
      for (int n = 1; n <= 40; ++n) {
        SCOPED_TRACE(testing::Message() << runs.name << " n " << n << " opaque " << opaque);
        std::vector<uint8_t> want(n, 7);
        std::fill(end - n, end, uint8_t{7});
        SpanLevel a, b;
        a.shift = b.shift = 24;
        a.at = b.at = int64_t{40} << (kSpanLevelFraction + 24);
        run_texture_shade(want.data(), n, run, t.shade, a);
        runs.shade(end - n, n, run, t.shade, b);
        ASSERT_TRUE(std::equal(want.begin(), want.end(), end - n));
        run_texture(want.data(), n, run, t.shade[9]);
        runs.plain(end - n, n, run, t.shade[9]);
        ASSERT_TRUE(std::equal(want.begin(), want.end(), end - n));
      }
    }
  }
  munmap(map, 2 * page);
}

// The flat shaded spans' masked stores against the pixel-at-a-time loop: every length up to
// past 256 (the mask's count is a byte), walking and standing levels, the bytes around intact.
TEST(ShadeLanes, MatchTheScalarSpans) {
  if (lane_width() < 8) GTEST_SKIP() << "no AVX-512";
  const Tables& t = tables();
  std::mt19937_64 rng(9);
  const int lengths[] = {1, 2, 7, 8, 9, 15, 16, 17, 31, 32, 33, 255, 256, 257, 300};
  for (int trial = 0; trial < 600; ++trial) {
    const int n = trial < int(std::size(lengths)) ? lengths[trial] : 1 + int(rng() % 64);
    SpanLevel shade;
    shade.shift = 8;
    const int64_t first = int64_t(rng() % (uint64_t{63} << 8)), last = int64_t(rng() % (uint64_t{63} << 8));
    shade.at = first << kSpanLevelFraction;
    shade.step = trial % 3 ? ((last - first) << kSpanLevelFraction) / (n > 1 ? n - 1 : 1) : 0;
    const uint8_t colour = uint8_t(rng());
    std::vector<uint8_t> want(size_t(n) + 24), got(want.size());
    for (size_t i = 0; i < want.size(); ++i) want[i] = got[i] = uint8_t(rng());
    SCOPED_TRACE(testing::Message() << "trial " << trial << " n " << n);
    SpanLevel a = shade, b = shade;
    span_shade(want.data() + 8, n, t.shade, a, colour);
    span_shade_wide(got.data() + 8, n, t.shade, b, colour);
    ASSERT_EQ(got, want);
    EXPECT_EQ(b.at, a.at);
  }
}

}  // namespace
#endif
