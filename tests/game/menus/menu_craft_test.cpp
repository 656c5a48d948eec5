// The command craft menu, the craft group and capital ship orders it opens, the interceptor
// menu with its orders and flight profiles, and the vehicle's switch into a shuttle, on the
// starter world: the lines each state gets, what each line does, texts with more or fewer
// entries than the menus expect, and the bridge's IC-1 button through to a launch.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "ai/ai.h"
#include "menus/menu_orders.h"
#include "menus/menuprocs.h"
#include "menus/menus.h"
#include "shell/language.h"
#include "ship/crew.h"
#include "tests/game/menus/menu_fixture.h"
#include "world/craft.h"
#include "world/launchers.h"
#include "world/object_info.h"

namespace {

constexpr char kTexts[] =
    "MENU_GEN_SWITCH_TO SWITCH TO\n"
    "MENU_TAC2_DH_ORDERS |ALL CRAFT@|ALL SHUTTLES@|ALL INTERCEPTORS@\n"
    "MENU_GEN_ORDERS ORDERS\n"
    "MENU_DH_ORDERS ORDERS|-|RESUME|FLY TO@|JUMP AT@|ESCORT@|DEFEND@|ATTACK@|TOW@|-|SAD|PATROL|LAY|SWEEP|-|HALT\n"
    "MENU_GEN_ZOOM_BACK ZOOM BACK\n"
    "MENU_GEN_LAUNCH LAUNCH\n"
    "MENU_GEN_TARGET TARGET\n"
    "MENU_GEN_GAG GAG\n"
    "MENU_GEN_UNGAG UNGAG\n"
    "MENU_GEN_RESUME_WAY RESUME\n"
    "MENU_GEN_FLYTO FLY TO\n"
    "MENU_GEN_JUMP_AT JUMP AT\n"
    "MENU_GEN_ESCORT ESCORT\n"
    "MENU_GEN_DEFENDDH DEFEND SHIP\n"
    "MENU_GEN_DEFEND DEFEND\n"
    "MENU_GEN_ATTACK ATTACK\n"
    "MENU_GEN_SAD SAD\n"
    "MENU_GEN_CAP CAP\n"
    "MENU_GEN_SEAD SEAD\n"
    "MENU_GEN_PATROL PATROL\n"
    "MENU_GEN_MINESWEEP SWEEP\n"
    "MENU_GEN_HALT HALT\n"
    "MENU_GEN_RTB RTB\n"
    "HUD_STRIKE STRIKE\n"
    "HUD_CAP CAP\n"
    "HUD_SEAD SEAD\n"
    "HUD_INTERCEPT INTERCEPT\n"
    "HUD_PATROL PATROL\n"
    "HUD_SAD SAD\n"
    "HUD_ESCORT ESCORT\n";

void load_texts(const std::string& texts) {
  language_clear();
  FILE* f = fmemopen(const_cast<char*>(texts.data()), texts.size(), "rb");
  ASSERT_NE(f, nullptr);
  language_load_stream(f);
  std::fclose(f);
}

class CraftMenus : public MenuWorld {
 protected:
  void SetUp() override {
    MenuWorld::SetUp();
    load_texts(kTexts);
    clear_recent_lists();
    menu_order_context_clear();
    g_current_craft = ship_craft_;
    group_first = 1;
    group_last = 8;
    for (int slot = kInterceptorFirst; slot <= kAtvLast; ++slot) g_craft[slot].status = kCraftStatusAboard;
  }
  void TearDown() override {
    close_all_menus();
    language_clear();
    clear_recent_lists();
    menu_order_context_clear();
    ship_craft_->hud_target = nullptr;
    for (int slot = kInterceptorFirst; slot <= kAtvLast; ++slot) g_craft[slot].status = kCraftStatusAboard;
    std::fill(std::begin(g_craft_crew_counts), std::end(g_craft_crew_counts), 0);  // a crewed shuttle
    g_current_craft = nullptr;
    MenuWorld::TearDown();
  }
  // Own craft slot n in flight in the region.
  CraftRecord* out(int slot, RegionRecord* r, const Vec3& at = Vec3{150000, 200000, 0}) {
    flying(r, slot < kShuttleFirst ? "INTERCEPTOR" : slot < kAtvFirst ? "SHUTTLE1" : "ATV", at, slot);
    return &g_craft[slot];
  }
  // A flight engineer takes shuttle n's seat and sits in it.
  void crew_shuttle(int n) {
    const auto slot = static_cast<int16_t>(kFirstFlightEngineer + n);
    g_player_ship->SetPersonPost(slot, static_cast<int16_t>(kPostShuttle + n));
    g_player_ship->PlacePerson(slot, static_cast<int16_t>(kCompartmentShuttleFirst + n));
    craft_crews_count();
  }
  // The selectable lines of a menu, joined by ",".
  static std::string lines(const PopupMenu* m) {
    if (!m) return "(none)";
    std::string s;
    for (const MenuItem& item : m->items)
      if (item.kind == kMenuItemSelectable) s += (s.empty() ? "" : ",") + item.text;
    return s;
  }
  static std::string title(const PopupMenu* m) { return m && m->count ? m->items[0].text : "(none)"; }
  // Picks line n as the engine does.
  static PopupMenu* choose(PopupMenu* m, int n) {
    int ordinal = 0;
    for (int i = 0; i < m->count; ++i)
      if (m->items[static_cast<size_t>(i)].kind == kMenuItemSelectable && ++ordinal == n) m->current_item = i;
    return m->proc(m, n);
  }
  static PopupMenu* open_ic(int index) {
    cmd_craft_index = index;
    return menu_ic(nullptr, 0);
  }
  static CrewMember* pilot(int number) { return g_player_ship->Person(static_cast<int16_t>(kFirstPilot + number)); }
};

// In the capital ship the groups come first; elsewhere SWITCH TO leads and takes the player
// back. Every line's code follows the line, and every call makes the ship the order object.
TEST_F(CraftMenus, CommandCraftLinesWithAndWithoutTheSwitchLine) {
  const std::string groups = "ALL CRAFT,ALL SHUTTLES,ALL INTERCEPTORS,ORDERS";
  struct Row {
    bool in_ship;
    int item;
    std::string child;  // the title of the menu the item opens
    int first, last;
  } rows[] = {
      {true, 1, "All Craft", 1, 8},           {true, 2, "All Shuttles", 5, 8},  {true, 3, "All Interceptors", 1, 4},
      {true, 4, "DH ORDERS", 1, 8},           {false, 2, "All Craft", 1, 8},    {false, 3, "All Shuttles", 5, 8},
      {false, 4, "All Interceptors", 1, 4},   {false, 5, "DH ORDERS", 1, 8},
  };
  CraftRecord* ic = out(kInterceptorFirst, earth_);
  for (const Row& r : rows) {
    SCOPED_TRACE(::testing::Message() << "in ship " << r.in_ship << ", item " << r.item);
    g_current_craft = r.in_ship ? ship_craft_ : ic;
    order_objects[0] = nullptr;
    PopupMenu* m = menu_command_craft(nullptr, 0);
    EXPECT_EQ(title(m), "Command Craft");
    EXPECT_EQ(lines(m), r.in_ship ? groups : "SWITCH TO," + groups);
    EXPECT_EQ(order_objects[0], ship_craft_);
    order_objects[0] = nullptr;
    group_first = group_last = 0;
    EXPECT_EQ(choose(m, r.item), m);
    EXPECT_EQ(title(m->child), r.child);
    EXPECT_EQ(order_objects[0], ship_craft_);
    EXPECT_EQ(order_object_count, 1);
    EXPECT_EQ(group_first, r.first);
    EXPECT_EQ(group_last, r.last);
    close_all_menus();
  }
  // SWITCH TO: back into the capital ship, every menu closed.
  g_current_craft = ic;
  PopupMenu* m = menu_command_craft(nullptr, 0);
  EXPECT_EQ(choose(m, 1), nullptr);
  EXPECT_EQ(g_current_craft, ship_craft_);
  EXPECT_EQ(g_menu_chain, nullptr);
}

// The group text must hold three entries; more are inert lines, fewer leave ORDERS working,
// and a text without its leading cut still gives its first entry a line.
TEST_F(CraftMenus, GroupTextsOfOtherSizesNeverShiftTheOrdersLine) {
  struct Row {
    const char* groups;
    std::string lines;
    int orders_item;
  } rows[] = {
      {"|A@|B@|C@|D@|E@", "A@,B@,C@,D@,E@,ORDERS", 6},
      {"|A@", "A@,ORDERS", 2},
      {"A@|B@|C@", "A@,B@,C@,ORDERS", 4},
      {"|A@|-|B@|C@", "A@,B@,C@,ORDERS", 4},
      {"", "ORDERS", 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.groups);
    load_texts(std::string(kTexts) + "MENU_TAC2_DH_ORDERS " + r.groups + "\n");
    PopupMenu* m = menu_command_craft(nullptr, 0);
    // The engine keeps the arrow mark out of the text.
    std::string want = r.lines;
    for (size_t at; (at = want.find('@')) != std::string::npos;) want.erase(at, 1);
    EXPECT_EQ(lines(m), want);
    // Lines past the third group open nothing and leave the menu as it was.
    for (int item = 4; item < r.orders_item; ++item) {
      EXPECT_EQ(choose(m, item), m);
      EXPECT_EQ(m->child, nullptr) << item;
    }
    EXPECT_EQ(choose(m, r.orders_item), m);
    EXPECT_EQ(title(m->child), "DH ORDERS");
    close_all_menus();
    m = menu_command_craft(nullptr, 0);
    EXPECT_EQ(choose(m, r.orders_item + 1), m) << "past the last line";
    EXPECT_EQ(m->child, nullptr);
    close_all_menus();
  }
}

// Escort DH over the shuttles launches the docked ones with crew and orders only the shuttles
// then in flight; a shuttle without crew stays in its bay unordered, and the interceptors are
// not touched.
TEST_F(CraftMenus, AllShuttlesEscortLaunchesCrewedShuttlesAndOrdersOnlyThose) {
  crew_shuttle(0);
  ASSERT_EQ(shuttle_crew_count(1), 0);
  CraftRecord* flying_shuttle = out(kShuttleFirst + 2, earth_);
  flying_shuttle->order = kOrderSad;
  g_craft[kShuttleFirst + 3].status = kCraftStatusDestroyed;
  g_craft[kShuttleFirst + 1].order = kOrderNone;
  CraftRecord* ic = out(kInterceptorFirst, earth_);
  ic->order = kOrderSad;

  PopupMenu* m = menu_command_craft(nullptr, 0);
  ASSERT_EQ(choose(m, 2), m);
  PopupMenu* group = m->child;
  ASSERT_EQ(title(group), "All Shuttles");
  EXPECT_EQ(lines(group), "Launch,RTB,Escort DH,Resume Wayponts");
  EXPECT_EQ(choose(group, 3), nullptr);
  EXPECT_EQ(g_menu_chain, nullptr);

  EXPECT_EQ(g_craft[kShuttleFirst].status, kCraftStatusInFlight);
  EXPECT_EQ(g_craft[kShuttleFirst].order, kOrderEscort);
  EXPECT_EQ(g_craft[kShuttleFirst].leader, ship_craft_);
  EXPECT_EQ(g_craft[kShuttleFirst + 1].status, kCraftStatusAboard);
  EXPECT_EQ(g_craft[kShuttleFirst + 1].order, kOrderNone);
  EXPECT_EQ(flying_shuttle->order, kOrderEscort);
  EXPECT_EQ(g_craft[kShuttleFirst + 3].status, kCraftStatusDestroyed);
  EXPECT_EQ(ic->order, kOrderSad);
}

// RTB and Resume touch only the group's craft in flight; Launch launches the docked ones.
TEST_F(CraftMenus, GroupRtbResumeAndLaunch) {
  CraftRecord* ic1 = out(kInterceptorFirst, earth_);
  CraftRecord* sc1 = out(kShuttleFirst, earth_);
  ic1->order = sc1->order = kOrderSad;
  g_craft[kInterceptorFirst + 1].order = kOrderSad;  // docked
  group_first = 1;
  group_last = 4;
  PopupMenu* m = menu_craft_group(nullptr, 0);
  EXPECT_EQ(title(m), "All Interceptors");
  EXPECT_EQ(choose(m, 2), nullptr);
  EXPECT_EQ(ic1->order, kOrderReturnToBase);
  EXPECT_EQ(sc1->order, kOrderSad) << "not of the group";
  EXPECT_EQ(g_craft[kInterceptorFirst + 1].order, kOrderSad) << "in its bay";

  group_first = 5;
  group_last = 8;
  ic1->action = sc1->action = kActionPursue;
  m = menu_craft_group(nullptr, 0);
  EXPECT_EQ(choose(m, 4), nullptr);
  EXPECT_EQ(sc1->action, kActionWayfollow);
  EXPECT_EQ(ic1->action, kActionPursue) << "not of the group";

  group_first = 1;
  group_last = 4;
  m = menu_craft_group(nullptr, 0);
  EXPECT_EQ(choose(m, 1), nullptr);
  EXPECT_EQ(g_craft[kInterceptorFirst + 1].status, kCraftStatusInFlight) << "a docked interceptor launches";
  EXPECT_EQ(g_craft[kShuttleFirst + 1].status, kCraftStatusAboard) << "not of the group";
}

// The capital ship's orders: the text's twelve entries in order, the debug log's Hyperjump, the
// choosers with their pending order and region, and the orders given at once.
TEST_F(CraftMenus, CapitalShipOrders) {
  g_log_level = -1;
  PopupMenu* m = menu_capital_ship_orders(nullptr, 0);
  EXPECT_EQ(title(m), "DH ORDERS");
  EXPECT_EQ(lines(m), "RESUME,FLY TO,JUMP AT,ESCORT,DEFEND,ATTACK,TOW,SAD,PATROL,LAY,SWEEP,HALT");
  close_all_menus();
  g_log_level = 0;
  m = menu_capital_ship_orders(nullptr, 0);
  EXPECT_EQ(lines(m), "RESUME,FLY TO,JUMP AT,ESCORT,DEFEND,ATTACK,TOW,SAD,PATROL,LAY,SWEEP,HALT,Hyperjump");
  close_all_menus();

  struct Chooser {
    int item, order, category;
  } choosers[] = {{2, kPendingFlyTo, -1}, {3, kPendingJumpAt, 2}, {4, kPendingEscort, -1},
                  {5, kPendingDefend, -1}, {6, kPendingAttack, -1}, {7, kPendingTow, -1}, {13, kPendingHyperjump, -1}};
  for (const Chooser& c : choosers) {
    SCOPED_TRACE(c.item);
    menu_order_context_clear();
    target_category = -1;
    hyperjump_region = earth_;
    m = menu_capital_ship_orders(nullptr, 0);
    EXPECT_EQ(choose(m, c.item), m) << "the menu stays for its chooser";
    EXPECT_EQ(pending_order, c.order);
    EXPECT_EQ(order_objects[0], ship_craft_);
    EXPECT_EQ(target_category, c.category);
    if (c.order == kPendingHyperjump) {
      EXPECT_EQ(hyperjump_region, nullptr);
      EXPECT_EQ(title(m->child), menu_entry_text(translate("MENU_HSD_QUADRANT")));
    } else {
      EXPECT_EQ(order_region, earth_);
    }
    close_all_menus();
  }

  struct AtOnce {
    int item, order;
  } at_once[] = {{8, kOrderSad}, {9, kOrderPatrol}, {10, kOrderLay}, {11, kOrderSweep}, {12, kOrderHold}};
  for (const AtOnce& a : at_once) {
    SCOPED_TRACE(a.item);
    ship_craft_->order = kOrderNone;
    m = menu_capital_ship_orders(nullptr, 0);
    EXPECT_EQ(choose(m, a.item), nullptr);
    EXPECT_EQ(ship_craft_->order, a.order);
    EXPECT_EQ(g_menu_chain, nullptr);
  }
  g_log_level = 2;
}

// With fewer or more entries than twelve, Hyperjump stays Hyperjump and the extra lines do
// nothing.
TEST_F(CraftMenus, ShipOrderTextsOfOtherSizes) {
  g_log_level = 0;
  load_texts(std::string(kTexts) + "MENU_DH_ORDERS ORDERS|-|RESUME|FLY TO@\n");
  PopupMenu* m = menu_capital_ship_orders(nullptr, 0);
  EXPECT_EQ(lines(m), "RESUME,FLY TO,Hyperjump");
  EXPECT_EQ(choose(m, 3), m);
  EXPECT_EQ(pending_order, kPendingHyperjump);
  close_all_menus();

  load_texts(std::string(kTexts) + "MENU_DH_ORDERS ORDERS|1|2|3|4|5|6|7|8|9|10|11|HALT|13|14\n");
  ship_craft_->order = kOrderNone;
  m = menu_capital_ship_orders(nullptr, 0);
  EXPECT_EQ(choose(m, 12), nullptr);
  EXPECT_EQ(ship_craft_->order, kOrderHold);
  for (int item : {13, 14}) {
    m = menu_capital_ship_orders(nullptr, 0);
    pending_order = 0;
    EXPECT_EQ(choose(m, item), m) << item;
    EXPECT_EQ(pending_order, 0) << item;
    EXPECT_EQ(m->child, nullptr) << item;
    close_all_menus();
  }
  m = menu_capital_ship_orders(nullptr, 0);
  EXPECT_EQ(choose(m, 15), m);
  EXPECT_EQ(pending_order, kPendingHyperjump);
  g_log_level = 2;
}

// The interceptor menu's lines by the craft's status, where the player sits, the region and
// the tactical map.
TEST_F(CraftMenus, InterceptorLines) {
  RegionRecord* mars = mars_;
  struct Row {
    const char* what;
    uint8_t status;
    bool player_in_ship, same_region, tacops;
    std::string lines;
  } rows[] = {
      {"docked, in the ship", kCraftStatusAboard, true, true, false, "LAUNCH,GAG"},
      {"docked, in another craft", kCraftStatusAboard, false, true, false, "GAG"},
      {"out, same region", kCraftStatusInFlight, true, true, false, "SWITCH TO,ORDERS,TARGET,GAG"},
      {"out, other region", kCraftStatusInFlight, true, false, false, "SWITCH TO,ORDERS,GAG"},
      {"bailed out", kCraftStatusBailedOut, true, true, false, "GAG"},
      {"destroyed", kCraftStatusDestroyed, true, true, false, "GAG"},
      {"bailed out, on the map", kCraftStatusBailedOut, true, true, true, "ZOOM BACK,Add to Priority List,GAG"},
      {"docked, on the map", kCraftStatusAboard, true, true, true, "ZOOM BACK,Add to Priority List,LAUNCH,GAG"},
  };
  CraftRecord* ic = out(kInterceptorFirst + 1, earth_);
  CraftRecord* sc = out(kShuttleFirst, earth_);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    RegionRecord* to = r.same_region ? earth_ : mars;
    if (ic->region != to) object_change_region(ic, Vec3{}, Vec3{1000, 0, 0}, ic->region, to);
    ic->status = r.status;
    g_current_craft = r.player_in_ship ? ship_craft_ : sc;
    from_tacops = r.tacops ? 1 : 0;
    PopupMenu* m = open_ic(1);
    EXPECT_EQ(title(m), "IC-2");
    EXPECT_EQ(lines(m), r.lines);
    EXPECT_EQ(order_objects[0], ic);
    close_all_menus();
  }
  from_tacops = 0;
}

