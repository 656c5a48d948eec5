// Interim game main until start-up is built: prints the banner, waits for a key, returns.
#include <cstdio>

#include "console.h"
#include "game_main.h"
#include "input.h"

int game_main(int, char**) {
  i_fprintf(stderr, "VORK%sRelease %s, Version %s of %s\n", " ", "WIN", "2.09", "Feb 19 2000");
  getch();
  return 0;
}
