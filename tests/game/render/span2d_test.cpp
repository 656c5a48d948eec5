#include "render/span2d.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "gfx/framebuffer.h"
#include "tests/game/gfx/clear_frame_fixture.h"

namespace {

class Span2d : public ClearFrameTest {
 protected:
  static int count_colour(uint8_t colour) {
    int n = 0;
    for (int y = 0; y < kScreenHeight; ++y)
      for (int x = 0; x < kScreenWidth; ++x) n += g_screen_rows[y][x] == colour;
    return n;
  }
};

// The clip window 100..199 x 50..149: lines wholly outside one side return 1; a line with one
// end inside returns 0 with that end as it was and the other moved onto the window's edge.
TEST_F(Span2d, ClipLineCases) {
  clip_set(100, 50, 199, 149);
  struct Row {
    const char* name;
    int x1, y1, x2, y2;
    int result;
    int inside_x = 0, inside_y = 0, edge_x = 0, edge_y = 0;  // the kept end and the moved one
  };
  const Row rows[] = {
      {"wholly left", 0, 60, 99, 140, 1},
      {"wholly right", 200, 60, 400, 60, 1},
      {"wholly above", 120, 0, 180, 49, 1},
      {"wholly below", 120, 150, 120, 400, 1},
      {"out to the left", 150, 100, 50, 100, 0, 150, 100, 100, 100},
      {"in from the right", 300, 100, 150, 100, 0, 150, 100, 199, 100},
      {"out through the top", 150, 100, 150, 0, 0, 150, 100, 150, 50},
      {"out through the bottom, slanted", 120, 100, 220, 200, 0, 120, 100, 169, 149},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    ASSERT_EQ(clip_line(r.x1, r.y1, r.x2, r.y2), r.result);
    if (r.result) continue;
    const int* l = g_clip_line;
    const bool first_kept = l[0] == r.inside_x && l[1] == r.inside_y;
    const int* kept = first_kept ? l : l + 2;
    const int* moved = first_kept ? l + 2 : l;
    EXPECT_EQ(kept[0], r.inside_x);
    EXPECT_EQ(kept[1], r.inside_y);
    EXPECT_EQ(moved[0], r.edge_x);
    EXPECT_EQ(moved[1], r.edge_y);
  }
}

// Source columns 0..2 onto three columns take 0, 1 and 1 (the ramp 0, 1, 1, 2); source
// pixels of 0 leave the frame buffer as it was. A rectangle far larger than the blit's
// tables is cut to the buffer and samples the same ramp.
TEST_F(Span2d, AmapBlit) {
  uint8_t source[3][3] = {{10, 11, 12}, {0, 21, 22}, {30, 31, 32}};
  uint8_t* src_rows[3] = {source[0], source[1], source[2]};
  for (int y = 0; y < 4; ++y) std::memset(g_screen_rows[y], 99, 8);
  amap_blit(1, 3, 2, 4, 0, 2, 0, 2, src_rows, 3, 3);
  const uint8_t want[4][8] = {{99, 99, 99, 99, 99, 99, 99, 99},
                              {99, 99, 10, 11, 11, 99, 99, 99},
                              {99, 99, 99, 21, 21, 99, 99, 99},  // source (0, 1) is 0
                              {99, 99, 99, 21, 21, 99, 99, 99}};
  for (int y = 0; y < 4; ++y) EXPECT_EQ(0, std::memcmp(g_screen_rows[y], want[y], 8)) << y;

  // 2049 rows and columns over source 0..2: destination i takes the nearest integer to
  // 2i / 2049, 0 up to 512 and 1 from 513.
  amap_blit(0, 2048, 0, 2048, 0, 2, 0, 2, src_rows, 3, 3);
  EXPECT_EQ(g_screen_rows[0][0], 10);
  EXPECT_EQ(g_screen_rows[0][639], 11);
  EXPECT_EQ(g_screen_rows[479][0], 10);
  EXPECT_EQ(g_screen_rows[479][639], 11);
  expect_nothing_past_picture();
}

// Edge tables in either order fill the same pixels; rows and columns outside the buffer are
// left out, and first > last (unsigned) draws nothing.
TEST_F(Span2d, FlatSpans) {
  std::vector<int> a(kScreenHeight + 40), b(kScreenHeight + 40);
  for (int y = 0; y < int(a.size()); ++y) a[size_t(y)] = 10 + y % 7, b[size_t(y)] = 30 - y % 5;
  flat_spans(100, 120, 5, a.data(), b.data(), g_screen_rows);
  flat_spans(200, 220, 6, b.data(), a.data(), g_screen_rows);
  for (int y = 100; y <= 120; ++y)
    for (int x = 0; x < 40; ++x) {
      ASSERT_EQ(g_screen_rows[y][x] == 5, x >= a[size_t(y)] && x <= b[size_t(y)]) << x << "," << y;
      ASSERT_EQ(g_screen_rows[y + 100][x] == 6, x >= a[size_t(y + 100)] && x <= b[size_t(y + 100)]) << x << "," << y;
    }
  EXPECT_EQ(g_screen_rows[99][20], 0);
  EXPECT_EQ(g_screen_rows[121][20], 0);

  const int drawn = count_colour(5) + count_colour(6);
  flat_spans(120, 100, 7, a.data(), b.data(), g_screen_rows);
  flat_spans(-5, 10, 7, a.data(), b.data(), g_screen_rows);
  flat_spans(-5, -1, 7, a.data() + 5, b.data() + 5, g_screen_rows);  // rows above the buffer
  EXPECT_EQ(count_colour(7), 0);

  // Past the right and bottom edges.
  for (int y = 470; y < int(a.size()); ++y) a[size_t(y)] = 600, b[size_t(y)] = 5000;
  a[472] = -300;
  flat_spans(470, int(a.size()) - 1, 8, a.data(), b.data(), g_screen_rows);
  EXPECT_EQ(count_colour(8), 9 * 40 + 640);
  EXPECT_EQ(count_colour(5) + count_colour(6), drawn);
  expect_nothing_past_picture();
}

struct DecodeCase {
  const char* name;
  std::vector<uint8_t> data;
  size_t size;                 // destination bytes
  std::vector<uint8_t> plain;  // what rle_decode leaves over a destination of 0xEE
  std::vector<uint8_t> over;   // what rle_decode_transparent leaves
};

// Runs decoded into exactly sized buffers (under the address sanitizer any read or write
// past either end shows), with guard bytes behind the destination's end.
TEST(RleDecode, GoodAndMalformedRuns) {
  constexpr uint8_t E = 0xEE;
  const DecodeCase cases[] = {
      {"literal and fill runs", {0x03, 1, 0, 3, 0x80, 0x04, 9}, 7, {1, 0, 3, 9, 9, 9, 9}, {1, E, 3, 9, 9, 9, 9}},
      {"a fill of zeros", {0x80, 0x03, 0, 0x01, 4}, 4, {0, 0, 0, 4}, {E, E, E, 4}},
      {"a count past 255", {0x81, 0x02, 6}, 258, std::vector<uint8_t>(258, 6), std::vector<uint8_t>(258, 6)},
      {"a fill crossing the end", {0x80, 0x0A, 5}, 4, {5, 5, 5, 5}, {5, 5, 5, 5}},
      {"a literal crossing the end", {0x02, 1, 2, 0x05, 3, 4, 5, 6, 7}, 4, {1, 2, 3, 4}, {1, 2, 3, 4}},
      {"data ending inside a literal", {0x05, 1, 0, 2}, 6, {1, 0, 2, E, E, E}, {1, E, 2, E, E, E}},
      {"data ending inside a fill's count", {0x01, 8, 0x80}, 3, {8, E, E}, {8, E, E}},
      {"data ending before a fill's value", {0x01, 8, 0x80, 0x02}, 3, {8, E, E}, {8, E, E}},
      {"counts of 0 write nothing", {0x00, 0x80, 0x00, 5, 0x02, 1, 2}, 2, {1, 2}, {1, 2}},
      {"no data", {}, 2, {E, E}, {E, E}},
  };
  constexpr size_t kGuard = 16;
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A copy exactly as long as the data, so that a read past it is a heap overflow.
    std::unique_ptr<uint8_t[]> src(new uint8_t[c.data.size() + 1]);
    std::copy(c.data.begin(), c.data.end(), src.get());
    for (int transparent = 0; transparent < 2; ++transparent) {
      std::vector<uint8_t> dst(c.size + kGuard, E);
      (transparent ? rle_decode_transparent : rle_decode)(dst.data(), dst.data() + c.size, src.get(),
                                                          src.get() + c.data.size());
      const std::vector<uint8_t>& want = transparent ? c.over : c.plain;
      EXPECT_EQ(std::vector<uint8_t>(dst.begin(), dst.begin() + std::ptrdiff_t(c.size)), want) << transparent;
      for (size_t i = c.size; i < dst.size(); ++i) ASSERT_EQ(dst[i], E) << "guard " << i - c.size;
    }
  }
}

