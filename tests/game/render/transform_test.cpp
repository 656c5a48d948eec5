#include "render/transform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "raster/lanes.h"
#include "render/clipper.h"
#include "shell/startup.h"
#include "tools/models_data.h"
#include "tools/sintab_data.h"
#include "world/groups.h"
#include "world/mesh.h"

namespace {

constexpr int32_t kHalfWidth = 320, kHalfHeight = 240;
const Vec3 kAhead = {0, 0, kFixedOne30};

Matrix34 placed_at(int32_t x, int32_t y, int32_t z) {
  Matrix34 m;
  matrix_identity(&m);
  m.m[0][3] = x;
  m.m[1][3] = y;
  m.m[2][3] = z;
  return m;
}

class Transform : public ::testing::Test {
 protected:
  void SetUp() override {
    clipper_reset();
    transform_faults_reset();
    light_ = g_light_direction;
    lanes_limit(8);
    std::copy(g_sine_table, g_sine_table + kSineTableEntries, sines_);
  }
  void TearDown() override {
    std::copy(sines_, sines_ + kSineTableEntries, g_sine_table);
    g_light_direction = light_;
    lanes_limit(8);
    transform_faults_reset();
    clipper_reset();
    if (g_log_file) std::fclose(g_log_file);
    g_log_file = nullptr;
    g_log_level = 0;
  }

  // Makes every face of the mesh a candidate, as the object renderer's marking does, and
  // transforms it for an object mesh into the start of the vertex buffer.
  static void transform(Mesh* mesh, const Matrix34& camera) {
    for (RenderItem* item = mesh->elements; item; item = item->next) item->flags = (item->flags | kFaceVisible) & ~kFaceReversed;
    RenderItem* lists[] = {mesh->elements, nullptr};
    transform_faces(lists, *mesh, g_screen_vertices, camera, camera, kHalfWidth, kHalfHeight, 5,
                    mesh->vertex_shift - 3, kAhead);
  }

  // A mesh of n points (shift 3: packed values are world units x 4) and no faces yet.
  static MeshPtr mesh_of(int points) {
    MeshPtr m(mesh_new());
    mesh_set_name(m.get(), "TEST");
    m->vertex_shift = 3;
    m->distance_limit = 0x1FFFFFFF;
    mesh_alloc_points(m.get(), points);
    return m;
  }

  static MeshFace* add_face(Mesh* m, std::vector<int16_t> indices, uint32_t flags, int16_t normal_z, int32_t radius) {
    MeshFace* f = mesh_add_face(m, static_cast<int>(indices.size()), false, 0);
    std::copy(indices.begin(), indices.end(), f->indices);
    f->flags = flags;
    f->normal[2] = normal_z;
    f->radius = radius;
    return f;
  }

  std::string log_text() {
    std::string text;
    std::rewind(g_log_file);
    for (int c; (c = std::fgetc(g_log_file)) != EOF;) text += static_cast<char>(c);
    return text;
  }

