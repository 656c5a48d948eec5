// Carried-craft records: initialisation, predicates, missions, readying, drone mining,
// and their record images.
#include "craftrecords.h"

#include <cstdio>
#include <initializer_list>

#include "shipdraw.h"

// The state number is the index into this table, so an entry must keep its position. Wordings that
// appear more than once, such as DESTROYED at 3, 13 and 15, belong to different state numbers.
const char* const g_status_texts[kStatusTexts] = {
    "NOT SCHEDULED", "OPERATIONAL", "DAMAGED",    "DESTROYED", "UNDER REPAIR", "SUSPENDED",
    "READY",         "READYING",    "ENGINEERING", "OFFLINE",  "DEPLOYED",     "AUTO",
    "MANUAL",        "DESTROYED",   "DEPLOYED",   "DESTROYED", "STOLEN"};

// One row per mission type, in the same order as the names in MissionText, and one column per
// hardpoint. Row 0 (STRIKE) puts 259 on the first two hardpoints and 258 on the next two.
const uint16_t kHardpointPresets[kMissionTypes][kHardpoints] = {
    {259, 259, 258, 258, 266, 266, 267, 267, 264, 264},
    {270, 270, 270, 270, 272, 272, 272, 272, 271, 271},
    {272, 272, 272, 272, 267, 267, 257, 257, 262, 262},
    {270, 270, 270, 270, 272, 272, 268, 268, 261, 261},
    {272, 272, 276, 276, 276, 276, 257, 257, 263, 263},
    {262, 262, 262, 262, 259, 259, 265, 265, 265, 265},
    {264, 264, 264, 265, 265, 265, 263, 263, 262, 262},
    {275, 275, 270, 270, 270, 270, 272, 272, 272, 272},
    {259, 259, 259, 262, 262, 262, 268, 268, 267, 267},
    {272, 272, 275, 275, 259, 259, 258, 258, 264, 264},
};

namespace {

// A state read from a file may lie outside the table.
const char* status_text(int state) {
  return state >= 0 && state < kStatusTexts ? g_status_texts[state] : "UNKNOWN";
}

bool state_in(int state, std::initializer_list<int> states) {
  for (int s : states)
    if (state == s) return true;
  return false;
}

// Only the two listed states make a craft unusable, so a deployed one still counts as usable.
// available() also rules out craft that are away from the ship or stolen.
int usable(int state) { return state_in(state, {kCraftDestroyed, kCraftOffline}) ? 0 : 1; }
int available(int state) {
  return state_in(state, {kCraftDestroyed, kCraftOffline, kCraftDeployed, kCraftLeftBehind,
                          kCraftRefit, kCraftStolen})
             ? 0
             : 1;
}

// Sets a floor of 50 and lowers nothing: a system at 30 goes to 50, one at 80 stays. The charge
// comes in by reference, so the record's own field is raised.
template <size_t N>
void patch_up(ShipSystem (&systems)[N], int16_t& charge) {
  for (ShipSystem& s : systems)
    if (s.Condition() < 50) s.SetCondition(50);
  if (charge < 50) charge = 50;
}

// No count is written ahead of the systems. The array size alone fixes how many there are, so
// changing it changes the layout of the record image.
template <size_t N>
void write_systems(ByteWriter& w, const ShipSystem (&systems)[N]) {
  for (const ShipSystem& s : systems) write_ship_system(w, s);
}
template <size_t N>
void read_systems(ByteReader& r, ShipSystem (&systems)[N]) {
  for (ShipSystem& s : systems) read_ship_system(r, s);
}

}  // namespace

// ---- Interceptor ----

void InterceptorRecord::Init(int n) {
  index = static_cast<int16_t>(n);
  state = kCraftReady;
  mission = kMissionUnassigned;
  for (uint16_t& h : hardpoints) h = kNoItem;
  // Ids run on from craft to craft while the rows are shared. System 2 of craft 1 gets the first
  // id plus kInterceptorSystems plus 2, but the same row as system 2 of craft 0.
  for (int i = 0; i < kInterceptorSystems; ++i)
    systems[i].Init(static_cast<int16_t>(kFirstInterceptorSystemId + kInterceptorSystems * n + i),
                    static_cast<int16_t>(kFirstInterceptorSystemRow + i));
  reactor_charge = 100;
  reserved848 = kCraftAuto;
  arming_mode = kCraftAuto;
  reserved852 = 0;
}

