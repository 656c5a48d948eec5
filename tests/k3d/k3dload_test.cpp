// The .3D loader over files made by the data tools' writer: what a load builds, the files it
// refuses, and the ends it keeps fatal.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <string>

#include "game/shell/shutdown.h"
#include "game/shell/startup.h"
#include "i32/console.h"
#include "k3d/k3dformat.h"
#include "tests/k3d/k3d_fixture.h"
#include "tests/scratch_dir.h"
#include "tools/k3d_writer.h"

namespace {

using K3dLoader = K3dFilesTest;

// The version picks the record layout the writer uses. The two names are fixed and every field not
// set here keeps its default, so a test that needs another unit or colour sets it on the returned
// model before the image is made.
K3dModelFile model_of(int16_t version, std::vector<K3dFilePoint> points,
                      std::vector<K3dFileRecord> records, std::vector<std::string> groups = {}) {
  K3dModelFile m;
  m.ident.version = version;
  m.model_name = "model";
  m.comment = "comment";
  m.points = std::move(points);
  m.records = std::move(records);
  m.sub_groups = std::move(groups);
  return m;
}

// Pairs the library name the loader will look for with the model's written image. The image is
// made at this point, so later changes to the model do not reach the record.
LibraryRecord file(const char* name, const K3dModelFile& m) { return {name, k3d_model_image(m)}; }

// Copies one entry per corner, so it serves the point indices and the texture indices alike. The
// list must hold at least vertex_count entries.
std::vector<int32_t> indices(const K3dPolygon* p, const int32_t* list) {
  return std::vector<int32_t>(list, list + p->vertex_count);
}

// Copies the extent words for comparison as one value. Their order is min and max of x, of y and
// of z, then the three sizes.
std::vector<int32_t> extent_of(const K3dObject* obj) {
  return std::vector<int32_t>(obj->extent, obj->extent + kExtWords);
}

// Counts the slots in use. The object table has null slots, so its length says nothing about how
// many models are loaded.
int registered_objects() {
  int n = 0;
  for (K3dObject* obj : g_k3d_objects) n += obj != nullptr;
  return n;
}

// A model with a reference placed at point 10, the byte before the index being a CR: the index's
// first byte is an LF.
K3dModelFile reference_model(int16_t version) {
  // Eleven points make index 10 valid, and 10 is the code of LF. A reader that folded CR LF into
  // one character would lose a byte here and read polygon B, which follows the reference, out of
  // step.
  std::vector<K3dFilePoint> points(11);
  points[10] = k3d_point(1, 2, -3);
  K3dFileRecord ref = k3d_reference("GUN.3D", 10);
  ref.reference_byte = '\r';
  return model_of(version, points,
                  {k3d_polygon("A", {0, 1, 2}), ref, k3d_polygon("B", {2, 3, 4})});
}

// Each row writes its files into a library, loads one by name and hands the object to its own
// check. The models are built first because the rows copy their images.
TEST_F(K3dLoader, RoundTripsThroughTheWriter) {
  struct Row {
    const char* what;
    std::vector<LibraryRecord> files;
    const char* name;
    int32_t flags;
    std::function<void(const K3dObject&)> check;
  };
  // The points reach 1.5 in x, 2 in y and -1 in z, so each axis has a different range and a
  // swapped axis would show in the extent.
  K3dModelFile v9 = model_of(9, {k3d_point(0, 0, 0), k3d_point(1.5, 0, 0), k3d_point(0, 2, -1)},
                             {k3d_polygon("tri", {0, 1, 2})});
  v9.ident.unit = 1;
  // The two colours differ so that a loader which swapped them, or used one for both, would fail.
  v9.records[0].first_colour = 4;
  v9.records[0].colour = 5;
  // The polygons cover the leading marks @, = and #, an empty name, a texture that cannot be found
  // and a polygon of only two vertices.
  K3dModelFile marks = model_of(
      10, {k3d_point(0, 0, 0), k3d_point(1, 0, 0), k3d_point(1, 1, 0), k3d_point(0, 1, 0)},
      {k3d_polygon("side", {0, 1, 2}, 7, "PLATE.PCX", {0, 0, 64, 0, 32, 64}),
       k3d_polygon("", {0, 2, 3}, 8, "", {1, 2, 3, 4, 5, 6}), k3d_polygon("edge", {0, 1}, 9),
       k3d_polygon("@cap", {1, 2, 3}), k3d_polygon("=deck", {0, 1, 2, 3}),
       k3d_polygon("#ted", {0, 1, 2})});
  marks.records[1].first_colour = 3;
  // More vertices than the eight per record and the slack together.
  std::vector<uint32_t> ring;
  // Corner i carries the pair (i, -i), so each texture coordinate tells which corner it came from.
  // The point indices repeat 0, 1, 2 to stay inside the model's three points.
  std::vector<int32_t> uv;
  for (int i = 0; i < 100; ++i) {
    ring.push_back(uint32_t(i % 3));
    uv.push_back(i);
    uv.push_back(-i);
  }
  K3dModelFile many = model_of(10, {{}, {}, {}}, {k3d_polygon("many", ring, 1, "", uv)});
  // The x size is 4 and the y size 2, so the unit scale is 1/4. The reference sits at point 1,
  // which shows whether placements are scaled with the points.
  K3dModelFile wide = model_of(10, {k3d_point(-2, 0, 0), k3d_point(2, 2, 1)},
                               {k3d_reference("PIN.3D", 1)}, {"SMALL.3D"});
  // Its own sizes are 1 x 1 and would give a scale of 1. Only the parent's 0.25 can bring its
  // point down to 0.25.
  K3dModelFile small = model_of(9, {k3d_point(0, 0, 0), k3d_point(1, 1, 0)}, {});
  // Both points share x and y, so the sizes the scale is taken from are zero while z still spans 5
  // to 7.
  K3dModelFile column = model_of(9, {k3d_point(0, 0, 5), k3d_point(0, 0, 7)}, {});
  K3dModelFile tall = model_of(9, {k3d_point(-1, -4, 3), k3d_point(1, 4, 5)}, {});

  const Row rows[] = {
      {"version 9", {file("TRI.3D", v9)}, "tri.3d", 0,
       [](const K3dObject& o) {
         // The name is stored in upper case and without its extension, although the load asked for
         // tri.3d.
         EXPECT_STREQ(o.name, "TRI");
         EXPECT_STREQ(g_k3d_load.unit_name, "cm");
         EXPECT_EQ(g_k3d_load.model_name, "model");
         ASSERT_EQ(o.point_count, 3);
         EXPECT_FLOAT_EQ(o.points[1].x, 1.5f);
         EXPECT_FLOAT_EQ(o.points[2].z, -1.0f);
         ASSERT_EQ(o.polygon_count, 1);
         const K3dPolygon* p = o.polygons[0];
         EXPECT_EQ(p->owner, &o);
         EXPECT_EQ(p->flags, kK3dPolyFace | kK3dPolyUntextured);
         EXPECT_EQ(indices(p, p->index), (std::vector<int32_t>{0, 1, 2}));
         // The version 9 polygon was given no texture coordinates, and each corner gets texture
         // index 0.
         EXPECT_EQ(indices(p, p->texture_index), (std::vector<int32_t>{0, 0, 0}));
         EXPECT_EQ(p->first_colour, 4);
         EXPECT_EQ(p->colour, 5);
         EXPECT_STREQ(p->name, "tri");
         // Points are floats but the extent is fixed point, so the expected words go through fx.
         // The last three are the sizes: 1.5, 2, and 0 - (-1) = 1.
         EXPECT_EQ(extent_of(&o), (std::vector<int32_t>{0, fx(1.5), 0, fx(2), fx(-1), 0,
                                                        fx(1.5), fx(2), fx(1)}));
         // Loading makes only the shared model. Instances are counted when objects are created
         // from it.
         EXPECT_EQ(o.instance_count, 0);
         // The id is the object's slot in the table, so the two must agree.
         EXPECT_EQ(g_k3d_objects[o.id], &o);
       }},
      {"version 10: marks, colours and texture coordinates", {file("MARKS.3D", marks)}, "MARKS",
       0,
       [this](const K3dObject& o) {
         EXPECT_NE(log_text().find("LOAD3D: version 9 TED texture standard not supported\n"),
                   std::string::npos);
         ASSERT_EQ(o.polygon_count, 6);
         // The faces here all stay untextured, so the marks alone make the flags differ. The
         // two-vertex edge is skipped and is no face, @ keeps the face but skips it, = makes it
         // double-sided, and # changes no flag.
         constexpr int32_t kFace = kK3dPolyFace | kK3dPolyUntextured;
         const int32_t flags[] = {kFace, kFace, kK3dPolySkipped | kK3dPolyUntextured,
                                  kFace | kK3dPolySkipped, kFace | kK3dPolyDoubleSided, kFace};
         // The mark stays part of the stored name. An empty name is stored as a null pointer, not
         // as an empty string, so code that reads names has to test for null.
         const char* names[] = {"side", nullptr, "edge", "@cap", "=deck", "#ted"};
         for (int i = 0; i < 6; ++i) {
           EXPECT_EQ(o.polygons[i]->flags, flags[i]) << i;
           if (names[i])
             EXPECT_STREQ(o.polygons[i]->name, names[i]);
           else
             EXPECT_EQ(o.polygons[i]->name, nullptr);
         }
         // PLATE.PCX is in no library: the face stays untextured.
         EXPECT_EQ(o.polygons[0]->texture, nullptr);
         EXPECT_EQ(o.polygons[0]->colour, 7);
         EXPECT_EQ(o.polygons[1]->first_colour, 3);
         EXPECT_EQ(o.polygons[1]->colour, 8);
         EXPECT_EQ(o.polygons[2]->vertex_count, 2);
         // Texture indices run on through the whole object. The first polygon takes 0 to 2, so the
         // second starts at 3.
         const K3dPolygon* p = o.polygons[1];
         EXPECT_EQ(indices(p, p->texture_index), (std::vector<int32_t>{3, 4, 5}));
         EXPECT_EQ(o.texture_coords[1].u, 64);
         EXPECT_EQ(o.texture_coords[2].v, 64);
         EXPECT_EQ(o.texture_coords[5].u, 5);
         EXPECT_EQ(o.texture_coords[5].v, 6);
         // Every corner takes a coordinate, with or without values in the model and even in the
         // skipped edge: 18 in all.
         EXPECT_EQ(g_k3d_load.texture_count, 3 + 3 + 2 + 3 + 4 + 3);
       }},
      {"texture coordinates follow the real vertex counts", {file("MANY.3D", many)}, "MANY", 0,
       [](const K3dObject& o) {
         const K3dPolygon* p = o.polygons[0];
         ASSERT_EQ(p->vertex_count, 100);
         EXPECT_EQ(p->texture_index[99], 99);
         EXPECT_EQ(o.texture_coords[99].u, 99);
         EXPECT_EQ(o.texture_coords[99].v, -99);
       }},
      {"version 9 reference", {file("REF.3D", reference_model(9))}, "REF", 0,
       [](const K3dObject& o) {
         // The file has three records, but the reference becomes a sub-object and is not counted
         // as a polygon. B therefore moves up to index 1.
         ASSERT_EQ(o.polygon_count, 2);
         EXPECT_STREQ(o.polygons[1]->name, "B");
         ASSERT_NE(o.sub_objects, nullptr);
         EXPECT_STREQ(o.sub_objects->name, "GUN");
         // The placement is copied from point 10 and converted to fixed point, while the model's
         // own points stay floats.
         EXPECT_EQ(o.sub_objects->x, fx(1));
         EXPECT_EQ(o.sub_objects->y, fx(2));
         EXPECT_EQ(o.sub_objects->z, fx(-3));
         EXPECT_EQ(o.sub_objects->next, nullptr);
       }},
      {"version 10 reference", {file("REF.3D", reference_model(10))}, "REF", 0,
       [](const K3dObject& o) {
         ASSERT_EQ(o.polygon_count, 2);
         EXPECT_STREQ(o.polygons[1]->name, "B");
         ASSERT_NE(o.sub_objects, nullptr);
         EXPECT_EQ(o.sub_objects->y, fx(2));
       }},
      {"a sub-group is loaded and registered", k3d_sample_models(), "hull.3d", kK3dPlaceOnce,
       [](const K3dObject& o) {
         EXPECT_EQ(o.polygon_count, 4);
         EXPECT_EQ(o.sub_group_count, 1);
         K3dObject* turret = k3dFindObject("TURRET");
         ASSERT_NE(turret, nullptr);
         EXPECT_EQ(turret->polygon_count, 1);
         EXPECT_EQ(registered_objects(), 2);
         ASSERT_NE(o.sub_objects, nullptr);
         EXPECT_STREQ(o.sub_objects->name, "TURRET");
         EXPECT_EQ(o.sub_objects->z, fx(1));
         // Creating the hull also places its turret, hence two live instances from one call. The
         // turret's own count goes up as well, since its instance is made from the turret's model.
         K3dFrame f;
         k3dInitializeFrame3D(f, 0, 0, 0);
         EXPECT_EQ(k3dCreateObject("HULL", f, kK3dPlaceOnce)->source, &o);
         EXPECT_EQ(live_instances(), 2);
         EXPECT_EQ(turret->instance_count, 1);
       }},
      {"flag 8 scales sizes 4.0 x 2.0 by 0.25, sub-groups alike",
       {file("WIDE.3D", wide), file("SMALL.3D", small)}, "WIDE", kK3dScaleToUnit,
       [](const K3dObject& o) {
         // The larger of the x and y sizes becomes 1: 1 / 4 = 0.25. The x range -2 to 2 turns into
         // -0.5 to 0.5, and the extent is that of the scaled points.
         EXPECT_FLOAT_EQ(g_k3d_load.scale, 0.25f);
         EXPECT_FLOAT_EQ(o.points[1].x, 0.5f);
         EXPECT_FLOAT_EQ(o.points[1].z, 0.25f);
         EXPECT_EQ(extent_of(&o), (std::vector<int32_t>{fx(-0.5), fx(0.5), 0, fx(0.5), 0,
                                                        fx(0.25), fx(1), fx(0.5), fx(0.25)}));
         EXPECT_EQ(o.sub_objects->x, fx(0.5));
         EXPECT_EQ(o.sub_objects->z, fx(0.25));
         // The only record is a reference, so no polygon list exists and the pointer is null.
         EXPECT_EQ(o.polygons, nullptr);
         const K3dObject* s = k3dFindObject("SMALL");
         ASSERT_NE(s, nullptr);
         EXPECT_FLOAT_EQ(s->points[1].y, 0.25f);
         EXPECT_EQ(s->extent[kExtXSize], fx(0.25));
       }},
      {"flag 8 scales sizes 2.0 x 8.0 by the larger, 0.125", {file("TALL.3D", tall)}, "TALL", kK3dScaleToUnit,
       [](const K3dObject& o) {
         // Here y is the larger, 4 - (-4) = 8, so the scale is 1 / 8. The z size takes no part in
         // the choice but is scaled all the same, from 2 to 0.25.
         EXPECT_FLOAT_EQ(g_k3d_load.scale, 0.125f);
         EXPECT_FLOAT_EQ(o.points[1].y, 0.5f);
         EXPECT_EQ(o.extent[kExtXSize], fx(0.25));
         EXPECT_EQ(o.extent[kExtYSize], fx(1));
         EXPECT_EQ(o.extent[kExtZSize], fx(0.25));
       }},
      {"no points: a zero extent", {file("EMPTY.3D", model_of(10, {}, {}))}, "EMPTY",
       kK3dScaleToUnit,
       [](const K3dObject& o) {
         // With no points there is no minimum or maximum to start from, and the extent must come
         // out as zeros even with the scaling flag set.
         EXPECT_EQ(extent_of(&o), std::vector<int32_t>(kExtWords, 0));
         EXPECT_EQ(o.polygons, nullptr);
       }},
      {"flag 8 with zero x and y sizes scales by 1.0", {file("COLUMN.3D", column)}, "COLUMN",
       kK3dScaleToUnit,
       [](const K3dObject& o) {
         // Dividing by a zero size would give no usable scale, so the points keep their values.
         // The z size of 2 is not used in its place.
         EXPECT_FLOAT_EQ(g_k3d_load.scale, 1.0f);
         EXPECT_FLOAT_EQ(o.points[1].z, 7.0f);
         EXPECT_EQ(o.extent[kExtZSize], fx(2));
       }},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    // The rows share the global object table and log. Without a fresh start the object counts and
    // the searches of the log would see what earlier rows left.
    restart();
    use_library(r.files);
    K3dObject* obj = k3dLoad3D(r.name, r.flags);
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(obj->flags, r.flags);
    r.check(*obj);
    // A used slot would mean that the loader had left a library file open, for the model itself or
    // for one of its sub-groups.
    for (const K3dMemFile& f : g_k3d_mem_files) EXPECT_EQ(f.slot, nullptr);
  }
}

// Loading and creating must reduce a name to the same key. If they differed, one model could be
// loaded twice under two spellings, which the unchanged count of registered objects rules out.
TEST_F(K3dLoader, OneKeyForBothLookups) {
  use_library(k3d_sample_models());
  K3dObject* turret = k3dLoad3D("turret.3d", 0);
  ASSERT_NE(turret, nullptr);
  EXPECT_EQ(k3dLoad3D("turret.3d", 0), turret);
  EXPECT_EQ(k3dLoad3D("TURRET", 0), turret);
  EXPECT_EQ(k3dLoad3D("Turret.3D", 0), turret);
  K3dFrame f;
  k3dInitializeFrame3D(f, 0, 0, 0);
  EXPECT_EQ(k3dCreateObject("turret.3d", f, 0)->source, turret);
  EXPECT_EQ(k3dCreateObject("turret.3d", f, 0)->source, turret);
  EXPECT_EQ(registered_objects(), 1);
  // A missing file is an ordinary failure for a direct load: it returns null and takes no slot.
  // For a sub-group the same lack is fatal.
  EXPECT_EQ(k3dLoad3D("NOSUCH", 0), nullptr);
  EXPECT_EQ(registered_objects(), 1);

  // Names longer than their fields are cut; the directory plays no part in finding the file.
  restart();
  // The directory is taken from the environment only while this string is empty, so it has to be
  // cleared for the new value to be read. The loader adds the closing backslash.
  g_k3d_object_dir.clear();
  setenv("objects", "C:\\MODELS", 1);
  const std::string long_ref = std::string(200, 'R') + ".3D";
  use_library({file("LONGNAMEDMODEL.3D",
                    model_of(10, {{}}, {k3d_reference(long_ref, 0)}))});
  K3dObject* named = k3dLoad3D("longnamedmodel", 0);
  // Unset before the first assertion that can leave the test, so a failure does not pass the
  // variable on to later tests.
  unsetenv("objects");
  ASSERT_NE(named, nullptr);
  EXPECT_EQ(g_k3d_object_dir, "C:\\MODELS\\");
  // The stored name keeps eight characters, yet the lookup below still finds the object by its
  // full name, so callers need not cut names themselves.
  EXPECT_STREQ(named->name, "LONGNAME");
  EXPECT_EQ(std::string(named->sub_objects->name), std::string(kK3dSubObjectNameMax, 'R'));
  EXPECT_EQ(k3dFindObject("LONGNAMEDMODEL"), named);
}

// Where the parts of a model's image begin.
struct Layout {
  // All are byte offsets from the start of the image except size, which is its length. Each count
  // is a four-byte word at its offset.
  size_t point_count, record_count, first_record, sub_group_count, size;
};

// Runs the writer's own steps in file order and notes the position between them, so the offsets
// follow the lengths of the names and records. The steps must stay in the order in which the image
// is written.
Layout layout_of(const K3dModelFile& m) {
  ByteWriter w;
  write_k3d_ident(w, m.ident);
  write_k3d_string(w, m.model_name);
  write_k3d_string(w, m.comment);
  Layout l{};
  // The point count lies 13 bytes into what write_k3d_points puts out. This number has to follow
  // any change there, as the check of the total size would not notice a wrong one.
  l.point_count = w.pos() + 13;
  write_k3d_points(w, m.points);
  l.record_count = w.pos();
  l.first_record = l.record_count + 4;
  // A placeholder for the record count. Only its four bytes matter here, since the written bytes
  // are thrown away.
  w.u32(0);
  for (const K3dFileRecord& r : m.records) write_k3d_record(w, m.ident.version, r);
  l.sub_group_count = w.pos();
  write_k3d_sub_groups(w, m.sub_groups);
  l.size = w.pos();
  return l;
}

// Overwrites four bytes, low byte first, so 0x20000000 is stored as 00 00 00 20. The bytes are
// taken by value and the caller's image stays whole. The offset must leave room for all four.
std::vector<uint8_t> patched(std::vector<uint8_t> bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = uint8_t(value >> (8 * i));
  return bytes;
}

TEST_F(K3dLoader, DamagedFilesAreRefusedAndFreed) {
  // The base holds one of each part that can be damaged: a texture name, texture coordinates, a
  // reference and a sub-group.
  const K3dModelFile base =
      model_of(10, {k3d_point(0, 0, 0), k3d_point(1, 0, 0), k3d_point(0, 1, 0)},
               {k3d_polygon("a", {0, 1, 2}, 1, "T.PCX", {1, 2, 3, 4, 5, 6}),
                k3d_reference("R.3D", 2)},
               {"S.3D"});
  const std::vector<uint8_t> good = k3d_model_image(base);
  const Layout at = layout_of(base);
  // Ties the offsets to the real image. If the writer gained or lost a part, the patches below
  // would land on the wrong bytes.
  ASSERT_EQ(at.size, good.size());
  // Present in every run because a missing sub-group file ends the program instead of refusing the
  // model.
  const LibraryRecord sub = file("S.3D", model_of(9, {}, {}));

  constexpr const char* kString = "a string runs past the end of the file";
  constexpr const char* kCount = "a count the file cannot hold";
  constexpr const char* kPoint = "a point index at or past the point count";
  K3dModelFile bad_vertex = base;
  // Three points have the indices 0 to 2, so 3 is the first one out of range and catches a
  // comparison that is off by one.
  bad_vertex.records[0].vertices[2].point = 3;
  K3dModelFile bad_reference = base;
  bad_reference.records[1].point = 3;
  std::vector<uint8_t> no_magic = good;
  no_magic[0] ^= 0xFF;
  const size_t name_length = 10;  // the model name's length word
  struct Row {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* reason;
  };
  // Each row damages one field and names the expected reason. As signed numbers 0xFFFFFFFF is -1
  // and 0x7FFFFFFF is the largest, so a check made with the wrong sign would let one through.
  // Within a record the vertex count comes first and the name's length four bytes later.
  const Row rows[] = {
      {"no magic", no_magic, "not a .3D file"},
      {"model name of length 0xFFFFFFFF", patched(good, name_length, 0xFFFFFFFFu), kString},
      {"model name one byte past the end",
       patched(good, name_length, uint32_t(good.size() - name_length - 4)), kString},
      {"polygon name of length 0xFFFFFFFF", patched(good, at.first_record + 4, 0xFFFFFFFFu),
       kString},
      {"sub-group name past the end",
       patched(good, at.sub_group_count + 4, uint32_t(good.size() - at.sub_group_count - 8)),
       kString},
      {"point count", patched(good, at.point_count, 0x20000000u), kCount},
      {"record count", patched(good, at.record_count, 0xFFFFFFFFu), kCount},
      {"vertex count", patched(good, at.first_record, 0xFFFFFFFFu), kCount},
      {"sub-group count", patched(good, at.sub_group_count, 0x7FFFFFFFu), kCount},
      {"vertex at the point count", k3d_model_image(bad_vertex), kPoint},
      {"reference at the point count", k3d_model_image(bad_reference), kPoint},
  };
  // A refusal has to do more than return null. It logs the file and the reason, registers nothing,
  // clears the object being loaded and closes every library file.
  auto expect_refused = [&](const std::vector<uint8_t>& bytes, const std::string& reason) {
    restart();
    use_library({{"DAMAGED.3D", bytes}, sub});
    EXPECT_EQ(k3dLoad3D("damaged", 0), nullptr);
    EXPECT_NE(log_text().find("k3dLoad3D(): .\\DAMAGED.3D refused: " + reason),
              std::string::npos)
        << log_text();
    EXPECT_EQ(registered_objects(), 0);
    EXPECT_EQ(g_k3d_load.object, nullptr);
    for (const K3dMemFile& f : g_k3d_mem_files) EXPECT_EQ(f.slot, nullptr);
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    expect_refused(r.bytes, r.reason);
  }
  // Cut anywhere, the file is refused.
  for (size_t n = 0; n < good.size(); ++n) {
    SCOPED_TRACE(n);
    const std::vector<uint8_t> cut(good.begin(), good.begin() + long(n));
    if (n < kK3dFileIdentBytes)
      expect_refused(cut, "the file ends early");
    else
      expect_refused(cut, "");  // ends early, or a string or count runs past the end
  }
  // The whole file loads, with its sub-group.
  restart();
  use_library({{"DAMAGED.3D", good}, sub});
  EXPECT_NE(k3dLoad3D("damaged", 0), nullptr);
  EXPECT_EQ(registered_objects(), 2);
}

TEST_F(K3dLoader, KeptFatalEndsEndTheProgramWithTheirMessages) {
  K3dModelFile unit8 = model_of(10, {}, {});
  unit8.ident.unit = 8;
  K3dModelFile version8 = model_of(8, {}, {});
  const K3dModelFile empty = model_of(9, {}, {});
  struct Row {
    const char* message;
    std::vector<LibraryRecord> files;
    std::function<void()> fault;
  };
  auto load = [] { k3dLoad3D("M", 0); };
  // GROUP has no file extension and is taken for a group inside the model, while GONE.3D names a
  // file that the library lacks. The last row needs no file, as it checks how a prefix and a code
  // are joined into one message.
  const Row rows[] = {
      {"Unit values greater than miles unsupported", {file("M.3D", unit8)}, load},
      {"k3dLoad3D: cannot read 16Bit files!", {file("M.3D", version8)}, load},
      {"k3dLoad3D(): non-file subgroups not supported",
       {file("M.3D", model_of(9, {}, {}, {"GROUP"}))}, load},
      {"k3dLoad3D():  error while reading sub object",
       {file("M.3D", model_of(9, {}, {}, {"GONE.3D"}))}, load},
      {"k3dLoad3D(): environment variable for objects not set", {file("M.3D", empty)},
       [] {
         // Both must go: a directory already stored would be used without a look at the
         // environment.
         unsetenv("objects");
         g_k3d_object_dir.clear();
         k3dLoad3D("M", 0);
       }},
      {"k3dTest(): 7", {}, [] { k3dFatalErrorCode("k3dTest():", 7); }},
  };
  for (const Row& r : rows) {
    restart();
    if (!r.files.empty()) use_library(r.files);
    // The fault runs in a child process, so the exit handler set there, the changed environment
    // and the exit itself do not touch the test's own process.
    EXPECT_EXIT(
        {
          i_SetFatalExit(game_fatal_exit);
          r.fault();
        },
        ::testing::ExitedWithCode(1), fatal_pattern(r.message))
        << r.message;
  }
}

// The handler may not return, and throwing is how it leaves while letting the loader's destructors
// run. An empty type of its own cannot be mistaken for another exception.
struct Ended {};
[[noreturn]] void end_by_throwing(const char*) { throw Ended{}; }

TEST_F(K3dLoader, ASubGroupCycleEndsAtOnceAndLeavesNothingBehind) {
  // M asks for N and N asks for M again. M has a point and a polygon, so there is memory to free
  // when the end comes in the middle of its load.
  use_library({file("M.3D", model_of(9, {{}}, {k3d_polygon("p", {0})}, {"N.3D"})),
               file("N.3D", model_of(9, {}, {}, {"M.3D"}))});
  // The fatal end closes the log: it goes to a file of its own here.
  const std::filesystem::path dir = make_scratch_dir("vork_k3dcycle");
  ASSERT_FALSE(dir.empty());
  std::fclose(g_k3d_log);
  g_k3d_log = std::fopen((dir / "k3dlog.log").c_str(), "w");
  // A fatal end that unwinds, as the fuzz targets have it: every record made is freed.
  i_SetFatalExit(end_by_throwing);
  EXPECT_THROW(k3dLoad3D("M", 0), Ended);
  // Taken away at once, so that a later fatal error does not throw into code that expects no
  // exception.
  i_SetFatalExit(nullptr);
  // The fatal end closed the log and cleared the pointer. The text is therefore in the file by the
  // time it is read back below.
  EXPECT_EQ(g_k3d_log, nullptr);
  std::ifstream log(dir / "k3dlog.log");
  const std::string text{std::istreambuf_iterator<char>(log), std::istreambuf_iterator<char>()};
  EXPECT_NE(text.find("k3dLoad3D(): .\\M.3D refused: it is being loaded already\n"),
            std::string::npos);
  std::filesystem::remove_all(dir);
  EXPECT_EQ(registered_objects(), 0);
  for (const K3dMemFile& f : g_k3d_mem_files) EXPECT_EQ(f.slot, nullptr);
}

TEST_F(K3dLoader, FatalErrorClosesItsLogAndEndsThroughTheGamesExit) {
  // A fixed name in the run's folder: the death test's child runs this test afresh.
  const std::filesystem::path log = std::filesystem::temp_directory_path() / "k3d_fatal.log";
  // Removes what an earlier run may have left, so the line read at the end can only come from this
  // one.
  std::filesystem::remove(log);
  EXPECT_EXIT(
      {
        install_fatal_exits();
        g_log_file = fdopen(dup(2), "w");
        g_k3d_log = std::fopen(log.c_str(), "w");
        i_fprintf(g_k3d_log, "last words\n");
        k3dFatalError("x");
      },
      ::testing::ExitedWithCode(1), "-- Game shutting down --(.|\n)*FATAL ERROR, ZVE: x\n");
  // Back in the parent, which never opened this log itself and reads what the child left on disk.
  FILE* f = std::fopen(log.c_str(), "r");
  ASSERT_NE(f, nullptr);
  char line[32] = {};
  EXPECT_STREQ(std::fgets(line, sizeof line, f), "last words\n");
  std::fclose(f);
  std::filesystem::remove(log);
}

}  // namespace
