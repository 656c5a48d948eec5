// Arrival by working order, planetfall and the waypoint tasks, in the starter world's EARTHZ
// and MARSZ: each test calls object_arrive, object_enter_planet or waypoint_task_run directly,
// as the action level does.
#include <cmath>
#include <string>

#include "ai/ai.h"
#include "host/crt.h"
#include "tests/game/world/transit_fixture.h"
#include "world/orders.h"
#include "world/probes.h"

namespace {

class Arrival : public StarterRegions {
 protected:
  void SetUp() override {
    StarterRegions::SetUp();
    waypoint_plans_reset();
    g_ai_position = Vec3{};
    gate_ = item(earth_, "GATE-MARS")->static_object;
    planet_ = item(earth_, "EARTH")->static_object;
  }
  void TearDown() override {
    waypoint_plans_reset();
    g_ai_position = Vec3{};
    g_ai_zero_speed = 0;
    StarterRegions::TearDown();
  }
  DynamicObject* raider(const Vec3& at = Vec3{}, int order = kOrderSad) {
    DynamicObject* o = flying(earth_, "STINGRAY", at);
    o->race = kHostileRace;
    o->order = static_cast<uint8_t>(order);
    o->action = kActionCollide;
    return o;
  }
  DynamicObject* pod(const Vec3& at, int16_t item, int16_t count) {
    DynamicObject* p = flying(earth_, "CARGO", at);
    p->cargo = new CargoEntry[1]{{item, count}};
    p->cargo_count = 1;
    return p;
  }
  static bool gone(const SpaceObject* o) { return o->state == kObjectVanished; }

