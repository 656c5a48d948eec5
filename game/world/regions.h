// Regions at run time: the active-region list, the four object lists of a region (group
// objects, dynamic objects, projectiles, trail points) with their one iteration, linking and
// unlinking, the purge of dead objects, the ageing of destruction stages, trail points, region
// loading and teardown, and object_detach, the one place where the program forgets an object
// that leaves a region or is freed. The records themselves (RegionRecord, NavItem) are built
// from the region graph in objects.h.
//
// Ownership: dynamic objects and projectiles in a region's lists are allocated with new by
// their creators and deleted only here (the purge and the teardown), after dynamic_free; the
// 29 g_craft records are linked like any other object but never deleted. Trail points belong
// to their region.
#pragma once
#include <cstdint>

#include "raster/fixmath.h"
#include "world/spaceobject.h"

struct DynamicObject;
struct Mesh;
struct NavItem;
struct PlacedInstance;
struct Projectile;
struct RegionRecord;

// A point of a flight-path trail, in the layout of a space object; the AI fills it.
struct TrailPoint : RenderItem {
  int32_t countdown_ms = 0;  // +36 freed when it runs out
  int32_t colour = 0;        // +40
  Vec3 corners[3];           // +44 the three further points of its quad
};
constexpr int kTrailPointBytes = 80;
constexpr uint32_t kTrailPointFlags = 0x100108;
constexpr int kTrailPointsMax = 512;

// The object lists of a region in iteration order.
constexpr int32_t kListGroup = 0;
constexpr int32_t kListDynamic = 1;
constexpr int32_t kListProjectiles = 2;
constexpr int32_t kListTrails = 3;

// Bits of a region's activity flags.
constexpr int16_t kRegionRouteVisited = 0x0001;
constexpr int16_t kRegionUpdated = 0x0002;
constexpr int16_t kRegionMissionPending = 0x0004;
constexpr int16_t kRegionAutogen = 0x0008;
constexpr int16_t kRegionOwnCraft = 0x0010;
// Bits of a region's flags.
constexpr int16_t kRegionFlagBasePatrols = 0x0004;  // bases launch patrols, searchers never break off

// Loaded regions, in the order they were loaded, linked through RegionRecord::next.
extern RegionRecord* g_active_regions;
// The 100-ms ticks the ageing has done, for the whole world; the restart clears it.
extern int32_t g_ageing_ticks_done;

// ---- iteration ----

// The first element of the region's lists (group objects, dynamic objects, projectiles,
// trail points, in that order), or null. Starts the region's one iteration: a nested
// iteration over the same region restarts it.
RenderItem* region_first_object(RegionRecord* region);
// The next element, or null after the last trail point.
RenderItem* region_next_object(RegionRecord* region);

// ---- linking ----

// Links a dynamic object behind `after` when that is in the list, else at the tail. The
// object comes with a null link.
void region_add_object(RegionRecord* region, DynamicObject* object, DynamicObject* after);
// Links a dynamic object at the head of the list (new spawns are met first).
struct RegionHeadTag {};
constexpr RegionHeadTag kRegionHead{};
void region_add_object(RegionRecord* region, DynamicObject* object, RegionHeadTag);
// Pushes a projectile at the head of the projectile list; false, with nothing linked, when
// the region has no group (the caller still owns the projectile then).
bool region_add_projectile(RegionRecord* region, Projectile* projectile);
// Pushes an effect node at the head of the group's element list.
void region_add_effect(RegionRecord* region, RenderItem* node);
void region_add_placed_instance(RegionRecord* region, PlacedInstance* instance);
// Unlinks a dynamic object (nothing when it is not in the list) and detaches it.
void region_remove_object(RegionRecord* region, DynamicObject* object, int full);
void region_remove_effect(RegionRecord* region, RenderItem* node);

// ---- queries ----

RegionRecord* region_find(const char* name);
const char* region_name(const RegionRecord* region);
// The first navigation item whose shell holds the point, or null.
NavItem* region_location_containing(const RegionRecord* region, const Vec3& point);
// The day length in game minutes of the planet of a surface region (0 none).
int region_day_length(const RegionRecord* region);
// The object lies in a region whose closed byte is 0.
bool object_region_open(const SpaceObject* object);
// The object lies in a planet-surface region.
bool object_in_surface_region(const SpaceObject* object);
Vec3 object_world_position(const SpaceObject* object);

// Places the object at the position with its axis 0 toward the target.
void object_place_facing(SpaceObject* object, const Vec3& position, const Vec3& target);
// Gives the player's caste to the own craft, the probes and drones and the roster's people.
void own_forces_set_caste();

// ---- trail points ----

// A new cleared point at the head of the trail list, or null when the region holds 512.
TrailPoint* trail_point_alloc(RegionRecord* region);
// Counts every point down by the frame time and frees those that run out.
void trail_points_age(RegionRecord* region);
void trail_points_free(RegionRecord* region);

// ---- life cycle ----

// Loads the region's group and makes the region active (once); a null region or a group
// that cannot be read ends the program after a key.
RegionRecord* region_load(RegionRecord* region, int with_mission, int with_scripts);
// Frees the dead dynamic objects (or keeps them out of play for their respawn delay) and the
// spent projectiles.
void region_purge(RegionRecord* region, int allow_respawn);
// Runs the 100-ms ticks outstanding on every object of the region. The ticks are counted
// for the whole world and only the viewed region is aged, so wrecks in other regions wait at
// their stage (neither detached nor freed) until their region is viewed.
void region_age_objects(RegionRecord* region);
// One destruction stage; the object is detached on reaching kObjectDetachStage.
void object_advance_explosion(RenderItem* object);
// Frees everything the region's lists hold; its group stays in the cache.
void region_unload(RegionRecord* region);
void regions_free_all();
void region_record_clear(RegionRecord* record);

// Clears every pointer to the object that any part of the program holds. full is 0 when the
// object only changes region, so that references by identity may stay.
void object_detach(SpaceObject* object, int full);
// object_detach for every object of a chain linked through next, in one walk of the regions.
void objects_detach(SpaceObject* chain, int full);
