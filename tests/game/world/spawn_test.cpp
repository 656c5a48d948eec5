// Spawning and random placement: the direction table, the random classes, offsets and points,
// single spawns, wings in formation, cloaks and the castes' standing orders.
#include "world/spawn.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "ai/ai.h"
#include "host/crt.h"
#include "space_fixture.h"
#include "world/alliance.h"
#include "world/regions.h"
#include "world/world.h"

namespace {

// The exact length, rounded.
int64_t length_of(const Vec3& v) {
  // The first factor of each product is a double, so squaring a component near 2^30 can't overflow
  // 32 bits.
  return std::llround(std::sqrt(static_cast<double>(v.x) * v.x + static_cast<double>(v.y) * v.y +
                                static_cast<double>(v.z) * v.z));
}
// Widened to 64 bits before multiplying: two unit vectors, where 1 is 1 << 30, give about 1 << 60
// when they point the same way.
int64_t dot(const Vec3& a, const Vec3& b) { return int64_t{a.x} * b.x + int64_t{a.y} * b.y + int64_t{a.z} * b.z; }

// The vector from the leader to the point, in the leader's frame.
Vec3 in_frame_of(const DynamicObject* leader, const Vec3& point) {
  // Undoes vec_add(position, vec_rotate(offset, placement)): the position comes off first, then
  // the rotation. Fixed-point rounding means the offset comes back close, not exact.
  return vec_unrotate(vec_sub(point, leader->position), leader->placement);
}

class Spawn : public StarterSpace {
 protected:
  void SetUp() override {
    StarterSpace::SetUp();
    alliance_init();
  }
  void TearDown() override {
    // The relations are global and outlive the fixture, so they are zeroed here rather than left
    // for the next test.
    std::memset(g_race_relations, 0, sizeof g_race_relations);
    StarterSpace::TearDown();
  }
};

// Checks the stored table in two ways: the length of all its entries, then the first four against
// vectors rebuilt from the seed. A unit length is 1 << 30, and the tolerance of 1 << 19 is 1/2048
// of it.
TEST_F(Spawn, TheDirectionTableHoldsUnitVectorsDrawnMagnitudeThenSign) {
  for (const Vec3& d : g_random_directions) {
    EXPECT_TRUE(d.x != 0 && d.y != 0 && d.z != 0);
    // The normalisation divides by the rounded half length: a small vector is off by up to
    // 1/2000 or so, never more.
    EXPECT_NEAR(length_of(d), int64_t{1} << 30, int64_t{1} << 19);
  }
  // The start-up table: seed 4, each component a magnitude then its sign (+ on an odd draw).
  crt_srand(4);
  // Four entries take 24 draws: two for each component, in the order x, y, z. Any change in the
  // order or number of draws shifts all that follow.
  for (int i = 0; i < 4; ++i) {
    Vec3 v;
    int32_t* c[3] = {&v.x, &v.y, &v.z};
    for (int32_t* component : c) {
      const int32_t magnitude = crt_rand();
      *component = crt_rand() % 2 ? magnitude : -magnitude;
    }
    // A vector with a zero component would be drawn again, and this replay has no such step, so it
    // would fall out of line with the table. The assertion stops the test there instead of
    // reporting a false mismatch.
    ASSERT_TRUE(v.x != 0 && v.y != 0 && v.z != 0) << "a redraw: the comparison would need it";
    const Vec3 want = vec_normalize(v);
    EXPECT_TRUE(g_random_directions[i].x == want.x && g_random_directions[i].y == want.y &&
                g_random_directions[i].z == want.z)
        << "entry " << i;
  }
  // Draws index the table by their low byte.
  crt_srand(9);
  // Looks ahead at the draw random_direction() will make, then seeds again so that it gets the
  // same one. A draw of 300, for example, picks entry 300 & 255 = 44.
  const int32_t r = crt_rand();
  crt_srand(9);
  const Vec3 d = random_direction();
  EXPECT_TRUE(d.x == g_random_directions[r & 255].x && d.z == g_random_directions[r & 255].z);
}

// A class table of the test's own, put in place of the loaded one while iam_init reads it.
class RandomClasses : public Spawn {
 protected:
  // One class of a test table; its position in the list is its type index. A null model stands for
  // a class without one.
  struct Row {
    const char* model;
    int16_t type;
  };
  // Replaces the global class table and has iam_init work out the random range again. The vectors
  // are members because the globals keep pointing into them after the call.
  void use_classes(std::initializer_list<Row> rows) {
    names_.clear();
    records_.clear();
    for (const Row& r : rows) {
      names_.push_back(ClassName{const_cast<char*>(r.model), nullptr, 0});
      ClassRecord rec{};
      rec.type = r.type;
      records_.push_back(rec);
    }
    // Taken after the last push_back, since a growing vector moves its storage and would leave
    // these pointers stale.
    g_class_names = names_.data();
    g_class_records = records_.data();
    g_class_record_count = static_cast<int>(rows.size());
    iam_init();
  }
  void SetUp() override {
    Spawn::SetUp();
    // Saved after the base SetUp, which loads the starter classes; any earlier and the pointers
    // would not be those of the loaded table.
    saved_names_ = g_class_names;
    saved_records_ = g_class_records;
    saved_count_ = g_class_record_count;
  }
  void TearDown() override {
    // The loaded table must be back before Spawn::TearDown frees the starter world, or the free
    // would meet the vectors' storage.
    g_class_names = saved_names_;
    g_class_records = saved_records_;
    g_class_record_count = saved_count_;
    // Seed 4 is the one the direction table test expects at start-up, so iam_init runs again from
    // the same state and over the restored classes.
    crt_srand(4);
    iam_init();
    Spawn::TearDown();
  }

