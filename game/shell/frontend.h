// The door to the ship screens: they sit above the game shell, so the program installs
// their entry when it starts.
#pragma once

// Enters the ship screens at a start screen; they hand back with the next screen in
// g_active_screen. Without installed screens it returns at once with flight next.
void run_frontend(int screen);

using FrontendRunFn = void (*)(int screen);
void set_frontend_runner(FrontendRunFn fn);

// Lets the installed screens free what they still hold: the game's shutdown calls it, since a
// program may end while a screen is shown. Nothing without installed screens.
void release_frontend();
using FrontendReleaseFn = void (*)();
void set_frontend_release(FrontendReleaseFn fn);
