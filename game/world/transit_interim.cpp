// Interim transit until the transit sequences are in: none ever runs.
#include "world/transit.h"

int g_transit_phase = 0;
