// The terrain glue over a window of hand-made heights: ground heights and normals, the mesh
// and its rebuilds, the visibility, surface objects realised into a region of the starter
// world and removed again, the radar's share of them and the surface radar map.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "../world/space_fixture.h"
#include "gfx/framebuffer.h"
#include "render/transform.h"
#include "ship/setupcfg.h"
#include "terrain/terrain.h"
#include "world/groups.h"
#include "zve/zve.h"
#include "zve/zvemap.h"

namespace {

// One map cell in global units. world_of scales by 100/32, so a cell is 8000 * 100 / 32 = 25,000
// world units, the cell size the position checks below rely on.
constexpr int kCellGlobal = 8000;

// Each test writes heights, colours, textures or objects straight into g_zve_window, puts the
// camera on a cell, calls build and then inspects the global mesh, the region's lists or the radar
// maps. That state is global and outlives a test, so SetUp and TearDown both reset it.
class TerrainGlue : public StarterSpace {
 protected:
  void SetUp() override {
    StarterSpace::SetUp();
    // The reset and the clearing come first, so the values assigned below are the ones a test
    // starts with, whatever the reset leaves behind.
    terrain_reset_globals();
    clear_window();
    g_terrain_half_size = 0;
    g_zve_window_origin_x = g_zve_window_origin_y = 0;
    g_terrain_loaded = 1;
    region_.surface_kind = 7;
    settings_ = g_settings[29];
  }
  void TearDown() override {
    // The objects go before the window is cleared: the memset in clear_window only overwrites
    // bytes and releases nothing.
    zveRemoveAllObjects();
    clear_window();
    terrain_reset_globals();
    g_settings[29] = settings_;
    StarterSpace::TearDown();
  }
  static void clear_window() {
    std::memset(&g_zve_window, 0, sizeof g_zve_window);
    g_zve_window_origin_x = g_zve_window_origin_y = 0;
  }
  static void set_height(int x, int y, int value) { g_zve_window.height.at(x, y) = static_cast<uint8_t>(value); }
  // The four corners of cell (x, y).
  static void set_cell(int x, int y, int h00, int h10, int h01, int h11) {
    set_height(x, y, h00);
    set_height(x + 1, y, h10);
    set_height(x, y + 1, h01);
    set_height(x + 1, y + 1, h11);
  }
  // The world position of a global position (the planet's corner at the world origin here).
  static Vec3 world_of(int64_t gx, int64_t gy) {
    // Global x becomes world y and global y becomes negative world x, so a rise along map y is a
    // fall along world x. For example, global (80000, 8000) gives world (-25000, 250000, 0).
    return Vec3{static_cast<int32_t>(-gy * 100 / 32), static_cast<int32_t>(gx * 100 / 32), 0};
  }
  // The camera on the centre of cell (x, y).
  static void camera_at(int x, int y) {
    // Half a cell is 1 << 18, as a cell spans 1 << 19 here. Standing at the centre lets a small
    // move stay inside the cell.
    g_terrain_view.position.x = (x << kZveCellShift) + (1 << 18);
    g_terrain_view.position.y = (y << kZveCellShift) + (1 << 18);
  }
  // The visibility is passed as 16.16 fixed point. Force defaults to 1, so a plain build()
  // rebuilds even when the camera has not changed cell; tests of the rebuild conditions pass 0.
  void build(int visibility = 60, int force = 1) {
    terrain_build_mesh(g_zve_window.height, int64_t{visibility} << 16, force, &region_);
  }
  // Places an unrotated object at the centre of cell (x, y): 65536 is 1.0 in the frame's axes. The
  // id is how record() finds the resulting instance again.
  static void place(const char* type, int x, int y, int32_t id) {
    PlacedObject o{};
    std::snprintf(o.type, sizeof o.type, "%s", type);
    o.frame.right = {65536, 0, 0, 0};
    o.frame.up = {0, 65536, 0, 0};
    o.frame.forward = {0, 0, 65536, 0};
    o.frame.position = {(x << kZveCellShift) + (1 << 18), (y << kZveCellShift) + (1 << 18), 0};
    o.id = id;
    zveInsertObject(&o, x, y);
  }
  // Part 0 stands for an object that is not split up; the parts of a group are looked up from 1.
  // Returns null when no record matches, which the tests use to prove removal.
  PlacedInstance* record(int32_t id, int32_t part = 0) {
    for (PlacedInstance* p = region_.placed_instances; p; p = p->next)
      if (p->id == id && p->part == part) return p;
    return nullptr;
  }
  int records() {
    int n = 0;
    for (PlacedInstance* p = region_.placed_instances; p; p = p->next) ++n;
    return n;
  }
  // Compares addresses only and never reads through o, so it may be asked about an object that has
  // already been freed.
  bool listed(const SpaceObject* o) {
    for (DynamicObject* d = region_.objects; d; d = static_cast<DynamicObject*>(d->next))
      if (d == o) return true;
    return false;
  }
  // The realised chain is linked through chain, apart from the region's own list, which is linked
  // through next; a record can be followed through either.
  bool chained(const PlacedInstance* r) {
    for (PlacedInstance* p = g_realised_chain; p; p = p->chain)
      if (p == r) return true;
    return false;
  }
  // The mesh's face list holds just the faces chosen for drawing, so its length can be below
  // terrain_mesh_face_count().
  static std::vector<MeshFace*> drawn_faces() {
    std::vector<MeshFace*> faces;
    for (RenderItem* f = g_terrain_mesh.faces; f; f = f->next) faces.push_back(static_cast<MeshFace*>(f));
    return faces;
  }
  int16_t settings_ = 0;
};

// A height value h stands for (h - 15) * 390.625 world units, cut to a whole number, and for 0 up
// to 15. So 16 gives 390, 17 gives 781 and 20 gives 1953.
TEST_F(TerrainGlue, GroundHeightFollowsTheTrianglesOfACell) {
  set_cell(10, 10, 16, 16, 16, 16);
  set_cell(20, 20, 17, 17, 17, 17);
  set_cell(30, 30, 15, 15, 15, 15);
  // Above ground level the corners are 0, 8, 16 and 0 steps. At fx = 3/4, fy = 1/4 the first
  // triangle gives 3/4 * 8 - 1/4 * 8 = 4 steps, or 1562 units. On the diagonal both ends are 0, so
  // the height is 0 and only the normal tells which triangle was used.
  set_cell(40, 40, 15, 23, 31, 15);  // not a plane: the two triangles tilt apart
  // A height found nowhere else in this test: the lookup before the window is recognised by its
  // result, 5 * 390.625 = 1953.
  set_cell(127, 127, 20, 20, 20, 20);
  // The last column and row are made high so that a lookup wrongly using them would not return 0.
  // The next line must follow this one, as it lowers two corners in column 255 again.
  for (int k = 0; k < 256; ++k) set_height(255, k, 40), set_height(k, 255, 40);
  set_cell(254, 60, 16, 16, 16, 16);
  const int64_t quarter = kCellGlobal / 4;
  struct Case {
    const char* what;
    int64_t gx, gy;
    int32_t height;
    bool valid;
    int normal_x_sign;  // of g_ground_normal.x: 0 straight up
  } cases[] = {
      {"value 16 is 390", 10 * kCellGlobal + quarter, 10 * kCellGlobal + 2 * quarter, 390, true, 0},
      {"value 17 is 781", 20 * kCellGlobal + quarter, 20 * kCellGlobal + 2 * quarter, 781, true, 0},
      {"values up to 15 are ground level", 30 * kCellGlobal + quarter, 30 * kCellGlobal, 0, true, 0},
      {"on the diagonal: the second triangle", 40 * kCellGlobal + quarter, 40 * kCellGlobal + quarter, 0, true, 1},
      {"fx > fy: the first triangle", 40 * kCellGlobal + 3 * quarter, 40 * kCellGlobal + quarter, 1562, true, -1},
      {"cell column 254 reads column 255", 254 * kCellGlobal + quarter, 60 * kCellGlobal + quarter, 390, true, 0},
      {"cell column 255", 255 * kCellGlobal + quarter, 60 * kCellGlobal, 0, false, 0},
      {"cell row 255", 60 * kCellGlobal, 255 * kCellGlobal + quarter, 0, false, 0},
      {"beyond the window", 300 * kCellGlobal, 60 * kCellGlobal, 0, false, 0},
      {"before the window: the camera's cell", -kCellGlobal, 60 * kCellGlobal, 1953, true, 0},
  };
  for (const Case& c : cases) {
    const Vec3 p = world_of(c.gx, c.gy);
    // Seeded with a value that no case expects, so a call that left the normal untouched would
    // fail the checks on x and y.
    g_ground_normal = Vec3{1, 2, 3};
    EXPECT_EQ(ground_height(p.x, p.y, 5000), c.height) << c.what;
    EXPECT_EQ(g_ground_normal_valid, c.valid ? 1 : 0) << c.what;
    EXPECT_GT(g_ground_normal.z, 0) << c.what;
    if (c.normal_x_sign == 0) {
      EXPECT_EQ(g_ground_normal.x, 0) << c.what;
      EXPECT_EQ(g_ground_normal.y, 0) << c.what;
    } else {
      EXPECT_EQ(g_ground_normal.x > 0 ? 1 : -1, c.normal_x_sign) << c.what;
    }
  }
  // With no map loaded: 0, the normal straight up and not valid.
  g_terrain_loaded = 0;
  const Vec3 p = world_of(10 * kCellGlobal, 10 * kCellGlobal);
  EXPECT_EQ(ground_height(p.x, p.y, 0), 0);
  EXPECT_EQ(g_ground_normal_valid, 0);
}

// Heights rising along map x (world y): the ground's normal leans toward -y in the world, the
// mesh's vertex and face normals (which point into the ground) toward +x of the map.
TEST_F(TerrainGlue, ATiltedPlaneTiltsEveryNormal) {
  // The highest value is 15 + 4 * 59 = 251, which still fits the byte a height is stored in. The
  // area is wide enough for the whole mesh built below to lie on the slope.
  for (int y = 100; y < 160; ++y)
    for (int x = 100; x < 160; ++x) set_height(x, y, 15 + 4 * (x - 100));
  const Vec3 p = world_of(127 * kCellGlobal + 104, 127 * kCellGlobal + 3000);
  // A cell is 1 << 19 in this scale and 8000 in global units, so 1000 global units are 65536. The
  // offset 104 becomes 6815 after truncation.
  const int64_t fx = 104 * 65536 / 1000;  // the second triangle: fx below fy
  // Column 127 is 4 * 27 = 108 steps above ground level, and a step is 1 << 13 here. The part
  // within the cell adds 6815 / 16 = 425, giving 885161 * 100000 / 0x200000 = 42207. The integer
  // divisions must be kept in this order for an exact match.
  EXPECT_EQ(ground_height(p.x, p.y, 0), ((108 << 13) + fx * (4 << 13) / (1 << 19)) * 100000 / 0x200000);
  // 1560.5 world units rise per 25,000: a slope of 0.0624.
  EXPECT_EQ(g_ground_normal.x, 0);
  EXPECT_NEAR(g_ground_normal.y, -0.0624 * kFixedOne30, 0.001 * kFixedOne30);
  EXPECT_NEAR(g_ground_normal.z, 0.998 * kFixedOne30, 0.001 * kFixedOne30);

  // Rises of one step to steeper than the maps hold, along either map axis: each slope's normal.
  for (int steps : {1, 39, 40, 41, 60}) {
    // Both triangles of each cell lie in one plane, so the expected normal does not depend on the
    // diagonal. The largest value is 16 + 60 = 76.
    set_cell(60, 60, 16, 16 + steps, 16, 16 + steps);  // rising along map x
    set_cell(70, 70, 16, 16, 16 + steps, 16 + steps);  // rising along map y
    // The unit normal has slope * across sideways and across upwards. With 40 steps the slope is
    // 0.625 and across is about 0.848, so the sideways part is about 0.53.
    const double slope = steps * 390.625 / 25000, across = 1 / std::sqrt(1 + slope * slope);
    // This point has fx below fy and q below has fx above fy, so the two probes take different
    // triangles.
    const Vec3 p = world_of(60 * kCellGlobal + 100, 60 * kCellGlobal + 4000);
    ground_height(p.x, p.y, 0);
    EXPECT_EQ(g_ground_normal.x, 0) << steps;
    EXPECT_NEAR(g_ground_normal.y, -slope * across * kFixedOne30, 0.0005 * kFixedOne30) << steps;
    EXPECT_NEAR(g_ground_normal.z, across * kFixedOne30, 0.0005 * kFixedOne30) << steps;
    const Vec3 q = world_of(70 * kCellGlobal + 4000, 70 * kCellGlobal + 100);
    ground_height(q.x, q.y, 0);
    // Rising along map y means falling along world x, hence the positive sign here against the
    // negative y of the other slope.
    EXPECT_NEAR(g_ground_normal.x, slope * across * kFixedOne30, 0.0005 * kFixedOne30) << steps;
    EXPECT_EQ(g_ground_normal.y, 0) << steps;
  }

  camera_at(127, 127);
  build();
  // Vertices are stored row by row along map y, 17 to a row at visibility 60. Row 8, column 8 is
  // the middle one.
  const TerrainVertex& v = g_terrain_mesh.vertices[8 * 17 + 8];  // the camera's corner
  // The mesh counts a whole 390 units per step, where ground_height keeps the fraction: 108 steps
  // are 42120 here but 42187 there.
  EXPECT_EQ(v.z, 4 * 27 * 390);
  EXPECT_NEAR(v.normal[0], 0.0624 * 127, 1.0);
  EXPECT_EQ(v.normal[1], 0);
  EXPECT_LE(v.normal[2], -125);
  for (MeshFace* f : drawn_faces()) {
    EXPECT_NEAR(f->normal[0], 0.0623 * 32767, 40);
    EXPECT_EQ(f->normal[1], 0);
    EXPECT_NEAR(f->normal[2], -0.998 * 32767, 40);
  }
}

// A radius of n cells needs 2n + 1 vertices a side and two faces a cell. Visibility 60 gives n =
// 8, so 17 * 17 = 289 vertices and 2 * 16 * 16 = 512 faces, of which those outside the circle are
// not drawn.
TEST_F(TerrainGlue, TheMeshReachesTheVisibleRadius) {
  struct Case {
    int visibility;
    int side;
  } cases[] = {{60, 17}, {200, 53}, {20, 7}};
  camera_at(127, 127);
  for (const Case& c : cases) {
    build(c.visibility);
    const int n = (c.side - 1) / 2;
    EXPECT_EQ(g_terrain_mesh.vertex_count, c.side * c.side) << c.visibility;
    EXPECT_EQ(terrain_mesh_face_count(), 2 * (c.side - 1) * (c.side - 1)) << c.visibility;
    EXPECT_EQ(g_terrain_mesh.distance_limit, n * 25000) << c.visibility;
    // Drawn: the faces with a corner within the radius; the corners beyond it are not.
    const int64_t r = int64_t{n} * 25000;
    int drawn = 0;
    for (MeshFace* f : drawn_faces()) {
      ++drawn;
      bool inside = false;
      for (int k = 0; k < 3; ++k) {
        const TerrainVertex& v = g_terrain_mesh.vertices[f->indices[k]];
        inside = inside || int64_t{v.x} * v.x + int64_t{v.y} * v.y <= r * r;
      }
      EXPECT_TRUE(inside);
      EXPECT_EQ(f->count, 4);
      // A triangle is stored as four indices, the last repeating the first to close it.
      EXPECT_EQ(f->indices[3], f->indices[0]);
      EXPECT_EQ(f->flags, 0x4406u);
    }
    EXPECT_LE(drawn, terrain_mesh_face_count()) << c.visibility;
    // At n = 8 the nearest vertex of an outermost corner cell is (7, 7), about 9.9 cells away, so
    // its faces must be missing. At n = 3 that vertex is (2, 2), 2.83 cells away and inside, so
    // nothing is demanded.
    if (n >= 8) {
      EXPECT_LT(drawn, terrain_mesh_face_count()) << c.visibility;
    }
    // A circle fills pi / 4, about 0.785, of the square around it, and faces crossing the rim are
    // drawn too, so more than three quarters must remain.
    EXPECT_GT(drawn, terrain_mesh_face_count() * 3 / 4) << c.visibility;
  }
}

TEST_F(TerrainGlue, VisibilityStepsWithinItsRange) {
  struct Preset {
    int16_t word;
    // Words 1 to 6 select a preset; anything outside that range, negative included, falls back to
    // 20.
    double visibility;
  } presets[] = {{1, 40}, {2, 60}, {3, 80}, {4, 100}, {5, 150}, {6, 200}, {0, 20}, {7, 20}, {-1, 20}};
  for (const Preset& p : presets) {
    g_settings[29] = p.word;
    g_mesh_rebuild = 0;
    set_visibility_range();
    EXPECT_EQ(g_planetary_visibility, p.visibility) << p.word;
    EXPECT_EQ(g_mesh_rebuild, 1);
  }
  struct Step {
    double from;
    bool up;
    // A step is 10 and the result is held between 20 and 200. A rebuild is requested even when the
    // value is already at its limit, as the check on the flag shows.
    double to;
  } steps[] = {{190, true, 200}, {200, true, 200}, {30, false, 20}, {20, false, 20}, {60, true, 70}, {60, false, 50}};
  for (const Step& s : steps) {
    g_planetary_visibility = s.from;
    g_mesh_rebuild = 0;
    s.up ? visibility_increase() : visibility_decrease();
    EXPECT_EQ(g_planetary_visibility, s.to) << s.from << (s.up ? " up" : " down");
    EXPECT_EQ(g_mesh_rebuild, 1);
  }
}

// Each step changes a height first and then builds without force. Whether the new height shows up
// in the vertices tells if the mesh was rebuilt.
TEST_F(TerrainGlue, TheMeshIsRebuiltOnlyOnACellChangeAndReallocatedOnARadiusChange) {
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) set_height(x, y, 16);
  camera_at(127, 127);
  build(60);
  const int centre = 8 * 17 + 8;
  EXPECT_EQ(g_terrain_mesh.vertices[centre].z, 390);
  set_height(127, 127, 17);
  // The camera stands at the middle of a cell 1 << 19 wide, so 1000 is far from reaching the next
  // one.
  g_terrain_view.position.x += 1000;  // still the same cell
  build(60, 0);
  EXPECT_EQ(g_terrain_mesh.vertices[centre].z, 390) << "no rebuild within the cell";
  build(60, 1);
  EXPECT_EQ(g_terrain_mesh.vertices[centre].z, 780) << "a forced rebuild";
  camera_at(128, 127);
  set_height(127, 127, 18);
  build(60, 0);
  // The mesh is centred on column 128 now, so column 127 is one vertex to the left; its value 18
  // is three steps of 390. In the same way, centre - 17 further down is the row before.
  EXPECT_EQ(g_terrain_mesh.vertices[centre - 1].z, 3 * 390) << "a new cell";
  EXPECT_EQ(g_terrain_mesh.origin.y, 128 * 25000);
  camera_at(128, 128);
  set_height(128, 127, 19);
  build(60, 0);
  EXPECT_EQ(g_terrain_mesh.vertices[centre - 17].z, 4 * 390) << "a new row";
  EXPECT_EQ(g_terrain_mesh.origin.x, -128 * 25000);
  // The camera has not moved and nothing is forced: the changed radius alone brings the larger
  // mesh, with 11 cells each way.
  build(80, 0);
  EXPECT_EQ(g_terrain_mesh.vertex_count, 23 * 23) << "a new radius";
}

