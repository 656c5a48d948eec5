// Interim cockpit services until the cockpit and HUD are in: no art and no HUD over the scene
// (only the clock), no message window (a posted message is recorded, goes to the debug log and
// the post hook but not into the history, and a question becomes the general channel's current
// message, fully open and waiting for its answer at once; an interceptor pilot's radio call goes
// to the debug log), no launch list, no waypoint marker, no radar contacts to move or recolour
// (a contact's colour is 0), and a ground warning is only kept.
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

int g_pending_question = 0;
int g_view_state = 0;
int g_hud_hidden = 0;
int g_cockpit_art = -1;
int g_fps_display = 0;
int g_version_line_ms = 0;
int g_target_label_mode = 0;
int g_message_window_flag = 0;
int g_message_duration = 2;
char* g_message_history[kMessageHistory] = {};

void gfx_forget_cockpit_art() { g_cockpit_art = -1; }

int32_t g_ground_warning = 0;
void hud_set_ground_warning(int32_t depth) { g_ground_warning = depth; }

void draw_cockpit(RegionRecord*, const Matrix34&, int) {
  constexpr int kFont = 1, kColourText = 15, kMargin = 8;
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

namespace {
CommlinkPostHook g_post_hook = nullptr;
std::vector<CommlinkRecord> g_records;
CommlinkMessage g_current_message;
constexpr int kQuestionFirst = 1;
constexpr int kQuestionLast = 12;

const char* voice_or_dash(const char* const* voices, int i) { return voices && voices[i] ? voices[i] : "-"; }
std::string voice_or_empty(const char* const* voices, int i) { return voices && voices[i] ? voices[i] : ""; }
}  // namespace

void commlink_init(int) {}

void commlink_post(int person, const char* text, const char* const* voices, int duration, int colour,
                   int type) {
  if (FILE* log = gfx_debug_log(1))
    i_fprintf(log, "commlink %d: %s [%s %s] %d ms, colour %d, type %d\n", person, text ? text : "",
              voice_or_dash(voices, 0), voice_or_dash(voices, 1), duration, colour, type);
  g_records.push_back(CommlinkRecord{person, text ? text : "", {voice_or_empty(voices, 0), voice_or_empty(voices, 1)},
                                     duration, colour, type});
  if (type >= kQuestionFirst && type <= kQuestionLast) {
    g_pending_question = type;
    g_current_message = CommlinkMessage{0, 0, type};
  }
  if (g_post_hook) g_post_hook(person, text, voices, duration, colour, type);
}

int commlink_draw(int, int, int, int) { return 0; }
void commlink_flush() {
  g_pending_question = 0;
  g_records.clear();
  g_current_message = CommlinkMessage{};
  for (char*& text : g_message_history) {
    delete[] text;
    text = nullptr;
  }
}
CommlinkMessage* commlink_current_message() { return &g_current_message; }
void commlink_set_post_hook(CommlinkPostHook hook) { g_post_hook = hook; }
const std::vector<CommlinkRecord>& commlink_records() { return g_records; }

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

void pilot_radio_message(int craft_slot, const char* text) {
  constexpr int kFirstInterceptor = 1;
  constexpr int kLastInterceptor = 4;
  if (craft_slot < kFirstInterceptor || craft_slot > kLastInterceptor) return;
  if (FILE* log = gfx_debug_log(1)) i_fprintf(log, "radio IC-%d: %s\n", craft_slot, text ? text : "");
}
