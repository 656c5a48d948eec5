// The stores of the player record: counts, adds and removals within the storage locations,
// persons as items, the transporter pad, slot refills, the inventory's worth and violations.
#include <gtest/gtest.h>

#include <climits>

#include "crew_fixture.h"
#include "ship/databases.h"

namespace {

class Stores : public CrewWorld {
 protected:
  void SetUp() override {
    CrewWorld::SetUp();
    std::fill(std::begin(ship->item_counts), std::end(ship->item_counts), 0);
    std::fill(std::begin(ship->pad_counts), std::end(ship->pad_counts), 0);
    ship->RecalcStorageSpace();
  }
  static int Weight(int code) { return g_items_idx[code].Weight(); }
  static int Price(int code) { return g_items_idx[code].BasePrice(); }
  // The officer on station, experienced enough to refill the slots.
  void Experienced(int16_t officer) { ship->roster[officer]->Restore(); }
};

constexpr int16_t kBodyArmour = 7;  // cargo bay 1, weight 4
constexpr int16_t kReactorFuel = 71;  // bulk, at most 25000

TEST_F(Stores, AddsAndRemovalsWithinTheSpaceOfTheLocation) {
  ASSERT_EQ(g_items_idx[kBodyArmour].StorageLocation(), 0);
  ASSERT_EQ(Weight(kBodyArmour), 4);
  struct Case {
    int16_t code;
    uint16_t count, space;  // before
    int16_t n;
    int result;
    uint16_t count_after, space_after;
  };
  const Case cases[] = {
      {kBodyArmour, 0, 10, 3, 1, 2, 2},         // 12 weight into 10: two fit
      {kBodyArmour, 0, 10, 2, 0, 2, 2},
      {kBodyArmour, 5, 100, -8, -3, 0, 120},    // three were missing
      {kBodyArmour, 5, 100, -5, 0, 0, 120},
      {kBodyArmour, 0, 7500, 30000, 28125, 1875, 0},  // 120000 weight: no 16-bit wrap
      {kBodyArmour, 0, 0, 1, 1, 0, 0},
      {kReactorFuel, 24000, 0, 2000, 1000, 25000, 0},
      {kReactorFuel, 24000, 0, 1000, 0, 25000, 0},
      {58, 990, 0, 20, 10, 1000, 0},
      {67, 10000, 0, 1, 1, 10000, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "code " << c.code << " n " << c.n);
    ship->item_counts[c.code] = c.count;
    ship->storage_space[0] = c.space;
    EXPECT_EQ(ship->ItemOverflow(c.code, c.n), c.result);
    EXPECT_EQ(ship->ItemCount(c.code), c.count);
    EXPECT_EQ(ship->AddItems(c.code, c.n), c.result);
    EXPECT_EQ(ship->ItemCount(c.code), c.count_after);
    EXPECT_EQ(ship->StorageSpace(0), c.space_after);
  }
}

TEST_F(Stores, CodesThatAreNoItemCountNothingAndTakeNothing) {
  const uint16_t space[kStorageLocations] = {ship->storage_space[0], ship->storage_space[1],
                                             ship->storage_space[2], ship->storage_space[3]};
  for (int16_t code : {int16_t(-1), int16_t(358), int16_t(359), int16_t(kNoItem)}) {
    SCOPED_TRACE(code);
    EXPECT_EQ(ship->ItemCount(code), 0);
    EXPECT_EQ(ship->AddItems(code, 5), 5);
    EXPECT_EQ(ship->AddItems(code, -5), -5);
    EXPECT_EQ(ship->AddTransporterItems(code, 5), 5);
    EXPECT_EQ(ship->TransporterItemCount(code), 0);
  }
  EXPECT_EQ(ship->item_counts[358], 0);
  EXPECT_EQ(ship->item_counts[359], 0);
  for (int loc = 0; loc < kStorageLocations; ++loc) EXPECT_EQ(ship->storage_space[loc], space[loc]);
  for (int16_t loc : {int16_t(-1), int16_t(4), int16_t(5)}) EXPECT_EQ(ship->StorageSpace(loc), 0);
}

TEST_F(Stores, FreeSpaceStopsAtNothing) {
  // More in store than the weapon bay holds: no space rather than a wrapped count.
  ship->item_counts[283] = 200;  // weight 2, weapon bay 2 holds 250
  ship->RecalcStorageSpace();
  EXPECT_EQ(ship->StorageSpace(3), 0);
  EXPECT_EQ(ship->AddItems(283, 1), 1);
  ship->TakeStorageSpace(283, 30000);
  EXPECT_EQ(ship->StorageSpace(3), 0);
  ship->pad_counts[kBodyArmour] = 1000;
  ship->RecalcStorageSpace();
  EXPECT_EQ(ship->TransporterSpace(), 0);
}

TEST_F(Stores, PersonsAreCountedByGroupAndBroughtAboard) {
  EXPECT_EQ(ship->ItemCount(343), 1);
  ship->KillPerson(kFlightOfficer);
  EXPECT_EQ(ship->ItemCount(343), 1);  // each officer counts once
  ship->AddItems(343, 0);              // whatever n is
  EXPECT_TRUE(ship->roster[kFlightOfficer]->IsActive());
  ship->roster[kFlightOfficer]->Injure(30);
  ship->AddItems(343, 1);  // an active officer is left as he is
  EXPECT_EQ(ship->roster[kFlightOfficer]->Life(), 70);

  for (int16_t slot : {10, 12, 13}) ship->KillPerson(slot);
  EXPECT_EQ(ship->ItemCount(350), 8);  // whatever the pilots' state
  EXPECT_EQ(ship->ItemOverflow(350, 2), -2);  // no free places, as callers read it
  ship->AddItems(350, 2);
  EXPECT_TRUE(ship->roster[10]->IsActive());
  EXPECT_TRUE(ship->roster[12]->IsActive());
  EXPECT_FALSE(ship->roster[13]->IsActive());  // lowest slots first

  // Medics: 20 places, all taken on a new ship.
  EXPECT_EQ(ship->ItemCount(353), 20);
  EXPECT_EQ(ship->ItemOverflow(353, 1), -1);
  ship->roster[kFirstMedic + 4]->Vacate();
  ship->roster[kFirstMedic + 9]->Vacate();
  EXPECT_EQ(ship->ItemCount(353), 18);
  EXPECT_EQ(ship->ItemOverflow(353, 1), 0);
  EXPECT_EQ(ship->ItemOverflow(353, -19), -1);
  ship->AddItems(353, 0);  // nothing for n <= 0
  ship->AddItems(353, -3);
  EXPECT_EQ(ship->ItemCount(353), 18);
  ship->AddItems(353, 5);  // only the two vacant places
  EXPECT_EQ(ship->ItemCount(353), 20);

  // Marines have 40 places.
  for (int i = 0; i < 25; ++i) ship->roster[kFirstMarine + i]->Vacate();
  EXPECT_EQ(ship->ItemCount(354), 15);
  EXPECT_EQ(ship->ItemOverflow(354, 25), 0);
  EXPECT_EQ(ship->ItemOverflow(354, 26), -1);

  // Guests come aboard unnamed; intruders keep the stored count.
  ship->AddItems(355, 2);
  EXPECT_EQ(ship->ItemCount(355), 2);
  EXPECT_STREQ(ship->PersonTitle(kFirstGuest), "");
  ship->AddItems(357, 3);
  EXPECT_EQ(ship->CountIntrudersAboard(), 0);  // activated but nowhere aboard
  EXPECT_TRUE(ship->roster[kFirstIntruder + 2]->IsActive());
  EXPECT_EQ(ship->ItemCount(357), 0);
}

TEST_F(Stores, TheTransporterPad) {
  ASSERT_EQ(ship->TransporterSpace(), kPadCapacity);
  EXPECT_EQ(ship->TransporterOverflow(kBodyArmour, 400), 25);
  EXPECT_EQ(ship->AddTransporterItems(kBodyArmour, 400), 25);
  EXPECT_EQ(ship->TransporterItemCount(kBodyArmour), 375);
  EXPECT_EQ(ship->TransporterSpace(), 0);
  EXPECT_EQ(ship->AddTransporterItems(kBodyArmour, -380), -5);
  EXPECT_EQ(ship->TransporterItemCount(kBodyArmour), 0);
  EXPECT_EQ(ship->TransporterSpace(), kPadCapacity);
  // Persons are not beamed as items; the stores stay as they are.
  EXPECT_EQ(ship->AddTransporterItems(351, 1), 1);
  ship->AddTransporterItems(0, 10);
  EXPECT_EQ(ship->ItemCount(0), 0);
  ship->pad_space = 0;
  ship->RecalcStorageSpace();
  EXPECT_EQ(ship->TransporterSpace(), kPadCapacity - 10 * Weight(0));
}

TEST_F(Stores, SlotsAreEmptiedWithoutAnExperiencedOfficerOnStation) {
  for (int code = 257; code <= 285; ++code) ship->item_counts[code] = 5;
  for (int code = 196; code <= 198; ++code) ship->item_counts[code] = 5;
  // A new ship's officers are on station but not experienced enough.
  ship->ReloadWeaponSlot(0);
  ship->ReloadMineSlot(0);
  ship->ReloadProbeSlot(0);
  EXPECT_EQ(ship->LauncherSlotItem(0), kNoItem);
  EXPECT_EQ(ship->MineSlotItem(0), kNoItem);
  EXPECT_EQ(ship->ProbeSlotItem(0), kNoItem);
  EXPECT_EQ(ship->probe_states[0], kCraftOffline);

  using Combat = Open<CombatOfficer>;
  ReplacePerson<Combat>(kCombatOfficer, kCompartmentOperations, kPostOnStation)->level = 74;
  ship->ReloadWeaponSlot(1);
  EXPECT_EQ(ship->LauncherSlotItem(1), kNoItem);
  ReplacePerson<Combat>(kCombatOfficer, kCompartmentOperations, kPostOffDuty)->level = 100;
  ship->ReloadWeaponSlot(2);
  ship->ReloadMineSlot(2);
  EXPECT_EQ(ship->LauncherSlotItem(2), kNoItem);
  EXPECT_EQ(ship->MineSlotItem(2), kNoItem);
  EXPECT_EQ(ship->ItemCount(269), 5);

  ReplacePerson<Combat>(kCombatOfficer, kCompartmentOperations, kPostOnStation)->level = 75;
  ship->ReloadWeaponSlot(3);
  EXPECT_EQ(ship->LauncherSlotItem(3), 269);
  EXPECT_EQ(ship->ItemCount(269), 4);
  ship->ReloadProbeSlot(3);  // probes wait for the research engineer
  EXPECT_EQ(ship->ProbeSlotItem(3), kNoItem);
}

TEST_F(Stores, ReloadsTakeTheSlotsItemOrASubstitute) {
  Experienced(kCombatOfficer);
  Experienced(kResearchEngineer);
  // The slot's own weapon first.
  ship->item_counts[269] = 1;
  ship->item_counts[268] = 3;  // the same family
  ship->item_counts[284] = 2;
  ship->ReloadWeaponSlot(0);
  EXPECT_EQ(ship->LauncherSlotItem(0), 269);
  EXPECT_EQ(ship->ItemCount(269), 0);
  // Then the first weapon in stock from another family, mines included.
  ship->ReloadWeaponSlot(0);
  EXPECT_EQ(ship->LauncherSlotItem(0), 284);
  EXPECT_EQ(ship->ItemCount(268), 3);
  EXPECT_EQ(ship->ItemCount(284), 1);
  ship->item_counts[257] = 1;
  ship->ReloadWeaponSlot(5);  // 277 out of stock: the lasers come first
  EXPECT_EQ(ship->LauncherSlotItem(5), 257);
  // Only its own family in stock: the slot empties, and an empty slot stays empty.
  ship->launcher_slots[0] = 269;
  ship->item_counts[284] = 0;
  ship->ReloadWeaponSlot(0);
  EXPECT_EQ(ship->LauncherSlotItem(0), kNoItem);
  ship->ReloadWeaponSlot(0);
  EXPECT_EQ(ship->LauncherSlotItem(0), kNoItem);
  EXPECT_EQ(ship->ItemCount(268), 3);

  // Mines: the slot's type, else 284, else 285.
  ship->item_counts[284] = 1;
  ship->item_counts[285] = 1;
  ship->ReloadMineSlot(5);  // holds 285
  EXPECT_EQ(ship->MineSlotItem(5), 285);
  ship->ReloadMineSlot(6);
  EXPECT_EQ(ship->MineSlotItem(6), 284);
  ship->item_counts[285] = 1;
  ship->ReloadMineSlot(0);
  EXPECT_EQ(ship->MineSlotItem(0), 285);
  ship->ReloadMineSlot(1);
  EXPECT_EQ(ship->MineSlotItem(1), kNoItem);
  ship->item_counts[284] = 1;
  ship->item_counts[285] = 1;
  ship->ReloadMineSlot(1);  // an empty slot: 284 before 285
  EXPECT_EQ(ship->MineSlotItem(1), 284);

  // Probes: the slot's type or nothing.
  ship->item_counts[197] = 1;
  ship->MarkProbeLaunched(2);
  EXPECT_EQ(ship->probe_states[2], kCraftDeployed);
  ship->ReloadProbeSlot(2);
  EXPECT_EQ(ship->ProbeSlotItem(2), 197);
  EXPECT_EQ(ship->probe_states[2], kCraftReady);
  ship->ReloadProbeSlot(0);
  EXPECT_EQ(ship->ProbeSlotItem(0), kNoItem);
  EXPECT_EQ(ship->probe_states[0], kCraftOffline);
}

TEST_F(Stores, TheInventorysWorth) {
  ship->item_counts[0] = 2;
  ship->item_counts[331] = 1;  // the special devices have no worth
  ship->shuttles[1].cargo[3] = 4;
  ship->shuttles[2].cargo[3] = 100;
  ship->shuttles[2].state = kCraftDestroyed;
  ship->atvs[0].cargo[340] = 1;
  ship->atvs[1].cargo[340] = 7;
  ship->atvs[1].state = kCraftDestroyed;
  ship->drones[0].minerals[0] = 42;
  ship->drones[0].amounts[0] = 250;
  ship->drones[1].state = kCraftDestroyed;
  ship->drones[1].minerals[0] = 42;
  ship->drones[1].amounts[0] = 999;
  ship->pad_counts[5] = 3;
  const int64_t expected = 2 * Price(0) + 4 * Price(3) + Price(340) + 250 * Price(42) + 3 * Price(5);
  EXPECT_EQ(ship->InventoryValue(), expected);

  // Past the int32 range the worth stays at the largest.
  std::fill(std::begin(ship->item_counts), std::begin(ship->item_counts) + 331, 65535);
  EXPECT_EQ(ship->InventoryValue(), INT32_MAX);
}

TEST_F(Stores, ViolationsCostCareerPointsUntilTheCourtMartial) {
  struct Case {
    uint16_t violations;
    int32_t points;
    int16_t n;
    uint16_t violations_after;
    int32_t points_after;
  };
  const Case cases[] = {
      {0, 500, 1, 1, 400},
      {2, 500, 1, 3, 400},
      {2, 500, -1, 1, 600},  // one forgiven while others remain
      {1, 500, -1, 0, 500},  // the last one forgiven: nothing back
      {1, 500, -5, 0, 500},
      {0, 50, 1, 1, 0},      // points stop at 0
      {3, 0, 2, 5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.violations << " + " << c.n);
    ship->violations = c.violations;
    ship->career_points = c.points;
    ship->AddViolations(c.n);
    EXPECT_EQ(ship->Violations(), c.violations_after);
    EXPECT_EQ(ship->career_points, c.points_after);
  }
  ship->violations = 9;
  EXPECT_EQ(ship->CheckCourtMartial(), 0);
  EXPECT_EQ(ship->status, kCareerActive);
  ship->AddViolations(1);
  EXPECT_EQ(ship->CheckCourtMartial(), 10);
  EXPECT_EQ(ship->status, kCareerCourtMarshalled);
  EXPECT_EQ(ship->CheckCourtMartial(), 10) << "a court-martialled commander stays summoned";
  // A career that has ended is not called back by its violations: killed in action, retired,
  // missing in action, incarcerated.
  for (const uint16_t ended : {2, 3, 4, 5}) {
    ship->status = ended;
    EXPECT_EQ(ship->CheckCourtMartial(), 0) << ended;
    EXPECT_EQ(ship->status, ended);
  }
}

}  // namespace
