// The player's flight controls and the flight model on an authored craft: the throttle from the
// keys and the joystick, the brake, hover mode, levelling, the speed model's formulas and the
// rate smoothing of both flight dynamics.
#include "shell/flightcontrols.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include "host/joystick.h"
#include "raster/fixmath.h"
#include "shell/commandkeys.h"
#include "shell/keys.h"
#include "ship/playership.h"
#include "ship/setupcfg.h"
#include "tests/game/shell/held_keys.h"
#include "tests/raster/sine_fixture.h"
#include "world/craft.h"
#include "world/objects.h"

namespace {

// A fake joystick 0 whose throttle axis the test sets; none attached unless a test says so.
HostJoystickReading g_stick;
bool g_stick_attached = false;
bool read_stick(HostJoystickReading* out) {
  if (!g_stick_attached) return false;
  *out = g_stick;
  return true;
}
// The axis reading that gives the throttle value t (0..655).
uint32_t throttle_axis(int t) { return static_cast<uint32_t>(65535 - 100 * t); }

// The record's control, flight-model and motion state as a fresh craft has it.
void clear_flight_state(CraftRecord* c) {
  craft_reset(c);
  c->pitch_input = c->roll_input = c->yaw_input = c->throttle_input = 0;
  for (int i = 0; i < 3; ++i) c->rate_state_1[i] = c->rate_state_2[i] = c->rate_targets[i] = 0;
  c->hover = c->landed = c->forward_thrust = c->retro_thrust = c->orbit_request = 0;
  c->hover_pitch = c->hover_yaw = 0;
  c->hover_velocity = c->velocity = Vec3{};
  c->control_mode = c->selected_turret = c->gun_aim_mode = 0;
  c->kind_capital_ship = c->kind_interceptor = c->kind_shuttle = c->kind_atv = c->kind_other = 0;
  c->speed = c->ground_motion = c->radius = 0;
  c->speed_match = nullptr;
  c->region = nullptr;
  c->throttle = 0;
}

class FlightModel : public ::testing::Test {
 protected:
  void SetUp() override {
    std::copy(g_sine_table, g_sine_table + kSineTableEntries, sines_);
    fill_sine_table();
    host_joystick_set_source(read_stick);
    g_stick = HostJoystickReading{};
    g_stick_attached = false;
    g_joystick = JoystickDevice{};
    g_joystick_held = g_joystick_previous = 0;
    flight_controls_reset();
    std::memcpy(g_settings, g_setup_defaults, sizeof g_settings);
    cls_ = ClassRecord{};
    cls_.acceleration = 20000;
    cls_.flags = kClassFlagSpins;
    craft_ = &g_craft[kInterceptorFirst];
    slot_ = craft_->craft_slot;
    clear_flight_state(craft_);
    craft_->craft_slot = kInterceptorFirst;
    craft_->kind_interceptor = 1;
    craft_->object_class = craft_->class_record = &cls_;
    craft_->integrity_drive = 100;
    craft_->drive_energy = 1000;
    craft_->drive_engaged = craft_->drive_available = 1;
    craft_->velocity = Vec3{};
    craft_->throttle = 0;
    matrix_identity(&craft_->placement);
    g_current_craft = craft_;
    g_player_ship = nullptr;
  }
  void TearDown() override {
    host_joystick_set_source(nullptr);
    g_joystick = JoystickDevice{};
    g_joystick_held = g_joystick_previous = 0;
    flight_controls_reset();
    clear_flight_state(craft_);
    craft_->object_class = craft_->class_record = nullptr;
    craft_->kind_interceptor = 0;
    craft_->craft_slot = slot_;
    g_current_craft = nullptr;
    std::copy(sines_, sines_ + kSineTableEntries, g_sine_table);
    std::memcpy(g_settings, g_setup_defaults, sizeof g_settings);
  }
  // Frames as the frame loop runs the controls: each reads the held keys, then forgets the
  // presses it read.
  void frames(int n, int ms = 100) {
    for (int i = 0; i < n; ++i) {
      player_flight_controls(craft_, ms);
      forget_key_presses();
    }
  }
  // The same with the command keys after it, as the loop takes them: each press of a throttle key
  // is a step of its own.
  void frames_with_keys(int n, int ms) {
    for (int i = 0; i < n; ++i) {
      frames(1, ms);
      flight_command_keys();
    }
  }
  // The craft as an all-terrain vehicle on the ground, of radius 100.
  void landed_atv() {
    craft_->kind_interceptor = 0;
    craft_->kind_atv = 1;
    craft_->craft_slot = kAtvFirst;
    craft_->landed = 1;
    craft_->radius = 100;
  }

