// Interim game main until start-up is built: prints the banner and returns.
#include <cstdio>

#include "console.h"
#include "game_main.h"

int g_fullscreen_build = 0;

int game_main(int, char**) {
  i_fprintf(stderr, "VORK%sRelease %s, Version %s of %s\n", " ", "WIN", "2.09", "Feb 19 2000");
  return 0;
}

int vork_process_main(int argc, char** argv) { return game_main(argc, argv); }
