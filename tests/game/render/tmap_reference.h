// The texture mapper's reference: the fill rule, the perspective-correct attributes and the
// span modes computed directly and slowly from a polygon's vertices, which the mapper's own
// tests and the renderers that draw through it compare their pictures with; and the colour
// tables those tests scramble, saved and put back.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "gfx/framebuffer.h"
#include "gfx/palette.h"
#include "render/bitmap.h"
#include "render/clipper.h"

namespace tmap_reference {

// The view of the tests: focal length 320 on both axes, centred on the frame buffer. A point
// at depth 320 projects to pixel (320 + x, 240 - y).
constexpr ViewWindow kView = {240, 320, 320, 240};
constexpr int kW = kScreenWidth, kH = kScreenHeight;
constexpr uint8_t kBackground = 7;
constexpr double kOne = 65536.0;

inline int32_t fixed(double v) { return int32_t(std::lround(v * kOne)); }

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

inline Polygon make_polygon(const std::vector<ScreenVertex>& vertices) {
  Polygon p;
  p.vertices = vertices;
  p.list.resize(vertices.size() + 1);
  for (size_t i = 0; i < vertices.size(); ++i) p.list[i] = &p.vertices[i];
  for (size_t k = 0; k < 3; ++k) p.plane[k] = vertices[std::min(k, vertices.size() - 1)];
  return p;
}

inline Polygon project(const std::vector<Point>& points) {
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
inline Polygon on_screen(const std::vector<std::pair<int, int>>& positions) {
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
inline bool covered(const Polygon& p, int X, int Y) {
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
inline Box bounds(const Polygon& p) {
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

inline ScreenPlane screen_plane(const ScreenVertex* pv, const double value[3]) {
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

inline Attribute attribute(const Polygon& p, int32_t ScreenVertex::*field, double offset = 0) {
  const double ones[3] = {1, 1, 1};
  const double values[3] = {p.plane[0].*field + offset, p.plane[1].*field + offset, p.plane[2].*field + offset};
  return {screen_plane(p.plane, values), screen_plane(p.plane, ones)};
}

// Whole wraps of the texture that make every coordinate of the polygon non-negative.
inline double coordinate_offset(const Polygon& p, int32_t ScreenVertex::*field, int size) {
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
inline uint8_t texel_at(const Bitmap& t, double u, double v, bool clamp) {
  int64_t iu = int64_t(std::floor(u)), iv = int64_t(std::floor(v));
  if (clamp) iu = std::clamp<int64_t>(iu, 0, 255), iv = std::clamp<int64_t>(iv, 0, 255);
  const uint32_t address = ((uint32_t(iv) << t.row_shift) + uint32_t(iu)) & uint32_t(t.size_mask);
  return t.rows[0][address];
}

inline uint8_t glow(uint8_t s, uint8_t pixel) {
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
inline std::vector<uint8_t> reference_picture(const Polygon& p, const Bitmap* t, const Rules& r, const std::vector<uint8_t>& before,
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

// The pixels where two pictures differ.
inline std::vector<std::pair<int, int>> differences(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  std::vector<std::pair<int, int>> out;
  if (a == b) return out;  // the usual case, in one block compare rather than pixel by pixel
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      if (a[size_t(y) * kW + x] != b[size_t(y) * kW + x]) out.push_back({x, y});
  return out;
}

inline void expect_same_picture(const std::vector<uint8_t>& got, const std::vector<uint8_t>& want) {
  const auto diff = differences(got, want);
  ASSERT_TRUE(diff.empty()) << diff.size() << " pixels differ, the first at " << diff[0].first << ","
                            << diff[0].second << ": " << int(got[size_t(diff[0].second) * kW + diff[0].first])
                            << " for " << int(want[size_t(diff[0].second) * kW + diff[0].first]);
}

// Every row of every table a different shuffle of the colours, so that a wrong row or column
// shows; colour levels up to 78, as the palette's red + red / 4 gives them.
inline void link_level_rows() {
  for (int i = 0; i < 64; ++i)
    for (int j = 0; j < 64; ++j) {
      g_level_rows_a[i][j] = g_shade_table_a[std::max(i, j)];
      g_level_rows_b[i][j] = g_shade_table_b[std::max(i, j)];
    }
}

inline void scrambled_tables() {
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

// The colour tables as a test found them (when it was made), put back by restore().
class SavedColourTables {
 public:
  SavedColourTables() {
    std::memcpy(a_, g_shade_table_a, sizeof a_);
    std::memcpy(b_, g_shade_table_b, sizeof b_);
    std::memcpy(brightness_, g_brightness_table, sizeof brightness_);
    std::memcpy(colour_level_, g_colour_level, sizeof colour_level_);
    std::memcpy(rows_a_, g_level_rows_a, sizeof rows_a_);
    std::memcpy(rows_b_, g_level_rows_b, sizeof rows_b_);
    std::memcpy(rows_min_b_, g_level_rows_min_b, sizeof rows_min_b_);
  }
  void restore() const {
    std::memcpy(g_shade_table_a, a_, sizeof a_);
    std::memcpy(g_shade_table_b, b_, sizeof b_);
    std::memcpy(g_brightness_table, brightness_, sizeof brightness_);
    std::memcpy(g_colour_level, colour_level_, sizeof colour_level_);
    std::memcpy(g_level_rows_a, rows_a_, sizeof rows_a_);
    std::memcpy(g_level_rows_b, rows_b_, sizeof rows_b_);
    std::memcpy(g_level_rows_min_b, rows_min_b_, sizeof rows_min_b_);
  }

 private:
  ColourTable a_, b_, brightness_;
  uint8_t colour_level_[256];
  const uint8_t* rows_a_[64][64];
  const uint8_t* rows_b_[64][64];
  const uint8_t* rows_min_b_[64][64];
};

inline void clear(uint8_t colour) {
  for (int y = 0; y < kH; ++y) std::memset(g_screen_rows[y], colour, kW);
}
inline std::vector<uint8_t> picture() {
  std::vector<uint8_t> out(size_t(kW) * kH);
  for (int y = 0; y < kH; ++y) std::memcpy(&out[size_t(y) * kW], g_screen_rows[y], kW);
  return out;
}

}  // namespace tmap_reference
