// The target choosers: the target menu and the tactical one, the objects of a contact category,
// the recently observed and recently ordered objects, and the fleet orders that open the
// friendly objects of the region shown.
#include "menus/menu_targets.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "cockpit/cockpit.h"
#include "menus/cockpit_click.h"
#include "menus/menu_orders.h"
#include "menus/menu_lines.h"
#include "menus/menuprocs.h"
#include "menus/menus.h"
#include "shell/language.h"
#include "shell/mainloop.h"
#include "ship/reports.h"
#include "world/craft.h"
#include "world/dynamic.h"
#include "world/launchers.h"
#include "world/names.h"
#include "world/object_info.h"
#include "world/objects.h"
#include "world/regions.h"
#include "world/world.h"

SpaceObject* g_category_objects[kCategoryObjects] = {};

namespace {

int g_targets_result = 0;
int g_tac_targets_result = 0;
int g_category_result = 0;
int g_recent_observed_result = 0;
int g_recent_ordered_result = 0;
int g_fleet_result = 0;
// The fleet orders menu lists the reasons that block fleet command.
bool g_fleet_blocked = false;

// The target menu's language text gives the twelve category lines (codes 1-12); the tactical
// one's eight (friendly ... other, categories 4-11).
constexpr int kTargetCategoryLines = 12;
constexpr int kTacCategoryLines = 8;
constexpr int kTacFirstCategory = 4;

enum TargetCode : int32_t {
  kCodeRecentObserved = 13,
  kCodePriorityList = 14,
  kCodeNothing = 15,
  kCodeViewLocal = 16,
};

// A menu whose first lines come from a language text and whose later lines the program adds:
// the text's lines that have a meaning keep their place as code, the ones past them do
// nothing, and the added lines follow with their own codes.
struct TextAndAddedLines {
  int text_lines = 0;
  int meaningful = 0;
  ActionTable<4> added;
  int32_t Code(int item) const {
    if (item >= 1 && item <= text_lines) return item <= meaningful ? item : 0;
    return added.Code(item - text_lines);
  }
};
TextAndAddedLines g_target_lines;
TextAndAddedLines g_tac_target_lines;

// The places of the recent lists the lines show.
ActionTable<kRecentObjects> g_observed_lines;
ActionTable<kRecentObjects> g_ordered_lines;
int g_category_count = 0;

constexpr int kNavigationTypeBit = 0x2;
constexpr int kClassTypeCargo = 4;

// A category's language text; the tokens are named so that the sources' check finds them.
const char* category_text(int category) {
  switch (category) {
    case 0: return translate("MENU_TC_PLANET");
    case 1: return translate("MENU_TC_MOON");
    case 2: return translate("MENU_TC_NAVIGATION");
    case 3: return translate("MENU_TC_HAZARD");
    case 4: return translate("MENU_TC_FRIENDLY");
    case 5: return translate("MENU_TC_ENEMY");
    case 6: return translate("MENU_TC_DISABLED");
    case 7: return translate("MENU_TC_THREAT");
    case 8: return translate("MENU_TC_TRACTOR");
    case 9: return translate("MENU_TC_FATAL");
    case 10: return translate("MENU_TC_SOS");
    case 11: return translate("MENU_TC_OTHER");
    case 12: return translate("MENU_GEN_CARGO");
    default: return "";
  }
}

// The region's name as the titles show it: without its zone letter, one entry.
std::string shown_region(const RegionRecord* region) { return menu_entry_text(name_without_z(region_name(region))); }

// A navigation object's category by the type of its item: 0 planet, 1 moon, 2 navigation
// point, 3 anything else (a hazard).
int navigation_category(const SpaceObject* o) {
  switch (object_location_kind(o)) {
    case 1:
    case 3: return 0;
    case 2: return 1;
    case 4:
    case 5:
    case 6: return 2;
    default: return 3;
  }
}

bool category_matches(const RadarContact& contact, int category) {
  SpaceObject* o = contact.object;
  if (!o) return false;
  // A ship or a station goes by its colour whatever its class's flags: the capital ships' and
  // the stations' classes carry the navigation bit (the navigation display steps through
  // them), and as navigation objects without an item of their own they would be listed among
  // the hazards, never as friendly or enemy.
  const bool navigation = (object_type_flags(o) & kNavigationTypeBit) != 0 && !object_is_dynamic(o);
  if (category >= 0 && category <= 3) return navigation && navigation_category(o) == category;
  if (navigation) return false;
  const int colour = contact.colour;
  switch (category) {
    case 4: return colour == 10 || colour == 101;
    case 5: return colour == 4;
    case 6: return colour == 7;
    case 7: return colour == 15;
    case 8: return colour == 11;
    case 9: return colour == 14;
    case 10: return colour == 8;
    case 11: return colour == 9;
    case 12: return object_is_dynamic(o) && object_class_type(static_cast<DynamicObject*>(o)) == kClassTypeCargo;
    default: return false;
  }
}

bool passes_recent_filter(const SpaceObject* o, int filter) {
  if (!o) return false;
  if (filter == kRecentStatic) return !object_is_dynamic(o);
  if (filter == kRecentDynamic) return object_is_dynamic(o);
  return true;
}

// The title of a chooser from a language text with one "%s" for the region: the text stays
// text, whatever else it holds.
std::string region_title(const char* token_text) { return format_report(token_text, shown_region(order_region)); }

SpaceObject* place_object(SpaceObject* const* list, const ActionTable<kRecentObjects>& lines, int item) {
  const int place = item >= 1 && item <= lines.Built() ? lines.codes[item - 1] : -1;
  return place >= 0 && place < kRecentObjects ? list[place] : nullptr;
}

// A chooser's title and category lines from its language text; with something observed it
// opens at the recently observed line, the first one added after them.
std::string chooser_text(const char* token_text, TextAndAddedLines& lines, int categories, bool observed,
                         int* result) {
  std::string text = region_title(token_text);
  lines.text_lines = menu_text_items(text);
  lines.meaningful = std::min(lines.text_lines, categories);
  lines.added.Clear();
  if (observed) *result = lines.text_lines + 1;
  return text;
}

// The lines both choosers have: a category (the first of the chooser's categories for code 1),
// the recently observed objects and the priority list through the filter, and Nothing.
PopupMenu* chooser_pick(PopupMenu* menu, int32_t code, int categories, int first_category, int32_t filter) {
  if (code >= 1 && code <= categories) {
    target_category = first_category + code - 1;
    menu->child = menu_target_category(nullptr, 0);
    return menu;
  }
  switch (code) {
    case kCodeRecentObserved:
      recent_filter = filter;
      menu->child = menu_recent_observed(nullptr, 0);
      return menu;
    case kCodePriorityList:
      recent_filter = filter;
      priority_mode = kPriorityTarget;
      menu->child = menu_priority_items(nullptr, 0);
      return menu;
    case kCodeNothing: return order_without_target();
    default: return menu;
  }
}

}  // namespace

