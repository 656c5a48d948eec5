// The screen manager: the dispatcher that runs one modal screen after another, the resources
// every screen shares (loaded once per nesting), and where the commander is as the screens see
// it.
#include "frontend.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "anim.h"
#include "commander_roster.h"
#include "commlink.h"
#include "crew_roster.h"
#include "hotspots.h"
#include "mission_select.h"
#include "navchart.h"
#include "host/fixed_field.h"
#include "i32/fgemu.h"
#include "screens.h"
#include "screentext.h"
#include "systems.h"
#include "tactical.h"
#include "trading.h"
#include "shell/datapath.h"
#include "shell/frontend.h"
#include "shell/mainloop.h"
#include "shell/startup.h"
#include "ship/crew.h"
#include "ship/databases.h"
#include "ship/playership.h"
#include "ship/screennumbers.h"
#include "ship/setupcfg.h"

// Control enters at frontend_loop, which loads the shared resources at the outermost call and then
// runs screens through g_screen_procs, the result of one being the id of the next. Departure ids
// go to fe_run_departure instead, which ends in a launch, another screen or the commlink. Before
// most screens prepare_screen_location turns the docked place and g_screen_argument into
// g_current_planet, g_current_star and g_chart_location, and it may change g_active_screen. While
// a screen waits, screens_idle moves the logo and the palette cycles. g_frontend_depth counts
// nested loops, so the display is given back once, by the last one out or by screens_release.
int g_frontend_depth = 0;
PlanetInfo* g_current_planet = nullptr;
StarInfo* g_current_star = nullptr;
char g_chart_location[kChartLocationChars] = {};
char g_commlink_code[kCommlinkCodeChars] = {};
int g_location_index = 0;
int g_player_craft_kind = 0;
int g_player_craft_number = -1;
ScreenImage g_arrow_images[4][2];
ScreenImage g_strip_images[8];
VideoPlayback g_logo_video;
ColourCycle* g_screen_cycle = nullptr;
ColourCycle* g_screen_highlight_cycle = nullptr;
ScreenProcs g_screen_procs = built_screen_procs();

// The dispatcher reaches its screens, the ship walk and the market through this table, not by
// name, so an entry can be replaced without touching the loop.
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

