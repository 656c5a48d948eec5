// What the order menus share: the code table of the lines a menu built, the line marks, the
// entries of a language text that holds several, the orders that act at once on a ship, and
// the opening of a target chooser under a menu.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "menus/menu_orders.h"

struct DynamicObject;
struct SpaceObject;
struct PopupMenu;

// The code of each line of the last build, in line order. A line past the table's end is not
// added, so a pick never reads past it.
template <int N>
struct ActionTable {
  static constexpr int kLines = N;
  int32_t codes[N] = {};
  int32_t* at = codes;
  void Clear() { at = codes; }
  int Built() const { return static_cast<int>(at - codes); }
  // The code of line item (1 first), 0 for an item no line was built for.
  int Code(int item) const { return item >= 1 && item <= Built() ? codes[item - 1] : 0; }
  void Add(std::string& text, const std::string& line, int code) {
    if (at == codes + N) return;
    text += line;
    *at++ = code;
  }
  // The code of a line another helper appended.
  void Mark(int32_t code) {
    if (at != codes + N) *at++ = code;
  }
};
// Enough for every line of the longest order menu.
using OrderActions = ActionTable<40>;

// Line marks: plain, with the submenu arrow, after a separator.
enum LineMark { kPlain, kArrow, kAfterSeparator };
// "|text", "|text@" or "|-|text", the text made one entry.
std::string mark_line(const char* text, LineMark mark);

// The entries of a text as the menus cut it ('_', '|' and 0xDD), the text before the first cut
// first (empty when the text starts with one).
std::vector<std::string> text_entries(const char* text);
// Adds entries from the one at from on as lines: a "-" entry as a separator, the others with
// the codes in order; entries beyond the codes get code 0 and do nothing.
void add_entries(OrderActions& table, std::string& text, const std::vector<std::string>& entries, size_t from,
                 const int* codes, int code_count);

// The orders that act at once on a ship, in its own region.
enum ImmediateOrder { kEscortShip, kSad, kCap, kSead, kPatrol, kLayMines, kSweepMines, kCargoSweep, kHold };
void give_immediate(DynamicObject* o, ImmediateOrder order);

// Sets the pending order and opens the chooser as the menu's child; the menu.
PopupMenu* choose_target(PopupMenu* menu, int order, MenuProc chooser);
// A hyperjump's destination chooser, from its quadrant, opened under the menu; the menu.
PopupMenu* choose_hyperjump(PopupMenu* menu);
// The player's craft targets the object and shows it on its left display, made the active one.
void show_target_on_left_display(SpaceObject* target);

// An order line of the craft order menus: the pending order whose target a chooser picks, or
// the order given at once (kNoImmediate none).
constexpr int kNoImmediate = -1;
struct OrderItem {
  int pending;
  int immediate;
};
// Carries the line out for the ship: the chooser of its pending order opened under the menu
// (the objects of the region, its jump points for JUMP AT, the region's categories for TOW,
// the hyperspace destinations for a hyperjump), or the order given and every menu closed.
PopupMenu* order_item(PopupMenu* menu, DynamicObject* ship, const OrderItem& line);
// Closes every menu; null.
PopupMenu* close_chain();
