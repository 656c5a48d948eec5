// Cargo between objects, craft and pods through the shared tally; the replenishment a resupply
// runs; carriers that send tugs for their disabled fighters and tugs that tow the disabled home.
#include <algorithm>
#include <cstdio>
#include <iterator>
#include <new>

#include "ai/ai.h"
#include "cockpit/cockpit.h"
#include "shell/language.h"
#include "shell/out_of_memory.h"
#include "ship/databases.h"
#include "ship/playership.h"
#include "world/alliance.h"
#include "world/classdb.h"
#include "world/combat.h"
#include "world/craft.h"
#include "world/dynamic.h"
#include "world/objects.h"
#include "world/orders.h"
#include "world/region_lists.h"
#include "world/regions.h"
#include "world/routes.h"
#include "world/update.h"

// Shared scratch space, indexed by item code. The add functions sum onto what is there, so clear
// it before a new sum and move the result into a hold before another caller uses it.
int16_t g_cargo_tally[kCargoTallyItems] = {};

namespace {

constexpr const char* kModule = "cargo";

// The hold count is one byte.
constexpr int kHoldEntriesMax = 255;
constexpr int kShuttleItems = 341;
constexpr const char* kCargoPodModel = "CARGO.3DC";
constexpr int kLoadMessageMs = 1000;
// Drive integrity of 9 calls for a tug; 10 does not.
constexpr int kTugDriveBelow = 10;

void tally_add(int item, int count) {
  if (item < 0 || item >= kCargoTallyItems) return;
  // Summed as int and then clamped, so the 16-bit entry can't wrap: 32000 plus 1000 stays at
  // 32767. Codes outside the tally are ignored.
  const int sum = g_cargo_tally[item] + count;
  g_cargo_tally[item] = static_cast<int16_t>(std::clamp(sum, -32768, 32767));
}

void tally_add_hold(const DynamicObject* o) {
  for (int i = 0; o->cargo && i < o->cargo_count; ++i) tally_add(o->cargo[i].item, o->cargo[i].count);
}

template <size_t N>
void tally_add_table(const int16_t (&counts)[N]) {
  for (size_t item = 0; item < N; ++item) tally_add(static_cast<int>(item), counts[item]);
}

// An unknown code weighs 0, as does everything while the item table is not loaded.
int item_weight(int item) {
  return g_items_idx && item >= 0 && item < kItemRows ? g_items_idx[item].Weight() : 0;
}

bool alive(const SpaceObject* o) { return o && o->state == kAiAlive; }
bool crippled(const DynamicObject* o) { return o->derelict != 0; }
bool disabled(const DynamicObject* o) { return (o->disabled & kObjectDisabled) != 0; }

// The cargo table of a shuttle (slots 5-8) or vehicle (9-12) in the player record; null for
// any other object or without a record.
int16_t* craft_cargo_table(const DynamicObject* o) {
  if (!g_player_ship) return nullptr;
  if (object_is_shuttle(o)) return g_player_ship->shuttles[o->craft_slot - kShuttleFirst].cargo;
  if (object_is_atv(o)) return g_player_ship->atvs[o->craft_slot - kAtvFirst].cargo;
  return nullptr;
}

void post_load_message(const DynamicObject* o, const char* text) {
  char line[128];
  // Numbers start at 1 within each kind: slot 5 is SC1 and slot 9 is ATV-1. Callers pass a shuttle
  // or a vehicle, so what is not a shuttle gets the ATV label.
  if (object_is_shuttle(o))
    std::snprintf(line, sizeof line, "SC%d: %s", o->craft_slot - (kShuttleFirst - 1), text);
  else
    std::snprintf(line, sizeof line, "ATV-%d: %s", o->craft_slot - (kAtvFirst - 1), text);
  commlink_post(0, line, nullptr, kLoadMessageMs, kColourMessage, kMessagePlain);
}

// Moves c's hold unit by unit into a shuttle's or vehicle's table while the weight fits: false
// when it stopped on a full hold.
bool load_into_craft(DynamicObject* o, DynamicObject* c) {
  int16_t* table = craft_cargo_table(o);
  if (!table) return true;
  if (!c->cargo || c->cargo_count == 0) {
    post_load_message(o, translate("DYN_AI_EMPTY"));
    return true;
  }
  // Read once and counted down locally as units are moved.
  int free = object_is_shuttle(o) ? g_player_ship->ShuttleFreeCargo(static_cast<int16_t>(o->craft_slot - kShuttleFirst))
                                  : g_player_ship->AtvFreeCargo(static_cast<int16_t>(o->craft_slot - kAtvFirst));
  for (int i = 0; i < c->cargo_count; ++i) {
    CargoEntry& e = c->cargo[i];
    // Persons and codes outside the table stay in the pod.
    if (e.item < 0 || e.item >= kShuttleItems) continue;
    const int weight = item_weight(e.item);
    while (e.count > 0) {
      // Tested before the unit is moved, so what doesn't fit stays in c's hold. With 25 free and a
      // weight of 10, two units go over and the third stops the load, since 5 - 10 is below 0.
      // Later, lighter entries are not tried.
      if (free - weight < 0) {
        post_load_message(o, translate("DYN_AI_FULL"));
        // The current craft gets the message but no order. For the others, arrive_recover looks
        // for this order and lets it stand.
        if (o != g_current_craft) object_return_to_base(o);
        return false;
      }
      --e.count;
      free -= weight;
      if (table[e.item] < INT16_MAX) ++table[e.item];
    }
  }
  post_load_message(o, translate("DYN_AI_LOADED"));
  return true;
}

}  // namespace

