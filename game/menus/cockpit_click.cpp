/*
 * Turns the mouse position and buttons into cockpit actions. cockpit_click copies the mouse state,
 * finds the area under the pointer in the table that fits the current craft and view, and offers
 * the mouse to an open menu first. With no menu open, a new left press runs the action for the
 * area's id, which may open a menu, inject a key or change the craft. The area is then highlighted
 * or gets its status panel. Actions pass their context to the menus through globals such as
 * cmd_craft and pending_order, filled in before the menu opens. The remaining helpers build
 * tab-separated object lines and ready craft for orders.
 */
#include "menus/cockpit_click.h"

#include <array>
#include <cstdio>

#include "cockpit/cockpit.h"
#include "ai/ai.h"
#include "gfx/framebuffer.h"
#include "i32/input.h"
#include "menus/menu_orders.h"
#include "menus/menuprocs.h"
#include "menus/menus.h"
#include "render/scene.h"
#include "shell/keys.h"
#include "shell/mainloop.h"
#include "world/craft.h"
#include "world/craftlaunch.h"
#include "world/craftsystems.h"
#include "world/launchers.h"
#include "world/names.h"
#include "world/regions.h"
#include "world/world.h"

int g_prev_buttons = 0;

namespace {

// Takes both x values before both y values, while the record stores x0, y0, x1, y1; mixing up the
// two orders still compiles.
constexpr CockpitHotspot button(int id, int x0, int x1, int y0, int y1, uint8_t panel, int s0 = 0, int s1 = 0) {
  return {kHotspotButton, id, x0, y0, x1, y1, s0, s1, panel, {}};
}
// Only the top edge gets a shift. An area from 324 to 479 with a shift of 18 becomes 342 to 479 in
// the HUD-hidden layout, so it shrinks instead of moving.
constexpr CockpitHotspot area(int id, int x0, int x1, int y0, int y1, int s0) {
  return {kHotspotOutline, id, x0, y0, x1, y1, s0, 0, 0, {}};
}
// The commlink strip along the bottom of every cockpit but the bridge.
constexpr CockpitHotspot kCommsStrip = button(kHotspotComms, 0, 639, 470, 479, 0);

// Order matters where boxes touch, since the first match wins. Button 1 includes x = 14, where
// buttons 4, 5 and 6 begin, so a point at (14, 180) belongs to button 1.
constexpr CockpitHotspot kBridge[] = {
    button(1, 0, 14, 148, 289, 2, 22, 22),     button(2, 15, 46, 148, 154, 2, 22, 22),
    button(3, 16, 46, 163, 169, 2, 22, 22),    button(4, 14, 46, 178, 184, 2, 22, 22),
    button(5, 14, 28, 223, 229, 2, 22, 22),    button(6, 14, 28, 238, 244, 2, 22, 22),
    button(51, 15, 28, 253, 259, 2, 22, 22),   button(8, 16, 28, 283, 289, 2, 22, 22),
    button(9, 32, 60, 283, 289, 2, 22, 22),    button(10, 628, 639, 131, 137, 1, 22, 22),
    button(11, 623, 639, 144, 150, 1, 22, 22), button(12, 623, 639, 157, 163, 1, 22, 22),
    button(13, 623, 639, 170, 176, 1, 22, 22), button(14, 623, 639, 183, 189, 1, 22, 22),
    button(15, 622, 639, 196, 202, 1, 22, 22), button(16, 622, 639, 209, 215, 1, 22, 22),
    button(17, 622, 639, 222, 228, 1, 22, 22), button(18, 622, 639, 235, 242, 1, 22, 22),
    button(19, 621, 639, 248, 254, 1, 22, 22), button(20, 621, 639, 261, 267, 1, 22, 22),
    button(21, 621, 639, 274, 280, 1, 22, 22), button(22, 621, 639, 287, 293, 1, 22, 22),
    button(26, 381, 429, 300, 306, 4, 22, 22), button(27, 204, 236, 212, 224, 4, 22, 22),
    button(28, 311, 329, 121, 130, 4, 22, 22), button(45, 0, 639, 0, 7, 0),
    area(23, 0, 199, 324, 479, 18),            area(24, 220, 419, 324, 479, 18),
    area(25, 440, 639, 324, 479, 18),
};

constexpr CockpitHotspot kShuttle[] = {
    button(29, 404, 419, 188, 194, 0, 84, 84), button(31, 404, 427, 198, 204, 0, 84, 84),
    button(30, 404, 423, 208, 214, 0, 84, 84), button(32, 404, 427, 218, 224, 0, 84, 84),
    button(33, 404, 432, 228, 234, 0, 84, 84), kCommsStrip,
};

// Shares ids 30, 32 and 33 with the shuttle table; run_action picks the menu by the kind of craft.
constexpr CockpitHotspot kVehicle[] = {
    button(34, 441, 476, 213, 219, 0), button(30, 441, 460, 223, 229, 0), button(32, 441, 464, 233, 239, 0),
    button(33, 441, 469, 243, 249, 0), kCommsStrip,
};

constexpr CockpitHotspot kCommsOnly[] = {kCommsStrip};

// The side bar, stored from the bottom button up: 51, the probes 44..35, the craft 22..10, then
// 47, 48, 46, 49, 50 and the commlink strip.
constexpr std::array<CockpitHotspot, 30> make_sidebar() {
  // Must hold exactly what is added below: 1 + 10 + 13 + 5 buttons and the strip make 30.
  std::array<CockpitHotspot, 30> t{};
  size_t n = 0;
  // Boxes are 7 pixels high on a 12 pixel pitch. Going up, 51 is at 397, probe 44 at 277 + 12 * 9
  // = 385, probe 35 at 277, craft 22 at 265, craft 10 at 121, and the last five run from 109 to
  // 61.
  auto add = [&](int id, int y0) { t[n++] = button(id, 600, 639, y0, y0 + 6, 1); };
  add(51, 397);
  for (int id = 44; id >= 35; --id) add(id, 277 + 12 * (id - 35));
  for (int id = 22; id >= 10; --id) add(id, 121 + 12 * (id - 10));
  const int top_ids[] = {47, 48, 46, 49, 50};
  for (int i = 0; i < 5; ++i) add(top_ids[i], 109 - 12 * i);
  t[n] = kCommsStrip;
  return t;
}
// The map's side panel places these anew every frame.
std::array<CockpitHotspot, 30> g_sidebar = make_sidebar();

int shift_y0(const CockpitHotspot& h) { return g_hud_hidden ? h.shift_y0 : 0; }
int shift_y1(const CockpitHotspot& h) { return g_hud_hidden ? h.shift_y1 : 0; }

// The craft must be an element of g_craft, because its slot comes from pointer subtraction.
// Interceptors count from slot 1, shuttles from 5 and ATVs from 9, so a shuttle in slot 7 gives 2.
// A craft of no known kind keeps the index passed in.
int index_in_kind(const CraftRecord* craft, int unchanged) {
  const int slot = static_cast<int>(craft - g_craft);
  if (craft->kind_capital_ship) return 0;
  if (craft->kind_interceptor) return slot - 1;
  if (craft->kind_shuttle) return slot - 5;
  if (craft->kind_atv) return slot - 9;
  return unchanged;
}

void open(MenuProc proc) { proc(nullptr, 0); }

// The craft must not be null; cockpit_click checks that before calling. An id with neither a case
// nor a place in the ranges at the end, such as 1, does nothing.
void run_action(int id, CraftRecord* craft) {
  switch (id) {
    case 2: open(menu_shield_set); return;
    case 3:
      if (craft->special_weapon && random_weapon_ready(craft)) craft->special_weapon = 0;
      open(menu_iod_set);
      return;
    case 4: open(menu_pta_set); return;
    case 5: inject_key(18); return;
    case 6: inject_key(20); return;
    case 8: inject_key(30); return;
    case 9:
      // Toggles bit 1; switching it on also sets bit 0, which stays set when bit 1 goes off again.
      // From 0, successive clicks give 3, 1, 3.
      craft->control_mode ^= 2;
      if (craft->control_mode & 2) craft->control_mode |= 1;
      return;
    case 10:
      cmd_craft_index = 0;
      cmd_craft = &g_craft[0];
      open(menu_command_craft);
      return;
    case 23: open(menu_nid); return;
    case 24: open(menu_tacscan); return;
    case 25: open(menu_cvd); return;
    case 26: inject_key(146); return;
    case 27: open(menu_thrust_set); return;
    case 28:
      order_objects[0] = &g_craft[0];
      order_object_count = 1;
      pending_order = kPendingFlyTo;
      order_region = g_craft[0].region;
      open(menu_targets);
      return;
    case 29: open(menu_atv_options); return;
    case 30:
      if (craft->kind_shuttle) open(menu_shuttle_crew);
      else if (craft->kind_atv) open(menu_atv_crew);
      return;
    case 31: open(menu_drone_options); return;
    case 32: open(craft->kind_shuttle ? menu_shuttle_cargo : menu_atv_cargo); return;
    case 33: open(craft->kind_shuttle ? menu_shuttle_orders : menu_atv_orders); return;
    case 34: open(menu_switch_shuttle); return;
    case 45: open(menu_commlink); return;
    case 46: open(menu_fleet_orders); return;
    case 47: open(menu_priority_list); return;
    case 48:
      pending_order = kPendingZoomTo;
      order_region = g_view_region;
      open(menu_targets);
      return;
    case 49: open(menu_tacops_filter); return;
    case 50: open(menu_missile_status); return;
    case kHotspotHsd:
      order_objects[0] = craft;
      order_object_count = 1;
      // The same button asks for a region to view on the tactical map, but for a hyperjump
      // destination in a cockpit.
      pending_order = g_view_state == kViewTacticalMap ? kPendingViewRegion : kPendingPlayerHyperjump;
      hyperjump_region = nullptr;
      open(menu_hsd_quadrant);
      return;
    default: break;
  }
  if (id >= 11 && id <= 22) {
    // Interceptors 11-14, shuttles 15-18, vehicles 19-22: own craft slot id - 10.
    const int first = id <= 14 ? 11 : id <= 18 ? 15 : 19;
    // The index counts within the kind, while the record is found by slot: id 17 gives index 2
    // among the shuttles and g_craft[7].
    cmd_craft_index = id - first;
    cmd_craft = &g_craft[id - 10];
    open(id <= 14 ? menu_ic : id <= 18 ? menu_shuttle : menu_atv);
  } else if (id >= 35 && id <= 44) {
    probe_index = id - 35;
    open(menu_probe);
  }
}

}  // namespace