 private:
  std::vector<ClassName> names_;
  std::vector<ClassRecord> records_;
  ClassName* saved_names_ = nullptr;
  ClassRecord* saved_records_ = nullptr;
  int saved_count_ = 0;
};

TEST_F(RandomClasses, TheRangeRunsFromTheFirstJinkingClassToTheLastZodiacModel) {
  EXPECT_EQ(g_random_class_first, 10) << "the starter data: STINGRAY";
  EXPECT_EQ(g_random_class_last, 16) << "the starter data: MINER";
  use_classes({
      {"ZODIAC.3DC", 22},   // type 0 is never looked at
      {nullptr, 22},        // no model: passed over
      {"icbody.3DC", 22},   // the body of space, in any case: passed over
      {"SCORP.3DC", 22},    // the first of type 22
      {"NWING.3DC", 22},
      {"ZODIAC.3DC", 27},
      {"zodiac.3dc", 27},   // the model name counts case
      {"ICBODY.3DC", 27},
  });
  // Rows 0 to 2 are passed over although their type is 22, so row 3 is the first. Row 5 is the
  // last with the exact model name, as row 6 differs in case.
  EXPECT_EQ(g_random_class_first, 3);
  EXPECT_EQ(g_random_class_last, 5);
  use_classes({{"-", 0}, {"ZODIAC.3DC", 27}, {"ICBODY.3dc", 22}, {"ZODIAC.3DC", 27}});
  // The one type-22 row here is the body of space, so no first class is found and the index is 0.
  EXPECT_EQ(g_random_class_first, 0);
  EXPECT_EQ(g_random_class_last, 3) << "the last such class wins";
}

// Sweeps the levels with a fixed seed for each, so a failure repeats. The asserted bounds 10 and
// 16 are the starter data's range, seven classes in all.
TEST_F(RandomClasses, ARandomCraftClassStaysWithinTheRange) {
  for (int level = 0; level <= 13; ++level) {
    std::set<int> seen;
    crt_srand(static_cast<uint32_t>(level + 1));
    for (int i = 0; i < 400; ++i) {
      const int type = random_craft_class(level);
      ASSERT_GE(type, 10) << "level " << level;
      ASSERT_LE(type, 16) << "level " << level;
      seen.insert(type);
    }
    if (level == 0) {
      EXPECT_EQ(seen, std::set<int>{16}) << "the last class alone";
    }
    if (level >= 11) {
      EXPECT_EQ(seen.size(), 7u) << "the whole range, level " << level;
    }
  }
  // Level 6: (16 + 1 - 10) / 6 + 1 = 2 classes, the draw's remainder counting down from the last.
  crt_srand(3);
  const int32_t r = crt_rand();
  crt_srand(3);
  // An even draw gives class 16 and an odd one class 15.
  EXPECT_EQ(random_craft_class(6), 16 - r % 2);
  // Without a type-22 class, or with the range upside down, no class is drawn.
  use_classes({{"-", 0}, {"ZODIAC.3DC", 27}});
  // Class 0 serves as "none", which works because the range search never looks at type 0. In this
  // table the first class is missing; in the next the first is 2 and the last 1.
  EXPECT_EQ(random_craft_class(11), 0);
  use_classes({{"-", 0}, {"ZODIAC.3DC", 27}, {"SCORP.3DC", 22}});
  EXPECT_EQ(random_craft_class(11), 0);
}

TEST_F(Spawn, RandomOffsetsStepFromTheStartAndNeverReachTheEnd) {
  // One step (or fewer): the table's direction at the start's length, both draws made.
  for (int i = 0; i < 50; ++i) {
    for (const int steps : {1, 0, -3}) {
      // Saving the state and seeding with it again lets the expected value and the tested call use
      // the same draws.
      const uint32_t state = crt_rand_state();
      // Stands for the step draw, which is made even when there is just one step; without it the
      // direction would come from the wrong draw.
      crt_rand();
      const Vec3 want = vec_scale_fixed(random_direction(), 70000);
      crt_srand(state);
      const Vec3 v = random_offset(70000, 900000, steps);
      ASSERT_TRUE(v.x == want.x && v.y == want.y && v.z == want.z) << steps << " steps";
      EXPECT_NEAR(length_of(v), 70000, 70000 / 2000 + 1);
    }
  }
  // 10r..50r in 100 steps: 10r + 0.4r k, the step drawn first, then the direction.
  const int32_t r = 1000;
  std::set<int64_t> lengths;
  for (int i = 0; i < 300; ++i) {
    const uint32_t state = crt_rand_state();
    const int32_t k = crt_rand() % 100;
    const Vec3 d = random_direction();
    crt_srand(state);
    const Vec3 v = random_offset(10 * r, 50 * r, 100);
    // The step is (50r - 10r) / 100 = 400 for r = 1000. The largest k, 99, gives 10000 + 39600 =
    // 49600, so the end at 50000 is not reached.
    const Vec3 want = vec_scale_fixed(d, 10 * r + 400 * k);
    ASSERT_TRUE(v.x == want.x && v.y == want.y && v.z == want.z);
    lengths.insert(length_of(v));
  }
  EXPECT_LE(*lengths.rbegin(), 10 * r + 400 * 99 + 1);
  EXPECT_GT(lengths.size(), 50u);
}

TEST_F(Spawn, ARandomPointLiesAroundANavigationItemsObject) {
  EXPECT_TRUE(random_point_near_location(&region_).x == 0) << "no navigation items";
  SpaceObject item_object;
  item_object.position = Vec3{500000, -300000, 100};
  item_object.radius = 2000;
  NavItem items[2] = {};
  items[0].static_object = &item_object;
  // The null static_object makes the item count as not loaded. Its odd position also marks the
  // result, since the loop tells the two items apart by it.
  items[1].position = Vec3{-7, 8, 9};  // not loaded: its own position
  region_.nav_items = items;
  region_.nav_count = 2;
  int near_object = 0, at_item = 0;
  for (int i = 0; i < 60; ++i) {
    const Vec3 p = random_point_near_location(&region_);
    if (p.x == -7 && p.y == 8 && p.z == 9) {
      ++at_item;
      continue;
    }
    const int64_t d = length_of(vec_sub(p, item_object.position));
    // With a radius of 2000 the distance runs from 20000 up to, but not including, 100000.
    EXPECT_GE(d, 10 * 2000 - 1);
    EXPECT_LT(d, 50 * 2000);
    ++near_object;
  }
  // Both items must have come up in the 60 draws, or one branch of the loop would have gone
  // unchecked.
  EXPECT_GT(near_object, 0);
  EXPECT_GT(at_item, 0);
  // The items live on this test's stack, so the region must let go of them before TearDown hands
  // it to region_unload.
  region_.nav_items = nullptr;
  region_.nav_count = 0;
}

TEST_F(Spawn, ASpawnIsLinkedAtTheHeadHoldingStillAtItsPlace) {
  DynamicObject* first = spawn("STINGRAY");
  DynamicObject* o = spawn_object(&region_, type_of("NIGHTWING"), Vec3{100, 200, 300}, Vec3{100, 200, 90000});
  ASSERT_EQ(objects(), (std::vector<const DynamicObject*>{o, first}));
  EXPECT_EQ(region_.object_count, 2);
  EXPECT_EQ(o->region, &region_);
  EXPECT_EQ(o->speed, class_named("NIGHTWING").launch_speed);
  EXPECT_EQ(o->order, kOrderHold);
  EXPECT_EQ(o->action, kActionHalt);
  EXPECT_EQ(o->maneuver, kManeuverNone);
  EXPECT_TRUE(o->position.x == 100 && o->position.y == 200 && o->position.z == 300);
  // Column 0 is the forward axis. The target differs from the position in z alone, so nearly the
  // whole unit length must lie along z.
  EXPECT_GT(matrix_column(o->placement, 0).z, (1 << 30) - (1 << 17)) << "facing the point";
  EXPECT_EQ(o->owner, nullptr);
}

TEST_F(Spawn, AWingStandsInFormationBehindItsLeader) {
  EXPECT_EQ(spawn_group(&region_, 3, 0, 0, Vec3{}, Vec3{1000, 0, 0}, type_of("STINGRAY"), nullptr, nullptr, 1, 0),
            nullptr);
  EXPECT_TRUE(objects().empty()) << "a group of 0 makes nothing";

  DynamicObject* alone =
      spawn_group(&region_, 3, 0, 1, Vec3{}, Vec3{1000, 0, 0}, type_of("STINGRAY"), nullptr, nullptr, 1, 0);
  ASSERT_NE(alone, nullptr);
  EXPECT_EQ(objects(), std::vector<const DynamicObject*>{alone});
  // Kept because the ship itself goes with region_unload, while its model is still needed to set
  // up the next wing.
  Mesh* model = alone->model;
  region_unload(&region_);
  region_.group = group_;

  // An odd radius shows the halving truncating.
  ASSERT_NE(model, nullptr);
  const int32_t model_radius = model->radius;
  // Makes the radius an odd multiple of 32. For 1000: 1000 >> 6 = 15, 2 * 15 + 1 = 31, and 31 << 5
  // = 992. The assertion below confirms that the leader's own radius comes out odd.
  model->radius = (2 * (model_radius >> 6) + 1) << 5;
  const Vec3 at{40000, -20000, 5000};
  DynamicObject* leader =
      spawn_group(&region_, 3, 0, 3, at, Vec3{40000, 90000, 5000}, type_of("STINGRAY"), nullptr, nullptr, 1, 0);
  // Restored before the assertions, since a failing ASSERT leaves the test at once and would keep
  // the changed radius in the model.
  model->radius = model_radius;
  ASSERT_NE(leader, nullptr);
  ASSERT_EQ(leader->radius % 2, 1);
  const std::vector<const DynamicObject*> list = objects();
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[2], leader) << "each member is linked ahead of the last";
  const int32_t r = leader->radius;
  struct Place {
    const DynamicObject* member;
    Vec3 offset;
    int32_t think_ms;
  };
  // The newest ship is first in the list, so list[1] is the first wingman and list[0] the second.
  // The last offset is halved before it is negated: for r = 31, 93 >> 1 = 46 gives -46, whereas
  // shifting -93 would give -47. Think times grow by 1000 ms from the leader's 1000.
  for (const Place& p : {Place{list[1], Vec3{-6 * r, -6 * r, -3 * r}, 2000},
                         Place{list[0], Vec3{-3 * r, 3 * r, -((3 * r) >> 1)}, 3000}}) {
    SCOPED_TRACE(testing::Message() << "radius " << r);
    const Vec3 want = vec_add(leader->position, vec_rotate(p.offset, leader->placement));
    EXPECT_TRUE(p.member->position.x == want.x && p.member->position.y == want.y && p.member->position.z == want.z);
    // The position was compared exactly above; this reads it back in the leader's frame, where
    // rotating there and back may cost a few units.
    const Vec3 local = in_frame_of(leader, p.member->position);
    EXPECT_NEAR(local.x, p.offset.x, 4);
    EXPECT_NEAR(local.y, p.offset.y, 4);
    EXPECT_NEAR(local.z, p.offset.z, 4);
    EXPECT_GT(dot(matrix_column(p.member->placement, 0), matrix_column(leader->placement, 0)),
              (int64_t{1} << 60) - (int64_t{1} << 48))
        << "it faces the way the leader faces";
    EXPECT_EQ(p.member->think_ms, p.think_ms);
    EXPECT_EQ(p.member->order, kOrderEscort);
    EXPECT_EQ(p.member->leader, leader);
    EXPECT_EQ(p.member->maneuver, kManeuverFollow);
    EXPECT_EQ(p.member->race, 3);
  }
  EXPECT_EQ(leader->order, kOrderSad);
  EXPECT_EQ(leader->think_ms, 1000);
  EXPECT_EQ(leader->leader, nullptr);
  EXPECT_EQ(leader->maneuver, kManeuverFollow);
  EXPECT_EQ(leader->speed, class_named("STINGRAY").launch_speed);
}

