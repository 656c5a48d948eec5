// The cargo, vehicle and drone menus of the shuttle cockpit on the starter world's EARTH
// surface: the cargo lists and their marks, the transfers between the shuttle and its vehicle,
// the cargo pod, the collect of a targeted pod, and the option menus on and off the surface.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <strings.h>
#include <string>
#include <vector>

#include "ai/ai.h"
#include "menus/menu_cargo.h"
#include "menus/menu_orders.h"
#include "menus/menuprocs.h"
#include "menus/menus.h"
#include "shell/language.h"
#include "ship/databases.h"
#include "tests/game/menus/menu_fixture.h"
#include "world/craft.h"
#include "world/objects.h"

namespace {

using Lines = std::vector<std::string>;

constexpr char kCargoTexts[] =
    "MENU_GEN_CARGO CARGO\n"
    "MENU_GEN_TRANSFERTO TRANSFER TO\n"
    "MENU_GEN_ATV ATV\n"
    "MENU_GEN_SHUTTLE SHUTTLE\n"
    "MENU_GEN_DEPLOY DEPLOY\n"
    "MENU_GEN_DRONE DRONE\n"
    "MENU_GEN_SWITCH_TO SWITCH TO\n"
    "MENU_GEN_EXTRACT EXTRACT\n"
    "MENU_GEN_TARGET TARGET\n"
    "MENU_ATV_OPTIONS ATV OPTIONS\n"
    "MENU_DRONE_OPTIONS DRONE OPTIONS\n"
    "MENU_TARGET_DRONE TARGET DRONE\n"
    "MENU_SHOW_CARGO SHOW CARGO\n"
    "DYN_AI_FULL FULL\n";

class CargoMenus : public MenuWorld {
 protected:
  void SetUp() override {
    MenuWorld::SetUp();
    use_texts(kCargoTexts);
    menu_order_context_clear();
    clear_cargo_marks();
    surface_ = region_load(region_find("EARTHP"), 1, 1);
    for (ShuttleRecord& s : g_player_ship->shuttles) std::memset(s.cargo, 0, sizeof s.cargo);
    for (AtvRecord& a : g_player_ship->atvs) std::memset(a.cargo, 0, sizeof a.cargo);
    // Shuttle 1 lands with ATV 1 and drone 1 aboard; the player flies it.
    shuttle_ = static_cast<CraftRecord*>(flying(surface_, "SHUTTLE1", Vec3{5000, 0, 0}, kShuttleFirst));
    g_player_ship->shuttles[0].atv = 0;
    g_player_ship->shuttles[0].drone = 0;
    for (int slot = kShuttleFirst + 1; slot <= kAtvLast; ++slot) g_craft[slot].status = kCraftStatusAboard;
    g_current_craft = shuttle_;
    cmd_craft_index = 0;
    cmd_craft_kind = 2;
    quiet();
  }
  void TearDown() override {
    close_all_menus();
    language_clear();
    menu_order_context_clear();
    clear_cargo_marks();
    for (DynamicObject*& d : ship_craft_->drones) d = nullptr;
    g_current_craft = ship_craft_;
    for (int slot = kShuttleFirst; slot <= kAtvLast; ++slot) g_craft[slot].status = kCraftStatusAboard;
    MenuWorld::TearDown();
  }
  static Lines lines_of(const PopupMenu* m) { return m ? texts(m) : Lines{"(none)"}; }
  int16_t* shuttle_cargo() { return g_player_ship->shuttles[0].cargo; }
  int16_t* atv_cargo(int m = 0) { return g_player_ship->atvs[m].cargo; }
  // The first item code from 0 that weighs w or more.
  static int item_of_weight(int w) {
    for (int t = 0; t < kCargoCodes; ++t)
      if (g_items_idx[t].Weight() >= w) return t;
    ADD_FAILURE() << "no item of weight " << w;
    return 0;
  }
  static std::string cargo_line(int count, int t) { return std::to_string(count) + " \tx " + g_items_idx[t].Name() + " "; }
  // A cargo pod flying in the surface region at the point.
  DynamicObject* pod_at(const Vec3& at) {
    DynamicObject* pod = flying(surface_, "CARGO", at);
    return pod;
  }
  std::vector<std::string> texts_said() {
    std::vector<std::string> list;
    for (const Said& s : said()) list.push_back(s.text);
    return list;
  }

