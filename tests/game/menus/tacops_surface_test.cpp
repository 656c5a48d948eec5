// The tactical map over a planet surface, drawn from a physical planet of the test's own
// tables and read back from the frame buffer and the display list: the detail levels, the
// barren replacement, the tile mapping, the reveal of regions, labels and zones, the close
// view's height picture and surface objects, the zone click, and planets and counts the
// layer must not trust.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "cockpit/cockpit.h"
#include "gfx/framebuffer.h"
#include "gfx/gfx_links.h"
#include "menus/menus.h"
#include "menus/popup_menu.h"
#include "menus/tacops.h"
#include "render/backdrop.h"
#include "render/bitmap.h"
#include "render/planet.h"
#include "render/scene.h"
#include "shell/mainloop.h"
#include "shell/startup.h"
#include "ship/setupcfg.h"
#include "tests/game/render/tmap_reference.h"
#include "tests/raster/sine_fixture.h"
#include "world/objects.h"
#include "world/regions.h"
#include "world/world.h"
#include "zve/zve.h"
#include "zve/zvecfg.h"
#include "zve/zvemap.h"

namespace {

constexpr int64_t c = kTacopsTile;
constexpr int32_t kFarScale = 40000000;  // the whole planet of eight tiles in view

ZveRegion region_of(int x1, int y1, int x2, int y2, int race, int caste) {
  ZveRegion r{};
  r.x1 = x1, r.y1 = y1, r.x2 = x2, r.y2 = y2, r.race = race, r.caste = caste;
  return r;
}

class TacopsSurface : public ::testing::Test {
 protected:
  void SetUp() override {
    std::copy(g_sine_table, g_sine_table + kSineTableEntries, sines_);
    fill_sine_table();
    tacops_reset();
    gl_open();
    gl_clear(0);
    g_tacops_picture_cache = true;
    // Pictures keep their texels: every level row of the colour tables is the identity.
    tables_ = std::make_unique<tmap_reference::SavedColourTables>();
    for (int r = 0; r < 64; ++r)
      for (int i = 0; i < 256; ++i) g_shade_table_a[r][i] = g_shade_table_b[r][i] = g_brightness_table[r][i] = uint8_t(i);
    tmap_reference::link_level_rows();
    planet_textures_invalidate();
    saved_ = Saved{g_regions, g_region_count, g_zve_planets, g_zve_planet_count, g_zve_physical_planets,
                   g_zve_physical_planet_count, g_tacops_flags, g_blink, g_log_file, g_planet_texture};
    region_ = RegionRecord{};
    region_.index = 0;
    region_.surface_kind = 7;
    region_.locale_name = "EARTHP";
    g_regions = &region_;
    g_region_count = 1;
    g_view_region = &region_;
    std::memset(types_, 0, sizeof types_);
    std::snprintf(types_[0].type, sizeof types_[0].type, "terran");
    types_[0].climate_count = 3;
    for (int i = 0; i < 3; ++i) std::snprintf(types_[0].climates[i], kZveNameSize, "%s", kClimates[i]);
    std::snprintf(types_[1].type, sizeof types_[1].type, "barren");
    types_[1].climate_count = 1;
    std::snprintf(types_[1].climates[0], kZveNameSize, "rock");
    g_zve_planets = types_;
    g_zve_planet_count = 2;
    std::memset(&planet_, 0, sizeof planet_);
    std::snprintf(planet_.name, sizeof planet_.name, "earthp");
    std::snprintf(planet_.type, sizeof planet_.type, "terran");
    planet_.size = 8;
    regions_[0] = region_of(0, 0, 3, 3, 1, -1);
    regions_[1] = region_of(4, 0, 7, 3, 20, 25);
    regions_[2] = region_of(0, 4, 7, 7, -1, 21);
    for (int i = 0; i < 2; ++i) regions_[i].next = &regions_[i + 1];
    planet_.regions = regions_;
    planet_.region_count = 3;
    const struct {
      const char* name;
      int x, y;
    } zones[] = {{"crater", 2, 5}, {"zsbase", 4, 3}, {"ridge", 6, 1}};
    for (const auto& z : zones) {
      ZveMzone& m = planet_.mzones[planet_.mzone_count++];
      std::snprintf(m.name, sizeof m.name, "%s", z.name);
      m.x = z.x, m.y = z.y;
    }
    g_zve_physical_planets = &planet_;
    g_zve_physical_planet_count = 1;
    // Only what a test turns on: the planet picture flag, and a texture under the lines.
    g_tacops_flags = 0;
    g_planet_texture = nullptr;
    g_blink = 0;
    g_log_file = nullptr;
    view(kFarScale, Vec3{});
  }
  void TearDown() override {
    zveRemoveAllObjects();
    for (auto& o : objects_) o = ZveObjectDesc{};
    tacops_reset();
    gl_close();
    tables_->restore();
    planet_textures_invalidate();
    g_view_region = nullptr;
    g_regions = saved_.regions;
    g_region_count = saved_.region_count;
    g_zve_planets = saved_.planets;
    g_zve_planet_count = saved_.planet_count;
    g_zve_physical_planets = saved_.physical;
    g_zve_physical_planet_count = saved_.physical_count;
    g_tacops_flags = saved_.flags;
    g_blink = saved_.blink;
    g_log_file = saved_.log;
    g_planet_texture = saved_.texture;
    std::copy(sines_, sines_ + kSineTableEntries, g_sine_table);
  }
  // The map looking straight down on the point from the scale's distance.
  static void view(int32_t scale, const Vec3& centre) {
    tacops_full_view();
    g_tacops_centre = centre;
    g_tacops_scale = scale;
    tacops_build_camera();
  }
  // One frame of the layer at the elapsed time, on a cleared frame and display list.
  static void frame(uint32_t elapsed_ms) {
    gl_clear(0);
    g_tacops_item_count = 0;
    g_tacops_elapsed_ms = elapsed_ms;
    tacops_surface_draw();
  }
  static std::vector<TacopsItem> items(int kind) {
    std::vector<TacopsItem> out;
    for (int i = 0; i < g_tacops_item_count; ++i)
      if (g_tacops_items[i].kind == kind) out.push_back(g_tacops_items[i]);
    return out;
  }
  static int pixel(int x, int y) {
    if (x < 0 || y < 0 || x >= g_screen_width || y >= g_screen_height) return -1;
    return g_screen_rows[y][x];
  }
  // Whether the colour lies within a pixel of the world point's screen point.
  static bool colour_at(int64_t wx, int64_t wy, int colour) {
    int sx = 0, sy = 0;
    if (!tacops_project(Vec3{static_cast<int32_t>(wx), static_cast<int32_t>(wy), 0}, &sx, &sy)) return false;
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (pixel(sx + dx, sy + dy) == colour) return true;
    return false;
  }
  static int count_colour(int colour, int x0 = 0, int y0 = 0, int x1 = 639, int y1 = 479) {
    int n = 0;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) n += pixel(x, y) == colour;
    return n;
  }
  // An object descriptor of the class, its extents a box of the half size (16.16) on x and y.
  ZveObjectDesc* descriptor(int n, const char* type, const char* object_class, int32_t half, const char* tag = "") {
    ZveObjectDesc& d = objects_[n];
    d = ZveObjectDesc{};
    std::snprintf(d.type, sizeof d.type, "%s", type);
    std::snprintf(d.object_class, sizeof d.object_class, "%s", object_class);
    std::snprintf(d.tag_colour, sizeof d.tag_colour, "%s", tag);
    d.extents[0] = -half, d.extents[1] = half, d.extents[2] = -half, d.extents[3] = half;
    return &d;
  }
  static void place(ZveObjectDesc* d, int col, int row) {
    PlacedObject o{};
    std::snprintf(o.type, sizeof o.type, "%s", d->type);
    o.frame.position.x = (col << kZveCellShift) + (1 << (kZveCellShift - 1));
    o.frame.position.y = (row << kZveCellShift) + (1 << (kZveCellShift - 1));
    o.descriptor = d;
    zveInsertObject(&o, col, row);
  }
  // Zone 1 ("zsbase", tile 4, 3) made current and viewed from one tile up: its square's
  // largest x and smallest y.
  static constexpr int64_t kZoneX = 4 * c - 3 * c, kZoneY = 4 * c - 4 * c;
  static void close_on_base(int32_t scale = static_cast<int32_t>(c), int64_t x = kZoneX - c / 2,
                            int64_t y = kZoneY + c / 2) {
    g_tacops_zone = 1;
    view(scale, Vec3{static_cast<int32_t>(x), static_cast<int32_t>(y), 0});
  }
  static constexpr const char* kClimates[3] = {"polar", "temperate", "tropical"};
  struct Saved {
    RegionRecord* regions;
    int region_count;
    ZvePlanetType* planets;
    int planet_count;
    ZvePhysicalPlanet* physical;
    int physical_count;
    uint32_t flags;
    int blink;
    FILE* log;
    Bitmap* texture;
  } saved_{};
  std::unique_ptr<tmap_reference::SavedColourTables> tables_;
  RegionRecord region_{};
  ZvePlanetType types_[2]{};
  ZvePhysicalPlanet planet_{};
  ZveRegion regions_[3]{};
  ZveObjectDesc objects_[8]{};
  int32_t sines_[kSineTableEntries] = {};
};

