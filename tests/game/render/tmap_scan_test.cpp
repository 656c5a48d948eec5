// The subdivided scan converter against a slow restatement of its rules: the edge crossings
// and the left end's terms computed directly for each row, every quotient worked out in
// 128-bit integers and every pixel's coordinates and levels from their closed forms. Random
// polygons, terms and gradients in every span mode, ordinary and extreme, must give the same
// picture byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <random>
#include <vector>

#include "gfx/framebuffer.h"
#include "gfx/palette.h"
#include "raster/tmap_spans.h"
#include "render/bitmap.h"
#include "render/clipper.h"
#include "render/tmap.h"
#include "tests/game/render/tmap_fixture.h"
#include "tests/game/render/tmap_reference.h"

namespace {

using namespace tmap_reference;

constexpr int32_t kSaturated = 0x7FFFFFFF;

int32_t saturate(__int128 v) { return v > kSaturated ? kSaturated : v < -kSaturated ? -kSaturated : int32_t(v); }

// floor(num / den), saturated to 32 bits; a zero den gives the saturated sign of num.
int32_t floored(__int128 num, __int128 den) {
  if (den == 0) return num >= 0 ? kSaturated : -kSaturated;
  // Most terms fit 64 bits, whose division costs a fraction of a 128-bit one (every pixel
  // asks twice).
  if (num > INT64_MIN && num <= INT64_MAX && den > INT64_MIN && den <= INT64_MAX) {
    const int64_t n = int64_t(num), d = int64_t(den);
    int64_t q = n / d;
    if (n % d != 0 && ((n < 0) != (d < 0))) --q;
    return saturate(q);
  }
  __int128 q = num / den;
  if (num % den != 0 && ((num < 0) != (den < 0))) --q;
  return saturate(q);
}

int32_t shifted(int64_t num, int shift, int64_t den) { return floored(__int128{num} * (__int128{1} << shift), den); }

int ceil_row(int32_t sy) { return (sy + 15) >> 4; }

struct ScanTerms {
  int64_t w, uw, vw, shade, fog;
};

// A level's value at pixel i of an n-pixel span: divided out at both ends, linear between.
struct ReferenceLevel {
  int32_t first = 0, last = 0;
  int n = 1, shift = 0;
  ReferenceLevel(int64_t num, int64_t w, int32_t d_num, int32_t d_w, int pixels, int s) : n(pixels), shift(s) {
    auto level = [s](int64_t a, int64_t b) { return std::clamp(shifted(a, s, b), 0, 63 << s); };
    first = level(num, w);
    last = n > 1 ? level(num + int64_t{d_num} * (n - 1), w + int64_t{d_w} * (n - 1)) : first;
  }
  int index(int i) const {
    if (n == 1) return first >> shift;
    return int((first + floored(__int128{i} * (int64_t{last} - first), n - 1)) >> shift);
  }
};

// The converter's rules restated.
void reference_scan(ScreenVertex** list, int top, int bottom, int count, const Bitmap* texture, uint8_t* const* rows,
                    int flags, int colour, int level_in) {
  const TmapGradients& g = g_tmap_gradients;
  const bool textured = (flags & kTmapTextured) && texture && texture->height > 0 && texture->rows && texture->rows[0];
  int mode = flags & 7;
  if (flags & kTmapGlow) mode = textured ? 10 : 9;
  if (textured && (texture->flags & kBitmapCloud)) mode = 8;
  if (!textured && (mode & kTmapTextured)) mode &= ~kTmapTextured;
  const bool table_a = flags & kTmapTableA;
  const ColourTable& table = table_a ? g_shade_table_a : g_shade_table_b;
  const auto& level_rows = table_a ? g_level_rows_a : g_level_rows_b;
  const int level = std::clamp(level_in, 0, 63);
  const bool opaque = flags & kTmapOpaque;
  const bool tex_mode = mode >= 4 && mode != 9;
  const int shift = tex_mode ? 24 : 8;

  auto span = [&](uint8_t* dst, int n, const ScanTerms& at) {
    const ReferenceLevel shade(at.shade, at.w, g.shade_dx, g.w_dx, n, shift);
    const ReferenceLevel fog(at.fog, at.w, g.fog_dx, g.w_dx, n, shift);
    // The texture coordinates at the start of every run of 32 and their steps.
    std::vector<uint32_t> u, v, du, dv;
    if (tex_mode) {
      int64_t w = at.w, uw = at.uw, vw = at.vw;
      int32_t u0 = shifted(uw, 16, w), v0 = shifted(vw, 16, w);
      for (int left = n; left > 0; left -= kTmapRunLength) {
        const int len = std::min(left, kTmapRunLength);
        w += len == kTmapRunLength ? g.w_run : int64_t{g.w_dx} * len;
        uw += len == kTmapRunLength ? g.uw_run : int64_t{g.uw_dx} * len;
        vw += len == kTmapRunLength ? g.vw_run : int64_t{g.vw_dx} * len;
        const int32_t u1 = shifted(uw, 16, w), v1 = shifted(vw, 16, w);
        u.push_back(uint32_t(u0));
        v.push_back(uint32_t(v0));
        du.push_back(uint32_t(floored(int64_t{u1} - u0, len)));
        dv.push_back(uint32_t(floored(int64_t{v1} - v0, len)));
        u0 = u1;
        v0 = v1;
      }
    }
    for (int i = 0; i < n; ++i) {
      uint8_t& p = dst[i];
      const int s = shade.index(i), f = fog.index(i);
      switch (mode) {
        case 0: p = table[level][colour & 0xff]; continue;
        case 1: p = table[s][colour & 0xff]; continue;
        case 2: p = level_rows[f][level][colour & 0xff]; continue;
        case 3: p = level_rows[f][s][colour & 0xff]; continue;
        case 9: p = glow_pixel(g_shade_table_b[level][colour & 0xff], p, g_brightness_table, g_colour_level); continue;
        default: break;
      }
      const size_t run = size_t(i / kTmapRunLength);
      const uint32_t j = uint32_t(i % kTmapRunLength);
      const uint32_t tu = u[run] + j * du[run], tv = v[run] + j * dv[run];
      const uint32_t address = (uint32_t(int32_t(tv) >> 16) << (texture->row_shift & 31)) + uint32_t(int32_t(tu) >> 16);
      const uint8_t texel = texture->rows[0][address & uint32_t(texture->size_mask)];
      if (!opaque && texel == 0) continue;
      switch (mode) {
        case 4: p = table[level][texel]; break;
        case 5: p = table[s][texel]; break;
        case 6: p = level_rows[f][level][texel]; break;
        case 7: p = level_rows[f][s][texel]; break;
        case 8: p = brightness_row(g_brightness_table, texel)[p]; break;
        default: p = glow_pixel(g_shade_table_b[level][texel], p, g_brightness_table, g_colour_level); break;
      }
    }
  };

  // Each chain's current edge, from the top down: the left one forward through the list, the
  // right one backward. An edge serves the rows from where the walk stands to the row of its
  // lower end.
  struct Chain {
    int at, step;
    const ScreenVertex *a = nullptr, *b = nullptr;
  };
  Chain left{top, 1}, right{top, -1};
  auto advance = [&](Chain& c, int y) {
    while (!c.b || ceil_row(c.b->sy) <= y) {
      if (c.at == bottom) return false;
      const int next = (c.at + c.step + count) % count;
      c.a = list[c.at];
      c.b = list[next];
      c.at = next;
    }
    return true;
  };
  // The first pixel at or right of the edge's crossing of row y.
  auto crossing = [](const Chain& c, int y) {
    const int64_t dx = int64_t{c.b->sx} - c.a->sx, dy = int64_t{c.b->sy} - c.a->sy;
    return floored((c.a->sx + 16) * dy - 1 + (16 * int64_t{y} - c.a->sy) * dx, 16 * dy);
  };
  for (int y = ceil_row(list[top]->sy);; ++y) {
    if (!advance(left, y) || !advance(right, y)) return;
    const int32_t lx = crossing(left, y), rx = crossing(right, y);
    if (y < 0 || y >= g_screen_height || rx <= lx || lx < 0 || rx > g_screen_width) continue;
    // The left end's terms: its edge's upper vertex moved by whole pixels.
    const ScreenVertex& a = *left.a;
    const int64_t px = lx + ((-a.sx) >> 4), py = y + ((-a.sy) >> 4);
    const ScanTerms at{a.w + g.w_dx * px + g.w_dy * py, a.uw + g.uw_dx * px + g.uw_dy * py,
                       a.vw + g.vw_dx * px + g.vw_dy * py, a.shade_w + g.shade_dx * px + g.shade_dy * py,
                       a.fog_w + g.fog_dx * px + g.fog_dy * py};
    span(rows[y] + lx, rx - lx, at);
  }
}

// A picture behind that varies, so that the blends show what they read.
void backdrop() {
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) g_screen_rows[y][x] = uint8_t(x * 3 + y * 5);
}

