// The player's flight controls: the joystick and held keys into the craft's control inputs,
// the throttle, thrust, external camera, levelling and gun-aim keys, then the flight model
// that turns and drives the craft (the ground-vehicle model for an all-terrain vehicle). The
// frame loop runs it once per flight frame; the turret view runs the flight model too.
#pragma once
#include <cstdint>

struct CraftRecord;

// The throttle that means full speed.
constexpr int32_t kThrottleFull = 1500;

// Module state, shared by whatever craft the player is in.
extern int g_gun_aim_pitch;     // -8192..8192
extern int g_gun_aim_yaw;       // -8192..8192
extern int g_gun_aim_active;    // the gun aim matrix is turned
extern int g_turret_elevation;  // -15474..15474
extern int g_last_throttle;     // the joystick throttle of the last frame that read it

// One frame of the controls and the flight model of the player's craft.
void player_flight_controls(CraftRecord* craft, int frame_ms);
// One flight-model step (inputs to rates, hover mode, speed and rotation); nothing for 0 ms.
void player_craft_move(CraftRecord* craft, int ms);
// The speed model, then the turn of the craft or of its selected turret.
void craft_flight_model(CraftRecord* craft, int ms);
// The ground-vehicle model of an all-terrain vehicle; nothing for 0 ms.
void atv_drive_model(CraftRecord* craft, int ms);
// Back to the state at load (a game's start, tests).
void flight_controls_reset();
