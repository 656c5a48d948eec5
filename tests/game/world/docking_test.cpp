// The dock command on the starter world: what each target is to dock at, the docking range,
// hostile targets and the hostile mark, the end of a docking at headquarters (the court-martial
// debrief) and at the stations and planets, the capture and delivery questions and their
// answers, the prisoners handed over, and the own craft docking with each other.
#include <gtest/gtest.h>

#include <cstring>

#include "shell/commandkeys.h"
#include "shell/startup.h"
#include "ship/screennumbers.h"
#include "transit_fixture.h"
#include "world/combat.h"
#include "world/docking.h"

namespace {

constexpr int kQuestionColour = 271;

class DockCommand : public StarterRegions {
 protected:
  void SetUp() override {
    StarterRegions::SetUp();
    saved_screen_ = g_active_screen;
    saved_return_ = g_return_screen;
    g_active_screen = kScreenFlight;
    g_return_screen = kScreenFlight;
    g_screen_argument[0] = '\0';
    g_dock_target = nullptr;
    g_station_index = -1;
    ship_craft_->race = 1;
    ship_craft_->caste = 0;
    g_player_ship->docked_station[0] = '\0';
  }
  void TearDown() override {
    if (saved_log_) g_log_file = saved_log_;
    g_dock_target = nullptr;
    g_active_screen = saved_screen_;
    g_return_screen = saved_return_;
    g_screen_argument[0] = '\0';
    StarterRegions::TearDown();
  }
  // Without the debug log the range, hostility and scan rules hold.
  void close_log() {
    if (!saved_log_) saved_log_ = g_log_file;
    g_log_file = nullptr;
  }
  // An object of the class near the capital ship, scanned, bearing the display name (null: its
  // own), of the player's side.
  DynamicObject* named(const char* cls, const char* name, const Vec3& offset = Vec3{100000, 0, 0}) {
    DynamicObject* o = flying(earth_, cls, vec_add(ship_craft_->position, offset));
    if (name) {
      char* text = new char[std::strlen(name) + 1];
      std::strcpy(text, name);
      o->script_text[kScriptDisplayName] = text;
    }
    o->scan_progress = kScanComplete;
    o->race = ship_craft_->race;
    o->caste = ship_craft_->caste;
    return o;
  }
  DynamicObject* hostile(const char* cls, const char* name) {
    DynamicObject* o = named(cls, name);
    o->race = kHostileRace;
    EXPECT_TRUE(object_is_hostile(ship_craft_, o));
    return o;
  }
  void dock_with(CraftRecord* craft, SpaceObject* target) {
    g_current_craft = craft;
    craft->hud_target = target;
    quiet();
    dock_command();
  }
  static Said invalid() { return Said{0, "TRANSIT_INVALID_DOCK_TARGET", "", 500}; }
  static Said denied() { return Said{2, "DHV81KFO", "DHV81KFO.WAV", 500}; }

