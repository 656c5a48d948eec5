// The manoeuvre level: the turn-rate limit, the slices of a frame, the smoothed turn with its
// minimum, the thresholds of coarse and fine classes, the manoeuvre transitions and FIXED ORBIT.
#include <cstdlib>
#include <cstring>

#include "maneuver_fixture.h"

namespace {

TEST(TurnClamp, LimitsTheMeasureInPlaceAndSignsIt) {
  struct Case {
    int32_t m, side, rate, factor;
    int32_t result, m_after;
  } cases[] = {
      {2048, 1024, 2, 32, 64, 64},      // coarse ship: at most 32 x rate
      {2048, -1024, 2, 32, -64, 64},    // the side gives the sign, the measure stays positive
      {40, 1024, 2, 32, 40, 40},        // below the limit: unchanged
      {64, -1, 2, 32, -64, 64},         // exactly at the limit
      {2048, 1024, 65, 32, 2048, 2048}, // rates above 64 turn unlimited
      {2048, 0, 3, 32, 96, 96},         // side 0 counts as positive
      {8192, 1024, 300, 32, 8192, 8192},
      {8192, -1024, 32767, 32767, -8192, 8192},  // a data-sized product does not overflow
      {100, 1024, -2, 32, -64, -64},    // a negative rate limits to its negative product
  };
  for (const Case& c : cases) {
    int32_t m = c.m;
    EXPECT_EQ(turn_clamp(&m, c.side, c.rate, c.factor), c.result) << c.m << " " << c.rate;
    EXPECT_EQ(m, c.m_after) << c.m << " " << c.rate;
  }
}

// FIXED ORBIT shows each slice: the x spin accumulator gains the slice length (spin 100), and
// the desired speed follows the last slice's length.
TEST_F(ManeuverWorld, AFrameIsCutIntoSlices) {
  struct Case {
    int frame, slices, slice;
  } cases[] = {
      {10, 1, 10},  {29, 1, 29},  {30, 1, 30},  {59, 1, 59},  {60, 2, 30},
      {75, 2, 37},  {76, 1, 76},  {149, 1, 149}, {150, 2, 75}, {500, 6, 83},
  };
  SpaceObject centre{};
  centre.position = Vec3{0, 0, 0};
  ClassRecord spinning = flier_class_;
  spinning.turn_step[0] = 100;
  for (const Case& c : cases) {
    DynamicObject* o = make(&spinning, Vec3{1, 0, 0});
    o->maneuver = kManeuverFixedOrbit;
    orbit_centre(o) = &centre;
    orbit_radius(o) = 1;
    g_ai_position = o->position;
    ai_maneuver_substeps(o, c.frame);
    EXPECT_EQ(orbit_spin_angle(o, 0), c.slices * c.slice) << c.frame;
    EXPECT_EQ(o->speed, int64_t{0x1298f12} * c.slice / (1600 + 1)) << c.frame;
  }
}

// A ship turning after a point behind it (measure 2048, side +): the smoothed turn of one slice
// from the turn it had.
TEST_F(ManeuverWorld, TheSmoothedTurnFollowsTheRule) {
  struct Case {
    int16_t rate;
    int drive;
    int slice;
    int16_t turn_before;
    bool left;  // the point lies to the left instead of behind: the turn is negative
    int16_t turn_after;
  } cases[] = {
      {2, 100, 100, 0, false, 145},     // a = 64 x 182 x 100 / 2000 = 582, a quarter of it
      {2, 0, 100, 0, false, 75},        // a fifth (116), a quarter of that is 29: the minimum
      {2, 100, 100, 1000, false, 896},  // smoothing from above
      {2, 100, 100, -1000, false, -605}, // (582 + 1000) / 4 = 395
      {2, 100, 100, -1000, true, -896}, // (-582 + 1000) / 4 = 104 toward zero
      {2, 0, 100, 0, true, -75},        // -29 becomes -75
      {0, 100, 100, 0, false, 75},      // no demand at all still turns by 75
      {0, 100, 100, -1, false, -75},    // -1 + (0 + 1) / 4 = -1: snaps to -75
      {1000, 100, 30, 0, false, 1397},  // unlimited rate: 2048 x 182 x 30 / 2000 = 5591
      {2, 100, 500, 0, false, 728},     // a long slice: 2912 / 4
  };
  for (const Case& c : cases) {
    ClassRecord cls = ship_class_;
    cls.turn_limit[0] = c.rate;
    DynamicObject* o = make(&cls);
    o->integrity_drive = static_cast<int8_t>(c.drive);
    o->maneuver = kManeuverYawAlign;
    object_turn(o) = c.turn_before;
    slice_toward(o, c.left ? Vec3{0, 100000, 0} : Vec3{-100000, 0, 0}, c.slice);
    const int16_t expected = c.turn_after;
    EXPECT_EQ(object_turn(o), expected) << c.rate << " " << c.drive << " " << c.turn_before;
    // The nose turned by exactly that angle about the up axis.
    Matrix34 m;
    matrix_identity(&m);
    matrix_rotate_z(&m, expected);
    EXPECT_EQ(nose(o).x, matrix_column(m, 0).x);
    EXPECT_EQ(nose(o).y, matrix_column(m, 0).y);
  }
}

// Finds the steering point, at 1,000,000 units, whose measure is `want`, walking the offset
// along `across` from 0 in steps of 25 units; the measure function is the test's own copy of
// the manoeuvre's.
template <typename Measure>
Vec3 point_with_measure(Measure measure_of, const Vec3& ahead, const Vec3& across, int32_t want) {
  for (int32_t k = 0; k < 200000; k += 25) {
    const Vec3 p = vec_add(ahead, vec_scale_fixed(across, k));
    if (measure_of(p) == want) return p;
  }
  ADD_FAILURE() << "no point with measure " << want;
  return ahead;
}

int32_t yaw_measure_of(const Vec3& p) {
  const Vec3 d = vec_normalize(p);
  const Vec3 axis = vec_normalize(vec_cross(Vec3{0, 0, kFixedOne30}, d));
  int32_t side;
  return vec_angle_measure(&side, axis.x, axis.y, axis.z, 0, kFixedOne30, 0, 0, 0, kFixedOne30);
}
int32_t roll_measure_of(const Vec3& p) {
  const Vec3 d = vec_normalize(p);
  const Vec3 axis = vec_normalize(vec_cross(d, Vec3{kFixedOne30, 0, 0}));
  int32_t side;
  return vec_angle_measure(&side, axis.x, axis.y, axis.z, 0, kFixedOne30, 0, kFixedOne30, 0, 0);
}
int32_t pitch_measure_of(const Vec3& p) {
  const Vec3 d = vec_normalize(p);
  const Vec3 axis = vec_normalize(vec_cross(d, Vec3{0, kFixedOne30, 0}));
  int32_t side;
  return vec_angle_measure(&side, axis.x, axis.y, axis.z, 0, 0, kFixedOne30, 0, kFixedOne30, 0);
}

// At the threshold a manoeuvre ends (turn 0, the next code); one above it, it turns on.
TEST_F(ManeuverWorld, ClassRatesOfTwoOrLessUseTheCoarseThresholds) {
  struct Case {
    uint8_t maneuver;
    int rate_axis;  // 0 yaw, 1 roll, 2 pitch
    int16_t rate;
    int32_t threshold;
    uint8_t done;  // the manoeuvre once within the threshold
  } cases[] = {
      {kManeuverYawAlign, 0, 2, 20, kManeuverFollow},      {kManeuverYawAlign, 0, 3, 8, kManeuverFollow},
      {kManeuverRollAlign, 1, 2, 16, kManeuverPitchAlign}, {kManeuverRollAlign, 1, 3, 8, kManeuverPitchAlign},
      {kManeuverPitchAlign, 2, 2, 32, kManeuverYawAlign},  {kManeuverPitchAlign, 2, 3, 12, kManeuverYawAlign},
  };
  const Vec3 ahead{1000000, 0, 0};
  for (const Case& c : cases) {
    // Yaw: a point to the side in the level plane. Roll: up and a little to the side, so the
    // roll measure is small. Pitch: a point straight up ahead.
    Vec3 base = ahead, across{0, kFixedOne30, 0};
    int32_t (*measure_of)(const Vec3&) = yaw_measure_of;
    if (c.maneuver == kManeuverRollAlign) {
      base = Vec3{1000000, 0, 400000};
      measure_of = roll_measure_of;
    } else if (c.maneuver == kManeuverPitchAlign) {
      across = Vec3{0, 0, kFixedOne30};
      measure_of = pitch_measure_of;
    }
    for (int32_t m : {c.threshold, c.threshold + 1}) {
      ClassRecord cls = flier_class_;
      cls.turn_limit[c.rate_axis] = c.rate;
      DynamicObject* o = make(&cls);
      o->maneuver = c.maneuver;
      object_turn(o) = 500;
      slice_toward(o, point_with_measure(measure_of, base, across, m), 30);
      if (m == c.threshold) {
        EXPECT_EQ(o->maneuver, c.done) << int(c.maneuver) << " rate " << c.rate << " m " << m;
        EXPECT_EQ(object_turn(o), 0) << int(c.maneuver) << " rate " << c.rate;
      } else {
        EXPECT_NE(o->maneuver, c.done) << int(c.maneuver) << " rate " << c.rate << " m " << m;
        EXPECT_NE(object_turn(o), 0) << int(c.maneuver) << " rate " << c.rate;
      }
    }
  }
}

TEST_F(ManeuverWorld, AFlierWithThePointExactlyBehindRollsAlignWithoutTurning) {
  DynamicObject* o = flier();
  object_turn(o) = 321;
  const Matrix34 before = o->placement;
  slice_toward(o, Vec3{-500000, 0, 0}, 30);
  EXPECT_EQ(o->maneuver, kManeuverRollAlign);
  EXPECT_EQ(object_turn(o), 321);
  EXPECT_EQ(std::memcmp(&before, &o->placement, sizeof before), 0);
  // Banked toward nothing (the axis is zero), it goes on to pitch, which turns it round.
  slice_toward(o, Vec3{-500000, 0, 0}, 30);
  EXPECT_EQ(o->maneuver, kManeuverPitchAlign);
  slice_toward(o, Vec3{-500000, 0, 0}, 30);
  EXPECT_EQ(o->maneuver, kManeuverPitchAlign);
  EXPECT_GT(nose(o).z, 0) << "the nose pitches up and over";
}

TEST_F(ManeuverWorld, AFlierFarOffCourseStartsAYawOrARollByItsRates) {
  struct Case {
    int16_t yaw, roll;
    int32_t distance;
    uint8_t next;
  } cases[] = {
      {3, 3, 60000, kManeuverRollAlign},  // yaw rate at most the roll rate
      {3, 2, 60000, kManeuverYawAlign},
      {3, 3, 50000, kManeuverRollAlign},  // 50,000 counts as far
      {3, 3, 49999, kManeuverFollow},     // nearer: the direct turn
  };
  for (const Case& c : cases) {
    ClassRecord cls = flier_class_;
    cls.turn_limit[0] = c.yaw;
    cls.turn_limit[1] = c.roll;
    DynamicObject* o = flier();
    o->object_class = o->class_record = &cls;
    o->steer_distance = c.distance;
    object_turn(o) = 99;
    slice_toward(o, Vec3{0, c.distance, 0}, 30);
    EXPECT_EQ(o->maneuver, c.next) << c.yaw << "," << c.roll << " at " << c.distance;
    if (c.next != kManeuverFollow) {
      EXPECT_EQ(object_turn(o), 0);
    }
  }
}

TEST_F(ManeuverWorld, TheDirectTurnSwingsTheNoseAtThePointAndLevelsWhenNearlyOnCourse) {
  DynamicObject* o = flier();
  const Vec3 point{1000000, 300000, 200000};
  o->steer_distance = 1000000;
  g_view_object = o;
  int32_t before = INT32_MAX;
  int slices = 0;
  while (o->maneuver == kManeuverFollow && slices < 200) {
    int32_t side;
    const Vec3 d = vec_normalize(point);
    const Vec3 f = nose(o);
    const int32_t m = vec_angle_measure(&side, f.x, f.y, f.z, d.x, d.y, d.z, 0, 0, kFixedOne30);
    EXPECT_LT(m, before) << "the nose closes on the point, slice " << slices;
    before = m;
    slice_toward(o, point, 30);
    matrix_orthonormalize(&o->placement);
    ++slices;
  }
  EXPECT_EQ(o->maneuver, kManeuverRollLevel);
  EXPECT_NE(g_ai_steer_angle, 0) << "the viewed object's direct turn is shown";
  EXPECT_LT(before, 80);
}

TEST_F(ManeuverWorld, TheDirectTurnHasNoMinimum) {
  DynamicObject* o = flier();
  o->steer_distance = 1000000;
  // A point a hair off the nose: the demand is tiny and the smoothed turn stays below 75.
  slice_toward(o, Vec3{1000000, 0, 3000}, 30);
  EXPECT_GT(object_turn(o), 0);
  EXPECT_LT(object_turn(o), 75);
  EXPECT_EQ(o->maneuver, kManeuverRollLevel);
}

TEST_F(ManeuverWorld, AShipLeavesTheFlierManoeuvresForAYaw) {
  for (uint8_t m : {kManeuverRollAlign, kManeuverPitchAlign, kManeuverRollLevel}) {
    DynamicObject* o = ship();
    o->maneuver = m;
    const Matrix34 before = o->placement;
    slice_toward(o, Vec3{0, 500000, 0}, 30);
    EXPECT_EQ(o->maneuver, kManeuverYawAlign) << int(m);
    EXPECT_EQ(std::memcmp(&before, &o->placement, sizeof before), 0) << int(m);
  }
  // A ship in FOLLOW yaws toward the point itself and keeps FOLLOW.
  DynamicObject* o = ship();
  slice_toward(o, Vec3{0, 500000, 0}, 30);
  EXPECT_EQ(o->maneuver, kManeuverFollow);
  EXPECT_EQ(object_turn(o), -75) << "a point to the left turns the nose left (-43, at least 75)";
  EXPECT_GT(nose(o).y, 0);
}

TEST_F(ManeuverWorld, YawAlignHandsAFlierStillOffInPitchToPitchAlign) {
  DynamicObject* o = flier();
  o->maneuver = kManeuverYawAlign;
  slice_toward(o, Vec3{500000, 500000, 300000}, 30);
  EXPECT_EQ(o->maneuver, kManeuverPitchAlign);
  DynamicObject* level = flier();
  level->maneuver = kManeuverYawAlign;
  slice_toward(level, Vec3{500000, 500000, 0}, 30);
  EXPECT_EQ(level->maneuver, kManeuverYawAlign);
}

TEST_F(ManeuverWorld, RollLevelBringsTheWingsLevelWithTheLeader) {
  DynamicObject* leader = flier(Vec3{0, 0, 100000});
  DynamicObject* o = flier();
  o->leader = leader;
  o->maneuver = kManeuverRollLevel;
  matrix_rotate_x(&o->placement, 3000);  // banked left
  const Vec3 ahead{1000000, 0, 0};
  slice_toward(o, ahead, 30);
  EXPECT_EQ(o->maneuver, kManeuverRollLevel);
  EXPECT_LT(object_turn(o), 0) << "it rolls back to the right";
  for (int i = 0; i < 100 && o->maneuver == kManeuverRollLevel; ++i) slice_toward(o, ahead, 30);
  EXPECT_EQ(o->maneuver, kManeuverFollow);
  EXPECT_EQ(object_turn(o), 0);
  EXPECT_LT(std::abs(matrix_column(o->placement, 1).z), kFixedOne30 / 50);

  // Far off course it goes back to FOLLOW but still rolls in this slice.
  DynamicObject* off = flier();
  off->leader = leader;
  off->maneuver = kManeuverRollLevel;
  matrix_rotate_x(&off->placement, 3000);
  slice_toward(off, Vec3{100000, 100000, 0}, 30);
  EXPECT_EQ(off->maneuver, kManeuverFollow);
  EXPECT_NE(object_turn(off), 0);

  // No reference at all in space without a leader or a navigation object: nothing to level to.
  DynamicObject* alone = flier();
  alone->maneuver = kManeuverRollLevel;
  matrix_rotate_x(&alone->placement, 3000);
  object_turn(alone) = 50;
  slice_toward(alone, ahead, 30);
  EXPECT_EQ(alone->maneuver, kManeuverFollow);
  EXPECT_EQ(object_turn(alone), 0);
}

TEST_F(ManeuverWorld, NothingTurnsWithoutADirectionOrALife) {
  DynamicObject* o = flier(Vec3{5000, 5000, 5000});
  const Matrix34 before = o->placement;
  for (uint8_t m : {kManeuverFollow, kManeuverRollAlign, kManeuverPitchAlign, kManeuverYawAlign}) {
    o->maneuver = m;
    slice_toward(o, o->position, 30);  // the point on the position
  }
  EXPECT_EQ(o->placement.m[0][0], before.m[0][0]);
  EXPECT_EQ(o->placement.m[1][0], before.m[1][0]);
  EXPECT_EQ(o->placement.m[2][0], before.m[2][0]);

  DynamicObject* dead = ship();
  dead->state = 0;
  slice_toward(dead, Vec3{0, 500000, 0}, 30);
  EXPECT_EQ(object_turn(dead), 0);

  // The player's craft holds still while a transit runs.
  CraftRecord* own = make_craft(&ship_class_);
  g_current_craft = own;
  g_transit_phase = 1;
  slice_toward(own, Vec3{0, 500000, 0}, 30);
  EXPECT_EQ(object_turn(own), 0);
}

TEST_F(ManeuverWorld, AvoidCollisionSteersAtTheAvoidancePoint) {
  DynamicObject* o = ship();
  o->maneuver = kManeuverAvoidCollision;
  avoidance_point(o) = Vec3{0, -500000, 0};
  slice_toward(o, Vec3{0, 500000, 0}, 30);
  EXPECT_EQ(g_ai_steer_point.y, -500000);
  EXPECT_GT(object_turn(o), 0) << "it turns right, to the avoidance point";
  EXPECT_EQ(o->maneuver, kManeuverAvoidCollision);
}

TEST_F(ManeuverWorld, FixedOrbitStaysOnItsRadiusAndKeepsItsSpeedThroughTheFrame) {
  SpaceObject centre{};
  centre.position = Vec3{100000, 200000, 300000};
  const int32_t radius = 6000000;
  DynamicObject* o = ship(vec_add(centre.position, Vec3{0, radius, 0}));
  o->maneuver = kManeuverFixedOrbit;
  orbit_centre(o) = &centre;
  orbit_radius(o) = radius;
  orbit_tilt(o, 0) = 0;
  int32_t speed = 0;
  for (int frame = 0; frame < 50; ++frame) {
    g_ai_position = o->position;
    object_motion_step(o, 100);
    ai_maneuver_substeps(o, 100);
    EXPECT_EQ(g_ai_zero_speed, 0) << "the orbit's speed survives the frame";
    if (g_ai_zero_speed) o->speed = 0;
    object_commit_position(o);
    const Vec3 r = vec_sub(o->position, centre.position);
    EXPECT_NEAR(static_cast<double>(vec_length(r.x, r.y, r.z)), radius, 8.0) << frame;  // 2.30 rounding
    speed = o->speed;
  }
  // 0x1298f12 x 100 / (1600 x sqrt(6,000,000) + 1)
  EXPECT_EQ(speed, int64_t{0x1298f12} * 100 / (1600 * 2449 + 1));
  // Its up axis faces the centre and it flies along its nose.
  const Vec3 to_centre = vec_normalize(vec_sub(centre.position, o->position));
  EXPECT_GT(vec_dot_fixed(to_centre.x, to_centre.y, to_centre.z, o->placement.m[0][2], o->placement.m[1][2],
                          o->placement.m[2][2]),
            kFixedOne30 - kFixedOne30 / 1000);
  const Vec3 v = vec_normalize(o->velocity);
  EXPECT_GT(vec_dot_fixed(v.x, v.y, v.z, o->placement.m[0][0], o->placement.m[1][0], o->placement.m[2][0]),
            kFixedOne30 - kFixedOne30 / 1000);
}

TEST_F(ManeuverWorld, FixedOrbitAboutAMoonIsSlowerAndARadiusOfZeroHoldsTheCentre) {
  NavItem items[1] = {};
  items[0].type = 2;  // a moon
  region_.nav_items = items;
  region_.nav_count = 1;
  region_.first_location_id = 7;
  SpaceObject moon{};
  moon.flags = kObjectFlagBase;
  moon.region = &region_;
  moon.object_type = 7;
  moon.position = Vec3{0, 0, 0};
  DynamicObject* o = ship(Vec3{0, 1000000, 0});
  o->maneuver = kManeuverFixedOrbit;
  orbit_centre(o) = &moon;
  orbit_radius(o) = 1000000;
  g_ai_position = o->position;
  ai_maneuver_step(o, 100);
  EXPECT_EQ(o->speed, int64_t{0x210039} * 100 / (1600 * 1000 + 1));

  orbit_radius(o) = 0;
  ai_maneuver_step(o, 100);
  EXPECT_EQ(g_ai_position.x, 0);
  EXPECT_EQ(g_ai_position.y, 0);
  EXPECT_EQ(g_ai_position.z, 0);
  // On the centre there is no direction to face: the axes stay whole.
  const Matrix34 kept = o->placement;
  ai_maneuver_step(o, 100);
  EXPECT_EQ(std::memcmp(&kept, &o->placement, sizeof kept), 0);
  EXPECT_NE(nose(o).x | nose(o).y | nose(o).z, 0);
  region_.nav_items = nullptr;
  region_.nav_count = 0;

  // An orbit whose centre was forgotten does nothing.
  orbit_centre(o) = nullptr;
  g_ai_position = Vec3{5, 5, 5};
  ai_maneuver_step(o, 100);
  EXPECT_EQ(g_ai_position.x, 5);
}

TEST_F(ManeuverWorld, TheBrakeActsOnlyWhenNotMovingForward) {
  DynamicObject* o = ship();
  o->velocity = Vec3{-75000, 7500, 0};
  object_velocity_damp(o, 100);
  EXPECT_EQ(o->velocity.x, -75000 + 10000);
  EXPECT_EQ(o->velocity.y, 7500 - 1000);
  // Sideways counts as not forward; two frames of 50 ms brake as one of 100.
  o->velocity = Vec3{0, 7500, 0};
  object_velocity_damp(o, 50);
  object_velocity_damp(o, 50);
  EXPECT_NEAR(o->velocity.y, 7500 - 1000, 1);
  o->velocity = Vec3{1, 7500, 0};
  object_velocity_damp(o, 100);
  EXPECT_EQ(o->velocity.y, 7500);
}

}  // namespace
