// Interim routes until the route finder is in: only a jump item of the from region that leads
// straight to the destination is found, and the navigation chart's destination sets no course.
#include "world/dynamic.h"
#include "world/objects.h"
#include "world/routes.h"

SpaceObject* object_route_jump_point(DynamicObject* object, RegionRecord* from, RegionRecord* to) {
  if (!from) return nullptr;
  object->route_hop = from->index;
  object->route_state = 0;
  for (int i = 0; i < from->nav_count; ++i) {
    const NavItem& item = from->nav_items[i];
    if (item.type < kNavJumpFirst || item.type > kNavJumpLast) continue;
    for (int k = 0; k < item.destination_count; ++k)
      if (item.destinations[k] == to) return item.static_object;
  }
  return nullptr;
}

void set_course_to_region(RegionRecord*, const char*) {}
