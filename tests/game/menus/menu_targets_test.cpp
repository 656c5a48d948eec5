// The target choosers over the starter world: the target menu's and the tactical chooser's line
// sets by pending order and their language texts, the categories of the contact list with
// their cap, the recent lists, and the fleet orders.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cockpit/cockpit.h"
#include "menus/menu_orders.h"
#include "menus/menu_targets.h"
#include "menus/menuprocs.h"
#include "menus/menus.h"
#include "tests/game/menus/target_menus_fixture.h"
#include "world/craft.h"
#include "world/orders.h"
#include "world/regions.h"
#include "world/world.h"

namespace {

using Lines = std::vector<std::string>;

class TargetChoosers : public TargetMenus {
 protected:
  // The lines a chooser adds after the ones of its language text.
  static Lines added_lines(const PopupMenu* m, size_t text_lines) {
    const Lines all = lines(m);
    return all.size() > text_lines ? Lines(all.begin() + static_cast<long>(text_lines), all.end()) : Lines{};
  }
  // The objects the category chooser listed.
  static std::vector<SpaceObject*> listed() {
    std::vector<SpaceObject*> list;
    for (SpaceObject* o : g_category_objects)
      if (o) list.push_back(o);
    return list;
  }
  static bool has(const std::vector<SpaceObject*>& list, const SpaceObject* o) {
    return std::find(list.begin(), list.end(), o) != list.end();
  }
  std::vector<SpaceObject*> category(int c) {
    close_all_menus();
    target_category = c;
    order_region = earth_;
    g_radar_count = -1;
    PopupMenu* m = menu_target_category(nullptr, 0);
    EXPECT_EQ(lines(m).size(), listed().size()) << c;
    return listed();
  }
};

TEST_F(TargetChoosers, TheTargetMenuLinesFollowThePendingOrder) {
  struct Row {
    int order;
    bool remote;  // the map shows another region than the craft's
    Lines added;
  } rows[] = {
      {kPendingFlyTo, false, {"Recently Observed", "Priority List"}},
      {kPendingJumpAt, false, {"Recently Observed", "Priority List"}},
      {kPendingAttack, false, {"Recently Observed", "Priority List", "Nothing (disable)"}},
      {kPendingEscort, false, {"Recently Observed", "Priority List", "Nothing (disable)"}},
      {kPendingDefend, false, {"Recently Observed", "Priority List", "Nothing (disable)"}},
      {kPendingTow, false, {"Recently Observed", "Priority List", "Nothing (disable)"}},
      {kPendingDeliverTo, false, {"Recently Observed", "Priority List", "Nothing (disable)"}},
      {kPendingCollect, false, {"Recently Observed", "Priority List"}},
      {kPendingLaunchRequest, false, {"Recently Observed"}},
      {kPendingZoomTo, false, {"Recently Observed", "Priority List"}},
      {kPendingZoomTo, true, {"Recently Observed", "Priority List", "VIEW LOCAL REGION"}},
      {kPendingAttack, true, {"Recently Observed", "Priority List", "Nothing (disable)"}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.order) + (r.remote ? " remote" : ""));
    pending_order = r.order;
    order_region = earth_;
    g_view_region = r.remote ? mars_ : earth_;
    PopupMenu* m = menu_targets(nullptr, 0);
    EXPECT_EQ(title(m), "TARGETS IN EARTH");
    ASSERT_GE(lines(m).size(), 12u);
    EXPECT_EQ(lines(m)[0], "PLANETS");
    EXPECT_EQ(lines(m)[11], "OTHER");
    EXPECT_EQ(added_lines(m, 12), r.added);
    close_all_menus();
  }
}

