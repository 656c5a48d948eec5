/*
 * Checks how palette descriptions become palette images and how the role check holds entries to
 * their colours. An image is a flat run of three components per entry, red first, each 0 to 63, so
 * entry e starts at byte 3 * e. A description is parsed first and the role check then runs on the
 * result, both reporting through the error string. The starter palettes on disk are the good
 * cases; the game's, with one line appended, gives the bad ones.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tools/palette_data.h"

namespace {

int brightness(const PaletteImage& p, int e) {
  return std::max({p[size_t(3 * e)], p[size_t(3 * e + 1)], p[size_t(3 * e + 2)]});
}

TEST(PaletteData, DescriptionGivesEntriesAndRamps) {
  PaletteImage p;
  std::string error;
  // A ramp includes both ends and steps each component evenly: entries 10 to 13 are three steps,
  // so 0 to 63 goes 0, 21, 42, 63.
  ASSERT_TRUE(palette_image_from_text("set 3 1 2 3 # a comment\nramp 10 13 0 0 0 3 6 63\n", &p, &error)) << error;
  EXPECT_EQ(p[9], 1);
  EXPECT_EQ(p[11], 3);
  const uint8_t ramp[12] = {0, 0, 0, 1, 2, 21, 2, 4, 42, 3, 6, 63};
  EXPECT_TRUE(std::equal(ramp, ramp + 12, p.begin() + 30));
  // An entry that no line sets stays black.
  EXPECT_EQ(p[3 * 200], 0);
}

TEST(PaletteData, BadLinesAreRefusedWithTheirNumber) {
  const char* bad[] = {"set 256 1 1 1", "set 1 64 0 0", "ramp 20 10 0 0 0 1 1 1", "ramp 1 2 3", "colour 1 2 3 4",
                       "set 1 2 x 4"};
  for (const char* text : bad) {
    PaletteImage p;
    std::string error;
    EXPECT_FALSE(palette_image_from_text(std::string("\n") + text, &p, &error)) << text;
    EXPECT_EQ(error.rfind("line 2:", 0), 0u) << error;
  }
}

TEST(PaletteData, EveryStarterPaletteKeepsItsEntriesRoles) {
  int palettes = 0;
  for (const auto& e : std::filesystem::directory_iterator(VORK_SOURCE_DIR "/data/palettes")) {
    if (e.path().extension() != ".txt") continue;  // as the builder takes them
    PaletteImage p;
    std::string error;
    ASSERT_TRUE(palette_image_from_file(e.path().string(), &p, &error)) << error;
    const bool game = e.path().stem() == "default";
    EXPECT_TRUE(palette_check_roles(p, game, &error)) << e.path().filename() << ": " << error;
    ++palettes;
  }
  // Without a count, a directory with no .txt files would pass, since the loop would check
  // nothing.
  EXPECT_GE(palettes, 4);  // the game's and one per surface region
  PaletteImage p;
  std::string error;
  ASSERT_TRUE(palette_image_from_file(VORK_SOURCE_DIR "/data/palettes/default.txt", &p, &error)) << error;
  // Starts at 193 because each entry is compared with the one before it, so the range covered is
  // 192 to 223.
  for (int e = 193; e <= 223; ++e) EXPECT_GE(brightness(p, e), brightness(p, e - 1)) << e;
}

TEST(PaletteData, AnEntryThatBreaksItsRoleIsRefused) {
  std::string text, error;
  {
    std::ifstream in(VORK_SOURCE_DIR "/data/palettes/default.txt");
    std::ostringstream s;
    s << in.rdbuf();
    text = s.str();
  }
  // Each message must be the one reported first. Entry 40 as 5 5 5 has equal components, so it
  // passes as a grey and is refused for breaking the rise instead.
  struct Case {
    const char* line;  // appended to the game palette
    const char* message;
  } cases[] = {
      {"set 255 63 63 62", "entry 255: the game draws it as white"},
      {"set 0 1 0 0", "entry 0: the standard black"},
      {"set 40 20 21 20", "entry 40: the grey ramp 16-63 holds greys"},
      {"set 40 5 5 5", "entry 40: the grey ramp 16-63 rises"},
      {"set 79 50 60 10", "entry 79: the ramp 64-79 is red"},
      {"set 79 63 50 12", "entry 79: the cockpit's alarm colour is a bright red"},
      {"set 95 63 30 40", "entry 95: the ramp 80-95 is amber"},
      {"set 95 63 63 60", "entry 95: the cockpit's caution colour is a bright amber"},
      {"ramp 64 79 30 2 2 63 16 12", "entry 71: the cockpit's dark lamp"},
      {"set 70 2 0 0", "entry 70: the ramps 64-79 (red) and 80-95 (amber) rise"},
      {"set 254 0 0 0", "entry 254: the fog colour"},
  };
  for (const Case& c : cases) {
    PaletteImage p;
    // A later line overrides the entry set earlier in the text. The line is joined straight on, so
    // default.txt has to end in a newline.
    ASSERT_TRUE(palette_image_from_text(text + c.line + "\n", &p, &error)) << error;
    EXPECT_FALSE(palette_check_roles(p, true, &error)) << c.line;
    EXPECT_EQ(error.rfind(c.message, 0), 0u) << c.line << " -> " << error;
  }
  // A region's palette is only held to its white: the game keeps 0-159 of its own.
  PaletteImage region;
  ASSERT_TRUE(palette_image_from_text("set 255 63 63 63\n", &region, &error));
  EXPECT_TRUE(palette_check_roles(region, false, &error)) << error;
  ASSERT_TRUE(palette_image_from_text("set 255 60 63 63\n", &region, &error));
  EXPECT_FALSE(palette_check_roles(region, false, &error));
}

}  // namespace
