// The cloud layer against a per-pixel ray reference in doubles: the texture encodes each
// texel's column and row (mod 8) as a brightness row that maps every pixel to the row itself,
// so a drawn pixel names the texel it took.
#include "render/clouds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "gfx/framebuffer.h"
#include "gfx/palette.h"
#include "render/bitmap.h"
#include "render/clipper.h"
#include "render/region_draw.h"
#include "render/renderstate.h"
#include "render/scene.h"
#include "tests/game/render/tmap_reference.h"

namespace {

constexpr uint8_t kUntouched = 255;
constexpr double kPi = 3.14159265358979323846;
constexpr double kTexel = 1024.0;  // world units per texel

// A camera looking along world x, pitched up and rolled (degrees), as world-to-camera rows.
struct Camera {
  double r[3][3];
  Matrix34 m;
};
Camera camera(double roll, double pitch = 0) {
  const double a = roll * kPi / 180, p = pitch * kPi / 180;
  // Level: right = world y, up = world z, forward = world x; the pitch turns forward toward up.
  const double forward[3] = {std::cos(p), 0, std::sin(p)};
  const double up0[3] = {-std::sin(p), 0, std::cos(p)};
  const double right0[3] = {0, 1, 0};
  Camera c{};
  for (int k = 0; k < 3; ++k) {
    c.r[0][k] = std::cos(a) * right0[k] + std::sin(a) * up0[k];
    c.r[1][k] = -std::sin(a) * right0[k] + std::cos(a) * up0[k];
    c.r[2][k] = forward[k];
  }
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) {
      c.m.m[i][k] = int32_t(std::lround(c.r[i][k] * kFixedOne30));
      c.r[i][k] = c.m.m[i][k] / double(kFixedOne30);  // the reference sees the fixed values
    }
  return c;
}

// Where the ray through pixel (x, y) meets the layer, in texels; false when it does not.
struct Hit {
  bool hit;
  double u, v;
  double up;  // the ray's up component over its length
};
Hit reference(const Camera& c, const Vec3& eye, int32_t height, double x, double y) {
  const double cam[3] = {x - tmap_reference::kView.half_width, tmap_reference::kView.half_height - y,
                         double(tmap_reference::kView.half_width)};
  double w[3];
  for (int k = 0; k < 3; ++k) w[k] = c.r[0][k] * cam[0] + c.r[1][k] * cam[1] + c.r[2][k] * cam[2];
  const double length = std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
  const double t = (double(height) - eye.z) / w[2];
  if (w[2] == 0 || t <= 0) return {false, 0, 0, w[2] / length};
  return {true, (eye.x + t * w[0]) / kTexel, (eye.y + t * w[1]) / kTexel, w[2] / length};
}

// How far the texel taken lies from the exact point, in texels: the texel's place is known mod 8
// (its value (u & 7) | (v & 7) << 3), and the nearest one of that place is meant.
double texel_distance(double exact, int taken) {
  int d = ((taken - int(std::floor(exact))) % 8 + 8) % 8;
  if (d > 4) d -= 8;
  const double t = std::floor(exact) + d;
  return std::max({0.0, t - exact, exact - (t + 1)});
}

class CloudPlane : public ::testing::Test {
 protected:
  void SetUp() override {
    gl_open();
    clip_reset();
    clouds_reset();
    view_ = g_view_window;
    g_view_window = tmap_reference::kView;
    texture_ = bitmap_create(256, 128, "test clouds", 0);
    for (int y = 0; y < 128; ++y)
      for (int x = 0; x < 256; ++x) texture_->rows[y][x] = uint8_t((x & 7) | (y & 7) << 3);
    g_current_texture = texture_;
    for (int r = 0; r < 64; ++r) std::memset(g_brightness_table[r], r, 256);
    eye_ = g_eye_point;
  }
  void TearDown() override {
    tables_.restore();
    g_current_texture = nullptr;
    bitmap_free(texture_);
    g_view_window = view_;
    g_eye_point = eye_;
    clouds_reset();
    clip_reset();
    gl_close();
  }
  static void clear() { std::memset(g_frame_buffer, kUntouched, size_t(kScreenWidth) * kScreenHeight); }
  static uint8_t at(int x, int y) { return g_screen_rows[y][x]; }

  tmap_reference::SavedColourTables tables_;
  Bitmap* texture_ = nullptr;
  ViewWindow view_{};
  Vec3 eye_;
};

// ---- the picture ----