// Near the window's edge the mesh reaches cells outside it: their faces are not drawn, and
// every drawn face takes its own cell's colour and texture.
TEST_F(TerrainGlue, EdgeFacesTakeTheirOwnCells) {
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      // Neighbouring cells get different colours and textures, so a face that took its values from
      // the cell next to it is noticed.
      g_zve_window.colour.at(x, y) = static_cast<uint8_t>(x * 7 + y * 13);
      g_zve_window.texture.at(x, y) = static_cast<uint16_t>((x + y) % 4 * 341);
      set_height(x, y, 16 + (x + y) % 3);
    }
  const int corners[][2] = {{3, 250}, {250, 3}, {2, 2}, {252, 252}};
  for (const auto& c : corners) {
    camera_at(c[0], c[1]);
    build(60);
    const std::vector<MeshFace*> faces = drawn_faces();
    ASSERT_FALSE(faces.empty());
    int expected = 0;
    for (int i = -8; i < 8; ++i)
      for (int j = -8; j < 8; ++j) {
        const int x = c[0] + j, y = c[1] + i;
        // The last usable cell is 254, as a cell also needs the heights of the next column and
        // row. Around (2, 2) cells 0 to 9 remain each way, so at most 2 * 100 = 200 faces; the
        // circle may remove more, hence the upper bound.
        if (x >= 0 && x <= 254 && y >= 0 && y <= 254) expected += 2;
      }
    EXPECT_LE(static_cast<int>(faces.size()), expected) << c[0] << "," << c[1];
    for (MeshFace* f : faces) {
      // A cell is 800,000 in face positions, 32 to a world unit, measured from the camera's
      // corner. Adding 8 cells before dividing keeps the number from going negative, where
      // division would round towards zero: -400,000 gives 7 - 8 = -1, while dividing it directly
      // would give 0.
      const int x = c[0] + static_cast<int>((f->position.x + 8 * 800000) / 800000) - 8;
      const int y = c[1] + static_cast<int>((f->position.y + 8 * 800000) / 800000) - 8;
      ASSERT_TRUE(x >= 0 && x <= 254 && y >= 0 && y <= 254) << x << "," << y;
      EXPECT_EQ(f->colour, g_zve_window.colour.at(x, y)) << x << "," << y;
      EXPECT_EQ(f->texture, g_zve_window.texture.at(x, y)) << x << "," << y;
    }
  }
}