  ClassRecord cls_{};
  CraftRecord* craft_ = nullptr;
  int16_t slot_ = -1;
  int32_t sines_[kSineTableEntries] = {};
};

// A throttle key held moves the throttle a step as it is pressed (its command key) and one more
// each 100 ms it is held after the frame that reads the press, alike in frames of 10, 40, 100 and
// 250 ms, whatever the keyboard's repeats of it meanwhile; without a joystick the throttle then
// stays where the keys left it.
TEST_F(FlightModel, AThrottleKeyHeldStepsEachTenthOfASecondInEveryFrameTime) {
  struct Hold {
    SDL_Scancode key;
    int ms_after_press;
    int32_t change;
  };
  const Hold holds[] = {{SDL_SCANCODE_EQUALS, 3000, 31}, {SDL_SCANCODE_KP_PLUS, 500, 6},
                        {SDL_SCANCODE_MINUS, 1000, -11}, {SDL_SCANCODE_KP_MINUS, 0, -1}};
  HeldKeys keys;
  for (const Hold& h : holds) {
    for (int ms : {10, 40, 100, 250}) {
      if (h.ms_after_press % ms != 0) continue;
      SCOPED_TRACE(testing::Message() << h.ms_after_press << " ms after the press in frames of " << ms);
      flight_controls_reset();
      craft_->throttle = 100;
      keys.down(h.key);
      frames_with_keys(1, ms);
      for (int t = 0; t < h.ms_after_press; t += ms) {
        if (t % 200 == 0) keys.down(h.key);  // the keyboard repeats it
        frames_with_keys(1, ms);
      }
      keys.release_all();
      frames_with_keys(3, ms);
      EXPECT_EQ(craft_->throttle, 100 + h.change);
    }
  }
}

TEST_F(FlightModel, AJoystickThrottleAboveZeroOverridesAndItsZeroReadingStopsOnce) {
  HeldKeys keys;
  g_stick_attached = true;
  g_stick.z = throttle_axis(100);
  craft_->throttle = 900;
  frames(1);
  EXPECT_EQ(craft_->throttle, 300);
  EXPECT_EQ(craft_->throttle_input, 300);
  keys.down(SDL_SCANCODE_EQUALS);
  frames(3);
  EXPECT_EQ(craft_->throttle, 301) << "overwritten every frame, the key adds its one after";
  keys.release_all();

  g_stick.z = throttle_axis(0);
  frames(1);
  EXPECT_EQ(craft_->throttle, 0) << "the stick pulled back to zero";
  craft_->throttle = 700;
  frames(3);
  EXPECT_EQ(craft_->throttle, 700) << "only once: the keys and digits own it again";
}

TEST_F(FlightModel, WithoutFlag8OrALandingTheThrottleIsHeldAtZero) {
  cls_.flags = 0;
  craft_->throttle = 500;
  craft_->retro_thrust = 1;
  frames(1);
  EXPECT_EQ(craft_->throttle, 0);
  EXPECT_EQ(craft_->retro_thrust, 0);
  craft_->landed = 1;
  craft_->throttle = 500;
  frames(1);
  EXPECT_EQ(craft_->throttle, 500);
}

struct BrakeCase {
  Vec3 velocity;
  uint8_t retro, forward;
  Vec3 after;
};

TEST_F(FlightModel, ZeroBrakesByThrustAboveTenThousandAndHalvesAtOrBelow) {
  HeldKeys keys;
  const BrakeCase cases[] = {
      {{20000, 0, 0}, 1, 0, {20000, 0, 0}},     // moving ahead: retro
      {{-20000, 0, 0}, 0, 1, {-20000, 0, 0}},   // moving astern: forward thrust
      {{0, 9000, 4000}, 0, 0, {0, 4500, 2000}},  // 9848: halved
      {{10000, -7, 3}, 0, 0, {5000, -3, 1}},     // 10000 itself halves, toward zero
  };
  keys.down(SDL_SCANCODE_0);
  for (const BrakeCase& c : cases) {
    craft_->velocity = c.velocity;
    frames(1, 0);  // no time: nothing but the brake moves the velocity
    EXPECT_EQ(craft_->retro_thrust, c.retro) << c.velocity.x;
    EXPECT_EQ(craft_->forward_thrust & 1, c.forward) << c.velocity.x;
    EXPECT_EQ(craft_->velocity.x, c.after.x);
    EXPECT_EQ(craft_->velocity.y, c.after.y);
    EXPECT_EQ(craft_->velocity.z, c.after.z);
  }
  craft_->drive_engaged = 0;
  craft_->velocity = Vec3{4000, 0, 0};
  frames(1, 0);
  EXPECT_EQ(craft_->velocity.x, 4000) << "no brake without the drive";
}

TEST_F(FlightModel, AFrameOfNoTimeMovesNothing) {
  craft_->pitch_input = 500;
  craft_->yaw_input = -300;
  craft_->roll_input = 200;
  craft_->throttle = 1500;
  craft_->velocity = Vec3{5000, 0, 0};
  craft_->rate_state_2[0] = craft_->rate_state_2[1] = craft_->rate_state_2[2] = 4000;
  const Matrix34 before = craft_->placement;
  craft_->speed = 77;
  player_craft_move(craft_, 0);
  EXPECT_EQ(std::memcmp(&before, &craft_->placement, sizeof before), 0);
  EXPECT_EQ(craft_->speed, 77);
  EXPECT_EQ(craft_->rate_targets[0], 0);
}

TEST_F(FlightModel, HoverPullsTheVelocityBackWithAOneSecondConstant) {
  craft_->hover = 1;
  craft_->hover_velocity = Vec3{10000, 0, -4000};
  craft_->velocity = Vec3{20000, 0, 0};
  player_craft_move(craft_, 100);
  EXPECT_EQ(craft_->velocity.x, 19000);
  EXPECT_EQ(craft_->velocity.z, -400);
  for (int i = 0; i < 49; ++i) player_craft_move(craft_, 100);
  // After five seconds e^-5 of the difference is left, and a little more in 100-ms steps.
  EXPECT_NEAR(craft_->velocity.x, 10000, 100);
  EXPECT_NEAR(craft_->velocity.z, -4000, 40);
}

TEST_F(FlightModel, KeypadFiveLevelsTheCraftAndSkipsTheFlightModel) {
  HeldKeys keys;
  matrix_rotate_x(&craft_->placement, 3000);  // banked
  matrix_rotate_y(&craft_->placement, 2000);  // nose up or down
  craft_->rate_targets[0] = craft_->rate_targets[1] = craft_->rate_targets[2] = 1234;
  auto tilt = [&] { return std::abs(craft_->placement.m[2][0]) + std::abs(craft_->placement.m[2][1]); };
  const int32_t before = tilt();
  keys.down(SDL_SCANCODE_KP_5);
  frames(40);
  EXPECT_LT(tilt(), before / 10);
  EXPECT_EQ(craft_->rate_targets[0], 1234) << "the flight model did not run";
  keys.release_all();
  frames(1);
  EXPECT_EQ(craft_->rate_targets[0], 0);
}

// Held for 3 s after the frame that reads its press, keypad 5 levels a craft as far in frames of
// 10, 40 or 250 ms as in frames of 100 ms: a planetfall's shallow dive, a steep climb and a bank. Within a step's turn of the
// horizon the step's angle stays below the sine table's 32 units, which turn nothing: the nose
// ends within 120 x 65536 (0.4 degrees) and the wings within 220 x 32768 of it.
TEST_F(FlightModel, KeypadFiveLevelsAsFarInEveryFrameTime) {
  struct Tilt {
    const char* what;
    int32_t roll, pitch;  // matrix_rotate_x, matrix_rotate_y
  };
  const Tilt tilts[] = {{"a planetfall's dive of 2 degrees", 0, 364}, {"climbing at 40 degrees", 0, -7282},
                        {"banked 30 degrees, nose 10 up", 5461, -1820}};
  HeldKeys keys;
  for (const Tilt& t : tilts) {
    Matrix34 levelled[4];
    int k = 0;
    for (int ms : {100, 40, 10, 250}) {
      matrix_identity(&craft_->placement);
      matrix_rotate_x(&craft_->placement, t.roll);
      matrix_rotate_y(&craft_->placement, t.pitch);
      flight_controls_reset();
      keys.down(SDL_SCANCODE_KP_5);
      frames(1 + 3000 / ms, ms);  // the frame that reads the press, then 3 s
      keys.release_all();
      levelled[k++] = craft_->placement;
      SCOPED_TRACE(testing::Message() << t.what << ", " << ms << "-ms frames");
      EXPECT_LT(std::abs(craft_->placement.m[2][0] >> 16), 120) << "the nose";
      EXPECT_LT(std::abs(craft_->placement.m[2][1] >> 15), 220) << "the wings";
      EXPECT_GT(craft_->placement.m[2][2], 0) << "upright";
    }
    for (int i = 1; i < 4; ++i)
      for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(levelled[i].m[r][c], levelled[0].m[r][c]) << t.what << " " << i;
  }
}

// Each press of keypad 5 levels a step as it is read and one for each 100 ms of its own after
// that frame, whose time is not held time (the press came somewhere within it): three presses one
// after another, a frame between them (of no time, which moves nothing), level a climbing craft
// as three presses each made alone, and as far as taps of a single frame, one for each step, in
// frames of 10, 40, 100 and 250 ms; a press read in one frame alone levels one step.
TEST_F(FlightModel, EachPressOfKeypadFiveCountsItsOwnSteps) {
  struct Press {
    int ms, frames;
    int steps;  // of one press
  };
  HeldKeys keys;
  auto climbing = [&] {
    matrix_identity(&craft_->placement);
    matrix_rotate_y(&craft_->placement, -7282);
    return craft_->placement;
  };
  auto press = [&](int frame_count, int ms) {
    keys.down(SDL_SCANCODE_KP_5);
    frames(frame_count, ms);
    keys.release_all();
    frames(1, 0);
  };
  for (const Press& p : {Press{10, 10, 1}, Press{40, 3, 1}, Press{10, 1, 1}, Press{250, 1, 1}, Press{100, 2, 2},
                         Press{10, 16, 2}, Press{40, 4, 2}, Press{100, 3, 3}, Press{10, 21, 3}, Press{250, 2, 3}}) {
    SCOPED_TRACE(testing::Message() << p.frames << " frames of " << p.ms << " ms");
    const Matrix34 before = climbing();
    flight_controls_reset();
    for (int n = 0; n < 3; ++n) press(p.frames, p.ms);
    const Matrix34 together = craft_->placement;
    climbing();
    for (int n = 0; n < 3; ++n) {
      flight_controls_reset();
      press(p.frames, p.ms);
    }
    const Matrix34 alone = craft_->placement;
    climbing();
    flight_controls_reset();
    for (int n = 0; n < 3 * p.steps; ++n) press(1, 10);
    const Matrix34 taps = craft_->placement;
    EXPECT_NE(together.m[2][0], before.m[2][0]) << "levelled";
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(together.m[r][c], alone.m[r][c]) << r << "," << c;
        EXPECT_EQ(together.m[r][c], taps.m[r][c]) << r << "," << c;
      }
  }
}

