/*
 * Tests the reading, writing, loading, linking and flushing of mesh groups. Byte layouts are
 * checked first: a struct is written, fields are compared at fixed offsets, then it is read back
 * and written again, and the two images must match. Whole trees go through the same round trip,
 * and damaged images must come back with a named fault. Loading tests then serve records from a
 * library and follow child references, the group cache and the links from a region's navigation
 * items to placed objects. The cache list, region table, open libraries and hooks are global, so
 * the fixtures set them up before a test and empty them afterwards.
 */
#include "world/groups.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "i32/winmain.h"
#include "render/region_draw.h"
#include "render/transform.h"
#include "shell/language.h"
#include "tools/connect_data.h"
#include "world/mesh.h"
#include "world/objects.h"
#include "world_test_util.h"

namespace {

// The loader takes a function for its key reader, so a test picks the answer by changing this
// variable. Any value but t lets a load go on after a failed child.
int g_test_key = 'x';
int test_key() { return g_test_key; }

// Clears the in-use and kept marks first, since group_flush_one passes over groups that carry
// either. Without that step the loop would stop at its first 0 with marked groups still in the
// list.
void flush_all_groups() {
  for (Mesh* g = g_groups; g; g = g->next) g->flags &= static_cast<uint16_t>(~(kGroupInUse | kGroupKept));
  while (group_flush_one()) {
  }
}

// Counts entries by exact spelling, case included. Lookups through group_find ignore case, so a
// result of 1 shows that a differently spelled request did not add a second copy under the stored
// name.
int cached(const char* name) {
  int n = 0;
  for (Mesh* g = g_groups; g; g = g->next) n += std::strcmp(g->name, name) == 0;
  return n;
}

class Groups : public ::testing::Test {
 protected:
  // The exit hook turns a fatal exit into something world_exit_of can catch, so a test can look at
  // the code and message and carry on. The key goes back to 'x' because a test may have left 'T'
  // behind.
  void SetUp() override {
    world_set_exit_hook(throw_world_exit);
    objects_set_data_error(data_error_as_exit);
    group_set_key_reader(test_key);
    g_test_key = 'x';
  }
  // Groups are flushed before the region table and the libraries are closed. Checking both ends of
  // the list catches a flush that empties one end and leaves the other pointing at a freed group.
  void TearDown() override {
    flush_all_groups();
    EXPECT_EQ(g_groups, nullptr);
    EXPECT_EQ(g_groups_tail, nullptr);
    world_set_exit_hook(nullptr);
    objects_set_data_error(nullptr);
    group_set_key_reader(nullptr);
    connect_free();
    MfsCloseAll();
  }
};

// The top byte is widened to unsigned before its shift: as an int, a byte of 0x80 or more shifted
// by 24 would reach the sign bit. The caller must leave four bytes from the offset on.
uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
void put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
// Low half first, to match le32: 0x11223344 is stored as 44 33 22 11.
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  put16(b, at, static_cast<uint16_t>(v));
  put16(b, at + 2, static_cast<uint16_t>(v >> 16));
}

// Byte layout checks: {offset, width, value} read little-endian from an image.
struct GroupField {
  int offset, width;
  int64_t value;
};
// Bytes are gathered from the highest offset down, so the first byte ends up lowest. The wanted
// value is cut to the field's width, which lets negative numbers be given as they are: -2 in four
// bytes is compared as 0xFFFFFFFE. Width 8 has its own mask because shifting a 64-bit one by 64 is
// undefined.
void expect_fields(const std::vector<uint8_t>& image, std::initializer_list<GroupField> fields) {
  for (const GroupField& f : fields) {
    uint64_t v = 0;
    for (int i = f.width - 1; i >= 0; --i) v = v << 8 | image[static_cast<size_t>(f.offset + i)];
    const uint64_t want = static_cast<uint64_t>(f.value) & (f.width == 8 ? ~0ull : (1ull << (8 * f.width)) - 1);
    EXPECT_EQ(v, want) << "offset " << f.offset;
  }
}

TEST(GroupLayouts, NodeHeaderOffsets) {
  Mesh m;
  m.point_count = 0x0102;
  m.element_count = 0x0304;
  m.child_count = 0x0506;
  m.texture_count = 0x0708;
  // The pointers are set to a real address so that the zeros expected at their offsets prove the
  // writer blanks them, and not just that they were null to begin with.
  m.points = reinterpret_cast<MeshPoint*>(&m);  // pointers are never stored
  m.name = reinterpret_cast<char*>(&m);
  m.next = &m;
  // Each byte holds its own offset in the header: 0x20 to 0x2B in this array, 0x44 to 0x5B in the
  // next one. A run that is shortened or reversed shows up at its first or last byte.
  for (int i = 0; i < 12; ++i) m.render_20[i] = static_cast<uint8_t>(0x20 + i);
  for (int i = 0; i < 24; ++i) m.render_44[i] = static_cast<uint8_t>(0x44 + i);
  m.radius = 0x11223344;
  m.distance_limit = 0x75747372;
  m.flags = 0x0018;
  for (int i = 0; i < 4; ++i) m.render_78[i] = static_cast<uint8_t>(0x78 + i);
  m.vertex_shift = 5;
  ByteWriter w;
  write_mesh_header(w, m);
  ASSERT_EQ(w.pos(), static_cast<size_t>(kMeshHeaderBytes));
  expect_fields(w.data(), {{0, 2, 0x0102}, {2, 2, 0x0304}, {4, 2, 0x0506}, {6, 2, 0x0708}, {8, 4, 0}, {12, 4, 0},
                           {16, 4, 0}, {20, 1, 0x20}, {31, 1, 0x2B}, {32, 4, 0}, {36, 4, 0}, {40, 4, 0},
                           {44, 1, 0x44}, {67, 1, 0x5B}, {68, 4, 0x11223344}, {72, 4, 0x75747372},
                           {76, 2, 0x0018}, {78, 1, 0x78}, {81, 1, 0x7B}, {82, 2, 5}, {84, 4, 0}, {88, 4, 0}});
  // The node read back is judged by writing it again. Equal images mean that no stored field was
  // lost on the way, without comparing the structs member by member.
  Mesh back;
  ByteReader r(w.data());
  read_mesh_header(r, &back);
  ByteWriter again;
  write_mesh_header(again, back);
  EXPECT_EQ(again.data(), w.data());
  EXPECT_EQ(back.points, nullptr);
  EXPECT_EQ(back.next, nullptr);
}