// The type is stored even when it has no preset row, and the hardpoints then stay as they were. A
// valid type overwrites all of them, loaded or not.
void InterceptorRecord::SetMission(int type) {
  mission = static_cast<int16_t>(type);
  if (type < 0 || type >= kMissionTypes) return;
  for (int h = 0; h < kHardpoints; ++h) hardpoints[h] = kHardpointPresets[type][h];
}

// Unlike SetMission, this keeps what is already loaded. With mission 0 and only hardpoint 2 empty,
// that one gets 258 and the others do not change.
void InterceptorRecord::FillEmptyHardpoints() {
  // No preset row for an unassigned or unknown mission: nothing to fill from.
  if (mission < 0 || mission >= kMissionTypes) return;
  for (int h = 0; h < kHardpoints; ++h)
    if (hardpoints[h] == kNoItem) hardpoints[h] = kHardpointPresets[mission][h];
}

const char* InterceptorRecord::MissionText() const {
  static const char* const texts[kMissionTypes] = {"STRIKE", "INTERCEPT", "PATROL",   "S.A.D.",
                                                   "ESCORT", "C.A.P.",    "S.E.A.D.", "XC SPACE",
                                                   "XC PLANET", "XC ALL"};
  if (mission >= 0 && mission < kMissionTypes) return texts[mission];
  if (mission == kMissionUnassigned) return "UNASSIGNED";
  return "UNKNOWN";
}

// A system under repair decides first: the craft goes to ENGINEERING and the countdown is not
// touched. Otherwise the craft becomes READY or READYING if it is fit and charged, and OFFLINE if
// not.
void InterceptorRecord::StartReadying(int countdown) {
  for (const ShipSystem& s : systems)
    if (s.Status() == kCraftUnderRepair) {
      state = kCraftEngineering;
      return;
    }
  // Only these four systems can ground the craft, and only when destroyed; damage to them or the
  // loss of another system does not stop the readying.
  const bool fit = !systems[6].IsDestroyed() && !systems[7].IsDestroyed() &&
                   !systems[9].IsDestroyed() && !systems[15].IsDestroyed();
  // A charge of 10 is the least that passes; 9 leaves the craft OFFLINE. A countdown of 0 skips
  // READYING and makes it READY at once.
  if (fit && reactor_charge > 9) {
    readying_countdown = static_cast<int16_t>(countdown);
    state = countdown == 0 ? kCraftReady : kCraftReadying;
  } else {
    state = kCraftOffline;
  }
}

// A craft that is readying, in engineering or offline still counts as aboard; only the lost and
// absent states listed here do not.
int InterceptorRecord::IsAboard() const {
  return state_in(state, {kCraftDestroyed, kCraftDeployed, kCraftEjected, kCraftLeftBehind,
                          kCraftRefit, kCraftStolen})
             ? 0
             : 1;
}

int InterceptorRecord::IsIntact() const {
  return state_in(state, {kCraftDestroyed, kCraftEjected}) ? 0 : 1;
}

// Does the systems part of Init only: state, mission and hardpoints survive, while the systems and
// the charge start afresh.
void InterceptorRecord::ResetSystems(int n) {
  index = static_cast<int16_t>(n);
  for (int i = 0; i < kInterceptorSystems; ++i)
    systems[i].Init(static_cast<int16_t>(kFirstInterceptorSystemId + kInterceptorSystems * n + i),
                    static_cast<int16_t>(kFirstInterceptorSystemRow + i));
  reactor_charge = 100;
}

void InterceptorRecord::PatchUp() { patch_up(systems, reactor_charge); }

// ---- Shuttle ----

