// The interceptors as carried craft: the bays they land in, their turnaround (readying with
// the reactor recharge, repair and arming), the flight engineers' shift plan, launch, loss,
// ejection and the evacuation pod, and the lookups of their pilots and engineers. The
// tactical officer reports launches, landings and losses while on station.
#include <cstdio>
#include <cstring>

#include "craftops_common.h"
#include "engineering.h"
#include "shiftplan.h"

using namespace craftops;

namespace {

// Each report base has the interceptor number added: interceptor 2 reports its launch as 213 and
// its landing as 221.
constexpr int16_t kLaunchedReport = 211;     // + interceptor
constexpr int16_t kLandedReport = 219;
constexpr int16_t kEjectedReport = 223;
constexpr int16_t kPodRecoveredReport = 227;
constexpr int16_t kLostReport = 235;

constexpr int16_t kSystemLaunchFirst = 32;   // bays 0-1; 33 bays 2-3
constexpr int kFlightEngineers = kTradeGroupSize;
constexpr int kReadyingCrew = 2;             // engineers that count on one interceptor
constexpr int kEngineersOnDuty = 10;         // readying or on station after the plan
// Starting countdown with the combat officer on station; without him it is the base of 25 plus a
// draw.
constexpr int16_t kCombatOfficerTurnaround = 15;
constexpr int kTurnaroundBase = 25;
constexpr int kTurnaroundSpread = 11;
constexpr int kRecharge = 10;
// A full step of 10 from 91 would pass 100, so from here the step is the remainder: 90 takes 10,
// 95 takes 5.
constexpr int kTopUpFrom = 91;               // from here a recharge fills up to 100
// Below this charge a turnaround ends offline and a launch is refused.
constexpr int16_t kFlyingCharge = 10;
constexpr int kLaunchDrainBase = 5;
constexpr int kLaunchDrainSpread = 16;
// Interceptor systems that must not be destroyed for a flight.
constexpr int kReactor = 6;
// Indexes into the craft's own systems, not the ship's; one destroyed entry keeps the craft from
// becoming ready.
constexpr int kFlightSystems[] = {kReactor, 7, 9};
constexpr int16_t kPresetRowOfSead = 3;      // S.E.A.D. arms as S.A.D.
constexpr int kFamilyLetters = 3;

// The numbered failure texts share one buffer, valid until the next failure.
char failure_text[64];

// The text counts craft from 1, so interceptor 0 reads as INTERCEPTOR 1.
const char* interceptor_failure(int n, const char* reason) {
  std::snprintf(failure_text, sizeof failure_text, "INTERCEPTOR %d %s", n + 1, reason);
  return failure_text;
}

const char* bay_failure(int bay) {
  std::snprintf(failure_text, sizeof failure_text, "INTERCEPTOR BAY %d IS BADLY DAMAGED", bay + 1);
  return failure_text;
}

// Two neighbouring bays share a launch system, so losing it affects both: bay 3 gives 32 + 3 / 2 =
// 33.
int16_t launch_system_of_bay(int bay) { return static_cast<int16_t>(kSystemLaunchFirst + bay / 2); }

// The post itself carries the craft number as an offset, so the test spans one post for each
// carried craft.
bool is_readying(int16_t post) {
  return post >= kPostReadyingInterceptor && post < kPostReadyingInterceptor + kCarriedCraft;
}
bool is_on_station(int16_t post) { return post == kPostOnStation; }

// The WEAPONS name of a weapon item; null for an item without one.
const char* weapon_name(int code) {
  // Without the table or outside its rows the result is null, which makes ArmInterceptor skip the
  // search for a substitute.
  const int j = code - kFirstWeaponItem;
  return g_weapons_idx && j >= 0 && j < kWeaponRows ? g_weapons_idx[j].Name() : nullptr;
}

// Same family: the names begin alike, over the first three letters or the shorter name.
bool same_family(const char* a, const char* b) {
  // The length comes from a: a two-letter a is compared over two letters, while a b that ends
  // sooner differs at its terminator.
  const size_t letters = strnlen(a, kFamilyLetters);
  return std::strncmp(a, b, letters) == 0;
}

}  // namespace

