// The order level: demotions, defence of the leader and the escortee, the warning voices, idle
// objects giving up, base patrols, passing the lead, fleeing and the random exit.
#include "ai/ai.h"
#include "cockpit/cockpit.h"
#include "tests/game/world/combat_fixture.h"
#include "world/names.h"
#include "world/regions.h"

namespace {

// Test fixture for the order level. On top of Combat it owns the navigation items that region_
// points at, and it puts back the globals that these tests change, so one test's craft, flags or
// exits do not reach the next.
class AiOrders : public Combat {
 protected:
  void SetUp() override {
    Combat::SetUp();
    // Reading the voices empties the queue, so this discarded call drops whatever was queued
    // before the test. Without it, the exact voice lists compared below could hold foreign
    // entries.
    queued_voices();
  }
  void TearDown() override {
    // region_ holds a raw pointer into items_, which dies with the fixture, so the link is cut
    // before the base class cleans up.
    region_.nav_items = nullptr;
    region_.nav_count = 0;
    region_.flags = 0;
    g_current_craft = nullptr;
    // g_craft is global and outlives a test. Both ends of the slot range are included. Only
    // hud_target and status are reset here; a test that sets target on a slot clears it itself.
    for (int slot = kInterceptorFirst; slot <= kInterceptorLast; ++slot) {
      g_craft[slot].hud_target = nullptr;
      g_craft[slot].status = kCraftStatusAboard;
    }
    Combat::TearDown();
  }
  // Copies the region's list into a vector, so a caller can make each object vanish without
  // following next links that may change under it. The downcast is unchecked and holds only while
  // the list contains nothing but dynamic objects.
  std::vector<DynamicObject*> objects_of_region() {
    std::vector<DynamicObject*> list;
    for (RenderItem* i = region_.objects; i; i = i->next) list.push_back(static_cast<DynamicObject*>(i));
    return list;
  }
  // Navigation items of the given types, each with a static object of its own.
  void nav_items(std::initializer_list<int16_t> types) {
    // Starts from zeroed items, and a second call replaces the whole earlier set. A type's place
    // in the argument list is its index in both items_ and statics_, which is how tests name the
    // expected target.
    items_.assign(types.size(), NavItem{});
    statics_.clear();
    int n = 0;
    for (int16_t type : types) {
      statics_.push_back(std::make_unique<SpaceObject>());
      items_[static_cast<size_t>(n)].type = type;
      items_[static_cast<size_t>(n)].static_object = statics_.back().get();
      ++n;
    }
    // The pointer is taken only after items_ has its final size, because a later resize could move
    // the array that region_ refers to.
    region_.nav_items = items_.data();
    region_.nav_count = static_cast<int16_t>(items_.size());
  }

