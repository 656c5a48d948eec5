// The flight frame loop: the time step on a test clock, the passes of main_loop on the starter
// world, the interceptor crews, the capital ship's consumables, the intruder alarm, the queued
// messages, and the restart and front-end switch around them.
#include "shell/mainloop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ai/ai.h"
#include "tests/game/world/script_probe.h"
#include "cockpit/cockpit.h"
#include "cockpit/layouts.h"
#include "cockpit/scope.h"
#include "gfx/framebuffer.h"
#include "gfx/palette.h"
#include "host/clock.h"
#include "host/crt.h"
#include "i32/console.h"
#include "i32/input.h"
#include "menus/cockpit_click.h"
#include "menus/menu_orders.h"
#include "menus/popup_menu.h"
#include "world/orders.h"
#include "menus/menuprocs.h"
#include "menus/menus.h"
#include "menus/tacops.h"
#include "render/clouds.h"
#include "render/region_draw.h"
#include "render/planet.h"
#include "render/renderer.h"
#include "render/renderstate.h"
#include "render/transform.h"
#include "shell/commandkeys.h"
#include "shell/datapath.h"
#include "shell/flightcontrols.h"
#include "shell/frontend.h"
#include "shell/game_main.h"
#include "held_keys.h"
#include "shell/keys.h"
#include "shell/language.h"
#include "shell/startup.h"
#include "ship/craftrecords.h"
#include "ship/crew.h"
#include "ship/engineering.h"
#include "ship/inifile.h"
#include "ship/playership.h"
#include "ship/saveset.h"
#include "ship/screennumbers.h"
#include "ship/setupcfg.h"
#include "ship/shipnode.h"
#include "sound/dhsound.h"
#include "tests/debug_log.h"
#include "tests/game/crew_person.h"
#include "tests/game/render/scene_fixture.h"
#include "tests/game/shell/held_keys.h"
#include "tests/game/shell/sounds_heard.h"
#include "tests/game/world/world_test_util.h"
#include "tests/scratch_dir.h"
#include "tests/ship/idx_fixture.h"
#include "tests/voice_queue.h"
#include "world/alliance.h"
#include "world/savegame.h"
#include "world/combat.h"
#include "world/craft.h"
#include "world/classdb.h"
#include "world/dynamic.h"
#include "world/events.h"
#include "world/mesh.h"
#include "world/names.h"
#include "world/objects.h"
#include "world/playercraft.h"
#include "world/craftlaunch.h"
#include "world/probes.h"
#include "world/launchers.h"
#include "world/regionchange.h"
#include "world/regions.h"
#include "world/spawn.h"
#include "world/transit.h"
#include "world/update.h"
#include "world/world.h"
#include "terrain/terrain.h"
#include "zve/zve.h"
#include "zve/zvemap.h"
#include "zve/zveplanet.h"
#include "i32/mfs.h"

namespace {

// ---- the test's clock, message log and display ----

uint32_t g_now = 1000;
uint32_t g_slept = 0;
uint32_t fake_clock() { return g_now; }
void fake_sleep(uint32_t ms) { g_slept += ms; }

// One frame of `elapsed` ms on the test clock.
void clock_frame(int32_t elapsed) {
  g_last_timer = g_now;
  g_now += static_cast<uint32_t>(elapsed);
  frame_clock_step();
}

struct Posted {
  int person;
  std::string text;
  std::string voice;
  int duration;
  int type;
};
std::vector<Posted> g_posted;
void record_post(int person, const char* text, const char* const* voices, int duration, int, int type) {
  g_posted.push_back({person, text ? text : "", voices && voices[0] ? voices[0] : "", duration, type});
}
std::vector<std::string> posted_texts() {
  std::vector<std::string> texts;
  for (const Posted& p : g_posted) texts.push_back(p.text);
  return texts;
}

int g_presents = 0;
int count_present(const uint8_t*, int, int) {
  ++g_presents;
  return 1;
}
// Each frame's picture takes a tenth of a second on the test clock.
int present_a_tenth_of_a_second(const uint8_t* pixels, int width, int height) {
  g_now += 100;
  return count_present(pixels, width, height);
}
void no_dacs(int, int, const uint8_t*) {}

void reset_loop_globals() {
  g_frame_ms = kFrameMsStart;
  g_last_timer = 0;
  g_time_compression = 0;
  g_minute_ms = kMinuteMs;
  g_game_minutes = 0;
  g_tick_ms = 0;
  g_tick_count = 0;
  g_twelve_second_ms = 1 << 30;  // no 12-second step unless a test asks for one
  for (int32_t& gate : g_tick_gates) gate = 0;
  g_slow_blink = g_blink = 0;
  g_rotating_bit = 1;
  g_self_destruct_ms = 0;
  g_proximity_quiet_ms = 0;
  g_hold = 0;
  g_fire_requests = 0;
  g_lamp_bits = 0;
  for (int32_t& t : g_lamp_timers) t = 0;
  g_battle_sound_ms = 0;
  g_alarm_ms = 0;
  g_alarm_repeats = 0;
  g_film_mode = 0;
  g_screen_argument[0] = '\0';
  g_loop_exit = kLoopRuns;
  g_pilot_life_reported = g_copilot_life_reported = 100;
  g_prev_screen = -1;
  g_frontend_entered = 0;
  g_current_craft = nullptr;
  g_view_state = 0;
  g_view_region = nullptr;
  g_view_object = nullptr;
  g_transit_phase = 0;
  g_close_warned = nullptr;
  g_save_slot = -1;
  g_active_screen = 0;
  g_return_screen = 0;
  g_test_object = nullptr;
  g_pending_question = 0;
  std::memcpy(g_settings, g_setup_defaults, sizeof g_settings);
  g_now = 1000;
  g_slept = 0;
  g_posted.clear();
  while (next_key()) {
  }
}

// The test clock, the message log, a bare commander and the databases it needs.
class FrameClock : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(work_.path().empty());
    reset_loop_globals();
    language_clear();
    host_set_clock(fake_clock, fake_sleep);
    t_ResetTimerCheck();
    commlink_set_post_hook(record_post);
    use_starter_databases();
    for (int i = 0; i < kCraftSlots; ++i) g_craft[i].craft_slot = static_cast<int16_t>(i);
  }
  void TearDown() override {
    close_log();
    route_cache_free();  // the routes the world's flights found
    reset_sky();
    reset_craft_records();
    ship_.reset();
    g_player_ship = nullptr;
    PlayerShip::FreeDatabases();
    set_idx_record_source(nullptr);
    commlink_set_post_hook(nullptr);
    host_set_clock(nullptr, nullptr);
    t_ResetTimerCheck();
    reset_loop_globals();
  }
  // The debug log open at the level in a temporary file, until close_log or the test's end.
  void open_log(int level) {
    close_log();
    log_level_ = g_log_level;
    g_log_file = std::tmpfile();
    g_log_level = level;
  }
  void close_log() {
    if (!g_log_file) return;
    std::fclose(g_log_file);
    g_log_file = nullptr;
    g_log_level = log_level_;
  }
  // A commander with a new career.
  PlayerShip* commander() {
    ship_ = std::make_unique<PlayerShip>();
    crt_srand(4);
    ship_->NewCareer(0);
    g_player_ship = ship_.get();
    return g_player_ship;
  }
  ScratchWorkDir work_{"vork_mainloop"};  // the profile save writes SETUP.CFG here
  std::unique_ptr<PlayerShip> ship_;
  int log_level_ = 0;
};

// ---- the time step ----

struct FrameTimeCase {
  int32_t elapsed;
  int8_t compression;
  int32_t frame_ms;
};

TEST_F(FrameClock, TheFrameTimeIsTheElapsedTimeShiftedByTheCompressionAndClamped) {
  const FrameTimeCase cases[] = {
      {2, 0, 10},     {900, 0, 500},  {40, 2, 160}, {30, -1, 15},
      {12, -1, 10},   // below the floor only once compressed
      {300, 1, 500},  // above the ceiling only once compressed
      {10, 0, 10},    {500, 0, 500},  {37, 0, 37},  {40, -3, 10},
  };
  for (const FrameTimeCase& c : cases) {
    g_time_compression = c.compression;
    g_alarm_ms = 0;
    clock_frame(c.elapsed);
    EXPECT_EQ(g_frame_ms, c.frame_ms) << c.elapsed << " ms at compression " << int(c.compression);
    EXPECT_EQ(g_alarm_ms, c.elapsed) << "the alarm counts the clock's own milliseconds";
    EXPECT_EQ(g_last_timer, g_now);
  }
}

TEST_F(FrameClock, AFrameQuickerThanTheFloorWaitsOutTheRest) {
  clock_frame(2);
  EXPECT_EQ(g_slept, 8u);
  g_slept = 0;
  clock_frame(10);
  clock_frame(250);
  EXPECT_EQ(g_slept, 0u);
}

TEST_F(FrameClock, AFrameThatEndsTheMinuteMovesTheClockOnceAndTheNextMinuteStartsFull) {
  g_game_minutes = 7;
  g_minute_ms = 200;
  clock_frame(500);
  EXPECT_EQ(g_game_minutes, 8);
  EXPECT_EQ(g_minute_ms, 59700);
  clock_frame(300);
  EXPECT_EQ(g_game_minutes, 8);
  EXPECT_EQ(g_minute_ms, 59400);
}

struct BlinkCase {
  int32_t minute_ms;  // after the frame
  int slow_blink;
  int32_t rotating_bit;
};

TEST_F(FrameClock, TheBlinkBitsFollowTheMinute) {
  const BlinkCase cases[] = {
      {600, 0, 1 << 6},  {601, 1, 1 << 6},  {749, 1, 1 << 7},
      {1351, 1, 1 << 13}, {1599, 0, 1 << 15}, {1600, 0, 1 << 0},
  };
  for (const BlinkCase& c : cases) {
    g_minute_ms = c.minute_ms + 10;
    clock_frame(10);
    EXPECT_EQ(g_slow_blink, c.slow_blink) << c.minute_ms;
    EXPECT_EQ(g_rotating_bit, c.rotating_bit) << c.minute_ms;
  }
}

TEST_F(FrameClock, TheSelfDestructCountEndsTheCurrentCraftOnce) {
  CraftRecord& ship = g_craft[kCraftCapitalShip];
  ship.state = kObjectAlive;
  g_current_craft = &ship;
  g_self_destruct_ms = 300;
  clock_frame(200);
  EXPECT_EQ(g_self_destruct_ms, 100);
  EXPECT_EQ(ship.state, kObjectAlive);
  clock_frame(100);
  EXPECT_EQ(g_self_destruct_ms, kSelfDestructDone);
  EXPECT_EQ(ship.state, 0) << "the first stage of its explosion";
  clock_frame(100);
  EXPECT_EQ(g_self_destruct_ms, kSelfDestructDone) << "until the end-of-game check takes it";
}

TEST_F(FrameClock, TheTwelveSecondStepTakesTheShipsPendingMinutes) {
  PlayerShip* p = commander();
  p->pending_minutes = 3;
  g_twelve_second_ms = 150;
  clock_frame(100);
  EXPECT_EQ(g_game_minutes, 0);
  EXPECT_EQ(p->pending_minutes, 3);
  clock_frame(100);
  EXPECT_EQ(g_game_minutes, 3);
  EXPECT_EQ(p->pending_minutes, 0);
  EXPECT_EQ(g_twelve_second_ms, 11950);
  p->pending_minutes = -4;  // read as none
  twelve_second_step();
  EXPECT_EQ(g_game_minutes, 3);
}

TEST_F(FrameClock, LampTimersRunOutAndPutTheirLampsOut) {
  g_lamp_bits = 0x07;
  g_lamp_timers[0] = 250;
  g_lamp_timers[1] = 80;
  g_lamp_timers[2] = 0;  // a lamp without a timer stays lit
  g_frame_ms = 100;
  lamp_timers_step();
  EXPECT_EQ(g_lamp_bits, 0x05);
  EXPECT_EQ(g_lamp_timers[0], 150);
  EXPECT_EQ(g_lamp_timers[1], 0);
  lamp_timers_step();
  lamp_timers_step();
  EXPECT_EQ(g_lamp_bits, 0x04);
}

// Above 379980 radiation (not at it), one 12-second step in twenty irradiates the first clean
// deck of 1, 2, 0 and 3.
TEST_F(FrameClock, RadiationIrradiatesADeckOneStepInTwentyInTheDecksOrder) {
  PlayerShip* p = commander();
  CraftRecord& ship = g_craft[kCraftCapitalShip];
  g_test_object = "TEST";  // the ship's time stands still: the deck draw is the step's only draw
  auto irradiated = [p] {
    std::vector<int> decks;
    for (int deck = 0; deck < 4; ++deck)
      if (p->IsDeckIrradiated(deck)) decks.push_back(deck);
    return decks;
  };
  ship.radiation = 379980;
  for (int i = 0; i < 200; ++i) elapse_time();
  EXPECT_TRUE(irradiated().empty()) << "not at the mark itself";

  ship.radiation = 379981;
  crt_srand(11);
  std::vector<int> due;  // the steps whose draw comes out 0 modulo 20
  for (int i = 0; due.size() < 4; ++i)
    if (crt_rand() % 20 == 0) due.push_back(i);
  crt_srand(11);
  std::vector<int> order, when;
  for (int i = 0; i <= due.back(); ++i) {
    const std::vector<int> before = irradiated();
    elapse_time();
    for (int deck : irradiated())
      if (std::find(before.begin(), before.end(), deck) == before.end()) {
        order.push_back(deck);
        when.push_back(i);
      }
  }
  EXPECT_EQ(order, (std::vector<int>{1, 2, 0, 3}));
  EXPECT_EQ(when, due);
  g_test_object = nullptr;
}

// ---- the distant battle sound ----