struct SpeedCase {
  int32_t forward_speed;  // along the craft's axis, negative astern
  int32_t throttle;
  bool thrust, retro;
  int8_t drive_condition;
  int32_t speed_change;  // (target - signed speed) x (u x a) / 32768000, a = 100
};

// u = acceleration x 2 (x 8 with thrust, vmax x 1.5) x (vmax - speed) / vmax, then x the drive
// condition / 100; with thrust the target is vmax x (speed within 8000..40000) / 40000.
TEST_F(FlightModel, TheSpeedModelFollowsItsFormulas) {
  const SpeedCase cases[] = {
      {100000, 750, false, false, 100, 74055},     // u 37333
      {100000, 750, true, false, 100, 1003140},    // u 152888, target 2250000
      {100000, 750, false, true, 100, -1096456},   // target -2250000
      {100000, 750, false, false, 50, 37026},      // u halved
      {-100000, 750, false, false, 100, 96841},    // astern: the signed speed is negative
      {2000000, 1500, false, false, 100, 0},       // above vmax: u < 0
      {20000, 0, true, false, 100, 534752},        // k at 20000
      {0, 1500, false, false, 100, 183100},        // the speed counts as 1
  };
  for (const SpeedCase& c : cases) {
    craft_->velocity = Vec3{c.forward_speed, 0, 0};
    craft_->throttle = c.throttle;
    craft_->forward_thrust = c.thrust ? 1 : 0;
    craft_->retro_thrust = c.retro ? 1 : 0;
    craft_->integrity_drive = c.drive_condition;
    craft_flight_model(craft_, 100);
    EXPECT_EQ(craft_->speed, c.speed_change) << c.forward_speed << " " << c.throttle;
  }
  craft_->orbit_request = 1;
  craft_->speed = 5;
  craft_flight_model(craft_, 100);
  EXPECT_EQ(craft_->speed, 5) << "an orbit request stops the speed model";
}

