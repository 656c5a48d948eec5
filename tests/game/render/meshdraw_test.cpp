// The object renderer: face marking by state, the damage and shield grids, the fill paths and
// the colours of the running lights, draw_polygon_2d, turning dishes, billboards and effect
// faces, whole generated models against the convex hull and the texture mapper's reference,
// and the limits of the shared buffers.
#include "render/meshdraw.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "ai/ai.h"
#include "gfx/framebuffer.h"
#include "gfx/palette.h"
#include "render/animate.h"
#include "render/bitmap.h"
#include "render/clipper.h"
#include "render/region_draw.h"
#include "render/scene.h"
#include "render/tmap.h"
#include "render/transform.h"
#include "shell/mainloop.h"
#include "tests/game/render/texture_fixture.h"
#include "tests/game/render/tmap_reference.h"
#include "tools/models_data.h"
#include "tools/sintab_data.h"
#include "world/dynamic.h"
#include "world/groups.h"
#include "world/mesh.h"
#include "world/objects.h"

namespace {

using namespace tmap_reference;

constexpr int kDepth = 1500;        // where the test models stand, world units
constexpr int kFlatColour = 20;     // column 20 of table B is set apart from the background
constexpr uint8_t kTexelColour = 77;

// Model to camera: the model turned by the three angles, standing at depth z ahead.
Matrix34 turned_at(int z, int ax = 0, int ay = 0, int az = 0) {
  Matrix34 m;
  matrix_identity(&m);
  matrix_rotate_x(&m, ax);
  matrix_rotate_y(&m, ay);
  matrix_rotate_z(&m, az);
  m.m[2][3] = z;
  return m;
}

class MeshDraw : public TextureCacheTest {
 protected:
  void SetUp() override {
    TextureCacheTest::SetUp();
    std::memcpy(saved_sines_, g_sine_table, sizeof saved_sines_);
    sintab_compute(g_sine_table);  // the turns go through the game's sine table
    gl_open();
    std::memset(g_frame_buffer, 0, kFrameBufferBytes);
    clip_reset();
    clipper_reset();
    g_view_window = kView;
    tmap_reset();
    transform_faults_reset();
    region_draw_reset();
    meshdraw_reset();
    scrambled_tables();
    // As the palette builds them: row 32 leaves colours as they are.
    for (int c = 0; c < 256; ++c) g_shade_table_b[32][c] = uint8_t(c);
    for (int r = 0; r < 64; ++r) g_shade_table_b[r][kFlatColour] = uint8_t(100 + r);
    link_level_rows();
    clear(kBackground);
    animate_init();
    matrix_identity(&g_camera_matrix);
    saved_daylight_ = g_daylight;
    saved_frame_ms_ = g_frame_ms;
    g_fog_override = 0;
    g_shield_mesh = nullptr;
  }
  void TearDown() override {
    g_shield_mesh = nullptr;
    g_fog_override = 0;
    g_daylight = saved_daylight_;
    g_frame_ms = saved_frame_ms_;
    g_tick_count = 0;
    g_perspective_mode = 1;
    for (Bitmap* b : bitmaps_) bitmap_free(b);
    tables_.restore();
    region_draw_reset();
    meshdraw_reset();
    tmap_reset();
    clipper_reset();
    clip_reset();
    gl_close();
    std::memcpy(g_sine_table, saved_sines_, sizeof saved_sines_);
    TextureCacheTest::TearDown();
  }

  Bitmap* bitmap(int width, int height, int flags, uint8_t (*texel)(int u, int v)) {
    Bitmap* b = bitmap_create(width, height, "test", flags);
    for (int v = 0; v < height; ++v)
      for (int u = 0; u < width; ++u) b->rows[size_t(v)][u] = texel(u, v);
    bitmaps_.push_back(b);
    return b;
  }
  Bitmap* solid_texture() { return bitmap(64, 64, kBitmapOpaque, [](int, int) { return kTexelColour; }); }

  // Library 2 holds every frame of the animations.
  void open_frames(std::initializer_list<int> animations) {
    std::vector<LibraryRecord> two;
    for (int index : animations) add_frames(two, g_anim_table[index]);
    open_libraries({}, two, {});
  }

  static void draw(Mesh* model, DynamicObject* d, const Matrix34& m, int flags = 0, int first = 0) {
    draw_object(nullptr, d, model, first, m, m, flags, g_screen_vertices, nullptr);
  }

  std::vector<Bitmap*> bitmaps_;

