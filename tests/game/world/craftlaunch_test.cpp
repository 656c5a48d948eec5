// Launch and recovery of the carried craft on the starter world: where each craft leaves its
// carrier and what it takes from its record, refusals, hyperspace, stolen craft, the crew's
// aggression, the landing clearance and its timers, a recovery's write-back, the per-craft
// commands, vehicles on a planet's surface and repeated cycles.
#include <gtest/gtest.h>

#include <set>

#include "ai/ai.h"
#include "cockpit/cockpit.h"
#include "shell/commandkeys.h"
#include "transit_fixture.h"
#include "world/craftlaunch.h"

namespace {

constexpr int kInterceptorHull = 15;
constexpr int kShuttleHull = 11;

class Launch : public StarterRegions {
 protected:
  void SetUp() override {
    StarterRegions::SetUp();
    script_flags_clear();
  }
  void TearDown() override {
    script_flags_clear();
    StarterRegions::TearDown();
  }
  PlayerShip& record() { return *g_player_ship; }
  CraftRecord* interceptor(int n) { return &g_craft[kInterceptorFirst + n]; }
  CraftRecord* shuttle(int n) { return &g_craft[kShuttleFirst + n]; }
  CraftRecord* atv(int n) { return &g_craft[kAtvFirst + n]; }
  // A flight engineer takes shuttle n's seat and sits in it, so that its record lets it go.
  void crew_shuttle(int n) {
    const auto slot = static_cast<int16_t>(kFirstFlightEngineer + n);
    record().SetPersonPost(slot, static_cast<int16_t>(kPostShuttle + n));
    record().PlacePerson(slot, static_cast<int16_t>(kCompartmentShuttleFirst + n));
  }
  // Pilot and copilot of interceptor 0 with their levels, the pilot's dogfighting and lives.
  void seat_pilots(int pilot_level, int copilot_level, int dogfighting) {
    auto* pilot = replace_person<OpenPilot>(kFirstPilot, kPostPilot);
    pilot->level = static_cast<uint8_t>(pilot_level);
    pilot->dogfighting = static_cast<uint8_t>(dogfighting);
    pilot->life = 90;
    auto* copilot = replace_person<OpenPilot>(kFirstPilot + 1, kPostCopilot);
    copilot->level = static_cast<uint8_t>(copilot_level);
    copilot->life = 70;
  }
  // Interceptor n readies after a landing: its turnaround minutes run until it is ready.
  void turn_around(int n) {
    EXPECT_EQ(record().interceptors[n].state, kCraftReadying);
    for (int minute = 0; minute < 100 && record().interceptors[n].state == kCraftReadying; ++minute)
      record().ServiceInterceptor(static_cast<int16_t>(n), 1);
    ASSERT_EQ(record().interceptors[n].state, kCraftReady);
  }
  static Vec3 relative(const SpaceObject* o, const SpaceObject* to) { return vec_sub(o->position, to->position); }
  struct FakeAnomaly {
    char bytes[64];
  };
  static HyperspaceAnomaly* some_anomaly() {
    static FakeAnomaly anomaly;
    return reinterpret_cast<HyperspaceAnomaly*>(&anomaly);
  }
};

// Each interceptor and shuttle leaves from its own place beside the capital ship (in the ship's
// frame: the ship here heads along +y, its second axis along -x), turned toward the fixed
// point (1000, 0, 0) at the carrier's speed, in flight and out of the record, with the drive
// running from the record's charge and the carrier's target.
TEST_F(Launch, EachCarriedCraftLeavesFromItsPlaceBesideTheCarrier) {
  struct Row {
    int slot;
    Vec3 at;  // relative to the carrier, in world axes
    int16_t dynamic_id;
  };
  const Row rows[] = {
      {1, {-20000, -40000, 0}, 4100}, {2, {20000, -40000, 0}, 4100}, {3, {0, -40000, 20000}, 4100},
      {4, {0, -40000, -20000}, 4100}, {5, {-20000, -40000, 0}, 4101}, {6, {20000, -40000, 0}, 4101},
      {7, {0, -40000, 20000}, 4101},  {8, {0, -40000, -20000}, 4101},
  };
  SpaceObject* station = item(earth_, "ASTCOMHQ")->static_object;
  ship_craft_->hud_target = station;
  const uint32_t carrier_speed = vec_length(ship_craft_->velocity.x, ship_craft_->velocity.y, ship_craft_->velocity.z);
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << "slot " << row.slot);
    CraftRecord* c = &g_craft[row.slot];
    const bool is_shuttle = row.slot >= kShuttleFirst;
    const int n = row.slot - (is_shuttle ? kShuttleFirst : kInterceptorFirst);
    if (is_shuttle) {
      crew_shuttle(n);
      record().shuttles[n].reactor_charge = 60;
    } else {
      record().interceptors[n].reactor_charge = 60;
    }
    quiet();
    ASSERT_NE(craft_launch(c, ship_craft_), 0);
    // The carrier's axes are unit vectors to within a few parts in 10^5.
    const Vec3 at = relative(c, ship_craft_);
    EXPECT_NEAR(at.x, row.at.x, 10);
    EXPECT_NEAR(at.y, row.at.y, 10);
    EXPECT_NEAR(at.z, row.at.z, 10);
    const Vec3 toward = vec_normalize(vec_sub(Vec3{1000, 0, 0}, c->position));
    const Vec3 axis = matrix_column(c->placement, 0);
    EXPECT_GT(vec_dot_fixed(toward.x, toward.y, toward.z, axis.x, axis.y, axis.z), 0x3ff00000);
    // Wings level and upright: the side axis lies flat in the region and the up axis points up.
    EXPECT_NEAR(matrix_column(c->placement, 1).z, 0, 0x100000);
    EXPECT_GT(matrix_column(c->placement, 2).z, 0x3f000000);
    EXPECT_NEAR(vec_length(c->velocity.x, c->velocity.y, c->velocity.z), carrier_speed, 2);

