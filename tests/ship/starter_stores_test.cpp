// A new ship on the starter tables: everything its restock puts in store fits each storage
// location with room to spare, for a new commander and for the arena's.
#include <gtest/gtest.h>

#include <memory>

#include "host/crt.h"
#include "idx_fixture.h"
#include "ship/databases.h"
#include "ship/playership.h"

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
    for (int loc = 0; loc < kStorageLocations; ++loc) {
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
