// The tactical map over a planet surface: far out the planet's picture with its climate bands,
// its regions and its mission zones; zoomed onto a chosen zone its height picture and the
// terrain engine's surface objects. Zones and objects enter the display list so that they can
// be clicked and listed under the cursor.
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "gfx/framebuffer.h"
#include "gfx/gfx_links.h"
#include "gfx/palette.h"
#include "i32/console.h"
#include "menus/menus.h"
#include "menus/popup_menu.h"
#include "menus/tacops.h"
#include "menus/tacops_picture.h"
#include "render/backdrop.h"
#include "render/bitmap.h"
#include "render/clipper.h"
#include "render/planet.h"
#include "render/renderstate.h"
#include "render/scene.h"
#include "render/tmap.h"
#include "shell/mainloop.h"
#include "shell/startup.h"
#include "ship/setupcfg.h"
#include "terrain/terrain.h"
#include "world/names.h"
#include "world/objects.h"
#include "world/regions.h"
#include "world/world.h"
#include "zve/zve.h"
#include "zve/zvecfg.h"
#include "zve/zvemap.h"

int g_tacops_detail = 0;
int g_tacops_zone = -1;
ZvePhysicalPlanet* g_tacops_planet = nullptr;
bool g_tacops_picture_cache = true;

namespace {

constexpr int64_t kTile = kTacopsTile;
constexpr int kRegionStepMs = 64;
constexpr int kRegionSteps = 8;
constexpr int kRevealStepMs = 32;
constexpr int kRevealSteps = 24;
constexpr int kBandColour = 5;
constexpr int kRegionColour = 111;
constexpr int kRevealColour = 71;
constexpr int kHeightSide = 256;
constexpr const char* kBaseZone = "zsbase";
constexpr const char* kBlinkTag = "red";
constexpr int kLabelFont = 1;

// The height picture, made on the first close view and refilled after.
Bitmap* g_height_bitmap = nullptr;
// A close view was shown: the next far view loads the planet texture again.
int g_texture_reload = 0;
// A planet too large for the map's world units has been reported.
bool g_too_large_logged = false;

int32_t narrow(int64_t v) { return saturate32(v); }
bool fits(int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; }

std::string_view bounded(const char* text, size_t size) { return std::string_view(text, strnlen(text, size)); }

// The layer's lines and labels are put down first, then drawn in their order. The lines are
// the renderer's own screen lines, its rounding and clipping included. Their ends are kept in
// drawing order while the view stays: a still map puts down the same ones again, and
// projecting and clipping them was most of a far view's work. A line put down again later
// with the same ends is drawn only then, since that covers every pixel of it: regions and
// zones share their edges, and writing the pixels of steep lines, each in a row of its own,
// is most of a still frame's time.
struct KeptShape {
  int32_t x0, y0, x1, y1, z, rectangle;
  uint32_t first, count;  // its ends in the kept list
};
static_assert(std::has_unique_object_representations_v<KeptShape>);
struct LayerLabel {
  size_t text;  // into the frame's texts
  int dx, dy;
  int32_t x, y, z;
  int align, colour, maxlen;
};
struct LayerStep {
  bool label;
  uint32_t index;  // a kept shape or a label
  int colour;
};
struct LayerList {
  LineView view;
  bool valid = false;
  std::vector<KeptShape> shapes;
  std::vector<ScreenLine> ends;
  std::vector<uint8_t> covered;  // of each end: the same line comes again later
  bool changed = true;           // the covered marks are for other lines
  size_t next = 0;
  // This frame's steps, its labels and their texts.
  std::vector<LayerStep> steps;
  std::vector<LayerLabel> labels;
  std::string texts;
  std::vector<uint64_t> seen;  // scratch of the covered marks
};
LayerList g_layer;

// A new layer: the kept ends hold while the view is the one they were found with.
void layer_begin() {
  LayerList& kept = g_layer;
  const LineView v = line_view(g_camera_matrix);
  if (!kept.valid || std::memcmp(static_cast<const void*>(&v), static_cast<const void*>(&kept.view), sizeof v) != 0) {
    kept.view = v;
    kept.valid = true;
    kept.shapes.clear();
    kept.ends.clear();
    kept.changed = true;
  }
  kept.next = 0;
  kept.steps.clear();
  kept.labels.clear();
  kept.texts.clear();
}

// The line from (x0, y0) to (x1, y1), or the rectangle with those corners, at height z, put
// down: its ends kept from the frame before when it was the same there. A shape unlike the
// kept one drops it and all kept after it.
void shape(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t z, bool rectangle, int colour) {
  LayerList& kept = g_layer;
  const size_t at = kept.next++;
  const KeptShape want{x0, y0, x1, y1, z, rectangle ? 1 : 0, 0, 0};
  if (at >= kept.shapes.size() || std::memcmp(&kept.shapes[at], &want, offsetof(KeptShape, first)) != 0) {
    if (at < kept.shapes.size()) {
      kept.ends.resize(kept.shapes[at].first);
      kept.shapes.resize(at);
    }
    const size_t first = kept.ends.size();
    const auto add = [&](const Vec3& a, const Vec3& b) {
      ScreenLine found[kScreenLinesMax];
      const int n = line_3d_screen_ends(g_screen_vertices, nullptr, g_camera_matrix, a, b, found, kScreenLinesMax);
      kept.ends.insert(kept.ends.end(), found, found + std::clamp(n, 0, kScreenLinesMax));
    };
    if (rectangle) {
      const Vec3 corner[4] = {{x0, y0, z}, {x0, y1, z}, {x1, y1, z}, {x1, y0, z}};
      for (int k = 0; k < 4; ++k) add(corner[k], corner[(k + 1) % 4]);
    } else {
      add(Vec3{x0, y0, z}, Vec3{x1, y1, z});
    }
    kept.shapes.push_back(want);
    kept.shapes.back().first = static_cast<uint32_t>(first);
    kept.shapes.back().count = static_cast<uint32_t>(kept.ends.size() - first);
    kept.changed = true;
  }
  kept.steps.push_back(LayerStep{false, static_cast<uint32_t>(at), colour & 0xff});
}

void line(int64_t x0, int64_t y0, int64_t x1, int64_t y1, int32_t z, int colour) {
  shape(narrow(x0), narrow(y0), narrow(x1), narrow(y1), z, false, colour);
}

void rectangle(int64_t x0, int64_t y0, int64_t x1, int64_t y1, int32_t z, int colour) {
  shape(narrow(x0), narrow(y0), narrow(x1), narrow(y1), z, true, colour);
}

// A label put down, as tacops_draw_label draws it.
void label(std::string_view text, int dx, int dy, int32_t x, int32_t y, int32_t z, int align, int colour, int maxlen) {
  LayerList& kept = g_layer;
  kept.labels.push_back(LayerLabel{kept.texts.size(), dx, dy, x, y, z, align, colour, maxlen});
  kept.texts.append(text);
  kept.texts.push_back('\0');
  kept.steps.push_back(LayerStep{true, static_cast<uint32_t>(kept.labels.size() - 1), colour});
}

// A line's pixels as one number: its ends in a fixed order, since the pixels do not depend on
// it, with the top bit set. 0 for ends off the screen's coordinates, which no key matches.
uint64_t line_key(const ScreenLine& l) {
  const auto fits15 = [](int v) { return v >= 0 && v < 0x8000; };
  if (!fits15(l.x1) || !fits15(l.y1) || !fits15(l.x2) || !fits15(l.y2)) return 0;
  const bool swap = l.y2 < l.y1 || (l.y2 == l.y1 && l.x2 < l.x1);
  const uint64_t a = uint64_t(swap ? l.y2 : l.y1) << 15 | uint64_t(swap ? l.x2 : l.x1);
  const uint64_t b = uint64_t(swap ? l.y1 : l.y2) << 15 | uint64_t(swap ? l.x1 : l.x2);
  return uint64_t{1} << 63 | a << 30 | b;
}

// Marks each kept line that the layer draws again later with the same pixels: walked from the
// last line back, through a table of the lines seen.
void mark_covered_lines() {
  LayerList& kept = g_layer;
  const size_t n = kept.ends.size();
  int shift = 64 - 4;
  while ((size_t{1} << (64 - shift)) < 2 * n) --shift;
  std::vector<uint64_t>& seen = kept.seen;
  seen.assign(size_t{1} << (64 - shift), 0);
  const size_t mask = seen.size() - 1;
  kept.covered.assign(n, 0);
  for (size_t i = n; i-- > 0;) {
    const uint64_t key = line_key(kept.ends[i]);
    if (key == 0) continue;
    size_t at = static_cast<size_t>((key * 0x9E3779B97F4A7C15u) >> shift);
    while (seen[at] != 0 && seen[at] != key) at = (at + 1) & mask;
    kept.covered[i] = seen[at] == key;
    seen[at] = key;
  }
}

// The layer drawn: its lines from their kept ends, those covered later left out, and its
// labels, in the order they were put down.
void layer_end() {
  LayerList& kept = g_layer;
  if (kept.next < kept.shapes.size()) {
    kept.ends.resize(kept.shapes[kept.next].first);
    kept.shapes.resize(kept.next);
    kept.changed = true;
  }
  if (kept.changed) mark_covered_lines();
  kept.changed = false;
  for (const LayerStep& step : kept.steps) {
    if (step.label) {
      const LayerLabel& l = kept.labels[step.index];
      tacops_draw_label(kept.texts.c_str() + l.text, l.dx, l.dy, l.x, l.y, l.z, l.align, kLabelFont, l.colour,
                        l.maxlen);
      continue;
    }
    const KeptShape& s = kept.shapes[step.index];
    ScreenLine shown[4 * kScreenLinesMax];
    int n = 0;
    for (uint32_t k = s.first; k < s.first + s.count; ++k)
      if (!kept.covered[k]) shown[n++] = kept.ends[k];
    gl_draw_lines(shown, n, step.colour);
  }
}

// A rectangle about its centre with each half size stretched by 24 / s: wide while new, its
// true size from step 24 on. s is at least 1.
void shrinking_rectangle(int64_t cx, int64_t cy, int64_t hx, int64_t hy, int s, int32_t z, int colour) {
  const int64_t sx = fixed_muldiv(narrow(hx), kRevealSteps, s), sy = fixed_muldiv(narrow(hy), kRevealSteps, s);
  rectangle(cx - sx, cy - sy, cx + sx, cy + sy, z, colour);
}

// The display item of a world point when it projects.
void add_item(int kind, int index, int64_t x, int64_t y, int32_t drawn_z, int32_t listed_z) {
  int sx = 0, sy = 0;
  if (tacops_project(Vec3{narrow(x), narrow(y), drawn_z}, &sx, &sy))
    tacops_add_item(sx, sy, index, 0, kind, narrow(x), narrow(y), listed_z);
}

void centre_on_ground() { g_tacops_centre.z = ground_height(g_tacops_centre.x, g_tacops_centre.y, g_tacops_centre.z); }

int planet_count_of(int32_t count, int limit) { return std::clamp<int32_t>(count, 0, limit); }

// Step 2: the planet of the viewed region, once per entry; "barren" for a wiped surface.
ZvePhysicalPlanet* find_planet(RegionRecord* r) {
  if (g_tacops_planet) return g_tacops_planet;
  const char* name = region_name(r);
  std::string lower = name ? name : "";
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  ZvePhysicalPlanet* p = zveFindPhysicalPlanet(lower.c_str());
  if (p && (r->flags & kTacopsBarrenFlag)) {
    ZvePhysicalPlanet barren = *p;
    std::snprintf(barren.type, sizeof barren.type, "%s", "barren");
    zveReplacePhysicalPlanet(&barren);
  }
  g_tacops_planet = p;
  return p;
}

// Step 4.1: the planet texture of the region, unshaded.
void reload_texture(RegionRecord* r) {
  if (!g_texture_reload && g_loaded_planet_region == r && !g_palette_changed) return;
  const int16_t shading = g_settings[kSettingPlanetShading];
  g_settings[kSettingPlanetShading] = 0;
  planet_texture_load(r);
  g_settings[kSettingPlanetShading] = shading;
  if (g_log_file) i_fprintf(g_log_file, "Tacops palette %s\n", r->palette_name ? r->palette_name : "");
  g_texture_reload = 0;
  g_loaded_planet_region = r;
  g_palette_changed = 0;
}

// The far view over the planet texture comes back from the pixels it wrote while everything
// its drawing reads is as it was: mapping the texture every frame cost most of the far view.
// The key is compared byte for byte; it has no padding (checked below) and starts zeroed.
struct PictureKey {
  Matrix34 view;
  Vec3 corners[4];
  const Bitmap* texture;
  const uint8_t* texels;
  int width, height, flags, serial;
  uint8_t row_a[256], row_b[256];  // the neutral level's rows, through which the texels go
  ClipWindow clip;
  int clip_line[4];
  ViewWindow window;
  int screen_width, screen_height, screen_pitch, perspective;
  const uint8_t* first_row;
  const uint8_t* second_row;
  // The rest of the layer: the reveal steps up to where nothing grows any more, the blink,
  // and the planet's records.
  int64_t region_step, zone_step;
  int64_t blink;
  const ZvePhysicalPlanet* planet;
  uint64_t records;
};
TacopsKeptPicture<PictureKey> g_picture;

constexpr int kNeutralLevel = kTmapLevelNeutral >> 16;

PictureKey picture_key(const Bitmap* texture, const Vec3 (&corners)[4]) {
  PictureKey k;
  std::memset(static_cast<void*>(&k), 0, sizeof k);
  k.view = g_camera_matrix;
  std::copy(corners, corners + 4, k.corners);
  k.texture = texture;
  k.texels = texture->rows ? texture->rows[0] : nullptr;
  k.width = texture->width, k.height = texture->height, k.flags = texture->flags;
  k.serial = g_planet_texture_serial;
  std::memcpy(k.row_a, g_shade_table_a[kNeutralLevel], sizeof k.row_a);
  std::memcpy(k.row_b, g_shade_table_b[kNeutralLevel], sizeof k.row_b);
  k.clip = g_clip_window;
  std::copy(g_clip_line, g_clip_line + 4, k.clip_line);
  k.window = g_view_window;
  k.screen_width = g_screen_width, k.screen_height = g_screen_height, k.screen_pitch = g_screen_pitch;
  k.perspective = g_perspective_mode;
  k.first_row = g_screen_rows[0], k.second_row = g_screen_rows[1];
  return k;
}

// The texture's square, its rows from the first pole (world +x) to the other, columns along y.
void planet_corners(int64_t half, Vec3 (&corners)[4]) {
  const int32_t z = g_tacops_centre.z, h = narrow(half);
  corners[0] = {-h, -h, z}, corners[1] = {-h, h, z}, corners[2] = {h, h, z}, corners[3] = {h, -h, z};
}

// Step 4.2: the texture on the planet's square and the climate bands of its type. The
// centre is on the ground already.
void draw_planet_picture(const ZvePhysicalPlanet& p, int64_t half) {
  const int32_t z = g_tacops_centre.z;
  const int32_t h = narrow(half);
  if (g_planet_texture) {
    Vec3 corners[4];
    planet_corners(half, corners);
    draw_textured_quad(nullptr, g_camera_matrix, g_planet_texture, corners);
  }
  const std::string type(bounded(p.type, sizeof p.type));
  const ZvePlanetType* t = zveFindPlanet(type.c_str());
  if (!t) return;
  const int n = planet_count_of(t->climate_count, kZveMaxClimates);
  for (int i = 0; i < n; ++i) {
    const int64_t x = half * i / n;
    line(x, -half, x, half, z, kBandColour);
    line(-x, -half, -x, half, z, kBandColour);
    const std::string name(bounded(t->climates[i], sizeof t->climates[i]));
    const int64_t at = half * (n - i) / n - half / (2 * n);
    const int dx = -(menu_text_width(name) / 2 + 2);
    for (int64_t lx : {at, -at})
      label(name, dx, 0, narrow(lx), -h, z, 9, kBandColour, -1);
  }
}

// Step 4.3: the regions grow from their centres one after another, their labels typing out.
void draw_regions(const ZvePhysicalPlanet& p, int64_t half) {
  const int32_t z = g_tacops_centre.z;
  const int64_t r2 = g_tacops_elapsed_ms / kRegionStepMs;
  int k = 1;
  for (const ZveRegion* g = p.regions; g && k <= p.region_count && k < r2; g = g->next, ++k) {
    const TacopsTile a = tacops_tile_world(half, g->x1, g->y1), b = tacops_tile_world(half, g->x2, g->y2);
    if (!fits(a.x) || !fits(a.y) || !fits(b.x) || !fits(b.y)) continue;
    const int64_t age = r2 - k;
    const int64_t grown = std::min<int64_t>(age, kRegionSteps);
    const int64_t cx = (a.x + b.x) / 2, cy = (a.y + b.y) / 2;
    const int64_t hx = (a.x - cx) * grown / kRegionSteps, hy = (a.y - cy) * grown / kRegionSteps;
    const int colour = age < kRegionSteps ? 159 - static_cast<int>(age) : kRegionColour;
    rectangle(cx - hx, cy - hy, cx + hx, cy + hy, z, colour);
    char text[16];
    tacops_region_label(*g, text, sizeof text);
    label(text, 2, -2, narrow(b.x), narrow(a.y), z, 2, colour, static_cast<int>(age / 2));
  }
}

// Step 4.4: once the regions are done the zones come in one every 32 ms, each shrinking onto
// its tile.
void draw_zones(const ZvePhysicalPlanet& p, int64_t half, bool draw = true) {
  const int32_t z = g_tacops_centre.z;
  const int64_t r3 = int64_t{g_tacops_elapsed_ms / kRevealStepMs} - (std::max(p.region_count, 0) + 24);
  if (r3 <= 0) return;
  const int count = planet_count_of(p.mzone_count, kZveMaxMzones);
  for (int i = 0; i < count && i <= r3; ++i) {
    const ZveMzone& zone = p.mzones[i];
    const TacopsTile t = tacops_tile_world(half, zone.x, zone.y);
    if (!fits(t.x - kTile) || !fits(t.x) || !fits(t.y) || !fits(t.y + kTile)) continue;
    const int64_t cx = t.x - kTile / 2, cy = t.y + kTile / 2;
    add_item(kTacopsItemZone, i, cx, cy, z, 0);
    // The newest zone is listed but not drawn: its stretch would be 24 / 0.
    const int64_t age = r3 - i;
    const int s = static_cast<int>(std::min<int64_t>(age, kRevealSteps));
    if (!draw || s < 1 || (g_blink && bounded(zone.name, sizeof zone.name) == kBaseZone)) continue;
    const int colour = age < kRevealSteps ? kRevealColour + static_cast<int>(age) : kRevealColour;
    shrinking_rectangle(cx, cy, kTile / 2, kTile / 2, s, z, colour);
  }
}

// What of the planet's records the far view draws, folded into one number.
uint64_t records_of(const ZvePhysicalPlanet& p, const ZvePlanetType* type) {
  uint64_t h = 1469598103934665603u;
  const auto mix = [&h](int64_t v) { h = (h ^ static_cast<uint64_t>(v)) * 1099511628211u; };
  const auto text = [&mix](const char* t, size_t size) {
    for (size_t i = 0; i < size && t[i]; ++i) mix(t[i]);
    mix(-1);
  };
  mix(p.size), mix(p.region_count), mix(p.mzone_count);
  int k = 1;
  for (const ZveRegion* g = p.regions; g && k <= p.region_count; g = g->next, ++k)
    mix(g->x1), mix(g->y1), mix(g->x2), mix(g->y2), mix(g->race), mix(g->caste);
  const int zones = planet_count_of(p.mzone_count, kZveMaxMzones);
  for (int i = 0; i < zones; ++i) {
    text(p.mzones[i].name, sizeof p.mzones[i].name);
    mix(p.mzones[i].x), mix(p.mzones[i].y);
  }
  mix(type ? 1 : 0);
  if (type) {
    const int n = planet_count_of(type->climate_count, kZveMaxClimates);
    mix(n);
    for (int i = 0; i < n; ++i) text(type->climates[i], sizeof type->climates[i]);
  }
  return h;
}

void far_view_layer(const ZvePhysicalPlanet& p, int64_t half) {
  layer_begin();
  if (g_tacops_flags & kTacopsPlanetPicture) draw_planet_picture(p, half);
  draw_regions(p, half);
  draw_zones(p, half);
  layer_end();
}

// Steps 4.2 to 4.4. Over the texture a new key is drawn straight away (a moving camera pays
// nothing more); the second frame with it keeps its pixels, and the frames after copy them
// back and only list the zones. Without the texture the lines are too sparse to copy well.
void draw_far_view(const ZvePhysicalPlanet& p, int64_t half) {
  const bool picture = (g_tacops_flags & kTacopsPlanetPicture) != 0;
  if (picture) centre_on_ground();
  // Fog goes through tables the key does not hold; what is kept stays valid for its key.
  if (!picture || !g_planet_texture || !g_tacops_picture_cache || g_fog_override != 0 || g_screen_width <= 0 ||
      g_screen_height < 2) {
    far_view_layer(p, half);
    return;
  }
  Vec3 corners[4];
  planet_corners(half, corners);
  PictureKey key = picture_key(g_planet_texture, corners);
  const int64_t regions = std::max(p.region_count, 0);
  const int zones = planet_count_of(p.mzone_count, kZveMaxMzones);
  // Past these steps every region and zone is at its true size, colour and label length.
  key.region_step = std::min<int64_t>(g_tacops_elapsed_ms / kRegionStepMs, regions + 32);
  key.zone_step = std::clamp<int64_t>(int64_t{g_tacops_elapsed_ms / kRevealStepMs} - (regions + 24), 0,
                                      zones + kRevealSteps);
  key.blink = g_blink != 0;
  key.planet = &p;
  key.records = records_of(p, zveFindPlanet(std::string(bounded(p.type, sizeof p.type)).c_str()));
  const int items = g_tacops_item_count;
  const bool put_back = g_picture.draw(key, [&] {
    g_tacops_item_count = items;
    far_view_layer(p, half);
  });
  // The layer lists the zones as it draws them; a picture put back lists them alone.
  if (put_back) draw_zones(p, half, false);
}

// Step 5.2: the window's height map on the zone's square.
void draw_height_picture(int64_t x_max, int64_t y_min) {
  if (!g_height_bitmap) g_height_bitmap = bitmap_create(kHeightSide, kHeightSide, "TacHgt", kBitmapOpaque);
  if (!g_height_bitmap) return;
  for (int y = 0; y < kHeightSide; ++y)
    std::memcpy(g_height_bitmap->rows[y], &g_zve_window.height.cells[y * kZveMapSide], kHeightSide);
  centre_on_ground();
  const int32_t z = g_tacops_centre.z;
  const int32_t X = narrow(x_max), Y = narrow(y_min), c = static_cast<int32_t>(kTile);
  const Vec3 corners[4] = {{X - c, Y, z}, {X - c, Y + c, z}, {X, Y + c, z}, {X, Y, z}};
  draw_textured_quad(nullptr, g_camera_matrix, g_height_bitmap, corners);
}

// Step 5.3: the surface objects of the window, one more every 32 ms, by their class colours.
void draw_surface_objects(int64_t x_max, int64_t y_min) {
  const int64_t r = g_tacops_elapsed_ms / kRevealStepMs;
  int k = 0;
  for (int row = 0; row < kZveMapSide; ++row)
    for (int col = 0; col < kZveMapSide; ++col)
      for (const PlacedObject* o = g_zve_object_grid[row * kZveMapSide + col]; o; o = o->next) {
        const ZveObjectDesc* d = o->descriptor;
        const int class_colour = d ? tacops_object_colour(d->object_class) : -1;
        if (class_colour < 0) continue;
        if (++k > r) return;
        const int64_t u = row * kTile / 256 + kTile / 128, v = col * kTile / 256 + kTile / 128;
        const auto e = [&](int n) { return int64_t{d->extents[n]} * 3125 / 65536; };
        const int64_t x0 = x_max - u - e(3), x1 = x_max - u - e(2), y0 = y_min + v + e(0), y1 = y_min + v + e(1);
        const int64_t cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
        const int32_t ground = ground_height(narrow(cx), narrow(cy), 0);
        add_item(kTacopsItemSurfaceObject, k, cx, cy, ground, ground);
        const int64_t age = r - k;
        const int s = static_cast<int>(std::min<int64_t>(age, kRevealSteps));
        if (s < 1 || (g_blink && bounded(d->tag_colour, sizeof d->tag_colour) == kBlinkTag)) continue;
        const int colour = age < kRevealSteps ? kRevealColour + static_cast<int>(age) : class_colour;
        shrinking_rectangle(cx, cy, (x1 - x0) / 2, (y1 - y0) / 2, s, ground, colour);
      }
}

}  // namespace

