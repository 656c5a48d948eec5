// What the scene frame and the region pass draw around the objects: the star field, the
// horizon and sky, the sun and its glare, planets and their picture, clouds, and the lines
// and boxes of beams.
#pragma once
#include "raster/fixmath.h"

struct Bitmap;
struct Mesh;
struct RegionRecord;
struct ScreenVertex;
struct SpaceObject;

// The region's sun direction (world space, 2.30).
extern const Vec3* g_sun_direction;
// The cloud texture of the surface region shown, or null.
extern Bitmap* g_cloud_bitmap;

// Points the light of the transforms at the sun as the frame's camera sees it.
void sun_follow_camera(const Matrix34& view);
void starfield_draw(const Matrix34& view, int mode);
void horizon_draw(int colour_a, int colour_b, const Matrix34& view, int sky, int line);
void sun_glare_draw();
// A line between two world points in a palette colour.
void draw_line_3d(const Vec3& a, const Vec3& b, int colour);
// A box of the half width (1/32 world units) along a beam between two world points.
void draw_beam_box(const Vec3& start, const Vec3& end, int half_width, int colour);
void draw_tow_beam(ScreenVertex* vertices, Mesh* mesh, const Matrix34& view, const Vec3& from, const Vec3& to,
                   int radius_from, int radius_to, int mode);
// The planet sphere of a planetary location object, and its picture.
void planet_draw(RegionRecord* region, SpaceObject* object, const Matrix34& view);
void planet_impostor_draw(RegionRecord* region, SpaceObject* object);
void clouds_load(const char* name);
void cloud_plane_draw(const Matrix34& view);
// The day length in game minutes of the planet of a surface region (0 none).
int region_day_length(const RegionRecord* region);
