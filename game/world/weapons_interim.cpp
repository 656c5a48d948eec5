// Interim weapon use until it is in: the special weapon's beam does nothing.
#include "world/weapons.h"

void random_weapon_fire(CraftRecord*, const Matrix34&) {}
