// The commander's career and capital-ship record: identity, standing, money, game clock,
// stores, power, the roster of persons, the ship's systems, the carried craft, markets,
// navigation names and alert state. One current record is reached through g_player_ship.
// In memory the fields are named members in the order of the saved image; the image is
// written and read field by field by write_player_ship / read_player_ship (24,324 bytes).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "craftrecords.h"
#include "i32/bytes.h"
#include "shipnode.h"
#include "shipsystem.h"

class CrewMember;
struct CommandMessage;
class SaveSet;
struct SaveFailure;
struct CheckEntry;
template <class T>
class LinkedList;
using CommandList = LinkedList<CommandMessage>;  // reports.h
using CheckList = LinkedList<CheckEntry>;

constexpr int kPlayerImageSize = 24324;
constexpr int kPlayerDataSize = 24320;       // everything before the checksum
constexpr int kPlayerChecksumOffset = 24320;
constexpr int kPlayerChecksumSpan = 24316;   // bytes summed by the checksum (filler excluded)

// Roster slots.
constexpr int kRosterSlots = 237;
constexpr int kFirstOfficer = 0;             // 0 the commander, 1-8 the other officers
constexpr int kOfficers = 9;
constexpr int16_t kChiefEngineer = 1;
constexpr int16_t kFlightOfficer = 2;
constexpr int16_t kCommsOfficer = 3;
constexpr int16_t kNavigationOfficer = 4;
constexpr int16_t kCombatOfficer = 5;
constexpr int16_t kMedicalOfficer = 6;
constexpr int16_t kResearchEngineer = 7;
constexpr int16_t kTacticalOfficer = 8;
constexpr int kFirstPilot = 9;
constexpr int kPilots = 8;
constexpr int kFirstSystemEngineer = 17;
constexpr int kFirstFlightEngineer = 37;
constexpr int kFirstMedic = 57;
constexpr int kTradeGroupSize = 20;          // engineers and medics per group
constexpr int kFirstMarine = 77;             // 77-96 first troop, 97-116 second troop
constexpr int kMarines = 40;
constexpr int kFirstGuest = 117;
constexpr int kFirstPrisoner = 157;
constexpr int kFirstIntruder = 197;
constexpr int kVisitorGroupSize = 40;

constexpr int kItemCodes = 360;              // 0-340 stores, 341-357 persons, 358-359 unused
// Store items the game names by code.
constexpr int16_t kItemCloakUnit = 58;
constexpr int16_t kItemShieldUnit = 67;
constexpr int16_t kItemFuel = 71;            // interceptor reactors, the drive, hyperspace jumps
// Power consumers the game asks for by number.
constexpr int16_t kConsumerCloak = 13;
constexpr int16_t kConsumerTractor = 17;
constexpr int kRestockedItems = 358;
constexpr int kPadCodes = 341;
constexpr int kPadCapacity = 1500;
constexpr int kStorageLocations = 4;
constexpr int kPowerSlots = 19;
constexpr int kLauncherSlots = 20;
// The launcher loads of a new ship, slot by slot; the developer's restock refills from it too.
inline constexpr uint16_t kNewShipLaunchers[kLauncherSlots] = {
    269, 269, 269, 269, 269, 277, 277, 277, 277, 277, 275, 275, 275, 275, 275, 272, 272, 272, 272, 272};
constexpr int kProbeSlots = 10;
constexpr int kMineSlots = 10;
constexpr int kCarriedCraft = 4;
constexpr uint16_t kShipConditionLost = 3;
constexpr int kMarketLocations = 81;
constexpr int kScenarios = 25;
constexpr int kMissionsPerScenario = 50;
// The result mark of a scenario whose last step has ended.
constexpr uint8_t kScenarioComplete = 1;
constexpr int kDecks = 4;
constexpr uint8_t kFreeBay = 255;
constexpr int16_t kNoPerson = 255;           // no roster slot
constexpr int16_t kAwayLocationFirst = 1001; // visitor locations from here on are away

// Career status, command craft and alert codes of a new career.
constexpr uint16_t kCareerActive = 0;
constexpr uint16_t kCareerCourtMarshalled = 1;
constexpr uint16_t kCareerKilledInAction = 2;
constexpr uint16_t kCommandCraftCapitalShip = 1;
constexpr uint16_t kAssignmentArena = 21;
constexpr uint16_t kAlertGreen = 1;
constexpr uint16_t kAlertYellow = 2;
constexpr uint16_t kAlertRed = 3;
constexpr uint16_t kAlertEvacuate = 4;  // everyone walks to their station at once
constexpr uint16_t kShipInService = 6;
constexpr int32_t kNewCareerClock = 136380;
// The ship minute cycle: five phases make a game minute; the phase the next tick runs.
constexpr int kTickPhases = 5;
extern int g_tick_phase;

