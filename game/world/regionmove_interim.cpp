// Interim world services that region changes, launches and recoveries call, until their own
// areas are in. The patrol route release, the tow order, the navigation item of a static object,
// the id of the item that leads to a surface and a probe slot's jump range follow their rules.
// Resuming a waypoint plan sets the action but finds no plan to go on with (there are none
// yet).
#include <iterator>

#include "ai/ai.h"
#include "world/craft.h"
#include "world/names.h"
#include "world/objects.h"
#include "world/orders.h"
#include "world/probes.h"
#include "world/regions.h"

namespace {

// Probe items by range: long, medium and short.
constexpr int kProbeItemLong = 196;
constexpr int kProbeRanges[] = {8, 6, 4};

}  // namespace

void patrol_route_free(DynamicObject* o) {
  delete[] o->patrol_route;
  o->patrol_route = nullptr;
  o->patrol_route_count = 0;
  o->patrol_route_index = 0;
}

void object_resume_waypoints(DynamicObject* o) {
  const CraftRecord* craft = craft_record_of(o);
  if (craft && craft->status == kCraftStatusStolenFlying) return;
  if (!object_is_own_craft(o) && o->roster_slot < 0) return;
  o->action = kActionWayfollow;
}

void object_order_tow(DynamicObject* o, SpaceObject* target, SpaceObject* next) {
  if (target == o) return;
  if (o->tow && o->tow != target && object_is_dynamic(o->tow)) static_cast<DynamicObject*>(o->tow)->towed_by = nullptr;
  if (target && object_is_dynamic(target)) {
    object_set_target(o, target);
    o->goal = target;
    o->tow = target;
    o->tow_next = next;
    o->action = kActionPursue;
    o->order = kOrderTow;
    return;
  }
  if (target) return;
  if (o->tow) {
    if (o->goal == o->tow) o->goal = nullptr;
    if (o->target == o->tow) object_set_target(o, nullptr);
  }
  o->tow = nullptr;
}

NavItem* object_location(const SpaceObject* o) {
  if (!o || object_is_dynamic(o) || (o->flags & kObjectFlagProjectile) || !o->region) return nullptr;
  const RegionRecord* r = o->region;
  const unsigned slot = static_cast<unsigned>(o->object_type - r->first_location_id);
  return slot < static_cast<unsigned>(r->nav_count) ? &r->nav_items[slot] : nullptr;
}

int surface_region_nav_id(const RegionRecord* region) {
  if (!region || region->surface_kind == 0) return 0;
  for (const RegionRecord* r = g_active_regions; r; r = r->next)
    for (int i = 0; i < r->nav_count; ++i) {
      const NavItem& item = r->nav_items[i];
      if (item.destination_count > 0 && item.destinations[0] == region) return i + r->first_location_id;
    }
  return 0;
}

int probe_slot_range(const ProbeSlot* slot) {
  const int k = static_cast<int>(slot->item) - kProbeItemLong;
  return k >= 0 && k < static_cast<int>(std::size(kProbeRanges)) ? kProbeRanges[k] : 0;
}
