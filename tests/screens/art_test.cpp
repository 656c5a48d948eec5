/*
 * Runs short drawing scripts through screen_art_from_text and checks the resulting pixels, movie
 * frames and error text. The script tests start from a fresh ScreenArt that already holds one tiny
 * font; parsing adds pictures and videos to its items, where later steps and the tests find them
 * by name. Launch pictures get a second check after a successful parse, and the palette check runs
 * on a bare palette without any script.
 */
#include <gtest/gtest.h>

#include <string>

#include "tools/screen_art.h"

namespace {

// A character advances one pixel, so the place of a label's text can be counted by hand: "ab" is
// two pixels wide.
ScreenArt art_with_a_font() {
  ScreenArt art;
  FgfFont font{};
  font.block_width = 1;
  font.height = 1;
  font.glyphs.assign(96, 0x80);  // every glyph one pixel wide, inked
  font.widths.fill(1);
  font.offsets.fill(1);
  art.fonts["dot"] = font;
  return art;
}

// The pixel at (x, y) of a picture the art made.
int at(const ScreenArt& art, const std::string& name, int x, int y) {
  // The result of find is used unchecked, so the name must be one the script has made; x and y
  // must lie inside the picture.
  const PcxPicture& p = art.find(name)->picture;
  return p.pixels[size_t(y) * size_t(p.width) + size_t(x)];
}

// Overlapping steps prove the order. The arrow's base covers x 1 to 5 on row 2, yet (4, 2) and (5,
// 2) end as 15 because the label comes later. The name dot serves both a font and a picture: paste
// takes the picture, label the font.
TEST(ScreenArtKit, StepsDrawInOrderAndPiecesPaste) {
  ScreenArt art = art_with_a_font();
  std::string error;
  ASSERT_TRUE(screen_art_from_text(R"(
picture dot 2 1 piece   # a working piece
panel 0 0 0 0 9
picture test.pcx 8 6 overlay
fill 1
bevel 0 0 7 5 30 20 1
gradient 1 1 6 1 40 45 across
arrow 1 2 5 4 down 7
paste dot 6 4 clear
label 6 2 right 1 15 dot ab
)",
                                   &art, &error))
      << error;
  // The checks below index items directly, so a wrong count has to stop the test here.
  ASSERT_EQ(art.items.size(), 2u);
  EXPECT_FALSE(art.items[0].written());
  EXPECT_TRUE(art.items[1].written());
  const struct {
    int x, y, colour;
  } kPixels[] = {
      {0, 0, 30}, {7, 0, 30}, {0, 5, 30}, {7, 5, 20}, {7, 1, 20},  // light top and left, dark bottom and right
      {1, 1, 40}, {6, 1, 45}, {3, 1, 42},                         // the gradient, rounded
      {1, 2, 7},  {3, 2, 7},  {3, 4, 7},  {2, 4, 1},  {5, 3, 1},  // the arrow's base on top, its point below
      {6, 4, 9},  {7, 4, 20},                                      // the piece's 0 is see-through
      {4, 2, 15}, {5, 2, 15}, {6, 2, 1},                           // "ab" right-aligned at 6: x 4 and 5
  };
  for (const auto& p : kPixels) EXPECT_EQ(at(art, "test.pcx", p.x, p.y), p.colour) << p.x << "," << p.y;
}

TEST(ScreenArtKit, AVideoDrawsItsStepsOncePerFrameWithThePaletteFirst) {
  ScreenArt art = art_with_a_font();
  // Byte 3 is the first component of entry 1; a nonzero value there shows that the art's palette
  // really reached frame 0.
  art.palette[3] = 63;
  std::string error;
  ASSERT_TRUE(screen_art_from_text("video spin.smk 21 21 16\nglobe 10 10 8 40 60 30 70\n", &art, &error)) << error;
  const AnimMovie& movie = art.items[0].movie;
  ASSERT_EQ(movie.frames.size(), 16u);
  EXPECT_TRUE(movie.frames[0].has_palette);
  EXPECT_EQ(movie.frames[0].palette[3], 63);
  // Starts at 1 because each frame is compared with the one before it; frame 0 alone carries the
  // palette.
  for (size_t f = 1; f < 16; ++f) {
    EXPECT_FALSE(movie.frames[f].has_palette);
    EXPECT_NE(movie.frames[f].pixels, movie.frames[f - 1].pixels) << f;
  }
  EXPECT_EQ(movie.frames[0].pixels[0], 0);  // outside the globe
}

