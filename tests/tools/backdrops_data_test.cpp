// The starter backdrops: every picture in the colours and sizes the game takes them in, the
// .PLT's extra byte the seam's other side, the nebula panoramas loadable from library 3, and
// the table's roles.
#include "tools/backdrops_data.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// Checks the backdrop generator in three stages: the pixels made from single table rows, the whole
// build read back through the library and texture code, and the parser's refusal of altered
// tables. The rows come from backdrops.tsv, and this lookup picks one by its exact name. The name
// must be in the table, since the search result is dereferenced directly. The reference points
// into the vector passed in, so it lasts only as long as that vector is left unchanged.
const BackdropSpec& spec(const std::vector<BackdropSpec>& specs, const char* name) {
  return *std::find_if(specs.begin(), specs.end(), [&](const BackdropSpec& s) { return s.name == name; });
}

TEST(StarterBackdrops, PicturesKeepTheirColoursAndSizes) {
  std::vector<BackdropSpec> specs;
  std::string error;
  ASSERT_TRUE(backdrops_parse(data_source_text("backdrops.tsv"), &specs, &error)) << error;
  // Surfaces in the planet ramps 160-239, the .PLT a 513th byte repeating each row's first.
  const std::vector<uint8_t> earth = backdrop_surface(spec(specs, "EARTHTX.PLT"));
  ASSERT_EQ(earth.size(), 1024u * 512);
  EXPECT_TRUE(std::all_of(earth.begin(), earth.end(), [](uint8_t t) { return t >= 160 && t <= 239; }));
  // Seas only in 176-191, which the terrain takes for sea; the dry planet never there.
  int sea = 0, land = 0;
  // The conditional yields the counter itself, so the increment lands on sea or on land. The two
  // add up to 524288 pixels, and each must pass 100000, about a fifth of the picture.
  for (uint8_t t : earth) (t >= 176 && t <= 191 ? sea : land)++;
  EXPECT_GT(sea, 100000) << "seas";
  EXPECT_GT(land, 100000) << "continents";
  const std::vector<uint8_t> mars = backdrop_surface(spec(specs, "MARSTX.pcx"));
  EXPECT_EQ(std::count_if(mars.begin(), mars.end(), [](uint8_t t) { return t >= 176 && t <= 191; }), 0);
  EXPECT_EQ(backdrop_sea_fault(spec(specs, "EARTHTX.PLT"), earth), "");
  EXPECT_EQ(backdrop_sea_fault(spec(specs, "MARSTX.pcx"), mars), "");
  std::vector<uint8_t> wet = mars;
  // One pixel within 176-191 is enough for a dry surface to be refused.
  wet[5000] = 180;
  EXPECT_NE(backdrop_sea_fault(spec(specs, "MARSTX.pcx"), wet).find("sea colours"), std::string::npos);
  // The opposite mismatch: a row that calls for seas, given the pixels of the dry planet.
  EXPECT_NE(backdrop_sea_fault(spec(specs, "EARTHTX.PLT"), mars).find("without the sea colours"), std::string::npos);
  const std::vector<uint8_t> plt = backdrop_plt(earth);
  ASSERT_EQ(plt.size(), 256u * 513);
  for (int row : {0, 100, 255}) {
    EXPECT_EQ(plt[size_t(row) * 513 + 512], plt[size_t(row) * 513]) << row;
    // The .PLT halves the surface both ways, taking odd rows and even columns: row 100, column 7
    // comes from row 201, column 14. Row 255 reads row 511, the last one.
    EXPECT_EQ(plt[size_t(row) * 513 + 7], earth[size_t(2 * row + 1) * 1024 + 14]) << row;
  }
  const std::vector<uint8_t> clouds = backdrop_clouds(spec(specs, "DEFAULT.CLD"));
  ASSERT_EQ(clouds.size(), 256u * 128);
  // Both ends of the range must occur, so clouds of one flat shade would fail.
  EXPECT_EQ(*std::max_element(clouds.begin(), clouds.end()), 15);
  EXPECT_EQ(*std::min_element(clouds.begin(), clouds.end()), 0);
  // The panorama and the flash frames: colour 0 where clear, else within their ramps.
  const BackdropSpec& nebula = spec(specs, "STE\\NEBULA1.n8");
  const std::vector<uint8_t> band = backdrop_nebula(nebula);
  ASSERT_EQ(band.size(), 1024u * 64);
  int clear = 0;
  for (uint8_t t : band) {
    clear += t == 0;
    if (t) {
      ASSERT_TRUE((t >= nebula.ramps[0].first && t <= nebula.ramps[0].last) ||
                  (t >= nebula.ramps[1].first && t <= nebula.ramps[1].last))
          << int(t);
    }
  }
  // Of 65536 pixels, more than 1000 must be clear and more than 1000 coloured, so neither an empty
  // nor a filled band passes.
  EXPECT_GT(clear, 1000);
  EXPECT_LT(clear, 1024 * 64 - 1000);
  for (int n = 1; n <= 8; ++n) {
    // The joined name is a temporary that lasts until the lookup returns; s refers to the row in
    // specs and stays valid.
    const BackdropSpec& s = spec(specs, ("GFX\\shock" + std::to_string(n) + ".g8").c_str());
    const std::vector<uint8_t> ring = backdrop_shock(s);
    ASSERT_EQ(ring.size(), 64u * 64);
    EXPECT_EQ(ring[32 * 64 + 32], 0) << "a hole in the middle of frame " << n;
    EXPECT_GT(std::count_if(ring.begin(), ring.end(), [](uint8_t t) { return t != 0; }), 50) << n;
  }
}

