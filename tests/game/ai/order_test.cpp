// The order level: demotions, defence of the leader and the escortee, the warning voices, idle
// objects giving up, base patrols, passing the lead, fleeing and the random exit.
#include "ai/ai.h"
#include "cockpit/cockpit.h"
#include "tests/game/world/combat_fixture.h"
#include "world/regions.h"

namespace {

constexpr int kOurRace = 1;
constexpr int kOrderHostileRace = 10;

class AiOrders : public Combat {
 protected:
  void SetUp() override {
    Combat::SetUp();
    fighter_launch_calls_clear();
    queued_voices();
  }
  void TearDown() override {
    region_.nav_items = nullptr;
    region_.nav_count = 0;
    region_.flags = 0;
    fighter_launch_calls_clear();
    g_current_craft = nullptr;
    for (int slot = kInterceptorFirst; slot <= kInterceptorLast; ++slot) {
      g_craft[slot].hud_target = nullptr;
      g_craft[slot].status = kCraftStatusAboard;
    }
    Combat::TearDown();
  }
  DynamicObject* ours(const char* cls, const Vec3& at = Vec3{}) {
    DynamicObject* o = spawn(cls, at);
    o->race = kOurRace;
    return o;
  }
  DynamicObject* theirs(const char* cls, const Vec3& at = Vec3{}) {
    DynamicObject* o = spawn(cls, at);
    o->race = kOrderHostileRace;
    return o;
  }
  void retype(DynamicObject* o, int type) {
    classes_.push_back(std::make_unique<ClassRecord>(*o->object_class));
    classes_.back()->type = static_cast<int16_t>(type);
    o->object_class = o->class_record = classes_.back().get();
  }
  std::vector<DynamicObject*> objects_of_region() {
    std::vector<DynamicObject*> list;
    for (RenderItem* i = region_.objects; i; i = i->next) list.push_back(static_cast<DynamicObject*>(i));
    return list;
  }
  // Navigation items of the given types, each with a static object of its own.
  void nav_items(std::initializer_list<int16_t> types) {
    items_.assign(types.size(), NavItem{});
    statics_.clear();
    int n = 0;
    for (int16_t type : types) {
      statics_.push_back(std::make_unique<SpaceObject>());
      items_[static_cast<size_t>(n)].type = type;
      items_[static_cast<size_t>(n)].static_object = statics_.back().get();
      ++n;
    }
    region_.nav_items = items_.data();
    region_.nav_count = static_cast<int16_t>(items_.size());
  }

  std::vector<std::unique_ptr<ClassRecord>> classes_;
  std::vector<NavItem> items_;
  std::vector<std::unique_ptr<SpaceObject>> statics_;
};

TEST_F(AiOrders, OrderAndActionDecisions) {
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
    DynamicObject* o = ours("SCORPION");
    DynamicObject* enemy = theirs("SCORPION", Vec3{200000, 0, 0});
    DynamicObject* goal = theirs("ROAMER", Vec3{0, 300000, 0});
    o->owner = ours("BASE", Vec3{0, -400000, 0});  // a home: nothing flees
    o->order = r.order;
    o->action = r.action;
    if (r.goal) o->goal = goal;
    if (r.leader) o->leader = ours("NIGHTWING", Vec3{0, 0, 50000});
    if (r.dead_target) {
      DynamicObject* wreck = theirs("ROAMER", Vec3{0, 0, -90000});
      wreck->state = 5;
      o->target = wreck;
    }
    ai_order_step(o);
    EXPECT_EQ(o->order, r.order_after) << r.what;
    EXPECT_EQ(o->action, r.action_after) << r.what;
    if (r.dead_target) {
      EXPECT_EQ(o->target, goal) << "the goal is taken up again";
    }
    if (r.action_after == kActionPursue && !r.goal) {
      EXPECT_EQ(o->target, enemy) << r.what;
    }
    for (DynamicObject* x : objects_of_region()) object_vanish(x);
    region_purge(&region_, 1);
  }
}

