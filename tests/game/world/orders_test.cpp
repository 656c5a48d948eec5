// Order helpers: capture, patrols and sweeps, tows, return to base, jumps, who accepts orders,
// approach points, the steering primitives and the references a fully cloaked object takes away.
#include <set>

#include "combat_fixture.h"
#include "world/alliance.h"
#include "world/launchers.h"
#include "world/names.h"
#include "world/orders.h"
#include "world/probes.h"

namespace {

constexpr int kOtherRace = 10;  // at war with race 1 whatever the jitter

// Adds navigation points and a known fleet link to the combat fixture. The points are members of
// the fixture, so the region merely borrows them for the length of a test.
class Orders : public Combat {
 protected:
  void SetUp() override {
    Combat::SetUp();
    flush_posts();
    g_fleet_link = 1;
  }
  void TearDown() override {
    // The region must let go of items_ before the base teardown runs, since the array belongs to
    // this fixture and not to the region.
    region_.nav_items = nullptr;
    region_.nav_count = 0;
    g_fleet_link = 1;
    g_ai_steer_point = Vec3{};
    flush_posts();
    Combat::TearDown();
  }

  // Sets the race alone and leaves the caste as spawn() gave it, so tests that compare sides by
  // caste set it themselves.
  DynamicObject* of_race(const char* cls, int race, const Vec3& at = Vec3{}) {
    DynamicObject* o = spawn(cls, at);
    o->race = static_cast<uint8_t>(race);
    return o;
  }
  // Navigation items of the region standing for static objects, of the given types.
  void nav_points(std::initializer_list<int16_t> types) {
    // Point i lies at x = 100000 * (i + 1), far enough apart that arriving at one is not arriving
    // at the next. At most six types fit the arrays. Used entries are reset first, so a test may
    // call this again with another list.
    int i = 0;
    for (int16_t type : types) {
      SpaceObject& s = statics_[i];
      s = SpaceObject{};
      s.flags = kObjectFlagBase;
      s.position = Vec3{100000 * (i + 1), 0, 0};
      s.radius = 100;
      items_[i] = NavItem{};
      items_[i].type = type;
      items_[i].static_object = &s;
      ++i;
    }
    region_.nav_items = items_;
    region_.nav_count = static_cast<int16_t>(i);
  }
  // Flies the patrol as the AI would: arrive at each point, wait out the pause, go on.
  std::vector<const SpaceObject*> fly_patrol(DynamicObject* o, int legs) {
    std::vector<const SpaceObject*> visited;
    // The step limit ends the loop when the patrol stops handing out goals, so a broken route
    // fails on the number of visits instead of hanging.
    for (int step = 0; step < 4 * legs && int(visited.size()) < legs; ++step) {
      object_patrol_update(o);
      // An update that started no leg is skipped and counts against the step limit.
      if (o->action != kActionCollide || !o->goal) continue;
      visited.push_back(o->goal);
      // Arrival is measured from the global steering point, which the AI would normally set. The
      // object is then placed exactly on it, so the next update must see an arrival.
      g_ai_steer_point = o->goal->position;
      object_set_position(o, g_ai_steer_point.x, g_ai_steer_point.y, g_ai_steer_point.z);
      object_patrol_update(o);  // arrives
      EXPECT_EQ(o->action, kActionHalt);
      EXPECT_EQ(o->patrol_timer, kPatrolPauseMs);
      // Ends the pause at once, so that the next update picks the following point.
      o->patrol_timer = 0;
    }
    return visited;
  }

