// Interim world services the weapons and the order helpers call, until their own areas are in.
// Launcher slots are not brought in line after a launch. The fleet command link is online.
#include "world/craft.h"
#include "world/launchers.h"

int g_fleet_link = 1;

int craft_sync_launchers(CraftRecord* craft) { return craft ? craft->magazine_count : 0; }
