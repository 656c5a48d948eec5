// The utilities of the meshes made in code: packing to 16 bits and back, face centres, face
// normals and their flags, and vertex normals from the shaded faces only.
#include "render/mesh_utils.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "world/mesh.h"

namespace {

// Frees the mesh when the test's scope ends, including when a failed ASSERT returns from the test
// early.
struct Owned {
  WideMesh m;
  explicit Owned(int vertices) : m(wide_mesh_new(vertices)) {}
  ~Owned() { wide_mesh_free(&m); }
};

// The tests keep the returned pointers while adding more faces, so they rely on earlier faces
// staying where they are. A face is closed by repeating its first index at the end.
MeshFace* face(WideMesh& m, std::initializer_list<int> indices, uint32_t flags = kFaceShaded) {
  MeshFace* f = mesh_add_face(m.mesh, static_cast<int>(indices.size()), false, 0);
  int k = 0;
  for (int i : indices) f->indices[k++] = static_cast<int16_t>(i);
  f->flags = flags;
  return f;
}

TEST(MeshPack, TheShiftBringsTheLargestMagnitudeTo0x7fffAndUnpackingRestoresIt) {
  struct Case {
    int32_t largest;
    // The smallest shift that brings the magnitude to 0x7FFF or less. -0x8000 would fit 16 bits
    // unshifted, yet it takes 1 because the magnitude decides.
    int shift;
  } cases[] = {
      {0x7FFF, 0}, {0x8000, 1}, {-0x8000, 1},
      {1 << 27, 13},   // >> 12 would leave 0x8000
      {-(1 << 27), 13}, {0x7FFFFFFF, 16}, {0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.largest);
    Owned o(3);
    o.m.wide[0] = WideVertex{c.largest, 3, -5};
    o.m.wide[1] = WideVertex{100, -c.largest / 2, 7};
    // Normals and flag must come through packing unshifted, whatever the coordinates need.
    o.m.wide[2].normal[0] = -7;
    o.m.wide[2].normal[2] = 127;
    o.m.wide[2].flag = 0xA5;
    mesh_pack(o.m);
    EXPECT_EQ(o.m.mesh->vertex_shift, c.shift);
    const MeshPoint* p = o.m.mesh->points;
    EXPECT_EQ(p[0].x, c.largest >> c.shift);
    EXPECT_EQ(p[1].y, (-c.largest / 2) >> c.shift);
    EXPECT_EQ(p[2].normal[0], -7);
    EXPECT_EQ(p[2].normal[2], 127);
    EXPECT_EQ(p[2].render_bytes[0], 0xA5);
    mesh_unpack(o.m);
    EXPECT_EQ(o.m.mesh->vertex_shift, 0);
    ASSERT_EQ(o.m.wide.size(), 3u);
    // Back at full precision but for the bits the shift dropped.
    EXPECT_EQ(o.m.wide[0].x, (c.largest >> c.shift) * (1 << c.shift));
    // The right shift rounds down, so a small negative grows: -5 comes back as -6 after a shift of
    // 1 and as -8192 after 13.
    EXPECT_EQ(o.m.wide[0].z, (-5 >> c.shift) * (1 << c.shift));
    EXPECT_EQ(o.m.wide[2].flag, 0xA5);
    EXPECT_EQ(o.m.wide[2].normal[2], 127);
  }
}

TEST(MeshFaceCentres, TheMeanOfTheFirstThreeVerticesTruncatedAndTheFirstsDistanceOver32) {
  Owned o(4);
  o.m.wide[0] = WideVertex{-10, 0, 0};
  o.m.wide[1] = WideVertex{0, 3200, 0};
  o.m.wide[2] = WideVertex{0, 0, 1};
  o.m.wide[3] = WideVertex{900000, 900000, 900000};  // the fourth does not count
  MeshFace* f = face(o.m, {0, 1, 2, 3, 0});
  mesh_face_centres(o.m);
  EXPECT_EQ(f->position.x, -3);  // -10 / 3 toward zero
  EXPECT_EQ(f->position.y, 1066);
  EXPECT_EQ(f->position.z, 0);
  // From the centre (-3, 1066, 0) to vertex 0 is (-7, -1066, 0), about 1066 long, which gives 33.
  // Vertex 1 lies farther off, so this is no bounding radius.
  EXPECT_EQ(f->radius, int32_t(vec_length(-7, -1066, 0) >> 5));
}

TEST(MeshFaceNormals, ClosedFacesAndLinesAreFlaggedAndTheNormalIsTheUnitCrossProductOver32768) {
  Owned o(4);
  o.m.wide[0] = WideVertex{0, 0, 0};
  o.m.wide[1] = WideVertex{1000, 0, 0};
  o.m.wide[2] = WideVertex{1000, 5000, 0};
  o.m.wide[3] = WideVertex{0, 0, 3};
  MeshFace* closed = face(o.m, {0, 1, 2, 0}, 0);
  // Four indices, but the last differs from the first, so the face counts as a line.
  MeshFace* open = face(o.m, {0, 1, 2, 3}, 0);
  MeshFace* line = face(o.m, {0, 3}, 0);
  MeshFace* reverse = face(o.m, {0, 2, 1, 0}, 0);
  mesh_face_normals(o.m);
  EXPECT_EQ(closed->flags, kFaceClosed);
  EXPECT_EQ(open->flags, kFaceLine);
  EXPECT_EQ(line->flags, kFaceLine);
  // x then y turns about +z.
  EXPECT_EQ(closed->normal[0], 0);
  EXPECT_EQ(closed->normal[1], 0);
  // The edges 0-1 and 1-2 give a z of 1000 * 5000, scaled to unit length; the reverse winding
  // flips its sign.
  EXPECT_NEAR(closed->normal[2], 32767, 1);
  EXPECT_NEAR(reverse->normal[2], -32767, 1);
  EXPECT_EQ(line->normal[2], 0) << "a line has no normal";
}

TEST(MeshVertexNormals, OnlyShadedFacesCountEachOnceAndAShortSumLeavesNone) {
  Owned o(6);
  o.m.wide[0] = WideVertex{0, 0, 0, {9, 9, 9}, 7};  // bytes cleared first
  MeshFace* up = face(o.m, {0, 1, 2, 0});
  // Normals are set by hand, so this test does not depend on mesh_face_normals.
  up->normal[2] = 32767;
  MeshFace* side = face(o.m, {0, 2, 3, 0});
  side->normal[0] = 32767;
  MeshFace* unshaded = face(o.m, {0, 3, 1, 0}, 0);
  unshaded->normal[1] = 32767;
  // Vertex 4 is listed three times: counted once its sum is 5, under the limit of 10, but counted
  // each time it would be 15 and leave a normal.
  MeshFace* tiny = face(o.m, {4, 5, 4, 4});
  tiny->normal[1] = 5;
  mesh_vertex_normals(o.m);
  // Vertex 0: the sum of up and side, counted once each although their lists close on it.
  EXPECT_EQ(o.m.wide[0].normal[0], 90);
  EXPECT_EQ(o.m.wide[0].normal[1], 0);
  // The sum (32767, 0, 32767) scaled to length 127 gives 89.8 on each axis, stored as 90.
  EXPECT_EQ(o.m.wide[0].normal[2], 90);
  EXPECT_EQ(o.m.wide[0].flag, 0);
  EXPECT_EQ(o.m.wide[1].normal[2], 127) << "up alone: the unshaded face is left out";
  EXPECT_EQ(o.m.wide[1].normal[1], 0);
  EXPECT_EQ(o.m.wide[4].normal[1], 0) << "a sum shorter than 10";
}

}  // namespace
