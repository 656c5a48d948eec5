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
#include "tests/game/render/tmap_fixture.h"
#include "tests/game/render/tmap_reference.h"
#include "world/mesh.h"

namespace {

using namespace tmap_reference;

// A screen-parallel quad at depth 320 over pixels X0..X1 - 1, Y0..Y1 - 1, with texture
// coordinates u = u0 + du (X - X0) and v = v0 + dv (Y - Y0) in texels.
Polygon parallel_quad(int X0, int Y0, int X1, int Y1, double u0, double du, double v0, double dv) {
  auto at = [&](int X, int Y) {
    return Point{X - 320, 240 - Y, 320, fixed(u0 + du * (X - X0)), fixed(v0 + dv * (Y - Y0))};
  };
  return project({at(X0, Y0), at(X0, Y1), at(X1, Y1), at(X1, Y0)});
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

// Gradients beyond 32 bits saturate to +-0x7FFFFFFF, each lane on its own: a plane at depth 100
// whose u, v and shade change by 2^30 over one unit of x, seen from a polygon at depth 1000 with a
// focal length of 320, has d/dx = 2^30 x 1000 / (100 x 320) and d/dy = 0.
TEST_F(Tmap, GradientsBeyond32BitsSaturate) {
  Bitmap* noise = noise_texture(kBitmapOpaque, false);
  g_view_window.half_width = 320;
  auto plane_vertex = [](int32_t x, int32_t y, int32_t value) {
    ScreenVertex v;
    v.x = x, v.y = y, v.z = 100;
    v.u = v.v = v.shade = value;
    return v;
  };
  const int32_t big = 1 << 30;
  struct Case {
    int32_t at0, at1, at2, dx;
  };
  // The last case's texture offset lifts u and v at vertex 2 past 32 bits: they saturate too.
  for (const Case& c : {Case{0, 0, big, 0x7FFFFFFF}, Case{big, big, 0, -0x7FFFFFFF}, Case{5, 5, 5, 0},
                        Case{INT32_MIN, INT32_MIN, INT32_MAX, 0x7FFFFFFF}}) {
    Polygon p = on_screen({{1600, 1600}, {1600, 3200}, {3200, 3200}});
    p.plane[0] = plane_vertex(0, 0, c.at0);
    p.plane[1] = plane_vertex(0, 1, c.at1);
    p.plane[2] = plane_vertex(1, 0, c.at2);
    draw(p, noise, 0, kTmapTextured | kTmapGouraud);
    const TmapGradients& g = g_tmap_gradients;
    EXPECT_EQ(g.uw_dx, c.dx) << c.at2;
    EXPECT_EQ(g.vw_dx, c.dx) << c.at2;
    EXPECT_EQ(g.shade_dx, c.dx) << c.at2;
    EXPECT_EQ(g.uw_dy, 0);
    EXPECT_EQ(g.vw_dy, 0);
    EXPECT_EQ(g.shade_dy, 0);
    EXPECT_EQ(g.w_dx, 0);
    EXPECT_EQ(g.w_dy, 0);
  }
}

// The set-up in vector lanes gives every term, gradient and pixel that the one-at-a-time set-up
// gives: random planes near and far in every mode, and the edges of the lanes' fast path:
// depths of 1 to 3 and products past 2^53 (which go one at a time), coordinates lifted past 32
// bits (which saturate), and a plane through the eye (no gradients).
TEST_F(Tmap, SetUpInLanesMatchesOneAtATime) {
  if (lane_width() < 4) GTEST_SKIP() << "no vector set-up on this processor";
  const Bitmap* textures[] = {noise_texture(kBitmapOpaque, false, 64, 64, 21), noise_texture(0, true, 16, 128, 22)};
  struct Drawn {
    std::vector<ScreenVertex> vertices;
    TmapGradients gradients;
    std::vector<uint8_t> picture;
  };
  auto draw_with = [&](const Polygon& from, const Bitmap* t, int32_t shade, int flags, int lanes) {
    Polygon p = make_polygon(from.vertices);
    std::copy(std::begin(from.plane), std::end(from.plane), p.plane);
    clear(kBackground);
    g_tmap_gradients = TmapGradients{0x1111, 0x2222, 0x3333, 0x4444, 0x5555, 0x6666, 0x7777, 0x8888, 0x9999, 0xAAAA,
                                      0xBBBB, 0xCCCC, 0xDDDD};
    lanes_limit(lanes);
    draw(p, t, shade, flags, 77);
    return Drawn{p.vertices, g_tmap_gradients, picture()};
  };
  auto expect_same = [&](const Polygon& p, const Bitmap* t, int32_t shade, int flags) {
    const Drawn one = draw_with(p, t, shade, flags, 1), lanes = draw_with(p, t, shade, flags, 4);
    SCOPED_TRACE(testing::Message() << "flags " << flags << " shade " << shade);
    for (size_t i = 0; i < one.vertices.size(); ++i) {
      const ScreenVertex &a = one.vertices[i], &b = lanes.vertices[i];
      EXPECT_EQ(a.w, b.w) << i;
      EXPECT_EQ(a.shade_w, b.shade_w) << i;
      EXPECT_EQ(a.fog_w, b.fog_w) << i;
      if (flags & kTmapTextured) {  // untextured, u and v go unread
        EXPECT_EQ(a.uw, b.uw) << i;
        EXPECT_EQ(a.vw, b.vw) << i;
      }
    }
    EXPECT_EQ(std::memcmp(&one.gradients, &lanes.gradients, sizeof(TmapGradients)), 0);
    expect_same_picture(lanes.picture, one.picture);
  };
  const int modes[] = {kTmapTextured | kTmapGouraud, kTmapTextured, kTmapTextured | kTmapFog,
                       kTmapTextured | kTmapGouraud | kTmapFog, kTmapGouraud, kTmapFog, kTmapGouraud | kTmapFog,
                       kTmapTextured | kTmapGlow, kTmapGouraud | kTmapTableA};

  std::mt19937 rng(1501);
  auto uniform = [&rng](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
  for (int k = 0; k < 150; ++k) {
    const double depth = std::exp(uniform(std::log(10.0), std::log(40000.0)));
    const double cx = uniform(-0.8, 0.8) * depth, cy = uniform(-0.6, 0.6) * depth;
    const double size = depth * std::exp(uniform(std::log(0.003), std::log(0.6)));
    const double nx = uniform(-1, 1), ny = uniform(-1, 1);
    const int corners = 3 + int(rng() % 4);
    std::vector<Point> points;
    for (int i = 0; i < corners; ++i) {
      const double angle = 6.283 * i / corners;
      const double dx = size * std::cos(angle), dy = size * std::sin(angle);
      Point pt{int32_t(cx + dx), int32_t(cy + dy), int32_t(std::max(8.0, depth + (nx * dx + ny * dy) * 0.35))};
      pt.u = fixed(uniform(-300, 300)), pt.v = fixed(uniform(-300, 300));
      pt.shade = fixed(uniform(-10, 74)), pt.fog = fixed(uniform(-10, 74));
      points.push_back(pt);
    }
    expect_same(project(points), textures[rng() % 2], fixed(uniform(0, 63)), modes[rng() % std::size(modes)]);
    if (HasFailure()) return;
  }

  // The edges, each in every mode.
  auto screen = [](int32_t x, int32_t y, int32_t z, int16_t sx, int16_t sy, int32_t u, int32_t v, int32_t shade) {
    ScreenVertex s;
    s.x = x, s.y = y, s.z = z, s.sx = sx, s.sy = sy, s.u = u, s.v = v, s.shade = shade, s.fog = shade / 2;
    return s;
  };
  const int32_t big = 1 << 30;
  const std::vector<ScreenVertex> edges[] = {
      // Depths 1, 2 and 3: no fast path at all.
      {screen(-1, 1, 1, 4000, 3000, 0, 0, 0x100000), screen(1, 1, 2, 6000, 3000, 0x400000, 0, 0x200000),
       screen(0, -1, 3, 5000, 5000, 0, 0x400000, 0x300000)},
      // Near 2^53: zmax x 0x10000 passes, zmax x u (2^30) does not.
      {screen(-big, big, big, 1600, 1600, big, 5, 0x100000), screen(big, big, big / 2, 4800, 1600, 5, big, 0x200000),
       screen(0, -big, big / 3, 3200, 6000, -big, -big, 0x300000)},
      // u and v at the ends of 32 bits: the offsets lift the largest past them.
      {screen(-100, 100, 1000, 1600, 1600, INT32_MAX, INT32_MAX, 0), screen(100, 100, 1000, 4800, 1600, INT32_MIN, 0, 0),
       screen(0, -100, 1000, 3200, 4800, 0, INT32_MIN, 0x3F0000)},
      // A plane through the eye: no gradients, plane vertex 0's attributes throughout.
      {screen(0, 0, 500, 1600, 1600, 0x100000, 0x200000, 0x280000), screen(0, 0, 1000, 4800, 1600, 0, 0, 0),
       screen(0, 0, 2000, 3200, 4800, 0x300000, 0, 0x100000), screen(0, 0, 800, 1000, 4000, 0, 0x100000, 0)},
  };
  for (const std::vector<ScreenVertex>& e : edges)
    for (int mode : modes) expect_same(make_polygon(e), textures[0], 0x1A0000, mode);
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
