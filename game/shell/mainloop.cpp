// The game loop and the flight frame: the passes of main_loop, the view, the clocks and the
// order in which a frame runs the world.
#include "mainloop.h"

#include <algorithm>
#include <cstring>

#include "ai/ai.h"
#include "cockpit/cockpit.h"
#include "commandkeys.h"
#include "flightcontrols.h"
#include "gfx/effects.h"
#include "gfx/framebuffer.h"
#include "gfx/gfx_links.h"
#include "host/clock.h"
#include "host/hostfile.h"
#include "host/hostwindow.h"
#include "host/scripted_input.h"
#include "i32/console.h"
#include "i32/fgemu.h"
#include "i32/input.h"
#include "i32/state_marks.h"
#include "keys.h"
#include "language.h"
#include "menus/menus.h"
#include "render/renderer.h"
#include "ship/crew.h"
#include "ship/playership.h"
#include "ship/screennumbers.h"
#include "ship/setupcfg.h"
#include "sound/dhsound.h"
#include "startup.h"
#include "world/combat.h"
#include "world/craft.h"
#include "world/craftlaunch.h"
#include "world/craftsystems.h"
#include "world/events.h"
#include "world/launchers.h"
#include "world/objects.h"
#include "world/playercraft.h"
#include "world/regions.h"
#include "world/transit.h"
#include "world/update.h"
#include "world/world.h"

int32_t g_frame_ms = kFrameMsStart;
uint32_t g_last_timer = 0;
int8_t g_time_compression = 0;
int32_t g_minute_ms = kMinuteMsAfterRestart;
int32_t g_game_minutes = 0;
int32_t g_tick_ms = 0;
int32_t g_tick_count = 0;
int32_t g_twelve_second_ms = 0;
int32_t g_tick_gates[kTickGates] = {};
int g_slow_blink = 0;
int g_blink = 0;
int32_t g_rotating_bit = 1;
int32_t g_self_destruct_ms = 0;
int32_t g_proximity_quiet_ms = 0;
int g_planet_strike_pending = 0;
int32_t g_hold = 0;

uint8_t g_fire_requests = 0;
uint8_t g_lamp_bits = 0;
int32_t g_lamp_timers[kLampTimers] = {};
int32_t g_battle_distance = 0;
Vec3 g_battle_position;
int32_t g_battle_sound_ms = 0;
int32_t g_alarm_ms = 0;
int32_t g_alarm_repeats = 0;
int g_film_mode = 0;
int32_t g_film_frame = 0;
int g_loop_exit = kLoopRuns;
int g_mouse_pos[2] = {};

namespace {

// Scan codes of the debug time skip.
constexpr int kScanT = 20;
constexpr int kScanLeftShift = 42;
constexpr int kScanAlt = 56;
constexpr int kTimeSkipSteps = 5;
constexpr int kTimeSkipStepsCtrl = 50;

constexpr int kTowMessageMs = 1000;

// Own craft whose EMD works below this condition lose it.
constexpr int kEmdConditionMin = 20;

// The distant battle sound: audible below this distance, quiet for distance / 625 + 50 ms.
constexpr int32_t kBattleAudible = 625000;
constexpr int32_t kBattleQuietPerMs = 625;
constexpr int32_t kBattleQuietMin = 50;
constexpr uint32_t kBattleVolume = 0x1FFF1FFF;

constexpr int32_t kBlinkPeriodMs = 750;
constexpr int32_t kBlinkLitAbove = 600;

bool flying() { return g_active_screen == kScreenFlight; }

// The commander's career status, read only when there is a commander.
bool career_status_is(uint16_t status) { return g_player_ship && g_player_ship->status == status; }

void film_frame() {
  if (!g_film_mode || !host_directory_exists("PICS")) return;
  // The screenshot takes no name, so nothing is written under the frame's name.
  gl_screenshot();
  ++g_film_frame;
}

// While the debug log is open: Shift+T moves the ship's time on by 5 twelve-second steps (50
// with Ctrl), or by as many game minutes with Alt.
void debug_time_skip() {
  if (!debug_log(1) || !key_held(kScanT) || !key_held(kScanLeftShift)) return;
  const int n = key_held(kScanCtrl) ? kTimeSkipStepsCtrl : kTimeSkipSteps;
  if (key_held(kScanAlt)) {
    g_game_minutes += n;
    return;
  }
  for (int i = 0; i < n; ++i) {
    twelve_second_step();
    g_minute_ms -= kTwelveSecondMs;
  }
}

}  // namespace

void set_debrief(const char* code) {
  std::strncpy(g_screen_argument, code, kScreenArgumentChars - 1);
  g_screen_argument[kScreenArgumentChars - 1] = '\0';
}

