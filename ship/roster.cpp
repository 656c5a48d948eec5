// The roster as a whole: lookup and per-slot operations, titles and post texts, counts by
// group and whereabouts, visitors coming and going, evacuation, manning the carried craft,
// hijacking by escaped hostiles, and the career helpers kept beside the roster (salary,
// rank, age and the scenario marks).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string_view>

#include "crew.h"
#include "databases.h"
#include "nametree.h"
#include "playership.h"
#include "shipdraw.h"
#include "shipnode.h"

namespace {

constexpr int16_t kCraftStolenReport = 401;
// With the combat officer on station the marines are ready this many times sooner.
constexpr int kCombatOfficerHurry = 5;
constexpr const char* kNoPostText = "- - - - -";
constexpr const char* kUnknown = "UNKNOWN";
constexpr uint16_t kAssignmentCampaign = 1;
constexpr int kSalaryDay = 1440;
// The commander is 35 until a year of 527040 minutes has passed after minute 10080, and a
// year older after each further one.
constexpr int32_t kAgeEpoch = 10080;
constexpr int32_t kMinutesPerYear = 527040;
constexpr int kCommanderBaseAge = 35;
// Hijacked shuttles take up to this many tries at loot from the stores.
constexpr int kLootDraws = 50;
constexpr int kShuttleCrewMax = 20;
constexpr int kAtvCrewMax = 4;

struct Rank {
  int32_t points;  // career points from which the rank holds
  int32_t salary;
  int32_t campaign_salary;
  const char* title;
};
constexpr Rank kRanks[] = {
    {0, 75000, 90000, "COMMANDER"},
    {25000, 125000, 150000, "FLEET COMMANDER"},
    {50000, 200000, 250000, "STRATEGIC COMMANDER"},
    {100000, 300000, 375000, "TACOPS COMMANDER"},
    {200000, 500000, 600000, "SUPREME COMMANDER"},
};
constexpr int kRankCount = static_cast<int>(std::size(kRanks));

bool in_range(int post, int first, int count) { return post >= first && post < first + count; }

bool is_pilot_slot(int slot) { return in_range(slot, kFirstPilot, kPilots); }

// Dead for good, or never there: no post to show.
bool shows_no_post(int16_t flags) {
  if (flags & kCrewVacant) return true;
  return (flags & kCrewDead) && !(flags & (kCrewCloning | kCrewCloningSuspended));
}

// The numbered texts share one buffer, valid until the next call.
template <class... Args>
const char* format_post(const char* format, Args... args) {
  static char text[48];
  std::snprintf(text, sizeof text, format, args...);
  return text;
}

// Post texts that do not depend on the person beyond the post itself; null for the others.
const char* plain_post_text(int post) {
  if (post == kPostOnStation) return "ON-STATION";
  if (in_range(post, kPostPilot, kCarriedCraft)) return format_post("IC%d PILOT", post - 301);
  if (in_range(post, kPostCopilot, kCarriedCraft)) return format_post("IC%d COPILOT", post - 305);
  if (in_range(post, kPostEvacuationPod, kCarriedCraft))
    return format_post("IC%d EVAC POD", post - 309);
  if (in_range(post, kPostReadyingInterceptor, kCarriedCraft))
    return format_post("READYING IC%d", post - 313);
  if (post == kPostTransporter) return "TRANSPORTER";
  if (in_range(post, kPostShuttle, kCarriedCraft)) return format_post("SHUTTLE %d", post - 326);
  if (post == kPostSearching) return "SEARCHING";
  if (post == kPostDetained) return "DETENTION HOLD";
  if (post == kPostEscaped) return "ESCAPED";
  if (in_range(post, kPostHijacker, kCarriedCraft)) return format_post("HIJACKED SC%d", post - 335);
  if (post == kPostReadyToDeploy) return "READY TO DEPLOY";
  if (post == kPostExtract) return "EXTRACT";
  if (in_range(post, kPostAtv, kCarriedCraft)) return format_post("ATV %d", post - 343);
  return nullptr;
}

// Repair and decontamination posts by the deck or craft they lie on.
const char* work_post_text(int post) {
  if ((post >= 0 && post <= 11) || post == 296) return "REPAIRS ON DECK1";
  if ((post >= 12 && post <= 23) || post == 297) return "REPAIRS ON DECK2";
  if ((post >= 24 && post <= 43) || post == 298) return "REPAIRS ON DECK3";
  if ((post >= 44 && post <= 52) || post == 299) return "REPAIRS ON SDECK";
  if (post >= 53 && post <= 116) return format_post("REPAIRS ON IC%d", (post - 53) / 16 + 1);
  if (post >= 117 && post <= 164) return format_post("REPAIRS ON SH%d", (post - 117) / 12 + 1);
  if (post >= 165 && post <= 220) return format_post("REPAIRS ON ATV%d", (post - 165) / 14 + 1);
  return kUnknown;
}

// The first slot of a visitor group whose person is vacant, else the first dead one.
int16_t free_visitor_slot(const PlayerShip& ship, int first) {
  for (int16_t flag : {kCrewVacant, kCrewDead})
    for (int slot = first; slot < first + kVisitorGroupSize; ++slot)
      if (ship.roster[slot] && (ship.roster[slot]->Flags() & flag)) return static_cast<int16_t>(slot);
  return kNoPerson;
}

// Where a visitor comes aboard: the compartment of the id, or the planet for an away
// location; none for an id the ship does not have.
ShipNode* visitor_place(const PlayerShip& ship, int16_t location) {
  return ship.Compartment(location >= kAwayLocationFirst ? kCompartmentPlanet : location);
}

// The person leaves any compartment before a new activation forgets where it was.
void leave_compartment(CrewMember* p) {
  if (p->Location()) p->Location()->RemovePerson(p);
}

void settle_visitor(CrewMember* p, ShipNode* place, int16_t location, int16_t post) {
  p->PlaceIn(place);
  if (location >= kAwayLocationFirst) {
    p->SetPost(kPostAway);
    p->SetAwayLocation(location);
  } else {
    p->SetPost(post);
  }
}

// Prisoners and intruders take the activation of any person.
void activate_plainly(CrewMember* p, int16_t slot) { p->CrewMember::Activate(slot); }

// Takes the first free place of a visitor group for a visitor at a location: the person is
// activated the group's way, placed and given a post.
template <class Activate>
int16_t add_visitor(PlayerShip& ship, int first, int16_t location, int16_t post,
                    const Activate& activate) {
  ShipNode* place = visitor_place(ship, location);
  const int16_t slot = free_visitor_slot(ship, first);
  if (!place || slot == kNoPerson) return kNoPerson;
  CrewMember* p = ship.roster[slot];
  leave_compartment(p);
  activate(p, slot);
  settle_visitor(p, place, location, post);
  return slot;
}

// A hijacked shuttle takes what it can carry from the stores, one unit at a time.
void load_loot(PlayerShip& ship, int16_t n) {
  int space = ship.ShuttleFreeCargo(n);
  if (space < 0) return;
  for (int i = 0; i < kLootDraws; ++i) {
    const int16_t code = static_cast<int16_t>(ship_draw(kCargoCodes));
    const int weight = g_items_idx ? g_items_idx[code].Weight() : 0;
    if (ship.ItemCount(code) > 0 && space >= weight) {
      ship.AddItems(code, -1);
      ++ship.shuttles[n].cargo[code];
      space -= weight;
    }
  }
}

}  // namespace

