// Transit scenes, the orbit and the proximity check on the starter world: each phase's length
// and final action, the announcements and warnings of each kind of navigation item, the gates
// passed on the way, the black hole, the region's edge, the climb from a surface and the orbit
// of the capital ship.
#include <gtest/gtest.h>

#include "ai/ai.h"
#include "cockpit/cockpit.h"
#include "render/scene.h"
#include "shell/keys.h"
#include "shell/mainloop.h"
#include "transit_fixture.h"
#include "world/playercraft.h"
#include "world/transit.h"

namespace {

class TransitScene : public StarterRegions {
 protected:
  void SetUp() override {
    StarterRegions::SetUp();
    g_proximity_quiet_ms = 0;
    g_wormhole_pull = 0;
    ship_craft_->velocity = Vec3{};
  }
  void TearDown() override {
    g_transit_phase = 0;
    g_transit_timer = 0;
    g_external_camera = 0;
    g_view_object = nullptr;
    g_proximity_quiet_ms = 0;
    g_wormhole_pull = 0;
    for (int n = 0; n < kWaypointPlans; ++n) waypoint_plan_reset(n);
    StarterRegions::TearDown();
  }
  static Vec3 at_of(const NavItem* i) { return matrix_column(i->static_object->placement, 3); }
  // The capital ship put at the offset from the item, in the item's region.
  void ship_near(RegionRecord* r, const char* name, const Vec3& offset) {
    if (ship_craft_->region != r) move_ship_to(r);
    object_place_facing(ship_craft_, vec_add(at_of(item(r, name)), offset), Vec3{});
    quiet();
  }
  // Runs n frames of the scene clock at 100 ms.
  static void frames(int n) {
    for (int i = 0; i < n; ++i) transit_sequence_update();
  }
  static std::string text(const char* token) { return translate(token); }
};

// The first item within its announcing range is announced once by its kind, and the next
// announcement waits for the quiet time.
TEST_F(TransitScene, EachItemIsAnnouncedOnceByItsKind) {
  RegionRecord* centauri = region_load(region_find("CENTAURIZ"), 1, 1);
  struct Row {
    RegionRecord* region;
    const char* item;
    Vec3 away;
    std::vector<Said> said;
  };
  const Row rows[] = {
      {earth_, "EARTH", {0, 0, -9900000}, {{0, text("TRANSIT_NEAR_TO_PLANET") + " EARTH", "", 1000}}},
      {centauri, "PROXIMA", {0, 0, -9900000}, {{0, text("TRANSIT_NEAR_TO_MOON") + " PROXIMA", "", 1000}}},
      {earth_, "GATE-MARS", {0, 0, 250000}, {{4, text("TRANSIT_NEAR_TO_JUMPGATE"), "", 1000}}},
      {earth_, "EDDY", {0, 0, 250000}, {{4, text("TRANSIT_NEAR_TO_FLUXFIELD"), "", 1000}}},
      {mars_, "PASSAGE-XC1", {0, 0, 250000}, {{4, text("TRANSIT_NEAR_TO_WORMHOLE"), "", 1000}}},
      {mars_, "BELT", {0, 0, 250000}, {}},
      {earth_, "ASTCOMHQ", {-150000, -250000, 0}, {}}  // away from the gate beside it,
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.item);
    ship_near(r.region, r.item, r.away);
    g_proximity_quiet_ms = 0;
    transit_proximity_update();
    EXPECT_EQ(said(), r.said);
    EXPECT_EQ(item(r.region, r.item)->group_word, 1);
    EXPECT_EQ(g_proximity_quiet_ms, r.said.empty() ? 0 : 5000);
    quiet();
    g_proximity_quiet_ms = 0;
    transit_proximity_update();
    EXPECT_TRUE(said().empty()) << "announced once";
  }
  EXPECT_EQ(ship_craft_->planet_nav_item, item(centauri, "PROXIMA")) << "the planetary item near the craft";
}

TEST_F(TransitScene, AnAnnouncementWaitsForTheQuietTime) {
  ship_near(earth_, "EDDY", Vec3{0, 0, 250000});
  g_proximity_quiet_ms = 1;
  transit_proximity_update();
  EXPECT_TRUE(said().empty());
  EXPECT_EQ(item(earth_, "EDDY")->group_word, 0) << "still to be announced";
  g_proximity_quiet_ms = 0;
  transit_proximity_update();
  EXPECT_EQ(said().size(), 1u);
}