  SpaceObject* gate_ = nullptr;
  SpaceObject* planet_ = nullptr;
};

// Nothing arrives at nothing or at the dead; reaching the next navigation object passes the
// gate whatever the order, and a JUMP whose target was the gate halts there.
TEST_F(Arrival, TheNextNavigationObjectCountsAsAJump) {
  DynamicObject* o = raider(Vec3{3000000, 1000000, 3000}, kOrderReturnToBase);
  o->nav_object = gate_;
  object_arrive(o, nullptr);
  EXPECT_EQ(o->region, earth_);
  DynamicObject* dead = raider(Vec3{0, 0, 0});
  dead->state = 5;
  object_arrive(o, dead);
  EXPECT_EQ(o->region, earth_);

  object_arrive(o, gate_);
  EXPECT_EQ(o->region, mars_) << "a docking craft on a route first passes its gates";
  EXPECT_EQ(o->order, kOrderReturnToBase);
  EXPECT_NE(o->nav_object, gate_);

  DynamicObject* j = raider(Vec3{3000000, 1000000, 3000}, kOrderJump);
  object_set_target(j, gate_);
  object_arrive(j, gate_);
  EXPECT_EQ(j->region, mars_);
  EXPECT_EQ(j->action, kActionHalt);
  EXPECT_EQ(j->target, nullptr);

  // A planet is entered by planetfall, not passed as a gate.
  DynamicObject* p = raider(Vec3{}, kOrderJump);
  object_set_target(p, planet_);
  object_arrive(p, planet_);
  EXPECT_EQ(p->region, earth_);
  EXPECT_EQ(p->action, kActionCollide);
}

// SWEEP with parameter 4 picks cargo up and nothing else; RTB docks with what it reached, or
// passes a static object as a gate.
TEST_F(Arrival, SweepLoadsCargoAndDockingNeedsADynamicObject) {
  DynamicObject* sweeper = raider(Vec3{}, kOrderSweep);
  sweeper->order_param = 4;
  DynamicObject* empty = raider(Vec3{50000, 0, 0});
  object_set_target(sweeper, empty);
  object_arrive(sweeper, empty);
  EXPECT_FALSE(gone(empty));
  EXPECT_EQ(sweeper->order, kOrderSweep);
  DynamicObject* full = pod(Vec3{60000, 0, 0}, 3, 5);
  object_set_target(sweeper, full);
  object_arrive(sweeper, full);
  EXPECT_TRUE(gone(full)) << "the pod is emptied into the sweeper";
  ASSERT_EQ(sweeper->cargo_count, 1);
  EXPECT_EQ(sweeper->cargo[0].count, 5);
  // Another parameter: a SWEEP arrival does nothing.
  DynamicObject* other = pod(Vec3{70000, 0, 0}, 3, 5);
  sweeper->order_param = 5;
  object_set_target(sweeper, other);
  object_arrive(sweeper, other);
  EXPECT_FALSE(gone(other));

  DynamicObject* base = flying(earth_, "STINGRAY", Vec3{-50000, 0, 0});
  DynamicObject* docker = raider(Vec3{-52000, 0, 0}, kOrderReturnToBase);
  docker->dock_stay_ms = 0;
  object_arrive(docker, base);
  EXPECT_TRUE(gone(docker)) << "docked with no stay: it vanishes";

  DynamicObject* to_gate = raider(Vec3{3000000, 1000000, 3000}, kOrderReturnToBase);
  object_set_target(to_gate, gate_);
  object_arrive(to_gate, gate_);
  EXPECT_EQ(to_gate->region, mars_);
  EXPECT_EQ(to_gate->action, kActionCollide) << "only a JUMP halts at its gate";
}

// CAPTURE takes the goal only when it is the dock target too, dynamic, disabled and free of
// its capture timer; otherwise it docks as RTB would.
TEST_F(Arrival, CaptureNeedsADisabledGoalThatIsTheDockTarget) {
  struct Row {
    const char* what;
    bool goal, dock_target, disabled;
    int32_t timer;
    bool captured;
  };
  const Row rows[] = {
      {"all met", true, true, true, 0, true},       {"not the goal", false, true, true, 0, false},
      {"not the dock target", true, false, true, 0, false}, {"not disabled", true, true, false, 0, false},
      {"timer runs", true, true, true, 1000, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    DynamicObject* prize = raider(Vec3{0, 100000, 0});
    DynamicObject* o = flying(earth_, "STINGRAY", Vec3{0, 102000, 0});
    o->race = kOurRace;
    o->order = kOrderCapture;
    o->dock_stay_ms = -1;
    if (r.goal) o->goal = prize;
    if (r.dock_target) o->home_base = prize;
    if (r.disabled) prize->disabled = kObjectDisabled;
    prize->condition_freeze_ms = r.timer;
    object_arrive(o, prize);
    EXPECT_EQ(prize->race == kOurRace, r.captured);
    EXPECT_EQ(o->out_of_play_ms, r.captured ? 900000 : INT32_MAX) << "a capture stays docked 15 minutes";
    EXPECT_EQ(o->state, kObjectDocked) << "docks either way";
  }
}

// RECOVER: nothing without a target; a pod is loaded and the craft goes back to its plan,
// unless its hold filled up and sent it home.
TEST_F(Arrival, RecoverLoadsAndGoesBackToThePlanUnlessTheHoldFilled) {
  DynamicObject* idle = raider(Vec3{}, kOrderRecover);
  object_arrive(idle, planet_);
  EXPECT_EQ(idle->order, kOrderRecover);

  DynamicObject* shuttle = flying(earth_, "SHUTTLE1", Vec3{0, 200000, 0}, kShuttleFirst);
  shuttle->order = kOrderRecover;
  shuttle->maneuver = kManeuverNone;
  DynamicObject* small = pod(Vec3{0, 201000, 0}, 3, 1);
  object_set_target(shuttle, small);
  object_arrive(shuttle, small);
  EXPECT_TRUE(gone(small));
  EXPECT_EQ(shuttle->order, kOrderNone);
  EXPECT_EQ(shuttle->action, kActionWayfollow);
  EXPECT_EQ(shuttle->maneuver, kManeuverFollow);
  EXPECT_EQ(shuttle->target, nullptr);

  shuttle->order = kOrderRecover;
  DynamicObject* heavy = pod(Vec3{0, 202000, 0}, 3, 30000);
  object_set_target(shuttle, heavy);
  object_arrive(shuttle, heavy);
  EXPECT_FALSE(gone(heavy)) << "what did not fit stays in the pod";
  EXPECT_EQ(shuttle->order, kOrderReturnToBase);
  EXPECT_NE(shuttle->action, kActionWayfollow);
}

// LEAVE: the news goes out; without a route an object with a target vanishes and one without
// flees; with a route it moves into the route's region at one of its jump points and takes up
// its start orders or searches.
TEST_F(Arrival, LeaveWithAndWithoutARoute) {
  DynamicObject* with_target = raider(Vec3{}, kOrderLeave);
  object_set_target(with_target, planet_);
  object_arrive(with_target, planet_);
  EXPECT_TRUE(gone(with_target));
  const std::string text = g_text_buffer;
  EXPECT_NE(text.find(" DYN_TAC_LEFT EARTH"), std::string::npos) << text;
  EXPECT_EQ(text.size(), text.find(" DYN_TAC_LEFT EARTH") + 19) << "the trailing Z is cut";

  DynamicObject* home = flying(earth_, "STINGRAY", Vec3{0, -300000, 0});
  home->race = kHostileRace;
  DynamicObject* fleeing = raider(Vec3{0, -290000, 0}, kOrderLeave);
  fleeing->owner = home;
  DynamicObject* planet_dummy = raider(Vec3{0, -280000, 0});
  object_arrive(fleeing, planet_dummy);
  EXPECT_FALSE(gone(fleeing)) << "no target: it flees";
  EXPECT_EQ(fleeing->order, kOrderReturnToBase);

  DynamicObject* routed = raider(Vec3{123456, 0, 0}, kOrderLeave);
  routed->route_destination = mars_->index;
  object_set_target(routed, planet_);
  crt_srand(3);
  object_arrive(routed, planet_);
  EXPECT_EQ(routed->region, mars_);
  EXPECT_EQ(routed->route_destination, -1);
  EXPECT_EQ(routed->action, kActionTargetSearch);
  bool at_jump = false;
  for (int i = 0; i < mars_->nav_count; ++i) {
    const NavItem& n = mars_->nav_items[i];
    if (n.type < 4 || n.type > 6 || !n.static_object) continue;
    const Vec3 p = object_world_position(n.static_object);
    at_jump |= p.x == routed->position.x && p.y == routed->position.y && p.z == routed->position.z;
  }
  EXPECT_TRUE(at_jump) << routed->position.x << " " << routed->position.y;
  EXPECT_EQ(routed->placement.m[0][3], routed->position.x);
  EXPECT_EQ(g_ai_position.x, routed->position.x);
}

// TOW at its destination by the parameter's low 16 bits: 1 lets go and holds, 2 docks with the
// tow, which goes aboard with it, 3 stays with the destination as leader, anything else lets go, docks the towed
// object and goes home. A refused delivery keeps the tow; reaching anything else goes back to
// the plan.
TEST_F(Arrival, TowDeliveryByItsParameter) {
  struct Row {
    int32_t param;
    bool released, tower_docked, towed_docked, leads;
    int order;
  };
  const Row rows[] = {
      {1, true, false, false, false, kOrderHold},
      {0x50002, true, true, true, false, kOrderTow},
      {3, true, false, true, true, kOrderTow},
      {7, true, false, true, false, kOrderReturnToBase},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "parameter " << r.param);
    DynamicObject* home = flying(earth_, "STINGRAY", Vec3{0, 400000, 0});
    home->race = kOurRace;
    home->dock_stay_ms = -1;
    DynamicObject* tug = flying(earth_, "STINGRAY", Vec3{0, 402000, 0});
    tug->race = kOurRace;
    tug->owner = home;
    DynamicObject* wreck = raider(Vec3{0, 404000, 0});
    object_order_tow(tug, wreck, home);
    wreck->towed_by = tug;
    tug->order_param = r.param;
    tug->dock_stay_ms = -1;
    wreck->dock_stay_ms = -1;
    object_arrive(tug, home);
    EXPECT_EQ(tug->tow == nullptr, r.released);
    EXPECT_EQ(wreck->towed_by == nullptr, r.released);
    EXPECT_EQ(tug->state == kObjectDocked, r.tower_docked);
    EXPECT_EQ(wreck->state == kObjectDocked, r.towed_docked);
    EXPECT_EQ(tug->leader == home && tug->former_leader == home && tug->target == home, r.leads);
    EXPECT_EQ(tug->order, r.order);
    EXPECT_EQ(tug->tow_next, nullptr);
    EXPECT_EQ(tug->order_param, 0);
  }

  // A shuttle may not bring a stranger aboard the capital ship: the tow stays.
  DynamicObject* shuttle = flying(earth_, "SHUTTLE1", Vec3{100000, 205000, 0}, kShuttleFirst);
  DynamicObject* stranger = raider(Vec3{100000, 207000, 0});
  object_order_tow(shuttle, stranger, ship_craft_);
  stranger->towed_by = shuttle;
  shuttle->order_param = 2 << 16;
  object_arrive(shuttle, ship_craft_);
  EXPECT_EQ(shuttle->tow, stranger);
  EXPECT_EQ(shuttle->tow_next, ship_craft_) << "refused: nothing more happens";

  // Something else reached: an own craft towing drops its shields and follows its plan again.
  shuttle->order = kOrderTow;
  auto* shuttle_craft = static_cast<CraftRecord*>(shuttle);
  shuttle_craft->shield_setting = 100;
  shuttle_craft->shield_energy = 50;
  object_arrive(shuttle, planet_);
  EXPECT_EQ(shuttle_craft->shield_setting, 0);
  EXPECT_EQ(shuttle->order, kOrderNone);
  EXPECT_EQ(shuttle->action, kActionWayfollow);
  EXPECT_EQ(shuttle->target, nullptr);
  // A tow that hangs on another tower: nothing happens.
  DynamicObject* other = raider(Vec3{0, 0, 50000}, kOrderTow);
  other->tow = stranger;
  object_set_target(other, stranger);
  object_arrive(other, planet_);
  EXPECT_EQ(other->order, kOrderTow);
  EXPECT_EQ(other->target, stranger);
}

// Planetfall: only from the planet's region and inside 4,500,000; a LEAVE object vanishes; the
// entry point lies 31,500 + rand() % 9000 beyond the aim point, which is (0, 0, 21888), the
// target's position or the plan's next waypoint, the last that applies winning.
TEST_F(Arrival, PlanetfallRangeAimAndEntryPoint) {
  DynamicObject* far = raider(Vec3{}, kOrderSad);
  EXPECT_EQ(object_enter_planet(far, planet_, 4500000, nullptr), 0);
  EXPECT_EQ(far->region, earth_);
  far->region = mars_;
  EXPECT_EQ(object_enter_planet(far, planet_, 100, nullptr), 0);
  far->region = earth_;
  DynamicObject* leaving = raider(Vec3{}, kOrderLeave);
  EXPECT_EQ(object_enter_planet(leaving, planet_, 100, nullptr), 1);
  EXPECT_TRUE(gone(leaving));
  EXPECT_EQ(leaving->region, earth_);

  DynamicObject* target = raider(Vec3{500000, 600000, 0});
  WaypointPlan& plan = waypoint_plans_data()[1];
  plan.kind[0] = kWaypointPosition;
  plan.position[0] = Vec3{-200000, -300000, 40000};
  plan.region[0] = earth_;
  plan.action[0] = kWaypointTaskProceed;
  plan.progress = -1;
  struct Row {
    bool target, plan;
    Vec3 aim;
  };
  const Row rows[] = {{false, false, Vec3{0, 0, 0}},
                      {true, false, Vec3{500000, 600000, 0}},
                      {true, true, Vec3{-200000, -300000, 0}}};
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "target " << r.target << " plan " << r.plan);
    DynamicObject* o = raider(Vec3{0, 0, 100000}, kOrderEnterAtmosphere);
    if (r.target) object_set_target(o, target);
    crt_srand(11);
    const int dx = crt_rand() % 9000, dy = crt_rand() % 9000;
    const Vec3 aim = r.plan ? waypoint_position(&plan, o, 0) : r.aim;
    crt_srand(11);
    g_ai_zero_speed = 1;
    ASSERT_EQ(object_enter_planet(o, planet_, 4499999, r.plan ? &plan : nullptr), 1);
    RegionRecord* surface = o->region;
    ASSERT_NE(surface, earth_);
    EXPECT_STREQ(surface->locale_name, "EARTHP");
    EXPECT_EQ(o->position.x, aim.x + 31500 + dx);
    EXPECT_EQ(o->position.y, aim.y + 31500 + dy);
    EXPECT_EQ(o->position.z, 18000);
    EXPECT_EQ(o->order, kOrderSad) << "ENTER ATMOSPHERE becomes SAD";
    EXPECT_EQ(g_ai_zero_speed, 0);
    EXPECT_EQ(o->speed, 0);
    EXPECT_EQ(g_ai_position.x, o->position.x);
    // Heading down toward the aim point at 16200, at 250,000.
    const Vec3 v = o->velocity;
    EXPECT_NEAR(vec_length(v.x, v.y, v.z), 250000, 50);
    EXPECT_LT(v.x, 0);
    EXPECT_LT(v.z, 0);
  }
  EXPECT_NE(debug_log_text().find(" entered planet at:"), std::string::npos);
  EXPECT_NE(debug_log_text().find(" on planet at:"), std::string::npos);
}

