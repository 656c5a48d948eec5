// The ship's minute cycle, the loss of the capital ship, the replacement ship and the
// developer's commands.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engineering_fixture.h"
#include "ship/datetext.h"
#include "ship/inifile.h"
#include "ship/screennumbers.h"
#include "ship/setupcfg.h"
#include "ship/shipdraw.h"
#include "tests/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

class MinuteCycle : public ShipWorld {
 protected:
  void SetUp() override {
    ShipWorld::SetUp();
    saved_phase_ = g_tick_phase;
    saved_screen_ = g_active_screen;
    g_tick_phase = 0;
    ship->command_list->Clear();
  }
  void TearDown() override {
    g_tick_phase = saved_phase_;
    g_active_screen = saved_screen_;
    ShipWorld::TearDown();
  }
  std::vector<uint8_t> Image() const {
    ByteWriter w;
    write_player_ship(w, *ship);
    return w.data();
  }
  // The persons' own state, which the record image leaves out.
  std::vector<int> People() const {
    std::vector<int> v;
    for (CrewMember* p : ship->roster)
      v.insert(v.end(), {p->Life(), p->FatigueFactor(), p->Hunger(), p->Flags(), p->Post(), p->CompartmentId()});
    return v;
  }
  int Alive() const {
    int n = 0;
    for (CrewMember* p : ship->roster) n += p->IsActive() && !p->IsDead();
    return n;
  }
  // A marine into shuttle n's cabin as its crew, so that the shuttle can launch.
  void CrewShuttle(int16_t n) {
    const auto marine = static_cast<int16_t>(kFirstMarine + n);
    ship->roster[marine]->SetPost(static_cast<int16_t>(kPostShuttle + n));
    ship->PlacePerson(marine, static_cast<int16_t>(kCompartmentShuttleFirst + n));
  }
  int saved_phase_ = 0;
  int16_t saved_screen_ = 0;
};

TEST_F(MinuteCycle, FivePhasesMakeAMinuteAndRunTicksCompletesTheCycleFirst) {
  const int32_t clock = ship->clock, minutes = ship->ship_minutes;
  for (int k = 0; k < kTickPhases; ++k) ship->Tick();
  EXPECT_EQ(ship->clock, clock + 1);
  EXPECT_EQ(ship->ship_minutes, minutes + 1);
  EXPECT_EQ(g_tick_phase, 0);

  // Two phases into the next minute: RunTicks(0) only runs the three left.
  ship->Tick();
  ship->Tick();
  EXPECT_EQ(ship->clock, clock + 2);
  ship->RunTicks(0);
  EXPECT_EQ(ship->clock, clock + 2);
  EXPECT_EQ(g_tick_phase, 0);
  ship->RunTicks(-3);
  EXPECT_EQ(ship->clock, clock + 2);
  ship->RunTicks(3);
  EXPECT_EQ(ship->clock, clock + 5);
  EXPECT_EQ(g_tick_phase, 0);
}

TEST_F(MinuteCycle, TheCareerLogGetsADayAfter420MinutesThenEvery1440) {
  ScratchWorkDir scratch("vork_minute_log");
  ASSERT_FALSE(scratch.path().empty());
  fs::create_directory(scratch.path() / "SAVE");
  g_home_dir = strdup(scratch.path().c_str());
  const int16_t slot = g_settings[kSettingProfileSlot];
  g_settings[kSettingProfileSlot] = 0;
  const fs::path log = scratch.path() / "SAVE" / "PLAYER0.LOG";
  ASSERT_EQ(ship->log_day_minutes, 420);
  const int32_t start = ship->clock;
  // The minutes at which the header came, by the record's clock.
  std::vector<int32_t> headers;
  uintmax_t size = 0;
  for (int m = 0; m < 420 + 2 * 1440; ++m) {
    ship->RunTicks(1);
    const uintmax_t now = fs::exists(log) ? fs::file_size(log) : 0;
    if (now != size) headers.push_back(ship->clock - start);
    size = now;
  }
  EXPECT_EQ(headers, (std::vector<int32_t>{420, 420 + 1440, 420 + 2880}));
  std::ifstream in(log, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str().rfind(std::string("[") + date_text(static_cast<uint32_t>(start + 420)) + "]", 0), 0u);

  // A damaged count below 0 still brings the next day at once.
  ship->log_day_minutes = -7;
  ship->RunTicks(1);
  EXPECT_EQ(ship->log_day_minutes, 1440);
  g_settings[kSettingProfileSlot] = slot;
  free_ini_settings();
}

