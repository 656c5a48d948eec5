#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "clear_frame_fixture.h"
#include "gfx/framebuffer.h"
#include "gfx/gauges.h"

namespace {

class GaugesTest : public ClearFrameTest {};

TEST_F(GaugesTest, SegmentBarColoursByPercentages) {
  // 10 segments of 3 x 2 (inclusive: 4 x 3 pixels), 8 pixels apart on row 100.
  std::vector<int> bar = {10, 3, 2};
  for (int k = 0; k < 10; ++k) bar.insert(bar.end(), {20 + 8 * k, 100});
  struct Case {
    int p1, p2;
    std::vector<int> colours;
  } cases[] = {
      {30, 60, {10, 10, 10, 95, 95, 95, 64, 64, 64, 64}},
      {0, 0, {64, 64, 64, 64, 64, 64, 64, 64, 64, 64}},
      {100, 150, {10, 10, 10, 10, 10, 10, 10, 10, 10, 10}},  // beyond n never drawn twice
      {60, 30, {10, 10, 10, 64, 64, 64, 64, 64, 64, 64}},    // drawn in order: 64 last
      {39, 41, {10, 10, 10, 95, 64, 64, 64, 64, 64, 64}},    // truncated
  };
  for (const Case& c : cases) {
    std::memset(g_frame_buffer, 0, kFrameBufferBytes);
    gl_segment_bar(bar.data(), c.p1, c.p2);
    for (int k = 0; k < 10; ++k) {
      int x = 20 + 8 * k;
      EXPECT_EQ(g_screen_rows[100][x], c.colours[k]) << c.p1 << "/" << c.p2 << " seg " << k;
      EXPECT_EQ(g_screen_rows[102][x + 3], c.colours[k]);  // far corner included
      EXPECT_EQ(g_screen_rows[103][x], 0);
      EXPECT_EQ(g_screen_rows[100][x + 4], 0);
    }
  }
}

TEST_F(GaugesTest, SevenSegmentDigits) {
  // Box 100-120 x 100-140; the middle pixel of each segment, in bit order.
  const int probe[7][2] = {{110, 101}, {119, 110}, {119, 130}, {110, 139},
                           {101, 130}, {101, 110}, {110, 120}};
  // Joints of the outline: x, y and the segments that meet there.
  const int joints[6][3] = {{119, 101, 0x03}, {119, 120, 0x46}, {119, 139, 0x0C},
                            {101, 139, 0x18}, {101, 120, 0x70}, {101, 101, 0x21}};
  struct Case {
    int digit;
    unsigned lit;
  } cases[] = {{8, 0x7F}, {1, 0x06}, {0, 0x3F}, {7, 0x07}, {2, 0x5B}, {4, 0x66}};
  for (const Case& c : cases) {
    std::memset(g_frame_buffer, 0, kFrameBufferBytes);
    gl_seven_segment(110, 120, 20, 40, c.digit);
    for (int s = 0; s < 7; ++s)
      EXPECT_EQ(g_screen_rows[probe[s][1]][probe[s][0]], (c.lit >> s) & 1 ? 79 : 64)
          << "digit " << c.digit << " segment " << s;
    // Where segments meet, a lit one shows over an unlit one.
    for (const auto& j : joints)
      EXPECT_EQ(g_screen_rows[j[1]][j[0]], (c.lit & unsigned(j[2])) ? 79 : 64)
          << "digit " << c.digit << " joint " << j[0] << "," << j[1];
    EXPECT_EQ(g_screen_rows[99][110], 0);
    EXPECT_EQ(g_screen_rows[120][121], 0);
  }
}

TEST_F(GaugesTest, RampLineRisesFromTheTop) {
  struct Case {
    int rows;
    std::vector<int> colours;  // row y, y - 1, ...
  } cases[] = {
      {6, {64, 64, 65, 65, 65, 65}},
      {4, {64, 64, 64, 64}},
      {5, {64, 65, 65, 65, 65}},
      {9, {64, 65, 65, 65, 65, 66, 66, 66, 66}},
      {1, {64}},
  };
  for (const Case& c : cases) {
    std::memset(g_frame_buffer, 0, kFrameBufferBytes);
    gl_ramp_line(50, 200, c.rows, 64);
    for (int k = 0; k < c.rows; ++k)
      for (int x = 50; x <= 53; ++x)
        EXPECT_EQ(g_screen_rows[200 - k][x], c.colours[k]) << c.rows << " row " << k;
    EXPECT_EQ(g_screen_rows[200][54], 0);
    EXPECT_EQ(g_screen_rows[200 - c.rows][50], 0);
    EXPECT_EQ(g_screen_rows[201][50], 0);
  }
  // Clipped like the other drawing.
  std::memset(g_frame_buffer, 0, kFrameBufferBytes);
  gl_ramp_line(638, 2, 6, 64);
  EXPECT_EQ(g_screen_rows[0][639], 65);
}

}  // namespace