  RegionRecord* surface_ = nullptr;
  CraftRecord* shuttle_ = nullptr;
};

// The shuttle's list: heading, transfer to, Collect, then one ticked line per held code; a pick
// marks the whole count and a second pick unmarks it; with nothing marked, transfer to stays.
TEST_F(CargoMenus, ShuttleListMarksAndUnmarks) {
  PopupMenu* m = menu_shuttle_cargo(nullptr, 0);
  EXPECT_EQ(lines_of(m), (Lines{"SH-1 CARGO", "", "transfer to", "Collect", ""}));
  menu_shuttle_cargo(m, 2);
  EXPECT_EQ(g_menu_chain, m);
  EXPECT_EQ(m->child, nullptr);
  close_all_menus();

  shuttle_cargo()[7] = 3;
  shuttle_cargo()[kCargoCodes - 1] = 12;
  cargo_marks[7] = 99;  // an opening clears the marks
  m = menu_shuttle_cargo(nullptr, 0);
  EXPECT_EQ(lines_of(m), (Lines{"SH-1 CARGO", "", "transfer to", "Collect", "", cargo_line(3, 7),
                                cargo_line(12, kCargoCodes - 1)}));
  EXPECT_EQ(cargo_lines, (std::vector<int>{7, kCargoCodes - 1}));
  EXPECT_EQ(cargo_marks[7], 0);
  EXPECT_EQ(m->items[6].box_mark, 1);
  // The pick makes the line current, as a press does.
  m->current_item = 6;
  menu_shuttle_cargo(m, 5);
  EXPECT_EQ(cargo_marks[kCargoCodes - 1], 12);
  EXPECT_EQ(m->items[6].tick_mark, 1);
  menu_shuttle_cargo(m, 5);
  EXPECT_EQ(cargo_marks[kCargoCodes - 1], 0);
  EXPECT_EQ(m->items[6].tick_mark, 0);
  // A pick past the lines changes nothing.
  menu_shuttle_cargo(m, 6);
  EXPECT_EQ(g_menu_chain, m);

  // Marked: transfer to offers the ATV (carried) and a pod.
  menu_shuttle_cargo(m, 4);
  menu_shuttle_cargo(m, 2);
  ASSERT_NE(m->child, nullptr);
  EXPECT_EQ(lines_of(m->child), (Lines{"TRANSFER TO", "", "ATV", "CARGO POD"}));
  EXPECT_EQ(cargo_targets, kCargoToAtv | kCargoToPod);
  EXPECT_EQ(cargo_from_atv, 0);
}

// Shuttle to ATV unit by unit: the first unit that does not fit says "ATV1: FULL" and ends the
// transfer; what moved stays moved, and the marks clear.
TEST_F(CargoMenus, TransferStopsAtTheFirstUnitThatDoesNotFit) {
  const int free = g_player_ship->AtvFreeCargo(0);
  const int t = item_of_weight(free / 4 + 1);
  const int w = g_items_idx[t].Weight();
  const int fit = free / w;
  ASSERT_GT(fit, 0);
  shuttle_cargo()[t] = static_cast<int16_t>(fit + 2);
  shuttle_cargo()[t + 1] = 1;
  PopupMenu* m = menu_shuttle_cargo(nullptr, 0);
  menu_shuttle_cargo(m, 4);
  menu_shuttle_cargo(m, 5);
  menu_shuttle_cargo(m, 2);
  ASSERT_NE(m->child, nullptr);
  quiet();
  menu_cargo_transfer(m->child, 1);
  EXPECT_EQ(g_menu_chain, nullptr);
  EXPECT_EQ(atv_cargo()[t], fit);
  EXPECT_EQ(shuttle_cargo()[t], 2);
  // The later code was never reached.
  EXPECT_EQ(atv_cargo()[t + 1], 0);
  EXPECT_EQ(shuttle_cargo()[t + 1], 1);
  EXPECT_EQ(texts_said(), (Lines{"ATV1: FULL"}));
  EXPECT_EQ(cargo_marks[t], 0);

  // Back from the ATV list opened in the shuttle: into the shuttle, "SC1" when full.
  m = menu_atv_cargo(nullptr, 0);
  EXPECT_EQ(lines_of(m)[0], "ATV-1 CARGO");
  menu_atv_cargo(m, 4);
  menu_atv_cargo(m, 2);
  EXPECT_EQ(cargo_targets, kCargoToShuttle);
  EXPECT_EQ(cargo_from_atv, 1);
  ASSERT_NE(m->child, nullptr);
  EXPECT_EQ(lines_of(m->child), (Lines{"TRANSFER TO", "", "SHUTTLE"}));
  menu_cargo_transfer(m->child, 1);
  EXPECT_EQ(atv_cargo()[t], 0);
  EXPECT_EQ(shuttle_cargo()[t], fit + 2);
}

// The pod holds the marked counts even where the source has fewer; the source floors at 0; the
// pod stands on the ground, holding. Without a pod nothing leaves the source.
TEST_F(CargoMenus, CargoPodTakesTheMarkedCounts) {
  shuttle_cargo()[10] = 5;
  shuttle_cargo()[11] = 2;
  PopupMenu* m = menu_shuttle_cargo(nullptr, 0);
  menu_shuttle_cargo(m, 4);
  menu_shuttle_cargo(m, 5);
  shuttle_cargo()[10] = 3;  // fewer than marked by now
  menu_shuttle_cargo(m, 2);
  ASSERT_NE(m->child, nullptr);
  menu_cargo_transfer(m->child, 2);
  EXPECT_EQ(g_menu_chain, nullptr);
  EXPECT_EQ(shuttle_cargo()[10], 0);
  EXPECT_EQ(shuttle_cargo()[11], 0);
  DynamicObject* pod = nullptr;
  for (auto* o = surface_->objects; o; o = static_cast<DynamicObject*>(o->next))
    if (o != shuttle_ && object_is_dynamic(o) && object_class_type(static_cast<DynamicObject*>(o)) == 4) pod = static_cast<DynamicObject*>(o);
  ASSERT_NE(pod, nullptr);
  cargo_tally_clear();
  cargo_tally_add(pod);
  EXPECT_EQ(cargo_tally_count(10), 5);
  EXPECT_EQ(cargo_tally_count(11), 2);
  EXPECT_EQ(pod->order, kOrderHold);
  EXPECT_EQ(pod->life_ms, 0);

  // No class has the pod's model: no pod, the cargo stays.
  std::vector<int> pod_classes;
  for (int i = 1; i < g_class_record_count; ++i)
    if (g_class_names[i].model_file && strcasecmp(g_class_names[i].model_file, "CARGO.3DC") == 0) pod_classes.push_back(i);
  ASSERT_FALSE(pod_classes.empty());
  char* model = g_class_names[pod_classes[0]].model_file;
  char other[] = "NONE.3DC";
  for (int i : pod_classes) g_class_names[i].model_file = other;
  shuttle_cargo()[10] = 4;
  m = menu_shuttle_cargo(nullptr, 0);
  menu_shuttle_cargo(m, 4);
  menu_shuttle_cargo(m, 2);
  menu_cargo_transfer(m->child, 2);
  for (int i : pod_classes) g_class_names[i].model_file = model;
  EXPECT_EQ(shuttle_cargo()[10], 4);
  EXPECT_EQ(cargo_marks[10], 0);
}

// Collect: messages for no target and a target that is no pod; a pod at exactly the radii plus
// 3125 is too far, one unit nearer it is loaded.
TEST_F(CargoMenus, CollectReachAndMessages) {
  shuttle_->hud_target = nullptr;
  PopupMenu* m = menu_shuttle_cargo(nullptr, 0);
  menu_shuttle_cargo(m, 3);
  EXPECT_EQ(g_menu_chain, nullptr);
  EXPECT_EQ(texts_said(), (Lines{"NO CARGO POD TARGETTED"}));

  quiet();
  shuttle_->hud_target = flying(surface_, "SHUTTLE1", Vec3{9000, 0, 0});
  m = menu_shuttle_cargo(nullptr, 0);
  menu_shuttle_cargo(m, 3);
  EXPECT_EQ(texts_said(), (Lines{"TARGET IS NOT A CARGO POD"}));

  DynamicObject* pod = pod_at(Vec3{0, 0, 0});
  cargo_tally_clear();
  cargo_tally_add_item(20, 3);
  cargo_tally_to_hold(pod);
  const int32_t reach = shuttle_->radius + pod->radius + kCollectReach;
  object_place_facing(pod, Vec3{shuttle_->position.x + reach, shuttle_->position.y, shuttle_->position.z},
                      Vec3{0, 0, 0});
  shuttle_->hud_target = pod;
  quiet();
  m = menu_shuttle_cargo(nullptr, 0);
  menu_shuttle_cargo(m, 3);
  EXPECT_EQ(texts_said(), (Lines{"CARGO POD IS TOO FAR AWAY"}));
  EXPECT_EQ(shuttle_cargo()[20], 0);

  object_place_facing(pod, Vec3{shuttle_->position.x + reach - 1, shuttle_->position.y, shuttle_->position.z},
                      Vec3{0, 0, 0});
  quiet();
  m = menu_shuttle_cargo(nullptr, 0);
  menu_shuttle_cargo(m, 3);
  EXPECT_EQ(shuttle_cargo()[20], 3);
}

// The ATV list opened from shuttle 1 that carries ATV 3: ATV 3's counts, and ATV 3 collects.
TEST_F(CargoMenus, CarriedVehicleOfAnotherNumberListsAndCollects) {
  g_player_ship->shuttles[0].atv = 2;
  atv_cargo(2)[30] = 6;
  atv_cargo(0)[31] = 1;
  PopupMenu* m = menu_atv_cargo(nullptr, 0);
  EXPECT_EQ(lines_of(m), (Lines{"ATV-3 CARGO", "", "transfer to", "Collect", "", cargo_line(6, 30)}));
  // ATV 3 targets nothing, ATV 1 a pod: ATV 3 reports.
  g_craft[kAtvFirst + 2].hud_target = nullptr;
  g_craft[kAtvFirst].hud_target = pod_at(Vec3{5000, 0, 0});
  quiet();
  menu_atv_cargo(m, 3);
  EXPECT_EQ(texts_said(), (Lines{"NO CARGO POD TARGETTED"}));
  g_craft[kAtvFirst].hud_target = nullptr;

  // In the vehicle itself the list is its own and a drop goes to a pod.
  cmd_craft_kind = 3;
  cmd_craft_index = 2;
  m = menu_atv_cargo(nullptr, 0);
  menu_atv_cargo(m, 4);
  menu_atv_cargo(m, 2);
  EXPECT_EQ(cargo_targets, kCargoToPod);
}

// Off the surface the choosers show their titles alone; the option menus, which open them,
// say under the title why they offer nothing.
TEST_F(CargoMenus, OffTheSurfaceOnlyTitles) {
  object_change_region(shuttle_, Vec3{5000, 0, 0}, Vec3{6000, 0, 0}, surface_, earth_);
  // A vehicle and a deployed drone beside it, which a surface would list.
  flying(earth_, "ATV", Vec3{8000, 0, 0}, kAtvFirst + 1);
  ship_craft_->drones[1] = flying(earth_, "DRONE", Vec3{7000, 0, 0});
  const std::string why = "ONLY ON A PLANET'S SURFACE";
  struct Row {
    MenuProc proc;
    Lines lines;
  } rows[] = {
      {menu_atv_options, {"ATV OPTIONS", "", why}}, {menu_drone_options, {"DRONE OPTIONS", "", why}},
      {menu_switch_to_atv, {"SWITCH TO", ""}},      {menu_extract_atv, {"EXTRACT", ""}},
      {menu_target_drone, {"TARGET DRONE", ""}},    {menu_extract_drone, {"EXTRACT", ""}},
      {menu_show_drone_cargo, {"SHOW CARGO", ""}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.lines[0]);
    PopupMenu* m = r.proc(nullptr, 0);
    EXPECT_EQ(lines_of(m), r.lines);
    // Nothing there can be chosen: a press leaves the menu as it was.
    EXPECT_EQ(r.proc(m, 1), m);
    EXPECT_EQ(m->child, nullptr);
    close_all_menus();
  }
}

// On the surface: the carried ATV's deploy and cargo lines; another ATV here adds SWITCH TO;
// EXTRACT only without a carried ATV. Drones: SHOW CARGO, DEPLOY DRONE-n, and the deployed
// drone's TARGET (which points the displays at it) and EXTRACT.
TEST_F(CargoMenus, OptionLinesOnTheSurface) {
  PopupMenu* m = menu_atv_options(nullptr, 0);
  EXPECT_EQ(lines_of(m), (Lines{"ATV OPTIONS", "", "DEPLOY ATV-1", "ATV-1 CARGO"}));
  close_all_menus();
  CraftRecord* other = static_cast<CraftRecord*>(flying(surface_, "ATV", Vec3{8000, 0, 0}, kAtvFirst + 1));
  m = menu_atv_options(nullptr, 0);
  EXPECT_EQ(lines_of(m), (Lines{"ATV OPTIONS", "", "DEPLOY ATV-1", "ATV-1 CARGO", "SWITCH TO"}));
  close_all_menus();
  g_player_ship->shuttles[0].atv = kNoCarriedCraft;
  m = menu_atv_options(nullptr, 0);
  EXPECT_EQ(lines_of(m), (Lines{"ATV OPTIONS", "", "SWITCH TO", "EXTRACT"}));
  menu_atv_options(m, 1);
  ASSERT_NE(m->child, nullptr);
  EXPECT_EQ(lines_of(m->child), (Lines{"SWITCH TO", "", "ATV-2"}));
  menu_switch_to_atv(m->child, 1);
  EXPECT_EQ(g_current_craft, other);
  g_current_craft = shuttle_;

  m = menu_drone_options(nullptr, 0);
  EXPECT_EQ(lines_of(m), (Lines{"DRONE OPTIONS", "", "SHOW CARGO", "DEPLOY DRONE-1"}));
  close_all_menus();
  g_player_ship->shuttles[0].drone = kNoCarriedCraft;
  DynamicObject* drone = flying(surface_, "DRONE", Vec3{7000, 0, 0});
  ship_craft_->drones[1] = drone;
  m = menu_drone_options(nullptr, 0);
  EXPECT_EQ(lines_of(m), (Lines{"DRONE OPTIONS", "", "SHOW CARGO", "TARGET", "EXTRACT"}));
  menu_drone_options(m, 2);
  ASSERT_NE(m->child, nullptr);
  EXPECT_EQ(lines_of(m->child), (Lines{"TARGET DRONE", "", "DRN-2"}));
  shuttle_->radar_display_on = 1;
  menu_target_drone(m->child, 1);
  EXPECT_EQ(g_menu_chain, nullptr);
  EXPECT_EQ(shuttle_->hud_target, drone);
  EXPECT_EQ(shuttle_->nav_display_on, 1);
  EXPECT_EQ(shuttle_->radar_display_on, 0);
  EXPECT_EQ(shuttle_->left_page, 1);
  EXPECT_EQ(shuttle_->active_display, 2);
  shuttle_->hud_target = nullptr;
}

// The drone cargo chooser lists the deployed drone here and the carried one; its list shows the
// minerals held, and a mineral code outside the items reads no name.
TEST_F(CargoMenus, DroneCargoList) {
  DynamicObject* drone = flying(surface_, "DRONE", Vec3{7000, 0, 0});
  ship_craft_->drones[2] = drone;
  DroneRecord& d = g_player_ship->drones[2];
  d.minerals[0] = 42;
  d.amounts[0] = 15;
  d.minerals[1] = 9999;
  d.amounts[1] = 4;
  d.amounts[2] = 0;
  d.amounts[3] = 0;
  d.amounts[4] = 0;
  PopupMenu* m = menu_show_drone_cargo(nullptr, 0);
  EXPECT_EQ(lines_of(m), (Lines{"SHOW CARGO", "", "DRN-1", "DRN-3"}));
  menu_show_drone_cargo(m, 2);
  EXPECT_EQ(shown_drone, 2);
  ASSERT_NE(m->child, nullptr);
  EXPECT_EQ(lines_of(m->child),
            (Lines{"DRN-3 CARGO", "", std::string(g_items_idx[42].Name()) + "\t15", "\t4"}));
  menu_drone_cargo(m->child, 1);
  EXPECT_EQ(g_menu_chain, nullptr);
}

}  // namespace

