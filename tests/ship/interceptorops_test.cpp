// The interceptors as carried craft: the bay a landing takes, the turnaround with engineers,
// fuel and arming, launch and loss by state and damage, the pod, and the flight engineers'
// shift plan.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engineering_fixture.h"

namespace {

constexpr int16_t kLaunchSystemA = 32;  // bays 1-2
constexpr int16_t kLaunchSystemB = 33;  // bays 3-4
constexpr int16_t kBaySystem = 34;      // + bay
constexpr int16_t kFlightDeck = 43;
constexpr int16_t kInterceptorLaunchControl = 14;
constexpr int16_t kFuel = 71;

class Interceptors : public ShipWorld {
 public:
  void TearDown() override {
    g_tick_phase = 0;
    ShipWorld::TearDown();
  }

  InterceptorRecord& Craft(int n) { return ship->interceptors[n]; }
  ShipNode* Bay(int b) { return Room(static_cast<int16_t>(kCompartmentInterceptorBayFirst + b)); }
  ShipNode* Cockpit(int n) { return Room(static_cast<int16_t>(kCompartmentInterceptorFirst + n)); }

  static bool Linked(ShipNode* a, ShipNode* b) {
    for (ShipNode* n : a->Neighbours())
      if (n == b) return true;
    return false;
  }
  static int Neighbours(ShipNode* a) { return a->Neighbours().Count(); }
  static int Holds(ShipNode* node, const InterceptorRecord& craft) {
    int n = 0;
    for (ShipSystem* s : node->Systems())
      for (const ShipSystem& own : craft.systems) n += s == &own;
    return n;
  }

  // All four interceptors in flight, their bays free; the reports cleared.
  void LaunchAll() {
    for (int16_t n = 0; n < kCarriedCraft; ++n) ASSERT_EQ(ship->LaunchInterceptor(n), nullptr) << n;
    ship->command_list->Clear();
  }

  // Interceptor n ready in its bay, with nothing readying it.
  void Ready(int n) { Craft(n).state = kCraftReady; }

  int Readying(int n) const {
    int k = 0;
    while (ship->FindReadyingEngineer(static_cast<int16_t>(n), static_cast<int16_t>(k)) != kNoPerson) ++k;
    return k;
  }

