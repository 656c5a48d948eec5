// The ship screens' entry as the program installed it.
#include "frontend.h"

#include "ship/screennumbers.h"

namespace {
FrontendRunFn g_runner = nullptr;
FrontendReleaseFn g_release = nullptr;
}

void set_frontend_runner(FrontendRunFn fn) { g_runner = fn; }

void run_frontend(int screen) {
  if (g_runner) g_runner(screen);
  else g_active_screen = 20;
}

void set_frontend_release(FrontendReleaseFn fn) { g_release = fn; }

void release_frontend() {
  if (g_release) g_release();
}
