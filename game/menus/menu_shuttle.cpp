// The command and order menus of the shuttles and the all-terrain vehicles: SC-n and ATV-n (launch,
// switch into, target, crew, orders), the shuttle's deploy and extract orders, the vehicle's
// orders and the vehicle cockpit's way back into a shuttle.
#include <cstdio>
#include <string>

#include "ai/ai.h"
#include "menus/menu_lines.h"
#include "menus/menu_orders.h"
#include "menus/menuprocs.h"
#include "menus/menus.h"
#include "shell/language.h"
#include "shell/startup.h"
#include "world/craft.h"
#include "world/craftlaunch.h"
#include "world/dynamic.h"
#include "world/objects.h"
#include "world/orders.h"
#include "world/playercraft.h"
#include "world/regions.h"
#include "world/spawn.h"

namespace {

// Runs the menus that command one shuttle or one all-terrain vehicle, picked by cmd_craft_index
// within its kind. The same function opens a menu when called with null and answers the picked
// item when called with the menu. Menus whose lines vary go through a code table, while the order
// menus have fixed lines and switch on the item number itself. An order is either given to the
// craft at once or left in pending_order, with a target chooser opened as the child to complete
// it.
int g_shuttle_result = 0;
int g_atv_result = 0;
int g_switch_shuttle_result = 0;
int g_shuttle_orders_result = 0;
int g_sc_deploy_result = 0;
int g_sc_extract_result = 0;
int g_atv_orders_result = 0;

// Used as the number of craft in each kind, so indices run from 0 to 3. Doubled, it gives the code
// tables eight places, enough for the seven codes of the largest menu.
constexpr int kScCraftKinds = 4;

using ScLineCodes = ActionTable<kScCraftKinds * 2>;
// One table for each menu with varying lines, because the same code means different things: 3 is
// launch for a shuttle but switch-to for a vehicle. Each is cleared and refilled on opening, then
// read when an item is picked.
ScLineCodes g_shuttle_codes;
ScLineCodes g_atv_codes;
ScLineCodes g_switch_shuttle_codes;


// "<prefix>-n <text>" as a title.
std::string sc_numbered(const char* prefix, int n, const char* text) {
  char head[16];
  std::snprintf(head, sizeof head, "%s-%d ", prefix, n);
  return head + menu_entry_text(text);
}

bool sc_valid_index(int n) { return n >= 0 && n < kScCraftKinds; }

// The craft of cmd_craft_index as the only order object; null for an index outside the kind.
CraftRecord* sc_order_craft(int first) {
  // The test comes before the order list is touched, so a bad index leaves the list as it was. The
  // menus call this on both passes, which puts their craft back in the list before any child
  // opens.
  if (!sc_valid_index(cmd_craft_index)) return nullptr;
  CraftRecord* craft = &g_craft[first + cmd_craft_index];
  order_objects[0] = craft;
  order_object_count = 1;
  return craft;
}

// Also false when the player has no current craft, which hides the target line.
bool sc_in_player_region(const CraftRecord* craft) { return g_current_craft && craft->region == g_current_craft->region; }

// A craft in no region gives -1, and the sweep and search orders are then passed that value.
int sc_region_index(const DynamicObject* o) { return o->region ? o->region->index : -1; }

// The lines the SC and ATV menus share before their own: ZOOM BACK and the priority line from
// the map.
void sc_map_lines(std::string& text, ScLineCodes& codes, const CraftRecord* craft) {
  // Outside the map neither line is entered, so codes 1 and 2 stay unused and the menu's own codes
  // keep their meaning.
  if (!from_tacops) return;
  codes.Add(text, mark_line(translate("MENU_GEN_ZOOM_BACK"), kPlain), 1);
  priority_line(text, nullptr, 0, craft);
  // The priority line is already in the text by now; Mark records its code so that later items
  // still match their lines.
  codes.Mark(2);
  text += "|-";
}

// Codes 1 and 2 of both menus: null when neither.
bool sc_map_choice(PopupMenu* menu, int code, CraftRecord* craft, PopupMenu** result) {
  // True means the choice was handled here and *result is what the calling menu must return. False
  // leaves *result alone, and the caller goes on to its own codes.
  if (code == 1) {
    tacops_zoom_pop();
    *result = close_chain();
    return true;
  }
  if (code == 2) {
    // A menu returned by the toggle becomes the child and keeps the chain open; null means nothing
    // more to ask, so the chain closes.
    if (PopupMenu* sub = priority_toggle(craft)) {
      menu->child = sub;
      *result = menu;
    } else {
      *result = close_chain();
    }
    return true;
  }
  return false;
}

PopupMenu* sc_open_child(PopupMenu* menu, MenuProc proc) {
  // The child is built during this call, so globals it depends on, such as pending_order and
  // order_region, must be set beforehand.
  menu->child = proc(nullptr, 0);
  return menu;
}

}  // namespace

