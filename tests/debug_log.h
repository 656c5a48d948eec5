// Shared by tests that read back what the game wrote to its debug log.
#pragma once
#include <cstdio>
#include <string>

#include "shell/startup.h"

// Everything written so far to the debug log (a temporary file the test opened); "" without one.
inline std::string debug_log_text() {
  std::string text;
  if (!g_log_file) return text;
  std::fflush(g_log_file);
  std::rewind(g_log_file);
  for (int c; (c = std::fgetc(g_log_file)) != EOF;) text += static_cast<char>(c);
  return text;
}
