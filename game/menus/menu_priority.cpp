// The priority list's menus: the item chooser (remove, replace, view, choose as target), the
// list menu, and the bulk menus that add or remove every object of a hostility, race, caste
// or class.
#include <algorithm>
#include <iterator>
#include <string>

#include "cockpit/cockpit.h"
#include "menus/cockpit_click.h"
#include "menus/menu_orders.h"
#include "menus/menu_targets.h"
#include "menus/menuprocs.h"
#include "menus/menus.h"
#include "shell/language.h"
#include "shell/mainloop.h"
#include "world/alliance.h"
#include "world/craft.h"
#include "world/dynamic.h"
#include "world/names.h"
#include "world/object_info.h"
#include "world/objects.h"
#include "world/regions.h"
#include "world/world.h"

// Edits the priority list through popup menus and lets an entry be viewed or taken as an order's
// target. menu_priority_list sets priority_mode or bulk_mode and then opens the child, which reads
// the mode for its title and for what a pick does, so the mode must come first. The bulk menus
// boil a pick down to a match test; bulk_apply runs it over the region shown or over the list,
// then resets bulk_mode and closes the menus. Removal leaves null places, which the loops here
// skip.
int32_t bulk_mode = 0;

namespace {

int g_priority_items_result = 0;
int g_priority_list_result = 0;
int g_bulk_result = 0;
int g_race_result = 0;
int g_caste_result = 0;
int g_class_result = 0;

// The list places the chooser's lines show.
ActionTable<kPriorityObjects> g_priority_lines;

// Races and castes are numbered from 0, so line n of their menus stands for number n - 1.
constexpr int kBulkRaces = 14;
constexpr int kBulkCastes = 20;
// The class menu's lines: carriers, cruisers, fighters, transports, shuttles.
constexpr int kBulkClassTypes[] = {24, 23, 22, 21, 20};

// The values equal the item numbers of the bulk menu's first three lines, so a pick serves as the
// hostility unchanged.
enum BulkHostility { kHostile = 1, kNeutral = 2, kFriendly = 3 };

const char* chooser_title() {
  switch (priority_mode) {
    case kPriorityRemove: return "Select Priority Item To Remove";
    case kPriorityReplace: return "Select Priority Item To Replace";
    case kPriorityView: return "Select Priority Item To View";
    // kPriorityTarget has no title of its own and ends up here.
    default: return "Priority Items";
  }
}

std::string bulk_title() { return bulk_mode == kBulkRemove ? "Remove All|-" : "Add All|-"; }

// Judged from g_current_craft. Neutral is what remains when both the hostile and the friendly test
// fail.
bool has_hostility(const SpaceObject* o, int hostility) {
  const DynamicObject* craft = g_current_craft;
  const bool hostile = object_is_hostile(craft, o) != 0;
  const bool friendly = object_is_friendly(craft, o) != 0;
  switch (hostility) {
    case kHostile: return hostile;
    case kNeutral: return !hostile && !friendly;
    case kFriendly: return friendly;
    default: return false;
  }
}

// Adds every object of the region shown that matches and is not on the list yet, in the
// region's order (each in front), or takes every matching entry off the list.
template <class Match>
void bulk_apply(Match match) {
  // Each match goes in front, so the last one found ends up first. On a full list every push drops
  // the end entry: 25 new matches leave only the last 20. Without the contains test, objects
  // already listed would be moved to the front.
  if (bulk_mode == kBulkAdd && g_view_region) {
    for (DynamicObject* o = g_view_region->objects; o; o = static_cast<DynamicObject*>(o->next))
      if (!priority_list_contains(o) && match(o)) object_list_push_front(kListPriority, o);
  } else if (bulk_mode == kBulkRemove) {
    // Taken by reference, so that the null lands in the list itself and not in a copy.
    for (SpaceObject*& entry : g_priority_list)
      if (entry && match(entry)) entry = nullptr;
  }
  // The caller's own menu is among those closed next, which is why the menu procedures return null
  // after this and not their menu.
  bulk_mode = 0;
  close_all_menus();
}

// The chooser built afresh in the old one's place: unlinked first, so that the new one opens
// under the same parent, then moved to the old one's top-left corner.
PopupMenu* rebuild_chooser(PopupMenu* old) {
  PopupMenu* parent = old->parent;
  if (parent) {
    parent->child = nullptr;
    old->parent = nullptr;
  } else if (g_menu_chain == old) {
    // Without a parent the old chooser heads the chain, so the chain is emptied for the new one to
    // take that place.
    g_menu_chain = nullptr;
    --g_hold;  // the new one holds the world in its place
  }
  PopupMenu* fresh = menu_priority_items(nullptr, 0);
  // Move takes an offset: a new menu at (120, 80) replacing one at (100, 50) moves by (-20, -30).
  fresh->Move(old->x0 - fresh->x0, old->y0 - fresh->y0);
  if (parent) {
    parent->child = fresh;
    fresh->parent = parent;
  }
  // Comes last because the corner was read from the old menu above. The caller's pointer is dead
  // from here on, so it must return the fresh one.
  delete old;
  g_menu_current = fresh;
  return fresh;
}

}  // namespace

