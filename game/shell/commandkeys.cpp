// The in-flight command keys: the key loop and the one table of what each key does.
#include "commandkeys.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "ai/ai.h"
#include "cockpit/cockpit.h"
#include "commandkeys_internal.h"
#include "gfx/framebuffer.h"
#include "i32/input.h"
#include "keys.h"
#include "language.h"
#include "mainloop.h"
#include "menus/menus.h"
#include "render/region_draw.h"
#include "render/renderer.h"
#include "render/scene.h"
#include "render/tmap.h"
#include "ship/crew.h"
#include "ship/playership.h"
#include "ship/screennumbers.h"
#include "sound/dhsound.h"
#include "startup.h"
#include "terrain/terrain.h"
#include "world/collision.h"
#include "world/craft.h"
#include "world/craftlaunch.h"
#include "world/docking.h"
#include "world/launchers.h"
#include "world/objects.h"
#include "world/playercraft.h"
#include "world/regionchange.h"
#include "world/regions.h"
#include "world/update.h"
#include "world/world.h"

namespace {

// Turns waiting key codes into changes to the player's craft, the displays and the active screen.
// flight_command_keys reads codes one by one; a pending question, the map view, the digits and the
// jump key get a code first, and what remains is looked up in kKeyRows, whose action runs on the
// current craft. Small toggles sit in the table itself, longer ones in the functions above it. A
// pass lasts until a code has no row, a question is pending or newly asked, the row is marked to
// end it, or an action calls end_pass. That call sets g_pass_ends, which the loop clears before
// each action.
bool g_pass_ends = false;

// Display pages.
constexpr uint8_t kPageGeneral = 1;
constexpr uint8_t kPageGeneral2 = 2;
constexpr uint8_t kPageWeapons = 3;
constexpr uint8_t kPageProfiles = 5;
constexpr uint8_t kNavWaypoints = 1;
constexpr int32_t kRadarRangeMin = 10;
// Both limits can be reached: keys 44 and 144 move the range by one within 10 to 26, and key 444
// goes straight to 26.
constexpr int32_t kRadarRangeMax = 26;
constexpr uint8_t kRadarModeMax = 3;
// A count, not a highest value: wrap_up keeps the styles within 0 to 7.
constexpr uint8_t kHudStyles = 8;
constexpr int kLabelStyles = 4;
// Inclusive, unlike the counts given to wrap_up: the gun and weapon selections run from 0 to 10.
constexpr uint8_t kSelectionMax = 10;
// Key 19 goes 1, 2, 1 and so on. A state of 0 moves to 1, and the key never brings it back.
constexpr uint8_t kCombatStates = 2;

// Screens the keys switch to.
constexpr int16_t kScreenMissions = 10;
constexpr int16_t kScreenCrewRoster = 11;
constexpr int16_t kScreenShipSystems = 18;
constexpr int16_t kScreenTacticalOps = 19;

constexpr int kEmdConditionMin = 20;
constexpr int kFirstOfficer = 1;
constexpr int kCommsOfficer = 3;
constexpr int kNavigator = 4;
constexpr int kTacticalOfficer = 8;
constexpr int kTacticalConsumer = 4;
constexpr int kNavigationConsumer = 6;
constexpr int kConsumerUnits = 5;
constexpr int kVersionLineMs = 1000;
constexpr int kGammaLineMs = 1500;
constexpr int kCameraResetDistance = 2000;
constexpr int kCloudClearance = 4500;
constexpr int kMessageMs = 1000;
constexpr int kShortMs = 250;
constexpr int kOfficerMs = 500;
constexpr int kColourQuestion = 271;  // outside the palette: the message window's business
// Key 430 steps 0, 1, 2 and back to 0; key 530 steps 0, -1, -2 and back to 0. The limit itself is
// never left in g_time_compression by either key.
constexpr int kTimeCompressionLimit = 3;

}  // namespace