void tow_arrival_check() {
  PlayerShip* ship = g_player_ship;
  if (!ship || g_current_craft != &g_craft[kCraftCapitalShip] || ship->tow_state == 0 ||
      ship->tow_arrival >= g_game_minutes)
    return;
  if (ship->tow_state == 1) {
    commlink_post(-1, translate("MAINLOOP_TOW_ARRIVE1"), nullptr, kTowMessageMs, kColourMessage, 0);
    static const char* const kBeep[2] = {"BEEP2.WAV", nullptr};
    commlink_post(-1, translate("MAINLOOP_TOW_ARRIVE2"), kBeep, 0, kColourMessage, kQuestionTowArrived);
  }
  ship->tow_arrival = 0;
  ship->tow_state = 0;
}

namespace {

// Whether flight took command keys on the last pass: a scripted run waits for them to be taken
// again after a launch, a load, a ship screen or the tactical map, which takes them first while
// it shows and is marked as a state of its own.
bool g_keys_marked = false;
// Whether the tactical map took them first on the last pass that took them.
bool g_keys_on_map = false;

void command_keys() {
  const bool map = g_view_region && !g_view_object;
  if (!g_keys_marked || map != g_keys_on_map) host_scripted_input_mark(map ? kStateTacticalMap : kStateFlight);
  g_keys_marked = true;
  g_keys_on_map = map;
  flight_command_keys();
}

void own_craft_systems() {
  if (!g_current_craft) return;
  for (CraftRecord& craft : g_craft) {
    if (craft_emd_condition(&craft) < kEmdConditionMin) craft.object_flags &= static_cast<uint8_t>(~kObjectEmd);
    craft_systems_update(&craft);
  }
}

// The end of the game, once the player's craft is gone outside a transit or the commander died.
void end_of_game_check() {
  CraftRecord* craft = g_current_craft;
  const bool killed = career_status_is(kCareerKilledInAction);
  if (!((craft->status == kCraftStatusAboard && g_transit_phase == 0) || killed)) return;
  if (g_self_destruct_ms == kSelfDestructDone) {
    capital_ship_restart();
    save_player_profile();
    // The loss of the ship kills everyone still reachable from the bridge: the commander may
    // have died with it just now.
    set_debrief(career_status_is(kCareerKilledInAction) ? "D" : "RASTCOMHQ");
    g_active_screen = kScreenCommlink;
    g_return_screen = kScreenFlight;
    g_self_destruct_ms = 0;
    return;
  }
  set_debrief(g_craft[kCraftCapitalShip].status != kCraftStatusAboard ? "K" : "D");
  g_active_screen = kScreenCommlink;
  g_return_screen = kScreenFlight;
  if (g_player_ship) g_player_ship->status = kCareerKilledInAction;
  save_player_profile();
}

void mark_region(RegionRecord* region, int16_t bits) {
  if (region) region->activity_flags = static_cast<int16_t>(region->activity_flags | bits);
}

// Which regions the world update runs this frame, and which are of interest.
void region_activity_marks() {
  constexpr int16_t kBoth = kRegionUpdated | kRegionOwnCraft;
  RegionRecord* craft_region = g_current_craft ? g_current_craft->region : nullptr;
  for (RegionRecord* r = g_active_regions; r; r = r->next) {
    if (r->trails) {
      if (g_transit_phase) trail_points_free(r);
      else trail_points_age(r);
    }
    r->activity_flags = static_cast<int16_t>(r->activity_flags & ~kBoth);
    if (r == craft_region) mark_region(r, kBoth);
    if (r == g_view_region) mark_region(r, kRegionUpdated);
    if (r->surface_kind == 0 && !g_reduced_sim) mark_region(r, kRegionUpdated);
  }
  for (CraftRecord& craft : g_craft)
    if (craft.status != kCraftStatusAboard) mark_region(craft.region, kBoth);
  for (const ProbeSlot& probe : g_craft[kCraftCapitalShip].probes)
    if (probe.object) mark_region(probe.object->region, kBoth);
  if (g_view_object) mark_region(g_view_object->region, kBoth);
  mark_region(g_view_region, kBoth);  // the region the tactical map shows
}

void update_regions() {
  tick_gates_advance();
  g_battle_distance = kBattleFar;
  lost_craft_leave_unseen_regions();
  for (RegionRecord* r = g_active_regions; r; r = r->next) {
    if (!(r->activity_flags & kRegionUpdated)) continue;
    region_update_objects(g_frame_ms, r);
    anomaly_update(r, g_frame_ms);
  }
}

void fire_requests() {
  CraftRecord* craft = g_current_craft;
  for (const uint8_t bit : {kFireGuns, kFireMissile})
    if ((g_fire_requests & bit) && !craft->anomaly && craft->armed)
      craft_fire_weapon(craft, bit == kFireGuns ? kFireKindGuns : kFireKindMissile);
  g_fire_requests = 0;
}

// A scripted run without a window to see (the test runs of the program) draws a frame every
// 40 ms at most: frames nobody sees take the processors from the runs and builds beside it, and
// a slower machine's frames are what the scripts are written for.
constexpr uint32_t kUnseenFrameMs = 40;

uint32_t shortest_frame_ms() {
  static const bool unseen = !host_window_seen() && host_scripted_input_takes_marks();
  return unseen ? kUnseenFrameMs : static_cast<uint32_t>(kFrameMsMin);
}

// A frame shorter than the shortest frame time waits out the rest, so that the clamp does not
// make the game run faster than the clock.
uint32_t paced_timer() {
  uint32_t now = t_GetTimer();
  const uint32_t elapsed = now - g_last_timer;
  if (elapsed < shortest_frame_ms()) {
    host_sleep_ms(shortest_frame_ms() - elapsed);
    now = t_GetTimer();
  }
  return now;
}

void flight_steps() {
  // 14: on hold only the keys run; the next frame measures the whole hold.
  g_keys_marked = g_keys_marked && !g_transit_phase;
  if (g_hold) {
    if (!g_transit_phase) command_keys();
    return;
  }
  debug_time_skip();
  if (g_joystick_held & 1) g_fire_requests |= kFireGuns;
  tow_arrival_check();
  if (!g_transit_phase) command_keys();
  own_craft_systems();
}

// The steps of a pass from the loop-exit test on; false when the loop ends.
bool world_steps() {
  if (g_loop_exit == kLoopEndGame) return false;
  CraftRecord* craft = g_current_craft;
  if (craft->control_mode & 1) craft->hover = 0;
  interceptor_crew_check();
  acm_update();
  power_balance_check();
  auto_mount_launch();
  interceptor_return_timers();
  g_proximity_quiet_ms = std::max(0, g_proximity_quiet_ms - g_frame_ms);
  if (!g_hold) {
    g_tick_ms -= g_frame_ms;
    if (g_tick_ms <= 0) {
      g_tick_ms += kTickMs;
      ++g_tick_count;
    }
  }
  transit_sequence_update();
  if (g_player_ship) {
    const CrewMember* commander = g_player_ship->Person(0);
    if (commander && commander->Life() <= 0) g_player_ship->status = kCareerKilledInAction;
  }
  end_of_game_check();
  if (!g_transit_phase) transit_proximity_update();
  fly_to_target_update(g_current_craft);
  craft = g_current_craft;
  craft->warn_aimed = craft->warn_locks = craft->warn_shots = 0;
  craft->incoming_1128 = craft->incoming_1129 = 0;
  g_closest_threat_range = kThreatRangeNone;
  region_activity_marks();
  update_regions();
  distant_battle_sound();
  tick_gates_reduce();
  craft->object_flags &= static_cast<uint8_t>(~kObjectBeamShown);
  fire_requests();
  frame_clock_step();
  intruder_alarm_step();
  capital_ship_consumables();
  player_messages_post();
  return true;
}

// One pass of the loop; false when the loop ends.
bool run_pass(bool* debrief_mark) {
  if (g_loop_exit == kLoopEndGame) return false;
  if (g_current_craft) commlink_draw(0, 0, 0, 0);
  if (!flying()) {
    g_keys_marked = false;
    // A menu left open on the way to a screen would hold the world when flight comes back.
    menus_release();
    if (g_active_screen == kScreenCommlink && g_screen_argument[0] == 'T') *debrief_mark = true;
    g_loop_exit = frontend_switch();
    // Flight without a commander, or with one whose career is over, ends the game.
    if (g_loop_exit == kLoopRuns && flying() &&
        !(career_status_is(kCareerActive) || career_status_is(kCareerCourtMarshalled)))
      g_loop_exit = kLoopEndGame;
  }
  if (g_loop_exit == kLoopQuit || g_loop_exit == kLoopEndGame) return false;
  if (g_save_slot == -1 || !g_current_craft) {
    if (!flying()) return true;
    restart();
    if (!g_current_craft || g_current_craft->status == kCraftStatusAboard) {
      g_loop_exit = kLoopEndGame;
      return false;
    }
  }
  if (g_settings[kSettingExitBits] & kExitLaunchFromStation) {
    g_settings[kSettingExitBits] = static_cast<int16_t>(g_settings[kSettingExitBits] & ~kExitLaunchFromStation);
    launch_from_station();
  }
  if (g_loop_exit != kLoopRuns) return false;
  if (!flying()) return true;
  if (*debrief_mark && career_status_is(kCareerActive)) {
    *debrief_mark = false;
    g_active_screen = kScreenShipFirst;
    g_return_screen = kScreenFlight;
  }
  const bool flight = flying();
  fg_mousepos(&g_mouse_pos[0], &g_mouse_pos[1], &g_mouse_buttons);
  film_frame();
  craft_crews_count();
  fleet_command_update();
  view_frame();
  lamp_timers_step();
  if (flight) {
    flight_steps();
    if (g_hold) return true;
  }
  return world_steps();
}

}  // namespace

