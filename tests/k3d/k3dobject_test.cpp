// The object and instance databases: registration, instancing with compounds, kill, the
// instance transform by flags, extents, and the fatal ends.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "game/shell/shutdown.h"
#include "i32/console.h"
#include "k3d/k3dfile.h"
#include "tests/k3d/k3d_fixture.h"

namespace {

using K3dObjects = K3dTest;

// Rewinding first lets a stream that was just written be read from its start; C also requires a
// repositioning or flush between writing and reading. The character is kept in an int so that EOF
// stays distinct from the byte 0xFF.
std::string read_all(FILE* f) {
  std::string s;
  std::rewind(f);
  for (int c; (c = std::fgetc(f)) != EOF;) s += static_cast<char>(c);
  return s;
}

TEST_F(K3dObjects, RegistrationTakesTheLowestFreeSlotUpToTheLast) {
  K3dObject* a = make_object("A", {}, {});
  K3dObject* b = make_object("B", {}, {});
  EXPECT_EQ(a->id, 0);
  EXPECT_EQ(b->id, 1);
  // Killing A leaves slot 0 empty while B keeps slot 1. The next registration has to fill the gap
  // and take id 0, not 2.
  k3dKillObject(a);
  EXPECT_EQ(g_k3d_objects[0], nullptr);
  EXPECT_EQ(make_object("C", {}, {})->id, 0);
  // C and B hold slots 0 and 1, so the loop starts at 2 and its last object lands in the last slot
  // without overflowing the database.
  for (int i = 2; i < kK3dObjectDbSize; ++i) k3dRegisterObjects(k3dAllocObject("F", 0));
  EXPECT_EQ(g_k3d_objects[kK3dObjectDbSize - 1]->id, kK3dObjectDbSize - 1);
  // Instances have a database of their own: their ids start at 0 although the object database is
  // full by now.
  for (int i = 0; i < kK3dInstanceDbSize; ++i)
    EXPECT_EQ(k3dRegisterInstance(k3dAllocObject("I", 0)), i);
}

TEST_F(K3dObjects, NamesAreCutToTheirFields) {
  K3dObject* obj = make_object("LONGNAME12", {}, {});
  EXPECT_STREQ(obj->name, "LONGNAME");
  K3dFrame f;
  k3dInitializeFrame3D(f, 0, 0, 0);
  // Looked up as far as the name was kept, so the long name finds it again.
  K3dInstance* a = k3dCreateObject("LONGNAME12", f, 1);
  K3dInstance* b = k3dCreateObject("LONGNAME", f, 1);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(a->source, obj);
  EXPECT_EQ(b->source, obj);
  // This name differs in its eighth character, the last one kept, so it must not match LONGNAME.
  EXPECT_EQ(k3dCreateObject("LONGNAMF", f, 1), nullptr);  // no library holds it

  // The extension is dropped from a reference's name, and a name longer than the field is cut to
  // 120 characters. References are appended, so WING stays at the head of the list and the long
  // name follows it.
  k3dAddSubObjectRef(obj, "WING.3D", 1, 2, 3);
  k3dAddSubObjectRef(obj, std::string(200, 'Q').c_str(), 0, 0, 0);
  EXPECT_STREQ(obj->sub_objects->name, "WING");
  EXPECT_EQ(obj->sub_objects->z, 3);
  EXPECT_EQ(std::strlen(obj->sub_objects->next->name), 120u);
}

TEST_F(K3dObjects, InstancesCountTheirObjectAndTheLastKillFreesIt) {
  K3dObject* obj = make_object("BOX", {{0, 0, 0, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}}, {{0, 1, 2}});
  K3dObject* bare = make_object("DOT", {{0, 0, 0, 0}}, {});
  K3dFrame f;
  k3dInitializeFrame3D(f, 0, 0, 0);
  // Creating by name and instancing the object directly both raise the object's count, so two
  // kills are needed before the object goes.
  K3dInstance* a = k3dCreateObject("BOX", f, 0);
  K3dInstance* b = k3dInstanceObject3D(obj, f);
  EXPECT_EQ(obj->instance_count, 2);
  EXPECT_EQ(a->flags, kK3dPlaceOnce | kK3dInstanceFlag);
  EXPECT_EQ(a->parent, nullptr);
  // An instance shares the points and each polygon's index list with its object, so the object
  // must outlive its instances. World points and polygon records are its own, because they hold
  // results that depend on where the instance is placed.
  EXPECT_EQ(a->points, obj->points);
  EXPECT_NE(a->world_points, obj->world_points);
  EXPECT_NE(a->polygons[0], obj->polygons[0]);
  EXPECT_EQ(a->polygons[0]->index, obj->polygons[0]->index);
  EXPECT_EQ(a->polygons[0]->owner, a);
  EXPECT_EQ(g_k3d_instances[a->id], a);

  // An object without polygons has no list, nor have its instances.
  K3dInstance* d = k3dCreateObject("DOT", f, 0);
  EXPECT_EQ(bare->polygons, nullptr);
  EXPECT_EQ(d->polygons, nullptr);

  k3dKillInstance(a, 0);
  EXPECT_EQ(obj->instance_count, 1);
  EXPECT_EQ(k3dFindObject("BOX"), obj);
  // This kill takes the count from 1 to 0, which removes the object as well. The name is then
  // neither registered nor in a library, so creating it again gives null.
  k3dKillInstance(b, 1);
  EXPECT_EQ(k3dFindObject("BOX"), nullptr);
  EXPECT_EQ(k3dCreateObject("BOX", f, 0), nullptr);  // would have to be loaded again
  k3dKillInstance(d, 0);
  EXPECT_EQ(live_instances(), 0);
}

TEST_F(K3dObjects, CompoundsInstanceOneLevelOfSubObjects) {
  g_k3d_log = std::tmpfile();
  const K3dPoint origin{0, 0, 0, 0};
  // The order of registration fixes the ids that the log lines below expect: HULL is 0, WING is 1.
  K3dObject* hull = make_object("HULL", {origin}, {});
  make_object("WING", {origin}, {});
  make_object("FIN", {origin}, {});
  K3dObject* tip = make_object("TIP", {origin}, {});
  k3dAddSubObjectRef(hull, "WING.3D", fx(2), 0, 0);
  k3dAddSubObjectRef(hull, "FIN", 0, 0, fx(3));
  // WING refers to TIP in turn, but instancing HULL must not follow that reference: three
  // instances are made, not four, and TIP's count stays 0.
  k3dAddSubObjectRef(k3dFindObject("WING"), "TIP", fx(5), 0, 0);

  const K3dFrame f = quarter_turn_frame(fx(10), fx(20), fx(30));
  K3dInstance* root = k3dCreateObject("HULL", f, 0);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->source, hull);
  EXPECT_EQ(live_instances(), 3);
  EXPECT_EQ(tip->instance_count, 0);
  // Making the sub-objects happens inside the create call, and both globals have to be at these
  // values again when it returns.
  EXPECT_EQ(g_k3d_compound_root, nullptr);
  EXPECT_EQ(g_k3d_instance_mode, kK3dModeInstance);

