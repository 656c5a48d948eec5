// The menus' orders: the context, the executor, the setters and the object lists.
#include "menus/menu_orders.h"

#include <algorithm>
#include <iterator>

#include "ai/ai.h"
#include "gfx/gfx_links.h"
#include "menus/menus.h"
#include "shell/startup.h"
#include "world/craft.h"
#include "world/dynamic.h"
#include "world/object_info.h"
#include "world/objects.h"
#include "world/orders.h"
#include "world/regionchange.h"
#include "world/regions.h"
#include "world/spawn.h"
#include "world/update.h"
#include "world/world.h"

// Holds the context the menus fill in and turns it into orders on ships. Menus set the order
// objects, the pending order and its target or region; order_execute then makes any pending
// launch, puts the target on the priority list and hands over to run_pending, which calls the
// setter for the order. When the priority list is full, a replacement menu opens instead and the
// order is dropped. The context and the three object lists hold bare pointers, so the forget
// functions have to run before an object is destroyed.
int32_t g_menu_x = 0, g_menu_y = 0;
CraftRecord* cmd_craft = nullptr;
int32_t cmd_craft_index = 0;
int32_t cmd_craft_kind = 0;
int32_t from_tacops = 0;
// Slots may be null, and only the first order_object_count of them count.
SpaceObject* order_objects[kOrderObjects] = {};
int32_t order_object_count = 0;
RegionRecord* order_region = nullptr;
int32_t pending_order = 0;
SpaceObject* order_target = nullptr;
int32_t target_category = 0;
// Nonzero makes order_execute launch a craft from the first order object before it gives the
// order.
int32_t pending_launch = 0;
// An index into the ship's magazines. Entry 0 is a real one, so none is -1.
int32_t pending_missile = -1;
SpaceObject* priority_candidate = nullptr;
int32_t priority_mode = 0;
int32_t recent_filter = 0;
DynamicObject* orders_object = nullptr;
int32_t orders_object_type = 0;
int32_t launch_type = 0;
int32_t probe_index = 0;
RegionRecord* hyperjump_region = nullptr;
const char* hsd_quadrant = nullptr;
const char* hsd_system = nullptr;
RegionRecord* g_remote_view_region = nullptr;

// The three lists run from the newest entry to the oldest. A null is a free place and may stand
// between entries.
SpaceObject* g_recent_observed[kRecentObjects] = {};
SpaceObject* g_recent_ordered[kRecentObjects] = {};
SpaceObject* g_priority_list[kPriorityObjects] = {};

namespace {

// Nulls the matches where they stand and closes no gap, so readers must expect nulls anywhere in a
// list.
template <size_t N>
void menu_orders_forget_in(SpaceObject* (&list)[N], const SpaceObject* object) {
  for (SpaceObject*& entry : list)
    if (entry == object) entry = nullptr;
}

}  // namespace

// Resets the context only; the recent and priority lists stay and have clear_recent_lists for
// that.
void menu_order_context_clear() {
  g_menu_x = g_menu_y = 0;
  cmd_craft = nullptr;
  cmd_craft_index = cmd_craft_kind = 0;
  from_tacops = 0;
  std::fill(std::begin(order_objects), std::end(order_objects), nullptr);
  order_object_count = 0;
  order_region = nullptr;
  pending_order = 0;
  order_target = nullptr;
  target_category = 0;
  pending_launch = 0;
  pending_missile = -1;
  priority_candidate = nullptr;
  priority_mode = 0;
  recent_filter = 0;
  orders_object = nullptr;
  orders_object_type = 0;
  launch_type = 0;
  probe_index = 0;
  hyperjump_region = nullptr;
  hsd_quadrant = hsd_system = nullptr;
  g_remote_view_region = nullptr;
}

void menu_order_context_forget(const SpaceObject* object) {
  if (!object) return;
  // The count is left alone, since each_order_object passes over null slots.
  menu_orders_forget_in(order_objects, object);
  if (order_target == object) order_target = nullptr;
  if (priority_candidate == object) priority_candidate = nullptr;
  if (orders_object == object) orders_object = nullptr;
}

