// The seats of the small craft: the interceptor's forward and rear cockpits, the shuttle and the
// ATV. Each places the view window, draws the centre HUD round it, its screens, and in the
// normal layout the panel of lamps, gauges and readouts the art frames; in the full view the
// art is gone and the screens sit in the lower corners while their switches are on.
#include <algorithm>

#include "cockpit/cockpit.h"
#include "cockpit/instruments.h"
#include "cockpit/layouts.h"
#include "cockpit/left_display.h"
#include "cockpit/scope.h"
#include "gfx/circles.h"
#include "gfx/framebuffer.h"
#include "host/crt.h"
#include "menus/menus.h"
#include "render/scene.h"
#include "shell/mainloop.h"
#include "ship/playership.h"
#include "world/craft.h"
#include "world/launchers.h"
#include "world/objects.h"

namespace {

// Measured in layout units, not screen pixels. The interceptor seats use it only while
// g_hud_hidden is set.
constexpr int kFullViewShift = kInterceptorFullViewShift;

// The shift is added before scaling, so the window moves by the same share of the screen at every
// resolution.
void seat_view(const LayoutRect& r, int shift) {
  set_view_rect(scale_x(r.x0), scale_x(r.x1), scale_y(r.y0 + shift), scale_y(r.y1 + shift));
}

void seat_scope(const LayoutRect& r, const Matrix34& camera) {
  draw_radar_scope(scale_x(r.x0), scale_x(r.x1), scale_y(r.y0), scale_y(r.y1), camera);
}
void seat_right_display(const LayoutRect& r, const Matrix34& camera) {
  draw_right_display(scale_x(r.x0), scale_x(r.x1), scale_y(r.y0), scale_y(r.y1), camera);
}
void seat_left_display(const LayoutRect& r) { left_mfd_draw(scale_x(r.x0), scale_x(r.x1), scale_y(r.y0), scale_y(r.y1)); }
void seat_threat_scope(const LayoutRect& r, const Matrix34& camera) {
  draw_threat_scope(scale_x(r.x0), scale_x(r.x1), scale_y(r.y0), scale_y(r.y1), camera);
}
void seat_comms(int rows) { commlink_draw(0, g_screen_width - 1, g_screen_height - rows, g_screen_height - 1); }

// Without a current craft the heading tape gets 0, so callers need no check of their own.
int seat_heading() { return g_current_craft ? g_current_craft->view_shorts[2] : 0; }

// Fills the box, less the part inside the view, black.
void blank_around_view(const LayoutRect& box, const LayoutRect& view) {
  // Both rectangles are scaled before they are compared, so the strips meet the view window to the
  // exact screen pixel. All edges are inclusive.
  const int x0 = scale_x(box.x0), x1 = scale_x(box.x1), y0 = scale_y(box.y0), y1 = scale_y(box.y1);
  const int vx0 = scale_x(view.x0), vx1 = scale_x(view.x1), vy0 = scale_y(view.y0), vy1 = scale_y(view.y1);
  // A strip can come out inverted when the box starts or ends inside the view, and such a strip is
  // skipped.
  auto fill = [](int a0, int b0, int a1, int b1) {
    if (a0 <= a1 && b0 <= b1) gl_fill_rect(a0, b0, a1, b1, 0, 1);
  };
  // With no overlap the whole box goes black. The strips below rely on the two rectangles sharing
  // at least one pixel.
  if (x1 < vx0 || x0 > vx1 || y1 < vy0 || y0 > vy1) {
    fill(x0, y0, x1, y1);
    return;
  }
  // The strips above and below the view take the box's full width, and the side strips then take
  // only the shared rows, so nothing is filled twice. For a box 0..100 by 0..50 and a view 40..60
  // by 20..80, the top strip is rows 0..19, the bottom one is empty, and rows 20..50 are filled at
  // columns 0..39 and 61..100.
  fill(x0, y0, x1, std::min(y1, vy0 - 1));
  fill(x0, std::max(y0, vy1 + 1), x1, y1);
  const int r0 = std::max(y0, vy0), r1 = std::min(y1, vy1);
  fill(x0, r0, std::min(x1, vx0 - 1), r1);
  fill(std::max(x0, vx1 + 1), r0, x1, r1);
}

// The scene is drawn behind the whole cockpit. Where the picture's windows round a small view
// let the displays through (its tapes, ladder, texts, lamps and screens, each window its box
// grown by a pixel), they start black, so that the scene shows in the view window alone.
void blank_windows_around_view(const ArtWindows& w, const LayoutRect& view) {
  clip_reset();
  // The margin is one layout unit on each side, added before scaling, so on screen it grows with
  // the resolution.
  auto grown = [](const LayoutRect& r) { return LayoutRect{r.x0 - 1, r.y0 - 1, r.x1 + 1, r.y1 + 1}; };
  for (const LayoutRect& r : w.rects) blank_around_view(grown(r), view);
  for (const LayoutText& t : w.texts) blank_around_view(grown(layout_text_box(t)), view);
  for (const LayoutLamp& l : w.lamps) blank_around_view(grown(l.box), view);
  for (const LayoutReadout& r : w.readouts) blank_around_view(grown(r.box), view);
}

// The sights over the view: designator pointer, ladder and (in TAC mode) the missile reticle.
void seat_sights(const CentreHud& h, const Matrix34& camera) {
  draw_target_pointer(h.pointer_origin, camera, h.pointer_box.x0, h.pointer_box.y0, h.pointer_box.x1,
                      h.pointer_box.y1);
  draw_pitch_ladder(h.ladder.x0, h.ladder.y0, h.ladder.x1, h.ladder.y1);
  // A reticle radius of 0 in the layout means that the seat has no missile reticle.
  if (h.reticle_radius && g_current_craft && g_current_craft->armed)
    draw_missile_reticle(h.reticle.x, h.reticle.y, h.reticle_radius);
}
// The tapes, velocity box, weapon status and charge dots of an interceptor seat.
void seat_instruments(const CentreHud& h) {
  draw_heading_tape(h.heading.x, h.heading.y, h.heading_half_width, seat_heading());
  draw_altitude_tape(h.altitude.x, h.altitude.y, h.tape_half_height);
  draw_speed_tape(h.speed.x, h.speed.y, h.tape_half_height);
  draw_velocity_box(h.velocity[0], h.velocity[1], h.velocity[2], h.velocity[3]);
  const int* w = h.weapon_status;
  draw_weapon_status(w[0], w[1], w[2], w[3], w[4], w[5]);
  const int* d = h.charge_dots;
  draw_charge_dots(d[0], d[1], d[2], d[3], d[4]);
}

// Returns 0, the same as a wrecked system, when the current craft has no interceptor record.
int interceptor_condition(int system) {
  const InterceptorRecord* r = craft_interceptor_record(g_current_craft);
  return r ? r->systems[system].Condition() : 0;
}

// The full view's radar corner: the scope under its switch, the right display there when its
// switch is on and it is selected or the scope is off.
void full_view_radar_corner(const CraftRecord* c, const LayoutRect& r, const Matrix34& camera) {
  // Both screens share one rectangle, so the order matters: the scope goes first and the right
  // display covers it. With both switches on and small_craft_display at 0, only the scope shows;
  // with the radar switch off, the right display needs no selection.
  if (c->radar_display_on) {
    seat_scope(r, camera);
    clip_reset();
  }
  if (c->nav_display_on && (c->small_craft_display || !c->radar_display_on)) {
    seat_right_display(r, camera);
    clip_reset();
  }
}
// The normal layout's radar screen with the right display over it while selected.
void normal_radar_screen(const CraftRecord* c, const LayoutRect& r, const Matrix34& camera) {
  // The radar and nav switches are not consulted here, because the art has a fixed screen at this
  // place. Only small_craft_display decides whether the right display covers the scope.
  seat_scope(r, camera);
  clip_reset();
  if (c->small_craft_display) {
    seat_right_display(r, camera);
    clip_reset();
  }
}

// One ring of the rear seat's dial: rings of radius outer - 9 .. outer + 1 coloured by how far
// the value passes each tenth, then the hub blacked out.
void dial_rings(int cx, int cy, int outer, int value, int first_colour) {
  // The discs go from largest to smallest, each covering the middle of the one before, so what
  // stays visible is one-pixel rings. A value of 45 draws nothing for i = 10 to 5, then radius
  // outer - 5 in first_colour + 1 (5 * 10 / 34) and so on inward to outer - 9 in first_colour +
  // 13. A value of 100 reaches first_colour + 29, and the ring at outer + 1 needs more than 100.
  for (int i = 10; i >= 0; --i) {
    const int d = value - 10 * i;
    if (d > 0) disc_fill(cx, cy, outer + i - 9, first_colour + d * 10 / 34);
  }
  // The black hub leaves room for a second, smaller dial, which therefore has to be drawn after
  // this one.
  disc_fill(cx, cy, outer - 10, 0);
}

// A dial value disturbed by the damage of the interceptor's system 13.
int dial_jitter(int value, int k) {
  // This early return also keeps the modulo below from dividing by zero.
  if (k == 0) return value;
  // Each draw gives 0 to (k - 1) / 2, one added and one taken away, so the error centres on zero.
  // With k = 20 the value moves by at most 9 either way.
  value += (crt_rand() % k) / 2;
  value -= (crt_rand() % k) / 2;
  return std::clamp(value, 0, 100);
}

// A panel's four gauges: energy, the second (gun or health) from its two values, shield
// setting against charge, and armour.
void panel_gauges(const SegmentGauge (&g)[4], const CraftPercents& p, int second_p1, int second_p2) {
  // Energy and armour have a single value, so they pass it for both arguments of the gauge.
  draw_segment_gauge(g[0], p.energy, p.energy);
  draw_segment_gauge(g[1], second_p1, second_p2);
  draw_segment_gauge(g[2], p.shield_setting, p.shield);
  draw_segment_gauge(g[3], p.armour, p.armour);
}

}  // namespace