// A face keeps to its ramps and shows what lies under it around the figure; another seed or
// other ramps make another face.
TEST(ScreenArtKit, FacesDrawWithinTheirRampsAndDifferBySeed) {
  // Picture b differs from a only in the seed (2 for 1), c only in the first ramp (130-140 for
  // 100-110), so a difference in pixels has one cause.
  ScreenArt art = art_with_a_font();
  std::string error;
  ASSERT_TRUE(screen_art_from_text(R"(
picture a.pcx 60 60 piece
fill 5
face 6 4 1 100 110 20 30 60 70
picture b.pcx 60 60 piece
fill 5
face 6 4 2 100 110 20 30 60 70
picture c.pcx 60 60 piece
fill 5
face 6 4 1 130 140 20 30 60 70
)",
                                   &art, &error))
      << error;
  const PcxPicture& a = art.find("a.pcx")->picture;
  int ramps = 0;
  for (size_t i = 0; i < a.pixels.size(); ++i) {
    const int v = a.pixels[i], x = int(i % 60), y = int(i / 60);
    // The figure may touch columns 6 to 53 from row 4 down to the bottom edge. Index 245 is x 5, y
    // 4, just left of it, and must still be the fill's 5.
    const bool in_face = x >= 6 && x < 6 + 48 && y >= 4;
    if (!in_face) {
      EXPECT_EQ(v, 5) << x << "," << y;
    }
    ramps += (v >= 100 && v <= 110) || (v >= 20 && v <= 30) || (v >= 60 && v <= 70);
    EXPECT_TRUE(v == 5 || v == 16 || (v >= 100 && v <= 110) || (v >= 20 && v <= 30) || (v >= 60 && v <= 70)) << v;
  }
  // Without this a face that drew nothing would pass the loop, since 5 is allowed everywhere. The
  // box has 48 x 56 = 2688 pixels.
  EXPECT_GT(ramps, 1000);
  EXPECT_EQ(at(art, "a.pcx", 0, 0), 5) << "see-through around the head";
  EXPECT_NE(a.pixels, art.find("b.pcx")->picture.pixels);
  EXPECT_NE(a.pixels, art.find("c.pcx")->picture.pixels);
}

// Launch control's strip and portrait sheet are refused when the page would cut them wrong or
// two pilots would look alike.
TEST(ScreenArtKit, LaunchPicturesKeepTheirPlaces) {
  // Every face sits at the same offset in its portrait, so equal seeds give equal portraits. Face
  // 5 is at 84, 103, which is 11 right and 18 down from its portrait's corner at 73, 85. Seeds are
  // 10 + i except for portrait 1: 99 is unique, 10 repeats portrait 0.
  auto faces = [](int second_seed) {
    std::string text = "picture pilots.pcx 290 160 piece\nfill 5\n";
    for (int i = 0; i < 8; ++i)
      text += "face " + std::to_string(72 * (i % 4) + 12) + " " + std::to_string(84 * (i / 4) + 19) + " " +
              std::to_string(i == 1 ? second_seed : 10 + i) + " 100 110 20 30 60 70\n";
    return text;
  };
  // The bad sizes miss by one: twelve entries of 23 rows need 276, not 275, and the last portrait
  // column spans x 217 to 286, which needs a width of 287, not 286.
  const struct {
    std::string text;
    const char* said;  // null: accepted
  } kCases[] = {
      {"picture lamenu0.pcx 150 276 piece\n" + faces(99), nullptr},
      {"picture lamenu1.pcx 150 275 piece\n", "lamenu1.pcx: twelve entries of 23 rows, at most 320 wide, expected"},
      {"picture pilots.pcx 286 160 piece\n",
       "pilots.pcx: eight 70 x 74 portraits at x 72 (i mod 4) + 1, y 84 (i div 4) + 1 expected"},
      {faces(10), "pilots.pcx: portraits 0 and 1 are alike"},
  };
  for (const auto& c : kCases) {
    ScreenArt art = art_with_a_font();
    std::string error;
    // These scripts all parse; the refusal must come from check_launch_pictures alone.
    ASSERT_TRUE(screen_art_from_text(c.text, &art, &error)) << error;
    EXPECT_EQ(check_launch_pictures(art, &error), c.said == nullptr) << c.text;
    if (c.said) {
      EXPECT_EQ(error, c.said);
    }
  }
}

