// Interim destruction until it is in: a live object goes to the first stage of its explosion
// (the regions' ageing takes it from there), with no kill credit, sounds, messages or
// aftermath; a blast makes no shockwave and no fragments. A vanishing object is only marked
// for the purge, without the log line, the script event and the own craft's records. A hit
// only writes its log line.
#include <cstdio>

#include "gfx/gfx_links.h"
#include "i32/console.h"
#include "world/combat.h"
#include "world/names.h"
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

void object_hit(DynamicObject* victim, int damage, SpaceObject* attacker, const char* source, int) {
  if (!victim || victim->state != kObjectAlive) return;
  if (attacker && attacker->state != kObjectAlive) attacker = nullptr;
  if (FILE* log = gfx_debug_log(0)) {
    char victim_name[64];
    std::snprintf(victim_name, sizeof victim_name, "%s", object_name(victim));
    i_fprintf(log, "%d unit hit on %s by %s\n", damage, victim_name, attacker ? object_name(attacker) : source);
  }
}
