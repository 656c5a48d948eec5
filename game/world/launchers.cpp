// Launcher slots and magazines of the own craft, their power and energy questions, the
// capital ship's special devices, the persons aboard the small craft and the fleet link.
#include "world/launchers.h"

#include <strings.h>

#include <array>
#include <initializer_list>
#include <iterator>
#include <new>

#include "cockpit/cockpit.h"
#include "gfx/gfx_links.h"
#include "shell/language.h"
#include "shell/out_of_memory.h"
#include "ship/craftrecords.h"
#include "ship/crew.h"
#include "ship/databases.h"
#include "ship/playership.h"
#include "ship/shipnode.h"
#include "world/craft.h"
#include "world/names.h"
#include "world/objects.h"
#include "world/orders.h"
#include "world/regions.h"

// Resolves a craft's mounts to launcher slots and the slots to item codes held in the player
// record g_player_ship, then turns those codes into object classes and names.
// craft_refresh_launchers copies the slots into the craft's magazine and craft_sync_launchers
// carries emptied entries back to the slots, so a sync has to come before the next refresh. Power
// requests and device checks read the same record, and a power request may also change it. The
// crew counts and fleet reasons are rebuilt from scratch on every call, while the fleet link is
// compared with its previous value to detect a change.
int32_t g_craft_crew_counts[kCraftCrewCounts] = {};
int g_fleet_link = 0;
// The entries point at string literals, so clearing or overwriting them releases nothing.
const char* g_fleet_reasons[kFleetReasons] = {};

namespace {

constexpr const char* kLaunchersModule = "launchers";

// ---- craft kinds ----

enum class Launchers { kNone, kCapitalShip, kInterceptor, kAtv };

// Sorts a craft by its slot number alone. Null, shuttles and foreign craft all give kNone, so
// callers can pass any pointer without testing it first.
Launchers launchers_of(const CraftRecord* c) {
  if (!c) return Launchers::kNone;
  if (c->craft_slot == kCraftCapitalShip) return Launchers::kCapitalShip;
  if (c->craft_slot >= kInterceptorFirst && c->craft_slot <= kInterceptorLast) return Launchers::kInterceptor;
  if (c->craft_slot >= kAtvFirst && c->craft_slot <= kAtvLast) return Launchers::kAtv;
  return Launchers::kNone;
}

// The ten slots of a small craft's record; null for the capital ship, other craft, or without
// a player record.
uint16_t* small_craft_slots(const CraftRecord* c) {
  // The pointer returned leads into the live player record: writing through it changes the craft's
  // loadout directly.
  PlayerShip* p = g_player_ship;
  if (!p) return nullptr;
  switch (launchers_of(c)) {
    case Launchers::kInterceptor: return p->interceptors[c->craft_slot - kInterceptorFirst].hardpoints;
    case Launchers::kAtv: return p->atvs[c->craft_slot - kAtvFirst].weapon_slots;
    default: return nullptr;
  }
}

// The slot byte of mount m, signed: negative is none.
int mount_slot(const CraftRecord* c, int m) {
  // launchers_of accepts null, so the mount limit can be chosen before c is tested on the next
  // line. That test has to stay ahead of the read of c->mounts.
  const int mounts = launchers_of(c) == Launchers::kCapitalShip ? kCapitalShipMounts : kCraftMounts;
  if (!c || !c->mounts || m < 0 || m >= mounts) return -1;
  // The cast makes a stored byte of 255 read as -1, which callers treat as a mount without a slot.
  return static_cast<int8_t>(c->mounts[m].slot);
}

}  // namespace

// The position matters, not the numeric order: item 262 stands at place 4 and so makes class
// g_item_class_base + 4, while probe 196 stands at place 52. The zeros keep later places aligned
// with their classes, so removing one would shift every item behind it.
const int16_t g_item_class_table[kItemClassPlaces + 1] = {
    0,   257, 258, 259, 262, 260, 261, 277, 271, 272, 275, 276, 270, 274, 273, 269, 268, 266, 267,
    264, 263, 265, 280, 282, 278, 279, 281, 334, 0,   0,   0,   0,   0,   0,   0,   0,   0,   0,
    0,   283, 284, 285, 0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   196, 197, 198, -1};

