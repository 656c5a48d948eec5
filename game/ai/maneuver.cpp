// The manoeuvre level of the AI: the steering of an object toward the point the action level
// picks, in slices of the frame, and the motion step that moves every thrust-driven object:
// thrust, flight over a surface, touch-down, hyperspace travel, the terrain look-ahead and the
// brake. Integer arithmetic throughout, so that a flight replays alike on every build.
#include "ai/maneuver.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "ai/ai.h"
#include "cockpit/cockpit.h"
#include "host/crt.h"
#include "i32/console.h"
#include "render/renderer.h"
#include "render/scene.h"
#include "shell/startup.h"
#include "sound/dhsound.h"
#include "terrain/terrain.h"
#include "world/combat.h"
#include "world/craft.h"
#include "world/names.h"
#include "world/objects.h"
#include "world/orders.h"
#include "world/rates.h"
#include "world/regions.h"
#include "world/transit.h"
#include "world/update.h"

// Turns objects in short slices and moves them by thrust, working on one object at a time through
// shared globals: g_ai_position and g_ai_steer_point must hold that object's values before a step
// runs. ai_maneuver_substeps cuts up the frame; ai_maneuver_step measures the steering afresh in
// each slice and dispatches on o->maneuver, which the handlers change themselves to hand over from
// one axis to the next. object_motion_step takes o->speed as thrust and branches to hyperspace,
// ground or free flight. The terrain look-ahead works from the object's own position instead, and
// a pull-up puts the manoeuvre back to follow.
int32_t g_clunk_timer = 0;
// Written by direct_turn for the viewed object alone: the angle wanted in the slice, before
// smoothing.
int32_t g_ai_steer_angle = 0;

namespace {

// Class flags this level reads.
constexpr uint16_t kFlier = 0x0008;          // flies over terrain and lands
constexpr uint16_t kThrustDriven = 0x0020;   // moved by thrust here
constexpr uint16_t kNoseOffVelocity = 0x8000;

// The smoothed turn.
constexpr int32_t kManeuverTurnFactor = 32;
constexpr int32_t kAngleDegree = 182;
// Floor on a smoothed turn in either direction, so that the last part of an alignment does not
// crawl as the smoothing starts or fades.
constexpr int32_t kMinimumTurn = 75;
constexpr int32_t kYawDivisor = 2000;
constexpr int32_t kRollDivisor = 2000;
constexpr int32_t kPitchDivisor = 3000;
constexpr int32_t kDirectDivisor = 200;
constexpr int32_t kDriveBias = 25;
constexpr int32_t kDriveScale = 125;
// Thresholds in the angle measure: a class rate of 2 or less turns coarsely.
constexpr int32_t kCoarseRate = 2;
constexpr int32_t kYawCoarse = 20, kYawFine = 8;
constexpr int32_t kRollCoarse = 16, kRollFine = 8;
constexpr int32_t kPitchCoarse = 32, kPitchFine = 12;
// Above every alignment threshold, so a point behind keeps the turn going; turn_clamp then cuts it
// to what the class can do.
constexpr int32_t kBehindMeasure = 2048;
constexpr int32_t kSidePositive = 1024;  // a point behind counts as on this side
constexpr int32_t kFarOffCourse = 640;
constexpr int32_t kFarDistance = 50000;
// Paired with kOffCourse: direct_turn goes over to levelling below 40 and roll_level gives up
// above 80. The gap keeps an object near the limit from flipping between the two.
constexpr int32_t kNearlyOnCourse = 40;
constexpr int32_t kOffCourse = 80;
constexpr int32_t kLevel = 17;
constexpr int32_t kStillOffInPitch = 40;
// FIXED ORBIT's speed constants: about a moon, about anything else.
constexpr uint16_t kNavMoon = 2;
// The orbit speed is k x slice / (1600 x root + 1). With a root of 1000 and a slice of 75 ms, a
// moon gives 101 and anything else 914.
constexpr int64_t kOrbitMoon = 0x210039;
constexpr int64_t kOrbitOther = 0x1298f12;
constexpr int64_t kOrbitRootScale = 1600;
constexpr int32_t kOrbitVelocityScale = 32;
constexpr int32_t kSpinDivisor = 100;

// The motion step.
constexpr int32_t kMsPerVelocityUnit = 32000;
constexpr int64_t kContrailRadii = 16;
constexpr int32_t kMovingSpeed = 9;
constexpr int32_t kNoseFollowSpeed = 500;
constexpr int32_t kNoseFollowRate = 107374;
constexpr int32_t kNoseFollowMaximum = 0x4000;
constexpr uint8_t kControlOrdersBit = 0x02;

// Surface flight.
constexpr int32_t kGroundHeightScale = 32;
constexpr int64_t kJinkClearance = 4500;
constexpr int32_t kTouchdownScale = 1000;
constexpr int32_t kHardLanding = 15;
constexpr int32_t kVeryHardLanding = 100;
constexpr int32_t kDamageShare = 4;
constexpr int32_t kDamageMax = 1000;
constexpr int kClunkMinimumMs = 100;
constexpr int kClunkSpreadMs = 250;
constexpr int64_t kGravity = 35000;
constexpr int32_t kHoverDrive = 25;
// Lift-off needs more than 10000 and a stop less than 4000; a landed flier between the two rolls
// along the ground.
constexpr int32_t kManeuverLiftOffSpeed = 10000;
constexpr int32_t kStopSpeed = 4000;
constexpr int64_t kSettleRate = 4000000;
constexpr int32_t kSettleMaximum = 0x1000;

// Hyperspace travel.
constexpr int32_t kBrakedSpeed = 10;
constexpr int32_t kGlowTurnRate = 107374;
constexpr int32_t kGlowTurnMaximum = 0x800;
constexpr int32_t kFacingGlow = 0x200;
constexpr int kVoiceAlignedLifetime = 60000;
constexpr int kVoiceArrivingLifetime = 1500;
constexpr int32_t kArrivalWarningMs = 1500;
constexpr int64_t kEaseSteps = 1023;
constexpr int32_t kEaseWhole = 0x40000000;
// Multiplied by kHyperspeedScale this is 1073741000, so the capped speed still fits a signed
// 32-bit product in hyperspace_travel.
constexpr int32_t kHyperspeedMax = 0x10624d;
constexpr int32_t kHyperspeedScale = 1000;

// The terrain look-ahead.
constexpr int32_t kLookAheadMs[] = {100, 600, 1100, 1600};
constexpr int64_t kSafeClearance = 3150;
constexpr int32_t kClearanceDecayMs = 500;
constexpr int64_t kPullUpRate = int64_t{50} * 0x7fffffff;
constexpr int32_t kLookAheadMaximum = 0x400;
constexpr int32_t kSlowForward = 100000;
constexpr int64_t kRightingRate = 75000000;
constexpr int64_t kHoldDivisor = 20000;
constexpr int64_t kHoldPathRate = 5000000;
constexpr int64_t kHoldLevelRate = 100000000;
const Vec3 kWorldDown{0, 0, -kFixedOne30};
// Slightly nose-down of straight up (0xfd000001 as a signed x).
const Vec3 kHoldAttitude{-50331647, 0, kFixedOne30};

// The brake of an object not moving forward: it keeps 650 / 750 of its velocity each 100 ms.
constexpr int kDampKeep = 13, kDampKeepOf = 15;

// The lower bound is -2147483647 rather than the smallest int32_t, so a clamped value can be
// negated without overflow.
int32_t clamp32(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, -std::numeric_limits<int32_t>::max(),
                                                  std::numeric_limits<int32_t>::max()));
}