TEST_F(FlightModel, ACapitalShipAndASurfaceRegionHaveTheirOwnTopSpeed) {
  CraftRecord& ship = g_craft[kCraftCapitalShip];
  const int16_t ship_slot = ship.craft_slot;
  clear_flight_state(&ship);
  ship.craft_slot = kCraftCapitalShip;
  ship.object_class = &cls_;
  ship.integrity_drive = 100;
  ship.drive_engaged = 1;
  matrix_identity(&ship.placement);
  ship.velocity = Vec3{1000000, 0, 0};
  ship.throttle = 1500;
  craft_flight_model(&ship, 100);
  EXPECT_EQ(ship.speed, 20344) << "vmax 1500000: u 13333";
  clear_flight_state(&ship);
  ship.object_class = nullptr;
  ship.craft_slot = ship_slot;

  RegionRecord surface{};
  surface.surface_kind = 7;
  craft_->region = &surface;
  craft_->velocity = Vec3{1000000, 0, 0};
  craft_->throttle = 1500;
  craft_flight_model(craft_, 100);
  EXPECT_EQ(craft_->speed, 0) << "vmax 750000 on a surface: u < 0";
  craft_->region = nullptr;
}

// The interceptor's speed (its class's acceleration 60000) from a start along its axis, through
// two seconds cut into frames of 10 to 500 ms, each frame's change added to its velocity as the
// motion step adds it. The speed model's rule is written for 100-ms frames: a longer frame comes
// out as 100-ms frames do, its demand on the drive too, and at full throttle or less no frame
// carries the speed past the top speed, which the 100-ms rule approaches from below (a 500-ms
// frame run at once threw a craft from the planetfall's entry speed to 1,357,000 over a planet,
// where 750,000 is the most, and nothing brought it down). Thrust's rule passes its top speed in
// 100-ms frames too: there only the longer frames are held to them.
TEST_F(FlightModel, TheSpeedComesOutAsIn100MsFramesAndFullThrottleStopsAtTheTopSpeed) {
  struct Run {
    const char* what;
    int32_t forward_speed, throttle;
    bool surface, thrust, retro;
    int32_t top;  // the speed no frame time passes (0: thrust, held to 100-ms frames only)
  };
  const Run runs[] = {
      {"full throttle over a planet from the entry speed", 393000, 1500, true, false, false, 750000},
      {"full throttle in space from rest", 0, 1500, false, false, false, 1500000},
      {"a lower throttle over a planet, slowing", 700000, 300, true, false, false, 700000},
      {"thrust in space", 100000, 0, false, true, false, 0},
      {"retro thrust in space, into reverse", 600000, 0, false, false, true, 0},
  };
  RegionRecord surface{};
  surface.surface_kind = 7;
  cls_.acceleration = 60000;
  for (const Run& r : runs) {
    craft_->region = r.surface ? &surface : nullptr;
    std::map<int, std::vector<int32_t>> speeds;  // after 1 s and 2 s
    std::map<int, int64_t> asked;                 // the thrust's demand x ms
    for (int ms : {100, 10, 40, 250, 500}) {
      craft_->velocity = Vec3{r.forward_speed, 0, 0};
      craft_->throttle = r.throttle;
      craft_->forward_thrust = r.thrust ? 1 : 0;
      craft_->retro_thrust = r.retro ? 1 : 0;
      int32_t fastest = 0;
      for (int t = ms; t <= 2000; t += ms) {
        craft_->thrust_usage[0] = craft_->thrust_usage[1] = 0;
        craft_flight_model(craft_, ms);
        asked[ms] += (int64_t{craft_->thrust_usage[0]} + craft_->thrust_usage[1]) * ms;
        craft_->velocity.x = saturate32(int64_t{craft_->velocity.x} + craft_->speed);
        fastest = std::max(fastest, std::abs(craft_->velocity.x));
        if (t % 1000 == 0) speeds[ms].push_back(craft_->velocity.x);
      }
      if (r.top) EXPECT_LE(fastest, r.top) << r.what << ", " << ms << "-ms frames";
    }
    for (int ms : {250, 500})
      EXPECT_NEAR(asked[ms], asked[100], asked[100] / 100) << r.what << ", " << ms << "-ms frames: the thrust's demand";
    // Within a tenth of the change in shorter frames, a hundredth in longer ones.
    for (int ms : {10, 40, 250, 500}) {
      if (ms < 100 && !r.top) continue;
      for (int s = 0; s < 2; ++s) {
        const int32_t near = std::abs(speeds[100][s] - r.forward_speed) / (ms < 100 ? 10 : 100) + 100;
        EXPECT_NEAR(speeds[ms][s], speeds[100][s], near) << r.what << ", " << ms << "-ms frames, after " << s + 1 << " s";
      }
    }
  }
  craft_->region = nullptr;
}