  // Flight engineer i (0-19) replaced by one whose fatigue and life the test sets.
  Open<FlightEngineer>* Engineer(int i, int16_t post, int fatigue = 0, int life = 100) {
    return ReplacePerson<Open<FlightEngineer>>(static_cast<int16_t>(kFirstFlightEngineer + i),
                                               kCompartmentFlightDeck, post, fatigue, life);
  }
  int OnPost(int16_t post) const {
    int k = 0;
    for (int i = 0; i < 20; ++i) k += ship->roster[kFirstFlightEngineer + i]->Post() == post;
    return k;
  }
};

// ---- Landing ----

// The landing bay: the best truncated average of bay and launch system among the intact free
// bays, a tie keeping the lower bay; else the best intact bay by its own condition.
TEST_F(Interceptors, ALandingTakesTheBestBay) {
  struct Row {
    const char* why;
    int bays[4];
    int launch_a, launch_b;
    int held;  // a bay still holding its interceptor, -1 none
    int expected;
  };
  const Row rows[] = {
      {"best average", {60, 90, 80, 90}, 100, 70, -1, 1},
      {"a tie keeps the lower bay", {90, 90, 100, 100}, 100, 80, -1, 0},
      {"the average is truncated before comparing", {90, 91, 50, 50}, 100, 100, -1, 0},
      {"a held bay is passed over", {100, 50, 50, 50}, 100, 100, 0, 1},
      {"a destroyed bay or launch system is passed over", {14, 90, 100, 100}, 100, 14, -1, 1},
      {"both launch systems destroyed: by bay condition", {50, 70, 90, 10}, 14, 0, -1, 2},
      {"the fallback ties to the lower bay too", {70, 70, 14, 14}, 0, 0, -1, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    NewShip();
    LaunchAll();
    if (row.held >= 0) {
      ship->bay_interceptor[row.held] = static_cast<uint8_t>(row.held);
      Craft(row.held).state = kCraftReady;
    }
    for (int b = 0; b < 4; ++b) SetCondition(kBaySystem + b, row.bays[b]);
    SetCondition(kLaunchSystemA, row.launch_a);
    SetCondition(kLaunchSystemB, row.launch_b);
    ship->clock = 1000;

    EXPECT_EQ(ship->RecoverInterceptor(3), nullptr);
    for (int b = 0; b < 4; ++b)
      EXPECT_EQ(ship->bay_interceptor[b], b == row.expected ? 3 : b == row.held ? row.held : kFreeBay) << b;
    EXPECT_TRUE(Linked(Bay(row.expected), Cockpit(3)));
    EXPECT_TRUE(Linked(Cockpit(3), Bay(row.expected)));
    EXPECT_EQ(Holds(Bay(row.expected), Craft(3)), 16);
    EXPECT_EQ(Craft(3).systems[0].node, Bay(row.expected));
    EXPECT_EQ(Posted(219 + 3, kTacticalOfficer), 1);
  }
}

TEST_F(Interceptors, ALandingIsRefusedWithoutDeckPowerOrBay) {
  LaunchAll();
  SetCondition(kFlightDeck, 14);
  ship->power[kInterceptorLaunchControl] = 0;
  EXPECT_STREQ(ship->RecoverInterceptor(0), "FLIGHT DECK IS BADLY DAMAGED");
  SetCondition(kFlightDeck, 15);
  EXPECT_STREQ(ship->RecoverInterceptor(0), "LAUNCH CONTROL NEEDS POWER");
  ship->power[kInterceptorLaunchControl] = 1;
  for (int b = 0; b < 4; ++b) SetCondition(kBaySystem + b, 14);
  EXPECT_STREQ(ship->RecoverInterceptor(0), "NO INTERCEPTOR BAYS ARE AVAILABLE");
  EXPECT_EQ(Craft(0).state, kCraftDeployed);
  EXPECT_EQ(Posts(), 0);
  // Bays held by the others leave none either.
  SetCondition(kBaySystem + 1, 100);
  ASSERT_EQ(ship->RecoverInterceptor(1), nullptr);
  EXPECT_STREQ(ship->RecoverInterceptor(2), "NO INTERCEPTOR BAYS ARE AVAILABLE");
  EXPECT_STREQ(ship->RecoverInterceptor(4), "NO INTERCEPTOR BAYS ARE AVAILABLE");
}

// Placing an interceptor that sits in a bay already changes nothing: its compartment never
// hangs from a second bay.
TEST_F(Interceptors, AnInterceptorInABayKeepsIt) {
  ship->AssignInterceptorBay(2);
  for (int b = 0; b < 4; ++b) EXPECT_EQ(ship->bay_interceptor[b], b);
  EXPECT_EQ(Neighbours(Cockpit(2)), 1);

  ASSERT_EQ(ship->LaunchInterceptor(0), nullptr);
  ASSERT_EQ(ship->LaunchInterceptor(1), nullptr);
  ship->AssignInterceptorBay(1);
  ship->AssignInterceptorBay(1);
  EXPECT_EQ(ship->bay_interceptor[0], 1);
  EXPECT_EQ(ship->bay_interceptor[1], kFreeBay);
  EXPECT_EQ(Neighbours(Cockpit(1)), 1);
  EXPECT_EQ(Neighbours(Bay(0)), 2);  // the flight deck and interceptor 1's cockpit
  EXPECT_EQ(Holds(Bay(0), Craft(1)), 16);
  EXPECT_EQ(Posts(), 2);  // the two launches only
  ship->AssignInterceptorBay(-1);
  ship->AssignInterceptorBay(99);
  EXPECT_EQ(ship->bay_interceptor[1], kFreeBay);
}

// ---- Turnaround ----

TEST_F(Interceptors, TheTurnaroundStartsWithEngineersAndACountdown) {
  LaunchAll();
  // The combat officer on station: 15 minutes, and the chief engineer sends two engineers.
  ASSERT_EQ(ship->RecoverInterceptor(0), nullptr);
  EXPECT_EQ(Craft(0).state, kCraftReadying);
  EXPECT_EQ(Craft(0).readying_countdown, 15);
  EXPECT_EQ(Readying(0), 2);

  // Without the combat officer, 25 + R(11); without the chief engineer nobody readies it,
  // and a readying interceptor without engineers is offline.
  ship->SendOffDuty(kCombatOfficer);
  ship->SendOffDuty(kChiefEngineer);
  crt_srand(321);
  const int expected = 25 + NextDraw(321, 11);
  ASSERT_EQ(ship->RecoverInterceptor(1), nullptr);
  EXPECT_EQ(Craft(1).readying_countdown, expected);
  EXPECT_EQ(Readying(1), 0);
  EXPECT_EQ(Craft(1).state, kCraftOffline);

  // A system under repair takes it to the workshop; a destroyed hull or too little charge
  // leaves it offline.
  Craft(2).systems[4].SetStatus(kSystemUnderRepair);
  ASSERT_EQ(ship->RecoverInterceptor(2), nullptr);
  EXPECT_EQ(Craft(2).state, kCraftEngineering);
  Craft(3).reactor_charge = 9;
  ASSERT_EQ(ship->RecoverInterceptor(3), nullptr);
  EXPECT_EQ(Craft(3).state, kCraftOffline);
}

// One engineer needs twice the minutes of two, and the ready time says so: a minute less in
// the middle phases of the minute cycle.
TEST_F(Interceptors, OneEngineerTakesTwiceAsLongAsTwo) {
  for (int engineers : {1, 2}) {
    SCOPED_TRACE(engineers);
    NewShip();
    Craft(0).state = kCraftReadying;
    Craft(0).readying_countdown = 20;
    for (int i = 0; i < engineers; ++i) ship->roster[kFirstFlightEngineer + i]->SetPost(kPostReadyingInterceptor);
    ship->clock = 5000;
    const uint32_t ready = ship->InterceptorReadyTime(0);
    EXPECT_EQ(ready, 5000u + 20 / engineers);
    for (int16_t phase : {1, 2}) {
      g_tick_phase = phase;
      EXPECT_EQ(ship->InterceptorReadyTime(0), ready - 1);
    }
    g_tick_phase = 3;
    EXPECT_EQ(ship->InterceptorReadyTime(0), ready);
    g_tick_phase = 0;

    while (Craft(0).state == kCraftReadying && ship->clock < 6000) {
      ship->ServiceInterceptor(0, 1);
      ++ship->clock;
    }
    EXPECT_EQ(static_cast<uint32_t>(ship->clock), ready);
    EXPECT_EQ(Craft(0).state, kCraftReady);
    EXPECT_EQ(OnPost(kPostReadyingInterceptor), 0) << "back on station";
    EXPECT_EQ(ship->InterceptorReadyTime(0), 0u);
  }
  // Nobody on it: no time, and the next minute takes it offline.
  Craft(1).state = kCraftReadying;
  EXPECT_EQ(ship->InterceptorReadyTime(1), 0u);
  ship->ServiceInterceptor(1, 1);
  EXPECT_EQ(Craft(1).state, kCraftOffline);
}

// Each minute the reactor takes up to 10 units of fuel, one per charge point, up to the
// condition of its reactor system; the readying waits while it recharges.
TEST_F(Interceptors, TheRechargeTakesOneUnitOfFuelPerPoint) {
  struct Row {
    const char* why;
    int charge, reactor, fuel;
    std::vector<int> charges;  // after each minute until ready
    int fuel_left;
  };
  const Row rows[] = {
      {"ten a minute, then what is left", 50, 100, 25, {60, 70, 75, 75}, 0},
      {"from 91 up to 100", 85, 100, 50, {95, 100, 100}, 35},
      {"at or above the reactor's condition: set to it", 80, 60, 50, {60, 60}, 50},
      {"no fuel: no recharge, ready at 10", 10, 100, 0, {10, 10}, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    NewShip();
    Craft(0).state = kCraftReadying;
    Craft(0).readying_countdown = 2;
    Craft(0).reactor_charge = static_cast<int16_t>(row.charge);
    Craft(0).systems[6].SetCondition(row.reactor);
    ship->item_counts[kFuel] = static_cast<uint16_t>(row.fuel);
    ship->roster[kFirstFlightEngineer]->SetPost(kPostReadyingInterceptor);
    std::vector<int> charges;
    for (int minute = 0; minute < 10 && Craft(0).state == kCraftReadying; ++minute) {
      ship->ServiceInterceptor(0, 1);
      charges.push_back(Craft(0).reactor_charge);
    }
    EXPECT_EQ(charges, row.charges);
    EXPECT_EQ(Craft(0).state, kCraftReady);
    EXPECT_EQ(ship->item_counts[kFuel], row.fuel_left);
  }

  // Below 10 at the end, or a flight system destroyed: offline.
  for (int system : {-1, 6, 7, 9}) {
    SCOPED_TRACE(system);
    NewShip();
    Craft(0).state = kCraftReadying;
    Craft(0).readying_countdown = 1;
    Craft(0).reactor_charge = system < 0 ? 9 : 100;
    ship->item_counts[kFuel] = 0;
    if (system >= 0) Craft(0).systems[system].SetCondition(14);
    ship->roster[kFirstFlightEngineer]->SetPost(kPostReadyingInterceptor);
    ship->ServiceInterceptor(0, 1);
    EXPECT_EQ(Craft(0).state, kCraftOffline);
    EXPECT_EQ(OnPost(kPostReadyingInterceptor), 0);
  }
}

// A destroyed launch system stops the recharge of the bay it serves: the bay the craft is in,
// not the bay of its number.
TEST_F(Interceptors, TheRechargeFollowsTheBayTheCraftIsIn) {
  LaunchAll();
  SetCondition(kBaySystem + 0, 50);
  SetCondition(kBaySystem + 1, 50);
  ship->SendOffDuty(kChiefEngineer);
  ASSERT_EQ(ship->RecoverInterceptor(0), nullptr);
  ASSERT_EQ(ship->bay_interceptor[2], 0);
  Craft(0).state = kCraftReadying;
  Craft(0).readying_countdown = 5;
  Craft(0).reactor_charge = 50;
  ship->roster[kFirstFlightEngineer]->SetPost(kPostReadyingInterceptor);
  SetCondition(kLaunchSystemA, 0);
  ship->ServiceInterceptor(0, 1);
  EXPECT_EQ(Craft(0).reactor_charge, 60);
  SetCondition(kLaunchSystemA, 100);
  SetCondition(kLaunchSystemB, 0);
  ship->ServiceInterceptor(0, 1);
  EXPECT_EQ(Craft(0).reactor_charge, 60);

  // Offline in that bay: it starts again only with the bay's launch system.
  Craft(0).state = kCraftOffline;
  ship->ServiceInterceptor(0, 1);
  EXPECT_EQ(Craft(0).state, kCraftOffline);
  SetCondition(kLaunchSystemB, 100);
  SetCondition(kLaunchSystemA, 0);
  ship->ServiceInterceptor(0, 1);
  EXPECT_NE(Craft(0).state, kCraftOffline);
}

// Repairs without engineers are suspended; the workshop lets the craft go when none is left,
// and the ready time is the latest completion.
TEST_F(Interceptors, TheWorkshopSuspendsUnattendedRepairs) {
  ShipSystem& a = Craft(1).systems[3];
  ShipSystem& b = Craft(1).systems[8];
  UnderRepair(a, 40, 100, 30);
  UnderRepair(b, 40, 100, 50);
  Craft(1).state = kCraftEngineering;
  ship->AssignSystemEngineers(a.id, 1);
  ship->AssignSystemEngineers(b.id, 2);
  ship->clock = 100;
  EXPECT_EQ(ship->InterceptorReadyTime(1), 130u);
  g_tick_phase = 2;
  EXPECT_EQ(ship->InterceptorReadyTime(1), 129u);
  g_tick_phase = 0;

  ship->AssignSystemEngineers(b.id, 0);
  ship->ServiceInterceptor(1, 1);
  EXPECT_EQ(b.Status(), kSystemSuspended);
  EXPECT_EQ(a.Status(), kSystemUnderRepair);
  EXPECT_EQ(Craft(1).state, kCraftEngineering);
  ship->AssignSystemEngineers(a.id, 0);
  ship->ServiceInterceptor(1, 1);
  EXPECT_EQ(a.Status(), kSystemSuspended);
  EXPECT_EQ(Craft(1).state, kCraftReadying);
}

// ---- Arming ----

// S.E.A.D. arms from the S.A.D. row: each hardpoint takes its preset item, else the first
// weapon of the same family in stock, else keeps what it has; what comes off goes back.
TEST_F(Interceptors, ArmingFollowsTheMissionAsStockAllows) {
  Craft(0).SetMission(6);
  std::memset(ship->item_counts + 257, 0, 29 * sizeof(uint16_t));
  ship->item_counts[270] = 2;  // MAU MAULER ROCKET
  ship->item_counts[271] = 1;  // MAU MAULER RKT HE
  ship->item_counts[272] = 5;  // STR STRIKER BOMB
  ship->item_counts[269] = 1;  // TAL TALON MSL XR; no TALON MSL, no ION CANNON
  ship->RecalcStorageSpace();
  ship->ArmInterceptor(0);
  const std::vector<uint16_t> armed(Craft(0).hardpoints, Craft(0).hardpoints + 10);
  EXPECT_EQ(armed, (std::vector<uint16_t>{270, 270, 271, 265, 272, 272, 269, 263, 262, 262}));
  EXPECT_EQ(ship->item_counts[270], 0);
  EXPECT_EQ(ship->item_counts[271], 0);
  EXPECT_EQ(ship->item_counts[272], 3);
  EXPECT_EQ(ship->item_counts[269], 0);
  EXPECT_EQ(ship->item_counts[264], 3);
  EXPECT_EQ(ship->item_counts[265], 2);
  EXPECT_EQ(ship->item_counts[263], 1);

  // Manual arming, a deployed craft or no mission: nothing changes.
  struct Case {
    const char* why;
    std::function<void(InterceptorRecord&)> set;
  } cases[] = {
      {"manual", [](InterceptorRecord& c) { c.arming_mode = kCraftManual; }},
      {"deployed", [](InterceptorRecord& c) { c.state = kCraftDeployed; }},
      {"unassigned", [](InterceptorRecord& c) { c.mission = kMissionUnassigned; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    NewShip();
    Craft(1).SetMission(0);
    Craft(1).mission = 2;
    ship->item_counts[kHardpointPresets[2][0]] = 5;
    c.set(Craft(1));
    ship->ArmInterceptor(1);
    EXPECT_EQ(Craft(1).hardpoints[0], kHardpointPresets[0][0]);
    EXPECT_EQ(ship->item_counts[kHardpointPresets[2][0]], 5);
  }
}

// A turnaround that ends READY arms the craft only while the tactical officer is on station.
TEST_F(Interceptors, TheTurnaroundArmsOnlyWithTheTacticalOfficer) {
  for (bool officer : {true, false}) {
    SCOPED_TRACE(officer);
    NewShip();
    Craft(0).SetMission(0);
    Craft(0).mission = 2;
    ship->item_counts[kHardpointPresets[2][0]] = 5;
    if (!officer) ship->SendOffDuty(kTacticalOfficer);
    Craft(0).state = kCraftReadying;
    Craft(0).readying_countdown = 1;
    Craft(0).reactor_charge = 100;
    ship->roster[kFirstFlightEngineer]->SetPost(kPostReadyingInterceptor);
    ship->ServiceInterceptor(0, 1);
    ASSERT_EQ(Craft(0).state, kCraftReady);
    EXPECT_EQ(Craft(0).hardpoints[0], officer ? kHardpointPresets[2][0] : kHardpointPresets[0][0]);
  }
}

// A hardpoint whose item the stores cannot take back keeps it; an empty one is filled.
TEST_F(Interceptors, ArmingNeedsRoomForWhatComesOff) {
  Craft(0).SetMission(1);
  Craft(0).hardpoints[9] = kNoItem;  // last, as taking an item frees room
  Craft(0).mission = 2;
  for (int item : {272, 267, 257, 262}) ship->item_counts[item] = 20;
  for (uint16_t& space : ship->storage_space) space = 0;
  ship->ArmInterceptor(0);
  const std::vector<uint16_t> armed(Craft(0).hardpoints, Craft(0).hardpoints + 10);
  EXPECT_EQ(armed, (std::vector<uint16_t>{270, 270, 270, 270, 272, 272, 272, 272, 271, 262}));
  EXPECT_EQ(ship->item_counts[262], 19);
  EXPECT_EQ(ship->item_counts[272], 20);
}

// A family name shorter than three letters compares what it has.
TEST_F(Interceptors, AShortWeaponNameComparesWhatItHas) {
  Craft(0).SetMission(1);
  Craft(0).mission = 3;
  std::memset(ship->item_counts + 257, 0, 29 * sizeof(uint16_t));
  ship->item_counts[282] = 1;  // PUL PULSE CANNON
  ship->RecalcStorageSpace();
  char saved[sizeof g_weapons_idx[0].name];
  std::memcpy(saved, g_weapons_idx[261 - 257].name, sizeof saved);
  std::strcpy(g_weapons_idx[261 - 257].name, "PU");  // the S.A.D. row's last two
  ship->ArmInterceptor(0);
  std::memcpy(g_weapons_idx[261 - 257].name, saved, sizeof saved);
  EXPECT_EQ(Craft(0).hardpoints[8], 282);
  EXPECT_EQ(Craft(0).hardpoints[9], 271);
}

// ---- Launch and loss ----

TEST_F(Interceptors, LaunchByStateAndDamage) {
  struct Row {
    const char* why;
    std::function<void(Interceptors&)> set;
    const char* text;  // null: launched
    int16_t state_after;
  };
  auto state = [](int16_t s) { return [s](Interceptors& t) { t.Craft(0).state = s; }; };
  auto condition = [](int id, int c) { return [id, c](Interceptors& t) { t.SetCondition(id, c); }; };
  const Row rows[] = {
      {"destroyed", state(3), "INTERCEPTOR 1 IS DESTROYED", 3},
      {"readying", state(7), "INTERCEPTOR 1 IS STILL READYING", 7},
      {"under repair", state(8), "INTERCEPTOR 1 IS UNDER REPAIR", 8},
      {"offline", state(9), "INTERCEPTOR 1 IS OFFLINE", 9},
      {"deployed", state(10), "INTERCEPTOR 1 IS ALREADY DEPLOYED", 10},
      {"crew ejected", state(13), "INTERCEPTOR 1 IS DESTROYED", 13},
      {"left behind", state(14), "INTERCEPTOR 1 IS NOT ABOARD", 14},
      {"refitting", state(15), "INTERCEPTOR 1 IS NOT ABOARD", 15},
      {"stolen", state(16), "INTERCEPTOR 1 IS STOLEN", 16},
      {"no copilot inside", [](Interceptors& t) { t.ship->PlacePerson(kFirstPilot + 1, kCompartmentFlightDeck); },
       "INTERCEPTOR 1 IS MISSING PILOT(S)", 6},
      {"bay destroyed", condition(kBaySystem, 14), "INTERCEPTOR BAY 1 IS BADLY DAMAGED", 6},
      {"bay before deck",
       [](Interceptors& t) {
         t.SetCondition(kBaySystem, 0);
         t.SetCondition(kFlightDeck, 0);
       },
       "INTERCEPTOR BAY 1 IS BADLY DAMAGED", 6},
      {"flight deck destroyed", condition(kFlightDeck, 14), "FLIGHT DECK IS BADLY DAMAGED", 6},
      {"no launch control", [](Interceptors& t) { t.ship->power[kInterceptorLaunchControl] = 0; }, "LAUNCH CONTROL NEEDS POWER",
       6},
      {"launch system destroyed", condition(kLaunchSystemA, 14), "INTERCEPTOR 1 LAUNCH SYSTEM IS BADLY DAMAGED", 6},
      {"the other pair's launch system", condition(kLaunchSystemB, 0), nullptr, 10},
      {"charge below 10", [](Interceptors& t) { t.Craft(0).reactor_charge = 9; },
       "INTERCEPTOR 1 IC REACTOR POWER LESS THAN 10", 9},
      {"charge 10", [](Interceptors& t) { t.Craft(0).reactor_charge = 10; }, nullptr, 10},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    NewShip();
    row.set(*this);
    const char* text = ship->LaunchInterceptor(0);
    if (row.text) {
      EXPECT_STREQ(text, row.text);
      EXPECT_EQ(ship->bay_interceptor[0], 0);
      EXPECT_EQ(Posts(), 0);
    } else {
      EXPECT_EQ(text, nullptr);
      EXPECT_EQ(ship->bay_interceptor[0], kFreeBay);
      EXPECT_EQ(Posted(211, kTacticalOfficer), 1);
    }
    EXPECT_EQ(Craft(0).state, row.state_after);
  }
  EXPECT_STREQ(ship->LaunchInterceptor(4), "INTERCEPTOR 5 IS NOT ABOARD");
}

// A launch with the bay pair's launch system destroyed drains 5-20 of the charge, not below 0.
TEST_F(Interceptors, ADestroyedLaunchSystemDrainsTheCharge) {
  SetCondition(kLaunchSystemB, 0);
  crt_srand(99);
  const int drain = 5 + NextDraw(99, 16);
  EXPECT_STREQ(ship->LaunchInterceptor(2), "INTERCEPTOR 3 LAUNCH SYSTEM IS BADLY DAMAGED");
  EXPECT_EQ(Craft(2).reactor_charge, 100 - drain);
  Craft(3).reactor_charge = 4;
  EXPECT_STREQ(ship->LaunchInterceptor(3), "INTERCEPTOR 4 LAUNCH SYSTEM IS BADLY DAMAGED");
  EXPECT_EQ(Craft(3).reactor_charge, 0);
  EXPECT_EQ(Craft(3).state, kCraftReady);
}

// After a landing in another bay the launch tests that bay's systems.
TEST_F(Interceptors, ALaunchTestsTheBayTheCraftIsIn) {
  LaunchAll();
  SetCondition(kBaySystem + 0, 50);
  SetCondition(kBaySystem + 1, 50);
  ASSERT_EQ(ship->RecoverInterceptor(0), nullptr);
  ASSERT_EQ(ship->bay_interceptor[2], 0);
  Ready(0);
  for (int16_t pilot : {kFirstPilot, kFirstPilot + 1}) ship->PlacePerson(pilot, kCompartmentInterceptorFirst);
  SetCondition(kBaySystem + 2, 14);
  EXPECT_STREQ(ship->LaunchInterceptor(0), "INTERCEPTOR BAY 3 IS BADLY DAMAGED");
  SetCondition(kBaySystem + 2, 100);
  SetCondition(kLaunchSystemB, 14);
  EXPECT_STREQ(ship->LaunchInterceptor(0), "INTERCEPTOR 1 LAUNCH SYSTEM IS BADLY DAMAGED");
  SetCondition(kLaunchSystemB, 100);
  SetCondition(kBaySystem + 0, 0);
  SetCondition(kLaunchSystemA, 0);
  EXPECT_EQ(ship->LaunchInterceptor(0), nullptr);
  EXPECT_EQ(ship->bay_interceptor[2], kFreeBay);
  EXPECT_FALSE(Linked(Bay(2), Cockpit(0)));
  EXPECT_FALSE(Linked(Cockpit(0), Bay(2)));
  EXPECT_EQ(Holds(Bay(2), Craft(0)), 0);
  EXPECT_EQ(Craft(0).systems[0].node, nullptr);
}

// A launch sends its engineers back, counts a sortie for each pilot inside and is reported
// only with both; a lone hijacker takes the craft unreported.
TEST_F(Interceptors, ALaunchCountsSortiesAndAHijackerLaunchesUnreported) {
  ship->roster[kFirstFlightEngineer]->SetPost(kPostReadyingInterceptor + 1);
  auto sorties = [&](int pilot) { return dynamic_cast<Pilot*>(ship->roster[kFirstPilot + pilot])->Sorties(); };
  ASSERT_EQ(ship->LaunchInterceptor(1), nullptr);
  EXPECT_EQ(ship->roster[kFirstFlightEngineer]->Post(), kPostOnStation);
  EXPECT_EQ(sorties(2), 1);
  EXPECT_EQ(sorties(3), 1);
  EXPECT_EQ(Posted(212, kTacticalOfficer), 1);

  for (int16_t pilot : {kFirstPilot + 4, kFirstPilot + 5}) ship->PlacePerson(pilot, kCompartmentFlightDeck);
  EXPECT_STREQ(ship->LaunchInterceptor(2), "INTERCEPTOR 3 IS MISSING PILOT(S)");
  EXPECT_EQ(ship->HostileInInterceptor(2), 0);
  ship->AddIntruder(kCompartmentInterceptorFirst + 2);
  EXPECT_EQ(ship->HostileInInterceptor(2), 1);
  EXPECT_EQ(ship->LaunchInterceptor(2), nullptr);
  EXPECT_EQ(Craft(2).state, kCraftDeployed);
  EXPECT_EQ(sorties(4), 0);
  EXPECT_EQ(Posts(), 1);

  // A pilot and a hijacker: the pilot's sortie counts, the launch is not reported.
  ship->PlacePerson(kFirstPilot + 7, kCompartmentFlightDeck);
  ship->AddIntruder(kCompartmentInterceptorFirst + 3);
  EXPECT_EQ(ship->LaunchInterceptor(3), nullptr);
  EXPECT_EQ(sorties(6), 1);
  EXPECT_EQ(sorties(7), 0);
  EXPECT_EQ(Posts(), 1);
}

TEST_F(Interceptors, DestructionInABayAndInTheArena) {
  ship->roster[kFirstFlightEngineer + 3]->SetPost(kPostReadyingInterceptor + 1);
  ship->DestroyInterceptor(1);
  EXPECT_EQ(Craft(1).state, kCraftDestroyed);
  EXPECT_TRUE(ship->roster[kFirstPilot + 2]->IsDead());
  EXPECT_TRUE(ship->roster[kFirstPilot + 3]->IsDead());
  EXPECT_EQ(Cockpit(1)->Occupants().Count(), 0);
  EXPECT_EQ(ship->bay_interceptor[1], kFreeBay);
  EXPECT_FALSE(Linked(Bay(1), Cockpit(1)));
  EXPECT_EQ(Holds(Bay(1), Craft(1)), 0);
  EXPECT_EQ(ship->roster[kFirstFlightEngineer + 3]->Post(), kPostOnStation);
  EXPECT_EQ(Posted(235 + 1, kTacticalOfficer), 1);
  // The bay next to it is not touched: the loss does not spread.
  EXPECT_FALSE(ship->roster[kFirstPilot]->IsDead());

  // In flight: reported, no bay to free.
  ASSERT_EQ(ship->LaunchInterceptor(0), nullptr);
  ship->DestroyInterceptor(0);
  EXPECT_EQ(Posted(235, kTacticalOfficer), 1);

  // In the arena only the record changes.
  ship->assignment = kAssignmentArena;
  ship->DestroyInterceptor(2);
  EXPECT_EQ(Craft(2).state, kCraftDestroyed);
  EXPECT_FALSE(ship->roster[kFirstPilot + 4]->IsDead());
  EXPECT_EQ(ship->bay_interceptor[2], 2);
  EXPECT_EQ(Posted(235 + 2, kTacticalOfficer), 0);
}

TEST_F(Interceptors, EjectionAndThePod) {
  ASSERT_EQ(ship->LaunchInterceptor(0), nullptr);
  ASSERT_EQ(ship->LaunchInterceptor(1), nullptr);
  ship->EjectInterceptorCrew(0);
  ship->EjectInterceptorCrew(1);
  EXPECT_EQ(Craft(0).state, kCraftEjected);
  for (int pilot : {0, 1, 2, 3})
    EXPECT_EQ(ship->roster[kFirstPilot + pilot]->Post(), kPostEvacuationPod + pilot / 2) << pilot;
  EXPECT_EQ(Posted(223, kTacticalOfficer), 1);
  EXPECT_EQ(Posted(224, kTacticalOfficer), 1);

  // Picked up: the pilots are on the flight deck, off duty, and the craft is lost.
  ship->RecoverEvacPod(0);
  for (int pilot : {0, 1}) {
    const CrewMember* p = ship->roster[kFirstPilot + pilot];
    EXPECT_EQ(p->CompartmentId(), kCompartmentFlightDeck);
    EXPECT_EQ(p->Post(), kPostOffDuty);
    EXPECT_FALSE(p->IsDead());
  }
  EXPECT_EQ(Cockpit(0)->Occupants().Count(), 0);
  EXPECT_EQ(Room(kCompartmentFlightDeck)->Occupants().Count(), 2);
  EXPECT_EQ(Craft(0).state, kCraftDestroyed);
  EXPECT_EQ(Posted(227, kTacticalOfficer), 1);

  // Lost: the pilots die, unreported.
  const int posts = Posts();
  ship->LoseEvacPod(1);
  EXPECT_TRUE(ship->roster[kFirstPilot + 2]->IsDead());
  EXPECT_TRUE(ship->roster[kFirstPilot + 3]->IsDead());
  EXPECT_EQ(Craft(1).state, kCraftDestroyed);
  EXPECT_EQ(Posts(), posts);
}

// Damage to the hull hurts the crew inside by the amount, capped at 100 (which kills); other
// systems hurt nobody.
TEST_F(Interceptors, HullDamageHurtsTheCrewInside) {
  crt_srand(5);
  ship->DamageInterceptorSystem(0, 3, 50);
  EXPECT_EQ(Craft(0).systems[3].Condition(), 50);
  EXPECT_EQ(ship->roster[kFirstPilot]->Life() + ship->roster[kFirstPilot + 1]->Life(), 200);
  ship->DamageInterceptorSystem(0, 16, 50);
  ship->DamageInterceptorSystem(4, 15, 50);
  // Each person inside is hit with a draw of 0 in three: a seed that hits someone.
  for (int seed = 0; seed < 50; ++seed) {
    NewShip();
    crt_srand(static_cast<uint32_t>(seed));
    ship->DamageInterceptorSystem(0, 15, 300);
    EXPECT_EQ(Craft(0).systems[15].Condition(), 0);
    const CrewMember* pilots[] = {ship->roster[kFirstPilot], ship->roster[kFirstPilot + 1]};
    if (pilots[0]->Life() == 100 && pilots[1]->Life() == 100) continue;
    for (const CrewMember* p : pilots) EXPECT_TRUE(p->Life() == 100 || p->IsDead());
    return;
  }
  ADD_FAILURE() << "no seed hurt a pilot";
}

// ---- The flight engineers' shift plan ----

// Tired engineers on station go off duty, a readying interceptor gets two fit engineers and a
// tired one readying is relieved; rested engineers come on station until none is left.
TEST_F(Interceptors, TheShiftPlanRunsOutOfRestedEngineers) {
  for (int i = 0; i < 6; ++i) Engineer(i, kPostOnStation, 30);
  for (int i = 6; i < 8; ++i) Engineer(i, kPostOnStation);
  Engineer(8, kPostReadyingInterceptor + 1, 0, 70);
  Engineer(9, kPostReadyingInterceptor + 1);
  for (int i = 10; i < 13; ++i) Engineer(i, kPostOffDuty);
  for (int i = 13; i < 20; ++i) Engineer(i, kPostOffDuty, 20);
  Craft(0).state = kCraftReadying;
  Craft(1).state = kCraftReadying;
  crt_srand(11);
  ship->RotateFlightEngineers();

  EXPECT_EQ(Readying(0), 2);
  EXPECT_EQ(ship->roster[kFirstFlightEngineer + 6]->Post(), kPostReadyingInterceptor);
  EXPECT_EQ(ship->roster[kFirstFlightEngineer + 7]->Post(), kPostReadyingInterceptor);
  EXPECT_EQ(Readying(1), 2);
  EXPECT_EQ(ship->roster[kFirstFlightEngineer + 9]->Post(), kPostReadyingInterceptor + 1);
  for (int i : {0, 1, 2, 3, 4, 5, 8}) EXPECT_EQ(ship->roster[kFirstFlightEngineer + i]->Post(), kPostOffDuty) << i;
  int rested_on = 0;
  for (int i = 10; i < 13; ++i) rested_on += ship->roster[kFirstFlightEngineer + i]->Post() != kPostOffDuty;
  EXPECT_EQ(rested_on, 3);
  EXPECT_EQ(OnPost(kPostOnStation), 2);
  EXPECT_EQ(OnPost(kPostOffDuty), 20 - 4 - 2);
}

// With enough rested engineers the plan stops at ten readying or on station; the engineers
// of a ready, repaired or offline interceptor leave it, the tired ones off duty.
TEST_F(Interceptors, TheShiftPlanFillsTenStations) {
  for (int i = 0; i < 20; ++i) Engineer(i, kPostOffDuty);
  Engineer(0, kPostReadyingInterceptor + 2, 30);
  Engineer(1, kPostReadyingInterceptor + 2);
  Craft(2).state = kCraftReady;
  Craft(3).state = kCraftReadying;
  crt_srand(12);
  ship->RotateFlightEngineers();
  EXPECT_EQ(ship->roster[kFirstFlightEngineer]->Post(), kPostOffDuty);
  EXPECT_EQ(Readying(2), 0);
  EXPECT_EQ(Readying(3), 2);
  EXPECT_EQ(OnPost(kPostOnStation) + Readying(3), 10);
  // The fit one left interceptor 3 for the station, and the station is the first to give
  // engineers to a readying craft.
  EXPECT_EQ(ship->roster[kFirstFlightEngineer + 1]->Post(), kPostReadyingInterceptor + 3);

  // Already ten: nobody moves.
  crt_srand(13);
  ship->RotateFlightEngineers();
  EXPECT_EQ(OnPost(kPostOnStation) + Readying(3), 10);
}

// Nobody fit or rested: the plan changes nothing and draws nothing, however many craft wait.
TEST_F(Interceptors, TheShiftPlanDrawsOnlyFromClassesWithMembers) {
  for (int i = 0; i < 20; ++i) Engineer(i, kPostOffDuty, 50);
  for (InterceptorRecord& c : ship->interceptors) c.state = kCraftReadying;
  crt_srand(77);
  const int next = crt_rand();
  crt_srand(77);
  ship->RotateFlightEngineers();
  EXPECT_EQ(crt_rand(), next);
  EXPECT_EQ(OnPost(kPostOffDuty), 20);
}

}  // namespace
