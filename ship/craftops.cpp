// The shuttles, their all-terrain vehicles and mining drones, and the transporter: launch and
// docking in the shuttle launch bay, losses and damage, teams, vehicles and drones set down
// at a location and taken back, crew moves between a shuttle and its vehicle, the crew
// lookups, free cargo, repair supervision and the texts of the screens.
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <vector>

#include "craftops_common.h"
#include "engineering.h"
#include "shipdraw.h"

using namespace craftops;

namespace {

// The shuttle's index is added to these three report numbers: the shuttle with index 2 reports its
// launch as 253, its docking as 261 and its loss as 265.
constexpr int16_t kShuttleLaunchedReport = 251;  // + shuttle
constexpr int16_t kShuttleDockedReport = 259;
constexpr int16_t kShuttleDestroyedReport = 263;

constexpr int16_t kSystemTacticalComputer = 12;
constexpr int16_t kConsumerTransporter = 16;
constexpr int16_t kAtvHull = 13;
constexpr int kShuttleCargoCapacity = 2000;
constexpr int kAtvCargoCapacity = 500;
// The item codes whose weights ShuttleFreeCargo charges for a carried vehicle or drone, and which
// the loading methods compare with the free cargo.
constexpr int16_t kCarriedAtvItem = 98;
constexpr int16_t kCarriedDroneItem = 188;
constexpr int kShuttleCrewMax = 20;
constexpr int kAtvCrewMax = 4;
constexpr int kSafeTransport = 25;     // above this condition nobody dies in the beam
constexpr int kTransportOdds = 10;     // else one in ten dies
constexpr int kLastSlotOnStation = 8;  // beamed up: officers and visitors on station
constexpr int kFirstSlotOnStation = 157;

// The failure texts of launch and docking share one buffer, valid until the next failure.
char failure_text[64];

const char* shuttle_failure(int n, const char* reason) {
  // Indexes count from 0 and the texts from 1, so index 0 reads "SHUTTLE 1".
  std::snprintf(failure_text, sizeof failure_text, "SHUTTLE %d %s", n + 1, reason);
  return failure_text;
}

const char* shuttle_plain_failure(const char* reason) {
  std::snprintf(failure_text, sizeof failure_text, "%s", reason);
  return failure_text;
}

const char* location_name(int16_t location) {
  return g_navdata_names ? g_navdata_names->Lookup(static_cast<uint16_t>(location)) : "UNKNOWN";
}

// The k-th person, in slot order, of a craft's crew: by a post held now or before, or as a
// hostile inside its compartment.
int16_t find_crew(const PlayerShip& ship, int16_t post_a, int16_t post_b, int16_t compartment, int16_t k) {
  // k counts matches from 0, and found rises only on a match because && stops early otherwise.
  // With matches in slots 3, 9 and 12, k = 1 passes slot 3 and returns 9. A caller can therefore
  // walk k upwards until kNoPerson, or test for a full craft by asking for its last place.
  int found = 0;
  for (int16_t slot = 0; slot < kRosterSlots; ++slot) {
    const CrewMember* p = ship.roster[slot];
    if (!p) continue;
    const bool crew = holds_post(p, post_a) || holds_post(p, post_b) ||
                      (compartment >= 0 && (p->Flags() & kCrewHostile) && p->CompartmentId() == compartment);
    if (crew && found++ == k) return slot;
  }
  return kNoPerson;
}

// Free cargo weight is summed wide and kept within 16 bits, so that an overload stays
// negative however large (counts from a file may be anything).
int64_t cargo_weight(const int16_t (&cargo)[kCargoCodes]) {
  int64_t sum = 0;
  for (int code = 0; code < kCargoCodes; ++code) sum += int64_t{cargo[code]} * item_weight(code);
  return sum;
}

// A plain cast would wrap: -40000 would come out as 25536, an overload posing as free room. Here
// it becomes -32768.
int16_t within_int16(int64_t v) {
  return static_cast<int16_t>(v < INT16_MIN ? INT16_MIN : v > INT16_MAX ? INT16_MAX : v);
}

// A hit on the craft's hold: every count loses a drawn share of a/3 to 2a/3 percent.
void lose_cargo(int16_t (&cargo)[kCargoCodes], int a) {
  for (int16_t& c : cargo)
    if (c > 0) c = static_cast<int16_t>(c - (a / 3 + ship_draw(a / 3)) * c / 100);
}

// Damage amounts are kept within 0 to 100 before they are used as percentages or taken off a
// condition.
int capped(int amount) { return amount > 100 ? 100 : amount < 0 ? 0 : amount; }

// Out of wherever the person is listed, into a compartment.
void move_person(CrewMember* p, ShipNode* to) {
  // The person leaves the old compartment before entering the new one, so two lists do not hold
  // the same person. With a null target the person ends up in no compartment.
  if (ShipNode* here = p->Location()) here->RemovePerson(p);
  if (to) to->AddPerson(p);
}

// People on a post, in slot order, who are in a compartment with an away location.
std::vector<CrewMember*> waiting(PlayerShip& ship, int16_t post, int16_t compartment, int16_t location) {
  // The location separates teams of the same craft left at different places. Callers move the
  // people after the search is complete.
  std::vector<CrewMember*> found;
  for (CrewMember* p : ship.roster)
    if (p && p->Post() == post && p->CompartmentId() == compartment && p->AwayLocation() == location)
      found.push_back(p);
  return found;
}

// The people inside a compartment as they are now: the moves change the list.
std::vector<CrewMember*> occupants(ShipNode* node) {
  std::vector<CrewMember*> found;
  if (node)
    for (CrewMember* p : node->Occupants()) found.push_back(p);
  return found;
}

void set_away(CrewMember* p, int16_t location, int16_t order, ShipNode* planet) {
  p->SetPost(kPostAway);
  p->SetAwayLocation(location);
  // Only the low byte of the order is kept. The location and order stay with the person, so they
  // no longer depend on the craft's record.
  p->SetDeployParam(static_cast<int16_t>(order & 0xff));
  move_person(p, planet);
}

}  // namespace

