// Interim destruction until it is in: a blast makes no shockwave and no fragments.
#include "world/combat.h"

void object_blast(DynamicObject*) {}