namespace {

// Side flags a class must have for the player to pick it at a launcher: ground and space.
constexpr uint16_t kSelectableFlags = 0x400 | 0x1000;

// The probe items and their texts.
constexpr int kItemLongRangeProbe = 196;
constexpr int kItemMediumRangeProbe = 197;
constexpr int kItemShortRangeProbe = 198;

// ---- power ----

constexpr int kWeaponsConsumer = 7;
constexpr int kWeaponsUnits = 5;
constexpr int32_t kSalvoEnergyFull = 30000;  // the energy of a salvo at setting 10
constexpr int32_t kSalvoSettingFull = 10;
constexpr int32_t kPoolPerUnit = 5000;

// Integer mean, rounded down for conditions of zero or more: 99 and 100 give 99. n must not be 0.
int mean_condition(const ShipSystem* systems, int n) {
  int sum = 0;
  for (int i = 0; i < n; ++i) sum += systems[i].Condition();
  return sum / n;
}

}  // namespace

// ---- slots and mounts ----

int craft_slot_code(const CraftRecord* c, int slot) {
  // Without a player record no craft has slots, the capital ship included.
  const PlayerShip* p = g_player_ship;
  if (!p || slot < 0) return -1;
  if (launchers_of(c) == Launchers::kCapitalShip) {
    if (slot < kLauncherSlots) return p->LauncherSlotItem(static_cast<int16_t>(slot));
    // Mine slots are numbered on from the launchers but counted from 0 in the player record, so
    // slot 23 asks for mine slot 3.
    if (slot < kCapitalLauncherSlots) return p->MineSlotItem(static_cast<int16_t>(slot - kMineSlotFirst));
    return -1;
  }
  const uint16_t* slots = small_craft_slots(c);
  // The stored codes are unsigned 16-bit values, so a slot that exists cannot yield a negative
  // code; -1 is left to mean that there is no such slot.
  return slots && slot < kSmallCraftLauncherSlots ? slots[slot] : -1;
}

// Folds "no such slot" into "nothing loaded", so the loops over slots need only one comparison.
// Use craft_slot_code where the two must be told apart.
int craft_slot_item(const CraftRecord* c, int slot) {
  const int code = craft_slot_code(c, slot);
  return code < 0 ? kNoItem : code;
}

int craft_mount_item(const CraftRecord* c, int m) {
  const int slot = mount_slot(c, m);
  return slot < 0 ? kNoItem : craft_slot_item(c, slot);
}

// The kind follows from the slot number and never from the load: an empty launcher slot still
// reports a missile. craft_mount_item tells whether something is there to fire.
int craft_mount_kind(const CraftRecord* c, int m) {
  const int slot = mount_slot(c, m);
  if (slot < 0) return kMountFiresNothing;
  if (launchers_of(c) == Launchers::kCapitalShip) {
    if (slot < kMineSlotFirst) return kMountFiresMissile;
    return slot < kCapitalLauncherSlots ? kMountFiresMine : kMountFiresNothing;
  }
  return slot < kSmallCraftLauncherSlots ? kMountFiresMissile : kMountFiresNothing;
}

// Does nothing for a mount without a slot. The capital ship's slots are refilled through
// PlayerShip, with mine slots rebased to 0 as in craft_slot_code; a small craft has no stores to
// draw on here, so its slot is simply cleared.
void craft_mount_reload(CraftRecord* c, int m) {
  const int slot = mount_slot(c, m);
  if (slot < 0 || !g_player_ship) return;
  if (launchers_of(c) == Launchers::kCapitalShip) {
    if (slot < kMineSlotFirst) g_player_ship->ReloadWeaponSlot(static_cast<int16_t>(slot));
    else if (slot < kCapitalLauncherSlots) g_player_ship->ReloadMineSlot(static_cast<int16_t>(slot - kMineSlotFirst));
    return;
  }
  // A small craft's hardpoint is spent.
  if (uint16_t* slots = small_craft_slots(c); slots && slot < kSmallCraftLauncherSlots) slots[slot] = kNoItem;
}