TEST(GroupLayouts, PlacedObjectOffsets) {
  SpaceObject o;
  o.flags = 0x80000001;
  o.position = Vec3{1, -2, 3};
  o.view_position = Vec3{4, 5, 6};
  o.radius = 77;
  o.placement.m[0][0] = 0x3FFFFFFF;
  o.placement.m[2][3] = -9;
  o.object_type = 0xBEEF;
  o.state = kObjectAlive;
  o.structure = 200;
  o.race = 3;
  o.caste = 19;
  o.derelict = 1;
  o.reserved_99 = 0x99;
  // The links to a model, a region and a surface object travel beside the object as plain numbers,
  // because a pointer has no meaning in a file. The model is given as a child index, here 2, and
  // lands at offset 36.
  SpaceObjectRefs refs;
  refs.model = 2;
  refs.region = 0xAABBCCDD;
  refs.surface_object = 0x01020304;
  ByteWriter w;
  write_space_object(w, o, refs);
  ASSERT_EQ(w.pos(), static_cast<size_t>(kSpaceObjectBytes));
  // The placement is stored row by row from offset 40, four words to a row, so m[2][3] is word 11
  // and lies at 40 + 44 = 84.
  expect_fields(w.data(), {{0, 4, 0}, {4, 4, 0x80000001}, {8, 4, 1}, {12, 4, -2}, {16, 4, 3}, {20, 4, 4}, {28, 4, 6},
                           {32, 4, 77}, {36, 4, 2}, {40, 4, 0x3FFFFFFF}, {84, 4, -9}, {88, 2, 0xBEEF}, {90, 1, 0x80},
                           {91, 1, 200}, {92, 4, 0xAABBCCDD}, {96, 1, 3}, {97, 1, 19}, {98, 1, 1}, {99, 1, 0x99},
                           {100, 4, 0x01020304}});
  SpaceObject back;
  SpaceObjectRefs back_refs;
  ByteReader r(w.data());
  read_space_object(r, &back, &back_refs);
  // Reading an object alone leaves its model null and hands back only the index. The pointer can
  // be set only where the node's children are known, as group_parse does.
  EXPECT_EQ(back.model, nullptr);
  EXPECT_EQ(back_refs.model, 2u);
  ByteWriter again;
  write_space_object(again, back, back_refs);
  EXPECT_EQ(again.data(), w.data());
}

TEST(GroupLayouts, FaceOffsets) {
  Mesh* node = mesh_new();
  // Three indices carry two texture coordinates, one fewer than the indices, since a closed face
  // repeats its first corner as its last index. The final argument asks for two bytes of tail.
  MeshFace* f = mesh_add_face(node, 3, true, 2);
  f->flags |= kFaceClosed;
  f->position = Vec3{10, 20, 30};
  f->radius = 5;
  f->colour = 0x0102;
  f->normal[0] = -1;
  f->normal[2] = 32767;
  f->shade = 32;
  f->indices[0] = 7;
  f->indices[1] = 8;
  f->indices[2] = 7;
  f->texture = 1;
  f->uv[0] = TexCoord{63, 0};
  f->uv[1] = TexCoord{0, 63};
  f->tail[1] = 0xEE;
  ByteWriter w;
  write_mesh_face(w, *f);
  ASSERT_EQ(w.pos(), mesh_face_bytes(kFaceTextured, 3, 2));
  // The 48-byte head, three indices (6), the texture word (2), two coordinate pairs (8) and the
  // tail (2) make 66 bytes.
  ASSERT_EQ(w.pos(), 48u + 6 + 2 + 8 + 2);
  expect_fields(w.data(), {{4, 4, kFaceClosed | kFaceTextured}, {8, 4, 10}, {16, 4, 30}, {32, 4, 5}, {36, 2, 3},
                           {38, 2, 0x0102}, {40, 2, -1}, {44, 2, 32767}, {46, 2, 32}, {48, 2, 7}, {52, 2, 7},
                           {54, 2, 1}, {56, 2, 63}, {58, 2, 0}, {62, 2, 63}, {65, 1, 0xEE}});
  MeshFace* back = nullptr;
  const char* fault = nullptr;
  ByteReader r(w.data());
  // The face read back is attached to the same node, so the one mesh_free at the end covers both
  // faces.
  ASSERT_TRUE(read_mesh_face(r, w.pos(), node, &back, &fault));
  ByteWriter again;
  write_mesh_face(again, *back);
  EXPECT_EQ(again.data(), w.data());
  mesh_free(node);
}

// An animated five-index face fills the 80 bytes of a glow: its current frame in the texture
// word at 58, the loop count at 76 and the start state at 78. A record that stops before them
// is refused.
TEST(GroupLayouts, AnimatedFaceOffsets) {
  Mesh* node = mesh_new();
  MeshFace* f = mesh_add_face(node, 5, true, 0);
  f->flags |= kFaceAnimated;
  f->colour = 1;
  f->texture = 3;
  f->uv[3] = TexCoord{-5, 7};
  f->loop_count = -1;
  f->start_state = -143;
  ByteWriter w;
  write_mesh_face(w, *f);
  // 48 bytes of head and 10 of indices put the texture word at 58; four coordinate pairs run from
  // 60 to 76, and the two animation words end the record at 80.
  ASSERT_EQ(w.pos(), 80u);
  ASSERT_EQ(mesh_face_bytes(kFaceTextured | kFaceAnimated, 5, 0), 80u);
  expect_fields(w.data(), {{4, 4, kFaceTextured | kFaceAnimated}, {36, 2, 5}, {38, 2, 1}, {58, 2, 3},
                           {72, 2, -5}, {74, 2, 7}, {76, 2, -1}, {78, 2, -143}});
  MeshFace* back = nullptr;
  const char* fault = nullptr;
  ByteReader r(w.data());
  ASSERT_TRUE(read_mesh_face(r, w.pos(), node, &back, &fault));
  EXPECT_EQ(back->loop_count, -1);
  EXPECT_EQ(back->start_state, -143);
  // An empty tail shows that the two words were taken as fields. Left in the tail as well, they
  // would be written twice.
  EXPECT_EQ(back->tail_bytes, 0);
  ByteWriter again;
  write_mesh_face(again, *back);
  EXPECT_EQ(again.data(), w.data());
  ByteReader short_record(w.data());
  // 78 bytes still hold the loop count but not the start state, so this checks that half of the
  // pair is not accepted.
  EXPECT_FALSE(read_mesh_face(short_record, 78, node, &back, &fault));
  EXPECT_STREQ(fault, "an animated face without its loop count and start state");
  mesh_free(node);
}

