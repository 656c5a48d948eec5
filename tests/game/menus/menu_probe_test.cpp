// The probe menu over the starter world: its lines for an empty, a loaded and a launched slot,
// in and out of the tactical map, the launch, the program, the jump target, the views, and
// the detach question whose yes reloads the slot from the stores.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cockpit/cockpit.h"
#include "menus/menu_orders.h"
#include "menus/menu_targets.h"
#include "menus/menuprocs.h"
#include "menus/menus.h"
#include "ship/craftrecords.h"
#include "ship/playership.h"
#include "shell/startup.h"
#include "tests/game/menus/target_menus_fixture.h"
#include "world/craft.h"
#include "world/objects.h"
#include "world/probes.h"
#include "world/world.h"

namespace {

using Lines = std::vector<std::string>;

class ProbeMenu : public TargetMenus {
 protected:
  void SetUp() override {
    TargetMenus::SetUp();
    probe_index = 2;
  }
  void TearDown() override {
    g_craft[kCraftCapitalShip].probes[2] = ProbeSlot{};
    g_current_craft->detach_preset = 0;
    TargetMenus::TearDown();
  }
  ProbeSlot& slot() { return g_craft[kCraftCapitalShip].probes[2]; }
  // A probe of slot 3 flying in the region.
  DynamicObject* launched(RegionRecord* r) {
    DynamicObject* probe = flying(r, "PROBE", Vec3{0, 0, 3000000});
    slot().object = probe;
    slot().state = 2;
    slot().index = 2;
    slot().item = 196;
    return probe;
  }
  // Runs with the debug log closed (it opens the hyperjump line).
  struct LogClosed {
    FILE* file = g_log_file;
    LogClosed() { g_log_file = nullptr; }
    ~LogClosed() { g_log_file = file; }
  };
};

TEST_F(ProbeMenu, TheLinesFollowTheSlotTheMapAndTheLog) {
  struct Row {
    const char* what;
    int state;
    bool probe, tacops, map_elsewhere, log;
    const char* title;
    Lines lines;
  } rows[] = {
      {"empty", 0, false, false, false, false, "PROBE 3", {}},
      {"empty from the map", 0, false, true, false, false, "PROBE 3", {"ZOOM BACK", "Add to Priority List"}},
      {"loaded", 1, false, false, false, false, "PROBE 3", {"LAUNCH"}},
      {"loaded from the map", 1, false, true, false, false, "PROBE 3",
       {"ZOOM BACK", "Add to Priority List", "LAUNCH"}},
      {"launched", 2, true, false, false, false, "PROBE 3 IN EARTH", {"JUMP AT", "NORMAL", "SILENT", "DETACH"}},
      {"launched, the log open", 2, true, false, false, true, "PROBE 3 IN EARTH",
       {"JUMP AT", "NORMAL", "SILENT", "DETACH", "Hyperjump"}},
      {"launched, on the map of its region", 2, true, true, false, false, "PROBE 3 IN EARTH",
       {"ZOOM BACK", "Add to Priority List", "JUMP AT", "NORMAL", "SILENT", "DETACH"}},
      {"launched, on the map of another region", 2, true, true, true, false, "PROBE 3 IN EARTH",
       {"ZOOM BACK", "Add to Priority List", "JUMP AT", "NORMAL", "SILENT", "DETACH", "VIEW PROBE REGION (EARTH)",
        "VIEW LOCAL REGION (EARTH)"}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    slot() = ProbeSlot{};
    if (r.probe) launched(earth_);
    slot().state = r.state;
    from_tacops = r.tacops;
    g_view_state = r.tacops ? kViewTacticalMap : kViewBridge;
    g_view_region = r.tacops ? (r.map_elsewhere ? mars_ : earth_) : nullptr;
    FILE* log = g_log_file;
    if (!r.log) g_log_file = nullptr;
    order_objects[0] = nullptr;
    PopupMenu* m = menu_probe(nullptr, 0);
    g_log_file = log;
    EXPECT_EQ(title(m), r.title);
    EXPECT_EQ(lines(m), r.lines);
    EXPECT_EQ(order_objects[0], r.probe ? slot().object : nullptr);
    close_all_menus();
  }
}

TEST_F(ProbeMenu, LaunchSendsTheLoadedProbeOut) {
  LogClosed closed;
  probe_slots_sync();
  ASSERT_EQ(slot().state, 1);
  ASSERT_EQ(slot().item, g_player_ship->ProbeSlotItem(2));
  g_player_ship->power[5] = 10;  // the launcher's consumer
  pick_item(menu_probe(nullptr, 0), 1);
  ASSERT_NE(slot().object, nullptr);
  EXPECT_EQ(slot().state, 2);
  EXPECT_EQ(slot().object->region, earth_);
  EXPECT_EQ(g_player_ship->probe_states[2], kCraftDeployed);
  EXPECT_EQ(g_menu_chain, nullptr);
}

TEST_F(ProbeMenu, ProgramJumpAndViews) {
  LogClosed closed;
  DynamicObject* probe = launched(mars_);
  pick_item(menu_probe(nullptr, 0), 3);  // SILENT
  EXPECT_EQ(slot().hold, 1);
  EXPECT_EQ(g_menu_chain, nullptr);
  pick_item(menu_probe(nullptr, 0), 2);  // NORMAL
  EXPECT_EQ(slot().hold, 0);

  // JUMP AT: the navigation points of the probe's region.
  PopupMenu* m = menu_probe(nullptr, 0);
  pick_item(m, 1);
  EXPECT_EQ(pending_order, kPendingJumpAt);
  EXPECT_EQ(order_region, mars_);
  EXPECT_EQ(target_category, 2);
  ASSERT_NE(m->child, nullptr);
  EXPECT_EQ(title(m->child), "NAV POINT OBJECTS IN MARS");
  EXPECT_EQ(order_objects[0], probe);
  close_all_menus();

  // On the map of EARTH: the probe's region, then the craft's own again.
  g_view_state = kViewTacticalMap;
  g_view_region = earth_;
  m = menu_probe(nullptr, 0);
  ASSERT_EQ(lines(m).back(), "VIEW PROBE REGION (MARS)");
  pick_item(m, 5);
  EXPECT_EQ(g_view_region, mars_);
  EXPECT_EQ(g_menu_chain, nullptr);
  m = menu_probe(nullptr, 0);
  ASSERT_EQ(lines(m).back(), "VIEW LOCAL REGION (EARTH)");
  pick_item(m, 5);
  EXPECT_EQ(g_view_region, earth_);
}

// Yes: the record takes a probe of the slot's item from the stores, the probe is destroyed and
// the slot emptied. No (or a preset to it) leaves everything.
TEST_F(ProbeMenu, DetachReloadsTheSlotFromTheStores) {
  LogClosed closed;
  PlayerShip& p = *g_player_ship;
  // The research engineer at his station reloads.
  replace_person<OpenResearchEngineer>(kResearchEngineer, kPostOnStation)->level = 80;
  DynamicObject* probe = launched(earth_);
  p.probe_slots[2] = 196;
  p.probe_states[2] = kCraftDeployed;
  p.item_counts[196] = 3;

  g_current_craft->detach_preset = 2;
  PopupMenu* m = menu_probe(nullptr, 0);
  pick_item(m, 4);  // DETACH
  ASSERT_NE(m->child, nullptr);
  EXPECT_EQ(title(m->child), "DETACH PROBE?");
  EXPECT_EQ(current(m->child), "NO") << "the preset";
  pick_item(m->child, 2);
  EXPECT_EQ(g_menu_chain, nullptr);
  EXPECT_EQ(slot().object, probe);
  EXPECT_EQ(probe->state, kObjectAlive);

  g_current_craft->detach_preset = 0;
  m = menu_probe(nullptr, 0);
  pick_item(m, 4);
  pick_item(m->child, 1);
  EXPECT_EQ(g_menu_chain, nullptr);
  EXPECT_NE(probe->state, kObjectAlive);
  EXPECT_EQ(slot().object, nullptr);
  EXPECT_EQ(slot().state, 0);
  EXPECT_EQ(p.probe_states[2], kCraftReady);
  EXPECT_EQ(p.probe_slots[2], 196);
  EXPECT_EQ(p.item_counts[196], 2);
  // The world lets the probe go later: the slot is not reloaded twice.
  object_detach(probe, 1);
  EXPECT_EQ(p.item_counts[196], 2);
  // The record's slot is the one the next flight loads.
  probe_slots_sync();
  EXPECT_EQ(slot().state, 1);

  // Without a probe of that item in the stores the slot goes offline and empty.
  launched(earth_);
  p.probe_states[2] = kCraftDeployed;
  p.item_counts[196] = 0;
  m = menu_probe(nullptr, 0);
  pick_item(m, 4);
  pick_item(m->child, 1);
  EXPECT_EQ(p.probe_states[2], kCraftOffline);
  EXPECT_EQ(p.probe_slots[2], kNoItem);
}

TEST_F(ProbeMenu, TheMapLinesZoomBackAndPutTheProbeOnThePriorityList) {
  LogClosed closed;
  DynamicObject* probe = launched(earth_);
  from_tacops = 1;
  g_view_state = kViewTacticalMap;
  g_view_region = earth_;
  g_selected_object = probe;
  pick_item(menu_probe(nullptr, 0), 2);
  EXPECT_EQ(g_priority_list[0], probe);
  EXPECT_EQ(g_menu_chain, nullptr);
  from_tacops = 1;
  PopupMenu* m = menu_probe(nullptr, 0);
  EXPECT_EQ(lines(m)[1], "Remove from priority List");
  pick_item(m, 2);
  EXPECT_EQ(g_priority_list[0], nullptr);
  // A full list: the replace chooser opens as the menu's child.
  for (int i = 0; i < kPriorityObjects; ++i) g_priority_list[i] = ship_of(kHostileRace);
  from_tacops = 1;
  m = menu_probe(nullptr, 0);
  pick_item(m, 2);
  ASSERT_NE(m->child, nullptr);
  EXPECT_EQ(title(m->child), "Select Priority Item To Replace");
  EXPECT_EQ(priority_candidate, probe);
  close_all_menus();
  from_tacops = 1;
  pick_item(menu_probe(nullptr, 0), 1);
  EXPECT_EQ(g_menu_chain, nullptr);
}

}  // namespace