PopupMenu* menu_priority_items(PopupMenu* menu, int item) {
  if (!menu) {
    g_priority_lines.Clear();
    std::string lines;
    for (int place = 0; place < kPriorityObjects; ++place) {
      if (!g_priority_list[place]) continue;
      // Ties the next line to its list place. With places 0, 3 and 5 filled, item 2 leads back to
      // place 3.
      g_priority_lines.Mark(place);
      object_list_line(lines, g_priority_list[place]);
    }
    const std::string text = g_priority_lines.Built() ? std::string(chooser_title()) + "|-" + lines : "No Priority Items|-";
    return menu_open(menu_priority_items, &g_priority_items_result, text);
  }
  // With an empty list Built() is 0, so any pick gives -1 and closes the chain.
  const int place = item >= 1 && item <= g_priority_lines.Built() ? g_priority_lines.codes[item - 1] : -1;
  if (place < 0) return close_chain();
  // Set before the actions below, as ORDERS FOR adds its zoom back and priority lines only while
  // this is 1.
  from_tacops = 1;
  SpaceObject*& entry = g_priority_list[place];
  switch (priority_mode) {
    case kPriorityRemove:
      // Remove, replace and view launch nothing, so a waiting class is dropped. Target mode keeps
      // it, because the executor has to launch that craft first.
      pending_launch = 0;
      entry = nullptr;
      return rebuild_chooser(menu);
    case kPriorityReplace:
      pending_launch = 0;
      // A candidate that went away while the chooser was open leaves the entry as it was.
      if (priority_candidate) entry = priority_candidate;
      return close_chain();
    case kPriorityView:
      pending_launch = 0;
      zoom_to_object(entry);
      return close_chain();
    case kPriorityTarget:
      // The entry can have been emptied since the chooser was built; the menu then stays open for
      // another pick.
      if (!entry) return menu;
      order_target = entry;
      order_execute();
      // The target is held only for the length of the call, so no later order picks it up.
      order_target = nullptr;
      return close_chain();
    default: return close_chain();
  }
}

