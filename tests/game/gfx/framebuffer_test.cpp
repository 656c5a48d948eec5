#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "gfx/framebuffer.h"
#include "gfx/palette.h"
#include "raster/lanes.h"
#include "render/bitmap.h"
#include "render/ramps.h"

namespace {

using PixelSet = std::set<std::pair<int, int>>;

class FrameBufferTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gl_open();
    // The whole block, the spare bytes included, starts clear so that stray writes show.
    std::memset(g_frame_buffer, 0, kFrameBufferBytes);
    std::memset(g_save_buffer, 0, kFrameBufferBytes);
    clip_reset();
  }
  void TearDown() override { gl_close(); }

  // Every (x, y) of the picture holding the colour.
  static PixelSet set_pixels(uint8_t colour = 5) {
    PixelSet p;
    for (int y = 0; y < kScreenHeight; ++y)
      for (int x = 0; x < kScreenWidth; ++x)
        if (g_screen_rows[y][x] == colour) p.insert({x, y});
    return p;
  }
  // Nothing was written past the picture: the spare bytes and the second buffer stay clear.
  static void expect_nothing_past_picture() {
    const size_t picture = size_t(kScreenWidth) * kScreenHeight;
    for (size_t i = picture; i < kFrameBufferBytes; ++i) ASSERT_EQ(g_frame_buffer[i], 0) << i;
    for (size_t i = 0; i < kFrameBufferBytes; ++i) ASSERT_EQ(g_save_buffer[i], 0) << i;
  }
};

PixelSet row_run(int x0, int x1, int y) {
  PixelSet p;
  for (int x = x0; x <= x1; ++x) p.insert({x, y});
  return p;
}

PixelSet column_run(int x, int y0, int y1) {
  PixelSet p;
  for (int y = y0; y <= y1; ++y) p.insert({x, y});
  return p;
}

PixelSet join(std::initializer_list<PixelSet> parts) {
  PixelSet p;
  for (const PixelSet& q : parts) p.insert(q.begin(), q.end());
  return p;
}

TEST_F(FrameBufferTest, RowTablesAndCentre) {
  EXPECT_EQ(reinterpret_cast<uintptr_t>(g_frame_buffer) % 4, 0u);
  EXPECT_EQ(g_save_buffer, g_frame_buffer + kFrameBufferBytes);
  EXPECT_EQ(g_screen_rows[768], g_frame_buffer + 768 * 640);
  EXPECT_EQ(g_save_rows[1], g_save_buffer + 640);
  EXPECT_EQ(g_screen_centre_x, 320);
  EXPECT_EQ(g_screen_centre_y, 240);
}

TEST_F(FrameBufferTest, LineEndPoints) {
  struct Case {
    int x1, y1, x2, y2;
    PixelSet expect;
  } cases[] = {
      // Shallow: the lower end point (20, 12) is left out.
      {10, 10, 20, 12, join({row_run(10, 12, 10), row_run(13, 17, 11), row_run(18, 19, 12)})},
      // The same line given from its lower end.
      {20, 12, 10, 10, join({row_run(10, 12, 10), row_run(13, 17, 11), row_run(18, 19, 12)})},
      // Shallow, stepping left.
      {20, 10, 10, 12, join({row_run(18, 20, 10), row_run(13, 17, 11), row_run(11, 12, 12)})},
      // Steep: both end points, 11 pixels.
      {10, 10, 12, 20, join({column_run(10, 10, 12), column_run(11, 13, 17), column_run(12, 18, 20)})},
      {5, 7, 1, 7, row_run(1, 5, 7)},
      {3, 9, 3, 5, column_run(3, 5, 9)},
      // A diagonal counts as shallow.
      {0, 0, 3, 3, PixelSet{{0, 0}, {1, 1}, {2, 2}}},
  };
  for (const Case& c : cases) {
    gl_clear(0);
    gl_line(c.x1, c.y1, c.x2, c.y2, 5, 0);
    EXPECT_EQ(set_pixels(), c.expect) << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2;
  }
  gl_clear(0);
  gl_line(10, 10, 12, 20, 5, 0);
  EXPECT_EQ(set_pixels().size(), 11u);
}

