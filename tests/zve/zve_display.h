// The headless window in the windowed video mode for the length of a test, so that a palette
// can be shown; it goes again at the end, so that later tests print to the terminal.
#pragma once
#include "host/hostwindow.h"
#include "host/scripted_input.h"
#include "i32/winmain.h"
#include "tests/k3d/k3d_draw.h"

class ZveDisplay {
 public:
  ZveDisplay() { set_video_mode(6); }
  ~ZveDisplay() {
    if (!g_main_window) return;
    g_window_being_replaced = 1;  // as when the video layer replaces it: no quit follows
    host_destroy_window(g_main_window);
    g_main_window = 0;
    g_display_dc = 0;
    g_window_being_replaced = 0;
    host_reset_input();
  }
  ZveDisplay(const ZveDisplay&) = delete;
  ZveDisplay& operator=(const ZveDisplay&) = delete;
};
