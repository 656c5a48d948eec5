// Interim front-end shell services until the shell is in: the corner screen menu never opens,
// so no screen is chosen from it.
#include "hotspots.h"

int screen_menu() { return -1; }