namespace {

// The game's display, kept at the first entry and given back at the last exit.
int g_fe_saved_mode = 0;
uint8_t g_fe_saved_palette[kScreenPaletteBytes] = {};
// Which logo is open: 0 none, 1 or 2 as update_logo_video chose.
int g_fe_logo_choice = 0;
// The order of the entries differs from the order of use: screens_idle and frontend_init address
// them by index, so an insertion means changing both.
ColourCycle g_fe_cycles[5];  // entries 246, 252, 251, 253, 254

const uint8_t kFeCycle246[] = {63, 0, 0, 63, 8, 8, 63, 16, 16, 63, 24, 24, 63, 32, 32};
const uint8_t kFeCycle251[] = {100, 0, 0, 100, 0, 0, 100, 1, 1, 98, 2, 2, 96, 3, 3, 94, 4, 4, 92, 5, 5, 90, 6, 6};
const uint8_t kFeCycle253[] = {100, 100, 0, 100, 98, 0, 100, 96, 0, 100, 94, 0, 100, 92, 0, 100, 90, 0};
const uint8_t kFeCycle254[] = {55, 55, 55, 50, 50, 50, 45, 45, 45, 40, 40, 40, 35, 35, 35, 30, 30, 30};
// Filled by frontend_init, which writes the middle byte of each of the 16 triples.
uint8_t g_fe_cycle252[16 * 3] = {};

// Copies text into a field of that size, always ending it.
void fe_copy(char* field, size_t size, const char* text) {
  std::snprintf(field, size, "%s", text);
}

// A place can be given by the name of the planet, its starstation or its starbase; all three lead
// to the same row. The first match wins, and null means no match or no planet database.
PlanetInfo* fe_planet_named(const std::string& name) {
  if (!g_planet_idx) return nullptr;
  for (int i = 0; i < kLocations; ++i) {
    const PlanetInfo& p = g_planet_idx[i];
    if (!idx_row_used(p)) continue;
    if (fixed_field_text(p.name, sizeof p.name) == name ||
        fixed_field_text(p.starstation, sizeof p.starstation) == name ||
        fixed_field_text(p.starbase, sizeof p.starbase) == name)
      return &g_planet_idx[i];
  }
  return nullptr;
}

void fe_set_docked(const char* name) {
  if (g_player_ship) fe_copy(g_player_ship->docked_station, sizeof g_player_ship->docked_station, name);
}

// The capital ship lost, the commander in a shuttle: the commlink tells where it came home.
void fe_lost_ship_return(PlayerShip* p, const PlanetInfo& planet) {
  // Applies to craft slots 5 to 8 while the ship is lost and the commander is aboard that same
  // shuttle, whose compartment number is the slot plus 46: slot 6 needs compartment 52 and puts
  // shuttles[1] into refit. Changing g_active_screen is the signal that fe_run_departure looks
  // for.
  const int slot = p->flown_craft_slot;
  if (p->ship_condition != kShipConditionLost || slot < 5 || slot > 8) return;
  const CrewMember* commander = p->Person(0);
  if (!commander || commander->CompartmentId() != slot + 46) return;
  const std::string name = fixed_field_text(planet.name, sizeof planet.name);
  // The code letter R: a return to a place, as the game loop leaves for headquarters.
  std::snprintf(g_commlink_code, sizeof g_commlink_code, "R%s", name == "EARTH" ? "ASTCOMHQ" : name.c_str());
  g_active_screen = kScreenCommlink;
  p->shuttles[slot - 5].state = kCraftRefit;
}

// These ids are taken out before the switch in frontend_loop, so a case for one of them there
// would not be reached.
bool fe_is_departure(int id) { return id == 1 || id == 2 || id == 4 || id == 5 || id == 6; }

// Returns the negated commlink id when the departure was turned into a commlink call,
// kScreenFlight for a launch, or else what the ship walk returned. The walk's result 2 is the one
// that launches.
int fe_run_departure(int id) {
  g_active_screen = static_cast<int16_t>(id);
  prepare_screen_location();
  // Came home in a shuttle without the ship: the commlink, not the walk.
  if (g_active_screen == kScreenCommlink) {
    // prepare_screen_location has just emptied the argument, and the commlink's own pass will call
    // it again and read the code from there, so the code is put back first.
    fe_copy(g_screen_argument, sizeof g_screen_argument, g_commlink_code);
    return -kScreenCommlink;
  }
  if (g_player_ship && g_current_planet) {
    const PlanetInfo& p = *g_current_planet;
    // A starbase departure docks at the base, the others at the planet's starstation. This
    // replaces what prepare_screen_location may have set.
    fe_set_docked(id == kScreenDepartStarbase ? fixed_field_text(p.starbase, sizeof p.starbase).c_str()
                                              : fixed_field_text(p.starstation, sizeof p.starstation).c_str());
  }
  g_location_index = player_place_kind();
  update_player_craft();
  g_location_index = player_place_kind();
  update_logo_video(0);
  const int walk = g_screen_procs.ship_walk();
  if (walk != 2) return walk;
  // Station and base alike launch at the next flight frame; the other bits stay.
  g_settings[kSettingExitBits] = static_cast<int16_t>(g_settings[kSettingExitBits] | kExitLaunchFromStation);
  fe_set_docked("");
  // The ship is in space now: the screens entered from flight must not take it for docked.
  g_location_index = player_place_kind();
  return kScreenFlight;
}

// The resources every screen shares.
void fe_free_shared() {
  // Used by both ways out, frontend_shutdown and screens_release. The logo choice goes back to 0
  // with the closed video, and the idle callback is dropped because screens_idle would step that
  // video.
  close_video(&g_logo_video);
  g_fe_logo_choice = 0;
  free_font(&g_default_font);
  for (ScreenImage& strip : g_strip_images) free_image(&strip);
  for (auto& kind : g_arrow_images)
    for (ScreenImage& arrow : kind) free_image(&arrow);
  clear_hotspots(0, 1);
  g_idle_callback = nullptr;
  g_screen_cycle = nullptr;
  g_screen_highlight_cycle = nullptr;
}

// The game's display mode and palette as the first entry found them.
void fe_restore_display() {
  // In mode 25 already, the mode was not changed on entry and is left alone; the palette is put
  // back in either case. The mouse is shut down around a mode change and started again after it.
  if (g_fe_saved_mode != 25) {
    fg_mousefin();
    fg_setmode(g_fe_saved_mode);
    fg_mouseini();
  }
  g_screen_dacs(0, kScreenPaletteEntries, g_fe_saved_palette);
}

}  // namespace