 private:
  SavedColourTables tables_;
  int32_t saved_sines_[kSineTableEntries] = {};
  int saved_daylight_ = 0;
  int32_t saved_frame_ms_ = 0;
};

// A model of camera-facing quads in a row, one per entry of `flags`, each with points of its
// own, 64 world units wide at 100-unit steps along x, double-sided so that none is culled for
// its facing; textured quads span 0..63 texels.
MeshPtr quads(const std::vector<uint32_t>& flags) {
  MeshPtr m(mesh_new());
  mesh_set_name(m.get(), "QUADS");
  m->distance_limit = 0x1FFFFFFF;
  m->radius = 32 * 100 * int32_t(flags.size());
  MeshPoint* p = mesh_alloc_points(m.get(), 4 * int(flags.size()));
  mesh_add_texture(m.get(), "T.PCX");
  for (size_t k = 0; k < flags.size(); ++k) {
    const int cx = (int(k) - int(flags.size()) / 2) * 100 * 32, h = 32 * 32;
    const int corner[4][2] = {{cx - h, h}, {cx - h, -h}, {cx + h, -h}, {cx + h, h}};
    for (int i = 0; i < 4; ++i) {
      p[4 * k + i].x = int16_t(corner[i][0]);
      p[4 * k + i].y = int16_t(corner[i][1]);
    }
    const bool textured = flags[k] & (kFaceTextured | kFaceAnimated | kFaceEffect);
    MeshFace* f = mesh_add_face(m.get(), 5, textured, 0);
    f->flags |= flags[k] | kFaceClosed | kFaceDoubleSided;
    f->position = Vec3{cx, 0, 0};
    f->radius = 46;
    f->normal[2] = 32767;
    f->colour = kFlatColour;
    f->texture = 1;
    f->loop_count = -1;
    for (int i = 0; i < 5; ++i) f->indices[i] = int16_t(4 * k + i % 4);
    if (textured)
      for (int i = 0; i < 4; ++i) f->uv[i] = TexCoord{int16_t(i >= 2 ? 63 : 0), int16_t(i == 1 || i == 2 ? 63 : 0)};
  }
  return m;
}

// A sub-object of the parent: the model placed at its origin, alive.
SpaceObject* add_sub_object(Mesh* parent, Mesh* model) {
  SpaceObject* o = mesh_add_object(parent);
  o->flags = kObjectFlagBase;
  o->model = model;
  o->state = kObjectAlive;
  o->radius = 50;
  matrix_identity(&o->placement);
  return o;
}

std::vector<bool> visible(const Mesh& m) {
  std::vector<bool> out;
  for (const RenderItem* i = m.elements; i; i = i->next) out.push_back(i->flags & kFaceVisible);
  return out;
}

struct DynamicFixture {
  ClassRecord cls{};
  DynamicObject object;
  DynamicFixture() {
    object.flags = kObjectFlagBase | kObjectFlagDynamic;
    object.state = kObjectAlive;
    object.object_class = &cls;
    object.class_record = &cls;
  }
};

// Which faces a drawing state shows: plain, destroyed-state (0x20), animated (0x40) and both,
// for an object whose class has a rebuild time or none, and the docked state's exception.
TEST_F(MeshDraw, FaceMarkingByState) {
  MeshPtr m = quads({0, kFaceDestroyedStates, kFaceAnimated, kFaceAnimated | kFaceDestroyedStates});
  DynamicFixture d;
  struct Row {
    int state;
    int rebuild;
    std::vector<bool> shown;
  };
  const Row rows[] = {
      {-128, 0, {true, false, true, false}},  {-128, 5, {true, false, true, false}},
      {-1, 0, {true, false, true, true}},     {0, 0, {false, true, true, true}},
      {0, 5, {true, true, true, true}},       {5, 0, {false, true, false, true}},
      {5, 5, {true, true, false, true}},      {126, 5, {true, true, false, true}},
      {127, 0, {false, true, false, true}},   {127, 5, {false, true, false, true}},  // docked: no rebuild look
  };
  for (const Row& r : rows) {
    d.cls.rebuild_minutes = r.rebuild;
    g_draw_object_state = r.state;
    draw(m.get(), &d.object, turned_at(kDepth));
    EXPECT_EQ(visible(*m), r.shown) << "state " << r.state << ", rebuild " << r.rebuild;
  }
  // Without an object there is no rebuild look.
  g_draw_object_state = 5;
  draw(m.get(), nullptr, turned_at(kDepth));
  EXPECT_EQ(visible(*m), (std::vector<bool>{false, true, false, true}));

  // A group item shows while one of its group bits is in the mask.
  MeshPtr g = quads({kFaceGroup});
  static_cast<MeshFace*>(g->elements)->colour = 0x0600 | 9;
  g_draw_object_state = kObjectAlive;
  for (auto [mask, shown] : {std::pair{0x01u, false}, {0x02u, true}, {0x04u, true}, {0xFFFFFFu, true}}) {
    g_group_mask = mask;
    draw(g.get(), nullptr, turned_at(kDepth));
    EXPECT_EQ(visible(*g), std::vector<bool>{shown}) << mask;
  }
}

// The damage grid: while an object of a class with a rebuild time is in a destruction stage,
// the first n - 1 faces are grid-textured, n the face count at timer 0 and in proportion to
// the time left while the timer runs.
TEST_F(MeshDraw, DamageGridFacesFollowTheRebuildTimer) {
  MeshPtr m = quads(std::vector<uint32_t>(10, kFaceTextured));
  DynamicFixture d;
  struct Row {
    int state;
    int rebuild;
    int32_t timer;
    int grid;
  };
  const Row rows[] = {
      {5, 2, 0, 9},       {5, 2, 120000, 9},  {5, 2, 60000, 4}, {5, 2, 30000, 1},  // 2.5 of 10 faces: 2
      {5, 2, 6000, 0},    {1, 2, 0, 9},       {0, 2, 0, 0},     {-128, 2, 0, 0},
      {127, 2, 0, 0},     {5, 0, 0, 0},       {126, 1, 30000, 4},
  };
  for (const Row& r : rows) {
    d.cls.rebuild_minutes = r.rebuild;
    d.object.out_of_play_ms = r.timer;
    g_draw_object_state = r.state;
    draw(m.get(), &d.object, turned_at(kDepth));
    std::vector<bool> want(10, false), got;
    for (int i = 0; i < r.grid; ++i) want[size_t(i)] = true;
    for (const RenderItem* f = m->elements; f; f = f->next) got.push_back(f->flags & kFaceDamageGrid);
    EXPECT_EQ(got, want) << "state " << r.state << ", timer " << r.timer;
  }
}

// The grid faces are drawn with GRIDWORK.PCX, loaded once and made see-through where it is 0.
TEST_F(MeshDraw, DamageGridTexturesWithGridwork) {
  std::vector<uint8_t> grid(64 * 64);
  for (int i = 0; i < 64 * 64; ++i) grid[size_t(i)] = (i % 64) < 32 ? 0 : 9;
  open_libraries({}, {}, {{"GRIDWORK.PCX", pcx8(64, 64, grid)}});
  MeshPtr m = quads({kFaceTextured, kFaceTextured});
  m->texture_bitmaps[0] = solid_texture();
  DynamicFixture d;
  d.cls.rebuild_minutes = 1;
  g_draw_object_state = 3;
  draw(m.get(), &d.object, turned_at(320), kTmapTextured);
  ASSERT_NE(g_grid_bitmap, nullptr);
  EXPECT_STREQ(g_grid_bitmap->name, "GRIDWORK.PCX");
  EXPECT_FALSE(g_grid_bitmap->flags & kBitmapOpaque);
  // The first quad (x 188..252 on screen) is the grid: its left half holes, its right half grid
  // colour; the second quad (x 288..352) keeps its texture.
  const int y = 240;
  const int shade = static_cast<MeshFace*>(m->elements)->shade;
  EXPECT_EQ(g_screen_rows[y][200], kBackground);
  EXPECT_EQ(g_screen_rows[y][240], g_shade_table_b[shade][9]);
  EXPECT_EQ(g_screen_rows[y][320], g_shade_table_b[shade][kTexelColour]);
}

// The shield grid is drawn only while the object has a shield level and a state below 126; its
// faces glow at that level, textured with the object's shockwave frame. A sub-model draws
// neither the parent's shield grid nor its hit marks again.
TEST_F(MeshDraw, ShieldGridOnlyWithALevelAndBelowState126) {
  MeshPtr shield = quads({kFaceTextured, kFaceTextured});
  mesh_set_name(shield.get(), "SHOCKWAVE");
  g_shield_mesh = shield.get();
  Bitmap* frame = bitmap(64, 64, kBitmapOpaque, [](int, int) { return uint8_t(5); });
  g_shockwave_frames[3] = frame;

  MeshPtr m = quads({0});
  MeshPtr dish_model = quads({0});
  mesh_set_name(dish_model.get(), "dish");
  add_sub_object(m.get(), dish_model.get());

  DynamicFixture d;
  d.object.blast_kind = 3;
  d.object.blast_size = 1 << 20;
  matrix_identity(&d.object.blast_matrix);
  auto* hit = new HitFace;
  hit->flags = kFaceEffect | kFaceTextured | kFaceClosed;
  hit->radius = 10;
  d.object.hit_faces = hit;

  struct Row {
    int state;
    int level;
    bool grid;
  };
  const Row rows[] = {{kObjectAlive, 149, true}, {kObjectAlive, 0, false}, {10, 20, true},
                      {125, 1, true},            {126, 20, false},         {127, 20, false}};
  for (const Row& r : rows) {
    std::fill(std::begin(g_draw_list), std::end(g_draw_list), nullptr);
    g_shield_level = 0;
    d.object.state = int8_t(r.state);
    d.object.blast_timer = uint8_t(r.level);
    g_draw_object_state = r.state;
    draw(m.get(), &d.object, turned_at(kDepth));
    int shield_faces = 0, hits = 0;
    for (RenderItem* item : g_draw_list) {
      for (const RenderItem* f = shield->elements; f; f = f->next) shield_faces += item == f;
      hits += item == hit;
    }
    SCOPED_TRACE("state " + std::to_string(r.state) + ", level " + std::to_string(r.level));
    EXPECT_EQ(shield_faces, r.grid ? 2 : 0);
    EXPECT_EQ(hits, 1);
    if (r.grid) {
      EXPECT_EQ(g_shield_level, r.level);
      EXPECT_EQ(shield->texture_bitmaps[0], frame);
      EXPECT_TRUE(shield->elements->flags & kFaceShieldGrid);
    }
  }
  d.object.hit_faces = nullptr;
  delete hit;
}

// A quad of 64 x 64 pixels at depth 320, through the clipper, filled by face_fill: each path
// leaves its own colour at the quad's centre.
TEST_F(MeshDraw, FaceFillChoosesItsPathByTheFaceAndTheFlags) {
  open_frames({0});
  Bitmap* texture = solid_texture();
  constexpr int kShade = 10, kVertexShade = 40, kGlow = 100;
  const int glow_level = kGlow * 0x1FFF >> 16;
  struct Row {
    const char* name;
    uint32_t face;
    int flags;
    bool texture;
    int fog_override;
    int colour;
    int daylight;
    int want;  // -1: a glow over the background
  };
  const uint8_t(*b)[256] = g_shade_table_b;
  const Row rows[] = {
      {"flat", 0, 0, true, 0, kFlatColour, 63, b[kShade][kFlatColour]},
      {"flat, fill flags of a face that has none", 0, 0x05, true, 0, kFlatColour, 63, b[kShade][kFlatColour]},
      {"textured", kFaceTextured, 0x04, true, 0, kFlatColour, 63, b[kShade][kTexelColour]},
      {"textured face, no texture flag", kFaceTextured, 0x01, true, 0, kFlatColour, 63, b[kShade][kFlatColour]},
      {"textured face, no texture", kFaceTextured, 0x04, false, 0, kFlatColour, 63, b[kShade][kFlatColour]},
      {"neutral level", kFaceTextured | kFaceNeutral, 0x05, true, 0, kFlatColour, 63, b[32][kTexelColour]},
      {"shaded", kFaceShaded, 0x01, true, 0, kFlatColour, 63, b[kVertexShade][kFlatColour]},
      {"shaded face, no Gouraud flag", kFaceShaded, 0x04, true, 0, kFlatColour, 63, b[kShade][kFlatColour]},
      {"shaded and textured", kFaceShaded | kFaceTextured, 0x05, true, 0, kFlatColour, 63, b[kVertexShade][kTexelColour]},
      {"glow", 0, 0, true, kGlow, kFlatColour, 63, -1},
      {"glow 255 is solid", 0, 0, true, 255, kFlatColour, 63, b[kShade][kFlatColour]},
      // Flags beyond 0x08 send the mapped colour through the mapper, which maps it again.
      {"flat with 0x10", 0, 0x10, true, 0, kFlatColour, 63, b[kShade][b[kShade][kFlatColour]]},
      {"animated", kFaceAnimated | kFaceTextured, 0, true, 0, 0, 63, b[32][4]},
      {"light 189 by day", 0, 0, true, 0, 189, 63, b[kShade][0]},
      {"light 190 by day", 0, 0, true, 0, 190, 63, b[kShade][0]},
      {"light 189 at night", 0, 0, true, 0, 189, 0, 15},
      {"light 190 at night", 0, 0, true, 0, 190, 0, 4},
      {"light 191 at night", 0, 0, true, 0, 191, 5, 14},
      {"colour 188 at night", 0, 0, true, 0, 188, 0, b[kShade][188]},
      {"colours from 240 unmapped", 0, 0, true, 0, 250, 63, 250},
  };
  g_tick_count = 3;  // the free-running animation shows frame 3, pixels 4
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) g_screen_rows[y][x] = uint8_t(x * 3 + y * 5);
    const uint8_t before = g_screen_rows[240][320];
    ScreenVertex* v = g_screen_vertices;
    const int corner[4][2] = {{-32, 32}, {-32, -32}, {32, -32}, {32, 32}};
    for (int i = 0; i < 4; ++i) {
      v[i] = ScreenVertex{};
      v[i].x = corner[i][0], v[i].y = corner[i][1], v[i].z = 320;
      screen_vertex_prepare(&v[i]);
      v[i].shade = kVertexShade << 16;
      v[i].u = (i >= 2 ? 63 : 0) << 16;
      v[i].v = (i == 1 || i == 2 ? 63 : 0) << 16;
    }
    int16_t indices[] = {0, 1, 2, 3, 0};
    MeshFace face;
    face.flags = r.face | kFaceClosed;
    face.count = 5;
    face.indices = indices;
    face.colour = int16_t(r.colour);
    face.loop_count = -1;
    ScreenVertex** list = clip_polygon(face, v, 10, 0);
    ASSERT_NE(list, nullptr);
    g_current_texture = r.texture ? texture : nullptr;
    g_fog_override = r.fog_override;
    g_daylight = r.daylight;
    face_fill(list, g_clip_count, kShade, &face, r.flags);
    g_fog_override = 0;
    const int want = r.want >= 0 ? r.want : glow(g_shade_table_b[glow_level][b[kShade][r.colour]], before);
    EXPECT_EQ(g_screen_rows[240][320], want);
  }
}