TEST_F(CloudPlane, EveryDrawnPixelTakesTheTexelItsRayMeets) {
  struct Case {
    const char* what;
    double roll, pitch;
    Vec3 eye;
    int checked;  // at least this many pixels cover few enough texels to check
  } cases[] = {
      {"level, below", 0, 0, {12345, -6789, 0}, 2000},
      {"level, above", 0, 0, {-40000, 70000, 200000}, 2000},
      {"rolled 30, below", 30, 0, {5000, 5000, 20000}, 2000},
      {"rolled -30, above", -30, 0, {5000, 5000, 150000}, 2000},
      {"rolled 90, below", 90, 10, {0, 0, 50000}, 2000},
      {"rolled 90, above", 90, -10, {0, 0, 140000}, 2000},
      {"pitched up 25, rolled 30", 30, 25, {777, 999, 0}, 2000},
      {"ten million units off", 30, 20, {10000000, -10000000, -10000000}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Camera cam = camera(c.roll, c.pitch);
    g_eye_point = c.eye;
    clear();
    cloud_plane_draw(cam.m);
    int drawn = 0, checked = 0, missed = 0;
    for (int y = 0; y < kScreenHeight; ++y)
      for (int x = 0; x < kScreenWidth; ++x) {
        const Hit h = reference(cam, c.eye, g_cloud_height, x, y);
        const uint8_t p = at(x, y);
        if (p == kUntouched) {
          // Left untouched on the layer's side: the last column, the corners' short lines and
          // the band within about 1/256 of the horizon.
          if (h.hit && std::abs(h.up) > 2.0 / 256 && x < kScreenWidth - 1) ++missed;
          continue;
        }
        ++drawn;
        ASSERT_TRUE(h.hit) << "drawn beyond the horizon at " << x << "," << y;
        ASSERT_LT(p, 64);
        // The texel taken lies within one texel of what the pixel covers (the ends of a line
        // step by its length rather than one less, and its stairs stray up to a pixel). Where a
        // pixel covers many texels their places mod 8 no longer tell.
        const Hit hx = reference(cam, c.eye, g_cloud_height, x + 1, y);
        const Hit hy = reference(cam, c.eye, g_cloud_height, x, y + 1);
        const double footprint = std::max({std::abs(hx.u - h.u), std::abs(hx.v - h.v), std::abs(hy.u - h.u),
                                           std::abs(hy.v - h.v)});
        if (!hx.hit || !hy.hit || footprint > 1.5) continue;
        ++checked;
        const double du = texel_distance(h.u, p & 7), dv = texel_distance(h.v, p >> 3);
        ASSERT_TRUE(du <= 1 + footprint && dv <= 1 + footprint)
            << "pixel " << x << "," << y << " took " << (p & 7) << "," << (p >> 3) << " for " << h.u << "," << h.v;
      }
    EXPECT_GE(checked, c.checked);
    EXPECT_LT(missed, drawn / 100) << "of " << drawn;
  }
}

TEST_F(CloudPlane, AClipWindowOtherThanTheBufferGetsNoLayer) {
  clear();
  clip_set(10, 0, kScreenWidth - 1, kScreenHeight - 1);
  cloud_plane_draw(camera(0, 30).m);
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x) ASSERT_EQ(at(x, y), kUntouched);
}

// ---- the sweep ----

TEST_F(CloudPlane, TheHorizonsSlopeChoosesTheSweep) {
  CloudSweep s;
  ASSERT_EQ(cloud_sweep_choose(camera(0).m, &s), 1);
  EXPECT_EQ(s.steep, 0);
  EXPECT_EQ(s.d, 0) << "level: plain rows";
  ASSERT_EQ(cloud_sweep_choose(camera(45).m, &s), 1);
  EXPECT_EQ(s.steep, 0);
  EXPECT_EQ(s.d, kScreenWidth - 3) << "45 degrees: a run per pixel, as many as the width holds";
  for (int roll : {30, -30}) {
    ASSERT_EQ(cloud_sweep_choose(camera(roll).m, &s), 1);
    EXPECT_EQ(s.steep, 0);
    EXPECT_EQ(s.s, roll > 0 ? 1 : 0) << "the side the horizon falls to";
    EXPECT_NEAR(s.d, kScreenWidth * std::tan(30 * kPi / 180), 2);
  }
  ASSERT_EQ(cloud_sweep_choose(camera(90).m, &s), 1);
  EXPECT_EQ(s.steep, 1);
  EXPECT_EQ(s.d, 0);
  ASSERT_EQ(cloud_sweep_choose(camera(60).m, &s), 1);
  EXPECT_EQ(s.steep, 1);
  EXPECT_NEAR(s.d, kScreenHeight / std::tan(60 * kPi / 180), 2);
  // Looking straight up at the layer no slope is defined: plain rows.
  ASSERT_EQ(cloud_sweep_choose(camera(20, 90).m, &s), 1);
  EXPECT_EQ(s.steep, 0);
  EXPECT_EQ(s.d, 0);
}

