#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "raster/palconv.h"
#include "raster/raster8.h"

// The outside end moves along the line by a step computed from that end, truncated; an end
// inside goes second, so the ends may come back swapped.
TEST(RasterClipLine, MovesTheOutsideEndFromItself) {
  const RasterClip clip{0, 99, 0, 49};
  struct Case {
    int x1, y1, x2, y2;
    int outside;
    int ex1, ey1, ex2, ey2;
  } cases[] = {
      {10, 10, 20, 20, 0, 10, 10, 20, 20},        // inside: unchanged
      {-10, 5, 10, 5, 0, 0, 5, 10, 5},            // left end cut, the inside end kept
      {50, -20, 50, 80, 0, 50, 49, 50, 0},        // top end cut, then the ends swap
      {200, 200, 300, 210, 1, 0, 0, 0, 0},        // wholly outside
      {-5, -5, -1, 60, 1, 0, 0, 0, 0},            // wholly left of the window
      {-10, -10, 109, 109, 0, 49, 49, 0, 0},      // diagonal through two corners
      // y = 27 + (99 - 130)(20 - 27) / (30 - 130) = 27 - 2.17 -> 25 (from the other end: 24)
      {30, 20, 130, 27, 0, 99, 25, 30, 20},
      // x = 69 + (49 - 153)(17 - 69) / (47 - 153) = 69 - 51.02 -> 18 (from the other end: 17)
      {17, 47, 69, 153, 0, 18, 49, 17, 47},
      // Both ends cut: below first, then the right edge.
      {-1, -11, 123, 60, 0, 99, 47, 18, 0},
  };
  for (const Case& c : cases) {
    int x1 = c.x1, y1 = c.y1, x2 = c.x2, y2 = c.y2;
    ASSERT_EQ(raster_clip_line(clip, x1, y1, x2, y2), c.outside) << c.x1 << "," << c.y1;
    if (!c.outside) {
      EXPECT_EQ(std::vector<int>({x1, y1, x2, y2}), std::vector<int>({c.ex1, c.ey1, c.ex2, c.ey2}))
          << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
    }
  }
  // An empty window holds nothing (the ends would otherwise swing between its edges).
  int x1 = 5, y1 = 5, x2 = 6, y2 = 6;
  EXPECT_EQ(raster_clip_line({10, 0, 0, 49}, x1, y1, x2, y2), 1);
  // Far-off ends do not overflow.
  x1 = INT32_MIN, y1 = INT32_MIN, x2 = INT32_MAX, y2 = INT32_MAX;
  EXPECT_EQ(raster_clip_line(clip, x1, y1, x2, y2), 0);
}

// Ends on, inside and just outside each edge: the quick answer for two ends inside is the
// full clipper's, and any other line still goes through it.
TEST(RasterClipLine, TheQuickAcceptAgreesWithTheFullClipper) {
  const RasterClip windows[] = {{0, 99, 0, 49}, {10, 10, 20, 20}, {5, 4, 0, 9}};
  int cases = 0;
  for (const RasterClip& c : windows) {
    const int xs[] = {c.xmin - 1, c.xmin, c.xmin + 1, c.xmax - 1, c.xmax, c.xmax + 1};
    const int ys[] = {c.ymin - 1, c.ymin, c.ymin + 1, c.ymax - 1, c.ymax, c.ymax + 1};
    for (int x1 : xs)
      for (int y1 : ys)
        for (int x2 : xs)
          for (int y2 : ys) {
            int a[4] = {x1, y1, x2, y2}, b[4] = {x1, y1, x2, y2};
            const int quick = raster_clip_line(c, a[0], a[1], a[2], a[3]);
            ASSERT_EQ(quick, raster_clip_line_cut(c, b[0], b[1], b[2], b[3])) << x1 << "," << y1 << " " << x2 << "," << y2;
            if (!quick) {
              ASSERT_EQ(std::vector<int>(a, a + 4), std::vector<int>(b, b + 4)) << x1 << "," << y1;
            }
            ++cases;
          }
  }
  EXPECT_EQ(cases, 3 * 1296);
}