TEST_F(MinuteCycle, EachPhaseGivesItsChecksCode) {
  // The reactor lost at the minute's start.
  SetCondition(42, 10);
  EXPECT_EQ(ship->Tick(), kReactorLost);
  SetCondition(42, 100);
  ship->alert_state = kAlertGreen;
  // Nothing in phases 1 and 2.
  EXPECT_EQ(ship->Tick(), 0);
  EXPECT_EQ(ship->Tick(), 0);
  // A hijacker in interceptor 2 at the career phase.
  ship->AddIntruder(kCompartmentInterceptorFirst + 2);
  EXPECT_EQ(ship->Tick(), 6 + 2);
  EXPECT_EQ(ship->interceptors[2].state, kCraftStolen);
  // A court martial at the officers' phase.
  ship->violations = 10;
  EXPECT_EQ(ship->Tick(), 10);
  EXPECT_EQ(ship->status, kCareerCourtMarshalled);
  EXPECT_EQ(g_tick_phase, 0);
}

TEST_F(MinuteCycle, InTheArenaOnlyTheMinuteAndTheCraftPhasesWork) {
  ship->assignment = kAssignmentArena;
  ship->violations = 10;                            // a court martial in phase 4
  ship->AddIntruder(kCompartmentInterceptorFirst);  // a theft in phase 3
  ship->career_points = 500000;                     // a promotion in phase 3
  for (int phase : {1, 3, 4}) {
    g_tick_phase = phase;
    const std::vector<uint8_t> image = Image();
    const std::vector<int> people = People();
    crt_srand(99);
    EXPECT_EQ(ship->Tick(), 0) << phase;
    EXPECT_EQ(Image(), image) << phase;
    EXPECT_EQ(People(), people) << phase;
    // Not one draw either.
    const int next = crt_rand();
    crt_srand(99);
    EXPECT_EQ(crt_rand(), next) << phase;
  }
  // The minute still comes.
  g_tick_phase = 0;
  const int32_t clock = ship->clock;
  ship->Tick();
  EXPECT_EQ(ship->clock, clock + 1);
}

TEST_F(MinuteCycle, OutsideTheArenaPeopleWalkTowardTheirStations) {
  // Someone far from the post: the steps come three draws in five, after each phase.
  ship->PlacePerson(kFirstSystemEngineer, kCompartmentFlightDeck);
  CrewMember* p = ship->roster[kFirstSystemEngineer];
  ASSERT_FALSE(p->AtStation());
  for (int k = 0; k < 200 && !p->AtStation(); ++k) ship->Tick();
  EXPECT_TRUE(p->AtStation());
  // In the arena nobody walks but on evacuation.
  ship->assignment = kAssignmentArena;
  ship->PlacePerson(kFirstSystemEngineer, kCompartmentFlightDeck);
  for (int k = 0; k < 50; ++k) ship->Tick();
  EXPECT_EQ(p->CompartmentId(), kCompartmentFlightDeck);
}

TEST_F(MinuteCycle, TheRepairDeviceRenewsADamagedSystemInPlace) {
  SetCondition(5, 40);  // life support, scaled by its power
  ShipNode* node = Sys(5).node;
  ASSERT_NE(node, nullptr);
  // Without the device nothing is renewed.
  for (int k = 0; k < 100; ++k) ship->RunTicks(1);
  EXPECT_LT(Sys(5).Condition(), 100);
  ship->item_counts[339] = 1;
  int minutes = 0;
  while (Sys(5).Condition() < 100 && minutes < 200) {
    SetCondition(5, 40);  // repairs of its own may not finish it first
    ship->RunTicks(1);
    ++minutes;
  }
  EXPECT_EQ(Sys(5).Condition(), 100);
  EXPECT_EQ(Sys(5).Status(), kSystemOperational);
  EXPECT_EQ(Sys(5).node, node);
  EXPECT_EQ(Sys(5).power_level, &ship->power[2]);
  EXPECT_EQ(ship->item_counts[339], 1);
}

