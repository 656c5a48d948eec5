// The hyperspace destination chooser: a quadrant, then one of its systems, then one of that
// system's locales, over the regions of space in the order of the region array. The pick of a
// locale closes every menu and carries out the pending order with it as the jump region.
#include <cstring>
#include <string>

#include "cockpit/cockpit.h"
#include "menus/menu_orders.h"
#include "menus/menuprocs.h"
#include "shell/language.h"
#include "world/objects.h"
#include "world/regions.h"

namespace {

constexpr int kHsdQuadrants = 8;
constexpr int kHsdSystems = 20;
constexpr int kHsdLocales = 24;

const char* g_hsd_quadrant_names[kHsdQuadrants];
int g_hsd_quadrant_count = 0;
const char* g_hsd_system_names[kHsdSystems];
int g_hsd_system_count = 0;
// The regions themselves, not their shown names: the shown name lives in a buffer that the
// next name overwrites.
RegionRecord* g_hsd_locales[kHsdLocales];
int g_hsd_locale_count = 0;

int g_hsd_quadrant_result = 0;
int g_hsd_system_result = 0;
int g_hsd_locale_result = 0;

bool same_name(const char* a, const char* b) { return a && b && std::strcmp(a, b) == 0; }

// Whole names: a name that only contains an earlier one is a place of its own.
bool listed(const char* const* names, int count, const char* name) {
  for (int i = 0; i < count; ++i)
    if (same_name(names[i], name)) return true;
  return false;
}

template <class Visit>
void each_space_region(Visit visit) {
  for (int i = 0; i < g_region_count; ++i)
    if (g_regions[i].surface_kind == 0) visit(g_regions[i]);
}

// The title and the names stand as one line each: a separator inside a language text (or a
// missing token's own name) would add lines and shift every pick onto the wrong place.
std::string title(const char* text) { return menu_entry_text(text) + "|-"; }

}  // namespace

PopupMenu* menu_hsd_quadrant(PopupMenu* menu, int item) {
  if (!menu) {
    std::string text = title(translate("MENU_HSD_QUADRANT"));
    g_hsd_quadrant_count = 0;
    each_space_region([&](const RegionRecord& r) {
      const char* name = r.quadrant_name;
      if (g_hsd_quadrant_count == kHsdQuadrants || !name || !*name ||
          listed(g_hsd_quadrant_names, g_hsd_quadrant_count, name))
        return;
      g_hsd_quadrant_names[g_hsd_quadrant_count++] = name;
      text += "|" + menu_entry_text(name) + "@";
    });
    return menu_open(menu_hsd_quadrant, &g_hsd_quadrant_result, text);
  }
  if (item >= 1 && item <= g_hsd_quadrant_count) {
    hsd_quadrant = g_hsd_quadrant_names[item - 1];
    menu->child = menu_hsd_system(nullptr, 0);
  }
  return menu;
}

PopupMenu* menu_hsd_system(PopupMenu* menu, int item) {
  if (!menu) {
    std::string text = title(translate("MENU_HSD_SYSTEM"));
    g_hsd_system_count = 0;
    each_space_region([&](const RegionRecord& r) {
      const char* name = r.system_name;
      if (g_hsd_system_count == kHsdSystems || !same_name(r.quadrant_name, hsd_quadrant) || !name || !*name ||
          listed(g_hsd_system_names, g_hsd_system_count, name))
        return;
      g_hsd_system_names[g_hsd_system_count++] = name;
      text += "|" + menu_entry_text(name) + "@";
    });
    return menu_open(menu_hsd_system, &g_hsd_system_result, text);
  }
  if (item >= 1 && item <= g_hsd_system_count) {
    hsd_system = g_hsd_system_names[item - 1];
    menu->child = menu_hsd_locale(nullptr, 0);
  }
  return menu;
}

PopupMenu* menu_hsd_locale(PopupMenu* menu, int item) {
  if (!menu) {
    std::string text = title(translate("MENU_HSD_LOCALE"));
    g_hsd_locale_count = 0;
    each_space_region([&](RegionRecord& r) {
      if (g_hsd_locale_count == kHsdLocales || !same_name(r.quadrant_name, hsd_quadrant) ||
          !same_name(r.system_name, hsd_system))
        return;
      const char* shown = name_without_z(region_name(&r));
      if (!*shown) return;
      g_hsd_locales[g_hsd_locale_count++] = &r;
      text += "|" + menu_entry_text(shown);
    });
    return menu_open(menu_hsd_locale, &g_hsd_locale_result, text);
  }
  if (item < 1 || item > g_hsd_locale_count) return menu;
  // Every menu closes first, so a menu the order opens starts a chain of its own.
  close_all_menus();
  hyperjump_region = g_hsd_locales[item - 1];
  return order_execute();
}