// A face takes another cell when the camera moves a cell: one that showed an extended
// texture's square goes back to the inset corners of a plain texture.
TEST_F(TerrainGlue, AFaceThatLeavesAnExtendedTextureGetsThePlainCornersBack) {
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) set_height(x, y, 16);
  ZveExtTexture record{};
  record.id = kZveFirstExtTexture;
  // The key ties the record to the cell, and the window's texture entry for that same cell carries
  // the record's id. Both are set for the one cell under the camera.
  record.key = zveCellKey(127, 127);
  const ZveTexCoord corners[4] = {{10, 20}, {30, 20}, {30, 40}, {10, 40}};
  std::copy(std::begin(corners), std::end(corners), std::begin(record.corners));
  zveMarkExtendedTexture(&record);
  g_zve_window.texture.at(127, 127) = kZveFirstExtTexture;
  // The faces showing the extended square, and those showing a plain texture's inset corners.
  auto count = [](bool extended) {
    int n = 0;
    for (const MeshFace* f : drawn_faces()) {
      bool inset = true, square = true;
      for (int c = 0; c < 4; ++c) {
        inset = inset && (f->uv[c].u == 1 || f->uv[c].u == 62) && (f->uv[c].v == 1 || f->uv[c].v == 62);
        square = square && (f->uv[c].u == 10 || f->uv[c].u == 30) && (f->uv[c].v == 20 || f->uv[c].v == 40);
      }
      // A face must match one set of corners completely. A mixture, as left by updating only some
      // of them, fails here.
      EXPECT_TRUE(inset || square);
      n += extended ? square && f->texture == kZveFirstExtTexture : inset && f->texture == 0;
    }
    return n;
  };
  camera_at(127, 127);
  build(60);
  const int faces = static_cast<int>(drawn_faces().size());
  // One cell has the extended texture, so its two faces show it; the rest of the cleared window
  // has texture 0.
  EXPECT_EQ(count(true), 2);
  EXPECT_EQ(count(false), faces - 2);
  // With each move the extended cell falls to other faces of the mesh, and the ones that showed it
  // before must revert. The last move returns to the starting cell.
  for (const auto& cell : {std::pair{128, 127}, std::pair{128, 128}, std::pair{127, 127}}) {
    camera_at(cell.first, cell.second);
    build(60, 0);
    EXPECT_EQ(count(true), 2) << cell.first << "," << cell.second;
    EXPECT_EQ(count(false), static_cast<int>(drawn_faces().size()) - 2) << cell.first << "," << cell.second;
  }
  // The checks above do not stop the test when they fail, so this release is reached in either
  // case.
  zveFreeExtTextures(&g_zve_ext_textures);
}

