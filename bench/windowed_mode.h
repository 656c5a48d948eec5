// The back buffer of the windowed video mode for the 3D library's benchmarks, on a display of no
// window when none is asked for.
#pragma once
#include <cstdlib>

#include "i32/video.h"
#include "i32/winmain.h"

inline void bench_windowed_mode() {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  if (!g_main_window) {
    i_InitApplication();
    i_InitInstance(0);
  }
  v_SetDesktopForTest(1024, 768, 32, 1);
  v_InitVideo(6);
}