// The brightest-wins line: the same pixels as the raw line over the clipped part, each taking
// the colour only where it is greater, nothing outside the window.
TEST(RasterLineMax, KeepsTheBrighterPixelAndStaysInsideTheWindow) {
  constexpr int kW = 40, kH = 30;
  std::vector<uint8_t> max(kW * kH);
  std::vector<uint8_t*> max_rows(kH);
  for (int y = 0; y < kH; ++y) max_rows[y] = &max[size_t(y) * kW];
  const RasterClip clip{5, 34, 3, 24};
  struct Case {
    int x1, y1, x2, y2;
  } cases[] = {{0, 0, 39, 29}, {-20, 10, 60, 14}, {20, -5, 22, 40}, {8, 8, 30, 8}, {12, 5, 12, 20}, {-9, -9, -1, 50}};
  for (const Case& c : cases) {
    for (size_t i = 0; i < max.size(); ++i) max[i] = uint8_t((i * 7) % 200);
    const std::vector<uint8_t> before = max;
    raster_line_max(max_rows.data(), clip, c.x1, c.y1, c.x2, c.y2, 100);
    int x1 = c.x1, y1 = c.y1, x2 = c.x2, y2 = c.y2;
    std::vector<uint8_t> marks(max.size(), 0);
    if (!raster_clip_line(clip, x1, y1, x2, y2)) {
      std::vector<uint8_t*> mark_rows(kH);
      for (int y = 0; y < kH; ++y) mark_rows[y] = &marks[size_t(y) * kW];
      raster_line(mark_rows.data(), x1, y1, x2, y2, 1);
    }
    for (size_t i = 0; i < max.size(); ++i) {
      const uint8_t expected = marks[i] && before[i] < 100 ? 100 : before[i];
      ASSERT_EQ(max[i], expected) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2 << " at " << i;
    }
  }
}

// The stepped whole ramp gives every value the value-by-value rule gives, in every case of
// the rule (d = 0, d <= n, n < d < 2n, d >= 2n, both directions) and at sizes near int's end.
TEST(RasterRamp, SteppedRampEqualsValueByValue) {
  std::vector<int> out;
  auto check = [&](int a, int b, int n) {
    const int count = raster_ramp_int_count(a, b, n);
    out.assign(size_t(count) + 1, -12345);
    ASSERT_EQ(raster_ramp_ints(a, b, n, out.data()), count);
    for (int i = 0; i < count; ++i) ASSERT_EQ(out[size_t(i)], raster_ramp_int(a, b, n, i)) << a << " " << b << " " << n << " " << i;
    ASSERT_EQ(out[size_t(count)], -12345) << a << " " << b << " " << n;
  };
  for (int n = 0; n <= 40; ++n)
    for (int a = -3; a <= 3; ++a)
      for (int b = -90; b <= 90; ++b) {
        check(a, b, n);
        if (HasFatalFailure()) return;
      }
  const int big[][3] = {{INT32_MIN, INT32_MAX, 479},   {INT32_MAX, INT32_MIN, 480}, {-5000, 9000, 4097},
                        {0, 7000, 4096},               {7000, 0, 4095},             {INT32_MIN, INT32_MIN + 3000, 1999}};
  for (const auto& c : big) check(c[0], c[1], c[2]);
}

