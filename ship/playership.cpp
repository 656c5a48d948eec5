// The player record: construction and destruction, the crew objects, a new career and a
// new ship, the plain accessors, and the record image.
#include "playership.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "reports.h"
#include "crew.h"
#include "databases.h"
#include "errorlog.h"
#include "host/crt.h"
#include "linkedlist.h"
#include "screennumbers.h"
#include "shipdraw.h"
#include "shipnode.h"

// Builds and tears down one player's in-memory state and turns it into a fixed byte image and
// back. A new career runs from CreateCrew through InitNewShip, which fills stores, power and craft
// from the databases, then has compartments built, systems linked and people placed. The record
// owns its roster and its three lists, while persons and systems also point into the compartments,
// so those pointers are cleared before compartments are freed. The writer and the reader at the
// end must name the same fields in the same order and widths. Pointers go into the image as tokens
// that the reader skips.
PlayerShip* g_player_ship = nullptr;

namespace {

// Copies a text into a fixed field, cut to fit, the rest of the field zero.
template <size_t N>
void set_text(char (&field)[N], const char* text) {
  // Clearing first leaves no bytes of an older, longer text in the saved image, and copying at
  // most N - 1 characters keeps the last byte zero. A null text just clears the field. The text
  // must not point into the field itself, since it is read after the clearing.
  std::memset(field, 0, N);
  if (text) std::memcpy(field, text, strnlen(text, N - 1));
}

// The field keeps N - 1 characters of a text, so that is all a toggle can compare.
template <size_t N>
void toggle_text(char (&field)[N], const char* text) {
  // Giving the text already held clears the field and any other text replaces it; a null text goes
  // to set_text, which clears as well. In a 12-byte field 11 characters are compared, so a longer
  // name still matches its own cut copy.
  if (text && std::strncmp(field, text, N - 1) == 0)
    std::memset(field, 0, N);
  else
    set_text(field, text);
}

template <size_t N>
void fill(uint16_t (&field)[N], std::initializer_list<uint16_t> values) {
  // Values beyond the field's size are dropped, and slots beyond the last value keep what they
  // held, so callers list a value for every slot.
  size_t i = 0;
  for (uint16_t v : values)
    if (i < N) field[i++] = v;
}

// This is 720 game minutes before kNewCareerClock (136380 - 135660), so at the start of a career
// each market's last drift lies half a day back.
constexpr int32_t kLastDriftOfNewShip = 135660;
// NewCareer also copies this amount into money, so a career opens with one salary in hand.
constexpr int32_t kNewShipSalary = 75000;
constexpr int16_t kNewCareerLogDayMinutes = 420;
// Lies outside the kScenarios (25) rows of mission_results, so it can never be mistaken for a real
// row of that table.
constexpr uint16_t kNoScenario = 999;

// Standing reports that a new ship counts as already given.
constexpr int16_t kNewShipChecks[] = {165, 184, 210, 328, 404, 449, 541, 576};

// Compartments of the officers in slots 0-8.
constexpr int16_t kOfficerCompartments[kOfficers] = {3, 30, 3, 3, 3, 6, 17, 18, 3};
// Applies to each trade group of 20 and also to the 40 marines as a whole, not to each troop.
constexpr int kOnStationPerGroup = 10;

}  // namespace

// The member initializers have already run, so the record can be serialized here just to measure
// it. The check catches a field added or resized without adjusting filler.
PlayerShip::PlayerShip() {
  // The scrambler works on whole 8-byte blocks of the data part.
  ByteWriter w;
  write_player_ship(w, *this);
  // The 4 bytes taken off are the checksum, which the writer puts last and which is not part of
  // the data.
  const int data_size = static_cast<int>(w.pos()) - 4;
  const int r = data_size % 8;
  if (r != 0) {
    char message[80];
    // The second number is the new total size of filler, not the bytes to add. With r = 3 it is 1:
    // the data without its present 4 filler bytes leaves 7 over, and one more fills the block.
    // With r = 5 it is 7, and with r = 4 it is 8, because an array cannot have size 0.
    std::snprintf(message, sizeof message, "Change the size of filler[] from %d to %d",
                  static_cast<int>(sizeof filler), r < 4 ? 4 - r : 12 - r);
    log_internal_error(message);
  }
  // A failure is only logged; the object is still constructed.
  if (LoadDatabases(g_idx_library) != 0) log_internal_error("unable to access the databases");
}

