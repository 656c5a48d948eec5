// The loading bay of the tactical hub: the capital ship's launcher, probe and mine slots and the
// interceptors' hardpoints filled from the stores and emptied back into them, and the offer to
// replace a lost craft from the stores.
#pragma once
#include <cstdint>

class PlayerShip;

// Carriers, as the craft areas number them.
constexpr int kLoadShip = 0;
constexpr int kLoadInterceptor = 1;
constexpr int kLoadShuttle = 2;
constexpr int kLoadAtv = 3;
constexpr int kLoadTransporter = 4;
constexpr int kLoadDrone = 5;

// Slot groups of the capital ship (an interceptor has weapons only).
constexpr int kGroupWeapons = 0;
constexpr int kGroupProbes = 1;
constexpr int kGroupMines = 2;

struct OrdnanceRange {
  int16_t first;
  int16_t last;
};
// The items the list of a carrier's group offers.
OrdnanceRange ordnance_range(int kind, int group);
// 20 launcher slots of the capital ship's weapons, else 10.
int ordnance_slot_count(int kind, int group);
// A slot's item; 9999 for an empty slot, a slot outside the target, and a recorded code that is
// not of the group's list (such a code is never unloaded).
uint16_t ordnance_slot_item(const PlayerShip& ship, int kind, int craft, int group, int slot);
// Loads one of the item into the first empty slot: the slot, or -1 when there is no empty slot,
// no stock or the item is not of the list.
int load_ordnance(PlayerShip& ship, int kind, int craft, int group, int16_t item);
// Puts the slot's item back into the stores: false when the slot is empty, holds a deployed
// probe or the stores cannot take the item (the slot then keeps it).
bool unload_ordnance(PlayerShip& ship, int kind, int craft, int group, int slot);

// What the page of a lost or absent craft shows instead of the page.
struct ReplacementOffer {
  char first[80];
  const char* second;  // null: no second line
  bool button;         // the replacement can be made
  bool centred;        // the not-on-board line, centred lower down
};
// False when the craft's page opens as usual (the capital ship and the transporter always).
bool replacement_offer(PlayerShip& ship, int kind, int craft, ReplacementOffer* offer);
// Takes the replacement from the stores and readies the craft; false when no offer stands.
bool replace_craft(PlayerShip& ship, int kind, int craft);

