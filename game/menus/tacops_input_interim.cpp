// Interim keys and mouse of the tactical map until they are in: the keys leave the map (Esc,
// Alt+S, Alt+Q, and the exit button's request) and zoom ("-" and "="), and every other key goes
// on to the command keys; no drag is ever under way and the target camera is not turned.
#include <cstdio>

#include "cockpit/cockpit.h"
#include "gfx/framebuffer.h"
#include "menus/menu_orders.h"
#include "menus/menuprocs.h"
#include "menus/menus.h"
#include "menus/tacops.h"
#include "shell/language.h"
#include "shell/mainloop.h"
#include "sound/dhsound.h"

uint8_t g_tacops_wait_release = 0;
int g_tacops_dragging = 0;
Vec3 g_tacops_anchor;
int32_t g_tacops_target_yaw = 0, g_tacops_target_pitch = 0, g_tacops_target_roll = 0, g_tacops_target_zoom = 100;

int tacops_in_target_window() {
  if (!(g_tacops_flags & kTacopsCamera)) return 0;
  const int x = g_tacops_cursor_x, y = g_tacops_cursor_y;
  return x >= 3 && x <= 195 && y >= g_screen_height - 131 && y <= g_screen_height - 3 ? 1 : 0;
}

int tacops_key(int key) {
  if (g_tacops_leave_request) {
    g_tacops_leave_request = 0;
    g_tacops_mouse_mode = kTacopsModeMap;
    tacops_leave();
    return 0;
  }
  switch (key) {
    case 1:    // Esc
    case 216:  // Alt+Q
    case 231:  // Alt+S
      tacops_leave();
      return 0;
    case 12: tacops_zoom_out(); return 0;
    case 13: tacops_zoom_in(); return 0;
    case 75:  // left and numpad 5 belong to the held-key camera
    case 76: return 0;
    default: return key;
  }
}
