// The target choosers, the priority list's menus, the fleet orders and the probe menu: what
// their procedures share, and the procedures that only they open.
#pragma once
#include <cstdint>
#include <string>

#include "menus/menu_lines.h"
#include "menus/popup_menu.h"

struct SpaceObject;

// What the bulk menus do with their matches: kBulkAdd puts them on the priority list,
// kBulkRemove takes them off. Every bulk choice sets it back to 0.
constexpr int32_t kBulkAdd = 1;
constexpr int32_t kBulkRemove = 2;
extern int32_t bulk_mode;

// What the priority item chooser does with the place picked (priority_mode).
constexpr int32_t kPriorityRemove = 1;
constexpr int32_t kPriorityView = 3;
constexpr int32_t kPriorityTarget = 4;

// The recently observed list's filters (recent_filter).
constexpr int32_t kRecentAll = 0;
constexpr int32_t kRecentStatic = 1;
constexpr int32_t kRecentDynamic = 2;

// 1 when the recently observed list holds an object that passes: neither flag any object, the
// first one that is not dynamic, the second a dynamic one.
int recent_observed_any(int not_dynamic, int dynamic);
// 1 when the recently ordered list holds any object.
int recent_ordered_any();

// The item chooser's bulk menu and its race, caste and class menus (bulk_mode first).
PopupMenu* menu_priority_bulk(PopupMenu* menu, int item);
PopupMenu* menu_priority_race(PopupMenu* menu, int item);
PopupMenu* menu_priority_caste(PopupMenu* menu, int item);
PopupMenu* menu_priority_class(PopupMenu* menu, int item);
// The recently observed (through recent_filter) and recently ordered objects.
PopupMenu* menu_recent_observed(PopupMenu* menu, int item);
PopupMenu* menu_recent_ordered(PopupMenu* menu, int item);
// Asks before the probe of slot probe_index is let go.
PopupMenu* menu_detach_confirm(PopupMenu* menu, int item);

// A chooser's pick of an object: order_target is the object and the executor runs; a menu it
// opens becomes the chooser's child, else the chain closes. A line whose object went away
// (null) does nothing.
PopupMenu* choose_object(PopupMenu* menu, SpaceObject* object);
// The number of items a menu text gives (its title and separators not counted).
int menu_text_items(const std::string& text);
// The pending order with no target ("Nothing"): the chain closes first.
PopupMenu* order_without_target();