// ---- the rules ----

TEST_F(TacopsSurface, TheDetailLevelFallsAtOneTileAndAtAThirtySecondOfIt) {
  const struct {
    int32_t scale;
    int level;
  } rows[] = {{6375001, 0}, {6375000, 1}, {199219, 1}, {199218, 2}, {kTacopsMinScale, 2}, {kTacopsFullScale, 0}};
  for (const auto& r : rows) {
    EXPECT_EQ(tacops_detail_level(r.scale), r.level) << r.scale;
    view(r.scale, Vec3{});
    frame(0);
    EXPECT_EQ(g_tacops_detail, r.level) << "the frame's level at " << r.scale;
  }
}

TEST_F(TacopsSurface, RegionLabelsClampBothEndsOfTheCodes) {
  const struct {
    int race, caste;
    const char* label;
  } rows[] = {{20, 25, "MUL/ANY"}, {1, -1, "TER/ANY"}, {-1, 3, "MUL/SCI"}, {14, 21, "---/AGG"},
              {15, 22, "MUL/ANY"}, {INT32_MIN, INT32_MAX, "MUL/ANY"}, {0, 0, "MUL/MIL"}};
  for (const auto& r : rows) {
    char label[16];
    tacops_region_label(region_of(0, 0, 1, 1, r.race, r.caste), label, sizeof label);
    EXPECT_STREQ(label, r.label) << r.race << "/" << r.caste;
  }
}

