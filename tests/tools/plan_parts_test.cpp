// The builder's check of the engineering page's part images against their plan outlines, on
// the starter art drawn from data/screens/ as the builder draws it.
#include "tools/plan_parts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "screens/part_positions.h"
#include "tools/build_steps.h"
#include "tools/palette_data.h"
#include "tools/screen_art.h"

namespace {

namespace fs = std::filesystem;

// Drawn once; each test changes its own copy.
ScreenArt starter_screen_art() {
  static const ScreenArt drawn = [] {
    BuildContext ctx;
    ctx.source = fs::path(VORK_SOURCE_DIR) / "data";
    ScreenArt art;
    std::string error;
    EXPECT_TRUE(palette_image_from_file((ctx.source / "palettes" / "screens.txt").string(), &art.palette, &error));
    EXPECT_TRUE(screen_art_load_fonts(ctx, &art));
    // The ship systems' pictures paste the location frame.
    for (const char* source : {"screens/locations.txt", "screens/systems.txt"}) {
      std::string text;
      EXPECT_TRUE(ctx.read_source(source, text));
      EXPECT_TRUE(screen_art_from_text(text, &art, &error)) << source << ": " << error;
    }
    return art;
  }();
  return drawn;
}

ScreenArtItem* item(ScreenArt& art, const char* name) { return const_cast<ScreenArtItem*>(art.find(name)); }

TEST(PlanParts, EveryStarterPartLiesInsideItsPlanAtItsTablePosition) {
  ScreenArt art = starter_screen_art();
  std::string error;
  EXPECT_TRUE(check_plan_parts(art, &error)) << error;
  // Each part image also shows something in the colour the page repaints.
  for (const ScreenArtItem& i : art.items) {
    if (i.name.size() != 10 || i.name[0] != 'p' || i.name[3] != 'p') continue;
    EXPECT_NE(std::count(i.picture.pixels.begin(), i.picture.pixels.end(), 10), 0) << i.name;
  }
}

TEST(PlanParts, APartOutsideItsPlanOrMissingIsRefused) {
  const struct {
    const char* picture;
    int width, height;
    const char* named;
  } cases[] = {
      // The plan narrowed to end left of the interceptor's first part (x 208, 10 wide).
      {"lx-cra1.pcx", 208 + 9 - kPlanX, 160, "p10p01.pcx"},
      // A part grown past the plan's bottom edge.
      {"p03p07.pcx", 10, 200, "p03p07.pcx"},
      // A plan shorter than deck 0's lowest part.
      {"lx-cra0.pcx", 290, 109 + 5 - kPlanY, "p00p04.pcx"},
  };
  for (const auto& c : cases) {
    ScreenArt art = starter_screen_art();
    ScreenArtItem* changed = item(art, c.picture);
    ASSERT_NE(changed, nullptr) << c.picture;
    changed->picture.width = c.width;
    changed->picture.height = c.height;
    std::string error;
    EXPECT_FALSE(check_plan_parts(art, &error)) << c.picture;
    EXPECT_NE(error.find(c.named), std::string::npos) << error;
  }
  ScreenArt art = starter_screen_art();
  item(art, "p20p11.pcx")->name = "p20p12.pcx";
  std::string error;
  EXPECT_FALSE(check_plan_parts(art, &error));
  EXPECT_NE(error.find("p20p11.pcx is missing"), std::string::npos) << error;
}

}  // namespace
