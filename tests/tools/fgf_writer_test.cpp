/*
 * Turns text drawings of glyphs into font records and checks the packed bits, then hands the
 * written font to the engine and compares what it draws. The glyph arrays are indexed by character
 * code minus 32, and each glyph occupies block_width * height bytes. The error test feeds faulty
 * sources and looks for the reason in the message, with the line number in most cases. The last
 * test builds three fonts of the data set and demands a width for codes 32 to 126.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "i32/font.h"
#include "tools/fgf_writer.h"

namespace {

// The bars frame each row so that blank columns at its edges count towards the width; the words
// after a code are only a remark.
const char* kTwoGlyphs = R"(# a test font
height 4

glyph 65  A
|.#.|
|#.#|
|###|
|#.#|

glyph 46  full stop, low in its cell
|..|
|..|
|..|
|#.|

glyph 32
|...|
|...|
|...|
|...|
)";

TEST(FgfWriter, TextArtBecomesTheFontRecord) {
  FgfFont f;
  std::string error;
  ASSERT_TRUE(fgf_from_text(kTwoGlyphs, &f, &error)) << error;
  EXPECT_EQ(f.block_width, 1);
  EXPECT_EQ(f.height, 4);
  const int a = 'A' - 32, dot = '.' - 32;
  EXPECT_EQ(f.widths[a], 3);
  EXPECT_EQ(f.widths[dot], 2);
  EXPECT_EQ(f.widths[0], 3);
  // A character the source does not define has width 0.
  EXPECT_EQ(f.widths['B' - 32], 0);
  EXPECT_EQ(f.offsets[a], 4);    // top row inked: offset = height
  EXPECT_EQ(f.offsets[dot], 1);  // its one row goes back to row 3
  // The leftmost pixel is the top bit, so '.#.' packs to 0100 0000 = 0x40 and '#.#' to 0xA0.
  const uint8_t* block_a = f.glyphs.data() + a * 4;
  EXPECT_EQ(block_a[0], 0x40);
  EXPECT_EQ(block_a[1], 0xA0);
  EXPECT_EQ(block_a[2], 0xE0);
  // Blank rows above the ink are skipped: the dot's row 3, '#.', comes first in its block as 0x80.
  EXPECT_EQ(f.glyphs[dot * 4], 0x80);

  // Drawn by the engine, the art comes back as written.
  std::vector<uint8_t> data = write_fgf_font(f);
  int handle = v_DefineFont(data.data(), data.size());
  ASSERT_NE(handle, 0);
  // The returned width is the sum of the glyph widths, 3 + 2.
  EXPECT_EQ(v_FontText(nullptr, "A.", 0, 0, 1), 5);
  const char* expected[4] = {".#...", "#.#..", "###..", "#.##."};
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x)
      EXPECT_EQ(v_FontWorkPixels()[y * kFontWorkWidth + x], expected[y][x] == '#') << x << y;
  v_ReleaseFont(handle);
}

TEST(FgfWriter, WideGlyphsWidenTheBlock) {
  std::string text = "height 1\nglyph 87\n|" + std::string(17, '#') + "|\n";
  FgfFont f;
  std::string error;
  ASSERT_TRUE(fgf_from_text(text, &f, &error)) << error;
  // 17 pixels need 3 bytes a row, and the 17th is the top bit of the third byte.
  EXPECT_EQ(f.block_width, 3);
  const uint8_t* w = f.glyphs.data() + ('W' - 32) * 3;
  EXPECT_EQ(w[0], 0xFF);
  EXPECT_EQ(w[1], 0xFF);
  EXPECT_EQ(w[2], 0x80);
}

TEST(FgfWriter, BadSourcesNameTheLine) {
  struct Case {
    // Lines count from 1. A glyph that ends short of rows and a source without a height are
    // matched here by their reason alone.
    const char* text;
    const char* message;
  } cases[] = {
      {"glyph 65\n|#|\n", "line 1: height must come first"},
      {"height 0\n", "line 1: height must be 1-64"},
      {"height 65\n", "line 1: height must be 1-64"},
      {"height 2\nglyph 31\n", "line 2: character code must be 32-127"},
      {"height 2\nglyph 128\n", "line 2: character code must be 32-127"},
      {"height 2\nglyph 65\n|#|\n", "glyph needs height rows"},
      {"height 2\nglyph 65\n|#|\n|#|\n|#|\n", "line 5: more art rows than the height"},
      {"height 2\nglyph 65\n|#|\n|##|\n", "line 4: art rows of one glyph differ in width"},
      {"height 1\nglyph 65\n|#x|\n", "line 3: art rows hold only '.' and '#'"},
      {"height 1\n|#|\n", "line 2: art row outside a glyph"},
      {"height 1\nglyph 65\n|#|\nglyph 65\n|#|\n", "line 4: character defined twice"},
      {"height 1\nwidth 3\n", "line 2: unknown keyword 'width'"},
      {"height 1\nglyph A\n", "line 2: expected a number after 'glyph'"},
      {"", "no height"},
  };
  for (const Case& c : cases) {
    FgfFont f;
    std::string error;
    EXPECT_FALSE(fgf_from_text(c.text, &f, &error)) << c.text;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.text << " gave: " << error;
  }
  // 33 columns are refused while the 17 of the test above are accepted; the message is left
  // unchecked.
  std::string wide = "height 1\nglyph 65\n|" + std::string(33, '#') + "|\n";
  FgfFont f;
  std::string error;
  EXPECT_FALSE(fgf_from_text(wide, &f, &error));
}

TEST(FgfWriter, TheFontSourcesOfTheDataSetBuildAndDefine) {
  for (const char* name : {"small11", "cognac10", "crystl14"}) {
    std::string path = std::string(VORK_SOURCE_DIR) + "/data/fonts/" + name + ".txt";
    FgfFont f;
    std::string error;
    ASSERT_TRUE(fgf_from_file(path, &f, &error)) << error;
    for (int c = 0; c < 95; ++c) EXPECT_GT(f.widths[c], 0) << name << " code " << c + 32;
    // Every printable character but the blank shows ink: the screens draw brackets around
    // labels and an underscore as the text cursor.
    const size_t block = size_t(f.block_width) * f.height;
    for (int c = 1; c < 95; ++c) {
      const auto first = f.glyphs.begin() + ptrdiff_t(c * block);
      EXPECT_TRUE(std::any_of(first, first + ptrdiff_t(block), [](uint8_t b) { return b != 0; }))
          << name << " draws nothing for '" << char(c + 32) << "'";
    }
    std::vector<uint8_t> data = write_fgf_font(f);
    int handle = v_DefineFont(data.data(), data.size());
    ASSERT_NE(handle, 0) << name;
    int width = 0, height = 0;
    v_FontTextStringMetrics("Hello", &width, &height);
    // Five letters wider than 10 pixels average more than 2 pixels each.
    EXPECT_GT(width, 10);
    EXPECT_EQ(height, f.height);
    v_ReleaseFont(handle);
  }
}

}  // namespace