// ---- Lookups ----

int16_t PlayerShip::FindPilotOf(int16_t n) const {
  if (!is_craft(n)) return kNoPerson;
  // The result counts from the first pilot, so callers add kFirstPilot to reach the roster. If two
  // hold the post, the lower index wins.
  for (int16_t i = 0; i < kPilots; ++i)
    if (roster[kFirstPilot + i] && holds_post(roster[kFirstPilot + i], static_cast<int16_t>(kPostPilot + n)))
      return i;
  return kNoPerson;
}

// Searches the same pilots as FindPilotOf and returns the same kind of index; the post looked for
// is what differs.
int16_t PlayerShip::FindCopilotOf(int16_t n) const {
  if (!is_craft(n)) return kNoPerson;
  for (int16_t i = 0; i < kPilots; ++i)
    if (roster[kFirstPilot + i] && holds_post(roster[kFirstPilot + i], static_cast<int16_t>(kPostCopilot + n)))
      return i;
  return kNoPerson;
}

// Holding the post is not enough here: the pilot must also be in the cockpit compartment of this
// craft. Launch and ejection rely on that stricter test.
int16_t PlayerShip::InterceptorPilot(int16_t n) const {
  const int16_t pilot = FindPilotOf(n);
  return pilot != kNoPerson && roster[kFirstPilot + pilot]->CompartmentId() == kCompartmentInterceptorFirst + n
             ? pilot
             : kNoPerson;
}

int16_t PlayerShip::InterceptorCopilot(int16_t n) const {
  const int16_t pilot = FindCopilotOf(n);
  return pilot != kNoPerson && roster[kFirstPilot + pilot]->CompartmentId() == kCompartmentInterceptorFirst + n
             ? pilot
             : kNoPerson;
}

// A result of 1 lets LaunchInterceptor go ahead without both pilots. A craft without a cockpit
// compartment counts as having no hostile.
int PlayerShip::HostileInInterceptor(int16_t n) const {
  ShipNode* cockpit = is_craft(n) ? Compartment(static_cast<int16_t>(kCompartmentInterceptorFirst + n)) : nullptr;
  if (!cockpit) return 0;
  for (const CrewMember* p : cockpit->Occupants())
    if (p->Flags() & kCrewHostile) return 1;
  return 0;
}

// Finds the k-th engineer, counted from 0, at this craft. Asking for k = 1 therefore tests whether
// at least two are there, and k = 0 whether there is one.
int16_t PlayerShip::FindReadyingEngineer(int16_t n, int16_t k) const {
  if (!is_craft(n)) return kNoPerson;
  int found = 0;
  for (int16_t i = 0; i < kFlightEngineers; ++i) {
    const CrewMember* p = roster[kFirstFlightEngineer + i];
    // The counter rises after a post has matched, so engineers at other posts do not use up a
    // place.
    if (p && p->Post() == kPostReadyingInterceptor + n && found++ == k) return i;
  }
  return kNoPerson;
}

// ---- Shared steps ----

void PlayerShip::TacticalReport(int16_t m) {
  if (PersonPost(kTacticalOfficer) == kPostOnStation) PostCommand(kTacticalOfficer, m);
}

// More than a query: repairs that no engineer attends are suspended on the way. True means that at
// least one repair is still being worked on, which keeps the craft in engineering.
bool PlayerShip::SuspendUnattendedRepairs(ShipSystem* craft_systems, int count) {
  bool repairing = false;
  for (int i = 0; i < count; ++i) {
    ShipSystem& s = craft_systems[i];
    if (s.Status() != kSystemUnderRepair) continue;
    if (CountEngineersAt(s.id) == 0) s.SetStatus(kSystemSuspended);
    else repairing = true;
  }
  return repairing;
}

uint32_t PlayerShip::CraftRepairTime(ShipSystem* craft_systems, int count) {
  uint32_t latest = 0;
  for (int i = 0; i < count; ++i) {
    const int32_t t = RepairCompletionTime(craft_systems[i].id);
    // The sign is tested before the cast, as a negative time would turn into a huge unsigned one.
    // With no repair time above zero the result stays 0.
    if (t > 0 && static_cast<uint32_t>(t) > latest) latest = static_cast<uint32_t>(t);
  }
  return latest;
}

