// The in-flight command keys and the actions behind them that the frame loop, the menus and
// the flight controls call too: throttle steps, shields, cloak, tractor beam, drive, weapons,
// flight profiles, the short jump, the tow, the waypoint step back and the answers to the
// questions the message window shows.
#pragma once
#include <cstdint>

struct CraftRecord;
struct WaypointPlan;

// Key codes of the command keys (scan code + 100 x the modifiers: 1 Shift, 2 Alt, 4 Ctrl).
constexpr int kKeyFireGuns = 28;     // Enter
constexpr int kKeyFireMissile = 57;  // Space
constexpr int kKeyArm = 17;          // W
constexpr int kKeyFlyToTarget = 33;  // F
constexpr int kKeyAutopilot = 30;    // A
constexpr int kKeyNearestHostile = 50;  // M
constexpr int kKeyQuit = 216;        // Alt+Q
constexpr int kKeyYes = 21;          // Y, as the answers take it (the scan code)
constexpr int kKeyNo = 49;           // N
// Developer keys: they act only while the debug log is open.
constexpr int kKeyCargoField = 462;        // Ctrl+F4
constexpr int kKeyCargoFieldRemove = 662;  // Alt+Ctrl+F4

constexpr int kKeyAuto = 30;         // A: the automatic evacuation
constexpr int kKeyManual = 50;       // M: the manual one

// Question types of the message window that the keys post and answer.
constexpr int kQuestionQuit = 1;
constexpr int kQuestionPause = 2;
constexpr int kQuestionTowArrived = 3;
constexpr int kQuestionNotice = 4;
constexpr int kQuestionNewShip = 5;
constexpr int kQuestionDelivery = 6;
constexpr int kQuestionCargo = 7;
constexpr int kQuestionEvacuation = 8;
constexpr int kQuestionRecovery = 9;
constexpr int kQuestionToCommlink = 10;
constexpr int kQuestionReturnToSpace = 11;
constexpr int kQuestionCapture = 12;

// The evacuation the player ordered leaves this long before the ship destroys itself.
constexpr int32_t kSelfDestructMs = 120000;

// Takes the keys pressed since the last frame and carries them out; once per flight frame,
// also while the world is on hold.
void flight_command_keys();
// Back to the state at load (tests).
void command_keys_reset();
// Once a frame: the flight to the target (F) ends once its target has gone (destroyed, out of
// play, or left behind by a jump or a gate), unless a route or the autopilot's waypoint plan
// leads on: the flight is off and the autopilot gives the helm back.
void fly_to_target_update(CraftRecord* craft);

// ---- the actions ----

// A digit key, n 0..9 for the digits 1 to 9 and then 0.
void digit_key(int n);
// The digit keys belong to a display page: the radar filter, or the weapons page when shown.
bool digit_keys_taken();
// The active display and the left page back to their saved copies.
void restore_display_pages();
// Throttle step 0..9 of the step table; others do nothing.
void set_throttle(int step);
// Shields by mode: 0 percent of the maximum, 1 a quarter up, 2 full, 3 a quarter down, 4 off.
void set_shield_level(int mode, int percent);
// The craft's shields drop (setting and charge 0) with the voice cues; nothing when both are 0.
void craft_shields_down(CraftRecord* craft);
// Arms the weapons when they are not armed.
void craft_arm_pta(CraftRecord* craft);
// The drive engages when it can.
void craft_engines_on(CraftRecord* craft);
void craft_engines_off(CraftRecord* craft);
// The capital ship's power up, and down (EMD, shields, engines, tow and cloak off, then main
// power).
void drive_startup(CraftRecord* craft);
void drive_shutdown(CraftRecord* craft);
// The capital ship's cloak on at its last level, and off keeping the level.
void craft_cloak_on(CraftRecord* craft);
void craft_cloak_off(CraftRecord* craft);
// The tractor beam takes the target, and lets go of what it holds.
void tractor_engage(CraftRecord* craft);
void tractor_release(CraftRecord* craft);
// Interceptor n's flight profile one step down or up.
void prev_flight_profile(int n);
void next_flight_profile(int n);
// The short-range jump; the keys pass 8.
void jump_key(int n);
// The tow to headquarters is asked for.
void tow_request();
// The plan's current waypoint one back: 1 when it moved.
int waypoint_back(WaypointPlan* plan);
// The key (a scan code) for the question the message window shows.
void answer_pending_question(int key);
// The evacuation the player ordered is manual (M), not automatic (A).
extern int g_manual_evacuation;