// Why the commander's files were not loaded: the file as the run's folder names it, and what
// is wrong with it; for a file that is there but cannot be read, the errno (its fault says it),
// else 0.
struct LoadRefusal {
  std::string file;
  std::string fault;
  int error = 0;
};

class PlayerShip {
 public:
  PlayerShip();
  ~PlayerShip();
  PlayerShip(const PlayerShip&) = delete;
  PlayerShip& operator=(const PlayerShip&) = delete;

  // Runs the destructor's work; frees the record too when bit 0 of flags is set.
  void Destroy(int flags);

  void CreateCrew();
  void NewCareer(uint16_t slot);
  void InitNewShip();
  void BuildCompartments();
  void PlaceSystems();
  // Compartment id 0-59 as the built-in layout makes it (class, alert binding, life
  // support), not yet linked or holding systems; null for any other id. The crew file's
  // loader then lets it read its record.
  ShipNode* NewCompartment(int16_t id);

  // Plain accessors. An index outside the field gives the empty value of the field
  // (0 for power, 9999 for slot items) and a setter with such an index does nothing.
  const char* CommanderName() const { return name; }
  int32_t Clock() const { return clock; }
  uint16_t Violations() const { return violations; }
  void SetViolations(uint16_t n) { violations = n; }
  uint16_t PowerLevel(int16_t i) const;
  uint16_t LauncherSlotItem(int16_t i) const;
  void SetLauncherSlot(int16_t i, uint16_t item);
  uint16_t ProbeSlotItem(int16_t i) const;
  void SetProbeSlot(int16_t i, uint16_t item);
  uint16_t MineSlotItem(int16_t i) const;
  void SetMineSlot(int16_t i, uint16_t item);
  const char* LocationName() const { return location; }
  void SetLocationName(const char* text);
  const char* Destination() const { return destination; }
  void ToggleDestination(const char* text);
  void ClearDestination() { destination[0] = '\0'; }
  const char* JumpDestination() const { return jump_destination; }
  void ToggleJumpDestination(const char* text);

  CrewMember* Person(int16_t slot) const;
  // The crew member of pilot number 0-7 (as InterceptorPilot gives it); null for none (255).
  CrewMember* PilotPerson(int16_t number) const;
  // The compartment with an id (item n of the compartment list is compartment n).
  ShipNode* Compartment(int16_t id) const;
  // A system by global id 0-220; null for any other id.
  ShipSystem* System(int16_t id);

  // Services of the neighbouring parts of the library that a new ship uses.
  // Loads the databases not loaded yet from the library: 0, or the first failing table's
  // non-zero result; FreeDatabases frees them all (once, at shutdown).
  [[nodiscard]] int16_t LoadDatabases(int library);
  static void FreeDatabases();
  // ---- The player-record files "<home>\SAVE\PLAYERn.CMD" and ".CML" ----
  // Loads profile slot 0-9, once a set of the slot waiting to be put in place is (saveset.h):
  // 0 loaded, 1 failed. A failed load leaves the record as it was and names the file and the
  // fault: in *refusal when given (the caller tells the player), else on the console.
  int Load(int slot, LoadRefusal* refusal = nullptr);
  // Saves profile slot 0-9 after completing the running minute cycle (99: no profile,
  // nothing to do): 1 saved, 0 not (the old pair of files is then kept, or the new one waits to
  // be put in place by the next load: SaveFailure::waiting), with the failure in *failure when
  // given (the caller tells the player), else on the console.
  int Save(int slot, SaveFailure* failure = nullptr);
  // Completes the minute cycle and puts the record's two files into the set.
  void StageSave(SaveSet& set);
  // The record's two files as they stand into the set.
  void StageRecord(SaveSet& set);
  // The same for settings word 13; a failed load sets word 15 to kExitProfileLoadFailed.
  int LoadCurrent(LoadRefusal* refusal = nullptr);
  int SaveCurrent(SaveFailure* failure = nullptr);
  // The record image scrambled, with its checksum (kPlayerImageSize bytes); the reader
  // unscrambles and takes it, false with the fault when the size, the checksum or a field
  // that is later used as an index is wrong (the record may then hold some of the image).
  void WriteImage(ByteWriter& w);
  bool ReadImage(ByteReader& r, std::string* fault);
  // The command and check lists, the compartments with their links and every person. The
  // reader needs a record read from its image, with empty lists and new persons (the load
  // makes them); false with the fault when the lists cannot be taken.
  void WriteCrewLists(ByteWriter& w) const;
  bool ReadCrewLists(ByteReader& r, std::string* fault);
  // Fills a record that holds no lists yet from a scrambled image and the crew lists read from
  // `lists`, every field checked; false with the fault, *in_lists telling that the image was
  // taken and the lists were not.
  bool TakeImageAndLists(const std::vector<uint8_t>& image, ByteReader& lists, std::string* fault, bool* in_lists);
  // The scrambler over the data bytes of an image (kPlayerDataSize of them) with the record's
  // checksum: mode 1 scrambles and stores the checksum in the record and the image, mode 0
  // checks the image's checksum and unscrambles (0 done, 1 the checksum does not match).
  int32_t ScrambleImage(uint8_t* image, int mode);

