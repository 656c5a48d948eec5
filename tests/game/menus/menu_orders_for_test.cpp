// ORDERS FOR over a fixture region of ships that take orders (a cruiser, a transport, a carrier
// with a magazine, a disabled ship): the lines each type, state and debug level gets, the craft
// and missile launches it leads to, and the system controls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/ai.h"
#include "gfx/framebuffer.h"
#include "menus/menu_orders.h"
#include "menus/menuprocs.h"
#include "menus/popup_menu.h"
#include "render/scene.h"
#include "shell/language.h"
#include "tests/game/world/transit_fixture.h"
#include "world/launchers.h"
#include "world/object_info.h"
#include "world/orders.h"

namespace {

// Builds menus for ships of chosen class types and compares their selectable lines, joined into
// one string, with the expected text. A test opens ORDERS FOR with open_for, finds a line with
// line_of and presses it with pick, which runs the menu's own procedure. Choices travel through
// globals: the pending order, launch and missile, the target and the list of ordered objects.
// Immediate orders act inside the pick, while those that need a target stay pending until
// order_execute runs. SetUp and TearDown both clear these lists and menus, so a choice does not
// leak into the next test.
class OrdersFor : public StarterRegions {
 protected:
  void SetUp() override {
    StarterRegions::SetUp();
    gl_open();
    close_all_menus();
    menu_order_context_clear();
    clear_recent_lists();
    g_hold = 0;
    g_menu_armed = 0;
    fleet_link_ = g_fleet_link;
    // Nonzero puts the player in the fleet; with 0 no ship but the own craft would take orders.
    g_fleet_link = 2;
    cruiser_ = ship("INTERCEPTOR", 23, Vec3{200000, 0, 0});
    transport_ = ship("SHUTTLE1", 21, Vec3{300000, 0, 0});
    carrier_ = ship("ZERATHA", 24, Vec3{400000, 0, 0});
  }
  void TearDown() override {
    close_all_menus();
    menu_order_context_clear();
    clear_recent_lists();
    g_hold = 0;
    g_log_level = 2;
    g_fleet_link = fleet_link_;
    gl_close();
    StarterRegions::TearDown();
  }
  // A ship of ours that is not an own craft, of the class type given.
  DynamicObject* ship(const char* cls, int type, const Vec3& at) {
    DynamicObject* o = flying(earth_, cls, at);
    o->race = kOurRace;
    // The class keeps its own type when it already matches. Otherwise this object is retyped,
    // which lets one class such as STINGRAY stand for types 19 to 26 in the tables below.
    if (object_class_type(o) != type) retype(o, type);
    // Full integrity of bays (532) and weapons (530), so damage does not remove the launch lines
    // unless a test lowers a value.
    o->integrity_530 = o->integrity_532 = 100;
    return o;
  }
  // What the selected-object menu does before it opens ORDERS FOR.
  static PopupMenu* open_for(DynamicObject* o) {
    // The menu procedure is given no object, so the ship reaches it through these globals. They
    // must be set before the call, and the count must match the list.
    orders_object = o;
    orders_object_type = object_class_type(o);
    order_objects[0] = o;
    order_object_count = 1;
    order_region = o->region;
    return menu_orders_for(nullptr, 0);
  }
  // The selectable lines of a menu, joined by ",".
  static std::string lines(const PopupMenu* m) {
    std::string s;
    // A missing menu reads differently from one with no selectable lines, which gives an empty
    // string. It also lets a caller compare the text before checking the pointer.
    if (!m) return "(none)";
    for (int i = 0; i < m->count; ++i)
      if (m->items[static_cast<size_t>(i)].kind == kMenuItemSelectable)
        s += (s.empty() ? "" : ",") + m->items[static_cast<size_t>(i)].text;
    return s;
  }
  // Picks line n as the engine does: the line becomes the current one, then the procedure runs.
  static PopupMenu* pick(PopupMenu* m, int n) {
    int ordinal = 0;
    for (int i = 0; i < m->count; ++i)
      if (m->items[static_cast<size_t>(i)].kind == kMenuItemSelectable && ++ordinal == n) m->current_item = i;
    return m->proc(m, n);
  }
  // Line n of ORDERS FOR whose text is the token's.
  static int line_of(const PopupMenu* m, const char* text) {
    int ordinal = 0;
    for (int i = 0; i < m->count; ++i) {
      const MenuItem& item = m->items[static_cast<size_t>(i)];
      if (item.kind != kMenuItemSelectable) continue;
      ++ordinal;
      // A match at the start is enough, so the missiles token finds its line although a count such
      // as " (7)" follows. The first line that fits wins.
      if (item.text.rfind(text, 0) == 0) return ordinal;
    }
    ADD_FAILURE() << "no line " << text << " in " << lines(m);
    // Line numbers start at 1, so 0 matches no line if a caller goes on to pick it after the
    // recorded failure.
    return 0;
  }
  // Replaces the ship's stock with an array from new[], as the next call frees it with delete[].
  // The count has to be updated along with it.
  static void set_magazines(DynamicObject* o, std::vector<MagazineEntry> stock) {
    delete[] o->magazines;
    o->magazines = new MagazineEntry[stock.size()];
    std::copy(stock.begin(), stock.end(), o->magazines);
    o->magazine_count = static_cast<int16_t>(stock.size());
  }
  // Writes only the class of each entry. A test that needs a craft away sets that entry's state
  // itself afterwards.
  static void set_hangar(DynamicObject* o, const std::vector<int>& classes) {
    delete[] o->fighters;
    o->fighters = new FighterEntry[classes.size()];
    for (size_t i = 0; i < classes.size(); ++i) o->fighters[i].fighter_type = static_cast<int16_t>(classes[i]);
    o->fighter_total = static_cast<int16_t>(classes.size());
  }

