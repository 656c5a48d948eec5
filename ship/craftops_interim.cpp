// Interim operations of the carried craft: what the engineering, the roster, the chief
// engineer's duty check and the hits and losses in flight use of them.
// A craft's loss marks it destroyed and damage to one of its systems is that system's own
// damage (conditions fall, never below 0), without the people inside, the bays and the
// reports. An ejected crew takes the pod posts and dies with a lost pod; a drone loses
// condition until a hit would leave 14 or less, which destroys it and drops it from its
// shuttle. A launch leaves the bay when the craft is ready and crewed (pilots or a hijacker
// in an interceptor, an assigned person or a hijacker in a shuttle), without the bay,
// flight-deck, power and charge checks or the reports. A recovery only makes the record READY
// again (no bay, refit or reports), a picked-up pod only marks the interceptor destroyed (its
// crew stays on the pod posts), and a vehicle goes down from its shuttle and back onto it by
// the record states alone (no cargo weight check). The flight engineers keep their
// posts (no shift plan). The seat and crew lookups and a shuttle's free cargo are the full
// rules, and so are the lookups of the pilots inside an interceptor. Arming an interceptor
// leaves its hardpoints as they are (nothing is exchanged with the stores). Replaced when the
// interceptor and shuttle operations are built.
#include <cstdio>

#include "crew.h"
#include "databases.h"
#include "playership.h"
#include "shipnode.h"

namespace {

constexpr int kShuttleCargoCapacity = 2000;
constexpr uint16_t kCarriedAtvItem = 98;
constexpr uint16_t kCarriedDroneItem = 188;
constexpr int kShuttleCrewMax = 20;

// The launches' failure texts share one buffer.
const char* failure(const char* craft, int n, const char* reason) {
  static char text[64];
  std::snprintf(text, sizeof text, "%s %d %s", craft, n + 1, reason);
  return text;
}

const char* state_failure(const char* craft, int n, int16_t state) {
  switch (state) {
    case kCraftDestroyed:
    case kCraftEjected: return failure(craft, n, "IS DESTROYED");
    case kCraftReadying: return failure(craft, n, "IS STILL READYING");
    case kCraftEngineering: return failure(craft, n, "IS UNDER REPAIR");
    case kCraftOffline: return failure(craft, n, "IS OFFLINE");
    case kCraftDeployed: return failure(craft, n, "IS ALREADY DEPLOYED");
    case kCraftStolen: return failure(craft, n, "IS STOLEN");
    default: return failure(craft, n, "IS NOT READY");
  }
}

bool hostile_inside(ShipNode* node) {
  if (!node) return false;
  for (const CrewMember* p : node->Occupants())
    if (p->Flags() & kCrewHostile) return true;
  return false;
}

bool holds_post(const CrewMember* p, int16_t post) {
  return p->Post() == post || p->PreviousPost() == post || p->PostBefore() == post;
}

// The slot of the k-th person, in slot order, that belongs to a craft: by one of its two
// posts, or as a hostile inside its compartment.
int16_t find_crew(const PlayerShip& ship, int16_t post_a, int16_t post_b, int16_t compartment,
                  int16_t k) {
  int found = 0;
  for (int16_t slot = 0; slot < kRosterSlots; ++slot) {
    const CrewMember* p = ship.roster[slot];
    if (!p) continue;
    const bool crew = holds_post(p, post_a) || holds_post(p, post_b) ||
                      ((p->Flags() & kCrewHostile) && p->CompartmentId() == compartment);
    if (crew && found++ == k) return slot;
  }
  return kNoPerson;
}

int weight_of(int code) { return g_items_idx ? g_items_idx[code].Weight() : 0; }

}  // namespace

void PlayerShip::DestroyInterceptor(int16_t n) {
  if (n >= 0 && n < kCarriedCraft) interceptors[n].state = kCraftDestroyed;
}

void PlayerShip::DamageInterceptorSystem(int16_t n, int16_t s, int amount) {
  if (n < 0 || n >= kCarriedCraft || s < 0 || s >= kInterceptorSystems) return;
  interceptors[n].systems[s].Damage(amount > 100 ? 100 : amount);
}

void PlayerShip::DestroyShuttle(int16_t n) {
  if (n >= 0 && n < kCarriedCraft) shuttles[n].state = kCraftDestroyed;
}

