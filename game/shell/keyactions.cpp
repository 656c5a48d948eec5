// The actions behind the command keys that the menus, the frame loop and the flight controls
// call too: the digit keys, throttle, shields, drive, cloak, tractor beam, weapons arming, the
// interceptors' flight profiles, the short-range jump and the waypoint step back. The tow
// request and the answers to questions are in questions.cpp.
#include "commandkeys.h"

#include <algorithm>

#include "ai/ai.h"
#include "cockpit/cockpit.h"
#include "commandkeys_internal.h"
#include "flightcontrols.h"
#include "language.h"
#include "render/renderer.h"
#include "render/scene.h"
#include "ship/playership.h"
#include "sound/dhsound.h"
#include "world/craft.h"
#include "world/launchers.h"

// Turns a key's number or a direct call into changes on a craft, with the voice or message that
// goes with them. digit_key sends a digit to the radar filter, the weapon mounts or the throttle,
// depending on the display page. Throttle, shields, drive, cloak and tractor beam act on one
// another: a throttle above zero tries to engage the drive, raised shields let go of the tow, a
// new tow drops the shields, and drive_shutdown takes these systems down together. The drive has
// two flags: drive_available must be set before craft_engines_on can set drive_engaged.
int g_manual_evacuation = 0;

namespace {

using command_keys::officer;
using command_keys::post;

constexpr int kKeyOfficerMs = 500;
constexpr int kKeyMessageMs = 1000;

// Who reports what: the general channel, or an officer by roster slot.
constexpr int kGeneral = 0;

// The left display page of the radar filter.
constexpr uint8_t kPageRadarFilter = 8;

// The radar filter bits the digits toggle: with radar mode 3, and with any other mode.
constexpr uint8_t kRadarModeGround = 3;
// Indexed by n, so digit 1 is entry 0. Together the seven bits make up kGroundFilterAll; the last
// two are out of numeric order, digit 6 taking 0x400000 and digit 7 taking 0x200000.
constexpr uint32_t kGroundFilterBits[7] = {0x10000, 0x20000, 0x40000, 0x80000, 0x100000, 0x400000, 0x200000};
constexpr uint32_t kGroundFilterAll = 0x7f0000;
constexpr uint32_t kSpaceFilterBits[7] = {0x20, 0x100, 0x10, 0x40, 0x4000, 0x2000, 0x200};
constexpr uint32_t kSpaceFilterDigit8 = 0x8 | 0x80;
constexpr uint32_t kSpaceFilterDigit9 = 0x1;
constexpr int kDigit8 = 7;
constexpr int kDigit9 = 8;

// Throttle steps, percent of full (digits 1 to 9, then 0).
constexpr int kThrottleSteps = 10;
constexpr int8_t kThrottlePercent[kThrottleSteps] = {1, 5, 10, 20, 35, 50, 67, 75, 100, 0};
constexpr int kEngineJolt = 10;
constexpr int kStartupJolt = 64;
constexpr uint16_t kReactorRatingOn = 100;

// Shield modes of set_shield_level.
constexpr int kShieldPercent = 0;
constexpr int kShieldQuarterUp = 1;
constexpr int kShieldFull = 2;
constexpr int kShieldQuarterDown = 3;
constexpr int kShieldOff = 4;

constexpr int kKeyCloakUnits = 10;
constexpr int kKeyTractorUnits = 5;
constexpr int kTractorStrengthFull = 100;
constexpr int kTractorStrengthMin = 20;
constexpr int kTractorSystem = 29;  // the capital ship's
constexpr int kShuttleTractorSystem = 10;

// Flight profiles (an interceptor's mission type) the keys step through.
constexpr int16_t kProfileLast = 6;

// The short jump: (11 - n) x 5000 ms of anomaly.
constexpr int kJumpStrengthBase = 11;
constexpr int32_t kJumpMsPerStep = 5000;

// Fuel items stand in for an empty drive_energy on a capital ship only; other craft need energy of
// their own.
bool has_drive_power(const CraftRecord* craft) {
  if (craft->drive_energy > 0) return true;
  return object_is_capital_ship(craft) && g_player_ship && g_player_ship->ItemCount(kItemFuel) > 0;
}

// The tactical officer's report: a short notice with its voice.
void tactical_report(const char* text, const char* voice) { officer(text, voice, kTacticalOfficer, kKeyOfficerMs); }

// A message of one voice in the usual colour.
void say(int person, const char* text, const char* voice, int duration, int type) {
  post(person, text, voice, nullptr, duration, kColourMessage, type);
}

// ---- the digit keys ----

void toggle_radar_filter(CraftRecord* c, int n) {
  // Digits 1 to 7 flip one bit in either mode. With the ground filter, 8 sets and 9 clears the
  // whole group, leaving bits outside 0x7f0000 alone; otherwise 8 and 9 are toggles too. Digit 0
  // (n = 9) matches no branch and changes no bit.
  if (c->radar_mode == kRadarModeGround) {
    if (n < kDigit8) c->radar_filter ^= kGroundFilterBits[n];
    else if (n == kDigit8) c->radar_filter |= kGroundFilterAll;
    else if (n == kDigit9) c->radar_filter &= ~kGroundFilterAll;
  } else {
    if (n < kDigit8) c->radar_filter ^= kSpaceFilterBits[n];
    else if (n == kDigit8) c->radar_filter ^= kSpaceFilterDigit8;
    else if (n == kDigit9) c->radar_filter ^= kSpaceFilterDigit9;
  }
  g_radar_count = -1;
  cycle_target(0);
}

// Loads launcher slot b into a mount: the capital ship first frees a mount that holds it.
void choose_weapon(CraftRecord* c, int n) {
  if (n > c->launch_entries || !c->mounts) return;
  const uint8_t b = static_cast<uint8_t>(launch_slot_by_number(n));
  const bool capital = object_is_capital_ship(c);
  // On the capital ship the key works as a toggle: choosing a slot that one of the mounts from 1
  // up already holds resets that mount and loads nothing.
  if (capital)
    for (int m = 1; m < kCapitalShipMounts; ++m)
      if (c->mounts[m].slot == b) {
        weapon_mount_reset(&c->mounts[m]);
        return;
      }
  // Mount 0 is the default. A capital ship with a HUD target takes instead the first further mount
  // that has a locked target but no weapon, so a target locked there gets the next weapon chosen.
  WeaponMount* p = &c->mounts[0];
  if (capital && c->hud_target)
    for (int m = 1; m < kCapitalShipMounts; ++m)
      if (c->mounts[m].locked_target && c->mounts[m].slot == kMountEmpty) {
        p = &c->mounts[m];
        break;
      }
  // A different weapon has to start its lock afresh; choosing the one already loaded keeps the
  // lock state.
  if (p->slot != b) p->lock_state = 0;
  p->slot = b;
}

}  // namespace

