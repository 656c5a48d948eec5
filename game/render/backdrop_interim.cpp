// Interim sky until it is in: a fixed sun lights every region, and there are no stars,
// horizon, glare or horizon objects.
#include "render/backdrop.h"

#include "render/renderer.h"
#include "render/transform.h"
#include "world/objects.h"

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
// Standard days until the planets' own records are read.
constexpr int kDayMinutes = 1440;

}  // namespace

const Vec3* g_sun_direction = &g_sun_world;

void sun_follow_camera(const Matrix34& view) {
  g_sun_world = fixed_sun();
  g_sun_camera = vec_rotate(*g_sun_direction, view);
  g_light_direction = &g_sun_camera;
}

void starfield_draw(const Matrix34&, int) {}
void horizon_draw(int, int, const Matrix34&, int, int) {}
void sun_glare_draw() {}

int region_day_length(const RegionRecord* region) { return region && region->planetary_item ? kDayMinutes : 0; }

// ---- the sky's set-up and horizon objects ----

void horizon_slots_clear() {}
void horizon_init() {}
void horizon_slots_forget(const SpaceObject*) {}