// Every run length up to past the short-run paths, as a literal and as a fill, at every
// alignment of the destination: exactly its bytes are written.
TEST(RleDecode, EveryShortRunLength) {
  for (int n = 1; n <= 40; ++n) {
    for (int offset = 0; offset < 8; ++offset) {
      std::vector<uint8_t> literal = {uint8_t(n)};
      for (int i = 0; i < n; ++i) literal.push_back(uint8_t(i % 3 ? 10 + i : 0));
      const std::vector<uint8_t> fill = {0x80, uint8_t(n), 7};
      for (int transparent = 0; transparent < 2; ++transparent) {
        auto decode = transparent ? rle_decode_transparent : rle_decode;
        std::vector<uint8_t> dst(size_t(offset + n + 16), 0xEE);
        decode(dst.data() + offset, dst.data() + offset + n, literal.data(), literal.data() + literal.size());
        for (int i = 0; i < int(dst.size()); ++i) {
          const bool inside = i >= offset && i < offset + n;
          const uint8_t v = inside ? literal[size_t(i - offset + 1)] : 0xEE;
          ASSERT_EQ(dst[size_t(i)], transparent && v == 0 ? 0xEE : v) << "literal " << n << " at " << i;
        }
        std::fill(dst.begin(), dst.end(), 0xEE);
        decode(dst.data() + offset, dst.data() + offset + n, fill.data(), fill.data() + fill.size());
        for (int i = 0; i < int(dst.size()); ++i)
          ASSERT_EQ(dst[size_t(i)], i >= offset && i < offset + n ? 7 : 0xEE) << "fill " << n << " at " << i;
      }
    }
  }
}

}  // namespace