// Tests the same two pages as digit_key, so the two must change together: true means that a digit
// would not reach the throttle.
bool digit_keys_taken() {
  const CraftRecord* c = g_current_craft;
  return c && (c->left_page == kPageRadarFilter || command_keys::weapons_page_shown(c));
}

// n counts from 0 in keyboard order: digit 1 is 0, digit 9 is 8 and digit 0 is 9. The radar filter
// page is tested first, and only the weapons page is closed again after a choice, even when
// choose_weapon refused it.
void digit_key(int n) {
  CraftRecord* c = g_current_craft;
  if (!c || n < 0 || n >= kThrottleSteps) return;
  if (c->left_page == kPageRadarFilter) {
    toggle_radar_filter(c, n);
  } else if (command_keys::weapons_page_shown(c)) {
    choose_weapon(c, n);
    restore_display_pages();
  } else {
    set_throttle(n);
  }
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
  // The table entry is widened to int before multiplying, so it does not overflow its 8 bits. Step
  // 3 (digit 4) gives 20 percent of kThrottleFull.
  c->throttle = kThrottlePercent[step] * kThrottleFull / 100;
  // Only crossing zero is reported: going from 20 to 50 percent is silent, from 0 to 20 is not.
  if (object_is_capital_ship(c)) {
    if (before == 0 && c->throttle != 0)
      say(kFlightOfficer, translate("DHV81AFO"), "DHV81AFO.WAV", kKeyOfficerMs, kMessageNotice);
    if (before != 0 && c->throttle == 0)
      say(kFlightOfficer, translate("DHV81BFO"), "DHV81BFO.WAV", kKeyOfficerMs, kMessageNotice);
  }
  // The throttle stays as set even when craft_engines_on refuses for want of power or an available
  // drive. Setting it to zero does not disengage the drive.
  if (c->throttle != 0 && !c->drive_engaged) craft_engines_on(c);
}

