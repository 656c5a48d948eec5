// Interim ship screens until the screens are in: every screen is a stand-in, titled after the
// screen it stands for on the console, that fades in the space background with the logo video
// turning in its corner and goes on to flight on any key. The new commander screen makes a
// commander with a new career when there is none, as the real one does; the options screen
// keeps the settings as they are and hands back to the caller.
#include "gfx/palette.h"
#include "host/clock.h"
#include "i32/fgemu.h"
#include "i32/console.h"
#include "screens.h"
#include "screenui.h"
#include "shell/datapath.h"
#include "shell/frontend.h"
#include "shell/keys.h"
#include "shell/out_of_memory.h"
#include "shell/startup.h"
#include "ship/playership.h"
#include "ship/screennumbers.h"
#include "ship/setupcfg.h"

namespace {

const char* title_of(int screen) {
  switch (screen) {
    case kScreenOptions: return "OPTIONS (NOT BUILT YET)";
    case kScreenNewCommander: return "NEW COMMANDER (NOT BUILT YET)";
    case kScreenLoad: return "LOAD GAME (NOT BUILT YET)";
    case kScreenSave: return "SAVE GAME (NOT BUILT YET)";
    case kScreenCommlink: return "COMMLINK (NOT BUILT YET)";
    default: return "SHIP SCREENS (NOT BUILT YET)";
  }
}

// The background, faded in, with the logo turning in the top-right corner until a key.
void stand_in_screen(const char* title) {
  i_fprintf(stderr, "%s - press a key\n", title);
  // The game's own palette goes dark first, so that flight fades in again afterwards.
  palette_fade_out();
  if (fg_getmode() != 25) fg_setmode(25);
  set_palette_now(nullptr);
  uint8_t palette[kScreenPaletteBytes];
  ScreenImage background;
  load_image_pcx(g_frontend_library, "locbak0.pcx", &background, palette);
  hide_mouse();
  draw_image(&background, 0, 0, 0);
  VideoPlayback logo;
  open_video(data_file_path(kFolderAnim, "gclogo.smk"), &logo, 2, 640, 1, 2);
  show_mouse();
  fade_palette(0, kScreenPaletteEntries, 16, palette);
  while (next_key()) {
  }
  while (!next_key()) {
    video_step(&logo);
    host_sleep_ms(5);
  }
  fade_palette(0, kScreenPaletteEntries, 8, nullptr);
  close_video(&logo);
  free_image(&background);
}

}  // namespace

void run_frontend_screens(int screen) {
  stand_in_screen(title_of(screen));
  if (screen == kScreenNewCommander && !g_player_ship) {
    g_player_ship = allocate_or_exit("frontend", __LINE__, [] { return new PlayerShip; });
    g_player_ship->NewCareer(static_cast<uint16_t>(g_settings[kSettingProfileSlot]));
  }
  g_active_screen = kScreenFlight;
}

void screens_install() { set_frontend_runner(run_frontend_screens); }