  std::vector<NavItem> items_;
  // Held through pointers, so the addresses stored in the items stay valid while this vector
  // grows.
  std::vector<std::unique_ptr<SpaceObject>> statics_;
};

// Runs one decision per row on a fresh set of objects. A demotion and the search that follows
// happen in the same step: a strike without a goal becomes SAD and already pursues the enemy when
// the step returns.
TEST_F(AiOrders, OrderAndActionDecisions) {
  // goal, leader and dead_target say which links the object gets before the step; order_after and
  // action_after are what the step must leave behind.
  struct Row {
    const char* what;
    uint8_t order, action;
    bool goal, leader, dead_target;
    uint8_t order_after, action_after;
  };
  const Row rows[] = {
      {"a strike without a goal", kOrderStrike, kActionPursue, false, false, false, kOrderSad, kActionPursue},
      {"a capture without a goal", kOrderCapture, kActionPursue, false, false, false, kOrderSad, kActionPursue},
      {"a strike with its goal", kOrderStrike, kActionCollide, true, false, false, kOrderStrike, kActionPursue},
      {"an escort without a leader", kOrderEscort, kActionEscort, false, false, false, kOrderSad, kActionPursue},
      {"an escort with its leader", kOrderEscort, kActionEscort, false, true, false, kOrderEscort, kActionPursue},
      {"NONE searching", kOrderNone, kActionTargetSearch, false, false, false, kOrderSad, kActionPursue},
      {"NONE otherwise", kOrderNone, kActionCollide, false, false, false, kOrderNone, kActionCollide},
      {"BAIL OUT searching", kOrderBailOut, kActionTargetSearch, false, false, false, kOrderSad, kActionPursue},
      {"HOLD", kOrderHold, kActionHalt, false, false, false, kOrderHold, kActionHalt},
      {"drifting", kOrderSad, kActionDrift, false, false, false, kOrderSad, kActionDrift},
      {"a dead target", kOrderSad, kActionPursue, true, false, true, kOrderNone, kActionWayfollow},
      {"an unknown order", 77, kActionCollide, false, false, false, 77, kActionPursue},
  };
  for (const Row& r : rows) {
    DynamicObject* o = ours("STINGRAY");
    // Both this object and the goal below are hostile and in the region in every row. Rows without
    // a goal link must still pick this one, at 200000, over the ROAMER at 300000.
    DynamicObject* enemy = theirs("STINGRAY", Vec3{200000, 0, 0});
    DynamicObject* goal = theirs("ROAMER", Vec3{0, 300000, 0});
    o->owner = ours("BASE", Vec3{0, -400000, 0});  // a home: nothing flees
    o->order = r.order;
    o->action = r.action;
    if (r.goal) o->goal = goal;
    if (r.leader) o->leader = ours("NIGHTWING", Vec3{0, 0, 50000});
    if (r.dead_target) {
      DynamicObject* wreck = theirs("ROAMER", Vec3{0, 0, -90000});
      // State 5 counts as dead here. The wreck is the closest hostile object, yet the step must
      // drop it instead of pursuing it.
      wreck->state = 5;
      o->target = wreck;
    }
    ai_order_step(o);
    EXPECT_EQ(o->order, r.order_after) << r.what;
    EXPECT_EQ(o->action, r.action_after) << r.what;
    if (r.dead_target) {
      EXPECT_EQ(o->target, goal) << "the goal is taken up again";
    }
    // In rows without a goal, PURSUE alone proves little, so the target is checked as well: it
    // must be the enemy that the step itself found.
    if (r.action_after == kActionPursue && !r.goal) {
      EXPECT_EQ(o->target, enemy) << r.what;
    }
    // Objects left from one row would be leaders, goals or targets for the next, so the region is
    // emptied after each row.
    for (DynamicObject* x : objects_of_region()) object_vanish(x);
    region_purge(&region_, 1);
  }
}

// Unlike the table row with a dead target, the goal is the same wreck, so there is nothing to fall
// back on and both links must be cleared.
TEST_F(AiOrders, ADeadTargetWithoutAGoalLeavesNothingToDo) {
  DynamicObject* o = ours("STINGRAY");
  o->owner = ours("BASE", Vec3{0, -400000, 0});
  DynamicObject* wreck = theirs("ROAMER", Vec3{0, 0, -90000});
  wreck->state = 5;
  o->order = kOrderSad;
  o->target = o->goal = wreck;
  ai_order_step(o);
  EXPECT_EQ(o->target, nullptr);
  EXPECT_EQ(o->goal, nullptr);
  EXPECT_EQ(o->order, kOrderNone) << "NONE is no searching order: it does not break off";
  EXPECT_EQ(o->action, kActionWayfollow);
  // The second step checks that the result is stable: with no target and no goal, NONE is neither
  // demoted nor turned into a flight home.
  ai_order_step(o);
  EXPECT_EQ(o->order, kOrderNone) << "and decides nothing more";
}

// The walk is a cycle that advances one action per decision: ahead, pause, a turn to a random
// side, then ahead again.
TEST_F(AiOrders, GroundTeamsWalkPauseAndTurn) {
  DynamicObject* o = ours("STINGRAY");
  o->order = kOrderSad;
  o->action = kActionWalkAhead;
  ai_order_step(o);
  EXPECT_EQ(o->action, kActionWalkPause);
  int left = 0, right = 0;
  // The action is set back to the pause each time, so these are forty separate draws. A sum of 40
  // shows that each pause ended in a turn; the bounds of more than 5 per side leave wide room for
  // chance.
  for (int n = 0; n < 40; ++n) {
    o->action = kActionWalkPause;
    ai_order_step(o);
    left += o->action == kActionWalkTurnLeft;
    right += o->action == kActionWalkTurnRight;
  }
  EXPECT_EQ(left + right, 40);
  EXPECT_GT(left, 5);
  EXPECT_GT(right, 5);
  // The braces keep the list to a single element type, which the loop needs. In the message,
  // int{a} prints a number where a uint8_t would print as a character.
  for (uint8_t a : {kActionWalkTurnLeft, kActionWalkTurnRight, uint8_t{22}, uint8_t{23}, uint8_t{24}}) {
    o->action = a;
    ai_order_step(o);
    EXPECT_EQ(o->action, kActionWalkAhead) << int{a};
  }
}

TEST_F(AiOrders, DefendsTheLeaderThenTheEscortee) {
  DynamicObject* o = ours("STINGRAY");
  DynamicObject* leader = ours("NIGHTWING", Vec3{0, 100000, 0});
  DynamicObject* escortee = ours("ROAMER", Vec3{0, -100000, 0});
  // The two attackers stand at mirrored places, 150000 and -150000 on the y axis, so what tells
  // them apart is whom they target.
  DynamicObject* near_leader = theirs("STINGRAY", Vec3{0, 150000, 0});
  DynamicObject* near_escortee = theirs("STINGRAY", Vec3{0, -150000, 0});
  near_leader->target = leader;
  near_escortee->target = escortee;
  o->order = kOrderEscort;
  o->leader = leader;
  ai_order_step(o);
  EXPECT_EQ(o->target, near_leader);
  EXPECT_EQ(o->goal, near_leader);
  EXPECT_EQ(o->action, kActionPursue);

  // The leader link stays set on purpose. With both links present, former_leader decides whom to
  // defend, so the attacker of the escortee is chosen although the leader is still under attack.
  o->target = nullptr;
  o->goal = nullptr;
  o->former_leader = escortee;
  ai_order_step(o);
  EXPECT_EQ(o->target, near_escortee) << "the escortee takes the leader's place";

  o->target = nullptr;
  // State 3 also counts as dead. Losing the leader takes two decisions: the first only clears the
  // link and keeps ESCORT, the second finds no leader and demotes the order to SAD.
  leader->state = 3;
  o->former_leader = nullptr;
  o->order = kOrderEscort;
  ai_order_step(o);
  EXPECT_EQ(o->leader, nullptr) << "a dead leader is dropped";
  EXPECT_EQ(o->order, kOrderEscort);
  ai_order_step(o);
  EXPECT_EQ(o->order, kOrderSad) << "an escort without a leader searches at the next decision";
}

TEST_F(AiOrders, FollowsALeaderIntoAnotherRegion) {
  RegionRecord elsewhere{};
  DynamicObject* o = ours("STINGRAY");
  DynamicObject* leader = ours("NIGHTWING", Vec3{0, 100000, 0});
  o->order = kOrderEscort;
  o->leader = leader;
  // Only the leader's region pointer is changed, which is enough for the follower to take the
  // leader itself as its target.
  leader->region = &elsewhere;
  ai_order_step(o);
  EXPECT_EQ(o->target, leader);
  // elsewhere is a local that ends with this test, so the leader must point back to region_ before
  // the teardown.
  leader->region = &region_;
}

// The voice depends on which craft the player is in: one file for the capital ship, another for an
// interceptor. It is queued at the change of target, not on each decision that keeps the target.
TEST_F(AiOrders, WarnsThePlayerOnceWhenHisCraftBecomesTheTarget) {
  struct Row {
    int slot;
    const char* cls;
    const char* voice;
  };
  for (const Row& r : {Row{kCraftCapitalShip, "DREADHULL", "DHV3.WAV"}, Row{kInterceptorFirst, "INTERCEPTOR", "DHV2.WAV"}}) {
    CraftRecord* craft = own_craft(r.slot, r.cls, Vec3{0, 0, 0});
    craft->race = kOurRace;
    // This pointer is what makes the craft the player's own; the slot number alone does not.
    g_current_craft = craft;
    DynamicObject* o = theirs("STINGRAY", Vec3{100000, 0, 0});
    o->order = kOrderSad;
    ai_order_step(o);
    ASSERT_EQ(o->target, craft);
    EXPECT_EQ(queued_voices(), (std::vector<std::string>{r.voice}));
    // The check above has already emptied the queue, so anything found after this step would be a
    // repeated warning.
    ai_order_step(o);
    EXPECT_TRUE(queued_voices().empty()) << "only when the craft becomes the target";
    // Cleared before the objects vanish, so the global does not keep pointing at a removed craft.
    g_current_craft = nullptr;
    for (DynamicObject* x : objects_of_region()) object_vanish(x);
    region_purge(&region_, 1);
  }
}

TEST_F(AiOrders, IdleObjectsFleeOrBreakOff) {
  nav_items({kNavJumpFirst});
  // This case must come before the base is created. With no home in the region, the only way out
  // is the jump item.
  DynamicObject* homeless = ours("STINGRAY");
  homeless->order = kOrderSad;
  ai_order_step(homeless);
  EXPECT_EQ(homeless->order, kOrderLeave);
  EXPECT_EQ(homeless->target, statics_[0].get());

  DynamicObject* base = ours("BASE", Vec3{0, 500000, 0});
  DynamicObject* fighter = ours("STINGRAY", Vec3{0, 100000, 0});
  fighter->owner = base;
  fighter->order = kOrderSad;
  // With the flag set, an idle searcher stays on SAD; the same fighter, unchanged, goes home as
  // soon as the flag is cleared below.
  region_.flags = kRegionFlagBasePatrols;
  ai_order_step(fighter);
  EXPECT_EQ(fighter->order, kOrderSad) << "searchers keep searching in such a region";
  region_.flags = 0;
  ai_order_step(fighter);
  EXPECT_EQ(fighter->order, kOrderReturnToBase);
  EXPECT_EQ(fighter->target, base);

  // It has no owner and the region flag is off, the conditions under which a searcher would give
  // up, so only its order keeps it here.
  DynamicObject* patrol = ours("STINGRAY", Vec3{0, -100000, 0});
  patrol->order = kOrderPatrol;
  ai_order_step(patrol);
  EXPECT_EQ(patrol->order, kOrderPatrol) << "patrols never give up";
}

TEST_F(AiOrders, ABaseInAPatrolRegionLaunchesTwoAndTwoJinkingFighters) {
  DynamicObject* base = ours("BASE");
  base->order = kOrderSad;
  const size_t before = objects().size();
  // First a step without the region flag, to show that the flag, and not the SAD order, triggers
  // the launch.
  ai_order_step(base);
  EXPECT_EQ(objects().size(), before);
  region_.flags = kRegionFlagBasePatrols;
  ai_order_step(base);
  // Two and two of type 22 (its four STINGRAYs); it has no class of type 24.
  ASSERT_EQ(objects().size(), before + 4);
  // Bays 0 and 2 hold the pair leaders on SAD, bays 1 and 3 their wingmen on ESCORT. Bays from 4
  // on must still be full, and launched is not read for them.
  for (int bay = 0; bay < base->fighter_total; ++bay) {
    const FighterEntry& f = base->fighters[bay];
    EXPECT_EQ(f.state, bay < 4 ? kFighterOut : kFighterInBay) << bay;
    if (bay >= 4) continue;
    ASSERT_NE(f.launched, nullptr);
    EXPECT_EQ(f.launched->order, bay % 2 == 0 ? kOrderSad : kOrderEscort) << "each pair has its leader";
    EXPECT_EQ(log_lines(std::string(object_name(base)) + " fighter " + std::to_string(bay) + " launched"), 1);
  }
  EXPECT_EQ(base->fighters[1].launched->leader, base->fighters[0].launched);
}

TEST_F(AiOrders, NoDecisionForThePlayersCraftOrDuringTransit) {
  CraftRecord* ship = own_craft(kCraftCapitalShip, "DREADHULL");
  ship->race = kOurRace;
  g_current_craft = ship;
  // A strike without a goal would be demoted to SAD by a normal decision, so an unchanged STRIKE
  // proves that the step was skipped.
  ship->order = kOrderStrike;
  ai_order_step(ship);
  EXPECT_EQ(ship->order, kOrderStrike);
  DynamicObject* o = ours("STINGRAY");
  o->order = kOrderStrike;
  g_transit_phase = 1;
  ai_order_step(o);
  // The phase is global, so it goes back to zero before the check and before any other test.
  g_transit_phase = 0;
  EXPECT_EQ(o->order, kOrderStrike);
}

// The gain per decision depends on the class type and stops at armour_max. From 97, type 21
// reaches 98, type 24 would reach 102 but is held at 100, and type 22 stays at 97.
TEST_F(AiOrders, ArmourRepairByClassType) {
  struct Row {
    int type, gain;
  };
  for (const Row& r : {Row{21, 1}, Row{23, 1}, Row{24, 5}, Row{25, 5}, Row{26, 5}, Row{22, 0}}) {
    DynamicObject* o = ours("STINGRAY");
    retype(o, r.type);
    // HOLD keeps its order and action through a decision, so the objects left from earlier rows do
    // not disturb the repair under test.
    o->order = kOrderHold;
    o->armour_max = 100;
    o->armour = 97;
    ai_order_step(o);
    EXPECT_EQ(o->armour, std::min(97 + r.gain, 100)) << r.type;
  }
}

// Class type is compared first, then hull, then place in the list. d has the lowest hull, 10, but
// loses on type; b loses with 60; a and c tie at 50 and c, created later, takes the lead.
TEST_F(AiOrders, TheLeadPassesToTheHighestTypeLowestHullLastInTheList) {
  DynamicObject* leader = ours("STINGRAY");
  DynamicObject* goal = theirs("ROAMER", Vec3{0, 600000, 0});
  leader->goal = leader->target = goal;
  leader->order = kOrderStrike;
  DynamicObject* a = ours("STINGRAY", Vec3{0, 10000, 0});
  DynamicObject* b = ours("STINGRAY", Vec3{0, 20000, 0});
  DynamicObject* c = ours("STINGRAY", Vec3{0, 30000, 0});
  DynamicObject* d = ours("STINGRAY", Vec3{0, 40000, 0});
  DynamicObject* chaser = ours("NIGHTWING", Vec3{0, 50000, 0});
  retype(d, 15);
  a->hull = 50;
  b->hull = 60;  // higher hull: no
  c->hull = 50;  // a tie with a: the later wins
  d->hull = 10;  // lower class type: no
  for (DynamicObject* x : {a, b, c, d}) x->leader = leader;
  // The chaser is no wingman; it only has the leader as its goal. Such links must move to the new
  // leader too.
  chaser->goal = leader;
  // The heir takes over goal, target, order and the old leader's own leader link, which is null
  // here, so c ends up leading without a leader above it.
  flight_pass_lead(leader);
  EXPECT_EQ(c->goal, goal);
  EXPECT_EQ(c->target, goal);
  EXPECT_EQ(c->order, kOrderStrike);
  EXPECT_EQ(c->leader, nullptr) << "the leader's own leader";
  for (DynamicObject* x : {a, b, d}) EXPECT_EQ(x->leader, c);
  EXPECT_EQ(chaser->goal, c);
}

// Covers who refuses to flee, what happens without an exit, and how an exit is drawn from the
// navigation items.
TEST_F(AiOrders, FleeRefusalsAndExits) {
  DynamicObject* base = theirs("BASE");  // no friendly base to return to
  base->order = kOrderSad;
  object_flee(base, kOrderSad);
  EXPECT_EQ(base->order, kOrderSad) << "a base cannot travel";
  DynamicObject* orbiting = ours("STINGRAY");
  orbiting->maneuver = kManeuverFixedOrbit;
  orbiting->order = kOrderSad;
  object_flee(orbiting, kOrderSad);
  EXPECT_EQ(orbiting->order, kOrderSad);

  // No exit at all: it still leaves, toward nothing.
  DynamicObject* o = ours("STINGRAY", Vec3{0, 200000, 0});
  // Two interceptors in flight have the object on their displays, so the test can tell a single
  // call from one call per pilot. The pilot number is one more than the offset from
  // kInterceptorFirst.
  g_craft[kInterceptorFirst + 1].hud_target = o;
  g_craft[kInterceptorFirst + 2].hud_target = o;
  g_craft[kInterceptorFirst + 1].status = g_craft[kInterceptorFirst + 2].status = kCraftStatusInFlight;
  object_flee(o, kOrderSad);
  EXPECT_EQ(o->order, kOrderLeave);
  EXPECT_EQ(o->target, nullptr);
  EXPECT_EQ(o->action, kActionCollide);
  EXPECT_EQ(o->maneuver, kManeuverFollow);
  EXPECT_EQ(radio_calls(2, "PILOT_TARGET_FLEE"), 1);
  EXPECT_EQ(radio_calls(3, "PILOT_TARGET_FLEE"), 0) << "the first interceptor only";
  // The object is already on LEAVE, so fleeing again must not repeat the radio call.
  object_flee(o, kOrderSad);
  EXPECT_EQ(radio_calls(2, "PILOT_TARGET_FLEE"), 1) << "said once, when it turns to leave";

  // Planets first, jumps only when ten draws found none.
  nav_items({kNavJumpFirst, kNavPlanetFirst, 8, kNavJumpLast});
  // Ten random draws can miss the one planet among four items, so the seed is fixed to keep the
  // result repeatable.
  crt_srand(11);
  DynamicObject* p = ours("STINGRAY", Vec3{0, 300000, 0});
  object_flee(p, kOrderSad);
  EXPECT_EQ(p->target, statics_[1].get());
  EXPECT_EQ(p->goal, statics_[1].get());
  // There is no planet now, so the choice falls to the jumps at index 0 and 2. Types 8 and 9 are
  // neither and must not be chosen; either jump is accepted for each seed.
  nav_items({kNavJumpFirst, 8, kNavJumpLast, 9});
  for (unsigned seed : {1u, 2u, 3u}) {
    crt_srand(seed);
    DynamicObject* q = ours("STINGRAY", Vec3{0, 400000, 0});
    object_flee(q, kOrderSad);
    EXPECT_TRUE(q->target == statics_[0].get() || q->target == statics_[2].get()) << seed;
  }
  region_.surface_kind = 7;
  EXPECT_EQ(object_random_nav_object(p, 1, 1), nullptr) << "nothing on a planet's surface";
  // This fixture's teardown resets the region's flags but not surface_kind, so the test does it.
  region_.surface_kind = 0;
}

// One call has several effects: the parameter is cleared, the wingman is released, the carrier's
// bay changes state, a pilot who had the object as target reports it, and the object heads for its
// owner.
TEST_F(AiOrders, BreakingOffPassesTheLeadAndFreesTheBay) {
  DynamicObject* carrier = ours("ZERATHA", Vec3{0, 800000, 0});
  // The test writes to fighters[0] below, so it must stop here if the carrier has no bays.
  ASSERT_GT(carrier->fighter_total, 0);
  DynamicObject* o = ours("STINGRAY");
  DynamicObject* wing = ours("STINGRAY", Vec3{0, 10000, 0});
  wing->leader = o;
  o->owner = carrier;
  o->order = kOrderSad;
  o->order_param = 1;
  // The bay entry points back at the object; that link lets the break-off find the right bay and
  // move it from state 1 to 2.
  carrier->fighters[0].launched = o;
  carrier->fighters[0].state = 1;
  g_craft[kInterceptorFirst].target = o;
  g_craft[kInterceptorFirst].status = kCraftStatusInFlight;
  object_break_off(o);
  EXPECT_EQ(o->order_param, 0);
  EXPECT_EQ(o->order, kOrderReturnToBase);
  EXPECT_EQ(wing->leader, nullptr) << "the wingman leads now";
  EXPECT_EQ(carrier->fighters[0].state, 2);
  EXPECT_EQ(radio_calls(1, "PILOT_TARGET_BREAK"), 1);
  // The teardown clears hud_target but not target, so this link is removed by hand.
  g_craft[kInterceptorFirst].target = nullptr;

  o->group_id = 7;
  wing->group_id = 7;
  wing->owner = carrier;
  wing->order = kOrderSad;
  RegionRecord* const regions = g_regions;
  const int count = g_region_count;
  // The group call searches the global region table, so the fixture's region stands in as a table
  // of one. The real table is put back before the check.
  g_regions = &region_;
  g_region_count = 1;
  group_break_off(7);
  g_regions = regions;
  g_region_count = count;
  EXPECT_EQ(wing->order, kOrderReturnToBase);
}

}  // namespace