// An effect face (a hit mark) fills 108 bytes: four bytes after the coordinates, then the time
// left at 80 and the two half-axes at 84 and 96. A record that stops before them is refused;
// bytes after them stay with the face.
TEST(GroupLayouts, EffectFaceOffsets) {
  Mesh* node = mesh_new();
  MeshFace* f = mesh_add_face(node, 5, true, 0);
  f->flags |= kFaceEffect | kFaceClosed;
  f->colour = 27;
  // The start state fills the last two of the four bytes that follow the coordinates, at 78, even
  // though this face is not animated.
  f->start_state = 0x1234;
  f->lifetime_ms = 1500;
  f->axis_u = Vec3{-1, 2, -3};
  f->axis_v = Vec3{400000, 5, 6};
  ByteWriter w;
  write_mesh_face(w, *f);
  ASSERT_EQ(w.pos(), 108u);
  ASSERT_EQ(mesh_face_bytes(kFaceTextured | kFaceEffect, 5, 0), 108u);
  expect_fields(w.data(), {{4, 4, kFaceTextured | kFaceEffect | kFaceClosed}, {38, 2, 27}, {78, 2, 0x1234},
                           {80, 4, 1500}, {84, 4, -1}, {92, 4, -3}, {96, 4, 400000}, {104, 4, 6}});
  MeshFace* back = nullptr;
  const char* fault = nullptr;
  ByteReader r(w.data());
  ASSERT_TRUE(read_mesh_face(r, w.pos(), node, &back, &fault));
  EXPECT_EQ(back->lifetime_ms, 1500);
  EXPECT_EQ(back->axis_u.z, -3);
  EXPECT_EQ(back->axis_v.x, 400000);
  EXPECT_EQ(back->tail_bytes, 0);
  ByteWriter again;
  write_mesh_face(again, *back);
  EXPECT_EQ(again.data(), w.data());

  // One byte beyond the fixed 108 must survive as a tail, so that a longer record can be written
  // back unchanged.
  std::vector<uint8_t> longer = w.data();
  longer.push_back(0x77);
  ByteReader r2(longer);
  ASSERT_TRUE(read_mesh_face(r2, longer.size(), node, &back, &fault));
  ASSERT_EQ(back->tail_bytes, 1);
  EXPECT_EQ(back->tail[0], 0x77);
  ByteReader short_record(w.data());
  // 104 bytes stop right before the last component of the second half-axis, which begins at 104.
  // This is the closest cut that still ends on a whole word.
  EXPECT_FALSE(read_mesh_face(short_record, 104, node, &back, &fault));
  EXPECT_STREQ(fault, "an effect face without its time and axes");
  mesh_free(node);
}

// Faces added one by one land in storage that grows in steps: every face keeps its address
// and its lists while hundreds more are added, short and long index lists, coordinates and
// tails alike, and the element list links them in the order they were added.
TEST(GroupLayouts, FacesKeepTheirPlacesAsStorageGrows) {
  Mesh* node = mesh_new();
  // The list lengths repeat every 14, 3 and 5 faces, so a given mix comes back only after 210.
  // With 300 faces each mix of index count, texturing and tail length occurs at least once.
  constexpr int kFaces = 300;
  std::vector<MeshFace*> added;
  for (int i = 0; i < kFaces; ++i) {
    const int count = 1 + i % 14;  // past the lists kept beside the face
    const bool textured = i % 3 != 0;
    MeshFace* f = mesh_add_face(node, count, textured, i % 5);
    f->colour = static_cast<int16_t>(i);
    for (int k = 0; k < count; ++k) f->indices[k] = static_cast<int16_t>(i * 16 + k);
    if (textured)
      for (int k = 0; k + 1 < count; ++k) f->uv[k] = TexCoord{static_cast<int16_t>(i), static_cast<int16_t>(-k)};
    for (int k = 0; k < i % 5; ++k) f->tail[k] = static_cast<uint8_t>(i + k);
    added.push_back(f);
  }
  // Prefetching must leave the contents as they were, which the walk below confirms, and it must
  // accept a null node.
  mesh_prefetch(node);
  mesh_prefetch(nullptr);
  ASSERT_EQ(node->element_count, kFaces);
  int i = 0;
  for (RenderItem* item = node->elements; item; item = item->next, ++i) {
    // Stops the walk before the index runs past the vector if the list is longer than expected or
    // loops.
    ASSERT_LT(i, kFaces);
    ASSERT_EQ(item, added[static_cast<size_t>(i)]) << i;
    const MeshFace& f = *added[static_cast<size_t>(i)];
    ASSERT_EQ(f.colour, i);
    ASSERT_EQ(f.count, 1 + i % 14);
    for (int k = 0; k < f.count; ++k) ASSERT_EQ(f.indices[k], i * 16 + k) << i;
    // A textured face with a single index has no coordinates, as it would need 1 - 1 = 0 of them,
    // so its pointer is expected to be null just like that of an untextured face.
    ASSERT_EQ(f.uv != nullptr, i % 3 != 0 && f.count > 1) << i;
    for (int k = 0; f.uv && k + 1 < f.count; ++k) ASSERT_EQ(f.uv[k].u, i) << i;
    ASSERT_EQ(f.tail_bytes, i % 5);
    ASSERT_EQ(f.tail != nullptr, i % 5 != 0);
    for (int k = 0; k < f.tail_bytes; ++k) ASSERT_EQ(f.tail[k], static_cast<uint8_t>(i + k)) << i;
  }
  EXPECT_EQ(i, kFaces);
  mesh_free(node);
}

