// The cockpit click over the starter world: the button tables (the HUD-hidden shifts, the HSD
// button only while the drive is ready, the side bar), the press that opens the hyperspace
// destination chooser and its picks down to a jump, the hover highlight and panel reveal, the
// hovered craft's status panel, and the question that blocks every click.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "cockpit/cockpit.h"
#include "cockpit/layouts.h"
#include "gfx/framebuffer.h"
#include "i32/input.h"
#include "menus/cockpit_click.h"
#include "menus/menu_orders.h"
#include "menus/menuprocs.h"
#include "menus/popup_menu.h"
#include "render/scene.h"
#include "shell/keys.h"
#include "shell/mainloop.h"
#include "tests/game/menus/menu_fixture.h"
#include "world/launchers.h"

namespace {

constexpr int kItemHsd = 331;

class CockpitClick : public MenuWorld {
 protected:
  void SetUp() override {
    MenuWorld::SetUp();
    g_comms_flash = 0;
    g_lamp_bits = 0;
    for (int32_t& t : g_lamp_timers) t = 0;
    g_player_ship->item_counts[kItemHsd] = 1;
  }
  void TearDown() override {
    delete g_panel_menu;
    g_panel_menu = nullptr;
    MenuWorld::TearDown();
  }
  static int hotspot_id(int x, int y) {
    const CockpitHotspot* h = cockpit_hotspot_at(x, y);
    return h ? h->id : 0;
  }
};

TEST_F(CockpitClick, ButtonTables) {
  struct Case {
    int view;
    int hidden;
    int x, y;
    int id;
  };
  const Case cases[] = {
      {kViewBridge, 0, 20, 256, 51},  {kViewBridge, 0, 5, 200, 1},    {kViewBridge, 0, 630, 131, 10},
      {kViewBridge, 0, 300, 3, 45},   {kViewBridge, 0, 100, 330, 23}, {kViewBridge, 0, 300, 479, 24},
      {kViewBridge, 0, 320, 125, 28}, {kViewBridge, 0, 300, 100, 0},
      // The HUD-hidden layout: buttons 22 lower, the lower areas starting 18 lower.
      {kViewBridge, 1, 20, 256, 0},   {kViewBridge, 1, 20, 278, 51},  {kViewBridge, 1, 100, 330, 0},
      {kViewBridge, 1, 100, 342, 23}, {kViewBridge, 1, 300, 3, 45},
      // The side bar, whatever the craft.
      {kViewTacticalMap, 0, 610, 61, 50}, {kViewTacticalMap, 0, 610, 115, 47}, {kViewTacticalMap, 0, 610, 121, 10},
      {kViewTacticalMap, 0, 639, 271, 22}, {kViewTacticalMap, 0, 600, 277, 35}, {kViewTacticalMap, 0, 610, 385, 44},
      {kViewTacticalMap, 0, 610, 403, 51}, {kViewTacticalMap, 0, 20, 256, 0}, {kViewTacticalMap, 0, 5, 475, 45},
  };
  for (const Case& c : cases) {
    g_view_state = c.view;
    g_hud_hidden = c.hidden;
    EXPECT_EQ(hotspot_id(c.x, c.y), c.id) << c.view << " hidden " << c.hidden << " at " << c.x << "," << c.y;
  }
  g_view_state = kViewBridge;
  g_hud_hidden = 0;
  // Bottom first, as the map's side panel lays the buttons out again.
  const auto bar = sidebar_hotspots();
  std::vector<int> ids;
  for (const CockpitHotspot& h : bar) ids.push_back(h.id);
  const std::vector<int> expected = {51, 44, 43, 42, 41, 40, 39, 38, 37, 36, 35, 22, 21, 20, 19, 18,
                                     17, 16, 15, 14, 13, 12, 11, 10, 47, 48, 46, 49, 50, 45};
  EXPECT_EQ(ids, expected);
  // The HSD button counts only while the drive can be used.
  g_player_ship->item_counts[kItemHsd] = 0;
  EXPECT_EQ(hotspot_id(20, 256), 0);
  g_player_ship->item_counts[kItemHsd] = 1;
  // An interceptor has the commlink strip alone.
  g_current_craft = &g_craft[1];
  g_craft[1].kind_interceptor = 1;
  EXPECT_EQ(hotspot_id(20, 256), 0);
  EXPECT_EQ(hotspot_id(20, 475), 45);
  g_craft[1].kind_interceptor = 0;
}

// Without a language file the titles are the tokens, kept whole as one line each.
TEST_F(CockpitClick, TheHsdButtonOpensTheChooserAndALocaleJumpsTheShip) {
  click(20, 256);
  ASSERT_NE(g_menu_chain, nullptr);
  EXPECT_EQ(g_hold, 1);
  EXPECT_EQ(pending_order, kPendingPlayerHyperjump);
  EXPECT_EQ(order_objects[0], ship_craft_);
  EXPECT_EQ(hyperjump_region, nullptr);
  EXPECT_EQ(texts(g_menu_chain), (std::vector<std::string>{"MENU HSD QUADRANT", "", "VOID", "ALPHA", "BETA"}));
  EXPECT_EQ(g_menu_chain->items[3].submenu_mark, 1);
  pick("ALPHA");
  ASSERT_NE(g_menu_chain->child, nullptr);
  EXPECT_STREQ(hsd_quadrant, "ALPHA");
  EXPECT_EQ(texts(g_menu_chain->child), (std::vector<std::string>{"MENU HSD SYSTEM", "", "SOL"}));
  pick("SOL");
  ASSERT_NE(last_menu(), g_menu_chain->child);
  EXPECT_EQ(texts(last_menu()), (std::vector<std::string>{"MENU HSD LOCALE", "", "EARTH", "MARS"}));
  pick("MARS");
  EXPECT_EQ(g_menu_chain, nullptr);
  EXPECT_EQ(g_hold, 0);
  EXPECT_EQ(hyperjump_region, mars_);
  EXPECT_EQ(order_objects[0], nullptr) << "the order ran and let its objects go";
  EXPECT_EQ(ship_craft_->region, mars_) << "the ship jumped";
}

TEST_F(CockpitClick, OnTheMapHsdViewsARegionAndAPressOnNoButtonOpensNothing) {
  g_view_state = kViewTacticalMap;
  click(610, 400);
  ASSERT_NE(g_menu_chain, nullptr);
  EXPECT_EQ(pending_order, kPendingViewRegion);
  close_all_menus();
  click(300, 200);
  EXPECT_EQ(g_menu_chain, nullptr);
  EXPECT_EQ(g_hold, 0);
}

TEST_F(CockpitClick, APressOutsideClosesTheChainWithoutOpeningTheButtonBelow) {
  click(20, 256);
  ASSERT_NE(g_menu_chain, nullptr);
  frame(630, 134, 1);  // button 10, outside the chooser
  EXPECT_EQ(g_menu_chain, nullptr);
  EXPECT_EQ(g_hold, 0);
  EXPECT_EQ(g_cockpit_redraw, 1);
  frame(630, 134, 0);
  frame(20, 256, 1);
  EXPECT_NE(g_menu_chain, nullptr) << "the next press opens again";
}

TEST_F(CockpitClick, AQuestionBlocksEveryClick) {
  g_pending_question = 1;
  click(20, 256);
  EXPECT_EQ(g_menu_chain, nullptr);
  frame(630, 134, 0);
  EXPECT_EQ(g_panel_menu, nullptr);
  EXPECT_EQ(g_lamp_bits, 0);
}

TEST_F(CockpitClick, KeysAndTheAiControlButton) {
  click(20, 226);  // id 5
  click(20, 241);  // id 6
  click(20, 286);  // id 8
  click(400, 303);  // id 26
  EXPECT_EQ(next_key(), 18);
  EXPECT_EQ(next_key(), 20);
  EXPECT_EQ(next_key(), 30);
  EXPECT_EQ(next_key(), 146);
  ship_craft_->control_mode = 0;
  click(40, 286);  // id 9
  EXPECT_EQ(ship_craft_->control_mode, 3) << "AI control takes the autopilot along";
  click(40, 286);
  EXPECT_EQ(ship_craft_->control_mode, 1);
}

TEST_F(CockpitClick, HoveringRevealsAHiddenPanelFor750Ms) {
  ship_craft_->hud_style_776 = 0;  // craft list and system column hidden, centre shown
  frame(630, 134, 0);              // button 10: the craft list
  EXPECT_EQ(g_lamp_bits, 1);
  EXPECT_EQ(g_lamp_timers[0], kPanelRevealMs);
  frame(20, 151, 0);  // button 2: the system column
  EXPECT_EQ(g_lamp_bits, 3);
  EXPECT_EQ(g_lamp_timers[1], kPanelRevealMs);
  frame(400, 303, 0);  // button 26: the centre is shown already
  EXPECT_EQ(g_lamp_bits, 3);
  ship_craft_->hud_style_776 = 4 | 1;  // centre hidden, craft list shown
  g_lamp_bits = 0;
  frame(400, 303, 0);
  EXPECT_EQ(g_lamp_bits, 4);
  frame(630, 134, 0);
  EXPECT_EQ(g_lamp_bits, 4) << "the craft list is shown already";
  // The commlink strip flags the comms window.
  frame(300, 3, 0);
  EXPECT_EQ(g_comms_flash, 1);
}

TEST_F(CockpitClick, TheHoveredCraftsStatusPanel) {
  ship_craft_->weapon_energy = 15000;
  ship_craft_->weapon_selection = 3;
  ship_craft_->p_key_mode = 1;
  ship_craft_->armed = 1;
  ship_craft_->jump_timer = ship_craft_->object_class->jump_time_ms / 4;
  ship_craft_->cloak_level = 0;
  ship_craft_->sun_power = 37;
  ship_craft_->energy_pool = 8192;
  const CockpitHotspot* button = cockpit_hotspot_at(630, 134);
  ASSERT_NE(button, nullptr);
  status_panel(*button);
  ASSERT_NE(g_panel_menu, nullptr);
  EXPECT_EQ(g_menu_chain, nullptr) << "the panel stays out of the chain";
  EXPECT_EQ(g_hold, 0);
  const std::vector<std::string> lines = texts(g_panel_menu);
  auto has = [&](const std::string& line) {
    for (const std::string& l : lines)
      if (l == line) return true;
    return false;
  };
  EXPECT_EQ(lines[0], std::string(object_name(ship_craft_)) + " Status");
  EXPECT_TRUE(has("Location: EARTH"));
  EXPECT_TRUE(has("HEADING " + std::to_string(cockpit_heading(ship_craft_->placement))));
  // SRE is the solar charge level, not the energy pool's share (25 %).
  const int fuel = bridge_fuel_level(g_player_ship->ItemCount(kItemFuel), ship_craft_->drive_energy);
  char reactors[64];
  std::snprintf(reactors, sizeof reactors, "SRE: 037%%\tNRE: %03d%%\tENGINE: %03d%%", fuel,
                g_player_ship->System(40)->Condition());  // the engine
  EXPECT_TRUE(has(reactors)) << reactors;
  EXPECT_TRUE(has("WEA: ON\tPTA: ON\tIOD: 050%"));
  EXPECT_TRUE(has("EMD: OFF\tTRB: OFF\tCLOAK: --:--"));
  EXPECT_TRUE(has("HJ: 075%\tSPD: " + [] {
                char s[8];
                std::snprintf(s, sizeof s, "%04d", g_craft[0].launch_speed);
                return std::string(s);
              }() + "\t "));
  delete g_panel_menu;
  g_panel_menu = nullptr;

  // Cloaked with items left: minutes and seconds, the colon blinking.
  ship_craft_->cloak_level = 127;
  ship_craft_->cloak_timer = 500;
  g_player_ship->item_counts[kItemCloakUnit] = 2;
  g_slow_blink = 1;
  status_panel(*button);
  EXPECT_EQ(texts(g_panel_menu)[texts(g_panel_menu).size() - 2], "EMD: OFF\tTRB: OFF\tCLOAK: 00$12");
  delete g_panel_menu;
  g_panel_menu = nullptr;
  g_slow_blink = 0;

  // A docked craft's button shows no panel; with a menu open, hovering only highlights.
  frame(630, 147, 0);  // button 11, interceptor 1 aboard
  EXPECT_EQ(g_panel_menu, nullptr);
  click(20, 256);
  frame(630, 134, 0);
  EXPECT_EQ(g_panel_menu, nullptr);
  EXPECT_EQ(g_hold, 1);
}

TEST_F(CockpitClick, APanelFrameLeavesTheHoldAndTheRedrawClearsIt) {
  g_hold = 0;
  frame(630, 134, 0);
  EXPECT_EQ(g_panel_menu, nullptr) << "drawn and dropped in its frame";
  EXPECT_EQ(g_hold, 0);
  EXPECT_EQ(g_cockpit_redraw, 1);
}

TEST_F(CockpitClick, TheChooserListsWholeNamesOnce) {
  RegionRecord* xc1 = region_find("XC1Z");
  RegionRecord* centauri = region_find("CENTAURIZ");
  const char* xc1_quadrant = xc1->quadrant_name;
  const char* centauri_quadrant = centauri->quadrant_name;
  xc1->quadrant_name = "ALPH";  // a part of ALPHA: a quadrant of its own
  centauri->quadrant_name = "";
  menu_hsd_quadrant(nullptr, 0);
  EXPECT_EQ(texts(g_menu_chain), (std::vector<std::string>{"MENU HSD QUADRANT", "", "VOID", "ALPHA", "ALPH"}));
  close_all_menus();
  xc1->quadrant_name = xc1_quadrant;
  centauri->quadrant_name = centauri_quadrant;
}

// An object's line in a columned list: a colour prefix, then region, race, caste, name, order,
// target, a blank and the three values, ten columns with or without a target.
TEST_F(CockpitClick, ObjectListLines) {
  std::string text = "Objects";
  object_list_line(text, nullptr);
  EXPECT_EQ(text, "Objects");
  ship_craft_->target = nullptr;
  const int colour = radar_contact_colour(ship_craft_, 0) & 0xFF;
  object_list_line(text, ship_craft_);
  DynamicObject* hq = static_cast<DynamicObject*>(earth_->objects);
  ship_craft_->target = hq;
  object_list_line(text, ship_craft_);
  ship_craft_->race = 200;  // beyond the table: the bounded lookup's "---"
  object_list_line(text, ship_craft_);
  PopupMenu* menu = menu_build(nullptr, new PopupMenu(PopupMenu::Detached{}), text.c_str(), 100, 100, 1);
  ASSERT_EQ(menu->count, 4);
  for (int i = 1; i < 4; ++i) {
    const MenuItem& line = menu->items[static_cast<size_t>(i)];
    ASSERT_EQ(line.columns, 10) << i;
    EXPECT_EQ(line.column_texts[0], "EARTH");
    EXPECT_EQ(line.column_texts[3], menu_entry_text(object_plain_name(ship_craft_)));
    EXPECT_EQ(line.column_texts[7], "SHE:" + std::to_string(ship_craft_->shield));
  }
  EXPECT_EQ(menu->items[1].column_texts[5], "");
  EXPECT_EQ(menu->items[2].column_texts[5], menu_entry_text(object_plain_name(hq)));
  EXPECT_EQ(menu->items[3].column_texts[1], "---");
  EXPECT_EQ(menu->items[1].colour, colour);
  delete menu;
}

// A docked shuttle without crew is handed over unlaunched; a craft that is neither docked nor
// out gives none, and so do slots that are no interceptor or shuttle.
TEST_F(CockpitClick, CraftMadeAvailable) {
  CraftRecord* shuttle = &g_craft[5];
  shuttle->status = kCraftStatusAboard;
  ASSERT_EQ(shuttle_crew_count(0), 0);
  EXPECT_EQ(craft_make_available(5), shuttle);
  EXPECT_EQ(shuttle->status, kCraftStatusAboard);
  shuttle->status = 3;  // neither aboard nor launched
  EXPECT_EQ(craft_make_available(5), nullptr);
  shuttle->status = kCraftStatusAboard;
  EXPECT_EQ(craft_make_available(0), nullptr);
  EXPECT_EQ(craft_make_available(9), nullptr);
  shuttle->crew_aboard[3] = 12;
  EXPECT_EQ(craft_person_aboard(shuttle, 12), 1);
  EXPECT_EQ(craft_person_aboard(shuttle, 13), 0);
  shuttle->crew_aboard[3] = kNoCrew;
}

}  // namespace