struct SmoothingCase {
  int16_t dynamics;
  int32_t r649[2];  // after the first and the second frame
  int32_t r673[2];
};

// A held yaw target of 400 (input 100 x 4) through two frames of each flight dynamics.
TEST_F(FlightModel, TheRatesAreSmoothedByTheFlightDynamicsSetting) {
  const SmoothingCase cases[] = {
      {0, {400, 700}, {400, 700}},   // r649 := (t681 x 100 + r649 x 75) / 100; r673 := r649
      {1, {400, 600}, {400, 1000}},  // r649 also pulled by -r673 x 25; r673 sums r649
  };
  for (const SmoothingCase& c : cases) {
    g_settings[kSettingFlightDynamics] = c.dynamics;
    for (int32_t& r : craft_->rate_state_1) r = 0;
    for (int32_t& r : craft_->rate_state_2) r = 0;
    craft_->yaw_input = 100;
    for (int frame = 0; frame < 2; ++frame) {
      player_craft_move(craft_, 100);
      EXPECT_EQ(craft_->rate_targets[1], 400);
      EXPECT_EQ(craft_->rate_state_1[2], c.r649[frame]) << c.dynamics << " frame " << frame;
      EXPECT_EQ(craft_->rate_state_2[2], c.r673[frame]) << c.dynamics << " frame " << frame;
    }
  }
}

