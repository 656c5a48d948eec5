// Interim destruction until it is in: a live object goes to the first stage of its explosion
// (the regions' ageing takes it from there), with no kill credit, sounds, messages or
// aftermath; a blast makes no shockwave and no fragments. A vanishing object is only marked
// for the purge, without the log line, the script event and the own craft's records.
#include "world/combat.h"
#include "world/dynamic.h"
#include "world/spaceobject.h"

void object_destroy(SpaceObject* victim, SpaceObject*, int) {
  if (victim && victim->state == kObjectAlive) victim->state = 0;
}

void object_blast(DynamicObject*) {}

void object_vanish(SpaceObject* object) {
  if (!object) return;
  object->state = kObjectVanished;
  if (object->flags & (kObjectFlagProjectile | kObjectFlagDynamic)) static_cast<Projectile*>(object)->life_ms = -1;
}
