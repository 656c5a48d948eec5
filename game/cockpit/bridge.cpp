// The capital ship's bridge: its picture laid over every frame, the three screens of its
// console, the centre instruments with the status column, the carried craft down the right
// and the ship's systems down the left, each panel switched by the panel byte or a peek; and
// the personnel scan, which takes the whole screen while it is open.
#include <cmath>
#include <cstdio>

#include "cockpit/cockpit.h"
#include "cockpit/instruments.h"
#include "cockpit/layouts.h"
#include "cockpit/left_display.h"
#include "cockpit/scope.h"
#include "gfx/framebuffer.h"
#include "gfx/hudfont.h"
#include "i32/input.h"
#include "menus/menus.h"
#include "render/bitmap.h"
#include "render/scene.h"
#include "shell/language.h"
#include "shell/mainloop.h"
#include "shell/startup.h"
#include "ship/crew.h"
#include "ship/playership.h"
#include "ship/shipnode.h"
#include "terrain/terrain.h"
#include "world/craft.h"
#include "world/launchers.h"
#include "world/names.h"
#include "world/objects.h"

namespace {

// Draws the bridge in layers, from draw_bridge: the picture first, then the console screens, the
// instruments inside the view, the side columns, and the self-destruct and comms displays on top.
// An open personnel scan replaces all of that for the frame. Panels read the current craft and the
// player's ship afresh and keep nothing themselves, apart from the art slot and the scan's state.
// Positions given to the scale functions are in layout units, and `s` moves text rows when the HUD
// is hidden. Clipping is shared state, so it is reset between panels.
constexpr int kBridgeGreen = 10;
constexpr int kBridgeRed = 79;
constexpr int kBridgeAmber = 95;
constexpr int kBridgeAboard = 96;
constexpr int kBridgeWhite = 15;
constexpr int kBridgeTow = 111;
constexpr int kBridgeFlash = 4;
constexpr int kBridgeFont = 0;
constexpr int kHullSystem = 51;
constexpr int kStatusFlags = kDrawFontBottom | kDrawFontRight;

CraftRecord* bridge_craft() { return g_current_craft; }

// Here the panel bit hides, while the same bit in g_lamp_bits brings the centre back for a peek.
// The side columns work the other way: either bit shows them.
bool centre_shown(const CraftRecord* c) { return !(c->hud_style_776 & kPanelCentreHidden) || (g_lamp_bits & kPanelCentreHidden); }

void bridge_text(const char* s, int x, int y, int flags, int colour) {
  if (s && *s) drawfont_text(s, x, y, flags, kBridgeFont, colour);
}

// Scales a layout rectangle to the screen for one drawing function, then resets the clip so that
// whatever window that function set does not cut the next panel.
void bridge_screen(int x0, int x1, int y0, int y1, void (*draw)(int, int, int, int, const Matrix34&),
                   const Matrix34& camera) {
  draw(scale_x(x0), scale_x(x1), scale_y(y0), scale_y(y1), camera);
  clip_reset();
}

void bridge_centre_instruments(const CraftRecord* c, const Matrix34& camera, int s) {
  // The fly-to line over the heading tape ends at row 120, its letters from row 113 up over the
  // panel above the viewscreen (the art is laid before): the tape is not clipped to the view.
  ClipWindow view;
  // draw_bridge has clipped to the view by now; that window is put back for the instruments after
  // the tape.
  clip_save(&view);
  clip_reset();
  draw_heading_tape(320, 123, 100, c->view_shorts[2]);
  clip_restore(&view);
  draw_target_pointer(kBridgePointerOrigin, camera, kBridgePointerBox.x0, kBridgePointerBox.y0, kBridgePointerBox.x1,
                      kBridgePointerBox.y1);
  draw_pitch_ladder(241, 140, 402, 317);
  draw_speed_tape(220, 218, 80);
  draw_velocity_box(260, 380, 150, 280);
  draw_weapon_status(240, 307, 345, 307, 276, 307);
  draw_charge_dots(438, 148, 438, 278, 4);
  draw_missile_reticle(kBridgeReticle.x, kBridgeReticle.y, kBridgeReticleRadius);
  const int hud = hud_colour();
  if (c->region && c->region->surface_kind) {
    char vis[32];
    std::snprintf(vis, sizeof vis, "VIS:%4.1f km", g_planetary_visibility);
    bridge_text(vis, 217, s + 140, 0, hud);
  }
  if (fatal_lock_state()) bridge_text("FATAL", 240, s + 270, kStatusFlags, hud);
  bridge_text(thrust_text(c), 240, s + 258, kStatusFlags, hud);
}

// The list belongs to the capital ship whichever craft is current, and it holds region numbers, so
// the region's index is compared.
bool in_patrol_regions(const CraftRecord* c) {
  const DynamicObject& ship = g_craft[kCraftCapitalShip];
  if (!c->region || !ship.patrol_regions) return false;
  for (int i = 0; i < ship.patrol_region_count; ++i)
    if (ship.patrol_regions[i] == c->region->index) return true;
  return false;
}

void bridge_status_column(const CraftRecord* c, const RegionRecord* region, int s) {
  const int x = kBridgeStatusColumn.x, step = kBridgeLineStep, hud = hud_colour();
  // The column is filled from the bottom up: y starts at its lowest line and loses a step after
  // each one.
  int y = s + kBridgeStatusColumn.y;
  char line[48];
  const int tmcd = tmcd_ready(c);
  if (c->cloak_level > 0) {
    const int units = g_player_ship ? g_player_ship->ItemCount(kItemCloakUnit) : 0;
    // Cloak time left in milliseconds: the open unit's timer plus 6 seconds for each spare unit,
    // or 24 with the TMCD ready. Three units and 2500 ms make 20500, shown as 00:20; with the TMCD
    // they make 74500, shown as 01:14. The 64-bit product keeps a large stock from overflowing.
    const int64_t t = int64_t{units} * (tmcd ? 24000 : 6000) + c->cloak_timer;
    // At ten seconds or less the line itself blinks.
    if (t > 10000 || g_slow_blink == 1) {
      std::snprintf(line, sizeof line, "CLOAK %02d%c%02d", static_cast<int>(t / 1000 / 60), g_slow_blink ? '$' : ':',
                    static_cast<int>(t / 1000 % 60));
      bridge_text(line, x, y, kStatusFlags, hud);
    }
  } else {
    bridge_text("CLOAK --:--", x, y, kStatusFlags, hud);
  }
  // The bar remains after the cloak drops, until the radiation is gone. It takes a percentage:
  // 200000 / 4000 is 50.
  if (c->cloak_level > 0 || c->radiation != 0) bar_gauge(x - 41, y + 3, 4, c->radiation / 4000, 1, 2, 1);
  bridge_text("TMCD", x - 75, y, kDrawFontBottom, tmcd ? kBridgeGreen : has_tmcd() ? kBridgeAboard : kLampDark);
  y -= step;
  std::snprintf(line, sizeof line, "EP:%d", g_player_ship ? static_cast<int>(g_player_ship->career_points) : 0);
  bridge_text(line, x, y, kStatusFlags, hud);
  y -= step;
  bridge_text(player_rank_name(), x, y, kStatusFlags, hud);
  y -= step;
  // Without a player ship the alert counts as state 1, green. Any state other than 1 or 2 gives
  // the flashing colour, drawn in one blink phase.
  const int alert = g_player_ship ? g_player_ship->alert_state : 1;
  const int sas = alert == 1 ? kBridgeGreen : alert == 2 ? kBridgeAmber : kBridgeFlash;
  if (sas != kBridgeFlash || g_blink == 1) bridge_text("SAS", x - 16, y, kStatusFlags, sas);
  bridge_text("CAS", x, y, kStatusFlags, kBridgeGreen);
  y -= step;
  bridge_text(time_compression_text(), x, y, kStatusFlags, hud);
  y -= step;
  // This line uses up a row just when it is shown, so the lines above it move up a step in debug
  // runs.
  if (debug_log(0) && region) {
    std::snprintf(line, sizeof line, "%d", region->object_count);
    bridge_text(line, x, y, kStatusFlags, hud);
    y -= step;
  }
  if (g_slow_blink == 0 && in_patrol_regions(c)) bridge_text("PZ", x, y, kStatusFlags, kBridgeAmber);
  // The row is given up whether or not PZ is lit, which keeps the hat mode text from jumping as it
  // blinks.
  y -= step;
  bridge_text(hat_mode_text(), x, y, kStatusFlags, hud);
}

// Read with slot - 1, so slot 1 is IC-1 and slot 12 is AV-4; the order must match the craft slots.
const char* const kCraftListNames[kAtvLast] = {"IC-1", "IC-2", "IC-3", "IC-4", "SC-1", "SC-2",
                                               "SC-3", "SC-4", "AV-1", "AV-2", "AV-3", "AV-4"};

void bridge_craft_list(int s) {
  const int x = kBridgeCraftList.x, step = kBridgeLineStep;
  int y = s + kBridgeCraftList.y + 2 * step;
  bridge_text("DH", x, y, kDrawFontRight, kBridgeWhite);
  for (int slot = kInterceptorFirst; slot <= kAtvLast; ++slot) {
    y += step;
    bridge_text(kCraftListNames[slot - 1], x, y, kDrawFontRight, craft_status_colour(slot));
  }
  y += step;
  char clock[64];
  clock_text(clock);
  bridge_text(clock, x, y, kDrawFontRight, hud_colour());
}

// Value text at (32, y) and the bar at (50, y - 1) of a system line.
void system_value(int y, int value, int colour) {
  char text[16];
  std::snprintf(text, sizeof text, "%03d", value);
  bridge_text(text, 32, y, 0, colour);
}
void system_bar(int y, int percent, int ramp = 0) { bar_gauge(50, y - 1, 7, percent, 1, 2, ramp); }
int lamp(bool lit, int colour = kBridgeGreen) { return lit ? colour : kLampDark; }
// Three states: green when ready, a second colour when aboard but not ready, dark when absent.
int device_colour(int ready, int aboard) { return ready ? kBridgeGreen : aboard ? kBridgeAboard : kLampDark; }

void bridge_system_column(const CraftRecord* c, const RegionRecord* region, int s) {
  const int step = 15;
  int y = s + 118;
  const CraftPercents p = craft_percents(c);
  // Holds y by reference, so a label lands on the current row after each y += step. The x is the
  // text's right edge, which lets two or three lamps share a row.
  auto label = [&](const char* text, int colour, int x = 29) { bridge_text(text, x, y, kDrawFontRight, colour); };
  // 1: the drive's fuel.
  label("NRE", lamp(c->drive_engaged != 0));
  system_bar(y, bridge_fuel_level(g_player_ship ? g_player_ship->ItemCount(kItemFuel) : 0, c->drive_energy), 2);
  y += step;
  // 2: the solar reactor's charge, the sun power the ship's systems update derives each frame
  // (0-100); the energy pool is the nuclear reactor's output.
  label("SRE", kBridgeGreen);
  system_bar(y, c->sun_power);
  y += step;
  // 3: shields.
  const int she = p.shield_setting == 0 || c->shield <= 25 ? kBridgeRed : kBridgeGreen;
  label("SHE", she);
  if (c->shield_max != 0) {
    system_value(y, p.shield_setting, she);
    if (p.shield_setting != 0) system_bar(y, p.shield);
  }
  y += step;
  // 4: guns, or the special weapon while it is aimed.
  const bool pad = random_weapon_ready(c) && c->gun_aim_mode;
  const int guns = c->gun_selection == 0 ? kLampDark : c->armed ? kBridgeGreen : kBridgeRed;
  label(pad ? "PAD" : "IOD", guns);
  if (!pad) {
    // The setting is shown times ten: selection 3 reads 030.
    system_value(y, c->gun_selection * 10, guns);
    if (c->armed && c->gun_selection) system_bar(y, p.gun_energy);
  }
  y += step;
  // 5: turrets.
  const bool turrets_on = c->weapon_selection != 0 && c->p_key_mode;
  const int pta = !turrets_on ? kLampDark : c->armed ? kBridgeGreen : kBridgeRed;
  label("PTA", pta);
  system_value(y, c->weapon_selection * 10, pta);
  if (c->armed && turrets_on) {
    // Offset from the row and thickness of each turret's bar, so that three thin bars fit in the
    // space of one system line.
    const int rows[3][2] = {{-2, 2}, {2, 1}, {5, 2}};
    for (int i = 0; i < 3; ++i) bar_gauge(50, y + rows[i][0], rows[i][1], bridge_turret_readiness(c, i), 1, 2, 0);
  }
  y += step;
  // 6: armour.
  label("ARM", c->armour > 25 ? kBridgeGreen : kBridgeRed);
  if (c->armour_max != 0) system_bar(y, p.armour);
  y += step;
  // 7: the hull.
  const ShipSystem* hull = g_player_ship ? g_player_ship->System(kHullSystem) : nullptr;
  // No hull system reads as condition 0: a red label and an empty bar.
  const int hull_condition = hull ? hull->Condition() : 0;
  label("HUL", hull_condition > 25 ? kBridgeGreen : kBridgeRed);
  system_bar(y, hull_condition);
  y += step;
  // 8-9: the EMD and the tow beam.
  label("EMD", lamp((c->object_flags & kObjectEmd) && g_slow_blink == 0));
  y += step;
  label("TRB", lamp(c->tow != nullptr, kBridgeTow));
  y += step;
  // 10-13: devices, target and autopilot lamps, warnings.
  label("HSD", device_colour(hsd_ready(c), has_hsd()));
  label("ENM", device_colour(enm_ready(c), has_enm()), 55);
  y += step;
  label("IFF", lamp(target_friendly_lamp()));
  label("SOS", lamp(target_sos_lamp()), 54);
  y += step;
  label("A/P", lamp(autopilot_lamp()));
  bridge_text(c->control_mode & 2 ? "AI" : "DIRECT", 31, y, 0, kBridgeGreen);
  y += step;
  label("TRK", lamp(c->warn_shots != 0, kBridgeRed));
  label("LCK", lamp(c->warn_aimed != 0, kBridgeRed), 54);
  label("LNH", lamp(c->warn_locks != 0, kBridgeRed), 79);
  // The last line names the region passed in, or the craft's own when none was given.
  y += step;
  // 14: where the ship is.
  if (const RegionRecord* r = region ? region : c->region)
    bridge_text(name_without_z(r->locale_name), 46, y, kDrawFontCentreX, hud_colour());
}

// Lays the bridge picture over the frame, loading it into the art slot the first time.
void bridge_art() {
  // The art slot doubles as the loaded mark: once filled, later frames just lay the picture down,
  // and a failed load is tried again on the next frame.
  if (!g_cockpit_art_image) {
    g_cockpit_art_image = cockpit_load_art("DHBRIDGE.PCX");
    gl_build_see_through_spans(nullptr);
  }
  if (g_cockpit_art_image) gl_overlay_image2(g_cockpit_art_image, 0);
}

// "%03d" of a value; the scan writes two for every person aboard, so the usual 0-999 skip the
// formatter.
void perscan_number(char (&out)[16], int value) {
  if (value < 0 || value > 999) {
    std::snprintf(out, sizeof out, "%03d", value);
    return;
  }
  // Pads as the formatter would: 47 gives '0', '4', '7' and the closing zero.
  out[0] = char('0' + value / 100);
  out[1] = char('0' + value / 10 % 10);
  out[2] = char('0' + value % 10);
  out[3] = 0;
}

// The scan's mouse states: it closes on a click, not on the one that opened it.
void perscan_step_state() {
  const int left = g_mouse_buttons & 1;
  // Opened waits for all buttons to be up, Shown for a left click, and Closing for the release, so
  // the closing click is used up here. Any state not listed starts the scan as Opened. Since
  // draw_bridge takes nonzero as open, kPerscanClosed has to be 0.
  switch (g_perscan_state) {
    case kPerscanOpened: if (g_mouse_buttons == 0) g_perscan_state = kPerscanShown; break;
    case kPerscanShown: if (left) g_perscan_state = kPerscanClosing; break;
    case kPerscanClosing: if (g_mouse_buttons == 0) g_perscan_state = kPerscanClosed; break;
    default: g_perscan_state = kPerscanOpened; break;
  }
}

// A range of person slots, both ends included, with the translation keys for its heading and for
// the text shown when nobody is listed.
struct PerscanSection {
  int first, last;
  const char* header;
  const char* empty;
};
constexpr PerscanSection kPerscanSections[] = {
    {77, 116, "PERSCAN_MARINES", "PERSCAN_NO_MARINES"},
    {117, 156, "PERSCAN_GUESTS", "PERSCAN_NO_GUESTS"},
    {157, 196, "PERSCAN_PRISONERS", "PERSCAN_NO_PRISONERS"},
    {197, 236, "PERSCAN_INTRUDERS", "PERSCAN_NO_INTRUDERS"},
};
// The crew's fixed groups: officers, pilots, medics, system and flight engineers.
constexpr int kPerscanGroups[][2] = {{0, 8}, {9, 16}, {57, 76}, {17, 36}, {37, 56}};

void personnel_scan() {
  // The state moves before the drawing, so the frame in which the scan closes still shows it.
  perscan_step_state();
  clip_reset();
  int x = 1, y = 1;
  for (const auto& group : kPerscanGroups) {
    for (int slot = group[0]; slot <= group[1]; ++slot) {
      perscan_person_line(1, x, y, slot);
      // The row advances even when the slot drew nothing, so each crew slot keeps its fixed place
      // on the left. The sections on the right close up instead, moving on just for lines that
      // were drawn.
      y += kPerscanRow;
    }
    y += 3;
  }
  x = kPerscanRightColumn, y = 1;
  for (const PerscanSection& section : kPerscanSections) {
    perscan_next_section(x, y);
    drawfont_text(translate(section.header), x, y, 0, kPerscanFont, hud_colour());
    perscan_next_line(x, y);
    bool any = false;
    for (int slot = section.first; slot <= section.last; ++slot)
      if (perscan_person_line(0, x, y, slot)) {
        any = true;
        perscan_next_line(x, y);
      }
    if (!any) {
      // Leaves a blank row between the heading and the message; the two steps after the message
      // leave another before the next section.
      perscan_next_line(x, y);
      drawfont_text(translate(section.empty), x, y, 0, kPerscanFont, hud_colour());
      perscan_next_line(x, y);
      perscan_next_line(x, y);
    }
  }
}

}  // namespace

