// The software rasteriser: edge stepping, which rows a polygon covers, the fillers' rules
// (one-pixel spans, texel wrap, fog clamps, the two-ended fogged walk), the filler each
// setting picks, surfaces smaller than the span tables, and a textured quad's golden frame.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "k3d/k3dfile.h"
#include "raster/lanes.h"
#include "tests/k3d/k3d_draw.h"
#include "tools/k3d_writer.h"
#include "tools/pcx_writer.h"

namespace {

class K3dRaster : public K3dFilesTest {
 protected:
  void SetUp() override {
    K3dFilesTest::SetUp();
    set_video_mode(6);
    k3dBuildFogTable();
    k3dBuildShadeBands();
    clear_back(kBackground);
  }
  void TearDown() override {
    lanes_limit(8);
    K3dFilesTest::TearDown();
  }
  static constexpr uint8_t kBackground = 1;

  // The library back at its start, with the tables the fillers read.
  void fresh() {
    restart();
    k3dBuildFogTable();
    k3dBuildShadeBands();
    clear_back(kBackground);
  }

  // One row of the span tables from the left and right values.
  static void set_row(int y, const K3dScanVertex& l, const K3dScanVertex& r) {
    K3dSpanTables& t = g_k3d_spans;
    t.first_row = y;
    t.row_count = 1;
    const K3dScanVertex* ends[2] = {&l, &r};
    for (int s = 0; s < 2; ++s) {
      K3dSpanSide& side = t.side[s];
      side.x[y] = ends[s]->x;
      side.u[y] = ends[s]->u;
      side.v[y] = ends[s]->v;
      side.u_over_z[y] = ends[s]->u_over_z;
      side.v_over_z[y] = ends[s]->v_over_z;
      side.inv_z[y] = ends[s]->inv_z;
      side.fog[y] = ends[s]->fog;
      side.light[y] = ends[s]->light;
    }
  }
  static std::vector<uint8_t> row_of(const Frame& f, int y, int x0, int x1) {
    std::vector<uint8_t> out;
    for (int x = x0; x <= x1; ++x) out.push_back(f.at(x, y));
    return out;
  }
  // The drawn pixels' first and last x of a row, or (-1, -1).
  static std::pair<int, int> extent(const Frame& f, int y) {
    int a = -1, b = -1;
    for (int x = 0; x < f.width; ++x)
      if (f.at(x, y) != kBackground) {
        if (a < 0) a = x;
        b = x;
      }
    return {a, b};
  }
};

TEST_F(K3dRaster, EdgeStepRoundsEachRowUp) {
  struct Row {
    int32_t a, b, n;
    int skip;
    std::vector<int32_t> values;
  };
  const Row rows[] = {
      {0, 3, 2, 0, {0, 2}},            // ceil of 0 and 1.5
      {3, 0, 2, 0, {3, 2}},            // ceil of 3 and 1.5
      {0, 3, 2, 1, {2}},               // the first left out
      {5, 5, 3, 0, {5, 5, 5}},
      {0, 10, 4, 0, {0, 3, 5, 8}},
      {10, 0, 4, 0, {10, 8, 5, 3}},
      {-3, 4, 3, 0, {-3, 0, 2}},
      {INT32_MIN, INT32_MAX, 2, 0, {INT32_MIN, 0}},
      {7, 9, 0, 0, {}},
  };
  for (const Row& r : rows) {
    std::vector<int32_t> out(r.values.size() + 1, 12345);
    k3dEdgeStep(r.a, r.b, r.n, r.skip, out.data());
    EXPECT_EQ(std::vector<int32_t>(out.begin(), out.end() - 1), r.values) << r.a << " " << r.b << " " << r.n;
    EXPECT_EQ(out.back(), 12345);
  }
  std::mt19937 rng(3);
  for (int i = 0; i < 2000; ++i) {
    const int32_t a = int32_t(rng()), b = i % 2 ? int32_t(rng()) : a + int32_t(rng() % 2001) - 1000;
    const int32_t n = int32_t(1 + rng() % 700);
    std::vector<int32_t> out(static_cast<size_t>(n));
    k3dEdgeStep(a, b, n, 0, out.data());
    for (int32_t k = 0; k < n; ++k) {
      const __int128 num = __int128(a) * n + __int128(k) * (int64_t(b) - a);
      const __int128 ceil = num >= 0 ? (num + n - 1) / n : -((-num) / n);
      ASSERT_EQ(out[size_t(k)], int64_t(ceil)) << a << " " << b << " " << n << " " << k;
    }
  }
}

// A pointed top leaves out its apex row; a flat top draws its top row; no polygon draws its
// bottom row. The ring's direction does not matter.
TEST_F(K3dRaster, RowsOfPointedAndFlatTops) {
  struct Row {
    const char* what;
    std::vector<K3dScanVertex> corners;
    int first, last;  // rows drawn
    std::pair<int, int> first_span, last_span;
  };
  auto corner = [](int x, int y) {
    K3dScanVertex v;
    v.x = x;
    v.y = y;
    return v;
  };
  const Row rows[] = {
      {"pointed top", {corner(100, 10), corner(150, 60), corner(50, 60)}, 11, 59, {99, 101}, {51, 149}},
      {"flat top", {corner(50, 10), corner(150, 10), corner(100, 60)}, 10, 59, {50, 150}, {99, 101}},
      {"flat top of a quadrilateral", {corner(40, 20), corner(80, 20), corner(90, 30), corner(30, 30)}, 20, 29,
       {40, 80}, {31, 89}},
  };
  for (const Row& r : rows) {
    for (bool reversed : {false, true}) {
      SCOPED_TRACE(std::string(r.what) + (reversed ? ", reversed" : ""));
      clear_back(kBackground);
      std::vector<K3dScanVertex> c = r.corners;
      if (reversed) std::reverse(c.begin(), c.end());
      ASSERT_TRUE(k3dScanConvert(c.data(), int(c.size()), 0));
      k3dFillFlat(9);
      const Frame f = read_back();
      EXPECT_EQ(extent(f, r.first - 1), std::make_pair(-1, -1));
      EXPECT_EQ(extent(f, r.first), r.first_span);
      EXPECT_EQ(extent(f, r.last), r.last_span);
      EXPECT_EQ(extent(f, r.last + 1), std::make_pair(-1, -1));
    }
  }
  // A flat polygon (top row = bottom row) and one of two corners draw nothing.
  std::vector<K3dScanVertex> flat = {corner(0, 5), corner(10, 5), corner(20, 5)};
  EXPECT_FALSE(k3dScanConvert(flat.data(), 3, 0));
  EXPECT_FALSE(k3dScanConvert(flat.data(), 2, 0));
}

// Spans whose right x equals their left x: one pixel from the flat and fogged fillers, none
// from the perspective filler.
TEST_F(K3dRaster, OnePixelSpans) {
  std::vector<uint8_t> pixels(64 * 64, 77);
  K3dScanVertex l, r;
  l.x = r.x = 30;
  l.inv_z = r.inv_z = 0x10000;
  set_row(5, l, r);
  k3dFillFlat(9);
  set_row(6, l, r);
  DrawSegsTexturedFH(pixels.data(), 0, 6, 4095);
  set_row(7, l, r);
  k3dFillTextured(pixels.data(), 0, 6, 4095);
  const Frame f = read_back();
  EXPECT_EQ(row_of(f, 5, 29, 31), (std::vector<uint8_t>{kBackground, 9, kBackground}));
  EXPECT_EQ(row_of(f, 6, 29, 31), (std::vector<uint8_t>{kBackground, 77, kBackground}));
  EXPECT_EQ(row_of(f, 7, 29, 31), (std::vector<uint8_t>{kBackground, kBackground, kBackground}));
}

// The last texel of a 64 x 64 texture (index 4095) wraps to index 0 at the next step, in
// both textured fillers.
TEST_F(K3dRaster, TexelsWrapAtTheLastIndex) {
  std::vector<uint8_t> pixels(64 * 64, 5);
  pixels[4095] = 200;
  pixels[0] = 100;
  K3dScanVertex l, r;
  l.x = 10;
  r.x = 11;
  l.u = 63;
  r.u = 64;
  l.v = r.v = 63;
  l.inv_z = r.inv_z = 0x10000;
  l.u_over_z = 63 << 16;
  r.u_over_z = 64 << 16;
  l.v_over_z = r.v_over_z = 63 << 16;
  set_row(3, l, r);
  DrawSegsTexturedFH(pixels.data(), 0, 6, 4095);
  set_row(4, l, r);
  k3dFillTextured(pixels.data(), 0, 6, 4095);
  const Frame f = read_back();
  EXPECT_EQ(row_of(f, 3, 10, 11), (std::vector<uint8_t>{200, 100}));
  EXPECT_EQ(row_of(f, 4, 10, 11), (std::vector<uint8_t>{200, 100}));
}

// The fogged filler walks from both ends: the left half from the left values, the right half
// back from the right ones. u from 0 to 4 over five pixels steps 4/5: the left walk gives
// texels 0, 0, the right one 2, 3, 4 (a single walk would give 0, 0, 1, 2, 3). The fog is the
// whole part of its value, clamped to 0..31, and a span with both ends beyond one bound takes
// that bound throughout.
TEST_F(K3dRaster, FoggedSpansWalkFromBothEndsAndClampTheFog) {
  std::vector<uint8_t> pixels(64 * 64);
  for (int i = 0; i < 64 * 64; ++i) pixels[size_t(i)] = uint8_t(i & 63);
  K3dScanVertex l, r;
  l.x = 0;
  r.x = 4;
  r.u = 4;
  set_row(0, l, r);
  DrawSegsTexturedFH(pixels.data(), 0, 6, 4095);
  EXPECT_EQ(row_of(read_back(), 0, 0, 4), (std::vector<uint8_t>{0, 0, 2, 3, 4}));

  // One texel colour whose fog column f reads 100 + f.
  std::vector<uint8_t> seven(64 * 64, 7);
  for (int fog = 0; fog < kK3dFogLevels; ++fog) g_k3d_fog_table[7][fog] = uint8_t(100 + fog);
  struct Row {
    int32_t left, right;  // fog, 16.16
    uint8_t first, last;
  };
  const Row rows[] = {
      {-5 << 16, 40 << 16, 100, 131},
      {-9 << 16, -1, 100, 100},
      {32 << 16, 90 << 16, 131, 131},
      {int32_t(3.5 * 65536), int32_t(3.99 * 65536), 103, 103},
  };
  for (const Row& fr : rows) {
    l.x = 100;
    r.x = 139;
    l.fog = fr.left;
    r.fog = fr.right;
    set_row(10, l, r);
    DrawSegsTexturedFH(seven.data(), 0, 6, 4095);
    const std::vector<uint8_t> span = row_of(read_back(), 10, 100, 139);
    EXPECT_EQ(span.front(), fr.first);
    EXPECT_EQ(span.back(), fr.last);
    for (size_t i = 1; i < span.size(); ++i) {
      EXPECT_GE(span[i], span[i - 1]);
      EXPECT_LE(span[i], 131);
    }
  }
}

// Which filler the render flags, the texture and the fog pick, seen at one pixel of a
// triangle whose corners differ in light and fog.
TEST_F(K3dRaster, TheFillerFollowsTheSettings) {
  std::vector<uint8_t> pixels(64 * 64, 20);
  const K3dTexture texture = texture_of(pixels, 64, 64);
  struct Row {
    const char* what;
    int32_t flags;
    bool textured, fogged, no_draw;
    int32_t light;  // the polygon's
    std::function<void(const Frame&)> check;
  };
  const int kX = 320, kY = 260;  // inside the triangle
  const Row rows[] = {
      {"flat: the band's base plus the light x 32", 0, false, false, false, 0x8000,
       [&](const Frame& f) { EXPECT_EQ(f.at(kX, kY), 32 + 16); }},
      {"flat at full light reaches the next band", 0, false, false, false, 0x10000,
       [&](const Frame& f) { EXPECT_EQ(f.at(kX, kY), 64); }},
      {"textures on, untextured polygon: flat", kK3dRenderTextures, false, false, false, 0,
       [&](const Frame& f) { EXPECT_EQ(f.at(kX, kY), 32); }},
      {"textured polygon without textures: flat", 0, true, false, false, 0,
       [&](const Frame& f) { EXPECT_EQ(f.at(kX, kY), 32); }},
      {"textured: texels at level 0", kK3dRenderTextures, true, false, false, 0x10000,
       [&](const Frame& f) { EXPECT_EQ(f.at(kX, kY), 20); }},
      {"textured and fogged: the fog table's column", kK3dRenderTextures, true, true, false, 0,
       [&](const Frame& f) {
         const uint8_t c = f.at(kX, kY);
         EXPECT_NE(c, 20);
         bool found = false;
         for (int fog = 1; fog < kK3dFogLevels; ++fog) found |= g_k3d_fog_table[20][fog] == c;
         EXPECT_TRUE(found) << int(c);
       }},
      {"smooth light: the band shaded by each pixel's light", kK3dRenderSmooth, false, false, false, 0,
       [&](const Frame& f) {
         std::vector<uint8_t> row = row_of(f, 300, 250, 390);
         row.erase(std::remove(row.begin(), row.end(), kBackground), row.end());
         ASSERT_GT(row.size(), 10u);
         EXPECT_LT(row.front(), row.back());  // darker at the left corner
         for (uint8_t c : row) {
           EXPECT_GE(c, 32);
           EXPECT_LE(c, 63);  // within the band
         }
       }},
      {"smooth light on textures: the light is each pixel's level", kK3dRenderSmooth | kK3dRenderTextures, true,
       false, false, 0,
       [&](const Frame& f) {
         std::vector<uint8_t> row = row_of(f, 300, 250, 390);
         row.erase(std::remove(row.begin(), row.end(), kBackground), row.end());
         ASSERT_GT(row.size(), 10u);
         EXPECT_LT(row.front(), row.back());
         EXPECT_GE(row.front(), 20);
         EXPECT_LE(row.back(), 20 + 16);
       }},
      {"no-draw setting: nothing", kK3dRenderTextures, true, false, true, 0,
       [&](const Frame& f) { EXPECT_EQ(f.at(kX, kY), kBackground); }},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    fresh();
    // Light 0 at the left corner, full at the right one; fog from 0 to 31.
    K3dObject* o = view_object({{-1, -0.5f, 2, 0, 0, 0}, {1, -0.5f, 2, 64, 0, 0x10000}, {0, 1, 2, 32, 64, 0x8000}}, 40);
    o->fog[0] = 0;
    o->fog[1] = 31 << 16;
    o->fog[2] = 20 << 16;
    K3dPolygon* p = o->polygons[0];
    p->light = r.light;
    if (r.textured) apply_texture(p, texture);
    g_k3d_render_flags = r.flags;
    g_k3d_no_draw = r.no_draw;
    ASSERT_EQ(draw_polygon(*p, kScreen640, 8, false, r.fogged), 3);
    r.check(read_back());
  }
}

// A surface smaller than the viewport (mode 1, 320 x 200): every filler writes inside it and
// at its pitch, so no row runs on into the next. A viewport reaching left of the surface is
// cut there too.
TEST_F(K3dRaster, FillersStayInsideASmallerSurface) {
  set_video_mode(1);
  std::vector<uint8_t> pixels(64 * 64, 20);
  const K3dTexture texture = texture_of(pixels, 64, 64);
  const K3dViewport wide{-200, 639, 0, 479, 160, 100};
  for (int filler = 0; filler < 4; ++filler) {
    SCOPED_TRACE(filler);
    fresh();
    // From x -150 to 600 on screen, rows 50 to 150.
    K3dObject* o = view_object({{-2.421875f, -0.390625f, 2, 0, 0}, {3.4375f, -0.390625f, 2, 64, 0},
                                {3.4375f, 0.390625f, 2, 64, 64}, {-2.421875f, 0.390625f, 2, 0, 64}},
                               40);
    K3dPolygon* p = o->polygons[0];
    if (filler > 0) apply_texture(p, texture);
    g_k3d_render_flags = filler == 3 ? kK3dRenderTextures | kK3dRenderSmooth : filler ? kK3dRenderTextures : 0;
    ASSERT_EQ(draw_polygon(*p, wide, 8, false, filler == 2), 4);
    const Frame f = read_back();
    ASSERT_EQ(f.width, 320);
    for (int y = 49; y <= 150; ++y) {
      const bool inside = y >= 50 && y < 150;
      EXPECT_EQ(extent(f, y), inside ? std::make_pair(0, 319) : std::make_pair(-1, -1)) << y;
    }
  }
}

TEST_F(K3dRaster, RowsOutsideTheTablesEndTheProgram) {
  auto scan = [](std::vector<K3dScanVertex> c) { k3dScanConvert(c.data(), int(c.size()), 0); };
  auto corner = [](int x, int y) {
    K3dScanVertex v;
    v.x = x;
    v.y = y;
    return v;
  };
  const std::string message = fatal_pattern("k3dPolyScan(): bounds check failed");
  EXPECT_EXIT(scan({corner(0, 1000), corner(50, 1000), corner(20, 1100)}), ::testing::ExitedWithCode(1), message);
  EXPECT_EXIT(scan({corner(0, -4), corner(50, -4), corner(20, 30)}), ::testing::ExitedWithCode(1), message);
  // A segment's first row plus its rows may reach 1023, one less after a pointed top, whose
  // first segments leave their first row out.
  EXPECT_EXIT(scan({corner(20, 1000), corner(40, 1023), corner(0, 1023)}), ::testing::ExitedWithCode(1), message);
  scan({corner(0, 1000), corner(40, 1000), corner(20, 1023)});
  EXPECT_EQ(g_k3d_spans.first_row, 1000);
  EXPECT_EQ(g_k3d_spans.row_count, 23);
  scan({corner(20, 999), corner(40, 1022), corner(0, 1022)});
  EXPECT_EQ(g_k3d_spans.first_row, 1000);
  EXPECT_EQ(g_k3d_spans.row_count, 22);
}

TEST_F(K3dRaster, SpanListsCopyToEightAndSixteenBitRows) {
  ByteWriter w;
  w.u32(3);
  w.u32(2);
  w.u32(3);
  w.bytes("\x05\x06\x07", 3);
  w.u32(6);
  w.u32(4);  // cut to the row's 8 pixels
  w.bytes("\x08\x09\x0A\x0B", 4);
  w.u32(uint32_t(-1));
  w.u32(2);  // one byte left of the row
  w.bytes("\x0C\x0D", 2);
  const std::vector<uint8_t> list = w.data();
  std::vector<uint8_t> eight(16, 0);
  k3dBlitSpans(list.data(), int(list.size()), eight.data(), 1, 8, 8);
  EXPECT_EQ(std::vector<uint8_t>(eight.begin() + 8, eight.end()), (std::vector<uint8_t>{13, 0, 5, 6, 7, 0, 8, 9}));
  EXPECT_EQ(std::vector<uint8_t>(eight.begin(), eight.begin() + 8), std::vector<uint8_t>(8, 0));
  // A list cut short draws the records it holds whole.
  std::vector<uint8_t> cut(16, 0);
  k3dBlitSpans(list.data(), 15, cut.data(), 0, 8, 8);
  EXPECT_EQ(cut[2], 5);
  EXPECT_EQ(cut[6], 0);

  std::vector<uint8_t> palette(768, 0);
  palette[3 * 5] = 63;  // colour 5: red
  k3dSetPalette(palette.data());
  std::vector<uint8_t> sixteen(16, 0);
  k3dBlitSpans16(list.data(), int(list.size()), sixteen.data(), 0, 16, 8);
  EXPECT_EQ(sixteen[4] | sixteen[5] << 8, g_k3d_rgb565[5]);
  EXPECT_EQ(g_k3d_rgb565[5], 0xF800);
}

// Every lane width draws the textured fillers' spans as the scalar walk does: spans of a few
// texels over many pixels (whose texels come out of one or two rows of the texture, also at
// its last bytes), steep ones whose texels lie far apart, spans reaching past either side of
// the surface, coordinates that wrap at 32 bits, textures from 2 x 2 to 256 x 16 and levels
// that carry past 255.
TEST_F(K3dRaster, EveryLaneWidthDrawsWhatTheScalarWalkDraws) {
  struct Texture {
    int width, height;
  };
  const Texture textures[] = {{64, 64}, {2, 2}, {4, 4}, {16, 8}, {256, 16}, {64, 2}};
  std::mt19937 rng(11);
  auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
  auto pick = [&](int n) { return int(rng() % unsigned(n)); };
  for (const Texture& tx : textures) {
    std::vector<uint8_t> pixels(size_t(tx.width) * size_t(tx.height));
    for (uint8_t& p : pixels) p = uint8_t(rng());
    const K3dTexture t = texture_of(pixels, tx.width, tx.height);
    for (int round = 0; round < 40; ++round) {
      // A table of rows, each a span in perspective between two depths.
      K3dSpanTables& spans = g_k3d_spans;
      spans.first_row = 0;
      spans.row_count = 480;
      for (int y = 0; y < 480; ++y) {
        K3dSpanSide& l = spans.side[0];
        K3dSpanSide& r = spans.side[1];
        const int kind = pick(8);
        const int xl = kind == 0 ? -pick(300) : pick(600), xr = kind == 1 ? 640 + pick(300) : xl + pick(400);
        l.x[y] = xl;
        r.x[y] = xr;
        if (kind == 7) {
          // Anything at all, as a corrupt table holds it.
          for (K3dSpanSide* side : {&l, &r}) {
            side->inv_z[y] = int32_t(rng());
            side->u_over_z[y] = int32_t(rng());
            side->v_over_z[y] = int32_t(rng());
            side->u[y] = int32_t(rng());
            side->v[y] = int32_t(rng());
          }
          continue;
        }
        // Few texels across (0 to 3 rows), or many.
        const double spread = kind < 5 ? uniform(0, 40) : uniform(0, 2000);
        const double u0 = uniform(-300, 300), v0 = uniform(-300, 300);
        const double u1 = u0 + uniform(-spread, spread);
        const double v1 = kind < 3 ? v0 : v0 + uniform(-3, 3) * (kind < 5 ? 1 : spread);
        const double z0 = uniform(0.5, 4), z1 = uniform(0.5, 4);
        l.u[y] = int32_t(u0);
        l.v[y] = int32_t(v0);
        r.u[y] = int32_t(u1);
        r.v[y] = int32_t(v1);
        l.inv_z[y] = int32_t(65536 / z0);
        r.inv_z[y] = int32_t(65536 / z1);
        l.u_over_z[y] = int32_t(u0 * 65536 / z0);
        r.u_over_z[y] = int32_t(u1 * 65536 / z1);
        l.v_over_z[y] = int32_t(v0 * 65536 / z0);
        r.v_over_z[y] = int32_t(v1 * 65536 / z1);
      }
      const int32_t level = round % 3 == 0 ? 0 : int32_t(rng() % 256);
      for (bool affine : {false, true}) {
        std::vector<Frame> frames;
        for (int lanes : {1, 4, 8}) {
          lanes_limit(lanes);
          clear_back(kBackground);
          (affine ? k3dFillTexturedAffine : k3dFillTextured)(t.pixels, level, t.width_shift, t.mask);
          frames.push_back(read_back());
        }
        lanes_limit(8);
        for (size_t i = 1; i < frames.size(); ++i) {
          ASSERT_EQ(frames[i].pixels, frames[0].pixels)
              << tx.width << "x" << tx.height << " round " << round << (affine ? " affine" : "") << " width "
              << (i == 1 ? 4 : 8);
        }
      }
    }
  }
}

// A textured quad model, loaded through the libraries and drawn in perspective in mode 6,
// equals its golden frame at every lane width. The frame is left in the build tree as
// k3d_textured_quad.pcx for a person to look at.
TEST_F(K3dRaster, ATexturedQuadEqualsItsGoldenFrame) {
  use_library(squares_quad_records());
  g_k3d_view_tilt = 0;
  K3dFrame frame;
  k3dInitializeFrame3D(frame, 0, fx(0.1), fx(2.2));
  frame.yaw = fx(35);
  frame.pitch = fx(-25);
  k3dUpdateFrame3D(frame);
  K3dInstance* inst = k3dCreateObject("QUAD", frame, kK3dPlaceOnce);
  ASSERT_NE(inst, nullptr);
  ASSERT_EQ(inst->polygons[0]->flags & kK3dPolyTextured, kK3dPolyTextured);
  K3dFrame viewer;
  k3dInitializeFrame3D(viewer, 0, 0, 0);
  k3dTransformPointsToView(inst->world_points, inst->view_points, inst->point_count, viewer);
  g_k3d_render_flags = kK3dRenderTextures;

  constexpr uint64_t kGolden = 0x48a381b06ded42d5;
  for (int lanes : {8, 4, 1}) {
    SCOPED_TRACE(lanes);
    lanes_limit(lanes);
    clear_back(0);
    ASSERT_EQ(draw_polygon(*inst->polygons[0], kScreen640, 8), 4);
    const Frame f = read_back();
    if (lanes == 8) save_frame(f, "k3d_textured_quad.pcx");
    EXPECT_EQ(frame_hash(f), kGolden) << std::hex << frame_hash(f);
  }
}

}  // namespace
