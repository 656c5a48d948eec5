// The ship's minute cycle: five phases of life aboard make one game minute. Also the loss of
// the capital ship, the replacement ship and the developer's commands on the whole record.
#include <cstdio>
#include <cstring>

#include "crew.h"
#include "databases.h"
#include "engineering.h"
#include "errorlog.h"
#include "playership.h"
#include "screennumbers.h"
#include "shipdraw.h"
#include "shipnode.h"

// Drives life aboard by a phase counter kept outside the ship's record. Each Tick does the work of
// one phase, then the steps common to all phases, and moves the counter on; RunTicks strings these
// into whole minutes. LoseShip strips the record of a destroyed ship, and ReplaceShip refits the
// same record and runs a minute to settle it. The debug commands change that record directly.
int g_tick_phase = 0;

namespace {

constexpr int16_t kLogDayMinutes = 1440;
constexpr int16_t kMarinesReadyMessage = 402;
// While the ship holds this device a damaged system now and then comes back as new.
constexpr int16_t kSelfRepairDevice = 339;
// Tried once a minute, so with the device aboard a repair comes about every 10 minutes while
// something is damaged.
constexpr int kSelfRepairOdds = 10;
constexpr int kStepOdds = 5;         // a person steps toward its station on 3 draws in 5
constexpr int kStepChances = 3;
constexpr int kReplacementDamageOdds = 6;
constexpr int kReplacementDamageBase = 5;
constexpr int kReplacementDamageSpread = 21;
constexpr int kRestockedStores = 311;  // stores 0-310 are refilled for a new ship
constexpr char kHeadquarters[] = "ASTCOMHQ";
constexpr int16_t kScreenHeadquarters = 1;
constexpr int16_t kScreenStation = 5;
constexpr int32_t kDebugCareerPoints = 200000;
constexpr uint32_t kDebugMoney = 1000000000u;
constexpr uint8_t kDebugUpgrades[4] = {5, 4, 3, 3};
constexpr int16_t kFirstDevice = 331;
constexpr int16_t kLastDevice = 340;

// Re-initialised as new; the links to its compartment and power allocation stay, since the
// system has not moved and nothing would link it again.
void reinit_in_place(ShipSystem& s, int16_t id, int16_t type) {
  ShipNode* node = s.node;
  uint16_t* level = s.power_level;
  s.Init(id, type);
  s.SetNode(node);
  s.SetPowerLevel(level);
}

int count_ready_marines(const PlayerShip& p) {
  int n = 0;
  for (int slot = kFirstMarine; slot < kFirstMarine + kMarines; ++slot)
    if (const CrewMember* m = p.roster[slot]; m && (m->Flags() & kCrewReady)) ++n;
  return n;
}

// The member pointer names the shuttle's slot to compare, so one loop serves both vehicles and
// drones.
bool carried_by_a_shuttle(const PlayerShip& p, int craft, uint8_t ShuttleRecord::*slot) {
  for (const ShuttleRecord& s : p.shuttles)
    if (s.*slot == craft) return true;
  return false;
}

}  // namespace

// ---- The cycle ----

int16_t PlayerShip::Tick() {
  // Brings any counter value into range, negative ones too: with five phases -1 becomes 4.
  const int phase = ((g_tick_phase % kTickPhases) + kTickPhases) % kTickPhases;
  // In the arena only the minute and craft phases do their work; the others pass, but still count
  // as phases.
  const bool arena = assignment == kAssignmentArena;
  int16_t code = 0;
  switch (phase) {
    case 0: code = MinutePhase(); break;
    case 1: if (!arena) PersonsPhase(); break;
    case 2: CraftPhase(); break;
    case 3: if (!arena) code = CareerPhase(); break;
    default: if (!arena) code = OfficersPhase(); break;
  }
  AfterPhase();
  // Moved on last, so whatever the phase calls still sees the counter of the running phase.
  g_tick_phase = (phase + 1) % kTickPhases;
  return code;
}

// Finishes a minute already begun before counting whole ones, so a count of 0 only completes it;
// StageSave uses that to save between minutes. The codes Tick returns are dropped here.
void PlayerShip::RunTicks(int count) {
  while (g_tick_phase % kTickPhases != 0) Tick();
  for (int i = 0; i < count; ++i)
    for (int k = 0; k < kTickPhases; ++k) Tick();
}

