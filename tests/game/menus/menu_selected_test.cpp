// The selected object's menu over the starter world: where each kind of object is sent, its own
// lines in and out of the tactical map, the objects that offer nothing (MAIN left open alone,
// the map's chain untouched), collect, tow, observe, the interceptors' attack and defend, and
// the defend offset.
#include "menus/menu_selected.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "ai/ai.h"
#include "host/crt.h"
#include "shell/language.h"
#include "menus/menu_orders.h"
#include "menus/menuprocs.h"
#include "menus/menus.h"
#include "tests/game/menus/menu_fixture.h"
#include "world/craft.h"
#include "world/launchers.h"
#include "world/object_info.h"

namespace {

using Lines = std::vector<std::string>;

// The menu texts these menus read.
constexpr char kSelectedTexts[] =
    "MENU_TAC_IC INTERCEPTORS|-|ATTACK@|DEFEND@\n"
    "MENU_GEN_ORDERS_FOR ORDERS FOR\n"
    "MENU_GEN_ZOOM_BACK ZOOM BACK\n"
    "MENU_GEN_COLLECT COLLECT\n"
    "MENU_GEN_INTERCEPTORS INTERCEPTORS\n"
    "MENU_GEN_SHUTTLES SHUTTLES\n"
    "MENU_GEN_OBSERVE OBSERVE\n"
    "MENU_GEN_OPTIONS OPTIONS\n"
    "MENU_GEN_TOW TOW\n"
    "MENU_GEN_ATTACK ATTACK\n"
    "MENU_GEN_DEFEND DEFEND\n"
    "MENU_GEN_ALL_ICS ALL ICs\n"
    "MENU_MAIN MAIN|-|COMMAND SHIP@|TARGET@\n";

class SelectedObject : public MenuWorld {
 protected:
  void SetUp() override {
    MenuWorld::SetUp();
    language_clear();
    FILE* f = fmemopen(const_cast<char*>(kSelectedTexts), sizeof kSelectedTexts - 1, "rb");
    ASSERT_NE(f, nullptr);
    language_load_stream(f);
    std::fclose(f);
    clear_recent_lists();
    menu_order_context_clear();
    g_selected_object = nullptr;
    g_current_craft = ship_craft_;
    // Every carried craft starts destroyed: a test brings in the ones it needs.
    for (int slot = kInterceptorFirst; slot <= kAtvLast; ++slot) g_craft[slot].status = kCraftStatusDestroyed;
  }
  void TearDown() override {
    close_all_menus();
    language_clear();
    clear_recent_lists();
    menu_order_context_clear();
    g_selected_object = nullptr;
    ship_craft_->hud_target = nullptr;
    ship_craft_->planet_nav_item = nullptr;
    for (int slot = kInterceptorFirst; slot <= kAtvLast; ++slot) g_craft[slot].status = kCraftStatusAboard;
    MenuWorld::TearDown();
  }
  // A ship of a race at war with ours, so it takes no orders.
  DynamicObject* stranger(const char* cls = "ZERATHA", const Vec3& at = Vec3{300000, 200000, 0}) {
    DynamicObject* o = flying(earth_, cls, at);
    o->race = kHostileRace;
    return o;
  }
  // The menu the selected object opens at the top of the chain.
  PopupMenu* open(SpaceObject* object) {
    g_selected_object = object;
    return menu_selected_object(nullptr, 0);
  }
  SpaceObject* planet() { return item(earth_, "EARTH")->static_object; }
  SpaceObject* gate() { return item(earth_, "GATE-MARS")->static_object; }
  // An own craft of the slot, launched into EARTHZ.
  CraftRecord* own(int slot, uint8_t status = kCraftStatusInFlight) {
    if (made_.insert(slot).second) flying(earth_, slot < kShuttleFirst ? "INTERCEPTOR" : "SHUTTLE1", Vec3{150000, 200000, 1000 * slot}, slot);
    g_craft[slot].status = status;
    return &g_craft[slot];
  }

