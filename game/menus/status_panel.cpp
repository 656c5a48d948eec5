// The status panel of the craft or probe button under the mouse: a display-only menu built for
// one frame, drawn and dropped by update_menus. It stays out of the chain, so it neither holds
// the world nor takes the mouse.
#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <string>

#include "ai/ai.h"
#include "cockpit/cockpit.h"
#include "cockpit/layouts.h"
#include "menus/cockpit_click.h"
#include "menus/popup_menu.h"
#include "shell/language.h"
#include "shell/mainloop.h"
#include "shell/out_of_memory.h"
#include "shell/startup.h"
#include "ship/crew.h"
#include "ship/playership.h"
#include "world/craft.h"
#include "world/dynamic.h"
#include "world/names.h"
#include "world/objects.h"
#include "world/probes.h"
#include "world/regions.h"
#include "world/weapons.h"

namespace {

constexpr int kEngineSystem = 40;
constexpr int kIodFull = 30000;
constexpr int kListedCargo = 341;  // item types 0-340 count as cargo items
constexpr int kShuttleCrew = 20;
constexpr int kVehicleCrew = 4;
constexpr int kShuttleCompartmentFirst = 51;
constexpr int kVehicleCompartmentFirst = 55;
constexpr int kNoPilot = 255;
constexpr int kProbeInOrbit = 3;

// Collects the lines of one panel in a detached menu. The class has no destructor: show() passes
// ownership to g_panel_menu, and update_menus deletes the menu after drawing it. A Panel that is
// built must therefore also be shown.
class Panel {
 public:
  Panel() : menu_(allocate_or_exit("Menuapp", __LINE__, [] { return new PopupMenu(PopupMenu::Detached{}); })) {}
  // Text beyond 159 characters is cut off. The line goes straight to AddItem, so '_' and '|' in a
  // name do not split it, but tabs still make columns and the marks '@', '*' and '~' still cut it.
  // Number 0 means that no pick belongs to the line.
  void line(const char* format, ...) __attribute__((format(printf, 2, 3))) {
    char text[160];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    menu_->AddItem(kMenuItemSelectable, text, 0);
  }
  void separator() { menu_->AddItem(kMenuItemSeparator, std::string(), 0); }
  void show() {
    // The layout needs the complete set of lines to size the box, so it waits until here. The menu
    // has no result variable, so its first row becomes the highlighted one.
    menu_->LayoutList(g_menu_x, g_menu_y);
    g_panel_menu = menu_;
  }