PlayerShip::~PlayerShip() { ReleaseAll(); }

// Every pointer is set to null after its delete, so a second run does nothing. That matters
// because Destroy(0) leaves the object alive and its destructor comes through here again.
void PlayerShip::ReleaseAll() {
  delete command_list;
  command_list = nullptr;
  delete check_list;
  check_list = nullptr;
  delete node_list;
  node_list = nullptr;
  for (CrewMember*& person : roster) {
    delete person;
    person = nullptr;
  }
}

// With bit 0 set the record must come from new and no pointer to it may be used afterwards;
// g_player_ship is not reset here. Without it the plain fields stay, but the lists and the roster
// are null.
void PlayerShip::Destroy(int flags) {
  if (flags & 1)
    delete this;
  else
    ReleaseAll();
}

// Fills every roster slot with a new person of the class that belongs to the slot. PlaceCrew finds
// officers, pilots, marines and guests by dynamic_cast, so a slot given another class would be
// passed over there.
void PlayerShip::CreateCrew() {
  for (int slot = 0; slot < kRosterSlots; ++slot) {
    // A record that already has its crew gets new persons: the old ones leave their
    // compartments and are freed rather than lost.
    if (CrewMember* old = roster[slot]) {
      // The compartment must drop the person before the delete, or it would keep a pointer to
      // freed memory.
      if (old->Location()) old->Location()->RemovePerson(old);
      delete old;
    }
    CrewMember* p;
    switch (slot) {
      case 0: p = new Commander; break;
      case 1: p = new ChiefEngineer; break;
      case 2: p = new FlightOfficer; break;
      case 3: p = new CommsOfficer; break;
      case 4: p = new NavigationOfficer; break;
      case 5: p = new CombatOfficer; break;
      case 6: p = new MedicalOfficer; break;
      case 7: p = new ResearchEngineer; break;
      case 8: p = new TacticalOfficer; break;
      case 9: p = new ScorpionPilot; break;
      case 10: p = new NightwingPilot; break;
      case 11: p = new HellraiserPilot; break;
      case 12: p = new RoamerPilot; break;
      case 13: p = new LacePilot; break;
      case 14: p = new RoguePilot; break;
      case 15: p = new ShadowPilot; break;
      case 16: p = new StarfirePilot; break;
      default:
        // The bounds are tested in rising order, so each test only needs its upper end. Slot 40
        // fails the first (37) and passes the second (57), giving a flight engineer. The marines
        // split at 77 + 20, so slot 96 is the last of the first troop and 97 the first of the
        // second.
        if (slot < kFirstFlightEngineer) p = new SystemEngineer;
        else if (slot < kFirstMedic) p = new FlightEngineer;
        else if (slot < kFirstMarine) p = new Medic;
        else if (slot < kFirstMarine + kMarines / 2) p = new MarineTroop1;
        else if (slot < kFirstGuest) p = new MarineTroop2;
        else if (slot < kFirstPrisoner) p = new Guest;
        else if (slot < kFirstIntruder) p = new Prisoner;
        else p = new Intruder;
    }
    roster[slot] = p;
  }
}

// The crew must exist before InitNewShip, which ends up in PlaceCrew and would skip empty slots.
// The career fields follow because InitNewShip does not set them itself.
void PlayerShip::NewCareer(uint16_t slot) {
  CreateCrew();
  InitNewShip();

  set_text(name, "<AVAILABLE>");
  commander_id = 10000;
  // Three draws of 0 to 29999 on top of 10000 give at most 10000 + 3 x 29999 = 99997, with middle
  // values more likely than the ends.
  for (int i = 0; i < 3; ++i) commander_id += ship_draw(30000);

  profile_slot = slot;
  clock = kNewCareerClock;
  log_day_minutes = kNewCareerLogDayMinutes;
  career_points = 0;
  reserved76 = 0;
  reserved24272 = 0;

  // Relies on InitNewShip having set the salary just before; taken earlier, it would copy the
  // previous value.
  money = static_cast<uint32_t>(salary);
  assignment = 0;
  reserved24248 = 0;
  pending_minutes = 0;
  ship_condition = kShipInService;

  set_text(ship_name, " ");
}