  SpaceObject statics_[6];
  NavItem items_[6];
};

// After a capture the captor's allies stop attacking the object and its former friends lose
// their links to it.
TEST_F(Orders, CaptureChangesSidesAndFreesTheLinks) {
  DynamicObject* prize = of_race("HELLRAISER", kOtherRace, Vec3{0, 0, 0});
  DynamicObject* captor = of_race("ZERATHA", 1, Vec3{50000, 0, 0});
  DynamicObject* ally = of_race("STINGRAY", 1, Vec3{0, 50000, 0});
  DynamicObject* friend_ = of_race("STINGRAY", kOtherRace, Vec3{0, -50000, 0});

  // Sets up the different ways in which the captor's side can hold on to the prize: target, goal,
  // proximity entry, hostility, turret and tube lock. Capture has to undo them all, or allies
  // would go on firing at a craft of their own side.
  object_set_target(ally, prize);
  ally->goal = prize;
  ally->proximity[0] = prize;
  object_mark_hostile(ally, prize);
  ally->turrets = nullptr;  // the stingray has none
  captor->turrets[0].target = prize;
  captor->tubes[0].locked_target = prize;

  // The former friend gets the opposite kind of links, those of ownership, formation, base and
  // towing, which must not lead to an object that is now an enemy.
  friend_->owner = prize;
  friend_->leader = prize;
  friend_->former_leader = prize;
  friend_->home_base = prize;
  friend_->tow = prize;
  friend_->tow_next = prize;
  friend_->order = kOrderEscort;
  object_set_target(friend_, prize);
  prize->proximity[0] = friend_;
  prize->lowest_condition = 30;
  prize->disabled = kObjectDisabled;

  object_capture(prize, captor);

  EXPECT_EQ(ally->target, nullptr);
  EXPECT_EQ(ally->goal, nullptr);
  EXPECT_EQ(ally->proximity[0], nullptr);
  EXPECT_EQ(ally->attackers, nullptr);
  EXPECT_EQ(captor->turrets[0].target, nullptr);
  EXPECT_EQ(captor->tubes[0].locked_target, nullptr);
  EXPECT_FALSE(object_is_hostile(ally, prize));

  EXPECT_EQ(friend_->owner, nullptr);
  EXPECT_EQ(friend_->leader, nullptr);
  EXPECT_EQ(friend_->former_leader, nullptr);
  EXPECT_EQ(friend_->home_base, nullptr);
  EXPECT_EQ(friend_->tow, nullptr);
  EXPECT_EQ(friend_->tow_next, nullptr);
  EXPECT_EQ(friend_->target, nullptr);
  // An escort whose leader has changed sides cannot keep its order, so it drops to kOrderSad.
  EXPECT_EQ(friend_->order, kOrderSad);

  EXPECT_EQ(prize->race, captor->race);
  EXPECT_EQ(prize->caste, captor->caste);
  // The prize starts from a fresh state: the recorded low of 30 goes back to 100 and the disabled
  // mark is cleared.
  EXPECT_EQ(prize->lowest_condition, 100);
  EXPECT_EQ(prize->disabled, 0);
  EXPECT_EQ(prize->condition_freeze_ms, kCaptureFreezeMs);
  EXPECT_EQ(prize->attackers, nullptr);
  EXPECT_EQ(prize->proximity[0], nullptr);

  ASSERT_FALSE(posts_seen().empty());
  const SeenPost& post = posts_seen().back();
  EXPECT_EQ(post.text, std::string(object_name(prize)) + " CAPTURED");
  EXPECT_EQ(post.voices[0], "ALARM.WAV");
  EXPECT_EQ(post.voices[1], "ALARM.WAV");
  EXPECT_EQ(post.duration, 1500);
  // The shared text buffer is copied right away, before a later message can overwrite it.
  const std::string report = g_text_buffer;
  EXPECT_NE(report.find(" CAPTURED_BY "), std::string::npos);
  EXPECT_NE(report.find("(INFO_R_TER/"), std::string::npos) << report;
}

TEST_F(Orders, ACapturedCarrierLosesItsFightersInFlight) {
  DynamicObject* carrier = of_race("ZERATHA", kOtherRace);
  DynamicObject* captor = of_race("ZERATHA", 1, Vec3{50000, 0, 0});
  DynamicObject* escort = of_race("NIGHTWING", kOtherRace, Vec3{0, 9000, 0});
  DynamicObject* striker = of_race("NIGHTWING", kOtherRace, Vec3{0, -9000, 0});
  // The test writes fighter slots 0 and 1, so a class with fewer must stop it here.
  ASSERT_GE(carrier->fighter_total, 2);
  escort->owner = striker->owner = carrier;
  // The striker gets no escort order, so the loop below shows that a fighter is lost to the
  // carrier whatever its order is.
  escort->order = kOrderEscort;
  carrier->fighters[0].launched = escort;
  carrier->fighters[1].launched = striker;
  g_game_minutes = 100;
  object_capture(carrier, captor);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(carrier->fighters[i].launched, nullptr);
    EXPECT_EQ(carrier->fighters[i].state, kFighterLost);
    // The slot is refilled later rather than given up: the ready time counts from the current game
    // minute, here 100.
    EXPECT_EQ(carrier->fighters[i].ready_minute, 100 + kLostFighterResupplyMinutes);
  }
  // The owner links are cut from the fighters' side too, otherwise they would still count a
  // captured carrier as home.
  EXPECT_EQ(escort->owner, nullptr);
  EXPECT_EQ(striker->owner, nullptr);
  EXPECT_EQ(escort->race, kOtherRace);  // the fighters keep their side
}

