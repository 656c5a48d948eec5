// Interim side panel of the tactical map until it is in: the panel shows the message window
// and, while the palette is open, the palette; and it runs the OTS countdown.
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

void tacops_side_panel() {
  if (g_tacops_mouse_mode == kTacopsModePalette) {
    gl_fill_rect(3, 13, 215, 99, 0, 1);
    gl_rect(3, 13, 215, 99, 15, 0);
    for (int b = 0; b < kTacopsButtons; ++b) tacops_button_draw(b);
  }
  if (g_tacops_ots_countdown > 0) g_tacops_ots_countdown -= g_frame_ms;
  if (g_tacops_ots_countdown < 0 && g_tacops_ots_state == 1) {
    g_tacops_ots_state = 2;
    g_tacops_ots_countdown = 0;
    queue_voice("DHV5.WAV", 4000);
  }
  if (g_tacops_ots_state == 1)
    std::snprintf(g_tacops_launch_caption, sizeof g_tacops_launch_caption, "%03d.%02d",
                  g_tacops_ots_countdown / 1000, g_tacops_ots_countdown % 1000 / 10);
  else
    std::snprintf(g_tacops_launch_caption, sizeof g_tacops_launch_caption, "%s", translate("TACOPS_LAUNCH"));
  commlink_draw(0, g_screen_width - 1, g_screen_height - 15, g_screen_height - 1);
}