TEST_F(MinuteCycle, CleanDecksReleaseTheirEngineers) {
  ship->AssignSystemEngineers(kPostFirstDeck + 1, 3);
  ship->deck_timers[1] = 20;
  ship->IrradiateDeck(2);
  ship->AssignSystemEngineers(kPostFirstDeck + 2, 2);
  ship->deck_timers[2] = 20;
  ship->CheckDeckCleanup();
  EXPECT_EQ(ship->deck_timers[1], 0);
  EXPECT_EQ(ship->CountEngineersAt(kPostFirstDeck + 1), 0);
  EXPECT_EQ(ship->deck_timers[2], 20);
  EXPECT_EQ(ship->CountEngineersAt(kPostFirstDeck + 2), 2);
}

// ---- Loss of the ship ----

TEST_F(MinuteCycle, TheLostShipTakesEveryoneAndEverythingAboard) {
  struct Case {
    bool commander_aboard;
    uint16_t status_after;
  } cases[] = {{true, kCareerKilledInAction}, {false, kCareerActive}};
  for (const Case& c : cases) {
    NewShip();
    ship->command_list->Clear();
    ship->interceptors[3].state = kCraftOffline;  // stays aboard
    CrewShuttle(2);
    ship->LaunchAllCraft();
    ASSERT_EQ(ship->shuttles[2].state, kCraftLeftBehind);
    std::vector<int16_t> launched;
    for (int n = 0; n < kCarriedCraft; ++n)
      if (ship->interceptors[n].state == kCraftLeftBehind) launched.push_back(static_cast<int16_t>(n));
    ASSERT_FALSE(launched.empty());
    ASSERT_LT(launched.size(), 4u);
    // Away from the ship: the commander is out of reach.
    if (!c.commander_aboard) ship->roster[0]->Location()->RemovePerson(ship->roster[0]);
    ship->pad_counts[12] = 5;
    ship->LoseShip();
    EXPECT_EQ(ship->status, c.status_after);
    for (int slot = 0; slot < kRosterSlots; ++slot) {
      CrewMember* p = ship->roster[slot];
      const bool in_a_launched_craft =
          p->Location() && p->CompartmentId() >= kCompartmentInterceptorFirst &&
          p->CompartmentId() < kCompartmentShuttleFirst + kCarriedCraft;
      if (p->IsActive() && !in_a_launched_craft && (slot != 0 || c.commander_aboard))
        ADD_FAILURE() << "slot " << slot << " survived in " << p->CompartmentId();
    }
    EXPECT_EQ(ship->roster[0]->IsDead(), c.commander_aboard);
    for (int n = 0; n < kCarriedCraft; ++n) {
      const bool gone = std::find(launched.begin(), launched.end(), n) != launched.end();
      EXPECT_EQ(ship->interceptors[n].state, gone ? kCraftLeftBehind : kCraftDestroyed) << n;
    }
    for (int n = 0; n < kCarriedCraft; ++n) {
      const int16_t state = ship->shuttles[n].state;
      EXPECT_TRUE(state == kCraftLeftBehind || state == kCraftDestroyed) << n;
      // A vehicle and a drone go with their shuttle's fate.
      EXPECT_EQ(ship->atvs[n].state == kCraftDestroyed, state == kCraftDestroyed) << n;
      EXPECT_EQ(ship->drones[n].state == kCraftDestroyed, state == kCraftDestroyed) << n;
    }
    for (int code = 0; code < kRestockedItems; ++code) ASSERT_EQ(ship->item_counts[code], 0) << code;
    EXPECT_EQ(ship->pad_counts[12], 0);
    EXPECT_STREQ(ship->docked_station, "");
    EXPECT_STREQ(ship->location, "");
    EXPECT_EQ(ship->ship_condition, kShipConditionLost);
  }
}