// Launch and recharge test the systems of the bay the craft is in: after a landing in
// another bay the bay of its own number says nothing about it.
int PlayerShip::BayOf(int16_t n) const {
  for (int b = 0; b < kCarriedCraft; ++b)
    if (bay_interceptor[b] == n) return b;
  // A craft in no bay falls back to its own number, so callers get an index they can use without a
  // further test.
  return n;
}

// Reverses what take_bay did: clears the table entry and undocks the cockpit and systems from the
// bay. A craft that holds no bay is left as it is.
void PlayerShip::LeaveInterceptorBays(int16_t n) {
  ShipNode* cockpit = Compartment(static_cast<int16_t>(kCompartmentInterceptorFirst + n));
  for (int b = 0; b < kCarriedCraft; ++b) {
    if (bay_interceptor[b] != n) continue;
    bay_interceptor[b] = kFreeBay;
    undock(Compartment(static_cast<int16_t>(kCompartmentInterceptorBayFirst + b)), cockpit, interceptors[n].systems);
  }
}

// Engineers go back on station rather than off duty, so the shift plan can give them another
// craft.
void PlayerShip::ReleaseReadyingEngineers(int16_t n) {
  for (int i = 0; i < kFlightEngineers; ++i) {
    CrewMember* p = roster[kFirstFlightEngineer + i];
    if (p && p->Post() == kPostReadyingInterceptor + n) p->SetPost(kPostOnStation);
  }
}

namespace {

// The bay a landing interceptor takes: the best average of bay and launch system among the
// intact free bays, else the best bay system alone; -1 none.
int choose_bay(PlayerShip& ship) {
  // Starting from 0 with a strict comparison leaves out a bay whose average is 0 and gives ties to
  // the lower bay. Bay 80 with launch 40 scores 60 and beats 60 with 50, which scores 55.
  int best = -1, best_score = 0;
  for (int b = 0; b < kCarriedCraft; ++b) {
    const ShipSystem& bay = ship.systems[kSystemInterceptorBayFirst + b];
    const ShipSystem& launch = ship.systems[launch_system_of_bay(b)];
    if (bay.IsDestroyed() || launch.IsDestroyed() || is_craft(ship.bay_interceptor[b])) continue;
    const int score = (bay.Condition() + launch.Condition()) / 2;
    if (score > best_score) {
      best = b;
      best_score = score;
    }
  }
  if (best >= 0) return best;
  // Reached when the first pass found nothing, for example because the launch systems of the free
  // bays are destroyed. The craft can still land there, but LaunchInterceptor refuses it while
  // that launch system stays destroyed.
  int best_condition = 0;
  for (int b = 0; b < kCarriedCraft; ++b) {
    const ShipSystem& bay = ship.systems[kSystemInterceptorBayFirst + b];
    if (bay.IsDestroyed() || is_craft(ship.bay_interceptor[b])) continue;
    if (bay.Condition() > best_condition) {
      best = b;
      best_condition = bay.Condition();
    }
  }
  return best;
}

// Puts interceptor n in a bay: true when it is in one. One in a bay already stays there, so
// that its compartment never hangs from two bays.
bool take_bay(PlayerShip& ship, int16_t n) {
  for (uint8_t held : ship.bay_interceptor)
    if (held == n) return true;
  const int b = choose_bay(ship);
  if (b < 0) return false;
  // The table entry and the docking belong together: BayOf and LeaveInterceptorBays go by the
  // table to find the bay where the cockpit hangs.
  ship.bay_interceptor[b] = static_cast<uint8_t>(n);
  dock(ship.Compartment(static_cast<int16_t>(kCompartmentInterceptorBayFirst + b)),
       ship.Compartment(static_cast<int16_t>(kCompartmentInterceptorFirst + n)), ship.interceptors[n].systems);
  return true;
}

}  // namespace

// ---- Landing and turnaround ----

int PlayerShip::FreeInterceptorBay() { return choose_bay(*this); }