void frontend_init() {
  // Mode and palette are read before anything changes them, since fe_restore_display can give back
  // no more than was saved here.
  g_fe_saved_mode = fg_getmode();
  fg_getdacs(0, kScreenPaletteEntries, g_fe_saved_palette);
  if (g_fe_saved_mode != 25) {
    fg_mousefin();
    fg_setmode(25);
    fg_erase();
    static const uint8_t kBlack[kScreenPaletteBytes] = {};
    // A black palette hides the new mode until the first screen sets its colours.
    set_palette_now(kBlack);
    fg_mouseini();
  }
  fg_waitvr(0);
  // Forced, so the logo is opened whatever choice is on record.
  update_logo_video(1);
  char name[16];
  for (int kind = 0; kind < 4; ++kind)
    for (int look = 0; look < 2; ++look) {
      std::snprintf(name, sizeof name, "ar%d%d.pcx", kind, look);
      load_image_pcx(g_frontend_library, name, &g_arrow_images[kind][look], nullptr);
    }
  for (int i = 0; i < 8; ++i) {
    std::snprintf(name, sizeof name, "imenu%d.pcx", i);
    load_image_pcx(g_frontend_library, name, &g_strip_images[i], nullptr);
  }
  load_font("small11.fgf", g_frontend_library, &g_default_font);
  g_idle_callback = screens_idle;
  // Runs from 85 for the first entry to 100 for the sixteenth; the bytes beside it stay zero.
  for (int i = 0; i < 16; ++i) g_fe_cycle252[3 * i + 1] = static_cast<uint8_t>(85 + i);
  // The second number is the palette entry each cycle drives and the third its count of triples,
  // which must match the length of the table passed.
  colour_cycle_init(&g_fe_cycles[0], 246, 5, kFeCycle246, 1);
  colour_cycle_init(&g_fe_cycles[1], 252, 16, g_fe_cycle252, 2);
  colour_cycle_init(&g_fe_cycles[2], 251, 8, kFeCycle251, 1);
  colour_cycle_init(&g_fe_cycles[3], 253, 6, kFeCycle253, 2);
  colour_cycle_init(&g_fe_cycles[4], 254, 6, kFeCycle254, 2);
}

void frontend_shutdown() {
  fe_free_shared();
  // The picture is faded and erased before the game's palette returns; otherwise the last screen
  // would show for a moment in the wrong colours.
  fade_palette(0, kScreenPaletteEntries, 16, nullptr);
  fg_erase();
  set_mouse_cursor(255);
  fe_restore_display();
  show_mouse();
  fg_waitvr(1);
}