TEST_F(Spawn, ADynamicTargetIsStruckAndAStaticOneDropped) {
  DynamicObject* victim = spawn("LACE", Vec3{900000, 0, 0});
  DynamicObject* leader =
      spawn_group(&region_, 10, 0, 2, Vec3{}, Vec3{1000, 0, 0}, type_of("STINGRAY"), victim, nullptr, 0, 0);
  // The wingman was linked after the leader, so it is at the head of the list.
  DynamicObject* member = static_cast<DynamicObject*>(region_.objects);
  ASSERT_NE(member, leader);
  EXPECT_EQ(leader->order, kOrderStrike);
  EXPECT_EQ(leader->target, victim);
  EXPECT_EQ(leader->goal, victim);
  // The strike is recorded on both sides: the victim lists the leader as an attacker, and the
  // leader lists the victim.
  ASSERT_NE(victim->attackers, nullptr);
  EXPECT_EQ(victim->attackers->object, leader);
  ASSERT_NE(leader->attackers, nullptr);
  EXPECT_EQ(leader->attackers->object, victim);
  EXPECT_EQ(member->target, victim) << "without the escort flag the member still takes the target";
  EXPECT_EQ(member->goal, victim);
  EXPECT_NE(member->order, kOrderEscort);

  // A plain SpaceObject with the base flag plays the static target. The leader drops it and falls
  // back on what it would do with no target: SAD for caste 0, patrol for caste 16.
  SpaceObject rock;
  rock.flags = kObjectFlagBase;
  DynamicObject* sad = spawn_group(&region_, 10, 0, 1, Vec3{}, Vec3{1000, 0, 0}, type_of("STINGRAY"), &rock, nullptr, 1, 0);
  EXPECT_EQ(sad->order, kOrderSad);
  EXPECT_EQ(sad->target, nullptr);
  EXPECT_EQ(sad->goal, nullptr);
  DynamicObject* patrol =
      spawn_group(&region_, 10, 16, 1, Vec3{}, Vec3{1000, 0, 0}, type_of("STINGRAY"), &rock, nullptr, 1, 0);
  EXPECT_EQ(patrol->order, kOrderPatrol) << "the caste's standing order";
}