namespace {

// Through the shuttle cockpit's CARGO button and the menus' clicks: two marked lines drop in a
// pod behind the landed shuttle, and Collect with the pod targeted takes them back.
TEST_F(CargoMenus, MarkedCargoDropsInAPodAndTheShuttleCollectsIt) {
  ASSERT_EQ(shuttle_->kind_shuttle, 1);
  shuttle_cargo()[12] = 4;
  shuttle_cargo()[20] = 7;
  shuttle_cargo()[25] = 1;
  auto open_cargo = [] {
    click(415, 221);  // CARGO
    ASSERT_NE(g_menu_chain, nullptr);
    ASSERT_EQ(g_menu_chain->proc, menu_shuttle_cargo);
  };
  open_cargo();
  pick((cargo_line(4, 12)).c_str());
  pick((cargo_line(7, 20)).c_str());
  EXPECT_EQ(last_menu()->items[5].tick_mark, 1);
  EXPECT_EQ(last_menu()->items[7].tick_mark, 0);
  pick("transfer to");
  pick("CARGO POD");
  EXPECT_EQ(g_menu_chain, nullptr);
  EXPECT_EQ(shuttle_cargo()[12], 0);
  EXPECT_EQ(shuttle_cargo()[20], 0);
  EXPECT_EQ(shuttle_cargo()[25], 1);
  DynamicObject* pod = nullptr;
  for (auto* o = surface_->objects; o; o = static_cast<DynamicObject*>(o->next))
    if (object_is_dynamic(o) && object_class_type(static_cast<DynamicObject*>(o)) == 4) pod = static_cast<DynamicObject*>(o);
  ASSERT_NE(pod, nullptr);

  shuttle_->hud_target = pod;
  open_cargo();
  pick("Collect");
  EXPECT_EQ(g_menu_chain, nullptr);
  EXPECT_EQ(shuttle_cargo()[12], 4);
  EXPECT_EQ(shuttle_cargo()[20], 7);
  EXPECT_EQ(pod->state, kObjectVanished) << "the emptied pod goes";
  shuttle_->hud_target = nullptr;
}

}  // namespace