// One polygon for the scan converter: its vertices with their terms, the gradients it was set
// up with, and how it is drawn.
struct ScanCase {
  Polygon polygon;
  TmapGradients gradients;
  const Bitmap* texture;
  int flags, colour, level;
};

// The polygons, in turn, through tmap_scan and through the reference over the same picture.
void expect_same_scans(std::vector<ScanCase>& cases) {
  backdrop();
  std::vector<uint8_t> want = picture();
  std::vector<uint8_t*> rows(kH);
  for (int y = 0; y < kH; ++y) rows[size_t(y)] = &want[size_t(y) * kW];
  for (int pass = 0; pass < 2; ++pass)
    for (ScanCase& c : cases) {
      ScreenVertex** list = c.polygon.list.data();
      const int count = c.polygon.count();
      int top = 0, bottom = 0;
      for (int i = 1; i < count; ++i) {
        if (list[i]->sy < list[top]->sy) top = i;
        if (list[i]->sy > list[bottom]->sy) bottom = i;
      }
      list[count] = list[0];
      g_tmap_gradients = c.gradients;
      if (pass == 0)
        reference_scan(list, top, bottom, count, c.texture, rows.data(), c.flags, c.colour, c.level);
      else
        tmap_scan(list, top, bottom, count, c.texture, g_screen_rows, c.flags, c.colour, c.level);
    }
  expect_same_picture(picture(), want);
}

