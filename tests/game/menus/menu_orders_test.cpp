// The menus' orders: the object lists' move-to-front rule, the order setters, the executor's
// table (launch first, the priority list, orders without a first object, missing regions and
// targets) and what a detached object leaves behind.
#include "menus/menu_orders.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ai/ai.h"
#include "cockpit/cockpit.h"
#include "menus/menus.h"
#include "menus/popup_menu.h"
#include "tests/game/world/combat_fixture.h"
#include "tests/game/world/transit_fixture.h"
#include "world/craft.h"
#include "world/launchers.h"
#include "world/object_info.h"
#include "world/regions.h"

namespace {

// ---- the object lists (no world needed) ----

class ObjectLists : public ::testing::Test {
 protected:
  // The lists and the order context are globals shared by the whole test program, so each test
  // starts by emptying them.
  void SetUp() override {
    clear_recent_lists();
    menu_order_context_clear();
  }
  // A toggle on a full list opens the replace chooser, which holds the world.
  void TearDown() override {
    // The lists point into objects_, which dies with the fixture, so they are emptied before the
    // next test can read them.
    clear_recent_lists();
    close_all_menus();
    // Closing the menus is not relied on to release the world; the hold is set back to zero by
    // hand.
    g_hold = 0;
  }

  // The list as letters, '_' for an empty place, trailing empty places dropped.
  template <size_t N>
  std::string letters(SpaceObject* const (&list)[N]) const {
    // Objects are told apart by address alone. A pointer that is not into objects_ also reads as
    // '_', so a stray entry shows up as a gap rather than as a letter.
    std::string s;
    for (const SpaceObject* o : list) {
      char c = '_';
      for (size_t i = 0; i < std::size(objects_); ++i)
        if (o == &objects_[i]) c = static_cast<char>('A' + i);
      s += c;
    }
    // For a list with no letters find_last_not_of returns npos, and npos + 1 wraps to 0, so the
    // result is the empty string. "A_B_______" becomes "A_B": gaps inside are kept.
    return s.substr(0, s.find_last_not_of('_') + 1);
  }
  // There is no range check: the letter must be 'A' to 'Z', one for each of the 26 objects.
  SpaceObject* at(char letter) { return &objects_[letter - 'A']; }
  template <size_t N>
  void fill(SpaceObject* (&list)[N], const char* text) {
    const size_t n = std::strlen(text);
    // Every place is written, those past the end of the text with null, so nothing from an earlier
    // row survives. Text beyond N letters is ignored.
    for (size_t i = 0; i < N; ++i) list[i] = i < n && text[i] != '_' ? at(text[i]) : nullptr;
  }