int recent_observed_any(int not_dynamic, int dynamic) {
  const int filter = not_dynamic ? kRecentStatic : dynamic ? kRecentDynamic : kRecentAll;
  return std::any_of(std::begin(g_recent_observed), std::end(g_recent_observed),
                     [filter](const SpaceObject* o) { return passes_recent_filter(o, filter); })
             ? 1
             : 0;
}

int recent_ordered_any() {
  return std::any_of(std::begin(g_recent_ordered), std::end(g_recent_ordered), [](const SpaceObject* o) { return o; })
             ? 1
             : 0;
}

int menu_text_items(const std::string& text) {
  PopupMenu counted{PopupMenu::Detached{}};
  menu_build(nullptr, &counted, text.c_str(), 0, 0, 1);
  int n = 0;
  for (int i = 0; i < counted.count; ++i) n += counted.items[static_cast<size_t>(i)].kind == kMenuItemSelectable;
  return n;
}

PopupMenu* choose_object(PopupMenu* menu, SpaceObject* object) {
  if (!object) return menu;
  order_target = object;
  if (PopupMenu* next = order_execute()) {
    menu->child = next;
    return menu;
  }
  order_target = nullptr;
  return close_chain();
}

PopupMenu* order_without_target() {
  close_all_menus();
  order_target = nullptr;
  order_execute();
  return nullptr;
}

PopupMenu* menu_targets(PopupMenu* menu, int item) {
  TextAndAddedLines& lines = g_target_lines;
  if (!menu) {
    std::string text = chooser_text(translate("MENU_TARGETS"), lines, kTargetCategoryLines, recent_observed_any(0, 0),
                                    &g_targets_result);
    lines.added.Add(text, "|-|Recently Observed@", kCodeRecentObserved);
    if (pending_order != kPendingLaunchRequest) lines.added.Add(text, "|Priority List@", kCodePriorityList);
    if (pending_order >= kPendingAttack && pending_order <= kPendingDeliverTo)
      lines.added.Add(text, "|Nothing (disable)", kCodeNothing);
    if (pending_order == kPendingZoomTo && g_current_craft && g_current_craft->region != g_view_region)
      lines.added.Add(text, "|VIEW LOCAL REGION", kCodeViewLocal);
    return menu_open(menu_targets, &g_targets_result, text);
  }
  const int32_t code = lines.Code(item);
  if (code != kCodeViewLocal) return chooser_pick(menu, code, kTargetCategoryLines, 0, kRecentAll);
  if (g_current_craft) show_region_on_map(g_current_craft->region);
  return close_chain();
}