TEST_F(TerrainGlue, PlacedObjectsBecomeGameObjects) {
  set_cell(127, 127, 16, 16, 16, 16);
  place("LACE", 127, 127, 1);
  place("ROCK", 128, 127, 2);
  camera_at(127, 127);
  build();

  PlacedInstance* unit = record(1);
  PlacedInstance* rock = record(2);
  ASSERT_TRUE(unit && rock);
  EXPECT_EQ(records(), 2);
  EXPECT_EQ(unit->flags, 0x51) << "created, placed";
  // Differs from the unit's flags by 0x20 alone, which goes with the hold order checked below.
  EXPECT_EQ(rock->flags, 0x71) << "held scenery";
  EXPECT_EQ(unit->life_ms, 15000);
  for (PlacedInstance* r : {unit, rock}) {
    ASSERT_NE(r->object, nullptr);
    EXPECT_TRUE(listed(r->object));
    EXPECT_TRUE(chained(r));
    EXPECT_EQ(r->object->surface_object, r);
    EXPECT_EQ(r->object->position.x, r->position.x);
    EXPECT_EQ(r->object->position.y, r->position.y);
    EXPECT_EQ(r->object->placement.m[2][3], r->position.z);
  }
  EXPECT_EQ(static_cast<DynamicObject*>(rock->object)->order, kOrderHold);
  // The unit at its cell's corner plus its offset: map x is world y, map y against world x.
  EXPECT_EQ(unit->position.y, 127 * 25000 + 4 * 3125);
  EXPECT_EQ(unit->position.x, -(127 * 25000 + 4 * 3125));
  EXPECT_EQ(rock->position.y - unit->position.y, 25000);
  EXPECT_EQ(unit->position.z, 390);
  EXPECT_EQ(static_cast<DynamicObject*>(unit->object)->height_offset_on, 1);

  // Realised again: refreshed, not made twice.
  unit->life_ms = 5;
  build();
  EXPECT_EQ(records(), 2);
  EXPECT_EQ(unit->life_ms, 15000);
}