// A root with three points, a plain and a textured face, a placed object on an embedded
// child, a texture name; the child has a point and a texture of its own.
MeshPtr sample_tree() {
  MeshPtr root(mesh_new());
  mesh_set_name(root.get(), "T.3DC");
  root->radius = 12345;
  root->vertex_shift = 2;
  root->flags = kGroupSavesState;
  root->render_20[0] = 7;
  root->render_44[23] = 9;
  MeshPoint* p = mesh_alloc_points(root.get(), 3);
  for (int i = 0; i < 3; ++i) {
    p[i].x = static_cast<int16_t>(100 * i);
    p[i].y = static_cast<int16_t>(-50 * i);
    p[i].normal[1] = static_cast<int8_t>(-127 + i);
    p[i].render_bytes[2] = static_cast<uint8_t>(i + 1);
  }
  MeshFace* f = mesh_add_face(root.get(), 4, false, 0);
  f->flags |= kFaceClosed;
  f->colour = 5;
  f->radius = 3;
  for (int i = 0; i < 4; ++i) f->indices[i] = static_cast<int16_t>(i % 3);
  MeshFace* t = mesh_add_face(root.get(), 4, true, 6);
  t->flags |= kFaceClosed;
  t->radius = -2;  // stored as -64 and shifted back
  t->texture = 1;
  for (int i = 0; i < 3; ++i) t->uv[i] = TexCoord{static_cast<int16_t>(i), 63};
  t->tail[5] = 0x55;
  mesh_add_texture(root.get(), "A.PCX");
  Mesh** c = mesh_alloc_children(root.get(), 1);
  // The part stays in its own MeshPtr while the child slot and the object's model are pointed at
  // it. Those two do not own it; ownership passes to the root only with mesh_adopt_child, after
  // which the raw pointers remain valid.
  MeshPtr part(mesh_new());
  mesh_set_name(part.get(), "PART");
  mesh_alloc_points(part.get(), 1)[0].z = 9;
  mesh_add_texture(part.get(), "B.PCX");
  c[0] = part.get();
  SpaceObject* o = mesh_add_object(root.get());
  o->flags = kObjectFlagBase;
  o->model = part.get();
  o->object_type = 11;
  o->radius = 40;
  o->position = Vec3{1000, 0, -1000};
  mesh_adopt_child(root.get(), part.release());
  return root;
}

// The name is written into the image and counts towards the offsets, so it is given separately
// from the name the tree itself carries. The sample offsets hold only for the one-letter default.
std::vector<uint8_t> image_of(const Mesh& root, const char* name = "T") {
  ByteWriter w;
  std::string error;
  EXPECT_TRUE(group_write(w, root, name, &error)) << error;
  return w.data();
}

// Returns null on failure. The fault is filled in for a damaged record, while a wrong magic leaves
// it empty.
MeshPtr parse(const std::vector<uint8_t>& image, std::string* fault) {
  return group_parse(image.data(), image.size(), fault);
}

// Where the sample image keeps things: the root's size and header follow the magic and
// the name "T"; the body starts with 36 bytes of points and one child slot.
constexpr size_t kRootSize = 8, kRootHeader = 12, kElements = 12 + 92 + 36 + 4;
// Each element is preceded by a 2-byte length, hence the + 2 at each step: the faces lie at 144
// and 202 and the object at 280.
constexpr size_t kFace0 = kElements, kFace1 = kFace0 + 2 + 56, kObject = kFace1 + 2 + 76;
// The object ends at 386, where the texture names begin. "A.PCX" takes 2 + 6 = 8 bytes with its
// length and terminator, so the child starts at 394.
constexpr size_t kTextures = kObject + 2 + 104, kChild = kTextures + 8;

TEST_F(Groups, WriteReadWriteKeepsEveryField) {
  MeshPtr tree = sample_tree();
  const std::vector<uint8_t> first = image_of(*tree);
  ASSERT_EQ(le32(first, 0), kGroupMagic);
  // The size covers the header, points, child slots and element bodies, 368 bytes here. The length
  // words before the elements are not counted in it.
  EXPECT_EQ(le32(first, kRootSize), kMeshHeaderBytes + 36u + 4 + 56 + 76 + 104);
  EXPECT_EQ(le32(first, kFace0 + 2 + 32), 3u << 5);  // radii are stored in model units
  EXPECT_EQ(le32(first, kObject + 2 + 36), 0u);      // the child index stands for the model
  std::string fault;
  MeshPtr back = parse(first, &fault);
  ASSERT_TRUE(back) << fault;
  EXPECT_EQ(image_of(*back), first);

  EXPECT_EQ(back->point_count, 3);
  EXPECT_EQ(back->points[2].render_bytes[2], 3);
  EXPECT_EQ(back->element_count, 3);
  EXPECT_EQ(back->radius, 12345);
  EXPECT_EQ(back->flags, kGroupSavesState);
  ASSERT_EQ(back->texture_count, 1);
  EXPECT_STREQ(back->texture_names[0], "A.PCX");
  // Parsing brings in texture names only; the bitmap slots exist but stay empty.
  EXPECT_EQ(back->texture_bitmaps[0], nullptr);
  const MeshFace* f = static_cast<const MeshFace*>(back->elements);
  EXPECT_EQ(f->radius, 3);
  const MeshFace* t = static_cast<const MeshFace*>(f->next);
  EXPECT_EQ(t->radius, -2);
  EXPECT_EQ(t->uv[2].u, 2);
  EXPECT_EQ(t->tail[5], 0x55);
  const SpaceObject* o = static_cast<const SpaceObject*>(t->next);
  EXPECT_EQ(o->next, nullptr);
  ASSERT_EQ(back->child_count, 1);
  // The stored index has been turned back into a pointer to the node's own child, not to a second
  // copy.
  EXPECT_EQ(o->model, back->children[0]);
  EXPECT_STREQ(o->model->name, "PART");
  EXPECT_STREQ(o->model->texture_names[0], "B.PCX");
  // An embedded part hangs from its parent and takes no place in the list of cached groups.
  EXPECT_EQ(o->model->next, nullptr);
}

