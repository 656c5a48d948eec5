// Interim world services that the flight controls and the command keys call, until they are
// in: the dock command does nothing; no class is drawn; the energy counters take no demand.
#include "world/craft.h"
#include "world/craftsystems.h"
#include "world/docking.h"
#include "world/spawn.h"

void dock_command() {}

int random_craft_class(int) { return 0; }

void craft_add_usage(CraftRecord*, int, int32_t) {}