// percent counts only in mode kShieldPercent and is not clamped here, so callers must keep it
// within 0 to 100. The quarter steps are clamped: with shield_max 100, a setting of 40 goes up to
// 65, and 90 stops at 100.
void set_shield_level(int mode, int percent) {
  CraftRecord* c = g_current_craft;
  if (!c) return;
  const int m = c->shield_max;
  const int before = c->shield_setting;
  int s = before;
  switch (mode) {
    case kShieldPercent: s = m * percent / 100; break;
    case kShieldQuarterUp: s = std::min(s + m / 4, m); break;
    case kShieldFull: s = m; break;
    case kShieldQuarterDown: s = std::max(s - m / 4, 0); break;
    case kShieldOff: s = 0; break;
    default: return;
  }
  c->shield_setting = static_cast<int16_t>(s);
  // Shields and the tractor beam exclude each other.
  if (s != 0) tractor_release(c);
  // Reports come from the capital ship alone, and only for a real change, so stepping up at full
  // strength is silent.
  if (!object_is_capital_ship(c) || s == before) return;
  if (s == 0) tactical_report(translate("DHV87GTO"), "DHV87GTO.WAV");
  else if (before == 0) tactical_report(translate("DHV87FTO"), "DHV87FTO.WAV");
  else tactical_report(translate("DHV87HTO"), "DHV87HTO.WAV");
}

// Empties the stored energy as well as the setting, where set_shield_level with kShieldOff clears
// only the setting. The early return keeps the two voices from repeating when both are already
// zero.
void craft_shields_down(CraftRecord* craft) {
  if (craft->shield_energy == 0 && craft->shield_setting == 0) return;
  craft->shield_energy = 0;
  craft->shield_setting = 0;
  queue_voice("DHV15.WAV", kKeyMessageMs);
  queue_voice("DHV29.WAV", kKeyMessageMs);
}

void craft_arm_pta(CraftRecord* craft) {
  if (craft->armed) return;
  craft->armed = 1;
  if (object_is_capital_ship(craft)) tactical_report(translate("DHV87MTO"), "DHV87MTO.WAV");
}

void craft_engines_on(CraftRecord* craft) {
  // An unavailable drive cannot engage, so a capital ship that was shut down needs drive_startup
  // first.
  if (!has_drive_power(craft) || craft->drive_engaged || !craft->drive_available) return;
  craft->drive_engaged = 1;
  craft_randomize_jolt(craft, kEngineJolt);
  play_sound(object_is_capital_ship(craft) ? "BAT16.WAV" : "BAT4.WAV", nullptr, craft, kVolumeFromDistance);
}

void craft_engines_off(CraftRecord* craft) {
  if (!craft->drive_engaged) return;
  craft->drive_engaged = 0;
  play_sound(object_is_capital_ship(craft) ? "BAT17.WAV" : "BAT5.WAV", nullptr, craft, kVolumeFromDistance);
  // Cleared only when the drive was engaged; a throttle set while it was off survives this call.
  craft->throttle = 0;
}

// Makes the drive available without engaging it; that takes craft_engines_on, which set_throttle
// calls for a throttle above zero.
void drive_startup(CraftRecord* craft) {
  if (!object_is_capital_ship(craft) || craft->status != kCraftStatusInFlight || !has_drive_power(craft) ||
      craft->drive_available)
    return;
  craft->drive_available = 1;
  if (g_player_ship) g_player_ship->reactor_rating = kReactorRatingOn;
  play_sound("BAT25.WAV", nullptr, craft, kVolumeFromDistance);
  craft_randomize_jolt(craft, kStartupJolt);
}

