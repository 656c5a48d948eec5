// Interim own-craft systems until they are in: a frame changes nothing.
#include "world/craftsystems.h"

void craft_systems_update(CraftRecord*) {}
