// ORDERS FOR a ship that takes orders, and what it opens: its system controls, the choice of a
// carried craft or missile to launch, and the orders a launched craft starts with.
#include <algorithm>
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
#include "world/dynamic.h"
#include "world/names.h"
#include "world/objects.h"
#include "world/orders.h"
#include "world/regions.h"
#include "world/spawn.h"

namespace {

// Builds and answers the chain of popup menus that leads from a ship to an order. Each menu
// procedure has two halves: with a null menu it composes the text and opens, otherwise it acts on
// the item picked. Where the lines vary, an OrderActions table filled during the build turns the
// item back into a fixed code. Choices travel in shared globals such as order_region, launch_type
// and pending_launch, which must be set before the child menu that reads them opens. Orders that
// need no target are given on the spot and close the chain.
int g_orders_for_result = 0;
int g_system_controls_result = 0;
int g_select_missile_result = 0;
int g_select_craft_result = 0;
int g_launch_orders_result = 0;

// One table per menu, because a parent stays open while its child fills its own. Each is cleared
// and refilled on opening, so an item number only means something against the latest build.
OrderActions g_orders_for_actions;
OrderActions g_system_controls_actions;
OrderActions g_launch_orders_actions;

// The '@' ends a line that opens a further menu: the text "X" with count 3 gives "|X (3)@". The
// longest int needs 16 bytes here, so the buffer cannot cut the line short.
std::string counted_line(const char* text, int count) {
  char buf[24];
  std::snprintf(buf, sizeof buf, " (%d)@", count);
  return "|" + menu_entry_text(text) + buf;
}

// Class table look-ups by class index; an index outside the table has no type and no name.
int orders_for_class_type(int index) {
  return g_class_records && index >= 0 && index < g_class_record_count ? g_class_records[index].type : 0;
}
const char* orders_for_class_name(int index) {
  const char* name = g_class_names && index >= 0 && index < g_class_record_count ? g_class_names[index].display_name
                                                                               : nullptr;
  // The name pointer of a valid entry can be null as well; it also becomes an empty string, so
  // callers build text from the result untested.
  return name ? name : "";
}

constexpr int kBayIntegrityMin = 15;  // bays and weapons above this still work
constexpr bool is_station(int t) { return t == 25 || t == 26; }
// Types 20 (shuttles) and 21 (transports) are offered the hauling orders in place of the combat
// ones.
constexpr bool is_freight(int t) { return t == 20 || t == 21; }

// Only place 0 counts, even when later places hold ships. The dynamic test has to come before the
// cast, since an order object need not be a ship.
DynamicObject* first_order_ship() {
  SpaceObject* o = order_objects[0];
  return o && object_is_dynamic(o) ? static_cast<DynamicObject*>(o) : nullptr;
}

// The hangar entries in their bay whose class is of the type; the class indices in order of
// first appearance with their counts, at most kLaunchTallyClasses.
struct LaunchTally {
  // classes[k] and counts[k] belong together, and only the first n places of either mean anything.
  int classes[kLaunchTallyClasses] = {};
  int counts[kLaunchTallyClasses] = {};
  int n = 0;
};

// Bays holding classes 7, 9 and 7 of the wanted type give classes {7, 9}, counts {2, 1} and n = 2.
// A null ship or one without a hangar gives an empty tally.
LaunchTally launch_tally_of(const DynamicObject* o, int type) {
  LaunchTally tally;
  if (!o || !o->fighters) return tally;
  for (int i = 0; i < o->fighter_total; ++i) {
    const FighterEntry& bay = o->fighters[i];
    if (bay.state != kFighterInBay || orders_for_class_type(bay.fighter_type) != type) continue;
    int* end = tally.classes + tally.n;
    int* at = std::find(tally.classes, end, static_cast<int>(bay.fighter_type));
    // A class not found leaves at equal to end, the first free place, so storing the class there
    // appends it.
    if (at == end) {
      // With the table full, end lies past the array and must not be written. The loop goes on
      // instead of stopping, because later bays may hold classes already listed, which still have
      // to be counted.
      if (tally.n == kLaunchTallyClasses) continue;
      *at = bay.fighter_type;
      ++tally.n;
    }
    ++tally.counts[at - tally.classes];
  }
  return tally;
}

// The launch orders that act at once, by code; null for the codes that open a chooser.
const ImmediateOrder* launch_order_at_once(int code) {
  // These are the codes of menu_launch_orders, not of ORDERS FOR: 9 is SEAD here but fly-to there.
  // The table is static so that the pointer returned stays valid after the call.
  static constexpr struct {
    int code;
    ImmediateOrder order;
  } kAtOnce[] = {{4, kEscortShip}, {7, kSad},        {8, kCap},          {9, kSead},        {10, kPatrol},
                 {11, kLayMines},  {12, kSweepMines}, {15, kCargoSweep}, {17, kHold}};
  for (const auto& row : kAtOnce)
    if (row.code == code) return &row.order;
  return nullptr;
}

// The ORDERS FOR order lines: code, text, mark, and whether a ship of type t is offered it.
struct OrderLine {
  // The number the menu's switch handles. It stays the same whichever other lines are left out.
  int code;
  const char* text;
  LineMark mark;
  bool offered;
};

}  // namespace