void screens_release() {
  // A depth above zero means a loop was abandoned before its own shutdown, so its resources and
  // the display are still held. At depth zero frontend_shutdown has already seen to both.
  if (g_frontend_depth > 0) {
    fe_free_shared();
    // Without the fade of a screen that leaves.
    fe_restore_display();
  }
  // From here the state goes back to its starting values, so the next frontend_loop counts as
  // outermost and runs frontend_init again.
  g_frontend_depth = 0;
  clear_hotspots(0, 1);
  walk_release();
  chart_reset();
  free_image(&g_screen_background);
  screen_text_release();
  screen_input_reset();
  anim_forget_reports();
  tick_count_reset();
  mouse_cursor_forget();
  std::memset(screen_palette(), 0, kScreenPaletteBytes);
  g_palette_filter = nullptr;
  g_screen_cycle = nullptr;
  g_screen_highlight_cycle = nullptr;
  g_menu_bar_lock = 0;
  g_background_palette = nullptr;
  g_current_planet = nullptr;
  g_current_star = nullptr;
  std::memset(g_chart_location, 0, sizeof g_chart_location);
  std::memset(g_commlink_code, 0, sizeof g_commlink_code);
  g_location_index = 0;
  g_player_craft_kind = 0;
  g_player_craft_number = -1;
  g_fe_saved_mode = 0;
  std::memset(g_fe_saved_palette, 0, sizeof g_fe_saved_palette);
  g_fe_logo_choice = 0;
  for (ColourCycle& cycle : g_fe_cycles) cycle = ColourCycle{};
}

// Runs screens from start until one returns 0, a departure ends, or g_loop_exit is set, and
// returns the last id. The calls may nest: a screen that starts another loop finds the resources
// loaded and leaves them so.
int frontend_loop(int start) {
  update_player_craft();
  if (g_frontend_depth == 0) {
    // A button still down from flight or the main menu is no press on the first screen.
    forget_mouse_input();
    frontend_init();
  }
  ++g_frontend_depth;
  // Leaving, the ship departs from the station after a new commander's mission selection, and
  // after one that a docking opened (a ship reporting for its next orders), as after a docking's
  // first screen: it never flies off docked.
  bool new_commander = start == kScreenMissions && g_player_ship && g_player_ship->docked_station[0];
  int pending = start;
  int id = start;
  do {
    // A screen's nonzero result is run in the next pass. The wait in event_loop is reached when
    // start is 0, because a later 0 ends the loop before it could come round.
    if (pending) {
      id = pending;
    } else {
      id = event_loop();
    }
    // Cleared so that a branch which sets nothing, such as the default one, ends the loop.
    pending = 0;
    update_player_craft();
    if (fe_is_departure(id)) {
      const int result = fe_run_departure(id);
      if (result == -kScreenCommlink) {
        // The continue goes to the loop's condition, which the nonzero pending satisfies, and the
        // commlink runs in the next pass.
        pending = kScreenCommlink;
        continue;
      }
      // A launch, or whatever the screens visited on the way ended with.
      id = g_loop_exit ? g_active_screen : result;
      break;
    }
    switch (id) {
      case kScreenOptions:
        g_active_screen = kScreenOptions;
        pending = g_screen_procs.options();
        break;
      case kScreenNavigation:
        g_active_screen = kScreenNavigation;
        prepare_screen_location();
        g_nav_screen_visited = 1;
        pending = g_screen_procs.chart();
        break;
      case kScreenTrading:
      case kScreenMissions:
      case kScreenCommlink:
      case kScreenSystemsHub:
      case kScreenTacticalOps: {
        g_active_screen = static_cast<int16_t>(id);
        prepare_screen_location();
        const ScreenProcs& s = g_screen_procs;
        pending = id == kScreenTrading    ? s.trading()
                  : id == kScreenMissions ? s.missions()
                  : id == kScreenCommlink ? s.commlink()
                  : id == kScreenSystemsHub ? s.systems_hub()
                                            : s.tactical_ops();
        break;
      }
      case kScreenNewCommander:
        g_active_screen = kScreenNewCommander;
        prepare_screen_location();
        // With a commander in place the same id opens the crew roster; without one it creates a
        // commander, and going on to the missions arms the departure made on leaving.
        if (g_player_ship && g_player_ship->commander_id != 0) {
          pending = g_screen_procs.crew_roster();
        } else {
          pending = g_screen_procs.commander_roster(RosterMode::kNewCommander);
          if (pending == kScreenMissions) new_commander = true;
        }
        break;
      case kScreenSave:
        // The result is dropped: saving ends the loop whatever the screen returned.
        g_screen_procs.commander_roster(RosterMode::kSave);
        pending = 0;
        g_loop_exit = kLoopEndGame;
        break;
      case kScreenLoad: {
        const int r = g_screen_procs.commander_roster(RosterMode::kLoad);
        // Getting its own id back ends the loop through kLoopEndGame; another result is run as the
        // next screen.
        if (r == kScreenLoad) {
          g_loop_exit = kLoopEndGame;
          pending = 0;
        } else {
          pending = r;
        }
        break;
      }
      case kScreenNewCommanderOnly: {
        const int r = g_screen_procs.commander_roster(RosterMode::kNewCommander);
        if (r == kScreenMissions) {
          new_commander = true;
          pending = kScreenMissions;
        } else {
          // pending is still 0 here, so the loop ends by both of its conditions.
          g_loop_exit = kLoopEndGame;
        }
        break;
      }
      default:
        // Leaving: the ship departs after the mission selection.
        if (new_commander) {
          // Cleared first so the detour is made once: if that departure leads to further screens,
          // leaving them ends the loop in the ordinary way.
          new_commander = false;
          pending = kScreenShipFirst;
        }
        break;
    }
  } while (pending && g_loop_exit == kLoopRuns);
  if (--g_frontend_depth == 0) {
    frontend_shutdown();
    // Nor is the press that ended the screens (LOAD, a launch) one for the cockpit.
    forget_mouse_input();
  }
  // The screen being left has to be remembered before the next line overwrites it with the id the
  // loop ended on.
  g_return_screen = g_active_screen;
  g_active_screen = static_cast<int16_t>(id);
  return id;
}

