// The builder's check that the screens' texts read on what they are drawn over: the contrast
// figure, which colours of a text's box count as its background, overlays, bars the screen
// fills itself, the colours a page sets, and rows that name no picture or lie outside it.
#include "tools/screen_texts.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr std::array<int, 3> kBlack{0, 0, 0}, kWhite{63, 63, 63};

// A 20 x 10 piece: columns 0 to 19 - edge dark navy (colour 1), the last `edge` light grey
// (colour 4).
ScreenArtItem piece(const char* name, int edge) {
  ScreenArtItem item;
  item.name = name;
  item.kind = ScreenArtItem::Kind::kPiece;
  item.picture.width = 20;
  item.picture.height = 10;
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 20; ++x) item.picture.pixels.push_back(x >= 20 - edge ? 4 : 1);
  return item;
}

// The pieces "fifth.pcx" (its light edge 4 columns: a fifth), "thin.pcx" (3 columns) and the
// overlay "half.pcx", light over its left half and see-through elsewhere; colour 2 a light
// blue text colour, 3 a dark one, 4 the light grey.
ScreenArt fixture() {
  ScreenArt art;
  auto set = [&art](int e, int r, int g, int b) {
    art.palette[size_t(e) * 3] = uint8_t(r);
    art.palette[size_t(e) * 3 + 1] = uint8_t(g);
    art.palette[size_t(e) * 3 + 2] = uint8_t(b);
  };
  set(1, 2, 2, 5);
  set(2, 38, 46, 63);
  set(3, 5, 5, 25);
  set(4, 50, 50, 50);
  art.items.push_back(piece("fifth.pcx", 4));
  art.items.push_back(piece("thin.pcx", 3));
  ScreenArtItem half = piece("half.pcx", 0);
  half.kind = ScreenArtItem::Kind::kOverlay;
  for (size_t i = 0; i < half.picture.pixels.size(); ++i) half.picture.pixels[i] = i % 20 < 10 ? 4 : 0;
  art.items.push_back(half);
  return art;
}

TEST(ScreenTexts, ContrastIsTheRatioOfTheLighterLuminanceToTheDarkerEachPlusAFiftieth) {
  EXPECT_DOUBLE_EQ(colour_contrast(kBlack, kWhite), 21.0);
  EXPECT_DOUBLE_EQ(colour_contrast(kWhite, kBlack), 21.0);
  EXPECT_DOUBLE_EQ(colour_contrast({20, 30, 40}, {20, 30, 40}), 1.0);
  // A middle grey (32 of 63, luminance 0.2215) against black: (0.2215 + 0.05) / 0.05.
  EXPECT_NEAR(colour_contrast({32, 32, 32}, kBlack), 5.43, 0.01);
  // Green weighs most, blue least.
  EXPECT_GT(colour_contrast({0, 40, 0}, kBlack), colour_contrast({40, 0, 0}, kBlack));
  EXPECT_GT(colour_contrast({40, 0, 0}, kBlack), colour_contrast({0, 0, 40}, kBlack));
}

// Each row of texts over the fixture, and what the check says: "" for a row that reads.
TEST(ScreenTexts, ATextMustReadOnEveryColourThatFillsAFifthOfItsBox) {
  const TextBox whole{0, 0, 19, 9};
  const struct {
    const char* what;
    ScreenTextRow row;
    const char* said;
  } cases[] = {
      {"light text on the dark piece with a thin light edge", {"a", {"thin.pcx"}, {}, whole, {2}}, ""},
      {"its edge a fifth of the box",
       {"a", {"fifth.pcx"}, {}, whole, {2}},
       "a: colour 2 (38, 46, 63) on colour 4 (50, 50, 50) of fifth.pcx, contrast 1.19, 4.5 needed"},
      {"a box left of the edge", {"a", {"fifth.pcx"}, {}, {0, 0, 14, 9}, {2}}, ""},
      {"the options' old blue",
       {"the log", {"thin.pcx"}, {}, whole, {3}},
       "the log: colour 3 (5, 5, 25) on colour 1 (2, 2, 5) of thin.pcx, contrast 1.25, 4.5 needed"},
      {"under an overlay",
       {"a", {"thin.pcx"}, {"half.pcx"}, whole, {2}},
       "a: colour 2 (38, 46, 63) on colour 4 (50, 50, 50) of thin.pcx + half.pcx, contrast 1.19, 4.5 needed"},
      {"on a bar the screen fills", {"a", {}, {}, {}, {1}, {2}}, ""},
      {"on a bar of the text's own colour",
       {"a", {}, {}, {}, {2}, {2}},
       "a: colour 2 (38, 46, 63) on colour 2 (38, 46, 63) filled under it, contrast 1.00, 4.5 needed"},
      {"a colour the page sets", {"a", {"thin.pcx"}, {}, whole, {3}, {}, {{3, {50, 50, 55}}}}, ""},
      {"a lower figure for the row", {"a", {"fifth.pcx"}, {}, whole, {2}, {}, {}, 1.1}, ""},
      {"a picture the art lacks", {"a", {"none.pcx"}, {}, whole, {2}}, "a: none.pcx is not in the screen art"},
      {"an overlay the art lacks", {"a", {"thin.pcx"}, {"none.pcx"}, whole, {2}}, "a: thin.pcx + none.pcx is not in the screen art"},
      {"a box past the picture", {"a", {"thin.pcx"}, {}, {0, 0, 20, 9}, {2}}, "a: the box lies outside thin.pcx"},
  };
  const ScreenArt art = fixture();
  for (const auto& c : cases) {
    std::string error;
    const ScreenTextRow rows[] = {c.row};
    EXPECT_EQ(check_screen_texts(art, rows, &error), *c.said == 0) << c.what;
    EXPECT_EQ(error, c.said) << c.what;
  }
}

// Every text colour that does not read on a background colour is told, each pair of a row once
// however many of its pictures show it; a pair that reads is not.
TEST(ScreenTexts, EachTextColourThatDoesNotReadIsToldOnce) {
  const ScreenTextRow rows[] = {{"b", {"fifth.pcx", "fifth.pcx"}, {}, {0, 0, 19, 9}, {2, 3}}};
  std::string error;
  EXPECT_FALSE(check_screen_texts(fixture(), rows, &error));
  EXPECT_EQ(error,
            "b: colour 2 (38, 46, 63) on colour 4 (50, 50, 50) of fifth.pcx, contrast 1.19, 4.5 needed\n"
            "b: colour 3 (5, 5, 25) on colour 1 (2, 2, 5) of fifth.pcx, contrast 1.25, 4.5 needed");
}

}  // namespace