// N / t for the rates of the look-ahead and the settling on the ground.
int32_t rate_per_ms(int64_t n, int t) { return clamp32(n / std::max(t, 1)); }

const ClassRecord* class_of(const DynamicObject* o) { return o->object_class; }
// An object without a class counts as having no flags, and turn_rate gives it 0, so callers need
// no null check.
bool has_flag(const DynamicObject* o, uint16_t flag) {
  const ClassRecord* cls = class_of(o);
  return cls && (cls->flags & flag);
}
int16_t turn_rate(const DynamicObject* o, int axis) {
  const ClassRecord* cls = class_of(o);
  return cls ? cls->turn_limit[axis] : 0;
}
// Indices into turn_limit only. turn_step, read in fixed_orbit, goes by the x, y and z axes
// instead, which puts roll first.
constexpr int kYawRate = 0, kRollRate = 1, kPitchRate = 2;

// How far off an axis may stay and still count as aligned: a yaw rate of 2 stops within 20, a rate
// of 3 within 8.
int32_t threshold(int16_t rate, int32_t coarse, int32_t fine) { return rate <= kCoarseRate ? coarse : fine; }

bool is_player_craft(const DynamicObject* o) { return o == g_current_craft; }

// Velocity x ms / 32000 on each axis: where the velocity takes an object, for a look ahead.
Vec3 travel(const Vec3& v, int ms) {
  return Vec3{fixed_muldiv(v.x, ms, kMsPerVelocityUnit), fixed_muldiv(v.y, ms, kMsPerVelocityUnit),
              fixed_muldiv(v.z, ms, kMsPerVelocityUnit)};
}

// The size of the angle is returned and its direction about r goes to *side; turn_clamp joins the
// two into one signed number.
int32_t measure(int32_t* side, const Vec3& a, const Vec3& b, const Vec3& r) {
  return vec_angle_measure(side, a.x, a.y, a.z, b.x, b.y, b.z, r.x, r.y, r.z);
}

// t x 182 x slice / divisor: a 32-bit product that wraps, truncated to a 16-bit angle.
int16_t slice_angle(int32_t t, int slice, int32_t divisor) {
  // With t 320, a slice of 37 ms and the yaw divisor 2000: 320 x 182 x 37 / 2000 = 1077.
  return static_cast<int16_t>(wrap_mul32(wrap_mul32(t, kAngleDegree), slice) / divisor);
}

// A dead drive still turns at a fifth of the full rate.
int16_t drive_scaled(const DynamicObject* o, int16_t a) {
  return static_cast<int16_t>(fixed_muldiv(a, object_drive_condition(o) + kDriveBias, kDriveScale));
}

// Goes a quarter of the way to the wanted angle: from 0 toward 400 it gives 100, 175, 231. The
// division truncates, so it stops moving once within 3 of the goal.
int16_t smoothed(int16_t turn, int16_t a) { return static_cast<int16_t>(turn + (a - turn) / 4); }

using AxisRotation = void (*)(Matrix34*, int32_t);

// Shared by the roll, pitch and yaw phases; rotate picks the axis. object_turn keeps the last
// angle between slices, which is what the smoothing builds on. A start from 0 toward -200 gives
// -50, which the floor raises to -75. Zero counts as positive, so a call always turns the object
// by at least 75.
void smoothed_turn(DynamicObject* o, int32_t m, int32_t side, int16_t rate, int32_t divisor, int slice,
                   AxisRotation rotate) {
  const int32_t t = turn_clamp(&m, side, rate, kManeuverTurnFactor);
  int16_t turn = smoothed(object_turn(o), drive_scaled(o, slice_angle(t, slice, divisor)));
  if (turn > -kMinimumTurn && turn < 0) turn = -kMinimumTurn;
  if (turn >= 0 && turn < kMinimumTurn) turn = kMinimumTurn;
  object_turn(o) = turn;
  rotate(&o->placement, turn);
}

