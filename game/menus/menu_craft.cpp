// The capital ship's command craft menu and what it opens: orders to a whole group of carried
// craft and the ship's own orders; and the vehicle's switch into a shuttle landed beside it.
#include <algorithm>
#include <string>
#include <vector>

#include "ai/ai.h"
#include "menus/cockpit_click.h"
#include "menus/menu_lines.h"
#include "menus/menu_orders.h"
#include "menus/menuprocs.h"
#include "shell/language.h"
#include "shell/startup.h"
#include "world/craft.h"
#include "world/objects.h"
#include "world/orders.h"
#include "world/playercraft.h"

int32_t group_first = 1;
int32_t group_last = 8;

namespace {

int g_command_craft_result = 0;
int g_craft_group_result = 0;
int g_ship_orders_result = 0;

OrderActions g_command_craft_codes;
OrderActions g_ship_orders_codes;

// The command craft codes.
constexpr int kSwitchBack = 1;
constexpr int kAllCraft = 2;
constexpr int kAllShuttles = 3;
constexpr int kAllInterceptors = 4;
constexpr int kShipOrders = 5;

// The capital ship's orders: the twelve entries of its language text, then the debug log's
// Hyperjump.
constexpr int kShipOrderEntries = 12;
constexpr int kShipHyperjump = 13;

// Shuttle n (1-4) of each line of the switch-to menu.

CraftRecord& capital_ship() { return g_craft[kCraftCapitalShip]; }

bool in_capital_ship() { return g_current_craft && g_current_craft->kind_capital_ship; }

void ship_is_order_object() {
  order_objects[0] = &capital_ship();
  order_object_count = 1;
}

bool launched(const CraftRecord& craft) { return craft.status == kCraftStatusInFlight; }

}  // namespace

PopupMenu* menu_command_craft(PopupMenu* menu, int item) {
  ship_is_order_object();
  OrderActions& codes = g_command_craft_codes;
  if (!menu) {
    codes.Clear();
    std::string text = "Command Craft|-";
    if (!in_capital_ship()) codes.Add(text, mark_line(translate("MENU_GEN_SWITCH_TO"), kPlain), kSwitchBack);
    constexpr int kGroups[] = {kAllCraft, kAllShuttles, kAllInterceptors};
    // Its three entries follow a cut; a text that starts without one has its first entry there.
    const std::vector<std::string> groups = text_entries(translate("MENU_TAC2_DH_ORDERS"));
    add_entries(codes, text, groups, groups[0].empty() ? 1 : 0, kGroups, 3);
    codes.Add(text, mark_line(translate("MENU_GEN_ORDERS"), kArrow), kShipOrders);
    return menu_open(menu_command_craft, &g_command_craft_result, text);
  }
  const int code = codes.Code(item);
  group_last = kShuttleLast;
  group_first = kInterceptorFirst;
  switch (code) {
    case kSwitchBack:
      player_switch_craft(kCraftCapitalShip);
      return close_chain();
    case kAllCraft: break;
    case kAllShuttles: group_first = kShuttleFirst; break;
    case kAllInterceptors: group_last = kInterceptorLast; break;
    case kShipOrders:
      menu->child = menu_capital_ship_orders(nullptr, 0);
      return menu;
    default: return menu;
  }
  menu->child = menu_craft_group(nullptr, 0);
  return menu;
}

PopupMenu* menu_craft_group(PopupMenu* menu, int item) {
  if (!menu) {
    const char* group = group_first == kShuttleFirst       ? "Shuttles"
                        : group_last == kInterceptorLast ? "Interceptors"
                                                         : "Craft";
    return menu_open(menu_craft_group, &g_craft_group_result,
                     std::string("All ") + group + "|-|Launch|RTB|Escort DH|Resume Wayponts");
  }
  if (item < 1 || item > 4) return menu;
  const int first = std::max<int>(group_first, kInterceptorFirst);
  const int last = std::min<int>(group_last, kShuttleLast);
  for (int slot = first; slot <= last; ++slot) {
    CraftRecord& craft = g_craft[slot];
    switch (item) {
      case 1: craft_make_available(slot); break;
      case 2:
        if (launched(craft)) object_return_to_base(&craft);
        break;
      case 3:
        // A shuttle without crew stays in its bay and gets no order.
        craft_make_available(slot);
        if (launched(craft)) object_order_escort(&craft, &capital_ship());
        break;
      default:
        if (launched(craft)) object_resume_waypoints(&craft);
        break;
    }
  }
  return close_chain();
}

PopupMenu* menu_capital_ship_orders(PopupMenu* menu, int item) {
  ship_is_order_object();
  CraftRecord& ship = capital_ship();
  OrderActions& codes = g_ship_orders_codes;
  if (!menu) {
    codes.Clear();
    // The text's first entry ends the title; entries past the twelfth do nothing.
    const std::vector<std::string> entries = text_entries(translate("MENU_DH_ORDERS"));
    std::string text = "DH " + entries[0];
    int numbers[kShipOrderEntries];
    for (int i = 0; i < kShipOrderEntries; ++i) numbers[i] = i + 1;
    add_entries(codes, text, entries, 1, numbers, kShipOrderEntries);
    if (debug_log(0)) codes.Add(text, "|Hyperjump@", kShipHyperjump);
    return menu_open(menu_capital_ship_orders, &g_ship_orders_result, text);
  }
  // Codes 2-13: the orders that need a target, then those given at once, then Hyperjump.
  static constexpr OrderItem kLines[] = {
      {kPendingFlyTo, kNoImmediate}, {kPendingJumpAt, kNoImmediate}, {kPendingEscort, kNoImmediate},
      {kPendingDefend, kNoImmediate}, {kPendingAttack, kNoImmediate}, {kPendingTow, kNoImmediate},
      {0, kSad},                      {0, kPatrol},                   {0, kLayMines},
      {0, kSweepMines},               {0, kHold},                     {kPendingHyperjump, kNoImmediate},
  };
  const int code = codes.Code(item);
  if (code == 1) {
    object_resume_waypoints(&ship);
    return close_chain();
  }
  if (code < 2 || code > kShipHyperjump) return menu;
  return order_item(menu, &ship, kLines[code - 2]);
}
