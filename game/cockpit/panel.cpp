// The lamps, readouts, gauges and small texts of the craft cockpits' panels, shared by the
// interceptor, shuttle, ATV and turret seats and the bridge. All read the current craft.
#include <cstdio>

#include "ai/ai.h"
#include "cockpit/cockpit.h"
#include "cockpit/layouts.h"
#include "cockpit/scope.h"
#include "gfx/framebuffer.h"
#include "gfx/gauges.h"
#include "gfx/hudfont.h"
#include "gfx/palette.h"
#include "render/scene.h"
#include "shell/keys.h"
#include "shell/mainloop.h"
#include "ship/playership.h"
#include "terrain/terrain.h"
#include "world/alliance.h"
#include "world/craft.h"
#include "world/launchers.h"
#include "world/names.h"
#include "world/objects.h"

namespace {

// Turns the state of g_current_craft into the lamps, numbers, gauges and short texts of a cockpit
// panel. The layout tables passed in say where an item goes, and the code here decides what it
// shows. For lamps, draw_cockpit_lamps asks cockpit_lamp_colour for each entry, which either reads
// the craft or calls one of the lamp functions. Texts take a similar path through
// draw_cockpit_texts, and readouts pick a colour from their value before panel_readout draws them.
// Flashing comes from the shared phases g_slow_blink and g_blink, so items using the same phase
// flash together.
constexpr int kLampLit = 79;
constexpr int kLampCaution = 95;
constexpr int kLampGreen = 10;
constexpr int kLampWeapon = 4;
constexpr int kReadoutGood = 10;
constexpr int kReadoutFair = 95;
constexpr int kReadoutLow = 79;
constexpr int kReadoutFont = 0;

bool panel_on_surface(const CraftRecord* c) { return c && c->region && c->region->surface_kind; }

// The lowest condition of n systems, starting from 100.
int panel_lowest(const ShipSystem* systems, int n) {
  int lowest = 100;
  for (int i = 0; i < n; ++i)
    if (systems[i].Condition() < lowest) lowest = systems[i].Condition();
  return lowest;
}

}  // namespace

// Maps a craft slot to its record by subtracting the first slot of its kind, so slot
// kInterceptorFirst + 2 gives interceptors[2]. The range test must come first, as it keeps the
// index inside the array. Callers have to handle null, which also covers a missing player ship.
const InterceptorRecord* craft_interceptor_record(const CraftRecord* c) {
  if (!g_player_ship || !c || c->craft_slot < kInterceptorFirst || c->craft_slot > kInterceptorLast) return nullptr;
  return &g_player_ship->interceptors[c->craft_slot - kInterceptorFirst];
}
const ShuttleRecord* craft_shuttle_record(const CraftRecord* c) {
  if (!g_player_ship || !c || c->craft_slot < kShuttleFirst || c->craft_slot > kShuttleLast) return nullptr;
  return &g_player_ship->shuttles[c->craft_slot - kShuttleFirst];
}
const AtvRecord* craft_atv_record(const CraftRecord* c) {
  if (!g_player_ship || !c || c->craft_slot < kAtvFirst || c->craft_slot > kAtvLast) return nullptr;
  return &g_player_ship->atvs[c->craft_slot - kAtvFirst];
}

int spare_lamp_state() { return 0; }

// Returns a colour, unlike the lamp functions that return 0 or 1, so cockpit_lamp_colour passes it
// on as it is.
int craft_damage_lamp() {
  if (g_slow_blink) return kLampDark;
  const CraftRecord* c = g_current_craft;
  // Stays at 100 when the craft has no matching record, which leaves the lamp dark.
  int lowest = 100;
  if (!c) return kLampDark;
  if (c->kind_interceptor) {
    if (const InterceptorRecord* r = craft_interceptor_record(c)) lowest = panel_lowest(r->systems, kInterceptorSystems);
  } else if (c->kind_shuttle) {
    if (const ShuttleRecord* r = craft_shuttle_record(c)) lowest = panel_lowest(r->systems, kShuttleSystems);
  } else if (c->kind_atv) {
    if (const AtvRecord* r = craft_atv_record(c)) lowest = panel_lowest(r->systems, kAtvSystems);
  }
  // The worst system decides: 25 gives kLampLit, 26 to 89 give kLampCaution, and 90 or more is
  // dark.
  if (lowest < 26) return kLampLit;
  if (lowest < 90) return kLampCaution;
  return kLampDark;
}

int interceptor_fuel_lamp() {
  const InterceptorRecord* r = craft_interceptor_record(g_current_craft);
  // The test of r must stay first: a record is found only for a craft that exists, so
  // g_current_craft can be read after it.
  if (!r || !g_current_craft->kind_interceptor || g_slow_blink) return kLampDark;
  // A charge of 19 gives kLampLit, 20 to 64 give kLampCaution, and from 65 the lamp is dark.
  if (r->reactor_charge < 20) return kLampLit;
  if (r->reactor_charge < 65) return kLampCaution;
  return kLampDark;
}

