/*
 * Checks how a moving object chooses the next object to steer for, and the matrix, towing and
 * cloaking helpers around it. The navigation tests swap the global region table for a small graph
 * held in the fixture, then set a route, a target or a cached object on one mover and compare the
 * object returned with the state left in the mover. The route cache is shared with the rest of the
 * program, so it has to be emptied both before and after the swap. The remaining tests build their
 * matrices and objects locally and compare fixed-point results within stated tolerances.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "ai/ai.h"
#include "cockpit/cockpit.h"
#include "world/craft.h"
#include "world/dynamic.h"
#include "world/objects.h"
#include "world/routes.h"

namespace {

// A small region graph: space regions A and B joined by jump items, the surface S below A and
// T below B, and the closed region C.
enum Region { kNul, kA, kB, kS, kC, kT, kRegions };
// The objects a case names.
enum Obj {
  // The order matters: object() takes everything from kLiveHere on as a dynamic object and the
  // names before it, apart from kNone and kSelf, as static ones. A new name has to go into the
  // right half.
  kNone, kSelf, kJumpA, kJumpB, kEntryS, kEntryT, kEntryC,
  kLiveHere, kDeadHere, kVanishingHere, kInB, kOnS, kObjs
};

// Replaces the global regions by arrays of its own, each region with a single navigation item, so
// each expected hop has just one object it can be.
class NextNav : public ::testing::Test {
 protected:
  void SetUp() override {
    route_cache_free();  // a route cached between other regions of the same indexes would answer
    saved_regions_ = g_regions;
    saved_count_ = g_region_count;
    saved_null_ = g_null_region;
    // Item i belongs to region i. Everything is reset first, so a region is open, has no parent
    // and leads nowhere unless it is set below.
    for (int i = 0; i < kRegions; ++i) {
      regions_[i] = RegionRecord{};
      regions_[i].index = static_cast<int16_t>(i);
      regions_[i].nav_count = 1;
      regions_[i].nav_items = &items_[i];
      items_[i] = NavItem{};
    }
    regions_[kS].surface_kind = 7;
    regions_[kS].parent = &regions_[kA];
    regions_[kT].surface_kind = 5;
    regions_[kT].parent = &regions_[kB];
    regions_[kC].closed = 1;
    // The jump is entered in both directions, because each item leads only one way.
    link(kA, kJumpA, kB);
    link(kB, kJumpB, kA);
    items_[kS].static_object = object(kEntryS);
    items_[kT].static_object = object(kEntryT);
    items_[kC].static_object = object(kEntryC);
    // Without the dynamic flag these are static objects, whose position is read from their matrix
    // and not from the position field.
    for (Obj o : {kJumpA, kJumpB, kEntryS, kEntryT, kEntryC}) objects_[o].flags = kObjectFlagBase;
    place(kJumpA, kA);
    place(kJumpB, kB);
    place(kEntryS, kS);
    place(kEntryT, kT);
    place(kEntryC, kC);
    for (Obj o : {kLiveHere, kDeadHere, kVanishingHere, kInB, kOnS})
      dynamics_[o].flags = kObjectFlagBase | kObjectFlagDynamic;
    place(kLiveHere, kA);
    place(kDeadHere, kA);
    // Set after place(), which has just made the object alive.
    dynamics_[kDeadHere].state = 5;
    place(kVanishingHere, kA);
    dynamics_[kVanishingHere].state = kObjectVanished;
    place(kInB, kB);
    place(kOnS, kS);
    // From here on the code under test sees only this graph.
    g_regions = regions_;
    g_region_count = kRegions;
    g_null_region = kNul;
  }
  void TearDown() override {
    // Routes found in this graph are stored by region index and would answer for the real regions
    // once those are back.
    route_cache_free();
    g_regions = saved_regions_;
    g_region_count = saved_count_;
    g_null_region = saved_null_;
  }

  // The item holds a pointer to an array of region pointers. That array is the member
  // destinations_, one entry for each region, so it lives as long as the item that refers to it.
  void link(int region, Obj jump, int to) {
    items_[region].type = kNavJumpFirst;
    items_[region].destination_count = 1;
    destinations_[region] = &regions_[to];
    items_[region].destinations = &destinations_[region];
    items_[region].static_object = object(jump);
  }
  // Turns a name from a table row into the address of the object in the fixture; kNone becomes
  // null, so rows can ask for no object at all.
  SpaceObject* object(int o) {
    if (o == kNone) return nullptr;
    if (o == kSelf) return &mover_;
    if (o >= kLiveHere) return &dynamics_[o];
    return &objects_[o];
  }
  void place(Obj o, int region) {
    object(o)->region = &regions_[region];
    // Fills in the alive state only when none is set yet, so a special state given earlier would
    // survive.
    object(o)->state = object(o)->state ? object(o)->state : kObjectAlive;
  }

  RegionRecord regions_[kRegions];
  NavItem items_[kRegions];
  RegionRecord* destinations_[kRegions] = {};
  // Both arrays cover every name, so the name itself is the index. The entries of the other sort
  // stay unused.
  SpaceObject objects_[kObjs];
  DynamicObject dynamics_[kObjs];
  DynamicObject mover_;
  RegionRecord* saved_regions_ = nullptr;
  int saved_count_ = 0;
  int saved_null_ = -1;
};

TEST_F(NextNav, EachBranchOfTheSearch) {
  // The result is what the call returns and nav is what it leaves cached in the mover. They differ
  // when a target in the same region is approached directly, since then no navigation object is
  // kept.
  struct Row {
    const char* what;
    int region, destination, roster;
    Obj target;
    uint16_t class_flags;
    Obj cached, result, nav;
    bool halted;
  };
  // For the surface elsewhere, T lies below B, so from A the search heads for B and returns the
  // jump in A. In the cached row kEntryC is not on the way to B at all, which shows that a cached
  // object is returned without a new search. The live target, in contrast, drops the cached jump.
  const Row rows[] = {
      {"neither route nor target: the object itself", kA, -1, -1, kNone, 0, kNone, kSelf, kNone, false},
      {"a route into the surface below", kA, kS, -1, kNone, 0, kNone, kEntryS, kEntryS, false},
      {"a route to a neighbour: its jump point", kA, kB, -1, kNone, 0, kNone, kJumpA, kJumpA, false},
      {"a route to a surface elsewhere: toward its parent", kA, kT, -1, kNone, 0, kNone, kJumpA, kJumpA, false},
      {"a person on a route is halted", kA, kB, 3, kNone, 0, kNone, kNone, kNone, true},
      {"the null region is no destination", kA, kNul, -1, kNone, 0, kNone, kSelf, kNone, false},
      {"nor is an index past the regions", kA, kRegions, -1, kNone, 0, kNone, kSelf, kNone, false},
      {"a cached navigation object stays", kA, kB, -1, kNone, 0, kEntryC, kEntryC, kEntryC, false},
      {"a live target here", kA, -1, -1, kLiveHere, 0, kJumpA, kLiveHere, kNone, false},
      {"a dead target here", kA, -1, -1, kDeadHere, 0, kNone, kSelf, kNone, false},
      {"a vanishing target here", kA, -1, -1, kVanishingHere, 0, kJumpA, kVanishingHere, kNone, false},
      {"a target in the next region", kA, -1, -1, kInB, 0, kNone, kJumpA, kJumpA, false},
      {"a target on the surface below", kA, -1, -1, kOnS, kClassFlagSpins, kNone, kEntryS, kEntryS, false},
      {"a class that cannot go down is halted", kA, -1, -1, kOnS, 0, kNone, kNone, kNone, true},
      {"a person after a target elsewhere is halted", kA, -1, 1, kInB, 0, kNone, kNone, kNone, true},
      {"from a closed region: its first item", kC, -1, -1, kInB, 0, kNone, kEntryC, kEntryC, false},
      {"a target in the closed region itself", kC, -1, -1, kEntryC, 0, kNone, kEntryC, kEntryC, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    ClassRecord cls{};
    cls.flags = r.class_flags;
    // A fresh mover for each row, because a call may leave orders, flags and a cached object that
    // would decide the next row.
    mover_ = DynamicObject{};
    mover_.flags = kObjectFlagBase | kObjectFlagDynamic;
    mover_.object_class = &cls;
    mover_.region = &regions_[r.region];
    mover_.route_destination = static_cast<int16_t>(r.destination);
    mover_.roster_slot = static_cast<int16_t>(r.roster);
    mover_.target = object(r.target);
    mover_.nav_object = object(r.cached);
    EXPECT_EQ(object_next_nav_object(&mover_), object(r.result));
    EXPECT_EQ(mover_.nav_object, object(r.nav));
    // A halt is the whole set: hold order, halt action, dropped goal and no route. The route alone
    // proves nothing, since many rows start with -1.
    const bool halted = mover_.order == kOrderHold && mover_.action == kActionHalt &&
                        (mover_.flags & kObjectFlagGoalDropped) && mover_.route_destination == -1;
    EXPECT_EQ(halted, r.halted);
  }
}

TEST_F(NextNav, ARouteIntoTheSurfaceBelowSetsTheNavigationRegion) {
  mover_.region = &regions_[kA];
  mover_.route_destination = kS;
  object_next_nav_object(&mover_);
  EXPECT_EQ(mover_.nav_region, &regions_[kS]);
  // The cached entry has to be cleared, or the second call would return it without looking at the
  // new destination.
  mover_.nav_object = nullptr;
  mover_.route_destination = kB;
  object_next_nav_object(&mover_);
  EXPECT_EQ(mover_.route_hop, kA) << "the route starts from the object's region";
}

TEST_F(NextNav, ThePositionOfTheNavigationObject) {
  mover_.flags = kObjectFlagBase | kObjectFlagDynamic;
  mover_.region = &regions_[kA];
  mover_.position = Vec3{1, 2, 3};
  // With neither target nor route the search returns the mover, so its own position comes back.
  EXPECT_EQ(object_nav_position(&mover_).z, 3) << "itself";
  dynamics_[kLiveHere].position = Vec3{7, 8, 9};
  mover_.target = &dynamics_[kLiveHere];
  EXPECT_EQ(object_nav_position(&mover_).y, 8) << "a dynamic object's position";
  // The last column of the matrix is the translation. The target in region B makes the jump in A
  // the next object, so its x of 40 is expected and not the position of the target.
  objects_[kJumpA].placement.m[0][3] = 40;
  mover_.target = &dynamics_[kInB];
  EXPECT_EQ(object_nav_position(&mover_).x, 40) << "a static object's matrix translation";
}

// The three axes are unit columns, and axis 0 x axis 1 = axis 2 (a rotation, not a mirror).
void expect_rotation(const Matrix34& m, const std::string& what) {
  // Columns are the axes. Comparing the cross product with the third one catches a mirrored
  // matrix, which tests of length and right angles alone would let through.
  const Vec3 a0 = matrix_column(m, 0), a1 = matrix_column(m, 1), a2 = matrix_column(m, 2);
  const Vec3 c = vec_cross(a0, a1);
  constexpr int kSlack = 1 << 13;  // the cross product keeps 30 of 32 fraction bits
  EXPECT_NEAR(c.x, a2.x, kSlack) << what;
  EXPECT_NEAR(c.y, a2.y, kSlack) << what;
  EXPECT_NEAR(c.z, a2.z, kSlack) << what;
  for (const Vec3& a : {a0, a1, a2}) EXPECT_NEAR(static_cast<double>(vec_length(a.x, a.y, a.z)), kFixedOne30, kSlack) << what;
}

TEST(MatrixFromDirection, AxesStayARotationOnBothSidesOfTheZAxisThreshold) {
  constexpr int32_t kOne = kFixedOne30;
  // The threshold lies between the two near-z rows: 3000 / 2^20 is about 0.003 from the axis and
  // 12000 / 2^20 about 0.011. Rows with empty axes are checked only as rotations and for their
  // first axis.
  struct Row {
    const char* what;
    Vec3 direction;
    Vec3 axis1, axis2;  // expected where exact
    bool exact;
  };
  const Row rows[] = {
      {"+z", {0, 0, 1 << 20}, {0, kOne, 0}, {-kOne, 0, 0}, true},
      {"-z", {0, 0, -(1 << 20)}, {0, kOne, 0}, {kOne, 0, 0}, true},
      {"+x", {1 << 20, 0, 0}, {0, kOne, 0}, {0, 0, kOne}, false},
      {"+y", {0, 1 << 20, 0}, {-kOne, 0, 0}, {0, 0, kOne}, false},
      {"inside the threshold", {3000, 0, 1 << 20}, {}, {}, false},
      {"just outside it", {12000, 0, 1 << 20}, {}, {}, false},
      {"a skew direction", {300000, -500000, 700000}, {}, {}, false},
  };
  for (const Row& r : rows) {
    Matrix34 m;
    matrix_from_direction(&m, r.direction);
    expect_rotation(m, r.what);
    // Axis 0 is the direction (exactly z within the threshold).
    const Vec3 d = vec_normalize(r.direction);
    // One hundredth is wide enough for the row inside the threshold, where the axis is set to z
    // although the direction is 0.003 away from it.
    EXPECT_NEAR(matrix_column(m, 0).x, d.x, kOne / 100) << r.what;
    EXPECT_NEAR(matrix_column(m, 0).y, d.y, kOne / 100) << r.what;
    EXPECT_NEAR(matrix_column(m, 0).z, d.z, kOne / 100) << r.what;
    // The +x and +y rows are not marked exact but have a nonzero axis1, so they are compared as
    // well; only the rows without expected axes are skipped.
    if (r.exact || r.axis1.x || r.axis1.y) {
      EXPECT_NEAR(matrix_column(m, 1).x, r.axis1.x, 8) << r.what;
      EXPECT_NEAR(matrix_column(m, 1).y, r.axis1.y, 8) << r.what;
      EXPECT_NEAR(matrix_column(m, 2).x, r.axis2.x, 8) << r.what;
      EXPECT_NEAR(matrix_column(m, 2).z, r.axis2.z, 8) << r.what;
    }
  }
  // Near the axis both rules give nearly the same axes.
  Matrix34 inside, outside;
  matrix_from_direction(&inside, {3000, 0, 1 << 20});
  matrix_from_direction(&outside, {12000, 0, 1 << 20});
  // A jump in the axes at the threshold would make an object twitch when its course crosses it.
  // The two directions differ by about 0.009, and 0.02 leaves room for the snap to z.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(inside.m[i][j], outside.m[i][j], kOne / 50) << i << "," << j;
}

TEST(MatrixOrthonormalize, SquaresASkewedMatrix) {
  Matrix34 m;
  matrix_identity(&m);
  m.m[0][0] = kFixedOne30 / 2;  // axis 0 too short
  m.m[1][0] = kFixedOne30 / 8;  // and leaning toward y
  m.m[0][1] = kFixedOne30 / 4;  // axis 1 leaning toward x
  m.m[2][3] = 1234;
  // Axis 0 starts as (0.5, 0.125, 0) and axis 1 as (0.25, 1, 0), so both length and angle have to
  // be corrected.
  matrix_orthonormalize(&m);
  expect_rotation(m, "skewed");
  const Vec3 a0 = matrix_column(m, 0), a1 = matrix_column(m, 1);
  EXPECT_NEAR(vec_dot_fixed(a0.x, a0.y, a0.z, a1.x, a1.y, a1.z), 0, 1 << 12);
  EXPECT_EQ(m.m[2][3], 1234) << "the translation stays";
}

TEST(ObjectMotion, PositionCommitAndTow) {
  DynamicObject o;
  o.flags = kObjectFlagBase | kObjectFlagDynamic;
  matrix_identity(&o.placement);
  // The position is held twice, as a vector and as the last column of the matrix, and both must
  // change together.
  object_set_position(&o, 1000, -5, 7);
  EXPECT_EQ(o.position.x, 1000);
  EXPECT_EQ(o.placement.m[0][3], 1000);
  EXPECT_EQ(o.placement.m[1][3], -5);
  EXPECT_EQ(o.placement.m[2][3], 7);

  // The commit takes its position from this global, not from an argument, and also writes the
  // previous position, so the object shows no movement left over.
  g_ai_position = Vec3{11, 12, 13};
  object_commit_position(&o);
  EXPECT_EQ(o.position.y, 12);
  EXPECT_EQ(o.previous_position.z, 13);
  EXPECT_EQ(o.placement.m[0][3], 11);

  EXPECT_EQ(object_tow_position(&o).x, 11) << "nothing towed: its own position";
  object_set_position(&o, 1000, 0, 0);
  // The radii add up to 160: 160 x 866 / 1000 is 138 when truncated, and half of 160 is 80. The
  // matrix is still the identity, so the offset applies along the world axes.
  o.radius = 100;
  SpaceObject towed;
  towed.radius = 60;
  o.tow = &towed;
  // s = 160: (-160 x 866 / 1000, 0, -80) in the tower's frame; the rotation keeps the high
  // 30 bits of each product, so a unit vector moves by up to 4.
  const Vec3 p = object_tow_position(&o);
  EXPECT_NEAR(p.x, 1000 - 138, 4);
  EXPECT_EQ(p.y, 0);
  EXPECT_NEAR(p.z, -80, 4);
}

TEST(ObjectCloak, DisturbanceAndStateUpdate) {
  struct Row {
    const char* what;
    int level;
    uint8_t flags;
    int level_after;
    uint8_t flags_after;
    bool radar_rebuilt;
    int think_after;
  };
  // A disturbance takes 24 from the level: 50 becomes 26, and 20 would become -4 but stops at 1.
  // At 127 with the device on, the remaining 103 is stored as -103, the sign that marks
  // decloaking, and the on flag is cleared.
  const Row rows[] = {
      {"visible: nothing", 0, kCloakDevice | kCloakOn, 0, kCloakDevice | kCloakOn, false, 1},
      {"decloaking already: nothing", -40, kCloakDevice, -40, kCloakDevice, false, 1},
      {"fully cloaked and switched on: decloaks", 127, kCloakDevice | kCloakOn, -103, kCloakDevice, true, 30000},
      {"no device: only the drop, to 1 at least", 20, 0, 1, 0, false, 1},
      {"the device switched off hides it again", 50, kCloakDevice, 26, kCloakDevice | kCloakOn, false, 1},
  };
  for (const Row& r : rows) {
    DynamicObject o;
    o.cloak_level = static_cast<int8_t>(r.level);
    o.cloak_flags = r.flags;
    o.think_ms = 1;
    // Any count other than -1 would do; -1 afterwards is the sign that the radar list is to be
    // built again.
    g_radar_count = 5;
    object_cloak_disturb(&o);
    EXPECT_EQ(o.cloak_level, r.level_after) << r.what;
    EXPECT_EQ(o.cloak_flags, r.flags_after) << r.what;
    EXPECT_EQ(g_radar_count == -1, r.radar_rebuilt) << r.what;
    EXPECT_EQ(o.think_ms, r.think_after) << r.what;
  }
  // The last row leaves 5 here, a count with no radar entries behind it, so it is cleared for the
  // tests that follow.
  g_radar_count = 0;
}

}  // namespace
