// The entered physical planet and its current climate: what the maps and textures read of
// them (the planet's race for placed objects, the climate's base textures).
#pragma once
#include "zve/zvecfg.h"

// Null while no planet is entered.
extern ZvePhysicalPlanet* g_zve_current_planet;
// Null while no climate is current.
extern ZveClimate* g_zve_current_climate;
