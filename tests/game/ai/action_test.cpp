// The action level on fixture objects: the preparation rules, the jinks, pursuit with its
// break-off and lead, arrival, the orbits, escort formation, waypoint plans and the climb off a
// planet. Each test calls ai_action_step directly, as the per-object update would, with the
// object's frame-start copies set first.
#include <cmath>
#include <cstring>
#include <set>

#include "ai/ai.h"
#include "ai/maneuver.h"
#include "host/crt.h"
#include "menus/menus.h"
#include "tests/game/world/combat_fixture.h"
#include "ship/crew.h"
#include "world/craft.h"
#include "world/objects.h"
#include "world/regions.h"

namespace {

class Actions : public Combat {
 protected:
  void SetUp() override {
    Combat::SetUp();
    // The fixture's fighter class: its own arrival radius, gun range and turn limit.
    cls_ = class_named("STINGRAY");
    cls_.flags = static_cast<uint16_t>(cls_.flags & ~kClassFlagGuided);
    cls_.ai_engage_distance = 20000;
    cls_.weapon_range = 60000;
    cls_.turn_limit[1] = 100;
    waypoint_plans_reset();
    g_tacops_centre = Vec3{};
    region_record_clear(&space_);
    space_.locale_name = "OTHERSPACE";
    space_.index = 1;
    region_.index = 0;
  }
  void TearDown() override {
    waypoint_plans_reset();
    g_ai_steer_point = Vec3{};
    g_ai_nav_point = Vec3{};
    g_ai_position = Vec3{};
    g_tacops_centre = Vec3{};
    Combat::TearDown();
  }

  // An AI fighter of the fixture class, at rest, on the order and action given.
  DynamicObject* fighter(const Vec3& at, int order, int action, const Vec3& facing = Vec3{1000, 0, 0}) {
    DynamicObject* o = spawn("STINGRAY", at, facing);
    o->object_class = &cls_;
    o->order = static_cast<uint8_t>(order);
    o->action = static_cast<uint8_t>(action);
    o->maneuver = kManeuverFollow;
    return o;
  }
  DynamicObject* hostile(const Vec3& at) {
    DynamicObject* o = spawn("STINGRAY", at);
    o->race = kHostileRace;
    return o;
  }
  // One frame of the action level as the update runs it.
  static void step(DynamicObject* o, int ms = 100) {
    o->frame_start_position = o->position;
    o->previous_position = o->position;
    g_ai_position = o->position;
    ai_action_step(o, ms);
  }
  static int32_t arrival(const DynamicObject* o, const SpaceObject* nav) { return o->radius + 3125 + nav->radius; }
  static int16_t turn(DynamicObject* o) { return object_turn(o); }
  // The object listens for the point's script id as a route point.
  static void listen_for(DynamicObject* o, const SpaceObject* point) {
    script_flags_clear();
    give_probe(o, 2100, ProbeKeys{.waypoint = script_object_id(point->region, point)});
  }
  static bool reached(const DynamicObject* o) { return probe_seen(o, kProbeWaypoint); }

  ClassRecord cls_{};
  RegionRecord space_{};
};

// Orders that send the object to touch its goal force COLLIDE (LEAVE PLANET excepted); others
// keep the action.
TEST_F(Actions, OrdersForceCollide) {
  struct Row {
    int order, action, expected;
  };
  const Row rows[] = {
      {kOrderReturnToBase, kActionPursue, kActionCollide}, {kOrderRecover, kActionPursue, kActionCollide},
      {kOrderJump, kActionEscort, kActionCollide},          {kOrderGetDrone, kActionPursue, kActionCollide},
      {kOrderGetTeam, kActionPursue, kActionCollide},       {kOrderGetAtv, kActionPursue, kActionCollide},
      {kOrderLeave, kActionPursue, kActionCollide},         {kOrderTow, kActionPursue, kActionCollide},
      {kOrderLeave, kActionLeavePlanet, kActionLeavePlanet}, {kOrderSad, kActionPursue, kActionPursue},
      {kOrderPatrol, kActionPursue, kActionPursue},         {kOrderCapture, kActionPursue, kActionPursue},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "order " << r.order << " action " << r.action);
    DynamicObject* o = fighter(Vec3{}, r.order, r.action);
    object_set_target(o, hostile(Vec3{1000000, 0, 0}));
    step(o);
    EXPECT_EQ(o->action, r.expected);
    o->state = kObjectVanished;
    o->target->state = kObjectVanished;
  }
}