    EXPECT_EQ(c->status, kCraftStatusInFlight);
    EXPECT_TRUE(linked(earth_, c));
    EXPECT_EQ(c->craft_slot, row.slot);
    EXPECT_EQ(c->dynamic_id, row.dynamic_id);
    EXPECT_EQ(c->mission_id, 0);
    EXPECT_EQ(c->object_type, type_of(is_shuttle ? "SHUTTLE1" : "INTERCEPTOR"));
    EXPECT_EQ(is_shuttle ? record().shuttles[n].state : record().interceptors[n].state, kCraftDeployed);
    EXPECT_EQ(c->drive_energy, 60000000);
    EXPECT_EQ(c->drive_engaged, 1);
    EXPECT_EQ(c->drive_available, 1);
    EXPECT_EQ(c->shield_setting, c->shield_max);
    EXPECT_EQ(c->structure, kStructureIntact);
    EXPECT_EQ(c->radar_mode, kRadarModeSpace);
    EXPECT_EQ(c->radar_filter & (kRadarFilterPlace | kRadarFilterOwn), kRadarFilterSpace | kRadarFilterOwn);
    EXPECT_EQ(c->left_page, 1);
    EXPECT_EQ(c->active_display, 0);
    EXPECT_EQ(c->hud_target, nullptr) << "the station is no contact of the tactical radar it starts on";
    EXPECT_EQ(c->maneuver, kManeuverFollow);
    EXPECT_EQ(c->action, kActionWayfollow) << "it goes on with its waypoint plan";
    const std::string label = (is_shuttle ? "SC-" : "IC-") + std::to_string(n + 1);
    EXPECT_EQ(object_name(c), label);
    EXPECT_EQ(log_lines(label + " has entered EARTH"), 1);
  }
}