// Within the warning range: a message, the quiet time, and near a wormhole a pull on the roll
// that stays while the quiet time holds the message back.
TEST_F(TransitScene, CloseToAJumpPointWarnsAndAWormholePulls) {
  ship_near(earth_, "GATE-MARS", Vec3{0, 0, 150000});
  transit_proximity_update();
  EXPECT_EQ(said(), (std::vector<Said>{{0, text("TRANSIT_CLOSE_TO_JUMPGATE"), "", 1000}}));
  EXPECT_EQ(g_proximity_quiet_ms, 5000);
  EXPECT_EQ(g_wormhole_pull, 0);

  ship_near(mars_, "PASSAGE-XC1", Vec3{0, 0, 150000});
  g_proximity_quiet_ms = 0;
  transit_proximity_update();
  EXPECT_EQ(said(), (std::vector<Said>{{0, text("TRANSIT_CLOSE_TO_WORMHOLE"), "", 1000}}));
  EXPECT_EQ(g_wormhole_pull, (20000000 - 150000) / 50000);
  quiet();
  g_wormhole_pull = 0;
  transit_proximity_update();
  EXPECT_TRUE(said().empty());
  EXPECT_EQ(g_wormhole_pull, (20000000 - 150000) / 50000);
}

// The warning is said once an approach: not again while the craft stays within the range (a
// flight round the gate), again once it has left the range and comes back.
TEST_F(TransitScene, TheWarningIsSaidOnceAnApproach) {
  const std::vector<Said> warning{{0, text("TRANSIT_CLOSE_TO_JUMPGATE"), "", 1000}};
  struct Step {
    Vec3 at;
    bool warned;
  } const steps[] = {{{0, 0, 150000}, true}, {{0, 150000, 0}, false}, {{0, 0, 110000}, false},
                     {{0, 0, 250000}, false}, {{0, 0, 180000}, true}};
  item(earth_, "GATE-MARS")->group_word = 1;  // announced already, out at the near range
  for (const Step& step : steps) {
    ship_near(earth_, "GATE-MARS", step.at);
    g_proximity_quiet_ms = 0;
    transit_proximity_update();
    EXPECT_EQ(said(), step.warned ? warning : std::vector<Said>{}) << step.at.x << " " << step.at.y << " " << step.at.z;
  }
}

// A gate within 100,000 is passed only flown to unarmed: as the craft's target, or on
// autopilot with the plan's next waypoint at hand.
TEST_F(TransitScene, AGateIsPassedOnlyWhenFlownToUnarmed) {
  struct Row {
    const char* why;
    bool target, fly_to, armed, autopilot, plan;
    bool passes;
  };
  const Row rows[] = {
      {"its target, flown to", true, true, false, false, false, true},
      {"armed", true, true, true, false, false, false},
      {"not flown to", true, false, false, false, false, false},
      {"on autopilot toward the next waypoint", false, true, false, true, true, true},
      {"on autopilot without a plan", false, true, false, true, false, false},
      {"with a plan but flown by hand", false, true, false, false, true, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.why);
    ship_near(earth_, "GATE-MARS", Vec3{0, 0, 60000});
    SpaceObject* gate = item(earth_, "GATE-MARS")->static_object;
    object_set_target(ship_craft_, r.target ? gate : nullptr);
    ship_craft_->fly_to_target = r.fly_to;
    ship_craft_->armed = r.armed;
    ship_craft_->control_mode = r.autopilot ? 1 : 0;
    waypoint_plan_reset(kCraftCapitalShip);
    if (r.plan) {
      WaypointPlan& plan = waypoint_plans_data()[kCraftCapitalShip];
      plan.kind[0] = kWaypointObject;
      plan.object[0] = gate;
      plan.progress = -1;
    }
    transit_proximity_update();
    EXPECT_EQ(ship_craft_->region, r.passes ? mars_ : earth_);
  }
}

// A black hole hurts the craft every frame it is checked; its voice waits for the quiet time.
TEST_F(TransitScene, ABlackHoleHitsEveryFrame) {
  NavItem* eddy = item(earth_, "EDDY");
  eddy->type = 7;
  ship_near(earth_, "ASTCOMHQ", Vec3{0, 0, 5000000});
  for (int frame = 0; frame < 3; ++frame) transit_proximity_update();
  eddy->type = 5;
  const std::string log = new_log();
  int hits = 0;
  for (size_t at = log.find("100 unit hit on"); at != std::string::npos; at = log.find("100 unit hit on", at + 1)) ++hits;
  EXPECT_EQ(hits, 3) << log;
  EXPECT_NE(log.find(" by blackhole\n"), std::string::npos) << log;
  const std::vector<std::string> voices = queued_voices();
  EXPECT_EQ(std::count(voices.begin(), voices.end(), "DHV7.WAV"), 1) << "once in the quiet time";
  EXPECT_EQ(g_proximity_quiet_ms, 3000);
}

