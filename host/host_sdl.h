// Inside the host layer only: the SDL objects its files share. Never include outside host/.
#pragma once
#include <SDL2/SDL.h>

// Initialises SDL's video (and events) once, with the hints the program relies on, and
// registers the clean-up at exit. False when SDL cannot start.
bool host_sdl_video_init();
// The SDL window of the current window, or null.
SDL_Window* host_sdl_window();
// The display attaches its renderer and texture to a new window and drops them before the
// window closes.
void host_display_attach(SDL_Window* window);
void host_display_detach();
// True under the headless (dummy or offscreen) video driver.
bool host_sdl_headless();