namespace command_keys {

// For an action that must end the pass in some cases only, where the row's ends_pass would end it
// in all. The loop looks at the flag once the action has returned, so the rest of the action still
// runs. Called outside a row's action it has no effect, because the flag is cleared before the
// next one.
void end_pass() { g_pass_ends = true; }

// Without a player ship this is false, so the keys barred in the arena stay open then.
bool arena() { return g_player_ship && g_player_ship->assignment == kAssignmentArena; }

// Packs the two voices into the array commlink_post takes. The array lives only as long as this
// call, so the pointer to it must not be kept.
void post(int person, const char* text, const char* voice1, const char* voice2, int duration, int colour, int type) {
  const char* const voices[2] = {voice1, voice2};
  commlink_post(person, text, voices, duration, colour, type);
}

void officer(const char* text, const char* voice, int person, int duration) {
  post(person, text, voice, nullptr, duration, kColourMessage, kMessageNotice);
}

// Both tests are needed: the left display can stand on the weapons page while another display is
// the active one. designate and weapons_page use this to tell a press that closes the page from
// one that opens it.
bool weapons_page_shown(const CraftRecord* c) { return c->left_page == kPageWeapons && c->active_display == kActiveDisplayLeft; }

// The number of mounts follows from the kind of craft, so the kind has to match the array behind
// c->mounts. A craft without mounts is left alone.
void reset_mounts(CraftRecord* c) {
  if (!c->mounts) return;
  const int mounts = object_is_capital_ship(c) ? kCapitalShipMounts : kCraftMounts;
  for (int m = 0; m < mounts; ++m) weapon_mount_reset(&c->mounts[m]);
}

}  // namespace command_keys