// ---- the tally and the hold ----

void cargo_tally_clear() { std::fill(std::begin(g_cargo_tally), std::end(g_cargo_tally), int16_t{0}); }

void cargo_tally_clear_range(int first, int last) {
  // Both ends are included. A last item past the table is cut back to its end, while a negative
  // first or an empty range clears nothing.
  last = std::min(last, kCargoTallyItems - 1);
  if (first < 0 || first > last) return;
  std::fill(g_cargo_tally + first, g_cargo_tally + last + 1, int16_t{0});
}

int cargo_tally_count(int item) { return item >= 0 && item < kCargoTallyItems ? g_cargo_tally[item] : 0; }

void cargo_tally_add_item(int item, int count) { tally_add(item, count); }

// Adds to the tally without clearing it. A mining drone with a record counts by its minerals
// alone; without one it counts by its hold. Own craft bring in their share of the player record,
// ship stores or craft table, and then their hold as well.
void cargo_tally_add(const DynamicObject* o) {
  if (object_class_type(o) == kClassTypeMiningDrone) {
    if (const DroneRecord* drone = object_drone_record(o)) {
      for (int i = 0; i < kDroneSlots; ++i) tally_add(drone->minerals[i], drone->amounts[i]);
      return;
    }
  }
  if (object_is_own_craft(o) && g_player_ship) {
    if (object_is_capital_ship(o)) {
      for (int item = 0; item < kCargoTallyItems; ++item)
        tally_add(item, std::min<int>(g_player_ship->ItemCount(static_cast<int16_t>(item)), INT16_MAX));
    } else if (const int16_t* table = craft_cargo_table(o)) {
      for (int item = 0; item < kShuttleItems; ++item) tally_add(item, table[item]);
    }
  }
  tally_add_hold(o);
}

void cargo_tally_to_hold(DynamicObject* o) {
  // The old hold is freed first, so whatever should survive must already be in the tally. An empty
  // tally leaves a null hold with count 0.
  delete[] o->cargo;
  o->cargo = nullptr;
  o->cargo_count = 0;
  int n = 0;
  for (int16_t count : g_cargo_tally) n += count != 0 ? 1 : 0;
  // Past 255 entries the first ones in item order are kept.
  n = std::min(n, kHoldEntriesMax);
  if (n == 0) return;
  CargoEntry* hold = new (std::nothrow) CargoEntry[static_cast<size_t>(n)];
  if (!hold) out_of_memory(kModule, __LINE__);
  int k = 0;
  for (int item = 0; item < kCargoTallyItems && k < n; ++item)
    if (g_cargo_tally[item] != 0) hold[k++] = CargoEntry{static_cast<int16_t>(item), g_cargo_tally[item]};
  o->cargo = hold;
  o->cargo_count = static_cast<uint8_t>(n);
}