int target_friendly_lamp() {
  const CraftRecord* c = g_current_craft;
  return g_slow_blink == 0 && c && c->hud_target && object_is_friendly(c, c->hud_target) ? 1 : 0;
}

// Tests bit 0 of control_mode and is 1 only in one blink phase. The A/P text uses it too, so lamp
// and text flash in step.
int autopilot_lamp() {
  const CraftRecord* c = g_current_craft;
  return c && (c->control_mode & 1) && g_blink == 1 ? 1 : 0;
}

int damage_warning_lamp() {
  const CraftRecord* c = g_current_craft;
  // Only own craft have systems; any other slot would read as health 0.
  if (!c || c->craft_slot < kCraftCapitalShip || c->craft_slot > kAtvLast) return 0;
  return craft_systems_health(c->craft_slot) <= 15 && g_slow_blink == 0 ? 1 : 0;
}

int cockpit_lamp_colour(CockpitLamp lamp) {
  const CraftRecord* c = g_current_craft;
  if (!c) return kLampDark;
  bool lit = false;
  // Used by the cases that set no colour of their own. kDamage and kFuel bypass both variables by
  // returning a finished colour.
  int colour = kLampLit;
  switch (lamp) {
    case CockpitLamp::kTrack: lit = c->warn_shots != 0; break;
    case CockpitLamp::kLock: lit = c->warn_aimed && g_slow_blink == 0; break;
    case CockpitLamp::kLaunch: lit = c->warn_locks && g_blink == 1; break;
    // The comma sets the colour whether or not the lamp is lit, which has no effect on an unlit
    // lamp because the last line then returns kLampDark.
    case CockpitLamp::kEmd: lit = (c->object_flags & kObjectEmd) && g_slow_blink == 0, colour = kLampGreen; break;
    case CockpitLamp::kIff: lit = target_friendly_lamp(), colour = kLampGreen; break;
    case CockpitLamp::kSpare: lit = spare_lamp_state(); break;
    case CockpitLamp::kDamage: return craft_damage_lamp();
    case CockpitLamp::kFuel: return interceptor_fuel_lamp();
    case CockpitLamp::kDamageWarning: lit = damage_warning_lamp(); break;
    case CockpitLamp::kLaunchersEmpty: lit = craft_launchers_empty(c, 1, 0) != 0; break;
    case CockpitLamp::kGunSystem: {
      const InterceptorRecord* r = craft_interceptor_record(c);
      lit = r && r->systems[11].Condition() < 10 && g_slow_blink == 0, colour = kLampWeapon;
      break;
    }
    case CockpitLamp::kTowBeam: lit = c->tow != nullptr, colour = kLampGreen; break;
    // Compares raw units, not percent: craft_percents takes 30000 as full, so 50 is under 0.2
    // percent.
    case CockpitLamp::kGunEnergy: lit = c->weapon_energy < 50 && g_slow_blink == 0, colour = kLampWeapon; break;
  }
  return lit ? colour : kLampDark;
}

// Unlit lamps are filled as well, in kLampDark, so a lamp that goes out is painted over.
void draw_cockpit_lamps(std::span<const LayoutLamp> lamps) {
  for (const LayoutLamp& l : lamps)
    gl_fill_rect(scale_x(l.box.x0), scale_y(l.box.y0), scale_x(l.box.x1), scale_y(l.box.y1),
                 cockpit_lamp_colour(l.lamp), 0);
}

void shade_view_rect() {
  const CraftRecord* c = g_current_craft;
  if (!c || !c->shade_view || g_external_camera) return;
  // Elements 0 and 1 are a pair of opposite edges, each pushed outward by 23. Element 2 moves out
  // by 25 and element 3 stays where it is.
  grey_panel(g_view_rect[0] - 23, g_view_rect[2] - 25, g_view_rect[1] + 23, g_view_rect[3]);
}

const char* flight_mode_text() {
  const CraftRecord* c = g_current_craft;
  if (!c) return "";
  // The order sets the priority: a disengaged drive hides every other mode, and over a surface the
  // landing action wins over being landed.
  if (!c->drive_engaged) return "XXXX";
  if (panel_on_surface(c)) {
    if (c->action == kActionLand) return "LAND";
    if (c->landed) return "TAXI";
  }
  switch (c->hover) {
    case 0: return "FTOL";
    case 1: return "VTOL";
    case 3: return "BRAKE";
    default: return "----";
  }
}

// Needs a craft, which draw_cockpit_texts has checked. The forward key wins over retro thrust, and
// null means there is nothing to draw.
const char* thrust_text(const CraftRecord* c) {
  if (c->forward_thrust & kForwardThrustKey) return "A/B";
  return c->retro_thrust ? "R/R" : nullptr;
}

const char* hat_mode_text() {
  switch (g_joystick.mode_a) {
    case 0: return "HAT: VIEW";
    case 1: return "HAT: TGT";
    default: return "";
  }
}