namespace {

using namespace command_keys;

// Codes that are no real key press: nothing, and the modifier keys themselves.
bool real_key(int k) { return k != 0 && k != 56 && k != 29 && k != 42 && k != 54 && k != 120 && k != 125; }
// The one real key that leaves open menus open, so they are still there when the screenshot is
// taken.
constexpr int kKeyScreenshot = 434;
constexpr int kKeyJump = 110;  // Shift+9
constexpr int kJumpKeyStrength = 8;

// Only records the choice. The table's rows that lead here all end the pass, so no further key is
// handled as a flight command after the switch.
void switch_screen(int16_t screen) {
  g_active_screen = screen;
  g_return_screen = kScreenFlight;
}
// A long argument is cut to the buffer and still terminated, and the "%s" keeps a percent sign in
// a name from being read as a format. sizeof gives the buffer's size only while g_screen_argument
// is an array.
void screen_with_argument(int16_t screen, const char* argument) {
  std::snprintf(g_screen_argument, sizeof g_screen_argument, "%s", argument);
  switch_screen(screen);
}
bool in_bridge_view() { return g_view_state == kViewBridge; }

// Steps through 0 to count - 1: with a count of 4, 0, 1, 2, 3, then 0. The sum is an int, so even
// 255 in an 8-bit field compares as 256 and goes to 0, as does any other value past the end.
template <typename T>
void wrap_up(T* value, int count) {
  *value = static_cast<T>(*value + 1 >= count ? 0 : *value + 1);
}

// ---- normal keys ----

// A press of - or = moves the throttle a step. The keyboard's repeats of a key held down do not:
// the flight controls step a held key's throttle by its time.
void throttle_key_press(CraftRecord* c, int32_t step) {
  if (!key_repeated()) c->throttle = wrap_add32(c->throttle, step);
}

// Does nothing on a shuttle. armed is already set when cycle_launch_item runs, the same condition
// key 14 puts on that call. Disarming resets each mount.
void arm_toggle(CraftRecord* c) {
  if (object_is_shuttle(c)) return;
  c->armed = c->armed ? 0 : 1;
  if (c->armed) {
    craft_arm_pta(c);
    cycle_launch_item();
  } else {
    reset_mounts(c);
  }
}

// Flips the flag first and takes it back if the condition is too low, so switching off always
// works. A condition of 20 is refused with a beep; 21 is accepted.
void emd_toggle(CraftRecord* c) {
  c->object_flags ^= kObjectEmd;
  if (!(c->object_flags & kObjectEmd)) return;
  if (craft_emd_condition(c) <= kEmdConditionMin) {
    c->object_flags &= static_cast<uint8_t>(~kObjectEmd);
    play_sound("BEEP1.WAV", nullptr, nullptr, kVolumeFromDistance);
  } else if (object_is_capital_ship(c)) {
    officer(translate("DHV86STO"), "DHV86STO.WAV", kTacticalOfficer, kOfficerMs);
  }
}

// A tow in progress is released; otherwise one is tried. Tow and cloak exclude each other: a
// successful tow drops the cloak here, and cloak_toggle refuses to cloak while c->tow is set.
void tractor_toggle(CraftRecord* c) {
  if (c->tow) {
    tractor_release(c);
    return;
  }
  // The outcome is read from c->tow, so it has to be tested again after the call.
  tractor_engage(c);
  if (c->tow) {
    craft_cloak_off(c);
  } else if (object_is_capital_ship(c) && g_player_ship && g_player_ship->PersonPost(kFirstOfficer) == kPostOnStation) {
    // Not among the actions' own messages: it goes by the officers' rule.
    officer(translate("MAINLOOP_TRACTOR_FAIL"), "MAINLOOP_TRACTOR_FAIL.WAV", kTacticalOfficer, kOfficerMs);
  }
}

// Asks only; the return itself waits for the answer. The question posted at the end also stops the
// key loop, so the next key is taken as that answer.
void return_to_space(CraftRecord* c) {
  if (!object_in_surface_region(c) || object_is_capital_ship(c)) return;
  // Summed in 64 bits so that a large cloud height cannot overflow. With clouds at 3000, a height
  // of 7499 is too low and 7500 is enough. An open debug log skips the test.
  if (!g_log_file && c->position.z < int64_t{g_cloud_height} + kCloudClearance) {
    post(0, translate("TRANSIT_RTS_TOO_LOW"), "BEEP1.WAV", nullptr, kMessageMs, kColourMessage, kMessageNotice);
    return;
  }
  post(0, translate("MAINLOOP_RETURN_TO_SPACE?"), "ALARM.WAV", nullptr, 0, kColourQuestion, kQuestionReturnToSpace);
}

// Key 35's mode and the capital ship's special weapon exclude each other.
void mode_775_step(CraftRecord* c) {
  wrap_up(&c->hud_style_775, kHudStyles);
  // Only a style other than 0 clears the special weapon; the wrap from 7 to 0 leaves it as it is.
  if (c->hud_style_775) c->special_weapon = 0;
}

// Arming and the officer's report belong to switching on; switching off is silent.
void p_mode_toggle(CraftRecord* c) {
  if (!object_is_capital_ship(c)) return;
  c->p_key_mode = c->p_key_mode ? 0 : 1;
  if (!c->p_key_mode) return;
  craft_arm_pta(c);
  officer(translate("DHV87PTO"), "DHV87PTO.WAV", kTacticalOfficer, kOfficerMs);
}

// Bit 0 of control_mode is what this key toggles. Bit 1 is set only along with bit 0, here and in
// key 130, so switching off clears both. Switching on depends on drive_engaged after
// craft_engines_on has run, and a craft without a maneuver is given kManeuverFollow. An orbit
// request blocks the toggle.
void autopilot(CraftRecord* c) {
  if (!c->orbit_request) {
    if (c->control_mode & 1) {
      c->control_mode &= static_cast<uint8_t>(~3u);
    } else {
      craft_engines_on(c);
      if (c->drive_engaged) {
        c->control_mode |= 1;
        if (c->maneuver == kManeuverNone) c->maneuver = kManeuverFollow;
      }
    }
  }
  // While landing both bits are forced on, whatever the toggle did: from 3 the code above goes to
  // 0 and this line puts it back to 3. It stands outside the orbit test so that it holds there
  // too.
  if (c->action == kActionLand) c->control_mode |= 3;
}

// Unlocking needs no target; locking does, so the key does nothing with neither a lock nor a
// target.
void lock_toggle(CraftRecord* c) {
  if (c->target_lock) c->target_lock = 0;
  else if (c->hud_target) c->target_lock = 1;
}

// With the weapons page showing, the key closes it and the loop goes on. Only the path through
// designation ends the pass, which is why the row is not marked and end_pass is called here.
void designate(CraftRecord* c) {
  if (!object_is_capital_ship(c)) return;
  craft_arm_pta(c);
  if (weapons_page_shown(c)) {
    restore_display_pages();
    return;
  }
  designation(c);
  end_pass();
}

// The first press makes this display the active one; a further press turns its page and sends the
// cursor back to column 0, row 0.
void nav_display(CraftRecord* c) {
  c->nav_display_on = 1;
  c->saved_active_display = kActiveDisplayNav;
  if (c->active_display == kActiveDisplayNav) {
    c->nav_column = c->nav_row = 0;
    ++c->nav_page;
  } else {
    c->active_display = kActiveDisplayNav;
  }
}

// The first press only activates the display; the mode changes from the second on.
void radar_display(CraftRecord* c) {
  c->radar_display_on = 1;
  c->saved_active_display = kActiveDisplayRadar;
  if (c->active_display != kActiveDisplayRadar) {
    c->active_display = kActiveDisplayRadar;
    return;
  }
  g_radar_count = -1;
  const bool surface = object_in_surface_region(c);
  uint8_t mode = static_cast<uint8_t>(c->radar_mode + 1);
  // Past the last mode, only a small craft in a surface region starts again at 0; the others start
  // at 2. In space the modes thus run 0, 1, 2, 3, 2, 3.
  if (mode > kRadarModeMax) mode = object_is_capital_ship(c) || !surface ? 2 : 0;
  // Mode 2 is skipped in a surface region: a small craft there goes 0, 1, 3, 0, while a capital
  // ship that has reached 3 stays on it, since its restart at 2 becomes 3 again.
  if (surface && mode == 2) mode = 3;
  c->radar_mode = mode;
}

void left_display(CraftRecord* c) {
  c->left_display_on = 1;
  c->saved_active_display = kActiveDisplayLeft;
  if (c->active_display == kActiveDisplayLeft) {
    c->left_column = c->left_row = 0;
    ++c->left_page;
    // weapons_page saves the page and the active display in the same two fields before it takes
    // over the left display.
    c->saved_left_page = c->left_page;
  } else {
    c->active_display = kActiveDisplayLeft;
  }
}

void comms(CraftRecord* c) {
  post(kCommsOfficer, c->hud_target ? translate("MAINLOOP_COM_NOTHING") : translate("MAINLOOP_COM_WHO?"), nullptr, nullptr,
       kMessageMs, kColourMessage, kMessagePlain);
}

// The first general page leads to the second, and every page but the weapons page leads back to
// the first. On the weapons page only the submode flips, and the saved page is left alone, so it
// still names the page shown before.
void left_page_step(CraftRecord* c) {
  g_player_missile = nullptr;
  c->left_display_on = 1;
  if (c->left_page == kPageGeneral) {
    c->left_page = c->saved_left_page = kPageGeneral2;
  } else if (c->left_page == kPageWeapons) {
    c->weapons_submode = c->weapons_submode ? 0 : 1;
  } else {
    c->left_page = c->saved_left_page = kPageGeneral;
  }
}

// "," and "." by the active display: the target, or the display's row cursor.
void step_by_display(CraftRecord* c, int mode, int row_step) {
  // The waypoint list and the left pages past the general one have a row cursor; elsewhere the key
  // cycles targets. The row is not held in range here: from 0, a step of -1 gives 255 after the
  // cast.
  switch (c->active_display) {
    case kActiveDisplayRadar:
      cycle_target(mode);
      break;
    case kActiveDisplayNav:
      if (c->nav_page == kNavWaypoints) c->nav_row = static_cast<uint8_t>(c->nav_row + row_step);
      else cycle_target(mode);
      break;
    case kActiveDisplayLeft:
      if (c->left_page == kPageGeneral) cycle_target(mode);
      else c->left_row = static_cast<uint8_t>(c->left_row + row_step);
      break;
    default:
      break;
  }
}

// Shift+"," and Shift+".": the class-wise target, a cursor, or an interceptor's flight profile.
void shift_step_by_display(CraftRecord* c, int mode, int step) {
  // Differs from step_by_display in the cases with a cursor: on the nav display every page but 0
  // moves the row, and on the left display the step moves the column.
  switch (c->active_display) {
    case kActiveDisplayRadar:
      cycle_target(mode);
      break;
    case kActiveDisplayNav:
      if (c->nav_page != 0) c->nav_row = static_cast<uint8_t>(c->nav_row + step);
      else cycle_target(mode);
      break;
    case kActiveDisplayLeft:
      if (object_is_capital_ship(c) && c->left_page == kPageProfiles) {
        // On a capital ship's profiles page the row picks the interceptor. The bound is tested
        // before the index is used because the step keys do not limit left_row. A deployed
        // interceptor keeps its profile.
        const int row = c->left_row;
        if (row < kCarriedCraft && g_player_ship && g_player_ship->interceptors[row].state != kCraftDeployed)
          step < 0 ? prev_flight_profile(row) : next_flight_profile(row);
      } else {
        // The general page does both: it cycles the target and moves the column.
        if (c->left_page == kPageGeneral) cycle_target(mode);
        c->left_column = static_cast<uint8_t>(c->left_column + step);
        c->left_row = 0;
      }
      break;
    default:
      break;
  }
}

// Hover and gun aiming exclude each other: each toggle clears the other's mode when it switches
// its own on.
void hover_toggle(CraftRecord* c) {
  if (c->kind_atv) return;
  if (c->hover) {
    c->hover = 0;
    return;
  }
  c->hover = 1;
  c->hover_pitch = c->hover_yaw = 0;
  // Hover starts from the craft's present velocity, with its own pitch and yaw at 0.
  c->hover_velocity = c->velocity;
  c->gun_aim_mode = 0;
}

// A selected turret blocks the key, in both directions.
void gun_aim_toggle(CraftRecord* c) {
  if (!object_is_capital_ship(c) || c->selected_turret) return;
  c->gun_aim_mode = c->gun_aim_mode ? 0 : 1;
  if (c->gun_aim_mode) c->hover = 0;
}

void camera_reset(CraftRecord*) {
  g_entry_camera_state = 0;
  g_camera_distance = kCameraResetDistance;
  g_camera_yaw = g_camera_pitch = g_camera_roll = 0;
}

// The craft ends up armed even when the press only closes the page. On a capital ship
// craft_arm_pta runs first, and only if the ship was not armed yet.
void weapons_page(CraftRecord* c) {
  if (object_is_shuttle(c)) return;
  if (object_is_capital_ship(c) && !c->armed) craft_arm_pta(c);
  c->armed = 1;
  if (weapons_page_shown(c)) {
    restore_display_pages();
    return;
  }
  // Both values must be saved before the lines below overwrite them, or there would be no earlier
  // page to go back to. The early return above keeps a second press from saving the weapons page
  // itself.
  c->saved_left_page = c->left_page;
  c->saved_active_display = c->active_display;
  c->left_page = kPageWeapons;
  c->active_display = kActiveDisplayLeft;
  if (c->mounts) {
    c->mounts[0].locked_target = c->hud_target;
    c->mounts[0].slot = kMountEmpty;
  }
}

// Any level above 0 counts as cloaked and is switched off, so the tow matters only when switching
// on.
void cloak_toggle(CraftRecord* c) {
  if (!object_is_capital_ship(c)) return;
  if (c->cloak_level > 0) craft_cloak_off(c);
  else if (c->tow) post(0, translate("MAINLOOP_CLOAK_AND_TRACTOR"), nullptr, nullptr, kShortMs, kColourMessage, kMessagePlain);
  else craft_cloak_on(c);
}

// Showing the crew also turns the nav display on; hiding them leaves it on.
void crew_display(CraftRecord* c) {
  c->crew_display = c->crew_display ? 0 : 1;
  if (c->crew_display) c->nav_display_on = 1;
  post(0, c->crew_display ? translate("MAINLOOP_CREW_SHOWN") : translate("MAINLOOP_CREW_HIDDEN"), "BAT21.WAV", nullptr,
       kMessageMs,
       kColourMessage, kMessageNotice);
}

// In the spectator's external view the same key raises the visibility instead. Otherwise it only
// asks, and the answer decides.
void quit(CraftRecord*) {
  if (g_external_camera && g_external_view == kExternalSpectator) {
    visibility_increase();
    return;
  }
  post(0, translate("MAINLOOP_QUIT?"), "ALARM.WAV", nullptr, 0, kColourQuestion, kQuestionQuit);
}

void ship_systems(CraftRecord*) {
  if (!arena() && in_bridge_view()) switch_screen(kScreenShipSystems);
}

void crew_roster(CraftRecord*) {
  if (!arena()) screen_with_argument(kScreenCrewRoster, "");
}

// A running self-destruct countdown bars the screen unless the evacuation is a manual one.
void tactical_ops(CraftRecord*) {
  if (arena() || !in_bridge_view()) return;
  if (g_self_destruct_ms > 0 && !g_manual_evacuation) {
    post(0, translate("MAINLOOP_EVAC_IN_PROGRESS"), nullptr, nullptr, kShortMs, kColourMessage, kMessagePlain);
    return;
  }
  switch_screen(kScreenTacticalOps);
  officer(translate("DHV88DTO"), "DHV88DTO.WAV", kTacticalOfficer, kOfficerMs);
}

void options(CraftRecord*) {
  // Set before the call, since the options run inside it and flight goes on when it returns.
  g_return_screen = kScreenFlight;
  options_and_reinit();
  g_last_timer = t_GetTimer();  // the time in the options is no frame time
}

// Only a capital ship has to obtain power for the map, and a refused request leaves it closed. An
// open debug log lifts the bar in the arena.
void tactical_map(CraftRecord* c) {
  if (!g_log_file && arena()) return;
  if (object_is_capital_ship(c)) {
    if (!craft_power_request(c, kTacticalConsumer, kConsumerUnits)) {
      officer(translate("DHV88BTO"), "DHV88BTO.WAV", kTacticalOfficer, kOfficerMs);
      return;
    }
    officer(translate("DHV88CTO"), "DHV88CTO.WAV", kTacticalOfficer, kOfficerMs);
  }
  tacops_open_taclink();
}

void dock(CraftRecord* c) {
  if (arena()) return;
  if (c->anomaly) play_sound("BEEP1.WAV", nullptr, nullptr, kVolumeFromDistance);
  else dock_command();
}

void commlink(CraftRecord*) { screen_with_argument(kScreenCommlink, ""); }

// Power is requested last, after the arena and bridge tests, so a press they turn away requests
// none.
void navigation_chart(CraftRecord* c) {
  if (arena() || !in_bridge_view()) return;
  if (craft_power_request(c, kNavigationConsumer, kConsumerUnits))
    screen_with_argument(kScreenNavigation, c->region ? name_without_z(c->region->locale_name) : "");
  else
    officer(translate("DHV82MNO"), "DHV82MNO.WAV", kNavigator, kMessageMs);
}

void missions(CraftRecord*) {
  if (!arena()) screen_with_argument(kScreenMissions, "");
}

// The old match is dropped before anything is tested, so a second press on the same target
// switches matching off, and so does a press with no target, a fixed object or a towed one.
void speed_match_target(CraftRecord* c) {
  DynamicObject* previous = c->speed_match;
  c->speed_match = nullptr;
  SpaceObject* t = c->hud_target;
  if (!t || !object_is_dynamic(t) || t == previous) return;
  auto* d = static_cast<DynamicObject*>(t);
  if (!d->towed_by) c->speed_match = d;
}

// The plan moves only if the list was already on show; the first press from elsewhere just brings
// it up. The test must therefore come before the two assignments at the end.
void waypoint_step(CraftRecord* c, bool back) {
  // A new game has no plan: the keys then only show the list.
  if (c->nav_page == kNavWaypoints && c->active_display == kActiveDisplayNav)
    if (WaypointPlan* plan = object_waypoint_plan(c)) back ? waypoint_back(plan) : waypoint_advance(plan);
  c->active_display = kActiveDisplayNav;
  c->nav_page = kNavWaypoints;
}

void specular_toggle(CraftRecord*) {
  g_specular_highlights = g_specular_highlights ? 0 : 1;
  post(0, g_specular_highlights ? "SPECULAR HIGHLIGHT ON" : "SPECULAR HIGHLIGHT OFF", nullptr, nullptr, kOfficerMs,
       kColourMessage, kMessageNotice);
}

// ---- the table ----

using KeyAction = void (*)(CraftRecord* craft);

// A developer row met while the log is closed does nothing, yet it counts as found, so the loop
// goes on to the next key.
struct KeyRow {
  int code;
  // A plain function pointer: the lambdas made by the macros can convert to it only because they
  // capture nothing.
  KeyAction action;
  bool ends_pass;  // the pass ends after it in every case
  bool developer;  // acts only while the debug log is open
};

constexpr bool kEnds = true;
constexpr bool kDeveloper = true;

// A row and its action; c is the player's craft.
#define KEY(code, ...) KeyRow{code, [](CraftRecord* c) { (void)c; __VA_ARGS__; }, false, false}
// The action is variadic so that its statements may contain commas, and it may also be empty, as
// in row 67.
#define KEY_ENDS(code, ...) KeyRow{code, [](CraftRecord* c) { (void)c; __VA_ARGS__; }, kEnds, false}
#define DEV_KEY(code, ...) KeyRow{code, [](CraftRecord* c) { (void)c; __VA_ARGS__; }, false, kDeveloper}

// Codes 2 to 11 and kKeyJump are handled before the lookup, so a row for one of them would never
// run. A row with an empty action is not the same as no row: it uses up the key and the loop goes
// on, while an unknown code ends the pass. The rows marked as ending it do so even when their
// action turns the key down, as in the arena.
const KeyRow kKeyRows[] = {
    KEY(1, player_switch_craft(kCraftCapitalShip)),
    KEY(12, throttle_key_press(c, -1)),
    KEY(74, throttle_key_press(c, -1)),
    KEY(13, throttle_key_press(c, 1)),
    KEY(78, throttle_key_press(c, 1)),
    KEY(14, if (c->armed) cycle_launch_item()),
    KEY(17, arm_toggle(c)),
    KEY(18, emd_toggle(c)),
    KEY(19, c->combat_state = c->combat_state >= kCombatStates ? 1 : static_cast<uint8_t>(c->combat_state + 1)),
    KEY(20, tractor_toggle(c)),
    KEY(24, return_to_space(c)),
    KEY(25, p_mode_toggle(c)),
    KEY(26, set_shield_level(3, 0)),
    KEY(27, set_shield_level(1, 0)),
    KEY(28, fire_request(&g_fire_requests.guns)),
    KEY(30, autopilot(c)),
    KEY(31, lock_toggle(c)),
    KEY(32, designate(c)),
    KEY(33, fly_to_target(c)),
    KEY(35, mode_775_step(c)),
    KEY(36, nav_display(c)),
    KEY(37, radar_display(c)),
    KEY(38, left_display(c)),
    KEY(39, if (c->gun_selection > 0) --c->gun_selection),
    KEY(40, if (c->gun_selection < kSelectionMax) ++c->gun_selection),
    KEY(43, if (!object_is_capital_ship(c)) c->small_craft_display = c->small_craft_display ? 0 : 1),
    KEY(44, if (c->radar_range > kRadarRangeMin) --c->radar_range),
    KEY(45, clear_target(c)),
    KEY(46, comms(c)),
    KEY(47, left_page_step(c)),
    KEY(48, target_nearest_hostile(3)),
    KEY(49, target_nearest_hostile(2)),
    KEY(50, target_nearest_hostile(0)),
    KEY(51, step_by_display(c, 1, -1)),
    KEY(52, step_by_display(c, 2, 1)),
    KEY(53, target_in_view()),
    KEY(57, fire_request(&g_fire_requests.missiles)),
    KEY(58, hover_toggle(c)),
    KEY(59, select_cockpit_view(1)),
    KEY(60, select_cockpit_view(2)),
    KEY(61, select_cockpit_view(3)),
    KEY(62, select_cockpit_view(4)),
    KEY(63, select_turret_view(1)),
    KEY(64, select_turret_view(2)),
    KEY(65, select_turret_view(3)),
    KEY(66, set_external_view(0, kExternalStep)),
    KEY(67, ),
    KEY(68, set_external_view(5, kExternalStep)),
    KEY(69, ),
    KEY(70, gun_aim_toggle(c)),
    KEY(76, camera_reset(c)),
    KEY(117, weapons_page(c)),
    KEY(118, drive_or_landing(c)),
    KEY(119, if (object_is_capital_ship(c)) c->drive_available ? drive_shutdown(c) : drive_startup(c)),
    KEY(126, set_shield_level(4, 0)),
    KEY(127, set_shield_level(2, 0)),
    KEY(130, c->control_mode ^= 2; if (c->control_mode & 2) c->control_mode |= 1;
        if (c->action == kActionLand) c->control_mode |= 3),
    KEY(135, wrap_up(&g_target_label_mode, kLabelStyles)),
    KEY(136, c->nav_display_on = c->nav_display_on ? 0 : 1),
    KEY(137, c->radar_display_on = c->radar_display_on ? 0 : 1),
    KEY(138, c->left_display_on = c->left_display_on ? 0 : 1),
    KEY(139, if (c->weapon_selection > 0) --c->weapon_selection),
    KEY(140, if (c->weapon_selection < kSelectionMax) ++c->weapon_selection),
    KEY(144, if (c->radar_range < kRadarRangeMax) ++c->radar_range),
    KEY(145, if (object_is_capital_ship(c)) clear_designations(c)),
    KEY(146, cloak_toggle(c)),
    KEY(147, crew_display(c)),
    KEY(150, crew_mute(c)),
    KEY(151, shift_step_by_display(c, 3, -1)),
    KEY(152, shift_step_by_display(c, 4, 1)),
    KEY(216, quit(c)),
    KEY_ENDS(218, ship_systems(c)),
    KEY_ENDS(219, crew_roster(c)),
    KEY_ENDS(220, tactical_ops(c)),
    KEY(224, options(c)),
    KEY(234, options(c)),
    KEY(225, g_perscan_state = 1),
    KEY(231, tactical_map(c)),
    KEY_ENDS(232, dock(c)),
    KEY(235, hsd_jump()),
    KEY(236, ),
    KEY_ENDS(246, commlink(c)),
    KEY_ENDS(249, navigation_chart(c)),
    KEY_ENDS(250, missions(c)),
    KEY(251, g_version_line_ms = kGammaLineMs),  // gamma down: no effect in this build
    KEY(252, g_version_line_ms = kGammaLineMs),  // gamma up
    KEY(259, interceptor_command(0)),
    KEY(260, interceptor_command(1)),
    KEY(261, interceptor_command(2)),
    KEY(262, interceptor_command(3)),
    KEY(263, shuttle_command(0)),
    KEY(264, shuttle_command(1)),
    KEY(265, shuttle_command(2)),
    KEY(266, shuttle_command(3)),
    KEY(267, atv_command(0)),
    KEY(268, atv_command(1)),
    KEY(287, atv_command(2)),
    KEY(288, atv_command(3)),
    KEY(416, visibility_increase()),
    KEY(417, visibility_decrease()),
    KEY(418, evacuation(c)),
    KEY(425, pause(c)),
    KEY(469, pause(c)),
    KEY(525, surface_purge(c); pause(c)),
    KEY(431, if (!arena()) tow_request()),
    KEY(kKeyScreenshot, screenshot(c)),
    KEY(435, wrap_up(&c->hud_style_776, kHudStyles)),
    KEY(441, speed_match_target(c)),
    KEY(444, c->radar_range = kRadarRangeMax),
    KEY(447, g_fps_display = g_fps_display ? 0 : 1; if (g_fps_display) g_version_line_ms = kVersionLineMs),
    KEY(451, waypoint_step(c, true)),
    KEY(452, waypoint_step(c, false)),
    KEY(534, g_film_mode = g_film_mode ? 0 : 1),
    KEY(547, specular_toggle(c)),
    KEY(630, scenario_skip(c)),
    KEY(646, scenario_continue(c)),
    KEY(647, g_message_window_flag = g_message_window_flag ? 0 : 1; gl_save_screen()),
    KEY(731, sound_shutdown(); sound_init()),

    DEV_KEY(132, g_sort_dump = 1),
    DEV_KEY(221, ),
    DEV_KEY(233, swap_with_target(c)),
    DEV_KEY(245, destroy_viewed(c)),
    DEV_KEY(253, target_turns_on_player(c)),
    DEV_KEY(325, injure_copilot(c)),
    DEV_KEY(625, injure_pilot(c)),
    DEV_KEY(332, destroy_missiles_and_pods(c)),
    DEV_KEY(334, spawn_attackers(c)),
    DEV_KEY(335, spawn_cloaked(c)),
    DEV_KEY(336, jump_via_target_debug()),
    DEV_KEY(350, g_planet_direct = g_planet_direct ? 0 : 1),
    DEV_KEY(331, g_hold = g_hold ? 0 : 1),
    DEV_KEY(430, if (++g_time_compression >= kTimeCompressionLimit) g_time_compression = 0),
    DEV_KEY(530, if (--g_time_compression <= -kTimeCompressionLimit) g_time_compression = 0),
    DEV_KEY(433, target_flees(c)),
    DEV_KEY(420, perspective_step(c)),
    DEV_KEY(kKeyCargoField, cargo_field_spawn()),
    DEV_KEY(kKeyCargoFieldRemove, cargo_field_remove()),
    DEV_KEY(702, if (g_player_ship) g_player_ship->DebugCommand(1)),
    DEV_KEY(703, if (g_player_ship) g_player_ship->DebugCommand(2)),
    DEV_KEY(704, if (g_player_ship) g_player_ship->DebugCommand(3)),
    DEV_KEY(705, if (g_player_ship) g_player_ship->DebugCommand(4)),
    DEV_KEY(706, if (g_player_ship) g_player_ship->DebugCommand(5)),
    DEV_KEY(707, if (g_player_ship) g_player_ship->DebugCommand(6)),
};

#undef KEY
#undef KEY_ENDS
#undef DEV_KEY

// Searches from the top, so of two rows with the same code only the first would ever act.
const KeyRow* find_row(int code) {
  for (const KeyRow& row : kKeyRows)
    if (row.code == code) return &row;
  return nullptr;
}

}  // namespace