int target_sos_lamp() {
  const CraftRecord* c = bridge_craft();
  // The flag test has to come before the cast below, as a target need not be a DynamicObject. The
  // lamp blinks, lit in the zero phase.
  if (g_slow_blink != 0 || !c || !c->hud_target || !(c->hud_target->flags & kObjectFlagDynamic)) return 0;
  // The distress byte carries the SOS; the disabled byte would light it for every wreck.
  return static_cast<const DynamicObject*>(c->hud_target)->distress & 1;
}

int fatal_lock_state() {
  const CraftRecord* c = bridge_craft();
  // Applies to an armed capital ship alone; mount 0 is not looked at in the loop below.
  if (!c || !c->kind_capital_ship || !c->armed || !c->mounts) return 0;
  // Launcher slot 0 is a real slot: only an empty mount has none.
  for (int i = 1; i < kCapitalShipMounts; ++i)
    if (c->mounts[i].slot != kMountEmpty && c->mounts[i].lock_state == 2 && c->mounts[i].locked_target) return 1;
  return 0;
}

// The level is logarithmic, so that a small stock still shows: one full unit gives 5, 500 units
// give 63, and 25000 or more give 100. The open unit counts as a fraction out of 10000.
int bridge_fuel_level(int units, int32_t open_unit) {
  const double v = (double(units) * 10000 + open_unit) / 10000;
  // An empty stock returns here, before the logarithm, which has no value at 0.
  if (v <= 0) return 0;
  const double level = 5 + 95 * std::log(v) / std::log(25000.0);
  return static_cast<int>(level > 100 ? 100 : level);
}

