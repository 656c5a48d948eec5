/*
 * Checks the pixels left by the disc, circle, ring and span routines. Shapes are drawn into a
 * cleared frame buffer, and the picture is read back as a set of coordinates holding one colour,
 * to be compared with exact shapes, counts or geometric bounds. The count and recolour routines
 * are run over a disc just filled, so the two walks check each other. Clip window and buffer start
 * fresh for each test through the fixture, but tests with several cases clear the buffer between
 * them, and those that load the brightness table zero it afterwards.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "clear_frame_fixture.h"
#include "gfx/circles.h"
#include "gfx/framebuffer.h"
#include "gfx/palette.h"

namespace {

using CirclePixels = std::multiset<std::pair<int, int>>;

class CirclesTest : public ClearFrameTest {
 protected:
  // Scans the whole visible picture, so an exact comparison also catches stray pixels far from the
  // shape. The colour must differ from 0, the cleared background, or the background would be
  // returned too.
  static std::set<std::pair<int, int>> pixels_of(uint8_t colour) {
    std::set<std::pair<int, int>> p;
    for (int y = 0; y < kScreenHeight; ++y)
      for (int x = 0; x < kScreenWidth; ++x)
        if (g_screen_rows[y][x] == colour) p.insert({x, y});
    return p;
  }
};

TEST_F(CirclesTest, DiscsAreSpansOfTheMidpointWalk) {
  struct Case {
    int r;
    std::set<std::pair<int, int>> pixels;
  } cases[] = {
      {0, {{50, 50}}},
      {1, {{50, 49}, {49, 50}, {50, 50}, {51, 50}, {50, 51}}},  // the plus sign
      {2, {{49, 48}, {50, 48}, {51, 48}, {48, 49}, {49, 49}, {50, 49}, {51, 49}, {52, 49},
           {48, 50}, {49, 50}, {50, 50}, {51, 50}, {52, 50}, {48, 51}, {49, 51}, {50, 51},
           {51, 51}, {52, 51}, {49, 52}, {50, 52}, {51, 52}}},
  };
  for (const Case& c : cases) {
    std::memset(g_frame_buffer, 0, kFrameBufferBytes);
    disc_fill(50, 50, c.r, 7);
    EXPECT_EQ(pixels_of(7), c.pixels) << "r " << c.r;
    // The count walks the same disc by itself and must agree with the fill: for radius 2 that is 3
    // + 5 + 5 + 5 + 3 = 21.
    EXPECT_EQ(disc_count_colour(50, 50, c.r, 7), int(c.pixels.size())) << "r " << c.r;
  }
}

TEST_F(CirclesTest, EveryDiscRowIsVisitedOnce) {
  // Recolouring 0 -> 1 -> 2 ... twice over a row would show up as a count mismatch.
  for (int r : {3, 7, 20, 100}) {
    std::memset(g_frame_buffer, 0, kFrameBufferBytes);
    disc_fill(300, 240, r, 4);
    int filled = int(pixels_of(4).size());
    // The set holds a pixel once however often it was drawn, while the counter adds up each row it
    // walks, so a row visited twice makes the count exceed the set's size.
    EXPECT_EQ(disc_count_colour(300, 240, r, 4), filled) << r;
    disc_recolour(300, 240, r, 4, 9);
    EXPECT_EQ(int(pixels_of(9).size()), filled) << r;
    EXPECT_TRUE(pixels_of(4).empty()) << r;
  }
}

TEST_F(CirclesTest, CircleOfRadiusZeroIsTheCentre) {
  circle_draw(10, 10, 0, 3);
  EXPECT_EQ(pixels_of(3), (std::set<std::pair<int, int>>{{10, 10}}));
}

// The midpoint walk's own pixels, row by row from the top ('#' set), for radii 3 and 5.
TEST_F(CirclesTest, CirclesOfTheMidpointWalk) {
  struct Case {
    int r;
    std::vector<std::string> rows;
  } cases[] = {
      {3, {"..###..", ".#...#.", "#.....#", "#.....#", "#.....#", ".#...#.", "..###.."}},
      {5, {"...#####...", "..#.....#..", ".#.......#.", "#.........#", "#.........#", "#.........#",
           "#.........#", "#.........#", ".#.......#.", "..#.....#..", "...#####..."}},
  };
  for (const Case& c : cases) {
    std::memset(g_frame_buffer, 0, kFrameBufferBytes);
    circle_draw(50, 60, c.r, 3);
    std::vector<std::string> rows;
    // Reads one row beyond the circle at top and bottom, but no column beyond its sides; the total
    // below covers those.
    for (int y = 60 - c.r - 1; y <= 60 + c.r + 1; ++y) {
      std::string row;
      for (int x = 50 - c.r; x <= 50 + c.r; ++x) row += g_screen_rows[y][x] == 3 ? '#' : '.';
      rows.push_back(row);
    }
    std::vector<std::string> want = c.rows;  // with a blank row above and below
    const std::string blank(size_t(2 * c.r + 1), '.');
    want.insert(want.begin(), blank);
    want.push_back(blank);
    EXPECT_EQ(rows, want) << "r " << c.r;
    // Radius 3 gives 3 + 5 * 2 + 3 = 16 pixels, radius 5 gives 5 + 9 * 2 + 5 = 28.
    EXPECT_EQ(pixels_of(3).size(), size_t(c.r == 3 ? 16 : 28)) << "nothing outside the box";
  }
}

TEST_F(CirclesTest, CircleIsSymmetricAndOnTheRadius) {
  circle_draw(100, 100, 10, 3);
  auto p = pixels_of(3);
  EXPECT_TRUE(p.count({110, 100}) && p.count({90, 100}) && p.count({100, 110}) &&
              p.count({100, 90}));
  for (auto [x, y] : p) {
    // Mirrors left-right and top-bottom about 100, then swaps the two offsets: (110, 103) needs
    // (90, 103), (110, 97) and (103, 110). Together these cover all eight octants.
    EXPECT_TRUE(p.count({200 - x, y}) && p.count({x, 200 - y}) &&
                p.count({100 + (y - 100), 100 + (x - 100)}));
    int d2 = (x - 100) * (x - 100) + (y - 100) * (y - 100);
    EXPECT_GE(d2, 8 * 8);
    EXPECT_LE(d2, 11 * 11);
  }
}

TEST_F(CirclesTest, HalfHeightEllipseHalvesRows) {
  circle_draw_half(100, 100, 5, 3);
  auto p = pixels_of(3);
  // The starting extremes lie outside the picture, so an empty drawing fails the bounds below.
  int top = 1000, bottom = -1, left = 1000, right = -1;
  for (auto [x, y] : p) {
    top = std::min(top, y), bottom = std::max(bottom, y);
    left = std::min(left, x), right = std::max(right, x);
  }
  // The radius of 5 is the vertical one; the half-width is twice that, 10.
  EXPECT_EQ(left, 90);
  EXPECT_EQ(right, 110);
  EXPECT_EQ(bottom, 105);  // (200 + 10) >> 1
  EXPECT_EQ(top, 94);      // (200 - 10 - 1) >> 1
  EXPECT_TRUE(p.count({110, 100}) && p.count({110, 99}));  // v = 0: rows y and y - 1
}

TEST_F(CirclesTest, SpansClipToTheClipWindow) {
  clip_set(10, 20, 30, 40);  // x 10-30, y 20-40
  struct Case {
    int x1, x2, y, drawn;
  } cases[] = {
      {0, 100, 25, 21},  // both ends clamped
      {12, 14, 25, 3},   // inside
      {0, 9, 25, 0},     // wholly left
      {31, 50, 25, 0},   // wholly right
      {12, 14, 19, 0},   // row above
      {12, 14, 41, 0},   // row below
      {30, 30, 40, 1},   // corners are inclusive
  };
  for (const Case& c : cases) {
    std::memset(g_frame_buffer, 0, kFrameBufferBytes);
    span_fill_clipped(c.x1, c.x2, c.y, 6);
    EXPECT_EQ(int(pixels_of(6).size()), c.drawn) << c.x1 << ".." << c.x2 << " row " << c.y;
    EXPECT_EQ(span_count_colour(c.x1, c.x2, c.y, 6), c.drawn);
  }
  std::memset(g_frame_buffer, 0, kFrameBufferBytes);
  // The window's farthest corner, (30, 40), is about 28 from the centre, well within 50, so the
  // disc covers all 21 by 21 pixels.
  disc_fill(10, 20, 50, 6);  // only the window's part
  EXPECT_EQ(int(pixels_of(6).size()), 21 * 21);
  // Column 9 is just left of the window and is dropped; the next plot hits the inclusive corner.
  plot_clipped(9, 20, 8);
  plot_clipped(10, 20, 8);
  EXPECT_EQ(pixels_of(8).size(), 1u);
}

TEST_F(CirclesTest, DitherBitDrawsEveryOtherPixel) {
  span_fill_clipped(100, 109, 50, kSpanDither | 6);
  // The dither bit is not stored with the colour: the five pixels read back as plain 6.
  EXPECT_EQ(pixels_of(6).size(), 5u);
}

TEST_F(CirclesTest, ShadeGoesThroughTheBrightnessTable) {
  for (int i = 0; i < 256; ++i) g_brightness_table[5][i] = uint8_t(255 - i);
  gl_span(0, 639, 10, 3);
  // Row 5 of the table turns 3 into 255 - 3 = 252; columns 4 and 10 show that both span ends are
  // inclusive and nothing beyond is touched.
  span_shade(5, 9, 10, 5);
  EXPECT_EQ(g_screen_rows[10][4], 3);
  EXPECT_EQ(g_screen_rows[10][5], 252);
  EXPECT_EQ(g_screen_rows[10][9], 252);
  EXPECT_EQ(g_screen_rows[10][10], 3);
  std::memset(g_brightness_table, 0, sizeof g_brightness_table);
}

TEST_F(CirclesTest, RingShadeDarkensTheRingOnce) {
  // Table row 1 adds one to every colour, so a pixel darkened twice would show 2.
  for (int i = 0; i < 255; ++i) g_brightness_table[1][i] = uint8_t(i + 1);
  ring_shade(200, 200, 30, 6, 1);
  EXPECT_TRUE(pixels_of(2).empty());
  auto ring = pixels_of(1);
  // The ring lies within the outer disc and includes no point well inside the inner one.
  std::memset(g_frame_buffer, 0, kFrameBufferBytes);
  // The disc reuses colour 1, hence the clear above; the ring's pixels are already copied out.
  disc_fill(200, 200, 30, 1);
  auto outer = pixels_of(1);
  for (auto p : ring) EXPECT_TRUE(outer.count(p));
  for (auto [x, y] : ring) EXPECT_GE((x - 200) * (x - 200) + (y - 200) * (y - 200), 23 * 23);
  // Outer radius 30 less thickness 6 is 24, and that inner edge still belongs to the ring: on the
  // centre row it runs from 170 to 176.
  EXPECT_TRUE(ring.count({170, 200}) && ring.count({176, 200}) && !ring.count({177, 200}));
  EXPECT_TRUE(ring.count({230, 200}) && ring.count({224, 200}));
  EXPECT_TRUE(ring.count({200, 170}) && ring.count({200, 230}));

  // Thickness zero, negative, or not below the radius draws nothing, nor does radius 255. Table
  // row 1 is still loaded, so any shading would turn the background to 1.
  struct Guard {
    int r, thickness;
  } guards[] = {{30, 0}, {255, 10}, {10, 10}, {10, 12}, {30, -1}};
  for (const Guard& g : guards) {
    std::memset(g_frame_buffer, 0, kFrameBufferBytes);
    ring_shade(300, 240, g.r, g.thickness, 1);
    EXPECT_TRUE(pixels_of(1).empty()) << g.r << " " << g.thickness;
  }
  std::memset(g_brightness_table, 0, sizeof g_brightness_table);
}

}  // namespace
