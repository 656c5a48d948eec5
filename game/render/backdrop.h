// What the scene frame and the region pass draw around the objects: the star field, the
// horizon and sky, the sun and its glare, planets and their picture, clouds, and the lines
// and boxes of beams.
#pragma once
#include "raster/fixmath.h"

struct Bitmap;
struct Mesh;
struct MeshFace;
struct RegionRecord;
struct ScreenVertex;
struct SpaceObject;

// The region's sun direction (world space, 2.30).
extern const Vec3* g_sun_direction;
// The cloud texture (256 x 128 densities as colours 32-47), made at start-up.
extern Bitmap* g_cloud_bitmap;
// The planet picture: the planet as its own camera last saw it.
extern Bitmap* g_planet_picture;

// Points the light of the transforms at the sun as the frame's camera sees it.
void sun_follow_camera(const Matrix34& view);
void starfield_draw(const Matrix34& view, int mode);
void horizon_draw(int colour_a, int colour_b, const Matrix34& view, int sky, int line);
void sun_glare_draw();
// The hand-built polygons put their corners into the stretch's scratch records, at the
// mesh's vertex count: a line between two world points in a palette colour; a bitmap on four
// world corners (in g_screen_vertices); a weapon beam's square tube of the half width (world
// units) around the line between two points; a tow beam's textured eight-sided tube of a radius
// at each end (flat 0: textured with the bitmap, its texture crawling with the game time).
void draw_line_3d(ScreenVertex* vertices, const Mesh* mesh, const Matrix34& view, const Vec3& a, const Vec3& b,
                  int colour);
void draw_textured_quad(const Mesh* mesh, const Matrix34& view, const Bitmap* bitmap, const Vec3 corners[4]);
void draw_beam_box(ScreenVertex* vertices, const Mesh* mesh, const Matrix34& view, const Vec3& from, const Vec3& to,
                   int half_width, int colour);
void draw_tow_beam(ScreenVertex* vertices, const Mesh* mesh, const Matrix34& view, const Vec3& from, const Vec3& to,
                   int radius_from, int radius_to, int flat, const Bitmap* bitmap);

// The planet of a planetary location object with the region's view: its textures loaded
// and its ring placed as its navigation item asks, then drawn into the planet picture (or
// straight into the frame while g_planet_direct is set) from the stretch of vertices and
// the draw list's index `first`.
void planet_draw(const Matrix34& view, SpaceObject* location, ScreenVertex* vertices, int first);
// The planet mesh drawn for the planet object: into g_planet_picture unless the eye's
// direction to the planet is still the one it was drawn for, or into the frame with
// g_planet_direct; ring_shown draws the ring's faces too.
void planet_sphere_draw(Mesh* mesh, int first, const Matrix34& view, int flags, ScreenVertex* vertices,
                        const SpaceObject* planet, int ring_shown);
// The planet picture on a square facing the eye at the planet's depth (a picture of its
// own camera's axes), its corners at the mesh's vertex count of the stretch.
void planet_impostor_draw(const SpaceObject* planet, const Mesh* mesh, ScreenVertex* vertices, const Matrix34& view,
                          const Bitmap* picture);
void impostor_corners(ScreenVertex* vertices, const MeshFace& face, const Matrix34& view);
// The surface region's planet texture and palette ("<region>.pcx", "<texture>.pcx" or
// "<texture>.PLT", DEFAULT.PLT when missing), shaded by its space region's sun. A null region:
// DEFAULT.PLT in the colours there are. 1 once loaded.
int planet_texture_load(RegionRecord* surface);
// The cloud texture "<name>.CLD" (DEFAULT.CLD when missing) into g_cloud_bitmap; 0 for a null
// or empty name.
int clouds_load(const char* name);
// The nebula band of the region around the camera (none without a nebula name or its
// panorama): radius and heights in mesh units, fixed by the first call.
void nebula_draw(RegionRecord* region, const Matrix34& view, int32_t radius, int32_t height_a, int32_t height_b);
// The day length in game minutes of the planet of a surface region (0 none).
int region_day_length(const RegionRecord* region);
