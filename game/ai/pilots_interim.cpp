// Interim AI pilots until they are in. An object's frame counts its gun timer, its turrets'
// fire and retarget timers and its tubes' reload timers down to 0, a started missile lock up,
// and its life down as the AI will (a life that runs out destroys a live object with remains and
// starts the class life again), then the object coasts; it thinks, steers and fires nothing.
// The player's craft is the exception: its flight model's speed change of the frame drives it
// along its axis, and while the autopilot flies it (control-mode bit 0) the autopilot turns it
// toward its object target at a fixed rate, without a speed change of its own.
// No craft jinks or searches for targets. An escort order sets the escort's links and codes. The cargo tally knows
// the holds of objects, not the stores of the own craft.
#include <algorithm>
#include <cstdint>

#include "ai/ai.h"
#include "world/combat.h"
#include "world/craft.h"
#include "world/regions.h"
#include "world/dynamic.h"
#include "world/objects.h"
#include "world/update.h"

int g_stop_request = 0;

namespace {

DynamicUpdateHook g_update_hook = nullptr;
int32_t g_cargo_tally[kCargoTallyItems] = {};
constexpr int32_t kCargoCountMax = 32767;
constexpr int kCargoEntriesMax = 255;
constexpr int32_t kAutopilotTurnPerSecond = 8192;  // an eighth of a turn

// The heading turns toward the target by at most the frame's share of the turn rate; within
// it, the heading is the target's direction.
void autopilot_turn(DynamicObject* o, const SpaceObject* target, int ms) {
  const Vec3 to = vec_sub(object_world_position(target), o->position);
  if (to.x == 0 && to.y == 0 && to.z == 0) return;
  const Vec3 want = vec_normalize(to);
  const Vec3 forward = vec_normalize(matrix_column(o->placement, 0));
  const int32_t step = static_cast<int32_t>(int64_t{kAutopilotTurnPerSecond} * ms / 1000);
  int32_t cos_step, sin_step;
  fixed_cos_sin(&cos_step, &sin_step, step, 30);
  const int32_t cos_now = vec_dot_fixed(forward.x, forward.y, forward.z, want.x, want.y, want.z);
  Vec3 heading = want;
  if (cos_now < cos_step) {
    Vec3 across = vec_sub(want, vec_scale_fixed(forward, cos_now));
    if (vec_length(across.x, across.y, across.z) == 0) across = matrix_column(o->placement, 2);
    across = vec_normalize(across);
    heading = vec_add(vec_scale_fixed(forward, cos_step), vec_scale_fixed(across, sin_step));
  }
  const Vec3 position = o->position;
  object_place_facing(o, position, vec_add(position, heading));
}

void player_craft_motion(DynamicObject* o, int ms) {
  auto* craft = static_cast<CraftRecord*>(o);
  if (craft->control_mode & 1) {
    if (craft->target) autopilot_turn(o, craft->target, ms);
    o->speed = 0;
    return;
  }
  o->velocity = vec_add(o->velocity, vec_rotate(Vec3{o->speed, 0, 0}, o->placement));
}

int count_down(int32_t timer, int ms) { return timer > 0 ? std::max(0, timer - ms) : timer; }

void weapon_timers(DynamicObject* o, int ms) {
  o->gun_timer = count_down(o->gun_timer, ms);
  const ClassRecord* cls = o->object_class;
  for (int n = 0; cls && o->turrets && n < cls->turret_count; ++n) {
    o->turrets[n].fire_timer = count_down(o->turrets[n].fire_timer, ms);
    o->turrets[n].retarget_ms = count_down(o->turrets[n].retarget_ms, ms);
  }
  for (int n = 0; cls && o->tubes && n < cls->tube_count; ++n) {
    TubeEntry& tube = o->tubes[n];
    tube.reload_ms = count_down(tube.reload_ms, ms);
    if (tube.lock_counter > 0 && tube.lock_counter <= INT32_MAX - ms) tube.lock_counter += ms;
  }
}

}  // namespace

void dynamic_update(DynamicObject* o, int frame_ms) {
  if (g_update_hook) g_update_hook(o, frame_ms);
  weapon_timers(o, frame_ms);
  if (o->life_ms != 0) {
    o->life_ms = wrap_sub32(o->life_ms, frame_ms);
    if (o->life_ms < 0) {
      o->life_ms = o->class_record ? o->class_record->lifetime_ms : 0;
      if (o->state == kObjectAlive) object_destroy(o, nullptr, 1);
    }
  }
  if (o == g_current_craft) player_craft_motion(o, frame_ms);
  g_motion_position = o->position;
  object_free_motion(o, frame_ms);
}

void dynamic_update_set_hook(DynamicUpdateHook hook) { g_update_hook = hook; }

void object_start_jink(DynamicObject*) {}
void object_search_targets(DynamicObject*) {}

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