  SpaceObject objects_[26] = {};
};

TEST_F(ObjectLists, PushFrontMovesOrPacksAndAdds) {
  struct Row {
    const char* before;
    char push;
    const char* after;
  };
  // The observed list has ten places. Adding X to "A_CDEFGHIJ" closes the gap first, so J moves up
  // a place and then back to the last one; with all ten taken, J has nowhere to go and is lost.
  // Moving an entry only shifts what stood before it: B in "XABC" pushes X and A down one, and C
  // stays put.
  const Row rows[] = {
      {"A_BC", 'X', "XABC"},               // packed before the new one goes in front
      {"XABC", 'B', "BXAC"},               // moved up from its place
      {"BXAC", 'B', "BXAC"},               // already in front
      {"_B_A", 'A', "A_B"},                // a move packs nothing
      {"ABCDEFGHIJ", 'X', "XABCDEFGHI"},  // full: the last drops out
      {"ABCDEFGHI_", 'X', "XABCDEFGHI"},  // a free place at the end keeps all
      {"A_CDEFGHIJ", 'X', "XACDEFGHIJ"},  // a free place in the middle keeps all
      {"ABCDEFGHIJ", 'J', "JABCDEFGHI"},
  };
  for (const Row& r : rows) {
    fill(g_recent_observed, r.before);
    object_list_push_front(kListRecentObserved, at(r.push));
    // The row goes into the failure message, since all rows share this one line.
    EXPECT_EQ(letters(g_recent_observed), r.after) << r.before << " + " << r.push;
  }
}

TEST_F(ObjectLists, KindsNullAndRoom) {
  fill(g_recent_ordered, "AB");
  object_list_push_front(kListRecentOrdered, nullptr);
  EXPECT_EQ(letters(g_recent_ordered), "AB") << "a null object changes nothing";
  // The list kind is a plain number, and one outside the known kinds, above or below, must be
  // ignored. All three lists are checked so that a stray write into a neighbour would show.
  object_list_push_front(3, at('C'));
  object_list_push_front(-1, at('C'));
  EXPECT_EQ(letters(g_recent_ordered), "AB");
  EXPECT_EQ(letters(g_recent_observed), "");
  EXPECT_EQ(letters(g_priority_list), "");

  // The priority list has twenty places.
  fill(g_priority_list, "ABCDEFGHIJKLMNOPQRS");
  // The text holds nineteen letters, A to S, so exactly the last of the twenty places is free.
  EXPECT_EQ(priority_list_has_room(), 1);
  object_list_push_front(kListPriority, at('T'));
  EXPECT_EQ(letters(g_priority_list), "TABCDEFGHIJKLMNOPQRS");
  EXPECT_EQ(priority_list_has_room(), 0);
  // With T in, the list is full, so U still goes in front but S drops out. Pushing does not ask
  // for room; a caller that must not lose an entry has to ask priority_list_has_room first.
  object_list_push_front(kListPriority, at('U'));
  EXPECT_EQ(letters(g_priority_list), "UTABCDEFGHIJKLMNOPQR");
  g_priority_list[19] = nullptr;
  EXPECT_EQ(priority_list_has_room(), 1) << "the last place free";
}

TEST_F(ObjectLists, PriorityLineAndItsToggle) {
  struct Row {
    const char* list;
    char object;
    const char* line;
    const char* after;  // the list after the toggle
    bool replace;       // the toggle asks for a place to replace
  };
  // The last two rows use the same full list: the wording depends first on whether the object is
  // listed, and only for an unlisted one on whether there is room. Removing C from "AB_C" reads as
  // "AB" because trailing gaps are dropped.
  const Row rows[] = {
      {"AB_C", 'C', "|Remove from priority List", "AB", false},
      {"AB", 'X', "|Add to Priority List", "XAB", false},
      {"ABCDEFGHIJKLMNOPQRST", 'X', "|Replace Priority item", "ABCDEFGHIJKLMNOPQRST", true},
      {"ABCDEFGHIJKLMNOPQRST", 'T', "|Remove from priority List", "ABCDEFGHIJKLMNOPQRS", false},
  };
  for (const Row& r : rows) {
    fill(g_priority_list, r.list);
    // The replace row leaves a candidate and a mode behind, and the row after it expects neither,
    // so both are reset for each row.
    priority_candidate = nullptr;
    priority_mode = 0;
    g_selected_object = at(r.object);
    std::string text = "T";
    int32_t codes[2] = {0, 0};
    // The cursor is passed by address: the line writes its code where the cursor points and then
    // advances it, so that several lines can fill one code array in turn.
    int32_t* cursor = codes;
    priority_line(text, &cursor, 2, at(r.object));
    EXPECT_EQ(text, std::string("T") + r.line) << r.list << " / " << r.object;
    EXPECT_EQ(codes[0], 2);
    EXPECT_EQ(cursor, codes + 1) << "the cursor moves on";
    // This adds the text a second time, which no check reads afterwards; the call only has to cope
    // with a null cursor.
    priority_line(text, nullptr, 2, at(r.object));  // no cursor: the text only
    priority_toggle(at(r.object));
    // In the replace case the list must still be whole: the toggle only remembers the candidate
    // and the mode, and the entry to give up is chosen later in the menu.
    EXPECT_EQ(letters(g_priority_list), r.after) << r.list << " / " << r.object;
    EXPECT_EQ(priority_candidate, r.replace ? at(r.object) : nullptr);
    EXPECT_EQ(priority_mode, r.replace ? kPriorityReplace : 0);
  }
  // Both pointers may still refer to objects_, which goes away with the fixture.
  g_selected_object = nullptr;
  priority_candidate = nullptr;
  priority_mode = 0;
}

// ---- the world around the orders ----

// One order to the objects about the target.
PopupMenu* order(int pending, const std::vector<DynamicObject*>& to, SpaceObject* target) {
  // The executor takes no arguments: the request is read from these globals, so all of them are
  // set before the call. The return value is the menu that the order opened, or null.
  pending_order = pending;
  for (size_t i = 0; i < to.size(); ++i) order_objects[i] = to[i];
  // Empty places count too: {nullptr} gives a count of 1 with no first object, which is how the
  // tests ask for an order without a ship.
  order_object_count = static_cast<int32_t>(to.size());
  order_target = target;
  return order_execute();
}

class MenuOrders : public Combat {
 protected:
  void SetUp() override {
    Combat::SetUp();
    clear_recent_lists();
    menu_order_context_clear();
    g_selected_object = nullptr;
    g_tacops_follow = nullptr;
    // Orders that take the ship's own region store this index as the route, so the tests can tell
    // 3 from the untouched value -1.
    region_.index = 3;
  }
  // The globals that the tests point at ships and static objects are cleared before the base
  // fixture takes its world down.
  void TearDown() override {
    clear_recent_lists();
    menu_order_context_clear();
    g_selected_object = nullptr;
    g_tacops_follow = nullptr;
    g_current_craft = nullptr;
    g_craft[kCraftCapitalShip].hud_target = nullptr;
    g_craft[kInterceptorFirst].status = kCraftStatusAboard;
    Combat::TearDown();
  }
  bool on_priority_list(const SpaceObject* o) const {
    // All places are searched, since the list may have gaps and an empty place does not mark its
    // end.
    return std::find(std::begin(g_priority_list), std::end(g_priority_list), o) != std::end(g_priority_list);
  }
  // A static object of the region, as a planet or a navigation point is.
  SpaceObject* beacon() {
    // The vector owns the objects through unique_ptr, so a returned pointer stays valid when later
    // calls make the vector grow.
    statics_.push_back(std::make_unique<SpaceObject>());
    statics_.back()->region = &region_;
    return statics_.back().get();
  }
  std::vector<std::unique_ptr<SpaceObject>> statics_;
};

// ---- the setters ----

TEST_F(MenuOrders, AttackKeepsTheOrderAndPicksTheActionByKind) {
  DynamicObject* o = ours("STINGRAY");
  DynamicObject* enemy = theirs("STINGRAY", Vec3{200000, 0, 0});
  DynamicObject* wingman = ours("STINGRAY", Vec3{0, 9000, 0});
  SpaceObject* point = beacon();
  // Each field gets a value that differs from the expected result, so a field the setter forgets
  // is noticed.
  o->order = kOrderPatrol;
  o->leader = wingman;
  o->former_leader = wingman;
  o->waypoint_value = 7;
  o->launch_speed = 1;

  object_order_attack(o, enemy);
  EXPECT_EQ(o->order, kOrderPatrol);
  EXPECT_EQ(o->action, kActionPursue);
  EXPECT_EQ(o->target, enemy);
  EXPECT_EQ(o->goal, enemy);
  EXPECT_EQ(o->former_leader, nullptr);
  EXPECT_EQ(o->leader, wingman) << "the same region keeps the leader";
  EXPECT_EQ(o->launch_speed, o->object_class->launch_speed);
  EXPECT_EQ(o->waypoint_value, 0);

  // The target's kind decides: a ship can be pursued, while a static object gets the collide
  // action, the same one used for flying to a point.
  object_order_attack(o, point);
  EXPECT_EQ(o->action, kActionCollide);
  EXPECT_EQ(o->target, point);

  // Only the address of this record matters: the far point's region differs from the ship's, and
  // that alone makes the setter drop the leader.
  RegionRecord elsewhere{};
  SpaceObject far_point{};
  far_point.region = &elsewhere;
  object_order_attack(o, &far_point);
  EXPECT_EQ(o->leader, nullptr) << "a target in another region drops the leader";

  object_order_attack(o, nullptr);
  object_order_attack(o, o);
  // The target left by the previous attack serves as the witness: neither refused call may replace
  // or clear it.
  EXPECT_EQ(o->target, &far_point) << "no target or itself: nothing";
}

TEST_F(MenuOrders, LeaveSeadCapLay) {
  DynamicObject* o = ours("STINGRAY");
  DynamicObject* other = ours("STINGRAY", Vec3{0, 9000, 0});
  // This restores a fully linked ship before each group of checks, because leaving clears nearly
  // all of these fields.
  auto linked = [&] {
    o->order = kOrderStrike;
    o->action = kActionPursue;
    object_set_target(o, other);
    o->leader = o->former_leader = other;
    o->goal = other;
    o->route_destination = 9;
    o->waypoint_value = 5;
  };
  linked();
  object_order_leave(o, -1);
  EXPECT_EQ(o->order, kOrderStrike) << "a negative index changes nothing";
  EXPECT_EQ(o->target, other);
  EXPECT_EQ(o->route_destination, 9);
  // Index 0 is a real region, so the test for "no region" has to be "below zero" and not "zero".
  object_order_leave(o, 0);
  EXPECT_EQ(o->order, kOrderLeave);
  EXPECT_EQ(o->route_destination, 0);
  EXPECT_EQ(o->action, kActionPursue) << "the action stays";
  EXPECT_EQ(o->target, nullptr);
  EXPECT_EQ(o->leader, nullptr);
  EXPECT_EQ(o->former_leader, nullptr);
  EXPECT_EQ(o->goal, nullptr);
  EXPECT_EQ(o->waypoint_value, 0);

  linked();
  // Here a negative index does not refuse the order, as it does for leaving: the order is set and
  // the old route of 9 is kept.
  object_order_sead(o, -1);
  EXPECT_EQ(o->order, kOrderSead);
  EXPECT_EQ(o->route_destination, 9);
  object_order_cap(o, 4);
  EXPECT_EQ(o->order, kOrderCap);
  EXPECT_EQ(o->route_destination, 4);
  EXPECT_EQ(o->target, other) << "only order and route";
  // As a 16-bit value 0xfffe is -2. Widening it without the sign would store 65534. The route of 4
  // comes from the patrol order before and must survive the -1.
  object_order_lay(o, -1, static_cast<int16_t>(0xfffe));
  EXPECT_EQ(o->order, kOrderLay);
  EXPECT_EQ(o->order_param, -2) << "sign-extended";
  EXPECT_EQ(o->route_destination, 4);
}

TEST_F(MenuOrders, RecoverSetsGoalAndOrdersOnlyForShips) {
  DynamicObject* shuttle = ours("STINGRAY");
  DynamicObject* pod = ours("STINGRAY", Vec3{0, 9000, 0});
  SpaceObject* point = beacon();
  shuttle->order = kOrderHold;
  shuttle->action = kActionHalt;
  // A missing target or the ship itself gives 0 and leaves the target unset.
  EXPECT_EQ(object_order_recover(shuttle, nullptr), 0);
  EXPECT_EQ(object_order_recover(shuttle, shuttle), 0);
  EXPECT_EQ(shuttle->target, nullptr);

  // The result is 1 even though order and action stay as they were, so it means that the target
  // was taken, not that the recover order was given.
  EXPECT_EQ(object_order_recover(shuttle, point), 1);
  EXPECT_EQ(shuttle->order, kOrderHold) << "a static target is only headed for";
  EXPECT_EQ(shuttle->action, kActionHalt);
  EXPECT_EQ(shuttle->target, point);
  EXPECT_EQ(shuttle->goal, point);

  EXPECT_EQ(object_order_recover(shuttle, pod), 1);
  EXPECT_EQ(shuttle->order, kOrderRecover);
  EXPECT_EQ(shuttle->action, kActionCollide);
  EXPECT_EQ(shuttle->target, pod);
  EXPECT_EQ(shuttle->goal, pod);
}

TEST_F(MenuOrders, EscortKeepLeaderTakesTheLeaderOnlyWhenNoneAndEndsKeepingIt) {
  DynamicObject* o = ours("STINGRAY");
  DynamicObject* lead = ours("STINGRAY", Vec3{0, 9000, 0});
  DynamicObject* convoy = ours("STINGRAY", Vec3{0, 19000, 0});
  // The escorted ship is kept in former_leader, and the ship's own leader is filled in only when
  // empty. Ending the escort relies on former_leader to know what to undo.
  object_order_escort_keep_leader(o, convoy);
  EXPECT_EQ(o->order, kOrderEscort);
  EXPECT_EQ(o->action, kActionPursue);
  EXPECT_EQ(o->target, convoy);
  EXPECT_EQ(o->former_leader, convoy);
  EXPECT_EQ(o->goal, convoy);
  EXPECT_EQ(o->leader, convoy) << "it had none";

  o->leader = lead;
  DynamicObject* other = ours("STINGRAY", Vec3{0, 29000, 0});
  // The new escort replaces former_leader, while the leader set just above stays.
  object_order_escort_keep_leader(o, other);
  EXPECT_EQ(o->leader, lead) << "a leader it has stays";
  EXPECT_EQ(o->former_leader, other);

  object_order_escort_keep_leader(o, o);
  EXPECT_EQ(o->former_leader, other) << "itself: nothing";

  // Ending: goal and target go when they are the escorted one, the leader stays.
  object_order_escort_keep_leader(o, nullptr);
  EXPECT_EQ(o->target, nullptr);
  EXPECT_EQ(o->goal, nullptr);
  EXPECT_EQ(o->former_leader, nullptr);
  EXPECT_EQ(o->leader, lead);

  // The goal is moved away from the escorted ship after the order, so ending the escort has to
  // compare it with former_leader instead of clearing it blindly.
  object_order_escort_keep_leader(o, convoy);
  o->goal = lead;
  object_order_escort_keep_leader(o, nullptr);
  EXPECT_EQ(o->goal, lead) << "a goal that is not the escorted one stays";
  EXPECT_EQ(o->target, nullptr);
}

// ---- the executor ----

TEST_F(MenuOrders, AttackPutsTheTargetOnThePriorityListAndOrdersEachObject) {
  DynamicObject* a = ours("STINGRAY");
  DynamicObject* b = ours("STINGRAY", Vec3{0, 9000, 0});
  DynamicObject* enemy = theirs("STINGRAY", Vec3{200000, 0, 0});
  SpaceObject* first_entry = beacon();
  // The entry stands behind four empty places. Pushing the enemy closes these gaps, which is why
  // the entry is then found at place 1.
  g_priority_list[4] = first_entry;
  EXPECT_EQ(order(kPendingAttack, {a, b}, enemy), nullptr);
  EXPECT_EQ(g_priority_list[0], enemy) << "to the front";
  EXPECT_EQ(g_priority_list[1], first_entry);
  EXPECT_EQ(a->order, kOrderStrike);
  EXPECT_EQ(b->order, kOrderStrike);
  EXPECT_EQ(b->target, enemy);
  // An executed order empties its object list, so the next one starts afresh.
  EXPECT_EQ(order_objects[0], nullptr);
  EXPECT_EQ(order_object_count, 0);

  // On the list already: it stays where it is.
  object_list_push_front(kListPriority, first_entry);
  // The repeated attack finds the enemy at place 1 and must not move it up, unlike a direct push,
  // which would put it in front.
  order(kPendingAttack, {a}, enemy);
  EXPECT_EQ(g_priority_list[0], first_entry);
  EXPECT_EQ(g_priority_list[1], enemy);
}

TEST_F(MenuOrders, FullPriorityListAsksForThePlaceAndGivesNoOrder) {
  DynamicObject* a = ours("STINGRAY");
  DynamicObject* enemy = theirs("STINGRAY", Vec3{200000, 0, 0});
  // Twenty different objects leave no room, and none of them is the enemy, so the attack cannot go
  // on without giving up an entry.
  for (SpaceObject*& entry : g_priority_list) entry = beacon();
  a->order = kOrderPatrol;
  PopupMenu* chooser = order(kPendingAttack, {a}, enemy);
  ASSERT_NE(chooser, nullptr);
  EXPECT_EQ(chooser->items[0].text, "Select Priority Item To Replace");
  close_all_menus();
  EXPECT_EQ(a->order, kOrderPatrol) << "no order";
  EXPECT_EQ(a->target, nullptr);
  // The candidate and mode outlive the closed chooser, while the order's target and objects are
  // already forgotten. The attack therefore has to be given again after a place is chosen.
  EXPECT_EQ(priority_candidate, enemy);
  EXPECT_EQ(priority_mode, kPriorityReplace);
  EXPECT_EQ(order_target, nullptr);
  EXPECT_EQ(order_objects[0], nullptr);
  EXPECT_FALSE(on_priority_list(enemy));
}

TEST_F(MenuOrders, FlyToSetsTargetGoalAndActionOfEachObjectOnly) {
  DynamicObject* a = ours("STINGRAY");
  DynamicObject* b = ours("STINGRAY", Vec3{0, 9000, 0});
  SpaceObject* point = beacon();
  a->order = kOrderPatrol;
  b->order = kOrderHold;
  // The gap in the middle shows that the executor goes through the places by count and does not
  // stop at the first empty one.
  order(kPendingFlyTo, {a, nullptr, b}, point);
  EXPECT_EQ(a->order, kOrderPatrol);
  EXPECT_EQ(b->order, kOrderHold);
  EXPECT_EQ(a->goal, point);
  EXPECT_EQ(b->goal, point) << "an empty place is passed over";
  EXPECT_EQ(b->action, kActionCollide);
}

TEST_F(MenuOrders, OrdersOfTheFirstObjectByTable) {
  struct Row {
    int pending;
    uint8_t order;
    int32_t param;     // order_param after, or -1 not looked at
    int16_t route;     // route destination after
    bool target_goal;  // target and goal the target
  };
  // A route of -1 means that the order leaves the ship's initial value alone, and 3 is the index
  // of the ship's own region. The two sweeps share one order and differ only in the parameter, 10
  // against 4.
  const Row rows[] = {
      {kPendingGetDrone, kOrderGetDrone, -1, -1, true},
      {kPendingGetTeam, kOrderGetTeam, -1, -1, true},
      {kPendingGetVehicle, kOrderGetAtv, -1, -1, true},
      {kPendingSweep, kOrderSweep, 10, 3, false},
      {kPendingLayMines, kOrderLay, 10, 3, false},
      {kPendingCargoSweep, kOrderSweep, 4, 3, false},
      {kPendingPatrol, kOrderPatrol, -1, 3, false},
      {kPendingCap, kOrderCap, -1, 3, false},
      {kPendingSearchAndDestroy, kOrderSad, -1, 3, false},
      {kPendingSead, kOrderSead, -1, 3, false},
      {kPendingHalt, kOrderHold, -1, -1, false},
      {kPendingCollect, kOrderRecover, -1, -1, true},
  };
  for (const Row& r : rows) {
    // New ships are made for each row, so no route or parameter is carried over from the row
    // before.
    DynamicObject* first = ours("STINGRAY");
    DynamicObject* second = ours("STINGRAY", Vec3{0, 9000, 0});
    DynamicObject* pod = ours("STINGRAY", Vec3{0, 19000, 0});
    first->order = second->order = kOrderNone;
    // Orders that work on a region are run with a null target, so they must not depend on one.
    order(r.pending, {first, second}, r.target_goal ? pod : nullptr);
    SCOPED_TRACE(r.pending);
    EXPECT_EQ(first->order, r.order);
    EXPECT_EQ(second->order, kOrderNone) << "the first alone";
    if (r.param >= 0) {
      EXPECT_EQ(first->order_param, r.param);
    }
    EXPECT_EQ(first->route_destination, r.route);
    if (r.target_goal) {
      EXPECT_EQ(first->target, pod);
      EXPECT_EQ(first->goal, pod);
      EXPECT_EQ(first->action, kActionCollide);
    }
  }
}

TEST_F(MenuOrders, EscortTowAndResupplyTakeTheTargetShip) {
  DynamicObject* home = ours("BASE", Vec3{0, -400000, 0});
  DynamicObject* other_base = ours("BASE", Vec3{0, 400000, 0});
  DynamicObject* a = ours("STINGRAY");
  DynamicObject* b = ours("STINGRAY", Vec3{0, 9000, 0});
  DynamicObject* pod = ours("STINGRAY", Vec3{0, 19000, 0});
  DynamicObject* lead = ours("STINGRAY", Vec3{0, 29000, 0});
  // The owner is used twice below: as the place a tow goes to by default, and as the base where
  // resupply is refused.
  a->owner = home;

  order(kPendingEscort, {a, b}, lead);
  EXPECT_EQ(a->order, kOrderEscort);
  EXPECT_EQ(b->leader, lead);

  // Defend keeps the leader each has.
  order(kPendingDefend, {a, b}, pod);
  EXPECT_EQ(b->former_leader, pod);
  EXPECT_EQ(b->goal, pod);
  EXPECT_EQ(b->leader, lead);

  // Tow toward the first's owner, then deliver what it tows elsewhere.
  order(kPendingTow, {a, b}, pod);
  EXPECT_EQ(a->order, kOrderTow);
  EXPECT_EQ(a->tow, pod);
  EXPECT_EQ(a->tow_next, home);
  EXPECT_NE(b->order, kOrderTow) << "the first alone";
  // This builds on the tow order before it: only tow_next changes, from the owner to the new
  // target, and the towed pod stays.
  order(kPendingDeliverTo, {a}, lead);
  EXPECT_EQ(a->tow, pod);
  EXPECT_EQ(a->tow_next, lead);

  // Resupply: not at its own owner.
  order(kPendingResupply, {a}, home);
  EXPECT_EQ(a->order, kOrderTow);
  order(kPendingResupply, {a}, other_base);
  EXPECT_EQ(a->order, kOrderReturnToBase);
  EXPECT_EQ(a->home_base, other_base);
  EXPECT_EQ(a->order_param, 10);
  // The stay is kept in milliseconds: 57 minutes are 3,420,000.
  EXPECT_EQ(a->dock_stay_ms, 57 * 60000);
}

TEST_F(MenuOrders, OrdersThatNeedAFirstObjectDoNothingWithout) {
  DynamicObject* enemy = theirs("STINGRAY", Vec3{200000, 0, 0});
  for (int pending : {kPendingFlyTo, kPendingAttack, kPendingEscort, kPendingHalt, kPendingHyperjump,
                      kPendingPlayerHyperjump, kPendingLaunchMissile}) {
    SCOPED_TRACE(pending);
    // The first place is empty although the count is 1, so the executor has to look at the pointer
    // and not at the count.
    EXPECT_EQ(order(pending, {nullptr}, enemy), nullptr);
    EXPECT_FALSE(on_priority_list(enemy)) << "nothing happens at all";
    // The request itself stays as it was: the executor returns before it clears the target or the
    // pending order.
    EXPECT_EQ(order_target, enemy);
    EXPECT_EQ(pending_order, pending);
  }
}

TEST_F(MenuOrders, SelectTargetAndZoomToRunWithoutAFirstObject) {
  CraftRecord* ship = own_craft(kCraftCapitalShip, "STINGRAY");
  // The chosen target goes to the HUD of the current craft, so one has to be set.
  g_current_craft = ship;
  DynamicObject* enemy = theirs("STINGRAY", Vec3{200000, 0, 0});
  order(kPendingSelectTarget, {nullptr}, enemy);
  EXPECT_EQ(ship->hud_target, enemy);
  EXPECT_EQ(g_selected_object, enemy);
  EXPECT_TRUE(on_priority_list(enemy));

  // A launch request without a craft to launch still takes its target onto the list.
  DynamicObject* other = theirs("STINGRAY", Vec3{300000, 0, 0});
  EXPECT_EQ(order(kPendingLaunchRequest, {nullptr}, other), nullptr);
  EXPECT_EQ(g_priority_list[0], other);

  // Zoom to: with the debug log open the map follows the target in its region.
  region_.loaded = 1;
  // A zoom sets the followed object, the region shown and the view state, but not
  // g_remote_view_region; viewing a region sets that as well.
  order(kPendingZoomTo, {nullptr}, enemy);
  EXPECT_EQ(g_tacops_follow, enemy);
  EXPECT_EQ(g_view_region, &region_);
  EXPECT_EQ(g_view_state, kViewTacticalMap);
  EXPECT_EQ(g_remote_view_region, nullptr) << "a zoom keeps the map's link rules";

  // Without the log a region without an own craft cannot be looked into.
  g_tacops_follow = nullptr;
  g_view_region = nullptr;
  // Followed object and region were reset just before, so the earlier zoom cannot pass for this
  // one. After this refusal, the own-craft flag alone is enough to allow the same request.
  g_log_level = -1;
  order(kPendingZoomTo, {nullptr}, enemy);
  EXPECT_EQ(g_tacops_follow, nullptr);
  EXPECT_EQ(g_view_region, nullptr);
  region_.activity_flags = kRegionOwnCraft;
  order(kPendingZoomTo, {nullptr}, enemy);
  EXPECT_EQ(g_tacops_follow, enemy);

  // No target: nothing.
  g_tacops_follow = nullptr;
  order(kPendingZoomTo, {nullptr}, nullptr);
  EXPECT_EQ(g_tacops_follow, nullptr);
}

TEST_F(MenuOrders, ViewRegionSetsTheRemoteRegionAndNeedsOne) {
  region_.loaded = 1;
  hyperjump_region = nullptr;
  EXPECT_EQ(order(kPendingViewRegion, {nullptr}, nullptr), nullptr);
  EXPECT_EQ(g_view_region, nullptr) << "no region chosen: nothing";
  EXPECT_EQ(g_remote_view_region, nullptr);

  // The region comes from hyperjump_region and not from the order's target, which is null here.
  hyperjump_region = &region_;
  order(kPendingViewRegion, {nullptr}, nullptr);
  EXPECT_EQ(g_view_region, &region_);
  EXPECT_EQ(g_remote_view_region, &region_);
  EXPECT_EQ(g_view_state, kViewTacticalMap);
}

TEST_F(MenuOrders, HyperjumpsNeedTheChosenRegion) {
  DynamicObject* o = ours("STINGRAY");
  o->order = kOrderStrike;
  hyperjump_region = nullptr;
  order(kPendingHyperjump, {o}, nullptr);
  EXPECT_EQ(o->order, kOrderStrike);
  EXPECT_EQ(o->route_destination, -1);
  order(kPendingPlayerHyperjump, {o}, nullptr);
  // A jump would show at once in the ship's region, so a missing choice must be caught before the
  // move.
  EXPECT_EQ(o->region, &region_) << "no jump";

  // This guards the index used on the next line.
  ASSERT_GT(g_region_count, 2);
  hyperjump_region = &g_regions[2];
  order(kPendingHyperjump, {o}, nullptr);
  EXPECT_EQ(o->order, kOrderLeave);
  // The chosen region reaches the leave order as its index; the test reads the index from the
  // record and does not assume that it equals the position 2.
  EXPECT_EQ(o->route_destination, g_regions[2].index);
}

TEST_F(MenuOrders, OrdersForTakesOnlyShipsThatAcceptOrders) {
  DynamicObject* enemy = theirs("STINGRAY", Vec3{200000, 0, 0});
  // The enemy gets the same type as the own craft below, so the refusal cannot be due to the type.
  retype(enemy, 22);
  SpaceObject* point = beacon();

  // The cast gives both list elements one type; a bare nullptr next to a pointer would not compile
  // here.
  for (SpaceObject* target : {static_cast<SpaceObject*>(nullptr), point}) {
    EXPECT_EQ(order(kPendingOrdersFor, {nullptr}, target), nullptr);
    EXPECT_EQ(pending_order, 0);
    EXPECT_EQ(orders_object, nullptr);
    EXPECT_EQ(order_objects[0], nullptr);
  }

  // A ship of another race: remembered, but no orders for it.
  g_fleet_link = 0;
  order(kPendingOrdersFor, {nullptr}, enemy);
  EXPECT_EQ(orders_object, enemy);
  // The type stays 0 although the ship has type 22: it is recorded only for a ship that accepts
  // orders, while orders_object is set either way.
  EXPECT_EQ(orders_object_type, 0);
  EXPECT_EQ(order_objects[0], nullptr);
  EXPECT_EQ(order_object_count, 0);

  // An own craft accepts them: it becomes the one order object for the menu.
  CraftRecord* craft = own_craft(kInterceptorFirst, "STINGRAY", Vec3{0, 50000, 0});
  retype(craft, 22);
  PopupMenu* menu = order(kPendingOrdersFor, {nullptr}, craft);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->proc, menu_orders_for);
  close_all_menus();
  EXPECT_EQ(orders_object, craft);
  EXPECT_EQ(orders_object_type, 22);
  EXPECT_EQ(order_objects[0], craft);
  EXPECT_EQ(order_object_count, 1);
  EXPECT_EQ(pending_order, 0);
}

