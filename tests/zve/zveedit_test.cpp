// The map tool's half of the engine: class thresholds and auto-texturing, the height edits'
// 2 x 2 rules, flatten and fill clipping, site painting near the map's edge, the overview
// colours, the placement mask and the height dump.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "host/crt.h"
#include "tests/zve/zve_fixture.h"
#include "zve/zveengine.h"
#include "zve/zvemap.h"
#include "zve/zveplanet.h"

namespace {

class ZveEdit : public ZveTest {
 protected:
  void SetUp() override {
    ZveTest::SetUp();
    std::memset(g_zve_window.height.cells, 0, sizeof g_zve_window.height.cells);
    std::fill(std::begin(g_zve_window.texture.cells), std::end(g_zve_window.texture.cells), uint16_t(1023));
  }
  static uint8_t& h(int x, int y) { return g_zve_window.height.at(x, y); }
  static uint16_t& tex(int x, int y) { return g_zve_window.texture.at(x, y); }
};

// A quad whose highest corner rises over the lowest at the elevation given (degrees).
ZveCellClass classify(double elevation, float low = 1) {
  const float rise = static_cast<float>(8.0 * std::tan(elevation * M_PI / 180.0));
  const K3dPoint points[4] = {{0, 0, low, 0}, {8, 0, low + rise, 0}, {8, 8, low + rise, 0}, {0, 8, low, 0}};
  int32_t index[4] = {0, 1, 2, 3};
  K3dPolygon quad;
  quad.vertex_count = 4;
  quad.index = index;
  return zveClassifyCell(quad, points);
}

TEST_F(ZveEdit, ClassThresholds) {
  struct Row {
    const char* what;
    double elevation;
    float low;
    uint16_t id;
    uint8_t colour;
  } rows[] = {
      {"steep: angle 60", 30, 1, 0, 32},
      {"angle 69.5", 20.5, 1, 0, 32},
      {"angle 70.5", 19.5, 1, 341, 192},
      {"angle 74.5", 15.5, 1, 341, 192},
      {"angle 75.5", 14.5, 1, 682, 160},
      {"flat above the sea", 0, 5, 682, 160},
      {"a corner at sea level", 40, 0, 682, 160},
      {"every corner at sea level", 0, 0, 1023, 224},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const ZveCellClass c = classify(row.elevation, row.low);
    EXPECT_EQ(c.id, row.id);
    EXPECT_EQ(c.colour, row.colour);
  }
}

// Heights become classes with bit 12 set, which the transitions then reset to pure ids;
// without the flag only the transitions run.
TEST_F(ZveEdit, AutoTextureFromHeightsAndSlopes) {
  for (int y = 100; y < 110; ++y)
    for (int x = 100; x < 110; ++x) h(x, y) = 40;  // a plateau
  h(105, 105) = 200;                                // a spike on it
  tex(30, 30) = 1024;                               // a named texture is kept
  zveAutoTexture(g_zve_window.height.cells, 0);
  EXPECT_EQ(tex(105, 105), 1023);
  EXPECT_EQ(tex(30, 30), 1024);

  zveAutoTexture(g_zve_window.height.cells, 1);
  EXPECT_EQ(tex(102, 102), 682);                    // flat: vegetation
  EXPECT_EQ(g_zve_window.colour.at(102, 102), 160);
  EXPECT_EQ(tex(104, 104), 0);                      // the spike's cells: rock
  EXPECT_EQ(g_zve_window.colour.at(104, 105), 32);
  EXPECT_EQ(tex(105, 99), 682);                     // a corner at sea level: vegetation
  EXPECT_EQ(tex(50, 50), 1023);                     // sea
  EXPECT_EQ(g_zve_window.colour.at(50, 50), 224);
  EXPECT_EQ(tex(30, 30), 1023);                     // bit 12 marks, the transitions reset
  EXPECT_EQ(tex(105, 98), (1023 & ~0xC0) | (2 << 6));  // the sea above the edge: a transition
}

TEST_F(ZveEdit, HeightEditsOnTwoByTwoBlocks) {
  struct Row {
    const char* what;
    int x, y, amount, start, neighbour;  // the three other cells of the block start at neighbour
    bool raise;
    int result, block;
  } rows[] = {
      {"raise", 10, 10, 5, 30, 30, true, 1, 35},
      {"raise past 255: unchanged, block set", 10, 10, 250, 30, 30, true, 1, 30},
      {"raise beside the sea", 10, 10, 5, 30, 15, true, 1, 0},
      {"raise at 254", 254, 254, 5, 30, 30, true, 1, 35},
      {"raise at 255 refused", 255, 10, 5, 30, 30, true, 0, 30},
      {"set", 10, 10, 60, 30, 30, false, 1, 60},
      {"set to 15 is sea", 10, 10, 15, 30, 30, false, 1, 0},
      {"set at 255 refused", 10, 255, 60, 30, 30, false, 0, 30},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const int x1 = std::min(row.x + 1, 255), y1 = std::min(row.y + 1, 255);
    h(row.x, row.y) = uint8_t(row.start);
    h(x1, row.y) = h(row.x, y1) = h(x1, y1) = uint8_t(row.neighbour);
    h(row.x, row.y) = uint8_t(row.start);
    const int r = row.raise ? zveRaiseCell(row.x, row.y, row.amount) : zveSetCellHeight(row.x, row.y, row.amount);
    EXPECT_EQ(r, row.result);
    EXPECT_EQ(h(row.x, row.y), row.block);
    if (row.result) {
      EXPECT_EQ(h(x1, y1), row.block);
    }
  }
}

TEST_F(ZveEdit, FlattenAndFillAreClipped) {
  h(1, 1) = 77;
  h(0, 0) = 20;
  zveFlattenArea({-3, -3, 5, 5});  // clipped to 0..5: the centre cell is (2, 2)
  EXPECT_EQ(h(0, 0), 0);
  h(2, 2) = 50;
  zveFlattenArea({-3, -3, 5, 5});
  EXPECT_EQ(h(0, 0), 50);
  EXPECT_EQ(h(5, 5), 50);
  EXPECT_EQ(h(6, 6), 0);
  zveFillTextureArea(1024, {250, 250, 300, 300});
  EXPECT_EQ(tex(255, 255), 1024);
  EXPECT_EQ(tex(250, 250), 1024);
  EXPECT_EQ(tex(249, 250), 1023);
}

// The site of an object's ioo cells; with a climate's site textures, the edges beside it.
TEST_F(ZveEdit, SitePaintingNearTheMapsEdge) {
  ZveObjectDesc d{};
  d.site_tx = 1024;
  d.flags = kZveObjectIoo;
  d.ioo_count = 3;
  d.ioo_x[0] = 0, d.ioo_y[0] = 0;
  d.ioo_x[1] = -1, d.ioo_y[1] = 0;  // off the map
  d.ioo_x[2] = 2, d.ioo_y[2] = 2;
  PlacedObject o{};
  o.descriptor = &d;
  o.frame.position = {(0 << kZveCellShift) + 5, (10 << kZveCellShift) + 5, 0};
  zvePaintSite(o);  // no climate: the descriptor's site texture
  EXPECT_EQ(tex(0, 10), 1024);
  EXPECT_EQ(tex(2, 12), 1024);
  EXPECT_EQ(tex(1, 10), 1023);

  ZveClimate climate{};
  climate.site_texture_1 = 1030;
  climate.site_texture_2 = 1031;
  g_zve_current_climate = &climate;
  tex(3, 12) = 1024;  // not a base id: keeps its texture
  zvePaintSite(o);
  EXPECT_EQ(tex(0, 10), 1030);
  EXPECT_EQ(tex(1, 10), 1023);  // x of cell 0 is not inside: no left or right edges
  EXPECT_EQ(tex(0, 9), 1031);   // y is: the upper and lower ones
  EXPECT_EQ(tex(0, 11), 1031);
  EXPECT_EQ(tex(2, 12), 1030);
  EXPECT_EQ(tex(1, 12), 1031);  // cell 2's x is inside
  EXPECT_EQ(tex(3, 12), 1024);
  EXPECT_EQ(tex(2, 11), 1031);
  EXPECT_EQ(tex(2, 13), 1031);
  g_zve_current_climate = nullptr;
}

// The site of an object: its footprint flattened to its middle cell, then filled with its
// site texture; the base fills vegetation.
TEST_F(ZveEdit, ObjectSitesAndBases) {
  ZveObjectDesc d{};
  d.site_tx = 1024;
  // A box from -8 to +24 map units in x (centre +8), -8 to +8 in y: 4 x 2 cells.
  d.extents[0] = -(8 << 16), d.extents[1] = 24 << 16, d.extents[2] = -(8 << 16), d.extents[3] = 8 << 16;
  d.extents[kZveExtX] = 32 << 16, d.extents[kZveExtY] = 16 << 16;
  PlacedObject o{};
  o.descriptor = &d;
  o.frame.position = {50 << kZveCellShift, 50 << kZveCellShift, 0};
  h(50, 50) = 40;
  zvePrepareObjectSite(o);
  // x from (50 x 8 + 8 - 16) / 8 = 49 to (400 + 8 + 16) / 8 = 53; y 49 .. 51.
  for (int y = 49; y <= 51; ++y)
    for (int x = 49; x <= 53; ++x) {
      EXPECT_EQ(tex(x, y), 1024) << x << "," << y;
      EXPECT_EQ(h(x, y), h(51, 50)) << x << "," << y;
    }
  EXPECT_EQ(tex(48, 50), 1023);
  EXPECT_EQ(tex(54, 50), 1023);
  EXPECT_EQ(tex(51, 52), 1023);
  zvePrepareObjectBase(o);
  EXPECT_EQ(tex(51, 50), 682);
  d.site_tx = -1;
  tex(51, 50) = 5;
  zvePrepareObjectSite(o);
  EXPECT_EQ(tex(51, 50), 5);
}

TEST_F(ZveEdit, OverviewColours) {
  tex(0, 0) = 0;        // rock
  tex(128, 0) = 341;    // soil
  tex(0, 128) = 682;    // vegetation
  std::vector<uint8_t> image = {0, 0x0F, 0x07, 0x08};  // 2 x 2 over the 256 x 256 map
  zveMakeOverviewImage(image.data(), 2, 2);
  EXPECT_EQ(image[0], 16 + 32);
  EXPECT_EQ(image[1], 17 + 192);         // nibble 15 is -1
  EXPECT_EQ(image[2], 16 - 7 + 160);
  EXPECT_EQ(image[3], 16 + 8 + 224);     // nibble 8 is -8; sea under (128, 128)
}

TEST_F(ZveEdit, PlacementMaskDrawsOncePerCell) {
  ZvePhysicalPlanet planet{};
  planet.deflev = 1000;
  g_zve_current_planet = &planet;
  const std::vector<uint8_t> a = zveMakePlacementMask(7);
  const int next = crt_rand();
  crt_srand(7);
  for (int i = 0; i < 255 * 255; ++i) crt_rand();
  EXPECT_EQ(crt_rand(), next);
  ASSERT_EQ(a.size(), 255u * 255u);
  EXPECT_EQ(a, zveMakePlacementMask(7));
  int ones = 0;
  for (uint8_t m : a) ones += m;
  EXPECT_NEAR(ones, 255 * 255 * 2000 / 32768, 400);
  planet.deflev = 0;
  for (uint8_t m : zveMakePlacementMask(7)) ASSERT_EQ(m, 0);
  g_zve_current_planet = nullptr;
}

// The dump writes every height and returns: it no longer ends the program.
TEST_F(ZveEdit, DumpWritesMapdumpDat) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("zvedump." + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::filesystem::path back = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  h(0, 0) = 7;
  h(255, 255) = 255;
  EXPECT_EQ(zveDumpMap(g_zve_window.height.cells), 1);
  std::ifstream in("mapdump.dat");
  std::stringstream s;
  s << in.rdbuf();
  const std::string text = s.str();
  std::filesystem::current_path(back);
  std::filesystem::remove_all(dir);
  EXPECT_EQ(text.substr(0, 6), "7,0,0,");
  EXPECT_EQ(text.substr(text.size() - 6), "0,255,");
  EXPECT_EQ(std::count(text.begin(), text.end(), ','), 65536);
}

TEST_F(ZveEdit, MapHeightAt) {
  h(3, 4) = 25;
  EXPECT_EQ(zveMapHeightAt((3 << 19) + 100, (4 << 19) + 7), 10 << 13);
  h(3, 4) = 10;
  EXPECT_EQ(zveMapHeightAt(3 << 19, 4 << 19), 0);
  EXPECT_EQ(zveMapHeightAt(-1, 0), 0);
}

}  // namespace
