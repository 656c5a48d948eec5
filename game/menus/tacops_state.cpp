// The tactical map's state, its display list and zoom history, the craft labels, and the
// entry to and exit from the map.
#include <cstdio>
#include <cstring>

#include "cockpit/cockpit.h"
#include "gfx/framebuffer.h"
#include "gfx/gfx_links.h"
#include "gfx/palette.h"
#include "menus/menu_orders.h"
#include "menus/menus.h"
#include "menus/tacops.h"
#include "menus/tacops_panel.h"
#include "render/renderer.h"
#include "render/scene.h"
#include "shell/language.h"
#include "shell/mainloop.h"
#include "shell/out_of_memory.h"
#include "terrain/terrain.h"
#include "world/craft.h"
#include "world/object_info.h"
#include "world/playercraft.h"
#include "world/update.h"
#include "world/world.h"

// Holds the variables the tactical map shares and the operations that change them together.
// Zooming in pushes the present centre, angles, scale and followed object on a linked stack;
// zooming out pops them, doubles the scale when the stack is empty, or enters the map afresh at
// full scale. Entering empties the stack and the display list, and leaving keeps the camera angles
// for the next opening. The stack nodes hold plain object pointers, so an object that goes away
// has to pass through tacops_forget_object.
uint32_t g_tacops_flags = 0x7f;
uint32_t g_tacops_contact_filter = 0x7f7ff9;
int32_t g_tacops_scale = kTacopsFullScale;
Vec3 g_tacops_centre;
SpaceObject* g_tacops_follow = nullptr;
Vec3 g_tacops_cursor_world;
TacopsZoomNode* g_tacops_zoom = nullptr;
TacopsItem g_tacops_items[kTacopsItems];
int32_t g_tacops_item_count = 0;
int32_t g_tacops_mouse_mode = kTacopsModeMap;
int8_t g_tacops_entry = 0;
int8_t g_tacops_entry_count = kTacopsEntries;
int32_t g_tacops_ots_slot = -1;
uint8_t g_tacops_ots_state = 0;
int32_t g_tacops_ots_countdown = 0;
Vec3 g_tacops_ots_target;
uint8_t g_tacops_beam_armed = 0;
Vec3 g_tacops_beam_point;
uint8_t g_tacops_leave_request = 0;
char g_tacops_launch_caption[20] = {};
char g_tacops_head_count[12] = "??";
char g_tacops_load[16] = "100%";
int32_t g_tacops_first_use = 0;
TacopsAngles g_tacops_left_angles;
uint32_t g_tacops_elapsed_ms = 0;
char g_tacops_title[64] = {};
int32_t g_tacops_cursor_x = 0, g_tacops_cursor_y = 0, g_tacops_mouse_bits = 0;

// Repeats the starting values of the definitions above, so a changed default has to be changed in
// both places. The zoom nodes are freed, since they are owned by the stack alone.
void tacops_reset() {
  tacops_zoom_free();
  g_tacops_flags = 0x7f;
  g_tacops_contact_filter = 0x7f7ff9;
  g_tacops_scale = kTacopsFullScale;
  g_tacops_centre = Vec3{};
  g_tacops_follow = nullptr;
  g_tacops_cursor_world = Vec3{};
  g_tacops_item_count = 0;
  for (TacopsItem& item : g_tacops_items) item = TacopsItem{};
  g_tacops_mouse_mode = kTacopsModeMap;
  g_tacops_entry = 0;
  g_tacops_entry_count = kTacopsEntries;
  g_tacops_ots_slot = -1;
  g_tacops_ots_state = 0;
  g_tacops_ots_countdown = 0;
  g_tacops_ots_target = Vec3{};
  g_tacops_beam_armed = 0;
  g_tacops_beam_point = Vec3{};
  g_tacops_leave_request = 0;
  g_tacops_launch_caption[0] = '\0';
  std::snprintf(g_tacops_head_count, sizeof g_tacops_head_count, "??");
  std::snprintf(g_tacops_load, sizeof g_tacops_load, "100%%");
  g_tacops_first_use = 0;
  g_tacops_left_angles = TacopsAngles{};
  for (TacopsButton& b : g_tacops_buttons) b = TacopsButton{};
  g_tacops_elapsed_ms = 0;
  g_tacops_title[0] = '\0';
  g_tacops_cursor_x = g_tacops_cursor_y = g_tacops_mouse_bits = 0;
  tacops_input_reset();
  tacops_surface_reset();
  tacops_palette_forget();
}