TEST_F(TerrainGlue, StaleObjectsVanishAndBusyOnesStay) {
  place("LACE", 127, 127, 1);
  place("LACE", 127, 128, 2);
  place("ROCK", 128, 127, 3);
  camera_at(127, 127);
  build();
  ASSERT_EQ(records(), 3);
  auto* busy = static_cast<DynamicObject*>(record(2)->object);
  DynamicObject* other = spawn("LACE");
  // Having another object as target is what makes the second object busy; its time has run out
  // like the first one's, so nothing else can keep it.
  busy->target = other;
  record(1)->life_ms = 0;
  record(2)->life_ms = -10;
  // 33 cells away on the map's x axis, far beyond the 8 cells of the mesh radius. Objects still in
  // the area would have their time refreshed instead.
  camera_at(160, 160);  // their cells out of the area
  build();
  EXPECT_EQ(record(1), nullptr) << "stale: vanished and freed";
  ASSERT_NE(record(2), nullptr) << "busy with a dynamic object";
  EXPECT_TRUE(listed(record(2)->object));
  ASSERT_NE(record(3), nullptr) << "still fresh";
  EXPECT_EQ(records(), 2);
  // Drops the link between the two objects before the fixture takes them down.
  busy->target = nullptr;
}

// A record keeps its object out of the area while any of its time is left.
TEST_F(TerrainGlue, ARecordWithTimeLeftKeepsItsObject) {
  const struct {
    int32_t life_ms;
    // The limit is exact: one millisecond is enough to stay and 0 is not. The values around 1000
    // would expose a comparison in whole seconds, where 1 and 999 would count as 0.
    bool kept;
  } rows[] = {{1, true}, {999, true}, {1000, true}, {1001, true}, {0, false}, {-1, false}};
  constexpr int kRows = sizeof rows / sizeof rows[0];
  for (int k = 0; k < kRows; ++k) place("LACE", 120, 120 + k, k + 1);
  camera_at(120, 122);
  build();
  ASSERT_EQ(records(), kRows);
  for (int k = 0; k < kRows; ++k) record(k + 1)->life_ms = rows[k].life_ms;
  camera_at(170, 170);  // their cells out of the area
  build();
  for (int k = 0; k < kRows; ++k)
    EXPECT_EQ(record(k + 1) != nullptr, rows[k].kept) << rows[k].life_ms << " ms left";
}

