// Interim AI services until the later AI levels are in. Each does the least its callers rely
// on; each sits in its own section so that the issue building the real one deletes it whole.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "ai/ai.h"
#include "world/alliance.h"
#include "world/craft.h"
#include "world/dynamic.h"
#include "world/events.h"
#include "world/objects.h"
#include "world/orders.h"
#include "world/region_lists.h"
#include "world/regions.h"
#include "world/update.h"

// ---- guided_weapon_step: a locked weapon flies straight on ----

void guided_weapon_step(DynamicObject* o, int frame_ms) { missile_move(o, frame_ms); }

// ---- targets: the proximity list holds the nearest objects, the nearest enemy is the nearest
// hostile; nothing is reported and no defender launches ----

namespace {

int64_t distance_squared(const Vec3& a, const Vec3& b) {
  // Halved components keep the sum within 64 bits.
  const int64_t x = (int64_t{a.x} - b.x) / 2, y = (int64_t{a.y} - b.y) / 2, z = (int64_t{a.z} - b.z) / 2;
  return x * x + y * y + z * z;
}

}  // namespace

void object_update_proximity(DynamicObject* o) {
  const int n = o->proximity ? o->proximity_length : 0;
  std::fill(o->proximity, o->proximity + n, nullptr);
  if (n == 0 || !o->region) return;
  std::vector<DynamicObject*> near;
  for (DynamicObject* x = o->region->objects; x; x = next_dynamic(x))
    if (x != o && x->state == kAiAlive) near.push_back(x);
  std::stable_sort(near.begin(), near.end(), [o](const DynamicObject* a, const DynamicObject* b) {
    return distance_squared(a->position, o->position) < distance_squared(b->position, o->position);
  });
  for (int k = 0; k < n && k < static_cast<int>(near.size()); ++k) o->proximity[k] = near[static_cast<size_t>(k)];
}

void object_search_targets(DynamicObject* o) { object_update_proximity(o); }

DynamicObject* object_nearest_enemy(DynamicObject* searcher, SpaceObject* reference, int32_t range, int flags) {
  if (!searcher->region || !reference) return nullptr;
  const Vec3 from = object_world_position(reference);
  const int64_t limit = range > 0 ? int64_t{range} / 2 * (int64_t{range} / 2) : INT64_MAX;
  DynamicObject* best = nullptr;
  int64_t best_d = 0;
  for (DynamicObject* x = searcher->region->objects; x; x = next_dynamic(x)) {
    if (x == searcher || x->state != kAiAlive || x->towed_by) continue;
    if (x->object_class && (x->object_class->flags & kClassFlagGuided)) continue;
    if (!object_is_hostile(searcher, x)) continue;
    if ((flags & kNearestTargetsReference) && x->target != reference) continue;
    if ((flags & kNearestTargetsSearcher) && x->target != searcher) continue;
    const int64_t d = distance_squared(x->position, from);
    if (d > limit || (best && d >= best_d)) continue;
    best = x;
    best_d = d;
  }
  return best;
}

// ---- object_launch_fighters: records its calls, launches nothing ----

namespace {
std::vector<FighterLaunchCall> g_launch_calls;
}  // namespace

DynamicObject* object_launch_fighters(DynamicObject* carrier, SpaceObject* target, int class_type, int class_index,
                                      int n) {
  g_launch_calls.push_back(FighterLaunchCall{carrier, target, class_type, class_index, n});
  return nullptr;
}
const std::vector<FighterLaunchCall>& fighter_launch_calls() { return g_launch_calls; }
void fighter_launch_calls_clear() { g_launch_calls.clear(); }

// ---- cargo, tugs, repairs and order setters ----
// No tug is launched and no cargo is loaded into a craft. A full repair restores shields,
// armour and integrities (and tells the script event hook). The hold order sets its codes, a
// dock order sends the object straight at its partner (no time limit or supplies kept, no
// leaving a planet first), an escort order sets the escort's links and codes. The cargo tally
// knows the holds of objects, not the stores of the own craft. Leaving the region is fleeing
// with order LEAVE; a tug's towing task sends it home to its base.

void object_launch_tugs(DynamicObject*) {}
void object_load_cargo(DynamicObject*, SpaceObject*) {}

bool object_order_is_patrol(int order) {
  return order == kOrderPatrol || order == kOrderLay || order == kOrderSweep || order == kOrderSar;
}
bool object_order_is_search(int order) {
  return order == kOrderSad || order == kOrderSead || order == kOrderCap || object_order_is_patrol(order);
}

void object_repair_full(DynamicObject* o) {
  o->shield = o->shield_max;
  o->armour = o->armour_max;
  o->integrity_drive = o->integrity_530 = o->integrity_531 = o->integrity_532 = 100;
  object_update_condition(o);
  script_event_tell(kScriptEventResupply, o, kResupplyRepair);
}

void object_order_hold(DynamicObject* object) {
  object->order = kOrderHold;
  object->action = kActionHalt;
  object->maneuver = kManeuverNone;
  object_set_target(object, nullptr);
  object->route_destination = -1;
}

void object_order_dock(DynamicObject* object, DynamicObject* partner, int, int) {
  if (!partner || partner == object) return;
  object->order = kOrderReturnToBase;
  object->action = kActionCollide;
  object_set_target(object, partner);
  object->goal = partner;
  object->home_base = partner;
}

void object_leave_region(DynamicObject* object) { object_flee(object, kOrderLeave); }

void object_tow_disabled_to_base(DynamicObject* object) { object_return_to_base(object); }

void object_order_escort(DynamicObject* o, DynamicObject* leader) {
  o->order = kOrderEscort;
  o->action = kActionPursue;
  object_set_target(o, leader);
  o->leader = o->former_leader = leader;
  o->goal = leader;
}

namespace {
int32_t g_cargo_tally[kCargoTallyItems] = {};
constexpr int32_t kCargoCountMax = 32767;
constexpr int kCargoEntriesMax = 255;
}  // namespace

void cargo_tally_clear() { std::fill(std::begin(g_cargo_tally), std::end(g_cargo_tally), 0); }

void cargo_tally_add(const DynamicObject* o) {
  for (int i = 0; o->cargo && i < o->cargo_count; ++i) {
    const CargoEntry& e = o->cargo[i];
    if (e.item >= 0 && e.item < kCargoTallyItems)
      g_cargo_tally[e.item] = std::min(kCargoCountMax, g_cargo_tally[e.item] + e.count);
  }
}

void cargo_tally_clear_range(int first, int last) {
  first = std::max(first, 0);
  last = std::min(last, kCargoTallyItems - 1);
  for (int item = first; item <= last; ++item) g_cargo_tally[item] = 0;
}

void cargo_tally_to_hold(DynamicObject* o) {
  int n = 0;
  for (int32_t count : g_cargo_tally) n += count != 0;
  n = std::min(n, kCargoEntriesMax);
  delete[] o->cargo;
  o->cargo = n > 0 ? new CargoEntry[static_cast<size_t>(n)] : nullptr;
  o->cargo_count = static_cast<uint8_t>(n);
  int k = 0;
  for (int item = 0; item < kCargoTallyItems && k < n; ++item)
    if (g_cargo_tally[item] != 0)
      o->cargo[k++] = CargoEntry{static_cast<int16_t>(item), static_cast<int16_t>(g_cargo_tally[item])};
}
