// The region renderer: everything of one region for the frame's camera, back to front
// through one draw list (painter's order, no depth buffer), and the cloud layer of a surface.
#pragma once
#include <cstdint>

#include "raster/fixmath.h"
#include "render/animate.h"
#include "world/mesh.h"
#include "world/spaceobject.h"

struct Bitmap;
struct Mesh;
struct RegionRecord;

// The frame's one draw list; each caller fills and sorts its own stretch from the first free
// index it is given. Items past the end are not added.
constexpr int kDrawListEntries = 4096;
extern RenderItem* g_draw_list[kDrawListEntries];

// Item flag bits of the region pass besides the face flags of world/mesh.h (group items,
// destroyed-state and animated faces, lines and terrain triangles are marked by those).
constexpr uint32_t kItemMarksCleared = kFaceShieldGrid | kFaceReversed;  // cleared on non-objects by the marking
constexpr uint32_t kItemScaledAxes = 0x02000000;
constexpr uint32_t kItemLocation = 0x04000000;

extern Vec3 g_light_vector;          // camera space, the specular term's light
extern Vec3 g_view_velocity;         // the current projectile's, camera space
extern const Mesh* g_current_mesh;
extern int g_sort_dump;              // a debug key: the next call dumps its order
extern int g_planet_drawn;           // the region's planet is drawn this frame
extern int g_planet_direct;          // a debug key: planets straight into the frame
extern uint32_t g_group_mask;        // 24 bits: the item groups shown
extern const Bitmap* g_current_texture;

// Settings words of the pass.
constexpr int kSettingClouds = 17;
constexpr int kSettingTerrainDetail = 26;

// Draws the region's items. first: the first free draw-list index; view: world to camera;
// light: the lighting orientation; flags: the mode flags of the fill (render/tmap.h);
// clouds: 1 honours the region's cloud layer.
void draw_region(RegionRecord* region, Mesh* mesh, int first, const Matrix34& view, const Matrix34& light,
                 int flags, int clouds);
// The cloud layer of a surface region.
void region_cloud_layer_draw(RegionRecord* region, const Matrix34& view);

// The drawing flags of a detail setting 1..4 (0 for any other value).
int detail_flags(int word);

// A new frame: a cut draw list is logged once more.
void region_draw_frame_start();
// Logs (once a frame, level 2) that the draw list or the vertex buffer was full.
void region_draw_note_full(const char* what);
// Back to the initial state (tests).
void region_draw_reset();
