// Interim menus that the order executor opens until they are in: none opens, so a target that
// does not fit on the full priority list gets no order, and ORDERS FOR shows nothing.
#include "menus/menu_orders.h"

PopupMenu* menu_priority_items(PopupMenu*, int) { return nullptr; }
PopupMenu* menu_orders_for(PopupMenu*, int) { return nullptr; }
