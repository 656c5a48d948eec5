// The tactical map's input: the keys the command keys hand it and the mouse pass that turns
// presses, clicks and drags into picks, pans, turns, zooms and palette actions.
#include <algorithm>
#include <cstdint>

#include "ai/ai.h"
#include "gfx/framebuffer.h"
#include "menus/menus.h"
#include "menus/popup_menu.h"
#include "menus/tacops.h"
#include "render/scene.h"
#include "shell/keys.h"
#include "shell/startup.h"
#include "world/combat.h"
#include "world/craft.h"
#include "world/launchers.h"
#include "world/object_info.h"
#include "world/objects.h"
#include "world/world.h"

// Compares the button bits and cursor of each pass with what g_tacops_mouse kept from the last
// one, and so tells presses, holds and releases apart. tacops_key runs tacops_mouse first unless a
// menu is up, then serves a leave request, then looks the key up in its table. Within the mouse
// pass the right button is handled before the left, because left_held needs this pass's right_down
// to tell a pan from a two-button zoom. g_tacops_dragging holds the drags in progress, and
// g_tacops_wait_release mutes the mouse until both buttons are up.
uint8_t g_tacops_wait_release = 0;
int g_tacops_dragging = 0;
Vec3 g_tacops_anchor;
int32_t g_tacops_target_yaw = 0, g_tacops_target_pitch = 0, g_tacops_target_roll = 0, g_tacops_target_zoom = 100;
TacopsMouse g_tacops_mouse;