// A patrol over three navigation points visits each once, then returns to base.
TEST_F(Orders, PatrolVisitsEveryPointOnceThenReturnsToBase) {
  nav_points({4, 7, 8, 11});  // type 7 is no patrol point
  DynamicObject* base = of_race("BASE", kOtherRace, Vec3{0, 300000, 0});
  DynamicObject* o = of_race("NIGHTWING", kOtherRace);
  o->owner = base;
  o->order = kOrderSad;
  const std::vector<const SpaceObject*> visited = fly_patrol(o, 3);
  EXPECT_EQ(visited.size(), 3u);
  EXPECT_EQ(o->order, kOrderSad);
  object_patrol_update(o);  // the route is done
  // The route is shuffled, so the visits are compared as a set. Three visits giving three
  // different pointers also rules out a repeated point, and statics_[1], the type 7 item, must be
  // absent.
  EXPECT_EQ(std::set<const SpaceObject*>(visited.begin(), visited.end()),
            (std::set<const SpaceObject*>{&statics_[0], &statics_[2], &statics_[3]}));
  EXPECT_EQ(o->order, kOrderReturnToBase);
  EXPECT_EQ(o->goal, base);
  EXPECT_EQ(o->target, base);
}

// A patrol leg ends within 3 x (radius + 781 + the goal's radius) of the steering point, or
// within the class's arrival distance (its value >> 5) when that is farther.
TEST_F(Orders, APatrolLegArrivesWithinThreeArrivalRadii) {
  nav_points({4});
  DynamicObject* o = of_race("NIGHTWING", kOtherRace);
  // Works on a private copy of the class, because the loop changes its engage distance and the
  // original record is shared by other objects of that class.
  ClassRecord cls = *o->object_class;
  o->object_class = &cls;
  const SpaceObject* point = &statics_[0];
  const int32_t with_goal = 3 * (o->radius + 781 + point->radius);
  const int32_t without = 3 * (o->radius + 781);
  struct Row {
    bool goal;
    int32_t class_distance, distance;
    bool arrives;
  };
  // The limit itself does not count as arrived: one unit less does. Without a goal its radius of
  // 100 drops out, which shortens the limit by 300. For the class value, 32 * N >> 5 gives N, and
  // adding 31 still gives N, so the last row fails at the same distance as the one before.
  const Row rows[] = {
      {true, 0, with_goal - 1, true},
      {true, 0, with_goal, false},
      {false, 0, without - 1, true},
      {false, 0, without, false},
      {true, 32 * (with_goal + 1000), with_goal + 999, true},
      {true, 32 * (with_goal + 1000), with_goal + 1000, false},
      {true, 32 * (with_goal + 1000) + 31, with_goal + 1000, false},  // the class value's low bits go
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "goal " << r.goal << " class " << r.class_distance << " at " << r.distance);
    cls.ai_engage_distance = r.class_distance;
    o->order = kOrderPatrol;
    o->action = kActionCollide;
    o->patrol_timer = 0;
    object_set_target(o, r.goal ? &statics_[0] : nullptr);
    o->goal = r.goal ? &statics_[0] : nullptr;
    g_ai_steer_point = point->position;
    // The offset is along y alone, so the distance to the steering point equals r.distance with no
    // rounding from a square root.
    object_set_position(o, point->position.x, point->position.y + r.distance, point->position.z);
    object_patrol_update(o);
    EXPECT_EQ(o->action, r.arrives ? kActionHalt : kActionCollide);
    EXPECT_EQ(o->patrol_timer, r.arrives ? kPatrolPauseMs : 0);
  }
  // The pointer must go back to the shared record before the local copy goes out of scope, since
  // teardown still handles the object.
  o->object_class = o->class_record;
}

TEST_F(Orders, TheCapitalShipStaysAfterItsPatrol) {
  nav_points({4, 5, 6});
  CraftRecord* ship = own_craft(kCraftCapitalShip, "DREADHULL");
  // With a base of its own race at hand, staying is shown to be a rule for the capital ship and
  // not the lack of a place to go.
  of_race("BASE", ship->race, Vec3{0, 300000, 0});  // a base it could return to
  ship->order = kOrderSad;
  const std::vector<const SpaceObject*> visited = fly_patrol(ship, 3);
  EXPECT_EQ(visited.size(), 3u);
  object_patrol_update(ship);  // the route is done
  EXPECT_EQ(ship->order, kOrderSad);
  EXPECT_EQ(ship->target, nullptr);
  // The route starts over from its first entry, so the ship can fly it again.
  EXPECT_EQ(ship->patrol_route_index, 0);
}

TEST_F(Orders, AnExpiredSweepActsAsAPatrolLeg) {
  nav_points({9});
  DynamicObject* o = of_race("HELLRAISER", kOtherRace);
  o->order = kOrderSweep;
  o->order_param = kClassTypeJinkingFighter;
  // A zero timer marks the sweep as run out. The update then takes a navigation point as goal,
  // although the order is still kOrderSweep.
  o->patrol_timer = 0;
  o->action = kActionPursue;
  object_patrol_update(o);
  EXPECT_EQ(o->goal, &statics_[0]);
  EXPECT_EQ(o->action, kActionCollide);
  EXPECT_EQ(o->launch_speed, o->object_class->launch_speed);
}