// Places the craft without the deck and power tests of RecoverInterceptor and starts no
// turnaround. If no bay can be had, nothing changes and the caller is not told.
void PlayerShip::AssignInterceptorBay(int16_t n) {
  if (is_craft(n)) take_bay(*this, n);
}

// Null means that the craft landed; otherwise the text gives the reason. The tests come before
// take_bay, so a refused landing leaves the bays as they were.
const char* PlayerShip::RecoverInterceptor(int16_t n) {
  if (!is_craft(n)) return "NO INTERCEPTOR BAYS ARE AVAILABLE";
  if (systems[kSystemFlightDeck].IsDestroyed()) return "FLIGHT DECK IS BADLY DAMAGED";
  if (PowerLevel(kConsumerLaunchControl) == 0) return "LAUNCH CONTROL NEEDS POWER";
  if (!take_bay(*this, n)) return "NO INTERCEPTOR BAYS ARE AVAILABLE";
  TacticalReport(static_cast<int16_t>(kLandedReport + n));
  PrepareInterceptor(n);
  return nullptr;
}

void PlayerShip::PrepareInterceptor(int16_t n) {
  if (!is_craft(n)) return;
  InterceptorRecord& craft = interceptors[n];
  const int countdown =
      OnStation(kCombatOfficer) ? kCombatOfficerTurnaround : kTurnaroundBase + ship_draw(kTurnaroundSpread);
  craft.StartReadying(countdown);
  // The plan runs before the test below, so that it can first put engineers on the craft that has
  // just started readying.
  if (PersonPost(kChiefEngineer) == kPostOnStation) RotateFlightEngineers();
  // Nobody is working on it, so it waits offline; ServiceInterceptor tries again on a later call
  // while the launch system is intact.
  if (craft.state == kCraftReadying && FindReadyingEngineer(n, 0) == kNoPerson) craft.state = kCraftOffline;
}

// Advances the turnaround by one step. Engineering and offline craft are sent back through
// PrepareInterceptor when they may start, a readying craft is recharged and counted down, and
// other states are left alone.
void PlayerShip::ServiceInterceptor(int16_t n, int16_t step) {
  if (!is_craft(n)) return;
  InterceptorRecord& craft = interceptors[n];
  const bool launch_intact = !systems[launch_system_of_bay(BayOf(n))].IsDestroyed();
  switch (craft.state) {
    case kCraftEngineering:
      if (!SuspendUnattendedRepairs(craft.systems, kInterceptorSystems)) PrepareInterceptor(n);
      return;
    case kCraftOffline:
      if (launch_intact) PrepareInterceptor(n);
      return;
    case kCraftReadying:
      break;
    default:
      return;
  }

  if (FindReadyingEngineer(n, 0) == kNoPerson) {
    craft.state = kCraftOffline;
    return;
  }
  int recharged = 0;
  const int fuel = ItemCount(kItemFuel);
  if (launch_intact && fuel > 0) {
    // The reactor's condition limits its charge, though a step may pass it: with condition 55, a
    // charge of 50 goes to 60 and the next service sets it back to 55.
    const int ceiling = craft.systems[kReactor].Condition();
    if (craft.reactor_charge < ceiling) {
      int l = craft.reactor_charge >= kTopUpFrom ? 100 - craft.reactor_charge : kRecharge;
      // Each point of charge costs one unit of fuel, so the stock limits the step too: 4 units
      // left give 4 points.
      if (l > fuel) l = fuel;
      if (l < 0) l = 0;  // a charge above 100 from a damaged record
      craft.reactor_charge = static_cast<int16_t>(craft.reactor_charge + l);
      AddItems(kItemFuel, static_cast<int16_t>(-l));
      recharged = l;
    } else {
      craft.reactor_charge = static_cast<int16_t>(ceiling);
    }
  }
  // Each of up to two engineers takes off a full step, so two bring 15 down to 13 with a step of
  // 1. The test for a positive countdown is repeated for the second.
  for (int16_t k = 0; k < kReadyingCrew; ++k)
    if (FindReadyingEngineer(n, k) != kNoPerson && craft.readying_countdown > 0)
      craft.readying_countdown = static_cast<int16_t>(craft.readying_countdown - step);
  // The turnaround ends on a service that finds the countdown run out and adds no charge. With no
  // fuel left nothing is added, so the craft goes on to the tests below with the charge it has.
  if (craft.readying_countdown >= 1 || recharged != 0) return;

  bool grounded = craft.reactor_charge < kFlyingCharge;
  for (int i : kFlightSystems) grounded = grounded || craft.systems[i].IsDestroyed();
  if (grounded) {
    craft.state = kCraftOffline;
  } else {
    craft.state = kCraftReady;
    // Without the tactical officer on station the craft becomes ready with whatever its hardpoints
    // already hold.
    if (PersonPost(kTacticalOfficer) == kPostOnStation) ArmInterceptor(n);
  }
  ReleaseReadyingEngineers(n);
  // Comes last because it overrides ready or offline: a repair that engineers still attend puts
  // the craft into engineering.
  if (SuspendUnattendedRepairs(craft.systems, kInterceptorSystems)) craft.state = kCraftEngineering;
}

