#include "console.h"

#include <cstdarg>
#include <cstdlib>

namespace {
FatalExitFn g_fatal_exit = nullptr;
}

int i_printf(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  int n = std::vfprintf(stdout, format, ap);
  va_end(ap);
  return n;
}

int i_fprintf(FILE* stream, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  int n = std::vfprintf(stream, format, ap);
  va_end(ap);
  return n;
}

void i_SetFatalExit(FatalExitFn fn) { g_fatal_exit = fn; }

void i_FatalExit(const char* message) {
  if (g_fatal_exit) g_fatal_exit(message);
  std::fprintf(stderr, "FATAL ERROR, ZVE: %s\n", message);
  std::exit(1);
}

void i_fail(const char* message) { i_FatalExit(message); }
