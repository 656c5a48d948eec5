// The priority list's menus over the starter world: the item chooser's modes (remove rebuilt in
// place, replace, view, choose as target) and its empty state, the list menu's lines and
// actions, and the bulk menus' matches by hostility, race, caste and class.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "menus/menu_orders.h"
#include "menus/menu_targets.h"
#include "menus/menuprocs.h"
#include "menus/menus.h"
#include "shell/mainloop.h"
#include "tests/game/menus/target_menus_fixture.h"
#include "world/alliance.h"
#include "world/craft.h"
#include "world/orders.h"
#include "world/world.h"

namespace {

using Lines = std::vector<std::string>;

class PriorityMenus : public TargetMenus {
 protected:
  // Three ships on the list in places 0, 2 and 5.
  void three_on_list() {
    a_ = ship_of(kHostileRace);
    b_ = ship_of(kHostileRace);
    c_ = ship_of(kHostileRace);
    g_priority_list[0] = a_;
    g_priority_list[2] = b_;
    g_priority_list[5] = c_;
  }
  DynamicObject* a_ = nullptr;
  DynamicObject* b_ = nullptr;
  DynamicObject* c_ = nullptr;
};

TEST_F(PriorityMenus, AnEmptyListShowsOnlyItsNoticeAndNothingCanBePicked) {
  for (int mode : {0, kPriorityRemove, kPriorityReplace, kPriorityView, kPriorityTarget}) {
    priority_mode = mode;
    PopupMenu* m = menu_priority_items(nullptr, 0);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(title(m), "No Priority Items") << mode;
    EXPECT_EQ(lines(m), Lines{}) << mode;
    close_all_menus();
  }
}

TEST_F(PriorityMenus, TheChooserTitleFollowsTheModeAndListsThePlacesInOrder) {
  three_on_list();
  const std::pair<int, const char*> titles[] = {{kPriorityRemove, "Select Priority Item To Remove"},
                                                {kPriorityReplace, "Select Priority Item To Replace"},
                                                {kPriorityView, "Select Priority Item To View"},
                                                {kPriorityTarget, "Priority Items"},
                                                {0, "Priority Items"}};
  for (auto [mode, text] : titles) {
    priority_mode = mode;
    PopupMenu* m = menu_priority_items(nullptr, 0);
    EXPECT_EQ(title(m), text);
    ASSERT_EQ(lines(m).size(), 3u);
    // The name column of each line, in place order.
    const Lines names = lines(m);
    EXPECT_NE(names[0].find(object_plain_name(a_)), std::string::npos);
    close_all_menus();
  }
}

// Remove keeps the chooser open as the list menu's child, at the same top-left corner, with one
// line fewer; the next pick goes to the new menu.
TEST_F(PriorityMenus, RemoveRebuildsTheChooserInPlaceUnderTheSameParent) {
  three_on_list();
  g_menu_x = 200, g_menu_y = 100;
  PopupMenu* list = menu_priority_list(nullptr, 0);
  g_menu_x = 260, g_menu_y = 140;
  pick_item(list, 1);  // Remove One
  PopupMenu* chooser = list->child;
  ASSERT_NE(chooser, nullptr);
  EXPECT_EQ(title(chooser), "Select Priority Item To Remove");
  const int x0 = chooser->x0, y0 = chooser->y0;
  g_menu_x = 10, g_menu_y = 10;  // the pointer elsewhere: the new one is built there, then moved
  pick_item(chooser, 2);
  PopupMenu* fresh = list->child;
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->parent, list);
  EXPECT_EQ(fresh->child, nullptr);
  EXPECT_EQ(g_menu_chain, list);
  EXPECT_EQ(g_menu_current, fresh);
  EXPECT_EQ(g_hold, 1);
  EXPECT_EQ(fresh->x0, x0);
  EXPECT_EQ(fresh->y0, y0);
  EXPECT_EQ(lines(fresh).size(), 2u);
  EXPECT_EQ(g_priority_list[2], nullptr);
  EXPECT_EQ(g_priority_list[0], a_);
  EXPECT_EQ(g_priority_list[5], c_);
  EXPECT_EQ(from_tacops, 1);
  // Its rows moved with it.
  EXPECT_GE(fresh->items[2].y0, y0);
  EXPECT_LE(fresh->items[2].x1, fresh->x1);

  // Down to the notice, still in place.
  pick_item(list->child, 2);
  pick_item(list->child, 1);
  ASSERT_NE(list->child, nullptr);
  EXPECT_EQ(title(list->child), "No Priority Items");
  EXPECT_EQ(list->child->x0, x0);
  EXPECT_EQ(std::count(std::begin(g_priority_list), std::end(g_priority_list), nullptr), kPriorityObjects);
  EXPECT_EQ(g_hold, 1);
}