// Each line's action: LAUNCH opens the flight profiles, SWITCH TO moves the player in, ORDERS
// opens the orders, TARGET makes it the target on the CVD, the priority line adds it.
TEST_F(CraftMenus, InterceptorActions) {
  CraftRecord* ic = out(kInterceptorFirst, earth_);
  ship_craft_->left_page = 0;
  ship_craft_->active_display = 0;
  ship_craft_->left_display_on = 0;
  PopupMenu* m = open_ic(0);
  ASSERT_EQ(lines(m), "SWITCH TO,ORDERS,TARGET,GAG");
  EXPECT_EQ(choose(m, 3), nullptr);
  EXPECT_EQ(ship_craft_->hud_target, ic);
  EXPECT_EQ(ship_craft_->left_page, 1);
  EXPECT_EQ(ship_craft_->active_display, 2);
  EXPECT_EQ(ship_craft_->left_display_on, 1);

  m = open_ic(0);
  EXPECT_EQ(choose(m, 2), m);
  EXPECT_EQ(title(m->child), "IC-1 ORDERS");
  close_all_menus();

  from_tacops = 1;
  g_selected_object = ic;
  m = open_ic(0);
  ASSERT_EQ(lines(m), "ZOOM BACK,Add to Priority List,SWITCH TO,ORDERS,TARGET,GAG");
  EXPECT_EQ(choose(m, 2), nullptr);
  EXPECT_EQ(g_priority_list[0], ic);
  from_tacops = 0;
  g_selected_object = nullptr;

  m = open_ic(0);
  EXPECT_EQ(choose(m, 1), nullptr);
  EXPECT_EQ(g_current_craft, ic);
  EXPECT_EQ(g_menu_chain, nullptr);
}

