// The sky: the horizon against a per-pixel ray reference for every way the horizon can cross
// the window, the glowing band, the stars against a double-precision projection, the twinkle,
// the planet sky's stars, the dust dots' weights, slot mirroring and re-placing, the sun glare
// and the day's turn of a planet's sky.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "gfx/circles.h"
#include "gfx/framebuffer.h"
#include "gfx/palette.h"
#include "host/crt.h"
#include "render/backdrop.h"
#include "render/clipper.h"
#include "render/renderer.h"
#include "render/scene.h"
#include "render/transform.h"
#include "shell/mainloop.h"
#include "ship/setupcfg.h"
#include "tests/game/render/scene_fixture.h"
#include "tools/sintab_data.h"
#include "world/craft.h"
#include "world/objects.h"
#include "world/world.h"

namespace {

constexpr int kSkyW = kScreenWidth, kSkyH = kScreenHeight;
constexpr int kGround = 200, kSkyColour = 100;

// Everything of the sky a test may change, put back afterwards.
struct SkySnapshot {
  Vec3 stars[kStarCount];
  uint8_t star_colours[kStarCount];
  Vec3 points[kHorizonSlots];
  SpaceObject* objects[kHorizonSlots];
  uint8_t colours[kHorizonSlots];
  int twinkle = g_twinkle, twinkle_step = g_twinkle_step, asteroid = g_asteroid_class;
  int daylight_level = g_daylight_level, daylight = g_daylight;
  const Vec3* light = g_light_direction;
  const Vec3* sun = g_sun_direction;
  int16_t settings[kSettingsWords];
  uint8_t levels[256];
  int32_t minutes = g_game_minutes;
  SkySnapshot() {
    std::memcpy(stars, g_stars, sizeof stars);
    std::memcpy(star_colours, g_star_colours, sizeof star_colours);
    std::memcpy(points, g_horizon_points, sizeof points);
    std::memcpy(objects, g_horizon_objects, sizeof objects);
    std::memcpy(colours, g_horizon_colours, sizeof colours);
    std::memcpy(settings, g_settings, sizeof settings);
    std::memcpy(levels, g_colour_level, sizeof levels);
  }
  ~SkySnapshot() {
    std::memcpy(g_stars, stars, sizeof stars);
    std::memcpy(g_star_colours, star_colours, sizeof star_colours);
    std::memcpy(g_horizon_points, points, sizeof points);
    std::memcpy(g_horizon_objects, objects, sizeof objects);
    std::memcpy(g_horizon_colours, colours, sizeof colours);
    std::memcpy(g_settings, settings, sizeof settings);
    std::memcpy(g_colour_level, levels, sizeof levels);
    g_twinkle = twinkle;
    g_twinkle_step = twinkle_step;
    g_asteroid_class = asteroid;
    g_daylight_level = daylight_level;
    g_daylight = daylight;
    g_light_direction = light;
    g_sun_direction = sun;
    g_game_minutes = minutes;
    g_sun_visible = 0;
  }
};

class Sky : public ::testing::Test {
 protected:
  void SetUp() override {
    snapshot_ = std::make_unique<SkySnapshot>();
    std::memcpy(sines_, g_sine_table, sizeof sines_);
    sintab_compute(g_sine_table);
    gl_open();
    clip_reset();
    g_view_window = {kSkyH / 2, kSkyW / 2, kSkyW / 2, kSkyH / 2};
    g_current_craft = nullptr;
    g_view_region = nullptr;
    g_spectator_region = nullptr;
    for (int c = 0; c < 256; ++c) g_colour_level[c] = static_cast<uint8_t>(c);  // brightness rises with the index
    g_settings[23] = 2;
    g_settings[24] = 1;
    g_settings[25] = 0;
    horizon_slots_clear();
    // No stars and the twinkle as the program starts, whatever ran before.
    for (Vec3& s : g_stars) s = Vec3{};
    g_twinkle = 16;
    g_twinkle_step = 1;
    tables_ = std::make_unique<SavedColourTables>();
    identity_colour_tables();
    clear(0);
  }
  void TearDown() override {
    horizon_slots_clear();
    tables_->restore();
    gl_close();
    std::memcpy(g_sine_table, sines_, sizeof sines_);
    g_view_region = nullptr;
    snapshot_.reset();
  }
  static void clear(int colour) { std::memset(g_frame_buffer, colour, size_t(kSkyW) * kSkyH); }
  static uint8_t at(int x, int y) { return g_screen_rows[y][x]; }
  static std::vector<uint8_t> picture() {
    std::vector<uint8_t> p(size_t(kSkyW) * kSkyH);
    for (int y = 0; y < kSkyH; ++y) std::memcpy(&p[size_t(y) * kSkyW], g_screen_rows[y], kSkyW);
    return p;
  }
  // A view whose third column (world up seen from the camera) is u.
  static Matrix34 view_with_up(const Vec3& u) {
    Matrix34 v{};
    v.m[0][2] = u.x;
    v.m[1][2] = u.y;
    v.m[2][2] = u.z;
    return v;
  }
  // A proper rotation from a camera's pitch and roll (radians), looking along world x.
  static Matrix34 view_pitch_roll(double pitch, double roll) {
    const double f[3] = {std::cos(pitch), 0, std::sin(pitch)};
    const double up0[3] = {-std::sin(pitch), 0, std::cos(pitch)};
    const double r0[3] = {0, 1, 0};
    double r[3], up[3];
    for (int k = 0; k < 3; ++k) {
      r[k] = r0[k] * std::cos(roll) + up0[k] * std::sin(roll);
      up[k] = -r0[k] * std::sin(roll) + up0[k] * std::cos(roll);
    }
    Matrix34 v{};
    for (int k = 0; k < 3; ++k) {
      v.m[0][k] = static_cast<int32_t>(std::lround(r[k] * kFixedOne30));
      v.m[1][k] = static_cast<int32_t>(std::lround(up[k] * kFixedOne30));
      v.m[2][k] = static_cast<int32_t>(std::lround(f[k] * kFixedOne30));
    }
    return v;
  }

