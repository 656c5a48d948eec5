/*
 * Builds models and region groups from the data tables, reads them back with the game's own parser
 * and checks that they have the shape the renderer needs. The first test calls the model builder
 * directly, while the others go through build_groups, which turns the tables into named library
 * records or refuses them with a message. Parsed meshes are walked as linked lists that mix faces
 * with embedded objects, told apart by kObjectFlagBase before any cast. The helpers check one node
 * at a time and descend into the embedded parts. Exact counts and positions come from the starter
 * tables, so editing those can mean editing the expectations here.
 */
#include "tools/models_data.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "render/animate.h"
#include "render/clipper.h"
#include "tests/tools/data_source.h"
#include "tools/tsv_table.h"
#include "world/groups.h"

namespace {

TEST(ModelsData, TheVertexShiftIsTheSmallestThatFitsInt16) {
  struct Case {
    int32_t half_x;  // world units; 32 model units each
    int shift;
  } cases[] = {
      {1023, 0},    // 32736
      {1024, 1},    // 32768 is one past int16
      {2047, 1},    // 65504 >> 1 = 32752
      {2048, 2},
      {200000, 8},  // 6,400,000 >> 8 = 25000
  };
  for (const Case& c : cases) {
    ModelSpec spec;
    spec.shape = ModelShape::kBox;
    spec.size[0] = c.half_x;
    // The other two sizes are small, so x alone decides the shift.
    spec.size[1] = spec.size[2] = 10;
    MeshPtr m(model_build(spec));
    // The rows sit on both sides of a limit: at 200000 a shift of 7 would still leave 50000,
    // beyond int16, and 8 gives 25000.
    EXPECT_EQ(m->vertex_shift, c.shift) << c.half_x;
    EXPECT_EQ(m->points[1].x, (c.half_x * 32) >> c.shift) << c.half_x;  // point 1 is at +x
  }
}

// A billboard: a closed quad of four points of its own, all at its centre, with the corners of
// its animation's frames.
void expect_billboard(const Mesh& node, const MeshFace& f) {
  EXPECT_EQ(f.flags & (kFaceTextured | kFaceClosed), kFaceTextured | kFaceClosed);
  // An ASSERT, because the indices read below exist only if the count is right; four corners and
  // the first repeated make five.
  ASSERT_EQ(f.count, 5);
  EXPECT_EQ(f.indices[0], f.indices[4]);
  std::set<int> own;
  for (int i = 0; i < 4; ++i) {
    ASSERT_LT(f.indices[i], node.point_count);
    own.insert(f.indices[i]);
    const MeshPoint& p = node.points[f.indices[i]];
    // One step of a packed coordinate in model units. Shifting down drops less than one step, so
    // that is the tolerance for each axis.
    const int unit = 1 << node.vertex_shift;
    EXPECT_NEAR(p.x * unit, f.position.x, unit);
    EXPECT_NEAR(p.y * unit, f.position.y, unit);
    EXPECT_NEAR(p.z * unit, f.position.z, unit);
  }
  // The corners share one place but not one point: four different indices are required.
  EXPECT_EQ(own.size(), 4u);
  // In an animated face the colour is the index of its animation, so it has to be in range before
  // the table is read with it.
  ASSERT_GE(f.colour, 0);
  ASSERT_LT(f.colour, kAnimationCount);
  // Corner 2 is the far one: its texture coordinates are the last column and row of a frame, one
  // less than the size.
  EXPECT_EQ(f.uv[2].u, g_anim_table[f.colour].frame_width - 1);
  EXPECT_EQ(f.uv[2].v, g_anim_table[f.colour].frame_height - 1);
}

// An explosion part: a billboard shown only in destroyed states, with its stage where the wreck
// reads it.
void expect_explosion_part(const Mesh& node, const MeshFace& f) {
  expect_billboard(node, f);
  EXPECT_TRUE(f.flags & kFaceDestroyedStates);
  EXPECT_EQ(f.start_state, face_explosion_stage(f));
  // The ends leave out -128, 126 and 127, which have meanings of their own in the state byte; the
  // refusal test below tries -128 and 126.
  EXPECT_GE(face_explosion_stage(f), -127);
  EXPECT_LE(face_explosion_stage(f), 125);
}

// Checks one node of a built model and its embedded parts: the distance limit; every face a
// closed index list that the clippers take, wound clockwise seen from outside with its normal
// pointing into the shape, as the renderer's facing test reads it; the points' normals
// pointing in too; every edge shared with exactly one face running the other way; and the
// face radius and the model radius reaching every point.
void expect_closed_and_facing_in(const Mesh& node, int32_t distance_limit) {
  // Traces nest through the recursion, so a failure inside a part names the models around it as
  // well.
  SCOPED_TRACE(node.name ? node.name : "?");
  EXPECT_EQ(node.distance_limit, distance_limit);
  // Counts directed edges by point index. The map belongs to one node, because indices mean
  // nothing outside it; each embedded part must therefore be closed by itself.
  std::map<std::pair<int, int>, int> edges;
  int faces = 0;
  for (const RenderItem* item = node.elements; item; item = item->next) {
    if (item->flags & kObjectFlagBase) {
      const SpaceObject* o = static_cast<const SpaceObject*>(item);
      ASSERT_NE(o->model, nullptr);
      // An object's radius is in world units and a model's in model units, 32 to one.
      EXPECT_GE(o->radius * 32, o->model->radius);
      expect_closed_and_facing_in(*o->model, distance_limit);
      continue;
    }
    const MeshFace& f = *static_cast<const MeshFace*>(item);
    // Billboards are flat and share no edges, so they are checked separately and kept out of the
    // edge count and the face count.
    if (f.flags & kFaceAnimated) {
      if (f.flags & kFaceDestroyedStates)
        expect_explosion_part(node, f);
      else
        expect_billboard(node, f);
      continue;
    }
    ++faces;
    // The first index is repeated at the end, so a triangle already has four.
    ASSERT_GE(f.count, 4);
    ASSERT_LE(f.count, kFaceIndicesMax);
    EXPECT_TRUE(f.flags & kFaceClosed);
    EXPECT_EQ(f.indices[0], f.indices[f.count - 1]);
    // The face's position is taken as a vector from the model's origin, so a negative dot product
    // means the normal points back to the origin. This relies on the shapes being built around
    // their origin.
    auto toward_centre = [&](double nx, double ny, double nz) {
      return nx * f.position.x + ny * f.position.y + nz * f.position.z < 0;
    };
    EXPECT_TRUE(toward_centre(f.normal[0], f.normal[1], f.normal[2]));
    EXPECT_GT(f.radius, 0);
    double winding[3] = {0, 0, 0};  // Newell's normal of the index order
    // Stops one short of the count: the repeated last index closes the loop, so each pair i, i + 1
    // is one edge.
    for (int i = 0; i + 1 < f.count; ++i) {
      ASSERT_LT(f.indices[i], node.point_count);
      ++edges[{f.indices[i], f.indices[i + 1]}];
      // Points lose up to 2^shift to the packing.
      const MeshPoint& p = node.points[f.indices[i]];
      const MeshPoint& q = node.points[f.indices[i + 1]];
      // Each edge adds its share to the polygon's normal. For (0,0,0), (1,0,0), (0,1,0) only the
      // second edge counts, 1 * 1, and the sum is (0, 0, 1).
      winding[0] += double(p.y - q.y) * (p.z + q.z);
      winding[1] += double(p.z - q.z) * (p.x + q.x);
      winding[2] += double(p.x - q.x) * (p.y + q.y);
      // Unpacked points and the face's position can both be off by rounding, so the distance
      // checks allow two packing steps.
      const double unit = 1 << node.vertex_shift, slack = 2 * unit;
      const double x = p.x * unit, y = p.y * unit, z = p.z * unit;
      EXPECT_LT(x * p.normal[0] + y * p.normal[1] + z * p.normal[2], 0);
      // The face radius is in world units and is scaled by 32, while the node's radius below is
      // already in model units.
      EXPECT_LE(std::hypot(x - f.position.x, y - f.position.y, z - f.position.z), f.radius * 32.0 + slack);
      EXPECT_LE(std::hypot(x, y, z), node.radius + slack);
    }
    // Only the sign matters, as the sum is not normalised. Positive means the index order agrees
    // with the stored normal, which points inwards.
    EXPECT_GT(winding[0] * f.normal[0] + winding[1] * f.normal[1] + winding[2] * f.normal[2], 0);
    if (f.flags & kFaceTextured) {
      // Texture numbers start at 1, so the count itself is a valid number.
      EXPECT_GE(f.texture, 1);
      EXPECT_LE(f.texture, node.texture_count);
      for (int i = 0; i + 1 < f.count; ++i) EXPECT_TRUE(f.uv[i].u >= 0 && f.uv[i].u <= 63 && f.uv[i].v >= 0 && f.uv[i].v <= 63);
    }
  }
  // A model of nothing but billboards or parts would otherwise pass with no face checked.
  EXPECT_GT(faces, 0);
  for (const auto& [edge, n] : edges) {
    // Two faces using an edge in the same direction mean that one is wound the wrong way or
    // doubled. Where one face runs 3-5, another has to run 5-3, or there is a hole.
    EXPECT_EQ(n, 1) << edge.first << "-" << edge.second;
    EXPECT_EQ(edges.count({edge.second, edge.first}), 1u) << edge.first << "-" << edge.second;
  }
}

TEST(ModelsData, StarterGroupsAreClosedPolyhedraAndRegionContents) {
  std::vector<LibraryRecord> records;
  std::string error;
  ASSERT_TRUE(build_groups(data_source_text("models.tsv"), data_source_text("objects.tsv"), data_source_text("connect.tsv"), &records, &error))
      << error;
  std::map<std::string, std::vector<uint8_t>> by_name;
  for (const LibraryRecord& r : records) by_name[r.name] = r.data;

  TsvDocument objects, connect;
  ASSERT_TRUE(tsv_parse(data_source_text("objects.tsv"), &objects, &error));
  ASSERT_TRUE(tsv_parse(data_source_text("connect.tsv"), &connect, &error));
  std::set<std::string> models;
  // The classes stand in the table without a section name.
  const TsvTable& classes = objects.sections[""];
  for (const auto& row : classes.rows) {
    const std::string& model = row[static_cast<size_t>(classes.column("model"))];
    // A dash means the class has no model. The set also drops repeats, so a model shared by
    // several classes is checked once.
    if (model != "-") models.insert(model);
  }
  // Keeps the loop below from passing on a table that was barely read.
  ASSERT_GT(models.size(), 40u);
  for (const std::string& name : models) {
    // Checked before by_name[name] is used, since indexing a map with a missing name would add an
    // empty record.
    ASSERT_TRUE(by_name.count(name)) << name;
    std::string fault;
    MeshPtr root = group_parse(by_name[name].data(), by_name[name].size(), &fault);
    ASSERT_TRUE(root) << name << ": " << fault;
    expect_closed_and_facing_in(*root, 536870911);
  }
  // One group per region of space and one for the surfaces.
  const TsvTable& regions = connect.sections["regions"];
  for (const auto& row : regions.rows) {
    if (row[static_cast<size_t>(regions.column("surface"))] == "0") {
      EXPECT_TRUE(by_name.count(row[0] + ".3DC")) << row[0];
    }
  }
  ASSERT_TRUE(by_name.count("NULL.3DC"));
  // The 9 is the name with its closing zero, and likewise 13 for the longer name below, so the two
  // empty groups differ only by the length of their names.
  EXPECT_EQ(by_name["NULL.3DC"].size(), 4u + 2 + 9 + 4 + 92);      // no body: size 92
  EXPECT_EQ(by_name["NULSPACE.3DC"].size(), 4u + 2 + 13 + 4 + 92);
  // The header's position depends on the name's length: for MARSZ.3DC it is 4 + 2 + 9 + 1 + 4 =
  // 20, which puts the flags at bytes 96 and 97, low byte first.
  auto flags = [&](const char* name) {  // the root header's flag word
    const std::vector<uint8_t>& b = by_name[name];
    const size_t header = 4 + 2 + std::strlen(name) + 1 + 4;
    return b[header + 76] | b[header + 77] << 8;
  };
  // The wreck of a bailed-out interceptor, which no class names, and the explosion parts of a
  // ship whose wreck burns for six stages before it blasts.
  ASSERT_TRUE(by_name.count("ICBODY.3DC"));
  std::string fault;
  MeshPtr hull = group_parse(by_name["DHRUZ.3DC"].data(), by_name["DHRUZ.3DC"].size(), &fault);
  ASSERT_TRUE(hull) << fault;
  std::vector<int> stages;
  for (const RenderItem* e = hull->elements; e; e = e->next)
    if (!(e->flags & kObjectFlagBase) && (e->flags & kFaceAnimated))
      stages.push_back(face_explosion_stage(*static_cast<const MeshFace*>(e)));
  EXPECT_EQ(stages, (std::vector<int>{-6, -6, 0}));
  EXPECT_EQ(flags("MARSZ.3DC"), kGroupSavesState);
  EXPECT_EQ(flags("EARTHZ.3DC"), 0);
  EXPECT_EQ(flags("DHRUZ.3DC"), kGroupKept);

  // How the renderer draws the capital ship: shaded faces, a neutral face, a wreck inside the
  // hull shown only when destroyed, and a dish placed in model units.
  int shaded = 0, neutral = -1, wreck = 0, index = 0;
  const SpaceObject* dish = nullptr;
  // The index advances in the loop header, so embedded objects count too, even where the body
  // skips them.
  for (const RenderItem* e = hull->elements; e; e = e->next, ++index) {
    if (e->flags & kObjectFlagBase) {
      dish = static_cast<const SpaceObject*>(e);
      continue;
    }
    const MeshFace& f = *static_cast<const MeshFace*>(e);
    if (f.flags & kFaceShaded) ++shaded;
    if (f.flags & kFaceNeutral) neutral = index;
    // Explosion parts also carry the destroyed-states flag; leaving out animated faces keeps only
    // the solid wreck.
    if ((f.flags & kFaceDestroyedStates) && !(f.flags & kFaceAnimated)) {
      ++wreck;
      EXPECT_EQ(f.colour, 18);
      EXPECT_FALSE(f.flags & (kFaceTextured | kFaceShaded));
    }
  }
  EXPECT_EQ(shaded, 8) << "the six sides and the two ends of the prism";
  // Counted from 0, this is the last of the prism's eight faces.
  EXPECT_EQ(neutral, 7);
  // The wreck is a closed shape with as many faces as the hull around it.
  EXPECT_EQ(wreck, 8);
  ASSERT_NE(dish, nullptr);
  EXPECT_STREQ(dish->model->name, "DISH");
  // The fourth column holds the offset, scaled from world to model units: -1800 * 32 = -57600. The
  // object's position has to repeat the same value.
  EXPECT_EQ(dish->placement.m[0][3], -1800 * 32);
  EXPECT_EQ(dish->placement.m[2][3], 600 * 32);
  EXPECT_EQ(dish->position.x, -1800 * 32);

  // The station: a dish and a free-running beacon shown in every state.
  MeshPtr station = group_parse(by_name["ASTSTAT.3DC"].data(), by_name["ASTSTAT.3DC"].size(), &fault);
  ASSERT_TRUE(station) << fault;
  const MeshFace* beacon = nullptr;
  const SpaceObject* station_dish = nullptr;
  for (const RenderItem* e = station->elements; e; e = e->next) {
    if (e->flags & kObjectFlagBase) station_dish = static_cast<const SpaceObject*>(e);
    if (!(e->flags & kObjectFlagBase) && (e->flags & kFaceAnimated) && !(e->flags & kFaceDestroyedStates))
      beacon = static_cast<const MeshFace*>(e);
  }
  ASSERT_NE(station_dish, nullptr);
  EXPECT_STREQ(station_dish->model->name, "DISH");
  ASSERT_NE(beacon, nullptr);
  EXPECT_EQ(beacon->colour, 0);
  // A loop count of -1 keeps the animation running without end.
  EXPECT_EQ(beacon->loop_count, -1);
  EXPECT_FALSE(beacon->flags & kFaceDestroyedStates);
}

TEST(ModelsData, TablesTheGameCouldNotLoadAreRefused) {
  // Class 1 needs SHIP.3DC, so a models table without it has to be refused. Class 0 has no model
  // and asks for nothing.
  const std::string objects =
      "id\tname\tmodel\n0\t-\t-\n1\tSHIP\tSHIP.3DC\n";
  // The .3DC ending marks a model that gets a group file of its own; ROCK has none and can only be
  // embedded.
  const std::string models_table =
      "[models]\nname\tshape\tsize\tcolour\ttexture\tflags\tparts\n"
      "GATE.3DC\tbox\t10,10,10\t1\t-\t0\t-\n"
      "ROCK\toctahedron\t5,5,5\t2\t-\t0\t-\n";
  const std::string models_head = "@distance_limit\t100000\n" + models_table;
  // Has a texture, which a neutral face needs, and embeds a part, so the accepted case at the end
  // covers both.
  const std::string ship = "SHIP.3DC\tprism6\t100,20,20\t3\tHULL.PCX\t0\tROCK@10,0,0\n";
  // Type 10 leads to a part rather than a group file, so an item of that type is embedded in its
  // region and must have a name.
  const std::string navigation = "[navigation]\ntype\tmodel\n4\tGATE.3DC\n10\tROCK\n";
  // LAND is the surface region, where navigation and region items are refused.
  const std::string regions =
      "[regions]\nlocale\tsurface\n"
      "NULSPACE\t0\nSPACE\t0\nLAND\t7\n";
  const std::string nav_head = "[navigation]\nregion\tid\ttype\tx\ty\tz\tname1\n";
  // This head and the three below open optional tables; a case adds one only to put a faulty row
  // under it.
  const std::string kExplosionsHead = "[explosions]\nmodel\tat\tradius\tanimation\tstage\tloops\n";
  const std::string items_head = "[region_items]\nregion\tkind\tcolour\tradius\tpoints\n";
  const std::string looks_head = "[looks]\nmodel\tshaded\tneutral\twreck\n";
  const std::string billboards_head = "[billboards]\nmodel\tat\tradius\tanimation\tloops\n";
  struct Case {
    std::string models, connect;
    const char* message;
  } cases[] = {
      {models_head + ship + navigation, regions + nav_head + "LAND\t5\t4\t0\t0\t0\tG\n", "surface region LAND has navigation items"},
      {models_head + ship + navigation, regions + nav_head + "SPACE\t5\t7\t0\t0\t0\tG\n", "gives no model for navigation type 7"},
      {models_head + ship + navigation, regions + nav_head + "SPACE\t2048\t4\t0\t0\t0\tG\n", "navigation id 2048 cannot stand"},
      {models_head + ship + navigation, regions + nav_head + "SPACE\t5\t10\t0\t0\t0\t-\n", "item 5 needs a name for its embedded ROCK"},
      {models_head + navigation, regions + nav_head, "models.tsv has no model SHIP.3DC"},
      {models_head + "SHIP.3DC\tbox\t1,1,1\t3\t-\t0\tGATE.3DC@0,0,0\n" + navigation, regions + nav_head,
       "SHIP.3DC: part GATE.3DC is a group file, not a part"},
      {models_head + "SHIP.3DC\tbox\t1,1,1\t3\t-\t0\tNOPE@0,0,0\n" + navigation, regions + nav_head, "models.tsv has no model NOPE"},
      {models_head + "SHIP.3DC\tcone\t1,1,1\t3\t-\t0\t-\n" + navigation, regions + nav_head, "shape 'cone' is not"},
      {models_head + "SHIP.3DC\tbox\t0,1,1\t3\t-\t0\t-\n" + navigation, regions + nav_head, "size '0,1,1' is not"},
      // A wreck's state byte starts at its stage: -128, 126 and 127 mean alive, vanished, docked.
      {models_head + ship + navigation + kExplosionsHead + "SHIP.3DC\t0,0,0\t10\t26\t126\t1\n", regions + nav_head,
       "stage"},
      {models_head + ship + navigation + kExplosionsHead + "SHIP.3DC\t0,0,0\t10\t26\t-128\t1\n", regions + nav_head,
       "stage"},
      {models_head + ship + navigation + kExplosionsHead + "SHIP.3DC\t0,0,0\t10\t41\t0\t1\n", regions + nav_head,
       "animation"},
      {models_head + ship + navigation + kExplosionsHead + "BOAT.3DC\t0,0,0\t10\t26\t0\t1\n", regions + nav_head,
       "models.tsv has no model BOAT.3DC"},
      {"@distance_limit\t0\n" + models_table + ship + navigation, regions + nav_head, "@distance_limit is not a distance"},
      // Two items 100,000 apart: a model at one is out of sight from the other.
      {models_head + ship + navigation, regions + nav_head + "SPACE\t5\t4\t60000\t0\t0\tG\nSPACE\t6\t4\t-40000\t0\t0\tH\n",
       "@distance_limit 100000 is not beyond region SPACE"},
      {models_head + ship + navigation + items_head + "SPACE\tdot\t0x0F\t10\t0,0,0\n", regions + nav_head,
       "a dot needs one point and group bits"},
      {models_head + ship + navigation + items_head + "SPACE\tface\t5\t0\t0,0,0;1,0,0\n", regions + nav_head,
       "a face needs 3 to 63 points"},
      {models_head + ship + navigation + items_head + "SPACE\tline\t0x100\t0\t0,0,0;1,0,0\n", regions + nav_head,
       "colour 0 would not show"},
      {models_head + ship + navigation + items_head + "SPACE\tbeam\t5\t0\t0,0,0;1,0,0\n", regions + nav_head,
       "kind 'beam' is not"},
      {models_head + ship + navigation + items_head + "LAND\tline\t5\t0\t0,0,0;1,0,0\n", regions + nav_head,
       "surface region LAND has region items"},
      {models_head + ship + navigation + items_head + "NOWHERE\tline\t5\t0\t0,0,0;1,0,0\n", regions + nav_head,
       "region items for NOWHERE, which is no region"},
      {models_head + ship + navigation + looks_head + "GATE.3DC\t0\t1\t-\n", regions + nav_head,
       "a neutral face on the untextured GATE.3DC"},
      {models_head + ship + navigation + looks_head + "SHIP.3DC\t0\t8\t-\n", regions + nav_head,
       "face 8 is not one of SHIP.3DC's"},  // a prism of six sides has eight faces
      {models_head + ship + navigation + looks_head + "BOAT.3DC\t1\t-\t-\n", regions + nav_head,
       "models.tsv has no model BOAT.3DC"},
      {models_head + ship + navigation + looks_head + "SHIP.3DC\t1\t-\t0\n", regions + nav_head, "wreck"},
      {models_head + ship + navigation + billboards_head + "SHIP.3DC\t0,0,0\t10\t41\t-1\n", regions + nav_head,
       "animation"},
      {models_head + ship + navigation + billboards_head + "SHIP.3DC\t0,0,0\t10\t0\t-2\n", regions + nav_head,
       "loops"},
      {models_head + "SHIP.3DC\tbox\t1,1,1\t3\t-\t0\tROCK@0,0,4194305\n" + navigation, regions + nav_head,
       "part 'ROCK@0,0,4194305' is not NAME@x,y,z within 4194304"},
  };
  for (const Case& c : cases) {
    std::vector<LibraryRecord> records;
    std::string error;
    EXPECT_FALSE(build_groups(c.models, objects, c.connect, &records, &error)) << c.message;
    // The message is matched in part, but it has to be the expected one: a refusal for another
    // reason would leave the intended rule untested.
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
  // The same tables without a fault are accepted, which shows that the refusals above come from
  // the row each case changes.
  std::vector<LibraryRecord> records;
  std::string error;
  EXPECT_TRUE(build_groups(models_head + ship + navigation, objects,
                           regions + nav_head + "SPACE\t5\t4\t1\t2\t3\tG\nSPACE\t6\t10\t0\t0\t0\tBELT\n", &records, &error))
      << error;
  std::set<std::string> names;
  for (const LibraryRecord& r : records) names.insert(r.name);
  // ROCK gets no record because it is embedded where it is used, and LAND none because surfaces
  // share NULL.3DC.
  EXPECT_EQ(names, (std::set<std::string>{"GATE.3DC", "SHIP.3DC", "NULSPACE.3DC", "SPACE.3DC", "NULL.3DC"}));
}

}  // namespace