// The two flags choose which slots are searched on the capital ship only; with both 0 nothing is
// searched and the answer is 1. A small craft has no separate mine slots, so its ten slots are
// checked whatever the flags say. A craft without launchers counts as empty.
int craft_launchers_empty(const CraftRecord* c, int weapons, int mines) {
  if (launchers_of(c) == Launchers::kCapitalShip) {
    for (int s = 0; weapons && s < kLauncherSlots; ++s)
      if (craft_slot_item(c, s) != kNoItem) return 0;
    // The flag sits in the loop condition, so a group that was not asked for is skipped without
    // looking at a slot.
    for (int s = kMineSlotFirst; mines && s < kCapitalLauncherSlots; ++s)
      if (craft_slot_item(c, s) != kNoItem) return 0;
    return 1;
  }
  for (int s = 0; s < kSmallCraftLauncherSlots; ++s)
    if (craft_slot_item(c, s) != kNoItem) return 0;
  return 1;
}

// Slot 20 means something else here than in craft_slot_code: there it is the first mine slot, here
// the random weapon. The weapon shows only while both it and its decoder are in the stores.
int capital_slot_item(int n) {
  const PlayerShip* p = g_player_ship;
  if (!p) return kNoItem;
  if (n == kRandomWeaponSlot)
    return p->ItemCount(kItemRandomWeapon) && p->ItemCount(kItemRandomDecoder) ? kItemRandomWeapon : kNoItem;
  return p->LauncherSlotItem(static_cast<int16_t>(n));
}

int capital_slot_selectable(int n) {
  if (n < 0) return 0;
  // An empty slot or an item without a class gives class 0, which is turned away before the class
  // table is read.
  const int object_class = item_class_index(capital_slot_item(n));
  if (!object_class || !g_class_names) return 0;
  // Both bits must be set, hence the comparison with the whole mask: a class carrying only 0x400
  // gives 0.
  return (g_class_names[object_class].type_flags & kSelectableFlags) == kSelectableFlags ? 1 : 0;
}

// Linear search for the item's place in g_item_class_table. The early return for 0 is needed
// because the table uses 0 for its gaps; without it, item 0 would match place 0 and give
// g_item_class_base. An item of -1 finds nothing either, since the loop stops at the end mark
// before comparing.
int item_class_index(int item) {
  if (item == 0) return 0;
  for (int i = 0; g_item_class_table[i] >= 0; ++i)
    if (g_item_class_table[i] == item) {
      // A class beyond the table read at start-up makes nothing.
      const int object_class = g_item_class_base + i;
      return object_class < g_class_record_count ? object_class : 0;
    }
  return 0;
}

// Names come from three sources: translated texts for the probes, the item index for the random
// weapon, and the weapon index for the weapons. If the index needed is not loaded, or the code
// belongs to none of them, the text for "none" is returned.
const char* item_name(int item) {
  switch (item) {
    case kItemLongRangeProbe: return translate("INFO_PLR");
    case kItemMediumRangeProbe: return translate("INFO_PMR");
    case kItemShortRangeProbe: return translate("INFO_PSR");
    default: break;
  }
  // Code 334 lies beyond the weapon rows, so it has to be caught before the range test below.
  if (item == kItemRandomWeapon && g_items_idx) return idx_item_name(item);
  // WEAPONS.IDX holds the weapons 257-285; the codes after them have no record.
  if (item >= kFirstWeaponItem && item < kFirstWeaponItem + kWeaponRows && g_weapons_idx)
    return idx_weapon_name(item - kFirstWeaponItem);
  return translate("INFO_NONE");
}

// Discards the old magazine and builds one entry per launcher slot, so entry i and slot i always
// belong together; craft_sync_launchers relies on that. The capital ship's mine slots are left
// out. Pointers to old entries are invalid after the call.
void craft_refresh_launchers(CraftRecord* c) {
  const Launchers kind = launchers_of(c);
  if (kind == Launchers::kNone) return;
  delete[] c->magazines;
  // Pointer and count are cleared before the allocation, so the record does not refer to freed
  // memory if it fails.
  c->magazines = nullptr;
  c->magazine_count = 0;
  const bool capital = kind == Launchers::kCapitalShip;
  const int n = capital ? kLauncherSlots : kSmallCraftLauncherSlots;
  // Entries of empty slots hold no missile of no type.
  c->magazines = new (std::nothrow) MagazineEntry[static_cast<size_t>(n)]();
  if (!c->magazines) out_of_memory(kLaunchersModule, __LINE__);
  c->magazine_count = static_cast<int16_t>(n);
  // Half the number of slots, whatever is loaded: 10 for the capital ship's 20 launchers and 5 for
  // a small craft's 10.
  c->missile_total = static_cast<int16_t>(n / 2);
  for (int s = 0; s < n; ++s) {
    const int item = craft_slot_item(c, s);
    if (item == kNoItem) continue;
    c->magazines[s].missiles_left = 1;
    c->magazines[s].missile_type = static_cast<int16_t>(item_class_index(item));
  }
}