TEST_F(FrameBufferTest, ClippedLinesAndBoxes) {
  clip_set(20, 20, 40, 40);
  gl_line(200, 200, 300, 210, 5, 1);  // wholly outside
  EXPECT_TRUE(set_pixels().empty());
  gl_rect(10, 10, 50, 50, 5, 1);  // every side lies outside the window
  EXPECT_TRUE(set_pixels().empty());
  gl_fill_rect(10, 10, 50, 50, 5, 1);
  PixelSet square;
  for (int y = 20; y <= 40; ++y) square.merge(row_run(20, 40, y));
  EXPECT_EQ(set_pixels(), square);
  gl_clear(0);
  gl_rect(25, 25, 60, 30, 5, 1);  // right side cut away
  EXPECT_EQ(set_pixels(), join({row_run(25, 40, 25), row_run(25, 40, 30), column_run(25, 25, 30)}));
  // The left end moves to x 20; then the ends swap and the right one moves to x 40.
  EXPECT_EQ(clip_line(0, 30, 100, 30), 0);
  EXPECT_EQ(std::vector<int>(g_clip_line, g_clip_line + 4), (std::vector<int>{40, 30, 20, 30}));
  EXPECT_EQ(clip_line(0, 0, 10, 10), 1);
}

TEST_F(FrameBufferTest, ClippingAtTheBufferEdges) {
  // A clip window larger than the buffer, and fills and lines past every edge.
  clip_set(-100, -100, 1000, 1000);
  gl_fill_rect(-5, -5, 700, 500, 5, 1);
  EXPECT_EQ(set_pixels().size(), size_t(kScreenWidth) * kScreenHeight);
  gl_clear(0);
  gl_line(-50, -50, 700, 500, 5, 0);  // unclipped but wrong: kept inside the buffer
  gl_line(639, 0, 640, 479, 5, 0);
  gl_span(-10, 700, 5, 5);            // the whole row, one column past neither edge
  gl_span(0, 10, 480, 5);             // no such row
  gl_dither_span(630, 700, 7, 5);
  gl_shade_rect(630, 700, 470, 500, 10);
  EXPECT_EQ(set_pixels().count({639, 5}), 1u);
  EXPECT_EQ(set_pixels().count({0, 4}), 0u);
  expect_nothing_past_picture();
}

TEST_F(FrameBufferTest, DitherSpanParity) {
  gl_dither_span(0, 4, 0, 5);
  gl_dither_span(4, 0, 1, 5);
  gl_dither_span(10, 13, 2, 5);  // |13 - 10| / 2 rounded up: two pixels
  EXPECT_EQ(set_pixels(), (PixelSet{{0, 0}, {2, 0}, {1, 1}, {3, 1}, {10, 2}, {12, 2}}));
}

TEST_F(FrameBufferTest, BracketBoxTicks) {
  gl_bracket_box(0, 0, 16, 10, 5, 0);  // t = 1: ticks of two pixels
  EXPECT_EQ(set_pixels(), join({column_run(0, 0, 10), column_run(16, 0, 10), PixelSet{{1, 0}, {15, 0}, {1, 10}, {15, 10}}}));
  gl_clear(0);
  gl_bracket_box(0, 0, 64, 10, 5, 0);  // t = 2: ticks of three pixels
  EXPECT_EQ(set_pixels(), join({column_run(0, 0, 10), column_run(64, 0, 10), row_run(0, 2, 0), row_run(62, 64, 0),
                                row_run(0, 2, 10), row_run(62, 64, 10)}));
}

