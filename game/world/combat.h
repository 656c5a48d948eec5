// Destruction and its aftermath: what the frame loop and the regions' ageing use of it.
#pragma once

struct DynamicObject;
struct SpaceObject;

// Ends a live object (state alive) with an explosion; anything else is left alone. The killer
// may be null; with remains set the aftermath leaves cargo, escape pods and bail-out pods.
void object_destroy(SpaceObject* victim, SpaceObject* killer, int remains);
// The shockwave and the flying fragments of a destroyed object, made when its explosion
// begins (state byte 0).
void object_blast(DynamicObject* object);
// Removes an object quietly (docked, landed, cleaned up): the next purge frees it.
void object_vanish(SpaceObject* object);
// Damage to an object: the shields first, then armour and systems. The attacker may be null;
// the source names the damage for the log when there is none. With no_shield set the shields
// are bypassed.
void object_hit(DynamicObject* victim, int damage, SpaceObject* attacker, const char* source, int no_shield);