void PlayerShip::DamageShuttleSystem(int16_t n, int16_t s, int amount) {
  if (n < 0 || n >= kCarriedCraft || s < 0 || s >= kShuttleSystems) return;
  shuttles[n].systems[s].Damage(amount > 100 ? 100 : amount);
}

void PlayerShip::DestroyAtv(int16_t n) {
  if (n >= 0 && n < kCarriedCraft) atvs[n].state = kCraftDestroyed;
}

void PlayerShip::DamageAtvSystem(int16_t n, int16_t s, int amount) {
  if (n < 0 || n >= kCarriedCraft || s < 0 || s >= kAtvSystems) return;
  atvs[n].systems[s].Damage(amount > 100 ? 100 : amount);
}

void PlayerShip::DamageDrone(int16_t n, int amount) {
  if (n < 0 || n >= kCarriedCraft) return;
  DroneRecord& drone = drones[n];
  if (drone.state == kCraftDestroyed) return;
  if (drone.condition - amount > kDestroyedBelow - 1) {
    drone.condition = static_cast<uint8_t>(drone.condition - amount);
    return;
  }
  drone.state = kCraftDestroyed;
  for (ShuttleRecord& s : shuttles)
    if (s.drone == n) s.drone = kNoCarriedCraft;
}

void PlayerShip::ArmInterceptor(int16_t) {}

void PlayerShip::EjectInterceptorCrew(int16_t n) {
  if (n < 0 || n >= kCarriedCraft) return;
  interceptors[n].state = kCraftEjected;
  const int16_t pilot = InterceptorPilot(n), copilot = InterceptorCopilot(n);
  for (const int16_t i : {pilot, copilot})
    if (i != kNoPerson) roster[kFirstPilot + i]->SetPost(static_cast<int16_t>(kPostEvacuationPod + n));
}

void PlayerShip::LoseEvacPod(int16_t n) {
  if (n < 0 || n >= kCarriedCraft) return;
  for (int16_t i = 0; i < kPilots; ++i)
    if (roster[kFirstPilot + i] && roster[kFirstPilot + i]->Post() == kPostEvacuationPod + n)
      KillPerson(static_cast<int16_t>(kFirstPilot + i));
  interceptors[n].state = kCraftDestroyed;
}

int16_t PlayerShip::FindPilotOf(int16_t n) const {
  for (int16_t i = 0; i < kPilots; ++i)
    if (roster[kFirstPilot + i] && holds_post(roster[kFirstPilot + i], kPostPilot + n)) return i;
  return kNoPerson;
}

int16_t PlayerShip::FindCopilotOf(int16_t n) const {
  for (int16_t i = 0; i < kPilots; ++i)
    if (roster[kFirstPilot + i] && holds_post(roster[kFirstPilot + i], kPostCopilot + n)) return i;
  return kNoPerson;
}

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

int16_t PlayerShip::FindShuttleCrew(int16_t n, int16_t k) const {
  return find_crew(*this, static_cast<int16_t>(kPostShuttle + n),
                   static_cast<int16_t>(kPostHijacker + n),
                   static_cast<int16_t>(kCompartmentShuttleFirst + n), k);
}

int16_t PlayerShip::FindAtvCrew(int16_t atv, int16_t k) const {
  return find_crew(*this, static_cast<int16_t>(kPostAtv + atv), static_cast<int16_t>(kPostAtv + atv),
                   static_cast<int16_t>(kCompartmentAtvFirst + atv), k);
}

int16_t PlayerShip::ShuttleFreeCargo(int16_t n) const {
  if (n < 0 || n >= kCarriedCraft) return 0;
  const ShuttleRecord& s = shuttles[n];
  int free = kShuttleCargoCapacity;
  for (int code = 0; code < kCargoCodes; ++code) free -= s.cargo[code] * weight_of(code);
  if (s.atv < kCarriedCraft) free -= weight_of(kCarriedAtvItem);
  if (s.drone < kCarriedCraft) free -= weight_of(kCarriedDroneItem);
  return static_cast<int16_t>(free);
}

