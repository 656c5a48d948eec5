#include <gtest/gtest.h>

#include <vector>

#include "raster/palconv.h"
#include "raster/raster8.h"

TEST(RasterClipLine, OutcodeCases) {
  const RasterClip clip{0, 99, 0, 49};
  struct Case {
    int x1, y1, x2, y2;
    int outside;
    int ex1, ey1, ex2, ey2;
  } cases[] = {
      {10, 10, 20, 20, 0, 10, 10, 20, 20},        // inside: unchanged
      {-10, 5, 10, 5, 0, 0, 5, 10, 5},            // left end cut
      {50, -20, 50, 80, 0, 50, 0, 50, 49},        // both ends cut
      {200, 200, 300, 210, 1, 0, 0, 0, 0},        // wholly outside
      {-5, -5, -1, 60, 1, 0, 0, 0, 0},            // left of the window
      {-10, -10, 109, 109, 0, 0, 0, 49, 49},      // diagonal through a corner
  };
  for (const Case& c : cases) {
    int x1 = c.x1, y1 = c.y1, x2 = c.x2, y2 = c.y2;
    ASSERT_EQ(raster_clip_line(clip, x1, y1, x2, y2), c.outside) << c.x1 << "," << c.y1;
    if (!c.outside) {
      EXPECT_EQ(x1, c.ex1);
      EXPECT_EQ(y1, c.ey1);
      EXPECT_EQ(x2, c.ex2);
      EXPECT_EQ(y2, c.ey2);
    }
  }
}

TEST(RasterScaledBlit, ColourZeroIsTransparentAndBoundsHold) {
  uint8_t src_px[16];
  for (int i = 0; i < 16; ++i) src_px[i] = uint8_t(i);  // row r, column c holds 4r + c; (0, 0) is 0
  const uint8_t* src[4] = {src_px, src_px + 4, src_px + 8, src_px + 12};
  std::vector<uint8_t> dst(6 * 4, 99);
  std::vector<uint8_t*> rows;
  for (int y = 0; y < 4; ++y) rows.push_back(dst.data() + 6 * y);
  // Two rows take source rows 0 and 3; four columns take the 4-step ramp 0..3: 0, 0, 1, 2.
  // The fourth column lands outside the 6-wide picture and is skipped.
  raster_scaled_blit(rows.data(), {0, 5, 0, 3}, 1, 2, 3, 6, src, 4, 4, 0, 3, 0, 3);
  const uint8_t expect[4][6] = {{99, 99, 99, 99, 99, 99},
                                {99, 99, 99, 99, 99, 1},   // source 0 leaves 99
                                {99, 99, 99, 12, 12, 13},
                                {99, 99, 99, 99, 99, 99}};
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) EXPECT_EQ(dst[size_t(6 * y + x)], expect[y][x]) << x << "," << y;
  // Source positions outside the source picture are skipped too.
  raster_scaled_blit(rows.data(), {0, 5, 0, 3}, 0, 0, 0, 1, src, 4, 4, 0, 0, 2, 9);
  EXPECT_EQ(dst[0], 2);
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
