#include "render/tmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <numbers>
#include <random>
#include <utility>
#include <vector>

#include "gfx/framebuffer.h"
#include "gfx/palette.h"
#include "render/bitmap.h"
#include "render/clipper.h"
#include "tests/game/gfx/clear_frame_fixture.h"
#include "world/mesh.h"

namespace {

// The view of the tests: focal length 320 on both axes, centred on the frame buffer. A point
// at depth 320 projects to pixel (320 + x, 240 - y).
constexpr ViewWindow kView = {240, 320, 320, 240};
constexpr int kW = kScreenWidth, kH = kScreenHeight;
constexpr uint8_t kBackground = 7;
constexpr double kOne = 65536.0;

int32_t fixed(double v) { return int32_t(std::lround(v * kOne)); }

// A camera-space vertex with its attributes in 16.16.
struct Point {
  int32_t x, y, z;
  int32_t u = 0, v = 0, shade = 0, fog = 0;
};

// A polygon as clip_polygon hands it over: projected as it projects, a list with room for the
// closing entry, and its first three vertices as the plane.
struct Polygon {
  std::vector<ScreenVertex> vertices;
  std::vector<ScreenVertex*> list;
  ScreenVertex plane[3];
  int count() const { return int(vertices.size()); }
};

Polygon make_polygon(const std::vector<ScreenVertex>& vertices) {
  Polygon p;
  p.vertices = vertices;
  p.list.resize(vertices.size() + 1);
  for (size_t i = 0; i < vertices.size(); ++i) p.list[i] = &p.vertices[i];
  for (size_t k = 0; k < 3; ++k) p.plane[k] = vertices[std::min(k, vertices.size() - 1)];
  return p;
}

Polygon project(const std::vector<Point>& points) {
  std::vector<ScreenVertex> vs;
  for (const Point& pt : points) {
    ScreenVertex v;
    v.x = pt.x, v.y = pt.y, v.z = pt.z;
    v.u = pt.u, v.v = pt.v, v.shade = pt.shade, v.fog = pt.fog;
    v.sx = int16_t(kView.centre_x * 16 + int64_t{pt.x} * 16 * kView.half_width / pt.z);
    v.sy = int16_t(kView.centre_y * 16 - int64_t{pt.y} * 16 * kView.half_width / pt.z);
    vs.push_back(v);
  }
  return make_polygon(vs);
}

// A polygon given by 12.4 screen positions, flat at depth 1000.
Polygon on_screen(const std::vector<std::pair<int, int>>& positions) {
  std::vector<ScreenVertex> vs;
  for (auto [sx, sy] : positions) {
    ScreenVertex v;
    v.z = 1000;
    v.x = int32_t(std::lround((sx / 16.0 - kView.centre_x) * 1000 / kView.half_width));
    v.y = int32_t(std::lround((kView.centre_y - sy / 16.0) * 1000 / kView.half_width));
    v.sx = int16_t(sx), v.sy = int16_t(sy);
    vs.push_back(v);
  }
  return make_polygon(vs);
}

// ---- The reference: the Part's rules computed directly, slowly. ----

// The fill rule on the 12.4 positions in exact integers: pixel (X, Y), sampled at (16X, 16Y), is
// covered when it lies from the top vertex's row down to before the bottom vertex's, on or
// right of every edge going down the list and strictly left of every edge going up.
bool covered(const Polygon& p, int X, int Y) {
  const int n = p.count();
  int top = 0, bottom = 0;
  for (int i = 1; i < n; ++i) {
    if (p.vertices[size_t(i)].sy < p.vertices[size_t(top)].sy) top = i;
    if (p.vertices[size_t(i)].sy > p.vertices[size_t(bottom)].sy) bottom = i;
  }
  const int64_t px = 16 * int64_t{X}, py = 16 * int64_t{Y};
  if (py < p.vertices[size_t(top)].sy || py >= p.vertices[size_t(bottom)].sy) return false;
  for (int i = 0; i < n; ++i) {
    const ScreenVertex& a = p.vertices[size_t(i)];
    const ScreenVertex& b = p.vertices[size_t((i + 1) % n)];
    const int64_t dx = b.sx - a.sx, dy = b.sy - a.sy;
    if (dy == 0) continue;
    const int64_t e = dx * (py - a.sy) - dy * (px - a.sx);
    if (dy > 0 ? e > 0 : e >= 0) return false;
  }
  return true;
}

// The pixels the polygon's vertices span, cut to the buffer: where covered() can be true.
struct Box {
  int x0, x1, y0, y1;  // inclusive
};
Box bounds(const Polygon& p) {
  Box b{kW - 1, 0, kH - 1, 0};
  for (const ScreenVertex& v : p.vertices) {
    b.x0 = std::min(b.x0, v.sx >> 4), b.x1 = std::max(b.x1, (v.sx >> 4) + 1);
    b.y0 = std::min(b.y0, v.sy >> 4), b.y1 = std::max(b.y1, (v.sy >> 4) + 1);
  }
  return {std::max(b.x0, 0), std::min(b.x1, kW - 1), std::max(b.y0, 0), std::min(b.y1, kH - 1)};
}

// value / z as a linear function of the screen position, through the three plane vertices.
struct ScreenPlane {
  double a = 0, b = 0, c = 0;
  double at(double X, double Y) const { return a * X + b * Y + c; }
};

ScreenPlane screen_plane(const ScreenVertex* pv, const double value[3]) {
  double X[3], Y[3], q[3];
  for (int k = 0; k < 3; ++k) {
    X[k] = kView.centre_x + double(kView.half_width) * pv[k].x / pv[k].z;
    Y[k] = kView.centre_y - double(kView.half_width) * pv[k].y / pv[k].z;
    q[k] = value[k] / pv[k].z;
  }
  auto det3 = [](double a0, double a1, double a2, double b0, double b1, double b2, double c0, double c1, double c2) {
    return a0 * (b1 * c2 - b2 * c1) - a1 * (b0 * c2 - b2 * c0) + a2 * (b0 * c1 - b1 * c0);
  };
  const double d = det3(X[0], Y[0], 1, X[1], Y[1], 1, X[2], Y[2], 1);
  ScreenPlane s;
  s.a = det3(q[0], Y[0], 1, q[1], Y[1], 1, q[2], Y[2], 1) / d;
  s.b = det3(X[0], q[0], 1, X[1], q[1], 1, X[2], q[2], 1) / d;
  s.c = det3(X[0], Y[0], q[0], X[1], Y[1], q[1], X[2], Y[2], q[2]) / d;
  return s;
}

// The perspective-correct value of one attribute at a pixel.
struct Attribute {
  ScreenPlane over_z, one_over_z;
  double at(double X, double Y) const { return over_z.at(X, Y) / one_over_z.at(X, Y); }
};

Attribute attribute(const Polygon& p, int32_t ScreenVertex::*field, double offset = 0) {
  const double ones[3] = {1, 1, 1};
  const double values[3] = {p.plane[0].*field + offset, p.plane[1].*field + offset, p.plane[2].*field + offset};
  return {screen_plane(p.plane, values), screen_plane(p.plane, ones)};
}

// Whole wraps of the texture that make every coordinate of the polygon non-negative.
double coordinate_offset(const Polygon& p, int32_t ScreenVertex::*field, int size) {
  int64_t m = p.vertices[0].*field;
  for (const ScreenVertex& v : p.vertices) m = std::min<int64_t>(m, v.*field);
  for (const ScreenVertex& v : p.plane) m = std::min<int64_t>(m, v.*field);
  if (m >= 0) return 0;
  const int64_t wrap = int64_t{size} * 0x10000;
  return double((-m / wrap + 1) * wrap);
}

// Texture coordinates of every pixel in texels, with the polygon's offsets applied.
struct TexelMap {
  Attribute u, v;
  TexelMap(const Polygon& p, const Bitmap& t)
      : u(attribute(p, &ScreenVertex::u, coordinate_offset(p, &ScreenVertex::u, t.width))),
        v(attribute(p, &ScreenVertex::v, coordinate_offset(p, &ScreenVertex::v, t.height))) {}
  double u_at(int X, int Y) const { return u.at(X, Y) / kOne; }
  double v_at(int X, int Y) const { return v.at(X, Y) / kOne; }
};

// The texel the Part's address rule picks for texel coordinates (u, v).
uint8_t texel_at(const Bitmap& t, double u, double v, bool clamp) {
  int64_t iu = int64_t(std::floor(u)), iv = int64_t(std::floor(v));
  if (clamp) iu = std::clamp<int64_t>(iu, 0, 255), iv = std::clamp<int64_t>(iv, 0, 255);
  const uint32_t address = ((uint32_t(iv) << t.row_shift) + uint32_t(iu)) & uint32_t(t.size_mask);
  return t.rows[0][address];
}

uint8_t glow(uint8_t s, uint8_t pixel) {
  const int ls = g_colour_level[s];
  if (ls > g_colour_level[pixel]) return g_brightness_table[std::min(ls, 63)][s];
  if (ls >= 32) return pixel;
  return g_brightness_table[32 - ls][pixel];
}

// How the reference fills a polygon at a constant level.
struct Rules {
  int mode;            // span mode 0, 4, 8, 9 or 10
  bool table_a;        // table A, else B
  int level;
  uint8_t colour = 0;
  bool draw_zero;      // texel 0 drawn (opaque)
  bool clamp = false;  // u and v clamped to 0..255 (the exact converter's plain textured mode)
};

// The picture the Part's rules give for the polygon over `before`. Checks on the way that no
// texture sample lies within `margin` texels of a multiple of `cell`, so that rounding in the
// mapper cannot change a texel.
std::vector<uint8_t> reference_picture(const Polygon& p, const Bitmap* t, const Rules& r, const std::vector<uint8_t>& before,
                                       double cell = 1, double margin = 1.0 / 64) {
  std::vector<uint8_t> out = before;
  const uint8_t(*table)[256] = r.table_a ? g_shade_table_a : g_shade_table_b;
  const bool textured = r.mode == 4 || r.mode == 8 || r.mode == 10;
  std::unique_ptr<TexelMap> map;
  if (textured) map = std::make_unique<TexelMap>(p, *t);
  const Box box = bounds(p);
  for (int Y = box.y0; Y <= box.y1; ++Y)
    for (int X = box.x0; X <= box.x1; ++X) {
      if (!covered(p, X, Y)) continue;
      uint8_t& px = out[size_t(Y) * kW + X];
      if (!textured) {
        px = r.mode == 0 ? table[r.level][r.colour] : glow(g_shade_table_b[r.level][r.colour], px);
        continue;
      }
      const double u = map->u_at(X, Y), v = map->v_at(X, Y);
      for (double c : {u, v}) {
        const double m = std::fmod(std::fmod(c, cell) + cell, cell);
        EXPECT_TRUE(m >= margin && m <= cell - margin) << "a sample close to a cell edge at " << X << "," << Y;
      }
      const uint8_t texel = texel_at(*t, u, v, r.clamp);
      if (texel == 0 && !r.draw_zero) continue;
      if (r.mode == 4) px = table[r.level][texel];
      if (r.mode == 8) px = g_brightness_table[std::min<int>(texel, 63)][px];
      if (r.mode == 10) px = glow(g_shade_table_b[r.level][texel], px);
    }
  return out;
}

// The saved colour tables, put back after each test.
struct SavedTables {
  ColourTable a, b, brightness;
  uint8_t colour_level[256];
  const uint8_t* rows_a[64][64];
  const uint8_t* rows_b[64][64];
};

class Tmap : public ClearFrameTest {
 protected:
  void SetUp() override {
    std::memcpy(saved_.a, g_shade_table_a, sizeof saved_.a);
    std::memcpy(saved_.b, g_shade_table_b, sizeof saved_.b);
    std::memcpy(saved_.brightness, g_brightness_table, sizeof saved_.brightness);
    std::memcpy(saved_.colour_level, g_colour_level, sizeof saved_.colour_level);
    std::memcpy(saved_.rows_a, g_level_rows_a, sizeof saved_.rows_a);
    std::memcpy(saved_.rows_b, g_level_rows_b, sizeof saved_.rows_b);
    ClearFrameTest::SetUp();
    clipper_reset();
    g_view_window = kView;
    tmap_reset();
    scrambled_tables();
    clear(kBackground);
  }
  void TearDown() override {
    std::memcpy(g_shade_table_a, saved_.a, sizeof saved_.a);
    std::memcpy(g_shade_table_b, saved_.b, sizeof saved_.b);
    std::memcpy(g_brightness_table, saved_.brightness, sizeof saved_.brightness);
    std::memcpy(g_colour_level, saved_.colour_level, sizeof saved_.colour_level);
    std::memcpy(g_level_rows_a, saved_.rows_a, sizeof saved_.rows_a);
    std::memcpy(g_level_rows_b, saved_.rows_b, sizeof saved_.rows_b);
    for (Bitmap* b : bitmaps_) bitmap_free(b);
    tmap_reset();
    clipper_reset();
    ClearFrameTest::TearDown();
  }

