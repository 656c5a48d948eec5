// The planet's surface texture and the cloud texture: the .PLT widening and the shade map
// against slow references, the edge cases of both, the shading cache PSHADE.$$$, the cloud
// densities, and what a missing, short or bad file leads to.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "host/hostfile.h"
#include "raster/lanes.h"
#include "tests/debug_log.h"
#include "tests/game/render/planet_fixture.h"
#include "tests/game/render/scene_fixture.h"
#include "world/objects.h"

namespace {

constexpr int kTextureW = 1024, kTextureH = 512;

void planet_no_dacs(int, int, const uint8_t*) {}

// The light level of texel (row m, column l) for a sun, straight from the rule, one texel at
// a time.
uint8_t reference_level(const Vec3& sun, int m, int l) {
  int32_t cl, sl, cm, sm;
  fixed_cos_sin(&cl, &sl, -0x4000 + 64 * m, 30);
  fixed_cos_sin(&cm, &sm, 64 * l, 30);
  auto mul = [](int64_t a, int64_t b) { return (a * b) >> 30; };
  const int64_t d = mul(cl, mul(cm, sun.x) - mul(sm, sun.y)) - mul(sl, sun.z);
  return d >= 0 ? 32 : uint8_t(std::max<int64_t>((d >> 23) + 32, 2));
}

std::vector<uint8_t> reference_levels(const Vec3& sun) {
  std::vector<uint8_t> out(size_t(kTextureW) * kTextureH);
  for (int m = 0; m < kTextureH; ++m)
    for (int l = 0; l < kTextureW; ++l) out[size_t(m) * kTextureW + l] = reference_level(sun, m, l);
  return out;
}

// A .PLT widened as the rule has it, through the light levels.
std::vector<uint8_t> reference_widened(const std::vector<uint8_t>& plt, const std::vector<uint8_t>& levels) {
  std::vector<uint8_t> out(size_t(kTextureW) * kTextureH), cur(kTextureW + 1), prev(kTextureW + 1);
  for (int i = 0; i < 256; ++i) {
    for (int k = 0; k < 512; ++k) cur[size_t(2 * k)] = plt[size_t(i) * 513 + k];
    cur[kTextureW] = plt[size_t(i) * 513 + 512];
    for (int k = 0; k < 512; ++k) cur[size_t(2 * k + 1)] = uint8_t((cur[size_t(2 * k)] + cur[size_t(2 * k + 2)]) >> 1);
    for (int x = 0; x < kTextureW; ++x) {
      const size_t odd = size_t(2 * i + 1) * kTextureW + x, even = size_t(2 * i) * kTextureW + x;
      out[odd] = g_brightness_table[levels[odd]][cur[size_t(x)]];
      out[even] = g_brightness_table[levels[even]][i == 0 ? cur[size_t(x)] : uint8_t((cur[size_t(x)] + prev[size_t(x)]) >> 1)];
    }
    prev = cur;
  }
  return out;
}

std::vector<uint8_t> texture_bytes() { return {g_planet_texture->rows[0], g_planet_texture->rows[0] + size_t(kTextureW) * kTextureH}; }
uint8_t texel(int row, int column) { return g_planet_texture->rows[row][column]; }

class PlanetTexture : public PlanetFiles {
 protected:
  void SetUp() override {
    PlanetFiles::SetUp();
    sun_ = g_sun_direction;
    g_sun_direction = &sun_vector_;
    faded_ = g_palette_faded;
    g_palette_faded = 1;  // no fade to run on a closed display
    palette_set_dacs_hook(planet_no_dacs);
    planet_init(kPlanetRadius);
    space_.index = 3;
    surface_.parent = &space_;
    surface_.locale_name = "TS";
    surface_.planet_texture = "T";
    g_settings[kSettingPlanetShading] = 0;
    identity_colour_tables();
  }
  void TearDown() override {
    host_remove(kShadeCacheFile);
    palette_set_dacs_hook(nullptr);
    g_palette_faded = faded_;
    g_sun_direction = sun_;
    PlanetFiles::TearDown();
  }
  static std::vector<uint8_t> plt_of(uint8_t value) { return std::vector<uint8_t>(kPltBytes, value); }