TEST_F(TacopsSurface, TilesMapWithTheirSecondCoordinateDownTheWorldXAxis) {
  const int64_t half = 8 * c / 2;
  const struct {
    int64_t a, b;
  } tiles[] = {{0, 0}, {4, 3}, {7, 7}, {8, 0}};
  for (const auto& t : tiles) {
    const TacopsTile w = tacops_tile_world(half, t.a, t.b);
    EXPECT_EQ(w.x, half - t.b * c) << t.a << "," << t.b;
    EXPECT_EQ(w.y, t.a * c - half) << t.a << "," << t.b;
  }
  // A planet of 1024 tiles reaches past 32 bits; the mapping does not wrap.
  const int64_t big = 1024 * c / 2;
  EXPECT_EQ(tacops_tile_world(big, 1023, 0).y, 1023 * c - big);
  EXPECT_GT(tacops_tile_world(big, 0, 0).x, int64_t{INT32_MAX});
}

TEST_F(TacopsSurface, ObjectColoursFollowTheClassNamesSecondLetter) {
  const struct {
    const char* name;
    int colour;
  } rows[] = {{"naval", 95}, {"nfleet", 15}, {"airborne", 11}, {"compound", 15}, {"dynamic", 10},
              {"static", -1}, {"special", -1}, {"x", -1}, {"", -1}};
  for (const auto& r : rows) EXPECT_EQ(tacops_object_colour(r.name), r.colour) << r.name;
}

// ---- the far view ----

TEST_F(TacopsSurface, ZonesComeInAfterTheRegionsTwoAtOnceThenOneEvery32Ms) {
  // Three regions: R3 = t / 32 - 27 is first positive at step 28.
  frame(28 * 32 - 1);
  EXPECT_TRUE(items(kTacopsItemZone).empty());
  frame(28 * 32);
  std::vector<TacopsItem> zones = items(kTacopsItemZone);
  ASSERT_EQ(zones.size(), 2u);
  EXPECT_EQ(zones[0].index, 0);
  EXPECT_EQ(zones[1].index, 1);
  // Zone 0 ("crater" on tile 2, 5): the middle of its square, at height 0.
  EXPECT_EQ(zones[0].world.x, 4 * c - 5 * c - c / 2);
  EXPECT_EQ(zones[0].world.y, 2 * c - 4 * c + c / 2);
  EXPECT_EQ(zones[0].world.z, 0);
  // Zone 1 is new (24 / 0): listed, not drawn.
  EXPECT_EQ(count_colour(71), 0);
  frame(29 * 32);
  EXPECT_EQ(items(kTacopsItemZone).size(), 3u);
  // At step 24 a zone has its true size in colour 71: the corners of its tile.
  // At step 12 zone 0 is twice its size in colour 83; at step 24 it has its true size in 71.
  frame((27 + 12) * 32);
  EXPECT_TRUE(colour_at(-c / 2, -c / 2, 83));
  frame((27 + 24) * 32);
  for (const auto& [x, y] : {std::pair{-c, -2 * c + c}, std::pair{-2 * c, -2 * c + c}, std::pair{-2 * c, -2 * c}})
    EXPECT_TRUE(colour_at(x, y, 71)) << x << "," << y;
}

TEST_F(TacopsSurface, TheBaseZoneBlinksButStaysListed) {
  g_blink = 1;
  frame(200 * 32);
  EXPECT_EQ(items(kTacopsItemZone).size(), 3u);
  // zsbase on tile 4, 3: the corner at (c, c) of its square is not drawn.
  EXPECT_FALSE(colour_at(c, c, 71));
  EXPECT_TRUE(colour_at(-2 * c, -c, 71)) << "crater is";
  g_blink = 0;
  frame(200 * 32);
  EXPECT_TRUE(colour_at(c, c, 71));
}

TEST_F(TacopsSurface, RegionsGrowOverEightStepsAndTheirLabelsTypeOut) {
  planet_.region_count = 1;  // its label alone near its corner
  // Region 1 is the first drawn, at R2 = 2.
  frame(64 * 2 - 1);
  EXPECT_EQ(count_colour(159), 0);
  EXPECT_EQ(count_colour(158), 0);
  frame(64 * 2);
  EXPECT_GT(count_colour(158), 0);
  // Region 1 spans tile positions (0, 0)-(3, 3): world x from 4c down to c, y from -4c to -c.
  // At age 4 it has half its size about its middle; at age 8 its full size in colour 111.
  frame(64 * 5);
  EXPECT_FALSE(colour_at(4 * c, -4 * c, 155));
  EXPECT_TRUE(colour_at(3 * c + c / 4, -3 * c - c / 4, 155));
  frame(64 * 9);
  EXPECT_TRUE(colour_at(4 * c, -4 * c, 111));
  EXPECT_TRUE(colour_at(c, -c, 111));
  // The label sits above the corner (x from y2, y from x1), growing a character every two steps.
  int sx = 0, sy = 0;
  ASSERT_TRUE(tacops_project(Vec3{static_cast<int32_t>(c), static_cast<int32_t>(-4 * c), 0}, &sx, &sy));
  std::vector<int> inked;
  for (int age : {2, 4, 8, 14}) {
    frame(static_cast<uint32_t>(64 * (1 + age)));
    const int colour = age < 8 ? 159 - age : 111;
    inked.push_back(count_colour(colour, sx + 2, sy - 12, sx + 80, sy - 3));
  }
  for (size_t i = 1; i < inked.size(); ++i) EXPECT_GT(inked[i], inked[i - 1]) << "age step " << i;
}

