/*
 * Checks palette fades, the red filter and colour cycling by the palettes they send out. The
 * fixture points the g_screen_dacs hook at a recorder that keeps a copy of each palette in g_set
 * and then passes it on to the display, so a test can compare the sequence of steps as well as the
 * final colours. The tests share g_set, so SetUp empties it and a test clears it again between
 * cases.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "screens_fixture.h"

namespace {

// Every palette the screens set, whole (entries from first on).
struct SetPalette {
  int first, count;
  std::vector<uint8_t> rgb;
};
std::vector<SetPalette> g_set;
void record(int first, int count, const uint8_t* rgb) {
  g_set.push_back({first, count, std::vector<uint8_t>(rgb, rgb + 3 * count)});
  fg_setdacs(first, count, rgb);
}

class ScreenPalette : public ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    g_set.clear();
    // Entry 10 shows (10, 0, 63) before the fades.
    std::array<uint8_t, 768> start{};
    start[30] = 10;
    start[32] = 63;
    // Set straight through fg_setdacs, ahead of the hook below, so the starting palette is not
    // recorded as a step.
    fg_setdacs(0, 256, start.data());
    g_screen_dacs = record;
  }
};

TEST_F(ScreenPalette, FadesSetStepsPalettesTruncatingTowardZero) {
  std::array<uint8_t, 768> target{};
  target[30] = 3;
  target[31] = 7;
  for (const auto& [steps, palettes] : {std::pair{0, 1}, {1, 1}, {-3, 1}, {8, 8}}) {
    // The round before left entry 10 at the target, so it is put back, again past the recorder.
    // Step counts of 0 and below still give one palette, the target itself.
    fg_setdacs(10, 1, std::array<uint8_t, 3>{10, 0, 63}.data());
    g_set.clear();
    fade_palette(0, 256, steps, target.data());
    ASSERT_EQ(int(g_set.size()), palettes) << steps;
    EXPECT_EQ(g_set.back().rgb, std::vector<uint8_t>(target.begin(), target.end())) << steps;
  }
  // Entry 10 over the 8 steps: 10 + (3 - 10) x i / 8 and so on, each quotient cut toward 0.
  const std::vector<std::array<int, 3>> expected = {{10, 0, 56}, {9, 1, 48}, {8, 2, 40}, {7, 3, 32},
                                                    {6, 4, 24},  {5, 5, 16}, {4, 6, 8},  {3, 7, 0}};
  // g_set still holds the last round, the one with 8 steps. At step 2 red is 10 + (-14 / 8) = 10 -
  // 1 = 9, where rounding down would give 8.
  for (size_t i = 0; i < expected.size(); ++i) {
    const std::vector<uint8_t>& p = g_set[i].rgb;
    EXPECT_EQ((std::array<int, 3>{p[30], p[31], p[32]}), expected[i]) << "step " << i + 1;
  }
  EXPECT_EQ(g_screen_palette[30], 3);
}

TEST_F(ScreenPalette, FadesOfARangeAndToBlack) {
  std::array<uint8_t, 6> target = {1, 2, 3, 4, 5, 6};
  fade_palette(100, 2, 1, target.data());
  ASSERT_EQ(g_set.size(), 1u);
  EXPECT_EQ(g_set[0].first, 100);
  EXPECT_EQ(g_set[0].count, 2);
  EXPECT_EQ(g_screen_palette[300], 1);
  EXPECT_EQ(g_screen_palette[305], 6);
  uint8_t shown[6];
  fg_getdacs(100, 102, shown);
  EXPECT_EQ(std::vector<uint8_t>(shown, shown + 6), std::vector<uint8_t>(target.begin(), target.end()));
  // Past the last entry the range is cut; null is black.
  g_set.clear();
  // Only entries 250 to 255 are left, 6 of the 10 asked for, hence 18 zero bytes.
  fade_palette(250, 10, 1, nullptr);
  ASSERT_EQ(g_set.size(), 1u);
  EXPECT_EQ(g_set[0].count, 6);
  EXPECT_EQ(g_set[0].rgb, std::vector<uint8_t>(18, 0));
}

TEST_F(ScreenPalette, TheRedFilterSetsGreyAsRedAndKeepsTheUnfilteredTarget) {
  g_palette_filter = palette_filter_red;
  const std::vector<std::array<uint8_t, 3>> colours = {{63, 63, 63}, {10, 20, 30}, {0, 1, 0}, {0, 0, 10}, {63, 0, 0}};
  const std::vector<int> red = {63, 18, 0, 1, 18};  // (30 R + 59 G + 11 B) / 100
  std::array<uint8_t, 768> target{};
  for (size_t i = 0; i < colours.size(); ++i)
    for (int k = 0; k < 3; ++k) target[3 * (i + 1) + k] = colours[i][k];
  fade_palette(0, 256, 4, target.data());
  // This reference holds only until the next palette is recorded, since push_back may move the
  // elements; set_palette_now below records one.
  const std::vector<uint8_t>& shown = g_set.back().rgb;
  for (size_t i = 0; i < colours.size(); ++i) {
    EXPECT_EQ(shown[3 * (i + 1)], red[i]) << i;
    EXPECT_EQ(shown[3 * (i + 1) + 1], 0);
    EXPECT_EQ(shown[3 * (i + 1) + 2], 0);
  }
  EXPECT_TRUE(std::equal(target.begin(), target.end(), g_screen_palette));
  set_palette_now(target.data());
  // Byte 6 is the red of entry 2, colour (10, 20, 30): (300 + 1180 + 330) / 100 = 18 is shown,
  // while screen_palette() keeps the 10.
  EXPECT_EQ(g_set.back().rgb[6], 18);
  EXPECT_EQ(screen_palette()[6], 10);
}

TEST_F(ScreenPalette, ASixColourCycleStepsBackAndForthInTheFullScreenBuildOnly) {
  std::array<uint8_t, 18> table{};
  for (int i = 0; i < 6; ++i) table[3 * i] = uint8_t(i);  // red = the position
  ColourCycle cycle;
  colour_cycle_init(&cycle, 247, 6, table.data(), 2);
  g_video_flag = 1;
  tick_count();  // the clock starts at 0 ms
  std::vector<int> shown;
  for (int n = 0; n < 13; ++n) {
    g_test_clock_ms += 64;  // two ticks
    colour_cycle_step(&cycle);
    colour_cycle_step(&cycle);  // not due again within the same tick
    ASSERT_EQ(g_set.size(), size_t(n + 1));
    EXPECT_EQ(g_set.back().first, 247);
    shown.push_back(g_set.back().rgb[0]);
  }
  // Position 5 shows twice at its turn, position 0 only once.
  EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 3, 4, 5, 5, 4, 3, 2, 1, 0, 1}));

  g_video_flag = 0;
  g_set.clear();
  colour_cycle_init(&cycle, 247, 6, table.data(), 2);
  for (int n = 0; n < 10; ++n) {
    g_test_clock_ms += 64;
    colour_cycle_step(&cycle);
  }
  EXPECT_TRUE(g_set.empty());
}

}  // namespace
