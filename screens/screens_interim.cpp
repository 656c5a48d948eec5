// Interim ship screens until each is built: mission selection shows the location background
// with its title and the corner screen menu, by which the commander goes on; the tactical hub's
// loading bay and launch control show their title in the hub. The mission selection takes the
// first scenario.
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
#include "trading.h"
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


// The first scenario, then the crew.
int interim_missions() {
  if (g_player_ship) g_player_ship->scenario = 0;
  return kScreenNewCommander;
}

}  // namespace

ScreenProcs built_screen_procs() {
  ScreenProcs s;
  s.options = options_screen;
  s.chart = navigation_chart;
  s.trading = trading_screen;
  s.missions = interim_missions;
  s.crew_roster = crew_roster_screen;
  s.commander_roster = commander_roster_screen;
  s.commlink = commlink_screen;
  s.systems_hub = ship_systems_screen;
  s.tactical_ops = tactical_screen;
  s.ship_walk = ship_walk;
  s.generate_market = market_for_planet;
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