// The steering view of one slice: the unit direction to the point and the object's axes.
struct Steering {
  // d points at the steer point; f, l and u are columns 0, 1 and 2 of the placement, the nose,
  // left and up axes.
  Vec3 d, f, l, u;
  // Size of the angle between nose and point. direct_turn cuts it down in place, so it is the raw
  // measure only until then.
  int32_t m0 = 0;
  int32_t s0 = 0;
  bool behind = false;
};

// Reads g_ai_position, not o->position. The result goes stale as soon as the object turns, so it
// is built again for each slice.
Steering steering_of(const DynamicObject* o) {
  Steering s;
  s.d = vec_normalize(vec_sub(g_ai_steer_point, g_ai_position));
  s.f = matrix_column(o->placement, 0);
  s.l = matrix_column(o->placement, 1);
  s.u = matrix_column(o->placement, 2);
  s.m0 = measure(&s.s0, s.f, s.d, s.u);
  // True when the point lies more than a right angle off the nose.
  s.behind = vec_dot_negative(s.d, s.f) != 0;
  return s;
}

// The yaw measure: the point's side about the up axis, or a full measure when it is behind.
int32_t yaw_measure(const Steering& s, int32_t* side) {
  // Always the same side: the turn goes one way round until the point comes in front, instead of
  // changing its mind when the point is almost dead astern.
  if (s.behind) {
    *side = kSidePositive;
    return kBehindMeasure;
  }
  // u x d is the left axis the object would have if it faced the point, so its angle to the
  // present left axis is the yaw still missing.
  return measure(side, vec_normalize(vec_cross(s.u, s.d)), s.l, s.u);
}

int32_t pitch_measure(const Steering& s, int32_t* side) {
  if (s.behind) {
    *side = kSidePositive;
    return kBehindMeasure;
  }
  // The same idea for pitch: d x l equals the up axis once the point lies level with the nose.
  return measure(side, vec_normalize(vec_cross(s.d, s.l)), s.u, s.l);
}

// Swings the nose straight at the point: a turn about d x f, unsmoothed at its low end.
void direct_turn(DynamicObject* o, Steering& s, int slice) {
  // The side is fixed because the axis d x f already holds the direction. The call also writes the
  // capped measure back into s.m0, which the test at the end reads: a yaw rate of 1 caps it at 32,
  // under the 40 that starts levelling.
  const int32_t t = turn_clamp(&s.m0, kSidePositive, turn_rate(o, kYawRate), kManeuverTurnFactor);
  const int16_t a = drive_scaled(o, slice_angle(t, slice, kDirectDivisor));
  if (o == g_view_object) g_ai_steer_angle = a;
  object_turn(o) = smoothed(object_turn(o), a);
  const Vec3 axis = vec_cross(s.d, s.f);
  Matrix34 r;
  matrix_from_axis_angle(&r, axis.x, axis.y, axis.z, object_turn(o));
  // All three axes turn by the same matrix, so they keep their angles to one another; turning the
  // nose alone would shear the placement.
  for (int j = 0; j < 3; ++j) {
    const Vec3 column = vec_unrotate(matrix_column(o->placement, j), r);
    matrix_set_column(&o->placement, j, column.x, column.y, column.z);
  }
  if (s.m0 < kNearlyOnCourse) o->maneuver = kManeuverRollLevel;
}

// The hub of the steering: small or near corrections go to direct_turn, large ones at a distance
// are split into roll, pitch and yaw phases that lead back here. Objects that are not fliers only
// ever yaw.
void follow(DynamicObject* o, Steering& s, int slice) {
  const bool flier = has_flag(o, kFlier);
  // A measure of zero does not prove the object is on course, as the point can also lie behind; a
  // flier then starts the roll phase.
  if (s.m0 == 0) {
    if (flier && s.behind) o->maneuver = kManeuverRollAlign;
    return;
  }
  if (!flier) {
    int32_t side = 0;
    const int32_t m = yaw_measure(s, &side);
    const int16_t rate = turn_rate(o, kYawRate);
    if (m > threshold(rate, kYawCoarse, kYawFine)) smoothed_turn(o, m, side, rate, kYawDivisor, slice, matrix_rotate_z);
    return;
  }
  if (s.behind) {
    o->maneuver = kManeuverRollAlign;
    return;
  }
  // The phases run only when the point is both 640 or more off and at least 50000 away; otherwise
  // the nose swings straight over.
  if (s.m0 < kFarOffCourse || o->steer_distance < kFarDistance) {
    direct_turn(o, s, slice);
    return;
  }
  // Clears the smoothing so that the last direct turn does not carry into a turn about another
  // axis.
  object_turn(o) = 0;
  // A class that yaws no faster than it rolls banks first and then pulls round in pitch; one that
  // yaws faster turns flat.
  o->maneuver = turn_rate(o, kYawRate) <= turn_rate(o, kRollRate) ? kManeuverRollAlign : kManeuverYawAlign;
}

void roll_align(DynamicObject* o, const Steering& s, int slice) {
  int32_t side = 0;
  // d x f matches the left axis when the point stands in the plane of nose and up axis, on the
  // upper side. Rolling until then lets the pitch phase pull the nose onto it.
  const int32_t m = measure(&side, vec_normalize(vec_cross(s.d, s.f)), s.l, s.f);
  const int16_t rate = turn_rate(o, kRollRate);
  // Over a surface the roll ends early when the point is behind and the object is already upside
  // down; pitch takes over from there.
  if (m > threshold(rate, kRollCoarse, kRollFine) &&
      (!object_in_surface_region(o) || !s.behind || s.u.z >= 0)) {
    smoothed_turn(o, m, side, rate, kRollDivisor, slice, matrix_rotate_x);
    return;
  }
  object_turn(o) = 0;
  o->maneuver = kManeuverPitchAlign;
}

