// Teams on a planet surface: the away team set down as a named team, the persons of the craft's
// crew already down in its region, and their orders.
#include <string>

#include "menus/menu_crew.h"
#include "menus/menu_lines.h"
#include "menus/menu_orders.h"
#include "menus/menuprocs.h"
#include "menus/menus.h"
#include "shell/language.h"
#include "shell/out_of_memory.h"
#include "world/craft.h"
#include "world/names.h"
#include "world/objects.h"
#include "world/orders.h"
#include "world/regions.h"
#include "world/spawn.h"
#include "world/surfaceops.h"

namespace {

// Turns picks in popup menus into a team set down on the surface and into orders for crew already
// there. A menu function called with a null menu builds the popup; called with that menu and an
// item number, it acts on the pick. The deployed list ticks persons in person_marks, its ORDERS
// line copies the ticked ones into order_objects, and the orders menu then works on that array.
// The array must be filled before menu_team_orders opens, because both its title and its orders
// read it.
int g_deploy_team_result = 0;
int g_deployed_teams_result = 0;
int g_team_orders_result = 0;

constexpr int kTeamFirst = 13;  // SC-1 TEAM; the nine teams follow in line order
constexpr int kTeamCount = 9;

// The crew on the surface of the region of the menus' craft, in region list order:
// step(object, line position from 0) for each, as many as there are marks.
template <class Step>
void teams_each_deployed(Step&& step) {
  const CraftRecord* craft = crew_menu_craft();
  if (!craft || !craft->region) return;
  // The position counts matching persons, not objects, so a skipped object leaves no gap. The list
  // is built and the ticked persons are collected through this same walk, which is how the mark at
  // position 2 comes to mean the third person listed. The loop bound keeps the position a valid
  // index into person_marks.
  int line = 0;
  for (auto* o = craft->region->objects; o && line < kRosterSlots; o = static_cast<DynamicObject*>(o->next))
    if (o->roster_slot >= 0 && o->roster_slot <= kCrewSlotLast) step(o, line++);
}

DynamicObject* teams_order_person(int i) {
  SpaceObject* o = order_objects[i];
  return o && object_is_dynamic(o) ? static_cast<DynamicObject*>(o) : nullptr;
}

template <class Order>
PopupMenu* teams_order_each(Order&& order) {
  // Entries that are null or not dynamic objects are passed over, and the menus close even when
  // nobody took the order.
  for (int i = 0; i < order_object_count && i < kOrderObjects; ++i)
    if (DynamicObject* o = teams_order_person(i)) order(o);
  return close_chain();
}

PopupMenu* teams_choose_target(PopupMenu* menu, int order) {
  DynamicObject* first = teams_order_person(0);
  if (!first) return close_chain();
  // The first person of the group decides the region, which is set before choose_target opens the
  // next menu.
  order_region = first->region;
  return choose_target(menu, order, menu_targets);
}

}  // namespace

PopupMenu* menu_deploy_team(PopupMenu* menu, int item) {
  if (!menu) {
    // The craft's own team is under the mouse.
    g_deploy_team_result = cmd_craft_index + (cmd_craft_kind == 3 ? 5 : 1);
    std::string text = menu_entry_text(translate("MENU_TEAM_DEPLOYNEW")) + "|-";
    for (int team = kTeamFirst; team < kTeamFirst + kTeamCount; ++team) text += mark_line(team_name(team), kPlain);
    return menu_open(menu_deploy_team, &g_deploy_team_result, text);
  }
  if (item >= 1 && item <= kTeamCount) {
    // Item 7 gives 7 + 13 - 1 = 19, ATV-3 TEAM, which is also the line preselected for vehicle
    // index 2 (2 + 5).
    team_deploy(item + kTeamFirst - 1, cmd_craft);
    clear_person_marks();
  }
  return close_chain();
}

