/*
 * Tests the cockpit's right display: the page shown for a kind of craft, the probe and hop
 * selections, the cached route search, the waypoint list with its arrival time, and the notice
 * that takes a page's place. The tests set fields of the ship's craft record or its waypoint plan,
 * call a drawing function that writes to the frame buffer, and count the pixels of one colour in a
 * rectangle. Text is therefore checked by colour and place, not by its letters. Blink flags,
 * search counter, plans and frame are globals, which is why the fixture resets them before a test.
 */
#include <gtest/gtest.h>

#include "ai/ai.h"
#include "cockpit/cockpit.h"
#include "cockpit/instruments.h"
#include "cockpit/scope.h"
#include "gfx/framebuffer.h"
#include "shell/mainloop.h"
#include "tests/game/world/transit_fixture.h"
#include "world/routes.h"

namespace {

constexpr int kRightX0 = 2, kRightX1 = 197, kRightY0 = 326, kRightY1 = 477;

// Both corners are inclusive and the frame is indexed row first. After gl_clear(0) a result of 0
// means that nothing in that colour was drawn in the rectangle.
int right_count(int colour, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) n += g_screen_rows[y][x] == colour ? 1 : 0;
  return n;
}

// The capital ship flying in EARTHZ (moving at 50000), its right display on the bridge's left
// screen.
class RightDisplay : public StarterRegions {
 protected:
  // The base set-up runs first and its tear-down last, so the resets here work while the base
  // fixture's world stands. Both blink flags at 0 put the blinking texts in their visible phase,
  // and the search counter at 0 lets the route test count from the start.
  void SetUp() override {
    StarterRegions::SetUp();
    gl_open();
    gl_clear(0);
    clip_reset();
    g_blink = g_slow_blink = 0;
    g_self_destruct_ms = 0;
    g_jump_route_searches = 0;
    commlink_init();  // no speaker's face left to cover the display
    waypoint_route_reset();
    waypoint_plans_reset();
  }
  void TearDown() override {
    waypoint_route_reset();
    waypoint_plans_reset();
    StarterRegions::TearDown();
  }
  WaypointPlan& plan() { return waypoint_plans_data()[kCraftCapitalShip]; }
  // A plan of one position waypoint d units ahead of the ship in its region, its current one.
  void one_waypoint(int32_t d) {
    // Every action is set to the empty task before slot 0 is filled, so no waypoint of an earlier
    // call is left. The offset lies along one axis from the ship's present position, so the
    // distance to the waypoint is exactly d.
    plan() = WaypointPlan{};
    for (uint8_t& a : plan().action) a = kWaypointTaskEmpty;
    plan().kind[0] = kWaypointPosition;
    plan().action[0] = 201;
    plan().region[0] = ship_craft_->region;
    plan().position[0] = vec_add(ship_craft_->position, Vec3{d, 0, 0});
    plan().current = 0;
  }
  int list_row(int n) const { return kRightY0 + 2 + 10 * n; }
};

TEST_F(RightDisplay, PagesByCraftKind) {
  CraftRecord* small = &g_craft[kInterceptorFirst];
  small->craft_slot = kInterceptorFirst;
  struct Case {
    CraftRecord* craft;
    uint8_t page;
    int shown;
  };
  // Page 2 stays 2 for the capital ship but becomes 3 for the interceptor, and 7 becomes 0 for
  // both. The page shown is also written back to nav_page, so an unusable value is gone after one
  // call.
  const Case cases[] = {
      {ship_craft_, 0, 0}, {ship_craft_, 1, 1}, {ship_craft_, 2, 2}, {ship_craft_, 3, 3}, {ship_craft_, 7, 0},
      {small, 0, 0},       {small, 1, 1},       {small, 2, 3},       {small, 3, 3},       {small, 7, 0},
  };
  for (const Case& k : cases) {
    g_current_craft = k.craft;
    k.craft->nav_page = k.page;
    EXPECT_EQ(right_display_page(), k.shown) << int{k.page};
    EXPECT_EQ(k.craft->nav_page, k.shown) << "kept for good";
  }
  g_current_craft = ship_craft_;
}

