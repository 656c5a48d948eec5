// The bridge's setting menus: shield level, thrust, IOD and PTA weapon levels, and the commlink
// menu with the last messages and the message display time.
#include <iterator>
#include <string>

#include "cockpit/cockpit.h"
#include "menus/menu_lines.h"
#include "menus/menuprocs.h"
#include "menus/popup_menu.h"
#include "shell/commandkeys.h"
#include "shell/language.h"
#include "world/craft.h"

namespace {

int g_shield_set_result = 0;
int g_thrust_set_result = 0;
int g_iod_set_result = 0;
int g_pta_set_result = 0;
int g_commlink_result = 0;
int g_com_delay_result = 0;
// The weapon and message time menus open on the current value once a run, then on the last
// choice.
bool g_iod_set_opened = false;
bool g_pta_set_opened = false;
bool g_com_delay_opened = false;

constexpr int kShieldByPercent = 0;  // set_shield_level's mode: a share of the maximum
constexpr int kShieldPercents[] = {0, 25, 50, 75, 100};
constexpr int kThrustItems = 10;
constexpr int kLevelItems = 11;  // levels 0-10
constexpr int kSpecialWeaponItem = 12;
constexpr int kDelayItems = 10;  // factors 0-9
constexpr int kSettingsOfficer = 8;  // the tactical officer reports the point defence
constexpr int kSettingsOfficerMs = 500;

// The remembered line of a weapon level or the message time at the menu's first opening.
void preset_once(bool* opened, int* result, int value) {
  if (*opened) return;
  *opened = true;
  *result = value + 1;
}

}  // namespace

void settings_menus_reset() {
  g_shield_set_result = g_thrust_set_result = g_iod_set_result = 0;
  g_pta_set_result = g_commlink_result = g_com_delay_result = 0;
  g_iod_set_opened = g_pta_set_opened = g_com_delay_opened = false;
}

PopupMenu* menu_shield_set(PopupMenu* menu, int item) {
  if (!menu) return menu_open(menu_shield_set, &g_shield_set_result, translate("MENU_SHIELD_SET"));
  if (item < 1 || item > static_cast<int>(std::size(kShieldPercents))) return menu;
  set_shield_level(kShieldByPercent, kShieldPercents[item - 1]);
  return close_chain();
}

PopupMenu* menu_thrust_set(PopupMenu* menu, int item) {
  if (!menu) return menu_open(menu_thrust_set, &g_thrust_set_result, translate("MENU_THRUST_SET"));
  if (item < 1 || item > kThrustItems) return menu;
  set_throttle(item - 1);
  return close_chain();
}

PopupMenu* menu_iod_set(PopupMenu* menu, int item) {
  CraftRecord* c = g_current_craft;
  if (!menu) {
    if (c) preset_once(&g_iod_set_opened, &g_iod_set_result, c->gun_selection);
    return menu_open(menu_iod_set, &g_iod_set_result, translate("MENU_IOD_SET"));
  }
  if (item < 1 || item > kSpecialWeaponItem) return menu;
  if (!c) return close_chain();
  if (item == kSpecialWeaponItem) {
    // The special weapon and the key-35 mode exclude each other.
    c->special_weapon = 1;
    c->hud_style_775 = 0;
  } else {
    c->gun_selection = static_cast<uint8_t>(item - 1);
  }
  return close_chain();
}

PopupMenu* menu_pta_set(PopupMenu* menu, int item) {
  CraftRecord* c = g_current_craft;
  if (!menu) {
    if (c) preset_once(&g_pta_set_opened, &g_pta_set_result, c->weapon_selection);
    return menu_open(menu_pta_set, &g_pta_set_result, translate("MENU_PTA_SET"));
  }
  if (item < 1 || item > kLevelItems) return menu;
  if (!c) return close_chain();
  const int before = c->p_key_mode ? c->weapon_selection : 0;
  c->weapon_selection = static_cast<uint8_t>(item - 1);
  if (c->weapon_selection != 0 && before == 0) {
    c->p_key_mode = 1;
    craft_arm_pta(c);
    const char* const voices[2] = {"DHV87PTO.WAV", nullptr};
    commlink_post(kSettingsOfficer, translate("DHV87PTO"), voices, kSettingsOfficerMs, kColourMessage, kMessageNotice);
  }
  if (c->weapon_selection == 0) c->p_key_mode = 0;
  return close_chain();
}

PopupMenu* menu_commlink(PopupMenu* menu, int item) {
  if (!menu) {
    std::string text = translate("MENU_COMMLINK");
    // A message is shown as it was said: its separators must not cut it into more lines.
    for (const char* line : g_message_history)
      if (line && *line) text += "|" + menu_entry_text(line);
    return menu_open(menu_commlink, &g_commlink_result, text);
  }
  if (item < 1) return menu;
  if (item == 1) {
    menu->child = menu_com_delay(nullptr, 0);
    return menu;
  }
  return close_chain();
}

PopupMenu* menu_com_delay(PopupMenu* menu, int item) {
  if (!menu) {
    preset_once(&g_com_delay_opened, &g_com_delay_result, g_message_duration);
    return menu_open(menu_com_delay, &g_com_delay_result, translate("MENU_COM_DELAY"));
  }
  if (item < 1 || item > kDelayItems) return menu;
  g_message_duration = item - 1;
  return close_chain();
}
