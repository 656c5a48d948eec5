// The stores of the player record: counting, adding and removing items within the space of
// the four storage locations, persons brought aboard as items, the transporter pad, the
// refills of the launcher, mine and probe slots, the worth of the inventory, and the
// violations that end in a court martial. Markets, loading screens, craft loading and the
// scripts all go through here.
#include <algorithm>
#include <cstring>

#include "crew.h"
#include "databases.h"
#include "playership.h"

namespace {

constexpr int16_t kFirstPersonCode = 341;  // 341-349 the officers by roster slot
constexpr int16_t kPilotsCode = 350;
constexpr int16_t kLastPersonCode = 357;
constexpr int16_t kLastStoreValued = 330;  // the special devices 331-340 have no worth

constexpr int kBulkLocation = 5;
constexpr int kPersonnelLocation = 4;
constexpr uint16_t kStorageCapacity[kStorageLocations] = {7500, 7500, 250, 250};
// Free places of the crew categories: engineers and medics, then marines and visitors.
constexpr int kTradePlaces = 20;
constexpr int kVisitorPlaces = 40;

constexpr int kMinimumReloadLevel = 75;
constexpr uint16_t kMineTypes[] = {284, 285};
constexpr int kLastWeaponItem = 285;
constexpr int kFamilyLetters = 3;

constexpr uint16_t kCourtMartialViolations = 10;
constexpr int16_t kCourtMartialResult = 10;
constexpr int kPointsPerViolation = 100;

bool is_item(int code) { return code >= 0 && code <= kLastPersonCode; }
bool is_person(int code) { return code >= kFirstPersonCode && code <= kLastPersonCode; }
bool is_pad_code(int code) { return code >= 0 && code < kPadCodes; }

// The item's record; null for a code outside 0-357 or before the tables are loaded.
const ItemInfo* item_info(int code) {
  return is_item(code) && g_items_idx ? &g_items_idx[code] : nullptr;
}

int bulk_maximum(int code) {
  switch (code) {
    case 58: return 1000;
    case 67: return 10000;
    case 71: return 25000;
    default: return 1;
  }
}

// Free space never wraps: an overfull location has none.
uint16_t lowered_space(int free, int code, int n) {
  const ItemInfo* item = item_info(code);
  const int64_t left = free - static_cast<int64_t>(n) * (item ? item->Weight() : 0);
  return static_cast<uint16_t>(std::clamp<int64_t>(left, 0, UINT16_MAX));
}

// What of n units of a weight does not fit into free space, rounded up to whole units.
int units_over(int n, int weight, int free) {
  const int w = n * weight;  // 32 bits: a 16-bit count times a 16-bit weight fits
  return w > free ? (w - free + weight - 1) / weight : 0;
}

// A removal takes what there is: the shortfall as a negative number, else 0.
int shortfall(int count, int n) { return count + n < 0 ? count + n : 0; }

// The stock's worth, saturating rather than wrapping.
int32_t saturated(int64_t sum) {
  return static_cast<int32_t>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
}

int64_t price_of(int code, int64_t count) {
  const ItemInfo* item = item_info(code);
  return item ? item->BasePrice() * count : 0;
}

template <size_t N>
int64_t cargo_worth(const int16_t (&cargo)[N]) {
  int64_t sum = 0;
  for (size_t code = 0; code < N; ++code) sum += price_of(static_cast<int>(code), cargo[code]);
  return sum;
}

// The first of a group, its size and how its persons are activated.
struct PersonGroup {
  int first;
  int size;
};

PersonGroup person_group(int code) {
  switch (code) {
    case kPilotsCode: return {kFirstPilot, kPilots};
    case 351: return {kFirstSystemEngineer, kTradeGroupSize};
    case 352: return {kFirstFlightEngineer, kTradeGroupSize};
    case 353: return {kFirstMedic, kTradeGroupSize};
    case 354: return {kFirstMarine, kMarines};
    case 355: return {kFirstGuest, kVisitorGroupSize};
    case 356: return {kFirstPrisoner, kVisitorGroupSize};
    case 357: return {kFirstIntruder, kVisitorGroupSize};
    default: return {0, 0};
  }
}

// Officers, pilots, marines and guests come aboard through their own activation; the
// others through any person's.
void bring_aboard(CrewMember* p, int16_t slot) {
  if (auto* officer = dynamic_cast<Officer*>(p))
    officer->Activate(slot);
  else if (auto* marine = dynamic_cast<Marine*>(p))
    marine->Activate(slot);
  else if (auto* guest = dynamic_cast<Guest*>(p))
    guest->Activate(slot, "");
  else
    p->CrewMember::Activate(slot);
}

// The combat officer refills the weapon and mine slots, the research engineer the probe
// slots, each only while on station and experienced enough.
bool can_reload(const PlayerShip& ship, int16_t officer) {
  const CrewMember* p = ship.Person(officer);
  return p && p->Post() == kPostOnStation && p->Level() >= kMinimumReloadLevel;
}

// One of the item out of stock into a slot; false when there is none.
bool take_one(PlayerShip& ship, uint16_t code) {
  if (ship.ItemCount(static_cast<int16_t>(code)) == 0) return false;
  ship.AddItems(static_cast<int16_t>(code), -1);
  return true;
}

}  // namespace

