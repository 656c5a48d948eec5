// SETUP.CFG in the working directory: the 33 settings words as 66 little-endian bytes.
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "host/hostfile.h"
#include "saveset.h"
#include "screennumbers.h"
#include "setupcfg.h"

const int16_t g_setup_defaults[kSettingsWords] = {0, 140, 5, 0, 0, 0, 0, 1, 1, 0, 0, 1, 1, 0, 1, 0, 0,
                                                  1, 3, 3, 0, 0, 1, 0, 1, 1, 2, 0, 0, 1, 0, 3, 1};
int16_t g_settings[kSettingsWords] = {0, 140, 5, 0, 0, 0, 0, 1, 1, 0, 0, 1, 1, 0, 1, 0, 0,
                                      1, 3, 3, 0, 0, 1, 0, 1, 1, 2, 0, 0, 1, 0, 3, 1};

namespace {

// Where the front end goes when there are no settings to read: the options screen.
constexpr int16_t kOptionsScreen = 7;

using SetupFile = std::unique_ptr<FILE, HostFileCloser>;

// The settings in memory are newer than the file: its last write failed.
bool g_settings_unwritten = false;

}  // namespace

void read_setup_cfg() {
  // The player was told that the game goes on with the settings he has.
  if (g_settings_unwritten) return;
  std::memset(g_settings, 0, sizeof g_settings);
  SetupFile f(host_fopen(kSetupCfgFile, "rb"));
  if (!f) {
    // The caller sees the -1 and writes the defaults.
    g_settings[0] = -1;
    g_active_screen = kOptionsScreen;
    return;
  }
  uint8_t bytes[kSetupCfgBytes] = {};
  const size_t n = std::fread(bytes, 1, sizeof bytes, f.get());
  f.reset();
  const long long size = host_file_size(kSetupCfgFile);
  int16_t words[kSettingsWords];
  for (int i = 0; i < kSettingsWords; ++i)
    words[i] = static_cast<int16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
  const bool replaced = setup_cfg_check(words, size < 0 ? static_cast<long long>(n) : size);
  std::memcpy(g_settings, words, sizeof g_settings);
  if (replaced) write_setup_cfg();
}

int write_setup_cfg() {
  std::vector<uint8_t> bytes(kSetupCfgBytes);
  for (int i = 0; i < kSettingsWords; ++i) {
    bytes[2 * size_t(i)] = static_cast<uint8_t>(g_settings[i] & 0xff);
    bytes[2 * size_t(i) + 1] = static_cast<uint8_t>((g_settings[i] >> 8) & 0xff);
  }
  // Written beside the old file and renamed over it: a kill or a full disk never leaves it cut.
  const int error = replace_file(kSetupCfgFile, bytes);
  g_settings_unwritten = error != 0;
  return error;
}