// ---- The shuttle launch bay ----

void PlayerShip::LinkShuttleToBay(int16_t n) {
  // Nothing is joined to a destroyed bay. The shuttle's state is left alone, so a caller that
  // needs it ready must set that itself.
  if (!is_craft(n) || systems[kSystemShuttleLaunchBay].IsDestroyed()) return;
  dock(Compartment(kCompartmentShuttleLaunchBay), Compartment(static_cast<int16_t>(kCompartmentShuttleFirst + n)),
       shuttles[n].systems);
}

void PlayerShip::LinkAtvToBay(int16_t n) {
  if (!is_craft(n) || systems[kSystemShuttleLaunchBay].IsDestroyed()) return;
  dock(Compartment(kCompartmentShuttleLaunchBay), Compartment(static_cast<int16_t>(kCompartmentAtvFirst + n)),
       atvs[n].systems);
}

// Unlike LinkAtvToBay this also marks the vehicle ready, and it does not look at the bay's
// condition.
void PlayerShip::DockAtv(int16_t n) {
  if (!is_craft(n)) return;
  dock(Compartment(kCompartmentShuttleLaunchBay), Compartment(static_cast<int16_t>(kCompartmentAtvFirst + n)),
       atvs[n].systems);
  atvs[n].state = kCraftReady;
}

// Changes the state alone: the drone's location and the shuttle that may carry it stay as they
// are.
void PlayerShip::SetDroneReady(int16_t drone) {
  if (is_craft(drone)) drones[drone].state = kCraftReady;
}