// Needs orders_object and orders_object_type set beforehand; opening without a ship gives null.
// Lines come and go with type and state, so the switch works on codes. A working transport (type
// 21) without bays or missiles, opened away from the map, shows Tow as its fourth order line, and
// item 4 comes back as code 21.
PopupMenu* menu_orders_for(PopupMenu* menu, int item) {
  DynamicObject* o = orders_object;
  const int t = orders_object_type;
  if (!menu) {
    if (!o) return nullptr;
    OrderActions& a = g_orders_for_actions;
    a.Clear();
    std::string text = std::string(menu_entry_text(translate("MENU_GEN_ORDERS_FOR"))) + " " +
                       menu_entry_text(object_name(o)) + "|-";
    if (from_tacops) {
      a.Add(text, mark_line(translate("MENU_GEN_ZOOM_BACK"), kPlain), 1);
      // priority_line appends its own text, so it gets the table's cursor to store code 2 itself;
      // otherwise the codes after it would no longer match their lines.
      priority_line(text, &a.at, 2, o);
      text += "|-";
    }
    if (o->state != kObjectAlive || (o->disabled & kObjectDisabled)) {
      // Code 31 has no case in the switch, so picking this line just closes the chain. None of the
      // order lines are offered.
      a.Add(text, "|-|Not Operational", 31);
      return menu_open(menu_orders_for, &g_orders_for_result, text);
    }
    if (!object_is_own_craft(o)) {
      // Launch lines need the hold bit clear, a hangar and an integrity above 15; at exactly 15
      // they are gone. The own craft gets neither these nor the missile line.
      if (!(o->fighter_hold & 1) && o->integrity_532 > kBayIntegrityMin && o->fighters) {
        constexpr int kBayTypes[] = {24, 23, 22, 21, 20};
        int counts[5] = {};
        for (int i = 0; i < o->fighter_total; ++i) {
          if (o->fighters[i].state != kFighterInBay) continue;
          const int type = orders_for_class_type(o->fighters[i].fighter_type);
          for (int k = 0; k < 5; ++k)
            if (kBayTypes[k] == type) ++counts[k];
        }
        const char* tokens[] = {translate("MENU_GEN_CARRIERS"), translate("MENU_GEN_CRUISERS"),
                                translate("MENU_GEN_FIGHTERS"), translate("MENU_GEN_TRANSPORTS"),
                                translate("MENU_GEN_SHUTTLES")};
        // Code 3 + k stands for kBayTypes[k], so the tokens must keep the same order as the types:
        // cruisers are k = 1, code 4, type 23.
        for (int k = 0; k < 5; ++k)
          if (counts[k]) a.Add(text, counted_line(tokens[k], counts[k]), 3 + k);
      }
      if (!(o->weapon_hold & 1) && o->integrity_530 > kBayIntegrityMin && o->magazines) {
        int sum = 0;
        for (int i = 0; i < o->magazine_count; ++i) sum += o->magazines[i].missiles_left;
        // The sum runs over all magazines. At zero the line is left out, since the missile chooser
        // would have nothing to list.
        if (sum) a.Add(text, counted_line(translate("MENU_GEN_MISSILES"), sum), 8);
      }
    }
    // A station (25 or 26) is neither mobile nor combat, so of the rows below only Systems
    // Controls is left to it. Any other type that is not freight counts as combat.
    const bool mobile = !is_station(t);
    const bool combat = mobile && !is_freight(t);
    const OrderLine lines[] = {
        {9, translate("MENU_GEN_FLYTO"), kArrow, mobile},
        {10, translate("MENU_GEN_JUMP_AT"), kArrow, mobile},
        {11, translate("MENU_GEN_ESCORT"), kArrow, mobile},
        {12, translate("MENU_GEN_DEFENDDH"), kPlain, combat},
        {13, translate("MENU_GEN_DEFEND"), kArrow, combat},
        {14, translate("MENU_GEN_ATTACK"), kArrow, combat},
        {15, translate("MENU_GEN_SAD"), kAfterSeparator, combat},
        {16, translate("MENU_GEN_CAP"), kPlain, combat && t == 22},
        {17, translate("MENU_GEN_SEAD"), kPlain, combat},
        {18, translate("MENU_GEN_PATROL"), kPlain, combat},
        {19, translate("MENU_GEN_MINELAY"), kPlain, combat && (t == 23 || t == 24)},
        {20, translate("MENU_GEN_MINESWEEP"), kPlain, combat},
        {21, translate("MENU_GEN_TOW"), kArrow, is_freight(t)},
        {30, translate("MENU_GEN_DELIVER_TO"), kArrow, is_freight(t) && o->tow != nullptr},
        {23, translate("MENU_GEN_CARGOSWEEP"), kPlain, is_freight(t)},
        {25, translate("MENU_GEN_COLLECT"), kArrow, is_freight(t)},
        {22, translate("MENU_GEN_RESUPPLY"), kArrow, t == 21},
        {26, translate("MENU_GEN_HALT"), kAfterSeparator, mobile},
        {27, translate("MENU_GEN_RTB"), kPlain, mobile && !object_is_capital_ship(o)},
        {28, "Hyperjump", kArrow, mobile && debug_log(0) != nullptr},
        {29, "Systems Controls", kArrow, (t >= 22 && t <= 26) || debug_log(2) != nullptr},
    };
    for (const OrderLine& line : lines)
      if (line.offered) a.Add(text, mark_line(line.text, line.mark), line.code);
    return menu_open(menu_orders_for, &g_orders_for_result, text);
  }

  // Sets the region for the target choosers, whichever item was picked. With no ship in place 0
  // the old region stays.
  if (DynamicObject* first = first_order_ship()) order_region = first->region;
  const int code = g_orders_for_actions.Code(item);
  // Every order below is for the ship; one that went away closes the chain.
  if (!o && code != 1) return close_chain();
  switch (code) {
    case 1:
      tacops_zoom_pop();
      return close_chain();
    case 2:
      // Null means the toggle is already done. A returned chooser has to hang under this menu, so
      // the chain stays open.
      if (PopupMenu* chooser = priority_toggle(o)) {
        menu->child = chooser;
        return menu;
      }
      return close_chain();
    case 3: case 4: case 5: case 6: case 7:
      // Undoes the 3 + k of the build: code 3 gives 24, code 7 gives 20. It must come before the
      // next line, because menu_select_craft reads launch_type while it opens.
      launch_type = 24 - (code - 3);
      menu->child = menu_select_craft(nullptr, 0);
      return menu;
    case 8:
      menu->child = menu_select_missile(nullptr, 0);
      return menu;
    case 9: return choose_target(menu, kPendingFlyTo, menu_targets);
    case 10:
      target_category = 2;
      return choose_target(menu, kPendingJumpAt, menu_target_category);
    case 11: return choose_target(menu, kPendingEscort, menu_targets);
    case 12: give_immediate(o, kEscortShip); return close_chain();
    case 13: return choose_target(menu, kPendingDefend, menu_targets);
    case 14: return choose_target(menu, kPendingAttack, menu_targets);
    case 15: give_immediate(o, kSad); return close_chain();
    case 16: give_immediate(o, kCap); return close_chain();
    case 17: give_immediate(o, kSead); return close_chain();
    case 18: give_immediate(o, kPatrol); return close_chain();
    case 19: give_immediate(o, kLayMines); return close_chain();
    case 20: give_immediate(o, kSweepMines); return close_chain();
    case 21:
      // Replaces the region taken from order_objects[0] above with that of the ship whose menu
      // this is; Collect and Deliver To do the same.
      order_region = o->region;
      return choose_target(menu, kPendingTow, menu_tac_targets);
    case 22: return choose_target(menu, kPendingResupply, menu_targets);
    case 23: give_immediate(o, kCargoSweep); return close_chain();
    case 25:
      order_region = o->region;
      target_category = 12;
      return choose_target(menu, kPendingCollect, menu_target_category);
    case 26: give_immediate(o, kHold); return close_chain();
    case 27: object_return_to_base(o); return close_chain();
    case 28: return choose_hyperjump(menu);
    case 29:
      menu->child = menu_system_controls(nullptr, 0);
      return menu;
    case 30:
      order_region = o->region;
      return choose_target(menu, kPendingDeliverTo, menu_tac_targets);
    default: return close_chain();
  }
}

