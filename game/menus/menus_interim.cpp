// Interim in-flight menus and tactical map until they are in: the target-category list and the
// recent and priority lists exist (only a loaded game fills the latter), no map selection holds
// an object to forget, the map draws nothing (and asks for no daylight), does not open from
// the keys, has nothing to take up again and passes every key on. A craft's
// label on the map is its own name.
// Leaving the map forgets the remote region and rebuilds the radar list; entering it only sets
// its view state (it follows nothing). The recover order and the removal of a person from a
// craft's crew list are the menus' own rules, and so are the order setters that the mission
// scripts give too.
#include "menus/menus.h"

#include <cstddef>

#include "ai/ai.h"
#include "cockpit/cockpit.h"
#include "world/craft.h"
#include "world/dynamic.h"
#include "world/names.h"
#include "world/objects.h"
#include "world/world.h"

SpaceObject* g_category_objects[kCategoryObjects] = {};

SpaceObject* g_recent_ordered[kRecentObjects] = {};
SpaceObject* g_recent_observed[kRecentObjects] = {};
SpaceObject* g_priority_list[kPriorityObjects] = {};
uint32_t g_tacops_flags = 0x7f;
uint32_t g_tacops_contact_filter = 0x7f7ff9;

namespace {
template <size_t N>
void forget_in(SpaceObject* (&list)[N], const SpaceObject* object) {
  for (SpaceObject*& entry : list)
    if (entry == object) entry = nullptr;
}
}  // namespace

void recent_lists_forget_object(const SpaceObject* object) {
  forget_in(g_recent_ordered, object);
  forget_in(g_recent_observed, object);
  forget_in(g_priority_list, object);
}

void clear_recent_lists() {
  for (SpaceObject*& entry : g_recent_ordered) entry = nullptr;
  for (SpaceObject*& entry : g_recent_observed) entry = nullptr;
  for (SpaceObject*& entry : g_priority_list) entry = nullptr;
}

void tacops_forget_object(const SpaceObject*) {}
void tacops_refresh() {}

int g_tacops_daylight = 0;
Vec3 g_tacops_view_point;
void tacops_draw(int) {}

void tacops_leave() {
  g_view_region = nullptr;
  g_radar_count = -1;
}

void tacops_open_taclink() {}
const char* tacops_craft_label(const DynamicObject* craft) { return object_name(craft); }
int tacops_key(int key) { return key; }

SpaceObject* g_tacops_followed = nullptr;
void tacops_enter(int) { g_view_state = kViewTacticalMap; }

int object_order_recover(DynamicObject* object, SpaceObject* target) {
  if (!target || target == object) return 0;
  object_set_target(object, target);
  if (object_is_dynamic(target)) {
    object->order = kOrderRecover;
    object->action = kActionCollide;
  }
  return 1;
}

void object_order_attack(DynamicObject* object, SpaceObject* target) {
  if (!target) return;
  object->former_leader = nullptr;
  if (target->region != object->region) object->leader = nullptr;
  if (object->object_class) object->launch_speed = object->object_class->launch_speed;
  object->goal = target;
  object->action = object_is_dynamic(target) ? kActionPursue : kActionCollide;
}

void object_order_escort_keep_leader(DynamicObject* object, SpaceObject* target) {
  if (!target || !object_is_dynamic(target) || target == object) {
    object_order_escort(object, nullptr);
    return;
  }
  object->order = kOrderEscort;
  object->action = kActionPursue;
  object->former_leader = static_cast<DynamicObject*>(target);
  object->goal = target;
  if (!object->leader) object->leader = static_cast<DynamicObject*>(target);
}

namespace {
void order_toward(DynamicObject* object, uint8_t order, int destination) {
  object->order = order;
  if (destination >= 0) object->route_destination = static_cast<int16_t>(destination);
}
}  // namespace

void object_order_lay(DynamicObject* object, int destination, int mine_type) {
  order_toward(object, kOrderLay, destination);
  object->order_param = mine_type;
}
void object_order_sead(DynamicObject* object, int destination) { order_toward(object, kOrderSead, destination); }
void object_order_cap(DynamicObject* object, int destination) { order_toward(object, kOrderCap, destination); }

void object_order_leave(DynamicObject* object, int destination) {
  if (destination < 0) return;
  order_toward(object, kOrderLeave, destination);
  object->former_leader = nullptr;
  object->leader = nullptr;
  object->goal = nullptr;
}

int craft_crew_remove(CraftRecord* craft, int slot) {
  if (!craft) return 0;
  for (uint8_t& entry : craft->crew_aboard)
    if (entry != kNoCrew && entry == slot) {
      entry = kNoCrew;
      return 1;
    }
  return 0;
}
