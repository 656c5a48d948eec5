// Fuzz target for the terrain engine's reader of its INI keys: any bytes as the INI file, then
// the two paths it builds as the host opens them. A file the engine refuses ends through the
// fatal exit, which throws here.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "host/hostfile.h"
#include "i32/console.h"
#include "zve/zve.h"

namespace {
struct Refused {};
[[noreturn]] void refuse(const char*) { throw Refused{}; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::vector<uint8_t> text(data, data + size);
  FILE* ini = fmemopen(text.data(), text.size(), "r");
  i_SetFatalExit(refuse);
  try {
    zveReadIniKeys(ini);
    const std::string primary = host_drive_path(g_zve_primary_path + g_zve_library_name);
    const std::string alternate = host_drive_path(g_zve_alternate_path + g_zve_library_name);
    if (primary.size() + alternate.size() + g_zve_tools_name.size() == 1) __builtin_trap();
  } catch (const Refused&) {
  }
  i_SetFatalExit(nullptr);
  std::fclose(ini);
  zveResetGlobals();
  return 0;
}