int bridge_turret_readiness(const CraftRecord* c, int turret) {
  if (!c->turrets || !c->object_class || turret >= c->object_class->turret_count) return 0;
  const int64_t interval = c->object_class->gun_interval_ms;
  // A turret class without a fire interval never waits.
  if (interval <= 0) return 100;
  // The share of the firing interval already waited: a timer of 500 against an interval of 2000
  // gives 100 - 25 = 75. A timer longer than the interval would go below 0, hence the clamp. The
  // product is 64-bit so that a long timer cannot overflow.
  const int64_t r = 100 - int64_t{c->turrets[turret].fire_timer} * 100 / interval;
  return static_cast<int>(r < 0 ? 0 : r > 100 ? 100 : r);
}

// Moves the caller's own position, going to the top of the next column when the row would run off
// the bottom of the screen.
void perscan_next_line(int& x, int& y) {
  y += kPerscanRow;
  if (y + 5 > g_screen_height) y = 1, x += kPerscanColumnStep;
}

void perscan_next_section(int& x, int& y) {
  // Keeps a heading off the foot of a column: with 30 pixels or fewer left, the section starts in
  // the next one.
  if (y + 30 >= g_screen_height) y = 1, x += kPerscanColumnStep;
}

// Returns 1 when a line was drawn. All the tests come before the first text, so a 0 means nothing
// is on screen and the caller may reuse the row.
int perscan_person_line(int show_title, int x, int y, int slot) {
  if (!g_player_ship) return 0;
  const CrewMember* person = g_player_ship->Person(static_cast<int16_t>(slot));
  if (!person || !person->IsActive()) return 0;
  const ShipNode* where = person->Location();
  if (!where || !where->Name()) return 0;
  const char* post = g_player_ship->PostText(static_cast<int16_t>(slot));
  if (!post) return 0;
  char number[16];
  if (show_title) {
    if (const char* title = g_player_ship->PersonTitle(static_cast<int16_t>(slot)))
      drawfont_text(title, x, y, 0, kPerscanFont, kBridgeWhite);
    // The title's space is kept even when the person has none, so the columns line up. From x = 1
    // the life figure ends at 81, fatigue starts at 84, the location at 100 and the post at 180;
    // without titles the same columns begin 70 further left.
    x += 80;
  } else {
    x += 10;
  }
  perscan_number(number, person->Life());
  drawfont_text(number, x, y, kDrawFontRight, kPerscanFont, person->LifeColour());
  x += 3;
  perscan_number(number, person->FatigueFactor());
  drawfont_text(number, x, y, 0, kPerscanFont, person->FatigueColour());
  x += 16;
  drawfont_text(where->Name(), x, y, 0, kPerscanFont, person->DisplayColour());
  x += 80;
  drawfont_text(post, x, y, 0, kPerscanFont, person->PostColour());
  return 1;
}

