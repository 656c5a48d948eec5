// Interim destruction until it is in: a live object goes to the first stage of its explosion
// (the regions' ageing takes it from there), with no kill credit, sounds, messages or
// aftermath; a blast makes no shockwave and no fragments.
#include "world/combat.h"
#include "world/spaceobject.h"

void object_destroy(SpaceObject* victim, SpaceObject*, int) {
  if (victim && victim->state == kObjectAlive) victim->state = 0;
}

void object_blast(DynamicObject*) {}
