// Interim ship screens until each is built: the navigation chart, trading, mission selection,
// the commander roster and the save and load screens show the location background with their
// title and the corner screen menu, by which the commander goes on; the tactical hub's loading
// bay and launch control show their title in the hub. The commander roster commissions a new
// commander in the first free slot, as the real one does; the mission selection takes the first scenario; save and load end
// the game; the market stays as it is. The ship systems' repair panel names the selected system
// and its cargo page shows only its title.
#include <cstdio>
#include <string>

#include "commlink.h"
#include "crew_roster.h"
#include "frontend.h"
#include "hotspots.h"
#include "i32/console.h"
#include "i32/fgemu.h"
#include "screentext.h"
#include "systems.h"
#include "tactical.h"
#include "shell/mainloop.h"
#include "shell/out_of_memory.h"
#include "shell/startup.h"
#include "host/hostfile.h"
#include "ship/inifile.h"
#include "ship/playership.h"
#include "ship/screennumbers.h"
#include "ship/setupcfg.h"
#include "world/savegame.h"

namespace {

constexpr int kInterimSlots = 10;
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

// The first scenario, then the crew.
int interim_missions() {
  if (g_player_ship) g_player_ship->scenario = 0;
  return kScreenNewCommander;
}

void interim_delete_commander_files(int slot) {
  for (const char* extension : {".CMD", ".CML", ".LOG"})
    host_remove(home_file_path("SAVE\\PLAYER" + std::to_string(slot) + extension));
  save_game_remove(slot);
}

bool interim_slot_taken(int slot) {
  PlayerShip* probe = allocate_or_exit("roster", __LINE__, [] { return new PlayerShip; });
  const bool taken = probe->Load(slot) == 0;
  probe->Destroy(1);
  return taken;
}

int interim_commission() {
  int slot = 0;
  while (slot < kInterimSlots && interim_slot_taken(slot)) ++slot;
  if (slot == kInterimSlots) {
    uint8_t palette[kScreenPaletteBytes] = {};
    g_background_palette = palette;
    load_screen_background(nullptr);
    g_background_palette = nullptr;
    fade_palette(0, kScreenPaletteEntries, 8, palette);
    fg_setcolor(254);
    show_status_text(440, 20, "ALL TEN COMMANDER SLOTS ARE TAKEN");
    wait_for_input(3000);
    g_loop_exit = kLoopEndGame;
    return 0;
  }
  if (g_player_ship) {
    if (g_settings[kSettingProfileSlot] != 99) g_player_ship->SaveCurrent();
    g_player_ship->Destroy(1);
    g_player_ship = nullptr;
  }
  interim_delete_commander_files(slot);
  g_settings[kSettingProfileSlot] = static_cast<int16_t>(slot);
  g_player_ship = allocate_or_exit("roster", __LINE__, [] { return new PlayerShip; });
  g_player_ship->NewCareer(static_cast<uint16_t>(slot));
  g_player_ship->LogDayHeader();
  g_player_ship->LogEvent("ASTCOM HQ", "DREADHULL COMMISSIONED");
  if (FILE* log = debug_log(1)) i_fprintf(log, "Commissioned a commander in slot %d\n", slot);
  g_settings[kSettingExitBits] = static_cast<int16_t>(g_settings[kSettingExitBits] | kExitCommanderChanged);
  return kScreenMissions;
}

// The market stays as it is until trading is built.
void interim_generate_market(int) {}

int interim_commander_roster(RosterMode mode) {
  if (mode == RosterMode::kNewCommander) return interim_commission();
  // Saving and loading end the game until their screens are built.
  return kScreenLoad;
}

}  // namespace

ScreenProcs built_screen_procs() {
  ScreenProcs s;
  s.options = options_screen;
  s.chart = interim_chart;
  s.trading = interim_trading;
  s.missions = interim_missions;
  s.crew_roster = crew_roster_screen;
  s.commander_roster = interim_commander_roster;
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
