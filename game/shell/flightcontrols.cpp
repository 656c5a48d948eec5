// The player's flight controls and the flight model of the own craft.
#include "flightcontrols.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <limits>

#include "commandkeys.h"
#include "keys.h"
#include "render/scene.h"
#include "ship/setupcfg.h"
#include "startup.h"
#include "world/craft.h"
#include "world/craftsystems.h"
#include "world/names.h"
#include "world/objects.h"
#include "world/rates.h"
#include "world/regions.h"
#include "world/update.h"

int g_gun_aim_pitch = 0;
int g_gun_aim_yaw = 0;
int g_gun_aim_active = 0;
int g_turret_elevation = 0;
int g_last_throttle = 0;

namespace {

constexpr int kKeyInput = 250;           // what a held turn key adds to its input
constexpr int kCameraTurnPerMs = 10;     // external camera angle per ms of a held key
constexpr int kCameraZoomFast = 20;      // PgUp and PgDn move the camera this much faster
constexpr int32_t kCameraDistanceMin = 1000;
constexpr int32_t kCameraDistanceMax = 1000000;
constexpr int kJoystickRollButton = 2;   // button 2 held: the stick's X rolls

constexpr int32_t kThrottleToSpeed = 1000;
constexpr int32_t kMatchDivisor = 10000;
constexpr int32_t kBrakeSpeed = 10000;   // above it "0" brakes by thrust, at or below it halves
constexpr int32_t kVmaxCapitalShip = 1500000;
constexpr int32_t kVmaxSurface = 750000;
constexpr int32_t kVmaxSpace = 1500000;
constexpr int32_t kVmaxDebugPlanet = 10000000;
constexpr int32_t kThrustSpeedMin = 8000;
constexpr int32_t kThrustSpeedMax = 40000;
constexpr int32_t kThrustAcceleration = 8;
constexpr int32_t kCruiseAcceleration = 2;
constexpr int32_t kCruiseUsageDivisor = 50;
constexpr int32_t kSpeedChangeDivisor = 32768000;

constexpr int kGunAimLimit = 8192;
constexpr int kGunAimShift = 5;
constexpr int kGunAimScale = 16;
constexpr int kAimSmoothingMs = 500;
constexpr int kTurretElevationLimit = 15474;  // about 85 degrees
constexpr int kTurretTurnDivisor = 250;
constexpr int32_t kTurretDegenerate = 0x3fff0000;  // aim nearly along the mount: use the craft's

constexpr int kLevelNoseStep = 20;
constexpr int kLevelWingStep = 10;

// Ground vehicle.
constexpr int32_t kAtvCreepMax = 400;       // a crawl that stops by itself
constexpr int32_t kAtvCreepStopPerMs = 40;
constexpr int32_t kAtvBackMin = -2000;
constexpr int32_t kAtvBackStopPerMs = 20;
constexpr int32_t kAtvGroundSpeedMin = -20000;
constexpr int32_t kAtvGroundSpeedMax = 400000;
constexpr int kAtvYawScale = 64;
constexpr int32_t kAtvPitchMin = -1000;
constexpr int32_t kAtvPitchMax = 800;
constexpr int32_t kAtvBankLimit = 1000;
constexpr int32_t kAtvBankDivisor = 400000;

int16_t as16(int64_t v) { return static_cast<int16_t>(v); }  // the defined narrowing of C++20
int32_t as32(int64_t v) { return static_cast<int32_t>(v); }

bool held(int scan) { return key_held(scan) != 0; }

// A key whose hold steps once for each 100 ms, after the step of its press. Held time counts
// from the frame that reads the press: the press came somewhere in the time that frame
// measures, and a tap went up again before it was read, so a frame of 250 ms would otherwise
// count a 40-ms tap as three steps where a frame of 10 ms counts one.
struct HeldKey {
  bool pressed = false;  // the press has been read
  int32_t ms = 0;        // the held time short of the next step
};

// The steps of a frame of a ms of a key down, or pressed since the last frame `presses` times: a
// step for each press when press_steps is set, or else those its held time completes. A frame of
// no time reads nothing.
int held_key_steps(HeldKey* k, bool down, int presses, int a, bool press_steps) {
  if (!down) {
    k->pressed = false;
    return 0;
  }
  if (a <= 0) return 0;
  if (presses > 0 || !k->pressed) {
    *k = HeldKey{true, 0};
    return press_steps ? std::max(presses, 1) : 0;
  }
  return rate_steps(a, &k->ms);
}

// Keypad 5, and the throttle keys up and down (each press of those is a command key's step).
HeldKey g_level_key;
struct ThrottleKey {
  int scan;
  int32_t sign;
};
constexpr ThrottleKey kThrottleKeys[] = {{kScanEquals, 1}, {kScanPadPlus, 1}, {kScanMinus, -1}, {kScanPadMinus, -1}};
HeldKey g_throttle_keys[std::size(kThrottleKeys)];

// The first component of a velocity in the object's own frame: its forward speed.
int32_t forward_speed(const Vec3& velocity, const Matrix34& placement) {
  return vec_unrotate(velocity, placement).x;
}

bool class_flies(const CraftRecord* c) { return c->object_class && (c->object_class->flags & kClassFlagSpins); }

// 1: speed match with the joystick throttle ignored this frame.
bool speed_match(CraftRecord* c, int a) {
  DynamicObject* s = c->speed_match;
  if (s && s->region != c->region) s = c->speed_match = nullptr;
  if (!s) return false;
  const int32_t sv = forward_speed(s->velocity, s->placement);
  const int32_t cv = forward_speed(c->velocity, c->placement);
  if (sv <= 0 || cv <= 0) return false;
  const int64_t change = (int64_t{sv} - cv) * a / kMatchDivisor;
  c->throttle = as32(std::clamp<int64_t>(c->throttle + change, 0, kThrottleFull));
  return true;
}

void throttle_and_thrust(CraftRecord* c, int a, int t, int32_t throttle_before) {
  if (!c->landed && !class_flies(c)) {
    c->throttle = 0;
    c->retro_thrust = 0;
    c->forward_thrust &= static_cast<uint8_t>(~1u);
    return;
  }
  const bool ignore_stick = speed_match(c, a);
  c->throttle_input = 0;
  if (!ignore_stick) {
    c->throttle_input = as16(3 * t);
    if (t > 0) c->throttle = c->hover ? 0 : 3 * t;
    else if (g_last_throttle > 0) c->throttle = 0;
    g_last_throttle = t;
  }
  for (size_t k = 0; k < std::size(kThrottleKeys); ++k) {
    const int scan = kThrottleKeys[k].scan;
    const int steps = held_key_steps(&g_throttle_keys[k], held(scan), key_presses(scan), a, false);
    c->throttle = wrap_add32(c->throttle, steps * kThrottleKeys[k].sign);
  }

  c->retro_thrust = 0;
  c->forward_thrust &= static_cast<uint8_t>(~1u);
  if (c->drive_engaged) {
    if (held(kScanTab)) c->retro_thrust = 1;
    if (held(kScanGrave) && !held(kScanCtrl)) c->forward_thrust |= 1;
    if (held(kScanZero) && !digit_keys_taken()) {
      if (vec_length(c->velocity.x, c->velocity.y, c->velocity.z) > static_cast<uint32_t>(kBrakeSpeed)) {
        if (forward_speed(c->velocity, c->placement) > 0) c->retro_thrust = 1;
        else c->forward_thrust |= 1;
      } else {
        c->velocity = Vec3{c->velocity.x / 2, c->velocity.y / 2, c->velocity.z / 2};
      }
    }
  }
  if (c->throttle != throttle_before && c->throttle != 0 && !c->drive_engaged) craft_engines_on(c);
}

// A camera key: the entry camera sequence stops following by itself.
void camera_turn(int* angle, int delta) {
  *angle += delta;
  g_entry_camera_state = 0;
}

void external_camera_keys(int a) {
  const int hat = g_joystick.hat1;
  const int16_t step = as16(int64_t{a} * kCameraTurnPerMs);
  if (held(kScanDown) || hat == 1) camera_turn(&g_camera_pitch, step);
  if (held(kScanUp) || hat == 3) camera_turn(&g_camera_pitch, -step);
  struct Zoom {
    int scan;
    int per_ms;
  };
  static constexpr Zoom kZoomKeys[] = {
      {kScanHome, 1}, {kScanEnd, -1}, {kScanPageUp, kCameraZoomFast}, {kScanPageDown, -kCameraZoomFast}};
  for (const Zoom& z : kZoomKeys) {
    if (!held(z.scan)) continue;
    g_camera_distance = std::clamp(as32(int64_t{g_camera_distance} + int64_t{z.per_ms} * a), kCameraDistanceMin,
                                   kCameraDistanceMax);
    g_entry_camera_state = 0;
  }
}

// Keypad 5: the craft's wings back to the horizontal plane and its nose to the horizon, one
// step of a held 100 ms. A turn below the sine table's 32 units is no turn, so the step runs
// as a press is read and once for every 100 ms the key is held after, whatever the frame time:
// short frames level the craft as far as long ones.
void level_craft(CraftRecord* c) {
  constexpr int a = kRateStepMs;
  Matrix34& m = c->placement;
  const int32_t z0 = m.m[2][0];
  const int32_t z1 = m.m[2][1];
  const int32_t z2 = m.m[2][2];
  int32_t e = z0 == 0 ? 0 : z0 > 0 ? kLevelNoseStep : -kLevelNoseStep;
  int32_t angle = e + (z0 >> 16) * a / 1000;
  matrix_rotate_y(&m, z2 < 0 ? angle : -angle);
  e = z1 == 0 ? 0 : z1 > 0 ? kLevelWingStep : -kLevelWingStep;
  matrix_rotate_x(&m, e + (z1 >> 15) * a / 1000);
  if (c->hover) c->velocity = Vec3{c->velocity.x >> 1, c->velocity.y >> 1, c->velocity.z >> 1};
}

int aim_toward(int angle, int input, int a) {
  const int64_t next = angle + (int64_t{input} * kGunAimScale - angle) * a / kAimSmoothingMs;
  return static_cast<int>(std::clamp<int64_t>(next, -kGunAimLimit, kGunAimLimit));
}

void gun_aiming(CraftRecord* c, int a) {
  if (c->kind_atv || (c->gun_aim_mode && !c->selected_turret)) {
    g_gun_aim_pitch = aim_toward(g_gun_aim_pitch, c->pitch_input, a);
    g_gun_aim_yaw = aim_toward(g_gun_aim_yaw, c->yaw_input, a);
    matrix_identity(&c->gun_aim);
    matrix_rotate_y(&c->gun_aim, g_gun_aim_pitch);
    matrix_rotate_z(&c->gun_aim, g_gun_aim_yaw);
    g_gun_aim_active = 1;
    c->pitch_input = as16(g_gun_aim_pitch >> kGunAimShift);
    c->yaw_input = as16(g_gun_aim_yaw >> kGunAimShift);
  } else if (g_gun_aim_active) {
    g_gun_aim_active = 0;
    matrix_identity(&c->gun_aim);
    g_gun_aim_pitch = g_gun_aim_yaw = 0;
  }
}

// The speed model; vmax_override 0 picks the limit by craft and place. per_mille is how much of
// its change the signed speed it reads takes: all of it for a flier, whose velocity takes the
// change along its nose; radius / 1000 of it for a ground vehicle, whose ground speed takes it.
// The rule is written for frames of kRateStepMs: a longer frame runs it step by step, each step
// reading the speed the one before left, so that it comes out as those frames do. A change
// taken from one reading over a whole long frame overshoots the target, and at full throttle
// that carries the speed past the top speed, which nothing then brings down.
void speed_model(CraftRecord* c, int a, int32_t vmax_override, int32_t per_mille = 1000) {
  if (c->orbit_request) return;
  int32_t vmax = vmax_override;
  if (vmax == 0) {
    if (object_is_capital_ship(c)) vmax = kVmaxCapitalShip;
    else if (object_in_surface_region(c)) vmax = kVmaxSurface;
    else if (debug_log(0) && c->hud_target && object_at_planetary_location(c->hud_target)) vmax = kVmaxDebugPlanet;
    else vmax = kVmaxSpace;
  }
  const int32_t acc = c->object_class ? c->object_class->acceleration : 0;
  const bool forward = (c->forward_thrust & 1) != 0;
  const bool thrusting = (forward || c->retro_thrust) && !c->hover;
  if (thrusting) vmax = wrap_add32(vmax, vmax / 2);
  const int32_t size = std::max<int32_t>(saturate32(vec_length(c->velocity.x, c->velocity.y, c->velocity.z)), 1);
  int64_t sv = forward_speed(c->velocity, c->placement) < 0 ? -size : size;
  int64_t change = 0;
  int64_t asked = 0;  // the thrust's demand x ms
  int32_t demand = 0;
  int left = a;
  do {
    const int step = std::min(left, kRateStepMs);
    left -= step;
    const int32_t s = std::max<int32_t>(saturate32(sv < 0 ? -sv : sv), 1);
    int32_t target = fixed_muldiv(c->throttle, kThrottleToSpeed, 1);
    int32_t u;
    if (thrusting) {
      u = fixed_muldiv(fixed_muldiv(acc, kThrustAcceleration, 1), saturate32(int64_t{vmax} - s), vmax);
      const int32_t k = std::clamp(s, kThrustSpeedMin, kThrustSpeedMax);
      const int32_t thrust = fixed_muldiv(vmax, k, kThrustSpeedMax);
      target = forward ? thrust : -thrust;
      demand = u;
    } else {
      u = fixed_muldiv(fixed_muldiv(acc, kCruiseAcceleration, 1), saturate32(int64_t{vmax} - s), vmax);
      demand = u / kCruiseUsageDivisor;
    }
    asked += int64_t{std::max(demand, 0)} * step;
    if (u < 0) continue;
    u = fixed_muldiv(u, object_drive_condition(c), 100);
    const int32_t d =
        fixed_muldiv(saturate32(int64_t{target} - (sv < 0 ? -s : s)), fixed_muldiv(u, step, 1), kSpeedChangeDivisor);
    change += d;
    sv += int64_t{d} * per_mille / 1000;
  } while (left > 0);
  // The demand the frame's steps made, a ms at a time, as one frame's.
  if (a > kRateStepMs) demand = saturate32(asked / a);
  craft_thrust_usage(c, thrusting && !forward ? kCounterRetro : kCounterThrust, demand);
  c->speed = saturate32(change);
}

// The rates follow their targets, smoothed by the flight dynamics setting. The sums are taken
// in 64 bits and kept to the record's 32.
void smooth_rates(CraftRecord* c) {
  int32_t* r1 = c->rate_state_1;   // 641, 645, 649
  int32_t* r2 = c->rate_state_2;   // 665, 669, 673
  const int64_t t677 = c->rate_targets[0];
  const int64_t t681 = c->rate_targets[1];
  const int64_t t685 = c->rate_targets[2];
  if (g_settings[kSettingFlightDynamics] == kFlightDynamicsRealistic) {
    r1[0] = as32((t685 * 50 + int64_t{r1[0]} * 90) / 100);
    r1[1] = as32((t677 * 100 + int64_t{r1[1]} * 65) / 100);
    r1[2] = as32((-int64_t{r2[2]} * 25 + (t681 - t685 / 10) * 100 + int64_t{r1[2]} * 75) / 100);
    r2[0] = as32((int64_t{r1[0]} * 100 + int64_t{r2[0]} * 25) / 100);
    r2[1] = as32((int64_t{r1[1]} * 100 + int64_t{r2[1]} * 25) / 100);
    r2[2] = wrap_add32(r2[2], r1[2]);
  } else {
    r1[0] = as32((t685 * 100 + int64_t{r1[0]} * 50) / 100);
    r1[1] = as32((t677 * 100 + int64_t{r1[1]} * 65) / 100);
    r1[2] = as32((t681 * 100 + int64_t{r1[2]} * 75) / 100);
    r2[0] = r1[0];
    r2[1] = r1[1];
    r2[2] = r1[2];
  }
}

Vec3 unit(const Vec3& v) { return vec_normalize(v); }

// The selected turret turns about its mount and elevates; the craft itself does not turn.
void turn_turret(CraftRecord* c, int a) {
  const int n = c->selected_turret;
  const ClassRecord* cls = c->object_class;
  if (!cls || !cls->turrets || !c->turrets || n < 1 || n > cls->turret_count) return;
  Matrix34& t = c->turrets[n - 1].orientation;
  matrix_rotate_z(&t, as16(int64_t{a} * c->rate_state_2[2] / kTurretTurnDivisor));
  const MountEntry& mount = cls->turrets[n - 1];
  Vec3 f = unit(matrix_column(t, 0));
  const Vec3 m = unit(vec_sub(mount.aim, mount.position));
  auto along_mount = [&] { return vec_dot_fixed(f.x, f.y, f.z, m.x, m.y, m.z) >= kTurretDegenerate; };
  if (along_mount()) {
    f = unit(matrix_column(c->placement, 0));
    if (n != 2) f = vec_negate(f);
  }
  if (!along_mount()) {
    const Vec3 y = unit(vec_cross(m, f));
    const Vec3 x = unit(vec_cross(y, m));
    matrix_set_column(&t, 0, x.x, x.y, x.z);
    matrix_set_column(&t, 1, y.x, y.y, y.z);
    matrix_set_column(&t, 2, m.x, m.y, m.z);
  }
  const int64_t next = g_turret_elevation + (c->rate_targets[0] * int64_t{4} - g_turret_elevation) * a / kAimSmoothingMs;
  g_turret_elevation = static_cast<int>(std::clamp<int64_t>(next, -kTurretElevationLimit, kTurretElevationLimit));
  matrix_rotate_y(&t, g_turret_elevation);
}

}  // namespace