int interceptor_display_integrity() {
  const InterceptorRecord* r = craft_interceptor_record(g_current_craft);
  const int condition = r ? r->systems[10].Condition() : 0;
  // The threshold is rolled anew on each call, between 10 and 24. A condition of 24 or more passes
  // unchanged, one below 10 gives 0, and one between flickers: 17 passes for thresholds 10 to 17,
  // which is 8 rolls in 15. A missing record counts as 0.
  return condition < crt_rand() % 15 + 10 ? 0 : condition;
}

void draw_interceptor_cockpit(const Matrix34& camera) {
  g_hud_shift_x = g_hud_shift_y = 0;
  clip_reset();
  cockpit_click();
  CraftRecord* c = g_current_craft;
  if (!c) return;
  // The own forces mode is dropped while small_craft_display is 1. The replacement is the air mode
  // in a region with a surface kind, and the space mode otherwise or when the craft has no region.
  if (c->radar_mode == kRadarModeOwnForces && c->small_craft_display == 1) {
    c->radar_mode = c->region && c->region->surface_kind ? kRadarModeAir : kRadarModeSpace;
    g_radar_count = -1;
  }
  // Rolled once per frame and kept for the schematic below, since a second call could give a
  // different answer.
  const int integrity = interceptor_display_integrity();
  const bool full = g_hud_hidden != 0;
  const int s = full ? kFullViewShift : 0;
  // The view and the texts get the shift as an argument, while the HUD layout is passed unshifted,
  // so this global has to be set before the sights and instruments are drawn.
  g_hud_shift_y = s;
  seat_view(kInterceptorView[0], s);
  shade_view_rect();
  const CentreHud& h = kInterceptorHud;
  seat_sights(h, camera);
  draw_steering_tunnel(camera);
  clip_reset();
  seat_instruments(h);
  // The texts are split at kInterceptorTextsEarly. This part goes down before the screens, and the
  // rest follows after them, so that the screens cannot paint over it.
  draw_cockpit_texts(kInterceptorTexts, 0, kInterceptorTextsEarly, s);
  if (!full) {
    normal_radar_screen(c, kInterceptorRadar, camera);
    seat_left_display(kInterceptorLeftDisplay);
    clip_reset();
  } else {
    full_view_radar_corner(c, kInterceptorFullRadar, camera);
    if (c->left_display_on) {
      seat_left_display(kInterceptorFullLeftDisplay);
      clip_reset();
    }
  }
  draw_cockpit_texts(kInterceptorTexts, kInterceptorTextsEarly, std::size(kInterceptorTexts), s);
  const CraftPercents p = craft_percents(c);
  if (!full) {
    seat_threat_scope(kInterceptorThreatScope, camera);
    clip_reset();
    draw_cockpit_lamps(kInterceptorLamps);
    interceptor_damage_schematic(kInterceptorSchematic.x, kInterceptorSchematic.y, integrity);
    // The gun gauge sets the selection against the gun energy. The selection is multiplied by 10
    // to bring it onto the percent scale, so 7 is shown as 70.
    panel_gauges(kInterceptorGauges, p, c->gun_selection * 10, p.gun_energy);
    draw_percent_readout(kInterceptorReadouts[0], p.energy);
    draw_percent_readout(kInterceptorReadouts[1], p.gun_energy);
    draw_percent_readout(kInterceptorReadouts[2], p.shield);
    draw_percent_readout(kInterceptorReadouts[3], p.armour);
  }
  clip_reset();
  seat_comms(kCommsTopFromBottom);
  if (!full) {
    // These two readouts need the interceptor record, so they are left out when there is none.
    if (const InterceptorRecord* r = craft_interceptor_record(c)) {
      draw_system_readout(kInterceptorReadouts[4], craft_systems_health(c->craft_slot));
      draw_system_readout(kInterceptorReadouts[5], r->systems[15].Condition());
    }
  }
}

