// Shared by tests that read back what the game wrote to its debug log.
#pragma once
#include <cstdio>
#include <string>
#include <utility>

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

// Closes the debug log for the scope (the checks that answer yes while it is open answer for
// themselves), and opens it again after.
class DebugLogClosed {
 public:
  DebugLogClosed() : saved_(std::exchange(g_log_file, nullptr)) {}
  ~DebugLogClosed() { g_log_file = saved_; }
  DebugLogClosed(const DebugLogClosed&) = delete;
  DebugLogClosed& operator=(const DebugLogClosed&) = delete;

 private:
  FILE* saved_;
};