TEST_F(FrameBufferTest, Bitmap32Clipping) {
  const uint32_t one_row[] = {1, 0x80800001u};
  gl_bitmap32(-8, 3, 5, one_row, 0);  // bits 23..0 at columns 0..23
  EXPECT_EQ(set_pixels(), (PixelSet{{0, 3}, {23, 3}}));
  gl_clear(0);
  const uint32_t edge[] = {1, 0x00600000u};  // bits 22 and 21
  gl_bitmap32(630, 0, 5, edge, 0);           // bit 22 lands on column 639, bit 21 is cut
  EXPECT_EQ(set_pixels(), (PixelSet{{639, 0}}));
  gl_clear(0);
  const uint32_t tall[] = {6, 1u << 31, 1u << 31, 1u << 31, 1u << 31, 1u << 31, 1u << 31};
  clip_set(0, 5, 639, 6);
  gl_bitmap32(100, 3, 5, tall, 0);  // rows 3-4 skipped, 7 ends the drawing
  EXPECT_EQ(set_pixels(), column_run(100, 5, 6));
  gl_clear(0);
  clip_reset();
  const uint32_t dbl[] = {2, 0x80000000u, 0x40000000u};
  gl_bitmap32(0, 478, 5, dbl, 1);  // each bit 2x2; the second mask row falls below the buffer
  EXPECT_EQ(set_pixels(), (PixelSet{{0, 478}, {1, 478}, {0, 479}, {1, 479}}));
  gl_clear(0);
  gl_bitmap32(620, 0, 5, one_row, 1);  // doubled and too far right: cut at the edge
  gl_bitmap32(-40, 0, 5, one_row, 0);  // wholly left: nothing
  EXPECT_EQ(set_pixels(), (PixelSet{{620, 0}, {621, 0}, {620, 1}, {621, 1}, {636, 0}, {637, 0}, {636, 1}, {637, 1}}));
  expect_nothing_past_picture();
}

TEST_F(FrameBufferTest, SeeThroughBanks) {
  Bitmap* art = bitmap_create(640, 480, "art", 0);
  std::memset(art->rows[0], 1, 640 * 480);
  auto hole = [&](int start, int len) { std::memset(art->rows[0] + start, 0, size_t(len)); };
  hole(100, 4);
  hole(65530, 16);  // crosses into bank 1
  hole(70000, 5);
  hole(200000, 1);  // bank 3, no run in bank 2
  g_screen_rows[0][0] = 77;
  gl_build_see_through_spans(art);
  std::vector<std::vector<int>> got;
  for (int i = 0; i < g_see_through_count; ++i)
    got.push_back({g_see_through_spans[i].offset, g_see_through_spans[i].length, g_see_through_spans[i].bank_offset});
  std::vector<std::vector<int>> expect = {{0, 0, 0},         {100, 4, 100},        {65530, 6, 65530},
                                          {1, 0, 0},         {65536, 10, 0},       {70000, 5, 70000 - 65536},
                                          {3, 0, 0},         {200000, 1, 200000 & 0xFFFF}};
  EXPECT_EQ(got, expect);
  EXPECT_EQ(g_save_buffer[0], 77);  // the screen was saved
  bitmap_free(art);

  gl_build_see_through_spans(nullptr);  // one run of the whole picture, cut at each bank
  ASSERT_EQ(g_see_through_count, 10);
  EXPECT_EQ(g_see_through_spans[8].offset, 4);
  EXPECT_EQ(g_see_through_spans[9].offset, 4 * 65536);
  EXPECT_EQ(g_see_through_spans[9].length, 640 * 480 - 4 * 65536);
}

// The overlay takes every non-zero byte of the art and no zero one, whatever its place in a
// word of eight and however the row ends.
TEST_F(FrameBufferTest, OverlayKeepsTheFrameUnderEveryZeroByte) {
  for (int width : {13, 640}) {
    Bitmap* art = bitmap_create(width, 256, "art", 0);
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < width; ++x) art->rows[y][x] = (x * 5 + y) % 3 == 0 ? 0 : uint8_t(y + x / 3);
    for (int y = 0; y < 256; ++y) std::memset(g_screen_rows[y], 0x5A ^ y, kScreenWidth);
    gl_overlay_image(art);
    int wrong = 0;
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < kScreenWidth; ++x) {
        const uint8_t under = uint8_t(0x5A ^ y), a = x < width ? art->rows[y][x] : 0;
        wrong += g_screen_rows[y][x] != (a ? a : under);
      }
    EXPECT_EQ(wrong, 0) << width;
    bitmap_free(art);
  }
}

