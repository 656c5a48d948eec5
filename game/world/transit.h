// Transit sequences of the player's craft: launch, jumps, planetfall and orbit.
#pragma once

// Non-zero while a transit sequence runs.
extern int g_transit_phase;