std::span<const CockpitHotspot> sidebar_hotspots() { return g_sidebar; }
// A writable view of the live table without its last record, so moving a button here also moves
// where it is hit and highlighted.
std::span<CockpitHotspot> sidebar_layout() { return std::span<CockpitHotspot>(g_sidebar).first(g_sidebar.size() - 1); }
void sidebar_reset() { g_sidebar = make_sidebar(); }

// Later tests override earlier ones: a selected turret replaces the craft's own table, and the
// tactical map replaces both, even without a craft. With neither a craft nor the map the span is
// empty.
std::span<const CockpitHotspot> cockpit_hotspots() {
  const CraftRecord* craft = g_current_craft;
  std::span<const CockpitHotspot> table;
  if (craft) {
    if (craft->kind_capital_ship) table = kBridge;
    if (craft->kind_interceptor) table = kCommsOnly;
    if (craft->kind_shuttle) table = kShuttle;
    if (craft->kind_atv) table = kVehicle;
    if (craft->selected_turret) table = kCommsOnly;
  }
  if (g_view_state == kViewTacticalMap) table = g_sidebar;
  return table;
}

const CockpitHotspot* cockpit_hotspot_at(int x, int y) {
  for (const CockpitHotspot& h : cockpit_hotspots()) {
    if (x < h.x0 || x > h.x1 || y < h.y0 + shift_y0(h) || y > h.y1 + shift_y1(h)) continue;
    // While the HSD is not ready its button is passed over as if absent, and the search goes on to
    // later records.
    if (h.id == kHotspotHsd && !(g_current_craft && hsd_ready(g_current_craft))) continue;
    return &h;
  }
  return nullptr;
}