// The working action: a navigation object makes it COLLIDE, the halt switch HALT (without a
// route), and a manoeuvre NONE becomes FOLLOW unless the object halts or lands.
TEST_F(Actions, WorkingActionAndManoeuvre) {
  // A stale navigation object: COLLIDE finds nothing to fly to and gives up.
  DynamicObject* o = fighter(Vec3{}, kOrderSad, kActionHalt);
  o->nav_object = hostile(Vec3{50000, 0, 0});
  o->velocity = Vec3{1000, 0, 0};
  step(o);
  EXPECT_EQ(o->action, kActionTargetSearch);
  EXPECT_EQ(o->velocity.x, 500);

  // The halt switch stops a pursuer for the frame without changing its action.
  DynamicObject* h = fighter(Vec3{0, 100000, 0}, kOrderSad, kActionPursue);
  object_set_target(h, hostile(Vec3{1000000, 100000, 0}));
  h->halt_switch = 1;
  h->velocity = Vec3{4000, 0, 0};
  step(h);
  EXPECT_EQ(h->action, kActionPursue);
  EXPECT_EQ(h->velocity.x, 2000);
  EXPECT_EQ(h->steer_distance, 0);
  // A route that ends in this region ends first, so the switch holds the object too.
  h->route_destination = region_.index;
  step(h);
  EXPECT_EQ(h->route_destination, -1);
  EXPECT_EQ(h->velocity.x, 1000);
  // While a route to another region is under way the switch does not hold the object.
  h->route_destination = space_.index;
  h->velocity = Vec3{4000, 0, 0};
  step(h);
  EXPECT_EQ(h->route_destination, space_.index);
  EXPECT_EQ(h->action, kActionPursue);
  EXPECT_GT(h->steer_distance, 900000);
  EXPECT_GT(h->velocity.x, 2000);
  h->route_destination = -1;
  h->halt_switch = 0;

  struct Row {
    int action;
    uint8_t halt;
    int maneuver;
  };
  const Row rows[] = {{kActionPursue, 0, kManeuverFollow}, {kActionHalt, 0, kManeuverNone},
                      {kActionLand, 0, kManeuverNone},     {kActionPursue, 1, kManeuverNone},
                      {kActionDrift, 0, kManeuverFollow},  {kActionWait, 0, kManeuverFollow}};
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "action " << r.action << " halt " << int{r.halt});
    DynamicObject* m = fighter(Vec3{0, -100000, 0}, kOrderSad, r.action);
    object_set_target(m, hostile(Vec3{1000000, -100000, 0}));
    m->maneuver = kManeuverNone;
    m->halt_switch = r.halt;
    step(m);
    EXPECT_EQ(m->maneuver, r.maneuver);
    m->state = kObjectVanished;
    m->target->state = kObjectVanished;
  }
}

// Route bookkeeping: a goal elsewhere becomes the target, a leader elsewhere wins over it; a
// target in the object's own region clears the navigation object.
TEST_F(Actions, RouteBookkeeping) {
  DynamicObject* goal = hostile(Vec3{0, 0, 0});
  DynamicObject* leader = spawn("STINGRAY", Vec3{});
  goal->region = &space_;
  leader->region = &space_;
  DynamicObject* o = fighter(Vec3{0, 50000, 0}, kOrderSad, kActionTargetSearch);
  o->goal = goal;
  step(o);
  EXPECT_EQ(o->target, goal);
  o->leader = leader;
  object_set_target(o, nullptr);
  step(o);
  EXPECT_EQ(o->target, leader);
  // A closed region is out of reach.
  space_.closed = 1;
  DynamicObject* p = fighter(Vec3{0, -50000, 0}, kOrderSad, kActionTargetSearch);
  p->goal = goal;
  step(p);
  EXPECT_EQ(p->target, nullptr);
  goal->region = leader->region = &region_;
  space_.closed = 0;
}

