/*
 * Tests one frame of object and projectile motion in a region, and the single motion steps behind
 * it. Most RegionUpdate tests set up a shot or craft, run region_update_objects for a given number
 * of milliseconds and compare the fields it leaves; two of them also put recording hooks in place
 * of the object update, which log into globals that SetUp clears. Other tests call a step
 * directly, and the free motion and missile steps start from g_ai_position, so that global has to
 * be set before each call. Positions advance by velocity x ms / 32000, truncated toward 0.
 * SpeedControl covers how the distance to a goal becomes the speed value.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "space_fixture.h"
#include "world/combat.h"
#include "world/dynamic.h"
#include "world/objects.h"

namespace {

// What the stand-ins saw, in order: an object the AI updated, or the sweep (null).
std::vector<const DynamicObject*> g_seen;
// Position of the watched shot before the frame. A test that runs several frames has to refresh it
// before each one; otherwise movement from an earlier frame would satisfy the check in
// record_update.
Vec3 g_shot_start;
// Must point to a moving shot before a frame runs with record_update installed, because the hook
// dereferences it without a null check.
const Projectile* g_watched_shot = nullptr;
// record_sweep does not clear this, so a second frame would pass the same pointer to object_vanish
// again after the purge. The test that sets it runs a single frame.
DynamicObject* g_swept_away = nullptr;

void record_update(DynamicObject* o, int) {
  // The projectiles have moved before any object thinks.
  EXPECT_NE(g_watched_shot->position.x, g_shot_start.x);
  g_seen.push_back(o);
}

void record_sweep(RegionRecord* region, DynamicObject* objects, Projectile* projectiles) {
  // The sweep has to receive the heads of the region's own lists, not copies or a filtered subset.
  EXPECT_EQ(objects, region->objects);
  EXPECT_EQ(projectiles, region->projectiles);
  g_seen.push_back(nullptr);
  // Removed by the sweep, purged in the same frame.
  if (g_swept_away) object_vanish(g_swept_away);
}

// One recorded message. The texts are held as strings, so they stay readable after the caller's
// buffers are gone.
struct Posted {
  int person;
  std::string text, voice;
  int duration, type;
};
std::vector<Posted> g_posted;
// Null text, a null voice list and an empty voice list are all stored as "". Only the first voice
// is kept, and the unnamed int between duration and type is dropped.
void record_post(int person, const char* text, const char* const* voices, int duration, int, int type) {
  g_posted.push_back({person, text ? text : "", voices && voices[0] ? voices[0] : "", duration, type});
}

class RegionUpdate : public StarterSpace {
 protected:
  // The recorders are globals and outlive a test, so each test starts by emptying them. A shot
  // pointer left from an earlier test would otherwise be dereferenced by the hook.
  void SetUp() override {
    StarterSpace::SetUp();
    g_seen.clear();
    g_posted.clear();
    g_watched_shot = nullptr;
    g_swept_away = nullptr;
  }
  // A shot of the class at the position, linked.
  Projectile* shot(const char* cls, const Vec3& at, const Vec3& velocity, int32_t life) {
    auto* p = new Projectile;
    projectile_init(p, &region_, type_of(cls), nullptr);
    // Faces the shot along +x whatever its velocity, so the direction of flight and the nose are
    // independent in these tests.
    object_place_facing(p, at, vec_add(at, Vec3{0x1000000, 0, 0}));
    p->velocity = velocity;
    p->life_ms = life;
    EXPECT_TRUE(region_add_projectile(&region_, p));
    return p;
  }
  // Compares addresses only and never reads through p, so it can be asked about a projectile that
  // the purge has already taken out.
  bool linked(const Projectile* p) const {
    for (const Projectile* q : projectiles())
      if (q == p) return true;
    return false;
  }
};

// Fixes the order inside a frame: projectiles, objects, sweep, purge, then the end positions. The
// shot covers 3200000 x 100 / 32000 = 10000 on x, and the first craft 320000 x 100 / 32000 = 1000
// on y.
TEST_F(RegionUpdate, ProjectilesObjectsSweepPurgeThenEndPositions) {
  Projectile* p = shot("LASER6", Vec3{}, Vec3{3200000, 0, 0}, 2000);
  g_watched_shot = p;
  g_shot_start = p->position;
  DynamicObject* a = spawn("STINGRAY");
  a->velocity = Vec3{0, 320000, 0};
  DynamicObject* b = spawn("HELLRAISER");  // no respawn delay keeps it
  g_swept_away = b;
  dynamic_update_set_hook(record_update);
  collision_sweep_set_hook(record_sweep);

  region_update_objects(100, &region_);
  // The null entry is the sweep. Its place at the end shows that both objects were updated before
  // it, including the one it then removes.
  EXPECT_EQ(g_seen, (std::vector<const DynamicObject*>{a, b, nullptr}));
  EXPECT_EQ(objects(), (std::vector<const DynamicObject*>{a})) << "the sweep's removal is purged at once";
  // The object moved 1000 on y; its next frame starts where this one ended.
  EXPECT_EQ(a->position.y, 1000);
  // For an object, frame_start_position is already moved on to the end of this frame, whereas a
  // projectile keeps the point where the frame began. Code that needs the path covered in a frame
  // has to treat the two differently.
  EXPECT_EQ(a->frame_start_position.y, 1000);
  EXPECT_EQ(a->previous_position.y, 1000);
  // A projectile's frame begins where it stood.
  EXPECT_EQ(p->frame_start_position.x, 0);
  EXPECT_EQ(p->position.x, 10000);
  EXPECT_EQ(p->previous_position.x, 10000);
}

TEST_F(RegionUpdate, AProjectileMovesVelocityTimesMsOver32000) {
  struct Row {
    Vec3 velocity;
    int ms;
    Vec3 moved;
  };
  // Worked row: 123456 x 37 = 4567872, and / 32000 gives 142.7, stored as 142. In the last row
  // 0x7fffffff x 500 needs 64 bits before the division brings it back to 33554431.
  const Row rows[] = {
      {{32000, 0, 0}, 100, {100, 0, 0}},
      {{-1000, 1000, -32000}, 100, {-3, 3, -100}},  // truncated toward 0
      {{123456, 0, 0}, 37, {142, 0, 0}},
      {{0x7fffffff, 0, -0x7fffffff}, 500, {33554431, 0, -33554431}},  // a product beyond 32 bits
  };
  for (const Row& r : rows) {
    const Vec3 at{500, -600, 700};
    Projectile* p = shot("LASER6", at, r.velocity, 5000);
    region_update_objects(r.ms, &region_);
    EXPECT_EQ(p->position.x, at.x + r.moved.x) << r.ms;
    EXPECT_EQ(p->position.y, at.y + r.moved.y) << r.ms;
    EXPECT_EQ(p->position.z, at.z + r.moved.z) << r.ms;
    // The fourth column of the placement matrix repeats the position, so a move has to write both
    // or the two drift apart.
    EXPECT_EQ(p->placement.m[0][3], p->position.x);
    EXPECT_EQ(p->life_ms, 5000 - r.ms);
    // Each row removes its own shot, so the next row's frame runs without leftovers from this one.
    object_vanish(p);
    region_purge(&region_, 1);
  }
}

// life_ms is both a timer and a marker: above 0 it counts down, 0 means endless, -1 is expired and
// -2 has hit the ground. A timer that reaches exactly 0, as 100 - 100 does here, must therefore
// become -1, or the shot would live forever.
TEST_F(RegionUpdate, TheLifeOfAProjectile) {
  const ClassRecord& dud = class_named("DUD");
  struct Row {
    const char* what;
    const char* cls;
    int32_t life;
    int8_t state;
    int32_t life_after;
    bool moves, kept, impact;
  };
  const Row rows[] = {
      {"life 0 never runs out and never moves", "LASER6", 0, kObjectAlive, 0, false, true, false},
      {"counts down and moves", "LASER6", 150, kObjectAlive, 50, true, true, false},
      {"runs out: expires unmoved and is purged", "LASER6", 100, kObjectAlive, -1, false, false, false},
      {"hit the ground: an impact", "LASER6", -2, kObjectAlive, dud.lifetime_ms, false, true, true},
      {"an inert class stays a mark", "DUD", -2, kObjectAlive, -2, false, true, false},
      {"no impact once it explodes", "LASER6", -2, 4, -2, false, true, false},
  };
  for (const Row& r : rows) {
    Projectile* p = shot(r.cls, Vec3{}, Vec3{320000, 0, 0}, r.life);
    p->state = r.state;
    region_update_objects(100, &region_);
    // Has to come before any read of p, since a row that is not kept has been purged by the frame.
    // For the same reason the loop then skips the vanish and purge, and that row's life_after is
    // never compared.
    ASSERT_EQ(linked(p), r.kept) << r.what;
    if (!r.kept) continue;
    EXPECT_EQ(p->life_ms, r.life_after) << r.what;
    EXPECT_EQ(p->position.x, r.moves ? 1000 : 0) << r.what;
    // An impact turns the projectile into a DUD in place: type, class record and lifetime change
    // together, and the state drops to 0. The new lifetime is the full one, not reduced by the
    // current frame.
    EXPECT_EQ(p->object_type, r.impact ? type_of("DUD") : type_of(r.cls)) << r.what;
    EXPECT_EQ(p->class_record, &g_class_records[p->object_type]) << r.what;
    EXPECT_EQ(p->state, r.impact ? 0 : r.state) << r.what << ": an impact is destroyed";
    object_vanish(p);
    region_purge(&region_, 1);
  }
}

TEST_F(RegionUpdate, TheImmunityToTheLauncherRunsOut) {
  DynamicObject* launcher = spawn("STINGRAY");
  struct Row {
    int32_t immunity;
    int32_t after;
    bool forgets;
  };
  // The launcher is forgotten only when the frame is longer than the immunity left: 50 - 100 is
  // below 0, so it is clamped to 0 and touched is cleared. 100 - 100 lands on 0 and keeps the
  // launcher, as does a counter that starts at 0.
  const Row rows[] = {{300, 200, false}, {50, 0, true}, {100, 0, false}, {0, 0, false}};
  for (const Row& r : rows) {
    auto* p = new Projectile;
    projectile_init(p, &region_, type_of("LASER6"), launcher);
    region_add_projectile(&region_, p);
    p->immunity_ms = r.immunity;
    region_update_objects(100, &region_);
    EXPECT_EQ(p->immunity_ms, r.after) << r.immunity;
    EXPECT_EQ(p->touched, r.forgets ? nullptr : launcher) << r.immunity;
    object_vanish(p);
    region_purge(&region_, 1);
  }
}

TEST_F(RegionUpdate, BeyondTheLimitAProjectileIsDestroyedAfterItsMove) {
  struct Row {
    Vec3 at;
    bool destroyed;
  };
  // The limit is checked per axis and 0x30000000 itself is still inside. The last row is the
  // lowest 32-bit value, whose magnitude does not fit in a signed 32-bit integer, so a plain
  // negation would not catch it. It is written as a subtraction because the literal 0x80000000
  // would be unsigned.
  const Row rows[] = {
      {{0x30000000, 0, 0}, false},
      {{0x30000001, 0, 0}, true},
      {{0, 0, -0x30000001}, true},
      {{0, -0x30000000, 0}, false},
      {{-0x7fffffff - 1, 0, 0}, true},
  };
  for (const Row& r : rows) {
    Projectile* p = shot("LASER6", r.at, Vec3{0, 32000, 0}, 1000);
    region_update_objects(100, &region_);
    EXPECT_EQ(p->state, r.destroyed ? 0 : kObjectAlive) << r.at.x << " " << r.at.z;
    // The shot flies along y at 32000, which is 100 in 100 ms. A destroyed shot shows the same
    // 100, so the limit check does not cancel the move.
    EXPECT_EQ(p->position.y, r.at.y + 100) << "it still moves";
    object_vanish(p);
    region_purge(&region_, 1);
  }
}

TEST_F(RegionUpdate, FixedTurnStepsOncePerFrameAndSpinByTheFrameTime) {
  ClassRecord& frag = g_class_records[type_of("FRAG0")];
  // The class turn is a step per frame, so 10 ms and 500 ms must give the same matrix.
  frag.turn_step[2] = 1000;
  Matrix34 once;
  matrix_identity(&once);
  matrix_rotate_z(&once, 1000);
  for (int ms : {10, 500}) {
    Projectile* p = shot("FRAG0", Vec3{}, Vec3{}, 5000);
    // Replaces the facing set by shot() with an exact identity, so the result can be compared with
    // a single rotation element by element. Only the 3 x 3 part is compared, as the last column
    // holds the position.
    matrix_identity(&p->placement);
    region_update_objects(ms, &region_);
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) EXPECT_EQ(p->placement.m[i][j], once.m[i][j]) << ms << " ms";
    object_vanish(p);
    region_purge(&region_, 1);
  }
  // A quarter turn a second about z: 45 degrees in 500 ms, 90 in 1000.
  for (int ms : {500, 1000}) {
    Projectile* p = shot("FRAG0", Vec3{}, Vec3{}, 5000);
    // 0x4000 is a quarter turn per second, so 500 ms gives 0x2000, or 45 degrees. The class still
    // has its turn_step of 1000 here, yet the angle must match the spin alone to 0.1 degree, so
    // the fixed step must not be added to a spin.
    p->spin_rate = 0x4000;
    p->spin_axis = Vec3{0, 0, kFixedOne30};
    region_update_objects(ms, &region_);
    const Vec3 forward = matrix_column(p->placement, 0);
    // The absolute value drops the direction of the turn; only its size is checked.
    const double turned = std::atan2(std::abs(double(forward.y)), double(forward.x)) * 180 / std::numbers::pi;
    EXPECT_NEAR(turned, ms == 500 ? 45.0 : 90.0, 0.1) << ms << " ms";
    object_vanish(p);
    region_purge(&region_, 1);
  }
}

TEST_F(RegionUpdate, ATowedObjectFollowsItsTowerAndOnlyTheCapitalShipReportsALostTow) {
  // Apart, so that no two of them collide.
  CraftRecord* ship = own_craft(kCraftCapitalShip, "DREADHULL");
  DynamicObject* freighter = spawn("ROAMER", Vec3{0, 200000, 0});
  DynamicObject* tug = spawn("HELLRAISER", Vec3{0, -200000, 0});
  DynamicObject* wreck = spawn("LACE", Vec3{0, 0, 200000});
  for (DynamicObject* towed : {freighter, wreck}) towed->velocity = Vec3{32000, 0, 0};
  // A tow is a pair of links, tow on the tower and towed_by on the towed object. Both have to be
  // set for the pair to count as towing.
  ship->tow = freighter;
  freighter->towed_by = ship;
  tug->tow = wreck;
  wreck->towed_by = tug;
  dynamic_update_set_hook(record_update);
  commlink_set_post_hook(record_post);
  g_watched_shot = shot("LASER6", Vec3{0, 0, 0x1000000}, Vec3{32000, 0, 0}, 5000);
  g_shot_start = g_watched_shot->position;

  region_update_objects(100, &region_);
  // The order is the same as in the free frame at the end of the test, so what shows the towing is
  // that nobody appears twice: a towed object updated on its own as well would be listed again.
  EXPECT_EQ(g_seen, (std::vector<const DynamicObject*>{ship, freighter, tug, wreck}))
      << "a towed object is updated only by its tower, right after it";
  EXPECT_TRUE(g_posted.empty());

  // Only the tower's side is cleared. The next frame has to notice the one-sided link, reset
  // towed_by and, if the tower was the capital ship, post the message.
  ship->tow = nullptr;
  tug->tow = nullptr;
  g_shot_start = g_watched_shot->position;
  region_update_objects(100, &region_);
  EXPECT_EQ(freighter->towed_by, nullptr);
  EXPECT_EQ(wreck->towed_by, nullptr);
  ASSERT_EQ(g_posted.size(), 1u) << "only the capital ship's officer reports";
  EXPECT_EQ(g_posted[0].person, 8);
  EXPECT_EQ(g_posted[0].text, "DHV88ITO");
  EXPECT_EQ(g_posted[0].voice, "DHV88ITO.WAV");
  EXPECT_EQ(g_posted[0].duration, 500);
  EXPECT_EQ(g_posted[0].type, 4);

  // Drops the records of both earlier frames, so the comparison below sees one frame only.
  g_seen.clear();
  g_shot_start = g_watched_shot->position;
  region_update_objects(100, &region_);
  EXPECT_EQ(g_seen, (std::vector<const DynamicObject*>{ship, freighter, tug, wreck})) << "free again";
}

// ---- the planet-entry camera ----

TEST_F(RegionUpdate, ThePlanetEntryCameraMovesOnlyWithItsRegion) {
  struct Row {
    int state;
    int distance, pitch, yaw, target;
    int ms;
    int distance_after, pitch_after, yaw_after, state_after;
  };
  // In state 2 the distance closes the gap by ms / 1000 of it: 2000 + 98000 x 100 / 1000 = 11800,
  // and from beyond the target it snaps back to 100000. In state 3 the last row would reach 46000
  // - 4600 = 41400, so it stops at 45000 and the state becomes 0, while the row before lands
  // exactly on 45000 and stays in state 3.
  const Row rows[] = {
      // distance + 4500 ms / 1000; pitch - (pitch + 0x4000) ms / 5000; yaw + 1820 ms / 1000
      {1, 2000, 0, 0, 0, 100, 2450, -327, 182, 1},
      {1, 2000, -0x4000, 100, 0, 500, 4250, -0x4000, 1010, 1},
      // pitch - (pitch + 0x4000) ms / 500; distance toward the target, never past it
      {2, 2000, 1000, 0, 100000, 100, 11800, 1000 - 3476, 273, 2},
      {2, 99000, 0, 0, 100000, 500, 99500, -0x4000, 1365, 2},
      {2, 120000, 0, 0, 100000, 100, 100000, -3276, 273, 2},
      // distance - distance ms / 5000; pitch only below 7/8 of the target; yaw - 4550 ms / 1000
      {3, 100000, 1000, 0, 100000, 500, 90000, 1000, -2275, 3},
      {3, 80000, 1000, 0, 100000, 500, 72000, 750, -2275, 3},
      {3, 50000, 1000, 0, 100000, 500, 45000, 750, -2275, 3},
      {3, 46000, 1000, 0, 100000, 500, 45000, 750, -2275, 0},  // below 45000: ends there
  };
  // A second region that the camera does not belong to. Updating it must leave all four camera
  // values alone, or the camera would move once for every region updated in a frame.
  RegionRecord other{};
  region_record_clear(&other);
  other.group = mesh_new();
  for (const Row& r : rows) {
    for (RegionRecord* region : {&other, &region_}) {
      // Set again before every update, because a pass with the camera's own region changes these
      // globals.
      g_entry_camera_state = r.state;
      g_entry_camera_region = &region_;
      g_entry_camera_target = r.target;
      g_camera_distance = r.distance;
      g_camera_pitch = r.pitch;
      g_camera_yaw = r.yaw;
      region_update_objects(r.ms, region);
      const bool moves = region == &region_;
      EXPECT_EQ(g_camera_distance, moves ? r.distance_after : r.distance) << "state " << r.state;
      EXPECT_EQ(g_camera_pitch, moves ? r.pitch_after : r.pitch) << "state " << r.state;
      EXPECT_EQ(g_camera_yaw, moves ? r.yaw_after : r.yaw) << "state " << r.state;
      EXPECT_EQ(g_entry_camera_state, moves ? r.state_after : r.state) << "state " << r.state;
    }
  }
  // The mesh was made by this test for a hand-built record, so the test frees it.
  mesh_free(other.group);
}

// ---- motion steps ----

TEST_F(RegionUpdate, FreeMotionLeavesPuffsAndInertClassesAndPullsFallersOnASurface) {
  RegionRecord surface{};
  region_record_clear(&surface);
  surface.surface_kind = 7;
  struct Row {
    const char* what;
    const char* cls;
    uint32_t flags;
    bool on_surface;
    int32_t z_velocity_after;
    bool moves;
  };
  // Moving and falling are separate decisions: the inert faller gains speed but stays where it is.
  // The pull is 36000 x 100 / 1000 = 3600 and is applied before the move, so the faller on a
  // surface moves by -35600 x 100 / 32000 = -111.
  const Row rows[] = {
      {"a puff", "LASER6", kObjectFlagPuff, false, -32000, false},
      {"an inert class", "DUD", 0, false, -32000, false},
      {"a faller in space", "LASER6", kObjectFlagFalls, false, -32000, true},
      {"a faller on a surface: 36000 a second", "LASER6", kObjectFlagFalls, true, -32000 - 3600, true},
      {"an inert faller still falls", "DUD", kObjectFlagFalls, true, -32000 - 3600, false},
  };
  for (const Row& r : rows) {
    Projectile p;
    projectile_init(&p, r.on_surface ? &surface : &region_, type_of(r.cls), nullptr);
    p.flags |= r.flags;
    p.velocity = Vec3{0, 0, -32000};
    // The step reads its starting point here, not from p.position. As p still stands at 0, a z of
    // 0 afterwards proves that the position was not written at all.
    g_ai_position = Vec3{5, 6, 7};
    object_free_motion(&p, 100);
    EXPECT_EQ(p.velocity.z, r.z_velocity_after) << r.what;
    EXPECT_EQ(p.position.z, r.moves ? 7 + r.z_velocity_after * 100 / 32000 : 0) << r.what;
  }
}

TEST_F(RegionUpdate, AContrailPuffStaysBehindItsMaker) {
  DynamicObject* missile = spawn("TORP1", Vec3{100000, 0, 0}, Vec3{0x1000000, 0, 0});
  missile->radius = 3200;
  contrail_spawn(missile);
  ASSERT_EQ(projectiles().size(), 1u);
  const Projectile* puff = projectiles()[0];
  EXPECT_EQ(puff->object_type, type_of("CONTRAIL"));
  EXPECT_EQ(puff->owner, nullptr);
  EXPECT_EQ(puff->life_ms, 1000);
  EXPECT_EQ(puff->state, 0);
  EXPECT_EQ(puff->damage, 0);
  EXPECT_EQ(puff->flags & (kObjectFlagPuff | kObjectFlagAlwaysDrawn), kObjectFlagPuff | kObjectFlagAlwaysDrawn);
  EXPECT_NEAR(puff->position.x, 100000 - 100, 1) << "radius >> 5 behind the centre";
  EXPECT_LT(matrix_column(puff->placement, 0).x, -kFixedOne30 / 2) << "facing backward";
  // Copied by value, because puff points at the live projectile and would show the position after
  // the frame.
  const Vec3 at = puff->position;
  region_update_objects(100, &region_);
  EXPECT_EQ(projectiles().back()->position.x, at.x) << "a puff does not move";
}

TEST_F(RegionUpdate, AMissileThrustsAlongItsAxisAndStopsAtTheGround) {
  DynamicObject* m = spawn("TORP1", Vec3{0, 0, 50000}, Vec3{0, 0x1000000, 0});
  const ClassRecord& torp = class_named("TORP1");
  m->speed = 100000;
  m->velocity = Vec3{0, 320000, 0};
  m->life_ms = 0;  // no contrail
  g_ai_position = m->position;
  // speed is input and output here: it goes in as the current speed and comes back as the thrust
  // added to the velocity along the nose. The 1000 moved on y is 320000 x 100 / 32000, the
  // velocity from before the thrust.
  missile_move(m, 100);
  // ms x (max - speed) x acceleration / 0x320000
  const int32_t thrust = int32_t(int64_t{100} * (torp.max_speed - 100000) * torp.acceleration / 0x320000);
  EXPECT_EQ(m->speed, thrust);
  EXPECT_NEAR(m->velocity.y, 320000 + thrust, 8);
  EXPECT_EQ(m->velocity.x, 0);
  EXPECT_EQ(m->position.y, 1000);
  EXPECT_TRUE(projectiles().empty());

  // A product beyond 32 bits wraps as a 32-bit product does.
  m->speed = -0x70000000;
  g_ai_position = m->position;
  missile_move(m, 500);
  // The expected value is multiplied unsigned, where wrapping is defined, and then read as signed.
  // Only this first product wraps; the one with the acceleration is taken in 64 bits.
  const int32_t wrapped = int32_t(uint32_t(500) * uint32_t(torp.max_speed + 0x70000000));
  EXPECT_EQ(m->speed, int32_t(int64_t{wrapped} * torp.acceleration / 0x320000));

  // While the blast timer runs it stays put.
  for (auto [timer, after] : {std::pair{5, 3}, {2, 0}}) {
    m->blast_timer = uint8_t(timer);
    // A start unlike the missile's own position, so that any write of the position would show up
    // in x.
    g_ai_position = Vec3{9, 9, 9};
    const Vec3 at = m->position;
    missile_move(m, 100);
    EXPECT_EQ(m->blast_timer, after);
    EXPECT_EQ(m->position.x, at.x);
  }

  // Live, it leaves a contrail.
  m->life_ms = 5000;
  g_ai_position = m->position;
  missile_move(m, 100);
  EXPECT_EQ(projectiles().size(), 1u);

  // On a surface, below ground height (0 here) plus its radius it has hit the ground.
  RegionRecord surface{};
  region_record_clear(&surface);
  surface.surface_kind = 5;
  m->region = &surface;
  m->velocity = Vec3{0, 0, 0};
  m->radius = 300;
  m->position = Vec3{0, 0, 300};
  g_ai_position = m->position;
  missile_move(m, 100);
  EXPECT_EQ(m->life_ms, 5000) << "at its radius above the ground";
  // One unit below 0 + 300. The life becomes -2, the marker that the region update turns into an
  // impact for projectiles.
  g_ai_position = Vec3{0, 0, 299};
  missile_move(m, 100);
  EXPECT_EQ(m->life_ms, -2);
  // surface is a local about to go out of scope, while the missile outlives it in the fixture's
  // region.
  m->region = &region_;
}

// Drives object_hyperjump, which besides trying a jump sets the ordinary speed value: speed goes
// in as the current speed and comes out as the change to make along the nose.
class SpeedControl : public StarterSpace {
 protected:
  void SetUp() override {
    StarterSpace::SetUp();
    ship_ = spawn("DREADHULL", Vec3{}, Vec3{0x1000000, 0, 0});
    // The rows' numbers, whatever the starter data's tuning.
    cls_ = *ship_->object_class;
    cls_.acceleration = 20000;
    cls_.max_speed = 125000;
    // Both class pointers are moved to the fixture's own copy, so the tuned numbers never reach
    // the shared class table.
    ship_->object_class = ship_->class_record = &cls_;
    goal_ = spawn("STATION", Vec3{2000000, 0, 0});
    ship_->maneuver = kManeuverFollow;
    ship_->speed = 0;
    g_ai_steer_point = Vec3{2000000, 0, 0};
    // Serves as a probe: the routine clears it when it sets the speed and leaves it at 1 when it
    // leaves the speed alone.
    g_ai_zero_speed = 1;
  }
  ClassRecord cls_{};
  DynamicObject* ship_ = nullptr;
  DynamicObject* goal_ = nullptr;
};

TEST_F(SpeedControl, TheSpeedValueFollowsTheDistance) {
  // Acceleration 20000, maximum speed 125000.
  struct Row {
    const char* what;
    int32_t distance;
    int32_t speed;
    int32_t speed_after;
  };
  // Each step truncates. For the third row, 5862000 - 9000000 = -3138000, x 20000 / 0x8000 =
  // -1915283, and x 100 / 1000 = -191528. A distance of 0 still sets a speed, although a goal
  // nearer than 125 does not.
  const Row rows[] = {
      // near: ((125000 >> 7) + 1) x (1000 + 5000) = 5862000; x 20000 / 0x8000 = 3577880; x 100 / 1000
      {"near", 1000000, 0, 357788},
      // far in space: ((125000 >> 3) + 1) x (2000 + 5000) = 109382000 -> 66761474 -> 6676147
      {"far", 4000000, 0, 6676147},
      // above the target the value turns negative
      {"faster than the target", 1000000, 9000000, -191528},
      {"no goal distance: from 0", 0, 0, int32_t(int64_t{977 * 5000} * 20000 / 0x8000 * 100 / 1000)},
  };
  for (const Row& r : rows) {
    ship_->steer_distance = r.distance;
    ship_->speed = r.speed;
    g_ai_zero_speed = 1;
    object_hyperjump(ship_, goal_, 100);
    EXPECT_EQ(ship_->speed, r.speed_after) << r.what;
    EXPECT_EQ(g_ai_zero_speed, 0) << r.what;
  }
}

// Flying backward faster than its target speed, its steering point ahead of its nose, an object
// is braked: the speed value drives it forward by what its speed falls short of the target, its
// way back counted as less than none, frame by frame until it flies forward. Its speed's size
// taken as a way forward asked for thrust backward that grew with the speed it made.
TEST_F(SpeedControl, FlyingBackwardItIsBrakedAndTurnsForward) {
  ship_->steer_distance = 1000000;  // near: a target of 5862000
  ship_->velocity = Vec3{-8000000, 400000, 0};
  bool forward = false;
  for (int frame = 0; frame < 100 && !forward; ++frame) {
    // Has to be worked out again each frame, since the call has replaced the speed with the
    // thrust. The first frame adds 846679 to x, taking it from -8000000 to -7153321.
    ship_->speed = static_cast<int32_t>(vec_length(ship_->velocity.x, ship_->velocity.y, ship_->velocity.z));
    object_hyperjump(ship_, goal_, 100);
    ASSERT_GT(ship_->speed, 0) << "frame " << frame << ": thrust along the nose";
    ship_->velocity.x += ship_->speed;  // the nose is along x
    forward = ship_->velocity.x > 0;
  }
  EXPECT_TRUE(forward) << ship_->velocity.x;
  // The first frame: (5862000 + 8009993) x 20000 / 0x8000 x 100 / 1000.
  ship_->velocity = Vec3{-8000000, 400000, 0};
  ship_->speed = static_cast<int32_t>(vec_length(ship_->velocity.x, ship_->velocity.y, ship_->velocity.z));
  object_hyperjump(ship_, goal_, 100);
  EXPECT_EQ(ship_->speed, int32_t(int64_t{5862000 + 8009993} * 20000 / 0x8000 * 100 / 1000));
}

TEST_F(SpeedControl, NothingChangesWhereTheSpeedIsLeftAlone) {
  struct Row {
    const char* what;
    void (*set)(DynamicObject*);
  };
  // Each row breaks one condition on top of a setup that would otherwise set the speed. 777 and
  // the flag at 1 are values the routine would overwrite if it went on.
  const Row rows[] = {
      {"a transit runs", [](DynamicObject*) { g_transit_phase = 2; }},
      {"manoeuvre 2", [](DynamicObject* o) { o->maneuver = 2; }},
      {"the goal is nearer than 125", [](DynamicObject* o) { o->steer_distance = 124; }},
      {"the steering point is behind", [](DynamicObject*) { g_ai_steer_point = Vec3{-1000, 0, 0}; }},
  };
  for (const Row& r : rows) {
    ship_->steer_distance = 1000000;
    ship_->speed = 777;
    ship_->maneuver = kManeuverFollow;
    g_transit_phase = 0;
    g_ai_steer_point = Vec3{2000000, 0, 0};
    g_ai_zero_speed = 1;
    r.set(ship_);
    object_hyperjump(ship_, goal_, 100);
    EXPECT_EQ(ship_->speed, 777) << r.what;
    EXPECT_EQ(g_ai_zero_speed, 1) << r.what;
  }
  g_transit_phase = 0;
  DynamicObject* pod = spawn("CARGO");  // no acceleration
  pod->speed = 5;
  object_hyperjump(pod, goal_, 100);
  EXPECT_EQ(pod->speed, 5);
}

TEST_F(SpeedControl, AFarGoalTriesAJumpThatTheAnomalyCodeMayRefuse) {
  ship_->steer_distance = 200000000;
  ship_->jump_timer = 0;
  object_hyperjump(ship_, goal_, 100);
  EXPECT_EQ(ship_->jump_timer, 1000) << "refused: tried again later";
  EXPECT_EQ(ship_->anomaly, nullptr);
  EXPECT_NE(ship_->speed, 0) << "the speed is still set";
  // The first call left its result in speed, which the second would read as the current speed.
  ship_->speed = 0;
  object_hyperjump(ship_, goal_, 100);
  EXPECT_EQ(ship_->jump_timer, 1000) << "no second try while the timer runs";
}

// ---- hit faces ----

TEST_F(RegionUpdate, HitFacesAgeOutInOrder) {
  DynamicObject* o = spawn("STINGRAY");
  HitFace* faces[4];
  // After 100 ms the four are at -50, 50, 0 and 300. A face that reaches exactly 0 goes too, so
  // the list loses its head and one from the middle, and both kinds of relinking are covered.
  const int32_t lives[4] = {50, 150, 100, 400};
  // Counts down because each face is put in front of the last, which leaves the list in the order
  // 0 to 3.
  for (int i = 3; i >= 0; --i) {
    faces[i] = new HitFace;
    faces[i]->lifetime_ms = lives[i];
    faces[i]->next = o->hit_faces;
    o->hit_faces = faces[i];
  }
  // Ageing takes the frame time from this global, not from a parameter.
  g_frame_ms = 100;
  object_hit_faces_age(o);
  ASSERT_EQ(o->hit_faces, faces[1]);
  EXPECT_EQ(faces[1]->lifetime_ms, 50);
  ASSERT_EQ(faces[1]->next, faces[3]);
  EXPECT_EQ(faces[3]->lifetime_ms, 300);
  EXPECT_EQ(faces[3]->next, nullptr);
}

}  // namespace
