// The world's fatal exits.
#include "fatal.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "i32/console.h"
#include "shell/shutdown.h"

namespace {
WorldExitFn g_exit_hook = nullptr;
}  // namespace

void world_set_exit_hook(WorldExitFn fn) { g_exit_hook = fn; }

void world_fatal(int exit_code, const char* message) {
  if (g_exit_hook) g_exit_hook(exit_code, message);
  game_shutdown();
  i_fprintf(stderr, "%s", message);
  std::exit(exit_code);
}

void world_fatalf(int exit_code, const char* format, ...) {
  char message[512];
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(message, sizeof message, format, ap);
  va_end(ap);
  world_fatal(exit_code, message);
}
