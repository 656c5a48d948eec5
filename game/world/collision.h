// Collisions: the sweep that finds the contacts of a region's frame, the swept-sphere and
// polygon tests, the three responses (ships bump, guided weapons and projectiles strike), the
// knocks that set objects spinning, the lead point of aimed fire and the debug cargo field.
// The module state (last hit point, hit mark, obstacle search) makes the sweep non-reentrant.
#pragma once
#include <cstdint>

#include "raster/fixmath.h"
#include "world/dynamic.h"

struct RegionRecord;

// Set by every successful contact test; zero at start-up.
extern Vec3 g_last_hit_point;
// The hit mark that the face test fills (a five-index effect face with a lifetime and two
// axes), and the pointer to it while the hit handler has not yet taken it.
extern HitFace g_hit_mark;
extern HitFace* g_pending_hit_mark;

// One pass over the region's object list and projectile list after their moves.
void collision_sweep(RegionRecord* region, DynamicObject* objects, Projectile* projectiles);
// Sees every pass of the sweep with its arguments before it runs (tests watch the region
// update's order); null for nobody.
using CollisionSweepHook = void (*)(RegionRecord* region, DynamicObject* objects, Projectile* projectiles);
void collision_sweep_set_hook(CollisionSweepHook hook);

// 1 when A and B touched during the frame (end positions, start positions and the closest
// approach between them), with g_last_hit_point set; a large target is refined by its
// polygons when face_test is set. B may be a projectile.
int swept_sphere_test(DynamicObject* a, Projectile* b, int face_test);
// 1 when the mover's path of this frame crosses a front face of the target's model (or at
// once, unless forced, when the target is not big enough for the polygons to matter); the
// hit point goes to g_last_hit_point and a pending hit mark is made. 0 when it passes by.
int hit_face_test(Projectile* target, Projectile* mover, const Vec3& target_position, int forced);

void ship_ship_collision(DynamicObject* a, DynamicObject* b);
// A guided weapon strikes the target (null: it is shot down).
void weapon_impact(DynamicObject* weapon, DynamicObject* target);
void projectile_impact(DynamicObject* object, Projectile* projectile);
// The object was struck by the other: it remembers it for 2000 ms and, unshielded, tumbles.
void object_knock(DynamicObject* object, Projectile* other);
// Sets a small object spinning about the axis between the hit point and its motion.
void object_tumble(DynamicObject* object, int32_t other_radius, const Vec3& relative_velocity);
// A projectile or dynamic object of a station class without escape pods: ships dock with it.
bool object_is_dock_station(const SpaceObject* object);

// Debug keys: 14 cargo pods around the player's craft, and their removal.
void cargo_field_spawn();
void cargo_field_remove();

// Where a shot of the speed (velocity units) from the shooter meets the target, and in how
// many ms: 1 with *point and *time_ms set, 0 (both left alone) when the shot is not faster
// than the target.
int intercept_point(Vec3* point, int32_t* time_ms, const Vec3& target_position, const Vec3& target_velocity,
                    const Vec3& shooter_position, int32_t speed);
