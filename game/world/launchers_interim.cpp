// Interim device checks until the readiness checks are in: no cloak detection works.
#include "world/launchers.h"

int tmcd_ready(const CraftRecord*) { return 0; }
