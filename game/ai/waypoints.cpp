// The waypoint plans of the capital ship, its craft and the ground teams: the tactical map's
// edits through the selected index, and the craft's progress through the plan.
//
// Insert and delete move each slot's region and terrain flag along with its place, so that a
// waypoint keeps the region it was placed in (the tactical map sets one on every waypoint).
#include <algorithm>

#include "ai/ai.h"
#include "terrain/terrain.h"
#include "world/dynamic.h"
#include "world/names.h"
#include "world/objects.h"
#include "world/regions.h"

// Keeps the waypoint plans in one static array that a craft's slot number indexes directly, while
// this map leads from a roster slot to a team's plan. Two cursors run through a plan
// independently: `selected` is the slot being edited, `progress` the last one passed, so progress
// + 1 is the waypoint being headed for. Editing selects or inserts a slot and then gives it a task
// and a place; following a plan means fetching it with object_waypoint_plan, reading the next
// place, region and task, and calling waypoint_advance. For counting and forward stepping, the
// first empty task ends a plan.
std::array<uint8_t, kTeamPlanSlots> g_team_plan_map = [] {
  std::array<uint8_t, kTeamPlanSlots> none{};
  none.fill(kNoTeamPlan);
  return none;
}();

namespace {

WaypointPlan g_plans[kWaypointPlans];

constexpr int kCapitalPlan = 0;
constexpr int kInterceptorPlanLast = 4;
constexpr int kShuttlePlanLast = 8;
constexpr int kAtvPlanLast = 12;
constexpr int32_t kWaypointSetHeight = 45000;

// The tasks each kind of plan allows, in cycling order, each list ending with a 0 byte.
constexpr uint8_t kCapitalTasks[] = {201, 203, 210, 207, 209, 234, 231, 236, 233, 211, 202, 237, 0};
constexpr uint8_t kInterceptorTasks[] = {201, 204, 203, 210, 207, 208, 205, 209, 236, 211, 202, 237, 0};
constexpr uint8_t kShuttleTasks[] = {201, 209, 233, 215, 222, 223, 224, 225, 214, 218, 219,
                                     220, 221, 212, 235, 216, 213, 217, 211, 202, 237, 0};
constexpr uint8_t kAtvTasks[] = {201, 230, 204, 203, 210, 207, 208, 209, 211, 202, 237, 0};
constexpr uint8_t kTeamTasks[] = {201, 204, 203, 210, 207, 208, 209, 211, 202, 237, 0};

// Turns a bad plan number into null, so the functions that take a number have one test to make
// before they touch g_plans.
WaypointPlan* plan_at(int n) { return n >= 0 && n < kWaypointPlans ? &g_plans[n] : nullptr; }

bool slot_in_range(int k) { return k >= 0 && k < kWaypoints; }

// An index read from outside (a save game, a script) that names no slot reads as none.
int8_t slot_or_none(int k) { return static_cast<int8_t>(slot_in_range(k) ? k : -1); }

// Slot `to` takes the waypoint of slot `from`: task, kind, its object or position, region and
// terrain flag.
void wp_move_slot(WaypointPlan* p, int to, int from) {
  p->action[to] = p->action[from];
  p->kind[to] = p->kind[from];
  if (p->kind[from] == kWaypointObject)
    p->object[to] = p->object[from];
  else
    p->position[to] = p->position[from];
  p->region[to] = p->region[from];
  p->terrain[to] = p->terrain[from];
}

// The old object or position stays in the slot; kWaypointNone is what marks both as meaningless.
void wp_empty_slot(WaypointPlan* p, int k) {
  p->action[k] = kWaypointTaskEmpty;
  p->kind[k] = kWaypointNone;
  p->region[k] = nullptr;
  p->terrain[k] = 0;
}

}  // namespace

WaypointPlan* waypoint_plans_data() { return g_plans; }
WaypointPlan* waypoint_plans_get() { return g_plans; }

void waypoint_plan_reset(int n) {
  WaypointPlan* p = plan_at(n);
  if (!p) return;
  for (int k = 0; k < kWaypoints; ++k) wp_empty_slot(p, k);
  // -1 means no slot is selected and none has been passed, which makes slot 0 the next waypoint.
  p->selected = -1;
  p->progress = -1;
  p->reminder_minute = 0;
}