TEST_F(RightDisplay, ProbeSelectionWraps) {
  struct Case {
    uint8_t row, kept;
  };
  // The valid rows are 0 to 9. One step up from row 0 leaves 0xff in the unsigned byte and must
  // give 9; one step down from row 9 gives 10 and must give 0. 0x80 also ends on 9, so large byte
  // values are taken as lying before the first row, not past the last.
  for (const Case& k : {Case{0xff, 9}, Case{10, 0}, Case{9, 9}, Case{0x80, 9}}) {
    ship_craft_->nav_row = k.row;
    draw_probe_program(kRightX0, kRightX1, kRightY0);
    EXPECT_EQ(ship_craft_->nav_row, k.kept);
  }
  EXPECT_GT(right_count(15, kRightX0, kRightY0, kRightX1, kRightY0 + 120), 0);
}

TEST_F(RightDisplay, RouteIsFoundOnceAndAgainWhenAKeyChanges) {
  ship_craft_->route_destination = mars_->index;
  draw_jump_route(kRightX0, kRightX1, kRightY0, kRightY1);
  ASSERT_NE(g_jump_route.route, nullptr);
  EXPECT_EQ(g_jump_route_searches, 1);
  draw_jump_route(kRightX0, kRightX1, kRightY0, kRightY1);
  draw_jump_route(kRightX0, kRightX1, kRightY0, kRightY1);
  EXPECT_EQ(g_jump_route_searches, 1) << "cached";
  EXPECT_GT(right_count(15, kRightX0, kRightY0, kRightX1, kRightY0 + 30), 0) << "the caption lines";
  EXPECT_GT(right_count(7, kRightX0, kRightY0 + 30, kRightX1, kRightY1), 0) << "the places";
  // Another destination, then another craft, then no destination.
  ship_craft_->route_destination = earth_->index;
  draw_jump_route(kRightX0, kRightX1, kRightY0, kRightY1);
  EXPECT_EQ(g_jump_route_searches, 2);
  // Going back to the first destination costs a third search: the cache holds one route, not one
  // for each destination.
  ship_craft_->route_destination = mars_->index;
  draw_jump_route(kRightX0, kRightX1, kRightY0, kRightY1);
  EXPECT_EQ(g_jump_route_searches, 3);
  // Altering the craft stored with the cached route, instead of the current craft, is enough to
  // make the two differ and force the fourth search.
  g_jump_route.craft = &g_craft[kInterceptorFirst];
  draw_jump_route(kRightX0, kRightX1, kRightY0, kRightY1);
  EXPECT_EQ(g_jump_route_searches, 4);
  // The selected hop wraps in range.
  ship_craft_->nav_row = 0xff;
  draw_jump_route(kRightX0, kRightX1, kRightY0, kRightY1);
  int hops = 0;
  while (hops < kRouteHopsMax && g_jump_route.route->hops[hops].item_id) ++hops;
  EXPECT_EQ(ship_craft_->nav_row, hops - 1);
  ship_craft_->nav_row = static_cast<uint8_t>(hops);
  draw_jump_route(kRightX0, kRightX1, kRightY0, kRightY1);
  EXPECT_EQ(ship_craft_->nav_row, 0);
  // No destination: the waypoint list (no plan: its two notices in 4).
  ship_craft_->route_destination = -1;
  gl_clear(0);
  draw_jump_route(kRightX0, kRightX1, kRightY0, kRightY1);
  EXPECT_EQ(g_jump_route_searches, 4);
  EXPECT_GT(right_count(4, kRightX0, kRightY0, kRightX1, kRightY1), 0);
  EXPECT_EQ(right_count(15, kRightX0, kRightY0, kRightX1, kRightY1), 0);
}

