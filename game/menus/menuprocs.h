// The in-flight menus the cockpit opens; each is a MenuProc (a null menu and item 0 open it).
#pragma once
#include "menus/popup_menu.h"

struct DynamicObject;

// The capital ship's MAIN menu, opened by a press on no button of the bridge.
PopupMenu* menu_main(PopupMenu* menu, int item);
// MAIN's SYSTEMS (the in-flight system keys) and MISSION (the mission status) menus.
PopupMenu* menu_systems(PopupMenu* menu, int item);
PopupMenu* menu_mission(PopupMenu* menu, int item);
// The menu of g_selected_object: the command menu of an own craft, a deployed person, a probe or
// a ship that takes orders; else its own lines. Null when it offers nothing.
PopupMenu* menu_selected_object(PopupMenu* menu, int item);
// The interceptors sent at the selected object: attack or defend, then which of them.
PopupMenu* menu_tac_ic(PopupMenu* menu, int item);
PopupMenu* menu_ic_options(PopupMenu* menu, int item);
// Which shuttle tows the selected object.
PopupMenu* menu_shuttle_tow(PopupMenu* menu, int item);
// ORDERS FOR's submenus: the system controls of order_objects[0]; the missile stock and the
// carried craft of orders_object (of class type launch_type) to launch; the orders of the
// craft of class pending_launch, launched from order_objects[0].
PopupMenu* menu_system_controls(PopupMenu* menu, int item);
PopupMenu* menu_select_missile(PopupMenu* menu, int item);
PopupMenu* menu_select_craft(PopupMenu* menu, int item);
PopupMenu* menu_launch_orders(PopupMenu* menu, int item);
// The classes of the object's carried craft in their bay whose class type is the type, in order
// of first appearance, with a count each: how many were written (at most kLaunchTallyClasses).
constexpr int kLaunchTallyClasses = 50;
int launch_tally(const DynamicObject* object, int type, int* classes, int* counts);
// The orders of a deployed person.
PopupMenu* menu_team_orders(PopupMenu* menu, int item);
// Ship settings and the commlink.
PopupMenu* menu_shield_set(PopupMenu* menu, int item);
PopupMenu* menu_thrust_set(PopupMenu* menu, int item);
PopupMenu* menu_iod_set(PopupMenu* menu, int item);
PopupMenu* menu_pta_set(PopupMenu* menu, int item);
PopupMenu* menu_commlink(PopupMenu* menu, int item);
PopupMenu* menu_com_delay(PopupMenu* menu, int item);
// A new run: the weapon level and message time menus open on the current value again.
void settings_menus_reset();
// The carried craft: the capital ship's command craft menu (cmd_craft_index 0), which opens
// the orders of a group of craft (slots group_first to group_last, 1-8) and the ship's own
// orders; the menu of interceptor cmd_craft_index + 1 (0-3), which opens its flight profile
// (the launch) and its orders.
extern int32_t group_first, group_last;
PopupMenu* menu_command_craft(PopupMenu* menu, int item);
PopupMenu* menu_craft_group(PopupMenu* menu, int item);
PopupMenu* menu_capital_ship_orders(PopupMenu* menu, int item);
PopupMenu* menu_ic(PopupMenu* menu, int item);
PopupMenu* menu_ic_orders(PopupMenu* menu, int item);
PopupMenu* menu_loadout(PopupMenu* menu, int item);
PopupMenu* menu_shuttle(PopupMenu* menu, int item);
PopupMenu* menu_atv(PopupMenu* menu, int item);
// The vehicle cmd_craft_index's switch into a shuttle landed in its surface region.
PopupMenu* menu_switch_shuttle(PopupMenu* menu, int item);
// Scans, views and missile tracking.
PopupMenu* menu_nid(PopupMenu* menu, int item);
PopupMenu* menu_tacscan(PopupMenu* menu, int item);
PopupMenu* menu_cvd(PopupMenu* menu, int item);
PopupMenu* menu_nav_targets(PopupMenu* menu, int item);
PopupMenu* menu_probe_select(PopupMenu* menu, int item);
PopupMenu* menu_cvd_ship(PopupMenu* menu, int item);
PopupMenu* menu_cvd_person_class(PopupMenu* menu, int item);
PopupMenu* menu_cvd_officer(PopupMenu* menu, int item);
PopupMenu* menu_cvd_pilot(PopupMenu* menu, int item);
PopupMenu* menu_tacops_filter(PopupMenu* menu, int item);
PopupMenu* menu_missile_status(PopupMenu* menu, int item);
PopupMenu* menu_track_launched(PopupMenu* menu, int item);
PopupMenu* menu_track_incoming(PopupMenu* menu, int item);
// The guided missiles in flight in the updated regions that an own craft launched, or with the
// flag that fly at an own craft, in that order: adds line n for the n-th to the menu when one is
// given, and returns the item-th (1 first), or null past the last.
DynamicObject* missile_lines(PopupMenu* menu, int item, int incoming);
// Targets, the priority list, the fleet and the probes.
PopupMenu* menu_targets(PopupMenu* menu, int item);
// The target chooser by contact category (target_category first), and the tactical one.
PopupMenu* menu_target_category(PopupMenu* menu, int item);
PopupMenu* menu_tac_targets(PopupMenu* menu, int item);
// The recently observed objects that pass recent_filter.
PopupMenu* menu_recent_observed(PopupMenu* menu, int item);
PopupMenu* menu_priority_list(PopupMenu* menu, int item);
PopupMenu* menu_fleet_orders(PopupMenu* menu, int item);
PopupMenu* menu_probe(PopupMenu* menu, int item);
// The shuttle's and the vehicle's crew, cargo, drone and order menus.
PopupMenu* menu_atv_options(PopupMenu* menu, int item);
PopupMenu* menu_drone_options(PopupMenu* menu, int item);
PopupMenu* menu_shuttle_crew(PopupMenu* menu, int item);
PopupMenu* menu_atv_crew(PopupMenu* menu, int item);
PopupMenu* menu_shuttle_cargo(PopupMenu* menu, int item);
PopupMenu* menu_atv_cargo(PopupMenu* menu, int item);
PopupMenu* menu_shuttle_orders(PopupMenu* menu, int item);
PopupMenu* menu_atv_orders(PopupMenu* menu, int item);
// The shuttle's DEPLOY and COLLECT orders.
PopupMenu* menu_shuttle_deploy(PopupMenu* menu, int item);
PopupMenu* menu_shuttle_extract(PopupMenu* menu, int item);
// The hyperspace destination chooser: quadrant, then system, then locale.
PopupMenu* menu_hsd_quadrant(PopupMenu* menu, int item);
PopupMenu* menu_hsd_system(PopupMenu* menu, int item);
PopupMenu* menu_hsd_locale(PopupMenu* menu, int item);