// Works on order_objects[0], not on orders_object, and gives null when that is no ship. A switch
// leaves the menu open, so several can be set in a row until Done.
PopupMenu* menu_system_controls(PopupMenu* menu, int item) {
  DynamicObject* o = first_order_ship();
  if (!menu) {
    if (!o) return nullptr;
    const int t = object_class_type(o);
    const bool fleet = t >= 23 && t <= 26;
    auto tick = [](bool ticked) { return std::string(ticked ? "~*" : "~"); };
    OrderActions& a = g_system_controls_actions;
    a.Clear();
    std::string text = "System Controls|-";
    // Weapons, Launches and Cloaking are stored inverted: bit 0 set means off, so the tick shows
    // its opposite. Halt is ticked when its bit is set.
    a.Add(text, "|Weapons" + tick(!(o->weapon_hold & 1)), 1);
    if (fleet) a.Add(text, "|Launches" + tick(!(o->fighter_hold & 1)), 2);
    if (t == 24) a.Add(text, "|Cloaking" + tick(!(o->cloak_command & 1)), 3);
    if (t == 22) a.Add(text, "|Minelay~", 4);
    if (debug_log(2)) a.Add(text, "|Halt" + tick(o->halt_switch & 1), 5);
    a.Add(text, "|Done", 6);
    if (fleet) a.Add(text, "|-|Recall ships", 7);
    return menu_open(menu_system_controls, &g_system_controls_result, text);
  }
  if (!o) return close_chain();
  // Only the cases that set flag reach the flip below; the others return. A new switch must set
  // the pointer, or the flip would write through null.
  uint8_t* flag = nullptr;
  switch (g_system_controls_actions.Code(item)) {
    case 1: flag = &o->weapon_hold; break;
    case 2: flag = &o->fighter_hold; break;
    case 3: flag = &o->cloak_command; break;
    case 5: flag = &o->halt_switch; break;
    case 6: return close_chain();
    case 7:
      group_break_off(object_id(o));
      return close_chain();
    default: return menu;  // Minelay and anything else: the menu stays as it is
  }
  *flag ^= 1;
  // Only bit 0 was flipped. The text dates from the opening, so the tick has to turn with the bit
  // or the open menu would show the old state.
  menu->ToggleTick();
  return menu;
}

