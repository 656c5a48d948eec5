// The hand-built polygons: 3D lines and their near-plane cut, a textured quad against the
// mapper's reference, weapon beam boxes in every direction, the tow beam's crawling texture,
// and the planet picture: kept while only the camera turns, redrawn when the eye's direction
// to the planet moves, drawn straight into the frame on request, without textures by its
// faces' colours, and shown on its square.
#include <gtest/gtest.h>

#include <cmath>

#include "gfx/gfx_links.h"
#include "render/backdrop.h"
#include "render/meshdraw.h"
#include "render/region_draw.h"
#include "render/scene.h"
#include "shell/mainloop.h"
#include "tests/game/render/planet_fixture.h"
#include "tests/game/render/scene_fixture.h"
#include "tests/game/render/tmap_fixture.h"
#include "world/mesh.h"
#include "world/objects.h"

namespace {

using namespace tmap_reference;

// Camera space is world space: the eye at the origin looking along z, x right, y up.
Matrix34 identity_view() {
  Matrix34 v;
  matrix_identity(&v);
  return v;
}

class Beams : public Tmap {
 protected:
  void SetUp() override {
    Tmap::SetUp();
    std::memcpy(sines_, g_sine_table, sizeof sines_);
    fill_sine_table();
    view_ = identity_view();
    g_view_offset = Vec3{};
  }
  void TearDown() override {
    g_tick_count = 0;
    g_view_offset = Vec3{};
    std::memcpy(g_sine_table, sines_, sizeof sines_);
    Tmap::TearDown();
  }
  static int drawn(uint8_t background = kBackground) {
    int n = 0;
    for (uint8_t p : picture()) n += p != background;
    return n;
  }
  Matrix34 view_;
  int32_t sines_[kSineTableEntries] = {};
};

TEST_F(Beams, ALineBehindDrawsNothingAndOneThroughTheNearPlaneIsCutThere) {
  struct Case {
    const char* what;
    Vec3 a, b;
    std::vector<int> lit, dark;  // columns of row 240
  } cases[] = {
      {"in front", {-1600, 0, 3200}, {1600, 0, 3200}, {161, 320, 479}, {150, 490}},
      {"wholly behind", {-1600, 0, -3200}, {1600, 0, -500}, {}, {160, 320, 480}},
      // Unclipped, its far end would project to the left of the centre.
      {"through the near plane", {0, 0, 1600}, {800, 0, -1600}, {321, 500, 630}, {200, 300}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clear(kBackground);
    draw_line_3d(g_screen_vertices, nullptr, view_, c.a, c.b, 77);
    for (int x : c.lit) EXPECT_EQ(g_screen_rows[240][x], 77) << x;
    for (int x : c.dark) EXPECT_EQ(g_screen_rows[240][x], kBackground) << x;
    for (int y : {200, 280})
      for (int x = 0; x < kW; ++x) ASSERT_EQ(g_screen_rows[y][x], kBackground) << "row " << y;
  }
}

// A quad facing the eye maps its bitmap as the mapper's reference does, pixel for pixel: 63
// texels over 126 pixels from a quarter pixel in, so that no sample lies near a texel's edge.
// The view's rotation is exactly 1.0, whose products keep coordinates that are multiples of 4.
TEST_F(Beams, AScreenParallelTexturedQuadEqualsTheReference) {
  Matrix34 exact;
  exact.m[0][0] = exact.m[1][1] = exact.m[2][2] = 0x40000000;
  Bitmap* t = noise_texture(kBitmapOpaque, false);
  const std::vector<uint8_t> before = picture();
  const Vec3 corners[4] = {{-2052, 212, 5120}, {-36, 212, 5120}, {-36, 2228, 5120}, {-2052, 2228, 5120}};
  draw_textured_quad(nullptr, exact, t, corners);
  const Polygon p = project({{-2052, 212, 5120, 0, 63 << 16},
                             {-36, 212, 5120, 63 << 16, 63 << 16},
                             {-36, 2228, 5120, 63 << 16, 0},
                             {-2052, 2228, 5120, 0, 0}});
  expect_same_picture(picture(), reference_picture(p, t, {4, false, 32, 0, true}, before));
}

// The box's four sides stand a half width off the beam on two axes square to it; a beam along
// z or y takes x for the axis it would lose, so that seen end-on it is a hollow square.
TEST_F(Beams, ABeamBoxIsASquareTubeWhateverItsDirection) {
  struct Case {
    const char* what;
    Vec3 from, to;
    std::vector<std::pair<int, int>> lit, dark;
  } cases[] = {
      {"across", {-400, 0, 1000}, {400, 0, 1000}, {{320, 240}, {320, 210}, {200, 270}}, {{320, 200}, {320, 280}}},
      {"upward", {0, -400, 1000}, {0, 400, 1000}, {{320, 240}, {290, 240}, {346, 120}}, {{280, 240}, {360, 240}}},
      // End-on: the near end 32 pixels out, the far one 10; hollow within.
      {"along z", {0, 0, 1000}, {0, 0, 3000}, {{340, 240}, {300, 240}, {320, 220}, {320, 260}}, {{320, 240}, {360, 240}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clear(kBackground);
    draw_beam_box(g_screen_vertices, nullptr, view_, c.from, c.to, 100, 0x90);
    for (auto [x, y] : c.lit) EXPECT_EQ(g_screen_rows[y][x], 0x90) << x << "," << y;
    for (auto [x, y] : c.dark) EXPECT_EQ(g_screen_rows[y][x], kBackground) << x << "," << y;
  }
}

// The tow beam's v runs from h - 1 plus 16 texels a tick, wrapping at the bitmap's height,
// in unsigned arithmetic.
TEST_F(Beams, TheTowBeamsTextureCrawls16TexelsATick) {
  Bitmap* cloud = noise_texture(kBitmapCloud, true, 64, 64);
  struct Case {
    int32_t tick;
    int crawl;
  } cases[] = {{0, 0}, {1, 16}, {3, 48}, {4, 0}, {5, 16}, {-1, 48}};
  for (const Case& c : cases) {
    g_tick_count = c.tick;
    clear(kBackground);
    draw_tow_beam(g_screen_vertices, nullptr, view_, Vec3{-300, 0, 1000}, Vec3{300, 0, 1000}, 60, 60, 0, cloud);
    EXPECT_EQ(g_screen_vertices[0].v, (63 + c.crawl) << 16) << c.tick;
    EXPECT_EQ(g_screen_vertices[2].v, (1 + c.crawl) << 16) << c.tick;
    EXPECT_GT(drawn(), 1000) << c.tick;
  }
  clear(kBackground);
  draw_tow_beam(g_screen_vertices, nullptr, view_, Vec3{-300, 0, 1000}, Vec3{300, 0, 1000}, 60, 60, 0, nullptr);
  EXPECT_EQ(drawn(), 0) << "no cloud bitmap yet: nothing shows";
}

// ---- the planet picture ----

constexpr int32_t kPlanetAway = 25000000;

class PlanetPicture : public PlanetFiles {
 protected:
  void SetUp() override {
    PlanetFiles::SetUp();
    gl_open();
    clipper_reset();
    g_view_window = kView;
    identity_colour_tables();
    std::memset(g_colour_level, 0, sizeof g_colour_level);  // a glow leaves the colours as they are
    region_draw_reset();
    g_settings[kSettingPlanetShading] = 0;
    g_settings[kSettingPlanetTextures] = 1;
    // A surface of many colours.
    std::vector<uint8_t> plt(kPltBytes);
    for (size_t i = 0; i < plt.size(); ++i) plt[i] = uint8_t(100 + i % 50);
    write_ste("T.PLT", plt);
    planet_init(kPlanetRadius);
    surface_.planet_texture = "T";
    surface_.parent = &space_;
    destinations_[0] = &surface_;
    item_.type = 1;
    item_.destinations = destinations_;
    item_.destination_count = 1;
    item_.inner_shell = 100;
    item_.outer_shell = 130;
    space_.nav_items = &item_;
    space_.nav_count = 1;
    space_.first_location_id = 10;
    planet_.object_type = 10;
    planet_.region = &space_;
    place(Vec3{0, 0, kPlanetAway});
    view_ = identity_view();
    g_view_offset = Vec3{};
  }
  void TearDown() override {
    g_planet_direct = 0;
    g_view_offset = Vec3{};
    region_draw_reset();
    clipper_reset();
    gl_close();
    PlanetFiles::TearDown();
  }
  void place(const Vec3& at) {
    planet_.position = at;
    matrix_identity(&planet_.placement);
    matrix_set_column(&planet_.placement, 3, at.x, at.y, at.z);
  }
  // One frame's planet as the region pass draws it: the eye at `eye`, the view turned by the
  // camera's rotation `turn` (world to camera).
  void frame(const Vec3& eye, const Matrix34& turn, uint8_t sky = 0) {
    g_view_offset = eye;
    view_ = turn;
    const Vec3 t = vec_negate(vec_rotate(eye, turn));
    matrix_set_column(&view_, 3, t.x, t.y, t.z);
    planet_.view_position = vec_add(vec_rotate(planet_.position, view_), t);
    std::memset(g_frame_buffer, sky, size_t(kScreenWidth) * kScreenHeight);
    planet_draw_in_frame(view_, &planet_, g_screen_vertices, 0, nullptr, g_screen_vertices);
  }
  // The camera's turn that looks from the eye straight at the planet.
  Matrix34 facing(const Vec3& eye) const {
    Matrix34 axes, turn;
    matrix_from_direction(&axes, vec_normalize(vec_sub(planet_.position, eye)));
    for (int r = 0; r < 3; ++r) {
      const Vec3 axis = matrix_column(axes, (r + 1) % 3);
      turn.m[r][0] = axis.x, turn.m[r][1] = axis.y, turn.m[r][2] = axis.z, turn.m[r][3] = 0;
    }
    return turn;
  }
  static int lit(const std::vector<uint8_t>& pixels) {
    int n = 0;
    for (uint8_t p : pixels) n += p != 0;
    return n;
  }
  static std::vector<uint8_t> frame_pixels() { return picture(); }
  static std::vector<uint8_t> picture_pixels() {
    return {g_planet_picture->rows[0], g_planet_picture->rows[0] + kPlanetPictureSize * kPlanetPictureSize};
  }
  // A mark in the picture's corner, which the planet never reaches: gone once it is redrawn.
  static void mark() { g_planet_picture->rows[0][0] = 99; }
  static bool marked() { return g_planet_picture->rows[0][0] == 99; }

  RegionRecord space_{}, surface_{};
  RegionRecord* destinations_[1] = {};
  NavItem item_{};
  SpaceObject planet_;
  Matrix34 view_;
};

TEST_F(PlanetPicture, TheSquareShowsThePlanetAtItsPlaceAndSize) {
  frame(Vec3{}, identity_view());
  EXPECT_GT(lit(picture_pixels()), 40000) << "the planet fills most of its picture";
  const std::vector<uint8_t> f = frame_pixels();
  // The square's half side: 36/32 of the radius at the planet's depth, 60 pixels.
  const int half = int(std::lround(4194304.0 * 36 / 32 * 320 / kPlanetAway));
  int left = kW, right = -1, top = kH, bottom = -1;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      if (f[size_t(y) * kW + x]) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
  EXPECT_GE(left, 320 - half);
  EXPECT_LE(right, 320 + half);
  EXPECT_GE(top, 240 - half);
  EXPECT_LE(bottom, 240 + half);
  EXPECT_GT(right - left, 2 * half * 9 / 10) << "the disc nearly fills the square";
  EXPECT_NE(f[240 * kW + 320], 0);
}

// The planet's picture is a square at the planet, its sky round the disc let through: a ring
// reaches beyond it (130 per cent of the radius against the square's 112.5), so it is drawn
// round the square, not into the picture, where the square's edges would cut it (seen from
// above its plane, and nearly along it). Without a ring the square round the disc shows the
// sky behind it, a nebula's colours here, and nothing black.
TEST_F(PlanetPicture, TheRingReachesBeyondTheSquareWhichShowsTheSkyRoundTheDisc) {
  constexpr uint8_t kSky = 77;
  for (int c = 1; c < 256; ++c) g_colour_level[c] = c == kSky ? 20 : 40;  // the ring outshines the sky
  struct View {
    const char* what;
    double k;  // the eye's height over the ring's plane, against its distance along it
  } views[] = {{"above the ring", 0.6}, {"nearly along it", 0.05}};
  for (const View& v : views) {
    SCOPED_TRACE(v.what);
    const Vec3 eye{0, -kPlanetAway, kPlanetAway - int32_t(kPlanetAway * v.k)};
    const double away = kPlanetAway * std::sqrt(1 + v.k * v.k);
    const int half = int(std::lround(4194304.0 * 36 / 32 * 320 / away));
    for (int ring : {1, 0}) {
      item_.outer_shell = ring ? 130 : 100;
      planet_textures_invalidate();
      frame(eye, facing(eye), kSky);
      const std::vector<uint8_t> f = frame_pixels();
      int beyond = 0, black = 0, sky_in_corners = 0;
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
          const uint8_t p = f[size_t(y) * kW + x];
          black += p == 0;
          const int dx = x - 320, dy = y - 240;
          const bool outside = std::abs(dx) > half + 2 || std::abs(dy) > half + 2;
          beyond += outside && p != kSky;
          if (!outside && dx * dx + dy * dy > (half + 2) * (half + 2)) sky_in_corners += p == kSky;
        }
      EXPECT_EQ(black, 0) << "ring " << ring;
      if (ring) {
        EXPECT_GT(beyond, 20) << "the ring beyond the square";
      } else {
        EXPECT_EQ(beyond, 0);
        EXPECT_GT(sky_in_corners, half * half / 2) << "the corners show the sky";
      }
    }
  }
}

// Seen from above the ring's plane, the ring's near half crosses the disc in front of the
// planet and its far half goes behind it: against the same frame without a ring, the disc's
// pixels differ on the side toward the eye and nowhere on the side away from it.
TEST_F(PlanetPicture, TheRingsNearHalfCrossesTheDiscAndItsFarHalfGoesBehindIt) {
  scrambled_tables();  // the ring's glow changes what lies behind it
  const double k = 0.26;
  const Vec3 eye{0, -kPlanetAway, kPlanetAway - int32_t(kPlanetAway * k)};
  const double away = kPlanetAway * std::sqrt(1 + k * k);
  const int radius = int(4194304.0 * 320 / away) - 2;  // the disc, short of its limb
  std::vector<uint8_t> frames[2];
  for (int ring : {0, 1}) {
    item_.outer_shell = ring ? 130 : 100;
    planet_textures_invalidate();
    frame(eye, facing(eye));
    frames[ring] = frame_pixels();
  }
  // In this view the near half crosses the disc above its centre.
  int near_side = 0, far_side = 0;
  for (int y = 240 - radius; y <= 240 + radius; ++y)
    for (int x = 320 - radius; x <= 320 + radius; ++x) {
      const int dx = x - 320, dy = y - 240;
      if (dx * dx + dy * dy > radius * radius || std::abs(dy) < 2) continue;
      const size_t i = size_t(y) * kW + x;
      (dy < 0 ? near_side : far_side) += frames[0][i] != frames[1][i];
    }
  EXPECT_GT(near_side, radius * 4) << "the near half across the disc";
  EXPECT_EQ(far_side, 0) << "the far half behind the disc";
}

// The picture is drawn again only when the direction from the eye to the planet moves by
// 0.63 degrees or more, to the far side included; turning alone keeps it.
TEST_F(PlanetPicture, TurningKeepsThePictureAndMovingTheEyeRedrawsIt) {
  frame(Vec3{}, identity_view());
  Matrix34 turned = identity_view();
  matrix_rotate_y(&turned, 0x300);
  matrix_rotate_x(&turned, -0x200);
  const double tan_03 = std::tan(0.3 * M_PI / 180), tan_1 = std::tan(1.0 * M_PI / 180);
  struct Step {
    const char* what;
    Vec3 eye;
    const Matrix34* turn;
    bool redrawn;
  } steps[] = {
      {"the camera turns", Vec3{}, &turned, false},
      {"the eye moves 0.3 degrees", Vec3{int32_t(kPlanetAway * tan_03), 0, 0}, &turned, false},
      {"the eye moves 1 degree", Vec3{int32_t(kPlanetAway * tan_1), 0, 0}, &turned, true},
      // Exactly opposite: the same line of sight, the magnitude of the cosine unchanged.
      {"the eye goes round to the far side", Vec3{-int32_t(kPlanetAway * tan_1), 0, 2 * kPlanetAway}, &turned, true},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    mark();
    frame(s.eye, *s.turn);
    EXPECT_EQ(!marked(), s.redrawn);
  }
  // What else makes the next frame draw it again.
  mark();
  planet_textures_invalidate();
  frame(steps[3].eye, turned);
  EXPECT_FALSE(marked()) << "invalidated";
  mark();
  g_settings[kSettingPlanetTextures] = 0;
  frame(steps[3].eye, turned);
  EXPECT_FALSE(marked()) << "planet textures switched";
  mark();
  item_.outer_shell = 150;
  frame(steps[3].eye, turned);
  EXPECT_FALSE(marked()) << "the ring moved";
}

// With g_planet_direct the planet goes into the frame every frame; the picture is left alone.
TEST_F(PlanetPicture, DirectPlanetsAreDrawnEveryFrameAndThePictureIsNotUsed) {
  g_planet_direct = 1;
  item_.outer_shell = 100;  // no ring round the limb
  mark();
  for (int n = 0; n < 3; ++n) {
    frame(Vec3{}, identity_view());
    EXPECT_GT(lit(frame_pixels()), 5000) << n;
  }
  EXPECT_TRUE(marked());
  // Drawn at its size: the radius 4,194,304 at 25,000,000 is 54 pixels; the limb a little more.
  EXPECT_NE(frame_pixels()[240 * kW + 320 + 50], 0);
  EXPECT_EQ(frame_pixels()[240 * kW + 320 + 62], 0);
}

// Without planet textures the faces are filled by their colour (40 through the shade table);
// with them, the texture's colours.
TEST_F(PlanetPicture, WithoutTexturesThePlanetShowsItsFacesColour) {
  for (int textures : {0, 1}) {
    g_settings[kSettingPlanetTextures] = int16_t(textures);
    item_.outer_shell = 100;  // no ring over the faces
    frame(Vec3{}, identity_view());
    int forty = 0, surface = 0;
    for (uint8_t p : picture_pixels()) {
      forty += p == 40;
      surface += p >= 100 && p < 150;
    }
    if (textures) {
      EXPECT_EQ(forty, 0);
      EXPECT_GT(surface, 40000);
    } else {
      EXPECT_GT(forty, 40000);
      EXPECT_EQ(surface, 0);
    }
  }
}

// Equal ring radii hide the ring's faces; different ones show them, translucent, round the
// picture.
TEST_F(PlanetPicture, EqualRingRadiiHideTheRing) {
  // Seen from above the ring's plane, where its near side crosses the planet.
  const Vec3 eye{0, -kPlanetAway, kPlanetAway - int32_t(kPlanetAway * 0.26)};
  auto ring_faces_visible = [] {
    int n = 0;
    for (const RenderItem* f = g_planet_mesh->elements; f; f = f->next)
      n += (f->flags & kFaceDoubleSided) && (f->flags & kFaceVisible);
    return n;
  };
  scrambled_tables();  // the ring's glow changes what lies behind it
  item_.inner_shell = item_.outer_shell = 100;
  frame(eye, facing(eye));
  EXPECT_EQ(ring_faces_visible(), 0);
  const std::vector<uint8_t> bare = frame_pixels();
  item_.outer_shell = 130;
  frame(eye, facing(eye));
  EXPECT_GT(ring_faces_visible(), 10);
  EXPECT_NE(frame_pixels(), bare);
}

// A list start near the end of the draw list draws what fits and no more.
TEST_F(PlanetPicture, TheSpheresFacesAreCutAtTheDrawListsEnd) {
  g_view_offset = Vec3{};
  planet_.view_position = planet_.position;
  planet_draw(view_, &planet_, g_screen_vertices, kDrawListEntries - 20);
  const int some = lit(picture_pixels());
  EXPECT_GT(some, 0);
  planet_textures_invalidate();
  planet_draw(view_, &planet_, g_screen_vertices, 0);
  EXPECT_GT(lit(picture_pixels()), some);
}

}  // namespace