int16_t PlayerShip::MinutePhase() {
  ++clock;
  ++ship_minutes;
  // A damaged record's count below 0 restarts as well, or the log would never get a day.
  if (--log_day_minutes <= 0) {
    LogDayHeader();
    log_day_minutes = kLogDayMinutes;
  }
  CheckDeckCleanup();
  return EngineeringCheck();
}

void PlayerShip::PersonsPhase() {
  // Holds the count before the update only for a moment; below, the field becomes the difference.
  ready_marines = static_cast<int16_t>(count_ready_marines(*this));
  for (CrewMember* person : roster)
    if (person) person->Update();
  // Before minus after, so a negative value means more marines are ready: 4 before and 6 after
  // gives -2 and a message. One marine gained and one lost cancel out.
  ready_marines = static_cast<int16_t>(ready_marines - count_ready_marines(*this));
  if (ready_marines < 0 && PersonPost(kCombatOfficer) == kPostOnStation)
    PostCommand(kCombatOfficer, kMarinesReadyMessage);
}

void PlayerShip::CraftPhase() {
  // The craft are served in a fixed order, kind by kind, with the drones last.
  for (int16_t n = 0; n < kCarriedCraft; ++n) ServiceInterceptor(n, 1);
  for (int16_t n = 0; n < kCarriedCraft; ++n) ServiceShuttle(n);
  for (int16_t n = 0; n < kCarriedCraft; ++n) ServiceAtv(n);
  for (DroneRecord& drone : drones) drone.Mine();
}

int16_t PlayerShip::CareerPhase() {
  UpdateCloning();
  // The code is kept until the end, so salary and rank are still brought up to date when a
  // hijacking is reported.
  const int16_t code = CheckHijacking();
  PaySalary();
  UpdateRank();
  return code;
}

int16_t PlayerShip::OfficersPhase() {
  OfficerDutyChecks();
  // The device is never used up: as long as it is aboard the repairs go on.
  if (ItemCount(kSelfRepairDevice) > 0 && ship_draw(kSelfRepairOdds) == 0) {
    // Collects the damaged systems first, so one draw picks among them evenly and is never spent
    // on a system in full condition.
    int16_t damaged[kShipSystems];
    int n = 0;
    for (int16_t i = 0; i < kShipSystems; ++i)
      if (systems[i].Condition() < 100) damaged[n++] = i;
    if (n > 0) {
      const int16_t id = damaged[ship_draw(n)];
      // For the ship's own systems the number serves as both id and type.
      reinit_in_place(systems[id], id, id);
    }
  }
  return CheckCourtMartial();
}

void PlayerShip::AfterPhase() {
  // Stands before the arena test, so an evacuation goes on in the arena too.
  if (alert_state == kAlertEvacuate)
    for (CrewMember* person : roster)
      if (person) person->CheckEvacuation();
  if (assignment == kAssignmentArena) return;
  // Runs after each phase, so in five phases a person gets five chances at 3 in 5, about 3 steps a
  // minute.
  for (CrewMember* person : roster)
    if (person && ship_draw(kStepOdds) < kStepChances) person->StepTowardStation();
}

void PlayerShip::CheckDeckCleanup() {
  for (int deck = 0; deck < kDecks; ++deck)
    if (deck_timers[deck] > 0 && !IsDeckIrradiated(deck)) {
      AssignSystemEngineers(static_cast<int16_t>(kPostFirstDeck + deck), 0);
      // Clearing the timer makes this happen once per cleanup; otherwise the engineers would be
      // assigned again every minute.
      deck_timers[deck] = 0;
    }
}

// ---- Loss and replacement of the ship ----

void PlayerShip::LaunchAllCraft() {
  // A craft whose launch is refused is marked as left behind, whatever the reason for the refusal.
  for (int16_t n = 0; n < kCarriedCraft; ++n)
    if (!LaunchInterceptor(n)) interceptors[n].state = kCraftLeftBehind;
  for (int16_t n = 0; n < kCarriedCraft; ++n)
    if (!LaunchShuttle(n)) shuttles[n].state = kCraftLeftBehind;
}