// ---- loading and dropping ----

void object_load_cargo(DynamicObject* o, SpaceObject* cargo) {
  if (!alive(cargo) || !object_is_dynamic(cargo)) return;
  auto* c = static_cast<DynamicObject*>(cargo);
  bool full = false;
  if (o->craft_slot < 1) {
    // The capital ship's stores are not cargo: its new hold is the pod's load plus its old hold.
    cargo_tally_clear();
    cargo_tally_add(c);
    // Cleared between the two additions on purpose of order: persons from the pod are dropped from
    // the sum, while those already in o's own hold are added afterwards and stay.
    cargo_tally_clear_range(kPersonItemFirst, kPersonItemLast);
    tally_add_hold(o);
    cargo_tally_to_hold(o);
    cargo_tally_clear();
    // The tally has just been cleared, so this frees c's hold and leaves it empty.
    cargo_tally_to_hold(c);
  } else if (object_is_shuttle(o) || object_is_atv(o)) {
    full = !load_into_craft(o, c);
    // What was left behind, without the emptied entries.
    cargo_tally_clear();
    tally_add_hold(c);
    cargo_tally_to_hold(c);
    cargo_tally_clear();
  }
  // A pod that could not be emptied stays with the rest of its load. Objects of other classes stay
  // in the game even when emptied.
  if (!full && object_class_type(c) == kClassTypeCargoPod) object_vanish(c);
}

void object_shuttle_drop_cargo(DynamicObject* shuttle) {
  cargo_tally_clear();
  // For anything but a shuttle the table is null, and the call ends with nothing but the tally
  // cleared.
  int16_t* table = object_is_shuttle(shuttle) ? craft_cargo_table(shuttle) : nullptr;
  if (!table) return;
  bool moved = false;
  for (int item = 0; item < kShuttleItems; ++item) {
    if (table[item] == 0) continue;
    tally_add(item, table[item]);
    table[item] = 0;
    moved = true;
  }
  // An empty shuttle launches no pod.
  if (!moved) return;
  SpaceObject* made = object_launch(shuttle->region, kLaunchNamedBehind, 0, nullptr, shuttle, 0, kCargoPodModel);
  if (!made || !object_is_dynamic(made)) return;
  auto* pod = static_cast<DynamicObject*>(made);
  object_order_hold(pod);
  // The tally carries the load from the shuttle's table to the pod, so nothing between the loop
  // and this call may clear or add to it.
  cargo_tally_to_hold(pod);
}

// ---- replenishment ----

void object_repair_full(DynamicObject* o) {
  o->shield = o->shield_max;
  o->armour = o->armour_max;
  o->integrity_drive = o->integrity_530 = o->integrity_531 = o->integrity_532 = 100;
  // Clears the one bit; other flags in the same byte stay as they are.
  o->disabled = static_cast<uint8_t>(o->disabled & ~kObjectDisabled);
  o->lowest_condition = 100;
  object_update_condition(o);
}

void object_rearm_tubes(DynamicObject* o) {
  const ClassRecord* cls = o->object_class;
  // Empties the tubes themselves; the missiles come back through the magazines, rebuilt below from
  // the class definition.
  if (o->tubes && cls)
    for (int i = 0; i < cls->tube_count; ++i) o->tubes[i] = TubeEntry{};
  const ClassVariable* var = class_find_variable(o->class_def, kClassVarMagazine);
  // A class without a magazine list keeps the magazines the object has. A list with no entries
  // takes them away, leaving null and 0.
  if (!var || !var->value) return;
  const ClassValue* list = var->value;
  MagazineEntry* loads = nullptr;
  if (list->count > 0) {
    loads = new (std::nothrow) MagazineEntry[static_cast<size_t>(list->count)];
    if (!loads) out_of_memory(kModule, __LINE__);
    for (int i = 0; i < list->count; ++i) {
      const ClassValue* entry = class_list_at(list, i);
      // In a list entry, member 0 is the number of missiles and member 1 the reference to their
      // type.
      loads[i].missiles_left = class_struct_at(entry, 0)->data.short_value;
      loads[i].missile_type = class_ref_object_type(class_struct_at(entry, 1), o->class_def, kClassVarMagazine);
    }
  }
  // The old array goes once the new one is filled, and pointer and count are then set together.
  delete[] o->magazines;
  o->magazines = loads;
  o->magazine_count = static_cast<int16_t>(std::max<int>(list->count, 0));
}

