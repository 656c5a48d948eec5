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
  int pictures = 0, fonts = 0, videos = 0;
  for (const ScreenAsset& asset : screen_assets()) {
    switch (asset.kind) {
      case ScreenAssetKind::kPicture: {
        ScreenImage image;
        uint8_t palette[768];
        load_image_pcx(library, asset.name, &image, palette);
        EXPECT_GT(image.width, 0) << asset.name;
        // Full-screen places and 16 x 16 arrows.
        if (std::string(asset.name).rfind("locbak", 0) == 0) {
          EXPECT_EQ(image.width, 640) << asset.name;
          EXPECT_EQ(image.height, 480) << asset.name;
        } else {
          EXPECT_EQ(image.width, 16) << asset.name;
          EXPECT_EQ(image.height, 16) << asset.name;
        }
        // No pixel takes an entry the screens cycle.
        const size_t n = size_t(image.width) * size_t(image.height);
        EXPECT_EQ(std::count_if(image.pixels, image.pixels + n, [](uint8_t v) { return v >= 246 && v <= 254; }), 0)
            << asset.name;
        // The options blue where text goes.
        EXPECT_EQ(palette[3 * 250 + 2], 25) << asset.name;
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
        EXPECT_EQ(anim->width, 110);
        EXPECT_EQ(anim->height, 48);
        EXPECT_EQ(anim->frame_count, 16);
        // One palette change, on the first frame; every frame its own picture.
        std::vector<uint8_t> buffer(110 * 48);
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
  EXPECT_EQ(pictures, 13);
  EXPECT_EQ(fonts, 3);
  EXPECT_EQ(videos, 2);
}

}  // namespace
