// Interim terrain glue until the terrain engine is in: no surface objects exist, so none has
// a position to give, none points at a departing object and none is referred to; no map is
// loaded, so the ground lies at height 0 with its normal straight up (also where a test marks
// a map loaded) and no surface is there to forget; there is no terrain to draw and no climate
// palette, no visibility to change and no surface object for the radar.
#include "terrain/terrain.h"

#include "gfx/gfx_links.h"

int terrain_update_view(RegionRecord*, const Matrix34&, int) { return 0; }
void terrain_prepare_draw() {}
void terrain_texture_frame(int) {}
int gfx_climate_palette(Palette*) { return 0; }

Vec3 placed_instance_position(const PlacedInstance*) { return Vec3{}; }
void surface_object_detached(const SpaceObject*) {}
Vec3 g_ground_normal{0, 0, kFixedOne30};
int g_terrain_loaded = 0;
int32_t ground_height(int32_t, int32_t, int32_t) {
  g_ground_normal = Vec3{0, 0, kFixedOne30};
  return 0;
}
void surface_touch_references(DynamicObject*) {}
void terrain_invalidate() {}
void visibility_increase() {}
void visibility_decrease() {}
void radar_add_surface_objects(RegionRecord*) {}
