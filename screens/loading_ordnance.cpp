// The loading bay's rules: which slots a carrier has, loading and unloading them through the
// stores, and the replacement of a lost craft.
#include <cstdio>

#include "loading_bay.h"
#include "ship/craftrecords.h"
#include "ship/engineering.h"
#include "ship/playership.h"
#include "systems.h"

namespace {

// Decides which items fit a carrier's slots, moves one item at a time between the stores and a
// slot, and judges whether a lost craft can be replaced. Loading and unloading check target and
// range before the raw helpers touch the ship, and they pair each slot write with a change in the
// stores unless stores are unlimited. For replacement, the offer holds all the conditions and
// wording, and the replacement itself asks for a fresh offer before it spends an item.
constexpr int kShipLaunchers = 20;
constexpr int kOtherSlots = 10;
constexpr int16_t kItemInterceptor = 168;
constexpr int16_t kItemShuttle = 225;
constexpr int16_t kItemAtv = 98;
constexpr int16_t kItemDrone = 188;

bool lo_craft(int craft) { return craft >= 0 && craft < kCarriedCraft; }

// Only the capital ship and an interceptor have slots.
bool lo_target(int kind, int craft, int group) {
  // The test relies on the probe constant lying between those for weapons and mines. The craft
  // index is ignored for the ship.
  if (kind == kLoadShip) return group >= kGroupWeapons && group <= kGroupMines;
  return kind == kLoadInterceptor && lo_craft(craft) && group == kGroupWeapons;
}

// Checks nothing itself: craft, group and slot must already have passed lo_target and the slot
// count, or the interceptor arrays are indexed out of bounds. A ship group other than weapons or
// probes is read as mines.
uint16_t lo_raw(const PlayerShip& ship, int kind, int craft, int group, int slot) {
  if (kind == kLoadInterceptor) return ship.interceptors[craft].hardpoints[slot];
  if (group == kGroupWeapons) return ship.LauncherSlotItem(static_cast<int16_t>(slot));
  if (group == kGroupProbes) return ship.ProbeSlotItem(static_cast<int16_t>(slot));
  return ship.MineSlotItem(static_cast<int16_t>(slot));
}

void lo_set(PlayerShip& ship, int kind, int craft, int group, int slot, uint16_t item) {
  const auto i = static_cast<int16_t>(slot);
  if (kind == kLoadInterceptor) ship.interceptors[craft].hardpoints[slot] = item;
  else if (group == kGroupWeapons) ship.SetLauncherSlot(i, item);
  else if (group == kGroupProbes) ship.SetProbeSlot(i, item);
  else ship.SetMineSlot(i, item);
}

bool lo_in_range(OrdnanceRange r, int item) { return item >= r.first && item <= r.last; }

}  // namespace

// Both ends count as inside. An interceptor takes weapon items 257 to 277, while the ship's
// launchers also take 278 to 282.
OrdnanceRange ordnance_range(int kind, int group) {
  if (group == kGroupProbes) return {196, 198};
  if (group == kGroupMines) return {284, 285};
  return {257, static_cast<int16_t>(kind == kLoadInterceptor ? 277 : 282)};
}

int ordnance_slot_count(int kind, int group) {
  return kind == kLoadShip && group == kGroupWeapons ? kShipLaunchers : kOtherSlots;
}

uint16_t ordnance_slot_item(const PlayerShip& ship, int kind, int craft, int group, int slot) {
  if (!lo_target(kind, craft, group) || slot < 0 || slot >= ordnance_slot_count(kind, group)) return kNoItem;
  const uint16_t item = lo_raw(ship, kind, craft, group, slot);
  return lo_in_range(ordnance_range(kind, group), item) ? item : kNoItem;
}

int load_ordnance(PlayerShip& ship, int kind, int craft, int group, int16_t item) {
  if (!lo_target(kind, craft, group) || !lo_in_range(ordnance_range(kind, group), item)) return -1;
  int slot = -1;
  for (int i = 0; i < ordnance_slot_count(kind, group) && slot < 0; ++i) {
    // The raw value is tested, not ordnance_slot_item, so a slot holding an item outside the range
    // counts as occupied and is not overwritten. The first empty slot wins.
    if (lo_raw(ship, kind, craft, group, i) == kNoItem) slot = i;
  }
  // The unlimited flag spares the stores but still wants stock to show.
  if (slot < 0 || ship.ItemCount(item) == 0) return -1;
  if (!ship.unlimited_stores) ship.AddItems(item, -1);
  lo_set(ship, kind, craft, group, slot, static_cast<uint16_t>(item));
  return slot;
}