// Returns null on success, else the reason as text. The checks run before anything is changed, so
// a refused launch leaves the shuttle, its crew and the bay as they were.
const char* PlayerShip::LaunchShuttle(int16_t n) {
  if (!is_craft(n)) return shuttle_failure(n, "IS NOT ABOARD");
  ShuttleRecord& craft = shuttles[n];
  if (const char* reason = state_reason(craft.state)) return shuttle_failure(n, reason);
  if (PowerLevel(kConsumerLaunchControl) == 0) return shuttle_plain_failure("LAUNCH CONTROL NEEDS POWER");
  if (systems[kSystemShuttleLaunchBay].IsDestroyed()) return shuttle_plain_failure("SHUTTLE LAUNCH BAY IS DESTROYED");

  const auto cabin = static_cast<int16_t>(kCompartmentShuttleFirst + n);
  int16_t crew[kShuttleCrewMax];
  int count = 0;
  bool aboard = false;
  // The crew is listed in full before posts are released below: the launch may still be refused,
  // and a release in mid-search could shift the k that finds the next person. One person in the
  // cabin is enough to launch, and a hostile found there counts as well.
  for (int16_t k = 0; k < kShuttleCrewMax; ++k) {
    const int16_t slot = FindShuttleCrew(n, k);
    if (slot == kNoPerson) break;
    crew[count++] = slot;
    aboard = aboard || roster[slot]->CompartmentId() == cabin;
  }
  if (!aboard) return shuttle_failure(n, "HAS NO CREW ON BOARD");
  // Crew who are not in the cabin at launch stay behind and lose their post on this shuttle.
  for (int i = 0; i < count; ++i)
    if (roster[crew[i]]->CompartmentId() != cabin) roster[crew[i]]->ReleasePost(static_cast<int16_t>(kPostShuttle + n));

  craft.state = kCraftDeployed;
  ShipNode* bay = Compartment(kCompartmentShuttleLaunchBay);
  // A deployed shuttle's systems no longer belong to the bay. A carried vehicle leaves with it, so
  // its systems and compartment are taken off the bay too, while its own state is not changed.
  remove_systems(bay, craft.systems);
  if (is_craft(craft.atv))
    undock(bay, Compartment(static_cast<int16_t>(kCompartmentAtvFirst + craft.atv)), atvs[craft.atv].systems);
  unlink(bay, Compartment(cabin));
  TacticalReport(static_cast<int16_t>(kShuttleLaunchedReport + n));
  return nullptr;
}

const char* PlayerShip::RecoverShuttle(int16_t n) {
  if (!is_craft(n)) return shuttle_failure(n, "IS NOT ABOARD");
  if (PowerLevel(kConsumerLaunchControl) == 0) return shuttle_plain_failure("LAUNCH CONTROL NEEDS POWER");
  if (systems[kSystemShuttleLaunchBay].IsDestroyed()) return shuttle_plain_failure("SHUTTLE LAUNCH BAY IS DESTROYED");
  ShuttleRecord& craft = shuttles[n];
  ShipNode* bay = Compartment(kCompartmentShuttleLaunchBay);
  // Mirrors the launch: the shuttle's systems, a carried vehicle and the cabin are joined to the
  // bay again. Power and the bay's condition are tested first, so a refused docking changes
  // nothing.
  add_systems(bay, craft.systems);
  if (is_craft(craft.atv)) {
    // A vehicle marked destroyed is not joined to the bay; the shuttle's place for one is freed
    // instead.
    if (atvs[craft.atv].state == kCraftDestroyed) {
      craft.atv = kNoCarriedCraft;
    } else {
      dock(bay, Compartment(static_cast<int16_t>(kCompartmentAtvFirst + craft.atv)), atvs[craft.atv].systems);
    }
  }
  link(bay, Compartment(static_cast<int16_t>(kCompartmentShuttleFirst + n)));
  craft.state = kCraftReady;
  TacticalReport(static_cast<int16_t>(kShuttleDockedReport + n));
  return nullptr;
}

// ---- Losses and damage ----

void PlayerShip::DestroyShuttle(int16_t n) {
  if (!is_craft(n)) return;
  ShuttleRecord& craft = shuttles[n];
  if (ShipNode* cabin = Compartment(static_cast<int16_t>(kCompartmentShuttleFirst + n))) cabin->KillAll(-1);
  // A carried drone is lost with the shuttle, and the reference is cleared so that the wreck no
  // longer counts as carrying it.
  if (is_craft(craft.drone)) {
    drones[craft.drone].state = kCraftDestroyed;
    craft.drone = kNoCarriedCraft;
  }
  // A deployed shuttle was taken off the bay by LaunchShuttle, so this is not repeated for it.
  if (craft.state == kCraftReady) {
    ShipNode* bay = Compartment(kCompartmentShuttleLaunchBay);
    remove_systems(bay, craft.systems);
    // This takes off the vehicle's systems; its compartment is unlinked by DestroyAtv below.
    if (is_craft(craft.atv)) remove_systems(bay, atvs[craft.atv].systems);
    unlink(bay, Compartment(static_cast<int16_t>(kCompartmentShuttleFirst + n)));
  }
  // Must come before the shuttle's own state changes. DestroyAtv reads that state to see whether
  // the vehicle is still joined to the bay, and with the state already set to destroyed it would
  // unlink the vehicle of a shuttle lost in flight.
  if (is_craft(craft.atv)) DestroyAtv(craft.atv);
  craft.state = kCraftDestroyed;
  TacticalReport(static_cast<int16_t>(kShuttleDestroyedReport + n));
}

