/*
 * Fills the display with a known pattern and palette, writes it to a PCX file in a scratch
 * directory, and compares the loaded file with the display pixel by pixel.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "host/scripted_input.h"
#include "i32/pcx.h"
#include "screens_fixture.h"
#include "tests/scratch_dir.h"

namespace {

using DisplayShot = ScreensTest;

// The shot of the scripted input reads back as the display's indices and palette.
TEST_F(DisplayShot, ReadsBackAsTheDisplayedIndicesAndPalette) {
  // Each bar of 8 pixels and each row adds 7 to the index, modulo 256, so a picture shifted by one
  // row or one bar would not match.
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; x += 8) host_display_fill_rect(x, y, x + 7, y, uint8_t((x / 8 + y) * 7));
  uint8_t palette[768];
  for (int i = 0; i < 768; ++i) palette[i] = uint8_t(i * 5 % 64);
  fg_setdacs(0, 256, palette);
  const std::filesystem::path dir = make_scratch_dir("vork_shot");
  ASSERT_FALSE(dir.empty());
  const std::string file = (dir / "shot.pcx").string();
  ASSERT_TRUE(host_write_display_pcx(file.c_str()));
  v_Pcx pcx{};
  ASSERT_EQ(v_PcxLoad(file.c_str(), &pcx, 1), 1);
  ASSERT_EQ(pcx_rows(pcx.header), 480);
  ASSERT_EQ(pcx.header.xmax - pcx.header.xmin + 1, 640);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x)
      ASSERT_EQ(pcx.image[size_t(y) * pcx.header.bytes_per_line + size_t(x)], host_display_pixel(x, y)) << x << "," << y;
  // Entries 1-254 as set; 0 and 255 are the display's fixed black and white.
  for (int e = 1; e < 255; ++e)
    for (int k = 0; k < 3; ++k) ASSERT_EQ(pcx.palette[3 * e + k], palette[3 * e + k]) << e;
  // The palette set above has 765 x 5 % 64 = 49 here, so 63 shows the fixed white.
  EXPECT_EQ(pcx.palette[3 * 255], 63);
  v_PcxFree(&pcx);
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

}  // namespace
