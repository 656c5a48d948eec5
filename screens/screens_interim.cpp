// Interim ship screens until each is built: the mission selection takes the first scenario at
// once.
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
