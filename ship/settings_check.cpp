// The check of the words read from SETUP.CFG: every word with a meaning has a range (the values
// the options screen offers), and a word outside it would reach a table or a switch that does
// not expect it.
#include <cstdio>

#include "i32/console.h"
#include "setupcfg.h"

namespace {

struct SettingRange {
  int word;
  const char* label;  // as the options screen shows it, or what the word is
  int16_t low, high;
  int16_t also = -1;  // a value outside the range the game itself writes (-1 none)
};

constexpr SettingRange kSettingRanges[] = {
    {0, "language", 0, 9},
    {2, "Flight Path Trails", 0, 5},
    {7, "Bridge Comms Chatter", 0, 1},
    {8, "Digitized Sounds", 0, 1},
    {9, "Flight Control", 0, 7},
    {11, "MIDI Music", 0, 1},
    {12, "Intro Sequence", 0, 1},
    {13, "current profile slot", 0, 9, kNoCommanderSlot},  // none since a career ended
    {16, "Flight Dynamics", 0, 1},
    {17, "Planetary Cloud Cover", 0, 1},
    {18, "Planetary Object Rendering", 0, 3},
    {19, "Space Object Rendering", 0, 3},
    {20, "External Planet Shadow", 0, 1},
    {22, "External Planet Rendering", 0, 1},
    {23, "Background Stars Density", 0, 2},
    {24, "Planetary Night Stars", 0, 1},
    {25, "Background Space Debris", 0, 1},
    {26, "Planetary Terrain Rendering", 0, 2},
    {29, "Planetary Visibility", 0, 6},
    {31, "Explosion Fragments", 0, 3},
    {32, "collisions between ships", 0, 1},
};

}  // namespace

bool setup_cfg_check(int16_t words[kSettingsWords], long long file_bytes) {
  bool replaced = false;
  const long long whole = file_bytes < 0 ? 0 : file_bytes / 2;
  if (file_bytes != kSetupCfgBytes) {
    if (whole < kSettingsWords)
      i_report("SETUP.CFG has %lld bytes, %d expected: words %lld to %d take their defaults\n",
               file_bytes, kSetupCfgBytes, whole, kSettingsWords - 1);
    else
      i_report("SETUP.CFG has %lld bytes, %d expected: the bytes after the %dth are ignored\n",
               file_bytes, kSetupCfgBytes, kSetupCfgBytes);
    replaced = true;
  }
  for (long long w = whole; w < kSettingsWords; ++w) words[w] = g_setup_defaults[w];
  for (const SettingRange& r : kSettingRanges) {
    const int16_t value = words[r.word];
    if ((value >= r.low && value <= r.high) || (r.also >= 0 && value == r.also)) continue;
    i_report("SETUP.CFG word %d (%s) is %d, outside %d-%d: the default %d is used\n", r.word,
             r.label, value, r.low, r.high, g_setup_defaults[r.word]);
    words[r.word] = g_setup_defaults[r.word];
    replaced = true;
  }
  const uint16_t bits = static_cast<uint16_t>(words[kSettingExitBits]);
  if (bits & ~kExitBitsKnown) {
    i_report("SETUP.CFG word %d (exit options) is 0x%04X, which holds bits of no meaning: the "
             "default %d is used\n",
             kSettingExitBits, bits, g_setup_defaults[kSettingExitBits]);
    words[kSettingExitBits] = g_setup_defaults[kSettingExitBits];
    replaced = true;
  }
  return replaced;
}
