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

// One entry of the table, drawn by rand() & 255.
Vec3 random_direction();
// A random direction times a random length start + k x ((end - start) / steps), k drawn first
// as rand() % steps; the length never reaches end.
Vec3 random_offset(int32_t start, int32_t end, int steps);

// A new object of the type at the head of the region's object list, holding still at the
// position and facing the point; never null.
DynamicObject* spawn_object(RegionRecord* region, int object_type, const Vec3& position, const Vec3& facing_point);
// A random craft class of a level 0-11 (an object type).
int random_craft_class(int level);
// count craft of the type at the position facing the point, attacking the target, the first
// the leader (the others escort it when escort is set); the leader, or null when none was
// made.
DynamicObject* spawn_group(RegionRecord* region, int race, int caste, int count, const Vec3& position,
                           const Vec3& facing_point, int object_type, SpaceObject* target, DynamicObject* owner,
                           int escort, int cloak);
// A random point of the region: near one of its navigation items.
Vec3 random_point_near_location(RegionRecord* region);

// What a spawn_group call asked for; a hook sees every call and gives its result (without a
// hook nothing is made).
struct SpawnGroupCall {
  RegionRecord* region;
  int race, caste, count;
  Vec3 position, facing_point;
  int object_type;
  SpaceObject* target;
  DynamicObject* owner;
  int escort, cloak;
};
using SpawnGroupHook = DynamicObject* (*)(const SpawnGroupCall& call);
void spawn_group_set_hook(SpawnGroupHook hook);