// A key pressed and let go between two frames, in one pump of the window's events, reads as held
// for the frame after it and no longer, in frames of 10, 40, 100 and 250 ms: keypad 5 levels one
// step (two taps two), an arrow puts its one input into one frame, and = moves the throttle one
// step.
TEST_F(FlightModel, ATapBetweenTwoFramesActsOnceInEveryFrameTime) {
  HeldKeys keys;
  auto tap = [](SDL_Scancode key, int times = 1) {
    for (int n = 0; n < times; ++n) {
      host_push_key_event(key, true, 0);
      host_push_key_event(key, false, 0);
    }
    win_GetWinEvents();
  };
  std::vector<Matrix34> levelled;
  std::vector<int32_t> twice;
  for (int ms : {10, 40, 100, 250}) {
    SCOPED_TRACE(testing::Message() << ms << "-ms frames");
    flight_controls_reset();
    for (int i = 0; i < 3; ++i) craft_->rate_state_1[i] = craft_->rate_state_2[i] = craft_->rate_targets[i] = 0;
    matrix_identity(&craft_->placement);
    matrix_rotate_y(&craft_->placement, -7282);  // climbing at 40 degrees
    const Matrix34 climbing = craft_->placement;
    tap(SDL_SCANCODE_KP_5);
    frames(1, ms);
    EXPECT_NE(craft_->placement.m[2][0], climbing.m[2][0]) << "levelled";
    levelled.push_back(craft_->placement);
    frames(2, ms);
    // A step here is some 6 degrees (88,000,000); the flight model that runs after moves less.
    EXPECT_NEAR(craft_->placement.m[2][0], levelled.back().m[2][0], 1 << 22) << "one step only";
    craft_->placement = climbing;
    tap(SDL_SCANCODE_KP_5, 2);
    frames(1, ms);
    twice.push_back(craft_->placement.m[2][0]);
    EXPECT_GT(twice.back(), levelled.back().m[2][0] + 40000000) << "two taps in one pump, two steps";

    tap(SDL_SCANCODE_UP);
    frames(1, ms);
    EXPECT_EQ(craft_->pitch_input, -250) << "Up, read in the frame after it";
    EXPECT_EQ(craft_->rate_targets[0], -2500);
    frames(1, ms);
    EXPECT_EQ(craft_->pitch_input, 0) << "and only in that one";

    craft_->throttle = 100;
    tap(SDL_SCANCODE_EQUALS);
    frames_with_keys(3, ms);
    EXPECT_EQ(craft_->throttle, 101);
  }
  for (size_t i = 1; i < levelled.size(); ++i) {
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) EXPECT_EQ(levelled[i].m[r][c], levelled[0].m[r][c]) << i << ": " << r << "," << c;
    EXPECT_EQ(twice[i], twice[0]) << i;
  }
}

