// The game loop: one game from the first screen after the main menu to its end, alternating
// the ship screens and flight frames. A flight frame draws the view, takes the command keys,
// runs every active region, steps the clocks and the periodic duties, fires what the player
// asked for and keeps the capital ship's consumables. Also the start and end of a game:
// restart, the front-end switch, the flush and the profile save.
// The time globals are written only here; the simulation reads them.
#pragma once
#include <cstdint>

#include "raster/fixmath.h"

struct CraftRecord;
struct SpaceObject;

// ---- time and frame state ----

constexpr int32_t kFrameMsMin = 10;
constexpr int32_t kFrameMsMax = 500;
constexpr int32_t kFrameMsStart = 100;
constexpr int32_t kMinuteMs = 60000;
constexpr int32_t kMinuteMsAfterRestart = 30000;
constexpr int32_t kTickMs = 100;
constexpr int32_t kTwelveSecondMs = 12000;

extern int32_t g_frame_ms;          // the last frame's duration after compression, 10..500
extern uint32_t g_last_timer;       // t_GetTimer at the last measurement
extern int8_t g_time_compression;   // frame time << n (n > 0) or >> -n (n < 0)
extern int32_t g_minute_ms;         // ms left in the current game minute
extern int32_t g_game_minutes;      // minutes of flight time
extern int32_t g_tick_ms;           // toward the next 100-ms tick
extern int32_t g_tick_count;        // 100-ms ticks of running game time
extern int32_t g_twelve_second_ms;  // toward the next 12-second step

// Accumulators that the AI reads: gate k is due while its value is above its period.
constexpr int kTickGates = 8;
inline constexpr int32_t kTickGatePeriods[kTickGates] = {50, 75, 100, 125, 100, 150, 200, 1000};
extern int32_t g_tick_gates[kTickGates];
// The whole periods gate k holds past its period's due mark (1 or more while it is due): a frame
// longer than the period holds several.
inline int tick_gate_count(int k) {
  return g_tick_gates[k] > kTickGatePeriods[k] ? (g_tick_gates[k] - 1) / kTickGatePeriods[k] : 0;
}
inline bool tick_gate_due(int k) { return tick_gate_count(k) > 0; }
// The frame time added to every gate before the world update, and each gate's due periods
// taken off after it.
void tick_gates_advance();
void tick_gates_reduce();

extern int g_slow_blink;         // 1 while g_minute_ms % 750 > 600
extern int g_blink;              // 1 while g_tick_count % 4 < 2 (kept while on hold)
extern int32_t g_rotating_bit;   // 1 << ((g_minute_ms / 100) % 16)

// 0 inactive; counting down while positive; kSelfDestructDone once it destroyed the craft,
// until the end-of-game check takes it.
extern int32_t g_self_destruct_ms;
constexpr int32_t kSelfDestructDone = -1;
extern int32_t g_proximity_quiet_ms;  // quiet time after a proximity warning
// Set when a strike from orbit took the player into a planet's atmosphere as a spectator; the
// view turns it into violations once the spectator view is left.
extern int g_planet_strike_pending;
constexpr int kPlanetStrikeViolations = 10;
extern int32_t g_hold;                // the world stands still while it is not 0

// ---- requests and signals ----

// Fire requests of the command keys and the joystick, taken once per flight frame.
extern uint8_t g_fire_requests;
constexpr uint8_t kFireGuns = 0x01;
constexpr uint8_t kFireMissile = 0x02;

// HUD lamps: a running timer clears its bit (bit i for timer i) when it runs out.
constexpr int kLampTimers = 3;
extern uint8_t g_lamp_bits;
extern int32_t g_lamp_timers[kLampTimers];

// The nearest battle noise of the frame (the region updates lower the distance).
constexpr int32_t kBattleFar = 1073741823;
extern int32_t g_battle_distance;
extern Vec3 g_battle_position;
extern int32_t g_battle_sound_ms;  // quiet time of the distant battle sound

extern int32_t g_alarm_ms;       // unscaled ms since the last intruder alarm check
extern int32_t g_alarm_repeats;  // alarm calls still to sound

extern int g_film_mode;
extern int32_t g_film_frame;

// Leaves the result of the game for the commlink screen in g_screen_argument (cut to fit):
// "D", "K", "M", "RASTCOMHQ", or "T" and a station number.
void set_debrief(const char* code);

// 0 while the game runs.
extern int g_loop_exit;
constexpr int kLoopRuns = 0;
constexpr int kLoopQuit = 1;     // quit the program
constexpr int kLoopEndGame = 2;  // end the game, back to the main menu

