// Interim world services until the world simulation is in: no alliances, no region
// palettes, nothing to save and no save game to read (the slot is chosen as the loader will
// choose it: 10 in the arena, else the profile slot of the settings).
#include "world.h"

#include "ship/playership.h"
#include "ship/setupcfg.h"

RegionRecord* g_view_region = nullptr;
int g_save_slot = -1;

namespace {
constexpr int kArenaSaveSlot = 10;
}  // namespace

void alliance_init() {}

void region_palette_load(RegionRecord*) {}
void craft_engine_sounds_restart(CraftRecord*) {}

void save_game() {}

int load_game() {
  if (!g_player_ship) return 0;
  g_save_slot = g_player_ship->assignment == kAssignmentArena ? kArenaSaveSlot : g_settings[kSettingProfileSlot];
  return 0;
}