TEST_F(TacopsSurface, TheClimateBandsAndTheirNamesLieOnTheLatitudeLines) {
  g_tacops_flags = kTacopsPlanetPicture;
  frame(0);
  // Three climates on a half size of 4c: lines at 0 and +-4c/3, +-8c/3, across the planet.
  for (const int64_t x : {int64_t{0}, 4 * c / 3, 8 * c / 3, -4 * c / 3, -8 * c / 3})
    EXPECT_TRUE(colour_at(x, c / 2, 5)) << x;
  EXPECT_GT(count_colour(5), 0);
  g_tacops_flags = 0;
  frame(0);
  EXPECT_EQ(count_colour(5), 0) << "the planet picture is off";
}

// The texture's rows run from the first pole at world +x to the other, its columns along y.
TEST_F(TacopsSurface, ThePlanetTextureLiesOnThePlanetsSquare) {
  Bitmap* texture = bitmap_create(1024, 512, "GBM0", kBitmapOpaque);
  for (int y = 0; y < 512; ++y)
    for (int x = 0; x < 1024; ++x) texture->rows[y][x] = static_cast<uint8_t>(200 + (y >= 256) + 2 * (x >= 512));
  g_planet_texture = texture;
  g_loaded_planet_region = &region_;  // loaded: the test's texture stays
  g_tacops_flags = kTacopsPlanetPicture;
  frame(0);
  const int64_t h = 4 * c, q = h / 2;
  EXPECT_TRUE(colour_at(q, -q, 200));
  EXPECT_TRUE(colour_at(-q, -q, 201));
  EXPECT_TRUE(colour_at(q, q, 202));
  EXPECT_TRUE(colour_at(-q, q, 203));
  EXPECT_FALSE(colour_at(h + c / 4, 0, 200) || colour_at(h + c / 4, 0, 202)) << "nothing past the pole";
  g_tacops_flags = 0;
  frame(0);
  EXPECT_EQ(count_colour(200), 0) << "the planet picture is off";
  g_planet_texture = nullptr;
  bitmap_free(texture);
}

// Each far view with the kept picture matches the same frame drawn afresh, pixels and listed
// zones: a new key, its kept pixels, their copies, and again after each thing it reads changed.
TEST_F(TacopsSurface, TheKeptFarViewMatchesAFreshDrawingWhateverChanged) {
  Bitmap* texture = bitmap_create(1024, 512, "GBM0", kBitmapOpaque);
  const auto paint = [&](int salt) {
    for (int y = 0; y < 512; ++y)
      for (int x = 0; x < 1024; ++x) texture->rows[y][x] = static_cast<uint8_t>(x * 7 + y * 3 + salt);
  };
  paint(0);
  g_planet_texture = texture;
  g_loaded_planet_region = &region_;
  g_tacops_flags = kTacopsPlanetPicture;
  const ViewWindow window = g_view_window;
  const ClipWindow clip = g_clip_window;
  const int serial = g_planet_texture_serial;
  // Over a background of its own, so that a pixel put back where none was mapped shows.
  uint32_t elapsed = 10000;
  const auto over_background = [&] {
    gl_clear(37);
    g_tacops_item_count = 0;
    g_tacops_elapsed_ms = elapsed;
    tacops_surface_draw();
  };
  const auto frames_match = [&](const std::string& what) {
    for (int n = 0; n < 3; ++n) {
      g_tacops_picture_cache = false;
      over_background();
      const std::vector<uint8_t> fresh(g_frame_buffer, g_frame_buffer + kFrameBufferBytes);
      const std::vector<TacopsItem> listed = items(kTacopsItemZone);
      g_tacops_picture_cache = true;
      over_background();
      int differ = 0;
      for (size_t i = 0; i < fresh.size(); ++i) differ += fresh[i] != g_frame_buffer[i];
      EXPECT_EQ(differ, 0) << what << ", frame " << n;
      const std::vector<TacopsItem> kept = items(kTacopsItemZone);
      ASSERT_EQ(kept.size(), listed.size()) << what << ", frame " << n;
      for (size_t i = 0; i < kept.size(); ++i)
        EXPECT_EQ(std::memcmp(&kept[i], &listed[i], sizeof kept[i]), 0) << what << ", frame " << n << ", zone " << i;
    }
  };
  frames_match("a new picture");
  EXPECT_GT(640 * 480 - count_colour(37), 100000) << "the texture is on screen";
  view(kFarScale * 3 / 4, Vec3{static_cast<int32_t>(c / 3), static_cast<int32_t>(-c / 5), 0});
  frames_match("the camera moved");
  paint(1);
  ++g_planet_texture_serial;  // as a load does
  frames_match("the texture reloaded");
  for (int i = 0; i < 256; ++i) g_shade_table_b[32][i] = static_cast<uint8_t>(255 - i);
  frames_match("the second shade table changed");
  g_view_window.half_width = window.half_width * 3 / 4;
  frames_match("the view window narrowed");
  g_clip_window = ClipWindow{100, 500, 60, 400};
  frames_match("the clip window shrank");
  g_clip_window = clip;
  for (const uint32_t ms : {64u * 2, 64u * 5, 64u * 10, 32u * 28, 32u * 29, 32u * 40, 32u * 60})
    elapsed = ms, frames_match("at " + std::to_string(ms) + " ms of the reveal");
  g_blink = 1;
  frames_match("the base zone blinked");
  g_blink = 0;
  planet_.mzones[2].x = 1;
  frames_match("a zone moved");
  regions_[1].race = 3;
  frames_match("a region's race changed");
  std::snprintf(types_[0].climates[1], kZveNameSize, "steppe");
  frames_match("a band was renamed");
  g_view_window = window;
  g_clip_window = clip;
  g_planet_texture_serial = serial;
  g_planet_texture = nullptr;
  bitmap_free(texture);
}