TEST(ScreenArtKit, BadSourcesNameTheLine) {
  const struct {
    const char* text;
    const char* said;
  } kBad[] = {
      {"panel 0 0 1 1 5\n", "line 1: a step before the first picture"},
      {"picture a.pcx 4 4 piece\nsplat 1\n", "line 2: unknown step splat"},
      {"picture a.pcx 4 4 piece\npanel 0 0 1 1\n", "line 2: panel: a number expected"},
      {"picture a.pcx 4 4 piece\npanel 0 0 1 1 5 6\n", "line 2: panel: more than it takes (6)"},
      {"picture a.pcx 4 4 piece\nfill 256\n", "line 2: fill: colour 256 is no palette entry"},
      {"picture a.pcx 4 4 piece\n\nfill 250\n", "line 1: a.pcx uses colour 250, which the screens cycle"},
      {"picture a.pcx 4 4 piece\npaste b.pcx 0 0 clear\n", "line 2: paste: no picture b.pcx made before"},
      {"picture a.pcx 4 4 piece\nlabel 0 0 left 1 5 none x\n", "line 2: label: no font none"},
      {"picture a.pcx 4 4 piece\narrow 0 0 3 3 sideways 5\n", "line 2: arrow: up, down, left or right expected"},
      {"picture a.pcx 640 400 full\n", "line 1: a full picture is 640 x 480"},
      {"picture a.pcx 641 4 piece\n", "line 1: a size within 1-640 x 1-480 expected"},
      {"picture a.pcx 4 4 hanging\n", "line 1: kind full, overlay or piece expected"},
      {"picture a.pcx 4 4 piece\npicture a.pcx 4 4 piece\n", "line 2: a.pcx is made twice"},
      {"video v.smk 4 4 0\n", "line 1: 1 to 65535 frames expected"},
      {"picture a.pcx 4 4 piece\nface 0 0 1 20 10 20 30 40 50\n", "line 2: face: ramps FIRST LAST within 1-245 expected"},
      {"picture a.pcx 4 4 piece\nface 0 0 1 0 10 20 30 40 50\n", "line 2: face: ramps FIRST LAST within 1-245 expected"},
      {"picture a.pcx 4 4 piece\nface 0 0 1 10 20 30 40 50 246\n", "line 2: face: ramps FIRST LAST within 1-245 expected"},
  };
  for (const auto& bad : kBad) {
    // A fresh art for each source, since many of them make a.pcx and a second one would be refused
    // as made twice.
    ScreenArt art = art_with_a_font();
    std::string error;
    EXPECT_FALSE(screen_art_from_text(bad.text, &art, &error)) << bad.text;
    EXPECT_EQ(error, bad.said) << bad.text;
  }
}

// Black 0 and white 255; what the text colours need is checked against the art they are
// drawn over (tools/screen_texts.h).
TEST(ScreenArtKit, TheScreensPaletteRoles) {
  PaletteImage good{};
  std::string error;
  // Three bytes an entry, so entry 255 is bytes 765 to 767; entry 0 is already black from the
  // zeroed palette.
  good[255 * 3] = good[255 * 3 + 1] = good[255 * 3 + 2] = 63;
  ASSERT_TRUE(screens_palette_check(good, &error)) << error;
  const struct {
    int entry, r, g, b;
    const char* said;
  } kBad[] = {
      {0, 0, 0, 1, "entry 0: black"},
      {255, 63, 63, 62, "entry 255: white"},
  };
  for (const auto& bad : kBad) {
    // Each case starts from the good palette and moves one component by a single step, so the
    // check has to be exact: blue 1 is no longer black, blue 62 no longer white.
    PaletteImage p = good;
    p[size_t(bad.entry) * 3] = uint8_t(bad.r);
    p[size_t(bad.entry) * 3 + 1] = uint8_t(bad.g);
    p[size_t(bad.entry) * 3 + 2] = uint8_t(bad.b);
    EXPECT_FALSE(screens_palette_check(p, &error)) << bad.said;
    EXPECT_EQ(error, bad.said);
  }
}

}  // namespace
