#include <gtest/gtest.h>

#include <algorithm>

#include "tools/palette_data.h"

namespace {

int brightness(const PaletteImage& p, int e) {
  return std::max({p[size_t(3 * e)], p[size_t(3 * e + 1)], p[size_t(3 * e + 2)]});
}

TEST(PaletteData, DescriptionGivesEntriesAndRamps) {
  PaletteImage p;
  std::string error;
  ASSERT_TRUE(palette_image_from_text("set 3 1 2 3 # a comment\nramp 10 13 0 0 0 3 6 63\n", &p, &error)) << error;
  EXPECT_EQ(p[9], 1);
  EXPECT_EQ(p[11], 3);
  const uint8_t ramp[12] = {0, 0, 0, 1, 2, 21, 2, 4, 42, 3, 6, 63};
  EXPECT_TRUE(std::equal(ramp, ramp + 12, p.begin() + 30));
  EXPECT_EQ(p[3 * 200], 0);
}

TEST(PaletteData, BadLinesAreRefusedWithTheirNumber) {
  const char* bad[] = {"set 256 1 1 1", "set 1 64 0 0", "ramp 20 10 0 0 0 1 1 1", "ramp 1 2 3", "colour 1 2 3 4",
                       "set 1 2 x 4"};
  for (const char* text : bad) {
    PaletteImage p;
    std::string error;
    EXPECT_FALSE(palette_image_from_text(std::string("\n") + text, &p, &error)) << text;
    EXPECT_EQ(error.rfind("line 2:", 0), 0u) << error;
  }
}

TEST(PaletteData, DefaultPaletteFollowsTheFixedLayout) {
  PaletteImage p;
  std::string error;
  ASSERT_TRUE(palette_image_from_file(VORK_SOURCE_DIR "/data/palettes/default.txt", &p, &error)) << error;
  EXPECT_EQ(brightness(p, 0), 0);
  EXPECT_EQ(brightness(p, 16), 0);
  EXPECT_EQ(brightness(p, 63), 63);
  for (int e = 17; e <= 63; ++e) EXPECT_GE(brightness(p, e), brightness(p, e - 1)) << e;  // grey ramp rises
  for (int e = 193; e <= 223; ++e) EXPECT_GE(brightness(p, e), brightness(p, e - 1)) << e;
  for (int c = 0; c < 3; ++c) EXPECT_EQ(p[size_t(3 * 255 + c)], 63);
  EXPECT_GT(brightness(p, 254), 0);  // a fog colour
}

}  // namespace
