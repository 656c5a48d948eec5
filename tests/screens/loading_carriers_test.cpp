// The loading bay's carriers on a new ship: seats and who may board, cargo moved between the
// stores and a hold, a shuttle's ATV and drone, and a drone's minerals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "screens/loading_bay.h"
#include "screens/systems.h"
#include "shell/startup.h"
#include "ship/craftrecords.h"
#include "ship/crew.h"
#include "tests/ship/crew_fixture.h"

namespace {

constexpr int16_t kWaterCargo = 0;  // weight 3, Cargo Bay 1
constexpr int kCarrierMarine = 77;
constexpr int kEngineer = 17;

class LoadingCarriers : public CrewWorld {
 protected:
  void SetUp() override {
    CrewWorld::SetUp();
    g_player_ship = ship.get();
    g_systems_docked = 0;
    for (int slot = 0; slot < kRosterSlots; ++slot) {
      CrewMember* p = ship->Person(static_cast<int16_t>(slot));
      if (p && p->IsActive()) p->SetPost(kPostOnStation);
    }
  }
  void TearDown() override {
    g_player_ship = nullptr;
    CrewWorld::TearDown();
  }
  CrewMember* P(int slot) { return ship->Person(static_cast<int16_t>(slot)); }
  // An active person on a post, with the given flags added.
  void Ready(int slot, int16_t post, int16_t flags = 0) {
    CrewMember* p = P(slot);
    ASSERT_NE(p, nullptr);
    if (!p->IsActive()) p->Activate(static_cast<int16_t>(slot));
    p->SetPost(post);
    if (flags) p->SetFlags(flags);
    ASSERT_TRUE(p->IsActive());
  }
  void Stock(int16_t item, int n) {
    ship->AddItems(item, static_cast<int16_t>(-ship->ItemCount(item)));
    ship->AddItems(item, static_cast<int16_t>(n));
    ASSERT_EQ(ship->ItemCount(item), n);
  }
  // Fills Cargo Bay 1 so that `room` units of water still fit.
  void LeaveRoomInStores(int room) {
    for (int code = 0; code < 341; ++code) ship->AddItems(static_cast<int16_t>(code), static_cast<int16_t>(-ship->ItemCount(static_cast<int16_t>(code))));
    const int free = ship->StorageSpace(0);
    Stock(kWaterCargo, free / 3 - room);
    ASSERT_EQ(ship->ItemOverflow(kWaterCargo, static_cast<int16_t>(room)), 0);
    ASSERT_GT(ship->ItemOverflow(kWaterCargo, static_cast<int16_t>(room + 1)), 0);
  }
};

// ---- Seats ---------------------------------------------------------------------------------------

TEST_F(LoadingCarriers, SeatCountsAndPostsPerCarrier) {
  EXPECT_EQ(carrier_seats(kLoadTransporter), 10);
  EXPECT_EQ(carrier_seats(kLoadShuttle), 20);
  EXPECT_EQ(carrier_seats(kLoadAtv), 4);
  EXPECT_EQ(carrier_post(kLoadTransporter, 0), kPostTransporter);
  EXPECT_EQ(carrier_post(kLoadShuttle, 2), 329);
  EXPECT_EQ(carrier_post(kLoadAtv, 3), 347);
  EXPECT_EQ(carrier_post(kLoadAtv, 4), -1);
  EXPECT_EQ(carrier_post(kLoadShip, 0), -1);
}

TEST_F(LoadingCarriers, AnAtvListsOnlyFourOfItsPersonsInSlotOrder) {
  for (int i = 0; i < 5; ++i) Ready(kEngineer + 4 - i, kPostAtv + 1);
  uint8_t seats[kMaxSeats];
  ASSERT_EQ(build_seat_list(*ship, kLoadAtv, 1, seats), 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(seats[i], kEngineer + i);
  EXPECT_EQ(seats[4], kEmptySeat);
  // A full ATV seats nobody more.
  Ready(kEngineer + 6, kPostOnStation);
  EXPECT_EQ(seat_person(*ship, kLoadAtv, 1, kEngineer + 6), -1);
  EXPECT_EQ(P(kEngineer + 6)->Post(), kPostOnStation);
}

TEST_F(LoadingCarriers, BoardingRules) {
  struct Case {
    const char* what;
    int slot;
    int16_t post;
    int16_t flags;
    bool boards;
  };
  ship->interceptors[1].state = kCraftDeployed;
  ship->shuttles[1].state = kCraftDeployed;
  ship->shuttles[2].state = kCraftDestroyed;
  const Case cases[] = {
      {"officer on station", 1, kPostOnStation, 0, true},
      {"off duty", kEngineer, kPostOffDuty, 0, true},
      {"marine not ready", kCarrierMarine, kPostOnStation, 0, false},
      {"marine ready", kCarrierMarine + 1, kPostOnStation, kCrewReady, true},
      {"in an evacuation pod", kEngineer + 1, kPostEvacuationPod + 2, 0, false},
      {"away", kEngineer + 2, kPostAway, 0, false},
      {"pilot of an aboard interceptor", 9, kPostPilot, 0, true},
      {"copilot of a launched interceptor", 10, kPostCopilot + 1, 0, false},
      {"crew of a docked shuttle", kEngineer + 3, kPostShuttle + 0, 0, true},
      {"crew of a deployed shuttle", kEngineer + 4, kPostShuttle + 1, 0, false},
      {"crew of a destroyed shuttle", kEngineer + 5, kPostShuttle + 2, 0, false},
      {"held in a deployed hijacked shuttle", kEngineer + 6, kPostHijacker + 1, 0, false},
      {"repairing a system", kEngineer + 7, 12, 0, true},
  };
  for (const Case& c : cases) {
    Ready(c.slot, c.post, c.flags);
    EXPECT_EQ(person_can_board(*ship, c.slot), c.boards) << c.what;
    const bool seated = seat_person(*ship, kLoadTransporter, 0, c.slot) >= 0;
    EXPECT_EQ(seated, c.boards) << c.what;
    EXPECT_EQ(P(c.slot)->Post(), c.boards ? kPostTransporter : c.post) << c.what;
  }
  // Inactive persons never board.
  CrewMember* vacant = P(kCarrierMarine + 30);
  if (vacant && !vacant->IsActive()) {
    EXPECT_FALSE(person_can_board(*ship, kCarrierMarine + 30));
  }
}

TEST_F(LoadingCarriers, SeatingTakesTheFirstFreeSeatAndUnseatingGivesOnStation) {
  Ready(kEngineer, kPostShuttle + 0);
  Ready(kEngineer + 1, kPostOnStation);
  Ready(kCarrierMarine, kPostOnStation, kCrewReady);
  EXPECT_EQ(seat_person(*ship, kLoadShuttle, 0, kEngineer), -1) << "already seated here";
  EXPECT_EQ(seat_person(*ship, kLoadShuttle, 0, kCarrierMarine), 1);
  EXPECT_EQ(seat_person(*ship, kLoadShuttle, 0, kEngineer + 1), 2);
  EXPECT_TRUE(unseat_person(*ship, kLoadShuttle, 0, kEngineer));
  EXPECT_EQ(P(kEngineer)->Post(), kPostOnStation);
  EXPECT_FALSE(unseat_person(*ship, kLoadShuttle, 0, kEngineer)) << "no longer seated";
  uint8_t seats[kMaxSeats];
  // Rebuilt, the list is in slot order again.
  build_seat_list(*ship, kLoadShuttle, 0, seats);
  EXPECT_EQ(seats[0], kEngineer + 1);
  EXPECT_EQ(seats[1], kCarrierMarine);
  EXPECT_EQ(seats[2], kEmptySeat);
  // A deployed or unusable shuttle takes and gives nobody.
  ship->shuttles[0].state = kCraftDeployed;
  EXPECT_FALSE(unseat_person(*ship, kLoadShuttle, 0, kCarrierMarine));
  Ready(kEngineer, kPostOnStation);
  EXPECT_EQ(seat_person(*ship, kLoadShuttle, 0, kEngineer), -1);
  ship->shuttles[0].state = kCraftDestroyed;
  EXPECT_EQ(seat_person(*ship, kLoadShuttle, 0, kEngineer), -1);
  EXPECT_EQ(P(kCarrierMarine)->Post(), kPostShuttle + 0);
}

// ---- Cargo ---------------------------------------------------------------------------------------

TEST_F(LoadingCarriers, OneUnitMovesEachWayForEveryCarrier) {
  for (int kind : {kLoadShuttle, kLoadAtv, kLoadTransporter}) {
    Stock(kWaterCargo, 2);
    const int free = carrier_free_space(*ship, kind, 1);
    const char* message = "unset";
    EXPECT_TRUE(move_cargo_unit(*ship, kind, 1, kWaterCargo, 1, &message)) << kind;
    EXPECT_EQ(message, nullptr);
    EXPECT_EQ(carrier_cargo(*ship, kind, 1, kWaterCargo), 1) << kind;
    EXPECT_EQ(ship->ItemCount(kWaterCargo), 1) << kind;
    EXPECT_EQ(carrier_free_space(*ship, kind, 1), free - 3) << kind;
    EXPECT_TRUE(move_cargo_unit(*ship, kind, 1, kWaterCargo, -1, &message)) << kind;
    EXPECT_FALSE(move_cargo_unit(*ship, kind, 1, kWaterCargo, -1, &message)) << "hold empty " << kind;
    EXPECT_EQ(message, nullptr);
    EXPECT_EQ(ship->ItemCount(kWaterCargo), 2) << kind;
    EXPECT_EQ(carrier_free_space(*ship, kind, 1), free) << kind;
  }
  // No stock: nothing moves, silently.
  Stock(kWaterCargo, 0);
  const char* message = "unset";
  EXPECT_FALSE(move_cargo_unit(*ship, kLoadShuttle, 0, kWaterCargo, 1, &message));
  EXPECT_EQ(message, nullptr);
}

TEST_F(LoadingCarriers, AFullHoldSaysInsufficientSpaceAndFullStoresRefuseAUnit) {
  Stock(kWaterCargo, 5);
  ship->atvs[0].cargo[kWaterCargo] = 166;  // 498 of 500
  const char* message = nullptr;
  EXPECT_FALSE(move_cargo_unit(*ship, kLoadAtv, 0, kWaterCargo, 1, &message));
  EXPECT_STREQ(message, "INSUFFICIENT SPACE AVAILABLE");
  EXPECT_EQ(ship->ItemCount(kWaterCargo), 5);
  ship->atvs[0].cargo[kWaterCargo] = 165;
  EXPECT_TRUE(move_cargo_unit(*ship, kLoadAtv, 0, kWaterCargo, 1, &message));
  LeaveRoomInStores(0);
  EXPECT_FALSE(move_cargo_unit(*ship, kLoadAtv, 0, kWaterCargo, -1, &message));
  EXPECT_EQ(message, nullptr);
  EXPECT_EQ(ship->atvs[0].cargo[kWaterCargo], 166);
}

TEST_F(LoadingCarriers, UnloadAllLeavesWhatDoesNotFitWithItsMessage) {
  for (int item = 0; item < kCargoCodes; ++item) ship->shuttles[0].cargo[item] = 0;
  EXPECT_STREQ(unload_all_cargo(*ship, kLoadShuttle, 0), "NO CARGO TO UNLOAD");
  LeaveRoomInStores(10);
  const int stored = ship->ItemCount(kWaterCargo);
  ship->shuttles[0].cargo[kWaterCargo] = 25;
  ship->shuttles[0].cargo[95] = 1;
  const int component_stock = ship->ItemCount(95);
  EXPECT_STREQ(unload_all_cargo(*ship, kLoadShuttle, 0), "INSUFFICIENT SPACE TO UNLOAD ALL ITEMS");
  EXPECT_EQ(ship->shuttles[0].cargo[kWaterCargo], 15);
  EXPECT_EQ(ship->ItemCount(kWaterCargo), stored + 10);
  EXPECT_EQ(ship->shuttles[0].cargo[95], 0) << "the next item is still tried";
  EXPECT_EQ(ship->ItemCount(95), component_stock + 1);
  // The pad unloads through its own counts and space.
  Stock(kWaterCargo, 0);
  ship->AddTransporterItems(kWaterCargo, 4);
  EXPECT_STREQ(unload_all_cargo(*ship, kLoadTransporter, 0), "ALL ITEMS UNLOADED");
  EXPECT_EQ(ship->TransporterItemCount(kWaterCargo), 0);
  EXPECT_EQ(ship->TransporterSpace(), kPadCapacity);
  EXPECT_EQ(ship->ItemCount(kWaterCargo), 4);
}

// ---- A shuttle's vehicles ------------------------------------------------------------------------

TEST_F(LoadingCarriers, TheSpaceTestAppliesOnlyToAFirstVehicleOfThatKind) {
  char message[48];
  for (ShuttleRecord& s : ship->shuttles) s.atv = s.drone = kNoCarriedCraft;
  ship->shuttles[0].cargo[kWaterCargo] = 417;  // 2000 - 1251 = 749 free
  ASSERT_EQ(ship->ShuttleFreeCargo(0), 749);
  choose_shuttle_vehicle(*ship, 0, false, 2, message, sizeof message);
  EXPECT_STREQ(message, "INSUFFICIENT CARGO SPACE AVAILABLE");
  EXPECT_EQ(ship->shuttles[0].atv, kNoCarriedCraft);
  ship->shuttles[0].cargo[kWaterCargo] = 416;  // 752 free
  choose_shuttle_vehicle(*ship, 0, false, 2, message, sizeof message);
  EXPECT_STREQ(message, "ATV 2 LOADED");
  EXPECT_EQ(ship->shuttles[0].atv, 1);
  // Swapping it for another ATV tests no space, though the hold is now overfull.
  ship->shuttles[0].cargo[kWaterCargo] = 600;
  choose_shuttle_vehicle(*ship, 0, false, 3, message, sizeof message);
  EXPECT_STREQ(message, "ATV 3 LOADED");
  EXPECT_EQ(ship->shuttles[0].atv, 2);
  // The drone is a kind of its own: its first one is tested.
  choose_shuttle_vehicle(*ship, 0, true, 1, message, sizeof message);
  EXPECT_STREQ(message, "INSUFFICIENT CARGO SPACE AVAILABLE");
  EXPECT_EQ(ship->shuttles[0].drone, kNoCarriedCraft);
  choose_shuttle_vehicle(*ship, 0, false, 0, message, sizeof message);
  EXPECT_STREQ(message, "ATV 3 UNLOADED");
  EXPECT_EQ(ship->shuttles[0].atv, kNoCarriedCraft);
  choose_shuttle_vehicle(*ship, 0, false, 0, message, sizeof message);
  EXPECT_STREQ(message, "") << "nothing carried, nothing said";
}

TEST_F(LoadingCarriers, AVehicleMovesFromAnotherShuttleAndAnUnavailableOneStays) {
  char message[48];
  ASSERT_EQ(ship->shuttles[2].drone, 2);
  ship->shuttles[0].drone = kNoCarriedCraft;
  choose_shuttle_vehicle(*ship, 0, true, 3, message, sizeof message);
  EXPECT_STREQ(message, "DRONE  3  LOADED");
  EXPECT_EQ(ship->shuttles[0].drone, 2);
  EXPECT_EQ(ship->shuttles[2].drone, kNoCarriedCraft);
  EXPECT_EQ(vehicle_carrier(*ship, 2, true), 0);
  ship->atvs[3].state = kCraftDeployed;
  ship->shuttles[3].atv = kNoCarriedCraft;
  choose_shuttle_vehicle(*ship, 0, false, 4, message, sizeof message);
  EXPECT_STREQ(message, "ATV 4 IS UNAVAILABLE");
  EXPECT_EQ(ship->shuttles[0].atv, 0);
  ship->drones[1].state = kCraftDestroyed;
  ship->shuttles[1].drone = kNoCarriedCraft;
  choose_shuttle_vehicle(*ship, 0, true, 2, message, sizeof message);
  EXPECT_STREQ(message, "DRONE  2  IS UNAVAILABLE");
}

TEST_F(LoadingCarriers, ADestroyedVehicleIsDroppedWhenTheSelectorsAreRead) {
  ASSERT_EQ(shuttle_vehicle_entry(*ship, 1, false), 2);
  ASSERT_EQ(shuttle_vehicle_entry(*ship, 1, true), 2);
  ship->atvs[1].state = kCraftDestroyed;
  ship->drones[1].state = kCraftDestroyed;
  EXPECT_EQ(shuttle_vehicle_entry(*ship, 1, false), 0);
  EXPECT_EQ(shuttle_vehicle_entry(*ship, 1, true), 0);
  EXPECT_EQ(ship->shuttles[1].atv, kNoCarriedCraft);
  EXPECT_EQ(ship->shuttles[1].drone, kNoCarriedCraft);
  // A record byte beyond the craft reads as none.
  ship->shuttles[2].atv = 7;
  EXPECT_EQ(shuttle_vehicle_entry(*ship, 2, false), 0);
}

// ---- A drone's minerals --------------------------------------------------------------------------

TEST_F(LoadingCarriers, ADroneSlotStopsWhenTheStoresAreFullAndEmptiesTo9999) {
  DroneRecord& d = ship->drones[0];
  drone_jettison_all(*ship, 0);
  LeaveRoomInStores(4);
  d.minerals[0] = kWaterCargo;  // stands in for a mineral of Cargo Bay 1
  d.amounts[0] = 3;
  d.minerals[1] = kWaterCargo;
  d.amounts[1] = 5;
  d.minerals[2] = 43;  // another bay's mineral still goes in
  d.amounts[2] = 2;
  const int other = ship->ItemCount(43);
  EXPECT_FALSE(drone_unload_all(*ship, 0));
  EXPECT_EQ(d.minerals[0], kNoItem);
  EXPECT_EQ(d.amounts[0], 0);
  EXPECT_EQ(d.minerals[1], kWaterCargo);
  EXPECT_EQ(d.amounts[1], 4);
  EXPECT_EQ(ship->ItemCount(43), other + 2);
  EXPECT_EQ(d.minerals[2], kNoItem);
  drone_jettison_all(*ship, 0);
  for (int s = 0; s < kDroneSlots; ++s) {
    EXPECT_EQ(d.minerals[s], kNoItem);
    EXPECT_EQ(d.amounts[s], 0);
  }
  EXPECT_TRUE(drone_unload_all(*ship, 0));
}

}  // namespace

// ---- The pages on the starter pictures -----------------------------------------------------------

#include "screens/frontend.h"
#include "screens/hotspots.h"
#include "screens/screentext.h"
#include "screens/tactical.h"
#include "ship/screennumbers.h"
#include "starter_fixture.h"

namespace {

class LoadingCarrierScreen : public StarterScreensTest {
 protected:
  void SetUp() override {
    StarterScreensTest::SetUp();
    load_font("cognac10.fgf", g_frontend_library, &g_tactical_font);
    g_systems_docked = 0;
  }
  void TearDown() override {
    free_font(&g_tactical_font);
    StarterScreensTest::TearDown();
  }
  // Moves there a pass before the press, as a hand does, and releases four passes later.
  static void click_at(int pass, int now, int y, int x) {
    if (now == pass - 1) mouse_at(y, x, 0);
    if (now == pass) mouse_at(y, x, 1);
    if (now == pass + 4) mouse_at(y, x, 0);
  }
  static int spots(int layer) {
    int n = 0;
    for (Hotspot* h = g_hotspot_layers[layer]; h; h = h->next) ++n;
    return n;
  }
};

// The root bar's fifths start at x 78, 148, 218, 288 and 358; a picker's first craft is at
// x 145-208. A shuttle's strip: back, CARGO 168-237, CREW 238-307, VEHICLES 308-377; an ATV's:
// back, CARGO 203-272, CREW 273-342; the transporter's: back, CREW 203-272, CARGO 273-342.
TEST_F(LoadingCarrierScreen, TheStripReachesEveryCarrierPage) {
  struct Step {
    int y, x;
    int layer;    // checked after the click
    int expect;   // hotspots on that layer
  };
  const Step steps[] = {
      {35, 320, -1, 0},  // SHUTTLES
      {35, 175, -1, 0},  // shuttle 1
      {35, 270, 4, 20},  // CREW: twenty seats
      {35, 200, 4, 2},   // CARGO: the two vehicle selectors
      {35, 340, 4, 0},   // VEHICLES: drone 1, its cargo empty
      {35, 150, -1, 0},  // back to the picker
      {35, 130, -1, 0},  // back to the root (the picker's back is at x 105-144)
      {35, 390, -1, 0},  // ATVS
      {35, 175, -1, 0},  // ATV 1
      {35, 300, 4, 4},   // CREW: four seats
      {35, 180, -1, 0},
      {35, 130, -1, 0},
      {35, 110, -1, 0},  // TRANSPORTER
      {35, 235, 4, 10},  // CREW: ten seats
  };
  constexpr int kSteps = sizeof steps / sizeof steps[0];
  int seen[kSteps];
  int drone_picker = -1, cargo_arrows = -1;
  for (int& s : seen) s = -1;
  script_ = [&](int pass) {
    for (int i = 0; i < kSteps; ++i) {
      click_at(2 + 10 * i, pass, steps[i].y, steps[i].x);
      if (pass == 10 + 10 * i && steps[i].layer >= 0) seen[i] = spots(steps[i].layer);
    }
    if (pass == 10 + 10 * 3) cargo_arrows = spots(3);
    if (pass == 10 + 10 * 4) drone_picker = spots(3);
    if (pass == 11 + 10 * kSteps) rect_hotspot(0, 0, 9, 9, 7, kScreenFlight, nullptr);
    click_at(12 + 10 * kSteps, pass, 5, 5);
  };
  EXPECT_EQ(loading_bay_screen(), kScreenFlight);
  for (int i = 0; i < kSteps; ++i)
    if (steps[i].layer >= 0) {
      EXPECT_EQ(seen[i], steps[i].expect) << "step " << i;
    }
  EXPECT_GT(cargo_arrows, 2) << "unload all, category and rows with arrows";
  EXPECT_EQ(drone_picker, 1);
}

// Shuttle 1's crew page seats the chief engineer (the list's second row, y 115) in the first
// seat (x 76, y 63) and a click there sends him back; its cargo page loads fresh water with the
// first row's up arrow (x 343, y 125), which redraws the row's counts and leaves its name (from
// x 110) whole.
TEST_F(LoadingCarrierScreen, ClicksSeatUnseatAndLoad) {
  PlayerShip& ship = *g_player_ship;
  ship.SetPersonPost(1, kPostOnStation);
  const int water = ship.ItemCount(0);
  ASSERT_GT(water, 0);
  const int held = ship.shuttles[0].cargo[0];
  int post_seated = -1, post_unseated = -1;
  std::vector<int> name_before, name_after;
  script_ = [&](int pass) {
    click_at(2, pass, 35, 320);
    click_at(12, pass, 35, 175);
    click_at(22, pass, 35, 270);
    click_at(32, pass, 115, 450);
    if (pass == 40) post_seated = ship.PersonPost(1);
    click_at(42, pass, 80, 130);
    if (pass == 50) post_unseated = ship.PersonPost(1);
    click_at(52, pass, 35, 200);
    if (pass == 61) name_before = screen_rows(125, 100, 15, 150);
    click_at(62, pass, 130, 348);
    if (pass == 70) name_after = screen_rows(125, 100, 15, 150);
    if (pass == 71) rect_hotspot(0, 0, 9, 9, 7, kScreenFlight, nullptr);
    click_at(72, pass, 5, 5);
  };
  EXPECT_EQ(loading_bay_screen(), kScreenFlight);
  EXPECT_EQ(post_seated, kPostShuttle);
  EXPECT_EQ(post_unseated, kPostOnStation);
  EXPECT_EQ(ship.shuttles[0].cargo[0], held + 1);
  EXPECT_EQ(ship.ItemCount(0), water - 1);
  ASSERT_FALSE(name_before.empty());
  EXPECT_GT(std::count(name_before.begin(), name_before.end(), 250), 20) << "FRESH WATER written";
  EXPECT_EQ(name_after, name_before) << "the name as it was";
}

// On shuttle 1's crew page the tab's list (entries 21 rows apart from y 70) opens MARINES: a
// click on marine 1, not ready for combat, seats nobody and says why under the list; ready, he
// is seated without a word.
TEST_F(LoadingCarrierScreen, AMarineNotReadyIsRefusedWithAWord) {
  PlayerShip& ship = *g_player_ship;
  constexpr int kMarine = 77;
  CrewMember* marine = ship.Person(kMarine);
  ASSERT_NE(marine, nullptr);
  if (!marine->IsActive()) marine->Activate(kMarine);
  marine->SetPost(kPostOnStation);
  marine->ClearFlags(kCrewReady);
  const int words_before = count(254, 435, 320, 448, 620);
  int post_refused = -1, words_refused = -1, post_ready = -1;
  bool told = false, told_when_ready = true;
  script_ = [&](int pass) {
    click_at(2, pass, 35, 320);
    click_at(12, pass, 35, 175);
    click_at(22, pass, 35, 270);
    click_at(32, pass, 79, 520);                 // the tab's list unrolls for some 80 passes
    click_at(142, pass, 70 + 5 * 21 + 10, 520);  // MARINES
    click_at(152, pass, 107, 450);               // marine 1
    if (pass == 160) {
      post_refused = ship.PersonPost(kMarine);
      told = status_text_shown();
      words_refused = count(254, 435, 320, 448, 620);
      remove_status_text(1, 1);
      marine->SetFlags(kCrewReady);
    }
    click_at(162, pass, 107, 450);
    if (pass == 170) {
      post_ready = ship.PersonPost(kMarine);
      told_when_ready = status_text_shown();
    }
    if (pass == 171) rect_hotspot(0, 0, 9, 9, 7, kScreenFlight, nullptr);
    click_at(172, pass, 5, 5);
  };
  EXPECT_EQ(loading_bay_screen(), kScreenFlight);
  EXPECT_EQ(post_refused, kPostOnStation);
  EXPECT_TRUE(told);
  EXPECT_GT(words_refused, words_before + 50) << "the words drawn under the list";
  EXPECT_EQ(post_ready, kPostShuttle);
  EXPECT_FALSE(told_when_ready);
}

}  // namespace