  // Every row of every table a different shuffle of the colours, so that a wrong row or
  // column shows; colour levels up to 78, as the palette's red + red / 4 gives them.
  void scrambled_tables() {
    std::mt19937 rng(2024);
    auto shuffle_rows = [&rng](uint8_t (*table)[256]) {
      for (int r = 0; r < 64; ++r) {
        for (int c = 0; c < 256; ++c) table[r][c] = uint8_t(c);
        for (int c = 255; c > 0; --c) std::swap(table[r][c], table[r][rng() % uint32_t(c + 1)]);
      }
    };
    shuffle_rows(g_shade_table_a);
    shuffle_rows(g_shade_table_b);
    shuffle_rows(g_brightness_table);
    for (int c = 0; c < 256; ++c) g_colour_level[c] = uint8_t(rng() % 79);
    link_level_rows();
  }
  // Tables whose row L holds L in every column: a pixel shows the level it was drawn at.
  static void level_tables() {
    for (int r = 0; r < 64; ++r) {
      std::memset(g_shade_table_a[r], r, 256);
      std::memset(g_shade_table_b[r], r, 256);
    }
    link_level_rows();
  }
  static void link_level_rows() {
    for (int i = 0; i < 64; ++i)
      for (int j = 0; j < 64; ++j) {
        g_level_rows_a[i][j] = g_shade_table_a[std::max(i, j)];
        g_level_rows_b[i][j] = g_shade_table_b[std::max(i, j)];
      }
  }