int screens_run_frontend(int start) {
  // The id is not lost by returning 0, since frontend_loop has stored it in g_active_screen.
  frontend_loop(start);
  return 0;
}

void screens_install() {
  set_frontend_runner([](int screen) { screens_run_frontend(screen); });
  set_frontend_release(screens_release);
}

void update_player_craft() {
  g_player_craft_kind = player_craft_kind();
  // Four craft to a kind, so slot 7 is number 2 and slot 9 number 0. With kind 0 or no ship the
  // number is -1, meaning none.
  g_player_craft_number = g_player_craft_kind && g_player_ship ? (g_player_ship->flown_craft_slot - 1) % 4 : -1;
}

// Place kinds 0 and 1 share one logo and higher ones take the other. An unchanged choice returns
// early, so the video does not restart at each call.
void update_logo_video(int force) {
  const int place = player_place_kind();
  const int choice = place <= 1 ? 1 : 2;
  if (choice == g_fe_logo_choice && !force) return;
  close_video(&g_logo_video);
  open_video(data_file_path(kFolderAnim, choice == 1 ? "gclogo.smk" : "clogo.smk"), &g_logo_video, 2, 640, 1, 2);
  g_fe_logo_choice = choice;
}

// The event loop calls this on each pass. A screen's own cycle runs in addition to the shared
// ones, but a highlight cycle takes the place of the shared cycle for entry 254.
int screens_idle() {
  video_step(&g_logo_video);
  colour_cycle_step(&g_fe_cycles[2]);
  colour_cycle_step(&g_fe_cycles[1]);
  colour_cycle_step(&g_fe_cycles[3]);
  if (g_screen_cycle) colour_cycle_step(g_screen_cycle);
  colour_cycle_step(g_screen_highlight_cycle ? g_screen_highlight_cycle : &g_fe_cycles[4]);
  colour_cycle_step(&g_fe_cycles[0]);
  remove_status_text(0, 1);
  return 0;
}