// ---- the object lists ----

void recent_lists_forget_object(const SpaceObject* object) {
  // An object can stand in all three lists at once, so each is searched.
  menu_orders_forget_in(g_recent_ordered, object);
  menu_orders_forget_in(g_recent_observed, object);
  menu_orders_forget_in(g_priority_list, object);
}

// Empties the priority list too, not just the two recent ones.
void clear_recent_lists() {
  std::fill(std::begin(g_recent_ordered), std::end(g_recent_ordered), nullptr);
  std::fill(std::begin(g_recent_observed), std::end(g_recent_observed), nullptr);
  std::fill(std::begin(g_priority_list), std::end(g_priority_list), nullptr);
}

int priority_list_has_room() {
  return std::find(std::begin(g_priority_list), std::end(g_priority_list), nullptr) != std::end(g_priority_list);
}

// Null is turned away first, because the search would find it in any free place.
int priority_list_contains(const SpaceObject* object) {
  return object && std::find(std::begin(g_priority_list), std::end(g_priority_list), object) !=
                       std::end(g_priority_list);
}

void priority_list_remove(const SpaceObject* object) {
  if (object) menu_orders_forget_in(g_priority_list, object);
}

// The three texts follow the same tests as the branches of priority_toggle, so the line names what
// a pick will do; change them together. The code is stored without a bounds check, so the caller
// must make sure there is room.
void priority_line(std::string& text, int32_t** cursor, int32_t code, const SpaceObject* object) {
  if (priority_list_contains(object))
    text += "|Remove from priority List";
  else if (priority_list_has_room())
    text += "|Add to Priority List";
  else
    text += "|Replace Priority item";
  if (cursor && *cursor) *(*cursor)++ = code;
}

// Returns null when the list has been changed, or the replacement menu when the object is not
// listed and no place is free.
PopupMenu* priority_toggle(SpaceObject* object) {
  if (priority_list_contains(object)) {
    priority_list_remove(object);
  } else if (priority_list_has_room()) {
    object_list_push_front(kListPriority, g_selected_object);
  } else {
    priority_candidate = g_selected_object;
    priority_mode = kPriorityReplace;
    return menu_priority_items(nullptr, 0);
  }
  return nullptr;
}

// Puts the object first without ever listing it twice. If it is already there, the entries before
// it move down one: A, B, C with C pushed gives C, A, B. If it is new, a full list loses its last
// entry: A, B, C with D pushed gives D, A, B. An unknown kind or a null object changes nothing.
void object_list_push_front(int kind, SpaceObject* object) {
  SpaceObject** list;
  int n;
  switch (kind) {
    case kListRecentObserved: list = g_recent_observed, n = kRecentObjects; break;
    case kListRecentOrdered: list = g_recent_ordered, n = kRecentObjects; break;
    case kListPriority: list = g_priority_list, n = kPriorityObjects; break;
    default: return;
  }
  if (!object) return;
  SpaceObject** end = list + n;
  SpaceObject** at = std::find(list, end, object);
  if (at == end) {
    // Packed first, so the entry that drops out is the last one held, not a free place.
    std::stable_partition(list, end, [](const SpaceObject* o) { return o != nullptr; });
    at = end - 1;
  }
  // Source and destination overlap with the destination further on, so the copy has to run from
  // the back.
  std::move_backward(list, at, at + 1);
  list[0] = object;
}

// ---- the order setters ----

void object_order_leave(DynamicObject* object, int region_index) {
  // A negative index cancels the whole order here, unlike in the SEAD, CAP and lay setters, which
  // still set the order and only keep the old destination.
  if (region_index < 0) return;
  object_set_target(object, nullptr);
  object->former_leader = nullptr;
  object->leader = nullptr;
  object->goal = nullptr;
  object->waypoint_value = 0;
  object->route_destination = static_cast<int16_t>(region_index);
  object->order = kOrderLeave;
}