// Gives the expected end of readying or repair; 0 goes into the conversion when nobody is readying
// the craft or its state has no such end.
uint32_t PlayerShip::InterceptorReadyTime(int16_t n) {
  if (!is_craft(n)) return 0;
  const InterceptorRecord& craft = interceptors[n];
  uint32_t t = 0;
  if (craft.state == kCraftReadying) {
    const int k = FindReadyingEngineer(n, 1) != kNoPerson ? 2 : FindReadyingEngineer(n, 0) != kNoPerson ? 1 : 0;
    // Two engineers halve the wait: at clock 1000 a countdown of 15 gives 1000 + 15 / 2 = 1007.
    // Recharging that outlasts the countdown is not included.
    if (k > 0) t = static_cast<uint32_t>(clock + craft.readying_countdown / k);
  } else if (craft.state == kCraftEngineering) {
    t = CraftRepairTime(interceptors[n].systems, kInterceptorSystems);
  }
  return as_seen_in_cycle(t);
}

// ---- Launch and loss ----

const char* PlayerShip::LaunchInterceptor(int16_t n) {
  // Null means launched. The tests below run before the craft leaves its bay, so a refusal keeps
  // it there, though two of them still change its charge or state.
  if (!is_craft(n)) return interceptor_failure(n, "IS NOT ABOARD");
  InterceptorRecord& craft = interceptors[n];
  if (const char* reason = state_reason(craft.state)) return interceptor_failure(n, reason);

  const int16_t pilot = InterceptorPilot(n), copilot = InterceptorCopilot(n);
  const bool crewed = pilot != kNoPerson && copilot != kNoPerson;
  // A hostile in the cockpit stands in for the crew, so the craft can leave with one pilot or
  // none.
  if (!crewed && !HostileInInterceptor(n)) return interceptor_failure(n, "IS MISSING PILOT(S)");
  const int bay = BayOf(n);
  if (systems[kSystemInterceptorBayFirst + bay].IsDestroyed()) return bay_failure(bay);
  if (systems[kSystemFlightDeck].IsDestroyed()) return "FLIGHT DECK IS BADLY DAMAGED";
  if (PowerLevel(kConsumerLaunchControl) == 0) return "LAUNCH CONTROL NEEDS POWER";
  if (systems[launch_system_of_bay(bay)].IsDestroyed()) {
    // The failed attempt still costs charge, floored at 0: with 20 left and a draw of 7, 20 - (5 +
    // 7) leaves 8.
    const int charge = craft.reactor_charge - (kLaunchDrainBase + ship_draw(kLaunchDrainSpread));
    craft.reactor_charge = static_cast<int16_t>(charge > 0 ? charge : 0);
    return interceptor_failure(n, "LAUNCH SYSTEM IS BADLY DAMAGED");
  }
  if (craft.reactor_charge < kFlyingCharge) {
    // Offline is the state from which ServiceInterceptor starts a new turnaround, and with it the
    // recharge.
    craft.state = kCraftOffline;
    return interceptor_failure(n, "IC REACTOR POWER LESS THAN 10");
  }

  // The engineers and the bay are given up before the craft counts as deployed; otherwise the
  // posts would stay tied to a craft that has gone and the bay would stay taken.
  ReleaseReadyingEngineers(n);
  LeaveInterceptorBays(n);
  craft.state = kCraftDeployed;
  // Either index can be kNoPerson after a launch by a hostile, so each is tested before the roster
  // is used.
  for (const int16_t i : {pilot, copilot})
    if (i != kNoPerson)
      if (auto* p = dynamic_cast<Pilot*>(roster[kFirstPilot + i])) p->AddSortie();
  // A craft taken by a hostile without both pilots aboard leaves without a report.
  if (crewed) TacticalReport(static_cast<int16_t>(kLaunchedReport + n));
  return nullptr;
}

