// The shuttle and vehicle command menus over the starter world: their lines by the craft's
// status, the player's craft and region and the map, what each line does, the order menus and
// the deploy and extract orders, and the vehicle cockpit's way back into a shuttle.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "ai/ai.h"
#include "menus/menu_orders.h"
#include "menus/menuprocs.h"
#include "menus/menus.h"
#include "shell/language.h"
#include "shell/startup.h"
#include "ship/crew.h"
#include "ship/shipnode.h"
#include "tests/game/menus/menu_fixture.h"
#include "world/craft.h"

namespace {

using Lines = std::vector<std::string>;

constexpr char kShuttleTexts[] =
    "MENU_GEN_ZOOM_BACK ZOOM BACK\n"
    "MENU_GEN_LAUNCH LAUNCH\n"
    "MENU_GEN_SWITCH_TO SWITCH TO\n"
    "MENU_GEN_ORDERS ORDERS\n"
    "MENU_GEN_TARGET TARGET\n"
    "MENU_GEN_CREW CREW\n"
    "MENU_GEN_RESUME_WAY RESUME\n"
    "MENU_GEN_FLYTO FLY TO\n"
    "MENU_GEN_DRIVE_TO DRIVE TO\n"
    "MENU_GEN_JUMP_AT JUMP AT\n"
    "MENU_GEN_CARGOSWEEP CARGO SWEEP\n"
    "MENU_GEN_DEPLOY DEPLOY\n"
    "MENU_GEN_COLLECT COLLECT\n"
    "MENU_GEN_TOW TOW\n"
    "MENU_GEN_DELIVER_TO DELIVER TO\n"
    "MENU_GEN_ESCORT ESCORT\n"
    "MENU_GEN_DEFEND DEFEND\n"
    "MENU_GEN_ATTACK ATTACK\n"
    "MENU_GEN_SAD SAD\n"
    "MENU_GEN_SEAD SEAD\n"
    "MENU_GEN_HALT HALT\n"
    "MENU_GEN_RTB RTB\n"
    "MENU_SC_DEPLOY DEPLOY|-|DRONE|ATV|CARGO|TEAM\n"
    "MENU_SC_EXTRACT COLLECT|-|DRONE|ATV|CARGO@|TEAM\n";

class ShuttleMenus : public MenuWorld {
 protected:
  void SetUp() override {
    MenuWorld::SetUp();
    use_texts(kShuttleTexts);
    clear_recent_lists();
    menu_order_context_clear();
    g_current_craft = ship_craft_;
    cmd_craft_kind = 0;
    for (int slot = kShuttleFirst; slot <= kAtvLast; ++slot) g_craft[slot].status = kCraftStatusAboard;
  }
  void TearDown() override {
    close_all_menus();
    language_clear();
    clear_recent_lists();
    menu_order_context_clear();
    g_current_craft = ship_craft_;
    ship_craft_->hud_target = nullptr;
    for (int slot = kShuttleFirst; slot <= kAtvLast; ++slot) g_craft[slot].status = kCraftStatusAboard;
    MenuWorld::TearDown();
  }
  // Own craft of the slot flying in the region (made there once) with the status.
  CraftRecord* own(int slot, RegionRecord* r, uint8_t status = kCraftStatusInFlight) {
    if (made_.insert(slot).second)
      flying(r, slot <= kShuttleLast ? "SHUTTLE1" : "ATV", Vec3{150000, 200000, 1000 * slot}, slot);
    g_craft[slot].status = status;
    return &g_craft[slot];
  }
  std::set<int> made_;
  static Lines lines_of(const PopupMenu* m) { return m ? texts(m) : Lines{"(none)"}; }
  // The menu opened for craft index n.
  static PopupMenu* open(MenuProc proc, int n) {
    cmd_craft_index = n;
    return proc(nullptr, 0);
  }
};

// SC-n: LAUNCH only in the bay with the player in the capital ship; SWITCH TO and ORDERS only
// when launched (status 1, not 5); TARGET only in the player's region; CREW always; the map adds
// ZOOM BACK and the priority line.
TEST_F(ShuttleMenus, ShuttleLinesByStatusPlayerAndRegion) {
  struct Row {
    const char* what;
    uint8_t status;
    bool in_interceptor, on_mars, map;
    Lines lines;
  } rows[] = {
      {"in its bay", kCraftStatusAboard, false, false, false, {"SC-2", "", "LAUNCH", "CREW"}},
      {"in its bay, player elsewhere", kCraftStatusAboard, true, false, false, {"SC-2", "", "CREW"}},
      {"flying here", kCraftStatusInFlight, false, false, false, {"SC-2", "", "SWITCH TO", "ORDERS", "TARGET", "CREW"}},
      {"flying elsewhere", kCraftStatusInFlight, false, true, false, {"SC-2", "", "SWITCH TO", "ORDERS", "CREW"}},
      {"stolen, flying away", kCraftStatusStolenFlying, false, false, false, {"SC-2", "", "CREW"}},
      {"from the map", kCraftStatusInFlight, false, false, true,
       {"SC-2", "", "ZOOM BACK", "Add to Priority List", "", "SWITCH TO", "ORDERS", "TARGET", "CREW"}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    CraftRecord* s = own(kShuttleFirst + 1, earth_, r.status);
    // Only the region's identity counts: the shuttle stays linked in EARTHZ.
    s->region = r.on_mars ? mars_ : earth_;
    CraftRecord* ic = own(kInterceptorFirst, earth_);
    g_current_craft = r.in_interceptor ? ic : ship_craft_;
    from_tacops = r.map;
    order_objects[0] = nullptr;
    PopupMenu* m = open(menu_shuttle, 1);
    EXPECT_EQ(lines_of(m), r.lines);
    EXPECT_EQ(order_objects[0], s);
    EXPECT_EQ(order_object_count, 1);
    close_all_menus();
    s->region = earth_;
  }
}

// ATV-n: the same without LAUNCH; every call makes the vehicle kind 3.
TEST_F(ShuttleMenus, VehicleLinesByStatusAndRegion) {
  struct Row {
    const char* what;
    uint8_t status;
    bool on_mars;
    Lines lines;
  } rows[] = {
      {"aboard its shuttle", kCraftStatusAboard, false, {"ATV-3", "", "CREW"}},
      {"driving here", kCraftStatusInFlight, false, {"ATV-3", "", "SWITCH TO", "ORDERS", "TARGET", "CREW"}},
      {"driving elsewhere", kCraftStatusInFlight, true, {"ATV-3", "", "SWITCH TO", "ORDERS", "CREW"}},
      {"stolen", kCraftStatusStolenFlying, false, {"ATV-3", "", "CREW"}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    CraftRecord* v = own(kAtvFirst + 2, earth_, r.status);
    v->region = r.on_mars ? mars_ : earth_;
    cmd_craft_kind = 0;
    PopupMenu* m = open(menu_atv, 2);
    EXPECT_EQ(lines_of(m), r.lines);
    EXPECT_EQ(order_objects[0], v);
    EXPECT_EQ(cmd_craft_kind, 3);
    close_all_menus();
    v->region = earth_;
  }
}

// What SC's lines do: launch, switch into, target with the CVD on it, the orders submenu.
TEST_F(ShuttleMenus, ShuttleChoicesLaunchSwitchTargetAndOrder) {
  // LAUNCH: the shuttle, crewed, leaves its bay.
  g_player_ship->SetPersonPost(kFirstFlightEngineer, kPostShuttle);
  g_player_ship->PlacePerson(kFirstFlightEngineer, kCompartmentShuttleFirst);
  PopupMenu* m = open(menu_shuttle, 0);
  ASSERT_EQ(lines_of(m), (Lines{"SC-1", "", "LAUNCH", "CREW"}));
  menu_shuttle(m, 1);
  EXPECT_EQ(g_menu_chain, nullptr);
  EXPECT_EQ(g_craft[kShuttleFirst].status, kCraftStatusInFlight);

  // TARGET (line 4 of a launched shuttle here): the player's target, shown on the CVD page 1.
  ship_craft_->left_page = 4;
  ship_craft_->active_display = 0;
  m = open(menu_shuttle, 0);
  ASSERT_EQ(lines_of(m), (Lines{"SC-1", "", "SWITCH TO", "ORDERS", "TARGET", "CREW"}));
  menu_shuttle(m, 3);
  EXPECT_EQ(g_menu_chain, nullptr);
  EXPECT_EQ(ship_craft_->hud_target, &g_craft[kShuttleFirst]);
  EXPECT_EQ(ship_craft_->left_page, 1);
  EXPECT_EQ(ship_craft_->left_display_on, 1);
  EXPECT_EQ(ship_craft_->active_display, 2);

  // ORDERS opens the orders below; SWITCH TO puts the player in.
  m = open(menu_shuttle, 0);
  menu_shuttle(m, 2);
  ASSERT_NE(m->child, nullptr);
  EXPECT_EQ(m->child->proc, menu_shuttle_orders);
  close_all_menus();
  m = open(menu_shuttle, 0);
  menu_shuttle(m, 1);
  EXPECT_EQ(g_menu_chain, nullptr);
  EXPECT_EQ(g_current_craft, &g_craft[kShuttleFirst]);
}

// The ATV's SWITCH TO puts the player into craft slot 9 + index (on a surface only).
TEST_F(ShuttleMenus, VehicleSwitchAndTarget) {
  RegionRecord* surface = region_load(region_find("EARTHP"), 1, 1);
  CraftRecord* v = own(kAtvFirst + 1, surface);
  move_ship_to(surface);
  PopupMenu* m = open(menu_atv, 1);
  ASSERT_EQ(lines_of(m), (Lines{"ATV-2", "", "SWITCH TO", "ORDERS", "TARGET", "CREW"}));
  menu_atv(m, 3);
  EXPECT_EQ(ship_craft_->hud_target, v);
  EXPECT_EQ(ship_craft_->active_display, 2);
  m = open(menu_atv, 1);
  menu_atv(m, 1);
  EXPECT_EQ(g_menu_chain, nullptr);
  EXPECT_EQ(g_current_craft, v);
}

// The shuttle's orders: twelve lines with Hyperjump only while the debug log is open, each
// setting its pending order and chooser, or giving its order at once.
TEST_F(ShuttleMenus, ShuttleOrders) {
  CraftRecord* s = own(kShuttleFirst + 2, earth_);
  PopupMenu* m = open(menu_shuttle_orders, 2);
  const Lines twelve{"SC-3 ORDERS", "RESUME",      "FLY TO",       "JUMP AT", "CARGO SWEEP", "DEPLOY", "COLLECT",
                     "TOW",         "DELIVER TO", "Escort DH", "",        "HALT",        "RTB",    "Hyperjump"};
  ASSERT_NE(debug_log(0), nullptr);
  EXPECT_EQ(lines_of(m), twelve);
  EXPECT_EQ(m->items[1].submenu_mark, 0);
  EXPECT_EQ(m->items[2].submenu_mark, 1);
  close_all_menus();

  struct Row {
    int item;
    int pending;
    bool region, closes;
    MenuProc child;
  } rows[] = {
      {2, kPendingFlyTo, true, false, menu_targets},
      {3, kPendingJumpAt, true, false, menu_target_category},
      {5, 0, false, false, menu_shuttle_deploy},
      {6, 0, false, false, menu_shuttle_extract},
      {7, kPendingTow, true, false, menu_tac_targets},
      {8, kPendingDeliverTo, true, false, menu_tac_targets},
      {12, kPendingHyperjump, false, false, menu_hsd_quadrant},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.item);
    menu_order_context_clear();
    m = open(menu_shuttle_orders, 2);
    menu_shuttle_orders(m, r.item);
    ASSERT_EQ(g_menu_chain, m);
    EXPECT_EQ(pending_order, r.pending);
    EXPECT_EQ(order_region, r.region ? s->region : nullptr);
    if (r.item == 3) {
      EXPECT_EQ(target_category, 2);
    }
    // The choosers are stand-ins that may open nothing; the deploy and extract menus open.
    if (m->child) {
      EXPECT_EQ(m->child->proc, r.child);
    }
    if (r.child == menu_shuttle_deploy || r.child == menu_shuttle_extract) {
      EXPECT_NE(m->child, nullptr);
    }
    close_all_menus();
  }

  // At once: escort the capital ship, hold, sweep for cargo.
  m = open(menu_shuttle_orders, 2);
  menu_shuttle_orders(m, 9);
  EXPECT_EQ(g_menu_chain, nullptr);
  EXPECT_EQ(s->order, kOrderEscort);
  EXPECT_EQ(s->leader, ship_craft_);
  m = open(menu_shuttle_orders, 2);
  menu_shuttle_orders(m, 10);
  EXPECT_EQ(s->order, kOrderHold);
  m = open(menu_shuttle_orders, 2);
  menu_shuttle_orders(m, 4);
  EXPECT_EQ(s->order, kOrderSweep);
  EXPECT_EQ(g_menu_chain, nullptr);
}

// DEPLOY and COLLECT write the shuttle's order byte and close; COLLECT CARGO (item 3) opens the
// category chooser on cargo and keeps the chain.
TEST_F(ShuttleMenus, DeployAndExtractWriteTheOrderByte) {
  CraftRecord* s = own(kShuttleFirst + 3, earth_);
  struct Row {
    MenuProc proc;
    int item;
    int order;
  } rows[] = {
      {menu_shuttle_deploy, 1, kOrderDeployDrone}, {menu_shuttle_deploy, 2, kOrderDeployAtv},
      {menu_shuttle_deploy, 3, kOrderDeployCargo}, {menu_shuttle_deploy, 4, kOrderDeployTeam},
      {menu_shuttle_extract, 1, kOrderGetDrone},   {menu_shuttle_extract, 2, kOrderGetAtv},
      {menu_shuttle_extract, 4, kOrderGetTeam},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.order);
    s->order = kOrderNone;
    const uint8_t action = s->action = kActionDrift;
    PopupMenu* m = open(r.proc, 3);
    ASSERT_EQ(lines_of(m).size(), 6u);
    EXPECT_EQ(lines_of(m)[0], r.proc == menu_shuttle_deploy ? "SC-4 DEPLOY" : "SC-4 COLLECT");
    r.proc(m, r.item);
    EXPECT_EQ(g_menu_chain, nullptr);
    EXPECT_EQ(s->order, r.order);
    EXPECT_EQ(s->action, action);
  }
  s->order = kOrderNone;
  PopupMenu* m = open(menu_shuttle_extract, 3);
  menu_shuttle_extract(m, 3);
  EXPECT_EQ(g_menu_chain, m);
  EXPECT_EQ(s->order, kOrderNone);
  EXPECT_EQ(pending_order, kPendingCollect);
  EXPECT_EQ(target_category, 12);
  EXPECT_EQ(order_region, s->region);
  // Outside the four items the menus stay open.
  menu_shuttle_extract(m, 5);
  EXPECT_EQ(g_menu_chain, m);
}

// The ATV's orders: ten lines; DRIVE TO takes the region, the others only their order.
TEST_F(ShuttleMenus, VehicleOrders) {
  CraftRecord* v = own(kAtvFirst, earth_);
  PopupMenu* m = open(menu_atv_orders, 0);
  EXPECT_EQ(lines_of(m), (Lines{"ATV-1 ORDERS", "RESUME", "DRIVE TO", "ESCORT", "DEFEND", "ATTACK", "", "SAD", "SEAD",
                                "CARGO SWEEP", "", "HALT", "RTB"}));
  close_all_menus();
  const int pendings[] = {kPendingFlyTo, kPendingEscort, kPendingDefend, kPendingAttack};
  for (int item = 2; item <= 5; ++item) {
    SCOPED_TRACE(item);
    menu_order_context_clear();
    m = open(menu_atv_orders, 0);
    menu_atv_orders(m, item);
    EXPECT_EQ(g_menu_chain, m);
    EXPECT_EQ(pending_order, pendings[item - 2]);
    EXPECT_EQ(order_region, item == 2 ? v->region : nullptr);
    close_all_menus();
  }
  m = open(menu_atv_orders, 0);
  menu_atv_orders(m, 6);
  EXPECT_EQ(v->order, kOrderSad);
  EXPECT_EQ(g_menu_chain, nullptr);
  m = open(menu_atv_orders, 0);
  menu_atv_orders(m, 9);
  EXPECT_EQ(v->order, kOrderHold);
  m = open(menu_atv_orders, 0);
  menu_atv_orders(m, 11);
  EXPECT_EQ(g_menu_chain, m);
}

// The vehicle cockpit's switch-to lists the shuttles out of their bays in its surface region.
TEST_F(ShuttleMenus, SwitchToShuttleFromTheVehicle) {
  RegionRecord* surface = region_load(region_find("EARTHP"), 1, 1);
  CraftRecord* v = own(kAtvFirst + 1, surface);
  own(kShuttleFirst + 0, earth_);
  CraftRecord* s3 = own(kShuttleFirst + 2, surface);
  own(kShuttleFirst + 3, surface, kCraftStatusAboard);
  g_current_craft = v;
  PopupMenu* m = open(menu_switch_shuttle, 1);
  EXPECT_EQ(lines_of(m), (Lines{"Switch to", "", "SC-3"}));
  menu_switch_shuttle(m, 2);
  EXPECT_EQ(g_menu_chain, m);
  menu_switch_shuttle(m, 1);
  EXPECT_EQ(g_menu_chain, nullptr);
  EXPECT_EQ(g_current_craft, s3);

  // In space the vehicle offers no shuttle.
  CraftRecord* w = own(kAtvFirst + 2, earth_);
  g_current_craft = w;
  m = open(menu_switch_shuttle, 2);
  EXPECT_EQ(lines_of(m), (Lines{"Switch to", ""}));
}

}  // namespace
