// The starter textures: power-of-two pictures that the game's texture cache loads, opaque and
// see-through ones among them, every texture the models name, and the damage grid.
#include "tools/textures_data.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "i32/mfs.h"
#include "render/animate.h"
#include "render/bitmap.h"
#include "tools/palette_data.h"
#include "tests/tools/data_source.h"
#include "tools/tsv_table.h"

namespace {

// Loaded from library 3 as the game loads them: the planks and panels opaque, the windows and
// the grid see-through, every size a power of two.
TEST(StarterTextures, LoadThroughTheTextureCache) {
  PaletteImage palette;
  std::string error;
  ASSERT_TRUE(palette_image_from_file(std::string(VORK_SOURCE_DIR) + "/data/palettes/default.txt", &palette, &error));
  std::vector<LibraryRecord> records;
  ASSERT_TRUE(build_textures(data_source_text("textures.tsv"), data_source_text("models.tsv"), palette, &records, &error)) << error;
  // The streams opened below read straight from this buffer, so it has to stay alive and keep its
  // size until the last MfsCloseAll.
  std::vector<uint8_t> image = library_image(records, LibraryFormat::kNew, &error);
  ASSERT_FALSE(image.empty()) << error;
  MfsCloseAll();
  MfsSetLimits(256, 0);
  // The same image is opened three times, each through its own stream, to reach library number 3.
  // The ids start at 1 because everything was closed first.
  for (int id = 1; id <= 3; ++id) ASSERT_EQ(MfsOpenLibraryStream(0, fmemopen(image.data(), image.size(), "rb"), "t.res"), id);
  int opaque = 0, holed = 0;
  for (const LibraryRecord& r : records) {
    const Bitmap* b = texture_load(r.name.c_str(), 0);
    ASSERT_NE(b, nullptr) << r.name;
    // For a nonzero size the result is 0 just when one bit is set: 64 & 63 is 0, but 48 & 47 is
    // 32.
    EXPECT_EQ(b->width & (b->width - 1), 0) << r.name;
    EXPECT_EQ(b->height & (b->height - 1), 0) << r.name;
    EXPECT_EQ(b->width, 1 << b->row_shift) << r.name;  // the mapper's shift reaches every row
    (b->flags & kBitmapOpaque ? opaque : holed)++;
    // The count of see-through pictures would not show by itself that the damage grid is one of
    // them.
    if (r.name == kDamageGridTexture) {
      EXPECT_FALSE(b->flags & kBitmapOpaque);
    }
  }
  EXPECT_GE(opaque, 1);
  EXPECT_GE(holed, 2);
  animate_free_all();
  MfsCloseAll();
}

TEST(StarterTextures, TheTableKeepsItsRoles) {
  const std::string good = data_source_text("textures.tsv"), models = data_source_text("models.tsv");
  std::string more_models = models;
  const std::string header = "name\tshape\tsize\tcolour\ttexture\tflags\tparts\n";
  ASSERT_NE(more_models.find(header), std::string::npos);
  // The table stays good in this case; the added model is what names a texture the table lacks.
  more_models.insert(more_models.find(header) + header.size(), "EXTRA.3DC\tbox\t10,10,10\t7\tNOWHERE.PCX\t0\t-\n");
  // Edits a copy, so each case differs from the good table in one place. A missing search text is
  // reported by name before replace throws on npos.
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string t = good;
    const size_t at = t.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return t.replace(at, from.size(), to);
  };
  struct Case {
    std::string text, models;
    const char* says;
  };
  // Renaming a row leaves its old name missing for whoever still needs it, a model or the object
  // renderer. The lower-case hull.pcx row counts as a second HULL.PCX, so names are compared
  // without regard to case.
  const Case cases[] = {
      {replaced("HULL.PCX\t64x64", "HULL.PCX\t48x64"), models, "HULL.PCX: size '48x64' is not WxH in powers of two"},
      {replaced("HULL.PCX\t64x64", "HULL2.PCX\t64x64"), models, "HULL.PCX is not in the table: a model"},
      {replaced("GRIDWORK.PCX\t64x64", "GRID.PCX\t64x64"), models, "GRIDWORK.PCX is not in the table: the object renderer"},
      {good + "hull.pcx\t8x8\tplates\t16-63\t1\n", models, "hull.pcx is given twice"},
      {replaced("plates\t16-63", "plates\t0-63"), models, "ramp '0-63' is not FIRST-LAST"},
      {good, more_models, "NOWHERE.PCX is not in the table"},
  };
  for (const Case& c : cases) {
    std::vector<TextureSpec> specs;
    std::string error;
    EXPECT_FALSE(textures_parse(c.text, c.models, &specs, &error)) << c.says;
    // Each expected text is only a part of the message, so the wording around it may change.
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
}

}  // namespace