// Sets the target, goal and action but leaves the order field as it was. run_pending uses it for
// FLY TO; its ATTACK goes through object_order_strike instead.
void object_order_attack(DynamicObject* object, SpaceObject* target) {
  if (!target || target == object) return;
  object->waypoint_value = 0;
  if (object->object_class) object->launch_speed = object->object_class->launch_speed;
  object->former_leader = nullptr;
  // The ship stays with its leader as long as the target is in its own region.
  if (target->region != object->region) object->leader = nullptr;
  object_set_target(object, target);
  object->goal = target;
  object->action = object_is_dynamic(target) ? kActionPursue : kActionCollide;
}

void object_order_sead(DynamicObject* object, int region_index) {
  if (region_index >= 0) object->route_destination = static_cast<int16_t>(region_index);
  object->order = kOrderSead;
}

void object_order_cap(DynamicObject* object, int region_index) {
  if (region_index >= 0) object->route_destination = static_cast<int16_t>(region_index);
  object->order = kOrderCap;
}

void object_order_lay(DynamicObject* object, int region_index, int16_t mine_type) {
  if (region_index >= 0) object->route_destination = static_cast<int16_t>(region_index);
  object->order_param = mine_type;
  object->order = kOrderLay;
}

// Returns 0 when the target is null or the ship itself, else 1. A target that is not dynamic
// becomes target and goal, but order and action stay unchanged.
int object_order_recover(DynamicObject* object, SpaceObject* target) {
  if (!target || target == object) return 0;
  if (object_is_dynamic(target)) {
    object->order = kOrderRecover;
    object->action = kActionCollide;
  }
  object_set_target(object, target);
  object->goal = target;
  return 1;
}

// A null escorted object ends the escort, and the ship itself is refused. Otherwise the ship
// follows the escorted one, yet keeps a leader it already has.
void object_order_escort_keep_leader(DynamicObject* object, SpaceObject* escorted) {
  if (escorted == object) return;
  if (!escorted) {
    // Goal and target are cleared only where they still point at the escorted ship, so one set
    // since then survives. The link is read before it is cleared for these comparisons.
    SpaceObject* link = object->former_leader;
    if (object->goal == link) object->goal = nullptr;
    if (object->target == link) object_set_target(object, nullptr);
    object->former_leader = nullptr;
    return;
  }
  // The escort link and the leader are ships; nothing else can be escorted.
  if (!object_is_dynamic(escorted)) return;
  auto* leader = static_cast<DynamicObject*>(escorted);
  object->order = kOrderEscort;
  object->action = kActionPursue;
  object_set_target(object, leader);
  object->former_leader = leader;
  object->goal = leader;
  if (!object->leader) object->leader = leader;
}

// ---- the executor ----

