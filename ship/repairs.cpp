// Repairs of the ship's and the carried craft's systems: the system engineers on their
// posts, the time a repair takes, and the repair orders of the ship systems screen with the
// parts, units and component models they take from stores.
#include <algorithm>

#include "crew.h"
#include "databases.h"
#include "engineering.h"
#include "playership.h"
#include "shipdraw.h"

// Moves the system engineers between posts and starts the repair orders given aboard. An order
// takes its parts or unit from the ship's stores, plans the remaining work on the system, adds the
// chief engineer's delay and leaves the system waiting for engineers. Posting engineers then sets
// it under repair, and their number gives the completion time. The model for a component swap is
// passed through this global, which must be set before BeginRepair runs.
uint8_t g_swap_model = 0;

namespace {
constexpr int kLastSystemEngineer = kFirstSystemEngineer + kTradeGroupSize - 1;
}  // namespace

bool PlayerShip::OnStation(int16_t slot) const {
  const CrewMember* p = Person(slot);
  return p && p->IsActive() && p->Post() == kPostOnStation;
}

int16_t* PlayerShip::CraftStateOfSystem(int16_t id) {
  // Ids run through the interceptors, then the shuttles, then the ATVs, with a fixed block for
  // each craft, so dividing the offset by the block size gives the craft's index. Systems of the
  // ship itself have no craft state and give null.
  if (id < kFirstInterceptorSystemId || id >= kAllSystems) return nullptr;
  if (id < kFirstShuttleSystemId)
    return &interceptors[(id - kFirstInterceptorSystemId) / kInterceptorSystems].state;
  if (id < kFirstAtvSystemId) return &shuttles[(id - kFirstShuttleSystemId) / kShuttleSystems].state;
  return &atvs[(id - kFirstAtvSystemId) / kAtvSystems].state;
}

// ---- Engineers ----

int PlayerShip::CountAvailableSystemEngineers() const {
  int n = 0;
  for (int slot = kFirstSystemEngineer; slot <= kLastSystemEngineer; ++slot)
    if (roster[slot] && roster[slot]->IsAvailable()) ++n;
  return n;
}

int PlayerShip::CountEngineersAt(int16_t post) const {
  int n = 0;
  for (int slot = kFirstSystemEngineer; slot <= kLastSystemEngineer; ++slot)
    if (roster[slot] && roster[slot]->Post() == post) ++n;
  return n;
}

void PlayerShip::AssignSystemEngineers(int16_t post, int n) {
  int on_post = CountEngineersAt(post);
  // n is the total wanted on the post, not a change. If too few engineers can be found, the post
  // is simply left short.
  if (on_post < n) {
    // Those on station first, then anyone available (which now leaves the off-duty ones).
    for (bool on_station_only : {true, false})
      for (int slot = kFirstSystemEngineer; slot <= kLastSystemEngineer && on_post < n; ++slot) {
        CrewMember* p = roster[slot];
        if (!p || p->Post() == post) continue;
        if (on_station_only ? OnStation(static_cast<int16_t>(slot)) : p->IsAvailable()) {
          p->SetPost(post);
          ++on_post;
        }
      }
  } else {
    // Engineers are released from the last slot down, the reverse of the order in which they are
    // picked, and go back on station.
    for (int slot = kLastSystemEngineer; slot >= kFirstSystemEngineer && on_post > n; --slot) {
      CrewMember* p = roster[slot];
      if (p && p->Post() == post) {
        p->SetPost(kPostOnStation);
        --on_post;
      }
    }
  }
  // The start time is reset even when nobody moved, so progress is counted from now with the
  // present crew.
  if (ShipSystem* s = System(post)) s->SetRepairStart(clock);
}

void PlayerShip::AddSystemEngineers(int16_t post, int n) {
  // n is a change and may be negative: taking 2 from a post of 2 makes the wanted number 0, which
  // suspends the repair.
  const int wanted = CountEngineersAt(post) + n;
  AssignSystemEngineers(post, wanted);
  if (post < kPostFirstDeck)
    if (ShipSystem* s = System(post)) s->SetStatus(wanted != 0 ? kSystemUnderRepair : kSystemSuspended);
}

int32_t PlayerShip::RepairCompletionTime(int16_t id) {
  const ShipSystem* s = System(id);
  const int engineers = CountEngineersAt(id);
  // 0 means that no finish can be given, and the test also guards the division. Otherwise the
  // steps are shared out, rounded down: 100 steps among 3 engineers end at clock + 33.
  if (!s || engineers == 0) return 0;
  return clock + s->StepsLeft() / engineers;
}