// Treats every entry with no missile left as spent, including those that were empty from the
// start. The entries themselves are not refilled; craft_refresh_launchers does that from the
// slots. Were the refresh run first, a fired missile would return, because its slot still holds
// the item.
int craft_sync_launchers(CraftRecord* c) {
  const Launchers kind = launchers_of(c);
  if (kind == Launchers::kNone || !c->magazines || !g_player_ship) return 0;
  uint16_t* slots = small_craft_slots(c);
  int walked = 0;
  for (int i = 0; i < c->magazine_count; ++i, ++walked) {
    if (c->magazines[i].missiles_left != 0) continue;
    if (kind == Launchers::kCapitalShip) g_player_ship->ReloadWeaponSlot(static_cast<int16_t>(i));
    else if (slots && i < kSmallCraftLauncherSlots) slots[i] = kNoItem;
  }
  return walked;
}

// ---- craft state ----

int craft_power_request(CraftRecord* c, int consumer, int units) {
  // An engaged drive grants any request. Otherwise the pool decides, in whole steps of 5000:
  // consumer 7 at 5 units asks for 35, which must be less than the steps held, so the pool needs
  // at least 180000.
  if (!object_is_capital_ship(c)) return c->drive_engaged || consumer * units < c->energy_pool / kPoolPerUnit ? 1 : 0;
  PlayerShip* p = g_player_ship;
  if (!c->drive_available || !p) return 0;
  const int have = p->PowerLevel(static_cast<int16_t>(consumer));
  if (have >= units) return 1;
  const int missing = units - have;
  if (missing > p->PowerBalance()) return 0;
  p->AdjustPower(static_cast<int16_t>(consumer), missing);
  return 1;
}

int32_t craft_gun_salvo_cost(CraftRecord* c) {
  // The power request is evaluated first, so on the capital ship it can move power to the weapons
  // even when no gun setting is selected or the guns are not ready.
  if (!craft_power_request(c, kWeaponsConsumer, kWeaponsUnits) || c->gun_selection == 0) return 0;
  // Multiplying before dividing keeps the fraction: setting 4 costs 4 * 30000 / 10 = 12000. The
  // cost is only reported here, not deducted from weapon_energy.
  const int32_t cost = c->gun_selection * kSalvoEnergyFull / kSalvoSettingFull;
  if (cost > c->weapon_energy || c->gun_timer > 0) return 0;
  return cost;
}

// Takes a craft slot, not a record, and rebases it to the array of its kind: each group's first
// slot is subtracted, so the first shuttle reads shuttles[0].
int craft_systems_health(int slot) {
  const PlayerShip* p = g_player_ship;
  if (!p) return 0;
  if (slot == kCraftCapitalShip) return mean_condition(p->systems, kShipSystems);
  if (slot >= kInterceptorFirst && slot <= kInterceptorLast)
    return mean_condition(p->interceptors[slot - kInterceptorFirst].systems, kInterceptorSystems);
  if (slot >= kShuttleFirst && slot <= kShuttleLast)
    return mean_condition(p->shuttles[slot - kShuttleFirst].systems, kShuttleSystems);
  if (slot >= kAtvFirst && slot <= kAtvLast) return mean_condition(p->atvs[slot - kAtvFirst].systems, kAtvSystems);
  return 0;
}

// The systems consulted differ by craft: the capital ship and the vehicles average two, rounded
// down (75 and 50 give 62), while interceptors and shuttles have one. An unknown slot gives 0, the
// same as a fully broken system.
int craft_emd_condition(const CraftRecord* c) {
  const PlayerShip* p = g_player_ship;
  if (!p || !c) return 0;
  const int slot = c->craft_slot;
  if (slot == kCraftCapitalShip) return (p->systems[13].Condition() + p->systems[12].Condition()) / 2;
  if (slot >= kInterceptorFirst && slot <= kInterceptorLast)
    return p->interceptors[slot - kInterceptorFirst].systems[2].Condition();
  if (slot >= kShuttleFirst && slot <= kShuttleLast) return p->shuttles[slot - kShuttleFirst].systems[8].Condition();
  if (slot >= kAtvFirst && slot <= kAtvLast) {
    const ShipSystem* s = p->atvs[slot - kAtvFirst].systems;
    return (s[11].Condition() + s[4].Condition()) / 2;
  }
  return 0;
}