void waypoint_plans_reset() {
  for (int n = 0; n < kWaypointPlans; ++n) waypoint_plan_reset(n);
  g_team_plan_map.fill(kNoTeamPlan);
}

int waypoint_insert(int n) {
  WaypointPlan* p = plan_at(n);
  if (!p) return -1;
  const int c = slot_or_none(p->selected);
  // Both cases lack room: no slot follows the selected one, or the last slot is in use and the
  // shift would push its waypoint out.
  if (c >= kWaypoints - 1 || p->action[kWaypoints - 1] != kWaypointTaskEmpty) return -1;
  if (c >= 0)
    for (int k = kWaypoints - 1; k > c + 1; --k) wp_move_slot(p, k, k - 1);
  // The shift runs from the top down, so a slot is read before it is overwritten. With A, B, C in
  // slots 0-2 and A selected, C goes to 3, B to 2, and the new waypoint takes slot 1 and becomes
  // the selected one.
  p->action[c + 1] = kWaypointTaskProceed;
  p->kind[c + 1] = kWaypointNone;
  p->terrain[c + 1] = 0;
  p->selected = static_cast<int8_t>(c + 1);
  // A waypoint inserted before the last one passed becomes the next to head for: with progress 3
  // and slot 1 selected, the new slot is 2 and progress drops to 1.
  if (p->selected < p->progress) p->progress = static_cast<int8_t>(c);
  return c + 1;
}

void waypoint_delete(int n) {
  WaypointPlan* p = plan_at(n);
  if (!p) return;
  const int c = p->selected;
  if (!slot_in_range(c) || p->action[c] == kWaypointTaskEmpty) return;
  for (int k = c; k < kWaypoints - 1; ++k) wp_move_slot(p, k, k + 1);
  // The shift leaves a copy of the last waypoint behind, so the last slot is emptied. If the
  // deleted waypoint ended the plan, the selection then backs up to the nearest used slot, or to
  // -1 when none is left.
  wp_empty_slot(p, kWaypoints - 1);
  while (p->selected >= 0 && p->action[p->selected] == kWaypointTaskEmpty) --p->selected;
  // Progress must not point past the selection. Deleting a lone waypoint already passed gives
  // selected -1 and progress -2, which object_waypoint_plan raises to -1 again.
  if (p->progress > p->selected) p->progress = static_cast<int8_t>(p->selected - 1);
}

void waypoint_step(int n, bool forward) {
  WaypointPlan* p = plan_at(n);
  if (!p) return;
  const int next = p->progress + 1;
  // This has to come before the selection moves: stepping off the waypoint being headed for, when
  // its task is to wait, restarts the reminder.
  if (p->selected == next && slot_in_range(next) && p->action[next] == kWaypointTaskWait) p->reminder_minute = 0;
  int c = slot_or_none(p->selected);
  if (c < 0) c = 0;
  if (!forward) {
    if (c == 0) {
      // Stepping back from slot 0 wraps to the highest used slot. In an empty plan that is slot 0
      // itself, whose empty task waypoint_cycle_action can then turn into a Proceed.
      int last = 0;
      for (int k = 0; k < kWaypoints; ++k)
        if (p->action[k] != kWaypointTaskEmpty) last = k;
      c = last;
    } else {
      --c;
    }
  } else {
    c = c < kWaypoints - 1 && p->action[c + 1] != kWaypointTaskEmpty ? c + 1 : 0;
  }
  p->selected = static_cast<int8_t>(c);
}

void waypoint_set_current(int n, int index) {
  WaypointPlan* p = plan_at(n);
  if (p && index >= -1 && index < kWaypoints) p->selected = static_cast<int8_t>(index);
}

int waypoint_current(int n) {
  const WaypointPlan* p = plan_at(n);
  return p ? p->selected : -1;
}