int tacops_detail_level(int32_t scale) {
  return (scale <= kTacopsMediumScale ? 1 : 0) + (scale <= kTacopsCloseScale ? 1 : 0);
}

TacopsTile tacops_tile_world(int64_t half, int64_t a, int64_t b) { return TacopsTile{half - b * kTile, a * kTile - half}; }

void tacops_region_label(const ZveRegion& region, char* out, size_t size) {
  // A "default" region has caste -1: both ends of the codes are clamped.
  const int race = region.race < 0 || region.race > 14 ? 0 : region.race;
  const int caste = region.caste < 0 || region.caste > 21 ? 22 : region.caste;
  // Put together by hand: formatting 32 of them every frame cost more than drawing them.
  if (size == 0) return;
  const std::string_view parts[3] = {race_abbreviation(race), "/", caste_abbreviation(caste)};
  size_t n = 0;
  for (const std::string_view part : parts) {
    const size_t take = std::min(part.size(), size - 1 - n);
    std::memcpy(out + n, part.data(), take);
    n += take;
  }
  out[n] = '\0';
}

int tacops_object_colour(const char* class_name) {
  if (!class_name || !class_name[0]) return -1;
  switch (class_name[1]) {
    case 'a': return 95;  // naval
    case 'f': return 15;  // nfleet
    case 'i': return 11;  // airborne
    case 'o': return 15;  // compound
    case 'y': return 10;  // dynamic
    default: return -1;   // static, special
  }
}