// While the carrier is in hyperspace nothing leaves it, except a craft being stolen, which also
// needs no leave from its record; the thieves are hostile, armed, and head for a base.
TEST_F(Launch, NothingLaunchesInHyperspaceButAStolenCraft) {
  ship_craft_->anomaly = some_anomaly();
  crew_shuttle(0);
  EXPECT_EQ(craft_launch(interceptor(0), ship_craft_), 0);
  EXPECT_EQ(craft_launch(shuttle(0), ship_craft_), 0);
  EXPECT_EQ(interceptor(0)->status, kCraftStatusAboard);
  EXPECT_EQ(record().interceptors[0].state, kCraftReady);
  EXPECT_EQ(record().shuttles[0].state, kCraftReady);

  record().interceptors[1].state = kCraftStolen;
  interceptor(1)->status = kCraftStatusStolenLeaving;
  crt_srand(3);
  interceptor_command(1);
  CraftRecord* stolen = interceptor(1);
  EXPECT_EQ(stolen->status, kCraftStatusStolenFlying);
  EXPECT_TRUE(linked(earth_, stolen));
  EXPECT_EQ(record().interceptors[1].state, kCraftStolen);
  EXPECT_EQ(stolen->owner, nullptr);
  EXPECT_NE(stolen->race, 1) << "a race hostile to the player's";
  EXPECT_NE(stolen->caste, 4) << "caste 4 belongs to race 1";
  const std::set<int> armed = {0, 4, 5, 6, 7, 8, 10, 14};
  EXPECT_TRUE(armed.count(stolen->caste)) << int{stolen->caste};
  ship_craft_->anomaly = nullptr;

  // Reaching a carrier of theirs, it is written off; the capital ship would take it back.
  DynamicObject* base = flying(earth_, "STATION", Vec3{900000, 0, 0});
  EXPECT_EQ(craft_recover(stolen, base), 1);
  EXPECT_EQ(stolen->status, kCraftStatusAboard);
  EXPECT_FALSE(linked(earth_, stolen));
  EXPECT_EQ(record().interceptors[1].state, kCraftDestroyed);
  EXPECT_EQ(stolen->race, ship_craft_->race);
  EXPECT_EQ(stolen->caste, ship_craft_->caste);
}

// The hull system's condition gives the armour in proportion; the pilots' levels and the
// pilot's dogfighting give the aggression override (1 to 5); without both pilots the crew
// life is 0 and no override holds.
TEST_F(Launch, ArmourFollowsTheHullAndAggressionThePilots) {
  struct Row {
    int hull;
    int pilot, copilot, dogfighting;  // levels and rating; pilot -1: no copilot aboard
    int8_t aggression;
    int16_t pilot_life, copilot_life;
  };
  const Row rows[] = {{100, 0, 0, 0, 1, 90, 70},      {50, 100, 100, 100, 5, 90, 70},
                      {0, 50, 40, 20, 3, 90, 70},     {50, 100, -1, 100, -1, 0, 0}};
  const int16_t armour_max = class_named("INTERCEPTOR").armour;
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << "hull " << row.hull << ", levels " << row.pilot << "/" << row.copilot);
    seat_pilots(row.pilot, row.copilot < 0 ? 0 : row.copilot, row.dogfighting);
    if (row.copilot < 0) record().SetPersonPost(kFirstPilot + 1, kPostOffDuty);
    record().interceptors[0].systems[kInterceptorHull].SetCondition(row.hull);
    record().interceptors[0].state = kCraftDeployed;  // launched before: no leave needed
    ASSERT_NE(craft_launch(interceptor(0), ship_craft_), 0);
    EXPECT_EQ(interceptor(0)->armour, armour_max * row.hull / 100);
    EXPECT_EQ(interceptor(0)->alliance_override, row.aggression);
    EXPECT_EQ(interceptor(0)->pilot_life, row.pilot_life);
    EXPECT_EQ(interceptor(0)->copilot_life, row.copilot_life);
    ASSERT_EQ(craft_recover(interceptor(0), ship_craft_), 1);
  }
  // A shuttle's hull too.
  crew_shuttle(2);
  record().shuttles[2].systems[kShuttleHull].SetCondition(50);
  ASSERT_NE(craft_launch(shuttle(2), ship_craft_), 0);
  EXPECT_EQ(shuttle(2)->armour, class_named("SHUTTLE1").armour / 2);
}