void PlayerShip::DestroyAtv(int16_t n) {
  if (!is_craft(n)) return;
  if (ShipNode* vehicle = Compartment(static_cast<int16_t>(kCompartmentAtvFirst + n))) vehicle->KillAll(-1);
  atvs[n].state = kCraftDestroyed;
  // A vehicle standing on its own at a location is carried by no shuttle, so the loop then changes
  // nothing. One on a deployed shuttle is only struck from its record, because the launch already
  // took it off the bay.
  for (ShuttleRecord& s : shuttles) {
    if (s.atv != n) continue;
    s.atv = kNoCarriedCraft;
    if (s.state != kCraftDeployed)
      unlink(Compartment(kCompartmentShuttleLaunchBay), Compartment(static_cast<int16_t>(kCompartmentAtvFirst + n)));
  }
}

// A hit on a system other than the hull ends with that system. A hull hit goes on to the people in
// the cabin, the cargo, one drawn system of a carried vehicle and the minerals in a carried drone.
void PlayerShip::DamageShuttleSystem(int16_t n, int16_t s, int amount) {
  if (!is_craft(n) || s < 0 || s >= kShuttleSystems) return;
  const int a = capped(amount);
  ShuttleRecord& craft = shuttles[n];
  craft.systems[s].Damage(a);
  if (s != kShuttleHull) return;
  if (ShipNode* cabin = Compartment(static_cast<int16_t>(kCompartmentShuttleFirst + n))) cabin->InjureOccupants(a);
  lose_cargo(craft.cargo, a);
  if (is_craft(craft.atv)) {
    // The amount is drawn before the system.
    const int hit = ship_draw(a) + 1;
    const int system = ship_draw(kAtvSystems);
    // If the drawn system is the vehicle's hull, the hit spreads once more, to the people and
    // cargo inside the vehicle.
    DamageAtvSystem(craft.atv, static_cast<int16_t>(system), hit);
  }
  if (is_craft(craft.drone) && drones[craft.drone].state != kCraftDestroyed) {
    DroneRecord& drone = drones[craft.drone];
    for (int i = 0; i < kDroneSlots; ++i) {
      if (drone.minerals[i] == kNoItem || drone.amounts[i] <= 0) continue;
      // The loss is a percentage, drawn anew for each filled slot: with a = 60 and a draw of 10, g
      // is 20 + 10 = 30, and an amount of 50 falls by 15 to 35. The drone's own condition is not
      // touched.
      const int g = a / 3 + ship_draw(a / 3);
      if (g <= 0) continue;
      drone.amounts[i] = static_cast<int16_t>(drone.amounts[i] - g * drone.amounts[i] / 100);
      if (drone.amounts[i] <= 0) {
        drone.amounts[i] = 0;
        drone.minerals[i] = kNoItem;
      }
    }
  }
}

void PlayerShip::DamageAtvSystem(int16_t n, int16_t s, int amount) {
  if (!is_craft(n) || s < 0 || s >= kAtvSystems) return;
  const int a = capped(amount);
  atvs[n].systems[s].Damage(a);
  if (s != kAtvHull) return;
  if (ShipNode* vehicle = Compartment(static_cast<int16_t>(kCompartmentAtvFirst + n))) vehicle->InjureOccupants(a);
  // Reached for a hull hit alone, directly or through a hull hit on the carrying shuttle.
  lose_cargo(atvs[n].cargo, a);
}

void PlayerShip::DamageDrone(int16_t n, int amount) {
  if (!is_craft(n)) return;
  DroneRecord& drone = drones[n];
  if (drone.state == kCraftDestroyed) return;
  const int a = capped(amount);
  // The difference is compared as an int before it is narrowed: a condition of 20 less 50 is -30
  // here, where a byte would wrap to 226. A result equal to kDestroyedBelow still leaves the drone
  // working.
  if (drone.condition - a > kDestroyedBelow - 1) {
    drone.condition = static_cast<uint8_t>(drone.condition - a);
    return;
  }
  // The stored condition keeps its last value, so the state is what tells that a drone is
  // destroyed. The shuttle carrying it loses the reference, which frees its place and cargo
  // weight.
  drone.state = kCraftDestroyed;
  for (ShuttleRecord& s : shuttles)
    if (s.drone == n) s.drone = kNoCarriedCraft;
}

