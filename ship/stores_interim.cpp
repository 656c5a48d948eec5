// Interim stores of the player record: the free space of the storage locations and of the
// transporter pad, rebuilt from the counts. Replaced when the stores are built.
#include "databases.h"
#include "playership.h"

void PlayerShip::TakeStorageSpace(int16_t code, int16_t n) {
  if (!g_items_idx || code < 0 || code >= kItemRows) return;
  const ItemInfo& item = g_items_idx[code];
  if (item.StorageLocation() > 3) return;
  storage_space[item.StorageLocation()] =
      static_cast<uint16_t>(storage_space[item.StorageLocation()] - n * item.Weight());
}

void PlayerShip::RecalcStorageSpace() {
  static const uint16_t capacity[kStorageLocations] = {7500, 7500, 250, 250};
  for (int i = 0; i < kStorageLocations; ++i) storage_space[i] = capacity[i];
  for (int code = 0; code < kItemRows; ++code)
    TakeStorageSpace(static_cast<int16_t>(code), static_cast<int16_t>(item_counts[code]));
  int pad = kPadCapacity;
  for (int code = 0; code < kPadCodes && g_items_idx; ++code)
    pad -= pad_counts[code] * g_items_idx[code].Weight();
  pad_space = static_cast<uint16_t>(pad);
}