// Opened alone (the top of the chain), the rebuilt chooser is the top in its place and the world
// is held once.
TEST_F(PriorityMenus, RemoveRebuildsAChooserThatIsTheTopOfTheChain) {
  three_on_list();
  priority_mode = kPriorityRemove;
  PopupMenu* chooser = menu_priority_items(nullptr, 0);
  ASSERT_EQ(g_menu_chain, chooser);
  EXPECT_EQ(g_hold, 1);
  pick_item(chooser, 1);
  ASSERT_NE(g_menu_chain, nullptr);
  EXPECT_EQ(g_menu_chain->parent, nullptr);
  EXPECT_EQ(lines(g_menu_chain).size(), 2u);
  EXPECT_EQ(g_menu_current, g_menu_chain);
  EXPECT_EQ(g_hold, 1);
  EXPECT_EQ(g_priority_list[0], nullptr);
  close_all_menus();
  EXPECT_EQ(g_hold, 0);
}

TEST_F(PriorityMenus, ReplacePutsTheCandidateInThePlacePicked) {
  for (int i = 0; i < kPriorityObjects; ++i) g_priority_list[i] = ship_of(kHostileRace);
  DynamicObject* candidate = ship_of(kOurRace);
  SpaceObject* third = g_priority_list[2];
  priority_candidate = candidate;
  priority_mode = kPriorityReplace;
  pending_launch = 5;
  pick_item(menu_priority_items(nullptr, 0), 3);
  EXPECT_EQ(g_priority_list[2], candidate);
  EXPECT_FALSE(priority_list_contains(third));
  EXPECT_EQ(pending_launch, 0);
  EXPECT_EQ(g_menu_chain, nullptr);
  EXPECT_EQ(g_hold, 0);

  // A candidate that went away leaves the entry.
  SpaceObject* fourth = g_priority_list[3];
  priority_candidate = nullptr;
  pick_item(menu_priority_items(nullptr, 0), 4);
  EXPECT_EQ(g_priority_list[3], fourth);
  EXPECT_EQ(g_menu_chain, nullptr);
}

TEST_F(PriorityMenus, ViewFollowsTheEntryOnTheMapOfItsRegion) {
  three_on_list();
  earth_->activity_flags |= kRegionOwnCraft;
  g_view_region = earth_;
  g_tacops_follow = nullptr;
  priority_mode = kPriorityView;
  pick_item(menu_priority_items(nullptr, 0), 3);
  EXPECT_EQ(g_tacops_follow, c_);
  EXPECT_EQ(g_view_region, earth_);
  EXPECT_EQ(g_menu_chain, nullptr);
  g_tacops_follow = nullptr;
  tacops_zoom_pop();
}

// Mode 4: the place's object is the target of the pending order; the list stays as it was.
TEST_F(PriorityMenus, ChosenAsTargetTheEntryTakesThePendingOrder) {
  three_on_list();
  DynamicObject* fighter = ship_of(kOurRace, "NIGHTWING");
  order_objects[0] = fighter;
  order_object_count = 1;
  pending_order = kPendingAttack;
  priority_mode = kPriorityTarget;
  pick_item(menu_priority_items(nullptr, 0), 2);
  EXPECT_EQ(fighter->target, b_);
  EXPECT_EQ(fighter->order, kOrderStrike);
  EXPECT_EQ(order_target, nullptr);
  EXPECT_EQ(g_menu_chain, nullptr);
  EXPECT_EQ(g_priority_list[2], b_);

  // An entry that went away while the chooser was open: its line does nothing.
  order_objects[0] = fighter;
  order_object_count = 1;
  PopupMenu* m = menu_priority_items(nullptr, 0);
  recent_lists_forget_object(a_);
  pick_item(m, 1);
  EXPECT_EQ(g_menu_chain, m) << "the chooser stays";
  EXPECT_EQ(fighter->target, b_);
}