  // ---- Interceptors ----
  // Interceptor n is 0-3; any other number is refused (a text, 255 or 0 as the result).
  // Launch and landing: null, or the failure text (valid until the next failure).
  const char* LaunchInterceptor(int16_t n);
  const char* RecoverInterceptor(int16_t n);
  // Puts n in the best free bay without checks or reports; one already in a bay stays there.
  void AssignInterceptorBay(int16_t n);
  // The bay AssignInterceptorBay would take for a craft not in one; -1 none.
  int FreeInterceptorBay();
  // Starts the turnaround after a landing, and one minute of it (step: countdown taken off
  // per engineer on it).
  void PrepareInterceptor(int16_t n);
  void ServiceInterceptor(int16_t n, int16_t step);
  // The clock minute the readying or the repair completes; 0 when neither goes on.
  uint32_t InterceptorReadyTime(int16_t n);
  void DestroyInterceptor(int16_t n);
  // The crew ejects in its pod (state 13); the pod is picked up, or lost with them.
  void EjectInterceptorCrew(int16_t n);
  void RecoverEvacPod(int16_t n);
  void LoseEvacPod(int16_t n);
  // Damage to system s (0-15) of interceptor n.
  void DamageInterceptorSystem(int16_t n, int16_t s, int amount);
  // Fills interceptor n's hardpoints from the stores by its mission.
  void ArmInterceptor(int16_t n);
  // The flight engineers' shift plan.
  void RotateFlightEngineers();
  // The pilot index 0-7 holding the pilot or copilot seat of interceptor n (by current,
  // previous or earlier post); 255 none.
  int16_t FindPilotOf(int16_t n) const;
  int16_t FindCopilotOf(int16_t n) const;
  // The same, only while that pilot is inside interceptor n; 255 otherwise.
  int16_t InterceptorPilot(int16_t n) const;
  int16_t InterceptorCopilot(int16_t n) const;
  // 1 when a hostile person is inside interceptor n.
  int HostileInInterceptor(int16_t n) const;
  // The flight-engineer index 0-19 of the k-th (from 0) engineer readying interceptor n;
  // 255 none.
  int16_t FindReadyingEngineer(int16_t n, int16_t k) const;

