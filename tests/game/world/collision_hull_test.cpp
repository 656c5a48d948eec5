// A shot against the capital ship's hull: the swept spheres find the contact and the ship's
// polygons, seen in its own frame, say where the shot struck, whichever way the ship lies.
#include <gtest/gtest.h>

#include <memory>

#include "space_fixture.h"
#include "world/collision.h"

namespace {

class HullHits : public StarterSpace {
 protected:
  void SetUp() override {
    StarterSpace::SetUp();
    g_last_hit_point = Vec3{};
    g_pending_hit_mark = nullptr;
  }
  void TearDown() override {
    g_pending_hit_mark = nullptr;
    StarterSpace::TearDown();
  }
};

// The capital ship (a six-sided prism 6000 long, 1200 wide and 1000 high about its nose axis,
// radius 3059) stands away from the origin; a shot of radius 40 crosses 2000 units toward its
// centre in one frame, 37 and 23 off the centre line so that it meets a face, not an edge.
TEST_F(HullHits, AShotThroughTheHullStrikesItWhateverItsAttitude) {
  struct Case {
    const char* what;
    Vec3 nose;      // the ship's nose direction
    Vec3 from, to;  // the shot's move, from the ship's centre
    int axis;       // the one along which the shot moves
    int32_t struck; // where along it the hull is met, from the centre
  };
  const Vec3 along_x{1000, 0, 0};
  const Case cases[] = {
      {"nose-on", {0, 1000, 0}, {37, 4000, 23}, {37, 2000, 23}, 1, 3000},
      {"from behind", {0, -1000, 0}, {37, 4000, 23}, {37, 2000, 23}, 1, 3000},
      {"nose-on from the other side", {-1000, 0, 0}, {-4000, 37, 23}, {-2000, 37, 23}, 0, -3000},
      {"broadside", along_x, {37, 2000, 23}, {37, 0, 23}, 1, 584},  // a side slanted to the ridge
      {"broadside from the other side", along_x, {37, -2000, 23}, {37, 0, 23}, 1, -584},
      {"from above", along_x, {37, 23, 2000}, {37, 23, 0}, 2, 433},
      {"from below", along_x, {37, 23, -2000}, {37, 23, 0}, 2, -433},
      {"nose up, from above", {0, 0, 1000}, {37, 23, 4000}, {37, 23, 2000}, 2, 3000},
  };
  const Vec3 at{100000, -50000, 20000};
  DynamicObject* ship = spawn("DREADHULL", at);
  ASSERT_EQ(ship->radius, 3059);
  auto owned = std::make_unique<Projectile>();
  Projectile* shot = owned.get();
  projectile_init(shot, &region_, type_of("LASER6"), nullptr);
  shot->radius = 40;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    object_place_facing(ship, at, vec_add(at, c.nose));
    ship->frame_start_position = ship->previous_position = ship->position = at;
    shot->frame_start_position = vec_add(at, c.from);
    shot->previous_position = shot->position = vec_add(at, c.to);
    g_last_hit_point = Vec3{};
    g_pending_hit_mark = nullptr;
    if (swept_sphere_test(ship, shot, 1) != 1) {
      ADD_FAILURE() << "passed by";
      continue;
    }
    EXPECT_EQ(g_pending_hit_mark, &g_hit_mark) << "struck on a face";
    const Vec3 hit = vec_sub(g_last_hit_point, at);
    // The placement's fixed-point rotation falls short of unit length by up to half a percent,
    // and the rotations keep multiples of 4.
    EXPECT_NEAR((&hit.x)[c.axis], c.struck, 16);
    for (int k = 0; k < 3; ++k) {
      if (k != c.axis) {
        EXPECT_NEAR((&hit.x)[k], (&c.from.x)[k], 8) << "on the shot's line";
      }
    }
  }
}

}  // namespace
