// Interim view displays until the flight instruments, the radar scope, the multi-function
// displays, the craft cockpits and the bridge are in: each sets its view window and HUD shift
// and draws the comms window where its layout has it; the bridge lays its art over the frame
// in the normal layout. No instrument, screen or turret overlay is drawn.
#include "cockpit/cockpit.h"
#include "cockpit/layouts.h"
#include "gfx/framebuffer.h"
#include "menus/menus.h"
#include "render/bitmap.h"

namespace {

void view(const LayoutRect& r, int shift) {
  g_hud_shift_y = shift;
  set_view_rect(scale_x(r.x0), scale_x(r.x1), scale_y(r.y0), scale_y(r.y1));
}

void comms_from_bottom(int rows) {
  clip_reset();
  commlink_draw(0, g_screen_width - 1, g_screen_height - rows, g_screen_height - 1);
}

}  // namespace

void draw_interceptor_cockpit(const Matrix34&) {
  g_hud_shift_x = 0;
  clip_reset();
  cockpit_click();
  view(kInterceptorView[g_hud_hidden ? 1 : 0], g_hud_hidden ? 140 : 0);
  comms_from_bottom(kCommsTopFromBottom);
}

void draw_interceptor_rear_view(const Matrix34&) {
  clip_reset();
  cockpit_click();
  g_hud_shift_x = 0;
  view(kInterceptorRearView[g_hud_hidden ? 1 : 0], g_hud_hidden ? 140 : 0);
  comms_from_bottom(kCommsTopFromBottom);
}

void draw_shuttle_cockpit(const Matrix34&) {
  clip_reset();
  cockpit_click();
  view(kShuttleView[g_hud_hidden ? 1 : 0], g_hud_hidden ? 84 : 0);
  comms_from_bottom(kShuttleCommsTopFromBottom);
}

void draw_atv_cockpit(const Matrix34&) {
  g_hud_shift_x = 0;
  clip_reset();
  cockpit_click();
  view(kAtvView, 0);
  comms_from_bottom(kCommsTopFromBottom);
}

void draw_bridge(const Matrix34&, RegionRecord*) {
  view(kBridgeView[g_hud_hidden ? 1 : 0], g_hud_hidden ? 22 : 0);
  if (!g_hud_hidden) {
    if (!g_cockpit_art_image) {
      if (Bitmap* art = texture_load("DHBRIDGE.PCX", 0)) {
        g_cockpit_art_image = gl_resample_image(g_screen_width, g_screen_height, art);
        if (!g_cockpit_art_image) bitmap_free(art);
        gl_build_see_through_spans(nullptr);
      }
    }
    if (g_cockpit_art_image) gl_overlay_image2(g_cockpit_art_image, 0);
  }
  clip_reset();
  cockpit_click();
  clip_reset();
  commlink_draw(0, g_screen_width - 1, scale_y(kBridgeComms.y0), scale_y(kBridgeComms.y1));
}

void draw_turret_hud(const Matrix34&, TurretEntry*) {}
