// The sky at infinity: 768 stars (star 0 the sun), the sun disc with its glare, lens flare and
// white-out, and the horizon of a planet surface as a ground and sky fill or a glowing band.
#include <algorithm>
#include <cstdlib>

#include "gfx/circles.h"
#include "gfx/framebuffer.h"
#include "gfx/palette.h"
#include "raster/raster8.h"
#include "render/backdrop.h"
#include "render/clipper.h"
#include "render/meshdraw.h"
#include "render/scene.h"
#include "render/sky_internal.h"
#include "render/transform.h"
#include "ship/setupcfg.h"
#include "shell/mainloop.h"
#include "world/craft.h"
#include "world/objects.h"
#include "world/regions.h"
#include "world/world.h"

Vec3 g_stars[kStarCount];
uint8_t g_star_colours[kStarCount];
const Vec3* g_sun_direction = &g_stars[0];
Vec3 g_sun_camera;
int g_sun_visible = 0;
int g_sun_screen[2] = {};
int g_sun_glare_level = 0;
int g_sun_disc_pixels = 0;
int g_twinkle = 16;
int g_twinkle_step = 1;

const FlareEntry g_flare_table[kFlareEntries] = {
    {16, 0, 0, 0, 0, 1},   // 18
    {},                    // 17
    {},                    // 16
    {64, 0, 0, 0, 0, 15},  // 15
    {},                    // 14
    {6, 0, 0, 0, 0, 2},    // 13
    {},                    // 12
    {12, 0, 0, 0, 0, 3},   // 11
    {},
    {},
    {},
    {6, 0, 0, 0, 0, 4},    // 7
    {},
    {},
    {},
    {},
    {1, 0, 0, 20, 0, 5},   // 2
    {},
    {},
    {1, 0, 0, 20, 0, 6},   // -1
    {},
    {14, 0, 0, 0, 14, 0},  // -3
    {10, 0, 0, 0, 0, 15},  // -4
    {18, 0, 0, 0, 0, 14},  // -5
    {},
    {4, 0, 0, 0, 0, 3},    // -7
    {},
    {},
    {},
    {12, 13, 3, 0, 1, 2},  // -11
    {},
    {80, 160, 6, 0, 2, 1},  // -13
};

namespace {

constexpr int kFlareFirst = 18;
constexpr int32_t kNearZ = 512;
// The one sun of every space region, as angles of the fixed sky.
constexpr int32_t kSpaceSunTurnZ = -15152;
constexpr int32_t kSpaceSunTurnY = 4187;
constexpr int kSettingStarDensity = 23;
constexpr int kSettingSurfaceStars = 24;
constexpr int kSurfaceThreshold = 63;
constexpr int kNightLevel = 40;
constexpr int kSunGlareSpace = 16;
constexpr int kFlareLevelMax = 58;
constexpr int kFlareLevelBase = 32;
constexpr int kWhiteOutLevel = 32;
constexpr int kBandLines = 14;
constexpr int64_t kFlareFar = 1 << 20;
// The region's surface byte: bit 1 a cloud layer.
constexpr uint8_t kSurfaceClouds = 2;

Vec3 space_sun() {
  Matrix34 m;
  matrix_identity(&m);
  matrix_rotate_z(&m, kSpaceSunTurnZ);
  matrix_rotate_y(&m, kSpaceSunTurnY);
  return matrix_column(m, 0);
}

int star_count() {
  int w = g_settings[kSettingStarDensity];
  if (w < 0) w = 0;
  if (w > 2) w = 2;
  return (w + 1) * 256 - 1;
}

// Projection of a camera-space direction with the half screen width as the scale.
void project(const Vec3& p, int* x, int* y) {
  const int w = g_screen_width / 2, h = g_screen_height / 2;
  *x = w + fixed_muldiv(w, p.x, p.z);
  *y = h - fixed_muldiv(w, p.y, p.z);
}

bool surface_stars_shown() {
  return g_settings[kSettingSurfaceStars] != 0 && (g_daylight_level < kNightLevel || g_daylight == 0);
}

// The coarse rotation of star_transform with the matrix's high halves taken once, and the
// depth first: half the stars lie behind and need no more.
struct CoarseRotation {
  int32_t m[3][3];
  explicit CoarseRotation(const Matrix34& matrix) {
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) m[i][j] = top16(matrix.m[i][j]);
  }
  static int32_t top16(int32_t v) { return static_cast<int16_t>(static_cast<uint32_t>(v) >> 16); }
  int32_t row(int i, int32_t x, int32_t y, int32_t z) const {
    const int32_t sum = ((m[i][0] * x) >> 16) + ((m[i][1] * y) >> 16) + ((m[i][2] * z) >> 16);
    return static_cast<int32_t>(static_cast<uint32_t>(sum) << 18);
  }
};