// Pitches until the point is within the threshold, then leaves what remains sideways to yaw_align.
// While the point is behind, the full measure keeps this phase running.
void pitch_align(DynamicObject* o, const Steering& s, int slice) {
  int32_t side = 0;
  const int32_t m = pitch_measure(s, &side);
  const int16_t rate = turn_rate(o, kPitchRate);
  if (m > threshold(rate, kPitchCoarse, kPitchFine)) {
    smoothed_turn(o, m, side, rate, kPitchDivisor, slice, matrix_rotate_y);
    return;
  }
  o->maneuver = kManeuverYawAlign;
  object_turn(o) = 0;
}

// The reference for level wings: the leader's up axis, the world's over a surface, else the
// up axis of what the object steers for.
Vec3 level_reference(DynamicObject* o, const Vec3& f) {
  // Up crossed with the nose is the left axis of an object with level wings. The first reference
  // found wins: leader, surface, navigation object. A zero vector says there is nothing to level
  // against.
  if (o->leader) return vec_normalize(vec_cross(matrix_column(o->leader->placement, 2), f));
  if (object_in_surface_region(o)) return vec_normalize(vec_cross(g_world_up, f));
  SpaceObject* nav = object_next_nav_object(o);
  if (nav && nav != o) return vec_normalize(vec_cross(matrix_column(nav->placement, 2), f));
  return Vec3{};
}

void roll_level(DynamicObject* o, const Steering& s, int slice) {
  // Does not return: the object goes back to following in the next slice, but this slice still
  // rolls unless the wings are level.
  if (s.m0 > kOffCourse || s.behind) o->maneuver = kManeuverFollow;
  const Vec3 r = level_reference(o, s.f);
  int32_t side = 0;
  // Without a reference the measure is 0, under kLevel, so the phase ends at once instead of
  // rolling toward nothing.
  const int32_t m = (r.x | r.y | r.z) ? measure(&side, r, s.l, s.f) : 0;
  if (m < kLevel) {
    o->maneuver = kManeuverFollow;
    object_turn(o) = 0;
    return;
  }
  smoothed_turn(o, m, side, turn_rate(o, kRollRate), kRollDivisor, slice, matrix_rotate_x);
}

void yaw_align(DynamicObject* o, const Steering& s, int slice) {
  int32_t side = 0;
  const int32_t m = yaw_measure(s, &side);
  const int16_t rate = turn_rate(o, kYawRate);
  if (m <= threshold(rate, kYawCoarse, kYawFine)) {
    object_turn(o) = 0;
    o->maneuver = kManeuverFollow;
    return;
  }
  smoothed_turn(o, m, side, rate, kYawDivisor, slice, matrix_rotate_z);
  if (!has_flag(o, kFlier)) return;
  int32_t pitch_side = 0;
  // A flier still more than 40 off in pitch goes back to the pitch phase, so the two alternate
  // until both are close. The measure comes from before this slice's yaw.
  if (pitch_measure(s, &pitch_side) > kStillOffInPitch) o->maneuver = kManeuverPitchAlign;
}

// Rebuilds the attitude from the direction to the centre in each slice, moves along the tangent
// and then lays tilt and spin on top. It writes g_ai_position itself.
void fixed_orbit(DynamicObject* o, int slice) {
  SpaceObject* centre_object = orbit_centre(o);
  if (!centre_object) return;  // the orbit centre was forgotten (a region change)
  const Vec3 c = centre_object->position;
  const Vec3 d = vec_normalize(vec_sub(c, g_ai_position));
  const Vec3 side = vec_normalize(vec_cross(g_world_up, d));
  // On the centre, or straight above or below it, there is no direction to face: the attitude
  // stays as it was rather than collapse to zero axes.
  if (side.x | side.y | side.z) {
    matrix_set_column(&o->placement, 0, side.x, side.y, side.z);
    matrix_set_column(&o->placement, 1, g_world_up.x, g_world_up.y, g_world_up.z);
    matrix_set_column(&o->placement, 2, d.x, d.y, d.z);
  }

  const NavItem* location = object_location(centre_object);
  const int64_t k = location && location->type == kNavMoon ? kOrbitMoon : kOrbitOther;
  const int32_t radius = orbit_radius(o);
  const int64_t root = fixed_sqrt(static_cast<uint32_t>(radius));
  // Wider orbits are slower, by the root of the radius. The added 1 keeps the divisor from being
  // zero. The result is the distance covered in this slice, not a rate.
  o->speed = clamp32(k * slice / (kOrbitRootScale * root + 1));

  const Vec3 old = g_ai_position;
  const Vec3 p = vec_add(g_ai_position, vec_scale_fixed(side, o->speed));
  // A straight step along the tangent ends slightly outside the circle; putting the point back at
  // the radius stops that error and the rounding from adding up.
  g_ai_position = vec_add(c, vec_scale_fixed(vec_normalize(vec_sub(p, c)), radius));
  o->velocity = vec_scale(vec_sub(g_ai_position, old), kOrbitVelocityScale);

  if (orbit_tilt(o, 0)) matrix_rotate_x(&o->placement, orbit_tilt(o, 0));
  if (orbit_tilt(o, 1)) matrix_rotate_y(&o->placement, orbit_tilt(o, 1));
  static constexpr AxisRotation kSpin[3] = {matrix_rotate_x, matrix_rotate_y, matrix_rotate_z};
  const ClassRecord* cls = class_of(o);
  for (int axis = 0; cls && axis < 3; ++axis) {
    if (cls->turn_step[axis] == 0) continue;
    // The axes were just rebuilt, so the spin has to be kept as a total angle and applied whole
    // each time. A step of 200 over 50 ms adds 100; the 16-bit angle wraps round the circle.
    int16_t& angle = orbit_spin_angle(o, axis);
    angle = static_cast<int16_t>(angle + int64_t{cls->turn_step[axis]} * slice / kSpinDivisor);
    kSpin[axis](&o->placement, angle);
  }
  g_ai_zero_speed = 0;
}

