// Interim ship screens until each is built: the navigation chart, trading, mission selection,
// the commander roster, the ship systems hub, tactical operations and the save and load
// screens show the location background with their title and the corner screen menu, by which
// the commander goes on. The commander roster commissions a new commander in the first free
// slot, as the real one does; the mission selection takes the first scenario; save and load end
// the game; the market stays as it is.
#include <cstdio>
#include <string>

#include "commlink.h"
#include "crew_roster.h"
#include "frontend.h"
#include "hotspots.h"
#include "i32/console.h"
#include "i32/fgemu.h"
#include "screentext.h"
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
int interim_hub() { return interim_screen("SHIP SYSTEMS"); }
int interim_tactical() { return interim_screen("TACTICAL OPERATIONS"); }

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