TEST_F(MinuteCycle, VehiclesAndDronesOffTheirShuttlesAreLostWithTheShip) {
  // Vehicle 1 and drone 3 aboard, carried by no shuttle; vehicle 2 deployed.
  ship->shuttles[1].atv = kNoCarriedCraft;
  ship->shuttles[3].drone = kNoCarriedCraft;
  ship->shuttles[2].atv = kNoCarriedCraft;
  ship->atvs[2].state = kCraftDeployed;
  ship->LaunchAllCraft();
  for (int n = 0; n < kCarriedCraft; ++n) ship->shuttles[n].state = kCraftLeftBehind;
  ship->LoseShip();
  EXPECT_EQ(ship->atvs[1].state, kCraftDestroyed);
  EXPECT_EQ(ship->drones[3].state, kCraftDestroyed);
  EXPECT_EQ(ship->atvs[2].state, kCraftDeployed);
  EXPECT_EQ(ship->atvs[0].state, kCraftReady);
  EXPECT_EQ(ship->drones[0].state, kCraftReady);
}

// ---- The replacement ship ----

TEST_F(MinuteCycle, AReplacementAtHeadquartersIsUndamaged) {
  for (uint32_t seed : {1u, 2u, 3u, 4u, 5u}) {
    for (ShipSystem& s : ship->systems) s.SetCondition(50);
    crt_srand(seed);
    ship->ReplaceShip("ASTCOMHQ");
    for (int i = 0; i < kShipSystems; ++i) ASSERT_EQ(Sys(i).Condition(), 100) << seed << " " << i;
    EXPECT_EQ(g_active_screen, 1);
    EXPECT_STREQ(ship->docked_station, "ASTCOMHQ");
  }
  EXPECT_EQ(ship->replacements, 5);
}

TEST_F(MinuteCycle, AReplacementElsewhereIsDamagedWhereTheDrawsSay) {
  ship->alert_state = kAlertRed;
  ship->engineering_counter_a = 3;
  const int32_t clock = ship->clock;
  crt_srand(21);
  // The same draws on spare systems: one in six is hit by 5-25.
  std::vector<int> expected;
  int hit = 0;
  for (int i = 0; i < kShipSystems; ++i) {
    ShipSystem spare;
    spare.Init(static_cast<int16_t>(i), static_cast<int16_t>(i));
    if (ship_draw(6) == 0) {
      spare.Damage(5 + ship_draw(21));
      ++hit;
    }
    expected.push_back(spare.Condition());
  }
  ASSERT_GT(hit, 3);
  ASSERT_LT(hit, 20);
  crt_srand(21);
  ship->ReplaceShip("SIRIUS STATION");
  std::vector<int> conditions;
  for (int i = 0; i < kShipSystems; ++i) conditions.push_back(Sys(i).Condition());
  EXPECT_EQ(conditions, expected);
  EXPECT_STREQ(ship->docked_station, "SIRIUS ST");
  EXPECT_EQ(g_active_screen, 5);
  EXPECT_EQ(ship->alert_state, kAlertGreen);
  EXPECT_EQ(ship->engineering_counter_a, 0);
  EXPECT_EQ(ship->ship_condition, kShipInService);
  EXPECT_EQ(ship->replacements, 1);
  EXPECT_EQ(ship->clock, clock + 1);
  EXPECT_EQ(g_tick_phase, 0);
  for (int i = 0; i < kLauncherSlots; ++i) EXPECT_EQ(ship->launcher_slots[i], kNoItem);
  EXPECT_EQ(ship->power[kConsumerCloning], 0);

  ship->ReplaceShip(nullptr);
  EXPECT_STREQ(ship->docked_station, "");
  EXPECT_EQ(g_active_screen, 5);
}