// A craft that is not ready, or whose record refuses it, stays aboard as it was and the combat
// officer says why.
TEST_F(Launch, ARefusedLaunchLeavesTheCraftAboardAndSaysWhy) {
  struct Row {
    const char* what;
    int slot;
    int16_t state;
    bool crewed;
    std::string text;
  };
  const Row rows[] = {
      {"an interceptor under repair", 1, kCraftEngineering, true, "IC-1 TRANSIT_LAUNCH_NOT_READY"},
      {"an interceptor without its pilots", 2, kCraftReady, false, "INTERCEPTOR 2 IS MISSING PILOT(S)"},
      {"a shuttle readying", 6, kCraftReadying, true, "SC-2 TRANSIT_LAUNCH_NOT_READY"},
      {"a shuttle without crew", 7, kCraftReady, false, "SHUTTLE 3 HAS NO CREW ON BOARD"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    CraftRecord* c = &g_craft[row.slot];
    const bool is_shuttle = row.slot >= kShuttleFirst;
    const int n = row.slot - (is_shuttle ? kShuttleFirst : kInterceptorFirst);
    int16_t& state = is_shuttle ? record().shuttles[n].state : record().interceptors[n].state;
    state = row.state;
    if (is_shuttle && row.crewed) crew_shuttle(n);
    if (!is_shuttle && !row.crewed) {
      record().SetPersonPost(static_cast<int16_t>(kFirstPilot + 2 * n), kPostOffDuty);
      record().SetPersonPost(static_cast<int16_t>(kFirstPilot + 2 * n + 1), kPostOffDuty);
    }
    quiet();
    EXPECT_EQ(craft_launch(c, ship_craft_), 0);
    EXPECT_EQ(c->status, kCraftStatusAboard);
    EXPECT_EQ(state, row.state);
    EXPECT_FALSE(linked(earth_, c));
    EXPECT_EQ(said(), std::vector<Said>{(Said{5, row.text, "", 1000})});
  }
}

// A refusal the player causes reaches the window: the combat officer gives it while his word
// reaches it, the general channel while he is off station or gagged. A lost interceptor is
// not ready, and neither is one whose crew ejected while its pod is out.
TEST_F(Launch, ARefusalThePlayerCausesIsToldInTheWindow) {
  struct Row {
    const char* what;
    bool off_station, gagged, pod_out;
    int speaker;
  };
  const Row rows[] = {
      {"the combat officer on station", false, false, false, kCombatOfficer},
      {"the combat officer off duty", true, false, false, 0},
      {"the combat officer gagged", false, true, false, 0},
      {"the interceptor's pod out", false, false, true, kCombatOfficer},
  };
  CrewMember* officer = record().Person(kCombatOfficer);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    commlink_flush();
    officer->SetPost(row.off_station ? kPostOffDuty : kPostOnStation);
    officer->SetRadioSilent(row.gagged ? 1 : 0);
    record().interceptors[1].state = kCraftDestroyed;
    interceptor(1)->status = row.pod_out ? kCraftStatusBailedOut : kCraftStatusAboard;
    quiet();
    interceptor_command(1);
    EXPECT_EQ(interceptor(1)->status, row.pod_out ? kCraftStatusBailedOut : kCraftStatusAboard);
    EXPECT_EQ(said(), std::vector<Said>{(Said{row.speaker, "IC-2 TRANSIT_LAUNCH_NOT_READY", "", 1000})});
    const CommsMessage* queued = g_comms_queue[row.speaker];
    ASSERT_NE(queued, nullptr) << "dropped, or only written to the log";
    EXPECT_STREQ(queued->text, "IC-2 TRANSIT_LAUNCH_NOT_READY");
  }
  officer->SetPost(kPostOnStation);
  officer->SetRadioSilent(0);
  commlink_flush();
}

