// The 33 settings words of SETUP.CFG, shared by the whole program.
#pragma once
#include <cstdint>

// The settings' file, in the working directory.
constexpr const char* kSetupCfgFile = "SETUP.CFG";

constexpr int kSettingsWords = 33;
constexpr int kSetupCfgBytes = 2 * kSettingsWords;
// A longer file's words are read and the rest is ignored; one larger than this is no settings
// file, and is not read.
constexpr long long kSetupCfgMost = 4096;

// Word 13: the current profile slot 0-9 (99 none); its files and career log are used.
constexpr int kSettingProfileSlot = 13;
// Word 13 with no commander; the arena's commander, who has no career, logs to its files.
constexpr int16_t kNoCommanderSlot = 99;

// Word 15: the exit-option bits.
constexpr int kSettingExitBits = 15;
constexpr uint16_t kExitLaunchFromStation = 0x0001;  // launch at the next flight frame
constexpr uint16_t kExitCommanderChanged = 0x2000;
constexpr uint16_t kExitProfileLoadFailed = 0x4000;
constexpr uint16_t kExitBitsKnown = kExitLaunchFromStation | kExitCommanderChanged |
                                    kExitProfileLoadFailed;

// Word 16: the flight dynamics of the player's craft, 0 conventional, 1 realistic.
constexpr int kSettingFlightDynamics = 16;
constexpr int16_t kFlightDynamicsRealistic = 1;

extern int16_t g_settings[kSettingsWords];
// The built-in defaults, which a missing SETUP.CFG is created from.
extern const int16_t g_setup_defaults[kSettingsWords];

// Reads SETUP.CFG in the working directory into the settings. A file of another size or with
// words outside their ranges is put right (see setup_cfg_check) and written back, so each
// fault is reported once. While the last write has failed the settings in memory, newer than
// the file, are kept. One that is there but cannot be read (no regular file, no permission) is
// told, and the game goes on with the defaults in memory, the file as it is.
void read_setup_cfg();
// Writes the settings to SETUP.CFG in the working directory: 0, or the errno of a failure (the
// old file is then as it was: one that cannot be read is never replaced; hostfile.h's codes for
// something that is no file). The settings in memory stay as they are either way.
int write_setup_cfg();

// Checks the words read from a SETUP.CFG of file_bytes bytes: the words the file did not hold
// whole and the words outside their ranges take their defaults, each with a report line naming
// it. True when any word was replaced (or the size was wrong).
bool setup_cfg_check(int16_t words[kSettingsWords], long long file_bytes);