// Before the compartments of a live record are freed, nobody may still point into them.
void PlayerShip::DetachCrew() {
  for (CrewMember* p : roster)
    if (p) {
      // Location and station are separate pointers to compartments, and both would dangle once the
      // node list is cleared.
      p->ClearLocation();
      p->ClearStation();
    }
  // Covers the systems of the carried craft as well as the ship's own; System gives a non-null
  // pointer for each id below kAllSystems, so the result needs no check.
  for (int id = 0; id < kAllSystems; ++id) System(static_cast<int16_t>(id))->ClearNode();
}

// Resets a fresh or a live record to a new ship. The numbered steps depend on each other: stores,
// markets and power read the databases, the crew can only be placed once compartments exist, and
// the standing checks need the check list. Career fields such as the clock, money and name are not
// assigned here.
void PlayerShip::InitNewShip() {
  // 1-2: databases, and empty lists.
  if (LoadDatabases(g_idx_library) != 0) log_internal_error("unable to access the databases");
  // Has to precede the clearing of node_list below, while the compartments are still there.
  DetachCrew();
  // A live record keeps its list objects and has them emptied; after construction or ReleaseAll
  // the pointers are null and new lists are made.
  if (command_list) command_list->Clear(); else command_list = new CommandList;
  if (check_list) check_list->Clear(); else check_list = new CheckList;
  if (node_list) node_list->Clear(); else node_list = new NodeList;

  // 3: standing.
  rank = status = species = violations = 0;
  reserved34 = 0;
  reserved38 = reserved40 = 0;
  reserved42 = 0;
  scenario_steps = 0;
  replacements = 0;
  salary = kNewShipSalary;
  command_craft = kCommandCraftCapitalShip;
  std::memset(medals, 0, sizeof medals);

  // 4: the capital ship's systems; the life supports read their consumers' power.
  for (int i = 0; i < kShipSystems; ++i)
    systems[i].Init(static_cast<int16_t>(i), static_cast<int16_t>(i));
  // The address of the power slot is handed over, not its value, which is only set in step 7. It
  // points into this very record, one reason the record must stay uncopyable.
  systems[5].SetPowerLevel(&power[2]);
  systems[14].SetPowerLevel(&power[1]);

  // 5: stores.
  for (int code = 0; code < kRestockedItems; ++code)
    item_counts[code] = idx_row_used(g_items_idx[code]) ? g_items_idx[code].Restock() : 0;
  std::memset(pad_counts, 0, sizeof pad_counts);
  // Free space is derived from the counts, so both the stores and the pad must be final before
  // this call.
  RecalcStorageSpace();

  // 6: markets.
  for (int loc = 0; loc < kMarketLocations; ++loc) {
    // A factor of 0 gives an index of 100, and a factor of 3 gives 130.
    price_index[loc] = 100 + 10 * g_planet_idx[loc].inflation_factor;
    last_drift[loc] = kLastDriftOfNewShip;
    // The integer division lowers any draw from 1 to 32767 by one and leaves 0 alone: 100 becomes
    // 99, and 32767 becomes 32766. Multiplying first matters, as dividing first would give 0 for
    // all of them.
    market_seed[loc] = crt_rand() * 32767 / 32768;
  }

  // 7-12: power, components, launchers, probes, mines, ratings.
  for (int i = 0; i < kPowerSlots; ++i) power[i] = g_power_idx[i].Maximum();
  // Consumers 3 and 18 do not start at their maximum, so these two lines must stay after the loop
  // that would overwrite them.
  power[3] = 5;
  power[18] = 0;
  std::memset(upgrade_levels, 0, sizeof upgrade_levels);
  std::copy(std::begin(kNewShipLaunchers), std::end(kNewShipLaunchers), launcher_slots);
  fill(probe_slots, {196, 196, 197, 197, 198, 198, kNoItem, kNoItem, kNoItem, kNoItem});
  // The 6 matches the six loaded slots in the list above; the four slots holding kNoItem are
  // offline. Change both together.
  for (int i = 0; i < kProbeSlots; ++i) probe_states[i] = i < 6 ? kCraftReady : kCraftOffline;
  fill(mine_slots, {284, 284, 284, 284, 284, 285, 285, 285, 285, 285});
  aux_rating = 100;
  reactor_rating = 100;
  flown_craft_slot = 0;

  // 13-14: carried craft.
  for (int n = 0; n < kCarriedCraft; ++n) {
    interceptors[n].Init(n);
    interceptors[n].SetMission(1);
    // Bay n starts with interceptor n, so no bay is free (kFreeBay) on a new ship.
    bay_interceptor[n] = static_cast<uint8_t>(n);
  }
  for (int n = 0; n < kCarriedCraft; ++n) {
    shuttles[n].Init(n);
    // Each shuttle is paired with the drone and the vehicle of its own number.
    shuttles[n].drone = static_cast<uint8_t>(n);
    shuttles[n].atv = static_cast<uint8_t>(n);
    atvs[n].Init(n);
    drones[n].Init();
  }

  // 15-16: compartments, systems and crew in place.
  BuildCompartments();
  PlaceSystems();
  PlaceCrew();

  // 17-22: scenario, screens, navigation, alert, reports, decks.
  std::memset(mission_results, 0, sizeof mission_results);
  scenario = kNoScenario;
  mission = 0;
  // These two are globals outside the record, so setting up a ship also changes the screen state
  // of the running game.
  g_active_screen = 11;
  g_return_screen = 2;
  set_text(docked_station, "ASTCOMHQ");
  set_text(region, "EARTHZ");
  reserved24135 = 0;
  unlimited_stores = 0;
  reserved24139 = 0;
  tow_arrival = 0;
  tow_requests = 0;
  tow_state = 0;
  std::memset(reserved24162, 0, sizeof reserved24162);
  ship_minutes = 0;
  set_text(location, "EARTH");
  set_text(destination, "");
  set_text(jump_destination, "");
  alert_state = kAlertGreen;
  engineering_counter_a = engineering_counter_b = 0;
  set_text(model, "MK2");
  // Entered as already given, so that ReportOnce keeps quiet about them until they are cleared.
  // Needs the check list from step 2.
  for (int16_t m : kNewShipChecks) AddCheck(m);
  std::memset(deck_timers, 0, sizeof deck_timers);
}

