// Interim view displays until the left display, the craft cockpits and the bridge are in: each
// sets its view window and HUD shift, draws the flight instruments of its centre, its radar
// scope, right display, threat scope and sights, and the comms window where its layout has it;
// the bridge lays its art over the frame in the normal layout. No lamp, text or left display is
// drawn.
#include "cockpit/cockpit.h"
#include "cockpit/instruments.h"
#include "cockpit/layouts.h"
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

void view(const LayoutRect& r, int shift) {
  g_hud_shift_y = shift;
  set_view_rect(scale_x(r.x0), scale_x(r.x1), scale_y(r.y0), scale_y(r.y1));
}

void scope_in(const LayoutRect& r, const Matrix34& camera) {
  clip_reset();
  draw_radar_scope(scale_x(r.x0), scale_x(r.x1), scale_y(r.y0), scale_y(r.y1), camera);
}
void right_display_in(const LayoutRect& r, const Matrix34& camera) {
  clip_reset();
  draw_right_display(scale_x(r.x0), scale_x(r.x1), scale_y(r.y0), scale_y(r.y1), camera);
}
void threat_scope_in(const LayoutRect& r, const Matrix34& camera) {
  clip_reset();
  draw_threat_scope(scale_x(r.x0), scale_x(r.x1), scale_y(r.y0), scale_y(r.y1), camera);
}
// The radar rectangle of a small craft, with the right display over it while the display select
// byte is set (full view: the switches decide).
void small_craft_screens(const LayoutRect& normal, const LayoutRect& full, const Matrix34& camera) {
  const CraftRecord* c = g_current_craft;
  if (!c) return;
  if (!g_hud_hidden) {
    scope_in(normal, camera);
    if (c->small_craft_display) right_display_in(normal, camera);
    return;
  }
  if (c->radar_display_on) scope_in(full, camera);
  if (c->nav_display_on && (c->small_craft_display || !c->radar_display_on)) right_display_in(full, camera);
}
// The designator's edge pointer, the missile reticle (armed craft only, unless every mode) and the
// guidance tunnel over the 3D view.
void sights(const LayoutRect& box, int origin, LayoutPoint reticle, int radius, bool every_mode, const Matrix34& camera) {
  clip_to_view();
  if (every_mode || (g_current_craft && g_current_craft->armed)) draw_missile_reticle(reticle.x, reticle.y, radius);
  if (g_self_destruct_ms <= 0) draw_steering_tunnel(camera);
  clip_reset();
  draw_target_pointer(origin, camera, box.x0, box.y0, box.x1, box.y1);
  clip_reset();
}

void comms_from_bottom(int rows) {
  clip_reset();
  commlink_draw(0, g_screen_width - 1, g_screen_height - rows, g_screen_height - 1);
}

int heading() { return g_current_craft ? g_current_craft->view_shorts[2] : 0; }

// The centre instruments of the two interceptor seats: the normal rear seat has its own
// narrower places, the other layouts share the forward ones.
struct InterceptorCentre {
  int ladder[4], heading_width, altitude_x, speed_x, velocity[4], weapon_x;
};
constexpr InterceptorCentre kForwardCentre = {{241, 22, 402, 199}, 100, 420, 220, {244, 396, 30, 185}, 240};
constexpr InterceptorCentre kRearFullCentre = {{241, 22, 402, 199}, 100, 420, 220, {249, 391, 30, 185}, 240};
constexpr InterceptorCentre kRearCentre = {{266, 22, 377, 199}, 85, 395, 245, {270, 370, 55, 160}, 265};

void interceptor_centre(const InterceptorCentre& k) {
  draw_pitch_ladder(k.ladder[0], k.ladder[1], k.ladder[2], k.ladder[3]);
  clip_reset();
  draw_heading_tape(320, 10, k.heading_width, heading());
  draw_altitude_tape(k.altitude_x, 100, 80);
  draw_speed_tape(k.speed_x, 100, 80);
  draw_velocity_box(k.velocity[0], k.velocity[1], k.velocity[2], k.velocity[3]);
  draw_weapon_status(k.weapon_x, 193, 376, 209, 296, 209);
  draw_charge_dots(268, 203, 374, 203, 4);
}

}  // namespace

void draw_interceptor_cockpit(const Matrix34& camera) {
  g_hud_shift_x = 0;
  clip_reset();
  cockpit_click();
  view(kInterceptorView[g_hud_hidden ? 1 : 0], g_hud_hidden ? 140 : 0);
  interceptor_centre(kForwardCentre);
  small_craft_screens(kInterceptorRadar, kInterceptorFullRadar, camera);
  if (!g_hud_hidden) threat_scope_in(kInterceptorThreatScope, camera);
  sights(kInterceptorPointerBox, kInterceptorPointerOrigin, kInterceptorReticle, kInterceptorReticleRadius, false, camera);
  draw_self_destruct();
  comms_from_bottom(kCommsTopFromBottom);
}

