// The speakers' portraits of the data set: every face the message window asks for is there and
// loads through the texture cache as the game loads it.
#include "tools/portraits_data.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cockpit/cockpit.h"
#include "i32/mfs.h"
#include "render/animate.h"
#include "render/bitmap.h"
#include "tools/palette_data.h"
#include "tests/tools/data_source.h"
#include "tools/tsv_table.h"

namespace {

// Every person with a portrait (the commander, the officers, the pilots, the named crew) finds
// a 48 x 56 picture in library 3: the figure in colours 1-159 with black around it.
TEST(StarterPortraits, EverySpeakersFaceLoadsThroughTheTextureCache) {
  PaletteImage palette;
  std::string error;
  ASSERT_TRUE(palette_image_from_file(std::string(VORK_SOURCE_DIR) + "/data/palettes/default.txt", &palette, &error));
  std::vector<LibraryRecord> records;
  ASSERT_TRUE(build_portraits(data_source_text("portraits.tsv"), palette, &records, &error)) << error;
  std::vector<uint8_t> image = library_image(records, LibraryFormat::kNew, &error);
  ASSERT_FALSE(image.empty()) << error;
  MfsCloseAll();
  MfsSetLimits(256, 0);
  for (int id = 1; id <= 3; ++id) ASSERT_EQ(MfsOpenLibraryStream(0, fmemopen(image.data(), image.size(), "rb"), "p.res"), id);
  int faces = 0;
  for (int person = -30; person <= 30; ++person) {
    const char* name = person_portrait(person);
    if (!name) continue;
    ++faces;
    const Bitmap* b = texture_load(name, 0);
    ASSERT_NE(b, nullptr) << name;
    ASSERT_EQ(b->width, kPortraitWidth) << name;
    ASSERT_EQ(b->height, kPortraitHeight) << name;
    int figure = 0;
    for (int y = 0; y < b->height; ++y)
      for (int x = 0; x < b->width; ++x) {
        const int v = b->rows[y][x];
        EXPECT_LE(v, 159) << name;
        figure += v != 0;
      }
    EXPECT_EQ(b->rows[0][0], 0) << name;
    EXPECT_EQ(b->rows[0][kPortraitWidth - 1], 0) << name;
    EXPECT_GT(figure, kPortraitWidth * kPortraitHeight / 3) << name;
  }
  EXPECT_EQ(faces, 1 + 8 + 8 + 19);
  animate_free_all();
  MfsCloseAll();
}

TEST(StarterPortraits, ABadRowIsRefusedByName) {
  std::vector<PortraitSpec> specs;
  std::string error;
  const std::string header = "name\tskin\thair\tuniform\tseed\n";
  EXPECT_FALSE(portraits_parse(header + "A.PCX\t130-143\t16-30\t104-111\t1\na.pcx\t130-143\t16-30\t104-111\t2\n", &specs,
                               &error));
  EXPECT_NE(error.find("a.pcx is given twice"), std::string::npos) << error;
  EXPECT_FALSE(portraits_parse(header + "A.PCX\t130-200\t16-30\t104-111\t1\n", &specs, &error));
  EXPECT_NE(error.find("ramp '130-200'"), std::string::npos) << error;
}

}  // namespace