PopupMenu* menu_deployed_teams(PopupMenu* menu, int item) {
  if (!menu) {
    // The crew and away-team lists index these marks by roster slot. Any left over from there
    // would count here as positions in the list, for persons who show no tick.
    clear_person_marks();
    menu = allocate_or_exit("Menuapp", __LINE__, [] { return new PopupMenu; });
    menu->result = &g_deployed_teams_result;
    menu->proc = menu_deployed_teams;
    menu->AddItem(kMenuItemSelectable, menu_entry_text(translate("MENU_GEN_DEPLOYEDTEAMS")), 1);
    menu->AddItem(kMenuItemSeparator, std::string(), 0);
    menu->AddItem(kMenuItemSelectable, menu_entry_text(translate("MENU_GEN_ORDERS")) + " @", 2);
    menu->AddItem(kMenuItemSeparator, std::string(), 0);
    // The title is item 1 and ORDERS item 2, so the person at position 0 becomes item 3; the pick
    // below subtracts the same 3.
    teams_each_deployed([menu](DynamicObject* o, int line) {
      menu->AddItem(kMenuItemSelectable, menu_entry_text(object_name(o)) + " ~", line + 3);
    });
    menu->LayoutList(g_menu_x, g_menu_y);
    return menu;
  }
  if (item <= 1) return menu;
  if (item >= 3) {
    menu->ToggleTick();
    if (item - 3 < kRosterSlots) person_marks[item - 3] ^= 1;
    return menu;
  }
  // Only item 2 gets here. The array is refilled from the start, so objects of an earlier order do
  // not stay in the group.
  order_object_count = 0;
  teams_each_deployed([](DynamicObject* o, int line) {
    if (person_marks[line]) order_objects[order_object_count++] = o;
  });
  if (order_object_count == 0) return close_chain();
  menu->child = menu_team_orders(nullptr, 0);
  return menu;
}

PopupMenu* menu_team_orders(PopupMenu* menu, int item) {
  if (!menu) {
    const std::string orders = menu_entry_text(translate("MENU_GEN_ORDERS"));
    DynamicObject* first = teams_order_person(0);
    std::string text = order_object_count == 1 && first ? menu_entry_text(object_name(first)) + " " + orders
                                                        : "Group " + orders;
    text += "|-";
    text += mark_line(translate("MENU_GEN_RESUME_WAY"), kPlain);
    text += mark_line("GO TO", kArrow);
    text += mark_line(translate("MENU_GEN_ESCORT"), kArrow);
    text += mark_line(translate("MENU_GEN_DEFEND"), kArrow);
    text += mark_line(translate("MENU_GEN_ATTACK"), kArrow);
    text += mark_line(translate("MENU_GEN_SAD"), kAfterSeparator);
    text += mark_line(translate("MENU_GEN_SEAD"), kPlain);
    text += mark_line(translate("MENU_GEN_PATROL"), kPlain);
    text += mark_line(translate("MENU_GEN_CARGOSWEEP"), kPlain);
    text += mark_line(translate("MENU_GEN_HALT"), kAfterSeparator);
    text += mark_line(translate("MENU_GEN_RTB"), kPlain);
    return menu_open(menu_team_orders, &g_team_orders_result, text);
  }
  // The cases follow the order of the lines added above. The separators before SAD and HALT take
  // no number, so SAD is 6 and HALT is 10; a line inserted above shifts the cases after it.
  switch (item) {
    case 1: return teams_order_each(object_resume_waypoints);
    case 2: return teams_choose_target(menu, kPendingFlyTo);
    case 3: return teams_choose_target(menu, kPendingEscort);
    case 4: return teams_choose_target(menu, kPendingDefend);
    case 5: return teams_choose_target(menu, kPendingAttack);
    case 6: return teams_order_each([](DynamicObject* o) { give_immediate(o, kSad); });
    case 7: return teams_order_each([](DynamicObject* o) { give_immediate(o, kSead); });
    case 8: return teams_order_each([](DynamicObject* o) { give_immediate(o, kPatrol); });
    case 9: return teams_order_each([](DynamicObject* o) { give_immediate(o, kCargoSweep); });
    case 10: return teams_order_each([](DynamicObject* o) { give_immediate(o, kHold); });
    case 11: return teams_order_each(object_return_to_base);
    default: return menu;
  }
}
