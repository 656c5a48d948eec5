// Until planets can be entered, none is: tests set the planet and the climate themselves.
#include "zve/zveplanet.h"

ZvePhysicalPlanet* g_zve_current_planet = nullptr;
ZveClimate* g_zve_current_climate = nullptr;
