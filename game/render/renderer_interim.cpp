// Interim renderer services until the space renderer is in: the flight view is a map of the
// current craft's region seen from above, the sky has nothing to set up, there are no
// anomalies, and the view calls only set the external camera's state.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "cockpit/cockpit.h"
#include "gfx/circles.h"
#include "gfx/framebuffer.h"
#include "gfx/hudfont.h"
#include "gfx/palette.h"
#include "renderer.h"
#include "shell/mainloop.h"
#include "ship/datetext.h"
#include "world/craft.h"
#include "world/objects.h"
#include "world/regions.h"
#include "world/world.h"

int g_cockpit_art = -1;

void clouds_create() {}
void clouds_free() {}
void horizon_slots_clear() {}
void horizon_init() {}
void planet_init(int) {}
void planet_free() {}
void shockwave_init(int, int) {}

int g_external_camera = 0;
int g_external_view = 1;
int g_camera_distance = 2000;
int g_camera_yaw = 0;
int g_camera_pitch = 0;
int g_camera_roll = 0;

void select_cockpit_view(int) { g_external_camera = 0; }

void set_external_view(int preset, int camera_mode) {
  struct Angles {
    int yaw, pitch;
  };
  // Presets 0-4: behind, the two sides, ahead and from above. Without targets yet, preset 5
  // views the current craft as for an unscanned target.
  static const Angles kPresets[6] = {{16, -1024},     {0x6000, -1024}, {0xa000, -1024},
                                     {0x8000, -1024}, {0, 0xc400},     {16, -1024}};
  g_external_camera = 1;
  g_camera_distance = 2000;
  if (preset >= 0 && preset <= 5) {
    g_camera_yaw = kPresets[preset].yaw;
    g_camera_pitch = kPresets[preset].pitch;
    if (preset == 5) g_camera_roll = 0;
  }
  if (camera_mode != 7) g_external_view = camera_mode;
}

int view_state_now() { return g_view_state; }
int external_camera_on() { return g_external_camera; }
int remote_region_shown() { return g_view_region ? 1 : 0; }

// No horizon objects and no hyperspace anomalies exist yet.
SpaceObject* g_view_object = nullptr;
SpaceObject* g_scene_second_object = nullptr;
int g_flash_step = 0;
void horizon_slots_forget(const SpaceObject*) {}
void anomalies_free(RegionRecord*) {}

// ---- the stand-in flight view ----

Matrix34 g_camera_matrix;