void draw_interceptor_rear_view(const Matrix34& camera) {
  clip_reset();
  cockpit_click();
  // Rolled before the check for a craft, so a random number is used up even when nothing is drawn.
  const int integrity = interceptor_display_integrity();
  g_hud_shift_x = g_hud_shift_y = 0;
  CraftRecord* c = g_current_craft;
  if (!c) return;
  const bool full = g_hud_hidden != 0;
  g_hud_shift_y = full ? kFullViewShift : 0;
  // This writes to the craft itself, so the switch is still on when the player goes over to the
  // full view.
  if (!full) c->nav_display_on = 1;
  // The rear seat has separate rectangles, HUD and texts for the full view, so no shift is passed
  // to the window or the texts.
  seat_view(kInterceptorRearView[full ? 1 : 0], 0);
  shade_view_rect();
  const CentreHud& h = full ? kInterceptorRearFullHud : kInterceptorRearHud;
  seat_sights(h, camera);
  draw_steering_tunnel(camera);
  clip_reset();
  seat_instruments(h);
  if (full)
    draw_cockpit_texts(kInterceptorRearFullTexts, 0, std::size(kInterceptorRearFullTexts), 0);
  else
    draw_cockpit_texts(kInterceptorRearTexts, 0, std::size(kInterceptorRearTexts), 0);
  if (!full) {
    // The shield and armour dial: only the box's middle band shows.
    const LayoutRect& box = kInterceptorRearDial;
    // The dial's radius comes from the box's width, so the clip is what cuts off the rings above
    // and below the box.
    clip_set(scale_x(box.x0), scale_y(box.y0), scale_x(box.x1), scale_y(box.y1));
    gl_fill_rect(scale_x(box.x0), scale_y(box.y0), scale_x(box.x1), scale_y(box.y1), 0, 1);
    // The 2 keeps the widest possible ring, outer + 1, inside the box. For x from 100 to 180, cx
    // is 140 and outer is 38, so that ring ends at 179.
    const int cx = (box.x0 + box.x1) / 2, cy = (box.y0 + box.y1) / 2, outer = box.x1 - cx - 2;
    // A sound system 13 gives k = 0 and steady dials. A condition of 80 gives k = 20, and a
    // missing record gives the full 100.
    const int k = 100 - interceptor_condition(13);
    const CraftPercents p = craft_percents(c);
    const int shield = dial_jitter(p.shield, k);
    dial_rings(scale_x(cx), scale_y(cy), outer, shield, 64);
    const int armour = dial_jitter(p.armour, k);
    // The armour dial sits inside the shield dial: its largest disc, (outer - 11) + 1, just fills
    // the shield's hub of outer - 10. Drawn first, it would be wiped by that hub. The colours stay
    // apart too, 24 to 53 here against 64 to 93 for the shield.
    dial_rings(scale_x(cx), scale_y(cy), outer - 11, armour, 24);
    clip_reset();
    seat_scope(kInterceptorRearRadar, camera);
    clip_reset();
    const LayoutRect& page = kInterceptorRearStatusPage;
    interceptor_status_page(scale_x(page.x0), scale_x(page.x1), scale_y(page.y0), scale_y(page.y1));
    clip_reset();
    seat_right_display(kInterceptorRearRightDisplay, camera);
    clip_reset();
    seat_left_display(kInterceptorRearLeftDisplay);
    clip_reset();
    seat_threat_scope(kInterceptorRearThreatScope, camera);
    clip_reset();
    draw_cockpit_lamps(kInterceptorRearLamps);
    interceptor_damage_schematic(kInterceptorRearSchematic.x, kInterceptorRearSchematic.y, integrity);
    draw_percent_readout(kInterceptorRearReadouts[0], p.energy);
    draw_percent_readout(kInterceptorRearReadouts[1], p.gun_energy);
    // Shield and armour use the disturbed values from the dial, so the numbers agree with the
    // rings in the same frame.
    draw_percent_readout(kInterceptorRearReadouts[2], shield);
    draw_percent_readout(kInterceptorRearReadouts[3], armour);
  } else {
    // Each screen has its own rectangle here, so the three switches work independently, unlike the
    // forward seat's shared radar corner.
    if (c->radar_display_on) seat_scope(kInterceptorRearFullRadar, camera);
    if (c->nav_display_on) {
      seat_right_display(kInterceptorRearFullRightDisplay, camera);
      clip_reset();
    }
    if (c->left_display_on) {
      seat_left_display(kInterceptorRearFullLeftDisplay);
      clip_reset();
    }
  }
  clip_reset();
  seat_comms(kCommsTopFromBottom);
}