void hotspot_highlight(const CockpitHotspot& h) {
  const int y0 = h.y0 + shift_y0(h), y1 = h.y1 + shift_y1(h);
  if (h.type == kHotspotOutline) {
    gl_rect(h.x0, y0, h.x1, y1, 15, 0);
    return;
  }
  // Button 1, the tall strip at the left edge of the bridge, gets no fill but still reveals its
  // panel below.
  if (h.id != 1) gl_fill_rect(h.x0, y0, h.x1, y1, 8, 0);
  const CraftRecord* craft = g_current_craft;
  // With bit 4, a display byte of 0 gives 0 ^ 4 = 4, so the panel is already showing and nothing
  // happens; a byte of 4 gives 0 and the panel is revealed. Bits 1 and 2 pass through the XOR
  // unchanged.
  const int bit = h.panel_bit;
  if (!bit || !craft) return;
  // Bit 2 of the display byte hides its panel when set; the others show theirs.
  if ((craft->hud_style_776 ^ 4) & bit) return;
  g_lamp_bits |= static_cast<uint8_t>(bit);
  // Panel bits 1, 2 and 4 use timers 0, 1 and 2. Each call sets the full time again, so the
  // countdown restarts while the pointer stays on the button.
  g_lamp_timers[bit == 1 ? 0 : bit == 2 ? 1 : 2] = kPanelRevealMs;
}

