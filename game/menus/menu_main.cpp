// The top of the in-flight menu tree: MAIN with its SYSTEMS and MISSION menus.
#include <string>

#include "cockpit/left_display.h"
#include "menus/menu_orders.h"
#include "menus/menuprocs.h"
#include "ship/screennumbers.h"
#include "shell/keys.h"
#include "shell/language.h"
#include "shell/mainloop.h"
#include "shell/startup.h"
#include "world/craft.h"
#include "world/dynamic.h"
#include "world/object_info.h"
#include "world/objects.h"
#include "world/orders.h"

namespace {

// Runs the MAIN menu and the SYSTEMS and MISSION menus under it, each built when called with a
// null menu and acting on the pick otherwise. MAIN sets the shared selection before it opens a
// child, since the child is passed nothing but null and 0. SYSTEMS and part of MISSION act by
// injecting the key that does the same job in flight.
int g_main_result = 0;
int g_systems_result = 0;
int g_mission_result = 0;

// MENU_SYSTEMS items 1-9: the in-flight command keys they stand for (scan code + 100 x
// modifiers).
constexpr int kSystemsKeys[] = {231, 225, 218, 249, 220, 219, 250, 246, 224};
// Coded like the keys above: scan code 46 with modifiers 6.
constexpr int kScenarioStatusKey = 646;

}  // namespace

PopupMenu* menu_main(PopupMenu* menu, int item) {
  // Cleared on picks as well as on opening, so menus reached from here leave out the lines they
  // add for from_tacops.
  from_tacops = 0;
  if (!menu) {
    // A launch left over from an earlier menu would otherwise be carried out by the next
    // order_execute.
    pending_launch = 0;
    return menu_open(menu_main, &g_main_result, translate("MENU_MAIN"));
  }
  switch (item) {
    case 1:
      // Index and pointer name the same craft and are changed together.
      cmd_craft_index = 0;
      cmd_craft = &g_craft[0];
      menu->child = menu_command_craft(nullptr, 0);
      break;
    case 2:
      if (!g_current_craft || !g_current_craft->hud_target) {
        close_all_menus();
        break;
      }
      g_selected_object = g_current_craft->hud_target;
      // Without a menu of its own MAIN stays open alone.
      menu->child = menu_selected_object(nullptr, 0);
      break;
    case 3:
      menu->child = menu_systems(nullptr, 0);
      break;
    case 4:
      menu->child = menu_mission(nullptr, 0);
      break;
    case 5:
      g_active_screen = kScreenSave;
      close_all_menus();
      break;
    case 6:
      g_loop_exit = kLoopEndGame;
      close_all_menus();
      break;
    default:
      break;
  }
  return menu;
}

PopupMenu* menu_systems(PopupMenu* menu, int item) {
  if (!menu) return menu_open(menu_systems, &g_systems_result, translate("MENU_SYSTEMS"));
  if (item >= 1 && item <= static_cast<int>(std::size(kSystemsKeys))) {
    inject_key(kSystemsKeys[item - 1]);
    close_all_menus();
  }
  return menu;
}

PopupMenu* menu_mission(PopupMenu* menu, int item) {
  if (!menu) return menu_open(menu_mission, &g_mission_result, translate("MENU_MISSION"));
  if (item == 1) {
    // Without a current craft there is no page to show, but the menus still close.
    if (g_current_craft) {
      g_current_craft->left_page = kLeftPageCareer;
      g_current_craft->left_display_on = 1;
    }
    close_all_menus();
  } else if (item == 2) {
    inject_key(kScenarioStatusKey);
    close_all_menus();
  }
  return menu;
}