// ---- Teams, vehicles and drones at a location ----

void PlayerShip::DeployShuttleTeam(int16_t n, int16_t location) {
  if (!is_craft(n)) return;
  ShipNode* planet = Compartment(kCompartmentPlanet);
  // Takes whoever is in the cabin, whatever their post. The list is copied first because set_away
  // removes people from the cabin while the loop runs.
  for (CrewMember* p : occupants(Compartment(static_cast<int16_t>(kCompartmentShuttleFirst + n))))
    set_away(p, location, shuttles[n].order, planet);
}

void PlayerShip::RecoverShuttleTeam(int16_t n, int16_t location) {
  if (!is_craft(n)) return;
  ShipNode* cabin = Compartment(static_cast<int16_t>(kCompartmentShuttleFirst + n));
  // Looks for the shuttle's post, but set_away gave the team the away post. People must therefore
  // be put on the shuttle's post again before they are picked up here.
  for (CrewMember* p : waiting(*this, static_cast<int16_t>(kPostShuttle + n), kCompartmentPlanet, location))
    move_person(p, cabin);
}

void PlayerShip::DeployAtvTeam(int16_t atv) {
  if (!is_craft(atv)) return;
  const auto vehicle = static_cast<int16_t>(kCompartmentAtvFirst + atv);
  ShipNode* planet = Compartment(kCompartmentPlanet);
  for (CrewMember* p : roster) {
    if (!p || p->Post() != kPostAtv + atv) continue;
    // The location comes from the vehicle's record, so DeployAtv has to set it first. Crew on the
    // vehicle's post who are elsewhere go off duty, and people inside without that post stay where
    // they are.
    if (p->CompartmentId() == vehicle) set_away(p, atvs[atv].location, atvs[atv].order, planet);
    else p->SetPost(kPostOffDuty);
  }
}

void PlayerShip::RecoverAtvTeam(int16_t atv, int16_t location) {
  if (!is_craft(atv)) return;
  ShipNode* vehicle = Compartment(static_cast<int16_t>(kCompartmentAtvFirst + atv));
  for (CrewMember* p : waiting(*this, static_cast<int16_t>(kPostAtv + atv), kCompartmentPlanet, location))
    move_person(p, vehicle);
}

// n is the shuttle, not the vehicle. Clearing the shuttle's reference ends the carrying, so
// ShuttleFreeCargo stops charging the vehicle's weight. The people inside are not moved; that is
// DeployAtvTeam's part.
void PlayerShip::DeployAtv(int16_t n, int16_t location) {
  if (!is_craft(n) || !is_craft(shuttles[n].atv)) return;
  AtvRecord& atv = atvs[shuttles[n].atv];
  atv.state = kCraftDeployed;
  atv.location = location;
  shuttles[n].atv = kNoCarriedCraft;
}

void PlayerShip::DeployDrone(int16_t n, int16_t location) {
  if (!is_craft(n) || !is_craft(shuttles[n].drone)) return;
  DroneRecord& drone = drones[shuttles[n].drone];
  drone.state = kCraftDeployed;
  drone.location = location;
  shuttles[n].drone = kNoCarriedCraft;
}

// Returns 0 when loaded and 1 when refused. The vehicle must stand deployed, the shuttle must have
// no other, and its free cargo must cover the vehicle's weight; an overloaded shuttle has negative
// room and fails that test.
int PlayerShip::LoadAtvOnShuttle(int16_t atv, int16_t n) {
  if (!is_craft(atv) || !is_craft(n)) return 1;
  if (atvs[atv].state != kCraftDeployed || is_craft(shuttles[n].atv)) return 1;
  if (ShuttleFreeCargo(n) < item_weight(kCarriedAtvItem)) return 1;
  shuttles[n].atv = static_cast<uint8_t>(atv);
  atvs[atv].state = kCraftReady;
  return 0;
}

