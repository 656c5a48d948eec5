// The ground and transporter actions on fixture objects in a bare region made a surface (its
// ground at height 0): take-off, landing, walking and backing off, a shuttle's team put down,
// levelling out, the transporter's fades and an escape pod's pilots.
#include <string>

#include "ai/ai.h"
#include "host/crt.h"
#include "ship/crew.h"
#include "ship/shipnode.h"
#include "tests/game/world/combat_fixture.h"
#include "world/craft.h"
#include "world/names.h"
#include "world/orders.h"
#include "world/probes.h"

namespace {

class Ground : public Combat {
 protected:
  void SetUp() override {
    Combat::SetUp();
    region_.surface_kind = 7;
    g_ai_zero_speed = 0;
  }
  void TearDown() override {
    g_ai_zero_speed = 0;
    g_ai_position = Vec3{};
    Combat::TearDown();
  }
  // The object at `at`, with g_ai_position where the action level puts it.
  DynamicObject* object(const char* cls, const Vec3& at, const Vec3& facing = Vec3{1000, 0, 0}) {
    DynamicObject* o = spawn(cls, at, facing);
    g_ai_position = o->position;
    return o;
  }
  static int64_t length(const Vec3& v) { return vec_length(v.x, v.y, v.z); }
  int puffs() const { return static_cast<int>(projectiles().size()); }
  // Own craft slot n of the class.
  DynamicObject* craft(int slot, const char* cls, const Vec3& at) {
    DynamicObject* o = own_craft(slot, cls, at);
    g_ai_position = o->position;
    return o;
  }
};

// Take-off: a landed craft of a landing class in a surface region climbs out along its
// flattened nose at 1/16 up, at 180,000; anything else stays.
TEST_F(Ground, TakeOffClimbsAlongTheFlattenedNose) {
  DynamicObject* o = object("INTERCEPTOR", Vec3{}, Vec3{1000, 0, -1000});
  o->landed = 1;
  o->maneuver = kManeuverNone;
  object_take_off(o);
  EXPECT_EQ(o->speed, 150000);
  EXPECT_EQ(o->maneuver, kManeuverFollow);
  EXPECT_NEAR(o->velocity.x, 179650, 200) << "16:1 ahead to up";
  EXPECT_EQ(o->velocity.y, 0);
  EXPECT_NEAR(o->velocity.z, 11228, 200);
  EXPECT_NEAR(length(o->velocity), 180000, 50);

  struct Row {
    const char* what;
    const char* cls;
    uint8_t landed, surface;
  };
  for (const Row& r : {Row{"in flight", "INTERCEPTOR", 0, 7}, Row{"in space", "INTERCEPTOR", 1, 0},
                       Row{"cannot land", "PERSONA", 1, 7}}) {
    SCOPED_TRACE(r.what);
    region_.surface_kind = r.surface;
    DynamicObject* s = object(r.cls, Vec3{0, 5000, 0});
    s->landed = r.landed;
    object_take_off(s);
    EXPECT_EQ(s->speed, 0);
    EXPECT_EQ(length(s->velocity), 0);
  }
}

// LAND: above 75,000 the craft sheds frame_ms / 2000 of its velocity; at or below it falls and
// its speed eases toward 75,000, and within 1800 of the ground toward 5000 + h x 70000 / 1800
// with dust under it; below h = -128 that speed is negative and the descent turns round.
TEST_F(Ground, LandingSlowsThenDescendsAndThrowsUpDust) {
  DynamicObject* fast = craft(1, "INTERCEPTOR", Vec3{0, 0, 100000});
  fast->velocity = Vec3{200000, 0, 0};
  action_land(fast, 100);
  EXPECT_EQ(fast->velocity.x, 190000);
  EXPECT_EQ(fast->maneuver, kManeuverNone);
  EXPECT_EQ(g_ai_zero_speed, 0);

  const ClassRecord* cls = fast->object_class;
  const int32_t clearance = cls->ai_close_distance ? cls->ai_close_distance / 32 : fast->radius;
  struct Row {
    int32_t h;  // above the clearance
    int64_t speed;
    int dust;
  };
  const Row rows[] = {{50000, 75000 + (60000 - 75000) * 100 / 700, 0},
                      {1800, 75000 + (60000 - 75000) * 100 / 700, 0},
                      {1799, 5000 + 1799 * 70000 / 1800, 4},
                      {0, 5000, 4},
                      {-200, 5000 - 200 * 70000 / 1800, 4}};
  const int slots[] = {2, 3, 4, 13, 14};
  for (size_t i = 0; i < std::size(rows); ++i) {
    const Row& r = rows[i];
    SCOPED_TRACE(testing::Message() << "h " << r.h);
    const int before = puffs();
    DynamicObject* o = craft(slots[i], "INTERCEPTOR", Vec3{int32_t(i) * 100000, 0, r.h + clearance});
    o->velocity = Vec3{60000, 0, 0};
    static_cast<CraftRecord*>(o)->forward_thrust = 0;
    g_ai_zero_speed = 0;
    action_land(o, 100);
    EXPECT_EQ(g_ai_zero_speed, 1);
    EXPECT_NEAR(length(o->velocity), r.speed < 0 ? -r.speed : r.speed, 8);
    // The fall of this frame tilts the velocity down; a negative speed turns it round.
    EXPECT_EQ(o->velocity.x > 0, r.speed > 0);
    EXPECT_EQ(puffs() - before, r.dust);
    EXPECT_EQ((static_cast<CraftRecord*>(o)->forward_thrust & 2) != 0, r.dust > 0);
  }
  // A landed craft only halves its velocity; in space LAND does nothing.
  DynamicObject* down = object("INTERCEPTOR", Vec3{0, 9000, 0});
  down->landed = 1;
  down->velocity = Vec3{1000, 0, -60};
  action_land(down, 100);
  EXPECT_EQ(down->velocity.x, 500);
  EXPECT_EQ(down->velocity.z, -30);
  region_.surface_kind = 0;
  action_land(down, 100);
  EXPECT_EQ(down->velocity.x, 500);
}

// Walking: ahead up to 400,000, back down to -100,000, a pause down to exactly 0 from either
// side, keeping its direction; the turns are 200 a frame.
TEST_F(Ground, WalkSpeedLimitsAndPauses) {
  DynamicObject* p = object("PERSONA", Vec3{});
  for (int i = 0; i < 20; ++i) action_walk_ahead(p, 100);
  EXPECT_EQ(p->ground_motion, 400000);
  EXPECT_NEAR(p->velocity.x, int64_t{p->radius} * 400000 / 1000, 150);
  EXPECT_EQ(p->speed, 0);
  p->ground_motion = 50000;
  action_walk_pause(p, 100);
  EXPECT_EQ(p->ground_motion, 10000);
  EXPECT_NEAR(p->velocity.x, int64_t{p->radius} * 10000 / 1000, 10);
  action_walk_pause(p, 100);
  EXPECT_EQ(p->ground_motion, 0);
  EXPECT_EQ(length(p->velocity), 0);

  for (int i = 0; i < 10; ++i) action_walk_rev_back(p, 100);
  EXPECT_EQ(p->ground_motion, -100000);
  EXPECT_NEAR(p->velocity.x, -int64_t{p->radius} * 100, 50);
  p->ground_motion = -70000;
  action_walk_pause(p, 50);
  EXPECT_EQ(p->ground_motion, -30000);
  EXPECT_LT(p->velocity.x, 0) << "still backing";
  EXPECT_NEAR(p->velocity.x, -int64_t{p->radius} * 30, 20);
  action_walk_pause(p, 50);
  EXPECT_EQ(p->ground_motion, 0);
  EXPECT_EQ(length(p->velocity), 0);

  // The turns: 200 a frame, left positive about axis 2.
  struct Turn {
    void (*action)(DynamicObject*, int);
    int16_t angle;
  };
  for (const Turn& t : {Turn{action_walk_turn_left, 200}, Turn{action_walk_turn_right, -200},
                        Turn{action_walk_rev_left, 200}, Turn{action_walk_rev_right, -200}}) {
    DynamicObject* w = object("PERSONA", Vec3{0, 10000, 0});
    Matrix34 expected = w->placement;
    for (int i = 0; i < 10; ++i) {
      t.action(w, 10);
      matrix_rotate_z(&expected, t.angle);
    }
    EXPECT_EQ(matrix_column(w->placement, 0).y, matrix_column(expected, 0).y);
    EXPECT_NE(matrix_column(w->placement, 0).y, 0);
  }
}

// A walker that bumps into something backs off one of three ways, by rand() % 3, and thinks
// again in 2500 ms; one that bumps while backing pauses; others are left alone.
TEST_F(Ground, BumpingReversesTheWalk) {
  for (uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
    for (int action : {kActionWalkAhead, kActionWalkPause, kActionWalkTurnLeft, kActionWalkTurnRight}) {
      DynamicObject* p = object("PERSONA", Vec3{});
      p->action = static_cast<uint8_t>(action);
      p->ground_motion = 123;
      crt_srand(seed);
      const int expected = kActionWalkRevBack + crt_rand() % 3;
      crt_srand(seed);
      object_walk_reverse(p);
      EXPECT_EQ(p->action, expected);
      EXPECT_EQ(p->think_ms, 2500);
      EXPECT_EQ(p->ground_motion, 0);
      p->state = kObjectVanished;
    }
  }
  for (int action : {kActionWalkRevBack, kActionWalkRevLeft, kActionWalkRevRight}) {
    DynamicObject* p = object("PERSONA", Vec3{});
    p->action = static_cast<uint8_t>(action);
    p->ground_motion = -5000;
    p->think_ms = 7;
    object_walk_reverse(p);
    EXPECT_EQ(p->action, kActionWalkPause);
    EXPECT_EQ(p->ground_motion, 0);
    EXPECT_EQ(p->think_ms, 7);
  }
  DynamicObject* still = object("PERSONA", Vec3{});
  still->action = kActionHalt;
  still->ground_motion = 5;
  object_walk_reverse(still);
  EXPECT_EQ(still->action, kActionHalt);
  EXPECT_EQ(still->ground_motion, 5);
}

// A shuttle puts one of its team down each time its gun-charge timer has run out, skipping
// people not in its compartment; with nobody left it follows its plan in the same frame.
TEST_F(Ground, DeployTeamOnePersonAtATimeThenThePlan) {
  DynamicObject* shuttle = craft(kShuttleFirst, "SHUTTLE1", Vec3{0, 0, 500});
  PlayerShip* p = g_player_ship;
  const int16_t slots[] = {kFirstMarine, kFirstMarine + 1, kFirstMarine + 2, kFirstMarine + 3, kFirstMarine + 4};
  for (int16_t slot : slots) {
    p->roster[slot]->SetPost(kPostShuttle);
    p->roster[slot]->PlaceIn(p->Compartment(kCompartmentShuttleFirst));
  }
  // One of them is on the shuttle's post but not aboard it.
  p->roster[slots[4]]->PlaceIn(p->Compartment(kCompartmentShuttleFirst + 1));
  shuttle->action = kActionDeployTeam;
  shuttle->gun_timer = 10;
  action_deploy_team(shuttle, 100);
  EXPECT_EQ(objects().size(), 1u) << "nothing while the timer runs";
  std::vector<int> out;
  for (int i = 0; i < 4; ++i) {
    shuttle->gun_timer = 0;
    action_deploy_team(shuttle, 100);
    EXPECT_EQ(shuttle->gun_timer, 500);
    EXPECT_EQ(shuttle->action, kActionDeployTeam);
    ASSERT_EQ(objects().size(), size_t(2 + i));
    const DynamicObject* person = objects().front() == shuttle ? objects().back() : objects().front();
    for (const DynamicObject* o : objects())
      if (o != shuttle && std::find(out.begin(), out.end(), o->roster_slot) == out.end()) person = o;
    out.push_back(person->roster_slot);
    EXPECT_EQ(person->craft_slot, kOtherCraftFirst);
    EXPECT_EQ(person->action, kActionLevelOut);
    EXPECT_EQ(person->dynamic_id, person_dynamic_id(person->roster_slot));
    EXPECT_TRUE(person->class_record == &class_named("MARINEA") || person->class_record == &class_named("MARINEB"));
    EXPECT_EQ(p->roster[person->roster_slot]->Post(), kPostAway);
    EXPECT_EQ(p->roster[person->roster_slot]->AwayLocation(), surface_region_nav_id(&region_));
  }
  EXPECT_EQ(out, std::vector<int>(slots, slots + 4));
  shuttle->gun_timer = 0;
  shuttle->steer_distance = 99;
  action_deploy_team(shuttle, 100);
  EXPECT_EQ(objects().size(), 5u);
  EXPECT_EQ(shuttle->action, kActionWayfollow);
  EXPECT_EQ(shuttle->steer_distance, 0) << "the plan's step ran in the same frame";
  EXPECT_EQ(p->roster[slots[4]]->Post(), kPostShuttle);
}

// LEVEL OUT ends once the object stands level; the transporter's fades end in a vanishing at
// 127 and in HALT or WAYFOLLOW at 0.
TEST_F(Ground, LevelOutAndTheTransporter) {
  // Tilted, it turns toward the upright and goes on levelling out; upright, it follows its plan.
  DynamicObject* p = object("PERSONA", Vec3{}, Vec3{1000, 0, 600});
  p->action = kActionLevelOut;
  const int32_t tilted = matrix_column(p->placement, 2).z;
  action_level_out(p, 100);
  EXPECT_EQ(p->action, kActionLevelOut);
  EXPECT_GT(matrix_column(p->placement, 2).z, tilted);
  DynamicObject* upright = object("PERSONA", Vec3{});
  upright->action = kActionLevelOut;
  action_level_out(upright, 100);
  EXPECT_EQ(upright->action, kActionWayfollow);

  region_.locale_name = "EARTHP";
  DynamicObject* up = object("PERSONA", Vec3{});
  up->cloak_level = 126;
  action_beam_up(up, 100);
  EXPECT_EQ(up->state, kObjectAlive);
  up->cloak_level = 127;
  action_beam_up(up, 100);
  EXPECT_EQ(up->state, kObjectVanished);
  EXPECT_EQ(std::string(g_text_buffer), std::string(object_name(up)) + " DYN_TAC_LEFT EARTHP");

  struct Row {
    int order;
    int8_t cloak;
    int action;
  };
  for (const Row& r : {Row{kOrderHold, 0, kActionHalt}, Row{kOrderBailOut, 0, kActionHalt},
                       Row{kOrderNone, 0, kActionWayfollow}, Row{kOrderHold, -3, kActionBeamDown}}) {
    DynamicObject* d = object("PERSONA", Vec3{});
    d->order = static_cast<uint8_t>(r.order);
    d->cloak_level = r.cloak;
    d->action = kActionBeamDown;
    action_beam_down(d, 100);
    EXPECT_EQ(d->action, r.action) << r.order << " " << int{r.cloak};
  }
}

// An escape pod of interceptor 2 that lands under BAIL OUT lives two minutes, says so, and puts
// down the pilots whose post is 311, at most two, onto the ship's ground list; then it drifts.
TEST_F(Ground, LandingOpsPutsDownTheTwoPilotsOfItsInterceptor) {
  region_.locale_name = "EARTHP";
  PlayerShip* p = g_player_ship;
  const int16_t pilots[] = {kFirstPilot + 1, kFirstPilot + 4, kFirstPilot + 6};
  for (int16_t slot = kFirstPilot; slot < kFirstPilot + kPilots; ++slot)
    if (p->roster[slot]->Post() == 311) p->roster[slot]->SetPost(kPostOffDuty);
  for (int16_t slot : pilots) p->roster[slot]->SetPost(311);
  DynamicObject* pod = object("ESCAPEPOD", Vec3{});
  pod->craft_slot = 2;
  pod->order = kOrderBailOut;
  pod->action = kActionLandingOps;
  flush_posts();
  action_landing_ops(pod, 100);
  EXPECT_EQ(pod->life_ms, 120000);
  EXPECT_EQ(pod->order, kOrderNone);
  EXPECT_EQ(pod->action, kActionDrift);
  EXPECT_EQ(system_posts(std::string(object_name(pod)) + " escape pod landed on EARTHP"), 1);
  std::vector<int> down;
  for (const DynamicObject* o : objects()) {
    if (o == pod) continue;
    down.push_back(o->roster_slot);
    EXPECT_EQ(o->craft_slot, 2);
    EXPECT_EQ(o->action, kActionHalt);
    EXPECT_EQ(o->order, kOrderNone);
    EXPECT_EQ(o->disabled, 1);
    EXPECT_NE(o->flags & kObjectFlagGoalDropped, 0u);
    EXPECT_EQ(o->dynamic_id, person_dynamic_id(o->roster_slot));
    EXPECT_EQ(length(o->velocity), 0);
  }
  std::sort(down.begin(), down.end());
  EXPECT_EQ(down, (std::vector<int>{pilots[0], pilots[1]}));
  ShipNode* ground = p->node_list->ItemAt(kCompartmentPlanet);
  ASSERT_NE(ground, nullptr);
  for (int16_t slot : {pilots[0], pilots[1]}) {
    EXPECT_EQ(p->roster[slot]->Post(), kPostAway);
    EXPECT_EQ(p->roster[slot]->Location(), ground);
  }
  EXPECT_EQ(p->roster[pilots[2]]->Post(), 311) << "a third stays";

  // Under another order only the drift.
  DynamicObject* other = object("ESCAPEPOD", Vec3{0, 5000, 0});
  other->craft_slot = 2;
  other->order = kOrderHold;
  action_landing_ops(other, 100);
  EXPECT_EQ(other->action, kActionDrift);
  EXPECT_EQ(other->order, kOrderHold);
  EXPECT_EQ(other->life_ms, 0);
}

}  // namespace