bool unload_ordnance(PlayerShip& ship, int kind, int craft, int group, int slot) {
  const uint16_t item = ordnance_slot_item(ship, kind, craft, group, slot);
  if (item == kNoItem) return false;
  if (kind == kLoadShip && group == kGroupProbes && ship.probe_states[slot] == kCraftDeployed) return false;
  // The stores are credited before the slot is cleared, and a positive result from AddItems stops
  // the unload with the item still in its slot. With unlimited stores nothing is credited,
  // matching a load that debited nothing.
  if (!ship.unlimited_stores && ship.AddItems(static_cast<int16_t>(item), 1) > 0) return false;
  lo_set(ship, kind, craft, group, slot, kNoItem);
  return true;
}

// False means there is nothing to offer: a bad request, or a craft that is aboard. True with the
// button unset is a notice only.
bool replacement_offer(PlayerShip& ship, int kind, int craft, ReplacementOffer* offer) {
  if (!offer || kind == kLoadShip || kind == kLoadTransporter || !lo_craft(craft)) return false;
  char title[48];
  craft_area_title(kind, craft, title, sizeof title);
  offer->second = nullptr;
  offer->button = false;
  offer->centred = false;
  int16_t state = 0, item = 0;
  switch (kind) {
    case kLoadInterceptor: state = ship.interceptors[craft].state; item = kItemInterceptor; break;
    case kLoadShuttle: state = ship.shuttles[craft].state; item = kItemShuttle; break;
    case kLoadAtv: state = ship.atvs[craft].state; item = kItemAtv; break;
    default: state = ship.drones[craft].state; item = kItemDrone; break;
  }
  const bool in_stores = ship.ItemCount(item) > 0;
  const bool launch_bay_lost = ship.systems[kSystemShuttleLaunchBay].IsDestroyed();
  if (state == kCraftDestroyed) {
    std::snprintf(offer->first, sizeof offer->first, "%s - DESTROYED", title);
    // The first obstacle found is the one shown, stock before bays. A drone needs stock alone.
    if (!in_stores) offer->second = "NO REPLACEMENT AVAILABLE";
    else if (kind == kLoadInterceptor && ship.FreeInterceptorBay() < 0) offer->second = "NO BAY AVAILABLE FOR REPLACEMENT";
    else if (kind == kLoadShuttle && launch_bay_lost) offer->second = "SHUTTLE LAUNCH BAY TOO DAMAGED FOR REPLACEMENT";
    else if (kind == kLoadAtv && launch_bay_lost) offer->second = "Shuttle Launch Bay Destroyed";
    else {
      offer->button = true;
      offer->second = kind == kLoadInterceptor ? "REPLACE INTERCEPTOR"
                      : kind == kLoadShuttle   ? "REPLACE SHUTTLE"
                                               : "REPLACE FROM INVENTORY";
    }
    return true;
  }
  if (kind == kLoadInterceptor && state == kCraftEjected) {
    std::snprintf(offer->first, sizeof offer->first, "%s CREW HAS EJECTED", title);
    if (in_stores) offer->second = "RECOVER POD BEFORE REPLACING INTERCEPTOR";
    return true;
  }
  if (craft_is_aboard(kind, craft)) return false;
  std::snprintf(offer->first, sizeof offer->first, "%s - NOT ON-BOARD", title);
  offer->centred = true;
  return true;
}

bool replace_craft(PlayerShip& ship, int kind, int craft) {
  ReplacementOffer offer;
  // The offer is worked out again from the present state, so a button left over from an earlier
  // state cannot spend an item. A set button also means at least one item is in stock and, for an
  // interceptor, that a bay is free; the steps below rely on both.
  if (!replacement_offer(ship, kind, craft, &offer) || !offer.button) return false;
  const auto n = static_cast<int16_t>(craft);
  switch (kind) {
    case kLoadInterceptor:
      ship.AddItems(kItemInterceptor, -1);
      ship.interceptors[craft].Init(craft);
      ship.AssignInterceptorBay(n);
      break;
    case kLoadShuttle:
      ship.AddItems(kItemShuttle, -1);
      ship.shuttles[craft].Init(craft);
      ship.LinkShuttleToBay(n);
      break;
    case kLoadAtv:
      ship.AddItems(kItemAtv, -1);
      ship.atvs[craft].Init(craft);
      ship.LinkAtvToBay(n);
      break;
    default:
      ship.AddItems(kItemDrone, -1);
      ship.drones[craft].Init();
      break;
  }
  return true;
}
