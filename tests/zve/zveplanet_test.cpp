// Physical planets: the tile map from a small planet picture, the map window reassembled
// around cameras at awkward places, objects and extended textures carried into it, entering
// a planet with its climate and palette, and the pictures and palettes it refuses.
#include "zve/zveplanet.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "i32/bytes.h"
#include "i32/video.h"
#include "k3d/k3dobject.h"
#include "tests/scratch_dir.h"
#include "tests/zve/zve_display.h"
#include "tests/zve/zve_fixture.h"
#include "tools/pcx_writer.h"
#include "zve/zvemap.h"

namespace fs = std::filesystem;

namespace {

constexpr int64_t T = kZveTileUnits;

// Two climates of one type of four maps; a planet of 4 x 4 tiles with a zone "crater" on tile
// (1, 1) and two regions, a planet of one tile, and "default" of one tile.
const char kCfg[] =
    "[planet]\ntype=terran\nclimate=polar\nclimate=temperate\nmap=m0\nmap=m1\nmap=m2\nmap=m3\n"
    "[planet]\ntype=lone\nclimate=rock\nmap=m2\n"
    "[climate]\ntype=polar\nplanet=terran\npalette=pp\nrock=r\nsoil=s\nvegetation=v\nwater=w\n"
    "[climate]\ntype=temperate\nplanet=terran\npalette=pt\nrock=r\nsoil=s\nvegetation=v\nwater=w\n"
    "[climate]\ntype=rock\nplanet=lone\npalette=pp\nrock=r\nsoil=s\nvegetation=v\nwater=w\n"
    "[physical_planet]\nname=four\ntype=terran\nsize=4\nseed=5\nfog=2\ntechlev=1\ndeflev=1\n"
    "gbm=four\ngbmpal=fourpal\ngbmstyle=0\nmzone=crater,1,1\n"
    "region=0,2,1,3,9,-1,4,1,1,SOUTH\nregion=2,2,3,3,8,6,default,1,1\n"
    "[physical_planet]\nname=one\ntype=lone\nsize=1\nseed=3\nfog=0\ntechlev=1\ndeflev=1\n"
    "gbm=one\ngbmpal=fourpal\n"
    "[physical_planet]\nname=default\ntype=lone\nsize=1\nseed=1\nfog=1\ntechlev=1\ndeflev=1\n"
    "gbm=one\ngbmpal=fourpal\n"
    "[physical_planet]\nname=odd\ntype=lone\nsize=1\nseed=1\nfog=1\ntechlev=1\ndeflev=1\n"
    "gbm=one\ngbmpal=fourpal\ngbmstyle=2\n"
    "[physical_planet]\nname=pic\ntype=lone\nsize=1\nseed=1\nfog=1\ntechlev=1\ndeflev=1\n"
    "gbm=pic\ngbmpal=fourpal\ngbmstyle=1\n"
    "[texture]\nid=2048\nname=runway\nsize=7\nbase=32\nmapto=grey\n"
    "[object]\ntype_id=1\ntype=LACE\nclass=naval\ntechlev=1\ndh_caste=7\ndh_skill=2\n"
    "[end]\n";

// The maps by name: each has its own height everywhere, so that a window cell tells its map.
const char* const kMaps[] = {"m0", "m1", "m2", "m3", "crater", "default"};
int map_height(const std::string& name) {
  for (int i = 0; i < int(std::size(kMaps)); ++i)
    if (name == kMaps[i]) return 100 + i;
  return 60 + std::stoi(name.substr(5));  // omap_<c>
}
uint8_t cell_colour(int x, int y) { return uint8_t(x * 3 + y); }
uint16_t cell_texture(int x, int y) { return uint16_t((x * 7 + y * 5) % 2048); }

// The land / sea layout of "four" by tile: L land, Z the zone (on a sea pixel), S sea.
const char* const kLayout[4] = {"LLLL", "LZSS", "SSSL", "LSSS"};

class ZvePlanetTest : public ZveTest {
 protected:
  void SetUp() override {
    ZveTest::SetUp();
    display_ = std::make_unique<ZveDisplay>();
    dir_ = make_scratch_dir("vork_zveplanet");
    ASSERT_FALSE(dir_.empty());
    fs::create_directories(dir_ / "zve");
    fs::create_directories(dir_ / "ste");
    for (const char* m : kMaps) put_map(m);
    for (int c = 0; c < 16; ++c) put_map("omap_" + std::to_string(c));
    put_plt("four", [](int px, int py) { return kLayout[py / 64][px / 128] == 'L' ? 100 : 180; });
    put_plt("one", [](int, int) { return 100; });
    put_file("ste/fourpal.pal", std::vector<uint8_t>(768, 7));
    start();
  }
  void TearDown() override {
    ZveTest::TearDown();
    display_.reset();
    fs::remove_all(dir_);
  }
  void start(const std::string& cfg = kCfg) {
    reset();
    read_cfg(cfg, {palette_record("pp.pal", 1), palette_record("pt.pal", 2)});
    g_zve_primary_path = dir_.string() + ":\\";
    g_zve_alternate_path = dir_.string() + ":\\";
    g_zve_place_objects = 1;
  }
  static LibraryRecord palette_record(const std::string& name, int seed) {
    std::vector<uint8_t> p(768);
    for (int i = 0; i < 768; ++i) p[size_t(i)] = uint8_t((i * seed + seed) % 64);
    return {name, p};
  }
  void put_file(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream(dir_ / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  // A picture of 512 x 256 whose bitmap pixel (px, py) is given: the file's first row is the
  // bitmap's last, each row followed by one byte.
  void put_plt(const std::string& name, const std::function<int(int, int)>& pixel) {
    std::vector<uint8_t> bytes;
    for (int row = 0; row < 256; ++row) {
      for (int x = 0; x < 512; ++x) bytes.push_back(uint8_t(pixel(x, 255 - row)));
      bytes.push_back(0xEE);
    }
    put_file("ste/" + name + ".plt", bytes);
  }
  struct Extra {
    std::vector<PlacedObject> objects;
    std::vector<ZveExtTexture> extended;
  };
  void put_map(const std::string& name, const Extra& extra = {}) {
    ZveMapHeader h{};
    h.magic = kZveMapMagic;
    h.version = 5;
    h.object_count = uint32_t(extra.objects.size());
    h.ext_count = uint32_t(extra.extended.size());
    ByteWriter w;
    write_zve_header(w, h);
    std::vector<uint8_t> height(kZveMapCells, uint8_t(map_height(name))), colour(kZveMapCells);
    std::vector<uint16_t> texture(kZveMapCells);
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < 256; ++x) {
        colour[size_t(y * 256 + x)] = cell_colour(x, y);
        texture[size_t(y * 256 + x)] = cell_texture(x, y);
      }
    for (const ZveExtTexture& e : extra.extended) texture[e.key % 255 + 256 * (e.key / 255)] = e.id;
    write_zve_maps(w, height.data(), texture.data(), colour.data());
    for (const PlacedObject& o : extra.objects) write_zve_object(w, o);
    for (const ZveExtTexture& e : extra.extended) write_zve_ext_texture(w, e);
    put_file("zve/" + name + ".zve", w.data());
  }
  // A view at a global position.
  static TerrainView view_at(int64_t x, int64_t y, int64_t z = 5000) {
    TerrainView v{};
    v.fine_position = {int32_t(x), int32_t(y), int32_t(z)};
    return v;
  }
  void enter(const char* name, int64_t x = T / 2, int64_t y = T / 2) {
    TerrainView v = view_at(x, y);
    ASSERT_EQ(fatal_message([&] { EXPECT_EQ(zveEnterPhysicalPlanet(name, &v), 1); }), "");
  }
  std::string entry_fault(const char* name) {
    TerrainView v = view_at(T / 2, T / 2);
    return fatal_message([&] { zveEnterPhysicalPlanet(name, &v); });
  }
  fs::path dir_;
  std::unique_ptr<ZveDisplay> display_;
};

TEST_F(ZvePlanetTest, TileMapTakesPatternZoneAndCoast) {
  enter("four");
  ASSERT_EQ(g_zve_tile_size, 4);
  // s = 2: land takes (tx mod 2) + 2 (ty mod 2); the zone stays the zone on its sea pixel; sea
  // 255 - c, c from the neighbours above 1, right 2, below 4, left 8, wrapping round.
  const int expected[4][4] = {
      {0, 1, 0, 1},
      {2, 16, 255 - (1 + 8), 255 - (1 + 2 + 4)},
      {255 - (1 + 4 + 8), 255 - 1, 255 - 2, 1},
      {2, 255 - (4 + 8), 255 - 4, 255 - (1 + 2 + 4)},
  };
  for (int ty = 0; ty < 4; ++ty)
    for (int tx = 0; tx < 4; ++tx) EXPECT_EQ(g_zve_tile_map[size_t(ty * 4 + tx)], expected[ty][tx]) << tx << "," << ty;
  EXPECT_EQ(zveMapNumberAt(g_zve_current_planet_type, 3 * T, 2 * T), 1);
  EXPECT_EQ(zveTileIndex(3 * T + 5, 2 * T + 7), 11);
  EXPECT_EQ(zveLocalCell(T - 1), 254);
  EXPECT_EQ(zveLocalCell(3 * T + 8000), 1);

  // One tile: its own four neighbours.
  enter("one");
  ASSERT_EQ(g_zve_tile_map.size(), 1u);
  EXPECT_EQ(g_zve_tile_map[0], 0);
  put_plt("one", [](int, int) { return 185; });
  enter("one");
  EXPECT_EQ(g_zve_tile_map[0], 255) << "a sea tile with only itself around";
}

TEST_F(ZvePlanetTest, PatternUsesAtMostSixteenMaps) {
  std::string cfg = kCfg;
  std::string maps;
  for (int i = 0; i < 25; ++i) maps += "map=m" + std::to_string(i % 4) + "\n";
  cfg.replace(cfg.find("map=m0\nmap=m1\nmap=m2\nmap=m3\n"), 28, maps);
  start(cfg);
  const ZvePlanetType* t = zveFindPlanet("terran");
  ASSERT_EQ(t->map_count, 25);
  for (int ty = 0; ty < 8; ++ty)
    for (int tx = 0; tx < 8; ++tx) EXPECT_LT(zvePatternMapNumber(t, tx * T, ty * T), 16);
  EXPECT_EQ(zvePatternMapNumber(t, 5 * T, 6 * T), 1 + 4 * 2);
}

// The expected source of window cell (i, j): the tile and its cell, counted from corner A.
struct Source {
  int tx, ty, l, k;
};
Source source_of(int i, int j, int64_t ox, int64_t oy, int size) {
  const int cx = zveLocalCell(ox) + i, cy = zveLocalCell(oy) + j;
  return {int((ox / T + cx / 255) % size), int((oy / T + cy / 255) % size), cx % 255, cy % 255};
}

std::string map_of_tile(int v) {
  if (v < 16) return g_zve_current_planet_type->maps[v];
  if (v < 240) return g_zve_current_planet->mzones[v - 16].name;
  return "omap_" + std::to_string(255 - v);
}

TEST_F(ZvePlanetTest, ReloadFillsTheWindowFromFourSections) {
  struct Case {
    const char* planet;
    int64_t x, y;
    const char* what;
  } cases[] = {
      {"four", 2 * T + T / 2, T + T / 2, "mid-tile"},
      {"four", 2 * T, T, "on a tile corner"},
      {"four", T + kZveWindowBack, 2 * T + kZveWindowBack, "127 cells in: A is the whole window"},
      {"four", 4 * T - 1, 4 * T - 1000, "near W - 1: B, C and D wrap"},
      {"four", 0, 0, "at 0: A wraps"},
      {"one", 300000, 1900000, "one tile"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    enter(c.planet);
    // Column and row 255 are no tile's: a reload leaves them.
    for (int t = 0; t < 256; ++t) g_zve_window.height.at(255, t) = g_zve_window.height.at(t, 255) = 0xAB;
    TerrainView v = view_at(c.x, c.y);
    ASSERT_EQ(fatal_message([&] { zveReloadDynamicMap(&v); }), "");
    const int64_t w = int64_t(g_zve_tile_size) * T;
    // Corner A, down to the start of its cell.
    const int64_t ax = ((c.x - kZveWindowBack) % w + w) % w, ay = ((c.y - kZveWindowBack) % w + w) % w;
    EXPECT_EQ(g_zve_window_origin_x, ax - ax % kZveCellGlobalUnits);
    EXPECT_EQ(g_zve_window_origin_y, ay - ay % kZveCellGlobalUnits);
    int wrong = 0;
    for (int j = 0; j < 255 && wrong < 5; ++j)
      for (int i = 0; i < 255 && wrong < 5; ++i) {
        const Source s = source_of(i, j, g_zve_window_origin_x, g_zve_window_origin_y, g_zve_tile_size);
        const std::string map = map_of_tile(g_zve_tile_map[size_t(s.ty * g_zve_tile_size + s.tx)]);
        const bool ok = g_zve_window.height.at(i, j) == map_height(map) &&
                        g_zve_window.colour.at(i, j) == cell_colour(s.l, s.k) &&
                        g_zve_window.texture.at(i, j) == cell_texture(s.l, s.k);
        if (!ok) {
          ADD_FAILURE() << "cell " << i << "," << j << " holds map height " << int(g_zve_window.height.at(i, j))
                        << ", expected " << map << " cell " << s.l << "," << s.k;
          ++wrong;
        }
      }
    for (int t = 0; t < 256; ++t) {
      EXPECT_EQ(g_zve_window.height.at(255, t), 0xAB) << t;
      EXPECT_EQ(g_zve_window.height.at(t, 255), 0xAB) << t;
    }
  }
}

TEST_F(ZvePlanetTest, ReloadLogsItsQuadrants) {
  enter("four");
  capture_log();
  // The camera 127 cells into the zone's tile (1, 1): A takes all 255 columns, so B and D do nothing.
  TerrainView v = view_at(T + kZveWindowBack + 3000, T + kZveWindowBack + 100 * 8000);
  zveReloadDynamicMap(&v);
  const std::string log = zve_log_text();
  EXPECT_NE(log.find("Dynamic Map Reload Start\n"), std::string::npos);
  EXPECT_NE(log.find("map 16 data transfer: locals x1:0,y1:100,x2:255,y2:255\n"), std::string::npos) << log;
  EXPECT_NE(log.find("$DMR$ globals: x:255 y:0"), std::string::npos) << log;
  EXPECT_NE(log.find("$DMR$ nothing to do!\n"), std::string::npos);
  EXPECT_NE(log.find("locals x1:0,y1:0,x2:255,y2:100\n$DMR$ globals: x:0 y:155"), std::string::npos) << log;
  EXPECT_NE(log.find("region override: gridX:1 gridY:1\n"), std::string::npos);
  EXPECT_NE(log.find("Dynamic Map Reload Finished\n"), std::string::npos);
}

TEST_F(ZvePlanetTest, ObjectsAndExtendedTexturesMoveIntoTheWindow) {
  // m1 lies on tiles (1, 0) and (3, 2) (a region with race 8, caste 6, skill from the
  // descriptor); m2 on (0, 3) (race 9, caste from the descriptor, skill 4) and m0 on (0, 0),
  // in no region. Each holds a LACE at cell (10, 20) and the runway's corner at (30, 40).
  const int32_t offset_x = 3 << 16 | 0x1234, offset_y = 5 << 16 | 0x77;
  Extra extra;
  PlacedObject o{};
  std::strcpy(o.type, "LACE");
  k3dInitializeFrame3D(o.frame, (10 << 19) + offset_x, (20 << 19) + offset_y, 1 << 16);
  o.id = 0x7ABC;
  o.race = 1, o.caste = 2, o.skill = 3;
  extra.objects.push_back(o);
  ZveExtTexture e = zveExtendedTextureRecord(nullptr, 30, 40, 64, 0, 64);
  e.id = 2048;
  extra.extended.push_back(e);
  for (const char* m : {"m0", "m1", "m2"}) put_map(m, extra);
  start();
  enter("four");

  struct Case {
    int64_t x, y;  // camera: 127 cells into the tile, so its map is window cell (l, k)
    int v;         // the tile's value
    int race, caste, skill;
  } cases[] = {
      {0, 0, 0, 1, 7, 2},
      {3 * T, 2 * T, 1, 8, 6, 2},
      {0, 3 * T, 2, 9, 7, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.v);
    zveRemoveAllObjects();
    TerrainView v = view_at(c.x + kZveWindowBack, c.y + kZveWindowBack);
    zveReloadDynamicMap(&v);
    const PlacedObject* got = g_zve_object_grid[20 * 256 + 10];
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->frame.position.x, (10 << 19) + offset_x);
    EXPECT_EQ(got->frame.position.y, (20 << 19) + offset_y);
    EXPECT_EQ(uint32_t(got->id), (5u << 16) + ((uint32_t(c.v) - 16u) << 12) + 0xABCu);
    EXPECT_EQ(got->race, c.race);
    EXPECT_EQ(got->caste, c.caste);
    EXPECT_EQ(got->skill, c.skill);
    const ZveExtTexture* ext = zveFindExtendedTexture(30, 40, g_zve_ext_textures);
    ASSERT_NE(ext, nullptr);
    EXPECT_EQ(ext->corners[1].u, 127);
  }

  // Elsewhere in the window: the object moves to its new cell with its offset, and the
  // runway's record goes with a new key; the section's own records carry the same changes.
  zveRemoveAllObjects();
  zveFreeExtTextures(&g_zve_ext_textures);
  TerrainView v = view_at(kZveWindowBack + 5 * 8000, kZveWindowBack + 8 * 8000);
  zveReloadDynamicMap(&v);
  const PlacedObject* moved = g_zve_object_grid[12 * 256 + 5];
  ASSERT_NE(moved, nullptr);
  EXPECT_EQ(moved->frame.position.x, (5 << 19) + offset_x);
  EXPECT_EQ(moved->frame.position.y, (12 << 19) + offset_y);
  ASSERT_NE(zveFindExtendedTexture(25, 32, g_zve_ext_textures), nullptr);
  EXPECT_EQ(zveFindExtendedTexture(30, 40, g_zve_ext_textures), nullptr);
  const ZveMapSection* s = zveReadGlobalSection("m0");
  ASSERT_NE(s->grid[20 * 256 + 10], nullptr);
  EXPECT_EQ(s->grid[20 * 256 + 10]->frame.position.x, moved->frame.position.x);
  EXPECT_EQ(s->grid[20 * 256 + 10]->id, moved->id);

  // A cell of the extended range without its record is fatal.
  std::string fault;
  {
    ZveMapSection* m0 = zveReadGlobalSection("m0");
    m0->maps.texture.at(30, 40) = 2050;
    zveFreeExtTextures(&m0->ext_textures);
    fault = fatal_message([&] { zveReloadDynamicMap(&v); });
  }
  EXPECT_EQ(fault, "DoDataTransfer(): Extended texture not found, id,x,y:2050,30,40");
}

TEST_F(ZvePlanetTest, EntryPicksPlanetBandAndPalette) {
  // Polar below a quarter of the width, temperate toward the equator.
  enter("four", T, T / 2);
  EXPECT_STREQ(g_zve_current_planet->name, "four");
  EXPECT_STREQ(g_zve_current_climate->type, "polar");
  enter("four", T, 2 * T - 1);
  EXPECT_STREQ(g_zve_current_climate->type, "temperate");
  EXPECT_EQ(g_zve_climate_number, 1);
  EXPECT_EQ(g_zve_fog_distance, 30 << 16);
  // The display shows the climate's palette, the 3D library has it.
  for (int i = 1; i < 255; ++i) {
    ASSERT_EQ(g_dib_colours[i].red, g_zve_palette[3 * i] * 4) << i;
    ASSERT_EQ(g_dib_colours[i].blue, g_zve_palette[3 * i + 2] * 4) << i;
  }
  EXPECT_EQ(g_zve_palette[3], palette_record("pt.pal", 2).data[3]);
  EXPECT_EQ(g_k3d_palette, g_zve_palette);
  // The view sits at the window's centre cell, its height in map units.
  TerrainView v = view_at(T, T, 12000);
  zveEnterPhysicalPlanet("four", &v);
  EXPECT_EQ(v.position.x, 1016 << 16);
  EXPECT_EQ(v.position.y, 1016 << 16);
  EXPECT_EQ(v.position.z, 12 << 16);

  // A climate change reloads the palette and empties every texture slot.
  g_zve_texture_slots[77] = {reinterpret_cast<uintptr_t>(std::malloc(64)), 1};
  zveSetClimate(0);
  EXPECT_STREQ(g_zve_current_climate->type, "polar");
  EXPECT_EQ(g_zve_palette[3], palette_record("pp.pal", 1).data[3]);
  EXPECT_EQ(g_dib_colours[1].red, g_zve_palette[3] * 4);
  EXPECT_EQ(g_zve_texture_slots[77].block, kZveNoPixels);
  EXPECT_EQ(g_zve_texture_slots[77].pixels, kZveNoPixels);
  EXPECT_EQ(fatal_message([] { zveSetClimate(2); }), "zveSetClimate(): invalid climate number <2>");

  // An unknown name enters "default".
  start();
  enter("nowhere");
  EXPECT_STREQ(g_zve_current_planet->name, "default");
}

TEST_F(ZvePlanetTest, EnvironmentOfAnotherTypeChangesNothing) {
  enter("four", T, 2 * T - 1);
  const uint8_t before = g_zve_palette[3];
  EXPECT_EQ(zveSetEnvironment("terran", "rock"), 0);
  EXPECT_EQ(zveSetEnvironment("lone", "polar"), 0);
  EXPECT_STREQ(g_zve_current_climate->type, "temperate");
  EXPECT_STREQ(g_zve_current_planet_type->type, "terran");
  EXPECT_EQ(g_zve_palette[3], before);
  EXPECT_EQ(zveSetEnvironment("lone", "rock"), 1);
  EXPECT_EQ(g_zve_window.height.at(0, 0), map_height("m2")) << "the type's first map";
}

TEST_F(ZvePlanetTest, MissingOrBadPicturesEndTheProgram) {
  std::string cfg = kCfg;
  cfg.replace(cfg.find("name=default"), 12, "name=other");
  start(cfg);
  EXPECT_EQ(entry_fault("nowhere"), "zveEnterPhysicalPlanet(): could not find PPlanet Descriptor");
  start();
  EXPECT_EQ(entry_fault("odd"), "Cannot load GBM") << "style 2 with no picture before it";
  enter("four");
  EXPECT_EQ(entry_fault("odd"), "") << "style 2 keeps the previous picture";
  start();
  EXPECT_EQ(entry_fault("pic"), "Cannot load GBM") << "no PCX";
  auto pcx = [&](int w, int h) {
    PcxPicture p;
    p.width = w;
    p.height = h;
    p.pixels.assign(size_t(w) * size_t(h), 100);
    put_file("ste/pic.pcx", pcx_encode(p));
  };
  pcx(512, 256);
  start();
  EXPECT_EQ(entry_fault("pic"), "Cannot load GBM") << "a PCX of another size";
  pcx(1024, 512);
  start();
  EXPECT_EQ(entry_fault("pic"), "");
  EXPECT_EQ(g_zve_global_bitmap.width, 1024);
  put_file("ste/one.plt", std::vector<uint8_t>(131327, 100));
  start();
  EXPECT_EQ(entry_fault("one"), "Cannot load GBM") << "a .plt a byte short";
  put_plt("one", [](int, int) { return 100; });
  put_file("ste/fourpal.pal", std::vector<uint8_t>(767, 1));
  start();
  EXPECT_EQ(entry_fault("one"), "Cannot load GBM palette");
  put_file("ste/fourpal.pal", std::vector<uint8_t>(768, 1));
  fs::remove(dir_ / "zve" / "m2.zve");
  fs::remove(dir_ / "zve" / "default.zve");
  start();
  EXPECT_NE(entry_fault("one").find("File open error"), std::string::npos);
}

TEST_F(ZvePlanetTest, UpdateViewFollowsBandAndWindowEdge) {
  enter("four", 2 * T, T / 2);
  TerrainView v = view_at(2 * T, T / 2);
  v.position = {100 << 19, 100 << 19, 0};
  zveUpdateView(&v);
  EXPECT_EQ(v.position.x, 100 << 19) << "inside cells 48..207: no reload";
  v.fine_position.y = int32_t(2 * T - 10);
  v.position.x = 210 << 19;
  zveUpdateView(&v);
  EXPECT_EQ(g_zve_climate_number, 1);
  EXPECT_EQ(v.position.x, 1016 << 16);
  EXPECT_EQ(g_zve_window_origin_y, (2 * T - 10 - kZveWindowBack) / kZveCellGlobalUnits * kZveCellGlobalUnits);
}

TEST(ZveClimateBands, StayInRangeAndMirrorAtTheEquator) {
  struct Case {
    int size, count;
    int64_t y;
    int band;
  } cases[] = {
      // 8 tiles, 4 climates: h = one tile exactly.
      {8, 4, 0, 0},
      {8, 4, T - 1, 0},
      {8, 4, T, 1},
      {8, 4, 4 * T - 1, 3},
      {8, 4, 4 * T, 3},
      {8, 4, 6 * T - 1, 2},
      {8, 4, 6 * T, 1},
      {8, 4, 8 * T - 1, 0},
      // 1 tile, 7 climates: h = 145,714 leaves 2 units over at the equator.
      {1, 7, 0, 0},
      {1, 7, 1019997, 6},
      {1, 7, 1019999, 6},
      {1, 7, 1020000, 6},
      {1, 7, 1020000 + 145714, 5},
      {1, 7, T - 1, 0},
      // 3 tiles, 4 climates: h = 765,000.
      {3, 4, 765000, 1},
      {3, 4, 3 * T - 1, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(zveClimateBandOf(c.size * T, c.count, c.y), c.band) << c.size << " " << c.count << " " << c.y;
  for (int size : {1, 3, 5, 8})
    for (int count = 1; count <= 8; ++count)
      for (int64_t y = 0; y < size * T; y += 9973) {
        const int b = zveClimateBandOf(size * T, count, y);
        ASSERT_GE(b, 0);
        ASSERT_LT(b, count);
      }
}

}  // namespace