TEST(RasterScaledBlit, ColourZeroIsTransparentAndBoundsHold) {
  uint8_t src_px[16];
  for (int i = 0; i < 16; ++i) src_px[i] = uint8_t(i);  // row r, column c holds 4r + c; (0, 0) is 0
  const uint8_t* src[4] = {src_px, src_px + 4, src_px + 8, src_px + 12};
  std::vector<uint8_t> dst(6 * 4, 99);
  std::vector<uint8_t*> rows;
  for (int y = 0; y < 4; ++y) rows.push_back(dst.data() + 6 * y);
  // Two rows take source rows 0 and 3; four columns take the ramp over 0..3: 0, 1, 1, 2.
  // The fourth column lands outside the 6-wide picture and is skipped.
  raster_scaled_blit(rows.data(), {0, 5, 0, 3}, 1, 2, 3, 6, src, 4, 4, 0, 3, 0, 3);
  const uint8_t expect[4][6] = {{99, 99, 99, 99, 99, 99},
                                {99, 99, 99, 99, 1, 1},   // source 0 leaves 99
                                {99, 99, 99, 12, 13, 13},
                                {99, 99, 99, 99, 99, 99}};
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) EXPECT_EQ(dst[size_t(6 * y + x)], expect[y][x]) << x << "," << y;
  // Source positions outside the source picture are skipped too.
  raster_scaled_blit(rows.data(), {0, 5, 0, 3}, 0, 0, 0, 1, src, 4, 4, 0, 0, 2, 9);
  EXPECT_EQ(dst[0], 2);
}

// A stretch far larger than the picture works out only the part it shows, with the columns
// the whole ramp would give them: two million columns over source 0..3 put the picture's
// columns just before the middle on source 1 and those after it on source 2.
TEST(RasterScaledBlit, AHugeStretchCostsOnlyWhatItShows) {
  uint8_t src_px[4] = {10, 11, 12, 13};
  const uint8_t* src[1] = {src_px};
  std::vector<uint8_t> dst(6, 99);
  uint8_t* rows[1] = {dst.data()};
  raster_scaled_blit(rows, {0, 5, 0, 0}, -1000000000, 1000000000, -999999, 1000000, src, 4, 1, 0, 0,
                     0, 3);
  EXPECT_EQ(dst[0], 11);
  for (int x = 2; x < 6; ++x) EXPECT_EQ(dst[size_t(x)], 12) << x;
}

TEST(PaletteConversion, MatchesLookupForOddWidthAndPitch) {
  uint8_t rgb[768];
  for (int i = 0; i < 768; ++i) rgb[i] = uint8_t(i * 7 % 64);
  rgb[3] = 200;  // out of range component is kept to six bits
  uint32_t lut[256] = {};
  pal_build_lut_6bit(rgb, 0, 256, lut);
  EXPECT_EQ(lut[1], 0xFF000000u | (200u & 63) * 4 << 16 | uint32_t(rgb[4]) * 4 << 8 | uint32_t(rgb[5]) * 4);
  const int w = 13, h = 3, sp = 16, dp = 15;
  std::vector<uint8_t> src(size_t(sp * h));
  for (size_t i = 0; i < src.size(); ++i) src[i] = uint8_t(i * 37);
  std::vector<uint32_t> dst(size_t(dp * h), 0xDEADBEEF);
  pal8_to_argb32(src.data(), sp, dst.data(), dp, w, h, lut);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < dp; ++x)
      EXPECT_EQ(dst[size_t(y * dp + x)], x < w ? lut[src[size_t(y * sp + x)]] : 0xDEADBEEF);
}

// Every pixel of the rectangle through the table, once; none outside it, at every width and
// start the word-sized steps meet (a row's tail shorter than a step, a start off a word).
TEST(RasterRemapRect, MapsEachPixelInsideOnceAndNoneOutside) {
  constexpr int kW = 40, kH = 3;
  uint8_t table[256];
  for (int i = 0; i < 256; ++i) table[i] = static_cast<uint8_t>(i * 7 + 3);
  for (int xmin = 0; xmin < 9; ++xmin)
    for (int xmax = xmin - 1; xmax < kW; ++xmax) {
      std::vector<uint8_t> pixels(kW * kH);
      for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 13);
      uint8_t* rows[kH];
      for (int y = 0; y < kH; ++y) rows[y] = pixels.data() + y * kW;
      raster_remap_rect(rows, {xmin, xmax, 1, 1}, table);
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
          const uint8_t was = static_cast<uint8_t>((y * kW + x) * 13);
          const bool inside = y == 1 && x >= xmin && x <= xmax;
          ASSERT_EQ(pixels[y * kW + x], inside ? table[was] : was) << xmin << ".." << xmax << " at " << x << "," << y;
        }
    }
}
