// The own craft's per-frame systems: energy, shields, weapons and drive of a craft in flight.
#pragma once
#include <cstdint>

struct CraftRecord;

// One frame of the craft's systems; a craft not in flight returns at once.
void craft_systems_update(CraftRecord* craft);
// Adds a demand of the amount to the craft's energy counter k.
void craft_add_usage(CraftRecord* craft, int counter, int32_t amount);