// Beyond the region's edge a craft in space falls into null space; one on a surface that climbs
// too high starts its climb back to space.
TEST_F(TransitScene, TheEdgeOfSpaceAndTheCeilingOfASurface) {
  object_place_facing(ship_craft_, Vec3{805306369, 0, 0}, Vec3{});
  transit_proximity_update();
  EXPECT_STREQ(ship_craft_->region->locale_name, "NULSPACE");

  RegionRecord* surface = region_load(region_find("EARTHP"), 1, 1);
  object_change_region(ship_craft_, Vec3{0, 0, 1800000}, Vec3{1000, 0, 1800000}, ship_craft_->region, surface);
  ship_craft_->destination_point = at_of(item(earth_, "EARTH"));
  ship_craft_->approach_point = vec_add(ship_craft_->destination_point, Vec3{0, 0, 5500000});
  transit_proximity_update();
  EXPECT_EQ(ship_craft_->region, surface) << "not above the ceiling yet";
  ship_craft_->position.z = 1800001;
  transit_proximity_update();
  EXPECT_EQ(ship_craft_->region, earth_);
  EXPECT_EQ(g_transit_phase, kTransitClimb);
}

// The capital ship on autopilot toward the planet it has as its HUD target asks for an orbit
// in the warning range; any other craft there is warned. A planet the station table names is
// docked at, not orbited: the starter planets are renamed for the orbit.
TEST_F(TransitScene, TheCapitalShipAsksForAnOrbitOnItsWayIn) {
  NavItem* earth = item(earth_, "EARTH");
  ship_near(earth_, "EARTH", Vec3{-4700000, 0, 0});
  ship_craft_->hud_target = earth->static_object;
  ship_craft_->control_mode = 1;
  transit_proximity_update();
  EXPECT_EQ(ship_craft_->orbit_request, 0) << "a station-table planet";
  g_proximity_quiet_ms = 0;
  const char* name = earth->name1;
  earth->name1 = "KESTREL IV";
  transit_proximity_update();
  earth->name1 = name;
  EXPECT_EQ(ship_craft_->orbit_request, 1);
  EXPECT_EQ(ship_craft_->target, ship_craft_);
  EXPECT_EQ(ship_craft_->ai_reference, earth->static_object);
  EXPECT_EQ(ship_craft_->maneuver, kManeuverFollow);
  EXPECT_EQ(ship_craft_->maneuver_value, 6000000);
  EXPECT_EQ(ship_craft_->speed, 400);
  EXPECT_EQ(g_proximity_quiet_ms, 0);
  EXPECT_NEAR(vec_length(ship_craft_->maneuver_point.x - at_of(earth).x, ship_craft_->maneuver_point.y - at_of(earth).y,
                         ship_craft_->maneuver_point.z - at_of(earth).z),
              6000000, 8);
  // Closer in, the orbit asked for keeps the ship out of the approach.
  ship_near(earth_, "EARTH", Vec3{-4400000, 0, 0});
  transit_proximity_update();
  EXPECT_EQ(g_transit_phase, 0);

  ship_craft_->orbit_request = 0;
  ship_craft_->control_mode = 0;
  ship_near(earth_, "EARTH", Vec3{-4700000, 0, 0});
  ship_craft_->velocity = Vec3{20000, 0, 0};
  transit_proximity_update();
  EXPECT_EQ(ship_craft_->orbit_request, 0);
  EXPECT_EQ(said(), (std::vector<Said>{{0, text("TRANSIT_CLOSE_TO_PLANET"), "", 1000}}));
  EXPECT_EQ(g_proximity_quiet_ms, 5000);
}

// The navigator says the planet is close to a craft whose course takes it into the approach: one
// that lies in the warning range, passes by (closing in for a while, or not) or turns away
// hears nothing, and the quiet time stays free for the other warnings.
TEST_F(TransitScene, ThePlanetIsCloseOnlyToACraftComingIn) {
  struct Way {
    const char* what;
    Vec3 velocity;
    bool said;
  } ways[] = {
      {"coming in", {20000, 0, 0}, true},          {"coming in aslant", {20000, 8000, -3000}, true},
      {"lying still", {0, 0, 0}, false},           {"passing by", {0, 25000, 0}, false},
      {"closing, to pass by", {1000, 30000, 0}, false}, {"turning away", {-20000, 500, 0}, false},
  };
  for (const Way& w : ways) {
    SCOPED_TRACE(w.what);
    ship_near(earth_, "EARTH", Vec3{-4700000, 0, 0});
    g_proximity_quiet_ms = 0;
    ship_craft_->velocity = w.velocity;
    transit_proximity_update();
    EXPECT_EQ(said().size(), w.said ? 1u : 0u);
    EXPECT_EQ(g_proximity_quiet_ms, w.said ? 5000 : 0);
    EXPECT_EQ(g_transit_phase, 0);
  }
}