// Items past kTacopsItems are dropped without telling the caller, and a negative count is raised
// to 0 before it is used as an index.
void tacops_add_item(int x, int y, int index, int sub, int kind, int32_t wx, int32_t wy, int32_t wz) {
  if (g_tacops_item_count < 0) g_tacops_item_count = 0;
  if (g_tacops_item_count >= kTacopsItems) return;
  TacopsItem& item = g_tacops_items[g_tacops_item_count++];
  item = TacopsItem{x, y, index, sub, kind, Vec3{wx, wy, wz}, 0, 0};
}

// ---- zoom history ----

void tacops_zoom_push() {
  // While the same object is followed, only the first push makes a node, so one pop undoes a whole
  // run of zooms on it.
  if (g_tacops_follow && g_tacops_zoom && g_tacops_zoom->object == g_tacops_follow) return;
  auto* node = allocate_or_exit("Tacops", __LINE__, [] { return new TacopsZoomNode; });
  if (!node) return;
  node->centre = g_tacops_centre;
  node->yaw = g_camera_yaw;
  node->pitch = g_camera_pitch;
  node->roll = g_camera_roll;
  node->scale = g_tacops_scale;
  node->region = g_tacops_follow ? g_tacops_follow->region : g_view_region;
  node->object = g_tacops_follow;
  node->next = g_tacops_zoom;
  g_tacops_zoom = node;
}

// Goes back to the nearest saved view with a larger scale, discarding the others on the way: at
// 1000 with 1000 and then 2000 saved, it ends at 2000. If none is larger, the stack empties and
// the last view popped stays.
void tacops_zoom_pop() {
  const int32_t before = g_tacops_scale;
  while (g_tacops_zoom) {
    TacopsZoomNode* node = g_tacops_zoom;
    // The head moves on before the node is deleted, so the stack never points at freed memory.
    g_tacops_zoom = node->next;
    g_tacops_scale = node->scale;
    g_tacops_centre = node->centre;
    g_camera_pitch = node->pitch;
    g_camera_yaw = node->yaw;
    g_camera_roll = node->roll;
    g_tacops_follow = node->object;
    delete node;
    if (g_tacops_scale > before) break;
  }
}

// Drops the saved views without restoring any of them.
void tacops_zoom_free() {
  while (g_tacops_zoom) {
    TacopsZoomNode* node = g_tacops_zoom;
    g_tacops_zoom = node->next;
    delete node;
  }
}

void tacops_zoom_out() {
  if (g_tacops_scale >= kTacopsFullScale)
    tacops_enter(1);
  else if (g_tacops_zoom)
    tacops_zoom_pop();
  else
    g_tacops_scale *= 2;  // below the full scale, so it fits
}

namespace {
// Halves the scale while it is above the screen width, saving the view first; at or below it, the
// scale becomes the width and the centre stays. A halving cannot go below half the width: 641 at
// width 640 gives 320.
void zoom_in_on(const Vec3& centre) {
  if (g_tacops_scale > g_screen_width) {
    tacops_zoom_push();
    g_tacops_centre = centre;
    g_tacops_scale /= 2;
  } else {
    g_tacops_scale = g_screen_width;
  }
}
}  // namespace

void tacops_zoom_in() { zoom_in_on(g_tacops_cursor_world); }

// A key has no aim of its own: the pointer lies wherever the hand left it (on the side bar,
// off the window), and zooming on it would move the map off what it showed at every press.
void tacops_zoom_in_middle() { zoom_in_on(g_tacops_centre); }

void tacops_zoom_to(int32_t scale) {
  tacops_zoom_push();
  g_tacops_scale = scale;
}

// Compares pointers without reading the object. Selection, follow and saved views must all let go
// of it, or a later pop would follow it again.
void tacops_forget_object(const SpaceObject* object) {
  if (!object) return;
  if (g_selected_object == object) g_selected_object = nullptr;
  if (g_tacops_follow == object) g_tacops_follow = nullptr;
  // Pointing at the link instead of the node lets the head and inner nodes be unlinked by the same
  // code.
  TacopsZoomNode** link = &g_tacops_zoom;
  while (*link) {
    TacopsZoomNode* node = *link;
    if (node->object == object) {
      *link = node->next;
      delete node;
    } else {
      // Moves on only past a node that stays; after a removal the link already leads to the next
      // one.
      link = &node->next;
    }
  }
}