void cockpit_click() {
  // Leaves before g_prev_buttons is updated, so the next call compares against the state from
  // before the question.
  if (g_pending_question) return;
  from_tacops = 0;
  g_menu_x = g_mouse_pos[0];
  g_menu_y = g_mouse_pos[1];
  g_menu_buttons = g_mouse_buttons;
  const int buttons = g_menu_buttons;
  CraftRecord* craft = g_current_craft;
  if (craft) {
    const int kind = craft->kind_capital_ship ? 0 : craft->kind_interceptor ? 1 : craft->kind_shuttle ? 2
                     : craft->kind_atv ? 3 : -1;
    if (kind >= 0 || craft->selected_turret) {
      cmd_craft = craft;
      // A selected turret counts as kind 0 whatever craft carries it. With no turret and no known
      // kind, both command globals keep their old values.
      cmd_craft_kind = craft->selected_turret ? 0 : kind;
    }
  }
  const CockpitHotspot* hot = cockpit_hotspot_at(g_menu_x, g_menu_y);
  if (g_menu_chain) {
    if (!g_menu_chain->Mouse(g_menu_x, g_menu_y, buttons, g_prev_buttons)) {
      close_all_menus();
      // Stored here too because of the early return; otherwise the press that closed the menus
      // would look new on the next call and could trigger the area beneath.
      g_prev_buttons = buttons;
      return;
    }
  } else if ((buttons & 1) && buttons != g_prev_buttons && craft) {
    pending_launch = 0;
    if (!hot) {
      if (craft->kind_capital_ship && g_view_state != kViewTacticalMap && !craft->selected_turret) open(menu_main);
    } else {
      // Set before the action so that menus opened for the current craft find its index; the
      // buttons that choose another craft overwrite it.
      cmd_craft_index = index_in_kind(craft, cmd_craft_index);
      run_action(hot->id, craft);
    }
  }
  if (hot) {
    // Tested again because the press above may just have opened a menu.
    if (g_menu_chain) {
      hotspot_highlight(*hot);
    } else {
      status_panel(*hot);
      if (hot->id == kHotspotComms) g_comms_flash = 1;
    }
  }
  g_prev_buttons = buttons;
}

void object_list_line(std::string& text, SpaceObject* object) {
  if (!object) return;
  const std::string place = menu_entry_text(name_without_z(region_name(object->region)));
  if (!object_is_dynamic(object)) {
    // Three tabs leave the race and caste columns blank, so the name lines up with those of
    // dynamic objects.
    text += "|" + place + "\t\t\t" + menu_entry_text(object_plain_name(object));
    return;
  }
  auto* o = static_cast<DynamicObject*>(object);
  text += "|";
  object_colour_prefix(text, o);
  text += place + "\t";
  object_columns(text, o, true);
}

void object_colour_prefix(std::string& text, SpaceObject* object) {
  // A colour byte of 0 would end the text, so it shows 7.
  const int colour = radar_contact_colour(object, 0) & 0xFF;
  // The literal is split because c is a hex digit and would otherwise be read as part of the \x
  // escape.
  text += "\x1b" "c";
  text += static_cast<char>(colour ? colour : kMenuDefaultColour);
}

void object_columns(std::string& text, DynamicObject* o, bool one_entry) {
  auto name = [&](const SpaceObject* object) {
    if (one_entry)
      text += menu_entry_text(object_plain_name(object));
    else
      text += object_plain_name(object);
    text += '\t';
  };
  text.reserve(text.size() + 128);
  text += race_abbreviation(o->race);
  text += '\t';
  text += caste_abbreviation(o->caste);
  text += '\t';
  name(o);
  text += object_order_name(o);
  text += '\t';
  // An object targeting itself is listed as having no target. The lone tab stands for the one
  // name() would add, keeping the later columns in place.
  if (o->target && o->target != o)
    name(o->target);
  else
    text += '\t';
  // Large enough for three full-length 32-bit values: 15 characters of tabs and labels plus 3 * 11
  // digits and signs is 48, and the terminator.
  char values[64];
  std::snprintf(values, sizeof values, "\tSHE:%d\tHUL:%d\tINT:%d", o->shield, o->armour, o->hull);
  text += values;
}

// Covers slots 1-4, the interceptors, and 5-8, the shuttles; other slots give null. A craft
// already launched is returned as it is, and a docked one with a non-zero status is refused.
CraftRecord* craft_make_available(int slot) {
  if (slot < 1 || slot > 8) return nullptr;
  CraftRecord* craft = &g_craft[slot];
  if (!craft_is_launched(craft)) {
    if (craft->status != 0) return nullptr;
    if ((slot <= 4 || shuttle_crew_count(slot - 5) != 0) && !craft_launch(craft, &g_craft[0])) return nullptr;
  }
  return craft;
}

int craft_person_aboard(const CraftRecord* craft, int person) {
  if (!craft) return 0;
  for (uint8_t slot : craft->crew_aboard)
    if (slot == person) return 1;
  return 0;
}

int craft_special_weapon_selected(const CraftRecord* craft) { return craft && craft->special_weapon; }
void craft_special_weapon_clear(CraftRecord* craft) {
  if (craft) craft->special_weapon = 0;
}