// The rectangles' screen corners are kept between frames: after the camera moved, the
// frame is the one a fresh layer draws there.
TEST_F(TacopsSurface, AfterTheCameraMovedTheRectanglesAreWhereAFreshLayerDrawsThem) {
  frame(10000);
  const std::vector<uint8_t> before(g_frame_buffer, g_frame_buffer + kFrameBufferBytes);
  view(kFarScale / 2, Vec3{static_cast<int32_t>(c), 0, 0});
  frame(10000);
  const std::vector<uint8_t> moved(g_frame_buffer, g_frame_buffer + kFrameBufferBytes);
  EXPECT_NE(moved, before);
  tacops_surface_reset();
  frame(10000);
  EXPECT_TRUE(std::equal(moved.begin(), moved.end(), g_frame_buffer));
}

// The far view's lines are the renderer's own, its rounding and clipping: the frame is the one
// draw_line_3d draws line by line, in the map's order, under the same texture and labels;
// and again from the line ends kept of it.
TEST_F(TacopsSurface, TheFarViewsLinesAreTheRenderersLines) {
  // Lines drawn more than once in other colours: region 2 on zone 1's tile, the base zone
  // beside that one and last, and region 3 without width; region 1 two tiles long from zone
  // 0's corner along its edge.
  regions_[0] = region_of(2, 5, 4, 6, 1, -1);
  regions_[0].next = &regions_[1];
  regions_[1] = region_of(4, 3, 5, 4, 20, 25);
  regions_[2] = region_of(6, 0, 6, 6, -1, 21);
  regions_[1].next = &regions_[2];
  std::snprintf(planet_.mzones[1].name, sizeof planet_.mzones[1].name, "butte");
  ZveMzone& base = planet_.mzones[planet_.mzone_count++];
  std::snprintf(base.name, sizeof base.name, "zsbase");
  base.x = 5, base.y = 3;
  Bitmap* texture = bitmap_create(1024, 512, "GBM0", kBitmapOpaque);
  for (int y = 0; y < 512; ++y)
    for (int x = 0; x < 1024; ++x) texture->rows[y][x] = static_cast<uint8_t>(160 + (x ^ y) % 90);
  g_loaded_planet_region = &region_;
  const auto renderer_far_view = [this](uint32_t ms) {
    gl_clear(0);
    const int32_t z = g_tacops_centre.z;
    const int64_t half = 4 * c;
    const auto line = [z](int64_t x0, int64_t y0, int64_t x1, int64_t y1, int colour) {
      draw_line_3d(g_screen_vertices, nullptr, g_camera_matrix,
                   Vec3{static_cast<int32_t>(x0), static_cast<int32_t>(y0), z},
                   Vec3{static_cast<int32_t>(x1), static_cast<int32_t>(y1), z}, colour);
    };
    const auto rectangle = [&line](int64_t x0, int64_t y0, int64_t x1, int64_t y1, int colour) {
      line(x0, y0, x0, y1, colour);
      line(x0, y1, x1, y1, colour);
      line(x1, y1, x1, y0, colour);
      line(x1, y0, x0, y0, colour);
    };
    if (g_tacops_flags & kTacopsPlanetPicture) {
      const int32_t h = static_cast<int32_t>(half);
      const Vec3 corners[4] = {{-h, -h, z}, {-h, h, z}, {h, h, z}, {h, -h, z}};
      if (g_planet_texture) draw_textured_quad(nullptr, g_camera_matrix, g_planet_texture, corners);
      for (int i = 0; i < 3; ++i) {
        line(half * i / 3, -half, half * i / 3, half, 5);
        line(-half * i / 3, -half, -half * i / 3, half, 5);
        const int64_t at = half * (3 - i) / 3 - half / 6;
        for (const int64_t x : {at, -at})
          tacops_draw_label(kClimates[i], -(menu_text_width(kClimates[i]) / 2 + 2), 0, static_cast<int32_t>(x), -h, z,
                            9, 1, 5, -1);
      }
    }
    // Region k from step k + 1 of 64 ms, grown about its middle over eight steps.
    const int64_t r2 = ms / 64;
    for (int k = 1; k <= planet_.region_count && k < r2; ++k) {
      const ZveRegion& g = regions_[k - 1];
      const TacopsTile a = tacops_tile_world(half, g.x1, g.y1), b = tacops_tile_world(half, g.x2, g.y2);
      const int64_t age = r2 - k, grown = std::min<int64_t>(age, 8);
      const int64_t cx = (a.x + b.x) / 2, cy = (a.y + b.y) / 2;
      const int64_t hx = (a.x - cx) * grown / 8, hy = (a.y - cy) * grown / 8;
      const int colour = age < 8 ? 159 - static_cast<int>(age) : 111;
      rectangle(cx - hx, cy - hy, cx + hx, cy + hy, colour);
      char label[16];
      tacops_region_label(g, label, sizeof label);
      tacops_draw_label(label, 2, -2, static_cast<int32_t>(b.x), static_cast<int32_t>(a.y), z, 2, 1, colour,
                        static_cast<int>(age / 2));
    }
    // Zone i one step of 32 ms after the one before, shrinking onto its tile over 24 steps.
    const int64_t r3 = int64_t{ms / 32} - (planet_.region_count + 24);
    for (int i = 0; i < planet_.mzone_count && i <= r3; ++i) {
      const TacopsTile t = tacops_tile_world(half, planet_.mzones[i].x, planet_.mzones[i].y);
      const int64_t cx = t.x - c / 2, cy = t.y + c / 2, age = r3 - i;
      const int s = static_cast<int>(std::min<int64_t>(age, 24));
      if (s < 1 || (g_blink && std::string(planet_.mzones[i].name) == "zsbase")) continue;
      const int64_t h = fixed_muldiv(static_cast<int32_t>(c / 2), 24, s);
      rectangle(cx - h, cy - h, cx + h, cy + h, age < 24 ? 71 + static_cast<int>(age) : 71);
    }
    return std::vector<uint8_t>(g_frame_buffer, g_frame_buffer + kFrameBufferBytes);
  };
  const ViewWindow window = g_view_window;
  enum Picture { kNone, kBands, kTexture };
  const struct {
    const char* what;
    int yaw, pitch, roll;
    int32_t scale;
    Vec3 centre;
    uint32_t ms;
    Picture picture = kNone;
    int half_width = 0;  // of the view window; 0 leaves it
    bool blink = false;
  } views[] = {
      {"the full view", 0, 0xc000, 0, kFarScale, {}, 10000},
      {"turned", 0x0900, 0xc000, 0, kFarScale, {}, 10000},
      // Closer in, lines run off the screen's edges and behind the eye.
      {"pitched to the horizon", 0x0900, 0xf800, 0x0100, kFarScale / 6, {}, 10000},
      {"zoomed in off the centre", 0x0900, 0xc800, 0x0100, kFarScale / 6,
       {static_cast<int32_t>(-c), static_cast<int32_t>(-c), 0}, 10000},
      {"raised", 0x0300, 0xc400, 0, kFarScale / 2, {0, static_cast<int32_t>(c / 3), static_cast<int32_t>(c / 2)},
       10000},
      {"the window narrowed, the camera kept", 0x0300, 0xc400, 0, kFarScale / 2,
       {0, static_cast<int32_t>(c / 3), static_cast<int32_t>(c / 2)}, 10000, kNone, 240},
      {"the regions growing", 0x0500, 0xc800, 0, kFarScale, {}, 64 * 7},
      {"the regions grown further", 0x0500, 0xc800, 0, kFarScale, {}, 64 * 9},
      {"the zones coming in", 0x0500, 0xc800, 0, kFarScale, {}, 32 * 30},
      {"the zones shrinking", 0x0500, 0xc800, 0, kFarScale, {}, 32 * 40},
      {"all in", 0x0500, 0xc800, 0, kFarScale, {}, 10000},
      {"the last zone blinked out", 0x0500, 0xc800, 0, kFarScale, {}, 10000, kNone, 0, true},
      {"the climate bands", 0x0700, 0xd000, 0, kFarScale, {}, 10000, kBands},
      {"over the texture", 0x0700, 0xd000, 0, kFarScale, {}, 10000, kTexture},
      {"over the texture, turned", 0x0a00, 0xd000, 0, kFarScale, {}, 32 * 40, kTexture},
  };
  for (const auto& v : views) {
    view(v.scale, v.centre);
    g_camera_yaw = v.yaw, g_camera_pitch = v.pitch, g_camera_roll = v.roll;
    tacops_build_camera();
    g_view_window = window;
    if (v.half_width) g_view_window.half_width = v.half_width;
    g_tacops_flags = v.picture != kNone ? kTacopsPlanetPicture : 0;
    g_planet_texture = v.picture == kTexture ? texture : nullptr;
    g_blink = v.blink;
    // The first frame finds the ends, the next keep them (and over the texture keep and put
    // back its picture).
    for (int n = 0; n < 3; ++n) {
      frame(v.ms);
      const std::vector<uint8_t> map(g_frame_buffer, g_frame_buffer + kFrameBufferBytes);
      const std::vector<uint8_t> expected = renderer_far_view(v.ms);
      EXPECT_GT(count_colour(0), 1000) << v.what;
      EXPECT_LT(count_colour(0), 640 * 480 - 500) << v.what << ": the lines show";
      EXPECT_TRUE(map == expected) << v.what << ", frame " << n;
    }
  }
  g_view_window = window;
  g_planet_texture = nullptr;
  bitmap_free(texture);
}