PopupMenu* menu_priority_list(PopupMenu* menu, int item) {
  if (!menu) {
    g_priority_list_result = 0;
    std::string text = "Priority List|-|Remove One@|Remove all@";
    // Both wordings are item 3 and share one case; the title and separator are not counted.
    text += priority_list_has_room() ? "|Add One@" : "|Replace One@";
    text += "|Add All@|Clear List|Zoom to@";
    return menu_open(menu_priority_list, &g_priority_list_result, text);
  }
  switch (item) {
    case 1:
      priority_mode = kPriorityRemove;
      menu->child = menu_priority_items(nullptr, 0);
      break;
    case 2:
      bulk_mode = kBulkRemove;
      menu->child = menu_priority_bulk(nullptr, 0);
      break;
    case 3:
      // The chosen target goes on the list through the executor (or its replace chooser).
      pending_order = kPendingLaunchRequest;
      order_region = hud_region();
      menu->child = menu_targets(nullptr, 0);
      break;
    case 4:
      bulk_mode = kBulkAdd;
      menu->child = menu_priority_bulk(nullptr, 0);
      break;
    case 5:
      std::fill(std::begin(g_priority_list), std::end(g_priority_list), nullptr);
      return close_chain();
    case 6:
      priority_mode = kPriorityView;
      menu->child = menu_priority_items(nullptr, 0);
      break;
    default: break;
  }
  return menu;
}

PopupMenu* menu_priority_bulk(PopupMenu* menu, int item) {
  if (!menu) {
    g_bulk_result = 0;
    const std::string text = (bulk_mode == kBulkRemove ? "Remove All" : "Add All") +
                             std::string("|-|Hostile|Neutral|Friendly|Race@|Caste@|Class@");
    return menu_open(menu_priority_bulk, &g_bulk_result, text);
  }
  // The first three items act at once. The other three open a narrower menu and leave bulk_mode
  // set for it.
  switch (item) {
    case kHostile:
    case kNeutral:
    case kFriendly:
      bulk_apply([item](const SpaceObject* o) { return has_hostility(o, item); });
      return nullptr;
    case 4: menu->child = menu_priority_race(nullptr, 0); break;
    case 5: menu->child = menu_priority_caste(nullptr, 0); break;
    case 6: menu->child = menu_priority_class(nullptr, 0); break;
    default: break;
  }
  return menu;
}

PopupMenu* menu_priority_race(PopupMenu* menu, int item) {
  if (!menu) {
    g_race_result = 0;
    std::string text = bulk_title();
    for (int race = 0; race < kBulkRaces; ++race) text += "|" + menu_entry_text(race_name(race));
    return menu_open(menu_priority_race, &g_race_result, text);
  }
  if (item < 1) return menu;
  // The race is copied into the test: item 1 matches race 0, item 14 race 13.
  bulk_apply([race = item - 1](const SpaceObject* o) { return o->race == race; });
  return nullptr;
}

PopupMenu* menu_priority_caste(PopupMenu* menu, int item) {
  if (!menu) {
    g_caste_result = 0;
    std::string text = bulk_title();
    for (int caste = 0; caste < kBulkCastes; ++caste) text += "|" + menu_entry_text(caste_name(caste));
    return menu_open(menu_priority_caste, &g_caste_result, text);
  }
  if (item < 1) return menu;
  bulk_apply([caste = item - 1](const SpaceObject* o) { return o->caste == caste; });
  return nullptr;
}

PopupMenu* menu_priority_class(PopupMenu* menu, int item) {
  if (!menu) {
    g_class_result = 0;
    std::string text = bulk_title();
    // The order must match kBulkClassTypes, since only the line's position selects the type.
    for (const char* token : {translate("MENU_GEN_CARRIERS"), translate("MENU_GEN_CRUISERS"),
                              translate("MENU_GEN_FIGHTERS"), translate("MENU_GEN_TRANSPORTS"),
                              translate("MENU_GEN_SHUTTLES")})
      text += "|" + menu_entry_text(token);
    return menu_open(menu_priority_class, &g_class_result, text);
  }
  if (item < 1) return menu;
  // Item 1 gives 24 and item 5 gives 20; the bound keeps a larger item from reading past the
  // table.
  const int type = item <= static_cast<int>(std::size(kBulkClassTypes)) ? kBulkClassTypes[item - 1] : -1;
  bulk_apply([type](const SpaceObject* o) {
    // The list may also hold objects that are not dynamic, so this test must come before the cast.
    return object_is_dynamic(o) && object_class_type(static_cast<const DynamicObject*>(o)) == type;
  });
  return nullptr;
}