// ---- Counting and space ----

uint16_t PlayerShip::ItemCount(int16_t code) const {
  if (!is_item(code)) return 0;
  if (code >= kFirstPersonCode && code < kPilotsCode) return 1;  // each officer counts once
  switch (code) {
    case kPilotsCode: return kPilots;
    case 351: return static_cast<uint16_t>(CountActiveSystemEngineers());
    case 352: return static_cast<uint16_t>(CountActiveFlightEngineers());
    case 353: return static_cast<uint16_t>(CountActiveMedics());
    case 354: return static_cast<uint16_t>(CountActiveMarines());
    case 355: return static_cast<uint16_t>(CountActiveGuests());
    case 356: return static_cast<uint16_t>(CountActivePrisoners());
    default: return item_counts[code];  // stores and the intruders' count
  }
}

int PlayerShip::ItemOverflow(int16_t code, int16_t n) const {
  const ItemInfo* item = item_info(code);
  if (!item) return n;  // no such item: nothing is added or taken
  const int count = ItemCount(code);
  if (n <= 0) return shortfall(count, n);
  const int where = item->StorageLocation();
  if (where < kStorageLocations) return units_over(n, item->Weight(), storage_space[where]);
  if (where == kPersonnelLocation) {
    int places = 0;
    if (code >= 351 && code <= 353) places = kTradePlaces - count;
    else if (code >= 354 && code <= 356) places = kVisitorPlaces - count;
    return n > places ? places - n : 0;
  }
  if (where == kBulkLocation) return count + n > bulk_maximum(code) ? count + n - bulk_maximum(code) : 0;
  return n;  // no location of that number: nothing fits
}

int PlayerShip::AddItems(int16_t code, int16_t n) {
  const int overflow = ItemOverflow(code, n);
  if (!is_item(code)) return overflow;
  if (!is_person(code)) {
    item_counts[code] = static_cast<uint16_t>(item_counts[code] + n - overflow);
    TakeStorageSpace(code, n - overflow);
    return overflow;
  }
  if (code < kPilotsCode) {
    CrewMember* officer = roster[code - kFirstPersonCode];
    if (officer && !officer->IsActive()) bring_aboard(officer, static_cast<int16_t>(code - kFirstPersonCode));
    return overflow;
  }
  const PersonGroup group = person_group(code);
  int left = n;
  for (int slot = group.first; slot < group.first + group.size && left > 0; ++slot) {
    CrewMember* p = roster[slot];
    if (!p || p->IsActive()) continue;
    bring_aboard(p, static_cast<int16_t>(slot));
    --left;
  }
  return overflow;
}

uint16_t PlayerShip::StorageSpace(int16_t location) const {
  return location >= 0 && location < kStorageLocations ? storage_space[location] : 0;
}

void PlayerShip::TakeStorageSpace(int16_t code, int n) {
  const ItemInfo* item = item_info(code);
  if (!item || item->StorageLocation() >= kStorageLocations) return;
  uint16_t& free = storage_space[item->StorageLocation()];
  free = lowered_space(free, code, n);
}

void PlayerShip::RecalcStorageSpace() {
  std::copy(std::begin(kStorageCapacity), std::end(kStorageCapacity), storage_space);
  for (int code = 0; code <= kLastPersonCode; ++code)
    TakeStorageSpace(static_cast<int16_t>(code), item_counts[code]);
  pad_space = kPadCapacity;
  for (int code = 0; code < kPadCodes; ++code) pad_space = lowered_space(pad_space, code, pad_counts[code]);
}

// ---- Transporter pad ----

int PlayerShip::TransporterOverflow(int16_t code, int16_t n) const {
  const ItemInfo* item = item_info(code);
  if (!item || !is_pad_code(code)) return n;
  if (n <= 0) return shortfall(pad_counts[code], n);
  return units_over(n, item->Weight(), pad_space);
}