  // The sub instances register right after the root and in the order of the references, so their
  // ids follow on from its id.
  K3dInstance* wing = g_k3d_instances[root->id + 1];
  K3dInstance* fin = g_k3d_instances[root->id + 2];
  ASSERT_NE(wing, nullptr);
  ASSERT_NE(fin, nullptr);
  EXPECT_STREQ(wing->name, "WING");
  EXPECT_STREQ(fin->name, "FIN");
  for (K3dInstance* sub : {wing, fin}) {
    EXPECT_EQ(sub->parent, root);
    EXPECT_EQ(sub->flags, kK3dPlaceOnce | kK3dSubInstanceFlag);
    // Only the position is taken from the compound; the axes start as a new frame's.
    EXPECT_TRUE(k3dVectorsEqual(sub->frame.right, {kK3dOne, 0, 0, 0}));
  }
  // The sub frame's position is the plain sum of the two offsets, without the turn: 10 + 2 = 12
  // along x and 30 + 3 = 33 along z. The world points below do take the turn, so there x stays 10
  // and y becomes 20 + 2 = 22.
  EXPECT_EQ(wing->frame.position.x, fx(12));
  EXPECT_EQ(fin->frame.position.z, fx(33));
  // Placed by the compound's axes: 2 along its x is 2 along world y.
  EXPECT_FLOAT_EQ(wing->world_points[0].x, 10);
  EXPECT_FLOAT_EQ(wing->world_points[0].y, 22);
  EXPECT_FLOAT_EQ(fin->world_points[0].z, 33);