int PlayerShip::LoadDroneOnShuttle(int16_t drone, int16_t n) {
  if (!is_craft(drone) || !is_craft(n)) return 1;
  if (drones[drone].state != kCraftDeployed || is_craft(shuttles[n].drone)) return 1;
  if (ShuttleFreeCargo(n) < item_weight(kCarriedDroneItem)) return 1;
  shuttles[n].drone = static_cast<uint8_t>(drone);
  drones[drone].state = kCraftReady;
  // Location 0 stands for no location, and DroneStatusText then leaves the place name out.
  drones[drone].location = 0;
  return 0;
}

void PlayerShip::SetDroneLocation(int16_t drone, int16_t location) {
  if (is_craft(drone)) drones[drone].location = location;
}

void PlayerShip::ClearDroneLocation(int16_t drone) { SetDroneLocation(drone, 0); }

// ---- Crew ----

int PlayerShip::MoveCrewToAtv(int16_t slot, int16_t n) {
  CrewMember* p = Person(slot);
  if (!p || !is_craft(n) || !is_craft(shuttles[n].atv)) return 0;
  const int16_t atv = shuttles[n].atv;
  if (p->CompartmentId() != kCompartmentShuttleFirst + n) return 0;
  // Asks for the fourth crew member, k = 3: if there is one, the vehicle is full. Holders of its
  // post who are elsewhere count too.
  if (FindAtvCrew(atv, kAtvCrewMax - 1) != kNoPerson) return 0;
  move_person(p, Compartment(static_cast<int16_t>(kCompartmentAtvFirst + atv)));
  // The post follows the move only for the shuttle's own crew. Someone aboard on another post,
  // such as a hostile, changes compartment and keeps that post.
  if (p->Post() == kPostShuttle + n) p->SetPost(static_cast<int16_t>(kPostAtv + atv));
  return 1;
}

int PlayerShip::MoveCrewToShuttle(int16_t slot, int16_t n) {
  CrewMember* p = Person(slot);
  if (!p || !is_craft(n) || !is_craft(shuttles[n].atv)) return 0;
  const int16_t atv = shuttles[n].atv;
  if (p->CompartmentId() != kCompartmentAtvFirst + atv) return 0;
  // The same test as for the vehicle, with k = 19 for a shuttle of 20.
  if (FindShuttleCrew(n, kShuttleCrewMax - 1) != kNoPerson) return 0;
  move_person(p, Compartment(static_cast<int16_t>(kCompartmentShuttleFirst + n)));
  if (p->Post() == kPostAtv + atv) p->SetPost(static_cast<int16_t>(kPostShuttle + n));
  return 1;
}

int16_t PlayerShip::FindShuttleCrew(int16_t n, int16_t k) const {
  if (!is_craft(n)) return kNoPerson;
  // Hijackers of this shuttle count as its crew through their own post, besides hostiles found in
  // the cabin.
  return find_crew(*this, static_cast<int16_t>(kPostShuttle + n), static_cast<int16_t>(kPostHijacker + n),
                   static_cast<int16_t>(kCompartmentShuttleFirst + n), k);
}

int16_t PlayerShip::FindAtvCrew(int16_t atv, int16_t k) const {
  if (!is_craft(atv)) return kNoPerson;
  return find_crew(*this, static_cast<int16_t>(kPostAtv + atv), static_cast<int16_t>(kPostAtv + atv),
                   static_cast<int16_t>(kCompartmentAtvFirst + atv), k);
}

int16_t PlayerShip::FindTransporterCrew(int16_t k) const {
  // The compartment -1 switches off the rule for hostiles, so the transporter's post alone
  // decides.
  return find_crew(*this, kPostTransporter, kPostTransporter, -1, k);
}

// ---- The transporter ----

