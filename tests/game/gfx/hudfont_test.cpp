#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "clear_frame_fixture.h"
#include "gfx/framebuffer.h"
#include "gfx/hudfont.h"
#include "raster/lanes.h"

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

// The plain drawing the text drawer must match pixel for pixel: each glyph pixel tested
// against the clip window on its own, into a copy of the screen.
void reference_text(std::vector<uint8_t>& screen, const char* text, int x, int y, int flags, int font, int colour) {
  const DrawFontFace& face = drawfont_face(font);
  const int width = drawfont_width(text, font);
  if (flags & kDrawFontCentreX)
    x -= width / 2;
  else if (flags & kDrawFontRight)
    x -= width;
  if (flags & kDrawFontCentreY)
    y -= face.height / 2;
  else if (flags & kDrawFontBottom)
    y -= face.height;
  const ClipWindow& w = g_clip_window;
  auto inside = [&](int px, int py) {
    return px >= std::max(w.xmin, 0) && px <= std::min(w.xmax, g_screen_width - 1) && py >= std::max(w.ymin, 0) &&
           py <= std::min(w.ymax, g_screen_height - 1);
  };
  auto put = [&](int px, int py, int v) {
    if (inside(px, py)) screen[size_t(py) * g_screen_width + px] = uint8_t(v);
  };
  if (flags & kDrawFontBackground)
    for (int r = 0; r < face.height; ++r)
      for (int c = 0; c < width; ++c) put(x + c, y + r, colour >> 16);
  int px = x;
  for (const char* p = text; *p; ++p) {
    int code = static_cast<signed char>(*p);
    if (code >= 96) code -= 32;
    const int g = (code - 32) & 63, gw = face.widths[g];
    for (int r = 0; r < face.height; ++r)
      for (int i = 0; i <= gw; ++i)
        if ((face.rows[r][g] >> (gw - i)) & 1) put(px + i, y + r, colour);
    px += gw + 1;
  }
}

// Every glyph of both faces, in every colour case, moved across each edge of several clip
// windows (the screen's own edges among them) one column and row at a time, over a screen of
// noise, and the whole character set slid across them: the drawer must leave exactly the
// reference's pixels, with the vector lanes and without.
class HudFontLanesTest : public HudFontTest, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    HudFontTest::SetUp();
    if (lanes_limit(GetParam()) != GetParam()) GTEST_SKIP() << "no " << GetParam() << " lanes here";
  }
  void TearDown() override {
    lanes_limit(8);
    HudFontTest::TearDown();
  }
};