// ---- labels ----

void tacops_craft_label(int type, char* out, size_t size) {
  // A type outside 0 to 21 leaves the buffer as it was, so callers fill it beforehand. Type 14
  // gives "SC2 TEAM".
  if (!out || size == 0) return;
  if (type == 0)
    std::snprintf(out, size, "DH");
  else if (type >= 1 && type <= 4)
    std::snprintf(out, size, "IC%d", type);
  else if (type >= 5 && type <= 8)
    std::snprintf(out, size, "SC%d", type - 4);
  else if (type >= 9 && type <= 12)
    std::snprintf(out, size, "ATV%d", type - 8);
  else if (type >= 13 && type <= 16)
    std::snprintf(out, size, "SC%d TEAM", type - 12);
  else if (type >= 17 && type <= 20)
    std::snprintf(out, size, "ATV%d TEAM", type - 16);
  else if (type == 21)
    std::snprintf(out, size, "TRANS TEAM");
}

// ---- entry and exit ----

void tacops_refresh() {
  tacops_palette_build();
  g_tacops_cursor_world = g_tacops_centre;
  planet_textures_invalidate();
}

void tacops_palette_open() {
  tacops_palette_build();
  g_tacops_mouse_mode = kTacopsModePalette;
}

// Leaves the zoom stack alone; tacops_enter frees it after calling this.
void tacops_full_view() {
  g_tacops_follow = nullptr;
  g_camera_yaw = 0;
  g_camera_pitch = 0xc000;
  g_camera_roll = 0;
  g_tacops_centre = Vec3{};
  g_tacops_scale = kTacopsFullScale;
}

void tacops_enter(int full) {
  g_entry_camera_state = 0;
  g_tacops_planet = nullptr;
  g_tacops_elapsed_ms = 0;
  g_tacops_detail = 0;
  g_tacops_zone = -1;
  // The flag is 0 until the map has been entered once. Later entries without full keep the centre,
  // scale and followed object.
  if (full || !g_tacops_first_use) {
    g_view_object = nullptr;
    tacops_full_view();
    g_tacops_first_use = 1;
  }
  g_tacops_wait_release = 1;
  tacops_zoom_free();
  g_tacops_ots_state = 0;
  g_tacops_beam_armed = 0;
  g_tacops_item_count = 0;
  g_cockpit_art = -1;
  g_radar_count = -1;
  g_view_state = kViewTacticalMap;
  palette_fade_out();
  gl_clear(0);
}

void tacops_open_taclink() {
  g_entry_camera_state = 0;
  terrain_invalidate();
  std::snprintf(g_tacops_title, sizeof g_tacops_title, "%s", translate("TACOPS_TACLINK_LOCAL"));
  g_tacops_mouse_mode = kTacopsModeMap;
  g_tacops_leave_request = 0;
  // tacops_leave clears the region, so a reopened map starts from the current craft's region.
  if (!g_view_region && g_current_craft) g_view_region = g_current_craft->region;
  if (!g_view_region) return;
  g_view_object = nullptr;
  // Read before tacops_enter sets the flag. Read after it, the first opening would replace the
  // full view's angles with the unset saved ones.
  const bool again = g_tacops_first_use != 0;
  tacops_enter(0);
  if (again) {
    g_camera_yaw = g_tacops_left_angles.yaw;
    g_camera_pitch = g_tacops_left_angles.pitch;
    g_camera_roll = g_tacops_left_angles.roll;
  }
  // Set last, because tacops_enter may have moved the centre.
  g_tacops_cursor_world = g_tacops_centre;
}

void tacops_leave() {
  // Only the map itself has the map's angles: from an outside view of an object they are that
  // view's.
  if (g_view_state == kViewTacticalMap && !g_view_object)
    g_tacops_left_angles = TacopsAngles{g_camera_yaw, g_camera_pitch, g_camera_roll};
  tacops_zoom_free();
  g_hold = 0;
  g_view_region = nullptr;
  g_radar_count = -1;
  planet_textures_invalidate();
  if (g_current_craft) player_switch_craft(g_current_craft->craft_slot);
}
