// The region renderer on regions built by the tests, checked in the frame buffer: what the
// marking pass lets through, cloaked objects, one planet a frame, beams by their time, the two
// sides of a cloud layer and the shade near it, painter's order, the own craft, and a region
// too large for the draw list.
#include "render/region_draw.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "cockpit/cockpit.h"
#include "render/backdrop.h"
#include "render/clipper.h"
#include "render/planet.h"
#include "render/renderer.h"
#include "render/scene.h"
#include "render/tmap.h"
#include "render/transform.h"
#include "shell/datapath.h"
#include "shell/startup.h"
#include "ship/setupcfg.h"
#include "tests/debug_log.h"
#include "tests/game/gfx/clear_frame_fixture.h"
#include "tests/game/render/scene_fixture.h"
#include "tests/raster/sine_fixture.h"
#include "tools/models_data.h"
#include "world/craft.h"
#include "world/dynamic.h"
#include "world/groups.h"
#include "world/mesh.h"
#include "world/objects.h"
#include "world/regions.h"
#include "world/world.h"

namespace {

constexpr uint8_t kClearColour = 0;
constexpr int kRootPoints = 4 * 64;

// A region of the test's own with an eye at the origin looking along world x: a world point
// (d, x, y) shows at (320 + 320 x / d, 240 - 320 y / d).
class RegionDraw : public ClearFrameTest {
 protected:
  void SetUp() override {
    ClearFrameTest::SetUp();
    tables_ = std::make_unique<SavedColourTables>();
    identity_colour_tables();
    clipper_reset();
    region_draw_reset();
    transform_faults_reset();
    view_ = view_along_x();
    g_camera_matrix = view_;
    g_eye_point = g_view_offset = Vec3{};
    g_view_state = kViewBridge;
    g_current_craft = nullptr;
    g_external_camera = 0;
    g_view_region = nullptr;
    root_.reset(mesh_new());
    mesh_alloc_points(root_.get(), kRootPoints);
    root_->point_count = 0;
    region_.group = root_.get();
    region_.locale_name = "TESTSPACE";
  }
  void TearDown() override {
    for (DynamicObject* d : dynamics_) delete d;
    g_craft[kCraftCapitalShip] = CraftRecord();
    if (g_log_file) std::fclose(g_log_file);
    g_log_file = nullptr;
    g_log_level = 0;
    g_current_craft = nullptr;
    g_external_camera = 0;
    g_view_region = nullptr;
    g_view_state = 0;
    g_draw_object_state = kObjectAlive;
    g_camera_matrix = Matrix34{};
    region_draw_reset();
    transform_faults_reset();
    clipper_reset();
    tables_->restore();
    ClearFrameTest::TearDown();
  }