// The orbit step reads the orbit request of the craft that reached its orbit; only the
// player's craft reports.
TEST_F(TransitScene, TheOrbitIsReachedByTheCraftsOwnRequest) {
  CraftRecord* ic = &g_craft[1];
  ic->orbit_request = 1;
  ship_craft_->orbit_request = 0;
  craft_orbit_reached(ic);
  EXPECT_EQ(ic->orbit_request, 2);
  EXPECT_EQ(ic->maneuver, kManeuverFixedOrbit);
  EXPECT_TRUE(said().empty());

  ship_craft_->orbit_request = 1;
  craft_orbit_reached(ship_craft_);
  EXPECT_EQ(ship_craft_->orbit_request, 2);
  EXPECT_EQ(said(), (std::vector<Said>{{2, text("DHV81LFO"), "DHV81LFO.WAV", 1000}}));
  EXPECT_EQ(queued_voices(), std::vector<std::string>{"DHV26.WAV"});
  quiet();

  ship_craft_->orbit_request = 3;
  ship_craft_->ai_reference = ic;
  craft_orbit_reached(ship_craft_);
  EXPECT_EQ(ship_craft_->orbit_request, 0);
  EXPECT_EQ(ship_craft_->maneuver, kManeuverFollow);
  EXPECT_EQ(ship_craft_->ai_reference, nullptr);
  EXPECT_EQ(said(), (std::vector<Said>{{2, text("DHV81MFO"), "DHV81MFO.WAV", 500}}));

  CraftRecord* shuttle = &g_craft[kShuttleFirst];
  shuttle->orbit_request = 1;
  craft_orbit_reached(shuttle);
  EXPECT_EQ(shuttle->orbit_request, 1) << "only the capital ship and the interceptors orbit";
  ic->orbit_request = shuttle->orbit_request = 0;
}

// ---- the scenes ----

// The launch scene holds the camera still for its last 5000 ms and ends after 5500 ms with the
// ship at low throttle, seen from the bridge, its targets cleared and the flight to its target
// off with them.
TEST_F(TransitScene, TheLaunchSceneEndsAfterItsTime) {
  g_transit_phase = kTransitLaunch;
  g_transit_timer = kTransitLaunchMs;
  g_view_object = ship_craft_;
  g_external_camera = 1;
  g_camera_yaw = 100;
  SpaceObject* gate = item(earth_, "GATE-MARS")->static_object;
  object_set_target(ship_craft_, gate);
  ship_craft_->hud_target = gate;
  ship_craft_->target_lock = 1;
  ship_craft_->fly_to_target = 1;
  frames(54);
  EXPECT_EQ(g_transit_phase, kTransitLaunch);
  EXPECT_EQ(g_camera_yaw, 0);
  frames(1);
  EXPECT_EQ(g_transit_phase, 0);
  EXPECT_EQ(ship_craft_->throttle, 10);
  EXPECT_EQ(g_view_state, kViewBridge);
  EXPECT_EQ(g_view_object, nullptr);
  EXPECT_EQ(g_external_camera, 0);
  EXPECT_EQ(ship_craft_->target, nullptr);
  EXPECT_EQ(ship_craft_->hud_target, nullptr);
  EXPECT_EQ(ship_craft_->target_lock, 0);
  EXPECT_EQ(ship_craft_->fly_to_target, 0);
}