TEST_F(MenuOrders, APendingLaunchGoesFirstAndTakesTheOrder) {
  DynamicObject* base = ours("BASE");
  // A launch takes a craft from the bay, so every slot is marked as being there.
  for (int i = 0; i < base->fighter_total; ++i) base->fighters[i].state = kFighterInBay;
  pending_launch = base->fighters[0].fighter_type;
  // The base is named as the order's object, but the launched craft takes its place before the
  // order runs.
  order(kPendingHalt, {base}, nullptr);
  DynamicObject* craft = base->fighters[0].launched;
  ASSERT_NE(craft, nullptr);
  EXPECT_EQ(craft->order, kOrderHold) << "the order is the launched craft's";
  EXPECT_NE(base->order, kOrderHold);
  EXPECT_EQ(g_recent_ordered[0], craft);
  EXPECT_TRUE(craft->object_flags & kObjectPlayerLaunch);
  EXPECT_EQ(pending_launch, 0);

  // A launch that fails leaves no object for the order.
  DynamicObject* fighter = ours("STINGRAY", Vec3{0, 9000, 0});
  // This ship cannot carry out the requested launch. It must not receive the order in place of the
  // missing craft, so its patrol stays.
  pending_launch = 1;
  fighter->order = kOrderPatrol;
  order(kPendingHalt, {fighter}, nullptr);
  EXPECT_EQ(fighter->order, kOrderPatrol);
  EXPECT_EQ(order_objects[0], nullptr);
  // The place is emptied but the count is not lowered, so readers of order_objects have to check
  // for null. The pending launch is used up even when it fails.
  EXPECT_EQ(order_object_count, 1);
  EXPECT_EQ(pending_launch, 0);
}