// Lines follow the shuttle's status when the menu opens. In flight in the player's region and
// opened outside the map, it offers switch-to, orders, target and crew, so item 3 reads back as
// code 6; opened from the map, item 3 is switch-to, code 4.
PopupMenu* menu_shuttle(PopupMenu* menu, int item) {
  CraftRecord* shuttle = sc_order_craft(kShuttleFirst);
  if (!shuttle) return menu ? close_chain() : nullptr;
  const int n = cmd_craft_index;
  if (!menu) {
    ScLineCodes& c = g_shuttle_codes;
    c.Clear();
    std::string text = "SC-" + std::to_string(n + 1) + "|-";
    sc_map_lines(text, c, shuttle);
    const bool flying = shuttle->status == kCraftStatusInFlight;
    // Launch needs the shuttle in its bay and the player in a capital ship. Crew, further down, is
    // added whatever the status.
    if (shuttle->status == kCraftStatusAboard && g_current_craft && g_current_craft->kind_capital_ship)
      c.Add(text, mark_line(translate("MENU_GEN_LAUNCH"), kPlain), 3);
    if (flying) {
      c.Add(text, mark_line(translate("MENU_GEN_SWITCH_TO"), kPlain), 4);
      c.Add(text, mark_line(translate("MENU_GEN_ORDERS"), kArrow), 5);
      if (sc_in_player_region(shuttle)) c.Add(text, mark_line(translate("MENU_GEN_TARGET"), kPlain), 6);
    }
    c.Add(text, mark_line(translate("MENU_GEN_CREW"), kArrow), 7);
    return menu_open(menu_shuttle, &g_shuttle_result, text);
  }
  const int code = g_shuttle_codes.Code(item);
  PopupMenu* result = menu;
  if (sc_map_choice(menu, code, shuttle, &result)) return result;
  switch (code) {
    case 3:
      // This call takes the number within the kind, 0 to 3, while player_switch_craft below takes
      // an index into g_craft, hence the added kShuttleFirst.
      shuttle_command(n);
      return close_chain();
    case 4:
      player_switch_craft(kShuttleFirst + n);
      return close_chain();
    case 5: return sc_open_child(menu, menu_shuttle_orders);
    case 6:
      show_target_on_left_display(shuttle);
      return close_chain();
    case 7: return sc_open_child(menu, menu_shuttle_crew);
    default: return menu;
  }
}

PopupMenu* menu_atv(PopupMenu* menu, int item) {
  // Set on both passes and before the index is tested, so it holds even when the function gives
  // up.
  cmd_craft_kind = 3;
  CraftRecord* atv = sc_order_craft(kAtvFirst);
  if (!atv) return menu ? close_chain() : nullptr;
  const int n = cmd_craft_index;
  if (!menu) {
    ScLineCodes& c = g_atv_codes;
    c.Clear();
    std::string text = "ATV-" + std::to_string(n + 1) + "|-";
    sc_map_lines(text, c, atv);
    // There is no launch line for a vehicle: one that is not in flight shows crew alone, after any
    // map lines.
    if (atv->status == kCraftStatusInFlight) {
      c.Add(text, mark_line(translate("MENU_GEN_SWITCH_TO"), kPlain), 3);
      c.Add(text, mark_line(translate("MENU_GEN_ORDERS"), kArrow), 4);
      if (sc_in_player_region(atv)) c.Add(text, mark_line(translate("MENU_GEN_TARGET"), kPlain), 5);
    }
    c.Add(text, mark_line(translate("MENU_GEN_CREW"), kArrow), 6);
    return menu_open(menu_atv, &g_atv_result, text);
  }
  const int code = g_atv_codes.Code(item);
  PopupMenu* result = menu;
  if (sc_map_choice(menu, code, atv, &result)) return result;
  switch (code) {
    case 3:
      player_switch_craft(kAtvFirst + n);
      return close_chain();
    case 4: return sc_open_child(menu, menu_atv_orders);
    case 5:
      show_target_on_left_display(atv);
      return close_chain();
    case 6: return sc_open_child(menu, menu_atv_crew);
    default: return menu;
  }
}

