// The game's main: console and banner, start-up, the logo, and the outer loop of main menu,
// one game and saving, until the player quits.
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "game_main.h"
#include "gfx/palette.h"
#include "i32/console.h"
#include "language.h"
#include "mainloop.h"
#include "out_of_memory.h"
#include "ship/datetext.h"
#include "ship/playership.h"
#include "ship/screennumbers.h"
#include "ship/setupcfg.h"
#include "shutdown.h"
#include "sound/dhsound.h"
#include "startup.h"
#include "startup_links.h"
#include "world/savegame.h"
#include "world/world.h"

void load_current_commander() {
  // No current commander (a career has ended since): Continue opens the roster, where the
  // record's load would take up commander 0 in his place.
  if (g_player_ship && g_settings[kSettingProfileSlot] == kNoCommanderSlot) {
    g_player_ship->Destroy(1);
    g_player_ship = nullptr;
  }
  if (!g_player_ship) {
    g_new_game = 1;
    return;
  }
  if (g_player_ship->LoadCurrent() != 0) {  // 0 loaded, 1 failed
    if (FILE* log = debug_log(1))
      i_fprintf(log, "Loaded player %d, status is %d\n", g_settings[13], g_player_ship->status);
    g_player_ship->Destroy(1);
    g_player_ship = nullptr;
    g_new_game = 1;
    return;
  }
  g_active_screen = g_return_screen;
  if (g_return_screen == kScreenSave) g_active_screen = g_return_screen = kScreenFlight;
}

namespace {

void run_test_object() {
  g_player_ship->NewCareer(0);
  restart_test_object();
  g_active_screen = kScreenFlight;
  main_loop();
  sound_stop_all();
}

}  // namespace

void game_outer_loop() {
  for (;;) {
    g_new_game = 0;
    read_setup_cfg();
    load_current_commander();
    if (!g_skip_main_menu) {
      const int choice = main_menu();
      if (choice == kMenuQuit) return;
      if (choice == kMenuNewGame) g_new_game = 1;
      if (choice == kMenuContinue && g_return_screen == kScreenLoad) g_new_game = 0;
    }
    g_skip_main_menu = 0;
    if (g_new_game) {
      if (g_player_ship) g_player_ship->Destroy(1);
      g_player_ship = nullptr;
      g_active_screen = kScreenNewCommander;
    } else {
      g_active_screen = g_return_screen;
    }
    const int r = main_loop();
    palette_fade_out();
    sound_stop_all();
    // Only a game saves: the rosters left by EXIT (or a LOAD refused) and the save screen outside
    // a game leave the commander's files as they are, where his record saved again would run a
    // step ahead of his world. A game took up its world (a new commander's or a loaded one's too).
    if (g_save_slot != -1) {
      if (FILE* log = debug_log(1))
        i_fprintf(log, "Game ended at %s\n", date_time_text(static_cast<uint32_t>(g_game_minutes)));
      save_game_and_profile();
    }
    if (r == 1) return;
  }
}

int game_start(char** argv) {
  putenv(const_cast<char*>("USE_MFS=1"));
  // A write past the file-size limit fails like any other (the save keeps the old one) instead
  // of ending the program.
  std::signal(SIGXFSZ, SIG_IGN);
  link_set_video_flag(g_fullscreen_build);
  link_setmode(25);
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  std::setvbuf(stderr, nullptr, _IONBF, 0);
  install_fatal_exits();
  i_fprintf(stderr, "VORK%sRelease %s, Version %s of %s\n", " ", "WIN", "2.09", "Feb 19 2000");
  i_fprintf(stderr, "Linux build: SDL window, 640x480, 256 colours\n");
  language_clear();
  load_language(0);
  g_current_craft = nullptr;
  return init(argv);
}

int game_main(int, char** argv) {
  if (game_start(argv)) {
    show_logo();
    if (g_test_object && g_player_ship) run_test_object();
    else game_outer_loop();
  }
  out_of_memory(nullptr, 0);
  startup_sleep(1000);
  return 0;
}