// Each cell holding objects is marked on the surface radar, with the cell to its right and the
// two below, by the class of its first object; the marks stop at the map's last column.
TEST_F(TerrainGlue, TheColourMapMarksObjectsByTheirClass) {
  const struct {
    const char* object_class;
    int colour;  // -1: no mark
  } rows[] = {{"naval", 95}, {"nfleet", 15}, {"compound", 15}, {"airborne", 11}, {"dynamic", 10}, {"scenery", -1}};
  constexpr int kRows = sizeof rows / sizeof rows[0];
  // Sized once and never grown, because the placed objects hold pointers to its elements. The
  // extra element is for the object in the last column.
  std::vector<ZveObjectDesc> descriptors(kRows + 1);
  auto put = [&](int k, const char* cls, int x, int y) {
    std::snprintf(descriptors[size_t(k)].object_class, sizeof descriptors[size_t(k)].object_class, "%s", cls);
    PlacedObject o{};
    o.descriptor = &descriptors[size_t(k)];
    zveInsertObject(&o, x, y);
  };
  // The objects are ten columns apart, so the two-by-two marks and the cells checked around them
  // never meet.
  for (int k = 0; k < kRows; ++k) put(k, rows[k].object_class, 10 + 10 * k, 20);
  put(kRows, "airborne", 255, 100);
  build_surface_colour_map();
  constexpr int kPlain = 0x70 + 8;  // height 0
  constexpr int kMarked[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}}, kAround[4][2] = {{-1, 0}, {0, -1}, {2, 0}, {0, 2}};
  for (int k = 0; k < kRows; ++k) {
    const int x = 10 + 10 * k, colour = rows[k].colour < 0 ? kPlain : rows[k].colour;
    for (const auto& d : kMarked)
      EXPECT_EQ(g_surface_colour_map.at(x + d[0], 20 + d[1]), colour) << rows[k].object_class << " " << d[0] << "," << d[1];
    for (const auto& d : kAround)
      EXPECT_EQ(g_surface_colour_map.at(x + d[0], 20 + d[1]), kPlain) << rows[k].object_class << " " << d[0] << "," << d[1];
  }
  EXPECT_EQ(g_surface_colour_map.at(255, 100), 11);
  EXPECT_EQ(g_surface_colour_map.at(255, 101), 11);
  // In a map stored row by row, the entry after (255, 100) is (0, 101), which is where a mark
  // without a limit would land.
  EXPECT_EQ(g_surface_colour_map.at(0, 101), kPlain) << "no mark wraps round to the next row";
}

