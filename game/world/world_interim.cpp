// Interim world services until the world simulation is in: no alliances or own-craft
// records, no region palettes, nothing to save.
#include "world.h"

CraftRecord* g_current_craft = nullptr;
RegionRecord* g_view_region = nullptr;
int g_save_slot = -1;

void iam_init() {}
void alliance_init() {}

void craft_records_prepare() {}
void craft_records_free() {}
int player_craft_is_atv() { return 0; }
RegionRecord* craft_region(CraftRecord*) { return nullptr; }
void region_palette_load(RegionRecord*) {}
void craft_engine_sounds_restart(CraftRecord*) {}

void save_game() {}