void drive_shutdown(CraftRecord* craft) {
  if (!object_is_capital_ship(craft) || !craft->drive_available) return;
  craft->object_flags &= static_cast<uint8_t>(~kObjectEmd);
  craft_shields_down(craft);
  craft_engines_off(craft);
  tractor_release(craft);
  craft_cloak_off(craft);
  // Cleared last, but the calls above do not depend on it: each tests its own state and does
  // nothing when its system is already off.
  craft->drive_available = 0;
  if (g_player_ship) g_player_ship->reactor_rating = 0;
  play_sound("BAT26.WAV", nullptr, craft, kVolumeFromDistance);
}

void craft_cloak_on(CraftRecord* craft) {
  if (!object_is_capital_ship(craft)) return;
  // The refusals only warn: the cloak engages all the same, and the frame's consumables switch
  // it off again for want of power or cloak units.
  if (!craft_power_request(craft, kConsumerCloak, kKeyCloakUnits))
    post(kChiefEngineer, translate("MAINLOOP_NO_CLOAK_POWER"), nullptr, nullptr, kKeyOfficerMs, kColourMessage,
         kMessageNotice);
  if ((!g_player_ship || g_player_ship->ItemCount(kItemCloakUnit) == 0) && craft->cloak_timer <= 0)
    say(kChiefEngineer, translate("DHV97CCE"), "DHV97CCE.WAV", kKeyMessageMs, kMessageNotice);
  // It comes back at the level it was switched off at.
  if (craft->cloak_level == 0) craft->cloak_level = 1;
  else if (craft->cloak_level < 0) craft->cloak_level = static_cast<int8_t>(-craft->cloak_level);
  tactical_report(translate("DHV87CTO"), "DHV87CTO.WAV");
}

void craft_cloak_off(CraftRecord* craft) {
  if (!object_is_capital_ship(craft) || craft->cloak_level <= 0) return;
  tactical_report(translate("DHV87DTO"), "DHV87DTO.WAV");
  // The sign is the on/off switch and the size is the remembered level: 3 becomes -3 here, and
  // craft_cloak_on turns it back into 3.
  craft->cloak_level = static_cast<int8_t>(-craft->cloak_level);
}

void tractor_engage(CraftRecord* craft) {
  const bool capital = object_is_capital_ship(craft);
  SpaceObject* target = craft->hud_target;
  if (!(capital || object_is_shuttle(craft)) || !target || !g_player_ship) return;
  int strength = kTractorStrengthFull;
  if (capital) {
    // Drive power is checked before the power request, so a ship without it makes no request. A
    // shuttle skips both checks.
    if (!has_drive_power(craft)) return;
    strength = g_player_ship->systems[kTractorSystem].Condition();
    if (!craft_power_request(craft, kConsumerTractor, kKeyTractorUnits)) return;
  } else {
    strength = g_player_ship->shuttles[craft->craft_slot - kShuttleFirst].systems[kShuttleTractorSystem].Condition();
  }
  // A worn tractor system only brings a warning; the beam still takes hold below 20.
  if (strength < kTractorStrengthMin)
    post(kGeneral, translate("MAINLOOP_TRACTOR_DAMAGED"), "BEEP1.WAV", nullptr, kKeyMessageMs, kColourMessage,
         kMessageNotice);
  if (!object_is_dynamic(target)) return;
  craft->tow = target;
  // Keeps shields and tow exclusive from this side; set_shield_level does the same from the other
  // by releasing the tow.
  craft_shields_down(craft);
  radar_recolour_contact(target);
}

void tractor_release(CraftRecord* craft) {
  if (!(object_is_capital_ship(craft) || object_is_shuttle(craft)) || !craft->tow) return;
  // Kept in a local because craft->tow is cleared before the contact is recoloured.
  SpaceObject* held = craft->tow;
  if (object_is_dynamic(held)) static_cast<DynamicObject*>(held)->towed_by = nullptr;
  craft->tow = nullptr;
  radar_recolour_contact(held);
  tactical_report(translate("DHV88ITO"), "DHV88ITO.WAV");
}

