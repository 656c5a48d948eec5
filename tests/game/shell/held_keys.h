// Keys held down for the flight controls, as real SDL key events through the window's pump.
// The window is opened for the test and goes again at its end, with every key up and both key
// queues empty.
#pragma once
#include <SDL2/SDL.h>

#include "host/hostwindow.h"
#include "host/scripted_input.h"
#include "i32/winmain.h"

class HeldKeys {
 public:
  HeldKeys() {
    if (!g_main_window) {
      i_InitApplication();
      i_InitInstance(1);
    }
    release_all();
  }
  ~HeldKeys() {
    release_all();
    if (!g_main_window) return;
    g_window_being_replaced = 1;  // as when the video layer replaces it: no quit follows
    host_destroy_window(g_main_window);
    g_main_window = 0;
    g_display_dc = 0;
    g_window_being_replaced = 0;
    host_reset_input();
  }
  HeldKeys(const HeldKeys&) = delete;
  HeldKeys& operator=(const HeldKeys&) = delete;

  void down(SDL_Scancode sc) { push(sc, true); }
  void up(SDL_Scancode sc) { push(sc, false); }
  // Every key up, and no key press waiting in the queues.
  void release_all() {
    host_reset_input();
    c_ResetKeyQueues();
  }

 private:
  void push(SDL_Scancode sc, bool down) {
    host_push_key_event(sc, down, 0);
    win_GetWinEvents();
  }
};