// The gag line reads UNGAG while the pilot or the copilot is gagged, and then ungags both;
// GAG gags both. A seat nobody holds is left alone.
TEST_F(CraftMenus, GagLineUngagsBoth) {
  out(kInterceptorFirst, earth_);
  const int16_t p = g_player_ship->InterceptorPilot(0), c = g_player_ship->InterceptorCopilot(0);
  ASSERT_NE(p, 255);
  ASSERT_NE(c, 255);
  pilot(p)->SetRadioSilent(1);
  pilot(c)->SetRadioSilent(0);
  PopupMenu* m = open_ic(0);
  ASSERT_EQ(lines(m), "SWITCH TO,ORDERS,TARGET,UNGAG");
  EXPECT_EQ(choose(m, 4), nullptr);
  EXPECT_EQ(pilot(p)->RadioSilent(), 0);
  EXPECT_EQ(pilot(c)->RadioSilent(), 0);
  m = open_ic(0);
  ASSERT_EQ(lines(m), "SWITCH TO,ORDERS,TARGET,GAG");
  EXPECT_EQ(choose(m, 4), nullptr);
  EXPECT_EQ(pilot(p)->RadioSilent(), 1);
  EXPECT_EQ(pilot(c)->RadioSilent(), 1);

  // The copilot leaves the cockpit: only the pilot counts and changes.
  g_player_ship->PlacePerson(static_cast<int16_t>(kFirstPilot + c), kCompartmentInterceptorFirst + 1);
  ASSERT_EQ(g_player_ship->InterceptorCopilot(0), 255);
  pilot(p)->SetRadioSilent(0);
  m = open_ic(0);
  ASSERT_EQ(lines(m), "SWITCH TO,ORDERS,TARGET,GAG") << "the absent copilot's gag does not count";
  EXPECT_EQ(choose(m, 4), nullptr);
  EXPECT_EQ(pilot(p)->RadioSilent(), 1);
  EXPECT_EQ(pilot(c)->RadioSilent(), 1);
  pilot(p)->SetRadioSilent(1);
  pilot(c)->SetRadioSilent(0);
  m = open_ic(0);
  EXPECT_EQ(choose(m, 4), nullptr);
  EXPECT_EQ(pilot(p)->RadioSilent(), 0);
  EXPECT_EQ(pilot(c)->RadioSilent(), 0) << "left alone";
  pilot(c)->SetRadioSilent(1);
  pilot(p)->SetRadioSilent(1);
  m = open_ic(0);
  EXPECT_EQ(choose(m, 4), nullptr);
  EXPECT_EQ(pilot(p)->RadioSilent(), 0);
  EXPECT_EQ(pilot(c)->RadioSilent(), 1) << "left alone";
}