TEST_F(RightDisplay, AnEmptyPlanShowsEightGreyLinesAndNoEta) {
  one_waypoint(8065);
  // The slot keeps its kind and position, so the list has to treat it as empty by its action and
  // not by the coordinates left in it.
  plan().action[0] = kWaypointTaskEmpty;
  plan().current = -1;
  draw_waypoint_list(kRightX0, kRightX1, kRightY0, kRightY1);
  for (int n = 0; n < kWaypoints; ++n)
    EXPECT_GT(right_count(96, kRightX0, list_row(n), kRightX1, list_row(n) + 7), 0) << "line " << n;
  EXPECT_EQ(right_count(10, kRightX0 + 1, kRightY0, kRightX1 - 1, kRightY1), 0) << "no place text nor ETA";
  EXPECT_EQ(g_waypoint_eta_s, 0);
}

TEST_F(RightDisplay, EtaShowsSteadilyAtFiveSecondsAndBlinksBelow) {
  struct Case {
    int32_t d;
    int slow_blink;
    int eta;
    bool shown;
  };
  // The expected times fit d * 31 / speed at a speed of 50000: 8065 gives 5.0003 s and 6452 gives
  // 4.0002 s, each just past a whole second, so truncation leaves 5 and 4. 12000000 gives 7440 s,
  // past the 7200 s of two hours, and the time is then 0.
  const Case cases[] = {
      {8065, 0, 5, true}, {8065, 1, 5, true}, {6452, 0, 4, true}, {6452, 1, 4, false},
      {12000000, 0, 0, false},  // beyond two hours
  };
  // The time stands one line below the eight waypoints, at row 408.
  const int eta_row = kRightY0 + 2 + 10 * kWaypoints;
  for (const Case& k : cases) {
    one_waypoint(k.d);
    g_slow_blink = k.slow_blink;
    gl_clear(0);
    draw_waypoint_list(kRightX0, kRightX1, kRightY0, kRightY1);
    EXPECT_EQ(g_waypoint_eta_s, k.eta) << k.d;
    EXPECT_EQ(right_count(10, kRightX0 + 1, eta_row, kRightX1, eta_row + 8) > 0, k.shown) << k.d << " " << k.slow_blink;
  }
  // Slower than 1000 units: no ETA.
  ship_craft_->velocity = Vec3{0, 0, 999};
  one_waypoint(8065);
  draw_waypoint_list(kRightX0, kRightX1, kRightY0, kRightY1);
  EXPECT_EQ(g_waypoint_eta_s, 0);
}

TEST_F(RightDisplay, DisplayDrawsItsPageOrItsNotices) {
  const Matrix34 eye{};
  ship_craft_->nav_display_on = 1;
  ship_craft_->nav_page = 3;
  draw_right_display(kRightX0, kRightX1, kRightY0, kRightY1, eye);
  EXPECT_GT(right_count(10, kRightX0, kRightY0, kRightX1, kRightY1), 0) << "the location page";
  ship_craft_->nav_display_on = 0;
  gl_clear(0);
  draw_right_display(kRightX0, kRightX1, kRightY0, kRightY1, eye);
  EXPECT_EQ(right_count(10, kRightX0, kRightY0, kRightX1, kRightY1), 0) << "switched off";
  ship_craft_->nav_display_on = 1;
  // The countdown must win over a display that is switched on with a valid page: 64 appears and
  // the page's 10 does not.
  g_self_destruct_ms = 7000;
  gl_clear(0);
  draw_right_display(kRightX0, kRightX1, kRightY0, kRightY1, eye);
  EXPECT_GT(right_count(64, kRightX0, kRightY0, kRightX1, kRightY1), 0);
  EXPECT_EQ(right_count(10, kRightX0, kRightY0, kRightX1, kRightY1), 0);
  g_self_destruct_ms = 0;
}

}  // namespace