// draw_polygon_2d: a triangle in exactly its colour, nothing outside it; with a glow level
// the colour is blended over each pixel behind; more than six corners draw nothing.
TEST_F(MeshDraw, Polygon2dFillsItsColourOrGlows) {
  const PolygonCorner triangle[] = {{100, 100}, {300, 140}, {180, 400}};
  // The distance of a pixel inside the triangle from its nearest edge (negative outside).
  auto depth_inside = [&](int x, int y) {
    const double ax = triangle[1].x - triangle[0].x, ay = triangle[1].y - triangle[0].y;
    const double bx = triangle[2].x - triangle[0].x, by = triangle[2].y - triangle[0].y;
    const double winding = ax * by - ay * bx > 0 ? 1.0 : -1.0;
    double d = 1e9;
    for (int i = 0; i < 3; ++i) {
      const PolygonCorner& a = triangle[i];
      const PolygonCorner& b = triangle[(i + 1) % 3];
      const double ex = b.x - a.x, ey = b.y - a.y;
      d = std::min(d, winding * (ex * (y - a.y) - ey * (x - a.x)) / std::hypot(ex, ey));
    }
    return d;
  };
  for (int glow_on = 0; glow_on < 2; ++glow_on) {
    SCOPED_TRACE(glow_on ? "glow" : "solid");
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) g_screen_rows[y][x] = uint8_t(x * 3 + y * 5);
    const std::vector<uint8_t> before = picture();
    g_fog_override = glow_on ? 100 : 0;
    draw_polygon_2d(3, 33, triangle);
    g_fog_override = 0;
    int filled = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const uint8_t was = before[size_t(y) * kW + x], now = g_screen_rows[y][x];
        const uint8_t want = glow_on ? glow(g_shade_table_b[100 * 0x1FFF >> 16][33], was) : 33;
        const double d = depth_inside(x, y);
        if (d > 1.5) {
          ASSERT_EQ(now, want) << x << "," << y;
        }
        if (d < -1.5) {
          ASSERT_EQ(now, was) << x << "," << y;
        }
        if (now != was) ++filled;
        if (!glow_on && now != was) {
          ASSERT_EQ(now, 33) << x << "," << y;
        }
      }
    // The triangle's area is 28400 pixels; a glow leaves some pixels as they were.
    if (glow_on)
      EXPECT_GT(filled, 10000);
    else
      EXPECT_NEAR(filled, 28400, 900);
  }
  const PolygonCorner seven[] = {{10, 10}, {10, 50}, {30, 60}, {50, 50}, {50, 10}, {30, 5}, {20, 5}};
  clear(kBackground);
  EXPECT_DEBUG_DEATH(draw_polygon_2d(7, 33, seven), "");
  EXPECT_EQ(differences(picture(), std::vector<uint8_t>(size_t(kW) * kH, kBackground)).size(), 0u);
  draw_polygon_2d(6, 33, seven);
  EXPECT_EQ(g_screen_rows[30][30], 33);
}