namespace {

constexpr int kLeftButton = 1;
constexpr int kRightButton = 2;
constexpr int32_t kZoomDragSpan = 0x7e000000;  // one screen height of a two-button drag
constexpr int kTargetZoomPerRow = 4;
constexpr int32_t kTargetZoomMin = 100;
constexpr int32_t kFullTurn = 0x10000;
// Highest code tacops_key will look up. A table row with a larger code would never be reached
// unless this grows too.
constexpr int kKeyCodes = 245;

// The three palette buttons whose release opens a selection menu, and the profile button,
// which opens one only for an interceptor.
constexpr int kButtonCraft = 22;
constexpr int kButtonProfile = 25;
constexpr int kButtonWaypoint = 29;
constexpr int kButtonAction = 36;

// The screen offset of a cursor from the middle, in world units along the camera's axes.
Vec3 cursor_offset(int x, int y) {
  // The middle is column 320, row 240, and y is negated because rows grow downwards. With 200
  // units a pixel, column 330 lies 2000 units along the camera's x axis. m.units must already be
  // set for this pass.
  const int32_t u = g_tacops_mouse.units;
  return vec_unrotate(Vec3{u * (x - 320), -u * (y - 240), 0}, g_camera_matrix);
}

int32_t ots_countdown_ms() {
  // With no slot chosen, class 0 stands for none and the time is 0. The upper bound keeps the
  // class inside the record table.
  const int cls = g_tacops_ots_slot >= 0 ? item_class_index(capital_slot_item(g_tacops_ots_slot)) : 0;
  return cls > 0 && cls < g_class_record_count ? g_class_records[cls].tube_aim_ms : 0;
}

// The frame is two pixels thick: on a 640-wide screen, columns 0, 1, 638 and 639.
bool on_outer_frame(int x, int y) {
  return x <= 1 || y <= 1 || x >= g_screen_width - 2 || y >= g_screen_height - 2;
}

void open_selection(MenuProc proc) {
  if (!g_menu_chain) proc(nullptr, 0);
}

// A release in palette mode: the pressed button acts, or the palette closes.
void palette_release() {
  // Map mode is assumed first and palette mode put back once a pressed button is found, so a press
  // that hit no button closes the palette.
  g_tacops_mouse_mode = kTacopsModeMap;
  for (int b = 0; b < kTacopsButtons; ++b) {
    TacopsButton& button = g_tacops_buttons[b];
    if (!button.pressed) continue;
    // Restored before the action runs, because an action may choose a mode of its own, such as
    // zoom click, which must outlast this loop.
    g_tacops_mouse_mode = kTacopsModePalette;
    button.pressed = 0;
    switch (b) {
      case kButtonCraft: open_selection(tacops_craft_menu); break;
      case kButtonProfile:
        if (g_tacops_entry >= 1 && g_tacops_entry <= 4) open_selection(tacops_profile_menu);
        break;
      case kButtonWaypoint: open_selection(tacops_waypoint_menu); break;
      case kButtonAction: open_selection(tacops_action_menu); break;
      default:
        if (button.enabled) {
          tacops_button_action(b);
          // The action may have changed what other buttons show or allow, so captions and enabling
          // are worked out again.
          tacops_palette_build();
        }
        break;
    }
  }
}

// Runs on every pass with the left button up, not just at the release; m.left_down marks the real
// release. A press that began in the target window ends here without effect.
void left_release(int x, int y) {
  TacopsMouse& m = g_tacops_mouse;
  if (!m.window_press && m.left_down) {
    const int mode = g_tacops_mouse_mode;
    if (on_outer_frame(x, y) && mode != kTacopsModePalette) {
      tacops_palette_open();
    } else {
      switch (mode) {
        case kTacopsModeMap:
          // An unmoved press is a click. A pan or a two-button zoom has set left_moved, so its
          // release does not zoom.
          if (!m.left_moved) tacops_zoom_in();
          break;
        case kTacopsModePalette: palette_release(); break;
        // tacops_mouse has been copying the cursor into the target on each pass, so the release
        // has nothing to store and just brings the palette back.
        case kTacopsModeBeamPoint:
        case kTacopsModeOtsTarget: tacops_palette_open(); break;
        case kTacopsModeWaypointObject:
          waypoint_set_object(g_view_region, g_tacops_entry, g_selected_object);
          tacops_palette_open();
          break;
        case kTacopsModeWaypointPlace:
          waypoint_set_position(g_view_region, g_tacops_entry, g_tacops_cursor_world);
          tacops_palette_open();
          break;
        default: break;
      }
    }
  }
  if (!m.window_press) tacops_pan_end();
  m.left_down = 0;
  m.window_press = 0;
}

void left_held(int x, int y, bool right_fresh) {
  TacopsMouse& m = g_tacops_mouse;
  // m.right_down already belongs to this pass, so a left press counts as a click or pan only while
  // the right button is up.
  if (!m.left_down && !m.right_down) {
    if (tacops_in_target_window()) m.window_press = 1;
    if (!m.window_press) {
      switch (g_tacops_mouse_mode) {
        case kTacopsModeMap:
        case kTacopsModeWaypointObject:
          if (!tacops_at_edge() && tacops_map_click())
            g_tacops_wait_release = 1;
          else
            tacops_pan_start();
          break;
        case kTacopsModePalette:
          for (int b = 0; b < kTacopsButtons; ++b)
            if (tacops_button_hit(b, x, y)) g_tacops_buttons[b].pressed = 1;
          break;
        case kTacopsModeZoomClick: tacops_zoom_in(); break;
        default: break;
      }
    }
  }
  // A two-button drag starts whichever button comes second: begun from a pan, it would
  // otherwise zoom from the last drag's start.
  if ((!m.left_down && m.right_down) || (m.left_down && right_fresh)) tacops_zoom_drag_start();
  // On the pass where the left button comes second, left_down is still 0, so the zoom is started
  // above but first applied on the next pass.
  if (m.left_down && m.right_down)
    tacops_zoom_drag(x, y);
  else if (m.left_down && !m.window_press && g_tacops_mouse_mode == kTacopsModeMap)
    tacops_pan_drag(x, y);
  // After a successful pick left_down stays 0, so the release that follows is not taken for a
  // click and does not zoom in.
  if (!g_tacops_wait_release) m.left_down = 1;
}

// ---- keys ----

enum class KeyResult { Used, PassedOn };

struct TacopsKeyRow {
  // result decides what tacops_key hands back after the action: 0 for Used, or the key itself for
  // PassedOn.
  int code;
  void (*action)();
  KeyResult result;
};

// The first Esc opens the palette from whatever other mode is active; a second one, with the
// palette open, leaves the map.
void key_escape() {
  if (g_tacops_mouse_mode != kTacopsModePalette)
    tacops_palette_open();
  else
    tacops_leave();
}

void key_function() {
  if (g_external_camera) {
    tacops_enter(1);
    g_view_object = nullptr;
  } else {
    tacops_leave();
  }
}

void key_external_view() {
  if (g_selected_object) set_external_view(6, 7);
}

// The row matters, not the action: being in the table makes tacops_key return 0, so the caller
// does not get the key.
void key_nothing() {}
void key_regions() { g_tacops_flags ^= kTacopsRegionObjects; }
void key_designators() { g_tacops_flags ^= kTacopsAllDesignators; }

void key_debug_close() {
  if (g_log_file) keyboard_close();
}

void key_debug_destroy() {
  if (!g_log_file || !g_selected_object) return;
  object_destroy(g_selected_object, g_current_craft, 0);
  // Cleared at once so that nothing later follows a pointer to the destroyed object.
  g_selected_object = nullptr;
}

constexpr TacopsKeyRow kTacopsKeys[] = {
    {1, key_escape, KeyResult::Used},          // Esc
    {12, tacops_zoom_out, KeyResult::Used},    // -
    {13, tacops_zoom_in_middle, KeyResult::Used},  // =
    {28, key_regions, KeyResult::Used},        // Enter
    {57, key_designators, KeyResult::Used},    // Space
    {59, key_function, KeyResult::Used},       // F1 .. F9
    {60, key_function, KeyResult::Used},
    {61, key_function, KeyResult::Used},
    {62, key_function, KeyResult::Used},
    {63, key_function, KeyResult::Used},
    {64, key_function, KeyResult::Used},
    {65, key_function, KeyResult::Used},
    {66, key_function, KeyResult::Used},
    {67, key_function, KeyResult::Used},
    {68, key_external_view, KeyResult::Used},  // F10
    {75, key_nothing, KeyResult::Used},        // Left and numpad 5: the held-key camera's
    {76, key_nothing, KeyResult::Used},
    {216, tacops_leave, KeyResult::Used},      // Alt+Q
    {221, key_debug_close, KeyResult::Used},   // Alt+Y
    {231, tacops_leave, KeyResult::Used},      // Alt+S
    {245, key_debug_destroy, KeyResult::Used}, // Alt+X
};

}  // namespace

