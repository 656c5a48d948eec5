#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "render/animate.h"
#include "ship/setupcfg.h"
#include "shell/startup.h"
#include "collision_fixture.h"
#include "space_fixture.h"
#include "world/collision.h"
#include "world/combat.h"
#include "world/dynamic.h"
#include "world/objects.h"
#include "tests/debug_log.h"

namespace {

class Collisions : public ShipCollisionSpace {
 protected:
  void TearDown() override {
    close_log();
    for (Mesh* m : meshes_) mesh_free(m);
    for (Projectile* p : loose_) delete p;
    ShipCollisionSpace::TearDown();
  }
  // Where an object was at the start and the end of the frame's move.
  static void moved(Projectile* o, const Vec3& from, const Vec3& to) {
    o->frame_start_position = from;
    o->previous_position = to;
    o->position = to;
    for (int i = 0; i < 3; ++i) o->placement.m[i][3] = (&to.x)[i];
  }
  DynamicObject* ship(const char* cls, int32_t radius, const Vec3& from, const Vec3& to) {
    DynamicObject* o = spawn(cls, from);
    matrix_identity(&o->placement);
    o->radius = radius;
    moved(o, from, to);
    return o;
  }
  Projectile* shot(const char* cls, int32_t radius, const Vec3& from, const Vec3& to) {
    auto* p = new Projectile;
    projectile_init(p, &region_, type_of(cls), nullptr);
    object_place_facing(p, from, vec_add(from, Vec3{0x100000, 0, 0}));
    p->radius = radius;
    p->life_ms = 5000;
    moved(p, from, to);
    EXPECT_TRUE(region_add_projectile(&region_, p));
    return p;
  }
  // A projectile that no region holds (the mover of a face test).
  Projectile* mover(int32_t radius, const Vec3& from, const Vec3& to) {
    auto* p = new Projectile;
    projectile_init(p, &region_, type_of("LASER6"), nullptr);
    p->radius = radius;
    moved(p, from, to);
    loose_.push_back(p);
    return p;
  }

  void open_log() {
    g_log_file = std::tmpfile();
    g_log_level = 0;
  }
  std::string log_text() { return debug_log_text(); }
  void close_log() {
    if (g_log_file) std::fclose(g_log_file);
    g_log_file = nullptr;
  }
  // The damage of each "unit hit" line of the log, in order.
  std::vector<int> hits() {
    std::vector<int> units;
    const std::string text = log_text();
    for (size_t at = 0; (at = text.find(" unit hit on ", at)) != std::string::npos; at += 1) {
      size_t begin = text.rfind('\n', at);
      begin = begin == std::string::npos ? 0 : begin + 1;
      units.push_back(std::stoi(text.substr(begin, at - begin)));
    }
    return units;
  }