TEST_F(TacopsSurface, AWipedSurfaceShowsTheBarrenType) {
  region_.flags = kTacopsBarrenFlag;
  g_tacops_flags = kTacopsPlanetPicture;
  frame(0);
  ASSERT_EQ(g_tacops_planet, &planet_);
  EXPECT_STREQ(planet_.type, "barren");
  // One climate: the only band line is the equator.
  EXPECT_TRUE(colour_at(0, c / 2, 5));
  EXPECT_FALSE(colour_at(4 * c / 3, c / 2, 5));
}

TEST_F(TacopsSurface, ThePlanetIsLookedUpOncePerEntryByTheLowerCasedName) {
  frame(0);
  EXPECT_EQ(g_tacops_planet, &planet_);
  std::snprintf(planet_.name, sizeof planet_.name, "gone");
  frame(0);
  EXPECT_EQ(g_tacops_planet, &planet_) << "kept";
  tacops_enter(1);
  view(kFarScale, Vec3{});
  frame(2000);
  EXPECT_EQ(g_tacops_planet, nullptr);
  EXPECT_EQ(g_tacops_item_count, 0);
  EXPECT_EQ(count_colour(5), 0) << "nothing of the layer without a planet";
}

TEST_F(TacopsSurface, TheTextureReloadsAfterACloseViewWithShadingOffWhileItLoads) {
  std::FILE* log = std::tmpfile();
  ASSERT_NE(log, nullptr);
  g_log_file = log;
  region_.palette_name = "EARTH";
  g_settings[kSettingPlanetShading] = 7;
  auto lines = [&] {
    std::fflush(log);
    std::rewind(log);
    std::string text;
    char buffer[128];
    while (std::fgets(buffer, sizeof buffer, log)) text += buffer;
    int n = 0;
    for (size_t at = text.find("Tacops palette EARTH\n"); at != std::string::npos; at = text.find("Tacops palette", at + 1)) ++n;
    return n;
  };
  frame(0);
  EXPECT_EQ(lines(), 1);
  frame(10);
  EXPECT_EQ(lines(), 1) << "loaded";
  close_on_base();
  frame(10);
  view(kFarScale, Vec3{});
  frame(10);
  EXPECT_EQ(lines(), 2) << "again after the close view";
  EXPECT_EQ(g_settings[kSettingPlanetShading], 7);
  g_log_file = nullptr;
  std::fclose(log);
  g_settings[kSettingPlanetShading] = 0;
}