// Two craft that come down with neither target nor waypoint draw their entry points beside one
// aim point: the second, whose draws give the very point where the first still waits, comes in
// clear of it, and its line toward the aim point passes it by; a third comes in clear of both.
TEST_F(Arrival, PlanetfallBesideACraftThatCameDownBefore) {
  DynamicObject* first = flying(earth_, "SHUTTLE1", Vec3{0, 0, 100000});
  first->order = kOrderEnterAtmosphere;
  crt_srand(23);
  ASSERT_EQ(object_enter_planet(first, planet_, 100, nullptr), 1);
  const Vec3 spot = first->position;
  for (const char* cls : {"INTERCEPTOR", "SHUTTLE1"}) {
    SCOPED_TRACE(cls);
    DynamicObject* next = flying(earth_, cls, Vec3{0, 0, 100000});
    next->order = kOrderEnterAtmosphere;
    crt_srand(23);
    ASSERT_EQ(object_enter_planet(next, planet_, 100, nullptr), 1);
    ASSERT_EQ(next->region, first->region);
    EXPECT_EQ(next->position.z, 18000);
    // Clear of every craft already down: both radii and more between them.
    for (const DynamicObject* o = next->region->objects; o; o = static_cast<const DynamicObject*>(o->next)) {
      if (o == next) continue;
      const Vec3 d = vec_sub(next->position, o->position);
      EXPECT_GT(vec_length(d.x, d.y, d.z), next->radius + o->radius + 4000) << object_name(o);
    }
    // Its way toward the aim point (0, 0) misses the first craft.
    const double ex = next->position.x, ey = next->position.y;
    const double across = std::abs(ex * spot.y - ey * spot.x) / std::hypot(ex, ey);
    EXPECT_GT(across, next->radius + first->radius) << "the first craft lies on its way down";
    // Still beside the aim point's spread, not thrown far off.
    EXPECT_LT(std::hypot(ex - spot.x, ey - spot.y), 9000.0 * 3);
  }
}

