// Between flight and the ship screens: the front-end switch that the game loop runs whenever the
// active screen is not flight, and the commander's location and profile that it keeps current.
#include <cstdio>
#include <string>

#include "cockpit/cockpit.h"
#include "frontend.h"
#include "gfx/framebuffer.h"
#include "gfx/gfx_links.h"
#include "host/hostfile.h"
#include "i32/console.h"
#include "i32/state_marks.h"
#include "keys.h"
#include "mainloop.h"
#include "menus/menus.h"
#include "render/renderer.h"
#include "ship/bundles.h"
#include "ship/playership.h"
#include "ship/saveset.h"
#include "ship/screennumbers.h"
#include "ship/setupcfg.h"
#include "sound/dhsound.h"
#include "startup.h"
#include "world/craft.h"
#include "world/launchers.h"
#include "world/objects.h"
#include "world/probes.h"
#include "world/regions.h"
#include "world/routes.h"
#include "world/savegame.h"
#include "world/world.h"

int16_t g_prev_screen = -1;
int g_frontend_entered = 0;
uint8_t g_nav_screen_visited = 0;

namespace {

bool runs_the_screens(int screen) {
  switch (screen) {
    case 1: case 2: case 4: case 5: case 6: case 8: case 9: case 10: case 11: case 13: case 17:
    case 18: case 19: case 25: case 26:
      return true;
    default:
      return false;
  }
}

// Entering these stops every sound; the commlink only for a debrief that is not a mission's.
bool mutes_on_entry(int screen) {
  if (screen == 1 || screen == 2 || screen == 5 || screen == 6) return true;
  return screen == kScreenCommlink && g_screen_argument[0] != '\0' && g_screen_argument[0] != 'M';
}

void run_screens() {
  g_nav_screen_visited = 0;
  keyboard_close();
  sound_shutdown();
  run_frontend(g_active_screen);
  sound_init();
  keyboard_open();
  CraftRecord* craft = g_current_craft;
  if (!g_nav_screen_visited || !craft || !g_player_ship || !*g_player_ship->Destination()) return;
  // The navigation chart chose where to go.
  craft->hud_target = nullptr;
  object_set_target(craft, nullptr);
  set_course_to_region(craft->region, g_player_ship->Destination());
}

void flight_resumes() {
  if (FILE* log = debug_log(1)) {
    i_fprintf(log, "Exit_option is %d\n", g_settings[kSettingExitBits]);
    i_fprintf(log, "Active Screen is %d\n", g_active_screen);
    i_fprintf(log, "Return Screen is %d\n", g_return_screen);
  }
  g_frontend_entered = 0;
  gl_clear(0);
  gl_present();
  gl_save_screen();
  if (g_view_state == kViewTacticalMap) tacops_refresh();
  g_prev_screen = kScreenFlight;
  probe_slots_sync();
  for (int slot = kCraftCapitalShip; slot <= kAtvLast; ++slot)
    if (g_craft[slot].status == kCraftStatusInFlight) craft_refresh_launchers(&g_craft[slot]);
}

}  // namespace

int frontend_switch() {
  if (g_test_object) {
    g_prev_screen = g_active_screen = kScreenFlight;
    return kLoopRuns;
  }
  store_player_location();
  if (g_active_screen != g_prev_screen) {
    if (FILE* log = debug_log(1)) i_fprintf(log, "Initiailising frontend with %d\n", g_active_screen);
    if (mutes_on_entry(g_active_screen)) sound_mute_all();
    g_prev_screen = g_active_screen;
    g_frontend_entered = 1;
  }
  const int16_t screen = g_active_screen;
  if (runs_the_screens(screen)) {
    run_screens();
  } else if (screen == kScreenOptions) {
    options_and_reinit();
  } else if (screen == kScreenNewCommanderAgain) {
    g_active_screen = kScreenNewCommander;
  } else if (screen == kScreenQuit) {
    g_active_screen = kScreenNewCommander;
    options_and_reinit();
  } else if (screen != kScreenFlight) {
    g_active_screen = kScreenQuit;
  }
  if (g_settings[kSettingExitBits] & kExitCommanderChanged) {
    g_settings[kSettingExitBits] = static_cast<int16_t>(g_settings[kSettingExitBits] & ~kExitCommanderChanged);
    if (FILE* log = debug_log(1)) i_fprintf(log, "PLAYER CHANGED TO %d\n", g_settings[kSettingProfileSlot]);
    save_settings();
    const int slot = g_save_slot;
    if (SaveFailure failure; !save_game(&failure)) set_not_saved(failure, slot);
    g_save_slot = -1;
  }
  g_cockpit_art = -1;
  if (g_active_screen == kScreenFlight && g_frontend_entered) flight_resumes();
  if (g_active_screen == kScreenQuit || g_active_screen == kScreenEndGame) {
    const int result = g_active_screen == kScreenQuit ? kLoopQuit : kLoopEndGame;
    g_active_screen = g_prev_screen;
    return result;
  }
  return g_loop_exit;
}