TEST_F(Groups, ANodeOfSize92KeepsItsTextureNames) {
  // Counts of points and elements without a body: there are none.
  ByteWriter w;
  w.u32(kGroupMagic);
  w.u16(0);
  // An empty name is still a length of 0 followed by its terminating byte.
  w.u8(0);
  w.u32(kMeshHeaderBytes);
  Mesh header;
  header.point_count = 3;
  header.element_count = 2;
  header.texture_count = 2;
  write_mesh_header(w, header);
  for (const char* name : {"X.PCX", "Y.PCX"}) {
    // The length leaves out the terminator, but the terminator is stored: 5 for "X.PCX", then 6
    // bytes.
    w.u16(5);
    w.bytes(name, 6);
  }
  std::string fault;
  MeshPtr root = parse(w.data(), &fault);
  ASSERT_TRUE(root) << fault;
  EXPECT_EQ(root->points, nullptr);
  EXPECT_EQ(root->elements, nullptr);
  // The counts must drop to zero along with the missing arrays. If 3 and 2 were kept, a loop over
  // the points or elements would run on null pointers.
  EXPECT_EQ(root->point_count, 0);
  EXPECT_EQ(root->element_count, 0);
  ASSERT_EQ(root->texture_count, 2);
  EXPECT_STREQ(root->texture_names[1], "Y.PCX");
  EXPECT_EQ(root->texture_bitmaps[1], nullptr);
}

TEST_F(Groups, CorruptFilesAreRefusedWithTheirFault) {
  const std::vector<uint8_t> good = image_of(*sample_tree());
  // Gives depth + 1 nested nodes, because the root counts as well.
  auto chain = [](int depth) {  // embedded children, each the only child of the one before
    MeshPtr root(mesh_new());
    Mesh* at = root.get();
    for (int i = 0; i < depth; ++i) {
      Mesh* child = mesh_new();
      mesh_set_name(child, "C");
      mesh_alloc_children(at, 1)[0] = child;
      mesh_adopt_child(at, child);
      at = child;
    }
    return image_of(*root);
  };
  // Every case starts as an intact image and gets its damage below, by position in this table. A
  // case added in the middle shifts the indices of the patches that follow.
  struct Case {
    const char* what;
    std::vector<uint8_t> image;
    const char* fault;  // part of the fault
  } cases[] = {
      {"size below 92", good, "node size 91 is below 92"},
      {"points overrun the node", good, "1000 points and 1 children overrun the node"},
      {"element longer than the node", good, "element 0 of 60000 bytes overruns the node"},
      {"element shorter than a head", good, "element 0 is 20 bytes, shorter than an item head"},
      {"index list longer than the face", good, "element 0: a face whose index list does not fit its record"},
      {"textured face without coordinates", good, "element 0: a face whose index list does not fit its record"},
      {"placed object too short", good, "placed object 2 is 100 bytes, shorter than 104"},
      {"child index beyond the children", good, "a placed object names child 5 of 1"},
      {"negative string length", good, "string length -2 is negative"},
      {"node of size 92 with a child", good, "a node of size 92 with 1 children"},
      {"33 nested nodes", chain(32), "nodes nested deeper than 32"},
  };
  put32(cases[0].image, kRootSize, 91);
  put16(cases[1].image, kRootHeader, 1000);
  put16(cases[2].image, kFace0, 60000);
  put16(cases[3].image, kFace0, 20);
  // Five indices need 48 + 10 = 58 bytes, but the record of this face has only 56.
  put16(cases[4].image, kFace0 + 2 + 36, 5);
  // With the textured flag set, the four indices also call for a texture word and three coordinate
  // pairs: 48 + 8 + 2 + 12 = 70 bytes, again more than 56.
  put32(cases[5].image, kFace0 + 2 + 4, kFaceTextured | kFaceClosed);
  put16(cases[6].image, kObject, 100);
  put32(cases[7].image, kObject + 2 + 36, 5);
  // String lengths are signed 16-bit values, so 0xFFFE reads as -2.
  put16(cases[8].image, kTextures, 0xFFFE);
  // "PART" occupies 2 + 5 = 7 bytes, so the child's size follows at + 7 and its header at + 11.
  // Cutting the size to the bare header leaves no room for a child slot, which the count patched
  // in next then asks for.
  put32(cases[9].image, kChild + 7, kMeshHeaderBytes);  // after the name "PART"
  put16(cases[9].image, kChild + 7 + 4 + 4, 1);         // the child's child count
  for (const Case& c : cases) {
    std::string fault;
    EXPECT_FALSE(parse(c.image, &fault)) << c.what;
    EXPECT_NE(fault.find(c.fault), std::string::npos) << c.what << ": " << fault;
  }
  std::string fault;
  // 31 children below the root make exactly 32 nodes, the deepest nesting that is still accepted;
  // the case above has one more.
  EXPECT_TRUE(parse(chain(31), &fault)) << fault;

  // A wrong magic is no fault: just no group.
  std::vector<uint8_t> magic = good;
  magic[0] ^= 1;
  EXPECT_FALSE(parse(magic, &fault));
  EXPECT_EQ(fault, "");
  // Every cut of the record.
  for (size_t n = 0; n < good.size(); ++n) {
    EXPECT_FALSE(group_parse(good.data(), n, &fault)) << n;
    EXPECT_NE(fault, "") << n;
  }
}

// ---- loading through library 4 ----