// A dish turns about its third axis by g_frame_ms x 32 angle units a frame: a whole turn every
// 2048 ms of frame time whatever the frame rate, its position kept; it loses flag 0x4000000.
TEST_F(MeshDraw, DishTurnsOncePer2048Ms) {
  MeshPtr dish_model = quads({0});
  mesh_set_name(dish_model.get(), "Dish");
  MeshPtr m = quads({0});
  SpaceObject* dish = add_sub_object(m.get(), dish_model.get());
  dish->flags |= kItemLocation;
  g_draw_object_state = kObjectAlive;
  auto axis_x = [&] { return matrix_column(dish->placement, 0); };
  for (int step : {10, 16, 32, 128, 500}) {
    SCOPED_TRACE("frames of " + std::to_string(step) + " ms");
    matrix_identity(&dish->placement);
    dish->placement.m[0][3] = 320;
    dish->placement.m[2][3] = -96;
    int elapsed = 0;
    auto run_to = [&](int ms) {
      while (elapsed < ms) {
        g_frame_ms = std::min(step, ms - elapsed);
        draw(m.get(), nullptr, turned_at(kDepth));
        elapsed += g_frame_ms;
      }
    };
    constexpr int32_t kNear = 1 << 16;  // about 0.00006 of a unit axis
    run_to(512);  // a quarter turn: the x axis along y
    EXPECT_NEAR(std::abs(axis_x().y), kFixedOne30, kNear);
    EXPECT_NEAR(axis_x().x, 0, kNear);
    run_to(1024);  // half a turn
    EXPECT_NEAR(axis_x().x, -kFixedOne30, kNear);
    run_to(2048);  // back where it started
    EXPECT_NEAR(axis_x().x, kFixedOne30, kNear);
    EXPECT_NEAR(axis_x().y, 0, kNear);
    EXPECT_EQ(matrix_column(dish->placement, 3).x, 320);
    EXPECT_EQ(matrix_column(dish->placement, 3).z, -96);
    EXPECT_EQ(matrix_column(dish->placement, 2).z, kFixedOne30);
    EXPECT_FALSE(dish->flags & kItemLocation);
  }
  // Another name does not turn.
  mesh_set_name(dish_model.get(), "DISHES");
  matrix_identity(&dish->placement);
  g_frame_ms = 300;
  draw(m.get(), nullptr, turned_at(kDepth));
  EXPECT_EQ(axis_x().x, kFixedOne30);
}