// ---- the close view ----

TEST_F(TacopsSurface, TheHeightPictureIsMadeOnceAndShowsTheWindowsHeights) {
  for (int i = 0; i < kZveMapCells; ++i) g_zve_window.height.cells[i] = static_cast<uint8_t>(i * 7);
  close_on_base();
  frame(0);
  Bitmap* picture = tacops_height_bitmap();
  ASSERT_NE(picture, nullptr);
  EXPECT_STREQ(picture->name, "TacHgt");
  EXPECT_EQ(picture->flags, 4);
  EXPECT_EQ(picture->width, 256);
  EXPECT_EQ(picture->rows[3][5], g_zve_window.height.at(5, 3));
  std::memset(g_zve_window.height.cells, 99, sizeof g_zve_window.height.cells);
  frame(10);
  EXPECT_EQ(tacops_height_bitmap(), picture) << "refilled, not made again";
  EXPECT_EQ(picture->rows[3][5], 99);
  EXPECT_GT(count_colour(99), 0) << "drawn on the zone's square";
  std::memset(g_zve_window.height.cells, 0, sizeof g_zve_window.height.cells);
}

TEST_F(TacopsSurface, WithoutACurrentZoneTheCloserLevelsDrawNothing) {
  for (int i = 0; i < kZveMapCells; ++i) g_zve_window.height.cells[i] = 40;
  for (int32_t scale : {int32_t{6375000}, int32_t{199218}}) {
    view(scale, Vec3{});
    frame(100000);
    EXPECT_EQ(count_colour(0), 640 * 480) << scale;
    EXPECT_EQ(g_tacops_item_count, 0) << scale;
  }
  std::memset(g_zve_window.height.cells, 0, sizeof g_zve_window.height.cells);
}

