// The program's entry: installs the ship screens, then hands the command line to the platform
// layer's WinMain, which opens the window and calls the game's main.
#include "shell/game_main.h"
#ifdef VORK_HAVE_SCREENS
#include "screens/screens.h"
#endif

int main(int argc, char** argv) {
#ifdef VORK_FULLSCREEN_BUILD
  g_fullscreen_build = 1;
#endif
#ifdef VORK_HAVE_SCREENS
  screens_install();
#endif
  return vork_process_main(argc, argv);
}
