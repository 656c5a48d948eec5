// Interim world services until the world simulation is in: no region
// palettes, no engine loops to restart.
#include "world.h"

#include "ship/playership.h"
#include "ship/setupcfg.h"

RegionRecord* g_view_region = nullptr;

void region_palette_load(RegionRecord*) {}
void craft_engine_sounds_restart(CraftRecord*) {}