TEST_F(TargetChoosers, TheTargetMenuActsByLine) {
  DynamicObject* seen = ship_of(kHostileRace);
  // The menu opens at the last choice, or at the recent list once something was observed.
  pending_order = kPendingAttack;
  order_region = earth_;
  PopupMenu* m = menu_targets(nullptr, 0);
  pick_item(m, 6);  // ENEMY
  close_all_menus();
  m = menu_targets(nullptr, 0);
  EXPECT_EQ(current(m), "ENEMY");
  close_all_menus();
  object_list_push_front(kListRecentObserved, seen);
  m = menu_targets(nullptr, 0);
  EXPECT_EQ(current(m), "Recently Observed");

  pick_item(m, 6);
  ASSERT_NE(m->child, nullptr);
  EXPECT_EQ(target_category, 5);
  EXPECT_EQ(title(m->child), "ENEMY OBJECTS IN EARTH");
  pick_item(m, 13);
  EXPECT_EQ(title(m->child), "Recently Observed Objects");
  EXPECT_EQ(recent_filter, kRecentAll);
  pick_item(m, 14);
  EXPECT_EQ(title(m->child), "No Priority Items");
  EXPECT_EQ(priority_mode, kPriorityTarget);

  // Nothing: the order goes with no target.
  DynamicObject* fighter = ship_of(kOurRace, "NIGHTWING");
  order_objects[0] = fighter;
  order_object_count = 1;
  object_order_strike(fighter, seen);
  pick_item(m, 15);
  EXPECT_EQ(g_menu_chain, nullptr);
  EXPECT_EQ(g_hold, 0);
  EXPECT_EQ(fighter->target, nullptr) << "struck at nothing";

  // VIEW LOCAL REGION: the craft's region on a fresh map.
  pending_order = kPendingZoomTo;
  g_view_region = mars_;
  m = menu_targets(nullptr, 0);
  pick_item(m, 15);
  EXPECT_EQ(g_view_region, earth_);
  EXPECT_EQ(g_view_state, kViewTacticalMap);
  EXPECT_EQ(g_menu_chain, nullptr);
}

// The language text gives the title and the category lines: more lines than categories do
// nothing, fewer move the added lines up, and a '%' other than the one "%s" stays text.
TEST_F(TargetChoosers, TheMenusLanguageTextNeverShiftsTheAddedLines) {
  pending_order = kPendingAttack;
  order_region = earth_;
  load_texts(
      "MENU_TARGETS 100% %s %d|-|A@|B@|C@|D@|E@|F@|G@|H@|I@|J@|K@|L@|M@|N@\n"
      "MENU_TAC_TARGETS %s %s|-|A@|B@\n");
  PopupMenu* m = menu_targets(nullptr, 0);
  EXPECT_EQ(title(m), "100% EARTH %d");
  EXPECT_EQ(added_lines(m, 14), (Lines{"Recently Observed", "Priority List", "Nothing (disable)"}));
  pick_item(m, 13);  // the text's thirteenth line has no category
  EXPECT_EQ(m->child, nullptr);
  pick_item(m, 15);
  ASSERT_NE(m->child, nullptr);
  EXPECT_EQ(title(m->child), "Recently Observed Objects");
  close_all_menus();

  m = menu_tac_targets(nullptr, 0);
  EXPECT_EQ(title(m), "EARTH %s");
  EXPECT_EQ(added_lines(m, 2), (Lines{"Recently Observed", "Priority List", "Nothing (Disable)"}));
  pick_item(m, 3);
  ASSERT_NE(m->child, nullptr);
  EXPECT_EQ(title(m->child), "Recently Observed Objects");
}