TEST_F(Spawn, AnOwnerKeepsEveryMemberFromTheCastesOrders) {
  DynamicObject* base = spawn("BASE", Vec3{2000000, 0, 0});
  DynamicObject* owned =
      spawn_group(&region_, 1, 16, 3, Vec3{}, Vec3{1000, 0, 0}, type_of("STINGRAY"), nullptr, base, 1, 0);
  int members = 0;
  for (const DynamicObject* o : objects()) {
    // The base is linked into the same region, so the walk over its objects meets it too.
    if (o == base) continue;
    EXPECT_EQ(o->owner, base);
    EXPECT_EQ(o->caste, 16);
    // Caste 16 would patrol without an owner, so SAD for the leader and escort for the others show
    // that the caste's order was not applied.
    EXPECT_EQ(o->order, o == owned ? kOrderSad : kOrderEscort);
    ++members;
  }
  EXPECT_EQ(members, 3);
  // Without an owner caste 16 patrols, each member too; caste 0 has no standing order, so the
  // members escort and share the leader's goal and target.
  DynamicObject* free = spawn_group(&region_, 1, 16, 2, Vec3{}, Vec3{1000, 0, 0}, type_of("STINGRAY"), nullptr, nullptr, 1, 0);
  EXPECT_EQ(free->order, kOrderPatrol);
  EXPECT_EQ(static_cast<DynamicObject*>(region_.objects)->order, kOrderPatrol);
  DynamicObject* plain = spawn_group(&region_, 1, 0, 2, Vec3{}, Vec3{1000, 0, 0}, type_of("STINGRAY"), nullptr, nullptr, 1, 0);
  const auto* wingman = static_cast<DynamicObject*>(region_.objects);
  EXPECT_EQ(wingman->order, kOrderEscort);
  EXPECT_EQ(wingman->target, plain->target);
  EXPECT_EQ(wingman->goal, plain->goal);
}