TEST_F(AiOrders, ADeadTargetWithoutAGoalLeavesNothingToDo) {
  DynamicObject* o = ours("SCORPION");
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
  ai_order_step(o);
  EXPECT_EQ(o->order, kOrderNone) << "and decides nothing more";
}

TEST_F(AiOrders, GroundTeamsWalkPauseAndTurn) {
  DynamicObject* o = ours("SCORPION");
  o->order = kOrderSad;
  o->action = kActionWalkAhead;
  ai_order_step(o);
  EXPECT_EQ(o->action, kActionWalkPause);
  int left = 0, right = 0;
  for (int n = 0; n < 40; ++n) {
    o->action = kActionWalkPause;
    ai_order_step(o);
    left += o->action == kActionWalkTurnLeft;
    right += o->action == kActionWalkTurnRight;
  }
  EXPECT_EQ(left + right, 40);
  EXPECT_GT(left, 5);
  EXPECT_GT(right, 5);
  for (uint8_t a : {kActionWalkTurnLeft, kActionWalkTurnRight, uint8_t{22}, uint8_t{23}, uint8_t{24}}) {
    o->action = a;
    ai_order_step(o);
    EXPECT_EQ(o->action, kActionWalkAhead) << int{a};
  }
}

TEST_F(AiOrders, DefendsTheLeaderThenTheEscortee) {
  DynamicObject* o = ours("SCORPION");
  DynamicObject* leader = ours("NIGHTWING", Vec3{0, 100000, 0});
  DynamicObject* escortee = ours("ROAMER", Vec3{0, -100000, 0});
  DynamicObject* near_leader = theirs("SCORPION", Vec3{0, 150000, 0});
  DynamicObject* near_escortee = theirs("SCORPION", Vec3{0, -150000, 0});
  near_leader->target = leader;
  near_escortee->target = escortee;
  o->order = kOrderEscort;
  o->leader = leader;
  ai_order_step(o);
  EXPECT_EQ(o->target, near_leader);
  EXPECT_EQ(o->goal, near_leader);
  EXPECT_EQ(o->action, kActionPursue);

  o->target = nullptr;
  o->goal = nullptr;
  o->former_leader = escortee;
  ai_order_step(o);
  EXPECT_EQ(o->target, near_escortee) << "the escortee takes the leader's place";

  o->target = nullptr;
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
  DynamicObject* o = ours("SCORPION");
  DynamicObject* leader = ours("NIGHTWING", Vec3{0, 100000, 0});
  o->order = kOrderEscort;
  o->leader = leader;
  leader->region = &elsewhere;
  ai_order_step(o);
  EXPECT_EQ(o->target, leader);
  leader->region = &region_;
}

TEST_F(AiOrders, WarnsThePlayerOnceWhenHisCraftBecomesTheTarget) {
  struct Row {
    int slot;
    const char* cls;
    const char* voice;
  };
  for (const Row& r : {Row{kCraftCapitalShip, "DREADHULL", "DHV3.WAV"}, Row{kInterceptorFirst, "INTERCEPTOR", "DHV2.WAV"}}) {
    CraftRecord* craft = own_craft(r.slot, r.cls, Vec3{0, 0, 0});
    craft->race = kOurRace;
    g_current_craft = craft;
    DynamicObject* o = theirs("SCORPION", Vec3{100000, 0, 0});
    o->order = kOrderSad;
    ai_order_step(o);
    ASSERT_EQ(o->target, craft);
    EXPECT_EQ(queued_voices(), (std::vector<std::string>{r.voice}));
    ai_order_step(o);
    EXPECT_TRUE(queued_voices().empty()) << "only when the craft becomes the target";
    g_current_craft = nullptr;
    for (DynamicObject* x : objects_of_region()) object_vanish(x);
    region_purge(&region_, 1);
  }
}