// Activates the crew, puts each person in a compartment and assigns a post; visitor slots are
// vacated instead. An empty slot, or one whose person fails the cast, is skipped.
void PlayerShip::PlaceCrew() {
  auto place = [this](CrewMember* p, int16_t compartment) {
    // When the compartment does not exist the person is placed nowhere, yet the caller still sets
    // the post.
    if (ShipNode* node = Compartment(compartment)) p->PlaceIn(node);
  };
  for (int i = 0; i < kOfficers; ++i) {
    auto* officer = dynamic_cast<Officer*>(roster[i]);
    if (!officer) continue;
    officer->Activate(static_cast<int16_t>(i));
    place(officer, kOfficerCompartments[i]);
    officer->SetPost(kPostOnStation);
  }
  for (int i = 0; i < kPilots; ++i) {
    auto* pilot = dynamic_cast<Pilot*>(roster[kFirstPilot + i]);
    if (!pilot) continue;
    pilot->Activate(static_cast<int16_t>(kFirstPilot + i));
    // Pilots go in pairs, two to an interceptor, the even one as pilot and the odd one as copilot.
    // For i = 5 the compartment is the first interceptor's plus 2 and the post is kPostCopilot +
    // 2.
    place(pilot, static_cast<int16_t>(kCompartmentInterceptorFirst + i / 2));
    pilot->SetPost(static_cast<int16_t>((i % 2 == 0 ? kPostPilot : kPostCopilot) + i / 2));
  }
  for (int first : {kFirstSystemEngineer, kFirstFlightEngineer, kFirstMedic}) {
    for (int k = 0; k < kTradeGroupSize; ++k) {
      CrewMember* p = roster[first + k];
      if (!p) continue;
      // The qualified name calls the base class version even if the person's own class overrides
      // it.
      p->CrewMember::Activate(static_cast<int16_t>(first + k));
      place(p, p->QuartersId(0));
      p->SetPost(k < kOnStationPerGroup ? kPostOnStation : kPostOffDuty);
    }
  }
  for (int k = 0; k < kMarines; ++k) {
    auto* marine = dynamic_cast<Marine*>(roster[kFirstMarine + k]);
    if (!marine) continue;
    marine->Activate(static_cast<int16_t>(kFirstMarine + k));
    place(marine, marine->QuartersId(0));
    // Only the first 10 of the 40 marines start on station; the other 30, the whole second troop
    // among them, are off duty.
    marine->SetPost(k < kOnStationPerGroup ? kPostOnStation : kPostOffDuty);
  }
  for (int k = 0; k < kVisitorGroupSize; ++k)
    if (auto* guest = dynamic_cast<Guest*>(roster[kFirstGuest + k])) guest->Vacate();
  // Prisoners and intruders lie next to each other, so one loop of 80 covers slots 157 to 236, the
  // end of the roster. The base class Vacate is called on purpose by its qualified name.
  for (int k = 0; k < 2 * kVisitorGroupSize; ++k)
    if (CrewMember* p = roster[kFirstPrisoner + k]) p->CrewMember::Vacate();
}