  RegionRecord space_{}, surface_{};
  Vec3 sun_vector_{0, 0, kFixedOne30};
  const Vec3* sun_ = nullptr;
  int faded_ = 0;
};

TEST_F(PlanetTexture, APltWidensThroughTheShadingByteForByteAsTheSlowReference) {
  tmap_reference::scrambled_tables();
  g_settings[kSettingPlanetShading] = 1;
  sun_vector_ = vec_normalize(Vec3{-300000000, 700000000, 400000000});
  std::mt19937 rng(57);
  std::vector<uint8_t> plt(kPltBytes);
  for (uint8_t& b : plt) b = uint8_t(rng());
  write_ste("T.PLT", plt);
  const std::vector<uint8_t> want = reference_widened(plt, reference_levels(sun_vector_));
  // The shading in each width of lanes the processor has, and without.
  for (int lanes : {1, 4, 8}) {
    SCOPED_TRACE(lanes_limit(lanes));
    host_remove(kShadeCacheFile);
    g_shade_region = -1;
    ASSERT_EQ(planet_texture_load(&surface_), 1);
    EXPECT_EQ(g_planet_shaded, 1);
    EXPECT_TRUE(texture_bytes() == want);
  }
  lanes_limit(8);
}

// The 513th byte of a row only reaches column 1023; the first row pair takes no mean of rows.
TEST_F(PlanetTexture, TheRowsExtraByteReachesOnlyColumn1023AndTheFirstRowPairIsNotAveraged) {
  std::vector<uint8_t> plt = plt_of(0);
  plt[10 * 513 + 512] = 200;
  std::fill(plt.begin(), plt.begin() + 512, 100);  // row 0
  write_ste("T.PLT", plt);
  planet_texture_load(&surface_);
  struct Case {
    int row, column, value;
  } cases[] = {
      {21, 1023, 100}, {20, 1023, 50}, {22, 1023, 50},  // the extra byte: its row, and halved above and below
      {21, 1022, 0},   {23, 1023, 0},                   // nowhere else
      {0, 5, 100},     {1, 5, 100},                     // the first pair: the row itself
      {2, 5, 50},      {3, 5, 0},
      {1, 1023, 50},                                    // column 1023 of row 0: half of 100 and the extra 0
  };
  for (const Case& c : cases) EXPECT_EQ(texel(c.row, c.column), c.value) << c.row << "," << c.column;
  EXPECT_EQ(texel(2, 1023), 25);
  int lit = 0;
  for (uint8_t t : texture_bytes()) lit += t != 0;
  EXPECT_EQ(lit, 3 * 1024 + 3) << "rows 0-2, and the extra byte's three";
}

TEST_F(PlanetTexture, ASunAlongZLightsRowsToTheEquatorAndDarkensTheRestDownToLevel2) {
  g_settings[kSettingPlanetShading] = 1;
  planet_shade_build(&space_);
  const std::vector<uint8_t> levels = texture_bytes();
  for (int m = 0; m < kTextureH; ++m) {
    const uint8_t first = levels[size_t(m) * kTextureW];
    for (int l = 1; l < kTextureW; ++l) ASSERT_EQ(levels[size_t(m) * kTextureW + l], first) << "row " << m << " is one level";
    if (m <= 256) {
      ASSERT_EQ(first, 32) << m;
    }
  }
  EXPECT_EQ(levels[257 * kTextureW], 31);
  EXPECT_EQ(levels[293 * kTextureW], 3);
  EXPECT_EQ(levels[295 * kTextureW], 2);
  EXPECT_EQ(levels[511 * kTextureW], 2);
}

// PSHADE.$$$ holds one region's levels: read back for the same region, rebuilt for another,
// after a short read or a level the shading never makes; a failed write keeps the shading.
TEST_F(PlanetTexture, TheShadeCacheServesItsRegionAndIsRebuiltOtherwise) {
  g_settings[kSettingPlanetShading] = 1;
  sun_vector_ = vec_normalize(Vec3{500000000, 0, 500000000});
  const std::vector<uint8_t> want = reference_levels(sun_vector_);
  planet_shade_build(&space_);
  EXPECT_EQ(g_shade_region, 3);
  ASSERT_TRUE(texture_bytes() == want);
  ASSERT_EQ(host_file_size(kShadeCacheFile), kTextureW * kTextureH);
  struct Case {
    const char* what;
    int region;
    std::vector<uint8_t> file;  // written over the cache first; empty: as it is
    bool read_back;
  } cases[] = {
      {"the same region", 3, std::vector<uint8_t>(size_t(kTextureW) * kTextureH, 7), true},
      {"another region", 4, std::vector<uint8_t>(size_t(kTextureW) * kTextureH, 7), false},
      {"a short file", 4, std::vector<uint8_t>(1000, 7), false},
      {"a level above 32", 4, [] {
         std::vector<uint8_t> f(size_t(kTextureW) * kTextureH, 7);
         f[4000] = 200;
         return f;
       }(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write(kShadeCacheFile, c.file);
    space_.index = int16_t(c.region);
    planet_shade_build(&space_);
    EXPECT_EQ(g_shade_region, c.region);
    EXPECT_TRUE(texture_bytes() == (c.read_back ? c.file : want));
    EXPECT_EQ(host_file_size(kShadeCacheFile), kTextureW * kTextureH);
  }
  // A cache that cannot be written: forgotten, the shading used all the same.
  host_remove(kShadeCacheFile);
  std::filesystem::create_directories(std::string(kShadeCacheFile) + "/in");
  space_.index = 5;
  planet_shade_build(&space_);
  EXPECT_EQ(g_shade_region, -1);
  EXPECT_TRUE(texture_bytes() == want);
  std::filesystem::remove_all(kShadeCacheFile);
  // Shading off: full light, nothing cached.
  g_settings[kSettingPlanetShading] = 0;
  planet_shade_build(&space_);
  EXPECT_EQ(g_planet_shaded, 0);
  EXPECT_EQ(g_shade_region, -1);
  EXPECT_TRUE(texture_bytes() == std::vector<uint8_t>(size_t(kTextureW) * kTextureH, 32));
}

TEST_F(PlanetTexture, CloudBytesKeepTheirLowFourBitsAsColours32To47) {
  clouds_create();
  std::vector<uint8_t> cld(kCloudBytes, 0x3F);
  cld[1] = 0xFF;
  cld[2] = 0x00;
  cld[kCloudBytes - 1] = 0x10;
  write_ste("C.CLD", cld);
  EXPECT_EQ(clouds_load("C"), 1);
  EXPECT_EQ(g_cloud_bitmap->rows[0][0], 0x2F);
  EXPECT_EQ(g_cloud_bitmap->rows[0][1], 0x2F);
  EXPECT_EQ(g_cloud_bitmap->rows[0][2], 0x20);
  EXPECT_EQ(g_cloud_bitmap->rows[127][255], 0x20);
  EXPECT_EQ(clouds_load(""), 0);
  EXPECT_EQ(clouds_load(nullptr), 0);
}

// Which file each load takes, and how it ends when there is none. Files hold one value each:
// DEFAULT.PLT 9, T.PLT 5, the pictures 7, DEFAULT.CLD 1, C.CLD 2.
TEST_F(PlanetTexture, MissingShortAndBadFilesFallBackOrEndTheProgram) {
  clouds_create();
  open_log();
  const std::string first_plt = ".\\ste\\T.PLT", first_cld = ".\\ste\\C.CLD";
  auto seven = [](int, int) { return uint8_t(7); };
  struct Case {
    const char* what;
    std::function<void()> files;
    std::function<int()> load;
    int texel;            // what the texture or cloud texel becomes, or -1 for an exit
    std::string message;  // the exit's message, or a line of the log
  } cases[] = {
      {"the region's PLT", [&] { write_ste("T.PLT", plt_of(5)); }, [&] { return planet_texture_load(&surface_); }, 5, ""},
      {"a missing PLT takes DEFAULT.PLT", [&] { write_ste("DEFAULT.PLT", plt_of(9)); },
       [&] { return planet_texture_load(&surface_); }, 9, first_plt + " could not be loaded, using DEFAULT.PLT\n"},
      {"a short PLT counts as missing",
       [&] {
         write_ste("DEFAULT.PLT", plt_of(9));
         write_ste("T.PLT", std::vector<uint8_t>(kPltBytes - 1, 5));
       },
       [&] { return planet_texture_load(&surface_); }, 9, "using DEFAULT.PLT"},
      {"neither", [] {}, [&] { return planet_texture_load(&surface_); }, -1, "Error opening " + first_plt + "\n"},
      {"a short DEFAULT.PLT too", [&] { write_ste("DEFAULT.PLT", {9, 9}); },
       [&] { return planet_texture_load(&surface_); }, -1, "Error opening " + first_plt + "\n"},
      {"no surface region: DEFAULT.PLT", [&] { write_ste("DEFAULT.PLT", plt_of(9)); },
       [&] { return planet_texture_load(nullptr); }, 9, ""},
      {"the region's picture", [&] { write_pcx("TS.pcx", 1024, 512, seven); },
       [&] { return planet_texture_load(&surface_); }, 7, ""},
      {"the texture's picture", [&] { write_pcx("T.pcx", 1024, 512, seven); },
       [&] { return planet_texture_load(&surface_); }, 7, ""},
      {"a picture of another size is refused",
       [&] {
         write_pcx("TS.pcx", 512, 256, seven);
         write_ste("T.PLT", plt_of(5));
       },
       [&] { return planet_texture_load(&surface_); }, 5, ""},
      {"a picture whose runs end early is refused",
       [&] {
         write_pcx("TS.pcx", 1024, 512, [](int x, int y) { return uint8_t((x * 7 + y * 3) & 0xFF); });
         std::filesystem::resize_file("ste/TS.pcx", 128 + 1000);
         write_ste("T.PLT", plt_of(5));
       },
       [&] { return planet_texture_load(&surface_); }, 5, ""},
      {"the clouds", [&] { write_ste("C.CLD", std::vector<uint8_t>(kCloudBytes, 2)); }, [] { return clouds_load("C"); },
       0x22, ""},
      {"missing clouds take DEFAULT.CLD", [&] { write_ste("DEFAULT.CLD", std::vector<uint8_t>(kCloudBytes, 1)); },
       [] { return clouds_load("C"); }, 0x21, first_cld + " could not be loaded, using DEFAULT.CLD\n"},
      {"short clouds count as missing",
       [&] {
         write_ste("DEFAULT.CLD", std::vector<uint8_t>(kCloudBytes, 1));
         write_ste("C.CLD", std::vector<uint8_t>(100, 2));
       },
       [] { return clouds_load("C"); }, 0x21, "using DEFAULT.CLD"},
      {"no clouds at all", [] {}, [] { return clouds_load("C"); }, -1, "Error opening " + first_cld + "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& entry : std::filesystem::directory_iterator("ste")) std::filesystem::remove(entry.path());
    std::fseek(g_log_file, 0, SEEK_SET);
    ASSERT_EQ(ftruncate(fileno(g_log_file), 0), 0);
    g_planet_texture->rows[0][0] = 0;
    g_cloud_bitmap->rows[0][0] = 0;
    c.files();
    const bool clouds = std::string(c.what).find("cloud") != std::string::npos;
    const WorldExit e = world_exit_of([&] { EXPECT_EQ(c.load(), 1); });
    if (c.texel < 0) {
      EXPECT_EQ(e.code, 1);
      EXPECT_EQ(e.message, c.message);
      continue;
    }
    EXPECT_EQ(e.code, 0) << e.message;
    EXPECT_EQ(clouds ? g_cloud_bitmap->rows[0][0] : texel(0, 0), c.texel);
    if (!c.message.empty()) {
      EXPECT_NE(debug_log_text().find(c.message), std::string::npos) << debug_log_text();
    }
  }
}

// A version-5 picture brings its colours 160-254 (shifted to six bits); the palette of a
// texture's picture or PLT is the region's own, loaded after it; without a surface region the
// palette stays as it is.
TEST_F(PlanetTexture, PicturesBringTheirColoursAndRegionsTheirPalette) {
  std::array<uint8_t, 768> colours{};
  for (int i = 0; i < 768; ++i) colours[size_t(i)] = uint8_t(i * 5 % 64);  // 6-bit, as the writer takes them
  write_pcx("TS.pcx", 1024, 512, [](int, int) { return uint8_t(170); }, colours);
  ASSERT_EQ(planet_texture_load(&surface_), 1);
  for (int i : {160, 200, 254}) {
    EXPECT_EQ(g_palette.entry[i].r, colours[size_t(3 * i)]) << i;
    EXPECT_EQ(g_palette.entry[i].b, colours[size_t(3 * i + 2)]) << i;
  }
  // The region's palette file: entries 160-254 of 20 20 20.
  Palette region{};
  for (PaletteRgb& e : region.entry) e = PaletteRgb{20, 20, 20};
  uint8_t bytes[kPaletteBytes];
  write_palette(region, bytes);
  write_ste("P.PAL", std::vector<uint8_t>(bytes, bytes + kPaletteBytes));
  write_ste("DEFAULT.PAL", std::vector<uint8_t>(bytes, bytes + kPaletteBytes));
  surface_.palette_name = "P";
  std::filesystem::remove("ste/TS.pcx");
  write_ste("T.PLT", plt_of(5));
  planet_texture_load(&surface_);
  EXPECT_EQ(g_palette.entry[200].g, 20);
  write_ste("DEFAULT.PLT", plt_of(9));
  g_palette.entry[200].g = 33;
  planet_texture_load(nullptr);
  EXPECT_EQ(g_palette.entry[200].g, 33) << "no surface region, no palette";
}

}  // namespace