  const Vec3* light_ = nullptr;
  int32_t sines_[kSineTableEntries] = {};
};

TEST_F(Transform, FacesAreCulledOnTheirSphereTheirSizeAndTheirFacing) {
  // One face at the model's origin, seen from the camera placed by (x, y, z). Radius r in
  // world units is 4r at object scale. The normal points away from a viewer in front.
  struct Case {
    const char* name;
    uint32_t flags;
    int16_t normal_z;
    int32_t radius, x, y, z, limit;
    bool visible, reversed;
  } cases[] = {
      {"front face ahead", 0, 32767, 10, 0, 0, 1000, 0x1FFFFFFF, true, false},
      {"back face", 0, -32767, 10, 0, 0, 1000, 0x1FFFFFFF, false, false},
      {"double-sided back face", kFaceDoubleSided, -32767, 10, 0, 0, 1000, 0x1FFFFFFF, true, true},
      {"sphere behind", kFaceDoubleSided, 32767, 10, 0, 0, -41, 0x1FFFFFFF, false, false},
      {"sphere reaching the eye", kFaceDoubleSided, 32767, 10, 0, 0, -39, 0x1FFFFFFF, true, true},
      {"192 radii away", 0, 32767, 1, 0, 0, 768, 0x1FFFFFFF, true, false},
      {"beyond 192 radii", 0, 32767, 1, 0, 0, 769, 0x1FFFFFFF, false, false},
      {"beyond 192 radii, exempt", kFaceNoSizeCull, 32767, 1, 0, 0, 769, 0x1FFFFFFF, true, false},
      {"a projectile", kObjectFlagBase | kItemProjectile, 32767, 1, 0, 0, 769, 0x1FFFFFFF, true, false},
      {"another object", kObjectFlagBase, 32767, 1, 0, 0, 769, 0x1FFFFFFF, false, false},
      {"at the limit", 0, 32767, 10, 0, 0, 1000, 1000, true, false},
      {"beyond the limit", 0, 32767, 10, 0, 0, 1000, 999, false, false},
      {"limit 0", kFaceNoSizeCull, 32767, 10, 0, 0, 1000, 0, false, false},
      {"x beyond the limit", 0, 32767, 10, 996, 0, 990, 995, false, false},
      {"y beyond the limit", 0, 32767, 100, 0, 996, 990, 995, false, false},  // inside the top plane
      {"inside the right plane", 0, 32767, 10, 1039, 0, 1000, 0x1FFFFFFF, true, false},
      {"right of the view", 0, 32767, 10, 1040, 0, 1000, 0x1FFFFFFF, false, false},
      {"inside the top plane", 0, 32767, 10, 0, 779, 1000, 0x1FFFFFFF, true, false},  // 779 x 4/3 = 1038
      {"above the view", 0, 32767, 10, 0, 780, 1000, 0x1FFFFFFF, false, false},
      {"a billboard is only marked", kFaceAnimated, -32767, 10, 0, 0, 1000, 0x1FFFFFFF, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MeshPtr m = mesh_of(4);
    m->distance_limit = c.limit;
    MeshFace* f = add_face(m.get(), {0, 1, 2, 3, 0}, c.flags | kFaceClosed, c.normal_z, c.radius);
    for (int i = 0; i < 4; ++i) g_screen_vertices[i].state = 0x80;
    transform(m.get(), placed_at(c.x, c.y, c.z));
    EXPECT_EQ((f->flags & kFaceVisible) != 0, c.visible);
    EXPECT_EQ((f->flags & kFaceReversed) != 0, c.reversed);
    EXPECT_EQ(f->view_position.z, c.z);
    const bool marked = c.visible && !(c.flags & kItemNotTransformed);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(g_screen_vertices[i].state, marked ? kVertexUsed : 0) << i;
  }
}

TEST_F(Transform, VerticesOfGouraudFacesAreShaded) {
  // Points 0 and 1 belong to a Gouraud face, 0, 3 and 4 to a flat one; 2 to both.
  MeshPtr m = mesh_of(5);
  m->points[0].normal[2] = 127;   // toward the light behind the viewer: bright
  m->points[1].normal[2] = -127;  // away from it: dark
  MeshFace* gouraud = add_face(m.get(), {0, 1, 2, 0}, kFaceShaded | kFaceClosed, 32767, 100);
  MeshFace* flat = add_face(m.get(), {0, 3, 4, 2, 0}, kFaceClosed, 32767, 100);
  for (int i = 0; i < 5; ++i) g_screen_vertices[i].shade = g_screen_vertices[i].shade2 = 777;
  transform(m.get(), placed_at(0, 0, 1000));
  ASSERT_TRUE(gouraud->flags & flat->flags & kFaceVisible);
  EXPECT_EQ(g_screen_vertices[0].state, kVertexUsed | kVertexShaded);
  EXPECT_EQ(g_screen_vertices[0].shade, 0x3FBFFF);
  EXPECT_EQ(g_screen_vertices[0].shade2, 32508);  // the specular term of a normal along the view
  EXPECT_EQ(g_screen_vertices[1].shade, 0x3FFF);
  EXPECT_EQ(g_screen_vertices[1].shade2, 0);
  EXPECT_EQ(g_screen_vertices[2].state, kVertexUsed | kVertexShaded);
  EXPECT_EQ(g_screen_vertices[3].state, kVertexUsed);
  EXPECT_EQ(g_screen_vertices[3].shade, 777);
}

TEST_F(Transform, SpecularTermOfTheViewVector) {
  // (normal x 256) . (high halves of the view vector), summed in 16 bits, times 4 and
  // clamped; nothing when negative.
  constexpr int32_t kMax = 0x7FFFFFFF;
  struct Case {
    const char* name;
    int8_t normal[3];
    Vec3 view;
    uint16_t shade2;
  } cases[] = {
      {"along the view", {0, 0, 127}, kAhead, 32508},
      {"against the view", {0, 0, -127}, kAhead, 0},
      {"sideways", {127, 0, 0}, kAhead, 0},
      {"clamped", {127, 127, 127}, {kFixedOne30, kFixedOne30, kFixedOne30}, 0xFFFF},
      {"a 16-bit sum that wraps negative", {127, 127, 127}, {kMax, kMax, kMax}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MeshPtr m = mesh_of(3);
    for (int i = 0; i < 3; ++i) std::copy(c.normal, c.normal + 3, m->points[i].normal);
    MeshFace* f = add_face(m.get(), {0, 1, 2, 0}, kFaceClosed | kFaceVisible, 32767, 100);
    for (int i = 0; i < 3; ++i) g_screen_vertices[i].shade2 = 777;
    RenderItem* lists[] = {m->elements, nullptr};
    const Matrix34 camera = placed_at(0, 0, 1000);
    transform_faces(lists, *m, g_screen_vertices, camera, camera, kHalfWidth, kHalfHeight, 5, 0, c.view);
    ASSERT_TRUE(f->flags & kFaceVisible);
    EXPECT_EQ(g_screen_vertices[0].shade2, c.shade2);
  }
}

TEST_F(Transform, OrientationRowsTurnNormalsAndItsColumnsTheLight) {
  // The orientation turns model x to camera z (and model z to camera -x). A face and its
  // vertices facing model x face away from the eye, and the light (camera -z, from behind
  // the eye) falls on them from model -x. Read the other way round, the face would face
  // the eye and the light its back.
  Matrix34 turn = {};
  turn.m[0][2] = -kFixedOne30;
  turn.m[1][1] = kFixedOne30;
  turn.m[2][0] = kFixedOne30;
  const Matrix34 camera = placed_at(0, 0, 1000);

  MeshPtr m = mesh_of(3);
  for (int i = 0; i < 3; ++i) m->points[i].normal[0] = 127;
  MeshFace* f = add_face(m.get(), {0, 1, 2, 0}, kFaceClosed | kFaceShaded | kFaceVisible, 0, 100);
  f->normal[0] = 32767;
  RenderItem* lists[] = {m->elements, nullptr};
  transform_faces(lists, *m, g_screen_vertices, camera, turn, kHalfWidth, kHalfHeight, 5, 0, kAhead);
  ASSERT_TRUE(f->flags & kFaceVisible);
  EXPECT_FALSE(f->flags & kFaceReversed);
  EXPECT_EQ(f->shade, 63);
  EXPECT_EQ(g_screen_vertices[0].shade, 0x3FBFFF);

  // The same on terrain, whose face centres are (high products) / 8 and whose vertex shade
  // comes from (high products of normal << 24 and the light) / 64: its normals have the unit
  // 127, so that one toward the light is as bright as the mesh's above, one away darkest and
  // a half-length one between (0x3FFFFF - (0x200000 - 2^19)), with no wrap of the shade.
  struct Case {
    int8_t normal;
    int32_t shade;
  } cases[] = {{127, 0x3FBFFF}, {32, 0x27FFFF}, {-127, 0x3FFF}};
  for (const Case& c : cases) {
    TerrainVertex vertices[3] = {{-100, 0, 0}, {100, 0, 0}, {0, 100, 0}};
    for (TerrainVertex& v : vertices) v.normal[0] = c.normal;
    MeshPtr holder = mesh_of(0);
    MeshFace* t = add_face(holder.get(), {0, 1, 2, 0}, kFaceShaded | kFaceVisible, 0, 10);
    t->normal[0] = 32767;
    t->position = {0, 0, 800};
    TerrainMesh terrain;
    terrain.vertex_count = 3;
    terrain.vertices = vertices;
    terrain.faces = t;
    terrain.distance_limit = 0x1FFFFFFF;
    transform_terrain(terrain, g_screen_vertices, camera, turn, kHalfWidth, kHalfHeight);
    ASSERT_TRUE(t->flags & kFaceVisible);
    EXPECT_EQ(t->view_position.z, 1000 + 199 / 8);
    EXPECT_EQ(t->shade, 39);  // 63 - ((-2048 >> 8) + 32 AND 62)
    EXPECT_EQ(g_screen_vertices[0].shade, c.shade) << int{c.normal};
  }
}

TEST_F(Transform, FlatShadeFollowsTheLight) {
  struct Case {
    int32_t light_z;
    int16_t shade;
  } cases[] = {{-kFixedOne30, 63}, {0, 31}, {kFixedOne30, 1}};
  for (const Case& c : cases) {
    const Vec3 light = {0, 0, c.light_z};
    g_light_direction = &light;
    MeshPtr m = mesh_of(3);
    MeshFace* f = add_face(m.get(), {0, 1, 2, 0}, kFaceClosed, 32767, 100);
    MeshFace* effect = add_face(m.get(), {0, 1, 2, 0}, kFaceClosed | kFaceEffect, 32767, 100);
    effect->shade = 5;
    transform(m.get(), placed_at(0, 0, 1000));
    EXPECT_EQ(f->shade, c.shade) << c.light_z;
    EXPECT_EQ(effect->shade, 5);
  }
}

TEST_F(Transform, VerticesLandWhereAPlainProjectionPutsThem) {
  sintab_compute(g_sine_table);  // the fixture puts the table back
  std::mt19937 random(23);
  std::uniform_int_distribution<int> coordinate(-6000, 6000), angle(0, 0xFFFF);
  for (int trial = 0; trial < 50; ++trial) {
    Matrix34 camera;
    matrix_identity(&camera);
    matrix_rotate_x(&camera, angle(random));
    matrix_rotate_y(&camera, angle(random));
    matrix_rotate_z(&camera, angle(random));
    camera.m[2][3] = 30000;  // every point in front
    MeshPtr m = mesh_of(3);
    m->vertex_shift = 5;
    for (int i = 0; i < 3; ++i) {
      m->points[i].x = static_cast<int16_t>(coordinate(random));
      m->points[i].y = static_cast<int16_t>(coordinate(random));
      m->points[i].z = static_cast<int16_t>(coordinate(random));
    }
    MeshFace* f = add_face(m.get(), {0, 1, 2, 0}, kFaceClosed | kFaceDoubleSided | kFaceNoSizeCull, 0, 5000);
    transform(m.get(), camera);
    ASSERT_TRUE(f->flags & kFaceVisible) << trial;
    ASSERT_NE(clip_polygon(*f, g_screen_vertices, 8, 0), nullptr);
    for (int i = 0; i < 3; ++i) {
      const ScreenVertex& v = g_screen_vertices[i];
      // Shift 5: the packed values are model units / 32, which are world units.
      const double p[3] = {double(m->points[i].x), double(m->points[i].y), double(m->points[i].z)};
      double exact[3];
      for (int r = 0; r < 3; ++r)
        exact[r] = (camera.m[r][0] * p[0] + camera.m[r][1] * p[1] + camera.m[r][2] * p[2]) / 1073741824.0 + camera.m[r][3];
      EXPECT_NEAR(v.x, exact[0], 3.0);
      EXPECT_NEAR(v.y, exact[1], 3.0);
      EXPECT_NEAR(v.z, exact[2], 3.0);
      if (v.outcode) continue;  // clamped to the view
      const ViewWindow& w = g_view_window;
      EXPECT_NEAR(v.sx, w.centre_x * 16 + double(v.x) * w.half_width * 16 / v.z, 1.0);
      EXPECT_NEAR(v.sy, w.centre_y * 16 - double(v.y) * w.half_width * 16 / v.z, 1.0);
    }
  }
}

// Camera coordinates exactly as the wide formula gives them, for vertex shifts of both signs
// (a negative one flooring) and past a coordinate's width, and for face centres at every
// scale: the high halves of 128-bit products, summed, saturated to 32 bits.
TEST_F(Transform, ShiftedCoordinatesMatchTheWideFormula) {
  auto floor_scale = [](__int128 v, int shift) { return shift >= 0 ? v * (__int128{1} << shift) : v >> -shift; };
  Matrix34 camera;
  const int32_t rows[3][4] = {{0x3FFFFFFF, -12345677, 987653, -70001},
                              {-0x40000000, 0x2AAAAAAB, -3, 99999},
                              {77777, -0x7FFFFFFF, 0x7FFFFFFF, 1 << 30}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) camera.m[r][c] = rows[r][c];
  const int16_t coordinates[][3] = {{1, -1, 3}, {-32768, 32767, -5}, {-7, 7, -32768}, {32767, -32768, 32767}};
  for (int shift : {-40, -31, -17, -4, -1, 0, 1, 2, 15, 16, 17, 31, 40}) {
    MeshPtr m = mesh_of(4);
    m->vertex_shift = static_cast<int16_t>(shift + 3);
    for (int i = 0; i < 4; ++i) {
      m->points[i].x = coordinates[i][0];
      m->points[i].y = coordinates[i][1];
      m->points[i].z = coordinates[i][2];
    }
    add_face(m.get(), {0, 1, 2, 3}, kFaceDoubleSided | kFaceNoSizeCull, 0, 0x7FFFFFF);
    m->distance_limit = -1;
    for (RenderItem* item = m->elements; item; item = item->next) item->flags |= kFaceVisible;
    RenderItem* lists[] = {m->elements, nullptr};
    const Matrix34 at = placed_at(0, 0, 1 << 28);
    transform_faces(lists, *m, g_screen_vertices, camera, at, kHalfWidth, kHalfHeight, 5, shift, kAhead);
    const int clamped = std::clamp(shift, -31, 31);
    for (int i = 0; i < 4; ++i) {
      const ScreenVertex& v = g_screen_vertices[i];
      ASSERT_TRUE(v.state & kVertexUsed) << shift;
      const int32_t got[3] = {v.x, v.y, v.z};
      for (int r = 0; r < 3; ++r) {
        __int128 sum = camera.m[r][3];
        for (int k = 0; k < 3; ++k) sum += (__int128{camera.m[r][k]} * floor_scale(coordinates[i][k], clamped)) >> 32;
        EXPECT_EQ(got[r], static_cast<int32_t>(std::clamp<__int128>(sum, INT32_MIN, INT32_MAX)))
            << "shift " << shift << ", point " << i << ", row " << r;
      }
    }
  }
  // A face centre's depth, scaled by 2^(2 - scale), before any cull.
  for (int scale : {0, 1, 2, 3, 5, 6}) {
    for (const Vec3& centre : {Vec3{-123457, 98765, -4321}, Vec3{INT32_MAX, INT32_MIN, INT32_MAX}, Vec3{-1, -1, -1}}) {
      MeshPtr m = mesh_of(3);
      MeshFace* f = add_face(m.get(), {0, 1, 2}, kFaceDoubleSided | kFaceNoSizeCull | kFaceVisible, 0, 1);
      f->position = centre;
      RenderItem* lists[] = {m->elements, nullptr};
      transform_faces(lists, *m, g_screen_vertices, camera, camera, kHalfWidth, kHalfHeight, scale, 0, kAhead);
      const int32_t c[3] = {centre.x, centre.y, centre.z};
      __int128 sum = 0;
      for (int k = 0; k < 3; ++k) sum += (int64_t{camera.m[2][k]} * c[k]) >> 32;
      sum = floor_scale(sum, 2 - scale) + camera.m[2][3];
      EXPECT_EQ(f->view_position.z, static_cast<int32_t>(std::clamp<__int128>(sum, INT32_MIN, INT32_MAX)))
          << "scale " << scale << ", centre " << centre.x;
    }
  }
}

// y_clip, y x half width / half height, truncated as integer division truncates, for heights
// and positions of every size; and every vertex of a visible face transformed, once.
TEST_F(Transform, YClipIsTheTruncatedQuotient) {
  std::mt19937 random(41);
  for (int32_t half_height : {240, 7, 1, 100000, 0x7FFFFFFF}) {
    for (int trial = 0; trial < 40; ++trial) {
      MeshPtr m = mesh_of(30);
      m->vertex_shift = int16_t(3 + trial % 12);  // coordinates up to 2^26: products beyond 32 bits
      for (int i = 0; i < 30; ++i) {
        m->points[i].x = static_cast<int16_t>(random());
        m->points[i].y = static_cast<int16_t>(random());
        m->points[i].z = static_cast<int16_t>(random());
      }
      for (int16_t i = 0; i < 30; i += 3)
        add_face(m.get(), {i, int16_t(i + 1), int16_t(i + 2)}, kFaceDoubleSided | kFaceNoSizeCull, 0, 0x7FFFFFF);
      const Matrix34 camera = placed_at(0, 0, 1 << 28);
      for (RenderItem* item = m->elements; item; item = item->next) item->flags |= kFaceVisible;
      RenderItem* lists[] = {m->elements, nullptr};
      transform_faces(lists, *m, g_screen_vertices, camera, camera, kHalfWidth, half_height, 5, m->vertex_shift - 3, kAhead);
      for (int i = 0; i < 30; ++i) {
        const ScreenVertex& v = g_screen_vertices[i];
        ASSERT_TRUE(v.state & kVertexUsed) << i;
        const int64_t p = int64_t{v.y} * kHalfWidth, q = p / half_height;
        ASSERT_EQ(v.y_clip, std::clamp<int64_t>(q, INT32_MIN, INT32_MAX)) << v.y << " / " << half_height;
      }
    }
  }
}

// The vector paths, four and eight vertices at a time, give every record field for field as the scalar
// one: saturated coordinates, every shift it takes, y_clip quotients near and past what the
// reciprocal vouches for, a negative half height (a zero one culls every face), negative
// coordinates, normals at their extremes, shaded and unshaded vertices, groups of eight and four
// and the vertices left over.
TEST_F(Transform, VectorLanesMatchTheScalarPath) {
  constexpr int32_t kMax = INT32_MAX, kMin = INT32_MIN;
  struct Case {
    const char* name;
    int shift;
    int32_t half_width, half_height;
    int32_t rows[3][4];
    Vec3 light, view;
  } cases[] = {
      {"a plain view", -1, 320, 240, {{1 << 30, 0, 0, 0}, {0, 1 << 30, 0, 0}, {0, 0, 1 << 30, 5000}}, kAhead, kAhead},
      {"the widest light and view", 2, 320, 240, {{1 << 30, 0, 0, 0}, {0, 1 << 30, 0, 0}, {0, 0, 1 << 30, 5000}},
       {kMax, kMin, kMax}, {kMax, kMax, kMax}},
      {"the narrowest light and view", 2, 320, 240, {{1 << 30, 0, 0, 0}, {0, 1 << 30, 0, 0}, {0, 0, 1 << 30, 5000}},
       {kMin, kMin, kMin}, {kMin, kMin, kMin}},
      {"x and z at the edges of 32 bits", 0, 320, 240,
       {{1 << 30, 0, 0, kMax - 4000}, {0, 1 << 12, 0, -77}, {0, 0, -(1 << 30), kMin + 4000}}, kAhead, kAhead},
      {"saturated coordinates", 16, 320, 240,
       {{kMax, kMin, kMax, kMax}, {kMin, kMax, -7, kMin}, {kMax, kMax, kMax, kMax}}, {kMin, kMax, 1}, {kMax, kMin, -1}},
      {"x and z saturated, y within reach", 16, 320, 240,
       {{kMax, kMax, kMax, kMax}, {0, 1 << 12, 0, 0}, {kMin, kMin, kMin, kMin}}, kAhead, kAhead},
      {"coordinates just inside 32 bits", 0, 320, 240,
       {{1 << 30, 3, -5, kMax - 20000}, {-(1 << 30), 7, 1, kMin + 20000}, {1 << 29, 1 << 29, 1 << 29, 0}},
       {kMax, kMax, kMax}, {kMin, kMin, kMin}},
      {"right shifts", -31, 320, 240, {{kMax, 1, 1, -9}, {1, kMax, 1, 9}, {1, 1, kMax, 100}}, kAhead, kAhead},
      {"a right shift of 17", -17, 320, 240, {{kMin, kMax, kMin, 0}, {kMax, kMin, kMax, 0}, {kMax, 0, 0, 1}},
       kAhead, kAhead},
      {"products beyond 32 bits", 15, 320, 240,
       {{0x3FFFFFFF, -12345677, 987653, -70001}, {-0x40000000, 0x2AAAAAAB, -3, 99999}, {77777, -kMax, kMax, 1 << 30}},
       {kFixedOne30, -kFixedOne30, 0}, {0, kFixedOne30, -kFixedOne30}},
      {"half height 1: quotients beyond the reciprocal's", 8, 320, 1,
       {{1 << 30, 0, 0, 0}, {0, 1 << 30, 0, 0}, {0, 0, 1 << 30, 0}}, kAhead, kAhead},
      {"half height 7", 4, 320, 7, {{1 << 30, 0, 0, 0}, {0, 1 << 30, 0, -3}, {0, 0, 1 << 30, 0}}, kAhead, kAhead},
      {"the widest half height", 16, kMax, kMax, {{1 << 30, 0, 0, 0}, {0, 1 << 30, 0, 0}, {0, 0, 1 << 30, 0}},
       kAhead, kAhead},
      {"y x half width beyond 32 bits", 12, 100000, 240,
       {{1 << 30, 0, 0, 0}, {0, 1 << 30, 0, 0}, {0, 0, 1 << 30, 0}}, kAhead, kAhead},
      {"negative half height", 0, 320, -240, {{1 << 30, 0, 0, 0}, {0, 1 << 30, 0, -5}, {0, 0, 1 << 30, 0}}, kAhead,
       kAhead},
      {"negative half width", 3, -320, 240, {{1 << 30, 0, 0, 0}, {0, 1 << 30, 0, 0}, {0, 0, 1 << 30, 0}}, kAhead,
       kAhead},
      {"a wide shift", 17, 320, 240, {{1 << 30, 0, 0, 0}, {0, 1 << 30, 0, 0}, {0, 0, 1 << 30, 0}}, kAhead, kAhead},
  };
  constexpr int kPoints = 4 * 13 + 3;  // whole groups of four or eight and some left over
  const int16_t extremes[] = {0, 1, -1, 2, -2, 255, -256, 32767, -32768, 12345, -23456, 7, -7};
  const int8_t normals[] = {0, 1, -1, 127, -128, 64, -65, 100, -100};
  std::mt19937 random(7);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MeshPtr m = mesh_of(kPoints);
    m->vertex_shift = static_cast<int16_t>(c.shift + 3);
    m->distance_limit = -1;
    for (int i = 0; i < kPoints; ++i) {
      MeshPoint& p = m->points[i];
      const bool table = i < 26;
      p.x = table ? extremes[i % 13] : static_cast<int16_t>(random());
      p.y = table ? extremes[(i * 5 + 3) % 13] : static_cast<int16_t>(random());
      p.z = table ? extremes[(i * 7 + 1) % 13] : static_cast<int16_t>(random());
      for (int k = 0; k < 3; ++k)  // the first eight at the extremes: specular sums beyond 16 bits
        p.normal[k] = i < 4 ? 127 : i < 8 ? -128 : table ? normals[(i + 4 * k) % 9] : static_cast<int8_t>(random());
    }
    // Faces that list every vertex, out of order (17 is prime to kPoints); every other one shaded.
    auto spread = [](int j) { return static_cast<int16_t>(j * 17 % kPoints); };
    for (int i = 0; i < kPoints; i += 3)
      add_face(m.get(), {spread(i), spread((i + 1) % kPoints), spread((i + 2) % kPoints)},
               kFaceDoubleSided | kFaceNoSizeCull | (i % 2 ? kFaceShaded : 0), 0, 0x7FFFFFFF);
    Matrix34 camera;
    for (int r = 0; r < 3; ++r)
      for (int k = 0; k < 4; ++k) camera.m[r][k] = c.rows[r][k];
    Matrix34 orientation = camera;
    orientation.m[0][1] = kMin;
    orientation.m[2][0] = kMax;
    g_light_direction = &c.light;
    // Scalar, four lanes, and eight where the processor has them.
    ScreenVertex got[3][kPoints];
    for (int lanes = 0; lanes < 3; ++lanes) {
      lanes_limit(lanes == 0 ? 1 : lanes == 1 ? 4 : 8);
      for (int i = 0; i < kPoints; ++i) {
        std::memset(static_cast<void*>(&g_screen_vertices[i]), 0x5A, sizeof(ScreenVertex));
        g_screen_vertices[i].shade2 = 0x1234;
      }
      for (RenderItem* item = m->elements; item; item = item->next) item->flags |= kFaceVisible;
      RenderItem* lists[] = {m->elements, nullptr};
      transform_faces(lists, *m, g_screen_vertices, camera, orientation, c.half_width, c.half_height, 5, c.shift,
                      c.view);
      std::copy(g_screen_vertices, g_screen_vertices + kPoints, got[lanes]);
    }
    for (int lanes = 1; lanes < 3; ++lanes) {
      SCOPED_TRACE(lanes == 1 ? "four lanes" : "eight lanes");
      for (int i = 0; i < kPoints; ++i) {
        const ScreenVertex &a = got[0][i], &b = got[lanes][i];
        ASSERT_TRUE(a.state & kVertexUsed) << i;
        EXPECT_EQ(std::tie(a.x, a.y, a.z, a.y_clip, a.shade, a.shade2, a.state, a.outcode),
                  std::tie(b.x, b.y, b.z, b.y_clip, b.shade, b.shade2, b.state, b.outcode))
            << "vertex " << i << ": " << a.x << " " << a.y << " " << a.z << " " << a.y_clip << " against " << b.x << " "
            << b.y << " " << b.z << " " << b.y_clip;
        EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << i;
      }
    }
  }
}

// One vertex whose depth leaves 32 bits sends its group of lanes to the scalar path whichever
// lane it takes, the last group's (whose other lanes read vertex 0) included, down to a last
// group of one: the rest of the group keeps the scalar path's values.
TEST_F(Transform, AVertexBeyond32BitsSendsItsGroupToTheScalarPathFromAnyLane) {
  Matrix34 camera;
  matrix_identity(&camera);
  camera.m[2][3] = 0x7FFFFFFF - 4000;  // z = 32767 takes it past 32 bits
  for (int points : {9, 11}) {  // groups of 8 and 1 or 3; of 4, 4 and 1 or 3
    MeshPtr m = mesh_of(points);
    m->distance_limit = -1;
    for (int i = 0; i < points; ++i) {
      MeshPoint& p = m->points[i];
      p.x = static_cast<int16_t>(7 * i);
      p.y = static_cast<int16_t>(-3 * i);
      p.z = static_cast<int16_t>(100 + i);
      p.normal[2] = static_cast<int8_t>(100 - 9 * i);
    }
    for (int i = 0; i < points; i += 3)
      add_face(m.get(), {int16_t(i), int16_t((i + 1) % points), int16_t((i + 2) % points)},
               kFaceDoubleSided | kFaceNoSizeCull | kFaceShaded, 0, 0x7FFFFFFF);
    for (int big = 0; big < points; ++big) {
      m->points[big].z = 32767;
      ScreenVertex got[3][11];
      for (int w = 0; w < 3; ++w) {
        lanes_limit(w == 0 ? 1 : w == 1 ? 4 : 8);
        for (RenderItem* item = m->elements; item; item = item->next) item->flags |= kFaceVisible;
        RenderItem* lists[] = {m->elements, nullptr};
        transform_faces(lists, *m, g_screen_vertices, camera, camera, 320, 240, 5, 0, kAhead);
        std::copy(g_screen_vertices, g_screen_vertices + points, got[w]);
      }
      for (int w = 1; w < 3; ++w)
        for (int i = 0; i < points; ++i) {
          const ScreenVertex &a = got[0][i], &b = got[w][i];
          EXPECT_EQ(std::tie(a.x, a.y, a.z, a.y_clip, a.shade, a.shade2, a.outcode),
                    std::tie(b.x, b.y, b.z, b.y_clip, b.shade, b.shade2, b.outcode))
              << "vertex " << i << " of " << points << " with " << big << " beyond, "
              << (w == 1 ? "four" : "eight") << " lanes";
        }
      EXPECT_EQ(got[0][big].z, 0x7FFFFFFF) << "saturated";
      EXPECT_NE(got[0][(big + 1) % points].z, 0x7FFFFFFF);
      m->points[big].z = static_cast<int16_t>(100 + big);
    }
  }
  lanes_limit(8);
}

TEST_F(Transform, TheDataBuildersModelsShowTheSideFacingTheEye) {
  // A box 1000 ahead shows its near face only, wound so that from its top vertex the list
  // goes down the left side (counter-clockwise on the screen).
  ModelSpec box;
  box.shape = ModelShape::kBox;
  box.size[0] = box.size[1] = box.size[2] = 100;
  box.distance_limit = 0x1FFFFFFF;
  MeshPtr m(model_build(box));
  transform(m.get(), placed_at(0, 0, 1000));
  MeshFace* shown = nullptr;
  int visible = 0;
  for (RenderItem* item = m->elements; item; item = item->next)
    if (item->flags & kFaceVisible) {
      ++visible;
      shown = static_cast<MeshFace*>(item);
    }
  ASSERT_EQ(visible, 1);
  EXPECT_EQ(shown->view_position.z, 900);
  ScreenVertex** list = clip_polygon(*shown, g_screen_vertices, m->point_count + 5, 0);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(g_clip_count, 4);
  int64_t area = 0;
  for (int i = 0; i < 4; ++i) {
    const ScreenVertex& a = *list[i];
    const ScreenVertex& b = *list[(i + 1) % 4];
    area += int64_t{a.sx} * b.sy - int64_t{b.sx} * a.sy;
  }
  EXPECT_LT(area, 0);

  // A sphere ahead shows the faces of its near half (near enough that the small faces at
  // its poles are not culled for their size).
  ModelSpec ball = box;
  ball.shape = ModelShape::kSphere;
  ball.sides = 8;
  m.reset(model_build(ball));
  transform(m.get(), placed_at(0, 0, 10000));
  int faces = 0;
  visible = 0;
  for (RenderItem* item = m->elements; item; item = item->next, ++faces) {
    if (!(item->flags & kFaceVisible)) continue;
    ++visible;
    EXPECT_LT(item->view_position.z, 10000);
  }
  EXPECT_EQ(visible, faces / 2);  // the rings meet at the equator
}

TEST_F(Transform, BadModelsDrawNothingOutsideTheBuffers) {
  g_log_file = std::tmpfile();
  g_log_level = 2;
  // An index past the vertex count and a face of 300 indices: not drawn; the good face is.
  MeshPtr m = mesh_of(4);
  MeshFace* good = add_face(m.get(), {0, 1, 2, 0}, kFaceClosed, 32767, 100);
  MeshFace* past = add_face(m.get(), {0, 1, 9, 0}, kFaceClosed, 32767, 100);
  std::vector<int16_t> many(300, 3);
  MeshFace* big = add_face(m.get(), many, 0, 32767, 100);
  for (int frame = 0; frame < 2; ++frame) {
    for (int i = 0; i < 4; ++i) g_screen_vertices[i].state = 0;
    transform(m.get(), placed_at(0, 0, 1000));
    EXPECT_TRUE(good->flags & kFaceVisible);
    EXPECT_FALSE(past->flags & kFaceVisible);
    EXPECT_FALSE(big->flags & kFaceVisible);
    EXPECT_EQ(g_screen_vertices[3].state, 0);  // only the bad faces use it
  }
  EXPECT_EQ(log_text(), "Model TEST: a face with vertex 9 of 4, not drawn\n");

  // Vertices that do not fit the rest of the buffer: nothing is drawn or written.
  for (ScreenVertex& v : g_screen_vertices) v.state = 0x55;
  MeshPtr huge = mesh_of(5000);
  MeshFace* face = add_face(huge.get(), {0, 1, 2, 0}, kFaceClosed, 32767, 100);
  transform(huge.get(), placed_at(0, 0, 1000));
  EXPECT_FALSE(face->flags & kFaceVisible);
  MeshPtr tail = mesh_of(200);
  MeshFace* tail_face = add_face(tail.get(), {0, 1, 2, 0}, kFaceClosed, 32767, 100);
  tail_face->flags |= kFaceVisible;
  RenderItem* lists[] = {tail->elements, nullptr};
  const Matrix34 camera = placed_at(0, 0, 1000);
  transform_faces(lists, *tail, g_screen_vertices + 3900, camera, camera, kHalfWidth, kHalfHeight, 5, 0, kAhead);
  EXPECT_FALSE(tail_face->flags & kFaceVisible);
  tail_face->flags |= kFaceVisible;
  transform_faces(lists, *tail, g_screen_vertices + 3896, camera, camera, kHalfWidth, kHalfHeight, 5, 0, kAhead);
  EXPECT_TRUE(tail_face->flags & kFaceVisible);  // exactly fits
  for (int i = 0; i < 3896; ++i) ASSERT_EQ(g_screen_vertices[i].state, 0x55) << i;
  EXPECT_NE(log_text().find("Model TEST: 5000 vertices beyond the 4096 records left, not drawn\n"), std::string::npos);
}

TEST_F(Transform, TerrainTriangles) {
  // Radius r gives a sphere of 2r + 1; the size cull is 192 of them, 24 for flag 0x80000000,
  // on a distance divided by 8 with flag 0x20000000.
  struct Case {
    const char* name;
    uint32_t flags;
    int16_t normal_z;
    int32_t z;
    bool visible, marks_vertices;
  } cases[] = {
      {"ahead", 0, 32767, 4032, true, true},  // 192 x 21
      {"too small for its distance", 0, 32767, 4033, false, false},
      {"exempt", kFaceNoSizeCull, 32767, 4033, true, true},
      {"far terrain", kItemFarTerrain, 32767, 8 * 4032 + 7, true, true},
      {"far terrain, too small", kItemFarTerrain, 32767, 8 * 4033, false, false},
      {"an item: 24 radii and only marked", kObjectFlagBase, 32767, 504, true, false},
      {"an item too small", kObjectFlagBase, 32767, 505, false, false},
      {"back face", 0, -32767, 1000, false, false},
      {"back face without a facing test", kFaceLine, -32767, 1000, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TerrainVertex vertices[3] = {{-100, 0, 0}, {100, 0, 0}, {0, 100, 0}};
    MeshPtr holder = mesh_of(0);
    MeshFace* f = add_face(holder.get(), {0, 1, 2, 0}, c.flags | kFaceVisible, c.normal_z, 10);
    TerrainMesh terrain;
    terrain.vertex_count = 3;
    terrain.vertices = vertices;
    terrain.faces = f;
    terrain.distance_limit = 0x1FFFFFFF;
    const Matrix34 camera = placed_at(0, 0, c.z);
    transform_terrain(terrain, g_screen_vertices, camera, camera, kHalfWidth, kHalfHeight);
    EXPECT_EQ((f->flags & kFaceVisible) != 0, c.visible);
    EXPECT_EQ(g_screen_vertices[0].state != 0, c.marks_vertices);
    if (c.marks_vertices) {
      // (high half of the products) x 4: 100 x (2^30 - 1) / 2^32 rounds down to 24.
      EXPECT_EQ(g_screen_vertices[1].x, 96);
      EXPECT_EQ(g_screen_vertices[1].z, c.z);
      EXPECT_EQ(g_screen_vertices[0].x, -100);
    }
  }
}

// ---- the draw-list sort ----

RenderItem item(uint32_t flags, int32_t z, int32_t radius) {
  RenderItem i;
  i.flags = flags;
  i.view_position.z = z;
  i.radius = radius;
  return i;
}

TEST(DrawListSort, TwoItems) {
  constexpr uint32_t kObject = kObjectFlagBase, kEffect = kFaceEffect;
  struct Case {
    const char* name;
    RenderItem a, b;
    bool swapped;
  } cases[] = {
      {"far then near", item(0, 100, 1), item(0, 10, 1), false},
      {"near then far", item(0, 10, 1), item(0, 100, 1), true},
      {"overlapping, the object last", item(kObject, 50, 10), item(0, 50, 10), true},
      {"overlapping, the object already last", item(0, 50, 10), item(kObject, 50, 10), false},
      {"overlapping, the effect last", item(kEffect, 50, 10), item(0, 50, 10), true},
      {"overlapping, the effect already last", item(0, 50, 10), item(kEffect, 50, 10), false},
      {"two objects: the effect bit does not count", item(kObject, 50, 10), item(kObject | kEffect, 50, 10), true},
      {"same class overlapping, the farther first", item(kObject, 55, 10), item(kObject, 50, 10), false},
      {"same class at equal depth", item(0, 50, 10), item(0, 50, 10), true},
      {"separated: an object farther stays first", item(kObject, 100, 1), item(0, 10, 1), false},
      {"separated: an object nearer goes last", item(0, 10, 1), item(kObject, 100, 1), true},
      {"separated by exactly the radii", item(0, 30, 10), item(0, 50, 10), true},
      {"farther by exactly the radii", item(0, 70, 10), item(0, 50, 10), false},
      // At exactly the radii, only the far side still counts as overlapping.
      {"nearer by exactly the radii: separated", item(0, 30, 10), item(kObject, 50, 10), true},
      {"farther by exactly the radii: overlapping", item(kObject, 70, 10), item(0, 50, 10), true},
      // The sum of the radii is 2^31: the ranges overlap; in 32 bits they would not.
      {"radii summed in 64 bits", item(0, -100, 0x40000000), item(0, 0, 0x40000000), true},
  };
  for (const Case& c : cases) {
    RenderItem a = c.a, b = c.b;
    RenderItem* list[] = {&a, &b};
    sort_draw_list(list, 2);
    EXPECT_EQ(list[0], c.swapped ? &b : &a) << c.name;
  }
}

TEST(DrawListSort, ShortAndEqualLists) {
  sort_draw_list(nullptr, 0);
  RenderItem near = item(0, 10, 0);
  RenderItem* one[] = {&near};
  sort_draw_list(one, 1);
  EXPECT_EQ(one[0], &near);
  // Equal depths swap: each item moves ahead of the earlier ones.
  RenderItem a = item(0, 50, 5), b = item(0, 50, 5), c = item(0, 50, 5);
  RenderItem* three[] = {&a, &b, &c};
  sort_draw_list(three, 3);
  EXPECT_EQ(three[0], &c);
  EXPECT_EQ(three[1], &b);
  EXPECT_EQ(three[2], &a);
}

TEST(DrawListSort, SeparatedDepthsComeOutBackToFront) {
  std::mt19937 random(5);
  for (int n : {2, 3, 7, 8, 100, 1000, 4096}) {
    std::vector<RenderItem> items(static_cast<size_t>(n));
    std::vector<int32_t> depths(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) depths[static_cast<size_t>(i)] = i * 100 - 50000;
    std::shuffle(depths.begin(), depths.end(), random);
    std::vector<RenderItem*> list;
    for (int i = 0; i < n; ++i) {
      items[static_cast<size_t>(i)] = item(i % 3 ? 0 : kObjectFlagBase, depths[static_cast<size_t>(i)], 49);
      list.push_back(&items[static_cast<size_t>(i)]);
    }
    sort_draw_list(list.data(), n);
    for (int i = 1; i < n; ++i)
      ASSERT_GT(list[static_cast<size_t>(i - 1)]->view_position.z, list[static_cast<size_t>(i)]->view_position.z) << n;
  }
}

// The sort's order restated on the items themselves: a Shell sort halving its gap from n / 2,
// an item moving ahead while it must be drawn after the one a gap before it.
std::vector<RenderItem*> sorted_by_the_rule(std::vector<RenderItem*> list) {
  auto must_follow = [](const RenderItem& a, const RenderItem& b) {
    const int64_t az = a.view_position.z, bz = b.view_position.z, reach = int64_t{a.radius} + b.radius;
    if (az > bz + reach) return false;
    if (az <= bz - reach) return true;
    const bool a_object = a.flags & kObjectFlagBase, b_object = b.flags & kObjectFlagBase;
    if (a_object != b_object) return a_object;
    const bool a_effect = a.flags & kFaceEffect, b_effect = b.flags & kFaceEffect;
    if (!a_object && a_effect != b_effect) return a_effect;
    return az <= bz;
  };
  const int n = static_cast<int>(list.size());
  const int passes = std::bit_width(static_cast<unsigned>(n)) - 1;
  for (int pass = 0, gap = n / 2; pass < passes; ++pass, gap /= 2)
    for (int i = 0; i < n - gap; ++i)
      for (int j = i; j >= 0 && must_follow(*list[size_t(j)], *list[size_t(j + gap)]); j -= gap)
        std::swap(list[size_t(j)], list[size_t(j + gap)]);
  return list;
}

// The order, overlaps and classes included, against the rule.
TEST(DrawListSort, TheSameOrderAsTheRuleOnTheItems) {
  std::mt19937 random(11);
  const uint32_t kinds[] = {0, kFaceEffect, kObjectFlagBase, kObjectFlagBase | kFaceEffect, kFaceTextured};
  for (int n : {2, 3, 5, 17, 64, 255, 1000, 4096, 5000}) {
    for (int spread : {10, 1000, 1 << 30}) {
      std::vector<RenderItem> items(static_cast<size_t>(n));
      for (RenderItem& i : items) {
        i = item(kinds[random() % 5], int32_t(random() % uint32_t(spread)) - spread / 2, int32_t(random() % 200));
        if (random() % 50 == 0) i.radius = 0x7FFFFFFF;
      }
      std::vector<RenderItem*> got;
      for (RenderItem& i : items) got.push_back(&i);
      const std::vector<RenderItem*> want = sorted_by_the_rule(got);
      sort_draw_list(got.data(), n);
      ASSERT_EQ(got, want) << n << " items spread over " << spread;
    }
  }
}

// Lists whose depths and depth ranges lie at the edges of 32 bits and of +-2^29, and one past
// them: the same order as the rule.
TEST(DrawListSort, DepthsAndRangesAtTheEdgesOf32Bits) {
  constexpr uint32_t kObject = kObjectFlagBase, kEffect = kFaceEffect;
  constexpr int32_t kEdge = 1 << 29;
  constexpr int32_t kToInt32Min = INT32_MAX - kEdge + 1;  // from depth -2^29 down to INT32_MIN
  struct Case {
    const char* name;
    std::vector<RenderItem> items;
  } cases[] = {
      {"the deepest short depth", {item(0, kEdge - 1, 10), item(kObject, kEdge - 1, 10)}},
      {"one past the deepest", {item(0, kEdge, 10), item(kObject, kEdge, 10)}},
      {"the nearest short depth", {item(0, -kEdge, kEdge + 10), item(kEffect, kEdge - 1, kEdge + 10)}},
      {"one past the nearest", {item(0, -kEdge - 1, kEdge + 10), item(kEffect, kEdge - 1, kEdge + 10)}},
      {"a near end at INT32_MIN", {item(0, -kEdge, kToInt32Min), item(0, 0, 0)}},
      {"a near end one past INT32_MIN", {item(0, -kEdge, kToInt32Min + 1), item(0, 0, 0)}},
      {"a far end at INT32_MAX", {item(0, 0, 0), item(0, kEdge - 1, INT32_MAX - kEdge + 1)}},
      {"a far end one past INT32_MAX", {item(0, 0, 0), item(0, kEdge - 1, INT32_MAX - kEdge + 2)}},
      {"a negative radius", {item(0, 5, -20), item(kObject, 0, 3), item(0, 1, 0)}},
  };
  for (Case& c : cases) {
    std::vector<RenderItem*> got;
    for (RenderItem& i : c.items) got.push_back(&i);
    const std::vector<RenderItem*> want = sorted_by_the_rule(got);
    sort_draw_list(got.data(), static_cast<int>(got.size()));
    EXPECT_EQ(got, want) << c.name;
  }
}

// Lists of one class and lists whose depth ranges all overlap, where the sort compares order
// keys alone, with and without the vector lanes: short and long, keys alike or all unlike, a
// negative radius among one class, and ranges that only touch.
TEST(DrawListSort, OneClassAndOverlappingListsFollowTheRule) {
  constexpr uint32_t kObject = kObjectFlagBase, kEffect = kFaceEffect;
  struct Case {
    const char* name;
    std::vector<uint32_t> kinds;
    int32_t spread, radius_max;
    int negative_every;  // 0: no negative radius
    int32_t step;        // > 0: depths all unlike, a shuffled run of this step
  } cases[] = {
      {"faces at depths all unlike", {0}, 1 << 30, 200, 0, 0},
      {"objects at depths all unlike", {kObject}, 1 << 30, 200, 0, 0},
      {"faces at unlike depths close together", {0}, 0, 200, 0, 3},
      {"objects at unlike depths one apart", {kObject}, 0, 200, 0, 1},
      {"objects at unlike depths far apart", {kObject}, 0, 200, 0, 4096},
      {"effects with depths alike", {kEffect}, 8, 200, 0, 0},
      {"one class, a negative radius now and then", {0}, 1000, 200, 7, 0},
      {"one class at unlike depths, a negative radius now and then", {0}, 0, 200, 7, 2},
      {"all classes overlapping", {0, kEffect, kObject, kFaceTextured}, 1000, 1 << 20, 0, 0},
      {"all classes overlapping, depths alike", {0, kEffect, kObject}, 6, 1 << 20, 0, 0},
      {"one class overlapping at unlike depths", {kEffect}, 0, 1 << 20, 0, 5},
  };
  std::mt19937 random(23);
  for (bool lanes : {false, true}) {
    lanes_limit(lanes ? 8 : 1);
    for (const Case& c : cases)
      for (int n : {2, 5, 31, 32, 33, 64, 208, 1000, 4096}) {
        std::vector<RenderItem> items(static_cast<size_t>(n));
        std::vector<int32_t> run(static_cast<size_t>(n));
        for (size_t i = 0; i < run.size(); ++i) run[i] = int32_t(i) * c.step - 5000;
        std::shuffle(run.begin(), run.end(), random);
        for (size_t i = 0; i < items.size(); ++i) {
          const int32_t z = c.step ? run[i] : int32_t(random() % uint32_t(c.spread)) - c.spread / 2;
          int32_t r = int32_t(random() % uint32_t(c.radius_max));
          if (c.radius_max > 1000) r += c.radius_max;  // every range reaches across the others
          if (c.negative_every && i % size_t(c.negative_every) == 3) r = -int32_t(random() % 5000);
          items[i] = item(c.kinds[random() % c.kinds.size()], z, r);
        }
        std::vector<RenderItem*> got;
        for (RenderItem& i : items) got.push_back(&i);
        const std::vector<RenderItem*> want = sorted_by_the_rule(got);
        sort_draw_list(got.data(), n);
        ASSERT_EQ(got, want) << c.name << ", " << n << " items, lanes " << lanes;
      }
  }
  lanes_limit(8);

  // Ranges that only touch (the near end of one at the far end of another) do not overlap:
  // the later object lies wholly in front and the face must follow, whatever the classes.
  RenderItem face = item(0, 0, 10), object = item(kObject, 20, 10);
  for (bool lanes : {false, true}) {
    lanes_limit(lanes ? 8 : 1);
    std::vector<RenderItem*> got = {&face, &object};
    sort_draw_list(got.data(), 2);
    EXPECT_EQ(got, (std::vector<RenderItem*>{&object, &face})) << "lanes " << lanes;
  }
  lanes_limit(8);
}

// ---- matrix concatenation ----

TEST(MatrixConcat, TheIdentityKeepsBWithinOne) {
  Matrix34 identity;
  matrix_identity(&identity);
  Matrix34 b;
  matrix_identity(&b);
  matrix_rotate_z(&b, 0x1234);
  matrix_rotate_x(&b, 0x5678);
  b.m[0][3] = 123456;
  b.m[1][3] = -98765;
  b.m[2][3] = 7;
  Matrix34 out;
  matrix_concat(&out, identity, b);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) {
      EXPECT_LE(out.m[r][c], b.m[r][c]) << r << c;
      EXPECT_GE(out.m[r][c], b.m[r][c] - 1) << r << c;
    }
}

// Entries at the ends of 32 bits, where the sum of three products passes 2^63: each entry the
// low 32 bits of the full sum shifted down by 30, plus the translation in the last column.
TEST(MatrixConcat, ExtremeEntriesKeepTheLowBitsOfTheFullSum) {
  std::mt19937 random(3);
  const int32_t extremes[] = {INT32_MIN, INT32_MAX, INT32_MIN + 1, -1, 0, 1, kFixedOne30, -kFixedOne30};
  for (int round = 0; round < 200; ++round) {
    Matrix34 a, b, out;
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 4; ++c) {
        a.m[r][c] = round < 100 ? extremes[random() % 8] : int32_t(random());
        b.m[r][c] = round < 100 ? extremes[random() % 8] : int32_t(random());
      }
    if (round == 0)
      for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) a.m[r][c] = b.m[r][c] = INT32_MIN;  // the largest sum
    matrix_concat(&out, a, b);
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 4; ++c) {
        __int128 sum = 0;
        for (int k = 0; k < 3; ++k) sum += static_cast<__int128>(a.m[r][k]) * b.m[k][c];
        uint32_t want = static_cast<uint32_t>(static_cast<uint64_t>(sum >> 30));
        if (c == 3) want += static_cast<uint32_t>(a.m[r][3]);
        ASSERT_EQ(static_cast<uint32_t>(out.m[r][c]), want) << "round " << round << ", " << r << c;
      }
  }
}

