// MAIN over the starter world: the press on no bridge button that opens it, each item's effect
// (the system keys, the mission page, the save screen, the end of the flight), and the target's
// menu that MAIN item 2 opens beside it.
#include <gtest/gtest.h>

#include "cockpit/cockpit.h"
#include "cockpit/left_display.h"
#include "i32/input.h"
#include "menus/cockpit_click.h"
#include "menus/menu_orders.h"
#include "menus/menuprocs.h"
#include "menus/popup_menu.h"
#include "render/scene.h"
#include "ship/screennumbers.h"
#include "shell/keys.h"
#include "shell/mainloop.h"
#include "shell/startup.h"
#include "tests/game/menus/menu_fixture.h"
#include "world/object_info.h"

namespace {

// Most tests call a menu procedure directly: a null menu with item 0 builds the menu, and the same
// menu with a number acts as a pick of that item. The effect is then read from globals: the menu
// chain, the key ring, the active screen, the loop's exit code and the ship's left display. The
// first test goes through the pointer and cockpit_click instead. SetUp makes the capital ship the
// current craft and saves the display fields that the mission item rewrites; TearDown puts them
// back before the base fixture shuts down.
class MainMenu : public MenuWorld {
 protected:
  void SetUp() override {
    MenuWorld::SetUp();
    g_loop_exit = kLoopRuns;
    g_selected_object = nullptr;
    saved_current_ = g_current_craft;
    saved_page_ = ship_craft_->left_page;
    saved_display_on_ = ship_craft_->left_display_on;
    g_current_craft = ship_craft_;
  }
  void TearDown() override {
    close_all_menus();
    g_loop_exit = kLoopRuns;
    g_selected_object = nullptr;
    g_current_craft = saved_current_;
    ship_craft_->left_page = saved_page_;
    ship_craft_->left_display_on = saved_display_on_;
    ship_craft_->hud_target = nullptr;
    MenuWorld::TearDown();
  }
  CraftRecord* saved_current_ = nullptr;
  uint8_t saved_page_ = 0;
  uint8_t saved_display_on_ = 0;
  static PopupMenu* open_main() {
    PopupMenu* main = menu_main(nullptr, 0);
    EXPECT_EQ(g_menu_chain, main);
    return main;
  }
};

TEST_F(MainMenu, APressOnNoBridgeButtonOpensItAndHoldsTheWorld) {
  // Nonzero leftovers of an earlier launch choice, so the zeros checked below can come only from
  // the press.
  pending_launch = 7;
  from_tacops = 1;
  g_mouse_pos[0] = 300;
  g_mouse_pos[1] = 100;
  g_mouse_buttons = 1;
  cockpit_click();
  ASSERT_NE(g_menu_chain, nullptr);
  EXPECT_EQ(g_menu_chain->proc, menu_main);
  EXPECT_EQ(g_hold, 1);
  EXPECT_EQ(pending_launch, 0);
  EXPECT_EQ(from_tacops, 0);
}

TEST_F(MainMenu, SystemsItemsInjectTheirKeysAndClose) {
  // Indexed by item - 1: item 4 must inject keys[3], which is 249.
  const int keys[] = {231, 225, 218, 249, 220, 219, 250, 246, 224};
  for (int item = 1; item <= 9; ++item) {
    // MAIN is built anew on each pass, because the pick before it closed the whole chain.
    PopupMenu* main = open_main();
    menu_main(main, 3);
    ASSERT_NE(main->child, nullptr);
    EXPECT_EQ(main->child->proc, menu_systems);
    menu_systems(main->child, item);
    EXPECT_EQ(g_menu_chain, nullptr) << item;
    EXPECT_EQ(next_key(), keys[item - 1]) << item;
    // An empty ring after one read proves that the item queued a single key.
    EXPECT_EQ(next_key(), 0);
  }
  // Past the last line the menu stays.
  PopupMenu* main = open_main();
  menu_main(main, 3);
  menu_systems(main->child, 10);
  EXPECT_NE(main->child, nullptr);
  EXPECT_EQ(next_key(), 0);
}

TEST_F(MainMenu, MissionShowsTheStatusPageOrAsksForTheScenarioStatus) {
  // Another page with the display off, so both changes below have to come from the pick.
  ship_craft_->left_page = kLeftPageCargo;
  ship_craft_->left_display_on = 0;
  PopupMenu* main = open_main();
  menu_main(main, 4);
  ASSERT_NE(main->child, nullptr);
  menu_mission(main->child, 1);
  EXPECT_EQ(g_menu_chain, nullptr);
  EXPECT_EQ(ship_craft_->left_page, kLeftPageCareer);
  EXPECT_EQ(ship_craft_->left_display_on, 1);
  EXPECT_EQ(next_key(), 0);
  main = open_main();
  menu_main(main, 4);
  menu_mission(main->child, 2);
  EXPECT_EQ(g_menu_chain, nullptr);
  EXPECT_EQ(next_key(), 646);
}

TEST_F(MainMenu, SaveAndEndOfFlightClose) {
  // Item 5 switches the active screen, so it is kept here and put back before item 6 is tried.
  const int16_t screen = g_active_screen;
  menu_main(open_main(), 5);
  EXPECT_EQ(g_menu_chain, nullptr);
  EXPECT_EQ(g_active_screen, kScreenSave);
  EXPECT_EQ(g_loop_exit, kLoopRuns);
  g_active_screen = screen;
  menu_main(open_main(), 6);
  EXPECT_EQ(g_menu_chain, nullptr);
  EXPECT_EQ(g_loop_exit, kLoopEndGame);
  // Any other item leaves MAIN open.
  PopupMenu* main = open_main();
  menu_main(main, 7);
  EXPECT_EQ(g_menu_chain, main);
  EXPECT_EQ(main->child, nullptr);
}

TEST_F(MainMenu, TheTargetItemSelectsTheTargetOrClosesWithoutOne) {
  // With no target, item 2 has nothing to select and closes MAIN instead of opening a child.
  ship_craft_->hud_target = nullptr;
  menu_main(open_main(), 2);
  EXPECT_EQ(g_menu_chain, nullptr);
  // Outside the fleet the headquarters takes no orders: its own lines open beside MAIN.
  DynamicObject* hq = earth_->objects;
  ship_craft_->hud_target = hq;
  PopupMenu* main = open_main();
  menu_main(main, 2);
  EXPECT_EQ(g_selected_object, hq);
  EXPECT_EQ(g_menu_chain, main);
  ASSERT_NE(main->child, nullptr);
  EXPECT_EQ(main->child->proc, menu_selected_object);
  EXPECT_EQ(g_hold, 1);
  ship_craft_->hud_target = nullptr;
}

}  // namespace