// Each flight profile line stores its profile code, and the interceptor launches with it.
TEST_F(CraftMenus, LoadoutStoresTheProfileAndLaunches) {
  PopupMenu* m = open_ic(2);
  ASSERT_EQ(lines(m), "LAUNCH,GAG");
  EXPECT_EQ(choose(m, 1), m);
  ASSERT_EQ(title(m->child), "LOADOUT");
  EXPECT_EQ(lines(m->child), "STRIKE,CAP,SEAD,INTERCEPT,PATROL,SAD,ESCORT");
  close_all_menus();
  // From another craft the profile is stored and the interceptor stays in its bay; the last
  // pick, from the capital ship, launches it.
  g_current_craft = out(kShuttleFirst, earth_);
  const int16_t profiles[] = {5, 6, 1, 2, 3, 4, 0};
  for (int item : {2, 3, 4, 5, 6, 7, 1}) {
    if (item == 1) g_current_craft = ship_craft_;
    g_player_ship->interceptors[2].mission = 9;
    cmd_craft_index = 2;
    m = menu_loadout(nullptr, 0);
    EXPECT_EQ(choose(m, item), nullptr);
    EXPECT_EQ(g_player_ship->interceptors[2].mission, profiles[item == 1 ? 6 : item - 2]) << item;
    EXPECT_EQ(g_craft[kInterceptorFirst + 2].status, item == 1 ? kCraftStatusInFlight : kCraftStatusAboard) << item;
  }
  EXPECT_EQ(g_craft[kInterceptorFirst + 2].region, earth_);
}