void stars_draw(const Matrix34& matrix, bool surface) {
  if (surface && !surface_stars_shown()) return;
  const int width = g_screen_width, height = g_screen_height;
  const CoarseRotation m(matrix);
  for (int i = star_count(); i >= 1; --i) {
    const Vec3& star = g_stars[i];
    const int32_t sx = CoarseRotation::top16(star.x), sy = CoarseRotation::top16(star.y),
                  sz = CoarseRotation::top16(star.z);
    const int32_t z = m.row(2, sx, sy, sz);
    if (z <= kNearZ) continue;
    const Vec3 p{m.row(0, sx, sy, sz), m.row(1, sx, sy, sz), z};
    int x, y;
    project(p, &x, &y);
    if (x < 0 || x >= width || y < 0 || y >= height) continue;
    uint8_t& pixel = g_screen_rows[y][x];
    if (!surface) {
      pixel = g_star_colours[i];
    } else {
      const int c = (g_star_colours[i] + g_twinkle) & 0xff;
      if (g_colour_level[c] > g_colour_level[pixel]) pixel = static_cast<uint8_t>(c);
    }
  }
}

void sun_draw(const RegionRecord* r, bool surface) {
  g_sun_visible = 0;
  const Vec3& s = g_sun_camera;
  if (s.z <= kNearZ) return;
  int x, y;
  project(s, &x, &y);
  if (x < 0 || x >= g_screen_width - 1 || y < 0 || y >= g_screen_height - 1) return;
  g_sun_glare_level = surface && r && (r->surface_kind & kSurfaceClouds) ? g_daylight_level >> 2 : kSunGlareSpace;
  g_sun_visible = 1;
  g_sun_screen[0] = x;
  g_sun_screen[1] = y;
  disc_fill(x, y, kSunRadius, kSunColour);
  g_sun_disc_pixels = disc_count_colour(x, y, kSunRadius, kSunColour);
}

void twinkle_step() {
  if (g_twinkle >= 16) g_twinkle_step = -1;
  if (g_twinkle <= 4) g_twinkle_step = 1;
  g_twinkle += g_twinkle_step;
}

// ---- the horizon line ----

enum SkyEdge { kBottom, kRight, kTop, kLeft };

struct Crossing {
  SkyEdge edge;
  int x, y;
};

// The two crossings of the horizon with the window's edges, by the rules of the four- and
// three-edge cases; false when it misses the window.
bool horizon_crossings(const Vec3& u, const ViewWindow& w, Crossing out[2]) {
  const int32_t hh = w.half_height, hw = w.half_width, cx = w.centre_x, cy = w.centre_y;
  bool has[4] = {};
  int64_t t1 = 0, t4 = 0, t2 = 0, t8 = 0;
  Crossing c[4];
  if (std::abs(u.x) > kNearZ) {
    const int32_t a = fixed_muldiv(hw, u.z, u.x), b = fixed_muldiv(hh, u.y, u.x);
    t1 = int64_t{a} - b;
    t4 = int64_t{a} + b;
    if (t1 >= -hw && t1 <= hw) has[kBottom] = true, c[kBottom] = {kBottom, cx - int(t1), cy + hh};
    if (t4 >= -hw && t4 <= hw) has[kTop] = true, c[kTop] = {kTop, cx - int(t4), cy - hh};
  }
  if (std::abs(u.y) > kNearZ) {
    // The sums fit 32 bits for the unit vector of a view; others are held at its limits.
    auto fit = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, -kFixedOne31, kFixedOne31)); };
    t2 = fixed_muldiv(hw, fit(int64_t{u.x} + u.z), u.y);
    t8 = -fixed_muldiv(hw, fit(int64_t{u.x} - u.z), u.y);
    if (t2 >= -hh && t2 <= hh) has[kRight] = true, c[kRight] = {kRight, cx + hw - 1, cy + int(t2)};
    if (t8 >= -hh && t8 <= hh) has[kLeft] = true, c[kLeft] = {kLeft, cx - hw, cy + int(t8)};
  }
  const int n = has[0] + has[1] + has[2] + has[3];
  SkyEdge a, b;
  if (n == 4) {
    a = kBottom, b = kTop;
  } else if (n == 3) {
    if (!has[kLeft])
      t4 < t1 ? (a = kBottom, b = kRight) : (a = kRight, b = kTop);
    else if (!has[kTop])
      t2 < t8 ? (a = kBottom, b = kRight) : (a = kBottom, b = kLeft);
    else if (!has[kRight])
      t4 < t1 ? (a = kTop, b = kLeft) : (a = kBottom, b = kLeft);
    else
      t2 < t8 ? (a = kTop, b = kLeft) : (a = kRight, b = kTop);
  } else if (n == 2) {
    int k = 0;
    SkyEdge e[2] = {kBottom, kBottom};
    for (int i = 0; i < 4; ++i)
      if (has[i]) e[k++] = static_cast<SkyEdge>(i);
    a = e[0], b = e[1];
  } else {
    return false;
  }
  out[0] = c[a];
  out[1] = c[b];
  return true;
}