// The approach flies the craft across the planet for 7000 ms and then puts it on the surface;
// the climb brings it back to where the approach began.
TEST_F(TransitScene, TheApproachEndsOnTheSurfaceAndTheClimbAtTheApproachPoint) {
  const Vec3 p = at_of(item(earth_, "EARTH"));
  ship_near(earth_, "EARTH", Vec3{-4400000, 0, 0});
  transit_proximity_update();
  ASSERT_EQ(g_transit_phase, kTransitApproach);
  const Vec3 s = ship_craft_->approach_point;
  EXPECT_NEAR(s.x, p.x - 5500000, 8);
  EXPECT_EQ(ship_craft_->destination_point.x, p.x);
  EXPECT_EQ(ship_craft_->position.x, s.x);
  EXPECT_EQ(ship_craft_->transit_scene, 1);
  EXPECT_EQ(ship_craft_->speed, 500000);
  EXPECT_EQ(ship_craft_->armed, 1);
  EXPECT_EQ(g_view_state, kViewExternal);
  EXPECT_EQ(g_view_object, ship_craft_);
  // Across the planet: the unit z axis crossed with the way in (+x) is +y.
  EXPECT_NEAR(g_transit_points[1].y, p.y + 5242880, 8);
  frames(69);
  EXPECT_EQ(ship_craft_->region, earth_);
  frames(1);
  EXPECT_EQ(g_transit_phase, 0);
  EXPECT_STREQ(ship_craft_->region->locale_name, "EARTHP");
  EXPECT_EQ(ship_craft_->transit_scene, 0);
  EXPECT_EQ(ship_craft_->control_mode & 3, 0);
  EXPECT_EQ(g_view_state, kViewBridge);
  EXPECT_EQ(queued_voices(), std::vector<std::string>{"DHV6.WAV"});
  // Planetfall remembers the way back once more, from where the scene ended.
  const Vec3 back = ship_craft_->approach_point;
  EXPECT_NEAR(back.x, s.x, 8);

  transit_return_to_space();
  EXPECT_EQ(g_transit_phase, kTransitClimb);
  EXPECT_EQ(ship_craft_->region, earth_);
  EXPECT_NEAR(ship_craft_->position.x, p.x - 4194304, 8) << "out at the planet's radius";
  frames(70);
  EXPECT_EQ(g_transit_phase, 0);
  EXPECT_EQ(ship_craft_->position.x, back.x);
  EXPECT_EQ(ship_craft_->placement.m[0][3], back.x);
  EXPECT_EQ(ship_craft_->launch_speed, ship_craft_->class_record->max_speed);
}

// A scene whose view object goes ends in the next frame, with its final action.
TEST_F(TransitScene, LosingTheViewObjectEndsTheSceneNextFrame) {
  ship_near(earth_, "EARTH", Vec3{-4400000, 0, 0});
  transit_proximity_update();
  ASSERT_EQ(g_transit_phase, kTransitApproach);
  g_view_object = nullptr;
  frames(1);
  EXPECT_EQ(g_transit_phase, 0);
  EXPECT_STREQ(ship_craft_->region->locale_name, "EARTHP");
}

// The loss of the player's craft: the camera draws back for 8000 ms, then the player is back in
// the capital ship and the craft aboard; an escape pod keeps its status.
TEST_F(TransitScene, AfterTheCraftsLossThePlayerIsBackInTheCapitalShip) {
  for (const uint8_t status : {kCraftStatusDestroyed, kCraftStatusBailedOut}) {
    SCOPED_TRACE(int(status));
    auto* ic = static_cast<CraftRecord*>(flying(earth_, "INTERCEPTOR", Vec3{500000, 0, 0}, 1));
    g_current_craft = ic;
    ic->status = status;
    g_view_object = ic;
    g_camera_distance = 1000;
    craft_loss_camera_start();
    EXPECT_EQ(g_transit_phase, kTransitCraftLost);
    EXPECT_EQ(g_camera_step, g_camera_distance >> 4);
    const int distance = g_camera_distance;
    frames(20);
    EXPECT_EQ(g_camera_distance, distance + 20 * g_camera_step);
    frames(59);
    EXPECT_EQ(g_transit_phase, kTransitCraftLost);
    frames(1);
    EXPECT_EQ(g_transit_phase, 0);
    EXPECT_EQ(ic->status, status == kCraftStatusBailedOut ? kCraftStatusBailedOut : kCraftStatusAboard);
    EXPECT_EQ(g_current_craft, ship_craft_);
    region_remove_object(earth_, ic, 1);
    ic->status = kCraftStatusAboard;
  }
}

// The loss of the capital ship: lost at once, aboard (ready for the restart) after 8000 ms.
TEST_F(TransitScene, TheCapitalShipsLossEndsWithItAboard) {
  capital_ship_loss_start();
  EXPECT_EQ(ship_craft_->status, kCraftStatusDestroyed);
  EXPECT_EQ(g_transit_phase, kTransitCapitalShipLost);
  transit_message(0, "LAST WORDS", nullptr, 1000);
  const int yaw = g_camera_yaw;
  frames(79);
  EXPECT_EQ(g_camera_yaw, yaw - 79 * 300);
  capital_ship_loss_start();
  EXPECT_EQ(g_transit_timer, 100) << "started once";
  frames(1);
  EXPECT_EQ(g_transit_phase, 0);
  EXPECT_EQ(ship_craft_->status, kCraftStatusAboard);
  EXPECT_TRUE(general_channel().empty()) << "the messages are flushed";
}

}  // namespace