// Multiplies in 64 bits before dividing, so 32-bit inputs cannot overflow and fractions are
// dropped: 2 of 3 gives 66. A maximum of 0 gives 0 instead of a division by zero.
int percent_of(int64_t value, int64_t maximum) {
  return maximum == 0 ? 0 : static_cast<int>(100 * value / maximum);
}

CraftPercents craft_percents(const CraftRecord* c) {
  if (!c) return {};
  constexpr int64_t kEnergyFull = 32768, kGunEnergyFull = 30000;
  // An energy_pool of 16384 gives 50, as does a weapon_energy of 15000. The shield setting and the
  // shield itself share shield_max as their scale.
  return {percent_of(c->energy_pool, kEnergyFull), percent_of(c->weapon_energy, kGunEnergyFull),
          percent_of(c->shield_setting, c->shield_max), percent_of(c->shield, c->shield_max),
          percent_of(c->armour, c->armour_max)};
}

int percent_readout_colour(int value) {
  if (value >= 65) return kReadoutGood;
  if (value >= 20) return kReadoutFair;
  // Colour 0 is also what panel_readout fills the box with, so a value below 20 flashes by
  // vanishing into its background.
  return g_slow_blink == 0 ? kReadoutLow : 0;
}

// Uses other limits than the percent readout, 90 and 15, and does not flash.
int system_readout_colour(int value) {
  if (value >= 90) return kReadoutGood;
  if (value >= 15) return kReadoutFair;
  return kReadoutLow;
}

namespace {

void panel_readout(const LayoutReadout& r, int value, int colour) {
  // Clears the box first, or the new digits would be drawn over the old ones.
  gl_fill_rect(scale_x(r.box.x0), scale_y(r.box.y0), scale_x(r.box.x1), scale_y(r.box.y1), 0, 0);
  char text[16];
  std::snprintf(text, sizeof text, "%03d", value);
  drawfont_text(text, scale_x(r.point.x), scale_y(r.point.y), kDrawFontCentreX | kDrawFontCentreY, kReadoutFont,
                colour);
}

}  // namespace

void draw_percent_readout(const LayoutReadout& r, int value) { panel_readout(r, value, percent_readout_colour(value)); }
void draw_system_readout(const LayoutReadout& r, int value) { panel_readout(r, value, system_readout_colour(value)); }

void draw_segment_gauge(const SegmentGauge& g, int p1, int p2) {
  // Packs the count, width and height, then one x, y pair per segment: segment 2 lands in elements
  // 7 and 8.
  int descriptor[3 + 2 * kGaugeSegments] = {kGaugeSegments, g.width, g.height};
  for (int i = 0; i < kGaugeSegments; ++i) {
    descriptor[3 + 2 * i] = g.origins[i].x;
    descriptor[4 + 2 * i] = g.origins[i].y;
  }
  gl_segment_bar(descriptor, p1, p2);
}

// Draws the entries from first up to but not including end, cut off at the length of the table,
// with shift added to each y.
void draw_cockpit_texts(std::span<const LayoutText> texts, size_t first, size_t end, int shift) {
  CraftRecord* c = g_current_craft;
  if (!c) return;
  const int colour = hud_colour();
  // Skips null and empty strings, which lets the text functions return either to say that nothing
  // is shown.
  auto put = [&](const char* s, const LayoutText& t) {
    if (s && *s) drawfont_text(s, t.x, t.y + shift, t.flags, kReadoutFont, colour);
  };
  for (size_t i = first; i < end && i < texts.size(); ++i) {
    const LayoutText& t = texts[i];
    switch (t.role) {
      case TextRole::kCaption: put(t.longest, t); break;
      case TextRole::kFlightMode: put(flight_mode_text(), t); break;
      case TextRole::kRange: {
        // The speed's place is taken from the entry right after the range, even if that lies at or
        // past end, so the two must stay neighbours in the layout. A range in last position lends
        // its own place.
        const LayoutText& speed = i + 1 < texts.size() ? texts[i + 1] : t;
        draw_target_readouts(c->hud_target, t.x, t.y + shift, t.flags, speed.x, speed.y + shift, speed.flags, colour);
        break;
      }
      case TextRole::kSpeed: break;  // drawn with the range
      case TextRole::kControl: put(c->control_mode & 2 ? "AI" : "DIRECT", t); break;
      case TextRole::kAutopilot: put(autopilot_lamp() ? "A/P" : nullptr, t); break;
      case TextRole::kThrust: put(thrust_text(c), t); break;
      case TextRole::kVisibility:
        if (panel_on_surface(c)) {
          char s[32];
          std::snprintf(s, sizeof s, "VIS:%4.1f km", g_planetary_visibility);
          put(s, t);
        }
        break;
      case TextRole::kHat: put(hat_mode_text(), t); break;
      case TextRole::kCraftName: put(object_name(c), t); break;
      case TextRole::kTime: put(time_compression_text(), t); break;
      case TextRole::kInstrument: break;
    }
  }
}