// Launched and taken back: the drive energy goes back into the record's charge in whole
// millions, the record readies, the craft leaves its region, its tow goes, the docked event
// runs with the carrier's id, and a player flying it is back in the carrier. Its turnaround
// recharges it and makes it ready again.
TEST_F(Launch, ARoundTripWritesTheChargeAndStateBack) {
  record().interceptors[0].reactor_charge = 73;
  interceptor_command(0);
  CraftRecord* c = interceptor(0);
  ASSERT_EQ(c->status, kCraftStatusInFlight);
  EXPECT_EQ(c->drive_energy, 73000000);
  EXPECT_EQ(c->order, kOrderSad) << "no target: search and destroy";
  DynamicObject* pod = flying(earth_, "ESCAPEPOD", Vec3{});
  c->tow = pod;
  pod->towed_by = c;
  c->drive_energy = 41999999;
  g_current_craft = c;
  const int key = script_object_id(earth_, ship_craft_);
  give_probe(c, 2100, ProbeKeys{.dock_key = key});

  ASSERT_EQ(craft_recover(c, ship_craft_), 1);
  EXPECT_EQ(record().interceptors[0].reactor_charge, 41);
  EXPECT_EQ(record().interceptors[0].state, kCraftReadying);
  EXPECT_EQ(c->status, kCraftStatusAboard);
  EXPECT_FALSE(linked(earth_, c));
  EXPECT_EQ(c->tow, nullptr);
  EXPECT_EQ(pod->towed_by, nullptr);
  EXPECT_EQ(g_current_craft, ship_craft_);
  EXPECT_TRUE(probe_seen(c, kProbeDocked)) << "its docked handler for the carrier's id ran";
  EXPECT_TRUE(probe_seen(c, kFlagDocked));
  object_set_ids(c, 0, c->dynamic_id);
  EXPECT_EQ(craft_recover(c, ship_craft_), 0) << "aboard already";
  turn_around(0);
  EXPECT_EQ(record().interceptors[0].reactor_charge, 100);
}

// An interceptor's evacuation pod is picked up with the medical officer's report; the record
// marks the craft lost.
TEST_F(Launch, AnEvacuationPodIsPickedUp) {
  ASSERT_NE(craft_launch(interceptor(2), ship_craft_), 0);
  interceptor(2)->status = kCraftStatusBailedOut;
  quiet();
  ASSERT_EQ(craft_recover(interceptor(2), ship_craft_), 1);
  EXPECT_EQ(interceptor(2)->status, kCraftStatusAboard);
  EXPECT_EQ(record().interceptors[2].state, kCraftDestroyed);
  EXPECT_EQ(said(), std::vector<Said>{(Said{6, "DHV92AMO", "DHV92AMO.WAV", 500})});
}

// A craft the carrier will not take (a craft of another kind here) escorts it and the reason
// is reported.
TEST_F(Launch, ARefusedRecoveryLeavesTheCraftEscortingItsCarrier) {
  CraftRecord* other = static_cast<CraftRecord*>(flying(earth_, "INTERCEPTOR", Vec3{}, kOtherCraftFirst));
  quiet();
  EXPECT_EQ(craft_recover(other, ship_craft_), 0);
  EXPECT_EQ(other->status, kCraftStatusInFlight);
  EXPECT_TRUE(linked(earth_, other));
  EXPECT_EQ(other->order, kOrderEscort);
  EXPECT_EQ(other->action, kActionPursue);
  EXPECT_EQ(other->leader, ship_craft_);
  EXPECT_EQ(said(), std::vector<Said>{(Said{0, "TRANSIT_DOCK_FAILED", "", 1000})});
}