// The order of the tests is the order of claim on a key: the pending question, the map view,
// digits, the jump key, then the table. Without a current craft no key is read at all.
void flight_command_keys() {
  CraftRecord* c = g_current_craft;
  if (!c) return;
  for (;;) {
    int k = next_key();
    if (real_key(k)) {
      // Cleared before the action runs, so key 225 can set it to 1 and any other real key puts it
      // back to 0.
      g_perscan_state = 0;
      if (k != kKeyScreenshot) close_all_menus();
    }
    if (g_pending_question) {
      // The remainder drops the hundreds that a modifier adds: Shift+9 is 110 and arrives as 10,
      // the same as a plain 9. The call is made even when no key was waiting, and one code at most
      // is used per pass.
      answer_pending_question(k % 100);
      return;
    }
    // May exchange the code for another, and everything below works on the result.
    if (g_view_region) k = tacops_key(k);
    // Code 2 becomes 0 and code 11 becomes 9. Digits never end the pass.
    if (k >= 2 && k <= 11) {
      digit_key(k - 2);
      continue;
    }
    if (k == kKeyJump) {
      jump_key(kJumpKeyStrength);
      continue;
    }
    const KeyRow* row = find_row(k);
    // The usual way out: the code for no key has no row either, so an empty queue ends the pass
    // here. The bare modifier keys do the same.
    if (!row) return;
    g_pass_ends = false;
    // Taken before the action so that a change in the count afterwards shows that this action
    // asked something.
    const unsigned asked = commlink_questions_asked();
    if (!row->developer || g_log_file) row->action(c);
    // A question just asked takes the next key as its answer: the keys behind this one wait for
    // the frame that shows it.
    if (row->ends_pass || g_pass_ends || commlink_questions_asked() != asked) return;
  }
}

void command_keys_reset() { screenshot_reset(); }
