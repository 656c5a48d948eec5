// The terrain glue: the game's side of the terrain engine. On a planet surface it converts
// world positions to the engine's map positions, enters the surface's physical planet, keeps
// the engine's map window and climate in step with the camera, builds the triangle mesh the
// region renderer draws (g_terrain_mesh), realises the engine's placed objects as game objects
// and removes them again, answers ground heights and draws the surface radar map.
#pragma once
#include <cstdint>

#include "raster/fixmath.h"
#include "zve/zvemap.h"
#include "zve/zveplanet.h"
#include "zve/zvepof.h"

struct SpaceObject;
struct DynamicObject;
struct Matrix34;
struct RegionRecord;
struct Bitmap;

// A realised surface object (or one part of a realised group), linked through `next` into
// the region's placed-instance list, which owns it (created with new, deleted by its
// teardown), and through `chain` into the realised chain of the last realise pass.
struct PlacedInstance {
  PlacedInstance* chain = nullptr;
  PlacedInstance* next = nullptr;
  Vec3 position;                         // world units
  SpaceObject* object = nullptr;         // the game object it stands for
  int32_t id = 0;                        // the placed object's id
  int32_t part = 0;                      // 0 a single object, 1.. the parts of a group
  int32_t life_ms = 0;                   // until it may be vanished; refreshed while in use
  int32_t flags = 0;                     // kPlaced*
};
constexpr int32_t kPlacedNew = 0x11;        // at creation
constexpr int32_t kPlacedDestroyed = 0x02;  // its object left the region (or was destroyed)
constexpr int32_t kPlacedHeld = 0x20;       // held scenery: others steer around it
constexpr int32_t kPlacedPlaced = 0x40;     // its object stands where the map puts it
constexpr int32_t kPlacedNotSaved = 0x80;   // dropped: freed by the next realise pass, not saved
constexpr int32_t kRealiseLifeMs = 15000;

// ---- start-up, shutdown and the options ----

// Start-up: the texture frame, the visibility preset, the mesh record, the engine's own
// start-up with the INI file, a cleared view, and no planet entered.
void terrain_init();
// Closes the planetary object file, empties the realised chain and frees the mesh record.
void terrain_close();
// Frees the mesh's faces, vertices and normal accumulators.
void terrain_free();
// Planetary visibility from settings word 29; requests a mesh rebuild.
void set_visibility_range();
// Planetary visibility 10 up (below 200) or down (above 20); requests a mesh rebuild.
void visibility_increase();
void visibility_decrease();
// The planetary visibility in km, 20..200: the mesh reaches ((V x 65536) >> 19) + 1 cells.
extern double g_planetary_visibility;

// ---- the world ----

// Keeps a realised surface object alive (its life timer back to 15,000 ms).
void realise_record_refresh(PlacedInstance* instance);
// The world position of a surface object.
Vec3 placed_instance_position(const PlacedInstance* instance);
// Marks the records of the object's region whose object it is: the object left the region.
void surface_object_detached(const SpaceObject* object);
// Refreshes the records of every object the object refers to (each frame for every dynamic).
void surface_touch_references(DynamicObject* object);
// Empties the realised chain (its records are about to go with their region).
void surface_objects_clear();
// Forgets the entered planet surface, so that the next view of a surface enters it again.
void terrain_invalidate();
// The terrain's height at a world position; 0 without a map or outside the window. It leaves
// the ground's unit normal there (2.30, world axes) in g_ground_normal and sets
// g_ground_normal_valid; outside it the normal is straight up and not valid.
int32_t ground_height(int32_t x, int32_t y, int32_t z);
extern Vec3 g_ground_normal;
extern int g_ground_normal_valid;
// Non-zero while an entered planet's map window has its heights.
extern int g_terrain_loaded;
// Size x 199,936 of the entered physical planet, or 0x2000000 when none.
int32_t planet_map_size();
// The camera's global position from the planet's centre, in km (integer division).
int32_t surface_x_km();
int32_t surface_y_km();

// ---- the renderer and the cockpit ----

// Readies the terrain mesh (g_terrain_mesh) for the view of a surface region; 0 when the
// camera lies outside the planet. With no_mesh set (the tactical map) the window and climate
// follow the camera but no mesh is built and no explosion ages.
int terrain_update_view(RegionRecord* region, const Matrix34& view, int no_mesh);
// Between the view update and the terrain pass; nothing to do.
void terrain_prepare_draw();
// Makes a terrain texture the current texture for the next face; its frame record.
const Bitmap* terrain_texture_frame(int texture);
// The current climate's palette into g_terrain_palette (768 bytes of the .pal file); 0 when
// no climate is current.
int terrain_load_palette();
extern uint8_t g_terrain_palette[768];
// Adds the realised surface objects to the radar contact list, up to 250 contacts.
void radar_add_surface_objects(RegionRecord* region, const Matrix34& reference, int mode);
// The surface colour map around the camera cell into the frame buffer rectangle.
void draw_surface_radar_map(int x0, int y0, int x1, int y1);
// The colour map of the window for the surface radar.
extern TerrainMap<uint8_t> g_surface_colour_map;

// ---- what the glue keeps, for its tests ----

extern TerrainView g_terrain_view;
extern int g_terrain_region;
extern int g_terrain_reload;
extern int g_mesh_rebuild;
extern int32_t g_terrain_half_size;
extern Vec3 g_terrain_origin;
extern PlacedInstance* g_realised_chain;
// The world position to the global position (planet centre at half the width).
void terrain_world_to_global(int32_t x, int32_t y, int32_t z, int64_t* gx, int64_t* gy, int64_t* gz);
// Builds the mesh about the camera's map position from the window's heights (V in 16.16) and
// realises the objects of its cells into the region (none without one).
void terrain_build_mesh(const TerrainMap<uint8_t>& height, int64_t visibility, int force, RegionRecord* region);
// The faces of the mesh, drawn or not.
int terrain_mesh_face_count();
// Realises the placed objects of cells x0..x1 - 1, y0..y1 - 1 into the region and vanishes
// the stale ones.
void realise_area(RegionRecord* region, int x0, int y0, int x1, int y1);
// The surface colour map from the window's maps.
void build_surface_colour_map();
// Every glue global back to its start, the mesh freed (tests).
void terrain_reset_globals();
