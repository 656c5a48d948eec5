// The selected object's menu: the dispatch to the menu that commands it, else its own lines
// (collect by a shuttle, the interceptors, the shuttle tow, observe), and the map's way in.
#include "menus/menu_selected.h"

#include <algorithm>
#include <climits>
#include <string>

#include "ai/ai.h"
#include "cockpit/cockpit.h"
#include "host/crt.h"
#include "menus/cockpit_click.h"
#include "menus/menu_orders.h"
#include "menus/menuprocs.h"
#include "menus/menus.h"
#include "raster/fixmath.h"
#include "shell/language.h"
#include "shell/mainloop.h"
#include "world/alliance.h"
#include "world/craft.h"
#include "world/craftlaunch.h"
#include "world/dynamic.h"
#include "world/names.h"
#include "world/object_info.h"
#include "world/objects.h"
#include "world/orders.h"
#include "world/regions.h"

namespace {

int g_selected_result = 0;
int g_tac_ic_result = 0;
int g_ic_options_result = 0;
int g_tow_result = 0;

// What the selected object's own lines offer.
constexpr int kModeCollect = 0;
constexpr int kModeObserve = 2;
constexpr int kModeCraft = 3;
int object_menu_mode = kModeCraft;

// Craft indices (0-3) of the lines of the last shuttle or interceptor list.
constexpr int kListedMax = 4;
int listed_craft[kListedMax] = {};
int listed_count = 0;

// 1: the interceptor options attack; anything else defends.
int ic_order = 0;

constexpr int kClassTypeCargoPod = 4;
constexpr int kOrdersTypeFirst = 19;
constexpr int kOrdersTypeLast = 26;
constexpr uint8_t kControlModeOrdered = 1;

// In its bay or launched: a craft the options may send.
bool craft_available(const CraftRecord& craft) {
  return craft.status == kCraftStatusAboard || craft.status == kCraftStatusInFlight;
}

// One line per available shuttle, "SC-n" and the text; the shuttles go to listed_craft.
void list_shuttles_for(std::string& text, const std::string& line) {
  listed_count = 0;
  for (int n = 0; n < kListedMax; ++n)
    if (craft_available(g_craft[kShuttleFirst + n])) {
      text += "|SC-" + std::to_string(n + 1) + " " + line;
      listed_craft[listed_count++] = n;
    }
}

// The own lines, or null when the object offers none. Decided before a menu is made: making
// one links it into the chain and holds the world.
PopupMenu* selected_object_own_menu(SpaceObject* object) {
  if (!object) return nullptr;
  std::string lines;
  int mode;
  if (object_is_dynamic(object)) {
    auto* o = static_cast<DynamicObject*>(object);
    // Only a stolen interceptor gets here; it is not the player's to send.
    if (object_is_interceptor(o)) return nullptr;
    if (o->cargo_count != 0 || object_class_type(o) == kClassTypeCargoPod) {
      mode = kModeCollect;
      list_shuttles_for(lines, translate("MENU_GEN_COLLECT"));
    } else {
      mode = kModeCraft;
      lines = std::string("|") + translate("MENU_GEN_INTERCEPTORS") + "@|" + translate("MENU_GEN_SHUTTLES") + "@";
    }
  } else if (object_at_planetary_location(object)) {
    mode = kModeObserve;
    lines = std::string("|") + translate("MENU_GEN_OBSERVE");
  } else {
    return nullptr;
  }
  object_menu_mode = mode;
  std::string text = std::string(translate("MENU_GEN_ORDERS_FOR")) + " " + menu_entry_text(object_name(object));
  if (g_view_state == kViewTacticalMap) {
    text += "|-|";
    text += translate("MENU_GEN_ZOOM_BACK");
    priority_line(text, nullptr, 0, object);
    text += "|-";
  }
  return menu_open(menu_selected_object, &g_selected_result, text + lines);
}

// The current craft looks at the planet from the tactical map.
void observe(SpaceObject* object) {
  if (g_current_craft) g_current_craft->planet_nav_item = object_location(object);
  RegionRecord* region = object_location_region(object);
  close_all_menus();
  if (region) show_region_on_map(region);
}

void selected_object_choice(PopupMenu* menu, int item) {
  // Outside the map there is no ZOOM BACK or priority line: the first line is code 3.
  const int code = g_view_state == kViewTacticalMap ? item : item + 2;
  if (code == 1) {
    tacops_zoom_pop();
    close_all_menus();
    return;
  }
  SpaceObject* object = g_selected_object;
  if (!object) {
    close_all_menus();
    return;
  }
  if (code == 2) {
    if (PopupMenu* sub = priority_toggle(object))
      menu->child = sub;
    else
      close_all_menus();
    return;
  }
  switch (object_menu_mode) {
    case kModeCollect:
      if (code >= 3 && code - 3 < listed_count) {
        shuttle_collect_selected(listed_craft[code - 3], 0);
        close_all_menus();
      }
      break;
    case kModeObserve:
      if (code == 3) observe(object);
      break;
    case kModeCraft:
      if (code == 3) menu->child = menu_tac_ic(nullptr, 0);
      if (code == 4) menu->child = menu_shuttle_tow(nullptr, 0);
      break;
    default:
      break;
  }
}

void order_interceptor(int n) {
  CraftRecord* interceptor = craft_make_available(kInterceptorFirst + n);
  if (!interceptor) return;
  if (ic_order == 1)
    interceptor_attack_selected(interceptor);
  else
    interceptor_defend_selected(interceptor);
}

}  // namespace

