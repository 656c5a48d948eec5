// Interim SETUP.CFG until the settings file code is in: the 33 words as 66 little-endian
// bytes, read only when the file holds all of them (the settings stay as they are otherwise).
#include <cstdio>

#include "host/hostfile.h"
#include "setupcfg.h"

const int16_t g_setup_defaults[kSettingsWords] = {0, 140, 5, 0, 0, 0, 0, 1, 1, 0, 0, 1, 1, 0, 1, 0, 0,
                                                  1, 3, 3, 0, 0, 1, 0, 1, 1, 2, 0, 0, 1, 0, 3, 1};
int16_t g_settings[kSettingsWords] = {0, 140, 5, 0, 0, 0, 0, 1, 1, 0, 0, 1, 1, 0, 1, 0, 0,
                                      1, 3, 3, 0, 0, 1, 0, 1, 1, 2, 0, 0, 1, 0, 3, 1};

void read_setup_cfg() {
  FILE* f = host_fopen("SETUP.CFG", "rb");
  if (!f) return;
  uint8_t bytes[kSettingsWords * 2];
  const size_t n = std::fread(bytes, 1, sizeof bytes, f);
  std::fclose(f);
  if (n != sizeof bytes) return;
  for (int i = 0; i < kSettingsWords; ++i)
    g_settings[i] = static_cast<int16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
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
