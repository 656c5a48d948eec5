// The waypoint plans: the tactical map's edits through the selected index, the craft's
// progress, the task lists, plan lookup and forgetting an object.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ai/ai.h"
#include "world/dynamic.h"
#include "world/objects.h"
#include "world/regions.h"

namespace {

// Checks the waypoint plan functions by writing slots of the global plan array directly, calling
// one function and reading the slots back. A plan keeps parallel arrays indexed by slot, and its
// used slots run from 0 up to the first empty task. Two indices steer it: the selection says which
// slot an edit works on, and progress is the last waypoint reached, so progress + 1 is the next
// one flown to and -1 means none yet. Because the plans and the team map are global, the fixture
// resets them around each test.
class Waypoints : public ::testing::Test {
 protected:
  // Resetting afterwards as well matters because filled plans hold pointers into this fixture's
  // regions_, which dies with the test.
  void SetUp() override { waypoint_plans_reset(); }
  void TearDown() override { waypoint_plans_reset(); }

  static WaypointPlan& plan(int n) { return waypoint_plans_data()[n]; }

  // Fills slots 0..count-1 of plan n with position waypoints at x = 100 * (k + 1), task 203
  // + k, each in a region of its own.
  void fill(int n, int count) {
    // Selection and progress are left alone, so each test sets its own. Terrain alternates 0, 1,
    // 0, 1 and the tasks count up from 203, so a slot that moved without one of its fields shows
    // up.
    for (int k = 0; k < count; ++k) {
      plan(n).kind[k] = kWaypointPosition;
      plan(n).position[k] = Vec3{100 * (k + 1), 0, 0};
      plan(n).action[k] = static_cast<uint8_t>(203 + k);
      plan(n).region[k] = &regions_[k];
      plan(n).terrain[k] = static_cast<uint8_t>(k & 1);
    }
  }
  // The x of each used slot's position, in order.
  std::vector<int> xs(int n) {
    std::vector<int> out;
    // Stops at the first empty task, so the length of the result is also the number of used slots.
    // The bound comes first because a full plan has no empty slot to stop at.
    for (int k = 0; k < kWaypoints && plan(n).action[k] != kWaypointTaskEmpty; ++k) out.push_back(plan(n).position[k].x);
    return out;
  }

