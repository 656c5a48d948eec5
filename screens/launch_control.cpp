// Launch control's rules over the commander's record. Craft numbers, missions and orders come
// from a saved record, so each is taken within its range before it picks anything.
#include "launch_control.h"

#include <cstdio>

#include "ship/craftrecords.h"
#include "ship/crew.h"
#include "ship/playership.h"

namespace {

// Turns a strip position into a kind and craft number, and applies the page's choices directly to
// the ship's record. Assignments cycle through fixed counts, while engineers and pilots change by
// being given another post; seats and readying teams are found by searching those posts. Craft
// numbers are checked before they index an array, and a bad one yields a neutral answer such as
// false, 0 or an empty text. Nothing is drawn here, so the caller redraws what a change affects.
constexpr int kMissionSteps = 7;
constexpr int kShuttleOrders = 9;
constexpr int kAtvOrders = 4;
constexpr int kFlightEngineerSlots = kTradeGroupSize;

bool lc_craft(int n) { return n >= 0 && n < kCarriedCraft; }

// (value + 1) mod m, never negative for a damaged value.
int16_t lc_step(int16_t value, int m) { return static_cast<int16_t>(((value + 1) % m + m) % m); }

CrewMember* lc_engineer(const PlayerShip& ship, int i) {
  return ship.Person(static_cast<int16_t>(kFirstFlightEngineer + i));
}

}  // namespace

LaunchEntry launch_entry(int e) {
  // The double modulo lets negative positions wrap: -1 becomes 11, which is kind 3, craft 3.
  // Position 5 is kind 2, craft 1.
  e = ((e % kLaunchEntries) + kLaunchEntries) % kLaunchEntries;
  return {e / kCarriedCraft + 1, e % kCarriedCraft};
}

int16_t next_launch_mission(int16_t mission) { return lc_step(mission, kMissionSteps); }
int16_t next_shuttle_order(int16_t order) { return lc_step(order, kShuttleOrders); }
int16_t next_atv_order(int16_t order) { return lc_step(order, kAtvOrders); }

void step_launch_assignment(PlayerShip& ship, LaunchEntry entry) {
  // The craft number indexes the arrays below, so it is checked first; an unknown kind changes
  // nothing.
  if (!lc_craft(entry.craft)) return;
  switch (entry.kind) {
    case kLaunchKindInterceptor: {
      InterceptorRecord& c = ship.interceptors[entry.craft];
      c.mission = next_launch_mission(c.mission);
      break;
    }
    case kLaunchKindShuttle: {
      ShuttleRecord& c = ship.shuttles[entry.craft];
      c.order = next_shuttle_order(c.order);
      break;
    }
    case kLaunchKindAtv: {
      AtvRecord& c = ship.atvs[entry.craft];
      c.order = next_atv_order(c.order);
      break;
    }
    default: break;
  }
}

const char* launch_assignment_text(const PlayerShip& ship, LaunchEntry entry) {
  if (!lc_craft(entry.craft)) return "";
  const int16_t n = static_cast<int16_t>(entry.craft);
  switch (entry.kind) {
    case kLaunchKindInterceptor: return ship.interceptors[n].MissionText();
    case kLaunchKindShuttle: return ship.ShuttleOrderText(n);
    case kLaunchKindAtv: return ship.AtvOrderText(n);
    default: return "";
  }
}

uint8_t next_arming_mode(uint8_t mode) {
  // Testing for manual rather than auto means that an unexpected value becomes manual on the first
  // toggle.
  return static_cast<uint8_t>(mode == kCraftManual ? kCraftAuto : kCraftManual);
}

bool launch_craft_destroyed(const PlayerShip& ship, LaunchEntry entry) {
  if (!lc_craft(entry.craft)) return false;
  switch (entry.kind) {
    case kLaunchKindInterceptor: {
      const int16_t state = ship.interceptors[entry.craft].state;
      return state == kCraftDestroyed || state == kCraftEjected;
    }
    case kLaunchKindShuttle: return ship.shuttles[entry.craft].state == kCraftDestroyed;
    case kLaunchKindAtv: return ship.atvs[entry.craft].state == kCraftDestroyed;
    default: return false;
  }
}

void launch_reactor_text(const PlayerShip& ship, LaunchEntry entry, char* out, size_t size) {
  if (entry.kind == kLaunchKindInterceptor && lc_craft(entry.craft))
    std::snprintf(out, size, "%d%%", ship.interceptors[entry.craft].reactor_charge);
  else
    std::snprintf(out, size, "N/A");
}

int launch_readying_engineers(const PlayerShip& ship, int n) {
  if (!lc_craft(n)) return 0;
  int count = 0;
  // Asks for the first, then the second engineer until none is found. With one at work, index 0
  // succeeds, index 1 gives kNoPerson and the result is 1; the limit also caps the answer.
  while (count < kLaunchReadyingEngineers &&
         ship.FindReadyingEngineer(static_cast<int16_t>(n), static_cast<int16_t>(count)) != kNoPerson)
    ++count;
  return count;
}