TEST_F(FrameClock, TheDistantBattleSoundsAfterAQuietTimeThatGrowsWithItsDistance) {
  SoundsHeard sounds;
  CraftRecord& craft = g_craft[kInterceptorFirst];
  g_current_craft = &craft;
  g_frame_ms = 100;
  struct Case {
    const char* what;
    uint8_t combat_state;
    int view;
    int32_t quiet, distance;
    int32_t quiet_after;
    bool heard;
  } cases[] = {
      {"the quiet time runs down", 2, kViewCockpit, 250, 1000, 150, false},
      {"at its end the battle sounds", 2, kViewCockpit, 100, 62500, 62500 / 625 + 50, true},
      {"it runs down to 0, no further", 2, kViewCockpit, 30, 624999, 624999 / 625 + 50, true},
      {"out of hearing", 2, kViewCockpit, 0, 625000, 0, false},
      {"not in combat state 1", 1, kViewCockpit, 250, 1000, 250, false},
      {"not from the external camera", 2, kViewExternal, 0, 1000, 0, false},
      {"not on the tactical map", 2, kViewTacticalMap, 0, 1000, 0, false},
      {"from the bridge", 2, kViewBridge, 0, 0, 50, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    craft.combat_state = c.combat_state;
    g_view_state = c.view;
    g_battle_sound_ms = c.quiet;
    g_battle_distance = c.distance;
    distant_battle_sound();
    EXPECT_EQ(g_battle_sound_ms, c.quiet_after);
    EXPECT_EQ(sounds.take(), c.heard ? std::vector<std::string>{"BAT15.WAV"} : std::vector<std::string>{});
  }
}

// ---- the capital ship's upgrades and the court martial (12-second step) ----

TEST_F(FrameClock, TheCapitalShipsRatingsFollowItsUpgradeLevels) {
  PlayerShip* p = commander();
  CraftRecord& ship = g_craft[kCraftCapitalShip];
  ClassRecord cls{};
  cls.armour = 6000;
  cls.shield = 4000;
  ship.object_class = &cls;
  ship.status = kCraftStatusInFlight;
  const uint8_t levels[4] = {1, 2, 0, 3};
  std::memcpy(p->upgrade_levels, levels, 4);
  p->systems[51].condition = 40;
  elapse_time_after();
  EXPECT_EQ(ship.drive_efficiency_1, 300);
  EXPECT_EQ(ship.drive_efficiency_2, 200);
  EXPECT_EQ(ship.armour_max, 6000);
  EXPECT_EQ(p->systems[51].condition, 100) << "a new armour rating restores the hull";
  EXPECT_EQ(ship.armour, 6000);
  EXPECT_EQ(ship.shield_max, 10000);
  EXPECT_EQ(ship.shield, 10000);

  p->systems[51].condition = 40;
  ship.shield = 10;
  elapse_time_after();
  EXPECT_EQ(ship.armour, 2400) << "the armour follows the hull's condition";
  EXPECT_EQ(ship.shield, 10) << "an unchanged shield rating leaves the charge";

  p->upgrade_levels[3] = 4;
  elapse_time_after();
  EXPECT_EQ(ship.shield_max, 5000);
  ship.object_class = nullptr;
}

TEST_F(FrameClock, ACourtMartialOpensTheDebriefOnce) {
  PlayerShip* p = commander();
  CraftRecord& ship = g_craft[kCraftCapitalShip];
  ship.status = kCraftStatusInFlight;
  p->status = kCareerCourtMarshalled;
  g_active_screen = kScreenFlight;
  elapse_time_after();
  EXPECT_STREQ(g_screen_argument, "M");
  EXPECT_EQ(g_active_screen, kScreenCommlink);
  EXPECT_EQ(g_return_screen, kScreenFlight);
  EXPECT_EQ(ship.court_martial_minute, p->Clock() + 1);
  g_active_screen = kScreenFlight;
  elapse_time_after();
  EXPECT_EQ(g_active_screen, kScreenFlight) << "marked already";
  p->status = kCareerActive;
  elapse_time_after();
  EXPECT_EQ(ship.court_martial_minute, 0);
}

// ---- interceptor crews ----

class InterceptorCrew : public FrameClock {
 protected:
  void SetUp() override {
    FrameClock::SetUp();
    commander();
    for (CraftRecord& c : g_craft) c.state = kObjectAlive;
    interceptor().status = kCraftStatusInFlight;
  }
  static CraftRecord& interceptor() { return g_craft[kInterceptorFirst]; }
  // Interceptor 0's pilot is roster slot 9 and its copilot slot 10, both in its cockpit.
  static CrewMember* pilot() { return g_player_ship->Person(kFirstPilot); }
  static CrewMember* copilot() { return g_player_ship->Person(kFirstPilot + 1); }
  static void copilot_leaves() { g_player_ship->PlacePerson(kFirstPilot + 1, 3); }
};

struct CrewCase {
  int pilot_life;
  int copilot_life;  // -1: not aboard
  bool destroyed;
};

TEST_F(InterceptorCrew, AnInterceptorWithoutAPilotOrCopilotFitToFlyIsDestroyed) {
  const CrewCase cases[] = {
      {14, -1, true}, {14, 15, false}, {15, -1, false}, {14, 14, true}, {100, -1, false}, {0, 0, true},
  };
  for (const CrewCase& c : cases) {
    interceptor().state = kObjectAlive;
    g_player_ship->PlacePerson(kFirstPilot + 1, kCompartmentInterceptorFirst);
    pilot()->SetLife(c.pilot_life);
    if (c.copilot_life < 0) copilot_leaves();
    else copilot()->SetLife(c.copilot_life);
    interceptor_crew_check();
    EXPECT_EQ(interceptor().state == 0, c.destroyed) << c.pilot_life << " / " << c.copilot_life;
  }
}

TEST_F(InterceptorCrew, LifeMessagesComeAtFiftyAndAfterEachFurtherDropOfFive) {
  g_current_craft = &interceptor();
  g_view_state = 2;
  copilot()->SetLife(100);
  for (const int life : {60, 51, 50, 49, 46, 45, 45, 41, 40, 10}) {
    pilot()->SetLife(life);
    interceptor_crew_check();
  }
  EXPECT_EQ(posted_texts(), (std::vector<std::string>{"MAINLOOP_PILOT_LF 50%", "MAINLOOP_PILOT_LF 45%",
                                                      "MAINLOOP_PILOT_LF 40%", "MAINLOOP_PILOT_LF 10%"}));
  EXPECT_EQ(g_posted[0].voice, "DHV15.WAV");
  EXPECT_EQ(g_pilot_life_reported, 10);
}

TEST_F(InterceptorCrew, ADeadCrewPutsThePlayerBackIntoTheCapitalShip) {
  g_craft[kCraftCapitalShip].status = kCraftStatusInFlight;
  g_current_craft = &interceptor();
  g_view_state = kViewCockpit;
  pilot()->SetLife(0);
  copilot()->SetLife(0);
  interceptor_crew_check();
  EXPECT_EQ(g_current_craft, &g_craft[kCraftCapitalShip]);
  ASSERT_FALSE(g_posted.empty());
  EXPECT_EQ(g_posted.back().text, "IC1 MAINLOOP_PILOTS_DEAD");
  EXPECT_EQ(g_posted.back().voice, "BEEP1.WAV");
}

TEST_F(InterceptorCrew, ADeadCrewWithoutTheCapitalShipEndsTheCareer) {
  g_current_craft = &interceptor();
  g_view_state = kViewCockpit;
  pilot()->SetLife(0);
  copilot()->SetLife(0);
  interceptor_crew_check();
  EXPECT_EQ(interceptor().state, 0);
  EXPECT_EQ(g_player_ship->status, kCareerKilledInAction);
}

TEST_F(InterceptorCrew, TheCopilotTakesOverFromADeadPilot) {
  g_current_craft = &interceptor();
  g_view_state = kViewCockpit;
  pilot()->SetLife(0);
  copilot()->SetLife(80);
  interceptor_crew_check();
  EXPECT_EQ(posted_texts(), (std::vector<std::string>{"MAINLOOP_PILOT_DEAD"}));
}

// A seat nobody sits in tells no life: a copilot who stayed aboard, and the crew that ejected
// (the loss camera showing the pod away), leave the strip quiet.
TEST_F(InterceptorCrew, AnEmptySeatIsNoCasualty) {
  g_current_craft = &interceptor();
  g_view_state = 2;
  pilot()->SetLife(100);
  copilot()->SetLife(100);
  copilot_leaves();
  ASSERT_EQ(g_player_ship->InterceptorCopilot(0), kNoPerson);
  interceptor_crew_check();
  EXPECT_EQ(posted_texts(), std::vector<std::string>{}) << "the copilot stayed aboard";

  g_player_ship->PlacePerson(kFirstPilot + 1, kCompartmentInterceptorFirst);
  g_view_state = kViewExternal;
  g_player_ship->EjectInterceptorCrew(0);
  ASSERT_EQ(g_player_ship->InterceptorPilot(0), kNoPerson);
  for (int frame = 0; frame < 3; ++frame) interceptor_crew_check();
  EXPECT_EQ(posted_texts(), std::vector<std::string>{}) << "the crew ejected";
  EXPECT_EQ(g_pilot_life_reported, 100);
  EXPECT_EQ(g_copilot_life_reported, 100);
}

// ---- the capital ship's consumables ----

struct ConsumablesCase {
  const char* name;
  void (*setup)(CraftRecord& ship, PlayerShip& p);
  void (*check)(const CraftRecord& ship, const PlayerShip& p);
  std::vector<std::string> posted;
  std::vector<std::string> voices;
};

class Consumables : public FrameClock {
 protected:
  void SetUp() override {
    FrameClock::SetUp();
    PlayerShip* p = commander();
    for (int16_t code : {58, 67, 71, 332}) p->item_counts[code] = 0;
    CraftRecord& ship = g_craft[kCraftCapitalShip];
    ship.status = kCraftStatusInFlight;
    ship.shield_setting = 0;
    ship.shield_energy = 0;
    ship.shield_reserve = 0;
    ship.drive_energy = 1000;
    ship.drive_available = 0;
    ship.drive_efficiency_1 = ship.drive_efficiency_2 = 100;
    ship.cloak_level = 0;
    ship.cloak_timer = 0;
    ship.radiation = 0;
    ship.tow = nullptr;
    g_frame_ms = 100;
    g_sound_on = 1;
  }
  void TearDown() override {
    take_voices();
    g_sound_on = 0;
    g_craft[kCraftCapitalShip].tow = nullptr;
    FrameClock::TearDown();
  }
};

const ConsumablesCase kConsumablesCases[] = {
    {"ShieldReserveFalls",
     [](CraftRecord& s, PlayerShip&) { s.shield_setting = 20, s.shield_energy = 50000, s.shield_reserve = 1000; },
     [](const CraftRecord& s, const PlayerShip&) { EXPECT_EQ(s.shield_reserve, 1000 - 6); }, {}, {}},
    {"ShieldReserveFallsSlowerWithItem332",
     [](CraftRecord& s, PlayerShip& p) {
       s.shield_setting = 20, s.shield_energy = 50000, s.shield_reserve = 1000;
       p.item_counts[332] = 1;
     },
     [](const CraftRecord& s, const PlayerShip&) { EXPECT_EQ(s.shield_reserve, 1000 - 1); }, {}, {}},
    {"SpentShieldReserveTakesItem67",
     [](CraftRecord& s, PlayerShip& p) {
       s.shield_setting = 20, s.shield_energy = 50000, s.shield_reserve = 3;
       p.item_counts[67] = 2;
     },
     [](const CraftRecord& s, const PlayerShip& p) {
       EXPECT_EQ(s.shield_reserve, 10000);
       EXPECT_EQ(p.item_counts[67], 1);
       EXPECT_EQ(s.shield_setting, 20);
     },
     {}, {}},
    {"SpentShieldReserveWithoutItem67DropsTheShields",
     [](CraftRecord& s, PlayerShip&) { s.shield_setting = 20, s.shield_energy = 50000, s.shield_reserve = 3; },
     [](const CraftRecord& s, const PlayerShip&) {
       EXPECT_EQ(s.shield_reserve, 0);
       EXPECT_EQ(s.shield_setting, 0);
       EXPECT_EQ(s.shield_energy, 0);
     },
     {"DHV97BCE"}, {"DHV15.WAV", "DHV29.WAV"}},
    {"DriveEnergyFallsWithMainPower",
     [](CraftRecord& s, PlayerShip&) { s.drive_available = 1; },
     [](const CraftRecord& s, const PlayerShip&) { EXPECT_EQ(s.drive_energy, 1000 - 20); }, {}, {}},
    {"DriveEnergyFallsFasterWhileTowing",
     [](CraftRecord& s, PlayerShip& p) {
       static DynamicObject towed;
       s.drive_available = 1, s.drive_efficiency_2 = 200, s.tow = &towed;
       p.power[17] = 5;
     },
     [](const CraftRecord& s, const PlayerShip&) { EXPECT_EQ(s.drive_energy, 1000 - 10 - 5 - 12); }, {}, {}},
    {"SpentDriveEnergyTakesItem71",
     [](CraftRecord& s, PlayerShip& p) { s.drive_energy = -5, s.drive_available = 1, p.item_counts[71] = 1; },
     [](const CraftRecord& s, const PlayerShip& p) {
       EXPECT_EQ(s.drive_energy, 9995);
       EXPECT_EQ(p.item_counts[71], 0);
       EXPECT_EQ(s.drive_available, 1);
     },
     {}, {}},
    {"SpentDriveEnergyWithoutItem71PowersTheShipDown",
     [](CraftRecord& s, PlayerShip&) { s.drive_energy = -5, s.drive_available = 1, s.drive_engaged = 1; },
     [](const CraftRecord& s, const PlayerShip&) {
       EXPECT_EQ(s.drive_energy, 0);
       EXPECT_EQ(s.drive_available, 0);
       EXPECT_EQ(s.drive_engaged, 0);
     },
     {"DHV97ACE"}, {}},
    {"TheCloakTimerTakesItem58",
     [](CraftRecord& s, PlayerShip& p) { s.cloak_level = 127, s.cloak_timer = 50, p.power[13] = 10, p.item_counts[58] = 3; },
     [](const CraftRecord& s, const PlayerShip& p) {
       EXPECT_EQ(s.cloak_timer, -50 + 6000);
       EXPECT_EQ(p.item_counts[58], 2);
       EXPECT_EQ(s.cloak_level, 127);
     },
     {}, {}},
    {"TheCloakTimerRunsDown",
     [](CraftRecord& s, PlayerShip& p) { s.cloak_level = 127, s.cloak_timer = 500, p.power[13] = 10, p.item_counts[58] = 3; },
     [](const CraftRecord& s, const PlayerShip& p) {
       EXPECT_EQ(s.cloak_timer, 400);
       EXPECT_EQ(p.item_counts[58], 3);
     },
     {}, {}},
    {"WithoutItem58TheCloakGoesOff",
     [](CraftRecord& s, PlayerShip& p) { s.cloak_level = 127, s.cloak_timer = 50, p.power[13] = 10; },
     [](const CraftRecord& s, const PlayerShip&) { EXPECT_EQ(s.cloak_level, -127); }, {"DHV97CCE", "DHV87DTO"}, {}},
    {"WithoutPowerTheCloakGoesOff",
     [](CraftRecord& s, PlayerShip& p) { s.cloak_level = 127, s.cloak_timer = 5000, p.power[13] = 9; },
     [](const CraftRecord& s, const PlayerShip&) {
       EXPECT_EQ(s.cloak_level, -127);
       EXPECT_EQ(s.cloak_timer, 5000);
     },
     {"DHV87DTO", "DHV96PCE"}, {}},
    {"WithoutPowerTheTowGoes",
     [](CraftRecord& s, PlayerShip& p) {
       static DynamicObject towed;
       towed.towed_by = &s;
       s.tow = &towed;
       p.power[17] = 4;
     },
     [](const CraftRecord& s, const PlayerShip&) { EXPECT_EQ(s.tow, nullptr); }, {"DHV88ITO", "DHV96PCE"}, {}},
    {"RadiationRisingAcross300000",
     [](CraftRecord& s, PlayerShip& p) { s.cloak_level = 127, s.cloak_timer = 5000, s.radiation = 299950, p.power[13] = 10; },
     [](const CraftRecord& s, const PlayerShip&) { EXPECT_EQ(s.radiation, 300050); }, {}, {"DHV15.WAV"}},
    {"RadiationRisingAcross379980",
     [](CraftRecord& s, PlayerShip& p) { s.cloak_level = 127, s.cloak_timer = 5000, s.radiation = 379900, p.power[13] = 10; },
     [](const CraftRecord& s, const PlayerShip&) { EXPECT_EQ(s.radiation, 380000); }, {}, {"DHV15.WAV"}},
    {"RadiationRisingWithinABand",
     [](CraftRecord& s, PlayerShip& p) { s.cloak_level = 127, s.cloak_timer = 5000, s.radiation = 300000, p.power[13] = 10; },
     [](const CraftRecord& s, const PlayerShip&) { EXPECT_EQ(s.radiation, 300100); }, {}, {}},
    {"RadiationStopsAtItsMaximum",
     [](CraftRecord& s, PlayerShip& p) { s.cloak_level = 127, s.cloak_timer = 5000, s.radiation = 479950, p.power[13] = 10; },
     [](const CraftRecord& s, const PlayerShip&) { EXPECT_EQ(s.radiation, 480000); }, {}, {}},
    {"RadiationFallsUncloakedByTheCloaksCondition",
     [](CraftRecord& s, PlayerShip& p) { s.radiation = 1000, p.systems[20].condition = 100; },
     [](const CraftRecord& s, const PlayerShip&) { EXPECT_EQ(s.radiation, 1000 - 67); }, {}, {}},
    {"RadiationFallsNoLowerThanNothing",
     [](CraftRecord& s, PlayerShip& p) { s.radiation = 10, p.systems[20].condition = 100; },
     [](const CraftRecord& s, const PlayerShip&) { EXPECT_EQ(s.radiation, 0); }, {}, {}},
};

void PrintTo(const ConsumablesCase& c, std::ostream* out) { *out << c.name; }

class ConsumablesTable : public Consumables, public ::testing::WithParamInterface<ConsumablesCase> {};

TEST_P(ConsumablesTable, OneFrameOfTheCapitalShipsConsumables) {
  const ConsumablesCase& c = GetParam();
  CraftRecord& ship = g_craft[kCraftCapitalShip];
  c.setup(ship, *g_player_ship);
  capital_ship_consumables();
  c.check(ship, *g_player_ship);
  EXPECT_EQ(posted_texts(), c.posted);
  for (const Posted& p : g_posted) EXPECT_EQ(p.voice, p.text + ".WAV");
  EXPECT_EQ(take_voices(), c.voices);
}

INSTANTIATE_TEST_SUITE_P(Table, ConsumablesTable, ::testing::ValuesIn(kConsumablesCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Consumables, NothingIsUsedWhileTheCapitalShipIsAboard) {
  CraftRecord& ship = g_craft[kCraftCapitalShip];
  ship.status = kCraftStatusAboard;
  ship.drive_available = 1;
  capital_ship_consumables();
  EXPECT_EQ(ship.drive_energy, 1000);
}

// ---- queued messages ----

TEST_F(FrameClock, QueuedReportsArePostedOnceEach) {
  PlayerShip* p = commander();
  p->PostCommand(kCombatOfficer, 402);
  p->PostCommand(kChiefEngineer, 450);
  player_messages_post();
  ASSERT_EQ(g_posted.size(), 2u);
  EXPECT_EQ(g_posted[0].person, kCombatOfficer);
  EXPECT_EQ(g_posted[0].text, "MORE MARINES ARE READY FOR COMBAT");
  EXPECT_EQ(g_posted[0].voice, "MSG402.WAV");
  EXPECT_EQ(g_posted[0].duration, 1000);
  EXPECT_EQ(g_posted[1].person, kChiefEngineer);
  EXPECT_EQ(g_posted[1].text, "THE BRIDGE CONSOLES");
  EXPECT_EQ(p->CommandCount(), 0);
  player_messages_post();
  EXPECT_EQ(g_posted.size(), 2u);
}

// ---- the starter world in flight ----

// Ship screens that record the screens they are entered at and hand back a set screen.
std::vector<int> g_screens_run;
int16_t g_screens_result = kScreenFlight;
void fake_screens(int screen) {
  g_screens_run.push_back(screen);
  if (screen == kScreenNavigation) g_nav_screen_visited = 1;  // as the screens' dispatcher marks it
  g_active_screen = g_screens_result;
}

class StarterFlight : public FrameClock {
 protected:
  void SetUp() override {
    FrameClock::SetUp();
    world_set_exit_hook(throw_world_exit);
    language_clear();
    starter_world_load();
    // The camera turns through the sine table as the program loads it.
    std::copy(g_sine_table, g_sine_table + kSineTableEntries, sines_);
    ASSERT_EQ(sintab_load(), 1);
    light_ = g_light_direction;
    // A planet's climate rewrites the palette and the colour tables built from it.
    palette_ = g_palette;
    tables_ = std::make_unique<SavedColourTables>();
    g_face_panel = FacePanel{};  // a portrait another test left pending may be freed since
    commander();
    gl_open();
    ASSERT_TRUE(radar_contacts_alloc());  // as start-up does
    g_radar_count = -1;
    g_radar_region = nullptr;
    gl_set_present_hook(count_present);
    palette_set_dacs_hook(no_dacs);
    g_settings[kSettingSounds] = 0;  // a return from the screens starts no sound device
    set_frontend_runner(fake_screens);
    g_screens_run.clear();
    g_screens_result = kScreenFlight;
    restart();
    // Flown from the bridge at once: the launch scene's outside camera would hold the keys.
    g_settings[kSettingExitBits] = static_cast<int16_t>(g_settings[kSettingExitBits] & ~kExitLaunchFromStation);
    g_view_state = kViewBridge;
    // The first frame finds the region's palette built, so that no fade is presented with it.
    g_palette_region = g_current_craft->region;
    g_palette_faded = 0;
    g_presents = 0;
    g_active_screen = kScreenFlight;
  }
  void TearDown() override {
    set_frontend_runner(nullptr);
    flush_game();
    g_current_craft = nullptr;
    scene_reset();
    g_light_direction = light_;  // a frame points it at its sun
    g_palette = palette_;
    if (tables_) tables_->restore();
    std::copy(sines_, sines_ + kSineTableEntries, g_sine_table);
    starter_world_free();
    palette_set_dacs_hook(nullptr);
    gl_set_present_hook(nullptr);
    cockpit_art_free();  // its see-through spans go with gl_close
    g_cockpit_art = -1;
    // What a test's animate_init made, as start-up would, and the textures the frames cached.
    animate_free_all();
    gl_close();
    radar_contacts_free();
    g_radar_count = -1;
    g_radar_region = nullptr;
    world_set_exit_hook(nullptr);
    FrameClock::TearDown();
  }
  // Runs main_loop for n frames: each but the last ends its keys at a key without an action;
  // the last ends the game before its world runs with Alt+Q, taken as answered Y as soon as its
  // question is posted (the window would show it a few frames later).
  // The keys go through the ring of injected keys: a quit key it has no room for would be
  // dropped and the loop never end.
  static int run_frames(int n) {
    if (n < 1 || n + 1 > kInjectedKeySlots) {
      ADD_FAILURE() << n << " frames need more injected keys than the ring holds";
      return -1;
    }
    for (int i = 1; i < n; ++i) inject_key(kKeyUnbound);
    inject_key(kKeyQuit);
    inject_key(kKeyUnbound);  // the keys end with the question, as with its answer
    commlink_set_post_hook([](int person, const char* text, const char* const* voices, int duration, int colour,
                              int type) {
      record_post(person, text, voices, duration, colour, type);
      if (type == kQuestionQuit) g_loop_exit = kLoopEndGame;
    });
    const int result = main_loop();
    commlink_set_post_hook(record_post);
    commlink_flush();  // the question goes, as its answer would close it
    return result;
  }
  // Runs main_loop on frames of a tenth of a second until `done` holds after a frame's picture,
  // or the time (a minute by default) has passed on the test clock: for the stretches whose keys
  // the game does not read (the hand-over to the screens, a scene from outside), and for flying
  // a while.
  static int run_until(bool (*done)(), int limit_ms = 60000) {
    static bool (*until)();
    static uint32_t end_at;
    until = done;
    end_at = g_now + limit_ms;
    gl_set_present_hook([](const uint8_t* pixels, int width, int height) {
      if (until() || g_now >= end_at) g_loop_exit = kLoopEndGame;
      return present_a_tenth_of_a_second(pixels, width, height);
    });
    const int result = main_loop();
    gl_set_present_hook(present_a_tenth_of_a_second);
    return result;
  }
  static constexpr int kKeyUnbound = 88;  // F12
  static constexpr int kKeyShiftNine = 110;
  static constexpr int kKeyAltD = 232;
  static RegionRecord* region(const char* name) { return region_find(name); }
  // The mission's two raiders wait out of play for most of a minute of a new game; a test of
  // what hostiles near the ship do lets them in at the next frame, as their wait would.
  static void raiders_come_in() {
    for (RenderItem* i = region("EARTHZ")->objects; i; i = i->next) {
      auto* o = static_cast<DynamicObject*>(i);
      if (std::strcmp(o->class_def->name, "RAIDER") == 0 && o->out_of_play_ms > 0) o->out_of_play_ms = 1;
    }
  }
  // The first of the mission's raiders, let into play by the next frames.
  static DynamicObject* raider_in_play() {
    raiders_come_in();
    EXPECT_EQ(run_frames(2), kLoopEndGame);
    for (RenderItem* i = region("EARTHZ")->objects; i; i = i->next)
      if (std::strcmp(static_cast<DynamicObject*>(i)->class_def->name, "RAIDER") == 0) return static_cast<DynamicObject*>(i);
    return nullptr;
  }
  // Interceptor 1 launched, and then flown (its button twice, as Alt+F1 twice).
  static CraftRecord* into_interceptor_one() {
    interceptor_command(0);
    EXPECT_EQ(run_frames(3), kLoopEndGame);
    interceptor_command(0);
    EXPECT_EQ(run_frames(3), kLoopEndGame);
    return &g_craft[kInterceptorFirst];
  }
  int32_t sines_[kSineTableEntries] = {};  // the table as the test found it
  Palette palette_{};
  std::unique_ptr<SavedColourTables> tables_;
  const Vec3* light_ = nullptr;
};

TEST_F(StarterFlight, RestartBuildsTheWorldAroundTheCapitalShip) {
  CraftRecord* ship = &g_craft[kCraftCapitalShip];
  EXPECT_EQ(g_current_craft, ship);
  EXPECT_EQ(ship->status, kCraftStatusInFlight);
  EXPECT_EQ(ship->craft_slot, kCraftCapitalShip);
  EXPECT_STREQ(ship->class_def->name, "DREADHULLMK2") << "the class of the career's model";
  EXPECT_STREQ(g_player_model->name, "DHRUZMK2.3DC");
  RegionRecord* earth = region("EARTHZ");
  EXPECT_EQ(ship->region, earth);
  // Headquarters first, the mission's two hostile fighters, the ship behind them; the
  // fighters wait out of play for 55 seconds.
  auto* hq = static_cast<DynamicObject*>(earth->objects);
  ASSERT_NE(hq, nullptr);
  EXPECT_STREQ(hq->class_def->name, "ASTCOMHQ");
  const RenderItem* next = hq->next;
  for (int n = 0; n < 2 && next; ++n, next = next->next) {
    const auto* fighter = static_cast<const DynamicObject*>(next);
    EXPECT_STREQ(fighter->class_def->name, "RAIDER");
    EXPECT_EQ(fighter->out_of_play_ms, 55000);
    EXPECT_EQ(fighter->state, kObjectDocked);
  }
  // The ship comes after the region's mission objects.
  const RenderItem* last = earth->objects;
  while (last->next) last = last->next;
  EXPECT_EQ(last, ship);
  EXPECT_EQ(hq->scan_progress, 2147483647);
  const Vec3 at = object_world_position(hq);
  // S + a + b: a million units out from the base and as far to its left (the unit z axis
  // crossed with the outward direction), in 2.30 fixed point.
  const double r = std::sqrt(double(at.x) * at.x + double(at.y) * at.y + double(at.z) * at.z);
  const double dx = at.x / r, dy = at.y / r, dz = at.z / r;
  EXPECT_NEAR(ship->position.x, at.x + 1e6 * (dx - dy), 8);
  EXPECT_NEAR(ship->position.y, at.y + 1e6 * (dy + dx), 8);
  EXPECT_NEAR(ship->position.z, at.z + 1e6 * dz, 8);
  const Vec3 heading = matrix_column(ship->placement, 0);
  EXPECT_NEAR(heading.x / double(kFixedOne30), (dx - dy) / std::sqrt(2 - dz * dz), 0.001) << "facing on outward";
  for (int i = 0; i < g_region_count; ++i)
    EXPECT_EQ(g_regions[i].loaded, g_regions[i].surface_kind == 0 ? 1 : 0) << g_regions[i].locale_name;
  EXPECT_EQ(g_save_slot, g_settings[kSettingProfileSlot]);
  EXPECT_EQ(g_game_minutes, g_player_ship->Clock());
  EXPECT_EQ(g_minute_ms, kMinuteMsAfterRestart);
  EXPECT_EQ(g_player_ship->flown_craft_slot, 0);
  // Once in play they search and destroy.
  raiders_come_in();
  EXPECT_EQ(run_frames(2), kLoopEndGame);
  for (const RenderItem* f = hq->next; f != hq->next->next->next; f = f->next) {
    const auto* fighter = static_cast<const DynamicObject*>(f);
    EXPECT_EQ(fighter->order, kOrderSad) << "in play on search and destroy";
    EXPECT_TRUE(object_is_hostile(fighter, ship));
  }
}

// A game started after another (the arena's, whose minutes leave the ship's minute cycle part
// way) is the game started without it: an event the game schedules a game minute on (as the
// raid's start schedules the end of its leader) falls due after the same flight time.
TEST_F(StarterFlight, AGameAfterAnotherGetsItsScheduledEventWhenAGameWithoutItDoes) {
  constexpr int16_t kUserEvent = 99;
  auto flight_to_the_event = [](int phase, int32_t twelve_second_ms) {
    g_tick_phase = phase;
    g_twelve_second_ms = twelve_second_ms;
    restart();
    g_settings[kSettingExitBits] = static_cast<int16_t>(g_settings[kSettingExitBits] & ~kExitLaunchFromStation);
    g_view_state = kViewBridge;
    g_active_screen = kScreenFlight;
    event_add(kEventOneOff, nullptr, g_player_ship->Clock() + 1, &g_event_queue, 0, kUserEvent, 0);
    const uint32_t from = g_now;
    run_until([] { return !event_queue_has_user_event(g_event_queue, kUserEvent); }, 180000);
    EXPECT_FALSE(event_queue_has_user_event(g_event_queue, kUserEvent)) << "not due within three minutes";
    return g_now - from;
  };
  const uint32_t afresh = flight_to_the_event(0, 0);
  for (int phase = 1; phase < 5; ++phase) {
    SCOPED_TRACE(phase);
    EXPECT_EQ(flight_to_the_event(phase, 7000), afresh);
  }
}

// A game starts with an empty message strip: Alt+Q answered Y ends a game with its question
// still on show, and the next game on the same world neither shows nor asks it again.
TEST_F(StarterFlight, ANewGameStartsWithAnEmptyMessageStrip) {
  static int frames;
  frames = 0;
  inject_key(kKeyQuit);
  gl_set_present_hook([](const uint8_t* pixels, int width, int height) {
    // Y once the question is up (the mission's first messages go before it).
    if (g_pending_question == kQuestionQuit) inject_key(kKeyYes);
    if (++frames > 600) g_loop_exit = kLoopEndGame;
    return present_a_tenth_of_a_second(pixels, width, height);
  });
  ASSERT_EQ(main_loop(), kLoopEndGame);
  ASSERT_LE(frames, 600) << "the question was never answered";
  const CommsMessage* left = commlink_current_message();
  ASSERT_NE(left, nullptr);
  ASSERT_EQ(left->question, kQuestionQuit) << "Y leaves the question on the strip";

  static const CommsMessage* shown;
  static int asked;
  gl_set_present_hook([](const uint8_t* pixels, int width, int height) {
    shown = commlink_current_message();
    asked = g_pending_question;
    g_loop_exit = kLoopEndGame;
    return present_a_tenth_of_a_second(pixels, width, height);
  });
  EXPECT_EQ(main_loop(), kLoopEndGame);
  gl_set_present_hook(count_present);
  EXPECT_EQ(shown, nullptr);
  EXPECT_EQ(asked, 0);
}

TEST_F(StarterFlight, AFrameRunsTheWorldAndEndsOnAltQ) {
  g_tick_ms = -500;  // ticks owed
  EXPECT_EQ(run_frames(3), kLoopEndGame);
  EXPECT_EQ(g_presents, 3) << "every pass draws its view";
  EXPECT_EQ(g_tick_count, 2) << "one 100-ms tick a pass at most";
  EXPECT_EQ(region("EARTHZ")->activity_flags & (kRegionUpdated | kRegionOwnCraft), kRegionUpdated | kRegionOwnCraft);
  EXPECT_EQ(region("MARSZ")->activity_flags & (kRegionUpdated | kRegionOwnCraft), kRegionUpdated);
  EXPECT_EQ(g_fire_requests, 0);
}

// The region the tactical map shows is updated and of interest, as the craft's own region is.
TEST_F(StarterFlight, TheRegionOnTheTacticalMapIsMarkedWithBothBits) {
  RegionRecord* mars = region("MARSZ");
  g_view_region = mars;
  g_remote_view_region = mars;  // opened from the order menus: the map keeps its link
  // The map's keys take the quit key, so a later frame ends the flight.
  g_presents = 0;
  gl_set_present_hook([](const uint8_t* pixels, int width, int height) {
    if (g_presents >= 12) g_loop_exit = kLoopEndGame;  // past the map's fade-in
    return present_a_tenth_of_a_second(pixels, width, height);
  });
  EXPECT_EQ(main_loop(), kLoopEndGame);
  gl_set_present_hook(count_present);
  g_remote_view_region = nullptr;
  EXPECT_EQ(g_view_region, mars);
  EXPECT_EQ(mars->activity_flags & (kRegionUpdated | kRegionOwnCraft), kRegionUpdated | kRegionOwnCraft);
  EXPECT_EQ(region("EARTHZ")->activity_flags & (kRegionUpdated | kRegionOwnCraft), kRegionUpdated | kRegionOwnCraft);
  EXPECT_EQ(region("XC1Z")->activity_flags & (kRegionUpdated | kRegionOwnCraft), kRegionUpdated);
}

// Alt+S opens the map of the craft's region: its grid grows from the middle outwards frame by
// frame (a line more every 32 ms), the contacts enter the display list, the clouds setting is
// given back after the region's objects, and Esc twice (the palette, then away) returns to the
// bridge.
std::vector<int> g_grid_pixels;
int count_grid(const uint8_t* pixels, int width, int height) {
  if (g_view_state == kViewTacticalMap) {
    int n = 0;
    for (int i = 0; i < width * height; ++i) n += pixels[i] == 106 || (pixels[i] >= 144 && pixels[i] <= 175);  // 175: a line not yet due
    // Entering presents the palette's fade-out too: one count per map frame.
    static uint32_t last = 0;
    if (g_grid_pixels.empty() || g_tacops_elapsed_ms != last) g_grid_pixels.push_back(n);
    last = g_tacops_elapsed_ms;
  }
  g_now += 32;  // a frame of 32 ms: one reveal step
  return count_present(pixels, width, height);
}

TEST_F(StarterFlight, AltSShowsTheGrowingMapAndEscReturnsToTheBridge) {
  tacops_reset();
  g_grid_pixels.clear();
  gl_set_present_hook(count_grid);
  g_settings[kSettingClouds] = 0;
  g_tacops_flags |= kTacopsClouds;
  inject_key(231);  // Alt+S
  for (int i = 0; i < 5; ++i) inject_key(kKeyUnbound);
  inject_key(1);  // Esc: the palette
  inject_key(1);  // and again: the bridge
  inject_key(kKeyUnbound);
  inject_key(kKeyQuit);
  inject_key(kKeyUnbound);
  commlink_set_post_hook([](int person, const char* text, const char* const* voices, int duration, int colour,
                            int type) {
    record_post(person, text, voices, duration, colour, type);
    if (type == kQuestionQuit) g_loop_exit = kLoopEndGame;
  });
  EXPECT_EQ(main_loop(), kLoopEndGame);
  commlink_set_post_hook(record_post);
  commlink_flush();
  ASSERT_GE(g_grid_pixels.size(), 4u) << "map frames presented";
  for (size_t i = 1; i < g_grid_pixels.size(); ++i)
    EXPECT_GT(g_grid_pixels[i], g_grid_pixels[i - 1]) << "the grid grows every step, frame " << i;
  EXPECT_GT(g_tacops_elapsed_ms, 0u);
  EXPECT_EQ(g_settings[kSettingClouds], 0) << "the clouds setting is given back";
  EXPECT_EQ(g_view_region, nullptr);
  EXPECT_EQ(g_view_state, kViewBridge) << "Esc returns to the bridge";
  EXPECT_EQ(g_tacops_zoom, nullptr);
  gl_set_present_hook(count_present);
  tacops_reset();
}

// The in-flight menus open when flight is left, for a ship screen or at the game's end, are
// freed with their children before the screen runs or the loop returns, and the world they
// held runs again.
PopupMenu* g_chain_at_screen = nullptr;
TEST_F(StarterFlight, TheMenusOpenWhenFlightIsLeftAreFreed) {
  set_frontend_runner([](int screen) {
    g_chain_at_screen = g_menu_chain;
    fake_screens(screen);
  });
  for (const bool to_screen : {true, false}) {
    SCOPED_TRACE(to_screen ? "to a screen" : "at the end");
    g_chain_at_screen = nullptr;
    g_screens_run.clear();
    menu_main(nullptr, 0);
    ASSERT_NE(g_menu_chain, nullptr);
    g_menu_chain->child = menu_systems(nullptr, 0);
    ASSERT_EQ(g_hold, 1);
    if (to_screen) {
      g_active_screen = kScreenTacticalOps;
      run_until([] { return !g_screens_run.empty(); });
      EXPECT_EQ(g_screens_run, std::vector<int>{kScreenTacticalOps});
      EXPECT_EQ(g_chain_at_screen, nullptr) << "freed before the screen ran";
    } else {
      EXPECT_EQ(run_until([] { return true; }), kLoopEndGame);
    }
    EXPECT_EQ(g_menu_chain, nullptr);
    EXPECT_EQ(g_menu_current, nullptr);
    EXPECT_EQ(g_hold, 0);
  }
  set_frontend_runner(fake_screens);
}

// On the map of the craft's region the contacts enter the display list and the capital ship's
// waypoint plan shows as numbered markers: squares in the plan's colour with the waypoint's
// number drawn in black on them.
std::vector<uint8_t> g_map_frame;
std::vector<TacopsItem> g_map_items;
TEST_F(StarterFlight, TheMapShowsTheContactsAndTheShipsNumberedWaypoints) {
  tacops_reset();
  waypoint_plans_reset();
  CraftRecord& ship = g_craft[kCraftCapitalShip];
  WaypointPlan& plan = waypoint_plans_data()[kCraftCapitalShip];
  for (int n = 0; n < 2; ++n) {
    plan.kind[n] = kWaypointPosition;
    plan.action[n] = kWaypointTaskProceed;
    plan.position[n] = vec_add(ship.position, Vec3{n ? -3000000 : 3000000, 2000000, 0});
    waypoint_set_region(&plan, n, ship.region);
  }
  g_map_frame.clear();
  g_map_items.clear();
  gl_set_present_hook([](const uint8_t* pixels, int width, int height) {
    if (g_view_state == kViewTacticalMap && g_tacops_elapsed_ms >= 1000 && g_map_frame.empty()) {
      g_map_frame.assign(pixels, pixels + width * height);
      g_map_items.assign(g_tacops_items, g_tacops_items + g_tacops_item_count);
      g_loop_exit = kLoopEndGame;
    }
    g_now += 32;
    return count_present(pixels, width, height);
  });
  inject_key(231);  // Alt+S
  EXPECT_EQ(main_loop(), kLoopEndGame);
  gl_set_present_hook(count_present);
  ASSERT_FALSE(g_map_frame.empty()) << "no map frame presented";
  int contacts = 0, markers = 0;
  for (const TacopsItem& item : g_map_items) {
    contacts += item.kind == kTacopsItemContact;
    if (item.kind != kTacopsItemWaypoint || item.index != kCraftCapitalShip) continue;
    ++markers;
    const int colour = g_tacops_entry == kCraftCapitalShip ? 15 : 7;
    int square = 0, number = 0;
    for (int y = item.y - 3; y <= item.y + 3; ++y)
      for (int x = item.x - 3; x <= item.x + 3; ++x) {
        const uint8_t v = g_map_frame[static_cast<size_t>(y) * g_screen_width + x];
        square += v == colour;
        number += v == 0;
      }
    EXPECT_GT(square, 12) << "waypoint " << item.sub + 1;
    EXPECT_GT(number, 3) << "the number of waypoint " << item.sub + 1;
  }
  EXPECT_GE(contacts, 3) << "headquarters, the freighter and the raiders at the start";
  EXPECT_EQ(markers, 2);
  waypoint_plans_reset();
  tacops_reset();
}

TEST_F(StarterFlight, ATickGateExactlyAtItsPeriodIsNotDueNorReduced) {
  for (int k = 0; k < kTickGates; ++k) g_tick_gates[k] = kTickGatePeriods[k] - kFrameMsStart + (k % 2);
  run_frames(2);
  for (int k = 0; k < kTickGates; ++k) {
    const bool above = k % 2 == 1;
    EXPECT_EQ(g_tick_gates[k], above ? 1 : kTickGatePeriods[k]) << "gate " << k;
  }
  EXPECT_FALSE(tick_gate_due(0));
}

TEST_F(StarterFlight, OnHoldTheLampsViewAndKeysRunButTheClocksStandStill) {
  g_hold = 1;
  g_tick_count = 2;
  g_blink = 1;  // out of step with the tick count on purpose: the hold keeps it
  g_lamp_bits = 1;
  g_lamp_timers[0] = 150;
  const int32_t minutes = g_game_minutes;
  const int32_t minute_ms = g_minute_ms;
  g_now += 5000;
  EXPECT_EQ(run_frames(2), kLoopEndGame);
  EXPECT_EQ(g_presents, 2);
  EXPECT_EQ(g_lamp_timers[0], 0);
  EXPECT_EQ(g_lamp_bits, 0);
  EXPECT_EQ(g_game_minutes, minutes);
  EXPECT_EQ(g_minute_ms, minute_ms);
  EXPECT_EQ(g_tick_count, 2);
  EXPECT_EQ(g_blink, 1);
}

TEST_F(StarterFlight, EnterAndSpaceAskForFireAndTheFrameTakesTheRequests) {
  inject_key(kKeyFireGuns);
  inject_key(kKeyFireMissile);
  flight_command_keys();
  EXPECT_EQ(g_fire_requests, kFireGuns | kFireMissile);
  EXPECT_EQ(run_frames(2), kLoopEndGame);
  EXPECT_EQ(g_fire_requests, 0);
}

// An interceptor's rocket (unguided, as all the arena's interceptor carries) fires on Space only
// while mount 0's lock tracks a target, and that target is the one the weapons page (Shift+W)
// was opened on: W alone arms and loads the rocket with no target, so the lock scans for ever
// and Space does nothing. With the page's target on the nose the lock tracks and Space fires.
TEST_F(StarterFlight, AnInterceptorsRocketFiresOnceTheWeaponsPageGaveItsLockATarget) {
  static CraftRecord* ic;
  static DynamicObject* raider;
  ic = into_interceptor_one();
  ASSERT_EQ(g_current_craft, ic);
  uint16_t* hardpoints = g_player_ship->interceptors[0].hardpoints;
  for (int k = 0; k < kHardpoints; ++k) hardpoints[k] = k < 2 ? 270 : kNoItem;
  raider = raider_in_play();
  ASSERT_NE(raider, nullptr);
  ASSERT_EQ(raider->state, kObjectAlive);
  // The raider held on the interceptor's nose, 20000 units ahead, at every frame.
  const auto on_the_nose = [] {
    raider->position = vec_add(ic->position, vec_scale_fixed(matrix_column(ic->placement, 0), 20000));
    raider->velocity = Vec3{};
    return false;
  };
  on_the_nose();
  ic->hud_target = raider;  // as M takes it
  inject_key(kKeyArm);
  run_until(on_the_nose, 1000);
  ASSERT_EQ(ic->armed, 1);
  ASSERT_NE(ic->mounts[0].slot, kMountEmpty) << "W loads the rocket";
  EXPECT_EQ(ic->mounts[0].locked_target, nullptr);
  EXPECT_EQ(ic->mounts[0].lock_state, kLockScan);
  const int fired = g_missiles_fired;
  inject_key(kKeyFireMissile);
  run_until(on_the_nose, 300);
  EXPECT_EQ(g_missiles_fired, fired) << "no lock, no rocket";

  constexpr int kKeyShiftW = 117, kKeyOne = 2;
  inject_key(kKeyShiftW);
  inject_key(kKeyOne);
  run_until(on_the_nose, 1000);
  EXPECT_EQ(ic->mounts[0].locked_target, raider);
  EXPECT_NE(ic->mounts[0].lock_state, kLockScan);
  inject_key(kKeyFireMissile);
  run_until(on_the_nose, 300);
  EXPECT_EQ(g_missiles_fired, fired + 1);
}

TEST_F(StarterFlight, WArmsAndEnterFiresTheGunsFromTheirMountsUntilTheirLifeRunsOut) {
  CraftRecord& ship = g_craft[kCraftCapitalShip];
  RegionRecord* earth = region("EARTHZ");
  ship.gun_timer = 0;
  ship.mounts[3].slot = 5;
  inject_key(kKeyArm);
  flight_command_keys();
  EXPECT_EQ(ship.armed, 1);
  inject_key(kKeyArm);
  flight_command_keys();
  EXPECT_EQ(ship.armed, 0);
  EXPECT_EQ(ship.mounts[3].slot, kMountEmpty) << "disarming empties the mounts";

  // The ship's own shots: the debris field around the start keeps its asteroids on the same list.
  auto shots_of = [&] {
    std::vector<const Projectile*> list;
    for (const RenderItem* i = earth->projectiles; i; i = i->next)
      if (static_cast<const Projectile*>(i)->owner == &ship) list.push_back(static_cast<const Projectile*>(i));
    return list;
  };
  inject_key(kKeyFireGuns);
  run_frames(2);
  EXPECT_TRUE(shots_of().empty()) << "nothing fires unarmed";

  const int fired = g_shots_fired;
  inject_key(kKeyArm);
  inject_key(kKeyFireGuns);
  run_frames(2);
  EXPECT_EQ(g_shots_fired - fired, 4);
  // The second pass's view from the bridge takes them: marked visible, in its draw list.
  for (const RenderItem* i : shots_of()) {
    EXPECT_TRUE(i->flags & kFaceVisible);
    EXPECT_NE(std::find(g_draw_list, g_draw_list + kDrawListEntries, i), g_draw_list + kDrawListEntries);
  }
  const ClassRecord& hull = g_class_records[ship.object_type];
  EXPECT_EQ(ship.gun_timer, hull.gun_count * hull.gun_interval_ms) << "each gun adds the interval";
  const Vec3 forward = matrix_column(ship.placement, 0);
  int shots = 0;
  for (const Projectile* p : shots_of()) {
    ++shots;
    EXPECT_EQ(p->damage, 40) << "the class's damage at gun setting 5";
    EXPECT_EQ(p->life_ms, p->class_record->lifetime_ms);
    // At a gun mount: as far from the ship as the mount is from its centre.
    const Vec3 d = vec_sub(p->position, ship.position);
    const int64_t from_centre = vec_length(d.x, d.y, d.z);
    bool at_a_mount = false;
    for (int g = 0; g < hull.gun_count; ++g) {
      const Vec3& m = hull.guns[g].position;
      at_a_mount |= std::abs(from_centre - int64_t(vec_length(m.x, m.y, m.z)) / 32) <= 2;
    }
    EXPECT_TRUE(at_a_mount) << from_centre;
    EXPECT_NEAR(vec_dot_fixed(p->velocity.x, p->velocity.y, p->velocity.z, forward.x, forward.y, forward.z), 2400000,
                100)
        << "along the ship's axis";
  }
  EXPECT_EQ(shots, 4);

  inject_key(kKeyFireGuns);
  run_frames(2);
  EXPECT_EQ(g_shots_fired - fired, 4) << "the guns are not ready again yet";

  // Their life runs out in the frame that takes it to 0.
  ASSERT_FALSE(shots_of().empty());
  const int32_t life = shots_of().front()->life_ms;
  for (int frame = 0; frame < (life - 1) / 100; ++frame) region_update_objects(100, earth);
  EXPECT_FALSE(shots_of().empty());
  region_update_objects(100, earth);
  EXPECT_TRUE(shots_of().empty());
}

TEST_F(StarterFlight, TheDebugCargoFieldComesOnCtrlF4AndGunfireStrikesItsPods) {
  RegionRecord* earth = region("EARTHZ");
  CraftRecord& ship = g_craft[kCraftCapitalShip];
  const int cargo = class_find_by_name("CARGO")->concrete_index;
  auto pods = [&] {
    std::vector<DynamicObject*> list;
    for (RenderItem* i = earth->objects; i; i = i->next) {
      auto* o = static_cast<DynamicObject*>(i);
      if (o->object_type >= cargo && o->object_type < cargo + 13 && o->state == kObjectAlive) list.push_back(o);
    }
    return list;
  };
  inject_key(kKeyCargoField);
  flight_command_keys();
  EXPECT_TRUE(pods().empty()) << "a developer key needs the debug log";

  open_log(2);
  inject_key(kKeyCargoField);
  flight_command_keys();
  ASSERT_EQ(pods().size(), 14u);

  // A pod where the first shot will be after its next 100-ms move.
  ship.gun_timer = 0;
  inject_key(kKeyArm);
  inject_key(kKeyFireGuns);
  run_frames(2);
  auto* shot = static_cast<Projectile*>(earth->projectiles);
  ASSERT_NE(shot, nullptr);
  DynamicObject* pod = pods()[0];
  const Vec3 step{static_cast<int32_t>(int64_t{shot->velocity.x} * 100 / 32000),
                  static_cast<int32_t>(int64_t{shot->velocity.y} * 100 / 32000),
                  static_cast<int32_t>(int64_t{shot->velocity.z} * 100 / 32000)};
  object_place_facing(pod, vec_add(shot->position, step), vec_add(shot->position, Vec3{0, 0, 1000000}));
  region_update_objects(100, earth);
  EXPECT_EQ(shot->life_ms, -2) << "it stays where it struck the unshielded pod";
  const Vec3 off = vec_sub(shot->position, pod->position);
  EXPECT_LE(vec_length(off.x, off.y, off.z), static_cast<uint32_t>(pod->radius + shot->radius));
  std::fflush(g_log_file);
  std::rewind(g_log_file);
  std::string log;
  for (int c; (c = std::fgetc(g_log_file)) != EOF;) log += static_cast<char>(c);
  EXPECT_NE(log.find("40 unit hit on"), std::string::npos) << log;

  inject_key(kKeyCargoFieldRemove);
  flight_command_keys();
  EXPECT_TRUE(pods().empty());
  close_log();
}

// Ctrl+F4 spreads the cargo field, "," steps back through the contacts to one of its pods and F
// flies to it: the pod, which is the ship's HUD target and its target, or null when "," found
// no cargo pod.
DynamicObject* fly_to_a_pod(CraftRecord& ship) {
  inject_key(kKeyCargoField);
  flight_command_keys();
  auto is_pod = [&] {
    const auto* t = static_cast<const DynamicObject*>(ship.hud_target);
    return t && object_is_dynamic(t) && t->class_record->type == kClassTypeCargoPod;
  };
  for (int step = 0; step < 64 && !is_pod(); ++step) {
    inject_key(51);  // ","
    flight_command_keys();
  }
  inject_key(kKeyFlyToTarget);
  flight_command_keys();
  auto* pod = static_cast<DynamicObject*>(ship.hud_target);
  return is_pod() && ship.target == pod ? pod : nullptr;
}

// With the debug log open Ctrl+F4 spreads the cargo field, "," takes one of its pods and F flies to
// it: the autopilot, which flies the ship from the launch on, turns it toward the pod.
TEST_F(StarterFlight, TheAutopilotPursuesATargetedPodUntilItLiesAhead) {
  RegionRecord* earth = region("EARTHZ");
  CraftRecord& ship = g_craft[kCraftCapitalShip];
  open_log(2);
  DynamicObject* pod = fly_to_a_pod(ship);
  ASSERT_NE(pod, nullptr);
  EXPECT_EQ(ship.action, kActionPursue);
  EXPECT_EQ(ship.control_mode & 1, 1);
  auto pod_seen_from_ship = [&] { return vec_unrotate(vec_sub(pod->position, ship.position), ship.placement); };
  // The ship rolls and pitches round (slowly: it is the capital ship) until the pod lies ahead,
  // within a few degrees of its nose.
  auto ahead = [&] {
    const Vec3 seen = pod_seen_from_ship();
    return seen.x > 0 && std::hypot(double(seen.y), double(seen.z)) < seen.x / 8.0;
  };
  EXPECT_FALSE(ahead()) << "not yet";
  int frames = 0;
  for (; frames < 600 && !ahead(); ++frames) region_update_objects(100, earth);
  EXPECT_TRUE(ahead()) << "after " << frames << " frames";
  EXPECT_EQ(ship.action, kActionPursue);
  close_log();
}

TEST_F(StarterFlight, TheGunsStrikeATargetedPodAhead) {
  RegionRecord* earth = region("EARTHZ");
  CraftRecord& ship = g_craft[kCraftCapitalShip];
  open_log(2);
  DynamicObject* pod = fly_to_a_pod(ship);
  ASSERT_NE(pod, nullptr);
  // The ship is told to hold still, its guns laid on the pod.
  ship.halt_switch = 1;
  object_place_facing(&ship, ship.position, pod->position);
  ship.armed = 1;
  int salvos = 0;
  for (; salvos < 6 && pod->state == kObjectAlive; ++salvos) {
    ship.gun_timer = 0;
    ship.weapon_energy = 30000;  // what the own craft's systems would have charged by now
    ASSERT_NE(craft_fire_weapon(&ship, kFireKindGuns), nullptr);
    // Frames short enough for a shot's steps to end within reach of the pod.
    for (int frame = 0; frame < 400; ++frame) region_update_objects(10, earth);
  }
  EXPECT_NE(pod->state, kObjectAlive) << "destroyed by the salvos";
  EXPECT_GE(salvos, 2) << "the pod's armour takes more than one salvo";
  close_log();
}

// A hostile fighter's torpedo homes on the capital ship: the frame loop clears the threat
// range, the weapon reports itself as the nearest threat while it closes in, and it hits.
TEST_F(StarterFlight, ATorpedoHomesOnTheCapitalShipAndHits) {
  RegionRecord* earth = region("EARTHZ");
  CraftRecord& ship = g_craft[kCraftCapitalShip];
  g_closest_threat_range = 5;
  EXPECT_EQ(run_frames(2), kLoopEndGame);
  EXPECT_EQ(g_closest_threat_range, kThreatRangeNone) << "reset by the frame";
  open_log(2);
  DynamicObject* fighter = nullptr;
  for (RenderItem* i = earth->objects; i && !fighter; i = i->next)
    if (std::string(static_cast<DynamicObject*>(i)->class_def->name) == "RAIDER") fighter = static_cast<DynamicObject*>(i);
  ASSERT_NE(fighter, nullptr);
  ASSERT_GT(fighter->object_class->tube_count, 0) << "the starter fighters carry a tube";
  const Vec3 from = vec_add(ship.position, vec_rotate(Vec3{0, 150000, 30000}, ship.placement));
  object_place_facing(fighter, from, ship.position);
  fighter->weapon_hold = 1;  // the torpedo alone
  auto* torpedo = static_cast<DynamicObject*>(
      object_launch(earth, kLaunchMissile, 0, &ship, fighter, class_find_by_name("TORP1")->concrete_index, nullptr));
  ASSERT_NE(torpedo, nullptr);
  std::fflush(g_log_file);
  const std::string log = debug_log_text();
  EXPECT_NE(log.find("TORP1 launched from "), std::string::npos) << log;
  EXPECT_NE(log.find("RAIDER at "), std::string::npos) << log;
  int32_t nearest = kThreatRangeNone;
  auto hit = [] {
    std::fflush(g_log_file);
    return debug_log_text().find("400 unit hit on ") != std::string::npos;
  };
  int frames = 0;
  for (; frames < 300 && !hit(); ++frames) {
    g_closest_threat_range = kThreatRangeNone;
    region_update_objects(50, earth);
    nearest = std::min(nearest, g_closest_threat_range);
  }
  EXPECT_LT(frames, 300) << "it reached the ship";
  EXPECT_LT(nearest, 150000) << "reported while it closed in";
  close_log();
}

// A guided weapon whose lock is jammed (or that has no target) flies on under its own thrust:
// each frame's thrust moves toward its class's maximum by a share that grows with the frame.
// Every guided class of the starter data keeps that share from overshooting at the longest
// frame, and keeps the thrust near the pace of its guided flight at the shortest, so that a
// jammed torpedo neither swings into reverse nor races off at many times its homing speed.
TEST_F(StarterFlight, EveryGuidedWeaponFliesOnSteadilyWhenItsLockIsJammed) {
  RegionRecord* earth = region("EARTHZ");
  CraftRecord& ship = g_craft[kCraftCapitalShip];
  DynamicObject* fighter = nullptr;
  for (RenderItem* i = earth->objects; i && !fighter; i = i->next)
    if (std::string(static_cast<DynamicObject*>(i)->class_def->name) == "RAIDER") fighter = static_cast<DynamicObject*>(i);
  ASSERT_NE(fighter, nullptr);
  int guided = 0;
  for (int type = 1; type < g_class_record_count; ++type) {
    const ClassRecord& cls = g_class_records[type];
    if (!(cls.flags & kClassFlagGuided)) continue;
    ++guided;
    for (const int ms : {kFrameMsMin, 16, 100, kFrameMsMax}) {
      auto* w = static_cast<DynamicObject*>(object_launch(earth, kLaunchMissile, 0, &ship, fighter, type, nullptr));
      ASSERT_NE(w, nullptr) << g_class_names[type].display_name;
      w->speed = static_cast<int32_t>(int64_t{cls.launch_speed} * ms / 2);  // as its last homing slice left it
      const Vec3 v0 = w->velocity;
      constexpr int kFlightMs = 2000;
      for (int t = 0; t < kFlightMs; t += ms) {
        missile_move(w, ms);
        ASSERT_GE(w->speed, 0) << g_class_names[type].display_name << " at " << ms << " ms frames swings into reverse";
        ASSERT_LE(w->speed, cls.max_speed) << g_class_names[type].display_name << " at " << ms << " ms frames overshoots";
      }
      const Vec3 gain = vec_sub(w->velocity, v0);
      // Homing, it gains launch_speed x 500 a second.
      EXPECT_LE(int64_t{vec_length(gain.x, gain.y, gain.z)}, int64_t{cls.launch_speed} * 500 * 8 * kFlightMs / 1000)
          << g_class_names[type].display_name << " at " << ms << " ms frames";
      object_vanish(w);
    }
  }
  EXPECT_GT(guided, 1);
}

// A new game's hostile fighters come in when the commander has had time to find the shields:
// none has fired in the first fifty seconds; within twenty seconds of their coming in one has
// fired a torpedo at the capital ship and it has struck or been thrown off, so that a player
// sees the attack without looking for it.
TEST_F(StarterFlight, TheHostileFightersTorpedoTheCapitalShipOnceTheCommanderHasHadTime) {
  // Frames of a tenth of a second until the time has passed on the test clock.
  auto fly = [](int ms) { EXPECT_EQ(run_until([] { return false; }, ms), kLoopEndGame); };
  open_log(2);
  fly(50000);
  EXPECT_EQ(debug_log_text().find("TORP2 launched from "), std::string::npos) << debug_log_text();
  fly(30000);
  const std::string log = debug_log_text();
  const std::string ship = object_name(&g_craft[kCraftCapitalShip]);
  const size_t launch = log.find("TORP2 launched from ");
  ASSERT_NE(launch, std::string::npos) << "no torpedo within 80 s\n" << log;
  const std::string launch_line = log.substr(launch, log.find('\n', launch) - launch);
  EXPECT_NE(launch_line.find("RAIDER at " + ship), std::string::npos) << launch_line;
  // The torpedo strikes, unless the ship, its shields charged, switched its EMD on as it
  // closed and so threw it off: which of the two the random draws decide.
  const bool struck = log.find("100 unit hit on " + ship, launch) != std::string::npos;
  const bool evaded = log.find(ship + " EMD enabled", launch) != std::string::npos;
  EXPECT_TRUE(struck || evaded) << "no hit within 80 s\n" << log;
  close_log();
}

// The raiders' first pass in new games of several seeds, flown from the launch as the program
// flies it (the ship's clock kept by its twelve-second step, which times their break-off): a
// commander who raises the shields once ("]") half a minute into flight meets them shielded and
// ends their pass with the hull all but whole; one who never does, his hull struck, still has
// his ship. Headquarters' medal for a clear region waits for them to have come.
TEST_F(StarterFlight, ANewCommanderOutlivesTheRaidersFirstPass) {
  constexpr int kKeyRaiseShields = 27;
  constexpr int kShieldsAtMs = 40000;
  constexpr int kShieldedHullAtLeast = 90;
  constexpr int kPassOverMs = 100000;  // the break-off comes at the game minute 90 s in
  auto fly = [](int ms) { run_until([] { return g_craft[kCraftCapitalShip].status != kCraftStatusInFlight; }, ms); };
  std::string faults;
  for (unsigned seed = 1; seed <= 6; ++seed)
    for (const bool shields : {true, false}) {
      commander();
      crt_srand(seed);
      restart();
      g_twelve_second_ms = 0;
      g_active_screen = kScreenFlight;
      if (shields) {
        fly(kShieldsAtMs);
        // The region is clear only because the raiders have not come: no medal for that.
        const auto& medals = g_player_ship->medals;
        if (std::any_of(std::begin(medals), std::end(medals), [](uint16_t n) { return n != 0; }))
          faults += "\n  seed " + std::to_string(seed) + ": a medal before the raiders";
        inject_key(kKeyRaiseShields);
        fly(kPassOverMs - kShieldsAtMs);
      } else {
        fly(kPassOverMs);
      }
      const CraftRecord& ship = g_craft[kCraftCapitalShip];
      const int hull = g_player_ship->systems[kSystemHull].Condition();
      const std::string game = "\n  seed " + std::to_string(seed) + (shields ? " with" : " without") + " shields: ";
      if (ship.status != kCraftStatusInFlight) faults += game + "the ship is lost";
      else if (shields && hull < kShieldedHullAtLeast) faults += game + "the hull stands at " + std::to_string(hull);
      else if (shields && ship.shield_setting == 0) faults += game + "the shields were never raised";
      else if (!shields && hull == 100) faults += game + "the raiders never struck the hull";
    }
  EXPECT_TRUE(faults.empty()) << faults;
}

// The starter scenario's last step, the patrol to Mars, played to its end in the frame loop at
// the fastest time: the raid resolved, the patrol's orders come, and a reminder; three minutes
// on, through the gate to Mars, the picket there greets the commander (the end of the first
// phase) and the reminders stop; five game minutes on it stands him down (the end of the
// second), and a game minute later the scenario is complete, told once and kept in the record.
// Docked at headquarters the ship reports for its next orders: the mission selection opens, and
// taking up the second scenario there (as its CONTINUE does) saves the record without the first
// scenario's world, whose flight builds the second's world afresh, its step and its picket; its
// step starts with its orders.
TEST_F(StarterFlight, ThePatrolEndsTheScenarioAndHeadquartersOffersTheNext) {
  constexpr int kKeyAltD = 232;
  char* const home = g_home_dir;
  g_home_dir = strdup(".");
  std::filesystem::create_directory("save");
  PlayerShip* p = g_player_ship;
  g_settings[kSettingProfileSlot] = 0;
  ASSERT_EQ(g_save_slot, 0);
  const std::string world = "save/player0.sav";
  std::ofstream(world, std::ios::binary) << "the world saved before";
  auto posted = [](const std::string& text) {
    std::vector<size_t> at;
    for (size_t i = 0; i < g_posted.size(); ++i)
      if (g_posted[i].text == text) at.push_back(i);
    return at;
  };
  auto item = [](RegionRecord* r, const char* name) {
    for (int i = 0; i < r->nav_count; ++i)
      if (std::strcmp(r->nav_items[i].name1, name) == 0) return &r->nav_items[i];
    return static_cast<NavItem*>(nullptr);
  };
  CraftRecord& ship = g_craft[kCraftCapitalShip];
  g_twelve_second_ms = 0;  // the ship's clock runs
  g_time_compression = 3;
  // The raid resolved at this minute: the patrol starts at the next frame.
  ASSERT_EQ(acm_step_count(), 3);
  ASSERT_TRUE(acm_set_step(1));
  g_acm_state = kAcmResolved;
  g_acm_deadline = p->Clock();
  run_until([] { return acm_step_index() == 2; }, 2000);
  ASSERT_EQ(acm_current_step_id(), 3);
  ASSERT_EQ(posted("Patrol the Mars region, commander.").size(), 1u);
  // Three game minutes before the commander sets off: headquarters' reminders, five minutes
  // apart, would come again during the patrol at Mars.
  static int32_t set_off;
  set_off = p->Clock() + 3;
  run_until([] { return g_player_ship->Clock() >= set_off; }, 60000);
  ASSERT_GE(p->Clock(), set_off);
  EXPECT_EQ(posted("Commander, you are expected at Mars.").size(), 1u);
  const size_t before_arrival = g_posted.size();
  ASSERT_TRUE(region_transit(&ship, item(region("EARTHZ"), "GATE-MARS"), nullptr));
  ASSERT_EQ(ship.region, region("MARSZ"));
  run_until([] { return g_player_ship->ScenarioMark() == kScenarioComplete; }, 120000);
  EXPECT_EQ(p->ScenarioMark(), kScenarioComplete) << testing::PrintToString(posted_texts());
  const std::vector<size_t> welcome =
      posted("Mars picket to commander: welcome to Mars. Hold the region with us for five minutes.");
  const std::vector<size_t> done = posted("Patrol complete, commander. Mars is quiet: return to headquarters.");
  const std::vector<size_t> complete = posted(translate("SCRIPT_SCENARIO_DONE"));
  ASSERT_EQ(welcome.size(), 1u) << testing::PrintToString(posted_texts());
  ASSERT_EQ(done.size(), 1u);
  ASSERT_EQ(complete.size(), 1u);
  EXPECT_GT(welcome[0], before_arrival);
  EXPECT_LT(welcome[0], done[0]);
  EXPECT_LT(done[0], complete[0]);
  for (size_t at : posted("Commander, you are expected at Mars.")) EXPECT_LT(at, welcome[0]) << "a reminder at Mars";
  // The scenario rests complete: told no more.
  run_until([] { return false; }, 3000);
  EXPECT_EQ(posted(translate("SCRIPT_SCENARIO_DONE")).size(), 1u);

  // Home, and docked (the debug log lets the docking pass from anywhere in the region).
  ASSERT_TRUE(region_transit(&ship, item(region("MARSZ"), "GATE-EARTH"), nullptr));
  ASSERT_EQ(ship.region, region("EARTHZ"));
  open_log(2);
  ship.hud_target = region("EARTHZ")->objects;  // headquarters
  ASSERT_STREQ(static_cast<DynamicObject*>(ship.hud_target)->class_def->name, "ASTCOMHQ");
  set_frontend_runner([](int screen) {
    g_screens_run.push_back(screen);
    g_active_screen = kScreenFlight;
    if (screen != kScreenMissions || !g_player_ship->NextScenarioOpen()) return;
    take_up_scenario(1);
  });
  g_screens_run.clear();
  inject_key(kKeyAltD);
  run_until([] { return !g_screens_run.empty(); }, 3000);
  ASSERT_EQ(g_screens_run, (std::vector<int>{kScreenMissions}));
  EXPECT_EQ(g_save_slot, -1) << "the first scenario's world ended";
  EXPECT_FALSE(std::filesystem::exists(world));
  {
    PlayerShip saved;
    ASSERT_EQ(saved.LoadCurrent(), 0);
    EXPECT_EQ(saved.scenario, 1);
    EXPECT_EQ(saved.assignment, 1);
    EXPECT_EQ(saved.mission_results[0][0], kScenarioComplete);
    EXPECT_EQ(saved.mission_results[1][0], 0);
  }
  close_log();
  g_time_compression = 0;
  run_until([] { return g_save_slot == 0; }, 3000);
  ASSERT_EQ(g_save_slot, 0) << "the next flight builds a world";
  ASSERT_EQ(acm_step_count(), 1);
  EXPECT_EQ(g_acm_steps[0].theatre_region, region("MARSZ")->index);
  EXPECT_EQ(g_current_craft, &ship);
  EXPECT_EQ(ship.region, region("EARTHZ"));
  bool picket = false;
  for (RenderItem* i = region("MARSZ")->objects; i; i = i->next)
    picket = picket || std::strstr(object_name(static_cast<DynamicObject*>(i)), "MARS PICKET") != nullptr;
  EXPECT_TRUE(picket);
  // Its step starts with its orders; headquarters reminds no one before them.
  const size_t before_orders = g_posted.size();
  run_until([] { return g_acm_state == kAcmArriving; }, 200000);
  ASSERT_EQ(g_acm_state, kAcmArriving);
  run_until([] { return false; }, 3000);
  std::vector<std::string> said = posted_texts();
  said.erase(said.begin(), said.begin() + static_cast<long>(before_orders));
  const auto orders =
      std::find(said.begin(), said.end(), "Raiders are gathering beyond the Mars gate. Clear them, commander.");
  EXPECT_NE(orders, said.end()) << testing::PrintToString(said);
  EXPECT_EQ(std::find(said.begin(), orders, "Commander, the Mars gate is waiting."), orders)
      << testing::PrintToString(said);
  free(g_home_dir);
  g_home_dir = home;
}

// Headquarters on the navigation display, as a player docks with the README's keys (the debug
// log open, as -D2 opens it, so that distance and hostiles let any docking pass): J gives the
// display the focus and "." steps its contacts, the region's navigation points (among them the
// point named ASTCOMHQ) and the ships that bear a navigation mark (the station ASTCOMHQ, the
// capital ship), with Alt+D at each. A navigation point is no ship: the dock command passes it
// over without a word to the player (the debug log notes it). The station docks, announced, and
// the ship screens are asked for. So in a new game and after its mission's first five minutes.
TEST_F(StarterFlight, OfTheNavigationContactsNamedAstcomhqTheStationDocks) {
  constexpr int kKeyJ = 36, kKeyPeriod = 52, kKeyAltD = 232;
  constexpr int kFiveMinutesMs = 5 * 60000;
  // Frames for the time; a docking ends them before the screens would open.
  auto fly = [](int ms) {
    commlink_set_post_hook([](int person, const char* text, const char* const* voices, int duration, int colour,
                              int type) {
      record_post(person, text, voices, duration, colour, type);
      if (std::strcmp(text, "TRANSIT_GHQ_DOCK_DH") == 0) g_loop_exit = kLoopEndGame;
    });
    run_until([] { return false; }, ms);
    commlink_set_post_hook(record_post);
  };
  for (const bool later : {false, true}) {
    SCOPED_TRACE(later ? "after five minutes" : "in a new game");
    commander();
    crt_srand(later ? 7 : 5);
    restart();
    g_settings[kSettingExitBits] = static_cast<int16_t>(g_settings[kSettingExitBits] & ~kExitLaunchFromStation);
    g_view_state = kViewBridge;
    g_twelve_second_ms = 0;
    g_active_screen = kScreenFlight;
    CraftRecord& ship = g_craft[kCraftCapitalShip];
    if (later) fly(kFiveMinutesMs);
    ASSERT_EQ(ship.status, kCraftStatusInFlight);
    open_log(2);
    inject_key(kKeyJ);
    fly(300);
    ASSERT_EQ(ship.active_display, kActiveDisplayNav);
    std::vector<std::string> passed_over;
    const SpaceObject* docked_with = nullptr;
    for (int n = 0; n < 12 && !docked_with; ++n) {
      inject_key(kKeyPeriod);
      fly(300);
      SpaceObject* target = ship.hud_target;
      ASSERT_NE(target, nullptr);
      g_posted.clear();
      inject_key(kKeyAltD);
      fly(300);
      // The debug log says what the command was given.
      const std::string said = std::string("Dock command at ") + object_name(target) +
                               (object_is_dynamic(target) ? "\n" : ": no ship, passed over\n");
      EXPECT_NE(debug_log_text().find(said), std::string::npos) << said;
      if (g_active_screen != kScreenFlight) {
        docked_with = target;
        break;
      }
      EXPECT_FALSE(object_is_dynamic(target)) << object_name(target) << " did not dock";
      for (const Posted& p : g_posted) ADD_FAILURE() << object_name(target) << " answered " << p.text;
      passed_over.push_back(object_display_name(target, 0));
    }
    close_log();
    ASSERT_NE(docked_with, nullptr) << "no contact docked";
    EXPECT_EQ(g_active_screen, kScreenShipFirst);
    g_active_screen = kScreenFlight;
    EXPECT_TRUE(object_is_dynamic(docked_with));
    EXPECT_STREQ(static_cast<const DynamicObject*>(docked_with)->class_def->name, "ASTCOMHQ");
    EXPECT_STREQ(g_player_ship->docked_station, "ASTCOMHQ");
    EXPECT_TRUE(std::any_of(g_posted.begin(), g_posted.end(),
                            [](const Posted& p) { return p.text == "TRANSIT_GHQ_DOCK_DH"; }));
    // Before it, the navigation point of the same name was passed over in silence.
    EXPECT_NE(std::find(passed_over.begin(), passed_over.end(), "ASTCOMHQ"), passed_over.end())
        << "the navigation point ASTCOMHQ comes first";
  }
}

// The frame loop with keys held through the window's pump: A takes the ship from the
// autopilot, Left held turns it; "=" held raises the throttle by one each frame and the ship
// gathers speed; Alt+Q, Y ends the game.
TEST_F(StarterFlight, HeldKeysTurnAndDriveTheShipThroughTheFrameLoop) {
  CraftRecord& ship = g_craft[kCraftCapitalShip];
  ASSERT_EQ(ship.control_mode & 1, 1) << "the autopilot flies it from the start";
  gl_set_present_hook(present_a_tenth_of_a_second);
  HeldKeys keys;
  const Vec3 heading = matrix_column(ship.placement, 0);
  keys.down(SDL_SCANCODE_LEFT);
  inject_key(kKeyAutopilot);
  EXPECT_EQ(run_frames(8), kLoopEndGame);
  EXPECT_EQ(ship.control_mode & 3, 0);
  const Vec3 turned = matrix_column(ship.placement, 0);
  // Some 11 degrees in 0.8 s while the turn builds up (more than 2.5).
  EXPECT_LT(vec_dot_fixed(heading.x, heading.y, heading.z, turned.x, turned.y, turned.z), 0x3ff00000)
      << "Left turned the ship";
  keys.release_all();

  ship.velocity = Vec3{};
  ship.speed = 0;
  ship.throttle = 0;
  keys.down(SDL_SCANCODE_EQUALS);
  EXPECT_EQ(run_frames(5), kLoopEndGame);
  EXPECT_EQ(ship.throttle, 5);
  const uint32_t speed = vec_length(ship.velocity.x, ship.velocity.y, ship.velocity.z);
  EXPECT_GT(speed, 0u);
  EXPECT_EQ(run_frames(5), kLoopEndGame);
  EXPECT_EQ(ship.throttle, 10);
  EXPECT_GT(vec_length(ship.velocity.x, ship.velocity.y, ship.velocity.z), speed) << "the speed grows";
}

// Shift+9 through the window's pump with the headquarters as the HUD target opens an anomaly:
// the ship turns into its entry glow, which shows in the frame once open, travels and comes out
// at the exit glow short of the headquarters.
TEST_F(StarterFlight, ShiftNineOpensAnAnomalyThatTheShipTurnsIntoAndTravelsThrough) {
  CraftRecord& ship = g_craft[kCraftCapitalShip];
  auto* hq = static_cast<DynamicObject*>(region("EARTHZ")->objects);
  ASSERT_STREQ(hq->class_def->name, "ASTCOMHQ");
  ship.hud_target = hq;
  // Facing across the line to the headquarters, so that the turn into the glow shows.
  const Vec3 to_hq = vec_sub(hq->position, ship.position);
  object_place_facing(&ship, ship.position, vec_add(ship.position, Vec3{-to_hq.y, to_hq.x, 0}));
  animate_init();  // the frame buffer of the glows' animation, as start-up makes it
  const uint16_t fuel = g_player_ship->ItemCount(kItemFuel);
  gl_set_present_hook(present_a_tenth_of_a_second);
  {
    HeldKeys keys;  // Shift+9 as SDL key events through the window's pump
    keys.down(SDL_SCANCODE_LSHIFT);
    keys.down(SDL_SCANCODE_9);
    keys.up(SDL_SCANCODE_9);
    keys.up(SDL_SCANCODE_LSHIFT);
    // The pump made the jump key of them; the frame loop's key ring takes it first.
    const int key = next_key();
    ASSERT_EQ(key, kKeyShiftNine);
    inject_key(key);
  }
  EXPECT_EQ(run_frames(2), kLoopEndGame);
  HyperspaceAnomaly* a = ship.anomaly;
  ASSERT_NE(a, nullptr) << "the jump opened";
  EXPECT_LT(g_player_ship->ItemCount(kItemFuel), fuel) << "and was paid for";
  for (int i = 0; i < 200 && ship.anomaly && a->state < kAnomalyOpen; ++i) run_frames(2);
  ASSERT_EQ(ship.anomaly, a);
  ASSERT_EQ(a->state, kAnomalyOpen) << "the ship faced the entry glow";
  const Vec3 exit = a->exit_glow->position;
  const Vec3 nose = matrix_column(ship.placement, 0);
  const Vec3 to_glow = vec_normalize(vec_sub(a->entry_glow->position, ship.position));
  EXPECT_GT(vec_dot_fixed(nose.x, nose.y, nose.z, to_glow.x, to_glow.y, to_glow.z), 0x3f000000) << "turned into it";
  // The open glows show: the same view with them hidden is another picture. No palette is
  // loaded here, so colours are drawn as they are: the empty shade tables would turn the glows'
  // texels into the black the nebula band has already put behind them.
  ASSERT_TRUE(region("EARTHZ")->nebula_name) << "seen over the region's nebula band";
  const SavedColourTables tables;
  identity_colour_tables();
  draw_all();
  const std::vector<uint8_t> shown(g_frame_buffer, g_frame_buffer + size_t(kScreenWidth) * kScreenHeight);
  const int16_t state = a->entry_glow->start_state;
  a->entry_glow->start_state = a->exit_glow->start_state = kGlowStateBase - kGlowHidden;
  draw_all();
  int differ = 0;
  for (size_t i = 0; i < shown.size(); ++i) differ += shown[i] != g_frame_buffer[i];
  EXPECT_GT(differ, 500) << "pixels of the entry glow";
  tables.restore();
  a->entry_glow->start_state = a->exit_glow->start_state = state;
  for (int i = 0; i < 200 && ship.anomaly; ++i) run_frames(2);
  EXPECT_EQ(ship.anomaly, nullptr) << "the anomaly closed";
  EXPECT_EQ(region("EARTHZ")->anomalies, nullptr);
  const double dx = double(ship.position.x) - exit.x, dy = double(ship.position.y) - exit.y,
               dz = double(ship.position.z) - exit.z;
  EXPECT_LT(std::sqrt(dx * dx + dy * dy + dz * dz), 200000) << "out at the exit glow";
}

// F flies to the target: at a far ship or station the autopilot opens a hyperspace window of
// its own, paid from the ship's fuel; at a planet it means to enter orbit, which a set target
// turns into a halt, so no window opens however far the planet lies.
TEST_F(StarterFlight, FlyingToAFarStationTheAutopilotOpensAWindowItselfButNotForAPlanet) {
  gl_set_present_hook(present_a_tenth_of_a_second);
  CraftRecord& ship = g_craft[kCraftCapitalShip];
  RegionRecord* earth = region("EARTHZ");
  const NavItem& planet = earth->nav_items[0];
  ASSERT_STREQ(planet.name1, "EARTH");
  const Vec3 planet_at = matrix_column(planet.static_object->placement, 3);
  const double far = std::hypot(double(planet_at.x) - ship.position.x, double(planet_at.y) - ship.position.y,
                                double(planet_at.z) - ship.position.z);
  EXPECT_GT(far, 20e6) << "the starter world puts EARTH far out";
  EXPECT_LT(far, 40e6);
  open_log(1);
  ship.hud_target = planet.static_object;
  inject_key(kKeyFlyToTarget);
  for (int i = 0; i < 50; ++i) run_frames(2);
  EXPECT_EQ(ship.action, kActionHalt);
  EXPECT_EQ(ship.anomaly, nullptr);

  inject_key(kKeyFlyToTarget);  // off again
  run_frames(2);
  auto* hq = static_cast<DynamicObject*>(earth->objects);
  ASSERT_STREQ(hq->class_def->name, "ASTCOMHQ");
  object_place_facing(&ship, vec_add(hq->position, Vec3{-20000000, 0, 0}), hq->position);
  ship.velocity = Vec3{};
  ship.hud_target = hq;
  inject_key(kKeyFlyToTarget);
  const uint16_t fuel = g_player_ship->ItemCount(kItemFuel);
  for (int i = 0; i < 50 && !ship.anomaly; ++i) run_frames(2);
  ASSERT_NE(ship.anomaly, nullptr) << "the autopilot jumped";
  EXPECT_EQ(ship.action, kActionPursue);
  EXPECT_LT(g_player_ship->ItemCount(kItemFuel), fuel);
  EXPECT_NE(debug_log_text().find(std::string(object_name(&ship)) + " entered hyperspace\n"), std::string::npos);
  close_log();
}

// F at a far friendly fighter: the autopilot's window stays open for the class's jump time,
// long enough for the ship to cross to the exit glow beside the fighter, and it comes out there.
TEST_F(StarterFlight, TheAutopilotsWindowStaysOpenForTheJumpTimeAndTheShipCrossesIt) {
  gl_set_present_hook(present_a_tenth_of_a_second);
  CraftRecord& ship = g_craft[kCraftCapitalShip];
  DynamicObject* fighter = nullptr;
  for (RenderItem* i = region("EARTHZ")->objects; i && !fighter; i = i->next)
    if (std::string(static_cast<DynamicObject*>(i)->class_def->name) == "NIGHTWING") fighter = static_cast<DynamicObject*>(i);
  ASSERT_NE(fighter, nullptr);
  open_log(1);
  object_place_facing(&ship, vec_add(fighter->position, Vec3{-20000000, 0, 0}), fighter->position);
  ship.velocity = Vec3{};
  ship.hud_target = fighter;
  inject_key(kKeyFlyToTarget);
  for (int i = 0; i < 20 && !ship.anomaly; ++i) run_frames(2);
  HyperspaceAnomaly* a = ship.anomaly;
  ASSERT_NE(a, nullptr) << "the autopilot jumped";
  EXPECT_EQ(a->duration_ms, ship.object_class->jump_time_ms) << "a sound drive holds it open for the jump time";
  Vec3 exit{};
  for (int i = 0; i < 300 && ship.anomaly; ++i) {
    if (a->exit_glow) exit = a->exit_glow->position;  // while the anomaly lives
    run_frames(2);
  }
  EXPECT_EQ(ship.anomaly, nullptr) << "the anomaly closed";
  const double dx = double(ship.position.x) - exit.x, dy = double(ship.position.y) - exit.y,
               dz = double(ship.position.z) - exit.z;
  EXPECT_LT(std::sqrt(dx * dx + dy * dy + dz * dz), 200000) << "out at the exit glow";
  const std::string log = debug_log_text();
  const std::string name = object_name(&ship);
  EXPECT_NE(log.find(name + " entered hyperspace\n"), std::string::npos);
  EXPECT_NE(log.find(name + " leaving hyperspace\n"), std::string::npos);
  close_log();
}

// Flown to headquarters with F, docked there and launched again from its hangar bay, the ship is
// flown to the gate to MARS with F and Shift+9 and goes through, as in a new game: the launch
// keeps no target nor lock of the flight before the dock, and the F at the gate starts a flight
// to it, where the flight to headquarters, its target gone, would have been switched off.
TEST_F(StarterFlight, AfterADockAndALaunchFAndShiftNineTakeTheShipThroughTheGate) {
  gl_set_present_hook(present_a_tenth_of_a_second);
  CraftRecord& ship = g_craft[kCraftCapitalShip];
  RegionRecord* earth = region("EARTHZ");
  auto* hq = static_cast<DynamicObject*>(earth->objects);
  ASSERT_STREQ(hq->class_def->name, "ASTCOMHQ");
  ship.hud_target = hq;
  ship.target_lock = 1;
  inject_key(kKeyFlyToTarget);
  run_frames(2);
  ASSERT_EQ(ship.fly_to_target, 1) << "flying to headquarters";
  ASSERT_EQ(object_target(&ship), hq);
  // Docked, the screens leave by the hangar bay, which launches at the next flight frame; the
  // scene from outside holds the keys for its 5.5 s.
  set_frontend_runner([](int screen) {
    fake_screens(screen);
    g_settings[kSettingExitBits] = static_cast<int16_t>(g_settings[kSettingExitBits] | kExitLaunchFromStation);
  });
  open_log(1);  // the hostile fighters and the distance let the dock pass
  inject_key(kKeyAltD);
  static bool launched;
  launched = false;
  run_until([] {
    launched = launched || g_transit_phase == kTransitLaunch;
    return launched && !g_transit_phase;
  });
  close_log();
  ASSERT_EQ(g_screens_run, (std::vector<int>{kScreenShipFirst})) << "docked";
  ASSERT_TRUE(launched);
  ASSERT_EQ(g_transit_phase, 0) << "the launch scene is over";
  EXPECT_EQ(object_target(&ship), nullptr);
  EXPECT_EQ(ship.target_lock, 0);

  const NavItem* gate = nullptr;
  for (int i = 0; i < earth->nav_count; ++i)
    if (std::string(earth->nav_items[i].name1) == "GATE-MARS") gate = &earth->nav_items[i];
  ASSERT_NE(gate, nullptr);
  ship.hud_target = gate->static_object;
  inject_key(kKeyFlyToTarget);
  inject_key(kKeyShiftNine);
  run_frames(2);
  EXPECT_EQ(ship.fly_to_target, 1) << "F flies to the gate";
  EXPECT_EQ(object_target(&ship), gate->static_object);
  EXPECT_NE(ship.anomaly, nullptr) << "the window opened";
  run_until([] { return g_craft[kCraftCapitalShip].region == region_find("MARSZ"); });
  EXPECT_EQ(ship.region, region("MARSZ")) << "through the gate, now in " << region_name(ship.region);
}


// A course through two gates: F at the first, whose jump forgets that target, and the second by
// the plan on autopilot, its waypoint at the gate: the flight to target stays on across the
// first jump, as only F ends it, and the ship comes out in the third region.
TEST_F(StarterFlight, AfterOneFTheAutopilotTakesTheShipThroughTheSecondGateByItsPlan) {
  gl_set_present_hook(present_a_tenth_of_a_second);
  constexpr int kKeyFullThrottle = 10;  // 9
  CraftRecord& ship = g_craft[kCraftCapitalShip];
  auto item = [](RegionRecord* r, const char* name) -> SpaceObject* {
    for (int i = 0; r && i < r->nav_count; ++i)
      if (std::string(r->nav_items[i].name1) == name) return r->nav_items[i].static_object;
    ADD_FAILURE() << "no " << name;
    return nullptr;
  };
  RegionRecord* mars = region("MARSZ");
  SpaceObject* gate = item(region("EARTHZ"), "GATE-MARS");
  SpaceObject* passage = item(mars, "PASSAGE-XC1");
  ASSERT_TRUE(gate && passage);
  const Vec3 gate_at = matrix_column(gate->placement, 3), passage_at = matrix_column(passage->placement, 3);
  waypoint_plans_reset();
  WaypointPlan& plan = waypoint_plans_data()[kCraftCapitalShip];
  plan.kind[0] = kWaypointPosition;
  plan.position[0] = passage_at;
  plan.action[0] = kWaypointTaskWait;  // the ship flies up to the waypoint and waits there
  waypoint_set_region(&plan, 0, mars);
  ASSERT_EQ(ship.control_mode & 1, 1) << "the autopilot flies it from the start";
  object_place_facing(&ship, vec_add(gate_at, Vec3{-150000, 0, 0}), gate_at);
  ship.velocity = Vec3{};
  ship.hud_target = gate;
  inject_key(kKeyFlyToTarget);
  inject_key(kKeyFullThrottle);
  run_frames(3);
  ASSERT_EQ(ship.fly_to_target, 1);
  run_until([] { return g_craft[kCraftCapitalShip].region == region_find("MARSZ"); });
  ASSERT_EQ(ship.region, mars) << "through the first gate, its target";
  EXPECT_EQ(object_target(&ship), nullptr) << "the jump forgot the gate";
  EXPECT_EQ(ship.fly_to_target, 1) << "the flight to target stays on";
  // The plan flies at the ship's own height: it comes up level with the passage.
  object_place_facing(&ship, vec_add(passage_at, Vec3{0, -150000, 0}), passage_at);
  run_until([] { return g_craft[kCraftCapitalShip].region == region_find("XC1Z"); });
  EXPECT_EQ(ship.region, region("XC1Z")) << "through the second gate by the plan, now in "
                                         << region_name(ship.region);
  waypoint_plans_reset();
}

// F in an interceptor flown by hand (DIRECT, the autopilot off) flies it to its target: the
// autopilot takes the helm and turns the nose onto the raider off its beam; F again stops the
// flight and gives the helm back.
TEST_F(StarterFlight, FInDirectFlightFliesTheInterceptorToItsTarget) {
  static CraftRecord* ic;
  static DynamicObject* raider;
  ic = into_interceptor_one();
  ASSERT_EQ(g_current_craft, ic);
  raider = raider_in_play();
  ASSERT_NE(raider, nullptr);
  raider->race = 1;  // a friend held still off the interceptor's beam: nothing fires or dodges
  static Vec3 beam;
  beam = vec_add(ic->position, vec_scale_fixed(matrix_column(ic->placement, 1), 200000));
  const auto held = [] {
    raider->position = beam;
    raider->velocity = Vec3{};
    return false;
  };
  held();
  ic->control_mode = 0;  // DIRECT, flown by hand
  ic->hud_target = raider;
  const auto off_the_nose = [] {
    const Vec3 to = vec_normalize(vec_sub(raider->position, ic->position));
    const Vec3 nose = matrix_column(ic->placement, 0);
    return vec_dot_fixed(nose.x, nose.y, nose.z, to.x, to.y, to.z) / double(kFixedOne30);
  };
  const double before = off_the_nose();
  inject_key(kKeyFlyToTarget);
  run_until(held, 3000);
  EXPECT_EQ(ic->fly_to_target, 1);
  EXPECT_EQ(ic->control_mode & 1, 1) << "the autopilot flies it";
  EXPECT_GT(off_the_nose(), before + 0.5) << "the nose turned onto the raider";
  inject_key(kKeyFlyToTarget);
  run_frames(2);
  EXPECT_EQ(ic->fly_to_target, 0);
  EXPECT_EQ(ic->control_mode & 3, 0) << "the helm is the pilot's again";
}

// The roads to a gate and through it, flown in frames of a given time: the frame's picture
// moves the test clock on by it.
class GateRoads : public StarterFlight {
 protected:
  void SetUp() override {
    StarterFlight::SetUp();
    g_craft[kCraftCapitalShip].control_mode = 1;  // as the launch leaves it: the autopilot flies
    earth_ = region("EARTHZ");
    mars_ = region("MARSZ");
    for (int i = 0; i < earth_->nav_count; ++i)
      if (std::string(earth_->nav_items[i].name1) == "GATE-MARS") gate_ = earth_->nav_items[i].static_object;
    ASSERT_NE(gate_, nullptr);
  }
  // A new game as the restart builds it, flown from the bridge at once; its raiders stay out of
  // play, unless a test lets them in.
  void new_game() {
    restart();
    g_settings[kSettingExitBits] = static_cast<int16_t>(g_settings[kSettingExitBits] & ~kExitLaunchFromStation);
    g_view_state = kViewBridge;
    g_active_screen = kScreenFlight;
    g_craft[kCraftCapitalShip].control_mode = 1;  // as the launch leaves it: the autopilot flies
    earth_ = region("EARTHZ");
    mars_ = region("MARSZ");
    for (int i = 0; i < earth_->nav_count; ++i)
      if (std::string(earth_->nav_items[i].name1) == "GATE-MARS") gate_ = earth_->nav_items[i].static_object;
    g_posted.clear();
  }
  Vec3 gate_at() const { return matrix_column(gate_->placement, 3); }
  static uint32_t distance(const Vec3& a, const Vec3& b) {
    const Vec3 d = vec_sub(a, b);
    return vec_length(d.x, d.y, d.z);
  }
  // Runs main_loop on frames of frame_ms until `done` holds after a frame, or the game time has
  // passed; the game time it ran.
  static uint32_t fly(int frame_ms, bool (*done)(), uint32_t limit_ms) {
    static bool (*until)();
    static uint32_t start, end_at;
    static int step;
    until = done;
    step = frame_ms;
    start = g_now;
    end_at = g_now + limit_ms;
    gl_set_present_hook([](const uint8_t* pixels, int width, int height) {
      if (until() || g_now >= end_at) g_loop_exit = kLoopEndGame;
      g_now += static_cast<uint32_t>(step);
      return count_present(pixels, width, height);
    });
    main_loop();
    gl_set_present_hook(present_a_tenth_of_a_second);
    return g_now - start - static_cast<uint32_t>(step);
  }
  static bool in_mars() { return g_current_craft->region == region_find("MARSZ"); }
  static int warnings() {
    return static_cast<int>(std::count_if(g_posted.begin(), g_posted.end(), [](const Posted& p) {
      return p.text == "TRANSIT_CLOSE_TO_JUMPGATE";
    }));
  }
  // J, V and "." twice, as the README says: the HUD target is the gate.
  static void target_the_gate() {
    for (int key : {kKeyNavigation, kKeyTargetPage, kKeyNext, kKeyNext}) inject_key(key);
  }
  static constexpr int kKeyNavigation = 36;  // J
  static constexpr int kKeyTargetPage = 47;  // V
  static constexpr int kKeyNext = 52;        // .
  static constexpr int kKeyFullThrottle = 10;  // 9
  static constexpr uint32_t kGameMinuteMs = 60000;
  RegionRecord* earth_ = nullptr;
  RegionRecord* mars_ = nullptr;
  SpaceObject* gate_ = nullptr;
};

// The capital ship flown to the gate with F passes through it from wherever the flight starts:
// with the gate ahead, abeam or behind, and from the hyperspace exit's own distance, in every
// frame time; on the way the navigator warns once.
TEST_F(GateRoads, TheShipFlownToTheGatePassesFromEveryQuarter) {
  struct Start {
    const char* name;
    int32_t out;  // from the gate along x
    Vec3 facing;
  } const starts[] = {{"ahead", 160000, {-1, 0, 0}},
                      {"abeam", 160000, {0, 1, 0}},
                      {"behind", 160000, {1, 0, 0}},
                      {"at the exit's distance", 10 * 4012, {0, 0, 1}}};
  ASSERT_EQ(gate_->radius, 4012) << "the exit lies ten radii short of the gate";
  for (int frame_ms : {10, 40, 100}) {
    for (const Start& s : starts) {
      SCOPED_TRACE(std::string(s.name) + " in frames of " + std::to_string(frame_ms) + " ms");
      new_game();
      CraftRecord& ship = g_craft[kCraftCapitalShip];
      const Vec3 at = vec_add(gate_at(), Vec3{s.out, 0, 0});
      object_place_facing(&ship, at, vec_add(at, s.facing));
      ship.velocity = vec_scale_fixed(matrix_column(ship.placement, 0), 200000);
      ship.hud_target = gate_;
      inject_key(kKeyFlyToTarget);
      const uint32_t took = fly(frame_ms, in_mars, 3 * kGameMinuteMs);
      EXPECT_EQ(ship.region, mars_) << "not through after " << took << " ms, "
                                     << distance(ship.position, gate_at()) << " from the gate";
      EXPECT_LE(warnings(), 1);
    }
  }
}

// The README's jump after a fight: M and F fly at a raider, which is then destroyed, or hidden
// for good as the raid's end hides every raider left; J, V, "." twice, F and Shift+9 take the
// ship to the gate and through it. The flight to the raider ends with it, the autopilot holding
// the ship where it is (it chased a hidden raider's place as far as the planet it fled to), so
// that this F starts the flight to the gate instead of switching a dead one off, which left the
// autopilot circling the gate, warned each time round.
TEST_F(GateRoads, AfterAFightTheJumpRecipeTakesTheShipThroughTheGate) {
  struct End {
    const char* name;
    void (*of)(DynamicObject*);
  } const ends[] = {{"destroyed", [](DynamicObject* r) { object_destroy(r, nullptr, 1); }},
                    {"hidden at the raid's end", [](DynamicObject* r) {
                       r->out_of_play_ms = INT32_MAX;
                       r->state = kObjectDocked;
                     }}};
  for (const End& end : ends) {
    SCOPED_TRACE(end.name);
    new_game();
    CraftRecord& ship = g_craft[kCraftCapitalShip];
    raiders_come_in();
    fly(100, [] { return false; }, 1000);
    inject_key(kKeyNearestHostile);
    inject_key(kKeyFlyToTarget);
    fly(100, [] { return false; }, 1000);
    ASSERT_EQ(ship.fly_to_target, 1);
    ASSERT_NE(ship.target, nullptr);
    ASSERT_STREQ(static_cast<DynamicObject*>(ship.target)->class_def->name, "RAIDER") << "flying at a raider";
    end.of(static_cast<DynamicObject*>(ship.target));
    fly(100, [] { return false; }, 3000);
    EXPECT_EQ(ship.fly_to_target, 0) << "the flight ended with its target";
    EXPECT_EQ(ship.target, nullptr);
    EXPECT_EQ(ship.control_mode & 1, 1) << "the autopilot holds the ship";
    EXPECT_LT(vec_length(ship.velocity.x, ship.velocity.y, ship.velocity.z), 1000u) << "still, where it was";

    target_the_gate();
    fly(100, [] { return false; }, 500);
    ASSERT_EQ(ship.hud_target, gate_);
    g_posted.clear();
    inject_key(kKeyFlyToTarget);
    inject_key(kKeyShiftNine);
    const uint32_t took = fly(100, in_mars, 3 * kGameMinuteMs);
    EXPECT_EQ(ship.region, mars_) << "not through after " << took << " ms";
    EXPECT_LE(warnings(), 1);
  }
}

// A new game's jump to the gate comes out within the gate's range, and the ship passes it in the
// frame it leaves hyperspace. The flight to the gate ends there, and with it the autopilot's
// hold: in the frames after, the throttle and an arrow move and turn the ship within a second.
TEST_F(GateRoads, TheHelmAnswersRightAfterAJumpThatComesOutAtTheGate) {
  for (int frame_ms : {10, 40, 100}) {
    SCOPED_TRACE("frames of " + std::to_string(frame_ms) + " ms");
    new_game();
    CraftRecord& ship = g_craft[kCraftCapitalShip];
    target_the_gate();
    inject_key(kKeyFlyToTarget);
    inject_key(kKeyShiftNine);
    static bool jumped;
    static int frames_out;  // out of hyperspace and short of the gate
    jumped = false;
    frames_out = 0;
    fly(frame_ms, [] {
      jumped = jumped || g_current_craft->anomaly;
      frames_out += jumped && !g_current_craft->anomaly && !in_mars();
      return in_mars();
    }, kGameMinuteMs);
    ASSERT_EQ(ship.region, mars_);
    ASSERT_EQ(frames_out, 1) << "not through the gate in the frame that left hyperspace";
    EXPECT_EQ(ship.fly_to_target, 0);
    EXPECT_EQ(ship.control_mode & 3, 0) << "the autopilot still holds the helm";

    HeldKeys keys;
    keys.down(SDL_SCANCODE_LEFT);
    inject_key(kKeyFullThrottle);
    const Vec3 heading = matrix_column(ship.placement, 0);
    const int32_t speed = vec_unrotate(ship.velocity, ship.placement).x;
    fly(frame_ms, [] { return false; }, 1000);
    const Vec3 turned = matrix_column(ship.placement, 0);
    EXPECT_LT(vec_dot_fixed(heading.x, heading.y, heading.z, turned.x, turned.y, turned.z), 0x3ff00000)
        << "Left did not turn the ship";
    EXPECT_GT(vec_unrotate(ship.velocity, ship.placement).x, speed + 10000) << "9 did not speed it up";
  }
}

// The jump's brake, its turn into the entry glow and the window's opening and closing step by
// the time, not by the frame: from Shift+9 to the ship's way out of hyperspace the same game
// time passes at 100 frames a second as at 4.
TEST_F(GateRoads, AJumpTakesTheSameTimeAtEveryFrameRate) {
  static bool jumped;
  std::map<int, uint32_t> took;
  for (int frame_ms : {100, 10, 40, 250}) {
    new_game();
    CraftRecord& ship = g_craft[kCraftCapitalShip];
    // Two million units out, facing away from the gate and under way: it brakes, turns about
    // into the entry glow between it and the gate, and crosses.
    const Vec3 at = vec_add(gate_at(), Vec3{2000000, 0, 0});
    object_place_facing(&ship, at, vec_add(at, Vec3{1000, 0, 0}));
    ship.velocity = vec_scale_fixed(matrix_column(ship.placement, 0), 600000);
    ship.hud_target = gate_;
    inject_key(kKeyShiftNine);
    jumped = false;
    took[frame_ms] = fly(frame_ms, [] {
      jumped = jumped || g_current_craft->anomaly != nullptr;
      return jumped && !g_current_craft->anomaly;
    }, kGameMinuteMs);
    ASSERT_TRUE(jumped) << "no window opened in frames of " << frame_ms << " ms";
    ASSERT_EQ(ship.anomaly, nullptr) << "still in hyperspace after a minute in frames of " << frame_ms << " ms";
  }
  for (auto [frame_ms, ms] : took)
    EXPECT_NEAR(double(ms), double(took[100]), 500) << "in frames of " << frame_ms << " ms";
}

TEST_F(StarterFlight, TheEndOfTheGameOpensTheDebriefAndEndsTheGame) {
  g_craft[kCraftCapitalShip].status = kCraftStatusAboard;
  EXPECT_EQ(run_frames(2), kLoopEndGame);
  EXPECT_STREQ(g_screen_argument, "D");
  EXPECT_EQ(g_player_ship->status, kCareerKilledInAction);
  EXPECT_EQ(g_screens_run, (std::vector<int>{kScreenCommlink}));
  EXPECT_EQ(g_return_screen, kScreenCommlink) << "the profile save keeps the screen it was on";
}

TEST_F(StarterFlight, TheIntruderAlarmCallsThreeTimesASecondApartAndNotAgainWhileTheHostileStays) {
  RegionRecord* earth = region("EARTHZ");
  // The mission's hostile fighters change sides, so that the one this test adds is the only
  // hostile.
  for (DynamicObject* o = earth->objects; o; o = static_cast<DynamicObject*>(o->next)) {
    const ClassDefinition* cls = o->class_def;
    if (cls && std::strcmp(cls->name, "RAIDER") == 0) o->race = 1;
  }
  CraftRecord& ship = g_craft[kCraftCapitalShip];
  auto* hostile = dynamic_init(new DynamicObject, earth, class_find_by_name("STINGRAY")->concrete_index, nullptr);
  hostile->race = 10;  // the races 1 and 10 are always enemies
  region_add_object(earth, hostile, nullptr);
  g_sound_on = 1;
  auto run_seconds = [](int seconds) {
    std::vector<int> calls;  // the frame of each call, 100 ms a frame
    for (int frame = 0; frame < seconds * 10; ++frame) {
      g_alarm_ms += 100;
      intruder_alarm_step();
      for (const std::string& v : take_voices()) {
        EXPECT_EQ(v, "BAT2.WAV");
        calls.push_back(frame);
      }
    }
    return calls;
  };
  EXPECT_EQ(run_seconds(10), (std::vector<int>{25, 35, 45}));
  EXPECT_EQ(ship.intruder_mark, 1);
  EXPECT_TRUE(run_seconds(10).empty());

  hostile->towed_by = &ship;  // what the ship tows is no intruder
  run_seconds(3);
  EXPECT_EQ(ship.intruder_mark, 0);
  hostile->towed_by = nullptr;
  EXPECT_EQ(run_seconds(5).size(), 3u) << "a hostile found again";
  g_sound_on = 0;
}

// The hostile mark counts every object of the capital ship's region that the ship treats as
// hostile: a crippled raider that fought the ship (joined to it, as an attack order on the ship
// joins them) still counts and bars docking, a crippled one that never did is no hostile any
// more; what the ship tows and an invulnerable object are no intruders.
TEST_F(StarterFlight, TheHostileMarkCountsACrippledHostileThatFoughtTheShip) {
  RegionRecord* earth = region("EARTHZ");
  for (DynamicObject* o = earth->objects; o; o = static_cast<DynamicObject*>(o->next))
    if (o->class_def && std::strcmp(o->class_def->name, "RAIDER") == 0) o->race = 1;  // not hostile
  CraftRecord& ship = g_craft[kCraftCapitalShip];
  auto add_hostile = [earth] {
    auto* o = dynamic_init(new DynamicObject, earth, class_find_by_name("STINGRAY")->concrete_index, nullptr);
    o->race = 10;  // the races 1 and 10 are always enemies
    region_add_object(earth, o, nullptr);
    return o;
  };
  DynamicObject* stranger = add_hostile();
  DynamicObject* met = nullptr;  // joined to the ship once the stranger's rows are done: a
                                 // joined object counts out of play too
  struct Case {
    const char* what;
    bool fought;
    uint8_t disabled;
    bool towed, invulnerable;
    uint8_t mark;
  };
  const Case cases[] = {
      {"a healthy hostile", false, 0, false, false, 1},
      {"a crippled hostile that never fought the ship", false, kObjectDisabled, false, false, 0},
      {"an invulnerable hostile", false, 0, false, true, 0},
      {"a crippled hostile that fought the ship", true, kObjectDisabled, false, false, 1},
      {"a crippled hostile the ship tows", true, kObjectDisabled, true, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.fought && !met) {
      stranger->race = 1;
      met = add_hostile();
      object_mark_hostile(met, &ship);
    }
    DynamicObject* o = c.fought ? met : stranger;
    o->disabled = c.disabled;
    o->towed_by = c.towed ? &ship : nullptr;
    o->invulnerable = c.invulnerable ? 1 : 0;
    ship.intruder_mark = c.mark ? 0 : 1;  // the search must change it
    g_alarm_repeats = 0;
    g_alarm_ms = 2500;  // past the search's wait
    intruder_alarm_step();
    EXPECT_EQ(ship.intruder_mark, c.mark);
  }
  if (met) met->towed_by = nullptr;
  g_alarm_repeats = 0;
  g_alarm_ms = 0;
  take_voices();
}

// The capital ship's mounts 1-8 fire at their own targets only once locked (lock state 2): a
// loaded launcher sends its missile away, an attempt that launches nothing is reported; either
// resets the mount, and a tracking mount waits.
TEST_F(StarterFlight, TheShipsMountsFireOnlyWhenLocked) {
  CraftRecord& ship = g_craft[kCraftCapitalShip];
  SpaceObject* target = region("EARTHZ")->objects;
  struct Mount {
    uint8_t slot, lock;
    bool target;
    bool tried;
  } mounts[] = {
      {3, 2, true, true}, {4, 1, true, false}, {5, 0, true, false}, {kMountEmpty, 2, true, false}, {6, 2, false, false},
  };
  auto set_mounts = [&] {
    for (int m = 1; m <= 5; ++m) {
      const Mount& want = mounts[m - 1];
      ship.mounts[m].slot = want.slot;
      ship.mounts[m].lock_state = want.lock;
      ship.mounts[m].locked_target = want.target ? target : nullptr;
    }
  };
  ship.armed = 0;
  set_mounts();
  auto_mount_launch();
  EXPECT_EQ(ship.mounts[1].slot, 3) << "unarmed, nothing fires";

  ship.armed = 1;
  ASSERT_EQ(ship.drive_available, 1);
  ASSERT_NE(g_player_ship->LauncherSlotItem(3), kNoItem) << "a new ship's launchers are loaded";
  for (const bool loaded : {true, false}) {
    SCOPED_TRACE(loaded);
    if (!loaded) g_player_ship->SetLauncherSlot(3, kNoItem);
    set_mounts();
    g_posted.clear();
    const int fired = g_missiles_fired;
    auto_mount_launch();
    for (int m = 1; m <= 5; ++m) {
      SCOPED_TRACE(m);
      const Mount& was = mounts[m - 1];
      EXPECT_EQ(ship.mounts[m].slot, was.tried ? kMountEmpty : was.slot);
      EXPECT_EQ(ship.mounts[m].lock_state, was.tried ? 0 : was.lock);
    }
    EXPECT_EQ(g_missiles_fired, fired + (loaded ? 1 : 0));
    EXPECT_EQ(posted_texts(), std::vector<std::string>{loaded ? "DHV86WTO" : "DHV87STO"}) << "one attempt";
  }
}

// ---- restart's neighbours ----

TEST_F(StarterFlight, TheLocationOfASpaceRegionLosesItsZoneLetter) {
  store_player_location();
  EXPECT_STREQ(g_player_ship->LocationName(), "EARTH");
  RegionRecord* surface = region("EARTHP");
  g_craft[kCraftCapitalShip].region = surface;
  store_player_location();
  EXPECT_STREQ(g_player_ship->LocationName(), "EARTHP");
  // A region name of any length: the record keeps eleven characters.
  const char* name = surface->locale_name;
  const std::string long_name(255, 'Q');
  surface->locale_name = long_name.c_str();
  store_player_location();
  EXPECT_STREQ(g_player_ship->LocationName(), "QQQQQQQQQQQ");
  surface->locale_name = name;
  g_craft[kCraftCapitalShip].region = region("EARTHZ");
}

// A fresh world loads every region of space before it sets up the scripted objects of any of
// them, so that a script may name what a region later in the list holds.
TEST_F(StarterFlight, EveryRegionOfSpaceIsLoadedBeforeAnyScriptedObjectIsSetUp) {
  flush_game();
  std::vector<RegionRecord*> space;
  for (int i = 0; i < g_region_count; ++i)
    if (g_regions[i].surface_kind == 0 && g_regions[i].nav_count > 0) space.push_back(&g_regions[i]);
  ASSERT_GE(space.size(), 2u);
  // Each object orbits a navigation item of the other end of the list: its set-up finds the
  // item only when that region is loaded.
  std::vector<std::pair<DynamicObject*, const NavItem*>> placed;
  for (RegionRecord* r : {space.front(), space.back()}) {
    RegionRecord* other = r == space.front() ? space.back() : space.front();
    ASSERT_GT(other->nav_count, 0);
    const NavItem* item = &other->nav_items[0];
    auto* o = dynamic_init(new DynamicObject, r, class_find_by_name("STINGRAY")->concrete_index, nullptr);
    const auto id = static_cast<uint8_t>(item->id);
    const auto high = static_cast<uint8_t>(item->id >> 8);
    give_script_bytes(o, {kScriptStart, 0, 0, 0, 0, 9, id, high, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, kScriptStartEnd});
    o->flags |= kObjectFlagScripted;
    region_add_object(r, o, nullptr);
    placed.emplace_back(o, item);
  }
  regions_of_space_load();
  for (const auto& [o, item] : placed) {
    EXPECT_FALSE(o->flags & kObjectFlagScripted) << "set up";
    EXPECT_EQ(o->position.x, item->position.x) << "at the item it orbits";
    EXPECT_EQ(o->position.y, item->position.y);
    EXPECT_EQ(o->maneuver, kManeuverFixedOrbit);
  }
}

// The restart's debug lines at level 2, in order: the flush, no save game, the fresh world.
TEST_F(StarterFlight, RestartLogsItsStepsInOrderAndTheStationLaunchFollowsAtTheFirstFrame) {
  open_log(2);
  restart();
  const std::string log = debug_log_text();
  size_t at = 0;
  for (const std::string line :
       {"Entering restart() @ 'EARTH'", "Freeing heap", "Initialise message queue", "Flushing regions",
        "Freeing visitor list", "Flushing groups", "alliance_init()", "Invalid save game, resetting craft",
        "Initialise waypoints", "Loading start region", "Reset planets", "Initialise palette",
        "Leaving restart()"}) {
    const size_t found = log.find(line + "\n", at);
    ASSERT_NE(found, std::string::npos) << "missing or out of order: " << line << "\n" << log;
    at = found + line.size();
  }
  CraftRecord& ship = g_craft[kCraftCapitalShip];
  EXPECT_EQ(ship.status, kCraftStatusInFlight);
  EXPECT_EQ(ship.control_mode & 3, 3) << "the autopilot flies it";
  EXPECT_EQ(g_view_state, kViewExternal);
  EXPECT_EQ(g_settings[kSettingExitBits] & kExitLaunchFromStation, kExitLaunchFromStation);
  EXPECT_EQ(g_save_slot, 0);

  // The first pass launches from the station: the outside scene of 5.5 s. The game ends as the
  // pass presents its view, before the scene's first step.
  g_palette_region = ship.region;
  gl_set_present_hook([](const uint8_t*, int, int) {
    g_loop_exit = kLoopEndGame;
    return 1;
  });
  main_loop();
  gl_set_present_hook(count_present);
  EXPECT_EQ(g_settings[kSettingExitBits] & kExitLaunchFromStation, 0);
  EXPECT_EQ(g_transit_phase, kTransitLaunch);
  EXPECT_EQ(g_transit_timer, kTransitLaunchMs);
  EXPECT_EQ(g_external_view, kExternalStatic);
  EXPECT_EQ(g_external_camera, 1);
  EXPECT_EQ(g_view_state, kViewExternal) << "from the side";
  EXPECT_STREQ(g_player_ship->LocationName(), "");
  EXPECT_NE(debug_log_text().find("Launch from station : 'EARTH'\n"), std::string::npos);
  close_log();
}

// Frames the player saw, kept by the present hook.
std::vector<std::vector<uint8_t>> g_seen_frames;
int keep_frame(const uint8_t* pixels, int width, int height) {
  g_seen_frames.emplace_back(pixels, pixels + static_cast<size_t>(width) * height);
  return count_present(pixels, width, height);
}
// How many pixels of a colour lie in the rows, and their mean column (-1 none).
std::pair<int, int> ink(const std::vector<uint8_t>& frame, int y0, int y1, uint8_t colour) {
  int n = 0;
  long long x_sum = 0;
  for (int y = y0; y <= y1; ++y)
    for (int x = 0; x < kScreenWidth; ++x)
      if (frame[static_cast<size_t>(y) * kScreenWidth + x] == colour) {
        ++n;
        x_sum += x;
      }
  return {n, n ? static_cast<int>(x_sum / n) : -1};
}

// Craft or crew away and no save game: the world cannot be rebuilt. Both texts are shown,
// centred, until a key, and the game ends.
TEST_F(StarterFlight, AnAwayCraftWithoutASaveGameEndsTheGameWithBothTexts) {
  struct Case {
    const char* what;
    void (*away)(PlayerShip& p);
    bool refused;
  } cases[] = {
      {"an interceptor deployed", [](PlayerShip& p) { p.interceptors[2].state = kCraftDeployed; }, true},
      {"a shuttle deployed", [](PlayerShip& p) { p.shuttles[0].state = kCraftDeployed; }, true},
      {"a drone deployed", [](PlayerShip& p) { p.drones[3].state = kCraftDeployed; }, true},
      {"a person on the away post", [](PlayerShip& p) { p.SetPersonPost(kFirstMarine + 3, 332); }, true},
      {"the arena's first interceptor", [](PlayerShip& p) {
         p.assignment = kAssignmentArena;
         p.interceptors[0].state = kCraftDeployed;
       }, false},
      {"all aboard", [](PlayerShip&) {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    commander();
    c.away(*g_player_ship);
    g_seen_frames.clear();
    gl_set_present_hook(keep_frame);
    inject_key(kKeyUnbound);  // the key the message waits for
    restart();
    gl_set_present_hook(count_present);
    if (!c.refused) {
      EXPECT_NE(g_current_craft, nullptr);
      EXPECT_EQ(next_key(), kKeyUnbound) << "no key was waited for";
      continue;
    }
    EXPECT_EQ(g_current_craft, nullptr);
    EXPECT_EQ(g_save_slot, -1);
    EXPECT_EQ(next_key(), 0) << "the key ended the wait";
    bool both = false;
    for (const std::vector<uint8_t>& f : g_seen_frames) {
      const auto [first, first_x] = ink(f, 150, 169, 15);
      const auto [second, second_x] = ink(f, 171, 190, 15);
      both |= first > 50 && second > 50 && std::abs(first_x - 320) < 40 && std::abs(second_x - 320) < 40;
    }
    EXPECT_TRUE(both) << "RESTART_BADSAVE1 at row 160 and RESTART_BADSAVE2 at row 180, centred";
  }
  // The loop then ends the game.
  commander()->interceptors[1].state = kCraftDeployed;
  g_save_slot = -1;
  g_active_screen = kScreenFlight;
  inject_key(kKeyUnbound);
  EXPECT_EQ(main_loop(), kLoopEndGame);
  EXPECT_EQ(g_current_craft, nullptr);
}

// A game ended with a save goes on from it: the restart loads the world as it was saved, the
// capital ship where it was, and launches from no station.
TEST_F(StarterFlight, ARestartContinuesTheSavedGameWithTheShipWhereItWas) {
  CraftRecord& ship = g_craft[kCraftCapitalShip];
  const Vec3 away{3100000, -2500000, 40000};
  object_place_facing(&ship, away, Vec3{away.x, away.y + 1000, away.z});
  g_save_slot = 0;
  save_game();
  open_log(2);
  restart();
  const std::string log = debug_log_text();
  EXPECT_NE(log.find("Loaded save\\player0.sav\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("Invalid save game"), std::string::npos);
  EXPECT_EQ(g_current_craft, &ship);
  EXPECT_EQ(ship.status, kCraftStatusInFlight);
  EXPECT_EQ(ship.position.x, away.x);
  EXPECT_EQ(ship.position.y, away.y);
  EXPECT_EQ(ship.position.z, away.z);
  EXPECT_EQ(g_settings[kSettingExitBits] & kExitLaunchFromStation, 0) << "no launch from a station";
  EXPECT_EQ(g_save_slot, 0);
  EXPECT_STREQ(g_player_model->name, "DHRUZMK2.3DC");
  close_log();
}

// A game continued from its save goes on at the minute the save completed: the save ran the
// ship's 12-second step and the rest of its minute, and the continued game's first step comes a
// whole step after its start, not at its first frame, so its clock stands for some 12 s and then
// moves on by the minute that step starts.
TEST_F(StarterFlight, AContinuedGameGoesOnAtTheMinuteItsSaveCompleted) {
  char* const home = g_home_dir;
  g_home_dir = strdup(".");
  std::filesystem::create_directory("save");
  g_settings[kSettingProfileSlot] = 0;
  PlayerShip* p = g_player_ship;
  run_until([] { return false; }, 5000);
  const int32_t flown = p->Clock();
  g_save_slot = 0;
  g_active_screen = kScreenCommlink;
  save_game_and_profile();
  const int32_t saved = p->Clock();
  EXPECT_EQ(g_tick_phase, 0) << "the save completes the minute";
  EXPECT_LE(saved - flown, 1);
  open_log(1);
  restart();
  EXPECT_NE(debug_log_text().find("Loaded save\\player0.sav\n"), std::string::npos) << debug_log_text();
  close_log();
  EXPECT_EQ(g_game_minutes, saved);
  g_active_screen = kScreenFlight;
  run_until([] { return false; }, 11000);
  EXPECT_EQ(p->Clock(), saved) << "no step in the first 11 s";
  run_until([] { return false; }, 2000);
  EXPECT_EQ(p->Clock(), saved + 1) << "the first step, by 13 s, starts the next minute";
  EXPECT_EQ(g_tick_phase, 1);
  free(g_home_dir);
  g_home_dir = home;
}

// A craft just out of its carrier does not meet it while the time its launch gives it runs: so
// in the world its save holds too. The file keeps the time, not what the craft last touched,
// which the load gives back from its launcher.
TEST_F(StarterFlight, ACraftJustOutOfItsCarrierMeetsItNotInTheLoadedWorld) {
  CraftRecord& ship = g_craft[kCraftCapitalShip];
  CraftRecord& ic = g_craft[kInterceptorFirst];
  interceptor_command(0);
  ASSERT_EQ(ic.status, kCraftStatusInFlight);
  ASSERT_EQ(ic.touched, &ship);
  // Where it cannot leave the carrier's sphere before its time ends.
  object_place_facing(&ic, vec_add(ship.position, Vec3{0, 1500, 0}), vec_add(ship.position, Vec3{1000, 1500, 0}));
  ic.frame_start_position = ic.previous_position = ic.position;
  ic.velocity = ship.velocity;
  ic.immunity_ms = 2500;
  g_save_slot = 0;
  save_game();
  restart();
  ASSERT_EQ(ic.status, kCraftStatusInFlight);
  EXPECT_EQ(ic.touched, &ship);
  EXPECT_EQ(ship.touched, nullptr) << "the carrier has no launcher";
  g_active_screen = kScreenFlight;
  open_log(1);
  run_until([] { return false; }, 1000);
  EXPECT_EQ(debug_log_text().find("collided"), std::string::npos) << debug_log_text();
  close_log();
}

// An ejected crew's pod leaves from within its wreck's sphere, and the two keep each other as
// their last contact, with no timer: so in the world its save holds too, and the pod flies
// through the wreck without a blow.
TEST_F(StarterFlight, AnEjectedCrewsPodAndItsWreckKeepEachOtherInTheLoadedWorld) {
  CraftRecord& ic = g_craft[kInterceptorFirst];
  interceptor_command(0);
  ASSERT_EQ(ic.status, kCraftStatusInFlight);
  object_destroy(&ic, nullptr, 1);
  ASSERT_EQ(ic.status, kCraftStatusBailedOut);
  ASSERT_NE(ic.touched, nullptr);
  ASSERT_EQ(static_cast<DynamicObject*>(ic.touched)->touched, &ic);
  g_save_slot = 0;
  save_game();
  restart();
  ASSERT_EQ(ic.status, kCraftStatusBailedOut);
  DynamicObject* wreck = nullptr;
  for (RenderItem* i = ic.region->objects; i; i = i->next) {
    auto* o = static_cast<DynamicObject*>(i);
    if (o != &ic && object_is_dynamic(o) && o->state != kObjectAlive && o->class_def &&
        std::strcmp(o->class_def->name, "INTERCEPTOR") == 0)
      wreck = o;
  }
  ASSERT_NE(wreck, nullptr) << "the wreck is in the loaded world";
  EXPECT_EQ(ic.touched, wreck);
  EXPECT_EQ(wreck->touched, &ic);
  // The wreck just ahead of the pod, which flies through it.
  const Vec3 ahead = vec_add(ic.position, vec_scale_fixed(vec_normalize(ic.velocity), 300));
  object_set_position(wreck, ahead.x, ahead.y, ahead.z);
  wreck->frame_start_position = wreck->previous_position = ahead;
  g_active_screen = kScreenFlight;
  open_log(1);
  run_until([] { return false; }, 1000);
  EXPECT_EQ(debug_log_text().find("collided"), std::string::npos) << debug_log_text();
  close_log();
}

// Through the frame loop a planet is announced from afar; closer in the approach scene takes
// the ship down to the surface, and from above the surface's ceiling it climbs back to space.
TEST_F(StarterFlight, APlanetIsAnnouncedApproachedEnteredAndLeft) {
  gl_set_present_hook(present_a_tenth_of_a_second);
  CraftRecord& ship = g_craft[kCraftCapitalShip];
  RegionRecord* earth = region("EARTHZ");
  const NavItem& planet = earth->nav_items[0];
  ASSERT_STREQ(planet.name1, "EARTH");
  const Vec3 p = matrix_column(planet.static_object->placement, 3);
  auto put = [&](int32_t away) {
    object_place_facing(&ship, Vec3{p.x - away, p.y, p.z}, p);
    ship.velocity = Vec3{};
  };
  put(9900000);
  EXPECT_EQ(run_frames(2), kLoopEndGame);
  const std::vector<std::string> said = posted_texts();
  EXPECT_NE(std::find(said.begin(), said.end(), std::string(translate("TRANSIT_NEAR_TO_PLANET")) + " EARTH"),
            said.end());

  put(4400000);
  const uint32_t start = g_now;
  EXPECT_EQ(run_frames(2), kLoopEndGame);
  EXPECT_EQ(g_transit_phase, 0);
  EXPECT_EQ(ship.region, region("EARTHP"));
  EXPECT_GE(g_now - start, 7000u) << "the approach scene ran its time";
  EXPECT_LT(g_now - start, 9000u);

  ship.position.z = 1800001;
  EXPECT_EQ(run_frames(2), kLoopEndGame);
  EXPECT_EQ(ship.region, earth);
  EXPECT_EQ(g_transit_phase, 0);
  EXPECT_NEAR(ship.position.x, ship.approach_point.x, 10000) << "back where the approach began";
}

// The way a player flies down to EARTH: IC-1 launched and boarded (Alt+F1 twice), J gives the
// navigation display the focus and "." takes its first contact, EARTH; turned onto it at full
// throttle ("9") under fourfold time compression, the craft reaches the planet's approach
// within two and a half minutes and comes down over EARTHP.
TEST_F(StarterFlight, AnInterceptorTargetsEarthFromTheNavigationDisplayAndComesDownOnIt) {
  constexpr int kKeyJ = 36, kKeyPeriod = 52, kKeyNine = 10;
  interceptor_command(0);
  EXPECT_EQ(run_frames(3), kLoopEndGame);
  interceptor_command(0);
  EXPECT_EQ(run_frames(3), kLoopEndGame);
  CraftRecord* craft = g_current_craft;
  ASSERT_STREQ(object_name(craft), "IC-1");
  inject_key(kKeyJ);
  inject_key(kKeyPeriod);
  inject_key(kKeyNine);
  EXPECT_EQ(run_frames(4), kLoopEndGame);
  ASSERT_NE(craft->hud_target, nullptr);
  ASSERT_STREQ(object_name(craft->hud_target), "EARTH");
  object_place_facing(craft, craft->position, object_world_position(craft->hud_target));
  g_time_compression = 2;
  static uint32_t end_at;
  static int32_t entry_height;
  end_at = g_now + 150000;
  entry_height = 0;
  gl_set_present_hook([](const uint8_t* pixels, int width, int height) {
    const CraftRecord* c = g_current_craft;
    const bool down = c->region == region_find("EARTHP");
    if (down && !entry_height) {
      entry_height = c->position.z;
      end_at = g_now + 5000;  // a few seconds of the descent
    }
    if (g_now >= end_at) g_loop_exit = kLoopEndGame;
    return present_a_tenth_of_a_second(pixels, width, height);
  });
  EXPECT_EQ(main_loop(), kLoopEndGame);
  g_time_compression = 0;
  ASSERT_EQ(craft->region, region("EARTHP")) << "still " << region_name(craft->region);
  EXPECT_GT(entry_height, 0);
  EXPECT_LT(craft->position.z, entry_height) << "it comes down";
}

// A crew that ejects flies home in its pod: the pod, which leaves from within its wreck's sphere,
// clears the wreck, turns back for the capital ship, docks, and its crew come back aboard. The
// interceptor then reads destroyed, which LOADING replaces from the stores (the screens' tests
// take it from there).
TEST_F(StarterFlight, AnEjectedCrewsPodFliesHomeAndDocksAndItsCrewComeBackAboard) {
  constexpr int kKeyAltF1 = 259, kKeyCtrlE = 418;
  static CraftRecord* ic;
  ic = &g_craft[kInterceptorFirst];
  PlayerShip* ship = g_player_ship;
  inject_key(kKeyAltF1);
  run_until([] { return ic->status == kCraftStatusInFlight; }, 2000);
  ASSERT_EQ(ic->status, kCraftStatusInFlight) << "Alt+F1 launches IC-1";
  inject_key(kKeyAltF1);
  run_until([] { return g_current_craft == ic; }, 2000);
  ASSERT_EQ(g_current_craft, ic) << "again: the player flies it";
  run_until([] { return false; }, 3000);
  const int16_t pilot = ship->InterceptorPilot(0), copilot = ship->InterceptorCopilot(0);
  ASSERT_NE(pilot, kNoPerson);
  ASSERT_NE(copilot, kNoPerson);

  inject_key(kKeyCtrlE);
  run_until([] { return ic->status == kCraftStatusBailedOut; }, 1000);
  ASSERT_EQ(ic->status, kCraftStatusBailedOut) << "Ctrl+E: the crew ejects, the craft slot flies the pod";
  EXPECT_EQ(ship->interceptors[0].state, kCraftEjected);
  for (const int16_t p : {pilot, copilot})
    EXPECT_EQ(ship->PersonPost(static_cast<int16_t>(kFirstPilot + p)), kPostEvacuationPod);

  // The capital ship coasts on as a new game left it; a player waits in it.
  g_posted.clear();
  const uint32_t ejected_at = g_now;
  run_until([] { return ic->status == kCraftStatusAboard; }, 120000);
  const Vec3 apart = vec_sub(ic->position, g_craft[kCraftCapitalShip].position);
  ASSERT_EQ(ic->status, kCraftStatusAboard)
      << "the pod is still out after two minutes, " << vec_length(apart.x, apart.y, apart.z) << " units from the ship";
  EXPECT_LT(g_now - ejected_at, 90000u);
  EXPECT_EQ(g_current_craft, &g_craft[kCraftCapitalShip]);
  // The medical officer's "Escape pod recovered." (its token: the test loads no language) and the
  // tactical officer's report.
  const auto posted = [](int person, const char* text) {
    return std::any_of(g_posted.begin(), g_posted.end(),
                       [&](const Posted& p) { return p.person == person && p.text == text; });
  };
  EXPECT_TRUE(posted(6, "DHV92AMO")) << ::testing::PrintToString(posted_texts());
  EXPECT_TRUE(posted(8, "INTERCEPTOR 1 EVACUATION POD RECOVERED")) << ::testing::PrintToString(posted_texts());
  EXPECT_EQ(ship->interceptors[0].state, kCraftDestroyed) << "for LOADING to replace";
  for (const int16_t p : {pilot, copilot})
    EXPECT_EQ(ship->PersonPost(static_cast<int16_t>(kFirstPilot + p)), kPostOffDuty) << "back aboard";
}

// Wherever the crew ejects, the pod finds its way home: the capital ship ahead of it, behind it,
// above or below it, or off to a side, and the pod leaving (from the tail, as the interceptor
// stops dead) away from the ship or across its course. A pod that only yaws never reaches a ship
// above or below its wings; one whose path does not follow its nose circles the ship; one slower
// than the ship falls behind.
struct PodHomeCase {
  const char* what;
  Vec3 offset;   // from the capital ship, in its axes (forward, left, up), in kPodAway
  Vec3 leaving;  // the pod's heading as it leaves, in the same axes
};

constexpr int32_t kPodAway = 200000;
const PodHomeCase kPodHomeCases[] = {
    {"behind leaving astern", {-1, 0, 0}, {-1, 0, 0}},
    {"ahead leaving ahead", {1, 0, 0}, {1, 0, 0}},
    {"above leaving upward", {0, 0, 1}, {0, 0, 1}},
    {"below leaving downward", {0, 0, -1}, {0, 0, -1}},
    {"abeam leaving ahead", {0, 1, 0}, {1, 0, 0}},
    {"abeam leaving outward", {0, -1, 0}, {0, -1, 0}},
};

// A table case's test name: the letters and digits of its `what`.
struct NameOfWhat {
  template <typename Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    std::string name;
    for (const char* c = info.param.what; *c; ++c)
      if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
    return name;
  }
};

class PodHome : public StarterFlight, public ::testing::WithParamInterface<PodHomeCase> {};

TEST_P(PodHome, TheEjectedCrewsPodDocksWithTheCapitalShip) {
  static CraftRecord* ic;
  ic = &g_craft[kInterceptorFirst];
  DynamicObject* ship = &g_craft[kCraftCapitalShip];
  interceptor_command(0);
  EXPECT_EQ(run_frames(3), kLoopEndGame);
  ASSERT_EQ(ic->status, kCraftStatusInFlight);
  const int16_t pilot = g_player_ship->InterceptorPilot(0);
  ASSERT_NE(pilot, kNoPerson);
  const auto in_ship_axes = [&](const Vec3& v) {
    Vec3 r{};
    for (int axis = 0; axis < 3; ++axis) {
      const int32_t k = axis == 0 ? v.x : axis == 1 ? v.y : v.z;
      r = vec_add(r, vec_scale_fixed(matrix_column(ship->placement, axis), k * kPodAway));
    }
    return r;
  };
  // The interceptor's nose points against the way the pod leaves.
  matrix_from_direction(&ic->placement, vec_negate(vec_normalize(in_ship_axes(GetParam().leaving))));
  const Vec3 at = vec_add(ship->position, in_ship_axes(GetParam().offset));
  object_set_position(ic, at.x, at.y, at.z);
  ic->previous_position = at;
  object_destroy(ic, nullptr, 1);
  ASSERT_EQ(ic->status, kCraftStatusBailedOut);

  run_until([] { return ic->status != kCraftStatusBailedOut; }, 90000);
  const Vec3 apart = vec_sub(ic->position, ship->position);
  EXPECT_EQ(ic->status, kCraftStatusAboard)
      << "the pod is still out after a minute and a half, " << vec_length(apart.x, apart.y, apart.z)
      << " units from the ship";
  EXPECT_EQ(g_player_ship->PersonPost(static_cast<int16_t>(kFirstPilot + pilot)), kPostOffDuty)
      << "the pod docked, its crew alive";
}

INSTANTIATE_TEST_SUITE_P(Table, PodHome, ::testing::ValuesIn(kPodHomeCases), NameOfWhat{});

// ---- the starter world's planet surface ----

// The last frame presented, with the test clock a tenth of a second on.
std::vector<uint8_t> g_last_frame;
int g_last_frame_width = 0;
int present_and_keep(const uint8_t* pixels, int width, int height) {
  g_last_frame.assign(pixels, pixels + size_t(width) * height);
  g_last_frame_width = width;
  return present_a_tenth_of_a_second(pixels, width, height);
}

// The starter world with the terrain engine started on the data set, as start-up starts it,
// logging to zve.log in a scratch folder.
class StarterSurfaceFlight : public StarterFlight {
 protected:
  void SetUp() override {
    StarterFlight::SetUp();
    ASSERT_FALSE(dir_.empty());
    const std::string data = std::string(VORK_BINARY_DIR) + "/data";
    g_zve_engine_library = MfsOpenLibrary(0, (data + "/ZVE.RES").c_str());
    ASSERT_NE(g_zve_engine_library, 0);
    std::FILE* ini = std::fopen((dir_ / "KESTRAVO.INI").c_str(), "w");
    ASSERT_NE(ini, nullptr);
    std::fputs("cdrom=x\nhome=x\nzvefiles=ZVE.RES\n", ini);
    std::fclose(ini);
    g_zve_log = std::fopen((dir_ / "zve.log").c_str(), "w");
    ASSERT_NE(g_zve_log, nullptr);
    // The engine reads its settings from the working directory.
    const std::filesystem::path old = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    terrain_init();
    std::filesystem::current_path(old);
    g_zve_primary_path = g_zve_alternate_path = data + ":\\";
    gl_set_present_hook(present_and_keep);
  }
  // Where the cloud tests look from, in x and y.
  static constexpr int32_t kCloudSpot = -100000;
  // The real palette, so that the cloud texels tint through the real brightness table, and
  // the cloud bitmap start-up makes; the palette and its tables go back with the fixture, the
  // rest with the object returned.
  struct CloudsRestore {
    std::string data_path = g_data_path;
    int16_t clouds = g_settings[kSettingClouds];
    int32_t height = g_cloud_height;
    ~CloudsRestore() {
      g_data_path = data_path;
      g_settings[kSettingClouds] = clouds;
      g_cloud_height = height;
      clouds_free();
    }
  };
  static std::unique_ptr<CloudsRestore> real_clouds() {
    auto restore = std::make_unique<CloudsRestore>();
    g_data_path = VORK_BINARY_DIR "/data/";
    palette_load(nullptr, 0);
    clouds_create();
    return restore;
  }
  void TearDown() override {
    gl_set_present_hook(count_present);
    terrain_close();
    zveRemoveAllObjects();
    zveResetGlobals();
    StarterFlight::TearDown();
    terrain_reset_globals();
    g_last_frame.clear();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  // The capital ship placed inside EARTH's approach, at rest, facing the planet, and two
  // frames run: it comes down into EARTHP. The surface region.
  RegionRecord* planetfall_on_earthp() {
    CraftRecord& ship = g_craft[kCraftCapitalShip];
    RegionRecord* earth = region("EARTHZ");
    const Vec3 planet = matrix_column(earth->nav_items[0].static_object->placement, 3);
    object_place_facing(&ship, Vec3{planet.x - 4400000, planet.y, planet.z}, planet);
    ship.velocity = Vec3{};
    EXPECT_EQ(run_frames(2), kLoopEndGame);
    return region("EARTHP");
  }
  std::string zve_log() const {
    std::fflush(g_zve_log);
    std::ifstream in(dir_ / "zve.log");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The window reloads the engine has logged.
  size_t reloads() const {
    const std::string log = zve_log();
    size_t n = 0;
    for (size_t at = log.find("Dynamic Map Reload Start"); at != std::string::npos; at = log.find("Dynamic Map Reload Start", at + 1)) ++n;
    return n;
  }
  // The share of a row of the last frame in the ramps the ground is drawn in.
  static double ground_share(int row) {
    int ground = 0;
    for (int x = 0; x < g_last_frame_width; ++x) {
      const uint8_t c = g_last_frame[size_t(row) * g_last_frame_width + x];
      ground += c >= 160 && c <= 239;
    }
    return double(ground) / g_last_frame_width;
  }
  const std::filesystem::path dir_ = make_scratch_dir("surface_flight");
};

// Brought down into EARTHP by the approach scene, the capital ship sees the ground below the
// horizon; flown on cell by cell past the window's margin, the engine reloads its window with
// the same heights at every point of the track, and the base of the tile beside the centre is
// realised and drawn ahead.
TEST_F(StarterSurfaceFlight, TheShipComesDownOverTheGroundAndFliesToTheBase) {
  CraftRecord& ship = g_craft[kCraftCapitalShip];
  RegionRecord* surface = planetfall_on_earthp();
  ASSERT_EQ(ship.region, surface);
  EXPECT_LT(std::abs(ship.position.x - 36000), 60000) << "at the entry point";
  EXPECT_LT(std::abs(ship.position.y - 36000), 60000);
  EXPECT_EQ(g_terrain_loaded, 1);
  EXPECT_EQ(g_terrain_region, surface->index);

  // Level, looking along the ground: the bridge view's top row is sky, its bottom row ground.
  const Vec3 level_ahead{ship.position.x, ship.position.y + 1000000, ship.position.z};
  object_place_facing(&ship, Vec3{ship.position.x, ship.position.y, 20000}, level_ahead);
  EXPECT_EQ(run_frames(4), kLoopEndGame);
  ASSERT_FALSE(g_last_frame.empty());
  EXPECT_GT(ground_share(scale_y(kBridgeView[0].y1)), 0.9) << "ground below the horizon";
  EXPECT_LT(ground_share(scale_y(kBridgeView[0].y0)), 0.1) << "sky above it";
  // The bridge's lower left screen shows the surface map, the camera's cell at its centre
  // (under the heading needle that starts there).
  const int x0 = scale_x(2) + 2, x1 = scale_x(197) - 2, y0 = scale_y(326) + 2, y1 = scale_y(477) - 2;
  const int xc = (x0 + x1) / 2, yc = (y0 + y1) / 2;
  const int cx = g_terrain_view.position.x >> kZveCellShift, cy = g_terrain_view.position.y >> kZveCellShift;
  for (const auto& [dx, dy] : {std::pair{2, -9}, std::pair{7, -3}, std::pair{-20, 11}})
    EXPECT_EQ(g_last_frame[size_t(yc + dy) * g_last_frame_width + xc + dx], g_surface_colour_map.at(cx + dx, cy + dy))
        << dx << "," << dy;

  // The base of the zsbase tile (63, 64, beside the centre) in cell 127, 153: its world position.
  const int64_t half = 4 * int64_t{kZveTileUnits};
  const int64_t base_gx = 3 * int64_t{kZveTileUnits} + 127 * 8000 + 4000;
  const int64_t base_gy = 4 * int64_t{kZveTileUnits} + 153 * 8000 + 4000;
  const Vec3 base{static_cast<int32_t>(-(base_gy - half) * 100 / 32), static_cast<int32_t>((base_gx - half) * 100 / 32),
                  20000};
  const Vec3 from{ship.position.x, ship.position.y, 20000};
  const double dx = base.x - from.x, dy = base.y - from.y, length = std::sqrt(dx * dx + dy * dy);
  const int cells = static_cast<int>(length / 25000) - 2;  // stopping with the base ahead
  ASSERT_GT(cells, 130);
  const size_t reloads_at_entry = reloads();
  for (int k = 1; k <= cells; ++k) {
    const Vec3 at{from.x + static_cast<int32_t>(dx * k * 25000 / length), from.y + static_cast<int32_t>(dy * k * 25000 / length),
                  20000};
    // Heights along the cell ahead, from the window before the frame and after it.
    std::vector<int32_t> before;
    for (int s = 0; s < 8; ++s) before.push_back(ground_height(at.x + int32_t(dx * s * 3125 / length), at.y + int32_t(dy * s * 3125 / length), 0));
    object_place_facing(&ship, at, base);
    ship.velocity = Vec3{};
    ASSERT_EQ(run_frames(1), kLoopEndGame) << k;
    ASSERT_EQ(ship.region, surface) << k;
    for (int s = 0; s < 8; ++s)
      ASSERT_EQ(ground_height(at.x + int32_t(dx * s * 3125 / length), at.y + int32_t(dy * s * 3125 / length), 0), before[size_t(s)])
          << "cell " << k << " step " << s;
  }
  EXPECT_GT(reloads(), reloads_at_entry) << "the window was reloaded";

  // The base and its vehicle are game objects of the region where the map puts them, the base
  // held scenery; the base is drawn.
  const DynamicObject* found_base = nullptr;
  const DynamicObject* found_atv = nullptr;
  for (RenderItem* i = surface->objects; i; i = i->next) {
    auto* o = static_cast<DynamicObject*>(i);
    if (!o->surface_object) continue;
    const char* model = g_class_names[o->object_type].model_file;
    if (std::strcmp(model, "ASTBASE.3DC") == 0) found_base = o;
    if (std::strcmp(model, "DHATV.3DC") == 0) found_atv = o;
  }
  ASSERT_NE(found_base, nullptr);
  ASSERT_NE(found_atv, nullptr);
  EXPECT_EQ(found_base->surface_object->flags & (kPlacedHeld | kPlacedPlaced), kPlacedHeld | kPlacedPlaced);
  EXPECT_EQ(found_atv->surface_object->flags & kPlacedPlaced, kPlacedPlaced);
  EXPECT_LT(std::abs(found_base->position.x - base.x), 25000);
  EXPECT_LT(std::abs(found_base->position.y - base.y), 25000);
  EXPECT_TRUE(found_base->flags & kFaceVisible) << "drawn ahead";
}

// After planetfall Alt+S shows EARTHP's map: the whole planet from above, its texture under the
// climate bands, the regions labelled and the mission zones listed. Clicks on "zsbase" (the
// first may only zoom to fit it with the ships beside it) make it current, zoom onto its tile
// and draw its height picture and its base among the surface objects.
struct SurfaceMapSeen {
  std::vector<uint8_t> far_frame, close_frame;
  std::vector<TacopsItem> far_items, close_items;
  int clicks = 0, frames = 0;
} g_surface_map;
TEST_F(StarterSurfaceFlight, TheMapOverThePlanetShowsItsRegionsAndZonesAndAClickedZonesHeightPicture) {
  init_gmap();  // the ramp tables start-up makes, which the texture is drawn through
  const auto restore = real_clouds();
  planet_init(kPlanetRadius);
  RegionRecord* surface = planetfall_on_earthp();
  ASSERT_EQ(g_craft[kCraftCapitalShip].region, surface);
  tacops_reset();
  g_surface_map = SurfaceMapSeen{};
  g_tacops_flags |= kTacopsPlanetPicture;
  gl_set_present_hook([](const uint8_t* pixels, int width, int height) {
    SurfaceMapSeen& seen = g_surface_map;
    if (g_view_state == kViewTacticalMap && g_view_region) {
      if (++seen.frames > 300) g_loop_exit = kLoopEndGame;
      if (seen.far_frame.empty() && g_tacops_elapsed_ms >= 2500) {
        seen.far_frame.assign(pixels, pixels + size_t(width) * height);
        seen.far_items.assign(g_tacops_items, g_tacops_items + g_tacops_item_count);
      }
      if (!seen.far_frame.empty() && g_tacops_zone < 0)
        for (int i = 0; i < g_tacops_item_count; ++i) {
          const TacopsItem& item = g_tacops_items[i];
          if (item.kind == kTacopsItemZone && std::strcmp(tacops_zone_name(item.index), "zsbase") == 0) {
            g_tacops_cursor_x = item.x, g_tacops_cursor_y = item.y;
            seen.clicks += tacops_map_click();
            break;
          }
        }
      if (g_tacops_zone >= 0 && g_tacops_detail == 1 && g_tacops_elapsed_ms >= 1500) {
        seen.close_frame.assign(pixels, pixels + size_t(width) * height);
        seen.close_items.assign(g_tacops_items, g_tacops_items + g_tacops_item_count);
        g_loop_exit = kLoopEndGame;
      }
    }
    return present_a_tenth_of_a_second(pixels, width, height);
  });
  inject_key(231);  // Alt+S
  EXPECT_EQ(main_loop(), kLoopEndGame);
  gl_set_present_hook(present_and_keep);
  const SurfaceMapSeen& seen = g_surface_map;
  ASSERT_FALSE(seen.far_frame.empty()) << "no far map frame";
  EXPECT_EQ(g_loaded_planet_region, surface) << "the planet texture of the surface";
  EXPECT_STREQ(g_tacops_planet ? g_tacops_planet->name : "", "earthp");
  int zones = 0;
  for (const TacopsItem& item : seen.far_items) zones += item.kind == kTacopsItemZone;
  EXPECT_EQ(zones, 4);
  auto count = [](const std::vector<uint8_t>& frame, int colour) {
    return std::count(frame.begin(), frame.end(), static_cast<uint8_t>(colour));
  };
  EXPECT_GT(count(seen.far_frame, 111), 200) << "the regions and their labels";
  EXPECT_GT(count(seen.far_frame, 5), 200) << "the climate bands";
  const auto texture = std::count_if(seen.far_frame.begin(), seen.far_frame.end(), [](uint8_t c) { return c >= 160 && c <= 239; });
  EXPECT_GT(texture, 40000) << "the planet picture, in its ramps, over most of its square";
  EXPECT_GE(seen.clicks, 1);
  EXPECT_LE(seen.clicks, 2);
  ASSERT_FALSE(seen.close_frame.empty()) << "no close map frame";
  EXPECT_EQ(g_tacops_zone, 1) << "zsbase is zone 1";
  ASSERT_NE(tacops_height_bitmap(), nullptr);
  EXPECT_EQ(std::memcmp(tacops_height_bitmap()->rows[0], g_zve_window.height.cells, 256), 0);
  int objects = 0;
  for (const TacopsItem& item : seen.close_items) objects += item.kind == kTacopsItemSurfaceObject;
  EXPECT_GE(objects, 4) << "the base and the other coloured objects of its tile";
  tacops_reset();
  planet_free();
}

// Over EARTHP the cloud layer lies at the cloud height: from under it, looking up, the ship
// sees it over the sky; climbed through it, looking down, sees it over the ground. Each view is
// taken with the clouds setting off and on: the layer is what changes between the two.
TEST_F(StarterSurfaceFlight, TheCloudLayerShowsOverheadAndBelowOnceTheShipClimbsThroughIt) {
  const auto restore = real_clouds();
  CraftRecord& ship = g_craft[kCraftCapitalShip];
  RegionRecord* surface = planetfall_on_earthp();
  ASSERT_EQ(ship.region, surface);
  ASSERT_TRUE(surface->surface_kind & 2) << "EARTHP has a cloud layer";
  ASSERT_EQ(g_cloud_height, 99000);
  const int x0 = scale_x(kBridgeView[0].x0), x1 = scale_x(kBridgeView[0].x1);
  const int y0 = scale_y(kBridgeView[0].y0), y1 = scale_y(kBridgeView[0].y1);
  // The share of the bridge view's pixels that differ with the clouds off and on, for the
  // ship at `at` facing `toward`; pixels in the fog colour are left out, as the layer tints
  // toward that colour.
  auto cloud_share = [&](const Vec3& at, const Vec3& toward) {
    std::vector<uint8_t> frames[2];
    for (int on : {0, 1}) {
      g_settings[kSettingClouds] = static_cast<int16_t>(on);
      object_place_facing(&ship, at, toward);
      ship.velocity = Vec3{};
      // The frame loop's start reloads the cloud texture and with it the palette, which fades
      // the screen out: the second frame is the steady one.
      EXPECT_EQ(run_frames(2), kLoopEndGame);
      EXPECT_EQ(ship.region, surface);
      frames[on] = g_last_frame;
    }
    int changed = 0, counted = 0;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        const size_t i = size_t(y) * g_last_frame_width + x;
        if (frames[0][i] == kFogColour) continue;
        ++counted;
        changed += frames[0][i] != frames[1][i];
      }
    return counted ? double(changed) / counted : 0.0;
  };
  // One fixed spot over the ground: where planetfall sets the ship down is drawn at random.
  const int32_t x = kCloudSpot, y = kCloudSpot;
  // Under the layer, looking steeply up: the clouds overhead.
  EXPECT_GT(cloud_share(Vec3{x, y, 20000}, Vec3{x, y + 100000, 200000}), 0.5) << "clouds overhead";
  // Climbed through it, looking down: the clouds below, over the ground.
  EXPECT_GT(cloud_share(Vec3{x, y, 110000}, Vec3{x, y + 100000, 10000}), 0.5) << "clouds below";
  // Above the layer, looking up, nothing lies between the ship and the sky.
  EXPECT_LT(cloud_share(Vec3{x, y, 110000}, Vec3{x, y + 100000, 210000}), 0.05) << "no clouds above the layer";
}

// The same layer from IC-1's cockpit, whose art covers most of the frame: pixels of the
// presented frame change with the layer at its height or moved far under the ground, under the
// layer looking up and above it looking down, and hardly any above it looking up. A palette load
// fades the screen out and the cockpit art is laid anew on the frame after it (its windows
// black): the fourth frame is the steady one.
TEST_F(StarterSurfaceFlight, TheCloudLayerShowsFromAnInterceptorsCockpitBelowAndAboveIt) {
  const auto restore = real_clouds();
  g_settings[kSettingClouds] = 1;
  interceptor_command(0);
  EXPECT_EQ(run_frames(3), kLoopEndGame);
  interceptor_command(0);
  EXPECT_EQ(run_frames(3), kLoopEndGame);
  CraftRecord* craft = g_current_craft;
  ASSERT_STREQ(object_name(craft), "IC-1");
  const Vec3 planet = matrix_column(region("EARTHZ")->nav_items[0].static_object->placement, 3);
  object_place_facing(craft, Vec3{planet.x - 4400000, planet.y, planet.z}, planet);
  craft->velocity = Vec3{};
  EXPECT_EQ(run_frames(2), kLoopEndGame);
  ASSERT_EQ(craft->region, region("EARTHP"));
  ASSERT_EQ(g_view_state, 0) << "in the cockpit";
  const int32_t x = kCloudSpot, y = kCloudSpot;
  auto changed = [&](int32_t z, int32_t toward_z) {
    std::vector<uint8_t> frames[2];
    for (int on : {0, 1}) {
      g_cloud_height = on ? kCloudHeightInitial : -1000000;
      object_place_facing(craft, Vec3{x, y, z}, Vec3{x, y + 100000, toward_z});
      craft->velocity = Vec3{};
      EXPECT_EQ(run_frames(4), kLoopEndGame);
      frames[on] = g_last_frame;
    }
    int n = 0;
    for (size_t i = 0; i < frames[0].size(); ++i) n += frames[0][i] != frames[1][i];
    return n;
  };
  EXPECT_GT(changed(20000, 200000), 20000) << "clouds overhead";
  // The panel's lamps, gauges and readouts fill part of the art's windows.
  EXPECT_GT(changed(120000, 10000), 5000) << "clouds below";
  EXPECT_LT(changed(120000, 210000), 2000) << "no clouds above the layer";
}

// Brought down into EARTHP as the player's interceptor comes and flown on at full throttle for a
// game minute, in frames of 10, 40 and 100 ms. The frames after the arrival are the world's
// without the picture: the flight controls, the region's update and the terrain window
// following the craft.
class ArrivalFlight : public StarterSurfaceFlight {
 protected:
  void SetUp() override {
    StarterSurfaceFlight::SetUp();
    interceptor_command(0);
    EXPECT_EQ(run_frames(3), kLoopEndGame);
    interceptor_command(0);
    EXPECT_EQ(run_frames(3), kLoopEndGame);
    craft_ = g_current_craft;
    ASSERT_STREQ(object_name(craft_), "IC-1");
    space_ = region("EARTHZ");
    surface_ = region("EARTHP");
    planet_ = matrix_column(space_->nav_items[0].static_object->placement, 3);
  }
  // The craft comes down into EARTHP at full throttle from inside the planet's approach; every
  // arrival after the first comes out where the first did (the entry point's draw is random).
  void arrive() {
    const Vec3 near_planet{planet_.x - 4400000, planet_.y, planet_.z};
    if (craft_->region != space_) object_change_region(craft_, near_planet, planet_, craft_->region, space_);
    object_place_facing(craft_, near_planet, planet_);
    craft_->velocity = Vec3{};
    craft_->throttle = kThrottleFull;
    EXPECT_EQ(run_frames(2), kLoopEndGame);
    ASSERT_EQ(craft_->region, surface_);
    ASSERT_EQ(craft_->control_mode & 3, 0) << "the player flies it";
    if (!arrived_) {
      arrived_ = true;
      entry_ = craft_->position, entry_velocity_ = craft_->velocity, entry_attitude_ = craft_->placement;
    } else {
      craft_->position = craft_->frame_start_position = craft_->previous_position = entry_;
      craft_->velocity = entry_velocity_;
      craft_->placement = entry_attitude_;
    }
    flight_controls_reset();
  }
  void fly(int ms, int time) {
    for (int t = 0; t < time; t += ms) {
      g_frame_ms = ms;
      terrain_update_view(surface_, craft_->placement, 1);
      flight_command_keys();
      player_flight_controls(craft_, ms);
      tick_gates_advance();
      region_update_objects(ms, surface_);
      tick_gates_reduce();
    }
  }
  // Alive, airborne, unharmed, clear of the ground and at full speed.
  void flying_on() const {
    ASSERT_EQ(craft_->state, kObjectAlive);
    EXPECT_EQ(craft_->landed, 0);
    EXPECT_EQ(craft_->hull, 100) << "no touch-down";
    const Vec3 p = craft_->position;
    EXPECT_GT(p.z, ground_height(p.x, p.y, p.z)) << "over the ground";
    EXPECT_GT(vec_unrotate(craft_->velocity, craft_->placement).x, 740000) << "at full speed";
  }
  static constexpr int kCuts[] = {100, 40, 10};
  static constexpr int kKeyShiftE = 118;

  CraftRecord* craft_ = nullptr;
  RegionRecord* space_ = nullptr;
  RegionRecord* surface_ = nullptr;
  Vec3 planet_{};
  bool arrived_ = false;
  Vec3 entry_{}, entry_velocity_{};
  Matrix34 entry_attitude_{};
};

// Set level where it comes out, its nose and its way along the horizon, the craft holds its
// height to the unit through a minute of acceleration to full speed: its lift, its forward speed
// with level wings at full drive, lies far above the 85,000 below which gravity pulls.
TEST_F(ArrivalFlight, SetLevelItHoldsItsHeightInEveryFrameTime) {
  for (int ms : kCuts) {
    SCOPED_TRACE(testing::Message() << ms << "-ms frames");
    arrive();
    fly(ms, ms);  // its height takes the ground's height at the entry point while a map is loaded
    const Vec3 p = craft_->position;
    const Vec3 heading{craft_->velocity.x, craft_->velocity.y, 0};
    object_place_facing(craft_, p, vec_add(p, heading));
    craft_->velocity = vec_scale_fixed(matrix_column(craft_->placement, 0), 250000);
    fly(ms, 60000);
    flying_on();
    EXPECT_NEAR(craft_->position.z, p.z, 10);
  }
}

// Levelled by keypad 5 held for 3 s, as the player levels it, the craft flies on a minute at
// full throttle in every frame time, over land all the way: the steps leave its nose within 0.4
// degrees of the horizon and, the velocity following the nose within its own turn's 0.2
// degrees, it sinks less than 0.6 degrees' worth, some 15,000 units at 23,437 a second, alike in
// every cut within what those turns leave. (A frame's move cut to whole units, what it left below
// one not carried to the next, the craft sank some 6,000 in 10-ms frames, 12,000 in 100-ms ones.)
TEST_F(ArrivalFlight, LevelledByKeypadFiveItFliesOnInEveryFrameTime) {
  std::map<int, int32_t> sank;
  for (int ms : kCuts) {
    SCOPED_TRACE(testing::Message() << ms << "-ms frames");
    arrive();
    EXPECT_LT(craft_->placement.m[2][0], -kFixedOne30 / 60) << "diving as it comes out";
    {
      HeldKeys keys;
      keys.down(SDL_SCANCODE_KP_5);
      fly(ms, 3000);
    }
    EXPECT_LT(std::abs(craft_->placement.m[2][0] >> 16), 120) << "the nose on the horizon";
    const int32_t levelled = craft_->position.z;
    // Land under it all the way: the tile it flies into from the entry point is a zone's.
    int32_t lowest_ground = INT32_MAX;
    for (int t = 0; t < 60000; t += 5000) {
      fly(ms, 5000);
      const Vec3 p = craft_->position;
      lowest_ground = std::min(lowest_ground, ground_height(p.x, p.y, p.z));
    }
    EXPECT_GT(lowest_ground, 0) << "over land";
    flying_on();
    sank[ms] = levelled - craft_->position.z;
    EXPECT_LT(std::abs(sank[ms]), 15000);
  }
  for (int ms : {40, 10}) EXPECT_NEAR(sank[ms], sank[100], 4400) << ms << "-ms frames";
}

// Levelled and flown on a few seconds, Shift+E lands the craft: LAND slows it to 75,000 and
// takes it down, and it stands on the ground (TAXI) within some half a minute of game time in
// every frame time, unharmed by the touch-down; Shift+E again takes it off, and it climbs.
// While it lands its velocity swings toward its nose once each 100 ms, against the descent LAND
// adds by the frame time: a swing each frame held the descent of 10-ms frames to a tenth. The
// long frames of a busy machine land it too: one of 500 ms falls past the 128 units under its
// clearance where LAND turns the descent round, and it hung there, held down by gravity.
TEST_F(ArrivalFlight, ShiftELandsItWithinHalfAMinuteInEveryFrameTimeAndTakesItOff) {
  constexpr int kLandingCuts[] = {100, 40, 10, 250, 500};
  std::map<int, int> standing_ms;
  for (int ms : kLandingCuts) {
    SCOPED_TRACE(testing::Message() << ms << "-ms frames");
    arrive();
    {
      HeldKeys keys;
      keys.down(SDL_SCANCODE_KP_5);
      fly(ms, 3000);
    }
    fly(ms, 5000);
    const int16_t hull = craft_->hull;
    inject_key(kKeyShiftE);
    fly(ms, ms);
    EXPECT_EQ(craft_->action, kActionLand);
    int t = 0;
    for (; t < 180000 && !craft_->landed; t += ms) fly(ms, ms);
    ASSERT_EQ(craft_->landed, 1) << "standing after " << t << " ms";
    standing_ms[ms] = t;
    EXPECT_EQ(craft_->hull, hull) << "a soft touch-down";
    const int32_t ground = craft_->position.z;
    inject_key(kKeyShiftE);
    fly(ms, 5000);
    EXPECT_EQ(craft_->landed, 0) << "off again";
    EXPECT_GT(craft_->position.z, ground + 3000) << "climbing";
  }
  for (int ms : kLandingCuts) EXPECT_LT(standing_ms[ms], 40000) << ms << "-ms frames";
  // What remains between the cuts: LAND's descent rises over a 100-ms step in short frames and
  // stands whole over a long one, and the craft goes down by its mean.
  for (int ms : {40, 10, 250, 500})
    EXPECT_NEAR(standing_ms[ms], standing_ms[100], standing_ms[100] / 2) << ms << "-ms frames";
}

// A probe launched from slot 0 and jumped through the gate into MARSZ relays the destruction
// of an object there, and none from the region it left; after the jumps its range allows it
// is derelict.
TEST_F(StarterFlight, AProbeJumpedAwayRelaysItsRegionsNewsUntilItsRangeIsSpent) {
  raiders_come_in();
  CraftRecord& ship = g_craft[kCraftCapitalShip];
  RegionRecord* earth = region("EARTHZ");
  RegionRecord* mars = region("MARSZ");
  auto gate = [](RegionRecord* r, const char* name) -> NavItem* {
    for (int i = 0; i < r->nav_count; ++i)
      if (std::string(r->nav_items[i].name1) == name) return &r->nav_items[i];
    ADD_FAILURE() << "no " << name << " in " << r->locale_name;
    return nullptr;
  };
  // The first live fighter of the region.
  auto victim_in = [](RegionRecord* r) -> DynamicObject* {
    for (RenderItem* i = r->objects; i; i = i->next) {
      auto* o = static_cast<DynamicObject*>(i);
      const std::string name = o->class_def->name;
      if (o->state == kObjectAlive && (name == "STINGRAY" || name == "RAIDER")) return o;
    }
    return nullptr;
  };
  DynamicObject* probe = probe_launch(0);
  ASSERT_NE(probe, nullptr);
  const ProbeSlot& slot = ship.probes[0];
  EXPECT_EQ(slot.item, 196);
  EXPECT_EQ(run_frames(3), kLoopEndGame);
  ASSERT_EQ(region_transit(probe, gate(earth, "GATE-MARS"), nullptr), 1);
  EXPECT_EQ(probe->region, mars);
  const Vec3 near_gate{-700000, 0, -300000};
  spawn_object(mars, class_find_by_name("STINGRAY")->concrete_index, near_gate, Vec3{});
  EXPECT_EQ(run_frames(3), kLoopEndGame);

  for (RegionRecord* r : {mars, earth}) {
    DynamicObject* victim = victim_in(r);
    ASSERT_NE(victim, nullptr) << r->locale_name;
    const std::string news = std::string(object_name(victim)) + " DESTROYED BY " + object_name(&ship);
    g_posted.clear();
    object_destroy(victim, &ship, 1);
    EXPECT_EQ(run_frames(2), kLoopEndGame);
    const bool relayed = std::any_of(g_posted.begin(), g_posted.end(),
                                     [&](const Posted& p) { return p.person == 0 && p.text == news; });
    EXPECT_EQ(relayed, r == mars) << r->locale_name << ": " << news;
  }

  for (int jump = 2; jump <= 8; ++jump) {
    EXPECT_EQ(probe->derelict, 0) << jump;
    RegionRecord* from = probe->region;
    ASSERT_EQ(region_transit(probe, gate(from, from == mars ? "GATE-EARTH" : "GATE-MARS"), nullptr), 1);
    EXPECT_EQ(slot.jumps, jump);
  }
  EXPECT_EQ(probe->derelict, 1) << "a long range probe makes 8 jumps";
  EXPECT_EQ(run_frames(2), kLoopEndGame);
}

// The capital ship's own systems run every frame: its shields, lowered by a hit, climb back to
// what their setting holds, and the scan of its target runs on to 100 %.
TEST_F(StarterFlight, TheShipsShieldsClimbBackAfterAHitAndItsTargetIsScannedThrough) {
  gl_set_present_hook(present_a_tenth_of_a_second);
  CraftRecord& ship = g_craft[kCraftCapitalShip];
  ship.shield_setting = ship.shield_max;
  EXPECT_EQ(run_frames(3), kLoopEndGame);
  const int16_t full = ship.shield;
  ASSERT_GT(full, 0);
  // A ship of the region that is not hostile (a hostile one would fire at the ship), its scan
  // started afresh.
  DynamicObject* target = nullptr;
  for (RenderItem* i = region("EARTHZ")->objects; i && !target; i = i->next) {
    auto* o = static_cast<DynamicObject*>(i);
    if (o != &ship && i != region("EARTHZ")->objects && o->state == kObjectAlive && !object_is_hostile(o, &ship))
      target = o;
  }
  ASSERT_NE(target, nullptr);
  target->scan_progress = 0;
  ASSERT_EQ(object_scan_percent(target), 0);
  object_place_facing(target, vec_add(ship.position, Vec3{0, 40000, 0}), vec_add(ship.position, Vec3{0, 80000, 0}));
  ship.hud_target = target;
  object_hit(&ship, full / 2, target, "", 0);
  const int16_t hit = ship.shield;
  ASSERT_LT(hit, full);
  int16_t lowest = hit;
  int scanned = 0;
  for (int pass = 0; pass < 200 && (ship.shield < full || scanned < 100); ++pass) {
    EXPECT_EQ(run_frames(5), kLoopEndGame);
    lowest = std::min(lowest, ship.shield);
    scanned = object_scan_percent(target);
  }
  EXPECT_GE(ship.shield, full);
  EXPECT_GE(lowest, hit) << "no other hit came in between";
  EXPECT_EQ(scanned, 100) << target->class_def->name;
}

// A mission zone of the ship's region generates a wing of its class when its event falls due
// with the game minute, and queues the next one at its interval.
TEST_F(StarterFlight, AMissionZoneGeneratesAWingAtItsInterval) {
  RegionRecord* earth = region("EARTHZ");
  const ClassDefinition* fighters = class_find_by_name("FIGHTERS");
  MissionZone zone{};
  zone.interval_minutes = 3;
  zone.wing_probability = 65535;
  zone.region_index = static_cast<uint16_t>(earth->index);
  zone.race_kind = 7;  // a race the region has no ships of
  zone.caste_kind = 0;
  zone.class_id = static_cast<uint16_t>(fighters->id);
  earth->zones = &zone;
  earth->zone_count = 1;
  auto wing_members = [&] {
    int n = 0;
    for (const RenderItem* i = earth->objects; i; i = i->next) {
      const auto* o = static_cast<const DynamicObject*>(i);
      n += o->race == 7 && class_derives_from(o->class_def, fighters);
    }
    return n;
  };
  // The first run comes a minute on, as a restart leaves a zone it just ran.
  event_add_autogen(&zone, g_player_ship->Clock() + 1, &g_event_queue);
  ASSERT_EQ(wing_members(), 0);
  // Minutes pass in the frame loop: the ship's clock steps on a minute, and the frame's minute
  // runs out with it.
  auto minute = [&] {
    for (int k = 0; k < kTickPhases; ++k) g_player_ship->Tick();
    g_minute_ms = 1;
    EXPECT_EQ(run_frames(2), kLoopEndGame);
  };
  ASSERT_LE(earth->object_count, 16) << "a busy region postpones its wings";
  EXPECT_EQ(run_frames(2), kLoopEndGame);
  EXPECT_EQ(wing_members(), 0) << "not yet due";
  minute();
  const int first = wing_members();
  EXPECT_GE(first, 1);
  EXPECT_LE(first, 2);
  for (int k = 1; k < 3; ++k) {
    minute();
    EXPECT_EQ(wing_members(), first) << "minute " << k << " of the interval";
  }
  minute();
  EXPECT_GT(wing_members(), first) << "the interval is over";
  earth->zones = nullptr;
  earth->zone_count = 0;
  event_queue_free(&g_event_queue);
}

TEST_F(StarterFlight, AStartRegionWithoutABaseEndsTheProgram) {
  RegionRecord* mars = region("MARSZ");
  CraftRecord& ship = g_craft[kCraftCapitalShip];
  const WorldExit e = world_exit_of([&] { find_starting_object(&ship, mars); });
  EXPECT_EQ(e.code, 1);
  EXPECT_EQ(e.message, "Error finding starting object in EARTHZ\n") << "the region the record names";
}

// A starting object that orbits another object: the direction out from the orbited one.
TEST_F(StarterFlight, TheStartLiesOutwardFromWhatTheStartingObjectOrbits) {
  RegionRecord* earth = region("EARTHZ");
  auto* hq = static_cast<DynamicObject*>(earth->objects);
  SpaceObject* planet = earth->nav_items[0].static_object;
  hq->ai_reference = planet;
  CraftRecord& ship = g_craft[kCraftCapitalShip];
  ship.speed = 0;
  ship.velocity = Vec3{5, 5, 5};
  find_starting_object(&ship, earth);
  const Vec3 d = vec_normalize(vec_sub(object_world_position(hq), object_world_position(planet)));
  const Vec3 b = vec_cross(Vec3{0, 0, kFixedOne30}, d);
  const Vec3 expected = vec_add(object_world_position(hq), vec_add(vec_scale_fixed(d, 1000000), vec_scale_fixed(b, 1000000)));
  EXPECT_EQ(ship.position.x, expected.x);
  EXPECT_EQ(ship.position.y, expected.y);
  EXPECT_EQ(ship.position.z, expected.z);
  EXPECT_EQ(ship.speed, 125000);
  EXPECT_EQ(ship.velocity.x, 0);
  hq->ai_reference = nullptr;
}

// Only a commander of a campaign or free flight with an id keeps a profile: the arena's never.
TEST_F(StarterFlight, TheProfileIsSavedExceptInTheArenaOrWithoutACommanderId) {
  open_log(1);
  struct Case {
    uint16_t assignment;
    int32_t id;
    bool saved;
  } cases[] = {{kAssignmentArena, 12345, false}, {0, 0, false}, {1, 12345, true}, {0, 12345, true}};
  for (const Case& c : cases) {
    PlayerShip* p = commander();
    p->assignment = c.assignment;
    p->commander_id = c.id;
    g_active_screen = kScreenCommlink;
    g_return_screen = kScreenFlight;
    const size_t before = debug_log_text().size();
    save_player_profile();
    const std::string said = debug_log_text().substr(before);
    EXPECT_EQ(said.find("Player profile 0 saved status(0) \n") != std::string::npos, c.saved) << c.assignment;
    EXPECT_EQ(said.find("Writing setup.cfg with index 0\n") != std::string::npos, c.saved) << c.assignment;
    EXPECT_EQ(p->LoadCurrent() == 0, c.saved) << "the saved record loads as itself";
    EXPECT_EQ(g_return_screen, c.saved ? kScreenCommlink : kScreenFlight);
  }
  close_log();
}

// The commander's files and the world in the test's own folder, as in a run: while the guard
// lives the home directory is the working directory, with its save folder.
class SaveFolderHere {
 public:
  SaveFolderHere() : home_(g_home_dir) {
    g_home_dir = strdup(".");
    std::filesystem::create_directory("save");
  }
  ~SaveFolderHere() {
    free(g_home_dir);
    g_home_dir = home_;
  }
  SaveFolderHere(const SaveFolderHere&) = delete;
  SaveFolderHere& operator=(const SaveFolderHere&) = delete;

 private:
  char* home_;
};

// The save at the ship's loss runs the ship's minute cycle on to its end, court martial check
// and all: a commander who died with the ship stays killed in action, his ten violations
// notwithstanding. Once fleet command's message has ended the career (no current commander),
// the next game has no commander to go on with, where commander 0 stood ready to be taken up.
TEST_F(StarterFlight, ACareerEndedAtTheShipsLossStaysEnded) {
  const SaveFolderHere here;
  g_settings[kSettingProfileSlot] = 0;
  PlayerShip* p = commander();
  p->AddViolations(10);
  p->status = kCareerCourtMarshalled;
  ASSERT_EQ(p->CheckCourtMartial(), 10);
  p->status = kCareerKilledInAction;
  g_tick_phase = 1;  // phases 1 to 4 still to run: the court martial check among them
  g_active_screen = kScreenCommlink;
  save_player_profile();
  EXPECT_EQ(g_tick_phase, 0);
  EXPECT_EQ(p->status, kCareerKilledInAction);
  PlayerShip back;
  ASSERT_EQ(back.LoadCurrent(), 0);
  EXPECT_EQ(back.status, kCareerKilledInAction) << "as saved";

  // Commander 0 loads; with no current commander he is not taken up in the dead one's place.
  auto* record = new PlayerShip;
  g_player_ship = record;
  g_new_game = 0;
  load_current_commander();
  EXPECT_EQ(g_player_ship, record) << "commander 0 is current: he loads";
  // As fleet command's message leaves it, the game's end writes it and the next game reads it.
  g_settings[kSettingProfileSlot] = kNoCommanderSlot;
  ASSERT_EQ(write_setup_cfg(), 0);
  testing::internal::CaptureStderr();
  read_setup_cfg();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "no word out of range";
  load_current_commander();
  EXPECT_EQ(g_player_ship, nullptr);
  EXPECT_EQ(g_new_game, 1) << "Continue opens the roster";
  EXPECT_EQ(g_settings[kSettingProfileSlot], kNoCommanderSlot);
  g_new_game = 0;
  g_player_ship = p;
  g_settings[kSettingProfileSlot] = 0;
}

// A world saved after its ship was lost to hits (its commander's career ended with it) holds
// no craft to fly: the next restart keeps it aside, says why, and builds a new world in which the
// capital ship flies, where the flight went on from the wreck with no region to draw.
TEST_F(StarterFlight, AWorldWhoseShipWasLostIsKeptAsideAndANewOneBuilt) {
  const SaveFolderHere here;
  g_settings[kSettingProfileSlot] = 0;
  g_save_slot = 0;
  static int told;
  told = 0;
  i_SetReportWait([] { ++told; });
  open_log(1);
  CraftRecord& ship = g_craft[kCraftCapitalShip];
  object_destroy(&ship, nullptr, 1);
  EXPECT_EQ(run_until([] { return g_active_screen == kScreenCommlink; }), kLoopEndGame);
  ASSERT_EQ(ship.status, kCraftStatusAboard) << "the loss's camera is over";
  EXPECT_EQ(g_player_ship->status, kCareerKilledInAction);
  ASSERT_TRUE(save_game());
  ASSERT_TRUE(std::filesystem::exists("save/player0.sav"));
  EXPECT_EQ(world_exit_of([] { restart(); }).message, "");
  EXPECT_EQ(told, 1);
  const std::string log = debug_log_text();
  EXPECT_NE(log.find("save\\player0.sav holds no craft to fly: its ship was lost: kept as save\\player0.sav.bad\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("Invalid save game, resetting craft"), std::string::npos) << log;
  EXPECT_TRUE(std::filesystem::exists("save/player0.sav.bad"));
  EXPECT_EQ(g_current_craft, &ship);
  EXPECT_EQ(ship.status, kCraftStatusInFlight);
  EXPECT_EQ(ship.region, region("EARTHZ"));
  close_log();
  i_SetReportWait(nullptr);
}

// Every road that commits a set checks it. A save that fails, at the ship's loss or at the
// game's end, is told in the window and the career log gives back what the game added since the
// last set; a set that waits to be put in place is told as the save it is, keeps the log and
// loads; settings that cannot be written are told, and the game stays where it is.
TEST_F(StarterFlight, EverySaveThatFailsIsToldAndTakesTheLogBack) {
  const SaveFolderHere here;
  PlayerShip* p = commander();
  g_settings[kSettingProfileSlot] = 0;
  static int told;
  told = 0;
  i_SetReportWait([] { ++told; });
  auto log_now = [] {
    std::ifstream in("save/PLAYER0.LOG", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  // Saves as the road does, with the step hook's answer for the set's steps of the kind: what
  // the window was told.
  auto save = [&](void (*road)(), SaveStepKind kind, SaveStepAction action) {
    g_save_slot = 0;
    g_active_screen = kScreenCommlink;
    save_step_hook([kind, action](const SaveStep& s) {
      return s.kind == kind && s.path.rfind("SETUP.CFG", 0) != 0 ? action : SaveStepAction::kGo;
    });
    testing::internal::CaptureStderr();
    road();
    save_step_hook(nullptr);
    return testing::internal::GetCapturedStderr();
  };
  p->LogDayHeader();
  EXPECT_EQ(save(save_game_and_profile, SaveStepKind::kWrite, SaveStepAction::kGo), "");
  const std::string saved_log = log_now();
  ASSERT_FALSE(saved_log.empty());
  EXPECT_EQ(told, 0);

  for (void (*road)() : {save_player_profile, save_game_and_profile}) {
    p->LogEvent("LATER", "NOT SAVED");
    const std::string said = save(road, SaveStepKind::kWrite, SaveStepAction::kFail);
    EXPECT_EQ(told, 1) << said;
    EXPECT_NE(said.find("THE GAME WAS NOT SAVED: save/"), std::string::npos) << said;
    EXPECT_EQ(log_now(), saved_log);
    told = 0;
  }

  // The arena saves nothing of the commander, and keeps nothing in his log.
  p->assignment = kAssignmentArena;
  p->LogEvent("ARENA", "NOT HIS CAREER");
  g_save_slot = kArenaSaveSlot;
  CraftRecord* const craft = g_current_craft;  // the arena's world leaves none
  save_game_and_profile();
  EXPECT_EQ(log_now(), saved_log);
  p->assignment = 0;
  g_current_craft = craft;

  p->LogEvent("LATER", "SAVED, NOT IN PLACE");
  const std::string waiting_log = log_now();
  std::string said = save(save_game_and_profile, SaveStepKind::kPlace, SaveStepAction::kFail);
  EXPECT_EQ(told, 1);
  EXPECT_NE(said.find("THE GAME IS SAVED, BUT save/player0.sav IS NOT IN PLACE YET"), std::string::npos) << said;
  EXPECT_EQ(log_now(), waiting_log);
  PlayerShip back;
  EXPECT_EQ(back.LoadCurrent(), 0) << "the set goes in place with the load";
  EXPECT_EQ(log_now(), waiting_log);
  told = 0;

  std::filesystem::create_directories("SETUP.CFG.TMP/in the way");
  said = save(save_player_profile, SaveStepKind::kWrite, SaveStepAction::kGo);
  EXPECT_EQ(told, 1);
  EXPECT_NE(said.find("THE SETTINGS WERE NOT SAVED: SETUP.CFG: "), std::string::npos) << said;
  EXPECT_EQ(g_active_screen, kScreenCommlink) << "no detour to the options";
  std::filesystem::remove_all("SETUP.CFG.TMP");
  ASSERT_EQ(write_setup_cfg(), 0);  // the settings in memory are the file's again
  i_SetReportWait(nullptr);
}

// The save at the ship's loss puts the record with its crew lists and the log's length in place
// as one set. Stopped as a kill stops it, or failed, at each of its steps, then started again:
// the save folder is the game's end before it (the entries the game added since taken back) or
// the loss's record beside the log the game grew, its length held to that log; the world of the
// game's end stays.
TEST_F(StarterFlight, TheSaveAtTheShipsLossStoppedAtAnyStepLeavesTheOldSetOrTheNew) {
  const SaveFolderHere here;
  PlayerShip* p = commander();
  g_settings[kSettingProfileSlot] = 0;
  i_SetReportWait([] {});
  auto folder = [] {
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::directory_iterator("save")) {
      std::ifstream in(e.path(), std::ios::binary);
      files[e.path().filename().string()] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return files;
  };
  auto put_folder = [](const std::map<std::string, std::string>& files) {
    std::filesystem::remove_all("save");
    std::filesystem::create_directory("save");
    for (const auto& [name, bytes] : files) std::ofstream("save/" + name, std::ios::binary) << bytes;
  };
  // Counts the set's steps, SETUP.CFG's left out; acts at the one numbered `at`.
  int calls = 0;
  auto hook = [&calls](int at, SaveStepAction action) {
    calls = 0;
    save_step_hook([&calls, at, action](const SaveStep& s) {
      if (s.path.rfind("SETUP.CFG", 0) == 0) return SaveStepAction::kGo;
      return calls++ == at ? action : SaveStepAction::kGo;
    });
  };
  p->LogDayHeader();
  g_save_slot = 0;
  g_active_screen = kScreenCommlink;
  save_game_and_profile();  // the game's end
  const auto old_files = folder();
  ASSERT_EQ(old_files.size(), 5u) << "the world, the record, the crew lists, the log and its length";
  const uint32_t old_money = p->money;
  p->money += 5000;
  p->LogEvent("COMBAT", "THE SHIP IS LOST");
  auto before = old_files;
  before["PLAYER0.LOG"] = folder().at("PLAYER0.LOG");
  const std::string& grown_log = before.at("PLAYER0.LOG");
  hook(-1, SaveStepAction::kGo);
  g_active_screen = kScreenCommlink;
  save_player_profile();
  const int steps = calls;
  save_step_hook(nullptr);
  ASSERT_GT(steps, 8);
  for (const SaveStepAction action : {SaveStepAction::kStop, SaveStepAction::kFail}) {
    for (int at = 0; at < steps; ++at) {
      SCOPED_TRACE((action == SaveStepAction::kStop ? "stopped at step " : "failed at step ") + std::to_string(at));
      put_folder(before);
      hook(at, action);
      g_active_screen = kScreenCommlink;
      testing::internal::CaptureStderr();
      save_player_profile();
      testing::internal::GetCapturedStderr();
      save_step_hook(nullptr);
      EXPECT_TRUE(save_sets_tidy().empty());
      const auto files = folder();
      PlayerShip back;
      ASSERT_EQ(back.LoadCurrent(), 0);
      if (back.money == old_money) {
        EXPECT_TRUE(files == old_files) << "the old set";
      } else {
        EXPECT_EQ(back.money, old_money + 5000);
        EXPECT_TRUE(files.at("PLAYER0.LOG") == grown_log);
        const std::vector<uint8_t> length = career_log_length_text({grown_log.begin(), grown_log.end()});
        EXPECT_EQ(files.at("PLAYER0.LEN"), std::string(length.begin(), length.end()));
        EXPECT_TRUE(files.at("player0.sav") == old_files.at("player0.sav"));
        EXPECT_EQ(files.size(), old_files.size()) << "no temporary, no list";
      }
    }
  }
  i_SetReportWait(nullptr);
}

TEST_F(StarterFlight, ADestinationFromTheNavigationChartClearsTheTargets) {
  CraftRecord& ship = g_craft[kCraftCapitalShip];
  DynamicObject* hq = static_cast<DynamicObject*>(region("EARTHZ")->objects);
  auto aim_at_headquarters = [&] {
    ship.hud_target = hq;
    object_set_target(&ship, hq);
  };
  aim_at_headquarters();
  g_active_screen = kScreenNavigation;
  frontend_switch();
  EXPECT_EQ(ship.hud_target, hq) << "no destination chosen";
  g_player_ship->ToggleDestination("MARS");
  g_active_screen = 4;  // another screen
  frontend_switch();
  EXPECT_EQ(ship.hud_target, hq) << "the chart did not run";
  g_active_screen = kScreenNavigation;
  frontend_switch();
  // The course to Mars targets its first jump point in place of headquarters.
  const RegionRecord* earth = region("EARTHZ");
  const SpaceObject* gate = nullptr;
  for (int i = 0; i < earth->nav_count; ++i)
    if (std::strcmp(earth->nav_items[i].name1, "GATE-MARS") == 0) gate = earth->nav_items[i].static_object;
  ASSERT_NE(gate, nullptr);
  EXPECT_EQ(ship.hud_target, gate);
  EXPECT_EQ(ship.target, nullptr);
  EXPECT_EQ(ship.route_destination, region("MARSZ")->index);
}

// The test model's world: the career's capital ship with the test model, alone in null space,
// seen from above.
TEST_F(StarterFlight, TheTestObjectFliesInNullSpace) {
  flush_game();
  g_test_object = "DHINT.3DC";
  g_settings[kSettingExitBits] = static_cast<int16_t>(kExitLaunchFromStation | kExitCommanderChanged);
  restart_test_object();
  CraftRecord& ship = g_craft[kCraftCapitalShip];
  EXPECT_EQ(g_current_craft, &ship);
  EXPECT_STREQ(region_name(ship.region), "NULSPACE");
  EXPECT_EQ(region("NULSPACE")->objects, &ship);
  EXPECT_STREQ(ship.class_def->name, "DREADHULLMK2");
  EXPECT_STREQ(ship.model->name, "DHINT.3DC");
  EXPECT_EQ(ship.radius, ship.model->radius >> 5);
  EXPECT_STREQ(ship.script_text[kScriptDisplayName], "RESTART_SHIPNAME");
  EXPECT_STREQ(ship.script_text[kScriptModelFile], "DHRUZMK2.3DC");
  EXPECT_EQ(ship.dynamic_id, kDynamicIdCapitalShip);
  EXPECT_EQ(ship.status, kCraftStatusInFlight);
  EXPECT_EQ(ship.position.x, 0);
  EXPECT_GT(matrix_column(ship.placement, 0).x, kFixedOne30 / 100 * 99) << "facing along x";
  EXPECT_EQ(ship.control_mode & 3, 3);
  EXPECT_EQ(g_hud_hidden, 1);
  EXPECT_EQ(g_external_camera, 1) << "the top view";
  EXPECT_EQ(g_settings[kSettingExitBits] & (kExitLaunchFromStation | kExitCommanderChanged), 0);
  EXPECT_EQ(g_minute_ms, kMinuteMsAfterRestart);
  EXPECT_EQ(frontend_switch(), kLoopRuns) << "the test model never sees the screens";
  EXPECT_EQ(g_active_screen, kScreenFlight);
  g_test_object = nullptr;
}

TEST_F(StarterFlight, AnInterceptorLaunchesFromTheStationWithItsDriveCharged) {
  CraftRecord* fighter = &g_craft[kInterceptorFirst];
  dynamic_init(fighter, region("EARTHZ"), class_find_by_name("INTERCEPTOR")->concrete_index, nullptr);
  fighter->craft_slot = kInterceptorFirst;
  region_add_object(region("EARTHZ"), fighter, nullptr);
  g_current_craft = fighter;
  fighter->landed = 1;
  fighter->target_lock = 1;
  for (uint32_t seed : {1u, 2u, 3u, 4u}) {
    crt_srand(seed);
    const int side = (crt_rand() & 2) ? 2 : 3;
    crt_srand(seed);
    launch_from_station();
    EXPECT_EQ(g_camera_yaw, side == 2 ? 0xa000 : 0x8000) << "side view " << side;
  }
  EXPECT_EQ(fighter->drive_energy, 100000000);
  EXPECT_EQ(fighter->landed, 0);
  EXPECT_EQ(fighter->target_lock, 0);
  EXPECT_EQ(fighter->control_mode, 1);
  EXPECT_EQ(g_transit_phase, kTransitLaunch);
  g_current_craft = &g_craft[kCraftCapitalShip];
}

TEST_F(StarterFlight, FlushGameForgetsTheWorld) {
  flush_game();
  EXPECT_EQ(g_active_regions, nullptr);
  for (int i = 0; i < g_region_count; ++i) EXPECT_EQ(g_regions[i].loaded, 0);
  EXPECT_EQ(g_craft[kCraftCapitalShip].status, kCraftStatusAboard);
  EXPECT_EQ(g_craft[kCraftCapitalShip].region, nullptr);
}

// ---- the front-end switch ----

class FrontendSwitch : public FrameClock {
 protected:
  void SetUp() override {
    FrameClock::SetUp();
    set_frontend_runner(fake_screens);
    g_screens_run.clear();
    g_settings[kSettingSounds] = 0;  // a return from the screens starts no sound device
    gl_open();
    gl_set_present_hook(count_present);
  }
  void TearDown() override {
    gl_set_present_hook(nullptr);
    gl_close();
    set_frontend_runner(nullptr);
    FrameClock::TearDown();
  }
};

struct SwitchCase {
  int16_t screen;
  int16_t screens_return;
  int result;
  int16_t screen_after;
  bool screens_ran;
};

TEST_F(FrontendSwitch, TheScreensResultBecomesTheLoopsExit) {
  const SwitchCase cases[] = {
      {11, kScreenFlight, kLoopRuns, kScreenFlight, true},
      {26, kScreenEndGame, kLoopEndGame, 26, true},  // back to the screen shown before
      {5, kScreenQuit, kLoopQuit, 5, true},
      {14, kScreenFlight, kLoopRuns, kScreenNewCommander, false},
      {3, kScreenFlight, kLoopQuit, 3, false},  // no such screen: the program ends
      {kScreenFlight, kScreenFlight, kLoopRuns, kScreenFlight, false},
  };
  for (const SwitchCase& c : cases) {
    g_screens_run.clear();
    g_prev_screen = -1;
    g_active_screen = c.screen;
    g_screens_result = c.screens_return;
    EXPECT_EQ(frontend_switch(), c.result) << c.screen;
    EXPECT_EQ(g_active_screen, c.screen_after) << c.screen;
    EXPECT_EQ(!g_screens_run.empty(), c.screens_ran) << c.screen;
  }
}

TEST_F(FrontendSwitch, ACommanderChangeSavesAndForcesANewWorld) {
  open_log(1);
  g_settings[kSettingExitBits] = static_cast<int16_t>(kExitCommanderChanged | kExitLaunchFromStation);
  g_settings[kSettingProfileSlot] = 3;
  g_save_slot = 3;
  g_active_screen = 11;
  g_screens_result = kScreenFlight;
  EXPECT_EQ(frontend_switch(), kLoopRuns);
  EXPECT_EQ(g_settings[kSettingExitBits], kExitLaunchFromStation) << "only the change is cleared";
  EXPECT_EQ(g_save_slot, -1);
  const std::string log = debug_log_text();
  for (const char* line : {"Initiailising frontend with 11\n", "PLAYER CHANGED TO 3\n", "Exit_option is 1\n",
                           "Active Screen is 20\n", "Return Screen is 0\n"})
    EXPECT_NE(log.find(line), std::string::npos) << line << log;
  EXPECT_EQ(g_prev_screen, kScreenFlight) << "flight resumes";
  EXPECT_EQ(g_frontend_entered, 0);
  EXPECT_GE(g_presents, 1) << "a cleared screen";
  // The same screen again: no new entry.
  g_active_screen = kScreenFlight;
  g_prev_screen = 11;
  g_active_screen = 11;
  frontend_switch();
  EXPECT_EQ(debug_log_text().find("Initiailising frontend with 11\n", log.size()), std::string::npos);
  close_log();
}

TEST_F(FrontendSwitch, FlightWithoutACommanderEndsTheGame) {
  g_active_screen = kScreenNewCommander;
  g_screens_result = kScreenFlight;
  EXPECT_EQ(main_loop(), kLoopEndGame);
  EXPECT_EQ(g_screens_run, (std::vector<int>{kScreenNewCommander}));
}

// The HSD button through the host's mouse events: the chooser is drawn, fifty frames with it
// open leave the clock and the world where they were, and a key closes it with no trace of it
// on the next picture.
struct MenuScenario {
  int frame = 0;
  std::vector<uint8_t> shown;  // the picture presented with the chooser open
  std::vector<uint8_t> after;  // the picture presented after the key
  int32_t minutes = 0, minute_ms = 0, ticks = 0;
  Vec3 ship, fighter;
  int open_frames = 0;
  int hold_while_open = 0;
  int closed_after_key = 0;
  PopupMenu box{PopupMenu::Detached{}};  // the chooser's box as it was
};
MenuScenario* g_scenario = nullptr;

// A mouse event into SDL's queue, taken up by the window's pump as a player's would be.
void push_mouse(ScriptedKind kind, int x, int y) {
  ScriptedEvent e;
  e.kind = kind;
  e.x = x;
  e.y = y;
  host_scripted_input_push(e);
  win_GetWinEvents();
}

int menu_scenario_present(const uint8_t* pixels, int width, int height) {
  MenuScenario& s = *g_scenario;
  g_now += 100;
  ++s.frame;
  const DynamicObject* fighter = static_cast<const DynamicObject*>(g_craft[kCraftCapitalShip].region->objects->next);
  if (s.frame == 2) push_mouse(ScriptedKind::Press, 20, 256);
  if (s.frame == 3) push_mouse(ScriptedKind::Release, 20, 256);
  if (s.frame == 5) {
    s.shown.assign(pixels, pixels + size_t(width) * size_t(height));
    s.minutes = g_game_minutes, s.minute_ms = g_minute_ms, s.ticks = g_tick_count;
    s.ship = g_craft[kCraftCapitalShip].position;
    s.fighter = fighter->position;
    if (g_menu_chain) {
      s.box.x0 = g_menu_chain->x0, s.box.y0 = g_menu_chain->y0;
      s.box.x1 = g_menu_chain->x1, s.box.y1 = g_menu_chain->y1;
    }
  }
  if (s.frame >= 5 && s.frame < 55) {
    s.open_frames += g_menu_chain != nullptr;
    s.hold_while_open += g_hold == 1;
  }
  if (s.frame == 55) {
    EXPECT_EQ(g_game_minutes, s.minutes);
    EXPECT_EQ(g_minute_ms, s.minute_ms);
    EXPECT_EQ(g_tick_count, s.ticks);
    auto same = [](const Vec3& a, const Vec3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; };
    EXPECT_TRUE(same(g_craft[kCraftCapitalShip].position, s.ship));
    EXPECT_TRUE(same(fighter->position, s.fighter));
    // F12, a key without an action, typed.
    host_push_key_event(SDL_SCANCODE_F12, true, 0);
    host_push_key_event(SDL_SCANCODE_F12, false, 0);
    win_GetWinEvents();
  }
  if (s.frame == 58) {
    s.after.assign(pixels, pixels + size_t(width) * size_t(height));
    s.closed_after_key = g_menu_chain == nullptr && g_hold == 0;
    g_loop_exit = kLoopEndGame;
  }
  return 1;
}

TEST_F(StarterFlight, TheHsdChooserHoldsTheWorldUntilAKeyClosesIt) {
  // The drive is ready with the device aboard while the debug log is open.
  g_player_ship->item_counts[331] = 1;
  FILE* const log = g_log_file;
  const int level = g_log_level;
  if (!g_log_file) g_log_file = std::tmpfile();
  g_log_level = 0;
  ASSERT_EQ(hsd_ready(&g_craft[kCraftCapitalShip]), 1);
  HeldKeys window;  // the window whose pump takes the events
  push_mouse(ScriptedKind::Move, 0, 0);
  g_prev_buttons = 0;
  MenuScenario s;
  g_scenario = &s;
  gl_set_present_hook(menu_scenario_present);
  main_loop();
  gl_set_present_hook(count_present);
  g_scenario = nullptr;
  close_all_menus();
  g_hold = 0;
  push_mouse(ScriptedKind::Move, 0, 0);
  if (g_log_file != log) std::fclose(g_log_file);
  g_log_file = log;
  g_log_level = level;
  EXPECT_EQ(s.open_frames, 50);
  EXPECT_EQ(s.hold_while_open, 50);
  EXPECT_EQ(s.closed_after_key, 1);
  ASSERT_FALSE(s.shown.empty());
  ASSERT_FALSE(s.after.empty());
  ASSERT_GT(s.box.x1, s.box.x0);
  // The box's bevel on the picture: light top edge, dark bottom edge; gone after the key.
  auto at = [](const std::vector<uint8_t>& p, int x, int y) { return p[size_t(y) * kScreenWidth + size_t(x)]; };
  int top = 0, bottom = 0, top_after = 0, bottom_after = 0;
  for (int x = s.box.x0 + 1; x <= s.box.x1; ++x) {
    top += at(s.shown, x, s.box.y0) == 48;
    bottom += at(s.shown, x, s.box.y1) == 24;
    top_after += at(s.after, x, s.box.y0) == 48;
    bottom_after += at(s.after, x, s.box.y1) == 24;
  }
  EXPECT_EQ(top, s.box.x1 - s.box.x0);
  EXPECT_EQ(bottom, s.box.x1 - s.box.x0);
  EXPECT_LT(top_after, (s.box.x1 - s.box.x0) / 2);
  EXPECT_LT(bottom_after, (s.box.x1 - s.box.x0) / 2);
}

// Clicks through the host's mouse events, one every four frames: a point of the bridge, or the
// line of the innermost open menu whose text begins so.
struct ClickScenario {
  struct Step {
    std::string line;  // empty: the point; "#n": the n-th line
    int x = 0, y = 0;
  };
  std::vector<Step> steps;
  size_t step = 0;
  int frame = 0;
  std::string missing;  // a line that was not there
  std::function<void(size_t)> done;  // after each step's pick was taken
};
ClickScenario* g_clicks = nullptr;

int click_scenario_present(const uint8_t*, int, int) {
  ClickScenario& s = *g_clicks;
  g_now += 100;
  const int phase = s.frame++ % 4;
  if (s.step >= s.steps.size() || !s.missing.empty()) {
    g_loop_exit = kLoopEndGame;
    return 0;
  }
  ClickScenario::Step& st = s.steps[s.step];
  if (phase == 0 && !st.line.empty()) {
    PopupMenu* m = g_menu_chain;
    while (m && m->child) m = m->child;
    const MenuItem* found = nullptr;
    int ordinal = 0;
    for (int i = 0; m && i < m->count && !found; ++i) {
      const MenuItem& item = m->items[size_t(i)];
      if (item.kind != kMenuItemSelectable) continue;
      ++ordinal;
      if (st.line[0] == '#' ? std::to_string(ordinal) == st.line.substr(1) : item.text.rfind(st.line, 0) == 0)
        found = &item;
    }
    if (!found) {
      s.missing = st.line;
      return 0;
    }
    st.x = (found->x0 + found->x1) / 2;
    st.y = (found->y0 + found->y1) / 2;
  }
  if (phase == 0) push_mouse(ScriptedKind::Move, st.x, st.y);
  if (phase == 1) push_mouse(ScriptedKind::Press, st.x, st.y);
  if (phase == 2) push_mouse(ScriptedKind::Release, st.x, st.y);
  if (phase == 3) {
    if (s.done) s.done(s.step);
    ++s.step;
  }
  return 0;
}

// Runs the frame loop through the scenario's clicks as the window's pump takes them; then the
// frames go to the hook, the menus close and the pointer goes back to the corner.
void run_clicks(ClickScenario& s, PresentHook after = count_present) {
  HeldKeys window;
  push_mouse(ScriptedKind::Move, 0, 0);
  g_prev_buttons = 0;
  g_clicks = &s;
  gl_set_present_hook(click_scenario_present);
  main_loop();
  gl_set_present_hook(after);
  g_clicks = nullptr;
  close_all_menus();
  g_hold = 0;
  push_mouse(ScriptedKind::Move, 0, 0);
}

// With the headquarters as the HUD target, a press on empty bridge space opens MAIN; its target
// line opens the headquarters' ORDERS FOR, whose fighters, a class and SAD launch one of its
// fighters; with a NIGHTWING of ours targeted, HALT holds it.
TEST_F(StarterFlight, OrdersForLaunchAFighterFromHeadquartersAndHaltANightwing) {
  CraftRecord& ship = g_craft[kCraftCapitalShip];
  auto* hq = static_cast<DynamicObject*>(region("EARTHZ")->objects);
  ASSERT_STREQ(hq->class_def->name, "ASTCOMHQ");
  DynamicObject* nightwing = nullptr;
  for (DynamicObject* o = region("EARTHZ")->objects; o; o = static_cast<DynamicObject*>(o->next))
    if (object_is_dynamic(o) && o->class_def && std::string(o->class_def->name) == "NIGHTWING" && o->race == ship.race &&
        o->craft_slot < 0 && !nightwing)
      nightwing = o;
  ASSERT_NE(nightwing, nullptr);
  // Fleet command through the debug log, as a -D start gives it.
  FILE* const log = g_log_file;
  const int level = g_log_level;
  if (!g_log_file) g_log_file = std::tmpfile();
  g_log_level = 0;
  ship.hud_target = hq;
  auto text = [](const char* token) { return menu_entry_text(translate(token)); };
  ClickScenario s;
  s.steps = {{"", 320, 60}, {"#2", 0, 0}, {text("MENU_GEN_FIGHTERS"), 0, 0}, {"STINGRAY", 0, 0},
             {text("MENU_GEN_SAD"), 0, 0}, {"", 320, 60}, {"#2", 0, 0}, {text("MENU_GEN_HALT"), 0, 0}};
  // MAIN's lines, as the English file gives them.
  static const char kMain[] = "MENU_MAIN MAIN|-|COMMAND SHIP@|TARGET@|SYSTEMS@|MISSION@|-|SAVE GAME|END FLIGHT\n";
  FILE* lang = fmemopen(const_cast<char*>(kMain), sizeof kMain - 1, "r");
  language_load_stream(lang);
  std::fclose(lang);
  std::vector<std::string> opened;
  DynamicObject* launched = nullptr;
  s.done = [&](size_t step) {
    if (step == 0) opened.push_back(g_menu_chain ? "MAIN" : "none");
    if (step == 1) opened.push_back(g_menu_chain && g_menu_chain->child ? g_menu_chain->child->items[0].text : "none");
    if (step == 4) {
      for (int i = 0; i < hq->fighter_total; ++i)
        if (hq->fighters[i].state == kFighterOut && hq->fighters[i].launched) launched = hq->fighters[i].launched;
      opened.push_back(g_menu_chain ? "open" : "closed");
      ship.hud_target = nightwing;
    }
    if (step == 7) opened.push_back(nightwing->order == kOrderHold ? "HOLD" : "not held");
  };
  run_clicks(s);
  language_clear();
  if (g_log_file != log) std::fclose(g_log_file);
  g_log_file = log;
  g_log_level = level;
  EXPECT_EQ(s.missing, "");
  ASSERT_GE(opened.size(), 2u);
  EXPECT_EQ(opened[0], "MAIN");
  EXPECT_EQ(opened[1], text("MENU_GEN_ORDERS_FOR") + " " + object_name(hq));
  ASSERT_NE(launched, nullptr);
  EXPECT_STREQ(launched->class_def->name, "STINGRAY");
  EXPECT_EQ(launched->order, kOrderSad);
  EXPECT_EQ(opened, (std::vector<std::string>{opened[0], opened[1], "closed", "HOLD"}));
}

// The bridge's IC-1 button, LAUNCH and STRIKE launch interceptor 1 with the strike profile; then
// IC-1, ORDERS and ATTACK leave it the order object with the attack pending in its region, and
// the target chooser's ENEMY and its first fighter give the interceptor STRIKE on that fighter,
// which goes to the head of the priority list.
TEST_F(StarterFlight, IcOneLaunchesInterceptorOneAndItsAttackGoesAtAChosenEnemy) {
  raiders_come_in();
  static const char kTexts[] =
      "MENU_TARGETS TARGETS IN %s|-|PLANETS@|MOONS@|NAV POINTS@|HAZARDS@|FRIENDLY@|ENEMY@|DISABLED@|THREATS@|"
      "TRACTOR@|FATAL@|SOS@|OTHER@\n"
      "MENU_TC_ENEMY ENEMY\n";
  FILE* lang = fmemopen(const_cast<char*>(kTexts), sizeof kTexts - 1, "r");
  language_load_stream(lang);
  std::fclose(lang);
  clear_recent_lists();
  CraftRecord& ic = g_craft[kInterceptorFirst];
  ASSERT_EQ(ic.status, kCraftStatusAboard);
  g_player_ship->interceptors[0].mission = 3;
  ClickScenario s;
  s.steps = {{"", 631, 147}, {"#1", 0, 0}, {"#1", 0, 0}, {"", 631, 147}, {"#2", 0, 0},
             {"#7", 0, 0},    {"ENEMY"},    {"#1", 0, 0}};
  std::vector<std::string> seen;
  int order = 0;
  SpaceObject* first = nullptr;
  RegionRecord* chooser_region = nullptr;
  SpaceObject* enemy = nullptr;
  s.done = [&](size_t step) {
    const PopupMenu* m = g_menu_chain;
    while (m && m->child) m = m->child;
    if (step == 0 || step == 1 || step == 3 || step == 4) seen.push_back(m ? m->items[0].text : "none");
    if (step == 2) seen.push_back(ic.status == kCraftStatusInFlight ? "launched" : "in its bay");
    if (step == 5) order = pending_order, first = order_objects[0], chooser_region = order_region;
    if (step == 6) enemy = g_category_objects[0];
  };
  run_clicks(s);
  language_clear();
  EXPECT_EQ(s.missing, "");
  EXPECT_EQ(seen, (std::vector<std::string>{"IC-1", "LOADOUT", "launched", "IC-1", "IC-1 MENU GEN ORDERS"}));
  EXPECT_EQ(g_player_ship->interceptors[0].mission, 0);
  EXPECT_EQ(ic.region, region("EARTHZ"));
  EXPECT_EQ(order, kPendingAttack);
  EXPECT_EQ(first, &ic);
  EXPECT_EQ(chooser_region, region("EARTHZ"));
  ASSERT_NE(enemy, nullptr);
  EXPECT_TRUE(object_is_hostile(&ic, enemy)) << object_name(enemy);
  EXPECT_EQ(ic.order, kOrderStrike);
  EXPECT_EQ(ic.target, enemy);
  EXPECT_EQ(g_priority_list[0], enemy);
  clear_recent_lists();
}

// Down on EARTH's surface with the player in shuttle 1, its cockpit's CREW button through the
// host's mouse events: a ticked person moves into the shuttle's vehicle, another goes on the
// away team, and the away team steps out beside the shuttle as SC-1 TEAM.
TEST_F(StarterSurfaceFlight, TheShuttlesCrewButtonMovesTickedCrewAndDeploysTheAwayTeam) {
  const auto plans = g_team_plan_map;
  RegionRecord* surface = planetfall_on_earthp();
  ASSERT_EQ(g_craft[kCraftCapitalShip].region, surface);
  PlayerShip& p = *g_player_ship;
  constexpr int16_t kA = kFirstFlightEngineer, kB = kFirstFlightEngineer + 1;
  for (int16_t slot : {kA, kB}) {
    p.SetPersonPost(slot, kPostShuttle);
    p.PlacePerson(slot, kCompartmentShuttleFirst);
  }
  ASSERT_EQ(p.shuttles[0].atv, 0) << "shuttle 1 carries vehicle 1";
  shuttle_command(0);  // launched from the bay
  CraftRecord* shuttle = &g_craft[kShuttleFirst];
  ASSERT_EQ(shuttle->region, surface);
  shuttle_command(0);  // and boarded
  ASSERT_EQ(g_current_craft, shuttle);
  shuttle->velocity = Vec3{};
  shuttle->throttle_input = 0;

  auto text = [](const char* token) { return menu_entry_text(translate(token)); };
  auto title = [&p](int16_t slot) { return menu_entry_text(p.PersonTitle(slot)); };
  const ClickScenario::Step crew{"", 413, 211};
  ClickScenario s;
  s.steps = {crew, {text("MENU_GEN_SHUTTLE")}, {title(kA)}, {text("MENU_GEN_TRANSFERTO")}, {text("MENU_GEN_ATV")},
             crew, {text("MENU_GEN_SHUTTLE")}, {title(kB)}, {text("MENU_GEN_TRANSFERTO")},
             {text("MENU_GEN_AWAYTEAM")},
             crew, {text("MENU_GEN_AWAYTEAM")}, {text("MENU_GEN_DEPLOY")}, {"SC-1 TEAM"}};
  Vec3 shuttle_at{};
  s.done = [&](size_t step) {
    if (step == 12) shuttle_at = shuttle->position;
  };
  run_clicks(s, present_and_keep);
  player_switch_craft(kCraftCapitalShip);  // back on the bridge, as Esc leaves a shuttle
  EXPECT_EQ(s.missing, "");
  EXPECT_EQ(s.step, s.steps.size());
  EXPECT_EQ(p.Person(kA)->CompartmentId(), kCompartmentAtvFirst);
  EXPECT_EQ(p.FindAtvCrew(0, 0), kA);
  const DynamicObject* down = nullptr;
  for (DynamicObject* o = surface->objects; o; o = static_cast<DynamicObject*>(o->next))
    if (o->roster_slot == kB) down = o;
  ASSERT_NE(down, nullptr) << "the away team is down";
  EXPECT_EQ(g_team_plan_map[kB], 13);
  g_team_plan_map = plans;
  EXPECT_EQ(p.Person(kB)->Post(), kPostAway);
  EXPECT_LE(std::abs(down->position.x - shuttle_at.x), 4 * down->radius);
  EXPECT_LE(std::abs(down->position.y - shuttle_at.y), 4 * down->radius);
  for (uint8_t e : shuttle->crew_aboard) EXPECT_EQ(e, kNoCrew);
}

// On the map, the side bar's HSD button (found where the side panel placed it) opens the
// destination chooser, and a locale picked through it is the region the map shows.
TEST_F(StarterFlight, HsdOnTheMapsSideBarOpensTheChooserAndViewsThePickedRegion) {
  g_player_ship->item_counts[331] = 1;  // the drive aboard
  FILE* const log = g_log_file;
  const int level = g_log_level;
  if (!g_log_file) g_log_file = std::tmpfile();
  g_log_level = 0;
  tacops_reset();
  g_craft[kCraftCapitalShip].hud_style_776 |= 1;  // the readout, so the side bar is labelled
  inject_key(231);  // Alt+S
  ClickScenario s;
  // The first click only lets the map draw its side bar once; the HSD button is then taken
  // from where the panel placed it.
  s.steps = {{"", 320, 30}, {"", 0, 0}, {"ALPHA", 0, 0}, {"SOL", 0, 0}, {"MARS", 0, 0}};
  std::vector<std::string> seen;
  s.done = [&](size_t step) {
    if (step == 0) {
      for (const CockpitHotspot& h : sidebar_hotspots())
        if (h.id == kHotspotHsd) s.steps[1].x = (h.x0 + h.x1) / 2, s.steps[1].y = (h.y0 + h.y1) / 2;
      seen.push_back(g_view_state == kViewTacticalMap ? "map" : "no map");
    }
    if (step == 1) seen.push_back(g_menu_chain ? g_menu_chain->items[0].text : "none");
    if (step == 4) seen.push_back(g_view_region ? region_name(g_view_region) : "none");
  };
  run_clicks(s);
  if (g_log_file != log) std::fclose(g_log_file);
  g_log_file = log;
  g_log_level = level;
  const int hsd_y = s.steps[1].y;
  g_remote_view_region = nullptr;
  tacops_reset();
  sidebar_reset();
  EXPECT_EQ(s.missing, "");
  EXPECT_EQ(seen, (std::vector<std::string>{"map", "MENU HSD QUADRANT", "MARSZ"}));
  EXPECT_EQ(hsd_y, 437) << "on the line above the clock and the title, where the panel placed it";
}

// The target choosers and the probe menu from the map's side bar. PRIORITY, Add One, ENEMY and
// the first enemy put that fighter at the head of the priority list; with the list full the
// same way (Replace One) opens the replace chooser, whose first line takes the second enemy.
// PRB 1 and LAUNCH send the probe of slot 1 out; DETACH and YES let it go, and the player
// record reloads the slot from the stores.
TEST_F(StarterFlight, TheMapsPriorityAndProbeButtonsChooseTargetsAndRunTheProbe) {
  raiders_come_in();
  static const char kTexts[] =
      "MENU_TARGETS TARGETS IN %s|-|PLANETS@|MOONS@|NAV POINTS@|HAZARDS@|FRIENDLY@|ENEMY@|DISABLED@|THREATS@|"
      "TRACTOR@|FATAL@|SOS@|OTHER@\n"
      "MENU_TC_ENEMY ENEMY\nMENU_GEN_OBJECTS OBJECTS IN\nMENU_GEN_PROBE PROBE\nMENU_GEN_IN IN\n"
      "MENU_GEN_LAUNCH LAUNCH\nMENU_GEN_JUMP_AT JUMP AT\nMENU_GEN_NORMAL NORMAL\nMENU_GEN_SILENT SILENT\n"
      "MENU_GEN_DETACH DETACH\nMENU_DETACH_CONFIRM DETACH PROBE?|-|YES|NO\n";
  FILE* lang = fmemopen(const_cast<char*>(kTexts), sizeof kTexts - 1, "r");
  language_load_stream(lang);
  std::fclose(lang);
  tacops_reset();
  clear_recent_lists();
  g_craft[kCraftCapitalShip].hud_style_776 |= 1;  // the readout, so the side bar stays put
  PlayerShip& p = *g_player_ship;
  const int probes_in_stores = p.item_counts[196] = 2;
  // A new commander's research engineer is too green to reload a probe slot.
  replace_crew_person<OpenResearchEngineer>(p, kResearchEngineer, kPostOnStation)->level = 80;
  inject_key(231);  // Alt+S
  ClickScenario s;
  const ClickScenario::Step side_bar{"", 0, 0};
  s.steps = {{"", 320, 30}, side_bar,  {"Add One"}, {"ENEMY"},  {"#1"},   side_bar, {"Replace One"}, {"ENEMY"},
             {"#2"},        {"#1"},    side_bar,    {"LAUNCH"}, side_bar, {"DETACH"}, {"YES"}};
  // The side bar's buttons, where the panel placed them last.
  auto button = [](int id) {
    for (const CockpitHotspot& h : sidebar_hotspots())
      if (h.id == id) return ClickScenario::Step{"", (h.x0 + h.x1) / 2, (h.y0 + h.y1) / 2};
    return ClickScenario::Step{};
  };
  constexpr int kPriorityButton = 47, kFirstProbeButton = 35;
  SpaceObject* first = nullptr;
  SpaceObject* second = nullptr;
  DynamicObject* probe = nullptr;
  std::string replace_title;
  s.done = [&](size_t step) {
    if (step == 0 || step == 4) s.steps[step + 1] = button(kPriorityButton);
    if (step == 9 || step == 11) s.steps[step + 1] = button(kFirstProbeButton);
    if (step == 4) {
      first = g_priority_list[0];
      // The rest of the list filled with pods parked in another region.
      for (int i = 1; i < kPriorityObjects; ++i)
        g_priority_list[i] = spawn_object(region("MARSZ"), class_find_by_name("CARGO")->concrete_index,
                                          Vec3{1000000 + 20000 * i, 0, 0}, Vec3{});
    }
    if (step == 7) second = g_category_objects[1];
    if (step == 8) {
      PopupMenu* m = g_menu_chain;
      while (m && m->child) m = m->child;
      replace_title = m ? m->items[0].text : "none";
    }
    if (step == 11) probe = g_craft[kCraftCapitalShip].probes[0].object;
  };
  run_clicks(s);
  tacops_reset();
  sidebar_reset();
  EXPECT_EQ(s.missing, "");
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(object_is_hostile(&g_craft[kCraftCapitalShip], first)) << object_name(first);
  EXPECT_EQ(replace_title, "Select Priority Item To Replace");
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  EXPECT_EQ(g_priority_list[0], second);
  EXPECT_EQ(std::count(std::begin(g_priority_list), std::end(g_priority_list), first), 0);
  ASSERT_NE(probe, nullptr) << "launched";
  EXPECT_NE(probe->state, kObjectAlive) << "let go";
  EXPECT_EQ(g_craft[kCraftCapitalShip].probes[0].object, nullptr);
  EXPECT_EQ(p.probe_states[0], kCraftReady) << "reloaded";
  EXPECT_EQ(p.probe_slots[0], 196);
  EXPECT_EQ(p.item_counts[196], probes_in_stores - 1);
  clear_recent_lists();
  language_clear();
}


// The bridge's setting buttons through the host's mouse events: the shield button's 50 % line
// sets half the shield maximum, PTA's sixth line arms the point defence with the tactical
// officer's one report, and the commlink strip lists the message history. Then, on the map,
// MISCAM's Incoming list puts the camera on a torpedo flying at the ship.
TEST_F(StarterFlight, ShieldPtaAndCommlinkButtonsAndMiscamFollowAnIncomingTorpedo) {
  CraftRecord& ship = g_craft[kCraftCapitalShip];
  RegionRecord* earth = region("EARTHZ");
  ASSERT_GT(ship.shield_max, 0);
  ship.shield_setting = 0;
  ship.weapon_selection = 0;
  ship.p_key_mode = 0;
  static const char kTexts[] =
      "MENU_SHIELD_SET SHIELDS|-|OFF|25%|50%|75%|100%\n"
      "MENU_PTA_SET PTA|-|OFF|10%|20%|30%|40%|50%|60%|70%|80%|90%|100%\n"
      "MENU_COMMLINK COMMLINK|-|MESSAGE TIME@|-\n"
      "DHV87PTO Point defence active.\n";
  FILE* lang = fmemopen(const_cast<char*>(kTexts), sizeof kTexts - 1, "r");
  language_load_stream(lang);
  std::fclose(lang);
  settings_menus_reset();
  commlink_flush();
  auto keep = [](const char* text) {
    char* s = new char[std::strlen(text) + 1];
    std::strcpy(s, text);
    return s;
  };
  g_message_history[0] = keep("FIRST WORD");
  g_message_history[1] = keep("SECOND WORD");
  DynamicObject* fighter = nullptr;
  for (RenderItem* i = earth->objects; i && !fighter; i = i->next)
    if (std::string(static_cast<DynamicObject*>(i)->class_def->name) == "RAIDER") fighter = static_cast<DynamicObject*>(i);
  ASSERT_NE(fighter, nullptr);
  DynamicObject* torpedo = nullptr;
  ClickScenario s;
  s.steps = {{"", 30, 151}, {"#3", 0, 0}, {"", 30, 181}, {"#6", 0, 0}, {"", 320, 3},
             {"FIRST", 0, 0}, {"", 320, 30}, {"", 0, 0}, {"Incoming", 0, 0}, {"#1", 0, 0}};
  std::vector<std::string> seen;
  s.done = [&](size_t step) {
    if (step == 1) seen.push_back(ship.shield_setting == ship.shield_max / 2 ? "half" : "shield " + std::to_string(ship.shield_setting));
    if (step == 3) seen.push_back("PTA " + std::to_string(ship.weapon_selection) + " armed " + std::to_string(ship.p_key_mode));
    if (step == 4) {
      std::string lines;
      for (int i = 0; g_menu_chain && i < g_menu_chain->count; ++i)
        if (g_menu_chain->items[size_t(i)].kind == kMenuItemSelectable) lines += g_menu_chain->items[size_t(i)].text + ";";
      seen.push_back(lines);
    }
    if (step == 5) {
      seen.push_back(g_menu_chain ? "open" : "closed");
      inject_key(231);  // Alt+S: the map
    }
    if (step == 6) {
      for (const CockpitHotspot& h : sidebar_hotspots())
        if (h.id == 50) s.steps[7].x = (h.x0 + h.x1) / 2, s.steps[7].y = (h.y0 + h.y1) / 2;
      // Launched now, from far off, so it is still on its way at the pick.
      const Vec3 from = vec_add(ship.position, vec_rotate(Vec3{0, 900000, 30000}, ship.placement));
      object_place_facing(fighter, from, ship.position);
      torpedo = static_cast<DynamicObject*>(
          object_launch(earth, kLaunchMissile, 0, &ship, fighter, class_find_by_name("TORP1")->concrete_index, nullptr));
    }
    if (step == 9) seen.push_back(torpedo && g_view_object == torpedo ? "camera on the torpedo" : "camera elsewhere");
  };
  run_clicks(s);
  language_clear();
  tacops_reset();
  sidebar_reset();
  settings_menus_reset();
  EXPECT_EQ(s.missing, "");
  ASSERT_NE(torpedo, nullptr);
  EXPECT_EQ(seen, (std::vector<std::string>{"half", "PTA 5 armed 1", "MESSAGE TIME;FIRST WORD;SECOND WORD;", "closed",
                                            "camera on the torpedo"}));
  int reports = 0;
  for (const Posted& p : g_posted) reports += p.text == "Point defence active." && p.person == 8 && p.voice == "DHV87PTO.WAV";
  EXPECT_EQ(reports, 1);
}

// The tactical map through the host's mouse and keys on the real frame loop: a left drag keeps
// the grabbed point under the pointer, a right drag across the screen turns the map a full
// circle, Esc opens the palette whose HOLD stops the clock until UPDATE, and clicks on the
// friendly NIGHTWING (the first fits it and headquarters together) open its ORDERS FOR.
struct MapScenario {
  enum Phase { Open, Drag, Turn, Hold, Orders, Done };
  Phase phase = Open;
  int step = 0;  // map frames into the phase
  uint32_t last_elapsed = 0;
  DynamicObject* nightwing = nullptr;
  Vec3 grabbed;
  int grabbed_x = 0, grabbed_y = 0;  // where the grabbed point was seen after the drag
  int32_t yaw_before = 0, yaw_after = 0, scale_before = 0, scale_after = 0;
  int mode_after_turn = -1, palette_mode = -1, held = 0, running_again = 0;
  int32_t minutes = 0, minute_ms = 0, ticks = 0;
  int clock_stood = 0;
  int clicks = 0;
  std::string orders;
};
MapScenario* g_map = nullptr;

void next_phase(MapScenario& s) {
  s.phase = static_cast<MapScenario::Phase>(s.phase + 1);
  s.step = 0;
}

void type_key(SDL_Scancode sc) {
  host_push_key_event(sc, true, 0);
  host_push_key_event(sc, false, 0);
  win_GetWinEvents();
}

// The nightwing's place on the screen, when the map shows it as a contact.
bool nightwing_on_screen(const MapScenario& s, int* x, int* y) {
  for (int i = 0; i < g_tacops_item_count; ++i) {
    const TacopsItem& item = g_tacops_items[i];
    if (item.kind != kTacopsItemContact || item.index < 0 || item.index >= g_radar_count) continue;
    if (g_radar_contacts[item.index].object != s.nightwing) continue;
    *x = item.x, *y = item.y;
    return true;
  }
  return false;
}

int map_scenario_present(const uint8_t*, int, int) {
  MapScenario& s = *g_map;
  g_now += 100;
  // One step per map frame: entering presents the palette's fade too.
  if (g_view_state != kViewTacticalMap || g_tacops_elapsed_ms == s.last_elapsed) return 1;
  s.last_elapsed = g_tacops_elapsed_ms;
  const int k = s.step++;
  switch (s.phase) {
    case MapScenario::Open:
      if (k == 3) next_phase(s);
      break;
    case MapScenario::Drag:
      if (k == 0) push_mouse(ScriptedKind::Move, 150, 120);
      if (k == 1) push_mouse(ScriptedKind::Press, 150, 120);
      if (k == 3) s.grabbed = g_tacops_anchor;  // taken by the press's pass
      if (k == 3) push_mouse(ScriptedKind::Move, 260, 190);
      if (k == 4) push_mouse(ScriptedKind::Move, 420, 330);
      if (k == 5) push_mouse(ScriptedKind::Release, 420, 330);
      if (k == 6) {
        tacops_project(s.grabbed, &s.grabbed_x, &s.grabbed_y);
        next_phase(s);
      }
      break;
    case MapScenario::Turn:
      if (k == 0) push_mouse(ScriptedKind::Move, 0, 240);
      if (k == 1) {
        s.yaw_before = g_camera_yaw;
        s.scale_before = g_tacops_scale;
        push_mouse(ScriptedKind::RightPress, 0, 240);
      }
      if (k == 3) push_mouse(ScriptedKind::Move, 639, 240);
      if (k == 4) push_mouse(ScriptedKind::RightRelease, 639, 240);
      if (k == 6) {
        s.yaw_after = g_camera_yaw;
        s.scale_after = g_tacops_scale;
        s.mode_after_turn = g_tacops_mouse_mode;
        next_phase(s);
      }
      break;
    case MapScenario::Hold: {
      const TacopsButton& b = g_tacops_buttons[9];
      const int x = (b.x0 + b.x1) / 2, y = (b.y0 + b.y1) / 2;
      if (k == 0) type_key(SDL_SCANCODE_ESCAPE);
      if (k == 2) s.palette_mode = g_tacops_mouse_mode;
      if (k == 2) push_mouse(ScriptedKind::Press, x, y);
      if (k == 3) push_mouse(ScriptedKind::Release, x, y);
      if (k == 5) {
        s.held = g_hold;
        s.minutes = g_game_minutes, s.minute_ms = g_minute_ms, s.ticks = g_tick_count;
      }
      if (k == 15) {
        s.clock_stood = g_game_minutes == s.minutes && g_minute_ms == s.minute_ms && g_tick_count == s.ticks;
        push_mouse(ScriptedKind::Press, x, y);
      }
      if (k == 16) push_mouse(ScriptedKind::Release, x, y);
      if (k == 25) {
        s.running_again = g_hold == 0 && g_tick_count > s.ticks;
        // A right click closes the palette.
        push_mouse(ScriptedKind::RightPress, 500, 400);
      }
      if (k == 26) push_mouse(ScriptedKind::RightRelease, 500, 400);
      if (k == 28) next_phase(s);
      break;
    }
    case MapScenario::Orders: {
      if (g_menu_chain) {
        s.orders = g_menu_chain->items.empty() ? "" : g_menu_chain->items[0].text;
        next_phase(s);
        break;
      }
      int x = 0, y = 0;
      if (k % 4 == 0 && s.clicks < 4 && nightwing_on_screen(s, &x, &y)) {
        ++s.clicks;
        push_mouse(ScriptedKind::Move, x, y);
        push_mouse(ScriptedKind::Press, x, y);
      }
      if (k % 4 == 1) push_mouse(ScriptedKind::Release, g_mouse_pos[0], g_mouse_pos[1]);
      if (k > 20) next_phase(s);
      break;
    }
    case MapScenario::Done: g_loop_exit = kLoopEndGame; break;
  }
  return 1;
}

TEST_F(StarterFlight, TheMapAnswersDragsTurnsThePaletteAndAClickOnAShip) {
  CraftRecord& ship = g_craft[kCraftCapitalShip];
  MapScenario s;
  for (DynamicObject* o = region("EARTHZ")->objects; o; o = static_cast<DynamicObject*>(o->next))
    if (object_is_dynamic(o) && o->class_def && std::string(o->class_def->name) == "NIGHTWING" && o->race == ship.race &&
        o->craft_slot < 0 && !s.nightwing)
      s.nightwing = o;
  ASSERT_NE(s.nightwing, nullptr);
  // Fleet command through the debug log, as a -D start gives it.
  FILE* const log = g_log_file;
  const int level = g_log_level;
  if (!g_log_file) g_log_file = std::tmpfile();
  g_log_level = 0;
  tacops_reset();
  HeldKeys window;
  push_mouse(ScriptedKind::Move, 0, 0);
  g_prev_buttons = 0;
  g_map = &s;
  gl_set_present_hook(map_scenario_present);
  inject_key(231);  // Alt+S
  main_loop();
  gl_set_present_hook(count_present);
  g_map = nullptr;
  close_all_menus();
  g_hold = 0;
  push_mouse(ScriptedKind::Move, 0, 0);
  if (g_log_file != log) std::fclose(g_log_file);
  g_log_file = log;
  g_log_level = level;
  g_view_region = nullptr;
  tacops_reset();
  EXPECT_EQ(s.phase, MapScenario::Done);
  EXPECT_NEAR(s.grabbed_x, 420, 1) << "the grabbed point stays under the pointer";
  EXPECT_NEAR(s.grabbed_y, 330, 1);
  EXPECT_EQ(s.yaw_after, s.yaw_before + 0x10000) << "a full circle across the screen";
  EXPECT_EQ(s.scale_after, s.scale_before) << "a drag is no right click";
  EXPECT_EQ(s.mode_after_turn, kTacopsModeMap);
  EXPECT_EQ(s.palette_mode, kTacopsModePalette) << "Esc opens the palette";
  EXPECT_EQ(s.held, 1) << "HOLD";
  EXPECT_EQ(s.clock_stood, 1) << "the clock stands while held";
  EXPECT_EQ(s.running_again, 1) << "UPDATE lets it run";
  EXPECT_GE(s.clicks, 1);
  EXPECT_EQ(s.orders, menu_entry_text(translate("MENU_GEN_ORDERS_FOR")) + " " + object_name(s.nightwing));
}

// ---- own craft lost and refused, the world saved and continued ----

// The own craft listed in a region though aboard, by slot.
std::vector<int> craft_listed_aboard() {
  std::vector<int> slots;
  for (int i = 0; i < g_region_count; ++i)
    for (RenderItem* item = g_regions[i].objects; item; item = item->next)
      if (const CraftRecord* own = craft_record_of(static_cast<SpaceObject*>(item)); own && own->status == kCraftStatusAboard)
        slots.push_back(craft_index_of(own));
  return slots;
}

bool listed_in_its_region(const DynamicObject* o) {
  for (const RenderItem* item = o->region ? o->region->objects : nullptr; item; item = item->next)
    if (item == o) return true;
  return false;
}

// A road of launches, losses and refusals that a game can take before it ends with its save.
struct CraftRoad {
  const char* what;
  void (*play)();
  bool wreck_listed;  // saved while a lost craft's wreck still burns on view
};

class CraftRoads : public StarterSurfaceFlight, public ::testing::WithParamInterface<CraftRoad> {
 public:
  // The steps the roads are made of.
  static void frames(int n) { EXPECT_EQ(run_frames(n), kLoopEndGame); }
  static CraftRecord* interceptor(int n) { return &g_craft[kInterceptorFirst + n]; }
  // Interceptor n launched from the capital ship (Alt+F1 ...), and boarded when asked.
  static CraftRecord* launched(int n, bool boarded = false) {
    interceptor_command(n);
    EXPECT_EQ(run_frames(3), kLoopEndGame);
    EXPECT_EQ(interceptor(n)->status, kCraftStatusInFlight) << "IC-" << n + 1 << " launched";
    if (boarded) {
      interceptor_command(n);
      EXPECT_EQ(run_frames(3), kLoopEndGame);
      EXPECT_EQ(g_current_craft, interceptor(n));
    }
    return interceptor(n);
  }
  // Interceptor 1 launched and destroyed with its crew's pod left: the record flies on as it.
  static CraftRecord* crew_ejected() {
    CraftRecord* ic = launched(0);
    object_destroy(ic, nullptr, 1);
    EXPECT_EQ(ic->status, kCraftStatusBailedOut) << "the pod flies as the craft's record";
    return ic;
  }
  // Moved to Mars, which the player does not see from Earth.
  static void to_mars(CraftRecord* c) {
    object_change_region(c, Vec3{100000, 0, 0}, Vec3{200000, 0, 0}, c->region, region("MARSZ"));
  }
  // A launch the record refuses (Alt+F1 ...): the craft's record stays as it was.
  static void refused(int n) {
    const RegionRecord* before = interceptor(n)->region;
    interceptor_command(n);
    EXPECT_EQ(interceptor(n)->status, kCraftStatusAboard) << "IC-" << n + 1 << " refused";
    EXPECT_EQ(interceptor(n)->region, before) << "a refused launch leaves the region link";
  }
  // Until the loss's camera has ended and the player is back in the capital ship.
  static void back_in_the_ship() {
    run_until([] { return g_transit_phase == 0 && g_current_craft == &g_craft[kCraftCapitalShip]; });
    ASSERT_EQ(g_current_craft, &g_craft[kCraftCapitalShip]);
    EXPECT_EQ(run_frames(3), kLoopEndGame);
  }
  static void no_launch_power() { g_player_ship->power[kConsumerLaunchControl] = 0; }
  static void until_transit(int phase) {
    static int awaited;
    awaited = phase;
    run_until([] { return g_transit_phase == awaited; });
    ASSERT_EQ(g_transit_phase, phase);
  }
};

using R = CraftRoads;
const CraftRoad kCraftRoads[] = {
    {"lost out of sight",
     [] {
       CraftRecord* ic = R::launched(0);
       R::to_mars(ic);
       object_destroy(ic, nullptr, 0);
       R::frames(3);
     },
     false},
    // The game of a player whose C was refused: IC-1 lost under him where he then no longer
    // looks, and back on the bridge IC-2's launch refused for power.
    {"lost under the player, then a launch refused for power",
     [] {
       CraftRecord* ic = R::launched(0, true);
       R::to_mars(ic);
       object_destroy(ic, nullptr, 0);
       R::back_in_the_ship();
       R::no_launch_power();
       R::refused(1);
       R::frames(3);
     },
     false},
    {"crew ejected",
     [] {
       R::crew_ejected();
       R::frames(3);
     },
     false},
    {"crew ejected, their pod lost out of sight",
     [] {
       CraftRecord* pod = R::crew_ejected();
       R::to_mars(pod);
       object_destroy(pod, nullptr, 0);
       R::frames(3);
     },
     false},
    {"launch refused for power",
     [] {
       R::no_launch_power();
       R::refused(0);
       R::frames(3);
     },
     false},
    {"launch refused for damage",
     [] {
       g_player_ship->systems[kSystemFlightDeck].SetCondition(0);
       R::refused(0);
       R::frames(3);
     },
     false},
    {"lost beside the ship, its launch refused and saved as it burns",
     [] {
       CraftRecord* ic = R::launched(0);
       object_destroy(ic, nullptr, 0);
       R::refused(0);
     },
     true},
    {"lost under the player and saved in the loss's camera",
     [] {
       object_destroy(R::launched(0, true), nullptr, 0);
       ASSERT_EQ(g_transit_phase, kTransitCraftLost);
     },
     true},
    {"mid-launch from the station",
     [] {
       g_settings[kSettingExitBits] = static_cast<int16_t>(g_settings[kSettingExitBits] | kExitLaunchFromStation);
       R::until_transit(kTransitLaunch);
     },
     false},
};

// Each road ends with the game's save; the restart loads that world, the player in a craft
// that flies, no craft aboard left in a region's list, and flies on. A lost craft's wreck
// leaves its list as soon as the player looks elsewhere.
TEST_P(CraftRoads, TheWorldSavedAfterItLoadsAndFlies) {
  GetParam().play();
  if (!GetParam().wreck_listed) {
    EXPECT_EQ(craft_listed_aboard(), std::vector<int>{}) << "before the save";
  }
  g_save_slot = 0;
  ASSERT_TRUE(save_game());
  open_log(1);
  const WorldExit refused = world_exit_of([] { restart(); });
  ASSERT_EQ(refused.message, "") << "the world the game saved is refused";
  EXPECT_NE(debug_log_text().find("Loaded save\\player0.sav\n"), std::string::npos) << debug_log_text();
  ASSERT_NE(g_current_craft, nullptr);
  EXPECT_EQ(g_current_craft->status, kCraftStatusInFlight);
  EXPECT_TRUE(listed_in_its_region(g_current_craft)) << "the craft flown is in its region";
  EXPECT_EQ(craft_listed_aboard(), std::vector<int>{});
  g_view_state = kViewBridge;
  EXPECT_EQ(run_until([] { return false; }, 5000), kLoopEndGame);
  EXPECT_EQ(g_current_craft->status, kCraftStatusInFlight) << "it flies on";
  close_log();
}

INSTANTIATE_TEST_SUITE_P(Table, CraftRoads, ::testing::ValuesIn(kCraftRoads), NameOfWhat{});

// The files of a commander whose world, saved with the wreck of his lost interceptor still
// listed, C refused: the world loads, the wreck taken out of its list and said in the debug
// log, and the game flies on; saved again, it loads again.
TEST_F(StarterSurfaceFlight, AWorldSavedWithALostInterceptorListedLoadsAndFlies) {
  const std::filesystem::path fixture = VORK_SOURCE_DIR "/tests/game/world/saved/lost_interceptor";
  std::filesystem::create_directories("save");
  for (const auto& e : std::filesystem::directory_iterator(fixture))
    std::filesystem::copy_file(e.path(), std::filesystem::path("save") / e.path().filename());
  ASSERT_EQ(ship_->Load(0), 0);
  g_settings[kSettingProfileSlot] = 0;
  open_log(1);
  const WorldExit refused = world_exit_of([] { restart(); });
  ASSERT_EQ(refused.message, "") << "the fixture's world is refused";
  const std::string log = debug_log_text();
  EXPECT_NE(log.find("craft slot 1 aboard but listed in EARTHP: taken out of the list\n"), std::string::npos) << log;
  EXPECT_NE(log.find("Loaded save\\player0.sav\n"), std::string::npos) << log;
  EXPECT_EQ(craft_listed_aboard(), std::vector<int>{});
  ASSERT_EQ(g_current_craft, &g_craft[kCraftCapitalShip]);
  g_view_state = kViewBridge;
  EXPECT_EQ(run_until([] { return false; }, 10000), kLoopEndGame);
  EXPECT_EQ(g_current_craft->status, kCraftStatusInFlight);
  ASSERT_TRUE(save_game());
  EXPECT_EQ(world_exit_of([] { restart(); }).message, "") << "saved again, it loads again";
  close_log();
}

}  // namespace

