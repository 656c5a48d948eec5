// What the world uses of the terrain glue: the surface objects that game objects stand for.
#pragma once
#include <cstdint>

#include "raster/fixmath.h"

struct SpaceObject;

// A surface object placed in a region, linked through `next` into the region's
// placed-instance list; the region owns it (created with new, deleted by its teardown).
struct PlacedInstance {
  int32_t word_0 = 0;                    // 0 when the loader creates one
  PlacedInstance* next = nullptr;
  Vec3 position;
  SpaceObject* object = nullptr;         // the game object it stands for
  int32_t values[3] = {};
  int32_t flags = 0;                     // kPlacedDestroyed, kPlacedNotSaved
};
constexpr int32_t kPlacedDestroyed = 0x02;
constexpr int32_t kPlacedNotSaved = 0x80;  // also: its object does not respawn

// Keeps the realised surface object of a game object alive while it is drawn.
void realise_record_refresh(PlacedInstance* instance);
// The world position of a surface object.
Vec3 placed_instance_position(const PlacedInstance* instance);
// Marks the surface-object entries that point at a game object being removed.
void surface_object_detached(const SpaceObject* object);
// Forgets the entered planet surface, so that the next view of a surface enters it again.
void terrain_invalidate();
// Marks as used every surface object that the object refers to.
struct DynamicObject;
void surface_touch_references(DynamicObject* object);
// The terrain's height at a world position; 0 without a map or outside it. It leaves the
// ground's unit normal there (2.30, pointing away from the ground) in g_ground_normal.
int32_t ground_height(int32_t x, int32_t y, int32_t z);
extern Vec3 g_ground_normal;
// Non-zero while a terrain height map is loaded.
extern int g_terrain_loaded;
// Planetary visibility 10 up (not above 200) or down (not below 20).
void visibility_increase();
void visibility_decrease();

// ---- what the region renderer uses ----

struct Matrix34;
struct RegionRecord;
// Readies the terrain mesh (g_terrain_mesh) for the view; 0 when there is no terrain to draw.
int terrain_update_view(RegionRecord* region, const Matrix34& view, int mode);
// Readies the transformed terrain for its faces to be drawn.
void terrain_prepare_draw();
// Makes a terrain texture current for the next face.
void terrain_texture_frame(int texture);

struct RegionRecord;
// Offers the realised surface objects of the region that stand for game objects to the radar
// list, until it is full.
void radar_add_surface_objects(RegionRecord* region);