  int fleet_link_ = 0;
  DynamicObject* cruiser_ = nullptr;
  DynamicObject* transport_ = nullptr;
  DynamicObject* carrier_ = nullptr;
};

// A token's text as a menu line shows it.
std::string t(const char* token) { return menu_entry_text(translate(token)); }

TEST_F(OrdersFor, OrderLinesByClassType) {
  // The fragments after this one carry their own leading comma, so a row can be joined in menu
  // order. The whole string is compared, so an extra, absent or misplaced line fails the row.
  const std::string move = t("MENU_GEN_FLYTO") + "," + t("MENU_GEN_JUMP_AT") + "," + t("MENU_GEN_ESCORT");
  const std::string fight = "," + t("MENU_GEN_DEFENDDH") + "," + t("MENU_GEN_DEFEND") + "," + t("MENU_GEN_ATTACK") +
                            "," + t("MENU_GEN_SAD");
  const std::string rest = "," + t("MENU_GEN_SEAD") + "," + t("MENU_GEN_PATROL");
  const std::string sweep = "," + t("MENU_GEN_MINESWEEP");
  const std::string freight = "," + t("MENU_GEN_TOW") + "," + t("MENU_GEN_CARGOSWEEP") + "," + t("MENU_GEN_COLLECT");
  const std::string halt = "," + t("MENU_GEN_HALT") + "," + t("MENU_GEN_RTB");
  struct Row {
    int type;
    std::string lines;
  };
  const Row rows[] = {
      {19, move + fight + rest + sweep + halt},
      {20, move + freight + halt},
      {21, move + freight + "," + t("MENU_GEN_RESUPPLY") + halt},
      {22, move + fight + "," + t("MENU_GEN_CAP") + rest + sweep + halt + ",Systems Controls"},
      {23, move + fight + rest + "," + t("MENU_GEN_MINELAY") + sweep + halt + ",Systems Controls"},
      {24, move + fight + rest + "," + t("MENU_GEN_MINELAY") + sweep + halt + ",Systems Controls"},
      {25, "Systems Controls"},
      {26, "Systems Controls"},
  };
  g_log_level = -1;  // no debug log
  for (const Row& r : rows) {
    // Each type gets its own place along y, 100000 apart: type 19 sits at 1900000 and type 20 at
    // 2000000.
    DynamicObject* o = ship("STINGRAY", r.type, Vec3{0, 100000 * r.type, 0});
    o->weapon_hold = 1;  // its missiles aside
    PopupMenu* m = open_for(o);
    EXPECT_EQ(lines(m), r.lines) << r.type;
    ASSERT_NE(m, nullptr);
    // Item 0 is the title. It is not selectable, so lines() leaves it out and it is checked here.
    EXPECT_EQ(m->items[0].text, t("MENU_GEN_ORDERS_FOR") + " " + object_name(o));
    close_all_menus();
  }
  // A transport towing something may deliver it; the capital ship has no base to return to.
  transport_->tow = cruiser_;
  EXPECT_NE(lines(open_for(transport_)).find(t("MENU_GEN_TOW") + "," + t("MENU_GEN_DELIVER_TO") + ","),
            std::string::npos);
  close_all_menus();
  transport_->tow = nullptr;
  // The own ship is ours and opens the same menu, but its list must lack the return line.
  EXPECT_EQ(lines(open_for(ship_craft_)).find(t("MENU_GEN_RTB")), std::string::npos);
}

// Types 19 and 21 need level 2 for the system controls, while type 22 has them even at -1.
// Hyperjump is there for type 22 at level 0 and for type 19 at 1, but not for type 26 even at 2.
TEST_F(OrdersFor, DebugLinesFollowTheLogLevel) {
  const std::string hyper = "Hyperjump", systems = "Systems Controls";
  struct Row {
    int type;
    int level;
    bool hyperjump, system_controls;
  };
  const Row rows[] = {
      {19, -1, false, false}, {19, 1, true, false}, {19, 2, true, true},  {21, 2, true, true},
      {22, -1, false, true},  {22, 0, true, true},  {26, 2, false, true},
  };
  for (const Row& r : rows) {
    g_log_level = r.level;
    const std::string got = lines(open_for(ship("STINGRAY", r.type, Vec3{0, 0, 50000 * r.type})));
    EXPECT_EQ(got.find(hyper) != std::string::npos, r.hyperjump) << r.type << " at " << r.level;
    EXPECT_EQ(got.find(systems) != std::string::npos, r.system_controls) << r.type << " at " << r.level;
    close_all_menus();
  }
}

TEST_F(OrdersFor, BayAndMissileLinesNeedWorkingSystems) {
  // ZERATHA carries two NIGHTWINGs (fighters) and eight missiles.
  const std::string fighters = t("MENU_GEN_FIGHTERS") + " (2)", missiles = t("MENU_GEN_MISSILES") + " (8)";
  // A launch line needs its switch at 0 and its system at 16 or more: bays at 16 keep the fighters
  // line and bays at 15 lose it. The two systems are judged apart, so a row can lose one line and
  // keep the other.
  struct Row {
    uint8_t launches_off, weapons_off;
    int8_t bays, weapons;
    std::string first_lines;
  };
  const Row rows[] = {
      {0, 0, 100, 100, fighters + "," + missiles},
      {0, 0, 16, 16, fighters + "," + missiles},
      {0, 0, 15, 100, missiles},
      {1, 0, 100, 100, missiles},
      {0, 0, 100, 15, fighters},
      {0, 1, 100, 100, fighters},
      {1, 1, 15, 15, ""},
  };
  for (const Row& r : rows) {
    carrier_->fighter_hold = r.launches_off;
    carrier_->weapon_hold = r.weapons_off;
    carrier_->integrity_532 = r.bays;
    carrier_->integrity_530 = r.weapons;
    const std::string got = lines(open_for(carrier_));
    // Cuts the text where the fly-to line starts, leaving only the launch lines with their
    // trailing commas. When both are absent the fly-to line is at position 0 and the cut is empty.
    EXPECT_EQ(got.substr(0, got.find(t("MENU_GEN_FLYTO"))), r.first_lines + (r.first_lines.empty() ? "" : ","))
        << int(r.launches_off) << int(r.weapons_off) << " " << int(r.bays) << " " << int(r.weapons);
    close_all_menus();
  }
  // A craft out of its bay is not counted.
  carrier_->fighter_hold = carrier_->weapon_hold = 0;
  // The last row left both systems at 15. With them whole again, the craft marked out below is the
  // sole reason for the count to fall from 2 to 1.
  carrier_->integrity_530 = carrier_->integrity_532 = 100;
  carrier_->fighters[0].state = kFighterOut;
  EXPECT_EQ(lines(open_for(carrier_)).rfind(t("MENU_GEN_FIGHTERS") + " (1)", 0), 0u);
}

TEST_F(OrdersFor, ADeadOrDisabledShipIsNotOperational) {
  // The first pass disables the ship and the second sets state 126; either one alone replaces the
  // whole list of orders.
  for (int dead = 0; dead < 2; ++dead) {
    DynamicObject* o = ship("ZERATHA", 24, Vec3{0, 0, 90000 + dead});
    if (dead)
      o->state = 126;
    else
      o->disabled = kObjectDisabled;
    PopupMenu* m = open_for(o);
    EXPECT_EQ(lines(m), "Not Operational");
    // The notice is itself a selectable line, and picking it closes the menu.
    pick(m, 1);
    EXPECT_EQ(g_menu_chain, nullptr);
  }
}

// Search-type and halt orders are written to the ship during the pick, so no call to order_execute
// is needed here. The menu is reopened after each because the pick closed the chain.
TEST_F(OrdersFor, ImmediateOrdersActOnTheShipAndClose) {
  g_log_level = -1;
  PopupMenu* m = open_for(cruiser_);
  pick(m, line_of(m, t("MENU_GEN_SAD").c_str()));
  EXPECT_EQ(g_menu_chain, nullptr);
  EXPECT_EQ(cruiser_->order, kOrderSad);
  m = open_for(cruiser_);
  pick(m, line_of(m, t("MENU_GEN_HALT").c_str()));
  EXPECT_EQ(cruiser_->order, kOrderHold);
  // A chooser line keeps the menu open for its chooser and leaves the order pending.
  m = open_for(cruiser_);
  pick(m, line_of(m, t("MENU_GEN_ATTACK").c_str()));
  EXPECT_EQ(pending_order, kPendingAttack);
  EXPECT_EQ(g_menu_chain, m);
  close_all_menus();
  m = open_for(transport_);
  pick(m, line_of(m, t("MENU_GEN_COLLECT").c_str()));
  EXPECT_EQ(pending_order, kPendingCollect);
  EXPECT_EQ(target_category, 12);
}

TEST_F(OrdersFor, SelectCraftTalliesClassesInOrderOfFirstAppearance) {
  const int nightwing = type_of("NIGHTWING"), stingray = type_of("STINGRAY"), tug = type_of("TUG");
  set_hangar(carrier_, {tug, nightwing, stingray, nightwing, stingray, stingray});
  // The tally for type 22 skips the tug and this craft. NIGHTWING is first met at entry 1 and
  // counts 1; STINGRAY follows at entry 2 and counts 3, from entries 2, 4 and 5.
  carrier_->fighters[3].state = kFighterOut;
  int classes[kLaunchTallyClasses], counts[kLaunchTallyClasses];
  ASSERT_EQ(launch_tally(carrier_, 22, classes, counts), 2);
  EXPECT_EQ(classes[0], nightwing);
  EXPECT_EQ(counts[0], 1);
  EXPECT_EQ(classes[1], stingray);
  EXPECT_EQ(counts[1], 3);
  // The same hangar asked for type 20 yields the tug's class alone.
  EXPECT_EQ(launch_tally(carrier_, 20, classes, counts), 1);

  PopupMenu* m = open_for(carrier_);
  // The counts are craft, not classes: 1 NIGHTWING and 3 STINGRAYs make 4.
  EXPECT_EQ(lines(m).rfind(t("MENU_GEN_FIGHTERS") + " (4)," + t("MENU_GEN_SHUTTLES") + " (1),", 0), 0u);
  pick(m, 1);
  ASSERT_NE(m->child, nullptr);
  EXPECT_EQ(launch_type, 22);
  EXPECT_EQ(lines(m->child), "NIGHTWING (1),STINGRAY (3)");
  pick(m->child, 2);
  EXPECT_EQ(pending_launch, stingray);
  EXPECT_EQ(pending_order, kPendingLaunchCraft);
  ASSERT_NE(m->child->child, nullptr);
  EXPECT_EQ(m->child->child->items[0].text, "STINGRAY " + t("MENU_GEN_ORDERS"));
}

TEST_F(OrdersFor, TheTallyStopsAtFiftyClasses) {
  std::vector<int16_t> saved;
  std::vector<int> hangar;
  // Gives 60 classes type 22 and puts one craft of each in the hangar, ten more classes than the
  // tally can hold.
  for (int i = 0; i < 60; ++i) {
    saved.push_back(g_class_records[i].type);
    g_class_records[i].type = 22;
    hangar.push_back(i);
  }
  set_hangar(carrier_, hangar);
  int classes[kLaunchTallyClasses], counts[kLaunchTallyClasses];
  const int n = launch_tally(carrier_, 22, classes, counts);
  // The class table is shared by the whole program, so it is restored before the first assertion:
  // a failing ASSERT returns at once and would leave it altered.
  for (int i = 0; i < 60; ++i) g_class_records[i].type = saved[static_cast<size_t>(i)];
  ASSERT_EQ(n, kLaunchTallyClasses);
  // Classes 0 to 49 fill the arrays in hangar order, and 50 to 59 are dropped without writing past
  // the end.
  EXPECT_EQ(classes[49], 49);
  EXPECT_EQ(counts[49], 1);
}

TEST_F(OrdersFor, ImmediateLaunchOrdersLaunchFirst) {
  g_log_level = -1;
  PopupMenu* m = open_for(carrier_);
  pick(m, 1);            // FIGHTERS
  pick(m->child, 1);     // NIGHTWING
  // Two levels below ORDERS FOR: the craft list is its child, and the orders for the chosen craft
  // are that list's child.
  PopupMenu* orders = m->child->child;
  ASSERT_NE(orders, nullptr);
  pick(orders, line_of(orders, t("MENU_GEN_SAD").c_str()));
  EXPECT_EQ(g_menu_chain, nullptr);
  DynamicObject* craft = carrier_->fighters[0].launched;
  ASSERT_NE(craft, nullptr);
  EXPECT_EQ(carrier_->fighters[0].state, kFighterOut);
  EXPECT_EQ(craft->order, kOrderSad);
  // The order goes to the new craft, not to its carrier. The launch has to come first, because it
  // puts the craft in order_objects[0], where the carrier stood.
  EXPECT_NE(carrier_->order, kOrderSad);
  EXPECT_TRUE(craft->object_flags & kObjectPlayerLaunch);
  EXPECT_EQ(g_recent_ordered[0], craft);
  EXPECT_EQ(order_objects[0], craft);
  EXPECT_EQ(pending_launch, 0);

  // Launches switched off after the choice: nothing leaves, nothing is ordered, the chain closes.
  m = open_for(carrier_);
  pick(m, 1);
  pick(m->child, 1);
  orders = m->child->child;
  // Set while the menus are already open, so the hold has to be tested again at the launch and not
  // just when the lines are built.
  carrier_->fighter_hold = 1;
  const int16_t order = carrier_->order;
  pick(orders, line_of(orders, t("MENU_GEN_HALT").c_str()));
  EXPECT_EQ(g_menu_chain, nullptr);
  // Entry 0 left in the first half, so entry 1 is the one NIGHTWING still aboard.
  EXPECT_EQ(carrier_->fighters[1].state, kFighterInBay);
  EXPECT_EQ(carrier_->order, order);
  // The failed launch empties the slot, so the halt cannot fall on the carrier by mistake.
  EXPECT_EQ(order_objects[0], nullptr);
}

TEST_F(OrdersFor, ChooserLaunchOrdersKeepThePendingLaunch) {
  carrier_->fighter_hold = 0;
  PopupMenu* m = open_for(carrier_);
  pick(m, 1);
  pick(m->child, 1);
  PopupMenu* orders = m->child->child;
  const int nightwing = type_of("NIGHTWING");
  // Fly-to still lacks a target, so the pick only records the order. The craft stays in its bay
  // and pending_launch keeps its class.
  pick(orders, line_of(orders, t("MENU_GEN_FLYTO").c_str()));
  EXPECT_EQ(pending_launch, nightwing);
  EXPECT_EQ(pending_order, kPendingFlyTo);
  EXPECT_EQ(carrier_->fighters[0].state, kFighterInBay);
  EXPECT_EQ(g_menu_chain, m) << "the chooser is not in: the chain stays";
  // The executor launches it once the target is chosen.
  order_target = cruiser_;
  order_execute();
  EXPECT_EQ(carrier_->fighters[0].state, kFighterOut);
  // The executor uses up the pending launch, so a later order does not send out another craft.
  EXPECT_EQ(pending_launch, 0);
}

TEST_F(OrdersFor, AMissileOfTheChosenStockLaunchesAtTheTarget) {
  const int torp = type_of("TORP1"), wpn257 = type_of("WPN257"), wpn258 = type_of("WPN258");
  set_magazines(carrier_, {{0, static_cast<int16_t>(torp)}, {5, static_cast<int16_t>(wpn257)},
                           {2, static_cast<int16_t>(wpn258)}});
  PopupMenu* m = open_for(carrier_);
  EXPECT_NE(lines(m).find(t("MENU_GEN_MISSILES") + " (7)"), std::string::npos);
  pick(m, line_of(m, t("MENU_GEN_MISSILES").c_str()));
  ASSERT_NE(m->child, nullptr);
  EXPECT_EQ(m->child->items[0].text, t("MENU_SELECT_MISSILE"));
  EXPECT_EQ(lines(m->child), "WPN257 (5),WPN258 (2)");
  pick(m->child, 2);  // the second line: the third entry
  EXPECT_EQ(pending_order, kPendingLaunchMissile);
  EXPECT_EQ(pending_launch, 0) << "no craft launches for a missile";
  // Closing the menus leaves the pending order and missile as they are; order_execute needs both.
  close_all_menus();

  order_target = cruiser_;
  order_execute();
  // One missile leaves the chosen entry, 2 to 1, and the 5 of the neighbouring entry stay.
  EXPECT_EQ(carrier_->magazines[2].missiles_left, 1);
  EXPECT_EQ(carrier_->magazines[1].missiles_left, 5);
  ASSERT_NE(g_recent_ordered[0], nullptr);
  auto* missile = static_cast<DynamicObject*>(g_recent_ordered[0]);
  EXPECT_EQ(missile->object_type, wpn258);
  EXPECT_EQ(missile->target, cruiser_);
  EXPECT_EQ(pending_missile, -1);

  // An entry emptied meanwhile launches nothing.
  carrier_->magazines[2].missiles_left = 0;
  // Set by hand, since the launch before reset it to -1 and the menu would offer no line for an
  // empty entry. The executor must check the stock itself.
  pending_missile = 2;
  order_objects[0] = carrier_;
  order_object_count = 1;
  pending_order = kPendingLaunchMissile;
  order_target = cruiser_;
  order_execute();
  // The earlier missile still heads the recent list, so no new one was launched.
  EXPECT_EQ(g_recent_ordered[0], missile);
  EXPECT_EQ(carrier_->magazines[2].missiles_left, 0);
}

TEST_F(OrdersFor, SystemControlsTicksFlipsAndRecall) {
  DynamicObject* fighter = ship("NIGHTWING", 22, Vec3{0, 70000, 0});
  g_log_level = -1;
  // This menu takes its ship from order_objects[0], so no ORDERS FOR has to be open first.
  order_objects[0] = fighter;
  EXPECT_EQ(lines(menu_system_controls(nullptr, 0)), "Weapons,Minelay,Done");
  PopupMenu* m = g_menu_chain;
  EXPECT_TRUE(m->items[2].tick_mark) << "weapons on";
  EXPECT_TRUE(m->items[3].box_mark);
  EXPECT_FALSE(m->items[3].tick_mark) << "an empty box";
  pick(m, 2);  // Minelay does nothing
  EXPECT_EQ(g_menu_chain, m);
  EXPECT_FALSE(m->items[3].tick_mark);
  close_all_menus();

  g_log_level = 2;
  carrier_->halt_switch = 0;
  // The hold fields are the reverse of their ticks: 1 means off and shows no tick. halt_switch is
  // direct, so 0 shows no tick either.
  carrier_->fighter_hold = 1;
  order_objects[0] = carrier_;
  m = menu_system_controls(nullptr, 0);
  EXPECT_EQ(lines(m), "Weapons,Launches,Cloaking,Halt,Done,Recall ships");
  EXPECT_FALSE(m->items[3].tick_mark) << "launches off";
  EXPECT_FALSE(m->items[5].tick_mark) << "not halted";
  pick(m, 1);
  EXPECT_EQ(carrier_->weapon_hold, 1);
  EXPECT_FALSE(m->items[2].tick_mark);
  pick(m, 2);
  EXPECT_EQ(carrier_->fighter_hold, 0);
  EXPECT_TRUE(m->items[3].tick_mark);
  pick(m, 3);
  EXPECT_EQ(carrier_->cloak_command, 1);
  pick(m, 4);
  EXPECT_EQ(carrier_->halt_switch, 1);
  EXPECT_TRUE(m->items[5].tick_mark);
  EXPECT_EQ(g_menu_chain, m) << "flips keep it open";
  pick(m, 5);
  EXPECT_EQ(g_menu_chain, nullptr);

  // Recall: the ships of the carrier's group break off and head home.
  fighter->owner = carrier_;
  // Recall goes by group, not by owner. The carrier owns both ships, but the cruiser's group
  // number is one higher, so only the fighter drops its order.
  fighter->group_id = static_cast<int16_t>(object_id(carrier_));
  cruiser_->group_id = static_cast<int16_t>(object_id(carrier_) + 1);
  cruiser_->owner = carrier_;
  fighter->order = cruiser_->order = kOrderSad;
  m = menu_system_controls(nullptr, 0);
  pick(m, 6);
  EXPECT_EQ(g_menu_chain, nullptr);
  EXPECT_NE(fighter->order, kOrderSad);
  EXPECT_EQ(cruiser_->order, kOrderSad);
}

}  // namespace