// ---- persons ----

int person_is_system_engineer(int slot) { return slot >= kFirstSystemEngineer && slot < kFirstFlightEngineer; }
int person_is_flight_engineer(int slot) { return slot >= kFirstFlightEngineer && slot < kFirstMedic; }
int person_is_medic(int slot) { return slot >= kFirstMedic && slot < kFirstMarine; }
int person_is_marine(int slot) { return slot >= kFirstMarine && slot < kFirstGuest; }
int person_is_guest(int slot) { return slot >= kFirstGuest && slot < kFirstPrisoner; }

namespace {

// The craft count (1-12) a person is seated in, by compartment (47-58: the interceptors, shuttles
// and vehicles in turn), and posted to, by post; 0 for none. Only pilots count for an
// interceptor. Both run for every person every frame.
int seated_in(int16_t compartment, bool pilot) {
  // The unsigned cast folds both range checks into one: a compartment below 47 wraps to a huge
  // number and fails k >= 12. Compartment 47 gives k 0 and craft 1, 51 gives craft 5, the first
  // shuttle, and 58 gives craft 12.
  const unsigned k = static_cast<unsigned>(compartment - kCompartmentInterceptorFirst);
  if (k >= 3 * kCarriedCraft || (k < kCarriedCraft && !pilot)) return 0;
  return kInterceptorFirst + static_cast<int>(k);
}
constexpr int kCraftPosts = kPostAtv + kCarriedCraft - kPostPilot;
// Lookup table built at compile time, indexed by post minus kPostPilot. Pilot and copilot posts
// lead to the same interceptor; posts in the span that belong to no craft keep 0. kPostPilot must
// stay the lowest of these posts and the vehicle posts the highest, or an index leaves the array
// and the build fails.
constexpr std::array<uint8_t, kCraftPosts> kCraftOfPost = [] {
  std::array<uint8_t, kCraftPosts> t{};
  for (int n = 0; n < kCarriedCraft; ++n) {
    t[kPostPilot + n - kPostPilot] = t[kPostCopilot + n - kPostPilot] = static_cast<uint8_t>(kInterceptorFirst + n);
    t[kPostShuttle + n - kPostPilot] = static_cast<uint8_t>(kShuttleFirst + n);
    t[kPostAtv + n - kPostPilot] = static_cast<uint8_t>(kAtvFirst + n);
  }
  return t;
}();
// Uses the same unsigned range check as seated_in. Someone who is not a pilot gets 0 for an
// interceptor post, matching the rule there, so that the two results can be compared.
int posted_to(int16_t post, bool pilot) {
  const unsigned k = static_cast<unsigned>(post - kPostPilot);
  if (k >= kCraftOfPost.size()) return 0;
  const int craft = kCraftOfPost[k];
  return craft <= kInterceptorLast && !pilot ? 0 : craft;
}

constexpr int kInterceptorCrewMin = 2;

}  // namespace

void craft_crews_count() {
  // Cleared before the player record is tested, so without one all counts read 0 rather than
  // keeping old values.
  for (int32_t& n : g_craft_crew_counts) n = 0;
  const PlayerShip* p = g_player_ship;
  if (!p) return;
  for (int slot = 0; slot < kRosterSlots; ++slot) {
    const CrewMember* person = p->roster[slot];
    if (!person || person->Life() == 0) continue;
    const bool pilot = person_dynamic_id(slot) == kDynamicIdPilot;
    const int a = seated_in(person->CompartmentId(), pilot);
    // A person counts only where seat and post agree. Someone seated in shuttle 5 but posted
    // elsewhere is counted nowhere, while someone with neither gives 0 == 0 and goes into entry 0.
    if (a == posted_to(person->Post(), pilot)) ++g_craft_crew_counts[a];
  }
  // The readiness rules come after the whole roster has been counted, because the minimum for an
  // interceptor can be judged only on the full number.
  for (int n = 0; n < kCarriedCraft; ++n) {
    int32_t& interceptor = g_craft_crew_counts[kInterceptorFirst + n];
    if (p->interceptors[n].state != kCraftReady || interceptor < kInterceptorCrewMin) interceptor = 0;
    if (p->shuttles[n].state != kCraftReady) g_craft_crew_counts[kShuttleFirst + n] = 0;
    if (p->atvs[n].state != kCraftReady) g_craft_crew_counts[kAtvFirst + n] = 0;
  }
}