TEST_F(AiOrders, IdleObjectsFleeOrBreakOff) {
  nav_items({kNavJumpFirst});
  DynamicObject* homeless = ours("SCORPION");
  homeless->order = kOrderSad;
  ai_order_step(homeless);
  EXPECT_EQ(homeless->order, kOrderLeave);
  EXPECT_EQ(homeless->target, statics_[0].get());

  DynamicObject* base = ours("BASE", Vec3{0, 500000, 0});
  DynamicObject* fighter = ours("SCORPION", Vec3{0, 100000, 0});
  fighter->owner = base;
  fighter->order = kOrderSad;
  region_.flags = kRegionFlagBasePatrols;
  ai_order_step(fighter);
  EXPECT_EQ(fighter->order, kOrderSad) << "searchers keep searching in such a region";
  region_.flags = 0;
  ai_order_step(fighter);
  EXPECT_EQ(fighter->order, kOrderReturnToBase);
  EXPECT_EQ(fighter->target, base);

  DynamicObject* patrol = ours("SCORPION", Vec3{0, -100000, 0});
  patrol->order = kOrderPatrol;
  ai_order_step(patrol);
  EXPECT_EQ(patrol->order, kOrderPatrol) << "patrols never give up";
}

TEST_F(AiOrders, ABaseInAPatrolRegionAsksForTwoTwoAndTwoFighters) {
  DynamicObject* base = ours("BASE");
  base->order = kOrderSad;
  ai_order_step(base);
  EXPECT_TRUE(fighter_launch_calls().empty());
  region_.flags = kRegionFlagBasePatrols;
  ai_order_step(base);
  ASSERT_EQ(fighter_launch_calls().size(), 3u);
  const int types[] = {22, 22, 24};
  for (int n = 0; n < 3; ++n) {
    const FighterLaunchCall& c = fighter_launch_calls()[static_cast<size_t>(n)];
    EXPECT_EQ(c.carrier, base);
    EXPECT_EQ(c.target, nullptr);
    EXPECT_EQ(c.class_type, types[n]);
    EXPECT_EQ(c.class_index, 0);
    EXPECT_EQ(c.count, 2);
  }
}

TEST_F(AiOrders, NoDecisionForThePlayersCraftOrDuringTransit) {
  CraftRecord* ship = own_craft(kCraftCapitalShip, "DREADHULL");
  ship->race = kOurRace;
  g_current_craft = ship;
  ship->order = kOrderStrike;
  ai_order_step(ship);
  EXPECT_EQ(ship->order, kOrderStrike);
  DynamicObject* o = ours("SCORPION");
  o->order = kOrderStrike;
  g_transit_phase = 1;
  ai_order_step(o);
  g_transit_phase = 0;
  EXPECT_EQ(o->order, kOrderStrike);
}

TEST_F(AiOrders, ArmourRepairByClassType) {
  struct Row {
    int type, gain;
  };
  for (const Row& r : {Row{21, 1}, Row{23, 1}, Row{24, 5}, Row{25, 5}, Row{26, 5}, Row{22, 0}}) {
    DynamicObject* o = ours("SCORPION");
    retype(o, r.type);
    o->order = kOrderHold;
    o->armour_max = 100;
    o->armour = 97;
    ai_order_step(o);
    EXPECT_EQ(o->armour, std::min(97 + r.gain, 100)) << r.type;
  }
}