TEST_F(PriorityMenus, TheListMenuOffersAddOrReplaceByRoomAndActs) {
  PopupMenu* m = menu_priority_list(nullptr, 0);
  EXPECT_EQ(title(m), "Priority List");
  EXPECT_EQ(lines(m), (Lines{"Remove One", "Remove all", "Add One", "Add All", "Clear List", "Zoom to"}));
  close_all_menus();
  for (int i = 0; i < kPriorityObjects; ++i) g_priority_list[i] = ship_of(kHostileRace);
  m = menu_priority_list(nullptr, 0);
  EXPECT_EQ(lines(m)[2], "Replace One");

  // Each item's child and the context it sets.
  struct Row {
    int item;
    const char* child_title;
    int mode;  // priority_mode or bulk_mode after the pick
    bool bulk;
  } rows[] = {{1, "Select Priority Item To Remove", kPriorityRemove, false},
              {2, "Remove All", kBulkRemove, true},
              {4, "Add All", kBulkAdd, true},
              {6, "Select Priority Item To View", kPriorityView, false}};
  for (const Row& r : rows) {
    close_all_menus();
    m = menu_priority_list(nullptr, 0);
    pick_item(m, r.item);
    ASSERT_NE(m->child, nullptr) << r.item;
    EXPECT_EQ(title(m->child), r.child_title);
    EXPECT_EQ(r.bulk ? bulk_mode : priority_mode, r.mode) << r.item;
  }
  close_all_menus();

  // Replace One: the target menu for the launch request, without the priority list.
  m = menu_priority_list(nullptr, 0);
  pick_item(m, 3);
  ASSERT_NE(m->child, nullptr);
  EXPECT_EQ(pending_order, kPendingLaunchRequest);
  EXPECT_EQ(order_region, earth_);
  EXPECT_EQ(title(m->child), "TARGETS IN EARTH");
  const Lines offered = lines(m->child);
  EXPECT_EQ(std::count(offered.begin(), offered.end(), "Priority List"), 0);

  close_all_menus();
  pick_item(menu_priority_list(nullptr, 0), 5);
  EXPECT_EQ(std::count(std::begin(g_priority_list), std::end(g_priority_list), nullptr), kPriorityObjects);
  EXPECT_EQ(g_menu_chain, nullptr);
}

// A target chosen for the full list through Replace One opens the replace chooser; its pick puts
// the target in the place.
TEST_F(PriorityMenus, ReplaceOneOnAFullListEndsInTheReplaceChooser) {
  for (int i = 0; i < kPriorityObjects; ++i) g_priority_list[i] = ship_of(kHostileRace);
  DynamicObject* newcomer = ship_of(kOurRace);
  PopupMenu* list = menu_priority_list(nullptr, 0);
  pick_item(list, 3);
  PopupMenu* targets = list->child;
  ASSERT_NE(targets, nullptr);
  // The friendly category, then the newcomer's line.
  pick_item(targets, 5);
  PopupMenu* friendly = targets->child;
  ASSERT_NE(friendly, nullptr);
  int line = 0;
  for (int n = 0; n < kCategoryObjects; ++n)
    if (g_category_objects[n] == newcomer) line = n + 1;
  ASSERT_GT(line, 0) << "the newcomer is listed as friendly";
  pick_item(friendly, line);
  ASSERT_NE(friendly->child, nullptr) << "the chooser stays with the replace chooser as its child";
  EXPECT_EQ(title(friendly->child), "Select Priority Item To Replace");
  EXPECT_EQ(priority_candidate, newcomer);
  pick_item(friendly->child, 20);
  EXPECT_EQ(g_priority_list[19], newcomer);
  EXPECT_EQ(g_menu_chain, nullptr);
}

// Bulk menus. Planted in the region shown: a hostile, a neutral and a friendly ship, and ships
// of a race, a caste and a class type of their own.
class BulkMenus : public PriorityMenus {
 protected:
  static constexpr int kNeutralRace = 200;  // outside the tables: neither hostile nor friendly
  static constexpr int kOddRace = 13;
  static constexpr int kOddCaste = 6;
  void SetUp() override {
    PriorityMenus::SetUp();
    hostile_ = ship_of(kHostileRace);
    neutral_ = ship_of(kNeutralRace);
    friendly_ = ship_of(kOurRace, "NIGHTWING");
    race_ = ship_of(kOddRace);
    race_->caste = 0;
    caste_ = ship_of(kNeutralRace, "STINGRAY", kOddCaste);
    cls_ = ship_of(kNeutralRace);
    retype(cls_, 21);  // a transport
    g_view_region = earth_;
  }
  std::vector<DynamicObject*> planted() const { return {hostile_, neutral_, friendly_, race_, caste_, cls_}; }
  // Which planted ships are on the list: their letters in plant order.
  std::string on_list() const {
    std::string s;
    const char letters[] = "HNFRCK";
    int i = 0;
    for (DynamicObject* o : planted()) {
      if (priority_list_contains(o)) s += letters[i];
      ++i;
    }
    return s;
  }
  // Opens the bulk menu in the mode, then the submenu item (0 none) and the item.
  void bulk(int mode, int sub, int item) {
    bulk_mode = mode;
    PopupMenu* m = menu_priority_bulk(nullptr, 0);
    if (sub) {
      pick_item(m, sub);
      m = m->child;
      ASSERT_NE(m, nullptr);
    }
    pick_item(m, item);
  }
  DynamicObject *hostile_ = nullptr, *neutral_ = nullptr, *friendly_ = nullptr, *race_ = nullptr, *caste_ = nullptr,
                *cls_ = nullptr;
};

