// The palette's four selection menus: the interceptor's flight profile, the selector entry,
// the entry's current waypoint and that waypoint's action.
#include <cstdio>
#include <string>

#include "ai/ai.h"
#include "menus/popup_menu.h"
#include "menus/tacops.h"
#include "ship/playership.h"
#include "shell/language.h"
#include "shell/out_of_memory.h"
#include "world/names.h"

// Opens the four popup menus and applies what is picked in them. Called without a menu, a handler
// joins its entries into one text split by bars and registers itself as the new menu's proc.
// Called with a menu and an item, it checks the item, changes the record, entry or plan, and ends
// in chosen(). Items count from 1, and one out of range hands the menu back with nothing changed.
// The entry in g_tacops_entry decides which interceptor or waypoint plan is acted on.
int g_tacops_profile_item = 0, g_tacops_craft_item = 0, g_tacops_waypoint_item = 0, g_tacops_action_item = 0;
int g_tacops_action_count = 0;

namespace {

// The profile each line of SELECT PROFILE stores, and the line a stored profile shows on.
constexpr int kProfileOfLine[7] = {0, 5, 6, 1, 2, 3, 4};
// In the order of kProfileOfLine, which is not the order of the stored numbers: HUD_INTERCEPT is
// fourth here and stores 1.
constexpr const char* kProfileTokens[7] = {"HUD_STRIKE", "HUD_CAP",    "HUD_SEAD",  "HUD_INTERCEPT",
                                           "HUD_PATROL", "HUD_SAD", "HUD_ESCORT"};

// Gives an item counted from 1: profile 5 stands at index 1, so item 2. The search skips index 0
// because profile 0 and values not in the table both end at item 1.
int line_of_profile(int profile) {
  for (int line = 1; line < 7; ++line)
    if (kProfileOfLine[line] == profile) return line + 1;
  return 1;
}

// Entries 1 to 4 map to interceptors 0 to 3. For another entry, or without a player ship, the null
// keeps the profile menu from opening and a pick from storing anything.
InterceptorRecord* selected_interceptor() {
  const int entry = g_tacops_entry;
  if (!g_player_ship || entry < 1 || entry > 4) return nullptr;
  return &g_player_ship->interceptors[entry - 1];
}

PopupMenu* select_menu(MenuProc proc, int* result, const std::string& text) {
  PopupMenu* menu = allocate_or_exit("tacops_select.cpp", __LINE__, [] { return new PopupMenu; });
  if (!menu) return nullptr;
  menu_build(result, menu, text.c_str(), g_tacops_cursor_x, g_tacops_cursor_y, 1);
  menu->proc = proc;
  return menu;
}

// The null return tells the caller that no menu is left to go on with.
PopupMenu* chosen() {
  tacops_palette_build();
  close_all_menus();
  return nullptr;
}

// Where the current waypoint's action stands in the plan's list, or -1.
int action_position(int plan, const uint8_t* list) {
  const int current = waypoint_current(plan);
  const WaypointPlan* plans = waypoint_plans_get();
  if (!list || !plans || current < 0 || current >= kWaypoints || plan < 0 || plan >= kWaypointPlans) return -1;
  const uint8_t action = plans[plan].action[current];
  // A zero ends the list, so an action of 0 is never found and gives -1.
  for (int i = 0; list[i]; ++i)
    if (list[i] == action) return i;
  return -1;
}

}  // namespace

PopupMenu* tacops_profile_menu(PopupMenu* menu, int item) {
  InterceptorRecord* interceptor = selected_interceptor();
  if (!menu) {
    if (!interceptor) return nullptr;
    std::string text = "SELECT PROFILE|-";
    for (const char* token : kProfileTokens) text += "|" + menu_entry_text(translate(token));
    g_tacops_profile_item = line_of_profile(interceptor->mission);
    return select_menu(tacops_profile_menu, &g_tacops_profile_item, text);
  }
  if (!interceptor || item < 1 || item > 7) return menu;
  // Item 2 stores kProfileOfLine[1], which is 5.
  interceptor->mission = static_cast<int16_t>(kProfileOfLine[item - 1]);
  return chosen();
}

PopupMenu* tacops_craft_menu(PopupMenu* menu, int item) {
  if (!menu) {
    std::string text = "SELECT CRAFT|-";
    for (int entry = 0; entry < kTacopsEntries; ++entry) {
      char label[32] = "";
      tacops_craft_label(entry, label, sizeof label);
      text += "|" + menu_entry_text(label);
    }
    if (g_tacops_craft_item == 0) g_tacops_craft_item = g_tacops_entry + 1;
    return select_menu(tacops_craft_menu, &g_tacops_craft_item, text);
  }
  if (item < 1 || item > kTacopsEntries) return menu;
  g_tacops_entry = static_cast<int8_t>(item - 1);
  return chosen();
}

PopupMenu* tacops_waypoint_menu(PopupMenu* menu, int item) {
  const int plan = g_tacops_entry;
  const int current = waypoint_current(plan);
  if (!menu) {
    if (current < 0) return nullptr;
    std::string text = "SELECT WAYPOINT|-";
    const int count = waypoint_count(plan);
    for (int n = 1; n <= count; ++n) {
      char line[64];
      std::snprintf(line, sizeof line, "%d:%s", n, waypoint_action_name(plan, n - 1));
      text += "|" + menu_entry_text(line);
    }
    if (g_tacops_waypoint_item == 0) g_tacops_waypoint_item = current + 1;
    return select_menu(tacops_waypoint_menu, &g_tacops_waypoint_item, text);
  }
  if (current < 0 || item < 1 || item > waypoint_count(plan)) return menu;
  // Plans move by single steps, so the pick becomes a signed distance: from index 1, item 4 gives
  // two steps forward and item 1 one step back.
  const int steps = item - 1 - current;
  for (int k = 0; k < (steps < 0 ? -steps : steps); ++k) waypoint_step(plan, steps > 0);
  return chosen();
}

PopupMenu* tacops_action_menu(PopupMenu* menu, int item) {
  const int plan = g_tacops_entry;
  const uint8_t* list = waypoint_action_list(plan);
  if (!menu) {
    if (waypoint_current(plan) < 0 || !list) return nullptr;
    std::string text = "SELECT WAYPOINT ACTION|-";
    int count = 0;
    for (; list[count]; ++count) text += "|" + menu_entry_text(waypoint_action_text(list[count]));
    // Kept for the later call with a pick, which checks the item against the list as it was shown.
    g_tacops_action_count = count;
    const int p = action_position(plan, list);
    if (p >= 0) g_tacops_action_item = p + 1;
    return select_menu(tacops_action_menu, &g_tacops_action_item, text);
  }
  // An action outside the list (an empty slot) has no place to count the steps from.
  const int p = action_position(plan, list);
  if (item < 1 || item > g_tacops_action_count || p < 0) return menu;
  const int steps = item - 1 - p;
  // Counts on one cycle moving one place along the same list: from position 2, item 1 gives -2,
  // two cycles backward.
  for (int k = 0; k < (steps < 0 ? -steps : steps); ++k) waypoint_cycle_action(plan, steps > 0);
  return chosen();
}