  std::unique_ptr<SkySnapshot> snapshot_;
  std::unique_ptr<SavedColourTables> tables_;
  int32_t sines_[kSineTableEntries] = {};
};

// ---- the horizon ----

// A sky or ground pixel by the sign of up . the pixel's ray, and how far the pixel lies from
// the horizon line in pixels.
struct RaySide {
  bool sky;
  double distance;
};
RaySide ray_side(const Vec3& u, int x, int y) {
  const double X = x - kSkyW / 2, Y = y - kSkyH / 2;
  const double f = double(u.x) * X - double(u.y) * Y + double(u.z) * (kSkyW / 2);
  return {f > 0, std::abs(f) / std::hypot(double(u.x), double(u.y))};
}

struct HorizonCase {
  const char* name;
  int a, b, c;  // up is k (a, b, c)
};

TEST_F(Sky, TheHorizonSplitsTheWindowAsTheRaysDoInEveryCrossingCase) {
  const HorizonCase cases[] = {
      {"level", 0, 1, 0},
      {"rolled left", 1, 4, 0},
      {"rolled right", -1, 4, 0},
      {"upside down", 0, -1, 0},
      {"rolled on its side", 4, 1, 0},
      {"on its other side", -4, 1, 0},
      {"looking down and rolled", 1, 2, -1},
      {"looking up and rolled", -2, 3, 1},
      // Through two opposite corners: all four edges cross.
      {"four edges", 3, 4, 0},
      {"four edges mirrored", -3, 4, 0},
      {"four edges upside down", 3, -4, 0},
      {"four edges other diagonal", -3, -4, 0},
      // Through one corner and across a third edge, every three-edge rule both ways.
      {"bottom right top, t4 < t1", 1, -8, -5},
      {"bottom right top, else", -5, -8, -1},
      {"bottom right top, t4 < t1, up", -5, 8, 1},
      {"bottom right top, else, up", 1, 4, 2},
      {"bottom right left, t2 < t8", 4, -4, -1},
      {"bottom right left, else", 4, 4, -1},
      {"bottom right left, t2 < t8, up", -8, 4, 5},
      {"bottom right left, else, up", -8, -8, 2},
      {"bottom top left, t4 < t1", -8, 4, -5},
      {"bottom top left, else", -8, -8, -2},
      {"bottom top left, t4 < t1, up", 4, -4, 1},
      {"bottom top left, else, up", 4, 4, 1},
      {"right top left, t2 < t8", -5, 8, -1},
      {"right top left, else", 1, 4, -2},
      {"right top left, t2 < t8, up", 1, -8, 5},
      {"right top left, else, up", -5, -8, 1},
  };
  auto check = [&](const std::string& name, const Vec3& u, const Matrix34& view) {
    SCOPED_TRACE(name);
    clear(7);
    horizon_draw(kGround, kSkyColour, view, 0, 0);
    int wrong = 0, near = 0, sky = 0, ground = 0;
    for (int y = 0; y < kSkyH; ++y)
      for (int x = 0; x < kSkyW; ++x) {
        const RaySide s = ray_side(u, x, y);
        const int p = at(x, y);
        if (s.distance < 1.5) {
          near += p != kGround && p != kSkyColour;
          continue;
        }
        sky += s.sky, ground += !s.sky;
        wrong += p != (s.sky ? kSkyColour : kGround);
      }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(near, 0) << "every pixel is filled";
    EXPECT_GT(sky, 0);
    EXPECT_GT(ground, 0);
  };
  for (const HorizonCase& c : cases) {
    constexpr int32_t k = 100000000;
    const Vec3 u{c.a * k, c.b * k, c.c * k};
    check(c.name, u, view_with_up(u));
  }
  // Rotations of a real camera, rounding and all.
  for (double pitch : {-0.4, 0.0, 0.3})
    for (double roll : {-2.5, -0.7, 0.2, 1.1, 3.0}) {
      const Matrix34 v = view_pitch_roll(pitch, roll);
      check("pitch " + std::to_string(pitch) + " roll " + std::to_string(roll), Vec3{v.m[0][2], v.m[1][2], v.m[2][2]},
            v);
    }
}

TEST_F(Sky, AHorizonOutsideTheWindowFillsItWithGroundBelowAndSkyAboveAndTheBandDrawsNothing) {
  struct Case {
    const char* name;
    Vec3 u;
    int fill;  // -1: left alone
    int band;
  } cases[] = {
      {"straight down", {0, 0, -kFixedOne30}, kGround, 0},
      {"down, a little off", {400, -300, -kFixedOne30}, kGround, 0},
      {"straight up", {0, 0, kFixedOne30}, kSkyColour, 0},
      {"straight down, band", {0, 0, -kFixedOne30}, -1, 1},
      {"straight up, band", {0, 0, kFixedOne30}, -1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clear(7);
    horizon_draw(kGround, kSkyColour, view_with_up(c.u), 0, c.band);
    const std::vector<uint8_t> p = picture();
    EXPECT_EQ(pixels_of_colour(p, uint8_t(c.fill < 0 ? 7 : c.fill)), kSkyW * kSkyH);
  }
}

TEST_F(Sky, TheBandNeverLowersAPixelAndGlowsBrightestAtTheHorizon) {
  std::mt19937 rng(61);
  for (const Vec3& u : {Vec3{0, 400000000, 0}, Vec3{100000000, 400000000, 0}, Vec3{-300000000, 400000000, 0},
                        Vec3{400000000, 100000000, 0}, Vec3{100000000, 200000000, -100000000}}) {
    SCOPED_TRACE(std::to_string(u.x) + "," + std::to_string(u.y) + "," + std::to_string(u.z));
    for (int y = 0; y < kSkyH; ++y)
      for (int x = 0; x < kSkyW; ++x) g_screen_rows[y][x] = static_cast<uint8_t>(rng() % 256);
    const std::vector<uint8_t> before = picture();
    horizon_draw(228, 240, view_with_up(u), 0, 1);
    const std::vector<uint8_t> after = picture();
    int lowered = 0, raised = 0, ground_side = 0;
    for (size_t i = 0; i < after.size(); ++i) {
      lowered += after[i] < before[i];
      if (after[i] == before[i]) continue;
      ++raised;
      EXPECT_LE(after[i], 254);
      EXPECT_GE(after[i], 241);
      const RaySide s = ray_side(u, int(i % kSkyW), int(i / kSkyW));
      ground_side += !s.sky && s.distance > 1.5;
    }
    EXPECT_EQ(lowered, 0);
    EXPECT_GT(raised, 1000);
    EXPECT_EQ(ground_side, 0) << "the band lies on the sky side";
  }
  // Over black, the lines' colours step down away from the horizon: the line on it is 254.
  clear(0);
  horizon_draw(228, 240, view_with_up(Vec3{0, 400000000, 0}), 0, 1);
  for (int n = 0; n < 14; ++n) EXPECT_EQ(at(kSkyW / 2, kSkyH / 2 - n), 254 - n) << n;
  EXPECT_EQ(at(kSkyW / 2, kSkyH / 2 - 14), 0);
  EXPECT_EQ(at(kSkyW / 2, kSkyH / 2 + 1), 0);
}

// ---- the stars ----

// Star i set to show at grid point i of the screen for the view, at a depth that varies.
struct StarGrid {
  Matrix34 view;
  int x[kStarCount], y[kStarCount];
  bool behind[kStarCount];
};
StarGrid star_grid(const Matrix34& view) {
  StarGrid g{view, {}, {}, {}};
  for (int i = 1; i < kStarCount; ++i) {
    g.x[i] = 20 + (i % 32) * 18;
    g.y[i] = 20 + (i / 32) * 18;
    const double depth = 0.5 + 0.5 * ((i * 37) % 100) / 100.0;
    double c[3] = {(g.x[i] - kSkyW / 2) * depth / (kSkyW / 2), -(g.y[i] - kSkyH / 2) * depth / (kSkyW / 2), depth};
    g.behind[i] = i % 50 == 7;  // some lie behind the camera, one just on the near limit
    if (g.behind[i]) c[2] = i == 57 ? 0.0 : -depth;
    const double n = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
    // The world direction is the camera direction turned back by the view.
    double w[3];
    for (int k = 0; k < 3; ++k)
      w[k] = (view.m[0][k] * c[0] + view.m[1][k] * c[1] + view.m[2][k] * c[2]) / kFixedOne30 / n;
    g_stars[i] = Vec3{int32_t(std::lround(w[0] * kFixedOne30)), int32_t(std::lround(w[1] * kFixedOne30)),
                      int32_t(std::lround(w[2] * kFixedOne30))};
    g_star_colours[i] = static_cast<uint8_t>(16 + i % 32);
  }
  return g;
}

TEST_F(Sky, TheDensityDrawsItsStarsInFrontEachWithinAPixelOfItsProjection) {
  // The sun sits behind this camera (it looks away from the fixed space sun).
  const Matrix34 view = view_pitch_roll(0.3, 0.4);
  for (int density = 0; density <= 2; ++density) {
    SCOPED_TRACE("density " + std::to_string(density));
    const StarGrid g = star_grid(view);
    g_settings[23] = static_cast<int16_t>(density);
    clear(0);
    starfield_draw(view, 0);
    const int count = (density + 1) * 256 - 1;
    int expected = 0, drawn = 0, misplaced = 0, extra = 0;
    for (int i = 1; i < kStarCount; ++i) {
      // The star's pixel, or one next to it, in its colour.
      int found = 0;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) found += at(g.x[i] + dx, g.y[i] + dy) == g_star_colours[i];
      const bool shown = i <= count && !g.behind[i];
      expected += shown;
      drawn += found > 0;
      misplaced += shown && found != 1;
      extra += !shown && found > 0;
    }
    EXPECT_EQ(misplaced, 0);
    EXPECT_EQ(extra, 0);
    EXPECT_EQ(drawn, expected);
    int lit = 0;
    for (uint8_t p : picture()) lit += p != 0;
    EXPECT_EQ(lit, expected) << "nothing but the stars";
  }
  EXPECT_EQ(g_sun_visible, 0);
}

TEST_F(Sky, TheTwinkleSwingsBetweenFourAndSixteenOnePerFrame) {
  std::vector<int> seen;
  for (int i = 0; i < 30; ++i) {
    starfield_draw(view_pitch_roll(0, 0), 0);
    seen.push_back(g_twinkle);
  }
  std::vector<int> expected;
  for (int t = 15; t >= 4; --t) expected.push_back(t);
  for (int t = 5; t <= 16; ++t) expected.push_back(t);
  for (int t = 15; expected.size() < 30; --t) expected.push_back(t);
  EXPECT_EQ(seen, expected);
}

TEST_F(Sky, APlanetSkyShowsItsStarsAtNightOrInLowLightAndOnlyWhereBrighter) {
  RegionRecord surface{};
  surface.surface_kind = 1;
  g_view_region = &surface;
  const Matrix34 view = view_pitch_roll(0.3, 0.4);
  struct Case {
    int word24, level, daylight;
    bool shown;
  } cases[] = {
      {1, 30, 63, true}, {1, 39, 63, true}, {1, 40, 63, false}, {1, 60, 0, true}, {0, 10, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("word 24 " + std::to_string(c.word24) + ", level " + std::to_string(c.level) + ", daylight " +
                 std::to_string(c.daylight));
    const StarGrid g = star_grid(view);
    g_settings[24] = static_cast<int16_t>(c.word24);
    g_daylight_level = c.level;
    g_daylight = c.daylight;
    g_twinkle = 10;  // 9 as it steps down this frame
    g_twinkle_step = -1;
    constexpr int kBackground = 40;
    clear(kBackground);
    starfield_draw(view, kBackground);
    int brighter = 0, wrong = 0;
    for (int i = 1; i < kStarCount; ++i) {
      if (g.behind[i]) continue;
      const int colour = g_star_colours[i] + 9;
      const bool shows = c.shown && colour > kBackground;
      brighter += shows;
      int found = 0;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) found += at(g.x[i] + dx, g.y[i] + dy) == colour;
      wrong += shows != (found == 1);
    }
    EXPECT_EQ(wrong, 0);
    int lit = 0;
    for (uint8_t p : picture()) lit += p != kBackground;
    EXPECT_EQ(lit, brighter);
  }
}

// ---- the dust dots and the slots ----

TEST_F(Sky, ADustDotSpreadsOverFourPixelsByItsQuarterPixelPosition) {
  g_settings[25] = 1;
  Matrix34 identity;
  matrix_identity(&identity);
  constexpr int32_t kDepth = 1280 * 1000;  // sx = 1000 x the point's x / 1000
  for (int slot = 1; slot < kHorizonSlots; ++slot) g_horizon_points[slot] = Vec3{0, 0, -2000000};  // mirrored, not drawn
  for (int base : {40, -57})
    for (int fy = 0; fy < 4; ++fy)
      for (int fx = 0; fx < 4; ++fx) {
        SCOPED_TRACE("at " + std::to_string(base) + ", sub-pixel " + std::to_string(fx) + "," + std::to_string(fy));
        const int sx = 4 * base + fx, sy = 4 * (base / 2) + fy;
        // Half a quarter pixel in, so that the rotation's rounding keeps the quarter.
        auto in = [](int q) { return q * 1000 + (q >= 0 ? 500 : -500); };
        g_horizon_points[0] = Vec3{in(sx), in(sy), kDepth};
        g_horizon_colours[0] = 47;
        for (int slot = 1; slot < kHorizonSlots; ++slot) g_horizon_points[slot] = Vec3{0, 0, -2000000};
        clear(0);
        starfield_draw(identity, 0);
        const int x = kSkyW / 2 + base, y = kSkyH / 2 - base / 2;
        const int f = fx + 4 * fy;
        const int px[4] = {x, x + 1, x, x + 1}, py[4] = {y + 1, y + 1, y, y};
        for (int k = 0; k < 4; ++k) EXPECT_EQ(at(px[k], py[k]), 16 + 47 * kDustWeights[k][f] / 12) << "pixel " << k;
        int lit = 0;
        for (uint8_t p : picture()) lit += p != 0;
        EXPECT_EQ(lit, 4);
      }
}

TEST_F(Sky, ASlotFarBehindIsMirroredAheadAndOneTooFarAsideIsPlacedAnew) {
  g_settings[25] = 1;
  Matrix34 identity;
  matrix_identity(&identity);
  constexpr int32_t kRange = 3 * 983040;  // no location
  crt_srand(5);
  for (int slot = 0; slot < kHorizonSlots; ++slot) g_horizon_points[slot] = Vec3{0, 0, 1000};
  g_horizon_points[0] = Vec3{1000, -2000, -kRange * 6 / 10};
  g_horizon_points[1] = Vec3{kRange * 11 / 10, 0, 1000};
  g_horizon_points[2] = Vec3{0, 0, -kRange * 4 / 10};  // behind, but not far: left alone
  starfield_draw(identity, 0);
  EXPECT_NEAR(g_horizon_points[0].x, 1000, 16);
  EXPECT_NEAR(g_horizon_points[0].y, -2000, 16);
  EXPECT_NEAR(g_horizon_points[0].z, kRange * 6 / 10, 16);
  const Vec3 p = g_horizon_points[1];
  const double d = std::sqrt(double(p.x) * p.x + double(p.y) * p.y + double(p.z) * p.z);
  EXPECT_GE(d, 983040 - 4);
  EXPECT_LT(d, 2 * 983040 + 4);
  EXPECT_EQ(g_horizon_points[2].z, -kRange * 4 / 10);
  // Without the setting, and outside any location, the slots stay as they are.
  g_settings[25] = 0;
  g_horizon_points[1] = Vec3{kRange * 11 / 10, 0, 1000};
  starfield_draw(identity, 0);
  EXPECT_EQ(g_horizon_points[1].x, kRange * 11 / 10);
}

// ---- the sun ----

class SunGlare : public Sky {
 protected:
  void SetUp() override {
    Sky::SetUp();
    // Every brightness row maps the colours below 64 to its level, so a pixel of the dark
    // background shows the last level laid on it; the sun's colours stay as they are.
    for (int r = 0; r < 64; ++r)
      for (int c = 0; c < 256; ++c) g_brightness_table[r][c] = static_cast<uint8_t>(c < 64 ? r : c);
  }
  // The sun on screen at (320 + offset, 240) with hidden pixels of its disc covered.
  void sun_at(int offset, int hidden) {
    clear(0);
    g_sun_camera = Vec3{offset << 20, 0, 320 << 20};
    g_sun_visible = 1;
    g_sun_screen[0] = kSkyW / 2 + offset;
    g_sun_screen[1] = kSkyH / 2;
    g_sun_glare_level = 16;
    disc_fill(g_sun_screen[0], g_sun_screen[1], kSunRadius, kSunColour);
    g_sun_disc_pixels = disc_count_colour(g_sun_screen[0], g_sun_screen[1], kSunRadius, kSunColour);
    int n = 0;
    for (int y = 0; y < kSkyH && n < hidden; ++y)
      for (int x = 0; x < kSkyW && n < hidden; ++x)
        if (at(x, y) == kSunColour) g_screen_rows[y][x] = 1, ++n;
  }
};

TEST_F(SunGlare, AHalfHiddenSunHalvesTheFlareAndTheWhiteOutNeedsMoreThan32) {
  sun_at(40, 0);
  const int pixels = g_sun_disc_pixels;
  ASSERT_GT(pixels, 100);
  sun_glare_draw();
  // The k = 15 disc alone covers (370, 190): level a + 32 with a = 2 hw / (offset + 10).
  EXPECT_EQ(at(370, 190), 12 + 32);
  EXPECT_EQ(at(100, 400), 0) << "b = 4 hw / 40 = 32: no white-out";
  EXPECT_EQ(at(kSkyW / 2 + 40, kSkyH / 2), 16 + 77) << "the disc's centre";
  EXPECT_EQ(at(kSkyW / 2 + 40 + 8, kSkyH / 2), 16 + 74) << "its rim";

  sun_at(40, pixels / 2);
  const int v = pixels - pixels / 2;
  sun_glare_draw();
  EXPECT_EQ(at(370, 190), 12 * v / pixels + 32);
  EXPECT_NEAR(at(370, 190) - 32, 6, 1);

  sun_at(20, 0);  // b = 64
  sun_glare_draw();
  EXPECT_EQ(at(100, 400), 63) << "white-out";
  sun_at(20, pixels / 2);  // b = 32
  sun_glare_draw();
  EXPECT_EQ(at(100, 400), 0);

  // A disc cut away entirely (a small window): the glare has nothing to scale by.
  sun_at(20, 0);
  g_sun_disc_pixels = 0;
  sun_glare_draw();
  EXPECT_EQ(at(100, 400), 0);
}

TEST_F(Sky, TheSunIsDrawnWhereTheSpaceSunProjectsAndLightsTheMeshes) {
  horizon_init();
  EXPECT_EQ(g_light_direction, &g_sun_camera);
  EXPECT_EQ(g_sun_direction, &g_stars[0]);
  // A camera looking straight at the fixed sun of space.
  Matrix34 facing;
  matrix_identity(&facing);
  matrix_rotate_z(&facing, -15152);
  matrix_rotate_y(&facing, 4187);
  Matrix34 view{};
  for (int k = 0; k < 3; ++k) {
    view.m[0][k] = facing.m[k][1];
    view.m[1][k] = facing.m[k][2];
    view.m[2][k] = facing.m[k][0];
  }
  g_settings[23] = 0;
  starfield_draw(view, 0);
  EXPECT_EQ(g_sun_visible, 1);
  EXPECT_NEAR(g_sun_screen[0], kSkyW / 2, 1);
  EXPECT_NEAR(g_sun_screen[1], kSkyH / 2, 1);
  EXPECT_GT(g_sun_disc_pixels, 150);
  EXPECT_GT(g_sun_camera.z, kFixedOne30 / 100 * 99);
}

TEST_F(Sky, APlanetSkyTurnsWithItsDayAndNotWithoutOne) {
  NavItem planet{};
  RegionRecord surface{};
  surface.surface_kind = 1;
  surface.planetary_item = &planet;
  Matrix34 view;
  matrix_identity(&view);
  Matrix34 m;
  for (int32_t minutes : {0, 360, 720, 1440 + 360, -1080}) {
    g_game_minutes = minutes;
    sky_matrix(&surface, 1, &m, view);
    EXPECT_EQ(g_stars[0].z, -kFixedOne30);
    // The sun (0, 0, -1) turned about x by the day: up at a quarter of it, down at midnight.
    const Vec3 s = vec_rotate(g_stars[0], m);
    const double angle = 2 * M_PI * (((minutes % 1440) + 1440) % 1440) / 1440.0;
    EXPECT_NEAR(s.y / double(kFixedOne30), std::sin(angle), 1e-3) << minutes;
    EXPECT_NEAR(s.z / double(kFixedOne30), -std::cos(angle), 1e-3) << minutes;
  }
  surface.planetary_item = nullptr;  // no day length: no turn
  g_game_minutes = 360;
  sky_matrix(&surface, 1, &m, view);
  EXPECT_EQ(std::memcmp(&m, &view, sizeof m), 0);
}

}  // namespace
