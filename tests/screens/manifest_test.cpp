#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "i32/font.h"
#include "i32/mfs.h"
#include "screens/anim.h"
#include "screens/screentext.h"
#include "screens_fixture.h"
#include "tools/palette_data.h"
#include "tools/screen_texts.h"
#include "tools/screens_manifest.h"

namespace {

namespace fs = std::filesystem;

using BuiltScreenData = ScreensTest;

// Every asset the screens open is in the built data set, and it loads.
TEST_F(BuiltScreenData, EveryAssetOfTheManifestOpens) {
  const fs::path data = fs::path(VORK_BINARY_DIR) / "data";
  MfsCloseAll();
  MfsSetLimits(256, 0);
  const int library = MfsOpenLibrary(0, (data / kScreenPictureLibrary).string().c_str());
  ASSERT_GT(library, 0);
  PaletteImage screens_palette{};
  std::string error;
  ASSERT_TRUE(palette_image_from_file(VORK_SOURCE_DIR "/data/palettes/screens.txt", &screens_palette, &error)) << error;
  int pictures = 0, fonts = 0, videos = 0;
  for (const ScreenAsset& asset : screen_assets()) {
    switch (asset.kind) {
      case ScreenAssetKind::kPicture: {
        ScreenImage image;
        uint8_t palette[768];
        load_image_pcx(library, asset.name, &image, palette);
        EXPECT_GT(image.width, 0) << asset.name;
        // Full-screen places, the options panel, the commlink's and the mission selection's pages,
        // 16 x 16 arrows, 110-wide menu strips with their entries 19 rows apart from row 11, the
        // walk's 184 x 56 plates, the crew roster's 150 x 20 tabs, the ship systems' buttons and plans and the
        // medical bay's 110 x 24 treatments.
        const std::string name = asset.name;
        const bool ship_systems_page =
            name == "lx-on.pcx" || name == "lx-pow.pcx" || name == "lx-cra.pcx" || name == "lx-eng.pcx";
        if (name.rfind("locbak", 0) == 0 || name == "con-on.pcx" || name == "ros-on.pcx" || ship_systems_page ||
            name.rfind("tac-", 0) == 0 || name.rfind("com-", 0) == 0 || name.rfind("mis-", 0) == 0) {
          EXPECT_EQ(image.width, 640) << asset.name;
          EXPECT_EQ(image.height, 480) << asset.name;
        } else if (name.rfind("imenu", 0) == 0) {
          const int entries[] = {7, 6, 5, 1};
          EXPECT_EQ(image.width, 110) << asset.name;
          EXPECT_EQ(image.height, 11 + 19 * entries[(name[5] - '0') / 2] + 6) << asset.name;
        } else if (name.rfind("srs", 0) == 0) {
          EXPECT_EQ(image.width, 640) << asset.name;
          EXPECT_EQ(image.height, 480) << asset.name;
        } else if (name.rfind("blnkbut", 0) == 0 || name.rfind("srb", 0) == 0) {
          // The commander roster's slot and bottom buttons.
          const bool slot = name[0] == 'b';
          EXPECT_EQ(image.width, slot ? 280 : 62) << asset.name;
          EXPECT_EQ(image.height, slot ? 26 : 28) << asset.name;
        } else if (name == "ros-ng.pcx" || name == "ros-sa.pcx") {
          // Its dialogs: the fields and buttons at their places inside.
          EXPECT_EQ(image.width, 330) << asset.name;
          EXPECT_EQ(image.height, name == "ros-ng.pcx" ? 120 : 85) << asset.name;
        } else if (name.rfind("ros", 0) == 0) {
          EXPECT_EQ(image.width, 150) << asset.name;
          EXPECT_EQ(image.height, 20) << asset.name;
        } else if ((name.rfind("tlobu", 0) == 0 || name.rfind("tlobd", 0) == 0) && name.size() == 11) {
          // A shuttle's vehicle selectors: one size, so the drop-down's entries line up.
          EXPECT_EQ(image.width, 80) << asset.name;
          EXPECT_EQ(image.height, 18) << asset.name;
        } else if (name.rfind("uldall", 0) == 0 || name.rfind("jetall", 0) == 0) {
          EXPECT_EQ(image.width, 130) << asset.name;
          EXPECT_EQ(image.height, 22) << asset.name;
        } else if (name.rfind("tlob", 0) == 0) {
          // The loading bay's strip: page buttons and the root bar in fifths, one height.
          EXPECT_EQ(image.width, name == "tlob6.pcx" ? 350 : 70) << asset.name;
          EXPECT_EQ(image.height, 24) << asset.name;
        } else if (name == "weapons.pcx") {
          // Cells down to the empty slot at (353, 335) and the last weapon row.
          EXPECT_GE(image.width, 353 + 111) << asset.name;
          EXPECT_GE(image.height, 6 + 47 * 9 + 45) << asset.name;
        } else if (name.rfind("tmb", 0) == 0) {
          EXPECT_EQ(image.width, 110) << asset.name;
          EXPECT_EQ(image.height, 24) << asset.name;
        } else if (name == "lx-but.pcx" || (name.rfind("lx-cra", 0) == 0 && name.size() == 12)) {
          // The kind buttons and the number buttons that slide over them: one size.
          EXPECT_EQ(image.width, 256) << asset.name;
          EXPECT_EQ(image.height, 24) << asset.name;
        } else if (name.rfind("lx-cra", 0) == 0 && name != "lx-cra4.pcx") {
          // The plans, within the area left of the right-hand panel and above the buttons.
          EXPECT_LE(28 + image.width, 330) << asset.name;
          EXPECT_LE(40 + image.height, 205) << asset.name;
        } else if (name.rfind("lx", 0) == 0 || name.rfind("slider", 0) == 0) {
          // Sizes of the page's own choosing.
        } else if (name.rfind("tra-", 0) == 0) {
          EXPECT_EQ(image.width, 640) << asset.name;
          EXPECT_EQ(image.height, 480) << asset.name;
        } else if (name.rfind("tcbut", 0) == 0) {
          // The row buttons fit a row and leave the sell button's place free of the buy button.
          EXPECT_LE(image.height, 15) << asset.name;
          EXPECT_LE(412 + image.width, 460) << asset.name;
        } else if (name == "iibox.pcx") {
          // The notice holds its ACCEPT button at (200, 106).
          EXPECT_GE(image.width, 200 + 62) << asset.name;
          EXPECT_GE(image.height, 106 + 28) << asset.name;
        } else if (name == "NAVCHART.PCX" || name.rfind("SYS", 0) == 0) {
          // The galaxy chart and the region charts pasted in its middle.
          EXPECT_EQ(image.width, name[0] == 'N' ? 640 : 320) << asset.name;
          EXPECT_EQ(image.height, name[0] == 'N' ? 480 : 240) << asset.name;
        } else if (name.rfind("lamenu", 0) == 0) {
          // Launch control's craft strip: twelve entries of 23 rows.
          EXPECT_EQ(image.height, 12 * 23) << asset.name;
          EXPECT_LE(25 + image.width, 345) << asset.name;
        } else if (name == "pilots.pcx") {
          // Eight 70 x 74 portraits at x 72 (i mod 4) + 1, y 84 (i div 4) + 1.
          EXPECT_GE(image.width, 72 * 3 + 1 + 70) << asset.name;
          EXPECT_GE(image.height, 84 + 1 + 74) << asset.name;
        } else if (name.rfind("dock", 0) == 0) {
          EXPECT_EQ(image.width, 184) << asset.name;
          EXPECT_EQ(image.height, 56) << asset.name;
        } else {
          EXPECT_EQ(image.width, 16) << asset.name;
          EXPECT_EQ(image.height, 16) << asset.name;
        }
        // No pixel takes an entry the screens cycle.
        const size_t n = size_t(image.width) * size_t(image.height);
        EXPECT_EQ(std::count_if(image.pixels, image.pixels + n, [](uint8_t v) { return v >= 246 && v <= 254; }), 0)
            << asset.name;
        // The screens palette, whose text colours the builder has checked.
        EXPECT_TRUE(std::equal(palette, palette + 768, screens_palette.begin())) << asset.name;
        free_image(&image);
        ++pictures;
        break;
      }
      case ScreenAssetKind::kFont: {
        std::ifstream in(data / "pics" / asset.name, std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        FgfFont font;
        EXPECT_TRUE(read_fgf_font(bytes, &font)) << asset.name;
        // The screens load it from the library.
        ScreenFont loaded;
        EXPECT_EQ(load_font(asset.name, library, &loaded), 1) << asset.name;
        free_font(&loaded);
        ++fonts;
        break;
      }
      case ScreenAssetKind::kVideo: {
        AnimFile* anim = anim_open((data / "anim" / asset.name).string().c_str());
        ASSERT_NE(anim, nullptr) << asset.name;
        // The corner logos, and the full-screen walk and transition videos.
        const bool logo = std::string(asset.name).find("logo") != std::string::npos;
        EXPECT_EQ(anim->width, logo ? 110 : 640) << asset.name;
        EXPECT_EQ(anim->height, logo ? 48 : 480) << asset.name;
        EXPECT_EQ(anim->frame_count, std::string(asset.name) == "menutran.smk" ? 12 : 16) << asset.name;
        // One palette change, on the first frame; every frame its own picture.
        std::vector<uint8_t> buffer(size_t(anim->width) * size_t(anim->height));
        std::vector<std::vector<uint8_t>> frames;
        int palettes = 0;
        anim_to_buffer(anim, buffer.data());
        for (int f = 0; f < anim->frame_count; ++f) {
          anim_do_frame(anim);
          palettes += anim->palette_changed;
          EXPECT_EQ(anim->palette_changed, f == 0) << asset.name << " frame " << f;
          EXPECT_EQ(std::find(frames.begin(), frames.end(), buffer), frames.end()) << asset.name << " frame " << f;
          frames.push_back(buffer);
          anim_next_frame(anim);
        }
        EXPECT_EQ(palettes, 1);
        anim_close(anim);
        ++videos;
        break;
      }
    }
  }
  MfsCloseAll();
  EXPECT_EQ(pictures, 13 + 9 + 20 + 19 + 26 + 11 + 4 + 18 + 23 + 9 + 26 + 9 + 24 + 4 + 2);
  EXPECT_EQ(fonts, 3);
  EXPECT_EQ(videos, 2 + 1 + 12 + 4 + 4);
}

// The built pictures that the screens write their texts over, with the screens palette: every
// text reads; the options' dark blue that entry 250 held would leave the log and the mission
// orders unread, which the builder refuses.
TEST_F(BuiltScreenData, EveryTextReadsOnTheBuiltPicturesButTheOldDarkBlueWouldNot) {
  MfsCloseAll();
  MfsSetLimits(256, 0);
  const int library =
      MfsOpenLibrary(0, (fs::path(VORK_BINARY_DIR) / "data" / kScreenPictureLibrary).string().c_str());
  ASSERT_GT(library, 0);
  ScreenArt art;
  auto add = [&](const std::string& name) {
    if (art.find(name)) return;
    ScreenImage image;
    uint8_t palette[768];
    load_image_pcx(library, name.c_str(), &image, palette);
    ASSERT_GT(image.width, 0) << name;
    ScreenArtItem item;
    item.name = name;
    item.picture.width = image.width;
    item.picture.height = image.height;
    for (int r = 0; r < image.height; ++r)  // top row first
      for (int c = 0; c < image.width; ++c) item.picture.pixels.push_back(pixel(image, r, c));
    std::copy(palette, palette + 768, art.palette.begin());
    art.items.push_back(std::move(item));
    free_image(&image);
  };
  for (const ScreenTextRow& row : screen_text_rows()) {
    for (const std::string& name : row.pictures) add(name);
    for (const std::string& name : row.overlays) add(name);
  }
  MfsCloseAll();
  std::string error;
  EXPECT_TRUE(check_screen_texts(art, screen_text_rows(), &error)) << error;
  art.palette[250 * 3] = art.palette[250 * 3 + 1] = 5;
  art.palette[250 * 3 + 2] = 25;
  EXPECT_FALSE(check_screen_texts(art, screen_text_rows(), &error));
  for (const char* texts : {"the commlink log, its malfunction lines and its question", "the mission orders and their notes"})
    EXPECT_NE(error.find(std::string(texts) + ": colour 250 (5, 5, 25) on colour 49"), std::string::npos)
        << texts << ":\n" << error;
}

}  // namespace