// A cloaking parent (a glow level on entry) loses its glow at its first sub-model: the
// sub-model and the parent's faces drawn after it are solid, and 0 is left behind. Without a
// sub-model the faces glow and the level is left as it was found.
TEST_F(MeshDraw, ASubModelEndsTheParentsGlowLevel) {
  MeshPtr with_dish = quads({0});
  MeshPtr plain = quads({0});
  MeshPtr dish_model = quads({0});
  mesh_set_name(dish_model.get(), "DISH");
  SpaceObject* dish = add_sub_object(with_dish.get(), dish_model.get());
  // Beside the parent's face and far behind it: drawn first, covering none of its pixels.
  dish->position = Vec3{32 * 400, 0, 32 * 2000};
  dish->placement.m[0][3] = dish->position.x;
  dish->placement.m[2][3] = dish->position.z;
  g_draw_object_state = kObjectAlive;
  g_frame_ms = 0;
  auto centre = [&](Mesh* model, int glow) {
    clear(kBackground);
    g_fog_override = glow;
    draw(model, nullptr, turned_at(kDepth));
    const int left = g_fog_override;
    g_fog_override = 0;
    return std::pair<uint8_t, int>{g_screen_rows[240][320], left};
  };
  const auto solid = centre(plain.get(), 0);
  const auto glowing = centre(plain.get(), 100);
  ASSERT_NE(glowing.first, solid.first) << "the tables tell a glow from a solid face";
  EXPECT_EQ(glowing.second, 100) << "left as it was found";
  const auto after_dish = centre(with_dish.get(), 100);
  EXPECT_EQ(after_dish.first, solid.first) << "the parent's face after its dish";
  EXPECT_EQ(after_dish.second, 0);
  EXPECT_NE(g_screen_rows[240][320 + 320 * 400 / (kDepth + 2000)], kBackground) << "the dish is drawn";
}

