// A new ship on the starter tables: everything its restock puts in store fits each storage
// location with room to spare, for a new commander and for the arena's, and its free space
// is exactly what the restock leaves.
#include <gtest/gtest.h>

#include <memory>

#include "host/crt.h"
#include "idx_fixture.h"
#include "ship/databases.h"
#include "ship/playership.h"
#include "ship/repair_orders.h"

namespace {

class StarterStores : public ::testing::Test {
 protected:
  void SetUp() override { use_starter_databases(); }
  void TearDown() override {
    PlayerShip::FreeDatabases();
    set_idx_record_source(nullptr);
  }
};

}  // namespace

TEST_F(StarterStores, ANewShipFitsEveryStorageLocationWithRoomToTrade) {
  const uint16_t capacity[kStorageLocations] = {7500, 7500, 250, 250};
  for (uint16_t slot : {uint16_t(0), uint16_t(33)}) {  // 33: the arena commander's slot
    crt_srand(1);
    auto p = std::make_unique<PlayerShip>();
    p->NewCareer(slot);
    if (slot == 33) p->assignment = 21;
    // Each location's free space is its capacity less the weight of the new ship's stores.
    int expected[kStorageLocations] = {capacity[0], capacity[1], capacity[2], capacity[3]};
    for (int code = 0; code < kItemRows; ++code) {
      const ItemInfo& item = g_items_idx[code];
      if (item.StorageLocation() < kStorageLocations)
        expected[item.StorageLocation()] -= item.Restock() * item.Weight();
    }
    for (int loc = 0; loc < kStorageLocations; ++loc) {
      EXPECT_EQ(p->StorageSpace(static_cast<int16_t>(loc)), expected[loc]) << "slot " << slot << " location " << loc;
      // Free space is unsigned: an overfull location wraps to a huge value.
      EXPECT_LE(p->storage_space[loc], capacity[loc]) << "slot " << slot << " location " << loc;
      EXPECT_GE(p->storage_space[loc], capacity[loc] / 4) << "slot " << slot << " location " << loc;
    }
    // Recounting from the stores gives the same free space.
    uint16_t before[kStorageLocations];
    std::copy(std::begin(p->storage_space), std::end(p->storage_space), before);
    p->RecalcStorageSpace();
    for (int loc = 0; loc < kStorageLocations; ++loc) EXPECT_EQ(p->storage_space[loc], before[loc]);
  }
}

TEST_F(StarterStores, ANewShipCarriesTheMedicalBaysSuppliesAndDrugs) {
  crt_srand(1);
  auto p = std::make_unique<PlayerShip>();
  p->NewCareer(0);
  // Item 25 heals, item 38 cures the infected.
  EXPECT_GT(p->ItemCount(25), 0);
  EXPECT_GT(p->ItemCount(38), 0);
}

// The repair orders have something to offer from the start: stores hold the unit of one
// system and spare parts of another.
TEST_F(StarterStores, ANewShipStoresAUnitOfOneSystemAndSparePartsOfAnother) {
  crt_srand(1);
  auto p = std::make_unique<PlayerShip>();
  p->NewCareer(0);
  int with_unit = -1, with_parts = -1;
  for (int16_t id = 0; id < kShipSystems; ++id) {
    const SystemInfo* info = system_type_info(p->System(id)->TypeIndex());
    if (!info || info->PartCount() == 0) continue;
    const uint16_t unit = replacement_unit_item(*p, info->PartItem(0));
    if (with_unit < 0 && unit != kNoReplacementUnit && p->ItemCount(static_cast<int16_t>(unit)) > 0) with_unit = id;
    for (int i = 1; i < info->PartCount(); ++i)
      if (with_parts < 0 && id != with_unit && p->ItemCount(static_cast<int16_t>(info->PartItem(i))) > 0)
        with_parts = id;
  }
  EXPECT_GE(with_unit, 0);
  EXPECT_GE(with_parts, 0);
}