void ShuttleRecord::Init(int n) {
  index = static_cast<int16_t>(n);
  state = kCraftReady;
  reserved616 = 100;
  reactor_charge = 100;
  for (int16_t& c : cargo) c = 0;
  order = 0;
  // The marker for no drone or vehicle has to lie outside the craft numbers, because the launch
  // and cargo code tests for a carried one with "< kCarriedCraft".
  drone = kNoCarriedCraft;
  atv = kNoCarriedCraft;
  for (int i = 0; i < kShuttleSystems; ++i)
    systems[i].Init(static_cast<int16_t>(kFirstShuttleSystemId + kShuttleSystems * n + i),
                    static_cast<int16_t>(kFirstShuttleSystemRow + i));
}

int ShuttleRecord::IsUsable() const { return usable(state); }
int ShuttleRecord::IsAvailable() const { return available(state); }
const char* ShuttleRecord::StatusText() const { return status_text(state); }
void ShuttleRecord::PatchUp() { patch_up(systems, reactor_charge); }

// ---- All-terrain vehicle ----

void AtvRecord::Init(int n) {
  index = static_cast<int16_t>(n);
  state = kCraftReady;
  reserved718 = 100;
  reactor_charge = 100;
  for (int16_t& c : cargo) c = 0;
  for (uint16_t& w : weapon_slots) w = 283;
  order = 0;
  for (int i = 0; i < kAtvSystems; ++i)
    systems[i].Init(static_cast<int16_t>(kFirstAtvSystemId + kAtvSystems * n + i),
                    static_cast<int16_t>(kFirstAtvSystemRow + i));
}

int AtvRecord::IsUsable() const { return usable(state); }
int AtvRecord::IsAvailable() const { return available(state); }
const char* AtvRecord::StatusText() const { return status_text(state); }
void AtvRecord::PatchUp() { patch_up(systems, reactor_charge); }

// ---- Mining drone ----

void DroneRecord::Init() {
  state = kCraftReady;
  condition = 100;
  // kNoItem marks a free slot. Mine gives such a slot a mineral the first time it is drawn, and
  // FillText leaves it out of the sum.
  for (int s = 0; s < kDroneSlots; ++s) {
    minerals[s] = kNoItem;
    amounts[s] = 0;
  }
  location = 0;
}

int DroneRecord::IsUsable() const { return usable(state); }
int DroneRecord::IsAvailable() const { return available(state); }
const char* DroneRecord::StatusText() const { return status_text(state); }

// The percentage is built in one static buffer shared by all drones, so the text must be used or
// copied before the next call.
const char* DroneRecord::FillText() const {
  static char text[32];
  int sum = 0;
  for (int s = 0; s < kDroneSlots; ++s)
    if (minerals[s] != kNoItem) sum += amounts[s];
  if (sum == kDroneHold) return "FULL";
  // Integer division rounds down, so 437 units show as 43% FULL. The word FULL alone needs the
  // exact hold amount, which is tested first.
  std::snprintf(text, sizeof text, "%d%% FULL", sum / 10);
  return text;
}

// Mining needs a deployed drone with a nonzero location and room in the hold. One call adds to a
// single slot, at most 9 units.
void DroneRecord::Mine() {
  if (location != 0 && state == kCraftDeployed) {
    int sum = 0;
    for (int16_t a : amounts) sum += a;
    if (sum < kDroneHold) {
      int b = ship_draw(9) + 1;
      const int s = ship_draw(kDroneSlots);
      // Clips the last load so that the sum never passes the hold: with 3 units of room and a draw
      // of 7, only 3 are added.
      if (sum + b > kDroneHold) b = kDroneHold - sum;
      if (minerals[s] == kNoItem) {
        // At most five minerals are held, so a free one is always found.
        uint16_t m;
        bool held;
        // Draws again until no slot holds the mineral, so two slots never share one. Once
        // assigned, a slot keeps its mineral and later draws of that slot only add to its amount.
        do {
          m = static_cast<uint16_t>(kFirstMineral + ship_draw(kMinerals));
          held = false;
          for (uint16_t held_m : minerals) held = held || held_m == m;
        } while (held);
        minerals[s] = m;
      }
      amounts[s] = static_cast<int16_t>(amounts[s] + b);
    }
  }
  // Stands outside the mining condition, so a drone that is aboard or full recovers too, one point
  // at a time. At 100 the test stops early and no draw is made.
  if (condition < 100 && ship_draw(3) == 0) ++condition;
}

