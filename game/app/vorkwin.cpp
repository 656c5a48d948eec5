// The program's entry: hands the command line to the platform layer's WinMain,
// which opens the window and calls the game's main.
#include "game_main.h"

int main(int argc, char** argv) {
#ifdef VORK_FULLSCREEN_BUILD
  g_fullscreen_build = 1;
#endif
  return vork_process_main(argc, argv);
}
