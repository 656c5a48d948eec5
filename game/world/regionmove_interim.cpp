// Interim world services that region changes, launches and recoveries call, until their own
// areas are in. The navigation item of a static object, the id of the item that leads to a
// surface and a probe slot's jump range follow their rules.
#include <iterator>

#include "ai/ai.h"
#include "world/craft.h"
#include "world/names.h"
#include "world/objects.h"
#include "world/probes.h"
#include "world/regions.h"

namespace {

// Probe items by range: long, medium and short.
constexpr int kProbeItemLong = 196;
constexpr int kProbeRanges[] = {8, 6, 4};

}  // namespace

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