  Bitmap* texture(int width, int height, int flags, uint8_t (*texel)(int u, int v)) {
    Bitmap* b = bitmap_create(width, height, "test", flags);
    for (int v = 0; v < height; ++v)
      for (int u = 0; u < width; ++u) b->rows[size_t(v)][u] = texel(u, v);
    bitmaps_.push_back(b);
    return b;
  }
  // 64 x 64 texels of no pattern, with or without zeros.
  Bitmap* noise_texture(int flags, bool zeros) {
    Bitmap* b = texture(64, 64, flags, [](int, int) { return uint8_t(0); });
    std::mt19937 rng(zeros ? 11 : 12);
    for (uint8_t* t = b->rows[0]; t != b->rows[0] + 64 * 64; ++t) *t = uint8_t(zeros && rng() % 4 == 0 ? 0 : 1 + rng() % 255);
    return b;
  }

  static void clear(uint8_t colour) {
    for (int y = 0; y < kH; ++y) std::memset(g_screen_rows[y], colour, kW);
  }
  static std::vector<uint8_t> picture() {
    std::vector<uint8_t> out(size_t(kW) * kH);
    for (int y = 0; y < kH; ++y) std::memcpy(&out[size_t(y) * kW], g_screen_rows[y], kW);
    return out;
  }
  static void draw(Polygon& p, const Bitmap* t, int32_t shade, int flags, int colour = 0, int glow_level = 0) {
    std::copy(std::begin(p.plane), std::end(p.plane), g_tmap_plane_vertices);
    tmap_polygon(p.list.data(), p.count(), t, g_screen_rows, shade, flags, colour, glow_level);
  }