TEST(MatrixConcat, AAfterB) {
  // a turns x to y; b moves 1000 along x and turns y to z. a after b takes the origin to
  // a(1000, 0, 0) = (0, 1000, 0) plus a's own move, x to y and y to z.
  Matrix34 a, b, out;
  matrix_identity(&a);
  a.m[0][0] = a.m[1][1] = 0;
  a.m[1][0] = kFixedOne30;
  a.m[0][1] = -kFixedOne30;
  a.m[2][3] = 5;
  matrix_identity(&b);
  b.m[1][1] = b.m[2][2] = 0;
  b.m[2][1] = kFixedOne30;
  b.m[1][2] = -kFixedOne30;
  b.m[0][3] = 1000;
  matrix_concat(&out, a, b);
  const Vec3 x = matrix_column(out, 0), y = matrix_column(out, 1);
  EXPECT_NEAR(x.y, kFixedOne30, 1);
  EXPECT_EQ(x.x, 0);
  EXPECT_NEAR(y.z, kFixedOne30, 1);
  EXPECT_EQ(y.x, 0);
  EXPECT_EQ(y.y, 0);
  EXPECT_EQ(out.m[0][3], 0);
  EXPECT_NEAR(out.m[1][3], 1000, 1);
  EXPECT_EQ(out.m[2][3], 5);
}

}  // namespace
