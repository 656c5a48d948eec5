// Interim ship screens until each is built: the tactical hub's launch control shows its title
// in the hub.
#include <cstdio>
#include <string>

#include "commander_roster.h"
#include "commlink.h"
#include "crew_roster.h"
#include "frontend.h"
#include "hotspots.h"
#include "mission_select.h"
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

ScreenProcs built_screen_procs() {
  ScreenProcs s;
  s.options = options_screen;
  s.chart = navigation_chart;
  s.trading = trading_screen;
  s.missions = mission_select_screen;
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

int launch_control_screen() { return interim_sub_screen("LAUNCH CONTROL"); }