void store_player_location() {
  const CraftRecord* craft = g_current_craft;
  if (!g_player_ship || !craft || !craft->region) return;
  const char* name = region_name(craft->region);
  if (!name || !*name) return;
  std::string text = name;
  // A region of space ends its name with a one-letter zone mark.
  if (craft->region->surface_kind == 0) text.pop_back();
  // The record keeps 11 characters: a longer region name is cut there.
  g_player_ship->SetLocationName(text.c_str());
}

namespace {

// Brings the record up to date and, for a slot 0-9, puts its files into the set (*staged):
// false when the game keeps no profile (no commander, the arena, a test object).
bool stage_player_profile(SaveSet& set, bool* staged) {
  *staged = false;
  PlayerShip* p = g_player_ship;
  if (g_test_object || !p || p->commander_id == 0 || p->assignment == kAssignmentArena) return false;
  if (g_save_slot >= 0 && g_save_slot < kSaveSlots) store_player_location();
  // Brings the records up to date before they are written: the ship moves on by one phase.
  twelve_second_step();
  g_return_screen = g_active_screen;
  if (commander_slot_ok(set.Slot())) {
    p->StageSave(set);
    *staged = true;
  }
  return true;
}

// Commits the set; one that is not put in place is told in the window until a key, and its
// failure kept in *told when asked.
bool commit_or_tell(SaveSet& set, bool with_profile, SaveFailure* told = nullptr) {
  SaveFailure failure;
  const bool saved = set.Commit(&failure);
  if (told) *told = failure;
  if (!saved) save_game_failed(failure);
  if (with_profile)
    if (FILE* log = debug_log(1))
      i_fprintf(log, "Player profile %d %s status(%d) \n", set.Slot(),
                saved ? "saved" : failure.waiting ? "saved, not in place yet," : "not saved", g_player_ship->status);
  if (!saved) set_not_saved(failure, set.Slot());
  return saved;
}

void write_setup_for(int slot) {
  if (FILE* log = debug_log(1)) i_fprintf(log, "Writing setup.cfg with index %d\n", slot);
  save_settings();
}

}  // namespace

void set_not_saved(const SaveFailure& failure, int slot) {
  if (failure.waiting) {
    // The set is the save: its log stays with it.
    i_ReportUntilKey(kStateSaveWaiting,
                     "THE GAME IS SAVED, BUT %s IS NOT IN PLACE YET: %s.\n"
                     "It is put in place when this commander is next loaded, or at the next start.\n",
                     failure.file.c_str(), failure.reason.c_str());
    return;
  }
  i_ReportUntilKey(kStateSaveFailed,
                   "THE GAME WAS NOT SAVED: %s cannot be written: %s.\n"
                   "The files of the last save are kept as they were.\n",
                   failure.file.c_str(), failure.reason.c_str());
  career_log_take_back(slot);
}

bool save_settings() {
  const int error = write_setup_cfg();
  if (error == 0) return true;
  const std::string said = host_run_failure_text(kSetupCfgFile, error);
  if (FILE* log = debug_log(0)) i_fprintf(log, "SETUP.CFG not written, the old one kept: %s\n", said.c_str());
  i_ReportUntilKey(kStateSettingsNotSaved,
                   "THE SETTINGS WERE NOT SAVED: %s.\n"
                   "The game goes on with them as they are; SETUP.CFG keeps the ones before.\n",
                   said.c_str());
  return false;
}

void save_player_profile() {
  SaveSet set(g_settings[kSettingProfileSlot]);
  bool staged = false;
  if (!stage_player_profile(set, &staged)) return;
  commit_or_tell(set, staged);
  write_setup_for(set.Slot());
}

bool take_up_scenario(int number) {
  PlayerShip* p = g_player_ship;
  if (!p) return false;
  const int slot = g_settings[kSettingProfileSlot];
  const PlayerShip::ScenarioPart before = p->KeptScenarioPart();
  p->TakeUpScenario(number);
  SaveSet set(slot);
  bool staged = false;
  const bool profile = stage_player_profile(set, &staged);
  if (staged) {
    set.Remove(SetFile::kWorld);
    // A set that waits to be put in place is the save: the take-up stands.
    if (SaveFailure failure; !commit_or_tell(set, staged, &failure) && !failure.waiting) {
      p->PutBackScenarioPart(before);
      return false;
    }
  }
  // A world in memory of another commander (one just changed from) is still his to save.
  if (g_save_slot == slot) g_save_slot = -1;
  if (profile) write_setup_for(slot);
  return true;
}

void save_game_and_profile() {
  const int slot = g_settings[kSettingProfileSlot];
  SaveSet set(slot);
  // The world of another slot than the commander's (none, in practice) is a set of its own.
  if (g_save_slot == set.Slot()) {
    save_game_stage(set);
  } else if (SaveFailure failure; !save_game(&failure)) {
    set_not_saved(failure, g_save_slot);
  }
  g_save_slot = -1;
  bool staged = false;
  const bool profile = stage_player_profile(set, &staged);
  // A game that saves nothing of its commander (the arena) keeps nothing in his log either.
  if (set.Empty()) career_log_take_back(slot);
  else commit_or_tell(set, staged);
  if (profile) write_setup_for(set.Slot());
}