// An interceptor without its pilot drifts over a planet; with a pilot, or in space, it flies on.
TEST_F(Actions, PilotlessInterceptorDriftsOnASurface) {
  struct Row {
    uint8_t surface_kind;
    bool pilot;
    int32_t velocity;
  };
  const int16_t pilot = g_player_ship->InterceptorPilot(0);
  ASSERT_NE(pilot, kNoPerson);
  const int16_t post = g_player_ship->roster[kFirstPilot + pilot]->Post();
  for (const Row& r : {Row{7, true, 2000}, Row{7, false, 4000}, Row{0, false, 2000}}) {
    SCOPED_TRACE(testing::Message() << "surface kind " << int{r.surface_kind} << " pilot " << r.pilot);
    region_.surface_kind = r.surface_kind;
    g_player_ship->roster[kFirstPilot + pilot]->SetPost(r.pilot ? post : kPostEvacuationPod);
    CraftRecord* c = own_craft(1, "STINGRAY", Vec3{});
    c->object_class = &cls_;
    c->order = kOrderSad;
    c->action = kActionHalt;
    c->velocity = Vec3{4000, 0, 0};
    step(c);
    EXPECT_EQ(c->velocity.x, r.velocity);
    region_remove_object(&region_, c, 0);
  }
  g_player_ship->roster[kFirstPilot + pilot]->SetPost(post);
  region_.surface_kind = 0;
}

// The nine jinks: the displacement along the object's axes and the turn about axis 0 or 1;
// none at a jink timer of 100 ms or while the player's craft is in its jump sequence.
TEST_F(Actions, Jinks) {
  struct Row {
    int code;
    Vec3 moved;
    int axis;  // -1 none
    int16_t turn;
  };
  // Speed 320000 over 100 ms moves 1000; a turn limit of 100 gives 3200 x 182 x 100 / 2000 =
  // 29120, a quarter of it this frame.
  const Row rows[] = {
      {1, {-1000, 0, 0}, 0, -7280}, {2, {1000, 0, 0}, 0, 7280}, {3, {0, 0, 1000}, 1, 7280},
      {4, {0, 0, -1000}, 1, -7280}, {5, {-1000, 0, 0}, -1, 0},  {6, {1000, 0, 0}, -1, 0},
      {7, {0, 0, 1000}, -1, 0},     {8, {0, 0, -1000}, -1, 0},  {9, {0, 0, 0}, 0, 7280},
      {10, {0, 0, 0}, -1, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "jink " << r.code);
    DynamicObject* o = fighter(Vec3{}, kOrderSad, kActionDrift);
    o->jink_steps = static_cast<uint8_t>(r.code);
    o->jink_timer = 101;
    o->velocity = Vec3{320000, 0, 0};
    const Matrix34 before = o->placement;
    step(o);
    EXPECT_NEAR(g_ai_position.x, r.moved.x, 5);
    EXPECT_NEAR(g_ai_position.y, r.moved.y, 5);
    EXPECT_NEAR(g_ai_position.z, r.moved.z, 5);
    EXPECT_EQ(turn(o), r.turn);
    for (int axis = 0; axis < 3; ++axis) {
      const Vec3 a = matrix_column(before, axis), b = matrix_column(o->placement, axis);
      const bool same = a.x == b.x && a.y == b.y && a.z == b.z;
      EXPECT_EQ(same, r.axis < 0 || axis == r.axis) << "axis " << axis;
    }
    o->state = kObjectVanished;
  }
  // Two turns of opposite sign tilt the same column opposite ways.
  DynamicObject* left = fighter(Vec3{}, kOrderSad, kActionDrift);
  DynamicObject* right = fighter(Vec3{}, kOrderSad, kActionDrift);
  left->jink_steps = 1;
  right->jink_steps = 2;
  left->jink_timer = right->jink_timer = 500;
  step(left);
  step(right);
  EXPECT_NEAR(matrix_column(left->placement, 2).y, -matrix_column(right->placement, 2).y, 4);
  EXPECT_NE(matrix_column(left->placement, 2).y, 0);

  // No jink at 100 ms, nor while the player's craft jumps.
  g_current_craft = own_craft(0, "DREADHULL", Vec3{0, 0, 900000});
  for (int phase : {0, 1}) {
    DynamicObject* o = fighter(Vec3{}, kOrderSad, kActionDrift);
    o->jink_steps = 2;
    o->jink_timer = phase ? 500 : 100;
    o->velocity = Vec3{320000, 0, 0};
    g_transit_phase = phase ? kTransitLaunch : 0;
    step(o);
    EXPECT_EQ(g_ai_position.x, 0);
    EXPECT_EQ(turn(o), 0);
  }
  g_transit_phase = 0;
  g_current_craft = nullptr;
}

