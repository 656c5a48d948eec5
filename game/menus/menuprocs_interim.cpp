// Interim menus until they are in: none opens, so a press on their cockpit button (or on no
// button of the bridge) changes nothing, a target that does not fit on the full priority
// list gets no order, and the target choosers offer no target.
#include "menus/menu_orders.h"
#include "menus/menuprocs.h"

PopupMenu* menu_priority_items(PopupMenu*, int) { return nullptr; }
// button of the bridge) changes nothing, a target that does not fit on the full priority
// list gets no order, and the target choosers offer no target.
PopupMenu* menu_team_orders(PopupMenu*, int) { return nullptr; }
PopupMenu* menu_shield_set(PopupMenu*, int) { return nullptr; }
PopupMenu* menu_thrust_set(PopupMenu*, int) { return nullptr; }
PopupMenu* menu_iod_set(PopupMenu*, int) { return nullptr; }
PopupMenu* menu_pta_set(PopupMenu*, int) { return nullptr; }
PopupMenu* menu_commlink(PopupMenu*, int) { return nullptr; }
PopupMenu* menu_command_craft(PopupMenu*, int) { return nullptr; }
PopupMenu* menu_ic(PopupMenu*, int) { return nullptr; }
PopupMenu* menu_nid(PopupMenu*, int) { return nullptr; }
PopupMenu* menu_tacscan(PopupMenu*, int) { return nullptr; }
PopupMenu* menu_cvd(PopupMenu*, int) { return nullptr; }
PopupMenu* menu_tacops_filter(PopupMenu*, int) { return nullptr; }
PopupMenu* menu_missile_status(PopupMenu*, int) { return nullptr; }
PopupMenu* menu_targets(PopupMenu*, int) { return nullptr; }
PopupMenu* menu_target_category(PopupMenu*, int) { return nullptr; }
PopupMenu* menu_tac_targets(PopupMenu*, int) { return nullptr; }
PopupMenu* menu_priority_list(PopupMenu*, int) { return nullptr; }
PopupMenu* menu_fleet_orders(PopupMenu*, int) { return nullptr; }
PopupMenu* menu_probe(PopupMenu*, int) { return nullptr; }
PopupMenu* menu_shuttle_crew(PopupMenu*, int) { return nullptr; }
PopupMenu* menu_atv_crew(PopupMenu*, int) { return nullptr; }