void player_flight_controls(CraftRecord* c, int a) {
  const int32_t throttle_before = c->throttle;
  g_joystick.Poll();
  const int t = g_joystick.Throttle();
  joystick_buttons_update();
  const int dx = g_joystick.axes[0].deflection;
  const int dy = g_joystick.axes[1].deflection;

  c->roll_input = as16(c->roll_input - (c->roll_input >> 1));
  c->yaw_input = as16(c->yaw_input - (c->yaw_input >> 1));
  c->pitch_input = as16(c->pitch_input - (c->pitch_input >> 1));

  if (c->hover) {
    c->roll_input = as16(dx);
    c->yaw_input = as16(-dx);
  } else {
    bool roll_mode = (g_joystick_held & kJoystickRollButton) != 0;
    if (g_swap_stick_x && !object_is_capital_ship(c)) roll_mode = !roll_mode;
    if (roll_mode) c->roll_input = as16(dx);
    else c->yaw_input = as16(-dx);
  }
  c->pitch_input = as16(dy);
  c->roll_input = as16(c->roll_input + g_wormhole_pull);

  if (!g_external_camera) {
    if (held(kScanInsert)) c->roll_input = as16(c->roll_input - kKeyInput);
    if (held(kScanDelete)) c->roll_input = as16(c->roll_input + kKeyInput);
    if (held(kScanDown)) c->pitch_input = as16(c->pitch_input + kKeyInput);
    if (held(kScanUp)) c->pitch_input = as16(c->pitch_input - kKeyInput);
    if (held(kScanLeft)) c->yaw_input = as16(c->yaw_input + kKeyInput);
    if (held(kScanRight)) c->yaw_input = as16(c->yaw_input - kKeyInput);
  } else {
    const int16_t step = as16(int64_t{a} * kCameraTurnPerMs);
    if (held(kScanRight) || g_joystick.hat1 == 2) g_camera_yaw += step;
    if (held(kScanLeft) || g_joystick.hat1 == 0) g_camera_yaw -= step;
    if (held(kScanInsert)) g_camera_roll += step;
    if (held(kScanDelete)) g_camera_roll -= step;
  }

  throttle_and_thrust(c, a, t, throttle_before);
  if (g_external_camera) external_camera_keys(a);

  // Each press levels a step as it is read, two in one frame two, then one for each 100 ms it is
  // held: every frame of it skips the flight model, so even a tap turns the craft, and a press is
  // not levelled by what an earlier one left short of a step.
  const bool levelled = held(kScanPad5) && !g_external_camera && !c->landed;
  for (int n = held_key_steps(&g_level_key, levelled, key_presses(kScanPad5), a, true); n > 0; --n) level_craft(c);
  gun_aiming(c, a);

  if (levelled || ((c->control_mode & 1) && !c->selected_turret)) return;
  if (c->kind_atv) atv_drive_model(c, a);
  else player_craft_move(c, a);
}