// Closer than 2A the pursuer breaks away to a point 4-7 A ahead and up to one side; it resumes
// beyond 8 A from its target or within radius + 781 of the break point.
TEST_F(Actions, PursuitBreaksOffAndResumes) {
  DynamicObject* target = hostile(Vec3{3000, 0, 0});
  std::set<int> multiples;
  for (uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 11u, 12u}) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    DynamicObject* o = fighter(Vec3{}, kOrderSad, kActionPursue);
    object_set_target(o, target);
    const int32_t a = arrival(o, target);
    ASSERT_LT(3000, 2 * a);
    listen_for(o, target);
    const Matrix34 start = o->placement;
    crt_srand(seed);
    step(o);
    EXPECT_EQ(o->action, kActionBreak);
    const Vec3 off = vec_sub(o->ai_aim_point, target->position);
    const int m = static_cast<int>(std::lround(static_cast<double>(off.x) / a));
    EXPECT_GE(m, 4);
    EXPECT_LE(m, 7);
    EXPECT_NEAR(off.x, m * a, m * a / 200);  // the orientation's columns are a little short of 1
    EXPECT_NEAR(std::hypot(static_cast<double>(off.y), static_cast<double>(off.z)), m * a, m * a / 200);
    EXPECT_GE(off.z, -1);  // the angle is at most half a turn
    multiples.insert(m);
    EXPECT_EQ(g_ai_steer_point.x, o->ai_aim_point.x);
    EXPECT_TRUE(reached(o));
    object_set_ids(o, 0, 0);
    // The same seed, the same point.
    const Vec3 first = o->ai_aim_point;
    o->action = kActionPursue;
    o->placement = start;
    object_set_position(o, 0, 0, 0);
    crt_srand(seed);
    step(o);
    EXPECT_EQ(o->ai_aim_point.x, first.x);
    EXPECT_EQ(o->ai_aim_point.y, first.y);
    EXPECT_EQ(o->ai_aim_point.z, first.z);
    o->state = kObjectVanished;
  }
  EXPECT_GE(multiples.size(), 3u);

  // Breaking: on course, past 8 A, at the break point.
  DynamicObject* o = fighter(Vec3{}, kOrderSad, kActionBreak);
  object_set_target(o, target);
  const int32_t a = arrival(o, target);
  o->ai_aim_point = Vec3{3000 + 5 * a, 0, 0};
  object_set_position(o, 3000 + 3 * a, 0, 0);
  step(o);
  EXPECT_EQ(o->action, kActionBreak);
  object_set_position(o, 3000 + 8 * a + 10, 0, 0);
  o->ai_aim_point = Vec3{3000 + 9 * a, 0, 0};
  step(o);
  EXPECT_EQ(o->action, kActionPursue);
  o->action = kActionBreak;
  object_set_position(o, 3000 + 8 * a - 10, 0, 0);
  step(o);
  EXPECT_EQ(o->action, kActionBreak);
  o->ai_aim_point = Vec3{3000 + 5 * a + o->radius + 780, 0, 0};
  object_set_position(o, 3000 + 5 * a, 0, 0);
  step(o);
  EXPECT_EQ(o->action, kActionPursue);
  o->action = kActionBreak;
  o->ai_aim_point = Vec3{3000 + 5 * a + o->radius + 781, 0, 0};
  step(o);
  EXPECT_EQ(o->action, kActionBreak);
}