// ---- Accessors ----

uint16_t PlayerShip::PowerLevel(int16_t i) const {
  return i >= 0 && i < kPowerSlots ? power[i] : 0;
}

uint16_t PlayerShip::LauncherSlotItem(int16_t i) const {
  return i >= 0 && i < kLauncherSlots ? launcher_slots[i] : kNoItem;
}

void PlayerShip::SetLauncherSlot(int16_t i, uint16_t item) {
  if (i >= 0 && i < kLauncherSlots) launcher_slots[i] = item;
}

uint16_t PlayerShip::ProbeSlotItem(int16_t i) const {
  return i >= 0 && i < kProbeSlots ? probe_slots[i] : kNoItem;
}

void PlayerShip::SetProbeSlot(int16_t i, uint16_t item) {
  // Item and state change together, so a newly set slot is ready; launcher and mine slots have no
  // such state.
  if (i < 0 || i >= kProbeSlots) return;
  probe_slots[i] = item;
  probe_states[i] = kCraftReady;
}

uint16_t PlayerShip::MineSlotItem(int16_t i) const {
  return i >= 0 && i < kMineSlots ? mine_slots[i] : kNoItem;
}

void PlayerShip::SetMineSlot(int16_t i, uint16_t item) {
  if (i >= 0 && i < kMineSlots) mine_slots[i] = item;
}

void PlayerShip::SetLocationName(const char* text) { set_text(location, text); }
// Choosing the same destination twice clears it, and choosing another one replaces it.
void PlayerShip::ToggleDestination(const char* text) { toggle_text(destination, text); }
void PlayerShip::ToggleJumpDestination(const char* text) { toggle_text(jump_destination, text); }

CrewMember* PlayerShip::Person(int16_t slot) const {
  return slot >= 0 && slot < kRosterSlots ? roster[slot] : nullptr;
}

CrewMember* PlayerShip::PilotPerson(int16_t number) const {
  // The range is checked here as well as in Person, because number 8 would otherwise give slot 17,
  // a system engineer, and -1 would give slot 8, the tactical officer.
  return number >= 0 && number < kPilots ? Person(static_cast<int16_t>(kFirstPilot + number)) : nullptr;
}

ShipNode* PlayerShip::Compartment(int16_t id) const {
  // Works by position in the list, so the list must stay in id order with no gaps. Without a list
  // the result is null.
  return node_list ? node_list->ItemAt(id) : nullptr;
}

// Ids run through the ship's systems, then those of the interceptors, shuttles and vehicles, craft
// by craft. The result points into the record, which keeps ownership.
ShipSystem* PlayerShip::System(int16_t id) {
  if (id < 0 || id >= kAllSystems) return nullptr;
  if (id < kFirstInterceptorSystemId) return &systems[id];
  if (id < kFirstShuttleSystemId) {
    // The quotient picks the craft and the remainder its system. With ids from 53 and 16 systems
    // per interceptor, id 70 gives k = 17, which is system 1 of interceptor 1.
    const int k = id - kFirstInterceptorSystemId;
    return &interceptors[k / kInterceptorSystems].systems[k % kInterceptorSystems];
  }
  if (id < kFirstAtvSystemId) {
    const int k = id - kFirstShuttleSystemId;
    return &shuttles[k / kShuttleSystems].systems[k % kShuttleSystems];
  }
  const int k = id - kFirstAtvSystemId;
  return &atvs[k / kAtvSystems].systems[k % kAtvSystems];
}

// ---- Image ----

namespace {

// A live pointer is written as a small stable token (the roster slot + 1, or the list's
// number), a null one as 0.
uint32_t ref(const void* live, uint32_t token) { return live ? token : 0; }

}  // namespace