TEST_F(FrameBufferTest, ImageCopies) {
  Bitmap* big = bitmap_create(700, 500, "big", 0);  // larger than the screen: cut to it
  std::memset(big->rows[0], 5, 700 * 500);
  big->rows[0][3] = 0;
  gl_put_image(big);
  EXPECT_EQ(set_pixels().size(), size_t(640 * 480 - 1));
  gl_clear(9);
  gl_overlay_image(big);
  EXPECT_EQ(g_screen_rows[0][3], 9);
  EXPECT_EQ(g_screen_rows[0][4], 5);
  bitmap_free(big);
  std::memset(g_frame_buffer, 0, kFrameBufferBytes);

  Bitmap* small = bitmap_create(4, 2, "small", 0);
  for (int i = 0; i < 8; ++i) small->rows[0][i] = uint8_t(i);
  Bitmap* twice = gl_resample_image(8, 4, small);
  ASSERT_NE(twice, nullptr);
  EXPECT_STREQ(twice->name, "small");
  EXPECT_EQ(twice->flags, 4);
  const uint8_t expect_row1[8] = {0, 0, 1, 1, 2, 2, 3, 3}, expect_row3[8] = {4, 4, 5, 5, 6, 6, 7, 7};
  EXPECT_EQ(0, std::memcmp(twice->rows[1], expect_row1, 8));
  EXPECT_EQ(0, std::memcmp(twice->rows[3], expect_row3, 8));

  // Stretch 8x4 onto 4 rows x 4 columns at the bottom-right corner, half below the screen.
  // Rows take 0, 1, 1, 2 (nearest integers of the ramp 0..3) and columns 0, 1, 3, 6 (the
  // ramp 0..7 walked from both ends).
  gl_clear(9);
  gl_stretch_image(478, 481, 636, 639, 0, 3, 0, 7, twice);
  const uint8_t expect_478[4] = {9, 9, 1, 3};  // colour 0 leaves the screen's 9
  EXPECT_EQ(0, std::memcmp(g_screen_rows[478] + 636, expect_478, 4));
  EXPECT_EQ(0, std::memcmp(g_screen_rows[479] + 636, expect_478, 4));
  EXPECT_EQ(g_screen_rows[477][639], 9);
  std::memset(g_frame_buffer, 0, size_t(640) * 480);
  bitmap_free(twice);
  expect_nothing_past_picture();
}

TEST_F(FrameBufferTest, ShadingThroughTables) {
  init_gmap();
  for (int x = 0; x < 640; ++x) g_screen_rows[100][x] = uint8_t(x);
  gl_shade_rect(20, 30, 100, 100, 0);
  EXPECT_EQ(g_screen_rows[100][19], 19);
  EXPECT_EQ(g_screen_rows[100][20], g_shade_table_b[0][20]);
  EXPECT_EQ(g_screen_rows[100][30], 16);  // row 0 takes the grey ramp to its start
  EXPECT_EQ(g_screen_rows[100][31], 31);
  for (int c = 0; c < 256; ++c) g_brightness_table[3][c] = 200;
  clip_set(50, 100, 52, 100);
  gl_shade_window(3);
  EXPECT_EQ(g_screen_rows[100][49], 49);
  EXPECT_EQ(g_screen_rows[100][50], 200);
  EXPECT_EQ(g_screen_rows[100][52], 200);
  EXPECT_EQ(g_screen_rows[100][53], 53);
  EXPECT_EQ(g_screen_rows[99][51], 0);
}

TEST_F(FrameBufferTest, GreyPanelCorners) {
  for (int c = 0; c < 256; ++c) g_grey_map[c] = 5;
  gl_clear(1);
  grey_panel(100, 100, 200, 124);  // 25 rows
  auto width = [](int y) {
    int n = 0;
    for (int x = 0; x < 640; ++x) n += g_screen_rows[y][x] == 5;
    return n;
  };
  EXPECT_EQ(width(100), 80);    // x 110 up to 190, right excluded
  EXPECT_EQ(g_screen_rows[100][110], 5);
  EXPECT_EQ(width(101), 82);
  int full = 0;
  for (int y = 100; y <= 124; ++y) full += width(y) == 100;
  EXPECT_EQ(full, 5);
  EXPECT_EQ(width(124), 80);
  EXPECT_EQ(width(99), 0);
  grey_panel(-20, -5, 700, 3);  // off the buffer: cut to it
  expect_nothing_past_picture();
}