// Entry 0, the living persons in no craft, is deliberately outside the range: asking for k = 0
// returns 0 and not that count.
int craft_crew_count(int k) { return k >= kInterceptorFirst && k <= kAtvLast ? g_craft_crew_counts[k] : 0; }
int interceptor_crew_count(int n) { return n >= 0 && n < kCarriedCraft ? g_craft_crew_counts[kInterceptorFirst + n] : 0; }
int shuttle_crew_count(int n) { return n >= 0 && n < kCarriedCraft ? g_craft_crew_counts[kShuttleFirst + n] : 0; }
int atv_crew_count(int n) { return n >= 0 && n < kCarriedCraft ? g_craft_crew_counts[kAtvFirst + n] : 0; }

// ---- special devices ----

namespace {

constexpr int kItemHsd = 331;
constexpr int kItemTmcd = 333;
constexpr int kItemEnm = 337;
constexpr int kItemRandomWeaponKey = 340;  // needed before the random weapon can fire

// The systems a jump runs through: navigation, then the drive's components.
constexpr int kJumpSystems[] = {2, 40, 39, 42, 38};
constexpr int kJumpSystemMin = 20;
// Fuel a jump costs by the component fitted in system 39, and what system 40's adds.
constexpr int kJumpCostBySystem39[] = {30, 25, 20, 15, 10, 5, 0};
constexpr int kJumpCostBySystem40[] = {25, 20, 15, 10, 5};

bool log_open() { return gfx_debug_log(0) != nullptr; }
bool in_capital_ship() { return g_current_craft == &g_craft[kCraftCapitalShip]; }
bool in_store(int item) { return g_player_ship && g_player_ship->ItemCount(static_cast<int16_t>(item)) != 0; }

// A missing officer has level 0 and so fails every minimum level asked for below.
int level(int officer) {
  const CrewMember* p = person_record(officer);
  return p ? p->Level() : 0;
}
bool on_station(int officer) {
  const CrewMember* p = person_record(officer);
  return p && p->Post() == kPostOnStation;
}
// Reads g_player_ship without a test, as systems_above does. Callers must have checked the record
// first, which device_aboard does through in_store.
int power(int consumer) { return g_player_ship->PowerLevel(static_cast<int16_t>(consumer)); }
bool systems_above(std::initializer_list<int> ids, int condition) {
  for (int id : ids)
    if (g_player_ship->systems[id].Condition() <= condition) return false;
  return true;
}
// Every check fails for any craft but the capital ship and without the item.
bool device_aboard(const CraftRecord* c, int item) { return c && object_is_capital_ship(c) && in_store(item); }

// A warning from the ship to the player.
void post_alarm(const char* text) {
  // The voice list ends with a null pointer.
  const char* const voices[2] = {"ALARM.WAV", nullptr};
  commlink_post(0, text, voices, 1000, kColourMessage, kMessagePlain);
}

}  // namespace

// An open debug log stands in for the item here, but not for being in the capital ship. The
// *_ready checks are stricter and want the item even then.
int has_hsd() { return in_capital_ship() && (log_open() || in_store(kItemHsd)) ? 1 : 0; }
int has_enm() { return in_capital_ship() && (log_open() || in_store(kItemEnm)) ? 1 : 0; }
int has_tmcd() { return in_capital_ship() && (log_open() || in_store(kItemTmcd)) ? 1 : 0; }

int hsd_ready(const CraftRecord* c) {
  // This test comes first both to make the later reads of the player record valid and because an
  // open debug log waives officers, power and conditions, but not the device itself.
  if (!device_aboard(c, kItemHsd)) return 0;
  if (log_open()) return 1;
  return level(kResearchEngineer) >= 75 && on_station(kFlightOfficer) && on_station(kResearchEngineer) &&
                 on_station(kNavigationOfficer) && power(3) >= 10 && power(6) >= 5 &&
                 systems_above({2, 40, 39, 42, 38}, 50)
             ? 1
             : 0;
}

