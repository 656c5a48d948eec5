// The 33 settings words of SETUP.CFG, shared by the whole program.
#pragma once
#include <cstdint>

constexpr int kSettingsWords = 33;
extern int16_t g_settings[kSettingsWords];