PopupMenu* menu_tac_targets(PopupMenu* menu, int item) {
  TextAndAddedLines& lines = g_tac_target_lines;
  if (!menu) {
    std::string text = chooser_text(translate("MENU_TAC_TARGETS"), lines, kTacCategoryLines, recent_observed_any(0, 1),
                                    &g_tac_targets_result);
    lines.added.Add(text, "|-|Recently Observed", kCodeRecentObserved);
    lines.added.Add(text, "|Priority List@", kCodePriorityList);
    if (pending_order >= kPendingAttack && pending_order <= kPendingCollect)
      lines.added.Add(text, "|Nothing (Disable)", kCodeNothing);
    return menu_open(menu_tac_targets, &g_tac_targets_result, text);
  }
  return chooser_pick(menu, lines.Code(item), kTacCategoryLines, kTacFirstCategory, kRecentDynamic);
}

PopupMenu* menu_target_category(PopupMenu* menu, int item) {
  if (!menu) {
    g_category_result = 0;
    const int category = target_category;
    std::string text = menu_entry_text(category_text(category)) + " " +
                       menu_entry_text(translate("MENU_GEN_OBJECTS")) + " " + shown_region(order_region);
    std::fill(std::begin(g_category_objects), std::end(g_category_objects), nullptr);
    g_category_count = 0;
    radar_build_contacts(order_region);
    for (int n = 0; g_radar_contacts && n < g_radar_count && g_category_count < kCategoryObjects; ++n) {
      const RadarContact& contact = g_radar_contacts[n];
      if (!category_matches(contact, category) || order_goes_to(contact.object)) continue;
      g_category_objects[g_category_count++] = contact.object;
      object_list_line(text, contact.object);
    }
    return menu_open(menu_target_category, &g_category_result, text);
  }
  if (item < 1) return menu;
  return choose_object(menu, item <= g_category_count ? g_category_objects[item - 1] : nullptr);
}

PopupMenu* menu_recent_observed(PopupMenu* menu, int item) {
  if (!menu) {
    std::string text = "Recently Observed Objects|-";
    g_observed_lines.Clear();
    for (int place = 0; place < kRecentObjects; ++place) {
      SpaceObject* o = g_recent_observed[place];
      if (!passes_recent_filter(o, recent_filter) || order_goes_to(o)) continue;
      g_observed_lines.Mark(place);
      object_list_line(text, o);
    }
    return menu_open(menu_recent_observed, &g_recent_observed_result, text);
  }
  if (item < 1) return menu;
  return choose_object(menu, place_object(g_recent_observed, g_observed_lines, item));
}

PopupMenu* menu_recent_ordered(PopupMenu* menu, int item) {
  if (!menu) {
    std::string text = "Recently Ordered Objects|-";
    g_ordered_lines.Clear();
    for (int place = 0; place < kRecentObjects; ++place) {
      if (!g_recent_ordered[place]) continue;
      g_ordered_lines.Mark(place);
      object_list_line(text, g_recent_ordered[place]);
    }
    return menu_open(menu_recent_ordered, &g_recent_ordered_result, text);
  }
  SpaceObject* o = place_object(g_recent_ordered, g_ordered_lines, item);
  if (!o) return menu;
  from_tacops = 1;
  pending_launch = 0;
  g_selected_object = o;
  menu->child = menu_selected_object(nullptr, 0);
  return menu;
}

PopupMenu* menu_fleet_orders(PopupMenu* menu, int item) {
  if (!menu) {
    g_fleet_result = 0;
    g_fleet_blocked = g_fleet_reasons[0] != nullptr;
    std::string text;
    if (g_fleet_blocked) {
      for (const char* reason : g_fleet_reasons)
        if (reason) text += menu_entry_text(reason) + "|";
      text += "OK";
    } else {
      text = "Fleet Orders|-|Objects in region@";
      if (recent_ordered_any()) text += "|Recently Ordered@";
    }
    return menu_open(menu_fleet_orders, &g_fleet_result, text);
  }
  if (g_fleet_blocked) {
    return item == 1 || item == 2 ? close_chain() : menu;
  }
  if (item == 1) {
    pending_order = kPendingOrdersFor;
    target_category = 4;
    order_region = g_view_region;
    menu->child = menu_target_category(nullptr, 0);
  } else if (item == 2) {
    menu->child = menu_recent_ordered(nullptr, 0);
  }
  return menu;
}