  // ---- Shuttles, vehicles, drones and the transporter ----
  // Craft numbers are 0-3; any other is refused (a failure, 1 or the neutral value).
  // Launch and docking of shuttle n: null, or the failure text (valid until the next one).
  const char* LaunchShuttle(int16_t n);
  const char* RecoverShuttle(int16_t n);
  // Back into the shuttle bay's compartments and systems, unless the bay is destroyed.
  void LinkShuttleToBay(int16_t n);
  void LinkAtvToBay(int16_t n);
  // Into the bay with the state READY; nothing calls these.
  void DockAtv(int16_t n);
  void SetDroneReady(int16_t drone);
  void DestroyShuttle(int16_t n);
  void DestroyAtv(int16_t n);
  void DamageShuttleSystem(int16_t n, int16_t s, int amount);
  void DamageAtvSystem(int16_t n, int16_t s, int amount);
  // A destroyed drone stays destroyed; a hit that would leave 14 or less destroys it.
  void DamageDrone(int16_t n, int amount);
  // Teams of shuttle n or of a vehicle go down to a location id and come back from it.
  void DeployShuttleTeam(int16_t n, int16_t location);
  void RecoverShuttleTeam(int16_t n, int16_t location);
  void DeployAtvTeam(int16_t atv);
  void RecoverAtvTeam(int16_t atv, int16_t location);
  // Shuttle n sets its vehicle or drone down at a location id; a deployed one is loaded
  // onto shuttle n again: 0 loaded, 1 refused.
  void DeployAtv(int16_t n, int16_t location);
  void DeployDrone(int16_t n, int16_t location);
  int LoadAtvOnShuttle(int16_t atv, int16_t n);
  int LoadDroneOnShuttle(int16_t drone, int16_t n);
  // A person moves between shuttle n and the vehicle it carries: 1 moved, 0 refused.
  int MoveCrewToAtv(int16_t slot, int16_t n);
  int MoveCrewToShuttle(int16_t slot, int16_t n);
  // The transporter: the message to show (valid until the next call of the same one).
  const char* BeamDown(int16_t location);
  const char* BeamUp(int16_t location);
  // Texts for the screens, each valid until its next call.
  const char* AtvStatusText(int16_t atv);
  const char* DroneStatusText(int16_t drone);
  const char* ShuttleOrderText(int16_t n) const;
  const char* AtvOrderText(int16_t atv) const;
  // The roster slot of the k-th person (from 0) of a shuttle's, a vehicle's or the
  // transporter's crew; 255 none.
  int16_t FindShuttleCrew(int16_t n, int16_t k) const;
  int16_t FindAtvCrew(int16_t atv, int16_t k) const;
  int16_t FindTransporterCrew(int16_t k) const;
  // Free cargo weight; negative when overloaded.
  int16_t ShuttleFreeCargo(int16_t n) const;
  int16_t AtvFreeCargo(int16_t atv) const;
  // One minute of repair supervision, and the clock minute the repair completes (0 none).
  void ServiceShuttle(int16_t n);
  void ServiceAtv(int16_t atv);
  uint32_t ShuttleReadyTime(int16_t n);
  uint32_t AtvReadyTime(int16_t atv);
  void SetDroneLocation(int16_t drone, int16_t location);
  void ClearDroneLocation(int16_t drone);

  // ---- Stores ----
  // Item codes: 0-340 stores, 341-349 the officers, 350-357 the crew categories (pilots,
  // system and flight engineers, medics, marines, guests, prisoners, intruders). A code
  // outside 0-357 (kNoItem among them) counts 0 and nothing is added or taken.
  uint16_t ItemCount(int16_t code) const;
  // Adds n (removes for n < 0) within the space of the item's location: what did not fit
  // (positive) or was missing (negative). Person codes bring inactive persons aboard.
  int AddItems(int16_t code, int16_t n);
  // What AddItems would return, changing nothing.
  int ItemOverflow(int16_t code, int16_t n) const;
  // Free space of storage location 0-3; 0 for any other.
  uint16_t StorageSpace(int16_t location) const;
  // Rebuilds the free space of the four locations and of the pad from the counts.
  void RecalcStorageSpace();
  // Lowers the free space of the code's location (0-3) by n x weight, down to 0 at most.
  void TakeStorageSpace(int16_t code, int n);
  // The transporter pad (codes 0-340): as the stores, within the pad's space.
  int AddTransporterItems(int16_t code, int16_t n);
  int TransporterOverflow(int16_t code, int16_t n) const;
  void TakeTransporterSpace(int16_t code, int n);
  uint16_t TransporterItemCount(int16_t code) const;
  uint16_t TransporterSpace() const { return pad_space; }
  // Refills a launcher (0-19), mine (0-9) or probe (0-9) slot from the stores after a
  // launch; a slot that cannot be refilled is emptied.
  void ReloadWeaponSlot(int16_t slot);
  void ReloadMineSlot(int16_t slot);
  void ReloadProbeSlot(int16_t slot);
  void MarkProbeLaunched(int16_t slot);
  // The worth of everything owned: stores, craft cargo, drone minerals and the pad.
  int32_t InventoryValue() const;
  // Adds violations (removes for n < 0); each costs career points while any are left.
  void AddViolations(int16_t n);
  // The developer's commands 1-6 of the command keys.
  void DebugCommand(int n);
  // 10 when the violations bring a court martial, else 0.
  int16_t CheckCourtMartial();