TEST_F(TerrainGlue, AnObjectThatLeftTheRegionVanishesWhenItsCellIsRealisedAgain) {
  place("ROCK", 127, 127, 1);
  camera_at(127, 127);
  build();
  PlacedInstance* r = record(1);
  ASSERT_TRUE(r && r->object);
  SpaceObject* rock = r->object;
  surface_object_detached(rock);
  // Detaching sets 0x02 on the record but leaves the record in place; the next build uses it to
  // make the object vanish rather than create another.
  EXPECT_EQ(r->flags & 0x02, 0x02);
  build();
  // listed() is asked first so that the state is read only while the object is still in the
  // region's list.
  EXPECT_FALSE(listed(rock) && rock->state == kObjectAlive) << "vanished (state 126) and purged";
  EXPECT_EQ(records(), 1) << "not made again";
  build();
  EXPECT_EQ(records(), 1);
}

TEST_F(TerrainGlue, AnObjectTypeWithoutAClassEndsTheProgram) {
  place("NOSUCH", 127, 127, 1);
  camera_at(127, 127);
  // The build runs in a child process, so its exit does not end the test run. The expected name is
  // the placed type with .3DC added.
  EXPECT_EXIT(build(), ::testing::ExitedWithCode(1), "ZVE reference to unknown object: NOSUCH.3DC");
}

TEST_F(TerrainGlue, ABarrenRegionRealisesNothing) {
  place("LACE", 127, 127, 1);
  region_.flags = 0x20;
  camera_at(127, 127);
  build();
  EXPECT_EQ(records(), 0);
  EXPECT_EQ(region_.objects, nullptr);
}