  FILE* saved_log_ = nullptr;
  int16_t saved_screen_ = 0, saved_return_ = 0;
};

// Each kind of target by what it is and by its name (without regard to case); a name that two
// rows share finds the station, which comes first.
TEST_F(DockCommand, TargetKindsByWhatAndByName) {
  NavItem* planet = item(earth_, "EARTH");
  struct Row {
    const char* what;
    SpaceObject* object;
    int kind;
    int station_index;  // -1: left alone
  };
  const Row rows[] = {
      {"none", nullptr, 0, -1},
      {"headquarters", named("ASTCOMHQ", nullptr), 1, -1},
      {"headquarters by name", named("LACE", "astcomhq"), 1, -1},
      {"a station", named("STATION", "CENTAURI"), 2, 4},
      {"a name two rows share", named("STATION", "sygan"), 2, 6},
      {"the last planet row", named("STATION", "MAJORIS"), 2, 48},
      {"a planet row only", named("STATION", "YLISIA"), 2, 94},
      {"the capital ship", ship_craft_, 4, -1},
      {"the command craft by name", named("LACE", "Command Craft"), 4, -1},
      {"the planet item named in the table", planet->static_object, 2, 54},
      {"a shuttle", flying(earth_, "SHUTTLE1", Vec3{}, kShuttleFirst + 1), 6, -1},
      {"a vehicle", flying(earth_, "ATV", Vec3{}, kAtvFirst + 3), 7, -1},
      {"an interceptor", flying(earth_, "INTERCEPTOR", Vec3{}, kInterceptorFirst), 0, -1},
      {"a freighter", named("LACE", "FREIGHTER"), 0, -1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    g_station_index = -1;
    EXPECT_EQ(dock_target_kind(row.object), row.kind);
    EXPECT_EQ(g_station_index, row.station_index);
  }
  // A planetary item whose name no row holds.
  const char* name = planet->name1;
  planet->name1 = "KESTREL IV";
  EXPECT_EQ(dock_target_kind(planet->static_object), 5);
  planet->name1 = name;
  EXPECT_EQ(dock_target_kind(item(earth_, "GATE-MARS")->static_object), 0) << "a jump point";
}

// The gap between the hulls may be 775,000 units; one more is out of range and said so. No HUD
// target gives 0 silently; the debug log lets any distance pass.
TEST_F(DockCommand, RangeIsMeasuredBetweenTheHulls) {
  DynamicObject* station = named("STATION", "CENTAURI");
  const int32_t reach = 775000 + ship_craft_->radius + station->radius;
  close_log();
  ship_craft_->hud_target = station;
  for (int32_t extra : {0, 1}) {
    SCOPED_TRACE(extra);
    object_set_position(station, ship_craft_->position.x + reach + extra, ship_craft_->position.y,
                        ship_craft_->position.z);
    quiet();
    EXPECT_EQ(dock_range_check(), extra == 0 ? 1 : 0);
    const std::vector<Said> warning{{0, "TRANSIT_DOCK_RANGE_EXCEEDED", "ALARM.WAV", 1100}};
    EXPECT_EQ(said(), extra == 0 ? std::vector<Said>{} : warning);
  }
  // Out of range, the command still remembers its target and changes nothing else.
  dock_with(ship_craft_, station);
  EXPECT_EQ(g_dock_target, station);
  EXPECT_EQ(g_active_screen, kScreenFlight);
  EXPECT_EQ(g_player_ship->docked_station[0], '\0');

  ship_craft_->hud_target = nullptr;
  quiet();
  EXPECT_EQ(dock_range_check(), 0);
  EXPECT_TRUE(said().empty());
  g_log_file = saved_log_;
  ship_craft_->hud_target = station;
  EXPECT_EQ(dock_range_check(), 1);
}

// A hostile target must be disabled and out of its condition freeze (a disabled ship stays
// hostile while it is in the ship's attacker list); dead targets never dock. The debug log lets
// a hostile one dock.
TEST_F(DockCommand, AHostileTargetMustBeDisabledAndUnfrozen) {
  close_log();
  DynamicObject* base = hostile("BASE", "CENTAURI");
  dock_with(ship_craft_, base);
  EXPECT_EQ(said(), std::vector<Said>{invalid()});
  EXPECT_EQ(g_dock_target, base);

  object_mark_hostile(ship_craft_, base);
  base->disabled = kObjectDisabled;
  base->condition_freeze_ms = 1;
  ASSERT_TRUE(object_is_hostile(ship_craft_, base));
  dock_with(ship_craft_, base);
  EXPECT_EQ(said(), std::vector<Said>{invalid()});
  EXPECT_EQ(g_active_screen, kScreenFlight);

  base->condition_freeze_ms = 0;
  dock_with(ship_craft_, base);
  ASSERT_EQ(posts_seen().size(), 1u) << "the capture question";
  EXPECT_EQ(posts_seen()[0].type, kQuestionCapture);

  DynamicObject* dead = named("STATION", "ALERI");
  dead->state = 0;
  dock_with(ship_craft_, dead);
  EXPECT_EQ(said(), std::vector<Said>{invalid()});

  g_log_file = saved_log_;
  DynamicObject* armed = hostile("STATION", "IDAN");
  g_active_screen = kScreenFlight;
  dock_with(ship_craft_, armed);
  EXPECT_EQ(g_active_screen, 5) << "docked, with no capture to ask";
}

// While a hostile is in its region (the mark set) the capital ship docks at headquarters or a
// station only when its target is a disabled ship; the flight officer refuses anything else.
// Other craft never carry the mark. The debug log lets the docking pass, and notes the refusal.
TEST_F(DockCommand, TheHostileMarkLetsOnlyADisabledTargetDock) {
  close_log();
  ship_craft_->intruder_mark = 1;
  DynamicObject* hq = named("ASTCOMHQ", nullptr);
  dock_with(ship_craft_, hq);
  EXPECT_EQ(said(), std::vector<Said>{denied()});
  EXPECT_EQ(g_active_screen, kScreenFlight);
  EXPECT_EQ(g_player_ship->docked_station[0], '\0');

  hq->disabled = kObjectDisabled;
  dock_with(ship_craft_, hq);
  EXPECT_EQ(g_active_screen, kScreenShipFirst);
  EXPECT_STREQ(g_player_ship->docked_station, "ASTCOMHQ");

  // An interceptor flown while the capital ship holds the mark.
  g_active_screen = kScreenFlight;
  CraftRecord* ic = &g_craft[kInterceptorFirst];
  flying(earth_, "INTERCEPTOR", vec_add(ship_craft_->position, Vec3{0, 50000, 0}), kInterceptorFirst);
  DynamicObject* station = named("STATION", "CENTAURI");
  dock_with(ic, station);
  EXPECT_EQ(g_active_screen, 5);
  EXPECT_EQ(g_player_ship->flown_craft_slot, kInterceptorFirst);
  EXPECT_EQ(dock_hostile_check(), 0);

  g_log_file = saved_log_;
  const std::string note = "Docking denied: hostiles near; passed for the debug log";
  hq->disabled = 0;
  g_active_screen = kScreenFlight;
  g_player_ship->docked_station[0] = '\0';
  dock_with(ship_craft_, hq);
  EXPECT_EQ(g_active_screen, kScreenShipFirst);
  EXPECT_STREQ(g_player_ship->docked_station, "ASTCOMHQ");
  EXPECT_EQ(log_lines(note), 1);
  ship_craft_->intruder_mark = 0;
  dock_with(ship_craft_, hq);
  EXPECT_EQ(log_lines(note), 1) << "no hostile, no note";
}

// At headquarters the capital ship's docking is announced by the first named person, its cloak
// goes off, the messages go, and the front end opens on the first screen; a court-martialled
// commander goes to the commlink with the weeks since the summons.
TEST_F(DockCommand, HeadquartersOpensTheScreensOrTheCourtMartial) {
  PlayerShip& p = *g_player_ship;
  DynamicObject* hq = named("ASTCOMHQ", nullptr);
  ship_craft_->cloak_level = 127;
  dock_with(ship_craft_, hq);
  ASSERT_FALSE(said().empty());
  EXPECT_EQ(said()[0], (Said{-1, "TRANSIT_GHQ_DOCK_DH", "", 1250}));
  EXPECT_EQ(ship_craft_->cloak_level, -127) << "decloaking";
  EXPECT_EQ(g_comms_queue[0], nullptr) << "flushed";
  EXPECT_EQ(g_active_screen, kScreenShipFirst);
  EXPECT_EQ(g_return_screen, kScreenFlight);
  EXPECT_STREQ(p.docked_station, "ASTCOMHQ");
  EXPECT_EQ(p.flown_craft_slot, 0);

  struct Row {
    int32_t past;  // minutes of the clock past the summons
    const char* code;
  };
  p.status = kCareerCourtMarshalled;
  ship_craft_->court_martial_minute = 200000;
  for (const Row& row : {Row{20160, "T2"}, Row{20159, "T1"}, Row{10080, "T1"}, Row{0, "T0"}, Row{-5000, "T0"}}) {
    SCOPED_TRACE(row.past);
    p.clock = ship_craft_->court_martial_minute + row.past;
    g_active_screen = kScreenFlight;
    dock_with(ship_craft_, hq);
    EXPECT_EQ(g_active_screen, kScreenCommlink);
    EXPECT_STREQ(g_screen_argument, row.code);
  }
  // No summons yet, or not in the capital ship: the screens.
  ship_craft_->court_martial_minute = 0;
  g_screen_argument[0] = '\0';
  dock_with(ship_craft_, hq);
  EXPECT_EQ(g_active_screen, kScreenShipFirst);
  ship_craft_->court_martial_minute = 200000;
  flying(earth_, "INTERCEPTOR", vec_add(ship_craft_->position, Vec3{0, 50000, 0}), kInterceptorFirst);
  dock_with(&g_craft[kInterceptorFirst], hq);
  EXPECT_EQ(said(), (std::vector<Said>{{-1, "TRANSIT_GHQ_DOCK_OTHER", "", 1250}}));
  EXPECT_EQ(g_active_screen, kScreenShipFirst);
  EXPECT_STREQ(g_screen_argument, "");
}

// A commander whose scenario is complete reports to headquarters for his next orders: the
// capital ship's docking opens the mission selection, where he may take up the next scenario,
// whose world is built afresh. Not while the scenario runs, nor with a craft or a person away
// (no fresh world could hold them), nor in another craft: then the first screen as ever.
TEST_F(DockCommand, WithItsScenarioCompleteTheCapitalShipReportsForItsNextOrders) {
  PlayerShip& p = *g_player_ship;
  DynamicObject* hq = named("ASTCOMHQ", nullptr);
  p.scenario = 0;
  p.mission = 0;
  struct Row {
    const char* what;
    uint8_t mark;
    void (*away)(PlayerShip&);
    int16_t screen;
  };
  const Row rows[] = {
      {"complete", kScenarioComplete, [](PlayerShip&) {}, kScreenMissions},
      {"under way", 0, [](PlayerShip&) {}, kScreenShipFirst},
      {"an interceptor out", kScenarioComplete, [](PlayerShip& q) { q.interceptors[2].state = kCraftDeployed; },
       kScreenShipFirst},
      {"a shuttle out", kScenarioComplete, [](PlayerShip& q) { q.shuttles[0].state = kCraftDeployed; },
       kScreenShipFirst},
      {"a drone out", kScenarioComplete, [](PlayerShip& q) { q.drones[3].state = kCraftDeployed; },
       kScreenShipFirst},
      {"a marine on the ground", kScenarioComplete, [](PlayerShip& q) { q.SetPersonPost(kFirstMarine, kPostAway); },
       kScreenShipFirst},
  };
  // Craft states and the post as the fixture made them.
  const int16_t interceptor = p.interceptors[2].state, shuttle = p.shuttles[0].state, drone = p.drones[3].state;
  const int16_t post = p.PersonPost(kFirstMarine);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    p.SetScenarioMark(row.mark);
    row.away(p);
    g_active_screen = kScreenFlight;
    dock_with(ship_craft_, hq);
    EXPECT_EQ(g_active_screen, row.screen);
    EXPECT_EQ(g_return_screen, kScreenFlight);
    p.interceptors[2].state = interceptor;
    p.shuttles[0].state = shuttle;
    p.drones[3].state = drone;
    p.SetPersonPost(kFirstMarine, post);
  }
  p.SetScenarioMark(kScenarioComplete);
  flying(earth_, "INTERCEPTOR", vec_add(ship_craft_->position, Vec3{0, 50000, 0}), kInterceptorFirst);
  g_active_screen = kScreenFlight;
  dock_with(&g_craft[kInterceptorFirst], hq);
  EXPECT_EQ(g_active_screen, kScreenShipFirst) << "in an interceptor";
}

// A station opens screen 5 under its own name; a planet row screen 4 under the region's name,
// which the record keeps to 9 characters.
TEST_F(DockCommand, StationsAndPlanetsOpenTheirScreens) {
  PlayerShip& p = *g_player_ship;
  dock_with(ship_craft_, named("STATION", "centauri"));
  EXPECT_EQ(g_active_screen, 5);
  EXPECT_EQ(g_return_screen, kScreenFlight);
  EXPECT_STREQ(p.docked_station, "CENTAURI");
  EXPECT_STREQ(g_screen_argument, "CENTAURI");

  const char* locale = earth_->locale_name;
  earth_->locale_name = "FARTHERMOSTZ";
  g_active_screen = kScreenFlight;
  dock_with(ship_craft_, named("STATION", "TAU RANIS"));
  earth_->locale_name = locale;
  EXPECT_EQ(g_active_screen, 4);
  EXPECT_STREQ(p.docked_station, "FARTHERMO");
  EXPECT_STREQ(g_screen_argument, "FARTHERMOSTZ");
}

// Answering N to the capture question still docks; Y captures (and pays for a base) first.
TEST_F(DockCommand, CaptureAnswersEndTheDocking) {
  for (int yes : {0, 1}) {
    SCOPED_TRACE(yes);
    DynamicObject* base = hostile("BASE", "CENTAURI");
    base->disabled = kObjectDisabled;
    g_active_screen = kScreenFlight;
    const int32_t points = g_player_ship->career_points;
    dock_with(ship_craft_, base);
    ASSERT_EQ(posts_seen().size(), 1u);
    const SeenPost& q = posts_seen()[0];
    EXPECT_EQ(q.text, "TRANSIT_CAPTURE?");
    EXPECT_EQ(q.voices[0], "ALARM.WAV");
    EXPECT_EQ(q.voices[1], "ALARM.WAV");
    EXPECT_EQ(q.duration, 0);
    EXPECT_EQ(q.colour, kQuestionColour);
    EXPECT_EQ(g_active_screen, kScreenFlight) << "waits for the answer";
    EXPECT_STREQ(g_player_ship->docked_station, "CENTAURI");

    dock_after_capture(yes);
    EXPECT_EQ(g_active_screen, 5);
    EXPECT_EQ(base->race, yes ? ship_craft_->race : kHostileRace);
    if (yes) EXPECT_GT(g_player_ship->career_points, points);
    else EXPECT_EQ(g_player_ship->career_points, points);
  }
  // A ship of the player's own side asks nothing.
  dock_with(ship_craft_, named("STATION", "CENTAURI"));
  EXPECT_EQ(capture_question(), 0);
  g_dock_target = nullptr;
  g_active_screen = kScreenFlight;
  dock_after_capture(1);
  EXPECT_EQ(g_active_screen, kScreenFlight) << "no dock target";
}

// What the capital ship tows is offered for delivery; Y removes it and pays, N keeps it, and
// either way the docking ends. A towed own craft is never offered.
TEST_F(DockCommand, DeliveryOfWhatTheShipTows) {
  DynamicObject* station = named("STATION", "CENTAURI");
  for (int yes : {0, 1}) {
    SCOPED_TRACE(yes);
    DynamicObject* wreck = named("LACE", "WRECK", Vec3{0, -20000, 0});
    wreck->lowest_condition = 0;
    ship_craft_->tow = wreck;
    wreck->towed_by = ship_craft_;
    g_active_screen = kScreenFlight;
    dock_with(ship_craft_, station);
    ASSERT_EQ(posts_seen().size(), 1u);
    EXPECT_EQ(posts_seen()[0].text, "TRANSIT_DELIVER?");
    EXPECT_EQ(posts_seen()[0].type, kQuestionDelivery);
    EXPECT_EQ(posts_seen()[0].colour, kQuestionColour);
    EXPECT_EQ(g_active_screen, kScreenFlight);
    dock_after_delivery(yes);
    EXPECT_EQ(g_active_screen, 5);
    EXPECT_EQ(wreck->state == kObjectAlive, yes == 0);
    ship_craft_->tow = nullptr;
    wreck->towed_by = nullptr;
  }
  EXPECT_EQ(delivery_acceptable(nullptr, station), 0);

  CraftRecord* shuttle = &g_craft[kShuttleFirst];
  flying(earth_, "SHUTTLE1", vec_add(ship_craft_->position, Vec3{0, -20000, 0}), kShuttleFirst);
  ship_craft_->tow = shuttle;
  shuttle->towed_by = ship_craft_;
  EXPECT_EQ(delivery_acceptable(shuttle, station), 0);
  g_active_screen = kScreenFlight;
  dock_with(ship_craft_, station);
  EXPECT_TRUE(posts_seen().empty());
  EXPECT_EQ(g_active_screen, 5) << "docked at once";
  ship_craft_->tow = nullptr;
  shuttle->towed_by = nullptr;
}

// Prisoners in the detention hold are handed over at a station, 2 career points each, once;
// one held elsewhere stays. Docking at a planet hands nobody over.
TEST_F(DockCommand, PrisonersAreHandedOverOnceAtStations) {
  PlayerShip& p = *g_player_ship;
  const int16_t a = p.AddPrisoner(kCompartmentDetentionHold);
  const int16_t b = p.AddPrisoner(kCompartmentDetentionHold);
  const int16_t c = p.AddPrisoner(kCompartmentMedibay);
  ASSERT_NE(c, kNoPerson);
  const int32_t points = p.career_points;
  dock_with(ship_craft_, named("STATION", "MARS"));
  EXPECT_EQ(g_active_screen, 4);
  EXPECT_EQ(p.career_points, points);
  EXPECT_TRUE(p.Person(a)->IsActive());

  dock_with(ship_craft_, named("STATION", "CENTAURI"));
  EXPECT_EQ(p.career_points, points + 4);
  EXPECT_FALSE(p.Person(a)->IsActive());
  EXPECT_FALSE(p.Person(b)->IsActive());
  EXPECT_TRUE(p.Person(c)->IsActive());
  hand_over_prisoners();
  EXPECT_EQ(p.career_points, points + 4) << "counted once";
}

// Landing clearance from the capital ship, vehicles docking with shuttles, the capital ship
// sending its own craft off, and the refusals.
TEST_F(DockCommand, OwnCraftDockWithEachOther) {
  CraftRecord* ic = &g_craft[kInterceptorFirst];
  flying(earth_, "INTERCEPTOR", vec_add(ship_craft_->position, Vec3{0, 50000, 0}), kInterceptorFirst);
  g_player_ship->interceptors[0].state = kCraftDeployed;
  dock_with(ship_craft_, ship_craft_);
  EXPECT_EQ(said(), std::vector<Said>{invalid()}) << "the capital ship with itself";
  dock_with(ic, ship_craft_);
  EXPECT_NE(ic->status, kCraftStatusInFlight) << "landed at once";

  // The capital ship sends an own craft off; a stranger is no target.
  CraftRecord* other = &g_craft[kOtherCraftFirst];
  flying(earth_, "LACE", vec_add(ship_craft_->position, Vec3{0, 60000, 0}), kOtherCraftFirst);
  other->order = kOrderHold;
  other->order_param = 7;
  dock_with(ship_craft_, other);
  EXPECT_TRUE(said().empty());
  EXPECT_EQ(other->order_param, 0) << "broken off";
  dock_with(ship_craft_, named("LACE", "FREIGHTER"));
  EXPECT_EQ(said(), std::vector<Said>{invalid()});

  // A vehicle and a shuttle: only those two dock, and a shuttle takes one vehicle.
  CraftRecord* shuttle = &g_craft[kShuttleFirst + 1];
  CraftRecord* atv = &g_craft[kAtvFirst + 2];
  flying(earth_, "SHUTTLE1", vec_add(ship_craft_->position, Vec3{0, 70000, 0}), kShuttleFirst + 1);
  flying(earth_, "ATV", vec_add(ship_craft_->position, Vec3{0, 80000, 0}), kAtvFirst + 2);
  g_player_ship->shuttles[1].atv = 0;
  dock_with(atv, shuttle);
  EXPECT_EQ(said(), (std::vector<Said>{{0, "SC-2 TRANSIT_ATV_DOCK_CONFLICT", "", 1000}}));
  dock_with(shuttle, atv);
  EXPECT_EQ(said(), (std::vector<Said>{{0, "SC-2 TRANSIT_ATV_DOCK_CONFLICT", "", 1000}}));
  g_player_ship->shuttles[1].atv = kNoCarriedCraft;
  dock_with(atv, shuttle);
  EXPECT_EQ(atv->target, shuttle) << "ordered onto the shuttle";
  atv->target = nullptr;
  dock_with(shuttle, atv);
  EXPECT_EQ(atv->target, shuttle);
  dock_with(ic, shuttle);
  EXPECT_EQ(said(), std::vector<Said>{invalid()});
  dock_with(ship_craft_, atv);
  EXPECT_EQ(said(), std::vector<Said>{invalid()});

  // No HUD target: the flight officer's refusal; a target that is no ship: nothing.
  dock_with(ship_craft_, nullptr);
  EXPECT_EQ(said(), std::vector<Said>{denied()});
  g_dock_target = nullptr;
  dock_with(ship_craft_, item(earth_, "ASTCOMHQ")->static_object);
  EXPECT_TRUE(said().empty());
  EXPECT_EQ(g_dock_target, nullptr);
}

}  // namespace