// The order and width of these calls are the file format. Changing one means changing
// read_player_ship in step, and the offsets in the header with it. The constructor also runs this
// to measure the data.
void write_player_ship(ByteWriter& w, const PlayerShip& p) {
  w.bytes(p.name, sizeof p.name);
  w.u16(p.status);
  w.u16(p.species);
  w.u16(p.rank);
  w.i32(p.commander_id);
  w.u16(p.command_craft);
  w.u16(p.assignment);
  w.i32(p.reserved34);
  w.u16(p.reserved38);
  w.u16(p.reserved40);
  w.i32(p.reserved42);
  w.u32(p.money);
  w.i32(p.salary);
  w.u16s(p.medals);
  w.u16(p.scenario_steps);
  w.i32(p.career_points);
  w.i32(p.reserved76);
  w.u16(p.violations);
  w.i32(p.clock);
  w.i16(p.log_day_minutes);
  w.u16(p.profile_slot);
  w.u16s(p.item_counts);
  w.u16s(p.power);
  w.u16s(p.storage_space);
  w.u16s(p.launcher_slots);
  w.u16s(p.probe_slots);
  w.u16s(p.mine_slots);
  w.u16s(p.pad_counts);
  w.u16(p.pad_space);
  // Slot 4 is written as 5 when filled, so 0 can only mean an empty slot. Tokens keep the image
  // independent of memory addresses and four bytes wide whatever the pointer size.
  for (int i = 0; i < kRosterSlots; ++i)
    w.u32(ref(p.roster[i], static_cast<uint32_t>(i + 1)));
  for (const InterceptorRecord& c : p.interceptors) write_interceptor_record(w, c);
  for (const ShipSystem& s : p.systems) write_ship_system(w, s);
  for (const ShuttleRecord& c : p.shuttles) write_shuttle_record(w, c);
  for (const AtvRecord& c : p.atvs) write_atv_record(w, c);
  for (const DroneRecord& c : p.drones) write_drone_record(w, c);
  w.bytes(p.upgrade_levels, sizeof p.upgrade_levels);
  w.u16(p.replacements);
  w.u16(p.reactor_rating);
  w.u16(p.aux_rating);
  w.u16(p.flown_craft_slot);
  w.u16(p.scenario);
  w.u16(p.mission);
  w.bytes(p.mission_results, sizeof p.mission_results);
  w.bytes(p.docked_station, sizeof p.docked_station);
  w.u16s(p.market_stock);
  w.u32s(p.market_prices);
  w.u32s(p.price_index);
  w.u32s(p.market_seed);
  w.u32s(p.last_drift);
  w.i32(p.market_price_index);
  w.u16(p.reserved24135);
  w.u16(p.unlimited_stores);
  w.i32(p.reserved24139);
  w.i32(p.tow_arrival);
  w.u16(p.tow_requests);
  w.u16(p.tow_state);
  w.u16(p.salary_minutes);
  w.bytes(p.region, sizeof p.region);
  w.u32s(p.reserved24162);
  w.i32(p.ship_minutes);
  w.i16(p.ready_marines);
  w.bytes(p.location, sizeof p.location);
  w.bytes(p.destination, sizeof p.destination);
  w.bytes(p.jump_destination, sizeof p.jump_destination);
  w.u16(p.alert_state);
  w.u16(p.saved_alert_state);
  w.u16s(p.probe_states);
  w.u16(p.engineering_counter_a);
  w.u16(p.engineering_counter_b);
  w.u16(p.reserved24248);
  w.u32(ref(p.command_list, 1));
  w.u32(ref(p.check_list, 2));
  w.u32(ref(p.node_list, 3));
  w.bytes(p.bay_interceptor, sizeof p.bay_interceptor);
  w.i16(p.pending_minutes);
  w.u16(p.ship_condition);
  w.u16(p.saved_screen);
  w.i32(p.reserved24272);
  w.bytes(p.ship_name, sizeof p.ship_name);
  w.bytes(p.model, sizeof p.model);
  w.u32s(p.deck_timers);
  w.bytes(p.filler, sizeof p.filler);
  // Written as the record holds it; nothing is computed here, so it has to be brought up to date
  // by the caller.
  w.i32(p.checksum);
}

namespace {

// A text field from a damaged file may lack its NUL; callers treat the fields as C texts,
// so such a field is cut at its last byte. A terminated field keeps every byte.
template <size_t N>
void terminate_text(char (&field)[N]) {
  if (!std::memchr(field, 0, N)) field[N - 1] = '\0';
}

}  // namespace

