// The starter terrain of this build's data set, read by the engine: every map and every
// texture of every climate, what the maps hold, a transition against its own composition,
// and the builder's map files against the engine's writer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "i32/pcx.h"
#include "zve/zveplanet.h"
#include "tests/zve/zve_display.h"
#include "tests/zve/zve_map_fixture.h"
#include "tools/terrain_data.h"

namespace fs = std::filesystem;

namespace {

using namespace zvetest;

const fs::path kData = fs::path(VORK_BINARY_DIR) / "data";

class StarterTerrain : public StarterDataTest {
 protected:
  void SetUp() override {
    ZveTest::SetUp();
    open_data();
  }
  // The maps of the data set by name.
  static std::vector<std::string> map_names() {
    std::vector<std::string> names;
    for (const fs::directory_entry& e : fs::directory_iterator(kData / "zve"))
      if (e.path().extension() == ".zve") names.push_back(e.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

// The cells of the four edges of a tile, each edge as a line of 255 heights.
std::vector<std::vector<int>> edges(const ZveMaps& m) {
  std::vector<std::vector<int>> out(4);
  for (int t = 0; t <= kZveLastTileCell; ++t) {
    out[0].push_back(m.height.at(0, t));
    out[1].push_back(m.height.at(kZveLastTileCell, t));
    out[2].push_back(m.height.at(t, 0));
    out[3].push_back(m.height.at(t, kZveLastTileCell));
  }
  return out;
}

TEST_F(StarterTerrain, EveryMapReadsAndAnyFourJoin) {
  const std::vector<std::string> names = map_names();
  // Every map zve.cfg names is there, and the engine's fallback.
  std::vector<std::string> needed = {"default"};
  for (int i = 0; i < g_zve_planet_count; ++i)
    for (int m = 0; m < g_zve_planets[i].map_count; ++m) needed.push_back(g_zve_planets[i].maps[m]);
  for (int i = 0; i < g_zve_physical_planet_count; ++i)
    for (int z = 0; z < g_zve_physical_planets[i].mzone_count; ++z) needed.push_back(g_zve_physical_planets[i].mzones[z].name);
  for (const std::string& n : needed) EXPECT_TRUE(std::count(names.begin(), names.end(), n)) << n;

  std::vector<int> shared_edge;
  std::map<std::string, int> classes;  // class words of the placed objects
  for (const std::string& name : names) {
    ASSERT_EQ(fatal_message([&] { zveReadZveFile(name.c_str()); }), "") << name;
    ASSERT_EQ(fatal_message([&] { zveReadGlobalSection(name.c_str()); }), "") << name;
    const ZveMaps& m = g_zve_window;
    EXPECT_LE(*std::max_element(m.height.cells, m.height.cells + kZveMapCells), kTerrainHighest) << name;
    // Every edge of every map follows one line of heights, so that the window joins any four;
    // a sea map's only on the sides its coast code names land (left, right, above, below), the
    // others staying sea away from those.
    const int coast = name.rfind("omap_", 0) == 0 ? std::stoi(name.substr(5)) : -1;
    const int side_bits[4] = {kZveCoastLeft, kZveCoastRight, kZveCoastAbove, kZveCoastBelow};
    const std::vector<std::vector<int>> sides = edges(m);
    for (int e = 0; e < 4; ++e) {
      if (coast >= 0 && !(coast & side_bits[e])) {
        EXPECT_LE(sides[size_t(e)][127], kZveSeaLevel) << name << " side " << e;
        continue;
      }
      if (shared_edge.empty()) shared_edge = sides[size_t(e)];
      EXPECT_EQ(sides[size_t(e)], shared_edge) << name << " side " << e;
    }
    for (int i = 0; i < kZveMapCells; ++i)
      for (const PlacedObject* o = g_zve_object_grid[i]; o; o = o->next) {
        ASSERT_NE(o->descriptor, nullptr) << name << " " << o->type;
        EXPECT_LT(o->id, 4096) << name;
        ++classes[o->descriptor->object_class];
        // A naval object floats: no corner of its cell rises above the sea.
        if (std::strcmp(o->descriptor->object_class, "naval") == 0) {
          const int x = i % 256, y = i / 256;
          for (int dy = 0; dy < 2; ++dy)
            for (int dx = 0; dx < 2; ++dx) EXPECT_LE(m.height.at(x + dx, y + dy), kZveSeaLevel) << name << " " << o->type;
          EXPECT_EQ(zveTextureClass(m.texture.at(x, y)), 3) << name;
        }
      }
  }
  for (int c = 0; c < kZveClassCount; ++c) EXPECT_GT(classes[g_zve_class_words[c]], 0) << g_zve_class_words[c];
}

TEST_F(StarterTerrain, TheBaseStandsOnAFlatPadBesideItsRunway) {
  zveReadZveFile("zsbase");
  const PlacedObject* base = nullptr;
  int bx = 0, by = 0;
  for (int i = 0; i < kZveMapCells; ++i)
    for (const PlacedObject* o = g_zve_object_grid[i]; o; o = o->next)
      if (o->descriptor && std::strcmp(o->descriptor->tag_colour, "red") == 0) base = o, bx = i % 256, by = i / 256;
  ASSERT_NE(base, nullptr);
  const ZveObjectDesc& d = *base->descriptor;
  EXPECT_STREQ(d.object_class, "compound");
  ASSERT_GT(d.ioo_count, 0);
  const int level = g_zve_window.height.at(bx, by);
  EXPECT_GT(level, kZveSeaLevel);
  EXPECT_EQ(base->frame.position.z, zveHeightValue(level) << 13);
  for (int k = 0; k < d.ioo_count; ++k) {
    const int x = bx + d.ioo_x[k], y = by + d.ioo_y[k];
    EXPECT_EQ(g_zve_window.texture.at(x, y), d.site_tx) << x << "," << y;
    for (int dy = 0; dy < 2; ++dy)
      for (int dx = 0; dx < 2; ++dx) EXPECT_EQ(g_zve_window.height.at(x + dx, y + dy), level) << x << "," << y;
  }
  EXPECT_EQ(d.site_tx, 1024);
  // The runway over 2 x 2 cells, each showing its quarter.
  std::vector<const ZveExtTexture*> runway;
  for (const ZveExtTexture* e = g_zve_ext_textures; e; e = e->next) runway.push_back(e);
  ASSERT_EQ(runway.size(), 4u);
  const int x0 = int(runway[0]->key % 255), y0 = int(runway[0]->key / 255);
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 2; ++i) {
      const ZveExtTexture* e = zveFindExtendedTexture(x0 + i, y0 + j, g_zve_ext_textures);
      ASSERT_NE(e, nullptr);
      EXPECT_EQ(e->id, 2048);
      EXPECT_EQ(g_zve_window.texture.at(x0 + i, y0 + j), 2048);
      EXPECT_EQ(e->corners[0].u, 64 * i);
      EXPECT_EQ(e->corners[2].v, 64 * j + 63);
    }
}

TEST_F(StarterTerrain, EveryTextureOfEveryClimateLoads) {
  const std::vector<uint8_t> game = file_bytes(kData / "ste" / "DEFAULT.PAL");
  ASSERT_EQ(game.size(), 768u);
  for (int c = 0; c < g_zve_climate_count; ++c) {
    g_zve_current_climate = &g_zve_climates[c];
    // The game palette's colours 0-159, the climate's from 160 on.
    uint8_t palette[768];
    EXPECT_EQ(zveReadPalette((std::string(g_zve_climates[c].palette) + ".pal").c_str(), palette), 1);
    EXPECT_TRUE(std::equal(palette, palette + 160 * 3, game.begin())) << g_zve_climates[c].palette;
    EXPECT_FALSE(std::equal(palette + 160 * 3, palette + 240 * 3, game.begin() + 160 * 3)) << g_zve_climates[c].palette;
    for (int id = 0; id < 1024; ++id)
      ASSERT_EQ(fatal_message([&] { EXPECT_NE(zveGetTerrainTexture(id), nullptr); }), "")
          << g_zve_climates[c].type << " " << id;
    for (int id : {1024, 2048}) EXPECT_NE(zveGetTerrainTexture(id), nullptr) << id;
    // A climate change empties the slots.
    zveFreeTextureSlots();
  }
}

// The remapped pixels of a PCX record of the library.
std::vector<uint8_t> remapped(const std::map<std::string, std::vector<uint8_t>>& records, const std::string& name,
                              const ZveTextureDesc& d) {
  const std::vector<uint8_t>& bytes = records.at(name + ".pcx");
  v_Pcx pcx{};
  EXPECT_EQ(v_PcxLoadFromMemory(bytes.data(), bytes.size(), &pcx), 1) << name;
  std::vector<uint8_t> out(pcx.image, pcx.image + 4096);
  v_PcxFree(&pcx);
  for (uint8_t& p : out)
    for (int k = 0; k < 4; ++k)
      if (d.base[k] <= p && p < d.base[k] + 16) {
        p = uint8_t(p - d.base[k] + d.mapto[k]);
        break;
      }
  return out;
}

TEST_F(StarterTerrain, ATransitionIsItsBaseWithEachOverlayOnTop) {
  std::map<std::string, std::vector<uint8_t>> records;
  // The library keeps names in upper case.
  for (LibraryRecord& r : read_library((kData / "ZVE.RES").string())) {
    std::transform(r.name.begin(), r.name.end(), r.name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    records[r.name] = std::move(r.data);
  }
  open_data();
  g_zve_current_climate = zveFindClimate("temperate", "terran");
  ASSERT_NE(g_zve_current_climate, nullptr);
  // Water with rock on top, soil right, vegetation below and rock left.
  const int id = 3 << 8 | 0 << 6 | 1 << 4 | 2 << 2 | 0;
  const ZveTextureDesc* sea = zveFindTextureDescriptor(1023);
  std::vector<uint8_t> expected = remapped(records, sea->name, *sea);
  const char* const suffixes[] = {"tn", "rn", "bn", "ln"};
  const int neighbours[] = {0, 1, 2, 0};
  for (int e = 0; e < 4; ++e) {
    const ZveTextureDesc* d = zveFindTextureDescriptor(neighbours[e] * 341);
    const std::vector<uint8_t> overlay = remapped(records, std::string(d->transition) + suffixes[e], *d);
    int drawn = 0;
    for (int i = 0; i < 4096; ++i)
      if (overlay[size_t(i)]) expected[size_t(i)] = overlay[size_t(i)], ++drawn;
    EXPECT_GT(drawn, 64) << suffixes[e];
    EXPECT_LT(drawn, 4096 / 2) << suffixes[e];
  }
  const uint8_t* t = zveGetTerrainTexture(id);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(std::vector<uint8_t>(t, t + 4096), expected);
}

// A planetfall enters about 36,000 world units from the planet's centre in x and y: global
// units are world units x 32 / 100 about the middle, map x along world y, map y against world x.
TEST_F(StarterTerrain, PlanetfallEntersEveryPlanet) {
  ZveDisplay display;
  for (const char* name : {"earthp", "marsp", "proximap"}) {
    SCOPED_TRACE(name);
    open_data();
    const ZvePhysicalPlanet* p = zveFindPhysicalPlanet(name);
    ASSERT_NE(p, nullptr);
    const int64_t half = int64_t(p->size) * kZveTileUnits / 2, offset = 36000 * 32 / 100;
    TerrainView view{};
    view.fine_position = {int32_t(half + offset), int32_t(half - offset), 18000 * 32 / 100};
    ASSERT_EQ(fatal_message([&] { zveEnterPhysicalPlanet(name, &view); }), "");
    EXPECT_STREQ(g_zve_current_planet->name, name);
    EXPECT_FALSE(g_zve_global_bitmap.pixels.empty());
    if (std::strcmp(name, "earthp") != 0) continue;
    // The base's zone lies across the centre from the entry point, where the planetfall flies on
    // toward its aim at the centre: land from its first seconds. The window shows land and sea.
    const int tile = zveTileIndex(int32_t(half - offset), int32_t(half + offset));
    ASSERT_GE(g_zve_tile_map[size_t(tile)], 16);
    EXPECT_STREQ(p->mzones[g_zve_tile_map[size_t(tile)] - 16].name, "zsbase");
    int sea = 0, land = 0;
    for (int y = 0; y < 255; ++y)
      for (int x = 0; x < 255; ++x) (g_zve_window.height.at(x, y) <= kZveSeaLevel ? sea : land)++;
    EXPECT_GT(sea, 1000);
    EXPECT_GT(land, 1000);
  }
}

TEST_F(StarterTerrain, TheBuildersMapIsWhatTheEngineWrites) {
  ScratchWorkDir scratch("vork_zvewrite");
  ASSERT_FALSE(scratch.path().empty());
  fs::create_directories(scratch.path() / "zve");
  const std::vector<uint8_t> built = file_bytes(kData / "zve" / "zsbase.zve");
  ASSERT_GT(built.size(), kZveObjectsOffset);
  zveReadZveFile("zsbase");
  ByteReader r(built);
  ZveMapHeader h;
  read_zve_header(r, h);
  g_zve_primary_path = scratch.path().string() + ":\\";
  zveWriteZveFile(g_zve_window.height.cells, &h);
  EXPECT_EQ(file_bytes(scratch.path() / "zve" / "zsbase.zve"), built);
}

}  // namespace