// A route into a surface region of this one leads to its planet: a craft on it goes down there.
TEST_F(Arrival, ARouteIntoTheSurfaceLeadsThroughItsPlanet) {
  DynamicObject* shuttle = flying(earth_, "SHUTTLE1", Vec3{}, kShuttleFirst);
  RegionRecord* surface = region_find("EARTHP");
  ASSERT_NE(surface, nullptr);
  shuttle->route_destination = surface->index;
  EXPECT_EQ(object_next_nav_object(shuttle), planet_);
  EXPECT_EQ(shuttle->nav_region, surface);
  // MARSP is entered from MARSZ: from here the route leads to the Mars gate.
  DynamicObject* other = flying(earth_, "SHUTTLE1", Vec3{}, kShuttleFirst + 1);
  other->route_destination = region_find("MARSP")->index;
  EXPECT_EQ(object_next_nav_object(other), gate_);
}

// Only an interceptor's pilot calls the planetfall, and a craft remembers where it came from.
TEST_F(Arrival, PlanetfallCallIsAnInterceptorsAndTheWayBackIsKept) {
  DynamicObject* ic = flying(earth_, "INTERCEPTOR", Vec3{}, 1);
  ic->order = kOrderSad;
  const int before = radio_calls(1, "PILOT_PLANETFALL");
  ASSERT_EQ(object_enter_planet(ic, planet_, 0, nullptr), 1);
  EXPECT_EQ(radio_calls(1, "PILOT_PLANETFALL"), before + 1);
  EXPECT_EQ(static_cast<CraftRecord*>(ic)->destination_point.x, object_world_position(planet_).x);
  DynamicObject* shuttle = flying(earth_, "SHUTTLE1", Vec3{}, kShuttleFirst);
  ASSERT_EQ(object_enter_planet(shuttle, planet_, 0, nullptr), 1);
  EXPECT_EQ(radio_calls(1, "PILOT_PLANETFALL"), before + 1);
}