// g_tacops_mouse_mode is left as it is; a caller that wants map mode must set it.
void tacops_input_reset() {
  g_tacops_wait_release = 0;
  g_tacops_dragging = 0;
  g_tacops_anchor = Vec3{};
  g_tacops_target_yaw = g_tacops_target_pitch = g_tacops_target_roll = 0;
  g_tacops_target_zoom = 100;
  g_tacops_mouse = TacopsMouse{};
  g_tacops_profile_item = g_tacops_craft_item = g_tacops_waypoint_item = g_tacops_action_item = 0;
  g_tacops_action_count = 0;
}

int tacops_in_target_window() {
  // The window exists just while the camera flag is set. It sits at the lower left, edges
  // included: at height 480 it covers columns 3 to 195 and rows 349 to 477.
  if (!(g_tacops_flags & kTacopsCamera)) return 0;
  const int x = g_tacops_cursor_x, y = g_tacops_cursor_y;
  return x >= 3 && x <= 195 && y >= g_screen_height - 131 && y <= g_screen_height - 3;
}

// Returns 0 for a used key and the key otherwise. The mouse pass hangs on this call, so it must
// also be made when no key is down; a code outside the range still gets its mouse pass.
int tacops_key(int key) {
  if (!g_menu_chain)
    tacops_mouse();
  else
    g_tacops_wait_release = 1;
  // A palette button sets this during the mouse pass. Leaving waits until here so that the map is
  // not left in the middle of the button loop; the key of this call is dropped.
  if (g_tacops_leave_request) {
    g_tacops_leave_request = 0;
    g_tacops_mouse_mode = kTacopsModeMap;
    tacops_leave();
    return 0;
  }
  if (key < 1 || key > kKeyCodes) return key;
  for (const TacopsKeyRow& row : kTacopsKeys) {
    if (row.code != key) continue;
    row.action();
    return row.result == KeyResult::Used ? 0 : key;
  }
  return key;
}