PopupMenu* menu_select_missile(PopupMenu* menu, int item) {
  DynamicObject* o = orders_object;
  // Zero when the ship is gone or has no magazines. The loops below then do nothing, and a pick
  // closes the chain.
  const int entries = o && o->magazines ? o->magazine_count : 0;
  if (!menu) {
    std::string text = menu_entry_text(translate("MENU_SELECT_MISSILE")) + "|-";
    for (int i = 0; i < entries; ++i) {
      const MagazineEntry& m = o->magazines[i];
      if (m.missiles_left) text += counted_line(orders_for_class_name(m.missile_type), m.missiles_left);
    }
    return menu_open(menu_select_missile, &g_select_missile_result, text);
  }
  // Line n stands for the n-th entry that has a line: the entry itself goes to the executor,
  // which launches one missile of its class at the chosen target.
  int line = 0;
  for (int i = 0; i < entries && item >= 1; ++i) {
    if (!o->magazines[i].missiles_left || ++line != item) continue;
    pending_missile = i;
    // The executor launches pending_launch before it carries out an order, so a class kept from an
    // earlier choice would send a craft out along with the missile.
    pending_launch = 0;
    pending_order = kPendingLaunchMissile;
    menu->child = menu_tac_targets(nullptr, 0);
    return menu;
  }
  return close_chain();
}

// Both arrays need room for kLaunchTallyClasses entries. Only as many as the returned count are
// written; the rest keep their old contents.
int launch_tally(const DynamicObject* object, int type, int* classes, int* counts) {
  const LaunchTally tally = launch_tally_of(object, type);
  std::copy(tally.classes, tally.classes + tally.n, classes);
  std::copy(tally.counts, tally.counts + tally.n, counts);
  return tally.n;
}