TEST_F(Orders, ARunningSweepHuntsTheNearestOfItsClassType) {
  DynamicObject* o = of_race("HELLRAISER", kOtherRace);
  // The farther candidate is spawned first, so taking the first match would pick the wrong one.
  DynamicObject* far = of_race("STINGRAY", 1, Vec3{90000, 0, 0});
  DynamicObject* near = of_race("STINGRAY", 1, Vec3{50000, 0, 0});
  of_race("ROAMER", 1, Vec3{10000, 0, 0});  // not of the swept type
  DynamicObject* towed = of_race("STINGRAY", 1, Vec3{20000, 0, 0});
  // At 20000 this one is nearer than the expected quarry but is skipped because it is under tow.
  towed->towed_by = far;
  o->order = kOrderSweep;
  o->order_param = kClassTypeJinkingFighter;
  o->patrol_timer = 1000;
  object_patrol_update(o);
  EXPECT_EQ(o->goal, near);
  EXPECT_EQ(o->target, near);
  EXPECT_EQ(o->action, kActionPursue);
  // Taking the quarry as target also enters the hunter in the quarry's list of attackers.
  ASSERT_NE(near->attackers, nullptr);
  EXPECT_EQ(near->attackers->object, o);
  object_patrol_update(o);  // with its quarry the sweep holds on
  EXPECT_EQ(o->patrol_timer, kSweepHoldMs);
}

TEST_F(Orders, PatrolRegionListsChangeRegionOnlyForRealRegions) {
  nav_points({4});
  DynamicObject* o = of_race("HELLRAISER", kOtherRace);
  patrol_route_build(o);
  // None of these is a valid index: the first is one past the last region, the second negative and
  // the third well beyond the end.
  int16_t regions[3] = {static_cast<int16_t>(g_region_count), -5, static_cast<int16_t>(g_region_count + 7)};
  o->patrol_regions = regions;
  o->patrol_region_count = 3;
  for (int round = 0; round < 3; ++round) {
    // The list index is advanced with wrap before it is read, so starting from 2, 0 and 1 tests
    // entries 0, 1 and 2 in turn.
    o->patrol_region_index = static_cast<int16_t>(round == 0 ? 2 : round - 1);
    o->patrol_route_index = o->patrol_route_count;  // the route is done
    o->action = kActionHalt;
    object_patrol_update(o);
    EXPECT_EQ(o->route_destination, -1) << round;
    EXPECT_EQ(o->patrol_route_index, 0) << round;
  }
  // With index 2 as the start, the step wraps to entry 0, which now holds the real region 1.
  regions[0] = 1;
  o->patrol_region_index = 2;
  o->patrol_route_index = o->patrol_route_count;
  object_patrol_update(o);
  EXPECT_EQ(o->route_destination, 1);
  // The list is a local array, so the object must let go of it before the test returns.
  o->patrol_regions = nullptr;
  o->patrol_region_count = 0;
}

TEST_F(Orders, PatrolRouteBuildCollectsAndShufflesThePoints) {
  nav_points({4, 5, 6, 8, 9, 11});
  DynamicObject* o = of_race("HELLRAISER", kOtherRace);
  patrol_route_build(o);
  ASSERT_EQ(o->patrol_route_count, 6);
  EXPECT_EQ(o->patrol_route_index, 0);
  // Six different pointers from six items show that the shuffle neither drops nor repeats a point.
  std::set<const SpaceObject*> points(o->patrol_route, o->patrol_route + 6);
  EXPECT_EQ(points.size(), 6u);
  patrol_route_free(o);
  EXPECT_EQ(o->patrol_route, nullptr);
  // Neither type is a patrol point, so no route is built at all: pointer and count stay empty
  // rather than giving an array of length zero.
  nav_points({1, 7});
  patrol_route_build(o);
  EXPECT_EQ(o->patrol_route, nullptr);
  EXPECT_EQ(o->patrol_route_count, 0);
}

TEST_F(Orders, MinesAreLaidAtTheLegsEnd) {
  nav_points({4});
  DynamicObject* o = of_race("HELLRAISER", kOtherRace);
  o->order = kOrderLay;
  object_patrol_update(o);
  ASSERT_EQ(o->action, kActionCollide);
  g_ai_steer_point = o->goal->position;
  object_set_position(o, g_ai_steer_point.x, g_ai_steer_point.y, g_ai_steer_point.z);
  // The new mine is found as the last entry of the object list, so the count is taken before the
  // update that lays it.
  const size_t before = objects().size();
  object_patrol_update(o);
  ASSERT_EQ(objects().size(), before + 1);
  const DynamicObject* mine = objects().back();
  const std::string model = g_class_names[mine->object_type].model_file;
  EXPECT_TRUE(model == "LEECH.3DC" || model == "CRAB.3DC") << model;
  EXPECT_EQ(mine->order, kOrderHold);
  EXPECT_GE(mine->life_ms, 300000);
  // The life is drawn at random from 300000 up to, but not including, 300000 + 1500000 = 1800000
  // ms.
  EXPECT_LT(mine->life_ms, 300000 + 25000 * 60);
  // A layer does not wait at the end of its leg, unlike a patrol, which would have set
  // kPatrolPauseMs here.
  EXPECT_EQ(o->patrol_timer, 0);
}