TEST_F(Spawn, EachCasteTakesItsStandingOrder) {
  struct Row {
    int caste;
    int result;
    int order;  // -1: the order stays HOLD
    int draws;
  };
  const Row rows[] = {
      {0, 0, -1, 0},           {1, 1, kOrderReturnToBase, 1}, {2, 1, kOrderReturnToBase, 0},   {3, 1, kOrderReturnToBase, 0},
      {4, 0, -1, 0},           {8, 0, -1, 0},            {9, 1, kOrderReturnToBase, 0},
      {10, 0, -1, 0},          {11, 1, kOrderReturnToBase, 0}, {12, 1, kOrderReturnToBase, 0},
      {13, 1, kOrderSweep, 0}, {14, 0, -1, 0},           {15, 1, kOrderSweep, 0},  {16, 1, kOrderPatrol, 0},
      {17, 1, kOrderReturnToBase, 0}, {18, 1, kOrderPatrol, 0}, {19, 0, -1, 0},   {20, 0, -1, 0},
  };
  // Where the ones sent home go; leaving the region with a home at hand goes home too.
  spawn("BASE", Vec3{3000000, 0, 0});
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "caste " << row.caste);
    DynamicObject* o = spawn_object(&region_, type_of("STINGRAY"), Vec3{}, Vec3{1000, 0, 0});
    o->caste = static_cast<uint8_t>(row.caste);
    // An arbitrary route value, there to show whether the caste's order overwrites it.
    o->route_destination = 5;
    const uint32_t state = crt_rand_state();
    EXPECT_EQ(object_caste_orders(o), row.result);
    EXPECT_EQ(o->order, row.order < 0 ? kOrderHold : row.order);
    const uint32_t after = crt_rand_state();
    // Goes back to the state before the call and makes the expected number of draws; equal states
    // mean that object_caste_orders used exactly that many. Caste 1 is the one row with a draw.
    crt_srand(state);
    for (int i = 0; i < row.draws; ++i) crt_rand();
    EXPECT_EQ(after, crt_rand_state()) << "draws";
    if (row.order == kOrderSweep) {
      EXPECT_EQ(o->order_param, 4) << "sweeping for cargo pods";
      EXPECT_EQ(o->patrol_timer, 7500);
      EXPECT_EQ(o->goal, nullptr);
    }
    if (row.order == kOrderSweep || row.order == kOrderPatrol) {
      EXPECT_EQ(o->route_destination, 5) << "index -1 keeps it";
    }
  }
  DynamicObject* o = spawn_object(&region_, type_of("STINGRAY"), Vec3{}, Vec3{1000, 0, 0});
  object_order_sweep(o, 7, -2);
  EXPECT_EQ(o->route_destination, 7);
  EXPECT_EQ(o->order_param, -2) << "widened with its sign";
  object_order_patrol(o, 3);
  EXPECT_EQ(o->route_destination, 3);
  EXPECT_EQ(o->order, kOrderPatrol);
}