void PlayerShip::DestroyInterceptor(int16_t n) {
  if (!is_craft(n)) return;
  interceptors[n].state = kCraftDestroyed;
  // In the arena the loss stops at the state: occupants, engineers and bays are untouched and no
  // report is made.
  if (assignment == kAssignmentArena) return;
  if (ShipNode* cockpit = Compartment(static_cast<int16_t>(kCompartmentInterceptorFirst + n))) cockpit->KillAll(-1);
  // A launched craft has already given up its bay and engineers, so this clean-up concerns one
  // destroyed aboard.
  bool in_bay = false;
  for (uint8_t held : bay_interceptor) in_bay = in_bay || held == n;
  if (in_bay) {
    ReleaseReadyingEngineers(n);
    LeaveInterceptorBays(n);
  }
  TacticalReport(static_cast<int16_t>(kLostReport + n));
}

void PlayerShip::EjectInterceptorCrew(int16_t n) {
  if (!is_craft(n)) return;
  interceptors[n].state = kCraftEjected;
  // Both are looked up before the loop, since it overwrites the posts by which they are found.
  // Someone assigned to the craft but not in its cockpit does not eject.
  const int16_t pilot = InterceptorPilot(n), copilot = InterceptorCopilot(n);
  // The new post keeps the craft number, by which RecoverEvacPod and LoseEvacPod later find this
  // crew.
  for (const int16_t i : {pilot, copilot})
    if (i != kNoPerson) roster[kFirstPilot + i]->SetPost(static_cast<int16_t>(kPostEvacuationPod + n));
  TacticalReport(static_cast<int16_t>(kEjectedReport + n));
}

void PlayerShip::RecoverEvacPod(int16_t n) {
  if (!is_craft(n)) return;
  ShipNode* deck = Compartment(kCompartmentFlightDeck);
  for (int i = 0; i < kPilots; ++i) {
    CrewMember* p = roster[kFirstPilot + i];
    // Inactive crew are passed over and keep both their place and their post.
    if (!p || !p->IsActive() || p->Post() != kPostEvacuationPod + n) continue;
    // Taken out of the old compartment before being placed on the deck, so that nobody is listed
    // as an occupant of both.
    if (ShipNode* here = p->Location()) here->RemovePerson(p);
    if (deck) p->PlaceIn(deck);
    p->SetPost(kPostOffDuty);
  }
  // The pod brings back the crew, not the craft, which counts as destroyed from here on.
  interceptors[n].state = kCraftDestroyed;
  TacticalReport(static_cast<int16_t>(kPodRecoveredReport + n));
}

// Unlike the recovery, this takes everyone with the pod's post, active or not, and makes no
// report.
void PlayerShip::LoseEvacPod(int16_t n) {
  if (!is_craft(n)) return;
  for (int i = 0; i < kPilots; ++i) {
    CrewMember* p = roster[kFirstPilot + i];
    if (p && p->Post() == kPostEvacuationPod + n) p->Die();
  }
  interceptors[n].state = kCraftDestroyed;
}

void PlayerShip::DamageInterceptorSystem(int16_t n, int16_t s, int amount) {
  if (!is_craft(n) || s < 0 || s >= kInterceptorSystems) return;
  // Clamps the amount to 0 to 100, so 130 counts as 100 and -5 as 0. The occupants get the same
  // clamped value when the hull is hit.
  const int a = amount > 100 ? 100 : amount < 0 ? 0 : amount;
  interceptors[n].systems[s].Damage(a);
  if (s == kInterceptorHull)
    if (ShipNode* cockpit = Compartment(static_cast<int16_t>(kCompartmentInterceptorFirst + n)))
      cockpit->InjureOccupants(a);
}