int launch_available_engineers(const PlayerShip& ship) {
  int count = 0;
  for (int i = 0; i < kFlightEngineerSlots; ++i) {
    const CrewMember* p = lc_engineer(ship, i);
    // An empty slot adds 0, and an available engineer adds 1.
    count += p && p->IsAvailable();
  }
  return count;
}

bool launch_add_engineer(PlayerShip& ship, int n) {
  if (!lc_craft(n) || launch_readying_engineers(ship, n) >= kLaunchReadyingEngineers ||
      launch_available_engineers(ship) == 0)
    return false;
  CrewMember* chosen = nullptr;
  // All slots are searched for someone on station before any off-duty engineer is considered, so a
  // later slot on station wins over an earlier one off duty.
  for (int16_t wanted : {kPostOnStation, kPostOffDuty}) {
    for (int i = 0; i < kFlightEngineerSlots && !chosen; ++i) {
      CrewMember* p = lc_engineer(ship, i);
      if (p && p->IsActive() && p->Post() == wanted) chosen = p;
    }
    if (chosen) break;
  }
  // The earlier count asks IsAvailable, but the search tests activity and post separately, so it
  // may still end without a choice.
  if (!chosen) return false;
  // The post encodes the craft: interceptor 2 uses kPostReadyingInterceptor + 2. The readying
  // posts must therefore stay consecutive.
  chosen->SetPost(static_cast<int16_t>(kPostReadyingInterceptor + n));
  InterceptorRecord& craft = ship.interceptors[n];
  // Only an offline craft starts the countdown; a second engineer joining one already readying
  // does not restart it.
  if (craft.state == kCraftOffline) {
    craft.state = kCraftReadying;
    craft.readying_countdown = kLaunchReadyingCountdown;
  }
  return true;
}

bool launch_remove_engineer(PlayerShip& ship, int n) {
  if (!lc_craft(n)) return false;
  const int16_t i = ship.FindReadyingEngineer(static_cast<int16_t>(n), 0);
  if (i == kNoPerson) return false;
  // The search returns a number within the engineers, so the group's first slot is added to
  // address the person. With two at work, one call moves only the first.
  ship.SetPersonPost(static_cast<int16_t>(kFirstFlightEngineer + i), kPostOnStation);
  return true;
}

LaunchSeat launch_assign_pilot(PlayerShip& ship, int n, int pilot) {
  if (!lc_craft(n) || pilot < 0 || pilot >= kPilots) return LaunchSeat::kNone;
  const int16_t slot = static_cast<int16_t>(kFirstPilot + pilot);
  const CrewMember* p = ship.Person(slot);
  if (!p || !p->IsAvailable()) return LaunchSeat::kNone;
  const int16_t craft = static_cast<int16_t>(n);
  // The pilot seat is tried first, so a lone pilot never lands in the copilot seat. With both
  // filled, no post changes.
  if (ship.FindPilotOf(craft) == kNoPerson) {
    ship.SetPersonPost(slot, static_cast<int16_t>(kPostPilot + n));
    return LaunchSeat::kPilot;
  }
  if (ship.FindCopilotOf(craft) == kNoPerson) {
    ship.SetPersonPost(slot, static_cast<int16_t>(kPostCopilot + n));
    return LaunchSeat::kCopilot;
  }
  return LaunchSeat::kNone;
}

bool launch_remove_pilot(PlayerShip& ship, int n, bool copilot) {
  if (!lc_craft(n)) return false;
  const int16_t craft = static_cast<int16_t>(n);
  const int16_t pilot = copilot ? ship.FindCopilotOf(craft) : ship.FindPilotOf(craft);
  if (pilot == kNoPerson) return false;
  // The finders return roster numbers, which need kFirstPilot added to become person slots.
  ship.SendOffDuty(static_cast<int16_t>(kFirstPilot + pilot));
  return true;
}

const char* launch_seat_text(const PlayerShip& ship, int n, bool copilot) {
  if (!lc_craft(n)) return "<VACANT>";
  const int16_t craft = static_cast<int16_t>(n);
  const int16_t pilot = copilot ? ship.FindCopilotOf(craft) : ship.FindPilotOf(craft);
  // The cast gives null for a missing person or one who is not a Pilot, and both read as vacant,
  // as does a pilot without a name.
  const auto* p = pilot == kNoPerson ? nullptr : dynamic_cast<const Pilot*>(ship.Person(kFirstPilot + pilot));
  return p && p->Name() ? p->Name() : "<VACANT>";
}

// A clone grows with the DEAD flag still set, so CLONING is asked first.
const char* launch_pilot_condition(const PlayerShip& ship, int pilot) {
  const CrewMember* p = pilot >= 0 && pilot < kPilots ? ship.Person(static_cast<int16_t>(kFirstPilot + pilot)) : nullptr;
  // Null stands both for no such person and for no special condition, so a caller that goes on to
  // draw ratings must check the person itself.
  if (!p) return nullptr;
  if (p->Flags() & kCrewCloning) return "- - CLONING - -";
  if (p->Flags() & kCrewDead) return "- - DEAD - -";
  return nullptr;
}