PopupMenu* menu_selected_object(PopupMenu* menu, int item) {
  if (menu) {
    selected_object_choice(menu, item);
    return menu;
  }
  SpaceObject* selected = g_selected_object;
  if (!selected || !object_is_dynamic(selected)) return selected_object_own_menu(selected);
  DynamicObject* object = static_cast<DynamicObject*>(selected);
  const int slot = object->craft_slot;
  if (slot >= 0 && slot <= kAtvLast) {
    if (slot == kCraftCapitalShip) {
      cmd_craft_index = 0;
      cmd_craft = &g_craft[kCraftCapitalShip];
      return menu_command_craft(nullptr, 0);
    }
    // A craft flown away under hostile control is no longer the player's to command.
    if (g_craft[slot].status != kCraftStatusStolenFlying) {
      cmd_craft = &g_craft[slot];
      if (slot <= kInterceptorLast) {
        cmd_craft_index = slot - kInterceptorFirst;
        return menu_ic(nullptr, 0);
      }
      if (slot <= kShuttleLast) {
        cmd_craft_index = slot - kShuttleFirst;
        return menu_shuttle(nullptr, 0);
      }
      cmd_craft_index = slot - kAtvFirst;
      return menu_atv(nullptr, 0);
    }
    return selected_object_own_menu(object);
  }
  if (object->roster_slot >= 0) {
    cmd_craft = nullptr;
    order_objects[0] = object;
    order_object_count = 1;
    return menu_team_orders(nullptr, 0);
  }
  const int type = object_class_type(object);
  if (type == kClassTypeProbe) {
    for (int i = 0; i < kProbeSlots; ++i)
      if (g_craft[0].probes[i].object == object) {
        probe_index = i;
        return menu_probe(nullptr, 0);
      }
  } else if (type >= kOrdersTypeFirst && type <= kOrdersTypeLast && object_accepts_orders(object)) {
    orders_object_type = type;
    object_list_push_front(kListRecentOrdered, object);
    orders_object = object;
    order_objects[0] = object;
    order_object_count = 1;
    order_region = object->region;
    return menu_orders_for(nullptr, 0);
  }
  return selected_object_own_menu(object);
}

PopupMenu* tacops_object_menu() {
  from_tacops = 1;
  pending_launch = 0;
  object_list_push_front(kListRecentObserved, g_selected_object);
  PopupMenu* menu = menu_selected_object(nullptr, 0);
  if (menu && menu->parent) {
    // A chain already open gives way: the map's menu stands alone at the top.
    menu->parent->child = nullptr;
    menu->parent = nullptr;
    close_all_menus();
    g_menu_chain = menu;
    ++g_hold;
  }
  if (menu) g_menu_current = menu;
  return menu;
}

PopupMenu* menu_shuttle_tow(PopupMenu* menu, int item) {
  if (!menu) {
    g_tow_result = 0;
    std::string text = std::string("SC ") + translate("MENU_GEN_OPTIONS");
    list_shuttles_for(text, translate("MENU_GEN_TOW"));
    return menu_open(menu_shuttle_tow, &g_tow_result, text);
  }
  if (item >= 1 && item <= listed_count) {
    shuttle_collect_selected(listed_craft[item - 1], 1);
    close_all_menus();
  }
  return menu;
}