void tick_gates_advance() {
  for (int32_t& gate : g_tick_gates) gate += g_frame_ms;
}

void tick_gates_reduce() {
  for (int k = 0; k < kTickGates; ++k) g_tick_gates[k] -= tick_gate_count(k) * kTickGatePeriods[k];
}

void distant_battle_sound() {
  if (g_current_craft->combat_state != 2 || g_view_state == kViewExternal || g_view_state == kViewTacticalMap)
    return;
  g_battle_sound_ms = std::max(0, g_battle_sound_ms - g_frame_ms);
  if (g_battle_sound_ms != 0 || g_battle_distance >= kBattleAudible) return;
  g_battle_sound_ms = g_battle_distance / kBattleQuietPerMs + kBattleQuietMin;
  play_sound("BAT15.WAV", nullptr, nullptr, kBattleVolume);
}

int main_loop() {
  // A game starts with an empty message strip: the last game's messages are still queued, the
  // question that ended it among them (a Y to Alt+Q leaves it on show). The history is the
  // world's, which the restart reads with it.
  commlink_drop_queued();
  g_keys_marked = false;
  g_loop_exit = kLoopRuns;
  g_last_timer = t_GetTimer();
  g_frame_ms = kFrameMsStart;
  planet_textures_invalidate();
  bool debrief_mark = false;
  while (run_pass(&debrief_mark)) {
  }
  menus_release();
  gl_clear(0);
  return g_loop_exit;
}