// The panoramas and frames load from library 3 through the texture cache in the game's mode 0,
// at the sizes the nebula and the shield mesh take.
TEST(StarterBackdrops, LibraryPicturesLoadAtTheirSizes) {
  PaletteImage palette;
  std::string error;
  ASSERT_TRUE(palette_image_from_file(std::string(VORK_SOURCE_DIR) + "/data/palettes/default.txt", &palette, &error));
  BackdropOutput out;
  ASSERT_TRUE(build_backdrops(data_source_text("backdrops.tsv"), std::string(VORK_SOURCE_DIR) + "/data/palettes", palette, &out,
                              &error))
      << error;
  std::vector<uint8_t> image = library_image(out.records, LibraryFormat::kNew, &error);
  ASSERT_FALSE(image.empty()) << error;
  // Libraries left open by an earlier test would shift the ids, which are expected to start at 1
  // below.
  MfsCloseAll();
  MfsSetLimits(256, 0);
  // The same image is opened three times, each through its own memory stream, until id 3 exists.
  // The streams read straight from image, so it must outlive them, up to the MfsCloseAll at the
  // end.
  for (int id = 1; id <= 3; ++id) ASSERT_EQ(MfsOpenLibraryStream(0, fmemopen(image.data(), image.size(), "rb"), "b.res"), id);
  for (const char* name : {"STE\\NEBULA1.n8", "STE\\NEBULA2.n8"}) {
    const Bitmap* b = texture_load(name, 0);
    ASSERT_NE(b, nullptr) << name;
    EXPECT_EQ(b->width, 1024);
    EXPECT_EQ(b->height, 64);
  }
  const Bitmap* shock = texture_load("GFX\\shock1.g8", 0);
  ASSERT_NE(shock, nullptr);
  EXPECT_EQ(shock->width, 64);
  EXPECT_FALSE(shock->flags & kBitmapOpaque) << "holes of colour 0";
  // The texture cache and the open libraries outlast a test, so both are emptied here for whatever
  // runs next in the process.
  animate_free_all();
  MfsCloseAll();
  // Surfaces and clouds are files of ste\ at their exact sizes; MARSTX a picture.
  for (const auto& [name, bytes] : out.files) {
    // 131328 is 256 rows of 513 bytes and 32768 is 256 times 128, matching the sizes checked on
    // the pixels above. A want of 0 marks a file with no fixed size, which is checked by its
    // header instead.
    const size_t want = name.ends_with(".PLT") ? 131328 : name.ends_with(".CLD") ? 32768 : 0;
    if (want) {
      EXPECT_EQ(bytes.size(), want) << name;
    } else {
      EXPECT_EQ(bytes[1], 5) << name << ": a picture of version 5";
    }
  }
}

TEST(StarterBackdrops, TheTableKeepsItsRoles) {
  const std::string good = data_source_text("backdrops.tsv");
  // Each case makes one edit to a good table and gives a part of the error expected. The line
  // break and tab around the shock names tie the match to a whole first column. Turning shock2
  // into shock1 makes a duplicate, while turning shock1 into shock9 breaks the run of 1 to 8.
  struct Case {
    std::string from, to, message;
  } cases[] = {
      {"DEFAULT.PLT\tseas", "OTHER.PLT\tseas", "DEFAULT.PLT is not in the table"},
      {"DEFAULT.CLD\tclouds", "OTHER.CLD\tclouds", "DEFAULT.CLD is not in the table"},
      {"\nGFX\\shock1.g8\t", "\nGFX\\shock9.g8\t", "is not GFX\\shock1.g8 .. GFX\\shock8.g8"},
      {"\nGFX\\shock2.g8\t", "\nGFX\\shock1.g8\t", "given twice"},
      {"EARTHTX.PLT\tseas", "EARTHTX.PLT\tlakes", "kind 'lakes'"},
      {"104-111,112-127", "104-111,112-200", "ramp '112-200'"},
      {"104-111,112-127", "104-111", "nebula takes 2 ramps, not 1"},
      {"EARTHTX.PLT\tseas\tearth", "EARTHTX.PLT\tseas\t-", "names the palette"},
      {"EARTHTX.PLT", "EARTHTX.BMP", "neither .PLT nor .pcx"},
  };
  for (const Case& c : cases) {
    std::string text = good;
    const size_t at = text.find(c.from);
    // Without this check, a table reworded later would leave the text unedited, and the case would
    // no longer test its fault.
    ASSERT_NE(at, std::string::npos) << c.from;
    // Only the first occurrence is changed, in a fresh copy, so the edits of different cases never
    // add up.
    text.replace(at, c.from.size(), c.to);
    std::vector<BackdropSpec> specs;
    std::string error;
    EXPECT_FALSE(backdrops_parse(text, &specs, &error)) << c.to;
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

}  // namespace