TEST_F(MenuOrders, ADetachedObjectLeavesNoPointerBehind) {
  DynamicObject* gone = ours("STINGRAY");
  DynamicObject* stays = ours("STINGRAY", Vec3{0, 9000, 0});
  // The leaving ship is put in the last place of the order objects and of two lists, and in a
  // middle place of the third, so a search that ends early or stops at a gap would leave a pointer
  // behind.
  order_objects[0] = stays;
  order_objects[1] = gone;
  order_objects[kOrderObjects - 1] = gone;
  order_target = gone;
  priority_candidate = gone;
  orders_object = gone;
  g_recent_observed[3] = gone;
  g_recent_ordered[9] = gone;
  g_priority_list[19] = gone;
  object_detach(gone, 1);
  // Only the detached ship's entries go; its neighbour keeps its place.
  EXPECT_EQ(order_objects[0], stays);
  EXPECT_EQ(order_objects[1], nullptr);
  EXPECT_EQ(order_objects[kOrderObjects - 1], nullptr);
  EXPECT_EQ(order_target, nullptr);
  EXPECT_EQ(priority_candidate, nullptr);
  EXPECT_EQ(orders_object, nullptr);
  EXPECT_EQ(g_recent_observed[3], nullptr);
  EXPECT_EQ(g_recent_ordered[9], nullptr);
  EXPECT_EQ(g_priority_list[19], nullptr);

  // Leaving the region: the orders forget it too.
  order_target = stays;
  orders_object = stays;
  // The second argument is 0 here and 1 above; the order objects, the target and orders_object are
  // cleared in both cases.
  object_detach(stays, 0);
  EXPECT_EQ(order_objects[0], nullptr);
  EXPECT_EQ(order_target, nullptr);
  EXPECT_EQ(orders_object, nullptr);
}