  std::vector<Mesh*> meshes_;
  std::vector<Projectile*> loose_;
};

// ---- the swept-sphere test ----

TEST_F(Collisions, SweptSpheresMeetOnTheirClosestApproach) {
  // Two ships of radius 600: R = 1200, and 800 (2R / 3) between two dynamic objects.
  struct Case {
    const char* what;
    Vec3 a_from, a_to, b_from, b_to;
    int contact;
  };
  const Case cases[] = {
      {"through each other in one frame", {-1000, 0, 0}, {1000, 0, 0}, {1000, 0, 0}, {-1000, 0, 0}, 1},
      {"past each other, ends 2000 apart but 700 at the closest", {-1000, 700, 0}, {1000, 700, 0}, {0, 0, 0}, {0, 0, 0}, 1},
      {"past each other 900 apart at the closest", {-1000, 900, 0}, {1000, 900, 0}, {0, 0, 0}, {0, 0, 0}, 0},
      {"no relative motion, 750 apart", {0, 0, 0}, {5000, 0, 0}, {750, 0, 0}, {5750, 0, 0}, 1},
      {"no relative motion, 850 apart", {0, 0, 0}, {5000, 0, 0}, {850, 0, 0}, {5850, 0, 0}, 0},
      {"started together, ends beyond 2R", {0, 0, 0}, {-1300, 0, 0}, {0, 0, 0}, {1300, 0, 0}, 0},
      {"started together, ends beyond 4R", {0, 0, 0}, {-2500, 0, 0}, {0, 0, 0}, {2500, 0, 0}, 0},
      {"moving apart from a touch", {0, 0, 0}, {-1100, 0, 0}, {0, 0, 0}, {1100, 0, 0}, 1},
  };
  for (const Case& c : cases) {
    DynamicObject* a = ship("STINGRAY", 600, c.a_from, c.a_to);
    DynamicObject* b = ship("NIGHTWING", 600, c.b_from, c.b_to);
    EXPECT_EQ(swept_sphere_test(a, b, 0), c.contact) << c.what;
    object_vanish(a);
    object_vanish(b);
    region_purge(&region_, 1);
  }
}

TEST_F(Collisions, AShotIsTestedAgainstTheWholeSumOfTheRadii) {
  // A projectile keeps R = 600 + 100 (no two-thirds), and the hit point is where A met it.
  DynamicObject* a = ship("STINGRAY", 600, {0, 0, 0}, {0, 0, 0});
  Projectile* near = shot("LASER6", 100, {650, -500, 0}, {650, 500, 0});
  Projectile* far = shot("LASER6", 100, {750, -500, 0}, {750, 500, 0});
  EXPECT_EQ(swept_sphere_test(a, near, 1), 1);
  EXPECT_EQ(g_last_hit_point.x, 650);
  EXPECT_EQ(g_last_hit_point.y, 0);
  EXPECT_EQ(swept_sphere_test(a, far, 1), 0);
}

TEST_F(Collisions, AShipBesideAStationDocksWithoutAFaceTest) {
  const int32_t rs = 3000, rc = 300;
  // 2 (rs + rc + 50000) / 3 = 35533: a contact at 35000, none at 36000; without the
  // allowance 35000 would be far out of reach.
  DynamicObject* station = ship("STATION", rs, {0, 0, 0}, {0, 0, 0});
  ASSERT_TRUE(object_is_dock_station(station));
  EXPECT_FALSE(object_is_dock_station(ship("BASE", rs, {0, 0, 0}, {0, 0, 0})));
  DynamicObject* craft = ship("INTERCEPTOR", rc, {35000, 0, 0}, {35000, 0, 0});
  EXPECT_EQ(swept_sphere_test(craft, station, 1), 1);
  EXPECT_EQ(g_pending_hit_mark, nullptr) << "no polygons for a docking contact";
  EXPECT_EQ(g_last_hit_point.x, 0);
  EXPECT_EQ(swept_sphere_test(station, craft, 1), 1) << "either way round";
  moved(craft, {36000, 0, 0}, {36000, 0, 0});
  EXPECT_EQ(swept_sphere_test(craft, station, 1), 0);
}

// ---- the face test on a cube ----

// A cube of half side `half` world units, its faces wound and normals pointing inward as the
// model builder makes them, plus any extra quads (x = const planes facing +x).
Mesh* make_cube(int32_t half, const std::vector<int32_t>& extra_x_planes, bool bad_first = false) {
  Mesh* m = mesh_new();
  const int16_t h = static_cast<int16_t>(half * 32 / 2);  // vertex shift 1
  m->vertex_shift = 1;
  std::vector<MeshPoint> pts;
  for (int i = 0; i < 8; ++i)
    pts.push_back(MeshPoint{static_cast<int16_t>(i & 1 ? h : -h), static_cast<int16_t>(i & 2 ? h : -h),
                            static_cast<int16_t>(i & 4 ? h : -h)});
  for (int32_t x : extra_x_planes) {
    const int16_t px = static_cast<int16_t>(x * 32 / 2);
    for (int i = 0; i < 4; ++i)
      pts.push_back(MeshPoint{px, static_cast<int16_t>(i & 1 ? h : -h), static_cast<int16_t>(i & 2 ? h : -h)});
  }
  MeshPoint* out = mesh_alloc_points(m, static_cast<int>(pts.size()));
  for (size_t i = 0; i < pts.size(); ++i) out[i] = pts[i];
  auto add = [&](std::vector<int16_t> corners, const int16_t normal[3]) {
    // Counter-clockwise about the normal.
    auto p = [&](int i) { return pts[static_cast<size_t>(corners[static_cast<size_t>(i)])]; };
    const double ax = p(1).x - p(0).x, ay = p(1).y - p(0).y, az = p(1).z - p(0).z;
    const double bx = p(2).x - p(1).x, by = p(2).y - p(1).y, bz = p(2).z - p(1).z;
    const double turn = normal[0] * (ay * bz - az * by) + normal[1] * (az * bx - ax * bz) + normal[2] * (ax * by - ay * bx);
    if (turn < 0) std::swap(corners[1], corners[3]);
    MeshFace* f = mesh_add_face(m, 5, false, 0);
    f->flags = kFaceClosed;
    for (int i = 0; i < 4; ++i) f->indices[i] = corners[static_cast<size_t>(i)];
    f->indices[4] = corners[0];
    for (int k = 0; k < 3; ++k) f->normal[k] = normal[k];
    return f;
  };
  const int16_t px[3] = {32767, 0, 0};
  if (bad_first) {
    MeshFace* f = add({0, 2, 6, 4}, px);
    f->indices[2] = 200;  // beyond the points
  }
  for (size_t k = 0; k < extra_x_planes.size(); ++k) {
    const int16_t b = static_cast<int16_t>(8 + 4 * k);
    add({b, static_cast<int16_t>(b + 1), static_cast<int16_t>(b + 3), static_cast<int16_t>(b + 2)}, px);
  }
  // The six sides: corners by bit (x 1, y 2, z 4), inward normals.
  for (int axis = 0; axis < 3; ++axis)
    for (int side = 0; side < 2; ++side) {
      std::vector<int16_t> corners;
      for (int i = 0; i < 8; ++i)
        if (((i >> axis) & 1) == side) corners.push_back(static_cast<int16_t>(i));
      std::swap(corners[2], corners[3]);  // around the square, not across it
      int16_t n[3] = {0, 0, 0};
      n[axis] = side ? -32767 : 32767;
      add(corners, n);
    }
  return m;
}

TEST_F(Collisions, TheNearestFrontFaceOfACubeIsStruck) {
  Mesh* cube = make_cube(1000, {});
  meshes_.push_back(cube);
  DynamicObject* target = ship("STATION", 3000, {50000, 0, 0}, {50000, 0, 0});
  target->model = cube;
  const Vec3 origin{50000, 0, 0};

  // Straight through along +x at y 300, z 200: in through the -x side, out through the +x side
  // (a back face, never chosen).
  Projectile* m = mover(10, {47000, 300, 200}, {53000, 300, 200});
  ASSERT_EQ(hit_face_test(target, m, origin, 0), 1);
  // Fixed-point rotations keep multiples of 4: a few units off at most.
  EXPECT_NEAR(g_last_hit_point.x, 49000, 8);
  EXPECT_NEAR(g_last_hit_point.y, 300, 8);
  EXPECT_NEAR(g_last_hit_point.z, 200, 8);
  ASSERT_EQ(g_pending_hit_mark, &g_hit_mark);
  const HitFace& mark = g_hit_mark;
  EXPECT_EQ(mark.flags, 0x1000040cu);
  EXPECT_EQ(mark.lifetime_ms, 1500);
  EXPECT_EQ(mark.radius, 3000 / 8);
  EXPECT_EQ(mark.colour, 2) << "a found hit shows the shield flash";
  EXPECT_EQ(mark.shade, 32);
  ASSERT_EQ(mark.count, 5);
  EXPECT_EQ(mark.indices[0], 0);
  EXPECT_EQ(mark.indices[3], 3);
  EXPECT_EQ(mark.indices[4], 0);
  EXPECT_EQ(mark.texture, -1);
  EXPECT_EQ(mark.uv[0].u, 0);
  EXPECT_EQ(mark.uv[2].u, g_anim_table[2].frame_width - 1);
  EXPECT_EQ(mark.uv[2].v, g_anim_table[2].frame_height - 1);
  EXPECT_EQ(mark.normal[0], 32767);
  EXPECT_EQ(mark.normal[1], 0);
  EXPECT_NEAR(mark.position.x, -1000 * 32, 12 * 32) << "in the target's model units";
  EXPECT_NEAR(mark.position.y, 300 * 32, 12 * 32);
  // The two axes lie in the face, at right angles, each as long as the mark's radius.
  const Vec3 u = mark.axis_u, v = mark.axis_v;
  EXPECT_EQ(u.x, 0);
  EXPECT_EQ(v.x, 0);
  EXPECT_NEAR(std::hypot(u.y, u.z), 375, 2);
  EXPECT_NEAR(std::hypot(v.y, v.z), 375, 2);
  EXPECT_NEAR(double(u.y) * v.y + double(u.z) * v.z, 0, 1000);

  // Forced: the hit texture.
  ASSERT_EQ(hit_face_test(target, m, origin, 1), 1);
  EXPECT_EQ(g_hit_mark.colour, 27);

  // From inside outward only a back face lies on the path: it passes by.
  g_pending_hit_mark = nullptr;
  moved(m, {50000, 300, 200}, {53000, 300, 200});
  EXPECT_EQ(hit_face_test(target, m, origin, 0), 0);
  EXPECT_EQ(g_pending_hit_mark, nullptr);
  // In the plane of the -x side, across it: a parallel face gives no crossing.
  for (RenderItem* f = cube->elements; f; f = f->next)
    if (static_cast<MeshFace*>(f)->normal[0] != 32767) f->flags |= 0x100;
  moved(m, {49000, -3000, 0}, {49000, 3000, 0});
  EXPECT_EQ(hit_face_test(target, m, origin, 0), 0);
  moved(m, {47000, 0, 0}, {53000, 0, 0});
  EXPECT_EQ(hit_face_test(target, m, origin, 0), 1) << "the same face across its plane";
}

TEST_F(Collisions, TheNearerOfTwoCrossingsWinsWhateverTheFaceOrder) {
  // A second front face inside at x = 500 comes first in the face list; the side at -1000 is
  // nearer to a mover coming from -x, the inner face to one coming back from +x... which
  // meets only back faces and the inner one.
  Mesh* cube = make_cube(1000, {500});
  meshes_.push_back(cube);
  DynamicObject* target = ship("STATION", 3000, {0, 0, 0}, {0, 0, 0});
  target->model = cube;
  Projectile* m = mover(10, {-3000, 0, 100}, {3000, 0, 100});
  ASSERT_EQ(hit_face_test(target, m, Vec3{}, 0), 1);
  EXPECT_NEAR(g_last_hit_point.x, -1000, 8);
  moved(m, {0, 0, 100}, {3000, 0, 100});
  ASSERT_EQ(hit_face_test(target, m, Vec3{}, 0), 1);
  EXPECT_NEAR(g_last_hit_point.x, 500, 8);
}

TEST_F(Collisions, SmallTargetsAndBrokenFaces) {
  Mesh* cube = make_cube(1000, {}, true);
  meshes_.push_back(cube);
  DynamicObject* target = ship("STATION", 3000, {0, 0, 0}, {0, 0, 0});
  target->model = cube;
  // A face whose vertex numbers lie beyond the points is skipped; the side behind it is hit.
  Projectile* m = mover(10, {-3000, 0, 100}, {3000, 0, 100});
  ASSERT_EQ(hit_face_test(target, m, Vec3{}, 0), 1);
  EXPECT_NEAR(g_last_hit_point.x, -1000, 8);

  // Too small for polygons (under 2500, or under four times the mover): a hit at once.
  g_pending_hit_mark = nullptr;
  Projectile* far = mover(10, {-3000, 5000, 0}, {3000, 5000, 0});
  target->radius = 2499;
  EXPECT_EQ(hit_face_test(target, far, Vec3{}, 0), 1);
  target->radius = 3000;
  far->radius = 751;
  EXPECT_EQ(hit_face_test(target, far, Vec3{}, 0), 1);
  EXPECT_EQ(g_pending_hit_mark, nullptr);
  far->radius = 750;
  EXPECT_EQ(hit_face_test(target, far, Vec3{}, 0), 0);
}

// ---- bumps ----

TEST_F(Collisions, ABumpKeepsMomentumAndReversesTheClosingSpeed) {
  struct Case {
    const char* what;
    int32_t ra, rb;
    int32_t ua, ub;  // along +x, from B toward A
  };
  const Case cases[] = {
      {"equal ships head on", 100, 100, -50000, 50000},
      {"a heavy one and a light one", 200, 100, -30000, 90000},
      {"one at rest", 150, 300, 0, 400000},
      {"slower than 10000: pushed at (mA + mB) / 8192", 100, 100, -4000, 3000},
  };
  for (const Case& c : cases) {
    DynamicObject* a = ship("STINGRAY", c.ra, {1000, 0, 0}, {1000, 0, 0});
    DynamicObject* b = ship("NIGHTWING", c.rb, {0, 0, 0}, {0, 0, 0});
    a->velocity = Vec3{c.ua, 2000, -3000};
    b->velocity = Vec3{c.ub, 500, 700};
    g_last_hit_point = Vec3{0, 0, 0};
    ship_ship_collision(a, b);
    const double ma = std::pow(c.ra, 3), mb = std::pow(c.rb, 3);
    double ua = c.ua, ub = c.ub;
    if (std::fabs(ua - ub) < 10000) {
      ua = std::trunc((ma + mb) / 8192);
      ub = -ua;
    }
    // Within the few units the turn into the contact frame and back costs.
    EXPECT_NEAR(ma * a->velocity.x + mb * b->velocity.x, ma * ua + mb * ub, (ma + mb) * 12) << c.what;
    EXPECT_NEAR(a->velocity.x - b->velocity.x, -0.75 * (ua - ub), 12) << c.what;
    EXPECT_NEAR(a->velocity.y, 2000, 12) << c.what;
    EXPECT_NEAR(b->velocity.z, 700, 12) << c.what;
    EXPECT_EQ(a->touched, b);
    EXPECT_EQ(b->touched, a);
    EXPECT_EQ(a->immunity_ms, 2000);
    object_vanish(a);
    object_vanish(b);
    region_purge(&region_, 1);
  }
}

TEST_F(Collisions, BumpDamageIsTheClosingSpeedOverTenRadiiRoundedUp) {
  open_log();
  DynamicObject* a = ship("STINGRAY", 100, {1000, 0, 0}, {1000, 0, 0});
  DynamicObject* b = ship("NIGHTWING", 300, {0, 0, 0}, {0, 0, 0});
  a->velocity = Vec3{-50000, 0, 0};
  b->velocity = Vec3{50000, 0, 0};
  ship_ship_collision(a, b);
  const Vec3 rel = vec_sub(a->velocity, b->velocity);
  const int d = static_cast<int>(vec_length(rel.x, rel.y, rel.z));
  ASSERT_GT(d, 0);
  EXPECT_EQ(hits(), (std::vector<int>{(d + 1000 - 1) / 1000, (d + 3000 - 1) / 3000}));
  EXPECT_NE(log_text().find("TESTSPACE:"), std::string::npos);
  EXPECT_NE(log_text().find(" collided (dmg:" + std::to_string(d) + ")\n"), std::string::npos);
}

TEST_F(Collisions, ObjectsWithoutASizeNeitherBounceNorTakeBumpDamage) {
  open_log();
  DynamicObject* a = ship("STINGRAY", 0, {1000, 0, 0}, {1000, 0, 0});
  DynamicObject* b = ship("NIGHTWING", 0, {0, 0, 0}, {0, 0, 0});
  a->velocity = Vec3{-50000, 0, 0};
  b->velocity = Vec3{50000, 0, 0};
  ship_ship_collision(a, b);
  EXPECT_EQ(a->velocity.x, -50000);
  EXPECT_EQ(b->velocity.x, 50000);
  EXPECT_TRUE(hits().empty());
  // One with a size: it alone takes damage.
  b->radius = 100;
  a->touched = b->touched = nullptr;
  ship_ship_collision(a, b);
  EXPECT_EQ(hits().size(), 1u);
}

TEST_F(Collisions, AKnockSetsASmallSpinnerTumbling) {
  DynamicObject* pod = ship("CARGO", 100, {0, 0, 0}, {0, 0, 0});
  ASSERT_TRUE(class_named("CARGO").flags & kClassFlagSpins);
  pod->shield = 0;
  pod->maneuver = 4;
  g_last_hit_point = Vec3{100, 0, 0};
  object_tumble(pod, 50, Vec3{0, 32000, 0});
  // a = +x, b = +y: axis +z of length 1.0; rate = (2^30 >> 12) x 50 / 100.
  EXPECT_NEAR(pod->spin_axis.z, kFixedOne30, 4);
  EXPECT_NEAR(pod->spin_rate, 0x20000, 2);
  EXPECT_EQ(pod->maneuver, kManeuverFollow);
  object_tumble(pod, 200, Vec3{0, -32000, 0});
  EXPECT_EQ(pod->spin_rate, 0x40000) << "at most 0x40000";
  EXPECT_NEAR(pod->spin_axis.z, -kFixedOne30, 4);
  // A large object, or a class that does not spin, stays.
  pod->spin_rate = 0;
  pod->radius = 3126;
  object_tumble(pod, 200, Vec3{0, 32000, 0});
  EXPECT_EQ(pod->spin_rate, 0);
  DynamicObject* fighter = ship("STINGRAY", 100, {0, 0, 0}, {0, 0, 0});
  fighter->class_record = &g_class_records[type_of("DRONE")];  // class flags without 0x8
  object_tumble(fighter, 200, Vec3{0, 32000, 0});
  EXPECT_EQ(fighter->spin_rate, 0);
}

// ---- the sweep ----

TEST_F(Collisions, WithShipCollisionsOffShipsPassButMissilesStrike) {
  for (int setting : {1, 0}) {
    g_settings[kShipCollisions] = static_cast<int16_t>(setting);
    DynamicObject* a = ship("STINGRAY", 300, {0, 0, 0}, {0, 0, 0});
    DynamicObject* b = ship("NIGHTWING", 300, {100, 0, 0}, {100, 0, 0});
    DynamicObject* missile = ship("TORP1", 20, {-5000, 0, 0}, {-5000, 0, 0});
    DynamicObject* victim = ship("ROAMER", 300, {-5000, 100, 0}, {-5000, 100, 0});
    collision_sweep(&region_, region_.objects, region_.projectiles);
    EXPECT_EQ(a->touched, setting ? b : nullptr) << setting;
    EXPECT_EQ(missile->state, kObjectVanished) << "a missile strikes whatever the setting";
    EXPECT_EQ(victim->touched, missile);
    for (DynamicObject* o : {a, b, missile, victim}) object_vanish(o);
    region_purge(&region_, 1);
  }
}

TEST_F(Collisions, MissilesOfOneOwnerAndTypeNeverShootEachOtherDown) {
  DynamicObject* owner1 = ship("ZERATHA", 2000, {0, 900000, 0}, {0, 900000, 0});
  DynamicObject* owner2 = ship("DREADHULL", 2000, {0, -900000, 0}, {0, -900000, 0});
  DynamicObject* m1 = ship("TORP1", 20, {0, 0, 0}, {0, 0, 0});
  DynamicObject* m2 = ship("TORP1", 20, {10, 0, 0}, {10, 0, 0});
  m1->owner = m2->owner = owner1;
  collision_sweep(&region_, region_.objects, region_.projectiles);
  EXPECT_EQ(m1->state, kObjectAlive);
  EXPECT_EQ(m2->state, kObjectAlive);
  m2->owner = owner2;
  collision_sweep(&region_, region_.objects, region_.projectiles);
  EXPECT_EQ(m1->state, kObjectVanished);
  EXPECT_EQ(m2->state, kObjectVanished);
}

TEST_F(Collisions, AShotStaysOnAHullAndIsPurgedOnShields) {
  open_log();
  DynamicObject* hull = ship("STINGRAY", 300, {0, 0, 0}, {0, 0, 0});
  DynamicObject* shielded = ship("NIGHTWING", 300, {0, 100000, 0}, {0, 100000, 0});
  hull->shield = 0;
  shielded->shield = 500;
  Projectile* on_hull = shot("LASER6", 10, {-500, 0, 0}, {500, 0, 0});
  Projectile* on_shield = shot("LASER6", 10, {-500, 100000, 0}, {500, 100000, 0});
  collision_sweep(&region_, region_.objects, region_.projectiles);
  EXPECT_EQ(on_hull->life_ms, -2) << "a mark on the hull";
  EXPECT_EQ(on_shield->life_ms, -1);
  // It stops where the two met: at the closest approach, on the hull's centre line.
  EXPECT_EQ(on_hull->position.x, 0);
  EXPECT_EQ(on_hull->position.y, 0);
  EXPECT_EQ(on_hull->placement.m[0][3], 0);
  EXPECT_EQ(hull->touched, on_hull);
  EXPECT_EQ(hits(), (std::vector<int>{40, 40}));
  EXPECT_NE(log_text().find("40 unit hit on"), std::string::npos);
}

// A wreck's fragments (projectiles that fall) spare what it leaves: a cargo pod, whoever's the
// fragment, and the escape pod its crew ejected in, which keeps the wreck as its last contact.
// Anything else they strike, that pod too by another wreck's fragment or by a shot that does
// not fall, and an interceptor that only bumped the wreck.
TEST_F(Collisions, AWrecksBlastSparesTheCargoPodsAndTheEscapePodItLeaves) {
  DynamicObject* wreck = ship("INTERCEPTOR", 450, {0, 0, 900000}, {0, 0, 900000});
  DynamicObject* other_wreck = ship("INTERCEPTOR", 450, {0, 0, -900000}, {0, 0, -900000});
  const auto pod = [&](int n, uint8_t status) {
    CraftRecord* c = own_craft(kInterceptorFirst + n, status == kCraftStatusBailedOut ? "ESCAPEPOD" : "INTERCEPTOR");
    c->status = status;
    c->touched = wreck;
    return static_cast<DynamicObject*>(c);
  };
  struct Case {
    const char* what;
    DynamicObject* target;
    DynamicObject* owner;
    bool falls;
    bool spared;
  };
  const Case cases[] = {
      {"its crew's pod, the wreck's fragment", pod(0, kCraftStatusBailedOut), wreck, true, true},
      {"its crew's pod, another wreck's fragment", pod(1, kCraftStatusBailedOut), other_wreck, true, false},
      {"its crew's pod, a shot of the wreck's that does not fall", pod(2, kCraftStatusBailedOut), wreck, false, false},
      {"an interceptor that bumped it, its fragment", pod(3, kCraftStatusInFlight), wreck, true, false},
      {"a cargo pod, another wreck's fragment", spawn("CARGO"), other_wreck, true, true},
      {"a ship, the wreck's fragment", spawn("STINGRAY"), wreck, true, false},
  };
  std::vector<Projectile*> shots;
  int32_t y = 0;
  for (const Case& c : cases) {
    y += 100000;
    matrix_identity(&c.target->placement);
    c.target->radius = 300;
    moved(c.target, {0, y, 0}, {0, y, 0});
    Projectile* p = shot("LASER6", 10, {-500, y, 0}, {500, y, 0});
    p->owner = c.owner;
    if (c.falls) p->flags |= kObjectFlagFalls;
    shots.push_back(p);
  }
  collision_sweep(&region_, region_.objects, region_.projectiles);
  for (size_t i = 0; i < shots.size(); ++i)
    EXPECT_EQ(shots[i]->life_ms == 5000, cases[i].spared) << cases[i].what;
  for (int n = 0; n < 4; ++n) region_remove_object(&region_, &g_craft[kInterceptorFirst + n], 1);
}

// ---- the debug cargo field ----

TEST_F(Collisions, TheCargoFieldComesAndGoes) {
  CraftRecord* craft = own_craft(kInterceptorFirst, "INTERCEPTOR", Vec3{1000000, 0, 0});
  g_current_craft = craft;
  DynamicObject* other = spawn("STINGRAY", Vec3{0, 500000, 0});
  cargo_field_spawn();
  int pods = 0;
  for (const DynamicObject* o : objects()) {
    if (o == craft || o == other) continue;
    ++pods;
    EXPECT_EQ(o->object_type, type_of("CARGO"));
    EXPECT_EQ(o->scan_progress, kScanComplete);
    EXPECT_EQ(o->race, 1);
    const Vec3 d = vec_sub(o->position, craft->position);
    const uint32_t dist = vec_length(d.x, d.y, d.z);
    EXPECT_GE(dist, 0x1ffffu - 2);
    EXPECT_LE(dist, 0x3ffffu + 2);
  }
  EXPECT_EQ(pods, 14);
  // Every class of the range goes, the rest stays.
  spawn("CARGO13", Vec3{0, 0, 500000});
  cargo_field_remove();
  for (const DynamicObject* o : objects()) {
    const bool cargo = o->object_type >= type_of("CARGO") && o->object_type < type_of("CARGO") + 13;
    EXPECT_EQ(o->state, cargo ? kObjectVanished : kObjectAlive) << o->object_type;
  }
}

}  // namespace