TEST_F(Orders, TowOfItselfChangesNothing) {
  DynamicObject* o = of_race("ROAMER", kOtherRace);
  DynamicObject* other = of_race("LACE", kOtherRace, Vec3{5000, 0, 0});
  object_order_tow(o, other, nullptr);
  // Keeps the state left by the valid order, so the refused one can be compared with it.
  const uint8_t order = o->order, action = o->action;
  object_order_tow(o, o, other);
  EXPECT_EQ(o->tow, other);
  EXPECT_EQ(o->target, other);
  EXPECT_EQ(o->order, order);
  EXPECT_EQ(o->action, action);
  // A null object releases the tow and also clears the target and goal that the tow order had set.
  object_order_tow(o, nullptr, nullptr);
  EXPECT_EQ(o->tow, nullptr);
  EXPECT_EQ(o->target, nullptr);
  EXPECT_EQ(o->goal, nullptr);
}

TEST_F(Orders, TowChainsAreCyclicOnlyWhenConfirmedLinksComeBack) {
  DynamicObject* a = of_race("ROAMER", 1);
  DynamicObject* b = of_race("ROAMER", 1, Vec3{5000, 0, 0});
  DynamicObject* c = of_race("ROAMER", 1, Vec3{10000, 0, 0});
  EXPECT_EQ(tow_chain_is_cyclic(a), 0);
  // A link counts when both ends agree: tow points forward and towed_by points back.
  a->tow = b, b->towed_by = a;
  b->tow = c, c->towed_by = b;
  EXPECT_EQ(tow_chain_is_cyclic(a), 0);
  c->tow = a, a->towed_by = c;
  EXPECT_EQ(tow_chain_is_cyclic(a), 1);
  EXPECT_EQ(tow_chain_is_cyclic(b), 1);
  // The forward pointers still form a ring, but the walk from a ends at the unconfirmed link, so
  // the chain is not cyclic.
  b->towed_by = nullptr;  // the link a -> b is not confirmed
  EXPECT_EQ(tow_chain_is_cyclic(a), 0);
}

TEST_F(Orders, TractorBreaksUpOnlyStolenCraft) {
  // At log level 2 the function refuses outright, as the end of this test checks, so the level is
  // lowered first.
  g_log_level = 0;
  CraftRecord* craft = own_craft(kInterceptorFirst, "INTERCEPTOR");
  craft->status = kCraftStatusStolenFlying;
  struct Row {
    int hull;
    int expected;
  };
  // Outside the band from 25 to 74 the hull alone decides: 75 and up breaks up, 24 and below does
  // not.
  for (const Row& r : {Row{100, 1}, Row{75, 1}, Row{24, 0}, Row{0, 0}}) {
    craft->hull = static_cast<int16_t>(r.hull);
    EXPECT_EQ(tractor_destroys_craft(craft), r.expected) << r.hull;
  }
  // In between the dice decide: the draw % 50 must exceed hull - 25. At 74 it never can.
  crt_srand(5);
  const uint32_t state = crt_rand_state();
  const int draw = crt_rand() % 50;
  // The draw must lie between 1 and 48 for the rows to hold: a draw of 0 would spoil the row with
  // hull 25, and 49 would push 26 + draw to 75, where the result is fixed.
  ASSERT_GT(draw, 0);
  ASSERT_LT(draw, 49);
  // With a draw of 10, hull 34 gives 10 > 9 and breaks up, while 35 gives 10 > 10 and does not.
  // Hull 74 would need more than 49, the largest possible draw.
  for (const Row& r : {Row{25 + draw, 0}, Row{24 + draw, 1}, Row{26 + draw, 0}, Row{74, 0}, Row{25, 1}}) {
    // Restoring the generator state gives each row the same draw. The check after the call then
    // confirms that the generator was used.
    crt_srand(state);
    craft->hull = static_cast<int16_t>(r.hull);
    EXPECT_EQ(tractor_destroys_craft(craft), r.expected) << r.hull;
    EXPECT_NE(crt_rand_state(), state) << "one draw";
  }
  // From here the hull stays at 100, which otherwise always breaks up, so each 0 comes from the
  // one condition changed: flying status, derelict flag or log level.
  craft->status = kCraftStatusInFlight;
  craft->hull = 100;
  EXPECT_EQ(tractor_destroys_craft(craft), 0);
  craft->status = kCraftStatusStolenFlying;
  craft->derelict = 1;
  EXPECT_EQ(tractor_destroys_craft(craft), 0);
  craft->derelict = 0;
  g_log_level = 2;
  EXPECT_EQ(tractor_destroys_craft(craft), 0);
}

