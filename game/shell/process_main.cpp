// The process entry: the platform layer's WinMain takes one command line, so the process
// arguments are joined with single blanks (WinMain splits them again at blanks).
#include <string>

#include "game_main.h"
#include "i32/winmain.h"

int g_fullscreen_build = 0;

int vork_process_main(int argc, char** argv) {
  std::string line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) line += ' ';
    line += argv[i];
  }
  return WinMain(line.c_str(), game_main);
}