TEST_F(TacopsSurface, SurfaceObjectsComeInByClassAndEnterOnlyWhenTheyProject) {
  // Placed along one row: compound, static (skipped), naval, airborne; and far along the row a
  // dynamic one the view does not reach.
  place(descriptor(0, "BASE", "compound", 1 << 20, "red"), 100, 120);
  place(descriptor(1, "STAT", "static", 1 << 20), 110, 120);
  place(descriptor(2, "SHIP", "naval", 1 << 20), 120, 120);
  place(descriptor(3, "WING", "airborne", 1 << 20), 130, 120);
  place(descriptor(4, "ATV", "dynamic", 1 << 20), 250, 120);
  const int64_t row_x = kZoneX - (120 * c / 256 + c / 128);
  close_on_base(1000000, row_x, kZoneY + 115 * c / 256 + c / 128);
  frame(2 * 32);
  std::vector<TacopsItem> shown = items(kTacopsItemSurfaceObject);
  ASSERT_EQ(shown.size(), 2u) << "k <= R: the first two coloured ones";
  EXPECT_EQ(shown[0].index, 1);
  EXPECT_EQ(shown[1].index, 2);
  // The compound's middle: row offset u = 120 c / 256 + c / 128 down x, column offset v up y.
  EXPECT_EQ(shown[0].world.x, kZoneX - (120 * c / 256 + c / 128));
  EXPECT_EQ(shown[0].world.y, kZoneY + 100 * c / 256 + c / 128);
  frame(100 * 32);
  shown = items(kTacopsItemSurfaceObject);
  ASSERT_EQ(shown.size(), 3u) << "the dynamic one lies outside the view";
  EXPECT_EQ(shown[2].index, 3);
  // Their true sizes in their class colours: a box of e = 16 x 3125 around each middle.
  const int64_t e = int64_t{1 << 20} * 3125 / 65536;
  const struct {
    int col, colour;
  } drawn[] = {{100, 15}, {120, 95}, {130, 11}};
  for (const auto& d : drawn) {
    const int64_t x = kZoneX - (120 * c / 256 + c / 128), y = kZoneY + d.col * c / 256 + c / 128;
    EXPECT_TRUE(colour_at(x - e, y - e, d.colour)) << d.col;
    EXPECT_TRUE(colour_at(x + e, y + e, d.colour)) << d.col;
  }
  // The static one is neither drawn nor counted; the red-tagged one blinks.
  EXPECT_FALSE(colour_at(kZoneX - (120 * c / 256 + c / 128) - e, kZoneY + 110 * c / 256 + c / 128 - e, 15));
  g_blink = 1;
  frame(100 * 32);
  EXPECT_FALSE(colour_at(kZoneX - (120 * c / 256 + c / 128) - e, kZoneY + 100 * c / 256 + c / 128 - e, 15));
  EXPECT_EQ(items(kTacopsItemSurfaceObject).size(), 3u);
}

TEST_F(TacopsSurface, ASurfaceObjectsPickBoxIsNeverInsideOut) {
  for (int32_t ground : {-40000, 40000}) {
    g_tacops_item_count = 0;
    tacops_add_item(320, 240, 1, 0, kTacopsItemSurfaceObject, 1000, 2000, ground);
    g_tacops_cursor_x = 320, g_tacops_cursor_y = 240;
    Vec3 lo, hi;
    int hits = 0;
    ASSERT_EQ(tacops_pick(&lo, &hi, &hits), 0);
    EXPECT_EQ(lo.x, 1000 - 40000) << ground;
    EXPECT_EQ(hi.x, 1000 + 40000) << ground;
    EXPECT_EQ(hi.z - lo.z, 80000) << ground;
  }
}

// ---- the zone click ----

TEST_F(TacopsSurface, AClickOnAZoneMakesItCurrentZoomsOntoItAndReplaysTheReveal) {
  for (int i = 0; i < kZveMapCells; ++i) g_zve_window.height.cells[i] = 33;
  frame(200 * 32);
  std::vector<TacopsItem> zones = items(kTacopsItemZone);
  ASSERT_EQ(zones.size(), 3u);
  g_tacops_cursor_x = zones[1].x;
  g_tacops_cursor_y = zones[1].y;
  g_view_state = kViewTacticalMap;
  ASSERT_EQ(tacops_map_click(), 1);
  EXPECT_EQ(g_tacops_zone, 1);
  EXPECT_EQ(g_tacops_scale, 6375000);
  EXPECT_EQ(g_tacops_elapsed_ms, 0u);
  EXPECT_STREQ(tacops_zone_name(1), "zsbase");
  tacops_build_camera();
  frame(0);
  EXPECT_EQ(g_tacops_detail, 1);
  EXPECT_GT(count_colour(33), 320 * 240) << "the zone's height picture fills the view";
  g_view_state = 0;
  std::memset(g_zve_window.height.cells, 0, sizeof g_zve_window.height.cells);
}

// ---- what the layer does not trust ----

TEST_F(TacopsSurface, APlanetTooLargeForTheMapDrawsNothingAndIsReportedOnce) {
  planet_.size = 1024;
  testing::internal::CaptureStderr();
  frame(100000);
  frame(100000);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(g_tacops_item_count, 0);
  EXPECT_EQ(count_colour(0), 640 * 480);
  EXPECT_NE(err.find("earthp"), std::string::npos) << err;
  EXPECT_EQ(err.find("earthp"), err.rfind("earthp")) << "once: " << err;
}

TEST_F(TacopsSurface, TheWalksStopAtTheRecordsCountsAndNamesStayWithinTheirBytes) {
  planet_.region_count = 1;  // the list holds three
  planet_.mzone_count = 1000;
  for (int i = 3; i < kZveMaxMzones; ++i) {
    planet_.mzones[i] = planet_.mzones[i % 3];
    std::memset(planet_.mzones[i].name, 'z', sizeof planet_.mzones[i].name);  // no terminator
  }
  // One region: R3 = t / 32 - 25.
  frame((25 + 64) * 32);
  EXPECT_EQ(items(kTacopsItemZone).size(), static_cast<size_t>(kZveMaxMzones));
  EXPECT_EQ(std::string(tacops_zone_name(63)), std::string(kZveNameSize, 'z'));
  EXPECT_STREQ(tacops_zone_name(64), "");
  EXPECT_STREQ(tacops_zone_name(-1), "");
  // Regions 2 and 3 are not drawn: the bottom edge of region 3 (x = -3c) stays dark.
  EXPECT_FALSE(colour_at(-3 * c, 0, 111));
  planet_.mzone_count = -5;
  frame((25 + 64) * 32);
  EXPECT_TRUE(items(kTacopsItemZone).empty());
  EXPECT_STREQ(tacops_zone_name(0), "");
}

}  // namespace