 private:
  PopupMenu* menu_;
};

const char* place_name(const SpaceObject* o) { return name_without_z(region_name(o->region)); }
const char* on_off(bool on) { return on ? "ON" : "OFF"; }

// Adds nothing for an empty seat, without a player ship, or when the person found is not a Pilot.
// The two tabs put label, name and figures in columns that line up between pilot and copilot.
void pilot_line(Panel& panel, const char* label, int number) {
  if (number == kNoPilot || !g_player_ship) return;
  const auto* pilot = dynamic_cast<const Pilot*>(g_player_ship->Person(static_cast<int16_t>(kFirstPilot + number)));
  if (!pilot) return;
  panel.line("%s\t%s\tFF:%d LF:%d AI:%d CK:%d DF:%d BA:%d", label, pilot->Name(), pilot->FatigueFactor(),
             pilot->Life(), pilot->Level(), pilot->Kills(), pilot->Dogfighting(), pilot->Bombing());
}

// The array is indexed by item type and must hold at least kListedCargo entries.
int cargo_items(const int16_t* cargo) {
  int sum = 0;
  for (int i = 0; i < kListedCargo; ++i) sum += cargo[i];
  return sum;
}

// Shuttle crew count aboard in its compartment but not yet listed aboard; a vehicle's crew but
// those in its compartment and listed.
int personnel(const CraftRecord* craft, int index, bool shuttle) {
  if (!g_player_ship) return 0;
  int count = 0;
  const int n = shuttle ? kShuttleCrew : kVehicleCrew;
  // Compartments are numbered in a row per craft: shuttle index 1 is compartment 52 and vehicle
  // index 1 is 56.
  const int compartment = (shuttle ? kShuttleCompartmentFirst : kVehicleCompartmentFirst) + index;
  for (int k = 0; k < n; ++k) {
    const int slot = shuttle ? g_player_ship->FindShuttleCrew(static_cast<int16_t>(index), static_cast<int16_t>(k))
                             : g_player_ship->FindAtvCrew(static_cast<int16_t>(index), static_cast<int16_t>(k));
    // The crew lookups give a roster slot, with 255 for an unfilled place, which is skipped
    // without asking for the person.
    const CrewMember* person = slot == kNoPilot ? nullptr : g_player_ship->Person(static_cast<int16_t>(slot));
    if (!person) continue;
    const bool inside = person->CompartmentId() == compartment;
    const bool aboard = craft_person_aboard(craft, slot) != 0;
    if (shuttle ? inside && !aboard : !(inside && aboard)) ++count;
  }
  return count;
}

// Shows the range to the next waypoint when it lies in the object's own region, and stops there.
// Otherwise it falls back to the next navigation object and the target.
void course_lines(Panel& panel, DynamicObject* o) {
  char text[kDistanceText];
  WaypointPlan* plan = object_waypoint_plan(o);
  const int next = plan ? plan->progress + 1 : 0;
  if (plan && next >= 0 && next < kWaypoints && plan->kind[next] != kWaypointNone &&
      waypoint_region(plan, next) == o->region) {
    char prefix[40];
    // The plan counts from 0 and the label from 1: with a progress of 0 the next entry is 1, shown
    // as waypoint #2.
    std::snprintf(prefix, sizeof prefix, "WAYPOINT #%d, RANGE:", plan->progress + 2);
    const Vec3 d = vec_sub(plan->position[next], o->position);
    // The length is capped before the conversion, since a larger unsigned value would turn
    // negative.
    format_distance(text, prefix, static_cast<int32_t>(std::min<uint32_t>(vec_length(d.x, d.y, d.z), INT32_MAX)));
    panel.line("%s", text);
    return;
  }
  SpaceObject* nav = object_next_nav_object(o);
  if (nav && nav != o) {
    char prefix[kDistanceText];
    std::snprintf(prefix, sizeof prefix, "RANGE TO %s:", object_name(nav));
    format_distance(text, prefix, object_distance(o, nav));
    panel.line("%s", text);
  }
  // A target that is also the navigation object is left out, as the range line has already named
  // it.
  if (o->target && o->target != nav) panel.line("DESTINATION: %s", object_name(o->target));
}

// The remaining cloak time: minutes, ':' (or '$' in the blink phase) and seconds.
std::string cloak_text(const CraftRecord* c) {
  if (c->cloak_level < 1) return "--:--";
  // Each cloak unit in stock adds 6000 ms to the running timer. Twelve units and 3000 ms left make
  // 75000, shown as 01:15. From 10000 ms down the text is blank in the other blink phase, so it
  // flashes.
  const int units = g_player_ship ? g_player_ship->ItemCount(kItemCloakUnit) : 0;
  const int t = units * 6000 + c->cloak_timer;
  if (t <= 10000 && !g_slow_blink) return "";
  char text[16];
  std::snprintf(text, sizeof text, "%02d%c%02d", t / 1000 / 60, g_slow_blink ? '$' : ':', t / 1000 % 60);
  return text;
}

const char* tow_text(const DynamicObject* o) {
  if (!o->tow) return "OFF";
  // The tow is locked when the towed object points back at this one. The dynamic test must come
  // before the cast, because towed_by is read through DynamicObject.
  const bool locked = object_is_dynamic(o->tow) && static_cast<const DynamicObject*>(o->tow)->towed_by == o;
  return locked ? "LOCKED" : "SEEKING";
}

void capital_ship_lines(Panel& panel, CraftRecord* c) {
  panel.separator();
  const ShipSystem* engine = g_player_ship ? g_player_ship->System(kEngineSystem) : nullptr;
  // SRE and NRE as the bridge's bars show them: the solar reactor's charge level and the
  // drive's fuel.
  const int fuel = bridge_fuel_level(g_player_ship ? g_player_ship->ItemCount(kItemFuel) : 0, c->drive_energy);
  panel.line("SRE: %03d%%\tNRE: %03d%%\tENGINE: %03d%%", c->sun_power, fuel, engine ? engine->Condition() : 0);
  // The energy is scaled against 30000, so 15000 reads 050%.
  panel.line("WEA: %s\tPTA: %s\tIOD: %03d%%", on_off(c->armed != 0), on_off(c->weapon_selection != 0 && c->p_key_mode != 0),
             100 * c->weapon_energy / kIodFull);
  panel.line("EMD: %s\tTRB: %s\tCLOAK: %s", on_off(c->object_flags & kObjectEmd), tow_text(c), cloak_text(c).c_str());
  const int limit = c->object_class ? c->object_class->jump_time_ms : 0;
  // A class without a jump time has nothing to charge.
  const int hj = limit > 0 ? 100 - static_cast<int>(int64_t{100} * c->jump_timer / limit) : 100;
  panel.line("HJ: %03d%%\tSPD: %04d\t ", hj, c->launch_speed);
}

// The blocks depend on the craft's kind flags, while location, condition and orders are shown for
// any craft. Without a player ship the crew, weapon and cargo blocks are skipped, because their
// data is read from it.
void craft_panel(Panel& panel, int slot) {
  CraftRecord* c = &g_craft[slot];
  panel.line("%s Status", object_name(c));
  panel.separator();
  if (c->kind_interceptor && g_player_ship) {
    // Craft slots map to the ship's own arrays by fixed offsets: interceptors start at slot 1,
    // shuttles at 5 and vehicles at 9, so slot 6 with the shuttle flag is shuttle 1. The kind flag
    // must agree with the slot, or the index leaves its array.
    const int16_t n = static_cast<int16_t>(slot - 1);
    pilot_line(panel, "PILOT", g_player_ship->InterceptorPilot(n));
    pilot_line(panel, "COPILOT", g_player_ship->InterceptorCopilot(n));
    int weapons = 0;
    for (uint16_t item : g_player_ship->interceptors[n].hardpoints) weapons += item != kNoItem;
    panel.line("WEAPONS\t%d", weapons);
    panel.separator();
  }
  if ((c->kind_shuttle || c->kind_atv) && g_player_ship) {
    const bool shuttle = c->kind_shuttle != 0;
    const int index = shuttle ? slot - 5 : slot - 9;
    const int16_t* cargo = shuttle ? g_player_ship->shuttles[index].cargo : g_player_ship->atvs[index].cargo;
    panel.line("PERSONNEL: %d", personnel(c, index, shuttle));
    panel.line("CARGO ITEMS: %d", cargo_items(cargo));
    panel.separator();
  }
  if (c->kind_capital_ship)
    panel.line("A/P: %s\t  \tCONTROL: %s ", on_off(c->control_mode & 1), c->control_mode & 2 ? "AI" : "DIRECT");
  panel.line("Location: %s", place_name(c));
  panel.line("SHE:%d HUL:%d INT:%d", c->shield, c->armour, c->hull);
  panel.line("HEADING %d", cockpit_heading(c->placement));
  panel.line("Orders: %s", object_order_name(c));
  if (c->goal) panel.line("Objective: %s", object_name(c->goal));
  if (c->leader) panel.line("Leader: %s", object_name(c->leader));
  panel.line("Maneuver: %s", object_action_name(c));
  // This line appears only while a log file is open.
  if (g_log_file) panel.line("State: %s", object_maneuver_name(c));
  course_lines(panel, c);
  if (c->kind_capital_ship) capital_ship_lines(panel, c);
}

void probe_panel(Panel& panel, int index) {
  // The probe slots are read from craft 0, whichever craft is in use.
  ProbeSlot& slot = g_craft[0].probes[index];
  char label[kNameLength + 16];
  probe_slot_label(index, label);
  panel.line("Status of %s", label);
  panel.separator();
  panel.line("%s: %s", translate("HUD_P_STATUS"), probe_state_text(&slot));
  DynamicObject* probe = slot.object;
  // A slot without an object has no place, condition or target to show, so its panel ends after
  // the status line.
  if (!probe) return;
  panel.line("Current Location: %s", place_name(probe));
  panel.line("SHE:%d HUL:%d INT:%d", probe->shield, probe->armour, probe->hull);
  if (slot.state == kProbeInOrbit) panel.line("%s: %s", translate("HUD_P_PLANET2"), translate("HUD_P_PLANET1"));
  const char* program = slot.hold == 0 ? translate("HUD_P_NORMAL") : slot.hold == 1 ? translate("HUD_P_SILENT") : "UNKNOWN";
  panel.line("%s: %s", translate("HUD_P_PROGRAM"), program);
  if (SpaceObject* target = object_next_nav_object(probe)) panel.line("Target: %s", object_name(target));
  panel.line("%s: %d/%d", translate("HUD_P_JUMPS"), slot.jumps, probe_slot_range(&slot));
}

}  // namespace

// The button is highlighted even when no panel follows. Ids 10 to 22 stand for craft slots 0 to
// 12, and 35 to 44 for probes 0 to 9; other ids get the highlight alone.
void status_panel(const CockpitHotspot& button) {
  hotspot_highlight(button);
  // A panel still waiting to be drawn is kept, because replacing the pointer would lose the menu
  // it owns.
  if (g_panel_menu) return;
  const int id = button.id;
  if (id >= 10 && id <= 22) {
    // An unused craft slot is turned away before a Panel is allocated, as one that is not shown
    // would have no owner to free its menu.
    if (g_craft[id - 10].status == 0) return;
    Panel panel;
    craft_panel(panel, id - 10);
    panel.show();
  } else if (id >= 35 && id <= 44) {
    Panel panel;
    probe_panel(panel, id - 35);
    panel.show();
  }
}