  // ---- Officer reports ----
  // The command list. A report is MESSAGE row m from a roster slot; the formatted one shows
  // row f's text with row m's text in it and plays both voices; a pilot's report (pilot
  // 0-7) plays the row's voice made for that pilot. Texts are cut to 127 characters.
  void PostCommand(int16_t officer, int16_t m);
  void PostCommandFormatted(int16_t officer, int16_t m, int16_t f);
  void PostPilotReport(int16_t pilot, int16_t m);
  void PrependPilotReport(int16_t pilot, int16_t m);
  // Rewinds the list's cursor: the Current* operations then read its first entry, and the
  // drop moves the cursor on. Nothing else may walk the list in between.
  int CommandCount();
  int16_t CurrentCommandSource() const;
  const char* CurrentCommandTitle() const;   // the entry's text
  const char* CurrentCommandText() const;    // its voice
  const char* CurrentCommandDetail() const;  // its second voice
  void DropCurrentCommand();
  // The check list: standing reports already given, by MESSAGE row and argument.
  int IsCheckedFor(int16_t message, int16_t argument) const;
  void AddCheckFor(int16_t message, int16_t argument);
  void RemoveCheckFor(int16_t message, int16_t argument);
  int IsChecked(int16_t message) const { return IsCheckedFor(message, 0); }
  void AddCheck(int16_t message) { AddCheckFor(message, 0); }
  void RemoveCheck(int16_t message) { RemoveCheckFor(message, 0); }
  // Reports row m once until it is cleared.
  void ReportOnce(int16_t officer, int16_t m);
  void ClearReport(int16_t m);
  // The game minute's duty checks of the eight officers, and the shift plans they run.
  void OfficerDutyChecks();
  void RotateMedics();
  void RotateSystemEngineers();
  void RotateMarines();
  // The career log of the current profile slot. A day header starts the log; an event is
  // added to an existing log, after a new day header when there is none yet. A log that
  // cannot be opened is skipped.
  void LogDayHeader();
  void LogEvent(const char* heading, const char* text);
  // An event of several lines: the heading line, then a line per text (null reads "").
  void LogEntry(const char* heading, const char* const* lines, int count);
  // The current command entry, headed by its reporter's title.
  void LogCurrentCommand();

  // ---- Roster ----
  // The per-slot operations do nothing, or give the neutral value named, for slot 255 (and
  // for any other slot outside 0-236).
  int16_t PersonFlags(int16_t slot) const;  // kCrewVacant
  int16_t PersonPost(int16_t slot) const;   // off duty
  int PersonColour(int16_t slot) const;     // the colour of a vacant place
  void SetPersonPost(int16_t slot, int16_t post);
  void SendOffDuty(int16_t slot);
  void SetPersonFlags(int16_t slot, int16_t bits);
  void InjurePerson(int16_t slot, int amount);
  // The commander's death ends the career: KILLED IN ACTION.
  void KillPerson(int16_t slot);
  void HealPerson(int16_t slot);
  void CurePerson(int16_t slot);
  // Into the compartment with that id (out of any other); the station stays.
  void PlacePerson(int16_t slot, int16_t compartment_id);
  // The title on the screens; "UNKNOWN" for no person.
  const char* PersonTitle(int16_t slot) const;
  // What the person is doing, for the screens and the HUD; never null. Valid until the
  // next call.
  const char* PostText(int16_t slot);
  // Alive and in a compartment reachable from the bridge: people in docked craft are
  // aboard, people in launched craft or on the planet are not.
  int IsAboard(int16_t slot);

  // People with the ACTIVE bit, by group.
  int CountActiveOfficers() const;
  int CountActivePilots() const;
  int CountActiveSystemEngineers() const;
  int CountActiveFlightEngineers() const;
  int CountActiveMedics() const;
  int CountActiveMarines() const;
  int CountActiveGuests() const;
  int CountActivePrisoners() const;
  // Escaped guests and prisoners, and intruders, aboard.
  int CountEscapedAboard();
  int CountIntrudersAboard();
  // Active people waiting to take up an assigned post, and the slot of the n-th of them.
  int CountTransferPending() const;
  int16_t NthTransferPending(int n) const;

  // Visitors. A location below kAwayLocationFirst is a compartment id, others an away
  // location. The result is the roster slot, 255 when the group is full or the compartment
  // does not exist.
  int16_t AddGuest(const char* name, int16_t location);
  int16_t AddPrisoner(int16_t location);
  int16_t AddIntruder(int16_t location);
  // Each releases only a slot of its own group.
  void ReleaseGuest(int16_t slot);
  void ReleasePrisoner(int16_t slot);
  void ReleaseIntruder(int16_t slot);

  void StartEvacuation();
  void EndEvacuation();
  // Everyone aboard who is free takes a seat in a ready craft.
  void ManCraft();
  // Escaped people aboard steal a craft or head for one: 6 + n for interceptor n stolen,
  // 1 + n for shuttle n, else 0.
  int16_t CheckHijacking();