 private:
  SavedTables saved_;
  std::vector<Bitmap*> bitmaps_;
};

// A screen-parallel quad at depth 320 over pixels X0..X1 - 1, Y0..Y1 - 1, with texture
// coordinates u = u0 + du (X - X0) and v = v0 + dv (Y - Y0) in texels.
Polygon parallel_quad(int X0, int Y0, int X1, int Y1, double u0, double du, double v0, double dv) {
  auto at = [&](int X, int Y) {
    return Point{X - 320, 240 - Y, 320, fixed(u0 + du * (X - X0)), fixed(v0 + dv * (Y - Y0))};
  };
  return project({at(X0, Y0), at(X0, Y1), at(X1, Y1), at(X1, Y0)});
}

// The pixels where two pictures differ.
std::vector<std::pair<int, int>> differences(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  std::vector<std::pair<int, int>> out;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      if (a[size_t(y) * kW + x] != b[size_t(y) * kW + x]) out.push_back({x, y});
  return out;
}

void expect_same_picture(const std::vector<uint8_t>& got, const std::vector<uint8_t>& want) {
  const auto diff = differences(got, want);
  ASSERT_TRUE(diff.empty()) << diff.size() << " pixels differ, the first at " << diff[0].first << ","
                            << diff[0].second << ": " << int(got[size_t(diff[0].second) * kW + diff[0].first])
                            << " for " << int(want[size_t(diff[0].second) * kW + diff[0].first]);
}

// Screen-parallel quads whose samples fall on or near texel centres, against the reference in
// every span mode at a constant level.
TEST_F(Tmap, GoldenScreenParallelQuads) {
  Bitmap* solid = noise_texture(kBitmapOpaque, false);
  Bitmap* holes = noise_texture(0, true);
  Bitmap* holes_opaque = noise_texture(kBitmapOpaque, true);
  Bitmap* cloud = texture(64, 64, kBitmapCloud | kBitmapOpaque, [](int u, int v) { return uint8_t(20 + (u * 7 + v * 3) % 41); });
  struct Case {
    const char* name;
    Polygon quad;
    const Bitmap* t;
    int32_t shade;
    int flags, colour, glow;
    Rules rules;
  };
  const Polygon mag1 = parallel_quad(100, 50, 164, 114, 0.5, 1, 0.5, 1);
  const Polygon mag2 = parallel_quad(200, 100, 328, 228, 0.25, 0.5, 0.25, 0.5);
  const Polygon half = parallel_quad(400, 300, 432, 332, 0.5, 2, 0.5, 2);
  const Polygon negative = parallel_quad(100, 250, 164, 314, -127.5, 1, -63.5, 1);
  Case cases[] = {
      {"magnification 1", mag1, solid, 20 << 16, kTmapTextured, 0, 0, {4, false, 20, 0, true}},
      {"magnification 2", mag2, solid, 20 << 16, kTmapTextured, 0, 0, {4, false, 20, 0, true}},
      {"magnification 1/2", half, solid, 20 << 16, kTmapTextured, 0, 0, {4, false, 20, 0, true}},
      {"negative u and v", negative, solid, 20 << 16, kTmapTextured, 0, 0, {4, false, 20, 0, true}},
      {"transparent texel 0", mag2, holes, 20 << 16, kTmapTextured, 0, 0, {4, false, 20, 0, false}},
      {"opaque texel 0", mag2, holes_opaque, 20 << 16, kTmapTextured, 0, 0, {4, false, 20, 0, true}},
      {"table A", mag2, solid, 17 << 16, kTmapTextured | kTmapTableA, 0, 0, {4, true, 17, 0, true}},
      {"cloud texture", mag2, cloud, 20 << 16, kTmapTextured, 0, 0, {8, false, 20, 0, true}},
      // Glow levels: 200 x 0x1FFF >> 16 = 24; 100 x 0x1FFF >> 16 = 12.
      {"glow, untextured", mag2, nullptr, 20 << 16, kTmapGlow, 77, 200, {9, false, 24, 77, true}},
      {"glow, textured", mag2, holes, 20 << 16, kTmapTextured | kTmapGlow, 0, 100, {10, false, 12, 0, false}},
      // The glow colour comes from table B whichever table the polygon asks for.
      {"glow, table A asked", mag2, nullptr, 20 << 16, kTmapGlow | kTmapTableA, 77, 200, {9, true, 24, 77, true}},
      {"flat", mag2, nullptr, 45 << 16, 0, 93, 0, {0, false, 45, 93, true}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A picture behind that varies, so that the blends show what they read.
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) g_screen_rows[y][x] = uint8_t(x * 3 + y * 5);
    const std::vector<uint8_t> before = picture();
    const std::vector<uint8_t> want = reference_picture(c.quad, c.t, c.rules, before);
    for (int mode : {0, 1}) {
      g_perspective_mode = mode;
      std::memcpy(g_frame_buffer, before.data(), before.size());
      Polygon quad = c.quad;
      draw(quad, c.t, c.shade, c.flags, c.colour, c.glow);
      expect_same_picture(picture(), want);
    }
  }
  expect_nothing_past_picture();
}

// Table A, texel 0 skipped and coordinates within 0..255: the rules under which the exact
// converter gives the same picture as the subdivided one, pixel for pixel.
TEST_F(Tmap, BothConvertersMatchUnderTheExactRules) {
  Bitmap* holes = noise_texture(0, true);
  const Polygon quads[] = {parallel_quad(100, 50, 164, 114, 0.5, 1, 0.5, 1),
                           parallel_quad(200, 100, 328, 228, 0.25, 0.5, 0.25, 0.5),
                           parallel_quad(400, 300, 432, 332, 0.5, 2, 0.5, 2),
                           parallel_quad(100, 250, 164, 314, -127.5, 1, -63.5, 1)};
  for (const Polygon& q : quads) {
    clear(kBackground);
    const std::vector<uint8_t> before = picture();
    const std::vector<uint8_t> want = reference_picture(q, holes, {4, true, 20, 0, false, true}, before);
    std::vector<uint8_t> got[2];
    for (int mode : {1, 2}) {
      g_perspective_mode = mode;
      clear(kBackground);
      Polygon quad = q;
      draw(quad, holes, 20 << 16, kTmapTextured | kTmapTableA);
      got[mode - 1] = picture();
      expect_same_picture(got[mode - 1], want);
    }
    EXPECT_EQ(got[0], got[1]);
  }
}

// The exact converter always uses table A and skips texel 0; its plain textured mode clamps
// the coordinates to 0..255.
TEST_F(Tmap, TheExactConverterKeepsItsOwnRules) {
  Bitmap* holes_opaque = noise_texture(kBitmapOpaque, true);
  // u runs 250.5 .. 378.5 texels over 128 pixels: past 255 every sample takes column 255.
  const Polygon q = parallel_quad(200, 100, 328, 228, 250.5, 1, 0.25, 0.5);
  g_perspective_mode = 2;
  Polygon quad = q;
  draw(quad, holes_opaque, 20 << 16, kTmapTextured);  // table B asked, opaque texture
  const std::vector<uint8_t> want = reference_picture(q, holes_opaque, {4, true, 20, 0, false, true}, [] {
    std::vector<uint8_t> bg(size_t(kW) * kH, kBackground);
    return bg;
  }());
  expect_same_picture(picture(), want);
}

// Tilted quads: the plane turned about the vertical axis (depth 320 at the left, 640 at the
// right, u along it) and about the horizontal one (depth 320 at the top, 640 at the bottom, v
// along it), on 8-texel cells. Cells vary across u and v; along the other coordinate each
// quad stays within one cell row. The exact converter matches the reference; the
// subdivided one differs only beside cell edges.
TEST_F(Tmap, TiltedQuadsOnCheckerCells) {
  Bitmap* cells = texture(64, 64, kBitmapOpaque, [](int u, int v) { return uint8_t(1 + u / 8 + 8 * (v / 8)); });
  auto uv = [](int32_t x, int32_t y, int32_t z, double u, double v) { return Point{x, y, z, fixed(u), fixed(v)}; };
  const Polygon about_vertical = project({uv(-200, 100, 320, 0.78, 6.5), uv(-200, -100, 320, 0.78, 0.5),
                                          uv(200, -50 * 2, 640, 60.78, 0.5), uv(200, 100, 640, 60.78, 6.5)});
  const Polygon about_horizontal = project({uv(-150, 100, 320, 0.5 + 50 * 0.017, 60.45), uv(-200, -200, 640, 0.5, 0.45),
                                            uv(200, -200, 640, 0.5 + 400 * 0.017, 0.45),
                                            uv(150, 100, 320, 0.5 + 350 * 0.017, 60.45)});
  for (const Polygon* q : {&about_vertical, &about_horizontal}) {
    const std::vector<uint8_t> before = picture();
    const std::vector<uint8_t> golden = reference_picture(*q, cells, {4, true, 32, 0, true}, before, 8);
    g_perspective_mode = 2;
    Polygon quad = *q;
    draw(quad, cells, 32 << 16, kTmapTextured | kTmapTableA);
    expect_same_picture(picture(), golden);

    clear(kBackground);
    g_perspective_mode = 1;
    quad = *q;
    draw(quad, cells, 32 << 16, kTmapTextured | kTmapTableA);
    for (auto [x, y] : differences(picture(), golden)) {
      bool beside_edge = false;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
          if (golden[size_t(y + dy) * kW + x + dx] != golden[size_t(y) * kW + x]) beside_edge = true;
      EXPECT_TRUE(beside_edge) << x << "," << y;
    }
    clear(kBackground);
  }
}

// u and v are divided out at the start of a span and after every 32 pixels: there the two
// converters read the same texel, whatever they do between.
TEST_F(Tmap, RunsOf32DivideAgain) {
  Bitmap* noise = noise_texture(kBitmapOpaque, false);
  auto uv = [](int32_t x, int32_t y, int32_t z, double u, double v) { return Point{x, y, z, fixed(u), fixed(v)}; };
  const Polygon q = project({uv(-200, 100, 320, 0.3, 50), uv(-200, -100, 320, 0.3, 10), uv(200, -100, 640, 63.3, 10),
                             uv(200, 100, 640, 63.3, 50)});
  std::vector<uint8_t> got[2];
  for (int mode : {1, 2}) {
    clear(kBackground);
    g_perspective_mode = mode;
    Polygon quad = q;
    draw(quad, noise, 32 << 16, kTmapTextured | kTmapTableA);
    got[mode - 1] = picture();
  }
  int run_starts = 0, inside_differ = 0;
  for (int y = 0; y < kH; ++y) {
    int left = 0;
    while (left < kW && !covered(q, left, y)) ++left;
    for (int x = left; x < kW && covered(q, x, y); ++x) {
      const size_t i = size_t(y) * kW + x;
      if ((x - left) % kTmapRunLength == 0) {
        ++run_starts;
        ASSERT_EQ(got[0][i], got[1][i]) << x << "," << y;
      } else if (got[0][i] != got[1][i]) {
        ++inside_differ;
      }
    }
  }
  EXPECT_GT(run_starts, 1000);
  EXPECT_GT(inside_differ, 0);  // the linear steps between divisions do show
}

// Gouraud and fog levels, read back through tables whose row L holds L: within one level of
// the reference everywhere and equal to it at both ends of each span. The subdivided
// converter's reference divides at the span ends and steps linearly between; the exact
// one's divides at every pixel. Levels run from below 0 to above 63 and clamp.
TEST_F(Tmap, GouraudAndFogLevels) {
  level_tables();
  // Levels as linear functions of the camera-space point, so that every vertex lies on the
  // plane of the first three.
  auto level_at = [](int x, int y, double base) { return base + 0.2 * (x + 200) + 0.05 * (y + 100); };
  auto pt = [&](int x, int y, int z) {
    Point p{x, y, z, fixed((x + 200) * 0.15), fixed((y + 100) * 0.1)};
    p.shade = fixed(level_at(x, y, -5));   // -5 .. 85
    p.fog = fixed(level_at(-x, -y, 1.3));  // the other way round
    return p;
  };
  struct Shape {
    const char* name;
    Polygon quad;
    // How close to a level boundary an end may lie and still differ: the gradients are
    // truncated to whole 16.16 units, which puts the tilted quad's far side off by a few
    // hundredths of a level. The parallel quad has a constant w.
    double margin;
    int min_ends;  // span ends clear of that margin, at least
  };
  const Shape shapes[] = {
      {"screen-parallel", project({pt(-200, 100, 320), pt(-200, -100, 320), pt(200, -100, 320), pt(200, 100, 320)}),
       1.0 / 64, 300},
      {"tilted", project({pt(-200, 100, 320), pt(-200, -100, 320), pt(200, -100, 640), pt(200, 100, 640)}), 0.05, 300},
      // Vertices on half pixels and a left edge of 20 pixels a row: its first span starts 10
      // pixels from the top vertex. A span start takes the levels at the vertex moved by whole
      // pixels, up to a pixel short of the start (0.4 level along x, 0.05 along y here).
      {"shallow edge, half pixels", project({pt(1, 201, 640), pt(-399, 181, 640), pt(201, -199, 640)}), 0.45, 100},
  };
  struct Case {
    const char* name;
    int flags;
    int32_t ScreenVertex::*field;
  };
  const Case cases[] = {{"Gouraud", kTmapGouraud, &ScreenVertex::shade},
                        {"fog", kTmapFog, &ScreenVertex::fog},
                        {"textured Gouraud", kTmapTextured | kTmapGouraud, &ScreenVertex::shade},
                        {"textured fog", kTmapTextured | kTmapFog, &ScreenVertex::fog}};
  Bitmap* noise = noise_texture(kBitmapOpaque, false);
  for (const Shape& shape : shapes)
    for (const Case& c : cases) {
      const Attribute a = attribute(shape.quad, c.field);
      auto level = [&a](int x, int y) { return std::clamp(a.at(x, y) / kOne, 0.0, 63.0); };
      for (int mode : {1, 2}) {
        SCOPED_TRACE(testing::Message() << shape.name << ", " << c.name << ", perspective mode " << mode);
        clear(kBackground);
        g_perspective_mode = mode;
        Polygon quad = shape.quad;
        draw(quad, noise, 0, c.flags, 9);
        int ends = 0;
        for (int y = 0; y < kH; ++y) {
          int left = 0;
          while (left < kW && !covered(quad, left, y)) ++left;
          int right = left;
          while (right < kW && covered(quad, right, y)) ++right;
          for (int x = left; x < right; ++x) {
            double want = level(x, y);
            if (mode == 1 && x != left && x != right - 1)
              want = level(left, y) + (level(right - 1, y) - level(left, y)) * (x - left) / (right - 1 - left);
            const int got = g_screen_rows[y][x];
            ASSERT_LE(std::fabs(got - std::floor(want)), 1) << x << "," << y << ": " << want;
            // At the ends want is the level itself; clamped to 63 it must be clear of 63 too.
            const double raw = a.at(x, y) / kOne;
            const bool clear_of_boundary =
                std::fabs(raw - std::round(raw)) >= shape.margin || raw <= 0 || raw >= 63 + shape.margin;
            if ((x == left || x == right - 1) && clear_of_boundary) {
              ASSERT_EQ(got, int(std::floor(want))) << x << "," << y << ": " << want;
              ++ends;
            }
          }
        }
        EXPECT_GT(ends, shape.min_ends);
      }
    }
}

TEST_F(Tmap, ConstantShadesAndTheirSimplifications) {
  // All plane vertices at shade 0: drawn flat at level 0, not at the constant level passed.
  auto at = [](int x, int y, int z, double shade) { return Point{x, y, z, 0, 0, fixed(shade)}; };
  Polygon zero = project({at(-200, 100, 320, 0), at(-200, -100, 320, 0), at(200, -100, 640, 0), at(200, 100, 640, 0)});
  draw(zero, nullptr, kTmapLevelNeutral, kTmapGouraud, 9);
  EXPECT_EQ(g_tmap_gradients.shade_dx, 0);
  EXPECT_EQ(g_screen_rows[240][200], g_shade_table_b[0][9]);
  EXPECT_EQ(g_screen_rows[240][400], g_shade_table_b[0][9]);

  // Equal non-zero shades on a tilted plane: shade_w varies with depth, so the polygon keeps
  // its per-pixel levels, all at the one level.
  Polygon equal = project({at(-200, 100, 320, 20.5), at(-200, -100, 320, 20.5), at(200, -100, 640, 20.5),
                           at(200, 100, 640, 20.5)});
  draw(equal, nullptr, kTmapLevelNeutral, kTmapGouraud, 9);
  EXPECT_NE(g_tmap_gradients.shade_dx, 0);
  for (int x = 121; x < 419; x += 7) EXPECT_EQ(g_screen_rows[240][x], g_shade_table_b[20][9]) << x;

  // A screen-parallel plane of equal shades has no shade gradient: the whole polygon takes
  // plane vertex 0's shade, even where a further vertex (here the top left one, which starts
  // the left edge) has another.
  Polygon parallel = project({at(-200, -100, 320, 20.5), at(200, -100, 320, 20.5), at(200, 100, 320, 20.5),
                              at(-200, 100, 320, 50)});
  draw(parallel, nullptr, kTmapLevelNeutral, kTmapGouraud, 9);
  EXPECT_EQ(g_tmap_gradients.shade_dx, 0);
  for (int y = 141; y < 340; y += 9)
    for (int x = 121; x < 519; x += 7) ASSERT_EQ(g_screen_rows[y][x], g_shade_table_b[20][9]) << x << "," << y;

  // Likewise plane vertices at fog 0 with no fog gradient draw unfogged, at the constant level.
  auto fogged = [](int x, int y, double fog) {
    Point p{x, y, 320};
    p.fog = fixed(fog);
    return p;
  };
  clear(kBackground);
  Polygon clear_air = project({fogged(-200, -100, 0), fogged(200, -100, 0), fogged(200, 100, 0), fogged(-200, 100, 40)});
  draw(clear_air, nullptr, 20 << 16, kTmapFog, 9);
  for (int y = 141; y < 340; y += 9)
    for (int x = 121; x < 519; x += 7) ASSERT_EQ(g_screen_rows[y][x], g_shade_table_b[20][9]) << x << "," << y;
}

// Triangle fans with edges at every angle, subpixel vertices and horizontal and vertical
// edges among them: every pixel is written by exactly the triangles that the fill rule
// gives it, and those never overlap. Each write is counted through a cloud texture whose
// brightness row adds one to the pixel behind.
TEST_F(Tmap, FansOfTrianglesLeaveNoGapAndNoOverlap) {
  for (int c = 0; c < 256; ++c) g_brightness_table[40][c] = uint8_t(c + 1);
  Bitmap* counter = texture(8, 8, kBitmapCloud | kBitmapOpaque, [](int, int) { return uint8_t(40); });
  std::mt19937 rng(77);
  auto coordinate = [&rng](int pixels) { return int(rng() % uint32_t(pixels * 16)); };
  for (int fan = 0; fan < 60; ++fan) {
    SCOPED_TRACE(testing::Message() << "fan " << fan);
    clear(0);
    g_perspective_mode = fan % 3 == 2 ? 2 : 1;
    const int cx = 80 * 16 + coordinate(480), cy = 60 * 16 + coordinate(360);
    // Rim points in angle order, each within its own slot of the turn so that the fan stays
    // a fan; the first point of every quarter lies straight right, down, left or up of the
    // centre (horizontal and vertical edges).
    const int n = 4 * (1 + int(rng() % 3));
    const double slot = 2 * std::numbers::pi / n;
    std::vector<std::pair<int, int>> rim;
    for (int i = 0; i < n; ++i) {
      const double jitter = i % (n / 4) == 0 ? 0 : (double(rng() % 1000) / 1000 - 0.5) * 0.8 * slot;
      const double angle = slot * i + jitter, r = 16 * (5 + rng() % 70);
      rim.push_back({cx + int(std::lround(r * std::cos(angle))), cy + int(std::lround(r * std::sin(angle)))});
    }
    std::vector<uint8_t> want(size_t(kW) * kH, 0);
    for (int i = 0; i < n; ++i) {
      std::vector<std::pair<int, int>> tri = {{cx, cy}, rim[size_t(i)], rim[size_t((i + 1) % n)]};
      // Wind each triangle the way the mapper fills: forward down the left side.
      const int64_t area = int64_t(tri[1].first - tri[0].first) * (tri[2].second - tri[0].second) -
                           int64_t(tri[2].first - tri[0].first) * (tri[1].second - tri[0].second);
      if (area > 0) std::swap(tri[1], tri[2]);
      Polygon p = on_screen(tri);
      const Box box = bounds(p);
      for (int y = box.y0; y <= box.y1; ++y)
        for (int x = box.x0; x <= box.x1; ++x)
          if (covered(p, x, y)) ++want[size_t(y) * kW + x];
      draw(p, counter, kTmapLevelNeutral, kTmapTextured);
    }
    ASSERT_LE(*std::max_element(want.begin(), want.end()), 1);  // the rule itself never overlaps
    expect_same_picture(picture(), want);
  }
  expect_nothing_past_picture();
}

// A quad whose first three vertices lie on one line has no plane: it is drawn with plane
// vertex 0's attributes throughout. Degenerate, huge and absurd polygons in every mode draw
// nothing outside the frame buffer and compute nothing undefined (the sanitizer build).
TEST_F(Tmap, DegenerateAndHugePolygons) {
  Bitmap* noise = noise_texture(kBitmapOpaque, false);
  auto uv = [](int32_t x, int32_t y, int32_t z, double u, double v) { return Point{x, y, z, fixed(u), fixed(v)}; };
  Polygon collinear = project({uv(-100, 100, 320, 3.5, 4.5), uv(-100, 0, 320, 40.5, 9.5), uv(-100, -100, 320, 20.5, 30.5),
                               uv(100, -100, 320, 50.5, 50.5)});
  draw(collinear, noise, 20 << 16, kTmapTextured);
  const uint8_t expect = g_shade_table_b[20][noise->rows[4][3]];
  int drawn = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      if (covered(collinear, x, y)) {
        ASSERT_EQ(g_screen_rows[y][x], expect) << x << "," << y;
        ++drawn;
      }
  EXPECT_GT(drawn, 1000);

  Bitmap* holes = noise_texture(0, true);
  Bitmap* cloud = texture(16, 16, kBitmapCloud, [](int u, int v) { return uint8_t(u * 16 + v); });
  auto vertex = [](int sx, int sy, int32_t x, int32_t y, int32_t z, int32_t value) {
    ScreenVertex v;
    v.sx = int16_t(sx), v.sy = int16_t(sy), v.x = x, v.y = y, v.z = z;
    v.u = v.v = v.shade = v.fog = value;
    return v;
  };
  const int32_t big = INT32_MAX, small = INT32_MIN;
  const std::vector<std::vector<ScreenVertex>> shapes = {
      // Beyond every edge of the buffer, at both ends of the 12.4 range.
      {vertex(-32768, -32768, -big, big, 1, small), vertex(-32768, 32767, -big, -big, big, big),
       vertex(32767, 32767, big, -big, 8, small), vertex(32767, -32768, big, big, big, big)},
      // Seen edge-on: the plane through the eye.
      {vertex(0, 0, 0, 100, 100, 0), vertex(0, 7000, 0, -100, 100, big), vertex(0, 3000, 0, 0, 5000, small)},
      // Nearly collinear plane vertices over a large area, depth 0 and below.
      {vertex(100, 100, 1, 1, 0, big), vertex(100, 1600, 1, 2, -5, small), vertex(2000, 1600, 2, 3, 1, big),
       vertex(2000, 100, 500000, -7, 9, 0)},
      // A sliver one pixel wide and a point.
      {vertex(160, 0, 0, 0, 100, 0), vertex(160, 7679, 0, -10, 100, 0), vertex(177, 7679, 1, -10, 100, 0)},
      {vertex(300, 300, 5, 5, 100, 0), vertex(300, 300, 5, 5, 100, 0), vertex(300, 300, 5, 5, 100, 0)},
  };
  const int modes[] = {0, 1, 2, 3, 4, 5, 6, 7, 0x20, 0x22, 0x24, 0x27, 0x40 | 7};
  for (int half_width : {320, 0}) {
    g_view_window.half_width = half_width;
    for (const auto& shape : shapes)
      for (int flags : modes)
        for (const Bitmap* t : {(const Bitmap*)noise, (const Bitmap*)holes, (const Bitmap*)cloud})
          for (int perspective : {1, 2})
            for (int32_t shade : {0, big, small}) {
              g_perspective_mode = perspective;
              Polygon p = make_polygon(shape);
              draw(p, t, shade, flags, 200, shade == small ? INT32_MIN : INT32_MAX);
            }
  }
  // Nothing at all, and no list.
  tmap_polygon(nullptr, 3, noise, g_screen_rows, 0, kTmapTextured, 0, 0);
  Polygon none = make_polygon({vertex(0, 0, 0, 0, 100, 0)});
  draw(none, noise, 0, kTmapTextured);
  tmap_polygon(none.list.data(), 0, noise, g_screen_rows, 0, kTmapTextured, 0, 0);
  // Textured without a texture draws nothing.
  clear(kBackground);
  Polygon quad = parallel_quad(10, 10, 50, 50, 0.5, 1, 0.5, 1);
  draw(quad, nullptr, 0, kTmapTextured);
  EXPECT_EQ(differences(picture(), std::vector<uint8_t>(size_t(kW) * kH, kBackground)).size(), 0u);
  expect_nothing_past_picture();
}

// Rows below the buffer are left out and the rest drawn; a span with an end outside the
// buffer's columns is skipped whole, not cut.
TEST_F(Tmap, SpansOutsideTheBufferAreSkipped) {
  Polygon low = on_screen({{100 * 16, 470 * 16}, {100 * 16, 500 * 16}, {140 * 16, 500 * 16}, {140 * 16, 470 * 16}});
  draw(low, nullptr, 0, 0, 33);
  const uint8_t fill = g_shade_table_b[0][33];
  ASSERT_NE(fill, kBackground);
  EXPECT_EQ(g_screen_rows[469][120], kBackground);
  EXPECT_EQ(g_screen_rows[470][120], fill);
  EXPECT_EQ(g_screen_rows[479][139], fill);
  EXPECT_EQ(g_screen_rows[479][140], kBackground);

  // A triangle whose rows reach past the left edge in its middle: those rows are skipped.
  Polygon wide = on_screen({{20 * 16, 100 * 16}, {-20 * 16, 140 * 16}, {60 * 16, 180 * 16}});
  draw(wide, nullptr, 0, 0, 33);
  EXPECT_EQ(g_screen_rows[110][15], fill);
  for (int x = 0; x < 60; ++x) EXPECT_EQ(g_screen_rows[140][x], kBackground) << x;
  EXPECT_EQ(g_screen_rows[175][55], fill);
  expect_nothing_past_picture();
}

// A face clipped by the clipper and filled: only the view's pixels are written.
TEST_F(Tmap, ThroughTheClipper) {
  g_view_window = {100, 200, 320, 240};  // a view narrower than the buffer
  Bitmap* noise = noise_texture(kBitmapOpaque, false);
  ScreenVertex* vs = g_screen_vertices;
  const Point corners[] = {{-900, 300, 400, 0, 0}, {-900, -300, 400, 0, fixed(63)}, {300, -300, 400, fixed(63), fixed(63)},
                           {300, 300, 400, fixed(63), 0}};
  for (int i = 0; i < 4; ++i) {
    vs[i] = ScreenVertex{};
    vs[i].x = corners[i].x, vs[i].y = corners[i].y, vs[i].z = corners[i].z;
    screen_vertex_prepare(&vs[i]);
    vs[i].u = corners[i].u, vs[i].v = corners[i].v;
  }
  int16_t indices[] = {0, 1, 2, 3};
  MeshFace face;
  face.flags = kFaceTextured;
  face.count = 4;
  face.indices = indices;
  ScreenVertex** list = clip_polygon(face, vs, 10, 0);
  ASSERT_NE(list, nullptr);
  tmap_polygon(list, g_clip_count, noise, g_screen_rows, kTmapLevelNeutral, kTmapTextured, 0, 0);
  int inside = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const bool in_view = x >= 120 && x < 520 && y >= 140 && y < 340;
      if (g_screen_rows[y][x] != kBackground) {
        ASSERT_TRUE(in_view) << x << "," << y;
        ++inside;
      }
    }
  // The face covers the view's left part: x from the view's edge to 320 + 150, y 240 +- 100.
  EXPECT_GT(inside, 330 * 190);
}