namespace {

TEST_F(AiOrders, SettersIgnoreNullAndSelfAndReleaseOnlyTheLeadersLinks) {
  DynamicObject* o = ours("STINGRAY");
  DynamicObject* leader = ours("STINGRAY", Vec3{0, 50000, 0});
  DynamicObject* enemy = theirs("STINGRAY", Vec3{0, 90000, 0});
  o->order = kOrderSad;
  // Orders aimed at the object itself change nothing, nor does docking with null. Strike and
  // escort with null are different: they release links, as shown further down.
  object_order_strike(o, o);
  object_order_escort(o, o);
  object_order_dock(o, o, 5, 1);
  object_order_dock(o, nullptr, 5, 1);
  EXPECT_EQ(o->order, kOrderSad);
  EXPECT_EQ(o->target, nullptr);

  object_order_strike(o, enemy);
  EXPECT_EQ(o->order, kOrderStrike);
  EXPECT_EQ(o->action, kActionPursue);
  EXPECT_EQ(o->goal, enemy);
  EXPECT_NE(enemy->attackers, nullptr) << "marked hostile both ways";
  EXPECT_NE(o->attackers, nullptr);
  // A null goal clears target and goal only, so the object is left on STRIKE with nothing to
  // strike; the next decision would demote that to SAD.
  object_order_strike(o, nullptr);
  EXPECT_EQ(o->target, nullptr);
  EXPECT_EQ(o->goal, nullptr);
  EXPECT_EQ(o->order, kOrderStrike) << "order and action stay";

  object_order_escort(o, leader);
  EXPECT_EQ(o->order, kOrderEscort);
  EXPECT_EQ(o->leader, leader);
  EXPECT_EQ(o->former_leader, leader);
  EXPECT_EQ(o->target, leader);
  // The target is moved away from the leader first. Releasing the escort may clear a target only
  // if it is the leader, so the enemy must survive the next call.
  object_set_target(o, enemy);
  object_order_escort(o, nullptr);
  EXPECT_EQ(o->target, enemy) << "a target that is not the leader stays";
  EXPECT_EQ(o->goal, nullptr);
  EXPECT_EQ(o->former_leader, nullptr);
  EXPECT_EQ(o->leader, nullptr);

  o->route_destination = 3;
  // A destination of -1 means keep the present one, so 3 stays; 5 replaces it. HOLD, by contrast,
  // resets the destination to -1.
  object_order_sad(o, -1);
  EXPECT_EQ(o->order, kOrderSad);
  EXPECT_EQ(o->route_destination, 3);
  object_order_sad(o, 5);
  EXPECT_EQ(o->route_destination, 5);
  object_order_hold(o);
  EXPECT_EQ(o->order, kOrderHold);
  EXPECT_EQ(o->action, kActionHalt);
  EXPECT_EQ(o->target, nullptr);
  EXPECT_EQ(o->route_destination, -1);

  EXPECT_TRUE(object_order_is_search(kOrderSad));
  EXPECT_TRUE(object_order_is_search(kOrderSar));
  EXPECT_FALSE(object_order_is_search(kOrderEscort));
  EXPECT_FALSE(object_order_is_search(kOrderRecover));
  EXPECT_TRUE(object_order_is_patrol(kOrderPatrol));
  EXPECT_FALSE(object_order_is_patrol(kOrderCap));
}

TEST_F(AiOrders, DockSetsTheStayInMinutesAndLeavesAPlanetFirst) {
  DynamicObject* o = ours("STINGRAY", Vec3{100, 200, 300});
  DynamicObject* base = ours("BASE", Vec3{0, 500000, 0});
  // A value to be overwritten: docking must put back the launch speed of the object's class.
  o->launch_speed = 1;
  object_order_dock(o, base, 57, 10);
  EXPECT_EQ(o->order, kOrderReturnToBase);
  EXPECT_EQ(o->action, kActionCollide);
  EXPECT_EQ(o->target, base);
  EXPECT_EQ(o->goal, base);
  EXPECT_EQ(o->home_base, base);
  // The stay is given in minutes and stored in milliseconds: 57 becomes 3420000.
  EXPECT_EQ(o->dock_stay_ms, 57 * 60000);
  EXPECT_EQ(o->order_param, 10);
  EXPECT_EQ(o->launch_speed, o->object_class->launch_speed);
  // Zero and negative stays are stored as given and not scaled, so -1 stays -1 and does not become
  // -60000.
  for (int stay : {0, -1}) {
    object_order_dock(o, base, stay, 0);
    EXPECT_EQ(o->dock_stay_ms, stay);
    EXPECT_EQ(o->order_param, 10) << "a zero parameter keeps it";
  }

  // From a surface to a carrier that is not on it: climb out first.
  RegionRecord space{};
  // The climb needs both conditions: the object's region is a surface, and the base is in another
  // region.
  base->region = &space;
  region_.surface_kind = 7;
  object_order_dock(o, base, 0, 0);
  EXPECT_EQ(o->action, kActionLeavePlanet);
  // The climb goes straight up: x and y are the object's own position, and only z is replaced by
  // the fixed height.
  EXPECT_EQ(o->ai_target_point.x, 100);
  EXPECT_EQ(o->ai_target_point.y, 200);
  EXPECT_EQ(o->ai_target_point.z, 4500000);
  // Base and object share the surface again, so the approach is direct although surface_kind is
  // still set.
  base->region = &region_;
  object_order_dock(o, base, 0, 0);
  EXPECT_EQ(o->action, kActionCollide);
  region_.surface_kind = 0;
}

TEST_F(AiOrders, LeavingTheRegionHeadsForARandomPlanetaryBody) {
  nav_items({kNavJumpFirst, kNavPlanetFirst, kNavJumpLast, kNavPlanetLast});
  crt_srand(5);
  // Predicts the draw by taking the first number of the same seed. There are two planetary bodies,
  // so k is 0 or 1, standing for item 1 or 3. Nothing between the second seeding and the call may
  // draw a number, or the prediction fails.
  const int k = crt_rand() % 2;
  crt_srand(5);
  DynamicObject* o = ours("STINGRAY");
  object_leave_region(o);
  EXPECT_EQ(o->order, kOrderLeave);
  EXPECT_EQ(o->action, kActionCollide);
  EXPECT_EQ(o->maneuver, kManeuverFollow);
  EXPECT_EQ(o->target, statics_[k == 0 ? 1 : 3].get()) << "the k-th planetary body";
  EXPECT_EQ(o->goal, o->target);

  // Bases stay; an object in a fixed orbit stays; one standing on a surface halts searching.
  DynamicObject* base = ours("BASE");
  base->order = kOrderStrike;
  object_leave_region(base);
  EXPECT_EQ(base->order, kOrderStrike);
  DynamicObject* orbiting = ours("STINGRAY");
  orbiting->maneuver = kManeuverFixedOrbit;
  object_leave_region(orbiting);
  EXPECT_NE(orbiting->order, kOrderLeave);
  DynamicObject* standing = ours("STINGRAY");
  PlacedInstance* placed = reinterpret_cast<PlacedInstance*>(&region_);  // only tested for null
  standing->surface_object = placed;
  region_.surface_kind = 7;
  object_leave_region(standing);
  EXPECT_EQ(standing->order, kOrderSad);
  EXPECT_EQ(standing->action, kActionHalt);
  // The borrowed pointer is no real instance, so it is removed before the teardown can meet it.
  standing->surface_object = nullptr;
  region_.surface_kind = 0;

  // No body: it flees, home to the region's base.
  nav_items({kNavJumpFirst});
  // It has no owner; the base created earlier in this test is what gives it a home to flee to.
  DynamicObject* q = ours("STINGRAY");
  object_leave_region(q);
  EXPECT_EQ(q->order, kOrderReturnToBase);
  EXPECT_EQ(q->target, base);
}

// A candidate is disabled or derelict and not already in tow. Among candidates the last in the
// list wins, so the nearer first one is passed over.
TEST_F(AiOrders, ATugTowsTheLastDisabledObjectNobodyTowsToABase) {
  DynamicObject* base = ours("BASE", Vec3{0, 900000, 0});
  DynamicObject* tug = ours("TUG");
  DynamicObject* first = ours("STINGRAY", Vec3{0, 10000, 0});
  DynamicObject* towed = ours("STINGRAY", Vec3{0, 20000, 0});
  DynamicObject* last = ours("STINGRAY", Vec3{0, 30000, 0});
  first->disabled = kObjectDisabled;
  towed->derelict = 1;
  // This link alone rules the object out, though it is derelict like the last one.
  base->tow = towed;
  last->derelict = 1;  // crippled
  object_tow_disabled_to_base(tug);
  EXPECT_EQ(tug->order, kOrderTow);
  EXPECT_EQ(tug->tow, last);
  // The tug keeps the load in tow and the destination in tow_next.
  EXPECT_EQ(tug->tow_next, base);

  // Nothing to tow: home.
  DynamicObject* other = ours("TUG", Vec3{0, 40000, 0});
  other->owner = base;
  // With both marks cleared, the only derelict left is the one the base has in tow, so the second
  // tug finds no work and goes to its owner.
  first->disabled = 0;
  last->derelict = 0;
  last->hull = 10;  // a low hull alone is not the crippled mark
  object_tow_disabled_to_base(other);
  EXPECT_EQ(other->order, kOrderReturnToBase);
  EXPECT_EQ(other->target, base);
}

}  // namespace