// Pursuit with lead: a moving target is led by its velocity over the closing time; within half
// the gun range the speed control rests; a far fast target saturates the point, never wraps it.
TEST_F(Actions, PursuitLeadsItsTargetAndRestsTheThrottleInGunRange) {
  cls_.acceleration = 0x8000;
  cls_.max_speed = 1000000;
  struct Row {
    int32_t x;
    bool throttle;
  };
  for (const Row& r : {Row{25000, false}, Row{35000, true}}) {
    SCOPED_TRACE(testing::Message() << "target at " << r.x);
    DynamicObject* o = fighter(Vec3{}, kOrderSad, kActionPursue);
    DynamicObject* t = hostile(Vec3{r.x, 0, 0});
    t->velocity = Vec3{0, 640000, 0};
    object_set_target(o, t);
    o->speed = 7;
    step(o);
    EXPECT_EQ(o->action, kActionPursue);
    EXPECT_EQ(o->speed != 7, r.throttle);
    // t = 1000 x distance / (640000 + 5000000); the lead is 640000 x t x 10^6 / 2^30.
    const int64_t time = int64_t{1000} * r.x / (640000 + 5000000);
    EXPECT_EQ(g_ai_steer_point.y, static_cast<int32_t>((int64_t{640000} * time * 1000000) >> 30));
    EXPECT_EQ(g_ai_steer_point.x, r.x);
    EXPECT_EQ(o->steer_distance, static_cast<int32_t>(std::lround(std::hypot(double(r.x), double(g_ai_steer_point.y)))));
    o->state = t->state = kObjectVanished;
  }
  DynamicObject* o = fighter(Vec3{-1000000000, 0, 0}, kOrderSad, kActionPursue);
  DynamicObject* t = hostile(Vec3{1000000000, 0, 0});
  o->velocity = t->velocity = Vec3{0, 1000000000, -1000000000};
  object_set_target(o, t);
  step(o);
  EXPECT_EQ(g_ai_steer_point.y, INT32_MAX);
  EXPECT_EQ(g_ai_steer_point.z, INT32_MIN);
}

// A pursuer in gun range with its target ahead fires.
TEST_F(Actions, PursuitFires) {
  cls_.weapon_range = 400000;
  CraftRecord* ship = own_craft(kCraftCapitalShip, "DREADHULL", Vec3{150000, 0, 0});
  DynamicObject* o = fighter(Vec3{}, kOrderSad, kActionPursue);
  o->race = kHostileRace;
  object_mark_hostile(o, ship);
  ASSERT_GT(cls_.gun_count, 0);
  o->gun_timer = 0;
  object_set_target(o, ship);
  step(o);
  ASSERT_EQ(o->action, kActionPursue);
  int shots = 0;
  for (const Projectile* p : projectiles()) shots += p->owner == o;
  EXPECT_GT(shots, 0);
}

// COLLIDE arrives inside A (raising the waypoint event for what it reached); an object with
// nothing to fly to stops, halving its velocity each frame.
TEST_F(Actions, CollideArrivesInsideTheArrivalDistance) {
  struct Row {
    int order;
    int32_t beyond;  // distance minus A
    bool arrives;
  };
  const Row rows[] = {{kOrderSad, -1, true},  {kOrderSad, 1, false},      {kOrderReturnToBase, -1, true},
                      {kOrderPatrol, -1, false}, {kOrderLay, -1, false}, {kOrderSar, -1, false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "order " << r.order << " beyond " << r.beyond);
    DynamicObject* o = fighter(Vec3{}, r.order, kActionCollide);
    DynamicObject* t = hostile(Vec3{});
    object_set_target(o, t);
    object_set_position(t, arrival(o, t) + r.beyond, 0, 0);
    listen_for(o, t);
    step(o);
    EXPECT_EQ(reached(o), r.arrives);
    object_set_ids(o, 0, 0);
    o->state = t->state = kObjectVanished;
  }
  // Nothing to fly to: an own craft keeps COLLIDE and brakes to a halt; an AI object searches.
  CraftRecord* c = own_craft(13, "STINGRAY", Vec3{});
  c->object_class = &cls_;
  c->action = kActionCollide;
  c->order = kOrderSad;
  c->velocity = Vec3{8000, 0, 0};
  step(c);
  step(c);
  EXPECT_EQ(c->velocity.x, 2000);
  EXPECT_EQ(c->action, kActionCollide);
  EXPECT_EQ(c->steer_distance, 0);
  DynamicObject* o = fighter(Vec3{}, kOrderSad, kActionCollide);
  step(o);
  EXPECT_EQ(o->action, kActionTargetSearch);
}