const char* PlayerShip::LaunchInterceptor(int16_t n) {
  if (n < 0 || n >= kCarriedCraft) return failure("INTERCEPTOR", n, "IS NOT READY");
  InterceptorRecord& craft = interceptors[n];
  if (craft.state != kCraftReady) return state_failure("INTERCEPTOR", n, craft.state);
  ShipNode* cockpit = Compartment(static_cast<int16_t>(kCompartmentInterceptorFirst + n));
  const bool crewed = InterceptorPilot(n) != kNoPerson && InterceptorCopilot(n) != kNoPerson;
  if (!crewed && !hostile_inside(cockpit))
    return failure("INTERCEPTOR", n, "IS MISSING PILOT(S)");

  for (int b = 0; b < kCarriedCraft; ++b) {
    if (bay_interceptor[b] != n) continue;
    bay_interceptor[b] = kFreeBay;
    if (ShipNode* bay = Compartment(static_cast<int16_t>(kCompartmentInterceptorBayFirst + b))) {
      bay->RemoveNeighbour(cockpit);
      if (cockpit) cockpit->RemoveNeighbour(bay);
      for (ShipSystem& s : craft.systems) bay->RemoveSystem(&s);
    }
  }
  craft.state = kCraftDeployed;
  return nullptr;
}

const char* PlayerShip::LaunchShuttle(int16_t n) {
  if (n < 0 || n >= kCarriedCraft) return failure("SHUTTLE", n, "IS NOT READY");
  ShuttleRecord& craft = shuttles[n];
  if (craft.state != kCraftReady) return state_failure("SHUTTLE", n, craft.state);
  const int16_t cabin_id = static_cast<int16_t>(kCompartmentShuttleFirst + n);
  int16_t crew[kShuttleCrewMax];
  int count = 0;
  bool aboard = false;
  for (int16_t k = 0; k < kShuttleCrewMax; ++k) {
    const int16_t slot = FindShuttleCrew(n, k);
    if (slot == kNoPerson) break;
    crew[count++] = slot;
    aboard = aboard || roster[slot]->CompartmentId() == cabin_id;
  }
  if (!aboard) return failure("SHUTTLE", n, "HAS NO CREW ON BOARD");
  for (int i = 0; i < count; ++i)
    if (roster[crew[i]]->CompartmentId() != cabin_id)
      roster[crew[i]]->ReleasePost(static_cast<int16_t>(kPostShuttle + n));

  craft.state = kCraftDeployed;
  ShipNode* bay = Compartment(kCompartmentShuttleLaunchBay);
  ShipNode* cabin = Compartment(cabin_id);
  if (!bay) return nullptr;
  for (ShipSystem& s : craft.systems) bay->RemoveSystem(&s);
  if (craft.atv < kCarriedCraft) {
    for (ShipSystem& s : atvs[craft.atv].systems) bay->RemoveSystem(&s);
    if (ShipNode* vehicle = Compartment(static_cast<int16_t>(kCompartmentAtvFirst + craft.atv))) {
      bay->RemoveNeighbour(vehicle);
      vehicle->RemoveNeighbour(bay);
    }
  }
  if (cabin) {
    bay->RemoveNeighbour(cabin);
    cabin->RemoveNeighbour(bay);
  }
  return nullptr;
}

const char* PlayerShip::RecoverInterceptor(int16_t n) {
  if (n >= 0 && n < kCarriedCraft) interceptors[n].state = kCraftReady;
  return nullptr;
}

const char* PlayerShip::RecoverShuttle(int16_t n) {
  if (n >= 0 && n < kCarriedCraft) shuttles[n].state = kCraftReady;
  return nullptr;
}

void PlayerShip::RecoverEvacPod(int16_t n) {
  if (n >= 0 && n < kCarriedCraft) interceptors[n].state = kCraftDestroyed;
}

void PlayerShip::DeployAtv(int16_t n, int16_t location) {
  if (n < 0 || n >= kCarriedCraft || shuttles[n].atv >= kCarriedCraft) return;
  AtvRecord& atv = atvs[shuttles[n].atv];
  atv.state = kCraftDeployed;
  atv.location = location;
  shuttles[n].atv = kNoCarriedCraft;
}

int PlayerShip::LoadAtvOnShuttle(int16_t atv, int16_t n) {
  if (atv < 0 || atv >= kCarriedCraft || n < 0 || n >= kCarriedCraft) return 1;
  if (atvs[atv].state != kCraftDeployed || shuttles[n].atv < kCarriedCraft) return 1;
  shuttles[n].atv = static_cast<uint8_t>(atv);
  atvs[atv].state = kCraftReady;
  return 0;
}

void PlayerShip::RotateFlightEngineers() {}