// ---- motion ----

Vec3 nose(const DynamicObject* o) { return matrix_column(o->placement, 0); }

int32_t length_of(const Vec3& v) { return clamp32(vec_length(v.x, v.y, v.z)); }

// The velocity seen in the object's own axes; x lies along the nose and is negative in backward
// flight.
int32_t forward_speed(const DynamicObject* o) { return vec_unrotate(o->velocity, o->placement).x; }

void leave_contrail(DynamicObject* o, int32_t speed) {
  if ((o->flags & kObjectFlagContrail) && speed > kContrailRadii * o->radius) contrail_spawn(o);
}

bool player_hovers(const DynamicObject* o) {
  // The cast holds only for a craft record, so the test for the current craft has to come first.
  return is_player_craft(o) && static_cast<const CraftRecord*>(o)->hover != 0;
}

void touch_down(DynamicObject* o) {
  o->landed = 1;
  if (FILE* log = debug_log(1)) i_fprintf(log, "%s touched down\n", object_name(o));
  // Sink speed in thousands; under 15 it does no harm. The speed of the whole velocity, vertical
  // part included, counts only from a sink of 100. Falling at 60000 gives 60 / 4 = 15 damage;
  // falling at 120000 with a total speed of 200000 gives (120 + 200) / 4 = 80.
  int32_t vv = clamp32(-int64_t{o->velocity.z} / kTouchdownScale);
  if (vv < kHardLanding) vv = 0;
  int32_t hv = length_of(o->velocity) / kTouchdownScale;
  if (vv < kVeryHardLanding) hv = 0;
  const int32_t damage = std::min<int64_t>((int64_t{vv} + hv) / kDamageShare, kDamageMax);
  if (damage > 0) {
    object_hit(o, damage, nullptr, "Ground collision", 1);
    // The timer spaces the sound by 100 to 349 ms, so repeated bumps do not restart it in every
    // frame.
    if (is_player_craft(o) && g_clunk_timer <= 0) {
      play_sound("CLUNK.WAV", nullptr, o, kVolumeFromDistance);
      g_clunk_timer = crt_rand() % kClunkSpreadMs + kClunkMinimumMs;
    }
  }
  if (CraftRecord* craft = craft_record_of(o)) craft->control_mode &= static_cast<uint8_t>(~kControlOrdersBit);
  if (o->action == kActionLand) o->action = kActionLandingOps;
  if (o->disabled & kObjectDisabled) object_destroy(o, nullptr, 0);
  // Only the sinking ends here. What is left of the velocity carries on along the ground, and
  // speed is taken again to match.
  o->velocity.z = 0;
  o->speed = length_of(o->velocity);
}

// The pull weakens as lift grows. In 100 ms an object without lift loses 3500 of vertical
// velocity, one with half the hover lift 1750. Upside down the lift is negative and the pull
// exceeds the full one.
void gravity(DynamicObject* o, int f) {
  const int32_t lift = surface_lift(o);
  if (lift >= kLiftHover) return;
  if (player_hovers(o) && object_drive_condition(o) > kHoverDrive) return;
  if (o->action == kActionLeavePlanet) return;
  const int64_t pull = -kGravity * f / 1000 * (kLiftHover - int64_t{lift}) / kLiftHover;
  o->velocity.z = wrap_add32(o->velocity.z, clamp32(pull));
}

// A craft that lands touches down under its clearance however it moves: LAND turns its descent
// round deeper than 128 under it, against gravity, which holds it there, so that one that fell
// past the 128 in a frame (a frame of 500 ms falls some 480 at the last) hung under the ground
// and never stood.
void surface_flight(DynamicObject* o, int f) {
  const int32_t g = ground_height(g_ai_position.x, g_ai_position.y, g_ai_position.z);
  // When terrain loads, heights change from a flat zero to the ground's own, so the object is
  // raised once by the ground under it. The amount is remembered because the object will have
  // moved by the time it must be taken off again.
  if (g_terrain_loaded) {
    if (!o->height_offset_on) {
      o->height_offset_on = 1;
      o->height_offset = g;
      g_ai_position.z = wrap_add32(g_ai_position.z, g);
    }
  } else if (o->height_offset_on) {
    o->height_offset_on = 0;
    g_ai_position.z = wrap_sub32(g_ai_position.z, o->height_offset);
    o->height_offset = 0;
  }
  const ClassRecord* cls = class_of(o);
  // Height above the ground at which the object counts as touching: a close distance of 3200 gives
  // 100, and the radius serves when the class has none.
  const int32_t h = cls && cls->ai_close_distance != 0 ? cls->ai_close_distance / kGroundHeightScale : o->radius;
  // Close to the ground any jink in progress is cancelled.
  if (int64_t{g_ai_position.z} - g + h < kJinkClearance) {
    o->jink_steps = 0;
    o->jink_timer = 0;
  }
  const bool flier = has_flag(o, kFlier);
  // An object that is no flier is put on the ground at once. A flier touches down only while
  // sinking or landing, so one that climbs away from low down is not caught again; otherwise
  // gravity acts.
  if (!o->landed) {
    if (!flier)
      o->landed = 1;
    else if (int64_t{g_ai_position.z} < int64_t{g} + h && (o->velocity.z <= 0 || o->action == kActionLand))
      touch_down(o);
    else
      gravity(o, f);
    return;
  }
  // Must come before the height is set to the ground below, or a flier that is fast enough would
  // be pulled back down as it leaves.
  if (flier && o->speed > kManeuverLiftOffSpeed && o->action != kActionLand) {
    o->landed = 0;
    return;
  }
  if (flier && o->speed < kStopSpeed) {
    o->velocity = Vec3{};
    o->speed = 0;
  }
  g_ai_position.z = g;
  // The placement holds its own copy of the height, which has to follow g_ai_position.
  o->placement.m[2][3] = g;
  object_rotate_toward(o, 3, g_ground_normal, matrix_column(o->placement, 2), rate_per_ms(kSettleRate, f),
                       kSettleMaximum, 0, nullptr);
}

