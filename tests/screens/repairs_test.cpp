// The engineering page's lower-left panel on the built starter pictures: the repair orders in
// space (enabling, the part pages, the model list, the status panel and its engineer arrows)
// and the yard's offer docked, read back from the screen against the texts the Part names.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>

#include "i32/fgemu.h"
#include "screens/frontend.h"
#include "screens/hotspots.h"
#include "screens/screentext.h"
#include "screens/systems.h"
#include "starter_fixture.h"
#include "tests/ship/repair_fixture.h"
#include "ship/crew.h"
#include "ship/databases.h"
#include "ship/engineering.h"
#include "ship/market.h"
#include "ship/playership.h"
#include "ship/repair_orders.h"
#include "ship/screennumbers.h"

namespace {

constexpr int kId = 0;  // deck 1's first system, SYSTEMS.IDX row 0
constexpr uint16_t kUnit = 162;

class RepairPanel : public StarterScreensTest {
 protected:
  void SetUp() override {
    StarterScreensTest::SetUp();
    ship = g_player_ship;
    g_active_screen = kScreenSystemsHub;
    g_location_index = 0;
    g_systems_docked = docked_;
    g_player_craft_kind = 0;
    g_player_craft_number = -1;
    g_plan_selected = -1;
    std::fill(std::begin(ship->item_counts), std::end(ship->item_counts), 0);
    std::fill(std::begin(ship->market_stock), std::end(ship->market_stock), 0);
    ship->RecalcStorageSpace();
    engineering_page_enter();
    Hotspot deck;
    deck.id = 0;
    select_craft_kind(&deck);
    show_deck_plan(&deck);
    h_ = g_eng_order_buttons[0][0].height;
  }
  void TearDown() override {
    engineering_page_leave();
    g_location_index = 0;
    g_systems_docked = 0;
    g_screen_cycle = nullptr;
    StarterScreensTest::TearDown();
  }
  // Row 0 with these parts (the first the unit); system kId at a condition, status and needs.
  void Set(std::initializer_list<uint16_t> parts, int condition, int status, std::initializer_list<int> need,
           uint16_t rt = 4) {
    set_repair_case(*ship, kId, parts, condition, status, need, rt);
  }
  static Hotspot* find(int id, HotspotProc callback) {
    for (Hotspot* h = g_hotspot_layers[4]; h; h = h->next)
      if (h->id == id && h->callback == callback) return h;
    return nullptr;
  }
  static int hotspots(HotspotProc callback) {
    int n = 0;
    for (Hotspot* h = g_hotspot_layers[4]; h; h = h->next) n += h->callback == callback;
    return n;
  }
  // Whether the panel shows exactly this text at (y, x) in the alignment and colour: the row's
  // pixels against the background with the text drawn on it.
  static constexpr int kBand = 12;
  static constexpr int kBandWidth = 255;
  // (Only from x `left` on: the status panel's labels stand two rows below its values.)
  static bool shows_text(int y, int x, int alignment, int colour, const char* text, int left = 45) {
    const int width = kBandWidth - (left - 45);
    const std::vector<int> shown = screen_rows(y, left, kBand, width);
    restore_background(y, left, kBand, width);
    select_font(nullptr);
    fg_setcolor(colour);
    draw_text(y, x, alignment, text);
    return screen_rows(y, left, kBand, width) == shown;
  }
  // A unit or part row: its item's name, the need and the count in stores.
  bool shows_part(int y, int colour, uint16_t item, int need) {
    const std::vector<int> shown = screen_rows(y, 45, kBand, kBandWidth);
    restore_background(y, 45, kBand, kBandWidth);
    select_font(nullptr);
    fg_setcolor(colour);
    char text[40];
    std::snprintf(text, sizeof text, "%.*s", static_cast<int>(strnlen(g_items_idx[item].name, 31)), g_items_idx[item].name);
    draw_text_left(y, 51, text);
    std::snprintf(text, sizeof text, "%03d", need);
    draw_text_right(y, 265, text);
    std::snprintf(text, sizeof text, "%03d", ship->ItemCount(static_cast<int16_t>(item)));
    draw_text_right(y, 42 + g_eng_order_buttons[0][0].width, text);
    return screen_rows(y, 45, kBand, kBandWidth) == shown;
  }
  static bool shows_left(int y, int x, int colour, const char* text) { return shows_text(y, x, 0, colour, text); }
  // A text right-aligned at the panel's right with its label at x 45.
  static bool shows_row(int y, int colour, const char* label, const char* value) {
    const std::vector<int> shown = screen_rows(y, 45, kBand, kBandWidth);
    restore_background(y, 45, kBand, kBandWidth);
    select_font(nullptr);
    fg_setcolor(colour);
    draw_text_left(y, 45, label);
    draw_text_right(y, 300, value);
    return screen_rows(y, 45, kBand, kBandWidth) == shown;
  }
  // Lit pixels (not the background's) in a band of the panel.
  static int lit(int y, int left, int right) {
    int n = 0;
    for (int r = y; r < y + 12; ++r)
      for (int x = left; x <= right; ++x) n += fg_getpixel(x, r) != pixel(g_screen_background, r, x);
    return n;
  }