// Here cmd_craft_index names the vehicle, not a shuttle. Shuttles are listed only if the vehicle
// is on a surface and they share its region outside their bays; otherwise the menu opens with its
// title alone.
PopupMenu* menu_switch_shuttle(PopupMenu* menu, int item) {
  if (!menu) {
    ScLineCodes& c = g_switch_shuttle_codes;
    c.Clear();
    std::string text = "Switch to|-";
    const CraftRecord* vehicle = sc_valid_index(cmd_craft_index) ? &g_craft[kAtvFirst + cmd_craft_index] : nullptr;
    if (vehicle && object_in_surface_region(vehicle))
      for (int n = 1; n <= kScCraftKinds; ++n) {
        const CraftRecord& shuttle = g_craft[kShuttleFirst - 1 + n];
        if (shuttle.status != kCraftStatusAboard && shuttle.region == vehicle->region)
          c.Add(text, "|SC-" + std::to_string(n), n);
      }
    return menu_open(menu_switch_shuttle, &g_switch_shuttle_result, text);
  }
  // The codes are shuttle numbers from 1 to 4, which leaves 0 free to mean no shuttle line. Code 1
  // gives kShuttleFirst - 1 + 1, the first shuttle.
  const int n = g_switch_shuttle_codes.Code(item);
  if (!n) return menu;
  player_switch_craft(kShuttleFirst - 1 + n);
  return close_chain();
}

// The lines are fixed, so the cases below count them in the order they are joined here. A
// separator takes no number: Escort DH is item 9 and halt, after the bar, is item 10. Moving a
// line means renumbering the cases.
PopupMenu* menu_shuttle_orders(PopupMenu* menu, int item) {
  CraftRecord* shuttle = sc_order_craft(kShuttleFirst);
  if (!shuttle) return menu ? close_chain() : nullptr;
  if (!menu) {
    std::string text = sc_numbered("SC", cmd_craft_index + 1, translate("MENU_GEN_ORDERS"));
    text += mark_line(translate("MENU_GEN_RESUME_WAY"), kPlain) + mark_line(translate("MENU_GEN_FLYTO"), kArrow) + mark_line(translate("MENU_GEN_JUMP_AT"), kArrow) +
            mark_line(translate("MENU_GEN_CARGOSWEEP"), kPlain) + mark_line(translate("MENU_GEN_DEPLOY"), kArrow) + mark_line(translate("MENU_GEN_COLLECT"), kArrow) +
            mark_line(translate("MENU_GEN_TOW"), kArrow) + mark_line(translate("MENU_GEN_DELIVER_TO"), kArrow) + "|Escort DH|-" + mark_line(translate("MENU_GEN_HALT"), kPlain) +
            mark_line(translate("MENU_GEN_RTB"), kPlain);
    // Added last so that the numbers 1 to 11 do not depend on the debug setting.
    if (debug_log(0)) text += "|Hyperjump@";
    return menu_open(menu_shuttle_orders, &g_shuttle_orders_result, text);
  }
  switch (item) {
    case 1:
      object_resume_waypoints(shuttle);
      return close_chain();
    case 2:
      pending_order = kPendingFlyTo;
      order_region = shuttle->region;
      return sc_open_child(menu, menu_targets);
    case 3:
      pending_order = kPendingJumpAt;
      order_region = shuttle->region;
      target_category = 2;
      return sc_open_child(menu, menu_target_category);
    case 4:
      object_order_sweep(shuttle, sc_region_index(shuttle), 4);
      return close_chain();
    case 5: return sc_open_child(menu, menu_shuttle_deploy);
    case 6: return sc_open_child(menu, menu_shuttle_extract);
    case 7:
    case 8:
      // Tow and deliver use the same chooser; pending_order alone tells them apart.
      pending_order = item == 7 ? kPendingTow : kPendingDeliverTo;
      order_region = shuttle->region;
      return sc_open_child(menu, menu_tac_targets);
    case 9:
      // The capital ship is the known goal, so no chooser is needed.
      object_order_escort(shuttle, &g_craft[kCraftCapitalShip]);
      return close_chain();
    case 10:
      object_order_hold(shuttle);
      return close_chain();
    case 11:
      object_return_to_base(shuttle);
      return close_chain();
    case 12:
      // Tested again because item 12 has a line only with the debug setting on.
      if (!debug_log(0)) return menu;
      return choose_hyperjump(menu);
    default: return menu;
  }
}