std::vector<uint8_t> reference_image(const char* child, bool placed) {
  MeshPtr root(mesh_new());
  Mesh* stub = mesh_new();
  mesh_set_name(stub, child);
  mesh_alloc_children(root.get(), 1)[0] = stub;
  mesh_adopt_child(root.get(), stub);
  if (placed) {
    SpaceObject* o = mesh_add_object(root.get());
    o->flags = kObjectFlagBase;
    o->model = stub;
  }
  return image_of(*root);
}

TEST_F(Groups, AChildGroupThatFailsAsksForAKey) {
  std::vector<uint8_t> bad = image_of(*sample_tree()), broken = bad;
  // Two kinds of damage: a changed magic, which gives no fault text, and a lost last byte, which
  // does. That is why the messages below have a detail line for BROKEN.3DC and none for BAD.3DC.
  bad[0] ^= 1;
  broken.pop_back();
  std::vector<uint8_t> image;
  open_test_library({{"TOP.3DC", reference_image("BAD.3DC", true)},
                     {"BAD.3DC", bad},
                     {"SELF.3DC", reference_image("Self.3DC", false)},
                     {"BROKEN.3DC", broken},
                     {"GONE.3DC", reference_image("NOWHERE.3DC", false)}},
                    &image);
  // Messages go to the console while a window of an earlier test is open: not now.
  const HWND window = g_main_window;
  g_main_window = 0;
  testing::internal::CaptureStderr();
  Mesh* top = group_load("TOP.3DC", nullptr);
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->children[0], nullptr);  // any key but t goes on without it
  // The object's link has to be dropped together with the child slot, or it would point to a model
  // that was never loaded.
  EXPECT_EQ(static_cast<SpaceObject*>(top->elements)->model, nullptr);
  // A group that names itself is refused where it reaches itself.
  Mesh* self = group_load("SELF.3DC", nullptr);
  ASSERT_NE(self, nullptr);
  EXPECT_EQ(self->children[0], nullptr);
  // A damaged group at the top gives null and its fault, with no error-loading line; that line
  // appears only for a child that fails.
  EXPECT_EQ(group_load("BROKEN.3DC", nullptr), nullptr);
  const std::string error_loading = translate("ERROR_LOADING");
  const std::string messages = testing::internal::GetCapturedStderr();
  g_main_window = window;
  // The last string starts 117 bytes into the child: 7 for its name, 4 for the size, 92 for the
  // header, 12 for one point and 2 for the string's length. It needs 6 bytes and the removed one
  // leaves 5.
  EXPECT_EQ(messages,
            error_loading + " BAD.3DC\n" +
            "Self.3DC: reaches itself through its children\n" +
            error_loading + " Self.3DC\n" +
            "BROKEN.3DC: string at byte " + std::to_string(kChild + 117) + " overruns the record (6 bytes, 5 left)\n");

  // A capital T ends the program as well. BAD.3DC is tried again on this second load, so the
  // earlier failure was not remembered.
  g_test_key = 'T';
  WorldExit e = world_exit_of([] { group_load("TOP.3DC", nullptr); });
  EXPECT_EQ(e.code, 1);
  // A child with no record at all is fatal in its own right and has a different message from one
  // that is present but damaged.
  e = world_exit_of([] { group_load("GONE.3DC", nullptr); });
  EXPECT_EQ(e.code, 1);
  EXPECT_EQ(e.message, std::string(translate("SCRIPT_BAD_GROUP")) + " NOWHERE.3DC\n");
}

// Adds the starter libraries to the base fixture. The hooks are set first, and the inherited
// TearDown closes the libraries again.
class StarterGroups : public Groups {
 protected:
  void SetUp() override {
    Groups::SetUp();
    open_starter_libraries();
  }
  // Copies the record, so the bytes can be compared later without relying on the library's own
  // buffer. A missing record is noted as a failure and gives an empty vector.
  std::vector<uint8_t> record(const char* name) {
    size_t size;
    const uint8_t* data = world_record(name, &size);
    EXPECT_NE(data, nullptr) << name;
    return data ? std::vector<uint8_t>(data, data + size) : std::vector<uint8_t>();
  }
  // Looks up a region by its exact locale name, and needs the region table to be loaded already.
  // An unknown name fails the test and returns null.
  RegionRecord* region(const char* locale) {
    for (int i = 0; i < g_region_count; ++i)
      if (std::strcmp(g_regions[i].locale_name, locale) == 0) return &g_regions[i];
    ADD_FAILURE() << locale;
    return nullptr;
  }
};

TEST_F(StarterGroups, WriteReadWriteKeepsTheRecords) {
  // A model with an embedded part and a texture, a region with shared and embedded models.
  for (const char* name : {"DHRUZ.3DC", "EARTHZ.3DC", "MARSZ.3DC", "NULL.3DC"}) {
    const std::vector<uint8_t> bytes = record(name);
    std::string fault;
    MeshPtr root = parse(bytes, &fault);
    ASSERT_TRUE(root) << name << ": " << fault;
    mesh_set_name(root.get(), name);
    // The record holds its own name, so the image must be written under that name and not the
    // default to come out byte for byte the same.
    EXPECT_EQ(image_of(*root, name), bytes) << name;
  }
}

TEST_F(StarterGroups, AReferencedChildIsOneCachedTreeFoundInAnyCase) {
  Mesh* earth = group_load("EARTHZ.3DC", nullptr);
  Mesh* mars = group_load("MARSZ.3DC", nullptr);
  auto child = [](Mesh* g, const char* name) -> Mesh* {
    for (int i = 0; i < g->child_count; ++i)
      if (g->children[i] && std::strcmp(g->children[i]->name, name) == 0) return g->children[i];
    return nullptr;
  };
  Mesh* gate = child(earth, "GATE.3DC");
  ASSERT_NE(gate, nullptr);
  // Comparing pointers, not contents: both regions have to share one tree for the gate.
  EXPECT_EQ(child(mars, "GATE.3DC"), gate);
  EXPECT_EQ(group_find("gate.3dc"), gate);
  EXPECT_EQ(cached("GATE.3DC"), 1);
  EXPECT_EQ(gate->flags & kGroupCached, kGroupCached);
  // The embedded planets are the regions' own, and not in the cache.
  EXPECT_NE(child(earth, "EARTH"), nullptr);
  EXPECT_EQ(child(earth, "EARTH")->flags & kGroupCached, 0);
  Mesh* interceptor = group_find("DHINT.3DC");
  EXPECT_EQ(group_find("Dhint.3dc"), interceptor);
  EXPECT_EQ(cached("DHINT.3DC"), 1);
}