// A bitmap that cannot be allocated ends the program through the out-of-memory exit rather than
// an exception nobody catches.
TEST(BitmapDeathTest, AFailedAllocationEndsThroughOutOfMemory) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer's allocator ends the program itself";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  GTEST_SKIP() << "the address sanitizer's allocator ends the program itself";
#endif
#endif
  EXPECT_EXIT(bitmap_create(1 << 30, 1 << 30, "huge", 0), ::testing::ExitedWithCode(10),
              "Memory allocation failed at bitmap, line [0-9]+");
}

TEST_F(FrameBufferTest, FilledBoxesMatchTheirRowsAsLines) {
  // A box must set exactly the pixels of its rows drawn one by one as flat lines.
  struct Case {
    int window[4];  // x0, y0, x1, y1
    int box[4];
    int clip;
  };
  const Case cases[] = {
      {{20, 20, 40, 40}, {10, 10, 50, 50}, 1},      // cut on every side
      {{20, 20, 40, 40}, {30, 45, 35, 60}, 1},      // wholly below the window
      {{20, 20, 40, 40}, {41, 25, 60, 30}, 1},      // wholly right of it
      {{20, 20, 40, 40}, {50, 25, 10, 30}, 1},      // right end given first
      {{20, 20, 40, 40}, {25, 30, 30, 25}, 1},      // bottom given first: nothing
      {{30, 30, 20, 20}, {0, 0, 100, 100}, 1},      // an empty window
      {{-100, -100, 1000, 1000}, {-5, 470, 700, 500}, 1},
      {{20, 20, 40, 40}, {-9, 475, 645, 490}, 0},   // unclipped: kept to the buffer
      {{20, 20, 40, 40}, {600, 5, 600, 5}, 0},      // one pixel
      // Widths about the wide lanes' 64 columns, and the whole screen's width.
      {{-100, -100, 1000, 1000}, {3, 100, 65, 102}, 1},
      {{-100, -100, 1000, 1000}, {3, 100, 66, 102}, 1},
      {{-100, -100, 1000, 1000}, {3, 100, 67, 102}, 1},
      {{-100, -100, 1000, 1000}, {7, 100, 134, 102}, 1},
      {{-100, -100, 1000, 1000}, {0, 200, 639, 201}, 1},
  };
  std::vector<uint8_t> reference(kFrameBufferBytes);
  for (int lanes : {1, 8}) {
    if (lanes_limit(lanes) != lanes) continue;  // no such lanes here
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << lanes << " lanes, box " << c.box[0] << "," << c.box[1] << " " << c.box[2]
                                      << "," << c.box[3]);
      clip_set(c.window[0], c.window[1], c.window[2], c.window[3]);
      std::memset(g_frame_buffer, 0, kFrameBufferBytes);
      for (int y = c.box[1]; y <= c.box[3]; ++y) gl_line(c.box[0], y, c.box[2], y, 5, c.clip);
      std::memcpy(reference.data(), g_frame_buffer, kFrameBufferBytes);
      std::memset(g_frame_buffer, 0, kFrameBufferBytes);
      gl_fill_rect(c.box[0], c.box[1], c.box[2], c.box[3], 5, c.clip);
      EXPECT_EQ(std::memcmp(reference.data(), g_frame_buffer, kFrameBufferBytes), 0);
    }
  }
  lanes_limit(8);
  // The cases above draw something somewhere.
  clip_reset();
  std::memset(g_frame_buffer, 0, kFrameBufferBytes);
  gl_fill_rect(-5, 470, 700, 500, 5, 1);
  EXPECT_EQ(set_pixels().size(), size_t(kScreenWidth) * 10);
}

}  // namespace