TEST_F(TargetChoosers, TheTacticalChooserOffersNothingForOrdersThreeToEight) {
  for (int order = kPendingFlyTo; order <= kPendingZoomTo; ++order) {
    pending_order = order;
    order_region = earth_;
    PopupMenu* m = menu_tac_targets(nullptr, 0);
    ASSERT_EQ(lines(m).size(), order >= 3 && order <= 8 ? 11u : 10u) << order;
    EXPECT_EQ(lines(m)[8], "Recently Observed");
    EXPECT_EQ(lines(m)[9], "Priority List");
    close_all_menus();
  }
  // Categories 4-11 by line; recent and priority lists of dynamic objects.
  SpaceObject* planet = item(earth_, "EARTH")->static_object;
  object_list_push_front(kListRecentObserved, planet);
  pending_order = kPendingTow;
  PopupMenu* m = menu_tac_targets(nullptr, 0);
  pick_item(m, 3);
  close_all_menus();
  m = menu_tac_targets(nullptr, 0);
  EXPECT_EQ(current(m), "DISABLED") << "no dynamic object observed: the last choice";
  close_all_menus();
  DynamicObject* ship = ship_of(kHostileRace);
  object_list_push_front(kListRecentObserved, ship);
  m = menu_tac_targets(nullptr, 0);
  EXPECT_EQ(current(m), "Recently Observed");
  pick_item(m, 2);
  EXPECT_EQ(target_category, 5);
  pick_item(m, 8);
  EXPECT_EQ(target_category, 11);
  pick_item(m, 9);
  EXPECT_EQ(recent_filter, kRecentDynamic);
  EXPECT_EQ(lines(m->child).size(), 1u) << "the planet is filtered out";
  pick_item(m, 10);
  EXPECT_EQ(priority_mode, kPriorityTarget);
  EXPECT_EQ(recent_filter, kRecentDynamic);
}

TEST_F(TargetChoosers, CategoriesSortTheContactsByNavigationTypeAndColour) {
  DynamicObject* enemy = ship_of(kHostileRace);
  DynamicObject* friendly = ship_of(kOurRace, "NIGHTWING");
  DynamicObject* pod = ship_of(200);
  retype(pod, 4);
  SpaceObject* planet = item(earth_, "EARTH")->static_object;
  SpaceObject* gate = item(earth_, "GATE-MARS")->static_object;
  ASSERT_NE(planet, nullptr);
  ASSERT_NE(gate, nullptr);

  const auto planets = category(0);
  EXPECT_TRUE(has(planets, planet));
  EXPECT_FALSE(has(planets, gate));
  EXPECT_FALSE(has(planets, enemy));
  const auto navigation = category(2);
  EXPECT_TRUE(has(navigation, gate));
  EXPECT_FALSE(has(navigation, planet));
  const auto enemies = category(5);
  EXPECT_TRUE(has(enemies, enemy));
  EXPECT_FALSE(has(enemies, friendly));
  EXPECT_FALSE(has(enemies, gate));
  const auto friends = category(4);
  EXPECT_TRUE(has(friends, friendly));
  EXPECT_FALSE(has(friends, enemy));
  const auto cargo = category(12);
  EXPECT_EQ(cargo, std::vector<SpaceObject*>{pod});
  // Each listed object is a contact of its category's colour.
  for (SpaceObject* o : enemies) {
    for (int n = 0; n < g_radar_count; ++n) {
      if (g_radar_contacts[n].object == o) {
        EXPECT_EQ(g_radar_contacts[n].colour, 4);
      }
    }
  }
  // Outside the table nothing is listed.
  EXPECT_TRUE(category(13).empty());
  EXPECT_TRUE(category(-1).empty());
}

// A ship or a station is listed by its colour, even of a class with the navigation bit (the
// capital ships'): ours among the friends, theirs among the enemies, neither as a hazard. A
// ship ordered is not offered as the target of its own order; one ordered nothing, or a craft
// its carrier launches for the order, is.
TEST_F(TargetChoosers, ShipsGoByTheirColourAndNoShipIsTheTargetOfItsOwnOrder) {
  DynamicObject* ic2 = flying(earth_, "INTERCEPTOR", Vec3{410000, 200000, 0}, kInterceptorFirst + 1);
  ic2->race = kOurRace;
  ic2->scan_progress = kScanComplete;
  DynamicObject* carrier = ship_of(kHostileRace, "ZERATHA");
  ASSERT_NE(object_type_flags(ship_craft_) & 0x2, 0) << "the capital ship's class is a navigation object";
  ASSERT_NE(object_type_flags(carrier) & 0x2, 0);

  order_objects[0] = ic2;
  order_object_count = 1;
  pending_order = kPendingEscort;
  const auto friends = category(4);
  EXPECT_TRUE(has(friends, ship_craft_));
  EXPECT_FALSE(has(friends, ic2)) << "IC-2 does not escort itself";
  const auto enemies = category(5);
  EXPECT_TRUE(has(enemies, carrier));
  const auto hazards = category(3);
  EXPECT_FALSE(has(hazards, ship_craft_));
  EXPECT_FALSE(has(hazards, carrier));
  object_list_push_front(kListRecentObserved, ic2);
  object_list_push_front(kListRecentObserved, ship_craft_);
  recent_filter = kRecentAll;
  EXPECT_EQ(lines(menu_recent_observed(nullptr, 0)).size(), 1u) << "the capital ship alone";
  close_all_menus();

  // The fleet's friends for ORDERS FOR: nobody's own order.
  pending_order = kPendingOrdersFor;
  EXPECT_TRUE(has(category(4), ic2));
  // A craft the carrier launches for the order may escort the carrier.
  pending_order = kPendingEscort;
  order_objects[0] = ship_craft_;
  pending_launch = 22;
  EXPECT_TRUE(has(category(4), ship_craft_));
  pending_launch = 0;
  EXPECT_FALSE(has(category(4), ship_craft_));
}