void draw_shuttle_cockpit(const Matrix34& camera) {
  clip_reset();
  cockpit_click();
  CraftRecord* c = g_current_craft;
  if (!c) return;
  const bool full = g_hud_hidden != 0;
  const int s = full ? kShuttleFullViewShift : 0;
  g_hud_shift_y = s;
  seat_view(kShuttleView[0], s);
  const CentreHud& h = kShuttleHud;
  // The shuttle draws its sights directly rather than through seat_sights, and so has no missile
  // reticle.
  draw_target_pointer(h.pointer_origin, camera, h.pointer_box.x0, h.pointer_box.y0, h.pointer_box.x1, h.pointer_box.y1);
  draw_pitch_ladder(h.ladder.x0, h.ladder.y0, h.ladder.x1, h.ladder.y1);
  draw_heading_tape(h.heading.x, h.heading.y, h.heading_half_width, seat_heading());
  draw_steering_tunnel(camera);
  draw_altitude_tape(h.altitude.x, h.altitude.y, h.tape_half_height);
  draw_speed_tape(h.speed.x, h.speed.y, h.tape_half_height);
  draw_velocity_box(h.velocity[0], h.velocity[1], h.velocity[2], h.velocity[3]);
  draw_cockpit_texts(kShuttleTexts, 0, kShuttleTextsEarly, s);
  clip_reset();
  const int* d = h.charge_dots;
  draw_charge_dots(d[0], d[1], d[2], d[3], d[4]);
  clip_reset();
  draw_cockpit_texts(kShuttleTexts, kShuttleTextsEarly, std::size(kShuttleTexts), s);
  if (!full) {
    normal_radar_screen(c, kShuttleRadar, camera);
    seat_left_display(kShuttleLeftDisplay);
    clip_reset();
    draw_cockpit_lamps(kShuttleLamps);
    const CraftPercents p = craft_percents(c);
    // The shuttle shows overall systems health where the interceptor shows its gun. One value
    // feeds both halves of the gauge and the readout.
    const int health = craft_systems_health(c->craft_slot);
    panel_gauges(kShuttleGauges, p, health, health);
    draw_percent_readout(kShuttleReadouts[0], p.energy);
    draw_percent_readout(kShuttleReadouts[1], health);
    draw_percent_readout(kShuttleReadouts[2], p.shield);
    draw_percent_readout(kShuttleReadouts[3], p.armour);
  } else {
    full_view_radar_corner(c, kShuttleFullRadar, camera);
    if (c->left_display_on) {
      seat_left_display(kShuttleFullLeftDisplay);
      clip_reset();
    }
  }
  clip_reset();
  seat_comms(kShuttleCommsTopFromBottom);
}

