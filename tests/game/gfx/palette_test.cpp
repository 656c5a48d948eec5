#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "gfx/framebuffer.h"
#include "gfx/palette.h"
#include "render/renderstate.h"
#include "shell/datapath.h"
#include "tools/tsv_table.h"

namespace {

std::vector<std::vector<uint8_t>> g_dacs_calls;
int g_presents = 0;

void record_dacs(int start, int count, const uint8_t* rgb) {
  std::vector<uint8_t> all(2 + size_t(count) * 3);
  all[0] = uint8_t(start);
  all[1] = uint8_t(count);
  std::memcpy(all.data() + 2, rgb, size_t(count) * 3);
  g_dacs_calls.push_back(all);
}

int count_present(const uint8_t*, int, int) {
  ++g_presents;
  return 1;
}

// A palette whose entry i is (a, b, c) with a different value per entry and range.
Palette numbered(int salt) {
  Palette p;
  for (int i = 0; i < 256; ++i) p.entry[i] = {uint8_t((i + salt) % 64), uint8_t((i / 4 + salt) % 64), uint8_t(salt % 64)};
  return p;
}

// Palettes live in the data folder ste\; the tests use the working directory as the data path.
void write_file(const std::string& name, const void* data, size_t n) {
  FILE* f = std::fopen(("ste/" + name).c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(data, 1, n, f);
  std::fclose(f);
}

void write_pal(const std::string& name, const Palette& p) {
  uint8_t bytes[kPaletteBytes];
  write_palette(p, bytes);
  write_file(name, bytes, sizeof bytes);
}

class PaletteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("vork_palette_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    std::filesystem::create_directories(dir_ / "ste");
    data_path_ = g_data_path;
    g_data_path = ".\\";
    gl_open();
    clip_reset();
    palette_set_dacs_hook(record_dacs);
    gl_set_present_hook(count_present);
    g_dacs_calls.clear();
    g_presents = 0;
    g_palette_faded = 1;
    g_daylight_level = -1;
    init_gmap();
  }
  void TearDown() override {
    palette_set_dacs_hook(nullptr);
    gl_set_present_hook(nullptr);
    gl_close();
    std::filesystem::current_path(old_);
    std::filesystem::remove_all(dir_);
    g_data_path = data_path_;
  }
  std::filesystem::path dir_, old_;
  std::string data_path_;
};

TEST_F(PaletteTest, StartUpLoadTakesEntriesBelow160) {
  write_pal("default.pal", numbered(3));  // found whatever the case of its name
  g_palette = numbered(40);
  palette_load(nullptr, 0);
  Palette file = numbered(3), before = numbered(40);
  for (int i = 0; i < 160; ++i) EXPECT_EQ(std::memcmp(&g_palette.entry[i], &file.entry[i], 3), 0) << i;
  for (int i = 160; i < 255; ++i) EXPECT_EQ(std::memcmp(&g_palette.entry[i], &before.entry[i], 3), 0) << i;
  EXPECT_EQ(g_palette.entry[255].r, 63);
  EXPECT_EQ(g_palette.entry[255].b, 63);
  EXPECT_EQ(g_grey_map[100], 64 + (std::max({file.entry[100].r, file.entry[100].g, file.entry[100].b}) >> 1));
}

TEST_F(PaletteTest, RegionPaletteReplacesEntriesFrom160) {
  write_pal("DEFAULT.PAL", numbered(3));
  write_pal("ICE.PAL", numbered(20));
  g_palette = numbered(40);
  palette_load("ICE", 0);
  Palette file = numbered(20), before = numbered(40);
  for (int i = 0; i < 160; ++i) EXPECT_EQ(std::memcmp(&g_palette.entry[i], &before.entry[i], 3), 0) << i;
  for (int i = 160; i < 255; ++i) EXPECT_EQ(std::memcmp(&g_palette.entry[i], &file.entry[i], 3), 0) << i;
  EXPECT_EQ(g_palette.entry[255].g, 63);
  EXPECT_EQ(g_palette_changed, 0);
  // Fog towards white over entries 160-254: row 32 is the identity.
  EXPECT_EQ(g_brightness_table[32][200], 200);
}

TEST_F(PaletteTest, ShortOrMissingPalettesAreRefused) {
  // A named palette that is too short falls back to DEFAULT.PAL like a missing one.
  std::vector<uint8_t> short_file(767, 5);
  write_file("SHORT.PAL", short_file.data(), short_file.size());
  write_pal("DEFAULT.PAL", numbered(3));
  g_palette = numbered(40);
  palette_load("SHORT", 1);
  EXPECT_EQ(g_palette.entry[170].r, numbered(3).entry[170].r);
  EXPECT_EQ(g_palette_changed, 1);
  palette_load("NOWHERE", 0);
  EXPECT_EQ(g_palette.entry[170].r, numbered(3).entry[170].r);

  // A short DEFAULT.PAL changes nothing but entry 255.
  write_file("DEFAULT.PAL", short_file.data(), 100);
  g_palette = numbered(40);
  palette_load(nullptr, 0);
  EXPECT_EQ(g_palette.entry[10].r, numbered(40).entry[10].r);

  PaletteBytes record;
  record.origin = PaletteOrigin::Library;
  record.bytes.assign(769, 0);
  EXPECT_FALSE(palette_bytes_usable(record));
  record.bytes.resize(768);
  EXPECT_TRUE(palette_bytes_usable(record));
  PaletteBytes file;
  file.bytes.assign(767, 0);
  EXPECT_FALSE(palette_bytes_usable(file));
  Palette p;
  EXPECT_FALSE(read_palette(file.bytes, &p));
}

// Each names the file as it lies in the run folder. A load goes on without it; start-up, where
// nothing else stands in for it, refuses it.
TEST_F(PaletteTest, EveryFaultOfDefaultPalSaysSo) {
  std::vector<uint8_t> high(kPaletteBytes, 7);
  high[3 * 9 + 1] = 64;
  struct Case {
    const char* what;
    std::vector<uint8_t> file;  // empty with missing set: no file at all
    bool missing;
    std::string said;
    std::string refused;
  } cases[] = {
      {"missing", {}, true, "Palette ste/DEFAULT.PAL: No such file or directory: not loaded\n",
       "ste/DEFAULT.PAL: No such file or directory"},
      {"empty", {}, false, "Palette ste/DEFAULT.PAL has 0 bytes, 768 needed: not loaded\n",
       "ste/DEFAULT.PAL: has 0 bytes, 768 needed"},
      {"cut", std::vector<uint8_t>(300, 7), false, "Palette ste/DEFAULT.PAL has 300 bytes, 768 needed: not loaded\n",
       "ste/DEFAULT.PAL: has 300 bytes, 768 needed"},
      {"components above 63", high, false,
       "Palette ste/DEFAULT.PAL has components above 63, the first in entry 9: they are read as 63\n",
       "ste/DEFAULT.PAL: entry 9 has a component above 63, which no palette of 6-bit colours holds"},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(dir_ / "ste" / "DEFAULT.PAL");
    if (!c.missing) write_file("DEFAULT.PAL", c.file.data(), c.file.size());
    for (const char* name : {static_cast<const char*>(nullptr), "NOWHERE"}) {
      testing::internal::CaptureStderr();
      palette_load(name, 0);
      EXPECT_EQ(testing::internal::GetCapturedStderr(), c.said)
          << c.what << " " << (name ? name : "");
    }
    EXPECT_EQ(palette_default_fault(), c.refused) << c.what;
  }
  write_pal("DEFAULT.PAL", numbered(3));
  EXPECT_EQ(palette_default_fault(), "");
  // A missing region palette falls back to DEFAULT.PAL without a word.
  testing::internal::CaptureStderr();
  palette_load("NOWHERE", 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(PaletteTest, FadesReachBlackAndBackInSixSteps) {
  g_palette = numbered(7);
  g_palette.entry[255] = {63, 63, 63};
  g_palette_faded = 0;
  std::memset(g_frame_buffer, 4, 640 * 480);
  palette_fade_out();
  ASSERT_EQ(g_dacs_calls.size(), 6u);
  uint8_t full[kPaletteBytes];
  write_palette(g_palette, full);
  EXPECT_EQ(std::memcmp(g_dacs_calls[0].data() + 2, full, kPaletteBytes), 0);  // x 5/5 and x 320/320
  for (size_t i = 2; i < g_dacs_calls[5].size(); ++i) ASSERT_EQ(g_dacs_calls[5][i], 0) << i;
  // Step 3: entries below 160 x 3 / 5, the rest x 192 / 320.
  EXPECT_EQ(g_dacs_calls[2][2 + 3 * 50], g_palette.entry[50].r * 3 / 5);
  EXPECT_EQ(g_dacs_calls[2][2 + 3 * 200], g_palette.entry[200].r * 192 / 320);
  EXPECT_EQ(g_presents, 1);
  EXPECT_EQ(g_frame_buffer[1000], 0);
  EXPECT_EQ(g_palette_faded, 1);

  // A second fade-out does nothing and does not present.
  palette_fade_out();
  EXPECT_EQ(g_dacs_calls.size(), 6u);
  EXPECT_EQ(g_presents, 1);

  palette_fade_in();
  ASSERT_EQ(g_dacs_calls.size(), 12u);
  EXPECT_EQ(g_presents, 7);
  for (size_t i = 2; i < 2 + 3 * 255; ++i) ASSERT_EQ(g_dacs_calls[6][i], 0) << i;
  EXPECT_EQ(g_dacs_calls[6][2 + 3 * 255], 63);  // white stays white
  EXPECT_EQ(std::memcmp(g_dacs_calls[11].data() + 2, full, kPaletteBytes), 0);
  EXPECT_EQ(g_palette_faded, 0);
  palette_fade_in();
  EXPECT_EQ(g_dacs_calls.size(), 12u);
}

TEST_F(PaletteTest, DaylightLevels) {
  g_palette = numbered(9);
  g_palette_faded = 0;
  struct Case {
    int t, level, sun;
  } cases[] = {{500, 60, 63}, {250, 20, 63}, {100, 10, 0}, {760, 10, 0}, {750, 20, 63}, {600, 60, 63}, {700, 60, 63}, {720, 50, 63}};
  for (const Case& c : cases) {
    g_daylight_level = -1;
    EXPECT_EQ(palette_daylight_at(c.t), 1) << c.t;
    EXPECT_EQ(g_daylight_level, c.level) << c.t;
    EXPECT_EQ(g_daylight, c.sun) << c.t;
  }
  g_daylight_level = -1;
  ASSERT_EQ(palette_daylight_at(500), 1);
  EXPECT_EQ(palette_daylight_at(500), 0);  // unchanged level
  EXPECT_EQ(g_daylight_changed, 0);
  // Level 60: R 63, G 60, B 60, low end 45; the sky stops short of (R, G, B).
  EXPECT_EQ(g_palette.entry[240].r, 45);
  EXPECT_EQ(g_palette.entry[240].g, 45);
  EXPECT_EQ(g_palette.entry[240].b, 60);
  // The sky ramps of 11 steps over 18 and 15 values are walked from both ends: their last
  // step is exactly 1.
  EXPECT_EQ(g_palette.entry[250].r, 63 - 1);
  EXPECT_EQ(g_palette.entry[250].g, 60 - 1);
  for (int e = 251; e <= 254; ++e) EXPECT_EQ(std::memcmp(&g_palette.entry[e], &g_palette.entry[250], 3), 0);
  // Ground ramps run from their anchor towards the sky colour.
  PaletteRgb a = numbered(9).entry[214];
  EXPECT_EQ(std::memcmp(&g_palette.entry[214], &a, 3), 0);
  EXPECT_EQ(g_palette.entry[219].r, a.r + (63 - a.r) * 5 / 10);
  PaletteRgb b = numbered(9).entry[235];
  EXPECT_EQ(g_palette.entry[237].g, b.g + (60 - b.g) * 4 / 10);
  EXPECT_EQ(g_grey_map[245], 64 + (std::max({g_palette.entry[245].r, g_palette.entry[245].g, g_palette.entry[245].b}) >> 1));
  // Not faded: entries 160-254 went to the display, scaled by 60 / 64.
  ASSERT_FALSE(g_dacs_calls.empty());
  EXPECT_EQ(g_dacs_calls.back()[0], 160);
  EXPECT_EQ(g_dacs_calls.back()[1], 95);
  EXPECT_EQ(g_dacs_calls.back()[2 + 3 * 40], g_palette.entry[200].r * 60 / 64);

  // The grey columns 16-63 of the ramp table are built again for the new level. Their last
  // nine targets are entries 215-223 whatever the palette: row 32 runs through all 48
  // targets, row 63 holds targets 46 and 47 (entries 222 and 223), half and half.
  std::memset(g_shade_table_a, 0, sizeof g_shade_table_a);
  g_daylight_level = -1;
  ASSERT_EQ(palette_daylight_at(500), 1);
  EXPECT_EQ(g_shade_table_a[32][16 + 39], 215);
  EXPECT_EQ(g_shade_table_a[32][63], 223);
  EXPECT_EQ(g_shade_table_a[63][16], 222);
  EXPECT_EQ(g_shade_table_a[63][39], 222);
  EXPECT_EQ(g_shade_table_a[63][40], 223);
  EXPECT_EQ(g_shade_table_a[63][63], 223);
}

TEST_F(PaletteTest, FogAndBrightnessTieRules) {
  // Entries in groups of four identical greys: entry k is grey k / 4.
  Palette p;
  for (int k = 0; k < 256; ++k) p.entry[k] = {uint8_t(k / 4), uint8_t(k / 4), uint8_t(k / 4)};
  build_fog_tables(&p, 1, 255, 1, 255, 63, 63, 63);
  // Fog: equal distances go to the last candidate; brightness: to the first.
  EXPECT_EQ(g_brightness_table[32][100], 100);                 // row 32 identity
  EXPECT_EQ(g_brightness_table[32 + 31][100], 247);            // 25 + 38 x 31 / 32 = 61: 244..247
  EXPECT_EQ(g_brightness_table[32 + 1][100], 107);             // 25 + 38 / 32 = 26: 104..107
  EXPECT_EQ(g_brightness_table[0][100], 1);                    // black: 1..3, the first
  EXPECT_EQ(g_brightness_table[16][100], 48);                  // 25 x 16 / 32 = 12: 48..51
  EXPECT_EQ(g_colour_level[100], 25 + 25 / 4);
  // A colour equal to the fog colour and last of its kind maps to itself at every level.
  Palette q = p;
  q.entry[254] = {10, 20, 30};
  q.entry[200] = {10, 20, 30};
  build_fog_tables(&q, 160, 255, 1, 255, 10, 20, 30);
  for (int j = 32; j < 64; ++j) {
    EXPECT_EQ(g_brightness_table[j][254], 254) << j;
    if (j > 32) {
      EXPECT_EQ(g_brightness_table[j][200], 254) << j;
    }
  }
}

TEST_F(PaletteTest, ShadeTables) {
  for (int c = 16; c < 256; ++c) EXPECT_EQ(g_shade_table_b[32][c], c);
  EXPECT_EQ(g_shade_table_b[0][63], 16);
  EXPECT_EQ(g_shade_table_b[31][63], 16 + 46);
  EXPECT_EQ(g_shade_table_b[63][20], 28);    // position 4 of the grey ramp moves to 20 + 8
  EXPECT_EQ(g_shade_table_b[63][60], 63);    // capped at the ramp's end
  EXPECT_EQ(g_shade_table_b[47][20], 20 + 8 * 16 / 32);
  EXPECT_EQ(g_shade_table_b[63][4], 82);     // standard colour 4: 64 .. 82
  EXPECT_EQ(g_shade_table_b[0][4], 64);
  EXPECT_EQ(g_shade_table_b[40][15], 144 + 15 * 40 / 63);
  for (int j = 0; j < 64; ++j) {
    EXPECT_EQ(g_shade_table_b[j][7], g_shade_table_b[j][58]);
    EXPECT_EQ(g_shade_table_b[j][8], g_shade_table_b[j][37]);
  }
  EXPECT_EQ(std::memcmp(g_shade_table_a, g_shade_table_b, sizeof g_shade_table_a), 0);
  EXPECT_EQ(g_level_rows_a[10][40], g_shade_table_a[40]);
  EXPECT_EQ(g_level_rows_b[40][10], g_shade_table_b[40]);
  EXPECT_EQ(g_level_rows_min_b[40][10], g_shade_table_b[10]);
}

TEST_F(PaletteTest, ClimatePalette) {
  Palette game = numbered(5), planet = numbered(30);
  g_palette = game;
  palette_apply_climate(planet);
  for (int i = 0; i < 160; ++i) EXPECT_EQ(std::memcmp(&g_palette.entry[i], &game.entry[i], 3), 0);
  for (int i = 160; i < 224; ++i) EXPECT_EQ(std::memcmp(&g_palette.entry[i], &planet.entry[i], 3), 0);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(std::memcmp(&g_palette.entry[224 + i], &planet.entry[224 + 2 * i], 3), 0);
  for (int i = 240; i < 255; ++i) EXPECT_EQ(std::memcmp(&g_palette.entry[i], &game.entry[i], 3), 0);
  EXPECT_EQ(g_palette.entry[255].r, 63);
  EXPECT_EQ(g_shade_table_a[32][255], 223);
  // 32 columns onto 224-239: column 6 is nearest to 224 + 6 x 15 / 31 = 226.9.
  EXPECT_EQ(g_shade_table_a[32][230], 227);
  EXPECT_EQ(g_shade_table_a[0][191], 160);
  EXPECT_EQ(g_shade_table_a[63][160], 191);
}

}  // namespace

// Every surface region of the starter data names a palette that opens the way the game
// opens it, "%s.PAL" in the data folder ste\ of the built data set.
TEST_F(PaletteTest, StarterSurfaceRegionsOpenTheirOwnPalettes) {
  std::string text, error;
  ASSERT_TRUE(tsv_read_file(VORK_SOURCE_DIR "/data/connect.tsv", &text));
  TsvDocument doc;
  ASSERT_TRUE(tsv_parse(text, &doc, &error)) << error;
  const TsvTable& regions = doc.sections["regions"];
  g_data_path = VORK_BINARY_DIR "/data/";
  std::set<std::string> palettes;
  for (size_t i = 0; i < regions.rows.size(); ++i) {
    std::string surface, name;
    TsvRow row(regions, i, &error);
    ASSERT_TRUE(row.text("surface", &surface) && row.text("palette", &name)) << error;
    if (surface == "0") continue;
    PaletteBytes fetched;
    EXPECT_TRUE(palette_fetch(name + ".PAL", &fetched)) << name;
    EXPECT_TRUE(palette_bytes_usable(fetched)) << name;
    palettes.insert(name);
  }
  EXPECT_GE(palettes.size(), 3u);  // each surface region has its own
}
