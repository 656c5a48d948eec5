// The screen manager and the shell around every screen, on the built starter pictures: the
// dispatcher with stub screens, where the commander is, the corner menu and its strip, the
// options screen and the videos of the walk.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "i32/input.h"
#include "i32/mfs.h"
#include "screens/frontend.h"
#include "screens/hotspots.h"
#include "screens/screens.h"
#include "screens/screentext.h"
#include "screens_fixture.h"
#include "shell/datapath.h"
#include "shell/frontend.h"
#include "shell/mainloop.h"
#include "shell/startup.h"
#include "ship/crew.h"
#include "ship/inifile.h"
#include "ship/playership.h"
#include "ship/screennumbers.h"
#include "ship/setupcfg.h"
#include "tests/scratch_dir.h"
#include "tests/ship/idx_fixture.h"
#include "tools/anim_writer.h"
#include "tools/screens_manifest.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> g_fe_calls;
std::vector<int> g_fe_markets;  // the planets whose market was made afresh
// What each stub screen does; by default it records its name and returns the id given.
std::function<int()> g_fe_next;

int stub(const char* name) {
  g_fe_calls.push_back(name);
  return g_fe_next ? g_fe_next() : kScreenFlight;
}

ScreenProcs stub_procs() {
  ScreenProcs s;
  s.options = [] { return stub("options"); };
  s.chart = [] { return stub("chart"); };
  s.trading = [] { return stub("trading"); };
  s.missions = [] { return stub("missions"); };
  s.crew_roster = [] { return stub("crew"); };
  s.commander_roster = [](RosterMode mode) {
    return stub(mode == RosterMode::kNewCommander ? "roster new" : mode == RosterMode::kLoad ? "roster load"
                                                                                             : "roster save");
  };
  s.commlink = [] { return stub("commlink"); };
  s.systems_hub = [] { return stub("hub"); };
  s.tactical_ops = [] { return stub("tactical"); };
  s.ship_walk = [] {
    g_fe_calls.push_back("walk");
    return g_fe_next ? g_fe_next() : 2;
  };
  s.generate_market = [](int index) { g_fe_markets.push_back(index); };
  return s;
}

class FrontendTest : public ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    use_starter_databases();
    PlayerShip loader;  // loads the databases
    MfsCloseAll();
    MfsSetLimits(256, 0);
    g_frontend_library = MfsOpenLibrary(0, (fs::path(VORK_BINARY_DIR) / "data" / kScreenPictureLibrary).c_str());
    ASSERT_GT(g_frontend_library, 0);
    g_data_path = VORK_BINARY_DIR "/data/";
    g_screen_procs = stub_procs();
    g_fe_calls.clear();
    g_fe_markets.clear();
    g_fe_next = nullptr;
    g_loop_exit = kLoopRuns;
    g_active_screen = 0;
    g_return_screen = 0;
    g_nav_screen_visited = 0;
    g_screen_argument[0] = '\0';
    std::memcpy(g_settings, g_setup_defaults, sizeof g_settings);
    g_mouse_x = g_mouse_y = g_mouse_buttons = 0;
    forget_mouse_presses();
  }
  void TearDown() override {
    drop_ship();
    g_screen_procs = built_screen_procs();
    g_fe_next = nullptr;
    set_frontend_runner(nullptr);
    set_frontend_release(nullptr);
    g_loop_exit = kLoopRuns;
    g_idle_callback = nullptr;
    g_menu_bar_lock = 0;
    g_current_planet = nullptr;
    g_current_star = nullptr;
    g_location_index = 0;
    g_mouse_x = g_mouse_y = g_mouse_buttons = 0;
    PlayerShip::FreeDatabases();
    set_idx_record_source(nullptr);
    MfsCloseAll();
    ScreensTest::TearDown();
  }

  static PlayerShip* new_ship() {
    drop_ship();
    g_player_ship = new PlayerShip;
    g_player_ship->NewCareer(0);
    g_player_ship->status = kCareerActive;
    return g_player_ship;
  }
  static void drop_ship() {
    if (g_player_ship) g_player_ship->Destroy(1);
    g_player_ship = nullptr;
  }
  static void dock(const char* name) { std::snprintf(g_player_ship->docked_station, 10, "%s", name); }
  static std::string planet_name() { return g_current_planet ? g_current_planet->name : "(none)"; }
};

// ---- The dispatcher ------------------------------------------------------------------------

struct DispatchCase {
  const char* name;
  int start;
  std::vector<int> results;  // what the stub screens return, in call order
  bool record;               // a commander record with an id
  std::vector<std::string> calls;
  int final_id;
  int loop_exit;
};

const DispatchCase kDispatchCases[] = {
    {"flight enters and leaves", 20, {}, true, {}, 20, 0},
    {"end of game", 9, {98}, true, {"trading"}, 98, 0},
    {"quit", 19, {99}, true, {"tactical"}, 99, 0},
    {"screens follow each other", 17, {18, 8, 20}, true, {"commlink", "hub", "chart"}, 20, 0},
    {"save ends the game", 25, {20}, true, {"roster save"}, 25, 2},
    {"load returning load ends the game", 26, {26}, true, {"roster load"}, 26, 2},
    {"load of another commander goes on", 26, {20}, true, {"roster load"}, 20, 0},
    {"new commander given up", 27, {20}, false, {"roster new"}, 27, 2},
    {"crew roster with a record", 11, {20}, true, {"crew"}, 20, 0},
    {"commander roster without one", 11, {20}, false, {"roster new"}, 20, 0},
    {"options", 7, {20}, true, {"options"}, 20, 0},
    {"a leaving id", 13, {}, true, {}, 13, 0},
};

class Dispatch : public FrontendTest, public ::testing::WithParamInterface<DispatchCase> {};