TEST_F(BulkMenus, TheMenusNameTheModeAndTheirLines) {
  bulk_mode = kBulkAdd;
  PopupMenu* m = menu_priority_bulk(nullptr, 0);
  EXPECT_EQ(title(m), "Add All");
  EXPECT_EQ(lines(m), (Lines{"Hostile", "Neutral", "Friendly", "Race", "Caste", "Class"}));
  pick_item(m, 4);
  ASSERT_NE(m->child, nullptr);
  EXPECT_EQ(lines(m->child).size(), 14u);
  EXPECT_EQ(lines(m->child)[1], "Terran");
  close_all_menus();
  bulk_mode = kBulkRemove;
  m = menu_priority_bulk(nullptr, 0);
  EXPECT_EQ(title(m), "Remove All");
  pick_item(m, 5);
  EXPECT_EQ(title(m->child), "Remove All");
  EXPECT_EQ(lines(m->child).size(), 20u);
  EXPECT_EQ(lines(m->child)[6], "Raider");
  close_all_menus();
  bulk_mode = kBulkAdd;
  m = menu_priority_bulk(nullptr, 0);
  pick_item(m, 6);
  EXPECT_EQ(lines(m->child), (Lines{"CARRIERS", "CRUISERS", "FIGHTERS", "TRANSPORTS", "SHUTTLES"}));
}

TEST_F(BulkMenus, AddAndRemoveByHostilityRaceCasteAndClass) {
  ASSERT_TRUE(object_is_hostile(ship_craft_, hostile_));
  ASSERT_TRUE(object_is_friendly(ship_craft_, friendly_));
  struct Row {
    const char* what;
    int sub, item;
    const char* added;    // planted ships that an add puts on the empty list
    const char* removed;  // planted ships that a remove takes off the full set
  } rows[] = {
      {"hostile", 0, 1, "H", "H"},
      {"neutral", 0, 2, "NRCK", "NRCK"},  // the odd race is neutral to ours too
      {"friendly", 0, 3, "F", "F"},
      {"race", 4, kOddRace + 1, "R", "R"},
      {"caste", 5, kOddCaste + 1, "C", "C"},
      {"class: transports", 6, 4, "K", "K"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    clear_recent_lists();
    bulk(kBulkAdd, r.sub, r.item);
    EXPECT_EQ(on_list(), r.added);
    EXPECT_EQ(bulk_mode, 0);
    EXPECT_EQ(g_menu_chain, nullptr);
    EXPECT_EQ(g_hold, 0);

    clear_recent_lists();
    for (size_t i = 0; i < planted().size(); ++i) g_priority_list[i * 2] = planted()[i];
    bulk(kBulkRemove, r.sub, r.item);
    std::string kept = "HNFRCK";
    for (char c : std::string(r.removed)) kept.erase(kept.find(c), 1);
    EXPECT_EQ(on_list(), kept);
    EXPECT_EQ(bulk_mode, 0);
    EXPECT_EQ(g_menu_chain, nullptr);
  }
}

TEST_F(BulkMenus, AddPushesEachToTheFrontWithoutDoublesAndNeedsARegionShown) {
  g_priority_list[0] = friendly_;
  bulk(kBulkAdd, 0, 3);
  EXPECT_EQ(std::count(std::begin(g_priority_list), std::end(g_priority_list), friendly_), 1);
  // Two hostiles, in the region's order: the later one ends in front.
  DynamicObject* second = ship_of(kHostileRace);
  bulk(kBulkAdd, 0, 1);
  const auto at = [](const SpaceObject* o) {
    return std::find(std::begin(g_priority_list), std::end(g_priority_list), o) - std::begin(g_priority_list);
  };
  EXPECT_LT(at(hostile_), at(friendly_));
  EXPECT_NE(at(second), at(hostile_));
  EXPECT_LT(std::min(at(second), at(hostile_)), at(friendly_));

  // No region shown: nothing is added, and the mode is reset all the same.
  clear_recent_lists();
  g_view_region = nullptr;
  bulk(kBulkAdd, 0, 1);
  EXPECT_EQ(on_list(), "");
  EXPECT_EQ(bulk_mode, 0);
  EXPECT_EQ(g_menu_chain, nullptr);

  // Neither mode: the menu closes, nothing changes.
  g_view_region = earth_;
  bulk(0, 0, 1);
  EXPECT_EQ(on_list(), "");
  EXPECT_EQ(g_menu_chain, nullptr);
}

}  // namespace