TEST_F(TargetChoosers, ACategoryListsAtMostTwentyFiveInContactOrder) {
  for (int i = 0; i < 30; ++i) ship_of(kHostileRace);
  const auto enemies = category(5);
  ASSERT_EQ(enemies.size(), 25u);
  // The first 25 of the contact list.
  std::vector<SpaceObject*> expected;
  for (int n = 0; n < g_radar_count && expected.size() < 25; ++n)
    if (g_radar_contacts[n].colour == 4 && object_is_dynamic(g_radar_contacts[n].object))
      expected.push_back(g_radar_contacts[n].object);
  EXPECT_EQ(enemies, expected);
}

// A pick is the executor's target; with its menu the chooser stays, without it the chain
// closes; a line whose object went away does nothing.
TEST_F(TargetChoosers, ACategoryPickGoesToTheExecutor) {
  DynamicObject* enemy = ship_of(kHostileRace);
  DynamicObject* fighter = ship_of(kOurRace, "NIGHTWING");
  order_objects[0] = fighter;
  order_object_count = 1;
  pending_order = kPendingAttack;
  category(5);
  PopupMenu* m = g_menu_chain;
  const auto list = listed();
  const int line = static_cast<int>(std::find(list.begin(), list.end(), enemy) - list.begin()) + 1;
  pick_item(m, line);
  EXPECT_EQ(fighter->target, enemy);
  EXPECT_EQ(fighter->order, kOrderStrike);
  EXPECT_EQ(g_priority_list[0], enemy) << "a target enters the priority list";
  EXPECT_EQ(order_target, nullptr);
  EXPECT_EQ(g_menu_chain, nullptr);

  // The object goes away while the menu is open.
  order_objects[0] = fighter;
  order_object_count = 1;
  object_order_strike(fighter, nullptr);
  m = menu_target_category(nullptr, 0);
  object_detach(enemy, 1);
  pick_item(m, line);
  EXPECT_EQ(g_menu_chain, m);
  EXPECT_EQ(fighter->target, nullptr);
  close_all_menus();

  // Orders for: the executor's menu becomes the chooser's child.
  DynamicObject* nightwing = ship_of(kOurRace, "NIGHTWING");
  g_fleet_link = 2;
  pending_order = kPendingOrdersFor;
  target_category = 4;
  g_radar_count = -1;  // the colours of the fleet
  m = menu_target_category(nullptr, 0);
  const auto friends = listed();
  pick_item(m, static_cast<int>(std::find(friends.begin(), friends.end(), nightwing) - friends.begin()) + 1);
  ASSERT_NE(m->child, nullptr);
  EXPECT_EQ(title(m->child), std::string("ORDERS FOR ") + object_name(nightwing));
  EXPECT_EQ(g_menu_chain, m);
}