  // Killing the root kills its sub instances too. Each was the only instance of its object, so the
  // counts of HULL and WING reach zero and those objects go as well.
  k3dKillInstance(root, 1);
  EXPECT_EQ(live_instances(), 0);
  EXPECT_EQ(k3dFindObject("HULL"), nullptr);
  EXPECT_EQ(k3dFindObject("WING"), nullptr);
  EXPECT_EQ(k3dFindObject("TIP"), tip);  // never instanced, so never removed

  const std::string log = read_all(g_k3d_log);
  const char* lines[] = {
      "$OBJ$  registering object \"HULL\" as id:0\n",
      "$OBJ$  registering instance \"HULL\" as id:0\n",
      "$OBJ$  registering instance \"WING\" as id:1\n",
      "$OBJ$  killing instance \"HULL\", id:0\n",
      "$OBJ$  killing sub instance \"WING\", id:1\n",
      "$OBJ$  object \"WING\" instance counter zeroed, removing object\n",
      "$OBJ$  killing object \"WING\", id:1\n",
  };
  // Each line only has to occur somewhere in the log; their order is not checked.
  for (const char* line : lines) EXPECT_NE(log.find(line), std::string::npos) << line;
}

TEST_F(K3dObjects, ExtentCreatesAndRemovesAnObjectWithoutOtherInstances) {
  K3dObject* obj = make_object("ROCK", {{0, 0, 0, 0}}, {});
  // Every word gets a different value, negative ones included, so a swapped or missing word would
  // show.
  for (int i = 0; i < kExtWords; ++i) obj->extent[i] = fx(i - 4);
  K3dFrame f;
  k3dInitializeFrame3D(f, 0, 0, 0);
  K3dInstance* keep = k3dCreateObject("ROCK", f, 0);
  const int32_t* e = k3dGetExtent3D("ROCK");
  for (int i = 0; i < kExtWords; ++i) EXPECT_EQ(e[i], fx(i - 4));
  EXPECT_EQ(k3dFindObject("ROCK"), obj);  // kept by its other instance
  EXPECT_EQ(obj->instance_count, 1);
  k3dKillInstance(keep, 0);

  // Killing the last instance above removed the first ROCK, so it is registered anew. Nothing else
  // holds it this time: the extent call creates the only instance, and killing that removes the
  // object.
  make_object("ROCK", {{0, 0, 0, 0}}, {})->extent[kExtZSize] = fx(7);
  // The value is read after the call has already removed the object, so the extent handed back has
  // to outlive it.
  EXPECT_EQ(k3dGetExtent3D("ROCK")[kExtZSize], fx(7));
  EXPECT_EQ(k3dFindObject("ROCK"), nullptr);
}