bool horizontal(SkyEdge e) { return e == kBottom || e == kTop; }

// The window's corners in order around it, each before the edge that starts there (clockwise
// on the screen: bottom-left, then up the left edge ...).
void window_corner(const ViewWindow& w, int k, PolygonCorner* out) {
  const int x0 = w.centre_x - w.half_width, x1 = w.centre_x + w.half_width - 1;
  const int y0 = w.centre_y - w.half_height, y1 = w.centre_y + w.half_height;
  switch (k & 3) {
    case 0: *out = {y1, x1}; break;  // bottom right, ends the bottom edge walking left ...
    case 1: *out = {y1, x0}; break;
    case 2: *out = {y0, x0}; break;
    default: *out = {y0, x1}; break;
  }
}

// Edges as met walking around the window: bottom (right to left), left (down to up), top
// (left to right), right (up to down); corner k follows edge k in that walk.
int walk_index(SkyEdge e) {
  switch (e) {
    case kBottom: return 0;
    case kLeft: return 1;
    case kTop: return 2;
    default: return 3;
  }
}

// The polygon from crossing a along the window to crossing b: the crossings and the corners
// passed on the way.
int side_polygon(const ViewWindow& w, const Crossing& a, const Crossing& b, PolygonCorner* out) {
  int n = 0;
  out[n++] = {a.y, a.x};
  int k = walk_index(a.edge);
  const int end = walk_index(b.edge);
  while (k != end) {
    window_corner(w, k + 1, &out[n++]);
    k = (k + 1) & 3;
  }
  out[n++] = {b.y, b.x};
  return n;
}

// Whether the window side walked from the first crossing to the second is the sky: with the
// crossings in edge order that side is the left one for a bottom and top pair, the upper one
// for a bottom and right pair, and the lower one for every other pair.
bool first_side_is_sky(const Vec3& u, const Crossing c[2]) {
  if (c[0].edge == kBottom && c[1].edge == kTop) return u.x < 0;
  if (c[0].edge == kBottom && c[1].edge == kRight) return u.y > 0;
  return u.y <= 0;
}

void band_draw(const Vec3& u, const Crossing c[2], int sky) {
  int s[2][2];  // per crossing, the x and y step toward the sky
  for (int i = 0; i < 2; ++i) {
    if (horizontal(c[i].edge)) {
      s[i][0] = u.x > 0 ? 1 : -1;
      s[i][1] = 0;
    } else {
      s[i][0] = 0;
      s[i][1] = u.y > 0 ? -1 : 1;
    }
  }
  const RasterClip clip{g_clip_window.xmin, g_clip_window.xmax, g_clip_window.ymin, g_clip_window.ymax};
  for (int n = 0; n < kBandLines; ++n) {
    const int colour = (sky + kBandLines - n) & 0xff;
    raster_line_max(g_screen_rows, clip, c[0].x + n * s[0][0], c[0].y + n * s[0][1], c[1].x + n * s[1][0],
                    c[1].y + n * s[1][1], static_cast<uint8_t>(colour));
  }
}

void window_fill(const ViewWindow& w, int colour) {
  gl_fill_rect(w.centre_x - w.half_width, w.centre_y - w.half_height, w.centre_x + w.half_width - 1,
               w.centre_y + w.half_height - 1, colour, 1);
}

}  // namespace

RegionRecord* sky_region(bool spectator) {
  RegionRecord* r = g_view_region ? g_view_region : g_current_craft ? g_current_craft->region : nullptr;
  if (spectator && g_spectator_region) r = g_spectator_region;
  return r;
}

void sky_matrix(const RegionRecord* region, int surface, Matrix34* out, const Matrix34& view) {
  *out = view;
  if (surface) {
    const int d = region_day_length(region);
    if (d > 0) {
      int64_t minute = g_game_minutes % d;
      if (minute < 0) minute += d;
      matrix_rotate_x(out, -static_cast<int32_t>(minute * kAngleFullTurn / d));
    }
    g_stars[0] = Vec3{0, 0, -kFixedOne30};
  } else {
    g_stars[0] = space_sun();
  }
}