// Landing clearance: launch control at exactly 5 and the bay and flight deck at 50 or more land
// the craft at once; otherwise it holds, 30 s for the power and 30 s per percent the bay or
// deck lacks. A shuttle needs the flight deck alone and holds as SC-n.
TEST_F(Launch, LandingDelaysFollowLaunchControlAndTheBays) {
  struct Row {
    int slot;
    uint16_t power;
    int bay, deck;  // the craft's bay system (33 + slot) and the flight deck (43)
    int32_t delay;
    std::vector<Said> expected;
  };
  const Said power{1, "DHV96PCE", "DHV96PCE.WAV", 500};
  const Said damaged{5, "DHV89QCO", "DHV89QCO.WAV", 1000};
  auto hold = [](const char* craft) { return Said{5, std::string(craft) + " TRANSIT_HOLD_PATTERN", "ALARM.WAV", 1000}; };
  const std::vector<Row> rows = {
      {1, 5, 50, 50, 0, {}},
      {2, 4, 100, 100, 30000, {power, hold("IC-2")}},
      {3, 5, 40, 100, 60 * 30000, {damaged, hold("IC-3")}},
      {4, 6, 40, 100, 30000 + 60 * 30000, {power, damaged, hold("IC-4")}},
      {1, 5, 100, 30, 70 * 30000, {damaged, hold("IC-1")}},
      {5, 5, 0, 50, 0, {}},  // the shuttle's "bay" is system 38, which it never reads
      {6, 5, 100, 49, 51 * 30000, {damaged, hold("SC-2")}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << "slot " << row.slot << ", power " << row.power << ", bay " << row.bay
                                      << ", deck " << row.deck);
    CraftRecord* c = &g_craft[row.slot];
    if (row.slot >= kShuttleFirst) {
      crew_shuttle(row.slot - kShuttleFirst);
    }
    ASSERT_NE(craft_launch(c, ship_craft_), 0);
    record().power[kLaunchControlConsumer] = row.power;
    record().systems[33 + row.slot].SetCondition(row.bay);
    record().systems[43].SetCondition(row.deck);
    quiet();
    interceptor_landing_request(row.slot);
    EXPECT_EQ(c->landing_delay, row.delay);
    EXPECT_EQ(said(), row.expected);
    EXPECT_EQ(c->status, row.delay == 0 ? kCraftStatusAboard : kCraftStatusInFlight);
    if (row.delay == 0) {
      EXPECT_EQ(queued_voices(), std::vector<std::string>{"DHV14.WAV"});
      if (row.slot < kShuttleFirst) turn_around(row.slot - kInterceptorFirst);
    } else {
      ASSERT_EQ(craft_recover(c, ship_craft_), 1);
    }
    record().systems[33 + row.slot].SetCondition(100);
    record().systems[43].SetCondition(100);
  }
}

// The delays count down by the frame time. A craft the player does not fly waits at 1 ms until
// the player flies it (a delay that runs out exactly counts as run out); then it asks again and,
// cleared, lands. A craft holding keeps a landing from happening while the player flies it.
TEST_F(Launch, ALandingDelayRunsOutToOneMsUntilThePlayerFliesTheCraft) {
  ASSERT_NE(craft_launch(interceptor(0), ship_craft_), 0);
  ASSERT_NE(craft_launch(interceptor(1), ship_craft_), 0);
  interceptor(0)->landing_delay = 250;
  interceptor(1)->landing_delay = 200;
  g_frame_ms = 100;
  const std::vector<std::pair<int32_t, int32_t>> expected = {{150, 100}, {50, 1}, {1, 1}, {1, 1}};
  for (const auto& [first, second] : expected) {
    interceptor_return_timers();
    EXPECT_EQ(interceptor(0)->landing_delay, first);
    EXPECT_EQ(interceptor(1)->landing_delay, second);
  }
  EXPECT_EQ(interceptor(0)->status, kCraftStatusInFlight);

  g_current_craft = interceptor(0);
  interceptor(1)->landing_delay = 0;
  interceptor_return_timers();
  EXPECT_EQ(interceptor(0)->status, kCraftStatusAboard) << "cleared: it landed";
  EXPECT_EQ(g_current_craft, ship_craft_);

  g_current_craft = interceptor(1);
  interceptor(1)->landing_delay = 5000;
  interceptor_land(2);
  EXPECT_EQ(interceptor(1)->status, kCraftStatusInFlight) << "the player's craft holds";
}