namespace {

// Gives null for a null object as well as for one that is not dynamic, so callers need a single
// test.
DynamicObject* order_dynamic(SpaceObject* object) {
  return object && object_is_dynamic(object) ? static_cast<DynamicObject*>(object) : nullptr;
}

int index_of_region(const RegionRecord* region) { return region ? region->index : -1; }
int own_region_index(const DynamicObject* object) { return index_of_region(object->region); }

// The class types of the ships ORDERS FOR commands.
constexpr int kOrdersForTypeFirst = 19;
constexpr int kOrdersForTypeLast = 26;

// Orders that need no first order object: they act on the player's craft, the view or the
// target alone.
bool runs_without_first(int order) {
  return order == kPendingSelectTarget || order == kPendingViewRegion || order == kPendingOrdersFor ||
         order == kPendingLaunchRequest || order == kPendingZoomTo;
}

// One missile of the chosen magazine entry leaves tube 0 at the target. The menu hands over the
// entry itself rather than a class: a missile stock is not a hangar, and its first line must
// launch too.
void launch_pending_missile(DynamicObject* ship, SpaceObject* target) {
  const int entry = pending_missile;
  // Used up at once, so the choice is gone even if one of the checks below stops the launch.
  pending_missile = -1;
  if (!ship->magazines || entry < 0 || entry >= ship->magazine_count) return;
  MagazineEntry& stock = ship->magazines[entry];
  if (stock.missiles_left <= 0) return;
  SpaceObject* missile = object_launch(ship->region, kLaunchMissile, 0, target, ship, stock.missile_type, nullptr);
  // The stock goes down only for a missile that was really created.
  if (!missile) return;
  --stock.missiles_left;
  object_list_push_front(kListRecentOrdered, missile);
}

// Every order object that is a ship.
template <class Fn>
void each_order_object(Fn fn) {
  // Keeps a count outside the array's size from running past the slots.
  const int n = std::clamp(order_object_count, 0, kOrderObjects);
  for (int i = 0; i < n; ++i)
    if (DynamicObject* o = order_dynamic(order_objects[i])) fn(o);
}

// Carries the pending order out; the menu it opened, else null.
PopupMenu* run_pending(SpaceObject* t) {
  // Null when the first slot is empty or holds no ship; the cases that need it test for that and
  // then do nothing.
  DynamicObject* first = order_dynamic(order_objects[0]);
  switch (pending_order) {
    // FLY TO, ATTACK, ESCORT and DEFEND go to every order object; the other ship orders go to the
    // first alone.
    case kPendingFlyTo: each_order_object([t](DynamicObject* o) { object_order_attack(o, t); }); break;
    case kPendingJumpAt: if (first) object_go_to_jump_point(first, t); break;
    case kPendingAttack: each_order_object([t](DynamicObject* o) { object_order_strike(o, t); }); break;
    case kPendingEscort:
      if (DynamicObject* leader = order_dynamic(t))
        each_order_object([leader](DynamicObject* o) { object_order_escort(o, leader); });
      break;
    case kPendingDefend: each_order_object([t](DynamicObject* o) { object_order_escort_keep_leader(o, t); }); break;
    case kPendingTow: if (first) object_order_tow(first, t, first->owner); break;
    // TOW above passes the target as the object to tow and the ship's owner as the other end; here
    // the object already in tow is kept and the target is the other end.
    case kPendingDeliverTo: if (first) object_order_tow(first, first->tow, t); break;
    case kPendingCollect: if (first) object_order_recover(first, t); break;
    // The three pickups steer alike and differ only in the order value.
    case kPendingGetDrone:
    case kPendingGetTeam:
    case kPendingGetVehicle:
      if (first) {
        object_set_target(first, t);
        first->goal = t;
        first->action = kActionCollide;
        first->order = pending_order == kPendingGetDrone  ? kOrderGetDrone
                       : pending_order == kPendingGetTeam ? kOrderGetTeam
                                                          : kOrderGetAtv;
      }
      break;
    case kPendingHyperjump:
      // Without a chosen region the jump is not ordered.
      if (first && hyperjump_region) object_order_leave(first, index_of_region(hyperjump_region));
      break;
    case kPendingSelectTarget:
      if (g_current_craft) g_current_craft->hud_target = t;
      g_selected_object = t;
      break;
    case kPendingSweep: if (first) object_order_sweep(first, own_region_index(first), 10); break;
    case kPendingLayMines: if (first) object_order_lay(first, own_region_index(first), 10); break;
    case kPendingCargoSweep: if (first) object_order_sweep(first, own_region_index(first), 4); break;
    case kPendingPatrol: if (first) object_order_patrol(first, own_region_index(first)); break;
    case kPendingCap: if (first) object_order_cap(first, own_region_index(first)); break;
    case kPendingSearchAndDestroy: if (first) object_order_sad(first, own_region_index(first)); break;
    case kPendingSead: if (first) object_order_sead(first, own_region_index(first)); break;
    case kPendingHalt: if (first) object_order_hold(first); break;
    case kPendingResupply:
      // The ship's own owner is not accepted as the base, nor is a target that is not a ship.
      if (first && t != first->owner)
        if (DynamicObject* base = order_dynamic(t)) object_order_dock(first, base, 57, 10);
      break;
    case kPendingPlayerHyperjump:
      if (first && hyperjump_region) region_transit(first, nullptr, region_name(hyperjump_region));
      break;
    case kPendingViewRegion:
      if (hyperjump_region) {
        // Sets g_view_region, so it must come before the next line, which records that region as
        // the remote view.
        show_region_on_map(hyperjump_region);
        g_remote_view_region = g_view_region;
      }
      break;
    case kPendingOrdersFor: {
      // Cleared before the new menu opens, so that it starts with no order pending.
      pending_order = 0;
      DynamicObject* ship = order_dynamic(t);
      // Without a ship the type is 0, which falls below the first accepted type and ends the case.
      const int type = ship ? object_class_type(ship) : 0;
      if (type < kOrdersForTypeFirst || type > kOrdersForTypeLast) break;
      orders_object = ship;
      if (!object_accepts_orders(ship)) break;
      orders_object_type = type;
      order_objects[0] = ship;
      order_object_count = 1;
      // Returns past the cleanup below, because the picks in this menu need the ship left in the
      // first slot.
      return menu_orders_for(nullptr, 0);
    }
    case kPendingBreakOff: if (first) group_break_off(object_id(first)); break;
    case kPendingLaunchMissile: if (first) launch_pending_missile(first, t); break;
    case kPendingZoomTo: zoom_to_object(t); break;
    default: break;  // the launch requests: the launch was all
  }
  // The order is used up. With the slot empty, another order_execute stops early unless the
  // pending order needs no first object.
  order_objects[0] = nullptr;
  order_object_count = 0;
  return nullptr;
}

}  // namespace

