// Interim AI pilots until they are in. An object's frame counts its gun timer down to 0 and
// its life down as the AI will (a life that runs out destroys a live object with remains and
// starts the class life again), then the object coasts; it thinks, steers and fires nothing.
// No craft jinks. An escort order sets the escort's links and codes. The cargo tally knows
// the holds of objects, not the stores of the own craft.
#include <algorithm>

#include "ai/ai.h"
#include "world/combat.h"
#include "world/dynamic.h"
#include "world/objects.h"
#include "world/update.h"

int g_stop_request = 0;

namespace {

DynamicUpdateHook g_update_hook = nullptr;
int32_t g_cargo_tally[kCargoTallyItems] = {};
constexpr int32_t kCargoCountMax = 32767;
constexpr int kCargoEntriesMax = 255;

}  // namespace

void dynamic_update(DynamicObject* o, int frame_ms) {
  if (g_update_hook) g_update_hook(o, frame_ms);
  if (o->gun_timer > 0) o->gun_timer = std::max(0, o->gun_timer - frame_ms);
  if (o->life_ms != 0) {
    o->life_ms = wrap_sub32(o->life_ms, frame_ms);
    if (o->life_ms < 0) {
      o->life_ms = o->class_record ? o->class_record->lifetime_ms : 0;
      if (o->state == kObjectAlive) object_destroy(o, nullptr, 1);
    }
  }
  g_motion_position = o->position;
  object_free_motion(o, frame_ms);
}

void dynamic_update_set_hook(DynamicUpdateHook hook) { g_update_hook = hook; }

void object_start_jink(DynamicObject*) {}

void object_order_escort(DynamicObject* o, DynamicObject* leader) {
  o->order = kOrderEscort;
  o->action = kActionPursue;
  object_set_target(o, leader);
  o->leader = o->former_leader = leader;
  o->goal = leader;
}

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