// The tally is taken anew for the pick as well as for the drawing, from orders_object and
// launch_type, so both must keep their values while the menu is open. Item n stands for classes[n
// - 1].
PopupMenu* menu_select_craft(PopupMenu* menu, int item) {
  const LaunchTally tally = launch_tally_of(orders_object, launch_type);
  if (!menu) {
    std::string text = menu_entry_text(translate("MENU_SELECT_CRAFT")) + "|-";
    for (int i = 0; i < tally.n; ++i) text += counted_line(orders_for_class_name(tally.classes[i]), tally.counts[i]);
    return menu_open(menu_select_craft, &g_select_craft_result, text);
  }
  if (item < 1 || item > tally.n) return close_chain();
  // The class is only noted here. The craft stays in its bay until an order has been chosen in the
  // next menu.
  pending_launch = tally.classes[item - 1];
  pending_order = kPendingLaunchCraft;
  menu->child = menu_launch_orders(nullptr, 0);
  return menu;
}

// Orders that need no target launch the craft here and go straight to it. For the others
// pending_launch stays set, so that the executor launches the craft once the target is known, and
// backing out of a chooser costs no launch.
PopupMenu* menu_launch_orders(PopupMenu* menu, int item) {
  const int l = launch_type;
  if (!menu) {
    OrderActions& a = g_launch_orders_actions;
    a.Clear();
    std::string text = menu_entry_text(orders_for_class_name(pending_launch)) + " " +
                       menu_entry_text(translate("MENU_GEN_ORDERS"));
    // ORDERS FOR sets launch_type to 20 through 24 only, so no station test is needed as it is
    // there.
    const bool combat = !is_freight(l);
    const OrderLine lines[] = {
        {1, translate("MENU_GEN_FLYTO"), kArrow, true},
        {2, translate("MENU_GEN_JUMP_AT"), kArrow, true},
        {3, translate("MENU_GEN_ESCORT"), kArrow, true},
        {4, translate("MENU_GEN_DEFENDDH"), kPlain, combat},
        {5, translate("MENU_GEN_DEFEND"), kArrow, combat},
        {6, translate("MENU_GEN_ATTACK"), kArrow, combat},
        {7, translate("MENU_GEN_SAD"), kPlain, combat},
        {8, translate("MENU_GEN_CAP"), kPlain, combat && l == 22},
        {9, translate("MENU_GEN_SEAD"), kPlain, combat},
        {10, translate("MENU_GEN_PATROL"), kPlain, combat},
        {11, translate("MENU_GEN_MINELAY"), kPlain, combat && (l == 23 || l == 24)},
        {12, translate("MENU_GEN_MINESWEEP"), kPlain, combat},
        {13, translate("MENU_GEN_TOW"), kArrow, !combat},
        {14, translate("MENU_GEN_COLLECT"), kArrow, !combat},
        {15, translate("MENU_GEN_CARGOSWEEP"), kPlain, !combat},
        {16, translate("MENU_GEN_RESUPPLY"), kArrow, l == 21},
        {17, translate("MENU_GEN_HALT"), kAfterSeparator, true},
        {18, "Hyperjump", kArrow, debug_log(0) != nullptr},
    };
    for (const OrderLine& line : lines)
      if (line.offered) a.Add(text, mark_line(line.text, line.mark), line.code);
    return menu_open(menu_launch_orders, &g_launch_orders_result, text);
  }
  if (item < 1) return menu;
  if (DynamicObject* first = first_order_ship()) order_region = first->region;
  const int code = g_launch_orders_actions.Code(item);
  if (const ImmediateOrder* order = launch_order_at_once(code)) {
    // The craft leaves its bay first; without one launched there is no one to order.
    DynamicObject* craft = pending_launch ? order_launch_pending() : nullptr;
    if (craft) give_immediate(craft, *order);
    return close_chain();
  }
  switch (code) {
    case 1: return choose_target(menu, kPendingFlyTo, menu_targets);
    case 2:
      target_category = 2;
      return choose_target(menu, kPendingJumpAt, menu_target_category);
    case 3: return choose_target(menu, kPendingEscort, menu_targets);
    case 5: return choose_target(menu, kPendingDefend, menu_targets);
    case 6: return choose_target(menu, kPendingAttack, menu_targets);
    case 13: return choose_target(menu, kPendingTow, menu_tac_targets);
    case 14:
      // The category chooser starts on this value, so it has to be set before the chooser opens.
      target_category = 12;
      return choose_target(menu, kPendingCollect, menu_target_category);
    case 16: return choose_target(menu, kPendingResupply, menu_tac_targets);
    case 18: return choose_hyperjump(menu);
    default: return menu;
  }
}