int enm_ready(const CraftRecord* c) {
  if (!device_aboard(c, kItemEnm)) return 0;
  if (log_open()) return 1;
  // One of the two officers with level 50 is enough, yet both must be on station.
  return (level(kFlightOfficer) >= 50 || level(kNavigationOfficer) >= 50) && on_station(kFlightOfficer) &&
                 on_station(kNavigationOfficer) && power(3) >= 5 && power(6) >= 5 &&
                 systems_above({2, 40, 39, 42, 38}, 15)
             ? 1
             : 0;
}

int tmcd_ready(const CraftRecord* c) {
  if (!device_aboard(c, kItemTmcd)) return 0;
  // The shortcut listens to debug log 2 instead of 0, and applies only to the craft the player is
  // in.
  if (c == g_current_craft && gfx_debug_log(2)) return 1;
  return level(kResearchEngineer) >= 75 && level(kChiefEngineer) >= 75 && on_station(kResearchEngineer) &&
                 on_station(kChiefEngineer) && on_station(kTacticalOfficer) && power(7) >= 5 && power(4) >= 5 &&
                 systems_above({20}, 50)
             ? 1
             : 0;
}

// Asks for the key item, three power levels and system 13, but looks at neither the weapon, its
// decoder nor the officers; random_weapon_check covers those, so one passing does not imply the
// other.
int random_weapon_ready(const CraftRecord* c) {
  if (!device_aboard(c, kItemRandomWeaponKey)) return 0;
  if (log_open()) return 1;
  return power(9) >= 5 && power(7) >= 5 && power(4) >= 5 && systems_above({13}, 25) ? 1 : 0;
}

// The chain stops at the first failing condition, so one message is posted per call, and each
// failed call posts again. The first condition also guards the player record that the later ones
// read. The debug log gives no shortcut here.
int random_weapon_check(const CraftRecord* c) {
  const char* why = nullptr;
  if (!c || !object_is_capital_ship(c) || !g_player_ship) why = "RANDOM WEAPON MUST BE DEPLOYED FROM THE DH";
  else if (!in_store(kItemRandomWeapon)) why = "WE DO NOT HAVE THE RANDOM WEAPON";
  else if (!in_store(kItemRandomDecoder)) why = "WE DO NOT HAVE THE RANDOM DECODER";
  else if (level(kResearchEngineer) < 100) why = "RESEARCH ENGINEER UNABLE TO ARM THE WEAPON";
  else if (level(kChiefEngineer) < 100) why = "CHIEF ENGINEER UNABLE TO INSTALL THE WEAPON";
  else if (level(kTacticalOfficer) < 100) why = "TACTICAL OFFICER UNABLE TO DEPLOY THE WEAPON";
  else if (!on_station(kResearchEngineer)) why = "RESEARCH ENGINEER IS NOT ON STATION";
  else if (!on_station(kChiefEngineer)) why = "CHIEF ENGINEER IS NOT ON STATION";
  else if (!on_station(kTacticalOfficer)) why = "TACTICAL OFFICER IS NOT ON STATION";
  else if (power(7) < 5) why = "WEAPONS SYSTEMS NEEDS MORE POWER";
  else if (power(4) < 5) why = "TACTICAL SYSTEMS NEEDS MORE POWER";
  if (!why) return 1;
  post_alarm(why);
  return 0;
}

int jump_fuel_cost() {
  const PlayerShip* p = g_player_ship;
  if (!p) return 0;
  // One system below 20 rules out the jump, whatever components are fitted.
  for (int id : kJumpSystems)
    if (p->systems[id].Condition() < kJumpSystemMin) return 0;
  // Components beyond the lists cost nothing.
  const unsigned drive = p->upgrade_levels[0];
  const unsigned booster = p->upgrade_levels[1];
  // The two parts are added: levels 0 and 0 cost 30 + 25 = 55, levels 6 and 4 cost 0 + 5 = 5. The
  // unsigned levels let a single comparison keep the index inside each list.
  const int cost = drive < std::size(kJumpCostBySystem39) ? kJumpCostBySystem39[drive] : 0;
  return cost + (booster < std::size(kJumpCostBySystem40) ? kJumpCostBySystem40[booster] : 0);
}

// ---- fleet command ----