  static inline int docked_ = 0;
  PlayerShip* ship = nullptr;
  int h_ = 0;
};

TEST_F(RepairPanel, ASystemWithoutUnitOrPartsOffersNothingUnlessUnderRepair) {
  Set({999}, 50, kSystemDamaged, {1});
  DrawRepairOptions(kId, 0);
  EXPECT_TRUE(shows_left(254 + h_, 51, 248, "<SYSTEM CANNOT BE REPLACED>"));
  EXPECT_TRUE(shows_left(270 + 2 * h_, 51, 247, "<SYSTEM CAN ONLY BE REPLACED>"));
  EXPECT_EQ(hotspots(begin_repair_click), 0);
  EXPECT_TRUE(shows(g_eng_order_buttons[0][0], 250, 45));
  Set({999}, 50, kSystemUnderRepair, {1});
  DrawRepairOptions(kId, 0);
  EXPECT_EQ(hotspots(begin_repair_click), 1);
  EXPECT_NE(find(kRepairSpareParts, begin_repair_click), nullptr);
}

// Nine spare parts: 1-7 on the first page, 8-9 on the second, each row in its part colour.
TEST_F(RepairPanel, NineSparePartsTakeTwoPages) {
  Set({kUnit, 100, 101, 102, 103, 104, 105, 106, 107, 108}, 50, kSystemDamaged, {1, 0, 0, 0, 0, 0, 0, 0, 2, 1});
  ship->item_counts[107] = 3;  // part 8: enough
  ship->item_counts[108] = 0;  // part 9: short
  const int rows = 270 + 2 * h_;
  DrawRepairOptions(kId, 0);
  EXPECT_TRUE(shows_part(254 + h_, 251, kUnit, 1)) << "the unit, none in stores";
  EXPECT_TRUE(shows_part(rows, 252, 100, 0)) << "part 1";
  EXPECT_TRUE(shows_part(rows + 12 * 6, 252, 106, 0)) << "part 7";
  EXPECT_EQ(find(0, repair_parts_page_click), nullptr);
  ASSERT_NE(find(1, repair_parts_page_click), nullptr);
  EXPECT_TRUE(shows(g_arrow_images[0][0], 316, 301));
  press(find(1, repair_parts_page_click));
  EXPECT_TRUE(shows_part(rows, 253, 107, 2)) << "part 8, enough in stores";
  EXPECT_TRUE(shows_part(rows + 12, 251, 108, 1)) << "part 9, short";
  EXPECT_EQ(lit(rows + 24, 51, 299), 0) << "nothing after part 9";
  EXPECT_NE(find(0, repair_parts_page_click), nullptr);
  EXPECT_EQ(find(1, repair_parts_page_click), nullptr);
  EXPECT_TRUE(shows(g_arrow_images[1][0], 332, 301));
  press(find(0, repair_parts_page_click));
  EXPECT_TRUE(shows_part(rows, 252, 100, 0)) << "the first page again";
  // The colours by need and stores.
  EXPECT_EQ(part_colour(0, 0), 252);
  EXPECT_EQ(part_colour(2, 1), 251);
  EXPECT_EQ(part_colour(2, 2), 253);
}

TEST_F(RepairPanel, ModelListsByTheExtraModelInStoresAndTheInstalledOneNotClickable) {
  const struct {
    int16_t system;
    int slot, installed;
    uint16_t extra;
    int without, with;
  } cases[] = {{kSystemReactorCore, 0, 2, 336, 6, 7}, {kSystemShieldGenerator, 3, 1, 332, 4, 5}};
  for (const auto& c : cases) {
    ship->upgrade_levels[c.slot] = static_cast<uint8_t>(c.installed);
    for (int m = 0; m < kComponentSlotTable[c.slot].models; ++m) ship->item_counts[component_item(c.slot, m)] = 1;
    for (bool extra : {false, true}) {
      ship->item_counts[c.extra] = extra ? 1 : 0;
      const int listed = extra ? c.with : c.without;
      DrawModelChoices(c.system);
      EXPECT_EQ(hotspots(swap_model_click), listed - 1) << c.system << " every model but the installed one";
      EXPECT_EQ(find(c.installed, swap_model_click), nullptr) << c.system;
      EXPECT_NE(find(-1, select_plan_system), nullptr) << "the back button";
      // The installed model's row ends in "*".
      char name[40], marked[48];
      std::snprintf(name, sizeof name, "%.*s", static_cast<int>(strnlen(g_items_idx[component_item(c.slot, c.installed)].name, 31)),
                    g_items_idx[component_item(c.slot, c.installed)].name);
      std::snprintf(marked, sizeof marked, "%s*", name);
      EXPECT_TRUE(shows_text(256 + h_ + 14 * c.installed, 172, 2, 252, marked)) << c.system;
    }
  }
}

TEST_F(RepairPanel, StartingARepairShowsItsStatusAndEngineersMoveWithinTheirLimits) {
  Set({kUnit, 100}, 50, kSystemDamaged, {0, 2});
  ship->item_counts[100] = 2;
  g_plan_selected = 0;
  DrawRepairOptions(kId, 0);
  ASSERT_NE(find(kRepairSpareParts, begin_repair_click), nullptr);
  EXPECT_EQ(find(kRepairReplacementUnit, begin_repair_click), nullptr) << "no unit needed";
  press(find(kRepairSpareParts, begin_repair_click));
  EXPECT_EQ(ship->System(kId)->RepairKind(), kRepairSpareParts);
  EXPECT_EQ(ship->ItemCount(100), 0) << "the parts came from stores";
  EXPECT_TRUE(shows(g_eng_order_buttons[4][0], 250, 45)) << "the status panel's header";
  const int top = 254 + h_;
  EXPECT_TRUE(shows_text(top + 28, 300, 1, 252, "50%", 160));
  ASSERT_NE(find(-1, assign_engineer_click), nullptr);
  ASSERT_NE(find(1, assign_engineer_click), nullptr);
  EXPECT_TRUE(shows(g_arrow_images[1][0], top + 70, 303)) << "nobody to send back";
  // -1 with nobody on it does nothing.
  const int status = ship->System(kId)->Status();
  press(find(-1, assign_engineer_click));
  EXPECT_EQ(ship->CountEngineersAt(kId), 0);
  EXPECT_EQ(ship->System(kId)->Status(), status);
  const int standby = ship->CountAvailableSystemEngineers();
  ASSERT_GT(standby, 0);
  press(find(1, assign_engineer_click));
  EXPECT_EQ(ship->CountEngineersAt(kId), 1);
  EXPECT_EQ(ship->CountAvailableSystemEngineers(), standby - 1);
  EXPECT_EQ(ship->System(kId)->Status(), kSystemUnderRepair);
  EXPECT_TRUE(shows(g_arrow_images[1][1], top + 70, 303));
  EXPECT_TRUE(shows_text(top + 84, 300, 1, 250, ship->System(kId)->RepairStateText(), 160));
  // With nobody on standby the up arrow is drawn disabled and does nothing.
  for (int slot = kFirstSystemEngineer; slot < kFirstSystemEngineer + kTradeGroupSize; ++slot)
    if (ship->roster[slot] && ship->roster[slot]->IsAvailable()) ship->roster[slot]->SetPost(12);
  draw_repair_status(kId, 1);
  EXPECT_TRUE(shows(g_arrow_images[0][0], top + 54, 303));
  const int32_t started = ship->System(kId)->RepairStart();
  ship->clock += 30;
  press(find(1, assign_engineer_click));
  EXPECT_EQ(ship->CountEngineersAt(kId), 1);
  EXPECT_EQ(ship->System(kId)->RepairStart(), started) << "the repair's start stays";
  press(find(-1, assign_engineer_click));
  EXPECT_EQ(ship->CountEngineersAt(kId), 0);
}

TEST_F(RepairPanel, TheSwapInstallsTheChosenModel) {
  ship->upgrade_levels[0] = 0;
  ship->item_counts[component_item(0, 3)] = 1;
  DrawRepairOptions(kSystemReactorCore, 0);
  ASSERT_NE(find(3, model_list_click), nullptr);
  press(find(3, model_list_click));
  ASSERT_NE(find(3, swap_model_click), nullptr);
  press(find(3, swap_model_click));
  EXPECT_EQ(g_swap_model, 3);
  EXPECT_EQ(ship->upgrade_levels[0], 3);
  EXPECT_EQ(ship->System(kSystemReactorCore)->RepairKind(), kRepairComponentSwap);
  EXPECT_TRUE(shows(g_eng_order_buttons[4][0], 250, 45));
}

class BaseRepairPanel : public RepairPanel {
 protected:
  void SetUp() override {
    docked_ = 1;
    RepairPanel::SetUp();
    ship->money = 100000;
  }
  void TearDown() override {
    docked_ = 0;
    RepairPanel::TearDown();
  }
};

TEST_F(BaseRepairPanel, OfferTimesAndCosts) {
  // RT 7, a unit on the market: 3.5 hours and 3500 plus its price; the repair with no parts
  // needed at condition 30.
  Set({kUnit, 100}, 30, kSystemDamaged, {1, 0}, 7);
  ship->market_stock[kUnit] = 1;
  ship->market_prices[kUnit] = 250;
  DrawBaseRepairOffer(kId);
  int y = 250 + h_ + 3;
  EXPECT_TRUE(shows(g_eng_order_buttons[3][1], 250, 45));
  EXPECT_NE(find(3, base_repair_click), nullptr);
  EXPECT_TRUE(shows_row(y, 252, "REPLACEMENT TIME:", "3.5 HRS"));
  EXPECT_TRUE(shows_row(y + 12, 252, "REPLACEMENT COST:", "3750"));
  y += 24 + 5;
  EXPECT_NE(find(2, base_repair_click), nullptr);
  // 7 x 30 x 70 / 100 = 147 minutes: 2.45 hours, 2450.
  EXPECT_TRUE(shows_row(y + h_ + 3, 252, "REPAIR TO 100% TIME:", "2.45 HRS"));
  EXPECT_TRUE(shows_row(y + h_ + 15, 252, "REPAIR TO 100% COST:", "2450"));
  // Condition 50, RT 8, nothing for a replacement: the repair alone, 2.00 hours and 2000.
  Set({kUnit, 100}, 50, kSystemDamaged, {0, 0}, 8);
  DrawBaseRepairOffer(kId);
  EXPECT_EQ(find(3, base_repair_click), nullptr);
  EXPECT_TRUE(shows_row(255 + h_ + 3, 252, "REPAIR TO 100% TIME:", "2.00 HRS"));
  // Short of money: the cost in 251 and the button disabled.
  ship->money = 1999;
  DrawBaseRepairOffer(kId);
  EXPECT_EQ(find(2, base_repair_click), nullptr);
  EXPECT_TRUE(shows(g_eng_order_buttons[4][0], 255, 45));
  EXPECT_TRUE(shows_row(255 + h_ + 15, 251, "REPAIR TO 100% COST:", "2000"));
}

TEST_F(BaseRepairPanel, MessagesForWhatTheYardCannotDo) {
  const struct {
    std::initializer_list<uint16_t> parts;
    int condition;
    std::initializer_list<int> need;
    bool unit_on_market;
    const char* message;
    int message_y;
  } cases[] = {
      {{kUnit, 100}, 10, {1, 1}, true, "TOO DAMAGED TO REPAIR", 250 + 20 + 3 + 24 + 5 + 20 + 3},
      {{kUnit, 100}, 60, {0, 1}, false, "NO REQUIRED PARTS AVAILABLE", 255 + 20 + 3},
  };
  for (const auto& c : cases) {
    Set(c.parts, c.condition, kSystemDamaged, c.need);
    ship->market_stock[kUnit] = c.unit_on_market ? 1 : 0;
    DrawBaseRepairOffer(kId);
    EXPECT_TRUE(shows_text(c.message_y, 172, 2, 251, c.message)) << c.message;
    EXPECT_EQ(find(2, base_repair_click), nullptr) << c.message;
  }
  Set({kUnit, 100}, 50, kSystemDamaged, {1, 0});
  DrawBaseRepairOffer(kId);
  EXPECT_TRUE(shows_left(250 + h_ + 3, 45, 251, "NO REPLACEMENT AVAILABLE"));
  Set({kUnit, 100}, 100, kSystemOperational, {0, 0});
  DrawBaseRepairOffer(kId);
  EXPECT_TRUE(shows_text(250, 172, 2, 252, "SYSTEM IS FULLY FUNCTIONAL"));
}

TEST_F(BaseRepairPanel, HeadquartersRepairsForNothingAtOnce) {
  g_location_index = 1;
  ASSERT_TRUE(docked_at_headquarters());
  Set({kUnit, 100}, 50, kSystemDamaged, {1, 0}, 8);
  ship->market_stock[kUnit] = 1;
  ship->market_prices[kUnit] = 500000;
  ship->money = 10;
  g_plan_selected = 0;
  DrawBaseRepairOffer(kId);
  EXPECT_TRUE(shows_text(250, 172, 2, 252, "NO CHARGE FOR REPAIRS AT ASTCOMHQ"));
  ASSERT_NE(find(3, base_repair_click), nullptr);
  ASSERT_NE(find(2, base_repair_click), nullptr);
  const int y = 274 + h_ + 3;
  EXPECT_TRUE(shows_row(y, 252, "REPLACEMENT TIME:", "4.0 HRS"));
  EXPECT_TRUE(shows(g_eng_order_buttons[4][1], y + 12 + 5, 45)) << "no cost row before the repair";
  press(find(2, base_repair_click));
  EXPECT_EQ(ship->System(kId)->Condition(), 100);
  EXPECT_EQ(ship->money, 10u);
  EXPECT_EQ(ship->pending_minutes, 120);
  EXPECT_TRUE(shows_text(250, 172, 2, 252, "SYSTEM IS FULLY FUNCTIONAL"));
}

// The yard buys the parts it needs from the place's market: none there, no offer.
TEST_F(BaseRepairPanel, TheYardBuysItsPartsFromThePlacesMarket) {
  Set({kUnit, 100}, 50, kSystemDamaged, {1, 2}, 8);
  DrawBaseRepairOffer(kId);
  EXPECT_EQ(find(3, base_repair_click), nullptr);
  EXPECT_EQ(find(2, base_repair_click), nullptr);
  ship->market_stock[100] = 3;
  ship->market_prices[100] = 164;
  ship->market_stock[kUnit] = 1;
  ship->market_prices[kUnit] = 1000;
  DrawBaseRepairOffer(kId);
  EXPECT_NE(find(3, base_repair_click), nullptr);
  EXPECT_NE(find(2, base_repair_click), nullptr);
  press(find(2, base_repair_click));
  EXPECT_EQ(ship->System(kId)->Condition(), 100);
  EXPECT_EQ(ship->money, 100000u - 2 * 164u - 120u * 500 / 30);
}

}  // namespace

namespace {

// The markets the screens draw at a planet stock the parts the yard repairs with: a fresh market
// at the headquarters' planet offers the repair of a system short of its first parts.
// The market's draws are seeded by the wall clock: the test takes a few fixed clocks, each of
// which stocks more than the repair's two parts.
TEST_F(BaseRepairPanel, AFreshMarketAtHeadquartersStocksTheYardsParts) {
  for (int64_t now : {int64_t{1'700'000'000}, int64_t{1'800'000'123}, int64_t{2'000'000'077}}) {
    SCOPED_TRACE(now);
    static int64_t clock;
    clock = now;
    market_set_time([] { return clock; });
    Set({kUnit, 100}, 50, kSystemDamaged, {1, 2}, 8);
    built_screen_procs().generate_market(g_location_index);
    market_set_time(nullptr);
    ASSERT_GT(ship->market_stock[100], 2) << "item 100 in the market";
    DrawBaseRepairOffer(kId);
    EXPECT_NE(find(2, base_repair_click), nullptr) << "the repair offered";
  }
}

}  // namespace