// k cubed over two, the cubic ease's half.
uint32_t ease_half(int64_t k) {
  // 1023 cubed is 1070599167, which fits 32 bits; that is why the ease counts in 1023 steps.
  const uint32_t u = static_cast<uint32_t>(k);
  return u * u * u / 2;
}

// The eased point between the entry and the exit glow after T of D ms.
Vec3 ease_point(const Vec3& a, const Vec3& b, int32_t elapsed, int32_t duration) {
  // Also keeps the divisions below from dividing by zero.
  if (duration <= 0) return b;
  int32_t e;
  // Speeds up through the first half and slows in the mirror image of it. After 500 of 2000 ms k
  // is 511 and e about a sixteenth of the whole, so a quarter of the time covers a sixteenth of
  // the way.
  if (int64_t{2} * elapsed <= duration) {
    e = static_cast<int32_t>(ease_half(int64_t{2} * elapsed * kEaseSteps / duration));
  } else {
    const int64_t k = int64_t{2} * (int64_t{duration} - elapsed) * kEaseSteps / duration;
    e = static_cast<int32_t>(static_cast<uint32_t>(kEaseWhole) - ease_half(k));
  }
  const Vec3 span = vec_sub(b, a);
  return vec_add(a, Vec3{fixed_mul30(span.x, e), fixed_mul30(span.y, e), fixed_mul30(span.z, e)});
}

// Follows the anomaly's state: brake, build the glows, turn to the entry glow, wait for the
// window, then ride the eased path. Nothing moves the object between the end of the brake and the
// open window.
void hyperspace_travel(DynamicObject* o, int f) {
  HyperspaceAnomaly* a = o->anomaly;
  o->hostile_hits = 0;
  g_ai_zero_speed = 1;
  o->maneuver = kManeuverFollow;
  const int32_t s = length_of(o->velocity);
  leave_contrail(o, s);
  const Vec3 fwd = nose(o);
  o->speed = s < 1 ? 0 : s / 2;
  // Speed is set against the motion: flying forward at 400 it becomes -200.
  if (vec_dot_fixed(o->velocity.x, o->velocity.y, o->velocity.z, fwd.x, fwd.y, fwd.z) > 0) o->speed = -o->speed;

  // The brake and the turn step once for each 100 ms, as the window opens and closes
  // (render/anomaly.cpp): the jump takes the same time at every frame rate.
  int steps = a->state <= kAnomalyOpening ? rate_steps(f, &o->hyperspace_ms) : 0;
  if (a->state == kAnomalyCreated) {
    // Halves the velocity until half its length is 10 or less: 640 takes five steps, so 500 ms.
    // Steps left over stay in the counter for the turn below.
    for (; steps > 0 && length_of(o->velocity) / 2 > kBrakedSpeed; --steps)
      o->velocity = Vec3{o->velocity.x / 2, o->velocity.y / 2, o->velocity.z / 2};
    if (length_of(o->velocity) / 2 > kBrakedSpeed) {
      g_ai_position = vec_add(g_ai_position, object_travel(o, o->velocity, f));
      return;
    }
    anomaly_build_glows(a, o);
  }
  if (a->state == kAnomalyGlowsBuilt || a->state == kAnomalyOpening) {
    if (!a->entry_glow) return;
    for (; steps > 0; --steps) {
      const Vec3 to_glow = vec_normalize(vec_sub(a->entry_glow->position, g_ai_position));
      const int32_t angle =
          object_rotate_toward(o, 1, to_glow, nose(o), kGlowTurnRate, kGlowTurnMaximum, 0, nullptr);
      // The state is tested as well as the angle, so the voice is queued once, although the turn
      // goes on while the window opens.
      if (a->state == kAnomalyGlowsBuilt && angle < kFacingGlow) {
        a->state = kAnomalyOpening;
        if (is_player_craft(o)) queue_voice("DHV21.WAV", kVoiceAlignedLifetime);
      }
    }
    return;
  }
  if (a->state != kAnomalyOpen || !a->entry_glow || !a->exit_glow) return;
  // Fires in the last 1500 ms. Setting jump_timer makes the test fail in later frames, so the
  // warning is not repeated while it runs.
  if (is_player_craft(o) && o->jump_timer == 0 && a->duration_ms < int64_t{a->elapsed_ms} + kArrivalWarningMs) {
    queue_voice("DHV30.WAV", kVoiceArrivingLifetime);
    const ClassRecord* cls = class_of(o);
    o->jump_timer = wrap_add32(cls ? cls->jump_time_ms : 0, kArrivalWarningMs);
  }
  g_ai_steer_point = ease_point(a->entry_glow->position, a->exit_glow->position, a->elapsed_ms, a->duration_ms);
  const Vec3 step = vec_sub(g_ai_steer_point, g_ai_position);
  // Position comes from the curve alone; speed and velocity are worked back from the step so that
  // they agree with it. The frame time is taken as at least 1 to avoid dividing by zero.
  o->speed = std::min<int32_t>(length_of(step) / std::max(f, 1), kHyperspeedMax);
  o->velocity = vec_scale_fixed(vec_normalize(step), o->speed * kHyperspeedScale);
  g_ai_position = g_ai_steer_point;
}

}  // namespace