TEST_F(AiOrders, TheLeadPassesToTheHighestTypeLowestHullLastInTheList) {
  DynamicObject* leader = ours("SCORPION");
  DynamicObject* goal = theirs("ROAMER", Vec3{0, 600000, 0});
  leader->goal = leader->target = goal;
  leader->order = kOrderStrike;
  DynamicObject* a = ours("SCORPION", Vec3{0, 10000, 0});
  DynamicObject* b = ours("SCORPION", Vec3{0, 20000, 0});
  DynamicObject* c = ours("SCORPION", Vec3{0, 30000, 0});
  DynamicObject* d = ours("SCORPION", Vec3{0, 40000, 0});
  DynamicObject* chaser = ours("NIGHTWING", Vec3{0, 50000, 0});
  retype(d, 15);
  a->hull = 50;
  b->hull = 60;  // higher hull: no
  c->hull = 50;  // a tie with a: the later wins
  d->hull = 10;  // lower class type: no
  for (DynamicObject* x : {a, b, c, d}) x->leader = leader;
  chaser->goal = leader;
  flight_pass_lead(leader);
  EXPECT_EQ(c->goal, goal);
  EXPECT_EQ(c->target, goal);
  EXPECT_EQ(c->order, kOrderStrike);
  EXPECT_EQ(c->leader, nullptr) << "the leader's own leader";
  for (DynamicObject* x : {a, b, d}) EXPECT_EQ(x->leader, c);
  EXPECT_EQ(chaser->goal, c);
}

TEST_F(AiOrders, FleeRefusalsAndExits) {
  DynamicObject* base = theirs("BASE");  // no friendly base to return to
  base->order = kOrderSad;
  object_flee(base, kOrderSad);
  EXPECT_EQ(base->order, kOrderSad) << "a base cannot travel";
  DynamicObject* orbiting = ours("SCORPION");
  orbiting->maneuver = kManeuverFixedOrbit;
  orbiting->order = kOrderSad;
  object_flee(orbiting, kOrderSad);
  EXPECT_EQ(orbiting->order, kOrderSad);

  // No exit at all: it still leaves, toward nothing.
  DynamicObject* o = ours("SCORPION", Vec3{0, 200000, 0});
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
  object_flee(o, kOrderSad);
  EXPECT_EQ(radio_calls(2, "PILOT_TARGET_FLEE"), 1) << "said once, when it turns to leave";

  // Planets first, jumps only when ten draws found none.
  nav_items({kNavJumpFirst, kNavPlanetFirst, 8, kNavJumpLast});
  crt_srand(11);
  DynamicObject* p = ours("SCORPION", Vec3{0, 300000, 0});
  object_flee(p, kOrderSad);
  EXPECT_EQ(p->target, statics_[1].get());
  EXPECT_EQ(p->goal, statics_[1].get());
  nav_items({kNavJumpFirst, 8, kNavJumpLast, 9});
  for (unsigned seed : {1u, 2u, 3u}) {
    crt_srand(seed);
    DynamicObject* q = ours("SCORPION", Vec3{0, 400000, 0});
    object_flee(q, kOrderSad);
    EXPECT_TRUE(q->target == statics_[0].get() || q->target == statics_[2].get()) << seed;
  }
  region_.surface_kind = 7;
  EXPECT_EQ(object_random_nav_object(p, 1, 1), nullptr) << "nothing on a planet's surface";
  region_.surface_kind = 0;
}

TEST_F(AiOrders, BreakingOffPassesTheLeadAndFreesTheBay) {
  DynamicObject* carrier = ours("ZERATHA", Vec3{0, 800000, 0});
  ASSERT_GT(carrier->fighter_total, 0);
  DynamicObject* o = ours("SCORPION");
  DynamicObject* wing = ours("SCORPION", Vec3{0, 10000, 0});
  wing->leader = o;
  o->owner = carrier;
  o->order = kOrderSad;
  o->order_param = 1;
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
  g_craft[kInterceptorFirst].target = nullptr;

  o->group_id = 7;
  wing->group_id = 7;
  wing->owner = carrier;
  wing->order = kOrderSad;
  RegionRecord* const regions = g_regions;
  const int count = g_region_count;
  g_regions = &region_;
  g_region_count = 1;
  group_break_off(7);
  g_regions = regions;
  g_region_count = count;
  EXPECT_EQ(wing->order, kOrderReturnToBase);
}

}  // namespace
