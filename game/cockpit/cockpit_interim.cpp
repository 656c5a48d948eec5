// Interim cockpit services until the cockpit and HUD are in: no art and no HUD over the scene
// (only the clock, and the message window along the top on the bridge, along the bottom in
// every other view; no cockpit art moves the slot lines), no launch list, no waypoint marker,
// no radar contacts to move or recolour (a contact's colour is 0), and a ground warning is
// only kept.
// The radar contacts that targeting steps through are the objects of the craft's region other
// than the craft and projectiles, in list order (a dynamic one while alive); a class is an
// object type. The nearest hostile is looked for among the dynamic ones.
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

int g_view_state = 0;
int g_hud_hidden = 0;
int g_cockpit_art = -1;
int g_target_label_mode = 0;

void gfx_forget_cockpit_art() { g_cockpit_art = -1; }

int32_t g_ground_warning = 0;
void hud_set_ground_warning(int32_t depth) { g_ground_warning = depth; }

int g_cockpit_text_offset = 0;

void draw_cockpit(RegionRecord*, const Matrix34&, int) {
  constexpr int kFont = 1, kColourText = 15, kMargin = 8, kBridgeRows = 9, kWindowRows = 15;
  if (g_view_state == kViewBridge) commlink_draw(0, g_screen_width - 1, 0, kBridgeRows - 1);
  else commlink_draw(0, g_screen_width - 1, g_screen_height - kWindowRows, g_screen_height - 1);
  char text[48];
  const int seconds = (kMinuteMs - std::clamp(g_minute_ms, 0, kMinuteMs)) / 1000;
  std::snprintf(text, sizeof text, "%s:%02d", date_time_text(static_cast<uint32_t>(g_game_minutes)),
                std::min(seconds, 59));
  drawfont_text(text, g_screen_width - kMargin, kMargin, kDrawFontRight, kFont, kColourText);
}

void cockpit_present() {
  gl_present();
  if (g_palette_faded) palette_fade_in();
}

// ---- targeting ----

namespace {

// Every object of the craft's region but projectiles and the craft itself, group objects
// (stations, gates) first; a dynamic object only while it is alive.
bool is_contact(const CraftRecord* craft, const RenderItem* item) {
  if (!(item->flags & kObjectFlagBase) || (item->flags & kObjectFlagProjectile) || item == craft) return false;
  const auto* o = static_cast<const SpaceObject*>(item);
  return !object_is_dynamic(o) || static_cast<const DynamicObject*>(o)->state == kObjectAlive;
}

std::vector<SpaceObject*> contacts(const CraftRecord* craft) {
  std::vector<SpaceObject*> list;
  if (!craft || !craft->region) return list;
  for (RenderItem* i = region_first_object(craft->region); i; i = region_next_object(craft->region))
    if (is_contact(craft, i)) list.push_back(static_cast<SpaceObject*>(i));
  return list;
}

uint64_t distance_squared(const Vec3& a, const Vec3& b) {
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
    const uint64_t d = distance_squared(o->position, object_world_position(from));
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

const char* name_without_z(const char* name) {
  static char buffer[256];
  std::snprintf(buffer, sizeof buffer, "%s", name ? name : "");
  const size_t n = std::strlen(buffer);
  if (n > 0 && std::toupper(static_cast<unsigned char>(buffer[n - 1])) == 'Z') buffer[n - 1] = '\0';
  return buffer;
}

SpaceObject* g_tracked_object = nullptr;

int g_radar_count = 0;
void radar_contact_move(int, const Vec3&) {}
void radar_recolour_contact(SpaceObject*) {}
int radar_contact_colour(int) { return 0; }
// The list keeps no contact yet; only its count grows.
void radar_add_contact(SpaceObject*, RegionRecord*, const Matrix34&, int) { g_radar_count = std::max(g_radar_count, 0) + 1; }