  // Only the addresses matter: they tell which waypoint a region came from.
  RegionRecord regions_[kWaypoints]{};
};

TEST_F(Waypoints, ResetEmptiesEverySlotAndUnmapsTheTeams) {
  plan(3).kind[2] = kWaypointObject;
  plan(3).selected = 2;
  plan(3).progress = 1;
  plan(3).reminder_minute = 99;
  g_team_plan_map[7] = 14;
  waypoint_plans_reset();
  for (int k = 0; k < kWaypoints; ++k) {
    EXPECT_EQ(plan(3).action[k], kWaypointTaskEmpty);
    EXPECT_EQ(plan(3).kind[k], kWaypointNone);
  }
  EXPECT_EQ(plan(3).selected, -1);
  EXPECT_EQ(plan(3).progress, -1);
  EXPECT_EQ(plan(3).reminder_minute, 0);
  EXPECT_EQ(g_team_plan_map[7], kNoTeamPlan);
  EXPECT_EQ(waypoint_count(3), 0);
}

// Insert: after the selection, the later waypoints moving up with their regions; the
// progress index pulled back when the new waypoint lies before it; refused when full.
TEST_F(Waypoints, InsertPutsAnEmptyProceedAfterTheSelection) {
  fill(1, 4);
  plan(1).selected = 1;
  plan(1).progress = 3;
  // Selection 1 puts the new waypoint in slot 2, and old slots 2 and 3 move to 3 and 4. Progress
  // was 3, past the new slot, so it drops to 1, making slot 2 the next one.
  EXPECT_EQ(waypoint_insert(1), 2);
  const std::vector<int> moved = xs(1);
  ASSERT_EQ(moved.size(), 5u);
  // The new waypoint's own x, moved[2], is left out: its kind is none, so its position carries no
  // meaning.
  EXPECT_EQ((std::vector<int>{moved[0], moved[1], moved[3], moved[4]}), (std::vector<int>{100, 200, 300, 400}));
  EXPECT_EQ(plan(1).action[2], kWaypointTaskProceed);
  EXPECT_EQ(plan(1).kind[2], kWaypointNone);
  EXPECT_EQ(plan(1).action[3], 205);
  EXPECT_EQ(plan(1).region[3], &regions_[2]) << "a waypoint keeps its region when it moves";
  EXPECT_EQ(plan(1).region[4], &regions_[3]);
  EXPECT_EQ(plan(1).terrain[3], 0);
  EXPECT_EQ(plan(1).terrain[4], 1);
  EXPECT_EQ(plan(1).selected, 2);
  EXPECT_EQ(plan(1).progress, 1) << "the new waypoint is the next one flown to";
  EXPECT_EQ(waypoint_count(1), 5);

  // No selection writes slot 0 and moves nothing.
  waypoint_plan_reset(2);
  fill(2, 3);
  plan(2).selected = -1;
  // Selection -1 plus one is slot 0, whose waypoint is overwritten. The count therefore stays 3
  // and task 204 is still in slot 1.
  EXPECT_EQ(waypoint_insert(2), 0);
  EXPECT_EQ(plan(2).action[0], kWaypointTaskProceed);
  EXPECT_EQ(plan(2).action[1], 204);
  EXPECT_EQ(plan(2).kind[0], kWaypointNone);
  EXPECT_EQ(waypoint_count(2), 3);

  // A full plan, or the last slot selected: -1, nothing changed.
  fill(3, 8);
  plan(3).selected = 2;
  const WaypointPlan before = plan(3);
  EXPECT_EQ(waypoint_insert(3), -1);
  EXPECT_EQ(std::memcmp(plan(3).action, before.action, kWaypoints), 0);
  EXPECT_EQ(xs(3), (std::vector<int>{100, 200, 300, 400, 500, 600, 700, 800}));
  EXPECT_EQ(plan(3).selected, 2);
  fill(4, 2);
  plan(4).selected = 7;
  // Only two slots are used here, but the slot after the selected 7 would be 8, past the arrays.
  EXPECT_EQ(waypoint_insert(4), -1);
  EXPECT_EQ(waypoint_insert(-1), -1);
  EXPECT_EQ(waypoint_insert(kWaypointPlans), -1);
}

TEST_F(Waypoints, DeleteRemovesTheSelectedWaypoint) {
  fill(5, 7);
  plan(5).selected = 2;
  plan(5).progress = 4;
  waypoint_delete(5);
  // The waypoint at x = 300 goes and the later ones close up by one. Old slot 6 must then be
  // emptied, or the last waypoint would appear twice.
  EXPECT_EQ(xs(5), (std::vector<int>{100, 200, 400, 500, 600, 700}));
  EXPECT_EQ(plan(5).region[2], &regions_[3]);
  EXPECT_EQ(plan(5).action[6], kWaypointTaskEmpty);
  EXPECT_EQ(plan(5).action[7], kWaypointTaskEmpty);
  EXPECT_EQ(plan(5).kind[6], kWaypointNone);
  // The selection keeps its index, which now names the waypoint that followed the deleted one, x =
  // 400.
  EXPECT_EQ(plan(5).selected, 2);
  EXPECT_EQ(plan(5).progress, 1) << "progress past the deleted one comes back before it";

  // The last one deleted: the selection moves back onto a used slot.
  plan(5).selected = 5;
  plan(5).progress = -1;
  waypoint_delete(5);
  // Six waypoints were left, so slot 5 was the last. With it gone the selection would name an
  // empty slot, hence 4.
  EXPECT_EQ(waypoint_count(5), 5);
  EXPECT_EQ(plan(5).selected, 4);
  EXPECT_EQ(plan(5).progress, -1);

  // Nothing for no selection or an empty selected slot.
  plan(5).selected = 6;
  // Five waypoints fill slots 0 to 4, so slot 6 is empty.
  waypoint_delete(5);
  plan(5).selected = -1;
  waypoint_delete(5);
  EXPECT_EQ(waypoint_count(5), 5);
}

TEST_F(Waypoints, StepMovesTheSelectionRoundTheUsedSlots) {
  fill(0, 3);
  struct Case {
    int from;
    bool forward;
    int to;
  };
  // No selection steps as if slot 0 were selected: forward gives 1, and back wraps to the last
  // used slot, 2.
  const std::vector<Case> cases = {
      {-1, true, 1}, {0, true, 1}, {1, true, 2}, {2, true, 0},
      {-1, false, 2}, {0, false, 2}, {2, false, 1}, {1, false, 0},
  };
  for (const Case& c : cases) {
    plan(0).selected = static_cast<int8_t>(c.from);
    waypoint_step(0, c.forward);
    EXPECT_EQ(plan(0).selected, c.to) << c.from << (c.forward ? " forward" : " back");
  }
  fill(1, 8);
  // With all eight slots used no empty task marks the end, so the wrap has to come from the slot
  // limit.
  plan(1).selected = 7;
  waypoint_step(1, true);
  EXPECT_EQ(plan(1).selected, 0) << "past the eighth slot back to the first";

  // Stepping off the WAIT waypoint next flown to lets its prompt come at once.
  plan(0).action[1] = kWaypointTaskWait;
  // Progress 0 makes slot 1, the WAIT, the next one flown to.
  plan(0).progress = 0;
  plan(0).selected = 1;
  plan(0).reminder_minute = 5000;
  waypoint_step(0, true);
  EXPECT_EQ(plan(0).reminder_minute, 0);
  plan(0).reminder_minute = 5000;
  // This step leaves slot 2, which is not the waypoint flown to next, so the reminder stays.
  waypoint_step(0, true);
  EXPECT_EQ(plan(0).reminder_minute, 5000);
}

TEST_F(Waypoints, SetCurrentIgnoresAnIndexOutsideTheSlots) {
  for (int k : {-1, 0, 7}) {
    waypoint_set_current(6, k);
    EXPECT_EQ(waypoint_current(6), k);
  }
  for (int k : {-2, 8, 200}) {
    waypoint_set_current(6, k);
    // 7 is the last index the loop above set, so reading it back shows that the call changed
    // nothing.
    EXPECT_EQ(waypoint_current(6), 7) << k;
  }
  EXPECT_EQ(waypoint_current(-1), -1);
  EXPECT_EQ(waypoint_count(-1), -1);
  EXPECT_EQ(waypoint_action_list(-1), nullptr);
  EXPECT_STREQ(waypoint_current_action_name(-1), "");
}

// Every plan's list cycles both ways through its tasks; an empty slot becomes PROCEED first.
TEST_F(Waypoints, CycleStepsThroughEachPlansList) {
  const std::vector<std::vector<int>> lists = {
      {201, 203, 210, 207, 209, 234, 231, 236, 233, 211, 202, 237},
      {201, 204, 203, 210, 207, 208, 205, 209, 236, 211, 202, 237},
      {201, 209, 233, 215, 222, 223, 224, 225, 214, 218, 219, 220, 221, 212, 235, 216, 213, 217, 211, 202, 237},
      {201, 230, 204, 203, 210, 207, 208, 209, 211, 202, 237},
      {201, 204, 203, 210, 207, 208, 209, 211, 202, 237},
  };
  for (int n = 0; n < kWaypointPlans; ++n) {
    // The lists go by plan number: 0, then 1-4, 5-8, 9-12, and 13 upwards.
    const std::vector<int>& list = lists[n == 0 ? 0 : n <= 4 ? 1 : n <= 8 ? 2 : n <= 12 ? 3 : 4];
    waypoint_set_current(n, 3);
    // On an empty slot this call only writes PROCEED, the list's first task, and does not step
    // past it.
    waypoint_cycle_action(n, true);
    ASSERT_EQ(plan(n).action[3], kWaypointTaskProceed) << n;
    std::vector<int> forward, back;
    for (size_t i = 0; i < list.size(); ++i) {
      forward.push_back(plan(n).action[3]);
      waypoint_cycle_action(n, true);
    }
    EXPECT_EQ(forward, list) << "plan " << n;
    EXPECT_EQ(plan(n).action[3], kWaypointTaskProceed) << "round to the first";
    for (size_t i = 0; i < list.size(); ++i) {
      waypoint_cycle_action(n, false);
      // Stepping back from the first task reaches the last one first, so inserting at the front
      // restores list order.
      back.insert(back.begin(), plan(n).action[3]);
    }
    EXPECT_EQ(back, list) << "plan " << n << " backward";
    const uint8_t* own = waypoint_action_list(n);
    // One element more than the list is compared, to take in the 0 that ends it.
    EXPECT_EQ(std::vector<int>(own, own + list.size() + 1), [&] {
      std::vector<int> l = list;
      l.push_back(0);
      return l;
    }());
  }
  // A task not in the list stays; no selection does nothing.
  plan(1).action[3] = 212;
  // 212 belongs to the list of plans 5-8, not to that of plan 1.
  waypoint_cycle_action(1, true);
  EXPECT_EQ(plan(1).action[3], 212);
  waypoint_set_current(2, -1);
  waypoint_cycle_action(2, true);
  EXPECT_EQ(plan(2).action[0], kWaypointTaskEmpty);
}

TEST_F(Waypoints, AdvanceMovesOnRestartsAtRepeatAndStopsBeforeTheLast) {
  fill(1, 3);
  EXPECT_EQ(waypoint_next_action(&plan(1)), 203);
  EXPECT_EQ(waypoint_advance(&plan(1)), 1);
  EXPECT_EQ(plan(1).progress, 0);
  EXPECT_EQ(waypoint_advance(&plan(1)), 1);
  EXPECT_EQ(plan(1).progress, 1);
  // Progress 1 makes slot 2 next and slot 3 is empty, so progress stays put.
  EXPECT_EQ(waypoint_advance(&plan(1)), 0) << "the next waypoint is the last";
  EXPECT_EQ(plan(1).progress, 1);
  plan(1).action[2] = kWaypointTaskRepeat;
  // Restarting counts as an advance: the result is 1 although progress falls back to -1.
  EXPECT_EQ(waypoint_advance(&plan(1)), 1);
  EXPECT_EQ(plan(1).progress, -1) << "REPEAT starts the plan again";
  // After slot 7 there is no next slot, so both calls must cope with index 8.
  plan(1).progress = 7;
  EXPECT_EQ(waypoint_advance(&plan(1)), 0);
  EXPECT_EQ(waypoint_next_action(&plan(1)), kWaypointTaskEmpty);
  // A fresh waypoint (PROCEED, no place) counts but is not flown to.
  waypoint_plan_reset(2);
  plan(2).selected = -1;
  waypoint_insert(2);
  // Counting goes by the task, not the kind, so PROCEED with kind none is counted.
  EXPECT_EQ(waypoint_count(2), 1);
  EXPECT_EQ(waypoint_advance(&plan(2)), 0);
}

TEST_F(Waypoints, AnObjectsPlanByCraftSlotOrGroundTeam) {
  DynamicObject craft{};
  craft.craft_slot = 3;
  EXPECT_EQ(object_waypoint_plan(&craft), nullptr) << "an own craft with an empty first slot has none";
  fill(3, 2);
  plan(3).progress = -4;
  // The lookup also writes: a progress below -1 is raised to -1 in the plan itself.
  EXPECT_EQ(object_waypoint_plan(&craft), &plan(3));
  EXPECT_EQ(plan(3).progress, -1);
  EXPECT_EQ(object_waypoint_action(&craft, 1), 204);
  craft.craft_slot = 23;
  EXPECT_EQ(object_waypoint_plan(&craft), nullptr);

  DynamicObject team{};
  team.roster_slot = 40;
  EXPECT_EQ(object_waypoint_plan(&team), nullptr);
  g_team_plan_map[40] = 15;
  EXPECT_EQ(object_waypoint_plan(&team), &plan(15)) << "a mapped team has its plan, empty or not";
  // Values from 128 up would turn negative if the map's byte were read as signed, so both halves
  // of the range are tried.
  for (int none : {23, 127, 128, 254}) {
    g_team_plan_map[40] = static_cast<uint8_t>(none);
    EXPECT_EQ(object_waypoint_plan(&team), nullptr) << none;
  }
}

TEST_F(Waypoints, SetPlacesForgetAnObjectAndExtents) {
  DynamicObject target{};
  target.flags |= kObjectFlagDynamic;
  target.position = Vec3{7000, 8000, 9000};
  target.radius = 321;
  target.region = &regions_[5];
  fill(4, 3);
  plan(4).selected = 1;
  // The region passed in differs from the target's own, so the check below can tell which one is
  // used.
  waypoint_set_object(&regions_[0], 4, &target);
  EXPECT_EQ(plan(4).kind[1], kWaypointObject);
  EXPECT_EQ(waypoint_region(&plan(4), 1), &regions_[5]) << "an object waypoint's region is its object's";
  plan(4).selected = 2;
  waypoint_set_position(&regions_[6], 4, Vec3{11, 12, 13});
  EXPECT_EQ(plan(4).kind[2], kWaypointPosition);
  // The z of 13 passed in is not kept; a position waypoint gets the height 45000.
  EXPECT_EQ(plan(4).position[2].z, 45000);
  EXPECT_EQ(waypoint_region(&plan(4), 2), &regions_[6]);

  DynamicObject flier{};
  flier.position = Vec3{1, 2, 3};
  const Vec3 to = waypoint_position(&plan(4), &flier, 1);
  EXPECT_EQ(to.x, 7000);
  // x comes from the target, but z is the flier's own 3, not the target's 9000.
  EXPECT_EQ(to.z, 3) << "the craft flies level";

  EXPECT_EQ(waypoint_extent(4, 1), 321);
  // Slot 0 of these plans was never set, so the size depends on the plan number alone.
  const std::vector<std::pair<int, int>> sizes = {{0, 11500}, {1, 625}, {8, 1031}, {12, 343}, {13, 156}, {22, 156}};
  for (auto [n, size] : sizes) EXPECT_EQ(waypoint_extent(n, 0), size) << n;

  // The waypoint stays as a fixed position at the object's last place and keeps its task, while
  // the pointer is cleared so that the plan does not outlive its target.
  waypoints_forget_object(&target);
  EXPECT_EQ(plan(4).kind[1], kWaypointPosition);
  EXPECT_EQ(plan(4).position[1].x, 7000);
  EXPECT_EQ(plan(4).position[1].y, 8000);
  EXPECT_EQ(plan(4).object[1], nullptr);
  EXPECT_EQ(plan(4).action[1], 204);
}

}  // namespace
