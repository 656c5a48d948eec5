/*
 * Drives object_dock_with and its helpers dock_towing_check and object_item_count against a small
 * starter world. A test spawns or places craft, writes their docking fields by hand, docks one
 * with another and then reads back both sides. Messages posted on the way are caught by a hook and
 * kept in a global list, which the fixture empties before each test. The fixture also spawns one
 * station as a common host, and builds a commander only for the tests that need crew or ship's
 * stores. That commander is reached through the global g_player_ship, so it has to be set up
 * before any docking that looks up persons or cargo.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ship/crew.h"
#include "ship/playership.h"
#include "ship/shipnode.h"
#include "space_fixture.h"
#include "tests/ship/idx_fixture.h"
#include "world/combat.h"
#include "world/dynamic.h"
#include "world/objects.h"

namespace {

// One caught message. The strings are copies, so a test can compare them after the docking call
// has returned and its buffers are gone.
struct DockPost {
  int person;
  std::string text, voice1, voice2;
  int duration, type;
};
std::vector<DockPost> g_dock_posted;
// Null text and missing voices are stored as empty strings, since building a std::string from null
// is undefined. A voices array that is given must have at least two entries, because both are
// read. The unnamed fifth argument is dropped.
void record_dock_post(int person, const char* text, const char* const* voices, int duration, int, int type) {
  g_dock_posted.push_back({person, text ? text : "", voices && voices[0] ? voices[0] : "",
                      voices && voices[1] ? voices[1] : "", duration, type});
}

class Docking : public StarterSpace {
 protected:
  void SetUp() override {
    // The base fixture comes first, because spawn needs its region to exist.
    StarterSpace::SetUp();
    // The list is global and outlives the fixture, so without this a test would count the messages
    // of the one before.
    g_dock_posted.clear();
    commlink_set_post_hook(record_dock_post);
    station_ = spawn("STATION", Vec3{100000, 0, 0});
  }
  void TearDown() override {
    // The global is only a borrowed pointer to what player_ owns, so it is cleared first and never
    // points at a destroyed ship. In tests without a commander both steps do nothing.
    g_player_ship = nullptr;
    player_.reset();
    set_idx_record_source(nullptr);
    StarterSpace::TearDown();
  }
  // Compares addresses without looking into the object, so it may be asked about one that
  // region_purge has already removed.
  bool linked(const DynamicObject* o) const {
    for (const DynamicObject* q : objects())
      if (q == o) return true;
    return false;
  }
  // A commander whose crew and compartments the boarding tests use.
  PlayerShip* commander() {
    use_starter_databases();
    player_ = std::make_unique<PlayerShip>();
    // A fixed seed makes the new career come out the same on every run, which the tests rely on
    // for their roster slots.
    crt_srand(4);
    player_->NewCareer(0);
    g_player_ship = player_.get();
    return g_player_ship;
  }

  DynamicObject* station_ = nullptr;
  std::unique_ptr<PlayerShip> player_;
};

// Each row docks one craft and follows both outcomes. A stay of 3000 moves into out_of_play_ms and
// leaves dock_stay_ms at -1, while a stay of -1 becomes 0x7fffffff. A craft that vanishes gets
// life_ms -1 and is gone after the purge.
TEST_F(Docking, AStayTimeKeepsTheDockerDockedElseItVanishes) {
  CraftRecord* ship = own_craft(kCraftCapitalShip, "DREADHULL");
  struct Row {
    const char* what;
    int slot;  // own craft slot, or -1
    bool at_station;  // else at the capital ship
    int32_t stay;
    int8_t state;
    int32_t out_of_play;
    int32_t stay_after;
  };
  const Row rows[] = {
      {"a stay of 3 s", -1, true, 3000, kObjectDocked, 3000, -1},
      {"a stay for good", -1, true, -1, kObjectDocked, 0x7fffffff, -1},
      {"no stay: it vanishes", -1, true, 0, kObjectVanished, 0, 0},
      {"an own craft at another own craft never stays", 13, false, 3000, kObjectVanished, 0, 0},
      {"an own craft at a station may stay", 13, true, 3000, kObjectDocked, 3000, -1},
  };
  for (const Row& r : rows) {
    DynamicObject* docker = r.slot >= 0 ? own_craft(r.slot, "LACE") : spawn("LACE");
    docker->dock_stay_ms = r.stay;
    // Reset for each row, so that the -1 expected after a successful stay comes from this docking
    // and not an earlier one.
    g_radar_count = 0;
    object_dock_with(docker, r.at_station ? station_ : ship);
    EXPECT_EQ(docker->state, r.state) << r.what;
    EXPECT_EQ(docker->out_of_play_ms, r.out_of_play) << r.what;
    EXPECT_EQ(docker->dock_stay_ms, r.stay_after) << r.what;
    EXPECT_EQ(g_radar_count, r.state == kObjectDocked ? -1 : 0) << r.what;
    EXPECT_EQ(docker->life_ms, r.state == kObjectVanished ? -1 : 0) << r.what;
    region_purge(&region_, 1);
    EXPECT_EQ(linked(docker), r.state == kObjectDocked) << r.what << ": purged unless docked";
    // A docked own craft survives the purge, so it is unlinked by hand and its slot does not stay
    // in the region's list.
    if (linked(docker) && r.slot >= 0) region_remove_object(&region_, docker, 1);
  }
}

TEST_F(Docking, AFighterBackAtItsCarrierIsReadiedByItsHull) {
  // With 60000 each missing point below 120 costs half a minute: hull 100 gives 60000 x 20 /
  // 120000 = 10, so ready at 1010, and hull 0 gives 60, so 1060.
  g_class_records[type_of("STINGRAY")].fighter_turnaround = 60000;
  g_game_minutes = 1000;
  DynamicObject* carrier = spawn("BASE");
  struct Row {
    int16_t hull;
    int32_t ready;
  };
  // minutes + turnaround x (120 - hull) / 120000
  const Row rows[] = {{100, 1010}, {0, 1060}, {50, 1035}};
  for (const Row& r : rows) {
    DynamicObject* fighter = spawn("STINGRAY");
    fighter->owner = carrier;
    fighter->hull = r.hull;
    object_set_target(fighter, carrier);  // it steers for its carrier
    // The entry is filled again for each row, because the docking before it cleared launched and
    // set the state to docked.
    carrier->fighters[2].launched = fighter;
    carrier->fighters[2].state = 1;
    object_dock_with(fighter, carrier);
    EXPECT_EQ(carrier->fighters[2].launched, nullptr) << r.hull;
    EXPECT_EQ(carrier->fighters[2].state, kFighterDocked) << r.hull;
    EXPECT_EQ(carrier->fighters[2].ready_minute, r.ready) << r.hull;
    EXPECT_EQ(fighter->state, kObjectVanished) << r.hull;
  }
  // A fighter whose next navigation object is not its carrier leaves the entry alone.
  DynamicObject* stray = spawn("STINGRAY");
  carrier->fighters[3].launched = stray;
  carrier->fighters[3].state = 1;
  object_dock_with(stray, station_);
  EXPECT_EQ(carrier->fighters[3].launched, stray);
  EXPECT_EQ(carrier->fighters[3].state, 1);
}

TEST_F(Docking, AShuttleTowingAnythingButOwnCraftIsRefusedAtTheCapitalShip) {
  CraftRecord* ship = own_craft(kCraftCapitalShip, "DREADHULL");
  CraftRecord* shuttle = own_craft(kShuttleFirst, "SHUTTLE1");
  DynamicObject* wreck = spawn("LACE");
  shuttle->tow = wreck;
  wreck->towed_by = shuttle;

  EXPECT_EQ(dock_towing_check(shuttle, ship), 0);
  object_dock_with(shuttle, ship);
  // Two identical messages: one from the direct dock_towing_check call above, one from the check
  // made within object_dock_with.
  ASSERT_EQ(g_dock_posted.size(), 2u);
  for (const DockPost& p : g_dock_posted) {
    EXPECT_EQ(p.text, "SH-1 Cannot dock while towing LACE");
    EXPECT_EQ(p.person, 0);
    EXPECT_EQ(p.voice1, "BEEP1.WAV");
    EXPECT_EQ(p.voice2, "BEEP2.WAV");
    EXPECT_EQ(p.duration, 1000);
    EXPECT_EQ(p.type, 0);
  }
  EXPECT_EQ(shuttle->order, kOrderEscort) << "it escorts the capital ship instead";
  EXPECT_EQ(shuttle->leader, ship);
  EXPECT_EQ(shuttle->status, kCraftStatusInFlight);
  EXPECT_TRUE(linked(shuttle));
  EXPECT_EQ(shuttle->tow, wreck);

  // Elsewhere, or towing nothing, or towing an own craft, it may dock.
  EXPECT_EQ(dock_towing_check(shuttle, station_), 1);
  CraftRecord* interceptor = own_craft(kInterceptorFirst, "INTERCEPTOR");
  // Changing the shuttle's own tow pointer is enough to change the answer, here from refusal to
  // permission.
  shuttle->tow = interceptor;
  EXPECT_EQ(dock_towing_check(shuttle, ship), 1);
  shuttle->tow = nullptr;
  EXPECT_EQ(dock_towing_check(shuttle, ship), 1);

  shuttle->tow = interceptor;
  g_dock_posted.clear();
  object_dock_with(shuttle, ship);
  EXPECT_TRUE(g_dock_posted.empty());
  EXPECT_EQ(shuttle->status, kCraftStatusAboard) << "taken back aboard";
  // The shuttle leaves the region's list during the docking itself; no region_purge is called
  // here, unlike for the craft that vanish in the first test.
  EXPECT_FALSE(linked(shuttle));
}

TEST_F(Docking, WhatTheDockerTowsDocksWithItAndItsCargoGoesAboard) {
  DynamicObject* tug = spawn("HELLRAISER");
  DynamicObject* wreck = spawn("LACE");
  tug->tow = wreck;
  wreck->towed_by = tug;
  tug->towed_by = wreck;  // a pair towing each other docks once each
  wreck->tow = tug;
  tug->cargo_count = 2;
  // The station already holds 2 of item 26, so the 5 arriving are added to that entry and make 7.
  // Item 71 is new to it and needs a second entry, although its array began with one.
  tug->cargo = new CargoEntry[2]{{26, 5}, {71, 10}};
  station_->cargo_count = 1;
  station_->cargo = new CargoEntry[1]{{26, 2}};
  // Any value but zero would do; it makes the clearing checked below visible.
  tug->order_param = 0x10;

  object_dock_with(tug, station_);
  EXPECT_EQ(tug->tow, nullptr);
  EXPECT_EQ(tug->towed_by, nullptr);
  EXPECT_EQ(tug->state, kObjectVanished);
  EXPECT_EQ(wreck->state, kObjectVanished);
  EXPECT_EQ(tug->order_param, 0);
  EXPECT_EQ(tug->cargo_count, 0);
  EXPECT_EQ(tug->cargo, nullptr);
  ASSERT_EQ(station_->cargo_count, 2);
  EXPECT_EQ(object_item_count(station_, 26), 7);
  EXPECT_EQ(object_item_count(station_, 71), 10);
}

// A docker that something tows, and that tows nothing itself, lets go of its tower too.
TEST_F(Docking, ADockerInTowLetsGoOfItsTower) {
  DynamicObject* tug = spawn("HELLRAISER");
  DynamicObject* freighter = spawn("LACE");
  tug->tow = freighter;
  freighter->towed_by = tug;
  // The stay keeps the freighter docked rather than vanished. Towing works one way: the towed
  // object follows its tower into dock, but the tower does not follow the towed one.
  freighter->dock_stay_ms = 3000;
  object_dock_with(freighter, station_);
  EXPECT_EQ(freighter->towed_by, nullptr);
  EXPECT_EQ(freighter->tow, nullptr);
  EXPECT_EQ(freighter->state, kObjectDocked);
  EXPECT_EQ(tug->state, kObjectAlive) << "the tower does not dock with it";
}

TEST_F(Docking, APersonBoardsItsCraftUnlessItIsFull) {
  PlayerShip* player = commander();
  CraftRecord* shuttle = own_craft(kShuttleFirst + 1, "SHUTTLE1");
  DynamicObject* marine = spawn("LACE");
  // roster_slot ties the flying object to a person, whose location and post the docking then
  // updates.
  marine->roster_slot = 77;
  ASSERT_NE(player->Person(77), nullptr);
  object_dock_with(marine, shuttle);
  EXPECT_EQ(player->Person(77)->Location(), player->Compartment(52));
  EXPECT_EQ(player->Person(77)->Post(), 328);
  EXPECT_EQ(marine->state, kObjectVanished);

  // Twenty of the crew are posted to the shuttle: the next one holds outside.
  int posted = 0;
  // Slot 78 is skipped because that person must still be outside when the full shuttle turns him
  // away. Empty roster slots are passed over without counting.
  for (int16_t slot = 17; slot < kRosterSlots && posted < 20; ++slot)
    if (CrewMember* p = player->Person(slot); p && slot != 78) {
      p->SetPost(328);
      ++posted;
    }
  // Index 19 is the twentieth place counting from 0, so finding someone there proves the shuttle
  // is full before the refusal is tested.
  ASSERT_NE(player->FindShuttleCrew(1, 19), kNoPerson);
  DynamicObject* late = spawn("LACE");
  late->roster_slot = 78;
  // Slot 78 may be empty, so the location is read and later compared only when there is a person.
  ShipNode* before = player->Person(78) ? player->Person(78)->Location() : nullptr;
  object_dock_with(late, shuttle);
  EXPECT_EQ(late->order, kOrderHold);
  EXPECT_EQ(late->state, kObjectAlive) << "the docking ends there";
  if (player->Person(78)) {
    EXPECT_EQ(player->Person(78)->Location(), before);
  }
}

// The count comes from a different place for each kind of craft: the commander's item_counts for
// the capital ship, the matching shuttle or vehicle record for those, and the object's own cargo
// list for a freighter. Item numbers outside the tables, such as -1 or 9999, count as 0.
TEST_F(Docking, TheItemsAnObjectCarries) {
  PlayerShip* player = commander();
  CraftRecord* ship = own_craft(kCraftCapitalShip, "DREADHULL");
  CraftRecord* interceptor = own_craft(kInterceptorFirst, "INTERCEPTOR");
  CraftRecord* shuttle = own_craft(kShuttleFirst + 2, "SHUTTLE1");
  CraftRecord* atv = own_craft(kAtvFirst + 3, "ATV");
  DynamicObject* freighter = spawn("ROAMER");
  player->item_counts[71] = 40;
  // The record index has to match the craft slot: kShuttleFirst + 2 reads shuttles[2], and
  // kAtvFirst + 3 reads atvs[3].
  player->shuttles[2].cargo[71] = 6;
  player->atvs[3].cargo[26] = 9;
  freighter->cargo_count = 2;
  freighter->cargo = new CargoEntry[2]{{26, 3}, {71, 12}};
  interceptor->cargo_count = 1;
  // A decoy: the list holds 99 of item 71, yet the expected count is 0, because an interceptor's
  // cargo list is not consulted.
  interceptor->cargo = new CargoEntry[1]{{71, 99}};
  struct Row {
    const DynamicObject* object;
    int item;
    int count;
  };
  const Row rows[] = {
      {ship, 71, 40},      {shuttle, 71, 6},   {shuttle, 26, 0},  {atv, 26, 9},         {interceptor, 71, 0},
      {freighter, 71, 12}, {freighter, 26, 3}, {freighter, 5, 0}, {shuttle, 341, 0},    {shuttle, -1, 0},
      {atv, 9999, 0},      {ship, 9999, 0},
  };
  for (const Row& r : rows)
    EXPECT_EQ(object_item_count(r.object, r.item), r.count) << r.object->craft_slot << " item " << r.item;
}

}  // namespace
