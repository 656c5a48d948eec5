#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "clear_frame_fixture.h"
#include "gfx/framebuffer.h"
#include "gfx/hudfont.h"

namespace {

class HudFontTest : public ClearFrameTest {
 protected:

  // The block at (x, y) as text: '.' for 0, '#' for colour ink, 'o' for anything else.
  static std::vector<std::string> block(int x, int y, int w, int h, uint8_t ink) {
    std::vector<std::string> rows;
    for (int r = 0; r < h; ++r) {
      std::string s;
      for (int c = 0; c < w; ++c) {
        uint8_t v = g_screen_rows[y + r][x + c];
        s += v == 0 ? '.' : v == ink ? '#' : 'o';
      }
      rows.push_back(s);
    }
    return rows;
  }
  static std::vector<uint8_t> snapshot() {
    return std::vector<uint8_t>(g_frame_buffer, g_frame_buffer + kScreenWidth * kScreenHeight);
  }
};

TEST_F(HudFontTest, GlyphsArePixelExact) {
  drawfont_text("A1", 10, 10, 0, 1, 9);
  EXPECT_EQ(block(10, 10, 11, 7, 9), (std::vector<std::string>{
                                         "..##....#..",
                                         ".#..#..##..",
                                         ".#..#...#..",
                                         ".####...#..",
                                         ".#..#...#..",
                                         ".#..#...#..",
                                         ".#..#...#..",
                                     }));
  drawfont_text("A", 30, 10, 0, 2, 9);
  EXPECT_EQ(block(30, 10, 4, 5, 9), (std::vector<std::string>{
                                        ".###",
                                        ".#.#",
                                        ".###",
                                        ".#.#",
                                        ".#.#",
                                    }));
}

TEST_F(HudFontTest, WidthsAndFaces) {
  struct Case {
    const char* text;
    int font;
    int width;
  } cases[] = {
      {"ab", 1, 10},   // lower case measures as upper case: (4 + 1) x 2
      {"AB", 1, 10},
      {"AB", 0, 10},   // 0 is the 7-row font
      {"AB", 2, 8},    // even: the 5-row font, (3 + 1) x 2
      {"AB", 3, 10},
      {" ", 1, 3},
      {"", 1, 0},
      {nullptr, 1, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(drawfont_width(c.text, c.font), c.width) << (c.text ? c.text : "null") << c.font;
  EXPECT_EQ(drawfont_face(0).height, 7);
  EXPECT_EQ(drawfont_face(4).height, 5);
  EXPECT_EQ(drawfont_face(5).height, 7);

  drawfont_text("ab", 10, 10, 0, 1, 9);
  auto lower = snapshot();
  std::memset(g_frame_buffer, 0, kFrameBufferBytes);
  drawfont_text("AB", 10, 10, 0, 1, 9);
  EXPECT_EQ(snapshot(), lower);
}

TEST_F(HudFontTest, AlignmentFlags) {
  // "AB" in the 7-row font is 10 x 7.
  struct Case {
    int flags;
    int dx, dy;
  } cases[] = {
      {kDrawFontCentreX | kDrawFontCentreY, -5, -3},
      {kDrawFontRight | kDrawFontBottom, -10, -7},
      {kDrawFontCentreX | kDrawFontRight, -5, 0},   // centre wins over right
      {kDrawFontCentreY | kDrawFontBottom, 0, -3},  // centre wins over bottom
  };
  drawfont_text("AB", 200, 200, 0, 1, 9);
  auto plain = snapshot();
  for (const Case& c : cases) {
    std::memset(g_frame_buffer, 0, kFrameBufferBytes);
    drawfont_text("AB", 200 - c.dx, 200 - c.dy, c.flags, 1, 9);
    EXPECT_EQ(snapshot(), plain) << c.flags;
  }
}

TEST_F(HudFontTest, BackgroundFillsTheTextsBox) {
  drawfont_text("AB", 100, 50, kDrawFontBackground, 1, (5 << 16) | 10);
  int ink = 0, paper = 0;
  for (int y = 49; y <= 57; ++y)
    for (int x = 99; x <= 110; ++x) {
      uint8_t v = g_screen_rows[y][x];
      bool inside = x >= 100 && x < 110 && y >= 50 && y < 57;
      if (!inside) {
        EXPECT_EQ(v, 0) << x << "," << y;
      } else {
        EXPECT_TRUE(v == 5 || v == 10) << x << "," << y;
      }
      ink += v == 10, paper += v == 5;
    }
  EXPECT_EQ(g_screen_rows[50][102], 10);  // top of the A
  EXPECT_EQ(g_screen_rows[50][100], 5);   // its blank column
  EXPECT_EQ(ink + paper, 70);
  // Without the flag the colour's high bits are ignored and the background left alone.
  std::memset(g_frame_buffer, 0, kFrameBufferBytes);
  drawfont_text("AB", 100, 50, 0, 1, (5 << 16) | 10);
  EXPECT_EQ(g_screen_rows[50][100], 0);
  EXPECT_EQ(g_screen_rows[50][102], 10);
}

TEST_F(HudFontTest, ClipsToTheClipWindow) {
  clip_set(100, 100, 104, 102);  // x 100-104, y 100-102
  drawfont_text("AB", 98, 98, kDrawFontBackground, 1, (5 << 16) | 10);
  for (int y = 90; y < 115; ++y)
    for (int x = 90; x < 115; ++x)
      if (x < 100 || x > 104 || y < 100 || y > 102) {
        EXPECT_EQ(g_screen_rows[y][x], 0);
      }
  EXPECT_NE(g_screen_rows[100][100], 0);
  // A string far wider than the screen, and codes above 127, draw clipped without harm.
  clip_reset();
  std::string long_text(1000, 'W');
  long_text += "\xC8\xFF\x80";
  drawfont_text(long_text.c_str(), -50, 470, 0, 1, 3);
  int drawn = 0;
  for (int y = 470; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x) drawn += g_screen_rows[y][x] == 3;
  EXPECT_GT(drawn, 500);
  drawfont_text(nullptr, 0, 0, 0, 1, 3);
}

}  // namespace
