// Spawning objects into a region, and the random directions and offsets that place them.
#pragma once
#include "raster/fixmath.h"

struct DynamicObject;
struct SpaceObject;
struct RegionRecord;

// The 256 random unit directions (2.30) that every table-drawn random direction comes from;
// zero until iam_init fills them at start-up.
constexpr int kRandomDirections = 256;
extern Vec3 g_random_directions[kRandomDirections];
// The object types random wings are drawn from: the first class of type 22 and the last class
// of the ZODIAC.3DC model (0 for none); set by iam_init.
extern int g_random_class_first;
extern int g_random_class_last;

// One entry of the table, drawn by rand() & 255.
Vec3 random_direction();
// A random direction times a random length start + k x ((end - start) / steps), k drawn first
// as rand() % steps; the length never reaches end.
Vec3 random_offset(int32_t start, int32_t end, int steps);

// A new object of the type at the head of the region's object list, holding still at the
// position and facing the point; never null.
DynamicObject* spawn_object(RegionRecord* region, int object_type, const Vec3& position, const Vec3& facing_point);
// A random craft class of a level 0-11 (an object type): level 0 the last class, each level
// further down the range; 0 when the class table has no range.
int random_craft_class(int level);
// count craft of the type at the position facing the point, attacking the target (a dynamic
// object, else none), the first the leader and the others in formation behind it (escorting it
// when escort is set). Without an owner the craft take their caste's standing orders; with the
// cloak flag the leader may draw a cloak that the others share. The leader, or null when none
// was made.
DynamicObject* spawn_group(RegionRecord* region, int race, int caste, int count, const Vec3& position,
                           const Vec3& facing_point, int object_type, SpaceObject* target, DynamicObject* owner,
                           int escort, int cloak);
// A random point of the region: near one of its navigation items.
Vec3 random_point_near_location(RegionRecord* region);


// The random cloak of a new object of class type 23 or 24 whose caste is aggressive enough:
// one draw, and on 0 the cloaking device on and fully cloaked.
void object_spawn_cloak(DynamicObject* object);
// Gives the object its caste's standing order: 1 when there was one, else 0 (the order stays).
int object_caste_orders(DynamicObject* object);
// Order PATROL; a destination region index >= 0 becomes the route destination.
void object_order_patrol(DynamicObject* object, int destination);
// Order SWEEP for objects of the class type in the parameter, between patrol legs.
void object_order_sweep(DynamicObject* object, int destination, int16_t parameter);