// ---- Per slot ----

int16_t PlayerShip::PersonFlags(int16_t slot) const {
  const CrewMember* p = Person(slot);
  return p ? p->Flags() : kCrewVacant;
}

int16_t PlayerShip::PersonPost(int16_t slot) const {
  const CrewMember* p = Person(slot);
  return p ? p->Post() : kPostOffDuty;
}

int PlayerShip::PersonColour(int16_t slot) const {
  static const Intruder nobody;  // a vacant place
  const CrewMember* p = Person(slot);
  return (p ? p : &nobody)->DisplayColour();
}

void PlayerShip::SetPersonPost(int16_t slot, int16_t post) {
  if (CrewMember* p = Person(slot)) p->SetPost(post);
}

void PlayerShip::SendOffDuty(int16_t slot) { SetPersonPost(slot, kPostOffDuty); }

void PlayerShip::SetPersonFlags(int16_t slot, int16_t bits) {
  if (CrewMember* p = Person(slot)) p->SetFlags(bits);
}

void PlayerShip::InjurePerson(int16_t slot, int amount) {
  if (CrewMember* p = Person(slot)) p->Injure(static_cast<uint8_t>(std::clamp(amount, 0, 255)));
}

void PlayerShip::KillPerson(int16_t slot) {
  CrewMember* p = Person(slot);
  if (!p) return;
  p->Die();
  if (slot == 0) status = kCareerKilledInAction;
}