void view_frame() {
  if (!flying()) return;
  CraftRecord* craft = g_current_craft;
  if (g_view_state != kViewExternal) {
    g_external_view = 2;
    if (g_planet_strike_pending) {
      g_planet_strike_pending = 0;
      if (!debug_log(1) && g_player_ship) g_player_ship->AddViolations(kPlanetStrikeViolations);
    }
  }
  if (!g_hold) g_blink = g_tick_count % 4 < 2 ? 1 : 0;
  const uint8_t beam_shown = craft ? craft->object_flags & kObjectBeamShown : 0;
  if (g_view_region && !g_view_object) {
    tacops_draw(g_frame_ms);
  } else {
    draw_all();
    if (!g_hold && craft) player_flight_controls(craft, g_frame_ms);
  }
  if (craft) {
    // The engine loops hear the beam as it was when the frame began.
    const uint8_t now = craft->object_flags & kObjectBeamShown;
    craft->object_flags = static_cast<uint8_t>((craft->object_flags & ~kObjectBeamShown) | beam_shown);
    engine_sounds_update(craft);
    craft->object_flags = static_cast<uint8_t>((craft->object_flags & ~kObjectBeamShown) | now);
  }
  sound_mixer_update(g_camera_matrix.m);
}

void lamp_timers_step() {
  for (int i = 0; i < kLampTimers; ++i) {
    if (g_lamp_timers[i] == 0) continue;
    g_lamp_timers[i] = std::max(0, g_lamp_timers[i] - g_frame_ms);
    if (g_lamp_timers[i] == 0) g_lamp_bits &= static_cast<uint8_t>(~(1u << i));
  }
}

void frame_clock_step() {
  const uint32_t now = paced_timer();
  int32_t ms = static_cast<int32_t>(now - g_last_timer);
  g_last_timer = now;
  g_alarm_ms += ms;
  if (g_time_compression > 0) ms <<= g_time_compression;
  else if (g_time_compression < 0) ms >>= -g_time_compression;
  g_frame_ms = std::clamp(ms, kFrameMsMin, kFrameMsMax);

  g_minute_ms -= g_frame_ms;
  while (g_minute_ms < 0) {
    ++g_game_minutes;
    host_scripted_input_mark(kStateGameMinute);
    g_minute_ms += kMinuteMs;
    event_queue_run(&g_event_queue, static_cast<uint32_t>(g_player_ship ? g_player_ship->Clock() : 0));
  }

  if (g_self_destruct_ms > 0) {
    g_self_destruct_ms -= g_frame_ms;
    if (g_self_destruct_ms <= 0) {
      object_destroy(g_current_craft, nullptr, 1);
      g_self_destruct_ms = kSelfDestructDone;
    }
  }

  g_slow_blink = g_minute_ms % kBlinkPeriodMs > kBlinkLitAbove ? 1 : 0;
  g_rotating_bit = 1 << ((g_minute_ms / kTickMs) % 16);

  g_twelve_second_ms -= g_frame_ms;
  if (g_twelve_second_ms < 0) {
    g_twelve_second_ms += kTwelveSecondMs;
    twelve_second_step();
  }
}
