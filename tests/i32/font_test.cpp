#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "i32/font.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A font of the given size whose every glyph is blank and 3 wide, sitting on the top row.
FgfFont blank_font(int block_width, int height) {
  FgfFont f{};
  f.block_width = uint8_t(block_width);
  f.height = uint8_t(height);
  f.widths.fill(3);
  f.offsets.fill(uint8_t(height));
  f.glyphs.assign(size_t(kFontGlyphs) * block_width * height, 0);
  return f;
}

uint8_t* block(FgfFont& f, char c) {
  return f.glyphs.data() + size_t(c - kFontFirstCode) * f.block_width * f.height;
}

int define(const FgfFont& f) {
  Bytes data = write_fgf_font(f);
  return v_DefineFont(data.data(), data.size());
}

// Rows of the work buffer's top-left width x height block as text: '.' for 0, else the digit.
std::vector<std::string> work_rows(int width, int height) {
  std::vector<std::string> rows;
  const uint8_t* px = v_FontWorkPixels();
  for (int y = 0; y < height; ++y) {
    std::string row;
    for (int x = 0; x < width; ++x) {
      uint8_t v = px[y * kFontWorkWidth + x];
      row += v ? char('0' + v % 10) : '.';
    }
    rows.push_back(row);
  }
  return rows;
}

class FontTest : public ::testing::Test {
 protected:
  void SetUp() override { release_all(); }
  void TearDown() override { release_all(); }
  static void release_all() {
    for (int h = 1; h <= kFontSlots; ++h) v_ReleaseFont(h);
  }
};

TEST_F(FontTest, RecordByteImage) {
  FgfFont f = blank_font(2, 5);
  f.widths[1] = 9;
  f.offsets[2] = 4;
  block(f, '#')[0] = 0xAB;
  Bytes image = write_fgf_font(f);
  ASSERT_EQ(image.size(), kFgfHeaderBytes + 96u * 2 * 5);
  EXPECT_EQ(image[0], 2);
  EXPECT_EQ(image[1], 5);
  EXPECT_EQ(image[2 + 1], 9);
  EXPECT_EQ(image[98 + 2], 4);
  EXPECT_EQ(image[194 + 3 * 10], 0xAB);
  FgfFont back;
  ASSERT_TRUE(read_fgf_font(image, &back));
  EXPECT_EQ(back.widths, f.widths);
  EXPECT_EQ(back.offsets, f.offsets);
  EXPECT_EQ(back.glyphs, f.glyphs);
  image.pop_back();
  EXPECT_FALSE(read_fgf_font(image, &back));
}

TEST_F(FontTest, SlotsHandlesAndMetrics) {
  int first = define(blank_font(1, 8));
  EXPECT_EQ(first, 1);
  int bw = -1, h = -1;
  v_GetFontMetrics(&bw, &h);
  EXPECT_EQ(bw, 1);
  EXPECT_EQ(h, 8);
  for (int i = 2; i <= kFontSlots; ++i) ASSERT_EQ(define(blank_font(2, 10)), i);
  EXPECT_EQ(define(blank_font(1, 8)), 0);  // the 33rd

  // Releasing frees the lowest slot for reuse; the released font is no longer current.
  v_ReleaseFont(5);
  v_SelectFont(5);
  v_GetFontMetrics(&bw, &h);
  EXPECT_EQ(h, 10);  // still font 32
  v_ReleaseFont(32);
  bw = h = -1;
  v_GetFontMetrics(&bw, &h);
  EXPECT_EQ(h, -1);  // nothing current: untouched
  EXPECT_EQ(v_FontText(nullptr, "x", 0, 0, 1), 0);
  EXPECT_EQ(define(blank_font(3, 12)), 5);
  v_SelectFont(1);
  v_GetFontMetrics(&bw, &h);
  EXPECT_EQ(h, 8);
  v_ReleaseFont(0);   // out of range: nothing
  v_ReleaseFont(33);
}

TEST_F(FontTest, MeasuresWithCodesOutsideTheTableAsSpace) {
  FgfFont f = blank_font(1, 6);
  f.widths[0] = 4;                 // space
  f.widths['A' - 32] = 7;
  f.widths[127 - 32] = 2;
  define(f);
  int w = -1, h = -1;
  v_FontTextStringMetrics("A A\x7F\x01\xC8", &w, &h);
  EXPECT_EQ(w, 7 + 4 + 7 + 2 + 4 + 4);
  EXPECT_EQ(h, 6);
  w = -1;
  v_FontTextStringMetrics(nullptr, &w, &h);
  EXPECT_EQ(w, -1);
  EXPECT_EQ(v_FontText(nullptr, nullptr, 0, 0, 1), 0);
  EXPECT_EQ(v_FontText(nullptr, "AA", 0, 0, 1), 14);
}