TEST_F(CloudPlane, TheStaircaseRunsSumToTheLengthWithoutAnEmptyRun) {
  std::vector<int> runs(kScreenWidth + 3);
  for (int length : {kScreenWidth - 1, kScreenHeight - 1}) {
    for (int d = 0; d <= length - 2; ++d) {
      const int n = cloud_staircase(d, length, runs.data());
      EXPECT_EQ(n, d == 0 ? 1 : d + 2) << d;
      int sum = 0;
      for (int i = 0; i < n; ++i) sum += runs[size_t(i)];
      ASSERT_EQ(sum, length) << d;
      ASSERT_EQ(runs[size_t(n)], 0) << d;
    }
  }
  const int n = cloud_staircase(kScreenWidth - 3, kScreenWidth - 1, runs.data());
  for (int i = 0; i < n; ++i) ASSERT_EQ(runs[size_t(i)], 1) << "steps of one pixel at 45 degrees";
}

TEST_F(CloudPlane, ALineOfThreeColumnsIsSkipped) {
  const Camera cam = camera(0, 60);
  g_eye_point = Vec3{};
  cloud_plane_draw(cam.m);  // builds the rays and the offset
  clear();
  const int offsets[] = {1, 2, 3, 4};
  EXPECT_EQ(cloud_line_draw(cam.m, 0, 0, 2, 0, 3, offsets), 0);
  EXPECT_EQ(at(0, 0), kUntouched);
  EXPECT_EQ(cloud_line_draw(cam.m, 0, 0, 3, 0, 4, offsets), 1);
  for (int x = 0; x < 3; ++x) EXPECT_NE(at(x, 0), kUntouched) << x;
  EXPECT_EQ(at(3, 0), kUntouched) << "the last end is not drawn";
}

TEST_F(CloudPlane, RaysNearlyAlongTheLayerOrAwayFromItMeetNothing) {
  const Camera cam = camera(0);
  g_eye_point = Vec3{};
  cloud_plane_draw(cam.m);
  struct Case {
    Vec3 ray;
    int meets;
  } cases[] = {
      {{0, kFixedOne30 / 2, kFixedOne30 / 2}, 1},  // up toward the layer overhead
      {{0, -kFixedOne30 / 2, kFixedOne30 / 2}, 0}, // down: the layer lies behind
      {{0, 0, kFixedOne30}, 0},                    // level
      {{0, 0x3FFF00, kFixedOne30}, 0},             // within 1/256 of level
      {{0, 0x400100, kFixedOne30}, 1},
  };
  const Vec3 up{0, kFixedOne30 / 2, kFixedOne30 / 2};
  for (const Case& c : cases) {
    int32_t a[2], b[2];
    EXPECT_EQ(cloud_ray_pair(up, c.ray, a, b, cam.m, g_cloud_offset), c.meets) << c.ray.y;
    EXPECT_EQ(cloud_ray_pair(c.ray, up, a, b, cam.m, g_cloud_offset), c.meets) << c.ray.y;
  }
}

TEST_F(CloudPlane, TheRaysAreBuiltAgainAfterTheFrameBufferReopens) {
  const Camera cam = camera(0, 30);
  g_eye_point = Vec3{};
  clear();
  cloud_plane_draw(cam.m);
  const std::vector<uint8_t> full(g_frame_buffer, g_frame_buffer + size_t(kScreenWidth) * kScreenHeight);
  // Rays made for a buffer half as wide reach only its columns.
  g_screen_width = kScreenWidth / 2;
  clip_reset();
  g_span_tables_built = 0;
  clear();
  cloud_plane_draw(cam.m);
  EXPECT_EQ(cloud_edge_ray('t', kScreenWidth / 2), nullptr);
  g_screen_width = kScreenWidth;
  clip_reset();
  clear();
  cloud_plane_draw(cam.m);
  EXPECT_FALSE(std::equal(full.begin(), full.end(), g_frame_buffer)) << "the old rays are still in use";
  gl_open();
  clear();
  cloud_plane_draw(cam.m);
  ASSERT_NE(cloud_edge_ray('t', kScreenWidth - 1), nullptr);
  EXPECT_TRUE(std::equal(full.begin(), full.end(), g_frame_buffer));
}

TEST_F(CloudPlane, TheHeightOverTheEyeTakesSixtyFourBits) {
  g_cloud_height = INT32_MAX;
  g_eye_point = Vec3{INT32_MIN, INT32_MIN, INT32_MIN};
  clear();
  cloud_plane_draw(camera(10, 30).m);
  EXPECT_EQ(g_cloud_offset.height, (int64_t{INT32_MAX} - INT32_MIN) * 256);
  EXPECT_EQ(g_cloud_offset.u, int32_t((-int64_t{INT32_MIN}) >> 8));
  g_cloud_height = INT32_MIN;
  g_eye_point = Vec3{INT32_MAX, INT32_MAX, INT32_MAX};
  cloud_plane_draw(camera(-10, -30).m);
  EXPECT_LT(g_cloud_offset.height, 0);
}

}  // namespace