  // A square facing the eye at depth d around (x, y), seen from both sides.
  MeshFace* square(int d, int x, int y, int half, int colour, uint32_t flags = 0) {
    const int first = root_->point_count;
    const int corners[4][2] = {{-half, -half}, {half, -half}, {half, half}, {-half, half}};
    for (const auto& c : corners) {
      MeshPoint& p = root_->points[root_->point_count++];
      p.x = static_cast<int16_t>(d);
      p.y = static_cast<int16_t>(x + c[0]);
      p.z = static_cast<int16_t>(y + c[1]);
    }
    MeshFace* f = mesh_add_face(root_.get(), 5, false, 0);
    for (int k = 0; k < 4; ++k) f->indices[k] = static_cast<int16_t>(first + k);
    f->indices[4] = f->indices[0];
    f->flags = kFaceClosed | kFaceDoubleSided | flags;
    f->colour = static_cast<int16_t>(colour);
    f->normal[0] = 32767;
    f->position = Vec3{d, x, y};
    f->radius = half * 3 / 2;
    return f;
  }
  // A distant dot of the colour word (group bits above the colour).
  MeshFace* dot(int d, int x, int y, int radius, int colour_word) {
    MeshFace* f = mesh_add_face(root_.get(), 0, false, 0);
    f->flags = kFaceGroup;
    f->colour = static_cast<int16_t>(colour_word);
    f->position = Vec3{d, x, y};
    f->radius = radius;
    return f;
  }
  // A box model of the half size and colour, kept for the test.
  Mesh* box(int half, int colour) {
    ModelSpec spec;
    spec.name = "TESTBOX";
    spec.size[0] = spec.size[1] = spec.size[2] = half;
    spec.colour = static_cast<int16_t>(colour);
    spec.distance_limit = 0x1fffffff;
    models_.emplace_back(model_build(spec));
    return models_.back().get();
  }
  static void place(SpaceObject* o, Mesh* model, const Vec3& at) {
    o->model = model;
    o->radius = (model->radius + 31) / 32;
    o->position = at;
    matrix_identity(&o->placement);
    o->placement.m[0][3] = at.x;
    o->placement.m[1][3] = at.y;
    o->placement.m[2][3] = at.z;
    o->state = kObjectAlive;
  }
  // A static object of the region's group.
  SpaceObject* static_object(Mesh* model, const Vec3& at, uint32_t flags = 0) {
    SpaceObject* o = mesh_add_object(root_.get());
    o->flags = kObjectFlagBase | flags;
    place(o, model, at);
    o->region = &region_;
    return o;
  }
  // A dynamic object linked at the tail of the region's list.
  DynamicObject* dynamic(Mesh* model, const Vec3& at, DynamicObject* o = nullptr) {
    if (!o) {
      o = new DynamicObject;
      dynamics_.push_back(o);
    }
    o->flags = kObjectFlagBase | kObjectFlagDynamic;
    place(o, model, at);
    o->region = &region_;
    o->scan_progress = kScanComplete;
    o->next = nullptr;
    if (!region_.objects) {
      region_.objects = o;
    } else {
      RenderItem* tail = region_.objects;
      while (tail->next) tail = tail->next;
      tail->next = o;
    }
    return o;
  }

  // One call as draw_all makes it, on a cleared frame.
  void draw(int flags = 0) {
    std::memset(g_frame_buffer, kClearColour, size_t(kScreenWidth) * kScreenHeight);
    region_draw_frame_start();
    draw_region(&region_, root_.get(), 0, view_, view_, flags, 1);
  }
  static uint8_t at(int x, int y) { return g_screen_rows[y][x]; }
  static int count(uint8_t colour) {
    int n = 0;
    for (int y = 0; y < kScreenHeight; ++y)
      for (int x = 0; x < kScreenWidth; ++x) n += at(x, y) == colour;
    return n;
  }
  static void open_log() {
    g_log_file = std::tmpfile();
    g_log_level = 2;
  }

