// Collisions: the sweep that finds the contacts of a region's frame, and the lead point of
// aimed fire.
#pragma once
#include <cstdint>

#include "raster/fixmath.h"

struct DynamicObject;
struct Projectile;
struct RegionRecord;

// One pass over the region's object list and projectile list after their moves.
void collision_sweep(RegionRecord* region, DynamicObject* objects, Projectile* projectiles);
// Sees every pass of the sweep with its arguments (tests watch the region update's order);
// null for nobody.
using CollisionSweepHook = void (*)(RegionRecord* region, DynamicObject* objects, Projectile* projectiles);
void collision_sweep_set_hook(CollisionSweepHook hook);

// Where a shot of the speed (velocity units) from the shooter meets the target, and in how
// many ms: 1 with *point and *time_ms set, 0 (both left alone) when the shot is not faster
// than the target.
int intercept_point(Vec3* point, int32_t* time_ms, const Vec3& target_position, const Vec3& target_velocity,
                    const Vec3& shooter_position, int32_t speed);
