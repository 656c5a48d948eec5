// Alliances: the jittered race table, hostility and friendliness, the engagement and order
// tables, and the race and caste kinds.
#include "world/alliance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "host/crt.h"
#include "shell/language.h"
#include "shell/startup.h"
#include "tests/scratch_dir.h"
#include "world/dynamic.h"
#include "world/objects.h"

namespace {

// Objects with the fields the tests set; their attacker lists go with them.
class Alliances : public ::testing::Test {
 protected:
  // The seed fixes the table that every test starts from, since alliance_init draws its jitter
  // from crt_rand. It has to be set before the call, or the entries would depend on what ran
  // earlier.
  void SetUp() override {
    language_clear();
    crt_srand(11);
    alliance_init();
  }
  void TearDown() override {
    // The attacker nodes are separate heap blocks, so they go one by one from the head. The head
    // moves on before the delete because next cannot be read afterwards.
    for (auto& o : objects_) {
      while (AttackerNode* n = o->attackers) {
        o->attackers = n->next;
        delete n;
      }
    }
    std::memset(g_race_relations, 0, sizeof g_race_relations);
  }
  // Each object sits behind its own pointer, so the addresses handed out stay good while the
  // vector grows. The fixture owns them until the test ends.
  DynamicObject* object(int race, int caste) {
    objects_.push_back(std::make_unique<DynamicObject>());
    DynamicObject* o = objects_.back().get();
    o->flags |= kObjectFlagDynamic;
    o->race = static_cast<uint8_t>(race);
    o->caste = static_cast<uint8_t>(caste);
    return o;
  }
  std::vector<std::unique_ptr<DynamicObject>> objects_;
};

// The caller needs this only to tell whether an entry draws jitter. Entries based on 166 or 33
// also come back as 100 here; row 1, column 2 is one of them.
uint8_t base_relation(int row, int column) {
  // The entries of the table that differ from 100 off the diagonal, those of rows 1 and 10.
  if (row == column) return 200;
  if ((row == 1 && column == 10) || (row == 10 && column == 1)) return 0;
  return 100;
}

TEST_F(Alliances, TheJitterIsTheSeededDrawsAndSparesZeroAndTwoHundred) {
  // Row by row, column by column: d first, the sign second; only entries neither 0 nor 200 of
  // rows and columns 0-12 draw.
  crt_srand(11);
  // The replay stays in step only if each jittered entry takes exactly two draws and the others
  // none. Entry 0,0 lies on the diagonal, so the first pair belongs to 0,1.
  int jittered = 0;
  for (int r = 0; r < 13; ++r)
    for (int c = 0; c < 13; ++c) {
      const int v = g_race_relations[r][c];
      if (base_relation(r, c) == 0 || base_relation(r, c) == 200) {
        EXPECT_EQ(v, base_relation(r, c)) << r << "," << c;
        continue;
      }
      const int d = crt_rand() % 25;
      const int sign = crt_rand() & 1 ? 1 : -1;
      // The base is 100, 166 or 33: the draws tell which by the distance they allow.
      bool found = false;
      // With d from 0 to 24 the three bases reach 9-57, 76-124 and 142-190. These ranges do not
      // overlap, so an entry can fit only one base.
      for (int base : {33, 100, 166}) found |= v == base + sign * d;
      EXPECT_TRUE(found) << r << "," << c << " = " << v;
      ++jittered;
    }
  // 169 entries less 13 on the diagonal and the two zeros between races 1 and 10 leave 154 that
  // draw.
  EXPECT_EQ(jittered, 13 * 13 - 13 - 2);
  for (int k = 0; k < kRaces; ++k) {
    EXPECT_EQ(g_race_relations[13][k], k == 13 ? 200 : 100);
    EXPECT_EQ(g_race_relations[k][14], k == 14 ? 200 : 100);
  }
  // The table's own entries, within their jitter.
  EXPECT_NEAR(g_race_relations[1][2], 166, 24);
  // The loop above accepts any of the three bases; a tolerance of 24 around one of them pins down
  // which base this entry has.
  EXPECT_NEAR(g_race_relations[1][4], 33, 24);
  EXPECT_NEAR(g_race_relations[10][8], 166, 24);
  EXPECT_NEAR(g_race_relations[5][0], 100, 24);
  // The same seed gives the same table.
  uint8_t first[kRaces][kRaces];
  // The copy is needed because alliance_init writes the new table over the old one.
  std::memcpy(first, g_race_relations, sizeof first);
  crt_srand(11);
  alliance_init();
  EXPECT_EQ(std::memcmp(first, g_race_relations, sizeof first), 0);
}

TEST_F(Alliances, HostilityTruthTable) {
  // Races 1 and 10 stand at 0 and would be hostile through castes 0 and 0. The row with caste 30
  // therefore gets its 0 from the caste byte being out of range, not from the races.
  struct Row {
    const char* what;
    int race_o, caste_o, race_x, caste_x;
    int hostile;
  };
  const Row table[] = {
      {"castes that leave it to the races, races at war", 1, 0, 10, 0, 1},
      {"castes that leave it to the races, allied races", 1, 0, 2, 0, 0},
      {"the race entry of the other side decides", 2, 0, 9, 0, 1},
      {"and of this side", 9, 0, 2, 0, 1},
      {"a hostile caste entry (military to raider)", 1, 0, 1, 6, 1},
      {"the reverse entry is hostile (raider to explorer)", 1, 1, 1, 6, 1},
      {"no interest both ways", 1, 1, 10, 2, 0},
      {"friendly castes", 1, 11, 10, 2, 0},
      {"a race byte past the table", 40, 0, 1, 0, 0},
      {"a caste byte past the table", 1, 30, 10, 0, 0},
      {"the other's caste byte past the table", 1, 6, 1, 30, 0},
  };
  // Fixed values replace the jittered ones so that only one direction is at war: 65 from race 9 to
  // race 2, a neutral 100 the other way. The two rows with these races show that either entry is
  // enough.
  g_race_relations[2][9] = 100;
  g_race_relations[9][2] = 65;
  for (const Row& row : table) {
    DynamicObject* o = object(row.race_o, row.caste_o);
    DynamicObject* x = object(row.race_x, row.caste_x);
    EXPECT_EQ(object_is_hostile(o, x), row.hostile) << row.what;
  }
}

TEST_F(Alliances, TheAttackerListComesFirstAndTheExclusionsAfter) {
  DynamicObject* o = object(1, 1);
  DynamicObject* x = object(1, 2);
  EXPECT_EQ(object_is_hostile(o, x), 0);
  EXPECT_EQ(object_is_friendly(o, x), 0) << "no interest is no friendship";
  // Marking both ways round must still leave a single node in o's list, which the check on next
  // confirms.
  object_mark_hostile(o, x);
  object_mark_hostile(x, o);
  EXPECT_EQ(object_is_hostile(o, x), 1);
  EXPECT_EQ(object_is_hostile(x, o), 1);
  ASSERT_NE(o->attackers, nullptr);
  EXPECT_EQ(o->attackers->next, nullptr) << "entered once";
  x->cloak_level = 127;
  EXPECT_EQ(object_is_hostile(o, x), 1) << "the list before the cloak";
  // x is still in o's list here, so the 0 shows that o's own disabled state is tested before the
  // list is.
  o->disabled = kObjectDisabled;
  EXPECT_EQ(object_is_hostile(o, x), 0) << "a disabled object sees nobody";

  // A cloaked enemy is seen by own craft only.
  DynamicObject* enemy = object(10, 0);
  enemy->cloak_level = 127;
  DynamicObject* own = object(1, 0);
  DynamicObject* stranger = object(1, 0);
  // Both observers have the same race and caste, so the craft slot alone accounts for their
  // different answers. Removing the cloak then makes the enemy hostile to the stranger too.
  own->craft_slot = 3;
  EXPECT_EQ(object_is_hostile(own, enemy), 1);
  EXPECT_EQ(object_is_hostile(stranger, enemy), 0);
  enemy->cloak_level = 0;
  EXPECT_EQ(object_is_hostile(stranger, enemy), 1);
  // The unary plus turns each lambda into a plain function pointer. Without it the three have
  // different types and the braced list cannot be deduced.
  for (auto exclude : {+[](DynamicObject* e) { e->disabled = kObjectDisabled; },
                       +[](DynamicObject* e) { e->out_of_play_ms = 500; },
                       +[](DynamicObject* e) { e->towed_by = e; }}) {
    // A new enemy for each exclusion keeps just one of them in force at a time.
    DynamicObject* e = object(10, 0);
    exclude(e);
    EXPECT_EQ(object_is_hostile(own, e), 0);
  }
  EXPECT_EQ(object_is_hostile(own, nullptr), 0);
}

TEST_F(Alliances, FriendlinessLooksOneWayAndNeedsACasteOfInterest) {
  g_race_relations[3][7] = 180;
  g_race_relations[7][3] = 120;
  DynamicObject* a = object(3, 1);
  DynamicObject* b = object(7, 2);
  EXPECT_EQ(object_is_friendly(a, b), 0) << "castes 1 and 2: no interest";
  a->caste = b->caste = 11;
  EXPECT_EQ(object_is_friendly(a, b), 1);
  EXPECT_EQ(object_is_friendly(b, a), 0) << "120 is neutral";
  // 165 is the boundary value: it is refused here, while 180 was accepted above.
  g_race_relations[3][7] = 165;
  EXPECT_EQ(object_is_friendly(a, b), 0) << "above 165 only";
  a->race = 40;
  EXPECT_EQ(object_is_friendly(a, b), 0);
  // The tables alone: one direction of the castes.
  EXPECT_EQ(relation_is_hostile(1, 0, 1, 6), 1);
  EXPECT_EQ(relation_is_hostile(1, 6, 1, 1), 1);
  // Object_is_hostile answers 1 for these same castes in the truth table, because it also looks at
  // the entry from raider to explorer. This function reads the castes in the order given.
  EXPECT_EQ(relation_is_hostile(1, 1, 1, 6), 0) << "no reverse entry";
  EXPECT_EQ(relation_is_hostile(1, 0, 10, 0), 1);
  EXPECT_EQ(relation_is_hostile(1, 0, 99, 0), 0);
}

TEST_F(Alliances, EngagementAndOrderTables) {
  EXPECT_EQ(type_engagement(1, 26), 1);
  // The table is directed: type 1 engages 26, but 26 does not engage 1.
  EXPECT_EQ(type_engagement(26, 1), 0);
  EXPECT_EQ(type_engagement(28, 24), 1);
  EXPECT_EQ(type_engagement(24, 25), 0);
  EXPECT_EQ(type_engagement(29, 1), 0) << "outside the table";
  EXPECT_EQ(type_engagement(-1, 1), 0);

  ClassRecord classes[3] = {};
  classes[0].type = 11;
  classes[1].type = 19;
  classes[2].type = 1;
  // The target column is an index into classes, not a type. Order 5 takes type 11 and refuses 19,
  // and order 6 does the reverse. For type 1, order 7 accepts at 7500000 and order 8 refuses at
  // 7500001, while order 11 accepts even at 90000000.
  struct Row {
    int order, target_class, distance;
    int accepts;
  };
  const Row table[] = {
      {4, 2, 0, 1},          {5, 0, 0, 1},         {5, 1, 0, 0},         {6, 1, 0, 1},
      {6, 0, 0, 0},          {7, 2, 7500000, 1},   {8, 2, 7500001, 0},   {10, 2, 100, 1},
      {9, 2, 9000000, 0},    {11, 2, 90000000, 1}, {1, 1, 90000000, 1},
  };
  for (const Row& row : table) {
    DynamicObject* o = object(1, 0);
    DynamicObject* t = object(1, 0);
    o->order = static_cast<uint8_t>(row.order);
    t->class_record = &classes[row.target_class];
    t->position = Vec3{row.distance, 0, 0};
    EXPECT_EQ(order_accepts_target(o, t), row.accepts) << row.order << " " << row.target_class << " " << row.distance;
  }
}

TEST_F(Alliances, KindsDrawAndMatch) {
  crt_srand(3);
  for (int k = 0; k < 300; ++k) {
    // Allied and hostile are measured against race 1, and either direction of the table will do.
    // The live entries count, not their bases: 166 can be jittered down to 142, which is no longer
    // allied.
    const int allied = race_pick(kRaceKindAllied);
    EXPECT_TRUE(g_race_relations[allied][1] > 165 || g_race_relations[1][allied] > 165) << allied;
    const int hostile = race_pick(kRaceKindHostile);
    EXPECT_TRUE(g_race_relations[hostile][1] < 66 || g_race_relations[1][hostile] < 66) << hostile;
    const int any = race_pick(kRaceKindAnyToo);
    EXPECT_TRUE(any >= 1 && any <= 12);
    EXPECT_TRUE(caste_pick(kCasteKindCivilian) != 0);
    const int caste = caste_pick(kCasteKindAny);
    EXPECT_TRUE(caste >= 0 && caste < 20);
  }
  // Values that are not kinds come back as they are, even 40, which lies past the table.
  EXPECT_EQ(race_pick(5), 5);
  EXPECT_EQ(race_pick(40), 40);
  EXPECT_EQ(caste_pick(7), 7);
  // A table that leaves no hostile race: race 0 without a draw.
  for (int r = 0; r < kRaces; ++r)
    for (int c = 0; c < kRaces; ++c) g_race_relations[r][c] = 100;
  const uint32_t state = crt_rand_state();
  EXPECT_EQ(race_pick(kRaceKindHostile), 0);
  EXPECT_EQ(crt_rand_state(), state);
  // One entry below 66 leaves race 7 as the only candidate, so the result does not depend on the
  // draw.
  g_race_relations[1][7] = 20;
  EXPECT_EQ(race_pick(kRaceKindHostile), 7);

  DynamicObject* o = object(7, 13);
  EXPECT_EQ(race_matches(o, kRaceKindHostile), 1);
  EXPECT_EQ(race_matches(o, kRaceKindNeutral), 0);
  EXPECT_EQ(race_matches(o, kRaceKindAny), 1);
  EXPECT_EQ(race_matches(o, 7), 1);
  EXPECT_EQ(race_matches(o, 8), 0);
  EXPECT_EQ(caste_matches(o, kCasteKindCivilian), 1);
  EXPECT_EQ(caste_matches(o, kCasteKindArmed), 0);
  EXPECT_EQ(caste_matches(o, kCasteKindAny), 1);
  EXPECT_EQ(caste_matches(o, 13), 1);
  // A race past the table matches no hostile kind, so the byte must be checked before it is used
  // as an index.
  o->race = 40;
  EXPECT_EQ(race_matches(o, kRaceKindHostile), 0);
}

TEST_F(Alliances, CasteFourGoesWithRaceOneAlone) {
  crt_srand(5);
  // The count guards against a run in which caste 4 is not drawn at all, when the check on race 1
  // would not be reached.
  int fours = 0;
  for (int k = 0; k < 2000; ++k) {
    DynamicObject* o = object(0, 0);
    object_assign_race_caste(o, kRaceKindAny, kCasteKindArmed);
    if (o->caste == 4) {
      ++fours;
      EXPECT_EQ(o->race, 1);
    }
  }
  EXPECT_GT(fours, 0);
  // Caste 4 asked for with a race that can never be 1 ends, with race 1.
  DynamicObject* o = object(0, 0);
  // Race 1 stands at 200 to itself, so the hostile kind cannot yield it. Drawing again until race
  // 1 turned up would loop for good.
  object_assign_race_caste(o, kRaceKindHostile, 4);
  EXPECT_EQ(o->caste, 4);
  EXPECT_EQ(o->race, 1);
}

TEST_F(Alliances, TheDumpGoesToAllianceTxtWithTheLogOpen) {
  ScratchWorkDir work("vork_alliance");
  // An open log file is what makes alliance_init write the dump, so it is set before the second
  // call. SetUp has already built the table once.
  g_log_file = std::tmpfile();
  g_log_level = 0;
  crt_srand(11);
  alliance_init();
  std::fclose(g_log_file);
  g_log_file = nullptr;
  std::ifstream in("alliance.txt", std::ios::binary);
  ASSERT_TRUE(in);
  std::stringstream text;
  text << in.rdbuf();
  const std::string dump = text.str();
  // Race 14 has no name: 15 blanks.
  EXPECT_NE(dump.find("\n     INFO_R_TER:"), std::string::npos) << dump;
  // Names are right-aligned in 15 columns: INFO_R_TER has 10 letters and gets 5 blanks, and an
  // empty name gets 15.
  EXPECT_NE(dump.find("\n               :100 100 "), std::string::npos) << dump;
  EXPECT_NE(dump.find(":200 "), std::string::npos);
  EXPECT_EQ(dump.back(), '\n');
  // One colon follows each row's name, so 15 colons mean 15 rows, written once.
  EXPECT_EQ(std::count(dump.begin(), dump.end(), ':'), 15);
}

}  // namespace