Bitmap* tacops_height_bitmap() { return g_height_bitmap; }

void tacops_surface_reset() {
  g_tacops_detail = 0;
  g_tacops_zone = -1;
  g_tacops_planet = nullptr;
  g_texture_reload = 0;
  g_too_large_logged = false;
  g_picture.forget();
  g_layer.valid = false;
}

void tacops_surface_draw() {
  RegionRecord* r = g_view_region;
  if (!r) return;
  const int detail = tacops_detail_level(g_tacops_scale);
  if (detail != g_tacops_detail && detail != 0) palette_region_fog();
  g_tacops_detail = detail;
  const ZvePhysicalPlanet* p = find_planet(r);
  if (!p) return;
  // The planet's square and every zone on its tiles must lie within the world units.
  const int64_t half = int64_t{p->size} * kTile / 2;
  if (p->size < 1 || !fits(half + kTile)) {
    if (!g_too_large_logged)
      i_fprintf(stderr, "Tacops: planet %.*s of %d tiles does not fit the map\n", kZveNameSize, p->name, p->size);
    g_too_large_logged = true;
    return;
  }
  if (detail == 0) {
    reload_texture(r);
    draw_far_view(*p, half);
    return;
  }
  if (g_tacops_zone < 0 || g_tacops_zone >= planet_count_of(p->mzone_count, kZveMaxMzones)) return;
  g_texture_reload = 1;
  terrain_update_view(r, g_camera_matrix, 1);
  const ZveMzone& zone = p->mzones[g_tacops_zone];
  const TacopsTile t = tacops_tile_world(half, zone.x, zone.y);
  if (!fits(t.x - kTile) || !fits(t.x) || !fits(t.y) || !fits(t.y + kTile)) return;
  draw_height_picture(t.x, t.y);
  layer_begin();
  draw_surface_objects(t.x, t.y);
  layer_end();
}

const char* tacops_zone_name(int zone) {
  static char name[kZveNameSize + 1];
  name[0] = '\0';
  const ZvePhysicalPlanet* p = g_tacops_planet;
  if (!p || zone < 0 || zone >= planet_count_of(p->mzone_count, kZveMaxMzones)) return name;
  const std::string_view text = bounded(p->mzones[zone].name, sizeof p->mzones[zone].name);
  std::memcpy(name, text.data(), text.size());
  name[text.size()] = '\0';
  return name;
}
