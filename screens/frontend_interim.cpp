// Interim ship screens until the screens are in: every screen is a stand-in, titled after the
// screen it stands for, that goes on to flight on any key. The new commander screen makes a
// commander with a new career when there is none, as the real one does; the options screen
// keeps the settings as they are and hands back to the caller.
#include "screens.h"
#include "shell/frontend.h"
#include "shell/out_of_memory.h"
#include "shell/placeholder.h"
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

}  // namespace

void run_frontend_screens(int screen) {
  placeholder_screen(title_of(screen), 4);
  if (screen == kScreenNewCommander && !g_player_ship) {
    g_player_ship = allocate_or_exit("frontend", __LINE__, [] { return new PlayerShip; });
    g_player_ship->NewCareer(static_cast<uint16_t>(g_settings[kSettingProfileSlot]));
  }
  g_active_screen = kScreenFlight;
}

void screens_install() { set_frontend_runner(run_frontend_screens); }
