// Fuzz target for the commander's career log: any bytes as PLAYER0.LOG, read into the commlink's
// lines with the screens' default face measuring the wrap. Every input reads, never outside its
// bounds, never without end and never leaking.
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "i32/mfs.h"
#include "screens/commlink.h"
#include "screens/screentext.h"
#include "ship/inifile.h"
#include "ship/setupcfg.h"

namespace fs = std::filesystem;

namespace {

fs::path g_log;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::freopen("/dev/null", "w", stdout);
  MfsSetLimits(256, 0);
  if (MfsOpenLibrary(0, VORK_DATA_DIR "/DH3LIB1A.RES") != 1) __builtin_trap();
  if (!load_font("small11.fgf", 1, &g_default_font)) __builtin_trap();
  select_font(nullptr);
  char pattern[] = "/tmp/vork_fuzz_career_log_XXXXXX";
  if (!mkdtemp(pattern)) __builtin_trap();
  g_home_dir = strdup(pattern);
  fs::create_directory(fs::path(pattern) / "SAVE");
  g_log = fs::path(pattern) / "SAVE" / "PLAYER0.LOG";
  g_settings[kSettingProfileSlot] = 0;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* f = std::fopen(g_log.c_str(), "wb");
  if (!f) __builtin_trap();
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
  const int bytes = read_career_log();
  if (bytes < 0 || static_cast<size_t>(bytes) > size) __builtin_trap();
  size_t characters = 0;
  for (int i = 0; const char* line = g_career_log->Item(i); ++i) characters += std::strlen(line);
  const int last = last_page_start();
  if (last % kLogLinesPerPage != 0 || (last > 0 && !g_career_log->Exists(last))) __builtin_trap();
  commlink_reset();
  (void)characters;
  return 0;
}
