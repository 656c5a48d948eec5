// Interim bridge display until the bridge is in: it sets its view window and HUD shift, lays
// its art over the frame in the normal layout, draws its three screens, the flight instruments
// of its centre, the sights and the comms window at the top. No lamp or text is drawn.
#include "cockpit/cockpit.h"
#include "cockpit/instruments.h"
#include "cockpit/layouts.h"
#include "cockpit/left_display.h"
#include "cockpit/scope.h"
#include "gfx/framebuffer.h"
#include "menus/menus.h"
#include "render/bitmap.h"
#include "render/scene.h"
#include "shell/mainloop.h"
#include "terrain/terrain.h"
#include "world/craft.h"
#include "world/objects.h"

namespace {

void bridge_screen(const LayoutRect& r, void (*draw)(int, int, int, int, const Matrix34&), const Matrix34& camera) {
  clip_reset();
  draw(scale_x(r.x0), scale_x(r.x1), scale_y(r.y0), scale_y(r.y1), camera);
}

}  // namespace

void draw_bridge(const Matrix34& camera, RegionRecord*) {
  if (g_perscan_state) return;  // the personnel scan takes the whole screen, art and all
  const LayoutRect& view = kBridgeView[g_hud_hidden ? 1 : 0];
  g_hud_shift_y = g_hud_hidden ? kBridgeFullViewShift : 0;
  set_view_rect(scale_x(view.x0), scale_x(view.x1), scale_y(view.y0), scale_y(view.y1));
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
  const int top = kBridgeScreenTop[g_hud_hidden ? 1 : 0];
  if (g_current_craft && g_current_craft->radar_display_on)
    bridge_screen({kBridgeRadarColumns.x0, top, kBridgeRadarColumns.x1, kBridgeScreenBottom}, draw_radar_scope, camera);
  bridge_screen({kBridgeRightDisplayColumns.x0, top, kBridgeRightDisplayColumns.x1, kBridgeScreenBottom},
                draw_right_display, camera);
  clip_reset();
  left_mfd_draw(scale_x(kBridgeLeftDisplayColumns.x0), scale_x(kBridgeLeftDisplayColumns.x1), scale_y(top),
                scale_y(kBridgeScreenBottom));
  clip_reset();
  cockpit_click();
  if (g_self_destruct_ms <= 0) {
    clip_set(g_view_rect[0], g_view_rect[2], g_view_rect[1], g_view_rect[3]);
    draw_heading_tape(320, 123, 100, g_current_craft ? g_current_craft->view_shorts[2] : 0);
    draw_pitch_ladder(241, 140, 402, 317);
    draw_speed_tape(220, 218, 80);
    draw_velocity_box(260, 380, 150, 280);
    draw_weapon_status(240, 307, 345, 307, 276, 307);
    draw_charge_dots(438, 148, 438, 278, 4);
  }
  clip_to_view();
  draw_missile_reticle(kBridgeReticle.x, kBridgeReticle.y, kBridgeReticleRadius);
  if (g_self_destruct_ms <= 0) draw_steering_tunnel(camera);
  clip_reset();
  draw_target_pointer(kBridgePointerOrigin, camera, kBridgePointerBox.x0, kBridgePointerBox.y0, kBridgePointerBox.x1,
                      kBridgePointerBox.y1);
  clip_reset();
  draw_self_destruct();
  clip_reset();
  commlink_draw(0, g_screen_width - 1, scale_y(kBridgeComms.y0), scale_y(kBridgeComms.y1));
}
