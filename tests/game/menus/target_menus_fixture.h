// Shared by the tests of the target choosers, the priority list's menus and the probe menu: the
// starter world with the menu texts these menus read, empty object lists and order context,
// and helpers to read a menu's selectable lines and pick one of them by its number.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "gfx/palette.h"
#include "menus/menu_orders.h"
#include "menus/menu_targets.h"
#include "menus/menuprocs.h"
#include "menus/menus.h"
#include "menus/tacops.h"
#include "shell/language.h"
#include "tests/game/menus/menu_fixture.h"
#include "world/craft.h"
#include "world/launchers.h"
#include "world/names.h"
#include "world/object_info.h"

inline constexpr char kTargetMenuTexts[] =
    "MENU_TARGETS TARGETS IN %s|-|PLANETS@|MOONS@|NAV POINTS@|HAZARDS@|FRIENDLY@|ENEMY@|DISABLED@|THREATS@|"
    "TRACTOR@|FATAL@|SOS@|OTHER@\n"
    "MENU_TAC_TARGETS TARGETS IN %s|-|FRIENDLY@|ENEMY@|DISABLED@|THREATS@|TRACTOR@|FATAL@|SOS@|OTHER@\n"
    "MENU_TC_PLANET PLANET\n"
    "MENU_TC_ENEMY ENEMY\n"
    "MENU_TC_FRIENDLY FRIENDLY\n"
    "MENU_TC_NAVIGATION NAV POINT\n"
    "MENU_GEN_CARGO CARGO\n"
    "MENU_GEN_OBJECTS OBJECTS IN\n"
    "MENU_GEN_PROBE PROBE\n"
    "MENU_GEN_IN IN\n"
    "MENU_GEN_LAUNCH LAUNCH\n"
    "MENU_GEN_ZOOM_BACK ZOOM BACK\n"
    "MENU_GEN_JUMP_AT JUMP AT\n"
    "MENU_GEN_NORMAL NORMAL\n"
    "MENU_GEN_SILENT SILENT\n"
    "MENU_GEN_DETACH DETACH\n"
    "MENU_VIEW_PROBE_R VIEW PROBE REGION\n"
    "MENU_VIEW_LOCAL_R VIEW LOCAL REGION\n"
    "MENU_DETACH_CONFIRM DETACH PROBE?|-|YES|NO\n"
    "MENU_GEN_CARRIERS CARRIERS\n"
    "MENU_GEN_CRUISERS CRUISERS\n"
    "MENU_GEN_FIGHTERS FIGHTERS\n"
    "MENU_GEN_TRANSPORTS TRANSPORTS\n"
    "MENU_GEN_SHUTTLES SHUTTLES\n"
    "MENU_GEN_ORDERS_FOR ORDERS FOR\n"
    "INFO_R_MIX Mixed\nINFO_R_TER Terran\nINFO_R_ZER Zeratha\nINFO_U_MIL Military\nINFO_U_RAI Raider\n";

class TargetMenus : public MenuWorld {
 protected:
  void SetUp() override {
    MenuWorld::SetUp();
    palette_faded_ = g_palette_faded;
    tacops_reset();
    load_texts(kTargetMenuTexts);
    clear_recent_lists();
    menu_order_context_clear();
    bulk_mode = 0;
    g_selected_object = nullptr;
    g_current_craft = ship_craft_;
    ship_craft_->race = kOurRace;
    ship_craft_->radar_filter = kRadarFilterDefault | kRadarFilterSpace;  // as the radar sets it in space
    g_radar_count = -1;
    for (SpaceObject*& o : g_category_objects) o = nullptr;
  }
  void TearDown() override {
    close_all_menus();
    language_clear();
    race_names_init();
    caste_names_init();
    clear_recent_lists();
    menu_order_context_clear();
    bulk_mode = 0;
    g_selected_object = nullptr;
    g_view_region = nullptr;
    for (SpaceObject*& o : g_category_objects) o = nullptr;
    // A pick that showed a region entered the map and faded the palette out.
    tacops_reset();
    g_palette_faded = palette_faded_;
    MenuWorld::TearDown();
  }
  static void load_texts(const char* texts) {
    language_clear();
    FILE* f = fmemopen(const_cast<char*>(texts), std::char_traits<char>::length(texts), "rb");
    ASSERT_NE(f, nullptr);
    language_load_stream(f);
    std::fclose(f);
    race_names_init();
    caste_names_init();
  }
  // The menu's selectable lines, in order (what the pick numbers count).
  static std::vector<std::string> lines(const PopupMenu* m) {
    std::vector<std::string> list;
    for (int i = 0; m && i < m->count; ++i)
      if (m->items[static_cast<size_t>(i)].kind == kMenuItemSelectable) list.push_back(m->items[static_cast<size_t>(i)].text);
    return list;
  }
  static std::string title(const PopupMenu* m) { return m && m->count ? m->items[0].text : ""; }
  // Picks the n-th selectable line of the menu through the engine (the result variable is
  // stored, the procedure runs); a press on a menu closes its child first, as the engine does.
  static void pick_item(PopupMenu* m, int n) {
    ASSERT_NE(m, nullptr);
    delete m->child;
    int ordinal = 0;
    for (int i = 0; i < m->count; ++i) {
      const MenuItem& item = m->items[static_cast<size_t>(i)];
      if (item.kind != kMenuItemSelectable || ++ordinal != n) continue;
      g_menu_current = m;
      g_menu_armed = 1;
      m->pressed_number = item.number;
      m->HandleMouse(1);
      return;
    }
    FAIL() << "no item " << n;
  }
  // The line of the current item (what opens under the pointer).
  static std::string current(const PopupMenu* m) {
    return m && m->current_item >= 0 ? m->items[static_cast<size_t>(m->current_item)].text : "";
  }
  // A ship flying in EARTHZ of the race (and caste when given).
  DynamicObject* ship_of(int race, const char* cls = "STINGRAY", int caste = -1) {
    DynamicObject* o = flying(earth_, cls, Vec3{400000 + 1000 * made_, 200000, 0});
    ++made_;
    o->race = static_cast<uint8_t>(race);
    o->scan_progress = kScanComplete;  // scanned through: the radar shows its colour
    if (caste >= 0) o->caste = static_cast<uint8_t>(caste);
    return o;
  }
  int made_ = 0;
  int palette_faded_ = 0;
};