// The tasks: WAIT holds and prompts at most once per two game minutes; HALT holds in silence
// and slows; the others let the plan move on, and a team put down waits while people are in
// the shuttle.
TEST_F(Arrival, WaypointTasksAndTheirResults) {
  DynamicObject* shuttle = flying(earth_, "SHUTTLE1", Vec3{}, kShuttleFirst);
  WaypointPlan& plan = waypoint_plans_data()[kShuttleFirst];
  plan.progress = -1;
  auto task = [&](int code) {
    plan.action[0] = static_cast<uint8_t>(code);
    return waypoint_task_run(shuttle, &plan);
  };
  // The prompt names the plan's selector label, SC1 for the first shuttle's.
  const std::string prompt = "SC1 DYN_TAC_ORDERS?";
  g_game_minutes = 5;
  flush_posts();
  EXPECT_EQ(task(202), 0);
  EXPECT_EQ(plan.reminder_minute, 6);
  EXPECT_EQ(task(202), 0);
  g_game_minutes = 6;
  EXPECT_EQ(task(202), 0);
  EXPECT_EQ(system_posts(prompt), 1);
  g_game_minutes = 7;
  EXPECT_EQ(task(202), 0);
  EXPECT_EQ(system_posts(prompt), 2);

  shuttle->velocity = Vec3{1000, -2000, 30};
  shuttle->steer_distance = 77;
  EXPECT_EQ(task(237), 0);
  EXPECT_EQ(shuttle->velocity.x, 500);
  EXPECT_EQ(shuttle->velocity.y, -1000);
  EXPECT_EQ(shuttle->steer_distance, 0);

  for (int code : {200, 201, 203, 211, 212, 214, 215, 218, 221, 222, 225, 236, 238})
    EXPECT_EQ(task(code), 1) << code;

  // Team: nobody in the shuttle lets the plan go on; a crew member aboard starts the deployment.
  for (int16_t k = 0; k < kShuttleCrewPlaces; ++k)
    ASSERT_EQ(g_player_ship->FindShuttleCrew(0, k), kNoPerson) << "a new career's shuttle is empty";
  EXPECT_EQ(task(213), 1);
  CrewMember* marine = g_player_ship->roster[kFirstMarine];
  marine->SetPost(kPostShuttle);
  ASSERT_NE(g_player_ship->FindShuttleCrew(0, 0), kNoPerson);
  shuttle->gun_timer = 0;
  EXPECT_EQ(task(213), 0);
  EXPECT_EQ(shuttle->action, kActionDeployTeam);
  EXPECT_EQ(shuttle->gun_timer, 500);
}

}  // namespace