PopupMenu* menu_tac_ic(PopupMenu* menu, int item) {
  if (!menu) {
    g_tac_ic_result = 0;
    return menu_open(menu_tac_ic, &g_tac_ic_result, translate("MENU_TAC_IC"));
  }
  if (item == 0) {
    close_all_menus();
    return menu;
  }
  ic_order = item;
  menu->child = menu_ic_options(nullptr, 0);
  return menu;
}

PopupMenu* menu_ic_options(PopupMenu* menu, int item) {
  if (!menu) {
    std::string text = std::string(ic_order == 1 ? translate("MENU_GEN_ATTACK") : translate("MENU_GEN_DEFEND")) + " " +
                       translate("MENU_GEN_OPTIONS") + "|-|" + translate("MENU_GEN_ALL_ICS") + " ";
    listed_count = 0;
    for (int n = 0; n < kListedMax; ++n)
      if (craft_available(g_craft[kInterceptorFirst + n])) {
        text += "|IC-" + std::to_string(n + 1);
        listed_craft[listed_count++] = n;
      }
    return menu_open(menu_ic_options, &g_ic_options_result, text);
  }
  if (item == 1) {
    // The object went away while the menu was open: nobody is launched for nothing.
    if (g_selected_object)
      for (int n = 0; n < kListedMax; ++n)
        if (craft_available(g_craft[kInterceptorFirst + n])) order_interceptor(n);
    close_all_menus();
  } else if (item >= 2 && item - 2 < listed_count) {
    if (g_selected_object) order_interceptor(listed_craft[item - 2]);
    close_all_menus();
  }
  return menu;
}

void shuttle_collect_selected(int n, int tow) {
  SpaceObject* object = g_selected_object;
  if (n < 0 || n >= kListedMax || !object) return;
  CraftRecord* shuttle = &g_craft[kShuttleFirst + n];
  if (shuttle->status != kCraftStatusInFlight && shuttle->status != kCraftStatusStolenFlying &&
      !craft_launch(shuttle, &g_craft[0]))
    return;
  const int action = craft_aim_at_object(shuttle, object);
  if (action < 0) return;
  shuttle->action = static_cast<uint8_t>(action);
  if (tow)
    object_order_tow(shuttle, object, shuttle->owner);
  else
    shuttle->order = kOrderRecover;
}

int craft_aim_at_object(CraftRecord* craft, SpaceObject* object) {
  craft->route_destination = -1;
  const int action = object_in_surface_region(craft) ? kActionLeavePlanet : kActionCollide;
  if (object_in_surface_region(object)) return -1;
  object_set_target(craft, object);
  craft->control_mode = kControlModeOrdered;
  return action;
}

void interceptor_attack_selected(CraftRecord* interceptor) {
  SpaceObject* object = g_selected_object;
  if (!object) return;
  interceptor->order = kOrderStrike;
  interceptor->action = kActionPursue;
  interceptor->hud_target = object;
  interceptor->goal = object;
  object_set_target(interceptor, object);
  interceptor->control_mode = kControlModeOrdered;
  object_mark_hostile(interceptor, object);
}

void interceptor_defend_selected(CraftRecord* interceptor) {
  if (g_selected_object) object_defend_with_offset(interceptor, g_selected_object);
}

void object_defend_with_offset(CraftRecord* craft, SpaceObject* defended) {
  craft->order = kOrderEscort;
  craft->action = kActionEscort;
  craft->goal = defended;
  craft->leader = object_is_dynamic(defended) ? static_cast<DynamicObject*>(defended) : nullptr;
  // y is drawn first.
  const int32_t y = crt_rand() - 16384;
  const int32_t x = crt_rand() - 16384;
  const int64_t twice = int64_t{defended->radius} * 2;
  const int32_t d = static_cast<int32_t>(std::min<int64_t>(twice, INT32_MAX));
  // Both draws 16384 give no direction: the offset is straight below, never a division by 0.
  Vec3 offset = vec_scale_fixed(vec_normalize(Vec3{x, y, 0}), d);
  offset.z = -d;
  craft->formation_offset = offset;
  craft->control_mode = kControlModeOrdered;
}