TEST_F(StarterGroups, LoadingARegionLinksItsStaticObjects) {
  connect_load("connect.dat");
  RegionRecord* earth = region("EARTHZ");
  // A made-up non-null pointer that is only compared, never followed. Together with the group
  // words set to 5 it shows that loading resets these fields, where zeros would prove nothing.
  Projectile* stale = reinterpret_cast<Projectile*>(earth);
  earth->projectiles = stale;
  for (int i = 0; i < earth->nav_count; ++i) earth->nav_items[i].group_word = 5;
  Mesh* g = group_load("EARTHZ.3DC", earth);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(earth->group, g);
  EXPECT_EQ(earth->projectiles, nullptr);
  EXPECT_STREQ(g->name, "EARTHZ.3DC");
  // The group asked for ends up at the head of the list, even though loading it also brought in
  // shared models.
  EXPECT_EQ(g_groups, g);
  for (int i = 0; i < earth->nav_count; ++i) {
    const NavItem& item = earth->nav_items[i];
    ASSERT_NE(item.static_object, nullptr) << item.name1;
    // An item is matched to its placed object by id, which the object carries as its type; region
    // and position then confirm that it is the right one.
    EXPECT_EQ(item.static_object->object_type, item.id);
    EXPECT_EQ(item.static_object->region, earth);
    EXPECT_EQ(item.static_object->position.x, item.position.x);
    EXPECT_EQ(item.group_word, 0);
  }
  EXPECT_STREQ(earth->nav_items[0].static_object->model->name, "EARTH");
  EXPECT_STREQ(earth->nav_items[2].static_object->model->name, "ASTSTAT.3DC");

  // The statics are locations; EARTHZ has items of its own: a face seen from both sides, a
  // line and two dots of different groups, its points in world units.
  std::vector<const MeshFace*> faces, lines, dots;
  for (const RenderItem* item = g->elements; item; item = item->next) {
    // Placed objects and faces share one element list, so the base flag has to be tested before an
    // item is cast to a face.
    if (item->flags & kObjectFlagBase) {
      EXPECT_EQ(item->flags, kObjectFlagBase | kItemLocation);
      continue;
    }
    const auto* f = static_cast<const MeshFace*>(item);
    (f->flags & kFaceGroup ? dots : f->flags & kFaceLine ? lines : faces).push_back(f);
  }
  ASSERT_EQ(faces.size(), 1u);
  ASSERT_EQ(lines.size(), 1u);
  ASSERT_EQ(dots.size(), 2u);
  EXPECT_EQ(faces[0]->flags, kFaceClosed | kFaceDoubleSided);
  EXPECT_EQ(faces[0]->count, 5);
  // Five indices describe four corners, the first being repeated to close the outline.
  EXPECT_EQ(faces[0]->indices[4], faces[0]->indices[0]);
  EXPECT_EQ(lines[0]->count, 3);
  // The high byte of a dot's colour tells the groups apart.
  EXPECT_NE((dots[0]->colour >> 8) & 0xFF, (dots[1]->colour >> 8) & 0xFF);
  EXPECT_EQ(dots[0]->count, 0);
  EXPECT_EQ(g->point_count, 7);
  // Points are 16-bit and scaled up by the vertex shift. To reach 3647465 the shift must be at
  // least 7, as 32767 * 64 is only 2097088. A coordinate can thus be off by up to one unit from
  // rounding, which is the tolerance used here.
  const int unit = 1 << g->vertex_shift;
  const MeshPoint& corner = g->points[faces[0]->indices[0]];
  EXPECT_NEAR(double(corner.x) * unit, 3647465, unit);
  EXPECT_NEAR(double(corner.z) * unit, 6410, unit);
  EXPECT_NEAR(faces[0]->position.x, 3648802, unit);
  EXPECT_NEAR(faces[0]->radius, 2121, unit) << "half the diagonal of its 3000-unit square";

  // The items of EARTHZ are not in the group of MARSZ.
  WorldExit e = world_exit_of([&] { group_load("MARSZ.3DC", earth); });
  EXPECT_EQ(e.code, 1);
  EXPECT_EQ(e.message, std::string("EARTHZ ") + translate("SCRIPT_REGION_STATIC_ERR") + " EARTH\n");
  // A load that fails while linking must not replace the group the region already had.
  EXPECT_EQ(earth->group, g);
}