  // ---- The ship minute cycle ----
  // Runs the current phase of the cycle (five phases make a game minute) and moves on to the
  // next: the phase's event code (5 the reactor is lost, 10 a court martial, 1-4 and 6-9 a
  // craft stolen), else 0.
  int16_t Tick();
  // Completes the running cycle, then runs `count` whole minutes (none below 0).
  void RunTicks(int count);
  // Decks being decontaminated that are clean again release their engineers.
  void CheckDeckCleanup();
  // The capital ship is about to be lost: every interceptor and shuttle that can be launched
  // leaves, its record in state 14.
  void LaunchAllCraft();
  // The loss of the capital ship: everyone reachable from the bridge dies, the craft still
  // aboard are destroyed, stores and pad are emptied and the ship is docked nowhere, its
  // condition 3; a dead commander ends the career killed in action.
  void LoseShip();
  // A new capital ship for the lost one, docked at a location (null is none): repaired,
  // powered and restocked, damaged by chance away from headquarters, one minute on.
  void ReplaceShip(const char* location);

  // ---- Career ----
  int IsCareerOpen() const;
  void PaySalary();
  void UpdateRank();
  const char* RankTitle() const;
  int CommanderAge() const;
  // The mark of the current scenario and mark index; 0 (and no write) outside the table,
  // as in a new career or the arena.
  uint8_t ScenarioMark() const;
  void SetScenarioMark(uint8_t mark);
  // Whether the scenario under way has a slot in the mark table (not a new career's, nor the
  // arena's).
  bool ScenarioHasMarkSlot() const;
  // Craft or people away from the ship (a deployed carried craft, an away team), which only the
  // world's save knows where to find: no fresh world can be built for this commander. The
  // arena's interceptor 0 is deployed from its start and does not count.
  bool SomeoneAway() const;
  // The scenario under way is complete, the capital ship docked at headquarters and nothing of
  // it away: the commander may take up another scenario, whose world is built afresh.
  bool NextScenarioOpen() const;
  // Takes up scenario `number` (0-99): mission 0 of it, its game mode (1 for a campaign, any
  // scenario but 0) and the rank's salary; the money stays. The scenario is under way, not
  // complete, also when played again.
  void TakeUpScenario(int number);
  // What a take-up changes in the record, kept to be put back when the take-up is not saved: the
  // record then goes on with the world it belongs to.
  struct ScenarioPart {
    uint16_t scenario = 0, mission = 0, assignment = 0, rank = 0, command_craft = 0;
    int32_t salary = 0;
    uint8_t marks[kScenarios][kMissionsPerScenario] = {};
    bool operator==(const ScenarioPart&) const = default;
  };
  ScenarioPart KeptScenarioPart() const;
  void PutBackScenarioPart(const ScenarioPart& part);

  // ---- Ship systems and engineering ----
  // System engineers (slots 17-36) available for work, and those on a post.
  int CountAvailableSystemEngineers() const;
  int CountEngineersAt(int16_t post) const;
  // Puts n engineers on a post (a system id, or deck post 296-299), taking them from those
  // on station first, sending the spare ones back to station from the last slot down.
  void AssignSystemEngineers(int16_t post, int n);
  void AddSystemEngineers(int16_t post, int n);
  // The game minute the repair of a system ends at with its engineers; 0 without any.
  int32_t RepairCompletionTime(int16_t id);
  // Starts the repair of a system by its repair kind (and g_swap_model for a swap).
  void BeginRepair(int16_t id);
  // Whether the repair orders may replace the system from stores, repair it with spare parts
  // from stores, or give it another model that stores hold.
  bool CanReplaceSystem(int16_t id);
  bool CanRepairWithParts(int16_t id);
  bool CanSwapModel(int16_t id);
  // A yard's repair (kind 2) or replacement (kind 3) of the system, done at once and paid
  // from the money except at headquarters; false, changing nothing, for an offer the yard
  // does not make or the money does not cover.
  bool RepairAtBase(int16_t id, int kind, bool at_headquarters);
  // The pending minutes become the longest base repair of the stay (at most 32767).
  void NoteBaseRepairTime(int64_t minutes);
  // Damage n to ship system id 0-52 with its effects on the compartment, stores and craft.
  void DamageSystem(int16_t id, int n);
  // The engineering minute: reports, reactor, radiation and cargo leaks and the alert state.
  // kReactorLost when the reactor takes the ship with it, else 0.
  int16_t EngineeringCheck();
  int IsDeckIrradiated(int deck);
  int IsAnyDeckIrradiated();
  void IrradiateDeck(int deck);
  void DecontaminateDeck(int deck);

