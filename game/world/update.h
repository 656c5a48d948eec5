// The object factory and the per-region update of the world: what the frame loop and the
// weapon release use of them.
#pragma once

struct DynamicObject;
struct RegionRecord;
struct SpaceObject;

// Launch kinds of object_launch.
constexpr int kLaunchGunfire = 1;     // from gun mount n
constexpr int kLaunchTurretShot = 2;  // along turret n's own direction
constexpr int kLaunchMissile = 4;     // from tube n, of the object type given
constexpr int kLaunchEscapePod = 6;   // escape pod n

// Makes an object of the kind from the launcher's mount n and links it into the region:
// the new object, or null when nothing was made. The target may be null; the object type is
// read by kind 4 only, the name by kinds 9 and 10 only.
SpaceObject* object_launch(RegionRecord* region, int kind, int n, SpaceObject* target, DynamicObject* launcher,
                           int object_type, const char* name);

// One frame of a region: its projectiles, its objects, collisions and the purge of the dead.
void region_update_objects(int frame_ms, RegionRecord* region);
