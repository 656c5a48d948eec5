// Interim until SETUP.CFG is read and written: the settings hold the built-in defaults.
#include "setupcfg.h"

int16_t g_settings[kSettingsWords] = {0, 140, 5, 0, 0, 0, 0, 1, 1, 0, 0, 1, 1, 0, 1, 0, 0,
                                      1, 3, 3, 0, 0, 1, 0, 1, 1, 2, 0, 0, 1, 0, 3, 1};