void PlayerShip::HealPerson(int16_t slot) {
  if (CrewMember* p = Person(slot)) p->Heal(25);
}

void PlayerShip::CurePerson(int16_t slot) {
  if (CrewMember* p = Person(slot)) p->Cure();
}

void PlayerShip::PlacePerson(int16_t slot, int16_t compartment_id) {
  CrewMember* p = Person(slot);
  ShipNode* node = Compartment(compartment_id);
  if (!p || !node) return;
  // One person is in one compartment: a second list would keep it after it left.
  leave_compartment(p);
  node->AddPerson(p);
}

const char* PlayerShip::PersonTitle(int16_t slot) const {
  const CrewMember* p = Person(slot);
  if (!p) return kUnknown;
  if (slot == 0) return name;
  if (slot < kFirstSystemEngineer) {
    const auto* officer = dynamic_cast<const Officer*>(p);
    const char* title = officer ? officer->Name() : nullptr;
    return title ? title : kUnknown;
  }
  if (slot >= kFirstGuest && slot < kFirstPrisoner) {
    const auto* guest = dynamic_cast<const Guest*>(p);
    return guest ? guest->Name() : kUnknown;
  }
  struct Group {
    int first;
    const char* format;
  };
  static constexpr Group kNumbered[] = {
      {kFirstSystemEngineer, "SYSTEM ENG. #%d"}, {kFirstFlightEngineer, "FLIGHT ENG. #%d"},
      {kFirstMedic, "MEDIC #%d"},                {kFirstMarine, "MARINE #%d"},
      {kFirstPrisoner, "PRISONER #%d"},          {kFirstIntruder, "INTRUDER #%d"},
  };
  static char text[24];
  // The last group that starts at or before the slot is the person's.
  for (auto g = std::rbegin(kNumbered); g != std::rend(kNumbered); ++g)
    if (slot >= g->first) {
      std::snprintf(text, sizeof text, g->format, slot - g->first + 1);
      break;
    }
  return text;
}

const char* PlayerShip::PostText(int16_t slot) {
  CrewMember* p = Person(slot);
  if (!p || shows_no_post(p->Flags())) return kNoPostText;
  const int16_t post = p->Post();
  if (const char* text = plain_post_text(post)) return text;
  switch (post) {
    case kPostAway:
      return g_navdata_names ? g_navdata_names->Lookup(static_cast<uint16_t>(p->AwayLocation()))
                             : kUnknown;
    case kPostPatient:
      if (p->Flags() & kCrewCloning) return format_post("%d%% COMPLETE", p->Life());
      return (p->Flags() & kCrewCloningSuspended) ? "SUSPENDED" : "MEDIBAY";
    case kPostPreparing: {
      int minutes = p->HandleEvent(kCrewEventCountdown);
      if (minutes < 1) return "PREP FOR COMBAT";
      if (OnStation(kCombatOfficer))
        minutes = (minutes + kCombatOfficerHurry - 1) / kCombatOfficerHurry;
      return format_post("READY IN %d MIN%s", minutes, minutes > 1 ? "S" : "");
    }
    case kPostOffDuty: {
      // A person nowhere aboard has no compartment to name.
      const ShipNode* here = Compartment(p->CompartmentId());
      return here && here->Name() ? here->Name() : kUnknown;
    }
    default:
      return work_post_text(post);
  }
}

