#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "clear_frame_fixture.h"
#include "gfx/effects.h"
#include "gfx/framebuffer.h"
#include "host/crt.h"
#include "render/animate.h"

namespace fs = std::filesystem;

namespace {

class EffectsTest : public ClearFrameTest {
 protected:
  void SetUp() override {
    ClearFrameTest::SetUp();
    animate_init();
  }

  // Row r of the rectangle at (10, 20), 8 wide, holds colour 100 + r.
  static void paint_rows(int h) {
    for (int r = 0; r < h; ++r) std::memset(g_screen_rows[20 + r] + 10, 100 + r, 8);
  }
  static std::vector<int> row_colours(int h) {
    std::vector<int> c;
    for (int r = 0; r < h; ++r) {
      for (int x = 11; x < 18; ++x) EXPECT_EQ(g_screen_rows[20 + r][x], g_screen_rows[20 + r][10]);
      c.push_back(g_screen_rows[20 + r][10]);
    }
    return c;
  }
  // A seed whose next draw of the squeeze test is (not) divisible by 10.
  static void seed_for_squeeze(bool squeeze_allowed) {
    for (uint32_t s = 1;; ++s) {
      crt_srand(s);
      bool allowed = crt_rand() % 10 != 0;
      if (allowed == squeeze_allowed) {
        crt_srand(s);
        return;
      }
    }
  }
};

TEST_F(EffectsTest, NoiseFollowsThePatternTable) {
  for (int i = 0; i < kNoiseTableWords; ++i) g_noise_table[i] = int16_t(0xFFFF);
  // Find a seed for dense mode (the second draw divisible by 6).
  uint32_t seed = 1;
  for (;; ++seed) {
    crt_srand(seed);
    crt_rand();
    if (crt_rand() % 6 == 0) break;
  }
  crt_srand(seed);
  gl_static_noise(100, 100, 139, 104);
  for (int y = 99; y <= 105; ++y)
    for (int x = 99; x <= 140; ++x) {
      bool inside = y >= 100 && y <= 104 && x >= 100 && x <= 139;
      EXPECT_EQ(g_screen_rows[y][x], inside ? kNoiseColour : 0) << x << "," << y;
    }

  // With one bit in the table, dense rows show one pixel in every 16 of the pattern stream.
  for (int i = 0; i < kNoiseTableWords; ++i) g_noise_table[i] = 1;
  std::memset(g_frame_buffer, 0, kFrameBufferBytes);
  crt_srand(seed);
  gl_static_noise(0, 0, 15, 3);
  for (int y = 0; y < 4; ++y) {
    EXPECT_EQ(g_screen_rows[y][0], kNoiseColour);
    for (int x = 1; x < 16; ++x) EXPECT_EQ(g_screen_rows[y][x], 0);
  }
  gl_static_noise(10, 10, 5, 20);  // reversed: nothing
  gl_static_noise(600, 470, 700, 490);  // outside the buffer: nothing
}

// Sparse mode (seed 4: the second draw is not divisible by 6): a row shows a streak only when
// its draw is divisible by 10, from a drawn start for a drawn length. With every pattern bit
// set, the streaks are the covered spans: 40 wide over 20 rows gives rows 6, 9 and 19.
TEST_F(EffectsTest, SparseNoiseStreaksOnSomeRows) {
  for (int i = 0; i < kNoiseTableWords; ++i) g_noise_table[i] = int16_t(0xFFFF);
  crt_srand(4);
  gl_static_noise(100, 100, 139, 119);
  struct Streak {
    int row, start, length;
  } streaks[] = {{6, 20, 19}, {9, 2, 23}, {19, 11, 3}};
  for (int y = 99; y <= 120; ++y)
    for (int x = 99; x <= 140; ++x) {
      bool set = false;
      for (const Streak& s : streaks)
        set = set || (y == 100 + s.row && x >= 100 + s.start && x < 100 + s.start + s.length);
      EXPECT_EQ(g_screen_rows[y][x], set ? kNoiseColour : 0) << x << "," << y;
    }
}

TEST_F(EffectsTest, RollAlone) {
  const int h = 10;
  paint_rows(h);
  uint8_t roll = 2, squeeze = 0;
  gl_interference(10, 20, 17, 29, &roll, &squeeze);
  EXPECT_EQ(roll, 1);
  // d = 4: the last four rows, the band of 18, then the first rows, cut to h.
  EXPECT_EQ(row_colours(h), (std::vector<int>{106, 107, 108, 109, 18, 18, 18, 18, 100, 101}));
}

TEST_F(EffectsTest, SqueezeAloneAndItsRandomSkip) {
  const int h = 12;
  paint_rows(h);
  uint8_t roll = 0, squeeze = 5;
  seed_for_squeeze(true);
  gl_interference(10, 20, 17, 31, &roll, &squeeze);
  EXPECT_EQ(squeeze, 4);
  // m = min(5, 12 / 6) = 2: rows 4-8 take work rows 0, 2, 4, 7, 10, the five samples of the
  // ramp over 0..12.
  EXPECT_EQ(row_colours(h),
            (std::vector<int>{0, 0, 0, 0, 100, 102, 104, 107, 110, 0, 0, 0}));

  paint_rows(h);
  seed_for_squeeze(false);
  gl_interference(10, 20, 17, 31, &roll, &squeeze);
  EXPECT_EQ(squeeze, 4);  // skipped this time
  EXPECT_EQ(row_colours(h)[0], 100);
}

TEST_F(EffectsTest, RollThenSqueezeUsesTheRolledCopy) {
  const int h = 6;
  paint_rows(h);
  uint8_t roll = 1, squeeze = 1;
  seed_for_squeeze(true);
  gl_interference(10, 20, 17, 25, &roll, &squeeze);
  EXPECT_EQ(roll, 0);
  EXPECT_EQ(squeeze, 0);
  // Rolled copy: 104 105 18 18 18 18 100 101 102 103; m = 1: rows 2-4 take work rows 0, 2, 4.
  EXPECT_EQ(row_colours(h), (std::vector<int>{0, 0, 104, 18, 18, 0}));
}

TEST_F(EffectsTest, BadRectanglesAreLeftAlone) {
  uint8_t roll = 3, squeeze = 3;
  gl_interference(600, 470, 700, 490, &roll, &squeeze);
  gl_interference(10, 10, 5, 20, &roll, &squeeze);
  gl_interference(10, 10, 20, 20, nullptr, &squeeze);
  EXPECT_EQ(roll, 3);
  EXPECT_EQ(squeeze, 3);
}

// The screenshot is a stub: with or without the PICS folder it writes no file and leaves the
// picture as it was.
TEST_F(EffectsTest, ScreenshotWritesNothing) {
  const fs::path old = fs::current_path();
  const fs::path dir = fs::path(testing::TempDir()) / ("vork_shot_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  fs::current_path(dir);
  std::memset(g_screen_rows[7] + 3, 42, 5);
  std::vector<uint8_t> before(g_frame_buffer, g_frame_buffer + kFrameBufferBytes);
  gl_screenshot();
  fs::create_directory("PICS");
  gl_screenshot();
  const bool empty = fs::is_empty("PICS");
  const bool only_pics = std::distance(fs::directory_iterator("."), fs::directory_iterator()) == 1;
  fs::current_path(old);
  fs::remove_all(dir);
  EXPECT_TRUE(empty);
  EXPECT_TRUE(only_pics);
  EXPECT_TRUE(std::equal(before.begin(), before.end(), g_frame_buffer));
}

}  // namespace