// Gives -1 for a plan that does not exist, as distinct from 0 for an empty one.
int waypoint_count(int n) {
  const WaypointPlan* p = plan_at(n);
  if (!p) return -1;
  int k = 0;
  while (k < kWaypoints && p->action[k] != kWaypointTaskEmpty) ++k;
  return k;
}

// The plan number alone decides the list: 0 is the capital ship, 1-4 the interceptors, 5-8 the
// shuttles, 9-12 the ATVs, and the rest are teams.
const uint8_t* waypoint_action_list(int n) {
  if (n < 0 || n >= kWaypointPlans) return nullptr;
  if (n == kCapitalPlan) return kCapitalTasks;
  if (n <= kInterceptorPlanLast) return kInterceptorTasks;
  if (n <= kShuttlePlanLast) return kShuttleTasks;
  if (n <= kAtvPlanLast) return kAtvTasks;
  return kTeamTasks;
}

void waypoint_cycle_action(int n, bool forward) {
  WaypointPlan* p = plan_at(n);
  if (!p || !slot_in_range(p->selected)) return;
  uint8_t& task = p->action[p->selected];
  if (task == kWaypointTaskEmpty) {
    task = kWaypointTaskProceed;
    return;
  }
  const uint8_t* list = waypoint_action_list(n);
  int size = 0;
  while (list[size]) ++size;
  // The ATV list has 11 tasks before its 0 byte: forward from 237 at index 10 gives 11 % 11 = 0,
  // task 201, and back from 201 gives (0 + 10) % 11 = 10, task 237. Adding size - 1 keeps the
  // index from going negative. A task not in the list stays as it is.
  for (int i = 0; i < size; ++i) {
    if (list[i] != task) continue;
    task = list[forward ? (i + 1) % size : (i + size - 1) % size];
    return;
  }
}

const char* waypoint_action_name(int code) { return waypoint_action_text(code); }

const char* waypoint_action_name(int n, int k) {
  const WaypointPlan* p = plan_at(n);
  if (!p || !slot_in_range(k)) return "";
  return waypoint_action_text(p->action[k]);
}

const char* waypoint_current_action_name(int n) {
  const WaypointPlan* p = plan_at(n);
  return p ? waypoint_action_name(n, p->selected) : "";
}

void waypoint_set_object(RegionRecord* region, int n, SpaceObject* object) {
  WaypointPlan* p = plan_at(n);
  if (!p || !slot_in_range(p->selected)) return;
  const int k = p->selected;
  p->kind[k] = kWaypointObject;
  p->object[k] = object;
  p->region[k] = region;
  // A new place makes the earlier ground lookup void, so the flag is cleared for waypoint_position
  // to ask again.
  p->terrain[k] = 0;
}

void waypoint_set_position(RegionRecord* region, int n, Vec3 point) {
  WaypointPlan* p = plan_at(n);
  if (!p || !slot_in_range(p->selected)) return;
  const int k = p->selected;
  p->kind[k] = kWaypointPosition;
  // The height is a fixed filler: waypoint_position takes just x and y from here.
  p->position[k] = Vec3{point.x, point.y, kWaypointSetHeight};
  p->region[k] = region;
  p->terrain[k] = 0;
}

void waypoint_set_region(WaypointPlan* plan, int n, RegionRecord* region) {
  if (plan && slot_in_range(n)) plan->region[n] = region;
}

Vec3 waypoint_position(WaypointPlan* plan, const DynamicObject* o, int n) {
  // Starts at the object's own height, so a waypoint is level with whoever asks unless the ground
  // lookup changes it. A slot without a place yields x and y of 0. `o` must not be null.
  Vec3 p{0, 0, o->position.z};
  if (!plan || !slot_in_range(n)) return p;
  if (plan->kind[n] == kWaypointPosition) {
    p.x = plan->position[n].x;
    p.y = plan->position[n].y;
  } else if (plan->kind[n] == kWaypointObject && plan->object[n]) {
    const Vec3 at = object_world_position(plan->object[n]);
    p.x = at.x;
    p.y = at.y;
  }
  // The ground is looked up until a call reports a valid normal; from then on the flag skips the
  // lookup and the height is the object's own.
  if (plan->kind[n] != kWaypointNone && !plan->terrain[n] && object_in_surface_region(o)) {
    ground_height(p.x, p.y, p.z);
    if (g_ground_normal_valid) plan->terrain[n] = 1;
  }
  return p;
}

