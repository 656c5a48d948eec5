// Interim ship screens until the screens are in: every screen is a stand-in that returns on
// any key; the options screen keeps the settings as they are and hands back to the caller.
#include "screens.h"
#include "shell/frontend.h"
#include "shell/placeholder.h"
#include "ship/screennumbers.h"

void run_frontend_screens(int screen) {
  placeholder_screen(screen == 7 ? "Options (the options screen is not built yet)"
                                 : "Ship screens (not built yet)",
                     4);
  g_active_screen = 20;
}

void screens_install() { set_frontend_runner(run_frontend_screens); }
