// Interim cockpit services until target selection and the launch list are in: no launch list,
// no waypoint marker, and a ground warning is only kept. Targeting steps through the radar
// contacts of the HUD's region other than the craft (a dynamic one while alive) in list order;
// a class is an object type. The nearest hostile is looked for among the dynamic ones.
#include "cockpit.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "gfx/framebuffer.h"
#include "gfx/gfx_links.h"
#include "gfx/hudfont.h"
#include "gfx/palette.h"
#include "render/renderer.h"
#include "shell/mainloop.h"
#include "ship/datetext.h"
#include "i32/console.h"
#include "world/alliance.h"
#include "world/craft.h"
#include "world/objects.h"
#include "world/regions.h"

int g_target_label_mode = 0;

int32_t g_ground_warning = 0;
void hud_set_ground_warning(int32_t depth) { g_ground_warning = depth; }

int g_cockpit_text_offset = 0;

// ---- targeting ----

namespace {

// The radar contacts but the craft itself; a dynamic object only while it is alive.
std::vector<SpaceObject*> contacts(const CraftRecord* craft) {
  std::vector<SpaceObject*> list;
  if (!craft) return list;
  radar_build_contacts(hud_region());
  for (int n = 0; n < g_radar_count; ++n) {
    SpaceObject* o = g_radar_contacts[n].object;
    if (o == craft || (object_is_dynamic(o) && static_cast<const DynamicObject*>(o)->state != kObjectAlive)) continue;
    list.push_back(o);
  }
  return list;
}

uint64_t interim_distance_squared(const Vec3& a, const Vec3& b) {
  const int64_t dx = int64_t{a.x} - b.x, dy = int64_t{a.y} - b.y, dz = int64_t{a.z} - b.z;
  return static_cast<uint64_t>(dx * dx) + static_cast<uint64_t>(dy * dy) + static_cast<uint64_t>(dz * dz);
}

}  // namespace

void target_in_view() {
  CraftRecord* craft = g_current_craft;
  if (!craft) return;
  const Vec3 forward = matrix_column(craft->placement, 0);
  SpaceObject* best = nullptr;
  int32_t best_cos = 0;
  for (SpaceObject* o : contacts(craft)) {
    const Vec3 to = vec_normalize(vec_sub(object_world_position(o), craft->position));
    const int32_t cos = vec_dot_fixed(to.x, to.y, to.z, forward.x, forward.y, forward.z);
    if (!best || cos > best_cos) {
      best = o;
      best_cos = cos;
    }
  }
  if (best) craft->hud_target = best;
}

void target_nearest_hostile(int bits) {
  CraftRecord* craft = g_current_craft;
  if (!craft) return;
  const SpaceObject* from = (bits & 1) && craft->hud_target ? craft->hud_target : craft;
  DynamicObject* best = nullptr;
  uint64_t best_distance = 0;
  for (SpaceObject* contact : contacts(craft)) {
    if (!object_is_dynamic(contact)) continue;
    auto* o = static_cast<DynamicObject*>(contact);
    if (o == from || !object_is_hostile(craft, o)) continue;
    if ((bits & 2) && o->target != from) continue;
    const uint64_t d = interim_distance_squared(o->position, object_world_position(from));
    if (!best || d < best_distance) {
      best = o;
      best_distance = d;
    }
  }
  if (best) craft->hud_target = best;
}

void cycle_target(int mode) {
  CraftRecord* craft = g_current_craft;
  if (!craft || mode < 1 || mode > 4) return;
  const std::vector<SpaceObject*> list = contacts(craft);
  if (list.empty()) return;
  const int n = static_cast<int>(list.size());
  const auto here = std::find(list.begin(), list.end(), craft->hud_target);
  const int at = here == list.end() ? -1 : static_cast<int>(here - list.begin());
  const int step = mode == 1 || mode == 3 ? -1 : 1;
  const bool other_class = mode >= 3;
  int i = at < 0 ? (step > 0 ? -1 : n) : at;
  for (int k = 0; k < n; ++k) {
    i = (i + step + n) % n;
    if (other_class && at >= 0 && list[i]->object_type == list[at]->object_type) continue;
    craft->hud_target = list[i];
    return;
  }
}

void select_launch_item(int) {}
int launch_slot_by_number(int) { return -1; }
void clear_waypoint_marker() {}
void cycle_launch_item() {}