TEST_F(FlightModel, TheTurnKeysTurnTheCraftOppositeWaysAndStopWhenReleased) {
  HeldKeys keys;
  auto heading_after = [&](SDL_Scancode key) {
    matrix_identity(&craft_->placement);
    for (int32_t& r : craft_->rate_state_1) r = 0;
    for (int32_t& r : craft_->rate_state_2) r = 0;
    craft_->yaw_input = craft_->pitch_input = craft_->roll_input = 0;
    keys.down(key);
    frames(10);
    keys.release_all();
    return matrix_column(craft_->placement, 0);
  };
  const Vec3 left = heading_after(SDL_SCANCODE_LEFT);
  const Vec3 right = heading_after(SDL_SCANCODE_RIGHT);
  EXPECT_GT(std::abs(left.y), 1 << 26) << "a second of Left turns the craft well off its axis";
  EXPECT_NEAR(left.y, -right.y, 1 << 12);
  EXPECT_EQ(left.z, 0) << "a yaw stays level";
  const Vec3 up = heading_after(SDL_SCANCODE_UP);
  EXPECT_GT(std::abs(up.z), 1 << 26);
  EXPECT_EQ(up.y, 0);

  frames(60);
  for (int32_t r : craft_->rate_state_2) EXPECT_EQ(r, 0) << "released, the turn dies away";
}

