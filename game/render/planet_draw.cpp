// The region pass's planet drawer and the nebula band around the camera: what each needs
// loaded (the planet's textures, the ring's place, the panorama) before it is drawn.
#include <cstring>
#include <string>

#include "gfx/gfx_links.h"
#include "i32/console.h"
#include "render/animate.h"
#include "render/backdrop.h"
#include "render/bitmap.h"
#include "render/bitmap_internal.h"
#include "render/clipper.h"
#include "render/meshdraw.h"
#include "render/planet.h"
#include "render/region_draw.h"
#include "render/renderer.h"
#include "render/renderstate.h"
#include "render/tmap.h"
#include "ship/setupcfg.h"
#include "world/mesh.h"
#include "world/objects.h"

RegionRecord* g_loaded_planet_region = nullptr;
const char* g_loaded_cloud_name = nullptr;
const char* g_loaded_nebula_name = nullptr;
int g_nebula_loaded = 0;

namespace {

// The planet texture was loaded since the last invalidation (for a planet without a surface
// region too, whose region is none).
bool g_planet_texture_valid = false;
// The planet textures setting and whether the ring was shown when the picture was drawn.
int g_picture_textures_word = -1;
int g_picture_ring = -1;
// The panorama's name as it was when it loaded: the region's own text goes with the regions.
std::string g_nebula_name;

// A view's translation this far from the region's origin shows no planet.
constexpr uint32_t kPlanetViewFar = 1u << 30;
constexpr int kNavPlanet = 1, kNavRingedClouds = 3;

// The navigation item a location object stands for, or null.
const NavItem* location_record(const SpaceObject* o) {
  const RegionRecord* r = o->region;
  if (!r || !r->nav_items) return nullptr;
  const int index = o->object_type - r->first_location_id;
  return index >= 0 && index < r->nav_count ? &r->nav_items[index] : nullptr;
}

bool has_text(const char* s) { return s && s[0]; }

int planet_draw_flags() { return kTmapGouraud | (g_settings[kSettingPlanetTextures] > 0 ? kTmapTextured : 0); }

// The panorama "STE\<name>.n8" cut into the eight nebula textures; false when it is missing
// or not 1024 x 64.
bool nebula_load(const char* name) {
  const std::string path = std::string("STE\\") + name + ".n8";
  Bitmap* panorama = texture_load(path.c_str(), 0);
  if (!panorama) return false;
  if (FILE* log = gfx_debug_log(0)) i_fprintf(log, "Found Nebula:%s\n", name);
  const bool fits = panorama->width == kNebulaWidth && panorama->height == kNebulaHeight &&
                    bitmap_row_bytes(panorama) == size_t(kNebulaWidth);
  if (fits) {
    for (int k = 0; k < kNebulaTextures; ++k)
      for (int r = 0; r < kNebulaHeight; ++r)
        std::memcpy(g_nebula_textures[k]->rows[r], panorama->rows[r] + k * kNebulaTextureWidth, kNebulaTextureWidth);
  } else if (FILE* log = gfx_debug_log(0); log && report_first_time(path.c_str())) {
    i_fprintf(log, "%s is not %d x %d: no nebula\n", path.c_str(), kNebulaWidth, kNebulaHeight);
  }
  bitmap_free(panorama);
  return fits;
}

}  // namespace

void planet_picture_forget() { g_planet_picture_direction = Vec3{}; }

void planet_textures_invalidate() {
  g_loaded_planet_region = nullptr;
  g_loaded_cloud_name = nullptr;
  g_planet_texture_valid = false;
  planet_picture_forget();
}

bool planet_draw(const Matrix34& view, SpaceObject* location, ScreenVertex* vertices, int first) {
  if (!location || !g_planet_mesh) return false;
  const Vec3 t = matrix_column(view, 3);
  if (vec_length(t.x, t.y, t.z) >= kPlanetViewFar) return false;
  int inner = 0, outer = 0;
  if (const NavItem* nav = location_record(location)) {
    RegionRecord* s = nav->destination_count > 0 && nav->destinations ? nav->destinations[0] : nullptr;
    if (!g_planet_texture_valid || s != g_loaded_planet_region || g_palette_changed) {
      g_palette_changed = 0;
      g_loaded_planet_region = s;
      g_planet_texture_valid = true;
      if (nav->type == kNavPlanet || nav->type == kNavRingedClouds) clouds_load(s ? s->cloud_texture : nullptr);
      if (!planet_texture_load(s)) return false;
    }
    inner = nav->inner_shell;
    outer = nav->outer_shell;
  }
  const int ring = inner != outer;
  if (ring) planet_ring_update(inner, outer);
  if (g_settings[kSettingPlanetTextures] != g_picture_textures_word || ring != g_picture_ring) {
    g_picture_textures_word = g_settings[kSettingPlanetTextures];
    g_picture_ring = ring;
    planet_picture_forget();
  }
  g_current_texture = nullptr;
  g_draw_object_state = kObjectAlive;
  planet_sphere_draw(g_planet_mesh, first, view, planet_draw_flags(), vertices, location, ring);
  return ring && !g_planet_direct;
}

void planet_draw_in_frame(const Matrix34& view, SpaceObject* location, ScreenVertex* vertices, int first,
                          const Mesh* square_mesh, ScreenVertex* square_vertices) {
  const bool ring_round = planet_draw(view, location, vertices, first);
  auto ring_half = [&](int near_half) {
    if (!ring_round) return;
    g_current_texture = nullptr;
    g_draw_object_state = kObjectAlive;
    planet_ring_draw(g_planet_mesh, first, view, planet_draw_flags(), vertices, location, near_half);
  };
  ring_half(0);
  if (!g_planet_direct) planet_impostor_draw(location, square_mesh, square_vertices, view, g_planet_picture);
  ring_half(1);
}

void nebula_draw(RegionRecord* region, const Matrix34& view, int32_t radius, int32_t height_a, int32_t height_b) {
  if (!region || !has_text(region->nebula_name)) return;
  Mesh* mesh = nebula_mesh_build(radius, height_a, height_b);
  if (!g_loaded_nebula_name || std::strcmp(region->nebula_name, g_loaded_nebula_name) != 0) {
    g_nebula_name = region->nebula_name;
    g_loaded_nebula_name = g_nebula_name.c_str();
    g_nebula_loaded = 0;
    if (!nebula_load(region->nebula_name)) return;
    g_nebula_loaded = 1;
  }
  if (!g_nebula_loaded) return;
  // The band stays around the camera: only the view's turn is applied.
  Matrix34 turn = view;
  for (auto& row : turn.m) row[3] = 0;
  const int state = g_draw_object_state;
  g_draw_object_state = kObjectAlive;
  draw_object(region, nullptr, mesh, 0, turn, turn, kTmapTextured, g_screen_vertices, nullptr);
  g_draw_object_state = state;
}

void planet_reset() {
  planet_free();
  planet_textures_invalidate();
  g_shade_region = -1;
  g_planet_shaded = 0;
  g_picture_textures_word = g_picture_ring = -1;
  g_nebula_name.clear();
}
