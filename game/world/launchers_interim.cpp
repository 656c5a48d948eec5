// Interim launcher slots, readiness checks and energy questions until they are in: they offer
// nothing. No consumer gets power, no salvo can fire, no mount holds anything, no item makes
// an object, every launcher counts as empty, the EMD systems count as broken, no special
// device is ready, and the crew and fleet tables have nothing to count.
#include "world/launchers.h"

#include "ship/craftrecords.h"

int craft_power_request(CraftRecord*, int, int) { return 0; }
int32_t craft_gun_salvo_cost(CraftRecord*) { return 0; }
int craft_mount_kind(const CraftRecord*, int) { return kMountFiresNothing; }
int craft_mount_item(const CraftRecord*, int) { return kNoItem; }
void craft_mount_reload(CraftRecord*, int) {}
int craft_launchers_empty(const CraftRecord*, int, int) { return 1; }
int item_class_index(int) { return 0; }
void craft_refresh_launchers(CraftRecord*) {}
int craft_emd_condition(const CraftRecord*) { return 0; }

int tmcd_ready(const CraftRecord*) { return 0; }
int random_weapon_ready(const CraftRecord*) { return 0; }

void craft_crews_count() {}
void fleet_command_update() {}