namespace {

// Why the transporter cannot be used; null when it can.
const char* transporter_fault(PlayerShip& ship) {
  const CrewMember* officer = ship.Person(kTacticalOfficer);
  if (!officer || !officer->IsActive() || officer->Post() != kPostOnStation) return "TACTICAL OFFICER NOT ON-STATION";
  if (ship.systems[kSystemTransporter].IsDestroyed()) return "TRANSPORTER IS DESTROYED";
  // Without the power table the minimum falls to 0. The checks run in a fixed order and the first
  // fault found is the one shown.
  const int minimum = g_power_idx ? g_power_idx[kConsumerTransporter].Minimum() : 0;
  if (ship.PowerLevel(kConsumerTransporter) < minimum) return "TRANSPORTER NEEDS POWER";
  if (ship.systems[kSystemTacticalComputer].IsDestroyed()) return "TACTICAL COMPUTER IS DESTROYED";
  return nullptr;
}

// One person through the beam: false when the person did not survive it (and died).
bool transport(PlayerShip& ship, CrewMember* p) {
  // The draw is made only at a condition of 25 or less, so a transporter above that uses up no
  // random number. At 25 or less a draw of 0 out of 10 kills.
  if (ship.systems[kSystemTransporter].Condition() > kSafeTransport || ship_draw(kTransportOdds) != 0) return true;
  p->Die();
  return false;
}

// "1 PERSON <done>" or "<n> PEOPLE <done>", unless the beam killed anyone.
void transport_message(char (&text)[64], int moved, int dead, const char* done) {
  if (dead > 0) std::snprintf(text, sizeof text, "TRANSPORTER MALFUNCTION - %d DEAD", dead);
  else if (moved == 1) std::snprintf(text, sizeof text, "1 PERSON %s", done);
  else std::snprintf(text, sizeof text, "%d PEOPLE %s", moved, done);
}

}  // namespace

const char* PlayerShip::BeamDown(int16_t location) {
  static char text[64];
  if (const char* fault = transporter_fault(*this)) return fault;
  ShipNode* planet = Compartment(kCompartmentPlanet);
  int moved = 0, dead = 0;
  // The dead are counted in moved as well, so a beam that kills everyone reports the malfunction
  // and not that no one was ready.
  for (CrewMember* p : roster) {
    if (!p || p->Post() != kPostTransporter || p->CompartmentId() != kCompartmentTransporterRoom) continue;
    ++moved;
    if (!transport(*this, p)) {
      ++dead;
      continue;
    }
    set_away(p, location, 0, planet);
  }
  // The pads are emptied even if no one was ready, but a transporter fault returns earlier and
  // leaves them as they were.
  for (uint16_t& c : pad_counts) c = 0;
  pad_space = kPadCapacity;
  if (moved == 0) return "NOONE READY TO TRANSPORT";
  transport_message(text, moved, dead, "DEPLOYED");
  return text;
}

const char* PlayerShip::BeamUp(int16_t location) {
  static char text[64];
  if (const char* fault = transporter_fault(*this)) return fault;
  ShipNode* room = Compartment(kCompartmentTransporterRoom);
  int moved = 0, dead = 0;
  for (int16_t slot = 0; slot < kRosterSlots; ++slot) {
    CrewMember* p = roster[slot];
    if (!p || p->Post() != kPostExtract || p->AwayLocation() != location) continue;
    ++moved;
    if (!transport(*this, p)) {
      ++dead;
      continue;
    }
    move_person(p, room);
    // The slot decides the post on return: 8 goes on station, 9 goes off duty, and 157 is on
    // station again.
    p->SetPost(slot <= kLastSlotOnStation || slot >= kFirstSlotOnStation ? kPostOnStation : kPostOffDuty);
  }
  if (moved == 0) return "NOONE READY TO TRANSPORT";
  transport_message(text, moved, dead, "EXTRACTED");
  return text;
}

// ---- Texts ----

namespace {

// "LOADED ON SHUTTLE %d" for the first shuttle that carries the craft, else "AVAILABLE".
template <class Carried>
const char* carried_text(char (&text)[64], const ShuttleRecord (&shuttles)[kCarriedCraft], int n, Carried carried) {
  // carried picks the field to compare, so vehicles and drones share this search. The text buffer
  // belongs to the caller and is left untouched when no shuttle carries the craft.
  for (int s = 0; s < kCarriedCraft; ++s)
    if (carried(shuttles[s]) == n) {
      std::snprintf(text, sizeof text, "LOADED ON SHUTTLE %d", s + 1);
      return text;
    }
  return "AVAILABLE";
}

}  // namespace

const char* PlayerShip::AtvStatusText(int16_t atv) {
  // The buffer is shared by later calls, so a caller that needs two of these texts at once must
  // copy the first.
  static char text[64];
  if (!is_craft(atv)) return "UNKNOWN";
  switch (atvs[atv].state) {
    case kCraftDestroyed: return "DESTROYED";
    case kCraftReady: return carried_text(text, shuttles, atv, [](const ShuttleRecord& s) { return s.atv; });
    case kCraftDeployed:
      std::snprintf(text, sizeof text, "DEPLOYED ON %s", location_name(atvs[atv].location));
      return text;
    default: return "UNKNOWN";
  }
}