// The interceptor's orders: fourteen lines (and Hyperjump with the debug log), the choosers
// with the pending order in the interceptor's region, and the orders given at once.
TEST_F(CraftMenus, InterceptorOrders) {
  CraftRecord* ic = out(kInterceptorFirst + 3, mars_);
  cmd_craft_index = 3;
  g_log_level = -1;
  PopupMenu* m = menu_ic(nullptr, 0);
  ASSERT_EQ(choose(m, 2), m);
  PopupMenu* orders = m->child;
  EXPECT_EQ(title(orders), "IC-4 ORDERS");
  const std::string fourteen =
      "RESUME,FLY TO,JUMP AT,ESCORT,DEFEND SHIP,DEFEND,ATTACK,SAD,CAP,SEAD,PATROL,SWEEP,HALT,RTB";
  EXPECT_EQ(lines(orders), fourteen);
  close_all_menus();
  g_log_level = 0;
  menu_ic(nullptr, 0);
  EXPECT_EQ(lines(menu_ic_orders(nullptr, 0)), fourteen + ",Hyperjump");
  close_all_menus();

  struct Chooser {
    int item, order, category;
  } choosers[] = {{2, kPendingFlyTo, -1}, {3, kPendingJumpAt, 2}, {4, kPendingEscort, -1}, {6, kPendingDefend, -1},
                  {7, kPendingAttack, -1}, {15, kPendingHyperjump, -1}};
  for (const Chooser& c : choosers) {
    SCOPED_TRACE(c.item);
    menu_order_context_clear();
    target_category = -1;
    cmd_craft_index = 3;
    menu_ic(nullptr, 0);
    orders = menu_ic_orders(nullptr, 0);
    EXPECT_EQ(choose(orders, c.item), orders);
    EXPECT_EQ(pending_order, c.order);
    EXPECT_EQ(order_objects[0], ic);
    EXPECT_EQ(target_category, c.category);
    if (c.order != kPendingHyperjump) {
      EXPECT_EQ(order_region, mars_);
    }
    close_all_menus();
  }

  struct AtOnce {
    int item, order;
  } at_once[] = {{1, kOrderNone},    {5, kOrderEscort}, {8, kOrderSad},  {9, kOrderCap},
                 {10, kOrderSead},   {11, kOrderPatrol}, {12, kOrderSweep}, {13, kOrderHold},
                 {14, kOrderReturnToBase}};
  cmd_craft_index = 3;
  for (const AtOnce& a : at_once) {
    SCOPED_TRACE(a.item);
    ic->order = kOrderNone;
    ic->action = kActionPursue;
    menu_ic(nullptr, 0);
    EXPECT_EQ(choose(menu_ic_orders(nullptr, 0), a.item), nullptr);
    EXPECT_EQ(ic->order, a.order);
    if (a.item == 1) {
      EXPECT_EQ(ic->action, kActionWayfollow);
    }
    EXPECT_EQ(g_menu_chain, nullptr);
  }
  g_log_level = 2;
}