TEST_F(MinuteCycle, ReturningCraftComeBackDockedAndReady) {
  // The ship was lost with interceptor 1 and shuttle 2 out; shuttle 2 brings cargo home.
  CrewShuttle(2);
  ship->LaunchAllCraft();
  ASSERT_EQ(ship->interceptors[1].state, kCraftLeftBehind);
  for (int n = 0; n < kCarriedCraft; ++n) {
    if (ship->interceptors[n].state == kCraftLeftBehind) ship->interceptors[n].state = kCraftRefit;
    if (ship->shuttles[n].state == kCraftLeftBehind) ship->shuttles[n].state = kCraftRefit;
  }
  ASSERT_EQ(ship->shuttles[2].state, kCraftRefit);
  ship->shuttles[2].cargo[42] = 30;
  ship->shuttles[2].cargo[100] = 30000;  // more than the stores take
  ship->LoseShip();
  ship->power[kConsumerLaunchControl] = 0;  // the landings need it back first
  crt_srand(8);
  ship->ReplaceShip("ASTCOMHQ");
  EXPECT_EQ(ship->interceptors[1].state, kCraftReady);
  EXPECT_NE(std::find(std::begin(ship->bay_interceptor), std::end(ship->bay_interceptor), 1),
            std::end(ship->bay_interceptor));
  EXPECT_EQ(ship->shuttles[2].state, kCraftReady);
  EXPECT_EQ(ship->shuttles[2].cargo[42], 0);
  EXPECT_GE(ship->ItemCount(42), 30);
  EXPECT_GT(ship->shuttles[2].cargo[100], 0);

  // With every bay held the landing fails and the craft stays away.
  ship->interceptors[3].state = kCraftRefit;
  const uint8_t held[] = {0, 1, 2, 0};
  std::copy(std::begin(held), std::end(held), ship->bay_interceptor);
  ship->ReplaceShip("ASTCOMHQ");
  EXPECT_EQ(ship->interceptors[3].state, kCraftRefit);
}

// ---- The developer's commands ----

TEST_F(MinuteCycle, TheDevelopersCommands) {
  // 4: the floors of points and money, and a clean record.
  struct Money {
    int32_t points, points_after;
    uint32_t money, money_after;
  } floors[] = {{0, 200000, 0, 1000000000u},
                {200001, 200001, 1000000001u, 1000000001u},
                {-5, 200000, 4000000000u, 4000000000u}};
  for (const Money& m : floors) {
    ship->career_points = m.points;
    ship->money = m.money;
    ship->status = kCareerCourtMarshalled;
    ship->violations = 7;
    ship->DebugCommand(4);
    EXPECT_EQ(ship->career_points, m.points_after);
    EXPECT_EQ(ship->money, m.money_after);
    EXPECT_EQ(ship->status, kCareerActive);
    EXPECT_EQ(ship->violations, 0);
  }
  ship->rank = 0;
  ship->DebugCommand(4);
  EXPECT_EQ(ship->rank, 4);

  // 3: the upgrades; 6: the devices.
  ship->DebugCommand(3);
  EXPECT_EQ(std::vector<int>(std::begin(ship->upgrade_levels), std::end(ship->upgrade_levels)),
            (std::vector<int>{5, 4, 3, 3}));
  ship->DebugCommand(6);
  for (int code = 331; code <= 340; ++code) EXPECT_EQ(ship->ItemCount(static_cast<int16_t>(code)), 1);
  EXPECT_EQ(ship->ItemCount(330), 0);

  // 5: the stores flag toggles; empty launchers and hardpoints are filled again.
  ship->launcher_slots[3] = kNoItem;
  ship->launcher_slots[17] = kNoItem;
  ship->launcher_slots[0] = 300;
  ship->interceptors[1].hardpoints[2] = kNoItem;
  ship->interceptors[2].hardpoints[2] = kNoItem;
  ship->interceptors[2].state = kCraftDestroyed;
  ship->interceptors[3].mission = kMissionUnassigned;
  ship->interceptors[3].hardpoints[0] = kNoItem;
  for (uint16_t flag : {0, 1, 0xffff}) {
    ship->unlimited_stores = flag;
    ship->DebugCommand(5);
    EXPECT_EQ(ship->unlimited_stores, flag == 1 ? 0 : 1) << flag;
  }
  EXPECT_EQ(ship->launcher_slots[3], kNewShipLaunchers[3]);
  EXPECT_EQ(ship->launcher_slots[17], kNewShipLaunchers[17]);
  EXPECT_EQ(ship->launcher_slots[0], 300);
  EXPECT_EQ(ship->interceptors[1].hardpoints[2], kHardpointPresets[ship->interceptors[1].mission][2]);
  EXPECT_EQ(ship->interceptors[2].hardpoints[2], kNoItem);
  EXPECT_EQ(ship->interceptors[3].hardpoints[0], kNoItem);

  // 2: everything repaired, in place; engineers on repairs and readying stand down.
  SetCondition(14, 20);
  ship->interceptors[0].systems[4].SetCondition(30);
  ship->shuttles[3].state = kCraftDestroyed;
  ship->drones[1].state = kCraftDestroyed;
  ship->AssignSystemEngineers(14, 2);
  ship->roster[kFirstFlightEngineer + 4]->SetPost(kPostReadyingInterceptor + 3);
  ship->roster[kFirstFlightEngineer + 5]->SetPost(kPostShuttleBayFirst);
  ship->DebugCommand(2);
  EXPECT_EQ(Sys(14).Condition(), 100);
  EXPECT_EQ(Sys(14).power_level, &ship->power[1]);
  EXPECT_NE(Sys(14).node, nullptr);
  EXPECT_EQ(ship->interceptors[0].systems[4].Condition(), 100);
  EXPECT_EQ(ship->interceptors[2].state, kCraftReady);
  EXPECT_EQ(ship->shuttles[3].state, kCraftReady);
  EXPECT_EQ(ship->drones[1].state, kCraftReady);
  EXPECT_EQ(ship->CountEngineersAt(14), 0);
  EXPECT_EQ(ship->roster[kFirstFlightEngineer + 4]->Post(), kPostOffDuty);
  EXPECT_EQ(ship->roster[kFirstFlightEngineer + 5]->Post(), kPostShuttleBayFirst);

  // 1: the dead and the tired restored, officers to marines; guests are not.
  ship->KillPerson(kTacticalOfficer);
  ship->KillPerson(kFirstMarine + 39);
  ship->roster[kFirstMedic]->SetLife(20);
  ship->roster[kFirstGuest]->SetLife(20);
  ship->DebugCommand(1);
  for (int slot : {int(kTacticalOfficer), kFirstMarine + 39, kFirstMedic}) {
    EXPECT_FALSE(ship->roster[slot]->IsDead()) << slot;
    EXPECT_EQ(ship->roster[slot]->Life(), 100) << slot;
  }
  EXPECT_EQ(ship->roster[kFirstGuest]->Life(), 20);

  // Any other command leaves the record alone.
  for (int n : {0, 7, -1}) {
    const std::vector<uint8_t> image = Image();
    ship->DebugCommand(n);
    EXPECT_EQ(Image(), image) << n;
  }
}