TEST_F(Spawn, ACloakIsDrawnOnlyForCloakingClassesOfAggressiveCastes) {
  DynamicObject* o = spawn("STINGRAY");
  // A copy, so that changing the type below leaves the shared class table alone.
  ClassRecord cls = *o->object_class;
  o->object_class = &cls;
  struct Row {
    int16_t type;
    int caste;
    int odds;  // 0: no draw
  };
  // Types 23 and 24 can cloak and type 22 can't. Caste 0 cloaks on one draw in 5, castes 4 and 10
  // on one in 3, and castes 1 and 5 make no draw even with a cloaking type.
  for (const Row& row : {Row{22, 0, 0}, Row{23, 0, 5}, Row{24, 4, 3}, Row{23, 10, 3}, Row{24, 1, 0}, Row{23, 5, 0}}) {
    SCOPED_TRACE(testing::Message() << "type " << row.type << ", caste " << row.caste);
    cls.type = row.type;
    o->caste = static_cast<uint8_t>(row.caste);
    int cloaked = 0;
    for (uint32_t seed = 1; seed <= 60; ++seed) {
      o->cloak_flags = 0;
      o->cloak_level = 0;
      crt_srand(seed);
      // The && skips the draw when the odds are 0, which also avoids a remainder by zero.
      const bool want = row.odds != 0 && crt_rand() % row.odds == 0;
      crt_srand(seed);
      object_spawn_cloak(o);
      EXPECT_EQ(o->cloak_flags, want ? kCloakDevice | kCloakOn : 0);
      EXPECT_EQ(o->cloak_level, want ? 127 : 0);
      // A second run from the same seed checks the draws alone: the generator must end where one
      // draw, or none, leaves it.
      crt_srand(seed);
      if (row.odds != 0) crt_rand();
      const uint32_t expected = crt_rand_state();
      crt_srand(seed);
      object_spawn_cloak(o);
      EXPECT_EQ(crt_rand_state(), expected) << "one draw, or none";
      cloaked += want;
    }
    if (row.odds != 0) {
      EXPECT_GT(cloaked, 0);
    }
  }
}

