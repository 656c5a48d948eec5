// The trading screen's rules on a new commander: the refusal order of a purchase, sales, the
// craft that holds the goods (an ATV takes and gives nothing), recruits placed in a shuttle, the
// needed parts and the contraband inspection with its log entries.
#include "screens/trading.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "host/hostfile.h"
#include "screens/cargo.h"
#include "screens/frontend.h"
#include "screens/systems.h"
#include "starter_fixture.h"
#include "ship/crew.h"
#include "ship/databases.h"
#include "ship/inifile.h"
#include "ship/playership.h"
#include "ship/screennumbers.h"
#include "ship/setupcfg.h"
#include "tests/scratch_dir.h"

namespace {

constexpr int kWater = 0;
constexpr int kSystemEngineers = 351;

class Trading : public StarterScreensTest {
 protected:
  void SetUp() override {
    StarterScreensTest::SetUp();
    ship = g_player_ship;
    g_player_craft_kind = 0;
    g_player_craft_number = -1;
    ship->RecalcStorageSpace();
  }
  void TearDown() override {
    g_player_craft_kind = 0;
    g_player_craft_number = -1;
    g_current_planet = nullptr;
    StarterScreensTest::TearDown();
  }
  void offer(int item, int32_t price, uint16_t stock) {
    ship->market_prices[item] = price;
    ship->market_stock[item] = stock;
  }
  PlayerShip* ship = nullptr;
};

// Funds first, then space, then the market's stock; a refused trade changes nothing.
TEST_F(Trading, APurchaseIsRefusedInItsOrder) {
  const struct {
    uint32_t money;
    int32_t price;
    uint16_t stock;
    bool full;
    const char* refusal;
  } cases[] = {
      {99, 100, 5, false, "Insufficient funds for purchase"},
      {99, 100, 0, true, "Insufficient funds for purchase"},
      {100, 100, 5, true, "Insufficient cargo space for purchase"},
      {100, 100, 0, true, "Insufficient cargo space for purchase"},
      {100, 100, 0, false, "Insufficient inventory for purchase"},
      {100, 100, 5, false, nullptr},
  };
  const int where = g_items_idx[kWater].StorageLocation();
  ASSERT_LT(where, 4);
  for (const auto& c : cases) {
    ship->money = c.money;
    offer(kWater, c.price, c.stock);
    ship->storage_space[where] = c.full ? 0 : 1000;
    const int held = ship->ItemCount(kWater);
    const char* refusal = trade_buy(kWater);
    if (c.refusal) {
      ASSERT_NE(refusal, nullptr) << c.money << " " << c.stock;
      EXPECT_STREQ(refusal, c.refusal);
      EXPECT_EQ(ship->money, c.money);
      EXPECT_EQ(ship->market_stock[kWater], c.stock);
      EXPECT_EQ(ship->ItemCount(kWater), held);
    } else {
      EXPECT_EQ(refusal, nullptr);
      EXPECT_EQ(ship->money, 0u);
      EXPECT_EQ(ship->market_stock[kWater], c.stock - 1);
      EXPECT_EQ(ship->ItemCount(kWater), held + 1);
    }
  }
}

TEST_F(Trading, ASaleAtTheMarketsPrice) {
  offer(kWater, 250, 3);
  ship->money = 1000;
  ship->item_counts[kWater] = 1;
  EXPECT_EQ(trade_sell(kWater), nullptr);
  EXPECT_EQ(ship->money, 1250u);
  EXPECT_EQ(ship->market_stock[kWater], 4);
  EXPECT_EQ(ship->ItemCount(kWater), 0);
  EXPECT_STREQ(trade_sell(kWater), "Insufficient inventory for sale");
  EXPECT_EQ(ship->money, 1250u);
  EXPECT_STREQ(trade_sell(kSystemEngineers), "Personnel can only be recruited");
  // The money saturates.
  ship->money = UINT32_MAX - 10;
  ship->item_counts[kWater] = 1;
  EXPECT_EQ(trade_sell(kWater), nullptr);
  EXPECT_EQ(ship->money, UINT32_MAX);
}

// An ATV neither takes goods nor gives them, whatever its hold.
TEST_F(Trading, AnAtvRefusesEveryTrade) {
  g_player_craft_kind = 3;
  g_player_craft_number = 0;
  ship->atvs[0].cargo[kWater] = 5;
  offer(kWater, 10, 50);
  ship->money = 100000;
  EXPECT_EQ(trade_held(kWater), 5);
  EXPECT_STREQ(trade_buy(kWater), "Insufficient cargo space for purchase");
  EXPECT_STREQ(trade_sell(kWater), "Insufficient inventory for sale");
  EXPECT_EQ(ship->money, 100000u);
  EXPECT_EQ(ship->atvs[0].cargo[kWater], 5);
  EXPECT_EQ(ship->market_stock[kWater], 50);
}

// In a shuttle goods go into its hold, weighed against its free cargo (a weightless item
// always fits); a recruit goes aboard into the shuttle's compartment with its post.
TEST_F(Trading, AShuttleHoldsItsGoodsAndSeatsItsRecruits) {
  constexpr int kShuttle = 1;
  g_player_craft_kind = 2;
  g_player_craft_number = kShuttle;
  offer(kWater, 10, 50);
  ship->money = 1000;
  ship->shuttles[kShuttle].cargo[kWater] = 0;
  EXPECT_EQ(trade_buy(kWater), nullptr);
  EXPECT_EQ(ship->shuttles[kShuttle].cargo[kWater], 1);
  EXPECT_EQ(trade_held(kWater), 1);
  const int free = ship->ShuttleFreeCargo(kShuttle);
  const int weight = g_items_idx[kWater].Weight();
  ASSERT_GT(weight, 0);
  const int fits = free / weight;
  EXPECT_EQ(holder_overflow(kWater, fits), 0);
  EXPECT_EQ(holder_overflow(kWater, fits + 3), (( fits + 3) * weight - free) / weight + 1);
  // Even in an overfull hold.
  g_items_idx[kWater].weight = 0;
  ship->shuttles[kShuttle].cargo[7] = 30000;
  ASSERT_LT(ship->ShuttleFreeCargo(kShuttle), 0);
  EXPECT_EQ(holder_overflow(kWater, 1), 0);
  ship->shuttles[kShuttle].cargo[7] = 0;

  // A vacancy among the system engineers.
  const int16_t slot = kFirstSystemEngineer + 4;
  ship->KillPerson(slot);
  ASSERT_FALSE(ship->Person(slot)->IsActive());
  offer(kSystemEngineers, 100, 3);
  EXPECT_EQ(trade_buy(kSystemEngineers), nullptr);
  const CrewMember* recruit = ship->Person(slot);
  ASSERT_TRUE(recruit->IsActive());
  EXPECT_EQ(recruit->CompartmentId(), 46 + 5 + kShuttle);
  EXPECT_EQ(ship->PersonPost(slot), 322 + 5 + kShuttle);
  EXPECT_STREQ(trade_buy(kSystemEngineers), "No vacancies at that position");
  EXPECT_EQ(ship->market_stock[kSystemEngineers], 2);
}

// In the capital ship a recruit needs a free place of the group: with every place taken the
// press is refused, however long it is held, and neither money nor the market move; a vacancy
// takes one recruit, placed in the quarters and off duty.
TEST_F(Trading, TheShipRecruitsOnlyIntoAFreePlace) {
  constexpr int kMedics = 353;
  offer(kMedics, 100, 5);
  ship->money = 1000;
  ASSERT_EQ(ship->ItemCount(kMedics), 20);
  for (int repeat = 0; repeat < 10; ++repeat) EXPECT_STREQ(trade_buy(kMedics), "No vacancies at that position");
  EXPECT_EQ(ship->money, 1000u);
  EXPECT_EQ(ship->market_stock[kMedics], 5);
  EXPECT_EQ(ship->ItemCount(kMedics), 20);

  const int16_t slot = kFirstMedic + 7;
  ship->KillPerson(slot);
  ASSERT_EQ(ship->ItemCount(kMedics), 19);
  EXPECT_EQ(trade_buy(kMedics), nullptr);
  const CrewMember* recruit = ship->Person(slot);
  ASSERT_TRUE(recruit->IsActive());
  EXPECT_EQ(recruit->CompartmentId(), recruit->QuartersId(0));
  EXPECT_EQ(ship->PersonPost(slot), kPostOffDuty);
  EXPECT_EQ(ship->money, 900u);
  EXPECT_EQ(ship->market_stock[kMedics], 4);
  EXPECT_EQ(ship->ItemCount(kMedics), 20);
  EXPECT_STREQ(trade_buy(kMedics), "No vacancies at that position");
  EXPECT_EQ(ship->money, 900u);
  EXPECT_EQ(ship->market_stock[kMedics], 4);
}

// The repairs' needs by part item, over the ship and the craft that are not destroyed.
TEST_F(Trading, NeededPartsSumTheRepairsOfIntactCraft) {
  for (ShipSystem& s : ship->systems) std::fill(std::begin(s.part_damage), std::end(s.part_damage), 0);
  for (int n = 0; n < kCarriedCraft; ++n) {
    for (ShipSystem& s : ship->interceptors[n].systems) std::fill(std::begin(s.part_damage), std::end(s.part_damage), 0);
    for (ShipSystem& s : ship->shuttles[n].systems) std::fill(std::begin(s.part_damage), std::end(s.part_damage), 0);
    for (ShipSystem& s : ship->atvs[n].systems) std::fill(std::begin(s.part_damage), std::end(s.part_damage), 0);
  }
  ShipSystem& system = ship->systems[0];
  const SystemInfo& info = g_systems_idx[system.TypeIndex()];
  ASSERT_GE(info.PartCount(), 2);
  const int part = info.PartItem(1);
  system.part_damage[1] = 3;
  ShipSystem& shuttle_system = ship->shuttles[2].systems[0];
  const SystemInfo& shuttle_info = g_systems_idx[shuttle_system.TypeIndex()];
  ASSERT_GE(shuttle_info.PartCount(), 2);
  shuttle_system.part_damage[1] = 2;
  ship->shuttles[2].state = 3;  // destroyed: its needs do not count
  compute_needed_parts();
  const int shuttle_part = shuttle_info.PartItem(1);
  EXPECT_EQ(g_needed_parts[part], 3);
  EXPECT_EQ(g_needed_parts[shuttle_part], shuttle_part == part ? 3 : 0);
  ship->shuttles[2].state = 0;
  compute_needed_parts();
  EXPECT_EQ(g_needed_parts[shuttle_part], 2 + (shuttle_part == part ? 3 : 0));
}

// Contraband found only in an available shuttle: one violation and two log entries; at a
// lawless place nothing is inspected.
TEST_F(Trading, TheInspectionAtALawfulPlace) {
  const std::filesystem::path home = make_scratch_dir("vork_trading");
  ASSERT_FALSE(home.empty());
  std::filesystem::create_directories(home / "save");
  char* old_home = g_home_dir;
  g_home_dir = strdup(home.c_str());
  const int16_t old_slot = g_settings[kSettingProfileSlot];
  g_settings[kSettingProfileSlot] = 0;
  PlanetInfo place = g_planet_idx[2];
  g_current_planet = &place;
  for (int i = 311; i <= 330; ++i) ship->item_counts[i] = 0;
  ASSERT_TRUE(ship->shuttles[0].IsAvailable());
  ship->shuttles[0].cargo[320] = 4;
  ship->violations = 0;
  place.legality = 1;
  EXPECT_FALSE(inspect_cargo());
  EXPECT_EQ(ship->shuttles[0].cargo[320], 4);
  place.legality = 0;
  EXPECT_TRUE(inspect_cargo());
  EXPECT_EQ(ship->shuttles[0].cargo[320], 0);
  EXPECT_EQ(ship->violations, 1);
  std::ifstream log(host_resolve_path(career_log_path()), std::ios::binary);
  std::stringstream text;
  text << log.rdbuf();
  EXPECT_NE(text.str().find("ILLEGAL ITEMS HAVE BEEN FOUND IN YOUR CARGO BAY"), std::string::npos) << career_log_path();
  EXPECT_NE(text.str().find("A VIOLATION HAS BEEN ADDED TO YOUR RECORD"), std::string::npos);
  EXPECT_FALSE(inspect_cargo()) << "nothing left to find";
  EXPECT_EQ(ship->violations, 1);
  free(g_home_dir);
  g_home_dir = old_home;
  g_settings[kSettingProfileSlot] = old_slot;
  std::error_code ec;
  std::filesystem::remove_all(home, ec);
}

// The whole screen on the starter pictures: fifteen rows with their buttons, a held BUY that
// buys on at the loop's pace, and the INFO tab.
TEST_F(Trading, TheInflationLevelOfAnyStoredIndex) {
  EXPECT_EQ(inflation_level_text(100), "0%");
  EXPECT_EQ(inflation_level_text(7), "-93%");
  EXPECT_EQ(inflation_level_text(524), "424%");
  EXPECT_EQ(inflation_level_text(INT32_MIN), "-2147483748%");
  EXPECT_EQ(inflation_level_text(INT32_MAX), "2147483547%");
}

TEST_F(Trading, TheScreenTradesAndShowsThePlace) {
  static PlanetInfo place;
  place = g_planet_idx[2];
  place.legality = 1;  // nothing confiscated
  g_current_planet = &place;
  g_current_star = &g_star_idx[0];
  g_active_screen = kScreenTrading;
  for (int i = 0; i < 15; ++i) offer(i, 10, 100);
  ship->money = 100000;
  // Repairs need item 1 three times, and the ship holds one: "3/1" in the holder column.
  for (ShipSystem& s : ship->systems) std::fill(std::begin(s.part_damage), std::end(s.part_damage), 0);
  for (int n = 0; n < kCarriedCraft; ++n) {
    for (ShipSystem& s : ship->interceptors[n].systems) std::fill(std::begin(s.part_damage), std::end(s.part_damage), 0);
    for (ShipSystem& s : ship->shuttles[n].systems) std::fill(std::begin(s.part_damage), std::end(s.part_damage), 0);
    for (ShipSystem& s : ship->atvs[n].systems) std::fill(std::begin(s.part_damage), std::end(s.part_damage), 0);
  }
  g_systems_idx[ship->systems[0].TypeIndex()].parts[1] = 1;
  ship->systems[0].part_damage[1] = 3;
  ship->item_counts[1] = 1;
  static int rows = 0, bought = 0, info_text = 0, needed_left = 0, held_left = 0;
  rows = bought = info_text = 0;
  script_ = [](int pass) {
    if (pass == 5) {
      for (Hotspot* h = g_hotspot_layers[3]; h; h = h->next) rows += h->callback == buy_click;
      // The leftmost text pixel of the holder column in rows 1 and 3.
      auto left_edge = [](int row) {
        const int y = 110 + 15 * row + 2;
        for (int x = 290; x <= 390; ++x)
          if (count(250, y, x, y + 12, x) > 0) return x;
        return 999;
      };
      needed_left = left_edge(1);
      held_left = left_edge(3);
    }
    if (pass == 10) mouse_at(110 + 15 * 2 + 5, 420, 1);  // BUY of row 2, held
    if (pass == 10 + 8 * 5 * 4) mouse_at(110 + 15 * 2 + 5, 420, 0);
    if (pass == 200) bought = g_player_ship->ItemCount(2);
    if (pass == 210) mouse_at(450, 150, 1);  // INFO
    if (pass == 213) mouse_at(450, 150, 0);
    if (pass == 230) {
      info_text = count(250, 90, 30, 240, 310);
      rect_hotspot(0, 0, 5, 5, 0, 77, nullptr);
    }
    if (pass == 235) mouse_at(2, 2, 1);
  };
  const int before = ship->ItemCount(2);
  EXPECT_EQ(trading_screen(), 77);
  EXPECT_EQ(rows, 15);
  EXPECT_GT(held_left, needed_left + 5) << "\"3/1\" reaches further left than one figure";
  EXPECT_GE(needed_left, 350);
  EXPECT_GE(bought - before, 3) << "the held button buys on";
  EXPECT_LE(bought - before, 12);
  EXPECT_EQ(ship->money, 100000u - 10u * static_cast<uint32_t>(ship->ItemCount(2) - before));
  EXPECT_GT(info_text, 300) << "the planet's rows";
  EXPECT_EQ(g_return_screen, kScreenTrading);
  g_current_star = nullptr;
}

// The category tab held a second: the strip unrolls and stays open once it is let go, and a
// press on its last entry shows PERSONNEL, where the recruits are.
TEST_F(Trading, TheCategoryTabHeldOpensItsStripAndTheNextPressPicks) {
  static PlanetInfo place;
  place = g_planet_idx[2];
  place.legality = 1;
  g_current_planet = &place;
  g_current_star = &g_star_idx[0];
  g_active_screen = kScreenTrading;
  static int category_after;
  static ClickPoint personnel;
  category_after = -1;
  script_ = [](int pass) {
    if (pass == 10) {
      const Hotspot* tab = nullptr;
      for (Hotspot* h = g_hotspot_layers[2]; h; h = h->next)
        if (h->callback == trade_category_menu) tab = h;
      ASSERT_NE(tab, nullptr);
      // A strip entry is a tab picture's height and one row; the tab's hotspot spans the height.
      const int entry = tab->bottom - tab->top + 1;
      personnel = {tab->top + 6 * entry + entry / 2, tab->left + 10};
      press_at({tab->top + 5, tab->left + 10});
    }
    if (pass == 260) release_left();  // a second later
    if (pass == 280) mouse_at(personnel.y, personnel.x, 0);
    if (pass == 290) press_at(personnel);
    if (pass == 295) release_left();
    if (pass == 310) {
      category_after = g_trade_category;
      rect_hotspot(0, 0, 5, 5, 0, 77, nullptr);
    }
    if (pass == 315) press_at({2, 2});
  };
  EXPECT_EQ(trading_screen(), 77);
  release_left();
  EXPECT_EQ(category_after, kItemCategories - 1);
  g_current_star = nullptr;
}

}  // namespace