// Each axis hands in its own travel_rest, so the fraction a short frame leaves over is not lost:
// velocity 1000 over 16 ms is only half a unit. Call it for real moves only; travel serves for
// predictions, which must not touch the rest.
Vec3 object_travel(DynamicObject* o, const Vec3& v, int ms) {
  auto axis = [o, ms](int32_t c, int k) {
    return saturate32(rate_carry(__int128{c} * std::max(ms, 0), kMsPerVelocityUnit, &o->travel_rest[k]));
  };
  return Vec3{axis(v.x, 0), axis(v.y, 1), axis(v.z, 2)};
}

// Caps the measure at factor x rate, in place, and returns it signed. With factor 32 and rate 10,
// a measure of 500 on the negative side becomes 320 and the result -320. Side 0 counts as
// positive.
int32_t turn_clamp(int32_t* measure, int32_t side, int32_t rate, int32_t factor) {
  const int64_t limit = std::max<int64_t>(int64_t{factor} * rate, -std::numeric_limits<int32_t>::max());
  if (limit < *measure) *measure = static_cast<int32_t>(limit);
  return side < 0 ? -*measure : *measure;
}

// Backward flight lifts as well, since only the size of the speed counts. A level craft at 20000
// with drive 50 gets 10000; banking reduces it and flying inverted makes it negative.
int32_t wing_lift(int32_t forward, int drive, int32_t up_z) {
  return fixed_mul30(clamp32(std::abs(int64_t{forward}) * drive / 100), up_z);
}

int32_t surface_lift(const DynamicObject* o) {
  if (o->disabled & kObjectDisabled) return 0;
  return wing_lift(forward_speed(o), object_drive_condition(o), o->placement.m[2][2]);
}

void ai_maneuver_substeps(DynamicObject* o, int frame_ms) {
  // Slices come out near 30 ms in short frames and 75 ms or more in longer ones: 60 ms is two of
  // 30, 150 ms two of 75, 100 ms a single one. Under 30 ms the whole frame is one step.
  const int16_t n = static_cast<int16_t>(frame_ms < 76 ? frame_ms / 30 : frame_ms / 75);
  if (n <= 0) {
    ai_maneuver_step(o, frame_ms);
    return;
  }
  // The remainder is dropped: 75 ms runs as two slices of 37.
  const int slice = frame_ms / n;
  for (int i = 0; i < n; ++i) ai_maneuver_step(o, slice);
}

void ai_maneuver_step(DynamicObject* o, int slice_ms) {
  if (o->state != kObjectAlive) return;
  if (is_player_craft(o) && g_transit_phase != 0) return;
  // Has to precede steering_of, which reads the steer point.
  if (o->maneuver == kManeuverAvoidCollision) g_ai_steer_point = avoidance_point(o);
  Steering s = steering_of(o);
  const bool flier = has_flag(o, kFlier);
  switch (o->maneuver) {
    case kManeuverFollow:
    case kManeuverAvoidCollision:
      follow(o, s, slice_ms);
      break;
    case kManeuverRollAlign:
      if (flier)
        roll_align(o, s, slice_ms);
      else
        o->maneuver = kManeuverYawAlign;
      break;
    case kManeuverPitchAlign:
      if (flier)
        pitch_align(o, s, slice_ms);
      else
        o->maneuver = kManeuverYawAlign;
      break;
    case kManeuverRollLevel:
      if (flier)
        roll_level(o, s, slice_ms);
      else
        o->maneuver = kManeuverYawAlign;
      break;
    case kManeuverYawAlign:
      yaw_align(o, s, slice_ms);
      break;
    case kManeuverFixedOrbit:
      fixed_orbit(o, slice_ms);
      break;
    default:  // NONE, YAW CORRECT and PITCH CORRECT
      break;
  }
}

// On entry o->speed is the thrust for this frame, on exit the length of the velocity. A second
// call without a fresh thrust would add that whole length along the nose.
void object_motion_step(DynamicObject* o, int frame_ms) {
  const int f = frame_ms;
  if (is_player_craft(o)) g_clunk_timer = g_clunk_timer > f ? g_clunk_timer - f : 0;
  if (o->towed_by) {
    g_ai_zero_speed = 1;
    return;
  }
  if (o->anomaly) {
    hyperspace_travel(o, f);
    return;
  }
  g_ai_zero_speed = 0;
  if (!has_flag(o, kThrustDriven)) return;
  const Vec3 fwd = nose(o);
  const Vec3 thrust = vec_rotate(Vec3{o->speed, 0, 0}, o->placement);
  if (o->maneuver == kManeuverFixedOrbit) {
    o->velocity = thrust;
  } else if (!has_flag(o, kFlier) && object_in_surface_region(o)) {
    // Ground objects do not slide sideways: all their motion is laid along the nose. At 300 with
    // thrust 50 they go to 350 forward, or from 300 backward to 250 backward.
    const int64_t v = vec_length(o->velocity.x, o->velocity.y, o->velocity.z);
    const bool ahead = vec_dot(o->velocity.x, o->velocity.y, o->velocity.z, fwd.x, fwd.y, fwd.z) >= 0;
    o->velocity = vec_scale_fixed(fwd, clamp32(ahead ? o->speed + v : o->speed - v));
  } else {
    o->velocity = vec_add(o->velocity, thrust);
  }
  o->speed = length_of(o->velocity);
  leave_contrail(o, o->speed);
  if (object_in_surface_region(o))
    surface_flight(o, f);
  else
    o->landed = 0;
  // Comes after surface_flight, which may have stopped the object or changed its velocity. At a
  // speed of 9 or less the object stands still.
  if (o->speed > kMovingSpeed) g_ai_position = vec_add(g_ai_position, object_travel(o, o->velocity, f));
  if (o->maneuver != kManeuverFixedOrbit && !o->landed && !player_hovers(o) && o->speed > kNoseFollowSpeed &&
      !has_flag(o, kNoseOffVelocity)) {
    // The velocity swings toward the nose, or toward the tail when it flies backward, once a
    // frame (see world/rates.h for why); while the object lands, once for every 100 ms of time,
    // so that the descent LAND adds by the frame time holds against the swing alike in every
    // frame time.
    const int swings = o->action == kActionLand ? rate_steps(f, &o->nose_follow_ms) : 1;
    for (int n = swings; n > 0; --n) {
      const Vec3 heading = nose(o);
      const bool backward = vec_dot_negative(o->velocity, heading) != 0;
      object_rotate_toward(o, 1, backward ? vec_negate(heading) : heading, vec_normalize(o->velocity),
                           kNoseFollowRate, kNoseFollowMaximum, 0, &o->velocity);
    }
  }
  g_ai_zero_speed = 1;
}