  // ---- Power ----
  // Consumer i (0-18) changed by n, clamped to its range, then the budget balanced.
  void AdjustPower(int16_t i, int n);
  int TotalMinimumPower() const;
  int TotalMaximumPower() const;
  int ReactorOutput() const;
  int AuxiliaryOutput() const;
  int TotalPowerOutput() const { return ReactorOutput() + AuxiliaryOutput(); }
  int TotalPowerAllocated() const;
  int PowerBalance() const { return TotalPowerOutput() - TotalPowerAllocated(); }
  // Cuts consumers from the last down until the allocation fits the output.
  void BalancePower();
  void UpdateAlertState();
  // The cloning facility's minute: a dead medical officer is cloned while it has power.
  void UpdateCloning();
  // A clone of the person starts growing; with the facility unpowered and too little free
  // power for its minimum, it starts suspended, else the facility gets its minimum.
  void StartCloning(int16_t slot);

  // ---- The record, in image order (offsets in the trailing comments) ----
  char name[20] = {};                        // +0 "<AVAILABLE>" marks a free profile
  uint16_t status = 0;                       // +20 career status
  uint16_t species = 0;                      // +22
  uint16_t rank = 0;                         // +24 0-4
  int32_t commander_id = 0;                  // +26 10000-99997
  uint16_t command_craft = 0;                // +30 0 interceptor, 1 capital ship, 2 other
  uint16_t assignment = 0;                   // +32 0 free flight, 1 campaign, 21 arena
  int32_t reserved34 = 0;                    // +34
  uint16_t reserved38 = 0;                   // +38
  uint16_t reserved40 = 0;                   // +40
  int32_t reserved42 = 0;                    // +42
  uint32_t money = 0;                        // +46
  int32_t salary = 0;                        // +50 per day
  uint16_t medals[8] = {};                   // +54
  uint16_t scenario_steps = 0;               // +70 scenario steps passed
  int32_t career_points = 0;                 // +72
  int32_t reserved76 = 0;                    // +76
  uint16_t violations = 0;                   // +80
  int32_t clock = 0;                         // +82 game minutes
  int16_t log_day_minutes = 0;               // +86 minutes to the next career-log day header
  uint16_t profile_slot = 0;                 // +88
  uint16_t item_counts[kItemCodes] = {};     // +90
  uint16_t power[kPowerSlots] = {};          // +810 allocation per power consumer
  uint16_t storage_space[kStorageLocations] = {};  // +848 cargo bays 1-2, weapon bays 1-2
  uint16_t launcher_slots[kLauncherSlots] = {};    // +856
  uint16_t probe_slots[kProbeSlots] = {};          // +896
  uint16_t mine_slots[kMineSlots] = {};            // +916
  uint16_t pad_counts[kPadCodes] = {};             // +936 items on the transporter pad
  uint16_t pad_space = 0;                          // +1618
  CrewMember* roster[kRosterSlots] = {};           // +1620 references on disk
  InterceptorRecord interceptors[kCarriedCraft];   // +2568
  ShipSystem systems[kShipSystems];                // +5984
  ShuttleRecord shuttles[kCarriedCraft];           // +8687
  AtvRecord atvs[kCarriedCraft];                   // +13915
  DroneRecord drones[kCarriedCraft];               // +19623
  uint8_t upgrade_levels[4] = {};                  // +19723 components of systems 39, 40, 51, 52
  uint16_t replacements = 0;                       // +19727 replacement ships received
  uint16_t reactor_rating = 0;                     // +19729
  uint16_t aux_rating = 0;                         // +19731
  uint16_t flown_craft_slot = 0;                   // +19733 own-craft slot the player flies
  uint16_t scenario = 0;                           // +19735
  uint16_t mission = 0;                            // +19737
  uint8_t mission_results[kScenarios][kMissionsPerScenario] = {};  // +19739
  char docked_station[10] = {};                    // +20989 empty in space
  uint16_t market_stock[kItemCodes] = {};          // +20999
  int32_t market_prices[kItemCodes] = {};          // +21719
  int32_t price_index[kMarketLocations] = {};      // +23159
  int32_t market_seed[kMarketLocations] = {};      // +23483
  int32_t last_drift[kMarketLocations] = {};       // +23807 clock of the last price drift
  int32_t market_price_index = 0;                  // +24131
  uint16_t reserved24135 = 0;                      // +24135
  uint16_t unlimited_stores = 0;                   // +24137
  int32_t reserved24139 = 0;                       // +24139
  int32_t tow_arrival = 0;                         // +24143 game minute a requested tow arrives
  uint16_t tow_requests = 0;                       // +24147
  uint16_t tow_state = 0;                          // +24149 0 none, 1 on its way, 2 none available
  uint16_t salary_minutes = 0;                     // +24151 toward the next salary day
  char region[9] = {};                             // +24153
  int32_t reserved24162[4] = {};                   // +24162
  int32_t ship_minutes = 0;                        // +24178 minutes simulated by the ship
  int16_t ready_marines = 0;                       // +24182 scratch count of the ship tick
  char location[12] = {};                          // +24184
  char destination[12] = {};                       // +24196
  char jump_destination[12] = {};                  // +24208
  uint16_t alert_state = 0;                        // +24220 1 green ... 4 evacuate
  uint16_t saved_alert_state = 0;                  // +24222 while evacuating
  int16_t probe_states[kProbeSlots] = {};          // +24224
  uint16_t engineering_counter_a = 0;              // +24244 cargo leak minutes
  uint16_t engineering_counter_b = 0;              // +24246 reactor leak minutes
  uint16_t reserved24248 = 0;                      // +24248
  CommandList* command_list = nullptr;             // +24250 references on disk
  CheckList* check_list = nullptr;                 // +24254
  NodeList* node_list = nullptr;                   // +24258 compartments, in id order
  uint8_t bay_interceptor[kCarriedCraft] = {};     // +24262 255 free
  int16_t pending_minutes = 0;                     // +24266
  uint16_t ship_condition = 0;                     // +24268 6 in service, 3 lost
  uint16_t saved_screen = 0;                       // +24270
  int32_t reserved24272 = 0;                       // +24272
  char ship_name[20] = {};                         // +24276
  char model[4] = {};                              // +24296
  int32_t deck_timers[kDecks] = {};                // +24300 decontamination timers
  uint8_t filler[4] = {};                          // +24316 pads the data to whole 8-byte blocks
  int32_t checksum = 0;                            // +24320