TEST(FloorDivmod, FlooredWithSaturation) {
  struct Row {
    int64_t num, den;
    int32_t q;
    int64_t r;
  };
  const Row rows[] = {
      {7, 2, 3, 1},
      {-7, 2, -4, 1},  // floored: the remainder stays in 0..den-1
      {-8, 2, -4, 0},
      {7, -2, -4, -1},
      {0, 5, 0, 0},
      {int64_t{1} << 40, 1, 0x7FFFFFFF, 0},
      {-(int64_t{1} << 40), 3, int32_t(0x80000001), 0},
      {5, 0, 0x7FFFFFFF, 0},
      {-5, 0, int32_t(0x80000001), 0},
      {INT64_MIN, -1, 0x7FFFFFFF, 0},
      {INT64_MIN, 1, int32_t(0x80000001), 0},
      {0x7FFFFFFF, 1, 0x7FFFFFFF, 0},
      {-0x7FFFFFFF, 1, -0x7FFFFFFF, 0},
  };
  for (const Row& r : rows) {
    int32_t q = 12345;
    int64_t rem = 12345;
    floor_divmod(r.num, r.den, &q, &rem);
    EXPECT_EQ(q, r.q) << r.num << " / " << r.den;
    EXPECT_EQ(rem, r.r) << r.num << " / " << r.den;
  }
}

TEST_F(Tmap, ShadeWindowTakesRow63OutsideTheLevels) {
  struct Row {
    int level, row;
  };
  const Row rows[] = {{0, 0}, {31, 31}, {63, 63}, {64, 63}, {80, 63}, {-1, 63}};
  clip_set(10, 20, 12, 20);
  for (const Row& r : rows) {
    clear(kBackground);
    shade_window(r.level);
    EXPECT_EQ(g_screen_rows[20][9], kBackground) << r.level;
    EXPECT_EQ(g_screen_rows[20][10], g_brightness_table[r.row][kBackground]) << r.level;
    EXPECT_EQ(g_screen_rows[20][12], g_brightness_table[r.row][kBackground]) << r.level;
    EXPECT_EQ(g_screen_rows[20][13], kBackground) << r.level;
  }
  clip_reset();
}

}  // namespace
