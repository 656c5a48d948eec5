// The pieces the order menus share.
#include "menus/menu_lines.h"

#include "ai/ai.h"
#include "cockpit/left_display.h"
#include "menus/menuprocs.h"
#include "menus/popup_menu.h"
#include "world/craft.h"
#include "world/objects.h"
#include "world/spawn.h"

// Builds the text lines of the order menus and carries out what a picked line stands for. Control
// meets in order_item: an immediate order goes straight to the ship and closes the menus, while a
// pending one is noted in shared globals and a chooser opens as the menu's child. The choosers get
// no arguments of use, so those globals must be set before they are called.
std::string mark_line(const char* text, LineMark mark) {
  const std::string entry = menu_entry_text(text);
  switch (mark) {
    case kArrow: return "|" + entry + "@";
    case kAfterSeparator: return "|-|" + entry;
    default: return "|" + entry;
  }
}

// The result has at least one entry, even for null text. Two cuts in a row give an empty entry
// between them: "A||B" becomes "A", "", "B".
std::vector<std::string> text_entries(const char* text) {
  std::vector<std::string> entries(1);
  for (const char* c = text ? text : ""; *c; ++c) {
    if (*c == '_' || *c == '|' || *c == '\xDD')
      entries.emplace_back();
    else
      entries.back() += *c;
  }
  return entries;
}

void add_entries(OrderActions& table, std::string& text, const std::vector<std::string>& entries, size_t from,
                 const int* codes, int code_count) {
  int used = 0;
  for (size_t i = from; i < entries.size(); ++i) {
    if (entries[i] == "-") {
      text += "|-";
      continue;
    }
    // Separators use up no code: entries A, -, B with codes 5 and 6 give A 5 and B 6.
    const int code = used < code_count ? codes[used] : 0;
    ++used;
    table.Add(text, "|" + entries[i], code);
  }
}

void give_immediate(DynamicObject* o, ImmediateOrder order) {
  // An object outside any region passes -1, which the SEAD, CAP and lay setters take as keeping
  // the old destination.
  const int region = o->region ? o->region->index : -1;
  switch (order) {
    case kEscortShip: object_order_escort(o, &g_craft[kCraftCapitalShip]); break;
    case kSad: object_order_sad(o, region); break;
    case kCap: object_order_cap(o, region); break;
    case kSead: object_order_sead(o, region); break;
    case kPatrol: object_order_patrol(o, region); break;
    case kLayMines: object_order_lay(o, region, 10); break;
    case kSweepMines: object_order_sweep(o, region, 10); break;
    case kCargoSweep: object_order_sweep(o, region, 4); break;
    case kHold: object_order_hold(o); break;
  }
}

PopupMenu* choose_target(PopupMenu* menu, int order, MenuProc chooser) {
  pending_order = order;
  menu->child = chooser(nullptr, 0);
  return menu;
}

void show_target_on_left_display(SpaceObject* target) {
  CraftRecord* player = g_current_craft;
  if (!player) return;
  player->hud_target = target;
  player->left_page = kLeftPageTarget;
  player->left_display_on = 1;
  player->active_display = kActiveDisplayLeft;
}

PopupMenu* choose_hyperjump(PopupMenu* menu) {
  // Cleared first, because run_pending jumps to whatever region is set here.
  hyperjump_region = nullptr;
  return choose_target(menu, kPendingHyperjump, menu_hsd_quadrant);
}

PopupMenu* close_chain() {
  close_all_menus();
  return nullptr;
}

PopupMenu* order_item(PopupMenu* menu, DynamicObject* ship, const OrderItem& line) {
  // The immediate order decides; the pending 0 beside it in the tables is not looked at.
  if (line.immediate != kNoImmediate) {
    give_immediate(ship, static_cast<ImmediateOrder>(line.immediate));
    return close_chain();
  }
  MenuProc chooser = menu_targets;
  switch (line.pending) {
    case kPendingJumpAt:
      target_category = 2;
      chooser = menu_target_category;
      break;
    case kPendingTow: chooser = menu_tac_targets; break;
    case kPendingHyperjump: return choose_hyperjump(menu);
    default: break;
  }
  // The hyperjump has returned by now and leaves order_region as it was.
  order_region = ship->region;
  return choose_target(menu, line.pending, chooser);
}