// Billboards: colour 4 is a streak whose long side lies along the velocity as the camera sees
// it; others are squares about the centre at its depth; region items take their radius in
// 1/32 world units. An index outside the stretch leaves the face undrawn and nothing written.
TEST_F(MeshDraw, BillboardStreaksAlongTheVelocity) {
  int16_t indices[] = {10, 11, 12, 13, 10};
  MeshFace face;
  face.flags = kFaceAnimated | kFaceTextured | kFaceClosed;
  face.count = 5;
  face.indices = indices;
  face.radius = 200;
  face.view_position = Vec3{100, -50, 1000};
  ScreenVertex* v = g_screen_vertices;
  auto corner = [&](int i) { return v[indices[i]]; };
  face.colour = 4;
  for (Vec3 velocity : {Vec3{1000000, 0, 0}, Vec3{0, 700000, 0}, Vec3{300000, 300000, 0}, Vec3{100000, -200000, 50000}}) {
    g_view_velocity = velocity;
    ASSERT_TRUE(billboard_corners(v, &face, 1));
    // Corner 0 minus corner 1 is 2 r along the velocity; corner 0 minus corner 3 is 2 r across
    // it and across the line of sight (within the truncation of the fixed-point scaling).
    const double along[3] = {double(corner(0).x - corner(1).x), double(corner(0).y - corner(1).y),
                             double(corner(0).z - corner(1).z)};
    const double across[3] = {double(corner(0).x - corner(3).x), double(corner(0).y - corner(3).y),
                              double(corner(0).z - corner(3).z)};
    const double vl = std::sqrt(double(velocity.x) * velocity.x + double(velocity.y) * velocity.y +
                                double(velocity.z) * velocity.z);
    const double vel[3] = {velocity.x / vl, velocity.y / vl, velocity.z / vl};
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(along[k], 400 * vel[k], 2.5) << k;
    const double sight[3] = {100, -50, 1000};
    EXPECT_NEAR(across[0] * vel[0] + across[1] * vel[1] + across[2] * vel[2], 0, 2.5);
    EXPECT_NEAR((across[0] * sight[0] + across[1] * sight[1] + across[2] * sight[2]) / 1005.0, 0, 2.5);
    EXPECT_NEAR(std::hypot(across[0], across[1], across[2]), 400, 2.5);
    EXPECT_EQ(corner(4).x, corner(0).x);
    EXPECT_EQ(corner(0).state, kVertexUsed);
  }
  face.colour = 7;
  ASSERT_TRUE(billboard_corners(v, &face, 1));
  const int32_t square[4][2] = {{300, 150}, {-100, 150}, {-100, -250}, {300, -250}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(corner(i).x, square[i][0]) << i;
    EXPECT_EQ(corner(i).y, square[i][1]) << i;
    EXPECT_EQ(corner(i).z, 1000) << i;
  }
  ASSERT_TRUE(billboard_corners(v, &face, 0));
  EXPECT_EQ(corner(0).x, 100 + 200 * 32);
  EXPECT_EQ(corner(2).y, -50 - 200 * 32);

  v[13].x = 12345;
  EXPECT_FALSE(billboard_corners(v, &face, 1, 13));
  EXPECT_EQ(v[13].x, 12345);
  EXPECT_FALSE(billboard_corners(g_screen_vertices + kScreenVertexCount - 12, &face, 1));
  face.count = 3;
  EXPECT_FALSE(billboard_corners(v, &face, 1));
}

// An effect face plays its animation over 1500 ms: the first frame with 1500 ms left, the last
// as the time reaches 0, in proportion between.
TEST_F(MeshDraw, EffectFaceFramesFollowItsTimeLeft) {
  open_frames({kAnimShield, kAnimHit});
  animate_index_frames();
  int16_t indices[] = {0, 1, 2, 3, 0};
  TexCoord uv[4] = {{0, 0}, {127, 0}, {127, 127}, {0, 127}};
  MeshFace face;
  face.flags = kFaceEffect | kFaceTextured | kFaceClosed;
  face.count = 5;
  face.indices = indices;
  face.uv = uv;
  face.view_position = Vec3{0, 0, 500};
  face.axis_u = Vec3{100, 0, 0};
  face.axis_v = Vec3{0, 100, 0};
  const Matrix34 m = turned_at(0);
  struct Row {
    int kind;
    int32_t left;
    int frame;
  };
  // xpl6 has frames 0..15, shld1 0..14.
  const Row rows[] = {{kAnimHit, 1500, 0},   {kAnimHit, 1499, 0},  {kAnimHit, 750, 8},  {kAnimHit, 94, 14},
                      {kAnimHit, 93, 15},
                      {kAnimHit, 1, 15},     {kAnimHit, 0, 15},    {kAnimShield, 1500, 0}, {kAnimShield, 0, 14},
                      {kAnimShield, 750, 7}, {kAnimHit, -40, 15},  {kAnimHit, 3000, 0}};
  for (const Row& r : rows) {
    clear(kBackground);
    face.lifetime_ms = r.left;
    face.colour = int16_t(r.kind);
    g_fog_override = 9;
    effect_face_draw(m, nullptr, g_screen_vertices, 20, &face, r.kind, kTmapTextured);
    EXPECT_EQ(g_fog_override, 9);
    g_fog_override = 0;
    char name[16];
    std::snprintf(name, sizeof name, "%s%02d.CAF", g_anim_table[r.kind].name, r.frame);
    EXPECT_STREQ(g_anim_frame.name, name) << r.left;
    // The quad's corners are the centre plus and minus the axes: at depth 500, 64 pixels out.
    EXPECT_EQ(g_screen_rows[240][320], g_shade_table_b[32][r.frame + 1]) << r.left;
    EXPECT_NE(g_screen_rows[240][320 + 60], kBackground);
    EXPECT_EQ(g_screen_rows[240][320 + 70], kBackground);
  }
}

// The generated shapes, turned about all three axes in front of the camera.
std::vector<ModelSpec> convex_shapes() {
  std::vector<ModelSpec> out;
  auto add = [&](ModelShape shape, int sides, int x, int y, int z) {
    ModelSpec s;
    s.name = "SHAPE" + std::to_string(out.size());
    s.shape = shape;
    s.sides = sides;
    s.size[0] = x, s.size[1] = y, s.size[2] = z;
    s.colour = kFlatColour;
    s.distance_limit = 0x1FFFFFFF;
    out.push_back(s);
  };
  add(ModelShape::kBox, 0, 300, 150, 100);
  add(ModelShape::kOctahedron, 0, 450, 300, 80);
  add(ModelShape::kPrism, 6, 400, 200, 250);
  add(ModelShape::kSphere, 5, 300, 300, 200);
  return out;
}

// Turned through the sine table, which the fixture sets up.
Matrix34 turned() { return turned_at(kDepth, 5000, -9000, 21000); }

