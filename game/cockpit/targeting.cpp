// The player's target picked from the radar contact list (stepping through it, nearest the
// nose, nearest hostile), the ground warning the terrain look-ahead hands the HUD, and the
// route the waypoint page keeps cached.
#include <cstdint>
#include <string>

#include "cockpit/cockpit.h"
#include "cockpit/instruments.h"
#include "cockpit/scope.h"
#include "host/scripted_input.h"
#include "i32/state_marks.h"
#include "render/scene.h"
#include "world/alliance.h"
#include "world/craft.h"
#include "world/names.h"
#include "world/regions.h"
#include "world/routes.h"

namespace {

constexpr int kNavigationTypeBit = 0x2;
constexpr int kFocusTactical = 0;
constexpr int kFocusNavigation = 1;
constexpr uint32_t kFarthest = 0x3fffffff;

// The display with the focus admits tactical contacts (no navigation bit) on the radar,
// navigation ones on the navigation display, and all on the left display.
bool focus_admits(const CraftRecord* craft, const SpaceObject* object) {
  const bool navigation = (object_type_flags(object) & kNavigationTypeBit) != 0;
  switch (craft->active_display) {
    case kFocusTactical: return !navigation;
    case kFocusNavigation: return navigation;
    default: return true;
  }
}

void set_target(CraftRecord* craft, SpaceObject* object) {
  craft->hud_target = object;
  g_view_object = object;
  if (object && host_scripted_input_takes_marks()) host_scripted_input_mark(mark_target_taken(object_name(object)).c_str());
}

uint32_t distance(const Vec3& a, const Vec3& b) {
  const int64_t dx = int64_t{a.x} - b.x, dy = int64_t{a.y} - b.y, dz = int64_t{a.z} - b.z;
  return fixed_sqrt64(static_cast<uint64_t>(dx * dx) + static_cast<uint64_t>(dy * dy) + static_cast<uint64_t>(dz * dz));
}

}  // namespace

void cycle_target(int mode) {
  CraftRecord* craft = g_current_craft;
  if (!craft) return;
  radar_build_contacts(hud_region());
  SpaceObject* const target = craft->hud_target;
  // F first and L last eligible, T the target, N the next and P the previous eligible, Q and
  // R the previous and next of another class; -1 for none.
  int first = -1, last = -1, at = -1, next = -1, previous = -1, previous_other = -1, next_other = -1;
  // With no target listed, every eligible contact counts as before it.
  for (int n = 0; n < g_radar_count; ++n) {
    SpaceObject* o = g_radar_contacts[n].object;
    if (!focus_admits(craft, o)) continue;
    if (first < 0) first = n;
    last = n;
    const bool other_class = !target || o->object_type != target->object_type;
    if (at < 0 && target && o == target) {
      at = n;
      continue;
    }
    if (at < 0) {
      previous = n;
      if (other_class) previous_other = n;
    } else {
      if (next < 0) next = n;
      if (next_other < 0 && other_class) next_other = n;
    }
  }
  int chosen = -1;
  switch (mode) {
    case 0:
      if (at >= 0) return;
      break;
    case 1: chosen = previous >= 0 ? previous : last; break;
    case 2: chosen = next >= 0 ? next : first; break;
    case 3: chosen = previous_other >= 0 ? previous_other : previous >= 0 ? previous : last; break;
    case 4: chosen = next_other >= 0 ? next_other : next >= 0 ? next : first; break;
    default: break;
  }
  // Single-target track keeps the target through a selection that found nothing.
  if (!craft->target_lock) set_target(craft, nullptr);
  if (chosen >= 0) set_target(craft, g_radar_contacts[chosen].object);
}

void target_in_view() {
  CraftRecord* craft = g_current_craft;
  if (!craft) return;
  radar_build_contacts(hud_region());
  int32_t best = 0;
  for (int n = 0; n < g_radar_count; ++n) {
    const RadarContact& contact = g_radar_contacts[n];
    const Vec3 axes = vec_normalize(vec_unrotate(vec_sub(contact.position, craft->position), craft->placement));
    if (!focus_admits(craft, contact.object) || axes.x <= best) continue;
    best = axes.x;
    set_target(craft, contact.object);
    if (object_is_atv(craft) && craft->mounts) {
      craft->mounts[0].lock_state = kLockTrack;
      craft->mounts[0].locked_target = contact.object;
    }
  }
}

void target_nearest_hostile(int flags) {
  CraftRecord* craft = g_current_craft;
  if (!craft) return;
  SpaceObject* reference = craft;
  if (flags & 1) {
    reference = craft->hud_target;
    if (!reference) return;
  }
  radar_build_contacts(hud_region());
  const Vec3 from = object_world_position(reference);
  uint32_t nearest = kFarthest;
  SpaceObject* winner = nullptr;
  for (int n = 0; n < g_radar_count; ++n) {
    SpaceObject* o = g_radar_contacts[n].object;
    if (!object_is_dynamic(o)) continue;
    auto* d = static_cast<DynamicObject*>(o);
    if (d->state != kObjectAlive || d->derelict || !object_is_hostile(craft, d)) continue;
    if ((flags & 2) && object_target(d) != reference) continue;
    const uint32_t r = distance(from, g_radar_contacts[n].position);
    if (r >= nearest) continue;
    nearest = r;
    winner = o;
  }
  if (winner) set_target(craft, winner);
}

void hud_set_ground_warning(int32_t depth) { g_ground_warning = depth; }

// ---- the waypoint page's cached route ----

JumpRouteCache g_jump_route;

void waypoint_route_reset() {
  if (g_jump_route.route) route_release(g_jump_route.route);
  g_jump_route.route = nullptr;
  g_jump_route.craft = nullptr;
  g_jump_route.from_region = g_jump_route.to_region = -1;
}

// The route's craft is the waypoint object the marker forgets with it.
void clear_waypoint_marker() { waypoint_route_reset(); }