  RegionRecord region_{};
  MeshPtr root_;
  Matrix34 view_;
  std::vector<MeshPtr> models_;
  std::vector<DynamicObject*> dynamics_;
  std::unique_ptr<SavedColourTables> tables_;
};

// ---- marking ----

TEST_F(RegionDraw, TheMarkingPassByDrawingStateStateFlagsAndGroupMask) {
  // Objects at four places across the view, flagged 0, 0x20, 0x40 and 0x60.
  const uint32_t flags[4] = {0, 0x20, 0x40, 0x60};
  const int colours[4] = {40, 41, 42, 43};
  for (int i = 0; i < 4; ++i) static_object(box(60, colours[i]), Vec3{2000, -600 + 400 * i, 0}, flags[i]);
  struct Case {
    int state;
    bool shown[4];
  } cases[] = {
      {kObjectAlive, {true, false, true, false}},  // alive: 0x20 stays hidden
      {-5, {true, false, true, true}},             // below 0: 0x40 passes, else 0x20 hidden
      {0, {false, true, true, true}},              // 0 and up: 0x40 or 0x20 only
      {12, {false, true, true, true}},
  };
  for (const Case& c : cases) {
    g_draw_object_state = c.state;
    draw();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(count(static_cast<uint8_t>(colours[i])) > 0, c.shown[i]) << c.state << " flags " << flags[i];
  }
}

TEST_F(RegionDraw, GroupItemsShowWhileTheirGroupBitsMeetTheMask) {
  dot(3000, -400, 0, 40, 0x0121);
  dot(3000, 0, 0, 40, 0x0222);
  dot(3000, 400, 0, 40, 0x0523);
  struct Case {
    uint32_t mask;
    bool shown[3];
  } cases[] = {
      {0xffffff, {true, true, true}}, {0x01, {true, false, true}}, {0x02, {false, true, false}},
      {0x04, {false, false, true}},   {0x00, {false, false, false}},
  };
  for (const Case& c : cases) {
    g_group_mask = c.mask;
    draw();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(at(320 - 43 + 43 * i, 240), c.shown[i] ? 0x21 + i : kClearColour) << c.mask;
  }
  // A dot is a disc of 150 x radius / depth pixels at its projected centre.
  g_group_mask = 0xffffff;
  draw();
  EXPECT_EQ(at(320, 240 - 2), 0x22);
  EXPECT_EQ(at(320, 240 - 3), kClearColour);
}

TEST_F(RegionDraw, OnTheTacticalMapUnscannedCraftAreHidden) {
  DynamicObject* scanned = dynamic(box(60, 50), Vec3{2000, -300, 0});
  DynamicObject* unscanned = dynamic(box(60, 51), Vec3{2000, 300, 0});
  unscanned->scan_progress = 0x7ffffe;
  draw();
  EXPECT_GT(count(50), 0);
  EXPECT_GT(count(51), 0) << "every craft in the other views";
  g_view_state = kViewTacticalMap;
  draw();
  EXPECT_GT(count(50), 0);
  EXPECT_EQ(count(51), 0);
  EXPECT_TRUE(scanned->flags & kFaceVisible);
  EXPECT_FALSE(unscanned->flags & kFaceVisible);
}

// ---- objects ----

TEST_F(RegionDraw, CloakLevelsHideGlowOrDrawSolid) {
  DynamicObject* ghost = dynamic(box(100, 60), Vec3{2000, 0, 0});
  // Tables that show the glow level: table B's row L gives L, the brightness rows keep a
  // colour, and any colour glows brighter than the background.
  for (int r = 0; r < 64; ++r) std::memset(g_shade_table_b[r], r, 256);
  for (int c = 0; c < 256; ++c) g_colour_level[c] = c == kClearColour ? 0 : 40;
  auto frame = [&](int cloak) {
    ghost->cloak_level = static_cast<int8_t>(cloak);
    draw();
    EXPECT_EQ(g_fog_override, 0) << "put back after the object";
    return std::vector<uint8_t>(g_frame_buffer, g_frame_buffer + size_t(kScreenWidth) * kScreenHeight);
  };
  const std::vector<uint8_t> solid = frame(0);
  const int drawn = int(solid.size()) - pixels_of_colour(solid, kClearColour);
  ASSERT_GT(drawn, 1000);
  EXPECT_EQ(frame(1), solid) << "level 1 counts as 0";
  EXPECT_EQ(frame(-128), solid) << "the most negative level glows at 255: solid";
  EXPECT_EQ(pixels_of_colour(frame(127), kClearColour), int(solid.size())) << "127 is not drawn";
  // 64 glows at 255 - 128 = 127, which the filler takes as level 127 x 0x1fff >> 16 = 15. The
  // glow goes through the texture mapper, whose fill rule leaves the right and bottom edges
  // to the neighbours that the flat filler covers too.
  const std::vector<uint8_t> glowing = frame(64);
  const int glowed = int(glowing.size()) - pixels_of_colour(glowing, kClearColour);
  EXPECT_EQ(pixels_of_colour(glowing, 15), glowed);
  EXPECT_NEAR(glowed, drawn, drawn / 10);
  EXPECT_EQ(frame(-64), glowing) << "a negative level counts by its size";
  EXPECT_EQ(pixels_of_colour(frame(60), 16), glowed) << "glow 135";
}

TEST_F(RegionDraw, TheOwnCraftIsNotDrawnFromItsOwnCockpit) {
  CraftRecord* own = &g_craft[kCraftCapitalShip];
  dynamic(box(100, 70), Vec3{2000, 0, 0}, own);
  g_current_craft = own;
  struct Case {
    const char* name;
    int external, turret, view_state;
    bool remote, drawn;
  } cases[] = {
      {"from its cockpit", 0, 0, kViewBridge, false, false},
      {"from outside", 1, 0, kViewExternal, false, true},
      {"from a turret", 0, 1, kViewTurret, false, true},
      {"on the tactical map", 0, 0, kViewTacticalMap, false, true},
      {"while another region is shown", 0, 0, kViewBridge, true, true},
  };
  for (const Case& c : cases) {
    g_external_camera = c.external;
    own->selected_turret = static_cast<uint8_t>(c.turret);
    g_view_state = c.view_state;
    g_view_region = c.remote ? &region_ : nullptr;
    draw();
    EXPECT_EQ(count(70) > 0, c.drawn) << c.name;
  }
  region_.objects = nullptr;
}

TEST_F(RegionDraw, BeamFireDrawsItsBoxesForOneFrame) {
  DynamicObject* gunner = dynamic(box(20, 80), Vec3{3000, -900, 300});
  gunner->beam_start = Vec3{3000, -600, 0};
  gunner->beam_end = Vec3{3000, 600, 0};
  for (bool hits : {false, true}) {
    gunner->object_flags = static_cast<uint8_t>(kObjectBeamShown | (hits ? kObjectBeamHits : 0));
    draw();
    // The boxes narrow toward the beam's line, the last and innermost in the top colour.
    EXPECT_EQ(at(320, 240), hits ? 0x5e : 0x9f);
    EXPECT_EQ(gunner->object_flags & kObjectBeamShown, 0);
    draw();
    EXPECT_EQ(at(320, 240), kClearColour) << "one frame per shot";
  }
}

// ---- locations ----

class RegionLocations : public RegionDraw {
 protected:
  void SetUp() override {
    RegionDraw::SetUp();
    region_.first_location_id = 10;
    region_.nav_count = 4;
    region_.nav_items = items_;
    const int16_t types[4] = {3, 2, 10, 8};
    for (int i = 0; i < 4; ++i) items_[i].type = types[i];
  }
  // The location object of item i (class index = first location id + i).
  SpaceObject* location(int i, Mesh* model, const Vec3& at) {
    SpaceObject* o = static_object(model, at, kItemLocation);
    o->object_type = static_cast<uint16_t>(region_.first_location_id + i);
    return o;
  }
  NavItem items_[4] = {};
};

// The planet module set up as start-up does, on the built data set's default surface, with
// planet textures and shading off; freed again afterwards.
struct PlanetSetUp {
  int32_t sines[kSineTableEntries];
  int16_t settings[kSettingsWords];
  std::string data_path = g_data_path;
  PlanetSetUp() {
    std::memcpy(sines, g_sine_table, sizeof sines);
    std::memcpy(settings, g_settings, sizeof settings);
    fill_sine_table();
    g_data_path = VORK_BINARY_DIR "/data/";
    g_settings[kSettingPlanetShading] = g_settings[kSettingPlanetTextures] = 0;
    planet_init(kPlanetRadius);
  }
  ~PlanetSetUp() {
    planet_reset();
    g_data_path = data_path;
    std::memcpy(g_settings, settings, sizeof settings);
    std::memcpy(g_sine_table, sines, sizeof sines);
  }
};

TEST_F(RegionLocations, OnlyTheFirstPlanetOfAFrameIsDrawnTheLaterOnesAreDots) {
  PlanetSetUp planet;
  // The type-3 planet lies farther: sorted back to front it comes first. Models as large as
  // the planets', which are not culled as too small for their distance.
  location(0, box(2500000, 90), Vec3{30000000, -3000000, 0});
  location(1, box(200000, 91), Vec3{20000000, 3000000, 0});
  for (int frame = 0; frame < 2; ++frame) {
    draw();
    EXPECT_EQ(g_planet_drawn, 1);
    const uint8_t far_centre = at(320 - 32, 240), near_centre = at(320 + 48, 240);
    EXPECT_EQ(far_centre, 40) << "the planet's picture: its faces flat without textures";
    EXPECT_EQ(near_centre, 0x20) << "a moon's dot";
    EXPECT_EQ(count(90) + count(91), 0) << "neither through its model";
  }
}

TEST_F(RegionLocations, DebrisShowsOnlyOnTheMapOrWithTheLogAndOtherLocationsAreNotTurned) {
  location(2, box(100, 92), Vec3{4000, -500, 0});
  // A station marker turned a quarter about its nose: drawn by its translation alone.
  ModelSpec wide;
  wide.name = "WIDE";
  wide.size[0] = 10, wide.size[1] = 400, wide.size[2] = 40;
  wide.colour = 93;
  wide.distance_limit = 0x1fffffff;
  models_.emplace_back(model_build(wide));
  SpaceObject* marker = location(3, models_.back().get(), Vec3{4000, 500, 0});
  matrix_rotate_x(&marker->placement, 0x4000);
  draw();
  EXPECT_EQ(count(92), 0);
  EXPECT_GT(count(93), 0);
  int wide_pixels = 0, tall_pixels = 0;
  for (int d = -25; d <= 25; ++d) {
    wide_pixels += at(360 + d, 240) == 93;
    tall_pixels += at(360, 240 + d) == 93;
  }
  EXPECT_GT(wide_pixels, 40);
  EXPECT_LT(tall_pixels, 10);
  g_view_state = kViewTacticalMap;
  draw();
  EXPECT_GT(count(92), 0);
  g_view_state = kViewBridge;
  open_log();
  draw();
  EXPECT_GT(count(92), 0);
}

TEST_F(RegionLocations, AClassIndexOutsideTheTableIsAnOrdinaryModel) {
  // Below the first location index, and past the table: neither reads a navigation item.
  location(-3, box(100, 94), Vec3{4000, -500, 0});
  location(7, box(100, 95), Vec3{4000, 500, 0});
  draw();
  EXPECT_GT(count(94), 0);
  EXPECT_GT(count(95), 0);
}

// ---- beams, order and clouds ----

TEST_F(RegionDraw, ABeamShowsWhileItsTimeRunsDarkeningThroughItsLastSecond) {
  // Brightness row r gives r: a darkened beam shows its row.
  for (int r = 0; r < 64; ++r) std::memset(g_brightness_table[r], r, 256);
  auto* trail = new TrailPoint;
  trail->flags = kTrailPointFlags;
  trail->position = Vec3{2000, 0, 0};
  trail->radius = 40;
  trail->colour = 12;
  trail->corners[0] = Vec3{2000, 0, 100};    // the tip
  trail->corners[1] = Vec3{2000, 200, -100};
  trail->corners[2] = Vec3{2000, -200, -100};
  region_.trails = trail;
  region_.trail_count = 1;
  struct Case {
    int32_t ms;
    int colour;  // -1: not drawn
  } cases[] = {{3000, 12}, {1000, 12}, {999, 31}, {500, 16}, {1, 0}, {0, -1}, {-40, -1}};
  for (const Case& c : cases) {
    trail->countdown_ms = c.ms;
    std::memset(g_frame_buffer, 99, size_t(kScreenWidth) * kScreenHeight);
    region_draw_frame_start();
    draw_region(&region_, root_.get(), 0, view_, view_, 0, 1);
    // Two lines of 32 pixels across and 32 down each, all in the one colour.
    if (c.colour < 0) {
      EXPECT_EQ(count(99), kScreenWidth * kScreenHeight) << c.ms;
    } else {
      EXPECT_EQ(count(static_cast<uint8_t>(c.colour)), kScreenWidth * kScreenHeight - count(99)) << c.ms;
      EXPECT_GT(count(static_cast<uint8_t>(c.colour)), 60) << c.ms;
    }
  }
  region_.trails = nullptr;
  region_.trail_count = 0;
  delete trail;
}

TEST_F(RegionDraw, OverlappingItemsAreDrawnBackToFront) {
  for (bool near_first : {true, false}) {
    root_.reset(mesh_new());
    mesh_alloc_points(root_.get(), kRootPoints);
    root_->point_count = 0;
    region_.group = root_.get();
    if (near_first) square(3000, 0, 0, 300, 21);
    square(6000, 100, 0, 900, 20);
    if (!near_first) square(3000, 0, 0, 300, 21);
    static_object(box(200, 22), Vec3{9000, -1300, 0});  // behind both, its right edge under the far one
    draw();
    EXPECT_EQ(at(320, 240), 21) << "the near square on top";
    EXPECT_EQ(at(360, 240), 20) << "beside it the far square";
    EXPECT_EQ(at(270, 240), 22) << "the object where nothing nearer covers it";
    EXPECT_EQ(at(280, 240), 20) << "the far square over the object";
  }
}

// An open textured face stores one coordinate fewer than its indices: drawing it reads only
// those (the address sanitizer sees any read past them).
TEST_F(RegionDraw, AnOpenTexturedFaceReadsOnlyItsStoredCoordinates) {
  const int first = root_->point_count;
  square(3000, 0, 0, 300, 21);
  MeshFace* open = mesh_add_face(root_.get(), 4, true, 0);
  for (int k = 0; k < 4; ++k) open->indices[k] = static_cast<int16_t>(first + k);
  open->flags = kFaceDoubleSided | kFaceTextured;
  open->colour = 23;
  open->normal[0] = 32767;
  open->position = Vec3{2000, 0, 0};
  open->radius = 450;
  for (int k = 0; k < 3; ++k) open->uv[k] = TexCoord{static_cast<int16_t>(k), static_cast<int16_t>(k)};
  draw();
  EXPECT_GT(count(21) + count(23), 0);
}

// A blast fragment is drawn with the picture it was given when it was made, over its model's
// own texture; without one the model's own shows.
TEST_F(RegionDraw, ABlastFragmentShowsThePictureItWasMadeWith) {
  ModelSpec spec;
  spec.name = "TESTFRAG";
  spec.size[0] = spec.size[1] = spec.size[2] = 200;
  spec.colour = 22;
  spec.texture = "TESTFRAGTEX";
  spec.distance_limit = 0x1fffffff;
  models_.emplace_back(model_build(spec));
  Bitmap* own = bitmap_create(64, 64, "TESTFRAGTEX", kBitmapOpaque);
  Bitmap* picture = bitmap_create(64, 64, "FRAGMENT", kBitmapOpaque);
  for (int y = 0; y < 64; ++y) std::memset(own->rows[y], 31, 64), std::memset(picture->rows[y], 77, 64);
  Mesh* model = models_.back().get();
  ASSERT_GT(model->texture_count, 0);
  model->texture_bitmaps[0] = own;
  Projectile fragment;
  place(&fragment, model, Vec3{3000, 0, 0});
  fragment.flags = kObjectFlagBase | kObjectFlagProjectile;
  fragment.region = &region_;
  region_.projectiles = &fragment;
  fragment.fragment_texture = picture;
  draw(kTmapTextured);
  EXPECT_GT(count(77), 1000) << "the fragment's picture";
  EXPECT_EQ(count(31), 0);
  fragment.fragment_texture = nullptr;
  draw(kTmapTextured);
  EXPECT_EQ(count(77), 0);
  EXPECT_GT(count(31), 1000) << "the model's own texture";
  region_.projectiles = nullptr;
  model->texture_bitmaps[0] = nullptr;
  bitmap_free(own);
  bitmap_free(picture);
}

// A surface region with a cloud layer at height 1000 seen from below: the side beyond the
// layer is drawn first, then the layer, then the camera's side, whatever their depths.
TEST_F(RegionDraw, ACloudLayerSplitsTheDrawingAndShadesTheViewNearIt) {
  const int32_t limit = g_terrain_mesh.distance_limit;
  g_terrain_mesh.distance_limit = 0x1fffffff;
  const int16_t clouds = g_settings[kSettingClouds];
  region_.surface_kind = 7;
  g_cloud_height = 1000;
  square(10000, 0, 1200, 2000, 30);   // above the layer, nearer
  square(20000, 0, 800, 6000, 31);    // below it, farther
  g_eye_point = Vec3{0, 0, -10000};
  g_settings[kSettingClouds] = 0;
  draw();
  EXPECT_EQ(at(320, 200), 30) << "without the layer: depth order";
  g_settings[kSettingClouds] = 1;
  draw();
  EXPECT_EQ(at(320, 200), 31) << "the camera's side last";
  g_eye_point = Vec3{0, 0, 10000};
  draw();
  EXPECT_EQ(at(320, 200), 30) << "from above, the upper side last";

  // Near the layer the whole view is shaded through brightness row 31 x (4500 - |d|) / 4500 + 32.
  for (int r = 0; r < 64; ++r) std::memset(g_brightness_table[r], r, 256);
  struct Case {
    int32_t eye;
    int level;  // -1: not shaded
  } cases[] = {{0, 56}, {2000, 56}, {1000, 63}, {-3499, 32}, {-3500, -1}, {5500, -1}, {5499, 32}};
  for (const Case& c : cases) {
    g_eye_point = Vec3{0, 0, c.eye};
    draw();
    EXPECT_EQ(at(3, 3), c.level < 0 ? kClearColour : c.level) << c.eye;
  }
  g_eye_point = Vec3{};
  g_settings[kSettingClouds] = clouds;
  g_cloud_height = kCloudHeightInitial;
  g_terrain_mesh.distance_limit = limit;
}

// ---- limits and the dump ----

TEST_F(RegionDraw, ARegionPastTheDrawListIsCutAndLoggedOnceAFrame) {
  root_.reset(mesh_new());
  region_.group = root_.get();
  for (int i = 0; i < 5000; ++i) dot(3000 + i, (i % 100) * 8 - 400, (i / 100) * 8 - 200, 10, 0x0140 + i % 16);
  open_log();
  draw();
  draw();
  for (int i = 0; i < kDrawListEntries; ++i) ASSERT_NE(g_draw_list[i], nullptr);
  const std::string log = debug_log_text();
  const std::string line = "draw list full (4096 entries): not all drawn\n";
  const size_t first = log.find(line);
  ASSERT_NE(first, std::string::npos) << log;
  const size_t second = log.find(line, first + 1);
  ASSERT_NE(second, std::string::npos) << "once a frame";
  EXPECT_EQ(log.find(line, second + 1), std::string::npos);
}

TEST_F(RegionDraw, AnObjectWhoseVerticesDoNotFitIsSkipped) {
  ModelSpec round;
  round.name = "ROUND";
  round.shape = ModelShape::kSphere;
  round.sides = 16;
  round.size[0] = round.size[1] = round.size[2] = 100;
  round.colour = 75;
  round.distance_limit = 0x1fffffff;
  models_.emplace_back(model_build(round));
  Mesh* big = models_.back().get();
  // A root mesh that leaves fewer records than the model needs.
  MeshPtr wide(mesh_new());
  mesh_alloc_points(wide.get(), kScreenVertexCount - big->point_count);
  region_.group = wide.get();
  SpaceObject* o = mesh_add_object(wide.get());
  o->flags = kObjectFlagBase;
  place(o, big, Vec3{2000, 0, 0});
  open_log();
  region_draw_frame_start();
  draw_region(&region_, wide.get(), 0, view_, view_, 0, 1);
  EXPECT_EQ(count(75), 0);
  EXPECT_NE(debug_log_text().find("vertex buffer full (4096 entries): not all drawn\n"), std::string::npos);
  region_.group = root_.get();
}

TEST_F(RegionDraw, TheSortDumpWritesOneFrameToTheLog) {
  square(3000, 0, 0, 300, 21);
  dynamic(box(60, 50), Vec3{2000, -300, 0});
  open_log();
  g_sort_dump = 1;
  draw();
  EXPECT_EQ(g_sort_dump, 0);
  const std::string log = debug_log_text();
  for (const char* line : {"TM:\n", "00000000 3fffffff 00000000 00000000\n", "shift 2\n",
                           "----------------- POST SORT ORDER -----------------\n",
                           "   flags     SIZE       OX       OY       OZ       TX       TY       TZ\n",
                           "2 items -----------------\n"})
    EXPECT_NE(log.find(line), std::string::npos) << line << log;
  const size_t before = log.size();
  draw();
  EXPECT_EQ(debug_log_text().size(), before) << "one frame only";
}

}  // namespace