// A corner of a cube: polygon 0 faces +z, 1 faces +x, 2 is degenerate, 3 is skipped, and
// point 4 lies only in the skipped one.
K3dObject* corner(int32_t flags) {
  K3dObject* obj = make_object(
      "CORNER", {{0, 0, 0, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {5, 5, 5, 0}},
      {{0, 1, 2}, {0, 2, 3}, {0, 0, 1}, {4, 1, 2}}, flags);
  obj->polygons[3]->flags |= kK3dPolySkipped;
  // A marker value: if the transform computed a normal for the skipped polygon, these sevens would
  // be overwritten.
  obj->polygons[3]->normal = {7, 7, 7, 0};
  return obj;
}

void expect_point(const K3dPoint& got, float x, float y, float z, const char* what) {
  EXPECT_NEAR(got.x, x, 1e-5) << what;
  EXPECT_NEAR(got.y, y, 1e-5) << what;
  EXPECT_NEAR(got.z, z, 1e-5) << what;
}

TEST_F(K3dObjects, TransformPlacesPointsNormalsAndCentresByTheFrame) {
  for (int32_t flags : {kK3dPlaceOnce, kK3dAnimated}) {
    SCOPED_TRACE(flags);
    // The second pass registers CORNER again and needs an empty database and an unset light
    // direction, as the first one had.
    k3dResetGlobals();
    K3dObject* obj = corner(flags);
    K3dInstance* inst = k3dInstanceObject3D(obj, quarter_turn_frame(fx(10), fx(20), fx(30)));
    // The quarter turn takes (x, y) to (-y, x), so the point (1, 0, 0) becomes (0, 1, 0), and the
    // position (10, 20, 30) is added after the turn.
    expect_point(inst->world_points[1], 10, 21, 30, "point");
    K3dPolygon** p = inst->polygons;
    expect_point(p[0]->normal, 0, 0, 1, "normal 0");
    expect_point(p[0]->world_normal, 0, 0, 1, "world normal 0");
    expect_point(p[1]->world_normal, 0, 1, 0, "world normal 1");
    expect_point(p[2]->world_normal, 0, 0, 0, "degenerate normal");
    expect_point(p[3]->normal, 7, 7, 7, "skipped normal");
    // The centre is the mean of the three corners, (0 + 1 + 0) / 3 along both x and y. Turned, it
    // is (-1/3, 1/3, 0), to which the position is added for the world centre.
    expect_point(p[0]->centre, 1 / 3.0f, 1 / 3.0f, 0, "centre");
    expect_point(p[0]->world_centre, 10 - 1 / 3.0f, 20 + 1 / 3.0f, 30, "world centre");
    // By the estimate: (1, 0, 1) / 1.5, where the exact length would give 0.707.
    expect_point(obj->vertex_normals[0], 2 / 3.0f, 0, 2 / 3.0f, "vertex normal 0");
    // Point 1 lies in polygons 0, 2 and 3. The degenerate one contributes a zero normal and the
    // skipped one nothing, so only the +z of polygon 0 is left.
    expect_point(obj->vertex_normals[1], 0, 0, 1, "vertex normal 1");
    expect_point(obj->vertex_normals[4], 0, 0, 0, "vertex normal of the skipped polygon");
    if (flags == kK3dPlaceOnce)
      expect_point(inst->world_vertex_normals[0], 0, 2 / 3.0f, 2 / 3.0f, "world vertex normal");
    else  // the scene pass turns an animated instance's vertex normals
      expect_point(inst->world_vertex_normals[0], 0, 0, 0, "world vertex normal");
    // The light direction is zero until the host sets it.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(p[i]->light, 0);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(inst->light[i], 0);
  }
}

TEST_F(K3dObjects, TransformWithSuppliedWorldPointsAndLight) {
  K3dObject* obj = corner(kK3dWorldSupplied);
  K3dFrame f;
  k3dInitializeFrame3D(f, 0, 0, 0);
  K3dInstance* inst = k3dInstanceObject3D(obj, f);
  // The creator's points: the corner stretched along y and moved.
  const K3dPoint world[5] = {{1, 1, 1, 0}, {2, 1, 1, 0}, {1, 3, 1, 0}, {1, 1, 2, 0}, {0, 0, 0, 0}};
  // The points can only be written once the instance exists, after its first transform has already
  // run. The transform is therefore called again below to derive normals, centres and light from
  // them.
  for (int i = 0; i < 5; ++i) inst->world_points[i] = world[i];
  // Light is the dot product of normal and direction, times 65536. Polygon 0 faces +z and gets 1,
  // polygon 1 faces +x and gets 0, and point 0's normal (2/3, 0, 2/3) gets 2/3.
  g_k3d_light_direction = {0, -0.5f, 1, 0};
  k3dTransformInstance(inst);
  K3dPolygon** p = inst->polygons;
  expect_point(p[0]->world_normal, 0, 0, 1, "world normal 0");
  expect_point(p[1]->world_normal, 1, 0, 0, "world normal 1");
  expect_point(p[0]->world_centre, 4 / 3.0f, 5 / 3.0f, 1, "world centre");
  // With world points supplied, normals come straight from those points. The object-space normals
  // are not computed and keep their zeros.
  expect_point(p[0]->normal, 0, 0, 0, "object normal untouched");
  expect_point(inst->world_vertex_normals[0], 2 / 3.0f, 0, 2 / 3.0f, "world vertex normal");
  expect_point(obj->vertex_normals[0], 0, 0, 0, "object vertex normals untouched");
  EXPECT_EQ(p[0]->light, 65536);
  EXPECT_EQ(p[1]->light, 0);
  EXPECT_EQ(inst->light[0], 43690);  // 2/3 x 65536, truncated
  EXPECT_EQ(inst->light[4], 0);

  // Facing away from the light reads 0, never negative.
  g_k3d_light_direction = {0, 0, -1, 0};
  k3dTransformInstance(inst);
  EXPECT_EQ(p[0]->light, 0);
  EXPECT_EQ(inst->light[1], 0);
}

TEST_F(K3dObjects, FaultsEndTheProgramThroughTheGamesExit) {
  struct Row {
    const char* message;
    std::function<void()> fault;
  };
  const Row rows[] = {
      {"k3dInstanceObject3D(): could not find sub object \"GHOST\" ",
       [] {
         k3dAddSubObjectRef(make_object("SHIP", {}, {}), "GHOST.3D", 0, 0, 0);
         K3dFrame f;
         k3dInitializeFrame3D(f, 0, 0, 0);
         k3dCreateObject("SHIP", f, 1);
       }},
      {"k3dRegisterObjects(): Object Db full",
       [] {
         // The bound is inclusive, so the loop registers one object more than the database holds
         // and the last call is the one that fails.
         for (int i = 0; i <= kK3dObjectDbSize; ++i) k3dRegisterObjects(k3dAllocObject("X", 0));
       }},
      {"k3dRegisterInstance(): Instance Db full",
       [] {
         for (int i = 0; i <= kK3dInstanceDbSize; ++i)
           k3dRegisterInstance(k3dAllocObject("X", 0));
       }},
      {"k3dKillInstance(): trying to remove NULL instance",
       [] {
         static K3dInstance unregistered;
         // The pointer passed is not null. The fault comes from slot 5 of the instance database,
         // which is empty because this instance was never registered.
         unregistered.id = 5;
         k3dKillInstance(&unregistered, 1);
       }},
      {"k3dKillObject(): trying to remove NULL object", [] { k3dKillObject(nullptr); }},
      {"k3dKillInstance(): Instance has no original",
       [] {
         // This instance is registered by hand and not made from an object, so it has no source
         // whose count the kill could lower.
         K3dInstance* inst = k3dAllocObject("ORPHAN", 0);
         k3dRegisterInstance(inst);
         k3dKillInstance(inst, 0);
       }},
      {"k3dGetExtent3D(): couldn't create 3D object: NOPE", [] { k3dGetExtent3D("NOPE"); }},
  };
  for (const Row& r : rows) {
    // The statement runs in a child process, so the databases it fills, the exit handler it sets
    // and the exit itself do not reach the next row.
    EXPECT_EXIT(
        {
          i_SetFatalExit(game_fatal_exit);
          r.fault();
        },
        ::testing::ExitedWithCode(1), fatal_pattern(r.message))
        << r.message;
  }
}

}  // namespace