TEST_F(Orders, ReturnToBaseFindsTheNearestFriendlyBase) {
  DynamicObject* base = of_race("BASE", kOtherRace, Vec3{0, 200000, 0});
  // The hostile base is at half the distance, so choosing by distance alone would fail.
  of_race("BASE", 1, Vec3{0, 100000, 0});  // hostile
  DynamicObject* o = of_race("NIGHTWING", kOtherRace);
  object_return_to_base(o);
  EXPECT_EQ(o->owner, base);
  EXPECT_EQ(o->order, kOrderReturnToBase);
  EXPECT_EQ(o->home_base, base);
  EXPECT_EQ(o->goal, base);
  EXPECT_EQ(o->target, base);
  EXPECT_EQ(o->action, kActionCollide);

  // A dead owner is forgotten; with no base left nothing happens.
  DynamicObject* lone = of_race("NIGHTWING", 4, Vec3{0, 0, 50000});  // at war with race 1
  lone->owner = base;
  // Puts the owner out of action, which leaves the race 1 base as the last one standing, and that
  // is hostile to the lone craft.
  base->state = 5;
  lone->order = kOrderSad;
  object_return_to_base(lone);
  EXPECT_EQ(lone->owner, nullptr);
  EXPECT_EQ(lone->order, kOrderSad);
}

TEST_F(Orders, ReturnToBaseLeavesOwnCraftAndPeopleAsTheyShould) {
  DynamicObject* base = of_race("BASE", 1, Vec3{0, 200000, 0});
  CraftRecord* craft = own_craft(kInterceptorFirst, "NIGHTWING");  // a class that travels
  craft->race = 1;
  craft->owner = base;
  // A destroyed craft keeps its order even though it has a living owner. The same call works once
  // the status is in flight.
  craft->status = kCraftStatusDestroyed;
  craft->order = kOrderSad;
  object_return_to_base(craft);
  EXPECT_EQ(craft->order, kOrderSad);
  craft->status = kCraftStatusInFlight;
  object_return_to_base(craft);
  EXPECT_EQ(craft->order, kOrderReturnToBase);
  EXPECT_EQ(craft->hud_target, base);

  // A person whose owner is in another region waits.
  RegionRecord elsewhere{};
  DynamicObject* person = of_race("LACE", 1);
  // The roster slot is what makes this object a person to the function under test.
  person->roster_slot = 12;
  DynamicObject* carrier = of_race("ZERATHA", 1, Vec3{0, -90000, 0});
  person->owner = carrier;
  carrier->region = &elsewhere;
  object_return_to_base(person);
  EXPECT_EQ(person->order, kOrderHold);
  EXPECT_NE(person->flags & kObjectFlagGoalDropped, 0u);
  // The carrier must be back in the fixture's region before the local record disappears.
  carrier->region = &region_;
}

TEST_F(Orders, ReturnToBaseFromASurfaceLeavesThePlanet) {
  RegionRecord space{};
  DynamicObject* base = of_race("BASE", 1, Vec3{0, 200000, 0});
  DynamicObject* o = of_race("NIGHTWING", 1);
  o->owner = base;
  base->region = &space;
  // The object is on a surface while its base is in a space region, so it has to climb out first.
  // The base is still remembered as goal during the climb.
  region_.surface_kind = 7;
  object_return_to_base(o);
  EXPECT_EQ(o->action, kActionLeavePlanet);
  EXPECT_EQ(o->ai_target_point.z, 4500000);
  EXPECT_EQ(o->goal, base);
  base->region = &region_;
  region_.surface_kind = 0;
}

TEST_F(Orders, GoToJumpPointSetsTheRouteDestination) {
  RegionRecord there{};
  there.index = 3;
  RegionRecord* destinations[1] = {&there};
  nav_points({4});
  items_[0].destinations = destinations;
  items_[0].destination_count = 1;
  region_.first_location_id = 50;
  // The static object is matched to its navigation item by number: 50 minus the region's first
  // location id of 50 gives item 0, whose destinations are then used.
  statics_[0].object_type = 50;
  statics_[0].region = &region_;
  DynamicObject* o = of_race("HELLRAISER", 1);
  object_set_target(o, statics_);
  o->leader = o;
  object_go_to_jump_point(o, &statics_[0]);
  EXPECT_EQ(o->route_destination, 3);
  EXPECT_EQ(o->target, nullptr);
  EXPECT_EQ(o->leader, nullptr);
  EXPECT_EQ(o->action, kActionCollide);
  EXPECT_EQ(o->nav_object, &statics_[0]);  // the jump point leads there directly

  DynamicObject* p = of_race("HELLRAISER", 1);
  // A point that leads nowhere yields -1 as the destination rather than reading an empty list.
  items_[0].destination_count = 0;
  object_go_to_jump_point(p, &statics_[0]);
  EXPECT_EQ(p->route_destination, -1);
}