// False while a launch is pending, because the first slot then holds the carrier and the launched
// craft will take its place.
bool order_goes_to(const SpaceObject* object) {
  if (!object || pending_launch || runs_without_first(pending_order)) return false;
  const int n = std::clamp(order_object_count, 0, kOrderObjects);
  return std::find(order_objects, order_objects + n, object) != order_objects + n;
}

// Shows the region on the tactical map, loaded when it is not yet the one shown.
void show_region_on_map(RegionRecord* region) {
  g_view_region = region_load(region, 1, 1);
  planet_textures_invalidate();
  tacops_enter(1);
}

void zoom_to_object(SpaceObject* object) {
  // Only regions the player has a craft in, unless the debug log is open.
  if (!object || !object->region || !(debug_log(0) || (object->region->activity_flags & kRegionOwnCraft))) return;
  // A region already in view is not loaded again; only the followed object and the zoom change.
  if (object->region != g_view_region) show_region_on_map(object->region);
  g_tacops_follow = object;
  tacops_zoom_to(object->radius);
}

// Swaps the carrier in the first slot for the craft it launched, so the pending order goes to the
// new craft. If nothing was launched the slot becomes null, and the request is cleared either way.
DynamicObject* order_launch_pending() {
  DynamicObject* carrier = order_dynamic(order_objects[0]);
  DynamicObject* craft = carrier ? object_launch_fighters(carrier, nullptr, 0, pending_launch, 1) : nullptr;
  if (craft) {
    object_list_push_front(kListRecentOrdered, craft);
    craft->object_flags |= kObjectPlayerLaunch;
  }
  pending_launch = 0;
  order_object_count = 1;
  order_objects[0] = craft;
  return craft;
}

PopupMenu* order_execute() {
  if (pending_launch) order_launch_pending();
  // Tested after the launch, so a failed launch also ends here, unless the order can do without a
  // first object.
  if (!order_objects[0] && !runs_without_first(pending_order)) return nullptr;
  // A null target, or one already listed, goes straight on to the order.
  if (order_target && std::find(std::begin(g_priority_list), std::end(g_priority_list), order_target) ==
                          std::end(g_priority_list)) {
    if (!priority_list_has_room()) {
      // No order: the player first picks the entry the target replaces.
      priority_candidate = order_target;
      order_target = nullptr;
      // Empties the slot so that the order is not given to the ship while the player is choosing;
      // the target lives on as priority_candidate.
      order_objects[0] = nullptr;
      priority_mode = kPriorityReplace;
      return menu_priority_items(nullptr, 0);
    }
    object_list_push_front(kListPriority, order_target);
  }
  return run_pending(order_target);
}