namespace {

constexpr int kSupremeCommander = 4;
constexpr int kMainComputer = 3;
constexpr int kCommlinkComputer = 4;
constexpr int kTacticalComputer = 12;
constexpr int kNavitronComputer = 2;
constexpr int kOperational = 90;
// Consumer numbers for PowerLevel, a separate numbering from the system indices above: 4 is the
// commlink computer as a system but tactical as a consumer.
constexpr int kTacticalConsumer = 4;
constexpr int kNavigationConsumer = 6;

// A living guest bears the alter ego's name: the commander holds authority through him.
bool alter_ego_aboard(const PlayerShip& p) {
  for (int slot = kFirstGuest; slot < kFirstPrisoner; ++slot) {
    const CrewMember* person = p.roster[slot];
    if (!person || person->IsVacant() || person->Life() == 0) continue;
    // Every guest place holds a Guest: the record makes its persons by place, once.
    const auto* guest = static_cast<const Guest*>(person);
    if (guest && strncasecmp(guest->Name(), kAlterEgoName, kGuestNameSize) == 0) return true;
  }
  return false;
}

// Orders back the objects flagged as launched by the player, in every active region. The next
// pointer is read after object_return_to_base, so that call must leave the object in its list.
void send_fleet_home() {
  for (RegionRecord* r = g_active_regions; r; r = r->next)
    for (DynamicObject* o = r->objects; o; o = static_cast<DynamicObject*>(o->next))
      if (o->object_flags & kObjectPlayerLaunch) object_return_to_base(o);
}

}  // namespace

void fleet_command_update() {
  for (const char*& reason : g_fleet_reasons) reason = nullptr;
  if (log_open()) {
    g_fleet_link = 2;
    return;
  }
  // Leaving the capital ship drops the link without an alarm and without recalling the fleet. On
  // return the old value is 0, so a restored link is announced as new.
  if (!in_capital_ship() || !g_player_ship) {
    g_fleet_reasons[0] = "YOU MUST SWITCH TO THE DH";
    g_fleet_link = 0;
    return;
  }
  const PlayerShip& p = *g_player_ship;
  const int old = g_fleet_link;
  g_fleet_link = 0;
  int n = 0;
  // Appends a text only when its condition holds, and n counts the reasons found. The limit keeps
  // the array from overflowing if more checks are added.
  auto reason = [&n](bool when, const char* text) {
    if (when && n < kFleetReasons) g_fleet_reasons[n++] = text;
  };
  reason(p.rank != kSupremeCommander && !alter_ego_aboard(p), "YOU DO NOT HAVE FLEET COMMAND AUTHORITY");
  reason(p.status == kCareerCourtMarshalled && g_craft[kCraftCapitalShip].court_martial_minute != 0,
         "A COURTMARTIAL HEARING IS PENDING");
  // The position of this line matters: only the two reasons above, lost authority and a pending
  // hearing, send the fleet home. The ones below merely cut the link. As the link is then 0, the
  // recall is not repeated on the next call.
  if (n > 0 && old != 0) send_fleet_home();
  reason(!on_station(kFirstOfficer), "YOUR ALTER-EGO IS NOT ON THE BRIDGE");
  reason(!on_station(kCommsOfficer), "THE COMMS OFFICER IS NOT ON STATION");
  reason(!on_station(kTacticalOfficer), "THE TACTICAL OFFICER IS NOT ON STATION");
  reason(p.systems[kMainComputer].Condition() < kOperational, "MAIN COMPUTER IS NOT OPERATIONAL");
  reason(p.systems[kCommlinkComputer].Condition() < kOperational, "COMMLINK COMPUTER IS NOT OPERATIONAL");
  reason(p.systems[kTacticalComputer].Condition() < kOperational, "TACTICAL COMPUTER IS NOT OPERATIONAL");
  reason(p.systems[kNavitronComputer].Condition() < kOperational, "NAVITRON COMPUTER IS NOT OPERATIONAL");
  reason(p.PowerLevel(kTacticalConsumer) == 0, "TACTICAL SYSTEMS NEED POWER");
  reason(p.PowerLevel(kNavigationConsumer) == 0, "NAVIGATION SYSTEMS NEED POWER");
  if (n == 0) g_fleet_link = 1;
  // Only a change goes further, so the alarm sounds once per transition and not every frame.
  // Closing the debug log counts as one too: the link falls from 2 to 1 and is reported as online.
  if (g_fleet_link == old) return;
  g_radar_count = -1;
  post_alarm(g_fleet_link ? "FLEET COMMAND AND CONTROL LINK ONLINE" : "FLEET COMMAND AND CONTROL LINK LOST");
}