void PlayerShip::LoseShip() {
  // The deaths come first, because the commander's dead flag decides the career status further
  // down.
  if (ShipNode* bridge = Compartment(kCompartmentBridge)) bridge->KillAll(kCompartmentBridge);
  for (int16_t n = 0; n < kCarriedCraft; ++n)
    if (interceptors[n].IsAboard()) DestroyInterceptor(n);
  for (int16_t n = 0; n < kCarriedCraft; ++n)
    if (shuttles[n].IsAvailable()) DestroyShuttle(n);
  // A vehicle named in a shuttle's slot is passed over, as it belongs with that shuttle; the
  // drones below follow the same rule.
  for (int16_t n = 0; n < kCarriedCraft; ++n)
    if (atvs[n].state == kCraftReady && !carried_by_a_shuttle(*this, n, &ShuttleRecord::atv)) DestroyAtv(n);
  for (int n = 0; n < kCarriedCraft; ++n)
    if (drones[n].state == kCraftReady && !carried_by_a_shuttle(*this, n, &ShuttleRecord::drone))
      drones[n].state = kCraftDestroyed;
  // Clears only the first kRestockedItems counts; items beyond them outlast the ship.
  std::memset(item_counts, 0, kRestockedItems * sizeof item_counts[0]);
  std::memset(pad_counts, 0, sizeof pad_counts);
  if (const CrewMember* commander = roster[kFirstOfficer]; commander && (commander->Flags() & kCrewDead))
    status = kCareerKilledInAction;
  docked_station[0] = '\0';
  location[0] = '\0';
  ship_condition = kShipConditionLost;
}

void PlayerShip::ReplaceShip(const char* where) {
  // A null place becomes an empty name, which is not headquarters: the ship may come damaged and
  // the station screen opens.
  const char* place = where ? where : "";
  const bool headquarters = std::strcmp(place, kHeadquarters) == 0;
  // The power maxima and restock amounts used below are read from these tables.
  if (LoadDatabases(g_idx_library) != 0) log_internal_error("unable to access the databases");
  for (ShipSystem& s : systems) {
    s.Reset();
    // Away from headquarters each system has 1 chance in 6 of arriving damaged, by 5 to 25 points.
    if (!headquarters && ship_draw(kReplacementDamageOdds) == 0)
      s.Damage(kReplacementDamageBase + ship_draw(kReplacementDamageSpread));
  }
  // Power first: the craft coming home land through launch control.
  aux_rating = reactor_rating = 100;
  for (int16_t i = 0; i < kPowerSlots; ++i) AdjustPower(i, g_power_idx[i].Maximum());
  // Must follow the loop above, which has just asked for the maximum for every consumer.
  power[kConsumerCloning] = 0;
  // Only shuttles in refit are handled. One that is recovered needs nothing more; one that is
  // refused has its cargo moved into the stores.
  for (int16_t n = 0; n < kCarriedCraft; ++n) {
    ShuttleRecord& shuttle = shuttles[n];
    if (shuttle.state != kCraftRefit || RecoverShuttle(n)) continue;
    // What the stores cannot take stays aboard the shuttle.
    for (int16_t code = 0; code < kCargoCodes; ++code)
      if (shuttle.cargo[code] > 0) shuttle.cargo[code] = static_cast<int16_t>(AddItems(code, shuttle.cargo[code]));
  }
  // An interceptor that cannot be recovered is started on readying instead.
  for (int16_t n = 0; n < kCarriedCraft; ++n)
    if (interceptors[n].state == kCraftRefit && !RecoverInterceptor(n)) interceptors[n].StartReadying(0);
  std::memset(upgrade_levels, 0, sizeof upgrade_levels);
  for (uint16_t& slot : launcher_slots) slot = kNoItem;
  for (uint16_t& slot : probe_slots) slot = kNoItem;
  for (uint16_t& slot : mine_slots) slot = kNoItem;
  for (CrewMember* person : roster)
    if (person) person->CancelTransfer();
  // Done before the restocking, since AddItems takes only what there is room for and returns the
  // rest.
  RecalcStorageSpace();
  // Draws 0 to Restock() - 1 of each store, so an amount of 40 adds at most 39. Unused rows add
  // nothing.
  for (int16_t code = 0; code < kRestockedStores; ++code)
    AddItems(code, static_cast<int16_t>(ship_draw(idx_row_used(g_items_idx[code]) ? g_items_idx[code].Restock() : 0)));
  flown_craft_slot = 0;
  std::snprintf(docked_station, sizeof docked_station, "%s", place);
  g_active_screen = headquarters ? kScreenHeadquarters : kScreenStation;
  ++replacements;
  alert_state = kAlertGreen;
  engineering_counter_a = engineering_counter_b = 0;
  ship_condition = kShipInService;
  // Comes last, so the minute runs on a ship that is powered, stocked and back in service. A
  // minute left unfinished is completed first.
  RunTicks(1);
}