// Where a model point lands on the screen under m, in floating point.
std::pair<double, double> projected(const Mesh& model, const MeshPoint& p, const Matrix34& m) {
  const double scale = std::ldexp(1.0, model.vertex_shift) / 32;  // model units to world units
  const double w[3] = {p.x * scale, p.y * scale, p.z * scale};
  double c[3];
  for (int r = 0; r < 3; ++r) c[r] = (m.m[r][0] * w[0] + m.m[r][1] * w[1] + m.m[r][2] * w[2]) / (1 << 30) + m.m[r][3];
  return {kView.centre_x + c[0] * kView.half_width / c[2], kView.centre_y - c[1] * kView.half_width / c[2]};
}

// The convex hull of points, counter-clockwise in screen coordinates (y down).
std::vector<std::pair<double, double>> hull(std::vector<std::pair<double, double>> p) {
  std::sort(p.begin(), p.end());
  auto cross = [](auto o, auto a, auto b) {
    return (a.first - o.first) * (b.second - o.second) - (a.second - o.second) * (b.first - o.first);
  };
  std::vector<std::pair<double, double>> h(2 * p.size());
  size_t k = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    while (k >= 2 && cross(h[k - 2], h[k - 1], p[i]) <= 0) --k;
    h[k++] = p[i];
  }
  for (size_t i = p.size() - 1, t = k + 1; i > 0; --i) {
    while (k >= t && cross(h[k - 2], h[k - 1], p[i - 1]) <= 0) --k;
    h[k++] = p[i - 1];
  }
  h.resize(k - 1);
  return h;
}

// How deep a point lies inside a convex polygon: its distance from the nearest edge, negative
// outside.
double depth_in(const std::vector<std::pair<double, double>>& h, double x, double y) {
  double d = 1e9;
  for (size_t i = 0; i < h.size(); ++i) {
    const auto& a = h[i];
    const auto& b = h[(i + 1) % h.size()];
    const double ex = b.first - a.first, ey = b.second - a.second;
    d = std::min(d, (ex * (y - a.second) - ey * (x - a.first)) / std::hypot(ex, ey));
  }
  return d;
}

// A convex model drawn flat covers exactly the convex hull of its projected points, within the
// fill rule's edge (its corners cut to whole pixels, its edges rounded to the nearest), and
// leaves no hole between its faces.
TEST_F(MeshDraw, ConvexModelFillsItsHullWithoutHoles) {
  g_draw_object_state = kObjectAlive;
  for (const ModelSpec& spec : convex_shapes()) {
    SCOPED_TRACE(spec.name);
    clear(0);
    MeshPtr m(model_build(spec));
    draw(m.get(), nullptr, turned(), 0);
    std::vector<std::pair<double, double>> points;
    for (int i = 0; i < m->point_count; ++i) points.push_back(projected(*m, m->points[i], turned()));
    const auto h = hull(points);
    int inside = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const double d = depth_in(h, x, y);
        if (d > 2.5) {
          ASSERT_NE(g_screen_rows[y][x], 0) << "a hole at " << x << "," << y;
          ++inside;
        }
        if (d < -2.5) {
          ASSERT_EQ(g_screen_rows[y][x], 0) << "outside the hull at " << x << "," << y;
        }
      }
    EXPECT_GT(inside, 2000);
  }
}

// Drawn textured, every face of a convex model is the texture mapper's reference picture of
// that face: the same pixels covered, and each pixel two or more pixels inside its face the
// texel the reference samples there at the face's shade, or, where the mapper's rounding moves
// a sample across a cell edge, one the reference samples within two pixels of it. The exact
// converter reads colour table A, the subdivided one table B. (Along a face's edges the
// mapper's samples stray further.)
TEST_F(MeshDraw, TexturedModelMatchesTheMappersReference) {
  Bitmap* cells = bitmap(64, 64, kBitmapOpaque, [](int u, int v) { return uint8_t(1 + u / 8 + 8 * (v / 8)); });
  g_draw_object_state = kObjectAlive;
  for (int mode : {2, 1}) {
    g_perspective_mode = mode;
    const bool exact = mode == 2;
    // The shapes whose faces' whole-texel coordinates lie exactly in their planes (rectangles
    // and triangles), as the reference takes them.
    std::vector<ModelSpec> shapes = convex_shapes();
    shapes.resize(2);
    for (ModelSpec spec : shapes) {
      SCOPED_TRACE(spec.name + (exact ? ", exact" : ", subdivided"));
      spec.texture = "CELLS.PCX";
      clear(kBackground);
      std::vector<uint8_t> golden = picture();
      MeshPtr m(model_build(spec));
      m->texture_bitmaps[0] = cells;
      draw(m.get(), nullptr, turned(), kTmapTextured);
      struct Face {
        Polygon polygon;
        int shade;
      };
      std::vector<Face> faces;
      std::vector<int> owner(golden.size(), -1);
      for (const RenderItem* item = m->elements; item; item = item->next) {
        const MeshFace& f = *static_cast<const MeshFace*>(item);
        if (!(f.flags & kFaceVisible)) continue;
        ASSERT_FALSE(f.flags & kFaceReversed);
        std::vector<ScreenVertex> corners;
        for (int k = 0; k + 1 < f.count; ++k) {
          ScreenVertex v = g_screen_vertices[f.indices[k]];
          v.u = f.uv[k].u * 65536;
          v.v = f.uv[k].v * 65536;
          corners.push_back(v);
        }
        faces.push_back({make_polygon(corners), f.shade});
        const Polygon& p = faces.back().polygon;
        golden = reference_picture(p, cells, {4, exact, f.shade, 0, true}, golden, 1, -1);
        const Box b = bounds(p);
        for (int y = b.y0; y <= b.y1; ++y)
          for (int x = b.x0; x <= b.x1; ++x)
            if (covered(p, x, y)) owner[size_t(y) * kW + x] = int(faces.size()) - 1;
      }
      EXPECT_GE(faces.size(), 3u);
      const ColourTable& table = exact ? g_shade_table_a : g_shade_table_b;
      const int reach = 2;
      const std::vector<uint8_t> got = picture();
      int drawn = 0, moved = 0;
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
          const size_t at = size_t(y) * kW + x;
          ASSERT_EQ(got[at] == kBackground, golden[at] == kBackground) << x << "," << y;
          if (golden[at] == kBackground) continue;
          ++drawn;
          if (got[at] == golden[at]) continue;
          bool inner = true;
          for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
              const int yy = std::clamp(y + dy, 0, kH - 1), xx = std::clamp(x + dx, 0, kW - 1);
              inner &= owner[size_t(yy) * kW + xx] == owner[at];
            }
          if (!inner) continue;
          ++moved;
          const Face& f = faces[size_t(owner[at])];
          const TexelMap map(f.polygon, *cells);
          const double u = map.u_at(x, y), v = map.v_at(x, y);
          bool near = false;
          for (int dy = -reach; dy <= reach; ++dy)
            for (int dx = -reach; dx <= reach; ++dx)
              near |= table[f.shade][texel_at(*cells, map.u_at(x + dx, y + dy), map.v_at(x + dx, y + dy), false)] == got[at];
          ASSERT_TRUE(near) << x << "," << y << ": u " << u << ", v " << v;
        }
      EXPECT_GT(drawn, 2000);
      EXPECT_LT(moved, drawn / 6);
    }
  }
}