TEST_P(HudFontLanesTest, MatchesThePlainDrawingAtEveryClipEdge) {
  std::string all;
  for (int c = 32; c < 128; ++c) all += char(c);
  all += "\x80\xC8\xFF";
  const size_t n = size_t(g_screen_width) * g_screen_height;
  std::vector<uint8_t> noise(n);
  uint32_t seed = 12345;
  for (uint8_t& v : noise) v = uint8_t((seed = seed * 1103515245u + 12345u) >> 16);
  for (int y = 0; y < g_screen_height; ++y) std::memcpy(g_screen_rows[y], &noise[size_t(y) * g_screen_width], size_t(g_screen_width));
  std::vector<uint8_t> expected = noise;
  struct Window {
    int x0, y0, x1, y1;
  } windows[] = {{0, 0, g_screen_width - 1, g_screen_height - 1}, {100, 200, 300, 210}, {150, 50, 150, 60},
                 {-20, -5, 5000, 4000}};
  struct Paint {
    int flags, colour;
  } paints[] = {{0, 0xA5}, {kDrawFontBackground, (0x3C << 16) | 0xFF}, {kDrawFontBackground | kDrawFontRight, 0}};
  int cases = 0, differing = 0;
  auto check = [&](const std::string& text, int x, int y, const Paint& paint, int font) {
    const int h = drawfont_face(font).height;
    const int shift = paint.flags & kDrawFontRight ? drawfont_width(text.c_str(), font) : 0;
    drawfont_text(text.c_str(), x + shift, y, paint.flags, font, paint.colour);
    reference_text(expected, text.c_str(), x + shift, y, paint.flags, font, paint.colour);
    ++cases;
    for (int row = std::max(y, 0); row < std::min(y + h, g_screen_height); ++row) {
      uint8_t* got = g_screen_rows[row];
      uint8_t* want = &expected[size_t(row) * g_screen_width];
      if (std::memcmp(got, want, size_t(g_screen_width)) != 0 && ++differing <= 5)
        ADD_FAILURE() << "font " << font << " clip " << g_clip_window.xmin << "," << g_clip_window.ymin << "-"
                      << g_clip_window.xmax << "," << g_clip_window.ymax << " \"" << text << "\" at " << x << ","
                      << y << " flags " << paint.flags << " row " << row;
      // Back to the noise for the next case.
      std::memcpy(got, &noise[size_t(row) * g_screen_width], size_t(g_screen_width));
      std::memcpy(want, got, size_t(g_screen_width));
    }
  };
  for (int font : {1, 2}) {
    const int h = drawfont_face(font).height;
    for (const Window& w : windows) {
      clip_set(w.x0, w.y0, w.x1, w.y1);
      const int top = std::max(g_clip_window.ymin, 0), bottom = std::min(g_clip_window.ymax, g_screen_height - 1);
      const int left = std::max(g_clip_window.xmin, 0), right = std::min(g_clip_window.xmax, g_screen_width - 1);
      const int ys[] = {top - h, top - h + 1, top - 2, top, (top + bottom) / 2, bottom - h + 1, bottom - 1, bottom};
      // Each glyph, followed by another, at every column across the left and right edges.
      for (int g = 0; g < 64; ++g) {
        const std::string pair = {char(32 + g), char(32 + (g * 7 + 1) % 64)};
        for (int y : ys)
          for (const Paint& paint : paints)
            for (int edge : {left, right})
              for (int x = edge - 13; x <= edge + 2; ++x) check(pair, x, y, paint, font);
      }
      // The whole set, lower case and codes above 127 included, slid across the window.
      for (int x = left - drawfont_width(all.c_str(), font) - 1; x <= right + 1; ++x)
        check(all, x, (top + bottom) / 2 - 2, paints[1], font);
    }
  }
  EXPECT_EQ(differing, 0) << "of " << cases;
  // Nothing was written outside the rows compared.
  for (int y = 0; y < g_screen_height; ++y)
    ASSERT_EQ(std::memcmp(g_screen_rows[y], &noise[size_t(y) * g_screen_width], size_t(g_screen_width)), 0) << y;
  const size_t picture = size_t(kScreenWidth) * kScreenHeight;
  for (size_t i = picture; i < kFrameBufferBytes; ++i) ASSERT_EQ(g_frame_buffer[i], 0) << i;
}

// Texts drawn together on a line leave what drawing them one by one leaves: in rising columns
// (apart, touching and overlapping), out of order, with null and empty texts, and long enough
// to span several chunks, under windows that cut them on either side.
TEST_P(HudFontLanesTest, TextsOnALineMatchTheTextsOneByOne) {
  const size_t n = size_t(g_screen_width) * g_screen_height;
  std::vector<uint8_t> one_by_one(n), together(n);
  std::string long_text;
  for (int c = 32; c < 96; ++c) long_text += char(c);
  const std::vector<std::vector<DrawFontPiece>> lines = {
      {{"EARTH", 100}, {"TER", 140}, {"MIL", 170}, {"SCORPION 12", 200}, {"SHE:100", 300}},
      {{"AB", 10}, {"CD", 10 + drawfont_width("AB", 1)}, {"WXYZ", 12}},          // touching, then overlapping
      {{"RIGHT", 400}, {"LEFT", 100}, {nullptr, 50}, {"", 60}, {"MIDDLE", 250}},  // out of order
      {{long_text.c_str(), -200}, {long_text.c_str(), 150}, {"END", 630}},
  };
  struct Window {
    int x0, y0, x1, y1;
  } windows[] = {{0, 0, g_screen_width - 1, g_screen_height - 1}, {120, 0, 330, 479}, {-50, 103, 700, 105}};
  int cases = 0;
  for (int font : {1, 2})
    for (const Window& w : windows)
      for (const auto& line : lines)
        for (int y : {100, 0, 476}) {
          clip_set(w.x0, w.y0, w.x1, w.y1);
          gl_clear(3);
          for (const DrawFontPiece& piece : line)
            if (piece.text) drawfont_text(piece.text, piece.x, y, 0, font, 0xC7);
          std::memcpy(one_by_one.data(), g_frame_buffer, n);
          gl_clear(3);
          drawfont_texts(line.data(), static_cast<int>(line.size()), y, font, 0xC7);
          std::memcpy(together.data(), g_frame_buffer, n);
          clip_reset();
          ++cases;
          ASSERT_EQ(together, one_by_one) << "font " << font << " window " << w.x0 << "," << w.y0 << " line "
                                          << line.front().x << " y " << y;
        }
  EXPECT_EQ(cases, 2 * 3 * 4 * 3);
}

INSTANTIATE_TEST_SUITE_P(Widths, HudFontLanesTest, ::testing::Values(1, 8));

}  // namespace
