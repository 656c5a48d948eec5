// Interim own-craft systems until they are in: a craft in flight keeps its weapon energy full;
// nothing else changes.
#include "world/craftsystems.h"

#include "world/craft.h"

namespace {
constexpr int32_t kWeaponEnergyFull = 30000;
}

void craft_systems_update(CraftRecord* craft) {
  if (craft->status == kCraftStatusInFlight) craft->weapon_energy = kWeaponEnergyFull;
}
