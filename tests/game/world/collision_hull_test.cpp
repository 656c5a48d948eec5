// A shot or a fighter against the capital ship's hull: the swept spheres find the contact and
// the ship's polygons, seen in its own frame, say where it struck, whichever way the ship lies.
#include <gtest/gtest.h>

#include <memory>

#include "collision_fixture.h"

namespace {

class HullHits : public ShipCollisionSpace {};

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

// Two ships bump only where the smaller one's move meets the larger one's polygons: a fighter
// inside the capital ship's bounding sphere but clear of its hull flies on, one that reaches
// the hull bounces off the point where its line meets it. The list order decides which of the
// two the sweep takes first, so each case runs in both orders.
TEST_F(HullHits, AFighterBumpsTheCapitalShipOnlyOnItsHull) {
  struct Case {
    const char* what;
    Vec3 nose;      // the capital ship's nose direction
    Vec3 from, to;  // the fighter's move, from the ship's centre
    int axis;       // the one along which the fighter moves
    int32_t struck; // where along it the hull is met, from the centre; 0 when it is not
  };
  const Vec3 along_x{1000, 0, 0};
  const Case cases[] = {
      {"nose-on, into the nose", {0, 1000, 0}, {37, 4000, 23}, {37, 2000, 23}, 1, 3000},
      {"nose-on, alongside the nose", {0, 1000, 0}, {1200, 3500, 23}, {1200, 1500, 23}, 1, 0},
      {"from behind, into the tail", {0, -1000, 0}, {37, 4000, 23}, {37, 2000, 23}, 1, 3000},
      {"from behind, alongside the tail", {0, -1000, 0}, {1200, 3500, 23}, {1200, 1500, 23}, 1, 0},
      {"broadside, into the side", along_x, {37, 2000, 23}, {37, 300, 23}, 1, 584},
      {"broadside, short of the side", along_x, {37, 3000, 23}, {37, 1200, 23}, 1, 0},
      {"from above, into the top", along_x, {37, 23, 2000}, {37, 23, 200}, 2, 433},
      {"from above, short of the top", along_x, {37, 23, 3000}, {37, 23, 1200}, 2, 0},
  };
  Vec3 at{100000, -50000, 20000};
  for (const Case& c : cases) {
    for (const bool fighter_first : {true, false}) {
      SCOPED_TRACE(::testing::Message() << c.what << (fighter_first ? ", fighter first" : ", capital ship first"));
      // A fresh pair for each run, far from the pairs before, at the tail of the list.
      at.x += 1000000;
      DynamicObject* fighter = nullptr;
      DynamicObject* ship = nullptr;
      const Vec3 move = vec_sub(c.to, c.from);
      if (fighter_first) fighter = spawn("STINGRAY", at, move);
      ship = spawn("DREADHULL", at, c.nose);
      if (!fighter_first) fighter = spawn("STINGRAY", at, move);
      ASSERT_EQ(ship->radius, 3059);
      ASSERT_LE(4 * fighter->radius, ship->radius) << "small enough for the hull's polygons to decide";
      ship->frame_start_position = ship->previous_position = ship->position = at;
      fighter->frame_start_position = vec_add(at, c.from);
      fighter->previous_position = fighter->position = vec_add(at, c.to);
      fighter->velocity = Vec3{move.x * 10, move.y * 10, move.z * 10};
      const Vec3 approach = fighter->velocity;
      g_last_hit_point = Vec3{};

      collision_sweep(&region_, fighter_first ? fighter : ship, nullptr);

      if (c.struck == 0) {
        EXPECT_EQ(fighter->touched, nullptr) << "flew on";
        EXPECT_EQ(ship->touched, nullptr);
        for (int k = 0; k < 3; ++k) EXPECT_EQ((&fighter->velocity.x)[k], (&approach.x)[k]);
        continue;
      }
      EXPECT_EQ(fighter->touched, ship) << "bumped";
      EXPECT_EQ(ship->touched, fighter);
      const Vec3 hit = vec_sub(g_last_hit_point, at);
      EXPECT_NEAR((&hit.x)[c.axis], c.struck, 16) << "on the hull";
      for (int k = 0; k < 3; ++k) {
        if (k != c.axis) {
          EXPECT_NEAR((&hit.x)[k], (&c.from.x)[k], 8) << "on the fighter's line";
        }
      }
      EXPECT_LT(int64_t{(&fighter->velocity.x)[c.axis]} * (&approach.x)[c.axis], 0) << "bounced back";
    }
  }
}

}  // namespace