int PlayerShip::AddTransporterItems(int16_t code, int16_t n) {
  const int overflow = TransporterOverflow(code, n);
  if (!is_pad_code(code)) return overflow;
  pad_counts[code] = static_cast<uint16_t>(pad_counts[code] + n - overflow);
  TakeTransporterSpace(code, n - overflow);
  return overflow;
}

void PlayerShip::TakeTransporterSpace(int16_t code, int n) {
  if (is_pad_code(code)) pad_space = lowered_space(pad_space, code, n);
}

uint16_t PlayerShip::TransporterItemCount(int16_t code) const {
  return is_pad_code(code) ? pad_counts[code] : 0;
}

// ---- Slot refills ----

void PlayerShip::ReloadWeaponSlot(int16_t slot) {
  if (slot < 0 || slot >= kLauncherSlots) return;
  uint16_t& item = launcher_slots[slot];
  // An empty slot has no family to search.
  if (item == kNoItem || !can_reload(*this, kCombatOfficer)) {
    item = kNoItem;
    return;
  }
  if (take_one(*this, item)) return;
  // The first weapon in stock whose name does not start like the slot item's (mines
  // included): the substitute of the reload, unlike arming's, is from another family.
  const ItemInfo* used = item_info(item);
  for (int code = kFirstWeaponItem; code <= kLastWeaponItem && used && g_weapons_idx; ++code) {
    const char* name = g_weapons_idx[code - kFirstWeaponItem].Name();
    if (std::strncmp(name, used->Name(), kFamilyLetters) != 0 && take_one(*this, static_cast<uint16_t>(code))) {
      item = static_cast<uint16_t>(code);
      return;
    }
  }
  item = kNoItem;
}

void PlayerShip::ReloadMineSlot(int16_t slot) {
  if (slot < 0 || slot >= kMineSlots) return;
  uint16_t& item = mine_slots[slot];
  if (can_reload(*this, kCombatOfficer)) {
    if (take_one(*this, item)) return;
    for (uint16_t mine : kMineTypes) {
      if (take_one(*this, mine)) {
        item = mine;
        return;
      }
    }
  }
  item = kNoItem;
}

void PlayerShip::ReloadProbeSlot(int16_t slot) {
  if (slot < 0 || slot >= kProbeSlots) return;
  if (can_reload(*this, kResearchEngineer) && take_one(*this, probe_slots[slot])) {
    probe_states[slot] = kCraftReady;
    return;
  }
  probe_states[slot] = kCraftOffline;
  probe_slots[slot] = kNoItem;
}

void PlayerShip::MarkProbeLaunched(int16_t slot) {
  if (slot >= 0 && slot < kProbeSlots) probe_states[slot] = kCraftDeployed;
}

// ---- Worth and standing ----

int32_t PlayerShip::InventoryValue() const {
  int64_t sum = 0;
  for (int code = 0; code <= kLastStoreValued; ++code) sum += price_of(code, item_counts[code]);
  for (const ShuttleRecord& s : shuttles)
    if (s.state != kCraftDestroyed) sum += cargo_worth(s.cargo);
  for (const AtvRecord& a : atvs)
    if (a.state != kCraftDestroyed) sum += cargo_worth(a.cargo);
  for (const DroneRecord& d : drones) {
    if (d.state == kCraftDestroyed) continue;
    for (int i = 0; i < kDroneSlots; ++i)
      if (d.minerals[i] != kNoItem) sum += price_of(d.minerals[i], d.amounts[i]);
  }
  for (int code = 0; code < kPadCodes; ++code) sum += price_of(code, pad_counts[code]);
  return saturated(sum);
}

void PlayerShip::AddViolations(int16_t n) {
  violations = static_cast<uint16_t>(std::clamp(violations + n, 0, static_cast<int>(UINT16_MAX)));
  if (violations == 0) return;
  const int64_t points = static_cast<int64_t>(career_points) - int64_t{kPointsPerViolation} * n;
  career_points = static_cast<int32_t>(std::clamp<int64_t>(points, 0, INT32_MAX));
}

int16_t PlayerShip::CheckCourtMartial() {
  // A career that has ended (killed, retired, missing, jailed) stays ended: the minute the
  // loss of the ship is saved runs this check too, and must not call the commander back.
  if (violations < kCourtMartialViolations || !IsCareerOpen()) return 0;
  status = kCareerCourtMarshalled;
  return kCourtMartialResult;
}
