// Shared by the platform-layer tests: the program's window (opened once per test process)
// and real SDL events for the pump.
#pragma once
#include <SDL2/SDL.h>

#include <initializer_list>

#include "host/scripted_input.h"
#include "i32/console.h"
#include "i32/input.h"
#include "i32/winmain.h"

inline void ensure_window() {
  if (g_main_window) return;
  i_InitApplication();
  i_InitInstance(1);
}

inline void push_key(SDL_Scancode sc, bool down, Uint16 mod) {
  host_push_key_event(sc, down, mod);
}

inline Uint16 modifier_of(SDL_Scancode sc) {
  switch (sc) {
    case SDL_SCANCODE_LSHIFT: return KMOD_LSHIFT;
    case SDL_SCANCODE_RSHIFT: return KMOD_RSHIFT;
    case SDL_SCANCODE_LCTRL: return KMOD_LCTRL;
    case SDL_SCANCODE_LALT: return KMOD_LALT;
    default: return 0;
  }
}

// Presses the keys in order and releases them in reverse, as a player's chord.
inline void push_chord(std::initializer_list<SDL_Scancode> keys, Uint16 locks = 0) {
  Uint16 mod = locks;
  for (SDL_Scancode sc : keys) {
    mod |= modifier_of(sc);
    push_key(sc, true, mod);
  }
  for (auto it = keys.end(); it != keys.begin();) {
    --it;
    mod &= ~modifier_of(*it);
    push_key(*it, false, mod);
  }
}

inline void push_window_close() {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_CLOSE;
  SDL_PushEvent(&e);
}
