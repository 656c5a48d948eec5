// The orderly shutdown, the release of the game data and the fatal exits.
#include "shutdown.h"

#include <cstdlib>

#include "cockpit/cockpit.h"
#include "datapath.h"
#include "frontend.h"
#include "gfx/framebuffer.h"
#include "host/hostfile.h"
#include "i32/console.h"
#include "i32/mfs.h"
#include "i32/winmain.h"
#include "keys.h"
#include "mainloop.h"
#include "menus/popup_menu.h"
#include "out_of_memory.h"
#include "render/renderer.h"
#include "ship/playership.h"
#include "sound/dhsound.h"
#include "startup.h"
#include "startup_links.h"
#include "world/objects.h"
#include "world/world.h"
#include "terrain/terrain.h"

// Every way out of the program passes through game_shutdown, which runs once and is guarded by
// g_shutdown_done. The fatal exits add a prefix to their message and hand it to game_refuse, which
// shuts down, shows the text and exits. g_quick_exit cuts the shutdown short and has to be set
// before it starts.
int g_shutdown_done = 0;
int g_quick_exit = 0;
int g_folders_held = 0;

void game_shutdown() {
  if (g_shutdown_done) return;
  // Set before the steps run, so a fatal error raised inside one of them returns here at once
  // instead of starting over.
  g_shutdown_done = 1;
  if (g_log_file) i_fprintf(g_log_file, "-- Game shutting down --\n");
  gl_text_mode();
  sound_shutdown();
  if (!g_quick_exit && g_resources_loaded) MfsFreeCache();
  keyboard_close();
  // Closed in the arena by the window's close box, the program shows the main menu no more.
  remove_arena_log();
  if (g_quick_exit) return;
  host_remove("PSHADE.$$$");
  release_frontend();
  menus_release();
  if (g_player_ship) {
    link_free_databases();
    delete g_player_ship;
    g_player_ship = nullptr;
  }
  terrain_close();
  free_data_paths();
  // Still walks the craft, regions and groups and writes to the log, so it comes before
  // free_game_data and the closing of the log.
  flush_game();
  free_game_data();
  class_list_free();
  link_free_ini_settings();
  if (g_log_file && g_log_file != stdout) std::fclose(g_log_file);
  g_log_file = nullptr;
}

void free_game_data() {
  clouds_free();
  planet_free();
  gl_close();
  radar_contacts_free();
  objects_free();
  connect_free();
  craft_records_free();
  animate_free_all();
  terrain_free();
  mission_texts_free();
}

void game_refuse(int exit_code, const std::string& text, const char* mark) {
  game_shutdown();
  i_ShowRefusal(text.c_str(), exit_code, mark);
  std::exit(exit_code);
}

void game_quick_shutdown() {
  g_quick_exit = 1;
  game_shutdown();
}

void game_mfs_fatal_hook(const char* message) {
  // This marks the shutdown as done, so the game_shutdown inside game_refuse returns at once and
  // the release steps stay skipped.
  game_quick_shutdown();
  game_refuse(10, message ? message : "");
}

void out_of_memory(const char* source, int line) {
  game_shutdown();
  // With a null source the caller gets control back after the shutdown; otherwise the program ends
  // with code 10.
  if (!source) return;
  i_fprintf(stderr, "Memory allocation failed at %s, line %d\n", source, line);
  std::exit(10);
}

void frontend_fatal_error(const char* message) {
  // A null message becomes empty text, as a null pointer must not be appended to a std::string.
  game_refuse(1, std::string("FATAL ERROR, FRONTEND: ") + (message ? message : ""));
}

void game_fatal_exit(const char* message) {
  game_refuse(1, std::string("FATAL ERROR, ZVE: ") + (message ? message : ""));
}

void install_fatal_exits() {
  i_SetFatalExit(game_fatal_exit);
  // The window's close box ends the program as its quit does, with the game freed.
  i_SetQuitHook(game_shutdown);
  link_set_frontend_fatal_hook(frontend_fatal_error);
}
