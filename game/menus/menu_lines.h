// The lines of the order menus: the table that maps a built line to its action code, the
// marks a line is written with, and the orders that act on a ship at once.
#pragma once
#include <cstdint>
#include <string>

#include "menus/popup_menu.h"

struct DynamicObject;

// The action code of each line of the last build, in line order; lines past the capacity are
// not added.
template <int N>
struct ActionTable {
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
};

// Line marks: plain, with the submenu arrow, after a separator.
enum LineMark { kPlain, kArrow, kAfterSeparator };

inline std::string mark_line(const char* text, LineMark mark) {
  const std::string entry = menu_entry_text(text);
  switch (mark) {
    case kArrow: return "|" + entry + "@";
    case kAfterSeparator: return "|-|" + entry;
    default: return "|" + entry;
  }
}

// The orders that act on a ship at once, each in the ship's own region.
enum ImmediateOrder { kEscortShip, kSad, kCap, kSead, kPatrol, kLayMines, kSweepMines, kCargoSweep, kHold };
void give_immediate(DynamicObject* o, ImmediateOrder order);
