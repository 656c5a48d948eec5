// Interim world services until the world simulation is in: no alliances, no region
// palettes, nothing to save.
#include "world.h"

RegionRecord* g_view_region = nullptr;
int g_save_slot = -1;

void alliance_init() {}

void region_palette_load(RegionRecord*) {}
void craft_engine_sounds_restart(CraftRecord*) {}

void save_game() {}