void object_ready_fighters(DynamicObject* o) {
  for (int i = 0; o->fighters && i < o->fighter_total; ++i) {
    FighterEntry& bay = o->fighters[i];
    // Brings lost fighters back as ready in their bays. Fighters in other states, such as those
    // still out, are not touched.
    if (bay.state != kFighterLost) continue;
    bay.state = kFighterInBay;
    bay.ready_minute = 0;
  }
}

// ---- tugs ----

void object_launch_tugs(DynamicObject* carrier) {
  for (int i = 0; carrier->fighters && i < carrier->fighter_total; ++i) {
    const FighterEntry& bay = carrier->fighters[i];
    DynamicObject* f = bay.launched;
    if ((bay.state != kFighterOut && bay.state != kFighterReturning) || !f) continue;
    // A tug is wanted for a live fighter that is disabled, derelict or nearly without drive, and
    // that nobody has in tow yet.
    if (!(disabled(f) || crippled(f) || f->integrity_drive < kTugDriveBelow) || !alive(f) || f->towed_by) continue;
    bool towed = false;
    for (int k = 0; k < carrier->fighter_total && !towed; ++k) {
      const FighterEntry& other = carrier->fighters[k];
      const DynamicObject* g = other.launched;
      // towed_by does not show a tug still on its way, so the carrier's other launched craft are
      // searched for one whose tow is f. This keeps a second call from sending a second tug. A tug
      // that is itself dead, disabled or derelict doesn't count, so a replacement can go.
      towed = k != i && g && (other.state == kFighterOut || other.state == kFighterReturning) && !crippled(g) &&
              alive(g) && !disabled(g) && g->tow == f;
    }
    if (towed) continue;
    DynamicObject* tug = object_launch_fighters(carrier, nullptr, kClassTypeEscapePod, 0, 1);
    if (!tug) continue;
    // The fighter is told to hold before the tug is sent to it, and the carrier is given as the
    // tow's destination.
    object_order_hold(f);
    object_order_tow(tug, f, carrier);
  }
}

void object_tow_disabled_to_base(DynamicObject* tug) {
  DynamicObject* candidate = nullptr;
  DynamicObject* base = nullptr;
  RegionRecord* region = tug->region;
  // One pass finds both the object to tow and a friendly base. Later finds replace earlier ones,
  // so the last in list order is taken, not the nearest.
  for (DynamicObject* x = region ? region->objects : nullptr; x; x = next_dynamic(x)) {
    if (x == tug) continue;
    if ((disabled(x) || crippled(x)) && alive(x) && x->maneuver != kManeuverFixedOrbit && !x->towed_by) {
      bool towed = false;
      // As in object_launch_tugs, this catches an object that another craft has been sent to tow
      // but has not yet taken on.
      for (DynamicObject* y = region->objects; y && !towed; y = next_dynamic(y)) towed = y->tow == x;
      if (!towed) {
        candidate = x;
        // Keeps a disabled base chosen for towing from being taken as the destination as well.
        continue;
      }
    }
    if (object_class_type(x) == kClassTypeBase && !object_is_hostile(tug, x)) base = x;
  }
  if (candidate) {
    object_order_hold(tug);
    // Only bases: the other two class types asked for do not exist.
    if (!base) base = object_nearest_base(tug, kClassTypeBase, 29, 29);
    if (base) {
      object_order_tow(tug, candidate, base);
      return;
    }
  }
  // Reached with nothing to tow or with no base to tow it to.
  object_return_to_base(tug);
}
