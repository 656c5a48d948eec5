#include "inifile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "errorlog.h"
#include "host/hostfile.h"

char* g_home_dir = nullptr;
char* g_cdrom_root = nullptr;

namespace {

char* copy_text(const char* text) {
  size_t n = std::strlen(text);
  char* copy = static_cast<char*>(std::malloc(n + 1));
  if (!copy) log_internal_error("out of memory");
  std::memcpy(copy, text, n + 1);
  return copy;
}

// One line of at most 127 characters with its line end taken off. A file written on
// Windows leaves a CR before the LF; it is no part of the value either.
bool read_ini_line(FILE* f, char (&line)[128]) {
  if (!std::fgets(line, sizeof line, f)) return false;
  size_t n = std::strlen(line);
  while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r')) line[--n] = 0;
  return true;
}

}  // namespace

int read_ini_file() {
  std::unique_ptr<FILE, HostFileCloser> f(host_fopen(kIniFileName, "r"));
  if (!f) log_internal_error("Missing KESTRAVO.INI");

  char line[128];
  for (;;) {
    if (!read_ini_line(f.get(), line)) log_internal_error("KESTRAVO.INI missing [KESTRAVO]");
    if (std::strncmp(line, "[KESTRAVO]", 10) == 0) break;
  }

  free_ini_settings();
  int taken = 0;
  while (taken < 2 && read_ini_line(f.get(), line) && line[0] != '[') {
    if (std::strncmp(line, "home=", 5) == 0) {
      std::free(g_home_dir);
      g_home_dir = copy_text(line + 5);
      ++taken;
    } else if (std::strncmp(line, "cdrom=", 6) == 0) {
      // "X:\" with the letter after the '='; without one the root is empty (the working
      // directory), which is still a root.
      const char root[4] = {line[6], ':', '\\', 0};
      std::free(g_cdrom_root);
      g_cdrom_root = copy_text(line[6] ? root : "");
      ++taken;
    }
  }
  f.reset();

  if (!g_cdrom_root) log_internal_error("Invalid cdrom= entry in KESTRAVO.INI");
  if (!g_home_dir) log_internal_error("Invalid home= entry in KESTRAVO.INI");
  return 0;
}

std::string home_file_path(std::string_view name) {
  if (!g_home_dir || !*g_home_dir) return std::string(name);
  return std::string(g_home_dir) + "\\" + std::string(name);
}

const char* find_data_file(const char* name) {
  static std::string path;
  if (g_home_dir) {
    path = std::string(g_home_dir) + "\\" + name;
    if (host_file_exists(path)) return path.c_str();
  }
  if (g_cdrom_root) {
    path = std::string(g_cdrom_root) + name;
    if (host_file_exists(path)) return path.c_str();
  }
  return nullptr;
}

void free_ini_settings() {
  std::free(g_home_dir);
  g_home_dir = nullptr;
  std::free(g_cdrom_root);
  g_cdrom_root = nullptr;
}