TEST_F(Spawn, ACloakedLeaderHasCloakedMembers) {
  // A reference this time: spawn_group finds the class by its index, so the shared record itself
  // has to change, and it is put back after the loop.
  ClassRecord& cls = g_class_records[type_of("STINGRAY")];
  const int16_t type = cls.type;
  cls.type = 23;
  int cloaked = 0;
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    crt_srand(seed);
    DynamicObject* leader =
        spawn_group(&region_, 10, 0, 3, Vec3{}, Vec3{1000, 0, 0}, type_of("STINGRAY"), nullptr, nullptr, 1, 1);
    // Earlier wings stay in the region, but new ships go in at the head, so stopping at the leader
    // visits just this wing's two members.
    for (auto* o = static_cast<DynamicObject*>(region_.objects); o != leader; o = static_cast<DynamicObject*>(o->next)) {
      EXPECT_EQ(o->cloak_flags, leader->cloak_flags);
      EXPECT_EQ(o->cloak_level, leader->cloak_level);
    }
    cloaked += leader->cloak_level == 127;
  }
  cls.type = type;
  // Some leaders cloaked and some did not, so the comparison above was made for both outcomes.
  EXPECT_GT(cloaked, 0);
  EXPECT_LT(cloaked, 20);
}

}  // namespace