int PlayerShip::IsAboard(int16_t slot) {
  if (PersonFlags(slot) & (kCrewVacant | kCrewDead)) return 0;
  ShipNode* bridge = Compartment(kCompartmentBridge);
  return bridge && bridge->FindNodeOfPerson(slot, kCompartmentBridge) ? 1 : 0;
}

// ---- Counts ----

namespace {

int count_active(const PlayerShip& ship, int first, int count) {
  int n = 0;
  for (int slot = first; slot < first + count; ++slot)
    if (ship.roster[slot] && ship.roster[slot]->IsActive()) ++n;
  return n;
}

}  // namespace

int PlayerShip::CountActiveOfficers() const { return count_active(*this, kFirstOfficer, kOfficers); }
int PlayerShip::CountActivePilots() const { return count_active(*this, kFirstPilot, kPilots); }
int PlayerShip::CountActiveSystemEngineers() const {
  return count_active(*this, kFirstSystemEngineer, kTradeGroupSize);
}
int PlayerShip::CountActiveFlightEngineers() const {
  return count_active(*this, kFirstFlightEngineer, kTradeGroupSize);
}
int PlayerShip::CountActiveMedics() const { return count_active(*this, kFirstMedic, kTradeGroupSize); }
int PlayerShip::CountActiveMarines() const { return count_active(*this, kFirstMarine, kMarines); }
int PlayerShip::CountActiveGuests() const {
  return count_active(*this, kFirstGuest, kVisitorGroupSize);
}
int PlayerShip::CountActivePrisoners() const {
  return count_active(*this, kFirstPrisoner, kVisitorGroupSize);
}

int PlayerShip::CountEscapedAboard() {
  int n = 0;
  for (int16_t slot = kFirstGuest; slot < kFirstIntruder; ++slot)
    if (PersonPost(slot) == kPostEscaped && IsAboard(slot)) ++n;
  return n;
}

int PlayerShip::CountIntrudersAboard() {
  int n = 0;
  for (int16_t slot = kFirstIntruder; slot < kRosterSlots; ++slot) n += IsAboard(slot);
  return n;
}

int PlayerShip::CountTransferPending() const {
  int n = 0;
  while (NthTransferPending(n) != kNoPerson) ++n;
  return n;
}

int16_t PlayerShip::NthTransferPending(int n) const {
  for (int16_t slot = 0; slot < kRosterSlots; ++slot) {
    const CrewMember* p = roster[slot];
    if (p && p->IsActive() && (p->Flags() & kCrewTransferPending) && n-- == 0) return slot;
  }
  return kNoPerson;
}

// ---- Visitors ----

int16_t PlayerShip::AddGuest(const char* guest_name, int16_t location) {
  auto activate = [guest_name](CrewMember* p, int16_t slot) {
    if (auto* guest = dynamic_cast<Guest*>(p))
      guest->Activate(slot, guest_name);
    else
      p->CrewMember::Activate(slot);
  };
  return add_visitor(*this, kFirstGuest, location, kPostOffDuty, activate);
}

int16_t PlayerShip::AddPrisoner(int16_t location) {
  return add_visitor(*this, kFirstPrisoner, location, kPostOffDuty, activate_plainly);
}

int16_t PlayerShip::AddIntruder(int16_t location) {
  return add_visitor(*this, kFirstIntruder, location, kPostEscaped, activate_plainly);
}

// The visitor lists that name these slots come from saved games; a slot of another group
// is left alone rather than vacating a member of the crew.
void PlayerShip::ReleaseGuest(int16_t slot) {
  if (!in_range(slot, kFirstGuest, kVisitorGroupSize)) return;
  if (auto* guest = dynamic_cast<Guest*>(roster[slot])) guest->Vacate();
}

void PlayerShip::ReleasePrisoner(int16_t slot) {
  if (in_range(slot, kFirstPrisoner, kVisitorGroupSize) && roster[slot]) roster[slot]->Vacate();
}

void PlayerShip::ReleaseIntruder(int16_t slot) {
  if (in_range(slot, kFirstIntruder, kVisitorGroupSize) && roster[slot]) roster[slot]->Vacate();
}

// ---- Evacuation and the craft ----

