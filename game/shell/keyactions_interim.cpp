// Interim key actions until they are in. The throttle steps (the digit keys' throttle branch
// too), the drive's engaging and disengaging with their sounds and the officers' throttle
// reports, the display pages' restore and the answers to the quit question, the recovery
// question and a notice are there, so that Alt+Q, Y leaves a flight; any other question is
// closed unanswered by N. The shields drop, the cloak goes off, the tractor lets go and the
// drive powers down as the actions do, without the officers' messages and the radar's
// recolouring; every other action does nothing.
#include "commandkeys.h"

#include "cockpit/cockpit.h"
#include "language.h"
#include "mainloop.h"
#include "render/scene.h"
#include "ship/playership.h"
#include "sound/dhsound.h"
#include "world/craft.h"
#include "world/craftlaunch.h"

int g_manual_evacuation = 0;

namespace {

constexpr int kShieldVoiceMs = 1000;
constexpr int kFuelItem = 71;
constexpr int kThrottleSteps = 10;
constexpr int8_t kThrottlePercent[kThrottleSteps] = {1, 5, 10, 20, 35, 50, 67, 75, 100, 0};
constexpr int32_t kThrottleFullUnits = 1500;
constexpr int kHelmsman = 2;
constexpr int kColourMessage = 15;
constexpr int kMessageNotice = 4;
constexpr int kThrottleReportMs = 500;
constexpr int kEngineJolt = 10;
constexpr int kLeftPageFilter = 8;
constexpr int kLeftPageWeapons = 3;
constexpr int kActiveLeft = 2;

void helm_report(const char* text, const char* voice) {
  const char* const voices[2] = {voice, nullptr};
  commlink_post(kHelmsman, text, voices, kThrottleReportMs, kColourMessage, kMessageNotice);
}

bool has_drive_power(const CraftRecord* craft) {
  if (craft->drive_energy > 0) return true;
  return object_is_capital_ship(craft) && g_player_ship && g_player_ship->ItemCount(kFuelItem) > 0;
}

}  // namespace

bool digit_keys_taken() {
  const CraftRecord* c = g_current_craft;
  return c && (c->left_page == kLeftPageFilter || (c->left_page == kLeftPageWeapons && c->active_display == kActiveLeft));
}

void digit_key(int n) {
  if (!g_current_craft || digit_keys_taken()) return;
  set_throttle(n);
}

void restore_display_pages() {
  CraftRecord* c = g_current_craft;
  if (!c) return;
  c->active_display = c->saved_active_display;
  c->left_page = c->saved_left_page;
}

void set_throttle(int step) {
  CraftRecord* c = g_current_craft;
  if (!c || step < 0 || step >= kThrottleSteps) return;
  const int32_t before = c->throttle;
  c->throttle = kThrottlePercent[step] * kThrottleFullUnits / 100;
  if (object_is_capital_ship(c)) {
    if (before == 0 && c->throttle != 0) helm_report(translate("DHV81AFO"), "DHV81AFO.WAV");
    if (before != 0 && c->throttle == 0) helm_report(translate("DHV81BFO"), "DHV81BFO.WAV");
  }
  if (c->throttle != 0 && !c->drive_engaged) craft_engines_on(c);
}

void set_shield_level(int, int) {}

void craft_shields_down(CraftRecord* craft) {
  if (craft->shield_energy == 0 && craft->shield_setting == 0) return;
  craft->shield_energy = 0;
  craft->shield_setting = 0;
  queue_voice("DHV15.WAV", kShieldVoiceMs);
  queue_voice("DHV29.WAV", kShieldVoiceMs);
}

void craft_arm_pta(CraftRecord*) {}

void craft_engines_on(CraftRecord* craft) {
  if (!has_drive_power(craft) || craft->drive_engaged || !craft->drive_available) return;
  craft->drive_engaged = 1;
  craft_randomize_jolt(craft, kEngineJolt);
  play_sound(object_is_capital_ship(craft) ? "BAT16.WAV" : "BAT4.WAV", nullptr, craft, kVolumeFromDistance);
}

void craft_engines_off(CraftRecord* craft) {
  if (!craft->drive_engaged) return;
  craft->drive_engaged = 0;
  play_sound(object_is_capital_ship(craft) ? "BAT17.WAV" : "BAT5.WAV", nullptr, craft, kVolumeFromDistance);
  craft->throttle = 0;
}

void drive_startup(CraftRecord*) {}

void drive_shutdown(CraftRecord* craft) {
  if (!object_is_capital_ship(craft) || !craft->drive_available) return;
  craft->object_flags &= static_cast<uint8_t>(~kObjectEmd);
  craft_shields_down(craft);
  craft_engines_off(craft);
  tractor_release(craft);
  craft_cloak_off(craft);
  craft->drive_available = 0;
  if (g_player_ship) g_player_ship->reactor_rating = 0;
}

void craft_cloak_on(CraftRecord*) {}

void craft_cloak_off(CraftRecord* craft) {
  if (!object_is_capital_ship(craft) || craft->cloak_level <= 0) return;
  craft->cloak_level = static_cast<int8_t>(-craft->cloak_level);
}

void tractor_engage(CraftRecord*) {}

void tractor_release(CraftRecord* craft) {
  if (!(object_is_capital_ship(craft) || object_is_shuttle(craft)) || !craft->tow) return;
  if (object_is_dynamic(craft->tow)) static_cast<DynamicObject*>(craft->tow)->towed_by = nullptr;
  craft->tow = nullptr;
}

void prev_flight_profile(int) {}
void next_flight_profile(int) {}
void jump_key(int) {}
void tow_request() {}
int waypoint_back(WaypointPlan*) { return 0; }

void answer_pending_question(int key) {
  switch (g_pending_question) {
    case 0:
      return;
    case kQuestionQuit:
      if (key == kKeyYes) g_loop_exit = kLoopEndGame;
      if (key == kKeyYes || key == kKeyNo) g_pending_question = 0;
      return;
    case kQuestionRecovery:
      if (key == kKeyYes || key == kKeyNo) g_pending_question = 0;
      if (key == kKeyYes) recover_towed_craft();
      return;
    case kQuestionNotice:
      g_pending_question = 0;
      return;
    default:
      // Not answered yet: N closes it, so that the keys are not held by it for good.
      if (key == kKeyNo) g_pending_question = 0;
      return;
  }
}