// ---- Arming ----

void PlayerShip::ArmInterceptor(int16_t n) {
  if (!is_craft(n)) return;
  InterceptorRecord& craft = interceptors[n];
  // Manual arming keeps the player's own choice, and a deployed craft is out of reach of the
  // stores.
  if (craft.arming_mode == kCraftManual || craft.state == kCraftDeployed) return;
  // Guards the table index below; a mission out of range leaves the hardpoints as they are.
  if (craft.mission < 0 || craft.mission >= kMissionTypes) return;
  const int row = craft.mission == 6 ? kPresetRowOfSead : craft.mission;

  for (int h = 0; h < kHardpoints; ++h) {
    const uint16_t fitted = craft.hardpoints[h];
    const uint16_t wanted = kHardpointPresets[row][h];
    if (fitted == wanted) continue;
    // The old weapon has to fit back into the stores before it may come off; if it does not, this
    // hardpoint keeps it.
    if (fitted != kNoItem && ItemOverflow(static_cast<int16_t>(fitted), 1) != 0) continue;
    uint16_t choice = kNoItem;
    if (ItemCount(static_cast<int16_t>(wanted)) > 0) {
      choice = wanted;
    } else if (const char* family = weapon_name(wanted)) {
      // With the wanted weapon out of stock, the first of its family in table order that is in
      // stock takes its place.
      for (int j = 0; j < kWeaponRows && choice == kNoItem; ++j) {
        const auto code = static_cast<uint16_t>(kFirstWeaponItem + j);
        if (same_family(family, weapon_name(code)) && ItemCount(static_cast<int16_t>(code)) > 0) choice = code;
      }
    }
    // Nothing suitable is in stock, so the fitted weapon stays on rather than leaving the
    // hardpoint empty.
    if (choice == kNoItem) continue;
    if (fitted != kNoItem) AddItems(static_cast<int16_t>(fitted), 1);
    AddItems(static_cast<int16_t>(choice), -1);
    craft.hardpoints[h] = choice;
  }
}

// ---- The flight engineers' shift plan ----

void PlayerShip::RotateFlightEngineers() {
  using namespace shift;
  ShiftPlan plan(*this, kFirstFlightEngineer, kFlightEngineers, is_on_station, is_readying);
  // Two engineers on each readying interceptor; the others' engineers leave it.
  for (int16_t n = 0; n < kCarriedCraft; ++n) {
    const auto post = static_cast<int16_t>(kPostReadyingInterceptor + n);
    switch (interceptors[n].state) {
      case kCraftReadying:
        // Fit engineers on station go first, then rested ones, until a second is found at the
        // craft. Lower craft numbers are served first: with three engineers free and two unstaffed
        // craft readying, the first gets two and the other one.
        for (Shift from : {kOnFit, kRested})
          while (plan.Count(from) > 0 && FindReadyingEngineer(n, 1) == kNoPerson) plan.Move(plan.Pick(from), post);
        break;
      case kCraftReady:
      case kCraftEngineering:
      case kCraftOffline:
        // The second engineer is moved before the first. In the other order, moving the first
        // would make the second number 0, and the lookup for number 1 would miss him.
        for (int16_t k : {int16_t{1}, int16_t{0}}) {
          const int16_t i = FindReadyingEngineer(n, k);
          if (i == kNoPerson) continue;
          plan.Move(i, is_tired(*roster[kFirstFlightEngineer + i]) ? kPostOffDuty : kPostOnStation);
        }
        break;
      default:
        break;
    }
  }
  plan.RelieveTiredWorkers();
  plan.MoveAll(kOnTired, kPostOffDuty);
  // Tops up from the rested until ten are on station or working: 4 on station and 3 working call
  // for three more. The tired on station have just been sent off and are not counted.
  while (plan.Count(kOnFit) + plan.Count(kWorkFit) + plan.Count(kWorkTired) < kEngineersOnDuty &&
         plan.Count(kRested) > 0)
    plan.Move(plan.Pick(kRested), kPostOnStation);
}
