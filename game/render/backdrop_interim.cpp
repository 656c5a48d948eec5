// Interim sky, planets and beams until they are in: a fixed sun lights every region, a planet
// is a flat disc, beams are lines, and there are no stars, horizon, glare, clouds, horizon
// objects or hyperspace anomalies.
#include "render/backdrop.h"

#include <algorithm>

#include "gfx/circles.h"
#include "gfx/framebuffer.h"
#include "gfx/gfx_links.h"
#include "render/clipper.h"
#include "render/renderer.h"
#include "render/scene.h"
#include "render/transform.h"
#include "world/objects.h"
#include "world/regions.h"
#include "world/spaceobject.h"

namespace {

// The sun of every space region: axis 0 turned about z by -15152, then about y by 4187. Made
// through the sine table, so only once the table is loaded.
Vec3 fixed_sun() {
  Matrix34 m;
  matrix_identity(&m);
  matrix_rotate_z(&m, -15152);
  matrix_rotate_y(&m, 4187);
  return matrix_column(m, 0);
}
Vec3 g_sun_world;
Vec3 g_sun_camera;
constexpr int kPlanetColour = 0x69;
// Standard days until the planets' own records are read.
constexpr int kDayMinutes = 1440;

bool to_screen(const Vec3& world, int* x, int* y, int32_t* z) {
  const Vec3 c = vec_add(vec_rotate(world, g_camera_matrix), matrix_column(g_camera_matrix, 3));
  if (c.z < kNearPlane) return false;
  *x = g_view_window.centre_x + fixed_muldiv(c.x, g_view_window.half_width, c.z);
  *y = g_view_window.centre_y - fixed_muldiv(c.y, g_view_window.half_width, c.z);
  *z = c.z;
  return true;
}

}  // namespace

const Vec3* g_sun_direction = &g_sun_world;
Bitmap* g_cloud_bitmap = nullptr;

void sun_follow_camera(const Matrix34& view) {
  g_sun_world = fixed_sun();
  g_sun_camera = vec_rotate(*g_sun_direction, view);
  g_light_direction = &g_sun_camera;
}

void starfield_draw(const Matrix34&, int) {}
void horizon_draw(int, int, const Matrix34&, int, int) {}
void sun_glare_draw() {}

void draw_line_3d(const Vec3& a, const Vec3& b, int colour) {
  int ax, ay, bx, by;
  int32_t z;
  if (to_screen(a, &ax, &ay, &z) && to_screen(b, &bx, &by, &z)) gl_draw_line(ax, ay, bx, by, colour, 1);
}

void draw_beam_box(const Vec3& start, const Vec3& end, int, int colour) { draw_line_3d(start, end, colour); }

void draw_tow_beam(ScreenVertex*, Mesh*, const Matrix34&, const Vec3& from, const Vec3& to, int, int, int) {
  draw_line_3d(from, to, kPlanetColour);
}

void planet_draw(RegionRecord*, SpaceObject* object, const Matrix34&) {
  int x, y;
  int32_t z;
  if (!to_screen(object_world_position(object), &x, &y, &z)) return;
  const int r = std::clamp(fixed_muldiv(object->radius, g_view_window.half_width, z), 1, g_screen_width);
  disc_fill(x, y, r, kPlanetColour);
}

void planet_impostor_draw(RegionRecord*, SpaceObject*) {}
void planet_textures_invalidate() {}
void clouds_load(const char*) {}
void cloud_plane_draw(const Matrix34&) {}

int region_day_length(const RegionRecord* region) { return region && region->planetary_item ? kDayMinutes : 0; }

// ---- the sky's set-up, horizon objects and anomalies ----

void clouds_create() {}
void clouds_free() {}
void horizon_slots_clear() {}
void horizon_init() {}
void planet_init(int) {}
void planet_free() {}
void shockwave_init(int, int) {}
void horizon_slots_forget(const SpaceObject*) {}
void anomaly_update(RegionRecord*, int) {}