// Who the player may command: own craft and the capital ship's probes always; others by the
// fleet link, side and class type.
TEST_F(Orders, AcceptsOrdersTruthTable) {
  CraftRecord* ship = own_craft(kCraftCapitalShip, "DREADHULL");
  ship->race = 1;
  ship->caste = 4;
  g_current_craft = ship;
  DynamicObject* probe = spawn("PROBE");
  probe->object_class->type = 12;  // the capital ship's probes are of class type 12
  ship->probes[0].object = probe;
  struct Row {
    const char* cls;
    bool same_side;
    int fleet_link;
    int expected;
  };
  // Link 1 admits the player's own side, link 0 nobody, and link 2 the other side as well. STATION
  // and HELLRAISER are refused by class type even with matching side and link.
  const Row rows[] = {
      {"STINGRAY", true, 1, 1},   {"STINGRAY", true, 0, 0},  {"STINGRAY", false, 1, 0},
      {"STINGRAY", false, 2, 1},  {"STATION", true, 1, 0},   {"BASE", true, 1, 1},
      {"HELLRAISER", true, 1, 0},  // class type 15
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.cls << " " << r.same_side << " " << r.fleet_link);
    g_fleet_link = r.fleet_link;
    DynamicObject* o = spawn(r.cls);
    o->race = r.same_side ? 1 : kOtherRace;
    o->caste = 4;
    EXPECT_EQ(object_accepts_orders(o), r.expected);
  }
  for (int link = 0; link <= 2; ++link) {
    g_fleet_link = link;
    EXPECT_EQ(object_accepts_orders(ship), 1);
    EXPECT_EQ(object_accepts_orders(probe), 1);
  }
  // The right to command a probe comes from its slot on the capital ship, so emptying the slot
  // takes it away even though the class type is unchanged.
  ship->probes[0].object = nullptr;
  g_fleet_link = 1;
  EXPECT_EQ(object_accepts_orders(probe), 0);  // a probe of nobody's
  // A scripted object needs its permission byte while the debug log is closed.
  DynamicObject* scripted = spawn("STINGRAY");
  scripted->race = 1;
  scripted->caste = 4;
  // A script buffer that is not null is enough to mark the object as scripted, whatever it
  // contains.
  scripted->script_text[kScriptBuffer] = new char[4]();
  FILE* log = g_log_file;
  g_log_file = nullptr;
  EXPECT_EQ(object_accepts_orders(scripted), 0);
  scripted->accepts_orders = 1;
  EXPECT_EQ(object_accepts_orders(scripted), 1);
  scripted->accepts_orders = 0;
  g_log_file = log;
  // With the debug log open again, the permission byte of 0 no longer matters.
  EXPECT_EQ(object_accepts_orders(scripted), 1);
  EXPECT_EQ(object_accepts_orders(&statics_[0]), 0);
  g_current_craft = nullptr;
}

TEST_F(Orders, DroneRecordsBelongToTheDeployedDrones) {
  DynamicObject* drone = spawn("DRONE");
  DynamicObject* miner = spawn("MINER");
  g_craft[kCraftCapitalShip].drones[2] = drone;
  // The record is written through g_craft and expected through g_player_ship, so both must refer
  // to the same craft.
  EXPECT_EQ(object_drone_record(drone), &g_player_ship->drones[2]);
  EXPECT_EQ(object_drone_record(miner), nullptr);
  g_craft[kCraftCapitalShip].drones[2] = nullptr;
  // Ownership is decided by the pointer in the slot and not by class, so an emptied slot leaves
  // the drone without a record.
  EXPECT_EQ(object_drone_record(drone), nullptr);
}

TEST_F(Orders, ApproachPointLiesTowardTheCraft) {
  CraftRecord* craft = own_craft(kInterceptorFirst, "INTERCEPTOR", Vec3{0, 9000000, 0});
  craft_set_approach_point(craft, Vec3{0, 1000000, 0});
  EXPECT_EQ(craft->destination_point.y, 1000000);
  EXPECT_EQ(craft->approach_point.x, 0);
  // The craft is on the +y side, so the point lies kApproachDistance from the destination toward
  // larger y. The tolerance of 8 allows for fixed-point rounding of the direction.
  EXPECT_NEAR(craft->approach_point.y, 1000000 + kApproachDistance, 8);
  EXPECT_EQ(craft->approach_point.z, 0);
}

TEST_F(Orders, RotateTowardIdenticalDirectionsTurnsNothing) {
  DynamicObject* o = spawn("HELLRAISER");
  const Matrix34 before = o->placement;
  const Vec3 d = matrix_column(o->placement, 0);
  // Equal directions return 16 although nothing turns, so the result is not an angle in this case.
  // A turn that rounds down to nothing returns 0 instead, as the next test shows.
  EXPECT_EQ(object_rotate_toward(o, 1, d, d, 10000, 1024, 0, nullptr), 16);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_EQ(o->placement.m[i][j], before.m[i][j]);
  Vec3 v{123, 456, 789};
  EXPECT_EQ(object_rotate_toward(o, 3, d, d, 10000, 1024, 1, &v), 16);
  EXPECT_EQ(v.x, 123);
}