void draw_interceptor_rear_view(const Matrix34& camera) {
  clip_reset();
  cockpit_click();
  g_hud_shift_x = 0;
  view(kInterceptorRearView[g_hud_hidden ? 1 : 0], g_hud_hidden ? 140 : 0);
  interceptor_centre(g_hud_hidden ? kRearFullCentre : kRearCentre);
  if (const CraftRecord* c = g_current_craft) {
    if (!g_hud_hidden || c->radar_display_on) scope_in(g_hud_hidden ? kInterceptorRearFullRadar : kInterceptorRearRadar, camera);
    if (!g_hud_hidden || c->nav_display_on)
      right_display_in(g_hud_hidden ? kInterceptorRearFullRightDisplay : kInterceptorRearRightDisplay, camera);
    if (!g_hud_hidden) threat_scope_in(kInterceptorRearThreatScope, camera);
  }
  sights(g_hud_hidden ? kInterceptorPointerBox : kInterceptorRearPointerBox, kInterceptorPointerOrigin, kInterceptorReticle,
         g_hud_hidden ? kInterceptorReticleRadius : kInterceptorRearReticleRadius, false, camera);
  draw_self_destruct();
  comms_from_bottom(kCommsTopFromBottom);
}

void draw_shuttle_cockpit(const Matrix34& camera) {
  clip_reset();
  cockpit_click();
  view(kShuttleView[g_hud_hidden ? 1 : 0], g_hud_hidden ? 84 : 0);
  draw_pitch_ladder(241, 77, 402, 262);
  draw_heading_tape(320, 65, 100, heading());
  draw_altitude_tape(420, 156, 80);
  draw_speed_tape(220, 156, 80);
  draw_velocity_box(255, 385, 100, 220);
  clip_reset();
  draw_charge_dots(268, 250, 374, 250, 4);
  small_craft_screens(kShuttleRadar, kShuttleFullRadar, camera);
  clip_to_view();
  if (g_self_destruct_ms <= 0) draw_steering_tunnel(camera);
  clip_reset();
  draw_target_pointer(kShuttlePointerOrigin, camera, kShuttlePointerBox.x0, kShuttlePointerBox.y0, kShuttlePointerBox.x1,
                      kShuttlePointerBox.y1);
  comms_from_bottom(kShuttleCommsTopFromBottom);
}

void draw_atv_cockpit(const Matrix34& camera) {
  g_hud_shift_x = 0;
  clip_reset();
  cockpit_click();
  view(kAtvView, 0);
  draw_heading_tape(320, 107, 100, heading());
  draw_altitude_tape(411, 176, 73);
  draw_speed_tape(223, 176, 73);
  clip_reset();
  draw_pitch_ladder(241, 140, 402, 317);
  draw_weapon_status(240, 270, 376, 257, 296, 257);
  scope_in(kAtvRadar, camera);
  threat_scope_in(kAtvThreatScope, camera);
  sights(kAtvPointerBox, kAtvPointerOrigin, kAtvReticle, kInterceptorReticleRadius, false, camera);
  comms_from_bottom(kCommsTopFromBottom);
}

void draw_bridge(const Matrix34& camera, RegionRecord*) {
  if (g_perscan_state) return;  // the personnel scan takes the whole screen, art and all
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
  const int top = kBridgeScreenTop[g_hud_hidden ? 1 : 0];
  if (g_current_craft && g_current_craft->radar_display_on)
    scope_in({kBridgeRadarColumns.x0, top, kBridgeRadarColumns.x1, kBridgeScreenBottom}, camera);
  right_display_in({kBridgeRightDisplayColumns.x0, top, kBridgeRightDisplayColumns.x1, kBridgeScreenBottom}, camera);
  clip_reset();
  cockpit_click();
  if (g_self_destruct_ms <= 0) {
    clip_set(g_view_rect[0], g_view_rect[2], g_view_rect[1], g_view_rect[3]);
    draw_heading_tape(320, 123, 100, heading());
    draw_pitch_ladder(241, 140, 402, 317);
    draw_speed_tape(220, 218, 80);
    draw_velocity_box(260, 380, 150, 280);
    draw_weapon_status(240, 307, 345, 307, 276, 307);
    draw_charge_dots(438, 148, 438, 278, 4);
  }
  sights(kBridgePointerBox, kBridgePointerOrigin, kBridgeReticle, kBridgeReticleRadius, true, camera);
  clip_reset();
  draw_self_destruct();
  clip_reset();
  commlink_draw(0, g_screen_width - 1, scale_y(kBridgeComms.y0), scale_y(kBridgeComms.y1));
}