void player_craft_move(CraftRecord* c, int a) {
  if (a == 0) return;
  const int32_t p = c->pitch_input * 10;
  const int32_t r = c->roll_input * 12;
  const int32_t t = c->throttle_input;
  int32_t* targets = c->rate_targets;  // 677, 681, 685
  if (!c->hover) {
    targets[0] = p;
    targets[2] = r;
    targets[1] = c->yaw_input * 4;
  } else {
    if (c->retro_thrust) c->throttle_input = as16(c->throttle_input - int64_t{a} * 10);
    if (c->forward_thrust & 1) c->throttle_input = as16(c->throttle_input + int64_t{a} * 10);
    const Vec3 push{as32(-int64_t{p} * a / 10), as32(int64_t{r} * a / 10), as32(int64_t{t} * a / 10)};
    c->velocity = vec_add(c->velocity, vec_rotate(push, c->placement));
    targets[0] = p - c->hover_pitch;
    targets[2] = r - c->hover_yaw;
    c->hover_pitch = as32(int64_t{p} * 995 / 1000);
    c->hover_yaw = as32(int64_t{r} * 995 / 1000);
    if (g_joystick_held & kJoystickRollButton) {
      targets[0] = p;
      targets[1] = -r;
    } else {
      targets[1] = c->yaw_input * 4;
    }
    auto back = [a](int32_t v, int32_t h) { return as32(v - (int64_t{v} - h) * a / 1000); };
    c->velocity = Vec3{back(c->velocity.x, c->hover_velocity.x), back(c->velocity.y, c->hover_velocity.y),
                       back(c->velocity.z, c->hover_velocity.z)};
  }
  craft_flight_model(c, a);
  matrix_orthonormalize(&c->placement);
}