namespace {

// Colours of the marks, one per list of the region, and of the texts.
constexpr int kColourStatic = 11;
constexpr int kColourDynamic = 14;
constexpr int kColourCraft = 15;
constexpr int kColourProjectile = 12;
constexpr int kColourTrail = 8;
constexpr int kColourText = 15;
constexpr int kFont = 1;
// The picture's half extents that the farthest object may reach (leaving room for the names),
// and the least scale.
constexpr int kHalfWidth = 250;
constexpr int kHalfHeight = 190;
constexpr int64_t kMinWorldPerPixel = 1000;
constexpr int kMarkMax = 60;
constexpr int kHeadingPixels = 12;

struct MapView {
  Vec3 centre;
  int64_t per_pixel = kMinWorldPerPixel;
  int x(int32_t wx) const { return g_screen_centre_x + static_cast<int>((int64_t{wx} - centre.x) / per_pixel); }
  int y(int32_t wy) const { return g_screen_centre_y - static_cast<int>((int64_t{wy} - centre.y) / per_pixel); }
  int size(int32_t radius) const { return std::clamp(static_cast<int>(radius / per_pixel), 2, kMarkMax); }
};

Vec3 item_position(const RenderItem* item, int32_t list) {
  return list == kListGroup ? object_world_position(static_cast<const SpaceObject*>(item)) : item->position;
}

bool is_object(const RenderItem* item, int32_t list) {
  return list != kListGroup || (item->flags & kObjectFlagBase) != 0;
}

// The scale that keeps every object of the region in the picture.
int64_t world_per_pixel(RegionRecord* region, const Vec3& centre) {
  int64_t per_pixel = kMinWorldPerPixel;
  for (RenderItem* i = region_first_object(region); i; i = region_next_object(region)) {
    if (!is_object(i, region->iter_list)) continue;
    const Vec3 p = item_position(i, region->iter_list);
    per_pixel = std::max(per_pixel, std::abs(int64_t{p.x} - centre.x) / kHalfWidth + 1);
    per_pixel = std::max(per_pixel, std::abs(int64_t{p.y} - centre.y) / kHalfHeight + 1);
  }
  return per_pixel;
}

void draw_mark(const MapView& view, const RenderItem* item, int32_t list, const SpaceObject* craft) {
  const Vec3 p = item_position(item, list);
  const int x = view.x(p.x), y = view.y(p.y);
  if (item == craft) {
    const Vec3 heading = matrix_column(craft->placement, 0);
    gl_line(x, y, x + static_cast<int>(int64_t{heading.x} * kHeadingPixels >> 30),
            y - static_cast<int>(int64_t{heading.y} * kHeadingPixels >> 30), kColourCraft, 1);
    circle_draw(x, y, view.size(item->radius), kColourCraft);
    return;
  }
  switch (list) {
    case kListGroup: circle_draw(x, y, view.size(item->radius), kColourStatic); break;
    case kListDynamic: {
      const int r = view.size(item->radius);
      gl_rect(x - r, y - r, x + r, y + r, kColourDynamic, 1);
      break;
    }
    case kListProjectiles: plot_clipped(x, y, kColourProjectile); break;
    default: plot_clipped(x, y, kColourTrail); break;
  }
}

void draw_region(RegionRecord* region, const SpaceObject* craft) {
  MapView view;
  view.centre = craft->position;
  view.per_pixel = world_per_pixel(region, view.centre);
  for (RenderItem* i = region_first_object(region); i; i = region_next_object(region))
    if (is_object(i, region->iter_list)) draw_mark(view, i, region->iter_list, craft);
  for (int k = 0; k < region->nav_count; ++k) {
    const NavItem& item = region->nav_items[k];
    if (!item.static_object || !item.name1) continue;
    const Vec3 p = object_world_position(item.static_object);
    drawfont_text(item.name1, view.x(p.x), view.y(p.y) + view.size(item.static_object->radius) + 3,
                  kDrawFontCentreX, kFont, kColourStatic);
  }
  if (const char* name = region_name(region)) drawfont_text(name, 8, 8, 0, kFont, kColourText);
}

void draw_clock() {
  char text[48];
  const int seconds = (kMinuteMs - std::clamp(g_minute_ms, 0, kMinuteMs)) / 1000;
  std::snprintf(text, sizeof text, "%s:%02d", date_time_text(static_cast<uint32_t>(g_game_minutes)),
                std::min(seconds, 59));
  drawfont_text(text, g_screen_width - 8, 8, kDrawFontRight, kFont, kColourText);
}

// The camera at the craft, looking along its axes: world point p maps to R p + t.
void camera_at(const SpaceObject* craft) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) g_camera_matrix.m[i][j] = craft->placement.m[j][i];
  const Vec3 t = vec_negate(vec_unrotate(craft->position, craft->placement));
  g_camera_matrix.m[0][3] = t.x;
  g_camera_matrix.m[1][3] = t.y;
  g_camera_matrix.m[2][3] = t.z;
}

}  // namespace

void draw_all() {
  clip_reset();
  gl_clear(0);
  CraftRecord* craft = g_current_craft;
  if (craft && craft->region) {
    draw_region(craft->region, craft);
    region_age_objects(craft->region);
    camera_at(craft);
  }
  draw_clock();
  gl_present();
  if (g_palette_faded) palette_fade_in();
}

void anomaly_update(RegionRecord*, int) {}