TEST_F(Groups, OnlyIdsOfTheRegionsItemsAreLinked) {
  std::vector<uint8_t> graph;
  std::string error;
  ASSERT_TRUE(encode_connect(
      "[regions]\n"
      "locale\tsystem\tnebula\tfourth\tquadrant\tsurface\tclosed\tparent\tplanet_tex\tcloud_tex\tpalette\tfirst_id\n"
      "NULSPACE\tN\t-\t-\t-\t0\t1\t-\t-\t-\t-\t0\n"
      "R\tS\t-\t-\t-\t0\t0\t-\t-\t-\t-\t10\n"
      "LAST\tS\t-\t-\t-\t0\t0\t-\t-\t-\t-\t2047\n"
      "PAST\tS\t-\t-\t-\t0\t0\t-\t-\t-\t-\t2048\n"
      "[navigation]\n"
      "region\tid\ttype\tword2\tx\ty\tz\tleads_to\tname1\tname2\tint\tbyte\tinner\touter\tfurther\tname3\n"
      "R\t10\t7\t0\t0\t0\t0\t-\tONE\tA\t-\t-\t-\t-\t-\t-\n"
      "R\t11\t7\t0\t0\t0\t0\t-\tTWO\tB\t-\t-\t-\t-\t-\t-\n"
      "LAST\t2047\t7\t0\t0\t0\t0\t-\tTHREE\tC\t-\t-\t-\t-\t-\t-\n"
      "PAST\t2048\t7\t0\t0\t0\t0\t-\tFOUR\tD\t-\t-\t-\t-\t-\t-\n",
      &graph, &error))
      << error;
  connect_parse("connect.dat", graph.data(), graph.size());
  // Builds an image with one placed object for each id, in the order given, all using the same
  // embedded part as their model.
  auto group = [](std::initializer_list<int> ids) {
    MeshPtr root(mesh_new());
    Mesh* part = mesh_new();
    mesh_set_name(part, "P");
    mesh_alloc_children(root.get(), 1)[0] = part;
    mesh_adopt_child(root.get(), part);
    for (int id : ids) {
      SpaceObject* o = mesh_add_object(root.get());
      o->flags = kObjectFlagBase;
      o->model = part;
      o->object_type = static_cast<uint16_t>(id);
    }
    return image_of(*root);
  };
  // 12 is past the two items, 9 before the first id, 2058 past 2047.
  std::vector<uint8_t> image;
  // The order puts ids that match nothing before and between the valid ones. 2058 is 2048 + 10, so
  // a lookup that kept only the low 11 bits would mistake it for item 10.
  open_test_library({{"R.3DC", group({9, 12, 11, 2058, 10})},
                     {"HALF.3DC", group({10, 12})},
                     {"LAST.3DC", group({2047})},
                     {"PAST.3DC", group({2048})}},
                    &image);
  // Regions keep the order of the table above: 0 is NULSPACE, 1 is R, 2 is LAST and 3 is PAST.
  RegionRecord* r = &g_regions[1];
  Mesh* g = group_load("R.3DC", r);
  ASSERT_NE(g, nullptr);
  const SpaceObject* o = static_cast<const SpaceObject*>(g->elements);
  EXPECT_EQ(r->nav_items[0].static_object->object_type, 10);
  EXPECT_EQ(r->nav_items[1].static_object->object_type, 11);
  // Placed objects get their region whether or not an item claims them, so the unmatched ids are
  // included in this check.
  for (; o; o = static_cast<const SpaceObject*>(o->next)) EXPECT_EQ(o->region, r);
  // Id 10 is found but 11 is not. One item without an object is enough to fail the load, and the
  // message names that item.
  EXPECT_EQ(world_exit_of([&] { group_load("HALF.3DC", r); }).message,
            std::string("R ") + translate("SCRIPT_REGION_STATIC_ERR") + " TWO\n");
  // Ids up to 2047 stand for items; 2048 never does.
  ASSERT_NE(group_load("LAST.3DC", &g_regions[2]), nullptr);
  EXPECT_EQ(g_regions[2].nav_items[0].static_object->object_type, 2047);
  EXPECT_EQ(world_exit_of([&] { group_load("PAST.3DC", &g_regions[3]); }).message,
            std::string("PAST ") + translate("SCRIPT_REGION_STATIC_ERR") + " FOUR\n");
}

TEST_F(StarterGroups, FlushingSparesGroupsInUseAndKept) {
  // Newly loaded groups go to the head, so from head to tail the list is now CARGO, ASTSTAT,
  // DHINT, DHRUZ.
  for (const char* name : {"DHRUZ.3DC", "DHINT.3DC", "ASTSTAT.3DC", "CARGO.3DC"}) ASSERT_NE(group_find(name), nullptr);
  EXPECT_EQ(group_find("DHRUZ.3DC")->flags & kGroupKept, kGroupKept);  // from its file
  group_find("DHINT.3DC")->flags |= kGroupInUse;
  EXPECT_STREQ(g_groups_tail->name, "DHRUZ.3DC");
  // The search starts at the tail: DHRUZ is kept and DHINT is in use, so ASTSTAT is the first that
  // can be removed, and CARGO goes on the next call.
  ASSERT_EQ(group_flush_one(), 1);  // the oldest that may go
  EXPECT_EQ(cached("ASTSTAT.3DC"), 0);
  EXPECT_EQ(cached("CARGO.3DC"), 1);
  ASSERT_EQ(group_flush_one(), 1);
  // Returns 0 once only marked groups remain, although the list is not empty. The loop in
  // flush_all_groups relies on this value to end.
  EXPECT_EQ(group_flush_one(), 0);
  EXPECT_STREQ(g_groups->name, "DHINT.3DC");
  EXPECT_STREQ(g_groups_tail->name, "DHRUZ.3DC");
  // Two neighbours were taken out one after the other, so both directions of the links are checked
  // across the gap.
  EXPECT_EQ(g_groups->next, g_groups_tail);
  EXPECT_EQ(g_groups_tail->previous, g_groups);
  // The embedded parts go with their group (the sanitizer build sees any leak).
  flush_all_groups();
}

using GroupsDeathTest = StarterGroups;

TEST_F(GroupsDeathTest, MissingGroupsAndStaticObjectsExitWithOne) {
  // Without the hook a fatal error really ends the process, which is what EXPECT_EXIT has to see.
  // Each of its statements runs in a child process, so the first exit does not disturb the second
  // check. The expected text is a regular expression, hence the escaped dot in the name.
  world_set_exit_hook(nullptr);
  connect_load("connect.dat");
  EXPECT_EXIT(group_load("NOWHERE.3DC", nullptr), ::testing::ExitedWithCode(1),
              std::string(translate("SCRIPT_BAD_GROUP")) + " NOWHERE\\.3DC\n");
  RegionRecord* earth = region("EARTHZ");
  EXPECT_EXIT(group_load("MARSZ.3DC", earth), ::testing::ExitedWithCode(1),
              std::string("EARTHZ ") + translate("SCRIPT_REGION_STATIC_ERR") + " EARTH\n");
}

}  // namespace