namespace {

// Steps round a ring of 0 to 6: up from 6 gives 0, down from 0 gives 6. A value outside the ring
// lands on 0 going up and on 6 going down. The new profile is stored before ArmInterceptor runs.
void step_flight_profile(int n, bool up) {
  if (!g_player_ship || n < 0 || n >= kCarriedCraft) return;
  int16_t& profile = g_player_ship->interceptors[n].mission;
  if (up) profile = profile >= 0 && profile < kProfileLast ? static_cast<int16_t>(profile + 1) : 0;
  else profile = profile >= 1 && profile <= kProfileLast ? static_cast<int16_t>(profile - 1) : kProfileLast;
  g_player_ship->ArmInterceptor(static_cast<int16_t>(n));
}

}  // namespace

void prev_flight_profile(int n) { step_flight_profile(n, false); }
void next_flight_profile(int n) { step_flight_profile(n, true); }

void jump_key(int n) {
  CraftRecord* c = g_current_craft;
  if (!c) return;
  if (object_is_atv(c)) {
    post(kGeneral, translate("MAINLOOP_CANNOT_JUMP"), "BEEP1.WAV", nullptr, kKeyOfficerMs, kColourMessage, kMessagePlain);
    return;
  }
  if (c->anomaly) return;
  const bool capital = object_is_capital_ship(c);
  // The jump goes by the HUD target, so it is made the craft's target first; the test below reads
  // what that call left.
  object_set_target(c, c->hud_target);
  if (c->target) {
    if (c->jump_timer > 0) {
      say(kFlightOfficer, translate("DHV81FFO"), "DHV81FFO.WAV", kKeyOfficerMs, kMessagePlain);
      return;
    }
    if (hyperjump_check(c)) {
      // A lower n gives a longer anomaly: n = 1 gives 10 x 5000 = 50000 ms, n = 9 gives 10000 ms.
      c->anomaly = anomaly_new(c, (kJumpStrengthBase - n) * kJumpMsPerStep);
      c->jump_timer = 0;
      if (c->mounts) weapon_mount_reset(&c->mounts[0]);
      if (object_is_interceptor(c)) pilot_radio_message(c->craft_slot, translate("PILOT_JUMPING"));
      if (capital) {
        say(kFlightOfficer, translate("DHV81HFO"), "DHV81HFO.WAV", 1500, kMessagePlain);
        say(kNavigationOfficer, translate("DHV82ENO"), "DHV82ENO.WAV", 250, kMessagePlain);
        say(kFlightOfficer, translate("DHV81GFO"), "DHV81GFO.WAV", 500, kMessagePlain);
        say(kFlightOfficer, translate("DHV81DFO"), "DHV81DFO.WAV", 750, kMessagePlain);
      }
      return;
    }
  }
  // Reached with no target or when hyperjump_check refuses; craft other than the capital ship get
  // no message.
  if (capital) say(kFlightOfficer, translate("DHV81IFO"), "DHV81IFO.WAV", 250, kMessagePlain);
}

int waypoint_back(WaypointPlan* plan) {
  if (!plan) return 0;
  const int8_t old = plan->progress;
  // The waypoint that index c selects is c + 1, as the advance reads it.
  auto set = [plan](int c) { return c + 1 >= 0 && c + 1 < kWaypoints && plan->kind[c + 1] != kWaypointNone; };
  int c = old;
  if (c >= 0) {
    --c;
  } else {
    // From a negative index, stepping back wraps to the end of the unbroken run of waypoints. With
    // kinds 0 to 2 set and 3 empty, c climbs from -1 to 1, which selects waypoint 2.
    c = -1;
    while (set(c + 1)) ++c;
  }
  // An empty plan or a gap ends here with progress untouched.
  if (!set(c)) return 0;
  plan->progress = static_cast<int8_t>(c);
  return 1;
}
