// Interim SETUP.CFG until the settings file code is in: the 33 words as 66 little-endian
// bytes. A missing file leaves the settings as they are; a file of another size or with words
// outside their ranges is put right and written back.
#include <cstdio>
#include <cstring>

#include "host/hostfile.h"
#include "setupcfg.h"

const int16_t g_setup_defaults[kSettingsWords] = {0, 140, 5, 0, 0, 0, 0, 1, 1, 0, 0, 1, 1, 0, 1, 0, 0,
                                                  1, 3, 3, 0, 0, 1, 0, 1, 1, 2, 0, 0, 1, 0, 3, 1};
int16_t g_settings[kSettingsWords] = {0, 140, 5, 0, 0, 0, 0, 1, 1, 0, 0, 1, 1, 0, 1, 0, 0,
                                      1, 3, 3, 0, 0, 1, 0, 1, 1, 2, 0, 0, 1, 0, 3, 1};

void read_setup_cfg() {
  FILE* f = host_fopen("SETUP.CFG", "rb");
  if (!f) return;
  uint8_t bytes[kSetupCfgBytes] = {};
  const size_t n = std::fread(bytes, 1, sizeof bytes, f);
  std::fclose(f);
  const long long size = host_file_size("SETUP.CFG");
  int16_t words[kSettingsWords];
  for (int i = 0; i < kSettingsWords; ++i)
    words[i] = static_cast<int16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
  const bool replaced = setup_cfg_check(words, size < 0 ? static_cast<long long>(n) : size);
  std::memcpy(g_settings, words, sizeof g_settings);
  if (replaced) write_setup_cfg();
}

void write_setup_cfg() {
  FILE* f = host_fopen("SETUP.CFG", "wb");
  if (!f) return;
  uint8_t bytes[kSettingsWords * 2];
  for (int i = 0; i < kSettingsWords; ++i) {
    bytes[2 * i] = static_cast<uint8_t>(g_settings[i] & 0xff);
    bytes[2 * i + 1] = static_cast<uint8_t>((g_settings[i] >> 8) & 0xff);
  }
  std::fwrite(bytes, 1, sizeof bytes, f);
  std::fclose(f);
}
