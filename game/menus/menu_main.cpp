// The top of the in-flight menu tree: MAIN, its SYSTEMS and MISSION menus, and the dispatch of
// the selected object to the menu that commands it.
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

int g_main_result = 0;
int g_systems_result = 0;
int g_mission_result = 0;

// MENU_SYSTEMS items 1-9: the in-flight command keys they stand for (scan code + 100 x
// modifiers).
constexpr int kSystemsKeys[] = {231, 225, 218, 249, 220, 219, 250, 246, 224};
constexpr int kScenarioStatusKey = 646;

}  // namespace

PopupMenu* menu_main(PopupMenu* menu, int item) {
  from_tacops = 0;
  if (!menu) {
    pending_launch = 0;
    return menu_open(menu_main, &g_main_result, translate("MENU_MAIN"));
  }
  switch (item) {
    case 1:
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

PopupMenu* menu_selected_object(PopupMenu* menu, int item) {
  SpaceObject* selected = g_selected_object;
  if (menu || !selected || !object_is_dynamic(selected)) return menu_selected_object_own(menu, item);
  DynamicObject* object = static_cast<DynamicObject*>(selected);
  const int slot = object->craft_slot;
  if (slot >= 0 && slot <= 12) {
    if (slot == 0) {
      cmd_craft_index = 0;
      cmd_craft = &g_craft[0];
      return menu_command_craft(nullptr, 0);
    }
    // A craft flown away under hostile control is no longer the player's to command.
    if (g_craft[slot].status != kCraftStatusStolenFlying) {
      cmd_craft = &g_craft[slot];
      if (slot <= 4) {
        cmd_craft_index = slot - 1;
        return menu_ic(nullptr, 0);
      }
      if (slot <= 8) {
        cmd_craft_index = slot - 5;
        return menu_shuttle(nullptr, 0);
      }
      cmd_craft_index = slot - 9;
      return menu_atv(nullptr, 0);
    }
    return menu_selected_object_own(nullptr, 0);
  }
  if (object->roster_slot >= 0) {
    cmd_craft = nullptr;
    order_objects[0] = object;
    order_object_count = 1;
    return menu_team_orders(nullptr, 0);
  }
  const int type = object->class_record ? object->class_record->type : 0;
  if (type == kClassTypeProbe) {
    for (int i = 0; i < kProbeSlots; ++i)
      if (g_craft[0].probes[i].object == object) {
        probe_index = i;
        return menu_probe(nullptr, 0);
      }
  } else if (type >= 19 && type <= 26 && object_accepts_orders(object)) {
    orders_object_type = type;
    object_list_push_front(kListRecentOrdered, object);
    orders_object = object;
    order_objects[0] = object;
    order_object_count = 1;
    order_region = object->region;
    return menu_orders_for(nullptr, 0);
  }
  return menu_selected_object_own(nullptr, 0);
}