// Settles the place by priority: the docked station's planet first, then the active screen's
// argument over it, and Earth when nothing is left. g_active_screen must be set before the call,
// as it decides how the argument is read.
void prepare_screen_location() {
  PlayerShip* p = g_player_ship;
  std::string name;
  if (p) {
    const std::string docked = fixed_field_text(p->docked_station, sizeof p->docked_station);
    if (const PlanetInfo* at = fe_planet_named(docked)) name = fixed_field_text(at->name, sizeof at->name);
  }
  // Upper case, because the names are compared exactly.
  for (char* c = g_screen_argument; *c; ++c) *c = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
  const std::string argument = fixed_field_text(g_screen_argument, sizeof g_screen_argument);
  bool chosen = false;
  switch (g_active_screen) {
    case kScreenShipFirst:
      name = "EARTH";
      chosen = true;
      break;
    case kScreenDepartStarbase:
      if (!argument.empty()) name = argument;
      chosen = true;
      break;
    // Without an argument the docked planet stands and counts as not chosen, so its market and
    // region are kept.
    case kScreenDepartArrival:
      if (!argument.empty()) {
        name = argument;
        chosen = true;
      }
      break;
    case kScreenCommlink:
      fe_copy(g_commlink_code, sizeof g_commlink_code, argument.c_str());
      // The first character is the code letter and the rest the place: \"RMARS\" is kept whole as
      // the code and gives the name MARS.
      if (argument.size() > 1) name = argument.substr(1);
      break;
    default:
      break;
  }
  if (name.empty() || !p || p->status != kCareerActive) name = "EARTH";
  // A name found in no row leaves the planet of the earlier call in place.
  if (PlanetInfo* found = fe_planet_named(name)) g_current_planet = found;
  const PlanetInfo* planet = g_current_planet;
  if (chosen && planet && p) {
    const std::string planet_name = fixed_field_text(planet->name, sizeof planet->name);
    if (planet_name != fixed_field_text(p->docked_station, sizeof p->docked_station)) {
      // Done when docked_station does not hold the chosen planet's name. The pointer difference is
      // the planet's row number, and the region gets a Z except for a starbase: MARSZ, but MARS
      // there.
      g_screen_procs.generate_market(static_cast<int>(planet - g_planet_idx));
      const std::string region = g_active_screen == kScreenDepartStarbase ? planet_name : planet_name + "Z";
      fe_copy(p->region, sizeof p->region, region.c_str());
    }
  }
  if (planet && g_star_idx) {
    const std::string system = fixed_field_text(planet->system_name, sizeof planet->system_name);
    // The search does not stop at a match, so the last matching row would win; with none, the star
    // stays as it was.
    for (int i = 0; i < kStarRows; ++i)
      if (idx_row_used(g_star_idx[i]) && fixed_field_text(g_star_idx[i].name, sizeof g_star_idx[i].name) == system)
        g_current_star = &g_star_idx[i];
  }
  if ((g_active_screen == kScreenShipFirst || g_active_screen == kScreenDepartArrival) && p && planet) {
    // The lost-ship check comes last since it may turn g_active_screen into the commlink, which
    // would defeat the screen tests above it.
    fe_set_docked(fixed_field_text(planet->starstation, sizeof planet->starstation).c_str());
    p->SetLocationName(fixed_field_text(planet->name, sizeof planet->name).c_str());
    fe_lost_ship_return(p, *planet);
  }
  if (p && p->flown_craft_slot == 0 && p->alert_state == kAlertEvacuate) p->EndEvacuation();
  const std::string location = p ? fixed_field_text(p->LocationName(), sizeof p->location) : std::string();
  fe_copy(g_chart_location, sizeof g_chart_location, location.empty() ? "EARTH" : location.c_str());
  // The argument is used up here, so the next screen does not take it for its own.
  g_screen_argument[0] = '\0';
}
