// The cargo lists of a shuttle and its vehicle: what is marked for a transfer, and where it may
// go. Marks made in the shuttle's list and the vehicle's list of one chain share the table.
#pragma once
#include <cstdint>
#include <vector>

#include "ai/ai.h"

// Per item code, the quantity marked (0 not marked); codes 341 up are never listed.
extern int16_t cargo_marks[kCargoTallyItems];
// The item code of each cargo line of the last list, in line order.
extern std::vector<int> cargo_lines;
// What TRANSFER TO offers: bits of the destinations, and whether the marks come from the vehicle.
constexpr int kCargoToShuttle = 1;
constexpr int kCargoToAtv = 2;
constexpr int kCargoToPod = 4;
extern int cargo_targets;
extern int cargo_from_atv;
// The drone (0-3) whose minerals the drone cargo list shows.
extern int shown_drone;

void clear_cargo_marks();
// A pod at a distance of the two radii plus this or more is too far to collect.
constexpr int32_t kCollectReach = 3125;

// The cargo and drone menus' submenus.
struct PopupMenu;
PopupMenu* menu_cargo_transfer(PopupMenu* menu, int item);
PopupMenu* menu_switch_to_atv(PopupMenu* menu, int item);
PopupMenu* menu_extract_atv(PopupMenu* menu, int item);
PopupMenu* menu_target_drone(PopupMenu* menu, int item);
PopupMenu* menu_extract_drone(PopupMenu* menu, int item);
PopupMenu* menu_show_drone_cargo(PopupMenu* menu, int item);
PopupMenu* menu_drone_cargo(PopupMenu* menu, int item);