// A group with parts: each part is an object of its own, numbered from 1, at the base's
// position plus its offset.
TEST_F(TerrainGlue, ThePartsOfAGroupAreRealisedOneByOne) {
  Mesh* group = mesh_new();
  mesh_set_name(group, "HUT.3DC");
  group_register(group);
  SpaceObject parts[2];
  for (int k = 0; k < 2; ++k) {
    space_object_init(&parts[k], nullptr, type_of("ROCK"), nullptr, 0, 0);
    matrix_identity(&parts[k].placement);
    // Placements hold 32 units to a world unit. The parts lie at 1000 and 2000 world units, which
    // gives the difference of 1000 checked at the end.
    parts[k].placement.m[0][3] = (k + 1) * 32000;  // 1000 world units apart along x
  }
  parts[0].next = &parts[1];
  group->elements = &parts[0];
  place("HUT", 127, 127, 9);
  camera_at(127, 127);
  build();
  // The group stays registered and the parts live on this stack, so the pointer is cleared
  // straight after the build, before an ASSERT could leave the test.
  group->elements = nullptr;
  PlacedInstance* a = record(9, 1);
  PlacedInstance* b = record(9, 2);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(record(9, 0), nullptr);
  EXPECT_EQ(a->object->object_type, type_of("ROCK"));
  EXPECT_EQ(b->position.y - a->position.y, 1000) << "map x offsets along world y";
}

TEST_F(TerrainGlue, TheRadarTakesRealisedObjectsUpTo250) {
  DynamicObject* o = spawn("LACE");
  // 298 of the 300 records remain once the first two are passed over, which is more than the limit
  // of 250, so the limit decides the first count.
  std::vector<PlacedInstance> chain(300);
  for (size_t k = 0; k < chain.size(); ++k) {
    chain[k].object = o;
    chain[k].chain = k + 1 < chain.size() ? &chain[k + 1] : nullptr;
  }
  chain[0].flags = 0x02;  // left the region
  chain[1].flags = 0x80;  // dropped
  g_realised_chain = &chain[0];
  g_radar_count = 0;
  radar_add_surface_objects(&region_, Matrix34{}, 1);  // unfiltered: the bound and the records count
  EXPECT_EQ(g_radar_count, 250);
  g_radar_count = 0;
  // Cuts the chain after the third record: the two flagged ones and a single live one are left.
  chain[2].chain = nullptr;
  radar_add_surface_objects(&region_, Matrix34{}, 1);
  EXPECT_EQ(g_radar_count, 1) << "only the live record";
  // The chain is a local vector, so the global must not keep pointing into it once the test
  // returns.
  g_realised_chain = nullptr;
  g_radar_count = 0;
}

TEST_F(TerrainGlue, TheRadarMapCopiesTheColourMapAroundTheCamera) {
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) g_surface_colour_map.at(x, y) = static_cast<uint8_t>(x ^ (y * 3));
  // Filled with 0xEE so that pixels the map must not touch can be told from drawn ones.
  std::vector<uint8_t> screen(640 * 480, 0xEE);
  uint8_t* rows[kRowTableEntries];
  // The row table and screen size are shared globals; they are saved here and put back at the end,
  // since the rows point into a local buffer meanwhile.
  std::copy(g_screen_rows, g_screen_rows + kRowTableEntries, rows);
  const int width = g_screen_width, height = g_screen_height;
  g_screen_width = 640;
  g_screen_height = 480;
  for (int y = 0; y < 480; ++y) g_screen_rows[y] = screen.data() + y * 640;
  camera_at(100, 120);
  g_terrain_reload = 0;
  draw_surface_radar_map(10, 20, 50, 40);  // centre (30, 30): the camera's cell there
  EXPECT_EQ(screen[30 * 640 + 30], g_surface_colour_map.at(100, 120));
  // One pixel is one cell. Pixel (10, 20) is 20 left of and 10 above the centre, so it shows cell
  // (80, 110). The rectangle includes its right and bottom edges, as pixel (50, 40) shows (120,
  // 130).
  EXPECT_EQ(screen[20 * 640 + 10], g_surface_colour_map.at(80, 110));
  EXPECT_EQ(screen[40 * 640 + 50], g_surface_colour_map.at(120, 130));
  EXPECT_EQ(screen[19 * 640 + 10], 0xEE);
  EXPECT_EQ(screen[30 * 640 + 51], 0xEE);
  EXPECT_EQ(g_terrain_reload, 0);
  // Near the window's edge: only the cells inside, and the window is to be re-centred; a
  // rectangle beyond the frame is clipped.
  camera_at(5, 250);
  draw_surface_radar_map(560, 420, 660, 520);  // centre (610, 470)
  EXPECT_EQ(g_terrain_reload, 1);
  EXPECT_EQ(screen[470 * 640 + 610], g_surface_colour_map.at(5, 250));
  EXPECT_EQ(screen[470 * 640 + 605], g_surface_colour_map.at(0, 250));
  // Pixel 639 is the last column of the frame, 29 right of the centre: 5 + 29 = 34. Row 475 is 5
  // below it, which is the map's last row, 255.
  EXPECT_EQ(screen[475 * 640 + 639], g_surface_colour_map.at(34, 255));
  EXPECT_EQ(screen[476 * 640 + 610], 0xEE) << "beyond row 255";
  EXPECT_EQ(screen[470 * 640 + 604], 0xEE) << "before column 0";
  std::copy(rows, rows + kRowTableEntries, g_screen_rows);
  g_screen_width = width;
  g_screen_height = height;
}

}  // namespace