void PlayerShip::StartEvacuation() {
  if (alert_state == kAlertEvacuate) return;
  saved_alert_state = alert_state;
  alert_state = kAlertEvacuate;
  BalancePower();
}

void PlayerShip::EndEvacuation() {
  // A record that never saved a state (or a damaged one) goes back to GREEN.
  alert_state = saved_alert_state >= kAlertGreen && saved_alert_state <= kAlertRed
                    ? saved_alert_state
                    : kAlertGreen;
  for (CrewMember* p : roster)
    if (p && (p->Flags() & kCrewTransferPending)) p->CancelTransfer();
}

void PlayerShip::ManCraft() {
  for (int16_t slot = 0; slot < kRosterSlots; ++slot) {
    CrewMember* p = roster[slot];
    if (!p || !p->IsActive() || (p->Flags() & kCrewTransferPending) || !IsAboard(slot)) continue;
    const int16_t post = p->Post();

    if (is_pilot_slot(slot)) {
      if (in_range(post, kPostPilot, 2 * kCarriedCraft)) continue;  // already on a seat
      bool seated = false;
      for (int16_t i = 0; i < kCarriedCraft && !seated; ++i) {
        if (interceptors[i].state != kCraftReady) continue;
        const int16_t seat = FindPilotOf(i) == kNoPerson     ? kPostPilot
                             : FindCopilotOf(i) == kNoPerson ? kPostCopilot
                                                             : kNoPost;
        if (seat == kNoPost) continue;
        p->AssignPost(static_cast<int16_t>(seat + i),
                      static_cast<int16_t>(kCompartmentInterceptorFirst + i));
        seated = true;
      }
      if (seated) continue;
    }

    if (in_range(post, kPostShuttle, kCarriedCraft) || in_range(post, kPostAtv, kCarriedCraft))
      continue;
    // An empty ready shuttle first, then any ready shuttle with room.
    int16_t shuttle = -1;
    for (int16_t wanted : {int16_t{0}, static_cast<int16_t>(kShuttleCrewMax - 1)}) {
      for (int16_t i = 0; i < kCarriedCraft && shuttle < 0; ++i)
        if (shuttles[i].state == kCraftReady && FindShuttleCrew(i, wanted) == kNoPerson) shuttle = i;
      if (shuttle >= 0) break;
    }
    if (shuttle >= 0) {
      p->AssignPost(static_cast<int16_t>(kPostShuttle + shuttle),
                    static_cast<int16_t>(kCompartmentShuttleFirst + shuttle));
      continue;
    }
    // Else the vehicle a ready shuttle carries.
    for (const ShuttleRecord& s : shuttles) {
      const int16_t v = s.atv;
      if (s.state != kCraftReady || v >= kCarriedCraft) continue;
      if (atvs[v].state == kCraftReady && FindAtvCrew(v, kAtvCrewMax - 1) == kNoPerson) {
        p->AssignPost(static_cast<int16_t>(kPostAtv + v),
                      static_cast<int16_t>(kCompartmentAtvFirst + v));
        break;
      }
    }
  }
}

int16_t PlayerShip::CheckHijacking() {
  for (int16_t slot = kFirstGuest; slot < kRosterSlots; ++slot) {
    CrewMember* p = roster[slot];
    if (!p || p->Post() != kPostEscaped || !IsAboard(slot)) continue;
    const int16_t here = p->CompartmentId();
    int16_t stolen = 0;
    if (in_range(here, kCompartmentInterceptorFirst, kCarriedCraft)) {
      const int16_t n = static_cast<int16_t>(here - kCompartmentInterceptorFirst);
      if (!LaunchInterceptor(n)) {
        interceptors[n].state = kCraftStolen;
        stolen = static_cast<int16_t>(6 + n);
      }
    } else if (in_range(here, kCompartmentShuttleFirst, kCarriedCraft)) {
      const int16_t n = static_cast<int16_t>(here - kCompartmentShuttleFirst);
      load_loot(*this, n);
      if (!LaunchShuttle(n)) {
        shuttles[n].state = kCraftStolen;
        stolen = static_cast<int16_t>(1 + n);
      }
    }
    if (stolen) {
      if (OnStation(kCombatOfficer)) PostCommand(kCombatOfficer, kCraftStolenReport);
      return stolen;
    }
    // Others may head for a craft to steal.
    const int choice = ship_draw(10);
    if (choice == 0)
      p->SetStationNode(static_cast<int16_t>(kCompartmentShuttleFirst + ship_draw(kCarriedCraft)));
    else if (choice == 1)
      p->SetStationNode(
          static_cast<int16_t>(kCompartmentInterceptorFirst + ship_draw(kCarriedCraft)));
  }
  return 0;
}

