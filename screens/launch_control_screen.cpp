// Launch control's page: the left panel (x 25-345) with the strip that picks the craft, its
// flight status, settings and systems, and for an interceptor the combat pilots' roster on the
// right (x 350-610) with a doubled portrait of the pilot under the pointer.
#include <cstdio>

#include "frontend.h"
#include "hotspots.h"
#include "i32/fgemu.h"
#include "i32/state_marks.h"
#include "launch_control.h"
#include "screentext.h"
#include "shell/startup.h"
#include "ship/craftrecords.h"
#include "ship/crew.h"
#include "ship/databases.h"
#include "ship/datetext.h"
#include "ship/playership.h"
#include "systems.h"
#include "tactical.h"

namespace {

// Draws one craft at a time and lets hotspots change it. show_launch_entry stores the chosen entry
// in g_lc, erases the panels and rebuilds their text and hotspots; the callbacks later read that
// entry and the global ship, apply a rule and redraw only the affected lines. Text is erased by
// restoring the background beneath it before new text is drawn. Layer 2 holds the strip and
// arrows, layer 3 the pilot rows. The background and pictures must be loaded before the first
// entry is shown.
constexpr int kLcLeft = 25;
constexpr int kLcTop = 15;
constexpr int kLcValueX = 240;
constexpr int kLcTimeX = 250;
constexpr int kLcUpX = 245;
constexpr int kLcDownX = 265;
constexpr int kLcEntryHeight = 23;
constexpr int kLcStatusY = 50;
constexpr int kLcEngineersY = 64;
constexpr int kLcAssignmentY = 78;
constexpr int kLcArmY = 92;
constexpr int kLcPilotY = 106;
constexpr int kLcCopilotY = 120;
constexpr int kLcSystemsY = 145;
constexpr int kLcRowStep = 14;
constexpr int kLcLabelColour = 250;
constexpr int kLcWarningColour = 251;
constexpr int kLcGoodColour = 252;
constexpr int kLcHeadColour = 7;
constexpr int kLcRosterX = 350;
constexpr int kLcRosterRight = 610;
constexpr int kLcRosterCentre = 491;
constexpr int kLcPortraitW = 70;
constexpr int kLcPortraitH = 74;
constexpr int kLcPortraitY = 240;
constexpr const char* kLcNoTime = "- - - - -";

// The initial values are the page's starting state, and assigning a fresh LaunchState resets it.
// The seat rows are kept here so that drawing and later erasing use the same y; a portrait of -1
// means none is shown.
struct LaunchState {
  int entry = 0;
  int pilot_y = kLcPilotY;
  int copilot_y = kLcCopilotY;
  int portrait = -1;
};
LaunchState g_lc;
ScreenImage g_lc_pilots;
ScreenImage g_lc_strip[2];

LaunchEntry lc_current() { return launch_entry(g_lc.entry); }

const char* lc_status_text(int16_t state) {
  // The state comes from the record and indexes a table, so values outside it get a fixed text.
  return state >= 0 && state < kStatusTexts ? g_status_texts[state] : "UNKNOWN";
}

int16_t lc_state(const PlayerShip& ship, LaunchEntry e) {
  switch (e.kind) {
    case kLaunchKindInterceptor: return ship.interceptors[e.craft].state;
    case kLaunchKindShuttle: return ship.shuttles[e.craft].state;
    // Entries from launch_entry have kinds 1 to 3, so the default is the vehicle case.
    default: return ship.atvs[e.craft].state;
  }
}

// The label starts at x 25 and the value ends at x 240. Font and colour are whatever the caller
// selected last.
void lc_line(int y, const char* label, const char* value) {
  draw_text_left(y, kLcLeft, label);
  draw_text_right(y, kLcValueX, value);
}

// y 50: the state and, while readying or under repair, when that ends.
void lc_draw_status(PlayerShip& ship, LaunchEntry e) {
  const int16_t state = lc_state(ship, e);
  select_font(nullptr);
  fg_setcolor(kLcLabelColour);
  lc_line(kLcStatusY, "FLIGHT STATUS :", lc_status_text(state));
  const bool interceptor = e.kind == kLaunchKindInterceptor;
  // A date follows only for a readying interceptor or a craft in engineering; a shuttle or vehicle
  // in the readying state stops here.
  if (!(interceptor && state == kCraftReadying) && state != kCraftEngineering) return;
  const int16_t n = static_cast<int16_t>(e.craft);
  const uint32_t t = interceptor ? ship.InterceptorReadyTime(n)
                     : e.kind == kLaunchKindShuttle ? ship.ShuttleReadyTime(n)
                                                    : ship.AtvReadyTime(n);
  select_font(&g_tactical_font);
  // A time of 0 means that no end is known, so dashes replace the date.
  draw_text_left(kLcStatusY, kLcTimeX, t ? date_time_text(t) : kLcNoTime);
  select_font(nullptr);
}

void lc_draw_engineers_value(const PlayerShip& ship, int n) {
  char text[16];
  // Engineers at work come first, then those free: one readying and five available reads 01/05.
  std::snprintf(text, sizeof text, "%02d/%02d", launch_readying_engineers(ship, n), launch_available_engineers(ship));
  select_font(nullptr);
  fg_setcolor(kLcLabelColour);
  draw_text_right(kLcEngineersY, kLcValueX, text);
}

void lc_draw_seat(const PlayerShip& ship, int n, bool copilot) {
  select_font(nullptr);
  fg_setcolor(kLcLabelColour);
  draw_text_right(copilot ? g_lc.copilot_y : g_lc.pilot_y, kLcValueX, launch_seat_text(ship, n, copilot));
}

// Declared ahead because the drawing code registers these callbacks, and they in turn call the
// drawing code.
int lc_button(Hotspot* copy);
int lc_pilot_row(Hotspot* copy);
int lc_selector(Hotspot* copy);

void lc_arrow(int kind, int y, int x, int id) { image_hotspot(&g_arrow_images[kind][1], y, x, 2, id, lc_button); }

// ---- The combat pilots ----

void lc_draw_pilot(const PlayerShip& ship, int i) {
  // Rows are 17 pixels apart, so pilot 3 is at y 151. The 16 rows erased below stop short of the
  // next pilot.
  const int y = 100 + 17 * i;
  restore_background(y, kLcRosterX, 16, 238);
  const CrewMember* p = ship.Person(static_cast<int16_t>(kFirstPilot + i));
  const auto* pilot = dynamic_cast<const Pilot*>(p);
  // An empty slot or a person who is not a Pilot leaves the row blank. Past this point p is known
  // to be non-null as well.
  if (!pilot) return;
  select_font(&g_tactical_font);
  text_colour_by_type(p->DisplayColour());
  draw_text_left(y, 373, pilot->Name() ? pilot->Name() : "");
  if (p->IsAvailable()) draw_image(&g_arrow_images[2][1], y, kLcRosterX, 1);
  // A condition text takes the place of all seven ratings, so the row ends here.
  if (const char* condition = launch_pilot_condition(ship, i)) {
    draw_text_centred(y, 535, condition);
    return;
  }
  const int ratings[7] = {p->Life(), p->FatigueFactor(), p->Level(), pilot->Dogfighting(), pilot->Bombing(),
                          pilot->Sorties(), pilot->Kills()};
  for (int k = 0; k < 7; ++k) {
    char text[12];
    std::snprintf(text, sizeof text, "%d", ratings[k]);
    // The right edges run from 460 to 460 + 25 * 6 = 610, the same positions as the headings.
    draw_text_right(y, 460 + 25 * k, text);
  }
}

void lc_draw_roster(const PlayerShip& ship) {
  // The roster is also redrawn after seat changes; clearing the layer first keeps its rows from
  // being registered again on top of the old ones.
  clear_hotspots(3, 0);
  select_font(nullptr);
  fg_setcolor(kLcLabelColour);
  draw_text_centred(70, kLcRosterCentre, "COMBAT PILOTS");
  select_font(&g_tactical_font);
  fg_setcolor(kLcHeadColour);
  static const char* const kHeads[7] = {"LF", "FF", "AI", "DF", "BA", "CM", "CK"};
  for (int k = 0; k < 7; ++k) draw_text_right(85, 460 + 25 * k, kHeads[k]);
  for (int i = 0; i < kPilots; ++i) {
    lc_draw_pilot(ship, i);
    const int y = 100 + 17 * i;
    // The area covers 14 of the row's 17 pixels. The hover flag brings calls without a press,
    // which show the portrait.
    if (Hotspot* h = rect_hotspot(y, kLcRosterX, y + 13, kLcRosterRight, 3, i, lc_pilot_row)) h->flags |= kHotspotHover;
  }
  // This area spans the whole screen. Its id of -1 tells lc_pilot_row that no pilot is meant, only
  // that the portrait may have to go.
  if (Hotspot* h = rect_hotspot(0, 0, 479, 639, 3, -1, lc_pilot_row)) h->flags |= kHotspotPassive;
  select_font(nullptr);
}

void lc_hide_portrait() {
  if (g_lc.portrait < 0) return;
  // Rows 240 to 429 cover the doubled portrait, 148 high, and the name and post lines at 398 and
  // 412 below it.
  restore_background(kLcPortraitY, kLcRosterCentre - kLcPortraitW, 190, 2 * kLcPortraitW + 4);
  g_lc.portrait = -1;
}

void lc_show_portrait(PlayerShip& ship, int i) {
  // Repeated hover calls over the same row end here, so the portrait is not redrawn each time.
  // Setting the stored number to -1 forces a new drawing.
  if (i == g_lc.portrait) return;
  lc_hide_portrait();
  g_lc.portrait = i;
  ScreenImage part, doubled;
  // The sheet has four portraits a row in cells 72 wide and 84 high, with the picture starting one
  // pixel in: pilot 5 is cut from y 85, x 73.
  cut_image(&g_lc_pilots, &part, 84 * (i / 4) + 1, 72 * (i % 4) + 1, kLcPortraitH, kLcPortraitW);
  double_image(&part, &doubled);
  // Without memory for the doubled picture, the name is still drawn. At 140 wide, the portrait
  // starts at x 421.
  if (doubled.pixels) draw_image(&doubled, kLcPortraitY, kLcRosterCentre - doubled.width / 2, 0);
  free_image(&doubled);
  free_image(&part);
  const int16_t slot = static_cast<int16_t>(kFirstPilot + i);
  const CrewMember* p = ship.Person(slot);
  const auto* pilot = dynamic_cast<const Pilot*>(p);
  select_font(nullptr);
  fg_setcolor(kLcLabelColour);
  draw_text_centred(398, kLcRosterCentre, pilot && pilot->Name() ? pilot->Name() : "");
  if (p && !p->IsAvailable()) draw_text_centred(412, kLcRosterCentre, ship.PostText(slot));
}

int lc_pilot_row(Hotspot* copy) {
  PlayerShip* ship = g_player_ship;
  const LaunchEntry e = lc_current();
  // Leaving before hide_mouse keeps the hide and show calls paired.
  if (!ship || e.kind != kLaunchKindInterceptor) return 0;
  hide_mouse();
  if (copy->id < 0) {
    if (!copy->over) lc_hide_portrait();
  } else if (copy->id < kPilots) {
    // Hover calls come without a button; a press assigns.
    if (g_screen_mouse_buttons) {
      const LaunchSeat seat = launch_assign_pilot(*ship, e.craft, copy->id);
      // A refused assignment changes no post, so the seat and roster need no redraw.
      if (seat != LaunchSeat::kNone) {
        const bool copilot = seat == LaunchSeat::kCopilot;
        // The erased strip runs from x 100 to the value's right edge at 240, leaving the label in
        // place.
        restore_background(copilot ? g_lc.copilot_y : g_lc.pilot_y, 100, 14, 140);
        lc_draw_seat(*ship, e.craft, copilot);
        lc_draw_roster(*ship);
        g_lc.portrait = -1;  // the post text under it changed
      }
    }
    // Runs for a hover and a press alike, after any assignment, so the post text shown is the new
    // one.
    lc_show_portrait(*ship, copy->id);
  }
  show_mouse();
  return 0;
}

// ---- The left panel ----

void lc_draw_systems(PlayerShip& ship, LaunchEntry e) {
  const int count = plan_range(e.kind, e.craft).count();
  select_font(&g_tactical_font);
  int sum = 0;
  for (int i = 0; i < count; ++i) {
    const ShipSystem* s = plan_system(e.kind, e.craft, i);
    // A missing system leaves its line empty, since y follows the index. It adds nothing to the
    // sum but still counts in the divisor.
    if (!s) continue;
    const int y = kLcSystemsY + kLcRowStep * i;
    const int type = plan_system_type(e.kind, e.craft, i);
    const char* name = idx_system_name(type);
    char condition[12];
    std::snprintf(condition, sizeof condition, "%d%%", s->Condition());
    fg_setcolor(system_status_colour(s->Status(), s->Condition()));
    lc_line(y, name, condition);
    // A repair nobody works on has no completion time: no date for it.
    if (s->Status() == kSystemUnderRepair) {
      const int32_t t = ship.RepairCompletionTime(s->id);
      draw_text_left(y, kLcTimeX, t > 0 ? date_time_text(static_cast<uint32_t>(t)) : kLcNoTime);
    }
    sum += s->Condition();
  }
  char text[16];
  const int y = 155 + kLcRowStep * count;
  fg_setcolor(kLcGoodColour);
  // Integer division drops the fraction: 100, 90 and 75 give 265 / 3 = 88. A craft with no systems
  // shows 0 instead of dividing by zero.
  std::snprintf(text, sizeof text, "%d%%", count ? sum / count : 0);
  lc_line(y, "OPERATIONAL AVERAGE :", text);
  launch_reactor_text(ship, e, text, sizeof text);
  lc_line(y + kLcRowStep, "REACTOR CHARGE :", text);
}

void lc_draw_settings(PlayerShip& ship, LaunchEntry e) {
  // A craft that is away still shows its settings, but gets no arrows, so they cannot be changed
  // from here.
  const bool aboard = craft_is_aboard(e.kind, e.craft) != 0;
  select_font(nullptr);
  fg_setcolor(kLcLabelColour);
  char text[16];
  if (e.kind == kLaunchKindInterceptor) {
    draw_text_left(kLcEngineersY, kLcLeft, "FLIGHT ENGINEERS :");
    lc_draw_engineers_value(ship, e.craft);
    if (aboard) {
      lc_arrow(0, kLcEngineersY, kLcUpX, kLaunchAddEngineer);
      lc_arrow(1, kLcEngineersY, kLcDownX, kLaunchRemoveEngineer);
    }
  }
  lc_line(kLcAssignmentY, "ASSIGNMENT :", launch_assignment_text(ship, e));
  if (aboard) lc_arrow(0, kLcAssignmentY, kLcUpX, kLaunchStepAssignment);
  if (e.kind == kLaunchKindInterceptor) {
    lc_line(kLcArmY, "AUTO ARM :", ship.interceptors[e.craft].arming_mode == kCraftAuto ? "ON" : "OFF");
    // The seat rows are set before the seats are drawn, because lc_draw_seat and the arrows take
    // their y from them.
    g_lc.pilot_y = kLcPilotY;
    g_lc.copilot_y = kLcCopilotY;
    draw_text_left(g_lc.pilot_y, kLcLeft, "PILOT :");
    draw_text_left(g_lc.copilot_y, kLcLeft, "CO-PILOT :");
    lc_draw_seat(ship, e.craft, false);
    lc_draw_seat(ship, e.craft, true);
    if (aboard) {
      lc_arrow(3, kLcArmY, kLcUpX, kLaunchToggleArm);
      lc_arrow(3, g_lc.pilot_y, kLcUpX, kLaunchRemovePilot);
      lc_arrow(3, g_lc.copilot_y, kLcUpX, kLaunchRemoveCopilot);
    }
    return;
  }
  const int16_t n = static_cast<int16_t>(e.craft);
  int crew = 0;
  const int places = e.kind == kLaunchKindShuttle ? 20 : 4;
  // Each place is asked for in turn and an occupied one adds 1, up to 20 for a shuttle or 4 for a
  // vehicle.
  for (int16_t k = 0; k < places; ++k)
    crew += (e.kind == kLaunchKindShuttle ? ship.FindShuttleCrew(n, k) : ship.FindAtvCrew(n, k)) != kNoPerson;
  std::snprintf(text, sizeof text, "%d", crew);
  fg_setcolor(kLcLabelColour);
  // Crew and missile totals use the lines that hold the arming and pilot settings for an
  // interceptor.
  lc_line(kLcArmY, "TOTAL CREW:", text);
  if (e.kind != kLaunchKindAtv) return;
  int missiles = 0;
  for (uint16_t item : ship.atvs[n].weapon_slots) missiles += item != kNoItem;
  std::snprintf(text, sizeof text, "%d", missiles);
  lc_line(kLcPilotY, "TOTAL MISSILES:", text);
}

int lc_button(Hotspot* copy) {
  PlayerShip* ship = g_player_ship;
  const LaunchEntry e = lc_current();
  if (!ship) return 0;
  hide_mouse();
  select_font(nullptr);
  switch (copy->id) {
    case kLaunchAddEngineer:
    case kLaunchRemoveEngineer: {
      const bool changed = copy->id == kLaunchAddEngineer ? launch_add_engineer(*ship, e.craft)
                                                      : launch_remove_engineer(*ship, e.craft);
      // Breaking out rather than returning still reaches show_mouse at the end.
      if (!changed) break;
      restore_background(kLcEngineersY, 120, 14, 120);
      lc_draw_engineers_value(*ship, e.craft);
      // The whole status line is redrawn, date included, because adding an engineer can turn an
      // offline craft into a readying one.
      restore_background(kLcStatusY, kLcLeft, 14, 320);
      lc_draw_status(*ship, e);
      break;
    }
    case kLaunchStepAssignment: {
      step_launch_assignment(*ship, e);
      const bool atv = e.kind == kLaunchKindAtv;
      // The erased area ends at x 240 for each kind; for a vehicle it begins 10 pixels further
      // left.
      restore_background(kLcAssignmentY, atv ? 110 : 120, 14, atv ? 130 : 120);
      fg_setcolor(kLcLabelColour);
      draw_text_right(kLcAssignmentY, kLcValueX, launch_assignment_text(*ship, e));
      break;
    }
    case kLaunchToggleArm: {
      // The reference writes the new mode straight into the record. Only an interceptor gets this
      // arrow, so the craft number fits the array.
      uint8_t& mode = ship->interceptors[e.craft].arming_mode;
      mode = next_arming_mode(mode);
      restore_background(kLcArmY, 200, 14, 40);
      fg_setcolor(kLcLabelColour);
      draw_text_right(kLcArmY, kLcValueX, mode == kCraftAuto ? "ON" : "OFF");
      break;
    }
    case kLaunchRemovePilot:
    case kLaunchRemoveCopilot: {
      const bool copilot = copy->id == kLaunchRemoveCopilot;
      if (!launch_remove_pilot(*ship, e.craft, copilot)) break;
      restore_background(copilot ? g_lc.copilot_y : g_lc.pilot_y, 100, 14, 140);
      lc_draw_seat(*ship, e.craft, copilot);
      // The pilot just sent off duty may be available again, so the roster's arrows are drawn
      // anew.
      lc_draw_roster(*ship);
      g_lc.portrait = -1;
      break;
    }
    default: break;
  }
  show_mouse();
  return 0;
}

int lc_selector(Hotspot*) {
  const ScreenImage& strip = g_lc_strip[0];
  const int chosen = drop_down_strip(g_lc_strip, kLcTop, kLcLeft, kLaunchEntries, 0, kLcEntryHeight, kLcTop - 5,
                                     kLcLeft - 5, kLcTop + strip.height + 5, kLcLeft + strip.width + 5);
  // A negative result means no choice was made, and choosing the current entry again needs no
  // redraw.
  if (chosen < 0 || chosen == g_lc.entry) return 0;
  hide_mouse();
  show_launch_entry(chosen);
  show_mouse();
  return 0;
}

}  // namespace