void draw_atv_cockpit(const Matrix34& camera) {
  g_hud_shift_x = g_hud_shift_y = 0;
  clip_reset();
  cockpit_click();
  CraftRecord* c = g_current_craft;
  if (!c) return;
  const bool full = g_hud_hidden != 0;
  // This has to come before any instrument is drawn, since it would black them out. The full view
  // has no art and therefore no windows to blank.
  if (!full) blank_windows_around_view(kAtvArtWindows, kAtvView);
  // The ATV keeps the same window, HUD and screen places in both layouts, so its shift stays 0
  // throughout.
  seat_view(kAtvView, 0);
  const CentreHud& h = kAtvHud;
  draw_heading_tape(h.heading.x, h.heading.y, h.heading_half_width, seat_heading());
  draw_altitude_tape(h.altitude.x, h.altitude.y, h.tape_half_height);
  draw_speed_tape(h.speed.x, h.speed.y, h.tape_half_height);
  draw_target_pointer(h.pointer_origin, camera, h.pointer_box.x0, h.pointer_box.y0, h.pointer_box.x1, h.pointer_box.y1);
  clip_reset();
  draw_pitch_ladder(h.ladder.x0, h.ladder.y0, h.ladder.x1, h.ladder.y1);
  if (c->armed) draw_missile_reticle(h.reticle.x, h.reticle.y, h.reticle_radius);
  const int* w = h.weapon_status;
  draw_weapon_status(w[0], w[1], w[2], w[3], w[4], w[5]);
  draw_cockpit_texts(kAtvTexts, 0, kAtvTextsEarly, 0);
  // In the normal layout the scope is drawn whatever its switch says; the switch counts only in
  // the full view.
  if (!full || c->radar_display_on) {
    seat_scope(kAtvRadar, camera);
    clip_reset();
  }
  // The right display has to be selected in both layouts, and in the full view its switch must be
  // on as well. It has its own rectangle, so it does not depend on the scope being off.
  if (c->small_craft_display && (!full || c->nav_display_on)) {
    seat_right_display(kAtvRightDisplay, camera);
    clip_reset();
  }
  if (!full || c->left_display_on) {
    seat_left_display(kAtvLeftDisplay);
    clip_reset();
  }
  draw_cockpit_texts(kAtvTexts, kAtvTextsEarly, std::size(kAtvTexts), 0);
  if (!full) {
    seat_threat_scope(kAtvThreatScope, camera);
    clip_reset();
    draw_cockpit_lamps(kAtvLamps);
    const CraftPercents p = craft_percents(c);
    panel_gauges(kAtvGauges, p, c->gun_selection * 10, p.gun_energy);
    // Only these two readouts depend on the ATV record; the gauges above work from the general
    // percentages.
    if (const AtvRecord* r = craft_atv_record(c)) {
      draw_system_readout(kAtvReadouts[0], craft_systems_health(c->craft_slot));
      draw_system_readout(kAtvReadouts[1], r->systems[13].Condition());
    }
  }
  // The comms strip reaches across the whole screen, so any clip left by a screen or gauge is
  // cleared first.
  clip_reset();
  seat_comms(kCommsTopFromBottom);
}
