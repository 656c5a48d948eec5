// SETUP.CFG in the working directory: the 33 settings words as 66 little-endian bytes.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "host/hostfile.h"
#include "i32/console.h"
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
  std::vector<uint8_t> bytes;
  const FileRead read = host_read_file(kSetupCfgFile, &bytes, kSetupCfgMost);
  if (read.absent()) {
    // The caller sees the -1 and writes the defaults.
    g_settings[0] = -1;
    g_active_screen = kOptionsScreen;
    return;
  }
  if (read.error == kHostTooLarge) {
    i_report("SETUP.CFG is %s: the defaults are used\n", read.reason().c_str());
    std::memcpy(g_settings, g_setup_defaults, sizeof g_settings);
    write_setup_cfg();
    return;
  }
  if (!read.ok()) {
    // One that is there but cannot be read is the player's all the same: the game goes on with
    // the defaults, and no write replaces it.
    i_report("SETUP.CFG cannot be read: %s: the game goes on with the default settings, and the file is left "
             "as it is\n",
             read.reason().c_str());
    std::memcpy(g_settings, g_setup_defaults, sizeof g_settings);
    g_settings_unwritten = true;
    return;
  }
  uint8_t head[kSetupCfgBytes] = {};
  std::copy_n(bytes.begin(), std::min(bytes.size(), sizeof head), head);
  int16_t words[kSettingsWords];
  for (int i = 0; i < kSettingsWords; ++i) words[i] = static_cast<int16_t>(head[2 * i] | head[2 * i + 1] << 8);
  const bool replaced = setup_cfg_check(words, static_cast<long long>(bytes.size()));
  std::memcpy(g_settings, words, sizeof g_settings);
  if (replaced) write_setup_cfg();
}

int write_setup_cfg() {
  std::vector<uint8_t> bytes(kSetupCfgBytes);
  for (int i = 0; i < kSettingsWords; ++i) {
    bytes[2 * size_t(i)] = static_cast<uint8_t>(g_settings[i] & 0xff);
    bytes[2 * size_t(i) + 1] = static_cast<uint8_t>((g_settings[i] >> 8) & 0xff);
  }
  // One there that cannot be read is not replaced (a damaged one is).
  if (const FileRead there = host_check_file(kSetupCfgFile, kSetupCfgMost);
      !there.ok() && !there.absent() && there.error != kHostTooLarge) {
    g_settings_unwritten = true;
    return there.error;
  }
  // Written beside the old file and renamed over it: a kill or a full disk never leaves it cut.
  const int error = replace_file(kSetupCfgFile, bytes);
  g_settings_unwritten = error != 0;
  return error;
}