void launch_images_load() {
  // The loader frees what each image held before, so loading again does not leak the earlier
  // pictures.
  load_image_pcx(g_frontend_library, "pilots.pcx", &g_lc_pilots, nullptr);
  load_image_pcx(g_frontend_library, "lamenu0.pcx", &g_lc_strip[0], nullptr);
  load_image_pcx(g_frontend_library, "lamenu1.pcx", &g_lc_strip[1], nullptr);
  g_lc = LaunchState{};
}

void launch_images_free() {
  free_image(&g_lc_pilots);
  free_image(&g_lc_strip[0]);
  free_image(&g_lc_strip[1]);
  g_lc = LaunchState{};
}

int launch_current_entry() { return g_lc.entry; }
int launch_portrait_shown() { return g_lc.portrait; }

void show_launch_entry(int e) {
  // Wraps like launch_entry, so -1 shows entry 11 and the stored number can be used directly as a
  // row of the strip.
  g_lc.entry = (e % kLaunchEntries + kLaunchEntries) % kLaunchEntries;
  const LaunchEntry entry = lc_current();
  PlayerShip* ship = g_player_ship;
  restore_background(kLcTop, kLcLeft, 415, 321);
  // Arrows of the previous craft go first; otherwise they would still act, now on the new entry.
  clear_hotspots(2, 0);
  if (ship && entry.kind == kLaunchKindInterceptor) {
    lc_draw_roster(*ship);
  } else {
    clear_hotspots(3, 0);
    // Shuttles and vehicles have no roster, so its side is erased and the portrait forgotten along
    // with it.
    restore_background(70, kLcRosterX, 355, 275);
    g_lc.portrait = -1;
  }
  const ScreenImage& lit = g_lc_strip[1];
  if (Hotspot* h = rect_hotspot(kLcTop, kLcLeft, kLcTop + kLcEntryHeight - 1, kLcLeft + lit.width - 1, 2, 0, lc_selector))
    h->flags |= kHotspotHover;
  // Each entry is a band 23 pixels high in the lit strip: entry 5 is taken from row 115.
  draw_image_part(&lit, kLcEntryHeight * g_lc.entry, 0, kLcEntryHeight, lit.width, kLcTop, kLcLeft, 0);
  if (!ship) return;
  // A destroyed craft gets just its status line. No arrows are registered, so only the strip
  // responds.
  if (launch_craft_destroyed(*ship, entry)) {
    select_font(nullptr);
    fg_setcolor(kLcWarningColour);
    lc_line(kLcStatusY, "FLIGHT STATUS :", "DESTROYED");
    return;
  }
  lc_draw_systems(*ship, entry);
  lc_draw_status(*ship, entry);
  lc_draw_settings(*ship, entry);
  select_font(nullptr);
}

int launch_control_screen() {
  hide_mouse();
  select_font(nullptr);
  load_screen_background("tac-lau.pcx");
  launch_images_load();
  show_launch_entry(0);
  show_mouse();
  const int result = event_loop(kStateScreenLaunch);
  // The hotspots are cleared before the pictures are freed, so no callback is left to draw from
  // released images.
  clear_hotspots(2, 1);
  launch_images_free();
  select_font(nullptr);
  return result;
}