PopupMenu* menu_shuttle_deploy(PopupMenu* menu, int item) {
  CraftRecord* shuttle = sc_order_craft(kShuttleFirst);
  if (!shuttle) return menu ? close_chain() : nullptr;
  if (!menu)
    return menu_open(menu_shuttle_deploy, &g_sc_deploy_result,
                     "SC-" + std::to_string(cmd_craft_index + 1) + " " + translate("MENU_SC_DEPLOY"));
  constexpr uint8_t kOrders[] = {kOrderDeployDrone, kOrderDeployAtv, kOrderDeployCargo, kOrderDeployTeam};
  if (item < 1 || item > 4) return menu;
  // The table follows the line order of the deploy text, so item 1 is the drone and item 4 the
  // team. The range test above keeps the index within its four entries.
  shuttle->order = kOrders[item - 1];
  return close_chain();
}

PopupMenu* menu_shuttle_extract(PopupMenu* menu, int item) {
  CraftRecord* shuttle = sc_order_craft(kShuttleFirst);
  if (!shuttle) return menu ? close_chain() : nullptr;
  if (!menu)
    return menu_open(menu_shuttle_extract, &g_sc_extract_result,
                     "SC-" + std::to_string(cmd_craft_index + 1) + " " + translate("MENU_SC_EXTRACT"));
  // Three of the items write the order straight into the craft and close the chain; the pod alone
  // needs a target first.
  switch (item) {
    case 1: shuttle->order = kOrderGetDrone; return close_chain();
    case 2: shuttle->order = kOrderGetAtv; return close_chain();
    case 3:
      // The pod is picked from the chooser: the chain stays open.
      pending_order = kPendingCollect;
      target_category = 12;
      order_region = shuttle->region;
      return sc_open_child(menu, menu_target_category);
    case 4: shuttle->order = kOrderGetTeam; return close_chain();
    default: return menu;
  }
}

// Works by item number like the shuttle's orders, but with two bars that take no number: the
// search orders start at item 6 and halt is item 9.
PopupMenu* menu_atv_orders(PopupMenu* menu, int item) {
  CraftRecord* atv = sc_order_craft(kAtvFirst);
  if (!atv) return menu ? close_chain() : nullptr;
  if (!menu) {
    std::string text = sc_numbered("ATV", cmd_craft_index + 1, translate("MENU_GEN_ORDERS"));
    text += mark_line(translate("MENU_GEN_RESUME_WAY"), kPlain) + mark_line(translate("MENU_GEN_DRIVE_TO"), kArrow) + mark_line(translate("MENU_GEN_ESCORT"), kArrow) +
            mark_line(translate("MENU_GEN_DEFEND"), kArrow) + mark_line(translate("MENU_GEN_ATTACK"), kArrow) + "|-" + mark_line(translate("MENU_GEN_SAD"), kPlain) +
            mark_line(translate("MENU_GEN_SEAD"), kPlain) + mark_line(translate("MENU_GEN_CARGOSWEEP"), kPlain) + "|-" + mark_line(translate("MENU_GEN_HALT"), kPlain) + mark_line(translate("MENU_GEN_RTB"), kPlain);
    return menu_open(menu_atv_orders, &g_atv_orders_result, text);
  }
  const int region = sc_region_index(atv);
  switch (item) {
    case 1:
      object_resume_waypoints(atv);
      return close_chain();
    case 2:
      // Drive-to is the same pending order as the shuttle's fly-to, and its targets are likewise
      // tied to the craft's own region.
      pending_order = kPendingFlyTo;
      order_region = atv->region;
      return sc_open_child(menu, menu_targets);
    case 3: pending_order = kPendingEscort; return sc_open_child(menu, menu_targets);
    case 4: pending_order = kPendingDefend; return sc_open_child(menu, menu_targets);
    case 5: pending_order = kPendingAttack; return sc_open_child(menu, menu_targets);
    case 6:
      object_order_sad(atv, region);
      return close_chain();
    case 7:
      object_order_sead(atv, region);
      return close_chain();
    case 8:
      object_order_sweep(atv, region, 4);
      return close_chain();
    case 9:
      object_order_hold(atv);
      return close_chain();
    case 10:
      object_return_to_base(atv);
      return close_chain();
    default: return menu;
  }
}