TEST_F(FontTest, DrawsGlyphRowsAtTheirOffsets) {
  FgfFont f = blank_font(1, 4);
  f.widths.fill(2);
  f.widths['B' - 32] = 3;
  // 'A': offset equal to the height, so its top row is the line's top row.
  block(f, 'A')[0] = 0x80;  // #.
  block(f, 'A')[1] = 0x40;  // .#
  // 'B': offset 2, so its rows start two rows down; the row that falls below the line is cut.
  f.offsets['B' - 32] = 2;
  block(f, 'B')[0] = 0xE0;  // ###
  block(f, 'B')[1] = 0xA0;  // #.#
  block(f, 'B')[2] = 0xE0;  // below the line
  // 'C': offset above the height: its first row would lie above the line and is dropped.
  f.offsets['C' - 32] = 5;
  block(f, 'C')[0] = 0xC0;
  block(f, 'C')[1] = 0x40;
  define(f);
  EXPECT_EQ(v_FontText(nullptr, "ABC", 0, 0, 7), 7);
  EXPECT_EQ(work_rows(7, 4), (std::vector<std::string>{
                                 "7.....7",
                                 ".7.....",
                                 "..777..",
                                 "..7.7..",
                             }));
}

TEST_F(FontTest, ColourZeroGivesABlackBoxOfTheTextsSize) {
  FgfFont f = blank_font(1, 3);
  block(f, 'A')[0] = 0xE0;
  block(f, 'A')[1] = 0xA0;
  define(f);
  EXPECT_EQ(v_FontText(nullptr, "A", 0, 0, 9), 3);
  EXPECT_EQ(work_rows(3, 3), (std::vector<std::string>{"999", "9.9", "..."}));
  // Colour 0: ink and background are both 0, the whole box is black (drawn opaque).
  EXPECT_EQ(v_FontText(nullptr, "AA", 0, 0, 0), 6);
  EXPECT_EQ(work_rows(6, 3), (std::vector<std::string>(3, "......")));
}

TEST_F(FontTest, WidthsBeyondTheBlockReadAsBlank) {
  // Block width 1 (8 pixels) but a width of 30: rows of 4 bytes would run past the block.
  FgfFont f = blank_font(1, 2);
  f.widths['A' - 32] = 30;
  block(f, 'A')[0] = 0xFF;
  block(f, 'A')[1] = 0xFF;
  define(f);
  EXPECT_EQ(v_FontText(nullptr, "A", 0, 0, 1), 30);
  std::vector<std::string> rows = work_rows(30, 2);
  EXPECT_EQ(rows[0], std::string(16, '1') + std::string(14, '.'));  // bytes 0 and 1 of the block
  EXPECT_EQ(rows[1], std::string(30, '.'));                         // row 1 starts past it
}

TEST_F(FontTest, LinesWiderThanTheWorkBufferAreCut) {
  FgfFont f = blank_font(4, 64);
  f.widths.fill(32);
  for (uint8_t& b : f.glyphs) b = 0xFF;
  f.offsets.fill(0);  // every row lands low, up to row 127 of the buffer
  define(f);
  std::string text(50, 'W');
  EXPECT_EQ(v_FontText(nullptr, text.c_str(), 0, 0, 3), 1600);
  EXPECT_EQ(v_FontWorkPixels()[127 * kFontWorkWidth + 1279], 3);
}

TEST_F(FontTest, ShortDataIsRefused) {
  Bytes data = write_fgf_font(blank_font(2, 8));
  data.resize(data.size() - 1);
  EXPECT_EQ(v_DefineFont(data.data(), data.size()), 0);
  EXPECT_EQ(v_DefineFont(data.data(), 1), 0);
  EXPECT_EQ(v_DefineFont(nullptr, 0), 0);
  EXPECT_EQ(define(blank_font(2, 8)), 1);  // no slot was taken
}

TEST(FontDeathTest, BadSizesAreFatal) {
  Bytes wide(kFgfHeaderBytes + 96 * 5, 0);
  wide[0] = 5;
  wide[1] = 1;
  EXPECT_DEATH(v_DefineFont(wide.data(), wide.size()), "font/DefineFont\\(\\): invalid font size!");
  Bytes tall(kFgfHeaderBytes, 0);
  tall[0] = 1;
  tall[1] = 65;
  EXPECT_DEATH(v_DefineFont(tall.data(), tall.size()), "font/DefineFont\\(\\): invalid font size!");
}

}  // namespace