// The chosen region on the starter region graph: the player's craft jumps there, a ship is sent
// there, or the map shows it.
class MenuOrdersOnTheGraph : public StarterRegions {
 protected:
  void SetUp() override {
    StarterRegions::SetUp();
    menu_order_context_clear();
    clear_recent_lists();
  }
  void TearDown() override {
    menu_order_context_clear();
    clear_recent_lists();
    StarterRegions::TearDown();
  }
};

TEST_F(MenuOrdersOnTheGraph, TheChosenRegionIsJumpedToLeftForOrViewed) {
  // The choice is set once and used by the two orders that follow, so running an order does not
  // clear it.
  hyperjump_region = mars_;
  DynamicObject* fighter = dynamic_init(new DynamicObject, earth_, type_of("STINGRAY"), nullptr);
  region_add_object(earth_, fighter, nullptr);
  order(kPendingHyperjump, {fighter}, nullptr);
  EXPECT_EQ(fighter->order, kOrderLeave);
  EXPECT_EQ(fighter->route_destination, mars_->index);

  order(kPendingPlayerHyperjump, {ship_craft_}, nullptr);
  // The player's craft changes region during the call, while the fighter above only received a
  // leave order with Mars as its route.
  EXPECT_EQ(ship_craft_->region, mars_);
  EXPECT_EQ(order_objects[0], nullptr);

  RegionRecord* far = nullptr;
  // The search takes the first region that is neither loaded nor a surface, so the check below can
  // show that viewing it loads it.
  for (int i = 0; i < g_region_count && !far; ++i)
    if (!g_regions[i].loaded && !g_regions[i].surface_kind) far = &g_regions[i];
  ASSERT_NE(far, nullptr);
  hyperjump_region = far;
  order(kPendingViewRegion, {nullptr}, nullptr);
  EXPECT_EQ(g_view_region, far);
  EXPECT_TRUE(far->loaded) << "loaded to be shown";
  EXPECT_EQ(g_remote_view_region, far);
  EXPECT_EQ(g_view_state, kViewTacticalMap);
}

}  // namespace