// ---- Career ----

int PlayerShip::IsCareerOpen() const {
  return status == kCareerActive || status == kCareerCourtMarshalled ? 1 : 0;
}

void PlayerShip::PaySalary() {
  if (++salary_minutes < kSalaryDay) return;
  salary_minutes = static_cast<uint16_t>(salary_minutes - kSalaryDay);
  if (status != kCareerCourtMarshalled && career_points >= 0)
    money += static_cast<uint32_t>(salary);
}

void PlayerShip::UpdateRank() {
  if (status == kCareerCourtMarshalled) return;
  int r = 0;
  while (r + 1 < kRankCount && career_points >= kRanks[r + 1].points) ++r;
  rank = static_cast<uint16_t>(r);
  salary = assignment == kAssignmentCampaign ? kRanks[r].campaign_salary : kRanks[r].salary;
  command_craft = kCommandCraftCapitalShip;
}

const char* PlayerShip::RankTitle() const {
  return rank < kRankCount ? kRanks[rank].title : kUnknown;
}

int PlayerShip::CommanderAge() const {
  const int64_t n = static_cast<int64_t>(clock) - kAgeEpoch;
  return kCommanderBaseAge + (n >= 1 ? static_cast<int>((n - 1) / kMinutesPerYear) : 0);
}

uint8_t PlayerShip::ScenarioMark() const {
  return scenario < kScenarios && mission < kMissionsPerScenario ? mission_results[scenario][mission]
                                                                 : 0;
}

void PlayerShip::SetScenarioMark(uint8_t mark) {
  if (ScenarioHasMarkSlot()) mission_results[scenario][mission] = mark;
}

bool PlayerShip::ScenarioHasMarkSlot() const { return scenario < kScenarios && mission < kMissionsPerScenario; }

bool PlayerShip::SomeoneAway() const {
  for (int n = 0; n < kCarriedCraft; ++n) {
    if (interceptors[n].state == kCraftDeployed && !(n == 0 && assignment == kAssignmentArena)) return true;
    if (shuttles[n].state == kCraftDeployed || drones[n].state == kCraftDeployed) return true;
  }
  for (int16_t slot = 0; slot < kRosterSlots; ++slot)
    if (roster[slot] && PersonPost(slot) == kPostAway) return true;
  return false;
}

void PlayerShip::TakeUpScenario(int number) {
  if (number < 0) return;
  scenario = static_cast<uint16_t>(number);
  mission = 0;
  assignment = number != 0 ? kAssignmentCampaign : 0;
  UpdateRank();
  SetScenarioMark(0);
}

PlayerShip::ScenarioPart PlayerShip::KeptScenarioPart() const {
  ScenarioPart part;
  part.scenario = scenario;
  part.mission = mission;
  part.assignment = assignment;
  part.rank = rank;
  part.command_craft = command_craft;
  part.salary = salary;
  std::memcpy(part.marks, mission_results, sizeof part.marks);
  return part;
}

void PlayerShip::PutBackScenarioPart(const ScenarioPart& part) {
  scenario = part.scenario;
  mission = part.mission;
  assignment = part.assignment;
  rank = part.rank;
  command_craft = part.command_craft;
  salary = part.salary;
  std::memcpy(mission_results, part.marks, sizeof mission_results);
}

bool PlayerShip::NextScenarioOpen() const {
  return status == kCareerActive && ScenarioMark() == kScenarioComplete &&
         std::string_view(docked_station, strnlen(docked_station, sizeof docked_station)) == "ASTCOMHQ" &&
         !SomeoneAway();
}