// The answer Y to the recovery question: the capital ship takes the own craft it tows; with
// nothing in tow (or a dead craft, or no own craft) the failure is reported.
TEST_F(Launch, RecoverTowedCraftTakesTheTowedCraftOrReportsFailure) {
  auto failed = std::vector<Said>{(Said{0, "TRANSIT_RECOVERY_FAILED", "", 0})};
  quiet();
  recover_towed_craft();
  EXPECT_EQ(said(), failed);

  DynamicObject* pod = flying(earth_, "ESCAPEPOD", Vec3{});
  ship_craft_->tow = pod;
  quiet();
  recover_towed_craft();
  EXPECT_EQ(said(), failed) << "no own craft";

  crew_shuttle(1);
  ASSERT_NE(craft_launch(shuttle(1), ship_craft_), 0);
  ship_craft_->tow = shuttle(1);
  shuttle(1)->towed_by = ship_craft_;
  shuttle(1)->state = 3;
  quiet();
  recover_towed_craft();
  EXPECT_EQ(said(), failed) << "a wreck";

  shuttle(1)->state = kObjectAlive;
  quiet();
  // The question is about the target: it stands while the towed craft is targeted and alive.
  g_current_craft = ship_craft_;
  ship_craft_->hud_target = shuttle(1);
  open_question(kQuestionRecovery);
  answer_pending_question(kKeyYes);
  EXPECT_EQ(g_pending_question, 0);
  EXPECT_TRUE(said().empty());
  EXPECT_EQ(shuttle(1)->status, kCraftStatusAboard);
  EXPECT_EQ(record().shuttles[1].state, kCraftReady);
}

// Selecting a shuttle: a ready one launches (the player in the capital ship); selecting it again
// while flying another craft switches the player into it; from inside it is sent home to its
// target.
TEST_F(Launch, SelectingAShuttleLaunchesItSwitchesIntoItAndSendsItHome) {
  crew_shuttle(0);
  shuttle_command(0);
  CraftRecord* c = shuttle(0);
  ASSERT_EQ(c->status, kCraftStatusInFlight);
  EXPECT_EQ(record().shuttles[0].state, kCraftDeployed);
  EXPECT_EQ(g_current_craft, ship_craft_);

  shuttle_command(0);
  EXPECT_EQ(g_current_craft, c);
  SpaceObject* station = item(earth_, "ASTCOMHQ")->static_object;
  c->hud_target = station;
  shuttle_command(0);
  EXPECT_EQ(c->target, station);

  DynamicObject* carrier = flying(earth_, "STATION", Vec3{300000, 0, 0});
  c->hud_target = carrier;
  shuttle_command(0);
  EXPECT_EQ(c->order, kOrderRecover);
  EXPECT_EQ(c->action, kActionCollide);
  EXPECT_EQ(c->target, carrier);

  c->order = kOrderStrike;
  c->hud_target = ship_craft_;
  shuttle_command(0);
  EXPECT_EQ(c->order, kOrderStrike) << "not to the capital ship: that is docking";
}