// Handles one sample of cursor and buttons. Scale and cursor point come first, then the modes that
// track the cursor, then the right button and last the left.
void tacops_mouse() {
  TacopsMouse& m = g_tacops_mouse;
  const int x = g_tacops_cursor_x, y = g_tacops_cursor_y, buttons = g_tacops_mouse_bits;
  if (g_tacops_wait_release) {
    if (buttons & (kLeftButton | kRightButton)) return;
    g_tacops_wait_release = 0;
  }
  if (x != m.prev_x || y != m.prev_y) {
    // The drag bits are set later in the pass than this test, so movement up to the press itself
    // does not turn a click into a drag.
    if (g_tacops_dragging & kTacopsDragPan) m.left_moved = 1;
    if (g_tacops_dragging & kTacopsDragTurn) m.right_moved = 1;
    m.prev_x = x;
    m.prev_y = y;
  }
  // World units per pixel, divided before doubling: scale 64000 on a 640-wide screen gives 200.
  // The floor of 1 keeps the cursor moving the point even when the scale is below the width.
  m.units = std::max(1, g_tacops_scale / g_screen_width * 2);
  g_tacops_cursor_world = vec_add(g_tacops_centre, cursor_offset(x, y));
  const Vec3& at = g_tacops_cursor_world;
  switch (g_tacops_mouse_mode) {
    case kTacopsModeBeamPoint:
      g_tacops_beam_point = Vec3{at.x, at.y, 0};
      g_tacops_beam_armed = 1;
      tacops_palette_build();
      break;
    case kTacopsModeOtsTarget:
      g_tacops_ots_target = Vec3{at.x, at.y, 0};
      g_tacops_ots_state = 1;
      // Restarted on each pass in this mode, so the time runs down only once the target has been
      // let go.
      g_tacops_ots_countdown = ots_countdown_ms();
      break;
    case kTacopsModeWaypointPlace: waypoint_set_position(g_view_region, g_tacops_entry, at); break;
    default: break;
  }
  // Taken before right_down is updated below; afterwards a new press could not be told from a held
  // one.
  const bool right_fresh = (buttons & kRightButton) && !m.right_down;
  if (!(buttons & kRightButton)) {
    if (m.right_down) {
      if (!m.right_moved) {
        if (g_tacops_mouse_mode == kTacopsModePalette)
          g_tacops_mouse_mode = kTacopsModeMap;
        else
          tacops_zoom_out();
      }
      tacops_turn_end();
      // Letting go of the right button ends any mode, so it also cancels a beam, target or
      // waypoint choice under way.
      g_tacops_mouse_mode = kTacopsModeMap;
    }
    m.right_down = 0;
  } else {
    if (!m.right_down)
      tacops_turn_start();
    else
      tacops_turn_drag(x, y);
    m.right_down = 1;
  }
  if (!(buttons & kLeftButton))
    left_release(x, y);
  else
    left_held(x, y, right_fresh);
}

// ---- drags ----

void tacops_pan_start() {
  TacopsMouse& m = g_tacops_mouse;
  m.window_drag = tacops_in_target_window();
  // The followed object is let go at the press, even if the cursor then does not move.
  if (!m.window_drag) g_tacops_follow = nullptr;
  g_tacops_dragging |= kTacopsDragPan;
  m.left_moved = 0;
  g_tacops_anchor = g_tacops_cursor_world;
}