// A team member (roster slot set) cannot walk to another open region: asked for its next
// navigation object it halts and has none, and its frame goes on with A of its own radius.
TEST_F(Actions, ATeamMemberSentToAnotherRegionHalts) {
  struct Row {
    const char* what;
    bool route;  // a route destination in another region, else a target there
  };
  const Row rows[] = {{"a route to another region", true}, {"a target in another open region", false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    DynamicObject* o = fighter(Vec3{}, kOrderSad, kActionPursue);
    o->roster_slot = 4;
    DynamicObject* t = hostile(Vec3{400000, 0, 0});
    object_set_target(o, t);
    if (r.route) {
      ASSERT_GT(g_region_count, 1);
      o->route_destination = 1;
    } else {
      t->region = &space_;
    }
    step(o);
    EXPECT_EQ(o->order, kOrderHold);
    EXPECT_EQ(o->target, nullptr);
    EXPECT_EQ(o->route_destination, -1);
    EXPECT_TRUE(o->flags & kObjectFlagGoalDropped);
    t->region = &region_;
    o->state = t->state = kObjectVanished;
  }
}

// ENTER ORBIT only without a target, ORBIT only with one; the orbit point runs on the circle;
// reaching it enters ORBIT and moves the map's view point. HALT keeps a FIXED ORBIT.
TEST_F(Actions, Orbits) {
  DynamicObject* o = fighter(Vec3{}, kOrderSad, kActionEnterOrbit);
  object_set_target(o, hostile(Vec3{900000, 0, 0}));
  step(o);
  EXPECT_EQ(o->action, kActionHalt);
  DynamicObject* p = fighter(Vec3{}, kOrderSad, kActionOrbit);
  step(p);
  EXPECT_EQ(p->action, kActionHalt);

  // Without a target the orbit point runs on the circle round the body the object orbits.
  DynamicObject* body = spawn("STATION", Vec3{});
  DynamicObject* e = fighter(Vec3{0, 500000, 0}, kOrderSad, kActionEnterOrbit);
  e->ai_reference = body;
  e->maneuver_point = Vec3{0, 500000 + 900000, 0};
  step(e);
  EXPECT_EQ(e->action, kActionEnterOrbit);
  EXPECT_NEAR(vec_length(e->maneuver_point.x, e->maneuver_point.y, e->maneuver_point.z), 8000000, 64);
  EXPECT_EQ(g_ai_steer_point.y, e->maneuver_point.y);
  // Reached: ORBIT, and the map's view point goes far above.
  object_set_position(e, 0, 8000000, 0);
  e->maneuver_point = Vec3{10, 8000000, 0};
  listen_for(e, body);
  step(e);
  EXPECT_EQ(e->action, kActionOrbit);
  EXPECT_EQ(g_tacops_centre.z, 500000000);
  EXPECT_TRUE(reached(e));

  // HALT keeps a FIXED ORBIT going: the object moves on round its circle.
  DynamicObject* h = fighter(Vec3{0, -600000, 0}, kOrderSad, kActionHalt);
  h->maneuver = kManeuverFixedOrbit;
  orbit_centre(h) = body;
  orbit_radius(h) = 600000;
  step(h);
  EXPECT_EQ(h->maneuver, kManeuverFixedOrbit);
  EXPECT_EQ(h->action, kActionHalt);
  EXPECT_NE(g_ai_position.x, 0);
  EXPECT_NEAR(vec_length(g_ai_position.x, g_ai_position.y, g_ai_position.z), 600000, 64);
}

// ESCORT steers to the formation point on its reference, rotated by the leader's orientation,
// and without a leader searches.
TEST_F(Actions, EscortSteersToTheFormationPoint) {
  DynamicObject* leader = spawn("STINGRAY", Vec3{100000, 0, 0}, Vec3{0, 1000, 0});
  leader->frame_start_position = leader->position;
  DynamicObject* o = fighter(Vec3{}, kOrderEscort, kActionEscort);
  o->leader = leader;
  o->formation_offset = Vec3{-3000, 2000, 0};
  step(o);
  EXPECT_EQ(o->target, leader);
  // Leader's axis 0 is +y and axis 1 is -x: (-3000, 2000, 0) lands at (-2000, -3000, 0).
  EXPECT_NEAR(g_ai_steer_point.x, 100000 - 2000, 10);
  EXPECT_NEAR(g_ai_steer_point.y, -3000, 10);
  // An escort reference beside the leader takes its place.
  DynamicObject* reference = spawn("STINGRAY", Vec3{0, 200000, 0});
  reference->frame_start_position = reference->position;
  o->former_leader = reference;
  step(o);
  EXPECT_EQ(o->target, reference);
  EXPECT_NEAR(g_ai_steer_point.x, -2000, 10);
  EXPECT_NEAR(g_ai_steer_point.y, 200000 - 3000, 10);
  o->leader = nullptr;
  step(o);
  EXPECT_EQ(o->action, kActionTargetSearch);
}

// A plan flown: several waypoints in reach pass in one frame; a repeating plan all in reach
// takes one pass per frame; the plan's end docks with the capital ship and radios PILOT_RTB1.
TEST_F(Actions, WaypointPlans) {
  CraftRecord* ship = own_craft(0, "DREADHULL", Vec3{0, 0, 5000000});
  CraftRecord* c = own_craft(1, "STINGRAY", Vec3{});
  c->object_class = &cls_;
  c->order = kOrderSad;
  c->action = kActionWayfollow;
  WaypointPlan& plan = waypoint_plans_data()[1];
  auto set = [&plan](int n, int32_t x, uint8_t task) {
    plan.kind[n] = kWaypointPosition;
    plan.position[n] = Vec3{x, 0, 0};
    plan.action[n] = task;
  };
  set(0, 1000, 201);
  set(1, 2000, 201);
  set(2, 900000, 201);
  set(3, 950000, 201);
  step(c);
  EXPECT_EQ(plan.progress, 1);
  EXPECT_EQ(g_ai_steer_point.x, 900000);

  // All in reach with a REPEAT: the frame ends after one pass.
  set(2, 3000, 201);
  set(3, 0, kWaypointTaskRepeat);
  plan.progress = -1;
  step(c);
  EXPECT_EQ(c->action, kActionWayfollow);
  EXPECT_GE(plan.progress, -1);
  EXPECT_LE(plan.progress, 2);

  // The end of the plan.
  waypoint_plan_reset(1);
  set(0, 1000, 201);
  set(1, 2000, 201);
  plan.progress = -1;
  step(c);
  EXPECT_EQ(c->order, kOrderReturnToBase);
  EXPECT_EQ(c->action, kActionCollide);
  EXPECT_EQ(c->target, ship);
  EXPECT_EQ(c->home_base, ship);
  EXPECT_EQ(radio_calls(1, "PILOT_RTB1"), 1);

  // No plan: an AI object searches.
  DynamicObject* o = fighter(Vec3{}, kOrderSad, kActionWayfollow);
  step(o);
  EXPECT_EQ(o->action, kActionTargetSearch);
}

// LEAVE PLANET climbs and, at 450,000, comes out in the space region above at its orbit point.
TEST_F(Actions, LeavePlanetReachesSpace) {
  space_.loaded = 1;
  Mesh* group = mesh_new();
  space_.group = group;
  region_.surface_kind = 7;
  region_.parent = &space_;
  DynamicObject* o = fighter(Vec3{0, 0, 449999}, kOrderSad, kActionLeavePlanet);
  o->maneuver_point = Vec3{0, 300000, 0};
  step(o);
  EXPECT_EQ(o->action, kActionLeavePlanet);
  EXPECT_EQ(g_ai_steer_point.z, 449999 + 540000);
  EXPECT_EQ(o->region, &region_);
  object_set_position(o, 0, 0, 450000);
  step(o);
  EXPECT_EQ(o->action, kActionTargetSearch);
  EXPECT_EQ(o->region, &space_);
  EXPECT_EQ(g_ai_position.y, 300000);
  region_remove_object(&space_, o, 0);
  dynamic_free(o);
  delete o;
  region_.surface_kind = 0;
  region_.parent = nullptr;
  space_.group = nullptr;
  mesh_free(group);
}

}  // namespace