TEST_P(Dispatch, RunsTheScreensUntilOneLeaves) {
  const DispatchCase& c = GetParam();
  if (c.record) new_ship();
  size_t next = 0;
  g_fe_next = [&] { return next < c.results.size() ? c.results[next++] : kScreenFlight; };
  g_active_screen = 42;
  EXPECT_EQ(screens_run_frontend(c.start), 0);
  EXPECT_EQ(g_fe_calls, c.calls);
  EXPECT_EQ(g_active_screen, c.final_id);
  EXPECT_EQ(g_loop_exit, c.loop_exit);
  EXPECT_EQ(g_frontend_depth, 0);
  if (c.calls.empty()) {
    EXPECT_EQ(g_return_screen, 42) << "the id before the last";
  }
  // Set-up and shutdown ran: the shared pictures are freed again.
  EXPECT_EQ(g_strip_images[0].pixels, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Table, Dispatch, ::testing::ValuesIn(kDispatchCases),
                         [](const auto& info) {
                           std::string n = info.param.name;
                           for (char& ch : n) if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return n;
                         });

TEST_F(FrontendTest, TheChartMarksItselfShown) {
  new_ship();
  g_fe_next = [] { return 98; };
  screens_run_frontend(kScreenNavigation);
  EXPECT_EQ(g_nav_screen_visited, 1);
}

// A commissioned commander goes through the mission selection and departs from the station.
TEST_F(FrontendTest, ANewCommanderDepartsAfterTheMissionSelection) {
  g_screen_procs.commander_roster = [](RosterMode) {
    g_fe_calls.push_back("roster");
    new_ship();
    g_settings[kSettingExitBits] = static_cast<int16_t>(g_settings[kSettingExitBits] | kExitCommanderChanged);
    return int{kScreenMissions};
  };
  g_screen_procs.ship_walk = [] {
    g_fe_calls.push_back(std::string("walk docked ") + g_player_ship->docked_station);
    return 2;
  };
  g_fe_next = [] { return 3; };  // the mission selection leaves
  for (int start : {27, 11}) {
    SCOPED_TRACE(start);
    drop_ship();
    g_fe_calls.clear();
    g_settings[kSettingExitBits] = kExitProfileLoadFailed;
    screens_run_frontend(start);
    EXPECT_EQ(g_fe_calls, (std::vector<std::string>{"roster", "missions", "walk docked ASTCOMHQ"}));
    EXPECT_EQ(g_active_screen, kScreenFlight);
    EXPECT_EQ(g_loop_exit, 0);
    EXPECT_STREQ(g_player_ship->docked_station, "");
    EXPECT_EQ(g_settings[kSettingExitBits], kExitLaunchFromStation | kExitCommanderChanged | kExitProfileLoadFailed);
    EXPECT_STREQ(g_player_ship->region, "EARTHZ");
  }
}

// The mission selection a docking at headquarters opened (the scenario complete) departs from
// the station when left, whether by flight straight away or through the crew roster that
// CONTINUE leads to: the ship never flies off docked. Opened in flight, it goes back to flight.
TEST_F(FrontendTest, TheMissionSelectionADockingOpenedDepartsWhenLeft) {
  g_screen_procs.ship_walk = [] {
    g_fe_calls.push_back(std::string("walk docked ") + g_player_ship->docked_station);
    return 2;
  };
  struct Case {
    const char* docked;
    std::vector<int> results;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {"ASTCOMHQ", {kScreenFlight}, {"missions", "walk docked ASTCOMHQ"}},
      {"ASTCOMHQ", {kScreenNewCommander, kScreenFlight}, {"missions", "crew", "walk docked ASTCOMHQ"}},
      {"", {kScreenFlight}, {"missions"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.docked) + " " + std::to_string(c.results.size()));
    new_ship();
    dock(c.docked);
    g_fe_calls.clear();
    g_settings[kSettingExitBits] = 0;
    size_t next = 0;
    g_fe_next = [&] { return next < c.results.size() ? c.results[next++] : kScreenFlight; };
    screens_run_frontend(kScreenMissions);
    EXPECT_EQ(g_fe_calls, c.calls);
    EXPECT_EQ(g_active_screen, kScreenFlight);
    EXPECT_STREQ(g_player_ship->docked_station, "");
  }
}

TEST_F(FrontendTest, ADepartureFromTheStarbaseLaunchesToo) {
  new_ship();
  std::snprintf(g_screen_argument, sizeof g_screen_argument, "mars");
  screens_run_frontend(kScreenDepartStarbase);
  EXPECT_EQ(g_fe_calls, std::vector<std::string>{"walk"});
  EXPECT_EQ(g_settings[kSettingExitBits] & kExitLaunchFromStation, kExitLaunchFromStation);
  EXPECT_STREQ(g_player_ship->docked_station, "");
  EXPECT_STREQ(g_player_ship->region, "MARS") << "a starbase's region has no zone mark";
  EXPECT_EQ(planet_name(), "MARS");
}

// The screens visited on the walk may end the game, quit or set the loop's exit.
TEST_F(FrontendTest, ADepartureEndsWithWhatTheWalkEndedWith) {
  new_ship();
  g_fe_next = [] { return 99; };
  screens_run_frontend(kScreenShipFirst);
  EXPECT_EQ(g_active_screen, 99);
  EXPECT_EQ(g_settings[kSettingExitBits] & kExitLaunchFromStation, 0);
  g_screen_procs.ship_walk = [] {
    g_loop_exit = kLoopEndGame;
    g_active_screen = kScreenSave;
    return int{kScreenSave};
  };
  screens_run_frontend(kScreenShipFirst);
  EXPECT_EQ(g_active_screen, kScreenSave);
  EXPECT_EQ(g_loop_exit, kLoopEndGame);
  EXPECT_EQ(g_settings[kSettingExitBits] & kExitLaunchFromStation, 0);
}

// A commander who lost the ship and came home in a shuttle hears about it in the commlink.
TEST_F(FrontendTest, ALostShipsShuttleGoesToTheCommlinkNotTheWalk) {
  for (const char* at : {"", "STARPATH"}) {
    SCOPED_TRACE(at);
    PlayerShip* p = new_ship();
    p->ship_condition = kShipConditionLost;
    p->flown_craft_slot = 6;
    p->PlacePerson(0, 6 + 46);
    ASSERT_EQ(p->Person(0)->CompartmentId(), 52);
    g_fe_calls.clear();
    std::snprintf(g_screen_argument, sizeof g_screen_argument, "%s", *at ? "SYGAN" : "");
    std::string code;
    g_screen_procs.commlink = [] {
      g_fe_calls.push_back(std::string("commlink ") + g_commlink_code);
      return int{kScreenFlight};
    };
    screens_run_frontend(*at ? kScreenDepartArrival : kScreenShipFirst);
    EXPECT_EQ(g_fe_calls, std::vector<std::string>{*at ? "commlink RSYGAN" : "commlink RASTCOMHQ"});
    EXPECT_EQ(p->shuttles[1].state, kCraftRefit);
    EXPECT_EQ(g_settings[kSettingExitBits] & kExitLaunchFromStation, 0);
  }
}

// Nested entries share the resources; the game's mode and palette come back once, at the end.
TEST_F(FrontendTest, ANestedEntryLoadsNothingAndTheDisplayComesBackOnce) {
  new_ship();
  set_frontend_runner([](int screen) { screens_run_frontend(screen); });
  fg_setmode(3);
  uint8_t game_palette[768];
  for (int i = 0; i < 768; ++i) game_palette[i] = static_cast<uint8_t>(i % 64);
  game_palette[765] = game_palette[766] = game_palette[767] = 63;  // the display keeps 255 white
  fg_setdacs(0, 256, game_palette);
  static int restores;
  static uint8_t watched[768];
  restores = 0;
  std::memcpy(watched, game_palette, 768);
  g_screen_dacs = [](int first, int count, const uint8_t* rgb) {
    if (first == 0 && count == 256 && std::memcmp(rgb, watched, 768) == 0) ++restores;
    fg_setdacs(first, count, rgb);
  };
  static const uint8_t* strip;
  g_screen_procs.systems_hub = [] {
    EXPECT_EQ(fg_getmode(), 25);
    strip = g_strip_images[0].pixels;
    EXPECT_NE(strip, nullptr);
    g_fe_calls.push_back("hub");
    run_frontend(kScreenTrading);
    EXPECT_EQ(g_frontend_depth, 1);
    EXPECT_EQ(g_strip_images[0].pixels, strip) << "not freed or loaded again";
    EXPECT_EQ(fg_getmode(), 25);
    EXPECT_EQ(restores, 0);
    return int{kScreenFlight};
  };
  g_screen_procs.trading = [] {
    EXPECT_EQ(g_frontend_depth, 2);
    EXPECT_EQ(g_strip_images[0].pixels, strip);
    g_fe_calls.push_back("trading");
    return int{kScreenFlight};
  };
  screens_run_frontend(kScreenSystemsHub);
  EXPECT_EQ(g_fe_calls, (std::vector<std::string>{"hub", "trading"}));
  EXPECT_EQ(fg_getmode(), 3);
  EXPECT_EQ(restores, 1);
  uint8_t now[768];
  fg_getdacs(0, 256, now);
  EXPECT_EQ(std::memcmp(now, game_palette, 768), 0);
}

// A program that ends inside a screen, or a play stopped there, still frees what the screens
// hold and gets the game's display back; the next entry starts afresh.
TEST_F(FrontendTest, AReleaseInsideNestedScreensFreesThemAndGivesTheDisplayBack) {
  struct Stopped {};
  new_ship();
  screens_install();
  fg_setmode(3);
  uint8_t game_palette[768];
  for (int i = 0; i < 768; ++i) game_palette[i] = static_cast<uint8_t>(i % 64);
  game_palette[765] = game_palette[766] = game_palette[767] = 63;  // the display keeps 255 white
  fg_setdacs(0, 256, game_palette);
  g_screen_procs.systems_hub = [] {
    run_frontend(kScreenTrading);
    return int{kScreenFlight};
  };
  g_screen_procs.trading = [] () -> int {
    show_status_text(440, 20, "STOPPED HERE");
    rect_hotspot(0, 0, 10, 10, 3, 1, nullptr);
    throw Stopped{};
  };
  EXPECT_THROW(run_frontend(kScreenSystemsHub), Stopped);
  ASSERT_EQ(g_frontend_depth, 2);
  ASSERT_EQ(fg_getmode(), 25);
  release_frontend();
  EXPECT_EQ(g_frontend_depth, 0);
  EXPECT_EQ(g_strip_images[0].pixels, nullptr);
  EXPECT_EQ(g_arrow_images[3][1].pixels, nullptr);
  EXPECT_EQ(g_default_font.data, nullptr);
  EXPECT_EQ(g_logo_video.video, nullptr);
  EXPECT_FALSE(status_text_shown());
  for (Hotspot* layer : g_hotspot_layers) EXPECT_EQ(layer, nullptr);
  EXPECT_EQ(g_idle_callback, nullptr);
  EXPECT_EQ(g_current_planet, nullptr);
  EXPECT_EQ(fg_getmode(), 3);
  uint8_t now[768];
  fg_getdacs(0, 256, now);
  EXPECT_EQ(std::memcmp(now, game_palette, 768), 0);

  g_screen_procs.trading = [] {
    EXPECT_EQ(g_frontend_depth, 1);
    EXPECT_NE(g_strip_images[0].pixels, nullptr) << "the next entry loads the shared resources again";
    return int{kScreenFlight};
  };
  run_frontend(kScreenTrading);
  EXPECT_EQ(g_frontend_depth, 0);
  EXPECT_EQ(fg_getmode(), 3);
}

// ---- Where the commander is ----------------------------------------------------------------

struct LocationCase {
  const char* name;
  bool record;
  uint16_t status;
  const char* docked;
  const char* argument;
  int screen;
  const char* planet;     // expected
  const char* region;     // the start region afterwards ("" unchanged)
  const char* chart;
  const char* commlink;   // g_commlink_code afterwards (null: not looked at)
  const char* market;     // the planet whose market is made afresh ("" none)
};

const LocationCase kLocationCases[] = {
    {"no record uses EARTH", false, 0, "", "", 9, "EARTH", nullptr, "EARTH", nullptr, ""},
    {"not active uses EARTH", true, 1, "STARPATH", "", 9, "EARTH", "", "EARTH", nullptr, ""},
    {"docked at a station", true, 0, "STARPATH", "", 9, "SYGAN", "", "EARTH", nullptr, ""},
    {"docked at a base", true, 0, "GENESIS", "", 10, "MARS", "", "EARTH", nullptr, ""},
    {"departure 1 is from EARTH", true, 0, "STARPATH", "mars", 1, "EARTH", "EARTHZ", "EARTH", nullptr, "EARTH"},
    {"departure 4 from the argument", true, 0, "STARPATH", "sygan", 4, "SYGAN", "SYGAN", "EARTH", nullptr, "SYGAN"},
    {"departure 5 without argument", true, 0, "STARPATH", "", 5, "SYGAN", "", "SYGAN", nullptr, ""},
    {"departure 5 to the argument", true, 0, "", "Centris", 5, "CENTRIS", "CENTRISZ", "CENTRIS", nullptr, "CENTRIS"},
    {"chosen where it is docked", true, 0, "EARTH", "", 1, "EARTH", "", "EARTH", nullptr, ""},
    {"commlink code and place", true, 0, "", "rmars", 17, "MARS", "", "EARTH", "RMARS", ""},
    {"commlink one letter", true, 0, "STARPATH", "d", 17, "SYGAN", "", "EARTH", "D", ""},
    {"an unknown name keeps the planet before", true, 0, "", "NOWHERE", 5, "SYGAN", nullptr, "SYGAN", nullptr, "SYGAN"},
};

class Location : public FrontendTest, public ::testing::WithParamInterface<LocationCase> {};

TEST_P(Location, PrepareScreenLocation) {
  const LocationCase& c = GetParam();
  g_current_planet = &g_planet_idx[5];  // SYGAN, from a visit before
  if (c.record) {
    new_ship();
    g_player_ship->status = c.status;
    dock(c.docked);
    std::snprintf(g_player_ship->region, sizeof g_player_ship->region, "%s", "");
  }
  std::snprintf(g_screen_argument, sizeof g_screen_argument, "%s", c.argument);
  g_active_screen = static_cast<int16_t>(c.screen);
  prepare_screen_location();
  EXPECT_EQ(planet_name(), c.planet);
  ASSERT_NE(g_current_star, nullptr);
  EXPECT_STREQ(g_current_star->name, g_current_planet->system_name);
  if (c.region) {
    EXPECT_STREQ(g_player_ship->region, c.region);
  }
  // Departures 1 and 5 put the commander at the planet's station.
  if (c.record && (c.screen == 1 || c.screen == 5)) {
    EXPECT_STREQ(g_player_ship->docked_station, g_current_planet->starstation);
    EXPECT_STREQ(g_player_ship->LocationName(), g_current_planet->name);
  }
  EXPECT_STREQ(g_chart_location, c.chart);
  if (c.commlink) {
    EXPECT_STREQ(g_commlink_code, c.commlink);
  }
  EXPECT_STREQ(g_screen_argument, "");
  std::vector<std::string> markets;
  for (const int index : g_fe_markets) markets.push_back(g_planet_idx[index].name);
  EXPECT_EQ(markets, c.market[0] ? std::vector<std::string>{c.market} : std::vector<std::string>{})
      << "only for a chosen place other than where the ship is docked";
}

INSTANTIATE_TEST_SUITE_P(Table, Location, ::testing::ValuesIn(kLocationCases), [](const auto& info) {
  std::string n = info.param.name;
  for (char& ch : n) if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return n;
});

TEST_F(FrontendTest, AChartLocationKeepsEightCharactersAndAnEvacuationEndsAboard) {
  PlayerShip* p = new_ship();
  p->SetLocationName("FARTHERMOST");
  p->StartEvacuation();
  ASSERT_EQ(p->alert_state, kAlertEvacuate);
  g_active_screen = kScreenTrading;
  prepare_screen_location();
  EXPECT_STREQ(g_chart_location, "FARTHERM");
  EXPECT_NE(p->alert_state, kAlertEvacuate);
}

TEST_F(FrontendTest, PlaceAndCraftKinds) {
  drop_ship();
  EXPECT_EQ(player_place_kind(), 1) << "no record";
  EXPECT_EQ(player_craft_kind(), 0);
  new_ship();
  const struct {
    const char* docked;
    int kind;
  } places[] = {{"", 0},          {"ASTCOMHQ", 1}, {"astcomhq", 1}, {"STARPATH", 2},
                {"starpath", 0},  {"GENESIS", 3},  {"NOWHERE", 0}};
  for (const auto& c : places) {
    dock(c.docked);
    EXPECT_EQ(player_place_kind(), c.kind) << c.docked;
  }
  const int crafts[] = {0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 0};
  for (int slot = 0; slot < 14; ++slot) {
    g_player_ship->flown_craft_slot = static_cast<uint16_t>(slot);
    EXPECT_EQ(player_craft_kind(), crafts[slot]) << slot;
    update_player_craft();
    EXPECT_EQ(g_player_craft_number, crafts[slot] ? (slot - 1) % 4 : -1) << slot;
  }
}

// A location row without its name is unused: the station in its other fields is no place,
// neither for the place kind nor for the screens' lookup of where the ship is.
TEST_F(FrontendTest, AnUnusedLocationsStationIsNoPlace) {
  new_ship();
  dock("STARPATH");
  ASSERT_EQ(player_place_kind(), 2);
  g_planet_idx[5].name[0] = 0;  // SYGAN's, whose station STARPATH is
  EXPECT_EQ(player_place_kind(), 0);
  // An arrival named by that station leaves the location where it was.
  dock("");
  g_current_planet = &g_planet_idx[0];
  std::snprintf(g_screen_argument, sizeof g_screen_argument, "STARPATH");
  g_active_screen = kScreenDepartArrival;
  prepare_screen_location();
  EXPECT_EQ(planet_name(), "EARTH");
}

// ---- The corner menu -----------------------------------------------------------------------

std::vector<int> entries_of(int mode) {
  std::vector<int> v;
  for (const int* e = screen_menu_entries(mode); *e != -1; ++e) v.push_back(*e);
  return v;
}

TEST_F(FrontendTest, MenuModes) {
  PlayerShip* p = new_ship();
  dock("");
  EXPECT_EQ(screen_menu_mode(), 0);
  dock("STARPATH");
  EXPECT_EQ(screen_menu_mode(), 1);
  p->flown_craft_slot = 2;
  EXPECT_EQ(screen_menu_mode(), 2);
  p->flown_craft_slot = 6;
  EXPECT_EQ(screen_menu_mode(), 1);
  p->assignment = kAssignmentArena;
  dock("");
  EXPECT_EQ(screen_menu_mode(), 3);
  EXPECT_EQ(entries_of(3), std::vector<int>{20});
  EXPECT_EQ(entries_of(0), (std::vector<int>{20, 18, 19, 8, 11, 10, 17}));
  EXPECT_EQ(entries_of(1), (std::vector<int>{20, 18, 9, 8, 10, 17}));
  EXPECT_EQ(entries_of(2), (std::vector<int>{20, 18, 8, 10, 17}));
}

TEST(StripEntry, ClampsToTheEntries) {
  // Strip at y 50, entries from row 61, 19 rows each, 5 entries.
  const struct {
    int pointer_y, entry;
  } cases[] = {{0, 0}, {55, 0}, {61, 0}, {79, 0}, {80, 1}, {137, 4}, {300, 4}};
  for (const auto& c : cases) EXPECT_EQ(strip_entry_at(c.pointer_y, 50, 11, 19, 5), c.entry) << c.pointer_y;
}

class Strip : public FrontendTest {
 protected:
  void SetUp() override {
    FrontendTest::SetUp();
    new_ship();
    frontend_init();
    g_idle_callback = [] {
      ++passes_;
      if (script_) script_(passes_);
      return 0;
    };
    passes_ = 0;
  }
  void TearDown() override {
    script_ = nullptr;
    frontend_shutdown();
    FrontendTest::TearDown();
  }
  static void mouse_at(int y, int x, int buttons) {
    g_mouse_y = y;
    g_mouse_x = x;
    g_mouse_buttons = buttons;
  }
  static std::vector<int> screen_rows(int top, int left, int height, int width) {
    std::vector<int> v;
    for (int r = 0; r < height; ++r)
      for (int c = 0; c < width; ++c) v.push_back(fg_getpixel(left + c, top + r));
    return v;
  }
  static inline std::function<void(int)> script_;
  static inline int passes_ = 0;
};

TEST_F(Strip, LeavingTheAreaWhileItUnrollsClosesItAndRestoresTheScreen) {
  host_display_fill_rect(0, 0, 639, 479, 7);
  const std::vector<int> before = screen_rows(0, 500, 200, 140);
  mouse_at(20, 600, 0);
  script_ = [](int pass) {
    if (pass == 6) mouse_at(300, 100, 0);
  };
  EXPECT_EQ(screen_menu(), -1);
  EXPECT_EQ(passes_, 6);
  EXPECT_EQ(screen_rows(0, 500, 200, 140), before);
}

// The strip unrolls without sleeping between its steps; only the wait for a choice pauses.
TEST_F(Strip, UnrollsWithoutPausing) {
  static int steps, clock_at_first, clock_unrolled, clock_waited;
  const int height = g_strip_images[2 * screen_menu_mode()].height;
  steps = 0;
  for (int k = 4; k < height; k += 2) ++steps;
  ASSERT_GT(steps, 20);
  mouse_at(20, 600, 0);
  script_ = [](int pass) {
    if (pass == 1) clock_at_first = static_cast<int>(g_test_clock_ms);
    if (pass == steps) clock_unrolled = static_cast<int>(g_test_clock_ms);
    if (pass == steps + 10) {
      clock_waited = static_cast<int>(g_test_clock_ms);
      mouse_at(300, 100, 0);
    }
  };
  EXPECT_EQ(screen_menu(), -1);
  EXPECT_EQ(clock_unrolled, clock_at_first) << "no sleep between the unroll steps";
  EXPECT_GT(clock_waited, clock_unrolled) << "the hover wait still sleeps";
}

TEST_F(Strip, APressChoosesTheHighlightedEntry) {
  dock("STARPATH");  // mode 1: 20, 18, 9, 8, 10, 17
  host_display_fill_rect(0, 0, 639, 479, 7);
  const std::vector<int> before = screen_rows(0, 500, 200, 140);
  mouse_at(20, 600, 0);
  script_ = [](int pass) {
    if (pass == 80) mouse_at(50 + 11 + 19 * 2 + 5, 600, 0);
    if (pass == 85) {
      // The hovered band shows the highlighted strip.
      const ScreenImage& lit = g_strip_images[3];
      int same = 0;
      for (int r = 0; r < 19; ++r)
        for (int c = 0; c < lit.width; ++c) {
          const int v = pixel(lit, 11 + 38 + r, c);
          if (v) same += fg_getpixel(530 + c, 50 + 11 + 38 + r) == v;
        }
      EXPECT_GT(same, 300);
    }
    if (pass == 90) mouse_at(50 + 11 + 19 * 2 + 5, 600, 1);
    if (pass == 100) mouse_at(50 + 11 + 19 * 2 + 5, 600, 0);
  };
  EXPECT_EQ(screen_menu(), kScreenTrading);
  EXPECT_GE(passes_, 100) << "waits until the button is let go";
  EXPECT_EQ(screen_rows(0, 500, 200, 140), before);
  // Locked, the corner opens nothing.
  menu_bar_lock(1);
  passes_ = 0;
  EXPECT_EQ(screen_menu(), -1);
  EXPECT_EQ(passes_, 0);
  EXPECT_EQ(menu_bar_lock(0), 1);
}

// A strip opened by a press (a tab's click) stays open however long that press is held: the
// press that opened it is let go first, and any press after it picks, one made while the strip
// unrolls at once, where it was made. A strip that opened under the pointer takes the first press
// made while it unrolls for its opening one.
TEST_F(Strip, TheOpeningPressIsLetGoAndTheNextPressPicks) {
  const ScreenImage* strips = &g_strip_images[2 * screen_menu_mode()];
  static int unrolled;  // the pass of the last unrolling step
  unrolled = 0;
  for (int k = 4; k < strips[0].height; k += 2) ++unrolled;
  static constexpr ClickPoint kOpening{55, 600}, kEntry2{50 + 11 + 19 * 2 + 5, 600}, kEntry3{50 + 11 + 19 * 3 + 5, 600};
  static const struct {
    const char* what;
    bool by_press;                                    // else it opened under the pointer
    std::vector<std::pair<int, std::string>> events;  // passes after the unrolling, and their events
    int picked_pass;  // the pass after the unrolling of the press that picks
  } kCases[] = {
      {"let go at once, then a press", true, {{-unrolled + 1, "R"}, {10, "P"}, {12, "R"}}, 10},
      {"let go at the end of the unrolling, then a press", true, {{0, "R"}, {10, "P"}, {12, "R"}}, 10},
      {"held over the unrolling, let go, then a press", true, {{3, "R"}, {10, "P"}, {12, "R"}}, 10},
      {"held long, let go, then a press", true, {{300, "R"}, {310, "P"}, {312, "R"}}, 310},
      {"let go and pressed again in one pass", true, {{5, "RP"}, {8, "R"}}, 5},
      {"let go, and a click while it unrolls: shown whole at once", true, {{-unrolled + 2, "RPR"}}, -unrolled + 2},
      {"let go, a click while it unrolls, and the pointer away (A) at once", true, {{-unrolled + 2, "RPRA"}},
       -unrolled + 2},
      {"under the pointer: a press once it is open", false, {{10, "P"}, {12, "R"}}, 10},
      {"under the pointer: a click while it unrolls, then a press", false,
       {{-unrolled + 2, "PR"}, {10, "P"}, {12, "R"}}, 10},
      {"under the pointer: a press held over the unrolling, let go, then a press", false,
       {{-unrolled + 2, "P"}, {3, "R"}, {10, "P"}, {12, "R"}}, 10},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    static const std::vector<std::pair<int, std::string>>* events;
    static int picked_at;
    events = &c.events;
    picked_at = 0;
    release_left();
    mouse_at(kOpening.y, kOpening.x, 0);
    if (c.by_press) {
      press_at(kOpening);  // the tab's press, taken by the screen's loop
      forget_mouse_presses();
    }
    g_screen_mouse_buttons = g_mouse_buttons;
    passes_ = 0;
    script_ = [](int pass) {
      const int after = pass - unrolled;
      picked_at = after;
      // The pointer moves down over the entries once the strip is open.
      if (after == 2) mouse_at(kEntry3.y, kEntry3.x, g_mouse_buttons);
      for (const auto& [at, what] : *events) {
        if (at != after) continue;
        play_clicks(what, kEntry2, kEntry3);
        if (what.find('A') != std::string::npos) mouse_at(300, 100, g_mouse_buttons);
      }
      if (after == 400) mouse_at(300, 100, 0);  // no pick by now: away, the strip closes
    };
    EXPECT_EQ(drop_down_strip(strips, 50, 530, 6, 11, 19, 0, 530, 50 + strips[0].height, 640), 2);
    // The strip ends once that press is let go.
    EXPECT_GE(picked_at, c.picked_pass) << "picked by the press it was waiting for";
    EXPECT_LE(picked_at, c.picked_pass + 3) << "and at it";
  }
  release_left();
  g_screen_mouse_buttons = 0;
}

// In a screen's loop the corner menu's choice of the screen shown goes on with the screen;
// another screen ends the loop with its id.
TEST_F(Strip, ChoosingTheScreenShownKeepsTheLoopGoing) {
  dock("STARPATH");  // mode 1: 20, 18, 9, 8, 10, 17
  g_active_screen = kScreenTrading;
  rect_hotspot(400, 400, 420, 420, 1, 77, nullptr);  // pressed only when the loop would run on for ever
  mouse_at(20, 600, 0);
  script_ = [](int pass) {
    constexpr int kTradingY = 50 + 11 + 19 * 2 + 5, kFlightY = 50 + 11 + 5;
    if (pass == 80) mouse_at(kTradingY, 600, 0);
    if (pass == 90) mouse_at(kTradingY, 600, 1);
    if (pass == 100) mouse_at(kTradingY, 600, 0);
    if (pass == 110) mouse_at(300, 300, 0);
    if (pass == 150) mouse_at(20, 600, 0);
    if (pass == 230) mouse_at(kFlightY, 600, 0);
    if (pass == 240) mouse_at(kFlightY, 600, 1);
    if (pass == 250) mouse_at(kFlightY, 600, 0);
    if (pass > 1000) mouse_at(410, 410, 1);
  };
  EXPECT_EQ(run_event_loop(kLoopScreenMenu), kScreenFlight);
  EXPECT_GE(passes_, 250) << "the first choice left the loop running";
  clear_hotspots(1, 1);
}

// ---- Options -------------------------------------------------------------------------------

TEST(OptionRows, ValueTextsAndWrapping) {
  const OptionRow& sounds = g_option_rows[0];
  const OptionRow& control = g_option_rows[5];
  EXPECT_STREQ(option_value_text(sounds, 0), "OFF");
  EXPECT_STREQ(option_value_text(sounds, 1), "ON");
  EXPECT_STREQ(option_value_text(sounds, 2), "") << "between the texts and 8";
  EXPECT_STREQ(option_value_text(sounds, 8), "");
  EXPECT_STREQ(option_value_text(sounds, 9), "");
  EXPECT_STREQ(option_value_text(sounds, -1), "");
  EXPECT_EQ(option_next_value(sounds, 0), 1);
  EXPECT_EQ(option_next_value(sounds, 1), 0);
  EXPECT_EQ(option_next_value(sounds, 5), 0);
  EXPECT_EQ(option_next_value(control, 6), 7);
  EXPECT_EQ(option_next_value(control, 7), 0);
  EXPECT_STREQ(option_value_text(control, 7), "Generic 4-Button Joystick");
  EXPECT_STREQ(g_option_rows[17].label, "Planetary Visibility");
  EXPECT_EQ(g_option_rows[17].word, 29);
}

class Options : public Strip {
 protected:
  // Presses at (y, x) for the passes given, letting go between them, then at the end.
  static void clicks(std::vector<std::pair<int, int>> points) {
    script_ = [points](int pass) {
      const size_t i = static_cast<size_t>(pass / 6);
      if (i >= points.size()) return;
      mouse_at(points[i].first, points[i].second, pass % 6 < 2 ? 1 : 0);
    };
  }
  static std::vector<uint8_t> file_bytes(const char* name) {
    std::ifstream f(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
  }
  static constexpr std::pair<int, int> kRow0Arrow{88, 318};
  static constexpr std::pair<int, int> kRow6Arrow{80 + 18 * 6 + 8, 318};
  static constexpr std::pair<int, int> kAccept{450, 60};
  static constexpr std::pair<int, int> kCancel{450, 150};
};

TEST_F(Options, AcceptWritesTheChangedSettings) {
  ScratchWorkDir dir("vork_options");
  g_settings[8] = 0;
  g_settings[16] = 12;  // above 8: counts as 0
  g_settings[2] = 5;
  g_return_screen = kScreenFlight;
  clicks({kRow0Arrow, kRow0Arrow, kRow6Arrow, {300, 10}, kAccept});
  EXPECT_EQ(options_screen(), kScreenFlight);
  EXPECT_EQ(g_settings[8], 0) << "pressed twice: back to OFF";
  EXPECT_EQ(g_settings[16], 1);
  EXPECT_EQ(g_settings[2], 5);
  const std::vector<uint8_t> bytes = file_bytes("SETUP.CFG");
  ASSERT_EQ(bytes.size(), 66u);
  EXPECT_EQ(bytes[2 * 16], 1);
  EXPECT_EQ(bytes[2 * 2], 5);
  EXPECT_EQ(g_menu_bar_lock, 0);
  EXPECT_EQ(g_active_screen, kScreenFlight);
}

TEST_F(Options, CancelLeavesTheFileAndEnteringFromOptionsQuits) {
  ScratchWorkDir dir("vork_options");
  g_settings[0] = -1;  // as after a missing SETUP.CFG: the defaults come first
  g_settings[8] = 1;
  write_setup_cfg();
  const std::vector<uint8_t> before = file_bytes("SETUP.CFG");
  g_return_screen = kScreenOptions;
  clicks({kRow0Arrow, kCancel});
  EXPECT_EQ(options_screen(), kScreenQuit);
  EXPECT_EQ(file_bytes("SETUP.CFG"), before);
  EXPECT_EQ(g_settings[0], g_setup_defaults[0]);
  EXPECT_EQ(g_settings[8], g_setup_defaults[8]);
}

// Quick clicks on an arrow step its value once each, wherever they fall between the screen's
// passes: Flight Path Trails, of six values, goes from OFF to 5 in five clicks.
TEST_F(Options, EveryQuickClickStepsTheValueOnce) {
  ScratchWorkDir dir("vork_options");
  g_return_screen = kScreenFlight;
  static const struct {
    const char* what;
    std::vector<std::string> passes;  // the events before each pass (play_clicks)
  } kCases[] = {
      {"five clicks in one pass", {"PRPRPRPRPR"}},
      {"five clicks, each across two passes", {"P", "R", "P", "R", "P", "R", "P", "R", "P", "R"}},
      {"each next press in the pass of the last release", {"P", "RP", "RP", "RP", "RP", "R"}},
      {"two in one pass, then three a pass each", {"PRPR", "PR", "PR", "PR"}},
      {"with clicks beside the arrow between them", {"PRQR", "PRQRPR", "QRPRPR"}},
  };
  static constexpr ClickPoint kTrailsArrow{80 + 18 * 8 + 8, 318}, kBeside{80 + 18 * 8 + 8, 200};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    static const std::vector<std::string>* events;
    events = &c.passes;
    g_settings[2] = 0;
    passes_ = 0;
    script_ = [](int pass) {
      // From the fifth pass on: the screen's loop has begun.
      const size_t i = size_t(pass) - 5;
      if (pass < 5 || i > events->size() + 1) return;
      if (i < events->size()) play_clicks((*events)[i], kTrailsArrow, kBeside);
      if (i == events->size() + 1) {
        release_left();
        press_at({kAccept.first, kAccept.second});
      }
    };
    EXPECT_EQ(options_screen(), kScreenFlight);
    EXPECT_EQ(g_settings[2], 5);
    release_left();
  }
}

// The labels end at x 300 and the values start at 330: in the starter display face the
// longest label of mixed case keeps inside the screen, and the longest value too.
TEST_F(Options, EveryLabelAndValueFitsTheScreenInTheStarterFace) {
  const ScreenFontHold crystal("crystl14.fgf", g_frontend_library);
  ASSERT_NE(crystal.get()->data, nullptr);
  select_font(crystal.get());
  for (const OptionRow& row : g_option_rows) {
    const std::string label = std::string(row.label) + ":";
    EXPECT_GE(align_text_x(300, kAlignRight, label.c_str()), 0) << label;
    for (const char* value : row.values) {
      if (!value) continue;
      EXPECT_LE(330 + text_width(value), 640) << value;
    }
  }
  select_font(nullptr);
}

// Every label and value lies on the options plate: no pixel of their texts falls on the
// plate's frame or beyond it.
TEST_F(Options, TheTextsLieOnThePlate) {
  ScratchWorkDir dir("vork_options");
  g_return_screen = kScreenFlight;
  static int off_plate, on_plate;
  off_plate = on_plate = 0;
  script_ = [](int pass) {
    if (pass == 10) {
      const int plate = pixel(g_screen_background, 75, 300);
      for (int y = 78; y < 80 + 18 * 18; ++y)
        for (int x = 0; x < 640; ++x) {
          const int shown = fg_getpixel(x, y);
          if ((shown != 250 && shown != 254) || pixel(g_screen_background, y, x) == shown) continue;
          if (pixel(g_screen_background, y, x) == plate) ++on_plate;
          else ++off_plate;
        }
    }
    if (pass >= 12) mouse_at(kCancel.first, kCancel.second, pass < 14 ? 1 : 0);
  };
  EXPECT_EQ(options_screen(), kScreenFlight);
  EXPECT_GT(on_plate, 2000);
  EXPECT_EQ(off_plate, 0);
}

// ---- Videos and the walk -------------------------------------------------------------------

// A movie of solid frames of colours 1, 2, 3 ... in a file of the working directory.
void write_movie(const char* name, int frames) {
  AnimMovie m;
  m.width = 8;
  m.height = 4;
  for (int f = 0; f < frames; ++f) {
    AnimFrameSource s;
    s.pixels.assign(32, static_cast<uint8_t>(f + 1));
    m.frames.push_back(s);
  }
  const std::vector<uint8_t> bytes = anim_encode(m);
  std::ofstream(name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
}

int hover_area(Hotspot* copy) {
  g_walk_area = copy->id + 1;
  return 0;
}

TEST_F(Strip, AOneShotVideoStopsAfterItsLastFrameAnInteractiveOneOnAClick) {
  ScratchWorkDir dir("vork_video");
  write_movie("three.smk", 3);
  const int start = tick_count();
  EXPECT_EQ(play_video("three.smk", 0, 0, 0), 0);
  EXPECT_EQ(fg_getpixel(0, 0), 3);
  EXPECT_GE(tick_count() - start, 2) << "a frame a tick";
  EXPECT_LE(tick_count() - start, 4);
  EXPECT_EQ(play_video("missing.smk", 0, 0, 0), 0);

  rect_hotspot(0, 0, 480, 320, 1, 0, hover_area)->flags |= kHotspotHover;
  rect_hotspot(0, 320, 480, 640, 1, 3, hover_area)->flags |= kHotspotHover;
  // Over no area, then over the right half, a press there at last.
  mouse_at(600, 100, 0);
  script_ = [](int pass) {
    if (pass == 100) mouse_at(200, 400, 0);
    if (pass == 150) mouse_at(200, 400, 1);
  };
  EXPECT_EQ(play_video("three.smk", 1, -1, 1), 3);
  EXPECT_EQ(passes_, 150) << "loops past its last frame until the click";
  EXPECT_EQ(g_menu_bar_lock, 0);
  clear_hotspots(1, 1);
}

// In space the bay's plates are the plain ones; headquarters has the starstation's bay, whose
// launch plate names the craft.
TEST_F(Strip, TheWalkShowsWhereTheHalfLeadsAndLaunchesOnTheLeft) {
  g_player_craft_kind = 0;
  const struct {
    int location;
    const char* plate;
  } cases[] = {{0, "dockx0.pcx"}, {1, "dock00.pcx"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.location);
    g_location_index = c.location;
    ScreenImage overlay;
    load_image_pcx(g_frontend_library, c.plate, &overlay, nullptr);
    static ScreenImage* watched;
    static int shown;
    watched = &overlay;
    shown = 0;
    passes_ = 0;
    mouse_at(200, 100, 0);
    script_ = [](int pass) {
      if (pass > 20 && pass < 200) {
        int same = 0;
        for (int r = 0; r < watched->height; ++r)
          for (int c = 0; c < watched->width; ++c) same += fg_getpixel(68 + c, 74 + r) == pixel(*watched, r, c);
        if (same == watched->height * watched->width) ++shown;
      }
      if (pass == 200) mouse_at(200, 100, 1);
      if (pass == 205) mouse_at(200, 100, 0);
    };
    EXPECT_EQ(ship_walk(), 2);
    EXPECT_GT(shown, 0) << "the launch plate over the left half";
    free_image(&overlay);
  }
}

// A place whose halves cannot be made offers no choice: it is passed over and the ship
// launches, as when its video does not open.
TEST_F(Strip, AWalkPlaceWithoutItsHalvesLaunches) {
  g_location_index = 0;
  g_player_craft_kind = 0;
  mouse_at(200, 100, 0);
  script_ = [](int pass) {
    if (pass == 300) mouse_at(200, 100, 1);  // ends a video that plays after all
  };
  for (int made : {0, 1}) {
    SCOPED_TRACE(made);
    hotspot_limit_for_test(made);
    passes_ = 0;
    EXPECT_EQ(ship_walk(), 2);
    hotspot_limit_for_test(-1);
    EXPECT_LT(passes_, 300) << "no video waits for a choice";
    EXPECT_EQ(g_hotspot_layers[1], nullptr);
  }
}

// From the crew room the way to the ship systems runs the hub nested; what it ends with
// ends the walk unless it goes back.
TEST_F(Strip, TheShipSystemsOnTheWayMayEndTheDeparture) {
  set_frontend_runner([](int screen) { screens_run_frontend(screen); });
  g_location_index = 2;
  static int hub_result, hub_pass;
  g_screen_procs.systems_hub = [] {
    g_fe_calls.push_back("hub");
    hub_pass = passes_;
    return hub_result;
  };
  // Right half (crew room), left half (ship systems), and again while the screens go on.
  mouse_at(200, 500, 0);
  script_ = [](int pass) {
    const int step = pass % 40;
    const bool right = (pass / 40) % 2 == 0;
    mouse_at(200, right ? 500 : 100, step == 30 ? 1 : 0);
  };
  g_frontend_depth = 1;  // inside the dispatcher, which set the screens up
  for (int result : {98, int{kScreenFlight}}) {
    hub_result = result;
    passes_ = 0;
    g_fe_calls.clear();
    g_active_screen = kScreenShipFirst;
    SCOPED_TRACE(result);
    EXPECT_EQ(ship_walk(), result == 98 ? 98 : 2);
    EXPECT_EQ(g_fe_calls, std::vector<std::string>{"hub"});
    EXPECT_EQ(passes_, hub_pass) << "no place of the ship after the hub";
  }
  g_frontend_depth = 0;
}

// At a starbase the hangar bay's right half leads to the ship systems at once.
TEST_F(Strip, AtAStarbaseTheBaysRightHalfLeadsToTheShipSystems) {
  set_frontend_runner([](int screen) { screens_run_frontend(screen); });
  g_location_index = 3;
  static int hub_pass;
  hub_pass = -1;
  g_screen_procs.systems_hub = [] {
    g_fe_calls.push_back("hub");
    hub_pass = passes_;
    return int{kScreenFlight};
  };
  // Presses on the right half; long after, on the left, which launches from the bay.
  mouse_at(200, 500, 0);
  script_ = [](int pass) {
    const bool right = pass < 400;
    mouse_at(200, right ? 500 : 100, pass % 40 == 30 ? 1 : 0);
  };
  g_frontend_depth = 1;
  g_fe_calls.clear();
  g_active_screen = kScreenShipFirst;
  EXPECT_EQ(ship_walk(), 2);
  EXPECT_EQ(g_fe_calls, std::vector<std::string>{"hub"});
  EXPECT_EQ(hub_pass, 30) << "the first press";
  g_frontend_depth = 0;
}

}  // namespace
