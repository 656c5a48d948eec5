// The motion step: thrust, flight over a surface with touch-down, lift and gravity, lift-off,
// the terrain look-ahead, and travel through a hyperspace anomaly.
#include <cmath>
#include <cstring>
#include <string>

#include "host/crt.h"
#include "maneuver_fixture.h"
#include "tests/debug_log.h"
#include "tests/voice_queue.h"
#include "zve/zvemap.h"
#include "zve/zveplanet.h"

namespace {

class SurfaceMotion : public ManeuverWorld {
 protected:
  void SetUp() override {
    ManeuverWorld::SetUp();
    region_.surface_kind = 7;
    g_terrain_loaded = 1;  // flat ground at height 0
    g_log_file = std::tmpfile();
    g_log_level = 0;
    take_voices();
  }
  void TearDown() override {
    if (g_log_file) std::fclose(g_log_file);
    g_log_file = nullptr;
    take_voices();
    ManeuverWorld::TearDown();
  }
  // One motion step from where the object is; the new position is committed.
  static void move(DynamicObject* o, int ms) {
    g_ai_position = o->position;
    object_motion_step(o, ms);
    object_set_position(o, g_ai_position.x, g_ai_position.y, g_ai_position.z);
  }
  // The damage of the hits logged since the last look ("N unit hit on ..."), summed.
  int logged_damage() {
    const std::string text = debug_log_text();
    int total = 0;
    for (size_t at = text.find(" unit hit on "); at != std::string::npos; at = text.find(" unit hit on ", at + 1)) {
      size_t start = text.rfind('\n', at);
      total += std::atoi(text.c_str() + (start == std::string::npos ? 0 : start + 1));
    }
    std::fclose(g_log_file);
    g_log_file = std::tmpfile();
    return total;
  }
};

TEST_F(SurfaceMotion, ATouchDownDamagesByItsVerticalAndThenItsHorizontalSpeed) {
  struct Case {
    int32_t vz, vx;
    int damage;
  } cases[] = {
      {-14999, 0, 0},               // vv 14 counts as 0
      {-15000, 0, 3},               // vv 15: 15 / 4
      {-99999, 200000, 24},         // vv 99: the horizontal speed is left out
      {-100000, 200000, 80},        // vv 100: (100 + 223) / 4, hv = |(200000, 0, -100000)| / 1000
      {-9000000, 0, 1000},          // capped
  };
  for (const Case& c : cases) {
    DynamicObject* o = flier(Vec3{0, 0, 100});  // below its clearance (the radius, 300)
    o->armour = o->armour_max = 30000;
    o->hull = o->lowest_condition = 100;
    o->velocity = Vec3{c.vx, 0, c.vz};
    move(o, 10);
    EXPECT_EQ(o->landed, 1) << c.vz;
    EXPECT_EQ(logged_damage(), c.damage) << c.vz << " " << c.vx;
    EXPECT_EQ(o->velocity.z, 0);
  }
}

TEST_F(SurfaceMotion, ATouchDownEndsALandingAndSoundsOnceForThePlayersCraft) {
  CraftRecord* craft = make_craft(&flier_class_);
  DynamicObject* o = craft;
  o->maneuver = kManeuverNone;
  o->action = kActionLand;
  o->armour = o->armour_max = 30000;
  o->velocity = Vec3{0, 0, -100000};
  g_current_craft = craft;
  crt_srand(9);
  move(o, 10);
  EXPECT_EQ(o->action, 25) << "LANDING OPS";
  // The quiet time is the step's last draw of the game's generator: rand() % 250 + 100.
  const uint32_t state = crt_rand_state();
  EXPECT_NE(state, 9u);
  EXPECT_EQ(g_clunk_timer, static_cast<int32_t>((state >> 16) & 0x7fff) % 250 + 100);
  // While the clunk timer runs, a second hard touch-down is silent; the timer counts down.
  const int32_t clunk = g_clunk_timer;
  o->landed = 0;
  object_set_position(o, 0, 0, 100);
  o->velocity = Vec3{0, 0, -100000};
  move(o, 10);
  EXPECT_EQ(g_clunk_timer, clunk - 10);
}

// Under its clearance a flier moving up does not touch down, unless it lands: LAND turns the
// descent of one deeper than 128 under its clearance round, against gravity, and it never stood.
TEST_F(SurfaceMotion, UnderItsClearanceALandingFlierTouchesDownMovingUp) {
  for (uint8_t action : {kActionLand, kActionPursue}) {
    DynamicObject* o = flier(Vec3{0, 0, -300});  // 600 under its clearance (the radius, 300)
    o->action = action;
    o->velocity = Vec3{20, 0, 17000};
    move(o, 500);
    EXPECT_EQ(o->landed, action == kActionLand) << int{action};
    EXPECT_EQ(logged_damage(), 0);
  }
}

TEST_F(SurfaceMotion, LevelWingsAtFullDriveLiftFromEightyFiveThousand) {
  struct Case {
    int32_t forward;
    int drive;
    int32_t up_z;
    int32_t lift;
  } cases[] = {
      {85001, 100, kFixedOne30, 85000},
      {85000, 100, kFixedOne30, 84999},
      {-85001, 100, kFixedOne30, 85000},  // backward counts by its size
      {170002, 50, kFixedOne30, 85000},
      {85001, 0, kFixedOne30, 0},
      {85001, 100, 0, 0},                // on its side
      {85001, 100, -kFixedOne30, -85001}, // upside down it is pushed down
      {INT32_MIN, 100, kFixedOne30, INT32_MAX - 2},  // its size is held to 32 bits
  };
  for (const Case& c : cases)
    EXPECT_EQ(wing_lift(c.forward, c.drive, c.up_z), c.lift) << c.forward << " at " << c.drive << " up " << c.up_z;
  // Read through the object's frame (which keeps forward speeds to multiples of 4 here).
  DynamicObject* o = flier(Vec3{0, 0, 100000});
  o->velocity = Vec3{85005, 0, 0};
  EXPECT_EQ(surface_lift(o), 85003);
  // Enough lift: no pull. None at all (disabled): the full pull of 35,000 a second.
  DynamicObject* fast = flier(Vec3{0, 0, 100000});
  fast->velocity = Vec3{85005, 0, 0};
  move(fast, 100);
  EXPECT_EQ(fast->velocity.z, 0);
  DynamicObject* dead = flier(Vec3{0, 0, 100000});
  dead->disabled = kObjectDisabled;
  move(dead, 100);
  EXPECT_EQ(surface_lift(dead), 0);
  EXPECT_EQ(dead->velocity.z, -3500);
  // Leaving the planet, nothing pulls.
  DynamicObject* leaving = flier(Vec3{0, 0, 100000});
  leaving->action = kActionLeavePlanet;
  move(leaving, 100);
  EXPECT_EQ(leaving->velocity.z, 0);
}

TEST_F(SurfaceMotion, AGroundedFlierLiftsOffFastAndStopsSlow) {
  struct Case {
    int32_t speed;
    uint8_t action;
    int landed_after;
    bool stopped;
  } cases[] = {
      {10001, kActionPursue, 0, false},
      {10000, kActionPursue, 1, false},
      {20000, kActionLand, 1, false},  // landing, it stays down
      {4000, kActionPursue, 1, false},
      {3999, kActionPursue, 1, true},
  };
  for (const Case& c : cases) {
    DynamicObject* o = flier(Vec3{0, 0, 50});
    o->landed = 1;
    o->action = c.action;
    o->velocity = Vec3{c.speed, 0, 0};
    move(o, 10);
    EXPECT_EQ(o->landed, c.landed_after) << c.speed;
    if (c.stopped) {
      EXPECT_EQ(o->velocity.x, 0) << c.speed;
      EXPECT_EQ(o->speed, 0) << c.speed;
    }
    if (o->landed) {
      EXPECT_EQ(o->position.z, 0) << "it rests on the ground";
    }
  }
  // A class that does not fly is grounded at once.
  DynamicObject* rover = ship(Vec3{0, 0, 5000});
  move(rover, 10);
  EXPECT_EQ(rover->landed, 1);
}

// A craft standing nose down on a slope of 5.4 degrees takes off downhill and climbs away along
// its climb of 1/16 without touching the ground again, in frames of 10, 100 and 500 ms: the
// motion step, which runs before any steering, thrusts along the nose and swings the velocity
// toward it.
TEST_F(SurfaceMotion, ACraftTakingOffDownhillClimbsAwayInEveryFrameTime) {
  // The map's ground rises 6 height steps (2343.75 units) a cell of 25,000 toward -x.
  struct Slope {
    Slope() {
      g_terrain_half_size = 0;
      g_zve_window_origin_x = g_zve_window_origin_y = 0;
      for (int cy = 0; cy < 40; ++cy)
        for (int cx = 0; cx < kZveMapSide; ++cx) g_zve_window.height.at(cx, cy) = static_cast<uint8_t>(16 + 6 * cy);
    }
    ~Slope() {
      g_zve_window.height = flat;
      g_terrain_half_size = half;
      g_zve_window_origin_x = origin_x, g_zve_window_origin_y = origin_y;
    }
    TerrainMap<uint8_t> flat = g_zve_window.height;
    int32_t half = g_terrain_half_size;
    int64_t origin_x = g_zve_window_origin_x, origin_y = g_zve_window_origin_y;
  } slope;
  Vec3 at{-762500, 3212500, 0};
  at.z = ground_height(at.x, at.y, at.z);
  const Vec3 n = g_ground_normal;
  ASSERT_NEAR(std::atan2(double(n.x), double(n.z)) * 180 / M_PI, 5.36, 0.05) << "the ground falls toward +x";
  for (int ms : {10, 100, 500}) {
    SCOPED_TRACE(testing::Message() << ms << "-ms frames");
    DynamicObject* o = flier(at);
    // Standing on the slope facing down it: the up axis on the ground's normal.
    matrix_set_column(&o->placement, 0, n.z, 0, -n.x);
    matrix_set_column(&o->placement, 1, 0, kFixedOne30, 0);
    matrix_set_column(&o->placement, 2, n.x, n.y, n.z);
    o->landed = 1;
    o->height_offset_on = 1;  // standing on the map's ground
    o->height_offset = at.z;
    o->action = kActionWayfollow;
    object_take_off(o);
    EXPECT_NEAR(nose(o).z, o->velocity.z * int64_t{kFixedOne30} / 180000, kFixedOne30 / 1000) << "the nose on the climb";
    EXPECT_NEAR(matrix_column(o->placement, 1).y, kFixedOne30, kFixedOne30 / 1000) << "the wings as they were";
    bool touched = false;
    for (int t = 0; t < 10000; t += ms) {
      g_ai_zero_speed = 0;
      move(o, ms);
      if (g_ai_zero_speed) o->speed = 0;  // as the object's update does after the motion step
      touched |= o->landed != 0;
    }
    EXPECT_FALSE(touched);
    const Vec3 p = o->position;
    EXPECT_GT(p.x, at.x + 90000) << "down the slope";
    EXPECT_GT(int64_t{p.z} - ground_height(p.x, p.y, p.z), 10000) << "climbing away from it";
  }
}

TEST_F(SurfaceMotion, AJinkEndsCloseToTheGround) {
  for (int32_t z : {4199, 4200}) {  // + the radius 300: below 4,500 of clearance ends it
    DynamicObject* o = flier(Vec3{0, 0, z});
    o->jink_steps = 5;
    o->jink_timer = 700;
    o->velocity = Vec3{200000, 0, 0};
    move(o, 10);
    EXPECT_EQ(o->jink_steps, z == 4199 ? 0 : 5) << z;
    EXPECT_EQ(o->jink_timer, z == 4199 ? 0 : 700) << z;
  }
}

TEST_F(SurfaceMotion, TheLookAheadWarnsOneUnitBelowTheSafeClearanceAndPullsUpWhenAllowed) {
  CraftRecord* craft = make_craft(&flier_class_);
  DynamicObject* o = craft;
  g_current_craft = craft;
  struct Case {
    int32_t height;
    int pullup;
    int32_t warning;
    bool pulls;  // FOLLOW, the pull-up's mark
    bool rises;  // a shortfall of 1 pulls by less than a unit
  } cases[] = {
      {3150, 1, 0, false, false},
      {3149, 0, 1, false, false},  // the player flies it: only the warning
      {3149, 1, 1, true, false},
      {0, 1, 3150, true, true},
  };
  for (const Case& c : cases) {
    object_set_position(o, 0, 0, c.height);
    matrix_identity(&o->placement);
    predicted_clearance(o) = 0;
    o->maneuver = kManeuverRollAlign;
    g_auto_pullup = c.pullup;
    g_ground_warning = -99;
    terrain_lookahead_step(o, 50);
    EXPECT_EQ(g_ground_warning, c.warning) << c.height;
    EXPECT_EQ(o->maneuver, c.pulls ? kManeuverFollow : kManeuverRollAlign) << c.height;
    EXPECT_EQ(nose(o).z > 0, c.rises) << c.height;
  }
}

TEST_F(SurfaceMotion, ThePredictedClearanceKeepsTheWorstAndDecays) {
  DynamicObject* o = flier(Vec3{0, 0, 1150});  // 2000 short
  o->maneuver = kManeuverPitchAlign;
  predicted_clearance(o) = -500;
  terrain_lookahead_step(o, 50);
  // -2000 becomes the field's value, then decays: -2000 + 1 + 200.
  EXPECT_EQ(predicted_clearance(o), -1799);
  object_set_position(o, 0, 0, 100000);
  terrain_lookahead_step(o, 50);  // clear now: the field keeps decaying
  EXPECT_EQ(predicted_clearance(o), -1799 + 1 + 179);
  predicted_clearance(o) = 100;  // the look-ahead's 0 is lower
  terrain_lookahead_step(o, 50);
  EXPECT_EQ(predicted_clearance(o), 0);
}

TEST_F(SurfaceMotion, APullUpFromFarBelowKeepsItsRateInRange) {
  DynamicObject* o = flier(Vec3{0, 0, -2000000000});
  o->velocity = Vec3{0, 0, -2000000000};
  matrix_rotate_y(&o->placement, -8000);  // nose down
  terrain_lookahead_step(o, 1);
  terrain_lookahead_step(o, 0);  // a slice of 0 ms is taken as 1
  EXPECT_EQ(o->maneuver, kManeuverFollow);
}

TEST_F(SurfaceMotion, FastOnCourseAFlierHoldsItsAltitude) {
  DynamicObject* o = flier(Vec3{0, 0, 20000});
  o->velocity = Vec3{200000, 0, 0};
  hold_altitude(o) = 10000;  // too high: the path is bent down
  terrain_lookahead_step(o, 50);
  EXPECT_LT(nose(o).z, 0);
  DynamicObject* low = flier(Vec3{0, 0, 5000});
  low->velocity = Vec3{200000, 0, 0};
  hold_altitude(low) = 10000;
  terrain_lookahead_step(low, 50);
  EXPECT_GT(nose(low).z, 0);
  // Slow and rolled over, it rights itself.
  DynamicObject* slow = flier(Vec3{0, 0, 20000});
  slow->velocity = Vec3{50000, 0, 0};
  matrix_rotate_x(&slow->placement, 0x3000);
  const int32_t up_before = slow->placement.m[2][2];
  terrain_lookahead_step(slow, 50);
  EXPECT_GT(slow->placement.m[2][2], up_before);
}

TEST_F(ManeuverWorld, ThrustDrivesAlongTheNoseAndTheVelocitySwingsToIt) {
  DynamicObject* o = flier();
  o->speed = 1000;
  o->velocity = Vec3{0, 64000, 0};  // sideways
  g_ai_position = o->position;
  object_motion_step(o, 100);
  EXPECT_EQ(o->speed, static_cast<int32_t>(vec_length(1000, 64000, 0)));
  EXPECT_EQ(g_ai_position.y, 200);  // 64000 x 100 / 32000
  EXPECT_GT(o->velocity.x, 1000) << "the velocity turns toward the nose";
  EXPECT_EQ(g_ai_zero_speed, 1);
  // Flying backward, it turns toward the tail instead.
  DynamicObject* back = flier();
  back->velocity = Vec3{-64000, 3000, 0};
  object_motion_step(back, 100);
  EXPECT_LT(back->velocity.x, -64000);
  EXPECT_LT(std::abs(back->velocity.y), 3000);
  // A class that keeps its nose off its velocity does not.
  ClassRecord drifting = flier_class_;
  drifting.flags |= 0x8000;
  DynamicObject* d = make(&drifting);
  d->velocity = Vec3{0, 64000, 0};
  object_motion_step(d, 100);
  EXPECT_EQ(d->velocity.x, 0);
  // Towed, nothing moves it here.
  DynamicObject* towed = flier();
  towed->towed_by = o;
  towed->velocity = Vec3{64000, 0, 0};
  g_ai_position = towed->position;
  g_ai_zero_speed = 0;
  object_motion_step(towed, 100);
  EXPECT_EQ(g_ai_position.x, 0);
  EXPECT_EQ(g_ai_zero_speed, 1);
}

// A velocity moves an object velocity x time / 32000 on each axis over two seconds, to the unit
// below, whatever the frame time: what a frame's move leaves below a unit goes on to the next.
// Cut each frame on its own, 10-ms frames lost a unit per axis a frame, and a velocity below
// 3200 on an axis (a tenth of a unit in 100 ms, 0.99 in 10 ms) did not move it at all.
TEST_F(ManeuverWorld, AVelocityMovesAnObjectAsFarInEveryFrameTime) {
  ClassRecord drifting = flier_class_;
  drifting.flags |= 0x8000;  // its velocity stays off its nose
  const Vec3 velocities[] = {{3199, 0, 0}, {3199, -1601, 70001}, {-1000003, 31999, -32001}, {20, -15, 11}};
  constexpr int kTime = 2000;
  for (const Vec3& v : velocities) {
    for (int ms : {10, 20, 40, 100, 250, 500}) {
      SCOPED_TRACE(testing::Message() << "velocity " << v.x << " " << v.y << " " << v.z << ", " << ms << "-ms frames");
      DynamicObject* o = make(&drifting, Vec3{1000, -2000, 3000});
      o->velocity = v;
      for (int t = 0; t < kTime; t += ms) {
        o->speed = 0;  // no thrust: the AI update leaves none after a step
        g_ai_position = o->position;
        object_motion_step(o, ms);
        object_set_position(o, g_ai_position.x, g_ai_position.y, g_ai_position.z);
      }
      ASSERT_EQ(o->velocity.x, v.x) << "it coasts";
      auto moved = [](int32_t c) { return static_cast<int32_t>(std::floor(c * double{kTime} / 32000)); };
      EXPECT_EQ(o->position.x, 1000 + moved(v.x));
      EXPECT_EQ(o->position.y, -2000 + moved(v.y));
      EXPECT_EQ(o->position.z, 3000 + moved(v.z));
    }
  }
}

TEST_F(SurfaceMotion, AGroundVehicleRunsAlongItsNose) {
  DynamicObject* rover = ship(Vec3{0, 0, 0});
  rover->landed = 1;
  rover->velocity = Vec3{0, 3000, 0};
  rover->speed = 1000;
  move(rover, 10);
  EXPECT_EQ(rover->velocity.x, 4000 - 1);  // the nose x (desired + |v|), 2.30 rounding
  EXPECT_EQ(rover->velocity.y, 0);
}

// ---- hyperspace ----

class Hyperspace : public ManeuverWorld {
 protected:
  void SetUp() override {
    ManeuverWorld::SetUp();
    take_voices();
    sound_on_ = g_sound_on;
    g_sound_on = 1;
    anomaly_.duration_ms = 10000;
  }
  void TearDown() override {
    delete anomaly_.entry_glow;
    delete anomaly_.exit_glow;
    take_voices();
    g_sound_on = sound_on_;
    ManeuverWorld::TearDown();
  }
  // A glow node at the point (what the renderer gives the anomaly).
  static MeshFace* glow_at(const Vec3& p) {
    auto* g = new MeshFace();
    g->position = p;
    return g;
  }
  CraftRecord* player_craft() {
    craft_ = std::make_unique<CraftRecord>();
    DynamicObject* o = craft_.get();
    o->flags = kObjectFlagBase | kObjectFlagDynamic;
    o->object_class = o->class_record = &flier_class_;
    o->region = &region_;
    o->state = kObjectAlive;
    o->integrity_drive = 100;
    o->radius = 300;
    matrix_identity(&o->placement);
    o->anomaly = &anomaly_;
    g_current_craft = craft_.get();
    return craft_.get();
  }
  HyperspaceAnomaly anomaly_{};
  std::unique_ptr<CraftRecord> craft_;
  int sound_on_ = 0;
};

TEST_F(Hyperspace, AJumpingShipBrakesThenBuildsTheGlowsAndTurnsToTheEntry) {
  DynamicObject* target = ship(Vec3{0, 10000000, 0});
  target->radius = 2000;
  DynamicObject* o = flier();
  o->anomaly = &anomaly_;
  o->target = target;
  o->velocity = Vec3{64000, 0, 0};
  o->hostile_hits = 3;
  g_ai_position = o->position;
  object_motion_step(o, 100);
  EXPECT_EQ(o->velocity.x, 32000) << "halved";
  EXPECT_EQ(g_ai_position.x, 100);
  EXPECT_EQ(anomaly_.state, kAnomalyCreated);
  EXPECT_EQ(o->hostile_hits, 0);
  EXPECT_EQ(o->speed, -32000) << "a forward velocity asks for a brake";
  EXPECT_EQ(g_ai_zero_speed, 1);
  for (int i = 0; i < 20 && anomaly_.state == kAnomalyCreated; ++i) object_motion_step(o, 100);
  ASSERT_EQ(anomaly_.state, kAnomalyGlowsBuilt);
  ASSERT_NE(anomaly_.entry_glow, nullptr);
  // The entry 5 radii toward the target, the exit 10 of its radii short of it.
  EXPECT_NEAR(anomaly_.entry_glow->position.y, 1500, 2);
  EXPECT_NEAR(anomaly_.exit_glow->position.y, 10000000 - 20000, 2);
  const Vec3 before = nose(o);
  object_motion_step(o, 100);
  EXPECT_GT(nose(o).y, before.y) << "the nose turns to the entry glow";
  for (int i = 0; i < 100 && anomaly_.state == kAnomalyGlowsBuilt; ++i) object_motion_step(o, 100);
  EXPECT_EQ(anomaly_.state, kAnomalyOpening);
  EXPECT_TRUE(take_voices().empty()) << "only the player's craft says it";
}

TEST_F(Hyperspace, ThePlayersCraftFacingTheEntryOpensItWithAVoice) {
  CraftRecord* c = player_craft();
  anomaly_.state = kAnomalyGlowsBuilt;
  anomaly_.entry_glow = glow_at(Vec3{100000, 1000, 0});  // nearly ahead
  anomaly_.exit_glow = glow_at(Vec3{9000000, 0, 0});
  object_motion_step(c, 100);
  EXPECT_EQ(anomaly_.state, kAnomalyOpening);
  EXPECT_EQ(take_voices(), std::vector<std::string>{"DHV21.WAV"});
  object_motion_step(c, 100);
  EXPECT_TRUE(take_voices().empty());
}

TEST_F(Hyperspace, TheShipIsCarriedAlongACubicEase) {
  const Vec3 a{1000, 2000, 3000};
  const Vec3 b{1000 + (1 << 24), 2000, 3000 - (1 << 23)};
  struct Case {
    int32_t elapsed, duration;
    int32_t x, z;
  } cases[] = {
      {0, 10000, a.x, a.z},
      {5000, 10000, 1000 + 8364055, 3000 - 4182028},  // k 1023: e = 1023^3 / 2, just short of half
      {10000, 10000, b.x, b.z},
      {7500, 10000, 1000 + 15734772, 3000 - 7867387},  // second half, k 511: 2^30 - 511^3 / 2
      {0, 0, b.x, b.z},    // no duration: at the exit at once
      {0, -5, b.x, b.z},
  };
  for (const Case& c : cases) {
    CraftRecord* o = player_craft();
    o->jump_timer = 1;  // no arrival voice here
    anomaly_.state = kAnomalyOpen;
    anomaly_.elapsed_ms = c.elapsed;
    anomaly_.duration_ms = c.duration;
    delete anomaly_.entry_glow;
    delete anomaly_.exit_glow;
    anomaly_.entry_glow = glow_at(a);
    anomaly_.exit_glow = glow_at(b);
    g_ai_position = a;
    object_motion_step(o, 100);
    EXPECT_EQ(g_ai_position.x, c.x) << c.elapsed << " of " << c.duration;
    EXPECT_EQ(g_ai_position.y, a.y);
    EXPECT_EQ(g_ai_position.z, c.z) << c.elapsed << " of " << c.duration;
    EXPECT_EQ(g_ai_steer_point.x, c.x);
  }
}

TEST_F(Hyperspace, TheArrivalIsAnnouncedOnceAndRechargesTheJumpDrive) {
  CraftRecord* o = player_craft();
  anomaly_.state = kAnomalyOpen;
  anomaly_.entry_glow = glow_at(Vec3{0, 0, 0});
  anomaly_.exit_glow = glow_at(Vec3{1000000, 0, 0});
  anomaly_.duration_ms = 10000;
  anomaly_.elapsed_ms = 8500;  // not yet: 10000 < 8500 + 1500 fails
  g_ai_position = Vec3{};
  object_motion_step(o, 100);
  EXPECT_TRUE(take_voices().empty());
  anomaly_.elapsed_ms = 8501;
  object_motion_step(o, 100);
  EXPECT_EQ(take_voices(), std::vector<std::string>{"DHV30.WAV"});
  EXPECT_EQ(o->jump_timer, 8000 + 1500);
  anomaly_.elapsed_ms = 9000;
  object_motion_step(o, 100);
  EXPECT_TRUE(take_voices().empty());
  // The desired speed is the step over the frame, the velocity along it x 1000.
  EXPECT_GT(o->speed, 0);
  EXPECT_GT(o->velocity.x, 0);
}

}  // namespace