Vec3 star_transform(const Vec3& star, const Matrix34& matrix) {
  Vec3 r;
  vec_rotate_short_to(&r, star.x, star.y, star.z, matrix);
  return r;
}

void starfield_draw(const Matrix34& view, int background) {
  RegionRecord* r = sky_region(true);
  const bool surface = r && r->surface_kind != 0;
  if (r && !surface) nebula_draw(r, view, 4194303, 1048576, -1048576);
  Matrix34 m;
  sky_matrix(r, surface, &m, view);
  g_sun_camera = vec_rotate(g_stars[0], m);
  const int threshold = surface ? kSurfaceThreshold : g_colour_level[background & 0xff];
  twinkle_step();
  stars_draw(m, surface);
  sun_draw(r, surface);
  horizon_dust_draw(r, view, threshold);
}

void horizon_draw(int ground, int sky, const Matrix34& view, int with_stars, int band) {
  RegionRecord* r = sky_region(false);
  Matrix34 m;
  sky_matrix(r, r && r->surface_kind != 0, &m, view);
  g_sun_camera = vec_rotate(g_stars[0], m);
  const Vec3 u{view.m[0][2], view.m[1][2], view.m[2][2]};
  const ViewWindow& w = g_view_window;
  Crossing c[2];
  if (!horizon_crossings(u, w, c)) {
    if (band) return;
    if (u.z < 1) {
      window_fill(w, ground);
    } else {
      window_fill(w, sky);
      if (with_stars) starfield_draw(view, sky);
    }
    return;
  }
  if (band) {
    band_draw(u, c, sky);
    return;
  }
  PolygonCorner one[kPolygon2dCornersMax], other[kPolygon2dCornersMax];
  const int n1 = side_polygon(w, c[0], c[1], one);
  const int n2 = side_polygon(w, c[1], c[0], other);
  const bool first_sky = first_side_is_sky(u, c);
  draw_polygon_2d(first_sky ? n1 : n2, sky, first_sky ? one : other);
  if (with_stars) starfield_draw(view, sky);
  draw_polygon_2d(first_sky ? n2 : n1, ground, first_sky ? other : one);
}

void sun_glare_draw() {
  if (!g_sun_visible) return;
  const int x = g_sun_screen[0], y = g_sun_screen[1];
  const int v = disc_count_colour(x, y, kSunRadius, kSunColour);
  for (int k = 0; k < 4; ++k)
    disc_recolour(x, y, 5 + k, kSunColour, (g_sun_glare_level + 77 - k) & 0xff);
  const Vec3& s = g_sun_camera;
  // A disc that a small window cut away entirely has nothing to measure against.
  if (s.z <= kNearZ || g_sun_disc_pixels <= 0) return;
  const ViewWindow& w = g_view_window;
  const int32_t gx = fixed_muldiv(w.half_width, s.x, s.z), gy = fixed_muldiv(w.half_width, s.y, s.z);
  int32_t a = 31, b = 31;
  const int64_t offset = vec_length(gx, gy, 0);
  if (offset != 0) {
    a = static_cast<int32_t>(2 * int64_t{w.half_width} / (offset + 10));
    b = static_cast<int32_t>(4 * int64_t{w.half_width} / offset);
  }
  a = fixed_muldiv(a, v, g_sun_disc_pixels);
  b = fixed_muldiv(b, v, g_sun_disc_pixels);
  if (a > 0) {
    for (int i = 0; i < kFlareEntries; ++i) {
      const FlareEntry& f = g_flare_table[i];
      if (f.disc_radius == 0 && f.ring_radius == 0) continue;
      const int k = kFlareFirst - i;
      // A sun near the edge of a wide view throws its far entries a long way off the screen.
      const int fx = static_cast<int>(std::clamp<int64_t>(w.centre_x + int64_t{gx} * k / 12, -kFlareFar, kFlareFar));
      const int fy = static_cast<int>(std::clamp<int64_t>(w.centre_y - int64_t{gy} * k / 12, -kFlareFar, kFlareFar));
      if (f.ring_radius)
        ring_shade(fx, fy, f.ring_radius, f.ring_thickness, std::min(kFlareLevelMax, a + f.ring_offset + kFlareLevelBase));
      else
        disc_shade(fx, fy, f.disc_radius, std::min(kFlareLevelMax, a + f.disc_offset + kFlareLevelBase));
    }
  }
  if (b > kWhiteOutLevel) gl_shade_window(b);
}