void draw_bridge(const Matrix34& camera, RegionRecord* region) {
  if (g_perscan_state) {
    personnel_scan();
    return;
  }
  const int layout = g_hud_hidden ? 1 : 0;
  const int s = layout ? kBridgeFullViewShift : 0;
  // Shared with drawing code that is not handed `s`, so it has to be set before any panel is
  // drawn.
  g_hud_shift_y = s;
  const LayoutRect& view = kBridgeView[layout];
  set_view_rect(scale_x(view.x0), scale_x(view.x1), scale_y(view.y0), scale_y(view.y1));
  // The picture goes down before the panels, which would otherwise be covered by it; the full view
  // has none.
  if (!layout) bridge_art();
  CraftRecord* c = bridge_craft();
  // A running self-destruct count removes the steering tunnel, the centre instruments and the
  // status column, while the screens and side columns stay.
  const bool countdown = g_self_destruct_ms > 0;
  const bool centre = c && centre_shown(c);
  if (!countdown && centre) draw_steering_tunnel(camera);
  clip_reset();
  const int top = kBridgeScreenTop[layout], bottom = kBridgeScreenBottom;
  if (c && c->radar_display_on)
    bridge_screen(kBridgeRadarColumns.x0, kBridgeRadarColumns.x1, top, bottom, draw_radar_scope, camera);
  bridge_screen(kBridgeRightDisplayColumns.x0, kBridgeRightDisplayColumns.x1, top, bottom, draw_right_display,
                camera);
  if (c && c->left_display_on)
    left_mfd_draw(scale_x(kBridgeLeftDisplayColumns.x0), scale_x(kBridgeLeftDisplayColumns.x1), scale_y(top),
                  scale_y(bottom));
  clip_reset();
  cockpit_click();
  if (c && !countdown) {
    // The centre instruments and the status column must stay inside the view; the reset after them
    // frees the side columns, which are drawn unclipped.
    clip_to_view();
    if (centre) {
      bridge_centre_instruments(c, camera, s);
      bridge_status_column(c, region, s);
    }
  }
  clip_reset();
  if (c) {
    // The panel byte and the peek bits are joined, so a peek can add a column but not hide one.
    const uint8_t panels = c->hud_style_776 | g_lamp_bits;
    if (panels & kPanelCraftList) bridge_craft_list(s);
    if (panels & kPanelSystemColumn) bridge_system_column(c, region, s);
  }
  draw_self_destruct();
  clip_reset();
  commlink_draw(0, g_screen_width - 1, scale_y(kBridgeComms.y0), scale_y(kBridgeComms.y1));
}
