// The 33 settings words of SETUP.CFG, shared by the whole program.
#pragma once
#include <cstdint>

constexpr int kSettingsWords = 33;
extern int16_t g_settings[kSettingsWords];
// The built-in defaults, which a missing SETUP.CFG is created from.
extern const int16_t g_setup_defaults[kSettingsWords];

// Reads SETUP.CFG in the working directory into the settings.
void read_setup_cfg();
// Writes the settings to SETUP.CFG in the working directory.
void write_setup_cfg();