// ATTACK leaves the interceptor as the order object with the attack pending in its region; the
// chooser's pick then sends it to strike the target.
TEST_F(CraftMenus, AttackOrderStrikesTheChosenTarget) {
  CraftRecord* ic = out(kInterceptorFirst, earth_);
  DynamicObject* stingray = flying(earth_, "STINGRAY", Vec3{400000, 200000, 0});
  PopupMenu* m = open_ic(0);
  choose(m, 2);
  choose(m->child, 7);
  EXPECT_EQ(pending_order, kPendingAttack);
  EXPECT_EQ(order_region, earth_);
  close_all_menus();
  order_target = stingray;
  EXPECT_EQ(order_execute(), nullptr);
  EXPECT_EQ(ic->order, kOrderStrike);
  EXPECT_EQ(ic->target, stingray);
  EXPECT_EQ(g_priority_list[0], stingray);
}

// The vehicle's switch lists the shuttles out of their bay in its surface region only.
TEST_F(CraftMenus, SwitchToShuttle) {
  RegionRecord* surface = nullptr;
  for (int i = 0; i < g_region_count && !surface; ++i)
    if (g_regions[i].surface_kind) surface = region_load(&g_regions[i], 1, 1);
  ASSERT_NE(surface, nullptr);
  CraftRecord* atv = out(kAtvFirst + 1, surface);
  out(kShuttleFirst + 1, surface);
  out(kShuttleFirst + 3, surface);
  out(kShuttleFirst, earth_);
  g_craft[kShuttleFirst + 3].status = kCraftStatusDestroyed;  // wreck still listed: its byte is not 0
  g_current_craft = atv;
  cmd_craft_index = 1;
  PopupMenu* m = menu_switch_shuttle(nullptr, 0);
  EXPECT_EQ(title(m), "Switch to");
  EXPECT_EQ(lines(m), "SC-2,SC-4");
  EXPECT_EQ(choose(m, 3), m);
  EXPECT_EQ(g_current_craft, atv);
  EXPECT_EQ(choose(m, 1), nullptr);
  EXPECT_EQ(g_current_craft, &g_craft[kShuttleFirst + 1]);

  // In space the menu holds only its title.
  object_change_region(atv, Vec3{}, Vec3{1000, 0, 0}, atv->region, earth_);
  g_current_craft = ship_craft_;
  m = menu_switch_shuttle(nullptr, 0);
  EXPECT_EQ(lines(m), "");
  close_all_menus();
  region_unload(surface);
}

// The bridge's IC-1 button, LAUNCH and STRIKE launch interceptor 1 with the strike profile.
TEST_F(CraftMenus, BridgeButtonLaunchesInterceptorOne) {
  g_player_ship->interceptors[0].mission = 3;
  click(631, 147);
  ASSERT_NE(g_menu_chain, nullptr);
  EXPECT_EQ(title(g_menu_chain), "IC-1");
  pick("LAUNCH");
  ASSERT_EQ(title(last_menu()), "LOADOUT");
  pick("STRIKE");
  EXPECT_EQ(g_menu_chain, nullptr);
  EXPECT_EQ(g_player_ship->interceptors[0].mission, 0);
  EXPECT_EQ(g_craft[kInterceptorFirst].status, kCraftStatusInFlight);
  EXPECT_EQ(g_craft[kInterceptorFirst].region, earth_);
}

}  // namespace
