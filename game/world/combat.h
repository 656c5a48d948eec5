// Hits, damage and destruction. object_hit is the one place where damage is applied: the
// shields take it first, the rest splits between the armour and one system integrity, and the
// own craft pass it to the ship's and craft's systems of the player record. object_destroy ends
// a live object with an explosion and, for a dynamic object, its aftermath (scoring, events,
// pods, the own craft's records); object_vanish removes one quietly. Either way the object
// stays in its region's list until the purge frees it.
#pragma once

struct CraftRecord;
struct DynamicObject;
struct SpaceObject;

// Explosion stages that a destroyed object's state byte may start at: a stage whose low byte
// read -128, 126 or 127 would make the wreck alive, vanished or docked.
constexpr int kExplosionStageMin = -127;
constexpr int kExplosionStageMax = 125;

// Damage to an object: the shields first, then armour and systems. The attacker may be null;
// the source names the damage for the log when there is none. With no_shield set the shields
// are bypassed. Hits on dead objects and from dead attackers are left alone.
void object_hit(DynamicObject* victim, int damage, SpaceObject* attacker, const char* source, int no_shield);

// The pending hit mark of the collision test joins the end of the object's hit faces.
void object_keep_hit_mark(DynamicObject* object);

// The own craft's share of a hit, one routine per kind: non-zero when the craft is finished.
int interceptor_take_damage(CraftRecord* craft, int damage, int no_shield);
int shuttle_take_damage(CraftRecord* craft, int damage, int no_shield);
int atv_take_damage(CraftRecord* craft, int damage, int no_shield);
int capital_ship_take_damage(CraftRecord* craft, int damage, int no_shield);
// After an own craft's hit: the voices for the player's craft (hull critical, damage, shields
// down) and the craft's shield energy. The values are those before the hit (the hull system's
// condition, the low mark the damage voice compares with, the shield) and the hull system's
// condition after it.
void craft_shield_energy_update(CraftRecord* craft, int hull_before, int low_mark, int shield_before, int hull_after);

// Ends a live object with an explosion; anything else is left alone. The killer may be null;
// with remains set the aftermath leaves cargo, escape pods and bail-out pods.
void object_destroy(SpaceObject* victim, SpaceObject* killer, int remains);
// Removes an object quietly (docked, landed, cleaned up): the next purge frees it.
void object_vanish(SpaceObject* object);
// A lost own craft is back aboard while its wreck still burns in its region's list. Only a
// region on view ages a wreck to its purge, and one no craft holds is not updated at all: in
// any other region the record leaves its list at once, as a launch and a save expect of a
// craft aboard.
void lost_craft_leave_unseen_regions();
// Gives a cargo pod n random cargo entries (n taken as a byte) of the count each, within a
// random weight budget.
void object_random_cargo(DynamicObject* pod, int n, int count);
// The shockwave and the flying fragments of a destroyed object, made when its explosion
// begins (state byte 0).
void object_blast(DynamicObject* object);
// The shockwave kind (0 none, 1-8) and the fragment factor (0 none) of a class type's blast.
int blast_shockwave_kind(int class_type);
int blast_fragment_factor(int class_type);
