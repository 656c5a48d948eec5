// Interim stores of the player record: the free space of the storage locations and of the
// transporter pad, rebuilt from the counts; the counts of items and persons; adding and
// taking store items (codes 0-340) within the space of their location. Bringing persons
// aboard as items is not here. Replaced when the stores are built.
#include "databases.h"
#include "playership.h"

namespace {

constexpr int16_t kFirstPersonCode = 341;  // 341-349 the officers, 350-357 the groups
constexpr int16_t kPilotsCode = 350;
constexpr int kBulkLocation = 5;

int bulk_maximum(int16_t code) {
  switch (code) {
    case 58: return 1000;
    case 67: return 10000;
    case 71: return 25000;
    default: return 1;
  }
}

}  // namespace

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

uint16_t PlayerShip::ItemCount(int16_t code) const {
  if (code < 0 || code >= kItemRows) return 0;
  if (code >= kFirstPersonCode && code < kPilotsCode) return 1;  // each officer counts once
  switch (code) {
    case kPilotsCode: return kPilots;
    case 351: return static_cast<uint16_t>(CountActiveSystemEngineers());
    case 352: return static_cast<uint16_t>(CountActiveFlightEngineers());
    case 353: return static_cast<uint16_t>(CountActiveMedics());
    case 354: return static_cast<uint16_t>(CountActiveMarines());
    case 355: return static_cast<uint16_t>(CountActiveGuests());
    case 356: return static_cast<uint16_t>(CountActivePrisoners());
    default: return item_counts[code];
  }
}

int PlayerShip::AddItems(int16_t code, int n) {
  if (code < 0 || code >= kFirstPersonCode) return n;
  int overflow = 0;
  const int count = item_counts[code];
  if (n <= 0) {
    if (count + n < 0) overflow = count + n;  // how many were missing
  } else if (g_items_idx) {
    const ItemInfo& item = g_items_idx[code];
    const int where = item.StorageLocation();
    if (where < kStorageLocations) {
      const int weight = item.Weight();
      const int w = n * weight;
      const int cap = storage_space[where];
      if (w > cap && weight > 0) overflow = (w - cap + weight - 1) / weight;
    } else if (where == kBulkLocation && count + n > bulk_maximum(code)) {
      overflow = count + n - bulk_maximum(code);
    }
  }
  item_counts[code] = static_cast<uint16_t>(count + n - overflow);
  TakeStorageSpace(code, static_cast<int16_t>(n - overflow));
  return overflow;
}