const char* PlayerShip::DroneStatusText(int16_t drone) {
  static char text[64];
  if (!is_craft(drone)) return "UNKNOWN";
  const DroneRecord& d = drones[drone];
  switch (d.state) {
    case kCraftDestroyed: return "DESTROYED";
    case kCraftReady: return carried_text(text, shuttles, drone, [](const ShuttleRecord& s) { return s.drone; });
    case kCraftDeployed:
      if (d.location == 0) return d.FillText();
      std::snprintf(text, sizeof text, "%s - %s", location_name(d.location), d.FillText());
      return text;
    default: return "UNKNOWN";
  }
}

const char* PlayerShip::ShuttleOrderText(int16_t n) const {
  static const char* const texts[] = {"NONE",          "DEPLOY TEAM",   "EXTRACT TEAM", "DEPLOY DRONE", "EXTRACT DRONE",
                                      "DEPLOY CARGO",  "EXTRACT CARGO", "DEPLOY ATV",   "EXTRACT ATV"};
  // The order's value is its place in the table, so the texts must stay in the order of the
  // values. A bad index becomes -1, and values outside the table read as "UNKNOWN".
  const int order = is_craft(n) ? shuttles[n].order : -1;
  return order >= 0 && order < static_cast<int>(std::size(texts)) ? texts[order] : "UNKNOWN";
}

const char* PlayerShip::AtvOrderText(int16_t atv) const {
  static const char* const texts[] = {"NONE", "STRIKE", "PATROL", "SEARCH AND DESTROY"};
  const int order = is_craft(atv) ? atvs[atv].order : -1;
  return order >= 0 && order < static_cast<int>(std::size(texts)) ? texts[order] : "UNKNOWN";
}

// ---- Cargo and repairs ----

int16_t PlayerShip::ShuttleFreeCargo(int16_t n) const {
  if (!is_craft(n)) return 0;
  const ShuttleRecord& s = shuttles[n];
  // Cargo weighing 2300 gives -300 rather than 0, which lets callers see the overload. Carried
  // craft are charged by item weight, apart from the cargo counts.
  int64_t free = kShuttleCargoCapacity - cargo_weight(s.cargo);
  if (is_craft(s.atv)) free -= item_weight(kCarriedAtvItem);
  if (is_craft(s.drone)) free -= item_weight(kCarriedDroneItem);
  return within_int16(free);
}

int16_t PlayerShip::AtvFreeCargo(int16_t atv) const {
  if (!is_craft(atv)) return 0;
  return within_int16(kAtvCargoCapacity - cargo_weight(atvs[atv].cargo));
}

void PlayerShip::ServiceShuttle(int16_t n) {
  if (!is_craft(n) || shuttles[n].state != kCraftEngineering) return;
  // A craft leaves the engineering state once SuspendUnattendedRepairs returns 0 for its systems;
  // until then this can be called again without harm to the state.
  if (!SuspendUnattendedRepairs(shuttles[n].systems, kShuttleSystems)) shuttles[n].state = kCraftReady;
}

void PlayerShip::ServiceAtv(int16_t atv) {
  if (!is_craft(atv) || atvs[atv].state != kCraftEngineering) return;
  if (!SuspendUnattendedRepairs(atvs[atv].systems, kAtvSystems)) atvs[atv].state = kCraftReady;
}

uint32_t PlayerShip::ShuttleReadyTime(int16_t n) {
  // 0 is also the answer for a bad index or a craft that is not in the engineering state, so the
  // state has to be read to tell these apart.
  if (!is_craft(n) || shuttles[n].state != kCraftEngineering) return 0;
  return as_seen_in_cycle(CraftRepairTime(shuttles[n].systems, kShuttleSystems));
}

uint32_t PlayerShip::AtvReadyTime(int16_t atv) {
  if (!is_craft(atv) || atvs[atv].state != kCraftEngineering) return 0;
  return as_seen_in_cycle(CraftRepairTime(atvs[atv].systems, kAtvSystems));
}