void terrain_lookahead_step(DynamicObject* o, int slice_ms) {
  const int t = slice_ms;
  // Starts at zero, so only a shortfall counts: 2000 above the ground at one of the four times
  // gives 2000 - 3150 = -1150, while ample height leaves 0.
  int64_t worst = 0;
  for (int32_t ms : kLookAheadMs) {
    const Vec3 p = vec_add(o->position, travel(o->velocity, ms));
    const int64_t g = g_terrain_loaded ? ground_height(p.x, p.y, p.z) : 0;
    worst = std::min(worst, int64_t{p.z} - g - kSafeClearance);
  }
  int32_t& field = predicted_clearance(o);
  field = std::min(field, clamp32(worst));
  // Taken before the decay, so a new shortfall acts at full size in this slice.
  const int32_t c = field;
  // The shortfall fades over later slices instead of vanishing at once: -1000 after 50 ms becomes
  // -899. The extra 1 brings small values to zero where the division yields nothing.
  const int32_t decay = clamp32(int64_t{field} * t / kClearanceDecayMs);
  if (field < 0) field = field + 1 - decay;
  else if (field > 0) field = field - 1 - decay;

  if (is_player_craft(o)) {
    const auto* craft = static_cast<const CraftRecord*>(o);
    if (craft->hover == 1) return;
    // With neither control bit set the player gets the warning, and the object is turned only if
    // automatic pull-up is on.
    if ((craft->control_mode & 3) == 0) {
      hud_set_ground_warning(-c);
      if (!g_auto_pullup) return;
    }
  }
  if (c < 0) {
    // c is negative here and t at least 1, so the divisor is positive. For 50 ms and a shortfall
    // of 1000 the rate passed is 2147483.
    const int32_t rate = clamp32(kPullUpRate / (int64_t{std::max(t, 1)} * -int64_t{c}));
    for (int twice = 0; twice < 2; ++twice)
      object_rotate_toward(o, 0, g_world_up, nose(o), rate, kLookAheadMaximum, 0, nullptr);
    // Drops any roll, pitch or yaw phase in progress, which would otherwise go on turning against
    // the pull-up.
    o->maneuver = kManeuverFollow;
    return;
  }
  if (o->maneuver != kManeuverFollow) return;
  if (is_player_craft(o) && static_cast<const CraftRecord*>(o)->control_mode == 0) return;
  const int32_t w = forward_speed(o);
  if (w <= kSlowForward) {
    // The arguments run the other way round from the calls below: the goal is the object's own up
    // axis and the start is straight down, which turns an inverted object upright.
    object_rotate_toward(o, 0, matrix_column(o->placement, 2), kWorldDown, rate_per_ms(kRightingRate, t),
                         kLookAheadMaximum, 0, nullptr);
    return;
  }
  Vec3 v = o->velocity;
  const int64_t a = int64_t{o->position.z} - ground_height(o->position.x, o->position.y, o->position.z);
  const int64_t hold = hold_altitude(o);
  if (hold > 0) {
    // Grows with both the height error and the forward speed. At 5000 with 4000 to hold, a forward
    // speed of 200000 and 50 ms, it is 500 downward. Only the local copy of the velocity changes,
    // so the object is steered, not pushed.
    const int64_t change = (a > hold ? a - hold : hold - a) * w / kHoldDivisor * t / 1000;
    v.z = wrap_add32(v.z, clamp32(a > hold ? -change : change));
  }
  // v x left is the up axis that would put the nose along the path; the second call then pulls
  // toward the fixed hold attitude.
  object_rotate_toward(o, 0, vec_normalize(vec_cross(v, matrix_column(o->placement, 1))),
                       matrix_column(o->placement, 2), rate_per_ms(kHoldPathRate, t), kLookAheadMaximum, 0, nullptr);
  object_rotate_toward(o, 0, vec_normalize(kHoldAttitude), matrix_column(o->placement, 2),
                       rate_per_ms(kHoldLevelRate, t), kLookAheadMaximum, 0, nullptr);
}

void object_velocity_damp(DynamicObject* o, int frame_ms) {
  const Vec3 fwd = nose(o);
  // Forward flight is left alone; motion exactly across the nose is braked too.
  if (vec_dot(o->velocity.x, o->velocity.y, o->velocity.z, fwd.x, fwd.y, fwd.z) > 0) return;
  // A share of the velocity each 100 ms, alike in every frame time.
  Vec3& v = o->velocity;
  v.x = wrap_sub32(v.x, rate_decay_loss(v.x, kDampKeep, kDampKeepOf, frame_ms, &o->brake_rest[0]));
  v.y = wrap_sub32(v.y, rate_decay_loss(v.y, kDampKeep, kDampKeepOf, frame_ms, &o->brake_rest[1]));
  v.z = wrap_sub32(v.z, rate_decay_loss(v.z, kDampKeep, kDampKeepOf, frame_ms, &o->brake_rest[2]));
}
