// Interim ship screens until each is built: trading and mission selection show the location
// background with their title and the corner screen menu, by which the commander goes on; the
// tactical hub's loading bay and launch control show their title in the hub. The mission
// selection takes the first scenario; the market stays as it is. The ship systems' repair panel
// names the selected system and its cargo page shows only its title.
#include <cstdio>
#include <string>

#include "commander_roster.h"
#include "commlink.h"
#include "crew_roster.h"
#include "frontend.h"
#include "hotspots.h"
#include "navchart.h"
#include "i32/console.h"
#include "i32/fgemu.h"
#include "screentext.h"
#include "systems.h"
#include "tactical.h"
#include "shell/startup.h"
#include "ship/playership.h"
#include "ship/screennumbers.h"

namespace {

constexpr int kInterimBack = 3;  // leaves the screens: a nested visit goes back

// The location background faded in, the title, and the corner menu; a nested visit (the ship
// systems from the walk) also offers the way back.
int interim_screen(const char* title) {
  i_fprintf(stderr, "%s - choose a screen in the menu at the top right\n", title);
  uint8_t palette[kScreenPaletteBytes] = {};
  g_background_palette = palette;
  load_screen_background(nullptr);
  g_background_palette = nullptr;
  fade_palette(0, kScreenPaletteEntries, 8, palette);
  const ScreenFontHold title_font("crystl14.fgf", g_frontend_library);
  select_font(title_font.get());
  fg_setcolor(15);
  draw_text_centred(200, 320, title);
  select_font(nullptr);
  fg_setcolor(127);
  draw_text_centred(240, 320, "Choose a screen in the menu at the top right");
  const bool nested = g_frontend_depth > 1;
  if (nested) text_hotspot_centred(280, 320, "BACK", 1, kInterimBack, nullptr);
  show_mouse();
  const int result = event_loop();
  clear_hotspots(1, 1);
  return result;
}

int interim_trading() { return interim_screen("TRADING"); }

// The first scenario, then the crew.
int interim_missions() {
  if (g_player_ship) g_player_ship->scenario = 0;
  return kScreenNewCommander;
}

// The market stays as it is until trading is built.
void interim_generate_market(int) {}

}  // namespace

ScreenProcs built_screen_procs() {
  ScreenProcs s;
  s.options = options_screen;
  s.chart = navigation_chart;
  s.trading = interim_trading;
  s.missions = interim_missions;
  s.crew_roster = crew_roster_screen;
  s.commander_roster = commander_roster_screen;
  s.commlink = commlink_screen;
  s.systems_hub = ship_systems_screen;
  s.tactical_ops = tactical_screen;
  s.ship_walk = ship_walk;
  s.generate_market = interim_generate_market;
  return s;
}

// The hub's buttons stay live: the title in the hub's content area until the sub-screen is
// built.
namespace {

int interim_sub_screen(const char* title) {
  hide_mouse();
  clear_hotspots(2, 1);
  restore_background(60, 20, 370, 600);
  select_font(nullptr);
  fg_setcolor(15);
  draw_text_centred(200, 320, title);
  show_mouse();
  const int result = event_loop();
  clear_hotspots(2, 1);
  return result;
}

}  // namespace

int loading_bay_screen() { return interim_sub_screen("LOADING BAY"); }
int launch_control_screen() { return interim_sub_screen("LAUNCH CONTROL"); }

// The ship systems' repair panel until the repair orders are built: the selected system's name
// and condition in the lower-left panel.
void show_repair_panel(int kind, int number, int entry) {
  restore_background(250, 45, g_systems_docked ? 159 : 180, 275);
  const ShipSystem* s = plan_system(kind, number, entry);
  if (!s) return;
  char name[96];
  plan_system_name(kind, number, entry, name, sizeof name);
  char condition[32];
  std::snprintf(condition, sizeof condition, "CONDITION %d%%", s->Condition());
  select_font(nullptr);
  fg_setcolor(system_status_colour(s->Status(), s->Condition()));
  draw_text_centred(280, 182, name);
  draw_text_centred(300, 182, condition);
}

// The cargo page until it is built: the hub's picture with the page's title; the page buttons
// stay live.
int cargo_page() {
  hide_mouse();
  clear_hotspots(2, 1);
  show_background("lx-on.pcx", nullptr);
  draw_way_back();
  select_font(nullptr);
  fg_setcolor(254);
  draw_text_centred(240, 320, "CARGO");
  show_mouse();
  const int result = event_loop();
  clear_hotspots(2, 1);
  return result;
}