TEST_F(Orders, RotateTowardIsLimitedAndSigned) {
  DynamicObject* o = spawn("HELLRAISER");
  const Vec3 x{kFixedOne30, 0, 0}, y{0, kFixedOne30, 0}, minus_y{0, -kFixedOne30, 0};
  // A right angle: |x × y| / 10000 is far above the maximum.
  EXPECT_EQ(object_rotate_toward(o, 2, y, x, 10000, 1024, 0, nullptr), 1024);
  // The target on the negative side of the axis: forced keeps the sign, unforced does not.
  const Vec3 local_minus = vec_rotate(minus_y, o->placement);
  Vec3 v = x;
  EXPECT_EQ(object_rotate_toward(o, 2, local_minus, x, 10000, 512, 1, &v), -512);
  EXPECT_EQ(object_rotate_toward(o, 2, local_minus, x, 10000, 512, 0, &v), 512);
  // With so large a divisor the quotient falls to 0, so the sine is too small to give a turn even
  // at a right angle.
  EXPECT_EQ(object_rotate_toward(o, 2, y, x, 2000000000, 1024, 0, &v), 0);
}

TEST_F(Orders, ClearReferencesHidesTheObjectFromThoseWhoCannotSeeIt) {
  CraftRecord* ship = own_craft(kCraftCapitalShip, "DREADHULL");
  DynamicObject* cloaked = of_race("NIGHTWING", kOtherRace, Vec3{40000, 0, 0});
  DynamicObject* watcher = spawn("STINGRAY", Vec3{0, 40000, 0});
  DynamicObject* seer = spawn("STINGRAY", Vec3{0, -40000, 0});
  // The flag goes on a private copy of the class, because the watcher and the missile are of the
  // same class and must stay without it.
  seer->object_class = new ClassRecord(*seer->object_class);
  seer->object_class->flags |= 0x4000;
  DynamicObject* missile = spawn("STINGRAY", Vec3{0, 0, 40000});
  ship->hud_target = cloaked;
  ship->mounts[0].slot = 3;
  ship->mounts[0].lock_state = 2;
  ship->mounts[0].locked_target = cloaked;
  // Mounts 0 and 4 are both locked on the object to show the difference: mount 0 loses just its
  // lock, while mount 4 is emptied as well.
  ship->mounts[4].slot = 6;
  ship->mounts[4].locked_target = cloaked;
  object_set_target(watcher, cloaked);
  object_set_target(seer, cloaked);
  object_set_target(missile, cloaked);
  g_player_missile = missile;
  watcher->proximity[2] = cloaked;
  seer->proximity[0] = cloaked;

  object_clear_references(cloaked);

  EXPECT_EQ(ship->hud_target, nullptr);
  EXPECT_EQ(ship->mounts[0].locked_target, nullptr);
  EXPECT_EQ(ship->mounts[0].lock_state, 0);
  EXPECT_EQ(ship->mounts[0].slot, 3);  // mount 0 keeps its slot
  EXPECT_EQ(ship->mounts[4].slot, kMountEmpty);
  EXPECT_EQ(ship->mounts[4].locked_target, nullptr);
  EXPECT_EQ(watcher->target, nullptr);
  EXPECT_EQ(watcher->proximity[2], nullptr);
  // The class flag 0x4000 lets the seer keep its target, but its proximity entry is cleared like
  // anyone else's.
  EXPECT_EQ(seer->target, cloaked);
  EXPECT_EQ(seer->proximity[0], nullptr);
  EXPECT_EQ(missile->target, nullptr);
  EXPECT_EQ(g_player_missile, nullptr);
  // The copy was allocated by this test, so it is deleted here and the pointer set back to the
  // shared record before teardown uses the object.
  delete seer->object_class;
  seer->object_class = seer->class_record;
}

}  // namespace

namespace {

TEST_F(Orders, LevelOutTurnsAxisTwoTowardWorldUp) {
  DynamicObject* o = spawn("HELLRAISER");
  matrix_rotate_x(&o->placement, 0x1800);  // rolled a little over 30 degrees
  const int32_t before = matrix_column(o->placement, 2).z;
  // One call turns the object by a limited amount, so levelling takes repeated calls, as it would
  // over successive frames.
  for (int i = 0; i < 40; ++i) object_level_out(o);
  const int32_t after = matrix_column(o->placement, 2).z;
  EXPECT_GT(after, before);
  // An upward part of 0.99 means that the axis is within about 8 degrees of vertical.
  EXPECT_GT(after, kFixedOne30 / 100 * 99);
}

}  // namespace
