// Interim menus until they are in: none opens, so a press on their cockpit button changes
// nothing.
#include "menus/menu_orders.h"
#include "menus/menuprocs.h"

PopupMenu* menu_shuttle(PopupMenu*, int) { return nullptr; }
PopupMenu* menu_atv(PopupMenu*, int) { return nullptr; }
PopupMenu* menu_atv_options(PopupMenu*, int) { return nullptr; }
PopupMenu* menu_drone_options(PopupMenu*, int) { return nullptr; }
PopupMenu* menu_shuttle_cargo(PopupMenu*, int) { return nullptr; }
PopupMenu* menu_atv_cargo(PopupMenu*, int) { return nullptr; }
PopupMenu* menu_shuttle_orders(PopupMenu*, int) { return nullptr; }
PopupMenu* menu_atv_orders(PopupMenu*, int) { return nullptr; }