TEST_F(TargetChoosers, TheRecentListsFilterAndAct) {
  DynamicObject* ship = ship_of(kHostileRace);
  SpaceObject* planet = item(earth_, "EARTH")->static_object;
  object_list_push_front(kListRecentObserved, ship);
  object_list_push_front(kListRecentObserved, planet);
  struct Row {
    int filter;
    size_t lines;
  } rows[] = {{kRecentAll, 2}, {kRecentStatic, 1}, {kRecentDynamic, 1}};
  for (const Row& r : rows) {
    recent_filter = r.filter;
    EXPECT_EQ(lines(menu_recent_observed(nullptr, 0)).size(), r.lines) << r.filter;
    close_all_menus();
  }
  EXPECT_EQ(recent_observed_any(0, 0), 1);
  EXPECT_EQ(recent_observed_any(1, 0), 1);
  EXPECT_EQ(recent_observed_any(0, 1), 1);
  g_recent_observed[1] = nullptr;
  EXPECT_EQ(recent_observed_any(0, 1), 0);
  EXPECT_EQ(recent_observed_any(1, 0), 1);

  // The observed list picks a target: the recent place's object.
  DynamicObject* fighter = ship_of(kOurRace, "NIGHTWING");
  object_list_push_front(kListRecentObserved, ship);
  order_objects[0] = fighter;
  order_object_count = 1;
  pending_order = kPendingAttack;
  recent_filter = kRecentDynamic;
  pick_item(menu_recent_observed(nullptr, 0), 1);
  EXPECT_EQ(fighter->target, ship);
  EXPECT_EQ(g_menu_chain, nullptr);

  // The ordered list opens the picked object's menu.
  EXPECT_EQ(recent_ordered_any(), 0);
  object_list_push_front(kListRecentOrdered, ship);
  EXPECT_EQ(recent_ordered_any(), 1);
  PopupMenu* m = menu_recent_ordered(nullptr, 0);
  EXPECT_EQ(title(m), "Recently Ordered Objects");
  pick_item(m, 1);
  EXPECT_EQ(g_selected_object, ship);
  EXPECT_EQ(from_tacops, 1);
  EXPECT_NE(m->child, nullptr);
}

TEST_F(TargetChoosers, FleetOrdersShowTheBlockingReasonsOrTheFriendlyObjects) {
  const char* kept[kFleetReasons];
  std::copy(std::begin(g_fleet_reasons), std::end(g_fleet_reasons), kept);
  std::fill(std::begin(g_fleet_reasons), std::end(g_fleet_reasons), nullptr);
  g_fleet_reasons[0] = "YOU DO NOT HAVE FLEET COMMAND AUTHORITY";
  g_fleet_reasons[1] = "THE COMMS OFFICER IS NOT ON STATION";
  PopupMenu* m = menu_fleet_orders(nullptr, 0);
  EXPECT_EQ(title(m), "YOU DO NOT HAVE FLEET COMMAND AUTHORITY");
  EXPECT_EQ(lines(m), (Lines{"THE COMMS OFFICER IS NOT ON STATION", "OK"}));
  pick_item(m, 2);
  EXPECT_EQ(g_menu_chain, nullptr);

  std::fill(std::begin(g_fleet_reasons), std::end(g_fleet_reasons), nullptr);
  m = menu_fleet_orders(nullptr, 0);
  EXPECT_EQ(title(m), "Fleet Orders");
  EXPECT_EQ(lines(m), Lines{"Objects in region"});
  close_all_menus();
  object_list_push_front(kListRecentOrdered, ship_of(kOurRace));
  g_view_region = earth_;
  m = menu_fleet_orders(nullptr, 0);
  EXPECT_EQ(lines(m), (Lines{"Objects in region", "Recently Ordered"}));
  pick_item(m, 1);
  EXPECT_EQ(pending_order, kPendingOrdersFor);
  EXPECT_EQ(target_category, 4);
  EXPECT_EQ(order_region, earth_);
  ASSERT_NE(m->child, nullptr);
  EXPECT_EQ(title(m->child), "FRIENDLY OBJECTS IN EARTH");
  pick_item(m, 2);
  EXPECT_EQ(title(m->child), "Recently Ordered Objects");
  std::copy(kept, kept + kFleetReasons, g_fleet_reasons);
}

}  // namespace