RegionRecord* waypoint_region(const WaypointPlan* plan, int n) {
  if (!plan || !slot_in_range(n)) return nullptr;
  // An object's current region wins over the stored one, so the waypoint follows its object from
  // region to region.
  if (plan->kind[n] == kWaypointObject && plan->object[n]) return plan->object[n]->region;
  return plan->region[n];
}

// The plan must not be null here, since its progress is read before waypoint_region makes its own
// test.
RegionRecord* waypoint_next_region(const WaypointPlan* plan) { return waypoint_region(plan, plan->progress + 1); }

int waypoint_advance(WaypointPlan* plan) {
  if (!plan) return 0;
  const int n = plan->progress + 1;
  if (!slot_in_range(n)) return 0;
  // Tested before the kind, so a Repeat that is next restarts the plan whether or not it has a
  // place. Progress -1 makes slot 0 next again.
  if (plan->action[n] == kWaypointTaskRepeat) {
    plan->progress = -1;
    return 1;
  }
  if (plan->kind[n] == kWaypointNone) return 0;
  // The last placed waypoint is never passed: with slots 0-2 placed, progress goes from 0 to 1,
  // and the next call finds slot 3 without a place, returns 0 and leaves slot 2 as the
  // destination.
  if (n + 1 >= kWaypoints || plan->kind[n + 1] == kWaypointNone) return 0;
  plan->progress = static_cast<int8_t>(n);
  return 1;
}

int waypoint_next_action(const WaypointPlan* plan) {
  const int n = plan ? plan->progress + 1 : -1;
  return slot_in_range(n) ? plan->action[n] : kWaypointTaskEmpty;
}

WaypointPlan* object_waypoint_plan(DynamicObject* o) {
  WaypointPlan* plan = nullptr;
  if (o->craft_slot >= 0) {
    // A craft whose first waypoint has no place counts as having no plan, and does not fall back
    // to the team map.
    if (o->craft_slot < kWaypointPlans && g_plans[o->craft_slot].kind[0] != kWaypointNone) plan = &g_plans[o->craft_slot];
  } else if (o->roster_slot >= 0 && o->roster_slot < kTeamPlanSlots && g_team_plan_map[o->roster_slot] < kWaypointPlans) {
    plan = &g_plans[g_team_plan_map[o->roster_slot]];
  }
  if (plan && plan->progress < -1) plan->progress = -1;
  return plan;
}

// Looks up by craft slot alone; an object without one gets the empty task, even if the team map
// gives it a plan.
int object_waypoint_action(const DynamicObject* o, int n) {
  const WaypointPlan* p = o ? plan_at(o->craft_slot) : nullptr;
  return p && slot_in_range(n) ? p->action[n] : kWaypointTaskEmpty;
}

// The size at a waypoint is the radius of its object, or else a fixed figure for the kind of plan.
int32_t waypoint_extent(int n, int k) {
  const WaypointPlan* p = plan_at(n);
  if (!p) return 0;
  if (slot_in_range(k) && p->kind[k] == kWaypointObject && p->object[k]) return p->object[k]->radius;
  if (n == kCapitalPlan) return 11500;
  if (n <= kInterceptorPlanLast) return 625;
  if (n <= kShuttlePlanLast) return 1031;
  if (n <= kAtvPlanLast) return 343;
  return 156;
}

void waypoints_forget_object(const SpaceObject* object) {
  for (WaypointPlan& plan : g_plans)
    for (int k = 0; k < kWaypoints && plan.action[k] != kWaypointTaskEmpty; ++k) {
      if (plan.kind[k] != kWaypointObject || plan.object[k] != object) continue;
      // The waypoint stays where the object is now, as a plain position. This has to run while the
      // object can still be read, because its position is taken from it.
      plan.position[k] = object_world_position(object);
      plan.object[k] = nullptr;
      plan.kind[k] = kWaypointPosition;
    }
}
