// The own craft's per-frame systems: energy, shields, weapons and drive of a craft in flight.
#pragma once

struct CraftRecord;

// One frame of the craft's systems; a craft not in flight returns at once.
void craft_systems_update(CraftRecord* craft);
