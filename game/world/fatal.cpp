// The world's fatal exits.
#include "fatal.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "shell/shutdown.h"

namespace {

// Ends the program through one of two exits, each calling the registered hook first; a hook that
// does not return replaces the exit behind it.
WorldExitFn g_exit_hook = nullptr;

struct Message {
  char text[512];
};

__attribute__((format(printf, 1, 0))) Message format_message(const char* format, va_list ap) {
  Message m;
  // Longer text is cut to 511 characters plus the terminator. The result is returned by value, so
  // it needs no heap.
  std::vsnprintf(m.text, sizeof m.text, format, ap);
  return m;
}

}  // namespace

void world_set_exit_hook(WorldExitFn fn) { g_exit_hook = fn; }

bool world_exit_hooked() { return g_exit_hook != nullptr; }

void world_exit(int exit_code, const char* message) {
  if (g_exit_hook) g_exit_hook(exit_code, message);
  std::exit(exit_code);
}

void world_fatal(int exit_code, const char* message) {
  if (g_exit_hook) g_exit_hook(exit_code, message);
  game_refuse(exit_code, message);
}

void world_fatalf(int exit_code, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  const Message m = format_message(format, ap);
  va_end(ap);
  world_fatal(exit_code, m.text);
}