  std::set<int> made_;
};

// Where the build sends each object: own craft by slot unless stolen, deployed persons, the
// capital ship's probes, ships that take orders; the rest gets its own lines.
TEST_F(SelectedObject, DispatchBySlotStatusPersonAndType) {
  enum Went { kCommand, kTeam, kProbe, kOrdersFor, kOwnLines, kNothing };
  struct Row {
    const char* what;
    int slot, status, person, type;
    bool accepts;
    Went went;
    int index;  // cmd_craft_index or probe_index
  } rows[] = {
      {"capital ship", 0, kCraftStatusInFlight, -1, 0, true, kCommand, 0},
      {"interceptor 2", 2, kCraftStatusInFlight, -1, 0, true, kCommand, 1},
      {"stolen interceptor", 2, kCraftStatusStolenFlying, -1, 0, true, kNothing, 0},
      {"shuttle 3", 7, kCraftStatusAboard, -1, 0, true, kCommand, 2},
      {"stolen shuttle", 7, kCraftStatusStolenFlying, -1, 0, true, kOwnLines, 0},
      {"vehicle 4", 12, kCraftStatusInFlight, -1, 0, true, kCommand, 3},
      {"person", -1, 0, 30, 22, true, kTeam, 0},
      {"probe of slot 4", -1, 0, -1, kClassTypeProbe, true, kProbe, 4},
      {"someone else's probe", -1, 0, -1, kClassTypeProbe, true, kOwnLines, 0},
      {"fighter of the fleet", -1, 0, -1, 22, true, kOrdersFor, 0},
      {"base of the fleet", -1, 0, -1, 26, true, kOrdersFor, 0},
      {"fighter outside the fleet", -1, 0, -1, 22, false, kOwnLines, 0},
      {"type 18 of the fleet", -1, 0, -1, 18, true, kOwnLines, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    DynamicObject* o = r.slot == 0 ? ship_craft_ : r.slot > 0 ? own(r.slot) : stranger("STINGRAY");
    g_craft[r.slot > 0 ? r.slot : 0].status = static_cast<uint8_t>(r.slot >= 0 ? r.status : kCraftStatusInFlight);
    o->roster_slot = static_cast<int16_t>(r.person);
    if (r.type) retype(o, r.type);
    if (r.went == kProbe) g_craft[0].probes[r.index].object = o;
    g_fleet_link = r.accepts ? 2 : 0;
    cmd_craft = nullptr;
    cmd_craft_index = -1;
    probe_index = -1;
    orders_object = nullptr;
    order_objects[0] = nullptr;

    // Each own craft's command menu, which makes the craft the order object.
    const MenuProc command = r.went != kCommand          ? nullptr
                             : r.slot == 0               ? menu_command_craft
                             : r.slot <= kInterceptorLast ? menu_ic
                             : r.slot >= kAtvFirst        ? menu_atv
                                                          : menu_shuttle;
    PopupMenu* menu = open(o);
    EXPECT_EQ(menu != nullptr, r.went == kOwnLines || r.went == kOrdersFor || r.went == kProbe || r.went == kTeam ||
                                   command);
    EXPECT_EQ(g_menu_chain, menu);
    EXPECT_EQ(g_hold, menu ? 1 : 0);
    if (menu) {
      EXPECT_EQ(menu->proc, command                ? command
                            : r.went == kOrdersFor ? menu_orders_for
                            : r.went == kProbe     ? menu_probe
                            : r.went == kTeam      ? menu_team_orders
                                                   : menu_selected_object);
    }
    EXPECT_EQ(cmd_craft, r.went == kCommand ? &g_craft[r.slot] : nullptr);
    if (r.went == kCommand) {
      EXPECT_EQ(cmd_craft_index, r.index);
    }
    EXPECT_EQ(probe_index, r.went == kProbe ? r.index : -1);
    EXPECT_EQ(orders_object, r.went == kOrdersFor ? o : nullptr);
    EXPECT_EQ(order_objects[0], r.went == kOrdersFor || r.went == kTeam || command ? o : nullptr);
    if (r.went == kOrdersFor) {
      EXPECT_EQ(orders_object_type, r.type);
      EXPECT_EQ(g_recent_ordered[0], o);
      EXPECT_EQ(order_region, earth_);
    }
    close_all_menus();
    g_craft[0].probes[4].object = nullptr;
    o->roster_slot = -1;
  }
  g_craft[0].status = kCraftStatusInFlight;
}

// Outside the map the lines start at code 3; inside it ZOOM BACK and the priority line come
// first. A pod or anything with cargo gets one COLLECT line per shuttle in its bay or out.
TEST_F(SelectedObject, OwnLinesInAndOutOfTheMap) {
  DynamicObject* ship = stranger();
  DynamicObject* pod = stranger("CARGO", Vec3{320000, 200000, 0});
  ASSERT_EQ(object_class_type(pod), 4);
  own(kShuttleFirst, kCraftStatusAboard);
  own(kShuttleFirst + 2, kCraftStatusInFlight);
  own(kShuttleFirst + 3, kCraftStatusStolenFlying);
  const std::string ship_title = "ORDERS FOR " + menu_entry_text(object_name(ship));
  const std::string pod_title = "ORDERS FOR " + menu_entry_text(object_name(pod));
  const std::string planet_title = "ORDERS FOR " + menu_entry_text(object_name(planet()));

  EXPECT_EQ(texts(open(ship)), (Lines{ship_title, "INTERCEPTORS", "SHUTTLES"}));
  close_all_menus();
  EXPECT_EQ(texts(open(pod)), (Lines{pod_title, "SC-1 COLLECT", "SC-3 COLLECT"}));
  close_all_menus();
  ship->cargo_count = 2;  // cargo aboard makes any ship a thing to collect
  EXPECT_EQ(texts(open(ship)), (Lines{ship_title, "SC-1 COLLECT", "SC-3 COLLECT"}));
  close_all_menus();
  ship->cargo_count = 0;
  EXPECT_EQ(texts(open(planet())), (Lines{planet_title, "OBSERVE"}));
  close_all_menus();

  g_view_state = kViewTacticalMap;
  EXPECT_EQ(texts(open(ship)), (Lines{ship_title, "", "ZOOM BACK", "Add to Priority List", "", "INTERCEPTORS", "SHUTTLES"}));
  close_all_menus();
  // The shuttles gone, the collect menu is its title alone.
  for (int slot = kShuttleFirst; slot <= kShuttleLast; ++slot) g_craft[slot].status = kCraftStatusDestroyed;
  EXPECT_EQ(texts(open(pod)), (Lines{pod_title, "", "ZOOM BACK", "Add to Priority List", ""}));
}

TEST_F(SelectedObject, ChoicesByModeAndCode) {
  DynamicObject* ship = stranger();
  DynamicObject* pod = stranger("CARGO", Vec3{320000, 200000, 0});
  own(kShuttleFirst, kCraftStatusAboard);
  CraftRecord* third = own(kShuttleFirst + 2, kCraftStatusInFlight);

  // The second COLLECT line sends the third shuttle; past the lines built nothing happens.
  PopupMenu* menu = open(pod);
  menu_selected_object(menu, 3);
  EXPECT_EQ(g_menu_chain, menu);
  third->route_destination = 5;
  menu_selected_object(menu, 2);
  EXPECT_EQ(g_menu_chain, nullptr);
  EXPECT_EQ(third->order, kOrderRecover);
  EXPECT_EQ(third->action, kActionCollide);
  EXPECT_EQ(third->target, pod);
  EXPECT_EQ(third->control_mode, 1);
  EXPECT_EQ(third->route_destination, -1);

  // Interceptors and shuttles open their submenus beside it.
  menu = open(ship);
  menu_selected_object(menu, 1);
  ASSERT_NE(menu->child, nullptr);
  EXPECT_EQ(menu->child->proc, menu_tac_ic);
  delete menu->child;  // as a press beside the submenu does
  menu_selected_object(menu, 2);
  ASSERT_NE(menu->child, nullptr);
  EXPECT_EQ(menu->child->proc, menu_shuttle_tow);
  delete menu->child;
  menu_selected_object(menu, 3);
  EXPECT_NE(g_menu_chain, nullptr) << "no third line";
  close_all_menus();

  // In the map: ZOOM BACK closes; the priority line puts the object on the list and closes.
  g_view_state = kViewTacticalMap;
  menu_selected_object(open(ship), 1);
  EXPECT_EQ(g_menu_chain, nullptr);
  menu_selected_object(open(ship), 2);
  EXPECT_EQ(g_menu_chain, nullptr);
  EXPECT_EQ(g_priority_list[0], ship);
  menu = open(ship);
  menu_selected_object(menu, 3);
  ASSERT_NE(menu->child, nullptr);
  EXPECT_EQ(menu->child->proc, menu_tac_ic);
  close_all_menus();

  // The object went away while the menu was open: the chain closes without an order.
  g_view_state = kViewBridge;
  third->order = kOrderStrike;
  menu = open(pod);
  g_selected_object = nullptr;
  menu_selected_object(menu, 2);
  EXPECT_EQ(g_menu_chain, nullptr);
  EXPECT_EQ(third->order, kOrderStrike);
}

// A planet is observed from the map: the craft remembers the item, and the planet's own region
// is loaded and shown.
TEST_F(SelectedObject, ObserveShowsThePlanetsRegionOnTheMap) {
  menu_selected_object(open(planet()), 1);
  EXPECT_EQ(g_menu_chain, nullptr);
  EXPECT_EQ(ship_craft_->planet_nav_item, item(earth_, "EARTH"));
  EXPECT_EQ(g_view_region, region_find("EARTHP"));
  EXPECT_EQ(g_view_state, kViewTacticalMap);
}

// Nothing is made for an object that offers nothing: under MAIN, MAIN stays open alone and the
// world holds; from the map the chain stays as it was.
TEST_F(SelectedObject, NoMenuLeavesTheChainAsItWas) {
  CraftRecord* stolen = own(kInterceptorFirst + 1, kCraftStatusStolenFlying);
  for (SpaceObject* o : {static_cast<SpaceObject*>(stolen), gate()}) {
    SCOPED_TRACE(object_name(o));
    ship_craft_->hud_target = o;
    PopupMenu* main = menu_main(nullptr, 0);
    menu_main(main, 2);
    EXPECT_EQ(g_menu_chain, main);
    EXPECT_EQ(main->child, nullptr);
    EXPECT_EQ(g_hold, 1);
    close_all_menus();
    g_selected_object = o;
    EXPECT_EQ(tacops_object_menu(), nullptr);
    EXPECT_EQ(g_menu_chain, nullptr);
    EXPECT_EQ(g_hold, 0);
  }
}

// The map's click opens the object's menu at the top of the chain, with ZOOM BACK, and the
// object first in the recently observed list.
TEST_F(SelectedObject, TheMapsObjectMenuStandsAlone) {
  DynamicObject* ship = stranger();
  g_recent_observed[0] = gate();
  g_view_state = kViewTacticalMap;
  pending_launch = 7;
  menu_main(nullptr, 0);  // a chain already open gives way
  g_selected_object = ship;
  PopupMenu* menu = tacops_object_menu();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(g_menu_chain, menu);
  EXPECT_EQ(menu->parent, nullptr);
  EXPECT_EQ(menu->proc, menu_selected_object);
  EXPECT_EQ(g_hold, 1);
  EXPECT_EQ(from_tacops, 1);
  EXPECT_EQ(pending_launch, 0);
  EXPECT_EQ(g_recent_observed[0], ship);
  EXPECT_EQ(g_recent_observed[1], gate());
  EXPECT_EQ(texts(menu)[2], "ZOOM BACK");
  close_all_menus();
  EXPECT_EQ(g_hold, 0);
}

// The tow menu lists the shuttles in their bay or out, launches a docked one and sends it to
// tow; each build starts with no line remembered.
TEST_F(SelectedObject, ShuttleTow) {
  DynamicObject* ship = stranger();
  CraftRecord* second = own(kShuttleFirst + 1, kCraftStatusInFlight);
  own(kShuttleFirst + 3, kCraftStatusAboard);
  g_selected_object = ship;
  PopupMenu* tow = menu_shuttle_tow(nullptr, 0);
  EXPECT_EQ(texts(tow), (Lines{"SC OPTIONS", "SC-2 TOW", "SC-4 TOW"}));
  menu_shuttle_tow(tow, 3);
  EXPECT_EQ(g_menu_chain, tow) << "past the lines the menu stays";
  menu_shuttle_tow(tow, 1);
  EXPECT_EQ(g_menu_chain, nullptr);
  EXPECT_EQ(second->order, kOrderTow);
  EXPECT_EQ(second->action, kActionPursue);
  EXPECT_EQ(second->tow, ship);
  EXPECT_EQ(second->target, ship);
  EXPECT_EQ(second->control_mode, 1);

  // Picked through the engine, the line is not remembered for the next opening.
  tow = menu_shuttle_tow(nullptr, 0);
  const MenuItem& line = tow->items[2];
  frame((line.x0 + line.x1) / 2, (line.y0 + line.y1) / 2, 0);
  click((line.x0 + line.x1) / 2, (line.y0 + line.y1) / 2);
  EXPECT_EQ(g_menu_chain, nullptr);
  tow = menu_shuttle_tow(nullptr, 0);
  EXPECT_EQ(tow->current_item, 1) << "the first line, as for a menu never picked";
}

// An object in a planet's surface region: the shuttle leaves but gets no order.
TEST_F(SelectedObject, NoCollectOnASurface) {
  DynamicObject* pod = flying(mars_, "CARGO", Vec3{0, 0, 0});
  CraftRecord* first = own(kShuttleFirst, kCraftStatusInFlight);
  first->order = kOrderStrike;
  first->route_destination = 5;
  const uint8_t kind = mars_->surface_kind;
  mars_->surface_kind = 1;
  g_selected_object = pod;
  EXPECT_EQ(craft_aim_at_object(first, pod), -1);
  shuttle_collect_selected(0, 0);
  EXPECT_EQ(first->order, kOrderStrike);
  EXPECT_NE(first->target, pod);
  EXPECT_EQ(first->route_destination, -1);
  mars_->surface_kind = 0;
  EXPECT_EQ(craft_aim_at_object(first, pod), kActionCollide);
  EXPECT_EQ(first->target, pod);
  mars_->surface_kind = kind;
}

// MENU_TAC_IC: ATTACK or DEFEND, then all interceptors or one; those destroyed or stolen are
// not listed, and a docked one is launched first.
TEST_F(SelectedObject, InterceptorsAttackOrDefend) {
  DynamicObject* ship = stranger();
  g_player_ship->interceptors[0].reactor_charge = 60;
  g_craft[kInterceptorFirst].status = kCraftStatusAboard;
  CraftRecord* third = own(kInterceptorFirst + 2, kCraftStatusInFlight);
  own(kInterceptorFirst + 3, kCraftStatusStolenFlying);
  g_selected_object = ship;

  PopupMenu* tac = menu_tac_ic(nullptr, 0);
  EXPECT_EQ(texts(tac), (Lines{"INTERCEPTORS", "", "ATTACK", "DEFEND"}));
  menu_tac_ic(tac, 1);
  ASSERT_NE(tac->child, nullptr);
  EXPECT_EQ(texts(tac->child), (Lines{"ATTACK OPTIONS", "", "ALL ICs ", "IC-1", "IC-3"}));
  menu_ic_options(tac->child, 4);
  EXPECT_NE(g_menu_chain, nullptr) << "past the lines the menu stays";
  menu_ic_options(tac->child, 3);
  EXPECT_EQ(g_menu_chain, nullptr);
  EXPECT_EQ(third->order, kOrderStrike);
  EXPECT_EQ(third->action, kActionPursue);
  EXPECT_EQ(third->target, ship);
  EXPECT_EQ(third->goal, ship);
  EXPECT_EQ(third->hud_target, ship);
  EXPECT_EQ(third->control_mode, 1);
  ASSERT_NE(ship->attackers, nullptr);
  EXPECT_EQ(ship->attackers->object, third);
  EXPECT_EQ(g_craft[kInterceptorFirst].status, kCraftStatusAboard) << "only the one picked";

  tac = menu_tac_ic(nullptr, 0);
  menu_tac_ic(tac, 2);
  EXPECT_EQ(texts(tac->child)[0], "DEFEND OPTIONS");
  menu_ic_options(tac->child, 1);
  EXPECT_EQ(g_menu_chain, nullptr);
  for (CraftRecord* ic : {&g_craft[kInterceptorFirst], third}) {
    SCOPED_TRACE(ic - g_craft);
    EXPECT_EQ(ic->status, kCraftStatusInFlight);
    EXPECT_EQ(ic->order, kOrderEscort);
    EXPECT_EQ(ic->action, kActionEscort);
    EXPECT_EQ(ic->leader, ship);
    EXPECT_EQ(ic->formation_offset.z, -2 * ship->radius);
  }
  EXPECT_EQ(g_craft[kInterceptorFirst + 3].status, kCraftStatusStolenFlying);
  EXPECT_NE(g_craft[kInterceptorFirst + 3].order, kOrderEscort);

  // The object gone while the options were open: nobody is launched for it.
  g_craft[kInterceptorFirst].status = kCraftStatusAboard;
  tac = menu_tac_ic(nullptr, 0);
  menu_tac_ic(tac, 1);
  g_selected_object = nullptr;
  menu_ic_options(tac->child, 1);
  EXPECT_EQ(g_menu_chain, nullptr);
  EXPECT_EQ(g_craft[kInterceptorFirst].status, kCraftStatusAboard);
}

// Under a fixed seed the offset is twice the radius across, in the direction of the two draws
// (x from the second), and twice the radius below; draws that cancel give straight below.
TEST_F(SelectedObject, DefendOffset) {
  DynamicObject* ship = stranger();
  ship->radius = 700;
  const int32_t d = 1400;
  CraftRecord* ic = own(kInterceptorFirst, kCraftStatusInFlight);
  for (uint32_t seed : {1u, 4u, 77u, 31337u}) {
    SCOPED_TRACE(seed);
    crt_srand(seed);
    const int32_t y = crt_rand() - 16384;
    const int32_t x = crt_rand() - 16384;
    crt_srand(seed);
    object_defend_with_offset(ic, ship);
    const Vec3 o = ic->formation_offset;
    EXPECT_EQ(o.z, -d);
    EXPECT_NEAR(std::sqrt(double(o.x) * o.x + double(o.y) * o.y), d, 2);
    EXPECT_NEAR(o.x, double(x) * d / std::sqrt(double(x) * x + double(y) * y), 2);
    EXPECT_NEAR(o.y, double(y) * d / std::sqrt(double(x) * x + double(y) * y), 2);
    EXPECT_EQ(ic->goal, ship);
    EXPECT_EQ(ic->leader, ship);
    EXPECT_EQ(ic->control_mode, 1);
  }
  // This seed's two draws are both 16384.
  crt_srand(163906254u);
  object_defend_with_offset(ic, ship);
  EXPECT_EQ(ic->formation_offset.x, 0);
  EXPECT_EQ(ic->formation_offset.y, 0);
  EXPECT_EQ(ic->formation_offset.z, -d);
}

}  // namespace
