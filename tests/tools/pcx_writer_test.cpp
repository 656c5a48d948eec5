/*
 * Encodes pictures to PCX in memory and reads them back with the game's own loader, then checks
 * single bytes of the file and the pictures the encoder refuses. Refusal is an empty result, and a
 * line length of 0 leaves the choice to the encoder.
 */
#include <gtest/gtest.h>

#include <vector>

#include "host/crt.h"
#include "i32/pcx.h"
#include "tools/pcx_writer.h"

namespace {

// The pattern number also seeds the generator, so a failing picture comes out the same on the next
// run.
PcxPicture picture(int w, int h, int pattern) {
  PcxPicture p;
  p.width = w;
  p.height = h;
  p.pixels.resize(size_t(w) * h);
  crt_srand(uint32_t(pattern));
  for (size_t i = 0; i < p.pixels.size(); ++i) {
    switch (pattern) {
      // In PCX a byte with both top bits set is a run count, so a lone pixel of 192 or more must
      // itself be written as a run of one.
      case 0: p.pixels[i] = uint8_t(i % 7 < 4 ? 200 : i);  break;  // runs and high literals
      case 1: p.pixels[i] = uint8_t(crt_rand());            break;  // few runs
      // A run count has six bits, so 100 equal pixels need more than one run.
      default: p.pixels[i] = uint8_t(i / 100);              break;  // long runs across 63
    }
  }
  for (int i = 0; i < 768; ++i) p.palette[i] = uint8_t((i * 7) & 63);
  return p;
}

TEST(PcxWriter, RoundTripsPixelExact) {
  struct Case {
    int width, height, bytes_per_line, pattern;
  } cases[] = {
      {640, 480, 0, 0},
      {1, 1, 0, 1},      // odd: padded to 2
      {33, 17, 0, 1},
      {640, 3, 642, 2},  // explicitly wider scan lines
      {199, 5, 250, 0},
      {64, 64, 0, 2},
  };
  for (const Case& c : cases) {
    PcxPicture p = picture(c.width, c.height, c.pattern);
    std::vector<uint8_t> file = pcx_encode(p, c.bytes_per_line);
    ASSERT_FALSE(file.empty());
    v_Pcx pcx{};
    ASSERT_EQ(v_PcxLoadFromMemory(file.data(), file.size(), &pcx), 1) << c.width;
    // The default length is the width rounded up to even: 33 gives 34, 640 stays 640.
    int bpl = c.bytes_per_line ? c.bytes_per_line : c.width + (c.width & 1);
    EXPECT_EQ(pcx.header.bytes_per_line, bpl);
    EXPECT_EQ(pcx.header.xmax - pcx.header.xmin + 1, c.width);
    EXPECT_EQ(pcx_rows(pcx.header), c.height);
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width; ++x)
        ASSERT_EQ(pcx.image[y * bpl + x], p.pixels[y * c.width + x]) << x << "," << y;
      for (int x = c.width; x < bpl; ++x) ASSERT_EQ(pcx.image[y * bpl + x], 0);
    }
    EXPECT_TRUE(std::equal(p.palette.begin(), p.palette.end(), pcx.palette));
    v_PcxFree(&pcx);
  }
}

TEST(PcxWriter, RunsStayInsideScanLinesAndPaletteBlockIsMarked) {
  PcxPicture p = picture(3, 2, 2);  // every pixel 0: one run per line
  std::vector<uint8_t> file = pcx_encode(p, 4);
  ASSERT_EQ(file.size(), 128u + 4 + 1 + 768);
  // 0xC0 plus a count of 4: three pixels and one padding byte, both 0, share a run. A run crossing
  // the line end would have counted 8.
  EXPECT_EQ(file[128], 0xC4);
  EXPECT_EQ(file[130], 0xC4);
  EXPECT_EQ(file[132], 12);
  EXPECT_EQ(file[133 + 1], 7 << 2);        // component 7 widened to 8 bits
  // 21 << 2 is 84, and the top bit makes it 85.
  EXPECT_EQ(file[133 + 3], (21 << 2) | 1);  // 21: its top bit repeats below
}

TEST(PcxWriter, RefusesPicturesThatDoNotFit) {
  PcxPicture p = picture(10, 2, 0);
  EXPECT_TRUE(pcx_encode(p, 9).empty());     // shorter than the width
  EXPECT_TRUE(pcx_encode(p, 70000).empty());
  // Leaves 19 pixels for a 10 x 2 picture.
  p.pixels.pop_back();
  EXPECT_TRUE(pcx_encode(p).empty());
  EXPECT_TRUE(pcx_encode(PcxPicture{}).empty());
}

}  // namespace