 private:
  void ReleaseAll();
  void DetachCrew();
  void PlaceCrew();
  // Post 301 and active.
  bool OnStation(int16_t slot) const;
  // The state of the carried craft that owns a system id 53-220; null for other ids.
  int16_t* CraftStateOfSystem(int16_t id);
  // The chief engineer's extra minutes when he is not at his post.
  void ChiefEngineerPenalty(ShipSystem& s);
  // Cargo lost: the counts change, then the free space is rebuilt.
  void LoseItems(uint16_t code);
  // The first irradiated compartment of a deck, searched from its root corridor.
  ShipNode* IrradiatedOnDeck(int deck);
  // The tactical officer reports a MESSAGE row while on station.
  void TacticalReport(int16_t m);
  // A craft's systems under repair with no engineer on them are suspended: whether any is
  // still under repair.
  bool SuspendUnattendedRepairs(ShipSystem* craft_systems, int count);
  // The latest repair completion of a craft's systems; 0 when none goes on.
  uint32_t CraftRepairTime(ShipSystem* craft_systems, int count);
  // The bay that holds interceptor n, else the bay of its number.
  int BayOf(int16_t n) const;
  // Interceptor n leaves every bay that holds it.
  void LeaveInterceptorBays(int16_t n);
  void ReleaseReadyingEngineers(int16_t n);
  // The phases of the minute cycle that do work of their own.
  int16_t MinutePhase();
  void PersonsPhase();
  void CraftPhase();
  int16_t CareerPhase();
  int16_t OfficersPhase();
  void AfterPhase();
};

extern PlayerShip* g_player_ship;

// The career log of the current profile slot, "<home>\SAVE\PLAYER<slot>.LOG"; empty before the
// home directory is known.
std::string career_log_path();
// The slot whose career log that is.
int career_log_slot();
// A log that cannot be written is told once a run, through the teller the shell gives (in the
// window until a key), with the failure as the player finds it ("save/PLAYER0.LOG: No space left
// on device"); without one it goes untold. Tests start each run afresh.
using CareerLogFailureFn = void (*)(const std::string& failure);
void set_career_log_failure_teller(CareerLogFailureFn teller);
void career_log_reset_told();

// The model index the ship systems screen chose for a component swap; BeginRepair reads it.
extern uint8_t g_swap_model;

// The whole record image, field by field (kPlayerImageSize bytes). The reader fills the
// data fields and keeps the record's own roster and list pointers (the record-file code
// rebuilds them after a load); false when the image is short.
void write_player_ship(ByteWriter& w, const PlayerShip& p);
bool read_player_ship(ByteReader& r, PlayerShip& p);