// The mouse at the frame's poll: x, y; the buttons are the platform's g_mouse_buttons, which
// the poll leaves as it found them.
extern int g_mouse_pos[2];

// The pilot's and copilot's life that the last life message of the player's interceptor told.
extern int g_pilot_life_reported;
extern int g_copilot_life_reported;

// ---- the loop ----

// Runs one game: passes of the ship screens or flight until g_loop_exit is 1 or 2, which it
// returns after clearing the frame buffer.
int main_loop();
// The view of one pass: the map or the scene, the flight controls and the sound.
void view_frame();

// Weapon kinds of craft_fire_weapon.
constexpr int kFireKindGuns = 1;
constexpr int kFireKindMissile = 4;
constexpr int kFireKindMine = 8;
constexpr int kFireKindEscapePod = 5;
// Fires from an own craft: the last object launched, or null.
SpaceObject* craft_fire_weapon(CraftRecord* craft, int kind);
// Shots and missiles the own craft fired.
extern int g_shots_fired;
extern int g_missiles_fired;
// The voice that tells that the capital ship's launchers are empty.
void reload_voice_check();

// Per-frame duties.
void auto_mount_launch();
void interceptor_crew_check();
void power_balance_check();

// The 12-second step: the interceptors' fuel into their records, the ship's time, and the
// ratings and court martial after it, always in this order.
void sync_interceptor_fuel();
void elapse_time();
void elapse_time_after();
void twelve_second_step();

// Steps of a flight frame, in the order the frame runs them.
void lamp_timers_step();
// Once the tow asked for is due (after its arrival minute, the player in the capital ship): a
// tow on its way arrives with the question whether to accept it; either state ends.
void tow_arrival_check();
// The time step: the frame time from the clock, the game minute and its events, the
// self-destruct count, the blink bits and the 12-second step.
void frame_clock_step();
// The battle noise nearest the player, heard in combat state 2 once its quiet time is over.
void distant_battle_sound();
void intruder_alarm_step();
void capital_ship_consumables();
// The messages the player-ship code queued, each posted once.
void player_messages_post();

// ---- restart and the front-end switch ----

extern int16_t g_prev_screen;         // the screen frontend_switch last started; -1 none yet
extern int g_frontend_entered;        // a screen change started; cleared when flight resumes
extern uint8_t g_nav_screen_visited;  // the navigation screen ran
extern uint8_t g_player_side;         // the side of the capital ship and craft slot 1
struct Mesh;
// The capital ship's model group of the career's model ("DHRUZ%s.3DC"), loaded by restart.
extern Mesh* g_player_model;

// Builds the world; leaves g_current_craft null when it cannot be built.
void restart();
// Builds the world around the test object and starts it in flight.
void restart_test_object();
// Forgets the whole game state.
void flush_game();
// The fresh world's regions: every region of space with its mission objects, then the set-up
// of the scripted objects of all of them.
void regions_of_space_load();
// Starts flight from the station where the ship lies.
void launch_from_station();
// Runs the ship screens for g_active_screen: 0 stay in the loop, 1 quit, 2 end the game.
int frontend_switch();
// Stores the location, runs the 12-second step, saves the commander profile and SETUP.CFG; a
// profile that cannot be saved is told in the window until a key, as the game's end tells it.
void save_player_profile();
// The end of a game: the world (save_game) and the commander profile (save_player_profile)
// saved as one set of files, then SETUP.CFG. A set that is not put in place is told in the
// window until a key (set_not_saved); a game that saves nothing of its commander (the arena)
// takes back what it added to his career log.
void save_game_and_profile();
// The commander takes up scenario `number` after a complete one: his record takes it up and is
// saved with his world's save removed, as one set, and the next flight frame builds the new
// scenario's world afresh. A set that is not saved (told in the window until a key) puts the
// record back: it goes on with the complete scenario's world, in memory and on disk. False then.
bool take_up_scenario(int number);
struct SaveFailure;
// Tells a set of the slot that was not put in place in the window until a key: one that waits
// is the save, and keeps its career log; otherwise the old set stays and the log gives back
// what the game added to it.
void set_not_saved(const SaveFailure& failure, int slot);
// Writes SETUP.CFG; a write that fails is told in the window until a key, and the game goes
// on with the settings in memory. False when it failed.
bool save_settings();
// The current craft's region as the commander's location (a space region without its zone
// letter).
void store_player_location();
// Frees the mission texts.
void mission_texts_free();