// ---- Repair orders ----

void PlayerShip::ChiefEngineerPenalty(ShipSystem& s) {
  // A damaged engineering section slows every repair planned here: at condition 70 it adds 30. The
  // chief's absence adds 5 plus a random draw.
  s.ExtendRepair(100 - systems[kSystemEngineering].Condition());
  if (!OnStation(kChiefEngineer)) s.ExtendRepair(5 + ship_draw(21));
}

namespace {

// The stock of a store item; null for a code that is no store item.
uint16_t* store_of(uint16_t* counts, uint16_t code) {
  return code < kCargoCodes ? &counts[code] : nullptr;
}

void take_one(uint16_t* stock) {
  if (stock && *stock > 0) --*stock;
}

}  // namespace

void PlayerShip::BeginRepair(int16_t id) {
  ShipSystem* s = System(id);
  if (!s) return;
  const SystemInfo* info = system_type_info(s->TypeIndex());
  const int parts = info ? std::min<int>(info->PartCount(), kPartDamageEntries) : 0;
  const uint16_t unit = parts > 0 ? info->PartItem(0) : kNoReplacementUnit;
  const bool component = unit >= kFirstComponentCode && unit <= kLastComponentCode;
  const int slot = unit - kFirstComponentCode;

  switch (s->RepairKind()) {
    case kRepairSpareParts: {
      int taken = 0, missing = 0;
      for (int i = 1; i < parts; ++i) {
        const int damaged = s->part_damage[i];
        if (damaged == 0) continue;
        uint16_t* stock = store_of(item_counts, info->PartItem(i));
        // Takes what the stores hold, up to the damage: 5 damaged with 3 in stock takes 3 and
        // leaves 2 on the system, to be covered by a later order.
        const int covered = stock ? std::min<int>(*stock, damaged) : 0;
        if (stock) *stock = static_cast<uint16_t>(*stock - covered);
        s->part_damage[i] = static_cast<uint8_t>(damaged - covered);
        taken += covered;
        missing += damaged - covered;
      }
      if (missing == 0) s->part_damage[0] = 0;
      s->PlanRepair(taken, missing);
      // When no parts were used, the stores are unchanged and the chief engineer adds no delay.
      if (taken > 0) {
        RecalcStorageSpace();
        ChiefEngineerPenalty(*s);
      }
      break;
    }
    case kRepairReplacementUnit: {
      const uint16_t item = component ? component_item(slot, upgrade_levels[slot]) : unit;
      uint16_t* stock = store_of(item_counts, item);
      // Returning here also skips the status and craft changes after the switch.
      if (!stock) return;  // no unit to fit: the order does nothing
      *stock = static_cast<uint16_t>(std::max(0, *stock - s->part_damage[0]));
      for (int i = 0; i < parts; ++i) s->part_damage[i] = 0;
      RecalcStorageSpace();
      s->PlanRepair(1, 0);
      ChiefEngineerPenalty(*s);
      break;
    }
    case kRepairComponentSwap: {
      if (!component) return;
      // Both items are looked up before the level changes, because the old item depends on the
      // level still in place. An invalid model on either side leaves everything untouched.
      const uint16_t old_item = component_item(slot, upgrade_levels[slot]);
      const uint16_t new_item = component_item(slot, g_swap_model);
      if (old_item == kNoReplacementUnit || new_item == kNoReplacementUnit) return;
      upgrade_levels[slot] = g_swap_model;
      // Only a working component goes back to stores; a broken one is lost. This has to be tested
      // before the condition is lowered below.
      if (s->IsOperational()) ++item_counts[old_item];
      take_one(&item_counts[new_item]);
      RecalcStorageSpace();
      std::fill(std::begin(s->part_damage), std::end(s->part_damage), 0);
      // A newly fitted model starts at 50 at most, so even a swap on an intact system leaves work
      // for the engineers.
      if (s->Condition() > 50) s->SetCondition(50);
      s->PlanRepair(1, 0);
      ChiefEngineerPenalty(*s);
      break;
    }
    default:
      break;
  }
  // A repair already under way or suspended keeps its status, so a second order does not send it
  // back to waiting.
  if (s->Status() != kSystemUnderRepair && s->Status() != kSystemSuspended)
    s->SetStatus(kSystemNotScheduled);
  // A craft with a system on order is moved to engineering.
  if (int16_t* state = CraftStateOfSystem(id)) *state = kCraftEngineering;
}
