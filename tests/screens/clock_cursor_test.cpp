#include <gtest/gtest.h>

#include "screens_fixture.h"

namespace {

using ScreenClock = ScreensTest;
using ScreenCursor = ScreensTest;

// Read every 6 ms, the clock keeps what is left of each reading: after n readings 6 n ms have
// gone, 6 n / 32 ticks, also while the millisecond counter wraps.
TEST_F(ScreenClock, ReadEverySixMillisecondsItLosesNoTimeAcrossTheWrap) {
  for (uint32_t start : {0u, 0xFFFFFFFFu - 3000u}) {
    tick_count_reset();
    g_test_clock_ms = start;
    ASSERT_EQ(tick_count(), 0);
    for (int n = 1; n <= 2000; ++n) {
      g_test_clock_ms += 6;
      ASSERT_EQ(tick_count(), 6 * n / 32) << "reading " << n << " from " << start;
    }
  }
  // Readings far apart count the whole time.
  g_test_clock_ms += 32000;
  EXPECT_EQ(tick_count(), 12000 / 32 + 1000);
}

TEST_F(ScreenCursor, TheArrowInTheCursorColour) {
  set_mouse_cursor(246);
  EXPECT_EQ(mouse_cursor_colour(), 246);
  const uint8_t* screen = mouse_cursor_masks();
  const uint8_t* cursor = screen + 256;
  // (row, column, screen mask, cursor mask)
  const struct {
    int r, c, screen, cursor;
  } kPixels[] = {{0, 0, 255, 0}, {0, 1, 0, 0},   {0, 3, 255, 0},  {1, 2, 0, 246}, {8, 9, 0, 246},
                 {8, 10, 0, 0},  {10, 4, 0, 0},  {11, 4, 255, 0}, {14, 8, 0, 246}, {15, 15, 255, 0}};
  for (const auto& p : kPixels) {
    EXPECT_EQ(screen[p.r * 16 + p.c], p.screen) << p.r << "," << p.c;
    EXPECT_EQ(cursor[p.r * 16 + p.c], p.cursor) << p.r << "," << p.c;
  }
  set_mouse_cursor(15);
  EXPECT_EQ(cursor[1 * 16 + 2], 15);
}

}  // namespace
