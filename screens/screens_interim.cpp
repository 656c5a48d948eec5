// Interim ship screens until each is built: the navigation chart, trading, mission selection,
// the commlink, the ship systems hub and tactical operations show the location background
// with their title and the corner screen menu, by which the commander goes on. The mission
// selection takes the first scenario; the market stays as it is.
#include <cstdio>
#include <string>

#include "commander_roster.h"
#include "crew_roster.h"
#include "frontend.h"
#include "hotspots.h"
#include "i32/console.h"
#include "i32/fgemu.h"
#include "screentext.h"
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

int interim_chart() { return interim_screen("NAVIGATION CHART"); }
int interim_trading() { return interim_screen("TRADING"); }
int interim_commlink() { return interim_screen("COMMLINK"); }
int interim_hub() { return interim_screen("SHIP SYSTEMS"); }
int interim_tactical() { return interim_screen("TACTICAL OPERATIONS"); }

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
  s.chart = interim_chart;
  s.trading = interim_trading;
  s.missions = interim_missions;
  s.crew_roster = crew_roster_screen;
  s.commander_roster = commander_roster_screen;
  s.commlink = interim_commlink;
  s.systems_hub = interim_hub;
  s.tactical_ops = interim_tactical;
  s.ship_walk = ship_walk;
  s.generate_market = interim_generate_market;
  return s;
}

// The tactical screen keeps no crew page of its own yet: the tab strip's choice is only noted.
void tactical_crew_page(int tab) {
  g_roster_page = tab;
  g_roster_first_row = 0;
}