void craft_flight_model(CraftRecord* c, int a) {
  speed_model(c, a, 0);
  smooth_rates(c);
  if (c->selected_turret) {
    turn_turret(c, a);
    return;
  }
  matrix_rotate_z(&c->placement, as16(int64_t{a} * c->rate_state_2[2] / 1000));
  matrix_rotate_y(&c->placement, as16(int64_t{a} * c->rate_state_2[1] / 1000));
  matrix_rotate_x(&c->placement, as16(int64_t{a} * c->rate_state_2[0] / 1000));
}

void atv_drive_model(CraftRecord* c, int a) {
  if (a == 0) return;
  speed_model(c, a, kVmaxSurface, c->radius);
  if (c->landed) {
    int32_t w = c->ground_motion;
    const int32_t old = w;
    if (w > 0 && w < kAtvCreepMax) w = std::max<int32_t>(0, as32(w - int64_t{a} * kAtvCreepStopPerMs));
    else if (w > kAtvBackMin && w <= 0) w = std::min<int32_t>(0, as32(w + int64_t{a} * kAtvBackStopPerMs));
    w = as32(std::clamp<int64_t>(int64_t{w} + c->speed, kAtvGroundSpeedMin, kAtvGroundSpeedMax));
    c->ground_motion = w;
    c->velocity = vec_scale_fixed(matrix_column(c->placement, 0), fixed_muldiv(c->radius, w, 1000));
    int32_t* r1 = c->rate_state_1;
    int32_t* r2 = c->rate_state_2;
    c->rate_targets[1] = c->yaw_input * kAtvYawScale;
    r1[2] = as32((int64_t{c->rate_targets[1]} * 100 + int64_t{r1[2]} * 25) / 100);
    r2[0] = r1[0];
    r2[1] = r1[1];
    r2[2] = r1[2];
    matrix_rotate_z(&c->placement, as16(int64_t{a} * r2[2] / 1000));
    matrix_rotate_y(&c->placement, as32(std::clamp<int64_t>(int64_t{a} * (int64_t{w} - old) / 2000, kAtvPitchMin,
                                                           kAtvPitchMax)));
    const int64_t bank = int64_t{a} * (int64_t{r2[2]} * std::abs(int64_t{w}) / kAtvBankDivisor) / 1000;
    matrix_rotate_x(&c->placement, as32(std::clamp<int64_t>(bank, -kAtvBankLimit, kAtvBankLimit)));
  }
  matrix_orthonormalize(&c->placement);
}

void flight_controls_reset() {
  g_gun_aim_pitch = g_gun_aim_yaw = g_gun_aim_active = 0;
  g_turret_elevation = 0;
  g_last_throttle = 0;
  g_level_key = HeldKey{};
  for (HeldKey& k : g_throttle_keys) k = HeldKey{};
}