// ---- Images ----

void write_interceptor_record(ByteWriter& w, const InterceptorRecord& c) {
  // Fields go out one by one, and their order is the format. The reserved bytes are written as
  // well, so a record that is read and saved again keeps them.
  w.bytes(c.reserved0, sizeof c.reserved0);
  w.i16(c.index);
  write_systems(w, c.systems);
  w.u16s(c.hardpoints);
  w.i16(c.state);
  w.i16(c.reactor_charge);
  w.i16(c.readying_countdown);
  w.u8(c.reserved848);
  w.u8(c.arming_mode);
  w.i16(c.mission);
  w.i16(c.reserved852);
}

void read_interceptor_record(ByteReader& r, InterceptorRecord& c) {
  // Must mirror write_interceptor_record in order and width, since one field out of step would
  // shift those after it. The state and mission are taken unchecked, which is why the lookups by
  // mission test the range themselves.
  r.bytes(c.reserved0, sizeof c.reserved0);
  c.index = r.i16();
  read_systems(r, c.systems);
  r.u16s(c.hardpoints);
  c.state = r.i16();
  c.reactor_charge = r.i16();
  c.readying_countdown = r.i16();
  c.reserved848 = r.u8();
  c.arming_mode = r.u8();
  c.mission = r.i16();
  c.reserved852 = r.i16();
}

void write_shuttle_record(ByteWriter& w, const ShuttleRecord& c) {
  w.i16(c.index);
  write_systems(w, c.systems);
  w.i16(c.state);
  w.u8(c.reserved616);
  w.i16(c.order);
  w.u16s(c.cargo);
  w.i16(c.reactor_charge);
  // The drone and vehicle numbers take one byte each, and the no-craft marker is stored like any
  // other value.
  w.u8(c.drone);
  w.u8(c.atv);
  w.bytes(c.reserved1305, sizeof c.reserved1305);
}

void read_shuttle_record(ByteReader& r, ShuttleRecord& c) {
  c.index = r.i16();
  read_systems(r, c.systems);
  c.state = r.i16();
  c.reserved616 = r.u8();
  c.order = r.i16();
  r.u16s(c.cargo);
  c.reactor_charge = r.i16();
  c.drone = r.u8();
  c.atv = r.u8();
  r.bytes(c.reserved1305, sizeof c.reserved1305);
}

void write_atv_record(ByteWriter& w, const AtvRecord& c) {
  w.i16(c.index);
  write_systems(w, c.systems);
  w.i16(c.state);
  w.u8(c.reserved718);
  w.i16(c.order);
  w.u16s(c.cargo);
  w.i16(c.reactor_charge);
  w.u16s(c.weapon_slots);
  w.i16(c.location);
}

void read_atv_record(ByteReader& r, AtvRecord& c) {
  // Same sequence as write_atv_record; here the weapon slots and the location follow the charge,
  // where a shuttle has its drone and vehicle numbers.
  c.index = r.i16();
  read_systems(r, c.systems);
  c.state = r.i16();
  c.reserved718 = r.u8();
  c.order = r.i16();
  r.u16s(c.cargo);
  c.reactor_charge = r.i16();
  r.u16s(c.weapon_slots);
  c.location = r.i16();
}

void write_drone_record(ByteWriter& w, const DroneRecord& c) {
  // A drone's image has no index or systems. Which drone it is depends on its place in the
  // sequence of records.
  w.i16(c.state);
  w.u8(c.condition);
  w.u16s(c.minerals);
  w.u16s(c.amounts);
  w.i16(c.location);
}

void read_drone_record(ByteReader& r, DroneRecord& c) {
  c.state = r.i16();
  c.condition = r.u8();
  r.u16s(c.minerals);
  r.u16s(c.amounts);
  c.location = r.i16();
}
