// Interim docking until it is in: no dock command has named a target, so the answers to the
// delivery and capture questions find nothing to deliver or capture. Of the target kinds only
// a planetary location is told apart; the range check is the docking range.
#include "world/regions.h"

#include "gfx/gfx_links.h"
#include "shell/language.h"
#include "world/craft.h"
#include "world/docking.h"
#include "world/dynamic.h"
#include "world/names.h"
#include "world/regionchange.h"

DynamicObject* g_dock_target = nullptr;

void dock_after_delivery(int) {}
void dock_after_capture(int) {}

namespace {
constexpr int32_t kDockRange = 775000;
constexpr int kPlanetaryLocation = 5;
constexpr int kRangeWarningMs = 1100;
}  // namespace

int dock_target_kind(const SpaceObject* object) {
  if (!object) return 0;
  return location_type_is_planetary(object_location_kind(object)) ? kPlanetaryLocation : 0;
}

int dock_range_check() {
  const CraftRecord* craft = g_current_craft;
  if (!craft || !craft->hud_target) return 0;
  if (gfx_debug_log(0)) return 1;
  const SpaceObject* target = craft->hud_target;
  const Vec3 d = vec_sub(object_world_position(craft), object_world_position(target));
  const int64_t gap = int64_t{vec_length(d.x, d.y, d.z)} - craft->radius - target->radius;
  if (gap <= kDockRange) return 1;
  transit_message(0, translate("TRANSIT_DOCK_RANGE_EXCEEDED"), "ALARM.WAV", kRangeWarningMs);
  return 0;
}