const int kModes[] = {0, 1, 2, 3, 4, 5, 6, 7, kTmapGlow, kTmapGlow | kTmapTextured, kTmapGouraud | kTmapTableA,
                      kTmapTextured | kTmapGouraud | kTmapTableA, kTmapTextured | kTmapGouraud | kTmapFog};
constexpr int kPolygonsAPicture = 8;

// Every way of setting spans up: eight or four at a time in vector registers (where the
// processor has them) and one at a time.
class TmapSetUp : public Tmap, public testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    Tmap::SetUp();
    if (lanes_limit(GetParam()) != GetParam()) GTEST_SKIP() << "no such vector set-up on this processor";
  }
};
INSTANTIATE_TEST_SUITE_P(Spans, TmapSetUp, testing::Values(1, 4, 8), [](const testing::TestParamInfo<int>& info) {
  return info.param == 8 ? "Vector8" : info.param == 4 ? "Vector" : "OneByOne";
});

// Polygons set up by the mapper itself from random camera-space planes: the terms and
// gradients of real faces, near and far, small and screen-filling, seen at a slant.
TEST_P(TmapSetUp, ScanMatchesItsRulesOnRealFaces) {
  const Bitmap* textures[] = {noise_texture(kBitmapOpaque, false, 64, 64, 1), noise_texture(0, true, 64, 64, 2),
                              noise_texture(kBitmapOpaque, true, 16, 128, 3), noise_texture(kBitmapCloud, true, 32, 32, 4),
                              noise_texture(kBitmapOpaque, false, 256, 256, 5)};
  // tmap_polygon sets the terms and gradients up as tmap_scan reads them, drawing aside.
  std::vector<uint8_t> aside(size_t(kW) * kH);
  std::vector<uint8_t*> aside_rows(kH);
  for (int y = 0; y < kH; ++y) aside_rows[size_t(y)] = &aside[size_t(y) * kW];
  std::mt19937 rng(1500);
  auto uniform = [&rng](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
  for (int picture = 0; picture < 80; ++picture) {
    SCOPED_TRACE(testing::Message() << "picture " << picture);
    std::vector<ScanCase> cases;
    cases.reserve(kPolygonsAPicture);
    for (int k = 0; k < kPolygonsAPicture; ++k) {
      // A plane at a random slant through a point in view; corners around that point.
      const double depth = std::exp(uniform(std::log(10.0), std::log(40000.0)));
      const double cx = uniform(-0.8, 0.8) * depth, cy = uniform(-0.6, 0.6) * depth;
      const double size = depth * std::exp(uniform(std::log(0.003), std::log(0.6)));
      const double nx = uniform(-1, 1), ny = uniform(-1, 1);  // dz = nx dx + ny dy
      const int corners = 3 + int(rng() % 4);
      const double turn = uniform(0, 6.283);
      std::vector<Point> points;
      for (int i = 0; i < corners; ++i) {
        // Convex, in the mapper's winding: forward down the left side.
        const double angle = turn + 6.283 * i / corners;
        const double dx = size * std::cos(angle), dy = size * std::sin(angle);
        const double z = std::max(8.0, depth + (nx * dx + ny * dy) * 0.35);
        Point p{int32_t(cx + dx), int32_t(cy + dy), int32_t(z)};
        p.u = fixed(uniform(-300, 300)), p.v = fixed(uniform(-300, 300));
        p.shade = fixed(uniform(-10, 74)), p.fog = fixed(uniform(-10, 74));
        points.push_back(p);
      }
      ScanCase c{project(points), {}, textures[rng() % std::size(textures)], 0, 0, 0};
      c.flags = kModes[rng() % std::size(kModes)] | (rng() % 2 ? kTmapOpaque : 0);
      c.colour = int(rng() % 256);
      c.level = int(rng() % 70) - 3;
      std::copy(std::begin(c.polygon.plane), std::end(c.polygon.plane), g_tmap_plane_vertices);
      tmap_polygon(c.polygon.list.data(), c.polygon.count(), c.texture, aside_rows.data(), fixed(uniform(0, 63)),
                   c.flags | kTmapTextured | kTmapGouraud | kTmapFog, 0, 0);
      c.gradients = g_tmap_gradients;
      cases.push_back(std::move(c));
    }
    expect_same_scans(cases);
    if (HasFatalFailure()) return;
  }
  expect_nothing_past_picture();
}

// Terms, gradients and positions that no plane gives: zero and negative w, quotients beyond 32
// bits, runs whose steps saturate, vertices far outside the buffer.
TEST_P(TmapSetUp, ScanMatchesItsRulesOnAbsurdTerms) {
  const Bitmap* textures[] = {noise_texture(kBitmapOpaque, false, 64, 64, 6), noise_texture(0, true, 8, 8, 7),
                              noise_texture(kBitmapCloud | kBitmapOpaque, false, 64, 64, 8)};
  std::mt19937_64 rng(32);
  // A value of random size: each magnitude from 2^0 to 2^bits equally likely, either sign.
  auto any = [&rng](int bits) {
    const int b = int(rng() % uint64_t(bits + 1));
    const int64_t v = int64_t(rng() & ((uint64_t{1} << b) - 1 + (uint64_t{1} << b)));
    return rng() % 2 ? -v : v;
  };
  auto gradient = [&] { return saturate(any(31)); };
  for (int picture = 0; picture < 50; ++picture) {
    SCOPED_TRACE(testing::Message() << "picture " << picture);
    std::vector<ScanCase> cases;
    cases.reserve(kPolygonsAPicture);
    for (int k = 0; k < kPolygonsAPicture; ++k) {
      TmapGradients g = {gradient(), gradient(), gradient(), gradient(), gradient(), gradient(),
                         gradient(), gradient(), gradient(), gradient(), 0,          0,          0};
      // Mostly ordinary w (positive, the run steps 32 x d/dx), sometimes anything at all.
      const bool ordinary = rng() % 3 != 0;
      if (ordinary) g.w_dx = int32_t(g.w_dx / 4096), g.w_dy = int32_t(g.w_dy / 4096);
      g.w_run = rng() % 8 ? saturate(int64_t{g.w_dx} * kTmapRunLength) : gradient();
      g.uw_run = rng() % 8 ? saturate(int64_t{g.uw_dx} * kTmapRunLength) : gradient();
      g.vw_run = rng() % 8 ? saturate(int64_t{g.vw_dx} * kTmapRunLength) : gradient();
      const int count = 3 + int(rng() % 4);
      const int reach = rng() % 4 ? 700 : 4000;  // pixels from the buffer's middle
      std::vector<ScreenVertex> vs(static_cast<size_t>(count));
      for (ScreenVertex& v : vs) {
        v.sx = int16_t(kW * 8 + int(rng() % uint64_t(2 * reach * 16)) - reach * 16);
        v.sy = int16_t(kH * 8 + int(rng() % uint64_t(2 * reach * 16)) - reach * 16);
        v.w = int32_t(ordinary ? 0x10000 + rng() % 0x1000000 : saturate(any(31)));
        v.uw = int32_t(saturate(any(31))), v.vw = int32_t(saturate(any(31)));
        v.shade_w = int32_t(saturate(any(31))), v.fog_w = int32_t(saturate(any(31)));
      }
      ScanCase c{make_polygon(vs), g, textures[rng() % std::size(textures)], 0, 0, 0};
      c.flags = kModes[rng() % std::size(kModes)] | (rng() % 2 ? kTmapOpaque : 0);
      c.colour = int(rng() % 256);
      c.level = int(rng() % 70) - 3;
      cases.push_back(std::move(c));
    }
    expect_same_scans(cases);
    if (HasFatalFailure()) return;
  }
  expect_nothing_past_picture();
}

// Edges of every kind the walk steps along: upright, at whole and fractional slopes, exact
// multiples of a row and one unit either side of them, from a sixteenth of a pixel to the
// whole 16-bit reach, starting above, on and between rows' sample points. Each is the left
// edge of a triangle whose other two edges vary with it.
TEST_P(TmapSetUp, ScanWalksEdgesOfEverySlopeAndLength) {
  const Bitmap* texture = noise_texture(kBitmapOpaque, false, 64, 64, 9);
  struct Slope {
    int dx, dy;  // 12.4 units per step of the edge
  };
  const Slope slopes[] = {{0, 1}, {1, 1}, {-1, 1}, {3, 1}, {-3, 1}, {1, 3}, {3, 7}, {-5, 2}, {16, 1}, {-40, 1},
                          {1, 16}, {-1, 4096}};
  const int lengths[] = {1, 16, 17, 160, 7680, 65535};  // dy of the edge, in 12.4
  const int tops[] = {-32768, -1000, -17, 0, 1, 15, 16, 24};  // sy of the top vertex
  std::mt19937_64 rng(77);
  for (const Slope& s : slopes)
    for (int off = -1; off <= 1; ++off) {
      std::vector<ScanCase> cases;
      for (int length : lengths)
        for (size_t t = 0; t < std::size(tops) + 3; ++t) {
          // The tops above, and anywhere at all.
          const int top = t < std::size(tops) ? tops[t] : int(rng() % 12000) - 4000;
          if (top + length < 0) continue;  // wholly above the buffer: walked, never drawn
          // The steps that fit the length, and the edge's dx one unit off an exact multiple.
          const int steps = std::max(1, length / s.dy);
          const int64_t dy = int64_t{steps} * s.dy, dx = int64_t{steps} * s.dx + off;
          const int64_t bottom = std::min<int64_t>(int64_t{top} + dy, 32767);
          int64_t x0 = kW * 8 + int64_t(rng() % 2000) - 1000;
          // Mostly a start from which some row's crossing falls exactly on a pixel, where the
          // walk's remainder is 0 and a carry is due.
          const int64_t first = std::max<int64_t>(ceil_row(top) + 1, 0);
          const int64_t last = std::min<int64_t>({ceil_row(int(std::min<int64_t>(top + dy, 32767))), kH, first + 40});
          for (int tries = 0; tries < 16 && t % 4 != 0; ++tries, x0 = kW * 8 + int64_t(rng() % 2000) - 1000) {
            bool exact = false;
            for (int64_t y = first; y < last && !exact; ++y)
              exact = ((x0 + 16) * dy - 1 + (16 * y - top) * dx) % (16 * dy) == 0;
            if (exact) break;
          }
          const int64_t x1 = std::clamp<int64_t>(x0 + dx * (bottom - top) / std::max<int64_t>(dy, 1), -32768, 32767);
          ScreenVertex a, b, c;
          a.sx = int16_t(x0), a.sy = int16_t(top);
          b.sx = int16_t(x1), b.sy = int16_t(bottom);
          // Narrow: the edges are what is tested, and the reference is slow over large areas.
          c.sx = int16_t(std::min<int64_t>(std::max(x0, x1) + 16 * int64_t(1 + rng() % 40), 32767));
          c.sy = int16_t(top + int64_t(rng() % uint64_t(bottom - top + 1)));
          for (ScreenVertex* v : {&a, &b, &c}) {
            v->w = int32_t(0x100000 + rng() % 0x10000);
            v->uw = int32_t(rng() % 0x4000000), v->vw = int32_t(rng() % 0x4000000);
            v->shade_w = int32_t(rng() % 0x3F00000), v->fog_w = int32_t(rng() % 0x3F00000);
          }
          auto small = [&rng] { return int32_t(rng() % 0x2000) - 0x1000; };
          TmapGradients g = {small(), small(), small() * 64, small() * 64, small() * 64, small() * 64,
                             small(), small(), small(), small(), 0, 0, 0};
          g.w_run = g.w_dx * kTmapRunLength, g.uw_run = g.uw_dx * kTmapRunLength, g.vw_run = g.vw_dx * kTmapRunLength;
          const int flags[] = {kTmapGlow, kTmapTextured | kTmapGouraud | kTmapOpaque, kTmapGouraud, kTmapTextured | kTmapFog};
          ScanCase sc{make_polygon({a, b, c}), g, texture, flags[rng() % std::size(flags)], int(rng() % 256), 40};
          cases.push_back(std::move(sc));
        }
      SCOPED_TRACE(testing::Message() << "slope " << s.dx << "/" << s.dy << " off " << off);
      expect_same_scans(cases);
      if (HasFatalFailure()) return;
    }
  expect_nothing_past_picture();
}

// Level walks whose last pixel lands exactly on a new index, over pixel counts whose division
// is not exact in binary: the walk's step must round up, or the last pixel keeps the old index.
// Each rectangle is one span width; each of its rows starts d level units below the next index.
TEST_P(TmapSetUp, LevelWalksReachAnIndexExactlyAtTheirLastPixel) {
  const Bitmap* texture = noise_texture(kBitmapOpaque, false, 64, 64, 10);
  struct Mode {
    int flags;
    int32_t w;    // constant over the polygon
    int64_t per;  // shade term per unit of the level: floor(term 2^shift / w)
    int shift;
  };
  const Mode modes[] = {{kTmapGouraud, 1 << 16, 256, 8}, {kTmapGouraud | kTmapTextured | kTmapOpaque, 1 << 30, 64, 24}};
  const int counts[] = {3, 5, 6, 7, 9, 11, 13, 15, 21, 31, 33, 45};  // pixels less one
  constexpr int kRows = 60;
  for (const Mode& mode : modes) {
    std::vector<ScanCase> cases;
    int x = 0, y = 0;
    for (int m : counts)
      for (int d : {1, 2, m - 1}) {
        if (std::gcd(m, d) != 1 || (d == m - 1 && d <= 2)) continue;
        if (x + m + 1 > kW) x = 0, y += kRows + 2;
        // The first pixel's level one d below the index boundary, the last exactly on it.
        const int64_t first = (int64_t{1} << mode.shift) - d;
        TmapGradients g{};
        g.shade_dx = int32_t((mode.per * d + m - 1) / m);  // m steps reach d levels, short of d + 1
        g.shade_dy = int32_t(mode.per << mode.shift);  // an index a row
        std::vector<ScreenVertex> vs(4);
        const int xs[] = {x, x, x + m + 1, x + m + 1}, ys[] = {y, y + kRows, y + kRows, y};
        for (int i = 0; i < 4; ++i) {
          vs[size_t(i)].sx = int16_t(16 * xs[i]);
          vs[size_t(i)].sy = int16_t(16 * ys[i]);
          vs[size_t(i)].w = mode.w;
          vs[size_t(i)].shade_w = int32_t(first * mode.per);  // the walk reads the top left one
        }
        cases.push_back(ScanCase{make_polygon(vs), g, texture, mode.flags, 77, 0});
        x += m + 2;
      }
    SCOPED_TRACE(testing::Message() << "flags " << mode.flags);
    expect_same_scans(cases);
    if (HasFatalFailure()) return;
  }
  expect_nothing_past_picture();
}

}  // namespace