// ---- Three days aboard ----

// What a run of a new career shows, minute by minute.
struct Days {
  std::vector<uint8_t> image;
  std::vector<int> people;
  bool fatigue_rose = false, fatigue_fell = false, hunger_rose = false, hunger_fell = false;
  int provisions_before = 0, provisions_after = 0;
  int wounded_life = 0, healed_life = 0;
  int32_t promised[2] = {}, repaired[2] = {};
  int power_cut = 0;                    // consumers cut when the reactor was hit
  bool power_cut_out_of_order = false;  // one cut while a later one kept more than its minimum
  int32_t killed = 0, cloned = 0;
  int charge_gained = 0, fuel_used = 0;
  int repeated_reports = 0;  // a report posted in two minutes running
};

class ThreeDays : public MinuteCycle {
 protected:
  Days Run() {
    NewShip();
    g_tick_phase = 0;
    Days d;
    constexpr int16_t kWounded = kFirstSystemEngineer + 12;
    constexpr int16_t kRepaired[2] = {kSystemNuclearReactor, 21};  // the reactor and a cargo bay
    constexpr int16_t kProvisions = 26;
    constexpr int kMarinesReady = 402;  // an event, not a standing report
    d.provisions_before = ship->ItemCount(kProvisions);
    std::vector<int> fatigue(kRosterSlots), hunger(kRosterSlots);
    std::map<int, int> reports, last_posted;  // by MESSAGE row: count, last minute posted
    for (int m = 0; m < 3 * 1440; ++m) {
      uint16_t power[kPowerSlots];
      std::copy(std::begin(ship->power), std::end(ship->power), power);
      if (m == 10) {
        ship->roster[kWounded]->Injure(60);
        d.wounded_life = ship->roster[kWounded]->Life();
      }
      if (m == 30)
        for (int k = 0; k < 2; ++k) {
          ship->DamageSystem(kRepaired[k], 35);
          Sys(kRepaired[k]).SetRepairKind(kRepairSpareParts);
          ship->BeginRepair(kRepaired[k]);
          ship->AssignSystemEngineers(kRepaired[k], 3);
        }
      // Asked once the engineers are at work.
      if (m == 35)
        for (int k = 0; k < 2; ++k) d.promised[k] = ship->RepairCompletionTime(kRepaired[k]);

      if (m == 200) {
        ship->KillPerson(kMedicalOfficer);
        d.killed = ship->clock;
        ship->AdjustPower(kConsumerCloning, 1000);
      }
      if (m == 400) {
        EXPECT_EQ(ship->LaunchInterceptor(0), nullptr);
        ship->interceptors[0].reactor_charge = 20;
        EXPECT_EQ(ship->RecoverInterceptor(0), nullptr);
      }
      const int charge = ship->interceptors[0].reactor_charge, fuel = ship->ItemCount(kItemFuel);
      ship->RunTicks(1);
      // As the frame loop does.
      if (ship->PowerBalance() < 0) ship->BalancePower();
      if (m >= 400) {
        d.charge_gained += ship->interceptors[0].reactor_charge - charge;
        d.fuel_used += fuel - ship->ItemCount(kItemFuel);
      }
      for (int k = 0; k < 2; ++k)
        if (m > 30 && !d.repaired[k] && Sys(kRepaired[k]).StepsLeft() == 0 &&
            ship->CountEngineersAt(kRepaired[k]) == 0)
          d.repaired[k] = ship->clock;
      // The damaged reactor's minute: what is cut is cut from the last consumer down.
      if (m == 30)
        for (int c = 0; c < kPowerSlots; ++c) {
          d.power_cut += ship->power[c] < power[c];
          for (int later = c + 1; later < kPowerSlots && ship->power[c] < power[c]; ++later)
            d.power_cut_out_of_order = d.power_cut_out_of_order || ship->power[later] > g_power_idx[later].Minimum();
        }
      if (d.killed && !d.cloned && !ship->roster[kMedicalOfficer]->IsDead()) d.cloned = ship->clock;
      // The standing reports come as the state changes, not minute after minute.
      std::map<int, int> posted;
      for (int i = 0; i < ship->command_list->Count(); ++i) ++posted[ship->command_list->ItemAt(i)->id];
      for (const auto& [id, n] : posted)
        if (n > reports[id] && id != kMarinesReady) {
          d.repeated_reports += last_posted[id] == m - 1;

          last_posted[id] = m;
        }
      reports = posted;
      for (int slot = 0; slot < kRosterSlots; ++slot) {
        const CrewMember* p = ship->roster[slot];
        if (m > 0) {
          d.fatigue_rose = d.fatigue_rose || p->FatigueFactor() > fatigue[slot];
          d.fatigue_fell = d.fatigue_fell || p->FatigueFactor() < fatigue[slot];
          d.hunger_rose = d.hunger_rose || p->Hunger() > hunger[slot];
          d.hunger_fell = d.hunger_fell || p->Hunger() < hunger[slot];
        }
        fatigue[slot] = p->FatigueFactor();
        hunger[slot] = p->Hunger();
      }
    }
    d.provisions_after = ship->ItemCount(kProvisions);
    d.healed_life = ship->roster[kWounded]->Life();
    d.image = Image();
    d.people = People();
    return d;
  }
};

TEST_F(ThreeDays, ANewCareerLivesThreeDaysTheSameWayTwice) {
  const Days d = Run();
  EXPECT_TRUE(d.fatigue_rose && d.fatigue_fell);
  EXPECT_TRUE(d.hunger_rose && d.hunger_fell);
  EXPECT_LT(d.provisions_after, d.provisions_before);
  EXPECT_GT(d.healed_life, d.wounded_life);
  for (int k = 0; k < 2; ++k) {
    EXPECT_GT(d.repaired[k], 0) << k;
    // The promise rounds the minutes down: the last part of one may still be to do.
    EXPECT_LE(d.repaired[k], d.promised[k] + 1) << k;
  }
  EXPECT_GT(d.power_cut, 0);
  EXPECT_FALSE(d.power_cut_out_of_order);
  EXPECT_EQ(d.cloned - d.killed, 60);
  EXPECT_GT(d.charge_gained, 0);
  EXPECT_EQ(d.fuel_used, d.charge_gained);
  EXPECT_EQ(d.repeated_reports, 0);

  const Days again = Run();
  EXPECT_EQ(again.image, d.image);
  EXPECT_EQ(again.people, d.people);
}

}  // namespace
