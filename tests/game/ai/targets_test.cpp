// What objects see and whom they attack: the nearest enemy, the proximity list and the turret
// targets, the target search with its first-contact settings and radio, and the defenders and
// fighters that bases launch from their bays.
#include <cstdio>
#include <memory>
#include <string>

#include "ai/ai.h"
#include "ship/crew.h"
#include "tests/game/world/combat_fixture.h"
#include "world/craft.h"
#include "world/names.h"
#include "world/objects.h"
#include "world/probes.h"
#include "world/regions.h"

namespace {

// Checks sighting, targeting and bay launches on small scenes built by hand: a test places craft
// round a searcher or a base, calls a search or launch function directly, and reads back the
// targets, orders, bay states and radio calls. The scenes share one region, and a craft stays in
// it until the test ends, so a test takes a craft out of play by changing its state from alive;
// otherwise later searches would still find it. Distances are mostly laid along one axis, so that
// a coordinate is also the range. The radio tests need the call texts that SetUp loads, and
// TearDown puts back the global craft slots before the base fixture goes.
class AiTargets : public Combat {
 protected:
  void SetUp() override {
    Combat::SetUp();
    static const char kCalls[] = "PILOT_SEARCHING 52,2\nPILOT_ONE_HOSTILE 53,2\nPILOT_MULTIPLE_HOSTILES 54,2\n";
    // The length leaves out the closing zero, so the loader reads text only. The stream is opened
    // for reading, so the cast from const lets nothing be written to the literal.
    FILE* f = fmemopen(const_cast<char*>(kCalls), sizeof kCalls - 1, "r");
    language_load_stream(f);
    std::fclose(f);
  }
  void TearDown() override {
    // Some tests turn the shared region into a surface, and a failed assertion can end a test
    // before it turns the region back.
    region_.surface_kind = 0;
    g_current_craft = nullptr;
    // The craft slots are global and outlive the test: a slot still in use, or a HUD target
    // pointing at an object of this test, would carry over into the next one.
    for (int slot = kCraftCapitalShip; slot <= kInterceptorLast; ++slot) {
      g_craft[slot].status = kCraftStatusAboard;
      g_craft[slot].hud_target = nullptr;
    }
    Combat::TearDown();
  }
  // Gives the object a proximity list of n entries.
  static void list_of(DynamicObject* o, int n) {
    delete[] o->proximity;
    // The empty parentheses set every entry to null, so an entry the update does not fill reads as
    // null. The length is stored in eight bits, so n must stay within 255.
    o->proximity = new DynamicObject*[static_cast<size_t>(n)]();
    o->proximity_length = static_cast<uint8_t>(n);
  }
  static int launched(const DynamicObject* carrier) {
    int n = 0;
    // Adds 1 for each bay marked out, whether or not its craft is known; bays filled by bays_busy
    // count too, so callers subtract those.
    for (int i = 0; i < carrier->fighter_total; ++i) n += carrier->fighters[i].state == kFighterOut;
    return n;
  }
  // Bays 0..n-1 of the base out, their craft busy elsewhere.
  void bays_busy(DynamicObject* base, int n) {
    for (int i = 0; i < n; ++i) {
      base->fighters[i].state = kFighterOut;
      base->fighters[i].launched = ours("STINGRAY", Vec3{0, -900000, 0});
      // A craft without a goal counts as idle and would be sent in place of a new launch. With the
      // base as its goal it stays out of the choice, so what the test then counts are new
      // launches. n must not exceed the number of bays.
      base->fighters[i].launched->goal = base;
    }
  }

};

// Every row starts from the same pair, an enemy 300000 from the searcher, which the plain row
// shows to be found. A row then changes one thing, so a different result can only come from that
// rule.
TEST_F(AiTargets, NearestEnemyQualifiesCandidatesOneRuleAtATime) {
  struct Row {
    const char* what;
    // A plain function pointer, so the row's lambda can capture nothing; the region is handed in
    // because the surface rows must change it.
    void (*change)(DynamicObject* searcher, DynamicObject* candidate, RegionRecord* region);
    // Zero sets no limit: the plain row finds its candidate at 300000 with it. A limit includes
    // its own distance, so 300000 finds the candidate and 299999 does not.
    int32_t range;
    int flags;
    bool found;
  };
  const Row rows[] = {
      {"plain", [](DynamicObject*, DynamicObject*, RegionRecord*) {}, 0, 0, true},
      {"dead", [](DynamicObject*, DynamicObject* c, RegionRecord*) { c->state = kObjectDocked; }, 0, 0, false},
      // Own craft see cloaked craft until they are fully cloaked.
      {"cloak 126",
       [](DynamicObject* s, DynamicObject* c, RegionRecord*) {
         s->craft_slot = kOtherCraftFirst;
         c->cloak_level = 126;
       },
       0, 0, true},
      {"cloak 127",
       [](DynamicObject* s, DynamicObject* c, RegionRecord*) {
         s->craft_slot = kOtherCraftFirst;
         c->cloak_level = 127;
       },
       0, 0, false},
      {"towed", [](DynamicObject* s, DynamicObject* c, RegionRecord*) { c->towed_by = s; }, 0, 0, false},
      {"friend", [](DynamicObject*, DynamicObject* c, RegionRecord*) { c->race = kOurRace; }, 0, 0, false},
      {"flag 4, not at me", [](DynamicObject*, DynamicObject*, RegionRecord*) {}, 0, kNearestTargetsSearcher, false},
      {"flag 4, at me", [](DynamicObject* s, DynamicObject* c, RegionRecord*) { c->target = s; }, 0,
       kNearestTargetsSearcher, true},
      {"flag 2, at me", [](DynamicObject* s, DynamicObject* c, RegionRecord*) { c->target = s; }, 0,
       kNearestTargetsReference, true},
      {"range short by one", [](DynamicObject*, DynamicObject*, RegionRecord*) {}, 299999, 0, false},
      {"range exact", [](DynamicObject*, DynamicObject*, RegionRecord*) {}, 300000, 0, true},
      {"surface, beyond 250000", [](DynamicObject*, DynamicObject*, RegionRecord* r) { r->surface_kind = 7; }, 0, 0,
       false},
      {"surface, at 250000",
       [](DynamicObject*, DynamicObject* c, RegionRecord* r) {
         r->surface_kind = 7;
         // The usual 300000 lies beyond sight on a surface, so the candidate is moved to exactly
         // the limit, which still counts.
         object_set_position(c, 0, 250000, 0);
       },
       0, 0, true},
  };
  for (const Row& r : rows) {
    DynamicObject* s = ours("STINGRAY");
    DynamicObject* c = theirs("STINGRAY", Vec3{0, 300000, 0});
    r.change(s, c, &region_);
    // The searcher is its own reference here, so a candidate that targets it passes both the
    // searcher flag and the reference flag.
    EXPECT_EQ(object_nearest_enemy(s, s, r.range, r.flags), r.found ? c : nullptr) << r.what;
    // The craft are new for each row but the region is shared: left as a surface, it would hide
    // the next row's candidate at 300000.
    region_.surface_kind = 0;
    s->state = c->state = kObjectVanished;  // out of the next rows' way
  }
}

TEST_F(AiTargets, NearestEnemyTakesTheNearestAndTheFirstOfEqualDistances) {
  DynamicObject* s = ours("STINGRAY");
  // Placed first in the region but farthest away, so being first in order must not win over being
  // nearer.
  DynamicObject* far = theirs("STINGRAY", Vec3{0, 90000, 0});
  DynamicObject* first = theirs("STINGRAY", Vec3{0, 40000, 0});
  // As far off as the one before it but on the opposite side, so only their order in the region
  // can decide.
  DynamicObject* second = theirs("STINGRAY", Vec3{0, -40000, 0});
  EXPECT_EQ(object_nearest_enemy(s, s, 0, 0), first);
  first->state = kObjectDocked;
  EXPECT_EQ(object_nearest_enemy(s, s, 0, 0), second);
  DynamicObject* reference = ours("STINGRAY", Vec3{0, -100000, 0});
  EXPECT_EQ(object_nearest_enemy(s, reference, 0, 0), second) << "distances from the reference";
  // A missile is never an enemy.
  second->state = kObjectDocked;
  // At 100 the torpedo is much nearer than the craft at 90000, so getting that craft back shows
  // that the torpedo was passed over, not beaten on distance.
  DynamicObject* torpedo = theirs("TORP1", Vec3{0, 100, 0});
  EXPECT_EQ(object_nearest_enemy(s, s, 0, 0), far);
  (void)torpedo;
}

TEST_F(AiTargets, ProximityListIsSortedKeepsTiesInOrderAndDropsTheFarthest) {
  DynamicObject* o = ours("STINGRAY");
  list_of(o, kProximityMax);
  std::vector<DynamicObject*> ring;
  // Entry i stands at 10000 + 1000 * i, so ring[2] is at 12000, the same distance as the tie added
  // below.
  for (int i = 0; i < kProximityMax; ++i) ring.push_back(theirs("STINGRAY", Vec3{0, 10000 + 1000 * i, 0}));
  DynamicObject* tie = theirs("STINGRAY", Vec3{0, -12000, 0});  // as far as ring[2], later in the list
  object_update_proximity(o);
  EXPECT_EQ(o->proximity[2], ring[2]);
  EXPECT_EQ(o->proximity[3], tie) << "equal distances keep the region's order";
  // The tie takes place 3 and moves every later ring craft back by one, so ring[i] sits at place i
  // + 1 from ring[3] on. The last place thus holds the last ring craft but one, and the last is
  // dropped.
  EXPECT_EQ(o->proximity[kProximityMax - 1], ring[kProximityMax - 2]) << "the 25th candidate pushed the farthest out";

  // Cloaked from 126 on, towed, dead: never listed. On a surface only within 250000.
  ring[0]->cloak_level = 126;
  ring[1]->towed_by = o;
  ring[2]->state = kObjectDocked;
  object_update_proximity(o);
  // The three nearest are now ruled out, each by a different rule, so the tie at 12000 leads and
  // ring[3] at 13000 follows.
  EXPECT_EQ(o->proximity[0], tie);
  EXPECT_EQ(o->proximity[1], ring[3]);
  for (DynamicObject* x : ring) x->state = kObjectDocked;
  tie->state = kObjectDocked;
  DynamicObject* at = theirs("STINGRAY", Vec3{250000, 0, 0});
  // One unit past the surface limit. Once the region is space again it is listed, right behind the
  // craft at 250000.
  DynamicObject* beyond = theirs("STINGRAY", Vec3{0, 0, 250001});
  region_.surface_kind = 7;
  object_update_proximity(o);
  EXPECT_EQ(o->proximity[0], at);
  EXPECT_EQ(o->proximity[1], nullptr);
  region_.surface_kind = 0;
  // The list still has free places, yet this craft gets none: an empty place counts as holding a
  // distance that a newcomer must beat, and one this far away does not beat it.
  DynamicObject* remote = theirs("STINGRAY", Vec3{0, 0x3fffffff, 0});
  object_update_proximity(o);
  EXPECT_EQ(o->proximity[1], beyond);
  EXPECT_EQ(o->proximity[2], nullptr) << "an empty entry is nearer than " << object_name(remote);
}

TEST_F(AiTargets, EachTurretTakesTheNearestItCanFireAtOrInheritsTheChoiceBeforeIt) {
  DynamicObject* base = ours("BASE");
  ASSERT_EQ(base->object_class->turret_count, 2);
  // Turret 0 aims up, turret 1 down: each engages what lies nearly abeam on its own side.
  DynamicObject* above = theirs("STINGRAY", Vec3{100000, 0, 20000});
  DynamicObject* below = theirs("STINGRAY", Vec3{150000, 0, -30000});
  // The same call that rebuilds the proximity list also picks the turret targets, so no separate
  // step is needed.
  object_update_proximity(base);
  EXPECT_EQ(base->turrets[0].target, above);
  EXPECT_EQ(base->turrets[1].target, below);
  below->state = kObjectDocked;
  // Cleared so that the target found next must come from turret 0's choice and not be left from
  // the call before.
  base->turrets[1].target = nullptr;
  object_update_proximity(base);
  EXPECT_EQ(base->turrets[1].target, above) << "turret 1 found nothing: it keeps turret 0's choice";
  above->state = kObjectDocked;
  object_update_proximity(base);
  // The pointer stays although its craft is no longer alive, so a turret's target alone does not
  // tell that there is something to fire at.
  EXPECT_EQ(base->turrets[0].target, above) << "no choice changes nothing";
}

TEST_F(AiTargets, ABaseUnderThreatLaunchesUpToFourFightersAndDefendersByTheHostilesType) {
  DynamicObject* base = ours("BASE");
  DynamicObject* h = theirs("STINGRAY", Vec3{0, 200000, 0});
  // The hostile is in sight but has not targeted the base, which is enough for the four fighters;
  // they leave to search, with no target given.
  object_search_targets(base);
  EXPECT_EQ(launched(base), 4) << "four type-22 fighters, no target";
  EXPECT_EQ(base->fighters[0].launched->order, kOrderSad);
  EXPECT_EQ(base->fighters[0].launched->target, nullptr);
  EXPECT_EQ(log_lines(std::string(object_name(base)) + " fighter 3 launched"), 1);
  EXPECT_EQ(std::string(g_text_buffer), std::string(object_name(base)) + " DYN_AI_LAUNCH");

  // With four out, the defenders follow the hostile's class type when it goes for the base.
  struct Row {
    int hostile_type;
    int own_type;
    bool at_base;
    // Launches beyond the four bays already out: a 2 means that six bays are out after the search.
    int new_launches;
  };
  const Row rows[] = {
      {22, 26, true, 2}, {23, 26, true, 2}, {24, 26, true, 2},  {22, 25, true, 2},  {22, 10, true, 1},
      {9, 26, true, 0},  {10, 26, true, 0}, {22, 26, false, 0}, {26, 24, false, 2}, {26, 25, false, 0},
  };
  // Taken out of play so that each row's carrier sees only that row's hostile.
  h->state = kObjectDocked;
  for (const Row& r : rows) {
    DynamicObject* carrier = ours("BASE", Vec3{0, 0, 0});
    // With four fighters out the general launch has nothing to add, so every further launch comes
    // from the defender rules. The first new craft then leaves from bay 4, which is the one
    // examined below.
    bays_busy(carrier, 4);
    retype(carrier, r.own_type);
    DynamicObject* hostile = theirs("STINGRAY", Vec3{0, 300000, 0});
    retype(hostile, r.hostile_type);
    // Without this the type 22 hostile draws no defenders. A type 26 hostile draws two from a type
    // 24 carrier even so, but none from a type 25 one.
    if (r.at_base) hostile->target = carrier;
    object_search_targets(carrier);
    EXPECT_EQ(launched(carrier) - 4, r.new_launches) << r.hostile_type << " at a " << r.own_type;
    if (r.new_launches > 0) {
      DynamicObject* c = carrier->fighters[4].launched;
      EXPECT_EQ(c->leader, carrier) << "defenders escort their carrier";
      EXPECT_EQ(c->order, kOrderStrike);
      EXPECT_EQ(c->target, hostile);
    }
    // Clears the carrier, its craft and the hostile, since the next row builds its scene in the
    // same place and would otherwise find this row's hostile as well.
    for (RenderItem* i = region_.objects; i; i = i->next)
      if (i != base) static_cast<DynamicObject*>(i)->state = kObjectDocked;
  }
}

TEST_F(AiTargets, DefendersCountCraftOnTheHostileAndSendIdleOnesFirst) {
  DynamicObject* base = ours("BASE");
  DynamicObject* hostile = theirs("STINGRAY", Vec3{0, 300000, 0});
  DynamicObject* on_it = ours("STINGRAY", Vec3{0, 1000, 0});
  DynamicObject* idle = ours("STINGRAY", Vec3{0, 2000, 0});
  // The goal is what marks a craft as already on the hostile; the other craft has none and is free
  // to be sent.
  on_it->goal = hostile;
  base->fighters[0] = FighterEntry{kFighterOut, base->fighters[0].fighter_type, on_it, 0, 0};
  base->fighters[1] = FighterEntry{kFighterOut, base->fighters[1].fighter_type, idle, 0, 0};
  base->fighters[2].state = kFighterOut;  // its link lost: skipped
  // Three defenders of one kind are asked for, and the call writes back what is left. One craft is
  // already on the hostile and the idle one is sent, so 3 becomes 1, and the result of 0 says that
  // no bay was opened.
  int counts[kDefenderKinds] = {0, 0, 0, 3, 0, 0, 0, 0};
  const size_t before = objects().size();
  EXPECT_EQ(object_launch_defenders(base, hostile, counts), 0);
  EXPECT_EQ(idle->order, kOrderStrike);
  EXPECT_EQ(idle->target, hostile);
  EXPECT_EQ(objects().size(), before) << "two craft on the hostile: nothing new";
  EXPECT_EQ(counts[3], 1);

  // A cloaked carrier without a cloaking device sends nothing.
  idle->goal = nullptr;
  base->cloak_flags = kCloakOn;
  int more[kDefenderKinds] = {0, 0, 0, 3, 0, 0, 0, 0};
  object_launch_defenders(base, hostile, more);
  EXPECT_EQ(idle->goal, nullptr);
  EXPECT_EQ(more[3], 3);
}

TEST_F(AiTargets, FighterLaunchesReadyBaysRetaskIdleCraftAndRefuseWhenTheyCannot) {
  DynamicObject* base = ours("BASE");
  DynamicObject* hostile = theirs("STINGRAY", Vec3{0, 300000, 0});
  for (int i = 0; i < base->fighter_total; ++i) {
    base->fighters[i].state = kFighterDocked;
    // Later than the game minute set below, so only the bays that the test readies by hand can
    // launch.
    base->fighters[i].ready_minute = 99;
  }
  // The ready minute must lie before the current one: at minute 10 the bay with 9 launches and the
  // bay with 10 still waits.
  base->fighters[0].ready_minute = 9;
  base->fighters[1].ready_minute = 10;
  base->fighters[2].state = kFighterLost;
  // A lost fighter whose minute has passed is put back in its bay by the launch call itself. It
  // does not leave in that call, which launches one craft, but is there for the next.
  base->fighters[2].ready_minute = 3;
  g_game_minutes = 10;
  DynamicObject* leader = object_launch_fighters(base, hostile, 0, 0, 0);
  ASSERT_NE(leader, nullptr) << "a launch of 0 launches one";
  EXPECT_EQ(base->fighters[0].launched, leader);
  EXPECT_EQ(base->fighters[1].state, kFighterDocked) << "its minute has not passed";
  EXPECT_EQ(base->fighters[2].state, kFighterInBay);
  EXPECT_EQ(leader->order, kOrderStrike);
  EXPECT_EQ(leader->goal, hostile);
  EXPECT_EQ(std::string(g_text_buffer), std::string(object_name(base)) + " DYN_AI_LAUNCH AT " + object_name(hostile));

  // One on the target: it leads the next launch, whose craft escort it.
  DynamicObject* next = object_launch_fighters(base, hostile, 0, 0, 1);
  EXPECT_EQ(next, leader);
  DynamicObject* wing = base->fighters[2].launched;
  ASSERT_NE(wing, nullptr);
  EXPECT_EQ(wing->order, kOrderEscort);
  EXPECT_EQ(wing->leader, leader);
  EXPECT_EQ(wing->target, hostile);
  EXPECT_EQ(object_launch_fighters(base, hostile, 0, 0, 1), nullptr) << "two on it already";

  DynamicObject* other = theirs("STINGRAY", Vec3{0, -300000, 0});
  wing->goal = nullptr;
  // Null means that no bay launched, not that nothing happened: the idle craft has been given the
  // new target.
  EXPECT_EQ(object_launch_fighters(base, other, 0, 0, 1), nullptr) << "the idle craft goes instead";
  EXPECT_EQ(wing->goal, other);

  // Class type and object type select the bays; nothing goes when launches cannot.
  base->fighters[6].state = kFighterInBay;
  EXPECT_EQ(object_launch_fighters(base, nullptr, kClassTypeEscapePod, 0, 1), base->fighters[6].launched);
  ASSERT_NE(base->fighters[6].launched, nullptr);
  EXPECT_EQ(object_class_type(base->fighters[6].launched), kClassTypeEscapePod);
  // A craft stands ready from here on, so each refusal below comes from the condition under test
  // and not from an empty bay; the last check confirms that it never left.
  base->fighters[3].state = kFighterInBay;
  base->fighter_hold = 1;
  EXPECT_EQ(object_launch_fighters(base, nullptr, 0, 0, 1), nullptr);
  base->fighter_hold = 0;
  base->integrity_532 = 14;
  EXPECT_EQ(object_launch_fighters(base, nullptr, 0, 0, 1), nullptr);
  // Hold and integrity are both back to values that do not stop a launch, which leaves the torpedo
  // as target as the only reason to refuse.
  base->integrity_532 = 15;
  DynamicObject* torpedo = theirs("TORP1", Vec3{0, 50000, 0});
  EXPECT_EQ(object_launch_fighters(base, torpedo, 0, 0, 1), nullptr);
  EXPECT_EQ(base->fighters[3].state, kFighterInBay);
}

TEST_F(AiTargets, FirstContactArmsInterceptorsAlwaysAndTheCapitalShipWithItsTacticalOfficer) {
  CraftRecord* ic = own_craft(kInterceptorFirst, "INTERCEPTOR");
  CraftRecord* ship = own_craft(kCraftCapitalShip, "DREADHULL", Vec3{0, 0, 400000});
  ic->race = ship->race = kOurRace;
  ic->order = kOrderSad;
  // A round value to show the slowdown: with nobody in sight, the search turns 1000 into 3000.
  ic->think_ms = 1000;
  object_search_targets(ic);
  EXPECT_EQ(ic->think_ms, 3000) << "no hostile: thinks three times slower";
  EXPECT_EQ(radio_calls(1, "PILOT_SEARCHING"), 1);
  ic->order = kOrderStrike;
  object_search_targets(ic);
  EXPECT_EQ(radio_calls(1, "PILOT_SEARCHING"), 1) << "only while searching";

  // Zeroed so that the search itself must raise the shields and arm the craft at first sight of a
  // hostile.
  ic->shield_setting = 0;
  ic->armed = 0;
  DynamicObject* h = theirs("STINGRAY", Vec3{0, 100000, 0});
  object_search_targets(ic);
  EXPECT_EQ(ic->shield_setting, ic->shield_max);
  EXPECT_EQ(ic->armed, 1);
  EXPECT_EQ(radio_calls(1, "PILOT_ONE_HOSTILE"), 1);
  // Disarmed by hand while the first hostile is still in sight: a second one is no new contact, so
  // the craft is not armed again and no call goes out.
  ic->armed = 0;
  theirs("STINGRAY", Vec3{0, 110000, 0});
  object_search_targets(ic);
  EXPECT_EQ(ic->armed, 0) << "contact was made before";
  EXPECT_EQ(radio_calls(1, "PILOT_MULTIPLE_HOSTILES"), 0);

  g_player_ship->SetPersonPost(kTacticalOfficer, kPostOffDuty);
  ship->shield_setting = 0;
  ship->think_ms = 1000;
  object_search_targets(ship);
  EXPECT_EQ(ship->shield_setting, 0) << "no tactical officer on station";
  EXPECT_EQ(ship->think_ms, 1000) << "it sees hostiles";
  object_search_targets(ship);  // no new contact either
  // Contact has to be lost before it can be made anew. With everything else gone the ship finds no
  // hostile, slows its thinking to 3000, and the next sighting counts as a first contact.
  for (RenderItem* i = region_.objects; i; i = i->next)
    if (i != ship) static_cast<DynamicObject*>(i)->state = kObjectDocked;
  object_search_targets(ship);
  EXPECT_EQ(ship->think_ms, 3000);
  // The same hostile returns, now with the officer on station, so the shields that stayed at 0
  // before go up to their maximum.
  h->state = kObjectAlive;
  g_player_ship->SetPersonPost(kTacticalOfficer, kPostOnStation);
  object_search_targets(ship);
  EXPECT_EQ(ship->shield_setting, ship->shield_max);
  EXPECT_EQ(ship->armed, 1);
}

}  // namespace