// A selected turret elevates toward four times the pitch target (t677) with a 500-ms time
// constant, within about 85 degrees either way; its axis tilts off the plane across its mount
// by the elevation, and the craft itself does not turn.
TEST_F(FlightModel, ASelectedTurretElevatesTowardItsTargetWithinItsLimit) {
  MountEntry mount{Vec3{0, 0, 0}, Vec3{0, 0, 1000}};  // the mount points along z
  TurretEntry turret;
  matrix_identity(&turret.orientation);
  cls_.turret_count = 1;
  cls_.turrets = &mount;
  craft_->turrets = &turret;
  craft_->selected_turret = 1;
  const Matrix34 placement = craft_->placement;
  struct Step {
    int32_t target;
    int ms;
    int elevation;
  } steps[] = {
      {1000, 100, 800},      {1000, 100, 1440},   {1000, 100, 1952},  // a fifth of the gap per 100 ms
      {10000, 500, 15474},   {0, 10, 15165},                          // the limit; a step that truncates
      {-10000, 500, -15474},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.elevation);
    craft_->rate_targets[0] = s.target;
    craft_flight_model(craft_, s.ms);
    EXPECT_EQ(g_turret_elevation, s.elevation);
    const Vec3 axis = matrix_column(turret.orientation, 0);
    // The sine table's steps near the limit: within 0.01.
    EXPECT_NEAR(std::abs(axis.z) / double(1 << 30), std::abs(std::sin(s.elevation * 2 * M_PI / 65536)), 0.01);
    EXPECT_EQ(std::memcmp(&craft_->placement, &placement, sizeof placement), 0) << "the craft does not turn";
  }
  craft_->turrets = nullptr;
  craft_->selected_turret = 0;
}

TEST_F(FlightModel, AGroundVehicleCrawlsToAStopAndDrivesAlongItsAxis) {
  landed_atv();
  craft_->ground_motion = 300;  // a crawl
  craft_->throttle = 0;
  atv_drive_model(craft_, 5);
  EXPECT_EQ(craft_->ground_motion, 100 + craft_->speed) << "300 - 5 x 40, then the speed change";
  craft_->ground_motion = 350000;
  craft_->velocity = Vec3{};
  craft_->speed = 0;
  atv_drive_model(craft_, 0);
  EXPECT_EQ(craft_->ground_motion, 350000) << "no time, no change";
  craft_->throttle = 1500;
  atv_drive_model(craft_, 100);
  const int32_t w = craft_->ground_motion;
  EXPECT_NEAR(craft_->velocity.x, int64_t{100} * w / 1000, 2) << "radius x ground speed / 1000 along the axis";
  craft_->kind_atv = 0;
}

// A long frame runs the speed model's 100-ms steps on the ground speed as 100-ms frames do,
// each step reading the speed the ground speed gives along the axis (radius x it / 1000).
TEST_F(FlightModel, AGroundVehicleGainsItsGroundSpeedInALongFrameAsIn100MsFrames) {
  landed_atv();
  cls_.acceleration = 8000;  // the ATV's
  craft_->throttle = 500;
  std::map<int, int32_t> ground_speed;
  for (int ms : {100, 500}) {
    craft_->ground_motion = 0;
    craft_->velocity = Vec3{};
    matrix_identity(&craft_->placement);
    for (int t = 0; t < 1000; t += ms) atv_drive_model(craft_, ms);
    ground_speed[ms] = craft_->ground_motion;
  }
  EXPECT_GT(ground_speed[100], 200000);
  EXPECT_LT(ground_speed[100], 400000) << "short of the ground speed's limit";
  EXPECT_NEAR(ground_speed[500], ground_speed[100], 100);
  craft_->kind_atv = 0;
}

}  // namespace