// Textures by number: loaded by name on first use and kept in the model; a negative number, or
// one at or past the model's texture count, is none, and such a face is filled in its colour.
TEST_F(MeshDraw, MeshTextureByNumber) {
  open_libraries({}, {}, {{"A.PCX", pcx8(8, 8, 5)}, {"B.PCX", pcx8(8, 8, 6)}});
  MeshPtr m(mesh_new());
  for (const char* name : {"A.PCX", "B.PCX", "MISSING.PCX"}) mesh_add_texture(m.get(), name);
  EXPECT_EQ(mesh_texture(m.get(), -1), nullptr);
  EXPECT_EQ(mesh_texture(m.get(), 3), nullptr);
  EXPECT_EQ(mesh_texture(m.get(), 32767), nullptr);
  EXPECT_EQ(mesh_texture(nullptr, 0), nullptr);
  Bitmap* b = mesh_texture(m.get(), 1);
  ASSERT_NE(b, nullptr);
  EXPECT_STREQ(b->name, "B.PCX");
  EXPECT_EQ(m->texture_bitmaps[1], b);
  EXPECT_EQ(mesh_texture(m.get(), 1), b);
  EXPECT_EQ(m->texture_bitmaps[0], nullptr);
  EXPECT_EQ(mesh_texture(m.get(), 2), nullptr);

  MeshPtr q = quads({kFaceTextured});
  q->texture_bitmaps[0] = solid_texture();
  MeshFace* f = static_cast<MeshFace*>(q->elements);
  g_draw_object_state = kObjectAlive;
  for (int texture : {1, 0, 2, -5}) {
    f->texture = int16_t(texture);
    clear(kBackground);
    draw(q.get(), nullptr, turned_at(320), kTmapTextured);
    EXPECT_EQ(g_screen_rows[240][320], g_shade_table_b[f->shade][texture == 1 ? kTexelColour : kFlatColour]) << texture;
  }
}

// A stretch that does not fit the vertex buffer is not drawn: a model at the end of the buffer
// with room for its own vertices but not for its sub-model's or its shield grid's draws only
// its own faces; one without room for itself draws nothing. Likewise at the end of the draw
// list.
TEST_F(MeshDraw, StretchesStayInsideTheBuffers) {
  open_log();
  MeshPtr m = quads({0});
  MeshPtr sub = quads({0});
  SpaceObject* o = add_sub_object(m.get(), sub.get());
  o->placement.m[0][3] = 150 * 32;  // 150 world units to the right: x 470 on the screen
  o->position = Vec3{150 * 32, 0, 0};
  MeshPtr shield = quads({kFaceTextured});
  g_shield_mesh = shield.get();
  DynamicFixture d;
  d.object.blast_timer = 100;
  d.object.blast_size = 1 << 22;
  matrix_identity(&d.object.blast_matrix);
  g_draw_object_state = kObjectAlive;
  const Matrix34 at = turned_at(320);
  struct Row {
    int room;  // records from the stretch to the end of the buffer
    int first;
    bool parent, sub;
  };
  const Row rows[] = {{4096, 0, true, true}, {9, 0, true, false}, {12, 0, true, false},
                      {8, 0, false, false},  {4096, kDrawListEntries - 1, true, false},
                      {4096, kDrawListEntries, false, false}};
  for (const Row& r : rows) {
    SCOPED_TRACE("room " + std::to_string(r.room) + ", first " + std::to_string(r.first));
    clear(kBackground);
    draw_object(nullptr, &d.object, m.get(), r.first, at, at, 0, g_screen_vertices + kScreenVertexCount - r.room,
                nullptr);
    EXPECT_EQ(g_screen_rows[240][320] != kBackground, r.parent);
    EXPECT_EQ(g_screen_rows[240][470] != kBackground, r.sub);
  }
  EXPECT_NE(log_text().find("vertex buffer full"), std::string::npos);
}

}  // namespace
