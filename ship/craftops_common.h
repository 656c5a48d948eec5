// What the operations of the interceptors and of the shuttles, vehicles and drones share:
// the range of a craft number, the links of a craft's compartment, the post lookups and the
// reasons a launch names by the craft's state.
#pragma once
#include <cstdint>

#include "craftrecords.h"
#include "crew.h"
#include "databases.h"
#include "playership.h"
#include "shipnode.h"

namespace craftops {

// Craft numbers come from records and files: 0-3, anything else (99 among them) is none.
inline bool is_craft(int n) { return n >= 0 && n < kCarriedCraft; }

inline bool holds_post(const CrewMember* p, int16_t post) {
  return p->Post() == post || p->PreviousPost() == post || p->PostBefore() == post;
}

template <class T>
bool listed(const LinkedList<T>& list, const T* item) {
  for (const T* x : list)
    if (x == item) return true;
  return false;
}

// Compartments are linked both ways. A link that is there already is not made twice, so
// that a craft docked again does not leave a second path (the tree searches rely on one).
inline void link(ShipNode* a, ShipNode* b) {
  if (!a || !b) return;
  if (!listed(a->Neighbours(), b)) a->AddNeighbour(b);
  if (!listed(b->Neighbours(), a)) b->AddNeighbour(a);
}
inline void unlink(ShipNode* a, ShipNode* b) {
  if (!a || !b) return;
  a->RemoveNeighbour(b);
  b->RemoveNeighbour(a);
}

// A craft's systems join or leave the compartment that holds them.
template <size_t N>
void add_systems(ShipNode* node, ShipSystem (&systems)[N]) {
  if (!node) return;
  for (ShipSystem& s : systems)
    if (!listed(node->Systems(), &s)) node->AddSystem(&s);
}
template <size_t N>
void remove_systems(ShipNode* node, ShipSystem (&systems)[N]) {
  if (!node) return;
  for (ShipSystem& s : systems)
    if (listed(node->Systems(), &s)) node->RemoveSystem(&s);
}

// A craft docks in a bay compartment: its systems join the bay and the two compartments are
// linked; leaving undoes both.
template <size_t N>
void dock(ShipNode* bay, ShipNode* craft, ShipSystem (&systems)[N]) {
  add_systems(bay, systems);
  link(bay, craft);
}
template <size_t N>
void undock(ShipNode* bay, ShipNode* craft, ShipSystem (&systems)[N]) {
  remove_systems(bay, systems);
  unlink(bay, craft);
}

// Why a craft in this state cannot launch; null for READY.
inline const char* state_reason(int16_t state) {
  switch (state) {
    case kCraftReady: return nullptr;
    case kCraftDestroyed:
    case kCraftEjected: return "IS DESTROYED";
    case kCraftReadying: return "IS STILL READYING";
    case kCraftEngineering: return "IS UNDER REPAIR";
    case kCraftDeployed: return "IS ALREADY DEPLOYED";
    case kCraftLeftBehind:
    case kCraftRefit: return "IS NOT ABOARD";
    case kCraftStolen: return "IS STOLEN";
    default: return "IS OFFLINE";  // OFFLINE, and states no craft has
  }
}

// A completion time is a minute earlier while the minute cycle is in its middle phases.
inline uint32_t as_seen_in_cycle(uint32_t t) {
  return t != 0 && (g_tick_phase == 1 || g_tick_phase == 2) ? t - 1 : t;
}

inline int item_weight(int code) {
  return g_items_idx && code >= 0 && code < kItemRows ? g_items_idx[code].Weight() : 0;
}

}  // namespace craftops
