// The object factory, the per-region update of the world, the motion steps the AI's update
// calls, contrail puffs, the ageing of hit faces, docking and the planet-entry camera
// sequence.
#pragma once
#include <cstdint>

#include "raster/fixmath.h"

struct DynamicObject;
struct Projectile;
struct RegionRecord;
struct SpaceObject;

// ---- the factory ----

// Launch kinds of object_launch.
constexpr int kLaunchGunfire = 1;         // from gun mount n
constexpr int kLaunchTurretShot = 2;      // along turret n's own direction
constexpr int kLaunchTurretAimed = 3;     // from turret n at the target, with lead
constexpr int kLaunchMissile = 4;         // from tube n, of the object type given
constexpr int kLaunchFighter = 5;         // fighter n from its bay
constexpr int kLaunchEscapePod = 6;       // escape pod n
constexpr int kLaunchNamedAhead = 9;      // the class of the model named, ahead of the launcher
constexpr int kLaunchNamedBehind = 10;    // the same behind it
constexpr int kLaunchCargo = 11;          // a cargo pod from pod mount n
constexpr int kLaunchCargoLoaded = 12;    // a cargo pod carrying cargo
constexpr int kLaunchFormation = 13;      // fighter n flying in formation on its carrier

// Makes an object of the kind from the launcher's mount n and links it into the region:
// the new object, or null when nothing was made. The target may be null; the object type is
// read by kind 4 only, the name by kinds 9 and 10 only.
SpaceObject* object_launch(RegionRecord* region, int kind, int n, SpaceObject* target, DynamicObject* launcher,
                           int object_type, const char* name);
// The world position of a point of the launcher's model (model units in its frame).
Vec3 object_mount_point(const SpaceObject* launcher, const Vec3& model_point);
// Places the object at the launcher's mount point facing its aim point (both model units in
// the launcher's frame).
void object_mount_place(const SpaceObject* launcher, SpaceObject* object, const Vec3& mount, const Vec3& aim);

// The last guided missile the player's craft launched at a target (the missile view's).
extern DynamicObject* g_player_missile;

// ---- the region update ----

// One frame of a region: its projectiles, its objects, collisions, the purge of the dead and
// the end positions; the planet-entry camera sequence when it belongs to the region.
void region_update_objects(int frame_ms, RegionRecord* region);

// The planet-entry camera sequence: 0 off, 1 to 3 its steps; the AI starts and steps it, the
// camera keys and the tactical map end it.
extern int g_entry_camera_state;
extern RegionRecord* g_entry_camera_region;
extern int32_t g_entry_camera_target;  // the camera distance step 2 moves towards
// One step of the sequence over ms.
void entry_camera_advance(int frame_ms);

// ---- motion steps ----

// Coasting: spin or the class's turn steps, gravity on a surface, the move of
// g_ai_position and the contrail; the object ends at g_ai_position.
void object_free_motion(Projectile* object, int frame_ms);
// The thrust step of guided weapons and other powered objects.
void missile_move(DynamicObject* object, int frame_ms);
// The AI's speed control, which also starts a hyperspace jump toward a far goal.
void object_hyperjump(DynamicObject* object, SpaceObject* goal, int frame_ms);
// One contrail puff behind the object: the puff, or null.
Projectile* contrail_spawn(SpaceObject* object);
// Counts the object's hit faces down by the frame time and frees the spent ones.
void object_hit_faces_age(DynamicObject* object);

// ---- docking ----

// 0 (with the message and an escort order) when a shuttle docking with the capital ship tows
// something that is no own craft; else 1.
int dock_towing_check(DynamicObject* docker, DynamicObject* target);
// The docker docks with the target: own craft are taken aboard, persons board their craft,
// fighters are readied at their carrier, resupply starts, and the docker stays docked for its
// stay time or vanishes.
void object_dock_with(DynamicObject* docker, DynamicObject* target);
// Units of a store item the object carries.
int object_item_count(const DynamicObject* object, int item);