// Vehicles deploy from the player's shuttle on a planet's surface only, at the location that
// leads there, behind the shuttle, which the window tells; they come back onto their shuttle
// with their charge.
TEST_F(Launch, AVehicleDeploysFromItsShuttleOnASurfaceAndComesBackOntoIt) {
  crew_shuttle(0);
  ASSERT_NE(craft_launch(shuttle(0), ship_craft_), 0);
  g_current_craft = shuttle(0);
  quiet();
  atv_command(0);
  // In a shuttle the tactical officer's word would only reach the log.
  EXPECT_EQ(said(), std::vector<Said>{(Said{0, "TRANSIT_ATV_SPACE_DEPLOY", "", 1000})});
  EXPECT_EQ(atv(0)->status, kCraftStatusAboard);

  RegionRecord* surface = region_load(region_find("EARTHP"), 1, 1);
  object_change_region(shuttle(0), Vec3{5000, 0, 0}, Vec3{5000, 1000, 0}, earth_, surface);
  shuttle(0)->planet_nav_item = item(earth_, "EARTH");
  shuttle(0)->destination_point = Vec3{11, 22, 33};
  atv_command(1);
  EXPECT_EQ(atv(1)->status, kCraftStatusAboard) << "shuttle 1 carries vehicle 0";
  record().atvs[0].reactor_charge = 55;
  quiet();
  atv_command(0);
  CraftRecord* v = atv(0);
  ASSERT_EQ(v->status, kCraftStatusInFlight);
  EXPECT_EQ(said(), std::vector<Said>{(Said{0, "ATV-1 TRANSIT_DRONE_DEPLOY2 SC-1", "", 1000})}) << "told in the window";
  EXPECT_TRUE(linked(surface, v));
  EXPECT_EQ(record().atvs[0].state, kCraftDeployed);
  EXPECT_EQ(record().atvs[0].location, 10) << "the id of EARTH, which leads to the surface";
  EXPECT_EQ(record().shuttles[0].atv, kNoCarriedCraft);
  EXPECT_EQ(v->dynamic_id, 4102);
  EXPECT_EQ(v->planet_nav_item, item(earth_, "EARTH"));
  EXPECT_EQ(v->destination_point.y, 22);
  EXPECT_EQ(v->radar_mode, 0);
  // Behind the shuttle (which heads along +y) by both radii, turned toward (-1000, 0, 0).
  const Vec3 at = relative(v, shuttle(0));
  EXPECT_NEAR(at.y, -(shuttle(0)->radius + v->radius), 2);
  EXPECT_NEAR(at.x, 0, 2);

  quiet();
  atv_order_dock(v, shuttle(0));
  EXPECT_EQ(said(), std::vector<Said>{(Said{0, "TRANSIT_ATV1_RET", "", 500})});
  EXPECT_EQ(v->target, shuttle(0));
  v->drive_energy = 12345678;
  ASSERT_EQ(craft_recover(v, shuttle(0)), 1);
  EXPECT_EQ(record().atvs[0].state, kCraftReady);
  EXPECT_EQ(record().atvs[0].reactor_charge, 12);
  EXPECT_EQ(record().shuttles[0].atv, 0);
  EXPECT_FALSE(linked(surface, v));
}

// Fifty launches and recoveries in a row: each launch starts the record's flight afresh and
// nothing of the earlier flights is kept (the sanitizer build checks for leaks).
TEST_F(Launch, FiftyLaunchAndRecoveryCyclesKeepNothing) {
  for (int i = 0; i < 50; ++i) {
    SCOPED_TRACE(i);
    interceptor_command(0);
    ASSERT_EQ(interceptor(0)->status, kCraftStatusInFlight);
    ASSERT_NE(interceptor(0)->gun_types, nullptr);
    ASSERT_EQ(craft_recover(interceptor(0), ship_craft_), 1);
    turn_around(0);
  }
  EXPECT_FALSE(linked(earth_, interceptor(0)));
  EXPECT_EQ(record().interceptors[0].state, kCraftReady);
}

}  // namespace