// ---- The developer's commands ----

void PlayerShip::DebugCommand(int n) {
  switch (n) {
    case 1:
      // In the slots before the system engineers only officers are restored; the cast skips empty
      // slots and other persons. Guests are left out of both loops.
      for (int slot = 0; slot < kFirstSystemEngineer; ++slot)
        if (auto* officer = dynamic_cast<Officer*>(roster[slot])) officer->Restore();
      for (int slot = kFirstSystemEngineer; slot < kFirstGuest; ++slot)
        if (roster[slot]) roster[slot]->Restore();
      break;
    case 2:
      for (int16_t i = 0; i < kShipSystems; ++i) reinit_in_place(systems[i], i, i);
      for (int n_craft = 0; n_craft < kCarriedCraft; ++n_craft) {
        InterceptorRecord& craft = interceptors[n_craft];
        // A destroyed craft is set up whole again. One that still exists keeps its record, and
        // only its systems are renewed.
        if (craft.state == kCraftDestroyed) {
          craft.Init(n_craft);
          continue;
        }
        // Ids run on from craft to craft while the rows repeat: system 2 of craft 1 has the first
        // id + kInterceptorSystems + 2, but the first row + 2.
        for (int i = 0; i < kInterceptorSystems; ++i)
          reinit_in_place(craft.systems[i],
                          static_cast<int16_t>(kFirstInterceptorSystemId + kInterceptorSystems * n_craft + i),
                          static_cast<int16_t>(kFirstInterceptorSystemRow + i));
      }
      for (int n_craft = 0; n_craft < kCarriedCraft; ++n_craft) {
        if (shuttles[n_craft].state == kCraftDestroyed) shuttles[n_craft].Init(n_craft);
        if (drones[n_craft].state == kCraftDestroyed) drones[n_craft].Init();
      }
      // With the systems as new, engineers at these repair and readying posts are sent off duty.
      for (int k = 0; k < kTradeGroupSize; ++k) {
        CrewMember* engineer = roster[kFirstSystemEngineer + k];
        if (engineer && engineer->Post() < kPostLastDeck) engineer->SetPost(kPostOffDuty);
        CrewMember* flight = roster[kFirstFlightEngineer + k];
        if (flight && flight->Post() >= kPostReadyingInterceptor &&
            flight->Post() < kPostReadyingInterceptor + kCarriedCraft)
          flight->SetPost(kPostOffDuty);
      }
      break;
    case 3:
      // The length is that of upgrade_levels, so the table must hold at least as many bytes.
      std::memcpy(upgrade_levels, kDebugUpgrades, sizeof upgrade_levels);
      break;
    case 4:
      // Points and money are only raised, never cut. The points must be set before UpdateRank,
      // which follows them.
      if (career_points < kDebugCareerPoints) career_points = kDebugCareerPoints;
      UpdateRank();
      // Set after UpdateRank, so the career ends up active whatever it was before.
      status = kCareerActive;
      violations = 0;
      if (money < kDebugMoney) money = kDebugMoney;
      break;
    case 5:
      // A switch: read as signed, zero or a negative value turns it on and a positive one turns it
      // off.
      unlimited_stores = static_cast<int16_t>(unlimited_stores) <= 0 ? 1 : 0;
      // Only empty slots are filled, so weapons already loaded stay.
      for (int slot = 0; slot < kLauncherSlots; ++slot)
        if (launcher_slots[slot] == kNoItem) launcher_slots[slot] = kNewShipLaunchers[slot];
      for (InterceptorRecord& craft : interceptors)
        if (craft.state != kCraftDestroyed) craft.FillEmptyHardpoints();
      break;
    case 6:
      // Sets each count to exactly 1, so a larger count shrinks. The range 331 to 340 includes the
      // self-repair device, 339.
      for (int16_t code = kFirstDevice; code <= kLastDevice; ++code) item_counts[code] = 1;
      break;
    default:
      break;
  }
}