// Reads straight into the record and reports the reader's state only at the end, so after a false
// result the record may hold a mix of old and new fields.
bool read_player_ship(ByteReader& r, PlayerShip& p) {
  r.bytes(p.name, sizeof p.name);
  p.status = r.u16();
  p.species = r.u16();
  p.rank = r.u16();
  p.commander_id = r.i32();
  p.command_craft = r.u16();
  p.assignment = r.u16();
  p.reserved34 = r.i32();
  p.reserved38 = r.u16();
  p.reserved40 = r.u16();
  p.reserved42 = r.i32();
  p.money = r.u32();
  p.salary = r.i32();
  r.u16s(p.medals);
  p.scenario_steps = r.u16();
  p.career_points = r.i32();
  p.reserved76 = r.i32();
  p.violations = r.u16();
  p.clock = r.i32();
  p.log_day_minutes = r.i16();
  p.profile_slot = r.u16();
  r.u16s(p.item_counts);
  r.u16s(p.power);
  r.u16s(p.storage_space);
  r.u16s(p.launcher_slots);
  r.u16s(p.probe_slots);
  r.u16s(p.mine_slots);
  r.u16s(p.pad_counts);
  p.pad_space = r.u16();
  // Skips 4 x 237 = 948 bytes, from offset 1620 to 2568 where the interceptors begin. The pointers
  // already in the record stay as they are.
  r.skip(4 * kRosterSlots);  // the roster's links: made again from the crew lists
  for (InterceptorRecord& c : p.interceptors) read_interceptor_record(r, c);
  for (ShipSystem& s : p.systems) read_ship_system(r, s);
  for (ShuttleRecord& c : p.shuttles) read_shuttle_record(r, c);
  for (AtvRecord& c : p.atvs) read_atv_record(r, c);
  for (DroneRecord& c : p.drones) read_drone_record(r, c);
  r.bytes(p.upgrade_levels, sizeof p.upgrade_levels);
  p.replacements = r.u16();
  p.reactor_rating = r.u16();
  p.aux_rating = r.u16();
  p.flown_craft_slot = r.u16();
  p.scenario = r.u16();
  p.mission = r.u16();
  r.bytes(p.mission_results, sizeof p.mission_results);
  r.bytes(p.docked_station, sizeof p.docked_station);
  r.u16s(p.market_stock);
  r.u32s(p.market_prices);
  r.u32s(p.price_index);
  r.u32s(p.market_seed);
  r.u32s(p.last_drift);
  p.market_price_index = r.i32();
  p.reserved24135 = r.u16();
  p.unlimited_stores = r.u16();
  p.reserved24139 = r.i32();
  p.tow_arrival = r.i32();
  p.tow_requests = r.u16();
  p.tow_state = r.u16();
  p.salary_minutes = r.u16();
  r.bytes(p.region, sizeof p.region);
  r.u32s(p.reserved24162);
  p.ship_minutes = r.i32();
  p.ready_marines = r.i16();
  r.bytes(p.location, sizeof p.location);
  r.bytes(p.destination, sizeof p.destination);
  r.bytes(p.jump_destination, sizeof p.jump_destination);
  p.alert_state = r.u16();
  p.saved_alert_state = r.u16();
  r.u16s(p.probe_states);
  p.engineering_counter_a = r.u16();
  p.engineering_counter_b = r.u16();
  p.reserved24248 = r.u16();
  // Twelve bytes, from offset 24250 to 24262; the record keeps its own list objects.
  r.skip(3 * 4);  // the command, check and compartment lists' links
  r.bytes(p.bay_interceptor, sizeof p.bay_interceptor);
  p.pending_minutes = r.i16();
  p.ship_condition = r.u16();
  p.saved_screen = r.u16();
  p.reserved24272 = r.i32();
  r.bytes(p.ship_name, sizeof p.ship_name);
  r.bytes(p.model, sizeof p.model);
  r.u32s(p.deck_timers);
  r.bytes(p.filler, sizeof p.filler);
  p.checksum = r.i32();
  // Done for each text field once the reading is over, also when the image was short. A new text
  // field in the image needs its line here.
  terminate_text(p.name);
  terminate_text(p.docked_station);
  terminate_text(p.region);
  terminate_text(p.location);
  terminate_text(p.destination);
  terminate_text(p.jump_destination);
  terminate_text(p.ship_name);
  terminate_text(p.model);
  return r.ok();
}