void tacops_pan_drag(int x, int y) {
  if (!(g_tacops_dragging & kTacopsDragPan) || g_tacops_mouse.window_drag) return;
  // The cursor's world point is centre plus offset, so this centre keeps the grabbed point under
  // the cursor.
  g_tacops_centre = vec_sub(g_tacops_anchor, cursor_offset(x, y));
}

void tacops_pan_end() {
  // left_release calls this on passes where no pan is running. Without the test it would clear
  // window_drag under a right-button turn.
  if (!(g_tacops_dragging & kTacopsDragPan)) return;
  g_tacops_dragging &= ~kTacopsDragPan;
  g_tacops_mouse.left_moved = 0;
  g_tacops_mouse.window_drag = 0;
}

void tacops_turn_start() {
  TacopsMouse& m = g_tacops_mouse;
  g_tacops_dragging |= kTacopsDragTurn;
  m.right_moved = 0;
  // Where the drag began decides which camera it turns, even if the cursor later crosses the
  // window's edge.
  m.window_drag = tacops_in_target_window();
  m.start_pitch = m.window_drag ? g_tacops_target_pitch : g_camera_pitch;
  m.start_yaw = m.window_drag ? g_tacops_target_yaw : g_camera_yaw;
  m.start_x = g_tacops_cursor_x;
  m.start_y = g_tacops_cursor_y;
}

void tacops_turn_drag(int x, int y) {
  const TacopsMouse& m = g_tacops_mouse;
  if (!(g_tacops_dragging & kTacopsDragTurn)) return;
  // Measured from the start of the drag, not the last pass, so rounding does not build up. On a
  // 640-wide screen 639 columns make one full turn, 0x10000.
  const int32_t yaw = m.start_yaw + fixed_muldiv(kFullTurn, x - m.start_x, g_screen_width - 1);
  const int32_t pitch = m.start_pitch + fixed_muldiv(kFullTurn, y - m.start_y, g_screen_height - 1);
  if (m.window_drag) {
    g_tacops_target_yaw = yaw;
    g_tacops_target_pitch = pitch;
  } else {
    g_camera_yaw = yaw;
    g_camera_pitch = pitch;
  }
}

void tacops_turn_end() {
  if (!(g_tacops_dragging & kTacopsDragTurn)) return;
  g_tacops_dragging &= ~kTacopsDragTurn;
  g_tacops_mouse.right_moved = 0;
  g_tacops_mouse.window_drag = 0;
}

void tacops_zoom_drag_start() {
  TacopsMouse& m = g_tacops_mouse;
  // Drops any pan or turn, so the button still held after the zoom moves nothing. Both moved flags
  // are then set so that neither release counts as a click.
  g_tacops_dragging = 0;
  m.left_moved = m.right_moved = 1;
  m.window_drag = tacops_in_target_window();
  m.zoom_start = m.window_drag ? g_tacops_target_zoom : g_tacops_scale;
  m.zoom_start_y = g_tacops_cursor_y;
}

void tacops_zoom_drag(int, int y) {
  const TacopsMouse& m = g_tacops_mouse;
  // Dragging down raises the value. In the window 25 rows take a zoom of 100 to 200; on the map,
  // at height 480, one row is worth 4404019 scale units.
  const int64_t rows = int64_t{y} - m.zoom_start_y;
  if (m.window_drag) {
    g_tacops_target_zoom =
        static_cast<int32_t>(std::clamp<int64_t>(m.zoom_start + rows * kTargetZoomPerRow, kTargetZoomMin, INT32_MAX));
    return;
  }
  // In 64 bits: a drag of a few hundred rows from a far view passes the int32 range.
  const int64_t scale = m.zoom_start + rows * (kZoomDragSpan / g_screen_height);
  g_tacops_scale = static_cast<int32_t>(std::clamp<int64_t>(scale, kTacopsMinScale, kTacopsFullScale));
}
